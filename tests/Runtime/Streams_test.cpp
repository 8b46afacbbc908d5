/*
 * Tests a stream held in memory: Read and Write move what they can and return the count,
 * ReadBuffer and WriteBuffer raise on short or invalid transfers, and Seek works from the start,
 * the current position or the end.
 */
#include "Runtime/Streams.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryStream, WritesReadsAndSeeks) {
  TMemoryStream S;
  const char Text[] = "0123456789";
  EXPECT_EQ(S.Write(Text, 10), 10);
  EXPECT_EQ(S.Size(), 10);
  EXPECT_EQ(S.Position(), 10);
  char Buf[16] = {};
  EXPECT_EQ(S.Read(Buf, 4), 0);  // at the end
  S.SetPosition(6);
  EXPECT_EQ(S.Read(Buf, 16), 4);  // fewer than asked for at the end
  EXPECT_EQ(std::string(Buf, 4), "6789");
  // Size 10 minus 3 gives 7, and moving one forward gives 8.
  EXPECT_EQ(S.Seek(-3, soEnd), 7);
  EXPECT_EQ(S.Seek(1, soCurrent), 8);
  // 8 minus 9 lands before the start, so it raises and the position stays where it was.
  EXPECT_THROW(S.Seek(-9, soCurrent), EStreamError);
  EXPECT_EQ(S.Position(), 8);

  // Writing past the end fills the gap with zero bytes; overwriting keeps the size.
  S.SetPosition(12);
  // Writing 2 bytes at 12 on a 10-byte stream makes it 14 bytes long, with bytes 10 and 11 zero.
  S.WriteBuffer("AB", 2);
  EXPECT_EQ(S.Size(), 14);
  EXPECT_EQ(S.Memory()[10], 0);
  EXPECT_EQ(S.Memory()[11], 0);
  S.SetPosition(0);
  S.WriteBuffer("xy", 2);
  EXPECT_EQ(S.Size(), 14);
  EXPECT_EQ(std::memcmp(S.Memory(), "xy2345", 6), 0);

  // The position was 2 after "xy" and lies inside the new size of 3, so it is kept; Clear then
  // resets both size and position to 0.
  S.SetSize(3);
  EXPECT_EQ(S.Size(), 3);
  EXPECT_EQ(S.Position(), 2);
  S.Clear();
  EXPECT_EQ(S.Size(), 0);
  EXPECT_EQ(S.Position(), 0);
}

TEST(MemoryStream, ShortAndBadTransfersRaise) {
  TMemoryStream S;
  S.WriteBuffer("abc", 3);
  S.SetPosition(1);
  char Buf[4] = {'-', '-', '-', '-'};
  // The shortfall is found before any copying, so the buffer and the position stay as they were.
  EXPECT_THROW(S.ReadBuffer(Buf, 3), EReadError);  // two bytes left
  EXPECT_EQ(std::string(Buf, 4), "----");           // untouched
  EXPECT_EQ(S.Position(), 1);
  EXPECT_THROW(S.ReadBuffer(Buf, -1), EReadError);
  EXPECT_THROW(S.ReadBuffer(nullptr, 1), EReadError);
  // A zero-length read is accepted even with a null buffer.
  EXPECT_NO_THROW(S.ReadBuffer(nullptr, 0));
  EXPECT_THROW(S.WriteBuffer(Buf, -1), EWriteError);
  EXPECT_THROW(S.WriteBuffer(nullptr, 2), EWriteError);
  // Negative counts make Read and Write return 0 instead of raising.
  EXPECT_EQ(S.Write(Buf, -5), 0);
  EXPECT_EQ(S.Read(Buf, -5), 0);
  EXPECT_THROW(S.SetSize(-1), EStreamError);
  EXPECT_EQ(S.Size(), 3);
}
