#ifndef INFERENCE_CHECKS_H
#define INFERENCE_CHECKS_H

// What the inference tests read back: refusals and fired marks.

#include <vector>

#include "rulebase.h"
#include "vokt_core/esyntax_refusal.h"

// The rules whose fired mark is set, in rule order.
inline std::vector<int> firedRules(const CRuleBase& rb) {
  std::vector<int> fired;
  for (int r = 0; r < rb.ruleCount(); ++r)
    if (rb.m_fired[r] != 0) fired.push_back(r);
  return fired;
}

#endif
