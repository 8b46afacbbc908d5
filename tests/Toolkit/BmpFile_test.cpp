/*
 * Tests the BMP reader and writer. Bitmaps of every pixel format and several widths round-trip
 * through WriteBmp and ReadBmp in both row orders, and hand-built files are decoded pixel by
 * pixel. Damaged files are refused with EInvalidGraphic while the target bitmap keeps its old size
 * and format, and files are saved and loaded under a non-ASCII name. Files are built in memory
 * with little-endian helpers at fixed header offsets: a 14-byte file header, a 40-byte or 12-byte
 * info header, an optional colour table, then the pixel rows.
 */
#include "Toolkit/BmpFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Copies each row's full Stride bytes, padding included, so two bitmaps compare equal only when
// their padding matches too.
std::vector<uint8_t> Rows(const TBitmap& B) {
  std::vector<uint8_t> V;
  for (int32_t y = 0; y < B.Height(); ++y) V.insert(V.end(), B.ScanLine(y), B.ScanLine(y) + B.Stride());
  return V;
}

// A bitmap with every byte of every row set (padding included), and for indexed formats a
// colour table of its own.
TBitmap Filled(int32_t W, int32_t H, TPixelFormat Fmt) {
  TBitmap B(W, H, Fmt);
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* Row = B.ScanLine(y);
    // The bytes holding pixels in one row are the width times the bits, rounded up to whole bytes:
    // width 5 at 4 bits gives (20 + 7) / 8 = 3.
    const int32_t Used = (W * B.BitsPerPixel() + 7) / 8;
    // The value changes with both row and column, so a swapped or shifted row shows up.
    for (int32_t i = 0; i < Used; ++i) Row[i] = uint8_t(7 * y + 13 * i + 1);
    if (Fmt == pf15bit)
      for (int32_t i = 1; i < Used; i += 2) Row[i] &= 0x7F;  // the top bit of a 5-5-5 word is unused
    // Clears the spare low bits of a row's last byte, so the round trip compares only pixel bits.
    // At width 5 and 1 bit, 5 % 8 = 5 bits are used, and the mask 0xFF00 >> 5 truncates to 0xF8.
    if (W * B.BitsPerPixel() % 8) Row[Used - 1] &= uint8_t(0xFF00 >> (W * B.BitsPerPixel() % 8));
  }
  std::vector<TRGBQuad> T(B.ColorTable().size());
  // Distinct entries make a lost or reordered table entry visible; non-indexed formats have an
  // empty table, so nothing is set.
  for (size_t i = 0; i < T.size(); ++i) T[i] = {uint8_t(i), uint8_t(3 * i), uint8_t(255 - i), 0};
  if (!T.empty()) SetDIBColorTable(B, 0, uint32_t(T.size()), T.data());
  return B;
}

// Writes the low byte first, the byte order of BMP header fields.
void Put16(std::vector<uint8_t>& V, size_t At, uint32_t v) {
  V[At] = uint8_t(v);
  V[At + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& V, size_t At, uint32_t v) {
  Put16(V, At, v & 0xFFFF);
  Put16(V, At + 2, v >> 16);
}

// A 2 x 2, 24-bit file written out by hand: bottom row blue, white; top row red, green.
std::vector<uint8_t> HandMade24() {
  // After the two headers come two rows of 2 x 3 = 6 pixel bytes, each padded to 8.
  std::vector<uint8_t> F(14 + 40 + 16, 0);
  F[0] = 'B', F[1] = 'M';
  Put32(F, 2, uint32_t(F.size()));
  // Pixels start at 54 = 14 + 40, right after the headers.
  Put32(F, 10, 54);
  // The info header holds its own size, width 2, height 2 (positive, so rows are stored
  // bottom-up), one plane and 24 bits; compression at offset 30 stays 0.
  Put32(F, 14, 40);
  Put32(F, 18, 2);
  Put32(F, 22, 2);
  Put16(F, 26, 1);
  Put16(F, 28, 24);
  // The image size at offset 34 is the 16 pixel bytes.
  Put32(F, 34, 16);
  const uint8_t Pixels[16] = {255, 0, 0, 255, 255, 255, 0, 0,  // blue, white, padding
                              0, 0, 255, 0, 255, 0, 0, 0};      // red, green, padding
  std::memcpy(F.data() + 54, Pixels, 16);
  return F;
}

}  // namespace

