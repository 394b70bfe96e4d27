// A rule base held in a static object of a program, as a controller often
// is, ends after the library's own static objects (this source is linked
// before the library, so its static objects end last): the program still
// ends cleanly, and a rule base read, checked and evaluated that late works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "rb_write_record.h"
#include "rulebase.h"

namespace {

void evaluateHeater(CRuleBase& rb) {
  double x[2] = {3, 4};
  rb.evaluate(x);
}

std::unique_ptr<CRuleBase> controller;

// Reads, checks and evaluates a rule base of its own when it ends.
struct LateController {
  bool armed = false;
  ~LateController() {
    if (!armed) return;
    CRuleBase rb;
    rb.load(VOKT_EXAMPLES_DIR "/heater.rules");
    evaluateHeater(rb);
    checkTermsWhenChanged(&rb);
    evaluateHeater(rb);
  }
} late;

TEST(StaticRuleBaseDeathTest, EndsAfterTheLibrarysStaticObjects) {
  EXPECT_EXIT(
      {
        controller.reset(new CRuleBase);
        controller->load(VOKT_EXAMPLES_DIR "/heater.rules");
        evaluateHeater(*controller);
        checkTermsWhenChanged(controller.get());
        late.armed = true;
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
