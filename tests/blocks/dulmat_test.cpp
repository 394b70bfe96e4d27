// The output-variable block: fitting the shared rule base to the model's
// universes, the inferred set it keeps, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "chain_fixture.h"
#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "node_chain.h"
#include "rb_write.h"
#include "reference_rule_base.h"
#include "thrown_text.h"

namespace {

using chain::ChainSettings;

ChainSettings balance() {
  return {chaintest::example("balance.rules"), {{-30, 30}, {-60, 60}}, {-10, 10}, 2, 2};
}

ChainSettings heater() { return {chaintest::example("heater.rules"), {{0, 10}, {0, 10}}, {0, 100}, 2, 5}; }

// Runs the chain once at the lower bounds of its universes.
host::Status runOnce(const ChainSettings& settings) {
  chain::Chain c(settings, VOKT_MEX_DIR);
  if (host::Status s = c.start(); !s.ok()) return s;
  std::vector<double> x;
  for (const chain::Universe& u : settings.inputs) x.push_back(u.low);
  double y;
  return c.step(x, y);
}

TEST(Dulmat, FitsTheRuleBaseToTheModelsUniversesAndKeepsTheInferredSet) {
  ChainSettings settings = balance();
  settings.inputs = {{-1, 1}, {-2, 2}};
  settings.output = {-5, 5};
  chain::Chain c(settings, VOKT_MEX_DIR);
  ASSERT_TRUE(c.start().ok());
  for (double x : {-0.5, 0.5}) {
    double y;
    ASSERT_TRUE(c.step({x, 2 * x}, y).ok());
    const qiv::WInferenceResult* result =
        chaintest::outputObject<qiv::WInferenceResult>(c.model(), c.dulmat());
    const CRuleBase* rb = result->m_ruleBase;
    ASSERT_EQ(rb, chaintest::outputObject<qiv::WRules>(c.model(), c.bekrin())->m_ruleBase);
    EXPECT_EQ(rb->variableAt(0)->context().low, -1);
    EXPECT_EQ(rb->variableAt(1)->context().high, 2);
    EXPECT_EQ(rb->variableAt(~0)->context().low, -5);
    // Term meanings are sampled anew on the fitted contexts.
    const int term = rb->variableAt(0)->m_ruleTerms.at(0);
    const CFuzzySet* meaning = static_cast<const CFuzValue*>(rb->m_values.at(term))->m_meaning;
    ASSERT_NE(meaning, nullptr);
    EXPECT_EQ(meaning->getUnivLow(), -1);
    EXPECT_EQ(meaning->getUnivHigh(), 1);
    // The set stays the block's after the defuzzification read it.
    const CFuzzyDiscreteSet* set = result->m_fuzzySet;
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->isTemporary());
    EXPECT_EQ(set->m_totalMembNum, 301);
    EXPECT_EQ(set->getUnivLow(), -5);
    EXPECT_EQ(set->getUnivHigh(), 5);
  }
  EXPECT_TRUE(c.terminate().ok());
}

TEST(Dulmat, RefusesUniversesThatDoNotFitTheRuleBase) {
  struct Case {
    ChainSettings settings;
    const char* text;
  };
  const auto with = [](ChainSettings s, std::vector<chain::Universe> inputs, chain::Universe output) {
    s.inputs = inputs;
    s.output = output;
    return s;
  };
  const Case cases[] = {
      {with(balance(), {{0, 1}, {-1, 1}}, {-10, 10}), "Symmetricity of input variable 1 does not match."},
      {with(balance(), {{-1, 1}, {-1, 2}}, {-10, 10}), "Symmetricity of input variable 2 does not match."},
      {with(heater(), {{-1, 1}, {-1, 1}}, {0, 100}), "Symmetricity of input variable 1 does not match."},
      {with(balance(), {{-1, 1}, {-1, 1}}, {0, 5}), "Symmetricity of outpuput variable does not match."},
      {with(balance(), {{0, 0}, {-1, 1}}, {-10, 10}), "The universe of input variable 1 has zero width."},
      {with(heater(), {{0, 10}, {0, 10}}, {100, 0}),
       "The lower bound of the output universe is not below its upper bound."},
      {with(heater(), {{0, 10}, {0, 10}}, {5, 5}),
       "The lower bound of the output universe is not below its upper bound."},
      {with(balance(), {{-INFINITY, INFINITY}, {-1, 1}}, {-10, 10}),
       "The universe of input variable 1 is too wide for its grid."},
      {with(heater(), {{0, 1e307}, {0, 1e307}}, {0, 100}),
       "The universe of input variable 1 is too wide for its grid."},
      {with(heater(), {{0, 10}, {0, 10}}, {0, INFINITY}), "The output universe is too wide for its grid."},
      // The heater's second input shares the first one's settings.
      {with(heater(), {{0, 10}, {0, 20}}, {0, 100}),
       "Input variables 1 and 2 share one context in the rule base, but their universes differ."},
  };
  for (const Case& c : cases) expectError(runOnce(c.settings), "dulmat", "mdlOutputs", c.text);
}

