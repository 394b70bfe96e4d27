// Inference from fuzzy observations: the rules composed with the
// observations over the product grid of the antecedent variables.

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "inference_budget.h"
#include "inference_frame.h"
#include "inference_index.h"
#include "opers.h"
#include "rulebase.h"
#include "universe.h"

namespace {

[[noreturn]] void refuseObservation(const char* message, const CVariable& variable) {
  throw new ESyntax(message, 0, variable.m_name);
}

// The first `samples` degrees of a caller's observation, read by sample index;
// refuses an observation that cannot give them.
std::vector<double> observedDegrees(const CFuzzyDiscreteSet* observation, const CVariable& variable) {
  requireGrid(variable);
  const int samples = variable.m_discretization;
  if (observation == nullptr) refuseObservation("fuzzy input is missing", variable);
  if (observation->m_universe == nullptr || observation->m_universe->m_dim != 1)
    refuseObservation("fuzzy input is not one-dimensional", variable);
  if (observation->m_totalMembNum < samples)
    refuseObservation("fuzzy input has fewer samples than the variable's discretization", variable);
  // A compressed set that is 0 everywhere stores no degrees; any other set needs them.
  if (observation->m_membDeg == nullptr &&
      dynamic_cast<const CCompressedFuzzyDiscreteSet*>(observation) == nullptr)
    refuseObservation("fuzzy input has no membership degrees", variable);
  std::vector<double> degrees(samples);
  for (int t = 0; t < samples; ++t) {
    degrees[t] = observation->membDegAt(&t);
    if (!(degrees[t] >= 0 && degrees[t] <= 1))
      refuseObservation("fuzzy input has a degree outside [0, 1]", variable);
  }
  return degrees;
}

// The samples of each input at which its observation is above 0, in
// ascending order, with its degrees there; and the work of a walk over their
// tuples, for the rules indexed by `index`.
struct PlannedWalk {
  std::vector<std::vector<int>> samples;
  std::vector<std::vector<double>> degrees;
  RuleIndex index;
  GridWork work;
};

// How many of the observed samples (in ascending order) a term may be above
// 0 at.
uint64_t samplesAbove0(const std::vector<int>& observed, const CFuzzyDiscreteSet& meaning,
                       const SetClasses& classes) {
  int first, last;
  if (!nonZeroSamples(meaning, classes, first, last)) return observed.size();
  const auto from = std::lower_bound(observed.begin(), observed.end(), first);
  return std::upper_bound(from, observed.end(), last) - from;
}

// The counts of the walk's grid.
GridCounts observedCounts(CRuleBase* rb, const PlannedWalk& walk) {
  GridCounts counts;
  counts.termPoints.resize(walk.index.slotCount());
  const SetClasses classes;
  for (size_t i = 0; i < walk.samples.size(); ++i) {
    counts.lengths.push_back(walk.samples[i].size());
    for (int s = walk.index.firstSlot(i); s < walk.index.firstSlot(i + 1); ++s)
      counts.termPoints[s] = samplesAbove0(walk.samples[i], *meaningOf(rb, walk.index.valueOf(s)), classes);
  }
  return counts;
}

// The walk of a method by `model` over the inputs; refuses, before reading a
// degree of a rule, a rule base or inputs that the methods cannot walk.
PlannedWalk planWalk(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs, const WorkModel& model) {
  requireGrid(*inferredSuccedent(rb));
  const int antecedents = rb->m_antecedents.m_nSize;
  if (antecedents > 0 && inputs == nullptr) refuseInference("fuzzy inputs are missing");
  PlannedWalk walk{
      std::vector<std::vector<int>>(antecedents), std::vector<std::vector<double>>(antecedents), {}, {}};
  for (int i = 0; i < antecedents; ++i) {
    const std::vector<double> degrees = observedDegrees(inputs[i], *rb->variableAt(i));
    for (int t = 0; t < static_cast<int>(degrees.size()); ++t) {
      if (degrees[t] == 0) continue;
      walk.samples[i].push_back(t);
      walk.degrees[i].push_back(degrees[t]);
    }
  }
  std::vector<const int*> columns;
  indexRules(*rb, rb->ruleCount(), walk.index, columns);
  walk.work = measureGrid(model, *rb, walk.index, observedCounts(rb, walk));
  return walk;
}

// The product grid of the antecedents, restricted to the samples where the
// observations are not 0: a tuple where one of them is 0 has the observation
// degree 0, which adds nothing to either method's supremum. It holds, per
// antecedent, the observation's degrees there and the degrees there of the
// enabled rules' terms, and the enabled rules' consequent degrees on the
// result's grid; every degree is read from its set once per call.
class ObservedGrid {
 public:
  // Refuses, before any degree of a rule is read, a walk whose work by
  // `model` passes the limit.
  ObservedGrid(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs, const WorkModel& model);

