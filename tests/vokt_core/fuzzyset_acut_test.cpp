/*
 * Tests sets described by alpha-cuts, with one box per level and levels in ascending order.
 * Covered are membership, alpha-cut lookup, the nesting and convexity checks, deep copies,
 * level-by-level interval arithmetic and distance, and conversion of every set type to this form.
 * Expected cuts are compared box by box through expectBoxes, and an empty cut is the single
 * reversed box [1, -1]. The death test runs each refused call and matches the assertion text and
 * source file it prints.
 */
#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cut_expect.h"
#include "fuzzyset.h"

namespace {

// The failed check's text, printed with the source file (under vokt_core/) that holds it.
testing::Matcher<const std::string&> assertion(const char* text, const char* file = "fuzzyset_acut.cpp") {
  // Matches the message of a failed check, so death cases are told apart by both their condition
  // and their file.
  return testing::HasSubstr(std::string("Assertion failed: \"") + text + "\", file vokt_core/" + file);
}

double mu(const CFuzzySet& set, double x) { return set.membership(&x); }

// Zero tolerance, because the empty box must be exactly [1, -1].
void expectEmptyCut(const CACut& cut) { expectBoxes(cut, {{1.0, -1.0}}, 0.0); }

std::vector<double> levelsOf(const CFuzzyACutSet& set) {
  return std::vector<double>(set.m_levels, set.m_levels + set.m_aCutsN);
}

// Every cut of set, in level order.
void expectCuts(const CFuzzyACutSet& set, const Boxes& cuts) {
  ASSERT_EQ(set.m_aCutsN, static_cast<int32_t>(cuts.size()));
  for (int32_t i = 0; i < set.m_aCutsN; ++i) {
    SCOPED_TRACE(testing::Message() << "level " << set.m_levels[i]);
    // getACut counts from 1, so cut i + 1 belongs to m_levels[i].
    expectBoxes(set.getACut(i + 1), {cuts[i]});
  }
}

void expectUniverse(const CFuzzySet& set, double low, double high) {
  ASSERT_EQ(set.m_universe->m_dim, 1);
  EXPECT_EQ(set.m_universe->bound(0).low, low);
  EXPECT_EQ(set.m_universe->bound(0).high, high);
}

// Levels (0.5, 1) with the cuts [0, 1] and [0.4, 0.6].
CFuzzyACutSet twoLevels() {
  const double levels[] = {0.5, 1};
  // (0.0, 1.0) makes the box [0, 1]; integer arguments, as in CACut(2, 1) below, select a count of
  // boxes and dimensions instead.
  const CACut cuts[] = {CACut(0.0, 1.0), CACut(0.4, 0.6)};
  return CFuzzyACutSet(2, levels, cuts, 0, 1);
}

// Peak at 0.5 with feet at 0 and 1 over the universe [0, 1]; its cut at level a is [a/2, 1 − a/2].
const CFuzzyTriangSet triangle(0, 0.5, 1, 0, 1);

TEST(ACutSet, TwoLevelSet) {
  const CFuzzyACutSet set = twoLevels();
  EXPECT_STREQ(set.typeName(), "alfacut");
  expectUniverse(set, 0, 1);

  struct {
    double x, degree;
  } memberships[] = {{0.5, 1}, {0.4, 1}, {0.2, 0.5}, {1, 0.5}, {1.5, 0}, {-0.1, 0}};
  for (const auto& k : memberships) {
    EXPECT_EQ(mu(set, k.x), k.degree) << "at " << k.x;
    EXPECT_EQ(set.membership(&k.x, 0), k.degree) << "at " << k.x;
  }

  struct {
    double alpha;
    Boxes cut;
  } cuts[] = {{0.3, {{1.0, -1.0}}}, {0.5, {{0, 1}}}, {0.7, {{0, 1}}}, {1, {{0.4, 0.6}}}, {2, {{0.4, 0.6}}}};
  for (const auto& k : cuts) {
    SCOPED_TRACE(testing::Message() << "alpha " << k.alpha);
    expectBoxes(set.alphaCut(k.alpha), k.cut);
    expectBoxes(set.alphaCut(k.alpha, 0), k.cut);
  }

  expectBoxes(set.getACut(1), {{0, 1}});
  expectBoxes(set.getACut(2), {{0.4, 0.6}});
  EXPECT_TRUE(set.isNested());
  EXPECT_TRUE(set.isConvex());
}

TEST(ACutSet, NestingAndConvexity) {
  const double levels[] = {0.5, 1};
  // The higher level's cut is the wider one, so the cuts are not nested.
  const CACut swapped[] = {CACut(0.4, 0.6), CACut(0.0, 1.0)};
  EXPECT_FALSE(CFuzzyACutSet(2, levels, swapped, 0, 1).isNested());

  // An empty cut lies inside any other; a non-empty one does not lie inside an empty one.
  const CACut vanishing[] = {CACut(0.0, 1.0), CACut(1, 1)};
  EXPECT_TRUE(CFuzzyACutSet(2, levels, vanishing, 0, 1).isNested());
  const CACut appearing[] = {CACut(1, 1), CACut(0.4, 0.6)};
  EXPECT_FALSE(CFuzzyACutSet(2, levels, appearing, 0, 1).isNested());
  // With integer arguments this cut has no box in one dimension, and it fails the nesting check
  // just as the appearing cut does.
  const CACut boxless[] = {CACut(0, 1), CACut(0.4, 0.6)};
  EXPECT_FALSE(CFuzzyACutSet(2, levels, boxless, 0, 1).isNested());

  CACut twoBoxes(2, 1);
  twoBoxes.interval(1, 1) = {0, 0.2};
  twoBoxes.interval(2, 1) = {0.8, 1};
  // Level 1 holds two boxes, so the set is not convex. 0.9 lies in the second box and gets 1,
  // while 0.5 lies only in level 0.5's [0, 1].
  const CACut split[] = {CACut(0.0, 1.0), twoBoxes};
  const CFuzzyACutSet set(2, levels, split, 0, 1);
  EXPECT_FALSE(set.isConvex());
  EXPECT_EQ(mu(set, 0.9), 1);
  EXPECT_EQ(mu(set, 0.5), 0.5);
}

TEST(ACutSet, DefaultLevelsEmptyCutsAndCopies) {
  // Without levels or cuts, n levels are spread evenly as i/n and every cut is empty, so no point
  // belongs to the set.
  const CFuzzyACutSet fresh(4, nullptr, nullptr, -1, 2);
  EXPECT_EQ(levelsOf(fresh), (std::vector<double>{0.25, 0.5, 0.75, 1}));
  for (int32_t i = 1; i <= 4; ++i) expectEmptyCut(fresh.getACut(i));
  expectUniverse(fresh, -1, 2);
  EXPECT_EQ(mu(fresh, 0), 0);

  CFuzzyACutSet original = twoLevels();
  const CFuzzyACutSet copy(original);
  // Changing the original's levels, boxes and universe after copying leaves the copy unchanged, so
  // the two share none of these arrays.
  original.m_levels[0] = 0.1;
  original.m_aCuts[0].interval(1, 1).low = -5;
  original.m_universe->bound(0).high = 9;
  EXPECT_EQ(levelsOf(copy), (std::vector<double>{0.5, 1}));
  expectCuts(copy, {{0, 1}, {0.4, 0.6}});
  expectUniverse(copy, 0, 1);
}

// A set without levels answers as a set that no point belongs to.
TEST(ACutSet, SetWithoutCuts) {
  const CFuzzyACutSet none(0, nullptr, nullptr, 0, 1);
  EXPECT_EQ(mu(none, 0.5), 0);
  expectEmptyCut(none.alphaCut(0.5));
  expectEmptyCut(none.alphaCut(-1));
  EXPECT_TRUE(none.isConvex());
  EXPECT_TRUE(none.isNested());
  EXPECT_EQ(CFuzzyACutSet::distance(none, none), 0);
  EXPECT_EQ((none + none).m_aCutsN, 0);
  // Asking for no levels turns the triangle into a set with zero cuts.
  std::unique_ptr<CFuzzyACutSet> converted(triangle.toACutSet(0, nullptr));
  EXPECT_EQ(converted->m_aCutsN, 0);
}

TEST(ACutSet, TriangleToACutSet) {
  // The default levels 0.25, 0.5, 0.75 and 1 give cuts from [0.125, 0.875] down to the point 0.5.
  std::unique_ptr<CFuzzyACutSet> set(triangle.toACutSet(4, nullptr));
  EXPECT_EQ(levelsOf(*set), (std::vector<double>{0.25, 0.5, 0.75, 1}));
  expectCuts(*set, {{0.125, 0.875}, {0.25, 0.75}, {0.375, 0.625}, {0.5, 0.5}});
  expectUniverse(*set, 0, 1);

  const double levels[] = {0.1, 0.5};
  // Chosen levels are kept exactly as given; level 0.1 gives [0.05, 0.95].
  std::unique_ptr<CFuzzyACutSet> chosen(triangle.toACutSet(2, levels));
  EXPECT_EQ(levelsOf(*chosen), (std::vector<double>{0.1, 0.5}));
  expectCuts(*chosen, {{0.05, 0.95}, {0.25, 0.75}});
}

TEST(ACutSet, ArithmeticLevelByLevel) {
  std::unique_ptr<CFuzzyACutSet> a(triangle.toACutSet(4, nullptr));
  const double levels[] = {0.1, 0.2, 0.3, 0.4};
  // A triangle peaking at 3 with feet at 2 and 4, on the universe [0, 4], cut at levels 0.1 to
  // 0.4.
  std::unique_ptr<CFuzzyACutSet> b(CFuzzyTriangSet(2, 3, 4, 0, 4).toACutSet(4, levels));
  // b's cuts: [2.1, 3.9], [2.2, 3.8], [2.3, 3.7], [2.4, 3.6].
  struct {
    const char* name;
    CFuzzyACutSet result;
    Boxes cuts;
  } cases[] = {
      {"a + a", *a + *a, {{0.25, 1.75}, {0.5, 1.5}, {0.75, 1.25}, {1, 1}}},
      {"a - a", *a - *a, {{-0.75, 0.75}, {-0.5, 0.5}, {-0.25, 0.25}, {0, 0}}},
      {"a + b", *a + *b, {{2.225, 4.775}, {2.45, 4.55}, {2.675, 4.325}, {2.9, 4.1}}},
      {"a * b", *a * *b, {{0.2625, 3.4125}, {0.55, 2.85}, {0.8625, 2.3125}, {1.2, 1.8}}},
      {"a / b",
       *a / *b,
       {{0.125 / 3.9, 0.875 / 2.1},
        {0.25 / 3.8, 0.75 / 2.2},
        {0.375 / 3.7, 0.625 / 2.3},
        {0.5 / 3.6, 0.5 / 2.4}}},
  };
  // Cuts are paired by position, not by level value: a's level 0.25 meets b's level 0.1. So a * b
  // starts at [0.125·2.1, 0.875·3.9] = [0.2625, 3.4125], and a − a starts at 0.125 − 0.875 =
  // −0.75. Each result keeps a's levels and a's universe [0, 1].
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(levelsOf(k.result), levelsOf(*a));  // the levels of the first operand
    expectUniverse(k.result, 0, 1);
    expectCuts(k.result, k.cuts);
  }
}

