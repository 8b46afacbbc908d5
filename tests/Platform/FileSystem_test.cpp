// The path-name functions (separators of the build: "\" with drives on Windows, "/" on Linux)
// and the existence tests.
#include "Platform/FileSystem.h"

#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A path written with "/" in the build's own separator.
String P(const char16_t* Path) {
  // Lets one table serve both builds: each '/' in a literal becomes PathDelim, so u"/a/b" reads
  // "\a\b" on Windows.
  String S = Path;
  for (char16_t& C : S)
    if (C == u'/') C = PathDelim;
  return S;
}

std::string Text(const String& S) { return ToUtf8(S); }

}  // namespace

// Each row gives the expected folder, folder with separator, name and extension for one path. Only
// a lone root keeps its separator in the folder ("/a" gives "/"). The extension is taken from the
// name alone ("/a.d/b" has none, "b.tar.gz" gives ".gz"). A trailing separator leaves an empty
// name.
TEST(PathNames, PartsOfAPath) {
  const struct {
    const char16_t *Path, *Dir, *FilePath, *Name, *Ext;
  } Cases[] = {
      {u"/a/b/c.txt", u"/a/b", u"/a/b/", u"c.txt", u".txt"},
      {u"/a", u"/", u"/", u"a", u""},
      {u"/", u"/", u"/", u"", u""},
      {u"a/b", u"a", u"a/", u"b", u""},
      {u"bare", u"", u"", u"bare", u""},
      {u"", u"", u"", u"", u""},
      {u"/a.d/b", u"/a.d", u"/a.d/", u"b", u""},
      {u"/a/b.tar.gz", u"/a", u"/a/", u"b.tar.gz", u".gz"},
      {u"/a/b/", u"/a/b", u"/a/b/", u"", u""},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const auto& C = Cases[i];
    EXPECT_EQ(Text(ExtractFileDir(P(C.Path))), Text(P(C.Dir))) << "case " << i;
    EXPECT_EQ(Text(ExtractFilePath(P(C.Path))), Text(P(C.FilePath))) << "case " << i;
    EXPECT_EQ(Text(ExtractFileName(P(C.Path))), Text(C.Name)) << "case " << i;
    EXPECT_EQ(Text(ExtractFileExt(P(C.Path))), Text(C.Ext)) << "case " << i;
  }
  EXPECT_EQ(Text(ChangeFileExt(P(u"/a.d/b"), u".exe")), Text(P(u"/a.d/b.exe")));
  EXPECT_EQ(Text(ChangeFileExt(P(u"/a/b.txt"), u"")), Text(P(u"/a/b")));
  EXPECT_EQ(Text(IncludeTrailingPathDelimiter(P(u"/a"))), Text(P(u"/a/")));
  EXPECT_EQ(Text(IncludeTrailingPathDelimiter(P(u"/a/"))), Text(P(u"/a/")));
  EXPECT_EQ(Text(ExcludeTrailingPathDelimiter(P(u"/a/"))), Text(P(u"/a")));
  // The root alone loses its only separator and becomes empty.
  EXPECT_EQ(Text(ExcludeTrailingPathDelimiter(P(u"/"))), "");

  // The rule set is chosen at run time by whether ':' counts as a drive delimiter.
  if (IsDriveDelimiter(u':')) {
    // Windows: drives end a name too, and a drive's root keeps its separator.
    EXPECT_EQ(Text(ExtractFileDir(u"C:\\a")), "C:\\");
    EXPECT_EQ(Text(ExtractFileDir(u"C:\\")), "C:\\");
    EXPECT_EQ(Text(ExtractFileDir(u"C:")), "C:");
    EXPECT_EQ(Text(ExtractFileName(u"C:x.txt")), "x.txt");
    // A forward slash also counts as a separator here.
    EXPECT_EQ(Text(ExtractFileDir(u"C:/a/b")), "C:/a");
  } else {
    // Linux: a backslash is part of a name.
    EXPECT_EQ(Text(ExtractFileName(u"/x/a\\b.txt")), "a\\b.txt");
    // Without drives, "C:" is just a bare name, so it has no folder part.
    EXPECT_EQ(Text(ExtractFileDir(u"C:")), "");
  }
}

TEST(PathNames, ExpandFileName) {
  const String Cur = fs::current_path().u16string();
  EXPECT_EQ(Text(ExpandFileName(u"")), "");
  EXPECT_EQ(Text(ExpandFileName(u"x.txt")), Text(IncludeTrailingPathDelimiter(Cur) + u"x.txt"));
  EXPECT_EQ(Text(ExpandFileName(P(u"a/../b/./c"))), Text(IncludeTrailingPathDelimiter(Cur) + P(u"b/c")));
  const String Root = ExtractFilePath(ExpandFileName(u"x"));  // "/" or "C:\", as the build has it
  // Top keeps the current folder up to its first separator: "/x/y/" gives "/", "C:\x\" gives
  // "C:\".
  const String Top = Root.substr(0, Root.find(PathDelim) + 1);
  // Going up past the top stops there, so three ".." after two folders still lead to Top plus "c".
  // The next line shows that a trailing separator survives expansion.
  EXPECT_EQ(Text(ExpandFileName(Top + P(u"a/b/../../../c"))), Text(Top + u"c"));
  EXPECT_EQ(Text(ExpandFileName(Top + P(u"a/b/"))), Text(Top + P(u"a/b/")));
}

TEST(FileSystem, ExistenceAndCreation) {
  const fs::path T = fs::temp_directory_path() / "qk-fs-test";
  // Clears leftovers of an earlier run, so the first CreateDir has a folder to make.
  fs::remove_all(T);
  const String Dir = T.u16string();
  EXPECT_FALSE(DirectoryExists(Dir));
  EXPECT_TRUE(CreateDir(Dir));
  EXPECT_FALSE(CreateDir(Dir));  // already there
  EXPECT_TRUE(DirectoryExists(Dir));
  EXPECT_FALSE(FileExists(Dir));  // a folder is not a file
  const String File = Dir + PathDelim + u"f.txt";
  { std::ofstream(fs::path(File)) << "x"; }
  EXPECT_TRUE(FileExists(File));
  EXPECT_FALSE(DirectoryExists(File));
  // CreateDir makes one level only; a missing parent makes it fail.
  EXPECT_FALSE(CreateDir(Dir + PathDelim + u"no" + PathDelim + u"parent"));
  EXPECT_FALSE(FileExists(u""));
  EXPECT_FALSE(DirectoryExists(u""));
  EXPECT_FALSE(CreateDir(u""));
  fs::remove_all(T);
}
