// Takagi-Sugeno inference: the rules' linear (or constant) consequents
// averaged with the rules' firing degrees as weights.

#include <cstring>
#include <limits>

#include "fuzzyset.h"
#include "inference_frame.h"
#include "rulebase.h"
#include "universe.h"

namespace {

// The firing degree of rule r: the smallest degree of its antecedent terms
// at the inputs, read in antecedent order, every term read.
double firingDegree(CRuleBase* rb, int r, const double* x) {
  double a = 1;
  for (int i = 0; i < rb->m_antecedents.m_nSize; ++i) {
    const double d = meaningOf(rb, rb->variableAt(i)->m_ruleTerms.at(r))->membership(&x[i]);
    if (i == 0 || d < a) a = d;
  }
  return a;
}

// The consequent of rule r at the inputs: c0, then x_j * c_j added for
// j = 1 .. nAnt unless the description is singleton (c0 alone).
double consequentValue(CRuleBase* rb, const CVariable& succedent, int r, const double* x) {
  const double* c = static_cast<CLinCValue*>(rb->m_values.at(succedent.m_ruleTerms.at(r)))->m_coefficients;
  double e = c[0];
  if (rb->m_typeOfDescription != 2)
    for (int j = 1; j <= rb->m_antecedents.m_nSize; ++j) e += x[j - 1] * c[j];
  return e;
}

}  // namespace

double LLinCInfCrisp(CRuleBase* rb, const double* inputs) {
  if (rb->m_succedents.m_nSize < 1) refuseInference("rule base has no succedent variable");
  requireCheckedTerms(rb);
  rb->setInputs(inputs);
  // A linguistic description has no linear consequents to read.
  if (rb->m_typeOfDescription == 0) return std::numeric_limits<double>::infinity();
  const CVariable& succedent = *rb->variableAt(~0);
  if (!succedent.m_settings->isLinC())
    refuseInference("rule base has no linear-combination succedent; Takagi-Sugeno inference needs one");

  const int rules = rb->ruleCount();
  if (rules > 0) std::memset(rb->m_fired, 0, rules);
  rb->m_firedCount = 0;
  double S = 0;
  double W = 0;
  for (int r = 0; r < rules; ++r) {
    if (rb->m_enabled[r] == 0) continue;
    const double a = firingDegree(rb, r, inputs);
    if (a != 0) {
      rb->m_fired[r] = 1;
      ++rb->m_firedCount;
    }
    W += a;
    S += a * consequentValue(rb, succedent, r, inputs);
  }
  if (W != 0) return S / W;
  const CInterval& context = succedent.context();
  return midpoint(context.low, context.high);
}
