/*
 * Tests TRastProcessor's two-image operations: LogicMerge_TBitmap combining a source into a
 * destination channel by channel with optional per-channel tolerance, and the Difference family,
 * which counts pixels beyond tolerance and repaints the destination. Row builds one-row images
 * from exact colours, and At with Str reads pixels back as "B,G,R" text so failures are readable.
 * TRawBuffer with FillPair and CheckRaw drive the raw-buffer forms Difference_Scan0_Scan0 and
 * Difference_TBitmap_Scan0 across padded strides and both row orders. Refusal checks cover unequal
 * sizes or formats, null images and bad layouts; each expects the output untouched and the count
 * reset to 0.
 */
#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A one-row image of the given colours (blue, green, red; 32 bits with fourth byte 200).
std::unique_ptr<TBitmap> Row(TPixelFormat Format, const std::vector<TBGR24>& Colors) {
  // Width equals the number of colours, with a single row.
  auto Bmp = std::make_unique<TBitmap>(static_cast<int32_t>(Colors.size()), 1, Format);
  const int32_t P = Format == pf24bit ? 3 : 4;
  for (size_t i = 0; i < Colors.size(); ++i) {
    uint8_t* p = Bmp->ScanLine(0) + P * static_cast<int32_t>(i);
    p[0] = Colors[i].B, p[1] = Colors[i].G, p[2] = Colors[i].R;
    // The fourth byte is set to 200 so tests can confirm that operations leave it alone.
    if (P == 4) p[3] = 200;
  }
  return Bmp;
}

// Reads pixel x of row 0 as blue, green, red and ignores any fourth byte; any format other than 24
// bits is read with 4-byte steps.
TBGR24 At(const TBitmap& Bmp, int32_t x) {
  const int32_t P = Bmp.PixelFormat() == pf24bit ? 3 : 4;
  const uint8_t* p = Bmp.ScanLine(0) + P * x;
  return {p[0], p[1], p[2]};
}

std::string Str(const TBGR24& c) {
  return std::to_string(c.B) + "," + std::to_string(c.G) + "," + std::to_string(c.R);
}

// ---- logical merge ------------------------------------------------------------------------------------

struct TMergeCase {
  TLogicMode Mode;
  bool WithTol;
  TBGR24 Src, Dst, Expected;
};

TEST(RastProcessMerge, LogicMergeCombinesChannelByChannel) {
  // Without tolerance each channel follows a bitwise rule, and lmNot gives source AND NOT
  // destination: blue 0x0F & ~0x3C = 0x03. With tolerance 10, lmAnd keeps a destination channel
  // within 10 of the source and zeroes the rest: 105 and 91 stay, while 120, 20 away, becomes 0.
  const TMergeCase Cases[] = {
      {lmOr, false, {0x0F, 0xF0, 0x33}, {0x30, 0x0F, 0x55}, {0x3F, 0xFF, 0x77}},
      {lmAnd, false, {0x0F, 0xF0, 0x33}, {0x3C, 0xFF, 0x55}, {0x0C, 0xF0, 0x11}},
      {lmXor, false, {0x0F, 0xF0, 0x33}, {0x3C, 0xFF, 0x55}, {0x33, 0x0F, 0x66}},
      {lmNot, false, {0x0F, 0xF0, 0x33}, {0x3C, 0xFF, 0x55}, {0x03, 0x00, 0x22}},
      // Tolerance 10 on every channel.
      {lmAnd, true, {100, 100, 100}, {105, 120, 91}, {105, 0, 91}},
      {lmXor, true, {100, 100, 100}, {120, 130, 140}, {120, 130, 140}},  // all differ: keeps dst
      {lmXor, true, {100, 100, 100}, {120, 100, 140}, {0, 0, 0}},        // one within: black
      {lmNot, true, {5, 5, 5}, {50, 60, 70}, {0, 0, 0}},
      {lmNot, true, {250, 250, 250}, {50, 60, 70}, {50, 60, 70}},
      {lmOr, true, {1, 2, 4}, {8, 16, 32}, {9, 18, 36}},
  };
  const TBGR24 Tol{10, 10, 10};
  for (size_t i = 0; i < std::size(Cases); ++i)
    for (const TPixelFormat f : {pf24bit, pf32bit}) {
      const TMergeCase& c = Cases[i];
      SCOPED_TRACE("case " + std::to_string(i) + (f == pf24bit ? ", 24 bits" : ", 32 bits"));
      auto Src = Row(f, {c.Src}), Dst = Row(f, {c.Dst});
      // No rectangles are given, and the tolerance pointer is passed only for the cases that use
      // it.
      EXPECT_TRUE(RastProcessor->LogicMerge_TBitmap(Src.get(), Dst.get(), c.Mode, nullptr, nullptr,
                                                    c.WithTol ? &Tol : nullptr));
      EXPECT_EQ(Str(At(*Dst, 0)), Str(c.Expected));
      if (f == pf32bit) {
        // On 32 bits the destination's fourth byte must still be 200 after the merge.
        EXPECT_EQ(Dst->ScanLine(0)[3], 200);
      }
    }
}

