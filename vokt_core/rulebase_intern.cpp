// Interning of term values: the scan of CRuleBase::internValue and the
// hashed index of the rule-file reader share how a new value is made.
#include "rulebase_intern.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "rulebase.h"
#include "textutil.h"

namespace {

CValue* valueIn(const CRuleBase& rb, int index) { return static_cast<CValue*>(rb.m_values.at(index)); }

// Makes the value of text as a term of the variable, appends it to the
// value table with one reference and returns its index.
int appendValue(CRuleBase& rb, const char* text, int variable) {
  HeapText copy(strdup(text));
  if (!copy) throw std::bad_alloc();
  std::unique_ptr<CValue> made;
  if (rb.hasLinCTerms(variable)) {
    std::unique_ptr<double[]> coefficients(new double[rb.m_antecedents.m_nSize + 1]);
    made.reset(new CLinCValue(copy.get(), variable, coefficients.get()));
    coefficients.release();
  } else {
    made.reset(new CFuzValue(copy.get(), variable));
  }
  copy.release();
  const int n = rb.m_values.m_nSize;
  rb.m_values.setAtGrowing(n, made.get());
  made.release()->addRef();
  return n;
}

}  // namespace

int CRuleBase::internValue(const char* text, int variable) {
  const CVariable* owner = variableAt(variable);
  for (int i = 0; i < m_values.m_nSize; ++i) {
    CValue* value = valueIn(*this, i);
    if (value == NULL || strcmp(value->m_text, text) != 0) continue;
    const CVariable* user = variableAt(value->m_variable);
    if (user->m_settings == owner->m_settings && user->m_discretization == owner->m_discretization) {
      value->addRef();
      return i;
    }
  }
  return appendValue(*this, text, variable);
}

size_t CValueIndex::KeyHash::operator()(const Key& key) const {
  size_t h = std::hash<std::string_view>()(key.text);
  h = h * 31 + std::hash<const CSettings*>()(key.settings);
  return h * 31 + std::hash<int>()(key.grid);
}

CValueIndex::CValueIndex(CRuleBase& ruleBase) : m_rb(ruleBase) {
  for (int i = 0; i < m_rb.m_values.m_nSize; ++i) {
    const CValue* value = valueIn(m_rb, i);
    if (value) m_first.emplace(keyOf(value->m_text, value->m_variable), i);
  }
}

CValueIndex::Key CValueIndex::keyOf(const char* text, int variable) const {
  const CVariable* v = m_rb.variableAt(variable);
  return Key{text, v->m_settings, v->m_discretization};
}

int CValueIndex::internValue(const char* text, int variable) {
  const auto found = m_first.find(keyOf(text, variable));
  if (found != m_first.end()) {
    valueIn(m_rb, found->second)->addRef();
    return found->second;
  }
  const int index = appendValue(m_rb, text, variable);
  // Keyed by the value's own copy of the text, which lives as long as it.
  m_first.emplace(keyOf(valueIn(m_rb, index)->m_text, variable), index);
  return index;
}
