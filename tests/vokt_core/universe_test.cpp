/*
 * Tests CUniverse and CACut together with the numeric helpers, reading the objects' fields
 * directly. Cuts are built as CACut(box count, dimension count) and read through interval(box,
 * dimension), both counted from 1. Value checks cover copying, bytewise equality, membership and
 * emptiness of boxes, one-box interval arithmetic, inclusion and distance. Death tests run each
 * operation on operands that break its precondition and match the assertion text printed for
 * universe.cpp. randomInt is checked only for range, by sampling.
 */
#include "universe.h"

#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// ASSERT stops the helper before interval(1, 1) is read when the cut is not a single
// one-dimensional box.
void expectBox(const CACut& cut, double low, double high) {
  ASSERT_EQ(cut.m_dim, 1);
  ASSERT_EQ(cut.m_intervalsN, 1);
  EXPECT_DOUBLE_EQ(cut.interval(1, 1).low, low);
  EXPECT_DOUBLE_EQ(cut.interval(1, 1).high, high);
}

// HasSubstr lets the death output carry other text around the assertion message.
testing::Matcher<const std::string&> assertion(const char* text) {
  return testing::HasSubstr(std::string("Assertion failed: \"") + text + "\", file vokt_core/universe.cpp");
}

// The operations' precondition texts.
const char* const single = "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1";
// The divisor must be one box that does not contain 0.
const char* const quotient = "aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1 && !(aCut2.isIn(0))";
const char* const inclusion = "aCut1.m_dim == 1 && aCut1.m_intervalsN == 1";
const char* const dimension = "aCut1.m_dim >= 1 && aCut2.m_dim >= 1";

// A call and the assertion it stops at.
struct Stop {
  std::function<void()> run;
  const char* text;
};

// Each call runs in its own death test; streaming the text names the entry that failed.
void expectStops(const std::vector<Stop>& stops) {
  for (const Stop& k : stops) EXPECT_DEATH(k.run(), assertion(k.text)) << k.text;
}

// The constructor takes low, high and a dimension count; the copy and the assignment each get
// their own bounds array, and self-assignment keeps the contents.
TEST(Universe, ConstructionCopyAndAssignment) {
  CUniverse u(0.0, 1.0, 1);
  EXPECT_EQ(u.m_dim, 1);
  EXPECT_EQ(u.bound(0).low, 0.0);
  EXPECT_EQ(u.bound(0).high, 1.0);

  CInterval bounds[] = {{0, 1}, {-2, 3}};
  CUniverse product(bounds, 2);
  CUniverse copy(product);
  EXPECT_NE(copy.m_bounds, product.m_bounds);
  EXPECT_EQ(copy.bound(1).low, -2.0);

  u = product;  // different dimension count: takes the source's
  EXPECT_EQ(u.m_dim, 2);
  EXPECT_NE(u.m_bounds, product.m_bounds);
  EXPECT_EQ(u.bound(1).high, 3.0);
  u = u;
  EXPECT_TRUE(u == product);
}

// -0.0 equals 0.0 as a double but differs in its bytes, so equality compares representations; with
// no dimensions there are no bounds to compare.
TEST(Universe, EqualityIsBytewise) {
  EXPECT_TRUE(CUniverse(0.0, 1.0) == CUniverse(0.0, 1.0));
  EXPECT_FALSE(CUniverse(0.0, 1.0) == CUniverse(0.0, 2.0));
  EXPECT_FALSE(CUniverse(0.0, 1.0) == CUniverse(-0.0, 1.0));
  EXPECT_FALSE(CUniverse(0.0, 1.0, 1) == CUniverse(0.0, 1.0, 2));
  EXPECT_TRUE(CUniverse(0.0, 1.0, 0) == CUniverse(5.0, 6.0, 0));
}

// An empty interval is stored with its low above its high, here 1 and -1, and no point lies in it.
TEST(ACut, EmptyCuts) {
  CACut twoEmpty(2, 1);
  EXPECT_EQ(twoEmpty.m_intervalsN, 2);
  EXPECT_EQ(twoEmpty.interval(2, 1).low, 1.0);
  EXPECT_EQ(twoEmpty.interval(2, 1).high, -1.0);
  EXPECT_TRUE(twoEmpty.isEmpty());
  EXPECT_TRUE(twoEmpty.isConvex());
  for (double x : {-1.0, 0.0, 1.0}) EXPECT_FALSE(twoEmpty.isIn(&x));

  // A cut of no boxes is empty and holds no point.
  CACut none(0, 1);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(none.isIn(0.5));
}

