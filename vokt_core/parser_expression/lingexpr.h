#ifndef LINGEXPR_H
#define LINGEXPR_H

// Parsed linguistic expressions: the trees that the expression parser builds
// from a term text.

#include <cstddef>
#include <cstdint>

class CSettings;
class CLingTerm;

// Kind codes of ELingExpr::m_kind.
enum {
  EXPR_BARE = 0,
  EXPR_SINGLETON = 1,
  EXPR_UNDEF = 4,
  EXPR_IGNOR = 5,
  EXPR_USER_TERM = 8,
  EXPR_FUZZY_TERM = 9,
  EXPR_FUZZY_NUMBER = 10,
  EXPR_ZERO_TERM = 11,
  EXPR_BINARY = 12
};

// Connective codes of EBinaryExpr::m_op.
enum { EXPR_AND = 0, EXPR_OR = 1 };

// Hedge code of a fuzzy number ("about").
const int32_t HEDGE_ABOUT = 10;

class ELingExpr {
 public:
  int32_t m_kind;
  bool m_bracketed;  // written inside parentheses

  explicit ELingExpr(int32_t kind = EXPR_BARE);
  virtual ~ELingExpr();

  // True only for this very object.
  virtual bool isSame(const ELingExpr* other) const;
  // Writes the canonical text (textLength() characters and the terminator).
  virtual char* toText(char* buffer) const;
  // Fills the fields of the term that describe this expression.
  virtual void toLingTerm(CLingTerm& term) const;
  // True when admissible in its context; otherwise throws an ESyntax*.
  virtual bool check() const;
  virtual void rescale(double newLow, double newHigh, double oldLow, double oldHigh);
  virtual void clampTo(double low, double high);
  virtual bool isWithin(double low, double high) const;

  // Length of the text toText writes, without the terminator.
  size_t textLength() const;

  ELingExpr(const ELingExpr&) = delete;
  ELingExpr& operator=(const ELingExpr&) = delete;
};

class EFuzzyExpr : public ELingExpr {
 public:
  CSettings* m_var;  // linguistic context, not owned; null when there is none

 protected:
  EFuzzyExpr(int32_t kind, CSettings* var);
};

class ETerm : public EFuzzyExpr {
 protected:
  ETerm(int32_t kind, CSettings* var);
};

class EModifTerm : public ETerm {
 public:
  int32_t m_hedge;  // -1 none, 0..7 the scale's hedges, 8 no/not, 10 about

  char* toText(char* buffer) const override;

 protected:
  EModifTerm(int32_t kind, CSettings* var, int32_t hedge);
};

class EFuzzyTerm : public EModifTerm {
 public:
  int32_t m_sign;  // -1, 0 or +1
  int32_t m_atom;  // 0 small, 1 medium, 2 big

  EFuzzyTerm(CSettings* var, int32_t hedge, int32_t atom);
  EFuzzyTerm(CSettings* var, int32_t sign, int32_t hedge, int32_t atom);

  char* toText(char* buffer) const override;
  void toLingTerm(CLingTerm& term) const override;
  bool check() const override;
};

class EZeroTerm : public EModifTerm {
 public:
  int32_t m_sign;

  explicit EZeroTerm(int32_t hedge);

  char* toText(char* buffer) const override;
  void toLingTerm(CLingTerm& term) const override;
};

class EFuzzyNumber : public EModifTerm {
 public:
  double m_value;

  EFuzzyNumber(CSettings* var, int32_t hedge, double value);

  char* toText(char* buffer) const override;
  void toLingTerm(CLingTerm& term) const override;
  bool check() const override;
  void rescale(double newLow, double newHigh, double oldLow, double oldHigh) override;
  void clampTo(double low, double high) override;
  bool isWithin(double low, double high) const override;
};

class EUserTerm : public ETerm {
 public:
  int32_t m_index;  // in the context's user-term list

  EUserTerm(CSettings* var, int32_t index);

  char* toText(char* buffer) const override;
  void toLingTerm(CLingTerm& term) const override;
};

class EBinaryExpr : public EFuzzyExpr {
 public:
  ELingExpr* m_left;   // owned
  ELingExpr* m_right;  // owned
  int32_t m_op;        // EXPR_AND or EXPR_OR

  // Takes ownership of both operands.
  EBinaryExpr(ELingExpr* left, int32_t op, ELingExpr* right);
  ~EBinaryExpr() override;

  char* toText(char* buffer) const override;
  void toLingTerm(CLingTerm& term) const override;
};

class ESpecialExpr : public ELingExpr {
 protected:
  explicit ESpecialExpr(int32_t kind);
};

class EUndefExpr : public ESpecialExpr {
 public:
  EUndefExpr();

  char* toText(char* buffer) const override;
  void toLingTerm(CLingTerm& term) const override;
};

class EIgnorExpr : public ESpecialExpr {
 public:
  EIgnorExpr();

  char* toText(char* buffer) const override;
  void toLingTerm(CLingTerm& term) const override;
};

class ESingletonExpr : public ELingExpr {
 public:
  double m_value;

  explicit ESingletonExpr(double value);

  char* toText(char* buffer) const override;
  void rescale(double newLow, double newHigh, double oldLow, double oldHigh) override;
  void clampTo(double low, double high) override;
  bool isWithin(double low, double high) const override;
};

#endif
