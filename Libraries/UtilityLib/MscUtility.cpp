/*
 * Connects the program to the outside: mail messages and mailto addresses, starting programs and
 * the shell, a modal list dialog, splitting durations, the named colour table, and QkObject's
 * confirmation and input handlers. The detail functions build plain values (a message, a form, an
 * address, a command line), and the public functions hand these to the platform or the toolkit.
 * MscUtilityStart must run before QkObject or MscColorTable is used, because until then QkObject
 * is null and every colour is zero. MscUtilityStop deletes QkObject and empties InputValuesBuffer.
 */
#include "UtilityLib/MscUtility.h"

#include "Platform/Process.h"
#include "Platform/Shell.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"

#include <algorithm>
#include <cstdlib>

TQkObject* QkObject = nullptr;
std::array<String, 20> InputValuesBuffer;
bool FAskConfirmed = false;
// Stays all zero until InitColorConstants runs; entry i then comes from NamedColors[i].
std::array<TColor, 32> MscColorTable{};

namespace {

constexpr uint32_t NoPlaceInNoteText = 0xFFFFFFFF;
constexpr char16_t AttachedFileNote[] = u"Please see the attached file.";
constexpr int32_t ShowNormal = 1;
constexpr intptr_t ShellSucceededAbove = 32;

// The list dialog's geometry.
constexpr int32_t ListRowHeight = 20, ListExtraHeight = 100;
constexpr int32_t ListMinHeight = 200, ListMaxHeight = 600;
constexpr int32_t ListClientWidth = 314, ListFrameHeight = 23;
constexpr int32_t ListMargin = 10, ListBottomSpace = 70;
constexpr int32_t ButtonWidth = 75, ButtonHeight = 25, ButtonBottom = 40;
constexpr int32_t OkButtonLeft = 50, CancelButtonRight = 125;
constexpr int32_t UnselectableFontSize = 12;

// One colour as three byte components, which MakeRGBColor packs into one value.
struct TRgb {
  uint8_t R, G, B;
};

// Entry i becomes MscColorTable[i], and both tables have 32 entries, so the order here is the
// order of the public table.
constexpr std::array<TRgb, 32> NamedColors{{
    {255, 217, 217}, {255, 128, 128}, {255, 0, 0},     {200, 0, 0},
    {255, 255, 193}, {255, 255, 0},   {213, 213, 0},   {132, 132, 0},
    {202, 255, 255}, {0, 255, 255},   {0, 185, 185},   {0, 108, 108},
    {132, 132, 255}, {0, 0, 255},     {0, 0, 193},     {0, 0, 147},
    {255, 172, 255}, {255, 0, 255},   {200, 0, 200},   {152, 0, 152},
    {145, 85, 4},    {232, 206, 153}, {176, 182, 208}, {225, 98, 146},
    {205, 149, 118}, {196, 142, 191}, {91, 159, 98},   {226, 220, 237},
    {136, 136, 136}, {177, 104, 5},   {128, 255, 128}, {111, 111, 111},
}};

}  // namespace

// ---- Mail ------------------------------------------------------------------------------------

TMailMessage detail::ComposeMailMessage(const String& RecipName, const String& RecipAddress,
                                        const String& SenderName, const String& SenderAddress,
                                        const String& Subject, const String& Body,
                                        const String& AttachmentPath) {
  TMailMessage M;
  // With no address, no recipient is added; with no name, the address is shown as the name.
  if (!RecipAddress.empty())
    M.Recipients.push_back({MAPI_TO, RecipName.empty() ? RecipAddress : RecipName, RecipAddress});
  // The originator's address gets an SMTP: prefix, and the recipient's does not.
  if (!SenderAddress.empty())
    M.Originator = TMailRecipient{MAPI_ORIG, SenderName.empty() ? SenderAddress : SenderName,
                                  u"SMTP:" + SenderAddress};
  M.Subject = Subject;
  // Note text is set only when there is a body or an attachment. An attachment with no body gets
  // AttachedFileNote, so the message is not blank. With neither, NoteText and Files stay as a
  // default TMailMessage leaves them.
  if (!Body.empty() || !AttachmentPath.empty()) {
    M.NoteText = Body.empty() ? String(AttachedFileNote) : Body;
    if (!AttachmentPath.empty()) {
      TMailFile F;
      F.Position = NoPlaceInNoteText;
      F.PathName = AttachmentPath;
      M.Files.push_back(std::move(F));
    }
  }
  return M;
}

