// The parametric shapes: triangle, trapezoid, quadratic and Gaussian.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "fuzzyset.h"
#include "vokt_assert.h"

namespace {

// Where parameters land when one bound of a universe [a, b] moves: a point p
// goes to newLow + (p - a) * newSpan / (b - a), a width w to
// w * newSpan / (b - a), evaluated from left to right.
struct BoundMove {
  // Old low bound of the universe; points are measured from it whichever bound moves.
  double a;
  double newLow;
  double newSpan;  // b - x for a new low x, x - a for a new high x
  double oldSpan;  // b - a

  // Example: on [0, 10] with the low bound moved to 2, newSpan is 8 and a point at 5 goes to 2 + 5
  // * 8 / 10 = 6, so the low bound maps to 2 and the high bound stays at 10.
  double place(double p) const { return newLow + (p - a) * newSpan / oldSpan; }
  double scale(double w) const { return w * newSpan / oldSpan; }
};

// Reads the bounds before they change, so it must run before setBound. Example: on [0, 10] with
// the high bound moved to 20, newLow stays 0 and a point at 5 goes to 0 + 5 * 20 / 10 = 10.
BoundMove boundMove(const CFuzzySet& set, double x, bool movesLow) {
  double a = set.getUnivLow();
  double b = set.getUnivHigh();
  if (movesLow) return BoundMove{a, x, b - x, b - a};
  return BoundMove{a, a, x - a, b - a};
}

double setBound(CFuzzySet& set, double x, bool movesLow) {
  // The qualified calls run CFuzzySet's own setters directly, so the subclass override that
  // reached this helper is not entered again.
  return movesLow ? set.CFuzzySet::setUnivLow(x) : set.CFuzzySet::setUnivHigh(x);
}

// Moves a bound; every parameter of the shape follows it linearly.
double moveBoundWithParams(CFuzzyParamSet& set, double x, bool movesLow) {
  // Taken before setBound changes the universe, since it needs the old bounds.
  BoundMove move = boundMove(set, x, movesLow);
  // The parameters travel through the virtual getParams/setParams as an array of paramCount
  // values; with the base count of 0, only the bound moves.
  std::vector<double> params(set.paramCount());
  set.getParams(params.data());
  for (double& p : params) p = move.place(p);
  set.setParams(params.data());
  return setBound(set, x, movesLow);
}

// Moves a bound of a Gaussian: the widths scale with the span, the kernel follows.
double moveGaussianBound(CFuzzyGaussianSet& set, double x, bool movesLow) {
  // The Gaussian's widths sit at positions 0 and 3 of its parameter array and must be scaled, not
  // placed like points, so it does not use moveBoundWithParams. Example: on [0, 10] with the low
  // bound moved to 5, a width of 4 becomes 2 and a kernel at 6 goes to 8.
  BoundMove move = boundMove(set, x, movesLow);
  set.leftWidth = move.scale(set.leftWidth);
  set.rightWidth = move.scale(set.rightWidth);
  set.leftKernel = move.place(set.leftKernel);
  set.rightKernel = move.place(set.rightKernel);
  return setBound(set, x, movesLow);
}

// Degrees of the shapes at a point of the universe.

inline double triangDegree(const CFuzzyTriangSet& set, double x) {
  // A point exactly at the kernel takes the right branch, which gives 1 there. Example: supports 0
  // and 6 with kernel 2 give 0.5 at x = 1 and (6 - 4) / 4 = 0.5 at x = 4.
  const double leftSupp = set.leftSupp, kernel = set.kernel, rightSupp = set.rightSupp;
  if (x < kernel) {
    if (x < leftSupp) return 0.0;
    if (kernel == leftSupp) return 1.0;
    return (x - leftSupp) / (kernel - leftSupp);
  }
  if (x > rightSupp) return 0.0;
  if (kernel == rightSupp) return 1.0;
  return (rightSupp - x) / (rightSupp - kernel);
}

// Each division is reached only when its denominator is nonzero: x below leftKernel but above
// leftSupp needs leftKernel > leftSupp, and x above rightKernel but not above rightSupp needs
// rightSupp > rightKernel. Example: 0, 2, 4, 8 give 0.5 at x = 1 and at x = 6.
inline double trapezoidDegree(const CFuzzyTrapezoidSet& set, double x) {
  const double leftSupp = set.leftSupp, leftKernel = set.leftKernel;
  const double rightKernel = set.rightKernel, rightSupp = set.rightSupp;
  if (x < leftKernel) return x <= leftSupp ? 0.0 : (x - leftSupp) / (leftKernel - leftSupp);
  if (x > rightSupp) return 0.0;
  if (x <= rightKernel) return 1.0;
  return (rightSupp - x) / (rightSupp - rightKernel);
}

// Each flank is two parabola halves meeting at degree 0.5 at the equilibrium point: 0 at the
// support, 0.5 at the equilibrium, 1 at the kernel. Example: leftSupp 0, leftEquilib 1 and
// leftKernel 2 give 0.5 * 0.5 * 0.5 = 0.125 at x = 0.5 and 1 - 0.125 = 0.875 at x = 1.5.
inline double quadraticDegree(const CFuzzyQuadraticSet& set, double x) {
  const double leftSupp = set.leftSupp, leftEquilib = set.leftEquilib, leftKernel = set.leftKernel;
  const double rightKernel = set.rightKernel, rightEquilib = set.rightEquilib, rightSupp = set.rightSupp;
  if (x < leftKernel) {
    if (x < leftSupp) return 0.0;
    if (x < leftEquilib) {
      double t = (x - leftSupp) / (leftEquilib - leftSupp);
      return 0.5 * t * t;
    }
    double t = (x - leftKernel) / (leftKernel - leftEquilib);
    return 1.0 - 0.5 * t * t;
  }
  if (x > rightSupp) return 0.0;
  if (x <= rightKernel) return 1.0;
  if (x < rightEquilib) {
    double t = (x - rightKernel) / (rightEquilib - rightKernel);
    return 1.0 - 0.5 * t * t;
  }
  // Reached here only at x == rightSupp, where the outer parabola has no width; the value is its
  // degree at the equilibrium.
  if (rightEquilib == rightSupp) return 0.5;
  double t = (x - rightSupp) / (rightSupp - rightEquilib);
  return 0.5 * t * t;
}

// The width divides the squared distance from the nearer kernel. Example: a width of 4 gives
// exp(-1), about 0.368, two units outside a kernel; between the kernels the degree is 1.
inline double gaussianDegree(const CFuzzyGaussianSet& set, double x) {
  const double leftWidth = set.leftWidth, leftKernel = set.leftKernel;
  const double rightKernel = set.rightKernel, rightWidth = set.rightWidth;
  if (x < leftKernel) return std::exp(-(leftKernel - x) * (leftKernel - x) / leftWidth);
  if (x <= rightKernel) return 1.0;
  return std::exp(-(x - rightKernel) * (x - rightKernel) / rightWidth);
}

}  // namespace

