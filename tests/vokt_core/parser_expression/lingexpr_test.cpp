/*
 * Exercises the expression tree classes both directly and through the settings' parsers: semantic
 * checks that throw ESyntax, canonical text whose length textLength must predict, conversion to
 * CLingTerm, ownership of operands by connectives, identity, and rescaling and clamping of
 * numbers. checkOutcome turns a thrown error into its message, and textOf writes into a buffer of
 * exactly the measured size with guard bytes behind it. The fixture holds two basic settings, the
 * second built with -1 and given the user term warm/hot, and a LinC settings.
 */
#include "lingexpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "esyntax.h"
#include "expr_fixture.h"
#include "feparser.h"
#include "lingset.h"

namespace {

// "ok", or the message of the refusal (whose position is -2 and text null).
std::string checkOutcome(const ELingExpr& expr) {
  try {
    // check() returns true when it accepts and throws a heap ESyntax pointer when it refuses,
    // which this helper deletes.
    EXPECT_TRUE(expr.check());
    return "ok";
  } catch (ESyntax* error) {
    EXPECT_EQ(error->position, -2);
    EXPECT_EQ(error->text, nullptr);
    // A null message maps to '(none)' so no string is built from a null pointer.
    std::string message = error->message != nullptr ? error->message : "(none)";
    delete error;
    return message;
  }
}

// toText into a buffer of exactly textLength() + 1 characters, followed by
// guard characters that must stay untouched.
std::string textOf(const ELingExpr& expr) {
  const size_t length = expr.textLength();
  // Eight '#' guards follow the room for the text and its terminator; any write past textLength()
  // + 1 characters changes them.
  std::vector<char> buffer(length + 1 + 8, '#');
  // Cleared first so an expression whose toText writes nothing still reads as an empty string.
  buffer[0] = '\0';
  // toText must return the buffer it was given.
  EXPECT_EQ(expr.toText(buffer.data()), buffer.data());
  EXPECT_EQ(std::string(buffer.data()).size(), length);
  EXPECT_EQ(std::string(buffer.begin() + length + 1, buffer.end()), std::string(8, '#'));
  return buffer.data();
}

class ExprTest : public ::testing::Test {
 protected:
  ExprTest() : unit(0, 1), symmetric(-1, 1), linc(0, 1) { addUserTerm(symmetric, {"warm", "hot"}); }

  // The tree of a text that the settings' parser accepts.
  ELingExpr* tree(CSettings& settings, const char* text) {
    // A refused text fails the status expectation and yields null, which callers stop on with
    // ASSERT_NE.
    ELingExpr* root = settings.m_parser->parse(text);
    EXPECT_EQ(settings.m_parser->m_status, PARSE_OK) << text;
    return root;
  }

