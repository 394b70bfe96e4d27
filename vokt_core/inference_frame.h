#ifndef VOKT_INFERENCE_FRAME_H
#define VOKT_INFERENCE_FRAME_H

// Shared frame of the crisp set-returning inference methods (internal).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "inference_index.h"
#include "opers.h"
#include "reused_scratch.h"
#include "rulebase.h"

class CSettings;

// Throws an ESyntax* with the message.
[[noreturn]] void refuseInference(const char* message);

// Throws the ESyntax* of a value without a meaning.
[[noreturn]] void refuseMissingMeaning();

// The fuzzy meaning of value `valueIndex`; a value without one (terms not
// checked) is refused with an ESyntax*.
inline CFuzzyDiscreteSet* meaningOf(CRuleBase* rb, int valueIndex) {
  CFuzValue* value = static_cast<CFuzValue*>(rb->m_values.at(valueIndex));
  if (value->m_meaning == nullptr) refuseMissingMeaning();
  return static_cast<CFuzzyDiscreteSet*>(value->m_meaning);
}

// Destroys every result set marked temporary, one per succedent variable.
void releaseTemporaryResults(CRuleBase* ruleBase, CFuzzyDiscreteSet* results);

// Refuses a rule base whose terms were never checked, or whose last term
// check failed (rb_write_failed.h).
void requireCheckedTerms(const CRuleBase* rb);

// Succedent variable 0 of a rule base that a crisp set-returning method can
// run on; refuses one without a linguistic succedent or with unchecked terms.
CVariable* inferredSuccedent(CRuleBase* rb);

// The value that SimpDefuzzLingExpression, or DefuzVOKT, gives succedent
// variable 0 for `set`; the set is left alone.
double simpleLingExprValue(CRuleBase* ruleBase, const CFuzzyDiscreteSet& set);
double lingExprVoktValue(CRuleBase* ruleBase, const CFuzzyDiscreteSet& set);

// The settings' symmetry flag; 0 for settings without one (linear combinations).
int symmetryFlag(CSettings& settings);

// Exact tests for the two set classes whose degrees are read in place.
// Objects made by another library carry that library's type records, which
// equal this library's by name only, a comparison of texts: each test
// remembers the last record it found equal and the last it found different
// by address. Keep one only while the objects it has tested live.
class SetClasses {
 public:
  bool compressed(const std::type_info& type) const { return m_compressed.is(type); }
  bool full(const std::type_info& type) const { return m_full.is(type); }

 private:
  class Test {
   public:
    explicit Test(const std::type_info& wanted) : m_wanted(wanted), m_equal(&wanted) {}
    bool is(const std::type_info& type) const {
      if (&type == m_equal) return true;
      if (&type == m_different) return false;
      const bool equal = type == m_wanted;
      (equal ? m_equal : m_different) = &type;
      return equal;
    }

   private:
    const std::type_info& m_wanted;
    mutable const std::type_info* m_equal;
    mutable const std::type_info* m_different = nullptr;
  };

  Test m_compressed{typeid(CCompressedFuzzyDiscreteSet)};
  Test m_full{typeid(CFuzzyDiscreteSet)};
};

// Degrees of a one-dimensional discrete set read by sample index as its
// degree access reads them: the stored degrees of a full or a compressed set
// are read in place, those of any other set through its degree access.
class DegreeReader {
 public:
  explicit DegreeReader(const CFuzzyDiscreteSet& set, const SetClasses& classes = SetClasses());
  explicit DegreeReader(const CCompressedFuzzyDiscreteSet& set)
      : m_set(&set), m_stored(set.m_membDeg), m_storedFrom(set.m_first), m_storedTo(set.m_last) {
    if (m_storedTo < m_storedFrom) m_stored = nullptr;
  }
  // k is one of the set's samples.
  double at(int k) const {
    if (m_stored == nullptr) return m_set->membDegAt(&k);
    // Without a branch on whether k is stored, which varies from input to input.
    const bool stored = (k >= m_storedFrom) & (k <= m_storedTo);
    const double degree = m_stored[stored ? k - m_storedFrom : 0];
    return stored ? degree : 0.0;
  }
  // The stored degrees from sample k on, or null when k is not stored.
  const double* storedFrom(int k) const {
    if (m_stored == nullptr || k < m_storedFrom || k > m_storedTo) return nullptr;
    return m_stored + (k - m_storedFrom);
  }

