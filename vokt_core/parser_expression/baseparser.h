#ifndef BASEPARSER_H
#define BASEPARSER_H

// Text, position, status and whole-word matching shared by the parsers.

#include <cstdint>

// Semantic value of a token: a keyword's code, a user term's index or a number.
union CTokenValue {
  int32_t code;
  double number;
};

// Parser status (BaseParser::m_status).
enum { PARSE_SYNTAX_ERROR = 0, PARSE_OK = 1, PARSE_SIGN_REFUSED = 2 };

// Lookahead marker when no token is held.
const int32_t NO_LOOKAHEAD = -2;

class BaseParser {
 public:
  int32_t m_pos;         // current position in m_text
  int32_t m_tokenStart;  // where the last token began
  const char* m_text;    // not owned; null before the first setText
  int32_t m_status;      // PARSE_OK, PARSE_SYNTAX_ERROR or PARSE_SIGN_REFUSED
  int32_t m_errorPos;    // m_tokenStart when the error was reported
  CTokenValue m_tokenValue;
  int32_t m_lookahead;  // the token held, or NO_LOOKAHEAD

  BaseParser();

  virtual void setText(const char* text);

  // True when the text at m_pos is `word` followed by neither a letter nor a
  // digit; then m_pos moves past it.
  bool matchWord(const char* word);
  void skipBlanks();
  static bool isBlank(char c);

 protected:
  ~BaseParser() = default;
};

#endif
