/*
 * Produces the output for scripts: ParseAppArguments picks the report kind, and RunReport starts
 * the library and reads the user name and the drive C identifier. It renders them with
 * PrintReportText or, together with the volume list read under COM, with JsonReportText. The
 * library is stopped on every path; a failure leaves Out empty, puts a one-line reason in Err and
 * returns exit code 1.
 */
#include "Report.h"

#include "Main.h"
#include "Platform/Com.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "Startup.h"
#include "WinLib/WinFileManage.h"

#include <charconv>
#include <cstring>
#include <limits>

TAppArguments ParseAppArguments(int argc, char** argv) {
  TAppArguments A;
  for (int i = 1; i < argc; ++i) {
    TReportKind Kind;
    if (std::strcmp(argv[i], "--print") == 0) Kind = TReportKind::Print;
    else if (std::strcmp(argv[i], "--json") == 0) Kind = TReportKind::Json;
    else continue;
    // Repeating one option is accepted, but mixing them stops at once: "--json --print" returns
    // Report Json with Error set.
    if (A.Report != TReportKind::None && A.Report != Kind) {
      A.Error = "--print and --json cannot be given together";
      return A;
    }
    A.Report = Kind;
  }
  return A;
}

std::string PrintReportText(const String& UserName, const String& HddSn) {
  String Body = ComposeMailBody(UserName, HddSn);
  // Example: "User Name : ann,\rHDD Sn : X" becomes "User Name : ann,\nHDD Sn : X\n".
  for (char16_t& c : Body)
    if (c == u'\r') c = u'\n';
  return ToUtf8(Body) + "\n";
}

std::string JsonString(const String& Text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string Out = "\"";
  // Escaping works on UTF-8 bytes; the bytes of multi-byte characters are 0x80 or above and pass
  // through unchanged.
  for (char c : ToUtf8(Text)) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          Out += "\\u00";
          Out += Hex[b >> 4];
          Out += Hex[b & 15];
        } else {
          Out += c;  // UTF-8 as it is: JSON text is UTF-8
        }
    }
  }
  return Out + "\"";
}

namespace {

// Index into VolumePropertyNames of the only property whose negative integers are corrected below.
constexpr size_t SerialNumberProperty = 6;

std::string JsonValue(const TPropertyValue& V) {
  switch (V.Kind) {
    case TPropertyValue::Null: return "null";
    case TPropertyValue::Text: return JsonString(V.TextValue);
    case TPropertyValue::Integer: return std::to_string(V.IntegerValue);
    case TPropertyValue::Boolean: return V.BooleanValue ? "true" : "false";
    case TPropertyValue::Float: {
      char Buf[32];
      const auto R = std::to_chars(Buf, Buf + sizeof Buf, V.FloatValue);  // a point, whatever the locale
      return std::string(Buf, R.ptr);
    }
  }
  return "null";
}

}  // namespace

std::string JsonReportText(const String& UserName, const String& HddSn,
                           const std::vector<TVolumeProperties>& Volumes) {
  std::string Out = "{\n  \"userName\": " + JsonString(UserName) + ",\n  \"identifier\": " + JsonString(HddSn) +
                    ",\n  \"volumes\": [";
  for (size_t v = 0; v < Volumes.size(); ++v) {
    Out += v ? ",\n    {" : "\n    {";
    for (size_t p = 0; p < VolumePropertyNames.size(); ++p) {
      // A copy, so the correction leaves Volumes untouched: -1 becomes 4294967295, while values
      // below the 32-bit range stay as they are.
      TPropertyValue Value = Volumes[v][p];
      // Automation hands the 32-bit unsigned serial number over as a signed number: the report
      // gives it as the number it is.
      if (p == SerialNumberProperty && Value.Kind == TPropertyValue::Integer && Value.IntegerValue < 0 &&
          Value.IntegerValue >= std::numeric_limits<int32_t>::min())
        Value.IntegerValue += int64_t(1) << 32;
      Out += p ? ", " : "";
      Out += JsonString(VolumePropertyNames[p]) + ": " + JsonValue(Value);
    }
    Out += "}";
  }
  // An empty list closes as "volumes": [] on the same line.
  Out += Volumes.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return Out;
}

namespace {

// The volume list as "Device Info" reads it, with COM set up around the query where there is COM.
std::vector<TVolumeProperties> ReadVolumes() {
  const bool ComReady = ComInitialize();
  std::vector<TVolumeProperties> Volumes;
  TComError Error;
  const bool Ok = QueryWin32Volumes(Volumes, Error);
  // COM is torn down before the failure is thrown, and only when ComInitialize reported success.
  if (ComReady) ComUninitialize();
  if (!Ok)
    throw EOleException(Format(u"the volume list could not be read: %s (%x)", {Error.Message, Error.Code}),
                        Error.Code, Error.Source);
  return Volumes;
}

}  // namespace

int RunReport(TReportKind Kind, std::string& Out, std::string& Err) {
  try {
    StartLibrary();
    try {
      const String User = WinFileManager->CurrentUserName();
      const String HddSn = WinFileManager->GetHDDSerialNumber01(u'C', true);
      // ReadVolumes runs only for the JSON report, so --print never sets up COM.
      Out = Kind == TReportKind::Json ? JsonReportText(User, HddSn, ReadVolumes()) : PrintReportText(User, HddSn);
    } catch (...) {
      // The library is stopped here and the error rethrown, so the handlers below still turn it
      // into Err.
      StopLibrary();
      throw;
    }
    StopLibrary();
    return 0;
  } catch (const Exception& E) {
    // Library errors are caught first so that their class name appears, as in "Quendrick:
    // EOleException: ..."; anything that is neither kind still propagates.
    Err = "Quendrick: " + ToUtf8(E.ClassName()) + ": " + E.what() + "\n";
  } catch (const std::exception& E) {
    Err = std::string("Quendrick: ") + E.what() + "\n";
  }
  Out.clear();
  return 1;
}
