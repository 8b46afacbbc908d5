#include "Platform/FileOps.h"

#include "Platform/FileSystem.h"
#include "Runtime/SysString.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TFd {
  int Fd = -1;
  explicit TFd(int F) : Fd(F) {}
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
};

std::string Trimmed(const String& Path) {
  std::string P = ToUtf8(Path);
  while (P.size() > 1 && P.back() == '/') P.pop_back();
  return P;
}

bool Stopped(const std::atomic<bool>* Stop) { return Stop && Stop->load(); }

// The names in the open folder DirFd, without "." and "..".
bool ListNames(int DirFd, std::vector<std::string>& Names) {
  const int ListFd = dup(DirFd);
  if (ListFd < 0) return false;
  DIR* D = fdopendir(ListFd);
  if (!D) {
    close(ListFd);
    return false;
  }
  while (dirent* E = readdir(D))
    if (std::string N = E->d_name; N != "." && N != "..") Names.push_back(std::move(N));
  closedir(D);
  return true;
}

// Makes an open folder writable and searchable for its owner, so that what it holds can go.
void MakeFolderWritable(int Fd, mode_t Mode) {
  if ((Mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR)) fchmod(Fd, (Mode & 07777) | S_IRWXU);
}

bool WriteAll(int Fd, const char* Data, size_t Size) {
  for (size_t Done = 0; Done < Size;) {
    const ssize_t W = write(Fd, Data + Done, Size - Done);
    if (W < 0 && errno == EINTR) continue;
    if (W <= 0) return false;
    Done += size_t(W);
  }
  return true;
}

// Copies what is left to read of In to Out; false on any read or write error.
bool CopyBytes(int In, int Out) {
  std::vector<char> Buf(65536);
  for (;;) {
    const ssize_t N = read(In, Buf.data(), Buf.size());
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return N == 0;
    if (!WriteAll(Out, Buf.data(), size_t(N))) return false;
  }
}