TEST(ACutSet, Distance) {
  std::unique_ptr<CFuzzyACutSet> a(triangle.toACutSet(4, nullptr));
  const CACut whole[] = {CACut(0.0, 1.0), CACut(0.0, 1.0), CACut(0.0, 1.0), CACut(0.0, 1.0)};
  const CFuzzyACutSet b(4, nullptr, whole, 0, 1);
  // For each level the distance is the larger of the two end gaps between the boxes, and the
  // result is the largest over all levels. At level 1, [0.5, 0.5] differs from [0, 1] by 0.5 at
  // both ends.
  EXPECT_DOUBLE_EQ(CFuzzyACutSet::distance(*a, b), 0.5);
  EXPECT_DOUBLE_EQ(CFuzzyACutSet::distance(b, *a), 0.5);
  EXPECT_EQ(CFuzzyACutSet::distance(*a, *a), 0);
  // The largest distance need not lie at the last level.
  std::unique_ptr<CFuzzyACutSet> shifted(CFuzzyTriangSet(0, 0.5, 2, 0, 2).toACutSet(4, nullptr));
  // This triangle's cut at level a is [a/2, 2 − 1.5a]. At level 0.25 its right end, 1.625, lies
  // 0.75 from 0.875, while at level 1 both cuts are the point 0.5.
  EXPECT_DOUBLE_EQ(CFuzzyACutSet::distance(*a, *shifted), 0.75);
}

