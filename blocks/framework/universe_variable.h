// A variable over a universe [low, high] with linguistic settings, as the
// input- and output-variable blocks make them.
#ifndef QIV_UNIVERSE_VARIABLE_H
#define QIV_UNIVERSE_VARIABLE_H

#include "rulebase.h"

namespace qiv {

constexpr int kUniverseSamplePoints = 301;

// A new variable named `name` with 301 sample points and linguistic settings
// over (low, high); the caller owns it.
CVariable* newUniverseVariable(const char* name, double low, double high);

}  // namespace qiv

#endif
