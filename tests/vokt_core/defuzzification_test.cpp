/*
 * Tests how sampled fuzzy sets are sorted into shapes and how the defuzzification methods built on
 * that sorting behave. classifyShape and classifyShapeStrict turn a set's degrees into a shape
 * code and report its support and kernel by sample index. The run predicates and indexCog check
 * monotone stretches and a weighted centre of indices over a range. The method tests put hand-made
 * result sets on the one succedent of a rule base through OneSuccedent. They compare each answer
 * with a point worked out on the grid, where sample i of n on [low, high] lies at low + (high −
 * low)·i/(n − 1).
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rulebase.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

// Shapes: code and support/kernel bounds of classifyShape.
struct ShapeCase {
  std::vector<double> degrees;
  int symmetric;
  int code;
  // Bounds are listed in their order along the axis, but classifyShape returns them as support
  // start, support end, kernel start, kernel end.
  int supportStart, kernelStart, kernelEnd, supportEnd;
};

CFuzzyDiscreteSet makeSet(const std::vector<double>& degrees, double low = 0, double high = 1) {
  return CFuzzyDiscreteSet(static_cast<int>(degrees.size()), degrees.data(), low, high);
}

TEST(ClassifyShape, FindsTheShapeAndTheSupportAndKernelBounds) {
  // The cases give these codes: 4 for a constant set, 3 for a lone peak among zeros, 1 for a hump,
  // 0 when the maximum starts at the low end, 2 when it reaches the high end, and 5 for other sets
  // such as two separate peaks. For {0, 0.5, 1, 1, 0.5, 0} the support is samples 1 to 4 and the
  // kernel is samples 2 to 3.
  const ShapeCase cases[] = {
      {{0, 0, 0, 0, 0}, 0, 4, 0, 0, 4, 4},
      {{0.7, 0.7, 0.7}, 0, 4, 0, 0, 2, 2},
      {{1, 1, 1, 1}, 0, 4, 0, 0, 3, 3},
      {{0, 0, 1, 0, 0}, 0, 3, 2, 2, 2, 2},
      {{0, 0.5, 1, 1, 0.5, 0}, 0, 1, 1, 2, 3, 4},
      {{1, 1, 0.5, 0, 0}, 0, 0, 0, 0, 1, 2},
      {{0, 0, 0.5, 1, 1}, 0, 2, 2, 3, 4, 4},
      {{1, 0, 0, 0, 1}, 0, 0, 0, 0, 4, 4},
      {{0, 1, 0, 1, 0}, 0, 5, 1, 1, 3, 3},
      // Symmetric context: a maximal middle sample with a constant lower half
      // is "small"-like, with a constant upper half "big"-like.
      {{0, 0, 1, 0.5, 0}, 1, 0, 2, 2, 2, 3},
      {{0, 0.5, 1, 0, 0}, 1, 2, 1, 2, 2, 2},
      {{0, 0, 1, 0.5, 0}, 0, 1, 2, 2, 2, 3},
      {{0, 0.5, 1, 0, 0}, 0, 1, 1, 2, 2, 2},
      {{0.5, 0.5, 1, 0.2, 0.2}, 1, 0, 0, 2, 2, 2},
      {{0.5, 0.5, 1, 0.2, 0.2}, 0, 1, 0, 2, 2, 2},
      // Only the value 1 selects the symmetric rules.
      {{0, 0, 1, 0.5, 0}, 2, 1, 2, 2, 2, 3},
      // No samples: constant, with the starting indices.
      {{}, 0, 4, 0, 0, -1, -1},
  };
  for (const ShapeCase& c : cases) {
    CFuzzyDiscreteSet set = makeSet(c.degrees);
    // -9 marks a bound that the call left unset; the empty case shows that all four bounds are
    // written even when there are no samples.
    int supportStart = -9, supportEnd = -9, kernelStart = -9, kernelEnd = -9;
    int code = classifyShape(set, c.symmetric, supportStart, supportEnd, kernelStart, kernelEnd);
    std::string name = ::testing::PrintToString(c.degrees) + " symmetric " + std::to_string(c.symmetric);
    EXPECT_EQ(c.code, code) << name;
    EXPECT_EQ(c.supportStart, supportStart) << name;
    EXPECT_EQ(c.kernelStart, kernelStart) << name;
    EXPECT_EQ(c.kernelEnd, kernelEnd) << name;
    EXPECT_EQ(c.supportEnd, supportEnd) << name;
  }
}

TEST(ClassifyShape, TheStrictVariantNeedsMonotoneEdges) {
  struct Case {
    std::vector<double> degrees;
    int symmetric;
    int loose, strict;
  };
  // The strict variant answers 5 when an edge is not monotone: in {1, 0.5, 0.7, 0, 0} the falling
  // side rises from 0.5 to 0.7, which the loose variant still accepts as code 0.
  const Case cases[] = {
      {{1, 0, 0, 0, 1}, 0, 0, 5},
      {{1, 0.5, 0.7, 0, 0}, 0, 0, 5},
      {{0, 0.7, 0.5, 1, 1}, 0, 2, 5},
      {{1, 1, 0.5, 0, 0}, 0, 0, 0},
      {{0, 0, 1, 0.5, 0}, 1, 0, 0},
      {{0, 0.5, 1, 0, 0}, 1, 2, 2},
      {{0.5, 0.5, 1, 0.2, 0.2}, 1, 0, 2},
      // Degrees above 1 (floor 1): the middle sample is the last one, and no
      // sample above it is read.
      {{1.5, 2}, 1, 0, 2},
  };
  for (const Case& c : cases) {
    CFuzzyDiscreteSet set = makeSet(c.degrees);
    // Scratch outputs; only the returned codes are compared.
    int a, b, k, e;
    EXPECT_EQ(c.loose, classifyShape(set, c.symmetric, a, b, k, e)) << ::testing::PrintToString(c.degrees);
    EXPECT_EQ(c.strict, classifyShapeStrict(set, c.symmetric, a, b, k, e))
        << ::testing::PrintToString(c.degrees);
  }
}

TEST(ShapeRuns, EmptyRangesHoldAndRunsCompareExactly) {
  // Bounds are inclusive. (0, 3) reads 0, 0.5, 0.5, 1 and holds, while (0, 4) adds the fall to
  // 0.2. Equal neighbours count as both constant and monotone, and a range whose end is not past
  // its start holds trivially.
  CFuzzyDiscreteSet set = makeSet({0, 0.5, 0.5, 1, 0.2});
  EXPECT_TRUE(isNonDecreasing(set, 0, 3));
  EXPECT_FALSE(isNonDecreasing(set, 0, 4));
  EXPECT_TRUE(isNonIncreasing(set, 3, 4));
  EXPECT_FALSE(isNonIncreasing(set, 2, 4));
  EXPECT_TRUE(isConstant(set, 1, 2));
  EXPECT_FALSE(isConstant(set, 1, 3));
  EXPECT_TRUE(isNonDecreasing(set, 3, 3));
  EXPECT_TRUE(isNonIncreasing(set, 4, 2));
  EXPECT_TRUE(isConstant(set, 4, 3));
}

// One turn of an otherwise monotone run is found wherever it lies in the
// range; a degree that is not a number turns nothing.
TEST(ShapeRuns, FindOneTurnWhereverItLies) {
  // Sample k is 0.1·k, raised by 0.2 below `turn`, so the only fall lies between samples turn − 1
  // and turn; for turn 3 the run is 0.2, 0.3, 0.4, 0.3, 0.4 and so on. The falling run mirrors it
  // as 1 − up.
  for (int turn = 1; turn < 8; ++turn) {
    std::vector<double> up, down;
    for (int k = 0; k < 8; ++k) {
      up.push_back(k < turn ? 0.1 * k + 0.2 : 0.1 * k);
      down.push_back(1 - up.back());
    }
    const CFuzzyDiscreteSet rising = makeSet(up);
    const CFuzzyDiscreteSet falling = makeSet(down);
    for (int a = 0; a < 8; ++a)
      for (int b = a; b < 8; ++b) {
        // The range misses the fall exactly when it starts at or after `turn` or ends before it.
        const bool holds = turn <= a || turn > b;
        EXPECT_EQ(isNonDecreasing(rising, a, b), holds) << turn << " " << a << " " << b;
        EXPECT_EQ(isNonIncreasing(falling, a, b), holds) << turn << " " << a << " " << b;
      }
  }
  // Between the NaNs the numbers 0, 0.5, 1, 1 still rise, so the non-increasing check fails.
  const CFuzzyDiscreteSet gap = makeSet({0, std::nan(""), 0.5, 1, std::nan(""), 1});
  EXPECT_TRUE(isNonDecreasing(gap, 0, 5));
  EXPECT_FALSE(isNonIncreasing(gap, 0, 5));
}

TEST(IndexCog, ClipsTheRangeAndFallsBackToTheRequestedMidpoint) {
  // The weights 0.5, 1, 1, 0.5 at indices 4 to 7 give (2 + 5 + 6 + 3.5) / 3 = 5.5; the range (-3,
  // 20) is clipped to samples 0 to 8 and gives the same result.
  CFuzzyDiscreteSet set = makeSet({0, 0, 0, 0, 0.5, 1, 1, 0.5, 0});
  EXPECT_DOUBLE_EQ(5.5, indexCog(set, 0, 8));
  EXPECT_DOUBLE_EQ(5.5, indexCog(set, -3, 20));
  // Zero degrees or an empty range: the requested bounds' integer midpoint,
  // truncated toward zero.
  EXPECT_DOUBLE_EQ(0, indexCog(set, -3, 3));
  // (-3 + 0) / 2 = -1.5 truncates to -1; the reversed range (9, 5) is empty and gives 14 / 2 = 7.
  EXPECT_DOUBLE_EQ(-1, indexCog(set, -3, 0));
  EXPECT_DOUBLE_EQ(3, indexCog(set, 3, 3));
  EXPECT_DOUBLE_EQ(7, indexCog(set, 9, 5));
  // A compressed set is read through its degree access.
  CCompressedFuzzyDiscreteSet compressed(set);
  EXPECT_DOUBLE_EQ(5.5, indexCog(compressed, 0, 8));
}

// One succedent variable with `n` samples on [low, high]; result sets made by hand.
class OneSuccedent {
 public:
  // Each case gets its own rule base, which holds only the succedent y with n samples over [low,
  // high].
  OneSuccedent(double low, double high, int n) : m_low(low), m_high(high) {
    addSuccedent(rb, "y", new CTriangSettings(low, high), n);
  }

  // Output of `method` on a temporary result with these degrees.
  double defuzzify(DefuzzificationMethod method, const std::vector<double>& degrees) {
    CFuzzyDiscreteSet* result =
        new CFuzzyDiscreteSet(static_cast<int>(degrees.size()), degrees.data(), m_low, m_high);
    // The fixture never deletes the set; it is handed over with the temporary mark, whereas the
    // frame test shows an unmarked set staying with its caller.
    result->markTemporary();
    // -1000 reveals a method that wrote nothing; each method must return the output pointer it was
    // given.
    double out = -1000;
    EXPECT_EQ(&out, method(&rb, result, &out));
    return out;
  }

  CRuleBase rb;

 private:
  double m_low, m_high;
};

struct DefuzzCase {
  const char* name;
  std::vector<double> degrees;
  double simple, cog, vokt, mom;  // the three linguistic methods and MOM
};

TEST(LinguisticDefuzzification, ReportsThePointThatSuitsTheShape) {
  // Eleven samples on [0, 1] lie 0.1 apart. For small-like, the simple methods give the kernel's
  // end, index 2 (0.2). VOKT gives the centre of gravity, (1 + 2 + 3·0.75 + 4·0.5 + 5·0.25) / 4.5
  // = 8.5 / 4.5 indices, which is 0.85 / 4.5. MOM gives the middle maximum, index 1. For peaks at
  // 1 and 8, MOM takes the upper one and the centre of gravity takes their mean, 0.45.
  const DefuzzCase cases[] = {
      {"small-like", {1, 1, 1, 0.75, 0.5, 0.25, 0, 0, 0, 0, 0}, 0.2, 0.2, 0.85 / 4.5, 0.1},
      {"steep small-like, shifted below the context", {1, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0},
      {"big-like", {0, 0, 0, 0, 0, 0, 0, 0, 0.5, 1, 1}, 0.9, 0.9, 0.92, 1.0},
      {"one hump", {0, 0, 0, 0.5, 1, 1, 0.5, 0, 0, 0, 0}, 0.45, 0.45, 0.45, 0.5},
      {"two peaks", {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 0.8, 0.45, 0.45, 0.8},
      {"spike", {0, 0, 0, 0.3, 0, 0, 0, 0, 0, 0, 0}, 0.3, 0.3, 0.3, 0.3},
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.5, 0.5, 0.5, 0.5},
      {"constant", {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4}, 0.5, 0.5, 0.5, 0.5},
  };
  for (const DefuzzCase& c : cases) {
    SCOPED_TRACE(c.name);
    OneSuccedent y(0, 1, 11);
    EXPECT_NEAR(c.simple, y.defuzzify(SimpDefuzzLingExpression, c.degrees), 1e-12);
    EXPECT_NEAR(c.cog, y.defuzzify(SimpDefuzzLingExpression_COG, c.degrees), 1e-12);
    EXPECT_NEAR(c.vokt, y.defuzzify(DefuzVOKT, c.degrees), 1e-12);
    EXPECT_NEAR(c.mom, y.defuzzify(MOM, c.degrees), 1e-12);
  }
}

TEST(LinguisticDefuzzification, ReadsTheSymmetryOfTheSuccedentContext) {
  const std::vector<double> degrees = {0, 0, 0, 0, 0, 1, 0.75, 0.5, 0.25, 0, 0};
  // Eleven samples on [-1, 1] lie 0.2 apart, so index 5 is 0 and index i maps to -1 + 2·i/10.
  OneSuccedent y(-1, 1, 11);
  // Maximal at the middle, falling upward: "small"-like on [-1, 1].
  EXPECT_NEAR(0, y.defuzzify(SimpDefuzzLingExpression, degrees), 1e-12);
  // The expected value is written as an index mapped onto the context; the next check states its
  // rounded value.
  EXPECT_NEAR(-1 + 2 * (52.0 / 9 - 2 * 0.45999999999999996) / 10, y.defuzzify(DefuzVOKT, degrees), 1e-12);
  EXPECT_NEAR(-0.0284, y.defuzzify(DefuzVOKT, degrees), 1e-4);
  // Without the flag the same set is one hump: the support's centre of gravity.
  static_cast<CBasicSettings*>(y.rb.variableAt(~0)->m_settings)->m_symmetric = 0;
  EXPECT_NEAR(0.2, y.defuzzify(DefuzVOKT, degrees), 1e-12);
}

TEST(MeanOfMaxima, TakesTheUpperMiddleOfAnEvenCount) {
  OneSuccedent y(0, 1, 10);
  // Ten samples on [0, 1] lie 1/9 apart. All ten are maxima, and the upper middle of indices 0 to
  // 9 is 5. In the second set the maxima are 2, 3 and 4, whose middle is 3.
  EXPECT_NEAR(5.0 / 9, y.defuzzify(MOM, std::vector<double>(10, 0)), 1e-12);
  EXPECT_NEAR(3.0 / 9, y.defuzzify(MOM, {0, 0.2, 1, 1, 1, 0.2, 0, 0, 0, 0}), 1e-12);
}

TEST(CentreOfGravity, WeighsAllSamplesOrOnlyThoseAboveTheFloor) {
  struct Case {
    std::vector<double> degrees;
    double simple, modified;
  };
  // Five samples on [0, 1] lie 0.25 apart. Simple COG gives (0.6 + 2 + 0.6 + 0.8) / 2.2 = 4 / 2.2
  // indices. Modified COG drops the samples at the lowest degree, 0.2, which leaves (0.6 + 2) /
  // 1.6 = 1.625 indices, or 0.40625. Constant sets, whether zero or not, give the midpoint.
  const Case cases[] = {
      {{0.2, 0.6, 1, 0.2, 0.2}, 4.0 / 2.2 / 4, 0.40625},
      {{0, 0, 0, 0, 0}, 0.5, 0.5},
      {{0.7, 0.7, 0.7, 0.7, 0.7}, 0.5, 0.5},
      {{1, 1, 1, 1, 1}, 0.5, 0.5},
      {{0, 0, 0, 0.4, 0}, 0.75, 0.75},
  };
  for (const Case& c : cases) {
    OneSuccedent y(0, 1, 5);
    EXPECT_NEAR(c.simple, y.defuzzify(SimpleCOG, c.degrees), 1e-12) << ::testing::PrintToString(c.degrees);
    EXPECT_NEAR(c.modified, y.defuzzify(ModCOG, c.degrees), 1e-12) << ::testing::PrintToString(c.degrees);
  }
  // Without samples on the grid no degree is read: the midpoint.
  OneSuccedent none(2, 4, 0);
  // 3 is the midpoint of [2, 4], and MOM falls back to the same point.
  EXPECT_EQ(3, none.defuzzify(SimpleCOG, {1}));
  EXPECT_EQ(3, none.defuzzify(ModCOG, {1}));
  EXPECT_EQ(3, none.defuzzify(MOM, {1}));

  OneSuccedent wide(-4, 6, 5);
  // The same shape on [-4, 6] is the index result scaled by a width of 10 over 4 steps and shifted
  // by -4.
  EXPECT_NEAR(-4 + 10 * 4.0 / 2.2 / 4, wide.defuzzify(SimpleCOG, {0.2, 0.6, 1, 0.2, 0.2}), 1e-12);
}

TEST(DefuzzificationFrame, KeepsSetsWithoutTheTemporaryMarkAndTouchesNothingWithoutSuccedents) {
  OneSuccedent y(0, 1, 5);
  const std::vector<double> degrees = {0, 0, 0, 0.4, 0};
  CFuzzyDiscreteSet kept(5, degrees.data(), 0, 1);
  // Every method in the table except SmoothDeffuzLingExpr gives index 3 of [0, 1], which is 0.75,
  // for a single nonzero sample, and leaves the unmarked set's degrees unchanged.
  for (const DefuzzificationTableEntry& row : defuzzificationMethodTable) {
    if (row.method == SmoothDeffuzLingExpr) continue;
    double out = 0;
    row.method(&y.rb, &kept, &out);
    EXPECT_NEAR(0.75, out, 1e-12) << row.shortId;
    EXPECT_EQ(0.4, kept.m_membDeg[3]) << row.shortId;
  }

  CRuleBase none;
  CFuzzyDiscreteSet* temporary = new CFuzzyDiscreteSet(5, degrees.data(), 0, 1);
  temporary->markTemporary();
  // Without a succedent the methods neither write the output (it stays -7) nor free the temporary
  // set, which is still read and is then deleted here.
  for (const DefuzzificationTableEntry& row : defuzzificationMethodTable) {
    if (row.method == SmoothDeffuzLingExpr) continue;
    double out = -7;
    EXPECT_EQ(&out, row.method(&none, temporary, &out)) << row.shortId;
    EXPECT_EQ(-7, out) << row.shortId;
  }
  EXPECT_EQ(0.4, temporary->m_membDeg[3]);
  delete temporary;
}

}  // namespace
