/*
 * Exercises the shared string manager: searching, blank trimming, dividing, stepping through
 * fields and numbers, fixed-point digit strings, byte arrays, code pages, Chinese script
 * conversion and UTF-8. Every test reaches the instance through SM(), which needs start-up to have
 * created it already. Text positions are 1-based UTF-16 unit indexes. The stepping methods take
 * the position by reference and move it, so a caller loops with one variable. The test that
 * changes the process decimal separator restores it before it ends.
 */
#include "UtilityLib/StringManage.h"

#include "Platform/CodePage.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The test program runs the library's start-up, so the module's one instance is there.
TStringManager& SM() { return *StringManager; }

// Copies the list into a vector, so one check can compare it with an expected vector and print
// both on failure.
std::vector<String> Items(const TStringList& L) {
  std::vector<String> v;
  for (int32_t i = 0; i < L.Count(); ++i) v.push_back(L[i]);
  return v;
}

// Builds a byte string from raw values, so the code page cases can spell out exact bytes,
// including those above 127.
AnsiString Bytes(std::initializer_list<uint8_t> b) { return AnsiString(b.begin(), b.end()); }

}  // namespace

// ---- the one instance ------------------------------------------------------------------------

TEST(StringManager, StartUpCreatesTheOneInstanceAndAConstructionSharesIt) {
  ASSERT_NE(StringManager, nullptr);
  EXPECT_EQ(StringManager->UnitFileName(), u"StringManage");
  // Create returns the existing instance and raises the count, and Free lowers it again, so the
  // count after Free must match the count taken here.
  const uint8_t Before = TStringManager::RefCount();
  TStringManager* Again = TStringManager::Create();
  EXPECT_EQ(Again, StringManager);
  EXPECT_EQ(TStringManager::RefCount(), Before + 1);
  Again->Free();
  EXPECT_EQ(TStringManager::RefCount(), Before);
}

// ---- searching ---------------------------------------------------------------------------------

struct TPosExCase {
  const char16_t *Sub, *Str;
  int32_t Fr, To, Expected;
};

// The result counts from Fr, not from the start of the text. For "b" in "abcb" from 3 to 4, the b
// at text position 4 is reported as 2, its place in "cb".
TEST(StringManagerSearch, PosExCountsInsideTheRange) {
  const TPosExCase Cases[] = {
      {u"b", u"abcb", 3, 4, 2},    // position inside the part, not in the text
      {u"b", u"abcb", 1, 99, 2},   // toId clamped to the length
      {u"b", u"abcb", 4, 3, -1},   // empty range
      {u"b", u"", 1, 1, -1},       // toId clamped to 0
      {u"x", u"abcb", 1, 4, 0},
      {u"cb", u"abcb", 1, 3, 0},   // an occurrence that runs past toId is outside the part
      {u"cb", u"abcb", 2, 4, 2},
  };
  for (const auto& c : Cases)
    EXPECT_EQ(SM().PosEx(c.Sub, c.Str, c.Fr, c.To), c.Expected)
        << ToUtf8(c.Sub) << " in " << ToUtf8(c.Str) << " " << c.Fr << ".." << c.To;
}

// GetSubString reports the whole-text position, so the range 3..4 gives 4 where PosEx gives 2. L
// receives the length of the substring.
TEST(StringManagerSearch, GetSubStringGivesThePositionInTheWholeText) {
  int32_t L = 0, At = 0;
  EXPECT_TRUE(bool(SM().GetSubString(u"b", u"abcb", L, At, 3, 4)));
  EXPECT_EQ(At, 4);
  EXPECT_EQ(L, 1);
  EXPECT_TRUE(bool(SM().GetSubString(u"b", u"abcb", L, At)));
  EXPECT_EQ(At, 2);
  // A miss inside a valid range sets At to 0. A rejected range sets it to -1, as the next test
  // shows.
  EXPECT_FALSE(bool(SM().GetSubString(u"x", u"abcb", L, At)));
  EXPECT_EQ(At, 0);
  // Positions count UTF-16 units: the character outside the basic plane takes two.
  EXPECT_TRUE(bool(SM().GetSubString(u"b", u"\U0001F600b", L, At)));
  EXPECT_EQ(At, 3);
}

// The cases are: an end past the length 4, an end before the start, a start of 0, an empty
// substring and an empty text.
TEST(StringManagerSearch, GetSubStringRejectsBadRangesAndEmptyTexts) {
  const struct {
    const char16_t *Sub, *Str;
    int32_t Stt, End;
  } Cases[] = {{u"b", u"abcb", 3, 5}, {u"b", u"abcb", 3, 2}, {u"b", u"abcb", 0, 2}, {u"", u"abcb", 1, 4}, {u"b", u"", 1, -1}};
  for (const auto& c : Cases) {
    // Both outputs are seeded with 99, so the checks prove that each is written even when the call
    // is rejected.
    int32_t L = 99, At = 99;
    EXPECT_FALSE(bool(SM().GetSubString(c.Sub, c.Str, L, At, c.Stt, c.End))) << c.Stt << ".." << c.End;
    EXPECT_EQ(At, -1);
    // Even on rejection, L still receives the substring's length.
    EXPECT_EQ(L, int32_t(String(c.Sub).size()));
  }
}

