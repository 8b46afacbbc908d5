// TCrsFileManager: the code tables byte by byte, copies that refuse to overwrite or to feed on
// themselves, deletes that refuse the user's home and never leave the tree, listings, sizes and
// the in-place replacement that never grows a file.
#include "UtilityLib/CrsFileManage.h"

#include "../WinLib/FileTestSupport.h"
#include "Platform/FileSystem.h"
#include "UtilityLib/CrsFileBrowse.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

using namespace filetest;

namespace {

// Sets an environment variable for the life of the object and puts the old value back.
class TEnvVar {
public:
  // Copies the old value, if there is one, before overwriting it. The text getenv returns may
  // change once the variable is set again.
  TEnvVar(const char* Name, const String& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    Set(ToUtf8(Value));
  }
  // Puts the old value back, or removes the variable if there was none.
  ~TEnvVar() {
    if (FOld)
      Set(*FOld);
    else
      Unset();
  }
  // Not copyable, so two objects never restore the same variable.
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

private:
  void Set(const std::string& V) {
#ifdef _WIN32
    _putenv_s(FName, V.c_str());
#else
    setenv(FName, V.c_str(), 1);
#endif
  }
  void Unset() {
#ifdef _WIN32
    // An empty value given to _putenv_s removes the variable.
    _putenv_s(FName, "");
#else
    unsetenv(FName);
#endif
  }
  // The pointer passed in is kept as is, so it must outlive the object. Every caller here passes a
  // string literal.
  const char* FName;
  // Empty when the variable was unset, and that choice decides between Set and Unset.
  std::optional<std::string> FOld;
};

#ifdef _WIN32
constexpr const char* HomeVariable = "USERPROFILE";
#else
constexpr const char* HomeVariable = "HOME";
#endif

// Strips the temporary-folder prefix and turns backslashes into slashes, so entries compare as
// relative paths on either platform. A set makes the order irrelevant. Bare names, such as those
// from GetList_Dir_Files, are kept as they are.
std::set<String> Names(const TStringList& List, const TTempFolder& T) {
  std::set<String> Out;
  const String Prefix = IncludeTrailingPathDelimiter(T.Str());
  for (int32_t i = 0; i < List.Count(); ++i) {
    String S = List.Strings(i);
    if (S.starts_with(Prefix)) S = S.substr(Prefix.size());
    std::replace(S.begin(), S.end(), u'\\', u'/');
    Out.insert(S);
  }
  return Out;
}

// Each file's content is its own relative path, so a read-back shows which source a copy came
// from, for example "src/one/two/low.txt".
void MakeTree(const TTempFolder& T, const std::vector<std::string>& Files) {
  for (const std::string& F : Files) {
    const fs::path P = T.Path() / fs::path(F);
    fs::create_directories(P.parent_path());
    WriteFile(P.u16string(), F);
  }
}

}  // namespace

// ---- Code tables ----

