/*
 * Tests the utility library through its public calls and its detail helpers: the mail message
 * record and mailto address, starting programs with RunAndWait and RunAndCapture against
 * QkTestChild, time and colour helpers, list dialogs and QkObject's dialog handlers. The dialog
 * tests run against THeadlessDialogs, installed for each test by TDialogToolkitScope; it records
 * every list and message shown and answers with what the test scripted beforehand. QkObject,
 * MscColorTable and InputValuesBuffer are expected to be set up before the first test. The
 * start-up test stops and restarts the module so that later tests still find them.
 */
#include "UtilityLib/MscUtility.h"

#include "ChildProgram.h"
#include "Platform/Process.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

// ---- The mail message ------------------------------------------------------------------------

namespace {

// One row of input texts with the record expected from them. An empty optional means the field
// must be absent; Recipients and Files are the expected counts, and RecipShownName is only read
// when Recipients is non-zero.
struct TMailCase {
  const char* Name;
  const char16_t *RecipName, *RecipAddress, *SenderName, *SenderAddress, *Body, *Attachment;
  size_t Recipients;
  const char16_t* RecipShownName;
  std::optional<String> OriginatorName, OriginatorAddress;
  std::optional<String> NoteText;
  size_t Files;
};

// The rows cover five outcomes. A sender name without an address gives no originator. An empty
// sender name makes the originator named by its address, with "SMTP:" added only to its address.
// An empty recipient name shows the address as the name. An empty body with an attachment gets a
// default note, and with no attachment gets none. An empty recipient address gives no recipient at
// all.
const TMailCase MailCases[] = {
    {"everything", u"Support", u"s@example.com", u"Ann", u"ann@example.com", u"Hello", u"/tmp/a.txt",
     1, u"Support", u"Ann", u"SMTP:ann@example.com", u"Hello", 1},
    {"no originator without a sender address", u"Support", u"s@example.com", u"Ann", u"", u"Hi", u"",
     1, u"Support", std::nullopt, std::nullopt, u"Hi", 0},
    {"originator named by its address", u"", u"s@example.com", u"", u"ann@example.com", u"Hi", u"",
     1, u"s@example.com", u"ann@example.com", u"SMTP:ann@example.com", u"Hi", 0},
    {"attachment without body", u"S", u"s@example.com", u"", u"", u"", u"/tmp/a.txt",
     1, u"S", std::nullopt, std::nullopt, u"Please see the attached file.", 1},
    {"neither body nor attachment", u"S", u"s@example.com", u"", u"", u"", u"",
     1, u"S", std::nullopt, std::nullopt, std::nullopt, 0},
    {"no recipient without an address", u"S", u"", u"", u"", u"Hi", u"",
     0, nullptr, std::nullopt, std::nullopt, u"Hi", 0},
};

}  // namespace

TEST(MscUtilityMail, TheMessageRecordFollowsTheTexts) {
  for (const TMailCase& C : MailCases) {
    SCOPED_TRACE(C.Name);
    // The subject is the same "Subj" for every row, so only the other fields vary between cases.
    const TMailMessage M = detail::ComposeMailMessage(C.RecipName, C.RecipAddress, C.SenderName,
                                                      C.SenderAddress, u"Subj", C.Body, C.Attachment);
    EXPECT_EQ(M.Subject, u"Subj");
    ASSERT_EQ(M.Recipients.size(), C.Recipients);
    if (C.Recipients) {
      EXPECT_EQ(M.Recipients[0].RecipClass, MAPI_TO);
      EXPECT_EQ(M.Recipients[0].Name, C.RecipShownName);
      EXPECT_EQ(M.Recipients[0].Address, C.RecipAddress);  // no prefix for the recipient
    }
    ASSERT_EQ(M.Originator.has_value(), C.OriginatorName.has_value());
    if (M.Originator) {
      EXPECT_EQ(M.Originator->RecipClass, MAPI_ORIG);
      EXPECT_EQ(M.Originator->Name, *C.OriginatorName);
      EXPECT_EQ(M.Originator->Address, *C.OriginatorAddress);
    }
    EXPECT_EQ(M.NoteText, C.NoteText);
    ASSERT_EQ(M.Files.size(), C.Files);
    if (C.Files) {
      // An attachment record has position 0xFFFFFFFF, flags 0 and no separate file name; only the
      // full path is filled.
      EXPECT_EQ(M.Files[0].Position, 0xFFFFFFFFu);
      EXPECT_EQ(M.Files[0].PathName, C.Attachment);
      EXPECT_FALSE(M.Files[0].FileName.has_value());
      EXPECT_EQ(M.Files[0].Flags, 0u);
    }
  }
}

