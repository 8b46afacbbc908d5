// The toolkit layer's dialogs as Win32 windows.
#pragma once

#include "Toolkit/Dialogs.h"

class TWin32Dialogs : public TDialogToolkit {
public:
  TListDialogAnswer ShowListDialog(const TListDialogForm& Form) override;
  TModalResult ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                              int32_t HelpCtx) override;
};

// The control id of the list box in the list dialog.
constexpr int ListDialogListId = 100;
