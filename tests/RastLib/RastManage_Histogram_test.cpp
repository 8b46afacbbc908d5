/*
 * Checks the raster manager's histogram, statistics, threshold and colour-sampling calls against
 * small bitmaps that are either random or built by hand. RandomBitmap fills 24- or 32-bit bitmaps
 * from a seed, and Reference counts the same pixels with a plain loop over an inclusive rectangle,
 * so each manager result is compared with a count made independently. Every call goes through M(),
 * which is the one global RastManager, so all tests share one manager. The rectangle tests also
 * check that its FPActImageProcessMinMax field is null again after each call.
 */
#include "RastLib/RastManage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Dereferences the global manager with no null check, so RastManager must exist before any test
// runs.
TRastManager& M() { return *RastManager; }

// Every bin is value-initialised to zero, so a default TTables is the expected result when no
// pixel is counted.
struct TTables {
  THistogramTable R{}, G{}, B{}, Gray{};
};

// A bitmap of 24 or 32 bits with random pixels, and the tables counted the plain way over the
// inclusive rectangle.
TBitmap RandomBitmap(int32_t W, int32_t H, TPixelFormat F, uint32_t Seed) {
  // A given seed always gives the same bytes, so a failing case can be replayed; only the W*Bpp
  // pixel bytes of each row are filled, including the fourth byte of 32-bit pixels.
  TBitmap Bmp(W, H, F);
  std::mt19937 Rng(Seed);
  // Any format other than pf24bit is stepped as 4 bytes, so the helper is only meant for pf24bit
  // and pf32bit.
  const int32_t Bpp = F == pf24bit ? 3 : 4;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t i = 0; i < W * Bpp; ++i) Bmp.ScanLine(y)[i] = uint8_t(Rng());
  return Bmp;
}

// Both bounds are inclusive, so x0 == x1 counts one column; callers pass an empty range only
// through the x0 > x1 check in the test.
TTables Reference(const TBitmap& Bmp, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  TTables T;
  const int32_t Bpp = Bmp.PixelFormat() == pf24bit ? 3 : 4;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const uint8_t* p = Bmp.ScanLine(y) + x * Bpp;
      // Pixel bytes are blue, green, red; gray is their integer mean with the fraction dropped,
      // e.g. bytes 10, 20 and 31 give 61 / 3 = 20.
      ++T.B[p[0]], ++T.G[p[1]], ++T.R[p[2]], ++T.Gray[(p[0] + p[1] + p[2]) / 3];
    }
  return T;
}

// Unlisted bins stay zero; a repeated index overwrites the earlier count rather than adding to it.
THistogramTable Table(std::initializer_list<std::pair<int, uint32_t>> Counts) {
  THistogramTable T{};
  for (auto [i, c] : Counts) T[size_t(i)] = c;
  return T;
}

}  // namespace

TEST(RastManageHistogram, WholeImagesAndActiveRectanglesCountLikeThePlainLoop) {
  struct Case {
    const TRect* Rect;
    int32_t x0, x1, y0, y1;  // the pixels counted; x0 > x1 for none
  };
  // Rectangles are left, top, right, bottom with inclusive right and bottom. On the 9x7 image
  // Overhang clamps to x 0..8, y 0..2; Reversed has top 5 below bottom 2 and counts nothing;
  // Outside clamps to the single pixel (8, 6).
  const TRect Inside{2, 1, 5, 4}, Overhang{-3, -2, 100, 2}, Reversed{1, 5, 6, 2}, Outside{50, 50, 60, 60};
  const Case Cases[] = {{nullptr, 0, 8, 0, 6},  {&Inside, 2, 5, 1, 4},  {&Overhang, 0, 8, 0, 2},
                        {&Reversed, 1, 0, 0, 0}, {&Outside, 8, 8, 6, 6}};
  for (TPixelFormat F : {pf24bit, pf32bit})
    for (size_t i = 0; i < std::size(Cases); ++i) {
      // The case index seeds the pixels, so each case sees different data; both formats reuse the
      // same seeds.
      TBitmap Bmp = RandomBitmap(9, 7, F, uint32_t(i));
      TTables T;
      ASSERT_TRUE(M().GetHistogramTable(&Bmp, T.R, T.G, T.B, T.Gray, Cases[i].Rect)) << "case " << i;
      // An empty range expects all four tables to be zero rather than calling Reference.
      const TTables E = Cases[i].x0 > Cases[i].x1 ? TTables{}
                                                   : Reference(Bmp, Cases[i].x0, Cases[i].x1, Cases[i].y0, Cases[i].y1);
      EXPECT_EQ(T.R, E.R) << "case " << i;
      EXPECT_EQ(T.G, E.G) << "case " << i;
      EXPECT_EQ(T.B, E.B) << "case " << i;
      EXPECT_EQ(T.Gray, E.Gray) << "case " << i;
      EXPECT_EQ(M().FPActImageProcessMinMax, nullptr);  // only for the call
    }
}

