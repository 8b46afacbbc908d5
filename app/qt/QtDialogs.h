// The toolkit layer's dialogs as Qt widgets.
#pragma once

#include "Toolkit/Dialogs.h"

class TQtDialogs : public TDialogToolkit {
public:
  TListDialogAnswer ShowListDialog(const TListDialogForm& Form) override;
  TModalResult ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                              int32_t HelpCtx) override;
};