TEST(Dulmat, RunsOnlyMethodsOnCrispInputsThatGiveASet) {
  const std::pair<double, const char*> rows[] = {
      {3,
       "Inference method 3 (LLogInfFuz) takes fuzzy sets as inputs; the block chain gives crisp inputs "
       "only."},
      {7,
       "Inference method 7 (LZadInfFuz) takes fuzzy sets as inputs; the block chain gives crisp inputs "
       "only."},
      {8,
       "Inference method 8 (LLinCInfCrisp) gives a crisp value, not a fuzzy set; the block chain needs an "
       "inferred set."},
  };
  for (const auto& row : rows) {
    ChainSettings settings = heater();
    settings.inference = row.first;
    expectError(runOnce(settings), "dulmat", "mdlOutputs", row.second);
  }
}

// A rule file of two rules on one antecedent x over <0,1>, followed by
// `rest`: the succedent variables and the rules.
std::string oneInputRules(int succedents, const std::string& rest) {
  return R"(TypeOfDescription=linguistic
InfMethod=Logical_Deduction
DefuzzMethod=SimpleCenterOfGravity
UseFuzzyFilter=false
NumberOfAntecedentVariables=1
NumberOfSuccedentVariables=)" +
         std::to_string(succedents) + R"(
NumberOfRules=2
AntVariable1
 name=x
 settings=linguistic
 context=<0,1>
 discretization=101
End_AntVariable1
)" + rest;
}

const std::string kTwoSuccedents = oneInputRules(2, R"(SucVariable1
 name=y
 settings=linguistic
 context=<0,1>
 discretization=101
End_SucVariable1
SucVariable2
 name=z
 settings=linguistic
 context=<0,1>
 discretization=101
End_SucVariable2
RULES
 "sm" | "sm" "bi"
 "bi" | "bi" "sm"
END_RULES
)");

TEST(Dulmat, RefusesARuleBaseWithMoreThanOneSuccedent) {
  chaintest::TempFile file("two_succedents.rules", kTwoSuccedents);
  expectError(runOnce({file.path(), {{0, 1}}, {0, 1}, 2, 1}), "dulmat", "mdlOutputs",
              "The rule base has 2 succedent variables; the block chain serves exactly one.");
}

const std::string kOutputSharesInputSettings = oneInputRules(1, R"(SucVariable1
 name=y
 settings=alias(x)
End_SucVariable1
RULES
 "sm" | "bi"
 "bi" | "sm"
END_RULES
)");

TEST(Dulmat, RefusesAnOutputUniverseOtherThanThatOfAnInputSharingItsSettings) {
  chaintest::TempFile file("shared_output.rules", kOutputSharesInputSettings);
  EXPECT_TRUE(runOnce({file.path(), {{0, 2}}, {0, 2}, 2, 1}).ok());
  expectError(
      runOnce({file.path(), {{0, 1}}, {0, 2}, 2, 1}), "dulmat", "mdlOutputs",
      "The output variable shares its context with input variable 1 in the rule base, but their universes "
      "differ.");
}

// Two inputs whose terms a context shapes beyond its scale: a user term that
// reaches the end of its context, and triangular settings; `contexts` gives
// the context of both inputs.
std::string contextShapedRules(const std::string& contexts) {
  return R"(TypeOfDescription=linguistic
InfMethod=Logical_Deduction
DefuzzMethod=SimpleCenterOfGravity
NumberOfAntecedentVariables=2
NumberOfSuccedentVariables=1
NumberOfRules=4
AntVariable1
 name=x
 settings=linguistic
 context=<)" +
         contexts +
         R"(>
 discretization=101
 UserTerm
  name=high
  type=triang
  parameters= 5 10 10
 End_UserTerm
End_AntVariable1
AntVariable2
 name=t
 settings=triang
 context=<)" +
         contexts +
         R"(>
End_AntVariable2
SucVariable1
 name=y
 settings=linguistic
 context=<0,1>
 discretization=101
End_SucVariable1
RULES
 "high" "sm" | "bi"
 "not high" "me" | "me"
 "sm" "bi" | "sm"
 "bi" "ve bi" | "ve bi"
END_RULES
)";
}

