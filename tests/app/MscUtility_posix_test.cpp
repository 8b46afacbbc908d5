// The Linux hand-offs end to end: a throw-away mailto: handler, registered in a temporary XDG
// data folder, receives what xdg-email and xdg-open were given.
#include "UtilityLib/MscUtility.h"

#include "ChildProgram.h"
#include "Platform/Process.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteFile(const fs::path& P, const std::string& Text) {
  fs::create_directories(P.parent_path());
  std::ofstream(P, std::ios::binary) << Text;
}

int Hex(char C) { return C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10; }

std::string PercentDecode(const std::string& S) {
  std::string Out;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '%' && i + 2 < S.size()) {
      Out += char(Hex(S[i + 1]) * 16 + Hex(S[i + 2]));
      i += 2;
    } else {
      Out += S[i];
    }
  }
  return Out;
}

// A mailto: address split into its recipient and its decoded fields.
struct TMailto {
  std::string To;
  std::map<std::string, std::string> Fields;
};

TMailto ParseMailto(const std::string& Uri) {
  TMailto M;
  EXPECT_EQ(Uri.rfind("mailto:", 0), 0u) << Uri;
  std::string Rest = Uri.substr(7);
  const size_t Q = Rest.find('?');
  M.To = PercentDecode(Rest.substr(0, Q));
  if (Q == std::string::npos) return M;
  std::stringstream Query(Rest.substr(Q + 1));
  std::string Pair;
  while (std::getline(Query, Pair, '&')) {
    const size_t Eq = Pair.find('=');
    M.Fields[Pair.substr(0, Eq)] = Eq == std::string::npos ? "" : PercentDecode(Pair.substr(Eq + 1));
  }
  return M;
}