TEST(RastProcessMerge, TwoImageOperationsNeedBothImagesOfOneSize) {
  auto a = Row(pf24bit, {{1, 2, 3}, {4, 5, 6}});
  auto b = Row(pf24bit, {{1, 2, 3}});
  auto c = Row(pf32bit, {{1, 2, 3}, {4, 5, 6}});
  auto d = Row(pf24bit, {{9, 9, 9}, {9, 9, 9}});
  int64_t n = 5;
  // Each call is refused on one point: unequal widths, unequal formats, or no source image.
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(a.get(), b.get(), lmOr));
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(a.get(), c.get(), lmOr));
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(nullptr, a.get(), lmOr));
  EXPECT_FALSE(RastProcessor->Difference_TBitmap(a.get(), b.get(), n, 0, 0, 0));
  // A refused difference sets the count to 0, overwriting the 5 it held.
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(RastProcessor->Difference_TBitmap(a.get(), nullptr, n, 0, 0, 0));
  // A cut rectangle off the image is refused.
  const TRect Off{10, 10, 20, 20};
  // A rectangle wholly outside the 2 by 1 image is refused, and d keeps its 9,9,9 pixels.
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(a.get(), d.get(), lmOr, &Off));
  EXPECT_EQ(Str(At(*d, 0)), "9,9,9");
  // The _01 forms leave the destination as it was.
  TBitmap n01;
  EXPECT_TRUE(RastProcessor->LogicMerge_TBitmap01(a.get(), d.get(), &n01, lmAnd));
  EXPECT_EQ(Str(At(*d, 1)), "9,9,9");
  // The result goes to n01: 4&9 = 0, 5&9 = 1, 6&9 = 0.
  EXPECT_EQ(Str(At(n01, 1)), std::to_string(4 & 9) + "," + std::to_string(5 & 9) + "," + std::to_string(6 & 9));
}

// ---- difference -----------------------------------------------------------------------------------------

TEST(RastProcessMerge, DifferenceCountsAndPaintsDifferingPixels) {
  // With tolerance 5 per channel: pixel 0 differs by 2 in blue and stays within, pixel 1 by 20 in
  // green and pixel 2 by 6 in red both exceed it, so the count is 2.
  auto Src = Row(pf24bit, {{10, 10, 10}, {10, 10, 10}, {10, 10, 10}});
  auto Dst = Row(pf24bit, {{12, 10, 10}, {10, 30, 10}, {10, 10, 16}});
  const TBGR24 Mark{0, 0, 255}, Back{7, 7, 7};
  int64_t n = -1;
  EXPECT_TRUE(RastProcessor->Difference_TBitmap(Src.get(), Dst.get(), n, 5, 5, 5, &Mark, &Back));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Str(At(*Dst, 0)), "7,7,7");
  EXPECT_EQ(Str(At(*Dst, 1)), "0,0,255");
  EXPECT_EQ(Str(At(*Dst, 2)), "0,0,255");
  // Without colours: differing pixels keep theirs, the rest turn black.
  auto Dst2 = Row(pf24bit, {{12, 10, 10}, {10, 30, 10}, {10, 10, 16}});
  EXPECT_TRUE(RastProcessor->Difference_TBitmap(Src.get(), Dst2.get(), n, 5, 5, 5));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Str(At(*Dst2, 0)), "0,0,0");
  EXPECT_EQ(Str(At(*Dst2, 1)), "10,30,10");
}

TEST(RastProcessMerge, DifferenceRampOnThirtyTwoBitsAndTheFlagRestored) {
  auto Src = Row(pf32bit, {{10, 10, 10}, {0, 0, 0}});
  auto Dst = Row(pf32bit, {{20, 40, 10}, {200, 200, 200}});
  int64_t n = 0;
  EXPECT_TRUE(RastProcessor->FAssignDifferPixelsInSingleColor);
  // The final false asks for a colour ramp instead of one colour, and the flag must read true both
  // before and after the call.
  EXPECT_TRUE(RastProcessor->Difference_TBitmap(Src.get(), Dst.get(), n, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                                false));
  EXPECT_TRUE(RastProcessor->FAssignDifferPixelsInSingleColor);
  EXPECT_EQ(n, 2);
  // Sums 40 and 600 (held at 255): ramp entries (blue 255, green = red = i, fourth byte 255).
  EXPECT_EQ(Str(At(*Dst, 0)), "255,40,40");
  EXPECT_EQ(Str(At(*Dst, 1)), "255,255,255");
  EXPECT_EQ(Dst->ScanLine(0)[3], 255);
}

