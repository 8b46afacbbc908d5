// Where the process tests find QkTestChild: beside the test program.
#pragma once

#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"

#include <filesystem>

inline std::filesystem::path ChildProgramPath() {
  const std::filesystem::path Self(ToUtf8(ProgramFilePath()));
  std::filesystem::path Child = Self.parent_path() / "QkTestChild";
  Child += Self.extension();  // ".exe" in the Windows build
  return Child;
}

inline String ChildProgram() { return FromUtf8(ChildProgramPath().string()); }
