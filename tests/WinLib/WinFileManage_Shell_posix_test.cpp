// The shell registrations of the Linux build: the files each writes below a temporary XDG home,
// and what xdg-mime then sees. Every test runs with HOME and the XDG folders of its own.
#include "Platform/FileSystem.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Checks the Linux registrations the manager makes (file associations, autostart entries, desktop
// icons, program groups) by reading the files they write and, where the tools are installed, by
// asking xdg-mime and xdg-user-dir. XdgHomeTest creates a fresh folder with mkdtemp, saves and
// unsets the environment variables it lists, and points HOME and the XDG variables at subfolders
// of that folder. It also creates a script "my prog" whose name has a blank, so quoting is
// exercised. Commands run through Shell with the Env() prefix, so they see only those folders.
// TearDown restores each saved variable, unsets the ones that had no value, and removes the
// folder. DirectoryWritable is tested separately, in a mkdtemp folder of its own.
std::string ReadFile(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteFile(const fs::path& P, const std::string& Text) {
  // Creates any missing parent folders first, so a test can write deep paths without preparing
  // them.
  fs::create_directories(P.parent_path());
  std::ofstream(P, std::ios::binary) << Text;
}

// The output of a command run through the shell (test-built command lines only).
std::string Shell(const std::string& Command) {
  std::string Out;
  if (FILE* P = popen(Command.c_str(), "r")) {
    char Buf[256];
    while (size_t n = fread(Buf, 1, sizeof Buf, P)) Out.append(Buf, n);
    pclose(P);
  }
  while (!Out.empty() && (Out.back() == '\n' || Out.back() == '\r')) Out.pop_back();
  return Out;
}

class XdgHomeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder, so parallel runs do
    // not share a home.
    char Template[] = "/tmp/qk-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Root = Template;
    for (const char* V : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP",
                          "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
      // Only variables that are set are recorded in Saved. TearDown uses this to tell a variable
      // to restore from one to unset.
      if (const char* Old = std::getenv(V)) Saved[V] = Old;
      unsetenv(V);
    }
    setenv("HOME", (Root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", Data().c_str(), 1);
    setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    setenv("XDG_DATA_DIRS", (Root / "system").c_str(), 1);
    fs::create_directories(Root / "home");
    fs::create_directories(Root / "programs");
    // The blank in "my prog" is there so the code must quote the path in Exec lines.
    Exe = Root / "programs" / "my prog";
    WriteFile(Exe, "#!/bin/sh\n");
    ASSERT_TRUE(WinFileManager);
  }
  void TearDown() override {
    for (const char* V : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP",
                          "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
      auto It = Saved.find(V);
      if (It == Saved.end()) unsetenv(V);
      else setenv(V, It->second.c_str(), 1);
    }
    std::error_code Ignored;
    fs::remove_all(Root, Ignored);
  }
  fs::path Data() const { return Root / "data"; }
  fs::path Config() const { return Root / "config"; }
  String ExeName() const { return FromUtf8(Exe.string()); }
  std::string Env() const {
    // env -i starts from an empty environment and passes on only PATH and the four folders, so the
    // child command sees the temporary home and not the user's own.
    return "env -i PATH=\"$PATH\" HOME='" + (Root / "home").string() + "' XDG_DATA_HOME='" + Data().string() +
           "' XDG_CONFIG_HOME='" + Config().string() + "' XDG_DATA_DIRS='" + (Root / "system").string() + "' ";
  }

  fs::path Root;
  fs::path Exe;
  std::map<std::string, std::string> Saved;
};

}  // namespace

