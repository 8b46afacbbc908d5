// TWinFileManager on Windows: the recycle bin and shell shortcuts. Under Wine the recycle bin is
// the freedesktop.org trash below XDG_DATA_HOME; the test runs set it (QK_TEST_RECYCLE_BIN says
// whether this run has one: "present" or "absent").
#include "FileTestSupport.h"

#include "Platform/Com.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <optional>

using namespace filetest;

namespace {

const wchar_t* Wide(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

// How many items the recycle bin of Path's drive holds; nothing when the drive has none.
std::optional<int64_t> BinItems(const String& Path) {
  SHQUERYRBINFO Info{};
  Info.cbSize = sizeof Info;
  if (FAILED(SHQueryRecycleBinW(Wide(Path), &Info))) return std::nullopt;
  return Info.i64NumItems;
}

std::string ExpectedBin() {
  const char* V = std::getenv("QK_TEST_RECYCLE_BIN");
  return V ? V : "";
}

// Saves a shell link to Target as the file Link.
bool SaveShellLink(const String& Target, const String& Link) {
  IShellLinkW* Shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&Shell))))
    return false;
  IPersistFile* Persist = nullptr;
  bool Ok = SUCCEEDED(Shell->SetPath(Wide(Target))) &&
            SUCCEEDED(Shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&Persist)));
  if (Persist) {
    Ok = Ok && SUCCEEDED(Persist->Save(Wide(Link), TRUE));
    Persist->Release();
  }
  Shell->Release();
  return Ok;
}

}  // namespace

TEST(TrashFileWin32, GoesToTheRecycleBinOrStaysWhereItIs) {
  TTempFolder T;
  WriteFile(T / u"a.txt", "a");
  fs::create_directories(T.Path() / "tree" / "sub");
  WriteFile(T / u"tree/sub/b.txt", "b");
  const std::optional<int64_t> Before = BinItems(T.Str());
  if (ExpectedBin() == "present") {
    ASSERT_TRUE(Before) << "this run should have a recycle bin";
  } else if (ExpectedBin() == "absent") {
    ASSERT_FALSE(Before) << "this run should have no recycle bin";
  }

  if (!Before) {
    // No recycle bin: the item is not deleted in its place.
    EXPECT_FALSE(WinFileManager->TrashFile(T / u"a.txt"));
    EXPECT_FALSE(WinFileManager->TrashFile(T / u"tree"));
    EXPECT_EQ(ReadFile(T / u"a.txt"), "a");
    EXPECT_EQ(ReadFile(T / u"tree/sub/b.txt"), "b");
    return;
  }
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"a.txt"));
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"tree\\"));
  EXPECT_FALSE(fs::exists(T.Path() / "a.txt"));
  EXPECT_FALSE(fs::exists(T.Path() / "tree"));
  EXPECT_EQ(BinItems(T.Str()), *Before + 2);
}

TEST(GetOriginalNameOfShortCutWin32, ReadsTheTargetOfAShellLink) {
  const bool Com = ComInitialize();
  TTempFolder T;
  const String Target = T / u"target file.txt";
  WriteFile(Target, "t");
  ASSERT_TRUE(SaveShellLink(Target, T / u"to target.lnk"));
  EXPECT_TRUE(SameText(WinFileManager->GetOriginalNameOfShortCut(T / u"to target.lnk"), Target));
  fs::rename(T.Path() / "to target.lnk", T.Path() / "TO TARGET.LNK");
  EXPECT_TRUE(SameText(WinFileManager->GetOriginalNameOfShortCut(T / u"TO TARGET.LNK"), Target));
  // The same file under another extension is not taken as a shortcut.
  fs::rename(T.Path() / "TO TARGET.LNK", T.Path() / "to target.url");
  EXPECT_EQ(WinFileManager->GetOriginalNameOfShortCut(T / u"to target.url"), u"Not a valid shortcut file!");
  if (Com) ComUninitialize();
}
