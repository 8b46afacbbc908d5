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
  bool NewSession = false;      // a session of its own, without a controlling terminal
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

// Keeps what a hand-off program (xdg-open, xdg-email) and the programs it starts write, away from
// the user's terminal: their standard output and error go to an anonymous file in memory, which
// is passed on to our standard error only when the hand-off reports a failure. A file rather than
// a pipe, so that a mail client that outlives the hand-off never meets a closed pipe.
class THandOffOutput {
public:
  THandOffOutput();
  THandOffOutput(const THandOffOutput&) = delete;
  THandOffOutput& operator=(const THandOffOutput&) = delete;
  ~THandOffOutput();
  // The descriptor to give the program as its output and error; -1 when none could be made (the
  // program then writes where we do).
  int Fd() const { return FFd; }
  // What was written so far.
  std::string Text() const;
  // Passes what was written on to our standard error.
  void PassOn() const;

private:
  int FFd = -1;
};

}  // namespace posix_detail
