/*
 * Builds decomposed linguistic terms and the settings lists that give a variable its vocabulary.
 * CLingTerm holds a term code, hedge and sign, and from these alone orders, compares and ranks
 * terms. Settings keep user terms, unary operators and binary operators as CNamedItem entries.
 * Each list owns its entries' names and objects and releases them in the destructor.
 * CBasicSettings seeds negation, "and" and "or", and CTriangSettings adds two modifiers and
 * triangular terms chosen by the shape of the context.
 */
#include "lingset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "feparser.h"

// ---------------------------------------------------------------- CLingTerm

CLingTerm::CLingTerm() : m_term(0), m_userIndex(0), m_hedge(0), m_coef1(0), m_coef2(0), m_sign(0) {}

CLingTerm::CLingTerm(int term, int hedge, double coef1, double coef2)
    : m_term(term), m_userIndex(0), m_hedge(hedge), m_coef1(coef1), m_coef2(coef2), m_sign(0) {}

CLingTerm::~CLingTerm() {}

int CLingTerm::getName(char* out) const {
  if (m_term == TERM_USER) {
    strcpy(out, "user_ex");
    return 0;
  }
  const char* atom = "N/A";
  if (m_term >= TERM_SMALL && m_term <= TERM_ZERO)
    atom = scaleTypeWords[m_term].shortName;
  else if (m_term == TERM_UNDEF)
    atom = "undef";

  const char* hedge = "N/A";
  if (m_hedge == HEDGE_NONE)
    hedge = "";
  else if (m_hedge >= 0 && m_hedge < SCALE_HEDGE_COUNT)
    hedge = scaleHedgeWords[m_hedge].shortName;
  else if (m_hedge == HEDGE_NOT)
    hedge = "no";

  // Sign prefix, hedge, a blank only when the hedge is non-empty, then the atom; an unknown code
  // still writes "N/A" in its place.
  sprintf(out, "%s%s%s%s", m_sign == -1 ? "-" : "", hedge, *hedge ? " " : "", atom);
  return (strcmp(atom, "N/A") == 0 || strcmp(hedge, "N/A") == 0) ? -1 : 0;
}

int CLingTerm::hedgeRank(int hedge) {
  if (hedge == HEDGE_NONE) return 3;
  // Gives ex 0, si 1, ve 2, none 3, then ra 4 through vr 8 and no 9, because codes above ve shift
  // up by one.
  return hedge <= HEDGE_VE ? hedge : hedge + 1;
}

bool CLingTerm::lessThan(const CLingTerm& b) const {
  if (m_sign != b.m_sign) return m_sign < b.m_sign;
  const bool negative = m_sign == -1;
  // On the negative side the order of term codes is reversed.
  if (m_term != b.m_term) return negative ? m_term > b.m_term : m_term < b.m_term;
  const int ra = hedgeRank(m_hedge);
  const int rb = hedgeRank(b.m_hedge);
  // Small and medium put the lower hedge rank first, big the higher; a negative sign flips both.
  // For other terms neither is before the other.
  switch (m_term) {
    case TERM_SMALL:
    case TERM_MEDIUM:
      return negative ? ra > rb : ra < rb;
    case TERM_BIG:
      return negative ? ra < rb : ra > rb;
    default:
      return false;
  }
}

bool CLingTerm::equals(const CLingTerm& b) const {
  return m_hedge == b.m_hedge && m_sign == b.m_sign && m_term == b.m_term;
}

int CLingTerm::compare(const CLingTerm& b) const {
  if (equals(b)) return 0;
  const bool atomic = m_term >= TERM_SMALL && m_term <= TERM_BIG;
  // Only small, medium and big with the same sign are ranked by hedge; zero and the special forms
  // are always incomparable unless equal.
  if (!atomic || m_term != b.m_term || m_sign != b.m_sign) return 100;
  return hedgeRank(m_hedge) < hedgeRank(b.m_hedge) ? 1 : 2;
}

