/*
 * Provides Windows file metadata: times as 64-bit counts of 100 ns ticks, the read-only and hidden
 * attributes, size, an in-use test, folder listings, and conversions between file times and local
 * TDateTime values. TicksOf and FileTimeOf convert between the two 32-bit FILETIME halves and
 * TFileTime, so no other code handles the split form. The attribute setters go through
 * ChangeAttribute, which reads the current attributes and changes one bit.
 */
#include "Platform/FileInfo.h"

#include "Platform/win32/WinText.h"
#include "Runtime/SysString.h"

#include <windows.h>

#include <cmath>

namespace {

// Joins the halves: high 1 and low 2 give 4294967298 ticks.
TFileTime TicksOf(const FILETIME& T) { return TFileTime((uint64_t(T.dwHighDateTime) << 32) | T.dwLowDateTime); }

FILETIME FileTimeOf(TFileTime Ticks) {
  FILETIME T;
  T.dwLowDateTime = DWORD(uint64_t(Ticks) & 0xFFFFFFFFu);
  T.dwHighDateTime = DWORD(uint64_t(Ticks) >> 32);
  return T;
}

bool Attributes(const String& Path, DWORD& Attr) {
  Attr = GetFileAttributesW(WidePtr(Path));
  return Attr != INVALID_FILE_ATTRIBUTES;
}

// Sets or clears Bit, and writes only when that changes the attributes; no change returns true. If
// every bit ends up cleared, FILE_ATTRIBUTE_NORMAL is written instead of 0.
bool ChangeAttribute(const String& Path, DWORD Bit, bool Set) {
  DWORD Attr;
  if (!Attributes(Path, Attr)) return false;
  DWORD New = Set ? Attr | Bit : Attr & ~Bit;
  if (New == Attr) return true;
  if (New == 0) New = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(WidePtr(Path), New) != 0;
}

// Adds a backslash unless Dir is empty or already ends in a delimiter: C:\Data gives C:\Data\*,
// and an empty Dir gives Name alone.
String Joined(const String& Dir, const String& Name) {
  String P = Dir;
  if (!P.empty() && P.back() != u'\\' && P.back() != u'/') P += u'\\';
  return P + Name;
}

}  // namespace

// ---- Times ----

bool QueryFileTimes(const String& Path, TFileTimes& Times) {
  // Times is reset first, so after a failure every time is 0 and every Has flag is false. A zero
  // time counts as absent.
  Times = TFileTimes{};
  WIN32_FILE_ATTRIBUTE_DATA Data;
  if (!GetFileAttributesExW(WidePtr(Path), GetFileExInfoStandard, &Data)) return false;
  Times.Creation = TicksOf(Data.ftCreationTime);
  Times.LastAccess = TicksOf(Data.ftLastAccessTime);
  Times.LastWrite = TicksOf(Data.ftLastWriteTime);
  Times.HasCreation = Times.Creation != 0;
  Times.HasLastAccess = Times.LastAccess != 0;
  Times.HasLastWrite = Times.LastWrite != 0;
  return true;
}

