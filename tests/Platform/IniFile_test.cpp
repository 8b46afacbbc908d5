/*
 * Checks TMemIniFile against text given as bytes and against its own writes. Section and key names
 * match in any letter case. A value that was written can be read back, can be erased with its
 * section, and survives a round trip through GetBytes and SetBytes.
 */
#include "Platform/IniFile.h"

#include <gtest/gtest.h>

TEST(MemIniFile, ReadsSectionsKeysAndValuesAsThePlatformReaderDoes) {
  TMemIniFile Ini(u"");
  // The bytes begin with a UTF-8 byte order mark and mix CRLF and LF line ends. The lines with no
  // "=" or no key, and "Bad=12x" read as an integer, must leave every other read as the checks
  // below expect.
  Ini.SetBytes(
      "\xEF\xBB\xBF; a comment\r\n[First]\r\n  Key = value with blanks  \r\nkey=second of the same name\n"
      "no equals sign\n=no key\n[ second ]\nN=-12\nBad=12x\n[first]\nMore=1\n");
  EXPECT_TRUE(Ini.SectionExists(u"FIRST"));
  EXPECT_TRUE(Ini.SectionExists(u"Second"));
  EXPECT_EQ(Ini.ReadString(u"first", u"KEY", u"-"), u"value with blanks");  // the first of equal keys
  EXPECT_EQ(Ini.KeyCount(u"First"), 2);  // a repeated section continues the first
  EXPECT_EQ(Ini.ReadInteger(u"Second", u"N", 0), -12);
  EXPECT_EQ(Ini.ReadInteger(u"Second", u"Bad", 7), 7);
  EXPECT_EQ(Ini.ReadString(u"Second", u"Missing", u"def"), u"def");
  EXPECT_FALSE(Ini.ValueExists(u"Second", u""));
  EXPECT_EQ(Ini.KeyCount(u"None"), 0);
}

TEST(MemIniFile, WritesReplaceErasesAndKeepValuesOnOneLine) {
  TMemIniFile Ini(u"");
  Ini.WriteString(u"S", u"A", u"1");
  // The lower-case names reach the value written just before and replace it, and the line break
  // inside the value comes back as two blanks.
  Ini.WriteString(u"s", u"a", u"two\r\nlines");
  Ini.WriteInteger(u"T", u"B", 5);
  EXPECT_EQ(Ini.ReadString(u"S", u"A", u""), u"two  lines");
  Ini.EraseSection(u"s");
  EXPECT_FALSE(Ini.SectionExists(u"S"));
  TMemIniFile Again(u"");
  Again.SetBytes(Ini.GetBytes());
  EXPECT_EQ(Again.ReadInteger(u"T", u"B", 0), 5);
  EXPECT_FALSE(Ini.UpdateFile());  // no file name
}