int CLingTerm::specificityRank() const {
  switch (m_term) {
    case TERM_IGNOR:
      return 0;
    case TERM_ABOUT:
      return 8;
    case TERM_COMPOUND:
      return 30;
    case TERM_USER:
      return 10;
    case TERM_UNDEF:
      return 65;
    default:
      break;
  }
  // Columns: none, ex, si, ve, ra, ml, ro, qr, vr, no.
  static const int ranks[3][10] = {{19, 12, 17, 18, 20, 22, 24, 26, 28, 50},  // sm, bi
                                   {29, -1, -1, -1, -1, 32, 34, 36, 38, 45},  // me
                                   {8, -1, -1, -1, -1, -1, 12, -1, -1, 60}};  // ze
  // Shifts HEDGE_NONE (-1) to column 0 and HEDGE_NOT (8) to column 9; e.g. medium with ve gives
  // column 3, which holds -1, no rank.
  const int column = m_hedge + 1;
  if (column < 0 || column > 9) return -1;
  switch (m_term) {
    case TERM_SMALL:
    case TERM_BIG:
      return ranks[0][column];
    case TERM_MEDIUM:
      return ranks[1][column];
    case TERM_ZERO:
      return ranks[2][column];
    default:
      return -1;
  }
}

// ---------------------------------------------------------------- list entries

void freeNames(char** names) {
  // Stops at the null entry, so the array must be terminated as copyNames makes it.
  for (char** name = names; *name; name++) free(*name);
  delete[] names;
}

namespace {

char** copyNames(std::initializer_list<const char*> names) {
  // One slot more for the terminating null.
  char** copy = new char*[names.size() + 1];
  size_t i = 0;
  for (const char* name : names) copy[i++] = strdup(name);
  copy[i] = nullptr;
  return copy;
}

void appendItem(CDynArray& list, char** names, void* item) {
  list.setAtGrowing(list.m_nSize, new CNamedItem{names, item});
}

// Releases every entry of a list; `deleteItem` releases the object inside.
template <class DeleteItem>
void releaseItems(CDynArray& list, DeleteItem deleteItem) {
  for (int i = 0; i < list.m_nSize; i++) {
    CNamedItem* entry = namedItemAt(list, i);
    freeNames(entry->m_names);
    deleteItem(entry->m_item);
    delete entry;
  }
  // Emptying the list keeps a second release from freeing the entries again.
  list.resize(0);
}

}  // namespace

// ---------------------------------------------------------------- CSettings

CSettings::CSettings(double low, double high) : m_mainUniv(low, high, 1), m_parser(new CFEParser(this)) {}

CSettings::~CSettings() { delete m_parser; }

bool CSettings::isLinC() { return false; }

// ---------------------------------------------------------------- CBasicSettings

CBasicSettings::CBasicSettings(double low, double high)
    : CSettings(low, high),
      m_symmetric(low == -high ? 1 : 0),
      m_parsePos(0),
      m_parseText(nullptr),
      m_blankSeen(false),
      m_echoOn(false),
      m_echoBuffer(nullptr),
      m_parseTarget(nullptr) {
  // Added first so that the negation is entry 0 of the unary operators.
  appendItem(m_unaryOpers, copyNames({"not", "no"}), new CNegation());
  appendItem(m_binaryOpers, copyNames({"and"}), new CMinTNorm());
  appendItem(m_binaryOpers, copyNames({"or"}), new CMaxTConorm());
}

CBasicSettings::~CBasicSettings() {
  releaseItems(m_userTerms, [](void* item) { delete static_cast<CFuzzySet*>(item); });
  releaseItems(m_unaryOpers, [](void* item) { delete static_cast<C1ArgOper*>(item); });
  releaseItems(m_binaryOpers, [](void* item) { delete static_cast<C2ArgOper*>(item); });
}

char* CBasicSettings::typeName() { return strdup("basic"); }

bool CBasicSettings::isLinC() { return false; }

CFuzzySet* CBasicSettings::termSet(int, int) { return nullptr; }

CFuzzyQuadraticSet* CBasicSettings::newQuadratic(const double q[6], double univLow, double univHigh) {
  CFuzzyQuadraticSet* set = new CFuzzyQuadraticSet(univLow, univHigh);
  set->setParams(q);
  return set;
}

