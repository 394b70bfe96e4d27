// Similarity of two discrete sets and the ranking of rules by the similarity
// of their antecedents to fuzzy observations.

#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "inference_frame.h"
#include "opers.h"
#include "rulebase.h"
#include "universe.h"
#include "vokt_assert.h"

namespace {

// Clears a set's temporary mark for its lifetime, so that the operations
// reading the set do not consume it; the mark comes back afterwards.
class KeptWhileRead {
 public:
  explicit KeptWhileRead(CFuzzyDiscreteSet& set) : m_set(set), m_temporary(set.isTemporary()) {
    if (m_temporary) m_set.clearTemporary();
  }
  ~KeptWhileRead() {
    if (m_temporary) m_set.markTemporary();
  }
  KeptWhileRead(const KeptWhileRead&) = delete;
  KeptWhileRead& operator=(const KeptWhileRead&) = delete;

 private:
  CFuzzyDiscreteSet& m_set;
  bool m_temporary;
};

// The sum of the degrees of a new temporary set, which it releases.
double sumAndRelease(CFuzzyDiscreteSet* set) {
  const double sum = set->sumOfDegrees();
  delete set;
  return sum;
}

// Below every score: a rule left at it is never ranked.
const double noScore = -1e99;

}  // namespace

double similarity(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2, C2ArgOper* tnorm) {
  VOKT_ASSERT(*(fs1.m_universe) == *(fs2.m_universe));
  VOKT_ASSERT(fs1.m_totalMembNum == fs2.m_totalMembNum);
  const KeptWhileRead kept1(fs1);
  const KeptWhileRead kept2(fs2);
  const double I = sumAndRelease(tnorm->combine(&fs1, &fs2));
  const double D1 = sumAndRelease(boundedDifference(&fs1, &fs2));
  const double D2 = sumAndRelease(boundedDifference(&fs2, &fs1));
  return I / (I + D1 + D2);
}

int rankRulesBySimilarity(CFuzzyDiscreteSet* observations, CRuleBase* rb, int q, int* ranks) {
  const int rules = rb->ruleCount();
  const int antecedents = rb->m_antecedents.m_nSize;
  CMinTNorm tnorm;
  std::vector<double> scores(rules, noScore);
  for (int r = 0; r < rules; ++r) {
    if (rb->m_enabled[r] == 0) continue;
    double score = 1;
    for (int i = 0; i < antecedents; ++i) {
      const CVariable& variable = *static_cast<CVariable*>(rb->m_antecedents.at(i));
      score *= similarity(observations[i], *meaningOf(rb, variable.m_ruleTerms.at(r)), &tnorm);
    }
    scores[r] = score;
  }
  for (int p = 1; p <= q; ++p) {
    double best = noScore;
    int found = -1;
    for (int r = 0; r < rules; ++r) {
      if (scores[r] > best) {
        best = scores[r];
        found = r;
      }
    }
    if (found < 0) break;  // no rule left: later passes find none either
    ranks[found] = p;
    scores[found] = noScore;
  }
  return 0;
}
