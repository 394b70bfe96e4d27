/*
 * Tests canonicalText, which echoes the words it recognises in their long forms until the first
 * refusal and caps the echo at 19 characters, stopping before a word that would not fit. The
 * reader underneath is also driven directly: beginParse, then parseExpression with m_parseTarget
 * set, checking the term, hedge and sign it fills in. Last comes the nesting limit and reuse of
 * the reader after it throws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "lingset.h"

namespace {

// canonicalText returns an array, which unique_ptr<char[]> frees once it is copied into the
// string.
std::string canonical(CBasicSettings& s, const char* text) {
  std::unique_ptr<char[]> echo(s.canonicalText(text));
  return echo.get();
}

TEST(CanonicalText, LongNamesOfTheRecognisedWords) {
  struct Case {
    double low, high;
    const char* text;
    const char* expected;
  };
  // Only recognised words appear in the echo. "-sm" on [0, 1] echoes just "-", and "about0.3"
  // stops after "about".
  const Case cases[] = {
      {0, 1, "ve sm", "very small"},
      {0, 1, "vr sm", "very roughly small"},
      {0, 1, "very roughly sm", "very roughly small"},
      {0, 1, "ml me", "more or less medium"},
      {0, 1, "  ex   bi ", "extremely big"},
      {-1, 1, "-ro bi", "-roughly big"},
      {-1, 1, "+ze", "+zero"},
      {0, 1, "about 0.3", "about 0.3"},
      {0, 1, "(sm)", "(small)"},
      {0, 1, "not sm", "notsmall"},
      // Recognised words up to a refusal.
      {0, 1, "sm bi", "small"},
      {0, 1, "(sm", "(small"},
      {0, 1, "-sm", "-"},
      {0, 1, "sm or -bi", "smallor-"},
      {0, 1, "about 2", "about 2"},
      {0, 1, "about0.3", "about"},
      {0, 1, "about x", "about"},
      {0, 1, "xyz", ""},
      {0, 1, "", ""},
  };
  for (const Case& c : cases) {
    CLinguisticSettings s(c.low, c.high);
    EXPECT_EQ(c.expected, canonical(s, c.text)) << c.text;
  }
  // Triangular settings have no long names, so the words are echoed as read and run together.
  CTriangSettings triang(0, 10);
  EXPECT_EQ("vesm", canonical(triang, "ve sm"));
}

TEST(CanonicalText, LongerTextStopsAtTheLastWholeWordThatFits) {
  CLinguisticSettings s(0, 1);
  // "very roughly small" is 18 characters; adding "or" would make 20, over the limit of 19.
  EXPECT_EQ("very roughly small", canonical(s, "vr sm or vr bi"));
  EXPECT_EQ("smallorbigorsmallor", canonical(s, "sm or bi or sm or bi"));
  // The cap ends the echo at 19 parentheses, well before any nesting limit is reached.
  EXPECT_EQ(std::string(19, '('), canonical(s, std::string(100000, '(').c_str()));
  EXPECT_EQ("about", canonical(s, "about 0.100000000000000000001"));
}

TEST(CanonicalText, ReaderWithoutEchoFillsTheTarget) {
  CLinguisticSettings s(-1, 1);
  struct Case {
    const char* text;
    int term, hedge, sign;
  };
  // Signs come out as 1, -1 or 0. The "about" case leaves the hedge of 77 set below untouched.
  const Case cases[] = {
      {"ve sm", 0, HEDGE_VE, 0},          {"-very roughly bi", 2, HEDGE_VR, -1}, {"+ze", 3, -1, 1},
      {"sm or bi", TERM_COMPOUND, -1, 0}, {"about 0.5", TERM_ABOUT, 77, 0},  // no sign or hedge read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CLingTerm target(77, 77, 0, 0);
    s.beginParse(c.text);
    s.m_parseTarget = &target;
    EXPECT_TRUE(s.parseExpression());
    EXPECT_EQ(c.term, target.m_term);
    EXPECT_EQ(c.hedge, target.m_hedge);
    EXPECT_EQ(c.sign, target.m_sign);
    // The whole text is consumed.
    EXPECT_EQ(static_cast<int>(std::strlen(c.text)), s.m_parsePos);
  }
}

// Reading 100000 open parentheses throws ESyntax at the depth limit.
TEST(CanonicalText, ReaderRefusesTooDeepNesting) {
  CLinguisticSettings s(0, 1);
  const std::string text(100000, '(');
  s.beginParse(text.c_str());
  try {
    s.parseExpression();
    ADD_FAILURE() << "no ESyntax thrown";
  } catch (ESyntax* e) {
    EXPECT_STREQ("expression nested too deeply", e->message);
    delete e;
  }
  // The reader is usable again afterwards.
  s.beginParse("((sm))");
  // beginParse resets the reader, so a shallow text parses again after the throw.
  EXPECT_TRUE(s.parseExpression());
}

}  // namespace
