// TCrsFileManager on Linux: links inside a tree are never followed out of it.
#include "UtilityLib/CrsFileManage.h"

#include "../WinLib/FileTestSupport.h"

#include <gtest/gtest.h>

using namespace filetest;

namespace {

// A tree with links to a folder and to a file outside it, and a link back to its own top.
struct TLinkedTree {
  TTempFolder Outside, T;
  TLinkedTree() {
    fs::create_directories(Outside.Path() / "keep");
    WriteFile(Outside / u"keep/file.txt", "outside");
    fs::create_directories(T.Path() / "tree" / "sub");
    WriteFile(T / u"tree/sub/own.txt", "own");
    fs::create_directory_symlink(Outside.Path(), T.Path() / "tree" / "sub" / "out");
    fs::create_symlink(Outside.Path() / "keep" / "file.txt", T.Path() / "tree" / "filelink.txt");
    fs::create_directory_symlink(T.Path() / "tree", T.Path() / "tree" / "sub" / "loop");
  }
};

}  // namespace

TEST(CrsLinksPosix, DeletesRemoveLinksAsThemselves) {
  TLinkedTree L;
  EXPECT_FALSE(CrsFileManager->CrsDeleteFilesInFolder(L.T / u"tree", {}, false));  // the links stay
  EXPECT_FALSE(fs::exists(L.T.Path() / "tree" / "sub" / "own.txt"));
  EXPECT_TRUE(fs::is_symlink(L.T.Path() / "tree" / "sub" / "out"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(L.T.Path() / "tree" / "filelink.txt")));
  EXPECT_EQ(ReadFile(L.Outside / u"keep/file.txt"), "outside");

  EXPECT_TRUE(CrsFileManager->CrsRemoveDir(L.T / u"tree"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(L.T.Path() / "tree")));
  EXPECT_EQ(ReadFile(L.Outside / u"keep/file.txt"), "outside");

  // A link named as the folder to clean is refused; CrsRemoveDir removes it as a link.
  fs::create_directory_symlink(L.Outside.Path(), L.T.Path() / "dirlink");
  EXPECT_FALSE(CrsFileManager->CrsDeleteFilesInFolder(L.T / u"dirlink", {}, true));
  EXPECT_TRUE(CrsFileManager->CrsRemoveDir(L.T / u"dirlink"));
  EXPECT_EQ(ReadFile(L.Outside / u"keep/file.txt"), "outside");
}

TEST(CrsLinksPosix, ListingsAndCopiesDoNotEnterLinks) {
  TLinkedTree L;
  TStringList Files;
  EXPECT_TRUE(CrsFileManager->GetFilesInDirectory(L.T / u"tree", &Files, true, 10));
  for (int32_t i = 0; i < Files.Count(); ++i) EXPECT_EQ(Files.Strings(i).find(u"keep"), String::npos);
  EXPECT_EQ(Files.Count(), 2);  // own.txt and the link to a file

  EXPECT_TRUE(CrsFileManager->CrsCopyDirectory(L.T / u"tree", L.T / u"copy", 0));
  EXPECT_EQ(ReadFile(L.T / u"copy/sub/own.txt"), "own");
  EXPECT_FALSE(fs::exists(fs::symlink_status(L.T.Path() / "copy" / "sub" / "out")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(L.T.Path() / "copy" / "sub" / "loop")));

  // Copying into the tree through its own link back is still a copy into itself.
  EXPECT_FALSE(CrsFileManager->CrsCopyDirectory(L.T / u"tree", L.T / u"tree/sub/loop/again", 4));
  EXPECT_FALSE(fs::exists(L.T.Path() / "tree" / "again"));
}
