// Streams of the runtime: a growable block of bytes in memory with a read/write position.
#pragma once

#include "Runtime/SysExcept.h"
#include "Runtime/SysTypes.h"

#include <cstdint>
#include <vector>

QK_DECLARE_EXCEPTION(EStreamError, Exception);
QK_DECLARE_EXCEPTION(EReadError, EStreamError);
QK_DECLARE_EXCEPTION(EWriteError, EStreamError);

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TMemoryStream {
public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;
  virtual ~TMemoryStream() = default;

  // Copies up to Count bytes from the position into Buffer; returns how many (fewer at the end,
  // 0 for a Count of 0 or less).
  int32_t Read(void* Buffer, int32_t Count);
  // Writes Count bytes at the position, growing the stream as needed; returns Count (0 for a
  // Count of 0 or less).
  int32_t Write(const void* Buffer, int32_t Count);
  // As Read and Write, but anything short of Count bytes (or a negative Count) raises
  // EReadError / EWriteError, and a failed read leaves Buffer and the position untouched.
  void ReadBuffer(void* Buffer, int32_t Count);
  void WriteBuffer(const void* Buffer, int32_t Count);

  // Moves the position; a position before the start raises EStreamError. A position past the
  // end is allowed: the next write fills the gap with zero bytes.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin);
  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  int64_t Size() const { return int64_t(FData.size()); }
  // Grows with zero bytes or cuts the tail; the position stays within the new size.
  void SetSize(int64_t NewSize);
  void Clear();

  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }

private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};
