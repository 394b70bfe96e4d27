// The work limit's measure against the time it stands for: each benchmark
// runs whole calls of a method that evaluates the rules at many points
// (smoothed defuzzification, in the library and in smoothed steps of the
// block chain; fuzzy-input inference) and reports beside the time of a call
// the work units that the measure counts for it (`units`), its points and
// rule firings, and the time of one unit (`per_unit`). The shapes: ordinary
// rule bases, in which a few rules fire at each point; rule bases whose
// every rule fires everywhere; wide outputs; many rules, terms or inputs of
// which none fires. WORK_LIMIT times the dearest per_unit is the longest
// call admitted, and `dearestAdmittedCall` runs one whole call just under
// the limit in the shape dearest per unit.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chain_model.h"
#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "inference_budget.h"
#include "rulebase.h"

namespace {

// How the antecedent terms lie on their contexts <0,1>.
enum class Terms {
  wide,       // above 0 everywhere: every rule fires everywhere
  partition,  // peaks spread evenly, feet at the neighbours' peaks: two terms above 0 at most
  low         // near the low end only: no rule fires around the middle
};

// A rule base of `inputs` antecedents (grids of `inputSamples`) with `terms`
// user terms each, and one succedent of `samples` with `conclusions` wide
// terms. Rule r names term digit i of r in base `terms` of input i and
// concludes c(r mod `conclusions`).
struct Shape {
  const char* inference;
  int inputs;
  int rules;
  int samples;
  int terms;
  Terms lie;
  int conclusions;
  int inputSamples;
};

std::string triangle(char prefix, int j, double low, double peak, double high) {
  std::ostringstream text;
  text << " UserTerm\n  name=" << prefix << j << "\n  type=triang\n  parameters= " << low << " " << peak
       << " " << high << "\n End_UserTerm\n";
  return text.str();
}

std::string userTerms(char prefix, int count, Terms lie) {
  std::string text;
  for (int j = 0; j < count; ++j) {
    const double step = 1.0 / (count > 1 ? count - 1 : 1);
    if (lie == Terms::wide) text += triangle(prefix, j, -1, static_cast<double>(j) / count, 2);
    if (lie == Terms::partition) text += triangle(prefix, j, (j - 1) * step, j * step, (j + 1) * step);
    if (lie == Terms::low) text += triangle(prefix, j, 0, 0.01 * j / count, 0.02);
  }
  return text;
}

std::string ruleText(const Shape& s) {
  std::ostringstream text;
  text << "TypeOfDescription=linguistic\nInfMethod=" << s.inference
       << "\nDefuzzMethod=Smooth Deffuz Ling Expr\nUseFuzzyFilter=false\nNumberOfAntecedentVariables="
       << s.inputs << "\nNumberOfSuccedentVariables=1\nNumberOfRules=" << s.rules << "\n";
  const std::string terms = userTerms('a', s.terms, s.lie);
  for (int i = 1; i <= s.inputs; ++i)
    text << "AntVariable" << i << "\n name=x" << i
         << "\n settings=linguistic\n context=<0,1>\n discretization=" << s.inputSamples << "\n"
         << terms << "End_AntVariable" << i << "\n";
  text << "SucVariable1\n name=y\n settings=linguistic\n context=<0,1>\n discretization=" << s.samples << "\n"
       << userTerms('c', s.conclusions, Terms::wide) << "End_SucVariable1\nRULES\n";
  for (int r = 0; r < s.rules; ++r) {
    for (int i = 0, rest = r; i < s.inputs; ++i, rest /= s.terms) text << " \"a" << rest % s.terms << "\"";
    text << " | \"c" << r % s.conclusions << "\"\n";
  }
  text << "END_RULES\n";
  return text.str();
}

// The shape's rule file, removed at the end.
struct RuleFile {
  explicit RuleFile(const Shape& s) : path("/tmp/work_limit_bench_" + std::to_string(getpid()) + ".rules") {
    std::ofstream(path) << ruleText(s);
  }
  ~RuleFile() { std::remove(path.c_str()); }
  const std::string path;
};

std::unique_ptr<CRuleBase> ruleBase(const Shape& s) {
  const RuleFile file(s);
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  try {
    rb->load(file.path.c_str());
  } catch (ESyntax* e) {
    std::fprintf(stderr, "%s\n", e->message != nullptr ? e->message : "the rule file does not load");
    std::exit(1);
  }
  return rb;
}

// Ends the benchmark with the refusal's message; false when there was none.
template <typename Call>
bool refused(benchmark::State& state, Call call) {
  try {
    call();
    return false;
  } catch (ESyntax* e) {
    state.SkipWithError(e->message);
    delete e;
    return true;
  }
}

// The measure's units for a call and the time of one.
void reportUnits(benchmark::State& state, const GridWork& work) {
  const double units = work.total.approximate();
  state.counters["points"] = work.points.approximate();
  state.counters["firings"] = work.firings.approximate();
  state.counters["units"] = units;
  state.counters["per_unit"] =
      benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Whole smoothed calls at `resolution` with the inputs at `at`.
void smoothing(benchmark::State& state, Shape s, int resolution, double at) {
  std::unique_ptr<CRuleBase> rb = ruleBase(s);
  rb->m_smoothResolution = resolution;
  const std::vector<double> x(s.inputs, at);
  double sum = 0;
  for (auto _ : state) {
    std::vector<double> inputs = x;
    if (refused(state, [&] { sum += rb->evaluate(inputs.data()); })) return;
  }
  benchmark::DoNotOptimize(sum);
  reportUnits(state, smoothingWork(rb.get(), x.data()));
}

// Whole smoothed steps of the block chain at `resolution` with the inputs
// at `at`: its defuzzification block runs another library's copy of the
// inference method.
void chainSmoothing(benchmark::State& state, Shape s, int resolution, double at) {
  const RuleFile file(s);
  chain::Chain c(chain::settingsFromRuleFile(file.path), VOKT_MEX_DIR);
  if (!c.start().ok() || !c.check().ok()) {
    state.SkipWithError("the chain does not start");
    return;
  }
  CRuleBase* rb = c.ruleBase();
  rb->m_smoothResolution = resolution;
  const std::vector<double> x(s.inputs, at);
  for (auto _ : state) {
    double y = 0;
    const host::Status status = c.step(x, y);
    if (!status.ok()) {
      state.SkipWithError(status.message().c_str());
      break;
    }
    benchmark::DoNotOptimize(y);
  }
  reportUnits(state, smoothingWork(rb, x.data()));
  c.terminate();
}

typedef CFuzzyDiscreteSet* (*FuzzyInputMethod)(CRuleBase*, CFuzzyDiscreteSet* const*);

// Whole fuzzy-input calls with every input observed at every sample.
void fuzzyInput(benchmark::State& state, FuzzyInputMethod method, const WorkModel& model, Shape s) {
  std::unique_ptr<CRuleBase> rb = ruleBase(s);
  const std::vector<double> half(s.inputSamples, 0.5);
  CFuzzyDiscreteSet observation(s.inputSamples, half.data(), 0, 1);
  const std::vector<CFuzzyDiscreteSet*> inputs(s.inputs, &observation);
  double sum = 0;
  for (auto _ : state) {
    if (refused(state, [&] {
          std::unique_ptr<CFuzzyDiscreteSet> result(method(rb.get(), inputs.data()));
          sum += result->m_membDeg[0];
        }))
      return;
  }
  benchmark::DoNotOptimize(sum);
  reportUnits(state, fuzzyInputWork(rb.get(), inputs.data(), model));
}

void implication(benchmark::State& state, Shape s) {
  fuzzyInput(state, LLogInfFuz, implicationTupleModel, s);
}
void conjunction(benchmark::State& state, Shape s) {
  fuzzyInput(state, LZadInfFuz, conjunctionTupleModel, s);
}

const char cnf[] = "Fuzzy_Approximation-logical";
const char pbld[] = "Logical_Deduction";
const char dnfMinimum[] = "Fuzzy_Approximation-functional";
const char dnfProduct[] = "Fuzzy_Approximation-func_prod";
const char dnfLukasiewicz[] = "Fuzzy_Approximation-func_luk";

// Ordinary rule bases: a grid of `terms` terms per input, two or fewer of
// them above 0 at a point, on an output of 301 samples.
Shape ordinary(const char* inference, int inputs, int terms) {
  int rules = 1;
  for (int i = 0; i < inputs; ++i) rules *= terms;
  return {inference, inputs, rules, 301, terms, Terms::partition, terms, 11};
}
// One rule firing around the low ends of its inputs.
Shape oneRule(const char* inference, int inputs, int samples) {
  return {inference, inputs, 1, samples, 1, Terms::wide, 1, 11};
}
// Every rule firing everywhere, with a hundred conclusions (the most that a
// variable may have).
Shape everyRule(const char* inference, int inputs, int rules, int samples) {
  return {inference, inputs, rules, samples, 1, Terms::wide, rules < 100 ? rules : 100, 11};
}
// The widest output that a rule file may have.
Shape wideOutput(const char* inference, int rules, int conclusions) {
  return {inference, 1, rules, 100000, 1, Terms::wide, conclusions, 11};
}
// Rules that do not fire around the middle: many, or of many terms.
Shape silentRules(int inputs, int rules, int terms) {
  return {cnf, inputs, rules, 2, terms, Terms::low, 1, 11};
}
// Fuzzy inputs observed at all of `inputSamples` samples.
Shape observed(int inputs, int rules, int terms, Terms lie, int samples, int inputSamples) {
  return {cnf, inputs, rules, samples, terms, lie, rules < 100 ? rules : 100, inputSamples};
}

// The whole call just under the limit in the shape dearest per unit:
// LLogInfFuz with one rule that fires everywhere on an output of 101
// samples, on two inputs observed at all of as many samples as the limit
// admits.
void dearestAdmittedCall(benchmark::State& state) {
  const auto shape = [](int samples) { return observed(2, 1, 1, Terms::wide, 101, samples); };
  const auto units = [&](int samples) {
    std::unique_ptr<CRuleBase> rb = ruleBase(shape(samples));
    const std::vector<double> half(samples, 0.5);
    CFuzzyDiscreteSet observation(samples, half.data(), 0, 1);
    const std::vector<CFuzzyDiscreteSet*> inputs(2, &observation);
    return fuzzyInputWork(rb.get(), inputs.data(), implicationTupleModel).total;
  };
  int admitted = 2;
  for (int step = 1 << 16; step > 0; step /= 2)
    if (!(units(admitted + step) > static_cast<uint64_t>(WORK_LIMIT))) admitted += step;
  state.counters["samples"] = admitted;
  implication(state, shape(admitted));
}

}  // namespace

// Smoothing, ordinary rule bases.
BENCHMARK_CAPTURE(smoothing, CNF_2x7_terms, ordinary(cnf, 2, 7), 100, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, PBLD_2x7_terms, ordinary(pbld, 2, 7), 100, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_min_2x7_terms, ordinary(dnfMinimum, 2, 7), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_luk_2x7_terms, ordinary(dnfLukasiewicz, 2, 7), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, CNF_3x5_terms, ordinary(cnf, 3, 5), 40, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, PBLD_3x5_terms, ordinary(pbld, 3, 5), 40, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_min_3x5_terms, ordinary(dnfMinimum, 3, 5), 40, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_prod_3x5_terms, ordinary(dnfProduct, 3, 5), 40, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, PBLD_4_inputs_one_rule, oneRule(pbld, 4, 301), 30, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, PBLD_5_inputs_one_rule_low_ends, oneRule(pbld, 5, 11), 40, 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, CNF_5_inputs_one_rule_low_ends, oneRule(cnf, 5, 11), 40, 0)
    ->Unit(benchmark::kMillisecond);
// Smoothing, every rule firing everywhere.
BENCHMARK_CAPTURE(smoothing, CNF_every_rule, everyRule(cnf, 1, 1000, 101), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, PBLD_every_rule, everyRule(pbld, 1, 1000, 101), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_min_every_rule, everyRule(dnfMinimum, 1, 1000, 101), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_prod_every_rule, everyRule(dnfProduct, 1, 1000, 101), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_luk_every_rule, everyRule(dnfLukasiewicz, 1, 1000, 101), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, CNF_every_rule_2_inputs, everyRule(cnf, 2, 100, 1001), 20, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_luk_every_rule_2_inputs, everyRule(dnfLukasiewicz, 2, 100, 1001), 20, 0.5)
    ->Unit(benchmark::kMillisecond);
// Smoothing, wide outputs.
BENCHMARK_CAPTURE(smoothing, CNF_wide_output, wideOutput(cnf, 100, 100), 5, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, PBLD_wide_output, wideOutput(pbld, 100, 100), 5, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_min_wide_output, wideOutput(dnfMinimum, 100, 100), 5, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_prod_wide_output, wideOutput(dnfProduct, 100, 100), 5, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, DNF_luk_wide_output, wideOutput(dnfLukasiewicz, 100, 100), 5, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, CNF_wide_output_one_conclusion, wideOutput(cnf, 100, 1), 5, 0.5)
    ->Unit(benchmark::kMillisecond);
// Smoothing, rules that do not fire.
BENCHMARK_CAPTURE(smoothing, CNF_silent_rules, silentRules(1, 200000, 1), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, CNF_silent_rules_3_inputs, silentRules(3, 1000, 10), 20, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, CNF_silent_terms, silentRules(2, 10000, 100), 20, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smoothing, CNF_silent_8_inputs, silentRules(8, 100, 100), 3, 0.5)
    ->Unit(benchmark::kMillisecond);
// Smoothing in the block chain.
BENCHMARK_CAPTURE(chainSmoothing, PBLD_3x5_terms, ordinary(pbld, 3, 5), 40, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chainSmoothing, CNF_3x5_terms, ordinary(cnf, 3, 5), 40, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chainSmoothing, DNF_luk_2x7_terms, ordinary(dnfLukasiewicz, 2, 7), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chainSmoothing, PBLD_5_inputs_one_rule_low_ends, oneRule(pbld, 5, 11), 40, 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chainSmoothing, CNF_every_rule, everyRule(cnf, 1, 1000, 101), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chainSmoothing, DNF_min_wide_output, wideOutput(dnfMinimum, 100, 100), 5, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chainSmoothing, CNF_silent_rules, silentRules(1, 100000, 1), 100, 0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chainSmoothing, CNF_silent_rules_3_inputs, silentRules(3, 30000, 40), 10, 0.5)
    ->Unit(benchmark::kMillisecond);
// Fuzzy-input inference.
BENCHMARK_CAPTURE(implication, ordinary, observed(2, 25, 5, Terms::partition, 301, 101))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(implication, ordinary_3_inputs, observed(3, 27, 3, Terms::partition, 301, 31))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(implication, one_rule, observed(2, 1, 1, Terms::wide, 101, 1001))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(implication, every_rule, observed(2, 40, 1, Terms::wide, 1000, 100))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(implication, wide_output, observed(1, 10, 1, Terms::wide, 100000, 100))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(implication, many_inputs, observed(8, 1000, 100, Terms::wide, 2, 4))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(conjunction, one_rule, observed(2, 1, 1, Terms::wide, 101, 2001))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(conjunction, every_rule, observed(2, 40, 1, Terms::wide, 1000, 300))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(conjunction, many_inputs, observed(8, 1000, 100, Terms::wide, 2, 4))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(dearestAdmittedCall)->Iterations(1)->Unit(benchmark::kSecond);
