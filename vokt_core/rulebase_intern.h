#ifndef VOKT_RULEBASE_INTERN_H
#define VOKT_RULEBASE_INTERN_H

// Interning of term values by hash: what CRuleBase::internValue does, in
// expected constant time, for callers that intern many texts at once.

#include <cstddef>
#include <string_view>
#include <unordered_map>

class CRuleBase;
class CSettings;

// Finds a rule base's values by text, settings object and grid. Interning
// through it gives the values, indices and counts that internValue gives.
// It stays valid as long as the rule base's values, their texts and its
// variables change only through it: the rule-file reader keeps one for the
// length of a load.
class CValueIndex {
 public:
  explicit CValueIndex(CRuleBase& ruleBase);  // indexes the values already there
  CValueIndex(const CValueIndex&) = delete;
  CValueIndex& operator=(const CValueIndex&) = delete;

  int internValue(const char* text, int variable);

 private:
  struct Key {
    std::string_view text;  // the value's own text
    const CSettings* settings;
    int grid;
    bool operator==(const Key& other) const {
      return text == other.text && settings == other.settings && grid == other.grid;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  Key keyOf(const char* text, int variable) const;

  CRuleBase& m_rb;
  std::unordered_map<Key, int, KeyHash> m_first;  // key -> lowest index of a matching value
};

#endif
