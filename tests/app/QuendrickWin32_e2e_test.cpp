// The Windows utility end to end: started as a user starts it, its window appears with both
// fields filled and the hidden button hidden, and closing it ends the program cleanly; --print
// and --json answer scripts on standard output.
#include "DisplaySupport.h"
#include "Main.h"
#include "Platform/ProgramInfo.h"
#include "Report.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"
#include "win32/Win32Form1View.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

String QuendrickPath() {
  String Exe = ProgramFilePath();
  return Exe.substr(0, Exe.find_last_of(u"\\/") + 1) + u"..\\app\\Quendrick.exe";
}

String ChildText(HWND Form, TForm1Control C) {
  wchar_t Buf[512] = {};
  LRESULT n = SendMessageW(GetDlgItem(Form, Form1ControlIdBase + C), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(Buf));
  return String(reinterpret_cast<const char16_t*>(Buf), size_t(n));
}

// The started program; ended by force if a test leaves it running, so a failed check never
// leaves a window behind for ctest to wait on.
class TStartedProgram {
public:
  ~TStartedProgram() {
    if (!Pi.hProcess) return;
    if (WaitForSingleObject(Pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(Pi.hProcess, 99);
    CloseHandle(Pi.hThread);
    CloseHandle(Pi.hProcess);
  }
  PROCESS_INFORMATION Pi{};
};

struct TRun {
  DWORD ExitCode = 1;
  std::string Out, Err;
};

std::string ReadAll(HANDLE H) {
  std::string S;
  char Buf[4096];
  DWORD Got = 0;
  while (ReadFile(H, Buf, sizeof Buf, &Got, nullptr) && Got > 0) S.append(Buf, Got);
  return S;
}

// Runs the utility with Args, its output and error read through pipes.
TRun RunQuendrick(const String& Args) {
  TRun R;
  SECURITY_ATTRIBUTES Sa{sizeof Sa, nullptr, TRUE};
  HANDLE OutRead, OutWrite, ErrRead, ErrWrite;
  if (!CreatePipe(&OutRead, &OutWrite, &Sa, 0) || !CreatePipe(&ErrRead, &ErrWrite, &Sa, 0)) return R;
  SetHandleInformation(OutRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ErrRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  Si.dwFlags = STARTF_USESTDHANDLES;
  Si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  Si.hStdOutput = OutWrite;
  Si.hStdError = ErrWrite;
  String Line = u"Quendrick.exe " + Args;
  TStartedProgram P;
  const BOOL Started = CreateProcessW(reinterpret_cast<const wchar_t*>(QuendrickPath().c_str()),
                                      reinterpret_cast<wchar_t*>(Line.data()), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &Si, &P.Pi);
  CloseHandle(OutWrite);
  CloseHandle(ErrWrite);
  EXPECT_TRUE(Started);
  if (Started) {
    R.Out = ReadAll(OutRead);  // the pipes end when the program does
    R.Err = ReadAll(ErrRead);
    EXPECT_EQ(WaitForSingleObject(P.Pi.hProcess, 20000), WAIT_OBJECT_0);
    GetExitCodeProcess(P.Pi.hProcess, &R.ExitCode);
  }
  CloseHandle(OutRead);
  CloseHandle(ErrRead);
  return R;
}

}  // namespace

TEST(QuendrickWin32, StartsShowsBothValuesAndClosesCleanly) {
  QK_SKIP_WITHOUT_DISPLAY();
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  TStartedProgram P;
  const String Exe = QuendrickPath();
  ASSERT_TRUE(CreateProcessW(reinterpret_cast<const wchar_t*>(Exe.c_str()), nullptr, nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &Si, &P.Pi))
      << ToUtf8(Exe);

  HWND Form = nullptr;
  for (int i = 0; i < 200 && !(Form && IsWindowVisible(Form) && !ChildText(Form, edHddSn).empty()); ++i) {
    Sleep(50);
    Form = FindWindowW(L"TForm1", L"Form1");
  }
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(ChildText(Form, edUserName), WinFileManager->CurrentUserName());
  EXPECT_EQ(ChildText(Form, edHddSn), WinFileManager->GetHDDSerialNumber01(u'C', true));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(Form, Form1ControlIdBase + btnDeviceInfo)));
  RECT Client;
  GetClientRect(Form, &Client);
  EXPECT_EQ(Client.right, Form1ClientWidth);
  EXPECT_EQ(Client.bottom, Form1ClientHeight);

  PostMessageW(Form, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(P.Pi.hProcess, 20000), WAIT_OBJECT_0);
  DWORD Code = 1;
  GetExitCodeProcess(P.Pi.hProcess, &Code);
  EXPECT_EQ(Code, 0u);
}

TEST(QuendrickWin32, PrintAndJson) {
  const String User = WinFileManager->CurrentUserName(), HddSn = WinFileManager->GetHDDSerialNumber01(u'C', true);
  const TRun Print = RunQuendrick(u"--print");
  EXPECT_EQ(Print.ExitCode, 0u);
  EXPECT_EQ(Print.Out, PrintReportText(User, HddSn));
  EXPECT_EQ(Print.Err, "");

  const TRun Json = RunQuendrick(u"--json");
  EXPECT_EQ(Json.ExitCode, 0u) << Json.Err;
  EXPECT_EQ(Json.Out.rfind("{\n  \"userName\": " + JsonString(User) + ",\n  \"identifier\": " + JsonString(HddSn) +
                               ",\n  \"volumes\": [",
                           0),
            0u)
      << Json.Out;
  // Wine's management service may list no volume at all; the list is there either way.
  EXPECT_EQ(Json.Out.substr(Json.Out.size() - 4), "]\n}\n") << Json.Out;

  const TRun Both = RunQuendrick(u"--json --print");
  EXPECT_EQ(Both.ExitCode, 2u);
  EXPECT_EQ(Both.Out, "");
  EXPECT_NE(Both.Err.find("--print and --json"), std::string::npos) << Both.Err;
}
