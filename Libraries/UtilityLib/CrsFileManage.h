// CrsFileManage: the library's file manager with a platform-neutral interface. File and folder
// tests and listings with depth limits and exclusions, copying and deleting of files and folder
// trees, the user's data folders, EBCDIC and EIA punched-tape character conversion, memory
// figures, the program's own version text, and the in-place byte search and replace that the
// Windows file manager shares.
//
// Deletes never start at an empty path, a filesystem root or the user's home folder, and no
// operation follows a link out of a tree: a link met inside a tree is copied over, listed or
// deleted as itself, never entered.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/Classes.h"
#include "Runtime/DateTime.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"

#include <array>
#include <vector>

enum TFileTimeType : uint8_t { ftCreate = 0, ftLastAccess = 1, ftLastWrite = 2, ftModified = 3 };

// The buffer of the character-buffer conversions.
inline constexpr int32_t ConstCharsCount = 8192;
using TConstChars = std::array<char16_t, ConstCharsCount>;

// The two code tables, indexed by the character code 0..255.
extern const std::array<char16_t, 256> EbcdicToAsciiTable;  // code page 037 (also used for 500)
extern const std::array<char16_t, 256> EiaToAsciiTable;     // punched-tape codes

class TAbstractCrsFileManager : public TOneInstance<TAbstractCrsFileManager> {
protected:
  friend class TOneInstance<TAbstractCrsFileManager>;
  TAbstractCrsFileManager() = default;
};

class TCrsFileManager : public TAbstractCrsFileManager {
public:
  static TCrsFileManager* Create() { return CreateInstance<TCrsFileManager>(); }

  // ---- Properties ----

  // The logged-on user's name, "Unknown" when it cannot be read.
  String CurrentUserName() const;
  const TRunningProgressProc& OnRunningProgress() const { return FOnRunningProgress; }
  void SetOnRunningProgress(const TRunningProgressProc& Value) { FOnRunningProgress = Value; }
  const TOnOutputLogInfoProc& OnOutputLogInfo() const { return FOnOutputLogInfo; }
  void SetOnOutputLogInfo(const TOnOutputLogInfoProc& Value) { FOnOutputLogInfo = Value; }

  // ---- Files and folders ----

  LongBool CrsFileExists(const String& Path) const;       // a file (links followed)
  LongBool CrsDirectoryExists(const String& Path) const;  // a folder
  String CrsExtractFileName(const String& FullName) const;
  String CrsExtractFilePath(const String& FullName) const;  // with its trailing separator

  // Copies source to dest when the two names differ (letter case aside) and source exists. An
  // existing dest is never overwritten. blDelete has no effect. True when the file was copied.
  bool CrsCopyFile(const String& source, const String& dest, bool blDelete);
  // Clears the read-only attribute and deletes the file (a link as itself). False for an empty
  // name, a folder, or a file that cannot be deleted.
  bool CrsDeletefile(const String& aFn);
  // Deletes the files directly in aFolder whose extension (with its dot, letter case aside) is
  // one of delExtensions, or all of them when delExtensions is empty, then does the same in each
  // subfolder whose name does not begin with "." (in name order) and, with removeSubFolders,
  // removes that subfolder with everything below it. A link is deleted as itself, never entered.
  // A folder that does not exist or is named "Roaming" is left alone (true). Refuses (false,
  // nothing deleted) an empty path, a filesystem root, the user's home folder and a link. True
  // when no subfolder at all (dot-folders and links to folders included) is left in aFolder.
  LongBool CrsDeleteFilesInFolder(const String& aFolder, const std::vector<String>& delExtensions,
                                  bool removeSubFolders);
  // CrsDeleteFilesInFolder(aDir, {}, true), then removes aDir itself (a link to a folder is
  // removed as itself). True when aDir is gone.
  bool CrsRemoveDir(const String& aDir);
  // Copies the tree frDir into toDir (created, one level), aDepth > 0 levels deep at most (0: no
  // limit); existing target files are overwritten, single failures are passed over. A link in
  // the tree is copied as a link, never entered. Refuses a toDir that is frDir or lies below it,
  // however either is named. True when the copy ran and every entry arrived.
  bool CrsCopyDirectory(const String& frDir, const String& toDir, int32_t aDepth);

