// TCrsFileManager: file and folder tests, listings, copies, deletes, times, sizes and the byte
// search and replace.
#include "UtilityLib/CrsFileManage.h"

#include "Platform/FileInfo.h"
#include "Platform/FileOps.h"
#include "Platform/FileSystem.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "WinLib/FileScan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Folder names are compared with this case-insensitively, on the last path component only; a
// folder of this name is neither cleaned by DeleteFilesBelow nor cleared by
// CrsDeleteFilesInFolder.
constexpr const char16_t* RoamingFolderName = u"Roaming";
// 1024 × 1024, so 3,145,728 bytes give 3.0.
constexpr double BytesPerMegaByte = 1048576.0;
// Days from the file-time epoch (1 January 1601) to the date-and-time epoch (30 December 1899).
constexpr double FileTimeEpochDays = 109205.0;
// 86,400 seconds times 10,000,000 ticks a second, so one tick is 100 ns and 20,000,000 ticks are
// two seconds.
constexpr double FileTimeTicksPerDay = 864000000000.0;

// Links to files count as files, so they are listed and deleted like files; only plain directories
// are ever entered.
bool IsFileEntry(TDirEntryKind Kind) { return Kind == TDirEntryKind::File || Kind == TDirEntryKind::LinkToFile; }
bool IsFolderEntry(TDirEntryKind Kind) {
  return Kind == TDirEntryKind::Directory || Kind == TDirEntryKind::LinkToDirectory;
}

// A null list holds nothing; the match ignores case.
bool InTextList(const TStringList* List, const String& S) {
  if (!List) return false;
  for (int32_t i = 0; i < List->Count(); ++i)
    if (SameText(List->Strings(i), S)) return true;
  return false;
}

bool InTextVector(const std::vector<String>& List, const String& S) {
  return std::any_of(List.begin(), List.end(), [&](const String& E) { return SameText(E, S); });
}

// Where no delete may start: an empty path, a filesystem root, and the user's home folder or a
// folder that holds it.
bool DeleteRefused(const String& Folder) {
  // When the home folder cannot be found, only an empty path and a root are refused. The home test
  // applies only while both folders exist, so a missing folder never counts as holding home.
  if (Folder.empty() || IsFilesystemRoot(Folder)) return true;
  String Home;
  QueryUserHomeDirectory(Home);
  return !Home.empty() && DirectoryExists(Home) && DirectoryExists(Folder) && IsFolderAtOrBelow(Home, Folder);
}

// Removes one empty folder (never a link's target).
bool RemoveEmptyFolder(const String& Dir) {
  std::error_code Ec;
  // Fails, with no error thrown, on a folder that still holds anything or on a path that no longer
  // exists.
  return std::filesystem::remove(std::filesystem::path(Dir), Ec) && !Ec;
}

// Worked example: a Time of 109,206 days' worth of ticks gives 109206 − 109205 = 1.0, that is 31
// December 1899 00:00.
TDateTime FileTimeToDateTime(TFileTime Time) { return double(Time) / FileTimeTicksPerDay - FileTimeEpochDays; }

// The entry's times as date-and-time values: creation, last access and last write in universal
// time, then the last write in local time to two seconds.
bool EntryTimes(const String& Path, TDateTime (&Times)[4]) {
  TFileTimes T;
  if (Path.empty() || !QueryFileTimes(Path, T)) return false;
  // A time the system does not report becomes 0, which DateTimeText shows as 1899-12-30 00:00:00.
  Times[ftCreate] = T.HasCreation ? FileTimeToDateTime(T.Creation) : 0;
  Times[ftLastAccess] = T.HasLastAccess ? FileTimeToDateTime(T.LastAccess) : 0;
  Times[ftLastWrite] = T.HasLastWrite ? FileTimeToDateTime(T.LastWrite) : 0;
  TDateTime Local = 0;
  // The remainder after whole two-second steps is dropped before the local conversion: a remainder
  // of 15,000,000 ticks (1.5 s) moves the time back to the last even two-second mark.
  if (T.HasLastWrite && FileTimeToLocalDateTime(T.LastWrite - T.LastWrite % 20000000, Local))
    Times[ftModified] = Local;
  else
    Times[ftModified] = 0;
  return true;
}

