// The Linux drive layer: the mount table, the drive letters and the volume serial numbers, over
// hand-made mount tables and device maps, and on this machine.
#include "Platform/posix/Drives.h"

#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/statfs.h>
#include <vector>

using namespace posixdrives;

namespace {

// A machine's block device nodes, by path.
using TDeviceMap = std::map<std::string, TDeviceNumber>;

// Runs the real parser and device resolution over hand-written text, but answers each source path
// from Devices instead of the machine's device nodes, so a case decides exactly which sources
// resolve to which device numbers.
std::vector<TMount> Resolved(const std::string& MountInfo, const TDeviceMap& Devices) {
  std::vector<TMount> M = ParseMountInfo(MountInfo);
  ResolveBlockDevices(M, [&Devices](const std::string& Path) -> std::optional<TDeviceNumber> {
    auto It = Devices.find(Path);
    // A path missing from the map, such as tmpfs or /dev/root in the cases below, is reported as
    // having no device.
    if (It == Devices.end()) return std::nullopt;
    return It->second;
  });
  return M;
}

// Disks of major 11 are CD/DVD drives, of major 8 minor 32 and up removable, the rest fixed.
TDriveType TestType(const TDeviceNumber& D) {
  // Uses device numbers only, so the mapping tests need no real disks: {11,0} gives CDRom, {8,33}
  // Removable, {8,17} and {259,2} Fixed.
  if (D.Major == 11) return TDriveType::CDRom;
  if (D.Major == 8 && D.Minor >= 32) return TDriveType::Removable;
  return TDriveType::Fixed;
}

// "C:/ D:/boot/efi ..." with a type mark for what is not fixed (r removable, n remote, o optical).
std::string Letters(const std::vector<TDrive>& Drives) {
  std::string S;
  for (const TDrive& D : Drives) {
    if (!S.empty()) S += ' ';
    // A drive whose Letter is 0 prints '-' instead, so volumes past Z still appear in the string.
    S += D.Letter ? char(D.Letter) : '-';
    S += ':' + D.Mount.MountPoint;
    if (D.Type == TDriveType::Removable) S += "(r)";
    if (D.Type == TDriveType::Remote) S += "(n)";
    if (D.Type == TDriveType::CDRom) S += "(o)";
  }
  return S;
}

}  // namespace

// Lines follow the mountinfo layout: ID, parent, major:minor, root, mount point, mount options,
// any number of optional fields, a lone "-", then type, source and superblock options. A line
// without a source, without the separator or with an unreadable device number is dropped, as is
// the empty line, so only IDs 36, 37, 38 and 42 survive.
TEST(MountInfo, FieldsEscapesAndMalformedLines) {
  const std::string Text =
      "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
      "37 35 8:17 / /media/a\\011b\\134c ro,nosuid shared:5 master:2 - vfat /dev/sdb\\0401 ro,fmask=0022\n"
      "38 35 0:44 / /srv rw - nfs4 host:/export\\040x rw,vers=4.2\n"
      "39 35 0:45 / /x rw - tmpfs\n"                     // no source
      "40 35 8:1 / /y rw shared:1 tmpfs tmpfs rw\n"       // no separator
      "41 35 8x1 / /z rw - ext4 /dev/sda1 rw\n"           // bad device number
      "\n"
      "42 35 0:46 / /last rw - tmpfs tmpfs";              // no newline at the end
  const std::vector<TMount> M = ParseMountInfo(Text);
  ASSERT_EQ(M.size(), 4u);
  // Octal escapes are decoded in both mount point and source: \040 is a space, \011 a tab, \134 a
  // backslash.
  EXPECT_EQ(M[0].MountPoint, "/mnt/my disk");
  EXPECT_EQ(M[0].Root, "/mnt1");
  EXPECT_EQ(M[0].FsType, "ext3");
  EXPECT_EQ(M[0].Source, "/dev/root");
  EXPECT_EQ(M[0].Superblock, (TDeviceNumber{98, 0}));
  // Read-only comes from the per-mount options ("rw,noatime" here, "ro,nosuid" for M[1]), not from
  // the superblock options.
  EXPECT_FALSE(M[0].ReadOnly);
  EXPECT_EQ(M[0].SuperOptions, "rw,errors=continue");
  EXPECT_EQ(M[1].MountPoint, "/media/a\tb\\c");
  EXPECT_EQ(M[1].Source, "/dev/sdb 1");
  EXPECT_TRUE(M[1].ReadOnly);
  EXPECT_EQ(M[2].Source, "host:/export x");
  EXPECT_EQ(M[3].MountPoint, "/last");
  // The mount with ID 42 has no superblock options field and no final newline; it is kept with an
  // empty string.
  EXPECT_EQ(M[3].SuperOptions, "");
}

