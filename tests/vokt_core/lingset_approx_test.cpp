#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "esyntax.h"
#include "lingset.h"
#include "user_term.h"

namespace {

// A term's name, as CLingTerm writes it, and its sign.
struct Described {
  std::string name;
  int sign;
  bool operator==(const Described& other) const { return name == other.name && sign == other.sign; }
};

std::ostream& operator<<(std::ostream& out, const Described& d) {
  return out << '"' << d.name << "\" sign " << d.sign;
}

Described describe(const CLingTerm& term) {
  char name[16];
  term.getName(name);
  return {name, term.m_sign};
}

Described approximated(CLinguisticSettings& s, double x, int mode) {
  CLingTerm term;
  EXPECT_EQ(0, s.approximate(x, &term, mode));
  return describe(term);
}

// The cut at alpha > 0.5 of a quadratic set: its kernel widened towards the
// equilibrium points.
double cutValue(const double q[6], double alpha, double share) {
  const double s = std::sqrt(2 * (1 - alpha));
  const double lo = q[2] - s * (q[2] - q[1]);
  const double hi = q[3] + s * (q[4] - q[3]);
  return share >= 0 ? lo + share * (hi - lo) : (lo + hi) / 2;
}

}  // namespace

// The level of the cut and, for small, the share of its width, by hedge;
// the sets are those of the default scale on [0, 1].
TEST(TypicalValue, ReadsTheCutOfTheTermAtItsHedgesLevel) {
  struct Case {
    int term, hedge;
    double q[6];
    double alpha, share;  // share -1: the middle of the cut
  };
  const Case cases[] = {
      {TERM_SMALL, HEDGE_NONE, {0, 0, 0, 0.05, 0.24, 0.36}, 0.8, 0.7},
      {TERM_SMALL, HEDGE_EX, {0, 0, 0, 0.01, 0.048, 0.072}, 0.95, 0.7},
      {TERM_SMALL, HEDGE_VE, {0, 0, 0, 0.03, 0.144, 0.216}, 0.8, 0.7},
      {TERM_SMALL, HEDGE_ML, {0, 0, 0, 0.119, 0.29122580645161289, 0.4}, 0.7, 0.8},
      {TERM_SMALL, HEDGE_VR, {0, 0, 0, 0.326, 0.37135483870967739, 0.4}, 0.8, 0.9},
      {TERM_BIG, HEDGE_NONE, {0.44, 0.6, 0.94, 1, 1, 1}, 0.8, -1},
      {TERM_BIG, HEDGE_VE, {0.664, 0.76, 0.964, 1, 1, 1}, 0.85, -1},
      {TERM_BIG, HEDGE_EX, {0.888, 0.92, 0.988, 1, 1, 1}, 0.95, -1},
      {TERM_BIG, HEDGE_RO, {0.4, 0.504, 0.725, 1, 1, 1}, 0.8, -1},
      {TERM_MEDIUM, HEDGE_NONE, {0.304, 0.348, 0.392, 0.408, 0.476, 0.544}, 0.8, -1},
      {TERM_MEDIUM, HEDGE_ML, {0.145, 0.257, 0.369, 0.436, 0.603, 0.77}, 0.7, -1},
  };
  CLinguisticSettings s(0, 1);
  for (const Case& c : cases) {
    CLingTerm term(c.term, c.hedge, 0, 0);
    term.m_sign = -1;  // not read
    EXPECT_NEAR(cutValue(c.q, c.alpha, c.share), s.typicalValue(term), 1e-6) << c.term << " " << c.hedge;
  }

  CLinguisticSettings symmetric(-5, 5);
  EXPECT_NEAR(0, symmetric.typicalValue(CLingTerm(TERM_ZERO, HEDGE_NONE, 0, 0)), 1e-12);
}

TEST(TypicalValue, FailsAsTheScaleDoesForTermsWithoutASet) {
  CLinguisticSettings s(0, 1);
  try {
    s.typicalValue(CLingTerm(TERM_MEDIUM, HEDGE_VE, 0, 0));
    ADD_FAILURE() << "ve me has a typical value";
  } catch (ESyntax* error) {
    delete error;
  }
  EXPECT_THROW(s.typicalValue(CLingTerm(TERM_ZERO, HEDGE_NONE, 0, 0)), int);
}