// Each character must be a digit, a sign or a point. So "+-." passes, an exponent letter or a
// space fails, and an empty text fails.
TEST(StringManagerSearch, IsNumberTakesSignsPointsAndDigitsOnly) {
  EXPECT_FALSE(bool(SM().IsNumber(u"")));
  EXPECT_TRUE(bool(SM().IsNumber(u"-12.5")));
  EXPECT_TRUE(bool(SM().IsNumber(u"+-.")));
  EXPECT_FALSE(bool(SM().IsNumber(u"1e3")));
  EXPECT_FALSE(bool(SM().IsNumber(u"1 2")));
  // True is stored with every bit set (-1), not 1. This matters to any code that compares the raw
  // value.
  EXPECT_EQ(SM().IsNumber(u"7").Raw(), -1);  // a 32-bit Boolean with all bits set
}

// ---- blanks ------------------------------------------------------------------------------------

TEST(StringManagerBlanks, EachOperationTrimsItsOwnCharacters) {
  // One table drives five operations, picked by the name in Op. RegularString turns each run of
  // spaces into one space and trims the ends, but a text of spaces alone keeps one.
  // TrimLeadTailChar also strips tabs at the ends. DeleteAllBlank removes spaces but keeps tabs.
  const struct {
    const char* Op;
    const char16_t *In, *Out;
  } Cases[] = {
      {"Regular", u"  a   b  ", u"a b"},
      {"Regular", u"   ", u" "},
      {"Regular", u"", u""},
      {"Regular", u"a\t\tb", u"a\t\tb"},  // tabs are not spaces here
      {"TrimBlank", u" \ta b\t ", u"a b"},
      {"TrimBlank", u" \t ", u""},
      {"TrimChar", u"*\t*a*b\t*", u"a*b"},
      {"TrimChar", u"**\t", u""},
      {"DeleteBlank", u" a b\tc ", u"ab\tc"},
      {"DeleteChar", u"a,b,,c", u"abc"},
  };
  for (const auto& c : Cases) {
    String s = c.In;
    const String Op = FromUtf8(c.Op);
    // Any name not matched earlier falls through to DeleteCharacter.
    if (Op == u"Regular") SM().RegularString(s);
    else if (Op == u"TrimBlank") SM().TrimLeadTailBlank(s);
    else if (Op == u"TrimChar") SM().TrimLeadTailChar(s, u"*");
    else if (Op == u"DeleteBlank") SM().DeleteAllBlank(s);
    else SM().DeleteCharacter(s, u",");
    EXPECT_EQ(s, c.Out) << c.Op << " on \"" << ToUtf8(c.In) << "\"";
  }
}

// ---- dividing ----------------------------------------------------------------------------------

TEST(StringManagerDivide, DivideStringKeepsAnEmptyLastPieceTheListFormDropsIt) {
  // DivideString fills an array and DivideString01 fills a list, and both drop earlier contents. A
  // one-character divider repeated gives no empty piece: "a,,b," gives a, b and an empty last
  // piece. With "::", the run "::::" between b and c gives one empty piece.
  const struct {
    const char16_t *Div, *Str;
    std::vector<String> Array, List;
  } Cases[] = {
      {u",", u"a,,b,", {u"a", u"b", u""}, {u"a", u"b"}},
      {u",", u"abc", {u"abc"}, {u"abc"}},
      {u",", u"a, b , c \t", {u"a", u" b ", u"c"}, {u"a", u" b ", u"c"}},  // only the last is trimmed
      {u"::", u"a::b::::c", {u"a", u"b", u"", u"c"}, {u"a", u"b", u"", u"c"}},  // longer dividers do not collapse
      {u"::", u"a::b::::", {u"a", u"b", u""}, {u"a", u"b"}},  // ... except at the very end, as "," does
      {u"::", u"a::b:::::", {u"a", u"b", u"", u":"}, {u"a", u"b", u"", u":"}},
      {u"::", u"::::", {u"", u""}, {u""}},
      {u",", u",,", {u"", u""}, {u""}},
      {u",", u"", {}, {}},
      {u"", u"a,b", {}, {}},
  };
  for (const auto& c : Cases) {
    // Starts with "old", so the checks show that the call replaces earlier contents.
    TStringArray Arr{u"old"};
    SM().DivideString(c.Div, c.Str, Arr);
    EXPECT_EQ(Arr, c.Array) << ToUtf8(c.Str);
    TStringList List;
    List.Add(u"old");
    SM().DivideString01(c.Div, c.Str, &List);
    EXPECT_EQ(Items(List), c.List) << ToUtf8(c.Str);
  }
  // This only checks that the call returns when given a null list.
  SM().DivideString01(u",", u"a,b", nullptr);  // a null list is left alone
}

