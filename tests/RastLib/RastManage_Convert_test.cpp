#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastPaint.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TRastManager& M() { return *RastManager; }

constexpr TPixelFormat AllFormats[] = {pf1bit, pf8bit, pf24bit, pf32bit};

// Colours every format holds exactly: black and white for 1 bit, colours of the 8-bit default
// table (the 6 x 6 x 6 cube) for 8 bits, anything for 24 and 32 bits.
TColor ColorAt(TPixelFormat F, int32_t x, int32_t y) {
  const int32_t k = x * 7 + y * 3;
  if (F == pf1bit) return k % 3 == 0 ? clWhite : clBlack;
  if (F == pf8bit) return RGBToColor(uint8_t(51 * (k % 6)), uint8_t(51 * (k / 2 % 6)), uint8_t(51 * (k / 5 % 6)));
  return RGBToColor(uint8_t(k * 13), uint8_t(k * 29 + 5), uint8_t(255 - k * 3));
}

// A w x h bitmap of the format painted with ColorAt; 32-bit pixels get a fourth byte of their own.
TBitmap Painted(TPixelFormat F, int32_t w, int32_t h) {
  TBitmap Bmp(w, h, F);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) Bmp.Canvas().SetPixels(x, y, ColorAt(F, x, y));
  if (F == pf32bit)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) Bmp.ScanLine(y)[x * 4 + 3] = uint8_t(10 + x + 16 * y);
  return Bmp;
}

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
  ASSERT_EQ(Got.Width(), Want.Width()) << Label;
  ASSERT_EQ(Got.Height(), Want.Height()) << Label;
  for (int32_t y = 0; y < Want.Height(); ++y)
    for (int32_t x = 0; x < Want.Width(); ++x)
      ASSERT_EQ(Got.Canvas().Pixels(x, y), Want.Canvas().Pixels(x, y)) << Label << " at " << x << "," << y;
}

std::string Name(TPixelFormat F) { return "format " + std::to_string(int(F)); }

}  // namespace

// ---- copies and format conversions ---------------------------------------------------------

TEST(RastManageConvert, CopyIsAFullCopyOfEachFormat) {
  for (TPixelFormat F : AllFormats) {
    const TBitmap Src = Painted(F, 7, 5);
    TBitmap Tar(2, 9, F == pf8bit ? pf24bit : pf8bit);
    M().CopyTBitmap(&Src, &Tar);
    EXPECT_EQ(Tar.PixelFormat(), F) << Name(F);
    EXPECT_EQ(Bytes(Tar), Bytes(Src)) << Name(F);
    EXPECT_EQ(Tar.ColorTable(), Src.ColorTable()) << Name(F);
  }
  TBitmap Bmp = Painted(pf24bit, 3, 3);
  const auto Before = Bytes(Bmp);
  M().CopyTBitmap(&Bmp, &Bmp);
  M().CopyTBitmap(nullptr, &Bmp);
  M().CopyTBitmap(&Bmp, nullptr);
  EXPECT_EQ(Bytes(Bmp), Before);
}

TEST(RastManageConvert, ConversionsKeepColoursAndTheSourceAndSizeTheTarget) {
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
      const uint8_t* Pixels = Bmp.Bits();
      if (To32) M().ConvertTBitmap_To32bit01(&Bmp);
      else M().ConvertTBitmap_To24bit01(&Bmp);
      const TPixelFormat Goal = To32 ? pf32bit : pf24bit;
      EXPECT_EQ(Bmp.PixelFormat(), Goal) << Label;
      ExpectSameColors(Want, Bmp, Label);
      if (F == Goal) {
        EXPECT_EQ(Bmp.Bits(), Pixels) << Label << ": a bitmap in the format was rebuilt";
      }
      if (F == pf32bit && To32) {
        EXPECT_EQ(Bytes(Bmp), Bytes(Want)) << Label;
      }
      EXPECT_TRUE(RastTempBitmap->Empty()) << Label << ": the scratch copy was kept";
    }
}

