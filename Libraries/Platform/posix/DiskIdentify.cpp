#include "Platform/DiskIdentify.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hdreg.h>
#include <linux/nvme_ioctl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint8_t AtaIdentifyDevice = 0xEC;
constexpr uint8_t NvmeAdminIdentify = 0x06;
constexpr uint32_t NvmeIdentifyController = 1;
constexpr size_t NvmeSerialOffset = 4;

class TFd {
public:
  explicit TFd(const std::string& Path) : FFd(open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  bool Ok() const { return FFd >= 0; }

private:
  int FFd;
};

bool StartsWith(const std::string& S, const char* P) { return S.rfind(P, 0) == 0; }

// The first disk of the machine: whole disks only, in name order, removable media left out.
std::string FirstDiskName() {
  std::vector<std::string> Names;
  if (DIR* D = opendir("/sys/block")) {
    while (dirent* E = readdir(D)) {
      std::string N = E->d_name;
      bool Disk = StartsWith(N, "sd") || StartsWith(N, "hd") || StartsWith(N, "vd") || StartsWith(N, "xvd") ||
                  (StartsWith(N, "nvme") && N.find('n', 4) != std::string::npos) ||
                  (StartsWith(N, "mmcblk") && N.find("boot") == std::string::npos);
      if (!Disk) continue;
      std::ifstream R("/sys/block/" + N + "/removable");
      std::string Removable;
      std::getline(R, Removable);
      if (Removable == "1") continue;
      Names.push_back(N);
    }
    closedir(D);
  }
  std::sort(Names.begin(), Names.end());
  return Names.empty() ? std::string() : Names.front();
}

// Words 0..255 of identify data; a valid integrity word (signature A5h) makes all bytes sum to 0.
bool IdentifyDataLooksValid(const uint8_t* Data) {
  if (std::all_of(Data, Data + IdentifyDataSize, [](uint8_t b) { return b == 0; })) return false;
  if (Data[510] == 0xA5) {
    uint8_t Sum = 0;
    for (uint32_t i = 0; i < IdentifyDataSize; ++i) Sum = uint8_t(Sum + Data[i]);
    if (Sum != 0) return false;
  }
  return true;
}

// IDENTIFY DEVICE through the SCSI layer's ATA PASS-THROUGH, in its 12- or 16-byte form.
bool AtaPassThroughIdentify(int Fd, bool Use16, uint8_t* Data) {
  uint8_t Cdb[16] = {};
  uint8_t Sense[32] = {};
  const uint8_t PioDataIn = 4 << 1;
  const uint8_t ToHostBlocksInSectorCount = 0x2E;  // T_DIR = from device, BYT_BLOK = 1, T_LENGTH = 2
  if (Use16) {
    Cdb[0] = 0x85;
    Cdb[1] = PioDataIn;
    Cdb[2] = ToHostBlocksInSectorCount;
    Cdb[6] = 1;  // sector count
    Cdb[14] = AtaIdentifyDevice;
  } else {
    Cdb[0] = 0xA1;
    Cdb[1] = PioDataIn;
    Cdb[2] = ToHostBlocksInSectorCount;
    Cdb[4] = 1;
    Cdb[9] = AtaIdentifyDevice;
  }
  sg_io_hdr_t Io{};
  Io.interface_id = 'S';
  Io.dxfer_direction = SG_DXFER_FROM_DEV;
  Io.cmd_len = Use16 ? 16 : 12;
  Io.cmdp = Cdb;
  Io.mx_sb_len = sizeof Sense;
  Io.sbp = Sense;
  Io.dxfer_len = IdentifyDataSize;
  Io.dxferp = Data;
  Io.timeout = 5000;
  std::memset(Data, 0, IdentifyDataSize);
  if (ioctl(Fd, SG_IO, &Io) != 0) return false;
  if (Io.host_status != 0 || (Io.driver_status & 0x0F) != 0) return false;
  if (Io.status != 0) {
    // A CHECK CONDITION is still a success when it only carries the ATA status back and the
    // status has no error bit (descriptor sense, ATA Status Return descriptor 09h).
    const bool AtaReturn = (Sense[0] & 0x7F) == 0x72 && Sense[8] == 0x09;
    if (!AtaReturn || (Sense[8 + 13] & 0x01) != 0) return false;
  }
  return IdentifyDataLooksValid(Data);
}

bool AtaIdentify(const std::string& Dev, TDiskSerialField& Field) {
  TFd Fd(Dev);
  if (!Fd.Ok()) return false;
  uint8_t Data[IdentifyDataSize];
  if (AtaPassThroughIdentify(Fd.Get(), false, Data) || AtaPassThroughIdentify(Fd.Get(), true, Data)) {
    std::memcpy(Field.Bytes.data(), Data + IdentifySerialOffset, IdentifySerialSize);
    Field.WordsSwapped = true;
    return true;
  }
  // The old IDE interface hands the strings over already in reading order.
  hd_driveid Id{};
  if (ioctl(Fd.Get(), HDIO_GET_IDENTITY, &Id) == 0) {
    std::memcpy(Field.Bytes.data(), Id.serial_no, IdentifySerialSize);
    Field.WordsSwapped = false;
    return std::any_of(Field.Bytes.begin(), Field.Bytes.end(), [](uint8_t b) { return b != 0; });
  }
  return false;
}

bool NvmeIdentify(const std::string& Dev, TDiskSerialField& Field) {
  TFd Fd(Dev);
  if (!Fd.Ok()) return false;
  std::vector<uint8_t> Data(4096);
  nvme_admin_cmd Cmd{};
  Cmd.opcode = NvmeAdminIdentify;
  Cmd.addr = reinterpret_cast<uintptr_t>(Data.data());
  Cmd.data_len = uint32_t(Data.size());
  Cmd.cdw10 = NvmeIdentifyController;
  if (ioctl(Fd.Get(), NVME_IOCTL_ADMIN_CMD, &Cmd) != 0) return false;
  std::memcpy(Field.Bytes.data(), Data.data() + NvmeSerialOffset, IdentifySerialSize);
  Field.WordsSwapped = false;
  return std::any_of(Field.Bytes.begin(), Field.Bytes.end(), [](uint8_t b) { return b != 0; });
}

}  // namespace

bool ReadFirstDiskSerialField(TDiskSerialField& Field) {
  std::string Name = FirstDiskName();
  if (Name.empty()) return false;
  if (StartsWith(Name, "nvme")) return NvmeIdentify("/dev/" + Name, Field);
  // Virtual disks (virtio, Xen) and memory cards have no ATA identify data.
  if (StartsWith(Name, "vd") || StartsWith(Name, "xvd") || StartsWith(Name, "mmcblk")) return false;
  return AtaIdentify("/dev/" + Name, Field);
}
