#include "lingset_samples.h"

#include <cfenv>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Kept samples of one thread; emptied when it grows past its limit.
class SampleStore {
 public:
  const Kept* find(const ShapeKey& key) const {
    auto found = m_samples.find(key);
    return found == m_samples.end() ? nullptr : &found->second;
  }
  const Kept& keep(const ShapeKey& key, const double* degrees) {
    if (m_samples.size() >= kMaxShapes) m_samples.clear();
    Kept kept{std::vector<double>(degrees, degrees + key.points), inUnitRange(degrees, key.points)};
    return m_samples.emplace(key, std::move(kept)).first->second;
  }

 private:
  static const size_t kMaxShapes = 256;
  std::unordered_map<ShapeKey, Kept, ShapeKeyHash> m_samples;
};

thread_local SampleStore store;

}  // namespace

CTermSamples sampleTermSet(const CFuzzySet& set, int32_t points) {
  const int shape = shapeOf(set);
  // Keys hold the bounds of one dimension only; a count below 2 is refused by discretize.
  if (shape < 0 || set.m_universe->m_dim != 1 || points < 2) {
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
  if (const Kept* kept = store.find(key))
    return CTermSamples{std::make_unique<CFuzzyDiscreteSet>(&points, kept->degrees.data(), *set.m_universe),
                        kept->inUnitRange};
  std::unique_ptr<CFuzzyDiscreteSet> sampled(set.discretize(&points));
  const bool inRange = store.keep(key, sampled->m_membDeg).inUnitRange;
  return CTermSamples{std::move(sampled), inRange};
}