  int sampleCount() const { return m_sampleCount; }
  int ruleCount() const { return static_cast<int>(m_consequents.size()); }
  // A new set of the result's grid, every degree 0.
  std::unique_ptr<CFuzzyDiscreteSet> newResult() const;

  // Calls visit(tuple, w) for every tuple of observed samples, with w the
  // observation's degree there (the minimum over the inputs; 1 for the one
  // empty tuple of a rule base without antecedents).
  template <typename Visit>
  void walk(Visit visit);

  // Enabled rule j's firing degree at the tuple: the minimum of its terms'
  // degrees there.
  double firing(int j, const int* tuple) const {
    const size_t* rows = &m_termRows[static_cast<size_t>(j) * m_antecedentCount];
    double A = m_degrees[rows[0] + tuple[0]];
    for (int i = 1; i < m_antecedentCount && A != 0; ++i) {
      const double d = m_degrees[rows[i] + tuple[i]];
      if (d < A) A = d;
    }
    return A;
  }
  // Enabled rule j's consequent degrees, one per sample of the result.
  const double* consequent(int j) const { return &m_degrees[m_consequents[j]]; }

 private:
  // Stores the degrees of the meaning of value `value` at `samples` in
  // m_degrees; returns where they start.
  size_t rowOf(int value, const std::vector<int>& samples);

  CRuleBase* m_rb;
  CVariable* m_succedent;
  int m_antecedentCount;
  int m_sampleCount;
  std::vector<int> m_limits;                    // observed samples per antecedent
  std::vector<std::vector<double>> m_observed;  // their observation degrees
  std::vector<double> m_degrees;                // rows of term and consequent degrees
  std::vector<size_t> m_termRows;               // per enabled rule and antecedent
  std::vector<size_t> m_consequents;            // per enabled rule
};

const size_t noRow = static_cast<size_t>(-1);

ObservedGrid::ObservedGrid(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs, const WorkModel& model)
    : m_rb(rb),
      m_succedent(inferredSuccedent(rb)),
      m_antecedentCount(rb->m_antecedents.m_nSize),
      m_sampleCount(m_succedent->m_discretization) {
  PlannedWalk walk = planWalk(rb, inputs, model);
  requireWorkLimit(walk.work, model, *rb, "fuzzy-input inference",
                   "combinations of input samples whose degrees are above 0");
  m_observed = std::move(walk.degrees);
  for (const std::vector<int>& samples : walk.samples) m_limits.push_back(static_cast<int>(samples.size()));

  const RuleIndex& index = walk.index;
  std::vector<size_t> rowOfSlot(index.slotCount());
  for (int i = 0; i < m_antecedentCount; ++i)
    for (int s = index.firstSlot(i); s < index.firstSlot(i + 1); ++s)
      rowOfSlot[s] = rowOf(index.valueOf(s), walk.samples[i]);
  std::vector<int> allSamples(m_sampleCount);
  for (int k = 0; k < m_sampleCount; ++k) allSamples[k] = k;
  std::vector<size_t> rowByValue(rb->m_values.m_nSize, noRow);
  for (int r = 0; r < rb->ruleCount(); ++r) {
    if (rb->m_enabled[r] == 0) continue;
    for (int i = 0; i < m_antecedentCount; ++i) m_termRows.push_back(rowOfSlot[index.slotsOf(r)[i]]);
    size_t& row = rowByValue[m_succedent->m_ruleTerms.at(r)];
    if (row == noRow) row = rowOf(m_succedent->m_ruleTerms.at(r), allSamples);
    m_consequents.push_back(row);
  }
}

size_t ObservedGrid::rowOf(int value, const std::vector<int>& samples) {
  const CFuzzyDiscreteSet* meaning = meaningOf(m_rb, value);
  const size_t row = m_degrees.size();
  for (int t : samples) {
    const double d = meaning->membDegAt(&t);
    VOKT_ASSERT((d >= 0) && (d <= 1));
    m_degrees.push_back(d);
  }
  return row;
}

std::unique_ptr<CFuzzyDiscreteSet> ObservedGrid::newResult() const {
  const std::vector<double> zeros(m_sampleCount, 0.0);
  const CInterval& context = m_succedent->context();
  return std::unique_ptr<CFuzzyDiscreteSet>(
      new CFuzzyDiscreteSet(m_sampleCount, zeros.data(), context.low, context.high));
}

template <typename Visit>
void ObservedGrid::walk(Visit visit) {
  for (int limit : m_limits)
    if (limit == 0) return;
  std::vector<int> tuple(m_antecedentCount, 0);
  do {
    double w = 1;
    for (int i = 0; i < m_antecedentCount; ++i) {
      const double d = m_observed[i][tuple[i]];
      if (d < w) w = d;
    }
    visit(tuple.data(), w);
  } while (nextIndexTuple(m_antecedentCount, m_limits.data(), tuple.data()));
}

CFuzzyDiscreteSet* finished(std::unique_ptr<CFuzzyDiscreteSet> result) {
  result->markTemporary();
  return result.release();
}

}  // namespace

