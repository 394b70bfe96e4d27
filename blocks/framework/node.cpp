/*
 * Shared input-count check: the nodes' process methods call it before reading their inputs, and a
 * count mismatch throws a runtime_error naming the class.
 */
#include "node.h"

#include <stdexcept>
#include <string>

namespace qiv {

void NodeBase::checkInputCount(const std::vector<WrapperBase*>& inputs, std::size_t expected,
                               const char* className) {
  if (inputs.size() != expected)
    throw std::runtime_error(std::string("Wrong number of input values [class ") + className + "]");
}

}  // namespace qiv
