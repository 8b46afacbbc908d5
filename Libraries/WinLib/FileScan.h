// The byte search in a file and the replacement in place that every file manager of the library
// shares.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>

// The byte offset of the first occurrence of forString (as bytes of the system's ANSI code page;
// with caseSensitive false, ASCII letters match either case) in the file fn, searched chunk by
// chunk with an overlap so that a hit across two chunks is found; a hit never spans a zero byte.
// -1 when there is none, for an empty name or text, a missing file or a text the code page
// cannot hold. A file that cannot be opened or read raises EInOutError.
int64_t FindTextInFile(const String& fn, const String& forString, bool caseSensitive);

// Finds forString as FindTextInFile does and writes aToString (as ANSI bytes) over it in place.
// With KeepToFound, only the first min(length of forString, length of aToString) bytes are
// written, so nothing beyond the found text changes and the file never grows. False when nothing
// was found or written; never raises.
bool ReplaceTextInFile(const String& fn, const String& forString, const String& aToString, bool caseSensitive,
                       bool KeepToFound);