// In the subject, a blank becomes %20, & becomes %26, = becomes %3D and @ becomes %40, and in the
// body # becomes %23 and ? becomes %3F. The recipient keeps its @ but its blank is escaped. The
// body always ends with %0D, so a carriage return is added after it.
TEST(MscUtilityMail, TheMailtoAddressKeepsEveryTextToItself) {
  // Unescaped, "&cc=" would add a recipient and "#" would cut the body off.
  EXPECT_EQ(detail::MailtoAddress(u"a b@example.com", u"Hi &cc=evil@example.com", u"x#y?z"),
            u"mailto:a%20b@example.com?subject=Hi%20%26cc%3Devil%40example.com&body=x%23y%3Fz%0D");
  // Non-ASCII text is escaped as its UTF-8 bytes: é becomes %C3%A9. An empty body still becomes
  // %0D.
  EXPECT_EQ(detail::MailtoAddress(u"s@example.com", u"\u00e9", u""),
            u"mailto:s@example.com?subject=%C3%A9&body=%0D");
}

// ---- Programs --------------------------------------------------------------------------------

TEST(MscUtilityProcess, RunAndWaitGivesTheExitCode) {
  // The child's path is quoted, so a path with blanks stays one word on the command line.
  const String Child = QuoteCommandLineArg(ChildProgram());
  // With an empty App, the program is the first word of Line. With App given, the words of Line
  // are only arguments, so "anything" never has to exist. The child's "exit N" ends it with code
  // N.
  struct {
    String App, Line;
    uint32_t Code;
  } Cases[] = {
      {u"", Child + u" exit 0", 0},
      {u"", Child + u" exit 7", 7},
      {ChildProgram(), Child + u" exit 3", 3},
      {ChildProgram(), u"anything exit 255", 255},  // the path runs; the line is only arguments
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Line));
    // Code starts at 12345, so a call that never writes it cannot match any expected code.
    uint32_t Code = 12345;
    EXPECT_TRUE(bool(RunAndWait(C.App, C.Line, 0, Code)));
    EXPECT_EQ(Code, C.Code);
  }
}

TEST(MscUtilityProcess, AFailedStartGivesFalseAndTheSystemError) {
  // A missing program gives false and system error 2, whether it is named as the program path or
  // as the first word of the command line.
  const String Missing = FromUtf8((ChildProgramPath().parent_path() / "no-such-program").string());
  uint32_t Code = 0;
  EXPECT_FALSE(bool(RunAndWait(Missing, QuoteCommandLineArg(Missing), 0, Code)));
  EXPECT_EQ(Code, 2u);  // file not found
  Code = 0;
  EXPECT_FALSE(bool(RunAndWait(u"", QuoteCommandLineArg(Missing) + u" x", 0, Code)));
  EXPECT_EQ(Code, 2u);
}

namespace {

// Collects each callback chunk in the order it arrives, so tests can check both the joined text
// and how it was split.
std::vector<String> Capture(const String& Program, const String& Parameters) {
  std::vector<String> Chunks;
  RunAndCapture(Program, Parameters, [&Chunks](const String& S) { Chunks.push_back(S); });
  return Chunks;
}

String Joined(const std::vector<String>& Chunks) {
  String All;
  for (const String& S : Chunks) All += S;
  return All;
}

}  // namespace

TEST(MscUtilityProcess, RunAndCaptureHandsOnWhatTheProgramWrites) {
  EXPECT_EQ(Joined(Capture(ChildProgram(), u"text hello \"big world\"")), u"hello|big world");
}

TEST(MscUtilityProcess, RunAndCaptureOfASilentProgramReturnsWithoutText) {
  EXPECT_EQ(Joined(Capture(ChildProgram(), u"exit 0")), u"");
}