TEST(Approximation, DescribesAValueByTheBestFittingScaleTerm) {
  struct Case {
    double x;
    int mode;
    Described expected;
  };
  // On [0, 10]: t = x / 10.
  const Case cases[] = {
      // The bottom of the context and below it.
      {0, 2, {"ze", 0}},
      {-3, 2, {"ze", 0}},
      // Big and ex bi both fit fully, and ex bi is more specific; above the
      // context as at its top.
      {10, 2, {"ex bi", 0}},
      {25, 2, {"ex bi", 0}},
      {0.05, 2, {"ex sm", 0}},
      // Mode 0: no hedges; mode 1: ve and ml.
      {0.2, 0, {"sm", 0}},
      {4.2, 0, {"me", 0}},
      {9, 1, {"ve bi", 0}},
      // Mode 3 leaves out ra.
      {1.5, 2, {"ra sm", 0}},
      {1.5, 3, {"ml sm", 0}},
      {7.7, 2, {"ra bi", 0}},
      {7.7, 3, {"ml bi", 0}},
      {3, 2, {"vr sm", 0}},
      {4, 2, {"me", 0}},
  };
  CLinguisticSettings s(0, 10);
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, approximated(s, c.x, c.mode)) << c.x << " mode " << c.mode;

  // Symmetric: each half of the context is a scale of its own.
  CLinguisticSettings symmetric(-10, 10);
  EXPECT_EQ((Described{"-bi", -1}), approximated(symmetric, -8, 2));
  EXPECT_EQ((Described{"bi", 1}), approximated(symmetric, 8, 2));
  EXPECT_EQ((Described{"-ex bi", -1}), approximated(symmetric, -20, 2));
  EXPECT_EQ((Described{"ze", 1}), approximated(symmetric, 0, 2));
  EXPECT_EQ((Described{"ze", 1}), approximated(symmetric, -0.0, 2));
}

// NaN has no place on the scale: undef, without hedge or sign.
TEST(Approximation, NaNIsUndef) {
  CLinguisticSettings context(0, 10), symmetric(-10, 10);
  for (CLinguisticSettings* s : {&context, &symmetric})
    for (int mode : {0, 2}) {
      CLingTerm term(TERM_BIG, HEDGE_EX, 0, 0);
      term.m_sign = 1;
      term.m_userIndex = 4;
      s->approximate(std::nan(""), &term, mode);
      EXPECT_EQ((Described{"undef", 0}), describe(term));
      EXPECT_EQ(4, term.m_userIndex);
    }
}

// On a context without width every value but its bound lies below or above
// it; the bound itself, 0 / 0, is undef. A symmetric one (both bounds
// zeros, of either sign) describes each half as its mirror does.
TEST(Approximation, OnAContextWithoutWidth) {
  const double xs[] = {-1, 0, 1, 5, 6};
  struct Row {
    double low, high;
    Described at[5];  // at each of xs
  };
  const Described zero{"ze", 0}, undef{"undef", 0}, above{"ex bi", 1}, below{"-ex bi", -1};
  const Row rows[] = {
      {5, 5, {zero, zero, zero, undef, {"ex bi", 0}}},
      {0, 0, {below, undef, above, above, above}},
      {0, -0.0, {below, undef, above, above, above}},
      {-0.0, 0, {below, undef, above, above, above}},
  };
  for (const Row& row : rows)
    for (int i = 0; i < 5; i++) {
      CLinguisticSettings s(row.low, row.high);
      SCOPED_TRACE(testing::Message() << "[" << row.low << ", " << row.high << "] at " << xs[i]);
      EXPECT_EQ(row.at[i], approximated(s, xs[i], 2));
      CLingTerm term;
      EXPECT_EQ(0, s.approximateWithUserTerms(xs[i], &term, 2));
      EXPECT_EQ(row.at[i], describe(term));
    }
}

// A context wider than the largest double: the value's place on it is
// still found, as on a context of the same proportions.
TEST(Approximation, AContextWhoseWidthOverflows) {
  CLinguisticSettings huge(-1.6e308, 1.7e308), small(-16, 17);
  for (double x : {1.4e308, 0.0, -1e308})
    EXPECT_EQ(approximated(small, x * 1e-307, 2), approximated(huge, x, 2)) << x;
  EXPECT_EQ((Described{"ex bi", 0}), approximated(huge, HUGE_VAL, 2));
  EXPECT_EQ((Described{"ze", 0}), approximated(huge, -HUGE_VAL, 2));
}

TEST(Approximation, WritesOnlyTheTermHedgeAndSign) {
  CLinguisticSettings s(0, 1);
  CLingTerm term;
  term.m_userIndex = 77;
  s.approximate(0.5, &term, 2);
  EXPECT_EQ(77, term.m_userIndex);
  EXPECT_EQ(0, term.m_coef1);
}

TEST(ApproximationWithUserTerms, TriesFewerHedges) {
  CLinguisticSettings s(0, 1);
  auto withUserTerms = [&](double x, int mode) {
    CLingTerm term;
    EXPECT_EQ(0, s.approximateWithUserTerms(x, &term, mode));
    return describe(term);
  };
  // No qr or vr; ra also in mode 3.
  EXPECT_EQ((Described{"vr sm", 0}), approximated(s, 0.3, 2));
  EXPECT_EQ((Described{"ro me", 0}), withUserTerms(0.3, 2));
  EXPECT_EQ((Described{"ra sm", 0}), withUserTerms(0.15, 3));
  EXPECT_EQ((Described{"ve bi", 0}), withUserTerms(0.9, 1));
  EXPECT_EQ((Described{"sm", 0}), withUserTerms(0.02, 0));
}

