#ifndef VOKT_FUZZYSET_H
#define VOKT_FUZZYSET_H

// The fuzzy-set family: the polymorphic base (fuzzyset.cpp), the parametric
// shapes (fuzzyset_param.cpp), the sampled sets (fuzzyset_discrete.cpp), the
// sets given by alpha-cuts (fuzzyset_acut.cpp) and the sets given by a
// membership function (fuzzyset_funcdef.cpp).
//
// Field order and the order of the virtual operations are part of the
// layout that separately built code relies on: do not reorder them.
//
// Temporary results: an operation whose result the caller is not expected
// to keep marks it with CTempBase::markTemporary. Whoever receives a set
// marked temporary owns it and either takes over its buffers
// (CFuzzyDiscreteSet::assign) or deletes it after its last read. A holder
// that keeps a set clears the mark first (CTempBase::clearTemporary).

#include <cstdint>
#include <ostream>

#include "universe.h"

class CFuzzyDiscreteSet;
class CFuzzyACutSet;

class CFuzzySet {
 public:
  CUniverse* m_universe;  // owned, unless shared by copyPointers/shallowCopy

  virtual const char* typeName() const;
  // Shares the other set's universe (no copy).
  virtual void copyPointers(const CFuzzySet* other);
  // Deletes the owned data; the set then holds none.
  virtual void releaseData();
  // Lets go of the owned data without deleting it.
  virtual void forgetData();
  virtual ~CFuzzySet();
  // Degree at a point of one coordinate per dimension.
  virtual double membership(const double* member) const = 0;
  // Bounds of a one-dimensional universe; a shape's parameters follow a moved bound.
  virtual double setUnivLow(double x);
  virtual double setUnivHigh(double x);
  virtual double getUnivLow() const;
  virtual double getUnivHigh() const;
  // Samples the set on a grid of membNum[k] points per dimension k; the caller owns the result.
  virtual CFuzzyDiscreteSet* discretize(const int32_t* membNum) const;
  virtual CACut alphaCut(double alpha) const = 0;
  // The cuts of this set at n levels (levels[i], or (i + 1) / n for null
  // levels), over the bounds of dimension 0; the caller owns the result.
  virtual CFuzzyACutSet* toACutSet(int32_t n, const double* levels) const;

  CFuzzySet& operator=(const CFuzzySet&) = delete;

 protected:
  // Takes ownership of universe (may be null).
  explicit CFuzzySet(CUniverse* universe) : m_universe(universe) {}
  // Deep copy of the universe.
  CFuzzySet(const CFuzzySet& other);

  // Asserts that the one-coordinate point lies in the universe.
  void checkInUniverse(const double* member) const;
  // Asserts a one-dimensional universe.
  void checkOneDim() const;
  // Coordinate of sample i of n over [low, high]; never above high.
  static double samplePoint(double low, double high, int32_t i, int32_t n) {
    double x = low + ((high - low) * i) / (n - 1);
    return x > high ? high : x;
  }
};

// One-dimensional sets given by a few real parameters.
class CFuzzyParamSet : public CFuzzySet {
 public:
  virtual int32_t paramCount() const;
  // Copy paramCount() parameters out / in, in declaration order, unchecked.
  virtual void getParams(double* out) const;
  virtual void setParams(const double* in);

 protected:
  // Universe [univLow, univHigh], unchecked.
  CFuzzyParamSet(double univLow, double univHigh);

  // discretize of a shape of exactly class Set: the degrees come from
  // `degree` (its membership without the universe check) when every grid
  // point lies in the universe; anything else takes the general way.
  template <class Set, class Degree>
  CFuzzyDiscreteSet* sampleShape(const int32_t* membNum, Degree degree) const;
};

class CFuzzyTriangSet : public CFuzzyParamSet {
 public:
  double leftSupp;
  double kernel;
  double rightSupp;

