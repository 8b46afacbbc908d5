/*
 * Tests the raster manager's copies and conversions: bitmap copies and 24 or 32-bit conversions
 * into a target or in place, power-of-two checks, row buffers painted onto bitmaps, flips, turns
 * and scales of row buffers, thumbnails, and raw images going both ways. The helpers paint
 * patterns each format holds exactly and then compare either every byte of every row or the colour
 * each pixel shows through the canvas. Several tests install a callback in the shared
 * RastProgressProc and must reset it, and clear the progress title and message, before their
 * captured locals go away. Some tests also expect the shared RastTempBitmap to be empty after each
 * conversion.
 */
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastPaint.h"
#include "Runtime/SysString.h"
#include "Toolkit/Dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Dereferences the global RastManager with no check, so the library must have created it before
// any test runs.
TRastManager& M() { return *RastManager; }

// The formats painted and compared in most tests; 4 and 16-bit bitmaps appear only as targets of
// row buffers and raw data.
constexpr TPixelFormat AllFormats[] = {pf1bit, pf8bit, pf24bit, pf32bit};

// Colours every format holds exactly: black and white for 1 bit, colours of the 8-bit default
// table (the 6 x 6 x 6 cube) for 8 bits, anything for 24 and 32 bits.
TColor ColorAt(TPixelFormat F, int32_t x, int32_t y) {
  // k mixes x and y so that neighbours differ: (1, 0) gives 7 and (0, 1) gives 3.
  const int32_t k = x * 7 + y * 3;
  // Every third k is white: k = 0, 3 and 6 are white, k = 7 is black.
  if (F == pf1bit) return k % 3 == 0 ? clWhite : clBlack;
  // Each channel is a multiple of 51 from 0 to 255, a level of the 6 x 6 x 6 cube: k = 7 gives red
  // 51, green 153 and blue 51.
  if (F == pf8bit) return RGBToColor(uint8_t(51 * (k % 6)), uint8_t(51 * (k / 2 % 6)), uint8_t(51 * (k / 5 % 6)));
  // The uint8_t casts wrap the products: k = 10 gives red 130, green 295 - 256 = 39 and blue 225.
  return RGBToColor(uint8_t(k * 13), uint8_t(k * 29 + 5), uint8_t(255 - k * 3));
}

// A w x h bitmap of the format painted with ColorAt; 32-bit pixels get a fourth byte of their own.
TBitmap Painted(TPixelFormat F, int32_t w, int32_t h) {
  TBitmap Bmp(w, h, F);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) Bmp.Canvas().SetPixels(x, y, ColorAt(F, x, y));
  // A fourth byte of 10 + x + 16 y (28 at (2, 1), at most 80 on a 7 x 5 image) is never 255, so a
  // later test can tell a kept fourth byte from an opaque one.
  if (F == pf32bit)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) Bmp.ScanLine(y)[x * 4 + 3] = uint8_t(10 + x + 16 * y);
  return Bmp;
}

// Takes Stride bytes of each row, padding included, in ScanLine order, so two bitmaps are equal
// here only when their padding matches as well.
std::vector<uint8_t> Bytes(const TBitmap& Bmp) {
  std::vector<uint8_t> Out;
  for (int32_t y = 0; y < Bmp.Height(); ++y) {
    const uint8_t* Row = Bmp.ScanLine(y);
    Out.insert(Out.end(), Row, Row + Bmp.Stride());
  }
  return Out;
}

// Expects every pixel of Got to show the colour of the same pixel of Want.
void ExpectSameColors(const TBitmap& Want, const TBitmap& Got, const std::string& Label) {
  // Comparing through Canvas().Pixels lets bitmaps of different formats match when they show the
  // same colours; the ASSERTs stop at the first size or pixel mismatch.
  ASSERT_EQ(Got.Width(), Want.Width()) << Label;
  ASSERT_EQ(Got.Height(), Want.Height()) << Label;
  for (int32_t y = 0; y < Want.Height(); ++y)
    for (int32_t x = 0; x < Want.Width(); ++x)
      ASSERT_EQ(Got.Canvas().Pixels(x, y), Want.Canvas().Pixels(x, y)) << Label << " at " << x << "," << y;
}

// Labels carry the format's integer value.
std::string Name(TPixelFormat F) { return "format " + std::to_string(int(F)); }

}  // namespace

// ---- copies and format conversions ---------------------------------------------------------

TEST(RastManageConvert, CopyIsAFullCopyOfEachFormat) {
  for (TPixelFormat F : AllFormats) {
    const TBitmap Src = Painted(F, 7, 5);
    // The target starts at another size and in another format (24 bits for an 8-bit source, 8 bits
    // otherwise), so the copy has to reshape it and replace its colour table.
    TBitmap Tar(2, 9, F == pf8bit ? pf24bit : pf8bit);
    M().CopyTBitmap(&Src, &Tar);
    EXPECT_EQ(Tar.PixelFormat(), F) << Name(F);
    EXPECT_EQ(Bytes(Tar), Bytes(Src)) << Name(F);
    EXPECT_EQ(Tar.ColorTable(), Src.ColorTable()) << Name(F);
  }
  TBitmap Bmp = Painted(pf24bit, 3, 3);
  const auto Before = Bytes(Bmp);
  // Copying a bitmap onto itself, from null or onto null, is expected to leave its bytes
  // unchanged.
  M().CopyTBitmap(&Bmp, &Bmp);
  M().CopyTBitmap(nullptr, &Bmp);
  M().CopyTBitmap(&Bmp, nullptr);
  EXPECT_EQ(Bytes(Bmp), Before);
}

TEST(RastManageConvert, ConversionsKeepColoursAndTheSourceAndSizeTheTarget) {
  // Each case picks the conversion and a target painted beforehand, some at the 7 x 5 source's
  // size and some not, so the call must resize the target and overwrite every pixel.
  struct Case {
    bool To32;
    TPixelFormat Target;  // the target's format and size before the call
    int32_t TargetW, TargetH;
  } Cases[] = {{false, pf8bit, 2, 2}, {false, pf24bit, 7, 5}, {false, pf32bit, 7, 5},
               {true, pf8bit, 2, 2},  {true, pf24bit, 7, 5},  {true, pf32bit, 1, 9}};
  for (size_t i = 0; i < std::size(Cases); ++i)
    for (TPixelFormat F : AllFormats) {
      const std::string Label = "case " + std::to_string(i) + " " + Name(F);
      TBitmap Src = Painted(F, 7, 5);
      const auto SrcBytes = Bytes(Src);
      TBitmap Tar = Painted(Cases[i].Target, Cases[i].TargetW, Cases[i].TargetH);
      if (Cases[i].To32) M().ConvertTBitmap_To32bit(&Src, &Tar);
      else M().ConvertTBitmap_To24bit(&Src, &Tar);
      EXPECT_EQ(Tar.PixelFormat(), Cases[i].To32 ? pf32bit : pf24bit) << Label;
      ExpectSameColors(Src, Tar, Label);
      EXPECT_EQ(Bytes(Src), SrcBytes) << Label << ": the source changed";
      EXPECT_EQ(Src.PixelFormat(), F) << Label;
      // A 24-bit result has no fourth byte to check.
      if (!Cases[i].To32) continue;
      // The fourth byte: the source's own from 32 bits, opaque from any other format.
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
          ASSERT_EQ(Tar.ScanLine(y)[x * 4 + 3], F == pf32bit ? Src.ScanLine(y)[x * 4 + 3] : 255) << Label;
    }
}

