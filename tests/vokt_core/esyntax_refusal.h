#ifndef ESYNTAX_REFUSAL_H
#define ESYNTAX_REFUSAL_H

#include <string>

#include "esyntax.h"

// The message of the ESyntax* that f throws, or "" when it throws none.
template <typename F>
std::string refusal(F f) {
  try {
    f();
  } catch (ESyntax* e) {
    std::string message = e->message != nullptr ? e->message : "";
    delete e;
    return message;
  }
  return "";
}

#endif
