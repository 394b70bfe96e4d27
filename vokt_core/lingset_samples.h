#ifndef LINGSET_SAMPLES_H
#define LINGSET_SAMPLES_H

// Samples of the sets that term texts are built from, kept between
// evaluations: a parametric shape gives the same samples for the same
// parameters, universe, grid and rounding mode, whatever the context of the
// term it is drawn for.

#include <cstdint>

#include <memory>

#include "fuzzyset.h"

// A sampled set and whether every degree lies in [0, 1].
struct CTermSamples {
  std::unique_ptr<CFuzzyDiscreteSet> set;
  bool inUnitRange;
};

// set.discretize on `points` points, from the kept samples of an equal shape
// drawn before.
CTermSamples sampleTermSet(const CFuzzySet& set, int32_t points);

#endif