  // Adds the full paths of the files in aDir (aIncludeChildDirDepth levels of subfolders below
  // it) whose extension (with its dot, letter case aside) is one of ValidExtensions, or every
  // file when ValidExtensions is absent or empty. Subfolders named in excludeFolderNames (ASCII
  // letter case aside) are skipped; links to folders are not entered. True when FilesList is not
  // empty afterwards.
  LongBool GetFilesInDirectory(const String& aDir, TStringList* FilesList, const TStringList* ValidExtensions,
                               bool aClearFilesList, int32_t aIncludeChildDirDepth,
                               const TStringList* excludeFolderNames);
  LongBool GetFilesInDirectory(const String& aDir, TStringList* FilesList, bool aClearFilesList,
                               int32_t aIncludeChildDirDepth);
  LongBool GetFilesInDirectory(const String& aDir, TStringList* FilesList, const std::vector<String>& ValidExtensions,
                               bool aClearFilesList, int32_t aIncludeChildDirDepth,
                               const TStringList* excludeFolderNames);
  LongBool GetFilesInDirectory(const String& aDir, TStringList* FilesList, const std::vector<String>& ValidExtensions,
                               const std::vector<String>& ExcludeFolderNames, bool aClearFilesList,
                               int32_t aIncludeChildDirDepth);
  int32_t GetFilesCountInDirectory(const String& aDir, const TStringList* ValidExtensions,
                                   int32_t aIncludeChildDirDepth, const TStringList* excludeFolderNames);
  int32_t GetFilesCountInDirectory(const String& aDir, const std::vector<String>& ValidExtensions,
                                   int32_t aIncludeChildDirDepth, const TStringList* excludeFolderNames);
  // Clears the list and adds the full path (no trailing separator) of every folder directly in
  // aDir whose name does not begin with "."; true when the list is not empty.
  LongBool GetFoldersInDirectory(const String& aDir, TStringList* FoldersList);
  // The names in sDir (given with its trailing separator): folders to aDirLst, every other entry
  // to aFnLst; both cleared first with aClearList.
  void GetList_Dir_Files(const String& sDir, TStringList* aDirLst, TStringList* aFnLst, bool aClearList);

  // Five lines, each ended by a carriage return, on the times of the entry at path; empty when
  // there is none.
  void DirectoryDateTimeInfo(const String& path, String& sInfo);
  // One time of the entry at path; 0 when there is none.
  void DirectoryDateTimeInfo1(const String& path, TFileTimeType atTimeTp, TDateTime& infoTime);

  uint32_t FileSizeByte(const String& fn);  // the low 32 bits; 0 for a missing file
  double FileSizeMegaByte(const String& fn);  // bytes / 1048576; 0 for a missing file

  // The byte offset of forString in the file, -1 when absent (the shared byte search).
  int64_t ScanFile(const String& fn, const String& forString, bool caseSensitive);
  // Writes the first min(length of aFrString, length of aToString) characters of aToString over
  // the first occurrence of aFrString: the file never grows.
  bool ReplaceStringInFile(const String& fn, const String& aFrString, const String& aToString, bool caseSensitive);

  // ---- Folders of the user ----

  String UserDir();          // the application-data folder, with its trailing separator
  String DefaultRoot();      // UserDir + "Quendrick" + separator (not created here)
  String DefaultUnZipRoot();  // DefaultRoot + program name + separator + "unzip" + separator

  // ---- Shell and dialogs ----

  // Opens an existing file with the program the desktop has for it, or, for a text file (and
  // .dxf and .log files, or when that fails), with the system's word processor. True when the
  // last attempt succeeded.
  bool CrsOpenFile(const String& aFileName, bool aIsTextFile);
  // Opens an http, https or mailto address with the desktop's program for it; any other text is
  // refused (false).
  bool CrsOpenUrL(const String& sWeb);
  // Shows an existing folder in the desktop's file manager.
  bool CrsShowFileExplorer(const String& atDir);
  // The modal folder dialog, starting on aSelDir (the system root when that is no folder). A
  // folder chosen comes back in aSelDir with its trailing separator. True when the user
  // confirmed or aSelDir names an existing folder afterwards. sTitle and prcOnSelectDirectory
  // have no effect.
  bool CrsSelectDirectory(String& aSelDir, const String& sTitle, const TSetStringProc& prcOnSelectDirectory);
  // The same dialog without a start folder; aSelDir receives the chosen folder when it exists.
  bool CrsSelectDirectory1(String& aSelDir, const String& sTitle);
  // The open or save file dialog (sTitle and sFilter, or "Select Or Set File" and all files,
  // when empty); aFile gives the start folder and name and receives the chosen file, and the
  // chosen filter index goes where pFilterIndex points. True when the user confirmed.
  bool CrsSelectFile(String& aFile, const String& sTitle, const String& sFilter, int32_t* pFilterIndex,
                     bool inSaveDialog, const TSetStringProc& prcOnSelectFile, bool multiSelect);

  // ---- Archives ----
  // Each tool path is the full path of the tool's program file; a tool counts as successful when
  // it ends with exit code 0. Missing tools, archives or folders give false before anything runs.

