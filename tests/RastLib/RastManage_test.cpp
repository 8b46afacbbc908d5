/*
 * Tests the raster manager, reached through M(): row-pointer arrays over bitmaps and raw buffers,
 * clamped pixel fetch, colour packings, colour-model conversions, row-buffer allocation, alignment
 * and mirroring, raw image buffers and progress reports. Each test builds its own bitmaps or byte
 * buffers, calls the manager and compares the results with case tables worked out by hand. Pattern
 * gives neighbouring bytes different values, so a fetch from the wrong row or column shows up.
 * TProgressLog holds the global progress callback for the life of a test and clears it, along with
 * the shared title and message, when it is destroyed.
 */
#include "RastLib/RastManage.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every test goes through this reference. Only the first test asserts that the global pointer is
// non-null.
TRastManager& M() { return *RastManager; }

// Fills every byte of a bitmap's rows (padding aside) with a pattern that differs per byte.
void Pattern(TBitmap& Bmp) {
  // The row length comes from the width and bit depth. The byte value y*31 + i*7 + 1 wraps at 256;
  // for example, y = 1 and i = 2 give 46, so neighbouring bytes and rows differ.
  const int32_t RowBytes = int32_t(BitmapStride(Bmp.Width(), Bmp.BitsPerPixel()));
  for (int32_t y = 0; y < Bmp.Height(); ++y)
    for (int32_t i = 0; i < RowBytes; ++i) Bmp.ScanLine(y)[i] = uint8_t(y * 31 + i * 7 + 1);
}

// Collects what the progress callback is given.
struct TProgressLog {
  // Entries are added once per callback in call order, so Messages and Percents stay
  // index-aligned.
  std::vector<std::string> Messages;
  std::vector<int> Percents;
  TProgressLog() {
    // The hook captures this, so the log must live through every manager call in the test. Each
    // test using it declares it before any such call.
    RastProgressProc = [this](const AnsiString&, const AnsiString& Msg, uint8_t Percent) {
      Messages.push_back(Msg);
      Percents.push_back(Percent);
    };
  }
  // Resetting the hook and the shared strings means a later test neither calls into a destroyed
  // log nor inherits this test's title or message.
  ~TProgressLog() {
    RastProgressProc = nullptr;
    RastProgressTitle.clear();
    RastProgressMsg.clear();
  }
};

}  // namespace

TEST(RastManage, TheInstanceAndTheGrayPaletteComeWithTheModule) {
  ASSERT_NE(RastManager, nullptr);
  EXPECT_EQ(ToUtf8(M().UnitFileName()), "RastManage");
  // Both generic entry points are expected to throw EAbstractError for argument 0.
  EXPECT_THROW(M().RastManagerProc(0), EAbstractError);
  EXPECT_THROW(M().RastManagerFunc(0), EAbstractError);
  EXPECT_EQ(RastGrayPalette.palVersion, 0x300);
  EXPECT_EQ(RastGrayPalette.palNumEntries, 256);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(RastGrayPalette.palPalEntry[i], (TPaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0})) << i;
}

// ---- row-pointer arrays -------------------------------------------------------------------------

TEST(RastManageRows, BitmapArraysIndexTheRowsTopDown) {
  // Each format is offered to all three builders, so every pairing of builder and format is
  // checked.
  for (TPixelFormat F : {pf8bit, pf24bit, pf32bit}) {
    TBitmap Bmp(5, 4, F);
    TPConstRGB8sArray Rows8;
    TPConstBGR24sArray Rows24;
    TPConstBGR32sArray Rows32;
    // Every builder takes its own format only, and empties its array when it refuses.
    Rows8.assign(9, nullptr), Rows24.assign(9, nullptr), Rows32.assign(9, nullptr);
    // The LongBool result is compared through bool. Only the builder whose format matches F
    // succeeds.
    EXPECT_EQ(bool(M().CreateRGB8Scanlines_TBitmap(&Bmp, Rows8)), F == pf8bit);
    EXPECT_EQ(bool(M().CreateBGR24Scanlines_TBitmap(&Bmp, Rows24)), F == pf24bit);
    EXPECT_EQ(bool(M().CreateBGR32Scanlines_TBitmap(&Bmp, Rows32)), F == pf32bit);
    for (int32_t y = 0; y < Bmp.Height(); ++y) {
      const uint8_t* Expected = Bmp.ScanLine(y);
      // Only the array for F was filled. The 24- and 32-bit element pointers are cast back to
      // bytes so they compare with ScanLine.
      const uint8_t* Got = F == pf8bit    ? Rows8[size_t(y)]
                           : F == pf24bit ? reinterpret_cast<uint8_t*>(Rows24[size_t(y)])
                                          : reinterpret_cast<uint8_t*>(Rows32[size_t(y)]);
      EXPECT_EQ(Got, Expected);
    }
    // A successful bitmap build resizes the array to the height, 4, although it held 9 before. The
    // buffer builder in the next test keeps a longer array instead.
    EXPECT_EQ(Rows8.size(), F == pf8bit ? 4u : 0u);
    EXPECT_EQ(Rows24.size(), F == pf24bit ? 4u : 0u);
    EXPECT_EQ(Rows32.size(), F == pf32bit ? 4u : 0u);
  }
  // A bitmap of height zero and a null bitmap are both refused.
  TBitmap Empty(5, 0, pf24bit);
  TPConstBGR24sArray Rows;
  EXPECT_FALSE(M().CreateBGR24Scanlines_TBitmap(&Empty, Rows));
  EXPECT_FALSE(M().CreateBGR24Scanlines_TBitmap(nullptr, Rows));
}