// The child writes 10000 digits cycling 0 to 9. The output must arrive whole but split into at
// least five chunks, none longer than RunAndCaptureChunkSize.
TEST(MscUtilityProcess, RunAndCaptureSplitsLongOutputIntoChunks) {
  const std::vector<String> Chunks = Capture(ChildProgram(), u"write 10000");
  String Expected;
  for (int i = 0; i < 10000; ++i) Expected += char16_t(u'0' + i % 10);
  EXPECT_EQ(Joined(Chunks), Expected);
  EXPECT_GE(Chunks.size(), 5u);
  for (const String& S : Chunks) EXPECT_LE(S.size(), RunAndCaptureChunkSize);
}

TEST(MscUtilityProcess, TheCapturedProgramReadsTheNullDeviceNotItsOwnOutput) {
  // The "stdin" child reports how many bytes it read. A result of 0 means it got an empty input at
  // once instead of blocking or reading back the captured output.
  EXPECT_EQ(Joined(Capture(ChildProgram(), u"stdin")), u"read=0");
}

TEST(MscUtilityProcess, AProgramPathWithBlanksRunsThatProgram) {
  // The folder name contains a blank, so the program path has one. Removal ignores errors, so a
  // failed clean-up does not fail the test.
  const fs::path Dir = fs::temp_directory_path() / "qk msc utility";
  fs::create_directories(Dir);
  const fs::path Copy = Dir / ChildProgramPath().filename();
  fs::copy_file(ChildProgramPath(), Copy, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Joined(Capture(FromUtf8(Copy.string()), u"text ok")), u"ok");
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
}

TEST(MscUtilityProcess, AProgramThatCannotStartGivesNoCallback) {
  // When the program cannot start, the callback is never called, not even with empty text.
  EXPECT_TRUE(Capture(u"no-such-program-anywhere", u"x").empty());
}

// A path without blanks is kept as it is, a path with blanks is quoted, and an already quoted path
// is not quoted twice.
TEST(MscUtilityProcess, TheCaptureCommandLineQuotesTheProgramPath) {
  EXPECT_EQ(detail::CaptureCommandLine(u"tar", u"-tzvf a.tgz"), u"tar -tzvf a.tgz");
  EXPECT_EQ(detail::CaptureCommandLine(u"C:\\Program Files\\tar.exe", u"-x"),
            u"\"C:\\Program Files\\tar.exe\" -x");
  EXPECT_EQ(detail::CaptureCommandLine(u"\"C:\\A B\\t.exe\"", u"-x"), u"\"C:\\A B\\t.exe\" -x");
}

// ---- Small helpers ---------------------------------------------------------------------------

TEST(MscUtilityHelpers, SplitMilliseconds) {
  // 3723004 ms is 3600000 + 120000 + 3000 + 4, giving 1 h 2 min 3 s 4 ms. 90000000 gives 25 h, so
  // hours do not wrap at a day. A negative count splits as its magnitude. INT32_MIN splits as
  // 2147483648 ms: 596 h take 2145600000, 31 min take 1860000, leaving 23 s and 648 ms.
  struct {
    int32_t Ms;
    uint16_t H, M, S, Milli;
  } Cases[] = {
      {3723004, 1, 2, 3, 4}, {90000000, 25, 0, 0, 0}, {0, 0, 0, 0, 0},
      {59999, 0, 0, 59, 999}, {-3723004, 1, 2, 3, 4}, {INT32_MIN, 596, 31, 23, 648},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Ms);
    // Every output starts at 9, so an output left unwritten fails the check.
    uint16_t H = 9, M = 9, S = 9, Milli = 9;
    SplitMilliseconds(C.Ms, H, M, S, Milli);
    EXPECT_EQ(H, C.H);
    EXPECT_EQ(M, C.M);
    EXPECT_EQ(S, C.S);
    EXPECT_EQ(Milli, C.Milli);
  }
}

