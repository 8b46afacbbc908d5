/*
 * Registers the program with the Windows desktop shell and reads the same settings back. It covers
 * file associations, open commands, context-menu entries, autostart, desktop shortcuts and program
 * groups. Registry work goes through the local ReadSz, WriteSz and CreateKey helpers, which wrap
 * the platform registry calls and carry text as little-endian UTF-16 ending in a null. The
 * shortcut functions create the shell link COM object, so COM must be started on the calling
 * thread, for example with ComInitialize, before they run. Writes under HKEY_CLASSES_ROOT and
 * HKEY_LOCAL_MACHINE are machine-wide and need administrator rights.
 */
#include "Platform/DesktopShell.h"

#include "Platform/FileSystem.h"
#include "Platform/Registry.h"
#include "Platform/win32/WinText.h"
#include "Runtime/SysString.h"

#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shobjidl.h>

namespace {

const String UserApplications = u"Software\\Classes\\Applications\\";
const String UserFileExts = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
const String RunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const String ShellFoldersKey = u"Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const String UninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const String StoragePolicyKey = u"SYSTEM\\CurrentControlSet\\Control\\StorageDevicePolicies";
const String ContextMenuKey = u"*\\ShellEx\\ContextMenuHandlers";

// Returns the string value Name under Root\Path, or empty when the value is missing, unreadable or
// not a string type. The raw bytes are paired low byte first into UTF-16 units and read up to the
// first null unit, and an odd trailing byte is dropped; for example, bytes 0x41 0x00 0x00 0x00
// give one unit, then stop at the null.
String ReadSz(HKEY Root, const String& Path, const String& Name) {
  TRegValueData V;
  if (RegistryReadValue(TRegRootKey(uintptr_t(Root)), Path, Name, V) != TRegStatus::Ok) return {};
  if (V.Type != rdtString && V.Type != rdtExpandString) return {};
  String S;
  for (size_t i = 0; i + 1 < V.Bytes.size(); i += 2) {
    const char16_t C = char16_t(V.Bytes[i] | (V.Bytes[i + 1] << 8));
    if (C == 0) break;
    S += C;
  }
  return S;
}

// Encodes Text low byte first and appends a two-byte null, which is the form ReadSz reads back;
// "ab" becomes six bytes. Returns true only when the registry layer reports Ok.
bool WriteSz(HKEY Root, const String& Path, const String& Name, const String& Text) {
  std::vector<uint8_t> B;
  for (char16_t C : Text) {
    B.push_back(uint8_t(C & 0xFF));
    B.push_back(uint8_t(C >> 8));
  }
  B.push_back(0);
  B.push_back(0);
  return RegistryWriteValue(TRegRootKey(uintptr_t(Root)), Path, Name, rdtString, B.data(), B.size()) == TRegStatus::Ok;
}

bool CreateKey(HKEY Root, const String& Path) {
  return RegistryCreateKey(TRegRootKey(uintptr_t(Root)), Path) == TRegStatus::Ok;
}

// "exe" "%1": the program quoted, so a blank in its path cannot start another program.
String OpenCommand(const String& ExeFile) { return u"\"" + ExeFile + u"\" \"%1\""; }

// File name without folder or extension: C:\App\Tool.exe gives Tool. It names the context-menu key
// and the Run value.
String BaseName(const String& File) { return ChangeFileExt(ExtractFileName(File), String()); }

}  // namespace

// Reported to callers because the association, context-menu and autostart writes below go to
// machine-wide keys.
const bool DesktopRegistrationNeedsAdministrator = true;

bool DesktopAssociateFileType(const String& Ext, const String& ExeFile) {
  const String Type = Ext + u"file";
  const String Dot = u"." + Ext;
  bool Ok = CreateKey(HKEY_CLASSES_ROOT, Dot) && WriteSz(HKEY_CLASSES_ROOT, Dot, u"", Type);
  Ok = Ok && CreateKey(HKEY_CLASSES_ROOT, Type);
  Ok = Ok && CreateKey(HKEY_CLASSES_ROOT, Type + u"\\DefaultIcon") &&
       WriteSz(HKEY_CLASSES_ROOT, Type + u"\\DefaultIcon", u"", ExeFile + u",0");
  const String Command = Type + u"\\shell\\open\\command";
  Ok = Ok && CreateKey(HKEY_CLASSES_ROOT, Command) && WriteSz(HKEY_CLASSES_ROOT, Command, u"", OpenCommand(ExeFile));
  NotifyAssociationsChanged();
  return Ok;
}

