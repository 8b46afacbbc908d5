// The system-services manager pair: TWinRegistryManager (registry services) and TWinFileManager
// (files, processes, drives and disks), one object serving both, reached through WinFileManager.
#pragma once

#include "Platform/DiskIdentify.h"
#include "Platform/Registry.h"
#include "Platform/SystemInfo.h"
#include "Platform/VolumeQuery.h"
#include "Runtime/Classes.h"
#include "Runtime/Currency.h"
#include "Runtime/DateTime.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"

#include <atomic>

class TWinRegistryManager : public TOneInstance<TWinRegistryManager> {
public:
  static TWinRegistryManager* Create() { return CreateInstance<TWinRegistryManager>(); }

  // ---- Registry values ----
  // root is a predefined root key (HKEY_CURRENT_USER, ...), rPath a key path below it (a
  // trailing "\" is ignored, and so is a leading one), rValue a value name (empty: the key's
  // default value). Each call opens the key, reads or writes, and closes it again.
  //
  // Reads: a missing or mistyped string reads as empty; every other kind raises
  // ERegistryException when the key or the value is missing or the value is of another type.
  String ReadStringValue(TRegRootKey root, const String& rPath, const String& rValue);
  int32_t ReadIntegerValue(TRegRootKey root, const String& rPath, const String& rValue);
  bool ReadBoolValue(TRegRootKey root, const String& rPath, const String& rValue);  // nonzero is true
  double ReadFloatValue(TRegRootKey root, const String& rPath, const String& rValue);
  Currency ReadCurrencyValue(TRegRootKey root, const String& rPath, const String& rValue);
  TDateTime ReadDateValue(TRegRootKey root, const String& rPath, const String& rValue);
  TDateTime ReadTimeValue(TRegRootKey root, const String& rPath, const String& rValue);
  TDateTime ReadDateTimeValue(TRegRootKey root, const String& rPath, const String& rValue);
  // Copies a binary value into Buffer and returns its size. A value larger than Buffersize
  // raises ERegistryException and leaves Buffer untouched.
  int32_t ReadBinaryDataValue(TRegRootKey root, const String& rPath, const String& rValue, void* Buffer,
                              int32_t Buffersize);

  // Writes: true when the key existed and the value was written. A missing key is not created
  // (CreateRegPathKey does that); no write raises.
  bool WriteStringValue(TRegRootKey root, const String& rPath, const String& rValue, const String& data);
  bool WriteIntegerValue(TRegRootKey root, const String& rPath, const String& rValue, int32_t data);
  bool WriteBoolValue(TRegRootKey root, const String& rPath, const String& rValue, bool data);
  bool WriteFloatValue(TRegRootKey root, const String& rPath, const String& rValue, double data);
  bool WriteCurrencyValue(TRegRootKey root, const String& rPath, const String& rValue, Currency data);
  bool WriteDateValue(TRegRootKey root, const String& rPath, const String& rValue, TDateTime data);
  bool WriteTimeValue(TRegRootKey root, const String& rPath, const String& rValue, TDateTime data);
  bool WriteDateTimeValue(TRegRootKey root, const String& rPath, const String& rValue, TDateTime data);
  bool WriteBinaryDataValue(TRegRootKey root, const String& rPath, const String& rValue, const void* Buffer,
                            int32_t Buffersize);

  // ---- Registry keys ---- (none of these raises: an error gives false or empty)
  bool RegPathExists(TRegRootKey root, const String& rPath);
  // Whether rPath has a direct subkey named rKey (letter case aside).
  bool RegKeyExists(TRegRootKey root, const String& rPath, const String& rKey);
  // The full path ("HKEY_CURRENT_USER\Software\...\rKey") of the first key named rKey below
  // root, depth first in listing order, down to 19 levels below the root; empty when there is
  // none or root is not a predefined root key. Subkeys that cannot be opened are passed over.
  // The path holds the names as listed, and rKey as given at its end (a hit directly below
  // the root keeps its listed name).
  String RegKeyExists(TRegRootKey root, const String& rKey);
  bool RegValueExists(TRegRootKey root, const String& rPath, const String& rValue);
  // Deletes rPath\rKey with everything below it. An empty rKey is refused (false): it would
  // name rPath itself, or the whole root.
  bool DeleteRegKey(TRegRootKey root, const String& rPath, const String& rKey);
  bool DeleteRegValue(TRegRootKey root, const String& rPath, const String& rValue);
  // Creates rFullKey and its missing parents; errors are swallowed.
  void CreateRegPathKey(TRegRootKey root, const String& rFullKey);