TEST(MscUtilityHelpers, MakeRGBColorAndTheColourTable) {
  // Red goes in the low byte and blue in the high byte: (1, 2, 3) gives 0x030201.
  EXPECT_EQ(MakeRGBColor(0x01, 0x02, 0x03), 0x030201);
  EXPECT_EQ(MakeRGBColor(255, 255, 255), 0xFFFFFF);
  // Filled at start-up.
  EXPECT_EQ(MscColorTable[0], MakeRGBColor(255, 217, 217));
  EXPECT_EQ(MscColorTable[2], 0x0000FF);   // red
  EXPECT_EQ(MscColorTable[13], 0xFF0000);  // blue
  EXPECT_EQ(MscColorTable[20], MakeRGBColor(145, 85, 4));
  EXPECT_EQ(MscColorTable[29], MakeRGBColor(177, 104, 5));
  EXPECT_EQ(MscColorTable[31], 0x6F6F6F);
}

// ---- List dialogs ----------------------------------------------------------------------------

namespace {

// Items builds "item 0" to "item Count-1"; every dialog the code shows is recorded in Dialogs.
class MscUtilityDialogs : public ::testing::Test {
protected:
  static TStringList Items(int Count) {
    TStringList L;
    for (int i = 0; i < Count; ++i) L.Add(u"item " + IntToStr(int32_t(i)));
    return L;
  }

  THeadlessDialogs Dialogs;
  TDialogToolkitScope Scope{Dialogs};
};

}  // namespace

TEST_F(MscUtilityDialogs, TheListFormGrowsWithItsItemsWithinLimits) {
  struct {
    int Count;
    int32_t ClientHeight;
  } Cases[] = {{1, 177}, {3, 177}, {10, 277}, {25, 577}, {30, 577}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Count);
    const TStringList L = Items(C.Count);
    int32_t Index = 0;
    std::vector<bool> Selected;
    ChooseFromList(u"Pick", &L, Index, Selected, false, true);
    ASSERT_FALSE(Dialogs.ShownLists.empty());
    const TListDialogForm& F = Dialogs.ShownLists.back();
    EXPECT_EQ(F.ClientWidth, 314);
    EXPECT_EQ(F.ClientHeight, C.ClientHeight);
    // The list box keeps a 10-pixel margin and leaves 70 pixels below it. Both buttons sit 40
    // pixels above the bottom and are anchored to it.
    EXPECT_EQ(F.ListBox, (TControlBounds{10, 10, 294, C.ClientHeight - 70, akLeft | akTop | akRight | akBottom}));
    EXPECT_EQ(F.OkButton.Bounds, (TControlBounds{50, C.ClientHeight - 40, 75, 25, akLeft | akBottom}));
    EXPECT_EQ(F.CancelButton.Bounds, (TControlBounds{189, C.ClientHeight - 40, 75, 25, akRight | akBottom}));
    EXPECT_EQ(F.OkButton.ModalResult, mrOk);
    EXPECT_TRUE(F.OkButton.Default);
    EXPECT_EQ(F.CancelButton.ModalResult, mrCancel);
    EXPECT_TRUE(F.CancelButton.Cancel);
    EXPECT_EQ(F.Items.size(), size_t(C.Count));
    EXPECT_EQ(F.Caption, u"Pick");
  }
}

