// The Linux registry store: where its files are, their text form, a damaged file, and two
// processes writing one root at once. The whole test program keeps its registry in a
// temporary folder (set up below, before any test runs).
#include "Platform/ProgramInfo.h"
#include "Platform/Registry.h"
#include "Platform/posix/RegistryStore.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Used to copy the current environment into the spawned writer processes.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Set in the two writer processes that the concurrency test starts: "<name prefix>".
constexpr const char* WriterVariable = "QK_REGISTRY_TEST_WRITER";
// Each writer adds this many values and subkeys, so the parent expects 2 × 100 = 200 subkeys.
constexpr int32_t ValuesPerWriter = 100;

// Points the store at a fresh temporary folder for the whole program: the user's roots in
// "user", the machine's in "machine". The writer processes inherit their parent's folders.
class TTempRegistry {
public:
  // In a writer process FRoot stays empty, so the inherited QUENDRICK variables still point at the
  // parent's folders and the destructor removes nothing.
  TTempRegistry() {
    if (std::getenv(WriterVariable)) return;
    // mkdtemp replaces the six X's in place with a unique name.
    char Template[] = "/tmp/qk-registry-XXXXXX";
    // Aborts instead of running the tests with the store variables unset.
    if (!mkdtemp(Template)) std::abort();
    FRoot = Template;
    setenv("QUENDRICK_REGISTRY_DIR", (FRoot / "user").c_str(), 1);
    setenv("QUENDRICK_MACHINE_REGISTRY_DIR", (FRoot / "machine").c_str(), 1);
  }
  ~TTempRegistry() {
    std::error_code Ignored;
    if (!FRoot.empty()) fs::remove_all(FRoot, Ignored);
  }
  // Both read the environment on each call, so a writer sees the folders it inherited.
  static fs::path User() { return std::getenv("QUENDRICK_REGISTRY_DIR"); }
  static fs::path Machine() { return std::getenv("QUENDRICK_MACHINE_REGISTRY_DIR"); }

private:
  fs::path FRoot;
};
// A global object, so it is built during static initialisation, before main and any test.
TTempRegistry TempRegistry;

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadFile(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// Creates the parent folders first, then truncates or creates the file.
void WriteFile(const fs::path& P, const std::string& Text) {
  fs::create_directories(P.parent_path());
  std::ofstream(P, std::ios::binary | std::ios::trunc) << Text;
}

fs::path UserFile() { return TTempRegistry::User() / "HKEY_CURRENT_USER.registry"; }

// Parses Text; on success returns the text written back, else "error at line N".
std::string Reparse(const std::string& Text) {
  // Line receives the failing line number when parsing fails.
  TRegStoreKey Root;
  size_t Line;
  if (!ParseRegistryStore(Text, Root, Line)) return "error at line " + std::to_string(Line);
  return SerializeRegistryStore(Root);
}

// Every case starts from an empty user and machine store.
class RegistryStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    // remove_all on a path that does not exist removes nothing, so the first test also starts
    // clean.
    fs::remove_all(TTempRegistry::User());
    fs::remove_all(TTempRegistry::Machine());
  }
  // Reaches the registry calls through WinFileManager as a TWinRegistryManager.
  TWinRegistryManager* R = WinFileManager;
};

}  // namespace

