// Times CRuleBase::evaluate on full controllers read from rule files and
// counts the heap allocations of one call.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "esyntax.h"
#include "rulebase.h"

namespace {

size_t allocations = 0;

}  // namespace

// Counting replacements of the global allocation functions (kept out of line,
// so that the compiler does not pair inlined calls of them).
[[gnu::noinline]] void* operator new(size_t size) {
  ++allocations;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// Linguistic terms from the low end of a context to the high end, by count.
std::vector<std::string> linguisticTerms(int count) {
  switch (count) {
    case 5:
      return {"ve sm", "sm", "me", "bi", "ve bi"};
    case 6:
      return {"ex sm", "ve sm", "sm", "bi", "ve bi", "ex bi"};
    default:
      return {"ex sm", "ve sm", "sm", "me", "bi", "ve bi", "ex bi"};
  }
}

// User terms t0, t1, ...: triangles with peaks evenly spread over [0, 1],
// each reaching 0 at its neighbours' peaks.
std::string userTriangles(int count) {
  std::ostringstream text;
  text.precision(17);
  const double h = 1.0 / (count - 1);
  for (int j = 0; j < count; ++j)
    text << " UserTerm\n  name=t" << j << "\n  type=triang\n  parameters= " << j * h - h << " " << j * h
         << " " << j * h + h << "\n End_UserTerm\n";
  return text.str();
}

enum Terms { Linguistic, Triangles };

// A complete controller: `inputs` antecedents on [0, 1] with `termCount`
// terms each (grids of 301 samples), one rule per combination of terms whose
// consequent is the term at the rounded mean position of the antecedent
// terms, one succedent on [0, 1] with 101 samples; the named inference and
// defuzzification.
std::string controllerText(int inputs, int termCount, Terms terms, const char* inference,
                           const char* defuzzification) {
  const std::vector<std::string> names = linguisticTerms(termCount);
  auto term = [&](int j) { return terms == Linguistic ? names[j] : "t" + std::to_string(j); };
  const std::string userTerms = terms == Triangles ? userTriangles(termCount) : "";
  int rules = 1;
  for (int i = 0; i < inputs; ++i) rules *= termCount;

  std::ostringstream text;
  text << "TypeOfDescription=linguistic\nInfMethod=" << inference << "\nDefuzzMethod=" << defuzzification
       << "\nUseFuzzyFilter=false\n\nNumberOfAntecedentVariables=" << inputs
       << "\nNumberOfSuccedentVariables=1\nNumberOfRules=" << rules << "\n\n";
  for (int i = 0; i < inputs; ++i)
    text << "AntVariable" << i + 1 << "\n name=x" << i
         << "\n settings=linguistic\n context=<0,1>\n discretization=301\n"
         << userTerms << "End_AntVariable" << i + 1 << "\n\n";
  text << "SucVariable1\n name=y\n settings=linguistic\n context=<0,1>\n discretization=101\n"
       << userTerms << "End_SucVariable1\n\nRULES\n";
  for (int r = 0; r < rules; ++r) {
    int rest = r, sum = 0;
    for (int i = 0; i < inputs; ++i) {
      const int j = rest % termCount;
      rest /= termCount;
      sum += j;
      text << " \"" << term(j) << "\"";
    }
    text << " | \"" << term((2 * sum + inputs) / (2 * inputs)) << "\"\n";
  }
  text << "END_RULES\n";
  return text.str();
}

CRuleBase* loadRuleFile(const std::string& path) {
  CRuleBase* rb = new CRuleBase();
  try {
    rb->load(path.c_str());
  } catch (ESyntax* e) {
    std::fprintf(stderr, "%s\n", e->message != nullptr ? e->message : "the rule file does not load");
    std::exit(1);
  }
  return rb;
}

CRuleBase* loadController(const std::string& text) {
  const std::string path = "/tmp/evaluate_bench_" + std::to_string(getpid()) + ".rules";
  std::ofstream(path) << text;
  CRuleBase* rb = loadRuleFile(path);
  std::remove(path.c_str());
  return rb;
}

// Times evaluate on rb, and deletes it.
void timeEvaluate(benchmark::State& state, CRuleBase* rb) {
  const int inputs = rb->m_antecedents.m_nSize;
  // Inputs spread over the contexts, so that different rules fire.
  const int points = 64;
  std::vector<double> x(static_cast<size_t>(points) * inputs);
  for (size_t k = 0; k < x.size(); ++k) {
    const CInterval& context = rb->variableAt(static_cast<int>(k % inputs))->context();
    x[k] = context.low + (context.high - context.low) * static_cast<double>((k * 37) % 101) / 100;
  }
  std::vector<double> arguments(inputs);

  double sum = 0;
  int point = 0;
  auto evaluateNext = [&] {
    std::memcpy(arguments.data(), &x[static_cast<size_t>(point) * inputs], sizeof(double) * inputs);
    sum += rb->evaluate(arguments.data());
    point = (point + 1) % points;
  };
  for (int k = 0; k < points; ++k) evaluateNext();  // sizes the reused scratch storage
  size_t before = allocations;
  for (auto _ : state) evaluateNext();
  benchmark::DoNotOptimize(sum);
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
  state.counters["rules"] = rb->ruleCount();
  delete rb;
}

const char pbld[] = "Logical_Deduction";
const char cnf[] = "Fuzzy_Approximation-logical";
const char dnfMinimum[] = "Fuzzy_Approximation-functional";

void evaluateController(benchmark::State& state, int inputs, int termCount, Terms terms,
                        const char* defuzzification, const char* inference = pbld) {
  timeEvaluate(state, loadController(controllerText(inputs, termCount, terms, inference, defuzzification)));
}

// An example rule file of the project.
void evaluateExample(benchmark::State& state, const char* name) {
  timeEvaluate(state, loadRuleFile(std::string(VOKT_EXAMPLES_DIR "/") + name));
}

const char cog[] = "SimpleCenterOfGravity";
const char dee[] = "DefuzzLingExpression";
const char smooth[] = "Smooth Deffuz Ling Expr";

}  // namespace