TEST(CrsCodeTables, EbcdicMatchesCodePage037OnEveryByte) {
  // Code page 037 as published: controls by value, then the graphic rows 4_ to F_.
  const uint16_t Controls[64] = {
      0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
      0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
      0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
      0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
  };
  // Row r, column c gives code 64 + r*16 + c. For example, 'A' in row C_ column 1 lands at 64 +
  // 8*16 + 1 = 193.
  const char16_t* Rows[12] = {
      u" \u00A0âäàáãåçñ¢.<(+|",  // 4_
      u"&éêëèíîïìß!$*);¬",  // 5_
      u"-/ÂÄÀÁÃÅÇÑ¦,%_>?",  // 6_
      u"øÉÊËÈÍÎÏÌ`:#@'=\"",  // 7_
      u"Øabcdefghi«»ðýþ±",  // 8_
      u"°jklmnopqrªºæ¸Æ¤",  // 9_
      u"µ~stuvwxyz¡¿ÐÝÞ®",  // A_
      u"^£¥·©§¶¼½¾[]¯¨´×",  // B_
      u"{ABCDEFGHI\u00ADôöòóõ",  // C_
      u"}JKLMNOPQR¹ûüùúÿ",  // D_
      u"\\÷STUVWXYZ²ÔÖÒÓÕ",  // E_
      u"0123456789³ÛÜÙÚ\u009F",  // F_
  };
  std::array<char16_t, 256> Expected{};
  for (int i = 0; i < 64; ++i) Expected[i] = Controls[i];
  for (int r = 0; r < 12; ++r) {
    // Guards against a row of the wrong length, which would shift every later code.
    ASSERT_EQ(std::u16string_view(Rows[r]).size(), 16u) << r;
    for (int c = 0; c < 16; ++c) Expected[64 + r * 16 + c] = Rows[r][c];
  }
  // The system's own table: the C1 controls and five codes give other values.
  for (char16_t& C : Expected)
    if (C >= 0x80 && C <= 0x9F) C = 0;
  Expected[0x07] = 0x10;
  Expected[0x10] = 0;
  Expected[0x41] = 0;
  Expected[0x7B] = 0;
  Expected[0xCA] = 0;

  // Each code 0..255 sits at its own index, so after conversion element i is the converted form of
  // code i.
  String All(256, u'\0');
  for (int i = 0; i < 256; ++i) All[i] = char16_t(i);
  String S037 = All, S500 = All;
  ASSERT_TRUE(CrsFileManager->String_EBCDIC_CP037_To_Ascii(S037));
  ASSERT_TRUE(CrsFileManager->String_EBCDIC_CP500_To_Ascii(S500));
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(uint16_t(S037[i]), uint16_t(Expected[i])) << "code " << i;
    // The exported table must agree with the converter on every code.
    EXPECT_EQ(uint16_t(EbcdicToAsciiTable[i]), uint16_t(Expected[i])) << "code " << i;
  }
  // CP500 gives the same result as CP037 on all 256 codes.
  EXPECT_EQ(S500, S037);

  // Trace: 0xC1..0xC3 are row C_ columns 1..3, giving "ABC", and 0x7B was zeroed above. A
  // four-character String is needed because the literal alone would stop at the NUL.
  String Abc = u"\u00C1\u00C2\u00C3\u007B";
  CrsFileManager->String_EBCDIC_CP037_To_Ascii(Abc);
  EXPECT_EQ(Abc, String(u"ABC\0", 4));
}

TEST(CrsCodeTables, EiaMatchesThePunchedTapeCodesOnEveryByte) {
  // Hexadecimal code, character.
  const std::map<int, char> Codes = {
      {0x01, '1'}, {0x02, '2'}, {0x13, '3'}, {0x04, '4'}, {0x15, '5'}, {0x16, '6'}, {0x07, '7'}, {0x08, '8'},
      {0x19, '9'}, {0x20, '0'}, {0x61, 'A'}, {0x62, 'B'}, {0x73, 'C'}, {0x64, 'D'}, {0x75, 'E'}, {0x76, 'F'},
      {0x67, 'G'}, {0x68, 'H'}, {0x79, 'I'}, {0x51, 'J'}, {0x52, 'K'}, {0x43, 'L'}, {0x54, 'M'}, {0x45, 'N'},
      {0x46, 'O'}, {0x57, 'P'}, {0x58, 'Q'}, {0x49, 'R'}, {0x32, 'S'}, {0x23, 'T'}, {0x34, 'U'}, {0x25, 'V'},
      {0x26, 'W'}, {0x37, 'X'}, {0x38, 'Y'}, {0x29, 'Z'}, {0x0B, '%'}, {0x0E, '&'}, {0x1A, '('}, {0x4A, ')'},
      {0x70, '+'}, {0x40, '-'}, {0x6B, '.'}, {0x31, '/'}, {0x3B, '>'}, {0x6D, '@'},
  };
  // Guards the count: a duplicated key in a std::map initializer is silently dropped.
  ASSERT_EQ(Codes.size(), 46u);
  String All(256, u'\0');
  for (int i = 0; i < 256; ++i) All[i] = char16_t(i);
  ASSERT_TRUE(CrsFileManager->String_EIA_CP037_To_Ascii(All));
  for (int i = 0; i < 256; ++i) {
    const auto It = Codes.find(i);
    // Every code not listed must come out as 0.
    EXPECT_EQ(uint16_t(All[i]), It == Codes.end() ? 0 : uint16_t(It->second)) << "code " << i;
  }
}

