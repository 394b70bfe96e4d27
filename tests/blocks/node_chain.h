// The chain's nodes driven directly in the test process, fed the way the
// blocks feed them, so that a test can look at the rule base between and
// after evaluations and compare method pointers with this process's tables.
#ifndef VOKT_NODE_CHAIN_H
#define VOKT_NODE_CHAIN_H

#include <memory>
#include <string>
#include <vector>

#include "bekrin.h"
#include "chain_model.h"
#include "defuzzyfication.h"
#include "dulmat.h"
#include "gastur.h"
#include "pomtel.h"

namespace chaintest {

// Everything of a chain after its rule source: the input-variable blocks,
// the inference, output-variable and defuzzification blocks.
struct NodeBranch {
  explicit NodeBranch(const chain::ChainSettings& s)
      : gastur(static_cast<int>(s.inference) - 1),
        dulmat(s.output.low, s.output.high),
        defuzzyfication(static_cast<int>(s.defuzzification) - 1) {
    for (const chain::Universe& u : s.inputs) pomtels.emplace_back(new qiv::Pomtel(u.low, u.high));
    variables.m_variables.assign(pomtels.size(), nullptr);
  }
  // One evaluation on the rules of `source`; returns the crisp output.
  double step(const qiv::Bekrin& source, const std::vector<double>& x) {
    for (size_t i = 0; i < pomtels.size(); ++i) {
      qiv::WDouble value;
      value.m_value = x[i];
      pomtels[i]->process({&value});
      variables.m_variables[i] = pomtels[i]->m_inputVariable;
    }
    gastur.process({source.m_rules, &variables});
    dulmat.process({gastur.m_inferenceSettings});
    defuzzyfication.process({dulmat.m_result});
    return defuzzyfication.m_output->m_value;
  }

  std::vector<std::unique_ptr<qiv::Pomtel>> pomtels;
  qiv::WInputVariableVector variables;
  qiv::Gastur gastur;
  qiv::Dulmat dulmat;
  qiv::Defuzzyfication defuzzyfication;
};

struct NodeChain : NodeBranch {
  explicit NodeChain(const chain::ChainSettings& s) : NodeBranch(s), rules(s.rulesPath) {}
  double step(const std::vector<double>& x) { return NodeBranch::step(rules, x); }
  CRuleBase& ruleBase() { return *rules.m_rules->m_ruleBase; }

  qiv::Bekrin rules;
};

}  // namespace chaintest

#endif
