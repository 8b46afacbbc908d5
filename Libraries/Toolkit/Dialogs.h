// The dialogs of the GUI toolkit: message and confirmation boxes and the list-selection form.
// The library talks to the toolkit installed here; without an application it is the headless
// toolkit, which shows nothing and gives the answers scripted into it (or the safe default).
// The application installs its own (Qt in the Linux build, Win32 in the Windows build).
#pragma once

#include "Runtime/SysTypes.h"
#include "Toolkit/Colors.h"

#include <deque>
#include <vector>

class TControl;          // a control of the toolkit

// Modal results in the toolkit's numbering.
using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box, as a set of flags.
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons mbYes = 1u << 0;
constexpr TMsgDlgButtons mbNo = 1u << 1;
constexpr TMsgDlgButtons mbOK = 1u << 2;
constexpr TMsgDlgButtons mbCancel = 1u << 3;

// Anchors of a control: the sides of its parent it keeps its distance to.
using TAnchors = uint8_t;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

struct TControlBounds {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  TAnchors Anchors = akLeft | akTop;
  friend bool operator==(const TControlBounds&, const TControlBounds&) = default;
};

struct TDialogButton {
  String Caption;
  TModalResult ModalResult = mrNone;
  TControlBounds Bounds;
  bool Default = false;  // Enter presses it
  bool Cancel = false;   // Escape presses it
};

// A modal form with one list box and two buttons, centred on the screen, owned by nobody.
struct TListDialogForm {
  String Caption;
  int32_t ClientWidth = 0, ClientHeight = 0;
  TControlBounds ListBox;
  std::vector<String> Items;
  bool MultiSelect = false;
  bool Enabled = true;        // a disabled list only shows the items
  int32_t FontSize = 0;       // points; 0: the toolkit's default
  int32_t ItemIndex = -1;     // the current item, -1 for none
  std::vector<bool> Selected; // one flag per item
  TDialogButton OkButton, CancelButton;
};

// How a list dialog closed: the modal result and, for OK, the list's state at that moment.
struct TListDialogAnswer {
  TModalResult ModalResult = mrCancel;
  int32_t ItemIndex = -1;
  std::vector<bool> Selected;
};

// A file dialog: to open or to save, its title, the filter ("Description|*.ext", more pairs
// after further "|"), the extension a save dialog gives a name typed without one, and the file
// name shown first and, after OK, the one chosen.
struct TFileDialogForm {
  bool Save = false;
  String Title;
  String Filter;
  String DefaultExt;  // without its dot
  String FileName;
  String InitialDir;        // the folder shown first; empty: the toolkit's choice
  int32_t FilterIndex = 1;  // the filter pair shown first and, after OK, the one chosen (from 1)
  bool MultiSelect = false; // an open dialog may take several files; FileName gets the first
};

// A folder dialog: its title and the folder shown first (empty: none) and, after OK, the folder
// chosen.
struct TFolderDialogForm {
  String Title;
  String Folder;
};

class TDialogToolkit {
public:
  virtual ~TDialogToolkit() = default;
  // Shows the open or save dialog modally; true when the user chose a file (Form.FileName).
  // A toolkit without file dialogs answers false, as if the user had cancelled.
  virtual bool ShowFileDialog(TFileDialogForm& Form);
  // Shows the folder dialog modally; true when the user chose a folder (Form.Folder). A toolkit
  // without folder dialogs answers false, as if the user had cancelled.
  virtual bool ShowFolderDialog(TFolderDialogForm& Form);
  // Shows the form modally and returns how it closed.
  virtual TListDialogAnswer ShowListDialog(const TListDialogForm& Form) = 0;
  // A message box centred on the screen; returns the button pressed.
  virtual TModalResult ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                      int32_t HelpCtx) = 0;
};

// The toolkit in use (the headless one until an application installs another).
TDialogToolkit& DialogToolkit();
// Installs Toolkit (nullptr: the headless default) and returns the one it replaces.
TDialogToolkit* SetDialogToolkit(TDialogToolkit* Toolkit);

// The toolkit's message boxes, through the toolkit in use.
TModalResult MessageDlg(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int32_t HelpCtx);
void ShowMessage(const String& Msg);
// The toolkit's open or save dialog, through the toolkit in use.
bool ShowFileDialog(TFileDialogForm& Form);
// The toolkit's folder dialog, through the toolkit in use.
bool ShowFolderDialog(TFolderDialogForm& Form);

// The toolkit without a screen: records every dialog it was asked to show and answers from its
// script, first in first out. Without a scripted answer a list dialog is cancelled and a message
// box gets its most cautious button (Cancel, else No, else OK).
class THeadlessDialogs : public TDialogToolkit {
public:
  struct TMessageBox {
    String Msg;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
  };

  TListDialogAnswer ShowListDialog(const TListDialogForm& Form) override;
  TModalResult ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                              int32_t HelpCtx) override;
  // Without a scripted answer a file dialog is cancelled.
  bool ShowFileDialog(TFileDialogForm& Form) override;
  // Without a scripted answer a folder dialog is cancelled.
  bool ShowFolderDialog(TFolderDialogForm& Form) override;

  // Scripts the next list dialog to close with OK, the given current item and selected items.
  void AnswerListOk(int32_t ItemIndex, std::vector<int32_t> SelectedItems = {});
  void AnswerListCancel();
  void AnswerMessage(TModalResult Result) { FMessageAnswers.push_back(Result); }
  // Scripts the next file dialog to close with OK and this file name.
  void AnswerFile(String FileName, int32_t FilterIndex = 0) {
    FFileAnswers.push_back({std::move(FileName), FilterIndex});
  }
  // Scripts the next folder dialog to close with OK and this folder.
  void AnswerFolder(String Folder) { FFolderAnswers.push_back(std::move(Folder)); }

  std::vector<TListDialogForm> ShownLists;
  std::vector<TMessageBox> ShownMessages;
  std::vector<TFileDialogForm> ShownFileDialogs;
  std::vector<TFolderDialogForm> ShownFolderDialogs;

private:
  struct TListScript {
    TModalResult Result;
    int32_t ItemIndex;
    std::vector<int32_t> SelectedItems;
  };
  std::deque<TListScript> FListAnswers;
  std::deque<TModalResult> FMessageAnswers;
  struct TFileScript {
    String FileName;
    int32_t FilterIndex;  // 0: the one the form shows
  };
  std::deque<TFileScript> FFileAnswers;
  std::deque<String> FFolderAnswers;
};

// Installs a toolkit for the life of a scope and puts the previous one back afterwards.
class TDialogToolkitScope {
public:
  explicit TDialogToolkitScope(TDialogToolkit& Toolkit) : FPrevious(SetDialogToolkit(&Toolkit)) {}
  TDialogToolkitScope(const TDialogToolkitScope&) = delete;
  TDialogToolkitScope& operator=(const TDialogToolkitScope&) = delete;
  ~TDialogToolkitScope() { SetDialogToolkit(FPrevious); }

private:
  TDialogToolkit* FPrevious;
};
