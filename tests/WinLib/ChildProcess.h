// A program the process tests start in the background and always end again themselves.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <vector>

class TChildProcess {
public:
  // Starts Program with Args; Started() tells whether it runs.
  TChildProcess(const String& Program, const std::vector<String>& Args);
  // Ends the program if it still runs, and collects it.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return FId != 0; }
  uint32_t Id() const { return FId; }
  // Waits up to Milliseconds for the program's end; true when it has ended.
  bool WaitForEnd(int32_t Milliseconds);

private:
  uint32_t FId = 0;
  bool FEnded = false;
  void* FHandle = nullptr;  // the process handle on Windows
};
