/*
 * Tests TWinFileManager's drive and volume figures: serial texts, drive enumerations, the user
 * name, the shared instance and its reference count, and the writability probe. Drive lists come
 * back as TStringList pointers; passing a null pointer asks the method to create the list, and the
 * test deletes each one. The identify-data tests check the byte layout of the disk query and how
 * serial bytes are unswapped. The volume tests format seven padded lines per volume; the
 * management query runs only while COM is initialised on the thread.
 */
#include "Platform/Com.h"
#include "Platform/DiskIdentify.h"
#include "Platform/SystemInfo.h"
#include "Platform/Volumes.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A drive letter that names no drive on this machine.
char16_t UnusedDriveLetter() {
  // Bits 25 down to 3 stand for Z down to D, so the first free letter from Z downward is returned
  // and A to C are never offered; 0 means D to Z are all in use.
  uint32_t Mask = QueryLogicalDriveMask();
  for (int32_t Bit = 25; Bit >= 3; --Bit)
    if (!(Mask & (1u << Bit))) return char16_t(u'A' + Bit);
  return 0;
}

// Copying into a vector lets gtest compare and print whole lists in one EXPECT_EQ.
std::vector<String> Lines(const TStringList& L) {
  std::vector<String> V;
  for (int32_t i = 0; i < L.Count(); ++i) V.push_back(L[i]);
  return V;
}

}  // namespace

// The text is eight upper-case hex digits, an underscore, then the serial read as a signed 32-bit
// number: 0xC0FFEE00 is 3237998080, minus 2^32 gives -1056969216.
TEST(VolumeSerialText, HexDigitsUnderscoreAndSignedDecimal) {
  struct Case {
    uint32_t Serial;
    const char16_t* Text;
  } Cases[] = {{0x0A1B2C3D, u"0A1B2C3D_169552957"}, {1, u"00000001_1"}, {0xFFFFFFFF, u"FFFFFFFF_-1"},
               {0xC0FFEE00, u"C0FFEE00_-1056969216"}, {0, u"00000000_0"}};
  // Both arguments get the same serial here.
  for (const auto& C : Cases) EXPECT_EQ(ToUtf8(VolumeSerialText(C.Serial, C.Serial)), ToUtf8(C.Text));
}

TEST(WinFileManager, SerialTextOfRealAndMissingDrives) {
  ASSERT_NE(WinFileManager, nullptr);
  const String C = WinFileManager->GetHDDSerialNumber01(u'C', true);
  EXPECT_EQ(C, VolumeSerialText(WinFileManager->GetDriveID(u'C'), WinFileManager->GetDriveID(u'C')));
  EXPECT_EQ(C, WinFileManager->GetHDDSerialNumber01(u'C', false));  // the flag changes nothing
  // Nine characters are the hex digits plus the underscore; the rest is the signed decimal, so
  // "FFFFFFFF_-1" has 9 + 2 = 11.
  EXPECT_EQ(C.size(), 9 + IntToStr(int32_t(WinFileManager->GetDriveID(u'C'))).size());

  char16_t None = UnusedDriveLetter();
  ASSERT_NE(None, 0);
  EXPECT_EQ(WinFileManager->GetHDDSerialNumber01(None, true), u"00000000_0");
  EXPECT_EQ(WinFileManager->GetDriveID(None), 0u);
  // The outputs start non-zero so a failed call must visibly reset every one of them.
  String Name = u"x", FsName = u"x";
  uint32_t Serial = 1, MaxLen = 1, Flags = 1;
  EXPECT_FALSE(WinFileManager->GetDriveInfo(None, Name, FsName, Serial, MaxLen, Flags));
  EXPECT_TRUE(Name.empty() && FsName.empty() && Serial == 0 && MaxLen == 0 && Flags == 0);
  EXPECT_EQ(WinFileManager->GetDiskFreeGigaByte(None), 0.0);

  ASSERT_TRUE(WinFileManager->GetDriveInfo(u'C', Name, FsName, Serial, MaxLen, Flags));
  EXPECT_EQ(Serial, WinFileManager->GetDriveID(u'C'));
  EXPECT_FALSE(FsName.empty());
  EXPECT_GT(MaxLen, 0u);
  EXPECT_GT(WinFileManager->GetDiskFreeGigaByte(u'C'), 0.0);
}

