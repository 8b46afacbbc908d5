// TCrsFileManager's archives, made and unpacked with the real tools in a temporary folder: names
// of folders, files and archives and passwords that look like options or hold blanks and quotes
// arrive as themselves; a tool that fails makes the operation fail; an archive that lies in the
// target folder survives its extraction.
#include "UtilityLib/CrsFileManage.h"

#include "../WinLib/FileTestSupport.h"
#include "Platform/FileSystem.h"
#include "Platform/ProgramInfo.h"
#include "RastLib/RastManage.h"
#include "Toolkit/Cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace filetest;

namespace {

// The tools where the system keeps them; a test whose tool is missing is skipped.
#ifdef _WIN32
const char16_t* const TarTool = u"C:\\Windows\\System32\\tar.exe";
const char16_t* const ZipTool = u"C:\\Windows\\System32\\zip.exe";
const char16_t* const UnZipTool = u"C:\\Windows\\System32\\unzip.exe";
const char16_t* const RarTool = u"C:\\Windows\\System32\\unrar.exe";
// Windows file names cannot hold a double quote.
const std::vector<String> HostileNames = {u"plain", u"-r x", u"a b", u"it's", u"--help"};
#else
const char16_t* const TarTool = u"/usr/bin/tar";
const char16_t* const ZipTool = u"/usr/bin/zip";
const char16_t* const UnZipTool = u"/usr/bin/unzip";
const char16_t* const RarTool = u"/usr/bin/unrar-free";
const std::vector<String> HostileNames = {u"plain", u"-r x", u"a b", u"q\"uote's", u"--help"};
#endif

#define REQUIRE_TOOL(Tool) \
  if (!FileExists(Tool)) GTEST_SKIP() << "the archive tool " << ToUtf8(Tool) << " is not installed"

// Every file below Root, by its path relative to Root, with its contents.
std::map<String, std::string> Tree(const String& Root) {
  std::map<String, std::string> Files;
  std::error_code Ec;
  for (auto It = fs::recursive_directory_iterator(fs::path(Root), Ec); It != fs::recursive_directory_iterator();
       It.increment(Ec))
    if (It->is_regular_file()) Files[fs::relative(It->path(), fs::path(Root)).generic_u16string()] = ReadFile(It->path().u16string());
  return Files;
}

// A folder named Name in Parent with files whose names look like options and hold blanks.
String MakeSource(const String& Parent, const String& Name) {
  const String Folder = IncludeTrailingPathDelimiter(Parent) + Name;
  fs::create_directories(fs::path(Folder) / "-d");
  WriteFile(Folder + PathDelim + u"-f.txt", "one");
  WriteFile(Folder + PathDelim + u"a b.txt", "two");
  WriteFile(Folder + PathDelim + u"-d" + PathDelim + u"x.txt", "three");
  return Folder;
}

class CrsFileManageArchive : public ::testing::Test {
protected:
  void TearDown() override { CrsFileManager->SetOnOutputLogInfo(nullptr); }
  TTempFolder Dir;
};

}  // namespace

TEST_F(CrsFileManageArchive, TgzRoundTripKeepsHostileNames) {
  REQUIRE_TOOL(TarTool);
  for (const String& Name : HostileNames) {
    SCOPED_TRACE(ToUtf8(Name));
    const String Case = Dir / (u"case " + Name);
    fs::create_directories(fs::path(Case));
    const String Source = MakeSource(Case + PathDelim + u"src", Name);
    // The archive's folder is created (one level); its name looks like an option too.
    const String Archive = Case + PathDelim + u"out dir" + PathDelim + u"-" + Name + u".tgz";
    std::vector<String> Log;
    CrsFileManager->SetOnOutputLogInfo([&Log](const String& Line) { Log.push_back(Line); });
    ASSERT_TRUE(CrsFileManager->CrsCompressTgzFile_Folder(TarTool, Source, Archive));
    EXPECT_EQ(Log, std::vector<String>{u"   Compressing to [ " + Archive + u" ]..."});

    const String Target = Case + PathDelim + u"unpacked";
    ASSERT_TRUE(CrsFileManager->CrsUnZipFile(TarTool, Archive, Target, u""));
    EXPECT_EQ(Tree(Target + PathDelim + Name), Tree(Source));
    EXPECT_TRUE(FileExists(Target + PathDelim + ExtractFileName(Archive)));  // the copy stays
  }
}

