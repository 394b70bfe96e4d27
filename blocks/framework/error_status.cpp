#include "error_status.h"

#include <exception>
#include <map>
#include <mutex>

namespace qiv {
namespace {

// One error text per block of this library, kept until the block reports its
// next error or the library is unloaded. Models may run on separate threads:
// a block writes only its own text, and the host reads it after the callback.
class ErrorTexts {
 public:
  const char* keep(const SimStruct* S, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string& kept = m_texts[S];
    kept = text;
    return kept.c_str();
  }

 private:
  std::mutex m_mutex;
  std::map<const SimStruct*, std::string> m_texts;
};

ErrorTexts& errorTexts() {
  static ErrorTexts texts;
  return texts;
}

const char kNoMemory[] = "Out of memory while reporting an error.";

}  // namespace

std::string describeCommonError() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error.";
  }
}

void setErrorStatus(SimStruct* S, const std::string& text) noexcept {
  try {
    ssSetErrorStatus(S, errorTexts().keep(S, text));
  } catch (...) {
    ssSetErrorStatus(S, kNoMemory);
  }
}

void reportError(SimStruct* S, std::string (*describe)()) noexcept {
  try {
    setErrorStatus(S, describe());
  } catch (...) {
    ssSetErrorStatus(S, kNoMemory);
  }
}

}  // namespace qiv
