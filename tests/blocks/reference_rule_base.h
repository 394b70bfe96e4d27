// The rule file of a chain read here and fitted as the output-variable block
// fits it, with the chain's methods: what the chain's output is checked
// against.
#ifndef VOKT_REFERENCE_RULE_BASE_H
#define VOKT_REFERENCE_RULE_BASE_H

#include <memory>
#include <vector>

#include "chain_model.h"
#include "inference.h"
#include "rb_write.h"
#include "rulebase.h"

namespace chaintest {

class ReferenceRuleBase {
 public:
  // With checkEveryStep, every evaluation runs the whole term check first.
  explicit ReferenceRuleBase(const chain::ChainSettings& s, bool checkEveryStep = false)
      : m_rb(new CRuleBase), m_checkEveryStep(checkEveryStep) {
    m_rb->load(s.rulesPath.c_str());
    for (size_t i = 0; i < s.inputs.size(); ++i) fit(static_cast<int>(i), s.inputs[i]);
    fit(~0, s.output);
    checkTerms(m_rb.get());
    m_rb->m_infMethod = inferenceMethodTable[static_cast<int>(s.inference - 1)].method;
    m_rb->m_defuzzMethod = defuzzificationMethodTable[static_cast<int>(s.defuzzification - 1)].method;
  }
  double evaluate(std::vector<double> x) {
    if (m_checkEveryStep) checkTerms(m_rb.get());
    return m_rb->evaluate(x.data());
  }

 private:
  void fit(int variable, const chain::Universe& u) {
    CInterval& context = m_rb->variableAt(variable)->context();
    context.low = u.low;
    context.high = u.high;
  }
  std::unique_ptr<CRuleBase> m_rb;
  bool m_checkEveryStep;
};

}  // namespace chaintest

#endif