TEST_F(CrsFileManageArchive, TgzInTheTargetFolderIsExtractedInPlaceAndKept) {
  REQUIRE_TOOL(TarTool);
  const String Source = MakeSource(Dir / u"src", u"-first x");
  const String Target = Dir / u"target";
  const String Archive = Target + PathDelim + u"a.tgz";
  ASSERT_TRUE(CrsFileManager->CrsCompressTgzFile_Folder(TarTool, Source, Archive));
  const std::string Bytes = ReadFile(Archive);
  ASSERT_FALSE(Bytes.empty());

  String First;
  EXPECT_TRUE(CrsFileManager->CrsGetTgzContents_FirstFolder(TarTool, Archive, First));
  EXPECT_EQ(First, u"-first x");

  // The progress hook hears each stage and the closing report; the hourglass shows meanwhile.
  std::vector<std::pair<AnsiString, AnsiString>> Reports;
  std::vector<TCursor> Cursors;
  RastProgressProc = [&](const AnsiString& Title, const AnsiString& Msg, uint8_t) {
    Reports.emplace_back(Title, Msg);
    Cursors.push_back(ScreenCursor());
  };
  const TCursor Before = ScreenCursor();
  const bool Ok = CrsFileManager->CrsUnZipFile_Tar(TarTool, Archive, Target);
  RastProgressProc = nullptr;
  EXPECT_TRUE(Ok);
  EXPECT_EQ(ScreenCursor(), Before);
  const std::vector<std::pair<AnsiString, AnsiString>> Want = {
      {"   Extracting [ a.tgz ] ...", "Copying TGZ..., Please wait..."},
      {"   Extracting [ a.tgz ] ..., Please wait...", "Extracting"},
      {"Task Completed.", "Completed"}};
  EXPECT_EQ(Reports, Want);
  EXPECT_EQ(Cursors, std::vector<TCursor>(Want.size(), crHourGlass));
  EXPECT_EQ(ReadFile(Archive), Bytes);
  EXPECT_EQ(Tree(Target + PathDelim + u"-first x"), Tree(Source));
}

TEST_F(CrsFileManageArchive, ZipRoundTripWithHostileNamesAndPasswords) {
  REQUIRE_TOOL(ZipTool);
  REQUIRE_TOOL(UnZipTool);
  const std::vector<String> Passwords = {u"", u"secret", u"-P x \"y' z", u"--help"};
  for (size_t i = 0; i < HostileNames.size(); ++i) {
    const String& Name = HostileNames[i];
    const String& Password = Passwords[i % Passwords.size()];
    SCOPED_TRACE(ToUtf8(Name + u" / " + Password));
    const String Case = Dir / (u"case " + Name);
    fs::create_directories(fs::path(Case));
    const String Source = MakeSource(Case + PathDelim + u"src", Name);
    const String Archive = Case + PathDelim + u"-o " + Name + u".zip";
    ASSERT_TRUE(CrsFileManager->CrsCompressZipFile_Folder(ZipTool, Source, Archive, Password));
    if (!Password.empty()) {
      // A wrong password is the tool's failure. (Zip's classic encryption checks a password by
      // one byte, so about one wrong password in 256 gets past the check and leaves a file that
      // fails its CRC: what lands in the folder is not promised, the failure is.)
      const String Wrong = Case + PathDelim + u"wrong";
      EXPECT_FALSE(CrsFileManager->CrsUnZipFile(UnZipTool, Archive, Wrong, Password + u"!"));
      EXPECT_NE(Tree(Wrong + PathDelim + Name), Tree(Source));
    }
    const String Target = Case + PathDelim + u"-d unpacked";
    ASSERT_TRUE(CrsFileManager->CrsUnZipFile(UnZipTool, Archive, Target, Password));
    EXPECT_EQ(Tree(Target + PathDelim + Name), Tree(Source));
  }
}

TEST_F(CrsFileManageArchive, ZipOfAFileListTakesEachNameAsOneFile) {
  REQUIRE_TOOL(ZipTool);
  REQUIRE_TOOL(UnZipTool);
  const String Source = MakeSource(Dir / u"src", u"-r files");
  TStringList Files;
  for (const char16_t* Name : {u"-f.txt", u"a b.txt"}) Files.Add(Source + PathDelim + Name);
  // The extension becomes .zip.
  const String Asked = Dir / u"-pack.bin";
  ASSERT_TRUE(CrsFileManager->CrsCompressZipFile_Files(ZipTool, &Files, Asked, u"-p w"));
  const String Archive = Dir / u"-pack.zip";
  ASSERT_TRUE(FileExists(Archive));
  EXPECT_FALSE(FileExists(Asked));
  const String Target = Dir / u"out";
  ASSERT_TRUE(CrsFileManager->CrsUnZipFile_Zip(UnZipTool, Archive, Target, u"-p w"));
  std::map<String, std::string> Names;
  for (const auto& [Path, Bytes] : Tree(Target)) Names[ExtractFileName(fs::path(Path).make_preferred().u16string())] = Bytes;
  EXPECT_EQ(Names, (std::map<String, std::string>{{u"-f.txt", "one"}, {u"a b.txt", "two"}}));

  // Nothing to pack makes the tool fail, and so the operation.
  TStringList Missing;
  Missing.Add(Source + PathDelim + u"missing.txt");
  EXPECT_FALSE(CrsFileManager->CrsCompressZipFile_Files(ZipTool, &Missing, Dir / u"second.zip", u""));
  EXPECT_FALSE(FileExists(Dir / u"second.zip"));
}

