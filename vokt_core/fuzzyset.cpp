#include "fuzzyset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "vokt_assert.h"

namespace {

// Where parameters land when one bound of a universe [a, b] moves: a point p
// goes to newLow + (p - a) * newSpan / (b - a), a width w to
// w * newSpan / (b - a), evaluated from left to right.
struct BoundMove {
  double a;
  double newLow;
  double newSpan;   // b - x for a new low x, x - a for a new high x
  double oldSpan;   // b - a

  double place(double p) const { return newLow + (p - a) * newSpan / oldSpan; }
  double scale(double w) const { return w * newSpan / oldSpan; }
};

BoundMove boundMove(const CFuzzySet& set, double x, bool movesLow)
{
  double a = set.getUnivLow();
  double b = set.getUnivHigh();
  if (movesLow)
    return BoundMove{a, x, b - x, b - a};
  return BoundMove{a, a, x - a, b - a};
}

double setBound(CFuzzySet& set, double x, bool movesLow)
{
  return movesLow ? set.CFuzzySet::setUnivLow(x) : set.CFuzzySet::setUnivHigh(x);
}

// Moves a bound; every parameter of the shape follows it linearly.
double moveBoundWithParams(CFuzzyParamSet& set, double x, bool movesLow)
{
  BoundMove move = boundMove(set, x, movesLow);
  std::vector<double> params(set.paramCount());
  set.getParams(params.data());
  for (double& p : params)
    p = move.place(p);
  set.setParams(params.data());
  return setBound(set, x, movesLow);
}

// Moves a bound of a Gaussian: the widths scale with the span, the kernel follows.
double moveGaussianBound(CFuzzyGaussianSet& set, double x, bool movesLow)
{
  BoundMove move = boundMove(set, x, movesLow);
  set.leftWidth = move.scale(set.leftWidth);
  set.rightWidth = move.scale(set.rightWidth);
  set.leftKernel = move.place(set.leftKernel);
  set.rightKernel = move.place(set.rightKernel);
  return setBound(set, x, movesLow);
}

// Coordinate of sample i of n over [low, high]; never above high.
double samplePoint(double low, double high, int32_t i, int32_t n)
{
  double x = low + ((high - low) * i) / (n - 1);
  return x > high ? high : x;
}

// Fractional sample index of x among n samples over [low, high]; 0 on a
// universe without extent, where every sample sits on the same point.
double samplePosition(double x, double low, double high, int32_t n)
{
  return high > low ? ((x - low) * (n - 1)) / (high - low) : 0.0;
}

// Degrees of the shapes at a point of the universe.

inline double triangDegree(const CFuzzyTriangSet& set, double x)
{
  const double leftSupp = set.leftSupp, kernel = set.kernel, rightSupp = set.rightSupp;
  if (x < kernel) {
    if (x < leftSupp)
      return 0.0;
    if (kernel == leftSupp)
      return 1.0;
    return (x - leftSupp) / (kernel - leftSupp);
  }
  if (x > rightSupp)
    return 0.0;
  if (kernel == rightSupp)
    return 1.0;
  return (rightSupp - x) / (rightSupp - kernel);
}

inline double trapezoidDegree(const CFuzzyTrapezoidSet& set, double x)
{
  const double leftSupp = set.leftSupp, leftKernel = set.leftKernel;
  const double rightKernel = set.rightKernel, rightSupp = set.rightSupp;
  if (x < leftKernel)
    return x <= leftSupp ? 0.0 : (x - leftSupp) / (leftKernel - leftSupp);
  if (x > rightSupp)
    return 0.0;
  if (x <= rightKernel)
    return 1.0;
  return (rightSupp - x) / (rightSupp - rightKernel);
}

inline double quadraticDegree(const CFuzzyQuadraticSet& set, double x)
{
  const double leftSupp = set.leftSupp, leftEquilib = set.leftEquilib, leftKernel = set.leftKernel;
  const double rightKernel = set.rightKernel, rightEquilib = set.rightEquilib, rightSupp = set.rightSupp;
  if (x < leftKernel) {
    if (x < leftSupp)
      return 0.0;
    if (x < leftEquilib) {
      double t = (x - leftSupp) / (leftEquilib - leftSupp);
      return 0.5 * t * t;
    }
    double t = (x - leftKernel) / (leftKernel - leftEquilib);
    return 1.0 - 0.5 * t * t;
  }
  if (x > rightSupp)
    return 0.0;
  if (x <= rightKernel)
    return 1.0;
  if (x < rightEquilib) {
    double t = (x - rightKernel) / (rightEquilib - rightKernel);
    return 1.0 - 0.5 * t * t;
  }
  if (rightEquilib == rightSupp)
    return 0.5;
  double t = (x - rightSupp) / (rightSupp - rightEquilib);
  return 0.5 * t * t;
}

inline double gaussianDegree(const CFuzzyGaussianSet& set, double x)
{
  const double leftWidth = set.leftWidth, leftKernel = set.leftKernel;
  const double rightKernel = set.rightKernel, rightWidth = set.rightWidth;
  if (x < leftKernel)
    return std::exp(-(leftKernel - x) * (leftKernel - x) / leftWidth);
  if (x <= rightKernel)
    return 1.0;
  return std::exp(-(x - rightKernel) * (x - rightKernel) / rightWidth);
}

// Bound check of a sample index; unsigned, so that a negative index fails it too.
void checkSampleIndex(const uint32_t* index, const uint32_t* m_membNum, int32_t i)
{
  VOKT_ASSERT(index[i] < m_membNum[i]);
}

const CCompressedFuzzyDiscreteSet* asCompressed(const CFuzzyDiscreteSet* set)
{
  return dynamic_cast<const CCompressedFuzzyDiscreteSet*>(set);
}

// Full sample layout (every degree stored at its own position).
bool storesAllSamples(const CFuzzyDiscreteSet* set)
{
  return asCompressed(set) == nullptr;
}

// A new array of all m_totalMembNum degrees of set, or null when it has none.
double* allDegrees(const CFuzzyDiscreteSet& set)
{
  const CCompressedFuzzyDiscreteSet* compressed = asCompressed(&set);
  if (compressed == nullptr) {
    if (set.m_membDeg == nullptr)
      return nullptr;
    double* degrees = new double[set.m_totalMembNum];
    std::copy(set.m_membDeg, set.m_membDeg + set.m_totalMembNum, degrees);
    return degrees;
  }
  double* degrees = new double[set.m_totalMembNum]();
  if (compressed->m_last >= 0)
    std::copy(compressed->m_membDeg, compressed->m_membDeg + (compressed->m_last - compressed->m_first + 1),
              degrees + compressed->m_first);
  return degrees;
}

double sumOf(const double* degrees, int32_t n, bool squares)
{
  double sum = 0.0;
  if (degrees == nullptr)
    return sum;
  for (int32_t i = 0; i < n; ++i)
    sum += squares ? degrees[i] * degrees[i] : degrees[i];
  return sum;
}

// The part of the segment [xa, xb], whose degree runs linearly from a to b,
// where the degree reaches alpha (is above 0 for alpha <= 0, closed).
bool segmentCut(double a, double b, double xa, double xb, double alpha, CInterval& part)
{
  if (alpha <= 0.0) {
    part = CInterval{xa, xb};
    return a > 0.0 || b > 0.0;
  }
  if (a >= alpha && b >= alpha)
    part = CInterval{xa, xb};
  else if (a >= alpha)
    part = CInterval{xa, xa + (a - alpha) / (a - b) * (xb - xa)};
  else if (b >= alpha)
    part = CInterval{xb - (b - alpha) / (b - a) * (xb - xa), xb};
  else
    return false;
  return true;
}

// Cut of one box per interval, or the empty one-dimensional cut.
CACut cutOf(const std::vector<CInterval>& boxes)
{
  if (boxes.empty())
    return CACut(1, 1);
  CACut cut(static_cast<int32_t>(boxes.size()), 1);
  for (size_t i = 0; i < boxes.size(); ++i)
    cut.m_intervals[i][0] = boxes[i];
  return cut;
}

// Shared steps of assign: a temporary source is consumed, taken over when
// its layout matches the target's; any other source is copied.
template <class Copy>
CFuzzyDiscreteSet& assignFrom(CFuzzyDiscreteSet& target, CFuzzyDiscreteSet* source, bool sameLayout, Copy copy)
{
  if (source == &target)
    return target;
  target.releaseData();
  if (!source->isTemporary()) {
    copy();
    target.clearTemporary();
    return target;
  }
  if (sameLayout) {
    target.shallowCopy(source);
    source->forgetData();
  } else {
    copy();
  }
  delete source;
  return target;
}

}  // namespace

