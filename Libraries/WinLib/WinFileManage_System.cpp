// TWinFileManager: the system and processor identification, memory figures, paths, file
// versions and the application record kept in the registry.
#include "WinLib/WinFileManage.h"

#include "Platform/FileSystem.h"
#include "Platform/ProgramInfo.h"
#include "Platform/SystemFigures.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <limits>

#include "WinFileManage_Settings.h"

namespace {

// A ProductType equal to this gives osVista or osWin7 for version 6.0 or 6.1; any other value
// gives osWinServer2008.
constexpr uint8_t ProductTypeWorkstation = 1;
// The %s takes the program's file name without extension, so "C:\Apps\Tool.exe" gives a key under
// HKEY_CURRENT_USER ending in "\Tool\".
constexpr const char16_t* ExeInfoKeyFormat = u"\\Software\\Quendrick_Tech\\%s\\";
constexpr const char16_t* VersionFormat = u"%d.%d.%d.%d";

// The registry's names of the record's values, in the record's order.
constexpr const char16_t* ValFullFileName = u"rFullFileName";
// ReadRegExeInfo and WriteRegExeInfo share these names; renaming one hides records written under
// the old name.
constexpr const char16_t* ValVersion = u"rVersion";
constexpr const char16_t* ValAuthor = u"rAuthor";
constexpr const char16_t* ValAuthorEmail = u"rAuthorEmail";
constexpr const char16_t* ValAuthorWeb = u"rAuthorWeb";
constexpr const char16_t* ValVerMajor = u"rVerMajor";
constexpr const char16_t* ValVerMinor = u"rVerMinor";
constexpr const char16_t* ValVerRelease = u"rVerRelease";
constexpr const char16_t* ValVerBuild = u"rVerBuild";

// Clamps instead of wrapping: 5368709120 bytes gives 4294967295.
uint32_t Saturated32(uint64_t Bytes) {
  return Bytes > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(Bytes);
}

// The key of a program's record, or empty when its file name cannot be one key name.
String ExeInfoKey(const String& fullExefn) {
  const String Name = ChangeFileExt(ExtractFileName(fullExefn), String());
  // A backslash left in the name would make nested keys, so such a name gives an empty key and the
  // callers return false.
  if (Name.empty() || Name.find(u'\\') != String::npos) return {};
  return Format(ExeInfoKeyFormat, {Name});
}

String VendorText(const TCpuIdRegisters& R) {
  String Text;
  // CPUID leaf 0 spells the vendor in EBX, EDX, ECX order, lowest byte first, giving twelve
  // characters.
  for (uint32_t Reg : {R.Ebx, R.Edx, R.Ecx})
    for (int32_t Byte = 0; Byte < 4; ++Byte) Text += char16_t((Reg >> (8 * Byte)) & 0xFF);
  return Text;
}

}  // namespace

// Only the listed pairs map to a product: 4.0, 4.10 and 4.90 on VER_PLATFORM_WIN32_WINDOWS_ID, and
// NT 4.0, 5.0 to 5.2, 6.0 and 6.1; NT 6.1 with a workstation type gives osWin7, any other pair
// osUnknown.
TOSProduct OsProductOf(uint32_t PlatformId, uint32_t Major, uint32_t Minor, uint8_t ProductType) {
  if (PlatformId == VER_PLATFORM_WIN32_WINDOWS_ID && Major == 4) {
    switch (Minor) {
      case 0: return osWin95;
      case 10: return osWin98;
      case 90: return osWinMe;
      default: return osUnknown;
    }
  }
  if (PlatformId != VER_PLATFORM_WIN32_NT_ID) return osUnknown;
  if (Major == 4) return Minor == 0 ? osWinNT4 : osUnknown;
  if (Major == 5) {
    switch (Minor) {
      case 0: return osWin2000;
      case 1: return osWinXP;
      case 2: return osWinServer2003;
      default: return osUnknown;
    }
  }
  if (Major == 6 && (Minor == 0 || Minor == 1)) {
    if (ProductType != ProductTypeWorkstation) return osWinServer2008;
    return Minor == 0 ? osVista : osWin7;
  }
  return osUnknown;
}

