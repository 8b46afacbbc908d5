/*
 * Starts the program with posix_spawn and keeps only its id. WaitForEnd polls waitpid without
 * blocking every 10 ms until the deadline. The destructor kills with SIGKILL and reaps any child
 * that no wait has yet collected.
 */
#include "ChildProcess.h"

#include "Runtime/SysString.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char** environ;

TChildProcess::TChildProcess(const String& Program, const std::vector<String>& Args) {
  std::vector<std::string> Texts{ToUtf8(Program)};
  for (const String& A : Args) Texts.push_back(ToUtf8(A));
  std::vector<char*> Argv;
  for (std::string& T : Texts) Argv.push_back(T.data());
  Argv.push_back(nullptr);
  pid_t Pid = 0;
  // posix_spawn takes the path as given and does no PATH search. On failure FId stays 0, so
  // Started() is false and both other methods do nothing.
  if (posix_spawn(&Pid, Texts[0].c_str(), nullptr, nullptr, Argv.data(), environ) == 0) FId = uint32_t(Pid);
}

TChildProcess::~TChildProcess() {
  if (!FId || FEnded) return;
  kill(pid_t(FId), SIGKILL);
  waitpid(pid_t(FId), nullptr, 0);
}

bool TChildProcess::WaitForEnd(int32_t Milliseconds) {
  if (!FId || FEnded) return FEnded;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  // A do-while checks at least once, so a wait of 0 ms still notices a child that has already
  // ended.
  do {
    if (waitpid(pid_t(FId), nullptr, WNOHANG) == pid_t(FId)) return FEnded = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < Deadline);
  return false;
}
