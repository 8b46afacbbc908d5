/*
 * Builds the IDENTIFY DEVICE request for the master drive, both as the bare command block and as
 * one byte buffer for the port driver, with the miniport control header at offset 0 and the
 * command block right after it.
 */
#include "Platform/DiskIdentify.h"

#include <cstring>

TSendCmdInParams BuildIdentifyCommand() {
  TSendCmdInParams Cmd{};
  Cmd.cBufferSize = IdentifyDataSize;
  Cmd.irDriveRegs.bSectorCountReg = 1;
  Cmd.irDriveRegs.bSectorNumberReg = 1;
  Cmd.irDriveRegs.bDriveHeadReg = 0xA0;  // master drive
  Cmd.irDriveRegs.bCommandReg = 0xEC;    // IDENTIFY DEVICE
  Cmd.bDriveNumber = 0;
  return Cmd;
}

std::array<uint8_t, PortIdentifyRequestSize> BuildPortIdentifyRequest() {
  // Zero-initialised, so every byte after the command block is zero.
  std::array<uint8_t, PortIdentifyRequestSize> Buf{};
  TSrbIoControl Header{};
  Header.HeaderLength = sizeof(TSrbIoControl);
  std::memcpy(Header.Signature, "SCSIDISK", 8);
  Header.Timeout = 2;
  Header.ControlCode = IOCTL_SCSI_MINIPORT_IDENTIFY_CODE;
  Header.ReturnCode = 0;
  // Header plus these 544 bytes fills PortIdentifyRequestSize exactly.
  Header.Length = 544;
  std::memcpy(Buf.data(), &Header, sizeof Header);
  TSendCmdInParams Cmd = BuildIdentifyCommand();
  std::memcpy(Buf.data() + sizeof Header, &Cmd, sizeof Cmd);
  return Buf;
}
