/*
 * Tests the parametric shapes, namely triangle, trapezoid, six-point quadratic and Gaussian, over
 * their universes. It checks membership and alpha cuts at points with known degrees, reading and
 * writing parameters, and how parameters rescale when a universe bound moves. It also checks that
 * discretize reproduces membership bit for bit at the grid points, that a copy owns its universe,
 * and that assertions reject badly ordered parameters and out-of-universe members.
 */
#include "fuzzyset.h"

#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The failed check's text, printed with the source file (under vokt_core/) that holds it.
testing::Matcher<const std::string&> assertion(const char* text, const char* file = "fuzzyset_param.cpp") {
  // EXPECT_DEATH matches only a substring, so any text printed around this message is ignored.
  return testing::HasSubstr(std::string("Assertion failed: \"") + text + "\", file vokt_core/" + file);
}

double mu(const CFuzzySet& set, double x) { return set.membership(&x); }

void expectCut(const CACut& cut, double low, double high) {
  // The ASSERTs stop the check before interval(1, 1) would be read from a cut that lacks it.
  ASSERT_EQ(cut.m_dim, 1);
  ASSERT_EQ(cut.m_intervalsN, 1);
  EXPECT_NEAR(cut.interval(1, 1).low, low, 1e-12);
  EXPECT_NEAR(cut.interval(1, 1).high, high, 1e-12);
}

std::vector<double> paramsOf(const CFuzzyParamSet& set) {
  // paramCount sizes the buffer that getParams fills.
  std::vector<double> p(set.paramCount());
  set.getParams(p.data());
  return p;
}

const CFuzzyTriangSet triangle(0, 0.5, 1, 0, 1);
const CFuzzyTrapezoidSet trapezoid(0, 0.2, 0.4, 1, 0, 1);
// The six points run from left support, through equilibrium and kernel, to right support, in the
// order given by the constructor's assertion text.
const CFuzzyQuadraticSet quadratic(0, 0.2, 0.4, 0.6, 0.8, 1, 0, 1);
// Kernel [0.5, 0.5]. The cases fit exp(-d² / w): at d = 0.1 on the left, 0.1² / 0.01 = 1, and at d
// = 0.2 on the right, 0.2² / 0.04 = 1, both giving e^-1.
const CFuzzyGaussianSet gaussian(0.01, 0.5, 0.5, 0.04, 0, 1);

TEST(ParamSet, Membership) {
  // A kernel placed on a support makes the degree 1 at that bound.
  const CFuzzyTriangSet leftEdge(0, 0, 1, 0, 1);
  const CFuzzyTriangSet rightEdge(0, 1, 1, 0, 1);
  // With the right equilibrium on the right support, the degree at 1 is 0.5.
  const CFuzzyQuadraticSet flatRight(0, 0.2, 0.4, 0.6, 1, 1, 0, 1);
  struct Case {
    const CFuzzySet& set;
    double x;
    double degree;
  } cases[] = {
      {triangle, 0, 0},
      {triangle, 0.25, 0.5},
      {triangle, 0.5, 1},
      {triangle, 0.75, 0.5},
      {triangle, 1, 0},
      {leftEdge, 0, 1},
      {rightEdge, 1, 1},
      {trapezoid, 0, 0},
      {trapezoid, 0.1, 0.5},
      {trapezoid, 0.2, 1},
      {trapezoid, 0.3, 1},
      {trapezoid, 0.4, 1},
      {trapezoid, 0.7, 0.5},
      {trapezoid, 1, 0},
      {quadratic, 0, 0},
      {quadratic, 0.1, 0.125},
      {quadratic, 0.2, 0.5},
      {quadratic, 0.3, 0.875},
      {quadratic, 0.4, 1},
      {quadratic, 0.5, 1},
      {quadratic, 0.6, 1},
      {quadratic, 0.7, 0.875},
      {quadratic, 0.8, 0.5},
      {quadratic, 0.9, 0.125},
      {quadratic, 1, 0},
      {flatRight, 1, 0.5},
      {gaussian, 0.4, std::exp(-1.0)},
      {gaussian, 0.5, 1},
      {gaussian, 0.7, std::exp(-1.0)},
  };
  // For the quadratic, 0.125 lies halfway between a support and its equilibrium point, and 0.875
  // lies halfway between an equilibrium point and the kernel.
  for (const Case& k : cases)
    EXPECT_NEAR(mu(k.set, k.x), k.degree, 1e-12) << k.set.typeName() << " at " << k.x;
}

