// The Qt list dialog, driven as a user would: on the offscreen platform, without a display.
#include "UtilityLib/CrsFileManage.h"
#include "UtilityLib/MscUtility.h"

#include "Views.h"
#include "QtTestSupport.h"
#include "qt/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class QtListDialog : public QtOffscreenSuite {
protected:

  // Runs Act on the dialog once it is up.
  static void WhenShown(std::function<void(QDialog&, QListWidget&)> Act) {
    // The call under test blocks in the dialog's modal loop, so Act is queued before that call; a
    // zero-delay single shot runs once that loop starts processing events, while the dialog is the
    // active modal widget. Act is captured by value because WhenShown returns long before the
    // lambda runs.
    QTimer::singleShot(0, [Act] {
      auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(D, nullptr);
      auto* List = D->findChild<QListWidget*>();
      ASSERT_NE(List, nullptr);
      Act(*D, *List);
    });
  }

  // Returns the first push button whose caption equals Text exactly, or nullptr when no caption
  // matches.
  static QPushButton* Button(QDialog& D, const char* Text) {
    for (QPushButton* B : D.findChildren<QPushButton*>())
      if (B->text() == QLatin1String(Text)) return B;
    return nullptr;
  }

  // Three entries. The second has a non-ASCII letter, so the text has to pass from UTF-16 to
  // QString intact.
  static TStringList Items() {
    TStringList L;
    L.Add(u"alpha");
    L.Add(u"b\u00e9ta");
    L.Add(u"gamma");
    return L;
  }

  // Dialogs is declared before Scope, so it is built before Scope and destroyed after it.
  TQtDialogs Dialogs;
  TDialogToolkitScope Scope{Dialogs};
};

}  // namespace

// Index 1 makes row 1 current and selected. The user moves to row 2, so OK yields Index 2 and one
// flag per item, set only for row 2.
TEST_F(QtListDialog, ShowsTheFormAndReturnsTheChoiceOnOk) {
  const TStringList L = Items();
  int32_t Index = 1;
  std::vector<bool> Selected;
  WhenShown([](QDialog& D, QListWidget& List) {
    EXPECT_EQ(D.width(), 314);
    EXPECT_EQ(D.height(), 177);
    // The list keeps a 10 pixel margin left, right and top: 314 - 2*10 = 294 wide. That leaves 177
    // - 10 - 107 = 60 pixels below it for the buttons.
    EXPECT_EQ(List.geometry(), QRect(10, 10, 294, 107));
    EXPECT_EQ(List.count(), 3);
    EXPECT_EQ(List.item(1)->text(), QString::fromUtf8("b\xC3\xA9ta"));
    EXPECT_EQ(List.currentRow(), 1);
    EXPECT_TRUE(List.item(1)->isSelected());
    QPushButton* Ok = Button(D, "OK");
    ASSERT_NE(Ok, nullptr);
    EXPECT_EQ(Ok->geometry(), QRect(50, 137, 75, 25));
    List.setCurrentRow(2);
    D.resize(400, 300);  // the list grows with the form, the buttons keep to their corners
    // After resizing to 400x300 the same margins give 380x230. Cancel keeps 400 - 275 - 75 = 50
    // pixels on its right and 300 - 260 - 25 = 15 below it, as OK had 177 - 137 - 25 = 15.
    EXPECT_EQ(List.geometry(), QRect(10, 10, 380, 230));
    EXPECT_EQ(Button(D, "Cancel")->geometry(), QRect(275, 260, 75, 25));
    Ok->click();
  });
  EXPECT_TRUE(bool(ChooseFromList(u"Pick one", &L, Index, Selected, false, true)));
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(Selected, (std::vector<bool>{false, false, true}));
}

