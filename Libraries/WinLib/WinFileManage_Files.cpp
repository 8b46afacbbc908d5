// TWinFileManager: file times, attributes and sizes, directory listings and the search by name.
#include "WinLib/WinFileManage.h"

#include "Platform/FileInfo.h"
#include "Platform/FileSystem.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "Toolkit/Cursor.h"

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

// The DOS date form counts years from 1980 in seven bits, so 2107 is the last year it can hold.
constexpr int32_t DosFirstYear = 1980;
constexpr int32_t DosLastYear = 2107;

// A file time as a local date-and-time in the DOS form: seconds rounded down to an even number,
// no milliseconds. False outside the DOS range.
bool DosDateTimeOf(TFileTime Time, TDateTime& Value) {
  // The file time is turned into local time first; a failed conversion returns false and leaves
  // Value untouched.
  TDateTime Local;
  if (!FileTimeToLocalDateTime(Time, Local)) return false;
  int32_t Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(Local, Y, Mo, D, H, Mi, S, Ms);
  // A year outside the DOS range, such as 1975, also leaves Value as it was.
  if (Y < DosFirstYear || Y > DosLastYear) return false;
  // Clearing the low bit rounds the seconds down to an even number, because the DOS form counts in
  // two-second steps: 37 becomes 36 and 36 stays 36.
  Value = EncodeDateTime(Y, Mo, D, H, Mi, S & ~1, 0);
  return true;
}

// A size above 4294967295 bytes reports that maximum, so a 5 GiB file reads as 4294967295 and not
// as a wrapped, smaller value.
uint32_t Saturated32(uint64_t Bytes) {
  return Bytes > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(Bytes);
}

// A root such as a drive folder is its own folder. A path that ends in a separator has an empty
// last part, so it is also treated as a root.
bool IsRoot(const String& Dir) { return ExtractFileDir(Dir) == Dir || ExtractFileName(Dir).empty(); }

bool IsFolderKind(TDirEntryKind Kind) {
  return Kind == TDirEntryKind::Directory || Kind == TDirEntryKind::LinkToDirectory;
}

// Lists aDir into List, keeping the entries that Keep accepts; nothing for an absent list or a
// missing directory.
template <class TKeep>
void ListInto(const String& aDir, TStringList* List, TKeep Keep) {
  // A missing directory leaves List as it was. Once the directory is known to exist the list is
  // cleared, so a listing that then fails leaves it empty.
  if (!List || !DirectoryExists(aDir)) return;
  List->Clear();
  std::vector<TDirEntry> Entries;
  if (!ListDirectory(aDir, Entries)) return;
  const String Base = IncludeTrailingPathDelimiter(aDir);
  // Names that begin with a dot are skipped. This drops the . and .. entries, and dot-named files
  // and folders along with them.
  for (const TDirEntry& E : Entries)
    if (!E.Name.empty() && E.Name[0] != u'.' && Keep(E)) List->Add(Base + E.Name);
}

// The search by name: one walk per call, sharing the record of the folders already walked.
class TNameSearch {
public:
  TNameSearch(const String& UpperName, TStringList& Hits) : FName(UpperName), FHits(Hits) {}

  // An explicit stack replaces recursion, so a deep tree costs heap memory and not call stack. A
  // root that cannot be entered adds no hits.
  void Walk(const String& Root) {
    // Each level's subdirectories, remembered while its listing ran, walked in listing order.
    std::vector<std::pair<std::vector<String>, size_t>> Stack;
    std::vector<String> First;
    if (Enter(Root, First)) Stack.emplace_back(std::move(First), 0);
    while (!Stack.empty()) {
      auto& [Dirs, Next] = Stack.back();
      // Every subfolder of this level has been walked, so control returns to the parent level.
      if (Next == Dirs.size()) {
        Stack.pop_back();
        continue;
      }
      // The path is copied before the emplace_back below, because that call can reallocate Stack
      // and leave the Dirs and Next references dangling.
      const String Dir = Dirs[Next++];
      std::vector<String> Subdirs;
      if (Enter(Dir, Subdirs)) Stack.emplace_back(std::move(Subdirs), 0);
    }
  }

private:
  // Lists Dir once, adding its hits; its subdirectories to walk go to Subdirs.
  bool Enter(const String& Dir, std::vector<String>& Subdirs) {
    uint64_t Volume = 0, Index = 0;
    // A folder that QueryWalkableDirectory refuses is not listed and adds no hits.
    if (!QueryWalkableDirectory(Dir, Volume, Index)) return false;
    // The volume and index pair names a folder whatever path reached it. A folder met twice, in
    // this walk or in an earlier Walk of the same search, is listed only once. An all-zero pair is
    // never recorded.
    if ((Volume || Index) && !FSeen.insert({Volume, Index}).second) return false;
    std::vector<TDirEntry> Entries;
    if (!ListDirectory(Dir, Entries)) return false;
    const String Base = IncludeTrailingPathDelimiter(Dir);
    for (const TDirEntry& E : Entries) {
      if (E.Name.empty() || E.Name[0] == u'.') continue;
      // FName is already upper case, so the match ignores letter case.
      const bool Hit = UpperCase(E.Name) == FName;
      if (IsFolderKind(E.Kind)) {
        // A matching folder is recorded with a trailing separator and is not searched inside. Only
        // real directories are descended into; links to directories are not.
        if (Hit) FHits.Add(Base + E.Name + PathDelim);
        else if (E.Kind == TDirEntryKind::Directory) Subdirs.push_back(Base + E.Name);
      } else if (Hit) {
        FHits.Add(Base + E.Name);
      }
    }
    return true;
  }

