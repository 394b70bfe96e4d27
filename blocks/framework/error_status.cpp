#include "error_status.h"

#include <exception>

namespace qiv {
namespace {

std::string& errorText() {
  static std::string text;
  return text;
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
    errorText() = text;
    ssSetErrorStatus(S, errorText().c_str());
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
