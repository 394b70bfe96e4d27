// Cost of one evaluation of the block chain on the simulation host against
// the rule base's own evaluation on the same rule base, contexts and methods.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "chain_model.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rb_write_record.h"

namespace {

const chain::ChainSettings& heater() {
  static const chain::ChainSettings settings =
      chain::settingsFromRuleFile(std::string(VOKT_EXAMPLES_DIR) + "/heater.rules");
  return settings;
}

// Inputs cycling over a grid of the heater's universes.
std::vector<double> inputAt(int k) { return {10.0 * (k % 11) / 10, 10.0 * (k % 7) / 6}; }

// The rule file with the chain's methods, its terms checked once.
std::unique_ptr<CRuleBase> loadedRuleBase() {
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  rb->load(heater().rulesPath.c_str());
  checkTerms(rb.get());
  rb->m_infMethod = inferenceMethodTable[static_cast<int>(heater().inference) - 1].method;
  rb->m_defuzzMethod = defuzzificationMethodTable[static_cast<int>(heater().defuzzification) - 1].method;
  return rb;
}

// All five blocks through the host; the output-variable block re-derives
// the term meanings when anything they depend on has changed.
void ChainStep(benchmark::State& state) {
  chain::Chain c(heater(), VOKT_MEX_DIR);
  if (!c.start().ok()) state.SkipWithError("the chain does not start");
  int k = 0;
  for (auto _ : state) {
    double y = 0;
    if (!c.step(inputAt(k++), y).ok()) state.SkipWithError("the chain failed");
    benchmark::DoNotOptimize(y);
  }
  c.terminate();
}
BENCHMARK(ChainStep);

void RuleBaseEvaluate(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = loadedRuleBase();
  int k = 0;
  for (auto _ : state) {
    std::vector<double> x = inputAt(k++);
    benchmark::DoNotOptimize(rb->evaluate(x.data()));
  }
}
BENCHMARK(RuleBaseEvaluate);

// The bare engine running the whole term check, then the evaluation.
void RuleBaseTermCheckAndEvaluate(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = loadedRuleBase();
  int k = 0;
  for (auto _ : state) {
    std::vector<double> x = inputAt(k++);
    checkTerms(rb.get());
    benchmark::DoNotOptimize(rb->evaluate(x.data()));
  }
}
BENCHMARK(RuleBaseTermCheckAndEvaluate);

// What the output-variable block pays at each evaluation when nothing the
// term check reads has changed: the comparison with the last check's record.
void TermCheckWhenUnchanged(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = loadedRuleBase();
  for (auto _ : state) checkTermsWhenChanged(rb.get());
}
BENCHMARK(TermCheckWhenUnchanged);

// What it pays when two output-variable blocks with different universes
// take turns on one rule base: every step finds other contexts.
void TermCheckOnAlternatingContexts(benchmark::State& state) {
  std::unique_ptr<CRuleBase> rb = loadedRuleBase();
  CInterval& input = rb->variableAt(0)->context();
  CInterval& output = rb->variableAt(~0)->context();
  int k = 0;
  for (auto _ : state) {
    const bool wide = k++ % 2;
    input = wide ? CInterval{0, 20} : CInterval{0, 10};
    output = wide ? CInterval{0, 200} : CInterval{0, 100};
    checkTermsWhenChanged(rb.get());
  }
}
BENCHMARK(TermCheckOnAlternatingContexts);

}  // namespace
