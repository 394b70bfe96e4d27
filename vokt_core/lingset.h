#ifndef LINGSET_H
#define LINGSET_H

// Linguistic terms and the settings that give a variable its vocabulary,
// its context and its linguistic scale. The terms and the settings are in
// lingset.cpp, the scale in lingset_scale.cpp, the approximation and the
// order of term texts on it in lingset_approx.cpp, the linear combinations in
// lingset_linc.cpp, the term evaluator in lingset_eval.cpp and the
// recursive-descent reader in lingset_canonical.cpp.

#include "array.h"
#include "esyntax.h"
#include "fuzzyset.h"
#include "opers.h"
#include "universe.h"

class CFEParser;

// Atomic term codes and special forms of CLingTerm::m_term.
enum {
  TERM_SMALL = 0,
  TERM_MEDIUM = 1,
  TERM_BIG = 2,
  TERM_ZERO = 3,
  TERM_UNDEF = -2,
  TERM_USER = -3,
  TERM_COMPOUND = -4,
  TERM_ABOUT = -5,
  TERM_IGNOR = -6,
  TERM_NOT_DECOMPOSED = -10
};

// Hedge codes of CLingTerm::m_hedge: the scale's hedges 0..7 and the negation.
enum {
  HEDGE_NONE = -1,
  HEDGE_EX = 0,
  HEDGE_SI = 1,
  HEDGE_VE = 2,
  HEDGE_RA = 3,
  HEDGE_ML = 4,
  HEDGE_RO = 5,
  HEDGE_QR = 6,
  HEDGE_VR = 7,
  HEDGE_NOT = 8
};

// One built-in word of the scale with its two spellings.
struct CScaleWord {
  const char* shortName;
  const char* longName;
};

const int SCALE_HEDGE_COUNT = 8;
const int SCALE_TYPE_COUNT = 12;
const int SCALE_CONNECTIVE_COUNT = 2;

// Indexed by hedge code.
extern const CScaleWord scaleHedgeWords[SCALE_HEDGE_COUNT];
// Indexed by term type: sm, me, bi, ze, then the same with '+' and with '-'.
extern const CScaleWord scaleTypeWords[SCALE_TYPE_COUNT];
// The scale's own connectives, "land" and "lor".
extern const CScaleWord scaleConnectiveWords[SCALE_CONNECTIVE_COUNT];
// Hedge codes in the order their words are tried: "very roughly" before "very".
extern const int scaleHedgeSearchOrder[SCALE_HEDGE_COUNT];

// One evaluative linguistic expression in decomposed form.
class CLingTerm {
 public:
  int m_term;       // atomic term code or special form
  int m_userIndex;  // user-term index when m_term is TERM_USER
  int m_hedge;      // hedge code
  double m_coef1;   // left hedge coefficient of a scale entry
  double m_coef2;   // right hedge coefficient of a scale entry
  int m_sign;       // -1, 0 or +1

  CLingTerm();
  CLingTerm(int term, int hedge, double coef1, double coef2);
  virtual ~CLingTerm();

  // Writes the abbreviation (at most 10 characters plus the terminator);
  // returns -1 when the term or the hedge code is unknown, else 0.
  virtual int getName(char* out) const;

  bool lessThan(const CLingTerm& b) const;
  bool equals(const CLingTerm& b) const;
  // 0 same, 1 or 2 by hedge rank, 100 incomparable.
  int compare(const CLingTerm& b) const;
  // Lower is more specific; -1 for a combination without a rank.
  int specificityRank() const;

  // Order of the hedges ex, si, ve, none, ra, ml, ro, qr, vr, no.
  static int hedgeRank(int hedge);
};

// One entry of a settings list: alternative names and the owned object.
struct CNamedItem {
  char** m_names;  // null-terminated; strdup'ed names in a new[] array
  void* m_item;    // CFuzzySet*, C1ArgOper* or C2ArgOper*, by list
};

// Entry `index` of a settings list.
inline CNamedItem* namedItemAt(const CDynArray& list, int index) {
  return static_cast<CNamedItem*>(list.at(index));
}

// Frees every name of a list of the form of CNamedItem::m_names, then the list.
void freeNames(char** names);

class CBasicSettings;

class CSettings {
 public:
  CUniverse m_mainUniv;  // the context [low, high]
  CFEParser* m_parser;   // owned

  CSettings(double low, double high);

  // The settings keyword as a new heap copy released with free.
  virtual char* typeName() = 0;
  virtual ~CSettings();
  virtual bool isLinC();
  // Null when the text is an admissible term, else an error record owned by the caller.
  virtual ESyntax* validate(const char* text);

  // Decomposes a simple term; false when the parser refused the text.
  bool parseTerm(const char* text, CLingTerm& term);

  // The context [low, high]: dimension 0 of the main universe.
  CInterval& context() { return m_mainUniv.bound(0); }
  const CInterval& context() const { return m_mainUniv.bound(0); }

  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;
};

// Settings of a Takagi-Sugeno succedent: terms are linear combinations.
class CLinCSettings : public CSettings {
 public:
  CLinCSettings(double low, double high);

  char* typeName() override;
  ~CLinCSettings() override;
  bool isLinC() override;
  // Reads the text (compacted in place) into coef[0..n]; returns coef.
  virtual double* parse(char* text, double* coef, int n);
};

// Reads the input index after an 'x' or 'X' at the cursor.
int readIndex(char*& cursor);

