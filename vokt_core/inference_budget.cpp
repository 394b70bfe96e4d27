// The work limit of one call of a method that evaluates the rules at many
// points: the costs of each method, the measure of a call and the refusal of
// a call past the limit.

#include "inference_budget.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "inference_index.h"
#include "rulebase.h"

namespace {

// A cost of `n` work units, in sixteenths.
constexpr uint64_t units(double n) { return static_cast<uint64_t>(n * sixteenths); }

// From bench/work_limit_bench.cpp. Smoothing differs by method in the cost
// of a firing rule at an output sample: perception-based deduction lets
// fewer rules act than fire, and is cheaper there than the approximations.
// A method this library does not know (another library's copy of one, as in
// the block chain, or a program's own) is taken for the dearest, which also
// makes a new set at each point and, where the frame's scratch grows past
// what it keeps between calls, indexes the rules anew at each point.
constexpr WorkModel smoothingPoint(double point, double ruleInput, double firingSample) {
  return {units(point), units(16), units(14), units(ruleInput),   units(0.5),
          units(1),     units(30), units(2),  units(firingSample)};
}
const WorkModel pbldPoint = smoothingPoint(60, 0.1875, 1.5);
const WorkModel framePoint = smoothingPoint(60, 0.1875, 3);
const WorkModel foreignPoint = smoothingPoint(120, 1.5, 3);

// Outputs beyond this many samples no longer fit a core's cache beside the
// rules' conclusions: their samples come from memory, which other programs
// share, at up to this many times the cost.
const int cachedSamples = 32768;
const uint64_t uncachedSampleCost = 2;

uint64_t counted(int n) { return n > 0 ? static_cast<uint64_t>(n) : 0; }

// The cost of passing over the output samples once, at a point or for a
// firing rule. The counts of a rule base stay far from 2^64 in every cost:
// its rules hold rules x inputs terms, and a grid has fewer than 2^31 samples.
uint64_t samplesCost(int samples, uint64_t perSample) {
  return counted(samples) * perSample * (samples > cachedSamples ? uncachedSampleCost : 1);
}

int outputSamples(CRuleBase& rb) { return rb.variableAt(~0)->m_discretization; }

// The work of each point without any rule firing.
uint64_t pointCost(const WorkModel& m, CRuleBase& rb, const RuleIndex& index) {
  const uint64_t inputs = counted(rb.m_antecedents.m_nSize);
  return m.point + inputs * m.input + counted(index.slotCount()) * m.term +
         counted(rb.ruleCount()) * (inputs + 1) * m.ruleInput + samplesCost(outputSamples(rb), m.sample);
}

// The work of each rule firing at a point.
uint64_t firingCost(const WorkModel& m, CRuleBase& rb) {
  return m.firing + counted(rb.m_antecedents.m_nSize) * m.firingInput +
         samplesCost(outputSamples(rb), m.firingSample);
}

// Per axis k: the sum over the enabled rules of the points of axis k at
// which their term there may be above 0; and the points at which each
// enabled rule may fire, all together.
struct RuleCounts {
  std::vector<WorkCount> perAxis;
  WorkCount firings;
};

RuleCounts countRules(CRuleBase& rb, const RuleIndex& index, const GridCounts& counts) {
  const size_t axes = counts.lengths.size();
  RuleCounts result{std::vector<WorkCount>(axes), 0};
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
    if (fits) {
      result.firings += product;
      continue;
    }
    WorkCount exact = 1;
    for (size_t k = 0; k < axes; ++k) exact *= counts.termPoints[slots[k]];
    result.firings += exact;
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
bool countsSamples(const WorkModel& m) { return m.sample + m.firingSample != 0; }

}  // namespace

const WorkModel& smoothingModel(CrispMethodBody body) {
  if (body == nullptr) return foreignPoint;
  return body == perceptionBasedDeduction ? pbldPoint : framePoint;
}

const WorkModel implicationTupleModel = {units(12), units(2), 0,        units(1.25), units(2.5),
                                         0,         units(5), units(1), units(1)};
const WorkModel conjunctionTupleModel = {units(4), units(2), 0, units(1.5), 0, 0, 0, 0, 0};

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
  const RuleCounts rules = countRules(rb, index, counts);
  work.firings = rules.firings;
  work.total = work.points * pointCost(model, rb, index);
  work.total += rules.firings * firingCost(model, rb);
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