String DateTimeText(TDateTime Value) {
  int32_t Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0;
  DecodeDateTime(Value, Y, Mo, D, H, Mi, S, Ms);
  // Milliseconds are dropped; each field is zero-padded to its width.
  return Format(u"%.4d-%.2d-%.2d %.2d:%.2d:%.2d", {Y, Mo, D, H, Mi, S});
}

}  // namespace

// ---- Tests and names ----

LongBool TCrsFileManager::CrsFileExists(const String& Path) const { return !Path.empty() && FileExists(Path); }
LongBool TCrsFileManager::CrsDirectoryExists(const String& Path) const {
  return !Path.empty() && DirectoryExists(Path);
}
String TCrsFileManager::CrsExtractFileName(const String& FullName) const { return ExtractFileName(FullName); }
String TCrsFileManager::CrsExtractFilePath(const String& FullName) const { return ExtractFilePath(FullName); }

// ---- Copying ----

bool TCrsFileManager::CrsCopyFile(const String& source, const String& dest, bool) {
  // Only identical spellings are caught here; two different names for one file reach
  // CopyFileContents.
  if (source.empty() || dest.empty() || SameText(source, dest) || !FileExists(source)) return false;
  // The copy never replaces anything at dest.
  if (FileExists(dest) || DirectoryExists(dest) || IsLink(dest)) return false;
  return CopyFileContents(source, dest);
}

bool TCrsFileManager::CopyLevel(const String& frDir, const String& toDir, int32_t aDepth, int32_t Level) {
  // An aDepth of 0 or less means no limit. With aDepth 1 the top level's files are copied and its
  // subfolders are created in the target but stay empty, since the next level returns at once.
  if (aDepth > 0 && Level >= aDepth) return true;
  std::vector<TDirEntry> Entries;
  if (!ListDirectory(frDir, Entries)) return false;
  const String From = IncludeTrailingPathDelimiter(frDir), To = IncludeTrailingPathDelimiter(toDir);
  bool All = true;
  for (const TDirEntry& E : Entries) {
    if (E.Kind == TDirEntryKind::Directory) {
      if (!DirectoryExists(To + E.Name)) CreateDir(To + E.Name);
      // A target subfolder that could not be made, or that is a link, marks the copy as failed and
      // is not entered, so nothing is written through a link in the target tree.
      if (DirectoryExists(To + E.Name) && !IsLink(To + E.Name))
        All = CopyLevel(From + E.Name, To + E.Name, aDepth, Level + 1) && All;
      else
        All = false;
    } else if (E.Kind == TDirEntryKind::File) {
      // A failed file does not stop the loop; the other entries are still copied and the overall
      // result turns false.
      All = CopyFileContents(From + E.Name, To + E.Name) && All;
    }
    // Links are not entered nor copied: what they point to lies outside the tree.
  }
  return All;
}

bool TCrsFileManager::CrsCopyDirectory(const String& frDir, const String& toDir, int32_t aDepth) {
  // The textual test catches only the same spelling; the walk below catches other names for the
  // same tree.
  if (frDir.empty() || toDir.empty() || SameText(frDir, toDir)) return false;
  if (!DirectoryExists(frDir) || IsLink(frDir)) return false;
  // The target must not be the source or lie below it under any name: the copy would feed on
  // itself. The nearest existing folder of the target tells.
  String Existing = ExcludeTrailingPathDelimiter(ExpandFileName(toDir));
  // Walks up to the nearest folder of the target that exists, stopping at a root. Example: frDir
  // C:\Data with toDir C:\Data\Backup\New where Backup is missing ends at C:\Data, which is frDir
  // itself, so the copy is refused.
  while (!DirectoryExists(Existing) && !ExtractFileDir(Existing).empty() && ExtractFileDir(Existing) != Existing)
    Existing = ExtractFileDir(Existing);
  if (DirectoryExists(Existing) && IsFolderAtOrBelow(Existing, frDir)) return false;
  // Creates one level only; if the target's parent is missing, the check on the next line returns
  // false.
  if (!DirectoryExists(toDir)) CreateDir(ExcludeTrailingPathDelimiter(toDir));
  if (!DirectoryExists(toDir) || IsLink(ExcludeTrailingPathDelimiter(toDir))) return false;
  return CopyLevel(frDir, toDir, aDepth, 0);
}

// ---- Deleting ----

