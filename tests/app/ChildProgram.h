// Where the process tests find QkTestChild: beside the test program.
#pragma once

#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"

#include <filesystem>

inline std::filesystem::path ChildProgramPath() {
  std::filesystem::path Self(ToUtf8(ProgramFilePath()));
  return Self.replace_filename("QkTestChild").replace_extension(Self.extension());
}

inline String ChildProgram() { return FromUtf8(ChildProgramPath().string()); }