// ---- The system, the processor and memory ----

TOSProduct TWinFileManager::OsProduct() {
  uint8_t ProductType = 0;
  // A system without the extended record is no Windows this table knows.
  if (!QueryOSProductType(ProductType)) return osUnknown;
  // The version numbers come from mOSVerInfo, which this method does not refresh.
  return OsProductOf(mOSVerInfo.dwPlatformId, mOSVerInfo.dwMajorVersion, mOSVerInfo.dwMinorVersion, ProductType);
}

void TWinFileManager::GetCPUInfo(TCPUID& cpuIds, String& Vender) {
  // -1 in every slot and an empty vendor mark leaves that could not be read.
  cpuIds.fill(-1);
  Vender.clear();
  TCpuIdRegisters R;
  // Leaf 1 fills the four slots in EAX, EBX, ECX, EDX order.
  if (QueryCpuId(1, R)) cpuIds = {int32_t(R.Eax), int32_t(R.Ebx), int32_t(R.Ecx), int32_t(R.Edx)};
  if (QueryCpuId(0, R)) Vender = VendorText(R);
}

uint32_t TWinFileManager::GetValidMemoryByte() {
  uint64_t Bytes = 0;
  return QueryAvailablePhysicalMemory(Bytes) ? Saturated32(Bytes) : 0;
}

uint32_t TWinFileManager::GetApplicationMemorySize() {
  uint64_t Bytes = 0;
  return QueryProcessWorkingSet(Bytes) ? Saturated32(Bytes) : 0;
}

// The name is matched case-insensitively; true only for an account whose Privilege is
// apAdministrator.
bool TWinFileManager::IsAdministratorUser(const String& userName) {
  std::vector<TLocalAccount> Accounts;
  QueryLocalAccounts(Accounts);  // the pages read before a failure still count
  for (const TLocalAccount& A : Accounts)
    if (AnsiSameText(A.Name, userName) && A.Privilege == apAdministrator) return true;
  return false;
}

bool TWinFileManager::IsEmpty(const TStringList* list) const { return !list || list->Count() == 0; }

void TWinFileManager::EnumerateRegisteredClasses(TStringList* classLst) const {
  if (!classLst) return;
  classLst->Clear();
  classLst->Add(u"TWinFileManager");
  classLst->Add(u"TWinRegistryManager");
}

// The caller owns the returned stream; if the copy throws it is deleted before the exception
// passes on, and on success its position is 0 so reading starts at the copied bytes.
TMemoryStream* TWinFileManager::TransformSetToStream(const void* tar, int32_t size) const {
  auto* Stream = new TMemoryStream();
  try {
    Stream->WriteBuffer(tar, size);
  } catch (...) {
    delete Stream;
    throw;
  }
  Stream->SetPosition(0);
  return Stream;
}

void TWinFileManager::TransformStreamToSet(void* tar, TMemoryStream& AStream, int32_t size) const {
  AStream.SetPosition(0);
  AStream.ReadBuffer(tar, size);
}

// ---- Paths and directories ----

String TWinFileManager::GetTheShortPathName(const String& fullPath) {
  String Short;
  QueryShortPathName(fullPath, Short);
  return Short;
}

// Creates missing parents first by recursion: "C:\a\b\" loses its trailing delimiter, "C:\a" is
// made if absent, then "C:\a\b".
void TWinFileManager::CreateDirEx(const String& sDir) {
  const String Dir = ExcludeTrailingPathDelimiter(sDir);
  if (Dir.empty()) return;
  const String Parent = ExtractFileDir(Dir);
  // A root ("C:\" gives "C:", whose folder is "C:" again) or the start of a relative path ("")
  // has no parent to climb to; without this stop a missing drive would recurse forever.
  if (!Parent.empty() && Parent != Dir && !DirectoryExists(Parent)) CreateDirEx(Parent);
  if (!DirectoryExists(Dir)) CreateDir(Dir);
}

