// TWinFileManager: copies, deletes (also on worker threads), wiping and the byte search. Every
// test works inside a temporary folder of its own.
#include "FileTestSupport.h"

#include "../app/ChildProgram.h"
#include "ChildProcess.h"
#include "Platform/CodePage.h"
#include "Platform/FileOps.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/ProgramInfo.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace filetest;

namespace {

// File-name prefix that marks a copy of this program started by TheLastReleaseStopsTheWorker; only
// a program whose file name begins with it runs the release test's body.
constexpr const char16_t* ReleaseCopyPrefix = u"QkReleaseCopy-";

// Fills Size bytes with lowercase letters, byte i being 'a' + (7i + i/13) mod 26: i=0 gives 'a',
// i=1 'h', i=13 gives 92 mod 26 = 14, 'o'. The i/13 term shifts the letter by 2 every 26 bytes, so
// the text does not repeat every 26 bytes and a misplaced block shows up as a mismatch.
std::string Pattern(size_t Size) {
  std::string S(Size, '\0');
  for (size_t i = 0; i < Size; ++i) S[i] = char('a' + (i * 7 + i / 13) % 26);
  return S;
}

// Counts every file and folder below Dir at any depth, Dir itself excluded. The error_code forms
// turn a missing Dir, or a failed step, into the end iterator instead of an exception, so a
// missing folder counts 0.
size_t EntryCount(const fs::path& Dir) {
  size_t N = 0;
  std::error_code E;
  for (auto It = fs::recursive_directory_iterator(Dir, E); It != fs::recursive_directory_iterator(); It.increment(E)) ++N;
  return N;
}

// A tree of Dirs folders with Files files each, a read-only file among them.
void MakeTree(const fs::path& Root, int Dirs, int Files) {
  // Each folder is dN/inner, so the tree is two levels deep; Dirs=3, Files=4 gives 3 dN, 3 inner
  // and 12 files, plus ro.txt: 19 entries.
  for (int d = 0; d < Dirs; ++d) {
    fs::path Name = "d";
    Name += std::to_string(d);
    const fs::path D = Root / Name / "inner";
    fs::create_directories(D);
    for (int f = 0; f < Files; ++f) {
      fs::path File = D / "f";
      File += std::to_string(f);
      WriteFile(File.u16string(), "data");
    }
  }
  WriteFile((Root / "ro.txt").u16string(), "ro");
  // Removing every write bit makes ro.txt read-only, so each tree built here checks that a
  // read-only file does not stop a clear or delete.
  fs::permissions(Root / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Polls up to 1000 times at 10 ms, about ten seconds, since DelDir_MultiThread returns before its
// worker has finished; true once P is gone.
bool WaitGone(const fs::path& P) {
  for (int i = 0; i < 1000 && fs::exists(P); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !fs::exists(P);
}

using TCopy = bool (TWinFileManager::*)(const String&, const String&);

}  // namespace

// ---- Copies ----

TEST(CopyFile, EveryFormCopiesReplacesAndRefusesWhatWouldDestroy) {
  // The three copy forms share one signature, so the same checks run on each through a member
  // pointer.
  const std::pair<const char*, TCopy> Forms[] = {{"CopyFile", &TWinFileManager::CopyFile},
                                                 {"CopyFile_Stream", &TWinFileManager::CopyFile_Stream},
                                                 {"CopyFile_API", &TWinFileManager::CopyFile_API}};
  for (const auto& [Name, Form] : Forms) {
    // Labels every failure in this pass with the form's name.
    SCOPED_TRACE(Name);
    TTempFolder T;
    const std::string Data = Pattern(100003);
    WriteFile(T / u"src.bin", Data);
    WriteFile(T / u"old.bin", "old contents");
    EXPECT_TRUE((WinFileManager->*Form)(T / u"src.bin", T / u"new.bin"));
    EXPECT_EQ(ReadFile(T / u"new.bin"), Data);
    // Copying onto an existing file replaces its shorter contents entirely.
    EXPECT_TRUE((WinFileManager->*Form)(T / u"src.bin", T / u"old.bin"));
    EXPECT_EQ(ReadFile(T / u"old.bin"), Data);
    WriteFile(T / u"empty.bin", "");
    // An empty source must leave the target at zero bytes, not with its old tail.
    EXPECT_TRUE((WinFileManager->*Form)(T / u"empty.bin", T / u"old.bin"));
    EXPECT_EQ(ReadFile(T / u"old.bin"), "");

    // Onto itself, onto a folder, from a missing file: refused, nothing changes.
    EXPECT_FALSE((WinFileManager->*Form)(T / u"src.bin", T / u"src.bin"));
    EXPECT_EQ(ReadFile(T / u"src.bin"), Data);
    // Folder "sub" does not exist, yet sub/../src.bin still names src.bin and must be refused as a
    // copy onto itself.
    EXPECT_FALSE((WinFileManager->*Form)(T / u"src.bin", T / u"sub/../src.bin"));
    EXPECT_EQ(ReadFile(T / u"src.bin"), Data);
    fs::create_directory(T.Path() / "dir");
    // A folder as target is refused.
    EXPECT_FALSE((WinFileManager->*Form)(T / u"src.bin", T / u"dir"));
    WriteFile(T / u"keep.bin", "keep");
    EXPECT_FALSE((WinFileManager->*Form)(T / u"missing.bin", T / u"keep.bin"));
    EXPECT_EQ(ReadFile(T / u"keep.bin"), "keep");
    // A target whose folder is missing is refused. The six entries counted next are src, new, old,
    // empty, keep and dir, so a created nodir or a leftover file raises the count.
    EXPECT_FALSE((WinFileManager->*Form)(T / u"src.bin", T / u"nodir/x.bin"));
    // No temporary file stays behind.
    EXPECT_EQ(EntryCount(T.Path()), 6u);
  }
}

// ---- Deletes ----

TEST(DelDir, DeletesTheTreeOrWhatIsBelowIt) {
  TTempFolder T;
  MakeTree(T.Path() / "tree", 3, 4);
  // ClearDir empties the tree, read-only ro.txt included, but keeps the folder itself.
  EXPECT_TRUE(WinFileManager->ClearDir(T / u"tree"));
  EXPECT_TRUE(fs::is_directory(T.Path() / "tree"));
  EXPECT_EQ(EntryCount(T.Path() / "tree"), 0u);
  // Rebuilt so DelDir can be checked on a full tree, which it removes along with its root.
  MakeTree(T.Path() / "tree", 3, 4);
  EXPECT_TRUE(WinFileManager->DelDir(T / u"tree"));
  EXPECT_FALSE(fs::exists(T.Path() / "tree"));
  MakeTree(T.Path() / "tree2", 2, 2);
  EXPECT_TRUE(WinFileManager->DelTree(T / u"tree2"));
  EXPECT_FALSE(fs::exists(T.Path() / "tree2"));

  // Missing folders and empty names are failures for every delete form, not quiet successes.
  EXPECT_FALSE(WinFileManager->DelDir(T / u"missing"));
  EXPECT_FALSE(WinFileManager->ClearDir(T / u"missing"));
  EXPECT_FALSE(WinFileManager->DelTree(T / u"missing"));
  EXPECT_FALSE(WinFileManager->DelDir(u""));
  EXPECT_FALSE(WinFileManager->ClearDir(u""));
  EXPECT_FALSE(WinFileManager->DelFile(u""));

  WriteFile(T / u"one.txt", "1");
  // DelFile removes a file even without its owner write bit; the second call fails as the file is
  // gone.
  fs::permissions(T.Path() / "one.txt", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_TRUE(WinFileManager->DelFile(T / u"one.txt"));
  EXPECT_FALSE(WinFileManager->DelFile(T / u"one.txt"));
  fs::create_directory(T.Path() / "folder");
  // DelFile refuses a folder.
  EXPECT_FALSE(WinFileManager->DelFile(T / u"folder"));
}

// The refusal is checked on the root's name only: a broken refusal must not get to delete it.
TEST(DelDir, AFilesystemRootIsKnownAsOne) {
  TTempFolder T;
  // SystemRootFolder is a root, while the temporary folder and the empty name are not.
  EXPECT_TRUE(IsFilesystemRoot(SystemRootFolder));
  EXPECT_FALSE(IsFilesystemRoot(T.Str()));
  EXPECT_FALSE(IsFilesystemRoot(u""));
}

TEST(DelDirMultiThread, EachWorkerDeletesItsOwnFolder) {
  TTempFolder T;
  MakeTree(T.Path() / "a", 4, 20);
  MakeTree(T.Path() / "b", 4, 20);
  // Returns at once; the worker deletes in the background, hence WaitGone below.
  WinFileManager->DelDir_MultiThread(T / u"a");
  WinFileManager->DelDir_MultiThread(T / u"b");  // must not redirect the first worker
  EXPECT_TRUE(WaitGone(T.Path() / "a"));
  EXPECT_TRUE(WaitGone(T.Path() / "b"));
}

// Run by a copy of this program (see below), which owns the manager's last reference.
TEST(DelDirMultiThreadRelease, TheLastReleaseStopsAndWaitsForTheWorker) {
  if (ExtractFileName(ProgramFilePath()).rfind(ReleaseCopyPrefix, 0) != 0)
    GTEST_SKIP() << "run by DelDirMultiThread.TheLastReleaseStopsTheWorker";
  TTempFolder T;
  // 60 dN, 60 inner, 2400 files, ro.txt and big itself: 2522 entries below T. The check After > 0
  // needs the worker still busy when it is stopped.
  MakeTree(T.Path() / "big", 60, 40);
  const size_t Before = EntryCount(T.Path());
  WinFileManager->DelDir_MultiThread(T / u"big");
  // Stop only releases the last reference, and so stops the worker, if this process holds exactly
  // one.
  ASSERT_EQ(TWinFileManager::RefCount(), 1);
  WinFileManage_Stop();  // the last reference: stops the worker and waits for it
  // Counted right after the stop; the count 200 ms later must match, so no worker goes on
  // deleting.
  const size_t After = EntryCount(T.Path());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(EntryCount(T.Path()), After);  // nothing deletes any more
  // Some entries remain, so the worker was stopped before the tree was gone; the next check allows
  // no new entries beyond Before.
  EXPECT_GT(After, 0u);
  EXPECT_LT(After, Before + 1);
  // Restarts the manager for any test run after this one in the same process.
  WinFileManage_Start();
}

TEST(DelDirMultiThread, TheLastReleaseStopsTheWorker) {
  TTempFolder T;
  // The copy gets the prefix plus the program's own extension, so the child's release test runs
  // instead of skipping.
  const String Copy = T / (Unique(ReleaseCopyPrefix) + String(fs::path(ProgramFilePath()).extension().u16string()));
  fs::copy_file(fs::path(ProgramFilePath()), fs::path(Copy));
  // Starts at 99, so an exit code the call never sets does not read as a pass.
  uint32_t ExitCode = 99;
  // Runs only the release test in the copy; stopping the manager there leaves this process's
  // manager untouched, and exit code 0 means every check in the copy passed.
  ASSERT_TRUE(ProcessRunAndWait(
      Copy, QuoteCommandLineArg(Copy) + u" --gtest_filter=DelDirMultiThreadRelease.TheLastReleaseStopsAndWaitsForTheWorker",
      0, ExitCode));
  EXPECT_EQ(ExitCode, 0u);
}

// ---- Wiping ----

TEST(WipeFile, OverwritesAndDeletesRegularFilesOnly) {
  TTempFolder T;
  WriteFile(T / u"secret.bin", Pattern(10000));
  EXPECT_TRUE(WinFileManager->WipeFile(T / u"secret.bin"));
  EXPECT_FALSE(fs::exists(T.Path() / "secret.bin"));
  // A second wipe of the now missing file fails.
  EXPECT_FALSE(WinFileManager->WipeFile(T / u"secret.bin"));
  fs::create_directory(T.Path() / "dir");
  // A folder is refused and left in place.
  EXPECT_FALSE(WinFileManager->WipeFile(T / u"dir"));
  EXPECT_TRUE(fs::exists(T.Path() / "dir"));
  WriteFile(T / u"ro.bin", "x");
  fs::permissions(T.Path() / "ro.bin", fs::perms::owner_write, fs::perm_options::remove);
  // WipeFileEx wipes a file with no owner write bit; once it is gone, a repeat fails.
  EXPECT_TRUE(WinFileManager->WipeFileEx(T / u"ro.bin"));
  EXPECT_FALSE(WinFileManager->WipeFileEx(T / u"ro.bin"));
}

// A program of the same file name in another folder is not the file's program: it runs on.
TEST(WipeFileEx, EndsOnlyTheProgramRunFromThatVeryFile) {
  TTempFolder T;
  // A unique name with the child program's extension, used twice: in T and in T/other.
  const String Name = Unique(u"QkWipeChild-") + String(ChildProgramPath().extension().u16string());
  const String Exe = T / Name;
  fs::create_directories(T.Path() / "other");
  const String Namesake = (T.Path() / "other" / fs::path(Name)).u16string();
  fs::copy_file(ChildProgramPath(), fs::path(Exe));
  fs::copy_file(ChildProgramPath(), fs::path(Namesake));
  // Both copies run the child's sleep 60, so each stays alive unless ended.
  TChildProcess Child(Exe, {u"sleep", u"60"});
  TChildProcess Other(Namesake, {u"sleep", u"60"});
  ASSERT_TRUE(Child.Started());
  ASSERT_TRUE(Other.Started());
  // Process start is asynchronous: polls up to 500 times at 10 ms until both files are seen
  // running.
  for (int i = 0; i < 500 && !(WinFileManager->ExeFileIsRunning(Exe, true) && WinFileManager->ExeFileIsRunning(Namesake, true)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(WinFileManager->ExeFileIsRunning(Exe, true));
  ASSERT_TRUE(WinFileManager->ExeFileIsRunning(Namesake, true));
  // Ending Child lets its file be wiped; Other, from the other folder, must keep running and keep
  // its file.
  EXPECT_TRUE(WinFileManager->WipeFileEx(Exe));
  EXPECT_TRUE(Child.WaitForEnd(10000));
  EXPECT_FALSE(fs::exists(fs::path(Exe)));
  // Still running after 300 ms means Other was not ended.
  EXPECT_FALSE(Other.WaitForEnd(300));
  EXPECT_TRUE(fs::exists(fs::path(Namesake)));
}

// File-name prefix that marks a copy of this program started by TheCallerIsNeverEnded.
constexpr const char16_t* WipeSelfPrefix = u"QkWipeSelf-";

// Run by a copy of this program (see below), which asks to wipe its own file.
TEST(WipeFileExSelf, TheCallerAsksToWipeItsOwnFile) {
  const String Self = ProgramFilePath();
  // Only the prefixed copy wipes its own file; the ordinary run skips.
  if (ExtractFileName(Self).rfind(WipeSelfPrefix, 0) != 0) GTEST_SKIP() << "run by WipeFileEx.TheCallerIsNeverEnded";
  const bool Gone = WinFileManager->WipeFileEx(Self);
  // Whatever WipeFileEx reports, it must agree with whether the file is gone.
  EXPECT_EQ(Gone, !fs::exists(fs::path(Self)));
  WriteFile(Self + u".done", "still running");  // only a caller that was not ended gets here
}

TEST(WipeFileEx, TheCallerIsNeverEnded) {
  TTempFolder T;
  // Same scheme as the release test: a prefixed copy of the program runs only the self-wipe test.
  const String Copy = T / (Unique(WipeSelfPrefix) + String(fs::path(ProgramFilePath()).extension().u16string()));
  fs::copy_file(fs::path(ProgramFilePath()), fs::path(Copy));
  uint32_t ExitCode = 99;
  ASSERT_TRUE(ProcessRunAndWait(
      Copy, QuoteCommandLineArg(Copy) + u" --gtest_filter=WipeFileExSelf.TheCallerAsksToWipeItsOwnFile", 0, ExitCode));
  EXPECT_EQ(ExitCode, 0u);
  // The .done file exists only if the copy reached its last line, so its caller was not ended.
  EXPECT_EQ(ReadFile(Copy + u".done"), "still running");
}

// ---- The byte search ----

TEST(ScanFile, FindsAcrossChunksButNotAcrossAZeroByte) {
  TTempFolder T;
  const String Fn = T / u"scan.bin";
  std::string Data(100000, '.');
  // Bytes 32766..32771: "NE" lie before offset 32768, "EDLE" after it.
  Data.replace(32766, 6, "NEEDLE");  // across the first chunk boundary
  // The length form keeps the zero byte, so "broken" is split by it and never found, while "bro"
  // before it is found at 50000.
  Data.replace(50000, 7, std::string("bro\0ken", 7));
  // Case-blind "ABC" matches at 60001, one past the leading x; case-sensitive it fails.
  Data.replace(60000, 5, "xabcx");
  WriteFile(Fn, Data);
  const struct {
    const char16_t* Text;
    bool Case;
    int64_t Offset;
  } Cases[] = {
      {u"NEEDLE", true, 32766}, {u"needle", true, -1},  {u"needle", false, 32766}, {u"broken", true, -1},
      {u"bro", true, 50000},    {u"ABC", false, 60001}, {u"ABC", true, -1},        {u"....", true, 0},
      {u"missing", false, -1},  {u"", true, -1},
  };
  // "...." hits offset 0 since the file opens with dots, and the empty text finds nothing.
  for (const auto& C : Cases) EXPECT_EQ(WinFileManager->ScanFile(Fn, C.Text, C.Case), C.Offset) << ToUtf8(C.Text);
  // A missing file and an empty name both report -1.
  EXPECT_EQ(WinFileManager->ScanFile(T / u"missing", u"x", true), -1);
  EXPECT_EQ(WinFileManager->ScanFile(u"", u"x", true), -1);
}

// A text longer than a chunk is still found, and a search for it in a file without it ends.
TEST(ScanFile, ATextLongerThanAChunkEnds) {
  TTempFolder T;
  // 40000 bytes, longer than the 32768-byte chunk the search reads.
  const std::string Long = Pattern(40000);
  std::string Contents = "12345";
  // Long sits after the five digits, so it is found at offset 5.
  Contents.append(Long).append("tail");
  WriteFile(T / u"long.bin", Contents);
  WriteFile(T / u"other.bin", std::string(90000, 'q'));
  EXPECT_EQ(WinFileManager->ScanFile(T / u"long.bin", FromUtf8(Long), true), 5);
  // A text larger than a chunk that never occurs must give -1 and not loop.
  EXPECT_EQ(WinFileManager->ScanFile(T / u"other.bin", FromUtf8(Long), true), -1);
  const String Qs = FromUtf8(std::string(40000, 'q'));
  // 40000 q's at the start of 90000 q's are found at offset 0.
  EXPECT_EQ(WinFileManager->ScanFile(T / u"other.bin", Qs, true), 0);
}

// Texts beyond ASCII: the search steps back by the text's bytes, not its characters, so a hit of
// several bytes to a character across the chunk boundary is found; and the replacement is
// written in the bytes the search would find, not as the low bytes of its characters.
TEST(ScanFile, TextsBeyondAsciiAreSearchedAndWrittenInOneCodePage) {
  const String Text = u"\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC", Replacement = u"\u20AC\u00FC";  // euro signs; u umlaut
  AnsiString Bytes, ReplacementBytes;
  // The conversion fails where the system code page lacks the euro sign; the test then skips.
  if (!TextToCodePage(Text, SystemAnsiCodePage(), Bytes) ||
      !TextToCodePage(Replacement, SystemAnsiCodePage(), ReplacementBytes))
    GTEST_SKIP() << "the system code page has no euro sign";
  TTempFolder T;
  const String Fn = T / u"euro.bin";
  std::string Data(70000, '.');
  // In a one-byte code page Bytes has 6 bytes, so Offset = 32764 and bytes 32768 and 32769 fall in
  // the second chunk.
  const size_t Offset = 32768 - Bytes.size() + 2;  // two bytes in the second chunk
  Data.replace(Offset, Bytes.size(), Bytes);
  WriteFile(Fn, Data);
  EXPECT_EQ(WinFileManager->ScanFile(Fn, Text, true), int64_t(Offset));
  // Case-blind search finds the same bytes.
  EXPECT_EQ(WinFileManager->ScanFile(Fn, Text, false), int64_t(Offset));

  // The replacement overwrites from Offset; with one-byte euros its 2 bytes replace 2 of the 6 and
  // the other 4 stay.
  EXPECT_TRUE(WinFileManager->ReplaceStringInFile(Fn, Text, Replacement, true));
  EXPECT_EQ(WinFileManager->ScanFile(Fn, Replacement, true), int64_t(Offset));
  const std::string After = ReadFile(Fn);
  // The file keeps its 70000 bytes.
  EXPECT_EQ(After.size(), Data.size());
  EXPECT_EQ(After.substr(Offset, ReplacementBytes.size()), ReplacementBytes);
  // Everything after the written bytes, leftover euro bytes included, is unchanged.
  EXPECT_EQ(After.substr(Offset + ReplacementBytes.size()), Data.substr(Offset + ReplacementBytes.size()));
}

TEST(ReplaceStringInFile, OverwritesInPlaceKeepingTheLength) {
  TTempFolder T;
  const String Fn = T / u"r.txt";
  WriteFile(Fn, "hello world, world");
  // Case-blind, the first "world" at offset 6 matches; only the 2 bytes "xy" are written, turning
  // it into "xyrld".
  EXPECT_TRUE(WinFileManager->ReplaceStringInFile(Fn, u"WORLD", u"xy", false));
  EXPECT_EQ(ReadFile(Fn), "hello xyrld, world");
  // Case-sensitive, the only remaining "world" is at 13; all 8 bytes of "planet!!" are written
  // from there, so the 18-byte file ends at 21 bytes.
  EXPECT_TRUE(WinFileManager->ReplaceStringInFile(Fn, u"world", u"planet!!", true));
  EXPECT_EQ(ReadFile(Fn), "hello xyrld, planet!!");
  // An absent text or a missing file gives false, and the check after shows the file unchanged.
  EXPECT_FALSE(WinFileManager->ReplaceStringInFile(Fn, u"absent", u"x", true));
  EXPECT_FALSE(WinFileManager->ReplaceStringInFile(T / u"missing", u"a", u"b", true));
  EXPECT_EQ(ReadFile(Fn), "hello xyrld, planet!!");
}

// ---- Moving into a folder of one's own (the two-argument TrashFile) ----

namespace {

// A folder with a file, a subfolder and a file in that, each holding its own name.
void MakeSmallTree(const fs::path& Root) {
  fs::create_directories(Root / "sub");
  WriteFile((Root / "top.txt").u16string(), "top");
  WriteFile((Root / "sub" / "inner.txt").u16string(), "inner");
}

void ExpectSmallTree(const fs::path& Root) {
  EXPECT_EQ(ReadFile((Root / "top.txt").u16string()), "top") << Root;
  // Streaming Root names the tree in any failure message.
  EXPECT_EQ(ReadFile((Root / "sub" / "inner.txt").u16string()), "inner") << Root;
}

}  // namespace

TEST(TrashFileInto, MovesAFileOrAFolderIntoTheFolderMadeForIt) {
  TTempFolder T;
  const std::string Data = Pattern(70001);
  WriteFile(T / u"file.bin", Data);
  // Neither bin nor bin/deeper exists yet; the move must make both.
  const String Bin = T / u"bin/deeper";
  ASSERT_FALSE(fs::exists(fs::path(Bin)));
  EXPECT_TRUE(WinFileManager->TrashFile(T / u"file.bin", Bin));
  EXPECT_FALSE(fs::exists(T.Path() / "file.bin"));
  EXPECT_EQ(ReadFile(T / u"bin/deeper/file.bin"), Data);

  MakeSmallTree(T.Path() / "tree");
  // A trailing separator on either name changes nothing.
  EXPECT_TRUE(WinFileManager->TrashFile(IncludeTrailingPathDelimiter(T / u"tree"), IncludeTrailingPathDelimiter(Bin)));
  EXPECT_FALSE(fs::exists(T.Path() / "tree"));
  // The folder arrives under its own name inside the target.
  ExpectSmallTree(T.Path() / "bin" / "deeper" / "tree");
}

TEST(TrashFileInto, NeverReplacesAnEntryOfTheSameName) {
  TTempFolder T;
  fs::create_directories(T.Path() / "bin");
  WriteFile(T / u"a.txt", "new");
  WriteFile(T / u"bin/a.txt", "kept in the bin");
  // A file of the same name in the target stops the move; both keep their contents.
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"a.txt", T / u"bin"));
  EXPECT_EQ(ReadFile(T / u"a.txt"), "new");
  EXPECT_EQ(ReadFile(T / u"bin/a.txt"), "kept in the bin");

  // A folder meets a folder, and a file meets a folder, of the same name.
  MakeSmallTree(T.Path() / "tree");
  fs::create_directories(T.Path() / "bin" / "tree");
  WriteFile(T / u"bin/tree/own.txt", "own");
  // A same-named folder with contents is not merged into; own.txt stays its only entry.
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"tree", T / u"bin"));
  ExpectSmallTree(T.Path() / "tree");
  EXPECT_EQ(EntryCount(T.Path() / "bin" / "tree"), 1u);
  fs::remove_all(T.Path() / "bin" / "tree" / "own.txt");
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"tree", T / u"bin"));  // not even an empty one
  ExpectSmallTree(T.Path() / "tree");
  WriteFile(T / u"x", "file x");
  fs::create_directories(T.Path() / "bin" / "x");
  // A file is not moved where a folder of its name stands.
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"x", T / u"bin"));
  EXPECT_EQ(ReadFile(T / u"x"), "file x");
}

