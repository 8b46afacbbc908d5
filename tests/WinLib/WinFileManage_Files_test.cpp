// TWinFileManager: file times, attributes, sizes, listings and the search by name. Everything
// works inside a temporary folder of the test's own.
#include "FileTestSupport.h"

#include "ChildProcess.h"
#include "Platform/FileInfo.h"
#include "Platform/FileSystem.h"
#include "Runtime/SysString.h"
#include "Toolkit/Cursor.h"
#include "WinLib/WinFileManage.h"
#include "../app/ChildProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace filetest;

namespace {

// Calendar fields to whole seconds, with milliseconds left out, so two times in the same second
// compare equal.
struct TStamp {
  int32_t Y, Mo, D, H, Mi, S;
};

// Decodes V with DecodeDateTime and drops the milliseconds into Ms, which is never read.
TStamp StampOf(TDateTime V) {
  TStamp T{};
  int32_t Ms;
  DecodeDateTime(V, T.Y, T.Mo, T.D, T.H, T.Mi, T.S, Ms);
  return T;
}

// Compares all six fields; EXPECT_EQ on two stamps needs this operator.
bool operator==(const TStamp& A, const TStamp& B) {
  return A.Y == B.Y && A.Mo == B.Mo && A.D == B.D && A.H == B.H && A.Mi == B.Mi && A.S == B.S;
}

// Lets gtest print a mismatch readably, for example "2019-1-2 3:4:4", instead of raw bytes.
std::ostream& operator<<(std::ostream& Os, const TStamp& T) {
  return Os << T.Y << '-' << T.Mo << '-' << T.D << ' ' << T.H << ':' << T.Mi << ':' << T.S;
}

// The inverse of StampOf, with milliseconds fixed at zero.
TDateTime At(const TStamp& T) { return EncodeDateTime(T.Y, T.Mo, T.D, T.H, T.Mi, T.S, 0); }

// A failed query is recorded as a test failure through EXPECT_TRUE, and the function then returns
// false.
bool ReadOnly(const String& Path) {
  bool R = false;
  EXPECT_TRUE(QueryFileReadOnly(Path, R));
  return R;
}

// The names in a list, without their folder, sorted.
std::vector<std::string> Names(const TStringList& L) {
  std::vector<std::string> Out;
  // The trailing delimiter is removed first so that a folder entry ending in a separator still
  // yields its last name and not an empty string.
  for (int32_t i = 0; i < L.Count(); ++i) Out.push_back(ToUtf8(ExtractFileName(ExcludeTrailingPathDelimiter(L[i]))));
  // Sorting makes the comparison independent of the order the listing came in.
  std::sort(Out.begin(), Out.end());
  return Out;
}

// Unlike Names, keeps whole paths, including any trailing separator, so folder hits can be told
// from file hits.
std::vector<std::string> Sorted(const TStringList& L) {
  std::vector<std::string> Out;
  for (int32_t i = 0; i < L.Count(); ++i) Out.push_back(ToUtf8(L[i]));
  std::sort(Out.begin(), Out.end());
  return Out;
}

}  // namespace

// ---- Times ----

TEST(FileTimes, WrittenTimesReadBackRoundedDownToTheEvenSecond) {
  TTempFolder T;
  const String Fn = T / u"times.dat";
  WriteFile(Fn, "x");
  // Each case gives the access and write times set and the stamps expected back: an odd second
  // drops by one (5 reads as 4, 59 as 58), while an even one (30, 0) stays. The third case covers
  // the ends of the range, 1980 and 2107.
  const struct {
    TStamp Access, Write, ReadAccess, ReadWrite;
  } Cases[] = {
      {{2020, 5, 17, 13, 45, 31}, {2019, 1, 2, 3, 4, 5}, {2020, 5, 17, 13, 45, 30}, {2019, 1, 2, 3, 4, 4}},
      {{2001, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 59}, {2001, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 58}},
      {{1980, 1, 1, 12, 0, 0}, {2107, 12, 30, 23, 59, 59}, {1980, 1, 1, 12, 0, 0}, {2107, 12, 30, 23, 59, 58}},
  };
  for (const auto& C : Cases) {
    // A creation time of 0 is passed; the all-zero test below shows that 0 leaves a time
    // unchanged.
    ASSERT_TRUE(WinFileManager->SetFileVariedTime(Fn, 0, At(C.Access), At(C.Write)));
    // Preset to -1 so that a value left unfilled could not pass for the expected stamp.
    TDateTime Create = -1, Access = -1, Write = -1;
    ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, Create, Access, Write));
    EXPECT_EQ(StampOf(Access), C.ReadAccess);
    EXPECT_EQ(StampOf(Write), C.ReadWrite);
  }
}