// Membership x/2 on [0, 2], which reaches 0.5 at 1 and 1 at 2.
double halfOfFirst(const double* x) { return x[0] / 2; }

// Every member of the family turns into an alpha-cut set whose cuts are its own.
TEST(ACutSet, EverySetOfTheFamilyConverts) {
  const int32_t five = 5;
  std::unique_ptr<CFuzzyDiscreteSet> sampled(triangle.discretize(&five));
  // Samples lie at 0, 0.25, … , 1, and cuts are read by interpolating between neighbours, so the
  // rise from 0 to 1 between 0 and 0.25 passes 0.5 at 0.125.
  const double twoPeaks[] = {0, 1, 0, 0, 1};
  const CFuzzyDiscreteSet peaks(5, twoPeaks, 0, 1);
  const CCompressedFuzzyDiscreteSet packed(*sampled);
  const CFuzzyACutSet cuts = twoLevels();
  const CFuzzyFuncDefSet half(halfOfFirst, CUniverse(0.0, 2.0));
  // Its cut at 0.5 reaches sqrt(0.01·ln 2) below 0.5 and sqrt(0.04·ln 2) above it, so the two
  // sides have different widths.
  const CFuzzyGaussianSet gaussian(0.01, 0.5, 0.5, 0.04, 0, 1);
  const double ln2 = std::log(2.0);
  struct {
    const CFuzzySet& set;
    Boxes atHalf, atOne;
    double low, high;  // universe
  } cases[] = {
      {triangle, {{0.25, 0.75}}, {{0.5, 0.5}}, 0, 1},
      {CFuzzyTrapezoidSet(0, 0.2, 0.4, 1, 0, 1), {{0.1, 0.7}}, {{0.2, 0.4}}, 0, 1},
      {CFuzzyQuadraticSet(0, 0.2, 0.4, 0.6, 0.8, 1, -1, 1), {{0.2, 0.8}}, {{0.4, 0.6}}, -1, 1},
      {gaussian, {{0.5 - std::sqrt(0.01 * ln2), 0.5 + std::sqrt(0.04 * ln2)}}, {{0.5, 0.5}}, 0, 1},
      {*sampled, {{0.25, 0.75}}, {{0.5, 0.5}}, 0, 1},
      {peaks, {{0.125, 0.375}, {0.875, 1}}, {{0.25, 0.25}, {1, 1}}, 0, 1},
      {packed, {{0.25, 0.75}}, {{0.5, 0.5}}, 0, 1},
      {cuts, {{0, 1}}, {{0.4, 0.6}}, 0, 1},
      {half, {{1, 2}}, {{2, 2}}, 0, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.set.typeName());
    // Every set type is converted with the two default levels, 0.5 and 1.
    std::unique_ptr<CFuzzyACutSet> converted(k.set.toACutSet(2, nullptr));
    EXPECT_STREQ(converted->typeName(), "alfacut");
    EXPECT_EQ(levelsOf(*converted), (std::vector<double>{0.5, 1}));
    expectUniverse(*converted, k.low, k.high);
    expectBoxes(converted->getACut(1), k.atHalf);
    expectBoxes(converted->getACut(2), k.atOne);
  }
}

