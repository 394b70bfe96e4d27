/*
 * Tests the crisp inference methods of a fuzzy rule base: logical deduction with its perception
 * threshold, conjunctive and disjunctive approximation under three t-norms, the common frame that
 * refuses unready rule bases, the method tables, and evaluate. Most cases build a HandRuleBase
 * whose antecedent terms have constant degrees. This fixes each rule's firing degree, so the
 * expected five-sample output can be worked by hand. Each call returns a temporary set that the
 * caller deletes, and fired marks and m_firedCount are read afterwards. The last tests check that
 * nested and concurrent inferences on separate rule bases keep their own results.
 */
#include "inference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "vokt_core/inference_checks.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

// Consequents on the succedent's grid of 5 samples over [0, 1].
const std::vector<double> Bmid = {0, 0.5, 1, 0.5, 0};
const std::vector<double> Bhigh = {0, 0, 0.5, 1, 1};
const std::vector<double> Blow = {1, 1, 0.5, 0, 0};

// One rule of a HandRuleBase: the constant degrees of its two antecedent terms, its consequent on
// the 5 samples, the rank stored in m_ruleSpecificity, and whether it is enabled.
struct HandRule {
  double degree1;  // meaning of the antecedent-0 term: this degree everywhere
  double degree2;  // the same for antecedent 1
  std::vector<double> consequent;
  uint16_t rank;
  bool enabled;
};

// A rule base of two antecedents on [0, 1] whose terms mean a constant degree,
// so a rule's firing degree is the smaller of its two degrees at any input,
// and one succedent on [0, 1] with 5 samples whose consequents are given
// degree by degree. Meanings are set by hand in place of the term check.
class HandRuleBase {
 public:
  // Each antecedent term is named by std::to_string of its degree, so rules with equal degrees
  // name the same term, while each consequent term is named rule<r> and belongs to that rule
  // alone.
  explicit HandRuleBase(const std::vector<HandRule>& rules) {
    addAntecedent(rb, "x1", new CTriangSettings(0, 1), 2);
    addAntecedent(rb, "x2", new CTriangSettings(0, 1), 2);
    addSuccedent(rb, "y", new CTriangSettings(0, 1), 5);
    for (size_t r = 0; r < rules.size(); ++r) {
      std::string t1 = std::to_string(rules[r].degree1);
      std::string t2 = std::to_string(rules[r].degree2);
      std::string ty = "rule" + std::to_string(r);
      addRule(rb, {t1.c_str(), t2.c_str()}, {ty.c_str()});
      // The column read at ~0 holds each rule's succedent term, whose meaning becomes that rule's
      // consequent.
      setMeaning(rb.variableAt(~0)->m_ruleTerms.at(r), rules[r].consequent);
    }
    // Ranks and enabled flags are written only after the buffers are sized for the rules added
    // above.
    sizeRuleBuffers(rb);
    for (size_t r = 0; r < rules.size(); ++r) {
      rb.m_ruleSpecificity[r] = rules[r].rank;
      rb.m_enabled[r] = rules[r].enabled ? 1 : 0;
      for (int i = 0; i < 2; ++i) {
        double degree = i == 0 ? rules[r].degree1 : rules[r].degree2;
        // Two samples of the same degree make the meaning constant over [0, 1]. A term shared by
        // rules keeps the first meaning set, which has the same degree anyway.
        setMeaning(rb.variableAt(i)->m_ruleTerms.at(r), {degree, degree});
      }
    }
    // Zero-filled storage for the two inputs, which tests read back after an inference.
    rb.m_inputs = new double[2]();
  }

  // The returned set must be marked temporary; its degrees are copied out before it is deleted,
  // since the caller owns it.
  std::vector<double> infer(InferenceMethod method, std::vector<double> x) {
    CFuzzyDiscreteSet* result = method(&rb, x.data());
    EXPECT_TRUE(result->isTemporary());
    std::vector<double> degrees(result->m_membDeg, result->m_membDeg + result->m_totalMembNum);
    delete result;
    return degrees;
  }

  std::vector<int> firedRules() const { return ::firedRules(rb); }

  CRuleBase rb;

 private:
  // A meaning is attached only where none exists yet, so a term named by several rules is built
  // once.
  void setMeaning(int valueIndex, const std::vector<double>& degrees) {
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, valueIndex));
    if (value->m_meaning == nullptr)
      value->m_meaning = new CFuzzyDiscreteSet(static_cast<int>(degrees.size()), degrees.data(), 0, 1);
  }
};

