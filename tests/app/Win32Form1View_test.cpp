// The Win32 main window under a real window system (Wine in the tests): the controls as
// designed, both fields filled once the window shows, the buttons answering clicks.
#include "DisplaySupport.h"
#include "Form1TestSupport.h"
#include "Main.h"
#include "Runtime/SysString.h"
#include "win32/Win32Form1View.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// Takes every waiting message off the queue without blocking. This way painting, clicks and the
// fill that runs on showing are all done before the next check reads the controls.
void PumpMessages() {
  MSG Msg;
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

// The text is cut at 511 characters because the buffer of 512 also holds the terminator. The
// wchar_t buffer is read as char16_t, since both are 16 bits on Windows.
String TextOf(HWND Wnd) {
  wchar_t Buf[512] = {};
  int n = GetWindowTextW(Wnd, Buf, 512);
  return String(reinterpret_cast<const char16_t*>(Buf), size_t(n));
}

// The name is upper-cased so that the comparison doesn't depend on how the window system cases a
// class name, for example "Edit" against "EDIT".
String ClassOf(HWND Wnd) {
  wchar_t Buf[64] = {};
  int n = GetClassNameW(Wnd, Buf, 64);
  return UpperCase(String(reinterpret_cast<const char16_t*>(Buf), size_t(n)));
}

// The window's picture, as the screen shows it, as a 24-bit BMP file.
void SaveScreenshot(HWND Wnd, const char* Path) {
  // The window rectangle is in screen coordinates and includes the frame and caption, so the whole
  // window is captured.
  RECT R;
  GetWindowRect(Wnd, &R);
  const int W = R.right - R.left, H = R.bottom - R.top;
  HDC Screen = GetDC(nullptr);
  HDC Mem = CreateCompatibleDC(Screen);
  HBITMAP Bmp = CreateCompatibleBitmap(Screen, W, H);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  // What the screen shows there (PrintWindow leaves the children out under Wine).
  BitBlt(Mem, 0, 0, W, H, Screen, R.left, R.top, SRCCOPY);
  // A positive height makes the DIB bottom-up, which is the row order a BMP file stores. The
  // pixels are 24 bits and uncompressed.
  BITMAPINFOHEADER Bi{sizeof(BITMAPINFOHEADER), W, H, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Rows are padded to a multiple of 4 bytes; for example, a width of 525 gives 1575 bytes, stored
  // as 1576.
  const int Stride = ((W * 3 + 3) / 4) * 4;
  std::vector<char> Pixels(size_t(Stride) * size_t(H));
  GetDIBits(Mem, Bmp, 0, UINT(H), Pixels.data(), reinterpret_cast<BITMAPINFO*>(&Bi), DIB_RGB_COLORS);
  // 0x4D42 is "BM" in little-endian order. The pixel data starts right after the two headers.
  BITMAPFILEHEADER Bf{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof Bi + Pixels.size()), 0, 0,
                      DWORD(sizeof(BITMAPFILEHEADER) + sizeof Bi)};
  std::ofstream F(Path, std::ios::binary);
  F.write(reinterpret_cast<const char*>(&Bf), sizeof Bf);
  F.write(reinterpret_cast<const char*>(&Bi), sizeof Bi);
  F.write(Pixels.data(), std::streamsize(Pixels.size()));
  // The old bitmap is selected back into the DC before the bitmap is deleted, so the bitmap is no
  // longer in the DC when it goes.
  SelectObject(Mem, Old);
  DeleteObject(Bmp);
  DeleteDC(Mem);
  ReleaseDC(nullptr, Screen);
}

}  // namespace

