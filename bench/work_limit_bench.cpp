// The costliest calls that the work limit admits: the time of one work unit
// in the shapes that make it dearest, and one whole call just under the
// limit in the dearest of them.
//
// In every shape every rule fires everywhere: the terms of the inputs and
// the conclusions are wide triangles, above 0 on the whole context. A
// reduced instance times the work of one point of a call (one inference and
// the defuzzification that smoothing runs there, or one fuzzy-input call on
// a small grid) and reports the time of a unit, `per_unit`: the limit times
// the dearest of these is the longest call admitted.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "inference_budget.h"
#include "rulebase.h"

namespace {

// A rule base of `inputs` antecedents on [0, 1] (grids of `inputSamples`)
// and one succedent on [0, 1] of `samples`. Rule r names term a(r mod
// `terms`) of every input and concludes c(r mod `conclusions`).
struct Shape {
  const char* inference;
  int inputs;
  int rules;
  int samples;
  int terms;
  int conclusions;
  int inputSamples;
};

// User terms p0, p1, ...: triangles with feet -1 and 2, at least 0.5 on the
// whole context, each with a peak of its own.
std::string wideTriangles(char prefix, int count) {
  std::ostringstream text;
  for (int j = 0; j < count; ++j)
    text << " UserTerm\n  name=" << prefix << j << "\n  type=triang\n  parameters= -1 "
         << static_cast<double>(j) / count << " 2\n End_UserTerm\n";
  return text.str();
}

std::string ruleText(const Shape& s) {
  std::ostringstream text;
  text << "TypeOfDescription=linguistic\nInfMethod=" << s.inference
       << "\nDefuzzMethod=Smooth Deffuz Ling Expr\nUseFuzzyFilter=false\nNumberOfAntecedentVariables="
       << s.inputs << "\nNumberOfSuccedentVariables=1\nNumberOfRules=" << s.rules << "\n";
  const std::string terms = wideTriangles('a', s.terms);
  for (int i = 1; i <= s.inputs; ++i)
    text << "AntVariable" << i << "\n name=x" << i
         << "\n settings=linguistic\n context=<0,1>\n discretization=" << s.inputSamples << "\n"
         << terms << "End_AntVariable" << i << "\n";
  text << "SucVariable1\n name=y\n settings=linguistic\n context=<0,1>\n discretization=" << s.samples << "\n"
       << wideTriangles('c', s.conclusions) << "End_SucVariable1\nRULES\n";
  for (int r = 0; r < s.rules; ++r) {
    for (int i = 0; i < s.inputs; ++i) text << " \"a" << r % s.terms << "\"";
    text << " | \"c" << r % s.conclusions << "\"\n";
  }
  text << "END_RULES\n";
  return text.str();
}

std::unique_ptr<CRuleBase> ruleBase(const Shape& s) {
  const std::string path = "/tmp/work_limit_bench_" + std::to_string(getpid()) + ".rules";
  std::ofstream(path) << ruleText(s);
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  try {
    rb->load(path.c_str());
  } catch (ESyntax* e) {
    std::fprintf(stderr, "%s\n", e->message != nullptr ? e->message : "the rule file does not load");
    std::exit(1);
  }
  std::remove(path.c_str());
  return rb;
}

// The time of one unit, from the units of one iteration.
benchmark::Counter perUnit(double units) {
  return benchmark::Counter(units,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The inputs in the middle of their contexts.
std::vector<double> middles(const Shape& s) { return std::vector<double>(s.inputs, 0.5); }

// One grid point of the smoothed defuzzification: the inference and the
// simple defuzzification of linguistic expressions.
void smoothingPoint(benchmark::State& state, Shape s) {
  std::unique_ptr<CRuleBase> rb = ruleBase(s);
  rb->m_defuzzMethod = SimpDefuzzLingExpression;
  double sum = 0;
  for (auto _ : state) {
    std::vector<double> x = middles(s);
    sum += rb->evaluate(x.data());
  }
  benchmark::DoNotOptimize(sum);
  state.counters["per_unit"] = perUnit(static_cast<double>(crispInferenceWork(*rb).units));
}

typedef CFuzzyDiscreteSet* (*FuzzyInputMethod)(CRuleBase*, CFuzzyDiscreteSet* const*);

// A fuzzy-input call with every input observed at every sample.
void fuzzyInput(benchmark::State& state, FuzzyInputMethod method, PointWork (*tupleWork)(CRuleBase&),
                Shape s) {
  std::unique_ptr<CRuleBase> rb = ruleBase(s);
  const std::vector<double> half(s.inputSamples, 0.5);
  CFuzzyDiscreteSet observation(s.inputSamples, half.data(), 0, 1);
  const std::vector<CFuzzyDiscreteSet*> inputs(s.inputs, &observation);
  double sum = 0;
  for (auto _ : state) {
    std::unique_ptr<CFuzzyDiscreteSet> result(method(rb.get(), inputs.data()));
    sum += result->m_membDeg[0];
  }
  benchmark::DoNotOptimize(sum);
  double tuples = 1;
  for (int i = 0; i < s.inputs; ++i) tuples *= s.inputSamples;
  state.counters["per_unit"] = perUnit(tuples * static_cast<double>(tupleWork(*rb).units));
}

const char cnf[] = "Fuzzy_Approximation-logical";
const char pbld[] = "Logical_Deduction";
const char dnfMinimum[] = "Fuzzy_Approximation-functional";
const char dnfProduct[] = "Fuzzy_Approximation-func_prod";
const char dnfLukasiewicz[] = "Fuzzy_Approximation-func_luk";

// The widest output that a rule file may have, with 100 conclusions of their
// own (80 MB of degrees to read at each point).
Shape wideOutput(const char* inference) { return {inference, 1, 100, 100000, 1, 100, 11}; }
// Many rules on a small output.
Shape manyRules(const char* inference) { return {inference, 1, 1000, 100, 1, 1, 11}; }
// Eight inputs of 100 terms each, read at every point.
Shape manyTerms(const char* inference) { return {inference, 8, 100, 2, 100, 1, 11}; }
// The least work at a point: what a point costs beside its rules.
Shape oneRule(const char* inference) { return {inference, 1, 1, 2, 1, 1, 11}; }
// Two inputs observed at all of 300 samples (90000 tuples), an output of
// 1000 samples.
Shape twoObservedInputs(int rules) { return {cnf, 2, rules, 1000, 1, rules, 300}; }
// Eight inputs of 100 terms observed at all of 4 samples (65536 tuples),
// 1000 rules.
Shape eightObservedInputs() { return {cnf, 8, 1000, 2, 100, 1, 4}; }

void implicationTuples(benchmark::State& state, Shape s) {
  fuzzyInput(state, LLogInfFuz, implicationTupleWork, s);
}
void conjunctionTuples(benchmark::State& state, Shape s) {
  fuzzyInput(state, LZadInfFuz, conjunctionTupleWork, s);
}

// The whole call: smoothing by the dearest shape per unit, DNF with the
// Lukasiewicz t-norm on the widest output, at resolution 2470: 1978 grid
// points of 10101680 units, 1.998 x 10^10 in all.
void wholeCallAtTheLimit(benchmark::State& state) {
  const Shape s = wideOutput(dnfLukasiewicz);
  std::unique_ptr<CRuleBase> rb = ruleBase(s);
  rb->m_smoothResolution = 2470;
  const double points = 1978;
  double sum = 0;
  for (auto _ : state) {
    std::vector<double> x = middles(s);
    try {
      sum += rb->evaluate(x.data());
    } catch (ESyntax* e) {
      state.SkipWithError(e->message);
      delete e;
      return;
    }
  }
  benchmark::DoNotOptimize(sum);
  const double units = points * static_cast<double>(crispInferenceWork(*rb).units);
  state.counters["units"] = units;
  state.counters["per_unit"] = perUnit(units);
}

}  // namespace

BENCHMARK_CAPTURE(smoothingPoint, CNF_wide_output, wideOutput(cnf))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothingPoint, PBLD_wide_output, wideOutput(pbld))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothingPoint, DNF_min_wide_output, wideOutput(dnfMinimum))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothingPoint, DNF_prod_wide_output, wideOutput(dnfProduct))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothingPoint, DNF_luk_wide_output, wideOutput(dnfLukasiewicz))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothingPoint, CNF_many_rules, manyRules(cnf))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(smoothingPoint, PBLD_many_rules, manyRules(pbld))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(smoothingPoint, DNF_luk_many_rules, manyRules(dnfLukasiewicz))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(smoothingPoint, CNF_many_terms, manyTerms(cnf))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(smoothingPoint, PBLD_many_terms, manyTerms(pbld))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(smoothingPoint, CNF_one_rule, oneRule(cnf))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(smoothingPoint, PBLD_one_rule, oneRule(pbld))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(implicationTuples, one_rule, twoObservedInputs(1))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(implicationTuples, 40_rules, twoObservedInputs(40))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(implicationTuples, many_inputs, eightObservedInputs())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(conjunctionTuples, 40_rules, twoObservedInputs(40))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(conjunctionTuples, many_inputs, eightObservedInputs())->Unit(benchmark::kMillisecond);
BENCHMARK(wholeCallAtTheLimit)->Iterations(1)->Unit(benchmark::kSecond);
