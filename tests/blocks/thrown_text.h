// The text of the std::runtime_error a piece of test code throws.
#ifndef VOKT_TEST_THROWN_TEXT_H
#define VOKT_TEST_THROWN_TEXT_H

#include <stdexcept>
#include <string>

// What body throws as std::runtime_error, or "<nothing thrown>".
template <class Body>
std::string thrownText(Body&& body) {
  try {
    body();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<nothing thrown>";
}

#endif