  String FName;
  // Hits go straight into the caller's list, which must outlive this object.
  TStringList& FHits;
  // The volume and index pairs of every folder already listed, kept for the life of the search
  // object.
  std::set<std::pair<uint64_t, uint64_t>> FSeen;
};

}  // namespace

// ---- File times ----

bool TWinFileManager::GetFileVariedTime(const String& fn, TDateTime& aCreate, TDateTime& LastAccess,
                                        TDateTime& LastWrite) {
  if (!FileExists(fn)) return false;
  // The read-only attribute is cleared as a side effect, even though this call only reads the
  // times.
  SetFileReadOnly(fn, false);
  TFileTimes Times;
  if (!QueryFileTimes(fn, Times)) return false;
  // A time that is missing or outside the DOS range leaves that output as the caller passed it,
  // and the method still returns true.
  if (Times.HasCreation) DosDateTimeOf(Times.Creation, aCreate);
  if (Times.HasLastAccess) DosDateTimeOf(Times.LastAccess, LastAccess);
  if (Times.HasLastWrite) DosDateTimeOf(Times.LastWrite, LastWrite);
  return true;
}

bool TWinFileManager::SetFileVariedTime(const String& fn, TDateTime aCreate, TDateTime LastAccess,
                                        TDateTime LastWrite) {
  if (!FileExists(fn)) return false;
  SetFileReadOnly(fn, false);
  TFileTimes Times;
  // Each requested time is paired with the flag and the field of Times that it fills.
  const std::pair<TDateTime, std::pair<bool*, TFileTime*>> Parts[] = {
      {aCreate, {&Times.HasCreation, &Times.Creation}},
      {LastAccess, {&Times.HasLastAccess, &Times.LastAccess}},
      {LastWrite, {&Times.HasLastWrite, &Times.LastWrite}}};
  for (const auto& [Value, Target] : Parts) {
    // A value of zero or less means "leave this time alone": its flag and field are not touched
    // here.
    if (!(Value > 0)) continue;
    // A failed conversion returns false before any time is written.
    if (!LocalDateTimeToFileTime(Value, *Target.second)) return false;
    *Target.first = true;
  }
  return SetFileTimes(fn, Times);
}

bool TWinFileManager::ChangeFileWriteTime(const String& fn, int32_t year, int32_t month, int32_t day) {
  TDateTime Date;
  // TryEncodeDate refuses impossible dates such as month 13. A date that is not above zero is
  // refused too, because SetFileVariedTime would treat it as "leave alone".
  if (!FileExists(fn) || !TryEncodeDate(year, month, day, Date) || !(Date > 0)) return false;
  // The zeros for creation and access time leave those times unchanged.
  return SetFileVariedTime(fn, 0, 0, Date);
}

bool TWinFileManager::ChangeFileBuiltTime(const String& fn, int32_t year, int32_t month, int32_t day) {
  TDateTime Date;
  if (!FileExists(fn) || !TryEncodeDate(year, month, day, Date) || !(Date > 0)) return false;
  return SetFileVariedTime(fn, Date, 0, 0);
}

// ---- Attributes and sizes ----

bool TWinFileManager::SetFileAttrs(const String& fn, TFileAttr fa) {
  if (!FileExists(fn) && !DirectoryExists(fn)) return false;
  // Read-only and hidden each change on their own. A value outside these four cases returns false.
  switch (fa) {
    case faReadOnly: return SetFileReadOnly(fn, true);
    case faNotReadOnly: return SetFileReadOnly(fn, false);
    case faHiden: return SetFileHidden(fn, true);
    case faNotHiden: return SetFileHidden(fn, false);
  }
  return false;
}

