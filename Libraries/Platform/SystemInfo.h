// The operating system, the user and the standard directories.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstddef>

// The system's version record in its wide form: 276 bytes, as stored and compared by callers.
struct TOSVersionInfo {
  uint32_t dwOSVersionInfoSize;
  uint32_t dwMajorVersion;
  uint32_t dwMinorVersion;
  uint32_t dwBuildNumber;
  uint32_t dwPlatformId;  // 1: the Windows 95 family, 2: the NT family (Linux reports 2)
  char16_t szCSDVersion[128];
};
static_assert(sizeof(TOSVersionInfo) == 276 && offsetof(TOSVersionInfo, szCSDVersion) == 20);

constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS_ID = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT_ID = 2;

// Fills Info, whose dwOSVersionInfoSize the caller has set; false when the system refuses.
// Linux reports the NT platform with version 0.0, build 0 (no Windows product has these, so every
// product table answers "unknown"), and "Linux <kernel release>" as the service-pack text.
bool QueryOSVersion(TOSVersionInfo& Info);
constexpr uint32_t LinuxMajorVersion = 0;
constexpr uint32_t LinuxMinorVersion = 0;
constexpr uint32_t LinuxBuildNumber = 0;

// The name of the user the calling thread runs as; false when it cannot be read.
bool QueryUserName(String& Name);

// The standard directories; false (and Dir empty) when the system has no such directory.
bool QuerySystemDirectory(String& Dir);
bool QueryWindowsDirectory(String& Dir);
bool QueryCurrentDirectory(String& Dir);

// The system's text for an error code ("Not enough storage is available ..." for 14).
String SystemErrorMessage(uint32_t Code);
