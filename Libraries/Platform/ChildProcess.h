// Child programs started with an argument vector: each argument reaches the program as itself,
// no shell reads the line, and the working folder is set for the child alone. The child reads
// from the null device, has no console window and no terminal to ask a question on, and its
// output goes to the null device unless the caller captures it.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TChildProcess {
public:
  TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  // A child that still runs is left to run and reaped once it ends.
  ~TChildProcess();

  // Starts Program (a path to the program file; no search) with Args after it. Directory, when
  // not empty, is the child's working folder. False, with the system error code (the Windows
  // numbering), when the program could not be started.
  bool Start(const String& Program, const std::vector<String>& Args, const String& Directory,
             uint32_t& Error);
  // Waits at most TimeoutMs (negative: without limit) for the child's end. True, with its exit
  // code, once it has ended; false while it runs (or when nothing was started).
  bool Wait(int32_t TimeoutMs, uint32_t& ExitCode);
  // Ends the child at once with ExitCode where the system lets the caller choose it, and reaps it.
  void Terminate(uint32_t ExitCode);
  bool Started() const;

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// Starts the program, waits for its end and gives its exit code. False, with the system error
// code in ExitCodeOrError, when it could not be started.
bool RunChildProcess(const String& Program, const std::vector<String>& Args, const String& Directory,
                     uint32_t& ExitCodeOrError);

// The command line that makes a Windows program's runtime give back exactly Program and Args:
// each one quoted where needed, backslashes before a quote doubled.
String ChildCommandLine(const String& Program, const std::vector<String>& Args);
