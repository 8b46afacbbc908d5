/*
 * Checks that the running program's path is non-empty and contains "platformtests" in any letter
 * case.
 */
#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

TEST(ProgramInfo, NamesThisTestProgram) {
  String Path = ProgramFilePath();
  ASSERT_FALSE(Path.empty());
  EXPECT_NE(LowerCase(Path).find(u"platformtests"), String::npos) << ToUtf8(Path);
}
