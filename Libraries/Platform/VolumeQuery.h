// The machine's volumes as the management service lists them ("SELECT * FROM Win32_Volume").
//
// Windows: COM automation of the scripting locator, COM initialised by the caller. Linux: every
// filesystem mounted whole from a block device, and the root filesystem, described with the same
// properties (drive types as on Windows; serial numbers as volume serial numbers).
#pragma once

#include "Runtime/SysTypes.h"

#include <array>
#include <vector>

// A property value as automation hands it over.
struct TPropertyValue {
  enum TKind : uint8_t { Null, Text, Integer, Boolean, Float };
  TKind Kind = Null;
  String TextValue;
  int64_t IntegerValue = 0;
  bool BooleanValue = false;
  double FloatValue = 0;

  static TPropertyValue FromText(String S) { TPropertyValue V; V.Kind = Text; V.TextValue = std::move(S); return V; }
  static TPropertyValue FromInteger(int64_t I) { TPropertyValue V; V.Kind = Integer; V.IntegerValue = I; return V; }
};

// The properties read of every volume, in this order.
constexpr int32_t VolumePropertyCount = 7;
inline constexpr std::array<const char16_t*, VolumePropertyCount> VolumePropertyNames = {
    u"Description", u"DeviceID", u"DriveLetter", u"DriveType", u"Label", u"Name", u"SerialNumber"};

using TVolumeProperties = std::array<TPropertyValue, VolumePropertyCount>;

// Why the query could not run: an automation exception raised by the service (with its
// description and code) or a failed system call (with the system's text for the code).
struct TComError {
  bool DispatchException = false;
  int32_t Code = 0;
  String Message;
  String Source;
};

// Runs the query. False with Error filled when it could not run; an empty list is a valid answer.
bool QueryWin32Volumes(std::vector<TVolumeProperties>& Volumes, TComError& Error);
