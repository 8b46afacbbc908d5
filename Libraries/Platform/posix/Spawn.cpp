/*
 * Starts child processes through posix_spawn and makes sure each ended child is collected. A
 * caller blocks in WaitForExit, polls with WaitForHandOff, or hands the child to ReapInBackground.
 * THandOffOutput makes the memory file whose descriptor goes into TSpawnOptions as StdOut and
 * StdErr, and copies what was written to standard error on request.
 */
#include "Platform/posix/Spawn.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace posix_detail {

namespace {

// Frees the spawn attribute records on every way out.
struct TFileActions {
  posix_spawn_file_actions_t Value;
  TFileActions() { posix_spawn_file_actions_init(&Value); }
  ~TFileActions() { posix_spawn_file_actions_destroy(&Value); }
};

struct TSpawnAttr {
  posix_spawnattr_t Value;
  TSpawnAttr() { posix_spawnattr_init(&Value); }
  ~TSpawnAttr() { posix_spawnattr_destroy(&Value); }
};

}  // namespace

std::optional<pid_t> Spawn(const std::string& Program, const std::vector<std::string>& Argv,
                           const TSpawnOptions& Options, int& Error) {
  Error = 0;
  if (Argv.empty() || Program.empty()) {
    Error = ENOENT;
    return std::nullopt;
  }
  std::vector<char*> Args;
  for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
  Args.push_back(nullptr);

  TFileActions Actions;
  if (Options.NullStdIn) posix_spawn_file_actions_addopen(&Actions.Value, 0, "/dev/null", O_RDONLY, 0);
  else if (Options.StdIn >= 0) posix_spawn_file_actions_adddup2(&Actions.Value, Options.StdIn, 0);
  if (Options.StdOut >= 0) posix_spawn_file_actions_adddup2(&Actions.Value, Options.StdOut, 1);
  if (Options.StdErr >= 0) posix_spawn_file_actions_adddup2(&Actions.Value, Options.StdErr, 2);
  if (!Options.Directory.empty())
    posix_spawn_file_actions_addchdir_np(&Actions.Value, Options.Directory.c_str());

  TSpawnAttr Attr;
  if (Options.NewSession) posix_spawnattr_setflags(&Attr.Value, POSIX_SPAWN_SETSID);

  pid_t Pid = 0;
  // PATH is searched only on request and only for a bare name: "xdg-open" is looked up, while
  // "./tool" or "/usr/bin/tool" runs as given.
  const bool Search = Options.SearchPath && Program.find('/') == std::string::npos;
  int rc = Search ? posix_spawnp(&Pid, Program.c_str(), &Actions.Value, &Attr.Value, Args.data(), environ)
                  : posix_spawn(&Pid, Program.c_str(), &Actions.Value, &Attr.Value, Args.data(), environ);
  // posix_spawn reports failure by its return value, not errno, so rc is the error kept; Shell
  // maps ENOENT to a missing file.
  if (rc != 0) {
    Error = rc;
    return std::nullopt;
  }
  return Pid;
}

int WaitForExit(pid_t Pid) {
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(Status)) return WEXITSTATUS(Status);
  // A signal gives 128 plus its number: SIGKILL (9) gives 137; a status that is neither exit nor
  // signal gives -1.
  if (WIFSIGNALED(Status)) return 128 + WTERMSIG(Status);
  return -1;
}

std::optional<int> WaitForHandOff(pid_t Pid, int TimeoutMs) {
  // Waited counts milliseconds in 20 ms steps: with TimeoutMs 5000 the child is checked 251 times,
  // at 0, 20, ..., 5000.
  for (int Waited = 0;; Waited += 20) {
    int Status = 0;
    pid_t Done = waitpid(Pid, &Status, WNOHANG);
    if (Done == Pid) {
      if (WIFEXITED(Status)) return WEXITSTATUS(Status);
      return 128 + (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
    }
    if (Done < 0 && errno != EINTR) return -1;
    if (Waited >= TimeoutMs) break;
    timespec Pause{0, 20 * 1000 * 1000};
    nanosleep(&Pause, nullptr);
  }
  ReapInBackground(Pid);
  return std::nullopt;
}

void ReapInBackground(pid_t Pid) {
  std::thread([Pid] { WaitForExit(Pid); }).detach();
}

// MFD_CLOEXEC keeps this descriptor out of children; a child gets a copy only through the dup2
// file actions, whose copies lack the flag.
THandOffOutput::THandOffOutput() : FFd(memfd_create("qk-hand-off-output", MFD_CLOEXEC)) {}

THandOffOutput::~THandOffOutput() {
  if (FFd >= 0) close(FFd);
}

std::string THandOffOutput::Text() const {
  std::string Out;
  if (FFd < 0) return Out;
  char Buf[4096];
  for (off_t At = 0;;) {
    // Reading from offset 0 with pread ignores the shared file offset, which the children's writes
    // have moved to the end.
    const ssize_t Got = pread(FFd, Buf, sizeof Buf, At);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    Out.append(Buf, size_t(Got));
    At += Got;
  }
  return Out;
}

void THandOffOutput::PassOn() const {
  const std::string T = Text();
  for (size_t At = 0; At < T.size();) {
    const ssize_t Put = write(STDERR_FILENO, T.data() + At, T.size() - At);
    if (Put < 0 && errno == EINTR) continue;
    if (Put <= 0) break;
    At += size_t(Put);
  }
}

}  // namespace posix_detail
