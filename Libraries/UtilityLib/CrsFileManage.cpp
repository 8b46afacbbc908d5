// TCrsFileManager: construction, the properties, the user's folders, memory, the version text
// and the code tables.
#include "UtilityLib/CrsFileManage.h"

#include "Platform/FileSystem.h"
#include "Platform/ProgramInfo.h"
#include "Platform/SystemFigures.h"
#include "Platform/SystemInfo.h"
#include "Runtime/SysFormat.h"

// Set by CrsFileManageStart and released by CrsFileManageStop, so code that uses the manager
// through this pointer has to run between those two calls.
TCrsFileManager* CrsFileManager = nullptr;

namespace {

constexpr size_t UserNameBufferLength = 253;  // with its terminating null
constexpr const char16_t* UnknownUser = u"Unknown";
constexpr const char16_t* DefaultRootName = u"Quendrick";
constexpr const char16_t* UnzipFolderName = u"unzip";
// Two to the twentieth power, so the memory figures are binary megabytes: 8589934592 bytes give
// 8192.0.
constexpr double BytesPerMegaByte = 1048576.0;

}  // namespace

const std::vector<String> ZipRoundTripLines = {u"Quendrick Tech", u"https://www.quendrick.example",
                                                u"https://support.quendrick.example"};

// Code page 037 decoded, with the codes of the C1 controls and a few others giving 0.
const std::array<char16_t, 256> EbcdicToAsciiTable = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0000, 0x0009, 0x0000, 0x0010,  // 00
    0x0000, 0x0000, 0x0000, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 08
    0x0000, 0x0011, 0x0012, 0x0013, 0x0000, 0x0000, 0x0008, 0x0000,  // 10
    0x0018, 0x0019, 0x0000, 0x0000, 0x001C, 0x001D, 0x001E, 0x001F,  // 18
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x000A, 0x0017, 0x001B,  // 20
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0005, 0x0006, 0x0007,  // 28
    0x0000, 0x0000, 0x0016, 0x0000, 0x0000, 0x0000, 0x0000, 0x0004,  // 30
    0x0000, 0x0000, 0x0000, 0x0000, 0x0014, 0x0015, 0x0000, 0x001A,  // 38
    0x0020, 0x0000, 0x00E2, 0x00E4, 0x00E0, 0x00E1, 0x00E3, 0x00E5,  // 40
    0x00E7, 0x00F1, 0x00A2, 0x002E, 0x003C, 0x0028, 0x002B, 0x007C,  // 48
    0x0026, 0x00E9, 0x00EA, 0x00EB, 0x00E8, 0x00ED, 0x00EE, 0x00EF,  // 50
    0x00EC, 0x00DF, 0x0021, 0x0024, 0x002A, 0x0029, 0x003B, 0x00AC,  // 58
    0x002D, 0x002F, 0x00C2, 0x00C4, 0x00C0, 0x00C1, 0x00C3, 0x00C5,  // 60
    0x00C7, 0x00D1, 0x00A6, 0x002C, 0x0025, 0x005F, 0x003E, 0x003F,  // 68
    0x00F8, 0x00C9, 0x00CA, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF,  // 70
    0x00CC, 0x0060, 0x003A, 0x0000, 0x0040, 0x0027, 0x003D, 0x0022,  // 78
    0x00D8, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 80
    0x0068, 0x0069, 0x00AB, 0x00BB, 0x00F0, 0x00FD, 0x00FE, 0x00B1,  // 88
    0x00B0, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070,  // 90
    0x0071, 0x0072, 0x00AA, 0x00BA, 0x00E6, 0x00B8, 0x00C6, 0x00A4,  // 98
    0x00B5, 0x007E, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078,  // A0
    0x0079, 0x007A, 0x00A1, 0x00BF, 0x00D0, 0x00DD, 0x00DE, 0x00AE,  // A8
    0x005E, 0x00A3, 0x00A5, 0x00B7, 0x00A9, 0x00A7, 0x00B6, 0x00BC,  // B0
    0x00BD, 0x00BE, 0x005B, 0x005D, 0x00AF, 0x00A8, 0x00B4, 0x00D7,  // B8
    0x007B, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // C0
    0x0048, 0x0049, 0x0000, 0x00F4, 0x00F6, 0x00F2, 0x00F3, 0x00F5,  // C8
    0x007D, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050,  // D0
    0x0051, 0x0052, 0x00B9, 0x00FB, 0x00FC, 0x00F9, 0x00FA, 0x00FF,  // D8
    0x005C, 0x00F7, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058,  // E0
    0x0059, 0x005A, 0x00B2, 0x00D4, 0x00D6, 0x00D2, 0x00D3, 0x00D5,  // E8
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // F0
    0x0038, 0x0039, 0x00B3, 0x00DB, 0x00DC, 0x00D9, 0x00DA, 0x0000,  // F8
};

