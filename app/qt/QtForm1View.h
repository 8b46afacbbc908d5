// The main window in Qt Widgets: the controls of Form1Controls at their places, kept there by
// their anchors when the window changes size.
#pragma once

#include "EntrySequence.h"
#include "Main.h"

#include <QWidget>

#include <array>

class QPlainTextEdit;

class QtForm1View : public QWidget, public IForm1View {
public:
  QtForm1View();

  // Clicks and the first show go to Form from now on.
  void Bind(TForm1& Form);
  QWidget* Control(TForm1Control C) const { return FControls[C]; }

  String ControlText(TForm1Control Control) const override;
  void SetControlText(TForm1Control Control, const String& Text) override;
  void SetControlVisible(TForm1Control Control, bool Visible) override;
  void ClearMemo() override;
  void AppendMemoLine(const String& Line) override;
  int32_t OuterHeight() const override;
  void SetOuterHeight(int32_t Height) override;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  std::array<QWidget*, Form1ControlCount> FControls{};
  QPlainTextEdit* FMemo = nullptr;
  TForm1* FForm = nullptr;
  bool FShown = false;

  void PlaceControls();
};

// The Qt side of the entry sequence.
class QtAppToolkit : public IAppToolkit {
public:
  QtAppToolkit(int& Argc, char** Argv) : FArgc(Argc), FArgv(Argv) {}
  ~QtAppToolkit() override;
  void Initialize() override;
  void SetMainFormOnTaskBar(bool Value) override;
  IForm1View& CreateMainView() override;
  void BindMainForm(TForm1& Form) override;
  int Run() override;
  void Destroy() override;

private:
  int& FArgc;
  char** FArgv;
  QtForm1View* FView = nullptr;
  bool FInitialized = false;
};