GridWork fuzzyInputWork(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs, const WorkModel& model) {
  return planWalk(rb, inputs, model).work;
}

bool nextIndexTuple(int n, const int* limits, int* indexes) {
  for (int i = 0; i < n; ++i) {
    if (++indexes[i] < limits[i]) return true;
    indexes[i] = 0;
  }
  return false;
}

// At each tuple the relation R(k) is the minimum over the enabled rules of
// their Lukasiewicz implications; the result takes the Lukasiewicz t-norm of
// the observation degree and R(k) where that is higher. A rule whose firing
// degree is 0 has the implication 1 everywhere and is passed over.
CFuzzyDiscreteSet* LLogInfFuz(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs) {
  ObservedGrid grid(rb, inputs, implicationTupleModel);
  std::unique_ptr<CFuzzyDiscreteSet> result = grid.newResult();
  double* degrees = result->m_membDeg;
  const int n = grid.sampleCount();
  std::vector<double> relation(n);
  double* R = relation.data();
  const CLukasiewiczTNorm tnorm{};
  grid.walk([&](const int* tuple, double w) {
    std::fill(relation.begin(), relation.end(), 1.0);
    for (int j = 0; j < grid.ruleCount(); ++j) {
      const double A = grid.firing(j, tuple);
      if (A == 0) continue;
      // The implication min(1, (1 - A) + B); A and B were checked against
      // [0, 1] when their degrees were read.
      const double notA = 1 - A;
      const double* B = grid.consequent(j);
      for (int k = 0; k < n; ++k) {
        const double sum = notA + B[k];
        const double U = sum < 1 ? sum : 1;
        R[k] = U < R[k] ? U : R[k];
      }
    }
    for (int k = 0; k < n; ++k) {
      if (degrees[k] == 1) continue;
      const double J = tnorm.CLukasiewiczTNorm::compute(w, R[k]);
      if (J > degrees[k]) degrees[k] = J;
    }
  });
  return finished(std::move(result));
}

// The result at sample k is the maximum over the tuples of
// min(w, max over the rules of min(A_r, B_r(k))), which equals the maximum
// over the rules of min(B_r(k), h_r), with h_r the maximum over the tuples
// of min(w, A_r). Minima and maxima pick one of their arguments, so the
// regrouping gives the same degrees exactly; each rule's h_r is found in one
// walk, and the samples are visited once per rule instead of once per tuple.
CFuzzyDiscreteSet* LZadInfFuz(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs) {
  ObservedGrid grid(rb, inputs, conjunctionTupleModel);
  std::unique_ptr<CFuzzyDiscreteSet> result = grid.newResult();
  double* degrees = result->m_membDeg;
  const CMinTNorm tnorm{};
  std::vector<double> reach(grid.ruleCount(), 0.0);
  grid.walk([&](const int* tuple, double w) {
    for (int j = 0; j < grid.ruleCount(); ++j) {
      const double v = tnorm.CMinTNorm::compute(grid.firing(j, tuple), w);
      if (v > reach[j]) reach[j] = v;
    }
  });
  for (int j = 0; j < grid.ruleCount(); ++j) {
    if (reach[j] == 0) continue;
    const double* B = grid.consequent(j);
    for (int k = 0; k < grid.sampleCount(); ++k) {
      const double v = tnorm.CMinTNorm::compute(reach[j], B[k]);
      if (v > degrees[k]) degrees[k] = v;
    }
  }
  return finished(std::move(result));
}
