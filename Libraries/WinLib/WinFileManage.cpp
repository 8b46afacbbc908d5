/*
 * Implements the system-services manager's start-up, teardown, and its disk, volume, drive and
 * user queries on top of platform query calls. TWinFileManager::Init runs the registry manager's
 * Init first (unit name, the writability probe of the current directory, the OS version record),
 * then stores the system, Windows and current directories and fills mDrvList with the fixed
 * drives. The destructor and BeforeRelease both set FStopMultiThread before joining the delete
 * workers, so running walks end early instead of being waited out. Every volume-list query goes
 * through RunVolumeQuery, and each property value becomes text through VolumePropertyText.
 * WinFileManage_Start and WinFileManage_Stop create and free the global WinFileManager.
 */
#include "WinLib/WinFileManage.h"

#include "Platform/FileSystem.h"
#include "Platform/Volumes.h"
#include "Platform/VolumeQuery.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <limits>
#include <vector>

TWinFileManager* WinFileManager = nullptr;

namespace {

constexpr char16_t UnitName[] = u"WinFileManage";
constexpr uint32_t DriveStringsBufferLength = 258;
constexpr uint32_t ErrorNotEnoughStorage = 14;
constexpr size_t UserNameBufferLength = 253;  // with its terminating null
constexpr double BytesPerGigaByte = 1073741824.0;
constexpr const char16_t* UnknownUser = u"Unknown";

// Indexed in the order of TVolumeProperty, which also indexes TVolumeProperties, so AddVolumeLines
// labels line i with property i; reordering either one alone mislabels the lines.
const char16_t* const VolumeLineFormats[VolumePropertyCount] = {
    u"Description     %s", u"DeviceID        %s", u"DriveLetter     %s", u"DriveType       %s",
    u"Label           %s", u"Name            %s", u"SerialNumber    %s"};

enum TVolumeProperty { vpDescription, vpDeviceID, vpDriveLetter, vpDriveType, vpLabel, vpName, vpSerialNumber };

// RootPath(u'C') gives "C:\", the root form the volume and free-space queries take.
String RootPath(char16_t Drive) { return String{Drive, u':', u'\\'}; }

// The pointer is taken by reference so that a null list is created and handed back to the caller,
// who then owns it.
void CreateOrClear(TStringList*& List) {
  if (!List) List = new TStringList();
  else List->Clear();
}

std::vector<TVolumeProperties> RunVolumeQuery() {
  std::vector<TVolumeProperties> Volumes;
  TComError Error;
  // A failure carrying a dispatch exception from the service raises EOleException; any other
  // failure raises EOleSysError, so callers never see a partial list.
  if (!QueryWin32Volumes(Volumes, Error)) {
    if (Error.DispatchException) throw EOleException(Error.Message, Error.Code, Error.Source);
    throw EOleSysError(Error.Message, Error.Code);
  }
  return Volumes;
}

// A serial number as the service gives it: automation hands 32-bit unsigned values over as
// signed ones, so both readings of the 32 bits are accepted.
uint32_t SerialFromText(const String& Text) {
  int64_t V;
  // "-1" gives V = -1, which is accepted and becomes 4294967295, as "4294967295" does;
  // "4294967296" and "-2147483649" raise EConvertError.
  if (!TryStrToInt64(Text, V) || V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<uint32_t>::max())
    throw EConvertError(Format(u"'%s' is not a valid integer value", {Text}));
  return uint32_t(V);
}

}  // namespace

// ---- TWinRegistryManager ----

void TWinRegistryManager::Init() {
  SetUnitFileName(UnitName);
  String Cur;
  QueryCurrentDirectory(Cur);
  // An empty current directory counts as not writable without probing.
  FApplicationRootWritable = !Cur.empty() && ProbeDirectoryWritable(Cur, u"Test.ini");
  mOSVerInfo = TOSVersionInfo{};
  mOSVerInfo.dwOSVersionInfoSize = sizeof(TOSVersionInfo);
  QueryOSVersion(mOSVerInfo);
}

bool TWinRegistryManager::DirectoryWritable(const String& aDir) { return ProbeDirectoryWritable(aDir, u"test.ini"); }

// ---- TWinFileManager: construction ----

TWinFileManager::TWinFileManager()
    : mExeList(new TStringList()), mDrvList(new TStringList()), mFindList(new TStringList()) {}

TWinFileManager::~TWinFileManager() {
  // The flag is set before joining so that workers still walking a tree stop early.
  FStopMultiThread = true;
  JoinWorkers(true);
  // The lists are deleted only after the workers are joined.
  for (TStringList* L : {mDrvList, mExeList, mFindList}) {
    L->Clear();
    delete L;
  }
}

