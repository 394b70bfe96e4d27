/*
 * Checks the linguistic scale of CLinguisticSettings: the default scale parameters, the hedge
 * coefficients of each scale entry, and the six-parameter quadratic sets that termSet builds for
 * each term and hedge pair, before and after setScaleParams. Expected sets come from two tables
 * compared bit for bit and from hand-written rows compared within a tolerance; expectSet fetches
 * each set through termSet and a dynamic_cast to CFuzzyQuadraticSet. Refusals arrive as a
 * heap-allocated ESyntax* that refusal() catches and deletes, while a context starting at 0 throws
 * a plain int instead. The tests treat type codes four above a plain term as its plus-signed form
 * and eight above as its minus-signed form.
 */
#include "lingset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using Params = double[6];

// One expected set: the term and hedge codes with the six parameters in the order getParams writes
// them.
struct ScaleSet {
  int term;
  int hedge;
  Params q;
};

// The sets of every scale entry on [0, 1], from the scale's formulas
// evaluated independently in double precision.
const ScaleSet defaultSets[] = {
    {TERM_SMALL, HEDGE_NONE, {0, 0, 0, 0.050000000000000003, 0.23999999999999999, 0.35999999999999999}},
    {TERM_SMALL, HEDGE_EX, {0, 0, 0, 0.010000000000000002, 0.048000000000000001, 0.071999999999999995}},
    {TERM_SMALL, HEDGE_SI, {0, 0, 0, 0.020000000000000004, 0.096000000000000002, 0.14399999999999999}},
    {TERM_SMALL, HEDGE_VE, {0, 0, 0, 0.029999999999999999, 0.14399999999999999, 0.216}},
    {TERM_SMALL, HEDGE_RA, {0, 0, 0, 0.125, 0.23225806451612901, 0.29999999999999999}},
    {TERM_SMALL, HEDGE_ML, {0, 0, 0, 0.11899999999999999, 0.29122580645161289, 0.40000000000000002}},
    {TERM_SMALL, HEDGE_RO, {0, 0, 0, 0.18799999999999997, 0.31793548387096776, 0.40000000000000002}},
    {TERM_SMALL, HEDGE_QR, {0, 0, 0, 0.25699999999999995, 0.34464516129032258, 0.40000000000000002}},
    {TERM_SMALL, HEDGE_VR, {0, 0, 0, 0.32599999999999996, 0.37135483870967739, 0.40000000000000002}},
    {TERM_BIG, HEDGE_NONE, {0.44, 0.59999999999999998, 0.93999999999999995, 1, 1, 1}},
    {TERM_BIG, HEDGE_EX, {0.88800000000000001, 0.92000000000000004, 0.98799999999999999, 1, 1, 1}},
    {TERM_BIG, HEDGE_SI, {0.77600000000000002, 0.83999999999999997, 0.97599999999999998, 1, 1, 1}},
    {TERM_BIG, HEDGE_VE, {0.66400000000000003, 0.76000000000000001, 0.96399999999999997, 1, 1, 1}},
    {TERM_BIG, HEDGE_RA, {0.53333333333333333, 0.63466666666666649, 0.84999999999999964, 1, 1, 1}},
    {TERM_BIG, HEDGE_ML, {0.40000000000000002, 0.53839999999999999, 0.83250000000000002, 1, 1, 1}},
    {TERM_BIG, HEDGE_RO, {0.40000000000000002, 0.50399999999999989, 0.72499999999999964, 1, 1, 1}},
    {TERM_BIG, HEDGE_QR, {0.40000000000000002, 0.46959999999999991, 0.61749999999999972, 1, 1, 1}},
    {TERM_BIG, HEDGE_VR, {0.40000000000000002, 0.43519999999999992, 0.50999999999999979, 1, 1, 1}},
    {TERM_MEDIUM,
     HEDGE_NONE,
     {0.30399999999999999, 0.34799999999999998, 0.39200000000000002, 0.40800000000000003, 0.47600000000000003,
      0.54400000000000004}},
    {TERM_MEDIUM,
     HEDGE_ML,
     {0.14499999999999999, 0.25700000000000001, 0.36900000000000022, 0.43600000000000017, 0.60300000000000009,
      0.77000000000000002}},
    {TERM_MEDIUM,
     HEDGE_RO,
     {0.14499999999999999, 0.24549999999999997, 0.34600000000000009, 0.46399999999999997, 0.61699999999999999,
      0.77000000000000002}},
    {TERM_MEDIUM,
     HEDGE_QR,
     {0.14499999999999999, 0.23399999999999993, 0.32299999999999995, 0.49199999999999999, 0.63100000000000001,
      0.77000000000000002}},
};

