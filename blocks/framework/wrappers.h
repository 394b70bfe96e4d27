// Every wrapper class that travels between blocks. All block libraries are
// built from these declarations, so names and layouts agree everywhere.
// Destructors are defined here, in the class declarations: each library then
// carries its own description of every class it names.
#ifndef QIV_WRAPPERS_H
#define QIV_WRAPPERS_H

#include <string>
#include <vector>

#include "fuzzyset.h"
#include "node.h"
#include "rulebase.h"

namespace qiv {

// A rule base loaded from its file; owns it.
class WRules : public WrapperBase {
 public:
  explicit WRules(const std::string& fileName);
  ~WRules() override { delete m_ruleBase; }

  CRuleBase* m_ruleBase = nullptr;
};

// One input variable (owned) and the crisp value of the current evaluation.
class WInputVariable : public WrapperBase {
 public:
  WInputVariable(double low, double high);
  ~WInputVariable() override { delete m_fuzzyVariable; }

  CVariable* m_fuzzyVariable = nullptr;
  double m_value = 0.0;
};

// One crisp number.
class WDouble : public WrapperBase {
 public:
  ~WDouble() override {}

  double m_value = 0.0;
};

// The ordered input variables of an inference; entries are not owned and are
// null where no input variable arrived.
class WInputVariableVector : public WrapperBase {
 public:
  ~WInputVariableVector() override {}

  std::vector<WInputVariable*> m_variables;
};

// What one inference needs; owns none of it.
class WInferenceSettings : public WrapperBase {
 public:
  explicit WInferenceSettings(int method) : m_method(method) {}
  ~WInferenceSettings() override {}

  WInputVariableVector* m_inputVariables = nullptr;
  WRules* m_rules = nullptr;
  int m_method;
};

// The outcome of one inference: the rule base it ran on (not owned) and the
// set inferred for succedent variable 0 (owned).
class WInferenceResult : public WrapperBase {
 public:
  ~WInferenceResult() override { delete m_fuzzySet; }

  CRuleBase* m_ruleBase = nullptr;
  CFuzzyDiscreteSet* m_fuzzySet = nullptr;
};

}  // namespace qiv

#endif