// Each character of the divider text is a divider on its own, and empty fields are dropped. The
// list is cleared first, so ",,," leaves it empty.
TEST(StringManagerDivide, DivideString02CutsAtAnyDividerCharacterAndDropsEmptyFields) {
  TStringList List;
  List.Add(u"old");
  SM().DivideString02(u",;", u";a,;b;;c,", &List);
  EXPECT_EQ(Items(List), (std::vector<String>{u"a", u"b", u"c"}));
  SM().DivideString02(u",", u",,,", &List);
  EXPECT_EQ(List.Count(), 0);
}

// Cuts wherever the text changes between number characters and other characters. Signs and points
// belong to the number runs, so "X12.5Y-3" gives four runs.
TEST(StringManagerDivide, DivideStringNumCutsNumberAndNonNumberRuns) {
  const std::vector<String> Expected{u"X", u"12.5", u"Y", u"-3"};
  TStringArray Arr;
  SM().DivideStringNum(u"X12.5Y-3", Arr);
  EXPECT_EQ(Arr, Expected);

  // Given a null pointer, the list overload allocates a list and writes it back. The caller owns
  // that list, hence the unique_ptr.
  TStringList* List = nullptr;  // created when null
  SM().DivideStringNum(u"X12.5Y-3", List);
  std::unique_ptr<TStringList> Owner(List);
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(Items(*List), Expected);

  // "  a   12 " is first made into "a 12 " with one space per run, so it splits into "a " and
  // "12".
  SM().DivideStringNum(u"  a   12 ", Arr);  // blanks normalised first
  EXPECT_EQ(Arr, (TStringArray{u"a ", u"12"}));
  SM().DivideStringNum(u"   ", Arr);
  EXPECT_EQ(Arr, (TStringArray{u" "}));
  SM().DivideStringNum(u"", Arr);
  EXPECT_TRUE(Arr.empty());
}

// Only the _e form counts 'e' as part of a number, so "1.5e3" stays one run. The plain form gives
// the letter a run of its own.
TEST(StringManagerDivide, DivideStringNum_eCountsTheExponentLetter) {
  TStringArray Arr;
  SM().DivideStringNum_e(u"1.5e3x", Arr);
  EXPECT_EQ(Arr, (TStringArray{u"1.5e3", u"x"}));
  SM().DivideStringNum(u"1.5e3x", Arr);
  EXPECT_EQ(Arr, (TStringArray{u"1.5", u"e", u"3", u"x"}));
}

TEST(StringManagerDivide, TheArrayFormsStopAt256Runs) {
  String Long;
  // 200 copies of "a1" alternate letter and digit, which gives 400 runs.
  for (int i = 0; i < 200; ++i) Long += u"a1";  // 400 runs
  TStringArray Arr;
  SM().DivideStringNum(Long, Arr);
  // The array forms keep only the first 256 runs. Runs alternate starting with "a", so index 255,
  // being odd, holds "1".
  ASSERT_EQ(Arr.size(), 256u);
  EXPECT_EQ(Arr[0], u"a");
  EXPECT_EQ(Arr[255], u"1");
  SM().DivideStringNum_e(Long, Arr);
  EXPECT_EQ(Arr.size(), 256u);

  TStringList* List = nullptr;
  SM().DivideStringNum(Long, List);  // the list form has no such limit
  std::unique_ptr<TStringList> Owner(List);
  EXPECT_EQ(List->Count(), 400);
}

// ---- stepping through a mixed text -------------------------------------------------------------

TEST(StringManagerStep, GetNextFieldSkipsDividersAndJumpsToTheNextField) {
  // From 1 in ",a,,b,,", the leading comma is skipped and "a" is read. Id then jumps over the
  // dividers to 5, where b is. After "b" only dividers remain, so Id stays at 6, and the next call
  // fails with an empty field.
  int32_t Id = 1;
  String F;
  EXPECT_TRUE(bool(SM().GetNextField(u",a,,b,,", u",", Id, F, true)));
  EXPECT_EQ(F, u"a");
  EXPECT_EQ(Id, 5);
  EXPECT_TRUE(bool(SM().GetNextField(u",a,,b,,", u",", Id, F, true)));
  EXPECT_EQ(F, u"b");
  EXPECT_EQ(Id, 6);  // only dividers follow: just after the field
  EXPECT_FALSE(bool(SM().GetNextField(u",a,,b,,", u",", Id, F, true)));
  EXPECT_EQ(F, u"");

  Id = 1;
  // With the jump flag false, Id stops just after the field, at 2, which is the ';'.
  EXPECT_TRUE(bool(SM().GetNextField(u"a;b", u",;", Id, F, false)));
  EXPECT_EQ(Id, 2);
  // A start beyond the text fails and clears the stale field.
  Id = 9;
  F = u"stale";
  EXPECT_FALSE(bool(SM().GetNextField(u"a;b", u",;", Id, F, true)));
  EXPECT_EQ(F, u"");
}