TEST(RastManageConvert, TheScratchBitmapItselfConvertsInPlace) {
  // Converting the shared scratch bitmap must not use it as its own copy (and then empty it).
  const TBitmap Want = Painted(pf8bit, 5, 3);
  RastTempBitmap->Assign(Want);
  M().ConvertTBitmap_To24bit01(RastTempBitmap);
  EXPECT_EQ(RastTempBitmap->PixelFormat(), pf24bit);
  ExpectSameColors(Want, *RastTempBitmap, "scratch to 24");
  M().ConvertTBitmap_To32bit01(RastTempBitmap);
  EXPECT_EQ(RastTempBitmap->PixelFormat(), pf32bit);
  ExpectSameColors(Want, *RastTempBitmap, "scratch to 32");
  RastTempBitmap->ReleaseImage();
}

TEST(RastManageConvert, PowerOfTwoSizes) {
  struct Case {
    int32_t W, H;
    bool Po2;
  } Cases[] = {{2, 2, true},  {4, 8, true},   {1024, 2, true}, {1, 1, false},
               {1, 2, false}, {6, 8, false},  {8, 12, false},  {0, 4, false}};
  for (size_t i = 0; i < std::size(Cases); ++i) {
    TBitmap Bmp(Cases[i].W, Cases[i].H, pf8bit);
    EXPECT_EQ(M().IsPo2Bmp(&Bmp), Cases[i].Po2) << "case " << i;
  }
  EXPECT_FALSE(M().IsPo2Bmp(nullptr));
}

// ---- row buffers onto bitmaps -----------------------------------------------------------------

namespace {

// A row buffer of w x h pixels of Bpp bytes (0: one bit) with Pad spare bytes per row.
struct TRows {
  int32_t W, H, Bpp, Stride;
  bool Up;
  std::vector<uint8_t> Data;
  TRows(int32_t w, int32_t h, int32_t bpp, int32_t Pad, bool up)
      : W(w), H(h), Bpp(bpp), Stride((bpp == 0 ? (w + 7) / 8 : w * bpp) + Pad), Up(up),
        Data(size_t(Stride) * size_t(h)) {
    for (size_t i = 0; i < Data.size(); ++i) Data[i] = uint8_t(i * 37 + 11);
  }
  const uint8_t* Row(int32_t y) const { return Data.data() + size_t(Up ? H - 1 - y : y) * size_t(Stride); }
  // The colour pixel (x, y) shows: indices through the painter's active table, bits as white or
  // black.
  TColor Color(int32_t x, int32_t y) const {
    const uint8_t* P = Row(y);
    if (Bpp == 0) return (P[x >> 3] >> (7 - (x & 7))) & 1 ? clWhite : clBlack;
    if (Bpp == 1) {
      const TBGR32& E = RastPainter->FActColorTable[P[x]];
      return RGBToColor(E.rgbRed, E.rgbGreen, E.rgbBlue);
    }
    P += x * Bpp;
    return RGBToColor(P[2], P[1], P[0]);
  }
};

}  // namespace