// Both images get a gray table where index i is gray i, so an index reads as its own brightness.
TEST(RastProcessMerge, DifferenceOnEightBitsWritesVisibleIndices) {
  auto Make = [](const std::vector<uint8_t>& Px) {
    auto Bmp = std::make_unique<TBitmap>(static_cast<int32_t>(Px.size()), 1, pf8bit);
    std::vector<TRGBQuad> Table(256);
    for (int32_t i = 0; i < 256; ++i) Table[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    SetDIBColorTable(*Bmp, 0, 256, Table.data());
    for (size_t i = 0; i < Px.size(); ++i) Bmp->ScanLine(0)[i] = Px[i];
    return Bmp;
  };
  auto Src = Make({10, 10, 10});
  auto Dst = Make({10, 40, 12});
  int64_t n = 0;
  // Pixel 1 differs by 30 and pixel 2 by only 2, so one pixel counts. The defaults paint it index
  // 255 and the rest index 0.
  EXPECT_TRUE(RastProcessor->Difference_TBitmap(Src.get(), Dst.get(), n, 5, 5, 5));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Dst->ScanLine(0)[0], 0);
  EXPECT_EQ(Dst->ScanLine(0)[1], 255);
  // A difference colour whose nearest gray is the back colour's: 250 and 0 instead.
  auto Dst2 = Make({10, 40, 12});
  const TBGR24 Dark{0, 0, 0};
  EXPECT_TRUE(RastProcessor->Difference_TBitmap(Src.get(), Dst2.get(), n, 5, 5, 5, &Dark));
  EXPECT_EQ(Dst2->ScanLine(0)[1], 250);
  EXPECT_EQ(Dst2->ScanLine(0)[2], 0);
}

// ---- difference over raw row buffers ---------------------------------------------------------------------

// A W x H image in a raw buffer: rows Stride bytes apart (padding filled with 0xEE), top row first
// in memory or, bottom-up, last; Top() is the image's top row and Step() the signed stride.
struct TRawBuffer {
  int32_t W, H, Bpp, Stride;
  bool BottomUp;
  std::vector<uint8_t> Bytes;
  TRawBuffer(int32_t w, int32_t h, int32_t bpp, int32_t stride, bool bottomUp)
      : W(w), H(h), Bpp(bpp), Stride(stride), BottomUp(bottomUp),
        Bytes(static_cast<size_t>(stride) * static_cast<size_t>(h), 0xEE) {}
  // In a bottom-up buffer the image's top row is the last in memory, at Stride * (H - 1); with
  // stride 20 and H 4 that is offset 60, and Step is -20.
  uint8_t* Top() { return Bytes.data() + (BottomUp ? static_cast<ptrdiff_t>(Stride) * (H - 1) : 0); }
  int32_t Step() const { return BottomUp ? -Stride : Stride; }
  // Rows are reached through the signed step, so y = 1 in that bottom-up buffer lands at offset
  // 40.
  uint8_t* Pixel(int32_t x, int32_t y) { return Top() + static_cast<ptrdiff_t>(Step()) * y + Bpp * x; }
};

// Pixels at (x + 2y) % 3 == 0 differ by 50 in every byte; the others by 4, within tolerance 10.
bool RawDiffers(int32_t x, int32_t y) { return (x + 2 * y) % 3 == 0; }

void FillPair(TRawBuffer& Src, TRawBuffer& Dst) {
  for (int32_t y = 0; y < Src.H; ++y)
    for (int32_t x = 0; x < Src.W; ++x)
      for (int32_t c = 0; c < Src.Bpp; ++c) {
        // The fourth byte of 4-byte pixels is 200 in both buffers, equal, so it never makes a
        // pixel differ.
        const bool Fourth = c == 3;
        Src.Pixel(x, y)[c] = Fourth ? 200 : 100;
        Dst.Pixel(x, y)[c] = Fourth ? 200 : (RawDiffers(x, y) ? 150 : 104);
      }
}

