// Starting child processes without a shell: the argument list goes to the program as it is.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace posix_detail {

struct TSpawnOptions {
  bool SearchPath = false;      // find a program name without a slash along PATH
  std::string Directory;        // working directory; empty: the caller's
  int StdIn = -1, StdOut = -1, StdErr = -1;  // descriptors to put in place of 0, 1, 2; -1 keeps
  bool NullStdIn = false;       // standard input from /dev/null
};

// Starts Argv[0] (or Program when given) with Argv. Returns the process id, or nullopt with the
// system error in Error.
std::optional<pid_t> Spawn(const std::string& Program, const std::vector<std::string>& Argv,
                           const TSpawnOptions& Options, int& Error);

// Waits for the process; returns its exit status, or 128 plus the signal that ended it.
int WaitForExit(pid_t Pid);

// Waits at most TimeoutMs for a hand-off program (xdg-open, xdg-email) that may stay for as long
// as the program it started: its exit status when it ended in time, otherwise nullopt, and the
// process is reaped in the background once it ends.
std::optional<int> WaitForHandOff(pid_t Pid, int TimeoutMs);

// Reaps the process in the background once it ends: for programs started without waiting.
void ReapInBackground(pid_t Pid);

}  // namespace posix_detail
