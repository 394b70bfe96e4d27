/*
 * Tests the fuzzy set operators: the scalar formulas of two- and one-argument operators, the range
 * assertions of the two-argument ones, and how apply, combine, combineProduct, combineWithUnary
 * and the free functions build their results. A result must be a new temporary set on its own copy
 * of the universe. Inputs not marked temporary must stay unchanged. Inputs marked temporary must
 * be deleted exactly once, which TrackedSet counts through a static counter that the fixture
 * zeroes before each test.
 */
#include "opers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Owned = std::unique_ptr<CFuzzyDiscreteSet>;

// A one-dimensional set on [0, 1] that counts its deletions.
struct TrackedSet : CFuzzyDiscreteSet {
  // Static and shared by every instance, so it counts deletions across a whole test;
  // OpersTest::SetUp zeroes it.
  static int deleted;
  // One sample per degree on [0, 1], the same default bounds as set1d, so tracked and plain sets
  // can be combined.
  explicit TrackedSet(const std::vector<double>& degrees)
      : CFuzzyDiscreteSet(static_cast<int32_t>(degrees.size()), degrees.data(), 0.0, 1.0) {}
  // Counts each deletion, including deletions an operator performs on a temporary argument.
  ~TrackedSet() override { ++deleted; }
};
int TrackedSet::deleted = 0;

// A set marked temporary, as an operation would hand it over.
TrackedSet* temporary(const std::vector<double>& degrees) {
  TrackedSet* fs = new TrackedSet(degrees);
  fs->markTemporary();
  return fs;
}

Owned set1d(const std::vector<double>& degrees, double low = 0.0, double high = 1.0) {
  return Owned(new CFuzzyDiscreteSet(static_cast<int32_t>(degrees.size()), degrees.data(), low, high));
}

// Two dimensions, both on [0, 1]; degrees must hold n0 * n1 values in storage order.
Owned set2d(int32_t n0, int32_t n1, const std::vector<double>& degrees) {
  const int32_t membNum[] = {n0, n1};
  return Owned(new CFuzzyDiscreteSet(membNum, degrees.data(), CUniverse(0.0, 1.0, 2)));
}

std::vector<double> degreesOf(const CFuzzyDiscreteSet& fs) {
  return std::vector<double>(fs.m_membDeg, fs.m_membDeg + fs.m_totalMembNum);
}

// A failed ASSERT returns only from this helper. Degrees are compared within 1e-12.
void expectDegrees(const CFuzzyDiscreteSet& fs, const std::vector<double>& expected) {
  ASSERT_EQ(fs.m_totalMembNum, static_cast<int32_t>(expected.size()));
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(fs.m_membDeg[k], expected[k], 1e-12) << k;
}

// A result must be a new temporary set on its own copy of the universe.
void expectFreshResult(const CFuzzyDiscreteSet& result, const CFuzzyDiscreteSet& like) {
  EXPECT_TRUE(result.isTemporary());
  EXPECT_STREQ(result.typeName(), "discrete");
  EXPECT_NE(result.m_universe, like.m_universe);
  EXPECT_TRUE(*result.m_universe == *like.m_universe);
  EXPECT_NE(result.m_membNum, like.m_membNum);
}

class OpersTest : public ::testing::Test {
 protected:
  void SetUp() override { TrackedSet::deleted = 0; }
};

using OpersDeathTest = OpersTest;

}  // namespace

