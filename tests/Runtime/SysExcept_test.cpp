/*
 * Tests the exception classes: class name, message, a UTF-8 what(), and membership of the
 * hierarchy through dynamic_cast, plus the error code and source of an OLE exception. Also covers
 * Assert, whose message carries the file and line, AbstractError, and LongBool, whose true value
 * has all bits set.
 */
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "Runtime/SysTypes.h"

#include <gtest/gtest.h>

TEST(Exceptions, CarryClassNameAndMessageThroughTheHierarchy) {
  try {
    throw EDivByZero(u"Division by zero");
  } catch (const Exception& E) {
    EXPECT_EQ(E.ClassName(), u"EDivByZero");
    EXPECT_EQ(E.Message(), u"Division by zero");
    EXPECT_STREQ(E.what(), "Division by zero");
    // EDivByZero is caught here as an EIntError.
    EXPECT_NE(dynamic_cast<const EIntError*>(&E), nullptr);
  }
  EOleException Ole(u"Access denied", int32_t(0x80070005), u"WbemScripting");
  const Exception& AsBase = Ole;
  EXPECT_EQ(AsBase.ClassName(), u"EOleException");
  // The code is stored as int32_t, so the cast compares the bit pattern 0x80070005.
  EXPECT_EQ(uint32_t(Ole.ErrorCode()), 0x80070005u);
  EXPECT_EQ(Ole.Source(), u"WbemScripting");
  EXPECT_EQ(EConvertError(u"x").ClassName(), u"EConvertError");
  // what() gives the message as UTF-8, where é becomes the two bytes C3 A9.
  EXPECT_STREQ(Exception(u"caf\u00E9").what(), "caf\xC3\xA9");
}

TEST(Exceptions, AssertAndAbstractError) {
  EXPECT_NO_THROW(Assert(true, u"never"));
  try {
    Assert(false, u"Points differ");
    FAIL();
  } catch (const EAssertionFailed& E) {
    std::string M = ToUtf8(E.Message());
    // rfind from position 0 checks only that the message starts with the text.
    EXPECT_EQ(M.rfind("Points differ (", 0), 0u) << M;
    EXPECT_NE(M.find("SysExcept_test.cpp, line "), std::string::npos) << M;
  }
  EXPECT_THROW(AbstractError(), EAbstractError);
}

TEST(LongBoolTest, TrueHasAllBitsSet) {
  // true is stored with all bits set, which reads as -1.
  EXPECT_EQ(LongBool(true).Raw(), -1);
  EXPECT_EQ(LongBool(false).Raw(), 0);
  EXPECT_TRUE(bool(LongBool::FromRaw(1)));  // any non-zero value reads as true
  EXPECT_TRUE(LongBool::FromRaw(1) == LongBool(true));
  EXPECT_FALSE(LongBool::FromRaw(0) == true);
  EXPECT_TRUE(!LongBool());
}
