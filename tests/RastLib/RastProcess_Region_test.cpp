#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"
#include "Runtime/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TColor Black = 0x000000, White = 0xFFFFFF;

// A 24-bit image drawn from rows of characters: '#' black, '.' white, 'm' the colour a marker
// fill would use for black (blue 1), 'r' red.
std::unique_ptr<TBitmap> FromText(const std::vector<std::string>& Rows, TPixelFormat Format = pf24bit) {
  const int32_t W = static_cast<int32_t>(Rows[0].size()), H = static_cast<int32_t>(Rows.size());
  auto Bmp = std::make_unique<TBitmap>(W, H, Format);
  const int32_t P = Format == pf24bit ? 3 : 4;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      uint8_t* p = Bmp->ScanLine(y) + P * x;
      TBGR24 c{255, 255, 255};
      switch (Rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
        case '#': c = {0, 0, 0}; break;
        case 'm': c = {1, 0, 0}; break;
        case 'r': c = {0, 0, 255}; break;
        default: break;
      }
      p[0] = c.B, p[1] = c.G, p[2] = c.R;
      if (P == 4) p[3] = 77;
    }
  return Bmp;
}

std::vector<std::string> ToText(const TBitmap& Bmp) {
  const int32_t P = Bmp.PixelFormat() == pf24bit ? 3 : 4;
  std::vector<std::string> Rows;
  for (int32_t y = 0; y < Bmp.Height(); ++y) {
    std::string s;
    for (int32_t x = 0; x < Bmp.Width(); ++x) {
      const uint8_t* p = Bmp.ScanLine(y) + P * x;
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) s += '#';
      else if (p[0] == 1 && p[1] == 0 && p[2] == 0) s += 'm';
      else if (p[0] == 0 && p[1] == 0 && p[2] == 255) s += 'r';
      else if (p[0] == 255 && p[1] == 255 && p[2] == 255) s += '.';
      else s += '?';
    }
    Rows.push_back(s);
  }
  return Rows;
}

// ---- hole filling -------------------------------------------------------------------------------------