TEST(RastManageConvert, AnEmptyOrMissingSourceChangesNothing) {
  TBitmap Tar = Painted(pf8bit, 3, 2);
  const auto Before = Bytes(Tar);
  TBitmap Empty(0, 4, pf24bit);
  // A zero-width source, a null source and a null target are each expected to return without
  // touching Tar, which keeps its 8-bit format and bytes.
  M().ConvertTBitmap_To24bit(&Empty, &Tar);
  M().ConvertTBitmap_To32bit(nullptr, &Tar);
  M().ConvertTBitmap_To32bit(&Empty, nullptr);
  EXPECT_EQ(Tar.PixelFormat(), pf8bit);
  EXPECT_EQ(Bytes(Tar), Before);
}

TEST(RastManageConvert, InPlaceConversionsOfEachFormat) {
  for (bool To32 : {false, true})
    for (TPixelFormat F : AllFormats) {
      const std::string Label = std::string(To32 ? "to 32 " : "to 24 ") + Name(F);
      const TBitmap Want = Painted(F, 6, 4);
      TBitmap Bmp(Want);
      // The pixel memory's address before the call, so the test can tell whether the bitmap was
      // rebuilt.
      const uint8_t* Pixels = Bmp.Bits();
      if (To32) M().ConvertTBitmap_To32bit01(&Bmp);
      else M().ConvertTBitmap_To24bit01(&Bmp);
      const TPixelFormat Goal = To32 ? pf32bit : pf24bit;
      EXPECT_EQ(Bmp.PixelFormat(), Goal) << Label;
      ExpectSameColors(Want, Bmp, Label);
      // A bitmap already in the goal format is expected to keep the same Bits() pointer.
      if (F == Goal) {
        EXPECT_EQ(Bmp.Bits(), Pixels) << Label << ": a bitmap in the format was rebuilt";
      }
      // Only a 32-bit bitmap turned to 32 bits is also compared byte for byte, so its painted
      // fourth bytes, which the colour comparison cannot see, must survive.
      if (F == pf32bit && To32) {
        EXPECT_EQ(Bytes(Bmp), Bytes(Want)) << Label;
      }
      // An in-place conversion is expected to leave the shared scratch bitmap empty, so no stale
      // image is left for later users.
      EXPECT_TRUE(RastTempBitmap->Empty()) << Label << ": the scratch copy was kept";
    }
}

TEST(RastManageConvert, TheScratchBitmapItselfConvertsInPlace) {
  // Converting the shared scratch bitmap must not use it as its own copy (and then empty it).
  const TBitmap Want = Painted(pf8bit, 5, 3);
  // The scratch bitmap is given an 8-bit image and then converted twice in place, from 8 to 24
  // bits and from 24 to 32 bits.
  RastTempBitmap->Assign(Want);
  M().ConvertTBitmap_To24bit01(RastTempBitmap);
  EXPECT_EQ(RastTempBitmap->PixelFormat(), pf24bit);
  ExpectSameColors(Want, *RastTempBitmap, "scratch to 24");
  M().ConvertTBitmap_To32bit01(RastTempBitmap);
  EXPECT_EQ(RastTempBitmap->PixelFormat(), pf32bit);
  ExpectSameColors(Want, *RastTempBitmap, "scratch to 32");
  // Empties the shared scratch bitmap again, since other tests expect it empty.
  RastTempBitmap->ReleaseImage();
}

TEST(RastManageConvert, PowerOfTwoSizes) {
  struct Case {
    int32_t W, H;
    bool Po2;
  } Cases[] = {{2, 2, true},  {4, 8, true},   {1024, 2, true}, {1, 1, false},
               {1, 2, false}, {6, 8, false},  {8, 12, false},  {0, 4, false}};
  // Both sides must be powers of two greater than 1: 1 x 1 and 1 x 2 are refused, as are 6 x 8 and
  // a zero width.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    TBitmap Bmp(Cases[i].W, Cases[i].H, pf8bit);
    EXPECT_EQ(M().IsPo2Bmp(&Bmp), Cases[i].Po2) << "case " << i;
  }
  // A null bitmap gives false.
  EXPECT_FALSE(M().IsPo2Bmp(nullptr));
}

// ---- row buffers onto bitmaps -----------------------------------------------------------------

namespace {

// A row buffer of w x h pixels of Bpp bytes (0: one bit) with Pad spare bytes per row.
struct TRows {
  // Stride is the byte count of a row with its padding; Up means the rows are stored bottom row
  // first.
  int32_t W, H, Bpp, Stride;
  bool Up;
  std::vector<uint8_t> Data;
  // A one-bit row takes its pixel count rounded up to whole bytes: 9 pixels take 2 bytes, plus 3
  // padding gives Stride 5; at 3 bytes a pixel, 27 + 3 = 30.
  TRows(int32_t w, int32_t h, int32_t bpp, int32_t Pad, bool up)
      : W(w), H(h), Bpp(bpp), Stride((bpp == 0 ? (w + 7) / 8 : w * bpp) + Pad), Up(up),
        Data(size_t(Stride) * size_t(h)) {
    // i * 37 + 11, wrapped to a byte, fills pixels and padding alike with varying values.
    for (size_t i = 0; i < Data.size(); ++i) Data[i] = uint8_t(i * 37 + 11);
  }
  // With Up, row y lies at stored position H - 1 - y, so row 0 of a 4-row buffer is the last
  // stored row.
  const uint8_t* Row(int32_t y) const { return Data.data() + size_t(Up ? H - 1 - y : y) * size_t(Stride); }
  // The colour pixel (x, y) shows: indices through the painter's active table, bits as white or
  // black.
  TColor Color(int32_t x, int32_t y) const {
    const uint8_t* P = Row(y);
    // Bits are read high bit first: x = 0 is bit 7 of byte 0 and x = 9 is bit 6 of byte 1.
    if (Bpp == 0) return (P[x >> 3] >> (7 - (x & 7))) & 1 ? clWhite : clBlack;
    if (Bpp == 1) {
      // Indices are looked up in RastPainter->FActColorTable, the table the conversion is expected
      // to use for 8-bit buffers.
      const TBGR32& E = RastPainter->FActColorTable[P[x]];
      return RGBToColor(E.rgbRed, E.rgbGreen, E.rgbBlue);
    }
    P += x * Bpp;
    // Stored pixels are blue, green, red; a fourth byte, where present, is not read.
    return RGBToColor(P[2], P[1], P[0]);
  }
};

}  // namespace

