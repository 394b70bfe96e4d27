/*
 * Keeps the text, position and status shared by the parsers. setText restarts reading at 0 with
 * status OK, and matchWord consumes a word only when no letter or digit follows it.
 */
#include "baseparser.h"

#include <cstring>

namespace {

// Letters and digits as the C locale classifies them.
bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

BaseParser::BaseParser()
    : m_pos(0),
      m_tokenStart(0),
      m_text(nullptr),
      m_status(PARSE_OK),
      m_errorPos(0),
      m_tokenValue(),
      m_lookahead(NO_LOOKAHEAD) {}

void BaseParser::setText(const char* text) {
  m_pos = 0;
  m_text = text;
  m_status = PARSE_OK;
}

bool BaseParser::matchWord(const char* word) {
  if (m_text == nullptr) return false;
  const char* at = m_text + m_pos;
  if (word[0] != '\0' && at[0] != word[0]) return false;
  const size_t length = std::strlen(word);
  // A match means at holds length characters, so at[length] is at worst the terminator; "ve" fails
  // on "very" but takes "ve x".
  if (std::strncmp(at, word, length) != 0 || isLetterOrDigit(at[length])) return false;
  m_pos += static_cast<int32_t>(length);
  return true;
}

void BaseParser::skipBlanks() {
  if (m_text == nullptr) return;
  while (isBlank(m_text[m_pos])) ++m_pos;
}

bool BaseParser::isBlank(char c) { return c == ' ' || c == '\t'; }