TEST_F(RegistryStoreTest, FileFormAndPlaces) {
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"Software\\Quendrick\\Empty");
  // The empty value name is written as @. The expected text shows that quote, percent and newline
  // become %00 plus four hex digits, while ü stays as raw UTF-8 bytes.
  ASSERT_TRUE(R->WriteStringValue(HKEY_CURRENT_USER, u"Software\\Quendrick", u"", u"say \"hi\" 100% ü\n"));
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, u"Software\\Quendrick", u"Count", 42));
  const uint8_t Bytes[] = {0x0A, 0x0B, 0xFF};
  ASSERT_TRUE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, u"Software\\Quendrick", u"Blob", Bytes, 3));
  // -1 is written as dword ffffffff.
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, u"", u"AtRoot", -1));
  // Only the first byte is 1, and the rest are zero; a type without a named form is written as
  // hex(type), here hex(11).
  const uint8_t QWord[8] = {1};
  ASSERT_EQ(RegistryWriteValue(HKEY_CURRENT_USER, u"Software", u"Q", rdtQWord, QWord, 8), TRegStatus::Ok);
  // The root section [] comes first, and each key follows its parent; the empty key appears as a
  // header with no values.
  EXPECT_EQ(ReadFile(UserFile()),
            "QuendrickRegistry 1\n"
            "[]\n"
            "\"AtRoot\"=dword:ffffffff\n"
            "[Software]\n"
            "\"Q\"=hex(11):0100000000000000\n"
            "[Software\\Quendrick]\n"
            "@=sz:\"say %0022hi%0022 100%0025 \xC3\xBC%000A\"\n"
            "\"Count\"=dword:0000002a\n"
            "\"Blob\"=binary:0a0bff\n"
            "[Software\\Quendrick\\Empty]\n");
  // Machine-wide roots live in the machine's folder, one file each.
  R->CreateRegPathKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quendrick");
  R->CreateRegPathKey(HKEY_CLASSES_ROOT, u".qk");
  EXPECT_TRUE(fs::exists(TTempRegistry::Machine() / "HKEY_LOCAL_MACHINE.registry"));
  EXPECT_TRUE(fs::exists(TTempRegistry::Machine() / "HKEY_CLASSES_ROOT.registry"));
  // Lookup ignores case, and the classes root is kept apart from the user root.
  EXPECT_TRUE(R->RegPathExists(HKEY_CLASSES_ROOT, u".QK"));
  EXPECT_FALSE(R->RegPathExists(HKEY_CURRENT_USER, u".qk"));
  // Only the owner may read and write the file (0600).
  EXPECT_EQ(fs::status(UserFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A completed write leaves no .tmp file behind.
  EXPECT_FALSE(fs::exists(UserFile().string() + ".tmp"));
}

TEST_F(RegistryStoreTest, NamesKeepTheirCaseAndSortWithoutIt) {
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"beta");
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"Alpha\\Zeta");
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"ALPHA\\zeta\\Omega");  // the same two keys, one more below
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"Gamma");
  std::vector<String> Names;
  ASSERT_EQ(RegistryListSubKeys(HKEY_CURRENT_USER, u"", Names), TRegStatus::Ok);
  // Listed in order without regard to case, while each keeps its stored spelling.
  EXPECT_EQ(Names, (std::vector<String>{u"Alpha", u"beta", u"Gamma"}));
  ASSERT_EQ(RegistryListSubKeys(HKEY_CURRENT_USER, u"alpha", Names), TRegStatus::Ok);
  EXPECT_EQ(Names, (std::vector<String>{u"Zeta"}));
  // A found key at the first level keeps the name it was created with.
  EXPECT_EQ(ToUtf8(R->RegKeyExists(HKEY_CURRENT_USER, u"GAMMA")), "HKEY_CURRENT_USER\\Gamma");
  // Below the first level the returned path ends in the spelling searched for, omega, while the
  // levels above keep their stored names.
  EXPECT_EQ(ToUtf8(R->RegKeyExists(HKEY_CURRENT_USER, u"omega")), "HKEY_CURRENT_USER\\Alpha\\Zeta\\omega");

  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, u"Gamma", u"Value", 1));
  // Value names match without regard to case: the data becomes 2 and the stored name stays Value.
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, u"Gamma", u"VALUE", 2));  // replaces it
  EXPECT_NE(ReadFile(UserFile()).find("\"Value\"=dword:00000002\n"), std::string::npos);
  EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, u"gamma", u"value"), 2);
}

TEST_F(RegistryStoreTest, ADamagedFileIsReportedAndKept) {
  // dword:12 has two digits where the reader requires eight (compare the parser case "dword:1"),
  // so the file does not parse.
  const std::string Damaged = "QuendrickRegistry 1\n[Software]\n\"Count\"=dword:12\n";
  WriteFile(UserFile(), Damaged);
  // On a damaged file, existence checks and string reads behave as if nothing were there, but the
  // integer read throws.
  EXPECT_FALSE(R->RegPathExists(HKEY_CURRENT_USER, u"Software"));
  EXPECT_EQ(ToUtf8(R->ReadStringValue(HKEY_CURRENT_USER, u"Software", u"Count")), "");
  try {
    R->ReadIntegerValue(HKEY_CURRENT_USER, u"Software", u"Count");
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& E) {
    EXPECT_NE(ToUtf8(E.Message()).find("damaged"), std::string::npos) << ToUtf8(E.Message());
  }
  // Writes, creates and deletes all fail without touching the file.
  EXPECT_FALSE(R->WriteIntegerValue(HKEY_CURRENT_USER, u"Software", u"Count", 1));
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"Other");
  EXPECT_FALSE(R->DeleteRegKey(HKEY_CURRENT_USER, u"", u"Software"));
  EXPECT_EQ(ReadFile(UserFile()), Damaged);  // nothing overwrote it
}

TEST_F(RegistryStoreTest, AWriterThatDiedLeavesThePreviousFile) {
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"K");
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, u"K", u"V", 1));
  // A writer that died between writing its temporary file and renaming it, lock file and all.
  WriteFile(UserFile().string() + ".tmp", "QuendrickRegistry 1\n[K]\n\"V\"=dword:000");
  EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, u"K", u"V"), 1);
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, u"K", u"W", 2));
  EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, u"K", u"V"), 1);
  EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, u"K", u"W"), 2);
  EXPECT_FALSE(fs::exists(UserFile().string() + ".tmp"));
}