// ASSERT_EQ leaves the helper on a size mismatch, so the loop never reads past the shorter vector;
// samples match within 1e-12.
void expectDegrees(const std::vector<double>& expected, const std::vector<double>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(expected[k], actual[k], 1e-12) << "sample " << k;
}

// Inputs at the context ends give the threshold 0.8, inputs at the knee 0.2.
const std::vector<double> atEnds = {0, 1};
// Both inputs at 0.4 on [0, 1] lie at the knee of the threshold curve, as the PerceptionThreshold
// cases show.
const std::vector<double> atKnee = {0.4, 0.4};

// expected holds the five inferred degrees, and fired holds the indices of the rules marked as
// acting.
struct DeductionCase {
  const char* name;
  std::vector<HandRule> rules;
  std::vector<double> inputs;
  std::vector<double> expected;
  std::vector<int> fired;
};

TEST(LogicalDeduction, SelectsTheBestPerceivedMostSpecificRulesAndIntersectsTheirImplications) {
  // Worked: in the first case X = 0.95 with Blow gives 1 - 0.95 + 0.5 = 0.55 at sample 2, and 1 -
  // 0.95 = 0.05 where Blow is 0. In the equal-ranks case, the second rule's nonzero sample 2 reads
  // its own 0.95: 1 - 0.95 + 0.5 = 0.55.
  const DeductionCase cases[] = {
      // 0.9, 0.85 and 0.95 all perceived at 0.8: the lowest rank alone acts.
      {"most specific of the equally perceived",
       {{0.9, 1, Bmid, 5, true}, {0.85, 1, Bhigh, 5, true}, {0.95, 1, Blow, 3, true}},
       atEnds,
       {1, 1, 0.55, 0.05, 0.05},
       {2}},
      // Equal ranks: both act; X = 0.9 from the rule that opened the group, and
      // a zero consequent replaces the degree by 1 - X (sample 1).
      {"equal ranks",
       {{0.9, 1, Bmid, 4, true}, {1, 0.95, Bhigh, 4, true}},
       atEnds,
       {0.1, 0.1, 0.55, 0.6, 0.1},
       {0, 1}},
      // 0.3 and 0.5 under the threshold 0.8: the greater acts whatever the ranks.
      {"greatest perceived degree",
       {{0.3, 1, Bmid, 0, true}, {0.5, 0.8, Bhigh, 9, true}},
       atEnds,
       {0.5, 0.5, 1, 1, 1},
       {1}},
      // The same rules under the threshold 0.2: both perceived at 0.2, the rank decides.
      {"threshold at the knee",
       {{0.3, 1, Bmid, 0, true}, {0.5, 0.8, Bhigh, 9, true}},
       atKnee,
       {0.7, 1, 1, 1, 0.7},
       {0}},
      {"threshold at the knee, equal ranks",
       {{0.3, 1, Bmid, 2, true}, {0.5, 0.8, Bhigh, 2, true}},
       atKnee,
       {0.7, 0.7, 1, 1, 0.7},
       {0, 1}},
      // A rule with a zero antecedent degree and a disabled rule never act.
      {"nothing fires", {{1, 0, Bmid, 0, true}, {1, 1, Blow, 0, false}}, atEnds, {0, 0, 0, 0, 0}, {}},
      // Firing degrees below 0 or undefined (malformed meanings) are never
      // perceived as fitting, even when no other rule fits.
      {"negative firing degree", {{-0.5, 1, {0, 0, 1, 1, 1}, 0, true}}, atEnds, {0, 0, 0, 0, 0}, {}},
      {"undefined firing degree", {{std::nan(""), 1, {0, 0, 1, 1, 1}, 0, true}}, atEnds, {0, 0, 0, 0, 0}, {}},
  };
  // Each case builds a fresh rule base, so marks never carry between cases. The fired count must
  // equal the number of marked rules.
  for (const DeductionCase& c : cases) {
    SCOPED_TRACE(c.name);
    HandRuleBase hand(c.rules);
    expectDegrees(c.expected, hand.infer(LLogInfPreCrisp, c.inputs));
    EXPECT_EQ(c.fired, hand.firedRules());
    EXPECT_EQ(static_cast<int>(c.fired.size()), hand.rb.m_firedCount);
  }
}

