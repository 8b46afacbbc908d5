/*
 * Checks that RegisterNamedWindowMessage gives each name one identifier within the registered
 * range. The same name, in any letter case, gives the same identifier again, and an empty name
 * gives 0.
 */
#include "Platform/WindowMessages.h"

#include <gtest/gtest.h>

TEST(WindowMessages, OneNameOneIdentifierInTheRegisteredRange) {
  const uint32_t A = RegisterNamedWindowMessage(u"QkTest_WindowMessages_A");
  const uint32_t B = RegisterNamedWindowMessage(u"QkTest_WindowMessages_B");
  EXPECT_GE(A, FirstRegisteredMessage);
  EXPECT_LE(A, LastRegisteredMessage);
  EXPECT_GE(B, FirstRegisteredMessage);
  EXPECT_NE(A, B);
  EXPECT_EQ(RegisterNamedWindowMessage(u"QkTest_WindowMessages_A"), A);
  EXPECT_EQ(RegisterNamedWindowMessage(u"qktest_windowmessages_a"), A);  // names ignore case
}

TEST(WindowMessages, AnEmptyNameIsRefused) { EXPECT_EQ(RegisterNamedWindowMessage(u""), 0u); }
