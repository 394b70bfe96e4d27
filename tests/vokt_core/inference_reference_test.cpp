// Straightforward implementations of the perception-based logical deduction,
// the fuzzy approximations and the defuzzification methods, written step by
// step as the methods are defined (per sample, per rule, every degree read
// where it is used, nothing kept between steps), compared with the library's optimised methods on
// seeded random rule bases, inputs and inferred sets. Degrees, fired marks and
// outputs must agree exactly.

#include "inference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

using Random = std::mt19937;

int pick(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

double uniform(Random& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

// ---------------------------------------------------------------------------
// Reference deduction

CFuzzyDiscreteSet* termMeaning(const CRuleBase& rb, int variable, int r) {
  const CValue* value =
      static_cast<const CValue*>(rb.m_values.at(rb.variableAt(variable)->m_ruleTerms.at(r)));
  return static_cast<CFuzzyDiscreteSet*>(static_cast<const CFuzValue*>(value)->m_meaning);
}

double referenceThreshold(const CRuleBase& rb, const double* x) {
  const double L = rb.m_pbldLow;
  const double H = rb.m_pbldHigh;
  const double D = H - L;
  double t = 1;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) {
    const CBasicSettings* settings = static_cast<const CBasicSettings*>(rb.variableAt(i)->m_settings);
    const double lo = settings->low();
    const double hi = settings->high();
    double e;
    if (settings->m_symmetric == 0) {
      const double f = lo + 0.4 * (hi - lo);
      if (x[i] < f)
        e = L + D * (f - x[i]) / (f - lo);
      else
        e = L + D * (x[i] - f) / (hi - f);
    } else {
      const double f = 0.4 * hi;
      if (x[i] >= 0) {
        if (x[i] < f)
          e = L + D * (f - x[i]) / f;
        else
          e = L + D * (x[i] - f) / (hi - f);
      } else {
        if (x[i] > -f)
          e = L + D * (x[i] + f) / f;
        else
          e = L + D * (x[i] + f) / (lo + f);
      }
    }
    if (e < t) t = e;
  }
  return t;
}

// Firing degree of rule r; `zero` tells whether an antecedent degree was 0.
double referenceFiring(const CRuleBase& rb, int r, const double* x, bool& zero) {
  zero = false;
  double E = 0;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) {
    const double d = termMeaning(rb, i, r)->membership(&x[i]);
    if (d == 0) {
      zero = true;
      return 0;
    }
    if (i == 0 || d < E) E = d;
  }
  return E;
}

// How often the selection and the deduction took each of their paths.
struct DeductionPaths {
  int joinedOnEqualRank = 0;
  int replacedByMoreSpecific = 0;
  int skippedLessSpecific = 0;
  int cutAtThreshold = 0;  // a rule opened the group above the threshold
  int disabledSkipped = 0;
  int openedAtZeroThreshold = 0;
  int tiedWithThreshold = 0;  // a firing degree equal to the threshold
  // What the rules' index by term meets: counted by the fewest terms of an
  // antecedent whose degree at the input is not 0.
  int noLiveTerm = 0;
  int rulesInOneWord = 0;  // at most 64 rules, found as the bits of one word
  int oneLiveTermOfManyRules = 0;
  int severalLiveTermsOfManyRules = 0;
  int sharedTerms = 0;     // a value in the columns of two antecedents
  int columnsChanged = 0;  // between two calls on one rule base
};

void countIndexPaths(const CRuleBase& rb, const double* x, DeductionPaths& paths) {
  const int rules = rb.ruleCount();
  size_t fewestLive = rules;
  std::set<int> seen;
  bool shared = false;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) {
    std::set<int> values, live;
    for (int r = 0; r < rules; ++r) {
      const int value = rb.variableAt(i)->m_ruleTerms.at(r);
      values.insert(value);
      if (termMeaning(rb, i, r)->membership(&x[i]) != 0) live.insert(value);
    }
    for (int value : values) shared |= !seen.insert(value).second;
    fewestLive = std::min(fewestLive, live.size());
  }
  if (fewestLive == 0) {
    ++paths.noLiveTerm;
  } else if (rules <= 64) {
    ++paths.rulesInOneWord;
  } else if (fewestLive == 1) {
    ++paths.oneLiveTermOfManyRules;
  } else {
    ++paths.severalLiveTermsOfManyRules;
  }
  if (shared) ++paths.sharedTerms;
}

struct Deduced {
  std::vector<double> degrees;
  std::vector<char> fired;
  int firedCount;
};

