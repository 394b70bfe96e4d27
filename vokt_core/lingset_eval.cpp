// Term texts of the settings: the word matchers, the left-to-right term
// evaluator and the decompositions into CLingTerm.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "feparser.h"
#include "lingexpr.h"
#include "lingset.h"
#include "lingset_samples.h"
#include "textutil.h"

namespace {

// Matcher results from this value on denote the built-in words of the scale,
// so only the first MATCHED_LIST_LIMIT entries of a settings list are matched.
const int BUILTIN_BASE = MATCHED_LIST_LIMIT;

// Matches `name` at the cursor as a whole word (followed by a blank or the
// end); on a match the cursor moves past the name and one following blank.
bool matchWord(char*& cursor, const char* name) {
  if (*cursor != *name) return false;
  const size_t length = std::strlen(name);
  if (length == 0 || std::strncmp(cursor, name, length) != 0) return false;
  const char after = cursor[length];
  if (after != '\0' && !isBlankByte(after)) return false;
  cursor += length;
  if (*cursor) ++cursor;
  return true;
}

// The first entry (in index order, names in order) of a settings list whose
// name matches at the cursor, or -1.
int matchListWord(CDynArray& list, char*& cursor) {
  const int count = list.m_nSize < MATCHED_LIST_LIMIT ? list.m_nSize : MATCHED_LIST_LIMIT;
  for (int i = 0; i < count; ++i)
    for (char** name = namedItemAt(list, i)->m_names; *name; ++name)
      if (matchWord(cursor, *name)) return i;
  return -1;
}

// The first scale word (long name, then short name) matching at the cursor,
// in the given order (table order when null), as BUILTIN_BASE + its index.
int matchScaleWord(const CScaleWord* words, const int* order, int count, char*& cursor) {
  for (int n = 0; n < count; ++n) {
    const int i = order ? order[n] : n;
    if (matchWord(cursor, words[i].longName) || matchWord(cursor, words[i].shortName))
      return BUILTIN_BASE + i;
  }
  return -1;
}

// One operand of a term text: the matched term, its prefix sign and its
// prefix operator (matcher results, -1 for none).
struct Operand {
  int term = -1;
  int sign = 0;
  int oper = -1;
};

// The working text of the evaluator and the decomposition: a canonically
// spaced copy of the term text and a cursor into it.
class TermReader {
 public:
  TermReader(CBasicSettings& settings, const char* text)
      : m_settings(settings), m_text(normaliseSpacing(text ? text : "")), m_cursor(m_text.get()) {}

  char* text() const { return m_text.get(); }
  char peek() const { return *m_cursor; }
  bool atEnd() const { return *m_cursor == '\0'; }
  bool startsWith(const char* word) const { return std::strncmp(m_cursor, word, std::strlen(word)) == 0; }
  int position() const { return static_cast<int>(m_cursor - m_text.get()); }

  // Moves over n characters and then over one blank; stops at the end.
  void skip(size_t n) {
    for (; n > 0 && *m_cursor; --n) ++m_cursor;
    if (isBlankByte(*m_cursor)) ++m_cursor;
  }
  void moveTo(char* p) { m_cursor = p; }

  [[noreturn]] void fail(const char* message) const { fail(message, position()); }
  [[noreturn]] void fail(const char* message, int position) const {
    throw new ESyntax(message, position, m_text.get());
  }

  int matchBinaryOper() { return m_settings.matchBinaryOper(m_cursor); }

  // A term word, or else a sign, a prefix operator and a term word. A sign
  // before the operator is written in front of the term word ('-ve sm' is
  // read as ve with '-sm').
  Operand readOperand() {
    Operand op;
    op.term = m_settings.matchTerm(m_cursor);
    if (op.term >= 0) return op;
    if (*m_cursor == '+') {
      op.sign = 1;
      ++m_cursor;
    }
    if (*m_cursor == '-') {
      op.sign = -1;
      ++m_cursor;
    }
    if (isBlankByte(*m_cursor)) ++m_cursor;
    op.oper = m_settings.matchUnaryOper(m_cursor);
    const char next = *m_cursor;
    if ((next == '+' && op.sign < 0) || (next == '-' && op.sign > 0)) fail("bad sign");
    if (next != '+' && next != '-' && op.sign != 0) *--m_cursor = op.sign < 0 ? '-' : '+';
    op.term = m_settings.matchTerm(m_cursor);
    return op;
  }