TEST(RastManageRows, BufferArraysFollowTheUpwardFlagAndNeverShrink) {
  // Three rows of eight bytes each.
  std::vector<uint8_t> Buf(3 * 8);
  TPConstRGB8sArray Rows(5, nullptr);
  // With the upward flag, row y starts at (Height - 1 - y) * Stride: row 0 at (3-1)*8 = 16 and row
  // 2 at 0.
  ASSERT_TRUE(M().CreateRGB8Scanlines(Buf.data(), 8, 3, LongBool(true), Rows));
  ASSERT_EQ(Rows.size(), 5u);  // kept at its length
  EXPECT_EQ(Rows[0], Buf.data() + 16);  // the top row is the last in memory
  EXPECT_EQ(Rows[2], Buf.data());
  // Without the flag, row y starts at y * Stride, so row 0 is at 0 and row 2 at 16.
  ASSERT_TRUE(M().CreateRGB8Scanlines(Buf.data(), 8, 3, LongBool(false), Rows));
  EXPECT_EQ(Rows[0], Buf.data());
  EXPECT_EQ(Rows[2], Buf.data() + 16);
  // An empty array is grown to exactly the height, 3.
  TPConstRGB8sArray Grown;
  ASSERT_TRUE(M().CreateRGB8Scanlines(Buf.data(), 8, 3, LongBool(false), Grown));
  EXPECT_EQ(Grown.size(), 3u);
  // A null buffer is refused.
  EXPECT_FALSE(M().CreateRGB8Scanlines(nullptr, 8, 3, LongBool(false), Grown));
  // Freeing empties the array.
  M().FreeRGB8Scanlines(Grown);
  EXPECT_TRUE(Grown.empty());
}

TEST(RastManageRows, OneRowOfABufferOrABitmap) {
  std::vector<uint8_t> Buf(4 * 12);
  PConstBGR24s Row = nullptr;
  struct Case {
    bool Up;
    int32_t Y;
    int32_t Offset;  // -1: no row
  } Cases[] = {{true, 0, 36}, {true, 3, 0}, {false, 0, 0}, {false, 3, 36}, {true, -1, -1}, {false, 4, -1}};
  // Rows follow the same rule with stride 12 and height 4. Upward, row 0 is at (4-1)*12 = 36 and
  // row 3 at 0; downward, row 3 is at 36. Y of -1 or 4 lies outside the four rows.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const bool Ok = bool(M().GetOneScanLine_TBGR24(Buf.data(), 12, 4, LongBool(Cases[i].Up), Cases[i].Y, Row));
    EXPECT_EQ(Ok, Cases[i].Offset >= 0) << "case " << i;
    // On failure Row is reset to null rather than keeping the previous case's pointer.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Row), Ok ? Buf.data() + Cases[i].Offset : nullptr) << "case " << i;
  }
  // Bits16 is a 16-bit bitmap, which the single-row fetch refuses.
  TBitmap Bmp(3, 2, pf32bit), Bits16(3, 2, pf16bit);
  uint8_t* Line = nullptr;
  EXPECT_TRUE(M().GetOneScanLine_TBitmap(&Bmp, 1, Line));
  EXPECT_EQ(Line, Bmp.ScanLine(1));
  // Row 2 of a two-row bitmap is out of range, and Line is nulled.
  EXPECT_FALSE(M().GetOneScanLine_TBitmap(&Bmp, 2, Line));
  EXPECT_EQ(Line, nullptr);
  EXPECT_FALSE(M().GetOneScanLine_TBitmap(&Bits16, 0, Line));
}

TEST(RastManageRows, Scan0DataAndParam) {
  struct Case {
    TPixelFormat Format;
    int32_t Bits;  // 0: refused
    int32_t Stride;
  } Cases[] = {{pf1bit, 1, 4}, {pf8bit, 8, 8}, {pf24bit, 24, 16}, {pf32bit, 32, 20}, {pf16bit, 0, 0}, {pf4bit, 0, 0}};
  // Strides for width 5 are rounded up to a multiple of 4: 5 bits round to 4 bytes, 5 bytes to 8,
  // 15 to 16, and 20 stays 20. Refused formats still record the bitmap and its format, with zero
  // bits, bytes and stride.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    TBitmap Bmp(5, 3, Cases[i].Format);
    TScan0Param P;
    const bool Ok = bool(M().GetTBitmapScan0Param(&Bmp, P));
    EXPECT_EQ(Ok, Cases[i].Bits != 0) << "case " << i;
    EXPECT_EQ(P.spBmp, &Bmp);
    EXPECT_EQ(P.spPxlFormat, Cases[i].Format);
    EXPECT_EQ(P.spBitsPerPixel, Cases[i].Bits) << "case " << i;
    EXPECT_EQ(P.spBytesPerPixel, Cases[i].Bits / 8) << "case " << i;
    EXPECT_EQ(P.spRowBytes, Cases[i].Stride) << "case " << i;
    EXPECT_EQ(P.spScan0, Ok ? Bmp.Bits() : nullptr);
    // A successful fetch reports the data as stored upward.
    EXPECT_EQ(bool(P.spDIBUpWard), Ok);
  }
  // The outputs start with junk so the test can see that a null bitmap clears each of them.
  uint8_t* Scan0 = reinterpret_cast<uint8_t*>(1);
  int32_t Stride = 9, Bits = 9;
  LongBool Up = true;
  EXPECT_FALSE(M().GetTBitmapScan0Data(nullptr, Scan0, Stride, Bits, Up));
  EXPECT_EQ(Scan0, nullptr);
  EXPECT_EQ(Stride, 0);
  EXPECT_FALSE(Up);
}