// Deletes the entries of the open folder DirFd, never following a link. False when something
// stayed or the stop came.
bool DeleteBelow(int DirFd, const std::atomic<bool>* Stop, bool& Halted) {
  std::vector<std::string> Names;
  if (!ListNames(DirFd, Names)) return false;
  bool All = true;
  for (const std::string& Name : Names) {
    struct stat S {};
    if (fstatat(DirFd, Name.c_str(), &S, AT_SYMLINK_NOFOLLOW) != 0) {
      All = false;
    } else if (S_ISDIR(S.st_mode)) {
      TFd Sub(openat(DirFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (Sub.Fd < 0) {
        All = false;
      } else {
        MakeFolderWritable(Sub.Fd, S.st_mode);
        const bool Inner = DeleteBelow(Sub.Fd, Stop, Halted);
        if (Halted) return false;
        All = Inner && unlinkat(DirFd, Name.c_str(), AT_REMOVEDIR) == 0 && All;
      }
    } else if (unlinkat(DirFd, Name.c_str(), 0) != 0) {
      All = false;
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
  const std::string P = Trimmed(Path);
  if (P.empty()) return false;
  struct stat S {}, Parent {};
  if (lstat(P.c_str(), &S) != 0 || !S_ISDIR(S.st_mode)) return false;
  if (stat((P + "/..").c_str(), &Parent) != 0) return false;
  return S.st_dev != Parent.st_dev || S.st_ino == Parent.st_ino;
}

bool IsLink(const String& Path) {
  struct stat S {};
  return lstat(Trimmed(Path).c_str(), &S) == 0 && S_ISLNK(S.st_mode);
}

bool DeleteOneFile(const String& Path) {
  const std::string P = Trimmed(Path);
  struct stat S {};
  if (P.empty() || lstat(P.c_str(), &S) != 0 || S_ISDIR(S.st_mode)) return false;
  return unlink(P.c_str()) == 0;
}

bool DeleteTree(const String& Dir, bool RemoveDir, const std::atomic<bool>* Stop) {
  const std::string P = Trimmed(Dir);
  if (P.empty() || IsFilesystemRoot(Dir)) return false;
  TFd D(open(P.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (D.Fd < 0) return false;  // missing, no folder, or a link
  struct stat S {};
  if (fstat(D.Fd, &S) == 0) MakeFolderWritable(D.Fd, S.st_mode);
  bool Halted = false;
  const bool All = DeleteBelow(D.Fd, Stop, Halted);
  if (Halted || !RemoveDir) return All && !Halted;
  return All && rmdir(P.c_str()) == 0;
}

// Ends a write of Temp through Out: flushed to the disk, closed and renamed over Dst when Ok and
// every step succeeds; otherwise Temp is removed. True when Dst holds what was written.
bool CommitTemporary(TFd& Out, bool Ok, const std::string& Temp, const std::string& Dst) {
  Ok = Ok && fsync(Out.Fd) == 0;
  const int OutFd = Out.Fd;
  Out.Fd = -1;
  Ok = close(OutFd) == 0 && Ok;
  if (Ok) Ok = rename(Temp.c_str(), Dst.c_str()) == 0;
  if (!Ok) unlink(Temp.c_str());
  return Ok;
}

bool CopyFileContents(const String& From, const String& To) {
  const std::string Src = ToUtf8(From), Dst = ToUtf8(To);
  TFd In(open(Src.c_str(), O_RDONLY | O_CLOEXEC));
  if (In.Fd < 0) return false;
  struct stat SrcStat {}, DstStat {};
  if (fstat(In.Fd, &SrcStat) != 0 || S_ISDIR(SrcStat.st_mode)) return false;
  if (stat(Dst.c_str(), &DstStat) == 0 &&
      (S_ISDIR(DstStat.st_mode) || (DstStat.st_dev == SrcStat.st_dev && DstStat.st_ino == SrcStat.st_ino)))
    return false;
  std::string Temp = Dst + ".qkcopy-XXXXXX";
  TFd Out(mkostemp(Temp.data(), O_CLOEXEC));
  if (Out.Fd < 0) return false;
  bool Ok = CopyBytes(In.Fd, Out.Fd);
  Ok = Ok && fchmod(Out.Fd, SrcStat.st_mode & 0777) == 0;
  return CommitTemporary(Out, Ok, Temp, Dst);
}

bool WriteFileReplacing(const String& Path, std::string_view Bytes) {
  const std::string Dst = ToUtf8(Path);
  if (Dst.empty()) return false;
  struct stat DstStat {};
  const bool Existed = stat(Dst.c_str(), &DstStat) == 0;
  if (Existed && S_ISDIR(DstStat.st_mode)) return false;
  // A name of our own beside the target, created new so that the umask gives a new file its
  // permissions; a replaced file keeps its own.
  static std::atomic<unsigned> Counter{0};
  std::string Temp;
  TFd Out(-1);
  for (int Attempt = 0; Attempt < 16 && Out.Fd < 0; ++Attempt) {
    Temp = Dst + ".qktmp-" + std::to_string(getpid()) + "-" + std::to_string(Counter++);
    Out.Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Out.Fd < 0 && errno != EEXIST) return false;
  }
  if (Out.Fd < 0) return false;
  bool Ok = true;
  for (size_t Done = 0; Ok && Done < Bytes.size();) {
    const ssize_t W = write(Out.Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (W < 0 && errno == EINTR) continue;
    if (W <= 0) Ok = false;
    else Done += size_t(W);
  }
  if (Ok && Existed) Ok = fchmod(Out.Fd, DstStat.st_mode & 07777) == 0;
  return CommitTemporary(Out, Ok, Temp, Dst);
}

TWipeResult WipeAndDeleteFile(const String& Path, const std::function<void(uint8_t*, size_t)>& Fill) {
  const std::string P = ToUtf8(Path);
  TFd F(open(P.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (F.Fd < 0) return TWipeResult::CannotOpen;
  struct stat S {};
  if (fstat(F.Fd, &S) != 0 || !S_ISREG(S.st_mode)) return TWipeResult::CannotOpen;
  const uint64_t Size = uint64_t(S.st_size);
  uint8_t Block[4096];
  for (int Pass = 0; Pass < 3; ++Pass) {
    Fill(Block, sizeof Block);
    for (uint64_t Pos = 0; Pos < Size;) {
      const size_t Part = size_t(Size - Pos < sizeof Block ? Size - Pos : sizeof Block);
      const ssize_t W = pwrite(F.Fd, Block, Part, off_t(Pos));
      if (W < 0 && errno == EINTR) continue;
      if (W <= 0) return TWipeResult::Failed;
      Pos += uint64_t(W);
    }
    if (fsync(F.Fd) != 0) return TWipeResult::Failed;
  }
  close(F.Fd);
  F.Fd = -1;
  return unlink(P.c_str()) == 0 ? TWipeResult::Done : TWipeResult::Failed;
}

// ---- Moving without replacing, and the trash ----

namespace {

constexpr int NoFollow = AT_SYMLINK_NOFOLLOW;
constexpr const char* TrashInfoExtension = ".trashinfo";
// Further names tried for an entry of the trash ("name.2", "name.3", ...) before giving up.
constexpr unsigned MaxTrashNames = 100000;

bool SameEntry(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// Splits a full path into its folder and the entry's name.
bool SplitPath(const std::string& Path, std::string& Dir, std::string& Name) {
  const size_t Slash = Path.rfind('/');
  if (Path.empty() || Path[0] != '/' || Slash == std::string::npos) return false;
  Name = Path.substr(Slash + 1);
  Dir = Slash == 0 ? std::string("/") : Path.substr(0, Slash);
  return !Name.empty() && Name != "." && Name != "..";
}

int OpenFolder(int At, const char* Name, bool FollowLink) {
  return openat(At, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (FollowLink ? 0 : O_NOFOLLOW));
}

// Whether the open folder Dir is the folder Outer or lies below it, climbing through ".." as the
// system resolves it (so links, bind mounts and other names of the same folder count as well).
// When the climb cannot be made, the answer is yes: a move is rather refused than risked.
bool IsAtOrBelow(int Dir, const struct stat& Outer) {
  TFd Cur(dup(Dir));
  for (int Depth = 0; Cur.Fd >= 0 && Depth < PATH_MAX; ++Depth) {
    struct stat S {}, Up {};
    if (fstat(Cur.Fd, &S) != 0) return true;
    if (SameEntry(S, Outer)) return true;
    TFd Parent(OpenFolder(Cur.Fd, "..", true));
    if (Parent.Fd < 0 || fstat(Parent.Fd, &Up) != 0) return true;
    if (SameEntry(Up, S)) return false;  // the root
    std::swap(Cur.Fd, Parent.Fd);
  }
  return true;
}

// Renames an entry to a name that must be free. Filesystems that cannot rename without replacing
// take a hard link instead, which likewise fails on a taken name; a folder, which cannot be
// linked, is renamed there after a check.
bool RenameNoReplace(int FromDir, const char* From, int ToDir, const char* To) {
  if (renameat2(FromDir, From, ToDir, To, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  struct stat S {};
  if (fstatat(FromDir, From, &S, NoFollow) != 0) return false;
  if (!S_ISDIR(S.st_mode)) {
    if (linkat(FromDir, From, ToDir, To, 0) == 0) {
      if (unlinkat(FromDir, From, 0) == 0) return true;
      const int Error = errno;
      unlinkat(ToDir, To, 0);
      errno = Error;
      return false;
    }
    if (errno == EEXIST || errno == EXDEV) return false;
  }
  if (fstatat(ToDir, To, &S, NoFollow) == 0) {
    errno = EEXIST;
    return false;
  }
  return renameat(FromDir, From, ToDir, To) == 0;
}

// Reads up to Buf.size() bytes at Pos; fewer only at the end of the file, -1 on an error.
ssize_t ReadAt(int Fd, std::vector<char>& Buf, off_t Pos) {
  size_t Done = 0;
  while (Done < Buf.size()) {
    const ssize_t N = pread(Fd, Buf.data() + Done, Buf.size() - Done, Pos + off_t(Done));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return -1;
    if (N == 0) break;
    Done += size_t(N);
  }
  return ssize_t(Done);
}

bool SameBytes(int A, int B) {
  std::vector<char> X(65536), Y(65536);
  for (off_t Pos = 0;;) {
    const ssize_t N = ReadAt(A, X, Pos), M = ReadAt(B, Y, Pos);
    if (N < 0 || N != M || std::memcmp(X.data(), Y.data(), size_t(N)) != 0) return false;
    if (N == 0) return true;
    Pos += N;
  }
}

// Removes the entry Name of the folder Dir with everything in it, never following a link.
void RemoveEntryAt(int Dir, const char* Name) {
  struct stat S {};
  if (fstatat(Dir, Name, &S, NoFollow) != 0) return;
  if (!S_ISDIR(S.st_mode)) {
    unlinkat(Dir, Name, 0);
    return;
  }
  TFd Sub(OpenFolder(Dir, Name, false));
  if (Sub.Fd < 0) return;
  MakeFolderWritable(Sub.Fd, S.st_mode);
  bool Halted = false;
  DeleteBelow(Sub.Fd, nullptr, Halted);
  unlinkat(Dir, Name, AT_REMOVEDIR);
}

bool CopyEntry(int SrcDir, const char* Name, int DstDir, const char* DstName, bool& Made);

bool CopyRegularFile(int SrcDir, const char* Name, int DstDir, const char* DstName, const struct stat& S,
                     bool& Made) {
  TFd In(openat(SrcDir, Name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (In.Fd < 0) return false;
  TFd Out(openat(DstDir, DstName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (Out.Fd < 0) return false;
  Made = true;
  const struct timespec Times[2] = {S.st_atim, S.st_mtim};
  struct stat Copied {};
  return CopyBytes(In.Fd, Out.Fd) && fchmod(Out.Fd, S.st_mode & 07777) == 0 && futimens(Out.Fd, Times) == 0 &&
         fsync(Out.Fd) == 0 && fstat(Out.Fd, &Copied) == 0 && Copied.st_size == S.st_size && SameBytes(In.Fd, Out.Fd);
}

bool CopyFolder(int SrcDir, const char* Name, int DstDir, const char* DstName, const struct stat& S, bool& Made) {
  TFd Src(OpenFolder(SrcDir, Name, false));
  if (Src.Fd < 0 || mkdirat(DstDir, DstName, 0700) != 0) return false;
  Made = true;
  TFd Dst(OpenFolder(DstDir, DstName, false));
  std::vector<std::string> Names;
  if (Dst.Fd < 0 || !ListNames(Src.Fd, Names)) return false;
  for (const std::string& N : Names) {
    bool Inner = false;
    if (!CopyEntry(Src.Fd, N.c_str(), Dst.Fd, N.c_str(), Inner)) return false;
  }
  const struct timespec Times[2] = {S.st_atim, S.st_mtim};
  return fchmod(Dst.Fd, S.st_mode & 07777) == 0 && futimens(Dst.Fd, Times) == 0 && fsync(Dst.Fd) == 0;
}

bool CopyLink(int SrcDir, const char* Name, int DstDir, const char* DstName, const struct stat& S, bool& Made) {
  std::vector<char> Target(size_t(S.st_size > 0 ? S.st_size : PATH_MAX) + 1), Copied(Target.size());
  const ssize_t N = readlinkat(SrcDir, Name, Target.data(), Target.size());
  if (N < 0 || size_t(N) >= Target.size()) return false;
  Target[size_t(N)] = '\0';
  if (symlinkat(Target.data(), DstDir, DstName) != 0) return false;
  Made = true;
  const struct timespec Times[2] = {S.st_atim, S.st_mtim};
  utimensat(DstDir, DstName, Times, NoFollow);  // a link's own times matter to no one
  return readlinkat(DstDir, DstName, Copied.data(), Copied.size()) == N &&
         std::memcmp(Target.data(), Copied.data(), size_t(N)) == 0;
}

// Copies the entry Name of the folder SrcDir, whatever it is, to the new entry DstName of DstDir:
// a folder with everything in it, a link as a link, and each file read back and compared with its
// original. Made tells whether DstName was created (and so must be removed after a failure).
bool CopyEntry(int SrcDir, const char* Name, int DstDir, const char* DstName, bool& Made) {
  Made = false;
  struct stat S {};
  if (fstatat(SrcDir, Name, &S, NoFollow) != 0) return false;
  switch (S.st_mode & S_IFMT) {
    case S_IFREG: return CopyRegularFile(SrcDir, Name, DstDir, DstName, S, Made);
    case S_IFDIR: return CopyFolder(SrcDir, Name, DstDir, DstName, S, Made);
    case S_IFLNK: return CopyLink(SrcDir, Name, DstDir, DstName, S, Made);
    case S_IFIFO:
      Made = mkfifoat(DstDir, DstName, S.st_mode & 07777) == 0;
      return Made;
    default: errno = ENOTSUP; return false;  // devices and sockets are not carried across
  }
}

// Deletes from SrcDir what the checked copy in CopyDir holds, entry by entry. An entry that was
// added to a folder after it was copied stays, and so does its folder; a file whose size or
// last-write time changed after it was copied stays as well (the time compared to the second,
// for filesystems that keep coarser times). True when all of Name is gone.
bool DeleteCopied(int SrcDir, const char* Name, int CopyDir, const char* CopyName) {
  struct stat S {}, C {};
  if (fstatat(SrcDir, Name, &S, NoFollow) != 0 || fstatat(CopyDir, CopyName, &C, NoFollow) != 0) return false;
  if ((S.st_mode & S_IFMT) != (C.st_mode & S_IFMT)) return false;
  if (S_ISDIR(S.st_mode)) {
    TFd Src(OpenFolder(SrcDir, Name, false)), Copy(OpenFolder(CopyDir, CopyName, false));
    std::vector<std::string> Names;
    if (Src.Fd < 0 || Copy.Fd < 0 || !ListNames(Copy.Fd, Names)) return false;
    MakeFolderWritable(Src.Fd, S.st_mode);
    bool All = true;
    for (const std::string& N : Names) All = DeleteCopied(Src.Fd, N.c_str(), Copy.Fd, N.c_str()) && All;
    return All && unlinkat(SrcDir, Name, AT_REMOVEDIR) == 0;
  }
  if (S_ISREG(S.st_mode) && (S.st_size != C.st_size || S.st_mtim.tv_sec - C.st_mtim.tv_sec > 2 ||
                             S.st_mtim.tv_sec < C.st_mtim.tv_sec))
    return false;
  return unlinkat(SrcDir, Name, 0) == 0;
}

enum class TMove : uint8_t {
  Moved,   // at its new name, gone from the old one
  Taken,   // the new name is taken; nothing happened
  Failed,  // nothing happened
  Copied,  // a complete, checked copy is at the new name, but the original could not all go
};

TMove MoveEntry(int FromDir, const char* Name, int ToDir, const char* ToName) {
  struct stat S {};
  if (fstatat(FromDir, Name, &S, NoFollow) != 0) return TMove::Failed;
  if (S_ISDIR(S.st_mode) && IsAtOrBelow(ToDir, S)) return TMove::Failed;  // a folder into itself
  if (RenameNoReplace(FromDir, Name, ToDir, ToName)) return TMove::Moved;
  if (errno == EEXIST || errno == ENOTEMPTY) return TMove::Taken;
  if (errno != EXDEV) return TMove::Failed;
  // Another filesystem: copy, check, and only then delete the original.
  bool Made = false;
  if (!CopyEntry(FromDir, Name, ToDir, ToName, Made)) {
    const bool Taken = !Made && errno == EEXIST;
    if (Made) RemoveEntryAt(ToDir, ToName);
    return Taken ? TMove::Taken : TMove::Failed;
  }
  return DeleteCopied(FromDir, Name, ToDir, ToName) ? TMove::Moved : TMove::Copied;
}

// Creates the folder and its missing parents, each readable by its owner only.
bool MakeFolders(const std::string& Path) {
  for (size_t Slash = Path.find('/', 1);; Slash = Path.find('/', Slash + 1)) {
    const std::string Part = Path.substr(0, Slash);
    if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (Slash == std::string::npos) break;
  }
  struct stat S {};
  return stat(Path.c_str(), &S) == 0 && S_ISDIR(S.st_mode);
}

// A path as the trash records it: every byte but the unreserved characters of a URI and "/" as
// %XX.
std::string TrashPathText(const std::string& Path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string R;
  for (const unsigned char C : Path) {
    if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || std::strchr("-._~/", C)) {
      R += char(C);
    } else {
      R += '%';
      R += Hex[C >> 4];
      R += Hex[C & 15];
    }
  }
  return R;
}

// The local time as the trash records it: 2026-12-13T03:14:16.
std::string TrashDateText() {
  const time_t Now = time(nullptr);
  struct tm Local {};
  char Buf[32] = {};
  if (!localtime_r(&Now, &Local) || strftime(Buf, sizeof Buf, "%Y-%m-%dT%H:%M:%S", &Local) == 0) return {};
  return Buf;
}

// The N-th name tried in the trash for an entry called Name: Name itself, then "Name.2", ...;
// shortened (never inside a UTF-8 character) where its record's name would pass the longest
// name the filesystem takes.
std::string TrashEntryName(const std::string& Name, unsigned N) {
  const std::string Suffix = N <= 1 ? std::string() : "." + std::to_string(N);
  const size_t Room = NAME_MAX - std::strlen(TrashInfoExtension) - Suffix.size();
  std::string Base = Name;
  if (Base.size() > Room) {
    size_t Cut = Room;
    while (Cut > 0 && (static_cast<unsigned char>(Base[Cut]) & 0xC0) == 0x80) --Cut;
    Base.resize(Cut);
  }
  return Base + Suffix;
}

}  // namespace

bool IsFolderAtOrBelow(const String& Dir, const String& Outer) {
  struct stat O {};
  if (lstat(Trimmed(Outer).c_str(), &O) != 0 || !S_ISDIR(O.st_mode)) return false;
  TFd D(OpenFolder(AT_FDCWD, Trimmed(Dir).c_str(), true));
  return D.Fd < 0 || IsAtOrBelow(D.Fd, O);
}

bool MoveWithoutReplacing(const String& Path, const String& Target) {
  std::string FromDir, FromName, ToDir, ToName;
  if (!SplitPath(Trimmed(Path), FromDir, FromName) || !SplitPath(Trimmed(Target), ToDir, ToName)) return false;
  TFd From(OpenFolder(AT_FDCWD, FromDir.c_str(), true)), To(OpenFolder(AT_FDCWD, ToDir.c_str(), true));
  if (From.Fd < 0 || To.Fd < 0) return false;
  return MoveEntry(From.Fd, FromName.c_str(), To.Fd, ToName.c_str()) == TMove::Moved;
}

bool MoveToTrash(const String& Path) {
  const std::string Full = Trimmed(Path);
  std::string Dir, Name;
  if (!SplitPath(Full, Dir, Name) || IsFilesystemRoot(Path)) return false;
  TFd Parent(OpenFolder(AT_FDCWD, Dir.c_str(), true));
  struct stat S {};
  if (Parent.Fd < 0 || fstatat(Parent.Fd, Name.c_str(), &S, NoFollow) != 0) return false;

  // The home trash: $XDG_DATA_HOME/Trash with the trashed entries in files/ and a record of each
  // (its original path and when it came) in info/.
  String DataHome;
  if (!QueryUserAppDataDirectory(DataHome)) return false;
  const std::string TrashDir = ToUtf8(DataHome) + "/Trash";
  if (!MakeFolders(TrashDir + "/files") || !MakeFolders(TrashDir + "/info")) return false;
  TFd Files(OpenFolder(AT_FDCWD, (TrashDir + "/files").c_str(), true));
  TFd Info(OpenFolder(AT_FDCWD, (TrashDir + "/info").c_str(), true));
  if (Files.Fd < 0 || Info.Fd < 0) return false;
  if (S_ISDIR(S.st_mode) && (IsAtOrBelow(Files.Fd, S) || IsAtOrBelow(Info.Fd, S))) return false;

  const std::string Record =
      "[Trash Info]\nPath=" + TrashPathText(Full) + "\nDeletionDate=" + TrashDateText() + "\n";
  for (unsigned N = 1; N <= MaxTrashNames; ++N) {
    // The record is made first, as a new file: its name reserves the entry's name in files/.
    const std::string Entry = TrashEntryName(Name, N);
    const std::string RecordName = Entry + TrashInfoExtension;
    TFd RecordFile(openat(Info.Fd, RecordName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (RecordFile.Fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool Written = WriteAll(RecordFile.Fd, Record.data(), Record.size()) && fsync(RecordFile.Fd) == 0;
    const int RecordFd = RecordFile.Fd;
    RecordFile.Fd = -1;
    const TMove Result =
        close(RecordFd) == 0 && Written ? MoveEntry(Parent.Fd, Name.c_str(), Files.Fd, Entry.c_str()) : TMove::Failed;
    if (Result == TMove::Moved) return true;
    // A complete copy that is in the trash keeps its record, so that it can be restored.
    if (Result == TMove::Copied) return false;
    unlinkat(Info.Fd, RecordName.c_str(), 0);
    if (Result != TMove::Taken) return false;
  }
  return false;
}
