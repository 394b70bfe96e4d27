// Smoothed defuzzification: an inference repeated over a grid of points
// around the crisp inputs, the defuzzified values of its sets averaged with
// weights that fall off linearly from the inputs.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference_budget.h"
#include "inference_frame.h"
#include "inference_index.h"
#include "rulebase.h"

namespace {

// The neighbourhood of an input reaches a tenth of its context's width to
// either side.
const double neighbourhoodShare = 10.0;
// Steps of the defuzzification's grid across a whole neighbourhood: 8/10 of
// the rule base's smoothing resolution, each shrunk so that the last step
// stays inside the neighbourhood.
double gridSteps(const CRuleBase& rb) { return 8.0 * rb.m_smoothResolution / 10.0; }
const double stepShrink = 0.999;
// Steps of the two inference forms' grid across a whole neighbourhood.
const double inferenceGridSteps = 10.0;

// The triangle (a, x, b) around input x on [low, high]: a tenth of the
// width to either side of x, cut at the context's ends.
struct Neighbourhood {
  double a;
  double x;
  double b;
  double low;
  double high;
  double d;  // the half-width before the cut
};

Neighbourhood neighbourhoodOf(double x, double low, double high) {
  const double d = (high - low) / neighbourhoodShare;
  return {x - d > low ? x - d : low, x, x + d < high ? x + d : high, low, high, d};
}

// Calls visit(g) for each value of one coordinate of the grid: a, a + s,
// a + s + s, ... (each the previous plus s) that do not exceed b. A step
// that does not move the value (a context of zero width) ends them after the
// first.
template <typename Visit>
void forEachGridValue(const Neighbourhood& n, double s, Visit visit) {
  for (double g = n.a; g <= n.b;) {
    visit(g);
    const double next = g + s;
    if (!(next > g)) break;
    g = next;
  }
}

// One coordinate of the grid: the neighbourhood, the step and the number of
// values (valueCount), and once made, the values and the degree of each in
// the triangle.
struct Axis {
  Neighbourhood n;
  double s;
  size_t length;
  std::vector<double> values;
  std::vector<double> degrees;
};

// The number of values of one coordinate, from the neighbourhood's width
// and the step alone, so that a grid too large to walk is refused at once:
// a and the steps of s that fit up to b, a alone when a step does not move
// a. The running sums of forEachGridValue may round to one value more or
// fewer.
size_t valueCount(const Neighbourhood& n, double s) {
  if (!(n.a <= n.b)) return 0;
  const double steps = std::floor((n.b - n.a) / s);
  if (!(n.a + s > n.a) || !(steps >= 1)) return 1;
  // Anywhere near 2^62 values per axis is far past any limit.
  return steps < 0x1p62 ? static_cast<size_t>(steps) + 1 : size_t(1) << 62;
}

// An axis whose values are not made yet.
Axis plannedAxis(const Neighbourhood& n, double s) { return {n, s, valueCount(n, s), {}, {}}; }

// How many of the axis's values may lie in [lo, hi]: those of a + j s
// there, and one more at either end, where the running sums of
// forEachGridValue may round a value across.
uint64_t valuesWithin(const Axis& axis, double lo, double hi) {
  const double last = static_cast<double>(axis.length) - 1;
  double from = std::ceil((lo - axis.n.a) / axis.s) - 1;
  double to = std::floor((hi - axis.n.a) / axis.s) + 1;
  if (!(from > 0)) from = 0;
  if (!(to < last)) to = last;
  return from <= to ? static_cast<uint64_t>(to - from) + 1 : 0;
}

// How many of the axis's values a term may be above 0 at: the frame reads
// its meaning between the two samples around a value, so from the sample
// before its first non-zero one to the sample after its last.
uint64_t valuesAbove0(const Axis& axis, const CFuzzyDiscreteSet& meaning, const SetClasses& classes) {
  int first, last;
  const int n = meaning.m_membNum[0];
  if (!nonZeroSamples(meaning, classes, first, last) || n < 2) return axis.length;
  if (first > last) return 0;
  const CInterval& universe = *meaning.m_universe->m_bounds;
  const double step = (universe.high - universe.low) / (n - 1);
  return valuesWithin(axis, universe.low + (first - 1) * step, universe.low + (last + 1) * step);
}

// Where the measure takes the rules to fire: where their terms may be above
// 0, or, for the least work of a grid, nowhere.
enum class Firing { whereTermsAre, nowhere };

// The counts of the grid `axes` for rb's rules indexed by `index`.
GridCounts gridCounts(CRuleBase* rb, const std::vector<Axis>& axes, const RuleIndex& index, Firing firing) {
  GridCounts counts;
  counts.termPoints.resize(index.slotCount());
  const SetClasses classes;
  for (size_t k = 0; k < axes.size(); ++k) {
    counts.lengths.push_back(axes[k].length);
    if (firing == Firing::whereTermsAre)
      for (int s = index.firstSlot(k); s < index.firstSlot(k + 1); ++s)
        counts.termPoints[s] = valuesAbove0(axes[k], *meaningOf(rb, index.valueOf(s)), classes);
  }
  return counts;
}

// The work of a call by `body` over `axes`.
GridWork workOver(CRuleBase* rb, const std::vector<Axis>& axes, CrispMethodBody body, Firing firing) {
  RuleIndex index;
  std::vector<const int*> columns;
  indexRules(*rb, rb->ruleCount(), index, columns);
  return measureGrid(smoothingModel(body), *rb, index, gridCounts(rb, axes, index, firing));
}

// Refuses, before any value is made, a call by `body` over `axes` whose work
// passes the limit.
void requireSmoothingWork(CRuleBase* rb, const std::vector<Axis>& axes, CrispMethodBody body, Firing firing) {
  requireWorkLimit(workOver(rb, axes, body, firing), smoothingModel(body), *rb, "smoothing",
                   "grid points around the inputs");
}

// Makes the axis's values and their degrees.
void makeValues(Axis& axis) {
  const Neighbourhood& n = axis.n;
  // x may lie outside [a, b] in the one-input form, whose neighbourhood is
  // taken on the succedent's context: the parameters are set unchecked.
  CFuzzyTriangSet triangle(n.low, n.high);
  const double params[] = {n.a, n.x, n.b};
  triangle.setParams(params);
  axis.values.reserve(axis.length);
  axis.degrees.reserve(axis.length);
  forEachGridValue(n, axis.s, [&](double g) {
    axis.values.push_back(g);
    axis.degrees.push_back(triangle.membership(&g));
  });
}

// The weight of a grid point from its coordinates' degrees, folded in
// coordinate order from 1.0.
typedef double (*Weighing)(double weight, double degree);
double product(double weight, double degree) { return weight * degree; }
double smallest(double weight, double degree) { return degree < weight ? degree : weight; }

// The weighted mean of infer(point) over the grid, coordinate 0 varying
// fastest, or 0 when the weights sum to 0 or the grid is empty. `point`
// holds one value per axis and is left at the last grid point, which is
// always inferred; any other point of weight 0 adds exactly 0 to both sums
// and is not inferred. The inferences keep their scratch from point to point.
template <typename Infer>
double weightedMean(const std::vector<Axis>& axes, double* point, Weighing weighing, Infer infer) {
  const FrameScratchHold hold;
  const size_t m = axes.size();
  for (const Axis& axis : axes)
    if (axis.values.empty()) return 0;
  std::vector<size_t> at(m, 0);
  for (size_t k = 0; k < m; ++k) point[k] = axes[k].values[0];
  double total = 0;
  double weighted = 0;
  for (;;) {
    double w = 1.0;
    bool last = true;
    for (size_t k = 0; k < m; ++k) {
      w = weighing(w, axes[k].degrees[at[k]]);
      if (at[k] + 1 < axes[k].values.size()) last = false;
    }
    if (w != 0 || last) {
      const double y = infer(point);
      total += w;
      weighted += w * y;
    }
    if (last) break;
    for (size_t k = 0;; ++k) {
      if (++at[k] < axes[k].values.size()) {
        point[k] = axes[k].values[at[k]];
        break;
      }
      at[k] = 0;
      point[k] = axes[k].values[0];
    }
  }
  return total != 0 ? weighted / total : 0;
}

const CInterval& contextOf(CRuleBase* rb, int variable) { return rb->variableAt(variable)->context(); }

// Refuses input k outside its antecedent variable's context.
void requireInContext(CRuleBase* rb, const double* x, int k) {
  const CInterval& context = contextOf(rb, k);
  if (!(context.low <= x[k] && x[k] <= context.high))
    refuseInference(
        ("smoothing needs every input inside its context; input " + std::to_string(k + 1) + " lies outside")
            .c_str());
}

// The axes around the inputs x (one per antecedent variable) with `steps`
// steps across a whole neighbourhood, their values not made yet. The
// triangles need every input inside its context.
std::vector<Axis> plannedAxesAround(CRuleBase* rb, const double* x, double stepShare, double steps) {
  std::vector<Axis> axes;
  axes.reserve(rb->m_antecedents.m_nSize);
  for (int k = 0; k < rb->m_antecedents.m_nSize; ++k) {
    requireInContext(rb, x, k);
    const CInterval& context = contextOf(rb, k);
    const Neighbourhood n = neighbourhoodOf(x[k], context.low, context.high);
    axes.push_back(plannedAxis(n, 2 * n.d * stepShare / steps));
  }
  return axes;
}

// The axes around the inputs x for a call by `body`; a grid of more work
// than the limit is refused before any value is made.
std::vector<Axis> axesAround(CRuleBase* rb, const double* x, double stepShare, double steps,
                             CrispMethodBody body) {
  std::vector<Axis> axes = plannedAxesAround(rb, x, stepShare, steps);
  requireSmoothingWork(rb, axes, body, Firing::whereTermsAre);
  for (Axis& axis : axes) makeValues(axis);
  return axes;
}

// The inferred set's value from a method at a grid point: a method built on
// the crisp frame infers into the kept result, any other returns a new set.
template <typename Value>
double inferredValue(CRuleBase* rb, InferenceMethod method, CrispMethodBody body, const double* point,
                     Value value) {
  if (body != nullptr) return inferIntoKept(rb, point, body, value);
  std::unique_ptr<CFuzzyDiscreteSet> set(method(rb, point));
  return value(rb, *set);
}

// The smoothed DefuzVOKT of perception-based logical deduction over `axes`,
// varied in `point`, as the one-sample set of succedent variable 0: degree 1
// at the sample that the value's share of the context gives, cut to the
// samples.
CFuzzyDiscreteSet* smoothedDeduction(CRuleBase* rb, const std::vector<Axis>& axes, double* point) {
  const double v = weightedMean(axes, point, smallest, [rb](const double* p) {
    return inferredValue(rb, LLogInfPreCrisp, perceptionBasedDeduction, p, lingExprVoktValue);
  });
  const CVariable& succedent = *rb->variableAt(~0);
  const int n = succedent.m_discretization;
  const CInterval& context = succedent.context();
  std::vector<double> degrees(n > 0 ? n : 0, 0.0);
  const double share = (v - context.low) * n / (context.high - context.low);
  if (n > 0) degrees[!(share >= 1) ? 0 : share >= n - 1 ? n - 1 : static_cast<int>(share)] = 1.0;
  return new CFuzzyDiscreteSet(n, degrees.data(), context.low, context.high);
}

// Succedent variable 0 of a rule base that the two inference forms run on.
const CVariable& deducedSuccedent(CRuleBase* rb) {
  const CVariable& succedent = *inferredSuccedent(rb);
  if (!(succedent.context().low < succedent.context().high))
    refuseInference("smoothed deduction needs a succedent context of non-zero width");
  return succedent;
}

}  // namespace

