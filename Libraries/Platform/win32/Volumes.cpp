/*
 * Thin wrappers over the Win32 volume and drive calls: volume information, logical drive strings
 * and mask, drive type, the remote name of a network drive, and free space in clusters. The two
 * calls that may touch removable media turn off the system's critical-error box only for the call.
 */
#include "Platform/Volumes.h"

#include "Platform/win32/WinText.h"

#include <windows.h>
#include <winnetwk.h>

bool QueryVolumeInformation(const String& RootPath, TVolumeInfo& Info) {
  wchar_t Name[MAX_PATH + 1] = {};
  wchar_t FsName[MAX_PATH + 1] = {};
  DWORD Serial = 0, MaxLen = 0, Flags = 0;
  // No error box for an empty card reader or a drive without its disc.
  UINT OldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  BOOL Ok = GetVolumeInformationW(WidePtr(RootPath), Name, MAX_PATH + 1, &Serial, &MaxLen, &Flags, FsName, MAX_PATH + 1);
  // The old mode is put back before the result is checked, so the process-wide mode is never left
  // changed.
  SetErrorMode(OldMode);
  if (!Ok) return false;
  Info.VolumeName = FromWide(Name);
  Info.FileSystemName = FromWide(FsName);
  Info.SerialNumber = Serial;
  Info.MaxComponentLength = MaxLen;
  Info.FileSystemFlags = Flags;
  return true;
}

uint32_t QueryLogicalDriveStrings(uint32_t BufferLength, char16_t* Buffer) {
  return GetLogicalDriveStringsW(BufferLength, reinterpret_cast<wchar_t*>(Buffer));
}

uint32_t QueryLogicalDriveMask() { return GetLogicalDrives(); }

TDriveType QueryDriveType(const String& RootPath) {
  // TDriveType's values must line up with GetDriveTypeW's return codes for this cast.
  return static_cast<TDriveType>(GetDriveTypeW(WidePtr(RootPath)));
}

bool QueryRemoteName(const String& LocalName, String& RemoteName) {
  wchar_t Buf[MAX_PATH] = {};
  DWORD Len = MAX_PATH;
  // Any error, including a remote name longer than the buffer, gives false and leaves RemoteName
  // as it was.
  if (WNetGetConnectionW(WidePtr(LocalName), Buf, &Len) != NO_ERROR) return false;
  RemoteName = FromWide(Buf);
  return true;
}

bool QueryDiskFreeSpace(const String& RootPath, TDiskFreeSpace& Space) {
  DWORD SectorsPerCluster = 0, BytesPerSector = 0, FreeClusters = 0, TotalClusters = 0;
  UINT OldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  BOOL Ok = GetDiskFreeSpaceW(WidePtr(RootPath), &SectorsPerCluster, &BytesPerSector, &FreeClusters, &TotalClusters);
  SetErrorMode(OldMode);
  // Sizes come out in clusters. Bytes are the clusters times SectorsPerCluster times
  // BytesPerSector, for example 1000 × 8 × 512 = 4,096,000.
  if (!Ok) return false;
  Space.SectorsPerCluster = SectorsPerCluster;
  Space.BytesPerSector = BytesPerSector;
  Space.FreeClusters = FreeClusters;
  Space.TotalClusters = TotalClusters;
  return true;
}
