// Shape classification of inferred sets.

#include "fuzzyset.h"
#include "inference.h"

namespace {

double degreeAt(const CFuzzyDiscreteSet& set, int j) { return set.m_membDeg[j]; }

// The smallest degree, but at most 1, and the largest, but at least 0. Four
// running pairs over interleaved samples keep the comparisons from waiting on
// each other; the order does not change which values they find.
void floorAndMax(const double* mu, int len, double& floor, double& max) {
  double low[4] = {1.0, 1.0, 1.0, 1.0};
  double high[4] = {0.0, 0.0, 0.0, 0.0};
  auto take = [&](int lane, double d) {
    low[lane] = d < low[lane] ? d : low[lane];
    high[lane] = d > high[lane] ? d : high[lane];
  };
  int k = 0;
  for (; k + 4 <= len; k += 4) {
    take(0, mu[k]);
    take(1, mu[k + 1]);
    take(2, mu[k + 2]);
    take(3, mu[k + 3]);
  }
  for (; k < len; ++k) take(0, mu[k]);
  for (int lane = 1; lane < 4; ++lane) {
    if (low[lane] < low[0]) low[0] = low[lane];
    if (high[lane] > high[0]) high[0] = high[lane];
  }
  floor = low[0];
  max = high[0];
}

// What both classifications find first besides the support and kernel
// bounds: the floor and max degrees, and whether the degrees fall between the
// support start and the kernel start or rise between the kernel end and the
// support end (at the kernel bounds, where the degree is max, they cannot).
struct Bounds {
  double floor;
  double max;
  bool fallsBeforeKernel = false;
  bool risesAfterKernel = false;
};

// The opening shared by both classifications. Returns a shape code when the
// set is constant or a spike, else -1.
int classifyBounds(const CFuzzyDiscreteSet& set, int& supportStart, int& supportEnd, int& kernelStart,
                   int& kernelEnd, Bounds& bounds) {
  const double* mu = set.m_membDeg;
  const int len = set.m_totalMembNum;
  supportStart = 0;
  kernelStart = 0;
  supportEnd = len - 1;
  kernelEnd = len - 1;
  if (len <= 0) return ShapeConstant;

  floorAndMax(mu, len, bounds.floor, bounds.max);
  const double floor = bounds.floor;
  const double max = bounds.max;
  if (max == floor) return ShapeConstant;

  int j = 0;
  while (j < len && !(mu[j] > floor)) ++j;
  if (j < len) supportStart = j;
  bool falls = false;
  for (j = supportStart; j < len && !(mu[j] == max); ++j) falls |= j > supportStart && mu[j - 1] > mu[j];
  if (j < len) {
    kernelStart = j;
    bounds.fallsBeforeKernel = falls;
  }
  j = len - 1;
  while (j >= 0 && !(mu[j] > floor)) --j;
  if (j >= 0) supportEnd = j;
  bool rises = false;
  for (j = supportEnd; j >= 0 && !(mu[j] == max); --j) rises |= j < supportEnd && mu[j + 1] > mu[j];
  if (j >= 0) {
    kernelEnd = j;
    bounds.risesAfterKernel = rises;
  }
  if (supportEnd == supportStart) return ShapeSpike;
  return -1;
}

// The closing shared by both classifications: a hump when the degrees never
// fall up to the kernel start and never rise after it, else another shape.
// Below the support start and above the support end every degree is the
// floor, and between the kernel bounds no degree exceeds max, so the bounds'
// scans leave only the kernel to read.
int humpOrOther(const CFuzzyDiscreteSet& set, int kernelStart, int kernelEnd, const Bounds& bounds) {
  if (degreeAt(set, kernelStart) == bounds.max && !bounds.fallsBeforeKernel && !bounds.risesAfterKernel &&
      isNonIncreasing(set, kernelStart, kernelEnd))
    return ShapeHump;
  return ShapeOther;
}

}  // namespace

bool isNonDecreasing(const CFuzzyDiscreteSet& set, int a, int b) {
  for (int k = a + 1; k <= b; ++k)
    if (degreeAt(set, k - 1) > degreeAt(set, k)) return false;
  return true;
}

bool isNonIncreasing(const CFuzzyDiscreteSet& set, int a, int b) {
  for (int k = b - 1; k >= a; --k)
    if (degreeAt(set, k + 1) > degreeAt(set, k)) return false;
  return true;
}

bool isConstant(const CFuzzyDiscreteSet& set, int a, int b) {
  for (int k = b - 1; k >= a; --k)
    if (degreeAt(set, k) != degreeAt(set, k + 1)) return false;
  return true;
}

int classifyShape(const CFuzzyDiscreteSet& set, int symmetric, int& supportStart, int& supportEnd,
                  int& kernelStart, int& kernelEnd) {
  Bounds bounds;
  int code = classifyBounds(set, supportStart, supportEnd, kernelStart, kernelEnd, bounds);
  if (code >= 0) return code;
  const int len = set.m_totalMembNum;
  const double max = bounds.max;
  if (symmetric == 1) {
    const int mid = len / 2;
    if (degreeAt(set, mid) == max) {
      if (isConstant(set, 0, mid - 1)) return ShapeLowEnd;
      if (isConstant(set, mid + 1, len - 1)) return ShapeHighEnd;
    }
  }
  if (degreeAt(set, 0) == max) return ShapeLowEnd;
  if (degreeAt(set, len - 1) == max) return ShapeHighEnd;
  return humpOrOther(set, kernelStart, kernelEnd, bounds);
}

int classifyShapeStrict(const CFuzzyDiscreteSet& set, int symmetric, int& supportStart, int& supportEnd,
                        int& kernelStart, int& kernelEnd) {
  Bounds bounds;
  int code = classifyBounds(set, supportStart, supportEnd, kernelStart, kernelEnd, bounds);
  if (code >= 0) return code;
  const int len = set.m_totalMembNum;
  const double floor = bounds.floor;
  const double max = bounds.max;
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
  return humpOrOther(set, kernelStart, kernelEnd, bounds);
}