TEST(Win32Form1View, TheWindowAsDesignedFilledWhenShownAndClickable) {
  QK_SKIP_WITHOUT_DISPLAY();
  Win32Form1View View;
  std::vector<String> Bodies;
  // The scripted services record each mail body in Bodies and hand the two given lines back as the
  // device information.
  TForm1 Form(View, ScriptedForm1Services(Bodies, {u"Description     Local Fixed Disk", u"Name            C:\\"}));
  View.Bind(Form);
  Form.FormCreate(&View);

  EXPECT_EQ(TextOf(View.Handle()), u"Form1");
  RECT Client;
  GetClientRect(View.Handle(), &Client);
  EXPECT_EQ(Client.right - Client.left, 518);
  EXPECT_EQ(Client.bottom - Client.top, 126);
  // This table is indexed by each design's Control value, not by its position in Form1Controls.
  const char16_t* Classes[] = {u"STATIC", u"STATIC", u"EDIT", u"EDIT", u"BUTTON", u"BUTTON", u"BUTTON", u"EDIT"};
  for (const TControlDesign& Design : Form1Controls) {
    HWND C = View.Control(Design.Control);
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(ClassOf(C), Classes[Design.Control]) << ToUtf8(Design.Name);
    RECT R;
    GetWindowRect(C, &R);
    // The two corners are mapped from screen coordinates into the main window's client
    // coordinates, the frame in which the design gives its positions.
    MapWindowPoints(HWND_DESKTOP, View.Handle(), reinterpret_cast<POINT*>(&R), 2);
    EXPECT_EQ((std::array{R.left, R.top, R.bottom - R.top}), (std::array<LONG, 3>{Design.Left, Design.Top, Design.Height}))
        << ToUtf8(Design.Name);
    if (Design.Kind == ckLabel) {  // sized to its text in whatever face stands in for Tahoma
      EXPECT_GE(R.right - R.left, Design.Width) << ToUtf8(Design.Name);
    } else {
      EXPECT_EQ(R.right - R.left, Design.Width) << ToUtf8(Design.Name);
    }
    // Edit boxes are read-only and start empty, so their text is checked after the window shows
    // and not against a caption.
    if (Design.Kind == ckEdit) {
      EXPECT_NE(GetWindowLongW(C, GWL_STYLE) & ES_READONLY, 0) << ToUtf8(Design.Name);
    } else {
      EXPECT_EQ(TextOf(C), Design.Caption) << ToUtf8(Design.Name);
    }
  }
  EXPECT_FALSE(IsWindowVisible(View.Control(btnDeviceInfo)));

  ShowWindow(View.Handle(), SW_SHOWNORMAL);
  UpdateWindow(View.Handle());
  PumpMessages();
  EXPECT_EQ(TextOf(View.Control(edUserName)), u"alice");  // filled without a click
  EXPECT_EQ(TextOf(View.Control(edHddSn)), u"0A1B2C3D_169552957");
  for (int i = 0; i < 20; ++i) {  // let the window system map and paint the window
    Sleep(10);
    PumpMessages();
  }
  SaveScreenshot(View.Handle(), "Form1-win32.bmp");

  SendMessageW(View.Control(btnEmailTo), BM_CLICK, 0, 0);
  PumpMessages();
  ASSERT_EQ(Bodies.size(), 1u);
  // The mail body joins its lines with a single CR and has no final line end, unlike the text of
  // the print report.
  EXPECT_EQ(Bodies[0], u"User Name : alice,\rHDD Sn : 0A1B2C3D_169552957");

  // The handler is called directly because its button stays hidden.
  Form.btnDeviceInfoClick(&View);
  PumpMessages();
  // The memo holds the device information lines joined by CR LF.
  EXPECT_EQ(TextOf(View.Control(Memo1)), u"Description     Local Fixed Disk\r\nName            C:\\");
  // Showing the device information grows the window to Form1DeviceInfoHeight, and the memo gets a
  // height greater than zero.
  EXPECT_EQ(View.OuterHeight(), Form1DeviceInfoHeight);
  RECT Memo;
  GetWindowRect(View.Control(Memo1), &Memo);
  EXPECT_GT(Memo.bottom - Memo.top, 0);
}
