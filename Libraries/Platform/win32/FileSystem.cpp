#include "Platform/FileSystem.h"

#include "Platform/win32/WinText.h"

#include <windows.h>

bool ProbeDirectoryWritable(const String& Dir, const String& ProbeName) {
  String Path = Dir;
  if (!Path.empty() && Path.back() != u'\\' && Path.back() != u'/') Path += u'\\';
  Path += ProbeName;
  // A new file is created exclusively and removed; an existing one is only opened for writing.
  HANDLE H = CreateFileW(WidePtr(Path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (H != INVALID_HANDLE_VALUE) {
    CloseHandle(H);
    DeleteFileW(WidePtr(Path));
    return true;
  }
  if (GetLastError() != ERROR_FILE_EXISTS) return false;
  H = CreateFileW(WidePtr(Path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE) return false;
  CloseHandle(H);
  return true;
}
