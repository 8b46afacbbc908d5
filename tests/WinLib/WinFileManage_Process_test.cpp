// TWinFileManager: the process list, the running and in-use tests and ending programs by name.
// The tests start copies of QkTestChild under a name of their own, so that ending "every process
// of that name" can only reach the test's own children.
#include "FileTestSupport.h"

#include "../app/ChildProgram.h"
#include "ChildProcess.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/ProcessList.h"
#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace filetest;

namespace {

constexpr const char16_t* SelfCopyPrefix = u"QkSelfCopy-";

// A copy of Program named Prefix and a random part, in the folder T.
String CopyProgram(const TTempFolder& T, const String& Program, const char16_t* Prefix) {
  const String Copy = T / (Unique(Prefix) + String(fs::path(Program).extension().u16string()));
  fs::copy_file(fs::path(Program), fs::path(Copy));
  fs::permissions(fs::path(Copy), fs::perms::owner_all, fs::perm_options::add);
  return Copy;
}

int32_t CountRunning(const String& Exe) {
  TStringList L;
  WinFileManager->GetProcessList(&L);
  int32_t N = 0;
  for (int32_t i = 0; i < L.Count(); ++i) N += SameText(ExtractFileName(L[i]), ExtractFileName(Exe));
  return N;
}

// Waits until N processes of Exe's name run (a started process shows its executable soon).
bool WaitForRunning(const String& Exe, int32_t N) {
  for (int i = 0; i < 500; ++i) {
    if (CountRunning(Exe) == N) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool IsSelfCopy() { return ExtractFileName(ProgramFilePath()).rfind(SelfCopyPrefix, 0) == 0; }

}  // namespace

TEST(ProcessList, HoldsTheOwnProgramAndNothingForAnAbsentList) {
  TStringList L;
  L.Add(u"stale");
  WinFileManager->GetProcessList(&L);
  bool Own = false;
  for (int32_t i = 0; i < L.Count(); ++i) {
    EXPECT_NE(L[i], u"stale");
    Own = Own || SameText(L[i], ProgramFilePath());
  }
  EXPECT_TRUE(Own);
  WinFileManager->GetProcessList(nullptr);
  WinFileManager->GetProcessList();
  EXPECT_GE(WinFileManager->mExeList->Count(), 1);
}

TEST(ProcessList, StartedChildrenAreFoundEndedAndNotFoundAgain) {
  TTempFolder T;
  const String Exe = CopyProgram(T, ChildProgram(), u"QkChild-");
  TChildProcess A(Exe, {u"sleep", u"60"});
  TChildProcess B(Exe, {u"sleep", u"60"});
  ASSERT_TRUE(A.Started() && B.Started());
  ASSERT_TRUE(WaitForRunning(Exe, 2));

  EXPECT_TRUE(WinFileManager->ExeFileIsRunning(Exe, false));
  EXPECT_TRUE(WinFileManager->ExeFileIsRunning(Exe, true));
  EXPECT_TRUE(WinFileManager->ExeFileIsRunning(UpperCase(ExtractFileName(Exe)), false));
  EXPECT_FALSE(WinFileManager->ExeFileIsRunning(T / u"QkChild-other", false));
  EXPECT_TRUE(WinFileManager->ExeFileIsRunning(Exe));  // in use: it runs

  EXPECT_EQ(WinFileManager->CloseApplicationByFileName(UpperCase(Exe)), 2);
  EXPECT_TRUE(A.WaitForEnd(10000));
  EXPECT_TRUE(B.WaitForEnd(10000));
  EXPECT_EQ(CountRunning(Exe), 0);
  EXPECT_FALSE(WinFileManager->ExeFileIsRunning(Exe, false));
  EXPECT_FALSE(WinFileManager->ExeFileIsRunning(Exe));
  EXPECT_EQ(WinFileManager->CloseApplicationByFileName(Exe), 0);
}

TEST(ProcessList, TheInUseTestLeavesTheFileAsItWas) {
  TTempFolder T;
  const String Fn = T / u"free.dat";
  WriteFile(Fn, "unchanged");
  const auto Before = fs::last_write_time(fs::path(Fn));
  EXPECT_FALSE(WinFileManager->ExeFileIsRunning(Fn));
  EXPECT_FALSE(WinFileManager->ExeFileIsRunning(T / u"missing.exe"));
  EXPECT_FALSE(FileExists(T / u"missing.exe"));
  EXPECT_EQ(ReadFile(Fn), "unchanged");
  EXPECT_EQ(fs::last_write_time(fs::path(Fn)), Before);
}

// Run by a copy of this program (see below): it ends a second copy of its own name and lives on.
TEST(ProcessSelf, EndsOthersOfItsNameButNeverItself) {
  if (!IsSelfCopy()) GTEST_SKIP() << "run by CloseApplicationByFileName.NeverEndsTheCaller";
  TChildProcess Other(ProgramFilePath(), {u"--gtest_filter=ProcessSelf.Sleeper"});
  ASSERT_TRUE(Other.Started());
  ASSERT_TRUE(WaitForRunning(ProgramFilePath(), 2));
  EXPECT_EQ(WinFileManager->CloseApplicationByFileName(ProgramFilePath()), 1);
  EXPECT_TRUE(Other.WaitForEnd(10000));
}

TEST(ProcessSelf, Sleeper) {
  if (!IsSelfCopy()) GTEST_SKIP() << "run by CloseApplicationByFileName.NeverEndsTheCaller";
  std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(CloseApplicationByFileName, NeverEndsTheCaller) {
  TTempFolder T;
  const String Self = CopyProgram(T, ProgramFilePath(), SelfCopyPrefix);
  uint32_t ExitCode = 99;
  ASSERT_TRUE(ProcessRunAndWait(Self, QuoteCommandLineArg(Self) + u" --gtest_filter=ProcessSelf.EndsOthersOfItsNameButNeverItself",
                                0, ExitCode));
  EXPECT_EQ(ExitCode, 0u);
}
