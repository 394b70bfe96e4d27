// From numbers back to words on the linguistic scale: the typical value of a
// scale term, the approximation of a crisp value by the best-fitting term,
// and the order of two term texts.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "lingset.h"

namespace {

// Degrees at least this high count as equal, so that the most specific of
// the terms that fit that well wins.
const double DEGREE_CAP = 0.9;

// The hedges tried with the atomic term of the value's half of the scale,
// then those tried with medium.
struct Candidates {
  std::vector<int> withTerm;
  std::vector<int> withMedium;
};

const Candidates plainTerms = {{HEDGE_NONE}, {HEDGE_NONE}};
const Candidates fewHedges = {{HEDGE_NONE, HEDGE_VE, HEDGE_ML}, {HEDGE_NONE, HEDGE_ML}};

const Candidates& approximationCandidates(int mode) {
  static const Candidates noRather = {
      {HEDGE_NONE, HEDGE_EX, HEDGE_SI, HEDGE_VE, HEDGE_ML, HEDGE_RO, HEDGE_QR, HEDGE_VR},
      {HEDGE_NONE, HEDGE_ML, HEDGE_RO, HEDGE_QR, HEDGE_VR}};
  static const Candidates allHedges = {
      {HEDGE_NONE, HEDGE_EX, HEDGE_SI, HEDGE_VE, HEDGE_RA, HEDGE_ML, HEDGE_RO, HEDGE_QR, HEDGE_VR},
      {HEDGE_NONE, HEDGE_ML, HEDGE_RO, HEDGE_QR, HEDGE_VR}};
  switch (mode) {
    case 0:
      return plainTerms;
    case 1:
      return fewHedges;
    case 3:
      return noRather;
    default:
      return allHedges;
  }
}

const Candidates& userTermCandidates(int mode) {
  static const Candidates roughest = {
      {HEDGE_NONE, HEDGE_EX, HEDGE_SI, HEDGE_VE, HEDGE_RA, HEDGE_ML, HEDGE_RO},
      {HEDGE_NONE, HEDGE_ML, HEDGE_RO}};
  switch (mode) {
    case 0:
      return plainTerms;
    case 1:
      return fewHedges;
    default:
      return roughest;
  }
}

// The best candidate so far: its capped degree and its specificity rank.
class Search {
 public:
  // True when a candidate of this degree and rank replaces the best: a
  // higher degree, or the same degree and a lower rank.
  bool takes(double degree, int rank) {
    degree = std::min(degree, DEGREE_CAP);
    if (degree > m_best) {
      m_best = degree;
      m_rank = rank;
      return true;
    }
    if (degree == m_best && rank < m_rank) {
      m_rank = rank;
      return true;
    }
    return false;
  }

 private:
  double m_best = 0;
  int m_rank = 0;
};

int rankOf(int term, int hedge) { return CLingTerm(term, hedge, 0, 0).specificityRank(); }

// A character of a term text as a signed byte, lower-case letters as upper case.
int letterCode(char c) {
  const int code = static_cast<signed char>(c);
  return code > 0x60 ? code - 0x20 : code;
}

// Texts compared letter by letter without regard to case: 1 when a comes
// first, 0 when b does, -1 when either ends before they differ.
int compareLetters(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a == '\0' || *b == '\0') return -1;
    const int ca = letterCode(*a), cb = letterCode(*b);
    if (ca != cb) return ca < cb ? 1 : 0;
  }
}

}  // namespace

double CLinguisticSettings::typicalValue(const CLingTerm& term) {
  const std::unique_ptr<CFuzzySet> set(termSet(term.m_term, term.m_hedge));
  double alpha = 0.8;
  double share = 0.7;  // of the cut's width, for small
  switch (term.m_hedge) {
    case HEDGE_EX:
      alpha = 0.95;
      break;
    case HEDGE_VE:
      alpha = term.m_term == TERM_SMALL ? 0.8 : 0.85;
      break;
    case HEDGE_ML:
      alpha = 0.7;
      share = 0.8;
      break;
    case HEDGE_RO:
    case HEDGE_QR:
    case HEDGE_VR:
      share = 0.9;
      break;
    default:
      break;
  }
  const CACut cut = set->alphaCut(alpha);
  const CInterval& box = cut.interval(1, 1);
  if (term.m_term == TERM_SMALL) return box.low + share * (box.high - box.low);
  return (box.low + box.high) * 0.5;
}

