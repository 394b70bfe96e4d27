/*
 * Drives CFEParser through the parsers owned by several settings objects and compares each parse
 * with a compact dump of the tree, or with a status and error position when the text is refused.
 * The fixture gives one parser per context: two basic settings with the user term warm/hot that
 * differ in whether a minus is allowed, a LinC settings, a parser with no settings, and a
 * triangular settings. outcome() also checks the parser's node list, so every refusal must release
 * all nodes it built and every success must leave exactly the root. Later tests look inside the
 * parser at its lexer, its record of the last reduction, its reuse across calls and its stack
 * limit.
 */
#include "feparser.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "expr_fixture.h"
#include "exprlist.h"
#include "fegrammar.h"
#include "lingexpr.h"
#include "lingset.h"

namespace {

// The printf format attribute makes the compiler check each call's arguments against its pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...) {
  char text[128];
  va_list args;
  va_start(args, pattern);
  // vsnprintf cuts output at 127 characters; each pattern used here yields much shorter strings.
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

// Structure of a tree: term(sign,hedge,atom), zero(sign,hedge), about(hedge,value),
// user(index), undef, ignor, single(value), and(l,r), or(l,r); [..] when bracketed.
std::string dump(const ELingExpr* expr) {
  std::string text;
  // Connectives are recursed into first; the leaf kinds follow, and any other node dumps as '?'.
  if (const auto* binary = dynamic_cast<const EBinaryExpr*>(expr))
    text = std::string(binary->m_op == EXPR_AND ? "and(" : "or(") + dump(binary->m_left) + "," +
           dump(binary->m_right) + ")";
  else if (const auto* term = dynamic_cast<const EFuzzyTerm*>(expr))
    text = format("term(%d,%d,%d)", term->m_sign, term->m_hedge, term->m_atom);
  else if (const auto* zero = dynamic_cast<const EZeroTerm*>(expr))
    text = format("zero(%d,%d)", zero->m_sign, zero->m_hedge);
  else if (const auto* number = dynamic_cast<const EFuzzyNumber*>(expr))
    text = format("about(%d,%g)", number->m_hedge, number->m_value);
  else if (const auto* user = dynamic_cast<const EUserTerm*>(expr))
    text = format("user(%d)", user->m_index);
  else if (dynamic_cast<const EUndefExpr*>(expr))
    text = "undef";
  else if (dynamic_cast<const EIgnorExpr*>(expr))
    text = "ignor";
  else if (const auto* single = dynamic_cast<const ESingletonExpr*>(expr))
    text = format("single(%g)", single->m_value);
  else
    text = "?";
  // Any node whose m_bracketed flag is set is wrapped in brackets, so '(ve sm)' dumps as
  // [term(0,2,0)].
  return expr->m_bracketed ? "[" + text + "]" : text;
}

// Selects which of the fixture's parsers a case runs against.
enum Context { ASYMMETRIC, SYMMETRIC, LINC, NO_SETTINGS, TRIANG };

struct Case {
  Context context;
  const char* text;
  const char* expected;
};

class ParserTest : public ::testing::Test {
 protected:
  // The two basic settings differ only in their first constructor argument, 0 against -1, which
  // the sign tests show decides whether a minus is accepted. Only these two get the user term
  // warm/hot, which becomes user index 0.
  ParserTest() : asymmetric(0, 1), symmetric(-1, 1), linc(0, 1), bare(nullptr), triang(0, 10) {
    addUserTerm(asymmetric, {"warm", "hot"});
    addUserTerm(symmetric, {"warm", "hot"});
  }

  CFEParser& parser(Context context) {
    switch (context) {
      case ASYMMETRIC:
        return *asymmetric.m_parser;
      case SYMMETRIC:
        return *symmetric.m_parser;
      case LINC:
        return *linc.m_parser;
      case NO_SETTINGS:
        return bare;
      case TRIANG:
        return *triang.m_parser;
    }
    // Not reached for the enumerated contexts; it keeps every path returning a reference.
    return bare;
  }

