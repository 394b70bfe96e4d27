/*
 * Tests sampled fuzzy sets (CFuzzyDiscreteSet) and their compressed form
 * (CCompressedFuzzyDiscreteSet), which stores only the stretch from the first to the last non-zero
 * sample. The helpers build one-dimensional sets from degree vectors spread evenly over [low,
 * high], read degrees back through membDegAt, and flatten one-dimensional alpha cuts into (low,
 * high) pairs. The tests cover interpolated and nearest-sample membership, the index walk,
 * discretizing other sets, compression, inclusion comparison, and how assign, shallowCopy,
 * forgetData and releaseData share or hand over the degree array and universe. They also cover
 * alpha cuts, printing, and the assertions that stop bad calls.
 */
#include "fuzzyset.h"

#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The failed check's text, printed with the source file (under vokt_core/) that holds it.
testing::Matcher<const std::string&> assertion(const char* text, const char* file = "fuzzyset_discrete.cpp") {
  // EXPECT_DEATH matches only a substring, so any other text the failed check prints around this
  // message is ignored.
  return testing::HasSubstr(std::string("Assertion failed: \"") + text + "\", file vokt_core/" + file);
}

// membership takes a pointer to the coordinates, so a one-dimensional point is passed as the
// address of x.
double mu(const CFuzzySet& set, double x) { return set.membership(&x); }

// membDegAt takes a pointer to one index per dimension.
double at(const CFuzzyDiscreteSet& set, int32_t i) { return set.membDegAt(&i); }

// All degrees of a one-dimensional set, read as a user reads them.
std::vector<double> degreesOf(const CFuzzyDiscreteSet& set) {
  std::vector<double> out;
  // Reading through membDegAt rather than m_membDeg also works for a compressed set, because
  // m_totalMembNum still counts every sample, including the ones a compressed set does not store.
  for (int32_t i = 0; i < set.m_totalMembNum; ++i) out.push_back(at(set, i));
  return out;
}

// The caller owns the returned set. Its samples are evenly spaced: five samples on [0, 1] sit at
// 0, 0.25, 0.5, 0.75 and 1.
CFuzzyDiscreteSet* sampled(const std::vector<double>& degrees, double low = 0, double high = 1) {
  return new CFuzzyDiscreteSet(static_cast<int32_t>(degrees.size()), degrees.data(), low, high);
}

std::vector<std::pair<double, double>> boxesOf(const CACut& cut) {
  std::vector<std::pair<double, double>> out;
  EXPECT_EQ(cut.m_dim, 1);
  // Intervals are numbered from 1, and interval(i, 1) reads dimension 1 of interval i.
  for (int32_t i = 1; i <= cut.m_intervalsN; ++i)
    out.emplace_back(cut.interval(i, 1).low, cut.interval(i, 1).high);
  return out;
}

// A two-dimensional set whose degree is x0 + 10 * x1; records the points it is asked for.
struct PlaneSet : CFuzzySet {
  // x0 spans [0, 1] and x1 spans [0, 2]. The discrete tests reuse these bounds for their
  // two-dimensional universes.
  static CInterval bounds[2];
  // It is mutable so that the const membership can record each query; the Discretize test checks
  // the order of these queries.
  mutable std::vector<std::pair<double, double>> asked;

  PlaneSet() : CFuzzySet(new CUniverse(bounds, 2)) {}
  double membership(const double* member) const override {
    asked.emplace_back(member[0], member[1]);
    return member[0] + 10 * member[1];
  }
  // A stub that satisfies the pure override; no test here calls it.
  CACut alphaCut(double) const override { return CACut(1, 1); }
};
CInterval PlaneSet::bounds[2] = {{0, 1}, {0, 2}};

