#ifndef VOKT_INFERENCE_FRAME_H
#define VOKT_INFERENCE_FRAME_H

// Shared frame of the crisp set-returning inference methods (internal).

#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "rulebase.h"

class CSettings;

// Throws an ESyntax* with the message.
[[noreturn]] void refuseInference(const char* message);

// Destroys every result set marked temporary, one per succedent variable.
void releaseTemporaryResults(CRuleBase* ruleBase, CFuzzyDiscreteSet* results);

// Context bounds and symmetry flag of a variable.
double contextLow(const CVariable& variable);
double contextHigh(const CVariable& variable);
// The settings' symmetry flag; 0 for settings without one (linear combinations).
int symmetryFlag(CSettings& settings);

// The succedent-0 meaning of one rule, read sample by sample as its degree
// access reads it. Degrees outside the meaning's non-zero stretch are 0; inside
// it the stored degrees of a full or a compressed set are read in place.
class ConsequentReader {
 public:
  explicit ConsequentReader(const CFuzzyDiscreteSet* meaning);
  // The stretch first()..last() holds every non-zero degree.
  int first() const { return m_first; }
  int last() const { return m_last; }
  double at(int k) const {
    if (k < m_first || k > m_last) return 0.0;
    if (m_stored != nullptr) return m_stored[k - m_storedFrom];
    return readDegree(k);
  }

 private:
  double readDegree(int k) const;

  const CFuzzyDiscreteSet* m_meaning;
  int m_first;
  int m_last;
  const double* m_stored;  // degrees from sample m_storedFrom on, or null
  int m_storedFrom;
};

// One antecedent's rule column and its terms' degrees at the input.
struct AntecedentColumn {
  const int* terms;  // per rule the value index of its term
  double* degrees;   // per value index the term's degree at the input; < 0 unread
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
  int ruleCount() const { return m_ruleCount; }
  int sampleCount() const { return m_sampleCount; }
  bool isEnabled(int r) const { return m_rb->m_enabled[r] != 0; }
  void markFired(int r) { m_rb->m_fired[r] = 1; }

  // Minimum over the antecedents of rule r's term degrees at the inputs,
  // 0 as soon as one of them is 0. Each term's degree at an input is read
  // from its meaning once per call.
  double firingDegree(int r) {
    double a = termDegree(m_columns[0], 0, r);
    if (a == 0) return 0;
    for (int i = 1; i < m_antecedentCount; ++i) {
      double d = termDegree(m_columns[i], i, r);
      if (d == 0) return 0;
      if (d < a) a = d;
    }
    return a;
  }
  ConsequentReader consequent(int r) const;

  // The result degrees, one per sample, written by the method.
  double* degrees() { return m_degrees; }
  // Counts the fired marks and returns the result set, marked temporary.
  CFuzzyDiscreteSet* finish();

 private:
  double termDegree(const AntecedentColumn& column, int i, int r) {
    const int valueIndex = column.terms[r];
    if (valueIndex < 0 || valueIndex >= m_valueCount) m_rb->m_values.at(valueIndex);  // stops there
    double& degree = column.degrees[valueIndex];
    if (degree < 0) degree = readTermDegree(i, valueIndex);
    return degree;
  }
  // Degree of value `valueIndex` at input i, read from its meaning.
  double readTermDegree(int i, int valueIndex);

  CRuleBase* m_rb;
  const double* m_inputs;
  int m_antecedentCount;
  int m_ruleCount;
  int m_sampleCount;
  int m_valueCount;
  CVariable* m_succedent;
  const AntecedentColumn* m_columns;
  double* m_degrees;
};

#endif
