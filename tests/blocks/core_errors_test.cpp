// Texts of the core library's errors as a block reports them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "error_status.h"
#include "esyntax.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase_fixture.h"

namespace {

// Runs body through runReporting on a zeroed SimStruct and returns the error status text, or "<no
// error>" when none was set.
std::string reported(void (*body)()) {
  SimStruct S{};
  qiv::runReporting(&S, body);
  return S.errorStatus ? S.errorStatus : "<no error>";
}

TEST(CoreErrorText, SyntaxErrorsShowTheirMessage) {
  EXPECT_EQ(reported([] { throw new ESyntax("missing: RULES", 0, "RULES\n..."); }), "missing: RULES");
  // With a null message the text falls back to "Syntax error.".
  EXPECT_EQ(reported([] { throw new ESyntax(nullptr, 3, "text"); }), "Syntax error.");
}

TEST(CoreErrorText, TheScaleIntegerAndStandardErrorsHaveTexts) {
  // A thrown integer 1 becomes the linguistic scale error text, and a standard exception shows its
  // what() text.
  EXPECT_EQ(reported([] { throw 1; }),
            "Linguistic scale error 1: a zero or signed term was asked of a context that starts at 0.");
  EXPECT_EQ(reported([] { throw std::bad_alloc(); }), "std::bad_alloc");
}

// Two antecedents and one succedent over [0, 1], with two rules.
struct TwoRuleBase {
  CRuleBase rb;
  TwoRuleBase() {
    addAntecedent(rb, "speed", new CLinguisticSettings(0, 1));
    addAntecedent(rb, "load", new CLinguisticSettings(0, 1));
    addSuccedent(rb, "power", new CLinguisticSettings(0, 1));
    addRule(rb, {"sm", "bi"}, {"me"});
    addRule(rb, {"bi", "sm"}, {"me"});
  }
};

// Global, because the lambdas given to reported must convert to a plain function pointer and so
// cannot capture the base.
TwoRuleBase* checked = nullptr;

// Copies the cells into a malloc block that outlives the initializer list.
unsigned char* mask(std::initializer_list<unsigned char> cells) {
  unsigned char* m = static_cast<unsigned char*>(std::malloc(cells.size()));
  std::memcpy(m, cells.begin(), cells.size());
  return m;
}

TEST(CoreErrorText, RuleBaseErrorsNameTheFailedCells) {
  TwoRuleBase base;
  checked = &base;
  EXPECT_EQ(reported([] {
              // Antecedent cells run rule by rule: {0, 1, 0, 0} flags rule 1's second antecedent,
              // load; the succedent mask {0, 1} flags rule 2's power; all zeros give the general
              // text.
              throw new ESyntaxRB(mask({0, 1, 0, 0}), mask({0, 1}), &checked->rb);
            }),
            "Terms that do not parse in rule 1 antecedent 'load', rule 2 succedent 'power'.");
  EXPECT_EQ(reported([] {
              throw new ESyntaxRB(mask({0, 0, 0, 0}), mask({0, 0}), &checked->rb);
            }),
            "Terms that do not parse in the rule base.");
}

}  // namespace