double smoothedLingExprValue(CRuleBase* rb, const double* centre) {
  const InferenceMethod method = rb->m_infMethod;
  if (method == nullptr) refuseInference("no inference method chosen");
  const InferenceTableEntry* row = findInferenceRow(method);
  if (row != nullptr && row->contract != CrispInputsSetResult)
    refuseInference((std::string("defuzzification method SmoothDeffuzLingExpr needs an inference method that "
                                 "infers a fuzzy set from crisp inputs, not ") +
                     row->shortId)
                        .c_str());
  inferredSuccedent(rb);
  const CrispMethodBody body = crispMethodBody(method);
  const std::vector<Axis> axes = axesAround(rb, centre, stepShrink, gridSteps(*rb), body);
  std::vector<double> point(axes.size());
  return weightedMean(axes, point.data(), product, [rb, method, body](const double* p) {
    return inferredValue(rb, method, body, p, simpleLingExprValue);
  });
}

void requireLeastSmoothingWork(CRuleBase* ruleBase, const double* inputs) {
  requireSmoothingWork(ruleBase, plannedAxesAround(ruleBase, inputs, stepShrink, gridSteps(*ruleBase)),
                       crispMethodBody(ruleBase->m_infMethod), Firing::nowhere);
}

GridWork smoothingWork(CRuleBase* rb, const double* inputs) {
  return workOver(rb, plannedAxesAround(rb, inputs, stepShrink, gridSteps(*rb)),
                  crispMethodBody(rb->m_infMethod), Firing::whereTermsAre);
}