TEST(WinFileManager, DriveEnumerations) {
  TStringList* Fixed = nullptr;
  // The pointer is passed by reference and comes back pointing at a new list, which this test
  // deletes at the end.
  WinFileManager->EnumerateFixedDrives(Fixed);  // a null list is created for the caller
  ASSERT_NE(Fixed, nullptr);
  EXPECT_GE(Fixed->IndexOf(u"C"), 0);
  for (const String& L : Lines(*Fixed)) EXPECT_EQ(L.size(), 1u) << ToUtf8(L);
  EXPECT_EQ(Lines(*WinFileManager->mDrvList), Lines(*Fixed));  // filled at construction

  TStringList* Roots = nullptr;
  WinFileManager->EnumerateAllDrives(Roots, false);
  TStringList* Letters = new TStringList();
  Letters->Add(u"stale");
  WinFileManager->EnumerateAllDrives(Letters, true);  // an existing list is cleared first
  ASSERT_EQ(Roots->Count(), Letters->Count());
  // With false the entries are roots such as "C:\", with true bare letters, in the same order.
  for (int32_t i = 0; i < Roots->Count(); ++i) EXPECT_EQ((*Roots)[i], (*Letters)[i] + u":\\");
  EXPECT_GE(Letters->IndexOf(u"C"), 0);
  for (const String& F : Lines(*Fixed)) EXPECT_GE(Letters->IndexOf(F), 0) << ToUtf8(F);

  TStringList* Remote = nullptr;
  // Unlike the fixed-drive call, a null list here is not created: the count is 0 and the pointer
  // stays null.
  EXPECT_EQ(WinFileManager->EnumerateRemoteDrives(Remote), 0);
  EXPECT_EQ(Remote, nullptr);
  Remote = new TStringList();
  Remote->Add(u"stale");
  int32_t N = WinFileManager->EnumerateRemoteDrives(Remote);
  EXPECT_EQ(N, Remote->Count());
  // Each remote entry starts with one letter followed by a colon and a space.
  for (const String& R : Lines(*Remote)) EXPECT_EQ(R.substr(1, 2), u": ") << ToUtf8(R);
  delete Fixed;
  delete Roots;
  delete Letters;
  delete Remote;
}

TEST(WinFileManager, UserNameAndConstruction) {
  // The system's name for the user, or "Unknown" where it has none (a user id without a password
  // entry, as in many containers).
  const String User = WinFileManager->CurrentUserName();
  String SystemName;
  EXPECT_EQ(User, QueryUserName(SystemName) && !SystemName.empty() ? SystemName : String(u"Unknown"));
  EXPECT_EQ(WinFileManager->UnitFileName(), u"WinFileManage");
  EXPECT_EQ(WinFileManager->mOSVerInfo.dwOSVersionInfoSize, 276u);
  EXPECT_EQ(WinFileManager->mOSVerInfo.dwPlatformId, VER_PLATFORM_WIN32_NT_ID);
  EXPECT_FALSE(WinFileManager->mCurDir.empty());
  EXPECT_FALSE(WinFileManager->mSearchAllDrives);
  EXPECT_FALSE(WinFileManager->StopMultiThread());
}

