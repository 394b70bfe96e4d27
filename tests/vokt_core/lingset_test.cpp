/*
 * Tests CLingTerm naming, ordering, comparison and specificity ranks, and then the settings
 * classes: typeName copies, default operator lists, the symmetric flag, the triangular user terms
 * CTriangSettings derives from its context, aboutSet, bestUserTerm and importUserTerms. Helpers
 * build terms with zero coefficients, read the null-terminated name lists, and read parameters
 * from parametric sets. appendUserTerm adds user terms in the form the settings hold them: a heap
 * array of strdup'd names ending in null, paired with a heap set in a CNamedItem.
 */
#include "lingset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "feparser.h"

namespace {

// Coefficients are always 0 here; the sign is set after construction, and a sign of 0 leaves the
// term unsigned.
CLingTerm term(int code, int hedge = HEDGE_NONE, int sign = 0) {
  CLingTerm t(code, hedge, 0, 0);
  t.m_sign = sign;
  return t;
}

std::vector<std::string> namesOf(const CNamedItem* item) {
  std::vector<std::string> names;
  // Reads up to the null entry that ends the list; an unnamed item gives an empty vector.
  for (char** name = item->m_names; *name; name++) names.push_back(*name);
  return names;
}

CNamedItem* entry(CDynArray& list, int i) { return static_cast<CNamedItem*>(list.at(i)); }

std::vector<double> paramsOf(const CFuzzySet* set) {
  const CFuzzyParamSet* params = dynamic_cast<const CFuzzyParamSet*>(set);
  EXPECT_NE(params, nullptr);
  // A set without parameters gives an empty vector, so the size assertion in expectParams fails as
  // well.
  if (!params) return {};
  std::vector<double> values(params->paramCount());
  params->getParams(values.data());
  return values;
}

void expectParams(const CFuzzySet* set, const std::vector<double>& expected) {
  std::vector<double> actual = paramsOf(set);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
}

void appendUserTerm(CBasicSettings& settings, std::vector<const char*> names, CFuzzySet* set) {
  // One extra slot holds the null that ends the list.
  char** copy = new char*[names.size() + 1];
  for (size_t i = 0; i < names.size(); i++) copy[i] = strdup(names[i]);
  copy[names.size()] = nullptr;
  // Appends at index m_nSize, so the term goes after the existing ones; the set pointer is stored
  // as given.
  settings.m_userTerms.setAtGrowing(settings.m_userTerms.m_nSize, new CNamedItem{copy, set});
}

// ---------------------------------------------------------------- CLingTerm

TEST(LingTerm, ConstructorsSetTheFields) {
  CLingTerm blank;
  EXPECT_EQ(blank.m_term, 0);
  EXPECT_EQ(blank.m_userIndex, 0);
  EXPECT_EQ(blank.m_hedge, 0);
  EXPECT_EQ(blank.m_coef1, 0);
  EXPECT_EQ(blank.m_coef2, 0);
  EXPECT_EQ(blank.m_sign, 0);

  CLingTerm entry(TERM_BIG, HEDGE_ML, 1.5, 2.5);
  EXPECT_EQ(entry.m_term, TERM_BIG);
  EXPECT_EQ(entry.m_hedge, HEDGE_ML);
  EXPECT_EQ(entry.m_coef1, 1.5);
  EXPECT_EQ(entry.m_coef2, 2.5);
  EXPECT_EQ(entry.m_userIndex, 0);
  EXPECT_EQ(entry.m_sign, 0);
}

TEST(LingTerm, GetNameWritesTheAbbreviation) {
  struct Case {
    int term, hedge, sign;
    const char* text;
    int result;
  } cases[] = {
      {TERM_SMALL, HEDGE_VE, 0, "ve sm", 0},
      {TERM_MEDIUM, HEDGE_NONE, 0, "me", 0},
      {TERM_BIG, HEDGE_NOT, 0, "no bi", 0},
      {TERM_BIG, HEDGE_NOT, -1, "-no bi", 0},
      {TERM_SMALL, HEDGE_VE, -1, "-ve sm", 0},
      {TERM_ZERO, HEDGE_RO, 1, "ro ze", 0},  // a plus sign is never written
      {TERM_BIG, HEDGE_VR, 0, "vr bi", 0},
      {TERM_UNDEF, HEDGE_NONE, 0, "undef", 0},
      {TERM_COMPOUND, HEDGE_NONE, 0, "N/A", -1},
      {TERM_SMALL, 9, 0, "N/A sm", -1},
      {TERM_UNDEF, 9, -1, "-N/A undef", -1},  // the longest text fills the buffer
      {TERM_USER, HEDGE_VE, -1, "user_ex", 0},
  };
  for (const Case& c : cases) {
    // The buffer is prefilled with 'x' so that a missing terminator shows up; eleven bytes hold
    // the longest text, "-N/A undef", with its null.
    char buffer[11];
    memset(buffer, 'x', sizeof buffer);
    // getName returns -1 when the term code or the hedge has no name and writes N/A in its place;
    // a user term is written as user_ex whatever its sign or hedge.
    EXPECT_EQ(term(c.term, c.hedge, c.sign).getName(buffer), c.result) << c.text;
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(LingTerm, LessThanFollowsTheScaleFromNegativeToPositive) {
  const std::vector<CLingTerm> ordered = {term(TERM_BIG, HEDGE_EX, -1),
                                          term(TERM_BIG, HEDGE_NONE, -1),
                                          term(TERM_SMALL, HEDGE_NONE, -1),
                                          term(TERM_SMALL, HEDGE_EX, -1),
                                          term(TERM_SMALL, HEDGE_EX),
                                          term(TERM_SMALL),
                                          term(TERM_MEDIUM),
                                          term(TERM_BIG),
                                          term(TERM_BIG, HEDGE_EX)};
  // Every pair is checked, so the order must be strict: no term is less than itself, and exactly
  // the earlier one of each pair is less.
  for (size_t i = 0; i < ordered.size(); i++) {
    for (size_t j = 0; j < ordered.size(); j++) {
      EXPECT_EQ(ordered[i].lessThan(ordered[j]), i < j) << i << " before " << j;
    }
  }
}

TEST(LingTerm, LessThanByHedgeRank) {
  // ex, si, ve, none, ra, ml, ro, qr, vr, no from the small end outwards.
  const int byRank[] = {HEDGE_EX, HEDGE_SI, HEDGE_VE, HEDGE_NONE, HEDGE_RA,
                        HEDGE_ML, HEDGE_RO, HEDGE_QR, HEDGE_VR,   HEDGE_NOT};
  // Small and medium rank hedges from ex to no; big reverses this, and a minus sign reverses it
  // again.
  for (int i = 0; i + 1 < 10; i++) {
    EXPECT_TRUE(term(TERM_SMALL, byRank[i]).lessThan(term(TERM_SMALL, byRank[i + 1]))) << i;
    EXPECT_TRUE(term(TERM_MEDIUM, byRank[i]).lessThan(term(TERM_MEDIUM, byRank[i + 1]))) << i;
    EXPECT_TRUE(term(TERM_BIG, byRank[i + 1]).lessThan(term(TERM_BIG, byRank[i]))) << i;
    EXPECT_TRUE(term(TERM_SMALL, byRank[i + 1], -1).lessThan(term(TERM_SMALL, byRank[i], -1)));
    EXPECT_TRUE(term(TERM_BIG, byRank[i], -1).lessThan(term(TERM_BIG, byRank[i + 1], -1)));
  }
  // Other codes have no order among their hedges.
  EXPECT_FALSE(term(TERM_ZERO, HEDGE_EX).lessThan(term(TERM_ZERO, HEDGE_RO)));
  EXPECT_FALSE(term(TERM_ZERO, HEDGE_RO).lessThan(term(TERM_ZERO, HEDGE_EX)));
}

TEST(LingTerm, EqualsIgnoresUserIndexAndCoefficients) {
  CLingTerm a = term(TERM_USER, HEDGE_NONE);
  CLingTerm b = term(TERM_USER, HEDGE_NONE);
  a.m_userIndex = 1;
  b.m_userIndex = 2;
  b.m_coef1 = 3;
  // Two user terms are equal even though their user index and coef1 differ.
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(term(TERM_SMALL).equals(term(TERM_SMALL, HEDGE_NONE, -1)));
  EXPECT_FALSE(term(TERM_SMALL).equals(term(TERM_SMALL, HEDGE_VE)));
  EXPECT_FALSE(term(TERM_SMALL).equals(term(TERM_BIG)));
}

TEST(LingTerm, Compare) {
  struct Case {
    CLingTerm a, b;
    int result;
  } cases[] = {
      {term(TERM_SMALL, HEDGE_VE), term(TERM_SMALL, HEDGE_RO), 1},
      {term(TERM_SMALL, HEDGE_RO), term(TERM_SMALL, HEDGE_VE), 2},
      {term(TERM_BIG, HEDGE_NONE), term(TERM_BIG, HEDGE_RA), 1},
      {term(TERM_MEDIUM, HEDGE_NOT), term(TERM_MEDIUM, HEDGE_VR), 2},
      {term(TERM_SMALL, HEDGE_VE, -1), term(TERM_SMALL, HEDGE_VE, -1), 0},
      {term(TERM_ZERO), term(TERM_ZERO), 0},
      {term(TERM_SMALL), term(TERM_SMALL, HEDGE_NONE, -1), 100},
      {term(TERM_ZERO), term(TERM_ZERO, HEDGE_RO), 100},
      {term(TERM_SMALL), term(TERM_BIG), 100},
  };
  // Expected codes: 1 when a comes first, 2 when b does, 0 for equal terms, and 100 when the two
  // cannot be ordered because the sign or code differs or the code is zero with different hedges.
  for (const Case& c : cases) {
    // Both names are printed on failure, so the message shows the pair being compared.
    char a[11], b[11];
    c.a.getName(a);
    c.b.getName(b);
    EXPECT_EQ(c.a.compare(c.b), c.result) << a << " with " << b;
  }
}

TEST(LingTerm, SpecificityRank) {
  struct Case {
    int term, hedge, rank;
  } cases[] = {
      {TERM_SMALL, HEDGE_NONE, 19},  {TERM_BIG, HEDGE_EX, 12},
      {TERM_SMALL, HEDGE_SI, 17},    {TERM_BIG, HEDGE_VE, 18},
      {TERM_SMALL, HEDGE_RA, 20},    {TERM_BIG, HEDGE_ML, 22},
      {TERM_SMALL, HEDGE_RO, 24},    {TERM_BIG, HEDGE_QR, 26},
      {TERM_SMALL, HEDGE_VR, 28},    {TERM_BIG, HEDGE_NOT, 50},
      {TERM_MEDIUM, HEDGE_NONE, 29}, {TERM_MEDIUM, HEDGE_EX, -1},
      {TERM_MEDIUM, HEDGE_RA, -1},   {TERM_MEDIUM, HEDGE_ML, 32},
      {TERM_MEDIUM, HEDGE_VR, 38},   {TERM_MEDIUM, HEDGE_NOT, 45},
      {TERM_ZERO, HEDGE_NONE, 8},    {TERM_ZERO, HEDGE_ML, -1},
      {TERM_ZERO, HEDGE_RO, 12},     {TERM_ZERO, HEDGE_NOT, 60},
      {TERM_SMALL, 9, -1},           {TERM_SMALL, -2, -1},
      {TERM_IGNOR, HEDGE_VE, 0},     {TERM_ABOUT, HEDGE_NONE, 8},
      {TERM_COMPOUND, 9, 30},        {TERM_USER, HEDGE_RO, 10},
      {TERM_UNDEF, HEDGE_NONE, 65},  {TERM_NOT_DECOMPOSED, HEDGE_NONE, -1},
      {4, HEDGE_NONE, -1},
  };
  for (const Case& c : cases) {
    // The sign never changes the rank; -1 marks a pair with no rank, such as medium with ex or a
    // hedge code outside the range.
    EXPECT_EQ(term(c.term, c.hedge).specificityRank(), c.rank) << c.term << "/" << c.hedge;
    EXPECT_EQ(term(c.term, c.hedge, -1).specificityRank(), c.rank) << "signed";
  }
}

// ---------------------------------------------------------------- settings

TEST(Settings, TypeNamesAreHeapCopies) {
  std::unique_ptr<CSettings> all[] = {
      std::make_unique<CBasicSettings>(0, 1), std::make_unique<CTriangSettings>(0, 1),
      std::make_unique<CLinguisticSettings>(0, 1), std::make_unique<CLinCSettings>(0, 1)};
  const char* expected[] = {"basic", "triang", "linguistic", "linc"};
  for (int i = 0; i < 4; i++) {
    // Each call returns a new heap string that the caller frees; writing to one leaves the other
    // unchanged.
    char* first = all[i]->typeName();
    char* second = all[i]->typeName();
    EXPECT_STREQ(first, expected[i]);
    EXPECT_NE(first, second);
    first[0] = 'X';  // a copy of its own
    EXPECT_STREQ(second, expected[i]);
    free(first);
    free(second);
    // Only the fourth class, CLinCSettings, reports isLinC.
    EXPECT_EQ(all[i]->isLinC(), i == 3);
  }
}

TEST(Settings, ConstructorSetsContextAndParser) {
  CLinCSettings linc(-2, 3);
  // The main universe is one-dimensional, and context() gives its bounds.
  EXPECT_EQ(linc.m_mainUniv.m_dim, 1);
  EXPECT_EQ(linc.context().low, -2);
  EXPECT_EQ(linc.context().high, 3);
  ASSERT_NE(linc.m_parser, nullptr);
  // The parser refers back to the settings that own it.
  EXPECT_EQ(linc.m_parser->m_settings, &linc);
}

TEST(BasicSettings, DefaultOperators) {
  CBasicSettings s(0, 1);
  EXPECT_EQ(s.m_userTerms.m_nSize, 0);
  // Basic settings hold a single unary operator, the negation named not or no, and two binary
  // ones: min as and and max as or.
  ASSERT_EQ(s.m_unaryOpers.m_nSize, 1);
  EXPECT_EQ(namesOf(entry(s.m_unaryOpers, 0)), (std::vector<std::string>{"not", "no"}));
  EXPECT_NE(dynamic_cast<CNegation*>(static_cast<C1ArgOper*>(entry(s.m_unaryOpers, 0)->m_item)), nullptr);
  ASSERT_EQ(s.m_binaryOpers.m_nSize, 2);
  EXPECT_EQ(namesOf(entry(s.m_binaryOpers, 0)), std::vector<std::string>{"and"});
  EXPECT_NE(dynamic_cast<CMinTNorm*>(static_cast<C2ArgOper*>(entry(s.m_binaryOpers, 0)->m_item)), nullptr);
  EXPECT_EQ(namesOf(entry(s.m_binaryOpers, 1)), std::vector<std::string>{"or"});
  EXPECT_NE(dynamic_cast<CMaxTConorm*>(static_cast<C2ArgOper*>(entry(s.m_binaryOpers, 1)->m_item)), nullptr);
  // Basic settings have no linguistic scale, so termSet returns null.
  EXPECT_EQ(s.termSet(0, HEDGE_NONE), nullptr);
}

TEST(BasicSettings, SymmetricFlag) {
  // Only bounds that are exact negatives of each other count as symmetric; -5 and 4.9 do not.
  EXPECT_EQ(CBasicSettings(-5, 5).m_symmetric, 1);
  EXPECT_EQ(CBasicSettings(-5, 4.9).m_symmetric, 0);
  EXPECT_EQ(CBasicSettings(0, 5).m_symmetric, 0);
  EXPECT_EQ(CLinguisticSettings(-5, 5).m_symmetric, 1);
  EXPECT_EQ(CTriangSettings(-5, 4.9).m_symmetric, 0);
}

TEST(TriangSettings, HedgesAfterTheNegation) {
  CTriangSettings s(0, 10);
  // The two hedges come after the negation; as checked, ve uses the exponent 0.5 and ro uses 2.
  ASSERT_EQ(s.m_unaryOpers.m_nSize, 3);
  EXPECT_EQ(namesOf(entry(s.m_unaryOpers, 0)), (std::vector<std::string>{"not", "no"}));
  EXPECT_EQ(namesOf(entry(s.m_unaryOpers, 1)), (std::vector<std::string>{"ve", "very"}));
  EXPECT_EQ(namesOf(entry(s.m_unaryOpers, 2)), (std::vector<std::string>{"ro", "roughly"}));
  auto exponent = [&](int i) {
    CModifier* m = dynamic_cast<CModifier*>(static_cast<C1ArgOper*>(entry(s.m_unaryOpers, i)->m_item));
    return m ? m->m_exponent : -1;
  };
  EXPECT_EQ(exponent(1), 0.5);
  EXPECT_EQ(exponent(2), 2.0);
}

TEST(TriangSettings, UserTermsByContext) {
  struct Term {
    std::vector<std::string> names;
    std::vector<double> params;
  };
  struct Case {
    double low, high;
    std::vector<Term> terms;
  } cases[] = {
      {0,
       10,
       {{{"sm", "small"}, {0, 0, 5}}, {{"me", "medium"}, {2.5, 5, 7.5}}, {{"bi", "big"}, {5, 10, 10}}}},
      {-6,
       6,
       {{{"-bi", "-big"}, {-6, -6, -4}},
        {{"-me", "-medium"}, {-6, -4, -2}},
        {{"-sm", "-small"}, {-4, -2, 0}},
        {{"ze", "zero"}, {-2, 0, 2}},
        {{"+sm", "+small"}, {0, 2, 4}},
        {{"+me", "+medium"}, {2, 4, 6}},
        {{"+bi", "+big"}, {4, 6, 6}}}},
      // Asymmetric around 0: each side split in thirds.
      {-3,
       6,
       {{{"-bi", "-big"}, {-3, -3, -2}},
        {{"-me", "-medium"}, {-3, -2, -1}},
        {{"-sm", "-small"}, {-2, -1, 0}},
        {{"ze", "zero"}, {-1, 0, 2}},
        {{"+sm", "+small"}, {0, 2, 4}},
        {{"+me", "+medium"}, {2, 4, 6}},
        {{"+bi", "+big"}, {4, 6, 6}}}},
      {1, 5, {}},
      {-5, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << "]");
    CTriangSettings s(c.low, c.high);
    ASSERT_EQ(s.m_userTerms.m_nSize, static_cast<int>(c.terms.size()));
    for (size_t i = 0; i < c.terms.size(); i++) {
      const CNamedItem* item = entry(s.m_userTerms, i);
      EXPECT_EQ(namesOf(item), c.terms[i].names);
      const CFuzzySet* set = static_cast<CFuzzySet*>(item->m_item);
      EXPECT_STREQ(set->typeName(), "triang");
      expectParams(set, c.terms[i].params);
      EXPECT_EQ(set->getUnivLow(), c.low);
      EXPECT_EQ(set->getUnivHigh(), c.high);
    }
  }
}

TEST(BasicSettings, AboutSet) {
  struct Case {
    double low, high, x;
    std::vector<double> params;
    double univLow;
  } cases[] = {
      {0, 1, 0.3, {0.1, 0.18, 0.26, 0.34, 0.42, 0.5}, 0},
      {-2, 2, 0, {-0.2, -0.12, -0.04, 0.04, 0.12, 0.2}, -1},
      {2, 12, 5, {0.1, 0.18, 0.26, 0.34, 0.42, 0.5}, 0},  // normalised onto [0, 1]
      {0, 1, 0.05, {0, 0, 0.01, 0.09, 0.17, 0.25}, 0},    // clamped at the low end
      {0, 1, 0.9, {0.7, 0.78, 0.86, 0.94, 1, 1}, 0},      // clamped at the high end
      {-2, 2, -1.9, {-1, -1, -0.99, -0.91, -0.83, -0.75}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    CBasicSettings s(c.low, c.high);
    std::unique_ptr<CFuzzyQuadraticSet> set(s.aboutSet(c.x));
    expectParams(set.get(), c.params);
    EXPECT_EQ(set->getUnivLow(), c.univLow);
    EXPECT_EQ(set->getUnivHigh(), 1);
  }
}

TEST(BasicSettings, AboutSetOutsideTheContextIsBuilt) {
  // The evaluator checks the value against the context afterwards.
  CBasicSettings s(0, 1);
  std::unique_ptr<CFuzzyQuadraticSet> set(s.aboutSet(5));
  // Clamping only lowers the right-hand points to the upper bound 1 and raises the left-hand
  // points to the lower bound 0, so at x = 5 the left points 4.8, 4.88 and 4.96 are kept while the
  // right ones become 1.
  expectParams(set.get(), {4.8, 4.88, 4.96, 1, 1, 1});
}

TEST(BasicSettings, BestUserTerm) {
  CBasicSettings s(0, 10);
  CLingTerm out = term(TERM_SMALL, HEDGE_VE, -1);
  out.m_userIndex = 7;
  // With no user terms the result is false and out is left exactly as it was.
  EXPECT_FALSE(s.bestUserTerm(3, &out));
  EXPECT_EQ(out.m_term, TERM_SMALL);
  EXPECT_EQ(out.m_userIndex, 7);

  appendUserTerm(s, {"low"}, new CFuzzyTriangSet(0, 0, 6, 0, 10));
  appendUserTerm(s, {"mid"}, new CFuzzyTriangSet(0, 5, 10, 0, 10));
  appendUserTerm(s, {"mid2"}, new CFuzzyTriangSet(0, 5, 10, 0, 10));
  appendUserTerm(s, {"high"}, new CFuzzyTriangSet(4, 10, 10, 0, 10));

  // At 5 the degrees are about 0.17 for low, 1 for mid and mid2, and about 0.17 for high; on
  // success only the code and the user index change, while hedge and sign are kept.
  EXPECT_TRUE(s.bestUserTerm(5, &out));
  EXPECT_EQ(out.m_term, TERM_USER);
  EXPECT_EQ(out.m_userIndex, 1);  // the first of two equal maxima
  EXPECT_EQ(out.m_hedge, HEDGE_VE);
  EXPECT_EQ(out.m_sign, -1);

  // At 1 low scores 5/6 against 0.2 for mid; at 9 high scores 5/6 and wins.
  EXPECT_TRUE(s.bestUserTerm(1, &out));
  EXPECT_EQ(out.m_userIndex, 0);
  EXPECT_TRUE(s.bestUserTerm(9, &out));
  EXPECT_EQ(out.m_userIndex, 3);
}

// A value outside the universe the terms were made on is read at its nearer
// bound; a value that is not a number fits no term.
TEST(BasicSettings, BestUserTermOfValuesOutsideTheUniverse) {
  CBasicSettings s(0, 10);
  appendUserTerm(s, {"low"}, new CFuzzyTriangSet(0, 0, 6, 0, 10));
  appendUserTerm(s, {"high"}, new CFuzzyTriangSet(4, 10, 10, 0, 10));
  const struct {
    double x;
    int winner;
  } cases[] = {{25, 1}, {std::nextafter(10.0, 11.0), 1}, {HUGE_VAL, 1}, {-5, 0}, {-HUGE_VAL, 0}};
  for (const auto& c : cases) {
    CLingTerm out;
    EXPECT_TRUE(s.bestUserTerm(c.x, &out)) << c.x;
    EXPECT_EQ(out.m_userIndex, c.winner) << c.x;
  }
  // The context moved after the terms were made: they keep their universe.
  s.m_mainUniv.bound(0).high = 20;
  CLingTerm out;
  EXPECT_TRUE(s.bestUserTerm(15, &out));
  EXPECT_EQ(out.m_userIndex, 1);

  out = term(TERM_SMALL, HEDGE_VE, -1);
  out.m_userIndex = 7;
  // NaN gives false and leaves out unchanged.
  EXPECT_FALSE(s.bestUserTerm(std::nan(""), &out));
  EXPECT_EQ(out.m_term, TERM_SMALL);
  EXPECT_EQ(out.m_userIndex, 7);
}

TEST(BasicSettings, BestUserTermWithNoDegreeAnywhere) {
  CBasicSettings s(0, 10);
  appendUserTerm(s, {"a"}, new CFuzzyTriangSet(0, 1, 2, 0, 10));
  appendUserTerm(s, {"b"}, new CFuzzyTriangSet(2, 3, 4, 0, 10));
  CLingTerm out;
  // At 8 both terms have degree 0; the result is still true and the first term wins.
  EXPECT_TRUE(s.bestUserTerm(8, &out));
  EXPECT_EQ(out.m_userIndex, 0);
}

TEST(BasicSettings, ImportUserTerms) {
  CBasicSettings source(0, 10);
  appendUserTerm(source, {"warm", "hot", "boiling"}, new CFuzzyTriangSet(1, 2, 3, 0, 10));
  appendUserTerm(source, {"plateau"}, new CFuzzyTrapezoidSet(1, 2, 3, 4, 0, 10));
  appendUserTerm(source, {"soft", "s"}, new CFuzzyQuadraticSet(1, 2, 3, 4, 5, 6, 0, 10));
  appendUserTerm(source, {"bell"}, new CFuzzyGaussianSet(0.5, 2, 3, 0.7, 0, 10));
  appendUserTerm(source, {}, new CFuzzyTriangSet(4, 5, 6, 0, 10));  // no name at all

  CTriangSettings target(0, 20);  // already has sm, me, bi
  // 0 is returned, and the five terms are appended after the three the target already had.
  EXPECT_EQ(target.importUserTerms(&source), 0);
  ASSERT_EQ(target.m_userTerms.m_nSize, 8);
  EXPECT_EQ(namesOf(entry(target.m_userTerms, 2)), (std::vector<std::string>{"bi", "big"}));

  struct Expected {
    std::vector<std::string> names;
    const char* kind;
    std::vector<double> params;
  } expected[] = {
      {{"warm", "hot"}, "triang", {1, 2, 3}},
      {{"plateau"}, "trapezoid", {1, 2, 3, 4}},
      {{"soft", "s"}, "quadratic", {1, 2, 3, 4, 5, 6}},
      {{"bell"}, "gaussian", {0.5, 2, 3, 0.7}},
      {{}, "triang", {4, 5, 6}},
  };
  for (int i = 0; i < 5; i++) {
    const CNamedItem* item = entry(target.m_userTerms, 3 + i);
    const CFuzzySet* set = static_cast<CFuzzySet*>(item->m_item);
    EXPECT_EQ(namesOf(item), expected[i].names);
    EXPECT_STREQ(set->typeName(), expected[i].kind);
    expectParams(set, expected[i].params);  // not rescaled to the new context
    // Each copy takes the target's universe of [0, 20], while its parameters stay as they were.
    EXPECT_EQ(set->getUnivLow(), 0);
    EXPECT_EQ(set->getUnivHigh(), 20);
    // New names and a new set, not shared with the source.
    EXPECT_NE(item->m_item, entry(source.m_userTerms, i)->m_item);
    // An unnamed item has no first name to compare.
    if (item->m_names[0]) {
      EXPECT_NE(item->m_names[0], entry(source.m_userTerms, i)->m_names[0]);
    }
  }
}

TEST(BasicSettings, ImportedParametersNeedNotFitTheNewContext) {
  CBasicSettings source(0, 10);
  appendUserTerm(source, {"far"}, new CFuzzyTriangSet(6, 8, 10, 0, 10));
  CBasicSettings target(0, 1);
  // The target's universe is [0, 1], yet the parameters 6, 8, 10 are copied unchanged.
  target.importUserTerms(&source);
  ASSERT_EQ(target.m_userTerms.m_nSize, 1);
  expectParams(static_cast<CFuzzySet*>(entry(target.m_userTerms, 0)->m_item), {6, 8, 10});
}

}  // namespace
