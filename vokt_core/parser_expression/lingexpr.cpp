/*
 * Implements the nodes of parsed term expressions: each leaf writes its canonical text, fills a
 * CLingTerm, checks itself against its variable's context and, for numeric leaves, rescales or
 * clamps its value. Binary nodes own their operands. Writing and deleting a tree use an explicit
 * stack or tree rotations, so tree depth never turns into call depth. TextSink lets one walk
 * either write the text or, given no buffer, only count it, so textLength and toText come from the
 * same code.
 */
#include "lingexpr.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "esyntax.h"
#include "lingset.h"
#include "textutil.h"
#include "universe.h"

namespace {

const char* signText(int32_t sign) { return sign == -1 ? "-" : sign == 1 ? "+" : ""; }

// Long name of an atomic term 0 small, 1 medium, 2 big, 3 zero.
const char* atomText(int32_t atom) {
  // An atom outside TERM_SMALL..TERM_ZERO writes nothing but still leaves a terminated string.
  return atom >= TERM_SMALL && atom <= TERM_ZERO ? scaleTypeWords[atom].longName : "";
}

// Copies the terminator and returns a pointer to it, so chained calls each overwrite the previous
// terminator.
char* append(char* at, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(at, text, length + 1);
  return at + length;
}

// The hedge word and its blank; nothing for no hedge or an unknown code.
char* appendHedge(char* at, int32_t hedge) {
  // A negation is written as "no ", one of the two words the lexer reads as code 8.
  if (hedge == HEDGE_ABOUT) return append(at, "about ");
  if (hedge == HEDGE_NOT) return append(at, "no ");
  if (hedge >= 0 && hedge < SCALE_HEDGE_COUNT)
    return append(append(at, scaleHedgeWords[hedge].longName), " ");
  *at = '\0';
  return at;
}

char* appendNumber(char* at, double value) {
  const ClassicNumbers classic;
  // "%g" keeps six significant digits: 0.25 gives "0.25", 1234567 gives "1.23457e+06".
  return at + std::sprintf(at, "%g", value);
}

// Text of an atomic term with its sign and hedge.
void writeAtomicTerm(char* buffer, int32_t sign, int32_t hedge, int32_t atom) {
  // Sign +1 with HEDGE_ABOUT writes "+", then "about ", then the atom's long name.
  append(appendHedge(append(buffer, signText(sign)), hedge), atomText(atom));
}

void setAtomicTerm(CLingTerm& term, int32_t sign, int32_t hedge, int32_t atom) {
  term.m_term = atom;
  term.m_hedge = hedge;
  term.m_sign = sign;
}

// First name of user term `index` of the context, or null without a context.
const char* userTermName(const CSettings* var, int32_t index) {
  if (var == nullptr) return nullptr;
  const CDynArray& userTerms = static_cast<const CBasicSettings*>(var)->m_userTerms;
  const CNamedItem* item = namedItemAt(userTerms, index);
  // An item with no names yields "", not null, so null means only "no context".
  return item->m_names[0] != nullptr ? item->m_names[0] : "";
}

const EBinaryExpr* asBinary(const ELingExpr* expr) { return dynamic_cast<const EBinaryExpr*>(expr); }

// Receives the pieces of an expression's text: writes them into a buffer, or
// only counts them when there is none.
class TextSink {
 public:
  explicit TextSink(char* out) : m_out(out), m_length(0) {}

  size_t length() const { return m_length; }

  void put(const char* piece) {
    if (m_out != nullptr) append(m_out + m_length, piece);
    m_length += std::strlen(piece);
  }

  void putLeaf(const ELingExpr& leaf) {
    if (m_out != nullptr) {
      char* at = m_out + m_length;
      *at = '\0';
      leaf.toText(at);
      m_length += std::strlen(at);
    } else {
      m_length += leafLength(leaf);
    }
  }

 private:
  static size_t leafLength(const ELingExpr& leaf) {
    // A user term's name has no fixed length, so it is measured directly instead of written into
    // the 64-byte scratch buffer.
    if (const EUserTerm* user = dynamic_cast<const EUserTerm*>(&leaf)) {
      const char* name = userTermName(user->m_var, user->m_index);
      return name != nullptr ? std::strlen(name) : 0;
    }
    // Every other leaf writes a sign, a hedge, a word and a number at most.
    char text[64] = "";
    leaf.toText(text);
    return std::strlen(text);
  }

