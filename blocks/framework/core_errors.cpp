// Error texts of a block library that runs code of the core library: its
// error records and the linguistic scale's integer come on top of the
// common errors.
#include <memory>

#include "core_errors.h"
#include "error_status.h"
#include "esyntax.h"
#include "rb_write.h"
#include "rulebase.h"

namespace qiv {
namespace {

constexpr int kMaxNamedCells = 20;

// Appends ", rule R <side> 'name'" for every marked cell of one mask.
void nameCells(std::string& text, int& named, const unsigned char* mask, const CDynArray& variables,
               int rules, const char* side) {
  const int count = variables.m_nSize;
  for (int r = 0; mask && r < rules; ++r)
    for (int j = 0; j < count; ++j) {
      if (!mask[r * count + j]) continue;
      if (named++ == kMaxNamedCells) text += ", ...";
      if (named > kMaxNamedCells) continue;
      const char* name = static_cast<const CVariable*>(variables.m_items[j])->m_name;
      text += std::string(named == 1 ? " rule " : ", rule ") + std::to_string(r + 1) + " " + side + " '" +
              (name ? name : "") + "'";
    }
}

}  // namespace

std::string describeSyntaxError(ESyntax* error) {
  std::unique_ptr<ESyntax> owned(error);
  return error->message ? error->message : "Syntax error.";
}

std::string describeRuleBaseError(ESyntaxRB* error) {
  std::unique_ptr<ESyntaxRB, decltype(&releaseESyntaxRB)> owned(error, &releaseESyntaxRB);
  const CRuleBase* rb = error->m_ruleBase;
  std::string text = "Terms that do not parse in";
  int named = 0;
  if (rb) {
    const int rules = rb->m_antecedents.m_nSize == 0
                          ? 0
                          : static_cast<const CVariable*>(rb->m_antecedents.m_items[0])->m_ruleTerms.m_nSize;
    nameCells(text, named, error->errAnt, rb->m_antecedents, rules, "antecedent");
    nameCells(text, named, error->errSuc, rb->m_succedents, rules, "succedent");
  }
  if (named == 0) text += " the rule base";
  return text + ".";
}

std::string describeCurrentError() {
  try {
    throw;
  } catch (ESyntax* error) {
    return describeSyntaxError(error);
  } catch (ESyntaxRB* error) {
    return describeRuleBaseError(error);
  } catch (int code) {
    return "Linguistic scale error " + std::to_string(code) +
           ": a zero or signed term was asked of a context that starts at 0.";
  } catch (...) {
    return describeCommonError();
  }
}

}  // namespace qiv