TEST(RastManageConvert, RowBuffersOfEachPixelSizeOntoEachBitmapFormat) {
  for (int32_t Bpp : {0, 1, 3, 4})
    for (TPixelFormat F : {pf8bit, pf24bit, pf32bit})
      for (bool Up : {false, true}) {
        const std::string Label = "bpp " + std::to_string(Bpp) + " " + Name(F) + (Up ? " up" : " down");
        // 9 x 4 pixels with 3 spare bytes a row, so each row starts at a multiple of the stride
        // rather than of the pixel size.
        const TRows Img(9, 4, Bpp, 3, Up);
        // The 2 x 2 target must take the buffer's size while keeping its own format.
        TBitmap Bmp(2, 2, F);
        ASSERT_TRUE(M().ConvertScan0_ToTBitmap(Img.Data.data(), Img.Stride, Img.W, Img.H, Bpp, &Bmp, Up)) << Label;
        EXPECT_EQ(Bmp.PixelFormat(), F) << Label;
        ASSERT_EQ(Bmp.Width(), Img.W) << Label;
        ASSERT_EQ(Bmp.Height(), Img.H) << Label;
        for (int32_t y = 0; y < Img.H; ++y)
          for (int32_t x = 0; x < Img.W; ++x) {
            // An 8-bit buffer onto an 8-bit bitmap is expected to copy the indices unchanged, so
            // bytes are compared instead of colours.
            if (F == pf8bit && Bpp == 1) {
              ASSERT_EQ(Bmp.ScanLine(y)[x], Img.Row(y)[x]) << Label << " at " << x << "," << y;  // indices kept
              continue;
            }
            // Colours into 8 bits go through the toolkit's reduction: the nearest entry.
            const TColor Want = Img.Color(x, y), Got = Bmp.Canvas().Pixels(x, y);
            if (F != pf8bit) {
              ASSERT_EQ(Got, Want) << Label << " at " << x << "," << y;
            } else {
              // The red, green and blue distances together may reach 48.
              ASSERT_LE(std::abs(ColorRed(Got) - ColorRed(Want)) + std::abs(ColorGreen(Got) - ColorGreen(Want)) +
                            std::abs(ColorBlue(Got) - ColorBlue(Want)),
                        48)
                  << Label << " at " << x << "," << y;
            }
          }
      }
}

TEST(RastManageConvert, RowBuffersOntoFormatsThePainterDoesNotWrite) {
  // Two colours that 1, 4 and 16-bit pixels all hold exactly.
  const TColor Colors[2] = {clBlack, clWhite};
  std::vector<uint8_t> Img(12 * 3);
  // Each 4-pixel row takes 12 bytes without padding; pixel (x, y) is black when x + y is even and
  // white when it is odd, matching Colors[(x + y) % 2].
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) std::memset(&Img[size_t(y * 12 + x * 3)], (x + y) % 2 ? 255 : 0, 3);
  for (TPixelFormat F : {pf1bit, pf4bit, pf16bit}) {
    TBitmap Bmp(1, 1, F);
    // LongBool(false) means the top row comes first.
    ASSERT_TRUE(M().ConvertScan0_ToTBitmap(Img.data(), 12, 4, 3, 3, &Bmp, LongBool(false))) << Name(F);
    EXPECT_EQ(Bmp.PixelFormat(), F);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) ASSERT_EQ(Bmp.Canvas().Pixels(x, y), Colors[(x + y) % 2]) << Name(F);
  }
}

TEST(RastManageConvert, ABitmapsOwnRowsMakeTheSameBitmap) {
  for (TPixelFormat F : {pf8bit, pf24bit, pf32bit}) {
    TBitmap Src = Painted(F, 11, 6);
    uint8_t* Scan0 = nullptr;
    int32_t RowBytes = 0, Bits = 0;
    LongBool Up = false;
    // Reads the bitmap's first row, row step, bits per pixel and direction; fed back with Bits / 8
    // bytes a pixel, they are expected to rebuild the same bytes, padding included.
    ASSERT_TRUE(M().GetTBitmapScan0Data(&Src, Scan0, RowBytes, Bits, Up));
    TBitmap Copy(1, 1, F);
    // Assigning the source first gives the 8-bit target the same colour table, so the copied
    // indices keep their colours.
    if (F == pf8bit) Copy.Assign(Src);  // the same colour table
    ASSERT_TRUE(M().ConvertScan0_ToTBitmap(Scan0, RowBytes, 11, 6, Bits / 8, &Copy, Up)) << Name(F);
    EXPECT_EQ(Bytes(Copy), Bytes(Src)) << Name(F);
  }
}

TEST(RastManageConvert, RowBuffersThatCannotBeReadAreRefused) {
  std::vector<uint8_t> Img(64);
  TBitmap Bmp(3, 3, pf24bit);
  struct Case {
    const uint8_t* Data;
    int32_t Stride, W, H, Bpp;
  } Cases[] = {{nullptr, 12, 4, 4, 3},    {Img.data(), 12, 0, 4, 3},  {Img.data(), 12, 4, 0, 3},
               {Img.data(), 11, 4, 4, 3}, {Img.data(), 12, 4, 4, 2},  {Img.data(), 12, 4, 4, 5},
               {Img.data(), 0, 4, 4, 0},  {Img.data(), 12, 4, 4, -1}};
  // Refused cases: null data, zero width, zero height, a stride of 11 below the 4 x 3 = 12 bytes a
  // row needs, 2 and 5 bytes a pixel, one-bit pixels with stride 0 where 4 pixels need 1 byte, and
  // a negative pixel size.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    EXPECT_FALSE(M().ConvertScan0_ToTBitmap(C.Data, C.Stride, C.W, C.H, C.Bpp, &Bmp, LongBool(false))) << i;
    // A width still at 3 shows that the refused call did not resize the bitmap.
    EXPECT_EQ(Bmp.Width(), 3) << i;  // the bitmap is not touched
  }
  EXPECT_FALSE(M().ConvertScan0_ToTBitmap(Img.data(), 12, 4, 4, 3, nullptr, LongBool(false)));
}

TEST(RastManageConvert, RowBuffersPaintedAtAnotherWidth) {
  // 2 x 2 blocks of one colour: halving the size keeps one pixel of each block.
  const int32_t W = 8, H = 6, Stride = W * 3;
  // Rows are exactly Stride = 24 bytes, without padding.
  std::vector<uint8_t> Img(size_t(Stride * H));
  // Pixel (5, 3) lies in block (2, 1): red 120, green 80, blue 7.
  const auto BlockColor = [](int32_t bx, int32_t by) { return RGBToColor(uint8_t(bx * 60), uint8_t(by * 80), 7); };
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const TColor C = BlockColor(x / 2, y / 2);
      uint8_t* P = &Img[size_t(y * Stride + x * 3)];
      P[0] = ColorBlue(C), P[1] = ColorGreen(C), P[2] = ColorRed(C);
    }
  TBitmap Bmp(1, 1, pf24bit);
  TRastView View{};
  // The extra 4 is the width to paint at; 8 pixels painted at 4 is half, so each 2 x 2 block
  // leaves one pixel and the view records scale 0.5.
  ASSERT_TRUE(M().ConvertScan0_ToTBitmap(Img.data(), Stride, W, H, 3, 4, &Bmp, LongBool(false), &View));
  ASSERT_EQ(Bmp.Width(), 4);
  ASSERT_EQ(Bmp.Height(), 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Bmp.Canvas().Pixels(x, y), BlockColor(x, y)) << x << "," << y;
  EXPECT_FLOAT_EQ(View.ScaleCanvasDivReal, 0.5f);

  // Heights in proportion, rounded, never 0; the image's own width or none paints at full size.
  struct Case {
    int32_t W, H, At, WantW, WantH;
  } Cases[] = {{5, 3, 2, 2, 1}, {10, 1, 2, 2, 1}, {4, 3, 6, 6, 4}, {5, 3, 5, 5, 3}, {5, 3, 0, 5, 3}, {5, 3, -4, 5, 3}};
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    // Four bytes a pixel, all 200, rows bottom first; only the sizes are checked.
    std::vector<uint8_t> Buf(size_t(C.W * 4 * C.H), 200);
    ASSERT_TRUE(M().ConvertScan0_ToTBitmap(Buf.data(), C.W * 4, C.W, C.H, 4, C.At, &Bmp, LongBool(true), nullptr))
        << i;
    EXPECT_EQ(Bmp.Width(), C.WantW) << i;
    EXPECT_EQ(Bmp.Height(), C.WantH) << i;
  }
}