// The same after setScaleParams with m_smc2 0.1, m_bic1 0.9, m_mea1 0.3,
// m_centOfTerms 0.45 (the hedge coefficients stay those of the defaults).
const ScaleSet changedSets[] = {

    {TERM_SMALL, HEDGE_NONE, {0, 0, 0, 0.10000000000000001, 0.25253424657534246, 0.35753424657534244}},
    {TERM_SMALL, HEDGE_EX, {0, 0, 0, 0.020000000000000004, 0.050506849315068492, 0.071506849315068496}},
    {TERM_SMALL, HEDGE_SI, {0, 0, 0, 0.040000000000000008, 0.10101369863013698, 0.14301369863013699}},
    {TERM_SMALL, HEDGE_VE, {0, 0, 0, 0.059999999999999998, 0.15152054794520547, 0.21452054794520545}},
    {TERM_SMALL, HEDGE_RA, {0, 0, 0, 0.25, 0.27839733313902648, 0.29794520547945202}},
    {TERM_SMALL, HEDGE_ML, {0, 0, 0, 0.23799999999999999, 0.36356489361702127, 0.45000000000000001}},
    {TERM_SMALL, HEDGE_RO, {0, 0, 0, 0.37599999999999995, 0.41982925531914894, 0.45000000000000001}},
    {TERM_SMALL, HEDGE_QR, {0, 0, 0, 0.5139999999999999, 0.47609361702127656, 0.45000000000000001}},
    {TERM_SMALL, HEDGE_VR, {0, 0, 0, 0.65199999999999991, 0.53235797872340429, 0.45000000000000001}},
    {TERM_BIG, HEDGE_NONE, {0.43049645390070923, 0.5774352294109133, 0.90000000000000002, 1, 1, 1}},
    {TERM_BIG, HEDGE_EX, {0.88609929078014193, 0.91548704588218266, 0.98000000000000009, 1, 1, 1}},
    {TERM_BIG, HEDGE_SI, {0.77219858156028365, 0.83097409176436532, 0.95999999999999996, 1, 1, 1}},
    {TERM_BIG, HEDGE_VE, {0.65829787234042558, 0.74646113764654798, 0.94000000000000006, 1, 1, 1}},
    {TERM_BIG, HEDGE_RA, {0.52541371158392436, 0.59570164548860405, 0.75, 1, 1, 1}},
    {TERM_BIG, HEDGE_ML, {0.45000000000000001, 0.53476169924163031, 0.72083333333333366, 1, 1, 1}},
    {TERM_BIG, HEDGE_RO, {0.45000000000000001, 0.4786885751279365, 0.54166666666666696, 1, 1, 1}},
    {TERM_BIG, HEDGE_QR, {0.45000000000000001, 0.4226154510142428, 0.36250000000000071, 1, 1, 1}},
    {TERM_BIG, HEDGE_VR, {0.45000000000000001, 0.36654232690054911, 0.18333333333333446, 1, 1, 1}},
    {TERM_MEDIUM,
     HEDGE_NONE,
     {0.29999999999999999, 0.34599999999999997, 0.39200000000000002, 0.50800000000000001, 0.57066666666666666,
      0.63333333333333341}},
    {TERM_MEDIUM,
     HEDGE_ML,
     {0.17626712328767125, 0.20075856164383568, 0.22525000000000017, 0.71099999999999985, 0.72485880735272823,
      0.7387176147054566}},
    {TERM_MEDIUM,
     HEDGE_RO,
     {0.17626712328767125, 0.11738356164383566, 0.058499999999999996, 0.9139999999999997, 0.82635880735272826,
      0.7387176147054566}},
};

