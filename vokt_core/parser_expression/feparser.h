#ifndef FEPARSER_H
#define FEPARSER_H

// The expression parser of term texts: an LALR(1) parser with its own lexer
// that builds an ELingExpr tree.

#include <cstdint>

#include "baseparser.h"

class CExprList;
class CSettings;
class ELingExpr;

// What the parser reduced last (CFEParser::m_lastKind).
enum { REDUCED_NOTHING = -1, REDUCED_HEDGE = 0, REDUCED_ATOM = 1, REDUCED_USER_TERM = 2 };

class CFEParser final : public BaseParser {
 public:
  ELingExpr* m_result;       // root of the last accepted parse, owned by the caller
  CExprList* m_nodes;        // owned; nodes not yet owned by another node
  CSettings* m_var;          // m_settings unless they are linear-combination settings
  CSettings* m_settings;     // the settings owning this parser
  int32_t m_lastKind;        // REDUCED_*
  CTokenValue m_savedValue;  // m_tokenValue when a hedge was reduced

  explicit CFEParser(CSettings* settings);
  ~CFEParser();

  // The tree of the text, or null; m_status tells which (PARSE_OK: a tree).
  ELingExpr* parse(const char* text);

  void setText(const char* text) override;
  // Abandons the parse: deletes every pending node and records the error.
  virtual void syntaxError(const char* message);
  // The lexer: the next token, 0 at the end of the text.
  virtual int32_t nextToken();

  // 0 accepted, 1 abandoned after a syntax error, 2 parser stack exhausted.
  int32_t runParser();

  bool allowsLinguistic() const;
  bool allowsSingleton() const;
  // A minus sign needs a symmetric context.
  bool allowsSign() const;

  // Grammar actions.
  ELingExpr* addNode(ELingExpr* node);
  ELingExpr* combine(ELingExpr* left, int32_t op, ELingExpr* right);
  void hedgeReduced();

  CFEParser(const CFEParser&) = delete;
  CFEParser& operator=(const CFEParser&) = delete;
};

#endif