// ---- row-buffer transforms ----------------------------------------------------------------------

TEST(RastManageConvert, FlipYExchangesWholeRows) {
  // Byte i of row y must come from row H - 1 - y; odd heights (1, 3, 7) leave the middle row where
  // it was.
  for (int32_t H : {1, 2, 3, 4, 7}) {
    const int32_t Stride = 6;
    std::vector<uint8_t> Buf(size_t(Stride * H));
    for (size_t i = 0; i < Buf.size(); ++i) Buf[i] = uint8_t(i);
    ASSERT_TRUE(M().Scanlines_FlipY(Buf.data(), Stride, 1, H, 24)) << H;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t i = 0; i < Stride; ++i)
        ASSERT_EQ(Buf[size_t(y * Stride + i)], uint8_t((H - 1 - y) * Stride + i)) << H << " row " << y;
  }
  uint8_t Byte = 0;
  // Null data, zero stride, zero width and zero height are refused; only the zero or null value
  // sets each call apart from one that would succeed on a single pixel.
  EXPECT_FALSE(M().Scanlines_FlipY(nullptr, 4, 1, 1, 24));
  EXPECT_FALSE(M().Scanlines_FlipY(&Byte, 0, 1, 1, 24));
  EXPECT_FALSE(M().Scanlines_FlipY(&Byte, 1, 0, 1, 8));
  EXPECT_FALSE(M().Scanlines_FlipY(&Byte, 1, 1, 0, 8));
}

TEST(RastManageConvert, FlipYReportsItsProgress) {
  std::vector<std::string> Messages;
  std::vector<int> Percents;
  // The callback captures local vectors by reference, so it is reset to nullptr before the test
  // ends, and the shared title and message are cleared so later tests start clean.
  RastProgressProc = [&](const AnsiString&, const AnsiString& Msg, uint8_t Percent) {
    Messages.push_back(Msg);
    Percents.push_back(Percent);
  };
  // 1536 bytes times 1024 rows is 1572864 bytes, which the expected messages show as 1.500MB.
  std::vector<uint8_t> Buf(1536 * 1024);  // 1.5 MiB
  // 512 pixels at 24 bits take exactly the 1536-byte stride.
  EXPECT_TRUE(M().Scanlines_FlipY(Buf.data(), 1536, 512, 1024, 24));
  RastProgressProc = nullptr;
  RastProgressTitle.clear(), RastProgressMsg.clear();
  EXPECT_EQ(Messages, (std::vector<std::string>{"FlipY Image (1.500MB)...", "Finish FlipY Image (1.500MB)..."}));
  EXPECT_EQ(Percents, (std::vector<int>{1, 100}));  // a start of a known total shows 1 %
}

namespace {

// An 8-bit buffer of W x H pixels, pixel (x, y) = 10 y + x + 1, rows Stride apart, top row first
// unless Up.
std::vector<uint8_t> Numbered(int32_t W, int32_t H, int32_t Stride, bool Up) {
  // Padding bytes hold 0xEE, so padding read as a pixel would show as 238; pixel (2, 1) holds 10 +
  // 2 + 1 = 13.
  std::vector<uint8_t> Buf(size_t(Stride * H), 0xEE);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) Buf[size_t((Up ? H - 1 - y : y) * Stride + x)] = uint8_t(10 * y + x + 1);
  return Buf;
}

// The pixels of an 8-bit buffer top row first, padding left out.
std::vector<std::vector<int>> Matrix(const TDynBytes& Buf, int32_t W, int32_t H, int32_t Stride, bool Up) {
  // Reads through Stride and the Up order, so the comparison leaves out padding and how the rows
  // are stored.
  std::vector<std::vector<int>> Out(size_t(H), std::vector<int>(size_t(W), 0));
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) Out[size_t(y)][size_t(x)] = Buf[size_t((Up ? H - 1 - y : y) * Stride + x)];
  return Out;
}

using TMatrix = std::vector<std::vector<int>>;

}  // namespace

TEST(RastManageConvert, QuarterTurnsLoseNoPixel) {
  // A quarter turn takes the left column, bottom up, to the top row, for odd and even sizes alike.
  struct Case {
    double Degree;
    TMatrix Want;
  } Cases[] = {{0, {{1, 2, 3}, {11, 12, 13}}},
               {90, {{11, 1}, {12, 2}, {13, 3}}},
               {180, {{13, 12, 11}, {3, 2, 1}}},
               {270, {{3, 13}, {2, 12}, {1, 11}}},
               {-90, {{3, 13}, {2, 12}, {1, 11}}},
               {450, {{11, 1}, {12, 2}, {13, 3}}}};
  // A 90-degree turn is clockwise: the left column, 1 above 11, becomes the top row 11, 1; -90
  // equals 270 and 450 equals 90, so angles are taken modulo full turns.
  for (size_t i = 0; i < std::size(Cases); ++i)
    for (bool SrcUp : {false, true})
      for (bool OutUp : {false, true}) {
        const auto Src = Numbered(3, 2, 5, SrcUp);
        // Out starts with two stale bytes, so the call must replace its contents, not add to them.
        TDynBytes Out{9, 9};
        // Starting the outputs at -1 shows that the call sets each of them.
        int32_t Stride = -1, W = -1, H = -1;
        ASSERT_TRUE(M().Scanlines_Rotate(Src.data(), 5, 3, 2, 8, Cases[i].Degree, Out, Stride, W, H, OutUp, SrcUp))
            << i;
        const int32_t WantW = int32_t(Cases[i].Want[0].size()), WantH = int32_t(Cases[i].Want.size());
        ASSERT_EQ(W, WantW) << i;
        ASSERT_EQ(H, WantH) << i;
        // Output rows are padded to a multiple of four bytes: rows of 3 and of 2 pixels both take
        // 4.
        EXPECT_EQ(Stride, 4) << i;
        EXPECT_EQ(Out.size(), size_t(4 * H)) << i;
        EXPECT_EQ(Matrix(Out, W, H, Stride, OutUp), Cases[i].Want) << "case " << i << " up " << SrcUp << OutUp;
      }
}

TEST(RastManageConvert, FourQuarterTurnsOfEachPixelSizeGiveTheImageBack) {
  for (int32_t Bits : {8, 24, 32}) {
    const int32_t W = 6, H = 4, Bpp = Bits / 8, Stride = W * Bpp + 2;
    std::vector<uint8_t> Src(size_t(Stride * H));
    for (size_t i = 0; i < Src.size(); ++i) Src[i] = uint8_t(i * 7 + 3);
    TDynBytes A(Src.begin(), Src.end()), B;
    int32_t S = Stride, w = W, h = H;
    for (int k = 0; k < 4; ++k) {
      int32_t NS = 0, NW = 0, NH = 0;
      // The direction flags swap each turn: a turn writes bottom row first and the next reads that
      // way, so each call reads the buffer as the last one wrote it.
      ASSERT_TRUE(M().Scanlines_Rotate(A.data(), S, w, h, Bits, 90, B, NS, NW, NH, k % 2 == 0, k % 2 == 1)) << Bits;
      A.swap(B), S = NS, w = NW, h = NH;
    }
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    // Only W * Bpp bytes of each row are compared, since the result's stride need not equal the
    // source's padded one.
    for (int32_t y = 0; y < H; ++y)
      ASSERT_EQ(std::memcmp(&A[size_t(y * S)], &Src[size_t(y * Stride)], size_t(W * Bpp)), 0) << Bits << " row " << y;
  }
}

