// The raster painter's measuring rulers: the X and Y rulers along the canvas's edges and the
// floating ruler laid over an image.
#include "Math2dLib/M2dUnitSwitch.h"
#include "RastLib/RastPaint.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Tick lengths, in pixels: a labelled major tick, a half-way tick and a minor tick.
constexpr int32_t LabelledTick = 20, HalfTick = 15, MinorTick = 10;
// Minor ticks closer than this are left out.
constexpr double MinMinorSpacing = 5;
// Labels sit this far left of (X) or above (Y) their tick.
constexpr int32_t LabelOffset = 10;
// The unit name keeps this gap from the rulers.
constexpr int32_t UnitNameGap = 5;
// Thickness of the floating ruler, and its distance from the canvas's right and bottom edges at
// least.
constexpr int32_t FloatingRulerThickness = 50;

constexpr const char16_t* UnitNames[] = {u"Inch", u"Mil", u"CM", u"MM", u"UM", u"NM"};

String UnitName(TValueUnit Unit) {
  return Unit >= uInch && Unit <= uNM ? String(UnitNames[Unit]) : String();
}

// The spacing of the ticks for canvas pixels of PixelUnits display units each: the major step is
// half the first power of ten (from 0.0001 on) that spans 50 pixels, the minor step a fifth of
// it, and labels have as many decimals as the minor step needs.
struct TTickRule {
  double PixelUnits = 0;   // display units per canvas pixel
  double MajorUnits = 0, MinorUnits = 0;
  double MajorPixels = 0, MinorPixels = 0;
  int32_t Decimals = 0;

  bool Valid() const { return PixelUnits > 0 && std::isfinite(PixelUnits); }

  explicit TTickRule(double UnitsPerPixel) : PixelUnits(UnitsPerPixel) {
    if (!Valid()) return;
    double b = 0.0001;
    int32_t d = 5;
    while (b < 50 * PixelUnits) b *= 10, --d;
    MajorUnits = b / 2;
    MinorUnits = MajorUnits / 5;
    MajorPixels = MajorUnits / PixelUnits;
    MinorPixels = MajorPixels / 5;
    Decimals = std::max(d, 0);
  }

  // The last label digit of the value of minor tick n.
  int32_t Digit(int64_t n) const {
    return int32_t(Round(std::fabs(double(n) * MinorUnits) * std::pow(10.0, Decimals)) % 10);
  }
  String Label(double Value, int32_t ExtraDecimals = 0) const {
    return Format(u"%.*f", {Decimals + ExtraDecimals, Value});
  }
};

// Walks a ruler from the value Start (display units) at pixel 0 to pixel Last: the first tick
// lies on the minor step nearest to Start. Each tick goes to Tick(pixel, length, n) with n its
// minor-step number; a tick whose label digit is 0 is labelled, 0 and 5 are followed by four minor
// ticks and a whole major step, any other digit by one minor step.
template <class TickFn>
void WalkRuler(const TTickRule& R, double Start, double Last, TickFn&& Tick) {
  const double First = double(Round(Start / R.MinorUnits));
  if (!std::isfinite(First) || std::fabs(First) > 1e15) return;
  const int64_t n0 = int64_t(First);
  const double p0 = double(Round((double(n0) * R.MinorUnits - Start) / R.PixelUnits));
  const auto PixelOf = [&](int64_t n) { return p0 + double(n - n0) * R.MinorPixels; };
  for (int64_t n = n0; PixelOf(n) <= Last;) {
    const int32_t Digit = R.Digit(n);
    const double p = PixelOf(n);
    if (Digit == 0 || Digit == 5) {
      Tick(p, Digit == 0 ? LabelledTick : HalfTick, n);
      if (R.MinorPixels >= MinMinorSpacing)
        for (int32_t i = 1; i <= 4; ++i) Tick(p + i * R.MinorPixels, MinorTick, int64_t(-1));
      n += 5;
    } else {
      Tick(p, MinorTick, int64_t(-1));
      ++n;
    }
  }
}

int32_t Px(double p) { return int32_t(std::clamp<double>(Round(p), -1e9, 1e9)); }

}  // namespace