  // The tree's dump, or "!status@position" for a refusal. A refusal leaves
  // neither a result nor a pending node.
  std::string outcome(Context context, const std::string& text) {
    CFEParser& p = parser(context);
    ELingExpr* root = p.parse(text.c_str());
    // A refusal must leave the node list empty and return null, so leaked or half-built nodes fail
    // here before the status and position are reported.
    if (p.m_status != PARSE_OK) {
      EXPECT_EQ(root, nullptr);
      EXPECT_EQ(p.m_nodes->m_cellsN, 0);
      EXPECT_EQ(p.m_nodes->m_head, nullptr);
      return format("!%d@%d", p.m_status, p.m_errorPos);
    }
    EXPECT_NE(root, nullptr);
    if (root == nullptr) return "null";
    // On success exactly one cell, the root, stays in the node list; the caller owns the root and
    // deletes it after dumping.
    EXPECT_EQ(p.m_nodes->m_cellsN, 1);
    std::string result = dump(root);
    delete root;
    return result;
  }

  void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
      EXPECT_EQ(outcome(c.context, c.text), c.expected) << "text '" << c.text << "'";
  }

  CBasicSettings asymmetric;
  CBasicSettings symmetric;
  CLinCSettings linc;
  CFEParser bare;
  CTriangSettings triang;
};

TEST_F(ParserTest, EachAtomTakesItsOwnHedges) {
  struct Hedge {
    const char* word;
    int code;
  };
  // Each hedge appears as its short and its long word, both mapping to the same code.
  const Hedge hedges[] = {
      {"ex", 0}, {"extremely", 0},     {"si", 1}, {"significantly", 1}, {"ve", 2}, {"very", 2},
      {"ra", 3}, {"rather", 3},        {"ml", 4}, {"more or less", 4},  {"ro", 5}, {"roughly", 5},
      {"qr", 6}, {"quite roughly", 6}, {"vr", 7}, {"very roughly", 7},  {"no", 8}, {"not", 8}};
  for (const Hedge& hedge : hedges) {
    const std::string word = hedge.word;
    // Codes 4 and above are the hedges allowed before medium; only roughly (5) and not (8) are
    // allowed before zero.
    const bool forMedium = hedge.code >= 4;
    const bool forZero = hedge.code == 5 || hedge.code == 8;
    EXPECT_EQ(outcome(ASYMMETRIC, word + " sm"), format("term(0,%d,0)", hedge.code)) << word;
    EXPECT_EQ(outcome(ASYMMETRIC, word + " big"), format("term(0,%d,2)", hedge.code)) << word;
    // A refused atom is reported at its own start, one past the hedge word and its blank: for 'ex
    // me' that is 2 + 1 = 3.
    EXPECT_EQ(outcome(ASYMMETRIC, word + " me"),
              forMedium ? format("term(0,%d,1)", hedge.code) : format("!0@%zu", word.size() + 1))
        << word;
    EXPECT_EQ(outcome(ASYMMETRIC, word + " zero"),
              forZero ? format("zero(0,%d)", hedge.code) : format("!0@%zu", word.size() + 1))
        << word;
  }
}