Deduced referenceDeduction(const CRuleBase& rb, const double* x, DeductionPaths& paths) {
  const CVariable* y = rb.variableAt(~0);
  const int n = y->m_discretization;
  const int rules = rb.ruleCount();
  Deduced out{std::vector<double>(n, 0.0), std::vector<char>(rules, 0), 0};
  const double t = referenceThreshold(rb, x);
  if (rb.m_antecedents.m_nSize == 0 || rules == 0) return out;
  countIndexPaths(rb, x, paths);

  std::vector<int> group;
  double s = 0;
  double X = 0;
  for (int r = 0; r < rules; ++r) {
    if (rb.m_enabled[r] == 0) {
      ++paths.disabledSkipped;
      continue;
    }
    bool zero;
    const double E = referenceFiring(rb, r, x, zero);
    if (zero || E == 0) continue;
    if (E == t) ++paths.tiedWithThreshold;
    if (E > s && s != t) {
      group.assign(1, r);
      X = E;
      if (E <= t) {
        s = E;
      } else {
        s = t;
        ++paths.cutAtThreshold;
      }
    } else if (E == s || E >= t) {
      if (group.empty()) {
        // Only at a threshold of 0: nothing to compare with, the rule opens the group.
        group.assign(1, r);
        X = E;
        ++paths.openedAtZeroThreshold;
        continue;
      }
      const int rank = rb.m_ruleSpecificity[r];
      const int lastRank = rb.m_ruleSpecificity[group.back()];
      if (rank == lastRank) {
        group.push_back(r);
        ++paths.joinedOnEqualRank;
      } else if (rank > lastRank) {
        ++paths.skippedLessSpecific;
      } else {
        group.assign(1, r);
        X = E;
        ++paths.replacedByMoreSpecific;
      }
    }
  }
  if (group.empty()) return out;

  for (int k = 0; k < n; ++k) {
    double g = 1;
    for (int r : group) {
      out.fired[r] = 1;
      const double B = termMeaning(rb, ~0, r)->membDegAt(&k);
      if (B == 1) continue;
      if (B == 0) {
        g = 1 - X;
        continue;
      }
      bool zero;
      const double A = referenceFiring(rb, r, x, zero);
      if (zero) continue;
      double L = (1 - A) + B;
      if (!(L < 1)) L = 1;
      if (L == 0) {
        g = 0;
        break;
      }
      if (L < g) g = L;
    }
    out.degrees[k] = g;
  }
  for (char mark : out.fired) out.firedCount += mark != 0;
  return out;
}

// ---------------------------------------------------------------------------
// Reference approximations

// How often the approximations took the paths that decide their marks.
struct ApproximationPaths {
  int endedEarly = 0;    // a sample done before the last rule
  int tiesPassed = 0;    // a value equal to the sample's degree so far
  int inertSkipped = 0;  // B = 1 (CNF) or B = 0 (DNF)
  int zeroFiringSkipped = 0;
};

// Reads rule r at sample k of an approximation: false when r is disabled, or
// its consequent degree B is `inert` (read first), or an antecedent degree
// is 0; else B and the firing degree A.
bool readRule(const CRuleBase& rb, int r, int k, const double* x, double inert, double& A, double& B,
              ApproximationPaths& paths) {
  if (rb.m_enabled[r] == 0) return false;
  B = termMeaning(rb, ~0, r)->membDegAt(&k);
  if (B == inert) {
    ++paths.inertSkipped;
    return false;
  }
  bool zero;
  A = referenceFiring(rb, r, x, zero);
  if (zero) ++paths.zeroFiringSkipped;
  return !zero;
}

Deduced noneFired(const CRuleBase& rb) {
  const int rules = rb.m_antecedents.m_nSize == 0 ? 0 : rb.ruleCount();
  return Deduced{std::vector<double>(rb.variableAt(~0)->m_discretization, 0.0), std::vector<char>(rules, 0),
                 0};
}

void countFired(Deduced& out) {
  for (char mark : out.fired) out.firedCount += mark != 0;
}

// Fuzzy approximation in conjunctive normal form.
Deduced referenceCnf(const CRuleBase& rb, const double* x, ApproximationPaths& paths) {
  Deduced out = noneFired(rb);
  const int rules = static_cast<int>(out.fired.size());
  for (int k = 0; k < static_cast<int>(out.degrees.size()); ++k) {
    double d = 1;
    for (int r = 0; r < rules; ++r) {
      double A, B;
      if (!readRule(rb, r, k, x, 1, A, B, paths)) continue;
      double L = (1 - A) + B;
      if (!(L < 1)) L = 1;
      if (L == 0) {
        out.fired[r] = 1;
        d = 0;
        if (r + 1 < rules) ++paths.endedEarly;
        break;
      }
      if (L < d) {
        out.fired[r] = 1;
        d = L;
      } else if (L == d && L != 1) {
        ++paths.tiesPassed;
      }
    }
    out.degrees[k] = d;
  }
  countFired(out);
  return out;
}

// Fuzzy approximation in disjunctive normal form; tNorm 1 is the product, 2
// the Lukasiewicz t-norm, any other the minimum.
Deduced referenceDnf(const CRuleBase& rb, const double* x, int tNorm, ApproximationPaths& paths) {
  Deduced out = noneFired(rb);
  const int rules = static_cast<int>(out.fired.size());
  for (int k = 0; k < static_cast<int>(out.degrees.size()); ++k) {
    double m = 0;
    for (int r = 0; r < rules; ++r) {
      double A, B;
      if (!readRule(rb, r, k, x, 0, A, B, paths)) continue;
      double v;
      if (tNorm == 1)
        v = A * B;
      else if (tNorm == 2)
        v = A + B - 1 > 0 ? A + B - 1 : 0;
      else
        v = A <= B ? A : B;
      if (v == 1) {
        out.fired[r] = 1;
        m = 1;
        if (r + 1 < rules) ++paths.endedEarly;
        break;
      }
      if (v > m) {
        out.fired[r] = 1;
        m = v;
      } else if (v == m && v != 0) {
        ++paths.tiesPassed;
      }
    }
    out.degrees[k] = m;
  }
  countFired(out);
  return out;
}

