// The utility's answers for scripts: what the window shows and mails, printed instead of shown.
//   Quendrick --print   the two lines of the mail body
//   Quendrick --json    the user name, the identifier of drive C and the volume list
// Without either option the window comes up; a machine without a display prints as --print.
#pragma once

#include "Platform/VolumeQuery.h"
#include "Runtime/SysTypes.h"

#include <string>
#include <vector>

enum class TReportKind : uint8_t { None, Print, Json };

struct TAppArguments {
  TReportKind Report = TReportKind::None;
  std::string Error;  // a usage error, in one line; empty when the arguments are fine
};

// Reads the utility's own options; everything else is left to the GUI toolkit.
TAppArguments ParseAppArguments(int argc, char** argv);

// The mail body with a line feed for its carriage return and one after the second line.
std::string PrintReportText(const String& UserName, const String& HddSn);

// The report as a JSON object: "userName", "identifier" and "volumes", an array with one object
// per volume holding the seven properties under their names (texts as strings, numbers as
// numbers, a missing value as null).
std::string JsonReportText(const String& UserName, const String& HddSn,
                           const std::vector<TVolumeProperties>& Volumes);

// A text as a JSON string, quotes included.
std::string JsonString(const String& Text);

// Starts the library, composes the report and stops the library. Returns the exit code: 0 with
// Out filled, or 1 with a one-line reason in Err.
int RunReport(TReportKind Kind, std::string& Out, std::string& Err);