// Per-user association. It registers the program under the user's Applications key by its file
// name with an open command, and makes sure the Explorer FileExts entry for ExtKey exists. When
// SetDefault is set, it also names the program as that entry's Application.
bool DesktopAssociateForUser(const String&, const String& ExtKey, const String& ExeFile, bool SetDefault) {
  const String Name = ExtractFileName(ExeFile);
  const String Command = UserApplications + Name + u"\\Shell\\Open\\Command";
  bool Ok = CreateKey(HKEY_CURRENT_USER, Command) && WriteSz(HKEY_CURRENT_USER, Command, u"", OpenCommand(ExeFile));
  // The call is placed before "&& Ok", so it still runs when the command write failed; the same
  // order on the next line keeps every step running.
  Ok = CreateKey(HKEY_CURRENT_USER, UserFileExts + ExtKey) && Ok;
  if (SetDefault) Ok = WriteSz(HKEY_CURRENT_USER, UserFileExts + ExtKey, u"Application", Name) && Ok;
  return Ok;
}

// Compares the user's Application choice for ExtKey with the program's file name, ignoring case. A
// missing value reads as empty and matches no program file name.
bool DesktopUserDefaultIs(const String&, const String& ExtKey, const String& ExeFile) {
  return AnsiSameText(ReadSz(HKEY_CURRENT_USER, UserFileExts + ExtKey, u"Application"), ExtractFileName(ExeFile));
}

// Removes the per-user Application choice only when it names this program, so another program's
// choice is left alone. Returns true whatever the registry calls report.
bool DesktopUnassociateForUser(const String&, const String& ExtKey, const String& ExeFile) {
  const String Name = ExtractFileName(ExeFile);
  CreateKey(HKEY_CURRENT_USER, UserApplications + Name + u"\\Shell\\Open\\Command");
  CreateKey(HKEY_CURRENT_USER, UserFileExts + ExtKey);
  if (AnsiSameText(ReadSz(HKEY_CURRENT_USER, UserFileExts + ExtKey, u"Application"), Name))
    RegistryDeleteValue(TRegRootKey(uintptr_t(HKEY_CURRENT_USER)), UserFileExts + ExtKey, u"Application");
  return true;
}

// Scans every root subkey of HKEY_CLASSES_ROOT for one that starts with a dot and equals .Ext,
// ignoring case. It reads that key's default value as the type name and returns the default value
// of the type's shell\open\command. An extension key with an empty type is skipped. The result is
// empty when the listing fails or no matching key names a type.
String DesktopOpenCommand(const String& Ext) {
  const String Wanted = UpperCase(u"." + Ext);
  std::vector<String> Keys;
  if (RegistryListSubKeys(TRegRootKey(uintptr_t(HKEY_CLASSES_ROOT)), String(), Keys) != TRegStatus::Ok) return {};
  for (const String& K : Keys) {
    if (K.empty() || K[0] != u'.' || UpperCase(K) != Wanted) continue;
    const String Type = ReadSz(HKEY_CLASSES_ROOT, K, u"");
    if (Type.empty()) continue;
    return ReadSz(HKEY_CLASSES_ROOT, Type + u"\\shell\\open\\command", u"");
  }
  return {};
}

// Adds a handler entry for all files, named after the program's base name and holding the quoted
// open command. Nothing is written when .Ext has no file type.
bool DesktopAddContextMenuEntry(const String& Ext, const String& ExeFile) {
  if (ReadSz(HKEY_CLASSES_ROOT, u"." + Ext, u"").empty()) return false;  // no file type
  const String Key = ContextMenuKey + u"\\" + BaseName(ExeFile);
  return CreateKey(HKEY_CLASSES_ROOT, Key) && WriteSz(HKEY_CLASSES_ROOT, Key, u"", OpenCommand(ExeFile));
}

bool DesktopRegisterAutostart(const String& ExeFile) {
  // The Run key is opened, never created: a system without it does not start programs from it.
  if (RegistryKeyExists(TRegRootKey(uintptr_t(HKEY_LOCAL_MACHINE)), RunKey) != TRegStatus::Ok) return false;
  // A second program with the same base name overwrites this value. Only the path is quoted; no
  // arguments are added.
  return WriteSz(HKEY_LOCAL_MACHINE, RunKey, BaseName(ExeFile), u"\"" + ExeFile + u"\"");
}