 private:
  CBasicSettings& m_settings;
  std::unique_ptr<char[]> m_text;
  char* m_cursor;
};

// Scale hedge of a prefix operator, or none.
int scaleHedge(int oper) { return oper >= BUILTIN_BASE ? oper - BUILTIN_BASE : HEDGE_NONE; }

// The term evaluator: reads operands left to right and combines them level
// by level. Every set it holds is released when it stops with an error.
class TermEvaluator {
 public:
  TermEvaluator(CBasicSettings& settings, const char* text, int points)
      : m_settings(settings), m_reader(settings, text), m_points(points), m_level(1) {
    // Level 0 is the scratch slot; each '(' opens one level more.
    size_t depth = 2;
    for (const char* p = m_reader.text(); *p; ++p)
      if (*p == '(') ++depth;
    m_slot.assign(depth, nullptr);
    m_pending.assign(depth, -1);
  }

  ~TermEvaluator() {
    for (CFuzzyDiscreteSet* set : m_slot) delete set;
  }

  TermEvaluator(const TermEvaluator&) = delete;
  TermEvaluator& operator=(const TermEvaluator&) = delete;

  CFuzzyDiscreteSet* run() {
    if (m_reader.atEnd()) m_reader.fail("atomic term expected");
    Operand last;
    do {
      while (m_reader.peek() == '(') {
        m_pending[++m_level] = -1;
        m_reader.skip(1);
      }
      last = m_reader.readOperand();
      store(meaning(last).release());
      closeParentheses();
      int connective = -1;
      if (!m_reader.atEnd()) {
        connective = m_reader.matchBinaryOper();
        if (connective < 0) m_reader.fail("connective expected");
      } else if (m_level != 1) {
        m_reader.fail("missing right parenthesis");
      }
      fold(connective);
    } while (!m_reader.atEnd());
    // A connective that ends the text inside parentheses leaves them open.
    if (m_level != 1) m_reader.fail("missing right parenthesis");

    std::unique_ptr<CFuzzyDiscreteSet> result(take(1));
    if (m_settings.m_symmetric == 1 && last.oper == 0) keepNegatedHalf(*result, last.sign);
    setContext(*result);
    result->clearTemporary();
    return result.release();
  }

 private:
  CFuzzyDiscreteSet* take(int slot) {
    CFuzzyDiscreteSet* set = m_slot[slot];
    m_slot[slot] = nullptr;
    return set;
  }

  // The result lies on the context [low, high].
  void setContext(CFuzzyDiscreteSet& set) const {
    const CInterval context = m_settings.context();
    if (set.m_universe->m_dim == 1) {
      set.m_universe->m_bounds[0] = context;
      return;
    }
    CUniverse* universe = new CUniverse(context.low, context.high, 1);
    delete set.m_universe;
    set.m_universe = universe;
  }

  // An operand goes to its level's slot, or to the scratch slot when the
  // level waits for the right operand of a connective.
  void store(CFuzzyDiscreteSet* set) { m_slot[m_pending[m_level] == -1 ? m_level : 0] = set; }

