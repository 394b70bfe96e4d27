/*
 * Gastur owns one WInferenceSettings, published as output 0, and fills it each step with the rules
 * and the input-variable vector it receives.
 */
#include "gastur.h"

#include <stdexcept>

#include "chain_checks.h"
#include "wrapper_cast.h"

namespace qiv {

Gastur::Gastur(int method) : m_inferenceSettings(new WInferenceSettings(method)) {
  outputs[0] = m_inferenceSettings;
}

Gastur::~Gastur() { delete m_inferenceSettings; }

void Gastur::process(const std::vector<WrapperBase*>& inputs) {
  checkInputCount(inputs, 2, "Gastur");
  WRules* rules = wrapper_cast<WRules>(inputs[0]);
  // The rules are stored before the variables are checked, so a failure below still leaves the new
  // rules in the settings.
  m_inferenceSettings->m_rules = rules;
  if (!isWrapper<WInputVariableVector>(inputs[1]))
    throw std::runtime_error("WInputVariableVector value expected");
  WInputVariableVector* variables = static_cast<WInputVariableVector*>(inputs[1]);
  requireInputVariables(*variables, *rules->m_ruleBase);
  m_inferenceSettings->m_inputVariables = variables;
}

}  // namespace qiv