void TWinFileManager::Init() {
  // The base Init must run first: it sets the unit name and the version record that this class's
  // queries read.
  TWinRegistryManager::Init();
  QuerySystemDirectory(mSystemDir);
  QueryWindowsDirectory(mWindowsDir);
  QueryCurrentDirectory(mCurDir);
  EnumerateFixedDrives(mDrvList);
  mSearchAllDrives = false;
  FStopMultiThread = false;
}

void TWinFileManager::BeforeRelease() {
  // Any other count means references remain, so the workers keep running.
  if (RefCount() != 1) return;
  // The last reference: the delete workers stop, and the object outlives them.
  FStopMultiThread = true;
  JoinWorkers(true);
}

// ---- Disk and volume identification ----

String TWinFileManager::GetHDDSerialNumber01(char16_t DriveLetter, bool blAttachVolumeSn) {
  (void)blAttachVolumeSn;
  uint32_t First = GetDriveID(DriveLetter);
  String Name, FsName;
  uint32_t Second = 0, MaxLen = 0, Flags = 0;
  GetDriveInfo(DriveLetter, Name, FsName, Second, MaxLen, Flags);
  // Both numbers are the same volume serial, read through two queries; serial 0xFFFFFFFF gives
  // "FFFFFFFF_-1", and a drive without a volume gives "00000000_0".
  return VolumeSerialText(First, Second);
}

String TWinFileManager::GetHDDSerialNumber() {
  TDiskSerialField Field;
  if (!ReadFirstDiskSerialField(Field)) return {};
  return DecodeIdentifySerial(Field);
}

uint32_t TWinFileManager::GetDriveID(char16_t drive) {
  TVolumeInfo Info;
  return QueryVolumeInformation(RootPath(drive), Info) ? Info.SerialNumber : 0;
}

bool TWinFileManager::GetDriveInfo(char16_t drive, String& VolumeName, String& FileSystemName, uint32_t& VolumeSerialNo,
                                   uint32_t& MaxComponentLength, uint32_t& FileSystemFlags) {
  VolumeName.clear();
  FileSystemName.clear();
  // The outputs are cleared first, so a failed query leaves them empty and zero.
  VolumeSerialNo = MaxComponentLength = FileSystemFlags = 0;
  TVolumeInfo Info;
  if (!QueryVolumeInformation(RootPath(drive), Info)) return false;
  VolumeName = Info.VolumeName;
  FileSystemName = Info.FileSystemName;
  VolumeSerialNo = Info.SerialNumber;
  MaxComponentLength = Info.MaxComponentLength;
  FileSystemFlags = Info.FileSystemFlags;
  return true;
}

LongBool TWinFileManager::GetWin32_VolumeInfo(TStringList* strs) {
  if (!strs) return false;
  strs->Clear();
  // The list is already cleared when RunVolumeQuery raises, so it stays empty then.
  for (const TVolumeProperties& V : RunVolumeQuery()) AddVolumeLines(*strs, V);
  return strs->Count() > 0;
}

LongBool TWinFileManager::GetWin32_VolumeInfo_C(String& adescription, String& adeviceID, String& adriveLetter,
                                                String& aLabel, String& aName, uint32_t& adriveTp,
                                                uint32_t& aserialNumber) {
  adescription.clear();
  adeviceID.clear();
  adriveLetter.clear();
  aLabel.clear();
  aName.clear();
  adriveTp = aserialNumber = 0;
  for (const TVolumeProperties& V : RunVolumeQuery()) {
    adriveLetter = VolumePropertyText(V[vpDriveLetter]);
    // SameText ignores letter case, so "C:" matches as well.
    if (!SameText(adriveLetter, u"c:")) continue;
    adescription = VolumePropertyText(V[vpDescription]);
    adeviceID = VolumePropertyText(V[vpDeviceID]);
    // StrToInt raises EConvertError for a drive type that is not integer text.
    adriveTp = uint32_t(StrToInt(VolumePropertyText(V[vpDriveType])));
    aLabel = VolumePropertyText(V[vpLabel]);
    aName = VolumePropertyText(V[vpName]);
    aserialNumber = SerialFromText(VolumePropertyText(V[vpSerialNumber]));
    return true;
  }
  return false;
}

String TWinFileManager::CurrentUserName() const {
  String Name;
  // A name of 253 characters or more would not fit the buffer with its terminating null, so it
  // also gives "Unknown".
  if (!QueryUserName(Name) || Name.empty() || Name.size() >= UserNameBufferLength) return UnknownUser;
  return Name;
}

