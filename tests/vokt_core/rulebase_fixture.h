#ifndef RULEBASE_FIXTURE_H
#define RULEBASE_FIXTURE_H

// Builds rule bases in tests through the rule base's own operations:
// variables appended, one interned value per rule cell, per-rule buffers sized.

#include <cstring>
#include <initializer_list>

#include "rulebase.h"

// Appends a variable taking over `settings`; returns its combined index.
inline int addAntecedent(CRuleBase& rb, const char* name, CSettings* settings, int grid = 101) {
  rb.m_antecedents.setAtGrowing(rb.m_antecedents.m_nSize, new CVariable(strdup(name), settings, grid));
  return rb.m_antecedents.m_nSize - 1;
}

inline int addSuccedent(CRuleBase& rb, const char* name, CSettings* settings, int grid = 101) {
  rb.m_succedents.setAtGrowing(rb.m_succedents.m_nSize, new CVariable(strdup(name), settings, grid));
  return ~(rb.m_succedents.m_nSize - 1);
}

// Appends one rule: one term text per antecedent, then one per succedent.
inline void addRule(CRuleBase& rb, std::initializer_list<const char*> antecedents,
                    std::initializer_list<const char*> succedents) {
  int j = 0;
  for (const char* text : antecedents) {
    CTypedArray<int>& column = rb.variableAt(j)->m_ruleTerms;
    column.setAtGrowing(column.m_nSize, rb.internValue(text, j));
    ++j;
  }
  j = 0;
  for (const char* text : succedents) {
    CTypedArray<int>& column = rb.variableAt(~j)->m_ruleTerms;
    column.setAtGrowing(column.m_nSize, rb.internValue(text, ~j));
    ++j;
  }
}

// Sizes the per-rule buffers for the current rules: every rule enabled.
inline void sizeRuleBuffers(CRuleBase& rb) {
  int n = rb.ruleCount();
  delete[] rb.m_ruleSpecificity;
  delete[] rb.m_fired;
  delete[] rb.m_enabled;
  rb.m_ruleSpecificity = new uint16_t[n]();
  rb.m_fired = new char[n]();
  rb.m_enabled = new char[n];
  memset(rb.m_enabled, 1, n);
  rb.m_firedCount = -1;
}

inline CValue* valueAt(CRuleBase& rb, int index) { return static_cast<CValue*>(rb.m_values.at(index)); }

#endif
