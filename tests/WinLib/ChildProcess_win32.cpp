/*
 * Starts the program with CreateProcessW without a console window and keeps its process handle and
 * id. WaitForEnd waits on that handle. The destructor terminates with exit code 1 and waits when
 * no wait has seen the end, then closes the handle.
 */
#include "ChildProcess.h"

#include "Platform/Process.h"

#include <windows.h>

TChildProcess::TChildProcess(const String& Program, const std::vector<String>& Args) {
  String Line = QuoteCommandLineArg(Program);
  for (const String& A : Args) Line += u' ' + QuoteCommandLineArg(A);
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  PROCESS_INFORMATION Pi{};
  if (!CreateProcessW(reinterpret_cast<const wchar_t*>(Program.c_str()), reinterpret_cast<wchar_t*>(Line.data()),
                      nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &Si, &Pi))
    return;
  // Only the process handle is used later, so the thread handle is closed at once.
  CloseHandle(Pi.hThread);
  FHandle = Pi.hProcess;
  FId = uint32_t(Pi.dwProcessId);
}

TChildProcess::~TChildProcess() {
  if (!FHandle) return;
  if (!FEnded) {
    TerminateProcess(FHandle, 1);
    WaitForSingleObject(FHandle, INFINITE);
  }
  CloseHandle(FHandle);
}

bool TChildProcess::WaitForEnd(int32_t Milliseconds) {
  if (!FHandle || FEnded) return FEnded;
  FEnded = WaitForSingleObject(FHandle, DWORD(Milliseconds)) == WAIT_OBJECT_0;
  return FEnded;
}