TEST(DiscreteSet, InterpolatedMembership) {
  std::unique_ptr<CFuzzyDiscreteSet> set(sampled({0, 0.25, 0.5, 1, 0}));
  EXPECT_STREQ(set->typeName(), "discrete");
  EXPECT_FALSE(set->isTemporary());
  struct Case {
    double x, degree;
  } cases[] = {{0, 0}, {0.25, 0.25}, {0.375, 0.375}, {0.9, 0.4}, {1, 0}};
  for (const Case& k : cases) EXPECT_NEAR(mu(*set, k.x), k.degree, 1e-12) << "at " << k.x;

  std::unique_ptr<CFuzzyDiscreteSet> single(sampled({0.7}));
  // With a single sample there is nothing to interpolate, so every point gets that sample's
  // degree.
  EXPECT_EQ(mu(*single, 0.3), 0.7);

  // A universe without extent (a context squeezed to one point): the first sample.
  int32_t three = 3;
  double degrees[] = {0.2, 0.6, 1};
  // This constructor takes a count per dimension and a CUniverse, and unlike the low/high
  // constructor it accepts a zero-width universe.
  CFuzzyDiscreteSet point(&three, degrees, CUniverse(0.5, 0.5));
  EXPECT_EQ(mu(point, 0.5), 0.2);
}

TEST(DiscreteSet, SeveralDimensionsUseTheNearestSample) {
  int32_t counts[] = {3, 2};
  // The first index runs fastest, so sample (i0, i1) is stored at i0 + 3 * i1.
  double degrees[] = {0, 1, 2, 3, 4, 5};  // sample (i0, i1) holds i0 + 3 * i1
  CFuzzyDiscreteSet set(counts, degrees, CUniverse(PlaneSet::bounds, 2));
  EXPECT_EQ(set.m_totalMembNum, 6);
  int32_t index[] = {2, 1};
  // Index {2, 1} is flat position 2 + 3 * 1 = 5.
  EXPECT_EQ(set.membDegAt(index), 5.0);
  double nearLowLeft[] = {0.2, 0.9};
  double nearMidTop[] = {0.6, 1.2};
  // The x0 samples sit at 0, 0.5 and 1, and the x1 samples at 0 and 2. The point (0.2, 0.9) is
  // nearest to (0, 0), which holds degree 0. The point (0.6, 1.2) is nearest to (0.5, 2), which is
  // index (1, 1) and holds 1 + 3 = 4.
  EXPECT_EQ(set.membership(nearLowLeft), 0.0);
  EXPECT_EQ(set.membership(nearMidTop), 4.0);
}

