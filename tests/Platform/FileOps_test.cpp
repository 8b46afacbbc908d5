/*
 * Checks WriteFileReplacing, which gives a path exactly the bytes it is handed. Each test runs in
 * its own fresh temporary folder, removed afterwards. The tests check the bytes read back and that
 * no extra entry is left beside the file. They also check that a folder, a missing parent and an
 * empty path are refused and left alone. On POSIX, a replaced file must keep its old permissions.
 */
#include "Platform/FileOps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class WriteFileReplacingTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("qk-replace-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code Ec;
    fs::remove_all(Dir, Ec);
  }
  String Path(const char* Name) const { return (Dir / Name).u16string(); }
  std::string Read(const char* Name) const {
    std::ifstream In(Dir / Name, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }
  size_t Entries() const { return size_t(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }

  fs::path Dir;
};

}  // namespace

TEST_F(WriteFileReplacingTest, WritesANewFileAndReplacesAnOldOneWhole) {
  // The explicit length 23 keeps the embedded zero byte, which a plain literal would cut off; the
  // CR LF must come back unchanged too.
  const std::string Bytes("line one\r\nwith a \0 byte", 23);
  ASSERT_TRUE(WriteFileReplacing(Path("f.txt"), Bytes));
  EXPECT_EQ(Read("f.txt"), Bytes);
  ASSERT_TRUE(WriteFileReplacing(Path("f.txt"), "short"));
  EXPECT_EQ(Read("f.txt"), "short");
  ASSERT_TRUE(WriteFileReplacing(Path("f.txt"), ""));
  EXPECT_EQ(Read("f.txt"), "");
  EXPECT_EQ(Entries(), 1u);  // no temporary file left beside it
}

TEST_F(WriteFileReplacingTest, RefusesFoldersAndMissingFoldersAndLeavesThemAlone) {
  fs::create_directory(Dir / "sub");
  EXPECT_FALSE(WriteFileReplacing(Path("sub"), "x"));
  EXPECT_TRUE(fs::is_directory(Dir / "sub"));
  EXPECT_FALSE(WriteFileReplacing(Path("missing/f.txt"), "x"));
  EXPECT_FALSE(WriteFileReplacing(u"", "x"));
  // After the three refusals, only "sub" is in the folder: nothing was created in place of the
  // folder or beside it.
  EXPECT_EQ(Entries(), 1u);
}

#ifndef _WIN32
TEST_F(WriteFileReplacingTest, AReplacedFileKeepsItsPermissions) {
  ASSERT_TRUE(WriteFileReplacing(Path("p.txt"), "old"));
  fs::permissions(Dir / "p.txt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteFileReplacing(Path("p.txt"), "new"));
  EXPECT_EQ(fs::status(Dir / "p.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Read("p.txt"), "new");
}
#endif