TEST(CrsCodeTables, CharactersBeyondTheTablesAreRefusedAndKept) {
  // The same refusal is run against all three converters through member pointers.
  for (auto Convert : {&TCrsFileManager::String_EBCDIC_CP037_To_Ascii,
                       &TCrsFileManager::String_EBCDIC_CP500_To_Ascii, &TCrsFileManager::String_EIA_CP037_To_Ascii}) {
    // U+0100 is past the table, so the whole string is refused, and even the convertible
    // characters around it keep their values.
    String S = u"\u00C1\u0100\u00C2";
    EXPECT_FALSE((CrsFileManager->*Convert)(S));
    EXPECT_EQ(S, u"\u00C1\u0100\u00C2");
    String Wide = u"\uFFFF";
    EXPECT_FALSE((CrsFileManager->*Convert)(Wide));
  }
  auto Buf = std::make_unique<TConstChars>();
  Buf->fill(0x01);
  (*Buf)[7] = 0x1234;
  // Index 7 lies inside 5..10 and holds 0x1234, so the call fails and no element in the range
  // changes.
  EXPECT_FALSE(CrsFileManager->CharBuffer_EIA_CP037_To_Ascii(*Buf, 5, 10));
  EXPECT_EQ((*Buf)[5], 0x01);
  EXPECT_EQ((*Buf)[7], 0x1234);
  // Outside the range the wide character does not matter.
  EXPECT_TRUE(CrsFileManager->CharBuffer_EIA_CP037_To_Ascii(*Buf, 8, 9));
  EXPECT_EQ((*Buf)[8], u'1');
}

TEST(CrsCodeTables, BufferRangesAreOrderedAndClamped) {
  // Swapped bounds are put in order (10,5 becomes 5..10). End is clamped to 8191, a negative Start
  // is raised to 0, and a range wholly past the end converts nothing (First 0, Last -1).
  struct TCase {
    int32_t Start, End, First, Last;  // converted indices First..Last
  } Cases[] = {{10, 5, 5, 10}, {5, 10, 5, 10}, {8000, 9000, 8000, 8191}, {-3, 2, 0, 2}, {9000, 9100, 0, -1}};
  for (const TCase& C : Cases) {
    auto Buf = std::make_unique<TConstChars>();
    Buf->fill(0x01);  // EIA "1"
    EXPECT_TRUE(CrsFileManager->CharBuffer_EIA_CP037_To_Ascii(*Buf, C.Start, C.End));
    for (int32_t i = 0; i < ConstCharsCount; ++i)
      ASSERT_EQ((*Buf)[i], i >= C.First && i <= C.Last ? u'1' : 0x01) << C.Start << ".." << C.End << " at " << i;
  }
  auto Buf = std::make_unique<TConstChars>();
  Buf->fill(0xC1);
  // Across the full range, 0xC1 comes back unchanged.
  EXPECT_TRUE(CrsFileManager->CharBuffer_Ascii_To_Ascii(*Buf, 0, 8191));
  EXPECT_EQ((*Buf)[100], 0xC1);
}

// ---- Copies ----

TEST(CrsCopyFile, NeverOverwritesAndIgnoresLetterCaseOfTheNames) {
  TTempFolder T;
  WriteFile(T / u"a.txt", "source");
  WriteFile(T / u"b.txt", "target");
  // The target exists, so the copy is refused even with the flag true, and the target keeps its
  // text.
  EXPECT_FALSE(CrsFileManager->CrsCopyFile(T / u"a.txt", T / u"b.txt", true));
  EXPECT_EQ(ReadFile(T / u"b.txt"), "target");
  // Names that differ only in letter case are treated as the same file.
  EXPECT_FALSE(CrsFileManager->CrsCopyFile(T / u"a.txt", T / u"A.TXT", false));
  EXPECT_FALSE(CrsFileManager->CrsCopyFile(T / u"missing", T / u"c.txt", false));
  EXPECT_TRUE(CrsFileManager->CrsCopyFile(T / u"a.txt", T / u"c.txt", false));
  EXPECT_EQ(ReadFile(T / u"c.txt"), "source");
  EXPECT_EQ(ReadFile(T / u"a.txt"), "source");
}

TEST(CrsCopyDirectory, CopiesTheTreeToTheDepthAsked) {
  TTempFolder T;
  MakeTree(T, {"src/top.txt", "src/one/mid.txt", "src/one/two/low.txt"});
  EXPECT_TRUE(CrsFileManager->CrsCopyDirectory(T / u"src", T / u"all", 0));
  EXPECT_EQ(ReadFile(T / u"all/one/two/low.txt"), "src/one/two/low.txt");
  WriteFile(T / u"all/top.txt", "old");
  // A second copy into an existing tree overwrites its files, unlike CrsCopyFile.
  EXPECT_TRUE(CrsFileManager->CrsCopyDirectory(T / u"src", T / u"all", 0));
  EXPECT_EQ(ReadFile(T / u"all/top.txt"), "src/top.txt");  // overwritten

  // Depth 1 copies the top files and creates the first-level folder, but not what it holds.
  EXPECT_TRUE(CrsFileManager->CrsCopyDirectory(T / u"src", T / u"one", 1));
  EXPECT_TRUE(fs::exists(T.Path() / "one" / "top.txt"));
  EXPECT_TRUE(fs::is_directory(T.Path() / "one" / "one"));
  EXPECT_FALSE(fs::exists(T.Path() / "one" / "one" / "mid.txt"));
}

