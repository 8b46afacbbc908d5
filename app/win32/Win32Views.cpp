#include "Views.h"

#include "win32/Win32Dialogs.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace {

TWin32Dialogs Dialogs;

constexpr wchar_t ProbeClass[] = L"QkDisplayProbe";

std::wstring Wide(const std::string& Utf8) {
  if (Utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), int(Utf8.size()), nullptr, 0);
  std::wstring W(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), int(Utf8.size()), W.data(), n);
  return W;
}

}  // namespace

void InitViewToolkit(int& /*argc*/, char** /*argv*/) {
  INITCOMMONCONTROLSEX Icc{sizeof Icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&Icc);
  SetDialogToolkit(&Dialogs);
}

void DoneViewToolkit() { SetDialogToolkit(nullptr); }

// A Windows session always has its desktop, but Wine without an X display has a desktop on which
// no top-level window can be made: CreateWindowEx fails, and a message loop would wait forever
// for a window that never comes. So the test is to make one (never shown) and destroy it again.
bool DisplayAvailable(int /*argc*/, char** /*argv*/, std::string& Reason) {
  WNDCLASSEXW Wc{};
  Wc.cbSize = sizeof Wc;
  Wc.lpfnWndProc = DefWindowProcW;
  Wc.hInstance = GetModuleHandleW(nullptr);
  Wc.lpszClassName = ProbeClass;
  RegisterClassExW(&Wc);  // fails harmlessly when the class is there from an earlier probe
  HWND Probe = CreateWindowExW(0, ProbeClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!Probe) {
    Reason = "no display: the window system cannot create a window (under Wine: no X display; try xvfb-run -a)";
    return false;
  }
  DestroyWindow(Probe);
  return true;
}

// A GUI program has no console of its own: its standard handles are what the starter gave it (a
// pipe, a file), else it borrows the console of the command prompt it was started from.
void WriteConsoleText(bool ToStdErr, const std::string& Utf8) {
  const DWORD Which = ToStdErr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  HANDLE H = GetStdHandle(Which);
  if (H == nullptr || H == INVALID_HANDLE_VALUE) {
    static const bool Attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!Attached) return;
    H = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (H == INVALID_HANDLE_VALUE) return;
    SetStdHandle(Which, H);
  }
  DWORD Mode = 0, Written = 0;
  if (GetConsoleMode(H, &Mode)) {
    // A console takes UTF-16 whatever its code page is.
    const std::wstring W = Wide(Utf8);
    WriteConsoleW(H, W.data(), DWORD(W.size()), &Written, nullptr);
  } else {
    WriteFile(H, Utf8.data(), DWORD(Utf8.size()), &Written, nullptr);
  }
}
