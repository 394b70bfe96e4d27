// Node of the output-variable block: fits the shared rule base to the model's
// universes, re-derives its term meanings and infers the output fuzzy set.
#ifndef QIV_DULMAT_H
#define QIV_DULMAT_H

#include <vector>

#include "node.h"
#include "wrappers.h"

namespace qiv {

class Dulmat : public NodeBase {
 public:
  Dulmat(double low, double high);
  ~Dulmat() override;
  // Input: one WInferenceSettings.
  void process(const std::vector<WrapperBase*>& inputs) override;
  void infer(const WInferenceSettings& settings);

  CVariable* m_fuzzyVariable;
  WInferenceResult* m_result;

 private:
  std::vector<double> m_inputValues;  // storage of the input values, kept from call to call
};

}  // namespace qiv

#endif
