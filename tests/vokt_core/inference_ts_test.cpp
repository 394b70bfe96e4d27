/*
 * Tests crisp Takagi-Sugeno inference, LLinCInfCrisp, on rule bases built by hand. TsRuleBase
 * turns each TsRule into two antecedent terms whose meaning is one degree at every input, adds a
 * linear-combination succedent, then sets the enable flags, a zeroed input buffer and the
 * description type. The table cases check the weighted average, which rules end up marked fired
 * and the count of them, and that the inputs are copied into the rule base. Further tests check
 * that a linguistic description returns infinity, that broken rule bases are refused, and what
 * evaluate gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rulebase.h"
#include "vokt_core/inference_checks.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

// One rule of a TsRuleBase: the constant degrees of its two antecedent terms, its consequent text
// and whether it takes part.
struct TsRule {
  double degree1;  // the antecedent-0 term means this degree everywhere
  double degree2;  // the same for antecedent 1
  const char* consequent;
  bool enabled;
};

// Two antecedents on [0, 1] whose terms mean a constant degree, so a rule's
// firing degree is the smaller of its two degrees at any input, and one
// linear-combination succedent over `output`. The antecedent meanings are
// set by hand; the consequents are read from their texts.
class TsRuleBase {
 public:
  // Rules are added with their degrees written as text: 0.25 becomes "0.250000", and std::stod
  // reads it back to the same value. sizeRuleBuffers runs after the last rule and before m_enabled
  // is written.
  TsRuleBase(int description, const std::vector<TsRule>& rules, CInterval output = {0, 1}) {
    addAntecedent(rb, "x1", new CTriangSettings(0, 1), 2);
    addAntecedent(rb, "x2", new CTriangSettings(0, 1), 2);
    addSuccedent(rb, "y", new CLinCSettings(output.low, output.high));
    for (const TsRule& rule : rules) {
      const std::string t1 = std::to_string(rule.degree1), t2 = std::to_string(rule.degree2);
      addRule(rb, {t1.c_str(), t2.c_str()}, {rule.consequent});
    }
    sizeRuleBuffers(rb);
    // One flag per rule, in the order the rules were added.
    for (size_t r = 0; r < rules.size(); ++r) rb.m_enabled[r] = rules[r].enabled ? 1 : 0;
    for (int i = 0; i < rb.m_values.m_nSize; ++i) {
      CValue* value = valueAt(rb, i);
      // Fuzzy values are the antecedent terms, whose degree is read back from their text. Every
      // other value is the succedent's, and computeMeaning reads its coefficients.
      if (CFuzValue* fuzzy = dynamic_cast<CFuzValue*>(value)) {
        const double degree = std::stod(value->m_text);
        const double degrees[] = {degree, degree};
        // Two equal degrees over [0, 1], so the term has this degree at any input.
        fuzzy->m_meaning = new CFuzzyDiscreteSet(2, degrees, 0, 1);
      } else {
        value->computeMeaning(&rb);
      }
    }
    // Zeroed, so the tests can see LLinCInfCrisp write the inputs here.
    rb.m_inputs = new double[2]();
    rb.m_typeOfDescription = description;
  }

  CRuleBase rb;
};

// Values passed as m_typeOfDescription; the tests also use 0, a linguistic description.
const int takagiSugeno = 1, singleton = 2;

// expected is the crisp output; fired lists the indices of the rules that must be marked
// afterwards.
struct TsCase {
  const char* name;
  int description;
  std::vector<TsRule> rules;
  CInterval output;
  double expected;
  std::vector<int> fired;
};

TEST(TakagiSugeno, AveragesTheConsequentsWeightedByTheFiringDegrees) {
  const double x[] = {0.1, 0.2};
  // Inputs x1 = 0.1 and x2 = 0.2. Under "two weights" the firing degrees are min(0.25, 1) = 0.25
  // and min(1, 0.75) = 0.75, so the output is (0.25 * 0 + 0.75 * 1) / 1 = 0.75. When no rule
  // fires, the result is the middle of the output interval: (0 + 1) / 2 = 0.5, (-2 + 6) / 2 = 2,
  // (1 + 2) / 2 = 1.5 and (0 + 10) / 2 = 5.
  const TsCase cases[] = {
      {"linear consequent: 1 + 0.1 * 2 + 0.2 * 3",
       takagiSugeno,
       {{0.5, 1, "1 + 2 x1 + 3 x2", true}},
       {0, 1},
       1.8,
       {0}},
      {"singleton: the constant alone", singleton, {{0.5, 1, "1 + 2 x1 + 3 x2", true}}, {0, 1}, 1, {0}},
      {"two weights", takagiSugeno, {{0.25, 1, "0", true}, {1, 0.75, "1", true}}, {0, 1}, 0.75, {0, 1}},
      // A rule whose degree is 0 weighs nothing and is not marked.
      {"a rule that does not fire",
       takagiSugeno,
       {{0, 1, "100", true}, {0.5, 0.5, "2", true}},
       {0, 1},
       2,
       {1}},
      {"a disabled rule", singleton, {{1, 1, "100", false}, {0.5, 0.5, "2", true}}, {0, 1}, 2, {1}},
      {"no rule fires", takagiSugeno, {{0, 1, "5", true}, {0.5, 0, "7", true}}, {0, 1}, 0.5, {}},
      {"no rule fires: the middle of the output context", takagiSugeno, {{0, 0, "5", true}}, {-2, 6}, 2, {}},
      {"every rule disabled", takagiSugeno, {{1, 1, "5", false}, {0.5, 1, "7", false}}, {1, 2}, 1.5, {}},
      {"no rules", singleton, {}, {0, 10}, 5, {}},
  };
  for (const TsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TsRuleBase hand(c.description, c.rules, c.output);
    // Every rule is marked beforehand, so the check below shows that rules which do not fire get
    // cleared.
    if (hand.rb.ruleCount() > 0) std::memset(hand.rb.m_fired, 1, hand.rb.ruleCount());
    EXPECT_DOUBLE_EQ(c.expected, LLinCInfCrisp(&hand.rb, x));
    EXPECT_EQ(c.fired, firedRules(hand.rb));
    // The count must agree with the marks.
    EXPECT_EQ(static_cast<int>(c.fired.size()), hand.rb.m_firedCount);
    EXPECT_EQ(0.1, hand.rb.m_inputs[0]);
    EXPECT_EQ(0.2, hand.rb.m_inputs[1]);
  }
}

// Description 0 returns infinity and leaves the marks and the count of 7 as they were, yet the
// input 0.3 is still copied.
TEST(TakagiSugeno, ALinguisticDescriptionGivesInfinityAndLeavesTheMarks) {
  TsRuleBase hand(0, {{1, 1, "1", true}, {0.5, 1, "2", true}});
  hand.rb.m_fired[1] = 1;
  hand.rb.m_firedCount = 7;
  const double x[] = {0.3, 0.4};
  EXPECT_EQ(std::numeric_limits<double>::infinity(), LLinCInfCrisp(&hand.rb, x));
  EXPECT_EQ(std::vector<int>{1}, firedRules(hand.rb));
  EXPECT_EQ(7, hand.rb.m_firedCount);
  EXPECT_EQ(0.3, hand.rb.m_inputs[0]);
}

TEST(TakagiSugeno, RefusesWhatItCannotRead) {
  const double x[] = {0.5, 0.5};
  CRuleBase noSuccedent;
  // It is given an input buffer so that the refusal it meets is the missing succedent, not the
  // unchecked one.
  noSuccedent.m_inputs = new double[1]();
  EXPECT_EQ("rule base has no succedent variable", refusal([&] { LLinCInfCrisp(&noSuccedent, x); }));

  TsRuleBase unchecked(takagiSugeno, {{1, 1, "1", true}});
  // A null input buffer is what produces the "not been checked" refusal.
  delete[] unchecked.rb.m_inputs;
  unchecked.rb.m_inputs = nullptr;
  EXPECT_EQ("rule base terms have not been checked", refusal([&] { LLinCInfCrisp(&unchecked.rb, x); }));

  TsRuleBase withoutMeaning(takagiSugeno, {{1, 1, "1", true}});
  // Value 0 is taken as the first antecedent term. Removing its meaning gives the third refusal.
  CFuzValue* term = static_cast<CFuzValue*>(valueAt(withoutMeaning.rb, 0));
  delete term->m_meaning;
  term->m_meaning = nullptr;
  EXPECT_EQ("rule base terms have no meaning; check the terms first",
            refusal([&] { LLinCInfCrisp(&withoutMeaning.rb, x); }));

  // A fuzzy succedent has no coefficients to read.
  CRuleBase linguistic(0);
  // Built with description 0 and then switched to Takagi-Sugeno, so a fuzzy succedent meets
  // Takagi-Sugeno inference.
  linguistic.m_typeOfDescription = takagiSugeno;
  EXPECT_EQ("rule base has no linear-combination succedent; Takagi-Sugeno inference needs one",
            refusal([&] { LLinCInfCrisp(&linguistic, x); }));
}

// The type constructor installs Takagi-Sugeno inference: "me" -> "0.5".
TEST(TakagiSugeno, EvaluateGivesTheMethodsNumber) {
  // Each type gives 0.5 with exactly one rule fired.
  for (int description : {takagiSugeno, singleton}) {
    CRuleBase rb(description);
    double x[] = {0.5};
    EXPECT_EQ(0.5, rb.evaluate(x));
    EXPECT_EQ(1, rb.m_firedCount);
  }
}

}  // namespace