TEST(RegistryStoreFile, ReaderAcceptsTheFormAndRefusesTheRest) {
  // Valid cases show that comments, blank lines and CRLF are skipped; [A\B] adds [A]; a value
  // before any section goes to []; sections spelled [k] and [K] merge; and the written form can
  // differ from the one read (hex(3) as binary). Error cases cover a wrong version, no header,
  // short dwords, names equal without regard to case, empty path parts, an unclosed bracket, bad
  // hex, a type past 32 bits, unknown forms, trailing text, a tab, a bad escape, broken UTF-8 and
  // a bare line.
  const struct {
    const char* Text;
    const char* Result;  // the text written back, or the error
  } Cases[] = {
      {"", "QuendrickRegistry 1\n"},
      {"; comment\r\n\r\nQuendrickRegistry 1\r\n[A\\B]\r\n", "QuendrickRegistry 1\n[A]\n[A\\B]\n"},
      {"QuendrickRegistry 1\n\"v\"=sz:\"\"\n", "QuendrickRegistry 1\n[]\n\"v\"=sz:\"\"\n"},
      {"QuendrickRegistry 1\n[K]\n@=expand_sz:\"%0025PATH%0025\"\n\"b\"=hex(3):\"\n",
       "error at line 4"},
      {"QuendrickRegistry 1\n[K]\n\"b\"=hex(3):AB\n\"x\"=hex(1):41000000\n\"y\"=hex(1):41\n\"e\"=binary:\n",
       "QuendrickRegistry 1\n[K]\n\"b\"=binary:ab\n\"x\"=sz:\"A\"\n\"y\"=hex(1):41\n\"e\"=binary:\n"},
      {"QuendrickRegistry 1\n[k]\n\"a\"=dword:00000001\n[K]\n\"B\"=dword:00000002\n",
       "QuendrickRegistry 1\n[k]\n\"a\"=dword:00000001\n\"B\"=dword:00000002\n"},
      {"QuendrickRegistry 1\n[\xF0\x9F\x98\x80%D800]\n", "QuendrickRegistry 1\n[\xF0\x9F\x98\x80%D800]\n"},
      {"QuendrickRegistry 2\n", "error at line 1"},
      {"[K]\n", "error at line 1"},
      {"QuendrickRegistry 1\n[K]\n\"a\"=dword:1\n", "error at line 3"},
      {"QuendrickRegistry 1\n[K]\n\"a\"=dword:00000001\n\"A\"=dword:00000001\n", "error at line 4"},
      {"QuendrickRegistry 1\n[A\\\\B]\n", "error at line 2"},
      {"QuendrickRegistry 1\n[A\\]\n", "error at line 2"},
      {"QuendrickRegistry 1\n[A\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\"=binary:abc\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\"=binary:zz\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\"=hex(4294967296):00\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\"=qword:00\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\"=sz:\"x\" \n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\"=sz:\"x\ty\"\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\"=sz:\"%00G1\"\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\xC3\"=sz:\"x\"\n", "error at line 2"},
      {"QuendrickRegistry 1\n\"a\xED\xA0\x80\"=sz:\"x\"\n", "error at line 2"},  // an encoded surrogate
      {"QuendrickRegistry 1\nkey\n", "error at line 2"},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) EXPECT_EQ(Reparse(Cases[i].Text), Cases[i].Result) << "case " << i;

  // Limits: a 255-character key name is fine, 256 is not; so are 512 and 513 levels.
  EXPECT_EQ(Reparse("QuendrickRegistry 1\n[" + std::string(255, 'k') + "]\n").substr(0, 5), "Quend");
  EXPECT_EQ(Reparse("QuendrickRegistry 1\n[" + std::string(256, 'k') + "]\n"), "error at line 2");
  // "k" plus 511 "\k" gives 512 levels, and the next line adds a 513th.
  std::string Deep = "k";
  for (int i = 1; i < 512; ++i) Deep += "\\k";
  EXPECT_EQ(Reparse("QuendrickRegistry 1\n[" + Deep + "]\n").substr(0, 5), "Quend");
  EXPECT_EQ(Reparse("QuendrickRegistry 1\n[" + Deep + "\\k]\n"), "error at line 2");
}

