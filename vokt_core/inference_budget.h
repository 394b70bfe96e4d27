#ifndef VOKT_INFERENCE_BUDGET_H
#define VOKT_INFERENCE_BUDGET_H

// The work limit of one call of a method that evaluates the rules at many
// points (internal). The measure follows what the call does: at each point
// of its grid the work of the point itself, and for each rule at each point
// where every one of its antecedent terms may be above 0 the work of the rule
// firing there. Which rules may fire where is counted in closed form from
// the stretch of each term that is above 0 along its axis, before any point
// is evaluated.

#include <cstdint>
#include <vector>

#include "inference_frame.h"
#include "inference_work_count.h"

class CRuleBase;
class RuleIndex;

// The costs of a method, in sixteenths of a work unit (see WORK_LIMIT).
struct WorkModel {
  // At each point: so much, and so much more per input, per distinct
  // antecedent term, per rule and input, and per output sample.
  uint64_t point;
  uint64_t input;
  uint64_t term;
  uint64_t ruleInput;
  uint64_t sample;
  // Each rule visited at a point, per input: the rules of the terms above 0
  // of the input whose terms have the fewest rules.
  uint64_t visitInput;
  // Each rule firing at a point: so much, and so much more per input, per
  // output sample where its conclusion may be above 0 and per other output
  // sample.
  uint64_t firing;
  uint64_t firingInput;
  uint64_t firingSample;
  uint64_t outsideSample;
};

// Smoothing at a point of its grid: one crisp inference by `body` and its
// defuzzification. Smoothing takes crisp set-returning methods only, whose
// rules fire where their terms are above 0; one this library does not know
// (null) has the dearest costs.
const WorkModel& smoothingModel(CrispMethodBody body);
// LLogInfFuz and LZadInfFuz at a tuple of observed samples.
extern const WorkModel implicationTupleModel;
extern const WorkModel conjunctionTupleModel;

// The samples from `first` to `last` hold every degree of `meaning` above 0
// (first > last when there is none); false when its class may read its
// degrees otherwise, so that it may be above 0 anywhere.
bool nonZeroSamples(const CFuzzyDiscreteSet& meaning, const SetClasses& classes, int& first, int& last);

// A call's grid as its measure reads it: the number of points along each
// axis (one per antecedent), and per slot of the rule index (a distinct
// antecedent term) the number of points of its axis at which it may be
// above 0.
struct GridCounts {
  std::vector<uint64_t> lengths;
  std::vector<uint64_t> termPoints;
};

// The work of a call by `model` over the grid `counts`, for rb's rules
// indexed by `index`.
struct GridWork {
  WorkCount total;  // in work units, rounded up
  WorkCount points;
  WorkCount firings;  // rule firings at all points together
};
GridWork measureGrid(const WorkModel& model, CRuleBase& rb, const RuleIndex& index, const GridCounts& counts);

// The work of SmoothDeffuzLingExpr around the inputs, and of LLogInfFuz
// (implicationTupleModel) or LZadInfFuz (conjunctionTupleModel) on the
// inputs, as their refusals count it.
GridWork smoothingWork(CRuleBase* rb, const double* inputs);
GridWork fuzzyInputWork(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs, const WorkModel& model);

// Refuses with an ESyntax* a call whose work passes WORK_LIMIT, before any
// point is evaluated: "<name> would need <total> work units, more than the
// limit of <limit> (<count> <points> with <firings> rule firings, <units>
// units each on average for <counts>)".
void requireWorkLimit(const GridWork& work, const WorkModel& model, CRuleBase& rb, const char* name,
                      const char* points);

#endif
