// The sampled sets: full and compressed discrete sets, and the temporary mark.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzzyset.h"
#include "vokt_assert.h"

namespace {

// Fractional sample index of x among n samples over [low, high]; 0 on a
// universe without extent, where every sample sits on the same point.
double samplePosition(double x, double low, double high, int32_t n) {
  // Example: x = 2.5 on [0, 10] with n = 5 gives 2.5 * 4 / 10 = 1.0, exactly sample 1.
  return high > low ? ((x - low) * (n - 1)) / (high - low) : 0.0;
}

// Bound check of a sample index; unsigned, so that a negative index fails it too.
void checkSampleIndex(const uint32_t* index, const uint32_t* m_membNum, int32_t i) {
  VOKT_ASSERT(index[i] < m_membNum[i]);
}

const CCompressedFuzzyDiscreteSet* asCompressed(const CFuzzyDiscreteSet* set) {
  return dynamic_cast<const CCompressedFuzzyDiscreteSet*>(set);
}

// Full sample layout (every degree stored at its own position).
bool storesAllSamples(const CFuzzyDiscreteSet* set) { return asCompressed(set) == nullptr; }

// A new array of all m_totalMembNum degrees of set, or null when it has none.
double* allDegrees(const CFuzzyDiscreteSet& set) {
  // A compressed set is expanded into a zero-filled array with its stored span placed from
  // m_first: 8 samples with m_first 2 and m_last 4 fill entries 2 to 4; a compressed set with no
  // non-zero degree yields all zeros, never null.
  const CCompressedFuzzyDiscreteSet* compressed = asCompressed(&set);
  if (compressed == nullptr) {
    if (set.m_membDeg == nullptr) return nullptr;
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

// Whether the four degrees from d on are all 0 (or -0) in one test.
bool allZero4(const double* d) {
  uint64_t bits[4];
  std::memcpy(bits, d, sizeof bits);
  // Shifting out the top bit drops the sign, so only +0 and -0, whose bits differ just there,
  // leave nothing; memcpy reads the bits without breaking aliasing rules.
  return ((bits[0] | bits[1] | bits[2] | bits[3]) << 1) == 0;
}

double sumOf(const double* degrees, int32_t n, bool squares) {
  double sum = 0.0;
  if (degrees == nullptr) return sum;
  for (int32_t i = 0; i < n; ++i) sum += squares ? degrees[i] * degrees[i] : degrees[i];
  return sum;
}

// The part of the segment [xa, xb], whose degree runs linearly from a to b,
// where the degree reaches alpha (is above 0 for alpha <= 0, closed).
bool segmentCut(double a, double b, double xa, double xb, double alpha, CInterval& part) {
  if (alpha <= 0.0) {
    part = CInterval{xa, xb};
    return a > 0.0 || b > 0.0;
  }
  // Where only one end reaches alpha the crossing is found by linear interpolation, and the
  // divisor cannot be 0 since one end is at or above alpha and the other below it: a = 1, b = 0,
  // alpha = 0.5 on [0, 2] gives [0, 1].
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
CACut cutOf(const std::vector<CInterval>& boxes) {
  if (boxes.empty()) return CACut(1, 1);
  CACut cut(static_cast<int32_t>(boxes.size()), 1);
  for (size_t i = 0; i < boxes.size(); ++i) cut.m_intervals[i][0] = boxes[i];
  return cut;
}

// Shared steps of assign: a temporary source is consumed, taken over when
// its layout matches the target's; any other source is copied.
template <class Copy>
CFuzzyDiscreteSet& assignFrom(CFuzzyDiscreteSet& target, CFuzzyDiscreteSet* source, bool sameLayout,
                              Copy copy) {
  // Self-assignment returns at once, before releaseData would free the data being assigned.
  if (source == &target) return target;
  target.releaseData();
  if (!source->isTemporary()) {
    copy();
    target.clearTemporary();
    return target;
  }
  // Taking over aliases the source's arrays, so forgetData must drop them from the source before
  // it is deleted, or its destructor would free them.
  if (sameLayout) {
    target.shallowCopy(source);
    source->forgetData();
  } else {
    copy();
  }
  // A temporary source is deleted on both paths, so it must have been allocated with new.
  delete source;
  return target;
}

}  // namespace

// --- CTempBase ---

bool CTempBase::markTemporary() { return m_temporary = true; }

bool CTempBase::clearTemporary() { return m_temporary = false; }

bool CTempBase::isTemporary() const { return m_temporary; }

GridPoint::GridPoint(double x, double low, double high, int32_t n) {
  const double pos = samplePosition(x, low, high, n);
  // Truncation is the floor from 0 on, without a call.
  sample = pos >= 0 ? static_cast<int32_t>(pos) : static_cast<int32_t>(std::floor(pos));
  // A point on or past the last sample has no right neighbour: with n = 5, pos 4.0 is clamped to
  // sample 4 with share 0, while pos 2.7 gives sample 2 and share 0.7.
  alone = sample + 1 >= n;
  if (alone) sample = n - 1;
  share = alone ? 0.0 : pos - sample;
}

// --- CFuzzyDiscreteSet ---

CFuzzyDiscreteSet::CFuzzyDiscreteSet(int32_t n, const double* degrees, double univLow, double univHigh)
    : CFuzzySet(new CUniverse(univLow, univHigh, 1)),
      m_membNum(new int32_t[1]{n}),
      m_membDeg(nullptr),
      m_totalMembNum(n) {
  VOKT_ASSERT(univLow < univHigh);
  setMembDeg(degrees);
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(const int32_t* membNum, const double* degrees, const CUniverse& universe)
    : CFuzzySet(new CUniverse(universe)), m_membNum(nullptr), m_membDeg(nullptr), m_totalMembNum(0) {
  const int32_t dim = universe.m_dim;
  m_membNum = new int32_t[dim > 0 ? dim : 0];
  // Total samples are the product of the per-dimension counts, e.g. {3, 4} gives 12; with no
  // dimensions it stays 1.
  m_totalMembNum = 1;
  for (int32_t i = 0; i < dim; ++i) {
    m_membNum[i] = membNum[i];
    m_totalMembNum *= membNum[i];
  }
  setMembDeg(degrees);
}

CFuzzyDiscreteSet::CFuzzyDiscreteSet(const CFuzzyDiscreteSet& other)
    : CFuzzySet(nullptr), CTempBase(), m_membNum(nullptr), m_membDeg(nullptr), m_totalMembNum(0) {
  // The base gets no universe; copyGrid gives this set its own copies, and allDegrees expands a
  // compressed source so that every sample is stored in the copy.
  copyGrid(other);
  m_membDeg = allDegrees(other);
}

CFuzzyDiscreteSet::~CFuzzyDiscreteSet() {
  delete[] m_membNum;
  delete[] m_membDeg;
}

const char* CFuzzyDiscreteSet::typeName() const { return "discrete"; }

void CFuzzyDiscreteSet::releaseData() {
  delete[] m_membNum;
  delete[] m_membDeg;
  CFuzzySet::releaseData();
  // forgetData nulls the freed pointers so a later release or the destructor deletes nothing
  // twice; m_totalMembNum is kept.
  forgetData();
}

void CFuzzyDiscreteSet::forgetData() {
  m_universe = nullptr;
  m_membNum = nullptr;
  m_membDeg = nullptr;
}

void CFuzzyDiscreteSet::copyGrid(const CFuzzyDiscreteSet& source) {
  const int32_t dim = source.m_universe->m_dim;
  m_universe = new CUniverse(*source.m_universe);
  m_membNum = new int32_t[dim > 0 ? dim : 0];
  std::copy(source.m_membNum, source.m_membNum + std::max(dim, 0), m_membNum);
  m_totalMembNum = source.m_totalMembNum;
}

void CFuzzyDiscreteSet::shareGrid(const CFuzzyDiscreteSet* source) {
  // The grid arrays become shared with source, so only one of the two may free them afterwards.
  m_universe = source->m_universe;
  m_membNum = source->m_membNum;
  m_totalMembNum = source->m_totalMembNum;
}

double CFuzzyDiscreteSet::membership(const double* member) const {
  const int32_t dim = m_universe->m_dim;
  // One dimension interpolates between the two samples around the member through GridPoint; more
  // dimensions instead round each coordinate to the nearest sample.
  if (dim == 1) {
    checkInUniverse(member);
    const GridPoint point(*member, m_universe->m_bounds->low, m_universe->m_bounds->high, m_membNum[0]);
    int32_t i = point.sample;
    if (point.alone) return membDegAt(&i);
    int32_t next = i + 1;
    return point.degree(membDegAt(&i), membDegAt(&next));
  }
  std::vector<int32_t> index(dim);
  for (int32_t k = 0; k < dim; ++k) {
    const CInterval& b = m_universe->bound(k);
    VOKT_ASSERT(b.low <= member[k] && member[k] <= b.high);
    // Adding 0.5 before floor rounds to the nearest sample: position 1.5 gives 2, 1.49 gives 1.
    index[k] = static_cast<int32_t>(std::floor(samplePosition(member[k], b.low, b.high, m_membNum[k]) + 0.5));
  }
  return membDegAt(index.data());
}

CACut CFuzzyDiscreteSet::alphaCut(double alpha) const {
  checkOneDim();
  const int32_t n = m_membNum[0];
  const double low = m_universe->m_bounds->low;
  const double high = m_universe->m_bounds->high;
  std::vector<CInterval> boxes;
  auto add = [&boxes](const CInterval& part) {
    // Parts arrive left to right, so a part touching or overlapping the last box extends it: [0,
    // 1] and [1, 2] merge to [0, 2].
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
    if (segmentCut(d, d, low, high, alpha, part)) add(part);
    return cutOf(boxes);
  }
  // Only segments that touch a non-zero sample can reach the level.
  const int32_t from = std::max(firstNonZero() - 1, 0);
  const int32_t to = std::min(lastNonZero() + 1, n - 1);
  for (int32_t i = from; i < to; ++i) {
    int32_t next = i + 1;
    if (segmentCut(membDegAt(&i), membDegAt(&next), samplePoint(low, high, i, n),
                   samplePoint(low, high, next, n), alpha, part))
      add(part);
  }
  return cutOf(boxes);
}

void CFuzzyDiscreteSet::setMembDeg(const double* degrees) {
  delete[] m_membDeg;
  m_membDeg = nullptr;
  if (degrees == nullptr) return;
  m_membDeg = new double[m_totalMembNum];
  std::copy(degrees, degrees + m_totalMembNum, m_membDeg);
}

double CFuzzyDiscreteSet::membDegAt(const int32_t* index) const {
  int32_t offset = 0;
  // Dimension 0 varies fastest: counts {3, 4} and index {2, 1} give offset 1 * 3 + 2 = 5.
  for (int32_t k = m_universe->m_dim - 1; k >= 0; --k) {
    checkSampleIndex(reinterpret_cast<const uint32_t*>(index), reinterpret_cast<const uint32_t*>(m_membNum),
                     k);
    offset = offset * m_membNum[k] + index[k];
  }
  return m_membDeg[offset];
}

int32_t CFuzzyDiscreteSet::firstNonZero() const {
  checkOneDim();
  // Whole blocks of four zeros are skipped before the single scan; the result is m_totalMembNum
  // when every degree is 0.
  int32_t i = 0;
  while (i + 4 <= m_totalMembNum && allZero4(m_membDeg + i)) i += 4;
  for (; i < m_totalMembNum; ++i)
    if (m_membDeg[i] != 0.0) return i;
  return m_totalMembNum;
}

int32_t CFuzzyDiscreteSet::lastNonZero() const {
  checkOneDim();
  // Mirror of firstNonZero from the top, testing the block of four that ends at i; -1 when every
  // degree is 0.
  int32_t i = m_totalMembNum - 1;
  while (i >= 3 && allZero4(m_membDeg + i - 3)) i -= 4;
  for (; i >= 0; --i)
    if (m_membDeg[i] != 0.0) return i;
  return -1;
}

bool CFuzzyDiscreteSet::nextIndex(int32_t* index) const {
  for (int32_t k = 0; k < m_universe->m_dim; ++k) {
    // Counts like an odometer with dimension 0 fastest, the order membDegAt lays out: counts {3,
    // 4} step {2, 0} to {0, 1}; past the last index it returns false with every entry back at 0.
    if (++index[k] < m_membNum[k]) return true;
    index[k] = 0;
  }
  return false;
}

CFuzzyDiscreteSet& CFuzzyDiscreteSet::assign(CFuzzyDiscreteSet* source) {
  // A full target takes over only a full temporary source; a compressed one is expanded by
  // copying.
  return assignFrom(*this, source, storesAllSamples(source), [this, source] {
    copyGrid(*source);
    m_membDeg = allDegrees(*source);
  });
}

void CFuzzyDiscreteSet::shallowCopy(const CFuzzyDiscreteSet* source) {
  // A full set cannot view a compressed set's degrees.
  VOKT_ASSERT(storesAllSamples(source));
  shareGrid(source);
  m_membDeg = source->m_membDeg;
}

double CFuzzyDiscreteSet::sumOfDegrees() const { return sumOf(m_membDeg, m_totalMembNum, false); }

double CFuzzyDiscreteSet::sumOfSquares() const { return sumOf(m_membDeg, m_totalMembNum, true); }

int32_t CFuzzyDiscreteSet::compareInclusion(const CFuzzyDiscreteSet& other) const {
  // Returns -100 for different grids or crossing degrees, 0 for equal degrees everywhere, 1 when
  // this set is nowhere above other and -1 when it is nowhere below it.
  if (!(*m_universe == *other.m_universe) || m_totalMembNum != other.m_totalMembNum) return -100;
  const int32_t dim = m_universe->m_dim;
  for (int32_t k = 0; k < dim; ++k)
    if (m_membNum[k] != other.m_membNum[k]) return -100;

  // True when pred(this degree, other degree) holds at some sample.
  auto anySample = [&](auto pred) {
    // An empty grid has no sample that differs, so the comparison gives 0.
    if (m_totalMembNum <= 0) return false;
    std::vector<int32_t> index(dim, 0);
    do {
      if (pred(membDegAt(index.data()), other.membDegAt(index.data()))) return true;
    } while (nextIndex(index.data()));
    return false;
  };
  if (!anySample([](double a, double b) { return a != b; })) return 0;
  if (!anySample([](double a, double b) { return a > b; })) return 1;
  if (anySample([](double a, double b) { return b > a; })) return -100;
  return -1;
}

// --- CCompressedFuzzyDiscreteSet ---

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CFuzzyDiscreteSet& f)
    : CFuzzyDiscreteSet(f.m_membNum, nullptr, *f.m_universe), m_first(0), m_last(-1) {
  // The base is built with the same grid and no degrees before the one-dimension check and the
  // compression.
  VOKT_ASSERT(f.m_universe->m_dim == 1);
  compressFrom(f);
}

CCompressedFuzzyDiscreteSet::CCompressedFuzzyDiscreteSet(const CCompressedFuzzyDiscreteSet& f)
    : CCompressedFuzzyDiscreteSet(static_cast<const CFuzzyDiscreteSet&>(f)) {}

CCompressedFuzzyDiscreteSet::~CCompressedFuzzyDiscreteSet() = default;

void CCompressedFuzzyDiscreteSet::compressFrom(const CFuzzyDiscreteSet& f) {
  // Only the span from the first to the last non-zero degree is stored: {0, 0, 0.3, 0.8, 0} keeps
  // {0.3, 0.8} with m_first 2 and m_last 3; an all-zero set keeps no array and m_last -1.
  m_first = f.firstNonZero();
  m_last = f.lastNonZero();
  delete[] m_membDeg;
  m_membDeg = nullptr;
  if (m_last < 0) return;
  m_membDeg = new double[m_last - m_first + 1];
  if (storesAllSamples(&f)) {
    std::copy(f.m_membDeg + m_first, f.m_membDeg + m_last + 1, m_membDeg);
    return;
  }
  // A compressed source is read sample by sample, since its own array starts at its m_first.
  for (int32_t i = m_first; i <= m_last; ++i) m_membDeg[i - m_first] = f.membDegAt(&i);
}

const char* CCompressedFuzzyDiscreteSet::typeName() const { return "ocmpset"; }

double CCompressedFuzzyDiscreteSet::membDegAt(const int32_t* index) const {
  checkOneDim();
  if (*index < m_first || *index > m_last) return 0.0;
  return m_membDeg[*index - m_first];
}

int32_t CCompressedFuzzyDiscreteSet::firstNonZero() const { return m_first; }

int32_t CCompressedFuzzyDiscreteSet::lastNonZero() const { return m_last; }

CFuzzyDiscreteSet& CCompressedFuzzyDiscreteSet::assign(CFuzzyDiscreteSet* source) {
  // A compressed target takes over only a compressed temporary source; a full source is compressed
  // into new storage.
  return assignFrom(*this, source, !storesAllSamples(source), [this, source] {
    copyGrid(*source);
    compressFrom(*source);
  });
}

void CCompressedFuzzyDiscreteSet::shallowCopy(const CFuzzyDiscreteSet* source) {
  shareGrid(source);
  if (const CCompressedFuzzyDiscreteSet* compressed = asCompressed(source)) {
    m_first = compressed->m_first;
    m_last = compressed->m_last;
    m_membDeg = compressed->m_membDeg;
    return;
  }
  m_first = source->firstNonZero();
  m_last = source->lastNonZero();
  // From a full source the view points into that source's array at m_first, not at the start of an
  // allocation.
  m_membDeg = m_last >= 0 ? source->m_membDeg + m_first : nullptr;
}

double CCompressedFuzzyDiscreteSet::sumOfDegrees() const {
  // Only the stored span is summed, as the zeros outside add nothing; with no non-zero degree the
  // array is null and the sum 0.
  return sumOf(m_membDeg, m_last - m_first + 1, false);
}

double CCompressedFuzzyDiscreteSet::sumOfSquares() const {
  return sumOf(m_membDeg, m_last - m_first + 1, true);
}

// --- stream insertion ---

std::ostream& operator<<(std::ostream& os, const CFuzzyDiscreteSet& set) {
  const int32_t dim = set.m_universe->m_dim;
  if (dim == 1)
    os << "low = " << set.m_universe->m_bounds->low << "  high = " << set.m_universe->m_bounds->high << '\n';
  // Degrees are printed in nextIndex order, ten per line with three decimals; afterwards precision
  // 6 and the default float format are set.
  os.setf(std::ios_base::fixed, std::ios_base::floatfield);
  os.precision(3);
  std::vector<int32_t> index(std::max(dim, 0), 0);
  for (int32_t k = 1; k <= set.m_totalMembNum; ++k) {
    os << set.membDegAt(index.data()) << " ";
    if (k % 10 == 0) os << '\n';
    set.nextIndex(index.data());
  }
  os << '\n';
  os.precision(6);
  os.unsetf(std::ios_base::fixed);
  return os;
}