// Brace order is m_smc2, m_bic1, m_mea1, m_centOfTerms, as the getters read back after
// setScaleParams confirm.
const CScaleParams changedParams = {0.1, 0.9, 0.3, 0.45};

// Failure label made of the scale type's short name and the hedge number; type indexes
// scaleTypeWords directly, so it must lie within that table.
std::string label(int type, int hedge) {
  return std::string(scaleTypeWords[type].shortName) + " hedge " + std::to_string(hedge);
}

// Owns whatever termSet returns; a set of another kind is recorded as a failure, deleted, and
// turned into an empty pointer, so callers have to check for null before using the result.
std::unique_ptr<CFuzzyQuadraticSet> termSet(CLinguisticSettings& s, int type, int hedge) {
  CFuzzySet* set = s.termSet(type, hedge);
  CFuzzyQuadraticSet* quadratic = dynamic_cast<CFuzzyQuadraticSet*>(set);
  EXPECT_NE(quadratic, nullptr);
  if (!quadratic) delete set;
  return std::unique_ptr<CFuzzyQuadraticSet>(quadratic);
}

// Table rows must match to the last bit; hand-written values within `tolerance`.
void expectSet(CLinguisticSettings& s, int type, int hedge, const double* q, double univLow,
               double tolerance = 0) {
  // Every failure inside this call is tagged with the pair it concerns.
  SCOPED_TRACE(label(type, hedge));
  std::unique_ptr<CFuzzyQuadraticSet> set = termSet(s, type, hedge);
  ASSERT_NE(set, nullptr);
  double actual[6];
  set->getParams(actual);
  // With the default tolerance of 0, EXPECT_NEAR demands exact equality, which is what the table
  // rows rely on.
  for (int j = 0; j < 6; j++) EXPECT_NEAR(actual[j], q[j], tolerance) << "parameter " << j;
  // The universe is [univLow, 1]: -1 on the symmetric contexts these tests use, 0 on the others.
  EXPECT_EQ(set->getUnivLow(), univLow);
  EXPECT_EQ(set->getUnivHigh(), 1);
}

// The message of the ESyntax* that termSet throws, or "" when it throws none.
std::string refusal(CLinguisticSettings& s, int type, int hedge) {
  try {
    // The built set is thrown away at once; only whether termSet throws, and with what message,
    // matters here.
    delete s.termSet(type, hedge);
  } catch (ESyntax* e) {
    // A null message still yields a string to compare, so a refusal without text cannot pass as
    // "".
    std::string message = e->message ? e->message : "(no message)";
    delete e;
    return message;
  }
  return "";
}

const CLingTerm& entryAt(CLinguisticSettings& s, int i) {
  // at() checks the bound; entries are stored as base pointers and cast down to CLingTerm.
  return *static_cast<CLingTerm*>(s.m_lingTerms.at(i));
}

TEST(LinguisticScale, DefaultParameters) {
  CLinguisticSettings s(0, 1);
  CScaleParams p = s.getScaleParams();
  EXPECT_EQ(p.m_smc2, 0.05);
  EXPECT_EQ(p.m_bic1, 0.94);
  EXPECT_EQ(p.m_mea1, 0.304);
  EXPECT_EQ(p.m_centOfTerms, 0.4);

  // Rows in m_termParams order: small, medium, big, zero; zero is symmetric about 0 with ends at
  // ±0.05. The small tolerance allows for rows that are derived rather than written as literals.
  const Params rows[4] = {{0, 0, 0, 0.05, 0.24, 0.36},
                          {0.304, 0.348, 0.392, 0.408, 0.476, 0.544},
                          {0.44, 0.6, 0.94, 1, 1, 1},
                          {-0.05, -0.025, 0, 0, 0.025, 0.05}};
  for (int t = 0; t < 4; t++)
    for (int j = 0; j < 6; j++) EXPECT_NEAR(s.m_termParams[t][j], rows[t][j], 1e-15) << t << "/" << j;
}

