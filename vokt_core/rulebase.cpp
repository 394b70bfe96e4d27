#include "rulebase.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "inference_frame.h"
#include "lingset.h"
#include "rb_write_failed.h"
#include "rb_write_record.h"
#include "textutil.h"
#include "vokt_assert.h"

namespace {

CDynArray& listOf(CRuleBase& rb, int variable) { return variable >= 0 ? rb.m_antecedents : rb.m_succedents; }

const CDynArray& listOf(const CRuleBase& rb, int variable) {
  return variable >= 0 ? rb.m_antecedents : rb.m_succedents;
}

int positionIn(int variable) { return variable >= 0 ? variable : ~variable; }

// The search order of the lookups: succedents from the last to the first,
// then antecedents from the first to the last.
int searchIndex(const CRuleBase& rb, int position) {
  int nSuc = rb.m_succedents.m_nSize;
  return position < nSuc ? ~(nSuc - 1 - position) : position - nSuc;
}

int searchPosition(const CRuleBase& rb, int variable) {
  int nSuc = rb.m_succedents.m_nSize;
  return variable < 0 ? nSuc - 1 - ~variable : nSuc + variable;
}

int variableCount(const CRuleBase& rb) { return rb.m_succedents.m_nSize + rb.m_antecedents.m_nSize; }

CValue* valueIn(const CRuleBase& rb, int index) { return static_cast<CValue*>(rb.m_values.at(index)); }

// Drops one reference; the value goes with its last one.
void releaseValue(CRuleBase& rb, int index) {
  CValue* value = valueIn(rb, index);
  if (value->release() == 0) {
    delete value;
    rb.m_values.at(index) = NULL;
  }
}

bool settingsUsedByOthers(const CRuleBase& rb, const CVariable* v) {
  for (int pos = 0; pos < variableCount(rb); ++pos) {
    const CVariable* other = rb.variableAt(searchIndex(rb, pos));
    if (other != v && other->m_settings == v->m_settings) return true;
  }
  return false;
}

// Keeps the values' variable indices valid after variable `removed` left its
// list: later variables of that list move down by one, and a value that the
// removed variable had interned passes to a variable with the same vocabulary
// and grid (an alias still using it).
void renumberValues(CRuleBase& rb, int removed, CSettings* settings, int grid) {
  int heir = VARIABLE_NOT_FOUND;
  for (int pos = 0; pos < variableCount(rb) && heir == VARIABLE_NOT_FOUND; ++pos) {
    const CVariable* v = rb.variableAt(searchIndex(rb, pos));
    if (v->m_settings == settings && v->m_discretization == grid) heir = searchIndex(rb, pos);
  }
  for (int i = 0; i < rb.m_values.m_nSize; ++i) {
    CValue* value = valueIn(rb, i);
    if (value == NULL || (value->m_variable < 0) != (removed < 0)) continue;
    int pos = positionIn(value->m_variable);
    if (pos > positionIn(removed))
      value->m_variable += removed < 0 ? 1 : -1;
    else if (pos == positionIn(removed) && heir != VARIABLE_NOT_FOUND)
      value->m_variable = heir;
  }
}

}  // namespace

// ---- values ----

CValue::CValue(char* text, int variable) : m_text(text), m_variable(variable), m_refCount(0) {}

CValue::~CValue() { free(m_text); }

int CValue::addRef() { return ++m_refCount; }

int CValue::release() { return --m_refCount; }

CFuzValue::CFuzValue(char* text, int variable) : CValue(text, variable), m_meaning(NULL) {}

CFuzValue::~CFuzValue() { delete m_meaning; }

void CFuzValue::computeMeaning(CRuleBase* ruleBase) {
  forgetTermCheck(ruleBase);
  delete m_meaning;
  m_meaning = NULL;
  CVariable* variable = ruleBase->variableAt(m_variable);
  requireGrid(*variable);
  VOKT_ASSERT(!variable->m_settings->isLinC());
  CFuzzyDiscreteSet* full =
      static_cast<CBasicSettings*>(variable->m_settings)->parse(m_text, variable->m_discretization);
  m_meaning = full;
  VOKT_ASSERT(m_meaning);
  full->clearTemporary();
  // Kept compressed unless every degree is 0.
  std::unique_ptr<CCompressedFuzzyDiscreteSet> compressed(new CCompressedFuzzyDiscreteSet(*full));
  if (compressed->lastNonZero() >= 0) {
    m_meaning = compressed.release();
    delete full;
  }
}