  CFuzzyTriangSet(double leftSupp, double kernel, double rightSupp, double univLow, double univHigh);
  // Parameters to be given by setParams.
  CFuzzyTriangSet(double univLow, double univHigh);

  const char* typeName() const override;
  double membership(const double* member) const override;
  CFuzzyDiscreteSet* discretize(const int32_t* membNum) const override;
  double setUnivLow(double x) override;
  double setUnivHigh(double x) override;
  CACut alphaCut(double alpha) const override;
  int32_t paramCount() const override;
  void getParams(double* out) const override;
  void setParams(const double* in) override;
};

class CFuzzyTrapezoidSet : public CFuzzyParamSet {
 public:
  double leftSupp;
  double leftKernel;
  double rightKernel;
  double rightSupp;

  CFuzzyTrapezoidSet(double leftSupp, double leftKernel, double rightKernel, double rightSupp, double univLow,
                     double univHigh);
  CFuzzyTrapezoidSet(double univLow, double univHigh);

  const char* typeName() const override;
  double membership(const double* member) const override;
  CFuzzyDiscreteSet* discretize(const int32_t* membNum) const override;
  double setUnivLow(double x) override;
  double setUnivHigh(double x) override;
  CACut alphaCut(double alpha) const override;
  int32_t paramCount() const override;
  void getParams(double* out) const override;
  void setParams(const double* in) override;
};

// S-shaped sides of two parabolas meeting at degree 0.5 (the equilibria).
class CFuzzyQuadraticSet : public CFuzzyParamSet {
 public:
  double leftSupp;
  double leftEquilib;
  double leftKernel;
  double rightKernel;
  double rightEquilib;
  double rightSupp;

  CFuzzyQuadraticSet(double leftSupp, double leftEquilib, double leftKernel, double rightKernel,
                     double rightEquilib, double rightSupp, double univLow, double univHigh);
  CFuzzyQuadraticSet(double univLow, double univHigh);

  const char* typeName() const override;
  double membership(const double* member) const override;
  CFuzzyDiscreteSet* discretize(const int32_t* membNum) const override;
  double setUnivLow(double x) override;
  double setUnivHigh(double x) override;
  CACut alphaCut(double alpha) const override;
  int32_t paramCount() const override;
  void getParams(double* out) const override;
  void setParams(const double* in) override;
};

// Two-sided Gaussian: exp(-d^2 / width) on each side of the kernel.
class CFuzzyGaussianSet : public CFuzzyParamSet {
 public:
  double leftWidth;
  double leftKernel;
  double rightKernel;
  double rightWidth;

  CFuzzyGaussianSet(double leftWidth, double leftKernel, double rightKernel, double rightWidth,
                    double univLow, double univHigh);
  CFuzzyGaussianSet(double univLow, double univHigh);

  const char* typeName() const override;
  double membership(const double* member) const override;
  CFuzzyDiscreteSet* discretize(const int32_t* membNum) const override;
  double setUnivLow(double x) override;
  double setUnivHigh(double x) override;
  CACut alphaCut(double alpha) const override;
  int32_t paramCount() const override;
  void getParams(double* out) const override;
  void setParams(const double* in) override;
};

// A new parametric set over [univLow, univHigh], parameters unset, of the
// kind whose type name ("triang", "trapezoid", "quadratic", "gaussian") the
// text begins with; null for any other text.
CFuzzyParamSet* newParamSet(const char* type, double univLow, double univHigh);

// Mix-in marking a result as temporary (see the top of this file).
class CTempBase {
 public:
  bool m_temporary;

  virtual bool markTemporary();
  virtual bool clearTemporary();
  virtual bool isTemporary() const;
  // Lets go of the owned buffers without releasing them.
  virtual void forgetData() = 0;

 protected:
  CTempBase() : m_temporary(false) {}
  CTempBase(const CTempBase&) : m_temporary(false) {}
  CTempBase& operator=(const CTempBase&) = delete;
  ~CTempBase() = default;
};

