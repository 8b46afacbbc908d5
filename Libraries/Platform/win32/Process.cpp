#include "Platform/Process.h"

#include <windows.h>

namespace {

const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

// Closes a handle on every way out.
class THandle {
public:
  explicit THandle(HANDLE H = nullptr) : FH(H) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }
  HANDLE Get() const { return FH; }
  HANDLE* Put() { Close(); return &FH; }
  void Close() {
    if (FH && FH != INVALID_HANDLE_VALUE) CloseHandle(FH);
    FH = nullptr;
  }

private:
  HANDLE FH;
};

// Console programs write in the OEM code page. A double-byte character cut between two reads is
// kept for the next one, and so is a UTF-8 sequence where the OEM code page is UTF-8.
class TOemChunker {
public:
  explicit TOemChunker(const std::function<void(const String&)>& OnText)
      : FOnText(OnText), FCodePage(GetOEMCP()) {}

  void Add(const char* Bytes, size_t Count) {
    FPending.append(Bytes, Count);
    const size_t Complete = CompleteLength();
    if (Complete == 0) return;
    Emit(FPending.substr(0, Complete));
    FPending.erase(0, Complete);
  }

  void Finish() {
    if (!FPending.empty()) Emit(FPending);
    FPending.clear();
  }

private:
  size_t CompleteLength() const {
    if (FCodePage == CP_UTF8) return detail::Utf8CompleteLength(FPending);
    size_t i = 0;
    while (i < FPending.size())
      i += IsDBCSLeadByteEx(FCodePage, BYTE(FPending[i])) ? 2 : 1;
    return i > FPending.size() ? FPending.size() - 1 : FPending.size();
  }

  void Emit(const std::string& Bytes) {
    int n = MultiByteToWideChar(FCodePage, 0, Bytes.data(), int(Bytes.size()), nullptr, 0);
    String Text(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0)
      MultiByteToWideChar(FCodePage, 0, Bytes.data(), int(Bytes.size()),
                          reinterpret_cast<wchar_t*>(Text.data()), n);
    if (FOnText && !Text.empty()) FOnText(Text);
  }

  const std::function<void(const String&)>& FOnText;
  UINT FCodePage;
  std::string FPending;
};

// Reads what the pipe holds now, in chunks of at most ChunkSize bytes. False once the pipe has
// no writer left and is empty.
bool DrainPipe(HANDLE Pipe, std::vector<char>& Buf, size_t ChunkSize, TOemChunker& Chunker) {
  for (;;) {
    DWORD Available = 0;
    if (!PeekNamedPipe(Pipe, nullptr, 0, nullptr, &Available, nullptr)) return false;
    if (Available == 0) return true;
    DWORD Got = 0;
    DWORD Want = DWORD(Available < ChunkSize ? Available : ChunkSize);
    if (!ReadFile(Pipe, Buf.data(), Want, &Got, nullptr)) return false;
    Chunker.Add(Buf.data(), Got);
  }
}

}  // namespace

bool ProcessRunAndWait(const String& ApplicationPath, const String& CommandLine,
                       uint16_t ShowWindow, uint32_t& ExitCodeOrError) {
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  Si.dwFlags = STARTF_USESHOWWINDOW;
  Si.wShowWindow = ShowWindow;
  // CreateProcessW may write into the command line, so it gets a private copy.
  std::wstring Line(reinterpret_cast<const wchar_t*>(CommandLine.c_str()), CommandLine.size());
  PROCESS_INFORMATION Pi{};
  // An empty application path means "take the program from the command line": no name at all.
  if (!CreateProcessW(ApplicationPath.empty() ? nullptr : W(ApplicationPath), Line.data(), nullptr,
                      nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, nullptr, nullptr,
                      &Si, &Pi)) {
    ExitCodeOrError = GetLastError();
    return false;
  }
  THandle Process(Pi.hProcess), Thread(Pi.hThread);
  WaitForSingleObject(Process.Get(), INFINITE);
  DWORD Code = 0;
  GetExitCodeProcess(Process.Get(), &Code);
  ExitCodeOrError = Code;
  return true;
}

void ProcessRunAndCapture(const String& CommandLine, size_t ChunkSize,
                          const std::function<void(const String&)>& OnText) {
  if (ChunkSize == 0) return;
  SECURITY_ATTRIBUTES Sa{};
  Sa.nLength = sizeof Sa;
  Sa.bInheritHandle = TRUE;
  THandle ReadEnd, WriteEnd;
  if (!CreatePipe(ReadEnd.Put(), WriteEnd.Put(), &Sa, 0)) return;
  // The program gets the write end only; its input is the null device, never its own output.
  SetHandleInformation(ReadEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  THandle NullIn(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa,
                             OPEN_EXISTING, 0, nullptr));
  if (NullIn.Get() == INVALID_HANDLE_VALUE) return;

  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  Si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  Si.wShowWindow = SW_HIDE;
  Si.hStdInput = NullIn.Get();
  Si.hStdOutput = WriteEnd.Get();
  Si.hStdError = WriteEnd.Get();
  std::wstring Line(reinterpret_cast<const wchar_t*>(CommandLine.c_str()), CommandLine.size());
  PROCESS_INFORMATION Pi{};
  if (!CreateProcessW(nullptr, Line.data(), &Sa, &Sa, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                      &Si, &Pi))
    return;
  THandle Process(Pi.hProcess), Thread(Pi.hThread);
  // Only the program holds the write end now, so its end shows as the end of the pipe.
  WriteEnd.Close();
  NullIn.Close();

  std::vector<char> Buf(ChunkSize + 1);
  TOemChunker Chunker(OnText);
  bool PipeOpen = true;
  for (;;) {
    bool Ended = WaitForSingleObject(Process.Get(), PipeOpen ? 100 : INFINITE) != WAIT_TIMEOUT;
    // What the program wrote before it ended is in the pipe; a process it left behind may keep
    // the pipe open, so after the end take what is there and do not wait for more.
    if (PipeOpen) PipeOpen = DrainPipe(ReadEnd.Get(), Buf, ChunkSize, Chunker);
    if (Ended) break;
  }
  Chunker.Finish();
}