CLinCValue::CLinCValue(char* text, int variable, double* coefficients)
    : CValue(text, variable), m_coefficients(coefficients) {}

CLinCValue::~CLinCValue() { delete[] m_coefficients; }

void CLinCValue::computeMeaning(CRuleBase* ruleBase) {
  forgetTermCheck(ruleBase);
  CVariable* variable = ruleBase->variableAt(m_variable);
  VOKT_ASSERT(variable->m_settings->isLinC());
  int nAnt = ruleBase->m_antecedents.m_nSize;
  // Sized anew: antecedents may have been added since the value was made.
  double* coefficients = new double[nAnt + 1];
  delete[] m_coefficients;
  m_coefficients = coefficients;
  static_cast<CLinCSettings*>(variable->m_settings)->parse(m_text, m_coefficients, nAnt);
}

// ---- variables ----

CVariable::CVariable(char* name, CSettings* settings, int discretization)
    : m_name(name), m_discretization(discretization), m_settings(settings) {}

CVariable::~CVariable() {
  free(m_name);
  delete m_settings;
}

void requireGrid(const CVariable& variable) {
  if (variable.m_discretization < 2) throw new ESyntax("bad value of discretization", 0, variable.m_name);
}

// ---- rule base ----

CRuleBase::CRuleBase() : m_typeOfDescription(0), m_infMethod(NULL) { reset(); }

CRuleBase::~CRuleBase() {
  releaseInferenceScratch(this);
  forgetTermCheck(this);
  clearFailedTermCheck(this);
  free(m_description);
  free(m_name);
  delete[] m_ruleSpecificity;
  delete[] m_fired;
  delete[] m_enabled;
  delete[] m_inputs;
  while (m_antecedents.m_nSize > 0) removeVariable(0);
  while (m_succedents.m_nSize > 0) removeVariable(-1);
  // Values that no rule cell holds any more (an interning whose index was
  // never stored) are owned here as well.
  for (int i = 0; i < m_values.m_nSize; ++i) delete valueIn(*this, i);
}

void CRuleBase::reset() {
  m_useFuzzyFilter = false;
  m_description = NULL;
  m_name = NULL;
  m_pbldHigh = 0.8;
  m_pbldLow = 0.2;
  m_defuzzMethod = SimpDefuzzLingExpression;
  m_inputs = NULL;
  m_smoothResolution = 100;
  m_ruleSpecificity = NULL;
  m_firedCount = -1;
  m_fired = NULL;
  m_enabled = NULL;
}

int CRuleBase::ruleCount() const {
  return m_antecedents.m_nSize == 0 ? 0 : variableAt(0)->m_ruleTerms.m_nSize;
}

CVariable* CRuleBase::variableAt(int index) const {
  return static_cast<CVariable*>(listOf(*this, index).at(positionIn(index)));
}

bool CRuleBase::hasLinCTerms(int variable) const {
  return variable < 0 && variableAt(variable)->m_settings->isLinC();
}

int CRuleBase::findVariable(const char* name) const {
  for (int pos = 0; pos < variableCount(*this); ++pos) {
    int index = searchIndex(*this, pos);
    if (strcmp(variableAt(index)->m_name, name) == 0) return index;
  }
  return VARIABLE_NOT_FOUND;
}

int CRuleBase::findVariableBySettings(CSettings* settings, int limit) const {
  int end = limit == VARIABLE_NOT_FOUND ? variableCount(*this) : searchPosition(*this, limit);
  for (int pos = 0; pos < end && pos < variableCount(*this); ++pos) {
    int index = searchIndex(*this, pos);
    if (variableAt(index)->m_settings == settings) return index;
  }
  return VARIABLE_NOT_FOUND;
}

