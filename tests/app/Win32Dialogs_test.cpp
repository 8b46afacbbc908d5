// The Win32 list dialog, driven from a second thread as a user would.
#include "UtilityLib/CrsFileManage.h"
#include "UtilityLib/MscUtility.h"

#include "DisplaySupport.h"
#include "Runtime/SysString.h"
#include "win32/Win32Dialogs.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

class Win32ListDialog : public ::testing::Test {
protected:
  void SetUp() override { QK_SKIP_WITHOUT_DISPLAY(); }

  // Finds the dialog by its caption, lets Act work on it and returns.
  static std::thread WhenShown(const wchar_t* Caption, std::function<void(HWND, HWND)> Act) {
    return std::thread([Caption, Act] {
      HWND Dlg = nullptr;
      // The dialog is ready once it is visible.
      for (int i = 0; i < 500 && !(Dlg && IsWindowVisible(Dlg)); ++i) {
        Dlg = FindWindowW(L"#32770", Caption);
        Sleep(10);
      }
      if (!Dlg) return;  // the caller's result shows it
      Act(Dlg, GetDlgItem(Dlg, ListDialogListId));
    });
  }

  static TStringList Items() {
    TStringList L;
    L.Add(u"alpha");
    L.Add(u"beta");
    L.Add(u"gamma");
    return L;
  }

  TWin32Dialogs Dialogs;
  TDialogToolkitScope Scope{Dialogs};
};

}  // namespace

TEST_F(Win32ListDialog, ShowsTheFormAndReturnsTheChoiceOnOk) {
  const TStringList L = Items();
  int32_t Index = 1;
  std::vector<bool> Selected;
  RECT Client{};
  LRESULT Count = 0, Current = -2;
  std::thread User = WhenShown(L"Pick one", [&](HWND Dlg, HWND List) {
    GetClientRect(Dlg, &Client);
    Count = SendMessageW(List, LB_GETCOUNT, 0, 0);
    Current = SendMessageW(List, LB_GETCURSEL, 0, 0);
    SendMessageW(List, LB_SETCURSEL, 2, 0);
    PostMessageW(Dlg, WM_COMMAND, IDOK, 0);
  });
  const bool Ok = bool(ChooseFromList(u"Pick one", &L, Index, Selected, false, true));
  User.join();
  EXPECT_TRUE(Ok);
  EXPECT_EQ(Client.right, 314);
  EXPECT_EQ(Client.bottom, 177);
  EXPECT_EQ(Count, 3);
  EXPECT_EQ(Current, 1);
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(Selected, (std::vector<bool>{false, false, true}));
}

TEST_F(Win32ListDialog, CancelLeavesIndexAndFlags) {
  const TStringList L = Items();
  int32_t Index = 5;
  std::vector<bool> Selected;
  BOOL Enabled = FALSE;
  std::thread User = WhenShown(L"Cancel me", [&](HWND Dlg, HWND List) {
    Enabled = IsWindowEnabled(List);
    PostMessageW(Dlg, WM_COMMAND, IDCANCEL, 0);
  });
  const bool Ok = bool(ChooseFromList(u"Cancel me", &L, Index, Selected, false, true));
  User.join();
  EXPECT_FALSE(Ok);
  EXPECT_TRUE(Enabled);
  EXPECT_EQ(Index, 5);
  EXPECT_EQ(Selected, std::vector<bool>(3, false));
}

TEST_F(Win32ListDialog, AStartIndexOutOfRangeMakesItemZeroCurrentAndOkReturnsIt) {
  const TStringList L = Items();
  int32_t Index = 5;
  std::vector<bool> Selected;
  LRESULT Current = -2;
  std::thread User = WhenShown(L"Out of range", [&](HWND Dlg, HWND List) {
    Current = SendMessageW(List, LB_GETCURSEL, 0, 0);
    PostMessageW(Dlg, WM_COMMAND, IDOK, 0);
  });
  const bool Ok = bool(ChooseFromList(u"Out of range", &L, Index, Selected, false, true));
  User.join();
  EXPECT_TRUE(Ok);
  EXPECT_EQ(Current, LB_ERR);  // nothing selected
  EXPECT_EQ(Index, 0);
  EXPECT_EQ(Selected, std::vector<bool>(3, false));
}