// Universes other than the file's contexts: the terms keep their place
// relative to the context, user terms and the triangles of triangular
// settings as the scale's terms, so every step gives what the rule file
// gives at the same place in its contexts; wider, narrower and shifted.
TEST(Dulmat, TermsKeepTheirPlaceOnUniversesOtherThanTheFilesContexts) {
  chaintest::TempFile file("context_shaped.rules", contextShapedRules("0,10"));
  CRuleBase reference;
  reference.load(file.path().c_str());
  for (const chain::Universe universe : {chain::Universe{0, 12}, {0, 8}, {2.5, 12.5}}) {
    chain::Chain c({file.path(), {universe, universe}, {0, 1}, 2, 1}, VOKT_MEX_DIR);
    ASSERT_TRUE(c.start().ok());
    const double width = universe.high - universe.low;
    // Sixteenths: the same share of either width, without rounding.
    for (int i = 0; i <= 16; ++i)
      for (int j = 0; j <= 16; ++j) {
        double y;
        ASSERT_TRUE(c.step({universe.low + width * i / 16, universe.low + width * j / 16}, y).ok());
        double x[2] = {10.0 * i / 16, 10.0 * j / 16};
        const double expected = reference.evaluate(x);
        EXPECT_EQ(std::memcmp(&y, &expected, sizeof y), 0)
            << "[" << universe.low << ", " << universe.high << "] at " << i << ", " << j;
      }
  }
}

TEST(DulmatInNodeChain, TheOutputSymmetryErrorComesAfterTheInputBoundsWereCopied) {
  ChainSettings settings = balance();
  settings.inputs = {{-1, 1}, {-2, 2}};
  settings.output = {0, 5};
  chaintest::NodeChain nodes(settings);
  EXPECT_EQ(thrownText([&] { nodes.step({0, 0}); }), "Symmetricity of outpuput variable does not match.");
  EXPECT_EQ(nodes.ruleBase().variableAt(0)->context().low, -1);
  EXPECT_EQ(nodes.ruleBase().variableAt(1)->context().high, 2);
  EXPECT_EQ(nodes.ruleBase().variableAt(~0)->context().low, -10);
}

// The rule base takes the method of the chosen row.
TEST(DulmatInNodeChain, TheRuleBaseKeepsTheMethodOfTheChosenRow) {
  ChainSettings settings = heater();
  chaintest::NodeChain nodes(settings);
  nodes.step({1, 2});
  EXPECT_EQ(nodes.ruleBase().m_infMethod, inferenceMethodTable[1].method);
  EXPECT_NE(nodes.dulmat.m_result->m_fuzzySet, nullptr);
  nodes.gastur.m_inferenceSettings->m_method = 0;
  nodes.step({1, 2});
  EXPECT_EQ(nodes.ruleBase().m_infMethod, inferenceMethodTable[0].method);
  EXPECT_NE(nodes.dulmat.m_result->m_fuzzySet, nullptr);
}

// A set as the block's own first step infers it: exactly a full set of the
// same samples over the same universe, with the same degrees, not temporary.
void expectSameInferredSet(const CFuzzyDiscreteSet* set, const CFuzzyDiscreteSet& expected) {
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(typeid(*set) == typeid(CFuzzyDiscreteSet));
  ASSERT_EQ(set->m_universe->m_dim, 1);
  ASSERT_EQ(set->m_totalMembNum, expected.m_totalMembNum);
  EXPECT_EQ(set->m_membNum[0], expected.m_totalMembNum);
  EXPECT_EQ(set->getUnivLow(), expected.getUnivLow());
  EXPECT_EQ(set->getUnivHigh(), expected.getUnivHigh());
  EXPECT_EQ(std::memcmp(set->m_membDeg, expected.m_membDeg, sizeof(double) * expected.m_totalMembNum), 0);
  EXPECT_FALSE(set->isTemporary());
}