  // True when a file can be written in aDir; the probe ("test.ini") leaves nothing behind.
  bool DirectoryWritable(const String& aDir);
  // Whether the current directory accepted the probe write at construction.
  bool ApplicationRootWritable() const { return FApplicationRootWritable; }

  TOSVersionInfo mOSVerInfo{};

protected:
  friend class TOneInstance<TWinRegistryManager>;
  TWinRegistryManager() = default;
  void Init() override;

  bool FApplicationRootWritable = false;
};

class TWinFileManager : public TWinRegistryManager {
public:
  static TWinFileManager* Create() { return CreateInstance<TWinFileManager>(); }

  // ---- Disk and volume identification ----

  // The volume serial number of a drive as "%8.8X_%d": eight hex digits, "_", the same number
  // as a signed 32-bit integer; "00000000_0" for a drive without a volume. blAttachVolumeSn
  // has no effect: the decimal part is always attached.
  String GetHDDSerialNumber01(char16_t DriveLetter, bool blAttachVolumeSn);
  // The serial number the first fixed disk reports in its identify data: 20 characters, the
  // drive's blank padding kept; empty when the disk cannot be asked.
  String GetHDDSerialNumber();
  // The volume serial number of a drive, 0 when unavailable.
  uint32_t GetDriveID(char16_t drive);
  bool GetDriveInfo(char16_t drive, String& VolumeName, String& FileSystemName, uint32_t& VolumeSerialNo,
                    uint32_t& MaxComponentLength, uint32_t& FileSystemFlags);
  // Seven lines per volume of the management service's volume list; true when lines came back.
  // The service's failures raise EOleException or EOleSysError. COM must be initialised.
  LongBool GetWin32_VolumeInfo(TStringList* strs);
  // The properties of the volume with drive letter C:; false when there is none.
  LongBool GetWin32_VolumeInfo_C(String& adescription, String& adeviceID, String& adriveLetter, String& aLabel,
                                 String& aName, uint32_t& adriveTp, uint32_t& aserialNumber);
  // The logged-on user's name, "Unknown" when it cannot be read.
  String CurrentUserName() const;
  // Bare letters ("C", "D") of the fixed drives; a null list is created (the caller owns it).
  void EnumerateFixedDrives(TStringList*& DrvsLst);
  // Every drive present, as "C:\" or, with blGetOnlyDriveCharacter, "C".
  void EnumerateAllDrives(TStringList*& DrvsLst, bool blGetOnlyDriveCharacter);
  // "X: " and the remote name of each network drive; a null list gives 0 and stays null.
  int32_t EnumerateRemoteDrives(TStringList*& DrvsLst);
  // Free space in units of 2^30 bytes, 0 when unavailable.
  double GetDiskFreeGigaByte(char16_t drive);

  // Set when the last reference is released: running directory-delete workers stop.
  bool StopMultiThread() const { return FStopMultiThread; }

  bool mSearchAllDrives = false;
  TStringList* mExeList = nullptr;
  TStringList* mDrvList = nullptr;
  String mFindDirFileName;
  TStringList* mFindList = nullptr;
  String mSystemDir;
  String mWindowsDir;
  String mCurDir;

protected:
  friend class TOneInstance<TWinRegistryManager>;
  TWinFileManager();
  ~TWinFileManager() override;
  void Init() override;
  void BeforeRelease() override;

  std::atomic<bool> FStopMultiThread{false};  // read by worker threads
};

// The deepest level below a root that RegKeyExists(root, rKey) searches.
constexpr int32_t RegKeySearchDepth = 19;
// The name of a predefined root key ("HKEY_CURRENT_USER"); empty for any other handle.
String RootKeyName(TRegRootKey Root);

// Swaps the two bytes of each 16-bit word of Data (Size bytes; an odd last byte stays).
void ChangeByteOrder(uint8_t* Data, int32_t Size);
// The text of an identify serial field: 20 single-byte characters in reading order.
String DecodeIdentifySerial(const TDiskSerialField& Field);
// "%8.8X_%d": the first serial as eight hex digits, "_", the second as a signed 32-bit number.
String VolumeSerialText(uint32_t SerialForHex, uint32_t SerialForDecimal);
// The text of one management-service property value: null is empty, numbers are decimal.
String VolumePropertyText(const TPropertyValue& Value);
// Appends the seven lines of one volume, "Description     %s" to "SerialNumber    %s".
void AddVolumeLines(TStringList& strs, const TVolumeProperties& Volume);

extern TWinFileManager* WinFileManager;

void WinFileManage_Start();
void WinFileManage_Stop();
