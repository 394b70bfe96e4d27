/*
 * Builds a CVariable that has linguistic settings and a copied name.
 */
#include "universe_variable.h"

#include <cstring>
#include <memory>
#include <new>

#include "lingset.h"
#include "textutil.h"

namespace qiv {

CVariable* newUniverseVariable(const char* name, double low, double high) {
  std::unique_ptr<CSettings> settings(new CLinguisticSettings(low, high));
  HeapText copy(strdup(name));
  if (!copy) throw std::bad_alloc();
  // The name copy and the settings stay with their guards until the CVariable exists, so a throw
  // frees them.
  CVariable* variable = new CVariable(copy.get(), settings.get(), kUniverseSamplePoints);
  copy.release();
  settings.release();
  return variable;
}

}  // namespace qiv
