/*
 * Builds the main window from the Form1Controls table, one child window per entry, and forwards
 * its button clicks, shortcut and first show to the bound TForm1 through DispatchFormEvent.
 * WM_SIZE re-places every child by its anchors. Win32AppToolkit drives the entry sequence in
 * order: Initialize, CreateMainView, BindMainForm, Run, then Destroy, which its destructor also
 * calls. BindMainForm and Run dereference the view, so they need CreateMainView first; until Bind,
 * clicks and the first show are passed on to default handling.
 */
#include "win32/Win32Form1View.h"

#include "Views.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr wchar_t WindowClass[] = L"TForm1";

const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }
const wchar_t* W(const char16_t* S) { return reinterpret_cast<const wchar_t*>(S); }

String TextOf(HWND Wnd) {
  int Len = GetWindowTextLengthW(Wnd);
  // One extra unit for the terminating null; Got below 0 or equal to 0 yields an empty String.
  std::wstring Buf(size_t(Len) + 1, L'\0');
  int Got = GetWindowTextW(Wnd, Buf.data(), Len + 1);
  return String(reinterpret_cast<const char16_t*>(Buf.data()), size_t(Got > 0 ? Got : 0));
}

// The width of a control's text in Font.
int32_t TextWidth(HWND Control, HFONT Font) {
  String Text = TextOf(Control);
  HDC Dc = GetDC(Control);
  // The old font is put back before the DC is released, as GDI requires.
  HGDIOBJ Old = SelectObject(Dc, Font);
  SIZE Size{};
  GetTextExtentPoint32W(Dc, W(Text), int(Text.size()), &Size);
  SelectObject(Dc, Old);
  ReleaseDC(Control, Dc);
  return Size.cx;
}

void RegisterWindowClass() {
  WNDCLASSEXW Wc{};
  Wc.cbSize = sizeof Wc;
  // A second view finds the class already registered and reuses it.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), WindowClass, &Wc)) return;
  // Messages sent during CreateWindowExW, before the view pointer is stored, get default handling.
  Wc.lpfnWndProc = DefWindowProcW;  // replaced per window once it knows its view
  Wc.hInstance = GetModuleHandleW(nullptr);
  Wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // A system colour index plus one is how a class asks for that colour's brush.
  Wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  Wc.lpszClassName = WindowClass;
  RegisterClassExW(&Wc);
}

}  // namespace

Win32Form1View::Win32Form1View() {
  RegisterWindowClass();
  RECT R{0, 0, Form1ClientWidth, Form1ClientHeight};
  const DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // Grows R by the frame, so the client area comes out exactly Form1ClientWidth by
  // Form1ClientHeight.
  AdjustWindowRectEx(&R, Style, FALSE, 0);
  FWnd = CreateWindowExW(0, WindowClass, W(Form1Caption), Style, CW_USEDEFAULT, CW_USEDEFAULT, R.right - R.left,
                         R.bottom - R.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The view pointer is stored before the window procedure is swapped in, so WndProc never sees a
  // null view once it runs.
  SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(FWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WndProc));

  FFont = CreateFontW(Form1FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, W(Form1FontName));
  for (const TControlDesign& S : Form1Controls) {
    const wchar_t* Class = L"STATIC";
    DWORD CStyle = WS_CHILD | WS_VISIBLE;
    DWORD ExStyle = 0;
    switch (S.Kind) {
      case ckLabel: CStyle |= SS_LEFTNOWORDWRAP; break;
      case ckEdit:
        Class = L"EDIT";
        CStyle |= WS_TABSTOP | ES_AUTOHSCROLL | (S.ReadOnly ? ES_READONLY : 0);
        ExStyle = WS_EX_CLIENTEDGE;
        break;
      case ckButton:
        Class = L"BUTTON";
        CStyle |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case ckMemo:
        Class = L"EDIT";
        CStyle |= WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        ExStyle = WS_EX_CLIENTEDGE;
        break;
    }
    HWND C = CreateWindowExW(ExStyle, Class, W(S.Caption), CStyle, S.Left, S.Top, S.Width, S.Height, FWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(Form1ControlIdBase + S.Control)),
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(C, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    // FControls is indexed by the control's enum value, the same value its id adds to
    // Form1ControlIdBase.
    FControls[S.Control] = C;
  }
  PlaceControls();
}

Win32Form1View::~Win32Form1View() {
  if (FWnd) {
    // Cleared first, so messages sent during DestroyWindow go to DefWindowProcW rather than this
    // half-destroyed view.
    SetWindowLongPtrW(FWnd, GWLP_USERDATA, 0);
    DestroyWindow(FWnd);
  }
  // Deleted only after the children using it are gone with the window.
  if (FFont) DeleteObject(FFont);
}

void Win32Form1View::SetOnTaskBar(bool Value) {
  LONG_PTR Ex = GetWindowLongPtrW(FWnd, GWL_EXSTYLE);
  SetWindowLongPtrW(FWnd, GWL_EXSTYLE, Value ? (Ex | WS_EX_APPWINDOW) : (Ex & ~LONG_PTR(WS_EX_APPWINDOW)));
}

bool Win32Form1View::HandleShortcut(const MSG& Msg) {
  // Ctrl+Shift+D runs the hidden "Device Info" command, for support staff.
  if (Msg.message != WM_KEYDOWN || Msg.wParam != 'D' || !FForm) return false;
  // GetKeyState sets its high bit (a negative value) while the key is down, so 0 or above means
  // Ctrl or Shift is up.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_SHIFT) >= 0) return false;
  DispatchFormEvent([this] { FForm->btnDeviceInfoClick(FControls[btnDeviceInfo]); });
  return true;
}

LRESULT CALLBACK Win32Form1View::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* View = reinterpret_cast<Win32Form1View*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  return View ? View->HandleMessage(Msg, WParam, LParam) : DefWindowProcW(Wnd, Msg, WParam, LParam);
}

