// Sets whose degree is computed by a function of the program.

#include <memory>

#include "fuzzyset.h"

CFuzzyFuncDefSet::CFuzzyFuncDefSet(Function function, const CUniverse& universe)
    : CFuzzySet(new CUniverse(universe)), m_func(function) {}

const char* CFuzzyFuncDefSet::typeName() const { return "funcdef"; }

double CFuzzyFuncDefSet::membership(const double* member) const { return m_func(member); }

// The function is known only point by point: its cut is taken from samples
// on a fine grid, so each bound lies within one grid step of the true one
// wherever the function crosses the level at most once between samples.
CACut CFuzzyFuncDefSet::alphaCut(double alpha) const {
  checkOneDim();
  std::unique_ptr<CFuzzyDiscreteSet> sampled(discretize(&kCutSamples));
  return sampled->alphaCut(alpha);
}
