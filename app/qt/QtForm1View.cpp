/*
 * Shows TForm1 as a Qt widget and supplies the Qt side of the entry sequence. QtForm1View makes
 * one widget per Form1Controls entry, stored under its TForm1Control, and lays them out through
 * AnchoredRect on every resize. It sends clicks, the Ctrl+Shift+D shortcut and the first show
 * through DispatchFormEvent to the bound form. QtAppToolkit expects Initialize, CreateMainView,
 * BindMainForm, Run and then Destroy; Destroy nulls its state, so the destructor's repeat call
 * does nothing.
 */
#include "qt/QtForm1View.h"

#include "Runtime/SysString.h"
#include "Views.h"

#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace {

QString ToQ(const String& S) { return QString::fromUtf16(S.data(), qsizetype(S.size())); }
String FromQ(const QString& S) { return String(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size())); }

}  // namespace

QtForm1View::QtForm1View() {
  setWindowTitle(ToQ(Form1Caption));
  QFont F(ToQ(Form1FontName));
  // A Form1FontHeight of -11 gives an 11-pixel font.
  F.setPixelSize(-Form1FontHeight);  // Tahoma where the machine has it, else the nearest face
  setFont(F);
  QPalette P = palette();
  P.setColor(QPalette::Window, P.color(QPalette::Button));
  setPalette(P);
  setAutoFillBackground(true);

  for (const TControlDesign& S : Form1Controls) {
    QWidget* W = nullptr;
    switch (S.Kind) {
      case ckLabel: W = new QLabel(ToQ(S.Caption), this); break;
      case ckEdit: {
        auto* E = new QLineEdit(ToQ(S.Caption), this);
        E->setReadOnly(S.ReadOnly);
        W = E;
        break;
      }
      case ckButton: W = new QPushButton(ToQ(S.Caption), this); break;
      case ckMemo:
        // The memo is also kept in FMemo, which is the fallback of ControlText and SetControlText.
        FMemo = new QPlainTextEdit(this);
        FMemo->setPlainText(ToQ(S.Caption));
        W = FMemo;
        break;
    }
    W->setObjectName(ToQ(S.Name));
    FControls[S.Control] = W;
  }
  // At the design size, AnchoredRect returns the design rectangles unchanged.
  resize(Form1ClientWidth, Form1ClientHeight);
  PlaceControls();
}

void QtForm1View::Bind(TForm1& Form) {
  FForm = &Form;
  // The static cast holds for the three buttons bound below, all of kind ckButton in
  // Form1Controls.
  auto Button = [this](TForm1Control C) { return static_cast<QPushButton*>(FControls[C]); };
  // Every handler runs through DispatchFormEvent: an error must not unwind through Qt's loop.
  connect(Button(btnGetInfo), &QPushButton::clicked, this,
          [this] { DispatchFormEvent([this] { FForm->btnGetInfoClick(FControls[btnGetInfo]); }); });
  connect(Button(btnEmailTo), &QPushButton::clicked, this,
          [this] { DispatchFormEvent([this] { FForm->btnEmailToClick(FControls[btnEmailTo]); }); });
  // One handler serves both the button and the shortcut, so the command works while the button
  // stays hidden.
  auto DeviceInfo = [this] { DispatchFormEvent([this] { FForm->btnDeviceInfoClick(FControls[btnDeviceInfo]); }); };
  connect(Button(btnDeviceInfo), &QPushButton::clicked, this, DeviceInfo);
  // Support staff reach the hidden command from the keyboard.
  auto* Shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
  connect(Shortcut, &QShortcut::activated, this, DeviceInfo);
}

String QtForm1View::ControlText(TForm1Control C) const {
  // A control that is neither an edit, a label nor a button is taken to be the memo.
  if (auto* E = qobject_cast<QLineEdit*>(FControls[C])) return FromQ(E->text());
  if (auto* L = qobject_cast<QLabel*>(FControls[C])) return FromQ(L->text());
  if (auto* B = qobject_cast<QPushButton*>(FControls[C])) return FromQ(B->text());
  return FromQ(FMemo->toPlainText());
}

void QtForm1View::SetControlText(TForm1Control C, const String& Text) {
  if (auto* E = qobject_cast<QLineEdit*>(FControls[C])) E->setText(ToQ(Text));
  else if (auto* L = qobject_cast<QLabel*>(FControls[C])) L->setText(ToQ(Text));
  else if (auto* B = qobject_cast<QPushButton*>(FControls[C])) B->setText(ToQ(Text));
  else FMemo->setPlainText(ToQ(Text));
}

void QtForm1View::SetControlVisible(TForm1Control C, bool Visible) { FControls[C]->setVisible(Visible); }

void QtForm1View::ClearMemo() { FMemo->clear(); }

void QtForm1View::AppendMemoLine(const String& Line) { FMemo->appendPlainText(ToQ(Line)); }

int32_t QtForm1View::OuterHeight() const { return frameGeometry().height(); }

void QtForm1View::SetOuterHeight(int32_t Height) {
  // Example: an outer height of 360 with a 30-pixel frame resizes the client area to 330.
  const int Frame = frameGeometry().height() - height();
  resize(width(), Height - Frame);
}

void QtForm1View::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  PlaceControls();
}

void QtForm1View::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // FShown limits FormShow to the first show, so later show events do not call it again; nothing
  // runs before a form is bound.
  if (!FShown && FForm) {
    FShown = true;
    DispatchFormEvent([this] { FForm->FormShow(this); });
  }
}

void QtForm1View::PlaceControls() {
  for (const TControlDesign& S : Form1Controls) {
    // Example: at client width 600, edUserName keeps its right gap of 18 (518 - 500), so its width
    // becomes 600 - 18 - 104 = 478.
    TControlRect R = AnchoredRect(S, width(), height());
    // Labels size themselves to their text, so a face wider than Tahoma cuts nothing off.
    if (S.Kind == ckLabel) R.Width = std::max(R.Width, FControls[S.Control]->sizeHint().width());
    FControls[S.Control]->setGeometry(R.Left, R.Top, R.Width, R.Height);
  }
}

// ---- the toolkit side of the entry sequence ----

QtAppToolkit::~QtAppToolkit() { Destroy(); }

void QtAppToolkit::Initialize() {
  InitViewToolkit(FArgc, FArgv);
  // Lets Destroy end the toolkit only after it was started.
  FInitialized = true;
}

void QtAppToolkit::SetMainFormOnTaskBar(bool) {
  // A top-level Qt window always owns its task-bar entry: nothing to set.
}

IForm1View& QtAppToolkit::CreateMainView() {
  FView = new QtForm1View();
  return *FView;
}

void QtAppToolkit::BindMainForm(TForm1& Form) { FView->Bind(Form); }

int QtAppToolkit::Run() {
  FView->show();
  // Returns the code given to the application's exit, which becomes the process exit code.
  return QApplication::exec();
}

void QtAppToolkit::Destroy() {
  // Widgets parented to the view are deleted with it.
  delete FView;
  FView = nullptr;
  if (FInitialized) DoneViewToolkit();
  FInitialized = false;
}

std::unique_ptr<IAppToolkit> CreateAppToolkit(int& argc, char** argv) {
  return std::make_unique<QtAppToolkit>(argc, argv);
}