 private:
  const CFuzzyDiscreteSet* m_set;
  const double* m_stored;  // degrees of samples m_storedFrom..m_storedTo, or null
  int m_storedFrom;
  int m_storedTo;
};

// The succedent-0 meaning of one rule, read sample by sample as its degree
// access reads it, with the stretch that holds its non-zero degrees.
class ConsequentReader {
 public:
  ConsequentReader(const CFuzzyDiscreteSet* meaning, const SetClasses& classes);
  // The stretch first()..last() holds every non-zero degree.
  int first() const { return m_first; }
  int last() const { return m_last; }
  double at(int k) const {
    if (k < m_first || k > m_last) return 0.0;
    return m_degrees.at(k);
  }
  // The degrees of the stretch stored one after another from first() on,
  // or null.
  const double* stretch() const { return m_degrees.storedFrom(m_first); }

 private:
  DegreeReader m_degrees;
  int m_first;
  int m_last;
};

// Scratch of the crisp methods' frame. Apart from the result, it holds what
// one call reads: the index of the rules by term, one degree per indexed term
// and what a method keeps per rule.
struct FrameScratch {
  const CRuleBase* owner = nullptr;  // the rule base of the last call
  RuleIndex index;
  std::vector<const int*> columns;
  std::vector<double> termDegrees;  // per index slot
  std::vector<uint64_t> marks;      // one bit per rule, all clear between uses
  std::vector<int> activeRules;     // room for every rule
  std::vector<double> activeFiring;
  std::vector<int> selected;
  std::vector<ConsequentReader> consequents;
  std::unique_ptr<CFuzzyDiscreteSet> keptResult;  // the result of evaluate's inference

  size_t bytes() const;
  void release();
};

// Gives back the kept scratch when it was last used for `ruleBase`, which is
// going away.
void releaseInferenceScratch(const CRuleBase* ruleBase);

// Indexes rb's `rules` rules (its rule count) in `index`, unless it was
// built from their columns already; `columns` receives the columns. A column
// shorter than the rules stops at the index check.
inline void indexRules(CRuleBase& rb, int rules, RuleIndex& index, std::vector<const int*>& columns) {
  const int antecedents = rb.m_antecedents.m_nSize;
  columns.resize(antecedents);
  for (int i = 0; i < antecedents; ++i) {
    CTypedArray<int>& column = static_cast<CVariable*>(rb.m_antecedents.at(i))->m_ruleTerms;
    if (rules > 0) column.at(rules - 1);
    columns[i] = column.m_items;
  }
  if (!index.builtFrom(columns.data(), antecedents, rules))
    index.build(rb, columns.data(), antecedents, rules);
}

// While one lives, the kept scratch is not given back after a frame however
// large it grows, so that the frames of a call that infers at many points
// reuse what they keep from point to point; when the last one ends, the
// scratch is given back as after a frame.
class FrameScratchHold {
 public:
  FrameScratchHold();
  ~FrameScratchHold();
  FrameScratchHold(const FrameScratchHold&) = delete;
  FrameScratchHold& operator=(const FrameScratchHold&) = delete;
};

// One call of a crisp set-returning method: checks the rule base, stores the
// inputs, clears the fired marks, finds the enabled rules whose firing degree
// is not 0 and builds the result. Each term's degree at its input is read
// from its meaning once per call; rules with a zero antecedent degree are
// never visited. Scratch storage is reused from call to call.
class CrispInferenceFrame {
 public:
  // With `keepResult` the result is a set kept in `*kept`, or with the
  // scratch storage when `kept` is null: made anew there only when it does
  // not lie on the succedent's grid, and never marked temporary. Else a new set.
  CrispInferenceFrame(CRuleBase* rb, const void* inputs, bool keepResult = false,
                      std::unique_ptr<CFuzzyDiscreteSet>* kept = nullptr);
  ~CrispInferenceFrame();
  CrispInferenceFrame(const CrispInferenceFrame&) = delete;
  CrispInferenceFrame& operator=(const CrispInferenceFrame&) = delete;

