/*
 * Builds the error record from strdup copies of its two texts and frees them with free; a failed
 * copy throws std::bad_alloc.
 */
#include "esyntax.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

char* copyOrNull(const char* s) {
  if (!s) return nullptr;
  char* copy = strdup(s);
  if (!copy) throw std::bad_alloc();
  return copy;
}

}  // namespace

ESyntax::ESyntax(const char* message_, int32_t position_, const char* text_)
    : message(copyOrNull(message_)), text(nullptr), position(position_) {
  try {
    text = copyOrNull(text_);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the copied message is freed
    // here.
    free(message);
    throw;
  }
}

ESyntax::~ESyntax() {
  free(message);
  free(text);
}