  CBasicSettings unit;
  CBasicSettings symmetric;
  CLinCSettings linc;
};

TEST_F(ExprTest, CheckRefusesMinusOnNonNegativeContextsAndNumbersOutside) {
  const std::string negative = "negative term is not allowed in this context";
  const std::string outside = "fuzzy number out of context";
  // These vary the first constructor argument: with 0.5 a minus is still refused, with -0.5 it is
  // accepted.
  CBasicSettings upper(0.5, 1);
  CBasicSettings shifted(-0.5, 1);
  struct Row {
    ELingExpr* expr;
    std::string expected;
  };
  // Under unit the bounds 0.0 and 1.0 pass while 1.5, -0.3 and NaN are out of context; under
  // symmetric -0.3 passes.
  const Row rows[] = {
      {new EFuzzyNumber(&unit, HEDGE_ABOUT, 0.3), "ok"},
      {new EFuzzyNumber(&unit, HEDGE_ABOUT, 0.0), "ok"},
      {new EFuzzyNumber(&unit, HEDGE_ABOUT, 1.0), "ok"},
      {new EFuzzyNumber(&unit, HEDGE_ABOUT, 1.5), outside},
      {new EFuzzyNumber(&unit, HEDGE_ABOUT, -0.3), outside},
      {new EFuzzyNumber(&unit, HEDGE_ABOUT, std::nan("")), outside},
      {new EFuzzyNumber(&symmetric, HEDGE_ABOUT, -0.3), "ok"},
      {new EFuzzyTerm(&unit, -1, -1, 0), negative},
      {new EFuzzyTerm(&upper, -1, 2, 2), negative},
      {new EFuzzyTerm(&symmetric, -1, -1, 0), "ok"},
      {new EFuzzyTerm(&shifted, -1, -1, 0), "ok"},
      {new EFuzzyTerm(&unit, 1, -1, 0), "ok"},
      {new EFuzzyTerm(&unit, -1, 0), "ok"},
      {new EZeroTerm(5), "ok"},
      // check does not descend into the operands of a connective.
      {new EBinaryExpr(new EFuzzyTerm(&unit, -1, -1, 0), EXPR_OR, new EUndefExpr()), "ok"},
      {new ESingletonExpr(7), "ok"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(checkOutcome(*row.expr), row.expected) << textOf(*row.expr);
    delete row.expr;
  }

  // A zero term whose sign is forced to -1 after construction still passes, so zero terms are not
  // refused for a minus.
  EZeroTerm signedZero(-1);
  signedZero.m_sign = -1;
  EXPECT_EQ(checkOutcome(signedZero), "ok");
}

TEST_F(ExprTest, CanonicalTexts) {
  struct Row {
    CSettings* settings;
    const char* text;
    const char* expected;
  };
  // Short words print in full, 'not' prints as 'no', a user term prints its first name, and
  // brackets print once around a connective but not around a single term.
  const Row rows[] = {
      {&symmetric, "(ve sm and not bi)", "(very small and no big)"},
      {&symmetric, "-ro ze", "-roughly zero"},
      {&symmetric, "about 2", "about 2"},
      {&symmetric, "about 1e-7", "about 1e-07"},
      {&symmetric, "+qr me or ml bi", "+quite roughly medium or more or less big"},
      {&symmetric, "sm or (bi and ze) or ((vr me))", "small or (big and zero) or very roughly medium"},
      {&symmetric, "((sm or bi)) and hot", "(small or big) and warm"},
      {&symmetric, "ex sm and si bi and ra sm and vr bi",
       "extremely small and significantly big and rather small and very roughly big"},
      {&symmetric, "undef", "undef"},
      {&symmetric, "ignor", "ignor"},
      {&linc, "-0.25", "-0.25"},
  };
  for (const Row& row : rows) {
    ELingExpr* root = tree(*row.settings, row.text);
    ASSERT_NE(root, nullptr) << row.text;
    EXPECT_EQ(textOf(*root), row.expected) << row.text;
    delete root;
  }
}

TEST_F(ExprTest, TextsOfAnyLengthFitTheirMeasure) {
  // The 500-character name is the new user term's first name, so 'w' prints as it; the guards in
  // textOf show textLength counts its full length.
  const std::string name(500, 'w');
  addUserTerm(symmetric, {name.c_str(), "w"});
  ELingExpr* root = tree(symmetric, "(w or ve sm) and w");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(textOf(*root), "(" + name + " or very small) and " + name);
  delete root;

  // A user term without a context, and the bare expression, leave the buffer as it is.
  char buffer[] = "kept";
  // With no context a user term, like a plain ELingExpr, writes nothing and returns the buffer
  // unchanged.
  EXPECT_STREQ(EUserTerm(nullptr, 0).toText(buffer), "kept");
  EXPECT_STREQ(ELingExpr().toText(buffer), "kept");
  EBinaryExpr pair(new EUserTerm(nullptr, 0), EXPR_AND, new ELingExpr());
  // Empty operands still leave the connective's ' and ', and textLength counts exactly those 5
  // characters.
  EXPECT_EQ(textOf(pair), " and ");
}

TEST_F(ExprTest, UserTermIndexOutsideTheListIsAnInternalError) {
  // Index 1 is beyond symmetric's single user term, so toText hits the list's bounds assertion and
  // the process dies with that text.
  EUserTerm stray(&symmetric, 1);
  char buffer[64];
  EXPECT_DEATH(stray.toText(buffer), "nIndex >= 0 && nIndex < m_nSize");
}

TEST_F(ExprTest, ToLingTermFillsOnlyWhatTheExpressionDescribes) {
  struct Row {
    CSettings* settings;
    const char* text;
    int term, userIndex, hedge, sign;
  };
  // Fields an expression does not describe keep 99: a term fills term, hedge and sign, a user term
  // fills term and userIndex, other kinds only term, and a LinC number nothing.
  const int kept = 99;
  const Row rows[] = {
      {&symmetric, "ex bi", 2, kept, 0, 0},
      {&symmetric, "ze", 3, kept, -1, 0},
      {&symmetric, "-ro ze", 3, kept, 5, -1},
      {&symmetric, "+not me", 1, kept, 8, 1},
      {&symmetric, "hot", TERM_USER, 0, kept, kept},
      {&symmetric, "sm or bi", TERM_COMPOUND, kept, kept, kept},
      {&symmetric, "(sm)", 0, kept, -1, 0},
      {&symmetric, "about 0.3", TERM_ABOUT, kept, kept, kept},
      {&symmetric, "undef", TERM_UNDEF, kept, kept, kept},
      {&symmetric, "ignor", TERM_IGNOR, kept, kept, kept},
      {&linc, "0.5", kept, kept, kept, kept},
  };
  for (const Row& row : rows) {
    ELingExpr* root = tree(*row.settings, row.text);
    ASSERT_NE(root, nullptr) << row.text;
    CLingTerm term(kept, kept, 0.0, 0.0);
    // Together with the constructor, these assignments make every compared field start at 99.
    term.m_userIndex = kept;
    term.m_sign = kept;
    root->toLingTerm(term);
    EXPECT_EQ(term.m_term, row.term) << row.text;
    EXPECT_EQ(term.m_userIndex, row.userIndex) << row.text;
    EXPECT_EQ(term.m_hedge, row.hedge) << row.text;
    EXPECT_EQ(term.m_sign, row.sign) << row.text;
    delete root;
  }
}

// Counts its own destructions.
class Counted : public ELingExpr {
 public:
  // Increments the referenced counter in its destructor, so a test can count how many nodes a
  // delete reached.
  explicit Counted(int& deaths) : m_deaths(deaths) {}
  ~Counted() override { ++m_deaths; }

 private:
  int& m_deaths;
};

TEST_F(ExprTest, AConnectiveDeletesEachOperandOnce) {
  int deaths = 0;
  // Deleting one connective must destroy both of its operands.
  delete new EBinaryExpr(new Counted(deaths), EXPR_AND, new Counted(deaths));
  EXPECT_EQ(deaths, 2);

  // Long chains leaning either way, as texts of many connectives give them.
  const int length = 300000;
  deaths = 0;
  ELingExpr* left = new Counted(deaths);
  ELingExpr* right = new Counted(deaths);
  // Builds a left-leaning 'or' chain and a right-leaning 'and' chain, each with 300000 connectives
  // and 300001 leaves.
  for (int i = 0; i < length; ++i) {
    left = new EBinaryExpr(left, EXPR_OR, new Counted(deaths));
    right = new EBinaryExpr(new Counted(deaths), EXPR_AND, right);
  }
  EBinaryExpr* both = new EBinaryExpr(left, EXPR_OR, right);
  // Counted leaves write nothing, so the length is connective text only: 9 per loop step from ' or
  // ' and ' and ', plus 4 for the top ' or '.
  EXPECT_EQ(both->textLength(), 9u * length + 4);
  delete both;
  // Every leaf dies once: the two starting ones plus two per step.
  EXPECT_EQ(deaths, 2 * length + 2);
}

TEST_F(ExprTest, IsSameMeansTheSameObject) {
  EFuzzyTerm a(&unit, 2, 0);
  EFuzzyTerm b(&unit, 2, 0);
  // isSame compares addresses: an equal-valued term is not the same, and neither is null.
  EXPECT_TRUE(a.isSame(&a));
  EXPECT_FALSE(a.isSame(&b));
  EXPECT_FALSE(a.isSame(nullptr));
}

TEST_F(ExprTest, NumbersRescaleClampAndCompare) {
  EFuzzyNumber about(&unit, HEDGE_ABOUT, 0.25);
  ESingletonExpr single(0.25);
  for (ELingExpr* expr : {static_cast<ELingExpr*>(&about), static_cast<ELingExpr*>(&single)}) {
    // With the arguments 10, 20, 0, 1 the value 0.25 becomes 10 + 0.25 × 10 = 12.5, seen in the
    // last four characters of the text for both number kinds.
    expr->rescale(10, 20, 0, 1);
    EXPECT_EQ(textOf(*expr).substr(textOf(*expr).size() - 4), "12.5");
    EXPECT_TRUE(expr->isWithin(12.5, 12.5));
    EXPECT_FALSE(expr->isWithin(0, 12));
    // Clamping pulls the value to the nearer end: 12.5 into 0..1 gives 1, 1 into 2..3 gives 2, and
    // 2 inside 0..5 stays.
    expr->clampTo(0, 1);
    EXPECT_TRUE(expr->isWithin(1, 1));
    expr->clampTo(2, 3);
    EXPECT_TRUE(expr->isWithin(2, 2));
    expr->clampTo(0, 5);
    EXPECT_TRUE(expr->isWithin(2, 2));
  }

  // Terms carry no number: they neither move nor fall outside.
  EFuzzyTerm term(&unit, 2, 0);
  // A term ignores rescale and clampTo, yet isWithin holds for 5..6 and its text is unchanged.
  term.rescale(10, 20, 0, 1);
  term.clampTo(5, 6);
  EXPECT_TRUE(term.isWithin(5, 6));
  EXPECT_EQ(textOf(term), "very small");
}

}  // namespace