// Punched-tape codes; every code not used gives 0.
const std::array<char16_t, 256> EiaToAsciiTable = [] {
  // Value-initialised, so every code that the list below does not name stays 0.
  std::array<char16_t, 256> T{};
  const std::pair<uint8_t, char> Codes[] = {
      {0x01, '1'}, {0x02, '2'}, {0x04, '4'}, {0x07, '7'}, {0x08, '8'}, {0x0B, '%'}, {0x0E, '&'}, {0x13, '3'},
      {0x15, '5'}, {0x16, '6'}, {0x19, '9'}, {0x1A, '('}, {0x20, '0'}, {0x23, 'T'}, {0x25, 'V'}, {0x26, 'W'},
      {0x29, 'Z'}, {0x31, '/'}, {0x32, 'S'}, {0x34, 'U'}, {0x37, 'X'}, {0x38, 'Y'}, {0x3B, '>'}, {0x40, '-'},
      {0x43, 'L'}, {0x45, 'N'}, {0x46, 'O'}, {0x49, 'R'}, {0x4A, ')'}, {0x51, 'J'}, {0x52, 'K'}, {0x54, 'M'},
      {0x57, 'P'}, {0x58, 'Q'}, {0x61, 'A'}, {0x62, 'B'}, {0x64, 'D'}, {0x67, 'G'}, {0x68, 'H'}, {0x6B, '.'},
      {0x6D, '@'}, {0x70, '+'}, {0x73, 'C'}, {0x75, 'E'}, {0x76, 'F'}, {0x79, 'I'},
  };
  // Each listed character is plain ASCII, so widening it from char to char16_t keeps its value
  // unchanged.
  for (const auto& [Code, Ch] : Codes) T[Code] = char16_t(Ch);
  return T;
}();

namespace {

// Replaces every character of Chars by its table entry, or refuses (false, nothing changed) when
// one of them lies beyond the table.
bool Convert(char16_t* Chars, size_t Count, const std::array<char16_t, 256>* Table) {
  // The whole range is checked before anything is written, so a refused call leaves every
  // character as it was; a count of 0 passes both loops and succeeds at once.
  for (size_t i = 0; i < Count; ++i)
    if (Chars[i] > 255) return false;
  // With no table, only the range check happens and the characters keep their values.
  if (Table)
    for (size_t i = 0; i < Count; ++i) Chars[i] = (*Table)[Chars[i]];
  return true;
}

bool ConvertString(String& str, const std::array<char16_t, 256>* Table) {
  // Works through data(), so the string is changed in place; an empty string gives true.
  return Convert(str.data(), str.size(), Table);
}

bool ConvertBuffer(TConstChars& buf, int32_t startID, int32_t endID, const std::array<char16_t, 256>* Table) {
  // The bounds may come in either order and are clamped to the buffer: (10, -3) gives First 0 and
  // Last 10, eleven characters, while (9000, 9500) gives First 9000 and Last 8191.
  const int32_t First = std::max(std::min(startID, endID), 0);
  const int32_t Last = std::min(std::max(startID, endID), ConstCharsCount - 1);
  // A range that is empty after clamping, such as (9000, 9500) or (-5, -1), converts nothing and
  // still reports success.
  if (First > Last) return true;
  // Both ends are inclusive, hence the count Last - First + 1.
  return Convert(buf.data() + First, size_t(Last - First + 1), Table);
}

}  // namespace

void TCrsFileManager::Init() {
  TAbstractCrsFileManager::Init();
  FPDummyImage = nullptr;
  FPLastSaveFileName = nullptr;
  FPLastLoadFileName = nullptr;
  SetUnitFileName(u"CrsFileManage");
  // The round-trip password starts as DefaultZipTestPassword and stays so until SetZipTestPassword
  // replaces it.
  FZipTestPassword = DefaultZipTestPassword;
}

TCrsFileManager::~TCrsFileManager() {
  FPDummyImage = nullptr;
  FPLastSaveFileName = nullptr;
  FPLastLoadFileName = nullptr;
}

String TCrsFileManager::CurrentUserName() const {
  String Name;
  // A failed query, an empty name or a name too long for the buffer gives "Unknown"; the limit of
  // 253 counts a terminating null, so at most 252 characters come back.
  if (!QueryUserName(Name) || Name.empty() || Name.size() >= UserNameBufferLength) return UnknownUser;
  return Name;
}