  char* m_out;
  size_t m_length;
};

// Writes the text of a tree in order, without recursion, so that a long
// chain of connectives cannot exhaust the call stack.
void writeText(const ELingExpr& root, TextSink& sink) {
  struct Pending {
    const EBinaryExpr* node;
    bool leftDone;
  };
  std::vector<Pending> pending;
  const ELingExpr* next = &root;
  for (;;) {
    // For "(a and b) or c": push the or node, write "(", push the and node, write a; pop back to
    // write " and " and b, then ")"; back at the or node write " or " and c, then the stack
    // empties.
    for (const EBinaryExpr* binary = asBinary(next); binary != nullptr; binary = asBinary(next)) {
      if (binary->m_bracketed) sink.put("(");
      pending.push_back({binary, false});
      next = binary->m_left;
    }
    sink.putLeaf(*next);
    for (;;) {
      if (pending.empty()) return;
      Pending& top = pending.back();
      if (!top.leftDone) {
        top.leftDone = true;
        // An op that is neither connective writes two blanks.
        sink.put(top.node->m_op == EXPR_AND ? " and " : top.node->m_op == EXPR_OR ? " or " : "  ");
        next = top.node->m_right;
        break;
      }
      if (top.node->m_bracketed) sink.put(")");
      pending.pop_back();
    }
  }
}

// Deletes a tree without recursion: left-leaning chains are rotated into
// right-leaning ones and consumed from the top.
void deleteTree(ELingExpr* root) {
  ELingExpr* node = root;
  // For ((a and b) and c): the root's left is binary, so b becomes the root's left and the root
  // becomes the right of (a and …), the new top. Then a is deleted and the walk moves right; b is
  // deleted and the walk moves to c, which ends it.
  while (node != nullptr) {
    EBinaryExpr* binary = dynamic_cast<EBinaryExpr*>(node);
    if (binary == nullptr) {
      delete node;
      return;
    }
    ELingExpr* left = binary->m_left;
    if (EBinaryExpr* leftBinary = dynamic_cast<EBinaryExpr*>(left)) {
      binary->m_left = leftBinary->m_right;
      leftBinary->m_right = binary;
      node = leftBinary;
    } else {
      delete left;
      // Both children are nulled before the delete, so the destructor's deleteTree calls get null
      // and do nothing; otherwise the operands would be freed twice.
      binary->m_left = nullptr;
      node = binary->m_right;
      binary->m_right = nullptr;
      delete binary;
    }
  }
}

void rescaleValue(double& value, double newLow, double newHigh, double oldLow, double oldHigh) {
  // Reorders the bounds so interpolate gets the old interval before the new one.
  value = interpolate(value, oldLow, oldHigh, newLow, newHigh);
}

// Both bounds are inclusive.
bool valueWithin(double value, double low, double high) { return low <= value && value <= high; }

}  // namespace

// ELingExpr

ELingExpr::ELingExpr(int32_t kind) : m_kind(kind), m_bracketed(false) {}

ELingExpr::~ELingExpr() = default;

// Identity only: two separate trees with equal text are not the same.
bool ELingExpr::isSame(const ELingExpr* other) const { return other == this; }

// Leaves the buffer as it was; kinds without their own override write no text.
char* ELingExpr::toText(char* buffer) const { return buffer; }

void ELingExpr::toLingTerm(CLingTerm&) const {}

bool ELingExpr::check() const { return true; }

void ELingExpr::rescale(double, double, double, double) {}

void ELingExpr::clampTo(double, double) {}

bool ELingExpr::isWithin(double, double) const { return true; }

size_t ELingExpr::textLength() const {
  // A sink with no buffer only counts, so the length comes from the same walk toText uses.
  TextSink counter(nullptr);
  writeText(*this, counter);
  return counter.length();
}

// Intermediate classes

EFuzzyExpr::EFuzzyExpr(int32_t kind, CSettings* var) : ELingExpr(kind), m_var(var) {}

ETerm::ETerm(int32_t kind, CSettings* var) : EFuzzyExpr(kind, var) {}

EModifTerm::EModifTerm(int32_t kind, CSettings* var, int32_t hedge) : ETerm(kind, var), m_hedge(hedge) {}

char* EModifTerm::toText(char* buffer) const {
  // Writes just the hedge and its blank; the subclasses override this to add the sign, atom or
  // number.
  appendHedge(buffer, m_hedge);
  return buffer;
}

ESpecialExpr::ESpecialExpr(int32_t kind) : ELingExpr(kind) {}

// EFuzzyTerm

EFuzzyTerm::EFuzzyTerm(CSettings* var, int32_t hedge, int32_t atom) : EFuzzyTerm(var, 0, hedge, atom) {}

EFuzzyTerm::EFuzzyTerm(CSettings* var, int32_t sign, int32_t hedge, int32_t atom)
    : EModifTerm(EXPR_FUZZY_TERM, var, hedge), m_sign(sign), m_atom(atom) {}

char* EFuzzyTerm::toText(char* buffer) const {
  writeAtomicTerm(buffer, m_sign, m_hedge, m_atom);
  return buffer;
}

void EFuzzyTerm::toLingTerm(CLingTerm& term) const { setAtomicTerm(term, m_sign, m_hedge, m_atom); }