int32_t SendEmail_MAPI(const String& RecipName, const String& RecipAddress, const String& SenderName,
                       const String& SenderAddress, const String& Subject, const String& Body,
                       const String& AttachmentPath, bool ShowDialog) {
  const TMailMessage M = detail::ComposeMailMessage(RecipName, RecipAddress, SenderName,
                                                    SenderAddress, Subject, Body, AttachmentPath);
  // MAPI_DIALOG asks for the compose window, and 0 sends without one; the mail system's status
  // comes back as an int32_t.
  return int32_t(MailSendMessage(M, ShowDialog ? MAPI_DIALOG : 0));
}

// A carriage return is appended to the body before encoding, so it is encoded along with the rest
// of the body.
String detail::MailtoAddress(const String& Address, const String& Subject, const String& Body) {
  // Every text is encoded, so that "&", "#" or "?" in it stays part of that text and cannot add
  // recipients or fields to the address.
  return u"mailto:" + PercentEncode(Address, u"@") + u"?subject=" + PercentEncode(Subject) +
         u"&body=" + PercentEncode(Body + u"\r");
}

LongBool SendEmail_Shell(const String& Address, const String& Subject, const String& Body) {
  // The address is opened with the open verb, and only a result above 32 counts as accepted.
  return ShellExecuteFile(0, u"open", detail::MailtoAddress(Address, Subject, Body), u"", u"",
                          ShowNormal) > ShellSucceededAbove;
}

// ---- Programs and the shell ----------------------------------------------------------------

LongBool RunAndWait(const String& ApplicationPath, const String& CommandLine, uint16_t ShowWindow,
                    uint32_t& ExitCode) {
  return ProcessRunAndWait(ApplicationPath, CommandLine, ShowWindow, ExitCode);
}

String detail::CaptureCommandLine(const String& Program, const String& Parameters) {
  // A program path with blanks is quoted: unquoted, "C:\Program Files\x.exe" would start
  // "C:\Program.exe" if there were one.
  const bool NeedsQuotes = Program.find_first_of(u" \t") != String::npos && !Program.starts_with(u'"');
  // Parameters always follow a space, even when empty: "run.exe" with no parameters gives "run.exe
  // ". A path that already starts with a quote is left as it is.
  return (NeedsQuotes ? u"\"" + Program + u"\"" : Program) + u" " + Parameters;
}

void RunAndCapture(const String& Program, const String& Parameters, const TCaptureOutputProc& OnOutput) {
  ProcessRunAndCapture(detail::CaptureCommandLine(Program, Parameters), RunAndCaptureChunkSize, OnOutput);
}

intptr_t ShellExecuteFile(intptr_t ParentWindow, const String& Operation, const String& FileName,
                          const String& Parameters, const String& Directory, int32_t ShowCmd) {
  return ShellExecuteService(ParentWindow, Operation, FileName, Parameters, Directory, ShowCmd);
}

void ShellOpenFile(const String& FileName) {
  // The shell's result is dropped, so callers cannot tell whether the file opened.
  ShellExecuteService(0, u"", FileName, u"", u"", ShowNormal);
}

// ---- Small helpers ---------------------------------------------------------------------------

