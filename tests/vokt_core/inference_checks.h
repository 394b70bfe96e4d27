#ifndef INFERENCE_CHECKS_H
#define INFERENCE_CHECKS_H

// What the inference tests read back: refusals and fired marks.

#include <string>
#include <vector>

#include "esyntax.h"
#include "rulebase.h"

// The message of the ESyntax* that f throws, or "" when it throws none.
template <typename F>
std::string refusal(F f) {
  try {
    f();
  } catch (ESyntax* e) {
    std::string message = e->message != nullptr ? e->message : "";
    delete e;
    return message;
  }
  return "";
}

// The rules whose fired mark is set, in rule order.
inline std::vector<int> firedRules(const CRuleBase& rb) {
  std::vector<int> fired;
  for (int r = 0; r < rb.ruleCount(); ++r)
    if (rb.m_fired[r] != 0) fired.push_back(r);
  return fired;
}

#endif