// ---- pixel fetch --------------------------------------------------------------------------------

TEST(RastManagePixels, FetchClampsIntoTheImage) {
  // Both bitmaps are patterned so that every pixel differs from its neighbours.
  TBitmap Bmp(3, 2, pf24bit), Bmp32(3, 2, pf32bit);
  Pattern(Bmp), Pattern(Bmp32);
  TPConstBGR24sArray Rows;
  TPConstBGR32sArray Rows32;
  ASSERT_TRUE(M().CreateBGR24Scanlines_TBitmap(&Bmp, Rows));
  ASSERT_TRUE(M().CreateBGR32Scanlines_TBitmap(&Bmp32, Rows32));
  struct Case {
    int32_t x, y, cx, cy;
  } Cases[] = {{1, 1, 1, 1}, {-5, 0, 0, 0}, {9, -1, 2, 0}, {2, 7, 2, 1}, {INT32_MAX, INT32_MAX, 2, 1}};
  // Each case pairs a request with the pixel it must clamp to. Negative x or y goes to 0, and
  // values past the size go to the last column or row; for example, (9, -1) reads (2, 0) and
  // (INT32_MAX, INT32_MAX) reads (2, 1).
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const auto& C = Cases[i];
    EXPECT_EQ(M().GetRGB_Normal(Rows, 3, 2, C.x, C.y), Rows[size_t(C.cy)][C.cx]) << "case " << i;
    // At whole coordinates, interpolation returns the same pixel as the plain fetch.
    EXPECT_EQ(M().GetRGB_Interpolation(Rows, 3, 2, C.x, C.y), Rows[size_t(C.cy)][C.cx]) << "case " << i;
    const TBGR32 P = Rows32[size_t(C.cy)][C.cx];
    EXPECT_EQ(M().GetRGB_Normal32(Rows32, 3, 2, C.x, C.y), P) << "case " << i;
    // The interpolating 32-bit fetch returns the fourth byte as 0, while the plain fetch keeps it.
    EXPECT_EQ(M().GetRGB_Interpolation32(Rows32, 3, 2, C.x, C.y), (TBGR32{P.rgbBlue, P.rgbGreen, P.rgbRed, 0}))
        << "case " << i;
  }
  // An array without the rows asked for gives a zero pixel instead of reading past it.
  EXPECT_EQ(M().GetRGB_Normal(Rows, 3, 5, 0, 4), (TBGR24{0, 0, 0}));
  // An empty index array gives index 0.
  EXPECT_EQ(M().GetColorIndex(TPConstRGB8sArray{}, 3, 2, 0, 0), 0);
}

// ---- colour packings ----------------------------------------------------------------------------

TEST(RastManageColors, PackingsKeepRedInTheLowByte) {
  const TColor C = 0x00332211;  // red 0x11, green 0x22, blue 0x33
  TBGR24 P24;
  TBGR32 P32;
  TColor Out;
  // TBGR24 stores blue first, so its bytes run in the reverse of the argument order.
  M().RGBToTBGR24(0x11, 0x22, 0x33, P24);
  EXPECT_EQ(P24, (TBGR24{0x33, 0x22, 0x11}));
  M().RGBToTBGR32(0x11, 0x22, 0x33, P32);
  // The 32-bit packing sets the fourth byte to 255.
  EXPECT_EQ(P32, (TBGR32{0x33, 0x22, 0x11, 255}));
  M().RGBToTColor(0x11, 0x22, 0x33, Out);
  EXPECT_EQ(Out, C);
  uint8_t r, g, b;
  M().TColorToRGB(C, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0x11, 0x22, 0x33}));
  EXPECT_EQ(M().TColorToTBGR24(C), (TBGR24{0x33, 0x22, 0x11}));
  EXPECT_EQ(M().IntegerToTBGR24(C), (TBGR24{0x33, 0x22, 0x11}));
  // Only three channels are compared here, so the fourth byte of TColorToTBGR32 is left unchecked;
  // TColorToTRGBQuad below gives 255.
  const TBGR32 Q = M().TColorToTBGR32(C);
  EXPECT_EQ((std::vector<int>{Q.rgbBlue, Q.rgbGreen, Q.rgbRed}), (std::vector<int>{0x33, 0x22, 0x11}));
  M().TColorToTRGBQuad(C, P32);
  EXPECT_EQ(P32, (TBGR32{0x33, 0x22, 0x11, 255}));
  // Red and blue trade places: 0x332211 becomes 0x112233.
  EXPECT_EQ(M().TColorToIntTBGR24(C), 0x112233);
  EXPECT_EQ(M().TBGR24ToInteger(TBGR24{0x33, 0x22, 0x11}), C);
  EXPECT_EQ(M().TBGR24ToTColor(TBGR24{0x33, 0x22, 0x11}), C);
  EXPECT_EQ(M().TBGR32ToTColor(TBGR32{0x33, 0x22, 0x11, 0x99}), C);  // the fourth byte is dropped
  M().TRGBQuadToTColor(TBGR32{0x33, 0x22, 0x11, 0x99}, Out);
  EXPECT_EQ(Out, C);
  M().TRGBQuadToTBGr24(TBGR32{0x33, 0x22, 0x11, 0x99}, P24);
  EXPECT_EQ(P24, (TBGR24{0x33, 0x22, 0x11}));
  // Each channel's average rounds down: (255+254)/2 = 254.5 gives 254, (0+1)/2 gives 0, and
  // (3+4)/2 gives 3.
  EXPECT_EQ(M().Average_TBGR24(TBGR24{255, 0, 3}, TBGR24{254, 1, 4}), (TBGR24{254, 0, 3}));
}

