#ifndef VOKT_INFERENCE_BUDGET_H
#define VOKT_INFERENCE_BUDGET_H

// The work budget of one call of a method that evaluates the rules at many
// points (internal): the number of points times the work at each, counted
// in work units of about the time one rule takes at one output sample.

#include <cstddef>
#include <vector>

#include "inference.h"

class CRuleBase;

// The work at each point of a call, and the counts it is made of.
struct PointWork {
  unsigned long long units;
  int rules;
  int samples;  // output samples, or -1 where the measure leaves them out
  int inputs;
};

// One crisp inference and its defuzzification, at a point of the smoothed
// methods' grid: (rules + 1) x (output samples + 8 x (inputs + 1)) + 64.
// The rule base has succedent variable 0.
PointWork crispInferenceWork(CRuleBase& rb);
// LLogInfFuz at one tuple: (rules + 1) x (output samples + inputs + 1).
PointWork implicationTupleWork(CRuleBase& rb);
// LZadInfFuz at one tuple: (rules + 1) x (inputs + 1).
PointWork conjunctionTupleWork(CRuleBase& rb);

// Refuses with an ESyntax* a call over a grid whose number of values along
// each axis is `lengths`: "<work> would need <total> work units, more than
// the limit of <limit> (<count> <points>, <units> units each for <counts>)".
[[noreturn]] void refuseWork(const std::vector<size_t>& lengths, const PointWork& each, const char* work,
                             const char* points);

// Refuses, as refuseWork, a call of more work than WORK_LIMIT before any
// point is evaluated; lengthOf(i) is its grid's number of values along axis
// i of `axes`.
template <typename LengthOf>
void requireWorkBudget(size_t axes, LengthOf lengthOf, const PointWork& each, const char* work,
                       const char* points) {
  for (size_t i = 0; i < axes; ++i)
    if (lengthOf(i) == 0) return;
  const unsigned long long limit = WORK_LIMIT;
  // Without overflow: the total so far is at least 1 and at most the limit.
  unsigned long long total = each.units;
  bool within = total <= limit;
  for (size_t i = 0; i < axes && within; ++i) {
    const size_t length = lengthOf(i);
    within = length <= limit / total;
    total *= within ? length : 1;
  }
  if (within) return;
  std::vector<size_t> lengths(axes);
  for (size_t i = 0; i < axes; ++i) lengths[i] = lengthOf(i);
  refuseWork(lengths, each, work, points);
}

#endif
