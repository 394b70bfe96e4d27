// The common S-function frame and object signals, run by the host across two
// separately built block libraries loaded with RTLD_LOCAL.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "host_testing.h"

namespace {

using host::Model;
using host::Param;

// Two block libraries built apart; each object signal passes from one to the other.
const std::string source = blockLibrary("frame_source");
const std::string sink = blockLibrary("frame_sink");
// The marker expected in the second element of every object signal.
constexpr double magic = 314159265355.0;

// Two real scalars, the parameter shape the sink accepts.
std::vector<Param> sinkParams() { return {Param::real(1), Param::real(2)}; }

// The text "2.5" makes the source offer a double wrapper, which the sink reads back as its one
// output value.
TEST(ObjectSignalAcrossLibraries, AWrapperMadeInOneLibraryPassesTheClassTestOfAnother) {
  Model m;
  const int from = m.addBlock("from", source, {Param::text("2.5")});
  const int to = m.addBlock("to", sink, sinkParams());
  m.connect(from, 0, to, 0);
  ASSERT_TRUE(m.start().ok());
  std::vector<double> first;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(m.step().ok());
    EXPECT_EQ(m.output(to, 0), std::vector<double>{2.5});
    const std::vector<double> signal = m.output(from, 0);
    EXPECT_EQ(signal[1], magic);
    if (i == 0) first = signal;
    EXPECT_EQ(signal, first) << "the same object at every evaluation";
  }
  EXPECT_TRUE(m.terminate().ok());
}

TEST(ObjectSignalAcrossLibraries, AWrapperOfAnotherClassFailsTheClassTestWithBothNames) {
  Model m;
  const int from = m.addBlock("from", source, {Param::text("settings 3")});
  const int to = m.addBlock("to", sink, sinkParams());
  m.connect(from, 0, to, 0);
  // The text carries both class names as typeid reports them: the expected class first, then the
  // one received.
  const std::string text = "'N3qiv7WDoubleE' value expected. Received 'N3qiv18WInferenceSettingsE'";
  expectError(m.run(1), "to", "mdlOutputs", text);
  // Heap churn after the run, so the check below reads the status after freed memory may have been
  // reused.
  std::vector<std::string> churn(64, std::string(200, '#'));
  ASSERT_NE(m.errorStatus(to), nullptr);
  EXPECT_EQ(std::string(m.errorStatus(to)), text) << "the error text outlives the callback";
}

TEST(ObjectSignalAcrossLibraries, WrongMarkersAndNullAddressesAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A wrong marker, a NaN marker (never equal to any value) and the right marker with a null
  // address; only the last gets as far as the class test.
  struct Case {
    std::vector<double> signal;
    std::string text;
  } cases[] = {
      {{0.0, 1.0}, "Bad magic number."},
      {{0.0, nan}, "Bad magic number."},
      {{0.0, magic}, "'N3qiv7WDoubleE' value expected. Received '(null)'"},
  };
  for (const Case& c : cases) {
    Model m;
    // A width-2 inport lets a test put any two doubles on the sink's input.
    const int in = m.addInport("in", 2);
    const int to = m.addBlock("to", sink, sinkParams());
    m.connect(in, 0, to, 0);
    m.setInport(in, c.signal);
    expectError(m.run(1), "to", "mdlOutputs", c.text);
  }
}

TEST(BlockFrameParameters, RealDoubleParametersAreCheckedInOrder) {
  struct Case {
    const char* name;
    std::vector<Param> params;
    // The digit is the number of the first parameter that fails; later parameters are not
    // reported, as "empty first" shows with its complex second parameter.
    char digit;
  } cases[] = {
      {"logical first", {Param::logical(true), Param::real(1)}, '1'},
      {"empty first", {Param::emptyReal(), Param::complex(1, 1)}, '1'},
      {"text first", {Param::text("1"), Param::real(1)}, '1'},
      {"complex second", {Param::real(1), Param::complex(1, 1)}, '2'},
      {"sparse second", {Param::real(1), Param::sparse(1)}, '2'},
      {"int32 second", {Param::real(1), Param::int32(1)}, '2'},
  };
  for (const Case& c : cases) {
    Model m;
    const int b = m.addBlock("b", sink, c.params);
    expectError(m.compile(), "b", "mdlInitializeSizes", parameterMismatch(c.digit));
    expectError(m.call(b, SS_CALL_CHECK_PARAMETERS), "b", "mdlCheckParameters", parameterMismatch(c.digit));
  }
}

