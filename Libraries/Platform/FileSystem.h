// Files and folders.
#pragma once

#include "Runtime/SysTypes.h"

// True when a file can be written in Dir. The probe uses the file ProbeName there: an existing
// file of that name is opened for writing and closed untouched; otherwise the file is created
// and removed again. Nothing is left behind either way.
bool ProbeDirectoryWritable(const String& Dir, const String& ProbeName);
