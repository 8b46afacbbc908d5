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

TEST(CodePage, BytesWindowsMapsOneToOneRoundTripAsInTheWindowsBuild) {
  // Windows gives these bytes a character of their own (a C1 control, or a private-use character
  // in 932) and writes it back as the same byte, so text read and written again loses nothing.
  const struct {
    uint32_t CodePage;
    uint8_t Byte;
    char16_t Char;
  } Cases[] = {
      {1252, 0x81, 0x0081}, {1252, 0x8D, 0x008D}, {1252, 0x8F, 0x008F}, {1252, 0x90, 0x0090},
      {1252, 0x9D, 0x009D}, {1251, 0x98, 0x0098}, {932, 0x80, 0x0080},  {932, 0xA0, 0xF8F0},
      {932, 0xFD, 0xF8F1},  {932, 0xFE, 0xF8F2},  {932, 0xFF, 0xF8F3},
  };
  for (const auto& c : Cases) {
    const std::string Bytes = std::string("a") + char(c.Byte) + "b";
    String Text;
    ASSERT_TRUE(CodePageToText(Bytes, c.CodePage, Text)) << c.CodePage;
    EXPECT_EQ(Text, (String{u'a', c.Char, u'b'})) << c.CodePage << " byte " << int(c.Byte) << " gave " << int(Text.size() > 1 ? Text[1] : 0);
    AnsiString Back;
    ASSERT_TRUE(TextToCodePage(String{u'a', c.Char, u'b'}, c.CodePage, Back)) << c.CodePage;
    EXPECT_EQ(Back, Bytes) << c.CodePage << " byte " << int(c.Byte);
  }
  // A double-byte character of 932 around them is not disturbed.
  String Text;
  ASSERT_TRUE(CodePageToText("\xA0\x82\xA0\xFD", 932, Text));
  EXPECT_EQ(Text, u"\uF8F0\u3042\uF8F1");
}
