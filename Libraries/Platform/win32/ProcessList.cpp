/*
 * Lists running processes with their executable paths, and ends a process only after checking its
 * image path. Both open each process with limited query rights and skip or refuse any process that
 * cannot be opened or whose image name cannot be read.
 */
#include "Platform/ProcessList.h"

#include "Platform/win32/WinText.h"

#include <windows.h>
#include <psapi.h>

namespace {

bool ImageOf(HANDLE Process, String& Exe) {
  wchar_t Buf[32768];
  DWORD Len = sizeof Buf / sizeof Buf[0];
  if (!QueryFullProcessImageNameW(Process, 0, Buf, &Len)) return false;
  Exe = FromWide(Buf, Len);
  return true;
}

}  // namespace

const char16_t* const ProgramFileExtension = u".exe";

std::vector<TProcessEntry> ListProcesses() {
  std::vector<TProcessEntry> List;
  // The table grows until the system leaves part of it unused: then every process is in it.
  std::vector<DWORD> Ids(1024);
  DWORD Bytes = 0;
  for (;;) {
    const DWORD Size = DWORD(Ids.size() * sizeof(DWORD));
    if (!EnumProcesses(Ids.data(), Size, &Bytes)) return List;
    // EnumProcesses reports no count of what did not fit, so a full table may have been cut short.
    // With all 1024 entries used, the table doubles to 2048 and the call is made again.
    if (Bytes < Size) break;
    Ids.resize(Ids.size() * 2);
  }
  Ids.resize(Bytes / sizeof(DWORD));
  for (DWORD Id : Ids) {
    HANDLE H = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Id);
    if (!H) continue;
    String Exe;
    if (ImageOf(H, Exe)) List.push_back({uint32_t(Id), Exe});
    CloseHandle(H);
  }
  return List;
}

uint32_t OwnProcessId() { return uint32_t(GetCurrentProcessId()); }

bool TerminateProcessWithExe(uint32_t Id, const String& ExePath) {
  // The handle names this one process, whatever becomes of its identifier.
  HANDLE H = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(Id));
  if (!H) return false;
  String Exe;
  bool Done = false;
  // Paths are compared ordinally, ignoring case. A different image, as when the identifier now
  // belongs to another program, leaves the process running.
  if (ImageOf(H, Exe) && CompareStringOrdinal(WidePtr(Exe), -1, WidePtr(ExePath), -1, TRUE) == CSTR_EQUAL)
    Done = TerminateProcess(H, 0) != 0;
  CloseHandle(H);
  return Done;
}
