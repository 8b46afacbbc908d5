// The application's rows of the start-up table: they run after every library row and stop
// before them (StartLibrary(AppStartupRows()) / StopLibrary(AppStartupRows())).
#pragma once

#include "Runtime/ModuleStartup.h"

#include <span>

std::span<TModuleStartupRow> AppStartupRows();
