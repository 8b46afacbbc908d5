// Drives and volumes: what the system knows of its drive letters, their volumes and free space.
//
// Drives are named by their root path, "X:\". On Linux the letters map onto mounted
// filesystems: C is the root filesystem "/"; every further filesystem mounted whole from a block
// device, and every network filesystem, takes the next free letter from D on, in mount order.
#pragma once

#include "Runtime/SysTypes.h"

enum class TDriveType : uint32_t {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CDRom = 5,
  RamDisk = 6,
};

struct TVolumeInfo {
  String VolumeName;
  String FileSystemName;
  uint32_t SerialNumber = 0;
  uint32_t MaxComponentLength = 0;
  uint32_t FileSystemFlags = 0;
};

// The volume of a root path; false when there is none (no such drive, no medium).
bool QueryVolumeInformation(const String& RootPath, TVolumeInfo& Info);

// The root paths of all drives, each followed by a null, the list ended by one more null, written
// into Buffer when it holds BufferLength characters. Returns the length written (without the last
// null), the length needed when the buffer is too small, or 0 on failure.
uint32_t QueryLogicalDriveStrings(uint32_t BufferLength, char16_t* Buffer);

// Bit 0 = A ... bit 25 = Z, set for each drive present.
uint32_t QueryLogicalDriveMask();

TDriveType QueryDriveType(const String& RootPath);

// The remote name a local device name ("X:") is connected to; false when it is not a network drive.
bool QueryRemoteName(const String& LocalName, String& RemoteName);

struct TDiskFreeSpace {
  uint64_t SectorsPerCluster = 0;
  uint64_t BytesPerSector = 0;
  uint64_t FreeClusters = 0;  // available to the calling user
  uint64_t TotalClusters = 0;
};
bool QueryDiskFreeSpace(const String& RootPath, TDiskFreeSpace& Space);
