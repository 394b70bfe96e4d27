// The recursive-descent reader of term texts: it checks a text word by word
// and rewrites it into canonical words (canonicalText), or fills a CLingTerm.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lingset.h"
#include "textutil.h"

namespace {

// Size of the echo buffer of the canonical text, terminator included.
const int ECHO_BUFFER_SIZE = 20;
// The atomic terms sm, me, bi, ze lead the table of scale types.
const int PLAIN_TERM_COUNT = 4;
// Deepest nesting of parentheses the recursive-descent reader follows.
const int READER_DEPTH_LIMIT = 1000;

[[noreturn]] void readerError(const CBasicSettings& s, const char* message) {
  throw new ESyntax(message, s.m_parsePos, s.m_parseText);
}

// Counts the nesting of parseExpression; the reader is recursive and its
// text comes from outside. Per thread: settings objects of their own may be
// read on several threads at once.
thread_local int readerDepth = 0;

class ReaderDepthGuard {
 public:
  explicit ReaderDepthGuard(const CBasicSettings& s) {
    if (readerDepth >= READER_DEPTH_LIMIT) readerError(s, "expression nested too deeply");
    ++readerDepth;
  }
  ~ReaderDepthGuard() { --readerDepth; }
  ReaderDepthGuard(const ReaderDepthGuard&) = delete;
  ReaderDepthGuard& operator=(const ReaderDepthGuard&) = delete;
};

// The first entry of a settings list with a name matching as a whole token
// (echoed as set), or -1.
int matchListToken(CBasicSettings& s, CDynArray& list) {
  for (int i = 0; i < list.m_nSize; ++i)
    for (char** name = namedItemAt(list, i)->m_names; *name; ++name)
      if (s.matchToken(*name, true, true, s.m_echoOn)) return i;
  return -1;
}

// The first scale word (long name, then short name) matching as a whole
// token, in the given order (table order when null); its long name is echoed.
int matchScaleToken(CBasicSettings& s, const CScaleWord* words, const int* order, int count) {
  for (int n = 0; n < count; ++n) {
    const int i = order ? order[n] : n;
    if (s.matchToken(words[i].longName, true, true, false) ||
        s.matchToken(words[i].shortName, true, true, false)) {
      if (s.m_echoOn) s.echoToken(words[i].longName, 0);
      return i;
    }
  }
  return -1;
}

}  // namespace

char* CBasicSettings::canonicalText(const char* text) {
  std::unique_ptr<char[]> echo(new char[ECHO_BUFFER_SIZE]);
  echo[0] = '\0';
  beginParse(text);
  m_echoOn = true;
  m_echoBuffer = echo.get();
  try {
    parseExpression();
  } catch (ESyntax* error) {
    delete error;
  }
  // The buffer goes to the caller; nothing echoes into it any more.
  m_echoBuffer = nullptr;
  return echo.release();
}

void CBasicSettings::beginParse(const char* text) {
  m_parsePos = 0;
  m_parseText = text ? text : "";
  m_blankSeen = true;
  m_echoOn = false;
  m_parseTarget = nullptr;
}

// A canonical text that would not fit the echo buffer ends the reading like
// an error: the buffer keeps the whole tokens echoed before.
void CBasicSettings::echoToken(const char* text, int length) {
  if (!m_echoBuffer) return;
  const size_t used = std::strlen(m_echoBuffer);
  const size_t added = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
  if (used + added >= static_cast<size_t>(ECHO_BUFFER_SIZE)) readerError(*this, "canonical text too long");
  std::memcpy(m_echoBuffer + used, text, added);
  m_echoBuffer[used + added] = '\0';
}

int CBasicSettings::skipParseBlanks() {
  while (isBlankByte(m_parseText[m_parsePos])) {
    ++m_parsePos;
    m_blankSeen = true;
  }
  return m_parsePos;
}

bool CBasicSettings::isTokenEnd(char c) { return c == '\0' || isBlankByte(c) || c == ')'; }

bool CBasicSettings::atEnd() {
  skipParseBlanks();
  return m_parseText[m_parsePos] == '\0';
}

bool CBasicSettings::matchToken(const char* token, bool blankBefore, bool delimiterAfter, bool echo) {
  if (!isBlankByte(token[0])) skipParseBlanks();
  if (blankBefore && !m_blankSeen) return false;
  const size_t length = std::strlen(token);
  const char* at = m_parseText + m_parsePos;
  if (length == 0 || std::strncmp(at, token, length) != 0) return false;
  if (delimiterAfter && !isTokenEnd(at[length])) return false;
  m_parsePos += static_cast<int>(length);
  m_blankSeen = false;
  if (echo) echoToken(token, 0);
  return true;
}