// Sets environment variables for the life of the fixture and puts the old values back.
class TEnvironment {
public:
  void Set(const char* Name, const std::string& Value) { Remember(Name); setenv(Name, Value.c_str(), 1); }
  void Unset(const char* Name) { Remember(Name); unsetenv(Name); }
  ~TEnvironment() {
    for (auto& [Name, Old] : FOld) {
      if (Old) setenv(Name.c_str(), Old->c_str(), 1);
      else unsetenv(Name.c_str());
    }
  }

private:
  void Remember(const char* Name) {
    if (FOld.count(Name)) return;
    const char* V = getenv(Name);
    FOld[Name] = V ? std::optional<std::string>(V) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> FOld;
};

class MailHandOff : public ::testing::Test {
protected:
  void SetUp() override {
    char Template[] = "/tmp/qk-mail-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
    const fs::path Handler = Dir / "handler.sh";
    WriteFile(Handler, "#!/bin/sh\nprintf '%s' \"$1\" > '" + Received().string() + "'\n");
    fs::permissions(Handler, fs::perms::owner_all);
    WriteFile(Dir / "data/applications/qk-mail-test.desktop",
              "[Desktop Entry]\nType=Application\nName=Mail test\nExec=" + Handler.string() +
                  " %u\nMimeType=x-scheme-handler/mailto;\n");
    // Documents of every kind the tests open go to a second handler that records the file.
    WriteFile(Dir / "data/applications/qk-open-test.desktop",
              "[Desktop Entry]\nType=Application\nName=Open test\nExec=" + Handler.string() +
                  " %f\nMimeType=text/plain;text/x-shellscript;application/x-shellscript;\n");
    WriteFile(Dir / "config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/mailto=qk-mail-test.desktop\n"
              "text/plain=qk-open-test.desktop\ntext/x-shellscript=qk-open-test.desktop\n"
              "application/x-shellscript=qk-open-test.desktop\n");
    Env.Set("XDG_DATA_HOME", (Dir / "data").string());
    Env.Set("XDG_CONFIG_HOME", (Dir / "config").string());
    Env.Set("XDG_DATA_DIRS", (Dir / "none").string());
    Env.Set("XDG_CONFIG_DIRS", (Dir / "none").string());
    Env.Set("DISPLAY", ":0");  // xdg-open asks the desktop's handlers only with a display
    Env.Set("BROWSER", "false");
    for (const char* Name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MAILER", "WAYLAND_DISPLAY"})
      Env.Unset(Name);
  }
  void TearDown() override {
    std::error_code Ignored;
    fs::remove_all(Dir, Ignored);
  }

  fs::path Received() const { return Dir / "received"; }

  fs::path Dir;
  TEnvironment Env;
};

const char16_t* const TrickyBody =
    u"Line one & more ? yes # no\rUser: J\u00fcrgen \u00c9l\u00e8ve, \u0141\u00f3d\u017a \\c and \\n stay";

}  // namespace

TEST_F(MailHandOff, TheMailClientGetsExactlyTheSubjectAndBody) {
  const String Subject = u"Quendrick & co? #1";
  EXPECT_EQ(SendEmail_MAPI(u"Support", u"support@example.com", u"", u"", Subject, TrickyBody, u"", true), 0);
  const TMailto M = ParseMailto(ReadFile(Received()));
  EXPECT_EQ(M.To, "support@example.com");
  EXPECT_EQ(M.Fields.at("subject"), ToUtf8(Subject));
  EXPECT_EQ(M.Fields.at("body"), ToUtf8(TrickyBody));
  EXPECT_EQ(M.Fields.count("cc"), 0u);
}

TEST_F(MailHandOff, AnAttachmentGoesAlong) {
  const fs::path File = Dir / "report.txt";
  WriteFile(File, "data");
  EXPECT_EQ(SendEmail_MAPI(u"", u"s@example.com", u"", u"", u"Files", u"", FromUtf8(File.string()), true), 0);
  const TMailto M = ParseMailto(ReadFile(Received()));
  EXPECT_EQ(M.Fields.at("body"), "Please see the attached file.");
  EXPECT_EQ(M.Fields.at("attach"), File.string());
}

TEST_F(MailHandOff, AMissingAttachmentIsReported) {
  EXPECT_EQ(SendEmail_MAPI(u"", u"s@example.com", u"", u"", u"Files", u"",
                           FromUtf8((Dir / "missing.txt").string()), true),
            int32_t(MAPI_E_ATTACHMENT_NOT_FOUND));
  EXPECT_FALSE(fs::exists(Received()));
}

TEST_F(MailHandOff, WithoutTheDesktopsMailToolNothingIsShown) {
  Env.Set("PATH", (Dir / "empty").string());
  EXPECT_NE(SendEmail_MAPI(u"", u"s@example.com", u"", u"", u"S", u"B", u"", true), 0);
  EXPECT_FALSE(fs::exists(Received()));
}

TEST_F(MailHandOff, TheShellsMailtoAddressArrivesUnchanged) {
  EXPECT_TRUE(bool(SendEmail_Shell(u"support@example.com", u"Hi &cc=evil@example.com", TrickyBody)));
  const TMailto M = ParseMailto(ReadFile(Received()));
  EXPECT_EQ(M.To, "support@example.com");
  EXPECT_EQ(M.Fields.at("subject"), "Hi &cc=evil@example.com");
  EXPECT_EQ(M.Fields.at("body"), ToUtf8(TrickyBody) + "\r");
  EXPECT_EQ(M.Fields.count("cc"), 0u);
}

TEST_F(MailHandOff, ShellExecuteFileReportsWhatCannotBeOpened) {
  EXPECT_EQ(ShellExecuteFile(0, u"open", FromUtf8((Dir / "missing.xyz").string()), u"", u"", 1), 2);
  EXPECT_EQ(ShellExecuteFile(0, u"print", u"mailto:s@example.com", u"", u"", 1), 31);
}

// Waits up to five seconds for a file that a program started in the background writes.
bool AppearsSoon(const fs::path& P) {
  for (int i = 0; i < 250 && !fs::exists(P); ++i) usleep(20 * 1000);
  usleep(50 * 1000);  // and is written
  return fs::exists(P);
}

TEST_F(MailHandOff, OpeningAScriptWithTheExecuteBitOpensItAndNeverRunsIt) {
  // A text file as it comes from a FAT stick or a network share: every file carries the bit.
  const fs::path Ran = Dir / "ran";
  const fs::path Notes = Dir / "notes.txt";
  WriteFile(Notes, "#!/bin/sh\ntouch '" + Ran.string() + "'\n");
  fs::permissions(Notes, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path Script = Dir / "tool.sh";
  WriteFile(Script, "#!/bin/sh\ntouch '" + Ran.string() + "'\n");
  fs::permissions(Script, fs::perms::owner_all);

  for (const fs::path& File : {Notes, Script}) {
    SCOPED_TRACE(File.string());
    fs::remove(Received());
    EXPECT_GT(ShellExecuteFile(0, u"open", FromUtf8(File.string()), u"--flag", u"", 1), 32);
    ASSERT_TRUE(AppearsSoon(Received()));
    EXPECT_EQ(ReadFile(Received()), File.string());  // the desktop's program for it got the file
  }
  fs::remove(Received());
  ShellOpenFile(FromUtf8(Notes.string()));
  ASSERT_TRUE(AppearsSoon(Received()));
  EXPECT_FALSE(fs::exists(Ran));
}

TEST_F(MailHandOff, ARelativeFileIsLookedUpInTheWorkingDirectory) {
  const fs::path Docs = Dir / "docs";
  WriteFile(Docs / "read me.txt", "hello\n");
  EXPECT_GT(ShellExecuteFile(0, u"", u"read me.txt", u"", FromUtf8(Docs.string()), 1), 32);
  ASSERT_TRUE(AppearsSoon(Received()));
  EXPECT_EQ(ReadFile(Received()), (Docs / "read me.txt").string());
}

TEST_F(MailHandOff, AProgramIsStartedWithItsParametersInItsDirectory) {
  // The counterpart of an .exe: an ELF executable with the execute bit, by full path and by a
  // name relative to the working directory.
  const fs::path Bin = Dir / "bin";
  fs::create_directories(Bin);
  fs::copy_file(ChildProgramPath(), Bin / "child");
  struct {
    String File, Directory;
    const char* Out;
  } Cases[] = {
      {FromUtf8((Bin / "child").string()), u"", "out1"},
      {u"child", FromUtf8(Bin.string()), "out2"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Out);
    const fs::path Out = Dir / C.Out;
    EXPECT_GT(ShellExecuteFile(0, u"open", C.File, FromUtf8("touch \"" + Out.string() + "\" a \"b c\""), C.Directory, 1), 32);
    ASSERT_TRUE(AppearsSoon(Out));
    EXPECT_EQ(ReadFile(Out), "a|b c");
  }
  EXPECT_FALSE(fs::exists(Received()));  // nothing went to the desktop's programs
}

TEST_F(MailHandOff, TheHandOffsOutputStaysOffTheTerminalUnlessItFails) {
  // A handler that talks, then one that is missing: xdg-open's complaint is passed on.
  const fs::path Talker = Dir / "talker.sh";
  WriteFile(Talker, "#!/bin/sh\necho chatter-out; echo chatter-err >&2; printf '%s' \"$1\" > '" + Received().string() + "'\n");
  fs::permissions(Talker, fs::perms::owner_all);
  WriteFile(Dir / "data/applications/qk-open-test.desktop",
            "[Desktop Entry]\nType=Application\nName=Open test\nExec=" + Talker.string() + " %f\nMimeType=text/plain;\n");
  const fs::path Notes = Dir / "notes.txt";
  WriteFile(Notes, "plain\n");

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_GT(ShellExecuteFile(0, u"open", FromUtf8(Notes.string()), u"", u"", 1), 32);
  const bool Handled = AppearsSoon(Received());
  EXPECT_EQ(SendEmail_MAPI(u"", u"s@example.com", u"", u"", u"S", u"B", u"", true), 0);
  std::string Out = testing::internal::GetCapturedStdout(), Err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Out, "");
  EXPECT_EQ(Err, "");

  WriteFile(Dir / "config/mimeapps.list", "[Default Applications]\n");
  fs::remove(Dir / "data/applications/qk-open-test.desktop");
  testing::internal::CaptureStderr();
  EXPECT_LE(ShellExecuteFile(0, u"open", FromUtf8(Notes.string()), u"", u"", 1), 32);
  Err = testing::internal::GetCapturedStderr();
  EXPECT_NE(Err, "");  // the failure is reported with what xdg-open said
}

TEST(MscUtilityPosix, RunAndWaitGivesWindowsErrorCodes) {
  char Template[] = "/tmp/qk-run-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  const fs::path NotProgram = fs::path(Template) / "data.txt";
  WriteFile(NotProgram, "data\n");
  fs::permissions(NotProgram, fs::perms::owner_read | fs::perms::owner_write);
  struct {
    String App;
    uint32_t Code;
  } Cases[] = {
      {FromUtf8((fs::path(Template) / "missing").string()), 2},  // not found
      {FromUtf8((fs::path(Template) / "missing" / "x").string()), 2},
      {FromUtf8((NotProgram / "x").string()), 3},             // a file where a folder should be
      {FromUtf8(NotProgram.string()), 5},                      // no execute bit: access denied
      {FromUtf8(Template), 5},                                 // a folder: access denied
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.App));
    uint32_t Code = 0;
    EXPECT_FALSE(bool(RunAndWait(C.App, QuoteCommandLineArg(C.App), 0, Code)));
    EXPECT_EQ(Code, C.Code);
  }
  fs::remove_all(Template);
}

