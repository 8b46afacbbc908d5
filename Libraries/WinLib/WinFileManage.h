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
#include "Runtime/Streams.h"
#include "Runtime/SysTypes.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The operating-system products that OsProduct tells apart. osWin8 is declared but never
// returned: Windows 8 and later, and every system that is not Windows, give osUnknown.
enum TOSProduct : uint8_t {
  osUnknown = 0,
  osWin95 = 1,
  osWin98 = 2,
  osWinMe = 3,
  osWinNT4 = 4,
  osWin2000 = 5,
  osWinXP = 6,
  osWinServer2003 = 7,
  osWinServer2008 = 8,
  osVista = 9,
  osWin7 = 10,
  osWin8 = 11,
};

enum TFileAttr : uint8_t { faReadOnly = 0, faNotReadOnly = 1, faHiden = 2, faNotHiden = 3 };

// The processor's identification words: EAX, EBX, ECX and EDX of leaf 1.
using TCPUID = std::array<int32_t, 4>;

// The application-information record kept in the registry (see WriteRegExeInfo).
struct TRegExeInfo {
  String rFullFileName;
  String rVersion;
  String rAuthor;
  String rAuthorEmail;
  String rAuthorWeb;
  int32_t rVerMajor = 0;
  int32_t rVerMinor = 0;
  int32_t rVerRelease = 0;
  int32_t rVerBuild = 0;
};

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

  // ---- Shell registration ----
  // ext is an extension with or without its dot, of letters, digits, "_", "+" and "-" only (at
  // most 32); anything else is refused (false, empty), as it would become part of a key or file
  // path. Program paths written into commands are quoted ("C:\My Apps\a.exe" "%1"). On Windows
  // these need IsAdministrator; the Linux registrations are the user's own files and do not.
  // Linux: associations go through the shared MIME database and mimeapps.list with a desktop
  // entry of the program; the other registrations through XDG autostart and desktop entries.

  // Makes FullExeFn (its extension made ".exe" when it has another) open files of ext
  // (Windows: HKEY_CLASSES_ROOT ".ext" -> "extfile" with icon and open command).
  bool WinRegistryManagertToFile(const String& ext, const String& FullExeFn);
  // The user's association of ext with the program, and its "Application" value.
  bool WinRegistryManagertToExeWinXP(const String& ext, const String& FullExeFn);
  // Drops the program as the user's choice for ext, where it is; true.
  bool UnWinRegistryManagertFromExeWinXP(const String& ext, const String& FullExeFn);
  // Registers the program's open command (not the choice) and tells whether it is the user's
  // choice for ext.
  bool ExtAssociatedByExe(const String& ext, const String& FullExeFn);
  // The open command registered for ext; empty when none.
  String GetAssociatedFileByExt(const String& ext);
  // For the first of the comma-separated extensions that has a file type: the program's entry in
  // the context menu of every file. Linux has no such handler key: false.
  bool AddExeToPopMenu(const String& ext, const String& FullExeFn);
  // Starts the program at log-on (Windows: the machine's Run key; Linux: an XDG autostart entry).
  bool RegisterWinBootExe(const String& exefn);
  // A shortcut to the file on the user's desktop. False (nothing saved anywhere) when the file is
  // missing or there is no desktop folder. Windows: COM must be initialised.
  bool AddDesktopIcon(const String& AFilePath, const String& AArguments);
  // A folder of that name in the user's program menu; true when created or already there. A
  // name that is not one plain folder name is refused.
  bool AddProgramGroup(const String& aFolderName);
  // Opens the properties window of an existing file (Linux: through the file manager's D-Bus
  // interface, where one runs).
  void ShowFileProperties(const String& FullFn);
  // "name : uninstall command" (Linux: "name : command" of the desktop entries) per installed
  // application; nothing for an absent list.
  void EnumerateInstalledApplications(TStringList* appLst);
  // "name : comment" (Linux: "name : full name") per local account; nothing for an absent list.
  void EnumerateUsers(TStringList* usrLst);
  // Whether the root of the system drive accepts writing ("C:\", on Linux "/").
  bool IsAdministrator();
  // The removable-storage write protection (Windows policy key); always false on Linux, where
  // setting it does nothing.
  bool LockUSB();
  void SetLockUSB(bool Value);

  // True when a file can be written in aDir. The probe creates "test.ini" only as a new file
  // and removes it; an existing file of that name is never opened, truncated or altered.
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

  // ---- The system, the processor and memory ----

  // The product of the running system, from the platform family and version read at start-up
  // and the product type of the extended version record. osUnknown when the system has no such
  // record (every Linux system) and for every version the table does not name.
  TOSProduct OsProduct();
  // cpuIds: EAX, EBX, ECX, EDX of processor identification leaf 1, each -1 when it cannot be
  // run; Vender: the 12 characters of leaf 0 (EBX, EDX, ECX), such as "GenuineIntel".
  void GetCPUInfo(TCPUID& cpuIds, String& Vender);
  // The available physical memory and the own working set, in bytes. Both saturate at
  // 4294967295 (the 32-bit maximum) instead of wrapping; a failed query gives 0.
  uint32_t GetValidMemoryByte();
  uint32_t GetApplicationMemorySize();
  // Whether the local account userName (letter case aside) has administrator privilege. On
  // Linux: root, or a member of the group "sudo", "wheel" or "admin".
  bool IsAdministratorUser(const String& userName);
  // True for an absent or empty list.
  bool IsEmpty(const TStringList* list) const;
  // "TWinFileManager", then "TWinRegistryManager"; nothing for an absent list.
  void EnumerateRegisteredClasses(TStringList* classLst) const;
  // A new memory stream (the caller frees it) holding the size bytes at tar, positioned at 0.
  // A negative size or a missing block with a positive size raises EWriteError.
  TMemoryStream* TransformSetToStream(const void* tar, int32_t size) const;
  // Reads size bytes from the start of AStream into tar; a stream holding fewer raises
  // EReadError and leaves tar untouched.
  void TransformStreamToSet(void* tar, TMemoryStream& AStream, int32_t size) const;

  // ---- Paths and directories ----

  // The short (8.3) form of the path; empty when the system cannot give one (always on Linux).
  String GetTheShortPathName(const String& fullPath);
  // Creates the directory and every missing parent; nothing happens when it exists. Failures
  // are silent. The climb to the parents stops at a root, a drive that does not exist and the
  // start of a relative path.
  void CreateDirEx(const String& sDir);

  // ---- File versions ----
  // The version numbers come from the fixed version information of a Windows program file.
  // Linux programs (ELF files) carry none: there every form reports that no version exists.

  // Major, Minor, Release, Build: the high and low 16 bits of the file version's most, then of
  // its least significant word; true when read, else all four are 0.
  bool GetTheFileVersion(const String& fn, int32_t& Major, int32_t& Minor, int32_t& Release, int32_t& Build);
  // Fmt filled with the four numbers in that order; empty when the file carries no version.
  // An empty filename means the program's own file.
  String GetTheFileVersion1(const String& filename, const String& Fmt);
  // Vers := the four numbers as "%d.%d.%d.%d"; true when Vers is not empty.
  bool GetTheFileVersion(const String& fn, String& Vers);
  // Compares two version texts as numbers after every "." is removed: "1.2.3.4" counts as 1234.
  // Records stored by earlier versions are compared this way, so the rule stays, with its
  // consequence that the number of digits outweighs the parts: "2.0.0.0" (2000) sorts below
  // "1.10.0.0" (11000). A text whose dot-free form is not a 32-bit integer (empty, letters,
  // more than ten digits) raises EConvertError.
  bool Version_A_GreaterThan_B(const String& verA, const String& verB);

  // ---- The application record ----
  // Kept under HKEY_CURRENT_USER "\Software\Quendrick_Tech\<name>", <name> being the program's
  // file name without folder and extension: every copy of a program of that name shares one
  // record. A name that cannot be one key name (empty, or holding "\", which a Linux file name
  // may) has no record: reads and writes report failure.

  // The record of the file: its expanded name, version text and numbers, and the author fields
  // of this deployment (the build's settings QK_AUTHOR_NAME, QK_AUTHOR_EMAIL, QK_AUTHOR_WEB).
  TRegExeInfo GetTRegExeInfo(const String& fullExefn);
  // Clears the record and fills it from the registry, creating the program's key (empty) when
  // it is missing; the four numbers are read only when "rVerMajor" exists (a mistyped one
  // raises ERegistryException). True when rFullFileName came back non-empty.
  bool ReadRegExeInfo(const String& fullExefn, TRegExeInfo& aExeInfo);
  // Writes the record for an existing file, its four numbers replaced by the file's own version
  // numbers; true when all nine values were written.
  bool WriteRegExeInfo(const String& fullExefn, const TRegExeInfo& aExeInfo);
  // True when the file exists, has a record and a version text, and that text is greater than
  // the recorded rVersion (Version_A_GreaterThan_B, which raises for a recorded text that is
  // not a version).
  bool NewerThanRegisteredVersion(const String& fullExefn);

  // ---- File times, attributes and sizes ----
  // Times are local date-and-time values. A missing file gives false (or 0) throughout.

  // The creation, last-access and last-write times, each rounded down to the even second (the
  // DOS date-and-time form). A time the file does not have, or one outside the DOS range (1980 to
  // 2107), leaves its variable unchanged. The times are read from the file itself, also while
  // another program holds it. The read-only attribute is cleared on the way and stays cleared.
  bool GetFileVariedTime(const String& fn, TDateTime& aCreate, TDateTime& LastAccess, TDateTime& LastWrite);
  // Clears the read-only attribute (it stays cleared), then sets each time that is greater than
  // 0 in one step; a value of 0 or less leaves that time unchanged. False when the file is missing
  // or a time cannot be set: Linux cannot set a creation time, so there a positive aCreate gives
  // false and sets nothing.
  bool SetFileVariedTime(const String& fn, TDateTime aCreate, TDateTime LastAccess, TDateTime LastWrite);
  // Clears the read-only attribute, then sets the last-write (or the creation) time alone to
  // midnight, local time, of that date. False for a missing file, an invalid date or a time that
  // cannot be set (the creation time, on Linux).
  bool ChangeFileWriteTime(const String& fn, int32_t year, int32_t month, int32_t day);
  bool ChangeFileBuiltTime(const String& fn, int32_t year, int32_t month, int32_t day);
  // Sets or clears the read-only or the hidden attribute, keeping all others; true when the file
  // is as asked afterwards. Linux: read-only is the write permission bits, hidden a name that
  // begins with "."; a file is not renamed to hide it, so there faHiden and faNotHiden only report
  // whether the name already is so.
  bool SetFileAttrs(const String& fn, TFileAttr fa);
  bool FileHidden(const String& fn);
  // Whether the directory's own entry in its parent is hidden (a root has no entry: false); with
  // aIncludeParent also when any ancestor below the root is hidden.
  bool DirectoryHidden(const String& cDirectory);
  bool DirectoryHidden(const String& cDirectory, bool aIncludeParent);
  // The size in bytes, saturated at 4294967295 for larger files; 0 for a missing file or one that
  // cannot be opened.
  uint32_t GetTheFileSize(const String& fn);
  // The same, read with others denied writing meanwhile; an existing file that cannot be opened
  // raises EInOutError.
  uint32_t FileSizeByte(const String& fn);

  // ---- Processes ----

  // Clears the list and adds the executable path of every running process whose executable can
  // be read, however many there are; nothing for an absent list.
  void GetProcessList(TStringList* List);
  void GetProcessList();  // into mExeList
  // Whether a running process's executable is exeFn with its extension made the program
  // extension (".exe" on Windows; Linux programs keep their name): the whole path with
  // bFullPath, else the file name only, letter case aside.
  bool ExeFileIsRunning(const String& exeFn, bool bFullPath);
  // Whether the existing file is in use (held open or run by a program); the test never
  // creates, truncates or alters the file.
  bool ExeFileIsRunning(const String& FullExeFn);
  // Ends every running process whose executable's file name is the file name of exeFn (letter
  // case aside); Windows gives them exit code 0. The calling process itself is never ended, and
  // each one is checked again through its own handle just before it is ended. Returns how many
  // were ended.
  int32_t CloseApplicationByFileName(const String& exeFn);

  // ---- Listing and searching ----
  // Names that begin with "." are skipped. Symbolic links and junctions are listed by what they
  // point to but never entered, so no walk leaves its tree or loops.

  // Clears the list and adds the full path of every file directly in aDir; nothing happens when
  // the directory does not exist or the list is absent. With ValidExtensions only files whose
  // extension (".txt") is one of them, letter case aside: an absent list keeps every file, an
  // empty one none.
  void GetFilesInDirectory(const String& aDir, TStringList* FilesList);
  void GetFilesInDirectory(const String& aDir, TStringList* FilesList, const TStringList* ValidExtensions);
  void GetFoldersInDirectory(const String& aDir, TStringList* FoldersList);
  // Searches the tree below root for entries named findName (letter case aside): a directory of
  // that name is added with a trailing separator and not entered, a file by its full path. Each
  // directory's listing is taken whole before its subdirectories are walked, in listing order.
  // Returns the number of entries in mFindList; an empty findName gives 0 and leaves mFindList
  // as it was.
  int32_t FindDirFile(const String& root, const String& findName);
  // The same search over the root of every drive in mDrvList, which is refilled first: every
  // drive with SearchAllDrives, else the fixed ones. Linux walks each drive's mount point and
  // never enters pseudo filesystems (/proc, /sys, ...); a folder reached twice is walked once.
  int32_t FindDirFile(const String& findName);

  // ---- Copying, deleting and wiping ----

  // Each copy writes a temporary file beside toFn and renames it over toFn once the whole source
  // was read and written: toFn is never left half-written and stays as it was when the copy
  // fails. Copying a file onto itself (which would destroy it) and onto a folder is refused.
  // True when toFn holds the copy; false for a missing frFn.
  bool CopyFile(const String& frFn, const String& toFn);
  bool CopyFile_Stream(const String& frFn, const String& toFn);
  bool CopyFile_API(const String& frFn, const String& toFn);
  // Deletes one file (a link as itself); true on success.
  bool DelFile(const String& fn);
  // Delete the tree below delRoot and delRoot itself (DelDir, DelTree) or only what is below it
  // (ClearDir). Links are never entered: a link inside is removed as itself and what it points to
  // stays; a delRoot that is itself a link is removed as a link by DelDir and DelTree, and left by
  // ClearDir. An empty path and a filesystem root are refused. A read-only file or folder is made
  // writable first; entries that cannot be deleted are passed over. The walk ends early once
  // StopMultiThread is set. True when everything asked for is gone.
  bool DelDir(const String& delRoot);
  bool ClearDir(const String& aRoot);
  bool DelTree(const String& delRoot);
  // Runs DelDir(delRoot) on a worker thread of its own and returns at once. Each worker keeps
  // its own copy of delRoot. Releasing the last reference stops the workers and waits for them.
  void DelDir_MultiThread(const String& delRoot);
  // Moves the file or folder (a link as itself) to the recycle bin, or on Linux to the user's
  // trash (the freedesktop.org home trash, $XDG_DATA_HOME/Trash), from where
  // it can be restored. The name is made a full path first. Nothing is ever deleted instead: a
  // missing item, a filesystem root, no trash, or a trash that cannot take the item give false,
  // and the item stays.
  bool TrashFile(const String& aFullFn);
  // Moves the file or folder (a link as itself) into the folder dirTrashTo, keeping its name;
  // dirTrashTo and its missing parents are created. Never replaces an entry of that name there,
  // and never moves a folder into itself or below itself (also when the two paths are one folder,
  // compared without regard to case on Windows): false, and nothing moves. Across drives or
  // filesystems the item is copied, the copy checked, and then the original deleted.
  bool TrashFile(const String& aFullFn, const String& dirTrashTo);
  // Overwrites a regular file three times with pseudo-random bytes, flushing each pass to the
  // disk, and deletes it; true when deleted. A missing file, a link (never followed) and anything
  // but a regular file give false; a file that cannot be opened raises EInOutError.
  bool WipeFile(const String& fn);
  // Clears the read-only attribute, ends the processes whose executable is this very file (never
  // the caller) and wipes the file; true only when the file is gone. Never raises.
  bool WipeFileEx(const String& fn);

  // ---- Shortcuts ----

  // The target path of a shell shortcut: for a name ending in ".lnk" (any letter case) the path
  // the shortcut records, or empty when it cannot be read (COM must be initialised on the calling
  // thread); for every other name the text "Not a valid shortcut file!". Linux has no shell
  // shortcuts: a ".lnk" name gives empty there.
  String GetOriginalNameOfShortCut(const String& aFullShourtCutFileName);

  // ---- Searching bytes in a file ----

  // The byte offset of the first occurrence of forString, in the ANSI code page's bytes, or -1
  // (also for an empty text or file name, a missing file and a text the code page cannot hold).
  // Without caseSensitive, letters A to Z match either case. A text never matches across a zero
  // byte. A file that cannot be opened raises EInOutError.
  int64_t ScanFile(const String& fn, const String& forString, bool caseSensitive);
  // Overwrites the first occurrence in place with aToString, in the same code page: a shorter
  // text leaves the tail of the old one, a longer one overwrites what follows (and may extend the
  // file). True when written; every error gives false.
  bool ReplaceStringInFile(const String& fn, const String& forString, const String& aToString, bool caseSensitive);

  // ---- Properties ----
  String SystemDirectory() const { return mSystemDir; }    // empty on Linux
  String WindowsDirectory() const { return mWindowsDir; }  // empty on Linux
  String CurrentDirectory() const { return mCurDir; }      // as it was at construction
  // The folder for temporary files, with its trailing separator.
  String TempDirectory();
  // The user's application-data folder, the program's file name without extension and a closing
  // separator; the folder is created at every read. Empty when the system has no such folder.
  String UserAppRoot();
  bool SearchAllDrives() const { return mSearchAllDrives; }
  void SetSearchAllDrives(bool Value) { mSearchAllDrives = Value; }
  TStringList* FindList() const { return mFindList; }
  TStringList* DriveList() const { return mDrvList; }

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

private:
  struct TWorker {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };
  void JoinWorkers(bool All);
  std::mutex FWorkersLock;
  std::vector<TWorker> FWorkers;
};

// The product named by a platform family (1: the Windows 95 family, 2: the NT family), a major
// and minor version and a product type (1: workstation).
TOSProduct OsProductOf(uint32_t PlatformId, uint32_t Major, uint32_t Minor, uint8_t ProductType);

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
