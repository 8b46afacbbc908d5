#include "RastLib/RastPaint.h"

#include "RastLib/RastViewControl.h"
#include "RastPaintPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace painttest;

constexpr int32_t W = 300, H = 200, RulerW = 60;
constexpr TColor RulerColor = clNavy;

// The length of the white tick that runs down from the X ruler's top edge at column x, and left
// from the Y ruler's right edge at row y.
int32_t XTick(const TBitmap& B, int32_t x) {
  int32_t n = 0;
  while (H - RulerW + n < H && B.Canvas().Pixels(x, H - RulerW + n) == clWhite) ++n;
  return n;
}
int32_t YTick(const TBitmap& B, int32_t y) {
  int32_t n = 0;
  while (RulerW - n >= 0 && B.Canvas().Pixels(RulerW - n, y) == clWhite) ++n;
  return n;
}

TBitmap Rulers(double Scale, double MmPerPixel, double StartX, double StartY, TValueUnit Unit, TAxisTypes Axes) {
  TBitmap B = Blank(W, H, clBlack);
  RastPainter->PaintXYRulers(Scale, MmPerPixel, StartX, StartY, &B.Canvas(), W, H, RulerW, RulerW, RulerColor, 255,
                             Unit, Axes, 8, false);
  return B;
}

// Tick lengths by minor-step number n: labelled on a 0, longer on a 5.
int32_t ByDigit(int64_t n) { return n % 10 == 0 ? 20 : n % 5 == 0 ? 15 : 10; }

struct TRulerCase {
  const char* Name;
  double Scale, MmPerPixel, StartMm;
  TValueUnit Unit;
  // The tick expected at pixel p from the ruler's origin (0: none).
  std::function<int32_t(int32_t p)> Tick;
};

const TRulerCase RulerCases[] = {
    // 0.01 mm a pixel: major steps of 0.5 mm (50 pixels), minor 0.1 mm, one decimal.
    {"0.01 mm per pixel", 1, 0.01, 0, uMM, [](int32_t p) { return p % 10 ? 0 : ByDigit(p / 10); }},
    // 1 mm a pixel: major steps of 50 mm, minor 10 mm, no decimals: every major tick is labelled.
    {"1 mm per pixel", 1, 1, 0, uMM, [](int32_t p) { return p % 10 ? 0 : p % 50 ? 10 : 20; }},
    // Twice enlarged 0.2 mm pixels are 0.1 mm on the canvas: steps of 5 mm and 1 mm.
    {"scale 2 of 0.2 mm", 2, 0.2, 0, uMM, [](int32_t p) { return p % 10 ? 0 : ByDigit(p / 10); }},
    // 0.254 mm is a hundredth of an inch: steps of half an inch.
    {"inches", 1, 0.254, 0, uInch, [](int32_t p) { return p % 10 ? 0 : ByDigit(p / 10); }},
    // Starting at 0.34 mm the first tick is 0.3 mm, 4 pixels before the origin; 0.5 mm is at 16.
    {"start between ticks", 1, 0.01, 0.34, uMM,
     [](int32_t p) { return (p + 4) % 10 ? 0 : ByDigit((p + 4) / 10 + 3); }},
    // Starting at 3 mm on 10 mm minor steps: the ticks stay on whole steps, 3 pixels before.
    {"coarse start between ticks", 1, 1, 3, uMM,
     [](int32_t p) { return (p + 3) % 10 ? 0 : (p + 3) % 50 ? 10 : 20; }},
};

TEST(RastPaintRulers, TicksAtEveryScale) {
  for (const TRulerCase& Case : RulerCases) {
    SCOPED_TRACE(Case.Name);
    const TBitmap X = Rulers(Case.Scale, Case.MmPerPixel, Case.StartMm, 0, Case.Unit, TAxisTypes{axsX});
    for (int32_t x = 0; x < W; ++x) ASSERT_EQ(XTick(X, x), Case.Tick(x)) << "column " << x;
    // The Y ruler runs upwards from the bottom edge.
    const TBitmap Y = Rulers(Case.Scale, Case.MmPerPixel, 0, Case.StartMm, Case.Unit, TAxisTypes{axsY});
    for (int32_t y = 0; y < H; ++y) ASSERT_EQ(YTick(Y, y), Case.Tick(H - y)) << "row " << y;
    // Only the ruler asked for: the other strip's place keeps the background.
    EXPECT_EQ(X.Canvas().Pixels(RulerW / 2, 10), clBlack);
    EXPECT_EQ(Y.Canvas().Pixels(W - 10, H - 5), clBlack);
  }
}

