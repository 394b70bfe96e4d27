/*
 * Turns a term text into tokens for the LALR(1) parser and supplies the grammar actions that build
 * its ELingExpr tree. parse resets the state through setText, then runParser pulls tokens from
 * nextToken and calls addNode, combine and hedgeReduced as it reduces. Every node not yet owned by
 * another node sits in m_nodes, so syntaxError can delete the whole unfinished tree; combine moves
 * operands out of that list once a binary node takes them over.
 */
#include "feparser.h"

#include <cstdio>
#include <string>

#include "exprlist.h"
#include "fegrammar.h"
#include "lingexpr.h"
#include "lingset.h"
#include "textutil.h"

namespace {

// value lands in m_tokenValue.code; the hedge values 0 to 7, 8 for no/not and 10 for about match
// the m_hedge codes of EModifTerm, and and/or give the EXPR_AND/EXPR_OR codes.
struct Keyword {
  const char* text;
  int32_t token;
  int32_t value;
};

// Searched in this order; the first whole-word match wins, so the two-word
// "very roughly" comes before "very".
const Keyword keywords[] = {
    {"sm", TOK_SMALL, 0},
    {"small", TOK_SMALL, 0},
    {"me", TOK_MEDIUM, 1},
    {"medium", TOK_MEDIUM, 1},
    {"bi", TOK_BIG, 2},
    {"big", TOK_BIG, 2},
    {"ex", TOK_EX, 0},
    {"extremely", TOK_EX, 0},
    {"si", TOK_SI, 1},
    {"significantly", TOK_SI, 1},
    {"ve", TOK_VE, 2},
    {"very roughly", TOK_VR, 7},
    {"very", TOK_VE, 2},
    {"ra", TOK_RA, 3},
    {"rather", TOK_RA, 3},
    {"ml", TOK_ML, 4},
    {"more or less", TOK_ML, 4},
    {"ro", TOK_RO, 5},
    {"roughly", TOK_RO, 5},
    {"qr", TOK_QR, 6},
    {"quite roughly", TOK_QR, 6},
    {"vr", TOK_VR, 7},
    {"ze", TOK_ZERO, 0},
    {"zero", TOK_ZERO, 0},
    {"and", TOK_AND, 0},
    {"or", TOK_OR, 1},
    {"about", TOK_ABOUT, 10},
    {"ignor", TOK_IGNOR, 0},
    {"undef", TOK_UNDEF, 0},
    {"no", TOK_NOT, 8},
    {"not", TOK_NOT, 8},
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Characters that can continue a number read by "%lf" (digits, signs, point,
// exponent, hex digits and the letters of "inf" and "nan").
bool isNumberChar(char c) {
  return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',';
}

// Reads a double at `text` as sscanf's "%lf%n" does; *value changes only when
// a number was read. The conversion gets only the stretch of text that can
// hold the number, so that a long text is not scanned for every token.
bool readNumber(const char* text, double* value, int32_t* length) {
  size_t end = 0;
  while (isSpace(text[end])) ++end;
  while (isNumberChar(text[end])) ++end;
  const std::string stretch(text, end);
  int consumed = 0;
  const ClassicNumbers classic;
  // Text such as "+" or "abc" converts nothing, so false comes back and *length stays as it was.
  if (std::sscanf(stretch.c_str(), "%lf%n", value, &consumed) != 1) return false;
  *length = consumed;
  return true;
}

}  // namespace

CFEParser::CFEParser(CSettings* settings)
    : m_result(nullptr),
      m_nodes(new CExprList),
      m_var(nullptr),
      m_settings(settings),
      m_lastKind(REDUCED_NOTHING),
      m_savedValue() {}

CFEParser::~CFEParser() { delete m_nodes; }

ELingExpr* CFEParser::parse(const char* text) {
  setText(text);
  runParser();
  return m_result;
}

void CFEParser::setText(const char* text) {
  BaseParser::setText(text);
  // Linear-combination settings give no context, which turns off user-term lookup and makes
  // allowsSingleton true.
  m_var = (m_settings != nullptr && !m_settings->isLinC()) ? m_settings : nullptr;
  m_lastKind = REDUCED_NOTHING;
  m_result = nullptr;
  m_nodes->clear();
}

void CFEParser::syntaxError(const char*) {
  m_nodes->deleteNodes();
  m_result = nullptr;
  m_status = PARSE_SYNTAX_ERROR;
  // The error points at the start of the token that could not be shifted.
  m_errorPos = m_tokenStart;
}

int32_t CFEParser::nextToken() {
  skipBlanks();
  m_tokenStart = m_pos;
  if (m_text == nullptr || m_text[m_pos] == '\0') return 0;

  // User terms are tried before keywords, so a user term named like a keyword wins; numbers are
  // tried only when no word matched.
  if (m_var != nullptr) {
    const CDynArray& userTerms = static_cast<const CBasicSettings*>(m_var)->m_userTerms;
    for (int32_t i = 0; i < userTerms.m_nSize; ++i) {
      const CNamedItem* item = namedItemAt(userTerms, i);
      for (char** name = item->m_names; *name != nullptr; ++name) {
        if (matchWord(*name)) {
          // The code is the user term's index in m_userTerms, the index EUserTerm::m_index keeps.
          m_tokenValue.code = i;
          return TOK_USERTERM;
        }
      }
    }
  }

  for (const Keyword& keyword : keywords) {
    if (matchWord(keyword.text)) {
      m_tokenValue.code = keyword.value;
      return keyword.token;
    }
  }

  int32_t length = 0;
  // For "2big" the stretch is "2big", sscanf reads 2 with length 1, but 'b' follows, so no number
  // is taken and '2' comes back as a one-byte token.
  if (readNumber(m_text + m_pos, &m_tokenValue.number, &length) && !isLetter(m_text[m_pos + length])) {
    m_pos += length;
    return TOK_NUM;
  }
  // Any other byte, such as '(' or '-', is its own token; bytes above 127 come out negative
  // through signed char.
  return static_cast<signed char>(m_text[m_pos++]);
}

bool CFEParser::allowsLinguistic() const { return m_settings == nullptr || m_var != nullptr; }

bool CFEParser::allowsSingleton() const { return m_var == nullptr; }

bool CFEParser::allowsSign() const {
  return m_var == nullptr || static_cast<const CBasicSettings*>(m_var)->m_symmetric != 0;
}

ELingExpr* CFEParser::addNode(ELingExpr* node) {
  m_nodes->append(node);
  return node;
}

ELingExpr* CFEParser::combine(ELingExpr* left, int32_t op, ELingExpr* right) {
  // The new binary node owns both operands, so they leave the pending list; otherwise deleteNodes
  // after a later error would delete them once directly and again through the binary node's
  // destructor.
  m_nodes->removeEqual(right);
  m_nodes->removeEqual(left);
  return addNode(new EBinaryExpr(left, op, right));
}

void CFEParser::hedgeReduced() {
  m_lastKind = REDUCED_HEDGE;
  // The next nextToken call overwrites m_tokenValue, so the hedge's code is kept here.
  m_savedValue = m_tokenValue;
}