TEST(CrsCopyDirectory, ATargetInsideTheSourceIsRefused) {
  TTempFolder T;
  MakeTree(T, {"src/top.txt", "src/sub/mid.txt"});
  // A depth limit keeps a copy that feeds on itself finite.
  for (const String& Target : {T / u"src/copy", T / u"src/sub/copy", T / u"src/sub/deeper/copy", T / u"src/sub"}) {
    // Every target at or below src is refused, src/sub itself included.
    EXPECT_FALSE(CrsFileManager->CrsCopyDirectory(T / u"src", Target, 4)) << ToUtf8(Target);
  }
  // Named another way: through "..".
  EXPECT_FALSE(CrsFileManager->CrsCopyDirectory(T / u"src", T / u"src/sub/../copy", 4));
  EXPECT_FALSE(fs::exists(T.Path() / "src" / "copy"));
  EXPECT_FALSE(fs::exists(T.Path() / "src" / "sub" / "copy"));
  // src still holds exactly top.txt, sub and sub/mid.txt, so no refused copy wrote anything.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(T.Path() / "src"), fs::recursive_directory_iterator()), 3);
}

// ---- Deletes ----

TEST(CrsDeleteFilesInFolder, WithoutExtensionsDeletesEveryFileAndKeepsTheFolders) {
  TTempFolder T;
  MakeTree(T, {"d/a.txt", "d/b.tmp", "d/s1/c.bak", "d/s1/s2/d.txt"});
  EXPECT_FALSE(CrsFileManager->CrsDeleteFilesInFolder(T / u"d", {}, false));  // folders are left
  EXPECT_TRUE(fs::is_directory(T.Path() / "d" / "s1" / "s2"));
  // No regular file is left at any level.
  EXPECT_EQ(std::count_if(fs::recursive_directory_iterator(T.Path() / "d"), fs::recursive_directory_iterator(),
                          [](const fs::directory_entry& E) { return E.is_regular_file(); }),
            0);
}

TEST(CrsDeleteFilesInFolder, ExtensionsSelectTheFilesAtEveryLevel) {
  TTempFolder T;
  MakeTree(T, {"d/a.txt", "d/b.TMP", "d/s1/c.bak", "d/s1/s2/d.txt", "d/s1/s2/e.tmp"});
  // The extension match ignores letter case: b.TMP goes with ".tmp".
  CrsFileManager->CrsDeleteFilesInFolder(T / u"d", {u".tmp", u".bak"}, false);
  std::set<std::string> Left;
  for (const auto& E : fs::recursive_directory_iterator(T.Path() / "d"))
    if (E.is_regular_file()) Left.insert(E.path().filename().string());
  EXPECT_EQ(Left, (std::set<std::string>{"a.txt", "d.txt"}));
}

TEST(CrsDeleteFilesInFolder, ADotFolderLeftBehindCountsAsASubfolder) {
  TTempFolder T;
  MakeTree(T, {"d/a.txt", "d/s1/b.txt", "d/.git/config"});
  // With folders to be removed, s1 goes but .git and its file stay, so the result is false.
  EXPECT_FALSE(CrsFileManager->CrsDeleteFilesInFolder(T / u"d", {}, true));
  EXPECT_FALSE(fs::exists(T.Path() / "d" / "s1"));
  EXPECT_EQ(ReadFile(T / u"d/.git/config"), "d/.git/config");  // dot-folders are not cleaned
  fs::remove_all(T.Path() / "d" / ".git");
  MakeTree(T, {"d/s2/x.txt"});
  // With no dot-folder left, the call succeeds, and d itself remains, empty.
  EXPECT_TRUE(CrsFileManager->CrsDeleteFilesInFolder(T / u"d", {}, true));
  EXPECT_TRUE(fs::is_empty(T.Path() / "d"));
}

