// The standard inference chain on the simulation host: the rule-source block,
// one input-variable block per input, the inference, output-variable and
// defuzzification blocks, with one model inport per input.
#ifndef VOKT_CHAIN_MODEL_H
#define VOKT_CHAIN_MODEL_H

#include <stdexcept>
#include <string>
#include <vector>

#include "host.h"

class CRuleBase;

namespace chain {

struct Universe {
  double low;
  double high;
};

// The parameters of the chain's blocks.
struct ChainSettings {
  std::string rulesPath;
  std::vector<Universe> inputs;  // one input-variable block each, in the rule base's order
  Universe output;
  double inference;        // row of the inference method table, counted from 1
  double defuzzification;  // row of the defuzzification method table, counted from 1
};

// An error of the rule-file reader: its message, and the part of the file
// that its record holds (empty when it holds none, or only the path).
class RuleFileError : public std::runtime_error {
 public:
  RuleFileError(const std::string& message, std::string part)
      : std::runtime_error(message), m_part(std::move(part)) {}
  const std::string& part() const { return m_part; }

 private:
  std::string m_part;
};

// What the rule file names: the contexts of its antecedent variables and of
// its first succedent variable, and its methods' rows (0 where the tables do
// not hold them). Reads the file up to its rule list, with the reader's
// checks of that part; the rules are left to the rule-source block. Throws
// RuleFileError.
ChainSettings settingsFromRuleFile(const std::string& rulesPath);

// Path of a block library in a directory of block libraries.
std::string blockLibrary(const std::string& directory, const std::string& block);

// Block instances are named "bekrin", "pomtel1", "pomtel2", ..., "gastur",
// "dulmat" and "defuzzyfication"; the inports "x1", "x2", ...
class Chain {
 public:
  Chain(const ChainSettings& settings, const std::string& libraryDirectory);

  host::Status start();
  // After start, before the first step: what the blocks check at every step
  // whatever the input values (the method rows, the number of inputs, the
  // universes against the rule base, the term check). Every block but the
  // defuzzification block evaluates once, each input at the low end of its
  // universe; the steps that follow give what they would give without it. A
  // failure leaves the simulation running until terminate.
  host::Status check();
  // One evaluation on one crisp value per input; output receives the crisp result.
  host::Status step(const std::vector<double>& inputs, double& output);
  host::Status terminate();

  int inputCount() const { return static_cast<int>(m_inports.size()); }
  // The rule base the rule-source block gives the other blocks: null until
  // it has evaluated (check or a step) and after terminate.
  CRuleBase* ruleBase() const;
  // After a check that passed: the core library's refusal of a smoothed
  // defuzzification at the low ends of the universes, where its grid is
  // smallest, even if no rule fired there; empty when that least work is
  // within the limit.
  std::string smoothingRefusalAtLowEnds() const;
  host::Model& model() { return m_model; }
  int bekrin() const { return m_bekrin; }
  int pomtel(int i) const { return m_pomtels[i]; }
  int gastur() const { return m_gastur; }
  int dulmat() const { return m_dulmat; }
  int defuzzyfication() const { return m_defuzzyfication; }

 private:
  host::Model m_model;
  std::vector<int> m_inports;
  std::vector<int> m_pomtels;
  std::vector<double> m_lowEnds;
  int m_bekrin;
  int m_gastur;
  int m_dulmat;
  int m_defuzzyfication;
};

}  // namespace chain

#endif