TEST(RastProcessRegion, FillHoleFillsOnlyAreasCutOffFromTheBorder) {
  struct TCase {
    const char* Name;
    std::vector<std::string> In, Out;
  };
  const TCase Cases[] = {
      {"single black pixels cut off by white become white; the border is painted black",
       {".......", ".#.....", "...#...", "..#.#..", "...#...", ".......", "......."},
       {"#######", "##....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}},
      // Pixels of the colour a marker fill would have used keep it, next to the border's black
      // area as well as elsewhere.
      {"marker-coloured pixels are not touched",
       {".........", ".m.......", ".....#...", ".m..#m#..", "........."},
       {"#########", "#m......#", "#.......#", "#m..#m#.#", "#########"}},
  };
  for (const TCase& c : Cases) {
    for (const TPixelFormat f : {pf24bit, pf32bit}) {
      SCOPED_TRACE(std::string(c.Name) + (f == pf24bit ? ", 24 bits" : ", 32 bits"));
      auto Bmp = FromText(c.In, f);
      EXPECT_TRUE(RastProcessor->FillHole_TBitmap(Bmp.get(), Black, White));
      EXPECT_EQ(ToText(*Bmp), c.Out);
    }
  }
}

TEST(RastProcessRegion, FillHoleWithoutSeedFailsAfterPaintingTheBorder) {
  auto Bmp = FromText({"......", "..#...", "......", "......"});
  const TRect Rect{1, 1, 3, 2};  // touches neither side; its end columns hold no black
  EXPECT_FALSE(RastProcessor->FillHole_TBitmap(Bmp.get(), Black, White, &Rect));
  EXPECT_EQ(ToText(*Bmp), (std::vector<std::string>{".###..", "#.#..#", "#....#", ".###.."}));
}

TEST(RastProcessRegion, FillHoleReachesALargeWindingAreaWhole) {
  // A comb of 1-pixel black teeth hanging from two black rows that meet the border: one winding
  // 4-connected area of some 700,000 pixels. The fill from the border must reach all of it, or
  // the teeth it missed would be taken for holes and turned white.
  const int32_t N = 1200;
  TBitmap Bmp(N, N, pf24bit);
  int64_t BlackBefore = 0;
  for (int32_t y = 0; y < N; ++y) {
    uint8_t* Row = Bmp.ScanLine(y);
    for (int32_t x = 0; x < N; ++x) {
      const bool Inside = x >= 1 && y >= 1 && x < N - 1 && y < N - 2;
      const bool IsBlack = Inside && (y < 3 || x % 2 == 1);
      BlackBefore += IsBlack;
      Row[3 * x] = Row[3 * x + 1] = Row[3 * x + 2] = IsBlack ? 0 : 255;
    }
  }
  EXPECT_TRUE(RastProcessor->FillHole_TBitmap(&Bmp, Black, White));
  int64_t BlackAfter = 0;
  for (int32_t y = 1; y < N - 1; ++y)
    for (int32_t x = 1; x < N - 1; ++x) BlackAfter += Bmp.ScanLine(y)[3 * x] == 0;
  EXPECT_EQ(BlackAfter, BlackBefore);
}

TEST(RastProcessRegion, FillHoleOnEightBitsUsesTheColoursIndices) {
  TBitmap Bmp(5, 5, pf8bit);
  std::vector<TRGBQuad> Table(256, TRGBQuad{255, 255, 255, 0});
  Table[0] = {0, 0, 0, 0};
  SetDIBColorTable(Bmp, 0, 256, Table.data());
  const uint8_t Px[5][5] = {{9, 9, 9, 9, 9}, {9, 255, 255, 255, 9}, {9, 255, 0, 255, 9}, {9, 255, 255, 255, 9},
                            {9, 9, 9, 9, 9}};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) Bmp.ScanLine(y)[x] = Px[y][x];
  EXPECT_TRUE(RastProcessor->FillHole_TBitmap(&Bmp, Black, White));
  const uint8_t White8 = RastManager->Get8bitColorIndex(&Bmp, White);
  EXPECT_EQ(Bmp.ScanLine(2)[2], White8);
  EXPECT_EQ(Bmp.ScanLine(0)[3], 0);  // the painted border
}

// ---- colour segmentation ----------------------------------------------------------------------------

TEST(RastProcessRegion, SegmentsTakeTheirMergedMeanColour) {
  // Two areas of near reds apart from each other and a blue one; the count starts from 0 whatever
  // the caller passed.
  TBitmap Bmp(6, 3, pf24bit);
  const TBGR24 Colors[3][6] = {
      {{0, 0, 200}, {0, 0, 204}, {255, 0, 0}, {255, 0, 0}, {0, 2, 210}, {0, 2, 210}},
      {{0, 0, 200}, {0, 0, 204}, {255, 0, 0}, {255, 0, 0}, {0, 2, 210}, {0, 2, 210}},
      {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) std::memcpy(Bmp.ScanLine(y) + 3 * x, &Colors[y][x], 3);
  for (const int32_t Tol : {5, 10}) {
    SCOPED_TRACE(Tol);
    TBitmap Work(Bmp);
    int32_t Num = 77;
    EXPECT_TRUE(RastProcessor->ColorSegment_TBitmap(&Work, Tol, Tol, Tol, Num, csRgbTol));
    // List: black, red area (seed 200, mean 202), blue, red area (seed 210, mean 210). Entry 0
    // (black) and the red at 202 count; the red at 210 joins it: mean (202 + 210) div 2 = 206.
    EXPECT_EQ(Num, 3);
    const uint8_t* p = Work.ScanLine(0);
    EXPECT_EQ(p[2], 206);
    EXPECT_EQ(p[3 * 4 + 2], 206);
    EXPECT_EQ(p[3 * 4 + 1], 1);  // green (0 + 2) div 2
    EXPECT_EQ(Work.ScanLine(2)[0], 255);
  }
}

TEST(RastProcessRegion, SegmentLabelsHoldMoreThanSixteenBits) {
  // A 300 x 300 checkerboard: 90,000 one-pixel segments. Every pixel keeps its colour.
  const int32_t N = 300;
  TBitmap Bmp(N, N, pf32bit);
  for (int32_t y = 0; y < N; ++y)
    for (int32_t x = 0; x < N; ++x) {
      const uint8_t v = (x + y) % 2 ? 255 : 0;
      uint8_t* p = Bmp.ScanLine(y) + 4 * x;
      p[0] = p[1] = p[2] = v, p[3] = 9;
    }
  const TBitmap Before(Bmp);
  int32_t Num = -1;
  EXPECT_TRUE(RastProcessor->ColorSegment_TBitmap(&Bmp, 10, 10, 10, Num, csSqrRgbTol));
  EXPECT_EQ(Num, 2);
  EXPECT_EQ(std::memcmp(Bmp.Bits(), Before.Bits(), Before.Stride() * static_cast<size_t>(N)), 0);
}

TEST(RastProcessRegion, SegmentationRefusesEightBits) {
  TBitmap Bmp(4, 4, pf8bit);
  int32_t Num = 5;
  EXPECT_FALSE(RastProcessor->ColorSegment_TBitmap(&Bmp, 10, 10, 10, Num, csRgbTol));
  EXPECT_EQ(Num, 0);
}

// ---- contours -----------------------------------------------------------------------------------------

TEST(RastProcessRegion, ContoursAreHullsOfBlobsWithEnoughBoundary) {
  // Black (invalid) ground, a 40 x 30 white block and a 5 x 5 one whose walk records too few points.
  TBitmap Bmp(80, 50, pf24bit);
  std::memset(Bmp.Bits(), 0, static_cast<size_t>(Bmp.Stride()) * 50);
  auto Block = [&](int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = y0; y < y0 + h; ++y) std::memset(Bmp.ScanLine(y) + 3 * x0, 255, static_cast<size_t>(3 * w));
  };
  Block(10, 5, 40, 30);
  Block(60, 40, 5, 5);
  TList Contours;
  EXPECT_TRUE(RastProcessor->GetContours_TBitmap(&Bmp, &Contours, Black));
  ASSERT_EQ(Contours.Count(), 1);
  const auto& Hull = *static_cast<TDynFPoints*>(Contours.Items(0));
  double MinX = 1e9, MaxX = -1e9, MinY = 1e9, MaxY = -1e9;
  for (const TFPoint& p : Hull) MinX = std::min(MinX, p.X), MaxX = std::max(MaxX, p.X), MinY = std::min(MinY, p.Y), MaxY = std::max(MaxY, p.Y);
  EXPECT_EQ(MinX, 9);
  EXPECT_EQ(MaxX, 50);
  EXPECT_EQ(MinY, 4);
  EXPECT_EQ(MaxY, 35);
  // Every visited pixel now has the invalid colour.
  EXPECT_EQ(Bmp.ScanLine(20)[3 * 20], 0);
  const TRect Outside{200, 200, 300, 300};
  EXPECT_FALSE(RastProcessor->GetContours_TBitmap(&Bmp, &Contours, Black, &Outside));
  TRastProcessor::ClearContours(&Contours);
}

}  // namespace