TEST(ApproximationWithUserTerms, AUserTermFittingAsWellWinsAsTheMoreSpecific) {
  // ex sm has degree 1 at 0.005 and rank 12; the user term has rank 10.
  CLinguisticSettings s(0, 1);
  addUserTerm(s, "tiny", new CFuzzyTriangSet(0, 0.005, 0.01, 0, 1));
  CLingTerm term;
  s.approximateWithUserTerms(0.005, &term, 2);
  EXPECT_EQ(TERM_USER, term.m_term);
  EXPECT_EQ(0, term.m_userIndex);
  EXPECT_EQ(HEDGE_EX, term.m_hedge);  // as the scale search left it
  EXPECT_EQ(0, term.m_sign);

  // The bottom of the context is zero, whatever the user terms.
  s.approximateWithUserTerms(0, &term, 2);
  EXPECT_EQ((Described{"ze", 0}), describe(term));
}

TEST(ApproximationWithUserTerms, UserTermsSeeTheValueItself) {
  // On [2, 5] the value 2.5 is t = 1/6 on the scale; the user terms lie on
  // the context. The first of two equal terms wins.
  CLinguisticSettings s(2, 5);
  addUserTerm(s, "cool", new CFuzzyTriangSet(2.2, 2.5, 2.8, 2, 5));
  addUserTerm(s, "chilly", new CFuzzyTriangSet(2.2, 2.5, 2.8, 2, 5));
  CLingTerm term;
  s.approximateWithUserTerms(2.5, &term, 2);
  EXPECT_EQ(TERM_USER, term.m_term);
  EXPECT_EQ(0, term.m_userIndex);

  // The sign of the value's half, also for a user term.
  CLinguisticSettings symmetric(-1, 1);
  addUserTerm(symmetric, "cold", new CFuzzyTriangSet(-0.6, -0.5, -0.4, -1, 1));
  symmetric.approximateWithUserTerms(-0.5, &term, 2);
  EXPECT_EQ(TERM_USER, term.m_term);
  EXPECT_EQ(-1, term.m_sign);
}

// Above the context t is clamped to 1, and the user terms read the value at
// the nearer bound of the universe they were made on; so below a symmetric
// context.
TEST(ApproximationWithUserTerms, ValuesOutsideTheUserTermsUniverseAreReadAtItsBound) {
  CLinguisticSettings s(0, 10);
  addUserTerm(s, "top", new CFuzzyTriangSet(8, 10, 10, 0, 10));
  CLinguisticSettings symmetric(-10, 10);
  addUserTerm(symmetric, "cold", new CFuzzyTriangSet(-10, -10, -8, -10, 10));
  const struct {
    CLinguisticSettings* s;
    double x;
    int sign;
  } cases[] = {{&s, 25, 0},
               {&s, std::nextafter(10.0, 11.0), 0},
               {&s, HUGE_VAL, 0},
               {&symmetric, -20, -1},
               {&symmetric, -HUGE_VAL, -1}};
  for (const auto& c : cases) {
    CLingTerm term;
    EXPECT_EQ(0, c.s->approximateWithUserTerms(c.x, &term, 2));
    EXPECT_EQ(TERM_USER, term.m_term) << c.x;
    EXPECT_EQ(0, term.m_userIndex) << c.x;
    EXPECT_EQ(c.sign, term.m_sign) << c.x;
  }

  // The context moved after the term was made; the term keeps its universe.
  s.m_mainUniv.bound(0).high = 20;
  CLingTerm term;
  s.approximateWithUserTerms(15, &term, 2);
  EXPECT_EQ(TERM_USER, term.m_term);

  s.approximateWithUserTerms(std::nan(""), &term, 2);
  EXPECT_EQ((Described{"undef", 0}), describe(term));
}

TEST(CompareTexts, OrdersTermsOnTheScaleAndOtherTextsByTheirLetters) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      // The scale's order.
      {"ex sm", "sm", 1},
      {"sm", "ex sm", 0},
      {"sm", "sm", 0},
      {"bi", "ex bi", 1},
      {"sm", "bi", 1},
      {"-sm", "sm", 1},
      {"-bi", "-sm", 1},
      // Not valid terms.
      {"ve me", "sm", -1},
      {"sm", "xyz", -1},
      // Other texts by their letters, case left aside; undecided when one
      // is the beginning of the other or they differ only in case.
      {"Cold", "warm", 1},
      {"warm", "Cold", 0},
      {"sm", "warm", 1},
      {"warm", "warmer", -1},
      {"warm", "WARM", -1},
  };
  CLinguisticSettings s(-1, 1);
  for (const char* name : {"Cold", "warm", "warmer", "WARM"})
    addUserTerm(s, name, new CFuzzyTriangSet(0, 0.5, 1, -1, 1));
  for (const Case& c : cases) EXPECT_EQ(c.expected, s.compareTexts(c.a, c.b)) << c.a << " / " << c.b;

  CLinguisticSettings positive(0, 1);
  EXPECT_EQ(-1, positive.compareTexts("-sm", "sm"));  // no signs on a context from 0
  EXPECT_EQ(-1, positive.compareTexts(nullptr, "sm"));
}
