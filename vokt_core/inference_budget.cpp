// The work limit of one call of a method that evaluates the rules at many
// points: the costs of each method, the measure of a call and the refusal of
// a call past the limit.

#include "inference_budget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "inference_index.h"
#include "rulebase.h"

namespace {

const uint64_t sixteenths = 16;

// A cost of `n` work units, in sixteenths.
constexpr uint64_t units(double n) { return static_cast<uint64_t>(n * sixteenths); }

// From bench/work_limit_bench.cpp. Smoothing differs by method in what a
// firing rule costs at an output sample: perception-based deduction lets
// fewer rules act than fire, and is cheaper there; every method passes over
// the samples where the rule's conclusion is above 0, and the conjunctive
// approximation over the others too, at a lower cost. A method this library
// does not know (another library's copy of one, as in the block chain, or a
// program's own) is taken for the dearest, which also makes a new set at
// each point and, where the frame's scratch grows past what it keeps
// between calls, indexes the rules anew at each point.
constexpr WorkModel smoothingPoint(double point, double ruleInput, double firingSample,
                                   double outsideSample) {
  return {units(point), units(24), units(14), units(ruleInput),    units(0.5),
          units(1),     units(30), units(2),  units(firingSample), units(outsideSample)};
}
const WorkModel pbldPoint = smoothingPoint(80, 0.1875, 1.5, 0);
const WorkModel dnfPoint = smoothingPoint(80, 0.1875, 3, 0);
const WorkModel cnfPoint = smoothingPoint(80, 0.1875, 3, 0.5);
const WorkModel foreignPoint = smoothingPoint(200, 2.5, 3, 0.5);

// Outputs beyond this many samples no longer fit a core's cache beside the
// rules' conclusions: their samples come from memory, which other programs
// share, at up to this many times the cost.
const int cachedSamples = 32768;
const uint64_t uncachedSampleCost = 2;

uint64_t counted(int n) { return n > 0 ? static_cast<uint64_t>(n) : 0; }

// The cost of passing over the output samples once, at a point or for a
// firing rule: `inside` of them at one cost, the others at another. The
// counts of a rule base stay far from 2^64 in every cost: its rules hold
// rules x inputs terms, and a grid has fewer than 2^31 samples.
uint64_t samplesCost(int samples, uint64_t inside, uint64_t perInside, uint64_t perOutside) {
  return (inside * perInside + (counted(samples) - inside) * perOutside) *
         (samples > cachedSamples ? uncachedSampleCost : 1);
}

int outputSamples(CRuleBase& rb) { return rb.variableAt(~0)->m_discretization; }

// The work of each point without any rule firing.
uint64_t pointCost(const WorkModel& m, CRuleBase& rb, const RuleIndex& index) {
  const uint64_t inputs = counted(rb.m_antecedents.m_nSize);
  return m.point + inputs * m.input + counted(index.slotCount()) * m.term +
         counted(rb.ruleCount()) * (inputs + 1) * m.ruleInput +
         samplesCost(outputSamples(rb), counted(outputSamples(rb)), m.sample, 0);
}

// The work of a firing of each enabled rule at a point: its own, and its
// output samples, at one cost where its conclusion may be above 0 and at
// another elsewhere.
class FiringCosts {
 public:
  FiringCosts(const WorkModel& m, CRuleBase& rb)
      : m_model(m),
        m_rb(rb),
        m_conclusions(rb.variableAt(~0)->m_ruleTerms),
        m_samples(outputSamples(rb)),
        m_own(m.firing + counted(rb.m_antecedents.m_nSize) * m.firingInput),
        m_costOfValue(rb.m_values.m_nSize, unknown) {}

  uint64_t of(int rule) {
    const int value = m_conclusions.at(rule);
    uint64_t& cost = m_costOfValue[value];
    if (cost == unknown) {
      const uint64_t inside = samplesAbove0(*meaningOf(&m_rb, value));
      cost = m_own + samplesCost(m_samples, inside, m_model.firingSample, m_model.outsideSample);
    }
    return cost;
  }

 private:
  static constexpr uint64_t unknown = ~uint64_t(0);

  // How many of the conclusion's samples may be above 0.
  uint64_t samplesAbove0(const CFuzzyDiscreteSet& conclusion) const {
    int first, last;
    if (!nonZeroSamples(conclusion, m_classes, first, last)) return counted(m_samples);
    return last >= first ? std::min(counted(last - first + 1), counted(m_samples)) : 0;
  }