TEST(ACut, MembershipOfBoxes) {
  // Two boxes, [0,1]x[0,1] and [2,3]x[5,6]; ends count as inside, so {1,0} and {2.5,6} are
  // members. {2.5,0.5} matches box 2 on the first coordinate and box 1 on the second, so it is in
  // neither.
  CACut cut(2, 2);
  cut.interval(1, 1) = {0, 1};
  cut.interval(1, 2) = {0, 1};
  cut.interval(2, 1) = {2, 3};
  cut.interval(2, 2) = {5, 6};
  double inFirst[] = {1.0, 0.0};
  double inSecond[] = {2.5, 6.0};
  double between[] = {1.5, 0.5};
  double mixed[] = {2.5, 0.5};
  EXPECT_TRUE(cut.isIn(inFirst));
  EXPECT_TRUE(cut.isIn(inSecond));
  EXPECT_FALSE(cut.isIn(between));
  EXPECT_FALSE(cut.isIn(mixed));
  EXPECT_FALSE(cut.isEmpty());
  EXPECT_FALSE(cut.isConvex());

  cut.interval(1, 2) = {1, -1};  // one empty side empties the box
  EXPECT_FALSE(cut.isEmpty());
  // Now both boxes are empty, so the whole cut is empty and counts as convex.
  cut.interval(2, 1) = {4, 3};
  EXPECT_TRUE(cut.isEmpty());
  EXPECT_TRUE(cut.isConvex());

  // A box of no dimension has no side to fail, so any point is in it and no coordinate is read,
  // even through a null pointer.
  CACut noDim(1, 0);
  EXPECT_TRUE(noDim.isIn(static_cast<const double*>(nullptr)));
  EXPECT_FALSE(noDim.isEmpty());
}

// Assigning a two-box cut to a one-box cut takes the source's box count; the copy is deep, so
// changing it leaves the source unchanged.
TEST(ACut, ValueSemantics) {
  CACut cut(2, 1);
  cut.interval(2, 1) = {3, 4};
  CACut copy(cut);
  CACut assigned(0.5);
  expectBox(assigned, 0.5, 0.5);
  assigned = cut;
  copy.interval(2, 1).low = 0;
  EXPECT_EQ(cut.interval(2, 1).low, 3.0);
  EXPECT_EQ(assigned.m_intervalsN, 2);
  EXPECT_EQ(assigned.interval(2, 1).high, 4.0);
  assigned = assigned;
  EXPECT_EQ(assigned.interval(2, 1).low, 3.0);
}

// Worked numbers: [1,2]*[-3,4] has end products -3, 4, -6 and 8, giving [-6,8]; [-2,-1]*[-3,4]
// gives 6, -8, 3 and -4, so [-8,6].
TEST(ACut, IntervalArithmetic) {
  const CACut x(1.0, 2.0);
  expectBox(x + CACut(0.5, 1.0), 1.5, 3.0);
  expectBox(x - CACut(0.5, 1.0), 0.0, 1.5);
  expectBox(x * CACut(-3.0, 4.0), -6.0, 8.0);
  expectBox(CACut(-2.0, -1.0) * CACut(-3.0, 4.0), -8.0, 6.0);
  expectBox(x / CACut(4.0, 8.0), 0.125, 0.5);
  expectBox(x / CACut(-4.0, -2.0), -1.0, -0.25);
}

TEST(ACut, ComparisonsAndDistance) {
  // 2.0 is the larger of the end gaps |0-0.5| and |1-3|.
  EXPECT_DOUBLE_EQ(CACut::distance(CACut(0.0, 1.0), CACut(0.5, 3.0)), 2.0);
  EXPECT_TRUE(CACut::isSubsetOf(CACut(0.2, 0.4), CACut(0.0, 1.0)));
  EXPECT_FALSE(CACut::isSubsetOf(CACut(0.0, 1.0), CACut(0.2, 0.4)));
  EXPECT_FALSE(CACut::isSupersetOf(CACut(0.2, 0.4), CACut(0.0, 1.0)));
  EXPECT_TRUE(CACut::isSupersetOf(CACut(0.0, 1.0), CACut(0.2, 0.4)));
  // A cut without boxes holds nothing: only an empty cut lies inside it.
  EXPECT_TRUE(CACut::isSubsetOf(CACut(1, 1), CACut(0, 1)));
  EXPECT_FALSE(CACut::isSubsetOf(CACut(0.2, 0.4), CACut(0, 1)));
  // A one-box cut of no dimension as the containing operand does not hold the interval either.
  EXPECT_FALSE(CACut::isSubsetOf(CACut(0.2, 0.4), CACut(1, 0)));
}

