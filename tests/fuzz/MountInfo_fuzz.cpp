// The mount table parser takes any text: it never reads past a line, and the drives made from
// what it gives have distinct letters in order, C only for the root, and no loop device or
// network share among the local volumes but C (the root is C whatever it lives on).
#include "Platform/posix/Drives.h"

#include <cstdlib>
#include <string_view>

using namespace posixdrives;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  std::vector<TMount> Mounts = ParseMountInfo(Text);
  size_t Lines = 1;
  for (char c : Text) Lines += c == '\n';
  if (Mounts.size() > Lines) std::abort();

  // Every /dev/ path is a block device, its number made from its length and first letters.
  ResolveBlockDevices(Mounts, [](const std::string& Path) -> std::optional<TDeviceNumber> {
    if (Path.size() < 6) return std::nullopt;
    return TDeviceNumber{unsigned(Path.size() % 16), unsigned(uint8_t(Path[5]))};
  });
  auto Fixed = [](const TDeviceNumber&) { return TDriveType::Fixed; };
  const std::vector<TDrive> Drives = MapDrives(Mounts, Fixed);
  char16_t Last = 0;
  for (const TDrive& D : Drives) {
    if (D.Letter <= Last || D.Letter < u'C' || D.Letter > u'Z') std::abort();
    if (D.Letter == u'C' && D.Mount.MountPoint != "/") std::abort();
    Last = D.Letter;
  }
  for (const TDrive& D : MapLocalVolumes(Mounts, Fixed))
    if (D.Letter != u'C' && (IsLoopDevice(D.Mount) || D.Type == TDriveType::Remote)) std::abort();
  return 0;
}