// ---- File versions ----

bool TWinFileManager::GetTheFileVersion(const String& fn, int32_t& Major, int32_t& Minor, int32_t& Release,
                                        int32_t& Build) {
  Major = Minor = Release = Build = 0;
  uint32_t MS = 0, LS = 0;
  if (!QueryFileVersion(fn, MS, LS)) return false;
  // The high half of MS is the major and its low half the minor; LS holds release and build the
  // same way, so MS 0x00010002 and LS 0x00030004 give 1.2.3.4.
  Major = int32_t(MS >> 16);
  Minor = int32_t(MS & 0xFFFF);
  Release = int32_t(LS >> 16);
  Build = int32_t(LS & 0xFFFF);
  return true;
}

String TWinFileManager::GetTheFileVersion1(const String& filename, const String& Fmt) {
  // An empty name means the running program's own file.
  const String File = filename.empty() ? ProgramFilePath() : filename;
  int32_t Major, Minor, Release, Build;
  // An empty result is how the string overload of GetTheFileVersion detects failure.
  if (!GetTheFileVersion(File, Major, Minor, Release, Build)) return {};
  return Format(Fmt, {Major, Minor, Release, Build});
}

bool TWinFileManager::GetTheFileVersion(const String& fn, String& Vers) {
  Vers = GetTheFileVersion1(fn, VersionFormat);
  return !Vers.empty();
}

bool TWinFileManager::Version_A_GreaterThan_B(const String& verA, const String& verB) {
  auto Number = [](String V) {
    std::erase(V, u'.');
    return StrToInt(V);
  };
  return Number(verA) > Number(verB);
}

// ---- The application record ----

TRegExeInfo TWinFileManager::GetTRegExeInfo(const String& fullExefn) {
  // Version fields stay 0 and empty when the file has no version.
  TRegExeInfo Info;
  Info.rFullFileName = ExpandFileName(fullExefn);
  GetTheFileVersion(fullExefn, Info.rVersion);
  GetTheFileVersion(fullExefn, Info.rVerMajor, Info.rVerMinor, Info.rVerRelease, Info.rVerBuild);
  Info.rAuthor = FromUtf8(QK_AUTHOR_NAME);
  Info.rAuthorEmail = FromUtf8(QK_AUTHOR_EMAIL);
  Info.rAuthorWeb = FromUtf8(QK_AUTHOR_WEB);
  return Info;
}

bool TWinFileManager::ReadRegExeInfo(const String& fullExefn, TRegExeInfo& aExeInfo) {
  aExeInfo = TRegExeInfo{};
  const String Key = ExeInfoKey(fullExefn);
  if (Key.empty()) return false;
  // The key is created before the check, so a program never recorded still gets a key, and the
  // result is false unless a full file name is stored.
  CreateRegPathKey(HKEY_CURRENT_USER, Key);
  if (!RegPathExists(HKEY_CURRENT_USER, Key)) return false;
  aExeInfo.rFullFileName = ReadStringValue(HKEY_CURRENT_USER, Key, ValFullFileName);
  aExeInfo.rVersion = ReadStringValue(HKEY_CURRENT_USER, Key, ValVersion);
  aExeInfo.rAuthor = ReadStringValue(HKEY_CURRENT_USER, Key, ValAuthor);
  aExeInfo.rAuthorEmail = ReadStringValue(HKEY_CURRENT_USER, Key, ValAuthorEmail);
  aExeInfo.rAuthorWeb = ReadStringValue(HKEY_CURRENT_USER, Key, ValAuthorWeb);
  // The four numbers are read only when the major is stored; otherwise they keep the defaults of
  // TRegExeInfo{}.
  if (RegValueExists(HKEY_CURRENT_USER, Key, ValVerMajor)) {
    aExeInfo.rVerMajor = ReadIntegerValue(HKEY_CURRENT_USER, Key, ValVerMajor);
    aExeInfo.rVerMinor = ReadIntegerValue(HKEY_CURRENT_USER, Key, ValVerMinor);
    aExeInfo.rVerRelease = ReadIntegerValue(HKEY_CURRENT_USER, Key, ValVerRelease);
    aExeInfo.rVerBuild = ReadIntegerValue(HKEY_CURRENT_USER, Key, ValVerBuild);
  }
  return !aExeInfo.rFullFileName.empty();
}