// ---- colour models ------------------------------------------------------------------------------

TEST(RastManageColors, HsvOfTheEdgeColours) {
  struct Case {
    uint8_t R, G, B;
    int H, S, V;
  } Cases[] = {{255, 0, 0, 0, 255, 255},   {0, 0, 255, 240, 255, 255}, {255, 0, 128, 330, 255, 255},
               {0, 255, 0, 120, 255, 255}, {0, 0, 0, 0, 0, 0},         {128, 128, 128, 0, 0, 128},
               {255, 255, 0, 60, 255, 255}, {10, 20, 30, 210, 170, 30}};
  // Hue is in degrees, and saturation and value are bytes. For (10, 20, 30), V is the largest
  // channel, 30. S = (30-10)*255/30 = 170, and the hue is 240 + 60*(10-20)/20 = 210. Grays give
  // hue and saturation 0.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    uint16_t H;
    uint8_t S, V;
    M().ColorRGB2HSV(Cases[i].R, Cases[i].G, Cases[i].B, H, S, V);
    EXPECT_EQ((std::vector<int>{H, S, V}), (std::vector<int>{Cases[i].H, Cases[i].S, Cases[i].V})) << "case " << i;
  }
  uint8_t a[3], b[3];
  // Hue 360 and hue 0 both give pure red.
  M().ColorHSV2RGB(360, 255, 255, a[0], a[1], a[2]);
  M().ColorHSV2RGB(0, 255, 255, b[0], b[1], b[2]);
  EXPECT_EQ((std::vector<int>{a[0], a[1], a[2]}), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ((std::vector<int>{b[0], b[1], b[2]}), (std::vector<int>{255, 0, 0}));
  M().ColorHSV2RGB(400, 255, 255, a[0], a[1], a[2]);  // past the last sector
  EXPECT_EQ((std::vector<int>{a[0], a[1], a[2]}), (std::vector<int>{0, 0, 0}));
  M().ColorHSV2RGB(123, 0, 77, a[0], a[1], a[2]);  // no saturation: gray
  EXPECT_EQ((std::vector<int>{a[0], a[1], a[2]}), (std::vector<int>{77, 77, 77}));
  // Regular_HSV brings hue 360 down to 359.
  uint16_t h = 360;
  M().Regular_HSV(h, 0, 0);
  EXPECT_EQ(h, 359);
}

TEST(RastManageColors, HsvRoundTripStaysWithinTheIntegerModelsStep) {
  // Hue in whole degrees and 8-bit saturation lose a little; the channel that is the value never.
  int Worst = 0;
  // The grid samples each channel in steps of 5, 3 and 7.
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 3)
      for (int b = 0; b < 256; b += 7) {
        uint16_t H;
        uint8_t S, V, R, G, B;
        M().ColorRGB2HSV(uint8_t(r), uint8_t(g), uint8_t(b), H, S, V);
        ASSERT_LT(H, 360);
        M().ColorHSV2RGB(H, S, V, R, G, B);
        // The largest channel comes back exactly because it is the value.
        ASSERT_EQ(std::max({R, G, B}), std::max({r, g, b})) << r << " " << g << " " << b;
        Worst = std::max({Worst, std::abs(R - r), std::abs(G - g), std::abs(B - b)});
      }
  // Every channel of every sample is expected back within 3 of its input.
  EXPECT_LE(Worst, 3);
}

TEST(RastManageColors, HslRoundTripsExactlyAndInRanges) {
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7) {
        double H, S, L;
        uint8_t R, G, B;
        M().ColorRGBtoHSL(uint8_t(r), uint8_t(g), uint8_t(b), H, S, L);
        // Hue lies in [0, 1), and saturation and lightness in [0, 1]. The double model round-trips
        // each sampled colour exactly.
        ASSERT_TRUE(H >= 0 && H < 1 && S >= 0 && S <= 1 && L >= 0 && L <= 1);
        M().ColorHSLtoRGB(H, S, L, R, G, B);
        ASSERT_EQ((std::vector<int>{R, G, B}), (std::vector<int>{r, g, b}));
        // The classic 240 scale: hue 0..239, saturation and lightness 0..240, within a step.
        int32_t h, s, l;
        // On the 240 scale, the round trip below may drift by up to 4 per channel.
        M().ColorRGBtoHSLRange(uint8_t(r), uint8_t(g), uint8_t(b), h, s, l, 240);
        ASSERT_TRUE(h >= 0 && h <= 239 && s >= 0 && s <= 240 && l >= 0 && l <= 240);
        ASSERT_TRUE(M().ColorHSLRangeToRGB(h, s, l, R, G, B, 240));
        ASSERT_LE(std::max({std::abs(R - r), std::abs(G - g), std::abs(B - b)}), 4) << r << " " << g << " " << b;
      }
  int32_t h, s, l;
  M().ColorRGBtoHSLRange(255, 255, 255, h, s, l, 240);
  // White has no hue or saturation and full lightness, 240.
  EXPECT_EQ((std::vector<int>{h, s, l}), (std::vector<int>{0, 0, 240}));
  M().ColorRGBtoHSLRange(0, 0, 255, h, s, l, 240);
  // For pure blue, 2/3 of 239 is 159.33, which gives 159. Saturation is full at 240, and lightness
  // is half the scale, 120.
  EXPECT_EQ((std::vector<int>{h, s, l}), (std::vector<int>{159, 240, 120}));  // 2/3 of 239
}

