// Fuzzy approximation in disjunctive normal form: every rule the t-norm of
// its firing degree and its consequent, the rules joined by the maximum.

#include "inference_frame.h"
#include "opers.h"

namespace {

// A rule gives T(A, B) at a sample; a consequent degree of 0 gives nothing,
// and a sample that reaches 1 is done.
template <class TNorm>
struct Conjunction {
  static constexpr double none = 0;
  static constexpr double bound = 1;
  static constexpr double inert = 0;
  static double formula(double A, double B) { return TNorm::formula(A, B); }
  static bool improves(double value, double degree) { return value > degree; }
};

}  // namespace

CrispMethodBody disjunctiveApproximation(int32_t tNorm) {
  switch (tNorm) {
    case 1:
      return combineActiveRules<Conjunction<CProductTNorm>>;
    case 2:
      return combineActiveRules<Conjunction<CLukasiewiczTNorm>>;
    default:
      return combineActiveRules<Conjunction<CMinTNorm>>;
  }
}

CFuzzyDiscreteSet* zadehInference(CRuleBase* rb, const void* inputs, int32_t tNorm) {
  return runCrispMethod(rb, inputs, disjunctiveApproximation(tNorm));
}

CFuzzyDiscreteSet* LZadInfCrisp(CRuleBase* rb, const void* inputs) { return zadehInference(rb, inputs, 0); }
CFuzzyDiscreteSet* LZadInfCrispProd(CRuleBase* rb, const void* inputs) {
  return zadehInference(rb, inputs, 1);
}
CFuzzyDiscreteSet* LZadInfCrispLuk(CRuleBase* rb, const void* inputs) {
  return zadehInference(rb, inputs, 2);
}
