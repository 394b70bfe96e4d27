// Shape classification of inferred sets.

#include "fuzzyset.h"
#include "inference.h"
#include "inference_frame.h"

namespace {

double degreeAt(const CFuzzyDiscreteSet& set, int j) { return set.m_membDeg[j]; }

// The smallest degree, but at most 1, and the largest, but at least 0. Four
// running pairs over interleaved samples (two pairs of pairs) keep the
// comparisons from waiting on each other; the order does not change which
// values they find.
void floorAndMax(const double* mu, int len, double& floor, double& max) {
  DegreePair low01 = {1.0, 1.0}, low23 = {1.0, 1.0};
  DegreePair high01 = {0.0, 0.0}, high23 = {0.0, 0.0};
  auto take = [](const double* at, DegreePair& low, DegreePair& high) {
    const DegreePair d = loadPair(at);
    low = d < low ? d : low;
    high = d > high ? d : high;
  };
  int k = 0;
  for (; k + 4 <= len; k += 4) {
    take(mu + k, low01, high01);
    take(mu + k + 2, low23, high23);
  }
  double low0 = low01[0], high0 = high01[0];
  for (; k < len; ++k) {
    low0 = mu[k] < low0 ? mu[k] : low0;
    high0 = mu[k] > high0 ? mu[k] : high0;
  }
  for (double low : {low01[1], low23[0], low23[1]}) low0 = low < low0 ? low : low0;
  for (double high : {high01[1], high23[0], high23[1]}) high0 = high > high0 ? high : high0;
  floor = low0;
  max = high0;
}

// Whether `holds` for either of two degrees, or for any of their lanes.
template <typename Holds>
bool eitherHolds(Holds holds, DegreePair a, DegreePair b) {
  // Both lanes tested without a branch between them.
  return static_cast<int>(anyLane(holds(a))) | static_cast<int>(anyLane(holds(b)));
}

// The first sample j in from..to-1 whose degree `holds`, or -1; four
// degrees are tested at a time.
template <typename Holds>
int firstWhere(const double* mu, int from, int to, Holds holds) {
  int j = from;
  while (j + 4 <= to && !eitherHolds(holds, loadPair(mu + j), loadPair(mu + j + 2))) j += 4;
  for (; j < to; ++j)
    if (holds(mu[j])) return j;
  return -1;
}

// The last sample j in from..to-1 whose degree `holds`, or -1.
template <typename Holds>
int lastWhere(const double* mu, int from, int to, Holds holds) {
  int j = to;  // samples from..j-1 are left
  while (j - 4 >= from && !eitherHolds(holds, loadPair(mu + j - 4), loadPair(mu + j - 2))) j -= 4;
  for (; j > from; --j)
    if (holds(mu[j - 1])) return j - 1;
  return -1;
}

// The opening shared by both classifications: the floor and max degrees and
// the support and kernel bounds. Returns a shape code when the set is
// constant or a spike, else -1.
int classifyBounds(const CFuzzyDiscreteSet& set, int& supportStart, int& supportEnd, int& kernelStart,
                   int& kernelEnd, double& floor, double& max) {
  const int len = set.m_totalMembNum;
  supportStart = 0;
  kernelStart = 0;
  supportEnd = len - 1;
  kernelEnd = len - 1;
  if (len <= 0) return ShapeConstant;

  const double* mu = set.m_membDeg;
  floorAndMax(mu, len, floor, max);
  if (max == floor) return ShapeConstant;

  const double low = floor;
  const double high = max;
  const auto inSupport = [low](auto d) { return d > low; };
  const auto inKernel = [high](auto d) { return d == high; };
  const auto keep = [](int found, int& bound) { bound = found >= 0 ? found : bound; };
  keep(firstWhere(mu, 0, len, inSupport), supportStart);
  keep(firstWhere(mu, supportStart, len, inKernel), kernelStart);
  keep(lastWhere(mu, 0, len, inSupport), supportEnd);
  keep(lastWhere(mu, 0, supportEnd + 1, inKernel), kernelEnd);
  if (supportEnd == supportStart) return ShapeSpike;
  return -1;
}

// The closing shared by both classifications: a hump when the degrees never
// fall up to the kernel start and never rise after it, else another shape.
// Every degree outside the support is the floor, below the support's degrees,
// so only the support needs reading.
int humpOrOther(const CFuzzyDiscreteSet& set, int supportStart, int kernelStart, int supportEnd, double max) {
  if (degreeAt(set, kernelStart) == max && isNonIncreasing(set, kernelStart, supportEnd) &&
      isNonDecreasing(set, supportStart, kernelStart))
    return ShapeHump;
  return ShapeOther;
}

}  // namespace