TEST(RastManageConvert, RowBuffersOfEachPixelSizeOntoEachBitmapFormat) {
  for (int32_t Bpp : {0, 1, 3, 4})
    for (TPixelFormat F : {pf8bit, pf24bit, pf32bit})
      for (bool Up : {false, true}) {
        const std::string Label = "bpp " + std::to_string(Bpp) + " " + Name(F) + (Up ? " up" : " down");
        const TRows Img(9, 4, Bpp, 3, Up);
        TBitmap Bmp(2, 2, F);
        ASSERT_TRUE(M().ConvertScan0_ToTBitmap(Img.Data.data(), Img.Stride, Img.W, Img.H, Bpp, &Bmp, Up)) << Label;
        EXPECT_EQ(Bmp.PixelFormat(), F) << Label;
        ASSERT_EQ(Bmp.Width(), Img.W) << Label;
        ASSERT_EQ(Bmp.Height(), Img.H) << Label;
        for (int32_t y = 0; y < Img.H; ++y)
          for (int32_t x = 0; x < Img.W; ++x) {
            if (F == pf8bit && Bpp == 1) {
              ASSERT_EQ(Bmp.ScanLine(y)[x], Img.Row(y)[x]) << Label << " at " << x << "," << y;  // indices kept
              continue;
            }
            // Colours into 8 bits go through the toolkit's reduction: the nearest entry.
            const TColor Want = Img.Color(x, y), Got = Bmp.Canvas().Pixels(x, y);
            if (F != pf8bit) {
              ASSERT_EQ(Got, Want) << Label << " at " << x << "," << y;
            } else {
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
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) std::memset(&Img[size_t(y * 12 + x * 3)], (x + y) % 2 ? 255 : 0, 3);
  for (TPixelFormat F : {pf1bit, pf4bit, pf16bit}) {
    TBitmap Bmp(1, 1, F);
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
    ASSERT_TRUE(M().GetTBitmapScan0Data(&Src, Scan0, RowBytes, Bits, Up));
    TBitmap Copy(1, 1, F);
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
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    EXPECT_FALSE(M().ConvertScan0_ToTBitmap(C.Data, C.Stride, C.W, C.H, C.Bpp, &Bmp, LongBool(false))) << i;
    EXPECT_EQ(Bmp.Width(), 3) << i;  // the bitmap is not touched
  }
  EXPECT_FALSE(M().ConvertScan0_ToTBitmap(Img.data(), 12, 4, 4, 3, nullptr, LongBool(false)));
}

TEST(RastManageConvert, RowBuffersPaintedAtAnotherWidth) {
  // 2 x 2 blocks of one colour: halving the size keeps one pixel of each block.
  const int32_t W = 8, H = 6, Stride = W * 3;
  std::vector<uint8_t> Img(size_t(Stride * H));
  const auto BlockColor = [](int32_t bx, int32_t by) { return RGBToColor(uint8_t(bx * 60), uint8_t(by * 80), 7); };
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const TColor C = BlockColor(x / 2, y / 2);
      uint8_t* P = &Img[size_t(y * Stride + x * 3)];
      P[0] = ColorBlue(C), P[1] = ColorGreen(C), P[2] = ColorRed(C);
    }
  TBitmap Bmp(1, 1, pf24bit);
  TRastView View{};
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
    std::vector<uint8_t> Buf(size_t(C.W * 4 * C.H), 200);
    ASSERT_TRUE(M().ConvertScan0_ToTBitmap(Buf.data(), C.W * 4, C.W, C.H, 4, C.At, &Bmp, LongBool(true), nullptr))
        << i;
    EXPECT_EQ(Bmp.Width(), C.WantW) << i;
    EXPECT_EQ(Bmp.Height(), C.WantH) << i;
  }
}

// ---- row-buffer transforms ----------------------------------------------------------------------

TEST(RastManageConvert, FlipYExchangesWholeRows) {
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
  EXPECT_FALSE(M().Scanlines_FlipY(nullptr, 4, 1, 1, 24));
  EXPECT_FALSE(M().Scanlines_FlipY(&Byte, 0, 1, 1, 24));
  EXPECT_FALSE(M().Scanlines_FlipY(&Byte, 1, 0, 1, 8));
  EXPECT_FALSE(M().Scanlines_FlipY(&Byte, 1, 1, 0, 8));
}

TEST(RastManageConvert, FlipYReportsItsProgress) {
  std::vector<std::string> Messages;
  std::vector<int> Percents;
  RastProgressProc = [&](const AnsiString&, const AnsiString& Msg, uint8_t Percent) {
    Messages.push_back(Msg);
    Percents.push_back(Percent);
  };
  std::vector<uint8_t> Buf(1536 * 1024);  // 1.5 MiB
  EXPECT_TRUE(M().Scanlines_FlipY(Buf.data(), 1536, 512, 1024, 24));
  RastProgressProc = nullptr;
  RastProgressTitle.clear(), RastProgressMsg.clear();
  EXPECT_EQ(Messages, (std::vector<std::string>{"FlipY Image (1.500MB)...", "Finish FlipY Image (1.500MB)..."}));
  EXPECT_EQ(Percents, (std::vector<int>{1, 100}));  // a start of a known total shows 1 %
}