TEST(ACutSetDeathTest, ChecksStopAtTheirAssertions) {
  // Static, so that the capture-free lambdas below can use them.
  static const CFuzzyACutSet two = twoLevels();
  static const CFuzzyACutSet three(3, nullptr, nullptr, 0, 1);
  static const CFuzzyACutSet none(0, nullptr, nullptr, 0, 1);
  static const double at = 0.5;
  const char* sameCount = "fS1.m_aCutsN == fS2.m_aCutsN";
  const char* oneBoxEach = "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1";
  // getACut accepts indices 1 to m_aCutsN, so 0 and 3 on two levels, and 1 on no levels, all stop.
  const char* index = "index >= 1 && index <= m_aCutsN";
  const char* own = "fuzzyset_acut.cpp";
  struct Case {
    std::function<void()> run;
    const char* file;
    const char* text;
  } cases[] = {
      {[] { two.membership(&at, 1); }, own, "interpolation == 0"},
      {[] { two.alphaCut(0.5, -1); }, own, "interpolation == 0"},
      {[] { static_cast<void>(two + three); }, own, sameCount},
      {[] { static_cast<void>(two - three); }, own, sameCount},
      {[] { static_cast<void>(two * three); }, own, sameCount},
      {[] { static_cast<void>(two / three); }, own, sameCount},
      {[] { CFuzzyACutSet::distance(two, three); }, own, sameCount},
      {[] { two.getACut(0); }, own, index},
      {[] { two.getACut(3); }, own, index},
      {[] { none.getACut(1); }, own, index},
      {[] { CFuzzyACutSet(-1, nullptr, nullptr, 0, 1); }, own, "n >= 0"},
      {[] { triangle.toACutSet(-2, nullptr); }, own, "n >= 0"},
      // The level-by-level operations inherit the interval operations' checks.
      {[] { static_cast<void>(two / two); }, "universe.cpp",
       "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1 && !(aCut2.isIn(0))"},
      {[] {
         // Integer arguments give each cut two boxes, so the level-by-level sum stops at the
         // interval check that requires one box each.
         const CACut split[] = {CACut(2, 1), CACut(2, 1)};
         two + CFuzzyACutSet(2, nullptr, split, 0, 1);
       },
       "universe.cpp", oneBoxEach},
      {[] {
         // Level 1's cut has two boxes, which the interval nesting check refuses.
         const CACut split[] = {CACut(0.0, 1.0), CACut(2, 1)};
         CFuzzyACutSet(2, nullptr, split, 0, 1).isNested();
       },
       "universe.cpp", "aCut1.m_dim == 1 && aCut1.m_intervalsN == 1"},
  };
  // Each case runs in a child process, and its death is matched on the printed assertion text and
  // file.
  for (const Case& k : cases) EXPECT_DEATH(k.run(), assertion(k.text, k.file)) << k.text;
}

}  // namespace
