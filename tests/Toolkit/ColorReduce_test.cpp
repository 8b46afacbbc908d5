#include "Toolkit/ColorReduce.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

TBitmap Image(int32_t W, int32_t H, const std::function<TColor(int32_t, int32_t)>& Pattern,
              TPixelFormat Fmt = pf24bit) {
  TBitmap B(W, H, Fmt);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) B.Canvas().SetPixels(x, y, Pattern(x, y));
  return B;
}

// The colours the reduced image uses.
std::set<TColor> UsedColors(const TBitmap& B) {
  std::set<TColor> S;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) S.insert(B.Canvas().Pixels(x, y));
  return S;
}

std::vector<uint8_t> Indices(const TBitmap& B) {
  std::vector<uint8_t> V;
  for (int32_t y = 0; y < B.Height(); ++y) V.insert(V.end(), B.ScanLine(y), B.ScanLine(y) + B.Width());
  return V;
}

int32_t Distance(const TRGBQuad& q, TColor c) {
  const int32_t dr = q.rgbRed - ColorRed(c), dg = q.rgbGreen - ColorGreen(c), db = q.rgbBlue - ColorBlue(c);
  return dr * dr + dg * dg + db * db;
}

// A colourful test picture: a hue and brightness sweep.
TColor Sweep(int32_t x, int32_t y) {
  return RGBToColor(uint8_t(x * 255 / 63), uint8_t(y * 255 / 47), uint8_t((x * y) % 256));
}

}  // namespace

TEST(ColorReduceTest, FewColoursComeThroughExactly) {
  struct Case {
    int32_t Colors, MaxColors;
  } Cases[] = {{1, 2}, {2, 2}, {7, 16}, {16, 16}, {256, 256}};
  for (const Case& c : Cases) {
    // Colours in distinct cells of 6 bits a channel.
    auto Pattern = [&](int32_t x, int32_t y) {
      const int32_t k = (x + 33 * y) % c.Colors;
      return RGBToColor(uint8_t(4 * (k % 64)), uint8_t(4 * (k / 64) + 128), uint8_t(255 - k));
    };
    const TBitmap Src = Image(33, 17, Pattern);
    int32_t Count = 0;
    const auto R = ReduceColors(Src, c.MaxColors, &Count);
    ASSERT_TRUE(R) << c.Colors;
    EXPECT_EQ(R->PixelFormat(), pf8bit);
    EXPECT_EQ(Count, c.Colors);
    for (int32_t y = 0; y < 17; ++y)
      for (int32_t x = 0; x < 33; ++x) ASSERT_EQ(R->Canvas().Pixels(x, y), Pattern(x, y)) << c.Colors << " " << x << "," << y;
    // Entries past the colours made are black.
    for (size_t i = size_t(Count); i < 256; ++i) EXPECT_EQ(R->ColorTable()[i], (TRGBQuad{0, 0, 0, 0}));
  }
}

TEST(ColorReduceTest, ClustersBecomeTheirMeans) {
  // Three clusters, each of two shades; asked for three colours, each cluster becomes its mean.
  const TColor Shades[3][2] = {{RGBToColor(10, 10, 200), RGBToColor(14, 10, 204)},
                               {RGBToColor(200, 30, 30), RGBToColor(196, 30, 34)},
                               {RGBToColor(90, 220, 90), RGBToColor(90, 216, 90)}};
  const TColor Means[3] = {RGBToColor(12, 10, 202), RGBToColor(198, 30, 32), RGBToColor(90, 218, 90)};
  const TBitmap Src = Image(12, 6, [&](int32_t x, int32_t y) { return Shades[x % 3][y % 2]; });
  int32_t Count = 0;
  const auto R = ReduceColors(Src, 3, &Count);
  ASSERT_TRUE(R);
  EXPECT_EQ(Count, 3);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(R->Canvas().Pixels(x, y), Means[x % 3]) << x << "," << y;
}