TEST(RastManageConvert, OtherTurnsTakeTheTurnedExtent) {
  const auto Src = Numbered(5, 3, 8, false);
  TDynBytes Out;
  int32_t Stride = 0, W = 0, H = 0;
  ASSERT_TRUE(M().Scanlines_Rotate(Src.data(), 8, 5, 3, 8, 45, Out, Stride, W, H, false, false));
  // (4 + 2) cos 45 = 4.24 across both ways: 5 x 5, the centre pixel staying at the centre.
  EXPECT_EQ(W, 5);
  EXPECT_EQ(H, 5);
  // Source pixel (2, 1) holds 10 + 2 + 1 = 13.
  EXPECT_EQ(Out[size_t(2 * Stride + 2)], 13);
}

TEST(RastManageConvert, ScalingSizesAndKeepsTheCentre) {
  struct Case {
    int32_t W, H;
    double Scale;
    int32_t WantW, WantH;
  } Cases[] = {{5, 3, 2, 11, 7}, {5, 3, 1, 6, 4}, {4, 3, 0.5, 3, 3}, {7, 5, 3, 22, 16}, {7, 5, 2, 15, 11}};
  // Each side comes out one pixel longer than the source side times the scale: 5 x 3 at 2 gives 11
  // x 7, and even scale 1 gives 6 x 4.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    const auto Src = Numbered(C.W, C.H, 8, false);
    TDynBytes Out;
    int32_t Stride = 0, W = 0, H = 0;
    ASSERT_TRUE(M().Scanlines_Scale(Src.data(), 8, C.W, C.H, 8, C.Scale, Out, Stride, W, H, false, false)) << i;
    EXPECT_EQ(W, C.WantW) << i;
    EXPECT_EQ(H, C.WantH) << i;
    // The stride is the width rounded up to four bytes: 11 pixels take 12.
    EXPECT_EQ(Stride, (W + 3) / 4 * 4) << i;
    // Shrinking may drop pixels, so only sizes are checked.
    if (C.Scale < 1) continue;
    // Enlarging shows every pixel of the image, and nothing that is not in it.
    std::vector<int> Seen(256);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) ++Seen[Out[size_t(y * Stride + x)]];
    for (int32_t y = 0; y < C.H; ++y)
      for (int32_t x = 0; x < C.W; ++x) EXPECT_GT(Seen[size_t(10 * y + x + 1)], 0) << i << ": " << x << "," << y;
    // For 5 x 3 at scale 2, the middle of 11 x 7 is (5, 3) and must hold source pixel (2, 1), 13.
    if (W % 2 == 1 && H % 2 == 1) {  // a middle pixel to look at
      EXPECT_EQ(Out[size_t(H / 2 * Stride + W / 2)], 10 * (C.H / 2) + C.W / 2 + 1) << i;
    }
  }
}

TEST(RastManageConvert, TransformsRefuseWhatTheyCannotDo) {
  const auto Src = Numbered(4, 3, 4, false);
  const double NaN = std::numeric_limits<double>::quiet_NaN(), Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const uint8_t* Data;
    int32_t Stride, W, H, Bits;
    double Amount;  // degrees or scale
    bool Rotate;
  } Cases[] = {{nullptr, 4, 4, 3, 8, 2, false},   {Src.data(), 4, 0, 3, 8, 2, false}, {Src.data(), 4, 4, 0, 8, 2, false},
               {Src.data(), 3, 4, 3, 8, 2, false}, {Src.data(), 4, 4, 3, 1, 2, false}, {Src.data(), 4, 4, 3, 16, 2, false},
               {Src.data(), 4, 4, 3, 8, 0, false}, {Src.data(), 4, 4, 3, 8, -1, false}, {Src.data(), 4, 4, 3, 8, NaN, false},
               {Src.data(), 4, 4, 3, 8, Inf, false}, {Src.data(), 4, 4, 3, 8, 1e-300, false}, {Src.data(), 4, 4, 3, 8, 1e9, false},
               {nullptr, 4, 4, 3, 8, 90, true},   {Src.data(), 4, 4, 3, 1, 90, true}, {Src.data(), 2, 4, 3, 8, 90, true},
               {Src.data(), 4, 4, 3, 8, NaN, true}, {Src.data(), 4, 4, 3, 8, Inf, true}};
  // Scaling refuses null data, zero sides, a stride of 3 under the 4 bytes a row needs, 1 and 16
  // bits a pixel, and scales of 0, -1, NaN, infinity, 1e-300 and 1e9; turning refuses null data, 1
  // bit, stride 2, NaN and infinity.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    // Out and the three sizes start filled, so the test can see a refused call empty Out and leave
    // stride, width and height summing to 0.
    TDynBytes Out{1, 2, 3};
    int32_t Stride = 7, W = 7, H = 7;
    const bool Ok = C.Rotate ? bool(M().Scanlines_Rotate(C.Data, C.Stride, C.W, C.H, C.Bits, C.Amount, Out, Stride, W,
                                                         H, false, false))
                             : bool(M().Scanlines_Scale(C.Data, C.Stride, C.W, C.H, C.Bits, C.Amount, Out, Stride, W,
                                                        H, false, false));
    EXPECT_FALSE(Ok) << "case " << i;
    EXPECT_TRUE(Out.empty()) << "case " << i;
    EXPECT_EQ(Stride + W + H, 0) << "case " << i;
  }
}

TEST(RastManageConvert, TurnsAndScalesReportTheirProgress) {
  std::vector<std::string> Messages;
  // Only the messages are collected; the callback is reset and the shared text cleared before the
  // captured vector goes away.
  RastProgressProc = [&](const AnsiString&, const AnsiString& Msg, uint8_t) { Messages.push_back(Msg); };
  // 1024 x 1536 bytes at 8 bits, 1.5 MiB, so both calls report in the expected form.
  std::vector<uint8_t> Src(1024 * 1536);  // 1.5 MiB
  TDynBytes Out;
  int32_t S, W, H;
  EXPECT_TRUE(M().Scanlines_Rotate(Src.data(), 1024, 1024, 1536, 8, 90, Out, S, W, H, false, false));
  // A quarter scale is expected to report a smaller allocation, 0.095MB, while its start and
  // finish messages keep the source's size.
  EXPECT_TRUE(M().Scanlines_Scale(Src.data(), 1024, 1024, 1536, 8, 0.25, Out, S, W, H, false, false));
  RastProgressProc = nullptr;
  RastProgressTitle.clear(), RastProgressMsg.clear();
  EXPECT_EQ(Messages, (std::vector<std::string>{
                          "Rotate Image (1.500MB)...", "Allocate Scanlines (1.500MB)...",
                          "Finish Rotate Image (1.500MB)...", "Image Scale (1.500MB)...",
                          "Allocate Scanlines (0.095MB)...", "Finish Image Scale (1.500MB)..."}));
}

