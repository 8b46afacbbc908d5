// Linux's filesystems seen as the drives of the Windows build: the mount table, the letter of
// each drive, and what a volume says about itself. Shared by the volume services of this folder.
#pragma once

#include "Platform/Volumes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace posixdrives {

struct TDeviceNumber {
  unsigned Major = 0;
  unsigned Minor = 0;
  friend auto operator<=>(const TDeviceNumber&, const TDeviceNumber&) = default;
};

struct TMount {
  std::string MountPoint;
  std::string Root;          // the folder of the filesystem mounted there ("/" when mounted whole)
  std::string FsType;        // as the kernel names it
  std::string Source;        // the device path, or the remote name of a network filesystem
  std::string SuperOptions;  // the filesystem's own options ("subvolid=256,subvol=/@" for btrfs)
  TDeviceNumber Superblock;  // mountinfo's number: a made-up one (major 0) for btrfs, ZFS, NFS...
  bool ReadOnly = false;
  // The block device the filesystem lives on, known by the device node of the source (not by
  // Superblock, which btrfs and bcachefs make up); see ResolveBlockDevices.
  bool BlockDevice = false;
  TDeviceNumber Device;
};

// The lines of /proc/self/mountinfo, in mount order; lines that do not parse are left out.
std::vector<TMount> ParseMountInfo(std::string_view Text);

// The device number of the block device node at Path, if it is one.
using TBlockDeviceLookup = std::function<std::optional<TDeviceNumber>(const std::string& Path)>;
std::optional<TDeviceNumber> StatBlockDevice(const std::string& Path);

// Fills BlockDevice and Device from each mount's source: a block device node (for a multi-device
// source "/dev/a:/dev/b" the first one), else, for a source under /dev/ that this namespace does
// not show ("/dev/root"), the superblock's number when it is a real one (major not 0).
void ResolveBlockDevices(std::vector<TMount>& Mounts, const TBlockDeviceLookup& Lookup = StatBlockDevice);

// /proc/self/mountinfo, parsed and resolved.
std::vector<TMount> ReadMounts();

bool IsNetworkFs(const std::string& FsType);
bool IsBlockDeviceMount(const TMount& M);
// Loop devices (disk images, snaps) are no drives of their own.
bool IsLoopDevice(const TMount& M);
// The filesystem is mounted whole: its root, or for btrfs the subvolume named in its options
// (a bind mount of a folder is not).
bool IsWholeMount(const TMount& M);
// The value of one option of a comma-separated list ("subvolid" in "rw,subvolid=256"), if given.
std::optional<std::string> OptionValue(const std::string& Options, const std::string& Name);

struct TDrive {
  char16_t Letter = 0;  // 0: a volume past Z, listed but without a letter
  TMount Mount;
  TDriveType Type = TDriveType::Unknown;
};

// C is the root filesystem; every further filesystem mounted whole from a block device (loop
// devices aside) and every network filesystem takes the next letter from D on, in mount order; a
// device or network share mounted twice keeps its first letter only. Types come from TypeOf.
using TDeviceTypeLookup = std::function<TDriveType(const TDeviceNumber&)>;
TDriveType BlockDeviceType(const TDeviceNumber& Device);
std::vector<TDrive> MapDrives(const std::vector<TMount>& Mounts, const TDeviceTypeLookup& TypeOf = BlockDeviceType);
// The local volumes, the root filesystem first, then each further block device mounted whole
// (loop devices aside), once: the drives without the network ones, and those past Z with letter 0.
std::vector<TDrive> MapLocalVolumes(const std::vector<TMount>& Mounts,
                                    const TDeviceTypeLookup& TypeOf = BlockDeviceType);
std::vector<TDrive> CurrentDrives();
// The drive of a root path "X:\" (or "X:", or "X"), read afresh.
std::optional<TDrive> DriveOfRoot(const String& RootPath);

// What a filesystem says about itself, as far as the machine lets us read it.
struct TFsIdentity {
  std::string Uuid;
  std::string Label;
  std::string Type;
  std::string Version;
};
// From the device's superblock when it can be read, else from the mounted filesystem (the
// kernel's UUID and label queries), udev's database and udev's /dev/disk links, in that order.
TFsIdentity ProbeFilesystem(const TMount& M);

// The volume serial number, the same for every user whichever source the UUID came from:
//   FAT, exFAT     the volume's own serial ("1234-ABCD" gives 1234ABCD);
//   NTFS           the low 32 bits of its 64-bit serial;
//   ext2/3/4       the four 32-bit little-endian words of the UUID combined by exclusive or:
//                  the kernel's statfs id of the filesystem, so the fallback below agrees;
//   btrfs          the four 32-bit big-endian words of the UUID combined by exclusive or: the
//                  statfs id with the subvolume's id taken out again, the same for every
//                  subvolume and snapshot;
//   others         the first 32 bits of the UUID.
// Without a UUID: the statfs id, its halves combined by exclusive or (for btrfs with the
// subvolume's id taken out). False when the mount point cannot be queried at all.
bool VolumeSerial(const TMount& M, const TFsIdentity& Id, uint32_t& Serial);
// The two rules above, apart from the system.
std::optional<uint32_t> SerialFromUuid(const std::string& FsType, const std::string& Uuid);
uint32_t SerialFromFsid(const std::string& FsType, uint32_t FsidWord0, uint32_t FsidWord1, uint64_t SubvolumeId);

// The name a Windows system would give the filesystem ("NTFS", "FAT32", "exFAT"), else the
// kernel's name.
String FileSystemDisplayName(const TMount& M, const TFsIdentity& Id);

}  // namespace posixdrives