TEST(LinguisticScale, EntriesAndHedgeCoefficients) {
  // Hedges ex, si and ve scale by 0.2, 0.4 and 0.6 and ra by 2.5; ml, ro, qr and vr add one to
  // four steps to 1, using dS for small and dB for big. Medium uses dL for coef1 and dR for coef2,
  // so medium ml is 1 + 2.875 = 3.875 and 4.5, and medium ro is 6.75 and 8. Zero entries carry no
  // coefficients. The array order is also the required order of m_lingTerms.
  const double dS = 1.38, dB = 1.7916666666666667, dL = 2.875, dR = 3.5;
  struct Entry {
    int term, hedge;
    double coef1, coef2;
  } entries[SCALE_ENTRY_COUNT] = {
      {TERM_SMALL, HEDGE_NONE, 0, 0},
      {TERM_SMALL, HEDGE_EX, 0.2, 0.2},
      {TERM_SMALL, HEDGE_SI, 0.4, 0.4},
      {TERM_SMALL, HEDGE_VE, 0.6, 0.6},
      {TERM_SMALL, HEDGE_RA, 2.5, 2.5},
      {TERM_SMALL, HEDGE_ML, 1 + dS, 1 + dS},
      {TERM_SMALL, HEDGE_RO, 1 + 2 * dS, 1 + 2 * dS},
      {TERM_SMALL, HEDGE_QR, 1 + 3 * dS, 1 + 3 * dS},
      {TERM_SMALL, HEDGE_VR, 1 + 4 * dS, 1 + 4 * dS},
      {TERM_BIG, HEDGE_NONE, 0, 0},
      {TERM_BIG, HEDGE_EX, 0.2, 0.2},
      {TERM_BIG, HEDGE_SI, 0.4, 0.4},
      {TERM_BIG, HEDGE_VE, 0.6, 0.6},
      {TERM_BIG, HEDGE_RA, 2.5, 2.5},
      {TERM_BIG, HEDGE_ML, 1 + dB, 1 + dB},
      {TERM_BIG, HEDGE_RO, 1 + 2 * dB, 1 + 2 * dB},
      {TERM_BIG, HEDGE_QR, 1 + 3 * dB, 1 + 3 * dB},
      {TERM_BIG, HEDGE_VR, 1 + 4 * dB, 1 + 4 * dB},
      {TERM_MEDIUM, HEDGE_NONE, 0, 0},
      {TERM_MEDIUM, HEDGE_ML, 3.875, 4.5},
      {TERM_MEDIUM, HEDGE_RO, 1 + 2 * dL, 1 + 2 * dR},
      {TERM_MEDIUM, HEDGE_QR, 1 + 3 * dL, 1 + 3 * dR},
      {TERM_MEDIUM, HEDGE_VR, 1 + 4 * dL, 1 + 4 * dR},
      {TERM_ZERO, HEDGE_NONE, 0, 0},
      {TERM_ZERO, HEDGE_RO, 0, 0},
  };
  CLinguisticSettings s(-1, 1);
  ASSERT_EQ(s.m_lingTerms.m_nSize, SCALE_ENTRY_COUNT);
  for (int i = 0; i < SCALE_ENTRY_COUNT; i++) {
    const CLingTerm& e = entryAt(s, i);
    EXPECT_EQ(e.m_term, entries[i].term) << i;
    EXPECT_EQ(e.m_hedge, entries[i].hedge) << i;
    EXPECT_NEAR(e.m_coef1, entries[i].coef1, 1e-12) << i;
    EXPECT_NEAR(e.m_coef2, entries[i].coef2, 1e-12) << i;
    // Scale entries are unsigned and belong to no user term.
    EXPECT_EQ(e.m_sign, 0) << i;
    EXPECT_EQ(e.m_userIndex, 0) << i;
  }
}

TEST(LinguisticScale, TermSetsWithDefaultParameters) {
  CLinguisticSettings unit(0, 1);
  // Both contexts must give the identical normalised set, compared with zero tolerance.
  CLinguisticSettings wide(0, 250);  // the normalised set does not depend on the context
  for (const ScaleSet& e : defaultSets) {
    expectSet(unit, e.term, e.hedge, e.q, 0);
    expectSet(wide, e.term, e.hedge, e.q, 0);
  }
}

