#include "Platform/posix/Drives.h"

#include "Runtime/SysString.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace posixdrives {
namespace {

// Mount points escape blanks, tabs, newlines and backslashes as three octal digits.
std::string Unescape(const std::string& S) {
  auto IsOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 3 < S.size() && IsOctal(S[i + 1]) && IsOctal(S[i + 2]) && IsOctal(S[i + 3])) {
      R += char((S[i + 1] - '0') * 64 + (S[i + 2] - '0') * 8 + (S[i + 3] - '0'));
      i += 3;
    } else {
      R += S[i];
    }
  }
  return R;
}

// udev writes unsafe characters of link names as "\xHH".
std::string UnescapeUdev(const std::string& S) {
  std::string R;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 3 < S.size() && S[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(S[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(S[i + 3]))) {
      R += char(std::stoi(S.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      R += S[i];
    }
  }
  return R;
}

std::string ReadFirstLine(const std::string& Path) {
  std::ifstream F(Path);
  std::string Line;
  std::getline(F, Line);
  return Line;
}

std::string BaseName(const std::string& Path) {
  size_t Slash = Path.find_last_of('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

bool StartsWith(const std::string& S, const char* Prefix) { return S.rfind(Prefix, 0) == 0; }

// Hex digits of a UUID text, in order, without separators.
std::string HexDigits(const std::string& Uuid) {
  std::string H;
  for (char c : Uuid)
    if (std::isxdigit(static_cast<unsigned char>(c))) H += c;
  return H;
}

bool HexToU32(const std::string& Hex8, uint32_t& Value) {
  if (Hex8.size() != 8) return false;
  Value = uint32_t(std::strtoul(Hex8.c_str(), nullptr, 16));
  return true;
}

bool IsNtfs(const std::string& Type) { return Type == "ntfs" || Type == "ntfs3"; }

// The name of a link in Folder whose target is Device ("/dev/disk/by-uuid" and the like).
std::string LinkNameFor(const std::string& Folder, const std::string& Device) {
  char Want[PATH_MAX];
  if (!realpath(Device.c_str(), Want)) return {};
  std::string Found;
  if (DIR* D = opendir(Folder.c_str())) {
    while (dirent* E = readdir(D)) {
      if (E->d_name[0] == '.') continue;
      char Target[PATH_MAX];
      std::string Link = Folder + "/" + E->d_name;
      if (realpath(Link.c_str(), Target) && std::string(Target) == Want) {
        Found = UnescapeUdev(E->d_name);
        break;
      }
    }
    closedir(D);
  }
  return Found;
}

}  // namespace

std::vector<TMount> ReadMounts() {
  std::vector<TMount> Mounts;
  std::ifstream F("/proc/self/mountinfo");
  std::string Line;
  while (std::getline(F, Line)) {
    // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
    std::istringstream In(Line);
    std::string Id, Parent, Dev, Root, Point, Options, Field;
    if (!(In >> Id >> Parent >> Dev >> Root >> Point >> Options)) continue;
    while (In >> Field && Field != "-") {
    }
    TMount M;
    if (!(In >> M.FsType >> M.Source)) continue;
    M.Root = Unescape(Root);
    M.MountPoint = Unescape(Point);
    M.Source = Unescape(M.Source);
    size_t Colon = Dev.find(':');
    if (Colon != std::string::npos) {
      M.Major = unsigned(std::strtoul(Dev.c_str(), nullptr, 10));
      M.Minor = unsigned(std::strtoul(Dev.c_str() + Colon + 1, nullptr, 10));
    }
    M.ReadOnly = Options == "ro" || StartsWith(Options, "ro,");
    Mounts.push_back(std::move(M));
  }
  return Mounts;
}

bool IsNetworkFs(const std::string& FsType) {
  static const std::set<std::string> Types = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "ceph",
                                              "glusterfs", "fuse.sshfs", "9p", "davfs", "fuse.davfs"};
  return Types.count(FsType) > 0;
}

bool IsBlockDeviceMount(const TMount& M) { return M.Major != 0 && StartsWith(M.Source, "/dev/"); }

std::vector<TDrive> MapDrives(const std::vector<TMount>& Mounts) {
  std::vector<TDrive> Drives;
  // The last mount on "/" is the one in effect.
  const TMount* Root = nullptr;
  for (const TMount& M : Mounts)
    if (M.MountPoint == "/") Root = &M;
  if (Root) {
    TDriveType T = IsBlockDeviceMount(*Root) ? BlockDeviceType(Root->Major, Root->Minor) : TDriveType::Fixed;
    Drives.push_back({u'C', *Root, T == TDriveType::Unknown ? TDriveType::Fixed : T});
  }
  std::set<std::pair<unsigned, unsigned>> Seen;
  if (Root && IsBlockDeviceMount(*Root)) Seen.insert({Root->Major, Root->Minor});
  char16_t Next = u'D';
  for (const TMount& M : Mounts) {
    if (Next > u'Z') break;
    if (&M == Root || M.MountPoint == "/") continue;
    TDriveType Type;
    if (IsNetworkFs(M.FsType)) {
      if (!Seen.insert({M.Major, M.Minor}).second) continue;
      Type = TDriveType::Remote;
    } else if (IsBlockDeviceMount(M) && M.Root == "/" && M.Major != 7 /* loop devices: images, snaps */) {
      if (!Seen.insert({M.Major, M.Minor}).second) continue;
      Type = BlockDeviceType(M.Major, M.Minor);
      if (Type == TDriveType::Unknown) Type = TDriveType::Fixed;
    } else {
      continue;
    }
    Drives.push_back({Next++, M, Type});
  }
  return Drives;
}

std::vector<TDrive> CurrentDrives() { return MapDrives(ReadMounts()); }

std::optional<TDrive> DriveOfRoot(const String& RootPath) {
  if (RootPath.empty()) return std::nullopt;
  String Rest = RootPath.substr(1);
  if (!(Rest.empty() || Rest == u":" || Rest == u":\\" || Rest == u":/")) return std::nullopt;
  char16_t Letter = AnsiUpperChar(RootPath[0]);
  for (const TDrive& D : CurrentDrives())
    if (D.Letter == Letter) return D;
  return std::nullopt;
}

TDriveType BlockDeviceType(unsigned Major, unsigned Minor) {
  std::string Link = "/sys/dev/block/" + std::to_string(Major) + ":" + std::to_string(Minor);
  char Real[PATH_MAX];
  if (!realpath(Link.c_str(), Real)) return TDriveType::Unknown;
  std::string Dev = Real;
  // A partition's folder sits inside its disk's folder.
  std::string Disk = Dev;
  if (access((Dev + "/partition").c_str(), F_OK) == 0) Disk = Dev.substr(0, Dev.find_last_of('/'));
  std::string Name = BaseName(Disk);
  if (StartsWith(Name, "sr")) return TDriveType::CDRom;
  if (StartsWith(Name, "ram") || StartsWith(Name, "zram") || StartsWith(Name, "pmem")) return TDriveType::RamDisk;
  if (ReadFirstLine(Disk + "/removable") == "1") return TDriveType::Removable;
  return TDriveType::Fixed;
}

TFsIdentity ProbeFilesystem(const TMount& M) {
  TFsIdentity Id;
  if (!IsBlockDeviceMount(M)) return Id;
  // Reading the superblock needs read access to the device; without it the links that udev
  // keeps still tell the UUID and the label.
  int Fd = open(M.Source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd >= 0) {
    if (blkid_probe Pr = blkid_new_probe()) {
      if (blkid_probe_set_device(Pr, Fd, 0, 0) == 0) {
        blkid_probe_enable_superblocks(Pr, 1);
        blkid_probe_set_superblocks_flags(Pr, BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE |
                                                  BLKID_SUBLKS_VERSION);
        if (blkid_do_safeprobe(Pr) == 0) {
          const char* V = nullptr;
          size_t Len = 0;
          if (blkid_probe_lookup_value(Pr, "UUID", &V, &Len) == 0 && V) Id.Uuid = V;
          if (blkid_probe_lookup_value(Pr, "LABEL", &V, &Len) == 0 && V) Id.Label = V;
          if (blkid_probe_lookup_value(Pr, "TYPE", &V, &Len) == 0 && V) Id.Type = V;
          if (blkid_probe_lookup_value(Pr, "VERSION", &V, &Len) == 0 && V) Id.Version = V;
        }
      }
      blkid_free_probe(Pr);
    }
    close(Fd);
  }
  if (Id.Uuid.empty()) Id.Uuid = LinkNameFor("/dev/disk/by-uuid", M.Source);
  if (Id.Label.empty()) Id.Label = LinkNameFor("/dev/disk/by-label", M.Source);
  if (Id.Type.empty()) Id.Type = M.FsType;
  return Id;
}

bool VolumeSerial(const TMount& M, const TFsIdentity& Id, uint32_t& Serial) {
  std::string Hex = HexDigits(Id.Uuid);
  const std::string& Type = Id.Type.empty() ? M.FsType : Id.Type;
  if (IsNtfs(Type) && Hex.size() == 16 && HexToU32(Hex.substr(8), Serial)) return true;  // low half
  if (Hex.size() >= 8 && HexToU32(Hex.substr(0, 8), Serial)) return true;
  struct statfs Fs;
  if (statfs(M.MountPoint.c_str(), &Fs) != 0) return false;
  int Words[2];
  static_assert(sizeof(Fs.f_fsid) == sizeof(Words));
  std::memcpy(Words, &Fs.f_fsid, sizeof Words);
  Serial = uint32_t(Words[0]) ^ uint32_t(Words[1]);
  return true;
}

String FileSystemDisplayName(const TMount& M, const TFsIdentity& Id) {
  const std::string& Type = Id.Type.empty() ? M.FsType : Id.Type;
  if (IsNtfs(Type)) return u"NTFS";
  if (Type == "exfat") return u"exFAT";
  if (Type == "vfat" || Type == "msdos") return (Id.Version == "FAT12" || Id.Version == "FAT16") ? u"FAT" : u"FAT32";
  return FromUtf8(Type);
}

}  // namespace posixdrives