TEST_F(XdgHomeTest, AssociationThroughMimeappsAndTheMimeDatabase) {
  TWinRegistryManager* R = WinFileManager;
  // IsAdministrator may only be true when the process really runs as uid 0.
  EXPECT_FALSE(R->IsAdministrator() && getuid() != 0);  // "/" is root's; per-user work needs none of it
  ASSERT_TRUE(R->WinRegistryManagertToFile(u".qkabc", ExeName()));

  // The entry's file name is the program's name with its blank replaced by an underscore, plus a
  // prefix.
  const fs::path Entry = Data() / "applications" / "quendrick-my_prog.desktop";
  const std::string Desktop = ReadFile(Entry);
  EXPECT_NE(Desktop.find("Exec=\"" + Exe.string() + "\" %f\n"), std::string::npos) << Desktop;
  EXPECT_NE(Desktop.find("MimeType=application/x-quendrick-qkabc;\n"), std::string::npos) << Desktop;
  EXPECT_TRUE(fs::exists(Data() / "mime" / "packages" / "quendrick-qkabc.xml"));
  EXPECT_NE(ReadFile(Config() / "mimeapps.list")
                .find("[Default Applications]\napplication/x-quendrick-qkabc=quendrick-my_prog.desktop\n"),
            std::string::npos);
  EXPECT_EQ(Shell(Env() + "xdg-mime query default application/x-quendrick-qkabc"), "quendrick-my_prog.desktop");
  // globs2 is rebuilt only by update-mime-database, so this check runs only where that tool is
  // installed.
  if (!Shell("command -v update-mime-database").empty()) {
    // The user's shared MIME database knows the extension.
    EXPECT_NE(ReadFile(Data() / "mime" / "globs2").find(":application/x-quendrick-qkabc:*.qkabc"), std::string::npos);
  }
  // The lookup takes the extension without a dot and in upper case and still finds the command,
  // quoted, with %f.
  EXPECT_EQ(ToUtf8(R->GetAssociatedFileByExt(u"QKABC")), "\"" + Exe.string() + "\" %f");

  EXPECT_TRUE(R->ExtAssociatedByExe(u"qkabc", ExeName()));
  EXPECT_TRUE(R->UnWinRegistryManagertFromExeWinXP(u"qkabc", ExeName()));
  EXPECT_FALSE(R->ExtAssociatedByExe(u"qkabc", ExeName()));
  // The user's choice is gone (the program's own entry, its open command, stays installed).
  EXPECT_EQ(ReadFile(Config() / "mimeapps.list").find("quendrick-my_prog.desktop"), std::string::npos);
  EXPECT_TRUE(R->WinRegistryManagertToExeWinXP(u"qkabc", ExeName()));
  EXPECT_TRUE(R->ExtAssociatedByExe(u"qkabc", ExeName()));
  // Another program's association is left alone.
  EXPECT_TRUE(R->UnWinRegistryManagertFromExeWinXP(u"qkabc", ExeName() + u"-other"));
  EXPECT_TRUE(R->ExtAssociatedByExe(u"qkabc", ExeName()));
}

TEST_F(XdgHomeTest, HostilePathsStayOneQuotedArgument) {
  // A name with quotes, a dollar sign, a backquote, a percent sign and a line break.
  const fs::path Odd = Root / "programs" / "a\"b $(x) `y` 50% \\z\nExec=evil";
  WriteFile(Odd, "x");
  ASSERT_TRUE(WinFileManager->WinRegistryManagertToFile(u"qkodd", FromUtf8(Odd.string())));
  bool Found = false;
  for (const auto& E : fs::directory_iterator(Data() / "applications")) {
    const std::string Text = ReadFile(E.path());
    if (Text.find("qkodd") == std::string::npos) continue;
    Found = true;
    size_t ExecLines = 0;
    // An "Exec=" is counted only at the start of the text or after a line break. The name's
    // embedded "\nExec=evil" must not start a second Exec line.
    for (size_t At = Text.find("Exec="); At != std::string::npos; At = Text.find("Exec=", At + 1))
      ExecLines += At == 0 || Text[At - 1] == '\n';
    EXPECT_EQ(ExecLines, 1u) << Text;
    // Inside the quotes '"', '`', '$' and '\' are escaped, '%' doubled; then the value's own
    // escapes double every backslash and write the line break as "\n".
    const std::string Quoted = "a\\\\\"b \\\\$(x) \\\\`y\\\\` 50%% \\\\\\\\z\\nExec=evil\" %f\n";
    EXPECT_NE(Text.find(Quoted), std::string::npos) << Text;
  }
  EXPECT_TRUE(Found);
  // What the entry asks to run, read back through the association: the one quoted path.
  const std::string Cmd = ToUtf8(WinFileManager->GetAssociatedFileByExt(u"qkodd"));
  EXPECT_EQ(Cmd, "\"" + (Root / "programs").string() + "/a\\\"b \\$(x) \\`y\\` 50%% \\\\z\nExec=evil\" %f");
}

