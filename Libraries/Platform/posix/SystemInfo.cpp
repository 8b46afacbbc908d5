#include "Platform/SystemInfo.h"

#include "Runtime/SysString.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

bool QueryOSVersion(TOSVersionInfo& Info) {
  if (Info.dwOSVersionInfoSize != sizeof(TOSVersionInfo)) return false;
  utsname U;
  if (uname(&U) != 0) return false;
  // Linux is no Windows version: the numbers are those of no Windows product (kernel 6.1 would
  // read as Windows 7), and the kernel's name and release go in the service-pack text.
  Info.dwMajorVersion = LinuxMajorVersion;
  Info.dwMinorVersion = LinuxMinorVersion;
  Info.dwBuildNumber = LinuxBuildNumber;
  Info.dwPlatformId = VER_PLATFORM_WIN32_NT_ID;
  String Csd = FromUtf8(std::string(U.sysname) + " " + U.release);
  size_t n = std::min<size_t>(Csd.size(), 127);
  std::memset(Info.szCSDVersion, 0, sizeof Info.szCSDVersion);
  std::copy(Csd.begin(), Csd.begin() + std::ptrdiff_t(n), Info.szCSDVersion);
  return true;
}

bool QueryUserName(String& Name) {
  long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> Buf(size_t(Size > 0 ? Size : 16384));
  passwd Pw;
  passwd* Found = nullptr;
  if (getpwuid_r(geteuid(), &Pw, Buf.data(), Buf.size(), &Found) != 0 || !Found || !Found->pw_name) return false;
  Name = FromUtf8(Found->pw_name);
  return !Name.empty();
}

// Linux has no system or Windows directory in that sense: the queries fail and the callers keep
// the folders empty.
bool QuerySystemDirectory(String& Dir) {
  Dir.clear();
  return false;
}

bool QueryWindowsDirectory(String& Dir) {
  Dir.clear();
  return false;
}

bool QueryCurrentDirectory(String& Dir) {
  char Buf[PATH_MAX];
  if (!getcwd(Buf, sizeof Buf)) {
    Dir.clear();
    return false;
  }
  Dir = FromUtf8(Buf);
  return true;
}

String SystemErrorMessage(uint32_t Code) {
  // The texts a Windows system gives for the codes this library raises; others by number.
  switch (Code) {
    case 14: return u"Not enough storage is available to complete this operation.";
    case 5: return u"Access is denied.";
    case 2: return u"The system cannot find the file specified.";
    default: return u"System error " + IntToStr(int64_t(Code));
  }
}
