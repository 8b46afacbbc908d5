/*
 * File removal, copying and whole-file replacement on POSIX. Deletion works through open folder
 * descriptors with the *at calls, so a link is removed itself and never entered. DeleteTree
 * refuses filesystem roots and can be halted between entries by a shared stop flag. Copies and
 * replacements write a uniquely named file beside the target, flush it and rename it over the
 * target, so readers see the old or the complete new content. WipeAndDeleteFile overwrites a file
 * three times before unlinking it.
 */
#include "Platform/FileOps.h"

#include "Runtime/SysString.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Owns one descriptor and closes it when destroyed. It cannot be copied, so two owners never close
// one descriptor. Callers that need close's result take it back by setting Fd to -1.
struct TFd {
  int Fd = -1;
  explicit TFd(int F) : Fd(F) {}
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
};

// Trailing slashes are dropped, but "/" stays. Without this, lstat of "link/" would follow the
// link.
std::string Trimmed(const String& Path) {
  std::string P = ToUtf8(Path);
  while (P.size() > 1 && P.back() == '/') P.pop_back();
  return P;
}

// A null Stop never stops.
bool Stopped(const std::atomic<bool>* Stop) { return Stop && Stop->load(); }

// Deletes the entries of the open folder DirFd, never following a link. False when something
// stayed or the stop came.
bool DeleteBelow(int DirFd, const std::atomic<bool>* Stop, bool& Halted) {
  std::vector<std::string> Names;
  {
    // fdopendir takes over the descriptor it is given, so a duplicate is used and DirFd stays
    // open. Names are all read before any is deleted.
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
  }
  bool All = true;
  for (const std::string& Name : Names) {
    struct stat S {};
    // AT_SYMLINK_NOFOLLOW makes a link to a folder count as a non-folder, so the link itself is
    // unlinked.
    if (fstatat(DirFd, Name.c_str(), &S, AT_SYMLINK_NOFOLLOW) != 0) {
      All = false;
    } else if (S_ISDIR(S.st_mode)) {
      // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry is no longer a plain folder.
      TFd Sub(openat(DirFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (Sub.Fd < 0) {
        All = false;
      } else {
        // Removing entries needs owner write and search on the folder. Owner rwx is added and
        // other bits are kept, so 0555 becomes 0755.
        if ((S.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR)) fchmod(Sub.Fd, (S.st_mode & 07777) | S_IRWXU);
        const bool Inner = DeleteBelow(Sub.Fd, Stop, Halted);
        // A stop seen in a subfolder unwinds every level at once, removing nothing more.
        if (Halted) return false;
        // A folder is removed only when everything in it went, and All keeps any earlier failure.
        All = Inner && unlinkat(DirFd, Name.c_str(), AT_REMOVEDIR) == 0 && All;
      }
    } else if (unlinkat(DirFd, Name.c_str(), 0) != 0) {
      All = false;
    }
    // The stop is checked after each entry, so at most one more entry is handled once it is set.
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
  // A folder is a root when its parent lies on another device (a mount point), or when ".." is the
  // folder itself ("/", read as "//..").
  return S.st_dev != Parent.st_dev || S.st_ino == Parent.st_ino;
}

bool IsLink(const String& Path) {
  struct stat S {};
  return lstat(Trimmed(Path).c_str(), &S) == 0 && S_ISLNK(S.st_mode);
}

bool DeleteOneFile(const String& Path) {
  const std::string P = Trimmed(Path);
  struct stat S {};
  // Folders are refused; a link is unlinked itself, never its target.
  if (P.empty() || lstat(P.c_str(), &S) != 0 || S_ISDIR(S.st_mode)) return false;
  return unlink(P.c_str()) == 0;
}

bool DeleteTree(const String& Dir, bool RemoveDir, const std::atomic<bool>* Stop) {
  const std::string P = Trimmed(Dir);
  // Empty paths, mount points and "/" are never emptied.
  if (P.empty() || IsFilesystemRoot(Dir)) return false;
  // O_NOFOLLOW makes a link named as Dir fail rather than empty its target.
  TFd D(open(P.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (D.Fd < 0) return false;  // missing, no folder, or a link
  struct stat S {};
  if (fstat(D.Fd, &S) == 0 && (S.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
    fchmod(D.Fd, (S.st_mode & 07777) | S_IRWXU);
  bool Halted = false;
  const bool All = DeleteBelow(D.Fd, Stop, Halted);
  // With RemoveDir false, or after a stop, the folder stays. The result is true only when every
  // entry went and no stop came.
  if (Halted || !RemoveDir) return All && !Halted;
  return All && rmdir(P.c_str()) == 0;
}

bool CopyFileContents(const String& From, const String& To) {
  const std::string Src = ToUtf8(From), Dst = ToUtf8(To);
  TFd In(open(Src.c_str(), O_RDONLY | O_CLOEXEC));
  if (In.Fd < 0) return false;
  struct stat SrcStat {}, DstStat {};
  if (fstat(In.Fd, &SrcStat) != 0 || S_ISDIR(SrcStat.st_mode)) return false;
  // A folder as target, or the source itself under any name (same device and inode), is refused.
  if (stat(Dst.c_str(), &DstStat) == 0 &&
      (S_ISDIR(DstStat.st_mode) || (DstStat.st_dev == SrcStat.st_dev && DstStat.st_ino == SrcStat.st_ino)))
    return false;
  // mkostemp replaces the six X's with unique characters and creates the file exclusively with
  // mode 0600.
  std::string Temp = Dst + ".qkcopy-XXXXXX";
  TFd Out(mkostemp(Temp.data(), O_CLOEXEC));
  if (Out.Fd < 0) return false;
  bool Ok = true;
  std::vector<char> Buf(65536);
  for (;;) {
    const ssize_t N = read(In.Fd, Buf.data(), Buf.size());
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      // A read of 0 is end of file and succeeds; a negative read fails the copy.
      Ok = N == 0;
      break;
    }
    for (ssize_t Done = 0; Ok && Done < N;) {
      const ssize_t W = write(Out.Fd, Buf.data() + Done, size_t(N - Done));
      if (W < 0 && errno == EINTR) continue;
      if (W <= 0) Ok = false;
      else Done += W;
    }
    if (!Ok) break;
  }
  // The source's rwx bits are applied without setuid, setgid or sticky. fsync puts the data on
  // disk before the rename points the name at it.
  Ok = Ok && fchmod(Out.Fd, SrcStat.st_mode & 0777) == 0 && fsync(Out.Fd) == 0;
  const int OutFd = Out.Fd;
  Out.Fd = -1;
  // close's own result counts, since a late write error can show only there.
  Ok = close(OutFd) == 0 && Ok;
  if (Ok) Ok = rename(Temp.c_str(), Dst.c_str()) == 0;
  // On any failure the temporary file is removed and the target is untouched.
  if (!Ok) unlink(Temp.c_str());
  return Ok;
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
    // The pid and a process-wide counter make the name. A taken name (EEXIST) just tries the next
    // one, up to 16; any other error gives up.
    Temp = Dst + ".qktmp-" + std::to_string(getpid()) + "-" + std::to_string(Counter++);
    // 0666 is reduced by the umask for a new file.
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
  // A replaced file keeps its own permission bits.
  if (Ok && Existed) Ok = fchmod(Out.Fd, DstStat.st_mode & 07777) == 0;
  Ok = Ok && fsync(Out.Fd) == 0;
  const int OutFd = Out.Fd;
  Out.Fd = -1;
  Ok = close(OutFd) == 0 && Ok;
  if (Ok) Ok = rename(Temp.c_str(), Dst.c_str()) == 0;
  if (!Ok) unlink(Temp.c_str());
  return Ok;
}

TWipeResult WipeAndDeleteFile(const String& Path, const std::function<void(uint8_t*, size_t)>& Fill) {
  const std::string P = ToUtf8(Path);
  // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a FIFO from blocking the open.
  TFd F(open(P.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (F.Fd < 0) return TWipeResult::CannotOpen;
  struct stat S {};
  if (fstat(F.Fd, &S) != 0 || !S_ISREG(S.st_mode)) return TWipeResult::CannotOpen;
  const uint64_t Size = uint64_t(S.st_size);
  uint8_t Block[4096];
  for (int Pass = 0; Pass < 3; ++Pass) {
    // Fill runs once per pass, and that one block is repeated over the whole file.
    Fill(Block, sizeof Block);
    for (uint64_t Pos = 0; Pos < Size;) {
      // The last piece is shorter: a 5000-byte file takes 4096 bytes, then 904.
      const size_t Part = size_t(Size - Pos < sizeof Block ? Size - Pos : sizeof Block);
      const ssize_t W = pwrite(F.Fd, Block, Part, off_t(Pos));
      if (W < 0 && errno == EINTR) continue;
      if (W <= 0) return TWipeResult::Failed;
      Pos += uint64_t(W);
    }
    // Each pass is flushed to the device before the next one overwrites it.
    if (fsync(F.Fd) != 0) return TWipeResult::Failed;
  }
  // Closed before unlinking; the result depends only on the unlink.
  close(F.Fd);
  F.Fd = -1;
  return unlink(P.c_str()) == 0 ? TWipeResult::Done : TWipeResult::Failed;
}
