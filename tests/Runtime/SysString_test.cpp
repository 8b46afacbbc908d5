/*
 * Checks the runtime string helpers against fixed expectations: UTF-8 conversion both ways,
 * including how malformed input and lone surrogates are handled, ASCII-only and wider case mapping
 * and comparison, trimming, and integer and floating-point parsing. The float test changes the
 * global FormatSettings and restores it from a saved copy, so later tests see the default
 * separator again.
 */
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

TEST(Utf8, RoundTripsEveryPlane) {
  const String Samples[] = {u"", u"plain ascii", u"caf\u00E9 \u00FC\u00DF", u"\u4E2D\u6587\u5B57",
                            u"emoji \U0001F600 and \U00010348", u"\u0000mid\u0000nul"};
  // Each sample must survive encoding then decoding, including the empty string, embedded U+0000
  // and code points above U+FFFF, which take a surrogate pair in UTF-16 and four bytes in UTF-8.
  for (const String& S : Samples) EXPECT_EQ(FromUtf8(ToUtf8(S)), S);
  // The exact bytes are a two-byte sequence for U+00E9, then one four-byte sequence for U+1F600,
  // so the surrogate pair is joined into a single code point before encoding.
  EXPECT_EQ(ToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string In;
    String Out;
  } Cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},           // byte that never starts a sequence
      {"\xC3", u"\uFFFD"},                  // truncated at the end
      {"\xE4\xB8" "x", u"\uFFFDx"},         // truncated before an ASCII byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong form
      {"\xED\xA0\x80", u"\uFFFD"},          // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},      // beyond U+10FFFF
  };
  // The input bytes may not print, so the streamed size tells a failing case apart.
  for (const auto& C : Cases) EXPECT_EQ(FromUtf8(C.In), C.Out) << C.In.size();
  // An unpaired surrogate cannot be written as UTF-8 either: replaced, or refused when strict.
  const String Lone = String(1, char16_t(0xD800)) + u"x";
  // The lone high surrogate becomes U+FFFD in its three-byte UTF-8 form, and the following 'x' is
  // kept.
  EXPECT_EQ(ToUtf8(Lone), "\xEF\xBF\xBDx");
  std::string Strict = "kept";
  // The strict form returns false on an unpaired surrogate and, as checked below, leaves its
  // output argument untouched.
  EXPECT_FALSE(TryToUtf8Strict(Lone, Strict));
  EXPECT_FALSE(TryToUtf8Strict(u"x\xDC00", Strict));  // a low surrogate alone
  EXPECT_EQ(Strict, "kept");
  // A proper pair passes the strict check and overwrites the output.
  EXPECT_TRUE(TryToUtf8Strict(u"a\U0001F600", Strict));
  EXPECT_EQ(Strict, "a\xF0\x9F\x98\x80");
}

TEST(CaseAndCompare, AsciiAndWiderMappings) {
  // UpperCase and LowerCase touch only A-Z and a-z, so the accented letters pass through.
  EXPECT_EQ(UpperCase(u"abc\u00E9xyz"), u"ABC\u00E9XYZ");  // ASCII only
  EXPECT_EQ(LowerCase(u"ABC\u00C9"), u"abc\u00C9");
  // The Ansi forms also map Latin-1, Greek and Cyrillic letters; U+00DF stays as it is, and U+00FF
  // maps outside Latin-1 to U+0178.
  EXPECT_EQ(AnsiUpperCase(u"stra\u00DFe \u00E9\u00FF \u03B1 \u0434"), u"STRA\u00DFE \u00C9\u0178 \u0391 \u0414");
  EXPECT_EQ(AnsiLowerCase(u"\u00C9\u0178\u0391\u0414\u0100"), u"\u00E9\u00FF\u03B1\u0434\u0101");
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
  EXPECT_FALSE(SameText(u"Hello", u"Hell"));
  EXPECT_TRUE(AnsiSameText(u"\u00C9t\u00E9", u"\u00E9T\u00C9"));
  // Folding case puts 'apple' before 'Banana', but ordinal order compares 0x61 with 0x42 and puts
  // it after.
  EXPECT_LT(CompareText(u"apple", u"Banana"), 0);
  EXPECT_GT(CompareStr(u"apple", u"Banana"), 0);  // ordinal: lower case sorts after upper
  // A proper prefix sorts first.
  EXPECT_LT(CompareText(u"abc", u"abcd"), 0);
}

