#include "Runtime/SysString.h"
#include "Startup.h"

#include <gtest/gtest.h>

TEST(Startup, TheLibraryStartsAndStopsCleanlyAndTwice) {
  StartLibrary();
  StartLibrary();
  for (const auto& Row : LibraryStartupRows()) EXPECT_EQ(Row.Counter, 2) << ToUtf8(Row.Module);
  StopLibrary();
  StopLibrary();
  for (const auto& Row : LibraryStartupRows()) EXPECT_EQ(Row.Counter, 0) << ToUtf8(Row.Module);
}
