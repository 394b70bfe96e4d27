// What the blocks reading objects refuse at their object inputs, in one table
// over the inference, output-variable and defuzzification blocks: a signal
// with another marker, and a wrapper of another class.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "chain_fixture.h"

namespace {

using host::Param;

// What is wired into an object input.
enum class Feed {
  Rules,              // the rule source on the heater example
  InputVariable,      // an input-variable block over [0, 10]
  InferenceSettings,  // an inference block on Rules and two InputVariables
  Marked,             // a model inport carrying a null object and the case's marker
};

struct ObjectInputCase {
  const char* name;
  const char* block;
  std::vector<double> params;
  std::vector<std::vector<Feed>> inputs;  // per input port, the feeds side by side
  double marker;                          // of every Marked feed
  const char* error;                      // of the block's first evaluation
};

void PrintTo(const ObjectInputCase& c, std::ostream* os) { *os << c.name; }

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kBadMarker = "Bad magic number.";

const ObjectInputCase kCases[] = {
    {"GasturMarkerOnSecondInput",
     "gastur",
     {2},
     {{Feed::Rules}, {Feed::InputVariable, Feed::Marked}},
     314159265355.5,
     kBadMarker},
    {"GasturMarkerOnBothInputs", "gastur", {2}, {{Feed::Marked}, {Feed::Marked}}, kNaN, kBadMarker},
    {"DulmatMarker", "dulmat", {0, 1}, {{Feed::Marked}}, 0.0, kBadMarker},
    {"DefuzzyficationMarker", "defuzzyfication", {1}, {{Feed::Marked}}, -314159265355.0, kBadMarker},
    {"GasturInputVariableWhereTheRulesBelong",
     "gastur",
     {2},
     {{Feed::InputVariable}, {Feed::InputVariable}},
     0,
     "'N3qiv6WRulesE' value expected. Received 'N3qiv14WInputVariableE'"},
    {"DulmatRulesWhereInferenceSettingsBelong",
     "dulmat",
     {0, 1},
     {{Feed::Rules}},
     0,
     "'N3qiv18WInferenceSettingsE' value expected. Received 'N3qiv6WRulesE'"},
    {"DefuzzyficationInferenceSettingsWhereTheResultBelongs",
     "defuzzyfication",
     {1},
     {{Feed::InferenceSettings}},
     0,
     "'N3qiv16WInferenceResultE' value expected. Received 'N3qiv18WInferenceSettingsE'"},
};

class ObjectInputs : public testing::TestWithParam<ObjectInputCase> {
 protected:
  // Adds `block` with its input ports fed as listed; returns its id.
  int addFed(const std::string& block, const std::vector<double>& params,
             const std::vector<std::vector<Feed>>& inputs) {
    std::vector<Param> values;
    for (double p : params) values.push_back(Param::real(p));
    const int id = m.addBlock(block, blockLibrary(block), std::move(values));
    for (size_t port = 0; port < inputs.size(); ++port)
      for (Feed feed : inputs[port]) m.connect(add(feed), 0, id, static_cast<int>(port));
    return id;
  }

  // Adds what `feed` names; returns the block whose output 0 carries it.
  int add(Feed feed) {
    switch (feed) {
      case Feed::Rules:
        return m.addBlock("bekrin", blockLibrary("bekrin"),
                          {Param::text(chaintest::example("heater.rules"))});
      case Feed::InputVariable: {
        const int pomtel = addFed("pomtel", {0, 10}, {});
        m.connect(m.addInport("x", 1), 0, pomtel, 0);
        return pomtel;
      }
      case Feed::InferenceSettings:
        return addFed("gastur", {2}, {{Feed::Rules}, {Feed::InputVariable, Feed::InputVariable}});
      case Feed::Marked:
        break;
    }
    const int in = m.addInport("signal", 2);
    m.setInport(in, {0.0, GetParam().marker});
    return in;
  }

  host::Model m;
};

TEST_P(ObjectInputs, RefusesTheInputAtTheEvaluation) {
  const ObjectInputCase& c = GetParam();
  addFed(c.block, c.params, c.inputs);
  ASSERT_TRUE(m.start().ok());
  expectError(m.step(), c.block, "mdlOutputs", c.error);
}

INSTANTIATE_TEST_SUITE_P(ChainBlocks, ObjectInputs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ObjectInputCase>& info) { return info.param.name; });

}  // namespace