TEST(Trim, RemovesBlanksAndControlCharacters) {
  // Tab, CR, LF and U+0001 are stripped like spaces at both ends, while the inner space is kept.
  EXPECT_EQ(Trim(u" \t\r\n x y \x01"), u"x y");
  EXPECT_EQ(TrimLeft(u"  x "), u"x ");
  EXPECT_EQ(TrimRight(u"  x "), u"  x");
  // Text made only of blanks trims to empty.
  EXPECT_EQ(Trim(u"   "), u"");
}

TEST(IntegerText, ConvertsBothWays) {
  EXPECT_EQ(IntToStr(0), u"0");
  // These minimum values have no positive counterpart in their type, so they are the edge case for
  // writing the sign.
  EXPECT_EQ(IntToStr(int32_t(-2147483647 - 1)), u"-2147483648");
  EXPECT_EQ(IntToStr(int64_t(-9223372036854775807LL - 1)), u"-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  // The digit count is only a minimum: -1 comes out as sixteen F digits, its 64-bit
  // two's-complement pattern.
  EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFFFFFFFFFF");

  // Accepted forms are leading blanks, an explicit sign, the '$' and '0x' hex prefixes, and both
  // int32 limits; '$FFFFFFFF' gives -1, so hex text is read as a 32-bit pattern.
  struct Case {
    const char16_t* Text;
    int32_t Value;
  } Good[] = {{u"0", 0},          {u"  42", 42},          {u"-17", -17},        {u"+5", 5},
              {u"2147483647", 2147483647}, {u"-2147483648", -2147483647 - 1}, {u"$FF", 255},
              {u"0x1a", 26},      {u"$FFFFFFFF", -1}};
  for (const auto& C : Good) EXPECT_EQ(StrToInt(C.Text), C.Value) << ToUtf8(C.Text);

  // Rejected are empty or blank text, trailing blanks, decimals, one past either int32 limit, a
  // hex prefix with no digits, hex wider than 32 bits, a doubled sign and a fullwidth digit.
  const char16_t* Bad[] = {u"", u" ", u"12 ", u"1.5", u"abc", u"2147483648", u"-2147483649", u"$", u"0x",
                           u"$1FFFFFFFF", u"--1", u"\uFF11"};
  for (const char16_t* B : Bad) {
    EXPECT_THROW(StrToInt(B), EConvertError) << ToUtf8(B);
    // For the same inputs, the Def variant returns the fallback instead of throwing.
    EXPECT_EQ(StrToIntDef(B, -7), -7);
  }
  try {
    StrToInt(u"abc");
    FAIL();
  } catch (const EConvertError& E) {
    // The message quotes the input exactly as given.
    EXPECT_EQ(E.Message(), u"'abc' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), -9223372036854775807LL - 1);
  // One past the int64 maximum is refused.
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
}

TEST(FloatText, UsesTheDecimalSeparatorSetting) {
  EXPECT_DOUBLE_EQ(StrToFloat(u" 1.5 "), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat(u"-2.5E3"), -2500.0);
  EXPECT_DOUBLE_EQ(StrToFloat(u"+7"), 7.0);
  // Rejected are empty text, a comma under the default '.' separator, two points, letters, an
  // exponent beyond double range and trailing junk; unlike integer text, surrounding blanks are
  // accepted above.
  for (const char16_t* Bad : {u"", u"1,5", u"1.2.3", u"x", u"1e999", u"1.5x"}) {
    double V;
    EXPECT_FALSE(TryStrToFloat(Bad, V)) << ToUtf8(Bad);
  }
  EXPECT_THROW(StrToFloat(u"abc"), EConvertError);

  // FormatSettings is global, so it is put back afterwards to keep the comma separator from
  // reaching other tests.
  TFormatSettings Saved = FormatSettings;
  FormatSettings.DecimalSeparator = u',';
  EXPECT_DOUBLE_EQ(StrToFloat(u"1,25"), 1.25);
  double V;
  // Once ',' is the separator, '.' no longer parses.
  EXPECT_FALSE(TryStrToFloat(u"1.25", V));
  FormatSettings = Saved;
}
