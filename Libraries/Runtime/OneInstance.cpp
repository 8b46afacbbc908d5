/*
 * Keeps the module-name list in a function-local static, created on first call; AddModuleName
 * appends a name only when a linear search finds no equal one.
 */
#include "Runtime/OneInstance.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<String>& ModuleNames() {
  static std::vector<String> Names;
  return Names;
}

}  // namespace

void AddModuleName(const String& UnitFileName) {
  if (!HasModuleName(UnitFileName)) ModuleNames().push_back(UnitFileName);
}

bool HasModuleName(const String& UnitFileName) {
  const auto& Names = ModuleNames();
  return std::find(Names.begin(), Names.end(), UnitFileName) != Names.end();
}

int32_t ModuleNameCount() { return int32_t(ModuleNames().size()); }
