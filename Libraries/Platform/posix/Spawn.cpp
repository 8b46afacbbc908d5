#include "Platform/posix/Spawn.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>

extern char** environ;

namespace posix_detail {

namespace {

// Frees the spawn attribute records on every way out.
struct TFileActions {
  posix_spawn_file_actions_t Value;
  TFileActions() { posix_spawn_file_actions_init(&Value); }
  ~TFileActions() { posix_spawn_file_actions_destroy(&Value); }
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

  pid_t Pid = 0;
  const bool Search = Options.SearchPath && Program.find('/') == std::string::npos;
  int rc = Search ? posix_spawnp(&Pid, Program.c_str(), &Actions.Value, nullptr, Args.data(), environ)
                  : posix_spawn(&Pid, Program.c_str(), &Actions.Value, nullptr, Args.data(), environ);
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
  if (WIFSIGNALED(Status)) return 128 + WTERMSIG(Status);
  return -1;
}

std::optional<int> WaitForHandOff(pid_t Pid, int TimeoutMs) {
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

}  // namespace posix_detail