bool EFuzzyTerm::check() const {
  // With a context of [0, 10], "-small" is rejected; with [-10, 10] it passes, as does any term
  // without a context.
  if (m_sign == -1 && m_var != nullptr && m_var->context().low >= 0)
    throw new ESyntax("negative term is not allowed in this context", -2, nullptr);
  return true;
}

// EZeroTerm

EZeroTerm::EZeroTerm(int32_t hedge) : EModifTerm(EXPR_ZERO_TERM, nullptr, hedge), m_sign(0) {}

char* EZeroTerm::toText(char* buffer) const {
  // m_sign is always 0 here and there is no context, so the default check accepts every zero term.
  writeAtomicTerm(buffer, m_sign, m_hedge, TERM_ZERO);
  return buffer;
}

void EZeroTerm::toLingTerm(CLingTerm& term) const { setAtomicTerm(term, m_sign, m_hedge, TERM_ZERO); }

// EFuzzyNumber

EFuzzyNumber::EFuzzyNumber(CSettings* var, int32_t hedge, double value)
    : EModifTerm(EXPR_FUZZY_NUMBER, var, hedge), m_value(value) {}

char* EFuzzyNumber::toText(char* buffer) const {
  appendNumber(appendHedge(buffer, m_hedge), m_value);
  return buffer;
}

// Only the kind is recorded; the hedge and value are not copied into the term.
void EFuzzyNumber::toLingTerm(CLingTerm& term) const { term.m_term = TERM_ABOUT; }

bool EFuzzyNumber::check() const {
  if (m_var != nullptr) {
    const CInterval& context = m_var->context();
    // With a context of [0, 10], 10 passes and 12 throws.
    if (!isWithin(context.low, context.high)) throw new ESyntax("fuzzy number out of context", -2, nullptr);
  }
  return true;
}

void EFuzzyNumber::rescale(double newLow, double newHigh, double oldLow, double oldHigh) {
  rescaleValue(m_value, newLow, newHigh, oldLow, oldHigh);
}

// clampValue takes the bounds around the value.
void EFuzzyNumber::clampTo(double low, double high) { m_value = clampValue(low, m_value, high); }

bool EFuzzyNumber::isWithin(double low, double high) const { return valueWithin(m_value, low, high); }

// EUserTerm

EUserTerm::EUserTerm(CSettings* var, int32_t index) : ETerm(EXPR_USER_TERM, var), m_index(index) {}

char* EUserTerm::toText(char* buffer) const {
  // Without a context nothing is written and the buffer keeps its earlier contents.
  if (const char* name = userTermName(m_var, m_index)) append(buffer, name);
  return buffer;
}

void EUserTerm::toLingTerm(CLingTerm& term) const {
  term.m_term = TERM_USER;
  term.m_userIndex = m_index;
}

// EBinaryExpr

EBinaryExpr::EBinaryExpr(ELingExpr* left, int32_t op, ELingExpr* right)
    : EFuzzyExpr(EXPR_BINARY, nullptr), m_left(left), m_right(right), m_op(op) {}

EBinaryExpr::~EBinaryExpr() {
  // deleteTree instead of delete, so a long chain of connectives does not recurse through
  // destructors.
  deleteTree(m_left);
  deleteTree(m_right);
}

char* EBinaryExpr::toText(char* buffer) const {
  // The buffer must hold textLength() + 1 bytes.
  TextSink writer(buffer);
  writeText(*this, writer);
  return buffer;
}

void EBinaryExpr::toLingTerm(CLingTerm& term) const { term.m_term = TERM_COMPOUND; }

// Special expressions

EUndefExpr::EUndefExpr() : ESpecialExpr(EXPR_UNDEF) {}

char* EUndefExpr::toText(char* buffer) const {
  append(buffer, "undef");
  return buffer;
}

// Only the kind is set; no other field of the term is touched.
void EUndefExpr::toLingTerm(CLingTerm& term) const { term.m_term = TERM_UNDEF; }

EIgnorExpr::EIgnorExpr() : ESpecialExpr(EXPR_IGNOR) {}

char* EIgnorExpr::toText(char* buffer) const {
  append(buffer, "ignor");
  return buffer;
}

void EIgnorExpr::toLingTerm(CLingTerm& term) const { term.m_term = TERM_IGNOR; }

// ESingletonExpr

ESingletonExpr::ESingletonExpr(double value) : ELingExpr(EXPR_SINGLETON), m_value(value) {}

char* ESingletonExpr::toText(char* buffer) const {
  // No hedge or sign: the bare number, e.g. 3.5 gives "3.5".
  appendNumber(buffer, m_value);
  return buffer;
}

void ESingletonExpr::rescale(double newLow, double newHigh, double oldLow, double oldHigh) {
  rescaleValue(m_value, newLow, newHigh, oldLow, oldHigh);
}

void ESingletonExpr::clampTo(double low, double high) { m_value = clampValue(low, m_value, high); }

bool ESingletonExpr::isWithin(double low, double high) const { return valueWithin(m_value, low, high); }