CFuzzyQuadraticSet* CBasicSettings::aboutSet(double x) {
  const bool symmetric = m_symmetric == 1;
  // Symmetric context [-10, 10] with x = 5 gives t = 0.5 and u = -1; context [0, 20] with x = 5
  // gives t = 0.25 and u = 0.
  const double t = symmetric ? x / high() : (x - low()) / (high() - low());
  const double u = symmetric ? -1.0 : 0.0;
  // Six breakpoints at 0.2, 0.12 and 0.04 either side of t, clamped to [u, 1]; t = 0.25 gives
  // 0.05, 0.13, 0.21, 0.29, 0.37, 0.45.
  const double q[6] = {std::max(t - 0.2, u),    std::max(t - 0.12, u),   std::max(t - 0.04, u),
                       std::min(t + 0.04, 1.0), std::min(t + 0.12, 1.0), std::min(t + 0.2, 1.0)};
  return newQuadratic(q, u, 1.0);
}

int CBasicSettings::importUserTerms(CBasicSettings* other) {
  for (int i = 0; i < other->m_userTerms.m_nSize; i++) {
    const CNamedItem* source = namedItemAt(other->m_userTerms, i);
    // Only parametric sets are copied; any other set is skipped, as is a type newParamSet refuses.
    CFuzzyParamSet* sourceSet = dynamic_cast<CFuzzyParamSet*>(static_cast<CFuzzySet*>(source->m_item));
    if (!sourceSet) continue;
    // The copy keeps the source parameters but is built on this context.
    CFuzzyParamSet* set = newParamSet(sourceSet->typeName(), low(), high());
    if (!set) continue;
    double params[6];
    sourceSet->getParams(params);
    set->setParams(params);

    // The first two names at most; an entry without names stays without.
    const char* const* from = source->m_names;
    char** names = !from[0] ? copyNames({}) : !from[1] ? copyNames({from[0]}) : copyNames({from[0], from[1]});
    appendItem(m_userTerms, names, set);
  }
  return 0;
}

double CBasicSettings::userTermDegree(int i, double x) const {
  const CFuzzySet* set = static_cast<CFuzzySet*>(namedItemAt(m_userTerms, i)->m_item);
  // x is clamped into the universe the term was made on before its degree is read.
  const double inside = clampValue(set->getUnivLow(), x, set->getUnivHigh());
  return set->membership(&inside);
}

bool CBasicSettings::bestUserTerm(double x, CLingTerm* out) {
  // A value that is not a number fits no term.
  if (m_userTerms.m_nSize == 0 || std::isnan(x)) return false;
  // Starting at -1 lets the first term win even at degree 0; the strict comparison keeps the
  // earlier term on a tie.
  double best = -1.0;
  int winner = 0;
  for (int i = 0; i < m_userTerms.m_nSize; i++) {
    const double degree = userTermDegree(i, x);
    if (degree > best) {
      best = degree;
      winner = i;
    }
  }
  out->m_term = TERM_USER;
  out->m_userIndex = winner;
  return true;
}

// ---------------------------------------------------------------- CTriangSettings

CTriangSettings::CTriangSettings(double low, double high) : CBasicSettings(low, high) {
  appendItem(m_unaryOpers, copyNames({"ve", "very"}), new CModifier(0.5));
  appendItem(m_unaryOpers, copyNames({"ro", "roughly"}), new CModifier(2.0));

  auto addTerm = [this, low, high](std::initializer_list<const char*> names, double left, double peak,
                                   double right) {
    appendItem(m_userTerms, copyNames(names), new CFuzzyTriangSet(left, peak, right, low, high));
  };
  // Context [0, 8] gives small (0, 0, 4), medium (2, 4, 6) and big (4, 8, 8).
  if (low == 0) {
    const double d = high - low;
    const double m = (low + high) / 2;
    addTerm({"sm", "small"}, low, low, m);
    addTerm({"me", "medium"}, low + 0.25 * d, m, low + 0.75 * d);
    addTerm({"bi", "big"}, m, high, high);
  } else if (low < 0 && 0 < high) {
    const double a = low;
    const double b = high;
    addTerm({"-bi", "-big"}, a, a, 2 * a / 3);
    addTerm({"-me", "-medium"}, a, 2 * a / 3, a / 3);
    addTerm({"-sm", "-small"}, 2 * a / 3, a / 3, 0);
    addTerm({"ze", "zero"}, a / 3, 0, b / 3);
    addTerm({"+sm", "+small"}, 0, b / 3, 2 * b / 3);
    addTerm({"+me", "+medium"}, b / 3, 2 * b / 3, b);
    addTerm({"+bi", "+big"}, 2 * b / 3, b, b);
  }
}

CTriangSettings::~CTriangSettings() {}

char* CTriangSettings::typeName() { return strdup("triang"); }