// Start index 5 is past the three items, so nothing is selected when the dialog opens.
TEST_F(QtListDialog, CancelLeavesIndexAndFlags) {
  const TStringList L = Items();
  int32_t Index = 5;
  std::vector<bool> Selected;
  WhenShown([](QDialog& D, QListWidget& List) {
    EXPECT_TRUE(List.selectedItems().isEmpty());
    List.setCurrentRow(1);
    Button(D, "Cancel")->click();
  });
  EXPECT_FALSE(bool(ChooseFromList(u"Pick", &L, Index, Selected, false, true)));
  EXPECT_EQ(Index, 5);
  // Even on Cancel, Selected comes back sized to the list, with every flag false.
  EXPECT_EQ(Selected, std::vector<bool>(3, false));
}

// An out-of-range start index still makes row 0 current, without selecting it, and OK reports that
// current row.
TEST_F(QtListDialog, AStartIndexOutOfRangeMakesItemZeroCurrentAndOkReturnsIt) {
  const TStringList L = Items();
  int32_t Index = 5;
  std::vector<bool> Selected;
  WhenShown([](QDialog& D, QListWidget& List) {
    EXPECT_EQ(List.currentRow(), 0);
    EXPECT_TRUE(List.selectedItems().isEmpty());
    Button(D, "OK")->click();
  });
  EXPECT_TRUE(bool(ChooseFromList(u"Pick", &L, Index, Selected, false, true)));
  EXPECT_EQ(Index, 0);
  EXPECT_EQ(Selected, std::vector<bool>(3, false));
}

// With the last argument false, the list is shown for reading only. OK then reports -1, not the
// start index 0.
TEST_F(QtListDialog, ANotSelectableListIsDisabledWithALargerFont) {
  const TStringList L = Items();
  int32_t Index = 0;
  std::vector<bool> Selected;
  WhenShown([](QDialog& D, QListWidget& List) {
    EXPECT_FALSE(List.isEnabled());
    EXPECT_EQ(List.font().pointSize(), 12);
    Button(D, "OK")->click();
  });
  EXPECT_TRUE(bool(ChooseFromList(u"Look", &L, Index, Selected, false, false)));
  EXPECT_EQ(Index, -1);
}

// mbYes | mbNo yields exactly those two buttons, with no Cancel, and the pressed button comes back
// as the matching mr value.
TEST_F(QtListDialog, AConfirmationBoxAnswersWithTheButtonPressed) {
  QTimer::singleShot(0, [] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->text(), QStringLiteral("Go on?"));
    EXPECT_NE(Box->button(QMessageBox::Yes), nullptr);
    EXPECT_EQ(Box->button(QMessageBox::Cancel), nullptr);
    Box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MessageDlg(u"Go on?", mtConfirmation, mbYes | mbNo, 0), mrNo);
}

namespace {

// The file and folder dialogs, filled from the file manager's selection operations and closed as
// a user would.
class QtFileDialogs : public QtOffscreenSuite {
protected:
  // Works like the list dialog's helper, but the active modal widget must be a QFileDialog for Act
  // to run.
  static void WhenShown(std::function<void(QFileDialog&)> Act) {
    QTimer::singleShot(0, [Act] {
      auto* D = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(D, nullptr);
      Act(*D);
    });
  }
  // Copies by the String's own length, so the text needs no terminator.
  static QString Q(const String& S) { return QString::fromUtf16(S.data(), qsizetype(S.size())); }

  TQtDialogs Dialogs;
  TDialogToolkitScope Scope{Dialogs};
  // Each test gets a fresh temporary folder, removed with its contents when the fixture is
  // destroyed.
  QTemporaryDir Dir;
  String DirPath() const {
    const QString P = QDir::toNativeSeparators(Dir.path());
    return String(reinterpret_cast<const char16_t*>(P.utf16()), size_t(P.size()));
  }
};

}  // namespace