// --- CFuzzyParamSet ---

template <class Set, class Degree>
CFuzzyDiscreteSet* CFuzzyParamSet::sampleShape(const int32_t* membNum, Degree degree) const {
  // A subclass may measure degrees its own way.
  if (typeid(*this) != typeid(Set)) return CFuzzySet::discretize(membNum);
  // Only membNum[0] is read: the grid has n samples on the single axis between the universe
  // bounds.
  const CUniverse& universe = *m_universe;
  const double low = universe.m_bounds->low;
  const double high = universe.m_bounds->high;
  const int32_t n = membNum[0];
  // Only then does every grid point pass the universe check.
  if (universe.m_dim != 1 || n < 2 || !(low <= high) || !std::isfinite(high - low))
    return CFuzzySet::discretize(membNum);
  // The unique_ptr frees the result if allocating or filling the degrees throws; release hands it
  // to the caller only after every degree is written.
  std::unique_ptr<CFuzzyDiscreteSet> result(new CFuzzyDiscreteSet(membNum, nullptr, universe));
  double* degrees = new double[n];
  result->m_membDeg = degrees;
  // The typeid test above guarantees the exact type, so this downcast is valid.
  const Set& set = static_cast<const Set&>(*this);
  // The shape's degree function is called directly, without the virtual membership and its
  // per-point universe check.
  for (int32_t i = 0; i < n; ++i) degrees[i] = degree(set, samplePoint(low, high, i, n));
  return result.release();
}

