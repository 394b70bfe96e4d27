// Fuzz target of the rule-file reader and writer: every input, taken as the
// bytes of a rule file, must end in a rule base or in an error record of the
// reader; every rule base read must write, read back and write again to the
// same rule base and the same bytes, and evaluate as before at a few inputs
// (or be refused by the writer for a text that would not read back whole).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "esyntax.h"
#include "rb_roundtrip.h"
#include "rb_write.h"
#include "rulebase.h"

namespace {

std::string rulePath;
std::string writtenPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("TMPDIR");
  rulePath = std::string(dir && *dir ? dir : "/tmp") + "/rb_load_fuzz_" + std::to_string(getpid()) + ".rules";
  writtenPath = rulePath + ".written";
  // The reader's warning line would flood the output.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(rulePath.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  CRuleBase ruleBase;
  bool loaded = false;
  try {
    ruleBase.load(rulePath.c_str());
    loaded = true;
  } catch (ESyntax* error) {
    delete error;
  } catch (ESyntaxRB* error) {
    releaseESyntaxRB(error);
  } catch (int) {
    // The linguistic scale's refusal of a signed or zero term on a context
    // that starts at 0, passed through by the term check.
  }
  if (loaded) {
    const std::string fault = roundtrip::roundTripFault(ruleBase, writtenPath, true);
    if (!fault.empty()) {
      std::fprintf(stderr, "round trip: %s\n", fault.c_str());
      std::abort();
    }
  }
  return 0;
}