// One case shape serves the number and letter stepping tests: the text, the start, the two jump
// flags, the piece expected and the position afterwards.
struct TNumberCase {
  const char16_t* Mix;
  int32_t Start;
  bool JumpNumber, JumpStart;
  const char16_t* Number;
  int32_t NextStart;
};

TEST(StringManagerStep, GetNextNumberReadsOneNumberAndMovesTheStart) {
  // Take "ab12cd34" from 3. With JumpNumber set, Id moves to 7, where the next number begins. With
  // only JumpStart set, it moves to 5, just past "12". With neither, it stays at 4. From a letter,
  // no number is read: with the jump Id goes on to the next number, and without it Id is left
  // alone.
  const TNumberCase Cases[] = {
      {u"ab12cd34", 3, true, true, u"12", 7},
      {u"ab12cd34", 3, false, true, u"12", 5},
      {u"ab12cd34", 3, false, false, u"12", 4},   // on the number's last character
      {u"ab12cd34", 7, true, true, u"34", 9},
      {u"12-3", 1, true, true, u"12", 3},        // a sign only starts a number
      {u"12-3", 3, true, true, u"-3", 5},
      {u"ab12", 1, true, true, u"", 3},           // no number here: jump to the next
      {u"ab", 1, true, true, u"", 3},             // none at all: past the end
      {u"ab12cd34", 3, true, false, u"12", 7},   // the jump starts after the piece, not on it
      {u"ab12", 3, true, false, u"12", 5},
      {u"ab", 1, false, true, u"", 1},
      {u"ab", 3, true, true, u"", 3},             // beyond the text
  };
  for (const auto& c : Cases) {
    int32_t Id = c.Start;
    // N starts out stale, so each case shows it is overwritten, with an empty string when nothing
    // is read.
    String N = u"stale";
    const bool Got = bool(SM().GetNextNumber(c.Mix, Id, N, c.JumpNumber, c.JumpStart));
    EXPECT_EQ(N, c.Number) << ToUtf8(c.Mix) << " from " << c.Start;
    // The return value says whether a number was read.
    EXPECT_EQ(Got, !N.empty());
    EXPECT_EQ(Id, c.NextStart) << ToUtf8(c.Mix) << " from " << c.Start;
  }
}

TEST(StringManagerStep, GetNextNumber01JoinsALoneSignToTheNumberAfterIt) {
  // When the piece read is a lone sign and JumpNumber is set, the spaces after it are skipped and
  // the number that follows is joined on. If that number has its own sign, its sign is kept. If
  // nothing follows, the sign is returned alone.
  const TNumberCase Cases[] = {
      {u"- 5", 1, true, true, u"-5", 4},
      {u"x+ 7y", 2, true, true, u"+7", 6},  // no number after it: past the end
      {u"+-5", 1, true, true, u"-5", 4},   // the number has its own sign
      {u"12 3", 1, true, true, u"12", 4},  // no lone sign: as GetNextNumber
      {u"x -", 3, true, true, u"-", 4},    // nothing follows the sign: the sign alone
      {u"- a", 1, false, true, u"-", 2},   // no jump: nothing to join
      {u"-  5", 1, true, false, u"-5", 5},  // startID left on the sign: read on after it
      {u"-+5", 1, false, false, u"+5", 3},
  };
  for (const auto& c : Cases) {
    int32_t Id = c.Start;
    String N;
    // Every case here yields a non-empty piece, so each call must return true.
    EXPECT_TRUE(bool(SM().GetNextNumber01(c.Mix, Id, N, c.JumpNumber, c.JumpStart))) << ToUtf8(c.Mix);
    EXPECT_EQ(N, c.Number) << ToUtf8(c.Mix);
    EXPECT_EQ(Id, c.NextStart) << ToUtf8(c.Mix);
  }
}

TEST(StringManagerStep, ALoopOverAMixedTextReadsEveryNumberOnceAndEnds) {
  const struct {
    const char16_t* Mix;
    bool Join;  // GetNextNumber01
    std::vector<String> Numbers;
  } Cases[] = {
      {u"a12b34", false, {u"12", u"34"}},
      {u"12", false, {u"12"}},
      {u"abc", false, {}},
      {u"a-  5b- 6", true, {u"-5", u"-6"}},
      {u"x 1 -", true, {u"1", u"-"}},
  };
  // Runs the loop a caller would write: call again while Id is inside the text, and keep each
  // piece read. Both JumpStart settings must find every number exactly once.
  for (const auto& c : Cases)
    for (bool JumpStart : {false, true}) {
      const String Mix = c.Mix;
      std::vector<String> Got;
      int32_t Id = 1;
      // Steps caps the loop, so a position that stops moving fails the check rather than hanging
      // the test.
      for (int Steps = 0; Id <= int32_t(Mix.size()) && Steps < 100; ++Steps) {
        String N;
        if (c.Join ? SM().GetNextNumber01(Mix, Id, N, true, JumpStart) : SM().GetNextNumber(Mix, Id, N, true, JumpStart))
          Got.push_back(N);
      }
      EXPECT_EQ(Got, c.Numbers) << ToUtf8(Mix) << (JumpStart ? " jumping past" : " staying on the last character");
    }
}

