// TWinFileManager on Linux: creation times cannot be set, hiding is a name, and links are never
// entered by a listing or a search.
#include "FileTestSupport.h"

#include "Platform/FileSystem.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace filetest;

TEST(FileTimesPosix, ACreationTimeCannotBeSetAndNothingElseIsSet) {
  TTempFolder T;
  const String Fn = T / u"c.dat";
  WriteFile(Fn, "x");
  const TDateTime Write = EncodeDateTime(2010, 1, 2, 3, 4, 6, 0);
  ASSERT_TRUE(WinFileManager->SetFileVariedTime(Fn, 0, 0, Write));
  EXPECT_FALSE(WinFileManager->ChangeFileBuiltTime(Fn, 2001, 1, 1));
  EXPECT_FALSE(WinFileManager->SetFileVariedTime(Fn, EncodeDate(2001, 1, 1), 0, EncodeDate(2002, 2, 2)));
  TDateTime C = 0, A = 0, W = 0;
  ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, C, A, W));
  EXPECT_EQ(W, Write);
}

TEST(FileAttributesPosix, ReadOnlyIsTheWriteBitsAndHidingNeverRenames) {
  TTempFolder T;
  const String Fn = T / u"plain";
  WriteFile(Fn, "x");
  chmod(ToUtf8(Fn).c_str(), 0664);
  ASSERT_TRUE(WinFileManager->SetFileAttrs(Fn, faReadOnly));
  struct stat S {};
  ASSERT_EQ(stat(ToUtf8(Fn).c_str(), &S), 0);
  EXPECT_EQ(S.st_mode & 0777, 0444u);
  ASSERT_TRUE(WinFileManager->SetFileAttrs(Fn, faNotReadOnly));
  ASSERT_EQ(stat(ToUtf8(Fn).c_str(), &S), 0);
  EXPECT_EQ(S.st_mode & 0777, 0644u);
  EXPECT_FALSE(WinFileManager->SetFileAttrs(Fn, faHiden));
  EXPECT_TRUE(FileExists(Fn));
  EXPECT_FALSE(WinFileManager->FileHidden(Fn));
}

// A tree with links out of it and a link back to its own root: the search stays inside, ends,
// and still reports a link whose name is the one searched for.
TEST(FindDirFilePosix, LinksAreNeverEntered) {
  TTempFolder Outside;
  TTempFolder T;
  fs::create_directories(Outside.Path() / "deep");
  WriteFile(Outside / u"deep/needle", "o");
  fs::create_directories(T.Path() / "in");
  WriteFile(T / u"in/needle", "i");
  fs::create_directory_symlink(Outside.Path(), T.Path() / "out");
  fs::create_directory_symlink(T.Path(), T.Path() / "in" / "loop");
  fs::create_symlink(Outside.Path() / "deep" / "needle", T.Path() / "needle");

  EXPECT_EQ(WinFileManager->FindDirFile(T.Str(), u"needle"), 2);
  TStringList Files, Folders;
  WinFileManager->GetFilesInDirectory(T.Str(), &Files);
  WinFileManager->GetFoldersInDirectory(T.Str(), &Folders);
  EXPECT_EQ(Files.Count(), 1);    // the link to a file
  EXPECT_EQ(Folders.Count(), 2);  // "in" and the link "out"
  // A link named as searched is a hit, but is not entered.
  EXPECT_EQ(WinFileManager->FindDirFile(T.Str(), u"loop"), 1);
  EXPECT_EQ((*WinFileManager->FindList())[0], T / u"in/loop/");
}

TEST(FindDirFilePosix, PseudoFilesystemsAreNotEntered) {
  EXPECT_EQ(WinFileManager->FindDirFile(u"/proc", u"status"), 0);
  EXPECT_EQ(WinFileManager->FindDirFile(u"/sys", u"uevent"), 0);
}