int CRuleBase::removeVariable(int variable) {
  CVariable* v = variableAt(variable);
  CSettings* settings = v->m_settings;
  int grid = v->m_discretization;
  if (!settingsUsedByOthers(*this, v)) delete settings;
  v->m_settings = NULL;
  for (int r = 0; r < v->m_ruleTerms.m_nSize; ++r) releaseValue(*this, v->m_ruleTerms.at(r));
  delete v;
  listOf(*this, variable).removeRange(positionIn(variable), 1);
  renumberValues(*this, variable, settings, grid);
  return 0;
}

void CRuleBase::setInputs(const double* x) {
  VOKT_ASSERT(m_inputs != NULL);
  // x may be null when there are no antecedents (an empty array).
  std::copy(x, x + m_antecedents.m_nSize, m_inputs);
}

void CRuleBase::clampInputs(double* x) const {
  for (int i = 0; i < m_antecedents.m_nSize; ++i) {
    const CInterval& context = variableAt(i)->context();
    x[i] = clampValue(context.low, x[i], context.high);
  }
}

double CRuleBase::evaluate(double* x) {
  if (m_infMethod == NULL) throw new ESyntax("no inference method chosen", 0, NULL);
  if (m_defuzzMethod == NULL) throw new ESyntax("no defuzzification method chosen", 0, NULL);
  if (m_succedents.m_nSize != 1)
    throw new ESyntax("evaluation needs exactly one succedent variable", 0, NULL);
  // Takagi-Sugeno inference yields the crisp value itself, averaging linear
  // consequents, which linguistic rules do not have.
  const InferenceTableEntry* row = findInferenceRow(m_infMethod);
  const bool takagiSugeno = row != NULL && row->contract == CrispInputsValueResult;
  if (takagiSugeno && m_typeOfDescription == 0)
    throw new ESyntax("Takagi-Sugeno inference needs a takagi_sugeno or singleton description", 0, NULL);
  clampInputs(x);
  if (takagiSugeno) return LLinCInfCrisp(this, x);
  // The smoothed defuzzification infers by itself around the inputs.
  if (m_defuzzMethod == SmoothDeffuzLingExpr) return smoothedLingExprValue(this, x);
  if (CrispMethodBody body = crispMethodBody(m_infMethod)) return inferAndDefuzzify(this, x, body);
  double y = 0;
  m_defuzzMethod(this, m_infMethod(this, x), &y);
  return y;
}

CRuleBase* CRuleBase::setUseFuzzyFilter(bool on) {
  m_useFuzzyFilter = on;
  return this;
}

void CRuleBase::computeSpecificity() {
  int rules = ruleCount();
  int nAnt = m_antecedents.m_nSize;
  if (nAnt == 0 || rules == 0) return;

  std::vector<bool> linguistic(nAnt);
  for (int j = 0; j < nAnt; ++j) {
    HeapText type(variableAt(j)->m_settings->typeName());
    linguistic[j] = strcmp(type.get(), "linguistic") == 0;
  }
  // A value's rank depends only on its text and settings: decompose each once.
  const int unknown = -1000000, undecomposed = -1000001;
  std::vector<int> rank(m_values.m_nSize, unknown);

  std::unique_ptr<uint16_t[]> specificity(new uint16_t[rules]);
  for (int r = 0; r < rules; ++r) {
    int sum = 0;
    bool zero = false;
    for (int j = 0; j < nAnt; ++j) {
      if (!linguistic[j]) continue;
      CVariable* v = variableAt(j);
      int index = v->m_ruleTerms.at(r);
      const CValue* value = valueIn(*this, index);
      int& k = rank[index];
      if (k == unknown) {
        CLingTerm term;
        k = v->m_settings->parseTerm(value->m_text, term) ? term.specificityRank() : undecomposed;
      }
      if (k == undecomposed) continue;
      sum += k;
      if (k == 0) zero = true;
    }
    specificity[r] = zero ? 0 : static_cast<uint16_t>(sum);
  }
  delete[] m_ruleSpecificity;
  m_ruleSpecificity = specificity.release();
}

// ---- locale guard ----

// The C library's locale is kept apart: a host may have set it alone, and
// installing a global locale overwrites it.
localeGuard::localeGuard()
    : m_savedC(setlocale(LC_ALL, NULL)), m_saved(std::locale::global(std::locale::classic())) {}

localeGuard::~localeGuard() {
  std::locale::global(m_saved);
  setlocale(LC_ALL, m_savedC.c_str());
}