// count - 1 rules have a zero second degree and never fire. The acting rule sits at index 62, 63
// or 64, around a 64-bit word boundary, and gives 1 - 0.9 + 0.5 = 0.6 at sample 2.
TEST(LogicalDeduction, TheLastRuleActsAroundSixtyFourRules) {
  // Up to 64 rules are found as the bits of one word.
  for (int count : {63, 64, 65}) {
    SCOPED_TRACE(count);
    std::vector<HandRule> rules(count - 1, HandRule{1, 0, Blow, 0, true});
    rules.push_back({0.9, 1, Bhigh, 0, true});
    HandRuleBase hand(rules);
    expectDegrees({0.1, 0.1, 0.6, 1, 1}, hand.infer(LLogInfPreCrisp, atEnds));
    EXPECT_EQ(std::vector<int>{count - 1}, hand.firedRules());
  }
}

// With no rules, logical deduction gives 0 at every sample, whereas conjunctive approximation
// gives 1.
TEST(LogicalDeduction, ARuleBaseWithoutRulesInfersZeroEverywhere) {
  HandRuleBase hand({});
  expectDegrees({0, 0, 0, 0, 0}, hand.infer(LLogInfPreCrisp, atEnds));
  EXPECT_EQ(0, hand.rb.m_firedCount);
}

// The mark on rule 1 is set by hand, and the call must clear it. Rule 0 is perceived at 0.425,
// above rule 1's 0.3, so only rule 0 acts.
TEST(LogicalDeduction, StoresTheInputsAndClearsEarlierFiredMarks) {
  // The threshold is 0.425 here, so the rule of degree 0.3 is not selected.
  HandRuleBase hand({{0.9, 1, Bmid, 0, true}, {0.3, 1, Bhigh, 0, true}});
  hand.rb.m_fired[1] = 1;
  hand.infer(LLogInfPreCrisp, {0.25, 0.75});
  EXPECT_EQ(0.25, hand.rb.m_inputs[0]);
  EXPECT_EQ(0.75, hand.rb.m_inputs[1]);
  EXPECT_EQ(std::vector<int>{0}, hand.firedRules());
}

// EXPECT_DEATH runs the call in a child process and matches the assertion text. Both placements of
// the bad consequent must reach the check on b.
TEST(LogicalDeductionDeathTest, AConsequentDegreeAboveOneStopsInTheImplicationCheck) {
  const std::vector<double> Bover = {0, 1.5, 1, 0, 0};
  // In the rule that opens the group, and in a later one of the group.
  for (const std::vector<HandRule>& rules :
       {std::vector<HandRule>{{0.9, 1, Bover, 0, true}},
        std::vector<HandRule>{{0.9, 1, Bmid, 4, true}, {1, 0.95, Bover, 4, true}}}) {
    HandRuleBase hand(rules);
    EXPECT_DEATH(hand.infer(LLogInfPreCrisp, atEnds), "\\(b >= 0\\) && \\(b <= 1\\)");
  }
}

// Threshold for one antecedent at input x on the context [lo, hi].
double thresholdAt(double lo, double hi, double x) {
  CRuleBase rb;
  addAntecedent(rb, "x", new CTriangSettings(lo, hi));
  return pbldThreshold(&rb, &x);
}

// On [0, 1] the knee is at 0.4. On [-1, 1] the knees are at -0.4 and 0.4, and zero gives the end
// value 0.8. On [2, 12] the knee at 6 lies 0.4 of the way from 2. Points between a knee and an
// end, 0.7 and -0.2, give 0.5.
TEST(PerceptionThreshold, IsLowestAtTheKneesAndHighestAtTheEndsAndAtZero) {
  struct Case {
    double lo, hi, x, expected;
  };
  const Case cases[] = {
      {0, 1, 0.4, 0.2},   {0, 1, 0, 0.8},     {0, 1, 1, 0.8},   {0, 1, 0.7, 0.5},
      {-1, 1, -0.4, 0.2}, {-1, 1, 0.4, 0.2},  {-1, 1, -1, 0.8}, {-1, 1, 0, 0.8},
      {-1, 1, 1, 0.8},    {-1, 1, -0.2, 0.5}, {2, 12, 6, 0.2},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.expected, thresholdAt(c.lo, c.hi, c.x), 1e-12)
        << "[" << c.lo << ", " << c.hi << "] at " << c.x;
}

