// Linux's filesystems seen as the drives of the Windows build: the mount table, the letter of
// each drive, and what a volume says about itself. Shared by the volume services of this folder.
#pragma once

#include "Platform/Volumes.h"

#include <optional>
#include <string>
#include <vector>

namespace posixdrives {

struct TMount {
  std::string MountPoint;
  std::string Root;    // the folder of the filesystem mounted there ("/" when mounted whole)
  std::string FsType;  // as the kernel names it
  std::string Source;  // the device path, or the remote name of a network filesystem
  unsigned Major = 0;
  unsigned Minor = 0;
  bool ReadOnly = false;
};

// /proc/self/mountinfo, in mount order.
std::vector<TMount> ReadMounts();

bool IsNetworkFs(const std::string& FsType);
bool IsBlockDeviceMount(const TMount& M);

struct TDrive {
  char16_t Letter = 0;
  TMount Mount;
  TDriveType Type = TDriveType::Unknown;
};

// C is the root filesystem; every further filesystem mounted whole from a block device (loop
// devices aside) and every network filesystem takes the next letter from D on, in mount order.
std::vector<TDrive> MapDrives(const std::vector<TMount>& Mounts);
std::vector<TDrive> CurrentDrives();
// The drive of a root path "X:\" (or "X:", or "X"), read afresh.
std::optional<TDrive> DriveOfRoot(const String& RootPath);

// The drive type of the block device Major:Minor, from sysfs.
TDriveType BlockDeviceType(unsigned Major, unsigned Minor);

// What a filesystem says about itself, as far as the machine lets us read it.
struct TFsIdentity {
  std::string Uuid;
  std::string Label;
  std::string Type;
  std::string Version;
};
TFsIdentity ProbeFilesystem(const TMount& M);

// The volume serial number: a FAT, exFAT or NTFS volume's own serial; otherwise the first 32
// bits of the filesystem UUID; otherwise the filesystem id of statfs folded to 32 bits.
// False when the mount point cannot be queried at all.
bool VolumeSerial(const TMount& M, const TFsIdentity& Id, uint32_t& Serial);

// The name a Windows system would give the filesystem ("NTFS", "FAT32", "exFAT"), else the
// kernel's name.
String FileSystemDisplayName(const TMount& M, const TFsIdentity& Id);

}  // namespace posixdrives
