#ifndef VOKT_ESYNTAX_H
#define VOKT_ESYNTAX_H

#include <cstdint>

// Error record of the parsers and readers. Thrown as a heap pointer
// (throw new ESyntax(...)); the catcher owns it and releases it with delete,
// which frees both texts with the C free.
struct ESyntax {
  char* message;     // heap copy of the error text, or null
  char* text;        // heap copy of the text or path concerned, or null
  int32_t position;  // position in text where the error was found

  // Copies message and text when they are not null.
  ESyntax(const char* message, int32_t position, const char* text);
  ~ESyntax();

  ESyntax(const ESyntax&) = delete;
  ESyntax& operator=(const ESyntax&) = delete;
};

#endif