  std::unique_ptr<CFuzzyDiscreteSet> meaning(const Operand& op) {
    CTermSamples samples;
    if (op.term >= BUILTIN_BASE) {
      std::unique_ptr<CFuzzySet> scaleSet(m_settings.termSet(op.term - BUILTIN_BASE, scaleHedge(op.oper)));
      samples = sampleTermSet(*scaleSet, m_points);
    } else if (op.term >= 0) {
      samples = sampleTermSet(*static_cast<CFuzzySet*>(namedItemAt(m_settings.m_userTerms, op.term)->m_item),
                              m_points);
    } else if (m_reader.startsWith("about")) {
      samples = aboutMeaning();
    } else if (m_reader.startsWith("undef") || m_reader.startsWith("ignor")) {
      m_reader.skip(5);
      const CFuzzyQuadraticSet everywhere(0, 0, 0, 1, 1, 1, 0, 1);
      samples = sampleTermSet(everywhere, m_points);
    } else {
      m_reader.fail("atomic term expected");
    }
    // A user term's set may come with degrees outside [0, 1] (parameters of a
    // rule file are not checked), and "about" on a context of zero width with
    // undefined ones; the operators cannot take such degrees.
    if (!samples.inUnitRange) m_reader.fail("membership degree outside [0, 1]");
    std::unique_ptr<CFuzzyDiscreteSet> set = std::move(samples.set);
    if (op.oper >= 0 && op.oper < BUILTIN_BASE) {
      C1ArgOper* oper = static_cast<C1ArgOper*>(namedItemAt(m_settings.m_unaryOpers, op.oper)->m_item);
      set->markTemporary();
      CFuzzyDiscreteSet* applied = oper->apply(set.get());
      set.release();
      set.reset(applied);
    }
    return set;
  }

  // "about" and the number after it; the number must lie in the context.
  CTermSamples aboutMeaning() {
    const int afterAbout = m_reader.position() + 5;
    char* number = m_reader.text() + afterAbout;
    char* end = number;
    const ClassicNumbers classic;
    const double x = std::strtod(number, &end);
    if (!(x >= m_settings.low() && x <= m_settings.high()))
      m_reader.fail("fuzzy number out of context", afterAbout);
    m_reader.moveTo(end);
    m_reader.skip(0);
    std::unique_ptr<CFuzzySet> about(m_settings.aboutSet(x));
    return sampleTermSet(*about, m_points);
  }

  // The level's slot combined with the scratch slot by connective k.
  CFuzzyDiscreteSet* combineLevel(int level, int k) {
    if (k >= BUILTIN_BASE) m_reader.fail("no linguistic connective expected");
    CFuzzyDiscreteSet* left = m_slot[level];
    CFuzzyDiscreteSet* right = m_slot[0];
    if (!(*left->m_universe == *right->m_universe) || left->m_totalMembNum != right->m_totalMembNum)
      m_reader.fail("operands on different universes");
    C2ArgOper* oper = static_cast<C2ArgOper*>(namedItemAt(m_settings.m_binaryOpers, k)->m_item);
    left->markTemporary();
    right->markTemporary();
    CFuzzyDiscreteSet* combined = oper->combine(left, right);
    m_slot[level] = m_slot[0] = nullptr;
    return combined;
  }

  void closeParentheses() {
    while (m_reader.peek() == ')') {
      if (m_level == 1) m_reader.fail("too much right parentheses");
      const int k = m_pending[m_level];
      CFuzzyDiscreteSet* group = k >= 0 ? combineLevel(m_level, k) : take(m_level);
      --m_level;
      store(group);
      m_reader.skip(1);
    }
  }

  // Applies the level's pending connective, then makes `connective` pending.
  void fold(int connective) {
    const int k = m_pending[m_level];
    if (k >= 0) m_slot[m_level] = combineLevel(m_level, k);
    m_pending[m_level] = connective;
  }

  // On a symmetric context a negated last operand keeps one half: the upper
  // half, or the lower one with a minus sign.
  static void keepNegatedHalf(CFuzzyDiscreteSet& set, int sign) {
    const int32_t n = set.m_totalMembNum;
    const int32_t half = n / 2;
    const int32_t from = sign == -1 ? half : 0;
    const int32_t to = sign == -1 ? n : half;
    for (int32_t i = from; i < to; ++i) set.m_membDeg[i] = 0;
  }

  CBasicSettings& m_settings;
  TermReader m_reader;
  const int32_t m_points;
  int m_level;
  std::vector<CFuzzyDiscreteSet*> m_slot;
  std::vector<int> m_pending;
};

}  // namespace

// ---- word matchers ----

