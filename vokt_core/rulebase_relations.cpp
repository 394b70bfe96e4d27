// Relations between rules through the decomposed terms of their texts, the
// analyses built on them, and the merge of rules with equal antecedents.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "esyntax.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "rulebase_rows.h"
#include "textutil.h"

namespace {

typedef std::vector<std::vector<int>> RuleLists;

bool isAtomicTerm(int code) { return code >= TERM_SMALL && code <= TERM_BIG; }

const char* cellText(const CRuleBase& rb, int variable, int rule) {
  return static_cast<const CValue*>(rb.m_values.at(rb.variableAt(variable)->m_ruleTerms.at(rule)))->m_text;
}

// The rule cells of one rule base with their texts decomposed by their
// variables' settings, each distinct text of a variable once.
class RuleTerms {
 public:
  explicit RuleTerms(const CRuleBase& rb) : m_rb(rb) {}

  const char* text(int variable, int rule) const { return cellText(m_rb, variable, rule); }

  // The decomposed term of the cell; null when its text does not decompose.
  const CLingTerm* term(int variable, int rule) {
    const CVariable* v = m_rb.variableAt(variable);
    const int index = v->m_ruleTerms.at(rule);
    const long long key = static_cast<long long>(variable) * (1LL << 32) + index;
    auto found = m_decomposed.find(key);
    if (found == m_decomposed.end()) {
      Decomposed d;
      d.ok = v->m_settings->parseTerm(text(variable, rule), d.term);
      found = m_decomposed.emplace(key, d).first;
    }
    return found->second.ok ? &found->second.term : nullptr;
  }

  int compareTerms(int variableA, int ruleA, int variableB, int ruleB) {
    const CLingTerm* a = term(variableA, ruleA);
    const CLingTerm* b = term(variableB, ruleB);
    if (!a || !b) return -1;
    if (a->m_term != b->m_term) return 100;
    if (isAtomicTerm(a->m_term)) return a->compare(*b);
    const int order = std::strcmp(text(variableA, ruleA), text(variableB, ruleB));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }

  int compareRules(int ruleA, int ruleB, int mode, bool ordered) {
    if (mode != 0 && mode != 1 && mode != 2 && mode != -1) return 0;
    const bool antecedentsWanted = mode == 0 || mode == 1;
    const bool succedentsWanted = mode == 0 || mode == 2;
    if (sideAgrees(m_rb.m_antecedents.m_nSize, 0, ruleA, ruleB, ordered) != antecedentsWanted) return -1;
    return sideAgrees(m_rb.m_succedents.m_nSize, -1, ruleA, ruleB, ordered) == succedentsWanted ? 0 : -1;
  }

  int compareAntecedents(int ruleA, int ruleB) {
    int before = 0, after = 0;
    bool equal = true;
    for (int v = 0; v < m_rb.m_antecedents.m_nSize; ++v) {
      const int r = compareTerms(v, ruleA, v, ruleB);
      if (r == 100) return 100;
      before += r == 1;
      after += r == 2;
      equal = equal && r == 0;
    }
    if (equal) return 0;
    if (before > 0 && after == 0) return 1;
    if (after > 0 && before == 0) return 2;
    return 100;
  }

  // Groups of the rules that compare 0 with a first rule in `mode`: each
  // rule not yet placed starts a group of the later rules that match it, in
  // rule order. With `placedMayJoin` a rule already placed may join a later
  // group as well.
  RuleLists groups(int mode, bool placedMayJoin) {
    const int rules = m_rb.ruleCount();
    std::vector<char> placed(rules, 0);
    RuleLists found;
    for (int i = 0; i < rules; ++i) {
      if (placed[i]) continue;
      std::vector<int> group;
      for (int j = i + 1; j < rules; ++j) {
        if ((placed[j] && !placedMayJoin) || compareRules(i, j, mode, false) != 0) continue;
        if (group.empty()) group.push_back(i);
        group.push_back(j);
      }
      for (int r : group) placed[r] = 1;
      if (!group.empty()) found.push_back(group);
    }
    return found;
  }

 private:
  struct Decomposed {
    bool ok = false;
    CLingTerm term;
  };

  // Every variable of one side agrees: antecedents 0, 1, ... (first 0) or
  // succedents -1, -2, ... (first -1).
  bool sideAgrees(int count, int first, int ruleA, int ruleB, bool ordered) {
    for (int k = 0; k < count; ++k) {
      const int variable = first == 0 ? k : ~k;
      const int r = compareTerms(variable, ruleA, variable, ruleB);
      if (r != 0 && !(ordered && r == 2)) return false;
    }
    return true;
  }

