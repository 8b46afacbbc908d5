#include "Toolkit/TextRaster.h"
#include "Toolkit/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool InkAt(const TTextMask& M, int32_t x, int32_t y) {
  const int32_t i = x - M.Left, j = y - M.Top;
  return i >= 0 && j >= 0 && i < M.Width && j < M.Height && M.Ink[size_t(j) * size_t(M.Width) + size_t(i)];
}

struct TBox {
  int32_t Left, Top, Right, Bottom;  // ink pixels, all four included
  friend bool operator==(const TBox&, const TBox&) = default;
};

TBox InkBox(const TTextMask& M) {
  TBox B{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = M.Top; y < M.Top + M.Height; ++y)
    for (int32_t x = M.Left; x < M.Left + M.Width; ++x)
      if (InkAt(M, x, y)) B = {std::min(B.Left, x), std::min(B.Top, y), std::max(B.Right, x), std::max(B.Bottom, y)};
  return B;
}

TEST(TextRaster, MetricsInWholePixels) {
  const TTextFont F{u"Tahoma", 21, 0};
  EXPECT_EQ(TextRasterAscent(F), 19);   // DejaVu Sans: ascent 1901, descent 483 of 2048 units
  EXPECT_EQ(TextRasterHeight(F), 24);
  EXPECT_EQ(TextRasterWidth(F, u""), 0);
  EXPECT_EQ(TextRasterWidth(F, u"H"), 16);  // advance 1540 units
  EXPECT_EQ(TextRasterWidth(F, u"HHH"), 3 * 16);
  EXPECT_EQ(TextRasterWidth(F, u"Hi"), TextRasterWidth(F, u"H") + TextRasterWidth(F, u"i"));
  EXPECT_GT(TextRasterWidth(F, u"W"), TextRasterWidth(F, u"i"));
}

TEST(TextRaster, GlyphBoundingBox) {
  // "H" spans 201..1339 units across and 0..1493 up: at 21 pixels to the em, x from 2.06 to 13.73
  // and y from 19 - 15.31 down to the baseline at 19; ink where at least half a pixel is covered.
  const TTextMask M = RasteriseText({u"Tahoma", 21, 0}, u"H");
  EXPECT_EQ(InkBox(M), (TBox{2, 4, 13, 18}));
  // The crossbar and the two stems: a row through the middle is ink at both stems, not between.
  EXPECT_TRUE(InkAt(M, 2, 6));
  EXPECT_TRUE(InkAt(M, 13, 6));
  EXPECT_FALSE(InkAt(M, 7, 6));
}

TEST(TextRaster, QuarterTurnsMoveEveryPixelExactly) {
  const String Text = u"Hg 2";
  const TTextMask Flat = RasteriseText({u"Tahoma", 21, 0}, Text);
  ASSERT_GT(Flat.Width, 0);
  for (int32_t Turn : {900, 1800, 2700, -900, 3600 + 900}) {
    const TTextMask T = RasteriseText({u"Tahoma", 21, Turn}, Text);
    const int32_t q = ((Turn / 900) % 4 + 4) % 4;
    int32_t Ink = 0;
    for (int32_t v = Flat.Top; v < Flat.Top + Flat.Height; ++v)
      for (int32_t u = Flat.Left; u < Flat.Left + Flat.Width; ++u) {
        // Pixel (u, v) covers the square (u, v)-(u + 1, v + 1); turned about the origin by q
        // quarter turns counter-clockwise (y downwards) it becomes this pixel.
        const int32_t x = q == 0 ? u : q == 1 ? v : q == 2 ? -u - 1 : -v - 1;
        const int32_t y = q == 0 ? v : q == 1 ? -u - 1 : q == 2 ? -v - 1 : u;
        ASSERT_EQ(InkAt(T, x, y), InkAt(Flat, u, v)) << "turn " << Turn << " at " << u << "," << v;
        Ink += InkAt(Flat, u, v);
      }
    EXPECT_EQ(Ink, std::count(T.Ink.begin(), T.Ink.end(), uint8_t(1))) << Turn;
  }
}

