#include "Platform/ProgramInfo.h"

#include "Runtime/SysString.h"

#include <climits>
#include <unistd.h>

String ProgramFilePath() {
  // /proc/self/exe names the executable even when it was started through a relative path.
  char Buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", Buf, sizeof Buf);
  if (n <= 0 || size_t(n) >= sizeof Buf) return {};
  return FromUtf8(std::string_view(Buf, size_t(n)));
}

bool ProgramIsConsole() { return true; }
