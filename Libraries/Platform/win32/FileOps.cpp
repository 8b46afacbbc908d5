/*
 * Deletes, copies and rewrites files and folder trees, refusing volume roots, never entering
 * folder links and never copying a file onto itself. DeleteTree hands the contents to the
 * recursive DeleteBelow, which lists each folder in full before deleting from it and checks an
 * optional stop flag after every entry. CopyFileContents and WriteFileReplacing write a uniquely
 * named temporary file beside the target, flush it, then move it over the target, so the target
 * changes only in that final move. WipeAndDeleteFile overwrites a file's bytes in three passes
 * before deleting it.
 */
#include "Platform/FileOps.h"

#include "Platform/win32/WinText.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Adds a backslash unless Dir is empty or already ends in a delimiter; an empty Dir yields Name
// alone.
String Joined(const String& Dir, const String& Name) {
  String P = Dir;
  if (!P.empty() && P.back() != u'\\' && P.back() != u'/') P += u'\\';
  return P + Name;
}

String Trimmed(const String& Path) {
  String P = Path;
  while (P.size() > 3 && (P.back() == u'\\' || P.back() == u'/')) P.pop_back();
  return P;
}

// Clears only the read-only bit so a later delete is not refused for it. The result is ignored; a
// failure shows up in that delete.
void MakeWritable(const String& Path, DWORD Attr) {
  if (Attr & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(WidePtr(Path), (Attr & ~DWORD(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL);
}

// A null Stop means the walk cannot be halted.
bool Stopped(const std::atomic<bool>* Stop) { return Stop && Stop->load(); }

// Deletes everything inside Dir depth first, and returns true only when every entry was removed.
// The listing is gathered and the find handle closed before anything is deleted. Once Stop is
// seen, Halted is set, and every level above returns false at once without removing its own
// folder.
bool DeleteBelow(const String& Dir, const std::atomic<bool>* Stop, bool& Halted) {
  std::vector<WIN32_FIND_DATAW> Entries;
  WIN32_FIND_DATAW Data;
  HANDLE H = FindFirstFileExW(WidePtr(Joined(Dir, u"*")), FindExInfoBasic, &Data, FindExSearchNameMatch, nullptr, 0);
  if (H == INVALID_HANDLE_VALUE) return false;
  do {
    const std::wstring Name = Data.cFileName;
    if (Name != L"." && Name != L"..") Entries.push_back(Data);
  } while (FindNextFileW(H, &Data));
  FindClose(H);
  bool All = true;
  for (const WIN32_FIND_DATAW& E : Entries) {
    const String Path = Joined(Dir, FromWide(E.cFileName));
    const DWORD Attr = E.dwFileAttributes;
    MakeWritable(Path, Attr);
    if (Attr & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction or folder link is removed as itself, never entered.
      if (!(Attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const bool Inner = DeleteBelow(Path, Stop, Halted);
        if (Halted) return false;
        // A failed subtree is recorded, but its siblings are still deleted.
        All = Inner && All;
      }
      // Runs even after a failed inner delete because the call comes before "&& All"; a non-empty
      // folder then fails here. A folder reparse point is removed as itself and its target is left
      // untouched.
      All = RemoveDirectoryW(WidePtr(Path)) && All;
    } else {
      All = DeleteFileW(WidePtr(Path)) && All;
    }
    // Checked after each entry has been handled, so a stop leaves the current entry removed.
    if (Stopped(Stop)) {
      Halted = true;
      return false;
    }
  }
  return All;
}

}  // namespace

bool IsFilesystemRoot(const String& Path) {
  if (Path.empty()) return false;
  wchar_t Full[MAX_PATH * 4], Volume[MAX_PATH * 4];
  const DWORD N = GetFullPathNameW(WidePtr(Path), MAX_PATH * 4, Full, nullptr);
  if (N == 0 || N >= MAX_PATH * 4) return false;
  if (!GetVolumePathNameW(Full, Volume, MAX_PATH * 4)) return false;
  std::wstring A = Full, B = Volume;
  while (!A.empty() && (A.back() == L'\\' || A.back() == L'/')) A.pop_back();
  while (!B.empty() && (B.back() == L'\\' || B.back() == L'/')) B.pop_back();
  return CompareStringOrdinal(A.c_str(), -1, B.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool IsLink(const String& Path) {
  // Trailing delimiters are trimmed before the lookup; a missing path is not a link.
  const DWORD Attr = GetFileAttributesW(WidePtr(Trimmed(Path)));
  return Attr != INVALID_FILE_ATTRIBUTES && (Attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Deletes a file or a folder link, never a real folder: a directory is removed only when it is a
// reparse point. A read-only file is made writable first.
bool DeleteOneFile(const String& Path) {
  const String P = Trimmed(Path);
  const DWORD Attr = GetFileAttributesW(WidePtr(P));
  if (P.empty() || Attr == INVALID_FILE_ATTRIBUTES) return false;
  if (Attr & FILE_ATTRIBUTE_DIRECTORY)
    return (Attr & FILE_ATTRIBUTE_REPARSE_POINT) && RemoveDirectoryW(WidePtr(P));
  MakeWritable(P, Attr);
  return DeleteFileW(WidePtr(P)) != 0;
}

// Deletes Dir's contents, and Dir itself when RemoveDir is set. Empty paths, volume roots,
// non-folders and folder links are refused. Returns false when any entry was left or Stop halted
// the walk, and after a halt Dir itself is kept.
bool DeleteTree(const String& Dir, bool RemoveDir, const std::atomic<bool>* Stop) {
  const String P = Trimmed(Dir);
  if (P.empty() || IsFilesystemRoot(P)) return false;
  const DWORD Attr = GetFileAttributesW(WidePtr(P));
  if (Attr == INVALID_FILE_ATTRIBUTES || !(Attr & FILE_ATTRIBUTE_DIRECTORY) || (Attr & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  bool Halted = false;
  const bool All = DeleteBelow(P, Stop, Halted);
  // Without RemoveDir, the result is only whether everything inside was removed.
  if (Halted || !RemoveDir) return All && !Halted;
  MakeWritable(P, Attr);
  return All && RemoveDirectoryW(WidePtr(P));
}

// Copies From over To by way of a temporary file beside To. The source is opened with read sharing
// only, so it cannot be written during the copy. A folder source and a folder target are refused.
// So is a target that is the same file as the source, judged by volume serial and file index,
// which also catches two names for one file.
bool CopyFileContents(const String& From, const String& To) {
  HANDLE In = CreateFileW(WidePtr(From), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (In == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION SrcInfo{};
  bool Ok = GetFileInformationByHandle(In, &SrcInfo) && !(SrcInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  const DWORD DstAttr = GetFileAttributesW(WidePtr(To));
  if (Ok && DstAttr != INVALID_FILE_ATTRIBUTES) {
    if (DstAttr & FILE_ATTRIBUTE_DIRECTORY) Ok = false;
    // Opened with no access rights and with backup semantics only to read its identity; a target
    // that cannot be opened is not compared.
    HANDLE Dst = CreateFileW(WidePtr(To), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION DstInfo{};
    if (Dst != INVALID_HANDLE_VALUE) {
      if (GetFileInformationByHandle(Dst, &DstInfo) && DstInfo.dwVolumeSerialNumber == SrcInfo.dwVolumeSerialNumber &&
          DstInfo.nFileIndexHigh == SrcInfo.nFileIndexHigh && DstInfo.nFileIndexLow == SrcInfo.nFileIndexLow)
        Ok = false;  // the same file: copying would destroy it
      CloseHandle(Dst);
    }
  }
  if (!Ok) {
    CloseHandle(In);
    return false;
  }
  String Temp;
  HANDLE Out = INVALID_HANDLE_VALUE;
  // Up to 16 names are tried. CREATE_NEW never opens an existing file; only a name clash moves on
  // to the next attempt number, and any other error stops the search.
  for (int Attempt = 0; Attempt < 16 && Out == INVALID_HANDLE_VALUE; ++Attempt) {
    const std::wstring Suffix = L".qkcopy-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(Attempt);
    Temp = To + FromWide(Suffix.c_str(), Suffix.size());
    Out = CreateFileW(WidePtr(Temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (Out == INVALID_HANDLE_VALUE) {
    CloseHandle(In);
    return false;
  }
  // Copies in 64 KiB blocks; a short write counts as a failure.
  std::vector<char> Buf(65536);
  for (;;) {
    DWORD Read = 0;
    if (!ReadFile(In, Buf.data(), DWORD(Buf.size()), &Read, nullptr)) {
      Ok = false;
      break;
    }
    if (Read == 0) break;
    DWORD Written = 0;
    if (!WriteFile(Out, Buf.data(), Read, &Written, nullptr) || Written != Read) {
      Ok = false;
      break;
    }
  }
  // Data is flushed before the move replaces To, and both handles are closed before the move,
  // since the temporary file was opened without sharing.
  Ok = Ok && FlushFileBuffers(Out);
  CloseHandle(Out);
  CloseHandle(In);
  if (Ok) Ok = MoveFileExW(WidePtr(Temp), WidePtr(To), MOVEFILE_REPLACE_EXISTING) != 0;
  // Whenever any step failed, including the move, the temporary file is deleted and To keeps its
  // old content.
  if (!Ok) DeleteFileW(WidePtr(Temp));
  return Ok;
}

// Replaces Path with Bytes through a temporary file that is written, flushed and closed before the
// move, so Path is touched only by the final MoveFileExW. A folder at Path is refused, and a
// missing Path is created by the move. MOVEFILE_WRITE_THROUGH makes the move return only once it
// has been written to disk.
bool WriteFileReplacing(const String& Path, std::string_view Bytes) {
  if (Path.empty()) return false;
  const DWORD DstAttr = GetFileAttributesW(WidePtr(Path));
  if (DstAttr != INVALID_FILE_ATTRIBUTES && (DstAttr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  String Temp;
  HANDLE Out = INVALID_HANDLE_VALUE;
  for (int Attempt = 0; Attempt < 16 && Out == INVALID_HANDLE_VALUE; ++Attempt) {
    const std::wstring Suffix = L".qktmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(Attempt);
    Temp = Path + FromWide(Suffix.c_str(), Suffix.size());
    Out = CreateFileW(WidePtr(Temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any error other than a name clash returns at once; no file was created, so there is nothing
    // to remove.
    if (Out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (Out == INVALID_HANDLE_VALUE) return false;
  bool Ok = true;
  for (size_t Done = 0; Ok && Done < Bytes.size();) {
    // At most 1 GiB per call, since WriteFile takes a 32-bit length. A call that writes zero bytes
    // ends the loop as a failure rather than repeating forever.
    const DWORD Chunk = DWORD(std::min<size_t>(Bytes.size() - Done, 1u << 30));
    DWORD Written = 0;
    if (!WriteFile(Out, Bytes.data() + Done, Chunk, &Written, nullptr) || Written == 0) Ok = false;
    else Done += Written;
  }
  Ok = Ok && FlushFileBuffers(Out);
  CloseHandle(Out);
  if (Ok) Ok = MoveFileExW(WidePtr(Temp), WidePtr(Path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!Ok) DeleteFileW(WidePtr(Temp));
  return Ok;
}

// Returns CannotOpen for a missing path, a folder or a reparse point, then opens the file
// exclusively. It overwrites the file's whole length three times, each pass repeating one
// 4096-byte block filled by Fill, and flushes after every pass. The file is deleted only when all
// passes succeed; otherwise the result is Failed and the file remains.
TWipeResult WipeAndDeleteFile(const String& Path, const std::function<void(uint8_t*, size_t)>& Fill) {
  const DWORD Attr = GetFileAttributesW(WidePtr(Path));
  if (Attr == INVALID_FILE_ATTRIBUTES || (Attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return TWipeResult::CannotOpen;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, should the path have
  // become a link after the check above.
  HANDLE F = CreateFileW(WidePtr(Path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (F == INVALID_HANDLE_VALUE) return TWipeResult::CannotOpen;
  LARGE_INTEGER Size{};
  bool Ok = GetFileSizeEx(F, &Size) != 0;
  uint8_t Block[4096];
  for (int Pass = 0; Ok && Pass < 3; ++Pass) {
    Fill(Block, sizeof Block);
    LARGE_INTEGER Zero{};
    Ok = SetFilePointerEx(F, Zero, nullptr, FILE_BEGIN) != 0;
    for (int64_t Left = Size.QuadPart; Ok && Left > 0;) {
      // The last part is shorter: a 5000-byte file gets 4096 bytes, then 904.
      const DWORD Part = DWORD(Left < int64_t(sizeof Block) ? Left : int64_t(sizeof Block));
      DWORD Written = 0;
      Ok = WriteFile(F, Block, Part, &Written, nullptr) && Written == Part;
      Left -= Part;
    }
    Ok = Ok && FlushFileBuffers(F);
  }
  CloseHandle(F);
  if (!Ok) return TWipeResult::Failed;
  return DeleteFileW(WidePtr(Path)) ? TWipeResult::Done : TWipeResult::Failed;
}