bool TWinFileManager::WriteRegExeInfo(const String& fullExefn, const TRegExeInfo& aExeInfo) {
  if (!FileExists(fullExefn)) return false;
  const String Key = ExeInfoKey(fullExefn);
  if (Key.empty()) return false;
  TRegExeInfo Info = aExeInfo;
  // The four numbers come from the file itself and replace those passed in; rVersion is written as
  // the caller gave it.
  GetTheFileVersion(fullExefn, Info.rVerMajor, Info.rVerMinor, Info.rVerRelease, Info.rVerBuild);
  CreateRegPathKey(HKEY_CURRENT_USER, Key);
  bool Written = WriteStringValue(HKEY_CURRENT_USER, Key, ValFullFileName, Info.rFullFileName);
  // The write comes before && so every value is attempted even after a failure; the result is true
  // only when all nine succeed.
  Written = WriteStringValue(HKEY_CURRENT_USER, Key, ValVersion, Info.rVersion) && Written;
  Written = WriteStringValue(HKEY_CURRENT_USER, Key, ValAuthor, Info.rAuthor) && Written;
  Written = WriteStringValue(HKEY_CURRENT_USER, Key, ValAuthorEmail, Info.rAuthorEmail) && Written;
  Written = WriteStringValue(HKEY_CURRENT_USER, Key, ValAuthorWeb, Info.rAuthorWeb) && Written;
  Written = WriteIntegerValue(HKEY_CURRENT_USER, Key, ValVerMajor, Info.rVerMajor) && Written;
  Written = WriteIntegerValue(HKEY_CURRENT_USER, Key, ValVerMinor, Info.rVerMinor) && Written;
  Written = WriteIntegerValue(HKEY_CURRENT_USER, Key, ValVerRelease, Info.rVerRelease) && Written;
  Written = WriteIntegerValue(HKEY_CURRENT_USER, Key, ValVerBuild, Info.rVerBuild) && Written;
  return Written;
}

bool TWinFileManager::NewerThanRegisteredVersion(const String& fullExefn) {
  if (!FileExists(fullExefn)) return false;
  TRegExeInfo Registered;
  // False when no record exists or the version cannot be read; otherwise true only when the file's
  // version number is above the stored rVersion.
  if (!ReadRegExeInfo(fullExefn, Registered)) return false;
  String Vers;
  if (!GetTheFileVersion(fullExefn, Vers)) return false;
  return Version_A_GreaterThan_B(Vers, Registered.rVersion);
}

// ---- Properties ----

String TWinFileManager::TempDirectory() {
  String Dir;
  QueryTempDirectory(Dir);
  return Dir;
}

String TWinFileManager::UserAppRoot() {
  String AppData;
  if (!QueryUserAppDataDirectory(AppData) || AppData.empty()) return {};
  // A folder named after the running program without extension, under the user's application-data
  // folder, created if missing and ending in a delimiter, as in "Tool\" for Tool.exe.
  const String Name = ChangeFileExt(ExtractFileName(ProgramFilePath()), String());
  const String Root = IncludeTrailingPathDelimiter(AppData) + Name + PathDelim;
  CreateDirEx(Root);
  return Root;
}
