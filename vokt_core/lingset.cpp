#include "lingset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vokt_assert.h"

const CScaleWord scaleHedgeWords[SCALE_HEDGE_COUNT] = {
    {"ex", "extremely"}, {"si", "significantly"}, {"ve", "very"},
    {"ra", "rather"},    {"ml", "more or less"},  {"ro", "roughly"},
    {"qr", "quite roughly"}, {"vr", "very roughly"}};

const CScaleWord scaleTypeWords[SCALE_TYPE_COUNT] = {
    {"sm", "small"},   {"me", "medium"},   {"bi", "big"},   {"ze", "zero"},
    {"+sm", "+small"}, {"+me", "+medium"}, {"+bi", "+big"}, {"+ze", "+zero"},
    {"-sm", "-small"}, {"-me", "-medium"}, {"-bi", "-big"}, {"-ze", "-zero"}};

const CScaleWord scaleConnectiveWords[SCALE_CONNECTIVE_COUNT] = {
    {"land", "shem ham and az"}, {"lor", "fug ho or az"}};

// ---------------------------------------------------------------- CLingTerm

CLingTerm::CLingTerm()
    : m_term(0), m_userIndex(0), m_hedge(0), m_coef1(0), m_coef2(0), m_sign(0) {}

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

  sprintf(out, "%s%s%s%s", m_sign == -1 ? "-" : "", hedge, *hedge ? " " : "", atom);
  return (strcmp(atom, "N/A") == 0 || strcmp(hedge, "N/A") == 0) ? -1 : 0;
}

int CLingTerm::hedgeRank(int hedge) {
  if (hedge == HEDGE_NONE) return 3;
  return hedge <= HEDGE_VE ? hedge : hedge + 1;
}

bool CLingTerm::lessThan(const CLingTerm& b) const {
  if (m_sign != b.m_sign) return m_sign < b.m_sign;
  const bool negative = m_sign == -1;
  if (m_term != b.m_term) return negative ? m_term > b.m_term : m_term < b.m_term;
  const int ra = hedgeRank(m_hedge);
  const int rb = hedgeRank(b.m_hedge);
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
  if (!atomic || m_term != b.m_term || m_sign != b.m_sign) return 100;
  return hedgeRank(m_hedge) < hedgeRank(b.m_hedge) ? 1 : 2;
}

int CLingTerm::specificityRank() const {
  switch (m_term) {
    case TERM_IGNOR: return 0;
    case TERM_ABOUT: return 8;
    case TERM_COMPOUND: return 30;
    case TERM_USER: return 10;
    case TERM_UNDEF: return 65;
    default: break;
  }
  // Columns: none, ex, si, ve, ra, ml, ro, qr, vr, no.
  static const int ranks[3][10] = {
      {19, 12, 17, 18, 20, 22, 24, 26, 28, 50},  // sm, bi
      {29, -1, -1, -1, -1, 32, 34, 36, 38, 45},  // me
      {8, -1, -1, -1, -1, -1, 12, -1, -1, 60}};  // ze
  const int column = m_hedge + 1;
  if (column < 0 || column > 9) return -1;
  switch (m_term) {
    case TERM_SMALL:
    case TERM_BIG: return ranks[0][column];
    case TERM_MEDIUM: return ranks[1][column];
    case TERM_ZERO: return ranks[2][column];
    default: return -1;
  }
}

// ---------------------------------------------------------------- list entries

void freeNames(char** names) {
  for (char** name = names; *name; name++) free(*name);
  delete[] names;
}

namespace {

char** copyNames(std::initializer_list<const char*> names) {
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
  list.resize(0);
}

// A quadratic set with the given parameters; the parameters are taken as
// they are (a mirrored scale term may lie outside its universe).
CFuzzyQuadraticSet* newQuadratic(const double q[6], double univLow, double univHigh) {
  CFuzzyQuadraticSet* set = new CFuzzyQuadraticSet(univLow, univHigh);
  set->setParams(q);
  return set;
}

}  // namespace

// ---------------------------------------------------------------- CSettings

CSettings::CSettings(double low, double high)
    : m_mainUniv(low, high, 1), m_parser(new CFEParser(this)) {}

CSettings::~CSettings() { delete m_parser; }

bool CSettings::isLinC() { return false; }

