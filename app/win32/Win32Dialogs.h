// The toolkit layer's dialogs as Win32 windows.
#pragma once

#include "Toolkit/Dialogs.h"

#include <string>

class TWin32Dialogs : public TDialogToolkit {
public:
  TListDialogAnswer ShowListDialog(const TListDialogForm& Form) override;
  TModalResult ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                              int32_t HelpCtx) override;
  bool ShowFileDialog(TFileDialogForm& Form) override;
  bool ShowFolderDialog(TFolderDialogForm& Form) override;
};

namespace detail {
// The toolkit's filter ("Text|*.txt|All|*.*") in the common dialog's form: each text ended by a
// null character and the whole by a second one.
std::wstring Win32FilterText(const String& Filter);
// The first file of what the open dialog returns: a full path, or, after a multiple selection,
// the folder, a null character and the names, each ended by a null character.
String Win32FirstChosenFile(const wchar_t* Buffer);
}  // namespace detail

// The control id of the list box in the list dialog.
constexpr int ListDialogListId = 100;
