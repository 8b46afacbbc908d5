/*
 * Reads figures about the system and this process: the OS product type, total and available
 * physical memory, the working set, and the local normal accounts. Each query starts from or falls
 * back to zero or an empty list, and returns false when the system call fails.
 */
#include "Platform/SystemFigures.h"

#include "Platform/win32/WinText.h"

#include <windows.h>
#include <lm.h>
#include <psapi.h>

bool QueryOSProductType(uint8_t& ProductType) {
  ProductType = 0;
  OSVERSIONINFOEXW V{};
  V.dwOSVersionInfoSize = sizeof V;  // the extended record: 284 bytes
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The extended size lets GetVersionExW fill wProductType. The cast is needed because the
  // function is declared for the basic record.
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&V))) return false;
#pragma GCC diagnostic pop
  ProductType = V.wProductType;
  return true;
}

bool QueryTotalPhysicalMemory(uint64_t& Bytes) {
  MEMORYSTATUSEX S{};
  S.dwLength = sizeof S;
  if (!GlobalMemoryStatusEx(&S)) {
    Bytes = 0;
    return false;
  }
  Bytes = S.ullTotalPhys;
  return true;
}

bool QueryAvailablePhysicalMemory(uint64_t& Bytes) {
  MEMORYSTATUSEX S{};
  S.dwLength = sizeof S;
  if (!GlobalMemoryStatusEx(&S)) {
    Bytes = 0;
    return false;
  }
  Bytes = S.ullAvailPhys;
  return true;
}

bool QueryProcessWorkingSet(uint64_t& Bytes) {
  PROCESS_MEMORY_COUNTERS C{};
  C.cb = sizeof C;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &C, sizeof C)) {
    Bytes = 0;
    return false;
  }
  Bytes = C.WorkingSetSize;
  return true;
}

bool QueryLocalAccounts(std::vector<TLocalAccount>& Accounts) {
  Accounts.clear();
  DWORD Resume = 0;
  NET_API_STATUS Status;
  do {
    USER_INFO_1* Page = nullptr;
    DWORD Read = 0, Total = 0;
    Status = NetUserEnum(nullptr, 1, FILTER_NORMAL_ACCOUNT, reinterpret_cast<BYTE**>(&Page), MAX_PREFERRED_LENGTH,
                         &Read, &Total, &Resume);
    // ERROR_MORE_DATA still delivers a page of entries, and Resume carries the position into the
    // next call.
    if ((Status == NERR_Success || Status == ERROR_MORE_DATA) && Page) {
      for (DWORD i = 0; i < Read; ++i)
        Accounts.push_back({FromWide(Page[i].usri1_name), FromWide(Page[i].usri1_comment), Page[i].usri1_priv});
    }
    if (Page) NetApiBufferFree(Page);
  } while (Status == ERROR_MORE_DATA);  // 234: another page follows
  // A successful enumeration that finds no accounts also returns false. A failure on a later page
  // returns false but keeps the accounts read so far.
  return Status == NERR_Success && !Accounts.empty();
}
