#include "inference_frame.h"

#include <cstring>

#include "esyntax.h"
#include "fuzzyset.h"
#include "lingset.h"
#include "rulebase.h"

namespace {

// Scratch of the crisp methods, kept from call to call.
struct FrameScratch {
  std::vector<double> termDegrees;
  std::vector<double> degrees;
};

thread_local FrameScratch scratch;

CVariable* antecedent(CRuleBase* rb, int i) {
  return static_cast<CVariable*>(rb->m_antecedents.at(i));
}

// The fuzzy meaning of the term that `variable` holds for rule r.
CFuzzyDiscreteSet* termMeaning(CRuleBase* rb, CVariable* variable, int r, int& valueIndex) {
  valueIndex = variable->m_ruleTerms.at(r);
  CFuzValue* value = static_cast<CFuzValue*>(rb->m_values.at(valueIndex));
  if (value->m_meaning == nullptr) refuseInference("rule base terms have no meaning; check the terms first");
  return static_cast<CFuzzyDiscreteSet*>(value->m_meaning);
}

}  // namespace

void refuseInference(const char* message) {
  throw new ESyntax(message, 0, nullptr);
}

double contextLow(const CVariable& variable) {
  return variable.m_settings->m_mainUniv.m_bounds[0].low;
}

double contextHigh(const CVariable& variable) {
  return variable.m_settings->m_mainUniv.m_bounds[0].high;
}

int symmetryFlag(CSettings& settings) {
  if (settings.isLinC()) return 0;
  return static_cast<CBasicSettings&>(settings).m_symmetric;
}

ConsequentReader::ConsequentReader(CFuzzyDiscreteSet* meaning)
    : m_meaning(meaning), m_first(meaning->firstNonZero()), m_last(meaning->lastNonZero()) {}

double ConsequentReader::at(int k) const {
  if (k < m_first || k > m_last) return 0.0;
  return m_meaning->membDegAt(&k);
}

CrispInferenceFrame::CrispInferenceFrame(CRuleBase* rb, const void* inputs)
    : m_rb(rb), m_inputs(static_cast<const double*>(inputs)) {
  if (rb->m_succedents.m_nSize < 1) refuseInference("rule base has no succedent variable");
  m_succedent = static_cast<CVariable*>(rb->m_succedents.at(0));
  if (m_succedent->m_settings->isLinC())
    refuseInference("rule base has linear-combination succedents; it needs Takagi-Sugeno inference");
  if (rb->m_inputs == nullptr) refuseInference("rule base terms have not been checked");

  rb->setInputs(m_inputs);
  m_antecedentCount = rb->m_antecedents.m_nSize;
  m_ruleCount = rb->ruleCount();
  m_sampleCount = m_succedent->m_discretization;
  m_valueCount = rb->m_values.m_nSize;

  if (m_ruleCount > 0) std::memset(rb->m_fired, 0, m_ruleCount);
  rb->m_firedCount = 0;

  m_termDegrees = &scratch.termDegrees;
  m_termDegrees->assign(static_cast<size_t>(m_antecedentCount) * m_valueCount, -1.0);
  m_degrees = &scratch.degrees;
  m_degrees->resize(m_sampleCount > 0 ? m_sampleCount : 0);
}

bool CrispInferenceFrame::isEnabled(int r) const {
  return m_rb->m_enabled[r] != 0;
}

void CrispInferenceFrame::markFired(int r) {
  m_rb->m_fired[r] = 1;
}

double CrispInferenceFrame::termDegree(int i, int r) {
  int valueIndex;
  CVariable* variable = antecedent(m_rb, i);
  valueIndex = variable->m_ruleTerms.at(r);
  m_rb->m_values.at(valueIndex);  // index check before the cache is read
  double& cached = (*m_termDegrees)[static_cast<size_t>(i) * m_valueCount + valueIndex];
  if (cached < 0) cached = termMeaning(m_rb, variable, r, valueIndex)->membership(&m_inputs[i]);
  return cached;
}

double CrispInferenceFrame::firingDegree(int r) {
  double a = termDegree(0, r);
  if (a == 0) return 0;
  for (int i = 1; i < m_antecedentCount; ++i) {
    double d = termDegree(i, r);
    if (d == 0) return 0;
    if (d < a) a = d;
  }
  return a;
}

ConsequentReader CrispInferenceFrame::consequent(int r) const {
  int valueIndex;
  return ConsequentReader(termMeaning(m_rb, m_succedent, r, valueIndex));
}

CFuzzyDiscreteSet* CrispInferenceFrame::finish() {
  int fired = 0;
  for (int r = 0; r < m_ruleCount; ++r)
    if (m_rb->m_fired[r] != 0) ++fired;
  m_rb->m_firedCount = fired;
  CFuzzyDiscreteSet* result = new CFuzzyDiscreteSet(m_sampleCount, m_degrees->data(),
                                                    contextLow(*m_succedent), contextHigh(*m_succedent));
  result->markTemporary();
  return result;
}
