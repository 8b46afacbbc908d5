/*
 * Sends every dialog call to the toolkit installed with SetDialogToolkit and falls back to one
 * function-local THeadlessDialogs when none is installed. That headless class answers each kind of
 * dialog from its own first-in-first-out script, taking one scripted answer per dialog shown. It
 * records every form it is shown in its public vectors, except when it is the fallback instance.
 */
#include "Toolkit/Dialogs.h"

namespace {

THeadlessDialogs& HeadlessToolkit() {
  static THeadlessDialogs Headless;
  return Headless;
}

// Null selects the headless fallback. The pointer is not owned here, so an installed toolkit has
// to outlive its installation.
TDialogToolkit* CurrentToolkit = nullptr;

}  // namespace

TDialogToolkit& DialogToolkit() { return CurrentToolkit ? *CurrentToolkit : HeadlessToolkit(); }

TDialogToolkit* SetDialogToolkit(TDialogToolkit* Toolkit) {
  TDialogToolkit* Previous = CurrentToolkit;
  CurrentToolkit = Toolkit;
  return Previous;
}

TModalResult MessageDlg(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int32_t HelpCtx) {
  return DialogToolkit().ShowMessageBox(Msg, Type, Buttons, HelpCtx);
}

void ShowMessage(const String& Msg) { MessageDlg(Msg, mtCustom, mbOK, 0); }

bool TDialogToolkit::ShowFileDialog(TFileDialogForm&) { return false; }

bool ShowFileDialog(TFileDialogForm& Form) { return DialogToolkit().ShowFileDialog(Form); }

bool TDialogToolkit::ShowFolderDialog(TFolderDialogForm&) { return false; }

bool ShowFolderDialog(TFolderDialogForm& Form) { return DialogToolkit().ShowFolderDialog(Form); }

bool THeadlessDialogs::ShowFileDialog(TFileDialogForm& Form) {
  // The form is recorded before the scripted answer overwrites FileName, so the record holds what
  // the caller showed.
  if (this != &HeadlessToolkit()) ShownFileDialogs.push_back(Form);
  if (FFileAnswers.empty()) return false;
  Form.FileName = std::move(FFileAnswers.front().FileName);
  // A scripted FilterIndex of 0, the default in AnswerFile, leaves the form's own index in place.
  if (FFileAnswers.front().FilterIndex > 0) Form.FilterIndex = FFileAnswers.front().FilterIndex;
  FFileAnswers.pop_front();
  return true;
}

bool THeadlessDialogs::ShowFolderDialog(TFolderDialogForm& Form) {
  if (this != &HeadlessToolkit()) ShownFolderDialogs.push_back(Form);
  if (FFolderAnswers.empty()) return false;
  Form.Folder = std::move(FFolderAnswers.front());
  FFolderAnswers.pop_front();
  return true;
}

TListDialogAnswer THeadlessDialogs::ShowListDialog(const TListDialogForm& Form) {
  // The default toolkit remembers nothing: a library that never installs one leaks nothing.
  if (this != &HeadlessToolkit()) ShownLists.push_back(Form);
  // Without a script the answer is mrCancel and echoes the form's own current item and selection.
  TListDialogAnswer Answer{mrCancel, Form.ItemIndex, Form.Selected};
  if (FListAnswers.empty()) return Answer;
  TListScript Script = std::move(FListAnswers.front());
  FListAnswers.pop_front();
  Answer.ModalResult = Script.Result;
  // Only an OK script replaces the state. Selected is rebuilt with one flag per item, and indices
  // outside 0..Items.size()-1 are dropped: {1, 5} over three items gives false, true, false.
  if (Script.Result == mrOk) {
    Answer.ItemIndex = Script.ItemIndex;
    Answer.Selected.assign(Form.Items.size(), false);
    for (int32_t i : Script.SelectedItems)
      if (i >= 0 && size_t(i) < Answer.Selected.size()) Answer.Selected[size_t(i)] = true;
  }
  return Answer;
}

TModalResult THeadlessDialogs::ShowMessageBox(const String& Msg, TMsgDlgType Type,
                                              TMsgDlgButtons Buttons, int32_t /*HelpCtx*/) {
  if (this != &HeadlessToolkit()) ShownMessages.push_back({Msg, Type, Buttons});
  if (!FMessageAnswers.empty()) {
    TModalResult R = FMessageAnswers.front();
    FMessageAnswers.pop_front();
    return R;
  }
  // The most cautious button in the set wins: mbYes|mbNo|mbCancel gives mrCancel, mbYes|mbNo gives
  // mrNo, and a set of only mbYes gives mrNone.
  if (Buttons & mbCancel) return mrCancel;
  if (Buttons & mbNo) return mrNo;
  if (Buttons & mbOK) return mrOk;
  return mrNone;
}

void THeadlessDialogs::AnswerListOk(int32_t ItemIndex, std::vector<int32_t> SelectedItems) {
  FListAnswers.push_back({mrOk, ItemIndex, std::move(SelectedItems)});
}

// The -1 and the empty list are never read, because ShowListDialog applies a script's item and
// selection only for mrOk.
void THeadlessDialogs::AnswerListCancel() { FListAnswers.push_back({mrCancel, -1, {}}); }
