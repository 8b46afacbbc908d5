// The registry services of TWinRegistryManager against the build's real registry: Wine's in the
// Windows build, the file store in the Linux one (in a temporary folder, see
// WinFileManage_Registry_posix_test.cpp). Every test works below a throw-away key under
// HKEY_CURRENT_USER\Software\QuendrickTests and deletes it afterwards.
#include "Platform/FileSystem.h"
#include "Platform/Registry.h"
#include "Platform/SystemInfo.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Runs every test against the build's own registry inside a throw-away key, so each case starts
// from an empty key and leaves nothing behind. SetUp gives each test a key named "Run" plus a
// random hex suffix below TestsPath, and TearDown deletes it. TearDown deletes TestsPath only when
// no other run's key is left under it. Values are written through the manager and read back
// through it or, to check how they are stored, read raw through RegistryReadValue. Reads that
// raise are turned into message strings by ReadError, so a test can check both that an error was
// raised and what its message says.
const String TestsPath = u"Software\\QuendrickTests";

// Shifting right by 8 leaves a 56-bit value, which is non-negative as an int64_t and has at most
// 14 hex digits. The generator is static, so the names made in one process continue one sequence
// and do not repeat.
String UniqueName(const char16_t* Prefix) {
  // The seed mixes random_device with the steady clock, so it changes from run to run even if one
  // of the two sources repeats.
  static std::mt19937_64 Gen(std::random_device{}() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  return Prefix + IntToHex(int64_t(Gen() >> 8), 14);
}

std::string Text(const String& S) { return ToUtf8(S); }

class RegistryTest : public ::testing::Test {
protected:
  // The key is created and then checked before any test body runs. An ASSERT failure here stops
  // the test before its body.
  void SetUp() override {
    ASSERT_NE(WinFileManager, nullptr);
    R = WinFileManager;
    Name = UniqueName(u"Run");
    Key = TestsPath + u"\\" + Name;
    R->CreateRegPathKey(HKEY_CURRENT_USER, Key);
    ASSERT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, Key));
  }
  void TearDown() override {
    // The run's key goes first. Its parent is removed only when the list of its subkeys succeeds
    // and comes back empty, so a key still used by another run is left alone.
    EXPECT_TRUE(R->DeleteRegKey(HKEY_CURRENT_USER, TestsPath, Name));
    std::vector<String> Left;
    if (RegistryListSubKeys(HKEY_CURRENT_USER, TestsPath, Left) == TRegStatus::Ok && Left.empty())
      R->DeleteRegKey(HKEY_CURRENT_USER, u"Software", u"QuendrickTests");
  }

  TRegValueData Raw(const String& Value) {
    TRegValueData V;
    // An EXPECT rather than an ASSERT, because the helper returns a value. On failure the caller
    // gets a default TRegValueData, and its own checks then fail too.
    EXPECT_EQ(RegistryReadValue(HKEY_CURRENT_USER, Key, Value, V), TRegStatus::Ok) << Text(Value);
    return V;
  }

  // The message of the registry error a read raises ("" when it raises none).
  template <class F>
  static std::string ReadError(F&& Read) {
    // Only ERegistryException is caught. Any other exception passes on to the test and fails it
    // there.
    try {
      Read();
    } catch (const ERegistryException& E) {
      return Text(E.Message());
    }
    return {};
  }

  TWinRegistryManager* R = nullptr;
  String Name;  // of the throw-away key below TestsPath
  String Key;   // its path
};

// Copies the object representation with memcpy, so values compare by their exact bytes in host
// byte order. For doubles this tells -0.0 from 0.0, which operator== treats as equal.
template <class T>
std::vector<uint8_t> BytesOf(T V) {
  std::vector<uint8_t> B(sizeof V);
  std::memcpy(B.data(), &V, sizeof V);
  return B;
}

}  // namespace

