/*
 * Gives the platform's file-information calls their Linux form. Times are read with statx and
 * written with utimensat, converted between 100-nanosecond ticks counted from 1601 and Unix
 * seconds and nanoseconds. Read-only and hidden are mapped onto the write permission bits and a
 * leading dot. Sizes, listings and folder identities come from stat calls. A file counts as in use
 * when a write lease is refused, or when a /proc scan finds a process with the same device and
 * inode open or running. Drive letters resolve through the posixdrives drive map.
 */
#include "Platform/FileInfo.h"

#include "Platform/posix/Drives.h"
#include "Runtime/SysString.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>

namespace {

// Between the file-time epoch (1601) and the Unix one (1970), in 100-nanosecond intervals.
constexpr int64_t UnixEpochTicks = 116444736000000000LL;
constexpr int64_t TicksPerSecond = 10000000;

// Nanoseconds are cut to whole ticks: tv_sec 0, tv_nsec 150 gives UnixEpochTicks + 1. tv_sec is
// 64-bit, so the product does not overflow for ordinary dates.
TFileTime TicksOf(const statx_timestamp& T) { return UnixEpochTicks + T.tv_sec * TicksPerSecond + T.tv_nsec / 100; }

// Floored division keeps tv_nsec in [0, 999999900] before 1970. For Ticks = UnixEpochTicks - 1:
// Rel is -1, Sec 0 and Rem -1, which becomes Rem 9999999 and Sec -1, so the result is tv_sec -1
// and tv_nsec 999999900.
timespec TimespecOf(TFileTime Ticks) {
  int64_t Rel = Ticks - UnixEpochTicks;
  int64_t Sec = Rel / TicksPerSecond;
  int64_t Rem = Rel % TicksPerSecond;
  if (Rem < 0) {
    Rem += TicksPerSecond;
    --Sec;
  }
  timespec Ts{};
  Ts.tv_sec = time_t(Sec);
  Ts.tv_nsec = long(Rem * 100);
  return Ts;
}

// Closes the descriptor on scope exit. A caller that closes it early sets Fd to -1 so it is not
// closed twice.
struct TFdCloser {
  int Fd;
  ~TFdCloser() {
    if (Fd >= 0) close(Fd);
  }
};

// Deleter for unique_ptr<DIR>; unique_ptr calls it only for a non-null DIR.
struct TDirCloser {
  void operator()(DIR* D) const { closedir(D); }
};

// The last name of a path, trailing "/" aside.
std::string LastName(std::string Path) {
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  // Trailing slashes go first, so "/a/b/" gives "b". A name without a slash comes back whole, and
  // "/" gives an empty name.
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// Identity is device plus inode, so a hard link or another path to the same file also matches.
bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// Whether a process of this user that we can inspect has the file open or runs it.
bool HeldByAnyProcess(const struct stat& File) {
  std::unique_ptr<DIR, TDirCloser> Proc(opendir("/proc"));
  if (!Proc) return false;
  while (dirent* E = readdir(Proc.get())) {
    // Only entries starting with a digit are process folders; "self", "sys" and the like are
    // skipped.
    if (E->d_name[0] < '0' || E->d_name[0] > '9') continue;
    const std::string Base = std::string("/proc/") + E->d_name;
    struct stat S {};
    // stat follows the exe link to the running program. Processes whose links cannot be followed
    // fail stat and are passed over.
    if (stat((Base + "/exe").c_str(), &S) == 0 && SameFile(S, File)) return true;
    std::unique_ptr<DIR, TDirCloser> Fds(opendir((Base + "/fd").c_str()));
    if (!Fds) continue;
    while (dirent* F = readdir(Fds.get())) {
      if (F->d_name[0] == '.') continue;
      // Each fd entry is a link to an open file, and stat follows it to the file itself.
      if (stat((Base + "/fd/" + F->d_name).c_str(), &S) == 0 && SameFile(S, File)) return true;
    }
  }
  return false;
}

// statfs f_type values of kernel filesystems that hold no user files; QueryWalkableDirectory
// refuses any folder on one of them.
bool PseudoFilesystem(long Type) {
  switch (static_cast<unsigned long>(Type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case 0x62656570UL:  // configfs
    case 0x65735543UL:  // fusectl
    case EFIVARFS_MAGIC:
    case 0x19800202UL:  // mqueue
    case BINFMTFS_MAGIC:
    case HUGETLBFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case AUTOFS_SUPER_MAGIC:  // entering would mount what it stands for
    case NSFS_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Times ----

bool QueryFileTimes(const String& Path, TFileTimes& Times) {
  // Reset first, so every Has flag stays false on failure and for any time statx does not report.
  Times = TFileTimes{};
  struct statx S {};
  // Flags 0 follows a final link. The kernel sets in stx_mask only the times it filled, and a
  // birth time is missing on filesystems that keep none.
  if (statx(AT_FDCWD, ToUtf8(Path).c_str(), 0, STATX_BTIME | STATX_ATIME | STATX_MTIME, &S) != 0) return false;
  if (S.stx_mask & STATX_BTIME) {
    Times.HasCreation = true;
    Times.Creation = TicksOf(S.stx_btime);
  }
  if (S.stx_mask & STATX_ATIME) {
    Times.HasLastAccess = true;
    Times.LastAccess = TicksOf(S.stx_atime);
  }
  if (S.stx_mask & STATX_MTIME) {
    Times.HasLastWrite = true;
    Times.LastWrite = TicksOf(S.stx_mtime);
  }
  return true;
}

bool SetFileTimes(const String& Path, const TFileTimes& Times) {
  const std::string P = ToUtf8(Path);
  struct stat S {};
  if (stat(P.c_str(), &S) != 0) return false;
  // A creation time fails the whole call before anything changes, even when the other times could
  // be set.
  if (Times.HasCreation) return false;  // no call sets a creation time
  if (!Times.HasLastAccess && !Times.HasLastWrite) return true;
  timespec Ts[2]{};
  // UTIME_OMIT leaves that time as it is, so only the requested ones change; slot 0 is access,
  // slot 1 modification.
  Ts[0].tv_nsec = UTIME_OMIT;
  Ts[1].tv_nsec = UTIME_OMIT;
  if (Times.HasLastAccess) Ts[0] = TimespecOf(Times.LastAccess);
  if (Times.HasLastWrite) Ts[1] = TimespecOf(Times.LastWrite);
  // Flags 0 follows a link and sets the times of its target.
  return utimensat(AT_FDCWD, P.c_str(), Ts, 0) == 0;
}

bool FileTimeToLocalDateTime(TFileTime Time, TDateTime& Local) {
  const timespec Ts = TimespecOf(Time);
  const time_t T = Ts.tv_sec;
  tm L{};
  if (!localtime_r(&T, &L)) return false;
  TDateTime D, Tm;
  if (!TryEncodeDate(L.tm_year + 1900, L.tm_mon + 1, L.tm_mday, D)) return false;
  // A leap second (tm_sec 60) is clamped to 59; milliseconds come from the nanoseconds.
  if (!TryEncodeTime(L.tm_hour, L.tm_min, L.tm_sec > 59 ? 59 : L.tm_sec, int32_t(Ts.tv_nsec / 1000000), Tm))
    return false;
  // For a negative day number the time of day is subtracted, so the fraction still moves the value
  // away from zero.
  Local = D < 0 ? D - Tm : D + Tm;
  return true;
}

bool LocalDateTimeToFileTime(TDateTime Local, TFileTime& Time) {
  // NaN and infinities are refused before DecodeDateTime sees them.
  if (!std::isfinite(Local)) return false;
  int32_t Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(Local, Y, Mo, D, H, Mi, S, Ms);
  tm L{};
  L.tm_year = Y - 1900;
  L.tm_mon = Mo - 1;
  L.tm_mday = D;
  L.tm_hour = H;
  L.tm_min = Mi;
  L.tm_sec = S;
  // -1 lets mktime decide whether summer time applies on that date.
  L.tm_isdst = -1;
  // mktime also returns -1 for one second before 1970. Clearing errno lets only a real error fail
  // the call.
  errno = 0;
  const time_t T = mktime(&L);
  if (T == time_t(-1) && errno != 0) return false;
  // One millisecond is 10000 ticks: T 0 and Ms 5 give UnixEpochTicks + 50000.
  Time = UnixEpochTicks + int64_t(T) * TicksPerSecond + int64_t(Ms) * 10000;
  return true;
}

// ---- Attributes ----

bool QueryFileReadOnly(const String& Path, bool& ReadOnly) {
  struct stat S {};
  if (stat(ToUtf8(Path).c_str(), &S) != 0) return false;
  // Read-only means no write bit for anyone; who owns the file is not considered.
  ReadOnly = (S.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return true;
}

bool SetFileReadOnly(const String& Path, bool ReadOnly) {
  const std::string P = ToUtf8(Path);
  struct stat S {};
  if (stat(P.c_str(), &S) != 0) return false;
  // Only permission bits, including setuid, setgid and sticky, go back to chmod.
  mode_t Mode = S.st_mode & 07777;
  // Making a file read-only clears all three write bits; clearing read-only adds only the owner's.
  // So 0444 becomes 0644, and 0664 becomes 0444.
  const mode_t NewMode = ReadOnly ? Mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : Mode | S_IWUSR;
  if (NewMode == Mode) return true;
  return chmod(P.c_str(), NewMode) == 0;
}

// lstat, so a dangling link still reports by its own name.
bool QueryFileHidden(const String& Path, bool& Hidden) {
  const std::string P = ToUtf8(Path);
  struct stat S {};
  if (lstat(P.c_str(), &S) != 0) return false;
  const std::string Name = LastName(P);
  Hidden = !Name.empty() && Name[0] == '.' && Name != "." && Name != "..";
  return true;
}

bool SetFileHidden(const String& Path, bool Hidden) {
  bool Now = false;
  // The name alone decides, so nothing is changed. The call succeeds only when the file already is
  // in the wanted state.
  return QueryFileHidden(Path, Now) && Now == Hidden;
}

// ---- Size ----

bool QueryFileSize(const String& Path, bool DenyWrite, uint64_t& Size) {
  (void)DenyWrite;  // Linux has no sharing modes
  // O_NONBLOCK keeps the open from waiting for a writer when Path is a FIFO.
  TFdCloser Fd{open(ToUtf8(Path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (Fd.Fd < 0) return false;
  struct stat S {};
  if (fstat(Fd.Fd, &S) != 0 || S_ISDIR(S.st_mode)) return false;
  Size = uint64_t(S.st_size);
  return true;
}

// ---- In use ----

bool FileInUse(const String& Path) {
  const std::string P = ToUtf8(Path);
  struct stat S {};
  // Only regular files are checked; a missing file is not in use.
  if (stat(P.c_str(), &S) != 0 || !S_ISREG(S.st_mode)) return false;
  // Opened for reading only, without touching the access time where the system lets us; the
  // lease is given back at once and the file never changes.
  int Fd = open(P.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOATIME);
  // O_NOATIME fails with EPERM unless the caller owns the file, so the open is retried without it.
  if (Fd < 0 && errno == EPERM) Fd = open(P.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // EWOULDBLOCK means another process holds a lease. Any other open failure, such as EACCES, falls
  // back to the /proc scan.
  if (Fd < 0) return errno == EWOULDBLOCK || HeldByAnyProcess(S);  // EWOULDBLOCK: someone holds a lease
  TFdCloser Closer{Fd};
  // A write lease is granted only when no other descriptor has the file open. It is released at
  // once, and a granted lease means not in use.
  if (fcntl(Fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(Fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  // EAGAIN or EBUSY is taken to mean another holder.
  if (errno == EAGAIN || errno == EBUSY) return true;
  // On any other failure, such as a file this user does not own, the scan decides. Our descriptor
  // is closed first, or the scan of this very process would find it.
  close(Closer.Fd);
  Closer.Fd = -1;
  return HeldByAnyProcess(S);
}

// ---- Listings ----

bool ListDirectory(const String& Dir, std::vector<TDirEntry>& Entries) {
  Entries.clear();
  std::unique_ptr<DIR, TDirCloser> D(opendir(ToUtf8(Dir).c_str()));
  if (!D) return false;
  // fstatat works on names relative to the folder being read.
  const int DirFd = dirfd(D.get());
  while (dirent* E = readdir(D.get())) {
    const std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    unsigned char Type = E->d_type;
    struct stat S {};
    // Some filesystems report DT_UNKNOWN, and fstatat without following links fills in the type.
    if (Type == DT_UNKNOWN && fstatat(DirFd, Name.c_str(), &S, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(S.st_mode)) Type = DT_REG;
      else if (S_ISDIR(S.st_mode)) Type = DT_DIR;
      else if (S_ISLNK(S.st_mode)) Type = DT_LNK;
    }
    TDirEntry Entry;
    Entry.Name = FromUtf8(Name);
    // Devices, sockets, FIFOs and types still unknown keep TDirEntryKind's default.
    switch (Type) {
      case DT_REG: Entry.Kind = TDirEntryKind::File; break;
      case DT_DIR: Entry.Kind = TDirEntryKind::Directory; break;
      case DT_LNK:
        // Flags 0 follows the link; a dangling link keeps the default kind.
        if (fstatat(DirFd, Name.c_str(), &S, 0) == 0)
          Entry.Kind = S_ISDIR(S.st_mode) ? TDirEntryKind::LinkToDirectory : TDirEntryKind::LinkToFile;
        break;
      default: break;
    }
    Entries.push_back(std::move(Entry));
  }
  return true;
}

bool QueryWalkableDirectory(const String& Dir, uint64_t& Volume, uint64_t& Index) {
  const std::string P = ToUtf8(Dir);
  struct stat S {};
  // lstat, so a link to a folder is not walkable.
  if (lstat(P.c_str(), &S) != 0 || !S_ISDIR(S.st_mode)) return false;
  struct statfs Fs {};
  if (statfs(P.c_str(), &Fs) != 0 || PseudoFilesystem(long(Fs.f_type))) return false;
  Volume = uint64_t(S.st_dev);
  Index = uint64_t(S.st_ino);
  return true;
}

// Empty when the letter maps to no drive. Otherwise the drive's mount point, looked up afresh on
// each call.
String DriveRootFolder(char16_t Letter) {
  const std::optional<posixdrives::TDrive> Drive = posixdrives::DriveOfRoot(String{Letter});
  return Drive ? FromUtf8(Drive->Mount.MountPoint) : String();
}