// Index 5 is outside three items, so the dialog starts on item 0 with nothing selected. The
// unscripted answer cancels, which leaves Index as it was but sizes Selected to the item count,
// all false.
TEST_F(MscUtilityDialogs, TheStartIndexSelectsOnlyAnItemThatExists) {
  const TStringList L = Items(3);
  std::vector<bool> Selected;
  int32_t Index = 5;
  EXPECT_FALSE(bool(ChooseFromList(u"Pick", &L, Index, Selected, false, true)));  // cancelled
  const TListDialogForm& F = Dialogs.ShownLists.back();
  EXPECT_EQ(F.ItemIndex, 0);
  EXPECT_EQ(F.Selected, std::vector<bool>(3, false));
  EXPECT_EQ(Index, 5);  // left as it was
  EXPECT_EQ(Selected, std::vector<bool>(3, false));

  // An index inside the list becomes the current and only selected item. The list stays enabled
  // with font size 0.
  Index = 1;
  ChooseFromList(u"Pick", &L, Index, Selected, false, true);
  EXPECT_EQ(Dialogs.ShownLists.back().ItemIndex, 1);
  EXPECT_EQ(Dialogs.ShownLists.back().Selected, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(Dialogs.ShownLists.back().Enabled);
  EXPECT_EQ(Dialogs.ShownLists.back().FontSize, 0);
}

// When not selectable, the list is disabled, has no current item (-1) and uses font size 12.
TEST_F(MscUtilityDialogs, ANotSelectableListIsOnlyShown) {
  const TStringList L = Items(3);
  std::vector<bool> Selected;
  int32_t Index = 1;
  ChooseFromList(u"Look", &L, Index, Selected, false, false);
  const TListDialogForm& F = Dialogs.ShownLists.back();
  EXPECT_FALSE(F.Enabled);
  EXPECT_EQ(F.ItemIndex, -1);
  EXPECT_EQ(F.FontSize, 12);
}

TEST_F(MscUtilityDialogs, OkHandsBackTheCurrentItemAndTheSelection) {
  const TStringList L = Items(4);
  std::vector<bool> Selected;
  int32_t Index = 0;
  // AnswerListOk scripts OK with current item 3 and items 1 and 3 selected. They come back as
  // Index and as a flag per item.
  Dialogs.AnswerListOk(3, {1, 3});
  EXPECT_TRUE(bool(ChooseFromList(u"Pick", &L, Index, Selected, true, true)));
  EXPECT_TRUE(Dialogs.ShownLists.back().MultiSelect);
  EXPECT_EQ(Index, 3);
  EXPECT_EQ(Selected, (std::vector<bool>{false, true, false, true}));

  Dialogs.AnswerListOk(2, {2});
  // ChooseIndexFromList returns the chosen index, or -1 when the dialog is cancelled.
  EXPECT_EQ(ChooseIndexFromList(u"Pick", &L, 0, Selected, false, true), 2);
  Dialogs.AnswerListCancel();
  EXPECT_EQ(ChooseIndexFromList(u"Pick", &L, 0, Selected, false, true), -1);
}

TEST_F(MscUtilityDialogs, NoItemsShowNothing) {
  const TStringList Empty;
  std::vector<bool> Selected;
  int32_t Index = 0;
  // An empty or null list returns false without showing anything. ChooseStringFromList still
  // clears Text.
  EXPECT_FALSE(bool(ChooseFromList(u"Pick", &Empty, Index, Selected, false, true)));
  EXPECT_FALSE(bool(ChooseFromList(u"Pick", nullptr, Index, Selected, false, true)));
  String Text = u"old";
  EXPECT_FALSE(bool(ChooseStringFromList(u"Pick", &Empty, Text, Index)));
  EXPECT_EQ(Text, u"");
  EXPECT_TRUE(Dialogs.ShownLists.empty());
}

TEST_F(MscUtilityDialogs, ChooseStringFromListGivesTheChosenText) {
  const TStringList L = Items(3);
  String Text;
  int32_t Index = 0;
  Dialogs.AnswerListOk(2, {2});
  EXPECT_TRUE(bool(ChooseStringFromList(u"Pick", &L, Text, Index)));
  EXPECT_EQ(Text, u"item 2");
  EXPECT_EQ(Index, 2);
  EXPECT_FALSE(Dialogs.ShownLists.back().MultiSelect);

  Dialogs.AnswerListCancel();
  // On cancel, Text is emptied and Index becomes -1.
  EXPECT_FALSE(bool(ChooseStringFromList(u"Pick", &L, Text, Index)));
  EXPECT_EQ(Text, u"");
  EXPECT_EQ(Index, -1);
}

// ---- QkObject --------------------------------------------------------------------------------

TEST_F(MscUtilityDialogs, AskConfirmedIsTrueOnlyForYes) {
  // QkObject must already exist, created at start-up.
  ASSERT_NE(QkObject, nullptr);
  Dialogs.AnswerMessage(mrYes);
  EXPECT_TRUE(bool(QkObject->Ask_Confirmed(u"Delete it?")));
  EXPECT_TRUE(QkObject->FBooleanResult);
  ASSERT_EQ(Dialogs.ShownMessages.size(), 1u);
  EXPECT_EQ(Dialogs.ShownMessages[0].Msg, u"Delete it?");
  EXPECT_EQ(Dialogs.ShownMessages[0].Type, mtConfirmation);
  EXPECT_EQ(Dialogs.ShownMessages[0].Buttons, mbYes | mbNo);

  Dialogs.AnswerMessage(mrNo);
  EXPECT_FALSE(bool(QkObject->Ask_Confirmed(u"Delete it?")));
  EXPECT_FALSE(QkObject->FBooleanResult);
  // Only mrYes counts as confirmed. With no scripted answer the result is false.
  EXPECT_FALSE(bool(QkObject->Ask_Confirmed(u"Unscripted: the cautious answer")));
}

TEST_F(MscUtilityDialogs, TheConfirmationHandlerMirrorsOk) {
  // The handler counts only mrOk as confirmed, unlike Ask_Confirmed, which counts only mrYes. It
  // sets both FBooleanResult and the global FAskConfirmed.
  QkObject->Ask_ModalResult_FAskConfirmed(nullptr, mrOk);
  EXPECT_TRUE(QkObject->FBooleanResult);
  EXPECT_TRUE(FAskConfirmed);
  QkObject->Ask_ModalResult_FAskConfirmed(nullptr, mrYes);
  EXPECT_FALSE(QkObject->FBooleanResult);
  EXPECT_FALSE(FAskConfirmed);
}

TEST_F(MscUtilityDialogs, InputValuesAreTrimmedIntoTheBufferOnOk) {
  InputValuesBuffer.fill(u"old");
  // On cancel the buffer is left untouched and the result is false.
  QkObject->Event_InputValue(mrCancel, {u"x"});
  EXPECT_FALSE(QkObject->FBooleanResult);
  EXPECT_EQ(InputValuesBuffer[0], u"old");

  // Each value is trimmed of blanks, tabs and line ends. Only as many entries are overwritten as
  // values are given, so entry 2 keeps "old".
  QkObject->Event_InputValue(mrOk, {u"  a ", u"\tb\r\n"});
  EXPECT_TRUE(QkObject->FBooleanResult);
  EXPECT_EQ(InputValuesBuffer[0], u"a");
  EXPECT_EQ(InputValuesBuffer[1], u"b");
  EXPECT_EQ(InputValuesBuffer[2], u"old");

  // More values than the buffer holds: the first 20 are taken, nothing is written beyond it.
  std::vector<String> Many;
  for (int i = 0; i < 25; ++i) Many.push_back(IntToStr(int32_t(i)));
  QkObject->Event_InputValue(mrOk, Many);
  EXPECT_TRUE(QkObject->FBooleanResult);
  // The last entry that is taken, index 19, holds the 20th value.
  EXPECT_EQ(InputValuesBuffer[19], u"19");
  EXPECT_TRUE(Dialogs.ShownMessages.empty());
}

TEST_F(MscUtilityDialogs, InputDialogsAreAbsentAndReturnFalseAtOnce) {
  InputValuesBuffer[0] = u"secret";
  String Password = u"unchanged";
  // The password dialog shows nothing and returns false at once. It leaves the password unchanged
  // but empties buffer entry 0.
  EXPECT_FALSE(bool(QkObject->Input_Password(u"Enter PassWord", u"Password:", Password)));
  EXPECT_EQ(Password, u"unchanged");
  EXPECT_EQ(InputValuesBuffer[0], u"");
  EXPECT_FALSE(QkObject->FBooleanResult);

  std::vector<String> Values{u"v"};
  EXPECT_FALSE(bool(QkObject->Input_Values(u"Values", {u"A:", u"B:"}, Values)));
  EXPECT_EQ(Values, std::vector<String>{u"v"});
  EXPECT_TRUE(Dialogs.ShownMessages.empty());
  EXPECT_TRUE(Dialogs.ShownLists.empty());
}

// Stopping frees QkObject and empties every buffer entry. Starting again restores QkObject, which
// the tests that follow rely on.
TEST(MscUtilityStartup, TheStopStepFreesQkObjectAndEmptiesTheBuffer) {
  ASSERT_NE(QkObject, nullptr);
  InputValuesBuffer[3] = u"kept until shut-down";
  MscUtilityStop();
  EXPECT_EQ(QkObject, nullptr);
  for (const String& S : InputValuesBuffer) EXPECT_EQ(S, u"");
  MscUtilityStart();  // as the rest of the tests found it
  EXPECT_NE(QkObject, nullptr);
}