bool TCrsFileManager::CrsDeletefile(const String& aFn) {
  if (aFn.empty()) return false;
  // A link skips the existence test and the read-only change and goes straight to DeleteOneFile,
  // so a link whose target is gone can still be passed on.
  if (!IsLink(aFn)) {
    if (!FileExists(aFn)) return false;
    SetFileReadOnly(aFn, false);
  }
  return DeleteOneFile(aFn);
}

bool TCrsFileManager::DeleteFilesBelow(const String& aFolder, const std::vector<String>& delExtensions,
                                       bool removeSubFolders, bool& NoFoldersLeft) {
  // Stays false on every early return, so a folder that cannot be listed never counts as cleared.
  NoFoldersLeft = false;
  std::vector<TDirEntry> Entries;
  if (!ListDirectory(aFolder, Entries)) return false;
  const String Dir = IncludeTrailingPathDelimiter(aFolder);
  std::vector<String> Folders;
  for (const TDirEntry& E : Entries) {
    if (IsFileEntry(E.Kind)) {
      // An empty extension list deletes every file. Otherwise each name's extension, as
      // ExtractFileExt gives it, is matched against the list ignoring case. Failed deletes are not
      // reported here.
      if (delExtensions.empty() || InTextVector(delExtensions, ExtractFileExt(E.Name))) CrsDeletefile(Dir + E.Name);
    } else if (E.Kind == TDirEntryKind::LinkToDirectory) {
      // A link to a folder is never entered; when subfolders go, it goes as itself.
      if (removeSubFolders && !E.Name.starts_with(u".")) DeleteOneFile(Dir + E.Name);
    } else if (E.Kind == TDirEntryKind::Directory && !E.Name.starts_with(u".")) {
      // Folders whose names begin with a dot are neither entered nor removed, so such a folder
      // leaves NoFoldersLeft false.
      Folders.push_back(E.Name);
    }
  }
  // Sorting fixes the order in which subfolders are handled, whatever order the listing returned.
  std::sort(Folders.begin(), Folders.end());
  for (const String& Name : Folders) {
    const String Sub = Dir + Name;
    // A folder named "Roaming" is never cleaned; only its removal is tried (it fails while the
    // folder holds anything).
    const bool Roaming = SameText(Name, RoamingFolderName);
    bool Ignored = false;
    // The first pass removes only the matching files. When subfolders go, a second pass with an
    // empty list clears whatever is left, so the folder can then be removed.
    if (!Roaming) DeleteFilesBelow(Sub, delExtensions, removeSubFolders, Ignored);
    if (removeSubFolders) {
      if (!Roaming) DeleteFilesBelow(Sub, {}, true, Ignored);
      RemoveEmptyFolder(Sub);
    }
  }
  // The folder counts as cleared only when no folder of any name, nor a link to one, is left.
  Entries.clear();
  // Lists the folder again because the passes above ignore their own failures; only what is
  // actually left decides the result.
  if (!ListDirectory(aFolder, Entries)) return false;
  NoFoldersLeft = std::none_of(Entries.begin(), Entries.end(), [](const TDirEntry& E) { return IsFolderEntry(E.Kind); });
  return true;
}

LongBool TCrsFileManager::CrsDeleteFilesInFolder(const String& aFolder, const std::vector<String>& delExtensions,
                                                 bool removeSubFolders) {
  // A link given as the folder is refused rather than followed.
  if (aFolder.empty() || IsLink(ExcludeTrailingPathDelimiter(aFolder))) return false;
  // A missing folder already satisfies the request.
  if (!DirectoryExists(aFolder)) return true;
  if (SameText(ExtractFileName(ExcludeTrailingPathDelimiter(aFolder)), RoamingFolderName)) return true;
  if (DeleteRefused(aFolder)) return false;
  bool NoFoldersLeft = false;
  return DeleteFilesBelow(aFolder, delExtensions, removeSubFolders, NoFoldersLeft) && NoFoldersLeft;
}

bool TCrsFileManager::CrsRemoveDir(const String& aDir) {
  if (aDir.empty()) return false;
  const String Dir = ExcludeTrailingPathDelimiter(aDir);
  // A link is removed as itself before any refusal test, and nothing in its target is touched.
  if (IsLink(Dir)) return DeleteOneFile(Dir);
  if (!DirectoryExists(Dir) || DeleteRefused(Dir)) return false;
  // The result is ignored; the final existence test decides. A folder that keeps a dot-named
  // subfolder or a Roaming subfolder with contents stays, and the call returns false.
  CrsDeleteFilesInFolder(Dir, {}, true);
  RemoveEmptyFolder(Dir);
  return !DirectoryExists(Dir);
}