void SplitMilliseconds(int32_t Milliseconds, uint16_t& Hours, uint16_t& Minutes, uint16_t& Seconds,
                       uint16_t& MilliSecs) {
  // The parts are unsigned, so a negative duration is split by its size.
  const int64_t Ms = std::llabs(int64_t(Milliseconds));
  // Example: -3725042 ms gives Ms 3725042 and TotalSeconds 3725, then 42 ms, 1 hour, 62 % 60 = 2
  // minutes and 5 seconds. Hours are not taken modulo 24, so 90000000 ms gives 25 hours.
  const int64_t TotalSeconds = Ms / 1000;
  MilliSecs = uint16_t(Ms % 1000);
  Hours = uint16_t(TotalSeconds / 3600);
  Minutes = uint16_t((TotalSeconds / 60) % 60);
  Seconds = uint16_t(TotalSeconds % 60);
}

TListDialogForm detail::ListDialogForm(const String& Caption, const TStringList& Items, int32_t Index,
                                       bool MultiSelect, bool Selectable) {
  const int32_t Count = Items.Count();
  // Each item adds one row to a base height, and the total is clamped: 3 items give 160, raised to
  // 200; 30 items give 700, cut to 600.
  const int32_t h = std::clamp(ListRowHeight * Count + ListExtraHeight, ListMinHeight, ListMaxHeight);
  TListDialogForm F;
  F.Caption = Caption;
  F.ClientWidth = ListClientWidth;
  // The list and the buttons are placed inside the client area. With h 200, ClientHeight is 177,
  // the list is 294 wide and 107 high, the buttons' top is 137, and Cancel starts at 189.
  F.ClientHeight = h - ListFrameHeight;
  F.ListBox = {ListMargin, ListMargin, F.ClientWidth - 2 * ListMargin,
               F.ClientHeight - ListBottomSpace, akLeft | akTop | akRight | akBottom};
  F.MultiSelect = MultiSelect;
  for (int32_t i = 0; i < Count; ++i) F.Items.push_back(Items[i]);
  F.Selected.assign(size_t(Count), false);
  // An Index outside the items selects nothing, but item 0 is still made current.
  if (Index >= 0 && Index < Count) {
    F.Selected[size_t(Index)] = true;
    F.ItemIndex = Index;
  } else {
    F.ItemIndex = 0;
  }
  // A list that is only shown has no current item, is disabled and uses a larger font.
  if (!Selectable) {
    F.FontSize = UnselectableFontSize;
    F.ItemIndex = -1;
    F.Enabled = false;
  }
  const int32_t ButtonTop = F.ClientHeight - ButtonBottom;
  F.OkButton = {u"OK", mrOk, {OkButtonLeft, ButtonTop, ButtonWidth, ButtonHeight, akLeft | akBottom},
                true, false};
  F.CancelButton = {u"Cancel", mrCancel,
                    {F.ClientWidth - CancelButtonRight, ButtonTop, ButtonWidth, ButtonHeight,
                     akRight | akBottom},
                    false, true};
  return F;
}

LongBool ChooseFromList(const String& Caption, const TStringList* Items, int32_t& Index,
                        std::vector<bool>& Selected, bool MultiSelect, bool Selectable) {
  // No dialog is shown for a null or empty list, and Selected and Index are left as they were.
  if (!Items || Items->Count() == 0) return false;
  const TListDialogForm Form = detail::ListDialogForm(Caption, *Items, Index, MultiSelect, Selectable);
  // Selected is sized before the dialog, so after Cancel it holds one false per item.
  Selected.assign(size_t(Items->Count()), false);
  const TListDialogAnswer Answer = DialogToolkit().ShowListDialog(Form);
  if (Answer.ModalResult != mrOk) return false;
  // The copy is bounded by both sizes: flags missing from the answer stay false, and extra ones
  // are dropped.
  for (size_t i = 0; i < Selected.size() && i < Answer.Selected.size(); ++i)
    Selected[i] = Answer.Selected[i];
  // Index is written only after OK; after Cancel it keeps the caller's value.
  Index = Answer.ItemIndex;
  return true;
}

int32_t ChooseIndexFromList(const String& Caption, const TStringList* Items, int32_t StartIndex,
                            std::vector<bool>& Selected, bool MultiSelect, bool Selectable) {
  // A copy, so StartIndex is never changed; -1 means there were no items or the dialog was
  // cancelled.
  int32_t Index = StartIndex;
  return ChooseFromList(Caption, Items, Index, Selected, MultiSelect, Selectable) ? Index : -1;
}

