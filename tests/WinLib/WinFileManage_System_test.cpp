// TWinFileManager: the system figures, paths, file versions and the application record. The
// record tests work through the build's registry (Wine's in the Windows build, the file store
// in a temporary folder in the Linux one) and delete what they wrote.
#include "Platform/FileSystem.h"
#include "Platform/ProgramInfo.h"
#include "Platform/Registry.h"
#include "Platform/SystemFigures.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Text(const String& S) { return ToUtf8(S); }

String Unique(const char16_t* Prefix) {
  static std::mt19937_64 Gen(std::random_device{}() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  return Prefix + IntToHex(int64_t(Gen() >> 8), 12);
}

String PathText(const fs::path& P) { return P.u16string(); }

// A fresh folder below the system's temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder() : FPath(fs::temp_directory_path() / fs::path(Unique(u"qk-files-"))) { fs::create_directories(FPath); }
  ~TTempFolder() {
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
  }
  const fs::path& Path() const { return FPath; }
  String operator/(const String& Name) const { return PathText(FPath / fs::path(Name)); }

private:
  fs::path FPath;
};

void WriteFile(const String& Path, const std::string& Bytes) {
  std::ofstream Out{fs::path(Path), std::ios::binary};
  Out << Bytes;
}

// The built Windows program beside the test programs' folder; empty in the Linux build.
String BuiltWindowsProgram() {
  if (PathDelim != u'\\') return {};
  const String Self = ProgramFilePath();
  return Self.substr(0, Self.find_last_of(u"\\/") + 1) + u"..\\app\\Quendrick.exe";
}

}  // namespace

// ---- The system, the processor and memory ----

TEST(OsProduct, TheTableOfVersions) {
  const struct {
    uint32_t Platform, Major, Minor;
    uint8_t Type;
    TOSProduct Product;
  } Cases[] = {
      {1, 4, 0, 1, osWin95},         {1, 4, 10, 1, osWin98},        {1, 4, 90, 1, osWinMe},
      {1, 4, 1, 1, osUnknown},       {1, 5, 0, 1, osUnknown},       {2, 4, 0, 1, osWinNT4},
      {2, 4, 10, 1, osUnknown},      {2, 5, 0, 1, osWin2000},       {2, 5, 1, 1, osWinXP},
      {2, 5, 2, 3, osWinServer2003}, {2, 5, 3, 1, osUnknown},       {2, 6, 0, 1, osVista},
      {2, 6, 1, 1, osWin7},          {2, 6, 0, 3, osWinServer2008}, {2, 6, 1, 2, osWinServer2008},
      {2, 6, 0, 0, osWinServer2008}, {2, 6, 2, 1, osUnknown},       {2, 6, 3, 1, osUnknown},
      {2, 10, 0, 1, osUnknown},      {2, 7, 0, 1, osUnknown},       {0, 6, 1, 1, osUnknown},
      {3, 5, 1, 1, osUnknown},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const auto& C = Cases[i];
    EXPECT_EQ(OsProductOf(C.Platform, C.Major, C.Minor, C.Type), C.Product) << "case " << i;
  }
  // Windows 8 has its name but is never reported.
  for (uint32_t Platform : {1u, 2u})
    for (uint32_t Major = 0; Major <= 12; ++Major)
      for (uint32_t Minor = 0; Minor <= 100; ++Minor)
        for (uint8_t Type = 0; Type <= 3; ++Type) ASSERT_NE(OsProductOf(Platform, Major, Minor, Type), osWin8);
}

TEST(OsProduct, ASystemWithoutTheExtendedRecordIsUnknown) {
  uint8_t Type = 0;
  if (QueryOSProductType(Type)) GTEST_SKIP() << "the system has a product type";
  EXPECT_EQ(WinFileManager->OsProduct(), osUnknown);  // every Linux system
}