TEST(FileTimes, AllThreeZeroChangeNoTimeButClearReadOnly) {
  TTempFolder T;
  const String Fn = T / u"zero.dat";
  WriteFile(Fn, "x");
  // An even second (8) is chosen so that rounding down leaves the stamp exactly as written.
  const TStamp Write{2011, 3, 4, 5, 6, 8};
  ASSERT_TRUE(WinFileManager->SetFileVariedTime(Fn, 0, 0, At(Write)));
  ASSERT_TRUE(WinFileManager->SetFileAttrs(Fn, faReadOnly));
  ASSERT_TRUE(ReadOnly(Fn));
  EXPECT_TRUE(WinFileManager->SetFileVariedTime(Fn, 0, 0, 0));
  // Negative creation and access values are accepted too, and the write time read at the end is
  // still Write after both calls.
  EXPECT_TRUE(WinFileManager->SetFileVariedTime(Fn, -5, -1, 0));
  // Read-only is cleared even though neither call changed a time.
  EXPECT_FALSE(ReadOnly(Fn));
  TDateTime C = 0, A = 0, W = 0;
  ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, C, A, W));
  EXPECT_EQ(StampOf(W), Write);
}

TEST(FileTimes, ATimeOutsideTheDosRangeLeavesItsVariable) {
  TTempFolder T;
  const String Fn = T / u"old.dat";
  WriteFile(Fn, "x");
  // The write time, 1975, lies before the 1980 start of the range used above.
  ASSERT_TRUE(WinFileManager->SetFileVariedTime(Fn, 0, At({2000, 1, 1, 0, 0, 0}), At({1975, 6, 1, 12, 0, 0})));
  // -7 marks "not filled": W keeps it because its time is out of range, while A is still read.
  TDateTime C = -7, A = -7, W = -7;
  ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, C, A, W));
  EXPECT_EQ(W, -7);
  EXPECT_EQ(StampOf(A), (TStamp{2000, 1, 1, 0, 0, 0}));
}

TEST(FileTimes, ChangeFileWriteTimeSetsLocalMidnightAndClearsReadOnly) {
  TTempFolder T;
  const String Fn = T / u"midnight.dat";
  WriteFile(Fn, "x");
  ASSERT_TRUE(WinFileManager->SetFileAttrs(Fn, faReadOnly));
  // Only year, month and day are given; the expected stamp shows the time of day becomes 0:00:00.
  ASSERT_TRUE(WinFileManager->ChangeFileWriteTime(Fn, 2015, 7, 9));
  EXPECT_FALSE(ReadOnly(Fn));
  TDateTime C = 0, A = 0, W = 0;
  ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, C, A, W));
  EXPECT_EQ(StampOf(W), (TStamp{2015, 7, 9, 0, 0, 0}));
  EXPECT_FALSE(WinFileManager->ChangeFileWriteTime(Fn, 2015, 2, 30));  // no such date
  EXPECT_FALSE(WinFileManager->ChangeFileWriteTime(T / u"missing.dat", 2015, 7, 9));
  EXPECT_FALSE(WinFileManager->ChangeFileBuiltTime(T / u"missing.dat", 2015, 7, 9));
}

TEST(FileTimes, AMissingFileGivesFalseAndKeepsTheVariables) {
  TTempFolder T;
  // A sum of 3 + 4 + 5 = 12 afterwards shows that none of the three was overwritten.
  TDateTime C = 3, A = 4, W = 5;
  EXPECT_FALSE(WinFileManager->GetFileVariedTime(T / u"none", C, A, W));
  EXPECT_EQ(C + A + W, 12);
  EXPECT_FALSE(WinFileManager->SetFileVariedTime(T / u"none", 0, 0, At({2000, 1, 1, 0, 0, 0})));
  EXPECT_FALSE(WinFileManager->GetFileVariedTime(T.Str(), C, A, W));  // a folder is no file
}