TEST(ParamSet, AlphaCuts) {
  struct Case {
    const CFuzzySet& set;
    double alpha, low, high;
  } cases[] = {
      {triangle, 0.5, 0.25, 0.75},  {triangle, 0, 0, 1},          {triangle, 1, 0.5, 0.5},
      {trapezoid, 0.5, 0.1, 0.7},   {trapezoid, 1, 0.2, 0.4},     {quadratic, 0.5, 0.2, 0.8},
      {quadratic, 0.125, 0.1, 0.9}, {quadratic, 0.875, 0.3, 0.7}, {quadratic, 1, 0.4, 0.6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.set.typeName()) + " at " + std::to_string(k.alpha));
    expectCut(k.set.alphaCut(k.alpha), k.low, k.high);
  }
}

// The Gaussian's cut holds the points of the universe whose degree reaches the level.
TEST(ParamSet, GaussianCutFollowsTheMembership) {
  expectCut(gaussian.alphaCut(1), 0.5, 0.5);
  expectCut(gaussian.alphaCut(std::exp(-1.0)), 0.4, 0.7);
  // At level e^-4 the cut is bounded where d² / w = 4: d = 0.2 on the left (0.3) and d = 0.4 on
  // the right (0.9).
  expectCut(gaussian.alphaCut(std::exp(-4.0)), 0.3, 0.9);
  // Even at the bounds the degree stays far above e^-100 (for example 0.5² / 0.01 = 25 on the
  // left), so the cut is limited by the universe.
  expectCut(gaussian.alphaCut(std::exp(-100.0)), 0, 1);  // clipped to the universe
  expectCut(gaussian.alphaCut(0), 0, 1);                 // the degree is positive everywhere
  EXPECT_TRUE(gaussian.alphaCut(1.5).isEmpty());

  const CFuzzyGaussianSet plateau(0.01, 0.3, 0.6, 0.01, 0, 1);
  expectCut(plateau.alphaCut(1), 0.3, 0.6);
  const CFuzzyGaussianSet outside(0.01, 2, 2, 0.01, 0, 1);  // kernel beyond the universe
  EXPECT_TRUE(outside.alphaCut(0.5).isEmpty());
}

TEST(ParamSet, TypeNamesAndParameters) {
  struct Case {
    CFuzzyParamSet* set;
    const char* name;
    std::vector<double> params;
  } cases[] = {
      {new CFuzzyTriangSet(-1, 1), "triang", {0.1, 0.2, 0.3}},
      {new CFuzzyTrapezoidSet(-1, 1), "trapezoid", {0.1, 0.2, 0.3, 0.4}},
      {new CFuzzyQuadraticSet(-1, 1), "quadratic", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}},
      {new CFuzzyGaussianSet(-1, 1), "gaussian", {0.1, 0.2, 0.3, 0.4}},
  };
  // Each shape starts with only its universe; parameters written with setParams must read back
  // unchanged.
  for (Case& k : cases) {
    std::unique_ptr<CFuzzySet> owner(k.set);
    EXPECT_STREQ(k.set->typeName(), k.name);
    ASSERT_EQ(k.set->paramCount(), static_cast<int32_t>(k.params.size())) << k.name;
    k.set->setParams(k.params.data());
    EXPECT_EQ(paramsOf(*k.set), k.params) << k.name;
    EXPECT_EQ(k.set->getUnivLow(), -1.0);
    EXPECT_EQ(k.set->getUnivHigh(), 1.0);
  }
  // Parameters set without checks are used as given.
  CFuzzyTriangSet loose(0, 1);
  // A reversed triangle is accepted here, although the constructor's ordering assertion would
  // reject it.
  double reversed[] = {0.8, 0.5, 0.2};
  loose.setParams(reversed);
  EXPECT_EQ(paramsOf(loose), std::vector<double>(reversed, reversed + 3));
}

struct OtherShape : CFuzzyParamSet {
  // Without overrides, typeName and paramCount fall back to the base defaults "noname" and 0.
  OtherShape() : CFuzzyParamSet(0, 1) {}
  double membership(const double*) const override { return 0; }
  CACut alphaCut(double) const override { return CACut(1, 1); }
};

