#include "Startup.h"

#include "UtilityLib/StringManage.h"
#include "WinLib/WinFileManage.h"

#include <array>

namespace {

// One row per module, in the order the modules rely on one another: a module may use every
// module above it from its start step. Modules add their row here as they join the library.
TModuleStartupRow Rows[] = {
    {u"WinFileManage", WinFileManage_Start, WinFileManage_Stop},  // 2
    {u"StringManage", StringManageStart, StringManageStop},        // 10
};

}  // namespace

void StartLibrary() { StartModules(Rows); }

void StopLibrary() { StopModules(Rows); }

std::span<const TModuleStartupRow> LibraryStartupRows() { return Rows; }