TEST(RegistryStoreFile, EveryTypeAndNameSurvivesTheFile) {
  TRegStoreKey Root;
  // A key name holding quotes, brackets and a percent sign must survive its section header.
  TRegStoreKey& K = Root.AddSubKey(u"K \"[x]\" %");
  // The names include the empty one, a NUL, a lone low surrogate, a character outside the BMP and
  // a newline.
  const String OddNames[] = {u"", u"plain", u"=", u"\"", u"%", String(1, u'\0'), String(1, char16_t(0xDC00)),
                             u"\U0001F600", u"new\nline"};
  // Every type, up to the largest 32-bit one, is paired with byte strings of several lengths,
  // including empty and odd lengths.
  for (uint32_t Type : {0u, 1u, 2u, 3u, 4u, 7u, 11u, 0xFFFFFFFFu})
    for (const std::vector<uint8_t>& Bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x41},
                                              std::vector<uint8_t>{0, 0}, std::vector<uint8_t>{1, 2, 3, 4},
                                              std::vector<uint8_t>{0x41, 0, 0, 0xD8, 0, 0}}) {
      // Clearing first means each pass serializes only its own values.
      K.Values.clear();
      for (const String& N : OddNames) K.SetValue(N, Type, Bytes);
      TRegStoreKey Back;
      size_t Line;
      const std::string Text = SerializeRegistryStore(Root);
      ASSERT_TRUE(ParseRegistryStore(Text, Back, Line)) << Text << "line " << Line;
      const TRegStoreKey* BK = Back.FindSubKey(K.Name);
      ASSERT_NE(BK, nullptr);
      // An equal count shows that no two of the odd names merged into one.
      ASSERT_EQ(BK->Values.size(), K.Values.size());
      for (size_t i = 0; i < K.Values.size(); ++i) {
        EXPECT_EQ(BK->Values[i].Name, K.Values[i].Name) << Type;
        EXPECT_EQ(BK->Values[i].Type, Type);
        EXPECT_EQ(BK->Values[i].Bytes, Bytes) << Type << " " << Text;
      }
    }
}

// The body of each writer process; skipped in a normal run.
TEST(RegistryStoreWriter, WriteValues) {
  // The prefix set by the parent keeps the two writers' names apart.
  const char* Prefix = std::getenv(WriterVariable);
  if (!Prefix) GTEST_SKIP() << "runs only as a writer process of TwoProcessesLoseNothing";
  for (int32_t i = 0; i < ValuesPerWriter; ++i) {
    const String Name = FromUtf8(Prefix) + IntToStr(i);
    ASSERT_TRUE(WinFileManager->WriteIntegerValue(HKEY_CURRENT_USER, u"Shared", Name, i)) << i;
    // A subkey is created for each name as well, so key writes compete too, not only value writes.
    WinFileManager->CreateRegPathKey(HKEY_CURRENT_USER, u"Shared\\" + Name);
  }
}

TEST_F(RegistryStoreTest, TwoProcessesLoseNothing) {
  // Shared exists before either writer starts.
  R->CreateRegPathKey(HKEY_CURRENT_USER, u"Shared");
  const std::string Self = ToUtf8(ProgramFilePath());
  pid_t Pids[2];
  const char* Prefixes[2] = {"first", "second"};
  for (int k = 0; k < 2; ++k) {
    // The writer copies the current environment plus the writer variable, so it runs in writer
    // mode against the same registry folders.
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) Env.push_back(*E);
    Env.push_back(std::string(WriterVariable) + "=" + Prefixes[k]);
    std::vector<char*> EnvP;
    // EnvP points into the strings in Env, which outlive the posix_spawn call in this iteration.
    for (std::string& E : Env) EnvP.push_back(E.data());
    EnvP.push_back(nullptr);
    std::string Filter = "--gtest_filter=RegistryStoreWriter.WriteValues";
    // The filter runs only the writer test in the child.
    char* Argv[] = {const_cast<char*>(Self.c_str()), Filter.data(), nullptr};
    ASSERT_EQ(posix_spawn(&Pids[k], Self.c_str(), nullptr, nullptr, Argv, EnvP.data()), 0);
  }
  for (pid_t Pid : Pids) {
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    // Exit status 0 means every ASSERT in the writer passed.
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  }
  std::vector<String> SubKeys;
  ASSERT_EQ(RegistryListSubKeys(HKEY_CURRENT_USER, u"Shared", SubKeys), TRegStatus::Ok);
  // 200 subkeys means neither writer's keys were lost to the other's concurrent writes.
  EXPECT_EQ(SubKeys.size(), size_t(2 * ValuesPerWriter));
  for (const char* Prefix : Prefixes)
    for (int32_t i = 0; i < ValuesPerWriter; ++i) {
      const String Name = FromUtf8(Prefix) + IntToStr(i);
      EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, u"Shared", Name), i) << ToUtf8(Name);
      EXPECT_TRUE(R->RegKeyExists(HKEY_CURRENT_USER, u"Shared", Name)) << ToUtf8(Name);
    }
}