TEST_F(CrsFileManageArchive, FailedToolsAndMissingInputsGiveFalse) {
  REQUIRE_TOOL(TarTool);
  REQUIRE_TOOL(UnZipTool);
  const String Target = Dir / u"target";
  const String BadTgz = Dir / u"bad.tgz", BadZip = Dir / u"bad.zip", Other = Dir / u"a.7z";
  WriteFile(BadTgz, "this is no archive");
  WriteFile(BadZip, "this is no archive");
  WriteFile(Other, "whatever");
  EXPECT_FALSE(CrsFileManager->CrsUnZipFile(TarTool, BadTgz, Target, u""));
  EXPECT_FALSE(CrsFileManager->CrsUnZipFile(UnZipTool, BadZip, Target, u""));
  EXPECT_FALSE(CrsFileManager->CrsUnZipFile(TarTool, Other, Target, u""));
  EXPECT_FALSE(CrsFileManager->CrsUnZipFile(Dir / u"no-tool", BadTgz, Target, u""));
  EXPECT_FALSE(CrsFileManager->CrsUnZipFile(TarTool, Dir / u"missing.tgz", Target, u""));
  EXPECT_FALSE(CrsFileManager->CrsCompressTgzFile_Folder(TarTool, Dir / u"missing", Dir / u"x.tgz"));
  EXPECT_FALSE(CrsFileManager->CrsCompressZipFile_Folder(Dir / u"no-tool", Dir.Str(), Dir / u"x.zip", u""));
  TStringList None;
  EXPECT_FALSE(CrsFileManager->CrsCompressZipFile_Files(TarTool, &None, Dir / u"x.zip", u""));
  EXPECT_FALSE(CrsFileManager->CrsCompressZipFile_Files(TarTool, nullptr, Dir / u"x.zip", u""));
  String First = u"stale";
  EXPECT_FALSE(CrsFileManager->CrsGetTgzContents_FirstFolder(TarTool, BadTgz, First));
  EXPECT_TRUE(First.empty());
}

