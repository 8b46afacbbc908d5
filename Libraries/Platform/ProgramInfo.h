// Facts about the running program.
#pragma once

#include "Runtime/SysTypes.h"

// The full path of the program's executable file, or empty when the system cannot tell.
String ProgramFilePath();

// Whether the program is a console program. Windows: its executable names the console subsystem.
// Linux has no separate GUI subsystem: every program has its standard streams, so true.
bool ProgramIsConsole();
