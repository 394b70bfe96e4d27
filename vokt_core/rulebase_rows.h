#ifndef VOKT_RULEBASE_ROWS_H
#define VOKT_RULEBASE_ROWS_H

// The rules of a rule base as storage that can be taken out of it and put
// back: what replacing the rules releases, and what a replacement that must
// succeed whole keeps aside until it has.

#include <cstdint>
#include <memory>
#include <vector>

#include "array.h"

class CRuleBase;

// The value table, the variables' rule columns and the per-rule buffers
// (enabled, fired, specificity) of a rule base; released with it.
class RuleStorage {
 public:
  explicit RuleStorage(int variables);
  ~RuleStorage();
  RuleStorage(const RuleStorage&) = delete;
  RuleStorage& operator=(const RuleStorage&) = delete;

  // Exchanges the contents with those of the rule base, whose variables are
  // those the storage was made for.
  void swapWith(CRuleBase& rb);

 private:
  CDynArray m_values;                       // CValue*, owned
  std::vector<CTypedArray<int>> m_columns;  // antecedents, then succedents
  std::unique_ptr<char[]> m_enabled;
  std::unique_ptr<char[]> m_fired;
  std::unique_ptr<uint16_t[]> m_specificity;
};

// Takes the rules of a rule base aside, with its input buffer and fired
// count, leaving it without rules for new ones to be installed. Unless
// keepNewRules is called, the end puts the old rules back as they were and
// releases what the rule base held meanwhile: the rule base then has the
// rules, values, meanings and buffers it had before, a failed term check
// only where it had one, and evaluates as before.
class HeldRules {
 public:
  explicit HeldRules(CRuleBase& rb);
  ~HeldRules();
  HeldRules(const HeldRules&) = delete;
  HeldRules& operator=(const HeldRules&) = delete;

  // The new rules stay; the old ones are released at the end.
  void keepNewRules() { m_keepNew = true; }

 private:
  void swapWithRuleBase();

  CRuleBase& m_rb;
  RuleStorage m_rules;
  std::unique_ptr<double[]> m_inputs;
  int m_firedCount;
  bool m_checkFailed;  // whether a term check had failed (rb_write_failed.h)
  bool m_keepNew = false;
};

#endif
