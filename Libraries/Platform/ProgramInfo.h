// Facts about the running program.
#pragma once

#include "Runtime/SysTypes.h"

// The full path of the program's executable file, or empty when the system cannot tell.
String ProgramFilePath();