// Grids of 2 x 5 and 3 x 7 terms, with both defuzzifications; user
// triangles in place of the linguistic terms.
BENCHMARK_CAPTURE(evaluateController, 2x5_COG, 2, 5, Linguistic, cog);
BENCHMARK_CAPTURE(evaluateController, 2x5_DEE, 2, 5, Linguistic, dee);
BENCHMARK_CAPTURE(evaluateController, 2x5_COG_triangles, 2, 5, Triangles, cog);
BENCHMARK_CAPTURE(evaluateController, 2x5_DEE_triangles, 2, 5, Triangles, dee);
BENCHMARK_CAPTURE(evaluateController, 3x7_COG, 3, 7, Linguistic, cog);
BENCHMARK_CAPTURE(evaluateController, 3x7_DEE, 3, 7, Linguistic, dee);
// The fuzzy approximations with centre of gravity: CNF, and DNF with the minimum.
BENCHMARK_CAPTURE(evaluateController, 2x5_CNF_COG, 2, 5, Linguistic, cog, cnf);
BENCHMARK_CAPTURE(evaluateController, 2x5_DNF_min_COG, 2, 5, Linguistic, cog, dnfMinimum);
BENCHMARK_CAPTURE(evaluateController, 3x7_CNF_COG, 3, 7, Linguistic, cog, cnf);
BENCHMARK_CAPTURE(evaluateController, 3x7_DNF_min_COG, 3, 7, Linguistic, cog, dnfMinimum);
// Growth with the number of rules: 3 x 5 (125 rules), 4 x 6 (1296 rules).
BENCHMARK_CAPTURE(evaluateController, 3x5_COG, 3, 5, Linguistic, cog);
BENCHMARK_CAPTURE(evaluateController, 4x6_COG, 4, 6, Linguistic, cog);
// The smoothed defuzzification: 81 inferences per call for one antecedent,
// 81 x 81 for two.
BENCHMARK_CAPTURE(evaluateController, 1x5_Smooth, 1, 5, Linguistic, smooth);
BENCHMARK_CAPTURE(evaluateController, 2x5_Smooth, 2, 5, Linguistic, smooth);
// Takagi-Sugeno inference: 2 inputs, 5 rules.
BENCHMARK_CAPTURE(evaluateExample, irrigation_TS, "irrigation.rules");
