// Linear-combination reader: not available yet. Both operations refuse
// with an error record until the reader is written.
#include "lingset.h"

namespace {

[[noreturn]] void notAvailable() {
  throw new ESyntax("linear-combination reading is not available yet", 0, nullptr);
}

}  // namespace

double* CLinCSettings::parse(char*, double*, int) { notAvailable(); }
int readIndex(char*&) { notAvailable(); }