TEST(RegistryRootKeys, NamesOfThePredefinedRootsOnly) {
  const struct {
    TRegRootKey Root;
    const char16_t* Name;
  } Cases[] = {{HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER"},
               {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE"},   {HKEY_USERS, u"HKEY_USERS"},
               {HKEY_PERFORMANCE_DATA, u"HKEY_PERFORMANCE_DATA"}, {HKEY_CURRENT_CONFIG, u"HKEY_CURRENT_CONFIG"},
               {HKEY_DYN_DATA, u"HKEY_DYN_DATA"},             {0x80000007u, u""},
               {0x7FFFFFFFu, u""},                           {0, u""},
               {0xFFFFFFFFu, u""}};
  // Each of the seven predefined roots must map to its own name, and the other four handles must
  // map to the empty string.
  for (const auto& C : Cases) EXPECT_EQ(Text(RootKeyName(C.Root)), Text(C.Name)) << std::hex << C.Root;
}

TEST(RegistryRootKeys, SearchBelowAnUnknownRootIsEmpty) {
  // The name table has seven rows: a handle outside it must not index past them.
  for (TRegRootKey Root : {0x80000007u, 0x800000FFu, 0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    EXPECT_EQ(Text(WinFileManager->RegKeyExists(Root, u"Software")), "") << std::hex << Root;
}

TEST(RegistryManager, Properties) {
  // ApplicationRootWritable is expected to give the same answer as probing the current directory
  // with a file named Test.ini.
  EXPECT_EQ(Text(WinFileManager->UnitFileName()), "WinFileManage");
  String Cur;
  ASSERT_TRUE(QueryCurrentDirectory(Cur));
  EXPECT_EQ(WinFileManager->ApplicationRootWritable(), ProbeDirectoryWritable(Cur, u"Test.ini"));
}

TEST_F(RegistryTest, EveryKindRoundTrips) {
  // The cases are the empty string, plain ASCII, non-Latin text with a character outside the BMP
  // (a surrogate pair in UTF-16), control characters, and a 3000-character value.
  const String Texts[] = {u"", u"plain", u"Grüße, Ωμέγα, 漢字 \U0001F600", u"tab\there\nline",
                          String(3000, u'x')};
  for (const String& T : Texts) {
    ASSERT_TRUE(R->WriteStringValue(HKEY_CURRENT_USER, Key, u"Str", T));
    EXPECT_EQ(R->ReadStringValue(HKEY_CURRENT_USER, Key, u"Str"), T) << Text(T);
  }
  for (int32_t I : {0, 1, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, Key, u"Int", I));
    EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, Key, u"Int"), I);
  }
  for (bool B : {true, false}) {
    ASSERT_TRUE(R->WriteBoolValue(HKEY_CURRENT_USER, Key, u"Bool", B));
    EXPECT_EQ(R->ReadBoolValue(HKEY_CURRENT_USER, Key, u"Bool"), B);
  }
  for (double D : {0.0, -0.0, 1.5, -1e300, 5e-324, std::numeric_limits<double>::infinity()}) {
    ASSERT_TRUE(R->WriteFloatValue(HKEY_CURRENT_USER, Key, u"Float", D));
    const double Back = R->ReadFloatValue(HKEY_CURRENT_USER, Key, u"Float");
    EXPECT_EQ(BytesOf(Back), BytesOf(D)) << D;  // bit for bit, the sign of zero included
  }
  // The raw 64-bit currency value must survive at both ends of its range, so the value is stored
  // as the integer and not through a double.
  for (int64_t C : {int64_t(0), int64_t(15000), int64_t(-1), std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max()}) {
    ASSERT_TRUE(R->WriteCurrencyValue(HKEY_CURRENT_USER, Key, u"Cur", Currency::FromRaw(C)));
    EXPECT_EQ(R->ReadCurrencyValue(HKEY_CURRENT_USER, Key, u"Cur").Raw, C);
  }
  const TDateTime Moment = 46000.75;  // a date and six in the evening
  ASSERT_TRUE(R->WriteDateValue(HKEY_CURRENT_USER, Key, u"Date", 46000.0));
  ASSERT_TRUE(R->WriteTimeValue(HKEY_CURRENT_USER, Key, u"Time", 0.75));
  ASSERT_TRUE(R->WriteDateTimeValue(HKEY_CURRENT_USER, Key, u"DateTime", Moment));
  EXPECT_EQ(R->ReadDateValue(HKEY_CURRENT_USER, Key, u"Date"), 46000.0);
  EXPECT_EQ(R->ReadTimeValue(HKEY_CURRENT_USER, Key, u"Time"), 0.75);
  EXPECT_EQ(R->ReadDateTimeValue(HKEY_CURRENT_USER, Key, u"DateTime"), Moment);
  // A value written as a date reads back as a date-time, because both are kept in the same
  // eight-byte form.
  EXPECT_EQ(R->ReadDateTimeValue(HKEY_CURRENT_USER, Key, u"Date"), 46000.0);  // one stored form

  for (size_t Size : {size_t(0), size_t(1), size_t(8), size_t(4099)}) {
    // Out is 4 bytes longer than the value and filled with 0xEE. After the read, Out[Size] must
    // still hold 0xEE, which shows the read stopped at the value's length.
    std::vector<uint8_t> In(Size), Out(Size + 4, 0xEE);
    // Each byte is k*7+3 truncated to 8 bits, so the 4099-byte case wraps around and does not
    // repeat with a period of 256. A read from the wrong offset would then show up.
    for (size_t k = 0; k < Size; ++k) In[k] = uint8_t(k * 7 + 3);
    ASSERT_TRUE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", In.data(), int32_t(Size)));
    EXPECT_EQ(R->ReadBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", Out.data(), int32_t(Out.size())),
              int32_t(Size));
    EXPECT_TRUE(std::equal(In.begin(), In.end(), Out.begin())) << Size;
    EXPECT_EQ(Out[Size], 0xEE);  // nothing beyond the value
  }

  // The key's default value (the empty name) is a value like the others.
  ASSERT_TRUE(R->WriteStringValue(HKEY_CURRENT_USER, Key, u"", u"default"));
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_CURRENT_USER, Key, u"")), "default");
  EXPECT_TRUE(R->RegValueExists(HKEY_CURRENT_USER, Key, u""));
}

