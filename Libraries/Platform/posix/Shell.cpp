#include "Platform/Shell.h"

#include "Platform/Process.h"
#include "Platform/posix/Spawn.h"
#include "Runtime/SysString.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace posix_detail;

namespace {

constexpr intptr_t ShellSuccess = 42;
// How long the shell waits to hear whether xdg-open found a program for the file; a program that
// is still running by then has been found.
constexpr int HandOffTimeoutMs = 5000;

String Unquoted(const String& S) {
  if (S.size() >= 2 && S.front() == u'"' && S.back() == u'"') return S.substr(1, S.size() - 2);
  return S;
}

bool IsExecutableFile(const std::string& Path) {
  struct stat St;
  return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Path.c_str(), X_OK) == 0;
}

}  // namespace

intptr_t ShellExecuteService(intptr_t /*ParentWindow*/, const String& Operation, const String& File,
                             const String& Parameters, const String& Directory,
                             int32_t /*ShowCmd*/) {
  const String Op = LowerCase(Operation);
  if (!Op.empty() && Op != u"open") return SE_ERR_NOASSOC;
  const std::string Path = ToUtf8(Unquoted(File));
  if (Path.empty()) return SE_ERR_FNF;

  TSpawnOptions Options;
  Options.Directory = ToUtf8(Directory);
  int Error = 0;
  if (IsExecutableFile(Path)) {
    // A program is started with its parameters, and the shell returns at once.
    std::vector<std::string> Argv{Path};
    std::vector<String> Params = SplitCommandLine(u"x " + Parameters);
    for (size_t i = 1; i < Params.size(); ++i) Argv.push_back(ToUtf8(Params[i]));
    std::optional<pid_t> Pid = Spawn(Path, Argv, Options, Error);
    if (!Pid) return Error == ENOENT ? SE_ERR_FNF : SE_ERR_NOASSOC;
    ReapInBackground(*Pid);
    return ShellSuccess;
  }

  Options.SearchPath = true;
  std::optional<pid_t> Pid = Spawn("xdg-open", {"xdg-open", Path}, Options, Error);
  if (!Pid) return SE_ERR_NOASSOC;
  std::optional<int> Status = WaitForHandOff(*Pid, HandOffTimeoutMs);
  if (!Status || *Status == 0) return ShellSuccess;
  return *Status == 2 ? SE_ERR_FNF : SE_ERR_NOASSOC;  // xdg-open: 2 = file missing
}