void TWinFileManager::EnumerateFixedDrives(TStringList*& DrvsLst) {
  CreateOrClear(DrvsLst);
  char16_t Buf[DriveStringsBufferLength] = {};
  uint32_t Len = QueryLogicalDriveStrings(DriveStringsBufferLength, Buf);
  if (Len == 0) return;
  // A result larger than the buffer is the length the drive strings would need, so the list stays
  // empty and the call raises.
  if (Len > DriveStringsBufferLength) throw EOSError(SystemErrorMessage(ErrorNotEnoughStorage));
  // "X:\" and its null: four characters a root, until an empty string.
  for (uint32_t i = 0; i + 3 < DriveStringsBufferLength && Buf[i] != 0; i += 4) {
    String Root(Buf + i);
    if (QueryDriveType(Root) != TDriveType::Fixed) continue;
    // "C:\" becomes "C".
    DrvsLst->Add(Root.substr(0, Root.find(u':')));
  }
}

void TWinFileManager::EnumerateAllDrives(TStringList*& DrvsLst, bool blGetOnlyDriveCharacter) {
  CreateOrClear(DrvsLst);
  uint32_t Mask = QueryLogicalDriveMask();
  // Bit 0 stands for A, so a mask of 5 (bits 0 and 2) lists A and C.
  for (int32_t Bit = 0; Bit < 26; ++Bit) {
    if (!(Mask & (1u << Bit))) continue;
    char16_t Letter = char16_t(u'A' + Bit);
    DrvsLst->Add(blGetOnlyDriveCharacter ? String(1, Letter) : RootPath(Letter));
  }
}

int32_t TWinFileManager::EnumerateRemoteDrives(TStringList*& DrvsLst) {
  if (!DrvsLst) return 0;
  DrvsLst->Clear();
  for (char16_t Letter = u'A'; Letter <= u'Z'; ++Letter) {
    String Local{Letter, u':'};
    String Remote;
    // Each entry reads as "Z: " followed by the remote name, such as a share path.
    if (QueryRemoteName(Local, Remote)) DrvsLst->Add(Local + u" " + Remote);
  }
  return DrvsLst->Count();
}

double TWinFileManager::GetDiskFreeGigaByte(char16_t drive) {
  TDiskFreeSpace Space;
  if (!QueryDiskFreeSpace(RootPath(drive), Space)) return 0;
  // 64-bit products: 32-bit ones overflow on any disk beyond 4 GB.
  return double(Space.FreeClusters * Space.SectorsPerCluster * Space.BytesPerSector) / BytesPerGigaByte;
}

// ---- Free functions ----

void ChangeByteOrder(uint8_t* Data, int32_t Size) {
  // With Size 5, bytes 0 and 1 and bytes 2 and 3 swap, and byte 4 stays.
  for (int32_t i = 0; i + 1 < Size; i += 2) std::swap(Data[i], Data[i + 1]);
}

String DecodeIdentifySerial(const TDiskSerialField& Field) {
  // The field is swapped in a copy, so the caller's field is left as it was.
  TDiskSerialField F = Field;
  if (F.WordsSwapped) ChangeByteOrder(F.Bytes.data(), int32_t(F.Bytes.size()));
  String S;
  // Each byte is widened to one character without any code-page conversion.
  for (uint8_t b : F.Bytes) S += char16_t(b);
  return S;
}

String VolumeSerialText(uint32_t SerialForHex, uint32_t SerialForDecimal) {
  // The cast makes 0x80000000 print as -2147483648 after the hex part "80000000".
  return Format(u"%s_%d", {Format(u"%8.8X", {SerialForHex}), int32_t(SerialForDecimal)});
}

void AddVolumeLines(TStringList& strs, const TVolumeProperties& Volume) {
  for (int32_t i = 0; i < VolumePropertyCount; ++i)
    strs.Add(Format(VolumeLineFormats[i], {VolumePropertyText(Volume[size_t(i)])}));
}

String VolumePropertyText(const TPropertyValue& Value) {
  switch (Value.Kind) {
    case TPropertyValue::Text: return Value.TextValue;
    case TPropertyValue::Integer: return IntToStr(Value.IntegerValue);
    case TPropertyValue::Boolean: return Value.BooleanValue ? u"True" : u"False";
    case TPropertyValue::Float: return FloatToStr(Value.FloatValue);
    case TPropertyValue::Null:
    // Null values and any kind not listed above give an empty text.
    default: return {};
  }
}

// ---- Start-up ----

void WinFileManage_Start() { WinFileManager = TWinFileManager::Create(); }

// FreeAndNil also sets the global back to null, so a later Start creates a fresh object.
void WinFileManage_Stop() { FreeAndNil(WinFileManager); }
