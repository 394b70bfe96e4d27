// The example rule files over grids of their inputs, each with its own
// methods: every input fires a rule, and the heater's power never falls as
// either input grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rulebase.h"

namespace {

// The sentence by which an example's comment says that some of its inputs
// fire no rule, to show the answer then.
const char kMayFireNoRule[] = "Some inputs fire no rule, on purpose.";

// Points per input: every context end to end, bounds included; inputs past
// the second take fewer, so that a grid stays small.
int pointsPerInput(int input) { return input < 2 ? 101 : 11; }

// Point k of `points` over the context, both ends exact.
double gridValue(const CInterval& context, int k, int points) {
  return k == points - 1 ? context.high : context.low + (context.high - context.low) * k / (points - 1);
}

// Calls visit(x) at every point of the rule base's grid, the first input
// varying slowest.
void forEachGridPoint(const CRuleBase& rb, const std::function<void(const std::vector<double>&)>& visit) {
  const int inputs = rb.m_antecedents.m_nSize;
  std::vector<int> k(inputs, 0);
  std::vector<double> x(inputs);
  for (;;) {
    for (int i = 0; i < inputs; ++i) x[i] = gridValue(rb.variableAt(i)->context(), k[i], pointsPerInput(i));
    visit(x);
    int i = inputs - 1;
    while (i >= 0 && ++k[i] == pointsPerInput(i)) k[i--] = 0;
    if (i < 0) return;
  }
}

double evaluateAt(CRuleBase& rb, std::vector<double> x) { return rb.evaluate(x.data()); }

std::string pointText(const std::vector<double>& x) {
  std::ostringstream text;
  for (size_t i = 0; i < x.size(); ++i) text << (i ? ", " : "") << x[i];
  return text.str();
}

std::vector<std::string> exampleFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(VOKT_EXAMPLES_DIR))
    if (entry.path().extension() == ".rules") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ExampleGrid, EveryInputFiresARule) {
  const std::vector<std::string> files = exampleFiles();
  ASSERT_GE(files.size(), 10u);
  for (const std::string& file : files) {
    CRuleBase rb;
    rb.load(file.c_str());
    if (rb.m_description && std::strstr(rb.m_description, kMayFireNoRule)) continue;
    int silent = 0;
    int points = 0;
    std::string first;
    forEachGridPoint(rb, [&](const std::vector<double>& x) {
      ++points;
      evaluateAt(rb, x);
      if (rb.m_firedCount > 0) return;
      if (silent++ == 0) first = pointText(x);
    });
    EXPECT_EQ(0, silent) << file << ": no rule fires at " << silent << " of " << points
                         << " grid points, the first at (" << first << ")";
  }
}

// What rounding may take from the power: the centre of gravity of a fuzzy
// number is its centre to about 1e-13, however well its rule fits.
const double kRounding = 1e-9;

TEST(ExampleGrid, HeaterPowerNeverFallsAsErrorOrDropGrows) {
  CRuleBase heater;
  heater.load(VOKT_EXAMPLES_DIR "/heater.rules");
  const int n = pointsPerInput(0);
  std::vector<std::vector<double>> at;
  std::vector<double> power;
  forEachGridPoint(heater, [&](const std::vector<double>& x) {
    at.push_back(x);
    power.push_back(evaluateAt(heater, x));
  });
  ASSERT_EQ(static_cast<size_t>(n * n), power.size());
  int falls = 0;
  double worst = 0;
  std::string first;
  const auto step = [&](int from, int to) {
    const double fall = power[from] - power[to];
    if (fall <= kRounding) return;
    if (falls++ == 0) first = "(" + pointText(at[from]) + ") to (" + pointText(at[to]) + ")";
    worst = std::max(worst, fall);
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i + 1 < n) step(i * n + j, (i + 1) * n + j);
      if (j + 1 < n) step(i * n + j, i * n + j + 1);
    }
  EXPECT_EQ(0, falls) << "the power falls at " << falls << " steps, by up to " << worst << ", the first from "
                      << first;
}

}  // namespace
