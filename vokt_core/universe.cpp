/*
 * Models universes and alpha-cuts as owned interval arrays and implements interval arithmetic on
 * them. CUniverse deep-copies one row of bounds; CACut owns a table of rows that allocate creates,
 * copyRows fills and release frees, as called by the constructors, assignment and destructor. The
 * comparisons and operators check their preconditions with VOKT_ASSERT, which aborts the process,
 * and then read only box 0, dimension 0.
 */
#include "universe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vokt_assert.h"

namespace {

// New array of dim intervals copied from src; null for no dimension.
CInterval* copyBounds(const CInterval* src, int32_t dim) {
  // A dimension of 0 or less gives no array, so such universes hold a null pointer.
  if (dim <= 0) return nullptr;
  CInterval* bounds = new CInterval[dim];
  std::copy(src, src + dim, bounds);
  return bounds;
}

double lowOf(const CACut& cut) { return cut.m_intervals[0][0].low; }
double highOf(const CACut& cut) { return cut.m_intervals[0][0].high; }

// Both operands have a dimension 0 to read: a cut without a dimension has
// no interval to compute with. Checked after the operation's own
// precondition, which thus names every fault it covers.
void checkDimensions(const CACut& aCut1, const CACut& aCut2) {
  VOKT_ASSERT(aCut1.m_dim >= 1 && aCut2.m_dim >= 1);
}

// [min, max] of four values as a one-box cut.
CACut spanOf(double a, double b, double c, double d) {
  return CACut(std::min({a, b, c, d}), std::max({a, b, c, d}));
}

}  // namespace

// --- CUniverse ---

CUniverse::CUniverse(double low, double high, int32_t dim)
    : m_dim(dim), m_bounds(dim > 0 ? new CInterval[dim] : nullptr) {
  for (int32_t i = 0; i < dim; ++i) m_bounds[i] = CInterval{low, high};
}

CUniverse::CUniverse(const CInterval* bounds, int32_t dim) : m_dim(dim), m_bounds(copyBounds(bounds, dim)) {}

CUniverse::CUniverse(const CUniverse& other)
    : m_dim(other.m_dim), m_bounds(copyBounds(other.m_bounds, other.m_dim)) {}

CUniverse& CUniverse::operator=(const CUniverse& other) {
  // Copying before deleting keeps self-assignment working and leaves the object unchanged when new
  // throws.
  CInterval* bounds = copyBounds(other.m_bounds, other.m_dim);
  delete[] m_bounds;
  m_bounds = bounds;
  m_dim = other.m_dim;
  return *this;
}

CUniverse::~CUniverse() { delete[] m_bounds; }

bool CUniverse::operator==(const CUniverse& other) const {
  if (m_dim != other.m_dim) return false;
  if (m_dim <= 0) return true;
  // The bytewise comparison treats 0.0 and -0.0 bounds as different.
  return std::memcmp(m_bounds, other.m_bounds, sizeof(CInterval) * m_dim) == 0;
}

// --- CACut ---

void CACut::allocate(int32_t intervalsN, int32_t dim) {
  m_dim = dim;
  m_intervalsN = intervalsN;
  m_intervals = nullptr;
  // With no box the table stays null, which release and copyRows accept.
  if (intervalsN <= 0) return;
  m_intervals = new CInterval*[intervalsN];
  for (int32_t i = 0; i < intervalsN; ++i) m_intervals[i] = dim > 0 ? new CInterval[dim] : nullptr;
}

CACut::CACut(int32_t intervalsN, int32_t dim) {
  allocate(intervalsN, dim);
  // Each interval gets the empty marker (1.0, -1.0), so the cut starts empty.
  for (int32_t i = 0; i < intervalsN; ++i)
    for (int32_t j = 0; j < dim; ++j) m_intervals[i][j] = CInterval{1.0, -1.0};
}

CACut::CACut(double low, double high) {
  allocate(1, 1);
  m_intervals[0][0] = CInterval{low, high};
}

CACut::CACut(double x) : CACut(x, x) {}

CACut::CACut(const CACut& other) { copyRows(other); }

CACut& CACut::operator=(const CACut& other) {
  // Without this check, release would free the rows that copyRows then reads.
  if (this != &other) {
    release();
    copyRows(other);
  }
  return *this;
}

CACut::~CACut() { release(); }

void CACut::release() {
  if (m_intervals != nullptr) {
    for (int32_t i = 0; i < m_intervalsN; ++i) delete[] m_intervals[i];
    delete[] m_intervals;
  }
  m_intervals = nullptr;
  m_intervalsN = 0;
}

void CACut::copyRows(const CACut& other) {
  allocate(other.m_intervalsN, other.m_dim);
  for (int32_t i = 0; i < m_intervalsN; ++i)
    std::copy(other.m_intervals[i], other.m_intervals[i] + std::max(m_dim, 0), m_intervals[i]);
}

