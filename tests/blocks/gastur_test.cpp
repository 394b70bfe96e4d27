// The inference block: method rows, the count and order of its input
// variables, and what its ports refuse.
#include <gtest/gtest.h>

#include <limits>

#include "chain_fixture.h"

namespace {

using chaintest::GasturModel;
using chaintest::objectSignal;

TEST(Gastur, BundlesTheRulesAndTheInputVariablesInTheirOrder) {
  GasturModel g;
  ASSERT_TRUE(g.m.start().ok());
  // Two steps show the bundle stays right when it is rebuilt, and its rules are the very object
  // the rule source outputs.
  for (int step = 0; step < 2; ++step) {
    ASSERT_TRUE(g.m.step().ok());
    const qiv::WInferenceSettings* settings = g.settings();
    EXPECT_EQ(settings->m_method, 1);
    EXPECT_EQ(settings->m_rules, chaintest::outputObject<qiv::WRules>(g.m, g.bekrin));
    ASSERT_NE(settings->m_inputVariables, nullptr);
    const std::vector<qiv::WInputVariable*>& variables = settings->m_inputVariables->m_variables;
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[0], chaintest::outputObject<qiv::WInputVariable>(g.m, g.pomtels[0]));
    EXPECT_EQ(variables[1], chaintest::outputObject<qiv::WInputVariable>(g.m, g.pomtels[1]));
  }
}

TEST(Gastur, ItsParameterSelectsARowCountedFromOne) {
  // Rows are counted from one and fractions are truncated: 8 gives method 7, and 2.7 gives 1.
  const std::pair<double, int> rows[] = {{1, 0}, {8, 7}, {3, 2}, {2.7, 1}, {0.5, 0}};
  for (const auto& row : rows) {
    GasturModel g(2, row.first);
    ASSERT_TRUE(g.m.start().ok()) << row.first;
    ASSERT_TRUE(g.m.step().ok()) << row.first;
    EXPECT_EQ(g.settings()->m_method, row.second) << row.first;
  }
}

TEST(Gastur, RefusesAParameterOutsideTheMethodTableAtStart) {
  const std::pair<double, const char*> refused[] = {
      {0, "0"}, {9, "9"}, {-3, "-3"}, {std::numeric_limits<double>::quiet_NaN(), "nan"}};
  for (const auto& parameter : refused) {
    GasturModel g(2, parameter.first);
    // These are refused already at start, and NaN is printed as "nan".
    expectError(g.m.start(), "gastur", "mdlStart",
                std::string("Inference method parameter ") + parameter.second +
                    " does not select a method: it must lie between 1 and 8.");
  }
}

TEST(Gastur, RefusesAnotherNumberOfInputVariablesThanAntecedents) {
  // The rules have two antecedents: one or three variables start fine and are only refused at the
  // first evaluation.
  for (int inputs : {1, 3}) {
    GasturModel g(inputs);
    ASSERT_TRUE(g.m.start().ok());
    expectError(g.m.step(), "gastur", "mdlOutputs", "Number of inputs does not match with rules.");
  }
}

TEST(Gastur, IgnoresAnOddLastElementOfItsSecondInput) {
  GasturModel g;
  // A one-wide inport beside the two two-double variable signals makes the second input 5 wide,
  // and the odd fifth element is dropped.
  const int in = g.m.addInport("odd", 1);
  g.m.connect(in, 0, g.gastur, 1);
  ASSERT_TRUE(g.m.start().ok());
  EXPECT_EQ(g.m.inputPort(g.gastur, 1).width, 5);
  ASSERT_TRUE(g.m.step().ok());
  EXPECT_EQ(g.settings()->m_inputVariables->m_variables.size(), 2u);
}

TEST(Gastur, RefusesAnInputVariableSignalThatCarriesNoInputVariable) {
  {  // a null object
    GasturModel g(1);
    // With one input-variable block before it, the null-object signal is variable 2, since
    // variables are counted from one.
    g.addSignal(objectSignal(nullptr));
    ASSERT_TRUE(g.m.start().ok());
    expectError(g.m.step(), "gastur", "mdlOutputs",
                "Input variable 2 is missing: its signal carries no WInputVariable.");
  }
  {  // the rules wired to the input variables
    GasturModel g(0);
    // The rules come first on the variables input, so variable 1 carries a wrong class and is
    // reported as missing, not with the cast text.
    g.m.connect(g.bekrin, 0, g.gastur, 1);
    g.addPomtel();
    ASSERT_TRUE(g.m.start().ok());
    expectError(g.m.step(), "gastur", "mdlOutputs",
                "Input variable 1 is missing: its signal carries no WInputVariable.");
  }
}

}  // namespace
