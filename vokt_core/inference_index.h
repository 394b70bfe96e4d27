#ifndef VOKT_INFERENCE_INDEX_H
#define VOKT_INFERENCE_INDEX_H

// The rules of a rule base indexed by their antecedent terms (internal).

#include <cstddef>
#include <cstdint>
#include <vector>

class CRuleBase;

// Per antecedent its distinct terms ("slots", numbered across all
// antecedents), per slot the rules that use it in rule order, and per rule
// its slot for each antecedent. Built from the antecedents' rule columns; it
// serves as long as they hold the same value indices.
class RuleIndex {
 public:
  // Whether the index was built from these columns: `columns` holds
  // `antecedents` pointers to `rules` value indices each.
  bool builtFrom(const int* const* columns, int antecedents, int rules) const;
  // Indexes the columns; a value index outside rb's values stops at the
  // index check.
  void build(CRuleBase& rb, const int* const* columns, int antecedents, int rules);
  size_t bytes() const;

  int slotCount() const { return static_cast<int>(m_slotValue.size()); }
  // The slots of antecedent i are firstSlot(i) .. firstSlot(i + 1) - 1.
  int firstSlot(int i) const { return m_firstSlot[i]; }
  // The value index of a slot's term.
  int valueOf(int slot) const { return m_slotValue[slot]; }
  // The rules whose term is the slot's, in rule order.
  const int* rulesOf(int slot) const { return &m_rulesBySlot[m_firstRule[slot]]; }
  int ruleCountOf(int slot) const { return m_firstRule[slot + 1] - m_firstRule[slot]; }
  // For at most 64 rules: the rules whose term is the slot's, rule r as bit r.
  uint64_t ruleBitsOf(int slot) const { return m_ruleBits[slot]; }
  // Rule r's slot for each antecedent, antecedent 0 first.
  const int* slotsOf(int r) const { return &m_ruleSlots[static_cast<size_t>(r) * m_antecedentCount]; }

 private:
  int m_antecedentCount = -1;
  int m_ruleCount = -1;
  std::vector<int> m_columns;    // the columns indexed, one after another
  std::vector<int> m_firstSlot;  // per antecedent, and one past the last
  std::vector<int> m_slotValue;
  std::vector<int> m_firstRule;  // per slot its first entry in m_rules, and one past the last
  std::vector<int> m_rulesBySlot;
  std::vector<int> m_ruleSlots;      // rule by rule
  std::vector<uint64_t> m_ruleBits;  // per slot, for at most 64 rules
};

#endif