TEST(StringManagerStep, GetNextAlphabetStopsWhereANumberBegins) {
  // A point or a sign followed by a digit starts a number and ends the letters. So "X-3Y" gives
  // "X", and the jump then goes past "-3" to Y at 4. "ab.5" stops before the point.
  const TNumberCase Cases[] = {
      {u"ab12cd", 1, true, true, u"ab", 5},
      {u"X-3Y", 1, true, true, u"X", 4},
      {u"a-b", 1, true, true, u"a-b", 4},  // a sign before a letter begins no number
      {u"ab.5", 1, false, true, u"ab", 3},
      {u"ab12", 1, true, true, u"ab", 5},   // only numbers left: the length + 1
      {u"ab12", 1, false, false, u"ab", 2},
  };
  for (const auto& c : Cases) {
    int32_t Id = c.Start;
    String A;
    SM().GetNextAlphabet(c.Mix, Id, A, c.JumpNumber, c.JumpStart);
    EXPECT_EQ(A, c.Number) << ToUtf8(c.Mix);
    EXPECT_EQ(Id, c.NextStart) << ToUtf8(c.Mix);
  }
}

TEST(StringManagerStep, GetNextAlphabet_A2ZTakesLettersOnly) {
  int32_t Id = 1;
  String A;
  // Only letters are taken, so "_" ends the piece, and the jump moves Id to the next letter run at
  // 4.
  EXPECT_TRUE(bool(SM().GetNextAlphabet_A2Z(u"ab_cd", Id, A, true, true)));
  EXPECT_EQ(A, u"ab");
  EXPECT_EQ(Id, 4);
  EXPECT_TRUE(bool(SM().GetNextAlphabet_A2Z(u"ab_cd", Id, A, true, true)));
  EXPECT_EQ(A, u"cd");
  EXPECT_EQ(Id, 6);
  Id = 1;
  // Starting on digits fails, but Id still moves to 3, where the letters begin.
  EXPECT_FALSE(bool(SM().GetNextAlphabet_A2Z(u"12ab", Id, A, true, true)));
  EXPECT_EQ(Id, 3);
}

TEST(StringManagerStep, GetNextAlphabet01SkipsNumbersAndExtraDividers) {
  int32_t Id = 1;
  String A;
  // Digits and "_" are skipped, and "ab" is read. Id then jumps over "_34" to the 'c' at 9. The
  // second call reads "cd" and jumps over "-5" to 13, one past the end, so the third call fails.
  EXPECT_TRUE(bool(SM().GetNextAlphabet01(u"12_ab_34cd-5", Id, A, u"_", true, true)));
  EXPECT_EQ(A, u"ab");
  EXPECT_EQ(Id, 9);
  EXPECT_TRUE(bool(SM().GetNextAlphabet01(u"12_ab_34cd-5", Id, A, u"_", true, true)));
  EXPECT_EQ(A, u"cd");
  EXPECT_EQ(Id, 13);
  EXPECT_FALSE(bool(SM().GetNextAlphabet01(u"12_ab_34cd-5", Id, A, u"_", true, true)));
}

TEST(StringManagerStep, GetT256StringsStoresFieldsWithTheDivider) {
  T256Strings S;
  S[5] = u"stale";
  int32_t N = 0;
  // Splits at each divider. With the flag true, each field keeps the divider in front of it. Slots
  // past the count are cleared, so S[5] loses its stale text.
  EXPECT_TRUE(bool(SM().GetT256Strings(u"G01G02G03", u"G", N, S, true)));
  EXPECT_EQ(N, 3);
  EXPECT_EQ(S[0], u"G01");
  EXPECT_EQ(S[2], u"G03");
  EXPECT_EQ(S[5], u"");
  SM().GetT256Strings(u"01G02", u"G", N, S, true);  // the first field has no divider before it
  EXPECT_EQ(N, 2);
  EXPECT_EQ(S[0], u"01");
  EXPECT_EQ(S[1], u"G02");
  SM().GetT256Strings(u"G01G02", u"G", N, S, false);
  EXPECT_EQ(S[0], u"01");
  EXPECT_FALSE(bool(SM().GetT256Strings(u"", u"G", N, S, true)));
  EXPECT_EQ(N, 0);

  String Many;
  for (int i = 0; i < 300; ++i) Many += u"x,";
  // 300 fields are read, but the count stops at the 256 slots.
  SM().GetT256Strings(Many, u",", N, S, false);
  EXPECT_EQ(N, 256);
}

