// The Windows utility end to end: started as a user starts it, its window appears with both
// fields filled and the hidden button hidden, and closing it ends the program cleanly.
#include "Main.h"
#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"
#include "win32/Win32Form1View.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

String ChildText(HWND Form, TForm1Control C) {
  wchar_t Buf[512] = {};
  LRESULT n = SendMessageW(GetDlgItem(Form, Form1ControlIdBase + C), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(Buf));
  return String(reinterpret_cast<const char16_t*>(Buf), size_t(n));
}

}  // namespace

TEST(QuendrickWin32, StartsShowsBothValuesAndClosesCleanly) {
  String Exe = ProgramFilePath();
  Exe = Exe.substr(0, Exe.find_last_of(u"\\/") + 1) + u"..\\app\\Quendrick.exe";
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  PROCESS_INFORMATION Pi{};
  ASSERT_TRUE(CreateProcessW(reinterpret_cast<const wchar_t*>(Exe.c_str()), nullptr, nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &Si, &Pi))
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
  ASSERT_EQ(WaitForSingleObject(Pi.hProcess, 20000), WAIT_OBJECT_0);
  DWORD Code = 1;
  GetExitCodeProcess(Pi.hProcess, &Code);
  EXPECT_EQ(Code, 0u);
  CloseHandle(Pi.hThread);
  CloseHandle(Pi.hProcess);
}