namespace {

// Whether the degrees of samples a to b never fall (`upward`) or never rise
// from one sample to the next; two neighbouring pairs are compared at a time.
bool monotone(const double* mu, int a, int b, bool upward) {
  int k = a;
  for (; k + 2 <= b; k += 2) {
    const DegreePair here = loadPair(mu + k);
    const DegreePair next = loadPair(mu + k + 1);
    if (anyLane(upward ? here > next : next > here)) return false;
  }
  for (; k < b; ++k)
    if (upward ? mu[k] > mu[k + 1] : mu[k + 1] > mu[k]) return false;
  return true;
}

}  // namespace

bool isNonDecreasing(const CFuzzyDiscreteSet& set, int a, int b) {
  return monotone(set.m_membDeg, a, b, true);
}

bool isNonIncreasing(const CFuzzyDiscreteSet& set, int a, int b) {
  return monotone(set.m_membDeg, a, b, false);
}

bool isConstant(const CFuzzyDiscreteSet& set, int a, int b) {
  for (int k = b - 1; k >= a; --k)
    if (degreeAt(set, k) != degreeAt(set, k + 1)) return false;
  return true;
}

int classifyShape(const CFuzzyDiscreteSet& set, int symmetric, int& supportStart, int& supportEnd,
                  int& kernelStart, int& kernelEnd) {
  double floor, max;
  int code = classifyBounds(set, supportStart, supportEnd, kernelStart, kernelEnd, floor, max);
  if (code >= 0) return code;
  const int len = set.m_totalMembNum;
  if (symmetric == 1) {
    const int mid = len / 2;
    if (degreeAt(set, mid) == max) {
      if (isConstant(set, 0, mid - 1)) return ShapeLowEnd;
      if (isConstant(set, mid + 1, len - 1)) return ShapeHighEnd;
    }
  }
  if (degreeAt(set, 0) == max) return ShapeLowEnd;
  if (degreeAt(set, len - 1) == max) return ShapeHighEnd;
  return humpOrOther(set, supportStart, kernelStart, supportEnd, max);
}

int classifyShapeStrict(const CFuzzyDiscreteSet& set, int symmetric, int& supportStart, int& supportEnd,
                        int& kernelStart, int& kernelEnd) {
  double floor, max;
  int code = classifyBounds(set, supportStart, supportEnd, kernelStart, kernelEnd, floor, max);
  if (code >= 0) return code;
  const int len = set.m_totalMembNum;
  if (symmetric == 1) {
    const int mid = len / 2;
    if (degreeAt(set, mid) == max) {
      if (degreeAt(set, mid - 1) == floor && isNonIncreasing(set, mid, len - 1) &&
          isNonDecreasing(set, 0, mid - 1))
        return ShapeLowEnd;
      if (mid + 1 < len && degreeAt(set, mid + 1) == floor && isNonDecreasing(set, 0, mid) &&
          isNonIncreasing(set, mid + 1, len - 1))
        return ShapeHighEnd;
    }
  }
  if (degreeAt(set, 0) == max && isNonIncreasing(set, 0, len - 1)) return ShapeLowEnd;
  if (degreeAt(set, len - 1) == max && isNonDecreasing(set, 0, len - 1)) return ShapeHighEnd;
  return humpOrOther(set, supportStart, kernelStart, supportEnd, max);
}
