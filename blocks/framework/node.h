// Root classes of the block layer: the wrappers that travel between blocks
// and the node each block keeps.
#ifndef QIV_NODE_H
#define QIV_NODE_H

#include <cstddef>
#include <vector>

namespace qiv {

// Root of every object passed between blocks; deleted through this virtual
// destructor. Wrapper classes define their destructors in their class
// declaration, so every block library carries its own description of each
// class and recognises a foreign object by class name.
class WrapperBase {
 public:
  WrapperBase() = default;
  WrapperBase(const WrapperBase&) = delete;
  WrapperBase& operator=(const WrapperBase&) = delete;
  virtual ~WrapperBase() {}
};

// Root of every block's node. Entry 0 of `outputs` is the object the block
// offers at its output; the list never owns its entries.
class NodeBase {
 public:
  NodeBase() : outputs(1, nullptr) {}
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;
  virtual ~NodeBase() {}
  virtual void process(const std::vector<WrapperBase*>& inputs) = 0;

  std::vector<WrapperBase*> outputs;

 protected:
  // Throws the count error naming className unless inputs holds `expected` entries.
  static void checkInputCount(const std::vector<WrapperBase*>& inputs, std::size_t expected,
                              const char* className);
};

}  // namespace qiv

#endif
