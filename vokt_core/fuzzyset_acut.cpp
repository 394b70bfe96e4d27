// Sets given by alpha-cuts, and their level-by-level arithmetic.

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "fuzzyset.h"
#include "vokt_assert.h"

namespace {

// n cuts in raw storage (CACut has no default constructor), each a copy of
// cuts[i], or the empty one-dimensional cut for null cuts.
CACut* newCuts(int32_t n, const CACut* cuts) {
  // Raw storage, so the cuts are built in place by the uninitialized algorithms; only deleteCuts,
  // which destroys n elements and then calls operator delete, may free it.
  CACut* storage = static_cast<CACut*>(::operator new(sizeof(CACut) * n));
  if (cuts != nullptr)
    std::uninitialized_copy_n(cuts, n, storage);
  else
    std::uninitialized_fill_n(storage, n, CACut(1, 1));
  return storage;
}

void deleteCuts(CACut* cuts, int32_t n) {
  std::destroy_n(cuts, n);
  ::operator delete(cuts);
}

// n levels copied from levels, or (i + 1) / n for null levels.
double* newLevels(int32_t n, const double* levels) {
  double* out = new double[n];
  // Default levels are evenly spaced and end at 1: n = 4 gives 0.25, 0.5, 0.75, 1.
  for (int32_t i = 0; i < n; ++i) out[i] = levels != nullptr ? levels[i] : static_cast<double>(i + 1) / n;
  return out;
}

// Cut i of the result := op(cut i of fS1, cut i of fS2).
template <class Op>
CFuzzyACutSet levelByLevel(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2, Op op) {
  VOKT_ASSERT(fS1.m_aCutsN == fS2.m_aCutsN);
  // Only the counts are compared: the result takes fS1's levels and a fresh universe [0, 1], and
  // its cuts start empty until the loop overwrites each one.
  CFuzzyACutSet result(fS1.m_aCutsN, fS1.m_levels, nullptr, 0.0, 1.0);
  for (int32_t i = 0; i < result.m_aCutsN; ++i) result.m_aCuts[i] = op(fS1.m_aCuts[i], fS2.m_aCuts[i]);
  return result;
}

}  // namespace

CFuzzyACutSet::CFuzzyACutSet(int32_t n, const double* levels, const CACut* cuts, double univLow,
                             double univHigh)
    : CFuzzySet(new CUniverse(univLow, univHigh, 1)), m_aCutsN(n), m_levels(nullptr), m_aCuts(nullptr) {
  VOKT_ASSERT(n >= 0);
  initialise(levels, cuts);
}

CFuzzyACutSet::CFuzzyACutSet(const CFuzzyACutSet& other)
    : CFuzzySet(other), m_aCutsN(other.m_aCutsN), m_levels(nullptr), m_aCuts(nullptr) {
  initialise(other.m_levels, other.m_aCuts);
}

// Levels are held by a unique_ptr while the cuts are built, so they are freed if allocating or
// copying a cut throws; m_levels is set only after both succeed.
void CFuzzyACutSet::initialise(const double* levels, const CACut* cuts) {
  std::unique_ptr<double[]> ownLevels(newLevels(m_aCutsN, levels));
  m_aCuts = newCuts(m_aCutsN, cuts);
  m_levels = ownLevels.release();
}

CFuzzyACutSet::~CFuzzyACutSet() {
  delete[] m_levels;
  deleteCuts(m_aCuts, m_aCutsN);
}

const char* CFuzzyACutSet::typeName() const { return "alfacut"; }

double CFuzzyACutSet::membership(const double* member) const { return membership(member, 0); }

CACut CFuzzyACutSet::alphaCut(double alpha) const { return alphaCut(alpha, 0); }

double CFuzzyACutSet::membership(const double* member, int32_t interpolation) const {
  VOKT_ASSERT(interpolation == 0);
  double degree = 0.0;
  // Walks up from the lowest level and stops at the first cut missing the member: with levels
  // 0.25, 0.5, 0.75, 1 and a member in cuts 0 and 1 but not 2 the degree is 0.5; outside cut 0 it
  // is 0 whatever later cuts hold.
  for (int32_t i = 0; i < m_aCutsN && m_aCuts[i].isIn(member); ++i) degree = m_levels[i];
  return degree;
}

CACut CFuzzyACutSet::getACut(int32_t index) const {
  // index is 1-based, from 1 to m_aCutsN.
  VOKT_ASSERT(index >= 1 && index <= m_aCutsN);
  return m_aCuts[index - 1];
}

CACut CFuzzyACutSet::alphaCut(double alpha, int32_t interpolation) const {
  VOKT_ASSERT(interpolation == 0);
  // Gives the cut of the greatest level not above alpha, and the empty cut below the lowest: with
  // levels 0.25, 0.5, 0.75, 1 and alpha 0.6 the scan stops at above = 2 and returns the cut at
  // level 0.5.
  if (m_aCutsN == 0 || alpha < m_levels[0]) return CACut(1, 1);
  int32_t above = 1;  // first level greater than alpha, or m_aCutsN
  while (above < m_aCutsN && !(m_levels[above] > alpha)) ++above;
  return m_aCuts[above - 1];
}

double CFuzzyACutSet::distance(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  VOKT_ASSERT(fS1.m_aCutsN == fS2.m_aCutsN);
  double largest = 0.0;
  // Greatest cut distance over all levels; 0 when there are no cuts.
  for (int32_t i = 0; i < fS1.m_aCutsN; ++i)
    largest = std::max(largest, CACut::distance(fS1.m_aCuts[i], fS2.m_aCuts[i]));
  return largest;
}

bool CFuzzyACutSet::isConvex() const {
  // True for a set with no cuts.
  return std::all_of(m_aCuts, m_aCuts + m_aCutsN, [](const CACut& cut) { return cut.m_intervalsN == 1; });
}

bool CFuzzyACutSet::isNested() const {
  // Each cut must lie within the one below it; zero or one cut counts as nested.
  for (int32_t i = 0; i + 1 < m_aCutsN; ++i)
    if (!CACut::isSubsetOf(m_aCuts[i + 1], m_aCuts[i])) return false;
  return true;
}

CFuzzyACutSet operator+(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  // Each operator needs equal cut counts and applies CACut's own operator level by level.
  return levelByLevel(fS1, fS2, std::plus<>());
}

CFuzzyACutSet operator-(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  return levelByLevel(fS1, fS2, std::minus<>());
}

CFuzzyACutSet operator*(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  return levelByLevel(fS1, fS2, std::multiplies<>());
}

CFuzzyACutSet operator/(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  return levelByLevel(fS1, fS2, std::divides<>());
}
