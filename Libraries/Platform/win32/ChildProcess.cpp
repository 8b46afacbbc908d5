/*
 * Runs one hidden child process on Windows, with standard handles on NUL, and lets the caller wait
 * for it or end it. The process handle lives in TState: Start sets it once, Wait and Terminate use
 * it, and the destructor closes it.
 */
#include "Platform/ChildProcess.h"

#include <windows.h>

struct TChildProcess::TState {
  HANDLE Process = nullptr;
};

TChildProcess::TChildProcess() : FState(std::make_unique<TState>()) {}

TChildProcess::~TChildProcess() {
  // The system keeps the exit code until the last handle goes; nothing is left to reap.
  if (FState->Process) CloseHandle(FState->Process);
}

bool TChildProcess::Started() const { return FState->Process != nullptr; }

bool TChildProcess::Start(const String& Program, const std::vector<String>& Args, const String& Directory,
                          uint32_t& Error) {
  Error = 0;
  if (Started()) return false;
  SECURITY_ATTRIBUTES Sa{};
  Sa.nLength = sizeof Sa;
  // Inheritable, so the child can use NUL as its standard input, output and error.
  Sa.bInheritHandle = TRUE;
  HANDLE Null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa,
                            OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  Si.dwFlags = STARTF_USESHOWWINDOW;
  Si.wShowWindow = SW_HIDE;
  // When NUL cannot be opened, the child gets no standard handles from here and inheritance stays
  // off.
  if (Null != INVALID_HANDLE_VALUE) {
    Si.dwFlags |= STARTF_USESTDHANDLES;
    Si.hStdInput = Si.hStdOutput = Si.hStdError = Null;
  }
  // CreateProcessW may write into the command line, so it gets a private copy.
  String Line = ChildCommandLine(Program, Args);
  PROCESS_INFORMATION Pi{};
  const BOOL Ok = CreateProcessW(reinterpret_cast<const wchar_t*>(Program.c_str()), reinterpret_cast<wchar_t*>(Line.data()),
                                 nullptr, nullptr, Null != INVALID_HANDLE_VALUE, CREATE_NO_WINDOW, nullptr,
                                 Directory.empty() ? nullptr : reinterpret_cast<const wchar_t*>(Directory.c_str()),
                                 &Si, &Pi);
  if (!Ok) Error = GetLastError();
  // A started child has its own copy of NUL, so the parent's is closed on success and failure
  // alike.
  if (Null != INVALID_HANDLE_VALUE) CloseHandle(Null);
  if (!Ok) return false;
  CloseHandle(Pi.hThread);
  FState->Process = Pi.hProcess;
  return true;
}

bool TChildProcess::Wait(int32_t TimeoutMs, uint32_t& ExitCode) {
  if (!Started()) return false;
  // A negative timeout waits without end; a timeout or failed wait returns false and leaves
  // ExitCode unchanged.
  if (WaitForSingleObject(FState->Process, TimeoutMs < 0 ? INFINITE : DWORD(TimeoutMs)) != WAIT_OBJECT_0)
    return false;
  DWORD Code = 0;
  GetExitCodeProcess(FState->Process, &Code);
  ExitCode = Code;
  return true;
}

void TChildProcess::Terminate(uint32_t ExitCode) {
  if (!Started()) return;
  TerminateProcess(FState->Process, ExitCode);
  // Waits until the process has ended, so a later Wait finds it done.
  WaitForSingleObject(FState->Process, INFINITE);
}
