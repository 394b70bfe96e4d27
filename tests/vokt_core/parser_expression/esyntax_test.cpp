/*
 * Checks that ESyntax copies its message and text at construction, keeps null strings null, and is
 * thrown as a heap pointer that the catcher deletes.
 */
#include "esyntax.h"

#include <gtest/gtest.h>

TEST(ESyntax, KeepsOwnCopiesOfMessageAndText) {
  char message[] = "missing: RULES";
  char text[] = "RULES\nrest of the file";
  ESyntax* e = new ESyntax(message, 0, text);
  // Changing the caller's buffers after construction must not show in the error, so the
  // constructor has to copy both strings rather than keep the pointers.
  message[0] = 'X';
  text[0] = 'X';
  EXPECT_STREQ(e->message, "missing: RULES");
  EXPECT_STREQ(e->text, "RULES\nrest of the file");
  EXPECT_EQ(e->position, 0);
  delete e;
}

TEST(ESyntax, NullTextsStayNull) {
  ESyntax* noText = new ESyntax("fuzzy number out of context", -2, nullptr);
  EXPECT_STREQ(noText->message, "fuzzy number out of context");
  EXPECT_EQ(noText->text, nullptr);
  EXPECT_EQ(noText->position, -2);
  delete noText;

  ESyntax* nothing = new ESyntax(nullptr, 7, nullptr);
  EXPECT_EQ(nothing->message, nullptr);
  EXPECT_EQ(nothing->text, nullptr);
  delete nothing;
}

TEST(ESyntax, ThrownAsPointerAndReleasedByCatcher) {
  try {
    throw new ESyntax("parse error", 3, "a b");
  } catch (ESyntax* e) {
    EXPECT_STREQ(e->message, "parse error");
    EXPECT_STREQ(e->text, "a b");
    EXPECT_EQ(e->position, 3);
    delete e;
  }
}