// ---- thumbnails -----------------------------------------------------------------------------------

TEST(RastManageConvert, ThumbnailsOfEachFormat) {
  // 2 x 2 blocks of one colour: a thumbnail half as wide shows one pixel of each block.
  for (TPixelFormat F : AllFormats) {
    // Each 2 x 2 block has ColorAt of the block's position, so the half-width thumbnail's pixel
    // (x, y) should show ColorAt(x, y).
    TBitmap Src(8, 4, F);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) Src.Canvas().SetPixels(x, y, ColorAt(F, x / 2, y / 2));
    const auto SrcBytes = Bytes(Src);
    TBitmap Thumb(1, 1, pf24bit);
    TRastView View{};
    // A width of 4 for an 8-pixel source is half, so the height becomes 2 and the view records
    // scale 0.5.
    ASSERT_TRUE(M().Get_ThumbImage(&Src, 4, &Thumb, &View, nullptr)) << Name(F);
    ASSERT_EQ(Thumb.Width(), 4) << Name(F);
    ASSERT_EQ(Thumb.Height(), 2) << Name(F);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(Thumb.Canvas().Pixels(x, y), ColorAt(F, x, y)) << Name(F) << " at " << x << "," << y;
    // The source is expected to keep its bytes and format.
    EXPECT_FLOAT_EQ(View.ScaleCanvasDivReal, 0.5f) << Name(F);
    EXPECT_EQ(Bytes(Src), SrcBytes) << Name(F);
  }
}

TEST(RastManageConvert, AThumbnailOfAGivenHeightKeepsTheCopiedBlockWhereNothingIsPainted) {
  TBitmap Src(8, 4, pf8bit);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) Src.ScanLine(y)[x] = uint8_t(10 * y + x + 1);
  TBitmap Thumb(1, 1, pf8bit);
  const int32_t Height = 4;
  // The height is given: the 4 x 2 fit is placed inside a 4-row thumbnail.
  ASSERT_TRUE(M().Get_ThumbImage(&Src, 4, &Thumb, nullptr, &Height));
  ASSERT_EQ(Thumb.Height(), 4);
  // The fitted source covers the middle rows; the top and bottom rows keep the source's
  // top-left block.
  const TMatrix Want = {{1, 2, 3, 4}, {12, 14, 16, 18}, {32, 34, 36, 38}, {31, 32, 33, 34}};
  // Row 1 is source row 1 at columns 1, 3, 5 and 7 (12 = 10 + 1 + 1), row 2 is source row 3 at the
  // same columns; rows 0 and 3 stay source rows 0 and 3 of the copied 4 x 4 block.
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Thumb.ScanLine(y)[x], Want[size_t(y)][size_t(x)]) << x << "," << y;
}

TEST(RastManageConvert, ThumbnailsThatCannotBeMadeAreRefused) {
  TBitmap Src = Painted(pf24bit, 6, 3), Thumb(2, 2, pf24bit);
  TBitmap NoWidth(0, 5, pf24bit), NoHeight(5, 0, pf24bit);
  const int32_t Zero = 0, Minus = -3;
  EXPECT_FALSE(M().Get_ThumbImage(&NoWidth, 4, &Thumb, nullptr, nullptr));  // no division by the width
  EXPECT_FALSE(M().Get_ThumbImage(&NoHeight, 4, &Thumb, nullptr, nullptr));
  EXPECT_FALSE(M().Get_ThumbImage(nullptr, 4, &Thumb, nullptr, nullptr));
  EXPECT_FALSE(M().Get_ThumbImage(&Src, 4, nullptr, nullptr, nullptr));
  // A zero or negative width is refused like a missing bitmap, and the thumbnail keeps its 2 x 2
  // size.
  EXPECT_FALSE(M().Get_ThumbImage(&Src, 0, &Thumb, nullptr, nullptr));
  EXPECT_FALSE(M().Get_ThumbImage(&Src, -2, &Thumb, nullptr, nullptr));
  EXPECT_FALSE(M().Get_ThumbImage(&Src, 4, &Thumb, nullptr, &Zero));
  EXPECT_FALSE(M().Get_ThumbImage(&Src, 4, &Thumb, nullptr, &Minus));
  EXPECT_EQ(Thumb.Width(), 2);
  // A very wide source still gets a row; a bitmap can be its own thumbnail.
  TBitmap Wide = Painted(pf24bit, 40, 1);
  // A 40 x 1 source at width 4 gives a height of 0.1, held at one row.
  ASSERT_TRUE(M().Get_ThumbImage(&Wide, 4, &Thumb, nullptr, nullptr));
  EXPECT_EQ(Thumb.Height(), 1);
  ASSERT_TRUE(M().Get_ThumbImage(&Src, 3, &Src, nullptr, nullptr));
  EXPECT_EQ(Src.Width(), 3);
  EXPECT_EQ(Src.Height(), 2);  // Round(1.5)
}

// ---- raw images ---------------------------------------------------------------------------------

TEST(RastManageConvert, BitmapsOfEachFormatBecomeRawImagesAndStayAsTheyWere) {
  for (TPixelFormat F : AllFormats)
    for (int32_t W : {4, 5}) {
      const std::string Label = Name(F) + " width " + std::to_string(W);
      const TBitmap Src = Painted(F, W, 3);
      const auto SrcBytes = Bytes(Src);
      TImageRaw Dib;
      ASSERT_TRUE(M().CreateDIB(Dib, 2, 2, itRGB24));  // freed by the conversion
      ASSERT_TRUE(M().TBitmapToDIB(&Src, Dib, false)) << Label;
      // Only a 32-bit bitmap becomes a raw image with alpha; the other three formats become 24-bit
      // ones.
      const bool Alpha = F == pf32bit;
      EXPECT_EQ(Dib.ImgTp, Alpha ? itRGBA32 : itRGB24) << Label;
      ASSERT_EQ(Dib.ImgW, W);
      ASSERT_EQ(Dib.ImgH, 3);
      // 24-bit rows are padded to four bytes: 4 pixels take 12 bytes, 5 pixels take 15, rounded to
      // 16; 32-bit rows take 4 W, unpadded.
      const int32_t Stride = Alpha ? 4 * W : (W == 4 ? 12 : 16);
      ASSERT_EQ(Dib.DataByte, uint32_t(Stride * 3)) << Label;
      for (int32_t r = 0; r < 3; ++r) {
        const uint8_t* Row = Dib.pData + r * Stride;  // the bottom row first
        for (int32_t x = 0; x < W; ++x) {
          const TColor C = Src.Canvas().Pixels(x, 2 - r);
          const uint8_t* P = Row + x * (Alpha ? 4 : 3);
          if (Alpha) {
            EXPECT_EQ(std::memcmp(P, Src.ScanLine(2 - r) + 4 * x, 4), 0) << Label;  // as stored
          } else {
            // The raw 24-bit pixel is red, green, blue, the reverse of the bitmap's blue, green,
            // red order.
            EXPECT_EQ(P[0], ColorRed(C)) << Label << " at " << x << "," << r;
            EXPECT_EQ(P[1], ColorGreen(C)) << Label;
            EXPECT_EQ(P[2], ColorBlue(C)) << Label;
          }
        }
        // The padding after the pixels must be zero.
        for (int32_t i = Alpha ? 4 * W : 3 * W; i < Stride; ++i) EXPECT_EQ(Row[i], 0) << Label << " padding";
      }
      EXPECT_EQ(Src.PixelFormat(), F) << Label << ": the bitmap was converted";
      EXPECT_EQ(Bytes(Src), SrcBytes) << Label;
      M().FreeDIB(Dib);
    }
  TImageRaw Dib;
  TBitmap Empty(0, 3, pf24bit);
  // A zero-width or null bitmap is refused and leaves pData null.
  EXPECT_FALSE(M().TBitmapToDIB(&Empty, Dib, false));
  EXPECT_FALSE(M().TBitmapToDIB(nullptr, Dib, false));
  EXPECT_EQ(Dib.pData, nullptr);
}

