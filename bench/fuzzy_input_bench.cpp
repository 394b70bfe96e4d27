// Times the fuzzy-input inference methods, one call each, on rule bases of
// one and two antecedents with grids of 301 samples.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "rulebase.h"
#include "universe.h"

namespace {

const int grid = 301;
const char* const terms[] = {"ex sm", "ve sm", "sm", "me", "bi", "ve bi", "ex bi"};
const int termCount = sizeof terms / sizeof *terms;

// `inputs` antecedents and one succedent on [0, 1], linguistic, 301 samples
// each; one rule per combination of the seven terms, whose consequent is the
// term at the rounded mean position of its antecedent terms.
std::unique_ptr<CRuleBase> ruleBase(int inputs) {
  std::vector<std::string> names;
  std::vector<int> roles;
  for (int i = 0; i < inputs; ++i) {
    names.push_back("x" + std::to_string(i));
    roles.push_back(0);
  }
  names.push_back("y");
  roles.push_back(1);
  std::vector<const char*> nameTexts;
  for (const std::string& name : names) nameTexts.push_back(name.c_str());
  const CUniverse contexts(0, 1, inputs + 1);
  std::unique_ptr<CRuleBase> rb(new CRuleBase(inputs, 1, nameTexts.data(), roles.data(), &contexts, grid));
  RuleRowList rows;
  const int rules = static_cast<int>(std::pow(termCount, inputs));
  for (int r = 0; r < rules; ++r) {
    RuleRow row;
    int rest = r, sum = 0;
    for (int i = 0; i < inputs; ++i) {
      row.terms.push_back(terms[rest % termCount]);
      sum += rest % termCount;
      rest /= termCount;
    }
    row.terms.push_back(terms[(2 * sum + inputs) / (2 * inputs)]);
    rows.add(row);
  }
  rb->setRuleRows(rows);
  return rb;
}

// A triangle on the grid of [0, 1], 1 at `peak`, `width` wide at its base.
std::unique_ptr<CFuzzyDiscreteSet> triangle(double peak, double width) {
  std::vector<double> mu(grid);
  for (int t = 0; t < grid; ++t) {
    const double x = static_cast<double>(t) / (grid - 1);
    mu[t] = std::max(0.0, 1 - std::fabs(x - peak) / (width / 2));
  }
  return std::unique_ptr<CFuzzyDiscreteSet>(new CFuzzyDiscreteSet(grid, mu.data(), 0, 1));
}

typedef CFuzzyDiscreteSet* (*FuzzyInputMethod)(CRuleBase*, CFuzzyDiscreteSet* const*);

// Observations are triangles `width` wide whose peaks move over the
// contexts from call to call.
void infer(benchmark::State& state, FuzzyInputMethod method, int inputs, double width) {
  std::unique_ptr<CRuleBase> rb = ruleBase(inputs);
  const int points = 16;
  std::vector<std::unique_ptr<CFuzzyDiscreteSet>> observations;
  for (int p = 0; p < points * inputs; ++p) observations.push_back(triangle(((p * 37) % 101) / 100.0, width));
  std::vector<CFuzzyDiscreteSet*> arguments(inputs);
  int point = 0;
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < inputs; ++i) arguments[i] = observations[point * inputs + i].get();
    CFuzzyDiscreteSet* result = method(rb.get(), arguments.data());
    sum += result->m_membDeg[grid / 2];
    delete result;
    point = (point + 1) % points;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rules"] = rb->ruleCount();
}

const double tenth = 0.1;
// Wide enough to cover every sample wherever its peak lies.
const double everywhere = 4;

}  // namespace

BENCHMARK_CAPTURE(infer, LLogInfFuz_1_tenth, LLogInfFuz, 1, tenth)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(infer, LLogInfFuz_2_tenth, LLogInfFuz, 2, tenth)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(infer, LZadInfFuz_1_tenth, LZadInfFuz, 1, tenth)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(infer, LZadInfFuz_2_tenth, LZadInfFuz, 2, tenth)->Unit(benchmark::kMicrosecond);
// The whole grid observed: 301 x 301 tuples.
BENCHMARK_CAPTURE(infer, LLogInfFuz_2_everywhere, LLogInfFuz, 2, everywhere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(infer, LZadInfFuz_2_everywhere, LZadInfFuz, 2, everywhere)->Unit(benchmark::kMicrosecond);