TEST(WinFileManager, SecondConstructionSharesTheInstance) {
  // Only the global instance may hold a reference when this test starts.
  ASSERT_EQ(TWinFileManager::RefCount(), 1);
  TStringList* Drives = WinFileManager->mDrvList;
  TWinFileManager* Again = TWinFileManager::Create();
  EXPECT_EQ(Again, WinFileManager);
  EXPECT_EQ(TWinRegistryManager::Create(), WinFileManager);  // the registry manager is the same object
  // Two Create calls raise the count from 1 to 3, and the two Free calls below bring it back to 1
  // without destroying the shared object.
  EXPECT_EQ(TWinFileManager::RefCount(), 3);
  EXPECT_EQ(WinFileManager->mDrvList, Drives);  // construction ran again without new lists
  Again->Free();
  Again->Free();
  EXPECT_EQ(TWinFileManager::RefCount(), 1);
  EXPECT_GE(WinFileManager->mDrvList->IndexOf(u"C"), 0);  // the survivor's lists are intact
  EXPECT_FALSE(WinFileManager->StopMultiThread());
}

TEST(WinFileManager, DirectoryWritableLeavesNothingBehind) {
  // The folder is removed first so leftovers from an earlier run cannot make the emptiness check
  // fail.
  fs::path Dir = fs::temp_directory_path() / "qk-writable-probe";
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  const String DirText = Dir.u16string();
  EXPECT_TRUE(WinFileManager->DirectoryWritable(DirText));
  EXPECT_TRUE(fs::is_empty(Dir));

  {
    // A file under the probe's own name must keep its content and its write time.
    std::ofstream(Dir / "test.ini") << "[keep]\nvalue=1\n";
  }
  auto Before = fs::last_write_time(Dir / "test.ini");
  EXPECT_TRUE(WinFileManager->DirectoryWritable(DirText));
  std::ifstream In(Dir / "test.ini");
  std::string Content((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Content, "[keep]\nvalue=1\n");
  EXPECT_EQ(fs::last_write_time(Dir / "test.ini"), Before);
  // Closing here keeps the stream from holding the file while the folder is removed.
  In.close();

  EXPECT_FALSE(WinFileManager->DirectoryWritable(DirText + u"/no such folder"));
  fs::remove_all(Dir);
}

TEST(IdentifyData, PortRequestLayout) {
  auto Buf = BuildPortIdentifyRequest();
  ASSERT_EQ(Buf.size(), 572u);
  const uint8_t Header[28] = {28, 0, 0, 0, 'S', 'C', 'S', 'I', 'D', 'I', 'S', 'K', 2, 0,    0,    0,
                              0x01, 0x05, 0x1B, 0x00, 0, 0, 0, 0, 0x20, 0x02, 0, 0};
  EXPECT_EQ(std::memcmp(Buf.data(), Header, 28), 0);
  const uint8_t Command[32] = {0x00, 0x02, 0, 0, 0, 1, 1, 0, 0, 0xA0, 0xEC, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(Buf.data() + 28, Command, 32), 0);
  // Everything after the 28 header bytes and the 32 command bytes stays zero.
  for (size_t i = 60; i < Buf.size(); ++i) ASSERT_EQ(Buf[i], 0) << i;
  // The serial number of the reply lies at 28 + 16 + 20 = 64.
  EXPECT_EQ(sizeof(TSrbIoControl) + SendCmdOutHeaderSize + IdentifySerialOffset, 64u);
}

TEST(IdentifyData, SerialFieldDecoding) {
  // The identify data stores "1234..." with the bytes of each word swapped: "2143...".
  uint8_t Identify[IdentifyDataSize] = {};
  // Pairs swap back: "21" gives "12", "BA" gives "AB", and the trailing blanks survive.
  const char Stored[] = "2143BADC  YX9- 9    ";
  std::memcpy(Identify + IdentifySerialOffset, Stored, IdentifySerialSize);
  TDiskSerialField Field;
  std::memcpy(Field.Bytes.data(), Identify + IdentifySerialOffset, IdentifySerialSize);
  String Text = DecodeIdentifySerial(Field);
  ASSERT_EQ(Text.size(), 20u);  // the drive's blanks are kept
  EXPECT_EQ(ToUtf8(Text), "1234ABCD  XY-99     ");

  TDiskSerialField Nvme;
  // Without the word swap the bytes come back exactly as stored.
  Nvme.WordsSwapped = false;
  std::memcpy(Nvme.Bytes.data(), "S4EWNX0R123456      ", IdentifySerialSize);
  EXPECT_EQ(ToUtf8(DecodeIdentifySerial(Nvme)), "S4EWNX0R123456      ");

  // Odd length: "ba" and "dc" swap, and the last, unpaired byte stays where it is.
  uint8_t Odd[5] = {'b', 'a', 'd', 'c', 'e'};
  ChangeByteOrder(Odd, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Odd), 5), "abcde");
}

