// TWinFileManager on Windows: the creation time is set like the others where the filesystem
// keeps one, and reported as not set where it does not (Wine on a Linux filesystem).
#include "FileTestSupport.h"

#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

using namespace filetest;

TEST(FileTimesWin32, TheCreationTimeIsSetOnlyWhereItIsKept) {
  TTempFolder T;
  const String Fn = T / u"c.dat";
  WriteFile(Fn, "x");
  ASSERT_TRUE(WinFileManager->SetFileAttrs(Fn, faReadOnly));
  const bool Set = WinFileManager->ChangeFileBuiltTime(Fn, 2003, 4, 5);
  TDateTime C = 0, A = 0, W = 0;
  ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, C, A, W));
  EXPECT_EQ(Set, C == EncodeDate(2003, 4, 5));
  if (!Set) GTEST_SKIP() << "this filesystem keeps no creation time";
  ASSERT_TRUE(WinFileManager->SetFileVariedTime(Fn, EncodeDateTime(2004, 5, 6, 7, 8, 9, 0), 0, 0));
  ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, C, A, W));
  EXPECT_EQ(C, EncodeDateTime(2004, 5, 6, 7, 8, 8, 0));
}