TEST(StringManagerStep, Delete_DuplicateT256StringsKeepsTheFirstOfEqualTexts) {
  T256Strings S;
  S[0] = u"Abc";
  S[1] = u"x";
  S[2] = u"abc";
  S[3] = u"untouched";
  int32_t N = 3;
  // Texts are compared without regard to case, so "abc" is dropped as a copy of "Abc". Only the
  // first N slots are compacted.
  SM().Delete_DuplicateT256Strings(S, N);
  EXPECT_EQ(N, 2);
  EXPECT_EQ(S[0], u"Abc");
  EXPECT_EQ(S[1], u"x");
  EXPECT_EQ(S[2], u"abc");  // entries from strNum on are not touched
  EXPECT_EQ(S[3], u"untouched");

  S.fill(u"same");
  N = 1000;  // clamped to the 256 entries
  SM().Delete_DuplicateT256Strings(S, N);
  EXPECT_EQ(N, 1);
  N = -4;
  SM().Delete_DuplicateT256Strings(S, N);
  EXPECT_EQ(N, 0);
}

// ---- fixed-point digit strings -----------------------------------------------------------------

TEST(StringManagerDecimal, DigitStringsGiveTheExactDecimalValue) {
  // Lead reads the digits with N implied decimals: "1234" gives 1.234 and "5" gives 0.005. Tail
  // pads the digits on the right to M+N, which is 5, and then divides by 10^N. So "12" gives
  // 12000/1000 and "1234" gives 12340/1000. "123456", which already has 6 digits, gives 123.456.
  const struct {
    const char* Op;
    const char16_t* Text;
    int32_t M, N;
    double Expected;
  } Cases[] = {
      {"Lead", u"1234", 2, 3, 1.234},  // exact only when 10^N is worked out in extended precision
      {"Lead", u"-1234", 2, 3, -1.234},
      {"Lead", u"5", 2, 3, 0.005},
      {"Lead", u"1.5", 2, 3, 1.5},     // a point: read as a decimal
      {"Tail", u"12", 2, 3, 12.0},     // 12000 / 1000
      {"Tail", u"-12", 2, 3, -12.0},   // the sign is not a digit
      {"Tail", u"1234", 2, 3, 12.34},
      {"Tail", u"123456", 2, 3, 123.456},
      {"Decimal", u"2.5", 0, 0, 2.5},
  };
  for (const auto& c : Cases) {
    // Seeded with -99, so a value that was never written shows up.
    double v = -99;
    const String Op = FromUtf8(c.Op);
    if (Op == u"Lead") SM().StringToDecimal_LeadZeroOmitted(c.Text, c.M, c.N, v);
    else if (Op == u"Tail") SM().StringToDecimal_TailZeroOmitted(c.Text, c.M, c.N, v);
    else SM().StringToDecimal_Decimal(c.Text, c.M, c.N, v);
    EXPECT_EQ(v, c.Expected) << c.Op << " " << ToUtf8(c.Text);
  }
}

TEST(StringManagerDecimal, TextsThatAreNotNumbersLeaveTheValue) {
  // "1.2.3" has two points and "-" has no digit. All five texts must leave v unchanged in all
  // three forms.
  for (const char16_t* Text : {u"", u"abc", u"1.2.3", u"-", u"12a"}) {
    double v = 7.5;
    SM().StringToDecimal_Decimal(Text, 2, 3, v);
    SM().StringToDecimal_LeadZeroOmitted(Text, 2, 3, v);
    SM().StringToDecimal_TailZeroOmitted(Text, 2, 3, v);
    EXPECT_EQ(v, 7.5) << ToUtf8(Text);
  }
  // Eleven nines are more than a 32-bit integer can hold, so both digit forms leave v alone.
  double v = 7.5;  // beyond 32 bits
  SM().StringToDecimal_LeadZeroOmitted(u"99999999999", 2, 3, v);
  SM().StringToDecimal_TailZeroOmitted(u"99999999999", 2, 3, v);
  EXPECT_EQ(v, 7.5);
}

TEST(StringManagerDecimal, DecimalReadsWithTheProcessSeparator) {
  // The separator is saved and restored, so later tests see the original one.
  const TFormatSettings Saved = FormatSettings;
  FormatSettings.DecimalSeparator = u',';
  double v = 0;
  SM().StringToDecimal_Decimal(u"1,5", 0, 0, v);
  EXPECT_EQ(v, 1.5);
  // 1250 with 3 implied decimals gives 1.25, even while the process separator is a comma.
  SM().StringToDecimal_LeadZeroOmitted(u"1250", 2, 3, v);  // no text with a point is built
  EXPECT_EQ(v, 1.25);
  FormatSettings = Saved;
}

// ---- byte arrays -------------------------------------------------------------------------------

