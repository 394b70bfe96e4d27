/*
 * Checks that VOKT_ASSERT lets a true condition pass and ends the process after printing the
 * expression, file and line of a false one.
 */
#include "vokt_assert.h"

#include <gtest/gtest.h>

namespace {

int failingCheck(int n) {
  VOKT_ASSERT(n > 0);
  return n;
}

TEST(VoktAssertDeathTest, PrintsExpressionFileAndLineThenAborts) {
  EXPECT_EQ(failingCheck(3), 3);
  EXPECT_DEATH(failingCheck(0), "Assertion failed: \"n > 0\", file vokt_core/vokt_assert_test.cpp, line 8");
}

}  // namespace