TEST(MscUtilityPosix, RunAndCaptureKeepsACharacterCutBetweenTwoChunks) {
  // 2399 bytes, then a two-byte character across the 2400-byte boundary, and more after it.
  const std::string Filler(2399, 'x');
  const String Text = FromUtf8(Filler + "\xC3\xA9" + "\xE2\x82\xAC" + Filler + "\xF0\x9F\x98\x80");
  std::vector<String> Chunks;
  RunAndCapture(ChildProgram(), u"text " + Text, [&Chunks](const String& S) { Chunks.push_back(S); });
  String All;
  for (const String& S : Chunks) All += S;
  EXPECT_EQ(All, Text);
  EXPECT_EQ(All.find(u'\uFFFD'), String::npos);
}

TEST(MscUtilityPosix, RunAndCaptureReturnsWhenTheProgramEndsEvenIfItsChildKeepsThePipe) {
  // The shell leaves a sleeper behind that holds the pipe open; waiting for the pipe's end would
  // wait for the sleeper.
  String Out;
  RunAndCapture(u"/bin/sh", u"-c \"sleep 60 & echo $!\"", [&Out](const String& S) { Out += S; });
  const pid_t Sleeper = pid_t(StrToIntDef(Trim(Out), 0));
  ASSERT_GT(Sleeper, 0) << ToUtf8(Out);
  EXPECT_EQ(kill(Sleeper, 0), 0);  // still running: the capture did not wait for it
  kill(Sleeper, SIGKILL);
}