TEST(StringManagerBytes, StringToByteArrayZeroesAndCopiesWhatFits) {
  const struct {
    const char16_t* Text;
    size_t Size;
    std::vector<uint8_t> Expected;
  } Cases[] = {
      {u"abc", 3, {'a', 'b', 'c'}},               // filled exactly: no terminating zero
      {u"abc", 5, {'a', 'b', 'c', 0, 0}},
      {u"abc", 2, {'a', 'b'}},
      {u"\u4E2D", 4, {0xE4, 0xB8, 0xAD, 0}},      // UTF-8 bytes
      {u"", 2, {0, 0}},
  };
  for (const auto& c : Cases) {
    // The bytes are filled with 0xEE first, to show what is written. The UTF-8 bytes are copied up
    // to the array's size, and every byte after them is zeroed.
    std::vector<uint8_t> B(c.Size, 0xEE);
    SM().StringToByteArray(c.Text, B);
    EXPECT_EQ(B, c.Expected) << ToUtf8(c.Text) << " into " << c.Size;
    std::vector<char> C(c.Size, 'x');
    SM().StringToAnsiCharArray(c.Text, C);
    // The char array form must give the same bytes as the byte form.
    EXPECT_EQ(std::vector<uint8_t>(C.begin(), C.end()), c.Expected);
  }
}

TEST(StringManagerBytes, ArraysBackToText) {
  const std::vector<uint8_t> B{'a', 0, 0xE4, 0xB8, 0xAD};
  String S;
  // The whole array is read as UTF-8, zero byte included. The char array form below stops at the
  // first zero or at the end.
  SM().ByteArrayToString(B, S);
  EXPECT_EQ(S, String(u"a\0\u4E2D", 3));  // the whole array, zeros included
  const std::vector<char> C{'a', 'b', 0, 'c'};
  SM().AnsiCharArrayToString(C, S);
  EXPECT_EQ(S, u"ab");
  const std::vector<char> Full{'a', 'b'};  // no zero at all
  SM().AnsiCharArrayToString(Full, S);
  EXPECT_EQ(S, u"ab");
}

TEST(StringManagerBytes, NonVisibleBytesBecomeQuestionMarks) {
  const std::vector<uint8_t> B{'a', 0, 10, 13, 'b', 9};
  String S;
  // Zero, line feed and carriage return become '?', and a tab is kept.
  SM().ByteArrayToString_IncludeNonVisibleChar(B, S);
  EXPECT_EQ(S, u"a???b\t");
  const std::vector<uint8_t> High{0xC3, 0xA9};  // read in the system ANSI code page
  SM().ByteArrayToString_IncludeNonVisibleChar(High, S);
  // The expected text goes through UnicodeEncode with the system code page, so the check holds
  // whatever that code page is.
  EXPECT_EQ(S, SM().UnicodeEncode("\xC3\xA9", SystemAnsiCodePage()));
}

TEST(StringManagerBytes, ByteValueAndHexForms) {
  const std::vector<uint8_t> B{1, 2, 255};
  String S;
  SM().ByteArrayToByteValueString(B, S);
  // Each value is written in decimal and followed by a comma, the last one too.
  EXPECT_EQ(S, u"1,2,255,");

  const std::vector<uint8_t> H{10, 255};
  const struct {
    int32_t Length;
    const char16_t* Expected;
  } Cases[] = {{0, u"0AFF"}, {-3, u"0AFF"}, {1, u"0A"}, {2, u"0AFF"}, {1000, u"0AFF"}};  // never past the array
  for (const auto& c : Cases) {
    SM().ByteArrayToHexString(H, S, c.Length);
    EXPECT_EQ(S, c.Expected) << c.Length;
  }
}

// ---- code pages --------------------------------------------------------------------------------

TEST(StringManagerCodePage, TextsConvertBothWaysInTheCommonCodePages) {
  const struct {
    uint32_t CodePage;
    const char16_t* Text;
    AnsiString Bytes;
  } Cases[] = {
      {936, u"\u4E2D\u56FD", Bytes({0xD6, 0xD0, 0xB9, 0xFA})},  // GBK
      {950, u"\u4E2D\u570B", Bytes({0xA4, 0xA4, 0xB0, 0xEA})},  // Big5
      {1252, u"caf\u00E9 \u20AC", Bytes({'c', 'a', 'f', 0xE9, ' ', 0x80})},
      {932, u"\u65E5\u672C", Bytes({0x93, 0xFA, 0x96, 0x7B})},
      {949, u"\uD55C", Bytes({0xC7, 0xD1})},
      {437, u"\u00E9\u2591", Bytes({0x82, 0xB0})},
      {850, u"\u00E9\u00C1", Bytes({0x82, 0xB5})},
      {65001, u"\u00E9\U0001F600", Bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80})},
  };
  for (const auto& c : Cases) {
    // UnicodeDecode turns text into that code page's bytes, and UnicodeEncode turns the bytes back
    // into text. Each case checks both directions.
    EXPECT_EQ(SM().UnicodeDecode(c.Text, c.CodePage), c.Bytes) << c.CodePage;
    EXPECT_EQ(SM().UnicodeEncode(c.Bytes, c.CodePage), c.Text) << c.CodePage;
  }
}

