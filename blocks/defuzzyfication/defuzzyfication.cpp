/*
 * Turns an inference result into a crisp value: process takes exactly one WInferenceResult, and
 * defuzzify applies the method row fixed at construction to that result's rule base and inferred
 * set, then writes the value into the owned WDouble offered at output 0.
 */
#include "defuzzyfication.h"

#include <stdexcept>

#include "chain_checks.h"
#include "inference.h"
#include "wrapper_cast.h"

namespace qiv {

Defuzzyfication::Defuzzyfication(int method) : m_output(new WDouble), m_method(method) {
  outputs[0] = m_output;
}

Defuzzyfication::~Defuzzyfication() { delete m_output; }

void Defuzzyfication::process(const std::vector<WrapperBase*>& inputs) {
  checkInputCount(inputs, 1, "Defuzzyfication");
  defuzzify(*wrapper_cast<WInferenceResult>(inputs[0]));
}

void Defuzzyfication::defuzzify(const WInferenceResult& result) {
  requireMethodRow(m_method, defuzzificationMethodCount, "Defuzzification method");
  CRuleBase* rb = result.m_ruleBase;
  if (!rb || !result.m_fuzzySet) throw std::runtime_error("WInferenceResult holds no inferred set.");
  requireOneSuccedent(*rb);
  // The method is set on the rule base before every call, so the rule base always runs this
  // block's row.
  rb->m_defuzzMethod = defuzzificationMethodTable[m_method].method;
  double value = 0.0;
  rb->m_defuzzMethod(rb, result.m_fuzzySet, &value);
  m_output->m_value = value;
}

}  // namespace qiv
