#include "Platform/VolumeQuery.h"

#include "Platform/posix/Drives.h"
#include "Runtime/SysString.h"


using namespace posixdrives;

namespace {

const char16_t* DescriptionOf(TDriveType T) {
  switch (T) {
    case TDriveType::Removable: return u"Removable Disk";
    case TDriveType::Remote: return u"Network Connection";
    case TDriveType::CDRom: return u"CD-ROM Disc";
    case TDriveType::RamDisk: return u"RAM Disk";
    default: return u"Local Fixed Disk";
  }
}

TVolumeProperties Describe(const TMount& M, TDriveType Type, char16_t Letter) {
  TFsIdentity Id = ProbeFilesystem(M);
  TVolumeProperties P;
  P[0] = TPropertyValue::FromText(DescriptionOf(Type));
  P[1] = TPropertyValue::FromText(FromUtf8(M.Source));
  if (Letter) P[2] = TPropertyValue::FromText(String{Letter, u':'});
  P[3] = TPropertyValue::FromInteger(int64_t(Type));
  if (!Id.Label.empty()) P[4] = TPropertyValue::FromText(FromUtf8(Id.Label));
  P[5] = TPropertyValue::FromText(FromUtf8(M.MountPoint));
  uint32_t Serial;
  if (VolumeSerial(M, Id, Serial)) P[6] = TPropertyValue::FromInteger(int64_t(Serial));
  return P;
}

}  // namespace

bool QueryWin32Volumes(std::vector<TVolumeProperties>& Volumes, TComError& Error) {
  (void)Error;  // reading the mount table cannot fail in a way worth an error: it lists less
  Volumes.clear();
  // The root filesystem first, then each further block device mounted whole, once; loop devices
  // (images, snaps) are no volumes of their own, as they are no drives.
  for (const TDrive& D : MapLocalVolumes(ReadMounts())) Volumes.push_back(Describe(D.Mount, D.Type, D.Letter));
  return true;
}
