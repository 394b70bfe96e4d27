#ifndef VOKT_UNIVERSE_H
#define VOKT_UNIVERSE_H

// Universes (domains of fuzzy sets), alpha-cuts and interval arithmetic.

#include <cstdint>

// One dimension of a universe or one side of a box; empty when low > high.
struct CInterval {
  double low;
  double high;
};

class CUniverse {
 public:
  int32_t m_dim;        // number of dimensions
  CInterval* m_bounds;  // owned, m_dim intervals, dimension 0 first

  // Every dimension gets [low, high].
  CUniverse(double low, double high, int32_t dim = 1);
  // Copies dim intervals from bounds.
  CUniverse(const CInterval* bounds, int32_t dim);
  CUniverse(const CUniverse& other);
  CUniverse& operator=(const CUniverse& other);
  ~CUniverse();

  // Same dimension count and bytewise identical bounds.
  bool operator==(const CUniverse& other) const;
  bool operator!=(const CUniverse& other) const { return !(*this == other); }

  // Dimension i, counted from 0; unchecked.
  CInterval& bound(int32_t i) { return m_bounds[i]; }
  const CInterval& bound(int32_t i) const { return m_bounds[i]; }
};

// An alpha-cut: the union of m_intervalsN boxes of m_dim intervals each.
// An empty interval is stored as (1.0, -1.0).
class CACut {
 public:
  int32_t m_dim;            // dimensions of every box
  int32_t m_intervalsN;     // number of boxes
  CInterval** m_intervals;  // owned table; row i: owned m_dim intervals of box i

  // intervalsN empty boxes; CACut(1, 1) is the empty one-dimensional cut.
  CACut(int32_t intervalsN, int32_t dim);
  // One one-dimensional box [low, high].
  CACut(double low, double high);
  // One one-dimensional box [x, x].
  explicit CACut(double x);
  CACut(const CACut& other);
  CACut& operator=(const CACut& other);
  ~CACut();

  // Sets the counts and allocates the table and rows; contents undefined.
  void allocate(int32_t intervalsN, int32_t dim);

  // Box i, dimension j, both counted from 1; unchecked.
  CInterval& interval(int32_t i, int32_t j) { return m_intervals[i - 1][j - 1]; }
  const CInterval& interval(int32_t i, int32_t j) const { return m_intervals[i - 1][j - 1]; }

  // True when some box contains the point (m_dim coordinates).
  bool isIn(const double* point) const;
  // One-coordinate point, compared with dimension 0 of each box;
  // isIn(0) asks for the point 0.0.
  bool isIn(double x) const;
  bool isIn(int x) const { return isIn(static_cast<double>(x)); }

  bool isEmpty() const;
  // One box, or empty.
  bool isConvex() const;

  // The operations below read box 0, dimension 0 of each operand only.
  // aCut1 inside aCut2.
  static bool isSubsetOf(const CACut& aCut1, const CACut& aCut2);
  static bool isSupersetOf(const CACut& aCut1, const CACut& aCut2);
  // Largest distance between the corresponding bounds.
  static double distance(const CACut& aCut1, const CACut& aCut2);

 private:
  bool contains(const double* point, int32_t dims) const;
  void release();
  void copyRows(const CACut& other);
};

// Interval arithmetic; each result is a one-dimensional cut with one box.
CACut operator+(const CACut& aCut1, const CACut& aCut2);
CACut operator-(const CACut& aCut1, const CACut& aCut2);
CACut operator*(const CACut& aCut1, const CACut& aCut2);
CACut operator/(const CACut& aCut1, const CACut& aCut2);

double midpoint(const double& a, const double& b);
double interpolate(const double& x, const double& x1, const double& x2, const double& y1, const double& y2);
// value moved into [low, high].
double clampValue(const double& low, const double& value, const double& high);
// rand() modulo n.
int32_t randomInt(const double& n);

#endif
