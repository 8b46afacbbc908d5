#include "Views.h"

#include "qt/QtDialogs.h"

#include <QApplication>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::unique_ptr<QApplication> App;
TQtDialogs Dialogs;

}  // namespace

void InitViewToolkit(int& argc, char** argv) {
  if (!QApplication::instance()) App = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quendrick"));
  SetDialogToolkit(&Dialogs);
}

void DoneViewToolkit() {
  SetDialogToolkit(nullptr);
  App.reset();
}

namespace {

// How long the probe may take to reach a display before it counts as unreachable.
constexpr int DisplayProbeTimeoutMs = 10000;

std::string EnvText(const char* Name) {
  const char* V = std::getenv(Name);
  return V ? V : "";
}

}  // namespace

// Qt ends the whole process (abort) when no platform plugin can start, whatever the reason: no
// X server behind DISPLAY, a dead Wayland socket, a QT_QPA_PLATFORM that names a missing plugin.
// So a child process brings up Qt's platform first; only when that worked does this process.
bool DisplayAvailable(int argc, char** argv, std::string& Reason) {
  const std::string Platform = EnvText("QT_QPA_PLATFORM"), Wayland = EnvText("WAYLAND_DISPLAY"),
                    Display = EnvText("DISPLAY");
  bool PlatformArg = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) PlatformArg = true;
  if (Platform.empty() && Wayland.empty() && Display.empty() && !PlatformArg) {
    Reason = "no display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set";
    return false;
  }
  std::fflush(nullptr);
  const pid_t Pid = fork();
  if (Pid < 0) {
    Reason = std::string("no display: cannot test the display (") + std::strerror(errno) + ")";
    return false;
  }
  if (Pid == 0) {
    // Qt's own complaints would only repeat the one-line reason below.
    const int Null = open("/dev/null", O_WRONLY);
    if (Null >= 0) {
      dup2(Null, STDOUT_FILENO);
      dup2(Null, STDERR_FILENO);
    }
    int Argc = argc;
    new QGuiApplication(Argc, argv);  // does not come back when the platform cannot start
    _exit(0);
  }
  int Status = 0;
  bool Ended = false;
  for (int Waited = 0; Waited < DisplayProbeTimeoutMs; Waited += 10) {
    const pid_t Done = waitpid(Pid, &Status, WNOHANG);
    if (Done == Pid || (Done < 0 && errno != EINTR)) {
      Ended = Done == Pid;
      break;
    }
    usleep(10 * 1000);
  }
  if (!Ended) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
    Reason = "no display: the display did not answer in time";
    return false;
  }
  if (WIFEXITED(Status) && WEXITSTATUS(Status) == 0) return true;
  Reason = "no display: Qt could not start a platform (QT_QPA_PLATFORM=\"" + Platform + "\", WAYLAND_DISPLAY=\"" +
           Wayland + "\", DISPLAY=\"" + Display + "\")";
  return false;
}

void WriteConsoleText(bool ToStdErr, const std::string& Utf8) {
  std::FILE* F = ToStdErr ? stderr : stdout;
  std::fwrite(Utf8.data(), 1, Utf8.size(), F);
  std::fflush(F);
}