// Creates a shortcut to File on the user's desktop, with Arguments and File's folder as the
// working directory; the desktop folder comes from the Shell Folders registry value. Ok is true
// only when Save succeeds, and the link and persist interfaces are released on every path after
// creation.
bool DesktopAddShortcut(const String& File, const String& Arguments) {
  const String Desktop = ReadSz(HKEY_CURRENT_USER, ShellFoldersKey, u"Desktop");
  if (Desktop.empty() || !DirectoryExists(Desktop)) return false;  // never the current folder
  IShellLinkW* Link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&Link))))
    return false;
  Link->SetArguments(WidePtr(Arguments));
  Link->SetPath(WidePtr(File));
  Link->SetWorkingDirectory(WidePtr(ExtractFileDir(File)));
  IPersistFile* Persist = nullptr;
  bool Ok = false;
  if (SUCCEEDED(Link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&Persist)))) {
    // C:\Bin\Tool.exe with desktop D gives D\Tool.lnk.
    const String Target = IncludeTrailingPathDelimiter(Desktop) + ChangeFileExt(ExtractFileName(File), u".lnk");
    Ok = SUCCEEDED(Persist->Save(WidePtr(Target), TRUE));
    Persist->Release();
  }
  Link->Release();
  return Ok;
}

// Reads the target path of the shell link LinkFile into Target, which stays empty on any failure.
// Success needs the load and GetPath both to return S_OK and a non-empty path of at most MAX_PATH
// characters.
bool DesktopShortcutTarget(const String& LinkFile, String& Target) {
  Target.clear();
  IShellLinkW* Link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&Link))))
    return false;
  IPersistFile* Persist = nullptr;
  bool Ok = false;
  if (SUCCEEDED(Link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&Persist)))) {
    wchar_t Path[MAX_PATH] = {};
    // S_FALSE: a link to something that is not a file, such as a printer; it has no path.
    Ok = Persist->Load(WidePtr(LinkFile), STGM_READ) == S_OK &&
         Link->GetPath(Path, MAX_PATH, nullptr, SLGP_UNCPRIORITY) == S_OK && Path[0];
    if (Ok) Target = FromWide(Path);
    Persist->Release();
  }
  Link->Release();
  return Ok;
}

// Creates the folder Name inside the Start menu Programs folder, and counts an already existing
// folder as success. Only one level is created, so a nested Name fails unless its parent already
// exists.
bool DesktopAddProgramGroup(const String& Name) {
  wchar_t Buf[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, Buf))) return false;
  const String Folder = IncludeTrailingPathDelimiter(FromWide(Buf)) + Name;
  return CreateDir(Folder) || DirectoryExists(Folder);
}

// Opens the shell's properties dialog for File; the result of ShellExecuteExW is not reported.
void DesktopShowFileProperties(const String& File) {
  SHELLEXECUTEINFOW Info{};
  Info.cbSize = sizeof Info;
  Info.fMask = SEE_MASK_INVOKEIDLIST;
  Info.lpVerb = L"properties";
  Info.lpFile = WidePtr(File);
  Info.nShow = SW_SHOW;
  ShellExecuteExW(&Info);
}

// Fills Lines with one "DisplayName : UninstallString" line for each machine-wide uninstall entry
// that has a display name. A missing uninstall string leaves the part after the colon empty. Lines
// stays empty when the key cannot be listed.
void DesktopInstalledApplications(std::vector<String>& Lines) {
  Lines.clear();
  std::vector<String> Keys;
  if (RegistryListSubKeys(TRegRootKey(uintptr_t(HKEY_LOCAL_MACHINE)), UninstallKey, Keys) != TRegStatus::Ok) return;
  for (const String& K : Keys) {
    const String Path = UninstallKey + u"\\" + K;
    const String Name = ReadSz(HKEY_LOCAL_MACHINE, Path, u"DisplayName");
    if (!Name.empty()) Lines.push_back(Name + u" : " + ReadSz(HKEY_LOCAL_MACHINE, Path, u"UninstallString"));
  }
}

// True when the WriteProtect value exists and any of its bytes is non-zero, whatever its registry
// type. A missing key or value reads as not protected.
bool QueryRemovableWriteProtect() {
  TRegValueData V;
  if (RegistryReadValue(TRegRootKey(uintptr_t(HKEY_LOCAL_MACHINE)), StoragePolicyKey, u"WriteProtect", V) !=
      TRegStatus::Ok)
    return false;
  for (uint8_t B : V.Bytes)
    if (B) return true;
  return false;
}

// Creates the policy key if needed, then writes WriteProtect as a DWORD of 1 or 0. The int32 is
// passed as its four raw bytes in the machine's byte order.
bool SetRemovableWriteProtect(bool Protect) {
  if (!CreateKey(HKEY_LOCAL_MACHINE, StoragePolicyKey)) return false;
  const int32_t Value = Protect ? 1 : 0;
  return RegistryWriteValue(TRegRootKey(uintptr_t(HKEY_LOCAL_MACHINE)), StoragePolicyKey, u"WriteProtect", rdtDWord,
                            reinterpret_cast<const uint8_t*>(&Value), sizeof Value) == TRegStatus::Ok;
}