bool CACut::contains(const double* point, int32_t dims) const {
  // A point lies in box i when each compared coordinate is within [low, high]; the first matching
  // box ends the search, so boxes [0,1] and [3,4] accept 3.5 through the second.
  for (int32_t i = 0; i < m_intervalsN; ++i) {
    bool inside = true;
    for (int32_t j = 0; j < dims && inside; ++j)
      inside = !(point[j] < m_intervals[i][j].low || point[j] > m_intervals[i][j].high);
    if (inside) return true;
  }
  return false;
}

bool CACut::isIn(const double* point) const { return contains(point, m_dim); }

bool CACut::isIn(double x) const { return contains(&x, std::min(m_dim, 1)); }

bool CACut::isEmpty() const {
  for (int32_t i = 0; i < m_intervalsN; ++i) {
    bool nonEmpty = true;
    // One interval with low > high empties its box; a cut without boxes is empty.
    for (int32_t j = 0; j < m_dim && nonEmpty; ++j)
      nonEmpty = m_intervals[i][j].low <= m_intervals[i][j].high;
    if (nonEmpty) return false;
  }
  return true;
}

bool CACut::isConvex() const { return m_intervalsN == 1 || isEmpty(); }

bool CACut::isSubsetOf(const CACut& aCut1, const CACut& aCut2) {
  VOKT_ASSERT(aCut1.m_dim == 1 && aCut1.m_intervalsN == 1);
  // A cut without a box (or without a dimension) has no interval to compare
  // with: it holds nothing, and only an empty cut lies inside it.
  if (aCut2.m_intervalsN < 1 || aCut2.m_dim < 1) return aCut1.isEmpty();
  // Example: [2,3] lies inside [1,5] since 2 >= 1 and 3 <= 5.
  return lowOf(aCut1) >= lowOf(aCut2) && highOf(aCut1) <= highOf(aCut2);
}

bool CACut::isSupersetOf(const CACut& aCut1, const CACut& aCut2) { return isSubsetOf(aCut2, aCut1); }

double CACut::distance(const CACut& aCut1, const CACut& aCut2) {
  VOKT_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  checkDimensions(aCut1, aCut2);
  // Example: [1,4] and [2,3] give max(1, 1) = 1.
  return std::max(std::abs(highOf(aCut1) - highOf(aCut2)), std::abs(lowOf(aCut1) - lowOf(aCut2)));
}

// --- interval arithmetic ---

CACut operator+(const CACut& aCut1, const CACut& aCut2) {
  VOKT_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  checkDimensions(aCut1, aCut2);
  return CACut(lowOf(aCut1) + lowOf(aCut2), highOf(aCut1) + highOf(aCut2));
}

CACut operator-(const CACut& aCut1, const CACut& aCut2) {
  VOKT_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  checkDimensions(aCut1, aCut2);
  // Lowest minus highest and highest minus lowest: [1,2] - [3,5] = [-4,-1].
  return CACut(lowOf(aCut1) - highOf(aCut2), highOf(aCut1) - lowOf(aCut2));
}

CACut operator*(const CACut& aCut1, const CACut& aCut2) {
  VOKT_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1);
  checkDimensions(aCut1, aCut2);
  double l1 = lowOf(aCut1), h1 = highOf(aCut1), l2 = lowOf(aCut2), h2 = highOf(aCut2);
  // Signs can swap the order, so all four products are taken: [-1,2] * [3,4] gives -3, -4, 6, 8,
  // thus [-4,8].
  return spanOf(l1 * l2, l1 * h2, h1 * l2, h1 * h2);
}

CACut operator/(const CACut& aCut1, const CACut& aCut2) {
  VOKT_ASSERT(aCut1.m_intervalsN == 1 && aCut2.m_intervalsN == 1 && !(aCut2.isIn(0)));
  checkDimensions(aCut1, aCut2);
  double l1 = lowOf(aCut1), h1 = highOf(aCut1), l2 = lowOf(aCut2), h2 = highOf(aCut2);
  // Example: [1,2] / [2,4] gives quotients 0.5, 0.25, 1, 0.5, thus [0.25,1].
  return spanOf(l1 / l2, l1 / h2, h1 / l2, h1 / h2);
}

// --- numeric functions ---

double midpoint(const double& a, const double& b) { return (a + b) * 0.5; }

double interpolate(const double& x, const double& x1, const double& x2, const double& y1, const double& y2) {
  // A straight line through (x1, y1) and (x2, y2): x = 1.5 with x1 = 1, x2 = 2, y1 = 10, y2 = 20
  // gives 15.
  return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

double clampValue(const double& low, const double& value, const double& high) {
  // Examples: clampValue(0, 7, 5) gives 5 and clampValue(0, -2, 5) gives 0.
  if (low > value) return low;
  if (value > high) return high;
  return value;
}

int32_t randomInt(const double& n) {
  // Between -1 and 1 (and for NaN) the divisor would be 0: 0 instead of a
  // division by zero. Beyond the 32-bit range the divisor is clamped to it.
  if (!(n >= 1.0 || n <= -1.0)) return 0;
  const double divisor = std::max(-2147483648.0, std::min(n, 2147483647.0));
  // The cast truncates the divisor toward zero, and % keeps the sign of rand()'s non-negative
  // result, so n = -5.7 gives a value from 0 to 4.
  return std::rand() % static_cast<int32_t>(divisor);
}