TEST(StringManagerCodePage, ChineseTextRoundTripsThrough936And950) {
  const String Simplified = u"\u4E2D\u6587\u6D4B\u8BD5\uFF1A\u56FD\u5BB6 ABC 123";  // 中文测试：国家
  const String Traditional = u"\u4E2D\u6587\u6E2C\u8A66\uFF1A\u570B\u5BB6 ABC 123";
  EXPECT_EQ(SM().UnicodeEncode(SM().UnicodeDecode(Simplified, 936), 936), Simplified);
  EXPECT_EQ(SM().UnicodeEncode(SM().UnicodeDecode(Traditional, 950), 950), Traditional);
  // The seven CJK and full-width characters take two bytes each, and " ABC 123" adds eight single
  // bytes.
  EXPECT_EQ(SM().UnicodeDecode(Simplified, 936).size(), 2 * 7 + 8u);
}

TEST(StringManagerCodePage, MissingCharactersAndUnknownCodePages) {
  EXPECT_EQ(SM().UnicodeDecode(u"a\u56FDb", 1252), "a?b");  // the code page's default character
  // The emoji is two UTF-16 units, and each unit becomes one default character.
  EXPECT_EQ(SM().UnicodeDecode(u"a\U0001F600b", 936), "a??b");  // one per UTF-16 unit
  // An unknown code page gives an empty result in both directions.
  EXPECT_EQ(SM().UnicodeDecode(u"abc", 12345), "");         // a code page the machine cannot convert
  EXPECT_EQ(SM().UnicodeEncode("abc", 12345), u"");
  EXPECT_EQ(SM().UnicodeDecode(u"", 936), "");
  EXPECT_EQ(SM().UnicodeEncode("", 936), u"");
}

// ---- Chinese script conversion -----------------------------------------------------------------

namespace {

// 国书马发 and 國書馬發 differ between the scripts; 中 and the ASCII do not.
const String SimplifiedSample = u"\u56FD\u4E66\u9A6C\u53D1\u4E2D A1";
const String TraditionalSample = u"\u570B\u66F8\u99AC\u767C\u4E2D A1";

}  // namespace

TEST(StringManagerChinese, Gb2Big5AndBig52GbMapTheCharactersThatDiffer) {
  // The test is skipped, not failed, where the system lacks the mapping. The next test covers that
  // case.
  if (!ChineseScriptMappingAvailable()) GTEST_SKIP() << "this system has no simplified/traditional mapping";
  const AnsiString Gbk = SM().UnicodeDecode(SimplifiedSample, 936);
  const AnsiString Big5 = SM().UnicodeDecode(TraditionalSample, 950);
  EXPECT_EQ(SM().Gb2Big5(Gbk), Big5);
  EXPECT_EQ(SM().Big52Gb(Big5), Gbk);
  EXPECT_EQ(SM().Gb2Big5(Bytes({0xB9, 0xFA})), Bytes({0xB0, 0xEA}));  // 国 -> 國
  EXPECT_EQ(SM().Gb2Big5(""), "");
}

TEST(StringManagerChinese, WithoutASystemMappingTheConversionFailsEmpty) {
  if (ChineseScriptMappingAvailable()) GTEST_SKIP() << "the mapping is there";
  // Without the mapping, each direction returns an empty string.
  EXPECT_EQ(SM().Gb2Big5(SM().UnicodeDecode(SimplifiedSample, 936)), "");
  EXPECT_EQ(SM().Big52Gb(SM().UnicodeDecode(TraditionalSample, 950)), "");
}

// ---- UTF-8 -------------------------------------------------------------------------------------

TEST(StringManagerUtf8, Utf8EncodeWritesRfc3629OrNothing) {
  // Any unpaired or reversed surrogate makes the whole result empty; no partial bytes come out.
  // U+10FFFF, the highest code point, still takes four bytes.
  const struct {
    String Text;
    AnsiString Utf8;
  } Cases[] = {
      {u"", ""},
      {u"a\u00E9\u4E2D", Bytes({'a', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD})},
      {u"\U0001F600x", Bytes({0xF0, 0x9F, 0x98, 0x80, 'x'})},  // outside the basic plane: four bytes
      {u"\U0010FFFF", Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
      {String(u"a\xD800", 2), ""},          // unpaired high surrogate at the end
      {String(u"\xDC00" u"b", 2), ""},      // unpaired low surrogate
      {String(u"\xDC00\xD800", 2), ""},     // a pair in the wrong order
      {String(u"\xD800" u"a", 2), ""},
  };
  for (const auto& c : Cases) EXPECT_EQ(SM().Utf8Encode(c.Text), c.Utf8) << ToUtf8(c.Text);
}
