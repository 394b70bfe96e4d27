// The linguistic scale: its words, its 25 entries with their hedge
// coefficients and the sets of its terms.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lingset.h"
#include "vokt_assert.h"

const CScaleWord scaleHedgeWords[SCALE_HEDGE_COUNT] = {
    {"ex", "extremely"},    {"si", "significantly"}, {"ve", "very"},          {"ra", "rather"},
    {"ml", "more or less"}, {"ro", "roughly"},       {"qr", "quite roughly"}, {"vr", "very roughly"}};

// The index is the scale type: termSet takes type % 4 as the term and mirrors types 8 to 11 about
// 0, so sm and +sm give one shape.
const CScaleWord scaleTypeWords[SCALE_TYPE_COUNT] = {
    {"sm", "small"},   {"me", "medium"},   {"bi", "big"},   {"ze", "zero"},
    {"+sm", "+small"}, {"+me", "+medium"}, {"+bi", "+big"}, {"+ze", "+zero"},
    {"-sm", "-small"}, {"-me", "-medium"}, {"-bi", "-big"}, {"-ze", "-zero"}};

const CScaleWord scaleConnectiveWords[SCALE_CONNECTIVE_COUNT] = {{"land", "shem ham and az"},
                                                                 {"lor", "fug ho or az"}};

// vr precedes ve: very begins very roughly and is followed there by a blank, so a whole-word match
// tried in this order reaches the longer phrase first.
const int scaleHedgeSearchOrder[SCALE_HEDGE_COUNT] = {HEDGE_EX, HEDGE_SI, HEDGE_VR, HEDGE_VE,
                                                      HEDGE_RA, HEDGE_ML, HEDGE_RO, HEDGE_QR};

namespace {

// The scale entries in list order.
const struct {
  // Small and big take every hedge, medium only ml, ro, qr and vr, and zero only ro; findEntry
  // fails for any other pair.
  int term;
  int hedge;
} scaleEntries[SCALE_ENTRY_COUNT] = {
    {TERM_SMALL, HEDGE_NONE}, {TERM_SMALL, HEDGE_EX},  {TERM_SMALL, HEDGE_SI},    {TERM_SMALL, HEDGE_VE},
    {TERM_SMALL, HEDGE_RA},   {TERM_SMALL, HEDGE_ML},  {TERM_SMALL, HEDGE_RO},    {TERM_SMALL, HEDGE_QR},
    {TERM_SMALL, HEDGE_VR},   {TERM_BIG, HEDGE_NONE},  {TERM_BIG, HEDGE_EX},      {TERM_BIG, HEDGE_SI},
    {TERM_BIG, HEDGE_VE},     {TERM_BIG, HEDGE_RA},    {TERM_BIG, HEDGE_ML},      {TERM_BIG, HEDGE_RO},
    {TERM_BIG, HEDGE_QR},     {TERM_BIG, HEDGE_VR},    {TERM_MEDIUM, HEDGE_NONE}, {TERM_MEDIUM, HEDGE_ML},
    {TERM_MEDIUM, HEDGE_RO},  {TERM_MEDIUM, HEDGE_QR}, {TERM_MEDIUM, HEDGE_VR},   {TERM_ZERO, HEDGE_NONE},
    {TERM_ZERO, HEDGE_RO}};

// Relative position of the equilibrium point on a side of the set; a
// vertical side keeps it in the middle.
double sideRatio(double kernelToEquilib, double kernelToSupport) {
  // A zero-width side would give 0 / 0; otherwise sideRatio(0.05, 0.2) is 0.25, a quarter of the
  // side.
  return kernelToSupport != 0 ? kernelToEquilib / kernelToSupport : 0.5;
}

// Moves the left support up to `limit`, keeping the equilibrium's relative place.
void limitLeft(double q[6], double limit, double lambdaL) {
  // The kernel end q[2] stays, and q[1] returns to the fraction lambdaL of the new side: q[2] 0.5,
  // limit 0.3 and lambdaL 0.25 give q[1] 0.45.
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
  // setScaleParams must run first, because computeHedgeCoefficients reads the term parameters it
  // derives and works over the entries appended here.
  setScaleParams(defaultScaleParams);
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
  // A c of 0, 0.05, 0.304, 0.544 or 0.94 zeroes a denominator below; termSet refuses a term whose
  // shape then holds an infinity or NaN.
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
  // h reduces to c - 0.392, so medium's kernel runs from 0.392 to 2c - 0.392 whatever c is, up to
  // rounding: c 0.5 gives 0.392 to 0.608.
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
  // 1 + 4d is the coefficient that moves the side's kernel end to the midpoint of the neighbouring
  // term's nearer support and equilibrium; ml, ro, qr and vr take 1 to 4 quarters of that. With
  // sm[3] 0.2, me[0] 0.3 and me[1] 0.35, dS is (0.325 / 0.2 - 1) / 4 = 0.15625, and vr's 1.625
  // moves 0.2 to 0.325.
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
  // The hedge coefficients depend on these parameters but are not refreshed here;
  // computeHedgeCoefficients must follow, as it does in the constructor.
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
  // On a scale starting at 0 only sm, me and bi are allowed; this refusal throws an int, while the
  // refusals below throw a heap ESyntax.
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
      // Small's left side is all 0, so scaling from 0 leaves it in place; only the right side
      // widens, and its support is capped at c.
      for (int j = 3; j < 6; j++) q[j] = k2 * p[j];
      limitRight(q, c, lambdaR);
    } else if (t == TERM_BIG) {
      for (int j = 0; j < 3; j++) q[j] = (1 - k1) * p[3] + k1 * p[j];
      limitLeft(q, c, lambdaL);
    } else {  // medium
      const double* sm = m_termParams[TERM_SMALL];
      const double* bi = m_termParams[TERM_BIG];
      // Each side of medium is scaled about c with its own coefficient. The left support stops at
      // the midpoint of small's right kernel end and equilibrium, and the right support at the
      // midpoint of big's left equilibrium and kernel end.
      for (int j = 0; j < 3; j++) q[j] = (1 - k1) * c + k1 * p[j];
      limitLeft(q, (sm[3] + sm[4]) / 2, lambdaL);
      for (int j = 3; j < 6; j++) q[j] = (1 - k2) * c + k2 * p[j];
      limitRight(q, (bi[1] + bi[2]) / 2, lambdaR);
    }
  }
  if (type >= 8 && t != TERM_ZERO) {
    // Minus types mirror about 0: {0, 0, 0, 0.2, 0.28, 0.36} becomes {-0.36, -0.28, -0.2, 0, 0,
    // 0}. Zero is left out, since its halves were chosen above.
    std::reverse(q, q + 6);
    for (double& x : q) x = -x;
  }
  // Degenerate scale parameters reach this point as infinities or NaNs in q.
  for (double x : q)
    if (!std::isfinite(x)) throw new ESyntax("scale parameters give no valid term", 0, nullptr);
  return newQuadratic(q, u, 1.0);
}
