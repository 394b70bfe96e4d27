// Fuzzy approximation in conjunctive normal form: every rule a Lukasiewicz
// implication, the rules intersected by the minimum.

#include "inference_frame.h"
#include "opers.h"

namespace {

// A rule allows min(1, 1 - A + B) at a sample; a consequent degree of 1
// allows everything, and a sample that allows nothing is done.
struct Implication {
  static constexpr double none = 1;
  static constexpr double bound = 0;
  static constexpr double inert = 1;
  static double formula(double A, double B) { return CLukasiewiczImplication::formula(A, B); }
  static bool improves(double value, double degree) { return value < degree; }
};

}  // namespace

void conjunctiveApproximation(CrispInferenceFrame& frame) { combineActiveRules<Implication>(frame); }

CFuzzyDiscreteSet* LLogInfCrisp(CRuleBase* rb, const void* inputs) {
  return runCrispMethod(rb, inputs, conjunctiveApproximation);
}