// Every parametric set gets its own one-dimensional universe [univLow, univHigh].
CFuzzyParamSet::CFuzzyParamSet(double univLow, double univHigh)
    : CFuzzySet(new CUniverse(univLow, univHigh, 1)) {}

// The base has no parameters: the count is 0 and getParams and setParams do nothing.
int32_t CFuzzyParamSet::paramCount() const { return 0; }

void CFuzzyParamSet::getParams(double*) const {}

void CFuzzyParamSet::setParams(const double*) {}

// Matches by prefix, so "triangular" builds a triangle, while "trap" fails because the comparison
// reaches its terminator first. Unknown names give null. Each set is built with all parameters 0,
// to be filled by setParams.
CFuzzyParamSet* newParamSet(const char* type, double univLow, double univHigh) {
  auto startsWith = [type](const char* kind) { return std::strncmp(type, kind, std::strlen(kind)) == 0; };
  if (startsWith("triang")) return new CFuzzyTriangSet(univLow, univHigh);
  if (startsWith("trapezoid")) return new CFuzzyTrapezoidSet(univLow, univHigh);
  if (startsWith("quadratic")) return new CFuzzyQuadraticSet(univLow, univHigh);
  if (startsWith("gaussian")) return new CFuzzyGaussianSet(univLow, univHigh);
  return nullptr;
}

// --- CFuzzyTriangSet ---

