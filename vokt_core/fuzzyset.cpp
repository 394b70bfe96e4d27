// The fuzzy-set base: universe bounds, the membership checks and sampling
// on a grid.

#include "fuzzyset.h"

#include <memory>
#include <vector>

#include "vokt_assert.h"

// Each copy gets its own universe, so destroying one leaves the other's intact; a null universe
// stays null.
CFuzzySet::CFuzzySet(const CFuzzySet& other)
    : m_universe(other.m_universe ? new CUniverse(*other.m_universe) : nullptr) {}

const char* CFuzzySet::typeName() const { return "noname"; }

// Both sets then point at one universe, which each destructor deletes. Calling forgetData on one
// of them leaves the other as the sole owner.
void CFuzzySet::copyPointers(const CFuzzySet* other) { m_universe = other->m_universe; }

void CFuzzySet::releaseData() {
  delete m_universe;
  m_universe = nullptr;
}

// This nulls the pointer without deleting it, so the destructor and releaseData leave the universe
// to its other holder.
void CFuzzySet::forgetData() { m_universe = nullptr; }

CFuzzySet::~CFuzzySet() { delete m_universe; }

void CFuzzySet::checkOneDim() const { VOKT_ASSERT(m_universe->m_dim == 1); }

void CFuzzySet::checkInUniverse(const double* member) const {
  VOKT_ASSERT(m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high);
}

double CFuzzySet::setUnivLow(double x) {
  checkOneDim();
  m_universe->m_bounds->low = x;
  return x;
}

double CFuzzySet::setUnivHigh(double x) {
  checkOneDim();
  m_universe->m_bounds->high = x;
  return x;
}

double CFuzzySet::getUnivLow() const {
  checkOneDim();
  return m_universe->m_bounds->low;
}

double CFuzzySet::getUnivHigh() const {
  checkOneDim();
  return m_universe->m_bounds->high;
}

CFuzzyDiscreteSet* CFuzzySet::discretize(const int32_t* membNum) const {
  const CUniverse& universe = *m_universe;
  const int32_t dim = universe.m_dim;
  // More than one sample per dimension is needed, since samplePoint divides by n - 1. Over [0, 1]
  // with 3 samples, the points are 0, 0.5 and 1.
  for (int32_t i = 0; i < dim; ++i) VOKT_ASSERT(membNum[i] > 1);
  std::unique_ptr<CFuzzyDiscreteSet> result(new CFuzzyDiscreteSet(membNum, nullptr, universe));
  double* degrees = new double[result->m_totalMembNum];
  // The result owns the degrees from here on, so the unique_ptr frees them too if a later step
  // throws.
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
  // index runs over the grid with the first coordinate fastest, which matches the storage order i0
  // + N0 * (i1 + ...), so k counts up in step. nextIndex returns false after the last point.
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

CFuzzyACutSet* CFuzzySet::toACutSet(int32_t n, const double* levels) const {
  VOKT_ASSERT(m_universe->m_dim >= 1);
  const CInterval& bounds = m_universe->bound(0);
  std::unique_ptr<CFuzzyACutSet> result(new CFuzzyACutSet(n, levels, nullptr, bounds.low, bounds.high));
  // This reads the result's levels rather than the levels argument, so a null levels argument
  // yields the default (i + 1) / n levels here.
  for (int32_t i = 0; i < n; ++i) result->m_aCuts[i] = alphaCut(result->m_levels[i]);
  return result.release();
}