// ---------------------------------------------------------------------------
// Reference defuzzifications, on the degrees of one result set

struct Result {
  std::vector<double> mu;
  double low, high;
  int symmetric;
  int n() const { return static_cast<int>(mu.size()); }
  double position(double c) const { return low + (high - low) * c / (n() - 1); }
  double midpoint() const { return (low + high) * 0.5; }
  double clamp(double v) const {
    if (v < low) return low;
    if (v > high) return high;
    return v;
  }
};

double referenceSimpleCog(const Result& s) {
  if (s.n() <= 0) return s.midpoint();
  double S0 = 0, S1 = 0;
  for (int j = 0; j < s.n(); ++j) {
    S0 += s.mu[j];
    S1 += j * s.mu[j];
  }
  if (S0 == 0) return s.midpoint();
  return s.low + (s.high - s.low) * (S1 / S0) / (s.n() - 1);
}

double referenceModCog(const Result& s) {
  if (s.n() <= 0) return s.midpoint();
  double floor = 1.0;
  for (double d : s.mu)
    if (d < floor) floor = d;
  double S0 = 0, S1 = 0;
  for (int j = 0; j < s.n(); ++j)
    if (s.mu[j] > floor) {
      S0 += s.mu[j];
      S1 += j * s.mu[j];
    }
  if (S0 == 0) return s.midpoint();
  return s.low + (s.high - s.low) * (S1 / S0) / (s.n() - 1);
}

struct RefShape {
  int code, supportStart, supportEnd, kernelStart, kernelEnd;
};

// How often the random sets reached each shape and each widened range of DefuzVOKT.
struct DefuzzPaths {
  int shapes[6] = {};
  int symmetricShapes = 0;  // codes 0 and 2 found by the symmetric rules
  int lowEndShifted = 0;
  int highEndShifted = 0;
} defuzzPaths;

RefShape referenceShape(const std::vector<double>& mu, int symmetric) {
  const int len = static_cast<int>(mu.size());
  RefShape shape{-1, 0, len - 1, 0, len - 1};
  double floor = 1.0, max = 0.0;
  for (double d : mu) {
    if (d < floor) floor = d;
    if (d > max) max = d;
  }
  if (max == floor) {
    shape.code = 4;
    return shape;
  }
  for (int j = 0; j < len; ++j)
    if (mu[j] > floor) {
      shape.supportStart = j;
      break;
    }
  for (int j = shape.supportStart; j < len; ++j)
    if (mu[j] == max) {
      shape.kernelStart = j;
      break;
    }
  for (int j = len - 1; j >= 0; --j)
    if (mu[j] > floor) {
      shape.supportEnd = j;
      break;
    }
  for (int j = shape.supportEnd; j >= 0; --j)
    if (mu[j] == max) {
      shape.kernelEnd = j;
      break;
    }
  if (shape.supportEnd == shape.supportStart) {
    shape.code = 3;
    return shape;
  }
  auto constant = [&](int a, int b) {
    for (int k = b - 1; k >= a; --k)
      if (!(mu[k] == mu[k + 1])) return false;
    return true;
  };
  auto neverRises = [&](int a, int b) {  // from a to b
    for (int k = b - 1; k >= a; --k)
      if (!(mu[k + 1] <= mu[k])) return false;
    return true;
  };
  auto neverFalls = [&](int a, int b) {
    for (int k = a + 1; k <= b; ++k)
      if (!(mu[k - 1] <= mu[k])) return false;
    return true;
  };
  if (symmetric == 1) {
    const int mid = len / 2;
    if (mu[mid] == max) {
      if (constant(0, mid - 1)) {
        shape.code = 0;
        ++defuzzPaths.symmetricShapes;
        return shape;
      }
      if (constant(mid + 1, len - 1)) {
        shape.code = 2;
        ++defuzzPaths.symmetricShapes;
        return shape;
      }
    }
  }
  if (mu[0] == max)
    shape.code = 0;
  else if (mu[len - 1] == max)
    shape.code = 2;
  else if (mu[shape.kernelStart] == max && neverRises(shape.kernelStart, len - 1) &&
           neverFalls(0, shape.kernelStart))
    shape.code = 1;
  else
    shape.code = 5;
  return shape;
}

double referenceIndexCog(const std::vector<double>& mu, int from, int to) {
  const int count = static_cast<int>(mu.size());
  const int first = from < 0 ? 0 : from;
  const int last = to < count ? to : count - 1;
  if (last < first) return (from + to) / 2;
  double S0 = 0, S1 = 0;
  for (int j = first; j <= last; ++j) {
    S0 += mu[j];
    S1 += j * mu[j];
  }
  if (S0 == 0) return (from + to) / 2;
  return S1 / S0;
}

double referenceMedianOfMaxima(const Result& s) {
  double max = 0.0;
  for (double d : s.mu)
    if (d > max) max = d;
  std::vector<int> maxima;
  for (int j = 0; j < s.n(); ++j)
    if (s.mu[j] == max) maxima.push_back(j);
  return s.position(maxima[maxima.size() / 2]);
}

double referenceMom(const Result& s) { return referenceMedianOfMaxima(s); }