// With no antecedents the threshold is 1 and no input is read, hence nullptr. With two, the lower
// value wins: 0.7 on [0, 1] gives 0.5 and -0.4 on [-1, 1] gives 0.2, so 0.2. Then 0 on [-1, 1]
// gives 0.8, so min(0.5, 0.8) = 0.5.
TEST(PerceptionThreshold, TakesTheLowerCurveOfTwoAntecedentsAndIsOneWithoutAntecedents) {
  CRuleBase rb;
  EXPECT_EQ(1, pbldThreshold(&rb, nullptr));
  addAntecedent(rb, "x1", new CTriangSettings(0, 1));
  addAntecedent(rb, "x2", new CTriangSettings(-1, 1));
  const double x[] = {0.7, -0.4};
  EXPECT_NEAR(0.2, pbldThreshold(&rb, x), 1e-12);
  const double y[] = {0.7, 0};
  EXPECT_NEAR(0.5, pbldThreshold(&rb, y), 1e-12);
}

// A rule of firing degree A: its first antecedent degree; the second is 1.
HandRule firing(double A, const std::vector<double>& consequent, bool enabled = true) {
  return {A, 1, consequent, 0, enabled};
}

struct ApproximationCase {
  const char* name;
  std::vector<HandRule> rules;
  std::vector<double> expected;
  std::vector<int> fired;
};

// All fired marks are first set to 1, so the checks also prove the method clears the marks of
// rules it does not mark. atEnds is always the input.
void expectApproximation(InferenceMethod method, const ApproximationCase& c) {
  SCOPED_TRACE(c.name);
  HandRuleBase hand(c.rules);
  std::memset(hand.rb.m_fired, 1, hand.rb.ruleCount());  // stale marks
  expectDegrees(c.expected, hand.infer(method, atEnds));
  EXPECT_EQ(c.fired, hand.firedRules());
  EXPECT_EQ(static_cast<int>(c.fired.size()), hand.rb.m_firedCount);
}

const std::vector<double> Bsteps = {0, 0.5, 0.8, 1, 0};
const std::vector<double> Bupper = {0, 0, 1, 1, 1};

// Each sample starts at 1 and takes the minimum with min(1, 1 - A + B) of each enabled rule. A
// rule is marked only where it lowers a sample strictly, as "equal implications" shows. A sample
// at 0 is not read again, so reversing the rules changes the marks but not the degrees.
TEST(ConjunctiveApproximation, IntersectsTheRulesImplicationsAndMarksTheRulesThatLowerASample) {
  const ApproximationCase cases[] = {
      // min(1, 1 - 0.6 + B): 0.4 where B = 0, 0.9 where B = 0.5, 1 where B = 1.
      {"one rule", {firing(0.6, Bmid)}, {0.4, 0.9, 1, 0.9, 0.4}, {0}},
      {"zero firing degree", {{1, 0, Bmid, 0, true}}, {1, 1, 1, 1, 1}, {}},
      // The second rule's implication equals the first's at every sample.
      {"equal implications", {firing(0.6, Bmid), firing(0.6, Bmid)}, {0.4, 0.9, 1, 0.9, 0.4}, {0}},
      {"lower later", {firing(0.6, Bmid), firing(0.8, Bmid)}, {0.2, 0.7, 1, 0.7, 0.2}, {0, 1}},
      // A = 1 and B = 0 give 0 at samples 0 and 1, where the second rule is
      // then not read; elsewhere its B is 1.
      {"sample ended at 0", {firing(1, Bupper), firing(0.5, Bupper)}, {0, 0, 1, 1, 1}, {0}},
      {"the same rules the other way round",
       {firing(0.5, Bupper), firing(1, Bupper)},
       {0, 0, 1, 1, 1},
       {0, 1}},
      {"all disabled", {firing(1, Bmid, false), firing(0.6, Blow, false)}, {1, 1, 1, 1, 1}, {}},
      {"no rules", {}, {1, 1, 1, 1, 1}, {}},
  };
  for (const ApproximationCase& c : cases) expectApproximation(LLogInfCrisp, c);
}