TEST(RastManageColors, AnHslRangeBelowTwoIsRefused) {
  for (int32_t Range : {1, 0, -1, -240}) {
    uint8_t R = 7, G = 8, B = 9;
    EXPECT_FALSE(M().ColorHSLRangeToRGB(10, 10, 10, R, G, B, Range)) << Range;
    // A refused call leaves R, G and B as they were.
    EXPECT_EQ((std::vector<int>{R, G, B}), (std::vector<int>{7, 8, 9})) << Range;
  }
  uint8_t R, G, B;
  EXPECT_TRUE(M().ColorHSLRangeToRGB(1, 2, 2, R, G, B, 2));  // the smallest range: hue 0..1
  // With range 2, saturation 2 and lightness 2 are both at the top of the scale, which gives
  // white.
  EXPECT_EQ((std::vector<int>{R, G, B}), (std::vector<int>{255, 255, 255}));
  // Values beyond the scale are held at the ends instead of wrapping.
  M().ColorHSLtoRGB(0, 1, 2, R, G, B);
  // Lightness 2 on the 0..1 scale is held at 1, which gives white.
  EXPECT_EQ((std::vector<int>{R, G, B}), (std::vector<int>{255, 255, 255}));
}

TEST(RastManageColors, CmykRoundTripAndCorrection) {
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 3)
      for (int b = 0; b < 256; b += 11) {
        uint8_t c, m, y, k, R, G, B;
        M().ColorRGB2CMYK(uint8_t(r), uint8_t(g), uint8_t(b), c, m, y, k);
        // The common part of c, m and y goes into black, so at least one of them is 0.
        ASSERT_EQ(std::min({c, m, y}), 0);
        M().ColorCMYK2RGB(c, m, y, k, R, G, B);
        // CMYK back to RGB restores every sampled colour exactly.
        ASSERT_EQ((std::vector<int>{R, G, B}), (std::vector<int>{r, g, b}));
      }
  struct Case {
    uint8_t c, m, y, k, C, Mg, Y, K;
  } Cases[] = {{200, 200, 200, 100, 45, 45, 45, 255},  // only 155 fits into black
               {10, 20, 30, 40, 0, 10, 20, 50},
               {0, 0, 0, 255, 0, 0, 0, 255},
               {255, 255, 255, 0, 0, 0, 0, 255}};
  // Correction moves the shared amount of c, m and y into k, up to what k can still hold. For (10,
  // 20, 30, 40) the shared 10 moves, giving (0, 10, 20, 50). For three 200s with k at 100, only
  // 155 moves, leaving 45 each.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    uint8_t c = Cases[i].c, m = Cases[i].m, y = Cases[i].y, k = Cases[i].k;
    M().ColorCMYKCorrect(c, m, y, k);
    EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{Cases[i].C, Cases[i].Mg, Cases[i].Y, Cases[i].K}))
        << "case " << i;
  }
  uint8_t R, G, B;
  M().ColorCMYK2RGB(200, 10, 0, 100, R, G, B);  // c + k past 255 gives 0, not a wrapped byte
  // 255 - (200+100) is held at 0, 255 - (10+100) = 145, and 255 - 100 = 155.
  EXPECT_EQ((std::vector<int>{R, G, B}), (std::vector<int>{0, 145, 155}));
}

TEST(RastManageColors, WebColours) {
  struct Safe {
    uint8_t In, Out;
  } Levels[] = {{0, 0}, {47, 0}, {48, 51}, {95, 51}, {96, 102}, {143, 102}, {144, 153}, {191, 153},
                {192, 204}, {239, 204}, {240, 255}, {255, 255}};
  // The level is In div 48, capped at 5, then multiplied by 51. So 47 gives 0, 48 gives 51, and
  // both 240 and 255 give 255.
  for (const Safe& L : Levels) {
    uint8_t r = L.In, g = L.In, b = L.In;
    M().ColorRGb_WebSafeRGB(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{L.Out, L.Out, L.Out})) << int(L.In);
  }
  uint8_t Id;
  // White is level 5 in every channel: 5 + 6*5 + 36*5 = 215.
  M().ColorRGBtoWebColorId(255, 255, 255, Id);
  EXPECT_EQ(Id, 215);
  // Every id from 0 to 215 maps to a colour whose id is that same id.
  for (int i = 0; i <= 215; ++i) {
    uint8_t r, g, b, Back;
    M().ColoreWebColorIdToRGB(uint8_t(i), r, g, b);
    M().ColorRGBtoWebColorId(r, g, b, Back);
    ASSERT_EQ(Back, i);
  }
  uint8_t r, g, b;
  // An id past 215 gives white here.
  M().ColoreWebColorIdToRGB(250, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
  M().ColoreWebColorIdToRGB(1 + 6 * 2 + 36 * 3, r, g, b);  // r6 = 1, g6 = 2, b6 = 3
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{51, 102, 153}));
}

