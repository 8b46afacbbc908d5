/*
 * Reads the serial field of a disk's identify data by sending an identify command through
 * DeviceIoControl. On NT-family systems the request goes through the miniport interface of the
 * Scsi0 port, and otherwise through the SMART device. Both paths check the reply with ReplyOk and
 * copy IdentifySerialSize bytes from the same offset into Field. Field is always marked as
 * word-swapped.
 */
#include "Platform/DiskIdentify.h"

#include "Platform/SystemInfo.h"

#include <windows.h>

#include <cstring>

namespace {

// Owns one device handle opened for read and write with no sharing. The handle is closed on
// destruction only if the open succeeded, and copying is disabled so the handle is closed exactly
// once.
class THandle {
public:
  explicit THandle(const wchar_t* Device)
      : FHandle(CreateFileW(Device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~THandle() {
    if (Ok()) CloseHandle(FHandle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool Ok() const { return FHandle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return FHandle; }

private:
  HANDLE FHandle;
};

// The reply of a drive command at Reply: the driver must report no error, and the data must be
// there, or the serial field is not the disk's.
bool ReplyOk(const uint8_t* Reply, DWORD ReplyBytes) {
  // ReplyBytes must cover the output header plus the whole serial field. The driver status at byte
  // 4 is copied out rather than cast, so the buffer's alignment does not matter. A serial made
  // only of zero bytes counts as no data.
  if (ReplyBytes < SendCmdOutHeaderSize + IdentifySerialOffset + IdentifySerialSize) return false;
  TDriverStatus Status;
  std::memcpy(&Status, Reply + 4, sizeof Status);
  if (Status.bDriverError != 0 || Status.bIDEError != 0) return false;
  const uint8_t* Serial = Reply + SendCmdOutHeaderSize + IdentifySerialOffset;
  for (uint32_t i = 0; i < IdentifySerialSize; ++i)
    if (Serial[i] != 0) return true;
  return false;
}

// One buffer serves as both input and output. The reply follows the TSrbIoControl header, so the
// bytes after that header are what ReplyOk checks. The read fails when the port cannot be opened,
// the call fails or the header's ReturnCode is non-zero.
bool PortIdentify(TDiskSerialField& Field) {
  THandle Port(L"\\\\.\\Scsi0:");
  if (!Port.Ok()) return false;
  auto Buf = BuildPortIdentifyRequest();
  DWORD Returned = 0;
  if (!DeviceIoControl(Port.Get(), IOCTL_SCSI_MINIPORT_CODE, Buf.data(), DWORD(Buf.size()), Buf.data(),
                       DWORD(Buf.size()), &Returned, nullptr))
    return false;
  TSrbIoControl Header;
  std::memcpy(&Header, Buf.data(), sizeof Header);
  // Returned is checked against the header size before it is subtracted below, so the unsigned
  // length cannot wrap.
  if (Header.ReturnCode != 0 || Returned < sizeof Header) return false;
  const uint8_t* Reply = Buf.data() + sizeof(TSrbIoControl);
  if (!ReplyOk(Reply, Returned - DWORD(sizeof Header))) return false;
  std::memcpy(Field.Bytes.data(), Reply + SendCmdOutHeaderSize + IdentifySerialOffset, IdentifySerialSize);
  return true;
}

// The command sits at the start of one zeroed stack buffer and the reply is written right after
// it. Returned counts only reply bytes, so it goes to ReplyOk unchanged.
bool SmartIdentify(TDiskSerialField& Field) {
  THandle Smart(L"\\\\.\\SMARTVSD");
  if (!Smart.Ok()) return false;
  uint8_t Buf[sizeof(TSendCmdInParams) + SendCmdOutHeaderSize + IdentifyDataSize] = {};
  TSendCmdInParams Cmd = BuildIdentifyCommand();
  std::memcpy(Buf, &Cmd, sizeof Cmd);
  uint8_t* Reply = Buf + sizeof(TSendCmdInParams);
  DWORD Returned = 0;
  if (!DeviceIoControl(Smart.Get(), SMART_RCV_DRIVE_DATA_CODE, Buf, sizeof(TSendCmdInParams), Reply,
                       SendCmdOutHeaderSize + IdentifyDataSize, &Returned, nullptr))
    return false;
  if (!ReplyOk(Reply, Returned)) return false;
  std::memcpy(Field.Bytes.data(), Reply + SendCmdOutHeaderSize + IdentifySerialOffset, IdentifySerialSize);
  return true;
}

}  // namespace

bool ReadFirstDiskSerialField(TDiskSerialField& Field) {
  // Set before either read, so it holds even when the read fails.
  Field.WordsSwapped = true;
  TOSVersionInfo V{};
  V.dwOSVersionInfoSize = sizeof V;
  // A failed version query falls back to the SMART path.
  bool Nt = QueryOSVersion(V) && V.dwPlatformId == VER_PLATFORM_WIN32_NT_ID;
  return Nt ? PortIdentify(Field) : SmartIdentify(Field);
}
