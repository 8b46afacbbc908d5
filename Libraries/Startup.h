// The library's start-up and shut-down table: every module's start step, in a fixed order,
// and their stop steps in exactly the reverse order. The application's entry sequence and the
// test programs call these two around everything else.
#pragma once

#include "Runtime/ModuleStartup.h"

#include <span>

void StartLibrary();
void StopLibrary();

// The same with the application's own rows appended to the table: they start after every library
// row and stop before them. The application passes the same rows to both.
void StartLibrary(std::span<TModuleStartupRow> AppRows);
void StopLibrary(std::span<TModuleStartupRow> AppRows);

// The rows, in start-up order (for diagnostics and tests).
std::span<const TModuleStartupRow> LibraryStartupRows();