TEST_F(RegistryTest, StoredEncodings) {
  ASSERT_TRUE(R->WriteBoolValue(HKEY_CURRENT_USER, Key, u"B", true));
  // A bool is stored as a DWORD, so true reads back as the integer 1.
  EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, Key, u"B"), 1);
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, Key, u"B", -7));
  EXPECT_TRUE(R->ReadBoolValue(HKEY_CURRENT_USER, Key, u"B"));  // any nonzero is true

  const struct {
    const char16_t* Name;
    uint32_t Type;
    std::vector<uint8_t> Bytes;
  } Cases[] = {
      {u"S", rdtString, {'A', 0, 0xE9, 0, 0, 0}},  // "Aé" in UTF-16 and its null
      {u"I", rdtDWord, {0xFE, 0xFF, 0xFF, 0xFF}},  // -2
      {u"B", rdtDWord, {1, 0, 0, 0}},
      {u"F", rdtBinary, BytesOf(2.5)},
      {u"C", rdtBinary, BytesOf(int64_t(12345678))},  // 1234.5678
      {u"D", rdtBinary, BytesOf(36526.5)},
      {u"Bin", rdtBinary, {1, 2, 3}},
  };
  const uint8_t Three[] = {1, 2, 3};
  ASSERT_TRUE(R->WriteStringValue(HKEY_CURRENT_USER, Key, u"S", u"Aé"));
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, Key, u"I", -2));
  ASSERT_TRUE(R->WriteBoolValue(HKEY_CURRENT_USER, Key, u"B", true));
  ASSERT_TRUE(R->WriteFloatValue(HKEY_CURRENT_USER, Key, u"F", 2.5));
  ASSERT_TRUE(R->WriteCurrencyValue(HKEY_CURRENT_USER, Key, u"C", Currency::FromDouble(1234.5678)));
  ASSERT_TRUE(R->WriteDateTimeValue(HKEY_CURRENT_USER, Key, u"D", 36526.5));
  ASSERT_TRUE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", Three, 3));
  for (const auto& C : Cases) {
    const TRegValueData V = Raw(C.Name);
    EXPECT_EQ(V.Type, C.Type) << Text(C.Name);
    EXPECT_EQ(V.Bytes, C.Bytes) << Text(C.Name);
  }
}

