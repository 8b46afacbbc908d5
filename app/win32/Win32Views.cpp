#include "Views.h"

#include "win32/Win32Dialogs.h"

#include <windows.h>
#include <commctrl.h>

namespace {

TWin32Dialogs Dialogs;

}  // namespace

void InitViewToolkit(int& /*argc*/, char** /*argv*/) {
  INITCOMMONCONTROLSEX Icc{sizeof Icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&Icc);
  SetDialogToolkit(&Dialogs);
}

void DoneViewToolkit() { SetDialogToolkit(nullptr); }