TEST(TextRaster, ACutDrawingIsThePartOfTheWholeOne) {
  for (int32_t Turn : {0, 900, 450}) {
    const TTextFont F{u"Tahoma", 21, Turn};
    const TTextMask Whole = RasteriseText(F, u"Wag");
    const TBox Box = InkBox(Whole);
    // Cuts through the ink on every side, and one that leaves nothing.
    const TRect Clip = Rect(Box.Left + 3, Box.Top + 4, Box.Right - 2, Box.Bottom - 5);
    const TTextMask Cut = RasteriseText(F, u"Wag", &Clip);
    EXPECT_GE(Cut.Left, Clip.Left);
    EXPECT_LE(Cut.Left + Cut.Width, Clip.Right);
    for (int32_t y = Box.Top - 1; y <= Box.Bottom + 1; ++y)
      for (int32_t x = Box.Left - 1; x <= Box.Right + 1; ++x) {
        const bool Inside = x >= Clip.Left && x < Clip.Right && y >= Clip.Top && y < Clip.Bottom;
        ASSERT_EQ(InkAt(Cut, x, y), Inside && InkAt(Whole, x, y)) << Turn << " at " << x << "," << y;
      }
    const TRect Away = Rect(Box.Right + 5, 0, Box.Right + 50, 10);
    EXPECT_EQ(RasteriseText(F, u"Wag", &Away).Width, 0);
  }
}

TEST(TextRaster, HugeTextCutByTheBitmapCostsLittle) {
  // About 133,333 pixels to the em (65.1 per font unit): the left stem of the H spans x = 201
  // units onwards, its cap height reaches from y = 26,583 to the baseline at 123,780.
  const struct {
    int32_t X, Y, Ink;
  } Cases[] = {
      {-15000, -40000, 400},  // inside the stem: the winding of edges left of the bitmap counts
      {-5000, -40000, 0},     // left of the stem
      {-15000, -10000, 0},    // above the cap height
  };
  for (const auto& Case : Cases) {
    TBitmap B(20, 20, pf24bit);
    B.Canvas().Font().Size = 100000;
    B.Canvas().Font().Color = clWhite;
    B.Canvas().TextOut(Case.X, Case.Y, u"H");
    int32_t Ink = 0;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 20; ++x) Ink += B.Canvas().Pixels(x, y) == clWhite ? 1 : 0;
    EXPECT_EQ(Ink, Case.Ink) << Case.X << "," << Case.Y;
  }
}

TEST(TextRaster, CanvasTextColourAnchorAndBackground) {
  for (TPixelFormat F : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap B(40, 30, F);
    TCanvas& C = B.Canvas();
    C.Brush().Color = clWhite;
    C.FillRect(Rect(0, 0, 40, 30));
    C.SetPixels(1, 1, clBlack);  // background that the text must not paint over
    C.Font().Size = 16;          // 21 pixels to the em
    C.Font().Color = clBlack;
    C.TextOut(5, 3, u"H");
    EXPECT_EQ(C.PenPos(), Point(5 + 16, 3));
    const TTextMask M = RasteriseText({u"Tahoma", 21, 0}, u"H");
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const bool Ink = InkAt(M, x - 5, y - 3) || (x == 1 && y == 1);
        ASSERT_EQ(C.Pixels(x, y), Ink ? clBlack : clWhite) << int(F) << " at " << x << "," << y;
      }
    EXPECT_EQ(C.TextHeight(u"H"), 24);
    EXPECT_EQ(C.TextWidth(u"HH"), 32);
  }
}

TEST(TextRaster, TurnedTextOnACanvasRunsUpwards) {
  TBitmap B(30, 40, pf24bit);
  TCanvas& C = B.Canvas();
  C.Font().Size = 16;
  C.Font().Escapement = 900;
  C.Font().Color = clWhite;
  C.TextOut(2, 35, u"H");
  // The cell's top-left corner stays at (2, 35); the text runs up from it, its top to the left.
  int32_t x0 = 99, y0 = 99, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 30; ++x)
      if (C.Pixels(x, y) == clWhite) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  EXPECT_EQ(x0, 2 + 4);
  EXPECT_EQ(x1, 2 + 18);
  EXPECT_EQ(y0, 35 - 14);
  EXPECT_EQ(y1, 35 - 3);
}

TEST(TextRaster, UnknownFacesUseTheStandIn) {
  const TTextFont Known{u"Tahoma", 13, 0}, Unknown{u"No Such Face", 13, 0};
  EXPECT_EQ(TextRasterWidth(Known, u"Width"), TextRasterWidth(Unknown, u"Width"));
}

}  // namespace
