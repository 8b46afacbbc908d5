// The Qt main window on the offscreen platform: the real widgets, clicked as a user would.
#include "Form1TestSupport.h"
#include "Main.h"
#include "QtTestSupport.h"
#include "Runtime/SysString.h"
#include "qt/QtForm1View.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test builds its own window on the suite's offscreen application.
class QtForm1ViewTest : public QtOffscreenSuite {
protected:

  // Looks a control up by the object name its design entry gives. EXPECT rather than ASSERT is
  // used because gtest's ASSERT macros only work in functions returning void, so a missing widget
  // is reported and nullptr comes back.
  template <class W>
  static W* Find(QtForm1View& V, TForm1Control C) {
    auto* Widget = V.findChild<W*>(QString::fromUtf16(Form1Controls[C].Name));
    EXPECT_NE(Widget, nullptr) << ToUtf8(Form1Controls[C].Name);
    return Widget;
  }
};

// The reverse of QString::fromUtf16: copies the QString's UTF-16 units into a String by length.
String Q(const QString& S) { return String(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size())); }

}  // namespace

TEST_F(QtForm1ViewTest, TheWindowAsDesignedFilledWhenShownAndClickable) {
  QtForm1View View;
  std::vector<String> Bodies;
  // Bodies collects the text of each mail sent. The two strings are the volume lines that the
  // hidden command later shows.
  TForm1 Form(View, ScriptedForm1Services(Bodies, {u"Description     Local Fixed Disk", u"Name            /"}));
  View.Bind(Form);
  Form.FormCreate(&View);

  EXPECT_EQ(Q(View.windowTitle()), u"Form1");
  EXPECT_EQ(View.size(), QSize(518, 126));
  for (const TControlDesign& Design : Form1Controls) {
    QWidget* W = View.findChild<QWidget*>(QString::fromUtf16(Design.Name));
    ASSERT_NE(W, nullptr) << ToUtf8(Design.Name);
    // Labels are only checked for position and a minimum width. Every other control must match its
    // design rectangle exactly.
    if (Design.Kind == ckLabel) {  // sized to its text in whatever face stands in for Tahoma
      EXPECT_EQ(W->pos(), QPoint(Design.Left, Design.Top)) << ToUtf8(Design.Name);
      EXPECT_GE(W->width(), Design.Width) << ToUtf8(Design.Name);
    } else {
      EXPECT_EQ(W->geometry(), QRect(Design.Left, Design.Top, Design.Width, Design.Height)) << ToUtf8(Design.Name);
    }
  }
  EXPECT_EQ(Q(Find<QLabel>(View, Label1)->text()), u"User Name");
  EXPECT_EQ(Q(Find<QLabel>(View, Label2)->text()), u"HDD Sn");
  EXPECT_EQ(Q(Find<QPushButton>(View, btnGetInfo)->text()), u"Get");
  EXPECT_EQ(Q(Find<QPushButton>(View, btnEmailTo)->text()), u"Email To...");
  EXPECT_TRUE(Find<QLineEdit>(View, edUserName)->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>(View, edHddSn)->isReadOnly());

  View.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
  // The fields are filled once the window is exposed, before any button is pressed.
  EXPECT_EQ(Q(Find<QLineEdit>(View, edUserName)->text()), u"alice");  // filled without a click
  EXPECT_EQ(Q(Find<QLineEdit>(View, edHddSn)->text()), u"0A1B2C3D_169552957");
  EXPECT_FALSE(Find<QPushButton>(View, btnDeviceInfo)->isVisible());
  View.grab().save(QStringLiteral("Form1-qt.png"));

  QTest::mouseClick(Find<QPushButton>(View, btnEmailTo), Qt::LeftButton);
  ASSERT_EQ(Bodies.size(), 1u);
  EXPECT_EQ(Bodies[0], u"User Name : alice,\rHDD Sn : 0A1B2C3D_169552957");

  // The hidden command, from its keyboard shortcut: the memo shows the volumes and grows.
  QTest::keyClick(&View, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  auto* Memo = Find<QPlainTextEdit>(View, Memo1);
  EXPECT_EQ(Q(Memo->toPlainText()), u"Description     Local Fixed Disk\nName            /");
  EXPECT_EQ(View.OuterHeight(), Form1DeviceInfoHeight);
  EXPECT_GT(Memo->height(), 0);
  // QRect::bottom() is top + height - 1, hence the trailing - 1.
  EXPECT_EQ(Memo->geometry().bottom(), View.height() - (126 - 136) - 1);
  View.grab().save(QStringLiteral("Form1-qt-device-info.png"));
}
