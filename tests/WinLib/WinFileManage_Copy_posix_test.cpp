// TWinFileManager on Linux: deletes and wipes never go through a link.
#include "FileTestSupport.h"

#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

using namespace filetest;

TEST(DelDirPosix, ALinkOutOfTheTreeIsRemovedAndWhatItPointsToSurvives) {
  TTempFolder Outside;
  TTempFolder T;
  fs::create_directories(Outside.Path() / "keep");
  WriteFile(Outside / u"keep/file", "outside");
  fs::create_directories(T.Path() / "tree" / "sub");
  fs::create_directory_symlink(Outside.Path(), T.Path() / "tree" / "sub" / "out");
  fs::create_symlink(Outside.Path() / "keep" / "file", T.Path() / "tree" / "filelink");
  fs::create_directory_symlink(T.Path() / "tree", T.Path() / "tree" / "sub" / "loop");

  EXPECT_TRUE(WinFileManager->DelDir(T / u"tree"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path() / "tree")));
  EXPECT_EQ(ReadFile(Outside / u"keep/file"), "outside");

  // A link named as the folder to delete goes itself; its target stays whole.
  fs::create_directory_symlink(Outside.Path(), T.Path() / "dirlink");
  EXPECT_FALSE(WinFileManager->ClearDir(T / u"dirlink"));
  EXPECT_TRUE(WinFileManager->DelDir(T / u"dirlink"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(T.Path() / "dirlink")));
  EXPECT_EQ(ReadFile(Outside / u"keep/file"), "outside");
}

TEST(WipeFilePosix, ALinkIsNeverFollowed) {
  TTempFolder T;
  WriteFile(T / u"target", "precious");
  fs::create_symlink(T.Path() / "target", T.Path() / "link");
  EXPECT_FALSE(WinFileManager->WipeFile(T / u"link"));
  EXPECT_FALSE(WinFileManager->WipeFileEx(T / u"link"));
  EXPECT_EQ(ReadFile(T / u"target"), "precious");
}