// Each sample starts at 0 and takes the maximum with T(A, B) of each enabled rule, marking rules
// that raise a sample strictly. Worked for A = 0.6, B = 0.8: minimum 0.6, product 0.48,
// Lukasiewicz 0.6 + 0.8 - 1 = 0.4.
TEST(DisjunctiveApproximation, JoinsTheRulesByTheMaximumWithEachTNorm) {
  struct TNormCase {
    InferenceMethod method;
    ApproximationCase c;
  };
  const TNormCase cases[] = {
      // A = 0.6 with B = 0.5, 0.8 and 1.
      {LZadInfCrisp, {"minimum", {firing(0.6, Bsteps)}, {0, 0.5, 0.6, 0.6, 0}, {0}}},
      {LZadInfCrispProd, {"product", {firing(0.6, Bsteps)}, {0, 0.3, 0.48, 0.6, 0}, {0}}},
      {LZadInfCrispLuk, {"Lukasiewicz", {firing(0.6, Bsteps)}, {0, 0.1, 0.4, 0.6, 0}, {0}}},
      // A + B never exceeds 1: nothing, where the minimum gives something.
      {LZadInfCrispLuk,
       {"weak rules",
        {firing(0.5, {0, 0.5, 0.5, 0.25, 0}), firing(0.4, {0.5, 0.6, 0, 0, 0})},
        {0, 0, 0, 0, 0},
        {}}},
      {LZadInfCrisp,
       {"weak rules, minimum",
        {firing(0.5, {0, 0.5, 0.5, 0.25, 0}), firing(0.4, {0.5, 0.6, 0, 0, 0})},
        {0.4, 0.5, 0.5, 0.25, 0},
        {0, 1}}},
      // The second rule's value never exceeds the first's.
      {LZadInfCrisp,
       {"equal values", {firing(0.6, Bmid), firing(0.5, {0, 0.5, 0.5, 0.5, 0})}, {0, 0.5, 0.6, 0.5, 0}, {0}}},
      // Both reach 1 at samples 2 and 3: the first ends them there.
      {LZadInfCrispProd,
       {"sample ended at 1", {firing(1, Bupper), firing(1, {0, 0, 1, 1, 0})}, {0, 0, 1, 1, 1}, {0}}},
      {LZadInfCrisp, {"all disabled", {firing(1, Bmid, false)}, {0, 0, 0, 0, 0}, {}}},
      {LZadInfCrispLuk,
       {"zero firing degrees", {{1, 0, Bmid, 0, true}, {0, 1, Blow, 0, true}}, {0, 0, 0, 0, 0}, {}}},
  };
  for (const TNormCase& t : cases) expectApproximation(t.method, t.c);
}

TEST(DisjunctiveApproximation, TakesTheMinimumForEverySelectorButOneAndTwo) {
  HandRuleBase hand({firing(0.6, Bsteps), firing(0.3, Bhigh)});
  const std::vector<double> minimum = hand.infer(LZadInfCrisp, atEnds);
  // zadehInference is called with the selector directly. The values 0, 3, 7 and -1 must each
  // reproduce LZadInfCrisp's result exactly.
  for (int32_t selector : {0, 3, 7, -1}) {
    CFuzzyDiscreteSet* result = zadehInference(&hand.rb, atEnds.data(), selector);
    EXPECT_TRUE(result->isTemporary());
    EXPECT_EQ(minimum, std::vector<double>(result->m_membDeg, result->m_membDeg + 5)) << selector;
    delete result;
  }
}

// The checks run only where a rule is read: not at a sample an earlier rule
// ended, nor where the consequent degree lets the rule be passed over.
TEST(Approximation, DegreesThatAreNeverReadDoNotStopIt) {
  expectApproximation(LLogInfCrisp, {"after a sample ended at 0",
                                     {firing(1, Bupper), firing(0.5, {1.5, 0, 1, 1, 1})},
                                     {0, 0, 1, 1, 1},
                                     {0}});
  // With B = 1 at every sample, the implication is 1 whatever A is, so A = 1.5 is never checked
  // and no rule is marked.
  expectApproximation(
      LLogInfCrisp, {"consequent 1 everywhere", {{1.5, 1.5, {1, 1, 1, 1, 1}, 0, true}}, {1, 1, 1, 1, 1}, {}});
  expectApproximation(LZadInfCrisp, {"after a sample ended at 1",
                                     {firing(1, {1, 0, 0, 0, 0}), firing(0.5, {1.5, 0, 0, 0, 0})},
                                     {1, 0, 0, 0, 0},
                                     {0}});
  // A product with B = 0 is 0 whatever A is, so A = 1.5 passes unchecked and nothing is raised.
  expectApproximation(
      LZadInfCrispProd,
      {"consequent 0 everywhere", {{1.5, 1.5, {0, 0, 0, 0, 0}, 0, true}}, {0, 0, 0, 0, 0}, {}});
}