TEST(RastManageHistogram, RefusalsLeaveNoRectangleBehind) {
  TTables T;
  // A marker count shows whether a refused call cleared the tables.
  T.R[3] = 7;
  TBitmap Bits16(4, 4, pf16bit), Empty;
  const TRect R{0, 0, 1, 1};
  EXPECT_FALSE(M().GetHistogramTable(&Bits16, T.R, T.G, T.B, T.Gray, &R));
  // The field must be null after a refusal too, not only after a success.
  EXPECT_EQ(M().FPActImageProcessMinMax, nullptr);
  EXPECT_FALSE(M().GetHistogramTable(&Empty, T.R, T.G, T.B, T.Gray, &R));
  EXPECT_FALSE(M().GetHistogramTable(nullptr, T.R, T.G, T.B, T.Gray, &R));
  // Row operations: an absent array, too few rows, too wide.
  TPConstBGR24sArray Rows;
  EXPECT_FALSE(M().GetHistogramTable_Scanline24(Rows, 4, 4, T.R, T.G, T.B, T.Gray));
  // The 24-bit row call zeroes all tables before it checks its input, so the marker is gone even
  // though the call failed; the partial call below keeps its tables instead.
  EXPECT_EQ(T.R[3], 0u);  // zeroed first
  TBitmap Bmp = RandomBitmap(4, 4, pf24bit, 1);
  ASSERT_TRUE(M().CreateBGR24Scanlines_TBitmap(&Bmp, Rows));
  // Asking for 5 rows from an array built from a 4-row bitmap is refused.
  EXPECT_FALSE(M().GetHistogramTable_Scanline24(Rows, 4, 5, T.R, T.G, T.B, T.Gray));
  EXPECT_FALSE(M().GetHistogramTable_Scanline24(Rows, MaxRowPixels + 1, 4, T.R, T.G, T.B, T.Gray));
}

TEST(RastManageHistogram, PartialAndSlidingWindow) {
  TBitmap Bmp = RandomBitmap(12, 10, pf24bit, 7);
  TPConstBGR24sArray Rows;
  ASSERT_TRUE(M().CreateBGR24Scanlines_TBitmap(&Bmp, Rows));
  TTables T;
  // Reversed and overhanging bounds: swapped, then clamped.
  ASSERT_TRUE(M().GetHistogramTable_Scanline24_Partial(Rows, 12, 10, T.R, T.G, T.B, 20, 3, 6, -4));
  const TTables E = Reference(Bmp, 3, 11, 0, 6);
  EXPECT_EQ(T.R, E.R);
  EXPECT_EQ(T.G, E.G);
  EXPECT_EQ(T.B, E.B);
  // An absent array leaves the tables as they were.
  THistogramTable Kept = T.R;
  // An empty row array is refused before any table is touched.
  EXPECT_FALSE(M().GetHistogramTable_Scanline24_Partial({}, 12, 10, T.R, T.G, T.B, 0, 1, 0, 1));
  EXPECT_EQ(T.R, Kept);
  // A window slid right by one column: add the new column, remove the old one.
  ASSERT_TRUE(M().GetHistogramTable_Scanline24_Partial(Rows, 12, 10, T.R, T.G, T.B, 0, 4, 2, 8));
  ASSERT_TRUE(M().UpdateHistogramTable_Scanline24(Rows, 12, 10, T.R, T.G, T.B, 5, 5, 2, 8, true));
  ASSERT_TRUE(M().UpdateHistogramTable_Scanline24(Rows, 12, 10, T.R, T.G, T.B, 0, 0, 2, 8, false));
  const TTables Slid = Reference(Bmp, 1, 5, 2, 8);
  EXPECT_EQ(T.R, Slid.R);
  EXPECT_EQ(T.G, Slid.G);
  EXPECT_EQ(T.B, Slid.B);
  // The 32-bit update removes what it added.
  TBitmap Bmp32 = RandomBitmap(6, 5, pf32bit, 9);
  TPConstBGR32sArray Rows32;
  ASSERT_TRUE(M().CreateBGR32Scanlines_TBitmap(&Bmp32, Rows32));
  TTables Z;
  // Z starts at zero; adding and then removing the whole 6x5 image must give back an empty table
  // (only red is compared).
  ASSERT_TRUE(M().UpdateHistogramTable_Scanline32(Rows32, 6, 5, Z.R, Z.G, Z.B, 0, 5, 0, 4, true));
  EXPECT_EQ(Z.R, Reference(Bmp32, 0, 5, 0, 4).R);
  ASSERT_TRUE(M().UpdateHistogramTable_Scanline32(Rows32, 6, 5, Z.R, Z.G, Z.B, 0, 5, 0, 4, false));
  EXPECT_EQ(Z.R, THistogramTable{});
}

