#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A one-row image of the given colours (blue, green, red; 32 bits with fourth byte 200).
std::unique_ptr<TBitmap> Row(TPixelFormat Format, const std::vector<TBGR24>& Colors) {
  auto Bmp = std::make_unique<TBitmap>(static_cast<int32_t>(Colors.size()), 1, Format);
  const int32_t P = Format == pf24bit ? 3 : 4;
  for (size_t i = 0; i < Colors.size(); ++i) {
    uint8_t* p = Bmp->ScanLine(0) + P * static_cast<int32_t>(i);
    p[0] = Colors[i].B, p[1] = Colors[i].G, p[2] = Colors[i].R;
    if (P == 4) p[3] = 200;
  }
  return Bmp;
}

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
      EXPECT_TRUE(RastProcessor->LogicMerge_TBitmap(Src.get(), Dst.get(), c.Mode, nullptr, nullptr,
                                                    c.WithTol ? &Tol : nullptr));
      EXPECT_EQ(Str(At(*Dst, 0)), Str(c.Expected));
      if (f == pf32bit) {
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
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(a.get(), b.get(), lmOr));
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(a.get(), c.get(), lmOr));
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(nullptr, a.get(), lmOr));
  EXPECT_FALSE(RastProcessor->Difference_TBitmap(a.get(), b.get(), n, 0, 0, 0));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(RastProcessor->Difference_TBitmap(a.get(), nullptr, n, 0, 0, 0));
  // A cut rectangle off the image is refused.
  const TRect Off{10, 10, 20, 20};
  EXPECT_FALSE(RastProcessor->LogicMerge_TBitmap(a.get(), d.get(), lmOr, &Off));
  EXPECT_EQ(Str(At(*d, 0)), "9,9,9");
  // The _01 forms leave the destination as it was.
  TBitmap n01;
  EXPECT_TRUE(RastProcessor->LogicMerge_TBitmap01(a.get(), d.get(), &n01, lmAnd));
  EXPECT_EQ(Str(At(*d, 1)), "9,9,9");
  EXPECT_EQ(Str(At(n01, 1)), std::to_string(4 & 9) + "," + std::to_string(5 & 9) + "," + std::to_string(6 & 9));
}

// ---- difference -----------------------------------------------------------------------------------------

TEST(RastProcessMerge, DifferenceCountsAndPaintsDifferingPixels) {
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
  EXPECT_TRUE(RastProcessor->Difference_TBitmap(Src.get(), Dst.get(), n, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                                false));
  EXPECT_TRUE(RastProcessor->FAssignDifferPixelsInSingleColor);
  EXPECT_EQ(n, 2);
  // Sums 40 and 600 (held at 255): ramp entries (blue 255, green = red = i, fourth byte 255).
  EXPECT_EQ(Str(At(*Dst, 0)), "255,40,40");
  EXPECT_EQ(Str(At(*Dst, 1)), "255,255,255");
  EXPECT_EQ(Dst->ScanLine(0)[3], 255);
}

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

TEST(RastProcessMerge, DifferRgbSumAddsAbsoluteDifferences) {
  int32_t s = -1;
  EXPECT_TRUE(TRastProcessor::DifferRgbSum(10, 20, 30, 25, 0, 255, s));
  EXPECT_EQ(s, 10 + 5 + 255);
  EXPECT_FALSE(TRastProcessor::DifferRgbSum(3, 3, 4, 4, 5, 5, s));
  EXPECT_EQ(s, 0);
}

}  // namespace