TEST(CrsDeleteFilesInFolder, RoamingAndMissingFoldersAreLeftAlone) {
  TTempFolder T;
  MakeTree(T, {"roaming/a.txt", "d/Roaming/b.txt"});
  // A folder named roaming is left untouched, yet the call reports success.
  EXPECT_TRUE(CrsFileManager->CrsDeleteFilesInFolder(T / u"roaming", {}, true));
  EXPECT_TRUE(fs::exists(T.Path() / "roaming" / "a.txt"));
  // A missing folder counts as done.
  EXPECT_TRUE(CrsFileManager->CrsDeleteFilesInFolder(T / u"missing", {}, true));
  // "Roaming" in another letter case is protected as well, so the removal of d fails.
  EXPECT_FALSE(CrsFileManager->CrsRemoveDir(T / u"d"));  // the Roaming folder keeps its file
  EXPECT_TRUE(fs::exists(T.Path() / "d" / "Roaming" / "b.txt"));
}

TEST(CrsRemoveDir, RemovesTheTree) {
  TTempFolder T;
  MakeTree(T, {"d/a.txt", "d/s1/s2/b.txt"});
  // A read-only file does not stop the removal.
  fs::permissions(T.Path() / "d" / "a.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_TRUE(CrsFileManager->CrsRemoveDir(T / u"d"));
  EXPECT_FALSE(fs::exists(T.Path() / "d"));
}

TEST(CrsDeletes, EmptyPathsAndTheUsersHomeAreRefused) {
  TTempFolder T;
  MakeTree(T, {"home/keep.txt", "home/sub/keep.txt", "other/x.txt"});
  // Points the home variable at T/home for this test and restores it afterwards.
  const TEnvVar Home(HomeVariable, T / u"home");
  EXPECT_FALSE(CrsFileManager->CrsDeleteFilesInFolder(u"", {}, true));
  EXPECT_FALSE(CrsFileManager->CrsRemoveDir(u""));
  EXPECT_FALSE(CrsFileManager->CrsDeletefile(u""));
  EXPECT_FALSE(CrsFileManager->CrsDeleteFilesInFolder(T / u"home", {}, true));
  EXPECT_FALSE(CrsFileManager->CrsRemoveDir(T / u"home"));
  // A folder that holds the home folder is refused too.
  EXPECT_FALSE(CrsFileManager->CrsRemoveDir(T.Str()));  // it holds the home folder
  EXPECT_FALSE(CrsFileManager->CrsDeleteFilesInFolder(T.Str(), {}, false));
  EXPECT_EQ(ReadFile(T / u"home/keep.txt"), "home/keep.txt");
  EXPECT_EQ(ReadFile(T / u"home/sub/keep.txt"), "home/sub/keep.txt");
  EXPECT_EQ(ReadFile(T / u"other/x.txt"), "other/x.txt");
  // A folder beside the home folder is no home.
  EXPECT_TRUE(CrsFileManager->CrsRemoveDir(T / u"other"));
}

// ---- Listings ----

TEST(CrsGetFilesInDirectory, DepthExclusionsDotFoldersAndExtensions) {
  TTempFolder T;
  MakeTree(T, {"top.txt", "top.dat", "Skip/s.txt", ".git/g.txt", "a/a.txt", "a/b/b.txt"});
  TStringList L;
  // Depth 0 lists only the top-level files.
  EXPECT_TRUE(CrsFileManager->GetFilesInDirectory(T.Str(), &L, true, 0));
  EXPECT_EQ(Names(L, T), (std::set<String>{u"top.txt", u"top.dat"}));

  TStringList Excluded;
  // Exclusions ignore letter case: "sKIP" excludes Skip.
  Excluded.Add(u"sKIP");
  // Depth 1 goes one folder down. .git is listed here because only Skip is excluded.
  EXPECT_TRUE(CrsFileManager->GetFilesInDirectory(T.Str(), &L, nullptr, true, 1, &Excluded));
  EXPECT_EQ(Names(L, T), (std::set<String>{u"top.txt", u"top.dat", u".git/g.txt", u"a/a.txt"}));

  // An empty extension list takes every file; extensions match whatever their letter case.
  EXPECT_TRUE(CrsFileManager->GetFilesInDirectory(T.Str(), &L, std::vector<String>{}, true, 5, nullptr));
  EXPECT_EQ(L.Count(), 6);
  // .git is kept out only because it is named in the exclusions.
  EXPECT_TRUE(CrsFileManager->GetFilesInDirectory(T.Str(), &L, {u".TXT"}, {u"skip", u".git"}, true, 5));
  EXPECT_EQ(Names(L, T), (std::set<String>{u"top.txt", u"a/a.txt", u"a/b/b.txt"}));
  EXPECT_EQ(CrsFileManager->GetFilesCountInDirectory(T.Str(), std::vector<String>{u".dat"}, 5, nullptr), 1);

  // An empty path, a missing folder and a null list are each refused.
  EXPECT_FALSE(CrsFileManager->GetFilesInDirectory(u"", &L, true, 0));
  EXPECT_FALSE(CrsFileManager->GetFilesInDirectory(T / u"missing", &L, true, 0));
  EXPECT_FALSE(CrsFileManager->GetFilesInDirectory(T.Str(), nullptr, true, 0));
}

TEST(CrsGetFolders, FoldersAndNamesOfAFolder) {
  TTempFolder T;
  MakeTree(T, {"f.txt", "a/x", "b/x", ".hidden/x"});
  TStringList L;
  // This listing leaves .hidden out, while GetList_Dir_Files below includes it.
  EXPECT_TRUE(CrsFileManager->GetFoldersInDirectory(T.Str(), &L));
  EXPECT_EQ(Names(L, T), (std::set<String>{u"a", u"b"}));
  EXPECT_FALSE(CrsFileManager->GetFoldersInDirectory(T / u"missing", &L));

  TStringList Dirs, Files;
  // A stale entry, to show that the list is cleared.
  Files.Add(u"stale");
  CrsFileManager->GetList_Dir_Files(IncludeTrailingPathDelimiter(T.Str()), &Dirs, &Files, true);
  EXPECT_EQ(Names(Dirs, T), (std::set<String>{u"a", u"b", u".hidden"}));
  EXPECT_EQ(Names(Files, T), (std::set<String>{u"f.txt"}));
}

// ---- Sizes, times, search and replace ----

TEST(CrsFileSizes, BytesAndMebibytes) {
  TTempFolder T;
  // 3145728 is 3 × 1048576 bytes, exactly 3.0 in mebibytes.
  WriteFile(T / u"three", std::string(3145728, 'x'));
  EXPECT_EQ(CrsFileManager->FileSizeMegaByte(T / u"three"), 3.0);
  EXPECT_EQ(CrsFileManager->FileSizeByte(T / u"three"), 3145728u);
  // A missing file reports 0 in both units.
  EXPECT_EQ(CrsFileManager->FileSizeByte(T / u"missing"), 0u);
  EXPECT_EQ(CrsFileManager->FileSizeMegaByte(T / u"missing"), 0.0);
}

TEST(CrsFileTimes, ReportOfAnEntry) {
  TTempFolder T;
  WriteFile(T / u"f", "x");
  String Info;
  CrsFileManager->DirectoryDateTimeInfo(T / u"f", Info);
  EXPECT_TRUE(Info.starts_with(u"Date Time Info for \"" + (T / u"f") + u"\"\r")) << ToUtf8(Info);
  // Exactly five CR characters in the report.
  EXPECT_EQ(std::count(Info.begin(), Info.end(), u'\r'), 5);
  EXPECT_NE(Info.find(u"\rLast Modified Time: \""), String::npos);
  TDateTime Written = 0;
  CrsFileManager->DirectoryDateTimeInfo1(T / u"f", ftModified, Written);
  // A tolerance of 1/24/60 of a day, which is one minute.
  EXPECT_NEAR(Written, Now(), 1.0 / 24 / 60);  // within a minute of now, local time
  CrsFileManager->DirectoryDateTimeInfo(T / u"missing", Info);
  // Info was filled above, so this shows that a missing entry empties it.
  EXPECT_TRUE(Info.empty());
  CrsFileManager->DirectoryDateTimeInfo1(T / u"missing", ftLastWrite, Written);
  // Written held a time near now, so the missing entry resets it to 0.
  EXPECT_EQ(Written, 0.0);
}

TEST(CrsScanFile, SharesTheByteSearchOfTheWindowsFileManager) {
  TTempFolder T;
  std::string Bytes(70000, 'a');
  Bytes.replace(32766, 6, "Needle");  // across the first chunk's end
  WriteFile(T / u"f", Bytes);
  for (bool Case : {true, false}) {
    // The result is the byte offset of the match, or -1 when there is none.
    EXPECT_EQ(CrsFileManager->ScanFile(T / u"f", u"Needle", Case), 32766);
    EXPECT_EQ(CrsFileManager->ScanFile(T / u"f", u"needle", Case), Case ? -1 : 32766);
    // Must give the same answer as WinFileManager.
    EXPECT_EQ(CrsFileManager->ScanFile(T / u"f", u"needle", Case), WinFileManager->ScanFile(T / u"f", u"needle", Case));
  }
}

TEST(CrsReplaceStringInFile, WritesNoMoreThanTheFoundText) {
  TTempFolder T;
  struct TCase {
    const char16_t *From, *To;
    const char* After;
  } Cases[] = {{u"world", u"planet!!", "hello plane!"}, {u"world", u"ab", "hello abrld!"},
               {u"WORLD", u"earth", "hello world!"}};
  for (const TCase& C : Cases) {
    WriteFile(T / u"f", "hello world!");
    CrsFileManager->ReplaceStringInFile(T / u"f", C.From, C.To, true);
    EXPECT_EQ(ReadFile(T / u"f"), C.After) << ToUtf8(C.To);
  }
  WriteFile(T / u"f", "hello world!");
  // A match that ignores letter case is replaced and reported as true.
  EXPECT_TRUE(CrsFileManager->ReplaceStringInFile(T / u"f", u"WORLD", u"there", false));
  EXPECT_EQ(ReadFile(T / u"f"), "hello there!");
  EXPECT_FALSE(CrsFileManager->ReplaceStringInFile(T / u"missing", u"a", u"b", false));
}

// ---- The user's folders, memory, version and the managers ----

TEST(CrsUserFolders, RootsEndWithTheirSeparator) {
  const String User = CrsFileManager->UserDir();
  ASSERT_FALSE(User.empty());
  EXPECT_EQ(User.back(), PathDelim);
  // DefaultRoot is UserDir plus the fixed folder name and a separator.
  EXPECT_EQ(CrsFileManager->DefaultRoot(), User + u"Quendrick" + PathDelim);
}

#ifndef _WIN32
TEST(CrsUserFolders, TheUnzipRootIsMadeOnlyBelowAnExistingDefaultRoot) {
  TTempFolder T;
  // With XDG_DATA_HOME set to the temporary folder, DefaultRoot lies under it.
  const TEnvVar Data("XDG_DATA_HOME", T.Str());
  const String Root = CrsFileManager->DefaultRoot();
  ASSERT_EQ(Root, T.Str() + u"/Quendrick/");
  const String Unzip = CrsFileManager->DefaultUnZipRoot();
  EXPECT_TRUE(Unzip.ends_with(u"/unzip/"));
  // Asking for the unzip root does not create it while the default root is missing.
  EXPECT_FALSE(DirectoryExists(Unzip));
  fs::create_directory(T.Path() / "Quendrick");
  EXPECT_EQ(CrsFileManager->DefaultUnZipRoot(), Unzip);
  // Once the default root exists, the same path comes back and is created.
  EXPECT_TRUE(DirectoryExists(Unzip));
}
#endif

TEST(CrsFileManager, FiguresAndStartUp) {
  const double Total = CrsFileManager->TotalsystemMemoryMegaBytes();
  EXPECT_GT(Total, 0.0);
  // Available memory never exceeds the total.
  EXPECT_LE(CrsFileManager->AvailableSystemMemoryMegaBytes(), Total);
  EXPECT_EQ(CrsFileManager->UnitFileName(), u"CrsFileManage");
  EXPECT_FALSE(CrsFileManager->CurrentUserName().empty());
  int Calls = 0;
  CrsFileManager->SetOnOutputLogInfo([&](const String&) { ++Calls; });
  ASSERT_TRUE(bool(CrsFileManager->OnOutputLogInfo()));
  CrsFileManager->OnOutputLogInfo()(u"x");
  EXPECT_EQ(Calls, 1);
  // Reset so that no later call reaches the handler, which captures the local Calls.
  CrsFileManager->SetOnOutputLogInfo(nullptr);
  ASSERT_NE(CrsFileBrowser, nullptr);
  EXPECT_FALSE(CrsFileBrowser->ShowBrowser());
#ifndef _WIN32
  EXPECT_EQ(CrsFileManager->GetAppVersion_Major_Minor_Release_Build(), u"");  // Linux programs carry none
#endif
}