// Writing a text again where it already stands changes nothing; any other text would.
bool TextStands(const TBitmap& B, int32_t X, int32_t Y, const String& Text) {
  TBitmap Again = B;
  Again.Canvas().Font().Size = 8;
  Again.Canvas().Font().Color = clWhite;
  Again.Canvas().TextOut(X, Y, Text);
  return SamePixels(Again, B);
}

TEST(RastPaintRulers, LabelsAndUnitName) {
  const TBitmap B = Rulers(1, 0.01, 0, 0, uMM, TAxisTypes{axsX, axsY});
  SavePicture(B, "painter-xy-rulers");
  TBitmap Probe = Blank(4, 4);
  Probe.Canvas().Font().Size = 8;
  const int32_t th = Probe.Canvas().TextHeight(u"0.0");
  // X labels 10 pixels left of their tick on the bottom text line.
  EXPECT_TRUE(TextStands(B, 100 - 10, H - th, u"1.0"));
  EXPECT_TRUE(TextStands(B, 200 - 10, H - th, u"2.0"));
  EXPECT_FALSE(TextStands(B, 200 - 10, H - th, u"3.0"));
  // Y labels at the left edge 10 pixels above their tick.
  EXPECT_TRUE(TextStands(B, 0, (H - 100) - 10, u"1.0"));
  EXPECT_TRUE(TextStands(B, RulerW + 5, H - RulerW - th - 5, u"MM"));
  // Both strips in the ruler colour away from the ticks.
  EXPECT_EQ(B.Canvas().Pixels(150, H - 30), RulerColor);
  EXPECT_EQ(B.Canvas().Pixels(30, 20), RulerColor);

  const TBitmap Inch = Rulers(1, 0.254, 0, 0, uInch, TAxisTypes{axsX});
  EXPECT_TRUE(TextStands(Inch, 100 - 10, H - th, u"1.0"));
  EXPECT_TRUE(TextStands(Inch, RulerW + 5, H - RulerW - th - 5, u"Inch"));
  const TBitmap Coarse = Rulers(1, 1, 0, 0, uMM, TAxisTypes{axsX});
  EXPECT_TRUE(TextStands(Coarse, 50 - 10, H - th, u"50"));
  SavePicture(Coarse, "painter-x-ruler-1mm");
}

TEST(RastPaintRulers, NothingWithoutScaleOrResolution) {
  const TBitmap Background = Blank(W, H, clBlack);
  EXPECT_TRUE(SamePixels(Rulers(0, 1, 0, 0, uMM, TAxisTypes{axsX, axsY}), Background));
  EXPECT_TRUE(SamePixels(Rulers(1, 0, 0, 0, uMM, TAxisTypes{axsX, axsY}), Background));
  // A negative pixel length would walk away from the canvas for ever.
  EXPECT_TRUE(SamePixels(Rulers(1, -0.5, 0, 0, uMM, TAxisTypes{axsX, axsY}), Background));
  RastPainter->PaintXYRulers(1, 1, 0, 0, nullptr, W, H, RulerW, RulerW, RulerColor, 255, uMM,
                             TAxisTypes{axsX, axsY}, 8, false);
  // The vector form is the same at scale 1.
  TBitmap V = Blank(W, H, clBlack);
  RastPainter->PaintXYRulers_Vect(0.01, 0, 0, &V.Canvas(), W, H, RulerW, RulerW, RulerColor, 255, uMM,
                                  TAxisTypes{axsX, axsY}, 8, false);
  EXPECT_TRUE(SamePixels(V, Rulers(1, 0.01, 0, 0, uMM, TAxisTypes{axsX, axsY})));
}

TEST(RastPaintRulers, FloatingRulerLengthChoice) {
  TRastView V{};
  const struct {
    TAxisType Dir;
    double Given, Want;
  } Cases[] = {
      {axsX, 12.5, 12.5},      // a length given is kept
      {axsX, 0, 0.5 * 100},    // else a third of the width in millimetres
      {axsY, -3, 0.5 * 40},    // or of the height
      {axsZ, 12.5, 1},         // no such ruler
  };
  for (const auto& Case : Cases)
    EXPECT_DOUBLE_EQ(RastPainter->Get_FloatingRulerLength(V, Case.Dir, 300, 120, 0.5, Case.Given), Case.Want)
        << int(Case.Dir) << " " << Case.Given;
}

constexpr TColor Ink = TColor(RulerColor ^ 0xFFFFFF);