TEST(SystemFigures, ProcessorIdentification) {
  TCPUID Ids{1, 2, 3, 4};
  String Vendor = u"stale";
  WinFileManager->GetCPUInfo(Ids, Vendor);
  ASSERT_EQ(Vendor.size(), 12u) << Text(Vendor);
  for (char16_t C : Vendor) EXPECT_TRUE(C >= 0x20 && C < 0x7F) << Text(Vendor);
  // Leaf 1's EAX is the processor's signature: its family field is never 0.
  EXPECT_NE(Ids[0], -1);
  EXPECT_NE((uint32_t(Ids[0]) >> 8) & 0xF, 0u);
}

TEST(SystemFigures, MemorySaturatesAtThe32BitMaximum) {
  constexpr uint64_t Max32 = std::numeric_limits<uint32_t>::max();
  uint64_t Available = 0;
  ASSERT_TRUE(QueryAvailablePhysicalMemory(Available));
  const uint32_t Valid = WinFileManager->GetValidMemoryByte();
  EXPECT_GT(Valid, 0u);
  // Memory changes between the two reads: only a machine with far more than 4 GiB free can
  // tell saturation from wrapping for sure.
  if (Available > Max32 + (uint64_t(1) << 30)) {
    EXPECT_EQ(Valid, Max32);
  }

  const uint32_t Before = WinFileManager->GetApplicationMemorySize();
  EXPECT_GT(Before, 0u);
  constexpr size_t Touched = size_t(64) << 20;
  std::unique_ptr<char[]> Block(new char[Touched]);
  std::memset(Block.get(), 1, Touched);
  const uint32_t After = WinFileManager->GetApplicationMemorySize();
  EXPECT_GE(uint64_t(After), uint64_t(Before) + Touched / 2) << Before << " -> " << After;
  EXPECT_EQ(Block[Touched - 1], 1);
}

TEST(SystemFigures, AdministratorAccounts) {
  EXPECT_FALSE(WinFileManager->IsAdministratorUser(Unique(u"NoSuchUser")));
  EXPECT_FALSE(WinFileManager->IsAdministratorUser(u""));
  std::vector<TLocalAccount> Accounts;
  if (!QueryLocalAccounts(Accounts)) GTEST_SKIP() << "the system does not list its accounts at level 1 (Wine)";
  ASSERT_FALSE(Accounts.empty());
  bool SawAdministrator = false;
  for (const TLocalAccount& A : Accounts) {
    const bool Admin = A.Privilege == apAdministrator;
    SawAdministrator |= Admin;
    EXPECT_EQ(WinFileManager->IsAdministratorUser(A.Name), Admin) << Text(A.Name);
    EXPECT_EQ(WinFileManager->IsAdministratorUser(AnsiUpperCase(A.Name)), Admin) << Text(A.Name);
  }
  EXPECT_TRUE(SawAdministrator);  // root on Linux, Administrator on Windows
}

TEST(SystemFigures, ListsAndClassNames) {
  TStringList L;
  EXPECT_TRUE(WinFileManager->IsEmpty(nullptr));
  EXPECT_TRUE(WinFileManager->IsEmpty(&L));
  L.Add(u"stale");
  EXPECT_FALSE(WinFileManager->IsEmpty(&L));
  WinFileManager->EnumerateRegisteredClasses(nullptr);  // nothing to fill
  WinFileManager->EnumerateRegisteredClasses(&L);
  EXPECT_EQ(Text(L.Text()), Text(u"TWinFileManager\r\nTWinRegistryManager\r\n"));
}

TEST(SystemFigures, BlocksThroughMemoryStreams) {
  struct TBlock {
    int32_t A;
    double B;
    char C[5];
  } In{-7, 2.5, "abcd"}, Out{};
  std::unique_ptr<TMemoryStream> S(WinFileManager->TransformSetToStream(&In, sizeof In));
  ASSERT_EQ(S->Size(), int64_t(sizeof In));
  EXPECT_EQ(S->Position(), 0);
  S->Seek(0, soEnd);  // read from the start, wherever the stream stands
  WinFileManager->TransformStreamToSet(&Out, *S, sizeof Out);
  EXPECT_EQ(std::memcmp(&In, &Out, sizeof In), 0);

  // A stream shorter than the block: an error, and the block stays as it was.
  char Guard[64];
  std::memset(Guard, 0x5A, sizeof Guard);
  EXPECT_THROW(WinFileManager->TransformStreamToSet(Guard, *S, sizeof Guard), EReadError);
  for (char G : Guard) ASSERT_EQ(G, 0x5A);
  EXPECT_THROW(WinFileManager->TransformSetToStream(&In, -1), EWriteError);
  EXPECT_THROW(WinFileManager->TransformSetToStream(nullptr, 4), EWriteError);
  std::unique_ptr<TMemoryStream> Empty(WinFileManager->TransformSetToStream(nullptr, 0));
  EXPECT_EQ(Empty->Size(), 0);
}

