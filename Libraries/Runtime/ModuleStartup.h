// Start-up and shut-down of the library's modules: an ordered table of rows, each a module's
// start and stop step guarded by its own counter. Starting runs the rows top to bottom; stopping
// runs them bottom to top. A row's step runs only when its counter goes from 0 to 1 (start) or
// from 1 to 0 (stop), so nested start/stop pairs run every step exactly once.
#pragma once

#include "Runtime/SysTypes.h"

#include <span>

struct TModuleStartupRow {
  const char16_t* Module;
  void (*Start)();
  void (*Stop)();
  int32_t Counter = 0;
};

// Runs the start steps in order. When a step raises, the rows already started are stopped in
// reverse order and the error is passed on.
void StartModules(std::span<TModuleStartupRow> Rows);
// Runs the stop steps in reverse order. A stop step that raises does not keep the rows above it
// from stopping; the first error is passed on afterwards.
void StopModules(std::span<TModuleStartupRow> Rows);
