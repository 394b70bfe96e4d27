// Times CRuleBase::evaluate on full controllers and counts the heap
// allocations of one call.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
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

// Linguistic terms from the low end of a context to the high end.
const char* const fiveTerms[] = {"ve sm", "sm", "me", "bi", "ve bi"};
const char* const sixTerms[] = {"ex sm", "ve sm", "sm", "bi", "ve bi", "ex bi"};
const char* const sevenTerms[] = {"ex sm", "ve sm", "sm", "me", "bi", "ve bi", "ex bi"};

void addVariable(CDynArray& list, const char* name, int grid) {
  list.setAtGrowing(list.m_nSize, new CVariable(strdup(name), new CLinguisticSettings(0, 1), grid));
}

// A complete controller: `inputs` antecedents on [0, 1] with `termCount`
// terms each, one rule per combination of terms whose consequent is the term
// at the mean of the antecedent terms' positions, one succedent on [0, 1]
// with 101 samples; perception-based logical deduction and the given
// defuzzification.
CRuleBase* makeController(int inputs, int termCount, const char* const* terms, DefuzzificationMethod defuzz) {
  CRuleBase* rb = new CRuleBase();
  for (int i = 0; i < inputs; ++i) addVariable(rb->m_antecedents, ("x" + std::to_string(i)).c_str(), 301);
  addVariable(rb->m_succedents, "y", 101);

  std::vector<int> combination(inputs, 0);
  int rules = 0;
  for (bool more = true; more; ++rules) {
    int sum = 0;
    for (int i = 0; i < inputs; ++i) {
      CTypedArray<int>& column = static_cast<CVariable*>(rb->m_antecedents.at(i))->m_ruleTerms;
      column.setAtGrowing(column.m_nSize, rb->internValue(terms[combination[i]], i));
      sum += combination[i];
    }
    CTypedArray<int>& column = static_cast<CVariable*>(rb->m_succedents.at(0))->m_ruleTerms;
    column.setAtGrowing(column.m_nSize, rb->internValue(terms[(sum + inputs / 2) / inputs], -1));
    more = false;
    for (int i = 0; i < inputs && !more; ++i) {
      if (++combination[i] < termCount)
        more = true;
      else
        combination[i] = 0;
    }
  }
  rb->m_fired = new char[rules]();
  rb->m_enabled = new char[rules];
  std::memset(rb->m_enabled, 1, rules);
  checkTerms(rb);
  rb->m_infMethod = LLogInfPreCrisp;
  rb->m_defuzzMethod = defuzz;
  return rb;
}

void evaluateController(benchmark::State& state, int inputs, int termCount, const char* const* terms,
                        DefuzzificationMethod defuzz) {
  CRuleBase* rb = makeController(inputs, termCount, terms, defuzz);
  // Inputs spread over the contexts, so that different rules fire.
  const int points = 64;
  std::vector<double> x(static_cast<size_t>(points) * inputs);
  for (size_t k = 0; k < x.size(); ++k) x[k] = static_cast<double>((k * 37) % 101) / 100;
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

}  // namespace

// The centre of gravity and the defuzzification of linguistic expressions.
static void BM_Evaluate_2x5_COG(benchmark::State& state) { evaluateController(state, 2, 5, fiveTerms, SimpleCOG); }
BENCHMARK(BM_Evaluate_2x5_COG);

static void BM_Evaluate_2x5_DEE(benchmark::State& state) { evaluateController(state, 2, 5, fiveTerms, DefuzVOKT); }
BENCHMARK(BM_Evaluate_2x5_DEE);

static void BM_Evaluate_3x7_COG(benchmark::State& state) { evaluateController(state, 3, 7, sevenTerms, SimpleCOG); }
BENCHMARK(BM_Evaluate_3x7_COG);

static void BM_Evaluate_3x7_DEE(benchmark::State& state) { evaluateController(state, 3, 7, sevenTerms, DefuzVOKT); }
BENCHMARK(BM_Evaluate_3x7_DEE);

// Growth with the number of rules: 4 inputs of 6 terms, 1296 rules.
static void BM_Evaluate_4x6_COG(benchmark::State& state) { evaluateController(state, 4, 6, sixTerms, SimpleCOG); }
BENCHMARK(BM_Evaluate_4x6_COG);