double referenceSimpDee(const Result& s) {
  const RefShape shape = referenceShape(s.mu, s.symmetric);
  double v = 0;
  switch (shape.code) {
    case 0:
      v = s.position(shape.kernelEnd);
      break;
    case 1:
      v = s.low + (s.high - s.low) * (shape.kernelStart + shape.kernelEnd) / (2 * s.n() - 2);
      break;
    case 2:
      v = s.position(shape.kernelStart);
      break;
    case 3:
      v = s.position(shape.supportStart);
      break;
    case 4:
      v = s.midpoint();
      break;
    case 5:
      v = referenceMedianOfMaxima(s);
      break;
  }
  return s.clamp(v);
}

double referenceSimpDeeCog(const Result& s) {
  const RefShape shape = referenceShape(s.mu, s.symmetric);
  double v = 0;
  switch (shape.code) {
    case 0:
      v = s.position(shape.kernelEnd);
      break;
    case 2:
      v = s.position(shape.kernelStart);
      break;
    case 3:
      v = s.position(shape.supportStart);
      break;
    case 4:
      v = s.midpoint();
      break;
    case 1:
    case 5:
      v = s.position(referenceIndexCog(s.mu, 0, s.n() - 1));
      break;
  }
  return s.clamp(v);
}

double referenceDefuzVokt(const Result& s) {
  const RefShape sh = referenceShape(s.mu, s.symmetric);
  const int h = s.n() / 2;
  const bool flag = s.symmetric == 1;
  double c = 0;
  switch (sh.code) {
    case 0: {
      const int t = static_cast<int>(std::floor(sh.kernelEnd - 0.577 * (sh.supportEnd - sh.kernelEnd) + 0.5));
      const int bound = flag && sh.kernelEnd >= h ? h : 0;
      if (bound > t) {
        const int diff = bound - t;
        const int end = static_cast<int>(std::floor(sh.supportEnd - 0.54 * diff + 0.5));
        c = referenceIndexCog(s.mu, t, end) - 0.45999999999999996 * diff;
        ++defuzzPaths.lowEndShifted;
      } else {
        c = referenceIndexCog(s.mu, t, sh.supportEnd);
      }
      break;
    }
    case 1:
      c = referenceIndexCog(s.mu, sh.supportStart, sh.supportEnd);
      break;
    case 2: {
      const int t =
          static_cast<int>(std::floor(sh.kernelStart + 0.577 * (sh.kernelStart - sh.supportStart) + 0.5));
      const int bound = flag && sh.kernelStart < h ? h : s.n() - 1;
      if (t > bound) {
        const int diff = t - bound;
        const int start = static_cast<int>(std::floor(sh.supportStart + 0.54 * diff + 0.5));
        c = referenceIndexCog(s.mu, start, t) + 0.45999999999999996 * diff;
        ++defuzzPaths.highEndShifted;
      } else {
        c = referenceIndexCog(s.mu, sh.supportStart, t);
      }
      break;
    }
    case 3:
      c = sh.supportStart;
      break;
    case 4:
      return s.midpoint();
    case 5:
      c = referenceIndexCog(s.mu, 0, s.n() - 1);
      break;
  }
  return s.clamp(s.position(c));
}

// Rows of the defuzzification method table with their references.
struct DefuzzPair {
  int row;
  double (*reference)(const Result&);
  DefuzzificationMethod method() const { return defuzzificationMethodTable[row].method; }
  const char* name() const { return defuzzificationMethodTable[row].shortId; }
};

const DefuzzPair defuzzPairs[] = {
    {0, referenceSimpleCog},  {1, referenceModCog},    {2, referenceSimpDee},
    {3, referenceSimpDeeCog}, {4, referenceDefuzVokt}, {5, referenceMom},
};

// The output of `method` on a temporary copy of `degrees` as the result of
// succedent 0 of rb.
double libraryOutput(CRuleBase& rb, DefuzzificationMethod method, const std::vector<double>& degrees) {
  const CVariable* y = rb.variableAt(~0);
  const CBasicSettings* settings = static_cast<const CBasicSettings*>(y->m_settings);
  CFuzzyDiscreteSet* result = new CFuzzyDiscreteSet(static_cast<int>(degrees.size()), degrees.data(),
                                                    settings->low(), settings->high());
  result->markTemporary();
  double out = 0;
  method(&rb, result, &out);
  return out;
}

Result resultOf(const CRuleBase& rb, const std::vector<double>& degrees) {
  const CBasicSettings* settings = static_cast<const CBasicSettings*>(rb.variableAt(~0)->m_settings);
  return Result{degrees, settings->low(), settings->high(), settings->m_symmetric};
}

// Every defuzzification of the degrees as succedent 0's result agrees with its
// reference, and the classification with the reference classification.
void expectSameDefuzzification(CRuleBase& rb, const std::vector<double>& degrees, Random& random) {
  const Result s = resultOf(rb, degrees);
  for (const DefuzzPair& pair : defuzzPairs)
    EXPECT_EQ(pair.reference(s), libraryOutput(rb, pair.method(), degrees)) << pair.name();
  CFuzzyDiscreteSet set(static_cast<int>(degrees.size()), degrees.data(), s.low, s.high);
  const RefShape expected = referenceShape(degrees, s.symmetric);
  ++defuzzPaths.shapes[expected.code];
  RefShape actual;
  actual.code = classifyShape(set, s.symmetric, actual.supportStart, actual.supportEnd, actual.kernelStart,
                              actual.kernelEnd);
  EXPECT_EQ(expected.code, actual.code);
  EXPECT_EQ(expected.supportStart, actual.supportStart);
  EXPECT_EQ(expected.supportEnd, actual.supportEnd);
  EXPECT_EQ(expected.kernelStart, actual.kernelStart);
  EXPECT_EQ(expected.kernelEnd, actual.kernelEnd);
  for (int range = 0; range < 8; ++range) {
    const int from = pick(random, -3, s.n() + 2);
    const int to = pick(random, -3, s.n() + 2);
    EXPECT_EQ(referenceIndexCog(degrees, from, to), indexCog(set, from, to)) << from << ".." << to;
  }
}