TEST(ApproximationDeathTest, DegreesOutsideTheUnitIntervalStopInTheOperatorsChecks) {
  const std::vector<double> Bover = {0, 1.5, 1, 0, 0};
  // Each of the four approximation methods must assert on a consequent of 1.5 and on a firing
  // degree of 1.5.
  for (InferenceMethod method : {LLogInfCrisp, LZadInfCrisp, LZadInfCrispProd, LZadInfCrispLuk}) {
    HandRuleBase overB({firing(0.6, Bover)});
    EXPECT_DEATH(overB.infer(method, atEnds), "\\(b >= 0\\) && \\(b <= 1\\)");
    HandRuleBase overA({{1.5, 1.5, Bmid, 0, true}});
    EXPECT_DEATH(overA.infer(method, atEnds), "\\(a >= 0\\) && \\(a <= 1\\)");
  }
}

// The crisp set-returning methods, all run on the common frame.
const InferenceMethod crispSetMethods[] = {LLogInfCrisp, LLogInfPreCrisp, LZadInfCrisp, LZadInfCrispProd,
                                           LZadInfCrispLuk};

// Both refusals come before any rule is evaluated, and m_firedCount must read -1 after the
// unchecked refusal.
TEST(InferenceFrame, RefusesARuleBaseWithoutSuccedentsOrWithUncheckedTerms) {
  CRuleBase noSuccedent;
  addAntecedent(noSuccedent, "x", new CTriangSettings(0, 1));
  const double x[] = {0.5, 0.5};
  CRuleBase unchecked;
  addAntecedent(unchecked, "x", new CTriangSettings(0, 1));
  addSuccedent(unchecked, "y", new CTriangSettings(0, 1));
  addRule(unchecked, {"sm"}, {"bi"});
  sizeRuleBuffers(unchecked);
  for (InferenceMethod method : crispSetMethods) {
    EXPECT_EQ("rule base has no succedent variable", refusal([&] { method(&noSuccedent, x); }));
    EXPECT_EQ("rule base terms have not been checked", refusal([&] { method(&unchecked, x); }));
    EXPECT_EQ(-1, unchecked.m_firedCount);
  }
}

TEST(InferenceFrame, RefusesTermsWithoutMeaning) {
  HandRuleBase hand({{0.9, 1, Bmid, 0, true}});
  // Rule 0's term on the second antecedent loses its meaning, so the frame meets a term without
  // one.
  CFuzValue* value = static_cast<CFuzValue*>(valueAt(hand.rb, hand.rb.variableAt(1)->m_ruleTerms.at(0)));
  delete value->m_meaning;
  value->m_meaning = nullptr;
  EXPECT_EQ("rule base terms have no meaning; check the terms first",
            refusal([&] { hand.infer(LLogInfPreCrisp, atEnds); }));
}

TEST(InferenceFrame, InfersTheFirstSuccedentOnly) {
  HandRuleBase hand({{0.9, 1, Bmid, 0, true}});
  // A second succedent z on [0, 2] with 3 samples gets a term for rule 0. Every method must still
  // return the first succedent's 5 samples on [0, 1].
  int z = addSuccedent(hand.rb, "z", new CTriangSettings(0, 2), 3);
  CTypedArray<int>& column = hand.rb.variableAt(z)->m_ruleTerms;
  column.setAtGrowing(0, hand.rb.internValue("bi", z));
  for (InferenceMethod method : crispSetMethods) {
    CFuzzyDiscreteSet* result = method(&hand.rb, atEnds.data());
    EXPECT_EQ(5, result->m_totalMembNum);
    EXPECT_EQ(0, result->getUnivLow());
    EXPECT_EQ(1, result->getUnivHigh());
    delete result;
  }
}

TEST(InferenceFrameDeathTest, ARuleTermOutsideTheValueTableStopsAtTheIndexCheck) {
  HandRuleBase hand({{0.9, 1, Bmid, 0, true}});
  // Index 99 in the first antecedent's column lies outside the value table. The old index is put
  // back after the death check, so the rule base is destroyed as it was built.
  int& term = hand.rb.variableAt(0)->m_ruleTerms.at(0);
  const int kept = term;
  term = 99;
  EXPECT_DEATH(hand.infer(LLogInfPreCrisp, atEnds), "nIndex >= 0 && nIndex < m_nSize");
  term = kept;
}