TEST(IdentifyData, RealDiskGivesTwentyCharactersOrNothing) {
  String S = WinFileManager->GetHDDSerialNumber();
  // Empty when no disk answers the query.
  EXPECT_TRUE(S.empty() || S.size() == 20u) << ToUtf8(S);
}

TEST(VolumeLines, SevenFormattedLinesPerVolume) {
  TVolumeProperties V;
  // Slots 0 to 6 give the seven lines in order; each line is the property name padded to 16
  // columns, then the value.
  V[0] = TPropertyValue::FromText(u"Local Fixed Disk");
  V[1] = TPropertyValue::FromText(u"\\\\?\\Volume{1}\\");
  V[2] = TPropertyValue::FromText(u"C:");
  V[3] = TPropertyValue::FromInteger(3);
  // V[4], the label, stays null
  V[5] = TPropertyValue::FromText(u"C:\\");
  // An integer property prints signed, as the volume serial does.
  V[6] = TPropertyValue::FromInteger(-1056969216);
  TStringList L;
  AddVolumeLines(L, V);
  EXPECT_EQ(Lines(L), (std::vector<String>{u"Description     Local Fixed Disk", u"DeviceID        \\\\?\\Volume{1}\\",
                                           u"DriveLetter     C:", u"DriveType       3", u"Label           ",
                                           u"Name            C:\\", u"SerialNumber    -1056969216"}));
}

TEST(VolumeQuery, RealMachine) {
  // The management query needs COM on the calling thread, as the window sets it up.
  struct TComScope {
    // COM is set up in the member's initialiser, and the destructor undoes it only when that
    // succeeded, so the ASSERT below may still return early.
    bool Ok = ComInitialize();
    ~TComScope() {
      if (Ok) ComUninitialize();
    }
  } Com;
  ASSERT_TRUE(Com.Ok);
  TStringList* Null = nullptr;
  // A null list gives false.
  EXPECT_FALSE(bool(WinFileManager->GetWin32_VolumeInfo(Null)));
  TStringList L;
  L.Add(u"stale");
  LongBool Got = WinFileManager->GetWin32_VolumeInfo(&L);
  EXPECT_EQ(bool(Got), L.Count() > 0);
  // Each volume adds exactly seven lines, so the stale entry must have been cleared first.
  EXPECT_EQ(L.Count() % 7, 0);
  for (int32_t i = 0; i < L.Count(); ++i)
    EXPECT_EQ(L[i].substr(0, 16), String(VolumePropertyNames[size_t(i % 7)]).append(16 - std::char_traits<char16_t>::length(VolumePropertyNames[size_t(i % 7)]), u' '));

  String Desc, Dev, Letter, Label, Name;
  // The 9s prove that a call with no C volume resets both numbers to 0.
  uint32_t Type = 9, Serial = 9;
  LongBool HasC = WinFileManager->GetWin32_VolumeInfo_C(Desc, Dev, Letter, Label, Name, Type, Serial);
  EXPECT_EQ(bool(HasC), L.Count() > 0);  // the system volume is among any volumes listed
  if (HasC) {
    EXPECT_GE(L.IndexOf(u"Name            " + Name), 0);
    EXPECT_TRUE(SameText(Letter, u"C:"));
    EXPECT_EQ(Serial, WinFileManager->GetDriveID(u'C'));
    EXPECT_GE(L.IndexOf(u"DriveLetter     " + Letter), 0);
  } else {
    EXPECT_TRUE(Desc.empty() && Dev.empty() && Label.empty() && Name.empty());
    EXPECT_EQ(Type, 0u);
    EXPECT_EQ(Serial, 0u);
  }
}