namespace {

uint32_t Crc32(const std::string& Bytes) {
  uint32_t Crc = 0xFFFFFFFFu;
  for (const char C : Bytes) {
    Crc ^= uint8_t(C);
    for (int k = 0; k < 8; ++k) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}

void Put(std::string& Out, uint64_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out += char((Value >> (8 * i)) & 0xFF);
}

// A block of the archive: its header check (the low half of the CRC-32 of the rest) first.
std::string Block(const std::string& Body) {
  std::string Out;
  Put(Out, Crc32(Body) & 0xFFFF, 2);
  return Out + Body;
}

// The smallest rar archive (format 1.5 to 4): one file, stored without compression.
std::string StoredRar(const std::string& Name, const std::string& Data) {
  std::string Out = "Rar!\x1A\x07";
  Out += '\0';
  std::string Main;
  Put(Main, 0x73, 1), Put(Main, 0, 2), Put(Main, 13, 2), Put(Main, 0, 6);
  Out += Block(Main);
  std::string File;
  Put(File, 0x74, 1), Put(File, 0x8000, 2), Put(File, 32 + Name.size(), 2);
  Put(File, Data.size(), 4), Put(File, Data.size(), 4), Put(File, 0, 1), Put(File, Crc32(Data), 4);
  Put(File, 0x5A8E3100, 4), Put(File, 20, 1), Put(File, 0x30, 1), Put(File, Name.size(), 2), Put(File, 0x20, 4);
  Out += Block(File + Name) + Data;
  std::string End;
  Put(End, 0x7B, 1), Put(End, 0x4000, 2), Put(End, 7, 2);
  return Out + Block(End);
}

}  // namespace

TEST_F(CrsFileManageArchive, RarExtractionKeepsHostileNames) {
  REQUIRE_TOOL(RarTool);
  const String Archive = Dir / u"-x y.rar";
  WriteFile(Archive, StoredRar("-r a b.txt", "stored text\n"));
  const String Target = Dir / u"-o unpacked";
  std::vector<uint8_t> Percents;
  CrsFileManager->SetOnRunningProgress([&](const String&, uint8_t P, uint32_t*, uint32_t*) { Percents.push_back(P); });
  const bool Ok = CrsFileManager->CrsUnZipFile(RarTool, Archive, Target, u"");
  CrsFileManager->SetOnRunningProgress(nullptr);
  ASSERT_TRUE(Ok);
  EXPECT_EQ(Tree(Target), (std::map<String, std::string>{{u"-r a b.txt", "stored text\n"}}));
  ASSERT_FALSE(Percents.empty());
  EXPECT_EQ(Percents.back(), 0);  // the closing report

  // A broken archive is the tool's failure.
  WriteFile(Archive, "Rar!\x1A\x07 broken");
  EXPECT_FALSE(CrsFileManager->CrsUnZipFile_Rar(RarTool, Archive, Dir / u"second"));
}

#ifndef _WIN32
// A stand-in extractor records the arguments it was given and then asks for a password, on the
// terminal and on its input, as an extractor does for an encrypted archive. It must get no
// answer and no terminal, so that it fails instead of waiting, and the failure counts.
TEST_F(CrsFileManageArchive, RarExtractorGetsItsArgumentsAsIsAndCannotWaitForAPassword) {
  const String Tool = Dir / u"unrar";
  WriteFile(Tool,
            "#!/bin/sh\n"
            "printf '%s\\n' \"$@\" > \"$0.args\"\n"
            "if read -r pw < /dev/tty; then exit 0; fi\n"
            "if read -r pw; then exit 0; fi\n"
            "exit 3\n");
  fs::permissions(fs::path(Tool), fs::perms::owner_all);
  const String Archive = Dir / u"-p secret.rar";
  WriteFile(Archive, "Rar!");
  const String Target = Dir / u"--out dir";
  EXPECT_FALSE(CrsFileManager->CrsUnZipFile_Rar(Tool, Archive, Target));
  EXPECT_EQ(ReadFile(Tool + u".args"), "x\n-r\n-o-\n-y\n-p-\n--\n" + ToUtf8(Archive) + "\n" + ToUtf8(Target) + "/\n");
}

// The listing's first folder comes from the listing's entries only: the tool's messages, which
// share the stream and name the tool by its path, are no entries, in whichever order they come.
TEST_F(CrsFileManageArchive, FirstFolderOfAListingSkipsTheToolsMessages) {
  const String Archive = Dir / u"a.tgz";
  WriteFile(Archive, "any");
  struct TCase {
    const char* Output;
    bool Found;
    const char* Folder;
  };
  const TCase Cases[] = {
      {"/usr/bin/tar: a warning\n-rw-r--r-- me/me 3 2026-01-01 00:00 top dir/x.txt\n", true, "top dir"},
      {"gzip: stdin: not in gzip format\n/usr/bin/tar: Child returned status 1\n", false, ""},
      {"/usr/bin/tar: This does not look like a tar archive\n", false, ""},
      {"drwxr-xr-x  0 me me 0 Jan  1 00:00 top/\n", true, "top"},
      {"-rw-r--r-- me/me 3 2026-01-01 00:00 loose.txt\n", false, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Output);
    const String Tool = Dir / u"tar";
    fs::remove(fs::path(Tool));
    WriteFile(Tool, std::string("#!/bin/sh\nprintf '%s' '") + Case.Output + "'\nexit 2\n");
    fs::permissions(fs::path(Tool), fs::perms::owner_all);
    String First = u"stale";
    EXPECT_EQ(CrsFileManager->CrsGetTgzContents_FirstFolder(Tool, Archive, First), Case.Found);
    EXPECT_EQ(ToUtf8(First), Case.Folder);
  }
}

TEST_F(CrsFileManageArchive, DirectoryCanZipUnZipRunsTheToolsBesideTheProgram) {
  REQUIRE_TOOL(ZipTool);
  REQUIRE_TOOL(UnZipTool);
  const fs::path Exes = fs::path(ExtractFilePath(ProgramFilePath())) / "Exes";
  if (fs::exists(Exes)) GTEST_SKIP() << "a folder Exes beside the test program is not ours to change";
  EXPECT_FALSE(CrsFileManager->DirectoryCanZipUnZip(Dir.Str()));  // no tools there yet
  fs::create_directories(Exes);
  fs::copy_file(fs::path(ZipTool), Exes / "zip.exe");
  fs::copy_file(fs::path(UnZipTool), Exes / "unzip.exe");
  const bool Ok = CrsFileManager->DirectoryCanZipUnZip(Dir.Str());
  std::error_code Ignored;
  fs::remove_all(Exes, Ignored);
  EXPECT_TRUE(Ok);
  EXPECT_TRUE(FileExists(Dir / u"Qk.qkc"));
  EXPECT_FALSE(ReadFile(Dir / u"tmpDir" + PathDelim + u"Qk.txt").empty());
  EXPECT_FALSE(CrsFileManager->DirectoryCanZipUnZip(Dir / u"missing"));
}
#endif