// ---------------------------------------------------------------------------
// Random rule bases

// A degree, often 0, 1 or a round value, so that ties occur.
double randomDegree(Random& random) {
  static const double palette[] = {0, 0, 1, 0.2, 0.5, 0.8, 0.25};
  const int k = pick(random, 0, 8);
  return k < 7 ? palette[k] : uniform(random, 0, 1);
}

void randomContext(Random& random, double& low, double& high) {
  switch (pick(random, 0, 3)) {
    case 0:
      low = 0, high = 1;
      break;
    case 1:
      low = -1, high = 1;
      break;
    case 2:
      low = -2.5, high = 2.5;
      break;
    default:
      low = 2, high = 12;
      break;
  }
}

// Degrees of n samples: a trapezoid between floor levels, with now and then a
// few samples changed at random, a spike, two humps, a constant or noise.
std::vector<double> randomDegrees(Random& random, int n) {
  std::vector<double> mu(n, 0.0);
  const int kind = pick(random, 0, 9);
  if (kind == 0) {
    for (double& d : mu) d = randomDegree(random);
    return mu;
  }
  if (kind == 1) {
    const double level = randomDegree(random);
    for (double& d : mu) d = level;
    return mu;
  }
  if (kind == 2) {
    mu[pick(random, 0, n - 1)] = randomDegree(random);
    return mu;
  }
  const int humps = kind == 3 ? 2 : 1;
  const double leftFloor = pick(random, 0, 2) == 0 ? randomDegree(random) * 0.5 : 0;
  const double rightFloor = pick(random, 0, 2) == 0 ? randomDegree(random) * 0.5 : 0;
  for (int hump = 0; hump < humps; ++hump) {
    int p[4];
    for (int& q : p) q = pick(random, 0, n - 1);
    std::sort(p, p + 4);
    const double top = pick(random, 0, 1) == 0 ? 1.0 : std::max(0.5, randomDegree(random));
    for (int j = 0; j < n; ++j) {
      double d;
      if (j < p[0])
        d = leftFloor;
      else if (j < p[1])
        d = leftFloor + (top - leftFloor) * (j - p[0] + 1) / (p[1] - p[0] + 1);
      else if (j <= p[2])
        d = top;
      else if (j <= p[3])
        d = rightFloor + (top - rightFloor) * (p[3] - j + 1) / (p[3] - p[2] + 1);
      else
        d = rightFloor;
      if (d > mu[j]) mu[j] = d;
    }
  }
  if (kind == 4)
    for (int changes = pick(random, 1, 3); changes > 0; --changes)
      mu[pick(random, 0, n - 1)] = randomDegree(random);
  return mu;
}

// A discrete set read only through its degree access (another type name).
class PlainDiscreteSet : public CFuzzyDiscreteSet {
 public:
  using CFuzzyDiscreteSet::CFuzzyDiscreteSet;
  const char* typeName() const override { return "plain"; }
};

// A meaning of `samples` samples over the variable's context, stored in full,
// compressed or as a set of another type.
CFuzzySet* randomMeaning(Random& random, const CVariable& variable, int samples) {
  const CBasicSettings* settings = static_cast<const CBasicSettings*>(variable.m_settings);
  const std::vector<double> mu = randomDegrees(random, samples);
  CFuzzyDiscreteSet full(samples, mu.data(), settings->low(), settings->high());
  switch (pick(random, 0, 3)) {
    case 0:
      return new CFuzzyDiscreteSet(full);
    case 1:
      return new PlainDiscreteSet(samples, mu.data(), settings->low(), settings->high());
    default:
      return new CCompressedFuzzyDiscreteSet(full);
  }
}

const int grids[] = {2, 3, 5, 11, 21};
const int succedentGrids[] = {2, 3, 4, 7, 10, 11, 31, 101};