LRESULT Win32Form1View::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_SIZE:
      PlaceControls();
      return 0;
    case WM_SHOWWINDOW:
      // FShown limits FormShow to the first time the window is shown; later shows go to default
      // handling only.
      if (WParam && !FShown && FForm) {
        FShown = true;
        DispatchFormEvent([this] { FForm->FormShow(FWnd); });
      }
      break;
    case WM_COMMAND:
      if (HIWORD(WParam) == BN_CLICKED && FForm) {
        // An error must not unwind through the system's frames: every handler runs through
        // DispatchFormEvent.
        switch (LOWORD(WParam) - Form1ControlIdBase) {
          case btnGetInfo: DispatchFormEvent([this] { FForm->btnGetInfoClick(FControls[btnGetInfo]); }); return 0;
          case btnEmailTo: DispatchFormEvent([this] { FForm->btnEmailToClick(FControls[btnEmailTo]); }); return 0;
          case btnDeviceInfo:
            DispatchFormEvent([this] { FForm->btnDeviceInfoClick(FControls[btnDeviceInfo]); });
            return 0;
          default: break;
        }
      }
      break;
    case WM_CLOSE:
      // Closing ends the message loop; the window itself goes with the application object.
      ShowWindow(FWnd, SW_HIDE);
      // The zero becomes the WM_QUIT wParam that Run returns.
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(FWnd, Msg, WParam, LParam);
}

void Win32Form1View::PlaceControls() {
  RECT R;
  GetClientRect(FWnd, &R);
  for (const TControlDesign& S : Form1Controls) {
    // Entries whose child window was not created are skipped.
    if (!FControls[S.Control]) continue;
    TControlRect C = AnchoredRect(S, R.right - R.left, R.bottom - R.top);
    // Labels size themselves to their text, so a face wider than Tahoma cuts nothing off.
    if (S.Kind == ckLabel) C.Width = std::max<int32_t>(C.Width, TextWidth(FControls[S.Control], FFont));
    MoveWindow(FControls[S.Control], C.Left, C.Top, C.Width, C.Height, TRUE);
  }
}

String Win32Form1View::ControlText(TForm1Control C) const { return TextOf(FControls[C]); }

void Win32Form1View::SetControlText(TForm1Control C, const String& Text) { SetWindowTextW(FControls[C], W(Text)); }

void Win32Form1View::SetControlVisible(TForm1Control C, bool Visible) {
  ShowWindow(FControls[C], Visible ? SW_SHOW : SW_HIDE);
}

void Win32Form1View::ClearMemo() { SetWindowTextW(FControls[Memo1], L""); }

void Win32Form1View::AppendMemoLine(const String& Line) {
  HWND M = FControls[Memo1];
  // The separator comes only after existing text, so the first line starts at the top; edit
  // controls need "\r\n", not a bare "\n".
  String Add = GetWindowTextLengthW(M) > 0 ? u"\r\n" + Line : Line;
  int End = GetWindowTextLengthW(M);
  // Moving the caret to the end and replacing the empty selection appends without resetting the
  // whole text.
  SendMessageW(M, EM_SETSEL, WPARAM(End), LPARAM(End));
  SendMessageW(M, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(W(Add)));
}

int32_t Win32Form1View::OuterHeight() const {
  RECT R;
  // The window rectangle includes the frame, matching what SetOuterHeight sets.
  GetWindowRect(FWnd, &R);
  return R.bottom - R.top;
}

void Win32Form1View::SetOuterHeight(int32_t Height) {
  RECT R;
  GetWindowRect(FWnd, &R);
  // Keeps the current width and position; only the height changes.
  SetWindowPos(FWnd, nullptr, 0, 0, R.right - R.left, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the toolkit side of the entry sequence ----

void Win32AppToolkit::Initialize() {
  int Argc = 0;
  // The Win32 toolkit takes no command-line arguments, so a zero count and a null argv are passed.
  InitViewToolkit(Argc, nullptr);
  FInitialized = true;
}

void Win32AppToolkit::SetMainFormOnTaskBar(bool Value) { FOnTaskBar = Value; }

IForm1View& Win32AppToolkit::CreateMainView() {
  FView = new Win32Form1View();
  FView->SetOnTaskBar(FOnTaskBar);
  return *FView;
}

void Win32AppToolkit::BindMainForm(TForm1& Form) { FView->Bind(Form); }

int Win32AppToolkit::Run() {
  ShowWindow(FView->Handle(), SW_SHOWNORMAL);
  UpdateWindow(FView->Handle());
  MSG Msg;
  // Stops on WM_QUIT (0) and on error (-1).
  while (GetMessageW(&Msg, nullptr, 0, 0) > 0) {
    // The shortcut is checked first so IsDialogMessageW cannot take its key; IsDialogMessageW
    // gives Tab movement between the WS_TABSTOP children.
    if (FView->HandleShortcut(Msg) || IsDialogMessageW(FView->Handle(), &Msg)) continue;
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
  return int(Msg.wParam);
}

void Win32AppToolkit::Destroy() {
  // FView and FInitialized are reset, so a second call, as from the destructor, does nothing.
  delete FView;
  FView = nullptr;
  if (FInitialized) DoneViewToolkit();
  FInitialized = false;
}

// Arguments are ignored here, for the same reason as in Initialize.
std::unique_ptr<IAppToolkit> CreateAppToolkit(int&, char**) { return std::make_unique<Win32AppToolkit>(); }