TEST(TrashFileInto, NeverMovesAFolderIntoItself) {
  TTempFolder T;
  MakeSmallTree(T.Path() / "tree");
  const String Tree = T / u"tree";
  // Each target is the folder itself or lies inside it, spelled in several ways.
  const std::pair<const char*, String> Cases[] = {
      {"the same folder", Tree},
      {"the same folder, written with a separator at its end", IncludeTrailingPathDelimiter(Tree)},
      {"the same folder through \"..\"", Tree + PathDelim + u"sub" + PathDelim + u".."},
      {"its subfolder", T / u"tree/sub"},
      {"a new folder below it", T / u"tree/sub/new"},
      {"its own folder, where it already is", T.Str()},
  };
  for (const auto& [Name, Dir] : Cases) {
    SCOPED_TRACE(Name);
    EXPECT_FALSE(WinFileManager->TrashFile(Tree, Dir));
    ExpectSmallTree(T.Path() / "tree");
    // top.txt, sub and sub/inner.txt: three entries, so no target folder was made inside.
    EXPECT_EQ(EntryCount(T.Path() / "tree"), 3u);  // nothing made in it either
  }
  // Backslash as separator means names are compared without case, so an upper-case spelling is
  // still the same folder.
  if (PathDelim == u'\\') {
    EXPECT_FALSE(WinFileManager->TrashFile(Tree, UpperCase(Tree)));
    EXPECT_FALSE(WinFileManager->TrashFile(Tree, UpperCase(T / u"tree/sub")));
    ExpectSmallTree(T.Path() / "tree");
  }
}