// ---- Folders of the user ----

String TCrsFileManager::UserDir() {
  String Dir;
  // Empty when the platform gives no folder; DefaultRoot and DefaultUnZipRoot test for that and
  // pass the empty result on instead of building a relative path.
  if (!QueryUserAppDataDirectory(Dir) || Dir.empty()) return String();
  return IncludeTrailingPathDelimiter(Dir);
}

String TCrsFileManager::DefaultRoot() {
  const String User = UserDir();
  if (User.empty()) return String();
  // The root name and one separator follow UserDir's own trailing separator; no folder is made
  // here.
  return User + DefaultRootName + PathDelim;
}

String TCrsFileManager::DefaultUnZipRoot() {
  const String Root = DefaultRoot();
  if (Root.empty()) return String();
  // The program's file name without its extension names the middle folder: a program file Tool.exe
  // gives Root + "Tool" + separator.
  String Dir = Root + ChangeFileExt(ExtractFileName(ProgramFilePath()), String()) + PathDelim;
  // Each level is made only when it is missing, the parent before the unzip folder; the path is
  // returned whether or not either folder could be made.
  if (!DirectoryExists(Dir)) CreateDir(Dir);
  Dir += String(UnzipFolderName) + PathDelim;
  if (!DirectoryExists(Dir)) CreateDir(Dir);
  return Dir;
}

// ---- Other ----

double TCrsFileManager::TotalsystemMemoryMegaBytes() {
  uint64_t Bytes = 0;
  // 0.0 when the platform cannot report the figure, so a zero means the amount is unknown.
  return QueryTotalPhysicalMemory(Bytes) ? double(Bytes) / BytesPerMegaByte : 0.0;
}

double TCrsFileManager::AvailableSystemMemoryMegaBytes() {
  uint64_t Bytes = 0;
  return QueryAvailablePhysicalMemory(Bytes) ? double(Bytes) / BytesPerMegaByte : 0.0;
}

String TCrsFileManager::GetAppVersion_Major_Minor_Release_Build() {
  uint32_t MS = 0, LS = 0;
  if (!QueryFileVersion(ProgramFilePath(), MS, LS)) return String();
  return Format(u"%d.%d.%d.%d", {int32_t(MS >> 16), int32_t(MS & 0xFFFF), int32_t(LS >> 16), int32_t(LS & 0xFFFF)});
}

bool TCrsFileManager::String_EBCDIC_CP037_To_Ascii(String& str) const {
  // Any character above 255 makes the whole call fail with the text unchanged.
  return ConvertString(str, &EbcdicToAsciiTable);
}
bool TCrsFileManager::String_EBCDIC_CP500_To_Ascii(String& str) const {
  // Code page 500 is converted with the same table as 037.
  return ConvertString(str, &EbcdicToAsciiTable);
}
// Codes that the punched-tape list does not name become 0.
bool TCrsFileManager::String_EIA_CP037_To_Ascii(String& str) const { return ConvertString(str, &EiaToAsciiTable); }
// There is nothing to convert, so any text succeeds unchanged.
bool TCrsFileManager::String_Ascii_To_Ascii(String&) const { return true; }

bool TCrsFileManager::CharBuffer_EBCDIC_CP037_To_Ascii(TConstChars& buf, int32_t startID, int32_t endID) const {
  // The buffer range follows ConvertBuffer's clamping, and a character above 255 in the range
  // refuses the whole range.
  return ConvertBuffer(buf, startID, endID, &EbcdicToAsciiTable);
}
bool TCrsFileManager::CharBuffer_EBCDIC_CP500_To_Ascii(TConstChars& buf, int32_t startID, int32_t endID) const {
  return ConvertBuffer(buf, startID, endID, &EbcdicToAsciiTable);
}
bool TCrsFileManager::CharBuffer_EIA_CP037_To_Ascii(TConstChars& buf, int32_t startID, int32_t endID) const {
  return ConvertBuffer(buf, startID, endID, &EiaToAsciiTable);
}
// The range is ignored and the buffer is left as it is.
bool TCrsFileManager::CharBuffer_Ascii_To_Ascii(TConstChars&, int32_t, int32_t) const { return true; }

// Creates the instance that the global pointer then holds; CrsFileManageStop releases it.
void CrsFileManageStart() { CrsFileManager = TCrsFileManager::Create(); }

void CrsFileManageStop() { FreeAndNil(CrsFileManager); }