// The cases follow the standard formulas. For example, the Lukasiewicz t-norm max(0, a+b-1) gives
// 0.7+0.6-1 = 0.3, and the Lukasiewicz implication min(1, 1-a+b) gives 1-0.7+0.2 = 0.5.
TEST(Opers, TwoArgumentFormulas) {
  const CMinTNorm minimum;
  const CProductTNorm product;
  const CLukasiewiczTNorm lukasiewicz;
  const CMaxTConorm maximum;
  const CLukasiewiczImplication implication;
  struct Case {
    const C2ArgOper* op;
    double a, b, expected;
  };
  const std::vector<Case> cases = {
      {&minimum, 0.3, 0.3, 0.3},     {&minimum, 0.2, 0.7, 0.2},     {&minimum, 0.7, 0.2, 0.2},
      {&product, 0.5, 0.4, 0.2},     {&product, 1.0, 0.0, 0.0},     {&lukasiewicz, 0.4, 0.6, 0.0},
      {&lukasiewicz, 0.7, 0.6, 0.3}, {&lukasiewicz, 0.1, 0.2, 0.0}, {&maximum, 0.3, 0.8, 0.8},
      {&maximum, 0.8, 0.3, 0.8},     {&maximum, 0.0, 0.0, 0.0},     {&implication, 0.2, 0.2, 1.0},
      {&implication, 0.7, 0.2, 0.5}, {&implication, 0.1, 0.9, 1.0}, {&implication, 1.0, 0.0, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.op->compute(c.a, c.b), c.expected, 1e-12) << c.a << ", " << c.b;
}

// One-argument operators do no range check. Negation is 1-x, so 2.0 gives -1.0. CModifier raises
// to its exponent: 0.25^0.5 = 0.5, 0.5^2 = 0.25 and (-3)^2 = 9.
TEST(Opers, OneArgumentFormulasTakeAnyValue) {
  const CNegation negation;
  const CModifier very(0.5);
  const CModifier roughly(2.0);
  EXPECT_DOUBLE_EQ(negation.compute(0.25), 0.75);
  EXPECT_DOUBLE_EQ(very.compute(0.25), 0.5);
  EXPECT_DOUBLE_EQ(roughly.compute(0.5), 0.25);
  EXPECT_DOUBLE_EQ(negation.compute(2.0), -1.0);
  EXPECT_DOUBLE_EQ(roughly.compute(-3.0), 9.0);
  EXPECT_DOUBLE_EQ(very.m_exponent, 0.5);
}

// Every two-argument compute asserts both arguments lie in [0, 1]. NaN fails both comparisons, so
// it dies too. The expected message is a regex, hence the escaped parentheses.
TEST_F(OpersDeathTest, TwoArgumentComputeRefusesDegreesOutsideTheUnitInterval) {
  const CMinTNorm minimum;
  const CProductTNorm product;
  const CLukasiewiczTNorm lukasiewicz;
  const CMaxTConorm maximum;
  const CLukasiewiczImplication implication;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const C2ArgOper* op :
       std::vector<const C2ArgOper*>{&minimum, &product, &lukasiewicz, &maximum, &implication}) {
    EXPECT_DEATH(op->compute(1.5, 0.5), "\\(a >= 0\\) && \\(a <= 1\\)");
    EXPECT_DEATH(op->compute(nan, 0.5), "\\(a >= 0\\) && \\(a <= 1\\)");
    EXPECT_DEATH(op->compute(0.5, -0.1), "\\(b >= 0\\) && \\(b <= 1\\)");
    EXPECT_DEATH(op->compute(0.5, nan), "\\(b >= 0\\) && \\(b <= 1\\)");
  }
}

// The bounds [-1, 3] show that the result copies the argument's universe. The argument is left
// untouched and not temporary, and operator() gives the same degrees as apply.
TEST_F(OpersTest, ApplyLeavesAPlainArgumentAlone) {
  const CNegation negation;
  Owned fs = set1d({0.0, 0.25, 1.0}, -1.0, 3.0);
  Owned result(negation.apply(fs.get()));
  expectDegrees(*result, {1.0, 0.75, 0.0});
  expectFreshResult(*result, *fs);
  expectDegrees(*fs, {0.0, 0.25, 1.0});
  EXPECT_FALSE(fs->isTemporary());

  Owned called(negation(fs.get()));
  EXPECT_EQ(degreesOf(*called), degreesOf(*result));
}

TEST_F(OpersTest, ApplyConsumesATemporaryArgument) {
  const CModifier very(0.5);
  Owned result(very.apply(temporary({0.25, 1.0})));
  EXPECT_EQ(TrackedSet::deleted, 1);
  expectDegrees(*result, {0.5, 1.0});
  EXPECT_TRUE(result->isTemporary());
}