// Differing pixels take the difference colour (1, 2, 3), the others the back colour (9, 9, 9); on
// 8 bits (read as gray) the indices of those grays, 2 and 9. Padding and fourth bytes stay.
std::string CheckRaw(TRawBuffer& Dst) {
  // Returns an empty string when every pixel and padding byte is as expected, otherwise a note on
  // the first mismatch.
  for (int32_t y = 0; y < Dst.H; ++y) {
    for (int32_t x = 0; x < Dst.W; ++x) {
      const uint8_t* p = Dst.Pixel(x, y);
      const bool d = RawDiffers(x, y);
      const std::vector<uint8_t> Want = Dst.Bpp == 1   ? std::vector<uint8_t>{uint8_t(d ? 2 : 9)}
                                        : Dst.Bpp == 3 ? std::vector<uint8_t>{uint8_t(d ? 1 : 9), uint8_t(d ? 2 : 9),
                                                                              uint8_t(d ? 3 : 9)}
                                                       : std::vector<uint8_t>{uint8_t(d ? 1 : 9), uint8_t(d ? 2 : 9),
                                                                              uint8_t(d ? 3 : 9), 200};
      if (!std::equal(Want.begin(), Want.end(), p))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte 0 = " + std::to_string(p[0]);
    }
    // The address just past the row's last pixel, where the Stride - W * Bpp padding bytes must
    // still hold 0xEE.
    const uint8_t* RowEnd = Dst.Pixel(Dst.W, y);
    for (int32_t k = 0; k < Dst.Stride - Dst.W * Dst.Bpp; ++k)
      if (RowEnd[k] != 0xEE) return "padding of row " + std::to_string(y);
  }
  return "";
}

struct TRawCase {
  int32_t Bpp;
  int32_t SrcPad, DstPad;  // bytes after each row
  bool SrcBottomUp, DstBottomUp;
};

TEST(RastProcessMerge, DifferenceOverRawBuffersFollowsStridesAndRowOrder) {
  const TRawCase Cases[] = {
      {3, 0, 0, false, false}, {3, 0, 5, false, true}, {3, 7, 0, true, false}, {4, 0, 0, true, true},
      {4, 4, 12, false, true}, {1, 0, 0, false, false}, {1, 3, 1, true, false},
  };
  const TBGR24 Diff{1, 2, 3}, Back{9, 9, 9};
  const int32_t W = 5, H = 4;
  for (const TRawCase& c : Cases) {
    const std::string Name = std::to_string(c.Bpp) + " bytes, pads " + std::to_string(c.SrcPad) + "/" +
                             std::to_string(c.DstPad) + (c.SrcBottomUp ? " src up" : "") +
                             (c.DstBottomUp ? " dst up" : "");
    // The stride is the row bytes plus the padding, e.g. 5 * 3 + 5 = 20 for 3-byte pixels with 5
    // bytes of padding.
    TRawBuffer Src(W, H, c.Bpp, W * c.Bpp + c.SrcPad, c.SrcBottomUp);
    TRawBuffer Dst(W, H, c.Bpp, W * c.Bpp + c.DstPad, c.DstBottomUp);
    FillPair(Src, Dst);
    int64_t n = -1;
    EXPECT_TRUE(RastProcessor->Difference_Scan0_Scan0(Src.Top(), W, H, Src.Step(), c.Bpp, Dst.Top(), W, H,
                                                      Dst.Step(), c.Bpp, n, 10, 10, 10, &Diff, &Back))
        << Name;
    EXPECT_EQ(n, 7) << Name;
    EXPECT_EQ(CheckRaw(Dst), "") << Name;
  }
  // The bitmap form: the source a bitmap of the buffer's format, the destination a raw buffer.
  for (const TRawCase& c : Cases) {
    const TPixelFormat f = c.Bpp == 1 ? pf8bit : (c.Bpp == 3 ? pf24bit : pf32bit);
    // Unpadded and top-down here, because its rows are only copied one by one into the bitmap.
    TRawBuffer Src(W, H, c.Bpp, W * c.Bpp, false);
    TRawBuffer Dst(W, H, c.Bpp, W * c.Bpp + c.DstPad, c.DstBottomUp);
    FillPair(Src, Dst);
    TBitmap Bmp(W, H, f);
    if (f == pf8bit) {
      // A gray table so 8-bit indices compare as grays, matching how the raw destination is read.
      TColorTable Gray{};
      for (int32_t i = 0; i < 256; ++i) Gray[size_t(i)] = TBGR32{uint8_t(i), uint8_t(i), uint8_t(i), 0};
      SetDIBColorTable(Bmp, 0, 256, Gray.data());
    }
    for (int32_t y = 0; y < H; ++y) std::memcpy(Bmp.ScanLine(y), Src.Pixel(0, y), size_t(W * c.Bpp));
    int64_t n = -1;
    EXPECT_TRUE(RastProcessor->Difference_TBitmap_Scan0(&Bmp, Dst.Top(), W, H, Dst.Step(), c.Bpp, n, 10, 10, 10,
                                                        &Diff, &Back))
        << c.Bpp;
    EXPECT_EQ(n, 7) << c.Bpp;
    EXPECT_EQ(CheckRaw(Dst), "") << c.Bpp << " bytes, dst pad " << c.DstPad;
  }
}