// The word matchers of the term evaluator see only this many first entries
// of each settings list: their results from 100 on are the scale's own words.
const int MATCHED_LIST_LIMIT = 100;

class CBasicSettings : public CSettings {
 public:
  CDynArray m_userTerms;    // CNamedItem*, item CFuzzySet*
  CDynArray m_unaryOpers;   // CNamedItem*, item C1ArgOper*; entry 0 the negation
  CDynArray m_binaryOpers;  // CNamedItem*, item C2ArgOper*; entries "and", "or"
  int m_symmetric;          // 1 when the context is [-c, c]

  // State of the recursive-descent reader.
  int m_parsePos;
  const char* m_parseText;
  bool m_blankSeen;
  bool m_echoOn;
  char* m_echoBuffer;
  CLingTerm* m_parseTarget;

  CBasicSettings(double low, double high);

  char* typeName() override;
  ~CBasicSettings() override;
  bool isLinC() override;

  // Meaning of a term text sampled at `points` points over the context.
  virtual CFuzzyDiscreteSet* parse(const char* text, int points);
  // Set of a built-in scale term on the normalised scale; none here.
  virtual CFuzzySet* termSet(int type, int hedge);
  // Fuzzy number around x on the normalised scale.
  virtual CFuzzyQuadraticSet* aboutSet(double x);
  virtual int parseLingTerm(const char* text, CLingTerm* term);
  // Appends copies of the user terms of `other` built on this context.
  virtual int importUserTerms(CBasicSettings* other);
  // The user term in which x has the highest degree; false when there is
  // none, or when x is NaN.
  virtual bool bestUserTerm(double x, CLingTerm* out);
  virtual int matchTerm(char*& cursor);
  virtual int matchUnaryOper(char*& cursor);
  virtual int matchBinaryOper(char*& cursor);
  virtual char* canonicalText(const char* text);
  virtual void echoToken(const char* text, int length);
  virtual bool parseExpression();
  virtual bool parsePrimary();
  virtual bool parseSignedTerm();
  virtual bool parseHedge();
  virtual bool parseConnective();
  virtual bool parseAtomic();

  char* termText(const CLingTerm& term, char* buffer);
  char* mergeTermText(char* buffer, const char* text);
  bool matchToken(const char* token, bool blankBefore, bool delimiterAfter, bool echo);
  bool atEnd();
  void beginParse(const char* text);
  int skipParseBlanks();
  static bool isTokenEnd(char c);

  double low() const { return context().low; }
  double high() const { return context().high; }
  // The degree of x in user term i, with x moved into the universe the term
  // was made on (x not NaN).
  double userTermDegree(int i, double x) const;

 protected:
  // A quadratic set with the given parameters; the parameters are taken as
  // they are (a mirrored scale term may lie outside its universe).
  static CFuzzyQuadraticSet* newQuadratic(const double q[6], double univLow, double univHigh);
};

class CTriangSettings : public CBasicSettings {
 public:
  CTriangSettings(double low, double high);

  char* typeName() override;
  ~CTriangSettings() override;
};

// The four parameters of the linguistic scale, in member order.
struct CScaleParams {
  double m_smc2;
  double m_bic1;
  double m_mea1;
  double m_centOfTerms;
};

// The scale of new linguistic settings.
const CScaleParams defaultScaleParams = {0.05, 0.94, 0.304, 0.4};

const int SCALE_ENTRY_COUNT = 25;

class CLinguisticSettings : public CBasicSettings {
 public:
  CDynArray m_lingTerms;      // the 25 scale entries, CLingTerm*, owned
  double m_smc2;              // right end of the kernel of small
  double m_bic1;              // left end of the kernel of big
  double m_mea1;              // left end of the support of medium
  double m_centOfTerms;       // centre of the scale
  double m_termParams[4][6];  // quadratic parameters of sm, me, bi, ze on [0, 1]

  CLinguisticSettings(double low, double high);

  char* typeName() override;
  ~CLinguisticSettings() override;
  // Throws the integer 1 for a type above 2 on a context starting at 0;
  // throws an ESyntax* for a (term, hedge) pair without a scale entry and
  // for scale parameters that give no finite set.
  CFuzzySet* termSet(int type, int hedge) override;
  int matchTerm(char*& cursor) override;
  int matchUnaryOper(char*& cursor) override;
  int matchBinaryOper(char*& cursor) override;
  bool parseHedge() override;
  bool parseConnective() override;
  bool parseAtomic() override;
  // A representative point of a decomposed built-in term on the normalised
  // scale, without its sign; fails as termSet does for its term and hedge.
  virtual double typicalValue(const CLingTerm& term);
  // The scale term that best describes the crisp value x; `mode` chooses the
  // candidate hedges. Returns 0.
  virtual int approximate(double x, CLingTerm* out, int mode);
  // The same with fewer hedges, and the user terms as further candidates.
  virtual int approximateWithUserTerms(double x, CLingTerm* out, int mode);
  // 1 when the term text a lies before b on the scale, 0 when it does not,
  // -1 when either is no valid term or the order cannot be decided.
  virtual int compareTexts(const char* a, const char* b);

  void deriveTermParams();
  void computeHedgeCoefficients();
  void setScaleParams(const CScaleParams& params);
  CScaleParams getScaleParams() const;
  int updateSymmetric();

  // The first scale entry with this term and hedge, or null.
  const CLingTerm* findEntry(int term, int hedge);
};

#endif
