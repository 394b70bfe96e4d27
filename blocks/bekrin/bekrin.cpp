#include "bekrin.h"

#include <memory>
#include <stdexcept>

#include "core_errors.h"
#include "rb_write.h"
#include "rulebase.h"

namespace qiv {

WRules::WRules(const std::string& fileName) {
  // The reader releases its partial work on a reading error; the storage and,
  // after a failed term check, the rule base as read are ours to release.
  std::unique_ptr<CRuleBase> ruleBase(new CRuleBase);
  try {
    ruleBase->load(fileName.c_str());
  } catch (ESyntaxRB* error) {
    // The record points at the checked rule base: name its cells first.
    throw std::runtime_error(describeRuleBaseError(error));
  }
  m_ruleBase = ruleBase.release();
}

Bekrin::Bekrin(const std::string& fileName) : m_rules(new WRules(fileName)) { outputs[0] = m_rules; }

Bekrin::~Bekrin() { delete m_rules; }

void Bekrin::process(const std::vector<WrapperBase*>& inputs) { checkInputCount(inputs, 0, "Bekrin"); }

}  // namespace qiv
