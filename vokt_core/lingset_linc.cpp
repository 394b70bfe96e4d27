// The linear-combination reader of Takagi-Sugeno succedents: texts such as
// '0.5 + 2*x1 - x2' become coefficient vectors (constant first).
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lingset.h"
#include "textutil.h"

namespace {

[[noreturn]] void fail(const char* message) { throw new ESyntax(message, 0, nullptr); }

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }
bool isExponent(char c) { return c == 'e' || c == 'E'; }
bool isInput(char c) { return c == 'x' || c == 'X'; }

// Removes leading and trailing whitespace and turns every run of whitespace
// inside into one blank, in place.
void compact(char* text) {
  const char* in = text;
  char* out = text;
  while (isSpace(*in)) ++in;
  while (*in) {
    if (isSpace(*in)) {
      *out++ = ' ';
      while (isSpace(*in)) ++in;
    } else {
      *out++ = *in++;
    }
  }
  if (out > text && out[-1] == ' ') --out;
  *out = '\0';
}

// Reads the decimal number ([sign] digits [. digits] [e [sign] digits]) at
// the cursor and moves over it; 0 without a move when there is none. Only
// decimal forms are read, so that the 'x' of an input never reads as hex.
double readDecimal(char*& cursor) {
  char* q = cursor;
  if (isSign(*q)) ++q;
  const char* digits = q;
  while (isDigit(*q)) ++q;
  if (*q == '.') ++q;
  while (isDigit(*q)) ++q;
  if (q == digits || (q == digits + 1 && *digits == '.')) return 0;
  if (isExponent(*q)) {
    char* e = q + 1;
    if (isSign(*e)) ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      q = e;
    }
  }
  const ClassicNumbers classic;
  const double value = std::strtod(std::string(cursor, q).c_str(), nullptr);
  cursor = q;
  return value;
}

// A '+' or '-' at p that is not the sign of an exponent.
bool isTermSign(const char* start, const char* p) { return isSign(*p) && !(p > start && isExponent(p[-1])); }

// Reading of one text: the compacted text and a cursor into it.
class LinCReader {
 public:
  LinCReader(char* text, double* coef, int n) : m_text(text), m_p(text), m_coef(coef), m_n(n) {}

  void run() {
    while (*m_p) readTerm();
  }

 private:
  void requireMore() const {
    if (!*m_p) fail("unexpected end");
  }
  // Skips one blank; the text must go on after it.
  void skipBlank() {
    if (*m_p == ' ') {
      ++m_p;
      requireMore();
    }
  }

  int readInput() {
    const int index = readIndex(m_p);
    if (index < 1 || index > m_n) fail("input index out of range");
    return index;
  }

  void readTerm() {
    double sign = 1;
    if (*m_p == '+') ++m_p;
    if (*m_p == '-') {
      sign = -1;
      ++m_p;
    }
    if (*m_p == ' ') ++m_p;
    requireMore();
    double value = 1;
    int index = 0;
    if (isInput(*m_p)) {
      index = readInput();
      skipBlank();
      if (*m_p == '*') {
        ++m_p;
        requireMore();
        skipBlank();
        value = readDecimal(m_p);
        if (value == 0) fail("real number expected");
        // The factor runs up to the next term's sign.
        while (*m_p && !isTermSign(m_text, m_p)) ++m_p;
      } else if (*m_p && !isSign(*m_p)) {
        fail("plus, minus or end expected");
      }
    } else {
      value = readDecimal(m_p);
      while (*m_p && *m_p != ' ' && *m_p != '*' && !isInput(*m_p) && !isTermSign(m_text, m_p)) ++m_p;
      skipBlank();
      if (*m_p == '*') {
        ++m_p;
        requireMore();
      }
      if (*m_p == ' ') ++m_p;
      if (isInput(*m_p)) index = readInput();
      skipBlank();
    }
    if (m_coef[index] != 0) fail("each index should occure only once");
    m_coef[index] = value * sign;
  }

  const char* const m_text;
  char* m_p;
  double* const m_coef;
  const int m_n;
};

}  // namespace

CLinCSettings::CLinCSettings(double low, double high) : CSettings(low, high) {}

CLinCSettings::~CLinCSettings() {}

char* CLinCSettings::typeName() { return strdup("linc"); }

bool CLinCSettings::isLinC() { return true; }

double* CLinCSettings::parse(char* text, double* coef, int n) {
  for (int i = 0; i <= n; ++i) coef[i] = 0;
  compact(text);
  LinCReader(text, coef, n).run();
  return coef;
}

// The value is read like atol (blanks and a sign included); the cursor
// moves over the digits at it only.
int readIndex(char*& cursor) {
  ++cursor;
  if (!*cursor) fail("unexpected end");
  const long value = std::strtol(cursor, nullptr, 10);
  if (value == 0) fail("nonzero integeral index expected");
  while (isDigit(*cursor)) ++cursor;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