TEST(DiscreteSet, NextIndexWalksFirstIndexFastest) {
  int32_t counts[] = {2, 3};
  // Passing nullptr for the degrees is enough for a set that is only used to walk indices.
  CFuzzyDiscreteSet set(counts, nullptr, CUniverse(PlaneSet::bounds, 2));
  int32_t index[] = {0, 0};
  std::vector<std::pair<int32_t, int32_t>> visited;
  while (set.nextIndex(index)) visited.emplace_back(index[0], index[1]);
  EXPECT_EQ(visited, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  EXPECT_EQ(index[0], 0);
  EXPECT_EQ(index[1], 0);

  int32_t none = 0;
  // With zero samples nextIndex returns false at once and never reads the index, so nullptr is
  // accepted.
  CFuzzyDiscreteSet flat(&none, nullptr, CUniverse(0, 1, 0));
  EXPECT_FALSE(flat.nextIndex(nullptr));
}

TEST(DiscreteSet, Discretize) {
  const CFuzzyTriangSet triangle(0, 0.5, 1, 0, 1);
  int32_t five = 5;
  // discretize takes one sample count per dimension and returns a new set owned by the caller.
  std::unique_ptr<CFuzzyDiscreteSet> set(triangle.discretize(&five));
  EXPECT_EQ(degreesOf(*set), (std::vector<double>{0, 0.5, 1, 0.5, 0}));
  EXPECT_FALSE(set->isTemporary());
  // The universe is equal in value to the triangle's but is a separate object.
  EXPECT_TRUE(*set->m_universe == *triangle.m_universe);
  EXPECT_NE(set->m_universe, triangle.m_universe);

  // The last sample sits on the high bound even where low + span * i / (n - 1) rounds above it.
  // (0.3 + (0.9 - 0.3) * 1 / 1 is 0.9000000000000001, outside the universe.)
  const CFuzzyTriangSet edge(0.3, 0.6, 0.9, 0.3, 0.9);
  int32_t two = 2;
  // Without the clamp on the last point, membership would be asked about a point beyond 0.9 and
  // its range assertion would fire. Both samples fall on the supports, so both degrees are 0.
  std::unique_ptr<CFuzzyDiscreteSet> coarse(edge.discretize(&two));
  EXPECT_EQ(degreesOf(*coarse), (std::vector<double>{0, 0}));

  PlaneSet plane;
  int32_t counts[] = {2, 3};
  std::unique_ptr<CFuzzyDiscreteSet> grid(plane.discretize(counts));
  // Points are visited in nextIndex order, with x0 ∈ {0, 1} varying fastest and x1 ∈ {0, 1, 2}
  // slower.
  EXPECT_EQ(plane.asked,
            (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  // Each stored degree is x0 + 10 * x1, in the same order as the points were asked.
  EXPECT_EQ(std::vector<double>(grid->m_membDeg, grid->m_membDeg + 6),
            (std::vector<double>{0, 1, 10, 11, 20, 21}));
}

TEST(DiscreteSet, NonZeroStretchAndCompression) {
  std::unique_ptr<CFuzzyDiscreteSet> full(sampled({0, 0, 0.3, 0.5, 0}));
  // These are the indices of the first and last samples whose degree is non-zero.
  EXPECT_EQ(full->firstNonZero(), 2);
  EXPECT_EQ(full->lastNonZero(), 3);

  // Only samples 2 and 3 are stored, while m_totalMembNum and m_membNum still describe all five.
  CCompressedFuzzyDiscreteSet packed(*full);
  EXPECT_STREQ(packed.typeName(), "ocmpset");
  EXPECT_EQ(packed.m_first, 2);
  EXPECT_EQ(packed.m_last, 3);
  EXPECT_EQ(packed.m_totalMembNum, 5);
  EXPECT_EQ(packed.m_membNum[0], 5);
  EXPECT_EQ(std::vector<double>(packed.m_membDeg, packed.m_membDeg + 2), (std::vector<double>{0.3, 0.5}));
  EXPECT_EQ(degreesOf(packed), degreesOf(*full));
  // An index past the five samples reads as 0 on the compressed set, whereas on a full set an
  // out-of-range index fails an assertion (see the death test).
  EXPECT_EQ(at(packed, 7), 0.0);
  for (double x : {0.0, 0.3, 0.5, 0.6, 0.8, 1.0}) EXPECT_DOUBLE_EQ(mu(packed, x), mu(*full, x)) << "at " << x;
  EXPECT_DOUBLE_EQ(packed.sumOfDegrees(), full->sumOfDegrees());
  // The degrees give 0.3 + 0.5 = 0.8, and the squares give 0.09 + 0.25 = 0.34.
  EXPECT_DOUBLE_EQ(packed.sumOfDegrees(), 0.8);
  EXPECT_DOUBLE_EQ(packed.sumOfSquares(), full->sumOfSquares());
  EXPECT_DOUBLE_EQ(packed.sumOfSquares(), 0.34);

  // Copying a compressed set keeps the same stored stretch.
  CCompressedFuzzyDiscreteSet again(packed);
  EXPECT_EQ(again.m_first, 2);
  EXPECT_EQ(degreesOf(again), degreesOf(*full));
}

TEST(DiscreteSet, AllZeroSetCompressesToNothing) {
  std::unique_ptr<CFuzzyDiscreteSet> zeros(sampled({0, 0, 0, 0}));
  // With no non-zero sample, firstNonZero returns the sample count and lastNonZero returns -1, an
  // empty range with first > last.
  EXPECT_EQ(zeros->firstNonZero(), 4);
  EXPECT_EQ(zeros->lastNonZero(), -1);
  CCompressedFuzzyDiscreteSet packed(*zeros);
  // Nothing is stored, yet every sample still reads as 0.
  EXPECT_EQ(packed.m_membDeg, nullptr);
  EXPECT_EQ(packed.m_last, -1);
  EXPECT_EQ(packed.m_totalMembNum, 4);
  EXPECT_EQ(degreesOf(packed), std::vector<double>(4, 0.0));
  EXPECT_EQ(mu(packed, 0.5), 0.0);
  EXPECT_EQ(packed.sumOfDegrees(), 0.0);
}

TEST(DiscreteSet, CopiesOfACompressedSetHoldEverySample) {
  std::unique_ptr<CFuzzyDiscreteSet> full(sampled({0, 0.2, 0.4, 0}));
  CCompressedFuzzyDiscreteSet packed(*full);
  // Copying into the full type expands the stored stretch back to all four samples, so m_membDeg
  // can be read directly.
  CFuzzyDiscreteSet copy(packed);
  EXPECT_EQ(std::vector<double>(copy.m_membDeg, copy.m_membDeg + 4), degreesOf(*full));
  EXPECT_DOUBLE_EQ(copy.sumOfDegrees(), 0.6);

  // The target's two samples are replaced by the source's four.
  CFuzzyDiscreteSet target(2, nullptr, 0, 1);
  target.assign(&packed);
  EXPECT_EQ(std::vector<double>(target.m_membDeg, target.m_membDeg + 4), degreesOf(*full));
}

TEST(DiscreteSet, CompareInclusion) {
  // compareInclusion returns 0 for equal degrees, 1 when every degree of this set is ≤ the
  // other's, and -1 when every degree is ≥ the other's. It returns -100 when the degrees cross,
  // when the sample counts differ (even if the extra samples are all zero), or when the universes
  // differ.
  struct Case {
    std::vector<double> mine, other;
    double otherHigh;
    int32_t result;
  } cases[] = {
      {{0, 0.5, 1}, {0, 0.5, 1}, 1, 0},
      {{0, 0.5, 1}, {0, 0.7, 1}, 1, 1},
      {{0, 0.7, 1}, {0, 0.5, 1}, 1, -1},
      {{0, 0.5, 1}, {0.2, 0.4, 1}, 1, -100},
      {{0, 0.5, 1, 0, 0}, {0, 0.5, 1, 0, 0, 0}, 1, -100},
      {{0, 0.5, 1}, {0, 0.5, 1}, 2, -100},
  };
  for (const Case& k : cases) {
    std::unique_ptr<CFuzzyDiscreteSet> mine(sampled(k.mine));
    std::unique_ptr<CFuzzyDiscreteSet> other(sampled(k.other, 0, k.otherHigh));
    EXPECT_EQ(mine->compareInclusion(*other), k.result)
        << testing::PrintToString(k.mine) << " vs " << testing::PrintToString(k.other);
  }
  std::unique_ptr<CFuzzyDiscreteSet> set(sampled({0.1, 0.9}));
  EXPECT_EQ(set->compareInclusion(*set), 0);
  CCompressedFuzzyDiscreteSet packed(*set);
  // A compressed set with the same samples compares as equal.
  EXPECT_EQ(set->compareInclusion(packed), 0);
}

TEST(DiscreteSet, AssignTakesOverATemporarySource) {
  CFuzzyDiscreteSet target(3, nullptr, 0, 1);
  CFuzzyDiscreteSet* source = sampled({0.1, 0.2, 0.3}, -1, 1);
  // The mark makes assign take over this source instead of copying it.
  source->markTemporary();
  const double* degrees = source->m_membDeg;
  const CUniverse* universe = source->m_universe;
  // assign returns the target. The temporary source's degree array and universe move into the
  // target without being copied.
  EXPECT_EQ(&target.assign(source), &target);  // source is deleted (checked by the sanitizer build)
  EXPECT_EQ(target.m_membDeg, degrees);
  EXPECT_EQ(target.m_universe, universe);
  EXPECT_EQ(target.getUnivLow(), -1.0);
  EXPECT_FALSE(target.isTemporary());  // the target's mark stays as it was
}

TEST(DiscreteSet, AssignCopiesAKeptSourceAndClearsTheMark) {
  std::unique_ptr<CFuzzyDiscreteSet> source(sampled({0.1, 0.2, 0.3}));
  CFuzzyDiscreteSet target(5, nullptr, 0, 4);
  // Assigning from a source that is not marked copies both the degrees and the universe, and it
  // clears the target's own mark.
  target.markTemporary();
  target.assign(source.get());
  EXPECT_FALSE(target.isTemporary());
  EXPECT_NE(target.m_membDeg, source->m_membDeg);
  EXPECT_NE(target.m_universe, source->m_universe);
  EXPECT_EQ(degreesOf(target), degreesOf(*source));
  EXPECT_EQ(target.compareInclusion(*source), 0);
  target.assign(&target);  // assigning a set to itself changes nothing
  EXPECT_EQ(degreesOf(target), degreesOf(*source));
}

TEST(DiscreteSet, ForgetAndReleaseData) {
  CFuzzyDiscreteSet owner(3, nullptr, 0, 1);
  CFuzzyDiscreteSet* source = sampled({0.5, 1, 0.5});
  // releaseData frees the owner's data and leaves its pointers null, ready to receive shared ones.
  owner.releaseData();
  EXPECT_EQ(owner.m_universe, nullptr);
  EXPECT_EQ(owner.m_membNum, nullptr);
  // shallowCopy points the owner at the source's arrays instead of copying them.
  owner.shallowCopy(source);
  EXPECT_EQ(owner.m_membDeg, source->m_membDeg);
  EXPECT_EQ(owner.m_totalMembNum, 3);
  // With the source's pointers nulled, deleting the source leaves the arrays that owner still
  // reads intact.
  source->forgetData();
  EXPECT_EQ(source->m_membDeg, nullptr);
  delete source;  // releases nothing now
  EXPECT_EQ(degreesOf(owner), (std::vector<double>{0.5, 1, 0.5}));
}

// A compressed target of assign or shallowCopy stays compressed and answers as the source does.
TEST(CompressedSet, AssignMakesACompressedCopy) {
  std::unique_ptr<CFuzzyDiscreteSet> seed(sampled({0.4}));
  // A compressed set built from a one-sample seed serves only as a target.
  CCompressedFuzzyDiscreteSet target(*seed);

  std::unique_ptr<CFuzzyDiscreteSet> kept(sampled({0, 0, 0.6, 0.8, 0, 0}, 0, 5));
  target.markTemporary();
  // The target recomputes its stored stretch from the source's samples 2 and 3 and takes the
  // source's universe, whose high bound is 5. The stored degrees sum to 0.6 + 0.8 = 1.4.
  target.assign(kept.get());
  EXPECT_FALSE(target.isTemporary());
  EXPECT_EQ(target.m_first, 2);
  EXPECT_EQ(target.m_last, 3);
  EXPECT_EQ(degreesOf(target), degreesOf(*kept));
  EXPECT_EQ(target.getUnivHigh(), 5.0);
  EXPECT_DOUBLE_EQ(target.sumOfDegrees(), 1.4);

  CFuzzyDiscreteSet* temporaryFull = sampled({0.3, 0, 0});
  temporaryFull->markTemporary();
  // A full source does not have the compressed layout, so the target still packs it, keeping only
  // sample 0.
  target.assign(temporaryFull);  // consumed
  EXPECT_EQ(target.m_first, 0);
  EXPECT_EQ(target.m_last, 0);
  EXPECT_EQ(degreesOf(target), (std::vector<double>{0.3, 0, 0}));

  // The source is compressed and marked temporary, so its stored array passes to the target
  // unchanged.
  CFuzzyDiscreteSet* temporaryPacked = new CCompressedFuzzyDiscreteSet(*kept);
  const double* packedDegrees = temporaryPacked->m_membDeg;
  temporaryPacked->markTemporary();
  target.assign(temporaryPacked);  // same layout: taken over
  EXPECT_EQ(target.m_membDeg, packedDegrees);
  EXPECT_EQ(degreesOf(target), degreesOf(*kept));
}

TEST(CompressedSet, ShallowCopyViewsTheSourceData) {
  std::unique_ptr<CFuzzyDiscreteSet> full(sampled({0, 0.2, 0.9, 0}));
  std::unique_ptr<CFuzzyDiscreteSet> seed(sampled({0.4}));
  CCompressedFuzzyDiscreteSet view(*seed);
  // The view drops its own data first, as owner does in ForgetAndReleaseData.
  view.releaseData();

  // For a full source, the view points into the source's array at the first non-zero sample
  // (offset 1) and shares the source's universe.
  view.shallowCopy(full.get());
  EXPECT_EQ(view.m_first, 1);
  EXPECT_EQ(view.m_last, 2);
  EXPECT_EQ(view.m_membDeg, full->m_membDeg + 1);
  EXPECT_EQ(view.m_universe, full->m_universe);
  EXPECT_EQ(degreesOf(view), degreesOf(*full));

  CCompressedFuzzyDiscreteSet packed(*full);
  // For a compressed source, the view shares the stored array as is.
  view.shallowCopy(&packed);
  EXPECT_EQ(view.m_membDeg, packed.m_membDeg);
  EXPECT_EQ(degreesOf(view), degreesOf(*full));
  // This detaches the view from the shared arrays so that its destruction leaves them to their
  // owners.
  view.forgetData();
}

TEST(DiscreteSet, AlphaCutFollowsTheInterpolatedMembership) {
  std::unique_ptr<CFuzzyDiscreteSet> tri(sampled({0, 0.5, 1, 0.5, 0}));
  using Boxes = std::vector<std::pair<double, double>>;
  // The degree is linear between samples. At level 0.75, the crossing between 0.25 (degree 0.5)
  // and 0.5 (degree 1) is 0.25 + 0.25 * (0.25 / 0.5) = 0.375.
  EXPECT_EQ(boxesOf(tri->alphaCut(0.5)), (Boxes{{0.25, 0.75}}));
  EXPECT_EQ(boxesOf(tri->alphaCut(1)), (Boxes{{0.5, 0.5}}));
  EXPECT_EQ(boxesOf(tri->alphaCut(0.75)), (Boxes{{0.375, 0.625}}));
  EXPECT_EQ(boxesOf(tri->alphaCut(0)), (Boxes{{0, 1}}));  // level 0: closure of the support
  // No degree reaches 1.5, so the cut is empty.
  EXPECT_TRUE(tri->alphaCut(1.5).isEmpty());

  std::unique_ptr<CFuzzyDiscreteSet> twoPeaks(sampled({0, 1, 0, 0, 1}));
  // The samples sit at 0, 0.25, 0.5, 0.75 and 1. The first peak crosses 0.5 at 0.125 and 0.375.
  // The second rises from 0.75 and crosses at 0.875, then runs to the bound 1.
  EXPECT_EQ(boxesOf(twoPeaks->alphaCut(0.5)), (Boxes{{0.125, 0.375}, {0.875, 1}}));
  EXPECT_EQ(boxesOf(twoPeaks->alphaCut(0)), (Boxes{{0, 0.5}, {0.75, 1}}));
  CCompressedFuzzyDiscreteSet packed(*twoPeaks);
  EXPECT_EQ(boxesOf(packed.alphaCut(0.5)), boxesOf(twoPeaks->alphaCut(0.5)));

  std::unique_ptr<CFuzzyDiscreteSet> zeros(sampled({0, 0, 0}));
  // An all-zero set still yields one interval at level 0, but the cut reports itself empty.
  CACut empty = zeros->alphaCut(0);
  EXPECT_EQ(empty.m_intervalsN, 1);
  EXPECT_TRUE(empty.isEmpty());

  std::unique_ptr<CFuzzyDiscreteSet> flat(sampled({0.6}, 2, 3));
  // A single sample of 0.6 covers the whole universe [2, 3] for any level up to 0.6.
  EXPECT_EQ(boxesOf(flat->alphaCut(0.5)), (Boxes{{2, 3}}));
  EXPECT_TRUE(flat->alphaCut(0.7).isEmpty());
}

TEST(DiscreteSet, StreamInsertion) {
  std::unique_ptr<CFuzzyDiscreteSet> set(sampled({0, 0.5, 1}));
  std::ostringstream out;
  // Degrees are printed with three decimals, each followed by a space. The trailing 0.25 shows
  // that this fixed formatting does not remain on the stream afterwards.
  out << *set << 0.25;
  EXPECT_EQ(out.str(), "low = 0  high = 1\n0.000 0.500 1.000 \n0.25");

  std::vector<double> twelve(12, 0.0);
  twelve[11] = 1;
  std::unique_ptr<CFuzzyDiscreteSet> longSet(sampled(twelve));
  CCompressedFuzzyDiscreteSet packed(*longSet);
  std::ostringstream packedOut;
  // Ten degrees are printed per line, and the compressed set prints all twelve samples, including
  // the zeros it does not store.
  packedOut << packed;
  EXPECT_EQ(packedOut.str(),
            "low = 0  high = 1\n"
            "0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 \n"
            "0.000 1.000 \n");
}

TEST(DiscreteSetDeathTest, ChecksStopAtTheirAssertions) {
  // The sets are static so that the capture-less lambdas below can use them.
  static const CFuzzyDiscreteSet line(3, nullptr, 0, 1);
  static const int32_t counts[] = {2, 3};
  static const CFuzzyDiscreteSet plane(counts, nullptr, CUniverse(PlaneSet::bounds, 2));
  // These checks need a one-dimensional universe; the two-dimensional plane trips them.
  const char* oneDim = "m_universe->m_dim == 1";
  const char* own = "fuzzyset_discrete.cpp";
  const char* base = "fuzzyset.cpp";
  struct Case {
    std::function<void()> run;
    const char* file;
    const char* text;
  } cases[] = {
      {[] { CFuzzyDiscreteSet(3, nullptr, 1, 1); }, own, "univLow < univHigh"},
      {[] {
         int32_t i = 3;
         // Index 3 is one past the three samples.
         line.membDegAt(&i);
       },
       own, "index[i] < m_membNum[i]"},
      {[] {
         int32_t i = -1;
         // A negative index fails the same check.
         line.membDegAt(&i);
       },
       own, "index[i] < m_membNum[i]"},
      {[] {
         int32_t i[] = {0, 3};
         plane.membDegAt(i);
       },
       own, "index[i] < m_membNum[i]"},
      {[] {
         int32_t one = 1;
         // discretize needs at least two samples per dimension.
         CFuzzyTriangSet(0, 0.5, 1, 0, 1).discretize(&one);
       },
       base, "membNum[i] > 1"},
      {[] { plane.firstNonZero(); }, base, oneDim},
      {[] { plane.lastNonZero(); }, base, oneDim},
      {[] { plane.alphaCut(0.5); }, base, oneDim},
      {[] { plane.getUnivLow(); }, base, oneDim},
      {[] { CCompressedFuzzyDiscreteSet{plane}; }, own, "f.m_universe->m_dim == 1"},
      {[] { mu(line, 1.01); }, base,
       "m_universe->m_bounds->low <= *member && *member <= m_universe->m_bounds->high"},
  };
  // Each case must abort with its own assertion text, reported from the source file it names.
  for (const Case& k : cases) EXPECT_DEATH(k.run(), assertion(k.text, k.file)) << k.text;
}

TEST(DiscreteSetDeathTest, AFullSetCannotViewACompressedOne) {
  std::unique_ptr<CFuzzyDiscreteSet> full(sampled({0, 1, 0}));
  CCompressedFuzzyDiscreteSet packed(*full);
  // A full set may view only a source that stores every sample, which a compressed one does not.
  EXPECT_DEATH(full->shallowCopy(&packed), assertion("storesAllSamples(source)"));
}

}  // namespace
