#include "Platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, TheAnsiCodePageIsTheSystemOne) {
  const uint32_t Acp = SystemAnsiCodePage();
  EXPECT_NE(Acp, 0u);
  EXPECT_EQ(SystemAnsiCodePage(), Acp);  // one answer for the whole process
  String ViaZero, ViaNumber;
  ASSERT_TRUE(CodePageToText("abc\xE9", CodePageAnsi, ViaZero));
  ASSERT_TRUE(CodePageToText("abc\xE9", Acp, ViaNumber));
  EXPECT_EQ(ViaZero, ViaNumber);
  AnsiString Bytes;
  ASSERT_TRUE(TextToCodePage(u"abc", CodePageAnsi, Bytes));
  EXPECT_EQ(Bytes, "abc");
}

TEST(CodePage, AnUnknownCodePageIsAFailureNotAnException) {
  String Text = u"stale";
  AnsiString Bytes = "stale";
  EXPECT_FALSE(CodePageToText("abc", 12345, Text));
  EXPECT_FALSE(TextToCodePage(u"abc", 12345, Bytes));
  EXPECT_TRUE(Text.empty());
  EXPECT_TRUE(Bytes.empty());
}

TEST(CodePage, AnUnpairedSurrogateInUtf8BecomesTheReplacementCharacter) {
  AnsiString Bytes;
  ASSERT_TRUE(TextToCodePage(String(u"a\xD800" u"b", 3), CodePageUtf8, Bytes));
  EXPECT_EQ(Bytes, "a\xEF\xBF\xBD" "b");
}

TEST(CodePage, TheChineseMappingGoesCharacterByCharacter) {
  if (!ChineseScriptMappingAvailable()) GTEST_SKIP() << "this system has no simplified/traditional mapping";
  String Mapped;
  // 头发 ("hair") is 頭髮 as a phrase; character by character 发 takes its common form 發.
  ASSERT_TRUE(MapChineseScript(u"\u5934\u53D1", TChineseScript::Traditional, Mapped));
  EXPECT_EQ(Mapped, u"\u982D\u767C");
  ASSERT_TRUE(MapChineseScript(u"\u982D\u767C", TChineseScript::Simplified, Mapped));
  EXPECT_EQ(Mapped, u"\u5934\u53D1");
  // Characters without another form, outside the basic plane too, stay as they are.
  ASSERT_TRUE(MapChineseScript(u"a\u4E2D\U0001F600", TChineseScript::Traditional, Mapped));
  EXPECT_EQ(Mapped, u"a\u4E2D\U0001F600");
}
