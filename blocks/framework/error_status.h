// Every error of a block's start and evaluation ends as the block's error
// status, with a text kept for that block until it reports its next error.
#ifndef QIV_ERROR_STATUS_H
#define QIV_ERROR_STATUS_H

#include <string>

#include "simstruc.h"

namespace qiv {

// The text of the error being handled. Call only inside a catch handler;
// releases the core library's error records it meets. Defined once per block
// library: with the core library's error records or without them.
std::string describeCurrentError();

// Text of the errors every block may meet: std::exception and anything unknown.
// Call only inside a catch handler.
std::string describeCommonError();

// Keeps a copy of text for this block, where no other block reaches it, and
// sets the block's error status to that copy.
void setErrorStatus(SimStruct* S, const std::string& text) noexcept;

// Reports the error being handled, with the text `describe` gives it, as the
// block's error status. Call only inside a catch handler.
void reportError(SimStruct* S, std::string (*describe)()) noexcept;

// Reports the error being handled as the block's error status. Call only
// inside a catch handler. Inline, so that the calling block library names
// describeCurrentError itself: the linker then takes the error texts that
// library links, whatever the order of its static libraries.
inline void reportCurrentError(SimStruct* S) noexcept { reportError(S, describeCurrentError); }

// Runs body; whatever it throws ends as the block's error status.
template <class Body>
void runReporting(SimStruct* S, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    reportCurrentError(S);
  }
}

}  // namespace qiv

#endif
