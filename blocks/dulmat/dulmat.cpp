#include "dulmat.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "chain_checks.h"
#include "fuzzyset.h"
#include "inference.h"
#include "inference_frame.h"
#include "rb_write_record.h"
#include "universe_variable.h"
#include "wrapper_cast.h"

namespace qiv {
namespace {

bool symmetric(const CInterval& context) { return context.low == -context.high; }

// Sample positions over a universe stay finite only while its width times
// the variable's grid does.
bool finiteOnGrid(const CInterval& universe, const CVariable& variable) {
  return std::isfinite((universe.high - universe.low) * std::max(variable.m_discretization - 1, 1));
}

bool sameBounds(const CInterval& a, const CInterval& b) { return a.low == b.low && a.high == b.high; }

CVariable* antecedent(const CRuleBase& rb, int i) {
  return static_cast<CVariable*>(rb.m_antecedents.m_items[i]);
}

// Antecedents sharing settings share one context: the universes copied into
// it must agree, or an input would lie outside the context the last one set.
// Returns the first of the antecedents 0..limit-1 whose settings are
// `settings` but whose universe differs from `universe`, or -1.
int conflictingAntecedent(const CRuleBase& rb, const WInputVariableVector& inputs, const CSettings* settings,
                          const CInterval& universe, int limit) {
  for (int j = 0; j < limit; ++j)
    if (antecedent(rb, j)->m_settings == settings &&
        !sameBounds(inputs.m_variables[j]->m_fuzzyVariable->context(), universe))
      return j;
  return -1;
}

// Refuses an inference row whose method does not take crisp inputs and give
// back a set: the chain has no fuzzy inputs and cannot use a crisp result.
const InferenceTableEntry& crispSetRow(int row) {
  requireMethodRow(row, inferenceMethodCount, "Inference method");
  const InferenceTableEntry& entry = inferenceMethodTable[row];
  if (entry.contract == CrispInputsSetResult) return entry;
  const std::string named = "Inference method " + std::to_string(row + 1) + " (" + entry.shortId + ")";
  if (entry.contract == SetInputsSetResult)
    throw std::runtime_error(named + " takes fuzzy sets as inputs; the block chain gives crisp inputs only.");
  throw std::runtime_error(named +
                           " gives a crisp value, not a fuzzy set; the block chain needs an inferred set.");
}

// Copies each input variable's universe into its antecedent's context, in
// order, and the input values into `values`.
void fitInputs(CRuleBase& rb, const WInputVariableVector& inputs, std::vector<double>& values) {
  const int n = static_cast<int>(inputs.m_variables.size());
  values.resize(n);
  for (int i = 0; i < n; ++i) {
    const WInputVariable& input = *inputs.m_variables[i];
    CInterval& context = antecedent(rb, i)->context();
    const CInterval& universe = input.m_fuzzyVariable->context();
    const auto which = [i] { return std::to_string(i + 1); };
    if (symmetric(context) != symmetric(universe))
      throw std::runtime_error("Symmetricity of input variable " + which() + " does not match.");
    if (universe.low == universe.high)
      throw std::runtime_error("The universe of input variable " + which() + " has zero width.");
    if (!finiteOnGrid(universe, *antecedent(rb, i)))
      throw std::runtime_error("The universe of input variable " + which() + " is too wide for its grid.");
    const int other = conflictingAntecedent(rb, inputs, antecedent(rb, i)->m_settings, universe, i);
    if (other >= 0)
      throw std::runtime_error("Input variables " + std::to_string(other + 1) + " and " + which() +
                               " share one context in the rule base, but their universes differ.");
    context = universe;
    values[i] = input.m_value;
  }
}

// Copies the output universe into the context of succedent variable 0.
void fitOutput(CRuleBase& rb, const WInputVariableVector& inputs, const CInterval& universe) {
  CVariable& succedent = *static_cast<CVariable*>(rb.m_succedents.m_items[0]);
  CInterval& context = succedent.context();
  if (!(universe.low < universe.high))
    throw std::runtime_error("The lower bound of the output universe is not below its upper bound.");
  if (!finiteOnGrid(universe, succedent))
    throw std::runtime_error("The output universe is too wide for its grid.");
  if (symmetric(context) != symmetric(universe))
    throw std::runtime_error("Symmetricity of outpuput variable does not match.");
  const int other = conflictingAntecedent(rb, inputs, succedent.m_settings, universe,
                                          static_cast<int>(inputs.m_variables.size()));
  if (other >= 0)
    throw std::runtime_error("The output variable shares its context with input variable " +
                             std::to_string(other + 1) + " in the rule base, but their universes differ.");
  context = universe;
}

}  // namespace

Dulmat::Dulmat(double low, double high) : m_fuzzyVariable(nullptr), m_result(nullptr) {
  std::unique_ptr<CVariable> variable(newUniverseVariable("OutputVar", low, high));
  m_result = new WInferenceResult;
  m_fuzzyVariable = variable.release();
  outputs[0] = m_result;
}

Dulmat::~Dulmat() {
  // The rule base may end in another library, which cannot drop this one's record.
  if (m_result) forgetTermCheck(m_result->m_ruleBase);
  delete m_fuzzyVariable;
  delete m_result;
}

void Dulmat::process(const std::vector<WrapperBase*>& inputs) {
  checkInputCount(inputs, 1, "Dulmat");
  infer(*wrapper_cast<WInferenceSettings>(inputs[0]));
}

void Dulmat::infer(const WInferenceSettings& settings) {
  if (!settings.m_rules || !settings.m_inputVariables)
    throw std::runtime_error("WInferenceSettings holds no rules or no input variables.");
  CRuleBase* rb = settings.m_rules->m_ruleBase;
  m_result->m_ruleBase = rb;
  const InferenceTableEntry& method = crispSetRow(settings.m_method);
  requireOneSuccedent(*rb);
  const WInputVariableVector& inputs = *settings.m_inputVariables;
  requireInputVariables(inputs, *rb);

  fitInputs(*rb, inputs, m_inputValues);
  fitOutput(*rb, inputs, m_fuzzyVariable->context());
  // The meanings follow the contexts; a check that can only give what the
  // rule base holds already is skipped.
  checkTermsWhenChanged(rb);
  rb->m_infMethod = method.method;
  // A method built on the common frame infers into the last set while it
  // lies on the output grid; the set is gone if the inference fails.
  std::unique_ptr<CFuzzyDiscreteSet> last(m_result->m_fuzzySet);
  m_result->m_fuzzySet = nullptr;
  if (CrispMethodBody body = crispMethodBody(method.method)) {
    runCrispMethodInto(rb, m_inputValues.data(), body, last);
    m_result->m_fuzzySet = last.release();
  } else {
    last.reset();
    m_result->m_fuzzySet = method.method(rb, m_inputValues.data());
  }
  m_result->m_fuzzySet->clearTemporary();
}

}  // namespace qiv
