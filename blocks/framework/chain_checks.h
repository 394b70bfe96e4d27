// Checks that the inference chain's blocks share: method rows, the input
// variables of an inference and the one succedent variable. They read the
// core library's declarations only, so the inference block, which links no
// core code, uses them too.
#ifndef QIV_CHAIN_CHECKS_H
#define QIV_CHAIN_CHECKS_H

#include <cstdio>
#include <stdexcept>
#include <string>

#include "rulebase.h"
#include "wrappers.h"

namespace qiv {

// The 0-based row that a method parameter (counted from 1) selects, truncated
// toward zero. A parameter whose row lies outside a table of `rows` rows, or
// that is not a number, is refused before any conversion.
inline int methodRow(double parameter, int rows, const char* method) {
  const double row = parameter - 1.0;
  if (!(row > -1.0 && row < rows)) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", parameter);
    throw std::runtime_error(std::string(method) + " parameter " + shown +
                             " does not select a method: it must lie between 1 and " + std::to_string(rows) +
                             ".");
  }
  return static_cast<int>(row);
}

// A row held by an object another block made, checked before a table is read.
inline void requireMethodRow(int row, int rows, const char* method) {
  if (row < 0 || row >= rows)
    throw std::runtime_error(std::string(method) + " row " + std::to_string(row) +
                             " lies outside the method table (rows 0 to " + std::to_string(rows - 1) + ").");
}

// One input variable per antecedent variable, none of them missing.
inline void requireInputVariables(const WInputVariableVector& inputs, const CRuleBase& rb) {
  if (static_cast<int>(inputs.m_variables.size()) != rb.m_antecedents.m_nSize)
    throw std::runtime_error("Number of inputs does not match with rules.");
  for (size_t i = 0; i < inputs.m_variables.size(); ++i)
    if (!inputs.m_variables[i])
      throw std::runtime_error("Input variable " + std::to_string(i + 1) +
                               " is missing: its signal carries no WInputVariable.");
}

// The chain infers and defuzzifies exactly one succedent variable.
inline void requireOneSuccedent(const CRuleBase& rb) {
  if (rb.m_succedents.m_nSize != 1)
    throw std::runtime_error("The rule base has " + std::to_string(rb.m_succedents.m_nSize) +
                             " succedent variables; the block chain serves exactly one.");
}

}  // namespace qiv

#endif
