// Defuzzification methods.

#include <cmath>

#include "fuzzyset.h"
#include "inference_frame.h"
#include "rulebase.h"

namespace {

// Value on [low, high] of the (possibly fractional) sample index c of n samples.
double positionOfSample(double low, double high, double c, int n) { return low + (high - low) * c / (n - 1); }

// Adds, over the samples from..to whose degree `weighs` accepts, the degree
// to s0 and the degree times the sample index to s1, in sample order. The
// index is counted as a double, which holds every sample index exactly.
template <typename DegreeAt, typename Weighs>
void addMoments(int from, int to, DegreeAt degreeAt, Weighs weighs, double& s0, double& s1) {
  double index = from;
  for (int j = from; j <= to; ++j, index += 1) {
    const double d = degreeAt(j);
    if (weighs(d)) {
      s0 += d;
      s1 += index * d;
    }
  }
}

const auto everyDegree = [](double) { return true; };

// What a method reads of succedent variable i and its result set.
struct Output {
  const CFuzzyDiscreteSet& set;
  int n;
  double low;
  double high;
  int symmetric;

  double degree(int j) const { return set.m_membDeg[j]; }
  double midpoint() const { return ::midpoint(low, high); }
  double position(double c) const { return positionOfSample(low, high, c, n); }
  double clamp(double value) const { return clampValue(low, value, high); }
};

Output outputOf(CRuleBase* ruleBase, const CFuzzyDiscreteSet& set, int i) {
  const CVariable& variable = *static_cast<CVariable*>(ruleBase->m_succedents.at(i));
  return Output{set, variable.m_discretization, variable.context().low, variable.context().high,
                symmetryFlag(*variable.m_settings)};
}

// Frame of every method: one output per succedent variable, then every result
// set marked temporary is destroyed.
template <typename Rule>
double* defuzzify(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out, Rule rule) {
  const int count = ruleBase->m_succedents.m_nSize;
  if (count <= 0) return out;
  for (int i = 0; i < count; ++i) out[i] = rule(outputOf(ruleBase, results[i], i));
  releaseTemporaryResults(ruleBase, results);
  return out;
}

// Centre of gravity of the samples whose degree `weighs` accepts, or the
// midpoint when their degrees sum to 0.
template <typename Weighs>
double centreOfGravity(const Output& o, Weighs weighs) {
  double s0 = 0;
  double s1 = 0;
  addMoments(
      0, o.n - 1, [&o](int j) { return o.degree(j); }, weighs, s0, s1);
  if (s0 == 0) return o.midpoint();
  return o.position(s1 / s0);
}

double roundHalfUp(double x) { return std::floor(x + 0.5); }

// The shape of the set and its support and kernel bounds.
struct Shape {
  int code;
  int supportStart;
  int supportEnd;
  int kernelStart;
  int kernelEnd;

  explicit Shape(const Output& o)
      : code(classifyShape(o.set, o.symmetric, supportStart, supportEnd, kernelStart, kernelEnd)) {}
};

// The point that suits a "small"-like, "big"-like or spike shape; the midpoint
// for the other shapes (the methods decide humps and other shapes themselves).
double endPointOf(const Shape& shape, const Output& o) {
  switch (shape.code) {
    case ShapeLowEnd:
      return o.position(shape.kernelEnd);
    case ShapeHighEnd:
      return o.position(shape.kernelStart);
    case ShapeSpike:
      return o.position(shape.supportStart);
    default:
      return o.midpoint();
  }
}

// Widened neighbourhood of a kernel end: it reaches past the kernel end by this
// share of the falling edge's length; where it crosses its bound, the range end
// and the centre move back by these shares of the overshoot.
const double edgeShare = 0.577;
const double rangeShare = 0.54;
const double centreShift = 0.45999999999999996;

// Centre of gravity (sample index) of a widened lower neighbourhood of the
// kernel end of a "small"-like set.
double lowEndCog(const Output& o, const Shape& shape) {
  const int h = o.n / 2;
  int t = static_cast<int>(roundHalfUp(shape.kernelEnd - edgeShare * (shape.supportEnd - shape.kernelEnd)));
  int bound = o.symmetric == 1 && shape.kernelEnd >= h ? h : 0;
  if (bound > t) {
    int diff = bound - t;
    int end = static_cast<int>(roundHalfUp(shape.supportEnd - rangeShare * diff));
    return indexCog(o.set, t, end) - centreShift * diff;
  }
  return indexCog(o.set, t, shape.supportEnd);
}

// The mirror of lowEndCog for a "big"-like set.
double highEndCog(const Output& o, const Shape& shape) {
  const int h = o.n / 2;
  int t =
      static_cast<int>(roundHalfUp(shape.kernelStart + edgeShare * (shape.kernelStart - shape.supportStart)));
  int bound = o.symmetric == 1 && shape.kernelStart < h ? h : o.n - 1;
  if (t > bound) {
    int diff = t - bound;
    int start = static_cast<int>(roundHalfUp(shape.supportStart + rangeShare * diff));
    return indexCog(o.set, start, t) + centreShift * diff;
  }
  return indexCog(o.set, shape.supportStart, t);
}

// The rule of SimpDefuzzLingExpression.
double simpleLingExpr(const Output& o) {
  Shape shape(o);
  double value;
  if (shape.code == ShapeHump)
    value = o.low + (o.high - o.low) * (shape.kernelStart + shape.kernelEnd) / (2 * o.n - 2);
  else if (shape.code == ShapeOther)
    value = medianOfMaxima(o.set, o.low, o.high, o.n);
  else
    value = endPointOf(shape, o);
  return o.clamp(value);
}

// The rule of DefuzVOKT.
double lingExprVokt(const Output& o) {
  Shape shape(o);
  double c;
  switch (shape.code) {
    case ShapeLowEnd:
      c = lowEndCog(o, shape);
      break;
    case ShapeHump:
      c = indexCog(o.set, shape.supportStart, shape.supportEnd);
      break;
    case ShapeHighEnd:
      c = highEndCog(o, shape);
      break;
    case ShapeSpike:
      c = shape.supportStart;
      break;
    case ShapeConstant:
      return o.midpoint();
    default:
      c = indexCog(o.set, 0, o.n - 1);
      break;
  }
  return o.clamp(o.position(c));
}

}  // namespace