TEST(LinguisticScale, SignedTermsOnASymmetricContext) {
  CLinguisticSettings s(-10, 10);
  for (const ScaleSet& e : defaultSets) {
    // A plus sign changes nothing; a minus sign mirrors the set at 0.
    expectSet(s, e.term, e.hedge, e.q, -1);
    // Mirroring negates and reverses the parameters so that they stay ascending; very small, for
    // example, goes from 0, 0, 0, 0.03, 0.144, 0.216 to -0.216, -0.144, -0.03, 0, 0, 0, which the
    // hand-written row after the loop checks again.
    expectSet(s, e.term + 4, e.hedge, e.q, -1);
    const Params mirrored = {-e.q[5], -e.q[4], -e.q[3], -e.q[2], -e.q[1], -e.q[0]};
    expectSet(s, e.term + 8, e.hedge, mirrored, -1);
  }
  const Params minusVerySmall = {-0.216, -0.144, -0.03, 0, 0, 0};
  expectSet(s, 8, HEDGE_VE, minusVerySmall, -1);
}

TEST(LinguisticScale, ZeroOnASymmetricContext) {
  CLinguisticSettings s(-10, 10);
  struct Case {
    int type, hedge;
    Params q;
  } cases[] = {
      {3, HEDGE_NONE, {-0.05, -0.025, 0, 0, 0.025, 0.05}}, {3, HEDGE_RO, {-0.1, -0.05, 0, 0, 0.05, 0.1}},
      {7, HEDGE_NONE, {0, 0, 0, 0, 0.025, 0.05}},          {7, HEDGE_RO, {0, 0, 0, 0, 0.05, 0.1}},
      {11, HEDGE_NONE, {-0.05, -0.025, 0, 0, 0, 0}},       {11, HEDGE_RO, {-0.1, -0.05, 0, 0, 0, 0}},
  };
  // Type 3 is the full zero set, type 7 keeps only its right half and type 11 only its left half;
  // the ro hedge doubles every nonzero point, for example 0.05 becomes 0.1.
  for (const Case& c : cases) expectSet(s, c.type, c.hedge, c.q, -1);
}

TEST(LinguisticScale, ContextStartingAtZeroThrowsOneForZeroAndSignedTerms) {
  CLinguisticSettings s(0, 10);
  const int hedges[] = {HEDGE_NONE, HEDGE_EX, HEDGE_VE, HEDGE_RO, HEDGE_VR, HEDGE_NOT};
  // Every type from 3 upward, with every hedge tried, throws the int 1 on [0, 10]; types 0 to 2
  // are not tried here.
  for (int type = 3; type < SCALE_TYPE_COUNT; type++) {
    for (int hedge : hedges) {
      // Also for pairs that have no scale entry: the context is checked first.
      EXPECT_THROW(delete s.termSet(type, hedge), int) << label(type, hedge);
      try {
        delete s.termSet(type, hedge);
      } catch (int code) {
        EXPECT_EQ(code, 1);
      }
    }
  }
  // One past the last type code still throws an int; its value is not checked.
  EXPECT_THROW(delete s.termSet(SCALE_TYPE_COUNT, HEDGE_NONE), int);
}

TEST(LinguisticScale, ContextNeitherAtZeroNorSymmetric) {
  CLinguisticSettings s(-2, 8);
  const Params zero = {0, 0, 0, 0, 0.025, 0.05};
  // On [-2, 8] zero keeps only its right half whatever the sign, and the universe stays [0, 1].
  expectSet(s, 3, HEDGE_NONE, zero, 0);
  expectSet(s, 11, HEDGE_NONE, zero, 0);  // the sign plays no part
  const Params roughlyZero = {0, 0, 0, 0, 0.05, 0.1};
  expectSet(s, 7, HEDGE_RO, roughlyZero, 0);
  // A minus term is built as on a symmetric context and lies below [0, 1].
  const Params minusSmall = {-0.36, -0.24, -0.05, 0, 0, 0};
  expectSet(s, 8, HEDGE_NONE, minusSmall, 0);
  // The result is used without a null check, so a wrong set kind would crash here rather than
  // fail.
  std::unique_ptr<CFuzzyQuadraticSet> set = termSet(s, 8, HEDGE_NONE);
  const double x = 0.5;
  // Minus small ends at 0, so a point at 0.5 in the universe gets degree 0.
  EXPECT_EQ(set->membership(&x), 0);
}

