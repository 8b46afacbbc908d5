/*
 * Answers Windows volume queries for Linux mounts: each function maps a root path to a drive with
 * DriveOfRoot, or lists CurrentDrives, then reads statvfs figures and the probed identity. Results
 * take Windows form: "C:\" strings or a letter bit mask, blocks as one-sector clusters, mount
 * traits as FILE_* flags.
 */
#include "Platform/Volumes.h"

#include "Platform/posix/Drives.h"
#include "Runtime/SysString.h"

#include <sys/statvfs.h>

using namespace posixdrives;

namespace {

// FILE_* flags of a volume, as a Windows system reports them.
constexpr uint32_t CaseSensitiveSearch = 0x00000001;
constexpr uint32_t CasePreservedNames = 0x00000002;
constexpr uint32_t UnicodeOnDisk = 0x00000004;
constexpr uint32_t PersistentAcls = 0x00000008;
constexpr uint32_t ReadOnlyVolume = 0x00080000;

uint32_t FileSystemFlags(const TMount& M, const String& FsName, bool ReadOnly) {
  // Every volume reports preserved case and Unicode names; only non-Windows filesystems search
  // case-sensitively. ext4 gives 0x0F, NTFS 0x0E, FAT32 0x06.
  uint32_t Flags = CasePreservedNames | UnicodeOnDisk;
  bool WindowsFs = FsName == u"NTFS" || FsName == u"FAT32" || FsName == u"FAT" || FsName == u"exFAT";
  if (!WindowsFs) Flags |= CaseSensitiveSearch;
  if (FsName == u"NTFS" || M.FsType.rfind("ext", 0) == 0 || M.FsType == "xfs" || M.FsType == "btrfs")
    Flags |= PersistentAcls;
  if (ReadOnly) Flags |= ReadOnlyVolume;
  return Flags;
}

}  // namespace

bool QueryVolumeInformation(const String& RootPath, TVolumeInfo& Info) {
  std::optional<TDrive> D = DriveOfRoot(RootPath);
  if (!D) return false;
  struct statvfs Vfs;
  if (statvfs(D->Mount.MountPoint.c_str(), &Vfs) != 0) return false;
  TFsIdentity Id = ProbeFilesystem(D->Mount);
  uint32_t Serial = 0;
  // A volume without a serial fails the whole query before Info is written.
  if (!VolumeSerial(D->Mount, Id, Serial)) return false;
  Info.SerialNumber = Serial;
  Info.VolumeName = FromUtf8(Id.Label);
  Info.FileSystemName = FileSystemDisplayName(D->Mount, Id);
  Info.MaxComponentLength = uint32_t(Vfs.f_namemax);
  Info.FileSystemFlags = FileSystemFlags(D->Mount, Info.FileSystemName, (Vfs.f_flag & ST_RDONLY) != 0 || D->Mount.ReadOnly);
  return true;
}

uint32_t QueryLogicalDriveStrings(uint32_t BufferLength, char16_t* Buffer) {
  String All;
  for (const TDrive& D : CurrentDrives()) {
    All += D.Letter;
    All += u":\\";
    All += u'\0';
  }
  // Drives C and D give "C:\", NUL, "D:\", NUL: 8 units plus a final NUL, so a buffer under 9 gets
  // 9 back and nothing written; with room, 8 is returned.
  if (All.size() + 1 > BufferLength) return uint32_t(All.size() + 1);
  std::copy(All.begin(), All.end(), Buffer);
  Buffer[All.size()] = u'\0';
  return uint32_t(All.size());
}

uint32_t QueryLogicalDriveMask() {
  uint32_t Mask = 0;
  // Bit 0 is A: drives C and D give 0x0C.
  for (const TDrive& D : CurrentDrives()) Mask |= 1u << (D.Letter - u'A');
  return Mask;
}

TDriveType QueryDriveType(const String& RootPath) {
  std::optional<TDrive> D = DriveOfRoot(RootPath);
  return D ? D->Type : TDriveType::NoRootDir;
}

bool QueryRemoteName(const String& LocalName, String& RemoteName) {
  std::optional<TDrive> D = DriveOfRoot(LocalName);
  if (!D || D->Type != TDriveType::Remote) return false;
  RemoteName = FromUtf8(D->Mount.Source);
  return true;
}

bool QueryDiskFreeSpace(const String& RootPath, TDiskFreeSpace& Space) {
  std::optional<TDrive> D = DriveOfRoot(RootPath);
  if (!D) return false;
  struct statvfs Vfs;
  if (statvfs(D->Mount.MountPoint.c_str(), &Vfs) != 0) return false;
  Space.SectorsPerCluster = 1;
  // One sector per cluster makes a cluster one block; f_frsize is the unit of the counts, with
  // f_bsize used when it is zero.
  Space.BytesPerSector = Vfs.f_frsize ? Vfs.f_frsize : Vfs.f_bsize;
  // f_bavail counts blocks an unprivileged user may still take.
  Space.FreeClusters = Vfs.f_bavail;
  Space.TotalClusters = Vfs.f_blocks;
  return true;
}