// Rule base of 1 to 3 antecedents and one succedent with triangular settings
// whose term meanings are random sets set by hand; rules draw their terms from
// small pools, so that terms and firing degrees repeat. Now and then the
// antecedents are aliases of one another, sharing their terms' values, and
// there are more rules than fit one word of marks.
void buildHandRuleBase(Random& random, CRuleBase& rb) {
  const int antecedents = pick(random, 1, 3);
  const bool aliases = pick(random, 0, 3) == 0;
  double low, high;
  CTriangSettings* shared = nullptr;
  const int sharedGrid = grids[pick(random, 0, 4)];
  for (int i = 0; i < antecedents; ++i) {
    randomContext(random, low, high);
    if (aliases && shared == nullptr) shared = new CTriangSettings(low, high);
    addAntecedent(rb, ("x" + std::to_string(i)).c_str(), aliases ? shared : new CTriangSettings(low, high),
                  aliases ? sharedGrid : grids[pick(random, 0, 4)]);
  }
  randomContext(random, low, high);
  addSuccedent(rb, "y", new CTriangSettings(low, high), succedentGrids[pick(random, 0, 7)]);

  std::vector<int> pools;
  for (int i = 0; i <= antecedents; ++i) pools.push_back(pick(random, 1, 5));
  const int rules = pick(random, 0, pick(random, 0, 4) == 0 ? 150 : 40);
  for (int r = 0; r < rules; ++r) {
    for (int i = 0; i <= antecedents; ++i) {
      const int variable = i < antecedents ? i : ~0;
      const std::string pool = i < antecedents && aliases ? "a" : std::to_string(i);
      const std::string text = "t" + pool + "_" + std::to_string(pick(random, 0, pools[i] - 1));
      CTypedArray<int>& column = rb.variableAt(variable)->m_ruleTerms;
      column.setAtGrowing(column.m_nSize, rb.internValue(text.c_str(), variable));
    }
  }
  sizeRuleBuffers(rb);
  const int rankSpread = pick(random, 0, 1) == 0 ? 2 : 65535;
  for (int r = 0; r < rules; ++r) {
    rb.m_enabled[r] = pick(random, 0, 4) != 0;
    rb.m_ruleSpecificity[r] = static_cast<uint16_t>(pick(random, 0, rankSpread));
  }
  for (int v = 0; v < rb.m_values.m_nSize; ++v) {
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, v));
    // Now and then a consequent has samples beyond the result's; only the
    // first ones are read.
    const CVariable& variable = *rb.variableAt(value->m_variable);
    const int beyond = value->m_variable < 0 && pick(random, 0, 9) == 0 ? pick(random, 1, 20) : 0;
    value->m_meaning = randomMeaning(random, variable, variable.m_discretization + beyond);
  }
  rb.m_inputs = new double[antecedents]();
  switch (pick(random, 0, 5)) {
    case 0:
      rb.m_pbldLow = 0, rb.m_pbldHigh = 1;
      break;
    case 1:
      rb.m_pbldLow = 0.5, rb.m_pbldHigh = 0.5;
      break;
    default:
      break;
  }
}

const char* const linguisticTerms[] = {"ex sm", "ve sm", "sm",    "ml sm", "ro sm", "me",    "ml me",
                                       "ro me", "bi",    "ml bi", "ro bi", "ve bi", "ex bi", "ignor"};

// Rule base of 1 to 3 antecedents and one succedent with linguistic settings;
// meanings and specificities come from the term check.
void buildLinguisticRuleBase(Random& random, CRuleBase& rb) {
  const int antecedents = pick(random, 1, 3);
  double low, high;
  for (int i = 0; i < antecedents; ++i) {
    randomContext(random, low, high);
    addAntecedent(rb, ("x" + std::to_string(i)).c_str(), new CLinguisticSettings(low, high),
                  pick(random, 0, 1) == 0 ? 101 : 11);
  }
  randomContext(random, low, high);
  addSuccedent(rb, "y", new CLinguisticSettings(low, high), succedentGrids[pick(random, 0, 7)]);
  const int termCount = sizeof linguisticTerms / sizeof *linguisticTerms;
  const int rules = pick(random, 0, 30);
  for (int r = 0; r < rules; ++r) {
    for (int i = 0; i <= antecedents; ++i) {
      const int variable = i < antecedents ? i : ~0;
      // No "ignor" in the succedent: its meaning is 1 everywhere.
      const char* text = linguisticTerms[pick(random, 0, termCount - (i < antecedents ? 1 : 2))];
      CTypedArray<int>& column = rb.variableAt(variable)->m_ruleTerms;
      column.setAtGrowing(column.m_nSize, rb.internValue(text, variable));
    }
  }
  sizeRuleBuffers(rb);
  for (int r = 0; r < rules; ++r) rb.m_enabled[r] = pick(random, 0, 4) != 0;
  checkTerms(&rb);
}

// An input for antecedent i: a context end, a knee of the perception curve, 0,
// a grid point or any point of the context; or, when `beyond`, now and then a
// point outside the context.
double randomInput(Random& random, const CRuleBase& rb, int i, bool beyond) {
  const CVariable* variable = rb.variableAt(i);
  const CBasicSettings* settings = static_cast<const CBasicSettings*>(variable->m_settings);
  const double lo = settings->low(), hi = settings->high();
  switch (pick(random, 0, beyond ? 8 : 6)) {
    case 0:
      return lo;
    case 1:
      return hi;
    case 2:
      return settings->m_symmetric ? 0.4 * hi : lo + 0.4 * (hi - lo);
    case 3:
      return settings->m_symmetric ? -0.4 * hi : lo;
    case 4:
      return lo <= 0 && 0 <= hi ? 0.0 : hi;
    case 5: {
      const int n = variable->m_discretization;
      return lo + (hi - lo) * pick(random, 0, n - 1) / (n - 1);
    }
    case 6:
      return uniform(random, lo, hi);
    case 7:
      return lo - uniform(random, 0, 2 * (hi - lo));
    default:
      return hi + uniform(random, 0, 2 * (hi - lo));
  }
}

std::vector<double> randomInputs(Random& random, const CRuleBase& rb, bool beyond) {
  std::vector<double> x;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) x.push_back(randomInput(random, rb, i, beyond));
  return x;
}

