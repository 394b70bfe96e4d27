// Node of the inference block: bundles the rules, the ordered input variables
// and the inference method row for the output-variable block.
#ifndef QIV_GASTUR_H
#define QIV_GASTUR_H

#include <vector>

#include "node.h"
#include "wrappers.h"

namespace qiv {

class Gastur : public NodeBase {
 public:
  explicit Gastur(int method);
  ~Gastur() override;
  // Inputs: the WRules and the WInputVariableVector.
  void process(const std::vector<WrapperBase*>& inputs) override;

  WInferenceSettings* m_inferenceSettings;
};

}  // namespace qiv

#endif