TEST_F(RegistryTest, WritingToAMissingKeyCreatesNothing) {
  const String Missing = Key + u"\\Missing";
  const uint8_t Byte = 1;
  EXPECT_FALSE(R->WriteStringValue(HKEY_CURRENT_USER, Missing, u"V", u"x"));
  EXPECT_FALSE(R->WriteIntegerValue(HKEY_CURRENT_USER, Missing, u"V", 1));
  EXPECT_FALSE(R->WriteBoolValue(HKEY_CURRENT_USER, Missing, u"V", true));
  EXPECT_FALSE(R->WriteFloatValue(HKEY_CURRENT_USER, Missing, u"V", 1));
  EXPECT_FALSE(R->WriteCurrencyValue(HKEY_CURRENT_USER, Missing, u"V", Currency::FromRaw(1)));
  EXPECT_FALSE(R->WriteDateTimeValue(HKEY_CURRENT_USER, Missing, u"V", 1));
  EXPECT_FALSE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, Missing, u"V", &Byte, 1));
  EXPECT_FALSE(R->RegPathExists(HKEY_CURRENT_USER, Missing));
  EXPECT_FALSE(R->RegKeyExists(HKEY_CURRENT_USER, Key, u"Missing"));
  // Nor under a root that is not one.
  EXPECT_FALSE(R->WriteIntegerValue(0x80000010u, Key, u"V", 1));
  EXPECT_FALSE(R->RegPathExists(0x80000010u, u""));
}

TEST_F(RegistryTest, MissingAndMistypedReads) {
  // A missing string is empty; every other kind raises, naming the value and the key.
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_CURRENT_USER, Key, u"None")), "");
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_CURRENT_USER, Key + u"\\NoKey", u"None")), "");
  // The message is searched for the quoted value name, the full path starting with the root's
  // name, and the phrase "does not exist".
  const std::string Missing = ReadError([&] { R->ReadIntegerValue(HKEY_CURRENT_USER, Key, u"None"); });
  EXPECT_NE(Missing.find("'None'"), std::string::npos) << Missing;
  EXPECT_NE(Missing.find(Text(u"HKEY_CURRENT_USER\\" + Key)), std::string::npos) << Missing;
  EXPECT_NE(Missing.find("does not exist"), std::string::npos) << Missing;
  // When the key itself is missing, the message says "key does not exist" instead.
  EXPECT_NE(ReadError([&] { R->ReadIntegerValue(HKEY_CURRENT_USER, Key + u"\\NoKey", u"None"); }).find("key does not exist"),
            std::string::npos);
  EXPECT_NE(ReadError([&] { R->ReadIntegerValue(0x80000010u, Key, u"None"); }), "");

  uint8_t Buf[16];
  const std::function<void()> NonStringReads[] = {
      [&] { R->ReadIntegerValue(HKEY_CURRENT_USER, Key, u"None"); },
      [&] { R->ReadBoolValue(HKEY_CURRENT_USER, Key, u"None"); },
      [&] { R->ReadFloatValue(HKEY_CURRENT_USER, Key, u"None"); },
      [&] { R->ReadCurrencyValue(HKEY_CURRENT_USER, Key, u"None"); },
      [&] { R->ReadDateValue(HKEY_CURRENT_USER, Key, u"None"); },
      [&] { R->ReadTimeValue(HKEY_CURRENT_USER, Key, u"None"); },
      [&] { R->ReadDateTimeValue(HKEY_CURRENT_USER, Key, u"None"); },
      [&] { R->ReadBinaryDataValue(HKEY_CURRENT_USER, Key, u"None", Buf, sizeof Buf); },
  };
  // Every non-string reader must raise when the value is missing. Only ReadStringValue falls back
  // to an empty result.
  for (size_t i = 0; i < std::size(NonStringReads); ++i) EXPECT_NE(ReadError(NonStringReads[i]), "") << "read " << i;

  // Values of another type.
  const uint8_t Four[4] = {1, 0, 0, 0};
  ASSERT_TRUE(R->WriteStringValue(HKEY_CURRENT_USER, Key, u"Str", u"12"));
  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, Key, u"Int", 12));
  ASSERT_TRUE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, Key, u"Four", Four, 4));
  const std::string Mistyped = ReadError([&] { R->ReadIntegerValue(HKEY_CURRENT_USER, Key, u"Str"); });
  EXPECT_NE(Mistyped.find("Invalid data type for 'Str'"), std::string::npos) << Mistyped;
  EXPECT_NE(ReadError([&] { R->ReadFloatValue(HKEY_CURRENT_USER, Key, u"Int"); }), "");
  // An eight-byte float must not be read from a four-byte binary value. The types match but the
  // size does not.
  EXPECT_NE(ReadError([&] { R->ReadFloatValue(HKEY_CURRENT_USER, Key, u"Four"); }), "");  // 4 bytes, not 8
  EXPECT_NE(ReadError([&] { R->ReadIntegerValue(HKEY_CURRENT_USER, Key, u"Four"); }), "");  // binary, not DWORD
  EXPECT_NE(ReadError([&] { R->ReadBinaryDataValue(HKEY_CURRENT_USER, Key, u"Int", Buf, sizeof Buf); }), "");
  EXPECT_EQ(Text(R->ReadStringValue(HKEY_CURRENT_USER, Key, u"Int")), "");  // a string never raises
}

