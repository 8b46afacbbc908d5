#include "Platform/ChildProcess.h"

#include "Platform/Process.h"
#include "Platform/posix/Spawn.h"
#include "Runtime/SysString.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace posix_detail;

struct TChildProcess::TState {
  pid_t Pid = 0;
  bool Reaped = true;
};

TChildProcess::TChildProcess() : FState(std::make_unique<TState>()) {}

TChildProcess::~TChildProcess() {
  if (!FState->Reaped) ReapInBackground(FState->Pid);
}

bool TChildProcess::Started() const { return FState->Pid != 0; }

bool TChildProcess::Start(const String& Program, const std::vector<String>& Args, const String& Directory,
                          uint32_t& Error) {
  Error = 0;
  if (Started()) return false;
  const std::string Path = ToUtf8(Program);
  std::vector<std::string> Argv{Path};
  for (const String& Arg : Args) Argv.push_back(ToUtf8(Arg));

  const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  TSpawnOptions Options;
  Options.Directory = ToUtf8(Directory);
  Options.NullStdIn = true;
  Options.StdOut = Null;
  Options.StdErr = Null;
  // A session of its own has no controlling terminal, so a tool that would ask for a password
  // on the terminal fails instead of waiting for an answer nobody gives.
  Options.NewSession = true;
  int Errno = 0;
  std::optional<pid_t> Pid = Spawn(Path, Argv, Options, Errno);
  if (Null >= 0) close(Null);
  if (!Pid) {
    Error = SystemErrorCodeOfErrno(Errno);
    return false;
  }
  FState->Pid = *Pid;
  FState->Reaped = false;
  return true;
}

bool TChildProcess::Wait(int32_t TimeoutMs, uint32_t& ExitCode) {
  if (!Started() || FState->Reaped) return false;
  constexpr int32_t StepMs = 10;
  for (int64_t Waited = 0;; Waited += StepMs) {
    int Status = 0;
    const pid_t Done = waitpid(FState->Pid, &Status, WNOHANG);
    if (Done == FState->Pid) {
      FState->Reaped = true;
      ExitCode = WIFEXITED(Status) ? uint32_t(WEXITSTATUS(Status))
                                   : uint32_t(128 + (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0));
      return true;
    }
    if (Done < 0 && errno != EINTR) {
      FState->Reaped = true;  // not our child any more: nothing left to wait for
      ExitCode = uint32_t(-1);
      return true;
    }
    if (TimeoutMs >= 0 && Waited >= TimeoutMs) return false;
    timespec Pause{0, StepMs * 1000 * 1000};
    nanosleep(&Pause, nullptr);
  }
}

void TChildProcess::Terminate(uint32_t /*ExitCode: a signal ends the child here*/) {
  if (!Started() || FState->Reaped) return;
  kill(FState->Pid, SIGKILL);
  WaitForExit(FState->Pid);
  FState->Reaped = true;
}