TEST(RastProcessMerge, DifferenceOverRawBuffersRefusesBadLayouts) {
  const int32_t W = 4, H = 3;
  // Both buffers hold W * 4 * H = 48 bytes, enough for every layout below. Dst is filled with 90
  // to show it is never written.
  std::vector<uint8_t> Src(size_t(W * 4 * H), 10), Dst(size_t(W * 4 * H), 90);
  struct TBad {
    const char* Name;
    bool SrcNull, DstNull;
    int32_t SrcW, DstW, SrcH, DstH, SrcStride, DstStride, SrcBpp, DstBpp;
  } const Cases[] = {
      {"no source", true, false, W, W, H, H, 3 * W, 3 * W, 3, 3},
      {"no destination", false, true, W, W, H, H, 3 * W, 3 * W, 3, 3},
      {"zero width", false, false, 0, 0, H, H, 3 * W, 3 * W, 3, 3},
      {"zero height", false, false, W, W, 0, 0, 3 * W, 3 * W, 3, 3},
      {"short source stride", false, false, W, W, H, H, 3 * W - 1, 3 * W, 3, 3},
      {"short upward stride", false, false, W, W, H, H, 3 * W, -(3 * W - 1), 3, 3},
      {"two bytes per pixel", false, false, W, W, H, H, 2 * W, 2 * W, 2, 2},
      {"unequal bytes per pixel", false, false, W, W, H, H, 4 * W, 4 * W, 4, 3},
      {"unequal widths", false, false, W, W - 1, H, H, 3 * W, 3 * W, 3, 3},
      {"unequal heights", false, false, W, W, H, H - 1, 3 * W, 3 * W, 3, 3},
  };
  TBitmap Bmp(W, H, pf24bit);
  for (const TBad& c : Cases) {
    int64_t n = 5;
    EXPECT_FALSE(RastProcessor->Difference_Scan0_Scan0(c.SrcNull ? nullptr : Src.data(), c.SrcW, c.SrcH,
                                                       c.SrcStride, c.SrcBpp, c.DstNull ? nullptr : Dst.data(),
                                                       c.DstW, c.DstH, c.DstStride, c.DstBpp, n, 0, 0, 0))
        << c.Name;
    EXPECT_EQ(n, 0) << c.Name;
    EXPECT_TRUE(std::all_of(Dst.begin(), Dst.end(), [](uint8_t b) { return b == 90; })) << c.Name;
  }
  int64_t n = 5;
  // The bitmap's format must match the buffer's bytes per pixel; an empty bitmap is refused.
  EXPECT_FALSE(RastProcessor->Difference_TBitmap_Scan0(&Bmp, Dst.data(), W, H, 4 * W, 4, n, 0, 0, 0));
  TBitmap Empty;
  EXPECT_FALSE(RastProcessor->Difference_TBitmap_Scan0(&Empty, Dst.data(), W, H, 3 * W, 3, n, 0, 0, 0));
  EXPECT_FALSE(RastProcessor->Difference_TBitmap_Scan0(nullptr, Dst.data(), W, H, 3 * W, 3, n, 0, 0, 0));
  // One check after all three refusals: the count must end at 0 and the buffer stay at 90.
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(std::all_of(Dst.begin(), Dst.end(), [](uint8_t b) { return b == 90; }));
}

TEST(RastProcessMerge, DifferRgbSumAddsAbsoluteDifferences) {
  int32_t s = -1;
  // Arguments are taken as adjacent pairs: |10-20| + |30-25| + |0-255| = 10 + 5 + 255 = 270.
  EXPECT_TRUE(TRastProcessor::DifferRgbSum(10, 20, 30, 25, 0, 255, s));
  EXPECT_EQ(s, 10 + 5 + 255);
  // Every pair is equal, so the sum is 0 and the call returns false.
  EXPECT_FALSE(TRastProcessor::DifferRgbSum(3, 3, 4, 4, 5, 5, s));
  EXPECT_EQ(s, 0);
}

}  // namespace
