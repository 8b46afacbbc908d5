// The Linux utility end to end: without a display, whatever the environment promises, it prints
// the two lines of the mail body, says why in one line on standard error, and exits 0; --print
// and --json answer scripts.
#include "Platform/ProgramInfo.h"
#include "Report.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ExitCode stays -1 when the program could not be started.
struct TRun {
  int ExitCode = -1;
  std::string Out, Err;
};

// Runs the built utility with Env (as for env(1): "-u NAME" or "NAME=value" words) and Args.
TRun RunQuendrick(const std::string& Env, const std::string& Args) {
  // The utility is found relative to the test program's own folder, in ../app.
  std::string Exe = ToUtf8(ProgramFilePath());
  Exe = Exe.substr(0, Exe.find_last_of('/') + 1) + "../app/Quendrick";
  // mkstemp only reserves a unique name. The descriptor is closed at once and the shell
  // redirection reopens the file.
  char ErrFile[] = "/tmp/qk-quendrick-err-XXXXXX";
  const int Fd = mkstemp(ErrFile);
  EXPECT_GE(Fd, 0);
  close(Fd);
  // Env words go to env(1) unquoted. The program path and the error file are single-quoted so that
  // spaces in them survive the shell.
  const std::string Command = "env " + Env + " '" + Exe + "' " + Args + " 2>'" + ErrFile + "'";
  TRun R;
  FILE* P = popen(Command.c_str(), "r");
  EXPECT_NE(P, nullptr);
  if (!P) return R;
  char Buf[256];
  while (size_t n = fread(Buf, 1, sizeof Buf, P)) R.Out.append(Buf, n);
  const int Status = pclose(P);
  // A signal death is mapped as a shell would, 128 plus the signal number, so an abort appears as
  // 134.
  R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  std::ifstream E(ErrFile);
  std::stringstream S;
  S << E.rdbuf();
  R.Err = S.str();
  unlink(ErrFile);
  return R;
}

// The expected text is built in-process from the same user name and identifier the utility reads.
std::string ExpectedLines() {
  return PrintReportText(WinFileManager->CurrentUserName(), WinFileManager->GetHDDSerialNumber01(u'C', true));
}

size_t LineCount(const std::string& S) { return size_t(std::count(S.begin(), S.end(), '\n')); }

// Removes every variable that could point the utility at a display.
constexpr const char* NoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

}  // namespace

// Each case names a display or platform that cannot be reached. The utility must still print the
// report and exit normally.
TEST(QuendrickNoDisplay, PrintsTheUserNameAndTheIdentifierWhateverTheEnvironmentPromises) {
  const char* Cases[] = {
      NoDisplay,
      "-u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=qk-no-such-wayland-display",
      "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb",
      "-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4321",
      "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=qk-no-such-platform",
  };
  for (const char* Env : Cases) {
    SCOPED_TRACE(Env);
    const TRun R = RunQuendrick(Env, "");
    EXPECT_EQ(R.ExitCode, 0);  // never Qt's abort (134)
    EXPECT_EQ(R.Out, ExpectedLines());
    // rfind with a start position of 0 only matches at the beginning, so a result of 0 means the
    // error text starts with the message.
    EXPECT_EQ(R.Err.rfind("Quendrick: no display", 0), 0u) << R.Err;
    EXPECT_EQ(LineCount(R.Err), 1u) << R.Err;
  }
}

TEST(QuendrickReport, PrintAndJson) {
  const TRun Print = RunQuendrick(NoDisplay, "--print");
  EXPECT_EQ(Print.ExitCode, 0);
  EXPECT_EQ(Print.Out, ExpectedLines());
  EXPECT_EQ(Print.Err, "");

  const TRun Json = RunQuendrick(NoDisplay, "--json");
  EXPECT_EQ(Json.ExitCode, 0);
  EXPECT_EQ(Json.Err, "");
  EXPECT_EQ(Json.Out.rfind("{\n  \"userName\": " + JsonString(WinFileManager->CurrentUserName()) +
                               ",\n  \"identifier\": " + JsonString(WinFileManager->GetHDDSerialNumber01(u'C', true)) +
                               ",\n  \"volumes\": [\n    {\"Description\": ",
                           0),
            0u)
      << Json.Out;
  EXPECT_NE(Json.Out.find("\"DriveLetter\": \"C:\""), std::string::npos) << Json.Out;
  // The JSON output must end with the closing brace and a newline.
  EXPECT_EQ(Json.Out.substr(Json.Out.size() - 2), "}\n");

  const TRun Both = RunQuendrick(NoDisplay, "--print --json");
  // Asking for both outputs is a usage error: exit code 2, nothing on standard output and a
  // one-line explanation.
  EXPECT_EQ(Both.ExitCode, 2);
  EXPECT_EQ(Both.Out, "");
  EXPECT_EQ(LineCount(Both.Err), 1u) << Both.Err;
}
