#include "lingset_samples.h"

#include <atomic>
#include <cfenv>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "end_marker.h"

namespace {

// What the samples of a parametric shape depend on, bit for bit.
struct ShapeKey {
  static const int kMaxParams = 6;
  int shape;  // index into the shape classes below
  int32_t points;
  int rounding;
  double low;
  double high;
  double params[kMaxParams];

  bool operator==(const ShapeKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

struct ShapeKeyHash {
  size_t operator()(const ShapeKey& key) const {
    uint64_t words[sizeof(ShapeKey) / 8];
    std::memcpy(words, &key, sizeof words);
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (uint64_t w : words) h = (h ^ w) * 0x100000001b3ull + (h >> 29);
    return static_cast<size_t>(h);
  }
};

// The classes whose samples are kept; a subclass may measure its own way.
int shapeOf(const CFuzzySet& set) {
  const std::type_info& type = typeid(set);
  const std::type_info* shapes[] = {&typeid(CFuzzyQuadraticSet), &typeid(CFuzzyTriangSet),
                                    &typeid(CFuzzyTrapezoidSet), &typeid(CFuzzyGaussianSet)};
  for (int i = 0; i < 4; ++i)
    if (type == *shapes[i]) return i;
  return -1;
}

// True when every degree lies in [0, 1] (none is NaN).
bool inUnitRange(const double* degrees, int32_t n) {
  double low = 0, high = 1;
  bool nan = false;
  for (int32_t i = 0; i < n; ++i) {
    const double d = degrees[i];
    low = d < low ? d : low;
    high = d > high ? d : high;
    nan |= d != d;
  }
  return low >= 0 && high <= 1 && !nan;
}

struct Kept {
  std::vector<double> degrees;
  bool inUnitRange;
};

// Kept samples, shared by every thread; emptied when they would grow past
// their limit. Samples larger than the whole limit are not kept.
class SampleStore {
 public:
  // A new set of the samples kept for key, or null.
  std::unique_ptr<CFuzzyDiscreteSet> find(const ShapeKey& key, const CUniverse& universe, bool& inRange) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_samples.find(key);
    if (found == m_samples.end()) return nullptr;
    inRange = found->second.inUnitRange;
    return std::make_unique<CFuzzyDiscreteSet>(&key.points, found->second.degrees.data(), universe);
  }
  // Keeps the samples of key; returns whether they all lie in [0, 1].
  bool keep(const ShapeKey& key, const double* degrees) {
    const bool inRange = inUnitRange(degrees, key.points);
    const size_t n = static_cast<size_t>(key.points);
    if (n > kMaxSamples) return inRange;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_keptSamples + n > kMaxSamples) {
      m_samples.clear();
      m_keptSamples = 0;
    }
    if (m_samples.emplace(key, Kept{std::vector<double>(degrees, degrees + n), inRange}).second)
      m_keptSamples += n;
    return inRange;
  }

 private:
  static const size_t kMaxSamples = size_t(1) << 20;  // 8 MiB of degrees
  std::mutex m_mutex;
  std::unordered_map<ShapeKey, Kept, ShapeKeyHash> m_samples;
  size_t m_keptSamples = 0;
};

// A static object of this library rather than a thread-local one, which would
// keep the library loaded after it is unloaded.
SampleStore store;
std::atomic<bool> storeEnded(false);
EndMarker storeEnd(storeEnded);

}  // namespace

CTermSamples sampleTermSet(const CFuzzySet& set, int32_t points) {
  const int shape = shapeOf(set);
  // Keys hold the bounds of one dimension only; a count below 2 is refused by discretize.
  if (shape < 0 || set.m_universe->m_dim != 1 || points < 2 || storeEnded.load(std::memory_order_acquire)) {
    std::unique_ptr<CFuzzyDiscreteSet> sampled(set.discretize(&points));
    const bool inRange = inUnitRange(sampled->m_membDeg, sampled->m_totalMembNum);
    return CTermSamples{std::move(sampled), inRange};
  }
  const CFuzzyParamSet& params = static_cast<const CFuzzyParamSet&>(set);
  ShapeKey key;
  std::memset(&key, 0, sizeof key);  // padding and unused parameters compare too
  key.shape = shape;
  key.points = points;
  key.rounding = fegetround();
  key.low = set.m_universe->m_bounds->low;
  key.high = set.m_universe->m_bounds->high;
  params.getParams(key.params);
  bool inRange = false;
  if (std::unique_ptr<CFuzzyDiscreteSet> kept = store.find(key, *set.m_universe, inRange))
    return CTermSamples{std::move(kept), inRange};
  std::unique_ptr<CFuzzyDiscreteSet> sampled(set.discretize(&points));
  inRange = store.keep(key, sampled->m_membDeg);
  return CTermSamples{std::move(sampled), inRange};
}