TEST_F(XdgHomeTest, UnsafeExtensionsAndNamesAreRefused) {
  for (const char16_t* Bad : {u"", u".", u"a/b", u"../x", u"a\\b", u"a b", u"x\ny", u"a;b", u"a=b",
                              u"abcdefghijabcdefghijabcdefghijabc"}) {
    EXPECT_FALSE(WinFileManager->WinRegistryManagertToFile(Bad, ExeName())) << ToUtf8(Bad);
    EXPECT_FALSE(WinFileManager->WinRegistryManagertToExeWinXP(Bad, ExeName())) << ToUtf8(Bad);
    EXPECT_FALSE(WinFileManager->ExtAssociatedByExe(Bad, ExeName())) << ToUtf8(Bad);
    EXPECT_EQ(WinFileManager->GetAssociatedFileByExt(Bad), u"") << ToUtf8(Bad);
  }
  for (const char16_t* Bad : {u"", u".", u"..", u"a/b", u"../up", u"a\\b", u"x\ny", u" lead", u"end."})
    EXPECT_FALSE(WinFileManager->AddProgramGroup(Bad)) << ToUtf8(Bad);
  EXPECT_FALSE(fs::exists(Root / "up"));
  EXPECT_FALSE(WinFileManager->WinRegistryManagertToFile(u"qkabc", FromUtf8((Root / "missing").string())));
  // A missing program is refused before anything is written. The applications folder does not
  // exist, which also shows the refusals above wrote nothing.
  EXPECT_FALSE(fs::exists(Data() / "applications"));
}

