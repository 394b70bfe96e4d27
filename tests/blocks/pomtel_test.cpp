// The input-variable block: its universe, the crisp inputs it accepts and refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chain_fixture.h"
#include "lingset.h"
#include "pomtel.h"
#include "thrown_text.h"

namespace {

using host::Model;
using host::Param;

// Quiet NaN serves both as an input and as a bound. Every comparison with it is false, so a range
// check must refuse it explicitly rather than let it through.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One inport of width 1 is wired into port 0 of a single pomtel block. The block's two real
// parameters are the bounds of the universe, low then high.
struct PomtelModel {
  PomtelModel(double low, double high) {
    in = m.addInport("x", 1);
    pomtel = m.addBlock("pomtel", blockLibrary("pomtel"), {Param::real(low), Param::real(high)});
    m.connect(in, 0, pomtel, 0);
  }
  // Sets the inport and runs one model step. The Status is returned so tests can check a refusal
  // instead of asserting success.
  host::Status step(double x) {
    m.setInport(in, {x});
    return m.step();
  }
  qiv::WInputVariable* variable() const { return chaintest::outputObject<qiv::WInputVariable>(m, pomtel); }

  Model m;
  int in;
  int pomtel;
};

// After each step m_value holds the new input, yet port 0's raw output stays equal to the first
// step's. The signal carries the same variable object, updated in place, rather than the number.
TEST(Pomtel, OffersItsVariableWithTheLastInputAtTheSameAddress) {
  PomtelModel p(-2, 3);
  ASSERT_TRUE(p.m.start().ok());
  // Both bounds are given, -2 and 3, so the universe is closed at both ends; 0.25 is an inner
  // point.
  const std::vector<double> inputs = {-2, 3, 0.25};
  std::vector<double> first;
  for (double x : inputs) {
    ASSERT_TRUE(p.step(x).ok()) << x;
    qiv::WInputVariable* v = p.variable();
    EXPECT_EQ(v->m_value, x);
    if (first.empty()) first = p.m.output(p.pomtel, 0);
    EXPECT_EQ(p.m.output(p.pomtel, 0), first);
  }
  const CVariable* variable = p.variable()->m_fuzzyVariable;
  EXPECT_STREQ(variable->m_name, "InputVar");
  EXPECT_EQ(variable->m_discretization, 301);
  EXPECT_EQ(variable->context().low, -2);
  EXPECT_EQ(variable->context().high, 3);
  // The caller owns the text typeName returns and releases it with free.
  char* type = variable->m_settings->typeName();
  EXPECT_STREQ(type, "linguistic");
  free(type);
  EXPECT_TRUE(p.m.terminate().ok());
}

TEST(Pomtel, RefusesInputsOutsideItsUniverse) {
  // A fresh model serves each value and first takes an accepted 1, so the refusal comes from
  // mdlOutputs on a running model. 3.0000001 lies just above high 3 and -2.5 below low -2; NaN and
  // infinity are refused too.
  for (double x : {3.0000001, -2.5, nan, std::numeric_limits<double>::infinity()}) {
    PomtelModel p(-2, 3);
    ASSERT_TRUE(p.m.start().ok());
    ASSERT_TRUE(p.step(1).ok());
    expectError(p.step(x), "pomtel", "mdlOutputs", "Value out of range");
  }
}

TEST(Pomtel, RefusesALowerBoundAboveTheUpperOrNotANumberAtStart) {
  // The three pairs are low above high, NaN as low and NaN as high. Each is refused once, at
  // mdlStart, before any step.
  for (auto bounds : {std::make_pair(1.0, 0.0), std::make_pair(nan, 1.0), std::make_pair(0.0, nan)}) {
    PomtelModel p(bounds.first, bounds.second);
    expectError(p.m.start(), "pomtel", "mdlStart", "Value out of range");
  }
}

// Equal bounds are accepted, giving the one-point universe [4, 4]. 4.000001 lies outside it.
TEST(Pomtel, AUniverseOfZeroWidthAcceptsOnlyItsOneValue) {
  PomtelModel p(4, 4);
  ASSERT_TRUE(p.m.start().ok());
  EXPECT_TRUE(p.step(4).ok());
  expectError(p.step(4.000001), "pomtel", "mdlOutputs", "Value out of range");
}

// The blocks of one library hand their nodes the inputs in one list kept
// from call to call: a node that throws leaves nothing behind for the next
// evaluation, and each block gets its own input.
TEST(Pomtel, BlocksOfOneLibraryEachTakeTheirOwnInputAfterARefusedOne) {
  Model m;
  const int in[2] = {m.addInport("x1", 1), m.addInport("x2", 1)};
  int pomtels[2];
  for (int i = 0; i < 2; ++i) {
    pomtels[i] = m.addBlock("pomtel" + std::to_string(i + 1), blockLibrary("pomtel"),
                            {Param::real(0), Param::real(1)});
    m.connect(in[i], 0, pomtels[i], 0);
  }
  const auto step = [&](double x1, double x2) {
    m.setInport(in[0], {x1});
    m.setInport(in[1], {x2});
    return m.step();
  };
  ASSERT_TRUE(m.start().ok());
  ASSERT_TRUE(step(0.25, 0.75).ok());
  // Only pomtel2 gets 2, which lies outside [0, 1]. The error names that block, not pomtel1.
  expectError(step(0.5, 2), "pomtel2", "mdlOutputs", "Value out of range");
  // The model starts again after the refused step.
  ASSERT_TRUE(m.start().ok());
  ASSERT_TRUE(step(0.5, 0.125).ok());
  // Each block reports its own new input: 0.5 and 0.125. The refused 2 has not shifted or replaced
  // what either block receives.
  EXPECT_EQ(chaintest::outputObject<qiv::WInputVariable>(m, pomtels[0])->m_value, 0.5);
  EXPECT_EQ(chaintest::outputObject<qiv::WInputVariable>(m, pomtels[1])->m_value, 0.125);
  EXPECT_TRUE(m.terminate().ok());
}

// The node keeps the last accepted value when it refuses one.
TEST(PomtelNode, KeepsTheLastValueWhenItRefusesOne) {
  // The node starts with m_value 0, the lower bound here.
  qiv::Pomtel node(0, 1);
  EXPECT_EQ(node.m_inputVariable->m_value, 0);
  qiv::WDouble x;
  x.m_value = 0.5;
  node.process({&x});
  x.m_value = 1.5;
  // 1.5 lies outside [0, 1]. The throw leaves m_value at the last accepted 0.5.
  EXPECT_THROW(node.process({&x}), std::runtime_error);
  EXPECT_EQ(node.m_inputVariable->m_value, 0.5);
}

TEST(PomtelNode, RefusesAWrongInputList) {
  qiv::Pomtel node(0, 1);
  qiv::WInputVariableVector other;
  // An empty list fails the count check. A list of one value of the wrong type fails the type
  // check, naming the expected type and the received one.
  EXPECT_EQ(thrownText([&] { node.process({}); }), "Wrong number of input values [class Pomtel]");
  EXPECT_EQ(thrownText([&] { node.process({&other}); }),
            "'N3qiv7WDoubleE' value expected. Received 'N3qiv20WInputVariableVectorE'");
}

}  // namespace
