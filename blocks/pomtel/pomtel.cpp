/*
 * Pomtel owns one WInputVariable, published as output 0. Each step it stores the incoming crisp
 * value in that variable after checking it against the variable's context.
 */
#include "pomtel.h"

#include <memory>
#include <stdexcept>

#include "universe_variable.h"
#include "wrapper_cast.h"

namespace qiv {
namespace {

// False for a value outside the context and for a value that is not a number.
bool withinContext(const CVariable& variable, double x) {
  const CInterval& context = variable.context();
  return context.low <= x && x <= context.high;
}

}  // namespace

WInputVariable::WInputVariable(double low, double high) {
  std::unique_ptr<CVariable> variable(newUniverseVariable("InputVar", low, high));
  // A new variable whose context does not hold low is deleted by the guard before the throw.
  if (!withinContext(*variable, low)) throw std::runtime_error("Value out of range");
  m_fuzzyVariable = variable.release();
  m_value = low;
}

Pomtel::Pomtel(double low, double high) : m_inputVariable(new WInputVariable(low, high)) {
  outputs[0] = m_inputVariable;
}

Pomtel::~Pomtel() { delete m_inputVariable; }

void Pomtel::process(const std::vector<WrapperBase*>& inputs) {
  checkInputCount(inputs, 1, "Pomtel");
  const double x = wrapper_cast<WDouble>(inputs[0])->m_value;
  // With context [0, 10], x = 12 throws and the previous value stays.
  if (!withinContext(*m_inputVariable->m_fuzzyVariable, x)) throw std::runtime_error("Value out of range");
  m_inputVariable->m_value = x;
}

}  // namespace qiv