// The boxes are [-1,1] and [5,6]: 0 lies in the first, while 2 lies in neither.
TEST(ACut, OneCoordinateMembershipReadsDimensionZeroOnly) {
  CACut cut(1, 2);
  cut.interval(1, 1) = {-1, 1};
  cut.interval(1, 2) = {5, 6};
  EXPECT_TRUE(cut.isIn(0));
  EXPECT_FALSE(cut.isIn(2.0));
}

// A two-box operand breaks the single-box checks; a divisor that holds 0, such as [-1,1] or [0,0],
// breaks the quotient check.
TEST(ACutDeathTest, OperandChecks) {
  const CACut one(1.0, 2.0);
  const CACut two(2, 1);
  expectStops({
      {[&] { one + two; }, single},
      {[&] { two - one; }, single},
      {[&] { one* two; }, single},
      {[&] { CACut::distance(one, two); }, single},
      {[&] { one / CACut(-1.0, 1.0); }, quotient},
      {[&] { one / CACut(0.0, 0.0); }, quotient},
      {[&] { CACut::isSubsetOf(two, one); }, inclusion},
      {[&] { CACut::isSupersetOf(one, two); }, inclusion},
  });
}

// A box without a dimension has no interval to read, on either side. The
// operation's own precondition comes first: a cut of two such boxes breaks
// it, and a divisor without a dimension contains every point, 0 among them.
// The dimension check stops only what would get past it.
TEST(ACutDeathTest, OperandsWithoutADimension) {
  const CACut one(1.0, 2.0);
  const CACut noDim(1, 0);
  // A negative dimension count fails the m_dim >= 1 check in the same way as zero.
  const CACut negativeDim(1, -1);
  const CACut twoNoDim(2, 0);
  expectStops({
      {[&] { noDim + one; }, dimension},
      {[&] { one + noDim; }, dimension},
      {[&] { twoNoDim + one; }, single},
      {[&] { noDim - one; }, dimension},
      {[&] { one - negativeDim; }, dimension},
      {[&] { one - twoNoDim; }, single},
      {[&] { noDim* one; }, dimension},
      {[&] { one* noDim; }, dimension},
      {[&] { twoNoDim* one; }, single},
      {[&] { noDim / one; }, dimension},
      {[&] { one / noDim; }, quotient},
      {[&] { one / negativeDim; }, quotient},
      {[&] { twoNoDim / one; }, quotient},
      {[&] { CACut::distance(noDim, one); }, dimension},
      {[&] { CACut::distance(one, negativeDim); }, dimension},
      {[&] { CACut::distance(one, twoNoDim); }, single},
  });
}

TEST(Numeric, SmallFunctions) {
  EXPECT_EQ(midpoint(1.0, 2.0), 1.5);
  // 0.5 lies halfway from 0 to 1, so the result lies halfway from 10 to 20.
  EXPECT_EQ(interpolate(0.5, 0.0, 1.0, 10.0, 20.0), 15.0);
  // The arguments run low, value, high: 5 is cut to 1 and -1 is raised to 0.
  EXPECT_EQ(clampValue(0.0, 5.0, 1.0), 1.0);
  EXPECT_EQ(clampValue(0.0, -1.0, 1.0), 0.0);
  EXPECT_EQ(clampValue(0.0, 0.5, 1.0), 0.5);
}

// Results must fall in 0..n-1; n of 1 or less, and NaN, give 0.
TEST(Numeric, RandomIntStaysInRange) {
  for (int i = 0; i < 200; ++i) {
    int32_t r = randomInt(3.0);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 3);
  }
  EXPECT_EQ(randomInt(1.0), 0);
  EXPECT_EQ(randomInt(0.0), 0);  // a zero divisor: 0 instead of a division by zero
  EXPECT_EQ(randomInt(0.5), 0);
  EXPECT_EQ(randomInt(std::nan("")), 0);

  // A negative n is a divisor too: rand() % n lies in 0..|n|-1 and is not
  // always 0.
  bool nonZero = false;
  for (int i = 0; i < 200; ++i) {
    int32_t r = randomInt(-4.0);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 4);
    nonZero = nonZero || r != 0;
  }
  EXPECT_TRUE(nonZero);
  int32_t big = randomInt(1e12);  // divisor clamped to the 32-bit range
  EXPECT_GE(big, 0);
}

}  // namespace
