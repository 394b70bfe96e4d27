// Node of the defuzzification block: turns the inferred set into the crisp
// output by the chosen defuzzification method.
#ifndef QIV_DEFUZZYFICATION_H
#define QIV_DEFUZZYFICATION_H

#include <vector>

#include "node.h"
#include "wrappers.h"

namespace qiv {

class Defuzzyfication : public NodeBase {
 public:
  explicit Defuzzyfication(int method);
  ~Defuzzyfication() override;
  // Input: one WInferenceResult.
  void process(const std::vector<WrapperBase*>& inputs) override;
  void defuzzify(const WInferenceResult& result);

  WDouble* m_output;
  int m_method;
};

}  // namespace qiv

#endif
