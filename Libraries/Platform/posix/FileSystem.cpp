#include "Platform/FileSystem.h"

#include "Runtime/SysString.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool ProbeDirectoryWritable(const String& Dir, const String& ProbeName) {
  std::string Path = ToUtf8(Dir);
  if (!Path.empty() && Path.back() != '/' && Path.back() != '\\') Path += '/';
  Path += ToUtf8(ProbeName);
  // A new file is created exclusively and removed; an existing one is only opened for writing.
  int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (Fd >= 0) {
    close(Fd);
    unlink(Path.c_str());
    return true;
  }
  if (errno != EEXIST) return false;
  Fd = open(Path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (Fd < 0) return false;
  close(Fd);
  return true;
}