double* SmoothDeffuzLingExpr(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out) {
  // The result sets are not read; the temporary ones are released however
  // the call ends.
  struct Release {
    CRuleBase* ruleBase;
    CFuzzyDiscreteSet* results;
    ~Release() { releaseTemporaryResults(ruleBase, results); }
  } release{ruleBase, results};
  out[0] = smoothedLingExprValue(ruleBase, ruleBase->m_inputs);
  return out;
}

CFuzzyDiscreteSet* SmoothLogicalDeduction(CRuleBase* rb, const double* inputs) {
  deducedSuccedent(rb);
  const std::vector<Axis> axes = axesAround(rb, inputs, 1.0, inferenceGridSteps, perceptionBasedDeduction);
  rb->setInputs(inputs);
  std::vector<double> point(axes.size());
  return smoothedDeduction(rb, axes, point.data());
}

CFuzzyDiscreteSet* SmoothLogicalDeductionSingle(CRuleBase* rb, double* inputs) {
  const CVariable& succedent = deducedSuccedent(rb);
  const int antecedents = rb->m_antecedents.m_nSize;
  if (antecedents < 1) refuseInference("smoothed deduction of one input needs an antecedent variable");
  if (std::isnan(inputs[0])) refuseInference("smoothing needs a number as input 1");
  for (int k = 1; k < antecedents; ++k) requireInContext(rb, inputs, k);
  rb->setInputs(inputs);
  const CInterval& context = succedent.context();
  const Neighbourhood n = neighbourhoodOf(inputs[0], context.low, context.high);
  // The grid lies on the succedent's context; the inference takes each value
  // clamped to the antecedent's context.
  std::vector<Axis> axes = {plannedAxis(n, (n.d + n.d) / inferenceGridSteps)};
  makeValues(axes[0]);
  const CInterval& antecedent = contextOf(rb, 0);
  for (double& g : axes[0].values) g = clampValue(antecedent.low, g, antecedent.high);
  return smoothedDeduction(rb, axes, inputs);
}
