// Shape classification of inferred sets.

#include "fuzzyset.h"
#include "inference.h"

namespace {

double degreeAt(const CFuzzyDiscreteSet& set, int j) { return set.m_membDeg[j]; }

// What one pass over the degrees finds. A step, fall or rise at k compares
// the degrees of samples k - 1 and k; -1 stands for none.
struct ShapeScan {
  double floor = 1.0;  // the smallest degree, at most 1
  double max = 0.0;    // the largest degree, at least 0
  int firstMax = -1;   // first and last sample of degree max
  int lastMax = -1;
  int firstStep = -1;  // first and last k where the degree changes
  int lastStep = -1;
  int firstFall = -1;  // first k where it falls
  int lastRise = -1;   // last k where it rises

  explicit ShapeScan(const CFuzzyDiscreteSet& set) {
    const double* mu = set.m_membDeg;
    const int len = set.m_totalMembNum;
    for (int k = 0; k < len; ++k) {
      const double d = mu[k];
      if (d < floor) floor = d;
      if (d > max) {
        max = d;
        firstMax = k;
        lastMax = k;
      } else if (d == max) {
        if (firstMax < 0) firstMax = k;
        lastMax = k;
      }
      if (k == 0) continue;
      const double previous = mu[k - 1];
      if (d != previous) {
        if (firstStep < 0) firstStep = k;
        lastStep = k;
      }
      if (previous > d && firstFall < 0) firstFall = k;
      if (d > previous) lastRise = k;
    }
  }
  // isConstant(0, b) and isConstant(a, len - 1).
  bool constantUpTo(int b) const { return firstStep < 0 || firstStep > b; }
  bool constantFrom(int a) const { return lastStep <= a; }
};

// The opening shared by both classifications: the support and kernel bounds.
// Returns a shape code when the set is constant or a spike, else -1.
//
// Every degree is at least the floor, so a set whose first degree is the
// floor leaves it at its first step, and the samples before the support are
// at the floor, below max: the first sample of degree max lies in the
// support; the same holds at the high end.
int classifyBounds(const CFuzzyDiscreteSet& set, const ShapeScan& scan, int& supportStart, int& supportEnd,
                   int& kernelStart, int& kernelEnd) {
  const int len = set.m_totalMembNum;
  supportStart = 0;
  kernelStart = 0;
  supportEnd = len - 1;
  kernelEnd = len - 1;
  if (len <= 0 || scan.max == scan.floor) return ShapeConstant;
  if (!(degreeAt(set, 0) > scan.floor) && scan.firstStep >= 0) supportStart = scan.firstStep;
  if (!(degreeAt(set, len - 1) > scan.floor) && scan.lastStep >= 0) supportEnd = scan.lastStep - 1;
  if (scan.firstMax >= 0) kernelStart = scan.firstMax;
  if (scan.lastMax >= 0) kernelEnd = scan.lastMax;
  if (supportEnd == supportStart) return ShapeSpike;
  return -1;
}

// The closing shared by both classifications: a hump when the degrees never
// fall up to the kernel start and never rise after it, else another shape.
int humpOrOther(const CFuzzyDiscreteSet& set, const ShapeScan& scan, int kernelStart) {
  if (degreeAt(set, kernelStart) == scan.max && scan.lastRise <= kernelStart &&
      (scan.firstFall < 0 || scan.firstFall > kernelStart))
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
  const ShapeScan scan(set);
  int code = classifyBounds(set, scan, supportStart, supportEnd, kernelStart, kernelEnd);
  if (code >= 0) return code;
  const int len = set.m_totalMembNum;
  if (symmetric == 1) {
    const int mid = len / 2;
    if (degreeAt(set, mid) == scan.max) {
      if (scan.constantUpTo(mid - 1)) return ShapeLowEnd;
      if (scan.constantFrom(mid + 1)) return ShapeHighEnd;
    }
  }
  if (degreeAt(set, 0) == scan.max) return ShapeLowEnd;
  if (degreeAt(set, len - 1) == scan.max) return ShapeHighEnd;
  return humpOrOther(set, scan, kernelStart);
}

int classifyShapeStrict(const CFuzzyDiscreteSet& set, int symmetric, int& supportStart, int& supportEnd,
                        int& kernelStart, int& kernelEnd) {
  const ShapeScan scan(set);
  int code = classifyBounds(set, scan, supportStart, supportEnd, kernelStart, kernelEnd);
  if (code >= 0) return code;
  const int len = set.m_totalMembNum;
  const double floor = scan.floor;
  const double max = scan.max;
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
  return humpOrOther(set, scan, kernelStart);
}
