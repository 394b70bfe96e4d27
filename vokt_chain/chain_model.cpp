/*
 * Derives the chain's block parameters from the head of a rule file and builds the host model of
 * that chain. settingsFromRuleFile loads the rule base without its rules, turns variable contexts
 * into universes and method values into table rows counted from 1. Chain's constructor adds
 * bekrin, gastur, then one inport and one pomtel per input, dulmat and defuzzyfication, wiring
 * each output to the next block. check, step and ruleBase act on the running model, so start comes
 * first and terminate ends the run.
 */
#include "chain_model.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core_errors.h"
#include "error_status.h"
#include "esyntax.h"
#include "inference.h"
#include "object_signal.h"
#include "rb_load.h"
#include "rulebase.h"
#include "wrapper_cast.h"
#include "wrappers.h"

namespace chain {
namespace {

Universe universeOf(const CInterval& bounds) { return {bounds.low, bounds.high}; }

// 1-based row of `method` in a method table, or 0.
template <class Method, class Entry, int N>
double rowOf(Method method, const Entry (&table)[N]) {
  // The row is the index plus 1: a match in the third entry gives 3, no match gives 0.
  for (int i = 0; i < N; ++i)
    if (table[i].method == method) return i + 1;
  return 0;
}

}  // namespace

ChainSettings settingsFromRuleFile(const std::string& rulesPath) {
  // The unique_ptr frees the rule base on every exit, the rethrows included.
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  try {
    loadWithoutRules(*rb, rulesPath.c_str());
  } catch (ESyntax* error) {
    // The error's text becomes the part only when it is set and is not just the path.
    std::string part = error->text && rulesPath != error->text ? error->text : "";
    throw RuleFileError(qiv::describeSyntaxError(error), std::move(part));
  } catch (...) {
    throw RuleFileError(qiv::describeCurrentError(), "");
  }
  ChainSettings settings;
  settings.rulesPath = rulesPath;
  for (int i = 0; i < rb->m_antecedents.m_nSize; ++i)
    settings.inputs.push_back(universeOf(rb->variableAt(i)->context()));
  // Without a succedent variable the output universe is {0, 0}.
  settings.output = rb->m_succedents.m_nSize > 0 ? universeOf(rb->variableAt(~0)->context()) : Universe{0, 0};
  settings.inference = rowOf(rb->m_infMethod, inferenceMethodTable);
  settings.defuzzification = rowOf(rb->m_defuzzMethod, defuzzificationMethodTable);
  return settings;
}

std::string blockLibrary(const std::string& directory, const std::string& block) {
  // For example "libs" and "gastur" give "libs/gastur.mexa64".
  return directory + "/" + block + ".mexa64";
}

Chain::Chain(const ChainSettings& settings, const std::string& libraryDirectory) {
  using host::Param;
  const auto library = [&](const char* block) { return blockLibrary(libraryDirectory, block); };
  m_bekrin = m_model.addBlock("bekrin", library("bekrin"), {Param::text(settings.rulesPath)});
  m_gastur = m_model.addBlock("gastur", library("gastur"), {Param::real(settings.inference)});
  // bekrin's output 0 feeds gastur's input 0, and every pomtel below feeds gastur's input 1.
  m_model.connect(m_bekrin, 0, m_gastur, 0);
  for (size_t i = 0; i < settings.inputs.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const Universe& u = settings.inputs[i];
    m_inports.push_back(m_model.addInport("x" + number, 1));
    // The low ends are kept so that check and smoothingRefusalAtLowEnds can feed them.
    m_lowEnds.push_back(u.low);
    m_pomtels.push_back(
        m_model.addBlock("pomtel" + number, library("pomtel"), {Param::real(u.low), Param::real(u.high)}));
    m_model.connect(m_inports.back(), 0, m_pomtels.back(), 0);
    m_model.connect(m_pomtels.back(), 0, m_gastur, 1);
  }
  m_dulmat = m_model.addBlock("dulmat", library("dulmat"),
                              {Param::real(settings.output.low), Param::real(settings.output.high)});
  m_model.connect(m_gastur, 0, m_dulmat, 0);
  m_defuzzyfication = m_model.addBlock("defuzzyfication", library("defuzzyfication"),
                                       {Param::real(settings.defuzzification)});
  m_model.connect(m_dulmat, 0, m_defuzzyfication, 0);
}

host::Status Chain::start() { return m_model.start(); }

host::Status Chain::check() {
  // Evaluation follows the wiring, bekrin, the pomtels, gastur, then dulmat, so each block reads
  // outputs already computed; defuzzyfication is left out and the first failing status is
  // returned.
  for (size_t i = 0; i < m_inports.size(); ++i) m_model.setInport(m_inports[i], &m_lowEnds[i], 1);
  std::vector<int> blocks = {m_bekrin};
  blocks.insert(blocks.end(), m_pomtels.begin(), m_pomtels.end());
  blocks.insert(blocks.end(), {m_gastur, m_dulmat});
  for (int block : blocks)
    if (host::Status status = m_model.evaluate(block); !status.ok()) return status;
  return host::Status();
}

CRuleBase* Chain::ruleBase() const {
  if (!m_model.running()) return nullptr;
  const double* signal = m_model.output(m_bekrin, 0).data();
  // The second signal value must match the marker before the signal is decoded as an object;
  // otherwise, or when the object is not WRules, the result is null.
  if (signal[1] != qiv::MagicNumber) return nullptr;
  qiv::WrapperBase* rules = qiv::decodeObjectSignal(signal);
  return qiv::isWrapper<qiv::WRules>(rules) ? static_cast<qiv::WRules*>(rules)->m_ruleBase : nullptr;
}

std::string Chain::smoothingRefusalAtLowEnds() const {
  CRuleBase* rb = ruleBase();
  if (!rb) throw std::logic_error("The chain has no rule base before a check.");
  try {
    // A refusal arrives as a thrown ESyntax and becomes its description; returning normally means
    // the least work is within the limit.
    requireLeastSmoothingWork(rb, m_lowEnds.data());
  } catch (ESyntax* error) {
    return qiv::describeSyntaxError(error);
  }
  return "";
}

host::Status Chain::step(const std::vector<double>& inputs, double& output) {
  if (inputs.size() != m_inports.size())
    throw std::invalid_argument(std::to_string(inputs.size()) + " input values given, the chain has " +
                                std::to_string(m_inports.size()) + " inputs.");
  // Each value goes to its own inport, and output is written only when the step succeeds.
  for (size_t i = 0; i < inputs.size(); ++i) m_model.setInport(m_inports[i], &inputs[i], 1);
  host::Status status = m_model.step();
  if (status.ok()) output = m_model.output(m_defuzzyfication, 0)[0];
  return status;
}

host::Status Chain::terminate() { return m_model.terminate(); }

}  // namespace chain
