#ifndef VOKT_OPERS_H
#define VOKT_OPERS_H

// Fuzzy operators on membership degrees and on discrete fuzzy sets.
//
// Set operations follow the temporary-result rule: an argument marked
// temporary is consumed (deleted after its last read, once even when passed
// twice), any other argument is left untouched, and every result is a new
// plain CFuzzyDiscreteSet marked temporary, owned by the caller.
//
// The order of the virtual operations is part of the layout that separately
// built code relies on: do not reorder them. The destructors come last.

#include <cmath>

#include "fuzzyset.h"
#include "vokt_assert.h"

// One-argument operators.
class C1ArgOper {
 public:
  virtual double compute(double x) const = 0;
  // Degree k of the result is compute of fs's degree k; same grid and universe.
  virtual CFuzzyDiscreteSet* apply(CFuzzyDiscreteSet* fs) const;
  virtual CFuzzyDiscreteSet* operator()(CFuzzyDiscreteSet* fs) const;
  virtual ~C1ArgOper() = default;
};

// 1 - x; the argument is not checked.
class CNegation : public C1ArgOper {
 public:
  double compute(double x) const override { return 1 - x; }
};

// x raised to m_exponent; the argument is not checked.
class CModifier : public C1ArgOper {
 public:
  double m_exponent;

  explicit CModifier(double exponent) : m_exponent(exponent) {}
  double compute(double x) const override { return std::pow(x, m_exponent); }
};

// Two-argument operators. compute asserts that both degrees lie in [0, 1].
class C2ArgOper {
 public:
  virtual double compute(double a, double b) const = 0;
  // The three call forms hand both sets to combine.
  virtual CFuzzyDiscreteSet* operator()(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const;
  // Sample by sample on one universe and one grid (asserted); fs1 gives the
  // first argument of compute.
  virtual CFuzzyDiscreteSet* combine(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const;
  virtual CFuzzyDiscreteSet* operator()(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const;
  virtual CFuzzyDiscreteSet* operator()(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet* fs2) const;
  // On the product of the two universes: fs1's dimensions, then fs2's;
  // degree (i, j) is compute of (fs1(i), fs2(j)).
  virtual CFuzzyDiscreteSet* combineProduct(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const;
  // combine of fs1 and u applied to fs2.
  virtual CFuzzyDiscreteSet* combineWithUnary(const C1ArgOper* u, CFuzzyDiscreteSet* fs1,
                                              CFuzzyDiscreteSet* fs2) const;
  virtual ~C2ArgOper() = default;

  // The argument check of every compute.
  static void checkArgs(double a, double b) {
    VOKT_ASSERT((a >= 0) && (a <= 1));
    VOKT_ASSERT((b >= 0) && (b <= 1));
  }
};

// Each operator's formula, without the check, is its static `formula`.
class CMinTNorm : public C2ArgOper {
 public:
  double compute(double a, double b) const override {
    checkArgs(a, b);
    return formula(a, b);
  }
  static double formula(double a, double b) { return a <= b ? a : b; }
};

class CProductTNorm : public C2ArgOper {
 public:
  double compute(double a, double b) const override {
    checkArgs(a, b);
    return formula(a, b);
  }
  static double formula(double a, double b) { return a * b; }
};

class CLukasiewiczTNorm : public C2ArgOper {
 public:
  double compute(double a, double b) const override {
    checkArgs(a, b);
    return formula(a, b);
  }
  static double formula(double a, double b) {
    const double sum = a + b - 1;
    return sum > 0 ? sum : 0;
  }
};

class CMaxTConorm : public C2ArgOper {
 public:
  double compute(double a, double b) const override {
    checkArgs(a, b);
    return b > a ? b : a;
  }
};

class CLukasiewiczImplication : public C2ArgOper {
 public:
  double compute(double a, double b) const override {
    checkArgs(a, b);
    return formula(a, b);
  }
  // Also for a pair of degrees b (see DegreePair).
  template <typename Degree>
  static Degree formula(double a, Degree b) {
    const Degree value = 1 - a + b;
    return value < 1 ? value : 1;
  }
};

// Sample-by-sample combinations without an operator object; the arguments
// must share universe and grid (asserted).
// |fs1(k) - fs2(k)|
CFuzzyDiscreteSet* absDifference(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2);
// fs1(k) - fs2(k) where positive, else 0
CFuzzyDiscreteSet* boundedDifference(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2);
// fs1(k) where fs2(k) is not positive, else 0
CFuzzyDiscreteSet* maskedBy(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2);

#endif
