// Child programs started with an argument vector: arguments that a command line would split,
// quote or read as options arrive as themselves, the working folder is the child's alone, the
// exit code comes back, and a child that runs too long can be waited for in steps and ended.
#include "Platform/ChildProcess.h"

#include "../app/ChildProgram.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ChildProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("qk-child-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FDir);
  }
  void TearDown() override {
    std::error_code Ignored;
    fs::remove_all(FDir, Ignored);
  }
  String Dir() const { return FDir.u16string(); }
  std::string Read(const fs::path& P) const {
    std::ifstream In(P, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  fs::path FDir;
};

}  // namespace

TEST_F(ChildProcessTest, ArgumentsArriveAsThemselvesInTheChildsOwnFolder) {
  const String Before = ExpandFileName(u".");
  const std::vector<String> Args = {u"touch", u"out.txt", u"-r x", u"a b", u"q\"uote", u"back\\slash\\",
                                    u"\\\"", u"", u"--", u"*", u"%PATH%", u"$HOME", u"; echo no"};
  uint32_t Code = 99;
  ASSERT_TRUE(RunChildProcess(ChildProgram(), Args, Dir(), Code));
  EXPECT_EQ(Code, 0u);
  // The relative name was the child's: it lies in the child's folder, and ours did not move.
  EXPECT_EQ(Read(FDir / "out.txt"), "-r x|a b|q\"uote|back\\slash\\|\\\"||--|*|%PATH%|$HOME|; echo no");
  EXPECT_EQ(ExpandFileName(u"."), Before);
}

TEST_F(ChildProcessTest, TheExitCodeComesBackAndAMissingProgramIsAnError) {
  for (const uint32_t Want : {0u, 1u, 42u}) {
    uint32_t Code = 99;
    ASSERT_TRUE(RunChildProcess(ChildProgram(), {u"exit", FromUtf8(std::to_string(Want))}, u"", Code));
    EXPECT_EQ(Code, Want);
  }
  uint32_t Error = 0;
  EXPECT_FALSE(RunChildProcess(Dir() + PathDelim + u"missing-program", {}, u"", Error));
  EXPECT_NE(Error, 0u);
  EXPECT_FALSE(RunChildProcess(ChildProgram(), {u"exit", u"0"}, Dir() + PathDelim + u"missing-folder", Error));
}

TEST_F(ChildProcessTest, WaitsInStepsAndEndsAChildThatRunsOn) {
  TChildProcess Child;
  uint32_t Code = 0;
  ASSERT_TRUE(Child.Start(ChildProgram(), {u"sleep", u"30"}, u"", Code));
  EXPECT_TRUE(Child.Started());
  EXPECT_FALSE(Child.Wait(50, Code));
  Child.Terminate(0);  // returns once the child is gone
}
