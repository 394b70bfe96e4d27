/*
 * Drives host::Model through adding inports and blocks, connecting them, compile, start, step or
 * run, evaluate, call and terminate. It uses a probe block whose text parameter sets its ports
 * (in=, out=), sample times (ts=, off=) and work slots (pwork=), and which callback fails, raises,
 * throws or misuses the host. Each test checks either what compile resolves (widths, dims, data
 * types, frames, sample times, execution order) or the Status of an error, which names the block,
 * the callback and the exact text. probe_plain is a second probe library with which some
 * propagation cases end differently, as the width and frame tests show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_testing.h"

namespace {

using host::Model;
using host::Param;
using host::Status;

const std::string probe = blockLibrary("probe");
const std::string plainProbe = blockLibrary("probe_plain");

Param config(const std::string& text) { return Param::text(text); }

// Adds the probe "b" with the configuration, fed by an inport when it has inputs.
void addProbe(Model& m, const std::string& text) {
  // The inport is always added but is wired only when the configuration gives the probe inputs
  // ("in=").
  const int source = m.addInport("source", 1);
  const int b = m.addBlock("b", probe, {config(text)});
  if (text.find("in=") != std::string::npos) m.connect(source, 0, b, 0);
}

// Every loading failure is reported by the "load" callback of block "b".
TEST(HostLoad, RefusesLibrariesItCannotRun) {
  struct Case {
    std::string library;
    std::string textStart;
  } cases[] = {
      {blockLibrary("probe_renamed"),
       "The S-function name 'probe' does not match the file name 'probe_renamed'."},
      {blockLibrary("no_such_block"), "Cannot load the library: "},
      {NO_ENTRY_LIBRARY, "The library " NO_ENTRY_LIBRARY " has no mexFunction."},
  };
  for (const Case& c : cases) {
    Model m;
    m.addBlock("b", c.library, {config("")});
    Status s = m.compile();
    ASSERT_FALSE(s.ok()) << c.library;
    EXPECT_EQ(s.error().block, "b");
    EXPECT_EQ(s.error().callback, "load");
    // rfind from position 0 matches only at the start, so this is a prefix check on the text.
    EXPECT_EQ(s.error().text.rfind(c.textStart, 0), 0u) << s.message();
  }
}

// Each case makes one compile stage fail. In "in=2", for example, the probe wants width 2 while
// the inport gives 1, and propagation reports the mismatch.
TEST(HostCompile, ReportsEveryErrorWithBlockCallbackAndText) {
  struct Case {
    std::string config;
    std::string callback;
    std::string text;
  } cases[] = {
      {"params=2", "mdlInitializeSizes",
       "Parameter count mismatch: the block expects 2 parameter(s), 1 given."},
      {"fail=mdlInitializeSizes", "mdlInitializeSizes", "probe: mdlInitializeSizes failed"},
      {"throw=mdlInitializeSizes", "mdlInitializeSizes",
       "Uncaught exception: probe: mdlInitializeSizes threw"},
      {"misuse=mdlInitializeSizes", "mdlInitializeSizes", "Input port 99 does not exist."},
      {"in=1 reshape=mdlSetInputPortFrameData", "mdlSetInputPortFrameData",
       "The number of ports can only be set in mdlInitializeSizes."},
      {"states", "mdlInitializeSizes", "This host runs no blocks with states."},
      {"fail=mdlCheckParameters", "mdlCheckParameters", "probe: mdlCheckParameters failed"},
      {"mexerr=mdlCheckParameters", "mdlCheckParameters", "probe: mdlCheckParameters raised"},
      {"in=1 fail=mdlSetInputPortFrameData", "mdlSetInputPortFrameData",
       "probe: mdlSetInputPortFrameData failed"},
      {"in=-1 fail=mdlSetInputPortDimensionInfo", "mdlSetInputPortDimensionInfo",
       "probe: mdlSetInputPortDimensionInfo failed"},
      {"in=1 dyntype fail=mdlSetInputPortDataType", "mdlSetInputPortDataType",
       "probe: mdlSetInputPortDataType failed"},
      {"in=2", "propagation", "Input port 0 has width 2, but the signals wired to it have width 1."},
      {"in=2 dimsin", "propagation", "Input port 0 has width 2, but the signals wired to it have width 1."},
      {"in=1 single", "propagation",
       "Input port 0 has data type 1, but the signal wired to it has data type 0."},
      {"fail=mdlInitializeSampleTimes", "mdlInitializeSampleTimes", "probe: mdlInitializeSampleTimes failed"},
      {"ts=1.5", "mdlInitializeSampleTimes",
       "Sample time 1.500000 with offset 0.000000 does not fit the step size 1.000000."},
  };
  // Each case gets a fresh model, so one failure cannot affect the next case.
  for (const Case& c : cases) {
    Model m;
    addProbe(m, c.config);
    SCOPED_TRACE(c.config);
    expectError(m.compile(), "b", c.callback, c.text);
  }
}

// Two lines into one dynamic-width port stand side by side: widths 2 and 1 give 3.
TEST(HostPropagation, LinesSideBySideSizeADynamicInputAndCarryTheirValues) {
  Model m;
  const int a = m.addInport("a", 2);
  const int b = m.addInport("b", 1);
  const int p = m.addBlock("p", probe, {config("in=-1 out=-1")});
  m.connect(a, 0, p, 0);
  m.connect(b, 0, p, 0);
  ASSERT_TRUE(m.compile().ok());
  EXPECT_EQ(m.inputPort(p, 0).width, 3);
  EXPECT_EQ(m.inputPort(p, 0).dims, std::vector<int>{3});
  EXPECT_EQ(m.outputPort(p, 0).width, 3);
  m.setInport(a, {1, 2});
  m.setInport(b, {5});
  ASSERT_TRUE(m.start().ok());
  ASSERT_TRUE(m.step().ok());
  // Each element is one more than its input, in wiring order: {1, 2} from a, then {5} from b.
  EXPECT_EQ(m.output(p, 0), (std::vector<double>{2, 3, 6}));
  EXPECT_TRUE(m.terminate().ok());
}

// An unconnected dynamic port gets width 1 from the probe's defaults callback. With probe_plain
// the width stays unknown and compile fails.
TEST(HostPropagation, WidthsTheWiringCannotGiveComeFromTheDefaultsCallbackOrFail) {
  Model withDefaults;
  const int p = withDefaults.addBlock("p", probe, {config("in=-1 out=-1")});
  ASSERT_TRUE(withDefaults.compile().ok());
  EXPECT_EQ(withDefaults.inputPort(p, 0).width, 1);
  EXPECT_EQ(withDefaults.outputPort(p, 0).width, 1);

  Model without;
  without.addBlock("p", plainProbe, {config("in=-1")});
  expectError(without.compile(), "p", "propagation", "The width of Input port 0 cannot be determined.");
}

// A framed inport of width 2 reaches the probe as dims {2, 1} with the frame flag set.
TEST(HostPropagation, FrameDataReachesTheInputOrIsRefused) {
  Model m;
  const int source = m.addInport("source", 2, FRAME_YES);
  const int p = m.addBlock("p", probe, {config("in=-1")});
  m.connect(source, 0, p, 0);
  ASSERT_TRUE(m.compile().ok());
  EXPECT_EQ(m.inputPort(p, 0).frame, FRAME_YES);
  EXPECT_EQ(m.inputPort(p, 0).dims, (std::vector<int>{2, 1}));

  Model refusing;
  const int framed = refusing.addInport("source", 1, FRAME_YES);
  const int q = refusing.addBlock("q", plainProbe, {config("in=1 frameno")});
  refusing.connect(framed, 0, q, 0);
  expectError(refusing.compile(), "q", "propagation", "Input port 0 does not accept frame-based signals.");
}

// The wired block takes the source's double type, and the unconnected one defaults to double. This
// holds for both libraries.
TEST(HostPropagation, DynamicDataTypesTakeTheSourceTypeOrDouble) {
  for (const std::string& library : {probe, plainProbe}) {
    Model m;
    const int source = m.addInport("source", 1);
    const int wired = m.addBlock("wired", library, {config("in=1 dyntype")});
    const int loose = m.addBlock("loose", library, {config("in=1 dyntype")});
    m.connect(source, 0, wired, 0);
    ASSERT_TRUE(m.compile().ok()) << library;
    for (int b : {wired, loose}) {
      EXPECT_EQ(m.inputPort(b, 0).dataType, SS_DOUBLE) << library;
      EXPECT_EQ(m.outputPort(b, 0).dataType, SS_DOUBLE) << library;
    }
  }
}

// The step is 0.5. follower inherits 1.0 from its driver, slow, and free, with no driver, takes
// the step.
TEST(HostSampleTimes, InheritedFromDriversOrTheStepAndHonouredWhenRunning) {
  Model m(0.5);
  const int slow = m.addBlock("slow", probe, {config("ts=1")});
  const int late = m.addBlock("late", probe, {config("ts=1 off=0.5")});
  const int follower = m.addBlock("follower", probe, {config("in=1")});
  const int free = m.addBlock("free", probe, {config("")});
  m.connect(slow, 0, follower, 0);
  ASSERT_TRUE(m.compile().ok());
  EXPECT_EQ(m.resolvedSampleTime(follower), 1.0);
  EXPECT_EQ(m.resolvedSampleTime(free), 0.5);
  ASSERT_TRUE(m.start().ok());
  // Four steps cover t = 0, 0.5, 1 and 1.5. slow runs at steps 0 and 2, and late, offset by 0.5,
  // at steps 1 and 3.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(m.step().ok());
  EXPECT_EQ(m.output(slow, 0)[0], 2);  // steps 0 and 2
  EXPECT_EQ(m.output(late, 0)[0], 2);  // steps 1 and 3
  // Without input, a probe's output counts its evaluations: free shows 4. follower adds one to
  // slow's 2.
  EXPECT_EQ(m.output(follower, 0)[0], 3);
  EXPECT_EQ(m.output(free, 0)[0], 4);
}

// Blocks are added in the order last, middle, source but run in wiring order. 10 becomes 11 at
// middle, then 12 at last.
TEST(HostRun, EvaluatesBlocksAfterTheBlocksThatFeedThem) {
  Model m;
  const int last = m.addBlock("last", probe, {config("in=1")});
  const int middle = m.addBlock("middle", probe, {config("in=1")});
  const int source = m.addInport("source", 1);
  m.connect(source, 0, middle, 0);
  m.connect(middle, 0, last, 0);
  m.setInport(source, {10});
  ASSERT_TRUE(m.start().ok());
  ASSERT_TRUE(m.step().ok());
  EXPECT_EQ(m.output(last, 0)[0], 12);
  EXPECT_EQ(m.executionOrder(), (std::vector<int>{source, middle, last}));
}

// One block evaluates alone on what its drivers last gave, outside the
// steps; a failure keeps the simulation and its blocks' work running.
TEST(HostRun, EvaluatesOneBlockOnWhatItsDriversGave) {
  Model m;
  const int source = m.addInport("source", 1);
  const int middle = m.addBlock("middle", probe, {config("in=1")});
  const int last = m.addBlock("last", probe, {config("in=1 failat=1 pwork=1")});
  m.connect(source, 0, middle, 0);
  m.connect(middle, 0, last, 0);
  m.setInport(source, {10});
  // Evaluating before start and evaluating an inport are both refused with logic_error.
  EXPECT_THROW(m.evaluate(middle), std::logic_error);
  ASSERT_TRUE(m.start().ok());
  EXPECT_THROW(m.evaluate(source), std::logic_error);
  ASSERT_TRUE(m.evaluate(last).ok());
  // middle has not yet given a value, so last sees 0 and outputs 1.
  EXPECT_EQ(m.output(last, 0)[0], 1);  // the middle block has given nothing yet
  ASSERT_TRUE(m.evaluate(middle).ok());
  EXPECT_EQ(m.output(middle, 0)[0], 11);
  // Evaluating single blocks does not advance the step count.
  EXPECT_EQ(m.stepCount(), 0);
  // The probe counts evaluations from 0, so failat=1 refuses last's second evaluation. The
  // simulation keeps running and keeps its work slots.
  expectError(m.evaluate(last), "last", "mdlOutputs", "probe: evaluation 1 failed");
  EXPECT_TRUE(m.running());
  EXPECT_NE(m.pwork(last, 0), nullptr);
  ASSERT_TRUE(m.evaluate(last).ok());
  EXPECT_EQ(m.output(last, 0)[0], 12);
  ASSERT_TRUE(m.step().ok());
  EXPECT_EQ(m.stepCount(), 1);
}

// With direct feedthrough, the loop a→b→a is refused at sort, naming a. With nofeed, b's output
// does not wait for its input, so b runs first.
TEST(HostRun, ALoopThroughDirectFeedthroughIsRefusedAndOtherLoopsRun) {
  for (bool feedthrough : {true, false}) {
    Model m;
    const int a = m.addBlock("a", probe, {config("in=1")});
    const int b = m.addBlock("b", probe, {config(feedthrough ? "in=1" : "in=1 nofeed")});
    m.connect(a, 0, b, 0);
    m.connect(b, 0, a, 0);
    if (feedthrough) {
      expectError(m.compile(), "a", "sort",
                  "Algebraic loop: the block's direct-feedthrough inputs depend on its own outputs.");
    } else {
      ASSERT_TRUE(m.run(2).ok());
      EXPECT_EQ(m.executionOrder(), (std::vector<int>{b, a}));
    }
  }
}

// Work slots are null after compile, set by start and cleared by terminate. Two rounds show that a
// terminated model starts again.
TEST(HostRun, WorkSlotsAreEmptyBeforeStartAndFreedByTerminate) {
  Model m;
  const int b = m.addBlock("b", probe, {config("pwork=2")});
  ASSERT_TRUE(m.compile().ok());
  EXPECT_EQ(m.pwork(b, 1), nullptr);
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(m.start().ok());
    EXPECT_NE(m.pwork(b, 1), nullptr);
    ASSERT_TRUE(m.step().ok());
    ASSERT_TRUE(m.terminate().ok());
    EXPECT_EQ(m.pwork(b, 1), nullptr);
  }
}

// Blocks added before and after the failing one are both terminated, and every work slot is
// cleared. errorStatus still gives the failing block's text.
TEST(HostRun, AFailedStartTerminatesEveryBlockAndKeepsTheErrorText) {
  Model m;
  const int good = m.addBlock("good", probe, {config("pwork=1")});
  const int bad = m.addBlock("bad", probe, {config("pwork=1 fail=mdlStart")});
  const int later = m.addBlock("later", probe, {config("pwork=1")});
  expectError(m.start(), "bad", "mdlStart", "probe: mdlStart failed");
  EXPECT_FALSE(m.running());
  for (int b : {good, bad, later}) EXPECT_EQ(m.pwork(b, 0), nullptr);
  ASSERT_NE(m.errorStatus(bad), nullptr);
  EXPECT_STREQ(m.errorStatus(bad), "probe: mdlStart failed");
}

// failat=2 lets steps 0 and 1 through and fails the third evaluation. That leaves stepCount at 2
// and the model terminated.
TEST(HostRun, AFailedEvaluationStopsTheSimulation) {
  Model m;
  const int b = m.addBlock("b", probe, {config("failat=2 pwork=1")});
  expectError(m.run(5), "b", "mdlOutputs", "probe: evaluation 2 failed");
  EXPECT_FALSE(m.running());
  EXPECT_EQ(m.stepCount(), 2);
  EXPECT_EQ(m.pwork(b, 0), nullptr);
}

// All nine ways to fail are tried. Only the callback and its mention in the text are checked.
TEST(HostRun, ErrorsOfEveryRunCallbackAreReported) {
  for (const char* callback : {"mdlStart", "mdlOutputs", "mdlTerminate"}) {
    for (const std::string how : {"fail=", "mexerr=", "throw="}) {
      Model m;
      m.addBlock("b", probe, {config(how + callback)});
      Status s = m.run(1);
      ASSERT_FALSE(s.ok()) << how << callback;
      EXPECT_EQ(s.error().callback, callback);
      EXPECT_NE(s.error().text.find(callback), std::string::npos) << s.message();
    }
  }
}

// While the simulation runs the signals are read without asking the host,
// but a port that does not exist is still a misuse.
TEST(HostRun, ReadingTheSignalOfAPortThatDoesNotExistIsAMisuse) {
  // Indices 1 and -1 do not exist on either side, and each misuse is reported from mdlOutputs.
  struct Case {
    std::string config;
    std::string text;
  } cases[] = {
      {"in=1 readin=1", "Input port 1 does not exist."},
      {"in=1 readin=-1", "Input port -1 does not exist."},
      {"readout=1", "Output port 1 does not exist."},
      {"readout=-1", "Output port -1 does not exist."},
  };
  for (const Case& c : cases) {
    Model m;
    addProbe(m, c.config);
    SCOPED_TRACE(c.config);
    expectError(m.run(1), "b", "mdlOutputs", c.text);
  }
}

TEST(HostCall, RunsOneCallbackAndRefusesStructuralChangesWhileRunning) {
  Model m;
  const int source = m.addInport("source", 1);
  const int b = m.addBlock("b", probe, {config("in=1")});
  m.connect(source, 0, b, 0);
  ASSERT_TRUE(m.compile().ok());
  // After compile, call runs one callback on its own. The type is set to single, then back to
  // double, before start.
  ASSERT_TRUE(m.call(b, SS_CALL_SET_INPUT_PORT_DATA_TYPE, 0, SS_SINGLE).ok());
  EXPECT_EQ(m.inputPort(b, 0).dataType, SS_SINGLE);
  ASSERT_TRUE(m.call(b, SS_CALL_SET_INPUT_PORT_DATA_TYPE, 0, SS_DOUBLE).ok());
  ASSERT_TRUE(m.start().ok());
  // The same call while running is refused, naming the callback it would have run.
  expectError(m.call(b, SS_CALL_SET_INPUT_PORT_DATA_TYPE, 0, SS_SINGLE), "b", "mdlSetInputPortDataType",
              "Sizes, ports and sample times cannot change while the simulation runs.");
}

}  // namespace