TEST(MountInfo, OptionValues) {
  // Names match whole options only: "subvol" skips "subvolid=256" and "nosubvol=/x". An empty
  // value after '=' gives "", an absent option nullopt.
  EXPECT_EQ(OptionValue("rw,subvolid=256,subvol=/@home", "subvol"), "/@home");
  EXPECT_EQ(OptionValue("rw,subvolid=256,subvol=/@home", "subvolid"), "256");
  EXPECT_EQ(OptionValue("subvol=", "subvol"), "");
  EXPECT_EQ(OptionValue("rw,nosubvol=/x", "subvol"), std::nullopt);
  EXPECT_EQ(OptionValue("", "subvol"), std::nullopt);
}

// In every case the root mount takes C, even when it is tmpfs, overlay or an unresolved /dev/root.
// The rest take letters in mount order. A second mount of an already lettered filesystem, or a
// mount of one of its folders, gets none. Local volumes keep the letters MapDrives gave, so
// leaving out network shares leaves gaps such as C then E.
TEST(DriveLetters, MountTables) {
  // A btrfs mount whose root lies below its subvol option, as /@data/photos under subvol=/@data,
  // counts as a folder and gets no drive.
  struct Case {
    const char* Name;
    std::string MountInfo;
    TDeviceMap Devices;
    std::string Drives, LocalVolumes;
  } Cases[] = {
      {"several disks, a bind mount, a second mount of a disk, a CD and a stick",
       "20 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
       "21 20 0:5 / /proc rw - proc proc rw\n"
       "22 20 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
       "23 20 8:17 / /home rw - ext4 /dev/sdb1 rw\n"
       "24 20 8:17 /alice/www /srv/www rw - ext4 /dev/sdb1 rw\n"  // a folder of sdb1: no drive
       "25 20 8:17 / /mnt/again rw - ext4 /dev/sdb1 rw\n"         // sdb1 once more: its first letter only
       "26 20 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
       "27 20 8:33 / /media/stick rw - exfat /dev/sdc1 rw\n"
       "28 20 0:30 / /tmp rw - tmpfs tmpfs rw\n",
       {{"/dev/sda2", {8, 2}}, {"/dev/sda1", {8, 1}}, {"/dev/sdb1", {8, 17}}, {"/dev/sr0", {11, 0}}, {"/dev/sdc1", {8, 33}}},
       "C:/ D:/boot/efi E:/home F:/media/cdrom(o) G:/media/stick(r)",
       "C:/ D:/boot/efi E:/home F:/media/cdrom(o) G:/media/stick(r)"},
      {"btrfs: subvolumes of one disk are one drive, a second btrfs disk is another",
       "30 1 0:31 /@ / rw - btrfs /dev/nvme0n1p2 rw,ssd,subvolid=256,subvol=/@\n"
       "31 30 0:31 /@home /home rw - btrfs /dev/nvme0n1p2 rw,ssd,subvolid=257,subvol=/@home\n"
       "32 30 0:40 /@data /data rw - btrfs /dev/sdb1 rw,subvolid=258,subvol=/@data\n"
       "33 30 0:40 /@data/photos /photos rw - btrfs /dev/sdb1 rw,subvolid=258,subvol=/@data\n"
       "34 30 0:41 /@media /media/b rw - btrfs /dev/sdc1 rw,subvolid=300,subvol=/@media\n",
       {{"/dev/nvme0n1p2", {259, 2}}, {"/dev/sdb1", {8, 17}}, {"/dev/sdc1", {8, 33}}},
       "C:/ D:/data E:/media/b(r)", "C:/ D:/data E:/media/b(r)"},
      {"a folder of a btrfs disk bound elsewhere is no drive",
       "30 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
       "31 30 0:40 /@/var/lib/x /x rw - btrfs /dev/sdb1 rw,subvolid=5,subvol=/@\n",
       {{"/dev/sda2", {8, 2}}, {"/dev/sdb1", {8, 17}}}, "C:/", "C:/"},
      {"loop devices (snaps, images) are skipped by both",
       "40 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
       "41 40 7:3 / /snap/core/123 ro - squashfs /dev/loop3 ro\n"
       "42 40 259:9 / /mnt/image rw - ext4 /dev/loop0p1 rw\n"
       "43 40 8:17 / /data rw - xfs /dev/sdb1 rw\n",
       {{"/dev/sda2", {8, 2}}, {"/dev/loop3", {7, 3}}, {"/dev/loop0p1", {259, 9}}, {"/dev/sdb1", {8, 17}}},
       "C:/ D:/data", "C:/ D:/data"},
      {"network shares take letters in mount order, once each; they are no local volumes",
       "50 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
       "51 50 0:50 / /mnt/nfs rw - nfs4 server:/export rw\n"
       "52 50 8:17 / /data rw - ext4 /dev/sdb1 rw\n"
       "53 50 0:51 / /mnt/smb rw - cifs //srv/share rw\n"
       "54 50 0:50 / /mnt/nfs-again rw - nfs4 server:/export rw\n"
       "55 50 0:52 / /mnt/ssh rw - fuse.sshfs alice@host:/ rw\n",
       {{"/dev/sda2", {8, 2}}, {"/dev/sdb1", {8, 17}}},
       "C:/ D:/mnt/nfs(n) E:/data F:/mnt/smb(n) G:/mnt/ssh(n)", "C:/ E:/data"},
      {"a container: overlay root, files bound in from the host's disk",
       "60 50 0:60 / / rw - overlay overlay rw,lowerdir=/a,upperdir=/b\n"
       "61 60 254:1 /var/lib/docker/containers/1/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n"
       "62 60 0:61 / /dev rw - tmpfs tmpfs rw\n",
       {{"/dev/vda1", {254, 1}}}, "C:/", "C:/"},
      {"a tmpfs root, the last mount on / counts",
       "70 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
       "71 70 0:70 / / rw - tmpfs tmpfs rw\n"
       "72 71 8:2 / /old rw - ext4 /dev/sda2 rw\n",
       {{"/dev/sda2", {8, 2}}}, "C:/ D:/old", "C:/ D:/old"},
      {"a root device this namespace does not show, a bcachefs of two disks",
       "80 1 254:3 / / rw - ext4 /dev/root rw\n"
       "81 80 0:81 / /pool rw - bcachefs /dev/sdb:/dev/sdc rw\n"
       "82 80 254:3 / /again rw - ext4 /dev/root rw\n",
       {{"/dev/sdb", {8, 16}}, {"/dev/sdc", {8, 32}}}, "C:/ D:/pool", "C:/ D:/pool"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<TMount> M = Resolved(C.MountInfo, C.Devices);
    // The bcachefs pool, whose source names two devices, gets one unmarked letter, though /dev/sdc
    // alone is {8,32}, Removable under TestType.
    EXPECT_EQ(Letters(MapDrives(M, TestType)), C.Drives);
    // Loop mounts are absent from both lists, /dev/loop0p1 at 259:9 included, while /dev/nvme0n1p2
    // with the same major keeps its drive.
    EXPECT_EQ(Letters(MapLocalVolumes(M, TestType)), C.LocalVolumes);
  }
}

// The root plus 25 disks make 26 local volumes, but C to Z are only 24 letters: the root takes C
// and /d1 to /d23 take D to Z.
TEST(DriveLetters, PastZTheVolumesHaveNoLetter) {
  std::string Text = "1 0 8:0 / / rw - ext4 /dev/sda rw\n";
  TDeviceMap Devices{{"/dev/sda", {8, 0}}};
  for (unsigned i = 1; i <= 25; ++i) {
    const std::string Dev = "/dev/vd" + std::to_string(i);
    // Mount IDs 2 to 26 sit on devices 252:1 to 252:25, so no two mounts share a filesystem.
    Text += std::to_string(i + 1) + " 1 252:" + std::to_string(i) + " / /d" + std::to_string(i) + " rw - ext4 " + Dev + " rw\n";
    Devices[Dev] = {252, i};
  }
  const std::vector<TMount> M = Resolved(Text, Devices);
  const std::vector<TDrive> Drives = MapDrives(M, TestType);
  ASSERT_EQ(Drives.size(), 24u);  // C to Z
  EXPECT_EQ(Drives.back().Letter, u'Z');
  EXPECT_EQ(Drives.back().Mount.MountPoint, "/d23");
  // MapLocalVolumes keeps /d24 and /d25 at the end with Letter 0, where MapDrives drops them.
  const std::vector<TDrive> Volumes = MapLocalVolumes(M, TestType);
  ASSERT_EQ(Volumes.size(), 26u);
  EXPECT_EQ(Volumes[24].Letter, 0);
  EXPECT_EQ(Volumes[25].Mount.MountPoint, "/d25");
}

// For vfat and exfat, "XXXX-XXXX" is read as one hex number in either letter case, and other
// shapes fail. ntfs3's 16 digits give the last 8. ext* XORs the four 32-bit words read
// little-endian, so a UUID ending in bytes 00 00 00 01 gives 0x01000000. btrfs XORs the same words
// read big-endian. xfs takes the first 8 digits.
TEST(VolumeSerialRules, FromTheUuid) {
  struct Case {
    const char* FsType;
    const char* Uuid;
    std::optional<uint32_t> Serial;
  } Cases[] = {
      {"vfat", "1234-ABCD", 0x1234ABCD},
      {"exfat", "64a1-f2b3", 0x64A1F2B3},
      {"vfat", "12-34", std::nullopt},
      {"ntfs3", "0123456789ABCDEF", 0x89ABCDEF},  // the low half of the 64-bit serial
      {"ntfs", "89ABCDEF", std::nullopt},
      // ext4: the little-endian words 0xba284e1b ^ 0xd211a12f ^ 0x16003f88 ^ 0x27a4ccd3
      {"ext4", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", 0xba284e1bu ^ 0xd211a12fu ^ 0x16003f88u ^ 0x27a4ccd3u},
      {"ext2", "00000000-0000-0000-0000-000000000001", 0x01000000},
      // btrfs: the big-endian words 0x1b4e28ba ^ 0x2fa111d2 ^ 0x883f0016 ^ 0xd3cca427
      {"btrfs", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", 0x1b4e28bau ^ 0x2fa111d2u ^ 0x883f0016u ^ 0xd3cca427u},
      {"xfs", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", 0x1B4E28BA},
      {"ext4", "", std::nullopt},
      {"ext4", "not-a-uuid", std::nullopt},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.FsType) + " " + C.Uuid);
    EXPECT_EQ(SerialFromUuid(C.FsType, C.Uuid), C.Serial);
  }
}

namespace {

// The statfs id the kernel gives ext2/3/4 and btrfs, computed from the UUID's bytes as the kernel
// does (ext4_statfs, btrfs_statfs), apart from the rule under test.
void KernelFsid(const std::string& FsType, const uint8_t (&U)[16], uint64_t RootObjectId, uint32_t& W0, uint32_t& W1) {
  auto Le64 = [&U](int At) {
    uint64_t V = 0;
    for (int i = 7; i >= 0; --i) V = V << 8 | U[At + i];
    return V;
  };
  auto Be32 = [&U](int At) { return uint32_t(U[At]) << 24 | uint32_t(U[At + 1]) << 16 | uint32_t(U[At + 2]) << 8 | U[At + 3]; };
  if (FsType == "btrfs") {
    W0 = (Be32(0) ^ Be32(8)) ^ uint32_t(RootObjectId >> 32);
    W1 = (Be32(4) ^ Be32(12)) ^ uint32_t(RootObjectId);
  } else {
    const uint64_t Fsid = Le64(0) ^ Le64(8);
    W0 = uint32_t(Fsid);
    W1 = uint32_t(Fsid >> 32);
  }
}

}  // namespace

// For each UUID, type and subvolume, the serial rebuilt from the statfs words must equal the one
// read from the UUID text. Ext is given subvolume 0, since KernelFsid ignores it there. btrfs gets
// the id back so its XOR can be undone; 0x100000101 and 0xFFFFFFFFFFFFFF00 reach into the high
// word.
TEST(VolumeSerialRules, TheStatfsFallbackGivesTheSameNumber) {
  const uint8_t Uuids[][16] = {
      {0x1b, 0x4e, 0x28, 0xba, 0x2f, 0xa1, 0x11, 0xd2, 0x88, 0x3f, 0x00, 0x16, 0xd3, 0xcc, 0xa4, 0x27},
      {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0x80, 0, 0, 1, 0x7f, 0xff, 0xff, 0xfe},
      {},
  };
  const char* Text[] = {"1b4e28ba-2fa1-11d2-883f-0016d3cca427", "ffffffff-0000-0000-8000-00017ffffffe",
                        "00000000-0000-0000-0000-000000000000"};
  for (const char* FsType : {"ext4", "ext3", "btrfs"}) {
    for (size_t u = 0; u < std::size(Uuids); ++u) {
      // 5: the top level, 256: the first subvolume, then one past 32 bits and a snapshot's.
      for (uint64_t Subvolume : {uint64_t(5), uint64_t(256), uint64_t(0x100000101), uint64_t(0xFFFFFFFFFFFFFF00)}) {
        SCOPED_TRACE(std::string(FsType) + " " + Text[u] + " subvolume " + std::to_string(Subvolume));
        uint32_t W0, W1;
        KernelFsid(FsType, Uuids[u], Subvolume, W0, W1);
        EXPECT_EQ(SerialFromFsid(FsType, W0, W1, std::string(FsType) == "btrfs" ? Subvolume : 0),
                  SerialFromUuid(FsType, Text[u]));
      }
    }
  }
}

TEST(VolumeSerialRules, ThisMachinesDriveCIsTheSameWithAndWithoutItsUuid) {
  std::optional<TDrive> C = DriveOfRoot(u"C:\\");
  ASSERT_TRUE(C.has_value());
  const TFsIdentity Id = ProbeFilesystem(C->Mount);
  // Only ext* (a prefix test) or btrfs with a readable UUID can be compared, since the rules above
  // cover only those; anything else skips.
  if (Id.Uuid.empty() || !(Id.Type.rfind("ext", 0) == 0 || Id.Type == "btrfs"))
    GTEST_SKIP() << "drive C is " << Id.Type << " and its UUID is " << (Id.Uuid.empty() ? "not readable" : Id.Uuid);
  uint32_t WithUuid = 0, FromStatfs = 0;
  ASSERT_TRUE(VolumeSerial(C->Mount, Id, WithUuid));
  TFsIdentity NoUuid = Id;
  NoUuid.Uuid.clear();
  // With the UUID cleared, VolumeSerial must reach the same number by another route.
  ASSERT_TRUE(VolumeSerial(C->Mount, NoUuid, FromStatfs));
  EXPECT_EQ(WithUuid, FromStatfs) << Id.Type << " " << Id.Uuid;
}

// Runs against the live mount table: the first drive is C on "/", and with the machine's own
// device types no local volume is a loop device.
TEST(DriveLetters, ThisMachine) {
  const std::vector<TMount> M = ReadMounts();
  ASSERT_FALSE(M.empty());
  const std::vector<TDrive> Drives = CurrentDrives();
  ASSERT_FALSE(Drives.empty());
  EXPECT_EQ(Drives[0].Letter, u'C');
  EXPECT_EQ(Drives[0].Mount.MountPoint, "/");
  for (const TDrive& D : MapLocalVolumes(M)) EXPECT_FALSE(IsLoopDevice(D.Mount)) << D.Mount.Source;
}
