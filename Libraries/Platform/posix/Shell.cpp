#include "Platform/Shell.h"

#include "Platform/Process.h"
#include "Platform/posix/Spawn.h"
#include "Runtime/SysString.h"

#include <cerrno>
#include <fcntl.h>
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

// Windows decides whether to run or to open a file by its type (an .exe runs, a document opens),
// never by a permission bit: files on FAT, exFAT, NTFS and network mounts usually all carry the
// execute bit. The counterpart of an .exe is an ELF executable that we may execute; a script,
// whatever its first line, is a document like any other.
bool IsProgramFile(const std::string& Path) {
  struct stat St;
  if (stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode) || access(Path.c_str(), X_OK) != 0) return false;
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  char Magic[4] = {};
  const ssize_t Got = read(Fd, Magic, sizeof Magic);
  close(Fd);
  return Got == 4 && Magic[0] == 0x7F && Magic[1] == 'E' && Magic[2] == 'L' && Magic[3] == 'F';
}

// A relative file name with a working directory names a file in that directory, as it does for
// the Windows shell; an address (mailto:, https:) or a name not found there is passed on as given.
std::string ResolvedPath(const std::string& File, const std::string& Directory) {
  if (File.empty() || File.front() == '/' || Directory.empty()) return File;
  std::string Joined = Directory;
  if (Joined.back() != '/') Joined += '/';
  Joined += File;
  struct stat St;
  return stat(Joined.c_str(), &St) == 0 ? Joined : File;
}

}  // namespace

const char16_t* const ShellWordProcessor = u"";

intptr_t ShellExecuteService(intptr_t /*ParentWindow*/, const String& Operation, const String& File,
                             const String& Parameters, const String& Directory,
                             int32_t /*ShowCmd*/) {
  const String Op = LowerCase(Operation);
  if (!Op.empty() && Op != u"open" && Op != u"explore") return SE_ERR_NOASSOC;
  const std::string Dir = ToUtf8(Directory);
  const std::string Path = ResolvedPath(ToUtf8(Unquoted(File)), Dir);
  if (Path.empty()) return SE_ERR_FNF;
  // "explore" shows a folder in the file manager, which is what opening a folder does here.
  struct stat Folder;
  if (Op == u"explore" && (stat(Path.c_str(), &Folder) != 0 || !S_ISDIR(Folder.st_mode))) return SE_ERR_FNF;

  TSpawnOptions Options;
  Options.Directory = Dir;
  int Error = 0;
  if (IsProgramFile(Path)) {
    // A program is started with its parameters, and the shell returns at once.
    std::vector<std::string> Argv{Path};
    std::vector<String> Params = SplitCommandLine(u"x " + Parameters);
    for (size_t i = 1; i < Params.size(); ++i) Argv.push_back(ToUtf8(Params[i]));
    std::optional<pid_t> Pid = Spawn(Path, Argv, Options, Error);
    if (!Pid) return Error == ENOENT ? SE_ERR_FNF : SE_ERR_NOASSOC;
    ReapInBackground(*Pid);
    return ShellSuccess;
  }

  // Everything else is opened by the desktop's program for it; parameters belong to programs
  // only. A name that begins with a dash would read as an option of xdg-open.
  const std::string Target = Path.front() == '-' ? "./" + Path : Path;
  THandOffOutput Output;
  Options.SearchPath = true;
  Options.NullStdIn = true;
  Options.StdOut = Output.Fd();
  Options.StdErr = Output.Fd();
  std::optional<pid_t> Pid = Spawn("xdg-open", {"xdg-open", Target}, Options, Error);
  if (!Pid) return SE_ERR_NOASSOC;
  std::optional<int> Status = WaitForHandOff(*Pid, HandOffTimeoutMs);
  if (!Status || *Status == 0) return ShellSuccess;
  Output.PassOn();
  return *Status == 2 ? SE_ERR_FNF : SE_ERR_NOASSOC;  // xdg-open: 2 = file missing
}