int CBasicSettings::matchTerm(char*& cursor) { return matchListWord(m_userTerms, cursor); }

int CBasicSettings::matchUnaryOper(char*& cursor) { return matchListWord(m_unaryOpers, cursor); }

int CBasicSettings::matchBinaryOper(char*& cursor) { return matchListWord(m_binaryOpers, cursor); }

int CLinguisticSettings::matchTerm(char*& cursor) {
  const int i = matchScaleWord(scaleTypeWords, nullptr, SCALE_TYPE_COUNT, cursor);
  return i >= 0 ? i : CBasicSettings::matchTerm(cursor);
}

int CLinguisticSettings::matchUnaryOper(char*& cursor) {
  const int i = matchScaleWord(scaleHedgeWords, scaleHedgeSearchOrder, SCALE_HEDGE_COUNT, cursor);
  return i >= 0 ? i : CBasicSettings::matchUnaryOper(cursor);
}

int CLinguisticSettings::matchBinaryOper(char*& cursor) {
  const int i = matchScaleWord(scaleConnectiveWords, nullptr, SCALE_CONNECTIVE_COUNT, cursor);
  return i >= 0 ? i : CBasicSettings::matchBinaryOper(cursor);
}

// ---- evaluation and decomposition ----

CFuzzyDiscreteSet* CBasicSettings::parse(const char* text, int points) {
  TermEvaluator evaluator(*this, text, points);
  return evaluator.run();
}

int CBasicSettings::parseLingTerm(const char* text, CLingTerm* term) {
  TermReader reader(*this, text);
  term->m_sign = 0;
  int result = -1;
  while (!reader.atEnd()) {
    const Operand op = reader.readOperand();
    if (op.term < 0) break;
    if (op.term >= BUILTIN_BASE) {
      term->m_term = op.term - BUILTIN_BASE;
      term->m_hedge = scaleHedge(op.oper);
      result = 0;
    }
  }
  // Types 8..11 are the minus forms; the type modulo 4 is the atomic term.
  if (term->m_term > 7) term->m_sign = -1;
  term->m_term %= 4;
  return result;
}

ESyntax* CSettings::validate(const char* text) {
  std::unique_ptr<ELingExpr> root(m_parser->parse(text ? text : ""));
  if (m_parser->m_status == PARSE_OK) {
    try {
      root->check();
    } catch (ESyntax* error) {
      return error;
    }
    return nullptr;
  }
  return new ESyntax(m_parser->m_status == PARSE_SIGN_REFUSED ? "negative term is not allowed in this context"
                                                              : "parse error",
                     m_parser->m_errorPos, text);
}

bool CSettings::parseTerm(const char* text, CLingTerm& term) {
  std::unique_ptr<ELingExpr> root(m_parser->parse(text ? text : ""));
  term.m_term = TERM_NOT_DECOMPOSED;
  term.m_userIndex = -1;
  term.m_hedge = HEDGE_NONE;
  if (m_parser->m_status == PARSE_OK) {
    root->toLingTerm(term);
    return true;
  }
  // A text that ends after a hedge still tells the hedge.
  if (m_parser->m_lastKind == REDUCED_HEDGE) term.m_hedge = m_parser->m_savedValue.code;
  return false;
}

char* CBasicSettings::termText(const CLingTerm& term, char* buffer) {
  if (term.m_term == TERM_USER)
    std::strcpy(buffer, namedItemAt(m_userTerms, term.m_userIndex)->m_names[0]);
  else
    term.getName(buffer);
  return buffer;
}

char* CBasicSettings::mergeTermText(char* buffer, const char* text) {
  CLingTerm merged;
  CLingTerm given;
  parseTerm(buffer, merged);
  parseTerm(text, given);
  if (given.m_term != TERM_NOT_DECOMPOSED) {
    merged.m_term = given.m_term;
    merged.m_userIndex = given.m_userIndex;
    merged.m_sign = given.m_sign;
  }
  if (given.m_hedge != HEDGE_NONE) merged.m_hedge = given.m_hedge;
  return termText(merged, buffer);
}
