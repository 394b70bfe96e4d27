#ifndef VOKT_INFERENCE_FRAME_H
#define VOKT_INFERENCE_FRAME_H

// Shared frame of the crisp set-returning inference methods (internal).

#include <atomic>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "rulebase.h"

class CSettings;

// Throws an ESyntax* with the message.
[[noreturn]] void refuseInference(const char* message);

// Destroys every result set marked temporary, one per succedent variable.
void releaseTemporaryResults(CRuleBase* ruleBase, CFuzzyDiscreteSet* results);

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

// Storage reused from call to call, so that a call allocates nothing but its
// result. A call that finds it in use (a nested call, another thread) gets
// storage of its own for that call. The kept storage is a static object of
// the user's source unit with internal linkage: unlike thread-local storage,
// or a static of an inline function, it does not keep the library loaded
// after the library has been unloaded.
template <typename T>
class ReusedScratch {
 public:
  ReusedScratch(T& kept, std::atomic<bool>& keptInUse)
      : m_keptInUse(keptInUse),
        m_own(keptInUse.exchange(true, std::memory_order_acquire) ? new T() : nullptr),
        m_scratch(m_own != nullptr ? *m_own : kept) {}
  ~ReusedScratch() {
    if (m_own != nullptr)
      delete m_own;
    else
      m_keptInUse.store(false, std::memory_order_release);
  }
  ReusedScratch(const ReusedScratch&) = delete;
  ReusedScratch& operator=(const ReusedScratch&) = delete;

  T& get() { return m_scratch; }

 private:
  std::atomic<bool>& m_keptInUse;
  T* m_own;
  T& m_scratch;
};

// One antecedent's rule column and its terms' degrees at the input.
struct AntecedentColumn {
  const int* terms;  // per rule the value index of its term
  double* degrees;   // per value index the term's degree at the input; < 0 unread
};

// Scratch of the crisp methods' frame.
struct FrameScratch {
  std::vector<AntecedentColumn> columns;
  std::vector<double> termDegrees;
  std::vector<double> degrees;
};

// One call of a crisp set-returning method: checks the rule base, stores the
// inputs, clears the fired marks, reads firing degrees and builds the result.
// Its scratch storage is reused from call to call.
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

  ReusedScratch<FrameScratch> m_scratch;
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
