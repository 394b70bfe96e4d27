#include "universe_variable.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "lingset.h"

namespace qiv {
namespace {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

}  // namespace

CVariable* newUniverseVariable(const char* name, double low, double high) {
    std::unique_ptr<CSettings> settings(new CLinguisticSettings(low, high));
    std::unique_ptr<char, FreeText> copy(strdup(name));
    if (!copy) throw std::bad_alloc();
    CVariable* variable = new CVariable(copy.get(), settings.get(), kUniverseSamplePoints);
    copy.release();
    settings.release();
    return variable;
}

}  // namespace qiv
