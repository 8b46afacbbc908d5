/*
 * Lists the application's one start-up row: MscUtility, started by MscUtilityStart and stopped by
 * MscUtilityStop.
 */
#include "AppStartup.h"

#include "MscUtility.h"

#include <array>

namespace {

std::array<TModuleStartupRow, 1> Rows{{
    {u"MscUtility", MscUtilityStart, MscUtilityStop},
}};

}  // namespace

std::span<TModuleStartupRow> AppStartupRows() { return Rows; }