TEST(MethodTables, RowsWithAnotherContractRefuseTheCrispSetCall) {
  HandRuleBase hand({{0.9, 1, Bmid, 0, true}});
  const double x[] = {0, 1};
  struct Case {
    int row;
    MethodContract contract;
    const char* message;
  };
  const Case cases[] = {
      {2, SetInputsSetResult, "inference method LLogInfFuz takes fuzzy sets as inputs, not crisp values"},
      {6, SetInputsSetResult, "inference method LZadInfFuz takes fuzzy sets as inputs, not crisp values"},
      {7, CrispInputsValueResult, "inference method LLinCInfCrisp returns a crisp value, not a fuzzy set"},
  };
  // Rows 2 and 6 take fuzzy sets and row 7 returns a crisp value, so a crisp-set call must refuse
  // with the row's message. findInferenceRow maps each method back to its row.
  for (const Case& c : cases) {
    const InferenceTableEntry& row = inferenceMethodTable[c.row];
    EXPECT_EQ(c.contract, row.contract) << row.shortId;
    EXPECT_EQ(c.message, refusal([&] { row.method(&hand.rb, x); }));
    EXPECT_EQ(&row, findInferenceRow(row.method));
  }
  // Rule-file row 5 holds the same crisp-value method as row 7, and findInferenceRow maps null to
  // null.
  EXPECT_EQ(CrispInputsValueResult, ruleFileInferenceTable[5].contract);
  EXPECT_EQ(inferenceMethodTable[7].method, ruleFileInferenceTable[5].method);
  EXPECT_EQ(nullptr, findInferenceRow(nullptr));
}

TEST(MethodTables, BothInferenceTablesShareRowsByMethod) {
  // Rule-file row -> row of the inference block's table.
  const int sameRow[] = {1, 0, 3, 4, 5, 7};
  for (int i = 0; i < ruleFileInferenceMethodCount; ++i) {
    const InferenceTableEntry& file = ruleFileInferenceTable[i];
    const InferenceTableEntry& block = inferenceMethodTable[sameRow[i]];
    EXPECT_EQ(file.method, block.method) << file.shortId;
    EXPECT_EQ(file.keyword, block.keyword);
    EXPECT_EQ(file.shortId, block.shortId);
    EXPECT_EQ(file.displayName, block.displayName);
  }
  EXPECT_STREQ("Logical_Deduction", ruleFileInferenceTable[0].keyword);
  EXPECT_EQ(LLogInfPreCrisp, ruleFileInferenceTable[0].method);
  EXPECT_STREQ("MeanOfMaxima", defuzzificationMethodTable[5].keyword);
  EXPECT_EQ(MOM, defuzzificationMethodTable[5].method);
}

TEST(Evaluate, InfersByLogicalDeductionAndDefuzzifiesByCentreOfGravity) {
  HandRuleBase hand({{0.9, 1, Bmid, 4, true}, {1, 0.95, Bhigh, 4, true}});
  hand.rb.m_infMethod = LLogInfPreCrisp;
  hand.rb.m_defuzzMethod = SimpleCOG;
  // Inferred (0.1, 0.1, 0.55, 0.6, 0.1): index 3.4 / 1.45 of 4.
  double x[] = {-3, 7};  // clamped to the context ends
  // Degrees weighted by sample index give 0.1 + 1.1 + 1.8 + 0.4 = 3.4 over a total of 1.45, about
  // index 2.34. Dividing by the last index, 4, maps it onto [0, 1].
  EXPECT_NEAR(3.4 / 1.45 / 4, hand.rb.evaluate(x), 1e-12);
  // evaluate writes the clamped inputs back into x.
  EXPECT_EQ(0, x[0]);
  EXPECT_EQ(1, x[1]);
  EXPECT_EQ(2, hand.rb.m_firedCount);
}

// An antecedent meaning whose degree access runs another inference first.
class NestingSet : public CFuzzyDiscreteSet {
 public:
  // Both samples get the same degree, so membership is constant like the HandRuleBase terms.
  NestingSet(double degree, HandRuleBase& inner) : CFuzzyDiscreteSet(2, nullptr, 0, 1), m_inner(inner) {
    const double degrees[] = {degree, degree};
    setMembDeg(degrees);
  }
  // When nest is set, each degree read runs a full inference on the inner rule base before
  // returning this set's own degree. innerDegrees is mutable because membership is const.
  double membership(const double* member) const override {
    if (nest) innerDegrees = m_inner.infer(LLogInfPreCrisp, atEnds);
    return CFuzzyDiscreteSet::membership(member);
  }

  bool nest = false;
  mutable std::vector<double> innerDegrees;

 private:
  HandRuleBase& m_inner;
};