  // tar -czvf: the folder, under its own name, into the archive. True when the tool succeeded
  // and the archive exists.
  bool CrsCompressTgzFile_Folder(const String& fullTarExe, const String& aFullFolder, const String& aCompressFullFn);
  // zip -r: the folder, under its own name, into the archive, encrypted with a non-empty password.
  bool CrsCompressZipFile_Folder(const String& fullZipExe, const String& aFullFolder, const String& aCompressFullFn,
                                 const String& aZipPassword);
  // zip: the files of the list into aCompressFullFn with the extension ".zip".
  bool CrsCompressZipFile_Files(const String& fullZipExe, const TStringList* aFullFiles,
                                const String& aCompressFullFn, const String& aZipPassword);
  // Extracts by the archive's extension: .tgz, .zip (with the password) or .rar; false otherwise.
  bool CrsUnZipFile(const String& fullUnCompressExe, const String& aFullCompressedFn,
                    const String& aUnCompressedFolder, const String& aUnZipPassword);
  // Copies the archive into the target folder (unless it lies there already) and extracts it.
  bool CrsUnZipFile_Tar(const String& fullTarExe, const String& aFullTgzFn, const String& aUnZippedFolder);
  // unzip -o into the target folder.
  bool CrsUnZipFile_Zip(const String& fullZipExe, const String& aFullZipFn, const String& aUnZippedFolder,
                        const String& aUnZipPassword);
  // Extracts into the target folder, keeping existing files; never asks for a password. Reports
  // progress to OnRunningProgress while the tool runs and asks every three minutes whether to
  // stop it; false when stopped.
  bool CrsUnZipFile_Rar(const String& fullRarExe, const String& aFullRarFn, const String& aUnZippedFolder);
  // The first folder name of the archive's verbose listing.
  bool CrsGetTgzContents_FirstFolder(const String& fullTarExe, const String& aFullTgzFn,
                                     String& aFirstDirInTgzContent);
  // Round trip of the zip tools "Exes/zip.exe" and "Exes/unzip.exe" beside the program, in sDir.
  bool DirectoryCanZipUnZip(const String& sDir);
  // The password of that round trip.
  const String& ZipTestPassword() const { return FZipTestPassword; }
  void SetZipTestPassword(const String& Value) { FZipTestPassword = Value; }

  // ---- Web ----

  // True when a GET request for the http or https address answers 200 or 401.
  bool Exists_Web(const String& sWeb);
  // The whole document as text of the system code page; true when it is not empty.
  bool Get_UrlFileContent(const String& sWebFile, String& sContent);
  // The document split at line feeds (a carriage return before one stays in its line); the text
  // after the last line feed is the last line. Console programs only.
  bool Get_UrlFileContent1(const String& sWebFile, TStringList* sContents);

  // ---- Other ----

  double TotalsystemMemoryMegaBytes();
  double AvailableSystemMemoryMegaBytes();
  // The program's file version as "major.minor.release.build"; empty when it carries none.
  String GetAppVersion_Major_Minor_Release_Build();

  // Each character replaced by its table entry. A text or buffer range holding a character above
  // 255, which no table covers, is refused: false, and it stays as it was.
  bool String_EBCDIC_CP037_To_Ascii(String& str) const;
  bool String_EBCDIC_CP500_To_Ascii(String& str) const;
  bool String_EIA_CP037_To_Ascii(String& str) const;
  bool String_Ascii_To_Ascii(String& str) const;
  // The characters min(startID, endID) (raised to 0) to max(startID, endID) (lowered to 8191).
  bool CharBuffer_EBCDIC_CP037_To_Ascii(TConstChars& buf, int32_t startID, int32_t endID) const;
  bool CharBuffer_EBCDIC_CP500_To_Ascii(TConstChars& buf, int32_t startID, int32_t endID) const;
  bool CharBuffer_EIA_CP037_To_Ascii(TConstChars& buf, int32_t startID, int32_t endID) const;
  bool CharBuffer_Ascii_To_Ascii(TConstChars& buf, int32_t startID, int32_t endID) const;

protected:
  friend class TOneInstance<TAbstractCrsFileManager>;
  TCrsFileManager() = default;
  ~TCrsFileManager() override;
  void Init() override;

  String FGetString;
  TRunningProgressProc FOnRunningProgress;  // used by the archive operations
  TOnOutputLogInfoProc FOnOutputLogInfo;    // used by the archive operations
  void* FPDummyImage = nullptr;             // not used
  bool FGetFileName = false;                // not used
  String* FPLastSaveFileName = nullptr;     // not used
  String* FPLastLoadFileName = nullptr;     // not used
  String FZipTestPassword;                  // DirectoryCanZipUnZip's password

private:
  void LogArchiveLine(const String& Verb, const String& Archive, const String& Target);
  bool DeleteFilesBelow(const String& aFolder, const std::vector<String>& delExtensions, bool removeSubFolders,
                        bool& NoFoldersLeft);
  bool CopyLevel(const String& frDir, const String& toDir, int32_t aDepth, int32_t Level);
  void CollectFiles(const String& Dir, TStringList& FilesList, const TStringList* ValidExtensions, int32_t Depth,
                    const TStringList* excludeFolderNames);
};

// The three lines of the text file that DirectoryCanZipUnZip packs and unpacks.
extern const std::vector<String> ZipRoundTripLines;
// DirectoryCanZipUnZip's password until a caller sets another.
inline constexpr const char16_t* DefaultZipTestPassword = u"Qk7zTest";

// The process-wide instance, created by the module's start-up step.
extern TCrsFileManager* CrsFileManager;

void CrsFileManageStart();
void CrsFileManageStop();