TEST(TrashFileInto, MissingOrEmptyNamesMoveNothing) {
  TTempFolder T;
  WriteFile(T / u"a.txt", "a");
  // A failed move makes no target folder.
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"missing", T / u"bin"));
  EXPECT_FALSE(fs::exists(T.Path() / "bin"));
  EXPECT_FALSE(WinFileManager->TrashFile(u"", T / u"bin"));
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"a.txt", u""));
  // A filesystem root is never moved, and a.txt stays untouched by all three calls.
  EXPECT_FALSE(WinFileManager->TrashFile(SystemRootFolder, T / u"bin"));
  EXPECT_EQ(ReadFile(T / u"a.txt"), "a");
}

TEST(TrashFile, MissingOrEmptyNamesAndRootsAreNotTrashed) {
  TTempFolder T;
  EXPECT_FALSE(WinFileManager->TrashFile(T / u"missing"));
  EXPECT_FALSE(WinFileManager->TrashFile(u""));
  // A root is refused by the one-argument form too.
  EXPECT_FALSE(WinFileManager->TrashFile(SystemRootFolder));
}

// ---- Shortcuts ----

TEST(GetOriginalNameOfShortCut, OnlyLnkNamesAreReadAsShortcuts) {
  TTempFolder T;
  WriteFile(T / u"notes.txt", "not a link");
  WriteFile(T / u"broken.LnK", "not a link either");
  // A name is only read as a shortcut when it ends in .lnk; "lnk" without a dot and "a.lnk.bak"
  // get the message text.
  for (const String& Name : {T / u"notes.txt", T / u"lnk", T / u"a.lnk.bak", String(u"")})
    EXPECT_EQ(WinFileManager->GetOriginalNameOfShortCut(Name), u"Not a valid shortcut file!") << ToUtf8(Name);
  // A name that says shortcut but is none (or is missing) has no target.
  EXPECT_EQ(WinFileManager->GetOriginalNameOfShortCut(T / u"broken.LnK"), u"");
  // broken.LnK is taken as a shortcut despite its mixed case, but has no target; neither has the
  // missing file.
  EXPECT_EQ(WinFileManager->GetOriginalNameOfShortCut(T / u"missing.lnk"), u"");
}

