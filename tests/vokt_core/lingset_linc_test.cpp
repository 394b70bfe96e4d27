#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lingset.h"

namespace {

const double GUARD = 12345.0;

// Reads text with n inputs into a vector with one guard entry on either side;
// returns the n + 1 coefficients or the message of the refusal.
struct Reading {
  std::vector<double> coef;
  std::string error;
};

Reading readLinC(const char* text, int n) {
  CLinCSettings settings(0, 1);
  std::string copy(text);
  std::vector<double> buffer(n + 3, GUARD);
  Reading r;
  try {
    EXPECT_EQ(&buffer[1], settings.parse(&copy[0], &buffer[1], n));
    r.coef.assign(buffer.begin() + 1, buffer.end() - 1);
  } catch (ESyntax* e) {
    r.error = e->message;
    EXPECT_EQ(0, e->position);
    EXPECT_EQ(nullptr, e->text);
    delete e;
  }
  // Only the n + 1 entries of the vector are written.
  EXPECT_EQ(GUARD, buffer.front()) << text;
  EXPECT_EQ(GUARD, buffer.back()) << text;
  return r;
}

struct Case {
  const char* text;
  int n;
  std::vector<double> coef;
};

TEST(LinearCombination, ReadsCoefficients) {
  const Case cases[] = {
      {"0.5 + 2*x1 - x2", 2, {0.5, 2, -1}},
      {"x1 * 0.3 + x2", 2, {0, 0.3, 1}},
      {"-3", 2, {-3, 0, 0}},
      {"2 x1", 1, {0, 2}},
      {"2*x1", 1, {0, 2}},
      {"2 * x1", 1, {0, 2}},
      {"2x1", 1, {0, 2}},
      {"x1 * 2", 1, {0, 2}},
      {"X1*2", 1, {0, 2}},
      {"1e-3 x1", 1, {0, 0.001}},
      {"x1 * 1E+2 - 4", 1, {-4, 100}},
      {"0 x1 + 3 x1", 1, {0, 3}},
      {"2x1 3x2", 2, {0, 2, 3}},
      {"-x2 + 7 - 2.5 X1", 2, {7, -2.5, -1}},
      {"x10", 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"  2 \t x1   +\n x2  ", 2, {0, 2, 1}},
      // The sign of a factor belongs to it, not to a next term.
      {"x1 * -2", 1, {0, -2}},
      {"x1 * -2 + 1", 1, {1, -2}},
      // A factor is decimal: the x of an input never reads as hex.
      {"0x1 + 2", 1, {2, 0}},
      // The index ends with its digits: a sign read with it is read again.
      {"x+1", 1, {1, 1}},
      {"2 x +1", 1, {1, 2}},
  };
  for (const Case& c : cases) {
    const Reading r = readLinC(c.text, c.n);
    EXPECT_EQ("", r.error) << c.text;
    EXPECT_EQ(c.coef, r.coef) << c.text;
  }
}

TEST(LinearCombination, Refusals) {
  struct Refusal {
    const char* text;
    int n;
    const char* message;
  };
  const Refusal cases[] = {
      {"x1 + x1", 1, "each index should occure only once"},
      {"2 + 3", 1, "each index should occure only once"},
      {"x0", 1, "nonzero integeral index expected"},
      {"xa", 1, "nonzero integeral index expected"},
      {"x", 1, "unexpected end"},
      {"x1 +", 1, "unexpected end"},
      {"x1 -", 1, "unexpected end"},
      {"2 *", 1, "unexpected end"},
      {"x1 *", 1, "unexpected end"},
      {"-", 1, "unexpected end"},
      {"x1 * 0", 1, "real number expected"},
      {"x1 * abc", 1, "real number expected"},
      {"x1 y", 1, "plus, minus or end expected"},
      {"x1x2", 2, "plus, minus or end expected"},
      {"x 1", 1, "plus, minus or end expected"},
      // Inputs outside 1..n.
      {"x3", 2, "input index out of range"},
      {"2 x3", 2, "input index out of range"},
      {"x-2", 2, "input index out of range"},
      {"x99999999999999999999", 2, "input index out of range"},
      {"x1", 0, "input index out of range"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(c.message, readLinC(c.text, c.n).error) << c.text;
}

TEST(LinearCombination, TextIsCompactedInPlace) {
  CLinCSettings settings(0, 1);
  char text[] = "  0.5   +\t2 x1  ";
  double coef[2];
  settings.parse(text, coef, 1);
  EXPECT_STREQ("0.5 + 2 x1", text);
}

TEST(LinearCombination, ReadIndexMovesOverItsDigits) {
  struct Case {
    const char* text;
    int index;
    int length;  // of the index with its letter
  };
  const Case cases[] = {{"x12+x3", 12, 3}, {"X7", 7, 2}, {"x+3", 3, 1}, {"x 4", 4, 1}, {"x-5", -5, 1}};
  for (const Case& c : cases) {
    std::string text(c.text);
    char* cursor = &text[0];
    EXPECT_EQ(c.index, readIndex(cursor)) << c.text;
    EXPECT_EQ(c.length, cursor - &text[0]) << c.text;
  }
}

}  // namespace