TEST_F(ParserTest, TermsAndHedges) {
  // In the dumps a missing hedge is -1, the atoms sm, me, bi are 0, 1, 2, and 'about' carries
  // hedge 10. A refusal points at the offending token: in 've ve sm' the second 've' starts at 3.
  expectCases({
      {ASYMMETRIC, "sm", "term(0,-1,0)"},
      {ASYMMETRIC, "medium", "term(0,-1,1)"},
      {ASYMMETRIC, "not me", "term(0,8,1)"},
      {ASYMMETRIC, "ro ze", "zero(0,5)"},
      {ASYMMETRIC, "\tve\tsmall ", "term(0,2,0)"},
      {ASYMMETRIC, "very roughly sm", "term(0,7,0)"},
      {ASYMMETRIC, "more or less me", "term(0,4,1)"},
      // At most one hedge; the two-word hedges need exactly one blank.
      {ASYMMETRIC, "ve ve sm", "!0@3"},
      {ASYMMETRIC, "not ve sm", "!0@4"},
      {ASYMMETRIC, "very  roughly sm", "!0@6"},
      {ASYMMETRIC, "sm bi", "!0@3"},
      // Words end at any character that is not a letter or a digit.
      {ASYMMETRIC, "smx", "!0@0"},
      {ASYMMETRIC, "sm2", "!0@0"},
      {ASYMMETRIC, "ve(sm)", "!0@2"},
      {ASYMMETRIC, "Sm", "!0@0"},
      {ASYMMETRIC, "about 0.3", "about(10,0.3)"},
      {ASYMMETRIC, "about -0.3", "about(10,-0.3)"},
      {ASYMMETRIC, "about 1e3", "about(10,1000)"},
      {ASYMMETRIC, "ve about 0.3", "!0@3"},
      {ASYMMETRIC, "about", "!0@5"},
      {ASYMMETRIC, "about sm", "!0@6"},
  });
}

TEST_F(ParserTest, AndBindsTighterThanOrBothFromTheLeft) {
  // Both connectives group from the left and 'and' groups first; brackets mark only the node the
  // parentheses enclosed, and double parentheses mark it once.
  expectCases({
      {ASYMMETRIC, "sm or bi and me", "or(term(0,-1,0),and(term(0,-1,2),term(0,-1,1)))"},
      {ASYMMETRIC, "sm and bi or me", "or(and(term(0,-1,0),term(0,-1,2)),term(0,-1,1))"},
      {ASYMMETRIC, "sm and bi and me", "and(and(term(0,-1,0),term(0,-1,2)),term(0,-1,1))"},
      {ASYMMETRIC, "sm or bi or me", "or(or(term(0,-1,0),term(0,-1,2)),term(0,-1,1))"},
      {ASYMMETRIC, "(sm or bi) and me", "and([or(term(0,-1,0),term(0,-1,2))],term(0,-1,1))"},
      {ASYMMETRIC, "((sm or bi))", "[or(term(0,-1,0),term(0,-1,2))]"},
      {ASYMMETRIC, "(ve sm)", "[term(0,2,0)]"},
      {ASYMMETRIC, "warm or about 0.5 and ro ze", "or(user(0),and(about(10,0.5),zero(0,5)))"},
      {ASYMMETRIC, "sm or", "!0@5"},
      {ASYMMETRIC, "or sm", "!0@0"},
      {ASYMMETRIC, "sm and and bi", "!0@7"},
      {ASYMMETRIC, "(sm", "!0@3"},
      {ASYMMETRIC, "sm)", "!0@2"},
      {ASYMMETRIC, "()", "!0@1"},
  });
}

TEST_F(ParserTest, SignsOnlyBeforeTermsAndInSymmetricContexts) {
  // The sign is the first field of term and zero: -1 for minus, 1 for plus, 0 for none. Plus is
  // accepted in every context, a minus in a non-symmetric one gives status 2, and a sign before
  // anything but a term or zero is a plain refusal with status 0.
  expectCases({
      {SYMMETRIC, "-sm", "term(-1,-1,0)"},
      {SYMMETRIC, "- ve bi", "term(-1,2,2)"},
      {SYMMETRIC, "-ro ze", "zero(-1,5)"},
      {SYMMETRIC, "+me", "term(1,-1,1)"},
      {SYMMETRIC, "-sm or -bi", "or(term(-1,-1,0),term(-1,-1,2))"},
      {ASYMMETRIC, "+sm", "term(1,-1,0)"},
      {ASYMMETRIC, "+ze", "zero(1,-1)"},
      // A refused minus is reported at the token after it, which the
      // parser has read before it reduced the sign.
      {ASYMMETRIC, "-sm", "!2@1"},
      {ASYMMETRIC, "sm or - bi", "!2@8"},
      {ASYMMETRIC, "-", "!2@1"},
      {SYMMETRIC, "-about 0.5", "!0@1"},
      {SYMMETRIC, "-undef", "!0@1"},
      {SYMMETRIC, "-warm", "!0@1"},
      {SYMMETRIC, "-(sm)", "!0@1"},
      {SYMMETRIC, "--sm", "!0@1"},
      {SYMMETRIC, "+-sm", "!0@1"},
      {SYMMETRIC, "ve -sm", "!0@3"},
      {NO_SETTINGS, "-sm", "term(-1,-1,0)"},
  });
}

