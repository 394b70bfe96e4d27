// Node of the rule-source block: loads a rule base when it is made and offers
// it, unchanged, at every evaluation.
#ifndef QIV_BEKRIN_H
#define QIV_BEKRIN_H

#include <string>
#include <vector>

#include "node.h"
#include "wrappers.h"

namespace qiv {

class Bekrin : public NodeBase {
 public:
  // Loads the rule file; every error of the reader propagates.
  explicit Bekrin(const std::string& fileName);
  ~Bekrin() override;
  // Takes no input: the output was fixed when the node was made.
  void process(const std::vector<WrapperBase*>& inputs) override;

  WRules* m_rules;
};

}  // namespace qiv

#endif