TEST(BlockFrameParameters, ATextParameterMustBeTextAndAlone) {
  Model notText;
  const int b = notText.addBlock("b", source, {Param::real(1)});
  expectError(notText.compile(), "b", "mdlInitializeSizes", "First parameter must be a string.");
  expectError(notText.call(b, SS_CALL_CHECK_PARAMETERS), "b", "mdlCheckParameters",
              "First parameter must be a string.");

  Model two;
  const int c = two.addBlock("c", source, {Param::text("1"), Param::text("2")});
  expectError(two.compile(), "c", "mdlInitializeSizes",
              "Parameter count mismatch: the block expects 1 parameter(s), 2 given.");
  expectError(two.call(c, SS_CALL_CHECK_PARAMETERS), "c", "mdlCheckParameters", parameterMismatch('1'));
}

// The inport is framed, so the sink's input shows dimensions 2 by 1 with frames on.
TEST(BlockFrameSizes, DeclareWidthsSlotsOptionsAndAnInheritedSampleTime) {
  Model m;
  const int in = m.addInport("in", 2, FRAME_YES);
  const int from = m.addBlock("from", source, {Param::text("1")});
  const int to = m.addBlock("to", sink, sinkParams());
  m.connect(in, 0, to, 0);
  ASSERT_TRUE(m.compile().ok());
  for (int b : {from, to}) {
    const host::BlockSizes& z = m.sizes(b);
    // Both libraries declare the same option bits, one pointer work slot, no other work or state,
    // and an inherited sample time of -1 with offset 0.
    EXPECT_EQ(z.options, 0x20000002u);
    EXPECT_EQ(z.numPWork, 1);
    EXPECT_EQ(z.numRWork + z.numIWork + z.numModes + z.numNonsampledZCs + z.numContStates + z.numDiscStates,
              0);
    EXPECT_EQ(z.sampleTimes, std::vector<double>{-1.0});
    EXPECT_EQ(z.offsetTimes, std::vector<double>{0.0});
    EXPECT_EQ(m.outputPort(b, 0).dataType, SS_DOUBLE);
  }
  // The source has no inputs and a width-2 output: one object signal.
  EXPECT_EQ(m.sizes(from).numInputPorts, 0);
  EXPECT_EQ(m.outputPort(from, 0).dims, std::vector<int>{2});
  const host::PortInfo input = m.inputPort(to, 0);
  EXPECT_EQ(input.dims, (std::vector<int>{2, 1}));
  EXPECT_EQ(input.frame, FRAME_YES);
  EXPECT_TRUE(input.directFeedthrough);
  EXPECT_TRUE(input.requiredContiguous);
  EXPECT_EQ(m.outputPort(to, 0).width, 1);
}

// Port 3 is named in both calls, yet port 0 takes the type; the default-types call then puts both
// ports back to double.
TEST(BlockFramePorts, DataTypeCallbacksSetPortZeroWhateverPortIsNamed) {
  Model m;
  const int b = m.addBlock("b", sink, sinkParams());
  ASSERT_TRUE(m.compile().ok());
  ASSERT_TRUE(m.call(b, SS_CALL_SET_INPUT_PORT_DATA_TYPE, 3, SS_SINGLE).ok());
  ASSERT_TRUE(m.call(b, SS_CALL_SET_OUTPUT_PORT_DATA_TYPE, 3, SS_INT8).ok());
  EXPECT_EQ(m.inputPort(b, 0).dataType, SS_SINGLE);
  EXPECT_EQ(m.outputPort(b, 0).dataType, SS_INT8);
  ASSERT_TRUE(m.call(b, SS_CALL_SET_DEFAULT_PORT_DATA_TYPES).ok());
  EXPECT_EQ(m.inputPort(b, 0).dataType, SS_DOUBLE);
  EXPECT_EQ(m.outputPort(b, 0).dataType, SS_DOUBLE);
}

}  // namespace