// The compressed copy keeps stored degrees only around 0.3 and 0.5. Negation still yields 1.0 at
// the zero samples outside that stretch.
TEST_F(OpersTest, ApplyOnACompressedSetFillsEverySample) {
  Owned full = set1d({0.0, 0.0, 0.3, 0.5, 0.0});
  CCompressedFuzzyDiscreteSet compressed(*full);
  Owned result(CNegation().apply(&compressed));
  expectDegrees(*result, {1.0, 1.0, 0.7, 0.5, 1.0});
  expectFreshResult(*result, compressed);
}

// Minimum is taken sample by sample; for instance, index 1 gives min(0.5, 0.3) = 0.3.
TEST_F(OpersTest, CombineSampleBySample) {
  const CMinTNorm minimum;
  Owned fs1 = set1d({0.0, 0.5, 1.0, 0.8});
  Owned fs2 = set1d({0.3, 0.3, 0.7, 1.0});
  Owned result(minimum.combine(fs1.get(), fs2.get()));
  expectDegrees(*result, {0.0, 0.3, 0.7, 0.8});
  expectFreshResult(*result, *fs2);
  expectDegrees(*fs1, {0.0, 0.5, 1.0, 0.8});
  expectDegrees(*fs2, {0.3, 0.3, 0.7, 1.0});

  // fs1 gives the first argument.
  Owned implied(CLukasiewiczImplication().combine(fs1.get(), fs2.get()));
  // Index 1 gives min(1, 1-0.5+0.3) = 0.8, which shows fs1 is taken as a.
  expectDegrees(*implied, {1.0, 0.8, 0.7, 1.0});

  // Every call form gives the combination.
  Owned byPointers(minimum(fs1.get(), fs2.get()));
  Owned byReferences(minimum(*fs1, *fs2));
  Owned mixed(minimum(*fs1, fs2.get()));
  for (const Owned* r : {&byPointers, &byReferences, &mixed}) EXPECT_EQ(degreesOf(**r), degreesOf(*result));
}

TEST_F(OpersTest, CombineConsumesOnlyTemporaryArguments) {
  const CMaxTConorm maximum;
  TrackedSet kept({0.2, 0.9});
  Owned result(maximum.combine(temporary({0.5, 0.1}), &kept));
  EXPECT_EQ(TrackedSet::deleted, 1);
  expectDegrees(*result, {0.5, 0.9});
  EXPECT_TRUE(result->isTemporary());
  expectDegrees(kept, {0.2, 0.9});

  result.reset(maximum.combine(&kept, temporary({0.5, 0.1})));
  EXPECT_EQ(TrackedSet::deleted, 2);
  expectDegrees(*result, {0.5, 0.9});

  // A result handed on marked temporary is consumed by the next operation.
  Owned chained(
      maximum.combine(maximum.combine(temporary({0.1, 0.2}), temporary({0.3, 0.0})), temporary({0.0, 0.4})));
  // Three tracked temporaries bring the count from 2 to 5. The inner result is a plain set, so its
  // consumption is not counted.
  EXPECT_EQ(TrackedSet::deleted, 5);
  expectDegrees(*chained, {0.3, 0.4});
}

// The same temporary pointer passed as both arguments must be deleted once. Its expected results
// are: the product grid min(a_i, a_j) = {0.4, 0.4, 0.4, 0.6}, then min(x, 1-x) = {0.4, 0.4}, then
// max(0, x-x) = 0.
TEST_F(OpersTest, ATemporarySetPassedTwiceIsConsumedOnce) {
  const CMinTNorm minimum;
  TrackedSet* fs = temporary({0.4, 0.6});
  Owned combined(minimum.combine(fs, fs));
  EXPECT_EQ(TrackedSet::deleted, 1);
  expectDegrees(*combined, {0.4, 0.6});

  fs = temporary({0.4, 0.6});
  Owned product(minimum.combineProduct(fs, fs));
  EXPECT_EQ(TrackedSet::deleted, 2);
  expectDegrees(*product, {0.4, 0.4, 0.4, 0.6});

  fs = temporary({0.4, 0.6});
  const CNegation negation;
  Owned withUnary(minimum.combineWithUnary(&negation, fs, fs));
  EXPECT_EQ(TrackedSet::deleted, 3);
  expectDegrees(*withUnary, {0.4, 0.4});
  EXPECT_TRUE(withUnary->isTemporary());

  fs = temporary({0.2, 0.6});
  Owned difference(boundedDifference(fs, fs));
  EXPECT_EQ(TrackedSet::deleted, 4);
  expectDegrees(*difference, {0.0, 0.0});
}