// The platform's move checks again what the manager checked first: a name taken meanwhile, or a
// folder reached under another name, still stop it.
TEST(MoveWithoutReplacing, RefusesATakenNameAndAFolderIntoItself) {
  TTempFolder T;
  WriteFile(T / u"a.txt", "a");
  WriteFile(T / u"b.txt", "b");
  MakeSmallTree(T.Path() / "tree");
  // The target b.txt exists, so nothing moves.
  EXPECT_FALSE(MoveWithoutReplacing(T / u"a.txt", T / u"b.txt"));
  EXPECT_FALSE(MoveWithoutReplacing(T / u"tree", T / u"tree/sub/tree"));
  // Both targets lie inside tree itself.
  EXPECT_FALSE(MoveWithoutReplacing(T / u"tree", T / u"tree/tree"));
  EXPECT_FALSE(MoveWithoutReplacing(T / u"missing", T / u"c.txt"));
  EXPECT_EQ(ReadFile(T / u"a.txt"), "a");
  EXPECT_EQ(ReadFile(T / u"b.txt"), "b");
  ExpectSmallTree(T.Path() / "tree");
  // Moving a file into the tree and renaming the tree to a free name both succeed.
  EXPECT_TRUE(MoveWithoutReplacing(T / u"a.txt", T / u"tree/a.txt"));
  EXPECT_EQ(ReadFile(T / u"tree/a.txt"), "a");
  EXPECT_TRUE(MoveWithoutReplacing(T / u"tree", T / u"moved"));
  ExpectSmallTree(T.Path() / "moved");
}
