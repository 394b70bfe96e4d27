#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cut_expect.h"
#include "fuzzyset.h"

namespace {

double mu(const CFuzzySet& set, double x) { return set.membership(&x); }

double halfOfFirst(const double* x) { return x[0] / 2; }
double sumOfTwo(const double* x) { return x[0] + x[1]; }
double parabola(const double* x) { return 1 - 4 * (x[0] - 0.5) * (x[0] - 0.5); }
double twoBumps(const double* x) { return std::abs(std::sin(8 * std::atan(1.0) * x[0])); }
double constant(const double*) { return 0.7; }

// One grid step over [0, 1]: how far a cut bound may lie from the true one.
const double step = 1.0 / (CFuzzyFuncDefSet::kCutSamples - 1);

TEST(FuncDefSet, MembershipIsTheFunction) {
  CUniverse universe(0.0, 1.0);
  const CFuzzyFuncDefSet half(halfOfFirst, universe);
  universe.bound(0).high = 5;  // the set keeps its own copy
  EXPECT_STREQ(half.typeName(), "funcdef");
  EXPECT_EQ(half.m_universe->bound(0).high, 1);
  EXPECT_EQ(mu(half, 0.8), 0.4);
  EXPECT_EQ(mu(half, 5), 2.5);  // no universe check

  const CInterval bounds[] = {{0, 1}, {0, 1}};
  const CFuzzyFuncDefSet plane(sumOfTwo, CUniverse(bounds, 2));
  const double point[] = {0.25, 0.5};
  EXPECT_EQ(plane.membership(point), 0.75);
}

// The cut holds the points where the function reaches the level, found on
// a grid of samples with the degree linear between them.
TEST(FuncDefSet, AlphaCutFollowsTheFunction) {
  const CFuzzyFuncDefSet half(halfOfFirst, CUniverse(0.0, 1.0));
  expectBoxes(half.alphaCut(0.25), {{0.5, 1}}, 1e-12);  // exact where the function is linear
  expectBoxes(half.alphaCut(0.5), {{1, 1}}, 1e-12);
  expectBoxes(half.alphaCut(0), {{0, 1}}, 0);  // level 0: closure of the support
  EXPECT_TRUE(half.alphaCut(0.6).isEmpty());

  const double r = std::sqrt(0.125);
  expectBoxes(CFuzzyFuncDefSet(parabola, CUniverse(0.0, 1.0)).alphaCut(0.5), {{0.5 - r, 0.5 + r}}, step);
  expectBoxes(CFuzzyFuncDefSet(twoBumps, CUniverse(0.0, 1.0)).alphaCut(0.5),
              {{1.0 / 12, 5.0 / 12}, {7.0 / 12, 11.0 / 12}}, step);

  // A universe squeezed to one point.
  const CFuzzyFuncDefSet point(constant, CUniverse(0.5, 0.5));
  expectBoxes(point.alphaCut(0.5), {{0.5, 0.5}}, 0);
  EXPECT_TRUE(point.alphaCut(0.8).isEmpty());
}

TEST(FuncDefSetDeathTest, CutsOfOneDimensionOnly) {
  const CInterval bounds[] = {{0, 1}, {0, 1}};
  const CFuzzyFuncDefSet plane(sumOfTwo, CUniverse(bounds, 2));
  EXPECT_DEATH(
      plane.alphaCut(0.5),
      testing::HasSubstr("Assertion failed: \"m_universe->m_dim == 1\", file vokt_core/fuzzyset.cpp"));
}

}  // namespace
