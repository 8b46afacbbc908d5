// The disk's own identify data, read through the driver.
//
// The request structures are those of the Windows disk drivers, packed and little-endian; they
// are built here so that both builds can check them. Only the Windows build sends them.
#pragma once

#include "Runtime/SysTypes.h"

#include <array>
#include <cstddef>

#pragma pack(push, 1)

// Control header of a miniport request through a SCSI port ("\\.\Scsi0:").
struct TSrbIoControl {
  uint32_t HeaderLength;   // 28
  uint8_t Signature[8];    // "SCSIDISK"
  uint32_t Timeout;        // seconds
  uint32_t ControlCode;    // 0x001B0501: miniport identify
  uint32_t ReturnCode;     // 0 when the miniport succeeded
  uint32_t Length;         // bytes that follow the header
};

// The ATA registers of a drive command.
struct TIdeRegs {
  uint8_t bFeaturesReg;
  uint8_t bSectorCountReg;
  uint8_t bSectorNumberReg;
  uint8_t bCylLowReg;
  uint8_t bCylHighReg;
  uint8_t bDriveHeadReg;
  uint8_t bCommandReg;
  uint8_t bReserved;
};

// Input parameters of a drive command.
struct TSendCmdInParams {
  uint32_t cBufferSize;
  TIdeRegs irDriveRegs;
  uint8_t bDriveNumber;
  uint8_t bReserved[3];
  uint32_t dwReserved[4];
};

// Status part of a drive command's reply.
struct TDriverStatus {
  uint8_t bDriverError;
  uint8_t bIDEError;
  uint8_t bReserved[2];
  uint32_t dwReserved[2];
};

#pragma pack(pop)

static_assert(sizeof(TSrbIoControl) == 28);
static_assert(sizeof(TIdeRegs) == 8);
static_assert(sizeof(TSendCmdInParams) == 32);
static_assert(sizeof(TDriverStatus) == 12);

constexpr uint32_t IdentifyDataSize = 512;
constexpr uint32_t IdentifySerialOffset = 20;  // words 10..19 of the identify data
constexpr uint32_t IdentifySerialSize = 20;
// The reply of a drive command: buffer size (4), driver status (12), then the identify data.
constexpr uint32_t SendCmdOutHeaderSize = 4 + sizeof(TDriverStatus);

constexpr uint32_t IOCTL_SCSI_MINIPORT_CODE = 0x0004D008;
constexpr uint32_t SMART_RCV_DRIVE_DATA_CODE = 0x0007C088;
constexpr uint32_t IOCTL_SCSI_MINIPORT_IDENTIFY_CODE = 0x001B0501;

// The port-driver request: header at 0, command block at 28; 572 bytes in all.
constexpr uint32_t PortIdentifyRequestSize = sizeof(TSrbIoControl) + 544;
std::array<uint8_t, PortIdentifyRequestSize> BuildPortIdentifyRequest();
// The command block of IDENTIFY DEVICE (0xEC) for the master drive, as both forms send it.
TSendCmdInParams BuildIdentifyCommand();

// The serial-number field of the first disk's identify data, as the disk keeps it. ATA disks
// store each 16-bit word with its two bytes swapped (WordsSwapped); NVMe controllers do not.
struct TDiskSerialField {
  std::array<uint8_t, IdentifySerialSize> Bytes{};
  bool WordsSwapped = true;
};

// Reads the field from the first disk; false when there is no disk the identify command can
// reach, no access to it, or the drive refused the command.
bool ReadFirstDiskSerialField(TDiskSerialField& Field);