TEST(BmpFileTest, EveryFormatRoundTripsInBothRowOrders) {
  for (TPixelFormat Fmt : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit})
    for (int32_t W : {1, 3, 5, 17})
      for (bool TopDown : {false, true}) {
        const TBitmap B = Filled(W, 3, Fmt);
        const std::vector<uint8_t> File = WriteBmp(B, TopDown);
        TBitmap Back;
        ReadBmp(Back, File.data(), File.size());
        // Labels a failing case with the format's enum value, the width and the row order.
        const auto Case = testing::Message() << int(Fmt) << " width " << W << (TopDown ? " top-down" : "");
        ASSERT_EQ(Back.PixelFormat(), Fmt) << Case;
        ASSERT_EQ(Back.Width(), W) << Case;
        ASSERT_EQ(Back.Height(), 3) << Case;
        // However the file was written, the reader must put the rows back in the bitmap's own
        // top-to-bottom order.
        EXPECT_EQ(Rows(Back), Rows(B)) << Case;
        EXPECT_EQ(Back.ColorTable(), B.ColorTable()) << Case;
      }
}

TEST(BmpFileTest, ReadsAFileWrittenByHand) {
  const std::vector<uint8_t> F = HandMade24();
  TBitmap B;
  ReadBmp(B, F.data(), F.size());
  ASSERT_EQ(B.PixelFormat(), pf24bit);
  // The first stored row is the bottom one, so y = 0 is the second stored row: red, then green.
  EXPECT_EQ(B.Canvas().Pixels(0, 0), clRed);
  EXPECT_EQ(B.Canvas().Pixels(1, 0), clLime);
  EXPECT_EQ(B.Canvas().Pixels(0, 1), clBlue);
  EXPECT_EQ(B.Canvas().Pixels(1, 1), clWhite);
  // Our writer gives the same bytes.
  EXPECT_EQ(WriteBmp(B), F);

  // The same picture top-down: the rows come in the other order.
  std::vector<uint8_t> T = F;
  // A negative height marks a top-down file; -2 keeps the height at 2.
  Put32(T, 22, uint32_t(-2));
  // Swaps the 8-byte rows at 54..61 and 62..69, so the top-down file shows the same picture.
  std::swap_ranges(T.begin() + 54, T.begin() + 62, T.begin() + 62);
  TBitmap D;
  ReadBmp(D, T.data(), T.size());
  EXPECT_EQ(Rows(D), Rows(B));
}

TEST(BmpFileTest, ShortColourTablesAndTheCoreHeader) {
  // An 8-bit file with two colours; the other entries are black.
  std::vector<uint8_t> F(14 + 40 + 8 + 4, 0);
  F[0] = 'B', F[1] = 'M';
  // Pixels start at 62 = 14 + 40 + 8, because the table has only two 4-byte entries.
  Put32(F, 10, 62);
  Put32(F, 14, 40);
  // Width 3 and height 1.
  Put32(F, 18, 3);
  Put32(F, 22, 1);
  Put16(F, 26, 1);
  Put16(F, 28, 8);
  // The colours-used field at offset 46 says the table has 2 entries.
  Put32(F, 46, 2);
  const uint8_t Table[8] = {0, 0, 255, 0, 0, 255, 0, 0};  // red, green
  std::memcpy(F.data() + 54, Table, 8);
  // One row of three index bytes, padded to 4: indices 1, 0 and 200, where 200 lies beyond the two
  // stored entries.
  F[62] = 1, F[63] = 0, F[64] = 200;
  TBitmap B;
  ReadBmp(B, F.data(), F.size());
  EXPECT_EQ(B.Canvas().Pixels(0, 0), clLime);
  EXPECT_EQ(B.Canvas().Pixels(1, 0), clRed);
  EXPECT_EQ(B.Canvas().Pixels(2, 0), clBlack);

  // A 1-bit file with the 12-byte header and 3-byte table entries.
  std::vector<uint8_t> C(14 + 12 + 6 + 8, 0);
  C[0] = 'B', C[1] = 'M';
  // Pixels start at 32 = 14 + 12 + 6. The core header keeps 16-bit width, height, planes and bits
  // at 18, 20, 22 and 24, and its table entries are 3 bytes each.
  Put32(C, 10, 32);
  Put32(C, 14, 12);
  // Width 9 and height 2.
  Put16(C, 18, 9);
  Put16(C, 20, 2);
  Put16(C, 22, 1);
  Put16(C, 24, 1);
  // Entry 0 is all zero bytes and entry 1 is all 255.
  const uint8_t Mono[6] = {0, 0, 0, 255, 255, 255};
  std::memcpy(C.data() + 26, Mono, 6);
  C[32] = 0x80;  // bottom row: first pixel white
  C[36] = 0x00, C[37] = 0x80;  // top row: ninth pixel white
  TBitmap M;
  ReadBmp(M, C.data(), C.size());
  ASSERT_EQ(M.PixelFormat(), pf1bit);
  EXPECT_EQ(M.Canvas().Pixels(0, 1), clWhite);
  // Width 9 at 1 bit needs 2 bytes a row, padded to 4, so the top row starts at 36, and the high
  // bit of its second byte is pixel 8.
  EXPECT_EQ(M.Canvas().Pixels(8, 0), clWhite);
  EXPECT_EQ(M.Canvas().Pixels(0, 0), clBlack);
}