// ---- Paths and directories ----

TEST(Paths, CreateDirExCreatesEveryMissingParent) {
  TTempFolder T;
  const String Deep = T / (String(u"a") + PathDelim + u"b" + PathDelim + u"c");
  WinFileManager->CreateDirEx(Deep);
  EXPECT_TRUE(fs::is_directory(T.Path() / "a" / "b" / "c"));
  // An existing directory is left as it is, with a trailing separator too.
  WriteFile(Deep + PathDelim + u"keep.txt", "x");
  WinFileManager->CreateDirEx(Deep + PathDelim);
  EXPECT_TRUE(fs::exists(fs::path(Deep) / "keep.txt"));
  // A file in the way: nothing is created and nothing raises.
  WriteFile(T / u"file", "x");
  WinFileManager->CreateDirEx(T / (String(u"file") + PathDelim + u"sub"));
  EXPECT_TRUE(fs::is_regular_file(T.Path() / "file"));
}

TEST(Paths, CreateDirExStopsAtRootsAndRelativeStarts) {
  // Each of these once climbed to its parent forever: an empty name, a root, a relative name.
  WinFileManager->CreateDirEx(u"");
  WinFileManager->CreateDirEx(String(1, PathDelim));
  TTempFolder T;
  const fs::path Saved = fs::current_path();
  fs::current_path(T.Path());
  WinFileManager->CreateDirEx(String(u"rel") + PathDelim + u"sub");
  WinFileManager->CreateDirEx(u"bare");
  fs::current_path(Saved);
  EXPECT_TRUE(fs::is_directory(T.Path() / "rel" / "sub"));
  EXPECT_TRUE(fs::is_directory(T.Path() / "bare"));
  if (IsDriveDelimiter(u':')) {
    // A drive that does not exist, and a bare drive name.
    uint32_t Mask = 0;
    for (char16_t L = u'A'; L <= u'Z'; ++L)
      if (fs::exists(fs::path(String{L, u':', u'\\'}))) Mask |= 1u << (L - u'A');
    for (char16_t L = u'Z'; L > u'C'; --L) {
      if (Mask & (1u << (L - u'A'))) continue;
      WinFileManager->CreateDirEx(String{L, u':', u'\\', u'x', u'\\', u'y'});
      WinFileManager->CreateDirEx(String{L, u':'});
      EXPECT_FALSE(fs::exists(fs::path(String{L, u':', u'\\', u'x'})));
      break;
    }
    WinFileManager->CreateDirEx(u"C:");
  }
}

TEST(Paths, ShortPathNames) {
  TTempFolder T;
  const String Long = T / u"a rather long folder name";
  fs::create_directories(fs::path(Long));
  const String Short = WinFileManager->GetTheShortPathName(Long);
  EXPECT_EQ(WinFileManager->GetTheShortPathName(T / u"missing"), u"");
  if (PathDelim == u'/') {
    EXPECT_EQ(Short, u"");  // Linux has no short names
  } else {
    ASSERT_FALSE(Short.empty());
    EXPECT_TRUE(fs::equivalent(fs::path(Short), fs::path(Long)));
    EXPECT_EQ(ExtractFileName(Short).find(u' '), String::npos) << Text(Short);
  }
}