bool TWinFileManager::FileHidden(const String& fn) {
  bool Hidden = false;
  // Only files are checked; a folder path returns false.
  return FileExists(fn) && QueryFileHidden(fn, Hidden) && Hidden;
}

bool TWinFileManager::DirectoryHidden(const String& cDirectory) {
  const String Dir = ExcludeTrailingPathDelimiter(cDirectory);
  if (Dir.empty() || !DirectoryExists(Dir) || IsRoot(Dir)) return false;
  bool Hidden = false;
  return QueryFileHidden(Dir, Hidden) && Hidden;
}

bool TWinFileManager::DirectoryHidden(const String& cDirectory, bool aIncludeParent) {
  if (!aIncludeParent) return DirectoryHidden(cDirectory);
  if (!DirectoryExists(cDirectory)) return false;
  // The loop climbs from the folder to just below its root. For C:\A\B it tests C:\A\B, then C:\A,
  // and stops at C:\.
  for (String Dir = ExcludeTrailingPathDelimiter(cDirectory); !Dir.empty() && !IsRoot(Dir); Dir = ExtractFileDir(Dir))
    if (DirectoryHidden(Dir)) return true;
  return false;
}

uint32_t TWinFileManager::GetTheFileSize(const String& fn) {
  uint64_t Size = 0;
  // A missing file and a failed query both return 0, so 0 on its own does not mean the file is
  // empty.
  if (!FileExists(fn) || !QueryFileSize(fn, false, Size)) return 0;
  return Saturated32(Size);
}

uint32_t TWinFileManager::FileSizeByte(const String& fn) {
  if (!FileExists(fn)) return 0;
  uint64_t Size = 0;
  // Here a failed query raises EInOutError, where GetTheFileSize would return 0.
  if (!QueryFileSize(fn, true, Size)) throw EInOutError(Format(u"Cannot open file \"%s\"", {fn}));
  return Saturated32(Size);
}

// ---- Listing and searching ----

void TWinFileManager::GetFilesInDirectory(const String& aDir, TStringList* FilesList) {
  ListInto(aDir, FilesList, [](const TDirEntry& E) { return !IsFolderKind(E.Kind); });
}

void TWinFileManager::GetFilesInDirectory(const String& aDir, TStringList* FilesList,
                                          const TStringList* ValidExtensions) {
  // A null extension list keeps every file; an empty list keeps none.
  if (!ValidExtensions) return GetFilesInDirectory(aDir, FilesList);
  ListInto(aDir, FilesList, [ValidExtensions](const TDirEntry& E) {
    if (IsFolderKind(E.Kind)) return false;
    // ExtractFileExt keeps the dot, so list entries must include it, as in .txt. Case is ignored,
    // so .TXT also matches.
    const String Ext = ExtractFileExt(E.Name);
    for (int32_t i = 0; i < ValidExtensions->Count(); ++i)
      if (SameText(Ext, (*ValidExtensions)[i])) return true;
    return false;
  });
}

void TWinFileManager::GetFoldersInDirectory(const String& aDir, TStringList* FoldersList) {
  ListInto(aDir, FoldersList, [](const TDirEntry& E) { return IsFolderKind(E.Kind); });
}

int32_t TWinFileManager::FindDirFile(const String& root, const String& findName) {
  if (findName.empty()) return 0;
  TScreenCursorScope Hourglass;
  mFindDirFileName = UpperCase(findName);
  // The result list is created on first use and then reused. Each search clears the previous hits,
  // and mFindList still holds the new ones after the call returns.
  if (!mFindList) mFindList = new TStringList();
  mFindList->Clear();
  TNameSearch Search(mFindDirFileName, *mFindList);
  Search.Walk(root);
  return mFindList->Count();
}

int32_t TWinFileManager::FindDirFile(const String& findName) {
  if (findName.empty()) return 0;
  TScreenCursorScope Hourglass;
  mFindDirFileName = UpperCase(findName);
  if (!mFindList) mFindList = new TStringList();
  mFindList->Clear();
  if (mSearchAllDrives) EnumerateAllDrives(mDrvList, true);
  else EnumerateFixedDrives(mDrvList);
  TNameSearch Search(mFindDirFileName, *mFindList);
  // A single search object serves all drives, so a folder reachable from two drive roots is listed
  // once. Only the first character of each drive entry is used.
  for (int32_t i = 0; i < mDrvList->Count(); ++i) {
    const String& Letter = (*mDrvList)[i];
    if (Letter.empty()) continue;
    const String Root = DriveRootFolder(Letter[0]);
    if (!Root.empty()) Search.Walk(Root);
  }
  return mFindList->Count();
}
