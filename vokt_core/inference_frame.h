#ifndef VOKT_INFERENCE_FRAME_H
#define VOKT_INFERENCE_FRAME_H

// Shared frame of the crisp set-returning inference methods (internal).

#include <vector>

#include "inference.h"

class CFuzzyDiscreteSet;
class CSettings;
class CVariable;

// Throws an ESyntax* with the message.
[[noreturn]] void refuseInference(const char* message);

// Destroys every result set marked temporary, one per succedent variable.
void releaseTemporaryResults(CRuleBase* ruleBase, CFuzzyDiscreteSet* results);

// Context bounds and symmetry flag of a variable.
double contextLow(const CVariable& variable);
double contextHigh(const CVariable& variable);
// The settings' symmetry flag; 0 for settings without one (linear combinations).
int symmetryFlag(CSettings& settings);

// The succedent-0 meaning of one rule, read sample by sample. Degrees outside
// the meaning's non-zero stretch are 0 without a call into the set.
class ConsequentReader {
 public:
  explicit ConsequentReader(CFuzzyDiscreteSet* meaning);
  double at(int k) const;

 private:
  CFuzzyDiscreteSet* m_meaning;
  int m_first;
  int m_last;
};

// One call of a crisp set-returning method: checks the rule base, stores the
// inputs, clears the fired marks, reads firing degrees and builds the result.
// Scratch storage is reused from call to call, so a call allocates nothing
// but its result set.
class CrispInferenceFrame {
 public:
  CrispInferenceFrame(CRuleBase* rb, const void* inputs);

  CRuleBase* ruleBase() const { return m_rb; }
  const double* inputs() const { return m_inputs; }
  int antecedentCount() const { return m_antecedentCount; }
  int ruleCount() const { return m_ruleCount; }
  int sampleCount() const { return m_sampleCount; }
  bool isEnabled(int r) const;
  void markFired(int r);

  // Minimum over the antecedents of rule r's term degrees at the inputs,
  // 0 as soon as one of them is 0. Each term's degree at an input is read
  // from its meaning once per call.
  double firingDegree(int r);
  ConsequentReader consequent(int r) const;

  // The result degrees, one per sample, written by the method.
  double* degrees() { return m_degrees->data(); }
  // Counts the fired marks and returns the result set, marked temporary.
  CFuzzyDiscreteSet* finish();

 private:
  double termDegree(int antecedent, int rule);

  CRuleBase* m_rb;
  const double* m_inputs;
  int m_antecedentCount;
  int m_ruleCount;
  int m_sampleCount;
  int m_valueCount;
  CVariable* m_succedent;
  std::vector<double>* m_termDegrees;  // [antecedent * m_valueCount + value], < 0 unread
  std::vector<double>* m_degrees;
};

#endif