TEST(Paths, TempDirectoryAndUserAppRoot) {
  const String Temp = WinFileManager->TempDirectory();
  ASSERT_FALSE(Temp.empty());
  EXPECT_EQ(Temp.back(), PathDelim);
  EXPECT_TRUE(DirectoryExists(Temp));

  String AppData;
  ASSERT_TRUE(QueryUserAppDataDirectory(AppData));
  const String Expected = AppData + PathDelim + ChangeFileExt(ExtractFileName(ProgramFilePath()), u"") + PathDelim;
  const bool Existed = DirectoryExists(Expected);
  EXPECT_EQ(Text(WinFileManager->UserAppRoot()), Text(Expected));
  EXPECT_TRUE(DirectoryExists(Expected));  // created on reading
  if (!Existed) fs::remove(fs::path(Expected));
}

// ---- File versions ----

TEST(FileVersions, VersionTextsCompareAsDotFreeNumbers) {
  const struct {
    const char16_t *A, *B;
    bool Greater;
  } Cases[] = {
      {u"1.10.0.0", u"1.9.0.0", true},   // 11000 > 1900
      {u"1.2.10.0", u"1.20.0.0", true},  // 12100 > 12000
      {u"2.0.0.0", u"1.10.0.0", false},  // 2000 < 11000: the number of digits outweighs the parts
      {u"1.2.3.4", u"1.2.3.4", false},   {u"1.2.3.5", u"1.2.3.4", true},
      {u"0.1.0.0", u"0.0.9.0", true},    {u"1", u"0.9", false},
      {u"2147483647", u"0", true},       {u"-1", u"0", false},
  };
  for (size_t i = 0; i < std::size(Cases); ++i)
    EXPECT_EQ(WinFileManager->Version_A_GreaterThan_B(Cases[i].A, Cases[i].B), Cases[i].Greater) << "case " << i;
  for (const char16_t* Bad : {u"", u".", u"1.a.0", u"v1.0", u"1.2.3.4.5.6.7.8.9.10.11", u"9999999999"}) {
    EXPECT_THROW(WinFileManager->Version_A_GreaterThan_B(Bad, u"1"), EConvertError) << Text(Bad);
    EXPECT_THROW(WinFileManager->Version_A_GreaterThan_B(u"1", Bad), EConvertError) << Text(Bad);
  }
}

TEST(FileVersions, FilesWithoutAVersion) {
  TTempFolder T;
  const String Plain = T / u"plain.exe";
  WriteFile(Plain, "not a program");
  // The test program itself carries no version resource in either build (String() names it).
  for (const String& F : {Plain, T / u"missing.exe", String()}) {
    int32_t V[4] = {9, 9, 9, 9};
    EXPECT_FALSE(WinFileManager->GetTheFileVersion(F.empty() ? ProgramFilePath() : F, V[0], V[1], V[2], V[3]));
    for (int32_t N : V) EXPECT_EQ(N, 0);
    String Vers = u"stale";
    EXPECT_FALSE(WinFileManager->GetTheFileVersion(F, Vers));
    EXPECT_EQ(Vers, u"");
    EXPECT_EQ(WinFileManager->GetTheFileVersion1(F, u"%d.%d.%d.%d"), u"");
  }
}

TEST(FileVersions, TheWindowsProgramReadsItsVersionBack) {
  const String Program = BuiltWindowsProgram();
  if (Program.empty()) GTEST_SKIP() << "a Linux program carries no version resource";
  ASSERT_TRUE(FileExists(Program)) << Text(Program);
  int32_t V[4] = {};
  ASSERT_TRUE(WinFileManager->GetTheFileVersion(Program, V[0], V[1], V[2], V[3]));
  String Vers;
  ASSERT_TRUE(WinFileManager->GetTheFileVersion(Program, Vers));
  EXPECT_EQ(Text(Vers), QK_APP_VERSION);
  EXPECT_EQ(Text(Vers), Text(Format(u"%d.%d.%d.%d", {V[0], V[1], V[2], V[3]})));
  EXPECT_EQ(Text(WinFileManager->GetTheFileVersion1(Program, u"<%d|%d|%d|%d>")),
            Text(Format(u"<%d|%d|%d|%d>", {V[0], V[1], V[2], V[3]})));
}

