/*
 * Lists running processes from the all-digit entries of /proc, each with the target of its exe
 * link, and kills a process only while its executable still matches a given path. The kill opens a
 * pidfd before checking the executable, so SIGKILL can only reach the process that pidfd was
 * opened for, even if its id is reused meanwhile.
 */
#include "Platform/ProcessList.h"

#include "Runtime/SysString.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif

namespace {

struct TDirCloser {
  void operator()(DIR* D) const { closedir(D); }
};

bool ExeOf(uint32_t Id, std::string& Exe) {
  char Buf[PATH_MAX];
  const std::string Link = "/proc/" + std::to_string(Id) + "/exe";
  const ssize_t N = readlink(Link.c_str(), Buf, sizeof Buf);
  // A target that fills the whole buffer may have been cut short, so it is refused like an
  // unreadable link.
  if (N <= 0 || size_t(N) >= sizeof Buf) return false;
  Exe.assign(Buf, size_t(N));
  return true;
}

}  // namespace

const char16_t* const ProgramFileExtension = u"";

std::vector<TProcessEntry> ListProcesses() {
  std::vector<TProcessEntry> List;
  std::unique_ptr<DIR, TDirCloser> Proc(opendir("/proc"));
  if (!Proc) return List;
  while (dirent* E = readdir(Proc.get())) {
    char* End = nullptr;
    const unsigned long Id = std::strtoul(E->d_name, &End, 10);
    // Names such as "." or "self" fail the end check; 0 and ids beyond 32 bits are skipped.
    if (End == E->d_name || *End != '\0' || Id == 0 || Id > UINT32_MAX) continue;
    std::string Exe;
    if (!ExeOf(uint32_t(Id), Exe)) continue;  // kernel threads, other users' processes
    List.push_back({uint32_t(Id), FromUtf8(Exe)});
  }
  return List;
}

uint32_t OwnProcessId() { return uint32_t(getpid()); }

bool TerminateProcessWithExe(uint32_t Id, const String& ExePath) {
  if (Id == 0 || Id > uint32_t(INT_MAX)) return false;
  // The pidfd names this one process from now on, even when its id is taken over later.
  const long Fd = syscall(SYS_pidfd_open, pid_t(Id), 0u);
  if (Fd < 0) return false;
  std::string Exe;
  bool Done = false;
  if (ExeOf(Id, Exe) && FromUtf8(Exe) == ExePath)
    Done = syscall(SYS_pidfd_send_signal, int(Fd), SIGKILL, nullptr, 0u) == 0;
  close(int(Fd));
  return Done;
}
