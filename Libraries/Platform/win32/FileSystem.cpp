/*
 * Supplies path names, existence tests, folder creation, standard folder lookups and Windows-only
 * file queries through the wide-character Windows API. An empty path is treated as missing or
 * failing rather than passed to the system. The String queries clear their output on failure and
 * return false. The temporary-path and short-name queries use fixed MAX_PATH buffers and fail on a
 * longer result, while ExpandFileName grows its buffer.
 */
#include "Platform/FileSystem.h"

#include "Platform/win32/WinText.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

// True when a new file can be created in Dir. It tries ProbeName, then ProbeName.pid-N for up to
// seven more names, deleting the file right after creating it. Any error other than a name clash,
// such as access denied or a missing folder, returns false, and so do eight clashes in a row.
bool ProbeDirectoryWritable(const String& Dir, const String& ProbeName) {
  String Base = Dir;
  if (!Base.empty() && Base.back() != u'\\' && Base.back() != u'/') Base += u'\\';
  Base += ProbeName;
  // Only a file this probe creates itself (CREATE_NEW) is written and removed. A file that
  // already has the probe's name is never opened: the probe takes a name beside it instead.
  for (int Attempt = 0; Attempt < 8; ++Attempt) {
    String Path = Base;
    if (Attempt > 0) {
      const std::wstring Suffix = L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(Attempt);
      Path += FromWide(Suffix.c_str(), Suffix.size());
    }
    HANDLE H = CreateFileW(WidePtr(Path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (H != INVALID_HANDLE_VALUE) {
      CloseHandle(H);
      DeleteFileW(WidePtr(Path));
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

const char16_t* const SystemRootFolder = u"C:\\";

// ---- Path names ----

const char16_t PathDelim = u'\\';
// Both slash forms separate path parts on Windows.
bool IsPathDelimiter(char16_t C) { return C == u'\\' || C == u'/'; }
bool IsDriveDelimiter(char16_t C) { return C == u':'; }

// Makes Path absolute against the current folder, growing the buffer to the size GetFullPathNameW
// asks for until the result fits. An empty or failing path gives an empty result. For example,
// with a buffer of 261 and a 300-unit result, the first call returns 301, the buffer grows to 302,
// and the second call returns 300.
String ExpandFileName(const String& Path) {
  if (Path.empty()) return {};
  std::vector<wchar_t> Buf(MAX_PATH + 1);
  for (;;) {
    const DWORD Len = GetFullPathNameW(WidePtr(Path), DWORD(Buf.size()), Buf.data(), nullptr);
    if (Len == 0) return {};
    if (Len < Buf.size()) return FromWide(Buf.data(), Len);
    Buf.resize(Len + 1);  // Len counts the null when the buffer was too small
  }
}

// ---- Existence and creation ----

namespace {

// An empty path reads as missing without calling the system.
DWORD AttributesOf(const String& Path) {
  return Path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(WidePtr(Path));
}

}  // namespace

bool FileExists(const String& Path) {
  const DWORD A = AttributesOf(Path);
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const String& Path) {
  const DWORD A = AttributesOf(Path);
  return A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates one folder level only; a folder that already exists returns false.
bool CreateDir(const String& Path) { return !Path.empty() && CreateDirectoryW(WidePtr(Path), nullptr); }

// ---- Standard folders ----

bool QueryTempDirectory(String& Dir) {
  wchar_t Buf[MAX_PATH] = {};  // 260 characters, as the system documents for the temporary path
  // Len excludes the null. A Len of MAX_PATH or more means the path did not fit, so nothing is
  // returned.
  const DWORD Len = GetTempPathW(MAX_PATH, Buf);
  if (Len == 0 || Len >= MAX_PATH) {
    Dir.clear();
    return false;
  }
  Dir = FromWide(Buf, Len);
  return true;
}

bool QueryUserAppDataDirectory(String& Dir) {
  wchar_t Buf[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, Buf))) {
    Dir.clear();
    return false;
  }
  // The trailing delimiter is removed, so callers add their own separator.
  Dir = ExcludeTrailingPathDelimiter(FromWide(Buf));
  return true;
}

bool QueryUserHomeDirectory(String& Dir) {
  Dir.clear();
  // A set, non-empty USERPROFILE wins; otherwise the shell's profile folder is used.
  if (const wchar_t* Profile = _wgetenv(L"USERPROFILE"); Profile && Profile[0]) {
    Dir = ExcludeTrailingPathDelimiter(FromWide(Profile));
    return true;
  }
  wchar_t Buf[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, Buf))) return false;
  Dir = ExcludeTrailingPathDelimiter(FromWide(Buf));
  return true;
}

// ---- Names and versions that only Windows files have ----

bool QueryShortPathName(const String& Path, String& ShortPath) {
  ShortPath.clear();
  if (Path.empty()) return false;
  wchar_t Buf[MAX_PATH + 1] = {};  // 261 characters
  const DWORD Len = GetShortPathNameW(WidePtr(Path), Buf, MAX_PATH + 1);
  // A Len above MAX_PATH is the size the name needs, so Buf was too small.
  if (Len == 0 || Len > MAX_PATH) return false;
  ShortPath = FromWide(Buf, Len);
  return true;
}

bool QueryFileVersion(const String& Path, uint32_t& VersionMS, uint32_t& VersionLS) {
  VersionMS = VersionLS = 0;
  if (Path.empty()) return false;
  DWORD Ignored = 0;
  const DWORD Size = GetFileVersionInfoSizeW(WidePtr(Path), &Ignored);
  if (Size == 0) return false;
  std::vector<uint8_t> Info(Size);
  if (!GetFileVersionInfoW(WidePtr(Path), 0, Size, Info.data())) return false;
  VS_FIXEDFILEINFO* Fixed = nullptr;
  UINT FixedLen = 0;
  // The root query "\" yields the fixed version block, and its length is checked before any field
  // is read.
  if (!VerQueryValueW(Info.data(), L"\\", reinterpret_cast<void**>(&Fixed), &FixedLen) || !Fixed ||
      FixedLen < sizeof(VS_FIXEDFILEINFO))
    return false;
  VersionMS = Fixed->dwFileVersionMS;
  VersionLS = Fixed->dwFileVersionLS;
  return true;
}