TEST_F(Win32ListDialog, ANotSelectableListIsDisabled) {
  const TStringList L = Items();
  int32_t Index = 0;
  std::vector<bool> Selected;
  BOOL Enabled = TRUE;
  std::thread User = WhenShown(L"Look", [&](HWND Dlg, HWND List) {
    Enabled = IsWindowEnabled(List);
    PostMessageW(Dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(bool(ChooseFromList(u"Look", &L, Index, Selected, false, false)));
  User.join();
  EXPECT_FALSE(Enabled);
  EXPECT_EQ(Index, -1);
}

TEST_F(Win32ListDialog, AConfirmationBoxAnswersWithTheButtonPressed) {
  std::thread User = WhenShown(L"Quendrick", [](HWND Box, HWND) { PostMessageW(Box, WM_COMMAND, IDYES, 0); });
  const TModalResult Result = MessageDlg(u"Go on?", mtConfirmation, mbYes | mbNo, 0);
  User.join();
  EXPECT_EQ(Result, mrYes);
}

// The common dialogs' texts, without a user: the filter's form and the reading of what the open
// dialog gives back.
TEST(Win32FileDialogText, FilterPairsAreNullSeparatedAndDoublyEnded) {
  EXPECT_EQ(detail::Win32FilterText(u"Text|*.txt|All|*.*"), std::wstring(L"Text\0*.txt\0All\0*.*\0\0", 20));
  EXPECT_EQ(detail::Win32FilterText(u""), std::wstring(L"\0\0", 2));
}

TEST(Win32FileDialogText, TheFirstChosenFileOfOneOrSeveral) {
  EXPECT_EQ(detail::Win32FirstChosenFile(L"C:\\a\\b.txt\0\0"), u"C:\\a\\b.txt");
  EXPECT_EQ(detail::Win32FirstChosenFile(L"C:\\a\0b.txt\0c.txt\0\0"), u"C:\\a\\b.txt");
  EXPECT_EQ(detail::Win32FirstChosenFile(L"C:\\\0b.txt\0\0"), u"C:\\b.txt");
}

namespace {

// The common dialogs shown by the file manager's selection operations and closed from a second
// thread, as a user would: the name typed into the file name box, then OK.
class Win32FileDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    QK_SKIP_WITHOUT_DISPLAY();
    wchar_t Temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, Temp);
    FDir = std::wstring(Temp) + L"qk-filedlg-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(FDir.c_str(), nullptr);
  }
  void TearDown() override {
    DeleteFileW((FDir + L"\\b.log").c_str());
    RemoveDirectoryW((FDir + L"\\sub").c_str());
    RemoveDirectoryW(FDir.c_str());
  }
  String Dir() const { return String(FDir.begin(), FDir.end()); }

  static std::thread WhenShown(const wchar_t* Caption, std::function<void(HWND)> Act) {
    return std::thread([Caption, Act] {
      HWND Dlg = nullptr;
      for (int i = 0; i < 1000 && !(Dlg && IsWindowVisible(Dlg)); ++i) {
        Dlg = FindWindowW(L"#32770", Caption);
        Sleep(10);
      }
      if (!Dlg) return;
      Sleep(200);  // the dialog fills its lists after it shows
      Act(Dlg);
    });
  }

  TWin32Dialogs Dialogs;
  TDialogToolkitScope Scope{Dialogs};
  std::wstring FDir;
};

// The file name box of an explorer-style dialog: a combo box (cmb13) or, in older layouts, an
// edit control (edt1).
void TypeFileName(HWND Dlg, const std::wstring& Name) {
  if (!SetDlgItemTextW(Dlg, 0x47C, Name.c_str())) SetDlgItemTextW(Dlg, 0x480, Name.c_str());
}

}  // namespace

TEST_F(Win32FileDialogs, AnOpenDialogReturnsTheTypedFile) {
  const std::wstring Chosen = FDir + L"\\b.log";
  CloseHandle(CreateFileW(Chosen.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  String File = Dir() + u"\\a.txt";
  int32_t Index = 2;
  std::thread User = WhenShown(L"Open it", [&](HWND Dlg) {
    TypeFileName(Dlg, Chosen);
    PostMessageW(Dlg, WM_COMMAND, IDOK, 0);
  });
  const bool Ok = CrsFileManager->CrsSelectFile(File, u"Open it", u"Text|*.txt|Logs|*.log", &Index, false, nullptr, false);
  User.join();
  EXPECT_TRUE(Ok);
  EXPECT_TRUE(SameText(File, String(Chosen.begin(), Chosen.end()))) << ToUtf8(File);
  EXPECT_EQ(Index, 2);
}

TEST_F(Win32FileDialogs, ACancelledDialogLeavesTheName) {
  String File = Dir() + u"\\new.txt";
  std::thread User = WhenShown(L"Save it", [](HWND Dlg) { PostMessageW(Dlg, WM_COMMAND, IDCANCEL, 0); });
  const bool Ok = CrsFileManager->CrsSelectFile(File, u"Save it", u"", nullptr, true, nullptr, false);
  User.join();
  EXPECT_FALSE(Ok);
  EXPECT_EQ(File, Dir() + u"\\new.txt");
}

TEST_F(Win32FileDialogs, AFolderDialogStartsOnTheFolderAndReturnsIt) {
  String Sel = Dir();
  const std::wstring Leaf = FDir.substr(FDir.find_last_of(L'\\') + 1);
  // The folder dialog's caption is not ours to set; it is the one dialog of this thread's process.
  std::thread User([Leaf] {
    HWND Dlg = nullptr;
    for (int i = 0; i < 1000 && !(Dlg && IsWindowVisible(Dlg)); ++i) {
      Dlg = FindWindowW(L"#32770", nullptr);
      DWORD Pid = 0;
      if (Dlg) GetWindowThreadProcessId(Dlg, &Pid);
      if (Pid != GetCurrentProcessId()) Dlg = nullptr;
      Sleep(10);
    }
    if (!Dlg) return;
    // The start folder is selected once the tree is filled, which takes its time on a busy
    // machine: wait (up to 20 s) until the tree's selected item is the folder.
    const HWND Tree = FindWindowExW(Dlg, nullptr, WC_TREEVIEWW, nullptr);
    for (int i = 0; Tree && i < 400; ++i) {
      wchar_t Text[MAX_PATH] = {};
      TVITEMW Item{};
      Item.mask = TVIF_TEXT;
      Item.hItem = TreeView_GetSelection(Tree);
      Item.pszText = Text;
      Item.cchTextMax = MAX_PATH;
      if (Item.hItem && TreeView_GetItem(Tree, &Item) && lstrcmpiW(Text, Leaf.c_str()) == 0) break;
      Sleep(50);
    }
    Sleep(100);
    PostMessageW(Dlg, WM_COMMAND, IDOK, 0);
  });
  const bool Ok = CrsFileManager->CrsSelectDirectory(Sel, u"", nullptr);
  User.join();
  EXPECT_TRUE(Ok);
  EXPECT_TRUE(SameText(Sel, Dir() + u"\\")) << ToUtf8(Sel);
}