// Degrees sampled on a regular grid over the universe. Sample index i of
// dimension k lies at low_k + (high_k - low_k) * i / (N_k - 1); sample
// (i0, i1, ...) is stored at i0 + N_0 * (i1 + N_1 * (...)).
class CFuzzyDiscreteSet : public CFuzzySet, public CTempBase {
 public:
  int32_t* m_membNum;      // owned, one sample count per dimension
  double* m_membDeg;       // owned, m_totalMembNum degrees; null when none yet
  int32_t m_totalMembNum;  // product of the sample counts

  // n samples over [univLow, univHigh]; degrees (n values) copied, or null.
  CFuzzyDiscreteSet(int32_t n, const double* degrees, double univLow, double univHigh);
  // Copies the universe and its m_dim sample counts; degrees copied, or null.
  CFuzzyDiscreteSet(const int32_t* membNum, const double* degrees, const CUniverse& universe);
  // Deep copy, with every sample stored; the copy is not temporary.
  CFuzzyDiscreteSet(const CFuzzyDiscreteSet& other);

  const char* typeName() const override;
  void releaseData() override;
  // Nulls the universe, counts and degrees without releasing them.
  void forgetData() override;
  ~CFuzzyDiscreteSet() override;
  // One dimension: linear interpolation between neighbouring samples;
  // more dimensions: the nearest sample.
  double membership(const double* member) const override;
  // The points where the (interpolated) degree is at least alpha; at a
  // level of 0 or below, the closure of the support. One dimension only.
  CACut alphaCut(double alpha) const override;

  // Replaces the degrees by a copy of m_totalMembNum values, or none for null.
  virtual void setMembDeg(const double* degrees);
  // Stored degree at a grid point (m_dim sample indices).
  virtual double membDegAt(const int32_t* index) const;
  // One dimension: first non-zero sample, or m_totalMembNum when none.
  virtual int32_t firstNonZero() const;
  // One dimension: last non-zero sample, or -1 when none.
  virtual int32_t lastNonZero() const;
  // Steps index to the next grid point, first index fastest; after the last
  // point it resets index to zeros and returns false.
  virtual bool nextIndex(int32_t* index) const;
  // Becomes source: a temporary source is taken over (and deleted), any
  // other is copied and this set's temporary mark is cleared.
  virtual CFuzzyDiscreteSet& assign(CFuzzyDiscreteSet* source);
  // Shares the source's universe, counts and degrees without owning them.
  virtual void shallowCopy(const CFuzzyDiscreteSet* source);
  virtual double sumOfDegrees() const;
  virtual double sumOfSquares() const;

  // 0: equal degrees; 1: nowhere above other; -1: nowhere below other;
  // -100: neither, or not on the same grid.
  int32_t compareInclusion(const CFuzzyDiscreteSet& other) const;

 protected:
  // Shares source's universe and counts (not its degrees).
  void shareGrid(const CFuzzyDiscreteSet* source);
  // Deep copy of source's universe and counts.
  void copyGrid(const CFuzzyDiscreteSet& source);
};

// Where a point lies on the regular grid of n samples over [low, high]: the
// sample at or below it and the share of the way to the next one. The degree
// of a one-dimensional discrete set there interpolates the degrees of these
// two samples; past the last sample that sample alone counts.
struct GridPoint {
  GridPoint(double x, double low, double high, int32_t n);
  // The degree at the point from those of `sample` and of the next sample.
  double degree(double atSample, double atNext) const { return atSample * (1.0 - share) + atNext * share; }

  int32_t sample;
  double share;
  bool alone;  // only `sample`, the last one, counts
};

// One-dimensional discrete set that stores only the samples m_first..m_last;
// it answers every query as the full set would.
class CCompressedFuzzyDiscreteSet : public CFuzzyDiscreteSet {
 public:
  int32_t m_first;  // first non-zero sample
  int32_t m_last;   // last non-zero sample; -1 when every sample is 0

