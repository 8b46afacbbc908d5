/*
 * Implements TMemoryStream on a byte vector and a 64-bit position that may lie past the end;
 * ReadBuffer and WriteBuffer check their arguments, then call Read and Write.
 */
#include "Runtime/Streams.h"

#include "Runtime/SysFormat.h"

#include <algorithm>
#include <cstring>

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0 || !Buffer || FPosition >= Size()) return 0;
  // Clamped to the bytes left: with Size 10, position 7 and Count 5, n is 3.
  const int32_t n = int32_t(std::min<int64_t>(Count, Size() - FPosition));
  std::memcpy(Buffer, FData.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0 || !Buffer) return 0;
  const int64_t End = FPosition + Count;
  // resize fills with zero bytes, so a position past the end leaves a zero gap before the written
  // data.
  if (End > Size()) FData.resize(size_t(End));
  std::memcpy(FData.data() + FPosition, Buffer, size_t(Count));
  FPosition = End;
  return Count;
}

void TMemoryStream::ReadBuffer(void* Buffer, int32_t Count) {
  if (Count == 0) return;
  // Checked before any copy, so a short read changes neither Buffer nor the position.
  if (Count < 0 || !Buffer || Size() - FPosition < Count)
    throw EReadError(Format(u"Stream read error: %d bytes asked for, %d left",
                            {Count, int32_t(std::max<int64_t>(0, Size() - FPosition))}));
  Read(Buffer, Count);
}

void TMemoryStream::WriteBuffer(const void* Buffer, int32_t Count) {
  if (Count == 0) return;
  if (Count < 0 || !Buffer) throw EWriteError(Format(u"Stream write error: %d bytes", {Count}));
  Write(Buffer, Count);
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size();
  const int64_t Pos = Base + Offset;
  if (Pos < 0) throw EStreamError(u"Stream seek error: a position before the start");
  FPosition = Pos;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError(u"Stream size error: a negative size");
  FData.resize(size_t(NewSize));
  // Cutting the size below the position pulls the position back to the new end.
  FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}