std::vector<double> clamped(const CRuleBase& rb, std::vector<double> x) {
  for (size_t i = 0; i < x.size(); ++i) {
    const CBasicSettings* settings =
        static_cast<const CBasicSettings*>(rb.variableAt(static_cast<int>(i))->m_settings);
    if (x[i] < settings->low()) x[i] = settings->low();
    if (x[i] > settings->high()) x[i] = settings->high();
  }
  return x;
}

std::vector<char> firedMarks(const CRuleBase& rb) {
  return std::vector<char>(rb.m_fired, rb.m_fired + rb.ruleCount());
}

// Infers from x inside the contexts and compares degrees, fired marks and the
// fired count with the reference, then every defuzzification of the result.
void expectSameDeduction(CRuleBase& rb, const std::vector<double>& x, Random& random, DeductionPaths& paths) {
  const Deduced expected = referenceDeduction(rb, x.data(), paths);
  EXPECT_EQ(referenceThreshold(rb, x.data()), pbldThreshold(&rb, x.data()));
  std::memset(rb.m_fired, 1, rb.ruleCount());  // stale marks from an earlier call
  CFuzzyDiscreteSet* result = LLogInfPreCrisp(&rb, x.data());
  ASSERT_TRUE(result->isTemporary());
  const CBasicSettings* settings = static_cast<const CBasicSettings*>(rb.variableAt(~0)->m_settings);
  EXPECT_EQ(settings->low(), result->getUnivLow());
  EXPECT_EQ(settings->high(), result->getUnivHigh());
  const std::vector<double> actual(result->m_membDeg, result->m_membDeg + result->m_totalMembNum);
  delete result;
  EXPECT_EQ(expected.degrees, actual);
  EXPECT_EQ(expected.fired, firedMarks(rb));
  EXPECT_EQ(expected.firedCount, rb.m_firedCount);
  for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(x[i], rb.m_inputs[i]);
  expectSameDefuzzification(rb, expected.degrees, random);
}

// Inputs possibly beyond the contexts go through evaluate: the threshold is
// taken at the inputs as given, the inference at the clamped inputs.
void expectSameEvaluation(CRuleBase& rb, const std::vector<double>& x, Random& random,
                          DeductionPaths& paths) {
  EXPECT_EQ(referenceThreshold(rb, x.data()), pbldThreshold(&rb, x.data()));
  const std::vector<double> inside = clamped(rb, x);
  const Deduced expected = referenceDeduction(rb, inside.data(), paths);
  const DefuzzPair& pair = defuzzPairs[pick(random, 0, 5)];
  rb.m_infMethod = LLogInfPreCrisp;
  rb.m_defuzzMethod = pair.method();
  std::vector<double> arguments = x;
  EXPECT_EQ(pair.reference(resultOf(rb, expected.degrees)), rb.evaluate(arguments.data())) << pair.name();
  EXPECT_EQ(inside, arguments);
  EXPECT_EQ(expected.fired, firedMarks(rb));
  EXPECT_EQ(expected.firedCount, rb.m_firedCount);
}

// Swaps the terms of two rules in one antecedent column between two calls.
void changeColumn(Random& random, CRuleBase& rb, DeductionPaths& paths) {
  const int rules = rb.ruleCount();
  if (rules < 2) return;
  CTypedArray<int>& column = rb.variableAt(pick(random, 0, rb.m_antecedents.m_nSize - 1))->m_ruleTerms;
  std::swap(column.at(pick(random, 0, rules - 1)), column.at(pick(random, 0, rules - 1)));
  ++paths.columnsChanged;
}

TEST(ReferenceComparison, LogicalDeductionMatchesTheStepByStepDefinitionOnRandomRuleBases) {
  DeductionPaths paths;
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    Random random(seed);
    CRuleBase rb;
    const bool linguistic = seed % 3 == 0;
    if (linguistic)
      buildLinguisticRuleBase(random, rb);
    else
      buildHandRuleBase(random, rb);
    for (int call = 0; call < 6; ++call) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", call " + std::to_string(call));
      if (call == 3) changeColumn(random, rb, paths);
      const std::vector<double> x = randomInputs(random, rb, call % 2 == 1);
      if (call % 2 == 1)
        expectSameEvaluation(rb, x, random, paths);
      else
        expectSameDeduction(rb, x, random, paths);
      if (HasFailure()) return;
    }
  }
  // The random rule bases reach every path of the selection and the deduction.
  EXPECT_GT(paths.joinedOnEqualRank, 0);
  EXPECT_GT(paths.replacedByMoreSpecific, 0);
  EXPECT_GT(paths.skippedLessSpecific, 0);
  EXPECT_GT(paths.cutAtThreshold, 0);
  EXPECT_GT(paths.openedAtZeroThreshold, 0);
  EXPECT_GT(paths.tiedWithThreshold, 0);
  EXPECT_GT(paths.disabledSkipped, 0);
  EXPECT_GT(paths.noLiveTerm, 0);
  EXPECT_GT(paths.rulesInOneWord, 0);
  EXPECT_GT(paths.oneLiveTermOfManyRules, 0);
  EXPECT_GT(paths.severalLiveTermsOfManyRules, 0);
  EXPECT_GT(paths.sharedTerms, 0);
  EXPECT_GT(paths.columnsChanged, 0);
}