  CRuleBase* ruleBase() const { return m_rb; }
  const double* inputs() const { return m_inputs; }
  int ruleCount() const { return m_ruleCount; }
  int sampleCount() const { return m_sampleCount; }
  void markFired(int r) {
    char& mark = m_rb->m_fired[r];
    if (mark == 0) ++m_firedCount;
    mark = 1;
  }

  // The enabled rules whose firing degree (the minimum of their antecedent
  // degrees) is not 0, in rule order, with their firing degrees.
  int activeCount() const { return m_activeCount; }
  int activeRule(int j) const { return m_activeRules[j]; }
  double activeFiring(int j) const { return m_activeFiring[j]; }

  // Storage for a method's own choice of rules and for its consequent readers.
  std::vector<int>& selected() { return m_scratch.get().selected; }
  std::vector<ConsequentReader>& consequents() { return m_scratch.get().consequents; }
  ConsequentReader consequent(int r) const;

  // The result degrees, one per sample, written by the method.
  double* degrees() { return m_result->m_membDeg; }
  // Stores the number of fired marks and returns the result set; a new one
  // is marked temporary and passes to the caller.
  CFuzzyDiscreteSet* finish();

 private:
  // Reads every indexed term's degree; returns the antecedent with the
  // fewest rules whose term there has a non-zero degree, or -1 when some
  // antecedent has none.
  int readTermDegrees();
  // Lists the active rules among those of the pivot antecedent's terms.
  void findActiveRules(int pivot);

  ReusedScratch<FrameScratch> m_scratch;
  CRuleBase* m_rb;
  const double* m_inputs;
  int m_antecedentCount;
  int m_ruleCount;
  int m_sampleCount;
  int m_firedCount;
  int m_activeCount;
  int* m_activeRules;
  double* m_activeFiring;
  CVariable* m_succedent;
  SetClasses m_classes;
  std::unique_ptr<CFuzzyDiscreteSet> m_newResult;
  CFuzzyDiscreteSet* m_result;
};

// The work of a crisp set-returning method on its frame.
typedef void (*CrispMethodBody)(CrispInferenceFrame& frame);

// A crisp set-returning method: `body` on a frame whose result is a new set.
CFuzzyDiscreteSet* runCrispMethod(CRuleBase* rb, const void* inputs, CrispMethodBody body);

// As runCrispMethod, but the result is the set in `kept`, made anew there
// only when it does not lie on the succedent's grid; it is not temporary.
CFuzzyDiscreteSet* runCrispMethodInto(CRuleBase* rb, const void* inputs, CrispMethodBody body,
                                      std::unique_ptr<CFuzzyDiscreteSet>& kept);

// The body of `method` when it is a crisp set-returning method built on the
// frame, else null.
CrispMethodBody crispMethodBody(InferenceMethod method);

// Infers with `body` into the kept result and returns value(rb, result).
template <typename Value>
double inferIntoKept(CRuleBase* rb, const double* inputs, CrispMethodBody body, Value value) {
  CrispInferenceFrame frame(rb, inputs, true);
  body(frame);
  return value(rb, *frame.finish());
}

// Infers with `body` into the kept result and returns the rule base's
// defuzzification of it: evaluate's two steps without a new result set.
double inferAndDefuzzify(CRuleBase* rb, const double* inputs, CrispMethodBody body);

// SmoothDeffuzLingExpr's value around the crisp inputs `centre` (one per
// antecedent variable), without a result set to release.
double smoothedLingExprValue(CRuleBase* rb, const double* centre);

// The body of LLogInfPreCrisp.
void perceptionBasedDeduction(CrispInferenceFrame& frame);

// The body of LLogInfCrisp.
void conjunctiveApproximation(CrispInferenceFrame& frame);

// The body of zadehInference with a t-norm selector: 1 the product, 2 the
// Lukasiewicz t-norm, any other value the minimum.
CrispMethodBody disjunctiveApproximation(int32_t tNorm);