  const CRuleBase& m_rb;
  std::unordered_map<long long, Decomposed> m_decomposed;
};

CDynArray* newRuleLists(const RuleLists& lists) {
  if (lists.empty()) return nullptr;
  std::unique_ptr<CDynArray> array(new CDynArray);
  for (const std::vector<int>& list : lists) {
    std::unique_ptr<CTypedArray<int>> entry(new CTypedArray<int>);
    for (int rule : list) entry->setAtGrowing(entry->m_nSize, rule);
    array->setAtGrowing(array->m_nSize, entry.get());
    entry.release();
  }
  return array.release();
}

// Per member of each group, the member and the other members whose
// antecedents cover its own; lists of one rule are left out.
RuleLists coveringLists(RuleTerms& terms, const RuleLists& groups) {
  RuleLists lists;
  for (const std::vector<int>& group : groups) {
    for (int m : group) {
      std::vector<int> list = {m};
      for (int k : group)
        if (k != m && terms.compareAntecedents(m, k) == 1) list.push_back(k);
      if (list.size() >= 2) lists.push_back(list);
    }
  }
  return lists;
}

// Splits a group by the atomic term and sign of the first consequent; the
// most specific consequent of each part comes first.
void splitByConsequent(RuleTerms& terms, std::vector<int> group, RuleLists& lists) {
  while (group.size() >= 2) {
    const int first = group.front();
    group.erase(group.begin());
    const CLingTerm* f = terms.term(-1, first);
    if (!f || !isAtomicTerm(f->m_term)) continue;
    std::vector<int> list = {first};
    auto alike = [&](int rule) {
      const CLingTerm* t = terms.term(-1, rule);
      return t && t->m_term == f->m_term && t->m_sign == f->m_sign;
    };
    std::copy_if(group.begin(), group.end(), std::back_inserter(list), alike);
    group.erase(std::remove_if(group.begin(), group.end(), alike), group.end());
    if (list.size() < 2) continue;
    auto rankOf = [&](int rule) { return terms.term(-1, rule)->specificityRank(); };
    size_t best = 0;
    for (size_t k = 1; k < list.size(); ++k)
      if (rankOf(list[k]) < rankOf(list[best])) best = k;
    std::swap(list[0], list[best]);
    lists.push_back(list);
  }
}

// The settings of the one linguistic succedent that a merge writes.
CLinguisticSettings& mergedSuccedentSettings(const CRuleBase& rb) {
  bool linguistic = false;
  if (rb.m_succedents.m_nSize == 1) {
    HeapText type(rb.variableAt(-1)->m_settings->typeName());
    linguistic = std::strcmp(type.get(), "linguistic") == 0;
  }
  if (!linguistic)
    throw new ESyntax("rules merge only with one succedent variable of linguistic settings", 0, nullptr);
  return *static_cast<CLinguisticSettings*>(rb.variableAt(-1)->m_settings);
}

// The signed typical value of a consequent on the scale; false when the
// text is no built-in term of the scale in this context.
bool signedTypicalValue(CLinguisticSettings& s, const char* text, double& value) {
  try {
    CLingTerm term;
    if (s.parseLingTerm(text, &term) != 0) return false;
    const double typical = s.typicalValue(term);
    value = term.m_sign == -1 ? -typical : typical;
    return true;
  } catch (ESyntax* error) {
    delete error;
  } catch (int) {
    // the scale's refusal of zero and signed terms on a context from 0
  }
  return false;
}

// The mean typical value of the consequents mapped onto the context; false
// when some consequent has none.
bool meanConsequent(const CRuleBase& rb, CLinguisticSettings& s, const std::vector<int>& group, double& y) {
  double sum = 0;
  for (int m : group) {
    double value = 0;
    if (!signedTypicalValue(s, cellText(rb, -1, m), value)) return false;
    sum += value;
  }
  const double t = sum / group.size();
  y = s.m_symmetric == 1 ? t * s.high() : s.low() + t * (s.high() - s.low());
  return true;
}

// "about " and y in fixed notation with `decimals` decimals.
std::string aboutText(double y, int decimals) {
  std::string text(std::snprintf(nullptr, 0, "about %.*f", decimals, y), '\0');
  std::snprintf(&text[0], text.size() + 1, "about %.*f", decimals, y);
  return text;
}

bool isInside(double x, const CInterval& context) { return x >= context.low && x <= context.high; }

// Whether an "about" text stands for y: the number it reads back as, as the
// term evaluator reads it, is y, or lies within a millionth of the
// context's width of y (what six decimals keep on a unit context) and
// inside the context where y does.
bool standsFor(const std::string& about, double y, const CInterval& context) {
  const double x = std::strtod(about.c_str() + std::strlen("about "), nullptr);
  return x == y || (std::fabs(x - y) <= 1e-6 * (context.high - context.low) &&
                    (isInside(x, context) || !isInside(y, context)));
}

// The consequent "about y" with six decimals where they stand for y, else
// with the fewest more decimals that do; a finite y has an exact decimal
// text, which does. A y outside the context stays there, for the term
// check to refuse.
std::string mergedConsequent(double y, const CInterval& context) {
  const ClassicNumbers classic;
  int decimals = 6;
  while (std::isfinite(y) && !standsFor(aboutText(y, decimals), y, context)) ++decimals;
  return aboutText(y, decimals);
}

// Adds the row that stands for `rules` to the list and notes, for each of
// them, the index of that row (of the first equal row, which the list
// counts instead).
void addRow(RuleRowList& list, const RuleRow& row, const std::vector<int>& rules,
            std::vector<int>& rowOfRule) {
  list.add(row);
  const auto equal = [&row](const RuleRow& present) { return equalRuleRows(present, row); };
  const int index =
      static_cast<int>(std::find_if(list.rows.begin(), list.rows.end(), equal) - list.rows.begin());
  for (int r : rules) rowOfRule[r] = index;
}

}  // namespace