namespace {

// A term without hedge.
void describeBy(CLingTerm* out, int term, int sign) {
  out->m_term = term;
  out->m_hedge = HEDGE_NONE;
  out->m_sign = sign;
}

// (x - low) / (high - low); when the width overflows, both differences are
// halved first.
double shareOf(double x, double low, double high) {
  if (std::isfinite(high - low)) return (x - low) / (high - low);
  return (x / 2 - low / 2) / (high / 2 - low / 2);
}

// The value x on the normalised scale as t in (0, 1], with the sign of its
// half of a symmetric context. False when x is described by zero, or by
// undef when it has no place on the scale (NaN, or the bound itself of a
// context without width); `out` then holds that term.
bool normalise(const CLinguisticSettings& s, double x, CLingTerm* out, double& t, int& sign) {
  const double low = s.low(), high = s.high();
  if (s.m_symmetric == 1) {
    sign = x < 0 ? -1 : 1;
    const double bound = x < 0 ? low : high;
    t = x / bound;
    // A bound of zero (a context without width) may carry either sign; x
    // lies beyond its half of the context all the same.
    if (bound == 0) t = std::abs(t);
  } else {
    sign = 0;
    t = shareOf(x, low, high);
    if (t < 0) {
      describeBy(out, TERM_ZERO, 0);
      return false;
    }
  }
  if (std::isnan(t)) {
    describeBy(out, TERM_UNDEF, 0);
    return false;
  }
  t = std::min(t, 1.0);
  if (t != 0) return true;
  describeBy(out, TERM_ZERO, sign);
  return false;
}

// Tries the scale terms of the candidates at t, in their order.
void searchScale(CLinguisticSettings& s, Search& search, double t, const Candidates& candidates,
                 CLingTerm* out) {
  auto tryTerm = [&](int term, int hedge) {
    const std::unique_ptr<CFuzzySet> set(s.termSet(term, hedge));
    if (search.takes(set->membership(&t), rankOf(term, hedge))) {
      out->m_term = term;
      out->m_hedge = hedge;
    }
  };
  const int term = t >= s.m_centOfTerms ? TERM_BIG : TERM_SMALL;
  for (int hedge : candidates.withTerm) tryTerm(term, hedge);
  for (int hedge : candidates.withMedium) tryTerm(TERM_MEDIUM, hedge);
}

// Tries the user terms at x itself, in their order.
void searchUserTerms(CLinguisticSettings& s, Search& search, double x, CLingTerm* out) {
  const int userRank = rankOf(TERM_USER, HEDGE_NONE);
  for (int i = 0; i < s.m_userTerms.m_nSize; i++) {
    if (search.takes(s.userTermDegree(i, x), userRank)) {
      out->m_term = TERM_USER;
      out->m_userIndex = i;
    }
  }
}

// The best description of x among the candidates, then among the user terms
// when they are asked for.
void approximateBy(CLinguisticSettings& s, double x, CLingTerm* out, const Candidates& candidates,
                   bool userTerms) {
  double t = 0;
  int sign = 0;
  if (!normalise(s, x, out, t, sign)) return;
  Search search;
  searchScale(s, search, t, candidates, out);
  if (userTerms) searchUserTerms(s, search, x, out);
  out->m_sign = sign;
}

}  // namespace

int CLinguisticSettings::approximate(double x, CLingTerm* out, int mode) {
  approximateBy(*this, x, out, approximationCandidates(mode), false);
  return 0;
}

int CLinguisticSettings::approximateWithUserTerms(double x, CLingTerm* out, int mode) {
  approximateBy(*this, x, out, userTermCandidates(mode), true);
  return 0;
}

int CLinguisticSettings::compareTexts(const char* a, const char* b) {
  for (const char* text : {a, b}) {
    const std::unique_ptr<ESyntax> error(validate(text));
    if (error) return -1;
  }
  try {
    CLingTerm termA, termB;
    if (parseLingTerm(a, &termA) == 0 && parseLingTerm(b, &termB) == 0) return termA.lessThan(termB) ? 1 : 0;
  } catch (ESyntax* error) {
    delete error;
    return -1;
  }
  return compareLetters(a, b);
}