TEST(RastManageColors, BrightenDarkenInvertDensityAndBitOrder) {
  uint8_t r, g, b;
  // Brighten adds the amount to each channel and caps at 255: 250+10 gives 255, 10 gives 20, and 0
  // gives 10.
  M().ColorBrighten(250, 10, 0, 10, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 20, 10}));
  // Darken subtracts and stops at 0: 250 gives 230, while 10 and 0 both give 0.
  M().ColorDarken(250, 10, 0, 20, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{230, 0, 0}));
  // With -8, 5 gives 0, 10 gives 2, and 0 stays 0.
  M().ColorBrighten(5, 10, 0, -8, r, g, b);  // a negative amount stays inside the byte too
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 2, 0}));
  TColor C;
  // The TColor forms work byte by byte with the same limits: F0+20 caps at FF, 10+20 is 30, and
  // 20+20 is 40.
  M().ColorBirghten_TColor(0x00F01020, 0x20, C);
  EXPECT_EQ(C, 0x00FF3040);
  // F0-18 is D8, 10-18 stops at 00, and 20-18 is 08.
  M().ColorDarken_TColor(0x00F01020, 0x18, C);
  EXPECT_EQ(C, 0x00D80008);
  // Invert complements the low three bytes and clears the top byte: 7F00FF10 becomes 00FF00EF.
  M().ColorInvert(0x7F00FF10, C);
  EXPECT_EQ(C, 0x00FF00EF);

  struct Density {
    uint8_t r, g, b, Gray;
  } Cases[] = {{255, 255, 255, 255}, {0, 0, 0, 0}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29},
               {10, 5, 5, 6} /* 6.495 */, {100, 100, 100, 100}};
  // The weights are 0.299, 0.587 and 0.114. Full red gives 76.245, rounded to 76; full green
  // 149.685, rounded to 150; and full blue 29.07, rounded to 29.
  for (size_t i = 0; i < std::size(Cases); ++i)
    EXPECT_EQ(M().ColorDensity(Cases[i].r, Cases[i].g, Cases[i].b), Cases[i].Gray) << "case " << i;
  // Against the runtime's Round of the exact quotient; exact halves (1000 times the weighted sum
  // ends in 500) go to the even neighbour.
  int Halves = 0;
  for (int R = 0; R < 256; ++R)
    for (int G = 0; G < 256; G += 17)
      for (int B = 0; B < 256; B += 3) {
        // n is 1000 times the weighted sum, so n / 1000 is the exact density before rounding.
        const int n = 299 * R + 587 * G + 114 * B;
        Halves += n % 1000 == 500;
        ASSERT_EQ(M().ColorDensity(uint8_t(R), uint8_t(G), uint8_t(B)), Round(n / 1000.0L)) << R << " " << G << " " << B;
      }
  // This checks that the sample really contains exact halves, so the rounding rule was exercised.
  EXPECT_GT(Halves, 0);

  struct Bits {
    uint8_t In, Out;
  } Swaps[] = {{0, 0}, {255, 255}, {1, 128}, {0x0F, 0xF0}, {0xA0, 0x05}, {0x12, 0x48}};
  // Swap_BitValue reverses the order of the eight bits: 0x12 = 00010010 becomes 01001000 = 0x48.
  for (const Bits& S : Swaps) {
    uint8_t v = S.In;
    M().Swap_BitValue(v);
    EXPECT_EQ(v, S.Out) << int(S.In);
  }
}

// ---- raw images and row buffers -------------------------------------------------------------------

TEST(RastManageBuffers, AllocateScanlinesStrides) {
  struct Case {
    int32_t Width, Height, Bits;
    bool Align;
    int32_t Stride;  // 0: refused
  } Cases[] = {
      {10, 3, 1, false, 2},   {10, 3, 24, true, 32},   {10, 3, 24, false, 30},  {3, 2, 8, true, 4},
      {3, 2, 32, false, 12},  {0, 3, 24, true, 0},     {10, 0, 24, true, 0},    {10, 3, 4, true, 0},
      {10, 3, 0, true, 0},    {10, 3, -8, true, 0},    {5000001, 1, 8, false, 0},
      // 5,000,000 x 4 bytes x 1,000,000 rows is far beyond any buffer: refused before allocating.
      {5000000, 1000000, 32, true, 0},
  };
  // Stride is bytes per row, rounded up to a multiple of 4 when Align is set. Ten 24-bit pixels
  // are 30 bytes, or 32 aligned; ten 1-bit pixels need 2 bytes. Zero sizes and 4, 0 or negative
  // bits are refused, as is width 5,000,001 at 8 bits.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    TDynBytes Buf;
    int32_t Stride = -1;
    const bool Ok = bool(M().Allocate_Scanlines(Buf, Cases[i].Width, Cases[i].Height, Cases[i].Bits, Stride,
                                                Cases[i].Align));
    EXPECT_EQ(Ok, Cases[i].Stride != 0) << "case " << i;
    EXPECT_EQ(Stride, Cases[i].Stride) << "case " << i;
    // On success the buffer holds stride times height bytes. On refusal it is empty, and Stride
    // goes from -1 to 0.
    EXPECT_EQ(Buf.size(), Ok ? size_t(Cases[i].Stride) * size_t(Cases[i].Height) : 0u) << "case " << i;
  }
}