int CRuleBase::compareTerms(int variableA, int ruleA, int variableB, int ruleB) const {
  return RuleTerms(*this).compareTerms(variableA, ruleA, variableB, ruleB);
}

int CRuleBase::compareRules(int ruleA, int ruleB, int mode) const {
  return RuleTerms(*this).compareRules(ruleA, ruleB, mode, false);
}

int CRuleBase::compareRulesOrdered(int ruleA, int ruleB, int mode) const {
  return RuleTerms(*this).compareRules(ruleA, ruleB, mode, true);
}

int CRuleBase::compareAntecedents(int ruleA, int ruleB) const {
  return RuleTerms(*this).compareAntecedents(ruleA, ruleB);
}

bool CRuleBase::hasConflictingRule(int rule) const {
  if (m_antecedents.m_nSize == 0) return false;
  RuleTerms terms(*this);
  for (int i = 0; i < ruleCount(); ++i)
    if (i != rule && terms.compareRules(i, rule, 1, false) == 0) return true;
  return false;
}

bool CRuleBase::isRedundantRule(int rule) const {
  RuleTerms terms(*this);
  for (int i = 0; i < ruleCount(); ++i) {
    if (i == rule || std::strcmp(terms.text(-1, i), terms.text(-1, rule)) != 0) continue;
    if (terms.compareRules(i, rule, 0, false) != 0 && terms.compareAntecedents(rule, i) == 1) return true;
  }
  return false;
}

CDynArray* CRuleBase::groupRules(int mode) const {
  return newRuleLists(RuleTerms(*this).groups(mode, false));
}

CDynArray* CRuleBase::findCoveredRules() const {
  RuleTerms terms(*this);
  return newRuleLists(coveringLists(terms, terms.groups(2, true)));
}

CDynArray* CRuleBase::findInconsistentRules() const {
  RuleTerms terms(*this);
  RuleLists lists;
  for (const std::vector<int>& group : terms.groups(1, false)) splitByConsequent(terms, group, lists);
  return newRuleLists(lists);
}

bool CRuleBase::mergeEqualAntecedents() {
  localeGuard guard;
  const RuleLists groups = RuleTerms(*this).groups(1, false);
  if (groups.empty()) return false;
  CLinguisticSettings& s = mergedSuccedentSettings(*this);

  RuleRowList list;
  std::vector<int> rowOfRule(ruleCount(), -1);
  for (const std::vector<int>& group : groups) {
    double y = 0;
    if (!meanConsequent(*this, s, group, y)) continue;
    RuleRow row = ruleAsStrings(group.back());
    row.terms.back() = mergedConsequent(y, s.context());
    row.enabled = 1;
    addRow(list, row, group, rowOfRule);
  }
  if (list.rows.empty()) return false;
  for (int r = 0; r < ruleCount(); ++r) {
    if (rowOfRule[r] >= 0) continue;
    RuleRow row = ruleAsStrings(r);
    row.enabled = 1;
    addRow(list, row, {r}, rowOfRule);
  }
  // All or nothing: a failure puts the rules back as they were.
  try {
    HeldRules old(*this);
    setRuleRows(list);
    old.keepNewRules();
  } catch (ESyntaxRB* error) {
    throw moveRuleErrors(error, rowOfRule);
  }
  return true;
}

void releaseRuleLists(CDynArray* lists) {
  if (!lists) return;
  for (int i = 0; i < lists->m_nSize; ++i) delete static_cast<CTypedArray<int>*>(lists->at(i));
  delete lists;
}
