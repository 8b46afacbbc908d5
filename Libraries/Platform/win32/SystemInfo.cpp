/*
 * Wraps Win32 queries for the OS version, the user name, the system, Windows and current
 * directories, and the text of a system error code. Wide results are turned into String through
 * FromWide. Each query returns false when the call fails, and the directory queries also clear
 * their output then.
 */
#include "Platform/SystemInfo.h"

#include "Platform/win32/WinText.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {
// Room for the longest user name the system allows (UNLEN = 256) and its null.
constexpr DWORD UserNameBufferLength = 257;
}  // namespace

bool QueryOSVersion(TOSVersionInfo& Info) {
  // The check makes the two layouts the same size, so the memcpy below fills the whole of Info.
  static_assert(sizeof(OSVERSIONINFOW) == sizeof(TOSVersionInfo));
  OSVERSIONINFOW V{};
  // The caller must set Info.dwOSVersionInfoSize, because the size is taken from it.
  V.dwOSVersionInfoSize = Info.dwOSVersionInfoSize;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&V)) return false;
#pragma GCC diagnostic pop
  std::memcpy(&Info, &V, sizeof Info);
  return true;
}

bool QueryUserName(String& Name) {
  wchar_t Buf[UserNameBufferLength] = {};
  DWORD Len = UserNameBufferLength;
  // Len goes in as the buffer's capacity and comes back as the count with the null. A zero count
  // is rejected here so that Len - 1 can never wrap.
  if (!GetUserNameW(Buf, &Len) || Len == 0) return false;
  Name = FromWide(Buf, Len - 1);  // the count includes the terminating null
  return true;
}

namespace {

template <class Fn>
bool QueryDir(String& Dir, Fn Query) {
  wchar_t Buf[MAX_PATH + 1] = {};
  UINT Len = Query(Buf, MAX_PATH + 1);
  // These calls return the needed size, with the null, when the buffer is short. For example, a
  // 300-character path returns 301, which is more than MAX_PATH, so a cut-off path counts as
  // failure.
  if (Len == 0 || Len > MAX_PATH) {
    Dir.clear();
    return false;
  }
  Dir = FromWide(Buf, Len);
  return true;
}

}  // namespace

bool QuerySystemDirectory(String& Dir) { return QueryDir(Dir, [](wchar_t* B, UINT N) { return GetSystemDirectoryW(B, N); }); }
bool QueryWindowsDirectory(String& Dir) { return QueryDir(Dir, [](wchar_t* B, UINT N) { return GetWindowsDirectoryW(B, N); }); }
bool QueryCurrentDirectory(String& Dir) {
  return QueryDir(Dir, [](wchar_t* B, UINT N) { return UINT(GetCurrentDirectoryW(N, B)); });
}

String SystemErrorMessage(uint32_t Code) {
  wchar_t* Text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and writes its address through &Text, hence
  // the cast. That buffer is freed with LocalFree below.
  DWORD Len = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  String R;
  if (Len && Text) {
    // Trailing line breaks and spaces are trimmed from the end of the message.
    R = FromWide(Text, Len);
    while (!R.empty() && (R.back() == u'\n' || R.back() == u'\r' || R.back() == u' ')) R.pop_back();
  }
  if (Text) LocalFree(Text);
  // When there is no text, the fallback names the code. For example, 1234 gives "System Error.
  // Code: 1234".
  if (R.empty()) R = u"System Error.  Code: " + String(reinterpret_cast<const char16_t*>(std::to_wstring(Code).c_str()));
  return R;
}
