/*
 * Tests SplitCommandLine against a table of Windows-style command lines, including the rules for
 * backslashes before quotes. It checks that what QuoteCommandLineArg produces splits back into the
 * same arguments. It also covers detail::Utf8CompleteLength, which holds back a UTF-8 sequence cut
 * off at the end of a chunk, and PercentEncode.
 */
#include "Platform/Process.h"
#include "Platform/Shell.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

TEST(CommandLine, SplitsByTheWindowsRules) {
  struct {
    const char16_t* Line;
    std::vector<String> Args;
  } Cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"prog", {u"prog"}},
      {u"  prog  a   b ", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" -y", {u"C:\\Program Files\\x.exe", u"-y"}},
      {u"C:\\dir\\prog.exe a\\b", {u"C:\\dir\\prog.exe", u"a\\b"}},  // backslashes are literal
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},
      {u"p \\\"a\\\"", {u"p", u"\"a\""}},        // \" is a literal quote
      {u"p \\\\\"a b\"", {u"p", u"\\a b"}},       // \\" is a backslash, then a group
      {u"p a\\\\b", {u"p", u"a\\\\b"}},           // backslashes not before a quote stay
      {u"p \"\"", {u"p", u""}},                   // an empty argument
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},         // "" inside a group
      {u"p\t\"unclosed arg", {u"p", u"unclosed arg"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Line));
    EXPECT_EQ(SplitCommandLine(C.Line), C.Args);
  }
}

TEST(CommandLine, QuotingRoundTrips) {
  const String Args[] = {u"plain", u"", u"a b", u"tab\there", u"quote\"inside", u"trail\\",
                         u"trail space\\", u"\\\\server\\share dir\\", u"\\\"", u"\u00e9t\u00e9"};
  // Each argument is quoted and appended after a blank. Splitting the whole line must then give
  // "prog" and every argument unchanged, including the empty one, trailing backslashes, a
  // UNC-style path with a blank and non-ASCII text.
  String Line = u"prog";
  std::vector<String> Expected{u"prog"};
  for (const String& A : Args) {
    Line += u' ';
    Line += QuoteCommandLineArg(A);
    Expected.push_back(A);
  }
  EXPECT_EQ(SplitCommandLine(Line), Expected);
  // An argument with no blank, tab or quote stays as it is, without quotes.
  EXPECT_EQ(QuoteCommandLineArg(u"plain"), u"plain");
}

TEST(Utf8Chunks, ACutOffSequenceWaitsForTheNextChunk) {
  struct {
    std::string Bytes;
    size_t Complete;
  } Cases[] = {
      {"", 0}, {"abc", 3}, {"ab\xC3", 2}, {"ab\xC3\xA9", 4}, {"\xE2\x82", 0}, {"a\xE2\x82\xAC", 4},
      {"a\xF0\x9F\x98", 1}, {"a\xF0\x9F\x98\x80", 5},
      {"a\x80\x80\x80\x80", 5},  // stray continuation bytes are malformed: handed on
      {"a\xFF", 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Bytes);
    // Utf8CompleteLength gives the length of the prefix that ends on a whole sequence. For
    // "ab\xC3" it is 2, because the two-byte sequence started by \xC3 has no continuation byte
    // yet.
    EXPECT_EQ(detail::Utf8CompleteLength(C.Bytes), C.Complete);
  }
}

TEST(PercentEncode, KeepsUnreservedCharactersOnly) {
  EXPECT_EQ(PercentEncode(u"aZ09-._~"), u"aZ09-._~");
  // Every other character becomes "%" and two upper-case hex digits, so a blank becomes %20 and CR
  // LF becomes %0D%0A.
  EXPECT_EQ(PercentEncode(u"a b&c=d?e#f%\r\n"), u"a%20b%26c%3Dd%3Fe%23f%25%0D%0A");
  // The second argument lists extra characters that are kept as they are.
  EXPECT_EQ(PercentEncode(u"x@y.z", u"@"), u"x@y.z");
  // Non-ASCII text is encoded as its UTF-8 bytes, with one escape for each byte.
  EXPECT_EQ(PercentEncode(u"\u00e9\u20ac"), u"%C3%A9%E2%82%AC");
}