// Each "description|patterns" pair becomes "description (patterns)", with ';' between patterns
// turned into spaces, so "Text|*.txt;*.log" gives "Text (*.txt *.log)". A description without
// patterns yields no filter, and so does an empty string.
TEST(QtNameFilters, PairsBecomeQtFilters) {
  EXPECT_EQ(detail::QtNameFilters(u"Text|*.txt;*.log|All File(*.*)|*.*"),
            (std::vector<String>{u"Text (*.txt *.log)", u"All File(*.*) (*.*)"}));
  EXPECT_EQ(detail::QtNameFilters(u"Lonely description"), std::vector<String>{});
  EXPECT_EQ(detail::QtNameFilters(u""), std::vector<String>{});
}

TEST_F(QtFileDialogs, AnOpenDialogReturnsTheChosenFileAndFilter) {
  const String Chosen = DirPath() + u"/b.log";
  // The file is created empty, since canonicalFilePath is empty for a file that does not exist.
  // The QFile closes at the end of the statement.
  QFile(Q(Chosen)).open(QIODevice::WriteOnly);
  String File = DirPath() + u"/a.txt";
  int32_t Index = 1;
  WhenShown([this, &Chosen](QFileDialog& D) {
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Open it"));
    EXPECT_EQ(QDir(D.directory()).canonicalPath(), QDir(Dir.path()).canonicalPath());
    EXPECT_EQ(D.nameFilters(), (QStringList{QStringLiteral("Text (*.txt)"), QStringLiteral("Logs (*.log)")}));
    EXPECT_EQ(D.selectedNameFilter(), QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(D.acceptMode(), QFileDialog::AcceptOpen);
    D.selectNameFilter(QStringLiteral("Logs (*.log)"));
    D.selectFile(Q(Chosen));
    static_cast<QDialog&>(D).accept();  // as the Open or Choose button does
  });
  // Index is one-based here: 1 selects the first filter on entry, and picking the second filter
  // writes back 2. The dialog opens in the folder of the name passed in File.
  EXPECT_TRUE(CrsFileManager->CrsSelectFile(File, u"Open it", u"Text|*.txt|Logs|*.log", &Index, false, nullptr, false));
  EXPECT_EQ(QFileInfo(Q(File)).canonicalFilePath(), QFileInfo(Q(Chosen)).canonicalFilePath());
  EXPECT_EQ(Index, 2);
}

// With the fifth argument true the dialog saves rather than opens. An empty title falls back to a
// default caption, and a rejected dialog returns false without touching File.
TEST_F(QtFileDialogs, ACancelledSaveDialogLeavesTheName) {
  String File = DirPath() + u"/new.txt";
  WhenShown([](QFileDialog& D) {
    EXPECT_EQ(D.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Select Or Set File"));
    D.reject();
  });
  EXPECT_FALSE(CrsFileManager->CrsSelectFile(File, u"", u"", nullptr, true, nullptr, false));
  EXPECT_EQ(File, DirPath() + u"/new.txt");
}

TEST_F(QtFileDialogs, AFolderDialogReturnsTheChosenFolder) {
  QDir(Dir.path()).mkdir(QStringLiteral("sub"));
  const String Sub = DirPath() + u"/sub";
  String Sel = DirPath();
  WhenShown([this, &Sub](QFileDialog& D) {
    EXPECT_EQ(QDir(D.directory()).canonicalPath(), QDir(Dir.path()).canonicalPath());
    EXPECT_EQ(D.fileMode(), QFileDialog::Directory);
    D.selectFile(Q(Sub));
    static_cast<QDialog&>(D).accept();  // as the Open or Choose button does
  });
  // The folder dialog opens in the folder already named in Sel and writes the chosen folder back
  // into it.
  EXPECT_TRUE(CrsFileManager->CrsSelectDirectory(Sel, u"", nullptr));
  EXPECT_EQ(QDir(Q(Sel)).canonicalPath(), QDir(Q(Sub)).canonicalPath());
  // The returned folder ends in '/', so a file name can be appended directly.
  EXPECT_TRUE(Sel.ends_with(u'/'));
}
