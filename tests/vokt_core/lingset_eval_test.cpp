/*
 * Tests how CBasicSettings::parse turns term texts into discrete fuzzy sets, mostly of 101
 * samples, by comparing them with the scale's own sets and user terms sampled the same way.
 * Compound texts are combined strictly left to right with min, max and 1 - d. Negation on a
 * symmetric context is cut to one half, and operands must share a universe. Refusals arrive as
 * ESyntax* carrying a message and a position in the spaced working text, or as an int thrown by
 * the scale. Further tests cover nesting depth, the first 100 user-term entries, random texts, and
 * the parseLingTerm, validate, parseTerm and mergeTermText helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lingset.h"
#include "user_term.h"

namespace {

using SetPtr = std::unique_ptr<CFuzzyDiscreteSet>;
using Degrees = std::vector<double>;

// 101 samples over a context give 100 equal steps, such as 0.01 on [0, 1].
const int POINTS = 101;

// The caller owns what parse returns.
SetPtr eval(CBasicSettings& s, const char* text, int points = POINTS) {
  return SetPtr(s.parse(text, points));
}

Degrees degreesOf(const CFuzzyDiscreteSet& set) {
  return Degrees(set.m_membDeg, set.m_membDeg + set.m_totalMembNum);
}

// discretize takes the sample count by pointer; the set it returns is freed here.
Degrees sampled(const CFuzzySet& set, int points = POINTS) {
  const int32_t n = points;
  SetPtr discrete(set.discretize(&n));
  return degreesOf(*discrete);
}

// Degrees of the scale's own set of a term, sampled like the evaluator does.
Degrees scaleDegrees(CBasicSettings& s, int type, int hedge) {
  // hedge -1 means no hedge. In these tests types 0 to 3 are sm, me, bi and ze; signed forms use
  // other numbers, such as 8 for "-sm".
  std::unique_ptr<CFuzzySet> set(s.termSet(type, hedge));
  return sampled(*set);
}

Degrees everywhere(double degree) { return Degrees(POINTS, degree); }

// Combines the two lists sample by sample; both must have the same length.
Degrees zip(const Degrees& a, const Degrees& b, double (*f)(double, double)) {
  Degrees out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = f(a[i], b[i]);
  return out;
}
double minOf(double a, double b) { return std::min(a, b); }
double maxOf(double a, double b) { return std::max(a, b); }

Degrees negated(const Degrees& a) {
  Degrees out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = 1 - a[i];
  return out;
}

// A failing ASSERT ends only this helper, and the calling test goes on.
void expectDegrees(const Degrees& expected, const CFuzzyDiscreteSet& actual) {
  ASSERT_EQ(static_cast<int32_t>(expected.size()), actual.m_totalMembNum);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_NEAR(expected[i], actual.m_membDeg[i], 1e-12) << "sample " << i;
}

// The message, position and text of the ESyntax* a call throws.
struct Refusal {
  std::string message;
  int position;
  std::string text;
};

// Copies the thrown error before deleting it. A null message becomes "" and a null text becomes
// "<null>".
Refusal refusalOf(const std::function<void()>& call) {
  try {
    call();
  } catch (ESyntax* e) {
    Refusal r{e->message ? e->message : "", e->position, e->text ? e->text : "<null>"};
    delete e;
    return r;
  }
  ADD_FAILURE() << "no ESyntax thrown";
  return {"", 0, ""};
}

// ---- meanings of scale terms ----

struct ScaleCase {
  double low, high;
  const char* text;
  int type, hedge;
};

// hedge -1 marks a plain term. Signed terms on [-1, 1] map to their own types: "+bi" is 6, "-bi"
// 10, "-ze" 11.
TEST(TermEvaluation, ScaleTermsEqualTheScaleSets) {
  const ScaleCase cases[] = {
      {0, 1, "sm", 0, -1},
      {0, 1, "ve sm", 0, HEDGE_VE},
      {0, 1, "very small", 0, HEDGE_VE},
      {0, 1, "very roughly sm", 0, HEDGE_VR},
      {0, 1, "  very   roughly  small ", 0, HEDGE_VR},
      {0, 1, "ex bi", 2, HEDGE_EX},
      {0, 1, "ml me", 1, HEDGE_ML},
      {0, 1, "more or less medium", 1, HEDGE_ML},
      {0, 1, "quite roughly big", 2, HEDGE_QR},
      {0, 1, "ra sm", 0, HEDGE_RA},
      {-1, 1, "-ve sm", 8, HEDGE_VE},
      {-1, 1, "ve -sm", 8, HEDGE_VE},
      {-1, 1, "- ve -sm", 8, HEDGE_VE},
      {-1, 1, "- sm", 8, -1},
      {-1, 1, "-ro bi", 10, HEDGE_RO},
      {-1, 1, "-roughly big", 10, HEDGE_RO},
      {-1, 1, "+ro bi", 6, HEDGE_RO},
      {-1, 1, "+bi", 6, -1},
      {-1, 1, "ze", 3, -1},
      {-1, 1, "ro ze", 3, HEDGE_RO},
      {-1, 1, "-ze", 11, -1},
      {-10, 10, "-small", 8, -1},
      {2, 5, "sm", 0, -1},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.text);
    CLinguisticSettings s(c.low, c.high);
    SetPtr set = eval(s, c.text);
    expectDegrees(scaleDegrees(s, c.type, c.hedge), *set);
    // The normalised scale is spread over the context.
    EXPECT_EQ(1, set->m_universe->m_dim);
    // The set lies on the context itself: on [2, 5] its bounds are 2 and 5, not 0 and 1.
    EXPECT_EQ(c.low, set->m_universe->m_bounds[0].low);
    EXPECT_EQ(c.high, set->m_universe->m_bounds[0].high);
    // The caller receives a set it owns outright.
    EXPECT_FALSE(set->isTemporary());
  }
}

// ---- compound texts ----

struct CompoundCase {
  double low, high;
  const char* text;
  std::function<Degrees(CBasicSettings&)> expected;
};

TEST(TermEvaluation, CompoundTextsCombineLeftToRight) {
  auto sm = [](CBasicSettings& s) { return scaleDegrees(s, 0, -1); };
  auto me = [](CBasicSettings& s) { return scaleDegrees(s, 1, -1); };
  auto bi = [](CBasicSettings& s) { return scaleDegrees(s, 2, -1); };
  auto ze = [](CBasicSettings& s) { return scaleDegrees(s, 3, -1); };
  auto about = [](CBasicSettings& s, double x) {
    std::unique_ptr<CFuzzySet> set(s.aboutSet(x));
    return sampled(*set);
  };
  // There is no precedence: "sm or bi and me" is (sm or bi) and me. A trailing "and" is accepted
  // and leaves sm. "undef" and "ignor" mean 1 everywhere, so "not undef" means 0 and "undef or sm"
  // means 1.
  const CompoundCase cases[] = {
      {-1, 1, "not me or ze", [&](CBasicSettings& s) { return zip(negated(me(s)), ze(s), maxOf); }},
      {0, 1, "(sm and bi) or about 0.3",
       [&](CBasicSettings& s) { return zip(zip(sm(s), bi(s), minOf), about(s, 0.3), maxOf); }},
      {0, 1, "about 0.3 or sm", [&](CBasicSettings& s) { return zip(about(s, 0.3), sm(s), maxOf); }},
      {0, 10, "about 3", [&](CBasicSettings& s) { return about(s, 3); }},
      {0, 1, "sm or bi and me",
       [&](CBasicSettings& s) { return zip(zip(sm(s), bi(s), maxOf), me(s), minOf); }},
      {0, 1, "(sm or bi) and me",
       [&](CBasicSettings& s) { return zip(zip(sm(s), bi(s), maxOf), me(s), minOf); }},
      {0, 1, "sm or (bi and me)",
       [&](CBasicSettings& s) { return zip(sm(s), zip(bi(s), me(s), minOf), maxOf); }},
      {0, 1, "((sm)) or ((bi))", [&](CBasicSettings& s) { return zip(sm(s), bi(s), maxOf); }},
      {0, 1, "(sm) or (bi)", [&](CBasicSettings& s) { return zip(sm(s), bi(s), maxOf); }},
      {0, 1, "sm and", [&](CBasicSettings& s) { return sm(s); }},
      {0, 1, "not sm", [&](CBasicSettings& s) { return negated(sm(s)); }},
      {0, 1, "undef", [](CBasicSettings&) { return everywhere(1); }},
      {0, 1, "ignor", [](CBasicSettings&) { return everywhere(1); }},
      {0, 1, "not undef", [](CBasicSettings&) { return everywhere(0); }},
      {0, 1, "ve undef", [](CBasicSettings&) { return everywhere(1); }},
      {0, 1, "undef or sm", [](CBasicSettings&) { return everywhere(1); }},
      {0, 1, "sm land", [&](CBasicSettings& s) { return sm(s); }},
  };
  for (const CompoundCase& c : cases) {
    SCOPED_TRACE(c.text);
    CLinguisticSettings s(c.low, c.high);
    SetPtr set = eval(s, c.text);
    expectDegrees(c.expected(s), *set);
    EXPECT_FALSE(set->isTemporary());
  }
}

// Shows that grouping changes the result, so the left-to-right reading is not an accident of the
// data.
TEST(TermEvaluation, PrecedenceFreeReadingDiffersFromGrouping) {
  CLinguisticSettings s(0, 1);
  EXPECT_NE(degreesOf(*eval(s, "sm or bi and me")), degreesOf(*eval(s, "sm or (bi and me)")));
}

// With 101 samples on [-1, 1], index 50 is 0. "not sm" keeps indices 50 and up, and "-not sm"
// keeps indices below 50.
TEST(TermEvaluation, NegationOnSymmetricContextKeepsOneHalf) {
  CLinguisticSettings s(-1, 1);
  const Degrees notSm = negated(scaleDegrees(s, 0, -1));
  const Degrees notMinusSm = negated(scaleDegrees(s, 8, -1));
  const SetPtr positive = eval(s, "not sm");
  const SetPtr negative = eval(s, "-not sm");
  for (int i = 0; i < POINTS; ++i) {
    EXPECT_EQ(i < 50 ? 0.0 : notSm[i], positive->m_membDeg[i]) << i;
    EXPECT_EQ(i < 50 ? notMinusSm[i] : 0.0, negative->m_membDeg[i]) << i;
  }
  // The whole result is cut, also when the negated operand is one of several.
  const SetPtr last = eval(s, "bi or not sm");
  for (int i = 0; i < 50; ++i) EXPECT_EQ(0.0, last->m_membDeg[i]) << i;
  // An odd number of samples: the middle one survives only without a sign.
  EXPECT_EQ(1.0, eval(s, "not bi", 5)->m_membDeg[2]);
  EXPECT_EQ(0.0, eval(s, "-not bi", 5)->m_membDeg[2]);
}

TEST(TermEvaluation, NegationOnContextStartingAtZeroIsWhole) {
  CLinguisticSettings s(0, 1);
  expectDegrees(negated(scaleDegrees(s, 0, -1)), *eval(s, "not sm"));
}

TEST(TermEvaluation, UserTermsAndOperatorsOfTriangularSettings) {
  // In these settings "ve" takes the square root of each degree, "roughly" squares it, and "no"
  // negates like "not".
  CTriangSettings s(0, 10);  // user terms sm, me, bi; operators not, ve, ro
  const Degrees sm = sampled(*static_cast<CFuzzySet*>(static_cast<CNamedItem*>(s.m_userTerms.at(0))->m_item));
  const Degrees bi = sampled(*static_cast<CFuzzySet*>(static_cast<CNamedItem*>(s.m_userTerms.at(2))->m_item));
  Degrees veSm(sm), roSm(sm);
  for (double& d : veSm) d = std::pow(d, 0.5);
  for (double& d : roSm) d = std::pow(d, 2.0);
  expectDegrees(veSm, *eval(s, "ve sm"));
  expectDegrees(veSm, *eval(s, "very sm"));
  expectDegrees(roSm, *eval(s, "roughly sm"));
  expectDegrees(zip(sm, bi, maxOf), *eval(s, "sm or bi"));
  expectDegrees(negated(sm), *eval(s, "no sm"));
  // No scale words here.
  EXPECT_EQ("atomic term expected", refusalOf([&] { eval(s, "ex sm"); }).message);
}

// A user term made on the context's own universe combines with scale terms. On [2, 5] it does not,
// because the scale terms lie elsewhere.
TEST(TermEvaluation, UserTermOnTheContextCombinesOnlyWithTheSameUniverse) {
  CLinguisticSettings unit(0, 1);
  addUserTerm(unit, "warm", new CFuzzyTriangSet(0.2, 0.5, 0.8, 0, 1));
  const Degrees warm =
      sampled(*static_cast<CFuzzySet*>(static_cast<CNamedItem*>(unit.m_userTerms.at(0))->m_item));
  expectDegrees(warm, *eval(unit, "warm"));
  expectDegrees(zip(warm, scaleDegrees(unit, 0, -1), maxOf), *eval(unit, "warm or sm"));
  // A scale hedge acts on built-in terms only.
  expectDegrees(warm, *eval(unit, "ve warm"));

  CLinguisticSettings wide(2, 5);
  addUserTerm(wide, "warm", new CFuzzyTriangSet(2, 3, 4, 2, 5));
  EXPECT_NO_THROW(eval(wide, "warm"));
  const Refusal r = refusalOf([&] { eval(wide, "warm or sm"); });
  EXPECT_EQ("operands on different universes", r.message);
  // Position 10 is the end of "warm or sm", just after the second operand.
  EXPECT_EQ(10, r.position);
  EXPECT_EQ("operands on different universes", refusalOf([&] { eval(wide, "(sm) and (warm)"); }).message);

  // "undef" lies on [0, 1], the scale of a symmetric context on [-1, 1].
  CLinguisticSettings symmetric(-1, 1);
  EXPECT_EQ("operands on different universes", refusalOf([&] { eval(symmetric, "undef or sm"); }).message);
}

// The term "odd" is accepted alone but refused once combined. Position 4 is where "or" begins.
TEST(TermEvaluation, OperandWithDegreesOutsideTheUnitIntervalIsRefused) {
  CBasicSettings s(0, 1);
  addUserTerm(s, "odd", new CFuzzyGaussianSet(-0.01, 0.5, 0.5, 0.01, 0, 1));
  const Refusal r = refusalOf([&] { eval(s, "odd or odd"); });
  EXPECT_EQ("membership degree outside [0, 1]", r.message);
  EXPECT_EQ(4, r.position);

  // On a context of zero width "about" has no defined degrees.
  CLinguisticSettings point(5, 5);
  // The refusal comes with "about" on either side of the connective.
  for (const char* text : {"about 5 or sm", "sm or about 5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ("membership degree outside [0, 1]", refusalOf([&] { eval(point, text, 5); }).message);
  }
}

// ---- refusals ----

struct RefusalCase {
  double low, high;
  const char* text;
  const char* message;
  int position;
};

// Positions count in the working text, which has spaces around parentheses. "((sm) or bi" becomes
// "( ( sm ) or bi", 14 characters, and "(sm) bi" becomes "( sm ) bi", where "bi" starts at 7.
TEST(TermEvaluation, RefusalsCarryTheirPositionInTheWorkingText) {
  const RefusalCase cases[] = {
      {-1, 1, "+ve -sm", "bad sign", 4},
      {-1, 1, "-ve +sm", "bad sign", 4},
      {0, 1, "(sm", "missing right parenthesis", 4},
      {0, 1, "((sm) or bi", "missing right parenthesis", 14},
      {0, 1, "(sm and", "missing right parenthesis", 8},
      {0, 1, "sm)", "too much right parentheses", 3},
      {0, 1, "(sm))", "too much right parentheses", 7},
      {0, 1, "sm bi", "connective expected", 3},
      {0, 1, "(sm) bi", "connective expected", 7},
      {0, 1, "sm land bi", "no linguistic connective expected", 10},
      {0, 1, "(sm lor bi)", "no linguistic connective expected", 12},
      {0, 1, "sm land bi or me", "no linguistic connective expected", 14},
      {0, 1, "xyz", "atomic term expected", 0},
      {0, 1, "", "atomic term expected", 0},
      {0, 1, "   ", "atomic term expected", 0},
      {0, 1, "sm or", "", -1},  // accepted, see below
      {0, 1, "sm or ()", "atomic term expected", 8},
      {0, 1, "ve", "atomic term expected", 2},
      {0, 1, "-", "atomic term expected", 0},
      {0, 1, "about 1.5", "fuzzy number out of context", 5},
      {0, 1, "about -0.5", "fuzzy number out of context", 5},
      {0, 1, "about nan", "fuzzy number out of context", 5},
      {0, 1, "sm or about 1e999", "fuzzy number out of context", 11},
      {0, 1, "undefined", "connective expected", 5},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.text);
    CLinguisticSettings s(c.low, c.high);
    // A negative position marks a text that must be accepted.
    if (c.position < 0) {
      EXPECT_NO_THROW(eval(s, c.text));
      continue;
    }
    const Refusal r = refusalOf([&] { eval(s, c.text); });
    EXPECT_EQ(c.message, r.message);
    EXPECT_EQ(c.position, r.position);
  }
}

TEST(TermEvaluation, RefusalTextIsTheWorkingText) {
  CLinguisticSettings s(0, 1);
  // The spaced working text, not the text given, comes back with the error.
  EXPECT_EQ("( sm", refusalOf([&] { eval(s, "(sm"); }).text);
}

// Refusals from the scale are not wrapped: some are ESyntax*, and some are a plain int.
TEST(TermEvaluation, ScaleRefusalsPassThrough) {
  CLinguisticSettings unit(0, 1);
  // A pair without a scale entry is refused by the scale.
  EXPECT_FALSE(refusalOf([&] { eval(unit, "ex me"); }).message.empty());
  EXPECT_FALSE(refusalOf([&] { eval(unit, "sm or ve me"); }).message.empty());
  // Zero and signed terms on a context starting at 0: the scale's integer.
  EXPECT_THROW(eval(unit, "ze"), int);
  EXPECT_THROW(eval(unit, "(sm or bi) and -sm"), int);
}

// ---- nesting and list sizes ----

TEST(TermEvaluation, DeepNestingIsFollowed) {
  CLinguisticSettings s(0, 1);
  // 3000 levels are followed without refusal, both for bare parentheses and with a connective
  // pending at each level.
  const int depth = 3000;
  std::string text = std::string(depth, '(') + "sm" + std::string(depth, ')');
  expectDegrees(scaleDegrees(s, 0, -1), *eval(s, text.c_str()));

  // A pending connective on every level.
  std::string chain;
  for (int i = 0; i < depth; ++i) chain += "bi and (";
  chain += "sm" + std::string(depth, ')');
  expectDegrees(zip(scaleDegrees(s, 2, -1), scaleDegrees(s, 0, -1), minOf), *eval(s, chain.c_str()));

  EXPECT_EQ("missing right parenthesis",
            refusalOf([&] { eval(s, (std::string(depth, '(') + "sm or").c_str()); }).message);
}

// User-term entries from index 100 on are not matched. t99 is found, t100 and t119 are not, and
// scale terms still are.
TEST(TermEvaluation, ListEntriesFromIndex100AreNotMatched) {
  CLinguisticSettings s(0, 1);
  for (int i = 0; i < 120; ++i)
    addUserTerm(s, ("t" + std::to_string(i)).c_str(), new CFuzzyTriangSet(0, i / 120.0, 1, 0, 1));
  expectDegrees(sampled(*static_cast<CFuzzySet*>(static_cast<CNamedItem*>(s.m_userTerms.at(99))->m_item)),
                *eval(s, "t99"));
  expectDegrees(scaleDegrees(s, 0, -1), *eval(s, "sm"));
  EXPECT_EQ("atomic term expected", refusalOf([&] { eval(s, "t100"); }).message);
  EXPECT_EQ("atomic term expected", refusalOf([&] { eval(s, "sm or t119"); }).message);

  // The same limit holds in CBasicSettings, where 101 entries leave t100 unmatched.
  CBasicSettings basic(0, 1);
  for (int i = 0; i < 101; ++i)
    addUserTerm(basic, ("t" + std::to_string(i)).c_str(), new CFuzzyTriangSet(0, 0.5, 1, 0, 1));
  EXPECT_EQ("atomic term expected", refusalOf([&] { eval(basic, "t100"); }).message);
}

// Random texts from the words of the settings: each ends in a set or a
// refusal, and no set is lost on the way (the sanitizer build checks).
TEST(TermEvaluation, RandomTextsEndInASetOrARefusal) {
  const char* words[] = {"(",     ")",     "sm",   "ve",      "not", "or", "and",  "land", "-",
                         "+",     "about", "0.3",  "1.5",     "ze",  "me", "warm", "xyz",  "undef",
                         "ignor", "-sm",   "very", "roughly", "ex",  "bi", "+",    "no"};
  const int wordCount = sizeof(words) / sizeof(words[0]);
  // A fixed seed makes the 3000 texts the same on every run.
  std::mt19937 random(12345);
  CLinguisticSettings unit(0, 1), symmetric(-1, 1), wide(2, 5);
  addUserTerm(unit, "warm", new CFuzzyTriangSet(0.2, 0.5, 0.8, 0, 1));
  addUserTerm(symmetric, "warm", new CFuzzyTriangSet(-0.5, 0, 0.5, -1, 1));
  addUserTerm(wide, "warm", new CFuzzyTriangSet(2, 3, 4, 2, 5));
  CLinguisticSettings* settings[] = {&unit, &symmetric, &wide};
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 9);
    for (int w = 0; w < length; ++w) {
      text += words[random() % wordCount];
      // Three times in four a space follows the word, so some words run together.
      if (random() % 4) text += ' ';
    }
    // Each text goes to all three contexts. Both kinds of refusal are caught, and any accepted set
    // must have 11 samples.
    for (CLinguisticSettings* s : settings) {
      SCOPED_TRACE(text);
      try {
        SetPtr set = eval(*s, text.c_str(), 11);
        ASSERT_EQ(11, set->m_totalMembNum);
        ++accepted;
      } catch (ESyntax* e) {
        delete e;
      } catch (int) {
      }
    }
  }
  EXPECT_GT(accepted, 0);
}

// ---- decomposition without sets ----

struct LingTermCase {
  double low, high;
  const char* text;
  int result, term, hedge, sign;
};

// parseLingTerm returns 0 when it reads a scale term and -1 when it leaves the term as it was. "ve
// sm or bi" yields only the first term, "sm bi" ends with bi's type, and a plus sign gives sign 0.
TEST(TermDecomposition, ParseLingTermReadsTermHedgeAndSign) {
  const LingTermCase cases[] = {
      {-1, 1, "-ve bi", 0, 2, HEDGE_VE, -1},
      {-1, 1, "+bi", 0, 2, -1, 0},
      {-1, 1, "-ze", 0, 3, -1, -1},
      {0, 1, "not sm", 0, 0, -1, 0},
      {0, 1, "very roughly medium", 0, 1, HEDGE_VR, 0},
      {0, 1, "ve sm or bi", 0, 0, HEDGE_VE, 0},
      {0, 1, "sm bi", 0, 2, -1, 0},
      // Other texts leave the term as it was.
      {0, 1, "warm", -1, 1, 5, 0},
      {0, 1, "about 0.3", -1, 1, 5, 0},
      {0, 1, "(sm)", -1, 1, 5, 0},
  };
  for (const LingTermCase& c : cases) {
    SCOPED_TRACE(c.text);
    CLinguisticSettings s(c.low, c.high);
    addUserTerm(s, "warm", new CFuzzyTriangSet(c.low, c.high, c.high, c.low, c.high));
    CLingTerm term(1, 5, 0, 0);
    term.m_sign = 1;
    EXPECT_EQ(c.result, s.parseLingTerm(c.text, &term));
    EXPECT_EQ(c.term, term.m_term);
    EXPECT_EQ(c.hedge, term.m_hedge);
    EXPECT_EQ(c.sign, term.m_sign);
  }
  CLinguisticSettings s(-1, 1);
  CLingTerm term;
  // An inconsistent sign is thrown as ESyntax, not returned.
  EXPECT_EQ("bad sign", refusalOf([&] { s.parseLingTerm("+ve -sm", &term); }).message);
}

// ---- validation and decomposition by the expression parser ----

TEST(TermValidation, ValidateReportsTheParserAndContextRefusals) {
  struct Case {
    double low, high;
    const char* text;
    const char* message;  // null: admissible
    int position;
  };
  // validate returns null for an admissible text, or else an error with a message and position.
  // "about 2" reports position -2.
  const Case cases[] = {
      {0, 1, "ve sm", nullptr, 0},       {0, 1, "(sm or bi) and not me", nullptr, 0},
      {0, 1, "ve me", "parse error", 3}, {0, 1, "sm bi", "parse error", 3},
      {0, 1, "", "parse error", 0},      {0, 1, "-sm", "negative term is not allowed in this context", 1},
      {-1, 1, "-sm", nullptr, 0},        {0, 1, "about 2", "fuzzy number out of context", -2},
      {0, 1, "about 1", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CLinguisticSettings s(c.low, c.high);
    std::unique_ptr<ESyntax> error(s.validate(c.text));
    if (!c.message) {
      EXPECT_EQ(nullptr, error.get());
      continue;
    }
    ASSERT_NE(nullptr, error.get());
    EXPECT_STREQ(c.message, error->message);
    EXPECT_EQ(c.position, error->position);
  }
  // The error keeps a copy of the text, or null when no text was given.
  CLinguisticSettings s(0, 1);
  std::unique_ptr<ESyntax> withText(s.validate("ve me"));
  EXPECT_STREQ("ve me", withText->text);
  std::unique_ptr<ESyntax> withoutText(s.validate(nullptr));
  EXPECT_STREQ("parse error", withoutText->message);
  EXPECT_EQ(nullptr, withoutText->text);
}

// A successful decomposition gives the term and hedge, a user-term index or TERM_COMPOUND. A lone
// hedge returns false, sets TERM_NOT_DECOMPOSED and index -1, and keeps the hedge. Unknown text
// keeps no hedge.
TEST(TermValidation, ParseTermDecomposesOrKeepsALoneHedge) {
  CLinguisticSettings s(-1, 1);
  addUserTerm(s, "warm", new CFuzzyTriangSet(-1, 0, 1, -1, 1));
  CLingTerm term;
  term.m_sign = 5;

  EXPECT_TRUE(s.parseTerm("-ve sm", term));
  EXPECT_EQ(0, term.m_term);
  EXPECT_EQ(HEDGE_VE, term.m_hedge);
  EXPECT_EQ(-1, term.m_sign);

  EXPECT_TRUE(s.parseTerm("warm", term));
  EXPECT_EQ(TERM_USER, term.m_term);
  EXPECT_EQ(0, term.m_userIndex);

  EXPECT_TRUE(s.parseTerm("sm or bi", term));
  EXPECT_EQ(TERM_COMPOUND, term.m_term);

  EXPECT_FALSE(s.parseTerm("ve", term));
  EXPECT_EQ(TERM_NOT_DECOMPOSED, term.m_term);
  EXPECT_EQ(-1, term.m_userIndex);
  EXPECT_EQ(HEDGE_VE, term.m_hedge);

  EXPECT_FALSE(s.parseTerm("xyz", term));
  EXPECT_EQ(TERM_NOT_DECOMPOSED, term.m_term);
  EXPECT_EQ(HEDGE_NONE, term.m_hedge);
}

// mergeTermText swaps the part named by the text into the buffer: a hedge replaces the hedge and a
// term replaces the term. Only the new text's sign is kept. A user term replaces everything, and
// unknown text leaves the buffer unchanged.
TEST(TermValidation, MergeTermTextTakesTheGivenParts) {
  CLinguisticSettings s(-1, 1);
  addUserTerm(s, "lukewarm", new CFuzzyTriangSet(-1, 0, 1, -1, 1));
  struct Case {
    const char* buffer;
    const char* text;
    const char* merged;
  };
  const Case cases[] = {
      {"sm", "ve", "ve sm"},      {"ve sm", "bi", "ve bi"},       {"-ro bi", "sm", "ro sm"},
      {"ve sm", "-ze", "-ve ze"}, {"sm", "lukewarm", "lukewarm"}, {"sm", "xyz", "sm"},
  };
  for (const Case& c : cases) {
    // A writable buffer, since mergeTermText writes its result into it.
    char buffer[32];
    std::strcpy(buffer, c.buffer);
    EXPECT_STREQ(c.merged, s.mergeTermText(buffer, c.text)) << c.buffer << " + " << c.text;
  }
}

}  // namespace