  explicit CCompressedFuzzyDiscreteSet(const CFuzzyDiscreteSet& f);
  CCompressedFuzzyDiscreteSet(const CCompressedFuzzyDiscreteSet& f);

  const char* typeName() const override;
  ~CCompressedFuzzyDiscreteSet() override;
  double membDegAt(const int32_t* index) const override;
  int32_t firstNonZero() const override;
  int32_t lastNonZero() const override;
  // Becomes a compressed form of source (consuming a temporary source).
  CFuzzyDiscreteSet& assign(CFuzzyDiscreteSet* source) override;
  // Shares a compressed source's data; of a full source it views the
  // stretch of non-zero samples. Either way nothing becomes owned.
  void shallowCopy(const CFuzzyDiscreteSet* source) override;
  double sumOfDegrees() const override;
  double sumOfSquares() const override;

 private:
  // Stores a compressed copy of f's degrees (f on this set's grid).
  void compressFrom(const CFuzzyDiscreteSet& f);
};

// Text form for inspection: the bounds of a one-dimensional universe, then
// every degree, ten to a line.
std::ostream& operator<<(std::ostream& os, const CFuzzyDiscreteSet& set);

// A set given by its alpha-cuts at ascending levels: the degree of a point is
// the highest level up to which every cut contains it.
class CFuzzyACutSet : public CFuzzySet {
 public:
  int32_t m_aCutsN;  // number of levels
  double* m_levels;  // owned, m_aCutsN levels in ascending order (unchecked)
  CACut* m_aCuts;    // owned, m_aCutsN cuts; cut i belongs to level i

  // Universe [univLow, univHigh]; n levels copied from levels, or (i + 1) / n
  // for null levels; n cuts copied from cuts, or empty cuts for null.
  CFuzzyACutSet(int32_t n, const double* levels, const CACut* cuts, double univLow, double univHigh);
  CFuzzyACutSet(const CFuzzyACutSet& other);

  const char* typeName() const override;
  ~CFuzzyACutSet() override;
  double membership(const double* member) const override;
  CACut alphaCut(double alpha) const override;

  // Only interpolation 0 is supported: the level of the last cut, walking up
  // from the first, that contains the point; 0 when the first does not.
  virtual double membership(const double* member, int32_t interpolation) const;
  // Copy of cut index, counted from 1.
  virtual CACut getACut(int32_t index) const;
  // Only interpolation 0 is supported: the cut of the highest level not above
  // alpha; the empty cut below the first level (and for a set without cuts).
  virtual CACut alphaCut(double alpha, int32_t interpolation) const;

  // Largest distance between the cuts of the same index.
  static double distance(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);
  // Every cut has one box.
  bool isConvex() const;
  // Every cut lies inside the cut of the level before it.
  bool isNested() const;

 private:
  // Stores copies of m_aCutsN levels (or the default levels for null) and
  // cuts (or empty cuts for null).
  void initialise(const double* levels, const CACut* cuts);
};

// Level-by-level interval arithmetic of two sets with equally many levels;
// the result has the levels of fS1 and the universe [0, 1].
CFuzzyACutSet operator+(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);
CFuzzyACutSet operator-(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);
CFuzzyACutSet operator*(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);
CFuzzyACutSet operator/(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);

// A set whose degree is computed by a function of the program.
class CFuzzyFuncDefSet : public CFuzzySet {
 public:
  using Function = double (*)(const double* member);

  // Samples over the universe on which alphaCut looks for the level.
  static constexpr int32_t kCutSamples = 1001;

  Function m_func;  // not owned

  // Copies the universe.
  CFuzzyFuncDefSet(Function function, const CUniverse& universe);

  const char* typeName() const override;
  // m_func at the point, wherever it lies.
  double membership(const double* member) const override;
  // One dimension: the cut of the function sampled at kCutSamples points over
  // the universe, linear between neighbouring samples (as a discrete set's).
  CACut alphaCut(double alpha) const override;
};

#endif
