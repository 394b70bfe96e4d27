/*
 * Builds and checks a RuleIndex. build copies the antecedent columns, numbers each antecedent's
 * distinct value indices as slots, and groups each slot's rules by a counting sort. It also
 * records each rule's slots and, for up to 64 rules, one rule bitmask per slot. builtFrom compares
 * the stored columns so that an index whose columns are unchanged can be reused, and bytes reports
 * the reserved storage.
 */
#include "inference_index.h"

#include <algorithm>
#include <cstring>

#include "rulebase.h"

namespace {

template <typename T>
size_t capacityBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

}  // namespace

bool RuleIndex::builtFrom(const int* const* columns, int antecedents, int rules) const {
  if (antecedents != m_antecedentCount || rules != m_ruleCount) return false;
  // With no rules the columns are never read, so their pointers may hold anything.
  if (rules == 0) return true;
  for (int i = 0; i < antecedents; ++i)
    if (std::memcmp(columns[i], m_columns.data() + static_cast<size_t>(i) * rules, sizeof(int) * rules) != 0)
      return false;
  return true;
}

void RuleIndex::build(CRuleBase& rb, const int* const* columns, int antecedents, int rules) {
  // Matches no columns until it is complete.
  m_antecedentCount = -1;
  m_ruleCount = -1;
  const size_t cells = static_cast<size_t>(antecedents) * rules;
  m_columns.resize(cells);
  m_ruleSlots.resize(cells);
  m_firstSlot.assign(1, 0);
  m_slotValue.clear();
  m_firstRule.clear();  // first the number of rules per slot

  std::vector<int> slotOfValue(rb.m_values.m_nSize, -1);
  for (int i = 0; i < antecedents; ++i) {
    const int* column = columns[i];
    if (rules > 0) std::copy(column, column + rules, m_columns.begin() + static_cast<ptrdiff_t>(i) * rules);
    const int first = slotCount();
    for (int r = 0; r < rules; ++r) {
      const int value = column[r];
      if (value < 0 || value >= rb.m_values.m_nSize) rb.m_values.at(value);  // stops there
      int& slot = slotOfValue[value];
      if (slot < 0) {
        slot = slotCount();
        m_slotValue.push_back(value);
        m_firstRule.push_back(0);
      }
      m_ruleSlots[static_cast<size_t>(r) * antecedents + i] = slot;
      ++m_firstRule[slot];
    }
    // Clears only the marks this antecedent set, so the next antecedent numbers its values as
    // fresh slots.
    for (int s = first; s < slotCount(); ++s) slotOfValue[m_slotValue[s]] = -1;
    m_firstSlot.push_back(slotCount());
  }

  // Turns the counts into starts and adds a sentinel: counts 2, 1, 3 become 0, 2, 3, 6.
  m_firstRule.push_back(0);
  int start = 0;
  for (int& entry : m_firstRule) {
    const int count = entry;
    entry = start;
    start += count;
  }
  m_rulesBySlot.resize(cells);
  std::vector<int> next(m_firstRule.begin(), m_firstRule.end() - 1);
  // Antecedents are taken in order and rules ascending, so each slot's list comes out in rule
  // order.
  for (int i = 0; i < antecedents; ++i)
    for (int r = 0; r < rules; ++r)
      m_rulesBySlot[next[m_ruleSlots[static_cast<size_t>(r) * antecedents + i]]++] = r;
  m_ruleBits.assign(rules <= 64 ? slotCount() : 0, 0);
  // Cell r * antecedents + i belongs to rule r, hence bit cell / antecedents.
  if (rules <= 64)
    for (size_t cell = 0; cell < cells; ++cell)
      m_ruleBits[m_ruleSlots[cell]] |= uint64_t(1) << (cell / antecedents);

  m_antecedentCount = antecedents;
  m_ruleCount = rules;
}

size_t RuleIndex::bytes() const {
  return capacityBytes(m_columns) + capacityBytes(m_firstSlot) + capacityBytes(m_slotValue) +
         capacityBytes(m_firstRule) + capacityBytes(m_rulesBySlot) + capacityBytes(m_ruleSlots) +
         capacityBytes(m_ruleBits);
}
