#include "inference_frame.h"

#include <cstring>

#include "esyntax.h"
#include "fuzzyset.h"
#include "lingset.h"
#include "rulebase.h"

namespace {

FrameScratch keptFrameScratch;
std::atomic<bool> keptFrameScratchInUse(false);

// The fuzzy meaning of value `valueIndex`.
CFuzzyDiscreteSet* meaningOf(CRuleBase* rb, int valueIndex) {
  CFuzValue* value = static_cast<CFuzValue*>(rb->m_values.at(valueIndex));
  if (value->m_meaning == nullptr) refuseInference("rule base terms have no meaning; check the terms first");
  return static_cast<CFuzzyDiscreteSet*>(value->m_meaning);
}

// The rule column of `variable`; a column shorter than the rules stops at the
// index check.
const int* ruleColumn(CVariable* variable, int ruleCount) {
  if (ruleCount > 0) variable->m_ruleTerms.at(ruleCount - 1);
  return variable->m_ruleTerms.m_items;
}

}  // namespace

void refuseInference(const char* message) { throw new ESyntax(message, 0, nullptr); }

int symmetryFlag(CSettings& settings) {
  if (settings.isLinC()) return 0;
  return static_cast<CBasicSettings&>(settings).m_symmetric;
}

ConsequentReader::ConsequentReader(const CFuzzyDiscreteSet* meaning)
    : m_meaning(meaning),
      m_first(meaning->firstNonZero()),
      m_last(meaning->lastNonZero()),
      m_stored(nullptr),
      m_storedFrom(0) {
  // The set's type name tells how it stores its degrees: a full set every
  // sample, a compressed one the samples from its first non-zero one on.
  const char* type = meaning->typeName();
  if (std::strcmp(type, "discrete") == 0) {
    m_stored = meaning->m_membDeg;
  } else if (std::strcmp(type, "ocmpset") == 0) {
    m_stored = meaning->m_membDeg;
    m_storedFrom = m_first;
  }
}

double ConsequentReader::readDegree(int k) const { return m_meaning->membDegAt(&k); }

CrispInferenceFrame::CrispInferenceFrame(CRuleBase* rb, const void* inputs)
    : m_scratch(keptFrameScratch, keptFrameScratchInUse),
      m_rb(rb),
      m_inputs(static_cast<const double*>(inputs)) {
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

  FrameScratch& scratch = m_scratch.get();
  scratch.termDegrees.assign(static_cast<size_t>(m_antecedentCount) * m_valueCount, -1.0);
  scratch.columns.resize(m_antecedentCount);
  for (int i = 0; i < m_antecedentCount; ++i) {
    CVariable* variable = static_cast<CVariable*>(rb->m_antecedents.at(i));
    scratch.columns[i] = {ruleColumn(variable, m_ruleCount),
                          scratch.termDegrees.data() + static_cast<size_t>(i) * m_valueCount};
  }
  m_columns = scratch.columns.data();
  scratch.degrees.resize(m_sampleCount > 0 ? m_sampleCount : 0);
  m_degrees = scratch.degrees.data();
}

double CrispInferenceFrame::readTermDegree(int i, int valueIndex) {
  return meaningOf(m_rb, valueIndex)->membership(&m_inputs[i]);
}

ConsequentReader CrispInferenceFrame::consequent(int r) const {
  return ConsequentReader(meaningOf(m_rb, m_succedent->m_ruleTerms.at(r)));
}

CFuzzyDiscreteSet* CrispInferenceFrame::finish() {
  int fired = 0;
  for (int r = 0; r < m_ruleCount; ++r)
    if (m_rb->m_fired[r] != 0) ++fired;
  m_rb->m_firedCount = fired;
  CFuzzyDiscreteSet* result = new CFuzzyDiscreteSet(m_sampleCount, m_degrees, m_succedent->context().low,
                                                    m_succedent->context().high);
  result->markTemporary();
  return result;
}