// The times of a file another program holds open are the file's own, not those of a copy.
TEST(FileTimes, AFileHeldByAnotherProgramGivesItsOwnTimes) {
  TTempFolder T;
  const String Fn = T / u"held.dat";
  WriteFile(Fn, "x");
  const TStamp Write{2012, 12, 12, 12, 12, 12};
  ASSERT_TRUE(WinFileManager->SetFileVariedTime(Fn, 0, 0, At(Write)));
  // The child is told to hold Fn, and it signals that it is ready by creating Fn + ".ready".
  TChildProcess Child(ChildProgram(), {u"hold", Fn, u"30"});
  ASSERT_TRUE(Child.Started());
  // Polls up to 500 times at 10 ms, about five seconds, before giving up.
  for (int i = 0; i < 500 && !FileExists(Fn + u".ready"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(FileExists(Fn + u".ready"));
  // A plain data file also counts as in use while another process holds it.
  EXPECT_TRUE(WinFileManager->ExeFileIsRunning(Fn));  // in use
  TDateTime C = 0, A = 0, W = 0;
  ASSERT_TRUE(WinFileManager->GetFileVariedTime(Fn, C, A, W));
  EXPECT_EQ(StampOf(W), Write);
  // The contents are unchanged by the time query.
  EXPECT_EQ(ReadFile(Fn), "x");
}

// ---- Attributes and sizes ----

TEST(FileAttributes, ReadOnlyIsSetAndClearedKeepingTheContents) {
  TTempFolder T;
  const String Fn = T / u"ro.txt";
  WriteFile(Fn, "keep");
  EXPECT_TRUE(WinFileManager->SetFileAttrs(Fn, faReadOnly));
  EXPECT_TRUE(ReadOnly(Fn));
  // Setting read-only a second time still succeeds.
  EXPECT_TRUE(WinFileManager->SetFileAttrs(Fn, faReadOnly));
  EXPECT_TRUE(WinFileManager->SetFileAttrs(Fn, faNotReadOnly));
  EXPECT_FALSE(ReadOnly(Fn));
  EXPECT_EQ(ReadFile(Fn), "keep");
  EXPECT_FALSE(WinFileManager->SetFileAttrs(T / u"missing", faReadOnly));
}

// Names with a leading dot are hidden on Linux; Windows is told so through the attribute.
TEST(FileAttributes, HiddenFilesAndFoldersAndTheirParents) {
  TTempFolder T;
  const String Hidden = T / u".secret";
  const String Plain = T / u"plain.txt";
  const String HiddenDir = T / u".hdir";
  const String Inner = HiddenDir + PathDelim + u"inner";
  WriteFile(Hidden, "h");
  WriteFile(Plain, "p");
  fs::create_directories(fs::path(Inner));
  ASSERT_TRUE(WinFileManager->SetFileAttrs(Hidden, faHiden));
  ASSERT_TRUE(WinFileManager->SetFileAttrs(Plain, faNotHiden));
  ASSERT_TRUE(WinFileManager->SetFileAttrs(HiddenDir, faHiden));

  EXPECT_TRUE(WinFileManager->FileHidden(Hidden));
  EXPECT_FALSE(WinFileManager->FileHidden(Plain));
  EXPECT_FALSE(WinFileManager->FileHidden(T / u".missing"));
  EXPECT_TRUE(WinFileManager->DirectoryHidden(HiddenDir));
  // A trailing separator gives the same answer as the bare folder path.
  EXPECT_TRUE(WinFileManager->DirectoryHidden(HiddenDir + PathDelim));
  EXPECT_FALSE(WinFileManager->DirectoryHidden(Inner));
  // With the second argument false, only the folder's own attribute counts, as in the one-argument
  // call.
  EXPECT_FALSE(WinFileManager->DirectoryHidden(Inner, false));
  // With true, a hidden parent (.hdir) makes Inner count as hidden.
  EXPECT_TRUE(WinFileManager->DirectoryHidden(Inner, true));
  EXPECT_FALSE(WinFileManager->DirectoryHidden(T.Str(), true));
  // The system root is never reported hidden, even when parents are checked.
  EXPECT_FALSE(WinFileManager->DirectoryHidden(SystemRootFolder));
  EXPECT_FALSE(WinFileManager->DirectoryHidden(SystemRootFolder, true));
}

TEST(FileSizes, BothFormsGiveTheSize) {
  TTempFolder T;
  // 70000 is past 65535, so a size wider than 16 bits is covered.
  for (size_t Size : {size_t(0), size_t(1), size_t(5000), size_t(70000)}) {
    const String Fn = T / (u"size" + IntToStr(int32_t(Size)));
    WriteFile(Fn, std::string(Size, 'z'));
    EXPECT_EQ(WinFileManager->GetTheFileSize(Fn), Size);
    EXPECT_EQ(WinFileManager->FileSizeByte(Fn), Size);
  }
  // A missing path and a folder both give 0, the same as an empty file.
  EXPECT_EQ(WinFileManager->GetTheFileSize(T / u"missing"), 0u);
  EXPECT_EQ(WinFileManager->FileSizeByte(T / u"missing"), 0u);
  EXPECT_EQ(WinFileManager->GetTheFileSize(T.Str()), 0u);
}

TEST(FileSizes, AFileBeyondFourGigabytesSaturates) {
  TTempFolder T;
  const String Fn = T / u"sparse.bin";
  WriteFile(Fn, "");
  std::error_code Error;
  // 2^32 + 10 = 4294967306 bytes, just past 32 bits; the expected 0xFFFFFFFF shows the size
  // saturates instead of wrapping to 10.
  fs::resize_file(fs::path(Fn), (uint64_t(1) << 32) + 10, Error);  // sparse where the filesystem allows
  if (Error) GTEST_SKIP() << "no room for a sparse file here";
  EXPECT_EQ(WinFileManager->GetTheFileSize(Fn), 0xFFFFFFFFu);
  EXPECT_EQ(WinFileManager->FileSizeByte(Fn), 0xFFFFFFFFu);
}

// ---- Listings ----

class DirectoryListing : public ::testing::Test {
protected:
  void SetUp() override {
    // Five files, one of them dot-named, three folders, one of them named like a file (x.txt) and
    // one dot-named, plus a file one level down in sub.
    for (const char16_t* F : {u"a.txt", u"b.TXT", u"c.log", u"noext", u".dot.txt"}) WriteFile(T / F, "f");
    for (const char16_t* D : {u"sub", u".dotdir", u"x.txt"}) fs::create_directories(fs::path(T / D));
    WriteFile(T / u"sub/inner.txt", "i");
  }
  TTempFolder T;
};

TEST_F(DirectoryListing, FilesFoldersAndExtensionLists) {
  TStringList Files, Folders;
  WinFileManager->GetFilesInDirectory(T.Str(), &Files);
  // The dot file, the folder x.txt and sub/inner.txt are all absent: the listing takes only
  // non-dot files at this one level.
  EXPECT_EQ(Names(Files), (std::vector<std::string>{"a.txt", "b.TXT", "c.log", "noext"}));
  // Entries are full paths whose folder part is T with a trailing delimiter.
  EXPECT_TRUE(Files.Count() > 0 && ExtractFilePath(Files[0]) == IncludeTrailingPathDelimiter(T.Str()));
  WinFileManager->GetFoldersInDirectory(T.Str(), &Folders);
  EXPECT_EQ(Names(Folders), (std::vector<std::string>{"sub", "x.txt"}));

  TStringList Exts;
  Exts.Add(u".TXT");
  Exts.Add(u".none");
  // The extension match ignores case: ".TXT" takes a.txt and b.TXT, ".none" matches nothing, and
  // the folder x.txt stays out.
  WinFileManager->GetFilesInDirectory(T.Str(), &Files, &Exts);
  EXPECT_EQ(Names(Files), (std::vector<std::string>{"a.txt", "b.TXT"}));
  TStringList Empty;
  // An empty extension list matches nothing, while nullptr means no filter and gives all 4; each
  // call replaces the list's earlier contents.
  WinFileManager->GetFilesInDirectory(T.Str(), &Files, &Empty);
  EXPECT_EQ(Files.Count(), 0);
  WinFileManager->GetFilesInDirectory(T.Str(), &Files, nullptr);
  EXPECT_EQ(Files.Count(), 4);
}

TEST_F(DirectoryListing, AMissingFolderOrAnAbsentListChangesNothing) {
  TStringList Files;
  Files.Add(u"kept");
  // For a missing folder the list is neither cleared nor filled, so "kept" survives both calls.
  WinFileManager->GetFilesInDirectory(T / u"missing", &Files);
  WinFileManager->GetFoldersInDirectory(T / u"missing", &Files);
  EXPECT_EQ(Files.Count(), 1);
  // A null list is accepted by both calls.
  WinFileManager->GetFilesInDirectory(T.Str(), nullptr);
  WinFileManager->GetFoldersInDirectory(T.Str(), nullptr);
}

// ---- The search by name ----

TEST(FindDirFile, AFolderOfTheNameIsListedWithItsSeparatorAndNotEntered) {
  TTempFolder T;
  for (const char16_t* D : {u"Target", u"one/two", u"one/.hidden", u"three"}) fs::create_directories(fs::path(T / D));
  for (const char16_t* F : {u"Target/target", u"one/two/TARGET", u"one/.hidden/target", u"three/targets", u"target.x"})
    WriteFile(T / F, "t");
  const String Sep(1, PathDelim);
  // 2 hits: the folder Target and one/two/TARGET. Target is not entered, so Target/target is not
  // counted; .hidden is skipped; targets and target.x are not exact names.
  EXPECT_EQ(WinFileManager->FindDirFile(T.Str(), u"target"), 2);
  EXPECT_EQ(Sorted(*WinFileManager->FindList()),
            (std::vector<std::string>{ToUtf8(T / (u"Target" + Sep)), ToUtf8(T / (u"one" + Sep + u"two" + Sep + u"TARGET"))}));
  // Holds a hit's name in its on-disk spelling, TARGET, not the spelling searched for.
  EXPECT_EQ(WinFileManager->mFindDirFileName, u"TARGET");

  EXPECT_EQ(WinFileManager->FindDirFile(T.Str(), u""), 0);  // the list stays as it was
  EXPECT_EQ(WinFileManager->FindList()->Count(), 2);
  // A search that finds nothing clears the list, unlike the empty name just above.
  EXPECT_EQ(WinFileManager->FindDirFile(T.Str(), u"absent"), 0);
  EXPECT_EQ(WinFileManager->FindList()->Count(), 0);
  EXPECT_EQ(WinFileManager->FindDirFile(T / u"missing", u"target"), 0);
}

// Each level's listing is taken whole before its subdirectories are walked, in listing order:
// a hit in the root comes before every hit below it, however the names sort.
TEST(FindDirFile, TheRootsHitsComeBeforeTheHitsBelow) {
  TTempFolder T;
  fs::create_directories(fs::path(T / u"a/b"));
  WriteFile(T / u"a/b/hit", "1");
  WriteFile(T / u"a/hit", "2");
  WriteFile(T / u"zz", "3");
  fs::create_directories(fs::path(T / u"zzz"));
  WriteFile(T / u"zzz/hit", "4");
  WriteFile(T / u"hit", "5");
  // Four hits, matched without regard to case; zz is not one of them, and neither is the folder
  // zzz.
  ASSERT_EQ(WinFileManager->FindDirFile(T.Str(), u"HIT"), 4);
  const TStringList& L = *WinFileManager->FindList();
  // The root's own hit is first even though the folder "a" sorts before "hit".
  EXPECT_EQ(L[0], T / u"hit");
  // a/hit comes before a/b/hit: a's listing ends before b is entered.
  std::vector<String> Order;
  for (int32_t i = 0; i < L.Count(); ++i) Order.push_back(L[i]);
  // Index of P in Order; a path that is absent gives Order's size.
  const auto Pos = [&](const String& P) { return std::find(Order.begin(), Order.end(), P) - Order.begin(); };
  const String Sep(1, PathDelim);
  EXPECT_LT(Pos(T / (u"a" + Sep + u"hit")), Pos(T / (u"a" + Sep + u"b" + Sep + u"hit")));
}

// The two searches that walk a whole tree show the hourglass while they run and put the previous
// cursor back.
TEST(LongSearches, ShowTheHourglassAndRestoreTheCursor) {
  TTempFolder T;
  WriteFile(T / u"needle.txt", "n");
  struct TCase {
    const char* Name;
    std::function<void()> Run;
  } Cases[] = {
      {"FindDirFile", [&] { EXPECT_EQ(WinFileManager->FindDirFile(T.Str(), u"needle.txt"), 1); }},
      {"RegKeyExists", [] { EXPECT_EQ(WinFileManager->RegKeyExists(HKEY_CURRENT_USER, u"NoSuchKeyAnywhere-QkTests"), u""); }},
  };
  for (const TCase& C : Cases) {
    std::vector<TCursor> Shown;
    // Start from a known cursor so that the restored one can be checked.
    SetScreenCursor(crArrow);
    // The hook records every cursor set during the run; the previous hook is kept and put back
    // afterwards.
    TScreenCursorHook Old = SetScreenCursorHook([&Shown](TCursor Cur) { Shown.push_back(Cur); });
    C.Run();
    SetScreenCursorHook(Old);
    // Exactly two changes: the hourglass, then the cursor that was there before.
    EXPECT_EQ(Shown, (std::vector<TCursor>{crHourGlass, crArrow})) << C.Name;
    EXPECT_EQ(ScreenCursor(), crArrow) << C.Name;
    // Leaves the cursor at crDefault for the next case and the tests after it.
    SetScreenCursor(crDefault);
  }
}
