/*
 * Reads the mount table from /proc/self/mountinfo into TMount records, resolves each mount's block
 * device number, and maps the volumes to drive letters: C for the root mount, then D onward. It
 * also works out a filesystem's UUID, label, type and version, derives a 32-bit volume serial from
 * the UUID or from the statfs id, and produces a display name for the filesystem type.
 * ParseMountInfo must be followed by ResolveBlockDevices, as ReadMounts does, because the drive
 * mapping and probing read the BlockDevice and Device fields that ResolveBlockDevices fills in.
 */
#include "Platform/posix/Drives.h"

#include "Runtime/SysString.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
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
    // The index i+3 must exist, so a backslash near the end with fewer than three octal digits
    // after it is copied literally. For example, "my\040disk" becomes "my disk".
    if (S[i] == '\\' && i + 3 < S.size() && IsOctal(S[i + 1]) && IsOctal(S[i + 2]) && IsOctal(S[i + 3])) {
      // For "\040": 0*64 + 4*8 + 0 = 32, which is a blank.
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
    // For example, "my\x2fdisk" becomes "my/disk". An incomplete or non-hex escape is copied
    // unchanged.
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
  // For example, "1234-ABCD" gives "1234ABCD". Case is kept.
  for (char c : Uuid)
    if (std::isxdigit(static_cast<unsigned char>(c))) H += c;
  return H;
}

bool HexToU32(const std::string& Hex8, uint32_t& Value) {
  // Exactly eight hex digits with no sign means the value always fits in 32 bits, so the cast
  // loses nothing.
  if (Hex8.size() != 8) return false;
  for (char c : Hex8)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  Value = uint32_t(std::strtoul(Hex8.c_str(), nullptr, 16));
  return true;
}

bool IsNtfs(const std::string& Type) { return Type == "ntfs" || Type == "ntfs3"; }
bool IsFat(const std::string& Type) { return Type == "vfat" || Type == "msdos" || Type == "fat" || Type == "exfat"; }
bool IsExt(const std::string& Type) { return Type == "ext2" || Type == "ext3" || Type == "ext4" || Type == "ext4dev"; }

constexpr unsigned LoopMajor = 7;

// The fields of one line, split at blanks (mountinfo escapes the blanks inside a field).
std::vector<std::string_view> Fields(std::string_view Line) {
  // Only ' ' separates fields. A run of blanks counts as one separator, and leading or trailing
  // blanks produce no empty fields.
  std::vector<std::string_view> F;
  size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && Line[i] == ' ') ++i;
    size_t j = i;
    while (j < Line.size() && Line[j] != ' ') ++j;
    if (j > i) F.push_back(Line.substr(i, j - i));
    i = j;
  }
  return F;
}

bool ParseDeviceNumber(std::string_view Text, TDeviceNumber& Dev) {
  const size_t Colon = Text.find(':');
  // Both sides of the colon must be non-empty, so "8:1" gives {8, 1}, while ":1", "8:" and "81"
  // are rejected.
  if (Colon == std::string_view::npos || Colon == 0 || Colon + 1 == Text.size()) return false;
  auto Number = [](std::string_view Digits, unsigned& Out) {
    // A limit of nine digits keeps V at or below 999,999,999, so it cannot overflow a 32-bit
    // unsigned.
    if (Digits.empty() || Digits.size() > 9) return false;
    unsigned V = 0;
    for (char c : Digits) {
      if (c < '0' || c > '9') return false;
      V = V * 10 + unsigned(c - '0');
    }
    Out = V;
    return true;
  };
  return Number(Text.substr(0, Colon), Dev.Major) && Number(Text.substr(Colon + 1), Dev.Minor);
}

// The "KEY=value" entries of udev's database record of a block device ("E:ID_FS_UUID=...").
std::string UdevProperty(const TDeviceNumber& Dev, const std::string& Key) {
  // The record for device 8:1 is "/run/udev/data/b8:1". A missing file, a missing key and an empty
  // value all return the same empty string.
  std::ifstream F("/run/udev/data/b" + std::to_string(Dev.Major) + ":" + std::to_string(Dev.Minor));
  std::string Line;
  const std::string Prefix = "E:" + Key + "=";
  while (std::getline(F, Line))
    if (StartsWith(Line, Prefix.c_str())) return Line.substr(Prefix.size());
  return {};
}