  const WorkModel& m_model;
  CRuleBase& m_rb;
  const CTypedArray<int>& m_conclusions;  // succedent 0's rule column
  const int m_samples;
  const uint64_t m_own;
  const SetClasses m_classes;
  std::vector<uint64_t> m_costOfValue;
};

// Per axis k: the sum over the enabled rules of the points of axis k at
// which their term there may be above 0; the points at which each enabled
// rule may fire, all together; and the work of those firings.
struct RuleCounts {
  std::vector<WorkCount> perAxis;
  WorkCount firings;
  WorkCount firingWork;
};

// Adds a * b to `sum`.
void addProduct(WorkCount& sum, uint64_t a, uint64_t b) {
  uint64_t product;
  if (!__builtin_mul_overflow(a, b, &product))
    sum += product;
  else
    sum += WorkCount(a) * b;
}

RuleCounts countRules(const WorkModel& m, CRuleBase& rb, const RuleIndex& index, const GridCounts& counts) {
  const size_t axes = counts.lengths.size();
  RuleCounts result{std::vector<WorkCount>(axes), 0, 0};
  FiringCosts costs(m, rb);
  const int rules = rb.ruleCount();
  for (int r = 0; r < rules; ++r) {
    if (rb.m_enabled[r] == 0) continue;
    const int* slots = index.slotsOf(r);
    uint64_t product = 1;
    bool fits = true;
    for (size_t k = 0; k < axes; ++k) {
      const uint64_t points = counts.termPoints[slots[k]];
      result.perAxis[k] += points;
      fits = fits && !__builtin_mul_overflow(product, points, &product);
    }
    if (product == 0) continue;
    if (fits) {
      result.firings += product;
      addProduct(result.firingWork, product, costs.of(r));
      continue;
    }
    WorkCount exact = 1;
    for (size_t k = 0; k < axes; ++k) exact *= counts.termPoints[slots[k]];
    result.firings += exact;
    result.firingWork += exact * costs.of(r);
  }
  return result;
}

// The visits of the rules that may fire at some point: at each point, at
// most the rules of axis k whose term there may be above 0, for the k that
// makes them fewest over the whole grid.
WorkCount visitsBound(const RuleCounts& rules, const GridCounts& counts) {
  WorkCount fewest;
  for (size_t k = 0; k < counts.lengths.size(); ++k) {
    WorkCount visits = rules.perAxis[k];
    for (size_t j = 0; j < counts.lengths.size(); ++j)
      if (j != k) visits *= counts.lengths[j];
    if (k == 0 || visits < fewest) fewest = visits;
  }
  return fewest;
}

std::string countText(const WorkCount& n, const char* noun) {
  const std::string digits = n.text();
  return digits + " " + noun + (digits != "1" ? "s" : "");
}

bool countsFirings(const WorkModel& m) { return m.firing + m.firingInput + m.firingSample != 0; }
bool countsSamples(const WorkModel& m) { return m.sample + m.firingSample + m.outsideSample != 0; }

}  // namespace

const WorkModel& smoothingModel(CrispMethodBody body) {
  if (body == nullptr) return foreignPoint;
  if (body == perceptionBasedDeduction) return pbldPoint;
  return body == conjunctiveApproximation ? cnfPoint : dnfPoint;
}

const WorkModel implicationTupleModel = {units(12), units(2), 0,        units(1.25), units(3),
                                         0,         units(5), units(1), units(1.25), units(1.25)};
const WorkModel conjunctionTupleModel = {units(4), units(2), 0, units(1.5), 0, 0, 0, 0, 0, 0};

bool nonZeroSamples(const CFuzzyDiscreteSet& meaning, const SetClasses& classes, int& first, int& last) {
  const std::type_info& type = typeid(meaning);
  if (!(classes.full(type) || classes.compressed(type)) || meaning.m_universe->m_dim != 1) return false;
  first = meaning.firstNonZero();
  last = meaning.lastNonZero();
  return true;
}

GridWork measureGrid(const WorkModel& model, CRuleBase& rb, const RuleIndex& index,
                     const GridCounts& counts) {
  GridWork work{0, 1, 0};
  for (uint64_t length : counts.lengths) work.points *= length;
  if (!(work.points > 0)) return work;
  const RuleCounts rules = countRules(model, rb, index, counts);
  work.firings = rules.firings;
  work.total = work.points * pointCost(model, rb, index);
  work.total += rules.firingWork;
  work.total += visitsBound(rules, counts) * (counts.lengths.size() * model.visitInput);
  work.total += sixteenths - 1;
  work.total /= sixteenths;
  return work;
}

void requireWorkLimit(const GridWork& work, const WorkModel& model, CRuleBase& rb, const char* name,
                      const char* points) {
  if (!(work.total > static_cast<uint64_t>(WORK_LIMIT))) return;
  char average[32];
  std::snprintf(average, sizeof average, "%.0f",
                std::ceil(work.total.approximate() / work.points.approximate()));
  std::string counts = countText(counted(rb.ruleCount()), "rule");
  if (countsSamples(model)) counts += ", " + countText(counted(outputSamples(rb)), "output sample");
  counts += " and " + countText(counted(rb.m_antecedents.m_nSize), "input");
  const std::string firings = countsFirings(model) ? " with " + countText(work.firings, "rule firing") : "";
  refuseInference((std::string(name) + " would need " + work.total.text() +
                   " work units, more than the limit of " + std::to_string(WORK_LIMIT) + " (" +
                   work.points.text() + " " + points + firings + ", " + average +
                   " units each on average for " + counts + ")")
                      .c_str());
}