TEST(ParamSet, BaseBehaviour) {
  OtherShape other;
  EXPECT_STREQ(other.typeName(), "noname");
  EXPECT_EQ(other.paramCount(), 0);
  other.setUnivHigh(3);
  EXPECT_EQ(other.getUnivHigh(), 3.0);
  // Both setters return the new bound.
  EXPECT_EQ(other.setUnivLow(-2), -2.0);
  EXPECT_EQ(other.getUnivLow(), -2.0);
}

TEST(ParamSet, ParametersFollowAMovedBound) {
  CFuzzyTriangSet t(0, 0.5, 1, 0, 1);
  // [0, 1] becomes [0, 2], so each parameter doubles: 0, 0.5, 1 becomes 0, 1, 2. Then [0, 2]
  // becomes [-2, 2], and p maps to -2 + p * 4 / 2.
  EXPECT_EQ(t.setUnivHigh(2), 2.0);
  EXPECT_EQ(paramsOf(t), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(t.getUnivHigh(), 2.0);
  t.setUnivLow(-2);
  EXPECT_EQ(paramsOf(t), (std::vector<double>{-2, 0, 2}));
  EXPECT_EQ(t.getUnivLow(), -2.0);

  CFuzzyQuadraticSet q(0, 0.2, 0.4, 0.6, 0.8, 1, 0, 1);
  // [0, 1] becomes [-1, 1], so p maps to -1 + 2p; for example 0.2 becomes -0.6.
  q.setUnivLow(-1);
  std::vector<double> moved = paramsOf(q);
  std::vector<double> expected{-1, -0.6, -0.2, 0.2, 0.6, 1};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(moved[i], expected[i], 1e-12);

  CFuzzyGaussianSet g(0.01, 0.5, 0.5, 0.04, 0, 1);
  // The span doubles, so the widths 0.01 and 0.04 become 0.02 and 0.08, and the kernels 0.5 become
  // 1.
  g.setUnivHigh(2);
  std::vector<double> gp = paramsOf(g);
  EXPECT_NEAR(gp[0], 0.02, 1e-15);
  EXPECT_DOUBLE_EQ(gp[1], 1.0);
  EXPECT_DOUBLE_EQ(gp[2], 1.0);
  EXPECT_NEAR(gp[3], 0.08, 1e-15);
  g.setUnivLow(1);  // span 2 -> 1: widths halve, kernel keeps its place in the span
  gp = paramsOf(g);
  EXPECT_NEAR(gp[0], 0.01, 1e-15);
  EXPECT_DOUBLE_EQ(gp[1], 1.5);
  EXPECT_NEAR(gp[3], 0.04, 1e-15);
}

// Moved parameters round as p := newLow + (p - a) * newSpan / (b - a) does,
// evaluated from left to right (and a width as w * newSpan / (b - a)).
TEST(ParamSet, MovedParametersRoundAsTheBoundFormula) {
  struct Case {
    CFuzzyParamSet* set;  // on [0, 3]
    bool movesLow;
    double x;
    std::vector<double> params;
  } cases[] = {
      {new CFuzzyTriangSet(0, 1.5, 3, 0, 3), false, 0.7, {0, 1.5 * 0.7 / 3, 3 * 0.7 / 3}},
      {new CFuzzyTrapezoidSet(0, 1.5, 2.1, 3, 0, 3),
       true,
       -1,
       {-1.0, -1 + 1.5 * 4 / 3, -1 + 2.1 * 4 / 3, -1 + 3.0 * 4 / 3}},
      {new CFuzzyGaussianSet(1.5, 1.5, 2.1, 3, 0, 3),
       false,
       0.7,
       {1.5 * 0.7 / 3, 1.5 * 0.7 / 3, 2.1 * 0.7 / 3, 3 * 0.7 / 3}},
  };
  for (Case& k : cases) {
    std::unique_ptr<CFuzzySet> owner(k.set);
    EXPECT_EQ(k.movesLow ? k.set->setUnivLow(k.x) : k.set->setUnivHigh(k.x), k.x);
    // The comparison is exact, so the setters must round as the formula does. In the first case,
    // 1.5 * 0.7 is computed before dividing by 3.
    EXPECT_EQ(paramsOf(*k.set), k.params) << k.set->typeName();
  }
}

// Sampling a shape gives, bit for bit, its membership at every grid point,
// on grids whose points include the kernels, the supports and the bounds.
TEST(ParamSet, SamplesAreTheMembershipAtTheGridPoints) {
  // The shapes include a quadratic with zero-width slopes (0, 0, 0, 1, 1, 1) and a trapezoid whose
  // kernel ends on its right support.
  const std::vector<std::shared_ptr<CFuzzySet>> shapes = {
      std::make_shared<CFuzzyTriangSet>(0.1, 0.35, 0.8, 0, 1),
      std::make_shared<CFuzzyTrapezoidSet>(-3, -1, 2, 2, -5, 5),
      std::make_shared<CFuzzyQuadraticSet>(0.2, 0.3, 0.4, 0.4, 0.55, 0.9, 0, 1),
      std::make_shared<CFuzzyQuadraticSet>(0, 0, 0, 1, 1, 1, 0, 1),
      std::make_shared<CFuzzyGaussianSet>(0.02, 0.4, 0.6, 0.05, 0, 1)};
  for (const auto& shape : shapes)
    for (int32_t n : {2, 3, 101, 301}) {
      std::unique_ptr<CFuzzyDiscreteSet> sampled(shape->discretize(&n));
      const double low = shape->getUnivLow(), high = shape->getUnivHigh();
      ASSERT_EQ(sampled->m_totalMembNum, n);
      for (int32_t i = 0; i < n; ++i) {
        // This recomputes each grid point as discretize must, including the clamp to high, so that
        // membership is evaluated at the same double.
        double x = low + ((high - low) * i) / (n - 1);
        x = x > high ? high : x;
        const double expected = shape->membership(&x);
        // memcmp compares bit patterns, so even a last-bit difference in the grid point or the
        // degree fails.
        EXPECT_EQ(std::memcmp(&sampled->m_membDeg[i], &expected, sizeof expected), 0)
            << shape->typeName() << " n=" << n << " i=" << i;
      }
    }
}

TEST(ParamSet, CopyOwnsItsUniverse) {
  // Moving the copy's high bound to 2 rescales its kernel from 0.5 to 1 and leaves the original
  // triangle's universe at 1.
  CFuzzyTriangSet copy(triangle);
  EXPECT_NE(copy.m_universe, triangle.m_universe);
  copy.setUnivHigh(2);
  EXPECT_EQ(triangle.getUnivHigh(), 1.0);
  EXPECT_EQ(copy.kernel, 1.0);
}

TEST(ParamSetDeathTest, ChecksStopAtTheirAssertions) {
  const char* triangOrder = "leftSupp <= kernel && kernel <= rightSupp";
  const char* contained = "univLow <= leftSupp && univHigh >= rightSupp";
  const char* own = "fuzzyset_param.cpp";
  const char* base = "fuzzyset.cpp";
  struct Case {
    std::function<void()> run;
    const char* file;
    const char* text;
  } cases[] = {
      {[] { CFuzzyTriangSet(0.6, 0.5, 1, 0, 1); }, own, triangOrder},
      {[] { CFuzzyTriangSet(0, 0.5, 1.2, 0, 1); }, own, contained},
      {[] { CFuzzyTrapezoidSet(0, 0.5, 0.4, 1, 0, 1); }, own,
       "leftSupp <= leftKernel && leftKernel <= rightKernel && rightKernel <= rightSupp"},
      {[] { CFuzzyTrapezoidSet(-0.1, 0.2, 0.4, 1, 0, 1); }, own, contained},
      {[] { CFuzzyQuadraticSet(0, 0.3, 0.2, 0.6, 0.8, 1, 0, 1); }, own,
       "leftSupp <= leftEquilib && leftEquilib <= leftKernel && leftKernel <= rightKernel && "
       "rightKernel <= rightEquilib && rightEquilib <= rightSupp"},
      {[] { CFuzzyQuadraticSet(0, 0.2, 0.4, 0.6, 0.8, 1, 0, 0.9); }, own, contained},
      {[] { mu(triangle, 1.5); }, base,
       "m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high"},
      {[] { mu(gaussian, -0.5); }, base,
       "m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high"},
      {[] { mu(quadratic, std::nan("")); }, base,
       "m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high"},
  };
  // The NaN case fails the universe check because every comparison with NaN is false.
  for (const Case& k : cases) EXPECT_DEATH(k.run(), assertion(k.text, k.file)) << k.text;
}

}  // namespace