// --- CFuzzySet ---

CFuzzySet::CFuzzySet(const CFuzzySet& other)
  : m_universe(other.m_universe ? new CUniverse(*other.m_universe) : nullptr)
{
}

const char* CFuzzySet::typeName() const
{
  return "noname";
}

void CFuzzySet::copyPointers(const CFuzzySet* other)
{
  m_universe = other->m_universe;
}

void CFuzzySet::releaseData()
{
  delete m_universe;
  m_universe = nullptr;
}

void CFuzzySet::forgetData()
{
  m_universe = nullptr;
}

CFuzzySet::~CFuzzySet()
{
  delete m_universe;
}

void CFuzzySet::checkOneDim() const
{
  VOKT_ASSERT(m_universe->m_dim == 1);
}

void CFuzzySet::checkInUniverse(const double* member) const
{
  VOKT_ASSERT(m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high);
}

double CFuzzySet::setUnivLow(double x)
{
  checkOneDim();
  m_universe->m_bounds->low = x;
  return x;
}

double CFuzzySet::setUnivHigh(double x)
{
  checkOneDim();
  m_universe->m_bounds->high = x;
  return x;
}

double CFuzzySet::getUnivLow() const
{
  checkOneDim();
  return m_universe->m_bounds->low;
}

double CFuzzySet::getUnivHigh() const
{
  checkOneDim();
  return m_universe->m_bounds->high;
}

