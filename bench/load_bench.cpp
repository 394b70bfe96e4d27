// Cost of reading a rule file whose rules each bring a term text of their
// own: one "about x" per rule, x distinct, on the blocks' 301-point grid.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "rulebase.h"

namespace {

std::string ruleFileText(int rules) {
  std::string text =
      "InfMethod=Logical_Deduction\n"
      "DefuzzMethod=ModifiedCenterOfGravity\n"
      "NumberOfAntecedentVariables=1\n"
      "NumberOfSuccedentVariables=1\n"
      "NumberOfRules=" +
      std::to_string(rules) +
      "\n"
      "AntVariable1\n name=x\n settings=linguistic\n context=<0," +
      std::to_string(rules) +
      ">\n discretization=301\nEnd_AntVariable1\n"
      "SucVariable1\n name=y\n settings=linguistic\n context=<0,1>\n discretization=301\n"
      "End_SucVariable1\n"
      "RULES\n";
  for (int r = 0; r < rules; ++r) text += " \"about " + std::to_string(r) + "\" | \"sm\"\n";
  return text + "END_RULES\n";
}

// The rule file in a temporary directory for the benchmark's length.
class TempRuleFile {
 public:
  explicit TempRuleFile(int rules)
      : m_path((std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
               "/load_bench_" + std::to_string(getpid()) + ".rules") {
    std::ofstream(m_path, std::ios::binary) << ruleFileText(rules);
  }
  ~TempRuleFile() { std::remove(m_path.c_str()); }
  const char* path() const { return m_path.c_str(); }

 private:
  std::string m_path;
};

void LoadDistinctTerms(benchmark::State& state) {
  const TempRuleFile file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CRuleBase rb;
    rb.load(file.path());
    benchmark::DoNotOptimize(rb.m_values.m_nSize);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LoadDistinctTerms)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
