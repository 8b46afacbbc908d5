// Font files for drawing text: the platform knows where its fonts lie.
#pragma once

#include "Runtime/SysTypes.h"

// The TrueType file that draws the face FaceName ("Tahoma", "DejaVu Sans", ...): the file the
// environment variable QUENDRICK_FONT_FILE names when it is set (a test, or a machine without
// the usual fonts, points it at one file for every face); otherwise a file of that face among the
// system's fonts, or the system's stand-in for the user-interface face when the face is not
// there. Empty when no font file can be found.
String FindFontFile(const String& FaceName);