CFuzzyDiscreteSet* CFuzzySet::discretize(const int32_t* membNum) const
{
  const CUniverse& universe = *m_universe;
  const int32_t dim = universe.m_dim;
  for (int32_t i = 0; i < dim; ++i)
    VOKT_ASSERT(membNum[i] > 1);
  std::unique_ptr<CFuzzyDiscreteSet> result(new CFuzzyDiscreteSet(membNum, nullptr, universe));
  double* degrees = new double[result->m_totalMembNum];
  result->m_membDeg = degrees;
  if (dim == 1) {
    // One dimension: step along the grid directly.
    const double low = universe.m_bounds->low;
    const double high = universe.m_bounds->high;
    const int32_t n = membNum[0];
    for (int32_t i = 0; i < n; ++i) {
      const double x = samplePoint(low, high, i, n);
      degrees[i] = membership(&x);
    }
    return result.release();
  }
  std::vector<int32_t> index(dim, 0);
  std::vector<double> point(dim);
  int32_t k = 0;
  do {
    for (int32_t d = 0; d < dim; ++d)
      point[d] = samplePoint(universe.bound(d).low, universe.bound(d).high, index[d], membNum[d]);
    degrees[k++] = membership(point.data());
  } while (result->nextIndex(index.data()));
  return result.release();
}

CFuzzyACutSet* CFuzzySet::toACutSet(int32_t, const double*) const
{
  vokt_assert_fail("toACutSet is not available", __FILE__, __LINE__);
}

// --- CFuzzyParamSet ---

CFuzzyParamSet::CFuzzyParamSet(double univLow, double univHigh)
  : CFuzzySet(new CUniverse(univLow, univHigh, 1))
{
}

int32_t CFuzzyParamSet::paramCount() const
{
  return 0;
}

void CFuzzyParamSet::getParams(double*) const
{
}

void CFuzzyParamSet::setParams(const double*)
{
}

CFuzzyParamSet* newParamSet(const char* type, double univLow, double univHigh)
{
  auto startsWith = [type](const char* kind) { return std::strncmp(type, kind, std::strlen(kind)) == 0; };
  if (startsWith("triang"))
    return new CFuzzyTriangSet(univLow, univHigh);
  if (startsWith("trapezoid"))
    return new CFuzzyTrapezoidSet(univLow, univHigh);
  if (startsWith("quadratic"))
    return new CFuzzyQuadraticSet(univLow, univHigh);
  if (startsWith("gaussian"))
    return new CFuzzyGaussianSet(univLow, univHigh);
  return nullptr;
}

