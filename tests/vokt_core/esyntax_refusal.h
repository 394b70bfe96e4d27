#ifndef ESYNTAX_REFUSAL_H
#define ESYNTAX_REFUSAL_H

#include <string>

#include "esyntax.h"

// The message of the ESyntax* that f throws, or "" when it throws none;
// `withText` adds the text the error names, in parentheses.
template <typename F>
std::string refusal(F f, bool withText = false) {
  try {
    f();
  } catch (ESyntax* e) {
    std::string message = e->message != nullptr ? e->message : "";
    if (withText && e->text != nullptr) message += std::string(" (") + e->text + ")";
    delete e;
    return message;
  }
  return "";
}

#endif
