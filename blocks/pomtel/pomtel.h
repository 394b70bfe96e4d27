// Node of the input-variable block: checks each crisp input against the
// variable's universe and offers the variable with its current value.
#ifndef QIV_POMTEL_H
#define QIV_POMTEL_H

#include <vector>

#include "node.h"
#include "wrappers.h"

namespace qiv {

class Pomtel : public NodeBase {
 public:
  Pomtel(double low, double high);
  ~Pomtel() override;
  // Input: one WDouble carrying the crisp input.
  void process(const std::vector<WrapperBase*>& inputs) override;

  WInputVariable* m_inputVariable;
};

}  // namespace qiv

#endif