// Two degrees side by side, taken by one instruction where the target has
// them.
typedef double DegreePair __attribute__((vector_size(16)));

inline DegreePair loadPair(const double* at) {
  DegreePair pair;
  std::memcpy(&pair, at, sizeof pair);
  return pair;
}

inline void storePair(double* at, DegreePair pair) { std::memcpy(at, &pair, sizeof pair); }

// The lanes of a comparison of two pairs: all bits set where it holds.
typedef decltype(DegreePair() < DegreePair()) LanePair;

// Whether a comparison holds in either lane; one instruction where the
// target has it.
inline bool anyLane(LanePair holds) {
#ifdef __SSE2__
  return __builtin_ia32_movmskpd((DegreePair)holds) != 0;
#else
  return (holds[0] | holds[1]) != 0;
#endif
}

// Whether each of `count` degrees lies in [0, 1].
inline bool inUnitInterval(const double* degrees, int count) {
  bool inside = true;
  for (int k = 0; k < count; ++k) inside &= (degrees[k] >= 0) & (degrees[k] <= 1);
  return inside;
}

// Samples from..to-1 take value(k) where Rule::improves it on their degree;
// returns whether any did.
template <class Rule, class Value>
bool takeBetter(double* degrees, int from, int to, Value value) {
  bool taken = false;
  for (int k = from; k < to; ++k) {
    const double v = value(k);
    const bool better = Rule::improves(v, degrees[k]);
    taken |= better;
    degrees[k] = better ? v : degrees[k];
  }
  return taken;
}

// A method in which every active rule acts at every sample, in rule order.
// At a sample, a rule whose consequent degree B is Rule::inert is passed
// over; else the operator's check takes A, its firing degree, and B, and
// the rule's value Rule::formula(A, B) replaces the sample's degree when
// Rule::improves(value, degree), and the rule is marked fired. Degrees start
// at Rule::none; a sample whose degree reaches Rule::bound is done, and
// later rules are not read there.
//
// The rules are taken one after another, each over all samples: a sample's
// degree depends only on the earlier rules at that sample, so every sample
// goes through the same steps as in a rule loop per sample. When A and the
// rule's stored consequent degrees lie in [0, 1], no check can fail, and a
// done sample or an inert B never gives a value that improves on the
// degree: then every sample simply takes the better value.
template <class Rule>
void combineActiveRules(CrispInferenceFrame& frame) {
  const int n = frame.sampleCount();
  double* degrees = frame.degrees();
  std::fill(degrees, degrees + n, Rule::none);
  for (int j = 0; j < frame.activeCount(); ++j) {
    const double A = frame.activeFiring(j);
    // B is 0 outside the consequent's stretch first..last.
    const ConsequentReader consequent = frame.consequent(frame.activeRule(j));
    const int first = consequent.first();
    const int last = std::min(consequent.last(), n - 1);
    const double* stored = consequent.stretch();
    bool fired = false;
    if (stored != nullptr && A >= 0 && A <= 1 && inUnitInterval(stored, last - first + 1)) {
      if (Rule::inert != 0) {
        const double outside = Rule::formula(A, 0.0);
        const auto atOutside = [outside](int) { return outside; };
        const int below = std::min(first, n);
        fired |= takeBetter<Rule>(degrees, 0, below, atOutside);
        fired |= takeBetter<Rule>(degrees, std::max(last + 1, below), n, atOutside);
      }
      fired |= takeBetter<Rule>(degrees, first, last + 1,
                                [A, stored, first](int k) { return Rule::formula(A, stored[k - first]); });
    } else {
      for (int k = 0; k < n; ++k) {
        const double B = consequent.at(k);
        if (degrees[k] == Rule::bound || B == Rule::inert) continue;
        C2ArgOper::checkArgs(A, B);
        fired |= takeBetter<Rule>(degrees, k, k + 1, [A, B](int) { return Rule::formula(A, B); });
      }
    }
    if (fired) frame.markFired(frame.activeRule(j));
  }
}

#endif