TEST(InferenceScratch, ANestedInferenceLeavesTheOuterOneIntact) {
  HandRuleBase inner({{0.9, 1, Bhigh, 1, true}, {0.3, 1, Blow, 1, true}, {1, 0.95, Bmid, 1, true}});
  const std::vector<double> innerAlone = inner.infer(LLogInfPreCrisp, atEnds);

  HandRuleBase outer({{0.9, 1, Bmid, 4, true}, {1, 0.95, Bhigh, 4, true}, {0.5, 0.5, Blow, 0, true}});
  CFuzValue* value = static_cast<CFuzValue*>(valueAt(outer.rb, outer.rb.variableAt(0)->m_ruleTerms.at(0)));
  NestingSet* nesting = new NestingSet(0.9, inner);
  delete value->m_meaning;
  value->m_meaning = nesting;
  const std::vector<double> outerAlone = outer.infer(LLogInfPreCrisp, atEnds);
  const std::vector<int> outerFired = outer.firedRules();

  // The nesting set keeps rule 0's degree 0.9, so outerAlone is the outer result without nesting.
  // Once nesting is on, the outer degrees, its fired marks and the inner degrees must each equal
  // their runs alone.
  nesting->nest = true;
  EXPECT_EQ(outerAlone, outer.infer(LLogInfPreCrisp, atEnds));
  EXPECT_EQ(outerFired, outer.firedRules());
  EXPECT_EQ(innerAlone, nesting->innerDegrees);
}

TEST(InferenceScratch, ConcurrentInferencesOnTwoRuleBasesGiveTheirOwnResults) {
  HandRuleBase first({{0.9, 1, Bhigh, 1, true}, {0.3, 1, Blow, 1, true}, {1, 0.95, Bmid, 1, true}});
  HandRuleBase second({{0.9, 1, Bmid, 4, true}, {1, 0.95, Bhigh, 4, true}, {0.5, 0.5, Blow, 0, true}});
  const std::vector<double> x = {0.1, 0.7};
  const std::vector<double> firstAlone = first.infer(LLogInfPreCrisp, x);
  const std::vector<double> secondAlone = second.infer(LLogInfPreCrisp, x);
  // Each rule base gets 20000 calls, one on a second thread and one on this thread. Every result
  // is compared with the single-threaded result, and each thread counts into its own variable.
  auto repeat = [&x](HandRuleBase* hand, const std::vector<double>* expected, int* mismatches) {
    for (int call = 0; call < 20000; ++call) {
      CFuzzyDiscreteSet* result = LLogInfPreCrisp(&hand->rb, x.data());
      if (std::vector<double>(result->m_membDeg, result->m_membDeg + result->m_totalMembNum) != *expected)
        ++*mismatches;
      delete result;
    }
  };
  int firstMismatches = 0, secondMismatches = 0;
  std::thread other(repeat, &first, &firstAlone, &firstMismatches);
  repeat(&second, &secondAlone, &secondMismatches);
  // The join comes before the checks, so the second thread's count is complete when it is read.
  other.join();
  EXPECT_EQ(0, firstMismatches);
  EXPECT_EQ(0, secondMismatches);
}

// x is small -> y is small, x is big -> y is big, with meanings from the term check.
TEST(Evaluate, RunsOnCheckedLinguisticTerms) {
  CRuleBase rb;
  addAntecedent(rb, "x", new CLinguisticSettings(0, 1));
  addSuccedent(rb, "y", new CLinguisticSettings(0, 1));
  addRule(rb, {"sm"}, {"sm"});
  addRule(rb, {"me"}, {"me"});
  addRule(rb, {"bi"}, {"bi"});
  sizeRuleBuffers(rb);
  // checkTerms supplies the meanings HandRuleBase sets by hand; without it the frame refuses, as
  // InferenceFrame shows.
  checkTerms(&rb);
  rb.m_infMethod = LLogInfPreCrisp;
  rb.m_defuzzMethod = SimpDefuzzLingExpression;
  double low[] = {0.02};
  double high[] = {0.98};
  double yLow = rb.evaluate(low);
  // At 0.02 only the first rule, small to small, is marked. At 0.98 only the third rule is.
  EXPECT_EQ(std::vector<char>({1, 0, 0}), std::vector<char>(rb.m_fired, rb.m_fired + 3));
  double yHigh = rb.evaluate(high);
  EXPECT_EQ(std::vector<char>({0, 0, 1}), std::vector<char>(rb.m_fired, rb.m_fired + 3));
  EXPECT_LT(yLow, 0.2);
  EXPECT_GT(yHigh, 0.8);
}

}  // namespace
