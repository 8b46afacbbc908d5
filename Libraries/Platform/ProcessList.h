// The running processes: their executables, and ending one of them.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <vector>

struct TProcessEntry {
  uint32_t Id = 0;
  String ExePath;  // the full path of the process's executable
};

// Every running process whose executable can be read (other users' processes may not be), in
// the system's order. There is no limit on their number.
std::vector<TProcessEntry> ListProcesses();
uint32_t OwnProcessId();
// The extension that program files carry: ".exe" on Windows, none on Linux.
extern const char16_t* const ProgramFileExtension;

// Ends process Id at once when its executable is still ExePath. The check is made through a
// handle that keeps naming the process (Linux: a pidfd), so an identifier taken over by another
// program in the meantime is never hit. Windows ends it with exit code 0; Linux sends SIGKILL (no
// exit code can be imposed there). False when the process is gone, is another program, or cannot
// be ended.
bool TerminateProcessWithExe(uint32_t Id, const String& ExePath);