TEST(RastManageConvert, RawImagesRoundTripIntoEachBitmapFormat) {
  // 24 and 32-bit targets keep their format (a 32-bit one is written 4 bytes a pixel, opaque);
  // others become 24 bits.
  struct Case {
    TPixelFormat Target, Want;
  } Cases[] = {{pf24bit, pf24bit}, {pf32bit, pf32bit}, {pf8bit, pf24bit}, {pf1bit, pf24bit}, {pf16bit, pf24bit}};
  for (size_t i = 0; i < std::size(Cases); ++i)
    for (int32_t W : {4, 5, 7}) {
      const TBitmap Src = Painted(pf24bit, W, 3);
      TImageRaw Dib;
      ASSERT_TRUE(M().TBitmapToDIB(&Src, Dib, false));
      // A 2 x 9 target in each format must take the 3-row source's size, becoming 24 bits unless
      // it is already 24 or 32.
      TBitmap Back(2, 9, Cases[i].Target);
      ASSERT_TRUE(M().DIBToTBitmap(Dib, &Back)) << i;
      EXPECT_EQ(Back.PixelFormat(), Cases[i].Want) << i;
      ExpectSameColors(Src, Back, "case " + std::to_string(i) + " width " + std::to_string(W));
      // A 32-bit target gets an opaque 255 fourth byte in each pixel.
      if (Cases[i].Want == pf32bit) {
        for (int32_t y = 0; y < 3; ++y)
          for (int32_t x = 0; x < W; ++x) ASSERT_EQ(Back.ScanLine(y)[4 * x + 3], 255) << i;
      }
      M().FreeDIB(Dib);
    }
}

TEST(RastManageConvert, RawImagesThatCannotBeReadAreRefused) {
  // The headless dialogs collect the messages the library shows instead of showing them, for as
  // long as the scope lives.
  THeadlessDialogs Dialogs;
  TDialogToolkitScope Scope{Dialogs};
  TBitmap Bmp = Painted(pf24bit, 3, 3);
  const auto Before = Bytes(Bmp);
  TImageRaw Dib;
  EXPECT_FALSE(M().DIBToTBitmap(Dib, &Bmp));  // empty
  ASSERT_TRUE(M().CreateDIB(Dib, 5, 4, itRGB24));
  EXPECT_FALSE(M().DIBToTBitmap(Dib, nullptr));
  Dib.DataByte -= 1;  // one byte short of its rows
  EXPECT_FALSE(M().DIBToTBitmap(Dib, &Bmp));
  // Data one byte short is refused without a message.
  EXPECT_TRUE(Dialogs.ShownMessages.empty());
  Dib.DataByte += 1;
  // A 32-bit raw image is refused, and is the one case here that shows a message.
  Dib.ImgTp = itRGBA32;
  EXPECT_FALSE(M().DIBToTBitmap(Dib, &Bmp));
  ASSERT_EQ(Dialogs.ShownMessages.size(), 1u);
  EXPECT_EQ(ToUtf8(Dialogs.ShownMessages[0].Msg), "Image Fomate must be RGB24");
  // None of the refused calls touched the bitmap.
  EXPECT_EQ(Bytes(Bmp), Before);
  M().FreeDIB(Dib);
}

TEST(RastManageConvert, PackedBuffersOfBitmaps) {
  // 8 bits: the red of each pixel's table entry, rows packed, bottom row first.
  TBitmap Gray(5, 3, pf8bit);
  std::vector<TRGBQuad> Table(256);
  // TRGBQuad fields are blue, green, red, reserved, so entry i has red 255 - i, which is the byte
  // the test expects.
  for (int i = 0; i < 256; ++i) Table[size_t(i)] = {uint8_t(i / 2), uint8_t(i / 3), uint8_t(255 - i), 0};
  SetDIBColorTable(Gray, 0, 256, Table.data());
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) Gray.ScanLine(y)[x] = uint8_t(40 * y + x);
  uint8_t* Buf = nullptr;
  ASSERT_TRUE(M().TBitmapToDIB(&Gray, Buf));
  // Buffer row r is bitmap row 2 - r: at r = 0, x = 1 the index is 81, so the byte is 174.
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(Buf[r * 5 + x], 255 - (40 * (2 - r) + x)) << x << "," << r;
  // FreeDIB takes the row bytes and row count the buffer was made with: 5 for packed 8-bit rows,
  // the bitmap's Stride for 24 bits.
  M().FreeDIB(Buf, 5, 3);

  // 24 bits: the rows as they lie in memory, padding included.
  const TBitmap Color = Painted(pf24bit, 5, 3);
  ASSERT_TRUE(M().TBitmapToDIB(&Color, Buf));
  EXPECT_EQ(std::memcmp(Buf, Color.Bits(), size_t(Color.Stride() * 3)), 0);
  M().FreeDIB(Buf, Color.Stride(), 3);

  for (TPixelFormat F : {pf1bit, pf32bit}) {
    const TBitmap Other = Painted(F, 5, 3);
    // Buf is set to a non-null value (its own address) so the test can see a refused call reset it
    // to nullptr.
    Buf = reinterpret_cast<uint8_t*>(&Buf);
    EXPECT_FALSE(M().TBitmapToDIB(&Other, Buf)) << Name(F);
    EXPECT_EQ(Buf, nullptr) << Name(F);
  }
}

TEST(RastManageConvert, PackedBuffersIntoBitmaps) {
  struct Case {
    int32_t Bits;
    TPixelFormat Format;
  } Cases[] = {{8, pf8bit}, {16, pf16bit}, {24, pf24bit}, {32, pf32bit}};
  for (const Case& C : Cases) {
    // Rows are packed without padding: 5 pixels at 16 bits take 10 bytes.
    const int32_t W = 5, H = 3, RowBytes = W * C.Bits / 8;
    std::vector<uint8_t> Packed(size_t(RowBytes * H));
    for (size_t i = 0; i < Packed.size(); ++i) Packed[i] = uint8_t(i * 11 + 1);
    // A 1 x 1 one-bit bitmap must take the buffer's format and size.
    TBitmap Bmp(1, 1, pf1bit);
    M().DIBToTBitmap(Packed.data(), W, H, C.Bits, &Bmp);
    EXPECT_EQ(Bmp.PixelFormat(), C.Format);
    ASSERT_EQ(Bmp.Width(), W);
    ASSERT_EQ(Bmp.Height(), H);
    for (int32_t k = 0; k < H; ++k)
      EXPECT_EQ(std::memcmp(Bmp.ScanLine(k), &Packed[size_t(k * RowBytes)], size_t(RowBytes)), 0) << C.Bits;
  }
  TBitmap Bmp(2, 2, pf24bit);
  const auto Before = Bytes(Bmp);
  uint8_t Byte = 0;
  // Depths of 0, 1, 4, 12 and 48 bits, null data and a zero width have no return value to check;
  // the bitmap staying 24-bit and unchanged shows they were ignored.
  for (int32_t Bits : {0, 1, 4, 12, 48}) M().DIBToTBitmap(&Byte, 1, 1, Bits, &Bmp);
  M().DIBToTBitmap(nullptr, 1, 1, 24, &Bmp);
  M().DIBToTBitmap(&Byte, 0, 1, 8, &Bmp);
  EXPECT_EQ(Bmp.PixelFormat(), pf24bit);
  EXPECT_EQ(Bytes(Bmp), Before);
}

