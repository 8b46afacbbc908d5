// The shell registrations of the Windows build against Wine's registry and shell: the keys each
// operation writes. Extensions and names are unique to the run and removed afterwards.
#include "Platform/Com.h"
#include "Platform/FileSystem.h"
#include "Platform/Registry.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Checks the Windows registrations against the registry and the shell: machine-wide and per-user
// associations, the context menu, the Run key, the write-protection policy, desktop shortcuts and
// program groups. ShellKeysTest requires administrator rights and makes an extension "qk" plus
// random hex, unique to the run. It also creates a program "My Prog.exe" in a temporary folder
// whose name has a blank. Tests check the written keys by reading them back with ReadStringValue
// or RegValueExists. TearDown deletes every key and value any test may have created, and it
// ignores failures, so it also works after a test that created nothing.
std::string Text(const String& S) { return ToUtf8(S); }

String UniqueHex() {
  static std::mt19937_64 Gen(std::random_device{}() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Shifting right by 24 leaves a non-negative 40-bit value, so the hex text has no sign.
  return IntToHex(int64_t(Gen() >> 24), 8);
}

class ShellKeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    R = WinFileManager;
    ASSERT_TRUE(R->IsAdministrator());  // Wine's C: accepts writing
    Ext = u"qk" + LowerCase(UniqueHex());
    Folder = fs::temp_directory_path() / fs::path(u"qk shell " + UniqueHex());
    fs::create_directories(Folder);
    Exe = Folder.u16string() + u"\\My Prog.exe";
    // The file only needs to exist. Its content does not matter.
    std::ofstream(fs::path(Exe)) << "MZ";
  }
  void TearDown() override {
    R->DeleteRegKey(HKEY_CLASSES_ROOT, u"", u"." + Ext);
    R->DeleteRegKey(HKEY_CLASSES_ROOT, u"", Ext + u"file");
    R->DeleteRegKey(HKEY_CURRENT_USER, u"Software\\Classes\\Applications", u"My Prog.exe");
    R->DeleteRegKey(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts", Ext);
    R->DeleteRegKey(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts", u"." + Ext);
    R->DeleteRegKey(HKEY_CLASSES_ROOT, u"*\\ShellEx\\ContextMenuHandlers", u"My Prog");
    R->DeleteRegValue(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", u"My Prog");
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }

  TWinRegistryManager* R = nullptr;
  String Ext;
  fs::path Folder;
  String Exe;
};

}  // namespace

TEST_F(ShellKeysTest, MachineWideAssociationWithOrWithoutTheDot) {
  for (const String& Given : {Ext, u"." + Ext}) {
    // The key is deleted before each pass, so the form without the dot and the form with it must
    // each create the same keys from scratch.
    R->DeleteRegKey(HKEY_CLASSES_ROOT, u"", u"." + Ext);
    ASSERT_TRUE(R->WinRegistryManagertToFile(Given, Exe)) << Text(Given);
    EXPECT_EQ(Text(R->ReadStringValue(HKEY_CLASSES_ROOT, u"." + Ext, u"")), Text(Ext + u"file"));
    // The icon is the program's first icon, given as the path with ",0" appended.
    EXPECT_EQ(Text(R->ReadStringValue(HKEY_CLASSES_ROOT, Ext + u"file\\DefaultIcon", u"")), Text(Exe + u",0"));
    // The program's path is quoted: its blank cannot split the command.
    EXPECT_EQ(Text(R->ReadStringValue(HKEY_CLASSES_ROOT, Ext + u"file\\shell\\open\\command", u"")),
              Text(u"\"" + Exe + u"\" \"%1\""));
  }
  EXPECT_EQ(Text(R->GetAssociatedFileByExt(UpperCase(Ext))), Text(u"\"" + Exe + u"\" \"%1\""));
  // Another extension than ".exe" is made ".exe".
  EXPECT_TRUE(R->WinRegistryManagertToFile(Ext, ChangeFileExt(Exe, u".com")));
  EXPECT_FALSE(R->WinRegistryManagertToFile(Ext, Folder.u16string() + u"\\missing.exe"));
  for (const char16_t* Bad : {u"", u"a\\b", u"..\\x", u"a b"}) EXPECT_FALSE(R->WinRegistryManagertToFile(Bad, Exe));
}

TEST_F(ShellKeysTest, PerUserAssociation) {
  const String Apps = u"Software\\Classes\\Applications\\My Prog.exe\\Shell\\Open\\Command";
  const String Exts = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + Ext;
  // This call writes the Applications command but reports false, because the extension has no
  // per-user choice yet.
  EXPECT_FALSE(R->ExtAssociatedByExe(u"." + Ext, Exe));  // writes the command, not the choice
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_CURRENT_USER, Apps, u"")), Text(u"\"" + Exe + u"\" \"%1\""));
  EXPECT_FALSE(R->RegValueExists(HKEY_CURRENT_USER, Exts, u"Application"));
  ASSERT_TRUE(R->WinRegistryManagertToExeWinXP(u"." + Ext, Exe));
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_CURRENT_USER, Exts, u"Application")), "My Prog.exe");
  EXPECT_TRUE(R->ExtAssociatedByExe(u"." + Ext, Exe));
  // Removing the association for a different program returns true, but the Application value
  // stays.
  EXPECT_TRUE(R->UnWinRegistryManagertFromExeWinXP(u"." + Ext, Folder.u16string() + u"\\Other.exe"));
  EXPECT_TRUE(R->RegValueExists(HKEY_CURRENT_USER, Exts, u"Application"));  // another program's: kept
  EXPECT_TRUE(R->UnWinRegistryManagertFromExeWinXP(u"." + Ext, Exe));
  EXPECT_FALSE(R->RegValueExists(HKEY_CURRENT_USER, Exts, u"Application"));
  EXPECT_FALSE(R->ExtAssociatedByExe(u"." + Ext, Exe));
}