TEST(RastManageBuffers, AllocateReportsItsSize) {
  TProgressLog Log;
  TDynBytes Buf;
  int32_t Stride;
  ASSERT_TRUE(M().Allocate_Scanlines(Buf, 1024, 512, 24, Stride, true));
  ASSERT_EQ(Log.Messages.size(), 1u);
  // 1024 pixels of 3 bytes are already a multiple of 4, so the buffer is 3072*512 = 1,572,864
  // bytes: 1.5 MB at 1024*1024 bytes each, shown with three decimals.
  EXPECT_EQ(Log.Messages[0], "Allocate Scanlines (1.500MB)...");
}

TEST(RastManageBuffers, Align4BytesCopiesRowsAndZeroesThePadding) {
  // 5 pixels of 24 bits packed at 15 bytes a row, aligned to 16.
  std::vector<uint8_t> Src(15 * 3);
  for (size_t i = 0; i < Src.size(); ++i) Src[i] = uint8_t(i + 1);
  TDynBytes Out;
  int32_t PixelWidth, Stride;
  // Source stride 15, width 5, height 3 and 24 bits give a 16-byte stride. 16 div 3 leaves a pixel
  // width of 5.
  ASSERT_TRUE(M().Scanlines_Align4Bytes(Src.data(), 15, 5, 3, 24, Out, PixelWidth, Stride));
  EXPECT_EQ(Stride, 16);
  EXPECT_EQ(PixelWidth, 5);  // 16 div 3
  ASSERT_EQ(Out.size(), 48u);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(std::memcmp(Out.data() + y * 16, Src.data() + y * 15, 15), 0) << y;
    // The one extra byte of each row is zero.
    EXPECT_EQ(Out[size_t(y * 16 + 15)], 0) << y;
  }
  // Equal strides: the block as it is.
  std::vector<uint8_t> Src32(8 * 2, 9);
  // 2 pixels of 32 bits already fill the 8-byte stride.
  ASSERT_TRUE(M().Scanlines_Align4Bytes(Src32.data(), 8, 2, 2, 32, Out, PixelWidth, Stride));
  EXPECT_EQ(Stride, 8);
  EXPECT_EQ(PixelWidth, 2);
  EXPECT_EQ(std::vector<uint8_t>(Out.begin(), Out.end()), Src32);
  // 8, 24 and 32 bits only.
  for (int32_t Bits : {1, 4, 16, 48, 0}) {
    EXPECT_FALSE(M().Scanlines_Align4Bytes(Src.data(), 15, 5, 3, Bits, Out, PixelWidth, Stride)) << Bits;
    EXPECT_EQ(Stride, 0);
  }
  // A null source and a zero source stride are refused.
  EXPECT_FALSE(M().Scanlines_Align4Bytes(nullptr, 15, 5, 3, 24, Out, PixelWidth, Stride));
  EXPECT_FALSE(M().Scanlines_Align4Bytes(Src.data(), 0, 5, 3, 24, Out, PixelWidth, Stride));
}

TEST(RastManageBuffers, FlipXMirrorsWholePixelsAndLeavesThePadding) {
  // Two rows of three 24-bit pixels, stride 12: bytes 9..11 are padding.
  std::vector<uint8_t> Buf = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA1, 0xA2, 0xA3,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 0xB1, 0xB2, 0xB3};
  // Stride 12, width 3, height 2, 24 bits. Only the first nine bytes of each row move.
  ASSERT_TRUE(M().Scanlines_FlipX(Buf.data(), 12, 3, 2, 24));
  EXPECT_EQ(Buf, (std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3, 0xA1, 0xA2, 0xA3,
                                       17, 18, 19, 14, 15, 16, 11, 12, 13, 0xB1, 0xB2, 0xB3}));
  // 32 bits, even width.
  std::vector<uint8_t> Quad = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(M().Scanlines_FlipX(Quad.data(), 8, 2, 1, 32));
  EXPECT_EQ(Quad, (std::vector<uint8_t>{5, 6, 7, 8, 1, 2, 3, 4}));
  // 10 one-bit pixels 1100000001 in a 4-byte row: the mirror is 1000000011; the rest stays.
  std::vector<uint8_t> Mono = {0b11000000, 0b01000000 | 0b00111111, 0xEE, 0xFF};
  // The ten bits are mirrored within the row. The low six bits of the second byte and the last two
  // bytes are outside the pixels and stay.
  ASSERT_TRUE(M().Scanlines_FlipX(Mono.data(), 4, 10, 1, 1));
  EXPECT_EQ(Mono, (std::vector<uint8_t>{0b10000000, 0b11000000 | 0b00111111, 0xEE, 0xFF}));
  // Three 4-bit pixels 1, 2, 3 and a padding nibble F.
  std::vector<uint8_t> Nib = {0x12, 0x3F, 0, 0};
  // Nibbles 1, 2, 3 become 3, 2, 1, and the padding nibble F stays.
  ASSERT_TRUE(M().Scanlines_FlipX(Nib.data(), 4, 3, 1, 4));
  EXPECT_EQ(Nib, (std::vector<uint8_t>{0x32, 0x1F, 0, 0}));
  // Flipping twice gives the row back.
  std::vector<uint8_t> Row(40);
  for (size_t i = 0; i < Row.size(); ++i) Row[i] = uint8_t(i * 37);
  const std::vector<uint8_t> Original = Row;
  // 13 pixels of 24 bits use 39 of the 40 bytes.
  ASSERT_TRUE(M().Scanlines_FlipX(Row.data(), 40, 13, 1, 24));
  EXPECT_NE(Row, Original);
  ASSERT_TRUE(M().Scanlines_FlipX(Row.data(), 40, 13, 1, 24));
  EXPECT_EQ(Row, Original);
  // Refused: pixels that do not fit the stride, bits that are no whole pixel, no buffer.
  EXPECT_FALSE(M().Scanlines_FlipX(Row.data(), 40, 14, 1, 24));
  // 12 bits is not a whole number of bytes per pixel.
  EXPECT_FALSE(M().Scanlines_FlipX(Row.data(), 40, 13, 1, 12));
  EXPECT_FALSE(M().Scanlines_FlipX(nullptr, 40, 13, 1, 24));
  // A height of zero is refused too.
  EXPECT_FALSE(M().Scanlines_FlipX(Row.data(), 40, 13, 0, 24));
}

