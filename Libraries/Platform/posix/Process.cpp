#include "Platform/Process.h"

#include "Platform/posix/Spawn.h"
#include "Runtime/SysString.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace posix_detail;

namespace {

std::vector<std::string> ToUtf8Args(const std::vector<String>& Args) {
  std::vector<std::string> Out;
  Out.reserve(Args.size());
  for (const String& A : Args) Out.push_back(ToUtf8(A));
  return Out;
}

// Owns one file descriptor.
class TFd {
public:
  explicit TFd(int Fd = -1) : FFd(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Close(); }
  int Get() const { return FFd; }
  void Close() {
    if (FFd >= 0) close(FFd);
    FFd = -1;
  }

private:
  int FFd;
};

// Turns the bytes of the pipe into text chunks, keeping a character cut between two reads whole.
class TUtf8Chunker {
public:
  explicit TUtf8Chunker(const std::function<void(const String&)>& OnText) : FOnText(OnText) {}

  void Add(const char* Bytes, size_t Count) {
    FPending.append(Bytes, Count);
    const size_t Complete = detail::Utf8CompleteLength(FPending);
    if (Complete == 0) return;
    const String Text = FromUtf8(std::string_view(FPending).substr(0, Complete));
    FPending.erase(0, Complete);
    if (FOnText && !Text.empty()) FOnText(Text);
  }

  // A sequence still cut off when the program has ended is passed on as it is (as U+FFFD).
  void Finish() {
    if (FPending.empty()) return;
    const String Text = FromUtf8(FPending);
    FPending.clear();
    if (FOnText) FOnText(Text);
  }

private:
  const std::function<void(const String&)>& FOnText;
  std::string FPending;
};

enum class TDrain { More, Empty, Closed };

// Reads what is pending now, in chunks of at most ChunkSize bytes, without blocking.
TDrain DrainPipe(int Fd, std::vector<char>& Buf, size_t ChunkSize, TUtf8Chunker& Chunker) {
  for (;;) {
    ssize_t Got = read(Fd, Buf.data(), ChunkSize);
    if (Got > 0) {
      Chunker.Add(Buf.data(), size_t(Got));
      continue;
    }
    if (Got == 0) return TDrain::Closed;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? TDrain::Empty : TDrain::Closed;
  }
}

}  // namespace

uint32_t SystemErrorCodeOfErrno(int Errno) {
  switch (Errno) {
    case 0: return 0;
    case ENOENT: return 2;         // ERROR_FILE_NOT_FOUND
    case ENOTDIR: return 3;        // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
    case EISDIR: return 5;         // ERROR_ACCESS_DENIED
    case ENOMEM: return 8;         // ERROR_NOT_ENOUGH_MEMORY
    case ETXTBSY: return 32;       // ERROR_SHARING_VIOLATION
    case ENOEXEC: return 193;      // ERROR_BAD_EXE_FORMAT
    case ENAMETOOLONG: return 206; // ERROR_FILENAME_EXCED_RANGE
    default: return ErrnoErrorCodeBase | uint32_t(Errno);
  }
}

bool ProcessRunAndWait(const String& ApplicationPath, const String& CommandLine,
                       uint16_t /*ShowWindow: no windows to show here*/, uint32_t& ExitCodeOrError) {
  std::vector<std::string> Argv = ToUtf8Args(SplitCommandLine(CommandLine));
  std::string Program;
  TSpawnOptions Options;
  if (!ApplicationPath.empty()) {
    Program = ToUtf8(ApplicationPath);
    if (Argv.empty()) Argv.push_back(Program);
  } else {
    if (!Argv.empty()) Program = Argv[0];
    Options.SearchPath = true;
  }
  int Error = 0;
  std::optional<pid_t> Pid = Spawn(Program, Argv, Options, Error);
  if (!Pid) {
    ExitCodeOrError = SystemErrorCodeOfErrno(Error);
    return false;
  }
  ExitCodeOrError = uint32_t(WaitForExit(*Pid));
  return true;
}

void ProcessRunAndCapture(const String& CommandLine, size_t ChunkSize,
                          const std::function<void(const String&)>& OnText) {
  if (ChunkSize == 0) return;
  const std::vector<std::string> Argv = ToUtf8Args(SplitCommandLine(CommandLine));
  if (Argv.empty()) return;

  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) return;
  TFd ReadEnd(Fds[0]), WriteEnd(Fds[1]);

  TSpawnOptions Options;
  Options.SearchPath = true;
  Options.NullStdIn = true;  // the program must never read the pipe it writes to
  Options.StdOut = WriteEnd.Get();
  Options.StdErr = WriteEnd.Get();
  int Error = 0;
  std::optional<pid_t> Pid = Spawn(Argv[0], Argv, Options, Error);
  if (!Pid) return;
  // Only the program holds the write end now, so its end shows as the end of the pipe.
  WriteEnd.Close();
  fcntl(ReadEnd.Get(), F_SETFL, fcntl(ReadEnd.Get(), F_GETFL) | O_NONBLOCK);

  std::vector<char> Buf(ChunkSize);
  TUtf8Chunker Chunker(OnText);
  bool PipeOpen = true;
  for (;;) {
    if (PipeOpen) {
      pollfd P{ReadEnd.Get(), POLLIN, 0};
      poll(&P, 1, 100);
      PipeOpen = DrainPipe(ReadEnd.Get(), Buf, ChunkSize, Chunker) != TDrain::Closed;
    }
    int Status = 0;
    pid_t Done = waitpid(*Pid, &Status, PipeOpen ? WNOHANG : 0);
    if (Done == *Pid || (Done < 0 && errno != EINTR)) break;
  }
  // What the program wrote before it ended is in the pipe; a process it left behind may keep
  // the pipe open, so take what is there and do not wait for more.
  if (PipeOpen) DrainPipe(ReadEnd.Get(), Buf, ChunkSize, Chunker);
  Chunker.Finish();
}