TEST_F(RegistryTest, BinaryReadNeverWritesPastTheBuffer) {
  // Data is 64 bytes. The error message is expected to report this length when the buffer is
  // smaller.
  std::vector<uint8_t> Data(64);
  for (size_t k = 0; k < Data.size(); ++k) Data[k] = uint8_t(k);
  ASSERT_TRUE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", Data.data(), 64));

  std::vector<uint8_t> Buf(80, 0xEE);
  EXPECT_EQ(R->ReadBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", Buf.data(), 64), 64);  // exactly fits
  // 63 is one byte too few. 0 and -5 are sizes that cannot hold anything.
  for (int32_t Small : {63, 1, 0, -5}) {
    std::fill(Buf.begin(), Buf.end(), 0xEE);
    const std::string Error =
        ReadError([&] { R->ReadBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", Buf.data(), Small); });
    EXPECT_NE(Error.find("64 bytes"), std::string::npos) << Small << ": " << Error;
    // All 80 bytes, including the 16 beyond the requested size, must still be 0xEE. The read must
    // leave the buffer untouched before it raises.
    EXPECT_TRUE(std::all_of(Buf.begin(), Buf.end(), [](uint8_t b) { return b == 0xEE; })) << Small;
  }
  // A null buffer raises even when the size given is large enough.
  EXPECT_NE(ReadError([&] { R->ReadBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", nullptr, 64); }), "");
  // Writing from a null pointer, or with a negative length, fails and does not raise.
  EXPECT_FALSE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", nullptr, 4));
  EXPECT_FALSE(R->WriteBinaryDataValue(HKEY_CURRENT_USER, Key, u"Bin", Data.data(), -1));
}

TEST_F(RegistryTest, KeysAndValuesExistAndGo) {
  // The trailing backslash is accepted, and the missing parents A and B are created along with C.
  R->CreateRegPathKey(HKEY_CURRENT_USER, Key + u"\\A\\B\\C\\");  // missing parents too
  EXPECT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, Key + u"\\A\\B\\C"));
  EXPECT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, u"\\" + Key + u"\\A\\"));  // either backslash ignored
  // Key paths match regardless of case. Key is in upper case and a and b are in lower case, but
  // the lookup still finds the keys.
  EXPECT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, UpperCase(Key) + u"\\a\\b"));
  R->CreateRegPathKey(HKEY_CURRENT_USER, Key + u"\\a\\b");  // exists already, in another case
  EXPECT_TRUE(R->RegKeyExists(HKEY_CURRENT_USER, Key, u"a"));
  EXPECT_TRUE(R->RegKeyExists(HKEY_CURRENT_USER, Key + u"\\A\\", u"b"));
  // RegKeyExists looks only at the direct subkeys of the given path. B lies under A, so it is not
  // found one level up.
  EXPECT_FALSE(R->RegKeyExists(HKEY_CURRENT_USER, Key, u"B"));  // direct subkeys only
  EXPECT_FALSE(R->RegKeyExists(HKEY_CURRENT_USER, Key + u"\\Nope", u"A"));

  ASSERT_TRUE(R->WriteIntegerValue(HKEY_CURRENT_USER, Key + u"\\A", u"Count", 3));
  // Value names, like key paths, match regardless of case.
  EXPECT_TRUE(R->RegValueExists(HKEY_CURRENT_USER, Key + u"\\a", u"COUNT"));
  EXPECT_EQ(R->ReadIntegerValue(HKEY_CURRENT_USER, Key + u"\\a", u"count"), 3);
  EXPECT_FALSE(R->RegValueExists(HKEY_CURRENT_USER, Key + u"\\A", u"Other"));
  EXPECT_TRUE(R->DeleteRegValue(HKEY_CURRENT_USER, Key + u"\\A", u"count"));
  EXPECT_FALSE(R->RegValueExists(HKEY_CURRENT_USER, Key + u"\\A", u"Count"));
  // Deleting a value that is already gone returns false, and so does deleting a value under a
  // missing key.
  EXPECT_FALSE(R->DeleteRegValue(HKEY_CURRENT_USER, Key + u"\\A", u"Count"));
  EXPECT_FALSE(R->DeleteRegValue(HKEY_CURRENT_USER, Key + u"\\Nope", u"Count"));

  // A key goes with everything below it.
  ASSERT_TRUE(R->WriteStringValue(HKEY_CURRENT_USER, Key + u"\\A\\B\\C", u"Deep", u"x"));
  // The subkey is named in lower case and is still deleted, together with everything under it,
  // including the value at A\B\C.
  EXPECT_TRUE(R->DeleteRegKey(HKEY_CURRENT_USER, Key, u"a"));
  EXPECT_FALSE(R->RegPathExists(HKEY_CURRENT_USER, Key + u"\\A"));
  EXPECT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, Key));
  EXPECT_FALSE(R->DeleteRegKey(HKEY_CURRENT_USER, Key, u"A"));  // already gone
  EXPECT_FALSE(R->DeleteRegKey(HKEY_CURRENT_USER, Key + u"\\Nope", u"A"));

  // A relative subkey path is fine; nothing that would name the path itself or the root is.
  R->CreateRegPathKey(HKEY_CURRENT_USER, Key + u"\\X\\Y");
  // The subkey name may be a relative path. Only its last part, Y, is deleted, and X stays.
  EXPECT_TRUE(R->DeleteRegKey(HKEY_CURRENT_USER, Key, u"X\\Y"));
  EXPECT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, Key + u"\\X"));
  for (const char16_t* Bad : {u"", u"\\", u"\\X", u"X\\\\Y"}) {
    EXPECT_FALSE(R->DeleteRegKey(HKEY_CURRENT_USER, Key, Bad)) << Text(Bad);
    EXPECT_FALSE(R->DeleteRegKey(HKEY_CURRENT_USER, u"", Bad)) << Text(Bad);
  }
  EXPECT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, Key + u"\\X"));
  // Checks that the refused deletes at the root level left Software in place.
  EXPECT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, u"Software"));
}