// The UUID and label the mounted filesystem reports to any user (Linux 6.5 and later for the
// UUID; ext4, btrfs and xfs know both).
struct TFsUuid2 {
  // The layout is the kernel's: Len is the capacity on input and the UUID length on output.
  uint8_t Len;
  uint8_t Uuid[16];
};
#ifndef FS_IOC_GETFSUUID
#define FS_IOC_GETFSUUID _IOR(0x15, 0, TFsUuid2)
#endif

std::string UuidText(const uint8_t* Bytes, size_t Len) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string T;
  for (size_t i = 0; i < Len; ++i) {
    // Only a 16-byte UUID gets dashes, after bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12
    // form. Other lengths come out as plain hex.
    if (Len == 16 && (i == 4 || i == 6 || i == 8 || i == 10)) T += '-';
    T += Hex[Bytes[i] >> 4];
    T += Hex[Bytes[i] & 15];
  }
  return T;
}

void ProbeMountedFilesystem(const TMount& M, TFsIdentity& Id) {
  // Opens the mount point directory rather than the device, so this works without read access to
  // the device.
  const int Fd = open(M.MountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) return;
  // Each field is set only while it is still empty, so values already found from the superblock
  // take precedence.
  if (Id.Uuid.empty()) {
    TFsUuid2 U{};
    U.Len = sizeof U.Uuid;
    if (ioctl(Fd, FS_IOC_GETFSUUID, &U) == 0 && U.Len > 0 && U.Len <= sizeof U.Uuid) {
      bool AllZero = true;
      for (size_t i = 0; i < U.Len; ++i) AllZero = AllZero && U.Uuid[i] == 0;
      // A UUID of all zero bytes is treated as no UUID.
      if (!AllZero) Id.Uuid = UuidText(U.Uuid, U.Len);
    }
  }
  if (Id.Label.empty()) {
    // The buffer is zeroed and one byte larger than FSLABEL_MAX, and strnlen is bounded, so the
    // label always ends within the buffer.
    char Label[FSLABEL_MAX + 1] = {};
    if (ioctl(Fd, FS_IOC_GETFSLABEL, Label) == 0) Id.Label = std::string(Label, strnlen(Label, FSLABEL_MAX));
  }
  close(Fd);
}

// The four 32-bit words of a 16-byte UUID text, read from its bytes in either order.
bool UuidWords(const std::string& Hex, bool LittleEndian, uint32_t (&Words)[4]) {
  if (Hex.size() != 32) return false;
  for (int w = 0; w < 4; ++w) {
    uint32_t V = 0;
    for (int b = 0; b < 4; ++b) {
      // Hex comes from HexDigits, so every pair is valid hex. For bytes 01 02 03 04, word 0 is
      // 0x04030201 little-endian and 0x01020304 big-endian.
      const uint32_t Byte = uint32_t(std::stoul(Hex.substr(size_t(w * 8 + b * 2), 2), nullptr, 16));
      V |= LittleEndian ? Byte << (8 * b) : Byte << (8 * (3 - b));
    }
    Words[w] = V;
  }
  return true;
}