TEST(ColorReduceTest, ManyColoursMeetTheLimitAndEveryPixelTakesTheNearest) {
  const TBitmap Src = Image(64, 48, Sweep);
  for (int32_t N : {2, 16, 100, 256}) {
    int32_t Count = 0;
    const auto R = ReduceColors(Src, N, &Count);
    ASSERT_TRUE(R);
    EXPECT_EQ(Count, N);
    EXPECT_LE(int32_t(UsedColors(*R).size()), N) << N;
    // Brute force: no entry is nearer than the one taken, and none as near has a lower index.
    const auto& T = R->ColorTable();
    for (int32_t y = 0; y < Src.Height(); ++y) {
      for (int32_t x = 0; x < Src.Width(); ++x) {
        const TColor c = Src.Canvas().Pixels(x, y);
        const int32_t Taken = R->ScanLine(y)[x];
        for (int32_t j = 0; j < Count; ++j) {
          ASSERT_GE(Distance(T[size_t(j)], c), Distance(T[size_t(Taken)], c)) << N << " " << x << "," << y;
          if (j < Taken) {
            ASSERT_GT(Distance(T[size_t(j)], c), Distance(T[size_t(Taken)], c));
          }
        }
      }
    }
  }
}

TEST(ColorReduceTest, TheResultDependsOnTheColoursNotOnTheirOrder) {
  // The same pixels in sorted, reversed and organ-pipe order give the same colour table, and a
  // second run the same image.
  const int32_t W = 64, H = 48;
  auto At = [&](int32_t i) { return Sweep(i % W, i / W); };
  auto Reversed = [&](int32_t x, int32_t y) { return At(W * H - 1 - (y * W + x)); };
  auto OrganPipe = [&](int32_t x, int32_t y) {
    const int32_t i = y * W + x;
    return At(i % 2 ? W * H - 1 - i / 2 : i / 2);
  };
  const auto A = ReduceColors(Image(W, H, Sweep), 24);
  const auto B = ReduceColors(Image(W, H, Reversed), 24);
  const auto C = ReduceColors(Image(W, H, OrganPipe), 24);
  const auto Again = ReduceColors(Image(W, H, Sweep), 24);
  EXPECT_EQ(A->ColorTable(), B->ColorTable());
  EXPECT_EQ(A->ColorTable(), C->ColorTable());
  EXPECT_EQ(Indices(*A), Indices(*Again));
}

TEST(ColorReduceTest, LimitsAndSpecialImages) {
  const TBitmap Two = Image(4, 4, [](int32_t x, int32_t) { return x < 2 ? clBlack : clWhite; });
  int32_t Count = 0;
  EXPECT_TRUE(ReduceColors(Two, 1, &Count));  // at least two colours
  EXPECT_EQ(Count, 2);
  EXPECT_TRUE(ReduceColors(Image(64, 48, Sweep), 1000, &Count));  // at most 256
  EXPECT_EQ(Count, 256);

  // All pixels equal: one colour, whatever the limit.
  const auto Flat = ReduceColors(Image(5, 5, [](int32_t, int32_t) { return clTeal; }), 16, &Count);
  EXPECT_EQ(Count, 1);
  EXPECT_EQ(Flat->Canvas().Pixels(4, 4), clTeal);

  // Colours that share a cell of 6 bits are one colour: their mean, halves rounded up.
  const auto Close = ReduceColors(Image(2, 1, [](int32_t x, int32_t) { return x ? RGBToColor(1, 1, 1) : clBlack; }), 2, &Count);
  EXPECT_EQ(Count, 1);
  EXPECT_EQ(Close->Canvas().Pixels(0, 0), RGBToColor(1, 1, 1));

  EXPECT_FALSE(ReduceColors(TBitmap(), 16, &Count));
  EXPECT_EQ(Count, 0);
}

TEST(ColorReduceTest, EveryFormatCanBeReduced) {
  for (TPixelFormat Fmt : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    const TBitmap Src = Image(9, 7, [](int32_t x, int32_t y) { return (x + y) % 3 ? clWhite : clBlack; }, Fmt);
    int32_t Count = 0;
    const auto R = ReduceColors(Src, 4, &Count);
    ASSERT_TRUE(R) << int(Fmt);
    EXPECT_EQ(Count, 2) << int(Fmt);
    EXPECT_EQ(R->Canvas().Pixels(1, 0), clWhite) << int(Fmt);
    EXPECT_EQ(R->Canvas().Pixels(0, 0), clBlack) << int(Fmt);
  }
}