// The tick in the ruler's ink that runs from the ruler's top edge at column x (down), or from
// its left edge at row y (right).
int32_t DownTick(const TBitmap& B, int32_t x, int32_t Top) {
  int32_t n = 0;
  while (B.Canvas().Pixels(x, Top + n) == Ink) ++n;
  return n;
}
int32_t RightTick(const TBitmap& B, int32_t Left, int32_t y) {
  int32_t n = 0;
  while (B.Canvas().Pixels(Left + n, y) == Ink) ++n;
  return n;
}

TEST(RastPaintRulers, FloatingRulerWholeMajorSteps) {
  const struct {
    const char* Name;
    float Scale;
    double LengthMm, WantMm;
    int32_t MajorPx, MinorPx;
  } Cases[] = {
      {"1 mm per pixel, 120 mm asked", 1, 120, 100, 50, 10},
      {"1 mm per pixel, a third of the canvas", 1, 0, 100, 50, 10},
      {"0.5 mm per pixel", 2, 120, 100, 100, 20},
      {"shorter than a step", 1, 10, 50, 50, 10},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TRastView V;
    RastViewControler->InitialView(V);
    RastViewControler->RefreshView5(V, Case.Scale, W, H, nullptr);
    TPoint Start{5, 10};
    const TPoint S = RastViewControler->ImageToCanvasXY(V, nullptr, Start.X, Start.Y);
    ASSERT_TRUE(S.X >= 0 && S.X <= W - 50 && S.Y >= 0 && S.Y <= H - 50) << S.X << "," << S.Y;
    double Length = Case.LengthMm;
    TRect Got{};
    TBitmap B = Blank(W + 200, H, clBlack);
    RastPainter->PaintFloatingRuler(V, Start, 1, Length, Got, &B.Canvas(), W, H, uMM, axsX, RulerColor, 255, 8,
                                    false);
    EXPECT_DOUBLE_EQ(Length, Case.WantMm);
    const int32_t Len = int32_t(Case.WantMm / 1 * Case.Scale);
    EXPECT_EQ(Got, Rect(S.X, S.Y, S.X + Len, S.Y + 50));
    for (int32_t o = 0; o <= Len; ++o) {
      const int32_t Want = o % Case.MajorPx == 0 ? 20 : o % Case.MinorPx == 0 ? 10 : 0;
      ASSERT_EQ(DownTick(B, S.X + o, S.Y), Want) << "offset " << o;
    }
    EXPECT_EQ(B.Canvas().Pixels(S.X + 3, S.Y + 45), RulerColor);
  }
}

TEST(RastPaintRulers, FloatingRulerUpwardsClampedAndOnlyForXAndY) {
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView5(V, 1, W, H, nullptr);
  // A start beyond the canvas is held 50 pixels inside its right and bottom edges.
  TPoint Far = RastViewControler->CanvasToRealXY(V, W + 40, H + 40);
  double Length = 100;
  TRect Got{};
  TBitmap B = Blank(W, H, clBlack);
  RastPainter->PaintFloatingRuler(V, Far, 1, Length, Got, &B.Canvas(), W, H, uMM, axsY, RulerColor, 255, 8, false);
  const TPoint S{W - 50, H - 50};
  EXPECT_EQ(Got, Rect(S.X, S.Y - 100, S.X + 50, S.Y));
  for (int32_t o = 0; o <= 100; ++o) {
    const int32_t Want = o % 50 == 0 ? 20 : o % 10 == 0 ? 10 : 0;
    ASSERT_EQ(RightTick(B, S.X, S.Y - o), Want) << "offset " << o;
  }
  SavePicture(B, "painter-floating-ruler-y");

  TBitmap Untouched = Blank(W, H, clBlack);
  Length = 42;
  Got = Rect(1, 2, 3, 4);
  RastPainter->PaintFloatingRuler(V, Far, 1, Length, Got, &Untouched.Canvas(), W, H, uMM, axsZ, RulerColor, 255,
                                  8, false);
  EXPECT_EQ(Length, 42);
  EXPECT_EQ(Got, Rect(1, 2, 3, 4));
  EXPECT_TRUE(SamePixels(Untouched, Blank(W, H, clBlack)));

  TBitmap X = Blank(W, H, clBlack);
  TPoint Start = RastViewControler->CanvasToRealXY(V, 20, 30);
  Length = 1.3;  // 2.6 steps of 0.5 mm: three
  RastPainter->PaintFloatingRuler(V, Start, 0.01, Length, Got, &X.Canvas(), W, H, uMM, axsX, RulerColor, 255, 8,
                                  false);
  EXPECT_DOUBLE_EQ(Length, 1.5);
  SavePicture(X, "painter-floating-ruler-x");
}

}  // namespace