TEST(RastManageHistogram, EightBitImagesCountTheirColourTable) {
  TBitmap Bmp(3, 3, pf8bit);
  TColorTable Colors{};
  // Entries are blue, green, red, reserved: blue is i / 2, green 0, red 255.
  for (int i = 0; i < 256; ++i) Colors[size_t(i)] = TBGR32{uint8_t(i / 2), 0, 255, 0};
  M().AssignPalette_TColorTable(&Bmp, Colors);
  TTables T;
  // For an 8-bit bitmap the tables count the 256 palette entries, not the 9 pixels. Blue 10 comes
  // from entries 20 and 21, and gray 88 needs (blue + 0 + 255) / 3 == 88, so blue 9, 10 or 11,
  // each from two entries: 6 in all.
  ASSERT_TRUE(M().GetHistogramTable(&Bmp, T.R, T.G, T.B, T.Gray, nullptr));
  EXPECT_EQ(T.R[255], 256u);  // entries, not the 9 pixels
  EXPECT_EQ(T.G[0], 256u);
  EXPECT_EQ(T.B[10], 2u);
  EXPECT_EQ(T.Gray[88], 6u);  // blue 9, 10 and 11 with red 255
}

TEST(RastManageHistogram, Statistics) {
  uint8_t v;
  const THistogramTable Empty{};
  // An all-zero table still gives min and max as 0 with success, while the mean refuses and leaves
  // v at its old value.
  ASSERT_TRUE(M().Min_THistogramTable(Empty, v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(M().Max_THistogramTable(Empty, v));
  EXPECT_EQ(v, 0);
  v = 9;
  EXPECT_FALSE(M().Mean_THistogramTable(Empty, v));
  EXPECT_EQ(v, 9);
  struct Case {
    THistogramTable T;
    int Min, Max, Mean, Median;
  } Cases[] = {
      {Table({{0, 10}}), 0, 0, 0, 1},  // the median is never 0
      {Table({{3, 1}, {200, 1}}), 3, 200, 102, 3},
      {Table({{10, 5}, {20, 5}, {30, 5}}), 10, 30, 20, 20},
      {Table({{255, 4}}), 255, 255, 255, 255},
      // 4096 x 4096 white pixels: the weighted sum is past 2^32 and the mean still 255.
      {Table({{255, 4096u * 4096u}}), 255, 255, 255, 255},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    uint8_t Min, Max, Mean, Median;
    ASSERT_TRUE(M().Min_THistogramTable(Cases[i].T, Min));
    ASSERT_TRUE(M().Max_THistogramTable(Cases[i].T, Max));
    ASSERT_TRUE(M().Mean_THistogramTable(Cases[i].T, Mean));
    ASSERT_TRUE(M().Median_THistogramTable(Cases[i].T, Median));
    // Compared as int vectors so a failure prints numbers rather than uint8_t characters; in case
    // 1 the mean of 3 and 200 is 101.5 and is expected as 102, and the median is the lower value
    // 3.
    EXPECT_EQ((std::vector<int>{Min, Max, Mean, Median}),
              (std::vector<int>{Cases[i].Min, Cases[i].Max, Cases[i].Mean, Cases[i].Median}))
        << "case " << i;
  }
}

TEST(RastManageHistogram, Thresholds) {
  uint8_t T = 7;
  EXPECT_FALSE(M().Threashold_Average(THistogramTable{}, T));  // no count, no mean
  EXPECT_EQ(T, 7);
  ASSERT_TRUE(M().Threashold_Average(Table({{10, 1}, {20, 3}}), T));
  EXPECT_EQ(T, 18);  // 17.5 in 32-bit floats rounds to even
  // Counts at one index only: no split, 255 and False.
  for (int i : {0, 77, 255}) {
    T = 1;
    EXPECT_FALSE(M().Threashold_Bayes(Table({{i, 100}}), T)) << i;
    EXPECT_EQ(T, 255);
  }
  EXPECT_FALSE(M().Threashold_Bayes(THistogramTable{}, T));
  // Two modes: the threshold settles between them.
  struct Case {
    THistogramTable H;
    int Expected;
  } Cases[] = {{Table({{40, 100}, {200, 100}}), 120},
               {Table({{40, 1000}, {41, 10}, {200, 10}, {210, 300}}), 125},
               {Table({{0, 1}, {255, 1}}), 128}};  // 127.5 rounds to even
  // With equal modes at 40 and 200 the expected threshold is their midpoint, 120.
  for (size_t i = 0; i < std::size(Cases); ++i) {
    ASSERT_TRUE(M().Threashold_Bayes(Cases[i].H, T)) << "case " << i;
    EXPECT_EQ(T, Cases[i].Expected) << "case " << i;
  }
  // From a bitmap: the gray table inside the rectangle.
  TBitmap Bmp(8, 4, pf24bit);
  // The left four columns are gray 30 and the right four gray 230, so the whole-image threshold of
  // 130 is their midpoint.
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const uint8_t g = x < 4 ? 30 : 230;
      uint8_t* p = Bmp.ScanLine(y) + 3 * x;
      p[0] = p[1] = p[2] = g;
    }
  ASSERT_TRUE(M().Threashold_Bayes1(&Bmp, T, nullptr));
  EXPECT_EQ(T, 130);
  const TRect Left{0, 0, 3, 3};
  // Columns 0..3 hold only gray 30, which is the single-bin case and is refused.
  EXPECT_FALSE(M().Threashold_Bayes1(&Bmp, T, &Left));  // one gray only
  EXPECT_FALSE(M().Threashold_Bayes1(nullptr, T, nullptr));
}

// ---- colour sampling ----------------------------------------------------------------------------

TEST(RastManageSampling, GridColorsNearTheBottomRightCornerStayUnset) {
  TBitmap Bmp(4, 3, pf24bit);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* p = Bmp.ScanLine(y) + 3 * x;
      // Pixel colours read as 0xBBGGRR, so the pixel in row 1, column 2 is 0x010002.
      p[0] = uint8_t(y), p[1] = 0, p[2] = uint8_t(x);  // blue = row, red = column
    }
  TGridIntColors Grid;
  // A 3x3 grid around (3, 2) covers columns 2..4 and rows 1..3; cells in column 4 and row 3 fall
  // outside the 4x3 image and hold -1.
  ASSERT_TRUE(M().GetGridColors(&Bmp, TPoint{3, 2}, 3, 3, Grid));
  const TGridIntColors Expected{{0x010002, 0x010003, -1}, {0x020002, 0x020003, -1}, {-1, -1, -1}};
  EXPECT_EQ(Grid, Expected);
  // The top-left corner: the grid starts at the image's edge.
  ASSERT_TRUE(M().GetGridColors(&Bmp, TPoint{0, 0}, 2, 2, Grid));
  EXPECT_EQ(Grid, (TGridIntColors{{0x000000, 0x000001}, {0x010000, 0x010001}}));
  // A point just past the right edge or above the top is refused.
  EXPECT_FALSE(M().GetGridColors(&Bmp, TPoint{4, 0}, 2, 2, Grid));
  EXPECT_FALSE(M().GetGridColors(&Bmp, TPoint{0, -1}, 2, 2, Grid));

  uint8_t aR, aG, aB, mnR, mnG, mnB, mxR, mxG, mxB;
  // Unset cells are skipped. The four set cells have red 2, 3, 2, 3 and blue 1, 1, 2, 2, so with
  // fractions dropped the averages are 2 and 1, the minima 2 and 1 and the maxima 3 and 2.
  ASSERT_TRUE(M().GetGridAverageColor(Expected, aR, aG, aB, mnR, mnG, mnB, mxR, mxG, mxB));
  EXPECT_EQ((std::vector<int>{aR, aG, aB, mnR, mnB, mxR, mxB}), (std::vector<int>{2, 0, 1, 2, 1, 3, 2}));
  EXPECT_FALSE(M().GetGridAverageColor(TGridIntColors{{-1}}, aR, aG, aB, mnR, mnG, mnB, mxR, mxG, mxB));
  // With no set cell the call fails and the outputs keep their starting values: average 0, minimum
  // 255, maximum 0.
  EXPECT_EQ((std::vector<int>{aR, mnR, mxR}), (std::vector<int>{0, 255, 0}));
}