CFuzzyTriangSet::CFuzzyTriangSet(double leftSupp, double kernel, double rightSupp, double univLow,
                                 double univHigh)
    : CFuzzyParamSet(univLow, univHigh) {
  // Checked before the fields are written; the second check keeps the support inside the universe.
  VOKT_ASSERT(leftSupp <= kernel && kernel <= rightSupp);
  this->leftSupp = leftSupp;
  this->kernel = kernel;
  this->rightSupp = rightSupp;
  VOKT_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

// All parameters start at 0; newParamSet relies on this form.
CFuzzyTriangSet::CFuzzyTriangSet(double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh), leftSupp(0.0), kernel(0.0), rightSupp(0.0) {}

// The same text is the prefix newParamSet accepts, so a type name fed back builds the same shape.
const char* CFuzzyTriangSet::typeName() const { return "triang"; }

// The point is checked against the universe before the degree is taken.
double CFuzzyTriangSet::membership(const double* member) const {
  checkInUniverse(member);
  return triangDegree(*this, *member);
}

CFuzzyDiscreteSet* CFuzzyTriangSet::discretize(const int32_t* membNum) const {
  return sampleShape<CFuzzyTriangSet>(
      membNum, [](const CFuzzyTriangSet& set, double x) { return triangDegree(set, x); });
}

double CFuzzyTriangSet::setUnivLow(double x) { return moveBoundWithParams(*this, x, true); }

double CFuzzyTriangSet::setUnivHigh(double x) { return moveBoundWithParams(*this, x, false); }

// Linear in alpha on each flank: 0 gives the support, 1 the single kernel point. Example: 0, 2, 6
// at alpha 0.5 give [1, 4].
CACut CFuzzyTriangSet::alphaCut(double alpha) const {
  return CACut(leftSupp + alpha * (kernel - leftSupp), rightSupp + alpha * (kernel - rightSupp));
}

// The count, and the order leftSupp, kernel, rightSupp, must match getParams and setParams;
// setParams checks no ordering.
int32_t CFuzzyTriangSet::paramCount() const { return 3; }

void CFuzzyTriangSet::getParams(double* out) const {
  out[0] = leftSupp;
  out[1] = kernel;
  out[2] = rightSupp;
}

// Unlike the constructor, this asserts neither the order nor the universe bounds.
void CFuzzyTriangSet::setParams(const double* in) {
  leftSupp = in[0];
  kernel = in[1];
  rightSupp = in[2];
}

// --- CFuzzyTrapezoidSet ---

CFuzzyTrapezoidSet::CFuzzyTrapezoidSet(double leftSupp, double leftKernel, double rightKernel,
                                       double rightSupp, double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh) {
  VOKT_ASSERT(leftSupp <= leftKernel && leftKernel <= rightKernel && rightKernel <= rightSupp);
  this->leftSupp = leftSupp;
  this->leftKernel = leftKernel;
  this->rightKernel = rightKernel;
  this->rightSupp = rightSupp;
  VOKT_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

CFuzzyTrapezoidSet::CFuzzyTrapezoidSet(double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh), leftSupp(0.0), leftKernel(0.0), rightKernel(0.0), rightSupp(0.0) {}

const char* CFuzzyTrapezoidSet::typeName() const { return "trapezoid"; }

double CFuzzyTrapezoidSet::membership(const double* member) const {
  checkInUniverse(member);
  return trapezoidDegree(*this, *member);
}

CFuzzyDiscreteSet* CFuzzyTrapezoidSet::discretize(const int32_t* membNum) const {
  return sampleShape<CFuzzyTrapezoidSet>(
      membNum, [](const CFuzzyTrapezoidSet& set, double x) { return trapezoidDegree(set, x); });
}

double CFuzzyTrapezoidSet::setUnivLow(double x) { return moveBoundWithParams(*this, x, true); }

double CFuzzyTrapezoidSet::setUnivHigh(double x) { return moveBoundWithParams(*this, x, false); }

// Alpha 1 gives [leftKernel, rightKernel], alpha 0 the support.
CACut CFuzzyTrapezoidSet::alphaCut(double alpha) const {
  return CACut(leftSupp + alpha * (leftKernel - leftSupp), rightSupp + alpha * (rightKernel - rightSupp));
}

int32_t CFuzzyTrapezoidSet::paramCount() const { return 4; }

void CFuzzyTrapezoidSet::getParams(double* out) const {
  out[0] = leftSupp;
  out[1] = leftKernel;
  out[2] = rightKernel;
  out[3] = rightSupp;
}

void CFuzzyTrapezoidSet::setParams(const double* in) {
  leftSupp = in[0];
  leftKernel = in[1];
  rightKernel = in[2];
  rightSupp = in[3];
}

// --- CFuzzyQuadraticSet ---

CFuzzyQuadraticSet::CFuzzyQuadraticSet(double leftSupp, double leftEquilib, double leftKernel,
                                       double rightKernel, double rightEquilib, double rightSupp,
                                       double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh) {
  VOKT_ASSERT(leftSupp <= leftEquilib && leftEquilib <= leftKernel && leftKernel <= rightKernel &&
              rightKernel <= rightEquilib && rightEquilib <= rightSupp);
  this->leftSupp = leftSupp;
  this->leftEquilib = leftEquilib;
  this->leftKernel = leftKernel;
  this->rightKernel = rightKernel;
  this->rightEquilib = rightEquilib;
  this->rightSupp = rightSupp;
  VOKT_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

CFuzzyQuadraticSet::CFuzzyQuadraticSet(double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh),
      leftSupp(0.0),
      leftEquilib(0.0),
      leftKernel(0.0),
      rightKernel(0.0),
      rightEquilib(0.0),
      rightSupp(0.0) {}

const char* CFuzzyQuadraticSet::typeName() const { return "quadratic"; }

double CFuzzyQuadraticSet::membership(const double* member) const {
  checkInUniverse(member);
  return quadraticDegree(*this, *member);
}

CFuzzyDiscreteSet* CFuzzyQuadraticSet::discretize(const int32_t* membNum) const {
  return sampleShape<CFuzzyQuadraticSet>(
      membNum, [](const CFuzzyQuadraticSet& set, double x) { return quadraticDegree(set, x); });
}

double CFuzzyQuadraticSet::setUnivLow(double x) { return moveBoundWithParams(*this, x, true); }

double CFuzzyQuadraticSet::setUnivHigh(double x) { return moveBoundWithParams(*this, x, false); }

// Inverts the two parabola halves of each flank. Below 0.5, 0.5 * s * s = alpha gives s = sqrt(2 *
// alpha). Example: leftSupp 0, leftEquilib 1, leftKernel 2: alpha 0.125 gives s 0.5 and a left end
// at 0.5; alpha 0.875 gives s 0.5 and a left end at 2 - 0.5 = 1.5, matching quadraticDegree.
CACut CFuzzyQuadraticSet::alphaCut(double alpha) const {
  if (alpha <= 0.5) {
    double s = std::sqrt(2.0 * alpha);
    return CACut(leftSupp + s * (leftEquilib - leftSupp), rightSupp - s * (rightSupp - rightEquilib));
  }
  double s = std::sqrt(2.0 * (1.0 - alpha));
  return CACut(leftKernel - s * (leftKernel - leftEquilib), rightKernel + s * (rightEquilib - rightKernel));
}

int32_t CFuzzyQuadraticSet::paramCount() const { return 6; }

void CFuzzyQuadraticSet::getParams(double* out) const {
  out[0] = leftSupp;
  out[1] = leftEquilib;
  out[2] = leftKernel;
  out[3] = rightKernel;
  out[4] = rightEquilib;
  out[5] = rightSupp;
}

void CFuzzyQuadraticSet::setParams(const double* in) {
  leftSupp = in[0];
  leftEquilib = in[1];
  leftKernel = in[2];
  rightKernel = in[3];
  rightEquilib = in[4];
  rightSupp = in[5];
}

// --- CFuzzyGaussianSet ---

CFuzzyGaussianSet::CFuzzyGaussianSet(double leftWidth, double leftKernel, double rightKernel,
                                     double rightWidth, double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh),
      leftWidth(leftWidth),
      leftKernel(leftKernel),
      rightKernel(rightKernel),
      rightWidth(rightWidth) {}

// All widths and kernels start at 0; newParamSet relies on this form.
CFuzzyGaussianSet::CFuzzyGaussianSet(double univLow, double univHigh)
    : CFuzzyParamSet(univLow, univHigh), leftWidth(0.0), leftKernel(0.0), rightKernel(0.0), rightWidth(0.0) {}

const char* CFuzzyGaussianSet::typeName() const { return "gaussian"; }

double CFuzzyGaussianSet::membership(const double* member) const {
  checkInUniverse(member);
  return gaussianDegree(*this, *member);
}

CFuzzyDiscreteSet* CFuzzyGaussianSet::discretize(const int32_t* membNum) const {
  return sampleShape<CFuzzyGaussianSet>(
      membNum, [](const CFuzzyGaussianSet& set, double x) { return gaussianDegree(set, x); });
}

// Goes through moveGaussianBound so that the widths are scaled rather than placed.
double CFuzzyGaussianSet::setUnivLow(double x) { return moveGaussianBound(*this, x, true); }

double CFuzzyGaussianSet::setUnivHigh(double x) { return moveGaussianBound(*this, x, false); }

// The points of the universe whose degree is at least alpha. The degree is
// above 0 everywhere, so a level of 0 or below gives the whole universe and
// a level above 1 the empty cut.
CACut CFuzzyGaussianSet::alphaCut(double alpha) const {
  const double univLow = getUnivLow();
  const double univHigh = getUnivHigh();
  if (alpha <= 0.0) return CACut(univLow, univHigh);
  // Written as a negation so that a NaN level also takes this branch.
  if (!(alpha <= 1.0)) return CACut(1, 1);
  // Inverting exp(-d * d / w) = alpha gives d = sqrt(w * -ln alpha). Example: width 4 at alpha
  // exp(-1) gives depth 1 and d = 2 on that side.
  const double depth = -std::log(alpha);
  const double low = std::max(univLow, leftKernel - std::sqrt(leftWidth * depth));
  const double high = std::min(univHigh, rightKernel + std::sqrt(rightWidth * depth));
  // Clamping to the universe can cross the ends when a kernel lies outside it; that case gives the
  // same empty cut.
  if (!(low <= high)) return CACut(1, 1);
  return CACut(low, high);
}

// Widths sit at the ends of the array (positions 0 and 3); this layout is why bound moves use
// moveGaussianBound.
int32_t CFuzzyGaussianSet::paramCount() const { return 4; }

void CFuzzyGaussianSet::getParams(double* out) const {
  out[0] = leftWidth;
  out[1] = leftKernel;
  out[2] = rightKernel;
  out[3] = rightWidth;
}

void CFuzzyGaussianSet::setParams(const double* in) {
  leftWidth = in[0];
  leftKernel = in[1];
  rightKernel = in[2];
  rightWidth = in[3];
}