TEST_F(ShellKeysTest, ContextMenuAutostartAndWriteProtection) {
  // The first extension has no file type; the second has one and takes the entry.
  ASSERT_TRUE(R->WinRegistryManagertToFile(Ext, Exe));
  EXPECT_TRUE(R->AddExeToPopMenu(u".qknone" + UniqueHex() + u",." + Ext, Exe));
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_CLASSES_ROOT, u"*\\ShellEx\\ContextMenuHandlers\\My Prog", u"")),
            Text(u"\"" + Exe + u"\" \"%1\""));
  // With only an extension that has no file type, nothing is registered and the call returns
  // false.
  EXPECT_FALSE(R->AddExeToPopMenu(u".qknone" + UniqueHex(), Exe));

  const String Run = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  // The Run key is used, never created: without it nothing is registered.
  const bool RunExisted = R->RegPathExists(HKEY_LOCAL_MACHINE, Run);
  if (!RunExisted) {
    EXPECT_FALSE(R->RegisterWinBootExe(Exe));
    EXPECT_FALSE(R->RegPathExists(HKEY_LOCAL_MACHINE, Run));
    R->CreateRegPathKey(HKEY_LOCAL_MACHINE, Run);
  }
  ASSERT_TRUE(R->RegisterWinBootExe(Exe));
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_LOCAL_MACHINE, Run, u"My Prog")), Text(u"\"" + Exe + u"\""));
  if (!RunExisted) R->DeleteRegKey(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion", u"Run");

  const String Policy = u"SYSTEM\\CurrentControlSet\\Control\\StorageDevicePolicies";
  // The prior state is recorded, so the test can remove the policy key if it created it, or
  // restore the old setting.
  const bool Existed = R->RegPathExists(HKEY_LOCAL_MACHINE, Policy);
  const bool Was = R->LockUSB();
  R->SetLockUSB(true);
  EXPECT_TRUE(R->LockUSB());
  EXPECT_EQ(R->ReadIntegerValue(HKEY_LOCAL_MACHINE, Policy, u"WriteProtect"), 1);
  R->SetLockUSB(false);
  EXPECT_FALSE(R->LockUSB());
  EXPECT_EQ(R->ReadIntegerValue(HKEY_LOCAL_MACHINE, Policy, u"WriteProtect"), 0);
  if (!Existed) R->DeleteRegKey(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control", u"StorageDevicePolicies");
  else R->SetLockUSB(Was);
}

TEST_F(ShellKeysTest, DesktopShortcutAndProgramGroup) {
  // The desktop folder is read from the registry. The shortcut part runs only when that folder
  // exists.
  const String Desktop = R->ReadStringValue(HKEY_CURRENT_USER,
                                            u"Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", u"Desktop");
  if (!Desktop.empty() && DirectoryExists(Desktop)) {
    // COM is started only around the shortcut creation and stopped again afterwards.
    ASSERT_TRUE(ComInitialize());
    EXPECT_TRUE(R->AddDesktopIcon(Exe, u"--x"));
    const fs::path Link = fs::path(Desktop) / "My Prog.lnk";
    EXPECT_TRUE(fs::exists(Link));
    std::error_code Ignored;
    fs::remove(Link, Ignored);
    ComUninitialize();
  }
  EXPECT_FALSE(R->AddDesktopIcon(Folder.u16string() + u"\\missing.exe", u""));

  const String Group = u"Quendrick Test " + UniqueHex();
  ASSERT_TRUE(R->AddProgramGroup(Group));
  EXPECT_TRUE(R->AddProgramGroup(Group));  // already there
  for (const char16_t* Bad : {u"", u"..", u"a\\b", u"a/b", u"a:b"}) EXPECT_FALSE(R->AddProgramGroup(Bad));

  TStringList Users;
  // Any lines that are listed must have the "name : value" form.
  R->EnumerateUsers(&Users);  // Wine may list none at this level; never a stale line
  for (int32_t i = 0; i < Users.Count(); ++i) EXPECT_NE(Users[i].find(u" : "), String::npos);
  TStringList Apps;
  Apps.Add(u"stale");
  R->EnumerateInstalledApplications(&Apps);
  // The stale line must be gone whether or not any applications are found.
  EXPECT_EQ(Apps.IndexOf(u"stale"), -1);
}

TEST(DirectoryWritable, NeverTouchesAFileOfTheProbesName) {
  const fs::path Dir = fs::temp_directory_path() / fs::path(u"qk probe " + UniqueHex());
  fs::create_directories(Dir);
  const String D = Dir.u16string();
  EXPECT_TRUE(WinFileManager->DirectoryWritable(D));
  EXPECT_TRUE(fs::is_empty(Dir));
  std::ofstream(Dir / "test.ini") << "keep";
  // test.ini is made read-only and holds "keep". The probe must succeed without changing its
  // content, its write time or the number of entries.
  fs::permissions(Dir / "test.ini", fs::perms::owner_read, fs::perm_options::replace);  // read-only
  const auto Before = fs::last_write_time(Dir / "test.ini");
  EXPECT_TRUE(WinFileManager->DirectoryWritable(D));
  std::ifstream In(Dir / "test.ini");
  std::string Content;
  In >> Content;
  In.close();
  EXPECT_EQ(Content, "keep");
  EXPECT_EQ(fs::last_write_time(Dir / "test.ini"), Before);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
  // Write permission is restored so remove_all can delete the file.
  fs::permissions(Dir / "test.ini", fs::perms::owner_all, fs::perm_options::replace);
  fs::remove_all(Dir);
  EXPECT_FALSE(WinFileManager->DirectoryWritable(D));
}