TEST_F(OpersTest, CombineWalksSeveralDimensionsInStorageOrder) {
  Owned fs1 = set2d(2, 3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  Owned fs2 = set2d(2, 3, {0.6, 0.5, 0.4, 0.3, 0.2, 0.1});
  Owned result(CMinTNorm().combine(fs1.get(), fs2.get()));
  // Combination runs over the flat storage, e.g. min(0.4, 0.3) = 0.3, and copies the per-dimension
  // counts.
  expectDegrees(*result, {0.1, 0.2, 0.3, 0.3, 0.2, 0.1});
  EXPECT_EQ(result->m_membNum[0], 2);
  EXPECT_EQ(result->m_membNum[1], 3);
}

// Grids 2x3 and 3x2 share the universe and the total of 6 samples, so only the memcmp of the
// per-dimension counts rejects them.
TEST_F(OpersDeathTest, CombineRefusesSetsOnDifferentGrids) {
  const CMinTNorm minimum;
  Owned base = set1d({0.0, 0.5, 1.0});
  Owned otherUniverse = set1d({0.0, 0.5, 1.0}, 0.0, 2.0);
  Owned otherTotal = set1d({0.0, 0.5, 1.0, 0.5});
  Owned grid23 = set2d(2, 3, {0, 0, 0, 0, 0, 0});
  Owned grid32 = set2d(3, 2, {0, 0, 0, 0, 0, 0});
  EXPECT_DEATH(minimum.combine(base.get(), otherUniverse.get()),
               "\\*\\(fs1.m_universe\\) == \\*\\(fs2.m_universe\\)");
  EXPECT_DEATH(minimum.combine(base.get(), otherTotal.get()), "fs1.m_totalMembNum == fs2.m_totalMembNum");
  EXPECT_DEATH(minimum.combine(grid23.get(), grid32.get()),
               "!memcmp\\(fs1.m_membNum, fs2.m_membNum, fs1.m_universe->m_dim \\* sizeof\\(int\\)\\)");
  EXPECT_DEATH(boundedDifference(base.get(), otherTotal.get()), "fs1.m_totalMembNum == fs2.m_totalMembNum");
}

// The result has 3 * 4 = 12 samples with the first set's index varying fastest: degree i + 3 * j
// is d1[i] * d2[j].
TEST_F(OpersTest, CombineProductSpansBothUniverses) {
  const CProductTNorm product;
  Owned fs1 = set1d({0.2, 0.5, 1.0}, 0.0, 1.0);
  TrackedSet* fs2 = new TrackedSet({1.0, 0.5, 0.0, 0.4});
  fs2->markTemporary();
  Owned result(product.combineProduct(fs1.get(), fs2));
  EXPECT_EQ(TrackedSet::deleted, 1);
  EXPECT_TRUE(result->isTemporary());
  ASSERT_EQ(result->m_universe->m_dim, 2);
  EXPECT_EQ(result->m_membNum[0], 3);
  EXPECT_EQ(result->m_membNum[1], 4);
  ASSERT_EQ(result->m_totalMembNum, 12);
  const std::vector<double> d1 = {0.2, 0.5, 1.0};
  const std::vector<double> d2 = {1.0, 0.5, 0.0, 0.4};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(result->m_membDeg[i + 3 * j], d1[i] * d2[j], 1e-12);
  expectDegrees(*fs1, {0.2, 0.5, 1.0});
}

// Storage again runs first index fastest: j = 0 and j = 1 give min with 1.0 and 0.5, giving 0.2,
// 0.5 twice, and j = 2 gives 0, 0.
TEST_F(OpersTest, CombineProductKeepsTheBoundsOfEachDimension) {
  Owned fs1 = set1d({0.2, 0.5}, -1.0, 1.0);
  Owned fs2 = set1d({1.0, 0.5, 0.0}, 2.0, 5.0);
  Owned result(CMinTNorm().combineProduct(fs1.get(), fs2.get()));
  ASSERT_EQ(result->m_universe->m_dim, 2);
  EXPECT_EQ(result->m_universe->m_bounds[0].low, -1.0);
  EXPECT_EQ(result->m_universe->m_bounds[0].high, 1.0);
  EXPECT_EQ(result->m_universe->m_bounds[1].low, 2.0);
  EXPECT_EQ(result->m_universe->m_bounds[1].high, 5.0);
  expectDegrees(*result, {0.2, 0.5, 0.2, 0.5, 0.0, 0.0});
}

// Negation applies to the second set only: min(0.9, 1-0.2) = 0.8, min(0.5, 0.7) = 0.5, and
// min(0.1, 0) = 0.
TEST_F(OpersTest, CombineWithUnaryAppliesTheOperatorToTheSecondSet) {
  const CMinTNorm minimum;
  const CNegation negation;
  Owned fs1 = set1d({0.9, 0.5, 0.1});
  Owned result(minimum.combineWithUnary(&negation, fs1.get(), temporary({0.2, 0.3, 1.0})));
  EXPECT_EQ(TrackedSet::deleted, 1);
  expectDegrees(*result, {0.8, 0.5, 0.0});
  EXPECT_TRUE(result->isTemporary());
  expectDegrees(*fs1, {0.9, 0.5, 0.1});

  // Both arguments are temporary, so both are deleted, taking the count from 1 to 3.
  Owned fromTemporaries(minimum.combineWithUnary(&negation, temporary({0.9, 0.5}), temporary({0.2, 0.3})));
  EXPECT_EQ(TrackedSet::deleted, 3);
  expectDegrees(*fromTemporaries, {0.8, 0.5});
}

// Per sample, absDifference gives |a-b| and boundedDifference gives max(0, a-b). maskedBy keeps a
// where b is 0 and gives 0 elsewhere, so 0.3 and 0.7 survive.
TEST_F(OpersTest, FreeCombinations) {
  const std::vector<double> a = {0.0, 0.5, 1.0, 0.3, 0.7};
  const std::vector<double> b = {0.2, 0.5, 0.4, 0.0, 0.0};
  Owned fs1 = set1d(a);
  Owned fs2 = set1d(b);
  Owned abs(absDifference(fs1.get(), fs2.get()));
  Owned bounded(boundedDifference(fs1.get(), fs2.get()));
  Owned reversed(boundedDifference(fs2.get(), fs1.get()));
  Owned masked(maskedBy(fs1.get(), fs2.get()));
  expectDegrees(*abs, {0.2, 0.0, 0.6, 0.3, 0.7});
  expectDegrees(*bounded, {0.0, 0.0, 0.6, 0.3, 0.7});
  expectDegrees(*reversed, {0.2, 0.0, 0.0, 0.0, 0.0});
  expectDegrees(*masked, {0.0, 0.0, 0.0, 0.3, 0.7});
  for (const Owned* r : {&abs, &bounded, &reversed, &masked}) expectFreshResult(**r, *fs2);
  expectDegrees(*fs1, a);
  expectDegrees(*fs2, b);

  // {0.5, 0.5} masked by {0, 1} gives {0.5, 0}, and both temporaries are deleted.
  Owned consumed(maskedBy(temporary({0.5, 0.5}), temporary({0.0, 1.0})));
  EXPECT_EQ(TrackedSet::deleted, 2);
  expectDegrees(*consumed, {0.5, 0.0});
}
