// The toolkit layer's dialogs as Qt widgets.
#pragma once

#include "Toolkit/Dialogs.h"

#include <vector>

class TQtDialogs : public TDialogToolkit {
public:
  TListDialogAnswer ShowListDialog(const TListDialogForm& Form) override;
  TModalResult ShowMessageBox(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                              int32_t HelpCtx) override;
  bool ShowFileDialog(TFileDialogForm& Form) override;
  bool ShowFolderDialog(TFolderDialogForm& Form) override;
};

namespace detail {
// The toolkit's filter ("Text files|*.txt;*.log|All|*.*") as Qt's name filters
// ("Text files (*.txt *.log)", "All (*.*)"); a description without its pattern is dropped.
std::vector<String> QtNameFilters(const String& Filter);
}  // namespace detail
