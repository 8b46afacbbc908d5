#include "Platform/FileOps.h"

#include "Platform/win32/WinText.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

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

void MakeWritable(const String& Path, DWORD Attr) {
  if (Attr & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(WidePtr(Path), (Attr & ~DWORD(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL);
}

bool Stopped(const std::atomic<bool>* Stop) { return Stop && Stop->load(); }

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
        All = Inner && All;
      }
      All = RemoveDirectoryW(WidePtr(Path)) && All;
    } else {
      All = DeleteFileW(WidePtr(Path)) && All;
    }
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
  const DWORD Attr = GetFileAttributesW(WidePtr(Trimmed(Path)));
  return Attr != INVALID_FILE_ATTRIBUTES && (Attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool DeleteOneFile(const String& Path) {
  const String P = Trimmed(Path);
  const DWORD Attr = GetFileAttributesW(WidePtr(P));
  if (P.empty() || Attr == INVALID_FILE_ATTRIBUTES) return false;
  if (Attr & FILE_ATTRIBUTE_DIRECTORY)
    return (Attr & FILE_ATTRIBUTE_REPARSE_POINT) && RemoveDirectoryW(WidePtr(P));
  MakeWritable(P, Attr);
  return DeleteFileW(WidePtr(P)) != 0;
}

bool DeleteTree(const String& Dir, bool RemoveDir, const std::atomic<bool>* Stop) {
  const String P = Trimmed(Dir);
  if (P.empty() || IsFilesystemRoot(P)) return false;
  const DWORD Attr = GetFileAttributesW(WidePtr(P));
  if (Attr == INVALID_FILE_ATTRIBUTES || !(Attr & FILE_ATTRIBUTE_DIRECTORY) || (Attr & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  bool Halted = false;
  const bool All = DeleteBelow(P, Stop, Halted);
  if (Halted || !RemoveDir) return All && !Halted;
  MakeWritable(P, Attr);
  return All && RemoveDirectoryW(WidePtr(P));
}

namespace {

// A new file beside Target, named Target + Tag + a suffix of its own, open for writing (Temp: its
// name); INVALID_HANDLE_VALUE when none could be made.
HANDLE CreateTemporaryBeside(const String& Target, const wchar_t* Tag, String& Temp) {
  for (int Attempt = 0; Attempt < 16; ++Attempt) {
    const std::wstring Suffix = Tag + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(Attempt);
    Temp = Target + FromWide(Suffix.c_str(), Suffix.size());
    HANDLE Out = CreateFileW(WidePtr(Temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Out != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return Out;
  }
  return INVALID_HANDLE_VALUE;
}

// Ends a write of Temp through Out: flushed, closed and moved over Dst when Ok and every step
// succeeds; otherwise Temp is removed. True when Dst holds what was written.
bool CommitTemporary(HANDLE Out, bool Ok, const String& Temp, const String& Dst) {
  Ok = Ok && FlushFileBuffers(Out);
  Ok = CloseHandle(Out) && Ok;
  if (Ok) Ok = MoveFileExW(WidePtr(Temp), WidePtr(Dst), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!Ok) DeleteFileW(WidePtr(Temp));
  return Ok;
}

}  // namespace

bool CopyFileContents(const String& From, const String& To) {
  HANDLE In = CreateFileW(WidePtr(From), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (In == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION SrcInfo{};
  bool Ok = GetFileInformationByHandle(In, &SrcInfo) && !(SrcInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  const DWORD DstAttr = GetFileAttributesW(WidePtr(To));
  if (Ok && DstAttr != INVALID_FILE_ATTRIBUTES) {
    if (DstAttr & FILE_ATTRIBUTE_DIRECTORY) Ok = false;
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
  HANDLE Out = CreateTemporaryBeside(To, L".qkcopy-", Temp);
  if (Out == INVALID_HANDLE_VALUE) {
    CloseHandle(In);
    return false;
  }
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
  CloseHandle(In);
  return CommitTemporary(Out, Ok, Temp, To);
}

bool WriteFileReplacing(const String& Path, std::string_view Bytes) {
  if (Path.empty()) return false;
  const DWORD DstAttr = GetFileAttributesW(WidePtr(Path));
  if (DstAttr != INVALID_FILE_ATTRIBUTES && (DstAttr & FILE_ATTRIBUTE_DIRECTORY)) return false;
  String Temp;
  HANDLE Out = CreateTemporaryBeside(Path, L".qktmp-", Temp);
  if (Out == INVALID_HANDLE_VALUE) return false;
  bool Ok = true;
  for (size_t Done = 0; Ok && Done < Bytes.size();) {
    const DWORD Chunk = DWORD(std::min<size_t>(Bytes.size() - Done, 1u << 30));
    DWORD Written = 0;
    if (!WriteFile(Out, Bytes.data() + Done, Chunk, &Written, nullptr) || Written == 0) Ok = false;
    else Done += Written;
  }
  return CommitTemporary(Out, Ok, Temp, Path);
}

TWipeResult WipeAndDeleteFile(const String& Path, const std::function<void(uint8_t*, size_t)>& Fill) {
  const DWORD Attr = GetFileAttributesW(WidePtr(Path));
  if (Attr == INVALID_FILE_ATTRIBUTES || (Attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return TWipeResult::CannotOpen;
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

// ---- Moving without replacing, and the recycle bin ----

namespace {

constexpr FILEOP_FLAGS QuietShellFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;

bool Exists(const String& Path) { return GetFileAttributesW(WidePtr(Path)) != INVALID_FILE_ATTRIBUTES; }

// The path the system resolves for an existing entry (links and junctions followed); empty when
// it cannot tell.
std::wstring FinalPath(const String& Path) {
  HANDLE H = CreateFileW(WidePtr(Path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (H == INVALID_HANDLE_VALUE) return {};
  std::vector<wchar_t> Buf(MAX_PATH + 1);
  DWORD Len = GetFinalPathNameByHandleW(H, Buf.data(), DWORD(Buf.size()), FILE_NAME_NORMALIZED);
  if (Len >= Buf.size()) {
    Buf.resize(Len + 1);
    Len = GetFinalPathNameByHandleW(H, Buf.data(), DWORD(Buf.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(H);
  if (Len == 0 || Len >= Buf.size()) return {};
  std::wstring R(Buf.data(), Len);
  while (!R.empty() && R.back() == L'\\') R.pop_back();
  return R;
}

// Whether the existing folder Dir is the folder Outer or lies below it, however either is named
// (junctions and links resolved). When that cannot be told, the answer is yes: a move is rather
// refused than risked.
bool IsAtOrBelow(const String& Dir, const String& Outer) {
  const std::wstring D = FinalPath(Dir), O = FinalPath(Outer);
  if (D.empty() || O.empty()) return true;
  if (D.size() < O.size()) return false;
  if (CompareStringOrdinal(D.c_str(), int(O.size()), O.c_str(), int(O.size()), TRUE) != CSTR_EQUAL) return false;
  return D.size() == O.size() || D[O.size()] == L'\\';
}

// A list of one path for the shell's file operations, which end a list with an empty name.
std::wstring ShellPathList(const String& Path) {
  std::wstring L(WidePtr(Path));
  L.push_back(L'\0');
  return L;  // c_str() adds the second null
}

// Hears the shell before each delete and refuses every one that would not go to the recycle bin.
// COM interfaces have no virtual destructor: objects end through Release, never through delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class TRecycleOnlySink final : public IFileOperationProgressSink {
public:
  bool Refused() const { return FRefused; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override {
    if (!Out) return E_POINTER;
    if (IsEqualIID(Iid, IID_IUnknown) || IsEqualIID(Iid, IID_IFileOperationProgressSink)) {
      *Out = static_cast<IFileOperationProgressSink*>(this);
      AddRef();
      return S_OK;
    }
    *Out = nullptr;
    return E_NOINTERFACE;
  }
  // The sink lives on the stack of the one operation it serves.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD Flags, IShellItem*) override {
    if (Flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) return S_OK;
    FRefused = true;
    return E_ABORT;
  }

  HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
  bool FRefused = false;
};
#pragma GCC diagnostic pop

enum class TRecycle : uint8_t { Done, Refused, Unavailable };

// Recycles through the shell's file operation object (Windows Vista and later), whose sink
// refuses a delete that would not be recycled. Runs in a single-threaded apartment of its own,
// which the object needs, whatever the caller's thread has chosen.
TRecycle RecycleWithFileOperation(const String& Path) {
  TRecycle Result = TRecycle::Unavailable;
  std::thread([&] {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) return;
    IFileOperation* Op = nullptr;
    IShellItem* Item = nullptr;
    TRecycleOnlySink Sink;
    DWORD Cookie = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation,
                                   reinterpret_cast<void**>(&Op))) &&
        SUCCEEDED(Op->SetOperationFlags(QuietShellFlags)) &&
        SUCCEEDED(SHCreateItemFromParsingName(WidePtr(Path), nullptr, IID_IShellItem, reinterpret_cast<void**>(&Item))) &&
        SUCCEEDED(Op->Advise(&Sink, &Cookie))) {
      const HRESULT Delete = Op->DeleteItem(Item, nullptr);
      if (Delete != E_NOTIMPL) {
        BOOL Aborted = FALSE;
        const HRESULT Done = SUCCEEDED(Delete) ? Op->PerformOperations() : Delete;
        if (Done != E_NOTIMPL) {
          const bool Ok = SUCCEEDED(Done) && SUCCEEDED(Op->GetAnyOperationsAborted(&Aborted)) && !Aborted &&
                          !Sink.Refused() && !Exists(Path);
          Result = Ok ? TRecycle::Done : TRecycle::Refused;
        }
      }
      Op->Unadvise(Cookie);
    }
    if (Item) Item->Release();
    if (Op) Op->Release();
    CoUninitialize();
  }).join();
  return Result;
}

}  // namespace

bool IsFolderAtOrBelow(const String& Dir, const String& Outer) {
  const DWORD Attr = GetFileAttributesW(WidePtr(Trimmed(Outer)));
  if (Attr == INVALID_FILE_ATTRIBUTES || !(Attr & FILE_ATTRIBUTE_DIRECTORY) || (Attr & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return IsAtOrBelow(Trimmed(Dir), Trimmed(Outer));
}

bool MoveToTrash(const String& Path) {
  const String P = Trimmed(Path);
  if (P.empty() || !Exists(P) || IsFilesystemRoot(P)) return false;
  switch (RecycleWithFileOperation(P)) {
    case TRecycle::Done: return true;
    case TRecycle::Refused: return false;
    case TRecycle::Unavailable: break;
  }
  // The older shell operation (and Wine's, whose file operation object does not delete) deletes
  // silently what it cannot recycle: it gets the item only where the drive has a recycle bin.
  SHQUERYRBINFO Bin{};
  Bin.cbSize = sizeof Bin;
  if (FAILED(SHQueryRecycleBinW(WidePtr(P), &Bin))) return false;
  const std::wstring From = ShellPathList(P);
  SHFILEOPSTRUCTW Op{};
  Op.wFunc = FO_DELETE;
  Op.pFrom = From.c_str();
  Op.fFlags = QuietShellFlags;
  return SHFileOperationW(&Op) == 0 && !Op.fAnyOperationsAborted && !Exists(P);
}

bool MoveWithoutReplacing(const String& Path, const String& Target) {
  const String From = Trimmed(Path), To = Trimmed(Target);
  const DWORD Attr = GetFileAttributesW(WidePtr(From));
  if (From.empty() || To.empty() || Attr == INVALID_FILE_ATTRIBUTES || Exists(To)) return false;
  const size_t Cut = To.find_last_of(u"\\/");
  if (Cut == String::npos) return false;
  const String ToDir = Cut <= 2 ? To.substr(0, Cut + 1) : To.substr(0, Cut);  // "C:\" keeps its separator
  // A junction or folder link moves as itself; a real folder never into itself.
  if (IsFolderAtOrBelow(ToDir, From)) return false;
  const std::wstring FromList = ShellPathList(From), ToList = ShellPathList(To);
  SHFILEOPSTRUCTW Op{};
  Op.wFunc = FO_MOVE;
  Op.pFrom = FromList.c_str();
  Op.pTo = ToList.c_str();
  // Should an entry of that name appear meanwhile, the shell is to pick another name, never to
  // replace it.
  Op.fFlags = QuietShellFlags | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMMKDIR;
  return SHFileOperationW(&Op) == 0 && !Op.fAnyOperationsAborted && !Exists(From) && Exists(To);
}