// ---- Listings ----

void TCrsFileManager::CollectFiles(const String& Dir, TStringList& FilesList, const TStringList* ValidExtensions,
                                   int32_t Depth, const TStringList* excludeFolderNames) {
  std::vector<TDirEntry> Entries;
  if (!ListDirectory(Dir, Entries)) return;
  const String Prefix = IncludeTrailingPathDelimiter(Dir);
  for (const TDirEntry& E : Entries) {
    if (E.Kind == TDirEntryKind::Directory) {
      // Depth 0 lists only Dir's own files, and each level down uses one unit. Excluded names are
      // matched against a folder's own name at every depth, ignoring case.
      if (Depth > 0 && !InTextList(excludeFolderNames, E.Name))
        CollectFiles(Prefix + E.Name, FilesList, ValidExtensions, Depth - 1, excludeFolderNames);
    } else if (IsFileEntry(E.Kind)) {
      // A null or empty extension list accepts every file.
      if (!ValidExtensions || ValidExtensions->Count() == 0 || InTextList(ValidExtensions, ExtractFileExt(E.Name)))
        FilesList.Add(Prefix + E.Name);
    }
  }
}

LongBool TCrsFileManager::GetFilesInDirectory(const String& aDir, TStringList* FilesList,
                                              const TStringList* ValidExtensions, bool aClearFilesList,
                                              int32_t aIncludeChildDirDepth, const TStringList* excludeFolderNames) {
  if (aDir.empty() || !FilesList || !DirectoryExists(IncludeTrailingPathDelimiter(aDir))) return false;
  if (aClearFilesList) FilesList->Clear();
  CollectFiles(aDir, *FilesList, ValidExtensions, aIncludeChildDirDepth, excludeFolderNames);
  // Counts the whole list, so with aClearFilesList false, entries already present make the result
  // true even when this folder adds none.
  return FilesList->Count() > 0;
}

LongBool TCrsFileManager::GetFilesInDirectory(const String& aDir, TStringList* FilesList, bool aClearFilesList,
                                              int32_t aIncludeChildDirDepth) {
  // The cast selects the overload that takes a list pointer; a null pointer there accepts every
  // extension.
  return GetFilesInDirectory(aDir, FilesList, static_cast<const TStringList*>(nullptr), aClearFilesList,
                             aIncludeChildDirDepth, nullptr);
}

LongBool TCrsFileManager::GetFilesInDirectory(const String& aDir, TStringList* FilesList,
                                              const std::vector<String>& ValidExtensions, bool aClearFilesList,
                                              int32_t aIncludeChildDirDepth, const TStringList* excludeFolderNames) {
  // The temporary list exists only for the call, so the caller's vector is never changed.
  TStringList Extensions;
  for (const String& E : ValidExtensions) Extensions.Add(E);
  return GetFilesInDirectory(aDir, FilesList, &Extensions, aClearFilesList, aIncludeChildDirDepth,
                             excludeFolderNames);
}

LongBool TCrsFileManager::GetFilesInDirectory(const String& aDir, TStringList* FilesList,
                                              const std::vector<String>& ValidExtensions,
                                              const std::vector<String>& ExcludeFolderNames, bool aClearFilesList,
                                              int32_t aIncludeChildDirDepth) {
  TStringList Excluded;
  for (const String& E : ExcludeFolderNames) Excluded.Add(E);
  return GetFilesInDirectory(aDir, FilesList, ValidExtensions, aClearFilesList, aIncludeChildDirDepth, &Excluded);
}

int32_t TCrsFileManager::GetFilesCountInDirectory(const String& aDir, const TStringList* ValidExtensions,
                                                  int32_t aIncludeChildDirDepth,
                                                  const TStringList* excludeFolderNames) {
  TStringList Files;
  // Clearing first makes the count cover this folder alone.
  GetFilesInDirectory(aDir, &Files, ValidExtensions, true, aIncludeChildDirDepth, excludeFolderNames);
  return Files.Count();
}

