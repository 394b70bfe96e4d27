// The defuzzification block: method rows, its crisp output, its ports'
// default dimensions, and what it refuses.
#include <gtest/gtest.h>

#include "chain_fixture.h"
#include "defuzzyfication.h"
#include "fuzzyset.h"
#include "inference.h"
#include "node_chain.h"
#include "rulebase.h"
#include "thrown_text.h"

namespace {

using host::Model;
using host::Param;

TEST(Defuzzyfication, RefusesAParameterOutsideTheMethodTableAtStart) {
  // Method parameters run from 1 to 7, so 0, 8 and -0.5 fall outside; each error quotes the
  // parameter as it was given.
  const std::pair<double, const char*> refused[] = {{0, "0"}, {8, "8"}, {-0.5, "-0.5"}};
  for (const auto& parameter : refused) {
    expectError(chaintest::runOnSignal("defuzzyfication", {Param::real(parameter.first)}, {0, 0}),
                "defuzzyfication", "mdlStart",
                std::string("Defuzzification method parameter ") + parameter.second +
                    " does not select a method: it must lie between 1 and 7.");
  }
}

TEST(Defuzzyfication, DefaultDimensionsFollowTheFramesOfItsInput) {
  for (Frame_T frame : {FRAME_NO, FRAME_YES}) {
    Model m;
    // The inport's frame setting decides whether the block's ports get two dimensions or one.
    const int in = m.addInport("result", 2, frame);
    const int block = m.addBlock("defuzzyfication", blockLibrary("defuzzyfication"), {Param::real(1)});
    m.connect(in, 0, block, 0);
    ASSERT_TRUE(m.compile().ok());
    const bool framed = frame == FRAME_YES;
    EXPECT_EQ(m.inputPort(block, 0).dims, framed ? std::vector<int>({2, 1}) : std::vector<int>({2}));
    EXPECT_EQ(m.outputPort(block, 0).dims, framed ? std::vector<int>({1, 1}) : std::vector<int>({1}));
  }
}

// The node on a result made here: what it refuses before a method runs.
class DefuzzyficationNode : public ::testing::Test {
 protected:
  std::string refusal(qiv::Defuzzyfication& node, const std::vector<qiv::WrapperBase*>& inputs) {
    return thrownText([&] { node.process(inputs); });
  }
  void addSuccedent() {
    // Appends a succedent y over [0, 1] with 11 samples at the array's next index, so each call
    // adds one more.
    rb.m_succedents.setAtGrowing(rb.m_succedents.m_nSize,
                                 new CVariable(strdup("y"), new CLinguisticSettings(0, 1), 11));
  }

  CRuleBase rb;
  qiv::WInferenceResult result;
};

TEST_F(DefuzzyficationNode, NeedsOneResultSetOfOneSuccedent) {
  // The node takes a row index from 0; the checks run in order: input count, then the inferred
  // set, then the succedent count, and only then the row.
  qiv::Defuzzyfication node(0);
  EXPECT_EQ(refusal(node, {}), "Wrong number of input values [class Defuzzyfication]");
  EXPECT_EQ(refusal(node, {&result}), "WInferenceResult holds no inferred set.");
  result.m_ruleBase = &rb;
  // Only the set's presence matters here: it has 11 samples over [0, 1] and no degrees.
  result.m_fuzzySet = new CFuzzyDiscreteSet(11, nullptr, 0, 1);
  EXPECT_EQ(refusal(node, {&result}),
            "The rule base has 0 succedent variables; the block chain serves exactly one.");
  addSuccedent();
  addSuccedent();
  EXPECT_EQ(refusal(node, {&result}),
            "The rule base has 2 succedent variables; the block chain serves exactly one.");
  // Row 7 reaches the row check only because the rule base now passes the one-succedent check.
  qiv::Defuzzyfication outside(7);
  EXPECT_EQ(refusal(outside, {&result}),
            "Defuzzification method row 7 lies outside the method table (rows 0 to 6).");
}

// Row 1 of the table, whatever method the rule file named (heater: row 5).
TEST(DefuzzyficationInNodeChain, TheRuleBaseKeepsTheMethodOfTheChosenRow) {
  chain::ChainSettings settings = chain::settingsFromRuleFile(chaintest::example("heater.rules"));
  // Method parameter 1 selects row 0 of the table.
  settings.defuzzification = 1;
  chaintest::NodeChain nodes(settings);
  const double y = nodes.step({3, 4});
  EXPECT_EQ(nodes.ruleBase().m_defuzzMethod, defuzzificationMethodTable[0].method);
  const CFuzzyDiscreteSet* set = nodes.dulmat.m_result->m_fuzzySet;
  ASSERT_NE(set, nullptr);
  // The inferred set stays owned by the block, not temporary, so running SimpleCOG on the same set
  // gives exactly the block's output.
  EXPECT_FALSE(set->isTemporary());
  double direct = 0;
  SimpleCOG(&nodes.ruleBase(), nodes.dulmat.m_result->m_fuzzySet, &direct);
  EXPECT_EQ(y, direct);
}

}  // namespace
