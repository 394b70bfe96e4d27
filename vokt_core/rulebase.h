#ifndef RULEBASE_H
#define RULEBASE_H

// The rule base: variables, interned term values and the rules stored by column.
// Every block library reads these records by their layout: keep the field order
// and widths as they are.

#include <cstdint>
#include <deque>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "array.h"
#include "lingset.h"

class CRuleBase;
class CVariable;

// Combined variable index: i >= 0 is antecedent i, i < 0 is succedent ~i (-1 - i).
// Lookups answer this marker when there is no such variable.
const int VARIABLE_NOT_FOUND = 16777216;

// An inference method: (rule base, inputs) -> new inferred set of succedent 0.
typedef CFuzzyDiscreteSet* (*InferenceMethod)(CRuleBase* rb, const void* inputs);
// A defuzzification method: (rule base, one result set per succedent stored one
// after another, one output per succedent) -> out.
typedef double* (*DefuzzificationMethod)(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);

// A term text interned once per variable vocabulary, counted by the rule cells
// that use it, with the meaning derived from it by the variable's settings.
class CValue {
 public:
  CValue(char* text, int variable);  // takes over text (a heap copy)
  virtual ~CValue();
  virtual void computeMeaning(CRuleBase* ruleBase) = 0;
  virtual int addRef();
  virtual int release();  // the caller deletes the value when this returns 0

  char* m_text;
  int m_variable;  // combined index of the variable that first interned the text
  int m_refCount;
};

// A term whose meaning is a fuzzy set sampled on the variable's grid.
class CFuzValue : public CValue {
 public:
  CFuzValue(char* text, int variable);
  ~CFuzValue() override;
  void computeMeaning(CRuleBase* ruleBase) override;

  CFuzzySet* m_meaning;  // owned; null until computed
};

// A Takagi-Sugeno term whose meaning is a linear combination of the inputs.
class CLinCValue : public CValue {
 public:
  CLinCValue(char* text, int variable, double* coefficients);  // takes over both arrays
  ~CLinCValue() override;
  void computeMeaning(CRuleBase* ruleBase) override;

  double* m_coefficients;  // nAnt + 1 entries, constant first
};

// One variable of a rule base with its column of rule terms.
class CVariable {
 public:
  CVariable(char* name, CSettings* settings, int discretization);  // takes over name and settings
  ~CVariable();
  CVariable(const CVariable&) = delete;
  CVariable& operator=(const CVariable&) = delete;

  // The context [low, high] of the variable's settings.
  CInterval& context() { return m_settings->context(); }
  const CInterval& context() const { return m_settings->context(); }

  char* m_name;
  int m_discretization;
  CSettings* m_settings;         // owned; alias variables share one object
  CTypedArray<int> m_ruleTerms;  // per rule the index of its value in CRuleBase::m_values
};

// Refuses a grid on which no fuzzy set can be sampled (fewer than 2 points):
// throws ESyntax* naming the variable.
void requireGrid(const CVariable& variable);

// One rule as texts: the antecedents' terms in variable order, then the
// succedents' terms in variable order.
struct RuleRow {
  std::vector<std::string> terms;
  char enabled = 1;  // 1 enabled, 0 disabled
  int count = 1;     // how often a list in unique mode received the row
};

// Same number of texts and the same texts, byte for byte; the flag and the
// count are not compared.
bool equalRuleRows(const RuleRow& a, const RuleRow& b);

// Rules in the order they were added.
struct RuleRowList {
  std::deque<RuleRow> rows;
  bool unique = true;  // an equal row only counts once more

  // Appends a copy of row and returns true; in unique mode counts the first
  // equal row instead and returns false.
  bool add(const RuleRow& row);
};

class CRuleBase {
 public:
  CRuleBase();
  ~CRuleBase();
  CRuleBase(const CRuleBase&) = delete;
  CRuleBase& operator=(const CRuleBase&) = delete;

  // Reads a rule file into this freshly made rule base.
  void load(const char* path);

  void reset();
  int ruleCount() const;
  CVariable* variableAt(int index) const;  // by combined index; asserts a valid index
  bool hasLinCTerms(int variable) const;   // a succedent with linear-combination settings
  int internValue(const char* text, int variable);
  int findVariable(const char* name) const;
  int findVariableBySettings(CSettings* settings, int limit) const;
  int removeVariable(int variable);
  void setInputs(const double* x);
  void clampInputs(double* x) const;
  double evaluate(double* x);
  CRuleBase* setUseFuzzyFilter(bool on);
  void computeSpecificity();

  // Variables without rules: each of the nAnt + nSuc entries i gets
  // linguistic settings over dimension i of contexts and becomes an
  // antecedent for role 0, a succedent for role 1, and nothing for any
  // other role. Only the sum of the counts is used (either may be
  // negative); a sum of 0 or less makes no variables.
  CRuleBase(int nAnt, int nSuc, const char* const* names, const int* roles, const CUniverse* contexts,
            int discretization);
  // The rule "me" -> "me" (type 0) or "me" -> "0.5" (any other type) over
  // X and Y on [0, 1]; the term check has run.
  explicit CRuleBase(int typeOfDescription);