TEST_F(XdgHomeTest, AutostartShortcutsAndProgramGroups) {
  ASSERT_TRUE(WinFileManager->RegisterWinBootExe(ExeName()));
  const std::string Auto = ReadFile(Config() / "autostart" / "quendrick-my_prog.desktop");
  EXPECT_NE(Auto.find("Exec=\"" + Exe.string() + "\"\n"), std::string::npos) << Auto;

  // No desktop folder: nothing is saved, in the current folder or elsewhere.
  const fs::path Saved = fs::current_path();
  fs::current_path(Root);
  EXPECT_FALSE(WinFileManager->AddDesktopIcon(ExeName(), u"--a"));
  fs::current_path(Saved);
  EXPECT_FALSE(fs::exists(Root / "my_prog.desktop"));

  // The folder that xdg-user-dirs records.
  WriteFile(Config() / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  fs::create_directories(Root / "home" / "Schreibtisch");
  ASSERT_TRUE(WinFileManager->AddDesktopIcon(ExeName(), u"--open \"two words\" plain"));
  const fs::path Icon = Root / "home" / "Schreibtisch" / "my_prog.desktop";
  const std::string Text = ReadFile(Icon);
  // Each argument is quoted on its own, so "two words" stays one argument. The working folder is
  // the program's folder.
  EXPECT_NE(Text.find("Exec=\"" + Exe.string() + "\" \"--open\" \"two words\" \"plain\"\n"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Path=" + (Root / "programs").string() + "\n"), std::string::npos) << Text;
  EXPECT_EQ(Shell(Env() + "xdg-user-dir DESKTOP"), (Root / "home" / "Schreibtisch").string());

  ASSERT_TRUE(WinFileManager->AddProgramGroup(u"Quendrick Tools"));
  EXPECT_TRUE(fs::is_directory(Data() / "applications" / "Quendrick Tools"));
  EXPECT_NE(ReadFile(Data() / "desktop-directories" / "quendrick-Quendrick_Tools.directory").find("Name=Quendrick Tools"),
            std::string::npos);
  // Creating a group that already exists succeeds again.
  EXPECT_TRUE(WinFileManager->AddProgramGroup(u"Quendrick Tools"));  // already there

  // Linux has no handler key for every file, and no write-protection policy.
  EXPECT_FALSE(WinFileManager->AddExeToPopMenu(u".txt", ExeName()));
  WinFileManager->SetLockUSB(true);
  EXPECT_FALSE(WinFileManager->LockUSB());
}

TEST_F(XdgHomeTest, InstalledApplicationsAndUsers) {
  WriteFile(Data() / "applications" / "ed.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed %f\n");
  // The entry's Exec comes from the [Desktop Entry] section. The Exec of the later [Desktop Action
  // A] section is not used.
  WriteFile(Data() / "applications" / "tool" / "x.desktop",
            "[Desktop Entry]\nType=Application\nName=Tool X\nExec=\"/opt/x\" --go\n[Desktop Action A]\nExec=nope\n");
  WriteFile(Data() / "applications" / "hidden.desktop", "[Desktop Entry]\nType=Application\nName=H\nExec=h\nNoDisplay=true\n");
  WriteFile(Root / "system" / "applications" / "ed.desktop", "[Desktop Entry]\nType=Application\nName=Old\nExec=old\n");
  WriteFile(Root / "system" / "applications" / "link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\n");
  TStringList L;
  L.Add(u"stale");
  WinFileManager->EnumerateInstalledApplications(&L);
  // The user's ed.desktop overrides the system one ("Old" is absent). The entry in a subfolder is
  // found. The NoDisplay entry and the Type=Link entry are left out. The stale line is gone.
  // TStringList::Text joins the lines with CRLF.
  EXPECT_EQ(ToUtf8(L.Text()), "Editor : ed %f\r\nTool X : \"/opt/x\" --go\r\n");
  // A null list is accepted and the call must not crash.
  WinFileManager->EnumerateInstalledApplications(nullptr);

  WinFileManager->EnumerateUsers(&L);
  EXPECT_GE(L.IndexOf(u"root : root"), 0) << ToUtf8(L.Text());
  WinFileManager->EnumerateUsers(nullptr);
}

TEST_F(XdgHomeTest, FilePropertiesAskTheFileManagerOverDBus) {
  // A stand-in dbus-send first on PATH records the message it was asked to send.
  const fs::path Bin = Root / "bin";
  // The script writes each argument on its own line to Root/sent. It is placed first on PATH, so
  // it runs instead of the system's dbus-send.
  WriteFile(Bin / "dbus-send", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (Root / "sent").string() + "\"\n");
  fs::permissions(Bin / "dbus-send", fs::perms::owner_all);
  const std::string OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (Bin.string() + ":" + OldPath).c_str(), 1);
  WinFileManager->ShowFileProperties(FromUtf8((Root / "missing").string()));  // nothing for a missing file
  // For a missing file no message is sent, so the file that records the arguments is never
  // created.
  EXPECT_FALSE(fs::exists(Root / "sent"));
  WinFileManager->ShowFileProperties(ExeName());
  // PATH is restored before the checks, so a failing check cannot leave the script on PATH.
  setenv("PATH", OldPath.c_str(), 1);
  EXPECT_EQ(ReadFile(Root / "sent"),
            "--session\n--dest=org.freedesktop.FileManager1\n--type=method_call\n/org/freedesktop/FileManager1\n"
            "org.freedesktop.FileManager1.ShowItemProperties\narray:string:file://" +
                (Root / "programs").string() + "/my%20prog\nstring:\n");
}

// The probe must leave the folder empty, must not block on a FIFO with the probe's name, and must
// not write through a symlink with that name. A folder that no longer exists must be reported as
// not writable.
TEST(DirectoryWritable, NeverTouchesAFileOfTheProbesName) {
  char Template[] = "/tmp/qk-probe-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  const fs::path Dir = Template;
  const String D = FromUtf8(Dir.string());
  EXPECT_TRUE(WinFileManager->DirectoryWritable(D));
  EXPECT_TRUE(fs::is_empty(Dir));
  // A named pipe of the probe's name: opening it for writing would block for ever.
  ASSERT_EQ(mkfifo((Dir / "test.ini").c_str(), 0600), 0);
  EXPECT_TRUE(WinFileManager->DirectoryWritable(D));
  fs::remove(Dir / "test.ini");
  // A link of the probe's name to a file elsewhere: that file is not touched.
  WriteFile(Dir / "target", "keep");
  fs::create_symlink(Dir / "target", Dir / "test.ini");
  const auto Before = fs::last_write_time(Dir / "target");
  EXPECT_TRUE(WinFileManager->DirectoryWritable(D));
  EXPECT_EQ(ReadFile(Dir / "target"), "keep");
  EXPECT_EQ(fs::last_write_time(Dir / "target"), Before);
  // Two entries remain, the target and the link, so the probe left no file of its own.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 2);
  fs::remove_all(Dir);
  EXPECT_FALSE(WinFileManager->DirectoryWritable(D));  // gone
}