bool CBasicSettings::parseExpression() {
  const ReaderDepthGuard guard(*this);
  for (;;) {
    if (!parsePrimary()) return false;
    if (!parseConnective()) {
      // A ')' is left to the caller.
      skipParseBlanks();
      if (m_parseText[m_parsePos] == ')') return true;
      if (!atEnd()) readerError(*this, "connective expected");
      return true;
    }
    if (m_parseTarget) m_parseTarget->m_term = TERM_COMPOUND;
  }
}

bool CBasicSettings::parsePrimary() {
  if (matchToken("(", true, false, m_echoOn)) {
    m_blankSeen = true;
    if (!parseExpression()) return false;
    if (matchToken(")", false, false, m_echoOn)) return true;
    if (atEnd()) readerError(*this, "missing right parenthesis");
    return false;
  }
  if (matchToken("about", true, false, m_echoOn)) {
    if (m_parseTarget && m_parseTarget->m_term != TERM_COMPOUND) m_parseTarget->m_term = TERM_ABOUT;
    if (!isBlankByte(m_parseText[m_parsePos])) readerError(*this, "Space required");
    skipParseBlanks();
    const char* number = m_parseText + m_parsePos;
    char* end = nullptr;
    const ClassicNumbers classic;
    const double x = std::strtod(number, &end);
    if (end == number) readerError(*this, "Number expected");
    if (m_echoOn) echoToken((" " + std::string(number, end - number)).c_str(), 0);
    if (!(x >= low() && x <= high())) readerError(*this, "fuzzy number out of context");
    m_parsePos += static_cast<int>(end - number);
    return true;
  }
  parseSignedTerm();
  return parseAtomic();
}

bool CBasicSettings::parseSignedTerm() {
  if (m_parseTarget) {
    m_parseTarget->m_sign = 0;
    m_parseTarget->m_hedge = HEDGE_NONE;
  }
  if (matchToken("-", true, false, m_echoOn)) {
    if (m_parseTarget) m_parseTarget->m_sign = -1;
    m_blankSeen = true;
    if (low() >= 0) {
      --m_parsePos;
      readerError(*this, "negative term is not allowed in this context");
    }
  } else if (matchToken("+", true, false, m_echoOn)) {
    if (m_parseTarget) m_parseTarget->m_sign = 1;
    m_blankSeen = true;
  }
  parseHedge();
  return true;
}

bool CBasicSettings::parseHedge() {
  const int i = matchListToken(*this, m_unaryOpers);
  if (i < 0) return false;
  if (m_parseTarget) m_parseTarget->m_hedge = i;
  return true;
}

bool CBasicSettings::parseConnective() { return matchListToken(*this, m_binaryOpers) >= 0; }

bool CBasicSettings::parseAtomic() {
  const int i = matchListToken(*this, m_userTerms);
  if (i < 0) readerError(*this, "atomic term expected");
  if (m_parseTarget && m_parseTarget->m_term != TERM_COMPOUND) {
    m_parseTarget->m_term = TERM_USER;
    m_parseTarget->m_userIndex = i;
  }
  return true;
}

bool CLinguisticSettings::parseHedge() {
  const int i = matchScaleToken(*this, scaleHedgeWords, scaleHedgeSearchOrder, SCALE_HEDGE_COUNT);
  if (i < 0) return CBasicSettings::parseHedge();
  if (m_echoOn) echoToken(" ", 0);
  if (m_parseTarget) m_parseTarget->m_hedge = i;
  return true;
}

bool CLinguisticSettings::parseConnective() {
  return matchScaleToken(*this, scaleConnectiveWords, nullptr, SCALE_CONNECTIVE_COUNT) >= 0 ||
         CBasicSettings::parseConnective();
}

bool CLinguisticSettings::parseAtomic() {
  // The plain atomic terms only; the signed forms are not read here.
  const int i = matchScaleToken(*this, scaleTypeWords, nullptr, PLAIN_TERM_COUNT);
  if (i < 0) return CBasicSettings::parseAtomic();
  if (m_parseTarget && m_parseTarget->m_term != TERM_COMPOUND) m_parseTarget->m_term = i;
  return true;
}