// The name of a link in Folder whose target is Device ("/dev/disk/by-uuid" and the like).
std::string LinkNameFor(const std::string& Folder, const std::string& Device) {
  char Want[PATH_MAX];
  // Both sides go through realpath, so link chains compare as canonical paths. The first match in
  // directory order wins.
  if (!realpath(Device.c_str(), Want)) return {};
  std::string Found;
  if (DIR* D = opendir(Folder.c_str())) {
    while (dirent* E = readdir(D)) {
      // Skips ".", ".." and any hidden entries.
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

std::vector<TMount> ParseMountInfo(std::string_view Text) {
  std::vector<TMount> Mounts;
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    const std::string_view Line = Text.substr(0, End);
    // A final line without a newline is still parsed. An empty line yields no fields and is
    // skipped.
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
    const std::vector<std::string_view> F = Fields(Line);
    // For example, "25 1 8:2 / /home rw,relatime shared:1 - ext4 /dev/sda2 rw" has 11 fields. The
    // "-" is at index 7, so FsType is field 8, Source is field 9 and SuperOptions is field 10.
    if (F.size() < 9) continue;
    // Optional fields start at index 6, right after the per-mount options, so the search for "-"
    // starts there.
    size_t Dash = 6;
    while (Dash < F.size() && F[Dash] != "-") ++Dash;
    // This also skips a line with no "-" at all, because then Dash equals the field count.
    if (Dash + 2 >= F.size()) continue;
    TMount M;
    if (!ParseDeviceNumber(F[2], M.Superblock)) continue;
    M.Root = Unescape(std::string(F[3]));
    M.MountPoint = Unescape(std::string(F[4]));
    const std::string Options(F[5]);
    // Read-only is taken only from the per-mount options, and only when "ro" is the first option.
    M.ReadOnly = Options == "ro" || StartsWith(Options, "ro,");
    M.FsType = Unescape(std::string(F[Dash + 1]));
    M.Source = Unescape(std::string(F[Dash + 2]));
    if (Dash + 3 < F.size()) M.SuperOptions = Unescape(std::string(F[Dash + 3]));
    Mounts.push_back(std::move(M));
  }
  return Mounts;
}

std::optional<TDeviceNumber> StatBlockDevice(const std::string& Path) {
  struct stat St;
  // stat follows symlinks, so a link to a block device yields the device's own number. Anything
  // that is not a block special file yields nothing.
  if (stat(Path.c_str(), &St) != 0 || !S_ISBLK(St.st_mode)) return std::nullopt;
  return TDeviceNumber{major(St.st_rdev), minor(St.st_rdev)};
}

void ResolveBlockDevices(std::vector<TMount>& Mounts, const TBlockDeviceLookup& Lookup) {
  for (TMount& M : Mounts) {
    // Both fields are reset first, so a vector that has been resolved before is recomputed from
    // scratch.
    M.BlockDevice = false;
    M.Device = {};
    if (!StartsWith(M.Source, "/dev/") || IsNetworkFs(M.FsType)) continue;
    // bcachefs names every device of a filesystem: "/dev/sda:/dev/sdb".
    std::optional<TDeviceNumber> Dev = Lookup(M.Source);
    // For example, "/dev/sda:/dev/sdb" falls back to a lookup of "/dev/sda".
    if (!Dev && M.Source.find(':') != std::string::npos) Dev = Lookup(M.Source.substr(0, M.Source.find(':')));
    // A superblock number with major 0 is never used as a fallback.
    if (!Dev && M.Superblock.Major != 0) Dev = M.Superblock;  // "/dev/root" and the like
    if (!Dev) continue;
    M.BlockDevice = true;
    M.Device = *Dev;
  }
}

std::vector<TMount> ReadMounts() {
  // Reads the whole file in one go and parses it as text.
  std::ifstream F("/proc/self/mountinfo");
  std::stringstream Text;
  Text << F.rdbuf();
  std::vector<TMount> Mounts = ParseMountInfo(Text.str());
  ResolveBlockDevices(Mounts);
  return Mounts;
}

bool IsNetworkFs(const std::string& FsType) {
  static const std::set<std::string> Types = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "ceph",
                                              "glusterfs", "fuse.sshfs", "9p", "davfs", "fuse.davfs"};
  // Only exact type names match, so a FUSE filesystem counts as a network filesystem only when its
  // full "fuse." name is in the set.
  return Types.count(FsType) > 0;
}

bool IsBlockDeviceMount(const TMount& M) { return M.BlockDevice; }

bool IsLoopDevice(const TMount& M) {
  return M.BlockDevice && (M.Device.Major == LoopMajor || StartsWith(M.Source, "/dev/loop"));
}

std::optional<std::string> OptionValue(const std::string& Options, const std::string& Name) {
  size_t i = 0;
  // The test i <= size lets the last option, after the final comma, be checked too. A bare "Name"
  // with no "=" never matches, and "Name=" returns an empty string.
  while (i <= Options.size()) {
    size_t j = Options.find(',', i);
    if (j == std::string::npos) j = Options.size();
    const std::string Option = Options.substr(i, j - i);
    // For example, with "rw,subvol=/home,subvolid=257" and Name "subvol", the result is "/home".
    // The "subvolid" entry does not match, because the character after "subvol" is 'i' rather than
    // '='.
    if (Option.size() > Name.size() && Option.compare(0, Name.size(), Name) == 0 && Option[Name.size()] == '=')
      return Option.substr(Name.size() + 1);
    i = j + 1;
  }
  return std::nullopt;
}

bool IsWholeMount(const TMount& M) {
  if (M.Root == "/") return true;
  if (M.FsType != "btrfs") return false;
  const std::optional<std::string> Subvolume = OptionValue(M.SuperOptions, "subvol");
  // A btrfs subvolume mounted at its own root counts as whole. Mounts of a subdirectory, such as
  // bind mounts, do not.
  return Subvolume && *Subvolume == M.Root;
}

namespace {

TDriveType TypeOrFixed(const TDeviceTypeLookup& TypeOf, const TDeviceNumber& Dev) {
  const TDriveType T = TypeOf(Dev);
  // A device whose type cannot be determined is reported as fixed.
  return T == TDriveType::Unknown ? TDriveType::Fixed : T;
}

// Every volume in letter order: C first, then the others in mount order, letters up to Z and 0
// past it. Network shares take their letters but are listed only when asked for.
std::vector<TDrive> MapVolumes(const std::vector<TMount>& Mounts, const TDeviceTypeLookup& TypeOf, bool Network) {
  std::vector<TDrive> Drives;
  // The last mount on "/" is the one in effect.
  const TMount* Root = nullptr;
  for (const TMount& M : Mounts)
    if (M.MountPoint == "/") Root = &M;
  std::set<TDeviceNumber> SeenDevices, SeenShares;
  if (Root) {
    Drives.push_back({u'C', *Root, IsBlockDeviceMount(*Root) ? TypeOrFixed(TypeOf, Root->Device) : TDriveType::Fixed});
    // The root device is recorded as seen, so a second whole mount of that device gets no letter
    // of its own.
    if (IsBlockDeviceMount(*Root)) SeenDevices.insert(Root->Device);
  }
  char16_t Next = u'D';
  for (const TMount& M : Mounts) {
    // Other mounts on "/" are ones that have been mounted over, so they are skipped as well.
    if (&M == Root || M.MountPoint == "/") continue;
    TDriveType Type;
    if (IsNetworkFs(M.FsType)) {
      // A share has no device; its superblock's made-up number tells two mounts of it apart.
      if (!SeenShares.insert(M.Superblock).second) continue;
      Type = TDriveType::Remote;
    } else if (IsBlockDeviceMount(M) && !IsLoopDevice(M) && IsWholeMount(M)) {
      // Only the first whole mount of each device gets a letter. Loop devices and non-block
      // filesystems such as tmpfs are not listed.
      if (!SeenDevices.insert(M.Device).second) continue;
      Type = TypeOrFixed(TypeOf, M.Device);
    } else {
      continue;
    }
    // A share takes its letter even where only the local volumes are listed, so that a volume
    // is listed with the letter its drive has.
    const char16_t Letter = Next <= u'Z' ? Next++ : 0;
    if (Type != TDriveType::Remote || Network) Drives.push_back({Letter, M, Type});
  }
  return Drives;
}

}  // namespace

std::vector<TDrive> MapDrives(const std::vector<TMount>& Mounts, const TDeviceTypeLookup& TypeOf) {
  std::vector<TDrive> Drives = MapVolumes(Mounts, TypeOf, true);
  // Drives that ran out of letters are dropped here, whereas MapLocalVolumes keeps them with
  // letter 0.
  std::erase_if(Drives, [](const TDrive& D) { return D.Letter == 0; });
  return Drives;
}

std::vector<TDrive> MapLocalVolumes(const std::vector<TMount>& Mounts, const TDeviceTypeLookup& TypeOf) {
  return MapVolumes(Mounts, TypeOf, false);
}

// Each call reads mountinfo again, so the result always reflects the current mounts.
std::vector<TDrive> CurrentDrives() { return MapDrives(ReadMounts()); }

std::optional<TDrive> DriveOfRoot(const String& RootPath) {
  if (RootPath.empty()) return std::nullopt;
  String Rest = RootPath.substr(1);
  // Accepted forms are "C", "C:", "C:\" and "C:/" in either case, after the letter is uppercased.
  if (!(Rest.empty() || Rest == u":" || Rest == u":\\" || Rest == u":/")) return std::nullopt;
  char16_t Letter = AnsiUpperChar(RootPath[0]);
  for (const TDrive& D : CurrentDrives())
    if (D.Letter == Letter) return D;
  return std::nullopt;
}

TDriveType BlockDeviceType(const TDeviceNumber& Device) {
  std::string Link = "/sys/dev/block/" + std::to_string(Device.Major) + ":" + std::to_string(Device.Minor);
  char Real[PATH_MAX];
  if (!realpath(Link.c_str(), Real)) return TDriveType::Unknown;
  std::string Dev = Real;
  // A partition's folder sits inside its disk's folder.
  std::string Disk = Dev;
  // Example: 8:1 resolves to a folder ending ".../sda/sda1" that contains a "partition" file, so
  // the disk is the parent, sda.
  if (access((Dev + "/partition").c_str(), F_OK) == 0) Disk = Dev.substr(0, Dev.find_last_of('/'));
  std::string Name = BaseName(Disk);
  if (StartsWith(Name, "sr")) return TDriveType::CDRom;
  if (StartsWith(Name, "ram") || StartsWith(Name, "zram") || StartsWith(Name, "pmem")) return TDriveType::RamDisk;
  // Unknown is returned only when the sysfs link cannot be resolved. Any other disk that is not
  // flagged removable counts as fixed.
  if (ReadFirstLine(Disk + "/removable") == "1") return TDriveType::Removable;
  return TDriveType::Fixed;
}

TFsIdentity ProbeFilesystem(const TMount& M) {
  TFsIdentity Id;
  if (IsBlockDeviceMount(M)) {
    // Reading the superblock needs read access to the device.
    int Fd = open(M.Source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd >= 0) {
      if (blkid_probe Pr = blkid_new_probe()) {
        if (blkid_probe_set_device(Pr, Fd, 0, 0) == 0) {
          blkid_probe_enable_superblocks(Pr, 1);
          blkid_probe_set_superblocks_flags(Pr, BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE |
                                                    BLKID_SUBLKS_VERSION);
          // The values are read only when the probe succeeds. Any other result leaves every field
          // empty for the fallbacks below.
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
  }
  // Without read access to the device: what the mounted filesystem tells every user, then what
  // udev recorded when the device appeared. (A network share has no UUID of its own to ask for.)
  if (!IsNetworkFs(M.FsType)) ProbeMountedFilesystem(M, Id);
  if (IsBlockDeviceMount(M)) {
    if (Id.Uuid.empty()) Id.Uuid = UdevProperty(M.Device, "ID_FS_UUID");
    // The encoded label escapes characters as \xHH, so it is decoded with UnescapeUdev.
    if (Id.Label.empty()) Id.Label = UnescapeUdev(UdevProperty(M.Device, "ID_FS_LABEL_ENC"));
    if (Id.Type.empty()) Id.Type = UdevProperty(M.Device, "ID_FS_TYPE");
    if (Id.Version.empty()) Id.Version = UdevProperty(M.Device, "ID_FS_VERSION");
    if (Id.Uuid.empty()) Id.Uuid = LinkNameFor("/dev/disk/by-uuid", M.Source);
    if (Id.Label.empty()) Id.Label = LinkNameFor("/dev/disk/by-label", M.Source);
  }
  // When every source failed, the fstype from mountinfo is used as a last resort.
  if (Id.Type.empty()) Id.Type = M.FsType;
  return Id;
}

std::optional<uint32_t> SerialFromUuid(const std::string& FsType, const std::string& Uuid) {
  const std::string Hex = HexDigits(Uuid);
  uint32_t Serial = 0;
  if (IsFat(FsType)) {
    // A FAT UUID such as "1234-ABCD" gives 0x1234ABCD. Any other digit count gives no serial.
    if (HexToU32(Hex, Serial)) return Serial;
    return std::nullopt;
  }
  if (IsNtfs(FsType)) {
    // For example, "0123456789ABCDEF" gives 0x89ABCDEF.
    if (Hex.size() == 16 && HexToU32(Hex.substr(8), Serial)) return Serial;  // the low half
    return std::nullopt;
  }
  uint32_t W[4];
  // ext UUIDs are read as little-endian words and btrfs UUIDs as big-endian words, and the four
  // words are XORed together. Any other 32-digit UUID, or one of a different length, falls through
  // to its first eight digits.
  if ((IsExt(FsType) || FsType == "btrfs") && UuidWords(Hex, IsExt(FsType), W)) return W[0] ^ W[1] ^ W[2] ^ W[3];
  if (Hex.size() >= 8 && HexToU32(Hex.substr(0, 8), Serial)) return Serial;
  return std::nullopt;
}

uint32_t SerialFromFsid(const std::string& FsType, uint32_t FsidWord0, uint32_t FsidWord1, uint64_t SubvolumeId) {
  uint32_t Serial = FsidWord0 ^ FsidWord1;
  // btrfs mixes the subvolume's id into its statfs id, so that subvolumes differ.
  if (FsType == "btrfs") Serial ^= uint32_t(SubvolumeId >> 32) ^ uint32_t(SubvolumeId);
  return Serial;
}

bool VolumeSerial(const TMount& M, const TFsIdentity& Id, uint32_t& Serial) {
  const std::string& Type = Id.Type.empty() ? M.FsType : Id.Type;
  // The UUID-derived serial is preferred. The statfs id is used only when the UUID has no usable
  // shape.
  if (std::optional<uint32_t> FromUuid = SerialFromUuid(Type, Id.Uuid)) {
    Serial = *FromUuid;
    return true;
  }
  struct statfs Fs;
  if (statfs(M.MountPoint.c_str(), &Fs) != 0) return false;
  uint32_t Words[2];
  // This guarantees that f_fsid is exactly 8 bytes, so the memcpy fills both words and nothing
  // else.
  static_assert(sizeof(Fs.f_fsid) == sizeof(Words));
  std::memcpy(Words, &Fs.f_fsid, sizeof Words);
  uint64_t Subvolume = 0;
  if (std::optional<std::string> SubvolumeText = OptionValue(M.SuperOptions, "subvolid"))
    Subvolume = std::strtoull(SubvolumeText->c_str(), nullptr, 10);
  Serial = SerialFromFsid(Type, Words[0], Words[1], Subvolume);
  return true;
}

String FileSystemDisplayName(const TMount& M, const TFsIdentity& Id) {
  const std::string& Type = Id.Type.empty() ? M.FsType : Id.Type;
  if (IsNtfs(Type)) return u"NTFS";
  if (Type == "exfat") return u"exFAT";
  // Any FAT version other than FAT12 or FAT16, including an empty one, is shown as FAT32. The type
  // "fat" does not reach this branch and is shown as it is.
  if (Type == "vfat" || Type == "msdos") return (Id.Version == "FAT12" || Id.Version == "FAT16") ? u"FAT" : u"FAT32";
  return FromUtf8(Type);
}

}  // namespace posixdrives