void releaseTemporaryResults(CRuleBase* ruleBase, CFuzzyDiscreteSet* results) {
  for (int i = 0; i < ruleBase->m_succedents.m_nSize; ++i)
    if (results[i].isTemporary()) delete &results[i];
}

double indexCog(const CFuzzyDiscreteSet& set, int from, int to) {
  const int first = from < 0 ? 0 : from;
  const int last = to < set.m_membNum[0] ? to : set.m_membNum[0] - 1;
  if (last >= first) {
    double s0 = 0;
    double s1 = 0;
    const DegreeReader degrees(set);
    const double* stored = degrees.storedFrom(first);
    if (stored != nullptr && degrees.storedFrom(last) != nullptr)
      addMoments(
          first, last, [stored, first](int j) { return stored[j - first]; }, everyDegree, s0, s1);
    else
      addMoments(
          first, last, [&degrees](int j) { return degrees.at(j); }, everyDegree, s0, s1);
    if (s0 != 0) return s1 / s0;
  }
  return (from + to) / 2;
}

double medianOfMaxima(const CFuzzyDiscreteSet& set, double low, double high, int n) {
  if (n <= 0) return midpoint(low, high);
  double max = 0.0;
  for (int j = 0; j < n; ++j)
    if (set.m_membDeg[j] > max) max = set.m_membDeg[j];
  int count = 0;
  for (int j = 0; j < n; ++j)
    if (set.m_membDeg[j] == max) ++count;
  int place = count / 2;
  for (int j = 0; j < n; ++j)
    if (set.m_membDeg[j] == max && place-- == 0) return positionOfSample(low, high, j, n);
  return midpoint(low, high);  // no degree reaches 0
}

double* SimpleCOG(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out) {
  return defuzzify(ruleBase, results, out, [](const Output& o) {
    if (o.n <= 0) return o.midpoint();
    return centreOfGravity(o, everyDegree);
  });
}

double* ModCOG(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out) {
  return defuzzify(ruleBase, results, out, [](const Output& o) {
    if (o.n <= 0) return o.midpoint();
    double floor = 1.0;
    for (int j = 0; j < o.n; ++j)
      if (o.degree(j) < floor) floor = o.degree(j);
    return centreOfGravity(o, [floor](double d) { return d > floor; });
  });
}

double* SimpDefuzzLingExpression(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out) {
  return defuzzify(ruleBase, results, out, simpleLingExpr);
}

double* SimpDefuzzLingExpression_COG(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out) {
  return defuzzify(ruleBase, results, out, [](const Output& o) {
    Shape shape(o);
    double value;
    if (shape.code == ShapeHump || shape.code == ShapeOther)
      value = o.position(indexCog(o.set, 0, o.n - 1));
    else
      value = endPointOf(shape, o);
    return o.clamp(value);
  });
}

double* DefuzVOKT(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out) {
  return defuzzify(ruleBase, results, out, lingExprVokt);
}

double simpleLingExprValue(CRuleBase* ruleBase, const CFuzzyDiscreteSet& set) {
  return simpleLingExpr(outputOf(ruleBase, set, 0));
}

double lingExprVoktValue(CRuleBase* ruleBase, const CFuzzyDiscreteSet& set) {
  return lingExprVokt(outputOf(ruleBase, set, 0));
}

double* MOM(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out) {
  return defuzzify(ruleBase, results, out,
                   [](const Output& o) { return medianOfMaxima(o.set, o.low, o.high, o.n); });
}