TEST_F(ParserTest, SpecialsStandAlone) {
  // undef and ignor must be the whole text; connecting, bracketing or hedging them is refused at
  // the token that breaks the rule, such as 'and' at 6 or undef itself at 1 and 4.
  expectCases({
      {ASYMMETRIC, "undef", "undef"},
      {ASYMMETRIC, " ignor ", "ignor"},
      {ASYMMETRIC, "undef and sm", "!0@6"},
      {ASYMMETRIC, "sm or ignor", "!0@6"},
      {ASYMMETRIC, "(undef)", "!0@1"},
      {ASYMMETRIC, "not undef", "!0@4"},
  });
}

TEST_F(ParserTest, NumbersAreSingletonsOnlyWithoutALinguisticContext) {
  // A bare number becomes a singleton only in the LinC parser and the one without settings; LinC
  // in turn refuses terms and specials after reading the next token, while 'warm' and '2x' fail at
  // 0 because neither lexes as a token there.
  expectCases({
      {LINC, "0.5", "single(0.5)"},
      {LINC, " -3 ", "single(-3)"},
      {LINC, "+2e-1", "single(0.2)"},
      {NO_SETTINGS, "7", "single(7)"},
      {NO_SETTINGS, "sm or bi", "or(term(0,-1,0),term(0,-1,2))"},
      // Refusals of a whole phrase come after the token that follows it.
      {ASYMMETRIC, "0.5", "!0@3"},
      {LINC, "sm", "!0@2"},
      {LINC, "undef", "!0@5"},
      {LINC, "warm", "!0@0"},
      {LINC, "2x", "!0@0"},
      {LINC, "0.5 0.5", "!0@4"},
      {LINC, "(0.5)", "!0@1"},
  });
}

TEST_F(ParserTest, UserTermsComeBeforeKeywords) {
  // User term names are matched before the built-in words, and only as whole words, so 'warmer'
  // fails at 0. In the triangular settings sm, me and bi therefore resolve to user terms 2, 1, 0
  // order as shown and take no hedge, while zero stays the built-in zero.
  expectCases({
      {ASYMMETRIC, "warm", "user(0)"},
      {ASYMMETRIC, "hot and sm", "and(user(0),term(0,-1,0))"},
      {ASYMMETRIC, "ve warm", "!0@3"},
      {ASYMMETRIC, "warmer", "!0@0"},
      // The triangular settings name their user terms like the scale's words.
      {TRIANG, "big", "user(2)"},
      {TRIANG, "me or sm", "or(user(1),user(0))"},
      {TRIANG, "ve sm", "!0@3"},
      {TRIANG, "zero", "zero(0,-1)"},
  });
}

TEST_F(ParserTest, EmptyAndStrayTextsAreRefused) {
  // Stray input is refused at the end of the text when it ends early, otherwise at the first
  // character no token uses; a newline and ';' are not blanks.
  expectCases({
      {ASYMMETRIC, "", "!0@0"},
      {ASYMMETRIC, "  \t ", "!0@4"},
      {ASYMMETRIC, "ve", "!0@2"},
      {ASYMMETRIC, "x", "!0@0"},
      {ASYMMETRIC, "sm;", "!0@2"},
      {ASYMMETRIC, "sm\n", "!0@2"},
      // A byte above 127 is no token, not the end of the text.
      {ASYMMETRIC, "sm \xC3\xA9", "!0@3"},
      {ASYMMETRIC, "\xFF", "!0@0"},
  });
  CFEParser& p = parser(ASYMMETRIC);
  // A null text is refused with PARSE_SYNTAX_ERROR at position 0 and no tree.
  EXPECT_EQ(p.parse(nullptr), nullptr);
  EXPECT_EQ(p.m_status, PARSE_SYNTAX_ERROR);
  EXPECT_EQ(p.m_errorPos, 0);
}

