// Every block run by a host that calls its callbacks out of order: an
// evaluation before the start, a second start before the terminate.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host_testing.h"

namespace {

using host::Model;
using host::Param;

const char* const kNotStarted = "mdlOutputs called before a successful mdlStart.";
const char* const kStartedTwice = "mdlStart called again before mdlTerminate.";

struct BlockCase {
  const char* block;
  std::vector<Param> params;
  std::vector<int> inputWidths;  // one model inport per input port
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.block; }

class CallbackOrder : public ::testing::TestWithParam<BlockCase> {
 protected:
  // The block alone, compiled: its work slots exist and are empty.
  int compiled(Model& m) {
    const BlockCase& c = GetParam();
    const int b = m.addBlock(c.block, blockLibrary(c.block), c.params);
    for (size_t port = 0; port < c.inputWidths.size(); ++port)
      m.connect(m.addInport("in" + std::to_string(port), c.inputWidths[port]), 0, b, static_cast<int>(port));
    EXPECT_TRUE(m.compile().ok());
    return b;
  }
};

TEST_P(CallbackOrder, AnEvaluationBeforeAStartOrAfterTheTerminateIsReported) {
  Model m;
  const int b = compiled(m);
  const char* block = GetParam().block;
  expectError(m.call(b, SS_CALL_OUTPUTS), block, "mdlOutputs", kNotStarted);
  ASSERT_TRUE(m.call(b, SS_CALL_START).ok());
  ASSERT_TRUE(m.call(b, SS_CALL_TERMINATE).ok());
  expectError(m.call(b, SS_CALL_OUTPUTS), block, "mdlOutputs", kNotStarted);
}

TEST_P(CallbackOrder, ASecondStartIsRefusedAndKeepsTheFirstWorkObjects) {
  Model m;
  const int b = compiled(m);
  const char* block = GetParam().block;
  ASSERT_TRUE(m.call(b, SS_CALL_START).ok());
  std::vector<void*> first;
  for (int slot = 0; slot < m.sizes(b).numPWork; ++slot) first.push_back(m.pwork(b, slot));
  expectError(m.call(b, SS_CALL_START), block, "mdlStart", kStartedTwice);
  for (int slot = 0; slot < m.sizes(b).numPWork; ++slot) EXPECT_EQ(m.pwork(b, slot), first[slot]) << slot;
  ASSERT_TRUE(m.call(b, SS_CALL_TERMINATE).ok());  // the sanitizer build sees nothing left behind
  EXPECT_EQ(m.pwork(b, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    EveryBlock, CallbackOrder,
    ::testing::Values(
        BlockCase{"bekrin", {Param::text(std::string(VOKT_EXAMPLES_DIR) + "/heater.rules")}, {}},
        BlockCase{"pomtel", {Param::real(0), Param::real(10)}, {1}},
        BlockCase{"gastur", {Param::real(2)}, {2, 4}},
        BlockCase{"dulmat", {Param::real(0), Param::real(10)}, {2}},
        BlockCase{"defuzzyfication", {Param::real(1)}, {2}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.block); });

// A host that calls a block before its work slots exist, as after a compile
// that failed at another block.
TEST(CallbackOrderBeforeAllocation, StartEvaluationAndTerminateAreRefusedOrHarmless) {
  Model m;
  const int rules = m.addBlock("rules", blockLibrary("bekrin"),
                               {Param::text(std::string(VOKT_EXAMPLES_DIR) + "/heater.rules")});
  m.addBlock("bad", blockLibrary("gastur"), {Param::logical(true)});
  ASSERT_FALSE(m.compile().ok());
  expectError(m.call(rules, SS_CALL_START), "rules", "mdlStart", "The block has no work slots.");
  expectError(m.call(rules, SS_CALL_OUTPUTS), "rules", "mdlOutputs", kNotStarted);
  EXPECT_TRUE(m.call(rules, SS_CALL_TERMINATE).ok());
}

}  // namespace