bool SetFileTimes(const String& Path, const TFileTimes& Times) {
  // Write-attributes access only; backup semantics let folders be opened too. A time whose Has
  // flag is false is passed as null and left unchanged.
  HANDLE H = CreateFileW(WidePtr(Path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (H == INVALID_HANDLE_VALUE) return false;
  const FILETIME C = FileTimeOf(Times.Creation), A = FileTimeOf(Times.LastAccess), W = FileTimeOf(Times.LastWrite);
  const bool Ok = SetFileTime(H, Times.HasCreation ? &C : nullptr, Times.HasLastAccess ? &A : nullptr,
                              Times.HasLastWrite ? &W : nullptr) != 0;
  CloseHandle(H);
  if (!Ok || !Times.HasCreation) return Ok;
  // Some filesystems (FAT's creation time has 10 ms steps; Wine on a Linux filesystem keeps none
  // at all) accept a creation time without keeping it: it counts as set only when it reads back.
  constexpr TFileTime Tolerance = 2 * 10000000LL;
  // The creation time counts as kept when it reads back within Tolerance, which is 2 s in 100 ns
  // ticks, either side of the requested value.
  TFileTimes Now;
  return QueryFileTimes(Path, Now) && Now.HasCreation && Now.Creation >= Times.Creation - Tolerance &&
         Now.Creation <= Times.Creation + Tolerance;
}

// Converts UTC ticks to local calendar fields and encodes them as a TDateTime. For a negative day
// part the fraction counts away from zero, so the time of day is subtracted: day -1 at 06:00 gives
// -1.25.
bool FileTimeToLocalDateTime(TFileTime Time, TDateTime& Local) {
  const FILETIME Utc = FileTimeOf(Time);
  FILETIME LocalFt;
  SYSTEMTIME St;
  if (!FileTimeToLocalFileTime(&Utc, &LocalFt) || !FileTimeToSystemTime(&LocalFt, &St)) return false;
  TDateTime D, T;
  if (!TryEncodeDate(St.wYear, St.wMonth, St.wDay, D) ||
      !TryEncodeTime(St.wHour, St.wMinute, St.wSecond, St.wMilliseconds, T))
    return false;
  Local = D < 0 ? D - T : D + T;
  return true;
}

// Converts a local TDateTime to UTC ticks. NaN and infinite values fail, and so do years outside
// 1601 to 30827, the SYSTEMTIME range that FILETIME covers. LocalFileTimeToFileTime applies the
// current time-zone bias, not the bias in force on that date.
bool LocalDateTimeToFileTime(TDateTime Local, TFileTime& Time) {
  if (!std::isfinite(Local)) return false;
  int32_t Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(Local, Y, Mo, D, H, Mi, S, Ms);
  if (Y < 1601 || Y > 30827) return false;
  SYSTEMTIME St{};
  St.wYear = WORD(Y);
  St.wMonth = WORD(Mo);
  St.wDay = WORD(D);
  St.wHour = WORD(H);
  St.wMinute = WORD(Mi);
  St.wSecond = WORD(S);
  St.wMilliseconds = WORD(Ms);
  FILETIME LocalFt, Utc;
  if (!SystemTimeToFileTime(&St, &LocalFt) || !LocalFileTimeToFileTime(&LocalFt, &Utc)) return false;
  Time = TicksOf(Utc);
  return true;
}

// ---- Attributes ----

bool QueryFileReadOnly(const String& Path, bool& ReadOnly) {
  DWORD Attr;
  if (!Attributes(Path, Attr)) return false;
  ReadOnly = (Attr & FILE_ATTRIBUTE_READONLY) != 0;
  return true;
}

bool SetFileReadOnly(const String& Path, bool ReadOnly) { return ChangeAttribute(Path, FILE_ATTRIBUTE_READONLY, ReadOnly); }

bool QueryFileHidden(const String& Path, bool& Hidden) {
  DWORD Attr;
  if (!Attributes(Path, Attr)) return false;
  Hidden = (Attr & FILE_ATTRIBUTE_HIDDEN) != 0;
  return true;
}

bool SetFileHidden(const String& Path, bool Hidden) { return ChangeAttribute(Path, FILE_ATTRIBUTE_HIDDEN, Hidden); }

// ---- Size ----

bool QueryFileSize(const String& Path, bool DenyWrite, uint64_t& Size) {
  // With DenyWrite set, only read sharing is granted, so the open fails while another handle holds
  // write or delete access, and no writer can start while the size is read.
  const DWORD Share = DenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE H = CreateFileW(WidePtr(Path), GENERIC_READ, Share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER L;
  const bool Ok = GetFileSizeEx(H, &L) != 0;
  CloseHandle(H);
  // On failure the caller's Size is left as it was.
  if (Ok) Size = uint64_t(L.QuadPart);
  return Ok;
}

// ---- In use ----

bool FileInUse(const String& Path) {
  // A missing path or a folder is never reported in use. The test opens the file for read and
  // write with no sharing, and only a sharing or lock violation counts as in use; other errors,
  // such as access denied, return false.
  DWORD Attr;
  if (!Attributes(Path, Attr) || (Attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // OPEN_EXISTING: never creates or truncates; nothing is written.
  HANDLE H = CreateFileW(WidePtr(Path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (H != INVALID_HANDLE_VALUE) {
    CloseHandle(H);
    return false;
  }
  const DWORD Error = GetLastError();
  return Error == ERROR_SHARING_VIOLATION || Error == ERROR_LOCK_VIOLATION;
}

// ---- Listings ----

bool ListDirectory(const String& Dir, std::vector<TDirEntry>& Entries) {
  // Lists Dir without . and .., marking reparse points as links to a file or to a folder, in the
  // order the system returns them. Returns false with Entries empty when the first find fails.
  Entries.clear();
  WIN32_FIND_DATAW Data;
  HANDLE H = FindFirstFileExW(WidePtr(Joined(Dir, u"*")), FindExInfoBasic, &Data, FindExSearchNameMatch, nullptr, 0);
  if (H == INVALID_HANDLE_VALUE) return false;
  do {
    TDirEntry Entry;
    Entry.Name = FromWide(Data.cFileName);
    // In a do-while, continue jumps to the loop test, so FindNextFileW still advances past these
    // entries.
    if (Entry.Name == u"." || Entry.Name == u"..") continue;
    const bool IsDir = (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      Entry.Kind = IsDir ? TDirEntryKind::LinkToDirectory : TDirEntryKind::LinkToFile;
    else
      Entry.Kind = IsDir ? TDirEntryKind::Directory : TDirEntryKind::File;
    Entries.push_back(std::move(Entry));
  } while (FindNextFileW(H, &Data));
  FindClose(H);
  return true;
}

// True for an existing folder that is not a reparse point. Once the path exists, Volume and Index
// are set to 0.
bool QueryWalkableDirectory(const String& Dir, uint64_t& Volume, uint64_t& Index) {
  DWORD Attr;
  if (!Attributes(Dir, Attr)) return false;
  Volume = Index = 0;
  return (Attr & FILE_ATTRIBUTE_DIRECTORY) && !(Attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Letter C gives C:\.
String DriveRootFolder(char16_t Letter) { return String{Letter, u':', u'\\'}; }