CLinCSettings::CLinCSettings(double low, double high) : CSettings(low, high) {}

CLinCSettings::~CLinCSettings() {}

char* CLinCSettings::typeName() { return strdup("linc"); }

bool CLinCSettings::isLinC() { return true; }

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

CFuzzyQuadraticSet* CBasicSettings::aboutSet(double x) {
  const bool symmetric = m_symmetric == 1;
  const double t = symmetric ? x / high() : (x - low()) / (high() - low());
  const double u = symmetric ? -1.0 : 0.0;
  const double q[6] = {std::max(t - 0.2, u),  std::max(t - 0.12, u), std::max(t - 0.04, u),
                       std::min(t + 0.04, 1.0), std::min(t + 0.12, 1.0), std::min(t + 0.2, 1.0)};
  return newQuadratic(q, u, 1.0);
}

int CBasicSettings::importUserTerms(CBasicSettings* other) {
  for (int i = 0; i < other->m_userTerms.m_nSize; i++) {
    const CNamedItem* source = namedItemAt(other->m_userTerms, i);
    CFuzzyParamSet* sourceSet =
        dynamic_cast<CFuzzyParamSet*>(static_cast<CFuzzySet*>(source->m_item));
    if (!sourceSet) continue;
    CFuzzyParamSet* set = newParamSet(sourceSet->typeName(), low(), high());
    if (!set) continue;
    double params[6];
    sourceSet->getParams(params);
    set->setParams(params);

    // The first two names at most; an entry without names stays without.
    const char* const* from = source->m_names;
    char** names = !from[0]   ? copyNames({})
                   : !from[1] ? copyNames({from[0]})
                              : copyNames({from[0], from[1]});
    appendItem(m_userTerms, names, set);
  }
  return 0;
}

