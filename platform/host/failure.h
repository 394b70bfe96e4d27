// How the host words what it finds wrong: a Status naming the block and the
// callback or stage, and the names of ports in its texts.
#ifndef VOKT_HOST_FAILURE_H
#define VOKT_HOST_FAILURE_H

#include <string>

#include "block.h"

namespace host {

inline Status failure(const Block& b, const std::string& stage, const std::string& text) {
  return Status(Error{b.name, stage, text});
}

inline std::string portName(bool input, size_t index) {
  return std::string(input ? "Input" : "Output") + " port " + std::to_string(index);
}

}  // namespace host

#endif