TEST(RastManageBuffers, FlipXReportsStartAndFinish) {
  TProgressLog Log;
  std::vector<uint8_t> Buf(1536 * 1024);
  // 1536 bytes times 1024 rows is 1,572,864 bytes, 1.5 MB.
  ASSERT_TRUE(M().Scanlines_FlipX(Buf.data(), 1536, 512, 1024, 24));
  ASSERT_EQ(Log.Messages.size(), 2u);
  EXPECT_EQ(Log.Messages[0], "FlipX Image (1.500MB)...");
  EXPECT_EQ(Log.Messages[1], "Finish FlipX Image (1.500MB)...");
  EXPECT_EQ(Log.Percents, (std::vector<int>{1, 100}));  // a started run shows at least 1 %
}

TEST(RastManageBuffers, ProgressPercentages) {
  TProgressLog Log;
  // A total of 0 gives 0 percent.
  ReportRastProgress(u"Title", u"Msg", 1, 0);
  ReportRastProgress(u"", u"", 1, 1000);  // rounds to 0, held at 1
  // Empty strings keep the previous ones: the second call reports Msg, the fourth reports Other,
  // and the title stays Title.
  ReportRastProgress(u"", u"Other", 500, 1000);
  ReportRastProgress(u"", u"", 1000, 1000);
  EXPECT_EQ(Log.Percents, (std::vector<int>{0, 1, 50, 100}));
  EXPECT_EQ(Log.Messages, (std::vector<std::string>{"Msg", "Msg", "Other", "Other"}));
  EXPECT_EQ(RastProgressTitle, "Title");
}

TEST(RastManageBuffers, RawImages) {
  TImageRaw Dib;
  ASSERT_TRUE(M().CreateDIB(Dib, 5, 3, itRGB24));
  EXPECT_EQ(Dib.ImgTp, itRGB24);
  // 5 pixels of 3 bytes are 15 bytes, stride 16, times 3 rows = 48.
  EXPECT_EQ(Dib.DataByte, 48u);  // stride 16
  ASSERT_NE(Dib.pData, nullptr);
  // The new buffer is zero-filled through its last byte.
  EXPECT_EQ(Dib.pData[47], 0);
  // A new size frees the old buffer (the sanitizer build sees a leak otherwise).
  ASSERT_TRUE(M().CreateDIB(Dib, 4, 2, itRGB24));
  // 4 pixels of 3 bytes are 12 bytes, times 2 rows = 24.
  EXPECT_EQ(Dib.DataByte, 24u);
  // A 32-bit raw image is only recorded.
  ASSERT_TRUE(M().CreateDIB(Dib, 4, 2, itRGBA32));
  // The type stays itRGB24 and no buffer is kept, but the width is recorded.
  EXPECT_EQ(Dib.ImgTp, itRGB24);
  EXPECT_EQ(Dib.pData, nullptr);
  EXPECT_EQ(Dib.ImgW, 4);
  // Sizes are counted in 64 bits: 2^31 - 1 square never wraps into a small buffer.
  for (auto [w, h] : {std::pair{INT32_MAX, INT32_MAX}, std::pair{100000, 100000}, std::pair{0, 5}, std::pair{5, -1}}) {
    // Each refused size leaves the record empty: no buffer, zero bytes and zero width.
    EXPECT_FALSE(M().CreateDIB(Dib, w, h, itRGB24)) << w << " x " << h;
    EXPECT_EQ(Dib.pData, nullptr);
    EXPECT_EQ(Dib.DataByte, 0u);
    EXPECT_EQ(Dib.ImgW, 0);
  }
  M().FreeDIB(Dib);
  uint8_t* p = nullptr;
  // NewDIB allocates for a width of 16 and a height of 4.
  ASSERT_TRUE(M().NewDIB(p, 16, 4));
  EXPECT_NE(p, nullptr);
  M().FreeDIB(p, 16, 4);
  EXPECT_EQ(p, nullptr);
  // A size too large to allocate is refused, and p stays null.
  EXPECT_FALSE(M().NewDIB(p, INT32_MAX, INT32_MAX));
  EXPECT_EQ(p, nullptr);
}
