// TWinRegistryManager: file associations, start at log-on, desktop shortcuts, program groups,
// the properties window, installed applications, user accounts and the storage write
// protection. The checks of what callers hand in live here; the desktop's own mechanisms
// (registry and shell on Windows, freedesktop.org files on Linux) in Platform/DesktopShell.
#include "WinLib/WinFileManage.h"

#include "Platform/DesktopShell.h"
#include "Platform/FileSystem.h"
#include "Platform/SystemFigures.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

namespace {

constexpr size_t MaxExtensionLength = 32;
constexpr size_t MaxFolderNameLength = 255;

// The extension without its dot when it is one safe name, else empty.
String CheckedExtension(const String& ext) {
  String E = ext;
  if (!E.empty() && E[0] == u'.') E.erase(0, 1);
  if (E.empty() || E.size() > MaxExtensionLength) return {};
  for (char16_t C : E) {
    const bool Ok = (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_' ||
                    C == u'+' || C == u'-';
    if (!Ok) return {};
  }
  return E;
}

// One plain folder name: no separator, no character Windows refuses in names, no control
// character, not "." or "..".
bool PlainFolderName(const String& Name) {
  if (Name.empty() || Name.size() > MaxFolderNameLength || Name == u"." || Name == u"..") return false;
  for (char16_t C : Name)
    if (C < 0x20 || String(u"\\/:*?\"<>|").find(C) != String::npos) return false;
  return Trim(Name) == Name && Name.back() != u'.';
}

// A program file as the associations take it: another extension than ".exe" becomes ".exe";
// a program without one (as Linux programs are) keeps its name.
String ProgramFile(const String& FullExeFn) {
  const String Ext = ExtractFileExt(FullExeFn);
  return Ext.empty() || SameText(Ext, u".exe") ? FullExeFn : ChangeFileExt(FullExeFn, u".exe");
}

}  // namespace

bool TWinRegistryManager::WinRegistryManagertToFile(const String& ext, const String& FullExeFn) {
  const String E = CheckedExtension(ext);
  const String Exe = ProgramFile(FullExeFn);
  if (E.empty() || !FileExists(Exe)) return false;
  if (DesktopRegistrationNeedsAdministrator && !IsAdministrator()) return false;
  return DesktopAssociateFileType(E, Exe);
}

bool TWinRegistryManager::WinRegistryManagertToExeWinXP(const String& ext, const String& FullExeFn) {
  const String E = CheckedExtension(ext);
  if (E.empty() || !FileExists(FullExeFn)) return false;
  if (DesktopRegistrationNeedsAdministrator && !IsAdministrator()) return false;
  return DesktopAssociateForUser(E, ext, FullExeFn, true);
}

bool TWinRegistryManager::UnWinRegistryManagertFromExeWinXP(const String& ext, const String& FullExeFn) {
  const String E = CheckedExtension(ext);
  if (E.empty()) return false;
  if (DesktopRegistrationNeedsAdministrator && !IsAdministrator()) return false;
  return DesktopUnassociateForUser(E, ext, FullExeFn);
}

bool TWinRegistryManager::ExtAssociatedByExe(const String& ext, const String& FullExeFn) {
  const String E = CheckedExtension(ext);
  if (E.empty() || !FileExists(FullExeFn)) return false;
  if (DesktopRegistrationNeedsAdministrator && !IsAdministrator()) return false;
  DesktopAssociateForUser(E, ext, FullExeFn, false);
  return DesktopUserDefaultIs(E, ext, FullExeFn);
}

String TWinRegistryManager::GetAssociatedFileByExt(const String& ext) {
  const String E = CheckedExtension(ext);
  return E.empty() ? String() : DesktopOpenCommand(E);
}

bool TWinRegistryManager::AddExeToPopMenu(const String& ext, const String& FullExeFn) {
  const String Exe = ProgramFile(FullExeFn);
  if (Trim(ext).empty() || !FileExists(Exe)) return false;
  if (DesktopRegistrationNeedsAdministrator && !IsAdministrator()) return false;
  // ".txt,.log": each extension in turn, upper-cased, until one has a file type.
  TStringList Exts;
  Exts.SetCommaText(UpperCase(ext));
  for (int32_t i = 0; i < Exts.Count(); ++i) {
    const String E = CheckedExtension(Trim(Exts[i]));
    if (!E.empty() && DesktopAddContextMenuEntry(E, Exe)) return true;
  }
  return false;
}

bool TWinRegistryManager::RegisterWinBootExe(const String& exefn) {
  if (!FileExists(exefn)) return false;
  if (DesktopRegistrationNeedsAdministrator && !IsAdministrator()) return false;
  return DesktopRegisterAutostart(exefn);
}

bool TWinRegistryManager::AddDesktopIcon(const String& AFilePath, const String& AArguments) {
  if (!FileExists(AFilePath)) return false;
  if (DesktopRegistrationNeedsAdministrator && !IsAdministrator()) return false;
  return DesktopAddShortcut(AFilePath, AArguments);
}

bool TWinRegistryManager::AddProgramGroup(const String& aFolderName) {
  return PlainFolderName(aFolderName) && DesktopAddProgramGroup(aFolderName);
}

void TWinRegistryManager::ShowFileProperties(const String& FullFn) {
  if (FileExists(FullFn)) DesktopShowFileProperties(FullFn);
}

void TWinRegistryManager::EnumerateInstalledApplications(TStringList* appLst) {
  if (!appLst) return;
  appLst->Clear();
  std::vector<String> Lines;
  DesktopInstalledApplications(Lines);
  for (const String& L : Lines) appLst->Add(L);
}

void TWinRegistryManager::EnumerateUsers(TStringList* usrLst) {
  if (!usrLst) return;
  usrLst->Clear();
  std::vector<TLocalAccount> Accounts;
  QueryLocalAccounts(Accounts);
  for (const TLocalAccount& A : Accounts) usrLst->Add(Format(u"%s : %s", {A.Name, A.Comment}));
}

bool TWinRegistryManager::IsAdministrator() { return DirectoryWritable(SystemRootFolder); }

bool TWinRegistryManager::LockUSB() { return QueryRemovableWriteProtect(); }

void TWinRegistryManager::SetLockUSB(bool Value) { SetRemovableWriteProtect(Value); }