// m_lastKind and m_savedValue tell the term decomposition what the parser
// reduced last; the value is that of the token read after the hedge.
TEST_F(ParserTest, LastReductionAndSavedValue) {
  struct Row {
    const char* text;
    int lastKind;
    int savedCode;
  };
  // Each parse starts with the sentinel -7 in the saved value; rows that keep -7 show parses that
  // left the field unwritten.
  const Row rows[] = {
      {"ve", REDUCED_HEDGE, 2},  // end of text: the hedge's own code
      {"not", REDUCED_HEDGE, 8},
      {"ro", REDUCED_HEDGE, 5},
      {"ve x", REDUCED_HEDGE, 2},  // a plain character leaves the value
      {"ve sm", REDUCED_ATOM, 0},  // sm's code, read before the hedge was reduced
      {"ex bi", REDUCED_ATOM, 2},
      {"ve warm", REDUCED_HEDGE, 0},  // the user term's index
      {"ro ze", REDUCED_HEDGE, 0},
      {"warm", REDUCED_USER_TERM, -7},
      {"sm or warm", REDUCED_USER_TERM, -7},
      {"undef", REDUCED_NOTHING, -7},
      {"", REDUCED_NOTHING, -7},
  };
  CFEParser& p = parser(ASYMMETRIC);
  for (const Row& row : rows) {
    // Reset before every parse so a value left by the previous row cannot make a row pass.
    p.m_savedValue.code = -7;
    // The result, null for refused texts, is deleted at once; only the parser's state is
    // inspected.
    delete p.parse(row.text);
    EXPECT_EQ(p.m_lastKind, row.lastKind) << row.text;
    EXPECT_EQ(p.m_savedValue.code, row.savedCode) << row.text;
  }

  // Here the token after the hedge is a number, so the saved value is read through its number
  // member.
  delete p.parse("ve 0.25");
  EXPECT_EQ(p.m_lastKind, REDUCED_HEDGE);
  EXPECT_EQ(p.m_savedValue.number, 0.25);
}

TEST_F(ParserTest, LexerTokensValuesAndPositions) {
  struct Token {
    int token;
    int start;
  };
  CFEParser& p = parser(ASYMMETRIC);
  // Two-word hedges need exactly one blank, so 'very roughly' is one token while 'very' after two
  // blanks stands alone; '2x' splits into the characters '2' and 'x', and '-1' after about is one
  // number token. The text is 45 characters long, and at its end the lexer keeps returning 0 with
  // the start at 45.
  p.setText("very roughly  very(small)+ 2.5 2x hot about-1");
  const std::vector<Token> expected = {
      {TOK_VR, 0}, {TOK_VE, 14}, {'(', 18},          {TOK_SMALL, 19}, {')', 24},     {'+', 25}, {TOK_NUM, 27},
      {'2', 31},   {'x', 32},    {TOK_USERTERM, 34}, {TOK_ABOUT, 38}, {TOK_NUM, 43}, {0, 45},   {0, 45}};
  for (const Token& token : expected) {
    EXPECT_EQ(p.nextToken(), token.token) << "at " << token.start;
    EXPECT_EQ(p.m_tokenStart, token.start);
  }

  // m_tokenValue holds a hedge's code or a number's value; a plain character such as ')' leaves
  // the previous value in place.
  p.setText("ve 2.5 ) vr");
  EXPECT_EQ(p.nextToken(), TOK_VE);
  EXPECT_EQ(p.m_tokenValue.code, 2);
  EXPECT_EQ(p.nextToken(), TOK_NUM);
  EXPECT_EQ(p.m_tokenValue.number, 2.5);
  EXPECT_EQ(p.nextToken(), ')');
  EXPECT_EQ(p.m_tokenValue.number, 2.5);
  EXPECT_EQ(p.nextToken(), TOK_VR);
  EXPECT_EQ(p.m_tokenValue.code, 7);
}