  // Replace every rule. Row-major cells: per rule its enabled marker (null:
  // disabled), then its antecedent and succedent texts. Column-major: every
  // rule's marker, then per variable the texts of every rule. No term check.
  // A negative nRules is refused with an ESyntax* and changes nothing.
  void setRules(const char* const* cells, int nRules);
  void setRulesByColumns(const char* const* cells, int nRules);
  // Replaces every rule by the rows (nAnt + nSuc texts each), then runs the
  // term check, whose errors propagate.
  void setRuleRows(const RuleRowList& list);
  RuleRow ruleAsStrings(int rule) const;
  // Every rule, one row each, in a list in unique mode.
  std::unique_ptr<RuleRowList> getRuleRows() const;
  // The rule as 'a | b => y' into out, which the caller makes large enough;
  // returns 0. Needs an antecedent and a succedent.
  int ruleText(int rule, char* out) const;
  // One tab-separated line per rule.
  std::string rulesTable() const;
  // Takes over variable (empty column) as a new antecedent whose terms repeat
  // those of variable `like`, then runs the term check; returns 0.
  int addAntecedentLike(CVariable* variable, int like);
  // A rule base of the rules kept by ruleMask (null: all) and of the
  // variables given role 1 (antecedent) or 2 (succedent) in roles, one entry
  // per antecedent then per succedent (null: as they are). No term check.
  std::unique_ptr<CRuleBase> derive(const int* ruleMask, const int* roles) const;

  // Relations of rules through their decomposed terms (rulebase_relations.cpp).
  // Term relation: 0 same; 1 or 2 the same atomic term and sign, the first
  // hedge ranking before or after the second; 100 incomparable; -1 a text
  // that does not decompose. Other terms of one code compare by their texts
  // (-1, 0, 1).
  int compareTerms(int variableA, int ruleA, int variableB, int ruleB) const;
  // 0 when the pattern of `mode` holds, else -1. Every variable agrees when
  // its relation is 0 (ordered: 0 or 2). Modes: 0 equal rules, 1 equal
  // antecedents and other succedents, 2 the reverse, -1 neither side
  // agrees; any other mode always 0.
  int compareRules(int ruleA, int ruleB, int mode) const;
  int compareRulesOrdered(int ruleA, int ruleB, int mode) const;
  // 0 equal antecedents, 1 (2) some hedges of ruleA rank before (after)
  // those of ruleB and none the other way, else 100.
  int compareAntecedents(int ruleA, int ruleB) const;
  // Some other rule has equal antecedents and another consequent.
  bool hasConflictingRule(int rule) const;
  // Some other rule has the same first succedent text, is not equal to the
  // rule and covers its antecedents.
  bool isRedundantRule(int rule) const;
  // The analyses answer a new array of new CTypedArray<int> of rule indices,
  // owned by the caller (releaseRuleLists), or null when nothing is found.
  // Groups of rules that compare 0 with the group's first rule in `mode`.
  CDynArray* groupRules(int mode) const;
  // Per rule, the rules with its consequents whose antecedents cover its own.
  CDynArray* findCoveredRules() const;
  // Rules with equal antecedents whose first consequents have one atomic term
  // and sign, the most specific consequent first.
  CDynArray* findInconsistentRules() const;
  // Replaces each group of rules with equal antecedents and other
  // consequents by one rule whose consequent is "about" the mean typical
  // value of theirs; a group with a consequent that is no term of the scale
  // keeps its rules. The merged rules come first, all rules are enabled,
  // and the term check runs. The mean is written so that it reads back
  // inside the succedent's context. False, with nothing changed, when
  // nothing merged. All or nothing: an error (of the term check or any
  // other) propagates with the rule base left as it was, its rules, values,
  // meanings and buffers; the masks of an ESyntaxRB* then mark the cells of
  // the rules that each failed merged rule stood for. Refuses (ESyntax*)
  // other than one succedent variable with linguistic settings. Runs under
  // the classic locale.
  bool mergeEqualAntecedents();

  bool m_useFuzzyFilter;
  char* m_description;
  char* m_name;
  int m_typeOfDescription;  // 0 linguistic, 1 Takagi-Sugeno, 2 singleton
  double m_pbldHigh;
  double m_pbldLow;
  InferenceMethod m_infMethod;
  DefuzzificationMethod m_defuzzMethod;
  CDynArray m_antecedents;  // CVariable*
  CDynArray m_succedents;   // CVariable*
  CDynArray m_values;       // CValue*, null where a value was deleted
  double* m_inputs;
  int m_smoothResolution;
  uint16_t* m_ruleSpecificity;
  int m_firedCount;
  char* m_fired;
  char* m_enabled;
};

// Releases a result of the rule analyses: every list, then the array.
void releaseRuleLists(CDynArray* lists);

// Installs the classic "C" locale as the global one for its lifetime and
// reinstates the previous global locale, and the C library's locale as it was,
// when it ends, also during unwinding.
class localeGuard {
 public:
  localeGuard();
  ~localeGuard();
  localeGuard(const localeGuard&) = delete;
  localeGuard& operator=(const localeGuard&) = delete;

 private:
  std::string m_savedC;
  std::locale m_saved;
};

#endif