// ---- The application record ----

class ExeRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    Name = Unique(u"QkRecord");
    Exe = Folder / (Name + u".exe");
    WriteFile(Exe, "program");
  }
  void TearDown() override {
    WinFileManager->DeleteRegKey(HKEY_CURRENT_USER, u"Software\\Quendrick_Tech", Name);
    std::vector<String> Left;
    if (RegistryListSubKeys(HKEY_CURRENT_USER, u"Software\\Quendrick_Tech", Left) == TRegStatus::Ok && Left.empty())
      WinFileManager->DeleteRegKey(HKEY_CURRENT_USER, u"Software", u"Quendrick_Tech");
  }
  String Key() const { return u"Software\\Quendrick_Tech\\" + Name; }

  TTempFolder Folder;
  String Name;
  String Exe;
};

TEST_F(ExeRecordTest, RoundTripThroughTheRegistry) {
  TRegExeInfo In = WinFileManager->GetTRegExeInfo(Exe);
  EXPECT_EQ(Text(In.rFullFileName), Text(ExpandFileName(Exe)));
  EXPECT_FALSE(In.rAuthor.empty());
  EXPECT_FALSE(In.rAuthorEmail.empty());
  EXPECT_FALSE(In.rAuthorWeb.empty());
  In.rVersion = u"3.1.4.1";
  In.rAuthor = u"Grüße \\ \"quoted\"";
  In.rVerMajor = In.rVerMinor = In.rVerRelease = In.rVerBuild = 77;  // the file's own replace them
  ASSERT_TRUE(WinFileManager->WriteRegExeInfo(Exe, In));

  // The stored form: five strings and four REG_DWORDs.
  for (const char16_t* S : {u"rFullFileName", u"rVersion", u"rAuthor", u"rAuthorEmail", u"rAuthorWeb"}) {
    TRegValueData V;
    ASSERT_EQ(RegistryReadValue(HKEY_CURRENT_USER, Key(), S, V), TRegStatus::Ok) << Text(S);
    EXPECT_EQ(V.Type, uint32_t(rdtString));
  }
  for (const char16_t* S : {u"rVerMajor", u"rVerMinor", u"rVerRelease", u"rVerBuild"}) {
    TRegValueData V;
    ASSERT_EQ(RegistryReadValue(HKEY_CURRENT_USER, Key(), S, V), TRegStatus::Ok) << Text(S);
    EXPECT_EQ(V.Type, uint32_t(rdtDWord));
    EXPECT_EQ(V.Bytes, std::vector<uint8_t>(4, 0));  // a plain file has no version numbers
  }

  TRegExeInfo Out;
  Out.rAuthor = u"stale";
  ASSERT_TRUE(WinFileManager->ReadRegExeInfo(Exe, Out));
  EXPECT_EQ(Text(Out.rFullFileName), Text(In.rFullFileName));
  EXPECT_EQ(Text(Out.rVersion), "3.1.4.1");
  EXPECT_EQ(Text(Out.rAuthor), Text(In.rAuthor));
  EXPECT_EQ(Text(Out.rAuthorEmail), Text(In.rAuthorEmail));
  EXPECT_EQ(Text(Out.rAuthorWeb), Text(In.rAuthorWeb));
  EXPECT_EQ(Out.rVerMajor + Out.rVerMinor + Out.rVerRelease + Out.rVerBuild, 0);

  // Another copy of a program of the same name, elsewhere, shares the record.
  TTempFolder Other;
  const String Copy = Other / (Name + u".bin");
  WriteFile(Copy, "copy");
  TRegExeInfo Shared;
  EXPECT_TRUE(WinFileManager->ReadRegExeInfo(Copy, Shared));
  EXPECT_EQ(Text(Shared.rFullFileName), Text(In.rFullFileName));
  // A file without a version is never newer than its record.
  EXPECT_FALSE(WinFileManager->NewerThanRegisteredVersion(Exe));
}

