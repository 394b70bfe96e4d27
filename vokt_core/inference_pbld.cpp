// Perception-based logical deduction.

#include <cstdint>
#include <vector>

#include "fuzzyset.h"
#include "inference_frame.h"
#include "opers.h"
#include "rulebase.h"

namespace {

// Knee of the perception curve, as a share of the context (or half-context).
const double kneeShare = 0.4;

// Perceived level of input x in the context [lo, hi]: L at the knee(s),
// rising linearly to H at the ends (and at 0 in a symmetric context).
double perceptionLevel(double x, double lo, double hi, bool symmetric, double L, double D) {
  if (!symmetric) {
    double f = lo + kneeShare * (hi - lo);
    return x < f ? L + D * (f - x) / (f - lo) : L + D * (x - f) / (hi - f);
  }
  double f = kneeShare * hi;
  if (x >= 0) return x < f ? L + D * (f - x) / f : L + D * (x - f) / (hi - f);
  return x > -f ? L + D * (x + f) / f : L + D * (x + f) / (lo + f);
}

// Among the active rules, those whose perceived degree min(E, t) is greatest
// and, among these, the most specific ones: their positions in the active
// list, in rule order. Returns X, the firing degree of the rule that opened
// the group.
double selectGroup(CrispInferenceFrame& frame, double t, std::vector<int>& group) {
  const uint16_t* specificity = frame.ruleBase()->m_ruleSpecificity;
  double s = 0;
  double X = 0;
  auto restart = [&](int j, double E) {
    group.assign(1, j);
    X = E;
  };
  for (int j = 0; j < frame.activeCount(); ++j) {
    const double E = frame.activeFiring(j);
    if (E > s && s != t) {
      restart(j, E);
      s = E <= t ? E : t;
    } else if (E == s || E >= t) {
      if (group.empty()) {
        // Only at a threshold of 0 or below: no rule to compare with, this one opens the group.
        restart(j, E);
        continue;
      }
      uint16_t rank = specificity[frame.activeRule(j)];
      uint16_t lastRank = specificity[frame.activeRule(group.back())];
      if (rank == lastRank)
        group.push_back(j);
      else if (rank < lastRank)
        restart(j, E);
    }
  }
  return X;
}

// Each selected rule acts as a Lukasiewicz implication; the result is their
// intersection by the minimum, sample by sample. A rule is marked fired when
// the rule loop reaches it at some sample.
void deduce(CrispInferenceFrame& frame, const std::vector<int>& group, double X, double* degrees) {
  CLukasiewiczImplication implication;
  const int n = frame.sampleCount();
  const int groupSize = static_cast<int>(group.size());
  std::vector<ConsequentReader>& readers = frame.consequents();
  readers.clear();
  for (int j : group) readers.push_back(frame.consequent(frame.activeRule(j)));
  const ConsequentReader* consequents = readers.data();

  // Outside the union of the consequents' non-zero stretches every B is 0:
  // each rule sets the degree to 1 - X and the loop reaches every rule.
  int from = n;
  int to = -1;
  for (int j = 0; j < groupSize; ++j) {
    if (consequents[j].first() < from) from = consequents[j].first();
    if (consequents[j].last() > to) to = consequents[j].last();
  }
  if (from < 0) from = 0;
  if (to > n - 1) to = n - 1;
  int reached = 0;
  if (from > 0 || to < n - 1) {
    for (int k = 0; k < from; ++k) degrees[k] = 1 - X;
    for (int k = to + 1; k < n; ++k) degrees[k] = 1 - X;
    reached = groupSize;
  }
  if (groupSize == 1 && consequents[0].stretch() != nullptr) {
    // One rule, whose firing degree is X: its implication alone, which is
    // also 1 where B is 1 and 1 - X where B is 0.
    const double* B = consequents[0].stretch();
    const int first = consequents[0].first();
    for (int k = from; k <= to; ++k) degrees[k] = implication.CLukasiewiczImplication::compute(X, B[k - first]);
    if (from <= to) reached = 1;
    from = to + 1;
  }
  for (int k = from; k <= to; ++k) {
    double g = 1;
    int j = 0;
    for (; j < groupSize; ++j) {
      double B = consequents[j].at(k);
      if (B == 1) continue;
      if (B == 0) {
        g = 1 - X;
        continue;
      }
      double L = implication.CLukasiewiczImplication::compute(frame.activeFiring(group[j]), B);
      if (L == 0) {
        g = 0;
        ++j;
        break;
      }
      if (L < g) g = L;
    }
    if (j > reached) reached = j;
    degrees[k] = g;
  }
  for (int j = 0; j < reached; ++j) frame.markFired(frame.activeRule(group[j]));
}

}  // namespace

double pbldThreshold(CRuleBase* rb, const double* inputs) {
  const double L = rb->m_pbldLow;
  const double D = rb->m_pbldHigh - L;
  double t = 1;
  for (int i = 0; i < rb->m_antecedents.m_nSize; ++i) {
    const CVariable& variable = *static_cast<CVariable*>(rb->m_antecedents.at(i));
    double e = perceptionLevel(inputs[i], variable.context().low, variable.context().high,
                               symmetryFlag(*variable.m_settings) != 0, L, D);
    if (e < t) t = e;
  }
  return t;
}

void perceptionBasedDeduction(CrispInferenceFrame& frame) {
  CRuleBase* rb = frame.ruleBase();
  if (frame.ruleCount() > 0 && rb->m_ruleSpecificity == nullptr)
    refuseInference("rule base terms have not been checked");
  double t = pbldThreshold(rb, frame.inputs());
  double* degrees = frame.degrees();
  std::vector<int>& group = frame.selected();
  group.clear();
  double X = selectGroup(frame, t, group);
  if (group.empty()) {
    for (int k = 0; k < frame.sampleCount(); ++k) degrees[k] = 0;
  } else {
    deduce(frame, group, X, degrees);
  }
}

CFuzzyDiscreteSet* LLogInfPreCrisp(CRuleBase* rb, const void* inputs) {
  return runCrispMethod(rb, inputs, perceptionBasedDeduction);
}