int32_t TCrsFileManager::GetFilesCountInDirectory(const String& aDir, const std::vector<String>& ValidExtensions,
                                                  int32_t aIncludeChildDirDepth,
                                                  const TStringList* excludeFolderNames) {
  TStringList Files;
  GetFilesInDirectory(aDir, &Files, ValidExtensions, true, aIncludeChildDirDepth, excludeFolderNames);
  return Files.Count();
}

LongBool TCrsFileManager::GetFoldersInDirectory(const String& aDir, TStringList* FoldersList) {
  // Returns false for a folder that exists but holds no listed subfolder.
  if (!FoldersList || aDir.empty() || !DirectoryExists(aDir)) return false;
  FoldersList->Clear();
  std::vector<TDirEntry> Entries;
  // A failed listing leaves the list cleared and the result false.
  ListDirectory(aDir, Entries);
  const String Prefix = IncludeTrailingPathDelimiter(aDir);
  for (const TDirEntry& E : Entries)
    if (IsFolderEntry(E.Kind) && !E.Name.starts_with(u".")) FoldersList->Add(Prefix + E.Name);
  return FoldersList->Count() > 0;
}

void TCrsFileManager::GetList_Dir_Files(const String& sDir, TStringList* aDirLst, TStringList* aFnLst,
                                        bool aClearList) {
  if (!aDirLst || !aFnLst || sDir.empty() || !DirectoryExists(sDir)) return;
  if (aClearList) {
    aDirLst->Clear();
    aFnLst->Clear();
  }
  std::vector<TDirEntry> Entries;
  ListDirectory(sDir, Entries);
  // Only bare names are added, dot-named entries included. Links to folders go with the folders;
  // every other kind goes to the file list.
  for (const TDirEntry& E : Entries) (IsFolderEntry(E.Kind) ? aDirLst : aFnLst)->Add(E.Name);
}

// ---- Times and sizes ----

void TCrsFileManager::DirectoryDateTimeInfo(const String& path, String& sInfo) {
  sInfo.clear();
  TDateTime Times[4] = {};
  if (!EntryTimes(path, Times)) return;
  // Lines end with a carriage return alone, not a full line break.
  sInfo = Format(u"Date Time Info for \"%s\"\r", {path});
  sInfo += Format(u"Creation Time: \"%s\"\r", {DateTimeText(Times[ftCreate])});
  sInfo += Format(u"Last Access Time: \"%s\"\r", {DateTimeText(Times[ftLastAccess])});
  sInfo += Format(u"Last Write Time: \"%s\"\r", {DateTimeText(Times[ftLastWrite])});
  sInfo += Format(u"Last Modified Time: \"%s\"\r", {DateTimeText(Times[ftModified])});
}

void TCrsFileManager::DirectoryDateTimeInfo1(const String& path, TFileTimeType atTimeTp, TDateTime& infoTime) {
  infoTime = 0;
  TDateTime Times[4] = {};
  // A time type beyond ftModified, or an entry whose times cannot be read, leaves infoTime at 0.
  if (uint8_t(atTimeTp) <= ftModified && EntryTimes(path, Times)) infoTime = Times[atTimeTp];
}

uint32_t TCrsFileManager::FileSizeByte(const String& fn) {
  uint64_t Size = 0;
  if (fn.empty() || !FileExists(fn) || !QueryFileSize(fn, false, Size)) return 0;
  // Only the low 32 bits of the size are kept: a size of 4,294,967,306 bytes gives 10.
  return uint32_t(Size & 0xFFFFFFFFu);
}

double TCrsFileManager::FileSizeMegaByte(const String& fn) {
  uint64_t Size = 0;
  if (fn.empty() || !FileExists(fn) || !QueryFileSize(fn, true, Size)) return 0;
  return double(Size) / BytesPerMegaByte;
}

// ---- Searching and replacing ----

int64_t TCrsFileManager::ScanFile(const String& fn, const String& forString, bool caseSensitive) {
  // The text and the case flag go to FindTextInFile unchanged, and its result is returned as it
  // comes.
  return FindTextInFile(fn, forString, caseSensitive);
}

bool TCrsFileManager::ReplaceStringInFile(const String& fn, const String& aFrString, const String& aToString,
                                          bool caseSensitive) {
  // The arguments are passed on unchanged, with a last argument of true; the result is
  // ReplaceTextInFile's.
  return ReplaceTextInFile(fn, aFrString, aToString, caseSensitive, true);
}