// --- CFuzzyTriangSet ---

CFuzzyTriangSet::CFuzzyTriangSet(double leftSupp, double kernel, double rightSupp, double univLow, double univHigh)
  : CFuzzyParamSet(univLow, univHigh)
{
  VOKT_ASSERT(leftSupp <= kernel && kernel <= rightSupp);
  this->leftSupp = leftSupp;
  this->kernel = kernel;
  this->rightSupp = rightSupp;
  VOKT_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

CFuzzyTriangSet::CFuzzyTriangSet(double univLow, double univHigh)
  : CFuzzyParamSet(univLow, univHigh), leftSupp(0.0), kernel(0.0), rightSupp(0.0)
{
}

const char* CFuzzyTriangSet::typeName() const
{
  return "triang";
}

double CFuzzyTriangSet::membership(const double* member) const
{
  checkInUniverse(member);
  return triangDegree(*this, *member);
}

double CFuzzyTriangSet::setUnivLow(double x)
{
  return moveBoundWithParams(*this, x, true);
}

double CFuzzyTriangSet::setUnivHigh(double x)
{
  return moveBoundWithParams(*this, x, false);
}

CACut CFuzzyTriangSet::alphaCut(double alpha) const
{
  return CACut(leftSupp + alpha * (kernel - leftSupp), rightSupp + alpha * (kernel - rightSupp));
}

int32_t CFuzzyTriangSet::paramCount() const
{
  return 3;
}

void CFuzzyTriangSet::getParams(double* out) const
{
  out[0] = leftSupp;
  out[1] = kernel;
  out[2] = rightSupp;
}

void CFuzzyTriangSet::setParams(const double* in)
{
  leftSupp = in[0];
  kernel = in[1];
  rightSupp = in[2];
}

// --- CFuzzyTrapezoidSet ---

CFuzzyTrapezoidSet::CFuzzyTrapezoidSet(double leftSupp, double leftKernel, double rightKernel, double rightSupp,
                                       double univLow, double univHigh)
  : CFuzzyParamSet(univLow, univHigh)
{
  VOKT_ASSERT(leftSupp <= leftKernel && leftKernel <= rightKernel && rightKernel <= rightSupp);
  this->leftSupp = leftSupp;
  this->leftKernel = leftKernel;
  this->rightKernel = rightKernel;
  this->rightSupp = rightSupp;
  VOKT_ASSERT(univLow <= leftSupp && univHigh >= rightSupp);
}

CFuzzyTrapezoidSet::CFuzzyTrapezoidSet(double univLow, double univHigh)
  : CFuzzyParamSet(univLow, univHigh), leftSupp(0.0), leftKernel(0.0), rightKernel(0.0), rightSupp(0.0)
{
}

const char* CFuzzyTrapezoidSet::typeName() const
{
  return "trapezoid";
}

double CFuzzyTrapezoidSet::membership(const double* member) const
{
  checkInUniverse(member);
  return trapezoidDegree(*this, *member);
}

double CFuzzyTrapezoidSet::setUnivLow(double x)
{
  return moveBoundWithParams(*this, x, true);
}

double CFuzzyTrapezoidSet::setUnivHigh(double x)
{
  return moveBoundWithParams(*this, x, false);
}

CACut CFuzzyTrapezoidSet::alphaCut(double alpha) const
{
  return CACut(leftSupp + alpha * (leftKernel - leftSupp), rightSupp + alpha * (rightKernel - rightSupp));
}

int32_t CFuzzyTrapezoidSet::paramCount() const
{
  return 4;
}

void CFuzzyTrapezoidSet::getParams(double* out) const
{
  out[0] = leftSupp;
  out[1] = leftKernel;
  out[2] = rightKernel;
  out[3] = rightSupp;
}

void CFuzzyTrapezoidSet::setParams(const double* in)
{
  leftSupp = in[0];
  leftKernel = in[1];
  rightKernel = in[2];
  rightSupp = in[3];
}

// --- CFuzzyQuadraticSet ---

CFuzzyQuadraticSet::CFuzzyQuadraticSet(double leftSupp, double leftEquilib, double leftKernel, double rightKernel,
                                       double rightEquilib, double rightSupp, double univLow, double univHigh)
  : CFuzzyParamSet(univLow, univHigh)
{
  VOKT_ASSERT(leftSupp <= leftEquilib && leftEquilib <= leftKernel && leftKernel <= rightKernel && rightKernel <= rightEquilib && rightEquilib <= rightSupp);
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
    leftSupp(0.0), leftEquilib(0.0), leftKernel(0.0), rightKernel(0.0), rightEquilib(0.0), rightSupp(0.0)
{
}

const char* CFuzzyQuadraticSet::typeName() const
{
  return "quadratic";
}

double CFuzzyQuadraticSet::membership(const double* member) const
{
  checkInUniverse(member);
  return quadraticDegree(*this, *member);
}

double CFuzzyQuadraticSet::setUnivLow(double x)
{
  return moveBoundWithParams(*this, x, true);
}

double CFuzzyQuadraticSet::setUnivHigh(double x)
{
  return moveBoundWithParams(*this, x, false);
}

CACut CFuzzyQuadraticSet::alphaCut(double alpha) const
{
  if (alpha <= 0.5) {
    double s = std::sqrt(2.0 * alpha);
    return CACut(leftSupp + s * (leftEquilib - leftSupp), rightSupp - s * (rightSupp - rightEquilib));
  }
  double s = std::sqrt(2.0 * (1.0 - alpha));
  return CACut(leftKernel - s * (leftKernel - leftEquilib), rightKernel + s * (rightEquilib - rightKernel));
}

int32_t CFuzzyQuadraticSet::paramCount() const
{
  return 6;
}

void CFuzzyQuadraticSet::getParams(double* out) const
{
  out[0] = leftSupp;
  out[1] = leftEquilib;
  out[2] = leftKernel;
  out[3] = rightKernel;
  out[4] = rightEquilib;
  out[5] = rightSupp;
}

void CFuzzyQuadraticSet::setParams(const double* in)
{
  leftSupp = in[0];
  leftEquilib = in[1];
  leftKernel = in[2];
  rightKernel = in[3];
  rightEquilib = in[4];
  rightSupp = in[5];
}

// --- CFuzzyGaussianSet ---

CFuzzyGaussianSet::CFuzzyGaussianSet(double leftWidth, double leftKernel, double rightKernel, double rightWidth,
                                     double univLow, double univHigh)
  : CFuzzyParamSet(univLow, univHigh),
    leftWidth(leftWidth), leftKernel(leftKernel), rightKernel(rightKernel), rightWidth(rightWidth)
{
}

CFuzzyGaussianSet::CFuzzyGaussianSet(double univLow, double univHigh)
  : CFuzzyParamSet(univLow, univHigh), leftWidth(0.0), leftKernel(0.0), rightKernel(0.0), rightWidth(0.0)
{
}

const char* CFuzzyGaussianSet::typeName() const
{
  return "gaussian";
}

double CFuzzyGaussianSet::membership(const double* member) const
{
  checkInUniverse(member);
  return gaussianDegree(*this, *member);
}

double CFuzzyGaussianSet::setUnivLow(double x)
{
  return moveGaussianBound(*this, x, true);
}

double CFuzzyGaussianSet::setUnivHigh(double x)
{
  return moveGaussianBound(*this, x, false);
}

// The points of the universe whose degree is at least alpha. The degree is
// above 0 everywhere, so a level of 0 or below gives the whole universe and
// a level above 1 the empty cut.
CACut CFuzzyGaussianSet::alphaCut(double alpha) const
{
  const double univLow = getUnivLow();
  const double univHigh = getUnivHigh();
  if (alpha <= 0.0)
    return CACut(univLow, univHigh);
  if (!(alpha <= 1.0))
    return CACut(1, 1);
  const double depth = -std::log(alpha);
  const double low = std::max(univLow, leftKernel - std::sqrt(leftWidth * depth));
  const double high = std::min(univHigh, rightKernel + std::sqrt(rightWidth * depth));
  if (!(low <= high))
    return CACut(1, 1);
  return CACut(low, high);
}

int32_t CFuzzyGaussianSet::paramCount() const
{
  return 4;
}

void CFuzzyGaussianSet::getParams(double* out) const
{
  out[0] = leftWidth;
  out[1] = leftKernel;
  out[2] = rightKernel;
  out[3] = rightWidth;
}

void CFuzzyGaussianSet::setParams(const double* in)
{
  leftWidth = in[0];
  leftKernel = in[1];
  rightKernel = in[2];
  rightWidth = in[3];
}

// --- CTempBase ---

bool CTempBase::markTemporary()
{
  return m_temporary = true;
}

bool CTempBase::clearTemporary()
{
  return m_temporary = false;
}

bool CTempBase::isTemporary() const
{
  return m_temporary;
}

// --- CFuzzyDiscreteSet ---

CFuzzyDiscreteSet::CFuzzyDiscreteSet(int32_t n, const double* degrees, double univLow, double univHigh)
  : CFuzzySet(new CUniverse(univLow, univHigh, 1)), m_membNum(new int32_t[1]{n}), m_membDeg(nullptr),
    m_totalMembNum(n)
{
  VOKT_ASSERT(univLow < univHigh);
  setMembDeg(degrees);
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(const int32_t* membNum, const double* degrees, const CUniverse& universe)
  : CFuzzySet(new CUniverse(universe)), m_membNum(nullptr), m_membDeg(nullptr), m_totalMembNum(0)
{
  const int32_t dim = universe.m_dim;
  m_membNum = new int32_t[dim > 0 ? dim : 0];
  m_totalMembNum = 1;
  for (int32_t i = 0; i < dim; ++i) {
    m_membNum[i] = membNum[i];
    m_totalMembNum *= membNum[i];
  }
  setMembDeg(degrees);
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(const CFuzzyDiscreteSet& other)
  : CFuzzySet(nullptr), CTempBase(), m_membNum(nullptr), m_membDeg(nullptr), m_totalMembNum(0)
{
  copyGrid(other);
  m_membDeg = allDegrees(other);
}

CFuzzyDiscreteSet::~CFuzzyDiscreteSet()
{
  delete[] m_membNum;
  delete[] m_membDeg;
}

const char* CFuzzyDiscreteSet::typeName() const
{
  return "discrete";
}

void CFuzzyDiscreteSet::releaseData()
{
  delete[] m_membNum;
  delete[] m_membDeg;
  CFuzzySet::releaseData();
  forgetData();
}

void CFuzzyDiscreteSet::forgetData()
{
  m_universe = nullptr;
  m_membNum = nullptr;
  m_membDeg = nullptr;
}

void CFuzzyDiscreteSet::copyGrid(const CFuzzyDiscreteSet& source)
{
  const int32_t dim = source.m_universe->m_dim;
  m_universe = new CUniverse(*source.m_universe);
  m_membNum = new int32_t[dim > 0 ? dim : 0];
  std::copy(source.m_membNum, source.m_membNum + std::max(dim, 0), m_membNum);
  m_totalMembNum = source.m_totalMembNum;
}

void CFuzzyDiscreteSet::shareGrid(const CFuzzyDiscreteSet* source)
{
  m_universe = source->m_universe;
  m_membNum = source->m_membNum;
  m_totalMembNum = source->m_totalMembNum;
}

double CFuzzyDiscreteSet::membership(const double* member) const
{
  const int32_t dim = m_universe->m_dim;
  if (dim == 1) {
    checkInUniverse(member);
    const int32_t n = m_membNum[0];
    const double pos = samplePosition(*member, m_universe->m_bounds->low, m_universe->m_bounds->high, n);
    int32_t i = static_cast<int32_t>(std::floor(pos));
    if (i + 1 >= n) {
      i = n - 1;
      return membDegAt(&i);
    }
    const double f = pos - i;
    int32_t next = i + 1;
    return membDegAt(&i) * (1.0 - f) + membDegAt(&next) * f;
  }
  std::vector<int32_t> index(dim);
  for (int32_t k = 0; k < dim; ++k) {
    const CInterval& b = m_universe->bound(k);
    VOKT_ASSERT(b.low <= member[k] && member[k] <= b.high);
    index[k] = static_cast<int32_t>(std::floor(samplePosition(member[k], b.low, b.high, m_membNum[k]) + 0.5));
  }
  return membDegAt(index.data());
}

CACut CFuzzyDiscreteSet::alphaCut(double alpha) const
{
  checkOneDim();
  const int32_t n = m_membNum[0];
  const double low = m_universe->m_bounds->low;
  const double high = m_universe->m_bounds->high;
  std::vector<CInterval> boxes;
  auto add = [&boxes](const CInterval& part) {
    if (!boxes.empty() && part.low <= boxes.back().high)
      boxes.back().high = std::max(boxes.back().high, part.high);
    else
      boxes.push_back(part);
  };
  CInterval part;
  if (n == 1) {
    // One sample: its degree holds on the whole universe.
    int32_t i = 0;
    double d = membDegAt(&i);
    if (segmentCut(d, d, low, high, alpha, part))
      add(part);
    return cutOf(boxes);
  }
  // Only segments that touch a non-zero sample can reach the level.
  const int32_t from = std::max(firstNonZero() - 1, 0);
  const int32_t to = std::min(lastNonZero() + 1, n - 1);
  for (int32_t i = from; i < to; ++i) {
    int32_t next = i + 1;
    if (segmentCut(membDegAt(&i), membDegAt(&next), samplePoint(low, high, i, n), samplePoint(low, high, next, n),
                   alpha, part))
      add(part);
  }
  return cutOf(boxes);
}

void CFuzzyDiscreteSet::setMembDeg(const double* degrees)
{
  delete[] m_membDeg;
  m_membDeg = nullptr;
  if (degrees == nullptr)
    return;
  m_membDeg = new double[m_totalMembNum];
  std::copy(degrees, degrees + m_totalMembNum, m_membDeg);
}

double CFuzzyDiscreteSet::membDegAt(const int32_t* index) const
{
  int32_t offset = 0;
  for (int32_t k = m_universe->m_dim - 1; k >= 0; --k) {
    checkSampleIndex(reinterpret_cast<const uint32_t*>(index), reinterpret_cast<const uint32_t*>(m_membNum), k);
    offset = offset * m_membNum[k] + index[k];
  }
  return m_membDeg[offset];
}

int32_t CFuzzyDiscreteSet::firstNonZero() const
{
  checkOneDim();
  for (int32_t i = 0; i < m_totalMembNum; ++i)
    if (m_membDeg[i] != 0.0)
      return i;
  return m_totalMembNum;
}

int32_t CFuzzyDiscreteSet::lastNonZero() const
{
  checkOneDim();
  for (int32_t i = m_totalMembNum - 1; i >= 0; --i)
    if (m_membDeg[i] != 0.0)
      return i;
  return -1;
}

bool CFuzzyDiscreteSet::nextIndex(int32_t* index) const
{
  for (int32_t k = 0; k < m_universe->m_dim; ++k) {
    if (++index[k] < m_membNum[k])
      return true;
    index[k] = 0;
  }
  return false;
}

CFuzzyDiscreteSet& CFuzzyDiscreteSet::assign(CFuzzyDiscreteSet* source)
{
  return assignFrom(*this, source, storesAllSamples(source), [this, source] {
    copyGrid(*source);
    m_membDeg = allDegrees(*source);
  });
}

void CFuzzyDiscreteSet::shallowCopy(const CFuzzyDiscreteSet* source)
{
  // A full set cannot view a compressed set's degrees.
  VOKT_ASSERT(storesAllSamples(source));
  shareGrid(source);
  m_membDeg = source->m_membDeg;
}

double CFuzzyDiscreteSet::sumOfDegrees() const
{
  return sumOf(m_membDeg, m_totalMembNum, false);
}

double CFuzzyDiscreteSet::sumOfSquares() const
{
  return sumOf(m_membDeg, m_totalMembNum, true);
}

int32_t CFuzzyDiscreteSet::compareInclusion(const CFuzzyDiscreteSet& other) const
{
  if (!(*m_universe == *other.m_universe) || m_totalMembNum != other.m_totalMembNum)
    return -100;
  const int32_t dim = m_universe->m_dim;
  for (int32_t k = 0; k < dim; ++k)
    if (m_membNum[k] != other.m_membNum[k])
      return -100;

  // True when pred(this degree, other degree) holds at some sample.
  auto anySample = [&](auto pred) {
    if (m_totalMembNum <= 0)
      return false;
    std::vector<int32_t> index(dim, 0);
    do {
      if (pred(membDegAt(index.data()), other.membDegAt(index.data())))
        return true;
    } while (nextIndex(index.data()));
    return false;
  };
  if (!anySample([](double a, double b) { return a != b; }))
    return 0;
  if (!anySample([](double a, double b) { return a > b; }))
    return 1;
  if (anySample([](double a, double b) { return b > a; }))
    return -100;
  return -1;
}

// --- CCompressedFuzzyDiscreteSet ---

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CFuzzyDiscreteSet& f)
  : CFuzzyDiscreteSet(f.m_membNum, nullptr, *f.m_universe), m_first(0), m_last(-1)
{
  VOKT_ASSERT(f.m_universe->m_dim == 1);
  compressFrom(f);
}

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CCompressedFuzzyDiscreteSet& f)
  : CCompressedFuzzyDiscreteSet(static_cast<const CFuzzyDiscreteSet&>(f))
{
}

CCompressedFuzzyDiscreteSet::~CCompressedFuzzyDiscreteSet() = default;

void CCompressedFuzzyDiscreteSet::compressFrom(const CFuzzyDiscreteSet& f)
{
  m_first = f.firstNonZero();
  m_last = f.lastNonZero();
  delete[] m_membDeg;
  m_membDeg = nullptr;
  if (m_last < 0)
    return;
  m_membDeg = new double[m_last - m_first + 1];
  if (storesAllSamples(&f)) {
    std::copy(f.m_membDeg + m_first, f.m_membDeg + m_last + 1, m_membDeg);
    return;
  }
  for (int32_t i = m_first; i <= m_last; ++i)
    m_membDeg[i - m_first] = f.membDegAt(&i);
}

const char* CCompressedFuzzyDiscreteSet::typeName() const
{
  return "ocmpset";
}

double CCompressedFuzzyDiscreteSet::membDegAt(const int32_t* index) const
{
  checkOneDim();
  if (*index < m_first || *index > m_last)
    return 0.0;
  return m_membDeg[*index - m_first];
}

int32_t CCompressedFuzzyDiscreteSet::firstNonZero() const
{
  return m_first;
}

int32_t CCompressedFuzzyDiscreteSet::lastNonZero() const
{
  return m_last;
}

CFuzzyDiscreteSet& CCompressedFuzzyDiscreteSet::assign(CFuzzyDiscreteSet* source)
{
  return assignFrom(*this, source, !storesAllSamples(source), [this, source] {
    copyGrid(*source);
    compressFrom(*source);
  });
}

void CCompressedFuzzyDiscreteSet::shallowCopy(const CFuzzyDiscreteSet* source)
{
  shareGrid(source);
  if (const CCompressedFuzzyDiscreteSet* compressed = asCompressed(source)) {
    m_first = compressed->m_first;
    m_last = compressed->m_last;
    m_membDeg = compressed->m_membDeg;
    return;
  }
  m_first = source->firstNonZero();
  m_last = source->lastNonZero();
  m_membDeg = m_last >= 0 ? source->m_membDeg + m_first : nullptr;
}

double CCompressedFuzzyDiscreteSet::sumOfDegrees() const
{
  return sumOf(m_membDeg, m_last - m_first + 1, false);
}

double CCompressedFuzzyDiscreteSet::sumOfSquares() const
{
  return sumOf(m_membDeg, m_last - m_first + 1, true);
}

// --- stream insertion ---

std::ostream& operator<<(std::ostream& os, const CFuzzyDiscreteSet& set)
{
  const int32_t dim = set.m_universe->m_dim;
  if (dim == 1)
    os << "low = " << set.m_universe->m_bounds->low << "  high = " << set.m_universe->m_bounds->high << '\n';
  os.setf(std::ios_base::fixed, std::ios_base::floatfield);
  os.precision(3);
  std::vector<int32_t> index(std::max(dim, 0), 0);
  for (int32_t k = 1; k <= set.m_totalMembNum; ++k) {
    os << set.membDegAt(index.data()) << " ";
    if (k % 10 == 0)
      os << '\n';
    set.nextIndex(index.data());
  }
  os << '\n';
  os.precision(6);
  os.unsetf(std::ios_base::fixed);
  return os;
}