TEST(RastManageSampling, RowColorsAndColorCounts) {
  TBitmap Bmp8(3, 2, pf8bit);
  TColorTable Colors{};
  Colors[1] = TBGR32{0x30, 0x20, 0x10, 0};
  M().AssignPalette_TColorTable(&Bmp8, Colors);
  // Row 1 becomes index 1, index 0, index 1; index 0 is the all-zero palette entry.
  Bmp8.ScanLine(1)[0] = 1, Bmp8.ScanLine(1)[2] = 1;
  TDynIntColors Row;
  ASSERT_TRUE(M().GetRowColors(&Bmp8, 1, Row));
  EXPECT_EQ(Row, (TDynIntColors{0x302010, 0, 0x302010}));
  int32_t n = -1;
  // Counts matching pixels over the whole image: the two index-1 pixels in row 1.
  ASSERT_TRUE(M().GetColorPixels(&Bmp8, 0x302010, n));
  EXPECT_EQ(n, 2);

  TBitmap Bmp24(3, 2, pf24bit);
  // The pixel at column 1 gets blue 0x30, green 0x20, red 0x10, which reads back as 0x302010.
  Bmp24.ScanLine(0)[3] = 0x30, Bmp24.ScanLine(0)[4] = 0x20, Bmp24.ScanLine(0)[5] = 0x10;
  ASSERT_TRUE(M().GetRowColors(&Bmp24, 0, Row));
  EXPECT_EQ(Row, (TDynIntColors{0, 0x302010, 0}));
  ASSERT_TRUE(M().GetColorPixels(&Bmp24, 0x302010, n));
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(M().GetColorPixels(&Bmp24, 0x01302010, n));  // a high byte matches no pixel
  EXPECT_EQ(n, 0);
  // Row 2 is past the last row of a 2-row bitmap.
  EXPECT_FALSE(M().GetRowColors(&Bmp24, 2, Row));

  TBitmap Bmp32(3, 1, pf32bit);
  // A fresh 32-bit row reads as -1 for each pixel, and colour 0 matches none of them.
  ASSERT_TRUE(M().GetRowColors(&Bmp32, 0, Row));
  EXPECT_EQ(Row, (TDynIntColors{-1, -1, -1}));
  ASSERT_TRUE(M().GetColorPixels(&Bmp32, 0, n));
  EXPECT_EQ(n, 0);
  TBitmap Bits16(3, 1, pf16bit);
  EXPECT_FALSE(M().GetColorPixels(&Bits16, 0, n));
}

TEST(RastManageSampling, EightBitColorIndexLeavesThePixelAsItWas) {
  TBitmap Bmp(2, 2, pf8bit);
  M().AssignGrayLevePalette(&Bmp);
  Bmp.ScanLine(0)[0] = 42;
  // With a gray palette, red 10, green 11, blue 12 is expected to map to index 11, and the lookup
  // must not write the pixel it probes.
  EXPECT_EQ(M().Get8bitColorIndex(&Bmp, RGBToColor(200, 200, 200)), 200);
  EXPECT_EQ(M().Get8bitColorIndex(&Bmp, RGBToColor(10, 11, 12)), 11);
  EXPECT_EQ(Bmp.ScanLine(0)[0], 42);
  TBitmap Bmp24(2, 2, pf24bit), Empty;
  // A bitmap without 8-bit pixels, or an empty one, gives index 0 and stays unchanged.
  EXPECT_EQ(M().Get8bitColorIndex(&Bmp24, clWhite), 0);
  EXPECT_EQ(Bmp24.ScanLine(0)[0], 0);
  EXPECT_EQ(M().Get8bitColorIndex(&Empty, clWhite), 0);
}