TEST(BmpFileTest, BadFilesAreRefusedAndTheBitmapKept) {
  struct Case {
    const char* Name;
    size_t At;     // where to patch the hand-made file (0: nothing)
    int32_t Bytes; // 2 or 4; 0 cuts the file to At bytes
    uint32_t Value;
  } Cases[] = {
      {"signature", 0, 2, 0x4D41},
      {"cut inside the file header", 10, 0, 0},
      {"cut inside the info header", 40, 0, 0},
      {"cut inside the pixels", 69, 0, 0},
      {"unknown header size", 14, 4, 41},
      {"two planes", 26, 2, 2},
      {"width 0", 18, 4, 0},
      {"negative width", 18, 4, uint32_t(-2)},
      {"too wide", 18, 4, uint32_t(MaxBitmapWidth + 1)},
      {"height 0", 22, 4, 0},
      {"most negative height", 22, 4, 0x80000000u},
      {"huge height", 22, 4, 0x7FFFFFFFu},
      {"2 bits per pixel", 28, 2, 2},
      {"run-length compressed", 30, 4, 1},
      {"bit fields on 24 bits", 30, 4, 3},
      {"pixels beyond the end", 10, 4, 60},
      {"pixels inside the header", 10, 4, 20},
  };
  for (const Case& c : Cases) {
    std::vector<uint8_t> F = HandMade24();
    // The whole file is 70 bytes: cutting at 10 or 40 ends inside a header, and cutting at 69
    // leaves the last row one byte short.
    if (c.Bytes == 0) F.resize(c.At);
    if (c.Bytes == 2) Put16(F, c.At, c.Value);
    // An offset of 60 would make the 16 pixel bytes end at 76, past the file, and an offset of 20
    // would start them inside the 54 header bytes.
    if (c.Bytes == 4) Put32(F, c.At, c.Value);
    // The target starts at 1 x 1 and 8 bits, so the checks below show that a failed read keeps it.
    TBitmap B(1, 1, pf8bit);
    EXPECT_THROW(ReadBmp(B, F.data(), F.size()), EInvalidGraphic) << c.Name;
    EXPECT_EQ(B.Width(), 1) << c.Name;
    EXPECT_EQ(B.PixelFormat(), pf8bit) << c.Name;
  }
  // A colour table larger than the file.
  std::vector<uint8_t> F = HandMade24();
  // At 8 bits, a colours-used count of 0x40000000 asks for 2^30 entries of 4 bytes, far more than
  // the 70-byte file holds.
  Put16(F, 28, 8);
  Put32(F, 46, 0x40000000);
  TBitmap B;
  EXPECT_THROW(ReadBmp(B, F.data(), F.size()), EInvalidGraphic);
  // An empty buffer is refused, and so is writing a default-constructed bitmap.
  EXPECT_THROW(ReadBmp(B, nullptr, 0), EInvalidGraphic);
  EXPECT_THROW(WriteBmp(TBitmap()), EInvalidGraphic);
}

TEST(BmpFileTest, FilesOnDisk) {
  // A scratch folder under the system temp directory, removed at the end.
  const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "QkBmpFileTest";
  std::filesystem::create_directories(Dir);
  // The name holds U+00E9, so the path must carry its UTF-16 text intact through both save and
  // load.
  const String Name = (Dir / u"picture \u00E9.bmp").u16string();
  TBitmap B = Filled(7, 5, pf8bit);
  B.SaveToFile(Name);
  TBitmap Back;
  Back.LoadFromFile(Name);
  EXPECT_EQ(Rows(Back), Rows(B));
  EXPECT_EQ(Back.ColorTable(), B.ColorTable());

  // A failed load throws EInOutError and leaves Back as it was, 7 pixels wide.
  EXPECT_THROW(Back.LoadFromFile(Name + u".missing"), EInOutError);
  EXPECT_EQ(Back.Width(), 7);
  // Saving into a folder that does not exist also throws EInOutError.
  EXPECT_THROW(B.SaveToFile((Dir / "no such folder" / "x.bmp").u16string()), EInOutError);
  std::filesystem::remove_all(Dir);
}