// The approximations, with the t-norm selector each runs with; -1 for CNF.
struct Approximation {
  const char* name;
  InferenceMethod method;
  int tNorm;
  Deduced reference(const CRuleBase& rb, const double* x, ApproximationPaths& paths) const {
    return tNorm < 0 ? referenceCnf(rb, x, paths) : referenceDnf(rb, x, tNorm, paths);
  }
};

const Approximation approximations[] = {
    {"LLogInfCrisp", LLogInfCrisp, -1},
    {"LZadInfCrisp", LZadInfCrisp, 0},
    {"LZadInfCrispProd", LZadInfCrispProd, 1},
    {"LZadInfCrispLuk", LZadInfCrispLuk, 2},
};

void expectSameSet(CRuleBase& rb, CFuzzyDiscreteSet* result, const Deduced& expected) {
  ASSERT_TRUE(result->isTemporary());
  const std::vector<double> actual(result->m_membDeg, result->m_membDeg + result->m_totalMembNum);
  delete result;
  EXPECT_EQ(expected.degrees, actual);
  EXPECT_EQ(expected.fired, firedMarks(rb));
  EXPECT_EQ(expected.firedCount, rb.m_firedCount);
}

// Every approximation at x inside the contexts, and zadehInference with
// another selector, against the reference; then one approximation through
// evaluate at x, possibly beyond the contexts, with a random defuzzification.
void expectSameApproximations(CRuleBase& rb, const std::vector<double>& x, Random& random,
                              ApproximationPaths& paths) {
  const std::vector<double> inside = clamped(rb, x);
  for (const Approximation& method : approximations) {
    SCOPED_TRACE(method.name);
    const Deduced expected = method.reference(rb, inside.data(), paths);
    std::memset(rb.m_fired, 1, rb.ruleCount());  // stale marks from an earlier call
    expectSameSet(rb, method.method(&rb, inside.data()), expected);
  }
  const int selector = pick(random, -2, 8);
  SCOPED_TRACE("zadehInference " + std::to_string(selector));
  expectSameSet(rb, zadehInference(&rb, inside.data(), selector),
                referenceDnf(rb, inside.data(), selector, paths));

  const Approximation& method = approximations[pick(random, 0, 3)];
  const Deduced expected = method.reference(rb, inside.data(), paths);
  const DefuzzPair& pair = defuzzPairs[pick(random, 0, 5)];
  rb.m_infMethod = method.method;
  rb.m_defuzzMethod = pair.method();
  std::vector<double> arguments = x;
  EXPECT_EQ(pair.reference(resultOf(rb, expected.degrees)), rb.evaluate(arguments.data()))
      << method.name << ", " << pair.name();
  EXPECT_EQ(expected.fired, firedMarks(rb));
  EXPECT_EQ(expected.firedCount, rb.m_firedCount);
}

TEST(ReferenceComparison, ApproximationsMatchTheStepByStepDefinitionsOnRandomRuleBases) {
  ApproximationPaths paths;
  DeductionPaths indexPaths;
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    Random random(seed);
    CRuleBase rb;
    if (seed % 3 == 0)
      buildLinguisticRuleBase(random, rb);
    else
      buildHandRuleBase(random, rb);
    for (int call = 0; call < 4; ++call) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", call " + std::to_string(call));
      if (call == 2) changeColumn(random, rb, indexPaths);
      const std::vector<double> x = randomInputs(random, rb, call % 2 == 1);
      countIndexPaths(rb, clamped(rb, x).data(), indexPaths);
      expectSameApproximations(rb, x, random, paths);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(paths.endedEarly, 0);
  EXPECT_GT(paths.tiesPassed, 0);
  EXPECT_GT(paths.inertSkipped, 0);
  EXPECT_GT(paths.zeroFiringSkipped, 0);
  EXPECT_GT(indexPaths.noLiveTerm, 0);
  EXPECT_GT(indexPaths.rulesInOneWord, 0);
  EXPECT_GT(indexPaths.oneLiveTermOfManyRules, 0);
  EXPECT_GT(indexPaths.severalLiveTermsOfManyRules, 0);
  EXPECT_GT(indexPaths.columnsChanged, 0);
}

TEST(ReferenceComparison, DefuzzificationsMatchTheStepByStepDefinitionsOnRandomSets) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    Random random(seed);
    double low, high;
    randomContext(random, low, high);
    const int n = succedentGrids[pick(random, 0, 7)];
    CRuleBase rb;
    addSuccedent(rb, "y", new CTriangSettings(low, high), n);
    // The symmetric rules also on a context that is not [-c, c], and not on one that is.
    static_cast<CBasicSettings*>(rb.variableAt(~0)->m_settings)->m_symmetric = pick(random, 0, 1);
    SCOPED_TRACE("seed " + std::to_string(seed));
    expectSameDefuzzification(rb, randomDegrees(random, n), random);
    if (HasFailure()) return;
  }
  for (int code = 0; code < 6; ++code) EXPECT_GT(defuzzPaths.shapes[code], 0) << "shape " << code;
  EXPECT_GT(defuzzPaths.symmetricShapes, 0);
  EXPECT_GT(defuzzPaths.lowEndShifted, 0);
  EXPECT_GT(defuzzPaths.highEndShifted, 0);
}

}  // namespace