TEST_F(RegistryTest, SearchByNameFindsAnyCaseDownTo19Levels) {
  // The throw-away key is three levels below the root (Software\QuendrickTests\Run...).
  const String Near = UniqueName(u"Near"), Level19 = UniqueName(u"Level19_"), Level20 = UniqueName(u"Level20_");
  R->CreateRegPathKey(HKEY_CURRENT_USER, Key + u"\\" + Near);
  String Path = Key;
  // Key is at level 3, and the loop adds L4 through L18, 15 more levels. Path therefore ends at
  // level 18, Level19 is at level 19 and Level20 at level 20.
  for (int32_t Level = 4; Level < 19; ++Level) Path += u"\\L" + IntToStr(Level);
  R->CreateRegPathKey(HKEY_CURRENT_USER, Path + u"\\" + Level19 + u"\\" + Level20);
  ASSERT_TRUE(R->RegPathExists(HKEY_CURRENT_USER, Path + u"\\" + Level19 + u"\\" + Level20));

  const String Prefix = u"HKEY_CURRENT_USER\\";
  // The search is given the name in lower case and returns the full path with the root's name,
  // spelled in the case it was given.
  EXPECT_EQ(Text(R->RegKeyExists(HKEY_CURRENT_USER, LowerCase(Near))), Text(Prefix + Key + u"\\" + LowerCase(Near)));
  EXPECT_EQ(Text(R->RegKeyExists(HKEY_CURRENT_USER, Level19)), Text(Prefix + Path + u"\\" + Level19));
  EXPECT_EQ(Text(R->RegKeyExists(HKEY_CURRENT_USER, Level20)), "");  // 20 levels down: not searched
  EXPECT_EQ(Text(R->RegKeyExists(HKEY_CURRENT_USER, UniqueName(u"Nowhere"))), "");
  // An empty name matches nothing and gives an empty result.
  EXPECT_EQ(Text(R->RegKeyExists(HKEY_CURRENT_USER, u"")), "");
}