// The block infers into its last set while that lies on the output grid; a
// set on another grid, or of another kind, that a caller put in its place is
// replaced by a new one.
TEST(DulmatInNodeChain, InfersIntoItsLastSetOnlyWhileItLiesOnTheOutputGrid) {
  const std::vector<double> degrees(400, 0.5);
  struct Case {
    const char* name;
    chain::Universe output;
    // The set put in the block's place, for the output grid of n samples; null: none.
    std::function<CFuzzyDiscreteSet*(int n)> replacement;
  } cases[] = {
      {"the last set", {0, 100}, {}},
      {"another output universe", {0, 200}, {}},
      {"no set", {0, 100}, [](int) { return nullptr; }},
      {"a set without degrees", {0, 100}, [](int n) { return new CFuzzyDiscreteSet(n, nullptr, 0, 100); }},
      {"fewer samples",
       {0, 100},
       [&](int n) { return new CFuzzyDiscreteSet(n - 1, degrees.data(), 0, 100); }},
      {"another universe", {0, 100}, [&](int n) { return new CFuzzyDiscreteSet(n, degrees.data(), 0, 50); }},
      {"a compressed set",
       {0, 100},
       [&](int n) { return new CCompressedFuzzyDiscreteSet(CFuzzyDiscreteSet(n, degrees.data(), 0, 100)); }},
      {"two dimensions",
       {0, 100},
       [&](int n) {
         const int32_t counts[2] = {n, 1};
         return new CFuzzyDiscreteSet(counts, degrees.data(), CUniverse(0, 100, 2));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChainSettings settings = heater();
    chaintest::NodeChain nodes(settings);
    nodes.step({9, 1});
    const int n = nodes.ruleBase().variableAt(~0)->m_discretization;
    ASSERT_LE(n, static_cast<int>(degrees.size()));
    if (c.replacement) {
      delete nodes.dulmat.m_result->m_fuzzySet;
      nodes.dulmat.m_result->m_fuzzySet = c.replacement(n);
    }
    nodes.dulmat.m_fuzzyVariable->context() = CInterval{c.output.low, c.output.high};
    settings.output = c.output;
    chaintest::NodeChain fresh(settings);
    const double y = nodes.step({2, 7});
    const double expected = fresh.step({2, 7});
    EXPECT_EQ(std::memcmp(&y, &expected, sizeof y), 0) << y << " != " << expected;
    expectSameInferredSet(nodes.dulmat.m_result->m_fuzzySet, *fresh.dulmat.m_result->m_fuzzySet);
  }
}

// Whether every meaning of the rule base lies on the given universes: the
// antecedents' in `inputs`, the first succedent's in `output`.
bool meaningsOn(const CRuleBase& rb, const ChainSettings& universes) {
  for (int i = 0; i < rb.m_values.m_nSize; ++i) {
    const CValue* value = static_cast<const CValue*>(rb.m_values.at(i));
    const chain::Universe& u =
        value->m_variable >= 0 ? universes.inputs[value->m_variable] : universes.output;
    const CFuzzySet* meaning = static_cast<const CFuzValue*>(value)->m_meaning;
    if (meaning == nullptr || meaning->getUnivLow() != u.low || meaning->getUnivHigh() != u.high)
      return false;
  }
  return true;
}

// Two output-variable blocks on one rule source, with universes of their
// own, evaluated in an irregular order: each finds the meanings of its own
// universes and gives the output of a rule base fitted to them alone.
TEST(DulmatInNodeChain, TwoBlocksSharingOneRuleSourceEachGetMeaningsOnTheirOwnUniverses) {
  ChainSettings narrow = heater();
  ChainSettings wide = heater();
  wide.inputs = {{0, 20}, {0, 20}};
  wide.output = {0, 200};
  qiv::Bekrin rules(narrow.rulesPath);
  chaintest::NodeBranch branches[2] = {chaintest::NodeBranch(narrow), chaintest::NodeBranch(wide)};
  chaintest::ReferenceRuleBase references[2] = {chaintest::ReferenceRuleBase(narrow),
                                                chaintest::ReferenceRuleBase(wide)};
  const ChainSettings* universes[2] = {&narrow, &wide};
  const std::string order = "0010110001110100";
  for (size_t k = 0; k < order.size(); ++k) {
    const int b = order[k] - '0';
    const std::vector<double> x = {0.6 * k, 9.5 - 0.5 * k};
    const double y = branches[b].step(rules, x);
    EXPECT_TRUE(meaningsOn(*rules.m_rules->m_ruleBase, *universes[b])) << "step " << k;
    const double expected = references[b].evaluate(x);
    EXPECT_EQ(std::memcmp(&y, &expected, sizeof y), 0) << "step " << k << ": " << y << " != " << expected;
  }
}

// A term check that failed is not taken for a current one: the next step
// checks again and fails again, until the universes fit once more.
TEST(DulmatInNodeChain, AFailedTermCheckFailsAgainAtTheNextStep) {
  chaintest::NodeChain nodes(heater());
  const double fitting = nodes.step({1, 2});
  // "about 65" of the power lies outside [0, 50].
  CInterval& output = nodes.dulmat.m_fuzzyVariable->context();
  output = {0, 50};
  for (int step = 0; step < 2; ++step) {
    try {
      nodes.step({1, 2});
      ADD_FAILURE() << "no error at step " << step;
    } catch (ESyntaxRB* error) {
      releaseESyntaxRB(error);
    }
  }
  output = {0, 100};
  const double again = nodes.step({1, 2});
  EXPECT_EQ(std::memcmp(&again, &fitting, sizeof again), 0);
  EXPECT_TRUE(meaningsOn(nodes.ruleBase(), heater()));
}

}  // namespace
