#include "Platform/VolumeQuery.h"

#include "Platform/posix/Drives.h"
#include "Runtime/SysString.h"

#include <set>
#include <utility>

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
  std::vector<TMount> Mounts = ReadMounts();
  std::vector<TDrive> Drives = MapDrives(Mounts);
  auto LetterOf = [&](const TMount& M) -> char16_t {
    for (const TDrive& D : Drives)
      if (D.Mount.MountPoint == M.MountPoint && D.Mount.Source == M.Source) return D.Letter;
    return 0;
  };
  // The root filesystem first, then each block device mounted whole, once.
  std::set<std::pair<unsigned, unsigned>> Seen;
  for (const TDrive& D : Drives) {
    if (D.Letter != u'C') continue;
    Volumes.push_back(Describe(D.Mount, D.Type, D.Letter));
    if (IsBlockDeviceMount(D.Mount)) Seen.insert({D.Mount.Major, D.Mount.Minor});
  }
  for (const TMount& M : Mounts) {
    if (!IsBlockDeviceMount(M) || M.Root != "/" || !Seen.insert({M.Major, M.Minor}).second) continue;
    TDriveType T = BlockDeviceType(M.Major, M.Minor);
    Volumes.push_back(Describe(M, T == TDriveType::Unknown ? TDriveType::Fixed : T, LetterOf(M)));
  }
  return true;
}