bool CBasicSettings::bestUserTerm(double x, CLingTerm* out) {
  if (m_userTerms.m_nSize == 0) return false;
  double best = -1.0;
  int winner = 0;
  for (int i = 0; i < m_userTerms.m_nSize; i++) {
    const double degree = static_cast<CFuzzySet*>(namedItemAt(m_userTerms, i)->m_item)->membership(&x);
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

  auto addTerm = [this, low, high](std::initializer_list<const char*> names, double left,
                                   double peak, double right) {
    appendItem(m_userTerms, copyNames(names), new CFuzzyTriangSet(left, peak, right, low, high));
  };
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

// ---------------------------------------------------------------- CLinguisticSettings

namespace {

// The scale entries in list order.
const struct {
  int term;
  int hedge;
} scaleEntries[SCALE_ENTRY_COUNT] = {
    {TERM_SMALL, HEDGE_NONE}, {TERM_SMALL, HEDGE_EX}, {TERM_SMALL, HEDGE_SI},
    {TERM_SMALL, HEDGE_VE},   {TERM_SMALL, HEDGE_RA}, {TERM_SMALL, HEDGE_ML},
    {TERM_SMALL, HEDGE_RO},   {TERM_SMALL, HEDGE_QR}, {TERM_SMALL, HEDGE_VR},
    {TERM_BIG, HEDGE_NONE},   {TERM_BIG, HEDGE_EX},   {TERM_BIG, HEDGE_SI},
    {TERM_BIG, HEDGE_VE},     {TERM_BIG, HEDGE_RA},   {TERM_BIG, HEDGE_ML},
    {TERM_BIG, HEDGE_RO},     {TERM_BIG, HEDGE_QR},   {TERM_BIG, HEDGE_VR},
    {TERM_MEDIUM, HEDGE_NONE}, {TERM_MEDIUM, HEDGE_ML}, {TERM_MEDIUM, HEDGE_RO},
    {TERM_MEDIUM, HEDGE_QR},  {TERM_MEDIUM, HEDGE_VR},
    {TERM_ZERO, HEDGE_NONE},  {TERM_ZERO, HEDGE_RO}};

// Relative position of the equilibrium point on a side of the set; a
// vertical side keeps it in the middle.
double sideRatio(double kernelToEquilib, double kernelToSupport) {
  return kernelToSupport != 0 ? kernelToEquilib / kernelToSupport : 0.5;
}

// Moves the left support up to `limit`, keeping the equilibrium's relative place.
void limitLeft(double q[6], double limit, double lambdaL) {
  if (q[0] < limit) {
    q[0] = limit;
    q[1] = q[2] - lambdaL * (q[2] - limit);
  }
}

// Moves the right support down to `limit`, keeping the equilibrium's relative place.
void limitRight(double q[6], double limit, double lambdaR) {
  if (q[5] > limit) {
    q[5] = limit;
    q[4] = limit + lambdaR * (q[3] - limit);
  }
}

}  // namespace

CLinguisticSettings::CLinguisticSettings(double low, double high) : CBasicSettings(low, high) {
  m_smc2 = 0.05;
  m_bic1 = 0.94;
  m_mea1 = 0.304;
  m_centOfTerms = 0.4;
  deriveTermParams();
  for (const auto& entry : scaleEntries)
    m_lingTerms.setAtGrowing(m_lingTerms.m_nSize, new CLingTerm(entry.term, entry.hedge, 0, 0));
  computeHedgeCoefficients();
}

CLinguisticSettings::~CLinguisticSettings() {
  for (int i = 0; i < m_lingTerms.m_nSize; i++) delete static_cast<CLingTerm*>(m_lingTerms.at(i));
  m_lingTerms.resize(0);
}

char* CLinguisticSettings::typeName() { return strdup("linguistic"); }

void CLinguisticSettings::deriveTermParams() {
  const double s = m_smc2, b = m_bic1, a = m_mea1, c = m_centOfTerms;
  double* sm = m_termParams[TERM_SMALL];
  double* me = m_termParams[TERM_MEDIUM];
  double* bi = m_termParams[TERM_BIG];
  double* ze = m_termParams[TERM_ZERO];

  sm[0] = sm[1] = sm[2] = 0;
  bi[3] = bi[4] = bi[5] = 1;
  const double zero[6] = {-0.05, -0.025, 0, 0, 0.025, 0.05};
  std::copy(zero, zero + 6, ze);
  sm[3] = s;
  bi[2] = b;
  me[0] = a;
  me[5] = c + 2 * (1 - c) * ((c - a) / (2 * c));
  const double h = 2 * c * ((c - 0.392) * 0.5 / c);
  me[2] = c - h;
  me[3] = c + h;
  me[1] = (a + me[2]) * 0.5;
  me[4] = (me[3] + me[5]) * 0.5;
  sm[5] = c - (c - a) * ((c - 0.36) / (c - 0.304));
  sm[4] = sm[5] - (c - s) * (0.12 / (c - 0.05));
  bi[0] = c + (me[5] - c) * ((0.44 - c) / (0.544 - c));
  // The width of big's left side at the defaults, as 0.6 - 0.44 gives it in doubles.
  bi[1] = bi[0] + (b - c) * (0.15999999999999998 / (0.94 - c));
}

void CLinguisticSettings::computeHedgeCoefficients() {
  VOKT_ASSERT((m_smc2 < m_mea1) && (m_mea1 < m_centOfTerms) && (m_centOfTerms < m_bic1));
  const double c = m_centOfTerms;
  const double* sm = m_termParams[TERM_SMALL];
  const double* me = m_termParams[TERM_MEDIUM];
  const double* bi = m_termParams[TERM_BIG];
  const double dS = ((me[0] + me[1]) / (2 * sm[3]) - 1) * 0.25;
  const double dB = ((me[5] + me[4] - 2 * bi[3]) / (2 * (bi[2] - bi[3])) - 1) * 0.25;
  const double dL = ((sm[5] + sm[4] - 2 * c) / (2 * (me[2] - c)) - 1) * 0.25;
  const double dR = ((bi[0] + bi[1] - 2 * c) / (2 * (me[3] - c)) - 1) * 0.25;

  // Fixed coefficients of ex, si, ve and ra.
  static const double fixed[4] = {0.2, 0.4, 0.6, 2.5};
  for (int i = 0; i < m_lingTerms.m_nSize; i++) {
    CLingTerm* entry = static_cast<CLingTerm*>(m_lingTerms.at(i));
    if (entry->m_hedge == HEDGE_NONE || entry->m_term == TERM_ZERO) continue;
    if (entry->m_hedge < HEDGE_ML) {
      entry->m_coef1 = entry->m_coef2 = fixed[entry->m_hedge];
      continue;
    }
    const double steps = entry->m_hedge - HEDGE_RA;  // ml 1, ro 2, qr 3, vr 4
    double left = dS, right = dS;
    if (entry->m_term == TERM_BIG) left = right = dB;
    if (entry->m_term == TERM_MEDIUM) left = dL, right = dR;
    entry->m_coef1 = 1 + steps * left;
    entry->m_coef2 = 1 + steps * right;
  }
}

void CLinguisticSettings::setScaleParams(const CScaleParams& params) {
  m_smc2 = params.m_smc2;
  m_bic1 = params.m_bic1;
  m_mea1 = params.m_mea1;
  m_centOfTerms = params.m_centOfTerms;
  deriveTermParams();
}

CScaleParams CLinguisticSettings::getScaleParams() const {
  return CScaleParams{m_smc2, m_bic1, m_mea1, m_centOfTerms};
}

int CLinguisticSettings::updateSymmetric() {
  m_symmetric = low() == -high() ? 1 : 0;
  return m_symmetric;
}

const CLingTerm* CLinguisticSettings::findEntry(int term, int hedge) {
  for (int i = 0; i < m_lingTerms.m_nSize; i++) {
    const CLingTerm* entry = static_cast<CLingTerm*>(m_lingTerms.at(i));
    if (entry->m_term == term && entry->m_hedge == hedge) return entry;
  }
  return nullptr;
}

CFuzzySet* CLinguisticSettings::termSet(int type, int hedge) {
  if (low() == 0 && type > 2) throw 1;
  const double u = m_symmetric == 1 ? -1.0 : 0.0;
  const int t = type % 4;
  const CLingTerm* entry = type >= 0 && type < SCALE_TYPE_COUNT ? findEntry(t, hedge) : nullptr;
  if (!entry) throw new ESyntax("term not on the linguistic scale", 0, nullptr);

  const double* p = m_termParams[t];
  double q[6];
  std::copy(p, p + 6, q);

  if (t == TERM_ZERO) {
    // Zero is never mirrored: a sign keeps one half of it.
    const double f = hedge == HEDGE_RO ? 2 : 1;
    for (double& x : q) x *= f;
    if (u == 0 || type == 7) q[0] = q[1] = q[2] = 0;
    if (u != 0 && type == 11) q[3] = q[4] = q[5] = 0;
  } else if (hedge != HEDGE_NONE) {
    const double k1 = entry->m_coef1, k2 = entry->m_coef2, c = m_centOfTerms;
    const double lambdaL = sideRatio(p[2] - p[1], p[2] - p[0]);
    const double lambdaR = sideRatio(p[4] - p[5], p[3] - p[5]);
    if (hedge == HEDGE_RA && t == TERM_SMALL) {
      q[3] = k2 * p[3];
      q[5] = k2 * p[5] / 3;
      q[4] = q[5] + lambdaR * (q[3] - q[5]);
    } else if (hedge == HEDGE_RA) {  // big
      q[0] = p[3] * (1 - k1 / 3) + p[0] * k1 / 3;
      q[2] = p[3] * (1 - k1) + p[2] * k1;
      q[1] = q[2] - lambdaL * (q[2] - q[0]);
    } else if (t == TERM_SMALL) {
      for (int j = 3; j < 6; j++) q[j] = k2 * p[j];
      limitRight(q, c, lambdaR);
    } else if (t == TERM_BIG) {
      for (int j = 0; j < 3; j++) q[j] = (1 - k1) * p[3] + k1 * p[j];
      limitLeft(q, c, lambdaL);
    } else {  // medium
      const double* sm = m_termParams[TERM_SMALL];
      const double* bi = m_termParams[TERM_BIG];
      for (int j = 0; j < 3; j++) q[j] = (1 - k1) * c + k1 * p[j];
      limitLeft(q, (sm[3] + sm[4]) / 2, lambdaL);
      for (int j = 3; j < 6; j++) q[j] = (1 - k2) * c + k2 * p[j];
      limitRight(q, (bi[1] + bi[2]) / 2, lambdaR);
    }
  }
  if (type >= 8 && t != TERM_ZERO) {
    std::reverse(q, q + 6);
    for (double& x : q) x = -x;
  }
  for (double x : q)
    if (!std::isfinite(x)) throw new ESyntax("scale parameters give no valid term", 0, nullptr);
  return newQuadratic(q, u, 1.0);
}