TEST_F(ParserTest, RunParserResultsAndReuse) {
  CFEParser& p = parser(ASYMMETRIC);
  p.setText("sm or bi");
  // runParser returns 0 on success and leaves the tree in m_result; the refused 'sm or' returns 1
  // and clears m_result.
  EXPECT_EQ(p.runParser(), 0);
  // The caller takes over m_result; later runs do not free it, as the dump after the refusal
  // shows.
  ELingExpr* first = p.m_result;
  p.setText("sm or");
  EXPECT_EQ(p.runParser(), 1);
  EXPECT_EQ(p.m_result, nullptr);
  // A refusal does not touch the tree of an earlier parse.
  EXPECT_EQ(dump(first), "or(term(0,-1,0),term(0,-1,2))");
  delete first;
  // A sign refusal followed by a good parse shows the status is set afresh on each call.
  EXPECT_EQ(outcome(ASYMMETRIC, "-sm"), "!2@1");
  EXPECT_EQ(outcome(ASYMMETRIC, "bi"), "term(0,-1,2)");
  EXPECT_EQ(p.m_status, PARSE_OK);
}

std::string repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// The stacks hold at most 10000 entries; nesting n parentheses needs n + 3.
TEST_F(ParserTest, StackLimit) {
  // 9996 nested parentheses are the deepest accepted; one more makes runParser return 2 with
  // status PARSE_SYNTAX_ERROR and no result.
  CFEParser& p = parser(ASYMMETRIC);
  const std::string deepest = repeat("(", 9996) + "sm" + repeat(")", 9996);
  ELingExpr* root = p.parse(deepest.c_str());
  ASSERT_EQ(p.m_status, PARSE_OK);
  EXPECT_EQ(dump(root), "[term(0,-1,0)]");
  delete root;

  const std::string tooDeep = repeat("(", 9997) + "sm" + repeat(")", 9997);
  p.setText(tooDeep.c_str());
  EXPECT_EQ(p.runParser(), 2);
  EXPECT_EQ(p.m_status, PARSE_SYNTAX_ERROR);
  EXPECT_EQ(p.m_result, nullptr);

  const std::string tenThousand = repeat("(", 10000) + "sm" + repeat(")", 10000);
  // With 10000 parentheses the refusal comes at offset 9998, still inside the opening parentheses.
  EXPECT_EQ(outcome(ASYMMETRIC, tenThousand), "!0@9998");
  // Overflow with thousands of pending operands: none of them survives.
  EXPECT_EQ(outcome(ASYMMETRIC, repeat("(sm or ", 4000) + "bi"), "!0@23325");
}

TEST_F(ParserTest, LongTextsEndInATreeOrARefusal) {
  const int count = 200000;
  const std::string chain = repeat("ve sm or ", count) + "bi";
  CFEParser& p = parser(ASYMMETRIC);
  ELingExpr* root = p.parse(chain.c_str());
  ASSERT_EQ(p.m_status, PARSE_OK);
  // Each 've sm or ' prints as 'very small or ', 14 characters, and the final 'bi' as 'big', 3.
  EXPECT_EQ(root->textLength(), count * std::string("very small or ").size() + 3);
  delete root;

  // A refusal at the very end of a long text releases every node.
  EXPECT_EQ(outcome(ASYMMETRIC, chain + " and"), format("!0@%zu", chain.size() + 4));
  const std::string nested = repeat("(sm and bi or ", 3000) + "me" + repeat(")", 2999) + " x";
  // 3000 open groups are closed by only 2999 brackets before ' x', so the refusal is at the stray
  // 'x', the text's last character.
  EXPECT_EQ(outcome(ASYMMETRIC, nested), format("!0@%zu", nested.size() - 1));
}

}  // namespace
