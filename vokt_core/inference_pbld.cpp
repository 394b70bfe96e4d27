// Perception-based logical deduction.

#include <algorithm>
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

// Rule j's step at samples lo..hi, where its consequent degree is B(k): a
// degree of 0 sets the sample's degree to 1 - X, one of 1 leaves it, any
// other lowers it to the rule's implication (whose check stops at a degree
// outside [0, 1]). The common degrees, strictly between 0 and 1, are told
// apart first.
template <typename Consequent>
void applyRule(double A, double X, int lo, int hi, Consequent B, double* degrees) {
  CLukasiewiczImplication implication;
  for (int k = lo; k <= hi; ++k) {
    const double b = B(k);
    if (!(b > 0 && b < 1)) {
      if (b == 0) degrees[k] = 1 - X;
      if (b == 0 || b == 1) continue;
    }
    const double L = implication.CLukasiewiczImplication::compute(A, b);
    const double g = degrees[k];
    degrees[k] = L < g ? L : g;
  }
}

// Sets the degrees of samples lo..hi to `value`, two at a time.
void fill(double* degrees, int lo, int hi, double value) {
  int k = lo;
  for (; k < hi; k += 2) storePair(degrees + k, DegreePair{value, value});
  if (k == hi) degrees[k] = value;
}

// Sets degrees[k] to step(B[k - lo], degrees[k]) at samples lo..hi, two at a
// time; returns whether every B read lies in [0, 1].
template <typename Step>
bool stepUnitDegrees(const double* B, int lo, int hi, double* degrees, Step step) {
  int k = lo;
  DegreePair outside = {0, 0};  // 1 where a B outside [0, 1] was read
  for (; k < hi; k += 2) {
    const DegreePair b = loadPair(B + (k - lo));
    outside = ((b >= 0) & (b <= 1)) ? outside : 1;
    storePair(degrees + k, step(b, loadPair(degrees + k)));
  }
  bool inside = outside[0] == 0 && outside[1] == 0;
  if (k == hi) {
    const double b = B[k - lo];
    inside &= b >= 0 && b <= 1;
    degrees[k] = step(b, degrees[k]);
  }
  return inside;
}

// Each selected rule acts as a Lukasiewicz implication; the result is their
// intersection by the minimum, except that a rule whose consequent degree at
// a sample is 0 sets that sample's degree to 1 - X. The rules are taken in
// group order, each over all samples, which gives every sample the same
// sequence of steps as a rule loop per sample. That loop would end early
// where an implication is 0; but an implication 1 - A + B with 0 < B < 1 and
// A in [0, 1] is at least B, so it never ends early: every selected rule is
// reached and marked fired.
void deduce(CrispInferenceFrame& frame, const std::vector<int>& group, double X, double* degrees) {
  const int n = frame.sampleCount();
  const int groupSize = static_cast<int>(group.size());
  std::vector<ConsequentReader>& readers = frame.consequents();
  readers.clear();
  for (int j : group) readers.push_back(frame.consequent(frame.activeRule(j)));
  const ConsequentReader* consequents = readers.data();

  // Outside the union of the consequents' non-zero stretches every B is 0.
  int from = n;
  int to = -1;
  for (int j = 0; j < groupSize; ++j) {
    if (consequents[j].first() < from) from = consequents[j].first();
    if (consequents[j].last() > to) to = consequents[j].last();
  }
  if (from < 0) from = 0;
  if (to > n - 1) to = n - 1;
  fill(degrees, 0, from - 1, 1 - X);
  fill(degrees, to + 1, n - 1, 1 - X);

  // The first rule opened the group, so its firing degree is X. With X in
  // [0, 1] its implication is 1 - X where its B is 0 and 1 where B is 1, the
  // values of its step there: its stored degrees go straight through it.
  int j = 0;
  const ConsequentReader& opener = consequents[0];
  if (opener.stretch() != nullptr && X >= 0 && X <= 1) {
    const double* B = opener.stretch();
    const int first = opener.first();
    const int last = opener.last() < to ? opener.last() : to;
    fill(degrees, from, std::min(first - 1, to), 1 - X);
    const auto implied = [X](auto b, auto) { return CLukasiewiczImplication::formula(X, b); };
    if (last >= first && !stepUnitDegrees(B, first, last, degrees, implied))
      for (int k = first; k <= last; ++k) C2ArgOper::checkArgs(X, B[k - first]);  // stops there
    fill(degrees, std::max(last + 1, from), to, 1 - X);
    j = 1;
  } else {
    fill(degrees, from, to, 1);
  }
  for (; j < groupSize; ++j) {
    const ConsequentReader& consequent = consequents[j];
    const double A = frame.activeFiring(group[j]);
    const int lo = consequent.first() > from ? consequent.first() : from;
    const int hi = consequent.last() < to ? consequent.last() : to;
    fill(degrees, from, std::min(lo - 1, to), 1 - X);
    fill(degrees, std::max(hi + 1, from), to, 1 - X);
    if (const double* stored = consequent.stretch()) {
      const int first = consequent.first();
      const auto B = [stored, first](int k) { return stored[k - first]; };
      // With A and X in [0, 1] every degree is at most 1, so a B of 1, whose
      // implication is 1, leaves it as it is; a B outside [0, 1] stops at its
      // check.
      const auto step = [A, X](auto b, auto g) {
        const auto L = CLukasiewiczImplication::formula(A, b);
        return b == 0 ? 1 - X : (L < g ? L : g);
      };
      if (!(A >= 0 && A <= 1 && X >= 0 && X <= 1 && hi >= lo &&
            stepUnitDegrees(stored + (lo - first), lo, hi, degrees, step)))
        applyRule(A, X, lo, hi, B, degrees);
    } else {
      applyRule(
          A, X, lo, hi, [&consequent](int k) { return consequent.at(k); }, degrees);
    }
  }
  if (n > 0)
    for (int j : group) frame.markFired(frame.activeRule(j));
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
    fill(degrees, 0, frame.sampleCount() - 1, 0);
  } else {
    deduce(frame, group, X, degrees);
  }
}

CFuzzyDiscreteSet* LLogInfPreCrisp(CRuleBase* rb, const void* inputs) {
  return runCrispMethod(rb, inputs, perceptionBasedDeduction);
}