TEST(LinguisticScale, PairsWithoutScaleEntryAreRefused) {
  CLinguisticSettings s(-1, 1);
  struct Case {
    int type, hedge;
  } cases[] = {
      {1, HEDGE_EX},  {1, HEDGE_SI}, {1, HEDGE_VE},  {1, HEDGE_RA},    {9, HEDGE_EX},    {3, HEDGE_ML},
      {3, HEDGE_EX},  {7, HEDGE_VE}, {11, HEDGE_VR}, {0, HEDGE_NOT},   {2, HEDGE_NOT},   {5, HEDGE_NOT},
      {3, HEDGE_NOT}, {0, 9},        {2, -2},        {12, HEDGE_NONE}, {-1, HEDGE_NONE}, {-4, HEDGE_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(s, c.type, c.hedge), "term not on the linguistic scale") << c.type << "/" << c.hedge;
}

TEST(LinguisticScale, SetScaleParamsRederivesTheTermsButNotTheCoefficients) {
  CLinguisticSettings s(0, 1);
  CLinguisticSettings defaults(0, 1);
  s.setScaleParams(changedParams);

  CScaleParams p = s.getScaleParams();
  EXPECT_EQ(p.m_smc2, 0.1);
  EXPECT_EQ(p.m_bic1, 0.9);
  EXPECT_EQ(p.m_mea1, 0.3);
  EXPECT_EQ(p.m_centOfTerms, 0.45);

  const Params rows[4] = {
      {0, 0, 0, 0.10000000000000001, 0.25253424657534246, 0.35753424657534244},
      {0.29999999999999999, 0.34599999999999997, 0.39200000000000002, 0.50800000000000001,
       0.57066666666666666, 0.63333333333333341},
      {0.43049645390070923, 0.5774352294109133, 0.90000000000000002, 1, 1, 1},
      {-0.050000000000000003, -0.025000000000000001, 0, 0, 0.025000000000000001, 0.050000000000000003}};
  // After setScaleParams every row is compared exactly; the zero row keeps its default ends at
  // ±0.05.
  for (int t = 0; t < 4; t++)
    for (int j = 0; j < 6; j++) EXPECT_EQ(s.m_termParams[t][j], rows[t][j]) << t << "/" << j;

  // The coefficients stay those computed at construction, even though the terms they were derived
  // from have moved.
  for (int i = 0; i < SCALE_ENTRY_COUNT; i++) {
    EXPECT_EQ(entryAt(s, i).m_coef1, entryAt(defaults, i).m_coef1) << i;
    EXPECT_EQ(entryAt(s, i).m_coef2, entryAt(defaults, i).m_coef2) << i;
  }
}

TEST(LinguisticScale, TermSetsWithChangedParameters) {
  CLinguisticSettings s(0, 1);
  s.setScaleParams(changedParams);
  for (const ScaleSet& e : changedSets) expectSet(s, e.term, e.hedge, e.q, 0);

  // Some of these sets have their parameters out of order (sm qr, me ro,
  // bi vr, ...); they are built as computed and still give degrees in [0, 1].
  const int32_t points = 101;
  for (const ScaleSet& e : changedSets) {
    std::unique_ptr<CFuzzyQuadraticSet> set = termSet(s, e.term, e.hedge);
    std::unique_ptr<CFuzzyDiscreteSet> sampled(set->discretize(&points));
    for (int32_t i = 0; i < points; i++) {
      EXPECT_GE(sampled->m_membDeg[i], 0) << label(e.term, e.hedge) << " sample " << i;
      EXPECT_LE(sampled->m_membDeg[i], 1) << label(e.term, e.hedge) << " sample " << i;
    }
  }

  // Set twice: the second call starts from the parameters, not from the first result.
  CLinguisticSettings twice(0, 1);
  // A first change with other values has to leave no trace once changedParams is applied.
  twice.setScaleParams(CScaleParams{0.02, 0.97, 0.31, 0.42});
  twice.setScaleParams(changedParams);
  for (const ScaleSet& e : changedSets) expectSet(twice, e.term, e.hedge, e.q, 0);
}

TEST(LinguisticScale, BigUsesTheWidthConstantOfTheDefaults) {
  // 0.6 - 0.44 in doubles is one unit in the last place below 0.16; here
  // the difference shows in big's left equilibrium point.
  CLinguisticSettings s(0, 1);
  s.setScaleParams(CScaleParams{0.05, 0.86, 0.3, 0.4});
  // Compared bit for bit, so the width constant must be the double difference of the defaults and
  // not the literal 0.16.
  EXPECT_EQ(s.m_termParams[TERM_BIG][0], 0.44166666666666665);
  EXPECT_EQ(s.m_termParams[TERM_BIG][1], 0.5779629629629629);
}

TEST(LinguisticScale, VerticalSideKeepsTheEquilibriumInTheMiddle) {
  // With m_smc2 = 0.36 small's right side is vertical (kernel end = support end).
  CLinguisticSettings s(0, 1);
  s.setScaleParams(CScaleParams{0.36, 0.94, 0.304, 0.4});
  ASSERT_EQ(s.m_termParams[TERM_SMALL][3], s.m_termParams[TERM_SMALL][5]);
  // With the kernel end and the support end both at 0.36, rather small comes out with descending
  // parameters 0.9, 0.6, 0.3; the 1e-15 tolerance absorbs rounding.
  const Params ratherSmall = {0, 0, 0, 0.9, 0.6, 0.3};
  expectSet(s, TERM_SMALL, HEDGE_RA, ratherSmall, 0, 1e-15);
}

TEST(LinguisticScale, ParametersWithoutFiniteTermsAreRefused) {
  CLinguisticSettings s(0, 1);
  // Values are stored as given; the refusal only comes when a term is built from them.
  s.setScaleParams(CScaleParams{0.05, 0.94, 0.304, 0});  // divides by the centre
  EXPECT_EQ(refusal(s, TERM_MEDIUM, HEDGE_NONE), "scale parameters give no valid term");
  s.setScaleParams(CScaleParams{NAN, 0.94, 0.304, 0.4});
  EXPECT_EQ(refusal(s, TERM_SMALL, HEDGE_NONE), "scale parameters give no valid term");
  // "" means no throw: big is still built while m_smc2 is NaN, so big does not depend on that
  // value.
  EXPECT_EQ(refusal(s, TERM_BIG, HEDGE_NONE), "");
}

TEST(LinguisticScaleDeathTest, CoefficientsNeedOrderedParameters) {
  CLinguisticSettings s(0, 1);
  s.setScaleParams(CScaleParams{0.05, 0.35, 0.304, 0.4});  // centre above big's kernel
  // computeHedgeCoefficients asserts the parameter order; the regex has to match the assertion
  // text, and in the second case also the source file name.
  EXPECT_DEATH(s.computeHedgeCoefficients(), "m_centOfTerms < m_bic1");
  s.setScaleParams(CScaleParams{NAN, 0.94, 0.304, 0.4});
  EXPECT_DEATH(s.computeHedgeCoefficients(), "Assertion failed.*m_smc2 < m_mea1.*lingset_scale\\.cpp");
}

TEST(LinguisticScale, UpdateSymmetric) {
  CLinguisticSettings s(-5, 4.9);
  // m_symmetric is worked out at construction and not refreshed when the bounds change.
  EXPECT_EQ(s.m_symmetric, 0);
  s.context().high = 5;
  EXPECT_EQ(s.m_symmetric, 0);  // kept until asked
  // updateSymmetric recomputes the flag, stores it and returns it.
  EXPECT_EQ(s.updateSymmetric(), 1);
  EXPECT_EQ(s.m_symmetric, 1);
  // Now symmetric, zero is built on the universe [-1, 1] and equals its m_termParams row.
  expectSet(s, 3, HEDGE_NONE, s.m_termParams[TERM_ZERO], -1);
  s.context().low = -6;
  EXPECT_EQ(s.updateSymmetric(), 0);
}

}  // namespace
