// The main window in plain Win32: the controls of Form1Controls at their places, kept there by
// their anchors when the window changes size.
#pragma once

#include "EntrySequence.h"
#include "Main.h"

#include <windows.h>

#include <array>

// The child-window identifier of a control is this base plus its TForm1Control value.
constexpr int Form1ControlIdBase = 100;

class Win32Form1View : public IForm1View {
public:
  Win32Form1View();
  ~Win32Form1View() override;
  Win32Form1View(const Win32Form1View&) = delete;
  Win32Form1View& operator=(const Win32Form1View&) = delete;

  void Bind(TForm1& Form) { FForm = &Form; }
  HWND Handle() const { return FWnd; }
  HWND Control(TForm1Control C) const { return FControls[C]; }
  void SetOnTaskBar(bool Value);
  // Handles the keyboard shortcut of the hidden command; true when Msg was it.
  bool HandleShortcut(const MSG& Msg);

  String ControlText(TForm1Control Control) const override;
  void SetControlText(TForm1Control Control, const String& Text) override;
  void SetControlVisible(TForm1Control Control, bool Visible) override;
  void ClearMemo() override;
  void AppendMemoLine(const String& Line) override;
  int32_t OuterHeight() const override;
  void SetOuterHeight(int32_t Height) override;

private:
  HWND FWnd = nullptr;
  HFONT FFont = nullptr;
  std::array<HWND, Form1ControlCount> FControls{};
  TForm1* FForm = nullptr;
  bool FShown = false;

  static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
  void PlaceControls();
};

// The Win32 side of the entry sequence.
class Win32AppToolkit : public IAppToolkit {
public:
  ~Win32AppToolkit() override { Destroy(); }
  void Initialize() override;
  void SetMainFormOnTaskBar(bool Value) override;
  IForm1View& CreateMainView() override;
  void BindMainForm(TForm1& Form) override;
  int Run() override;
  void Destroy() override;

private:
  Win32Form1View* FView = nullptr;
  bool FOnTaskBar = false;
  bool FInitialized = false;
};