TEST(RastManageConvert, RawImagesInPowerOfTwoSizesComeFromACopy) {
  struct Case {
    int32_t W, H, WantW, WantH;
  } Cases[] = {{6, 3, 8, 4}, {5, 7, 4, 8}, {4, 2, 4, 2}, {16, 9, 16, 8}};
  // Each side goes to a nearby power of two: 5 to 4, 7 to 8, 9 to 8, while 3 and 6, midway, go up
  // to 4 and 8; 4, 2 and 16 stay.
  for (size_t i = 0; i < std::size(Cases); ++i)
    for (TPixelFormat F : {pf8bit, pf24bit, pf32bit}) {
      const TBitmap Src = Painted(F, Cases[i].W, Cases[i].H);
      const auto SrcBytes = Bytes(Src);
      TImageRaw Dib;
      ASSERT_TRUE(M().TBitmapToDIB(&Src, Dib, true)) << i;
      EXPECT_EQ(Dib.ImgW, Cases[i].WantW) << i;
      EXPECT_EQ(Dib.ImgH, Cases[i].WantH) << i;
      EXPECT_EQ(Dib.ImgTp, F == pf32bit ? itRGBA32 : itRGB24) << i;
      // The data size is the row stride for the type and new width times the new height.
      EXPECT_EQ(Dib.DataByte, uint32_t(ImageRawStride(Dib.ImgTp, Dib.ImgW) * Dib.ImgH)) << i;
      EXPECT_EQ(Src.Width(), Cases[i].W) << i << ": the bitmap itself was resized";
      EXPECT_EQ(Bytes(Src), SrcBytes) << i;
      M().FreeDIB(Dib);
    }
}

TEST(RastManageConvert, RawImagesWithASeparateAlphaBitmap) {
  // The alpha bitmap's pixels, each block of Scale x Scale pixels of one colour: its gray
  // (channel mean) becomes the alpha of the colour pixel.
  const auto AlphaColor = [](int32_t x, int32_t y) {
    return (x + y) % 3 == 0 ? RGBToColor(30, 60, 90) : RGBToColor(uint8_t(20 * x + 50 * y), uint8_t(20 * x + 50 * y),
                                                                  uint8_t(20 * x + 50 * y));
  };
  // The gray of what the alpha bitmap holds there (an 8-bit one holds the nearest table colour).
  const auto AlphaOf = [](const TBitmap& Alpha, int32_t x, int32_t y) {
    const TColor C = Alpha.Canvas().Pixels(x, y);
    return (ColorRed(C) + ColorGreen(C) + ColorBlue(C)) / 3;
  };
  struct Case {
    TPixelFormat Color, Alpha;
    int32_t Scale;  // the alpha bitmap's size over the colour bitmap's
  } Cases[] = {{pf24bit, pf24bit, 1}, {pf32bit, pf24bit, 1}, {pf8bit, pf32bit, 1},
               {pf24bit, pf8bit, 1},  {pf32bit, pf32bit, 2}, {pf24bit, pf24bit, 3}};
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    const int32_t W = 5, H = 3;
    const TBitmap Color = Painted(C.Color, W, H);
    // The alpha bitmap is Scale times the colour bitmap's size in each direction, painted in
    // blocks of Scale x Scale pixels.
    TBitmap Alpha(W * C.Scale, H * C.Scale, C.Alpha);
    for (int32_t y = 0; y < Alpha.Height(); ++y)
      for (int32_t x = 0; x < Alpha.Width(); ++x) Alpha.Canvas().SetPixels(x, y, AlphaColor(x / C.Scale, y / C.Scale));
    const auto ColorBytes = Bytes(Color), AlphaBytes = Bytes(Alpha);
    TImageRaw Dib;
    ASSERT_TRUE(M().TBitmapToDIB(&Color, &Alpha, Dib, false)) << i;
    ASSERT_EQ(Dib.ImgTp, itRGBA32) << i;
    ASSERT_EQ(Dib.ImgW, W);
    ASSERT_EQ(Dib.ImgH, H);
    ASSERT_EQ(Dib.DataByte, uint32_t(4 * W * H)) << i;
    for (int32_t r = 0; r < H; ++r)
      for (int32_t x = 0; x < W; ++x) {
        // 32-bit raw rows are unpadded, so pixel x of row r starts at (r W + x) 4.
        const uint8_t* P = Dib.pData + (r * W + x) * 4;  // bottom row first
        const TColor Want = Color.Canvas().Pixels(x, H - 1 - r);
        EXPECT_EQ(P[0], ColorRed(Want)) << i << " at " << x << "," << r;
        EXPECT_EQ(P[1], ColorGreen(Want)) << i;
        EXPECT_EQ(P[2], ColorBlue(Want)) << i;
        // The alpha is the gray of the alpha pixel at the block's top-left corner: block (0, 0) is
        // (30, 60, 90), giving 60.
        EXPECT_EQ(P[3], AlphaOf(Alpha, x * C.Scale, (H - 1 - r) * C.Scale)) << i << " at " << x << "," << r;
      }
    EXPECT_EQ(Bytes(Color), ColorBytes) << i;
    EXPECT_EQ(Bytes(Alpha), AlphaBytes) << i << ": the alpha bitmap was changed";
    EXPECT_EQ(Alpha.PixelFormat(), C.Alpha) << i;
    M().FreeDIB(Dib);
  }
  TBitmap Color = Painted(pf24bit, 6, 3), Alpha = Painted(pf8bit, 6, 3), Empty(6, 0, pf24bit);
  TImageRaw Dib;
  // A zero-height alpha bitmap, a zero-height colour bitmap and a missing alpha bitmap are each
  // refused, leaving pData null.
  EXPECT_FALSE(M().TBitmapToDIB(&Color, &Empty, Dib, false));
  EXPECT_FALSE(M().TBitmapToDIB(&Empty, &Alpha, Dib, false));
  EXPECT_FALSE(M().TBitmapToDIB(&Color, nullptr, Dib, false));
  EXPECT_EQ(Dib.pData, nullptr);
  ASSERT_TRUE(M().TBitmapToDIB(&Color, &Alpha, Dib, true));  // both brought to 8 x 4
  EXPECT_EQ(Dib.ImgW, 8);
  EXPECT_EQ(Dib.ImgH, 4);
  // Only the raw image is brought to 8 x 4; the colour bitmap keeps its width.
  EXPECT_EQ(Color.Width(), 6);
  M().FreeDIB(Dib);
}