void TRastPainter::PaintXYRulers(double aRasView_ScaleCanvasDivReal, double aRes_Mm_Pxl, double aRulerStartX_mm,
                                 double aRulerStartY_mm, TCanvas* aCanvas, int32_t aCanvasW, int32_t aCanvasH,
                                 int32_t aRulerPixelW, int32_t, TColor aRulerColor, uint8_t, TValueUnit aDisplayUnit,
                                 TAxisTypes rulersVisible, float aFontSize, bool) {
  if (!aCanvas || aRasView_ScaleCanvasDivReal == 0 || aRes_Mm_Pxl == 0) return;
  const TTickRule R(
      M2dUnitSwitcher->UnitSwitchFromA2B(aRes_Mm_Pxl / aRasView_ScaleCanvasDivReal, uMM, aDisplayUnit));
  // A negative or unbounded pixel length has no ticks to walk.
  if (!R.Valid()) return;
  TCanvas& C = *aCanvas;
  const int32_t W = aCanvasW, H = aCanvasH, RW = aRulerPixelW;
  C.Font().Size = int32_t(Round(aFontSize));
  C.Font().Color = clWhite;
  const int32_t th = C.TextHeight(u"0.0");
  const auto Strip = [&](int32_t L, int32_t T, int32_t Rt, int32_t B) {
    C.Pen() = TPen{aRulerColor, 1, psDash, pmCopy};
    C.Brush().Color = aRulerColor;
    C.Brush().Style = bsSolid;
    C.Rectangle(L, T, Rt, B);
    C.Pen() = TPen{clWhite, 1, psSolid, pmCopy};
  };
  const auto Line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    C.MoveTo(x0, y0);
    C.LineTo(x1, y1);
  };
  if (rulersVisible.Contains(axsX)) {
    const double Start = M2dUnitSwitcher->UnitSwitchFromA2B(aRulerStartX_mm, uMM, aDisplayUnit);
    const int32_t Top = H - RW;
    Strip(0, Top, W, H);
    WalkRuler(R, Start, W, [&](double p, int32_t Len, int64_t n) {
      const int32_t x = Px(p);
      Line(x, Top, x, Top + Len);
      if (Len == LabelledTick) C.TextOut(x - LabelOffset, H - th, R.Label(double(n) * R.MinorUnits));
    });
  }
  if (rulersVisible.Contains(axsY)) {
    const double Start = M2dUnitSwitcher->UnitSwitchFromA2B(aRulerStartY_mm, uMM, aDisplayUnit);
    Strip(0, 0, RW, H);
    // Upwards from the bottom edge until one major step past the top.
    WalkRuler(R, Start, H + R.MajorPixels, [&](double p, int32_t Len, int64_t n) {
      const int32_t y = H - Px(p);
      Line(RW, y, RW - Len, y);
      if (Len == LabelledTick) C.TextOut(0, y - LabelOffset, R.Label(double(n) * R.MinorUnits));
    });
  }
  C.TextOut(RW + UnitNameGap, H - RW - th - UnitNameGap, Format(u"%s", {UnitName(aDisplayUnit)}));
}

void TRastPainter::PaintXYRulers_Vect(double aRes_Mm_Pxl, double aRulerStartX_mm, double aRulerStartY_mm,
                                      TCanvas* aCanvas, int32_t aCanvasW, int32_t aCanvasH, int32_t aRulerPixelW,
                                      int32_t aRulerPixelH, TColor aRulerColor, uint8_t aRulerAlpha,
                                      TValueUnit aDisplayUnit, TAxisTypes rulersVisible, float aFontSize,
                                      bool aDoCanvasBeginEndScene) {
  PaintXYRulers(1, aRes_Mm_Pxl, aRulerStartX_mm, aRulerStartY_mm, aCanvas, aCanvasW, aCanvasH, aRulerPixelW,
                aRulerPixelH, aRulerColor, aRulerAlpha, aDisplayUnit, rulersVisible, aFontSize,
                aDoCanvasBeginEndScene);
}

double TRastPainter::Get_FloatingRulerLength(const TRastView&, TAxisType rulerDir, int32_t aCanvasW,
                                             int32_t aCanvasH, double mmPerPxlCnv, double aFloatingRulerLengthMm) {
  if (rulerDir != axsX && rulerDir != axsY) return 1;
  if (aFloatingRulerLengthMm > 0) return aFloatingRulerLengthMm;
  return mmPerPxlCnv * ((rulerDir == axsX ? aCanvasW : aCanvasH) / 3.0);
}