TEST_F(ExeRecordTest, MissingFilesAndRecords) {
  // No file: nothing is written, not even the key.
  TRegExeInfo In = WinFileManager->GetTRegExeInfo(Exe);
  const String Missing = Folder / (Name + u"-gone.exe");
  EXPECT_FALSE(WinFileManager->WriteRegExeInfo(Missing, In));
  EXPECT_FALSE(WinFileManager->RegPathExists(HKEY_CURRENT_USER, Key() + u"-gone"));
  EXPECT_FALSE(WinFileManager->NewerThanRegisteredVersion(Missing));

  // No record: false, with an empty key left for it and an empty record.
  TRegExeInfo Out;
  Out.rVersion = u"stale";
  Out.rVerBuild = 5;
  EXPECT_FALSE(WinFileManager->ReadRegExeInfo(Exe, Out));
  EXPECT_TRUE(WinFileManager->RegPathExists(HKEY_CURRENT_USER, Key()));
  EXPECT_EQ(Out.rVersion, u"");
  EXPECT_EQ(Out.rVerBuild, 0);
  EXPECT_FALSE(WinFileManager->NewerThanRegisteredVersion(Exe));

  // The numbers are read only when "rVerMajor" is there.
  ASSERT_TRUE(WinFileManager->WriteStringValue(HKEY_CURRENT_USER, Key(), u"rFullFileName", Exe));
  ASSERT_TRUE(WinFileManager->WriteIntegerValue(HKEY_CURRENT_USER, Key(), u"rVerMinor", 3));
  EXPECT_TRUE(WinFileManager->ReadRegExeInfo(Exe, Out));
  EXPECT_EQ(Out.rVerMinor, 0);

  // A name that is not one key name has no record.
  if (PathDelim == u'/') {
    const String Odd = Folder / u"a\\b.exe";
    WriteFile(Odd, "x");
    EXPECT_FALSE(WinFileManager->WriteRegExeInfo(Odd, In));
    EXPECT_FALSE(WinFileManager->ReadRegExeInfo(Odd, Out));
    EXPECT_FALSE(WinFileManager->RegPathExists(HKEY_CURRENT_USER, u"Software\\Quendrick_Tech\\a"));
  }
  EXPECT_FALSE(WinFileManager->ReadRegExeInfo(Folder / u".exe", Out));
}

TEST_F(ExeRecordTest, TheWindowsProgramAgainstItsRecord) {
  const String Program = BuiltWindowsProgram();
  if (Program.empty()) GTEST_SKIP() << "a Linux program carries no version resource";
  // A copy of the program under this test's name, so the record is this test's own.
  fs::copy_file(fs::path(Program), fs::path(Exe), fs::copy_options::overwrite_existing);
  TRegExeInfo In = WinFileManager->GetTRegExeInfo(Exe);
  EXPECT_EQ(Text(In.rVersion), QK_APP_VERSION);
  int32_t V[4] = {};
  ASSERT_TRUE(WinFileManager->GetTheFileVersion(Exe, V[0], V[1], V[2], V[3]));
  In.rVerMajor = In.rVerMinor = In.rVerRelease = In.rVerBuild = -1;
  const struct {
    String Registered;
    bool Newer;
  } Cases[] = {{u"0.0.0.1", true}, {FromUtf8(QK_APP_VERSION), false}, {u"99.0.0.0", false}};
  for (const auto& C : Cases) {
    In.rVersion = C.Registered;
    ASSERT_TRUE(WinFileManager->WriteRegExeInfo(Exe, In));
    EXPECT_EQ(WinFileManager->NewerThanRegisteredVersion(Exe), C.Newer) << Text(C.Registered);
    TRegExeInfo Out;
    ASSERT_TRUE(WinFileManager->ReadRegExeInfo(Exe, Out));
    EXPECT_EQ((std::vector<int32_t>{Out.rVerMajor, Out.rVerMinor, Out.rVerRelease, Out.rVerBuild}),
              (std::vector<int32_t>{V[0], V[1], V[2], V[3]}));
  }
}