LongBool ChooseStringFromList(const String& Caption, const TStringList* Items, String& Text,
                              int32_t& Index) {
  // Text is cleared first, so it is empty whenever false is returned.
  Text.clear();
  if (!Items || Items->Count() == 0) return false;
  std::vector<bool> Selected;
  // Index is overwritten even on Cancel, where it becomes -1. Only one item can be chosen, and the
  // list is selectable.
  Index = ChooseIndexFromList(Caption, Items, Index, Selected, false, true);
  // The answer's index may still fall outside the list, for example -1 when no item was current,
  // and that counts as no choice.
  if (Index < 0 || Index >= Items->Count()) return false;
  Text = (*Items)[Index];
  return true;
}

// ---- Colours ---------------------------------------------------------------------------------

TColor MakeRGBColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  // Red is the low byte: (255, 128, 0) gives 255 + 32768 = 33023.
  return TColor(Red) + 256 * TColor(Green) + 65536 * TColor(Blue);
}

void InitColorConstants() {
  for (size_t i = 0; i < NamedColors.size(); ++i)
    MscColorTable[i] = MakeRGBColor(NamedColors[i].R, NamedColors[i].G, NamedColors[i].B);
}

// ---- Confirmation and input ------------------------------------------------------------------

LongBool TQkObject::Ask_Confirmed(const String& sMessage) {
  // The answer is also kept in FBooleanResult for code that reads it later.
  FBooleanResult = MessageDlg(sMessage, mtConfirmation, mbYes | mbNo, 0) == mrYes;
  return FBooleanResult;
}

void TQkObject::Ask_ModalResult_FAskConfirmed(void* /*Sender*/, TModalResult AResult) {
  // Here OK confirms, not Yes, and the outcome goes both to FBooleanResult and to the global
  // FAskConfirmed.
  FBooleanResult = AResult == mrOk;
  FAskConfirmed = FBooleanResult;
}

void TQkObject::Event_InputValue(TModalResult AResult, const std::vector<String>& AValues) {
  // Reset first, so a Cancel or a failure while copying leaves false.
  FBooleanResult = false;
  if (AResult != mrOk) return;
  try {
    // The buffer holds 20 values; more are not taken.
    const size_t Count = std::min(AValues.size(), InputValuesBuffer.size());
    // Only the first Count entries are replaced; with 3 values, entries 3 to 19 keep whatever an
    // earlier dialog left there.
    for (size_t i = 0; i < Count; ++i) InputValuesBuffer[i] = Trim(AValues[i]);
    FBooleanResult = true;
  } catch (const Exception& E) {
    // An exception is shown to the user instead of being passed on, and FBooleanResult stays
    // false.
    ShowMessage(E.Message());
  } catch (const std::exception& E) {
    ShowMessage(FromUtf8(E.what()));
  }
}

LongBool TQkObject::Input_Password(const String& /*ACaption*/, const String& /*aPrompt*/,
                                   String& /*sPassword*/) {
  // There is no password dialog: nothing is asked, the caller's text stays, and no earlier
  // password is left behind in the buffer.
  InputValuesBuffer[0].clear();
  FBooleanResult = false;
  return false;
}

LongBool TQkObject::Input_Values(const String& /*ACaption*/, const std::vector<String>& /*aPrompts*/,
                                 std::vector<String>& /*aValues*/) {
  // No dialog is shown, and aValues keeps the caller's contents.
  FBooleanResult = false;
  return false;
}

// ---- Start-up ----------------------------------------------------------------------------------

void MscUtilityStart() {
  InitColorConstants();
  QkObject = new TQkObject();
}

void MscUtilityStop() {
  // QkObject is set to null after deletion so later code can see that it is gone. The buffer is
  // cleared so typed values, including the password entry, do not outlive the module.
  delete QkObject;
  QkObject = nullptr;
  for (String& S : InputValuesBuffer) S.clear();
}