void TRastPainter::PaintFloatingRuler(const TRastView& aView, TPoint& rulerStartImgXY, double aRes_Mm_Pxl,
                                      double& rulerLength_mm, TRect& getFloatingRulerCnvMinMax, TCanvas* aCanvas,
                                      int32_t aCanvasW, int32_t aCanvasH, TValueUnit aDisplayUnit,
                                      TAxisType rulerDirection, TColor aRulerClr, uint8_t, float aFontSize, bool) {
  if (!aCanvas || (rulerDirection != axsX && rulerDirection != axsY) || aView.ScaleCanvasDivReal == 0) return;
  const double MmPerPixel = aRes_Mm_Pxl / aView.ScaleCanvasDivReal;
  const TTickRule R(M2dUnitSwitcher->UnitSwitchFromA2B(MmPerPixel, uMM, aDisplayUnit));
  if (!R.Valid() || !(MmPerPixel > 0)) return;
  TCanvas& C = *aCanvas;
  const int32_t T = FloatingRulerThickness;
  TPoint S = RastViewControler->ImageToCanvasXY(aView, nullptr, rulerStartImgXY.X, rulerStartImgXY.Y);
  S.X = std::max(0, std::min(S.X, aCanvasW - T));
  S.Y = std::max(0, std::min(S.Y, aCanvasH - T));

  // A whole number of major steps, one at least.
  const double MajorMm = M2dUnitSwitcher->UnitSwitchFromA2B(R.MajorUnits, aDisplayUnit, uMM);
  const double Wanted = Get_FloatingRulerLength(aView, rulerDirection, aCanvasW, aCanvasH, MmPerPixel, rulerLength_mm);
  const double Steps = std::max(1.0, std::round(Wanted / MajorMm));
  if (!std::isfinite(Steps) || Steps * R.MajorPixels > 1e9) return;
  rulerLength_mm = Steps * MajorMm;
  const int32_t Len = int32_t(Round(rulerLength_mm / MmPerPixel));
  if (int64_t(S.X) + Len > INT32_MAX) return;

  const bool AlongX = rulerDirection == axsX;
  const TRect Body = AlongX ? Rect(S.X, S.Y, S.X + Len, S.Y + T) : Rect(S.X, S.Y - Len, S.X + T, S.Y);
  getFloatingRulerCnvMinMax = Body;
  C.Pen() = TPen{aRulerClr, 1, psSolid, pmCopy};
  C.Brush().Color = aRulerClr;
  C.Brush().Style = bsSolid;
  C.Rectangle(Body);

  const TColor Ink = TColor(uint32_t(aRulerClr) ^ 0x00FFFFFFu);
  C.Pen().Color = Ink;
  C.Font().Size = int32_t(Round(aFontSize));
  C.Font().Color = Ink;
  const int32_t th = C.TextHeight(u"0.0");
  // A tick Size pixels long at Offset pixels from the start, across the ruler from its top (X) or
  // left (Y) edge.
  const auto Tick = [&](double Offset, int32_t Size) {
    const int32_t o = int32_t(Round(Offset));
    if (AlongX) {
      C.MoveTo(S.X + o, S.Y);
      C.LineTo(S.X + o, S.Y + Size);
    } else {
      C.MoveTo(S.X, S.Y - o);
      C.LineTo(S.X + Size, S.Y - o);
    }
  };
  const int32_t n = int32_t(Steps);
  for (int32_t k = 0; k <= n; ++k) {
    const double At = k * R.MajorPixels;
    Tick(At, LabelledTick);
    const String Label = R.Label(k * R.MajorUnits);
    const int32_t o = int32_t(Round(At));
    if (AlongX) C.TextOut(S.X + o + 2, S.Y + LabelledTick, Label);
    else C.TextOut(S.X + LabelledTick + 2, S.Y - o - th / 2, Label);
    if (k < n && R.MinorPixels >= MinMinorSpacing)
      for (int32_t i = 1; i <= 4; ++i) Tick(At + i * R.MinorPixels, MinorTick);
  }
  const String Unit = Format(u"%s", {UnitName(aDisplayUnit)});
  const String Whole = R.Label(Steps * R.MajorUnits, 1);
  if (AlongX) {
    C.TextOut(S.X + 2, S.Y + T - th - 2, Unit);
    C.TextOut(Body.Right - C.TextWidth(Whole) - 2, S.Y + T - th - 2, Whole);
  } else {
    C.TextOut(S.X + 2, S.Y + 2, Unit);
    C.TextOut(S.X + 2, Body.Top - th - 2, Whole);
  }
}
