// The Windows utility: the entry sequence with the Win32 toolkit.
#include "EntrySequence.h"
#include "Runtime/SysExcept.h"
#include "win32/Win32Form1View.h"

int main() {
  try {
    Win32AppToolkit Toolkit;
    return RunEntrySequence(Toolkit);
  } catch (const Exception& E) {
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>((E.ClassName() + u":" + E.Message()).c_str()), L"Quendrick",
                MB_OK | MB_ICONERROR);
    return 1;
  }
}
