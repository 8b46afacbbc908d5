// The utility's reach outside the process: mail, starting programs, the shell, small dialogs,
// the confirmation and input object QkObject, and the table of named colours.
#pragma once

#include "Platform/Mail.h"
#include "Runtime/Classes.h"
#include "Runtime/SysTypes.h"
#include "Toolkit/Dialogs.h"

#include <array>
#include <functional>
#include <vector>

// ---- Mail ------------------------------------------------------------------------------------

// Hands a message to the user's mail client: one recipient (when its address is given), the
// sender as originator (when its address is given), subject, body and one attachment. ShowDialog
// opens the client's compose window. Returns the mail system's status, 0 for success.
int32_t SendEmail_MAPI(const String& RecipName, const String& RecipAddress, const String& SenderName,
                       const String& SenderAddress, const String& Subject, const String& Body,
                       const String& AttachmentPath, bool ShowDialog);

// Hands a mailto: address of the three texts (the body ends in a carriage return) to the shell.
// True when the shell accepted it.
LongBool SendEmail_Shell(const String& Address, const String& Subject, const String& Body);

// ---- Programs and the shell ----------------------------------------------------------------

// Starts a program (ApplicationPath, or the first word of CommandLine when it is empty) in a new
// console and waits for its end. True and its exit code when it ran; false and the system error
// code when it could not be started.
LongBool RunAndWait(const String& ApplicationPath, const String& CommandLine, uint16_t ShowWindow,
                    uint32_t& ExitCode);

// Runs Program with Parameters, hidden, and hands everything it writes to OnOutput in chunks of
// at most RunAndCaptureChunkSize bytes. Reports nothing when it cannot run the program.
using TCaptureOutputProc = std::function<void(const String& Chunk)>;
constexpr size_t RunAndCaptureChunkSize = 2400;
void RunAndCapture(const String& Program, const String& Parameters, const TCaptureOutputProc& OnOutput);

// The shell's execute operation; results above 32 mean success.
intptr_t ShellExecuteFile(intptr_t ParentWindow, const String& Operation, const String& FileName,
                          const String& Parameters, const String& Directory, int32_t ShowCmd);
// Opens a file or an address with the program the desktop has for it.
void ShellOpenFile(const String& FileName);

// ---- Small helpers ---------------------------------------------------------------------------

// Splits a duration in milliseconds; hours do not wrap at 24.
void SplitMilliseconds(int32_t Milliseconds, uint16_t& Hours, uint16_t& Minutes, uint16_t& Seconds,
                       uint16_t& MilliSecs);

// A modal list of Items with OK and Cancel. Index: in, the item to start on; out, the current
// item after OK. Selected gets one flag per item. Not selectable: the list is only shown.
// True when closed with OK; false at once when there are no items.
LongBool ChooseFromList(const String& Caption, const TStringList* Items, int32_t& Index,
                        std::vector<bool>& Selected, bool MultiSelect, bool Selectable);
// The index chosen with OK, or -1.
int32_t ChooseIndexFromList(const String& Caption, const TStringList* Items, int32_t StartIndex,
                            std::vector<bool>& Selected, bool MultiSelect, bool Selectable);
// One entry chosen from Items: its text and index; true when an entry was chosen.
LongBool ChooseStringFromList(const String& Caption, const TStringList* Items, String& Text,
                              int32_t& Index);

// ---- Colours ---------------------------------------------------------------------------------

// Red + 256 * green + 65536 * blue.
TColor MakeRGBColor(uint8_t Red, uint8_t Green, uint8_t Blue);
// Fills MscColorTable: five families of four shades, light to dark, then twelve single colours.
void InitColorConstants();
extern std::array<TColor, 32> MscColorTable;

// ---- Confirmation and input ------------------------------------------------------------------

class TQkObject {
public:
  // A Yes/No confirmation box; true when the answer was Yes.
  LongBool Ask_Confirmed(const String& sMessage);
  // Event handler of a confirmation: confirmed when AResult is OK.
  void Ask_ModalResult_FAskConfirmed(void* Sender, TModalResult AResult);
  // Event handler of an input dialog: on OK, the values (trimmed) go to InputValuesBuffer.
  void Event_InputValue(TModalResult AResult, const std::vector<String>& AValues);
  // The utility has no input dialogs: both leave their outputs alone and return false.
  LongBool Input_Password(const String& ACaption, const String& aPrompt, String& sPassword);
  LongBool Input_Values(const String& ACaption, const std::vector<String>& aPrompts,
                        std::vector<String>& aValues);

  bool FBooleanResult = false;       // outcome of the last dialog
  TControl* FTargetControl = nullptr;  // the control a dialog works for
  std::vector<TColor> FControlItemColors;
};

extern TQkObject* QkObject;
// The values typed into the last accepted input dialog (entry 0 for a password).
extern std::array<String, 20> InputValuesBuffer;
// The outcome of the last confirmation, as Ask_ModalResult_FAskConfirmed left it.
extern bool FAskConfirmed;

// The module's start-up step (colour table, QkObject) and its shut-down step.
void MscUtilityStart();
void MscUtilityStop();

namespace detail {
// The message SendEmail_MAPI hands to the mail system.
TMailMessage ComposeMailMessage(const String& RecipName, const String& RecipAddress,
                                const String& SenderName, const String& SenderAddress,
                                const String& Subject, const String& Body,
                                const String& AttachmentPath);
// The form ChooseFromList shows.
TListDialogForm ListDialogForm(const String& Caption, const TStringList& Items, int32_t Index,
                               bool MultiSelect, bool Selectable);
// The mailto: address SendEmail_Shell hands to the shell.
String MailtoAddress(const String& Address, const String& Subject, const String& Body);
// The command line RunAndCapture runs.
String CaptureCommandLine(const String& Program, const String& Parameters);
}  // namespace detail
