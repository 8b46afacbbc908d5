/*
 * Paints on a TCanvas in two groups. The plain drawing calls set the pen, brush and font they need
 * and leave them that way. The marks set their own pen and brush through SetPenAndBrush, and on
 * return TSavedSettings puts back the settings each one lists. Marks draw in screen pixels.
 * PaintAlignMark first maps real coordinates with RastViewControler, and PaintScreenAxis turns
 * points about a pivot with M2dManager. RastCanvasPainter is created by StartRastCanvasPaint and
 * freed by StopRastCanvasPaint.
 */
#include "RastLib/RastCanvasPaint.h"

#include "Math2dLib/M2dManage.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysMath.h"

#include <cmath>

TRastCanvasPainter* RastCanvasPainter = nullptr;

// The base Init runs first, then the unit name is registered.
void TRastCanvasPainter::Init() {
  TAbstractRastCanvasPainter::Init();
  SetUnitFileName(u"RastCanvasPaint");
}

namespace {

// Angles closer to 0 than this draw unturned text.
constexpr double DegreeTolerance = 1e-8;
// The font size of turned text, in points.
constexpr int32_t TurnedTextSize = 16;
// Radius of the dot mark, in pixels.
constexpr int32_t ScreenMarkRadius = 3;
// How far below the origin an axis cross writes its caption.
constexpr int32_t AxisCaptionDrop = 10;

// The canvas settings a mark puts back when it ends.
enum TSaved : unsigned {
  // The values are bit flags, combined with | to choose what a mark puts back.
  svPenColor = 1,
  svBrushColor = 2,
  svBrushStyle = 4,
  svPenWidth = 8,
  svFontColor = 16,
};

// All five settings are captured on construction, but only the flagged ones are restored, also
// during unwinding. Pen mode and style are never captured, so a mark leaves the mode it set.
class TSavedSettings {
public:
  TSavedSettings(TCanvas& C, unsigned What)
      : FCanvas(C), FWhat(What), FPenColor(C.Pen().Color), FBrushColor(C.Brush().Color),
        FBrushStyle(C.Brush().Style), FPenWidth(C.Pen().Width), FFontColor(C.Font().Color) {}
  ~TSavedSettings() {
    if (FWhat & svPenColor) FCanvas.Pen().Color = FPenColor;
    if (FWhat & svBrushColor) FCanvas.Brush().Color = FBrushColor;
    if (FWhat & svBrushStyle) FCanvas.Brush().Style = FBrushStyle;
    if (FWhat & svPenWidth) FCanvas.Pen().Width = FPenWidth;
    if (FWhat & svFontColor) FCanvas.Font().Color = FFontColor;
  }
  TSavedSettings(const TSavedSettings&) = delete;
  TSavedSettings& operator=(const TSavedSettings&) = delete;

private:
  TCanvas& FCanvas;
  unsigned FWhat;
  TColor FPenColor, FBrushColor;
  TBrushStyle FBrushStyle;
  int32_t FPenWidth;
  TColor FFontColor;
};

// Pen and solid or hollow brush in one colour, the pen in the given mode and width.
void SetPenAndBrush(TCanvas& C, TColor Color, TPenMode Mode, int32_t Width, TBrushStyle Style) {
  // Pen and brush share one colour, so filled shapes have borders of the same colour.
  C.Pen().Width = Width;
  C.Pen().Color = Color;
  C.Pen().Mode = Mode;
  C.Brush().Color = Color;
  C.Brush().Style = Style;
}

void Triangle(TCanvas& C, TPoint A, TPoint B, TPoint D) {
  const TPoint Pts[3] = {A, B, D};
  // The canvas closes the triangle and fills it with the current brush.
  C.Polygon(Pts, 3);
}

void Line(TCanvas& C, TPoint A, TPoint B) {
  C.MoveTo(A.X, A.Y);
  C.LineTo(B.X, B.Y);
}

// Text drawn in Color; the canvas's text leaves the background as it is (transparent).
void Caption(TCanvas& C, int32_t X, int32_t Y, TColor Color, const String& Text) {
  C.Font().Color = Color;
  C.TextOut(X, Y, Text);
}

// Converts a floating point to pixels with the runtime's Round.
TPoint Rounded(const TFPoint& P) { return {int32_t(Round(P.X)), int32_t(Round(P.Y))}; }

}  // namespace

// ---- plain drawing -----------------------------------------------------------------------------

void TRastCanvasPainter::FillCanvas(TCanvas* aCanvas, int32_t cnvW, int32_t cnvH, TColor aColor, bool) {
  if (!aCanvas) return;
  // Pen and brush share the colour so the border matches the fill. All four settings stay changed
  // after the call.
  aCanvas->Pen().Color = aColor;
  aCanvas->Pen().Mode = pmCopy;
  aCanvas->Brush().Color = aColor;
  aCanvas->Brush().Style = bsSolid;
  aCanvas->Rectangle(0, 0, cnvW, cnvH);
}

void TRastCanvasPainter::DrawFrame(TCanvas* cnv, int32_t w, int32_t h, TColor color, int32_t PenWidth, bool) {
  if (!cnv) return;
  cnv->Pen().Width = PenWidth;
  cnv->Pen().Mode = pmCopy;
  cnv->Pen().Color = color;
  // bsClear leaves the inside untouched, so only the outline is drawn in the canvas's current pen
  // style.
  cnv->Brush().Style = bsClear;
  cnv->Rectangle(0, 0, w, h);
}

void TRastCanvasPainter::DrawClearRectangle(TCanvas* cnv, const TRect& aRect, TColor color, TPenStyle aPenStyle,
                                            int32_t PenWidth, float, bool) {
  if (!cnv) return;
  cnv->Pen().Width = PenWidth;
  cnv->Pen().Mode = pmCopy;
  cnv->Pen().Color = color;
  cnv->Pen().Style = aPenStyle;
  cnv->Brush().Style = bsClear;
  // This is the same as DrawFrame, but for any rectangle and with a chosen pen style.
  cnv->Rectangle(aRect);
}

void TRastCanvasPainter::DrawSolidRectangle(TCanvas* cnv, const TRect& aRect, TColor color, TPenStyle aPenStyle,
                                            int32_t PenWidth, TPenMode aPenMode, float, bool) {
  if (!cnv) return;
  cnv->Pen().Width = PenWidth;
  cnv->Pen().Color = color;
  cnv->Pen().Style = aPenStyle;
  cnv->Pen().Mode = aPenMode;
  cnv->Brush().Color = color;
  cnv->Brush().Style = bsSolid;
  cnv->Rectangle(aRect);
}

void TRastCanvasPainter::DrawEllipse(TCanvas* cnv, const TRect& aRect, TColor penClr, TColor brushClr, bool, float,
                                     bool) {
  if (!cnv) return;
  cnv->Pen().Width = 1;
  cnv->Pen().Mode = pmCopy;
  cnv->Pen().Color = penClr;
  cnv->Pen().Style = psSolid;
  cnv->Brush().Color = brushClr;
  cnv->Brush().Style = bsSolid;
  cnv->Ellipse(aRect);
}

void TRastCanvasPainter::DrawPolygon(TCanvas* cnv, std::span<const TPoint> aPolygon, TColor, TColor, bool, int32_t,
                                     float, bool) {
  // The colour arguments are not used; the canvas's current pen and brush draw the polygon. Fewer
  // than 4 points draws nothing, so a 3-point triangle is skipped.
  if (!cnv || aPolygon.size() < 4 || aPolygon.size() > size_t(INT32_MAX)) return;
  cnv->Polygon(aPolygon.data(), int32_t(aPolygon.size()));
}

void TRastCanvasPainter::DrawScreenLine(TCanvas* cnv, TPoint cnvXY1, TPoint cnvXY2, TColor aColor, TPenMode aPenMode,
                                        int32_t aPenWidth, bool) {
  if (!cnv) return;
  // Width, mode and colour are copied back after the line; pen style is not touched.
  const TPen Saved = cnv->Pen();
  cnv->Pen().Width = aPenWidth;
  cnv->Pen().Color = aColor;
  cnv->Pen().Mode = aPenMode;
  Line(*cnv, cnvXY1, cnvXY2);
  cnv->Pen().Width = Saved.Width;
  cnv->Pen().Mode = Saved.Mode;
  cnv->Pen().Color = Saved.Color;
}

void TRastCanvasPainter::DrawText(TCanvas* cnv, TPoint aXY, TColor color, const String& aText, bool) {
  // Empty text is skipped without changing the font colour.
  if (!cnv || aText.empty()) return;
  Caption(*cnv, aXY.X, aXY.Y, color, aText);
}

void TRastCanvasPainter::DrawText(TCanvas* cnv, TPoint aXY, TColor color, const String& aText, float aDegree, bool) {
  if (!cnv) return;
  // The whole font is saved and restored on both the normal and the exception path, because size
  // and angle are changed below.
  const TFont Saved = cnv->Font();
  try {
    cnv->Font().Size = TurnedTextSize;
    if (std::fabs(double(aDegree)) > DegreeTolerance) {
      // The font angle is in tenths of a degree. For example, 45 gives 450 and 12.34 gives 123.
      // Near-zero angles keep the canvas's own angle, but the size is still set to 16.
      const int32_t Tenths = int32_t(Round(double(aDegree) * 10));
      cnv->Font().Escapement = Tenths;
      cnv->Font().Orientation = Tenths;
    }
    Caption(*cnv, aXY.X, aXY.Y, color, aText);
  } catch (...) {
    cnv->Font() = Saved;
    throw;
  }
  cnv->Font() = Saved;
}

// ---- marks -------------------------------------------------------------------------------------

void TRastCanvasPainter::PaintAlignMark(const TRastView& view, TCanvas* cv, int32_t rx, int32_t ry, int32_t rW,
                                        int32_t rH, TColor acolor, TPenMode PenMode, const String& sText, bool) {
  if (!cv) return;
  // Pen width, set to 2 here and to 1 by the triangle mark, is not in the saved set.
  TSavedSettings Saved(*cv, svPenColor | svBrushColor | svFontColor | svBrushStyle);
  SetPenAndBrush(*cv, acolor, PenMode, 2, bsClear);
  // Centre and half sizes are mapped from real units to canvas pixels. For example, rW 100 maps
  // its half, 50, to sw.
  const TPoint P = RastViewControler->RealToCanvasXY(view, rx, ry);
  const int32_t sw = RastViewControler->RealToCanvasSize(view, rW / 2);
  int32_t sh = RastViewControler->RealToCanvasSize(view, rH / 2);
  // A zero height draws a circle of radius sw, and sh then takes sw so the caption offset still
  // works.
  if (rH != 0) {
    cv->Rectangle(P.X - sw, P.Y - sh, P.X + sw, P.Y + sh);
  } else {
    cv->Ellipse(P.X - sw, P.Y - sw, P.X + sw, P.Y + sw);
    sh = sw;
  }
  // Four triangles around the centre: offset 10, size 20, no caption of their own.
  PaintScreenTriMark(cv, P.X, P.Y, 10, 10, acolor, PenMode, 20, 1, String(), maRight);
  // The caption starts 2·sw right of the centre and sh below it.
  if (!sText.empty()) Caption(*cv, P.X + 2 * sw, P.Y + sh, acolor, sText);
}

void TRastCanvasPainter::PaintCircleMark(TCanvas* cv, int32_t x, int32_t y, int32_t aRad, TColor color,
                                         TPenMode PenMode, bool) {
  if (!cv) return;
  TSavedSettings Saved(*cv, svPenColor | svBrushColor | svBrushStyle);
  SetPenAndBrush(*cv, color, PenMode, 1, bsClear);
  // A hollow circle with a cross through its centre, each arm aRad long.
  cv->Ellipse(x - aRad, y - aRad, x + aRad, y + aRad);
  Line(*cv, {x - aRad, y}, {x + aRad, y});
  Line(*cv, {x, y - aRad}, {x, y + aRad});
}

void TRastCanvasPainter::PaintScreenMark(TCanvas* cv, int32_t x, int32_t y, TColor color, TPenMode PenMode, float,
                                         bool) {
  if (!cv) return;
  TSavedSettings Saved(*cv, svPenColor | svBrushColor | svBrushStyle);
  SetPenAndBrush(*cv, color, PenMode, 1, bsSolid);
  // A filled dot in the box from x-3 to x+3 and y-3 to y+3.
  cv->Ellipse(x - ScreenMarkRadius, y - ScreenMarkRadius, x + ScreenMarkRadius, y + ScreenMarkRadius);
}

void TRastCanvasPainter::PaintScreenCornerMark(TCanvas* cv, int32_t scrX, int32_t scrY, int32_t scrSize,
                                               TColor acolor, TPenMode PenMode, TCorner aCorner, bool) {
  if (!cv) return;
  TSavedSettings Saved(*cv, svPenColor | svBrushColor | svBrushStyle);
  SetPenAndBrush(*cv, acolor, PenMode, 1, bsSolid);
  // The two legs run from the right angle away from the corner the mark points into.
  const int32_t dx = aCorner == cnUpperRight || aCorner == cnLowerRight ? -scrSize : scrSize;
  const int32_t dy = aCorner == cnUpperRight || aCorner == cnUpperLeft ? scrSize : -scrSize;
  Triangle(*cv, {scrX, scrY}, {scrX + dx, scrY}, {scrX, scrY + dy});
}

void TRastCanvasPainter::PaintScreenTriMark(TCanvas* cv, int32_t scrX, int32_t scrY, int32_t offsetScrX,
                                            int32_t offsetScrY, TColor acolor, TPenMode PenMode, int32_t markDia,
                                            float aOpacity, const String& sText, TM2dAlign textAlign,
                                            bool doBeginEndScene) {
  // The four-corner form of PaintScreenTriMark1.
  const TCorners All{cnUpperRight, cnUpperLeft, cnLowerLeft, cnLowerRight};
  PaintScreenTriMark1(cv, scrX, scrY, offsetScrX, offsetScrY, markDia, acolor, PenMode, All, aOpacity, sText,
                      textAlign, doBeginEndScene);
}

void TRastCanvasPainter::PaintScreenTriMark1(TCanvas* cv, int32_t scrX, int32_t scrY, int32_t offsetScrX,
                                             int32_t offsetScrY, int32_t markPxlSize, TColor acolor,
                                             TPenMode PenMode, TCorners aCorners, float, const String& sText,
                                             TM2dAlign textAlign, bool) {
  if (!cv) return;
  TSavedSettings Saved(*cv, svPenColor | svBrushColor | svBrushStyle);
  SetPenAndBrush(*cv, acolor, PenMode, 1, bsSolid);
  // h is half the mark size; ox and oy are half the offsets. For example, size 20 with offsets 10
  // gives h 10 and ox 5.
  const int32_t m = markPxlSize, h = m / 2, ox = offsetScrX / 2, oy = offsetScrY / 2;
  // Each triangle's apex sits off the centre towards its corner; sx and sy say which way.
  struct TCornerWay {
    TCorner Corner;
    int32_t sx, sy;
  };
  // Drawing follows this order, and corners not in aCorners are skipped.
  static constexpr TCornerWay Ways[] = {
      {cnUpperRight, 1, -1}, {cnUpperLeft, -1, -1}, {cnLowerRight, 1, 1}, {cnLowerLeft, -1, 1}};
  for (const TCornerWay& W : Ways) {
    if (!aCorners.Contains(W.Corner)) continue;
    const TPoint A{scrX + W.sx * ox, scrY + W.sy * oy};
    // For example, cnUpperRight at (100,100) with the sizes above gives apex (105,95) and points
    // (125,85) and (115,75), so the apex is nearest the centre.
    Triangle(*cv, A, {A.X + W.sx * m, A.Y + W.sy * h}, {A.X + W.sx * h, A.Y + W.sy * m});
  }
  if (sText.empty()) return;
  // The text is measured in the canvas's current font before placing it.
  const int32_t tw = cv->TextWidth(sText), th = cv->TextHeight(sText);
  const int32_t tw2 = int32_t(Round(tw / 2.0));
  int32_t X = scrX, Y = scrY;
  // The text is placed around the centre with h as the gap. For example, maRight puts its left
  // edge h right of scrX with its top at scrY.
  switch (textAlign) {
    case maCentral: X = scrX - tw2, Y = scrY - int32_t(Round(th / 2.0)); break;
    case maLeft: X = scrX - tw - h, Y = scrY; break;
    case maTop: X = scrX - tw2, Y = scrY - h - th; break;
    case maRight: X = scrX + h, Y = scrY; break;
    case maBottom: X = scrX - tw2, Y = scrY + h; break;
    case maLeftTop: X = scrX - tw - h, Y = scrY - h - th; break;
    case maRightTop: X = scrX + h, Y = scrY - h - th; break;
    case maLeftBottom: X = scrX - tw - h, Y = scrY + h; break;
    case maRightBottom: X = scrX + h, Y = scrY + h; break;
  }
  Caption(*cv, X, Y, acolor, sText);
}

void TRastCanvasPainter::PaintScreenCrossMark(TCanvas* cv, TPoint scrOrgXY, const String& text, TColor acolor,
                                              TPenMode PenMode, int32_t AxisL, bool) {
  if (!cv) return;
  TSavedSettings Saved(*cv, svPenColor | svBrushColor | svBrushStyle | svPenWidth | svFontColor);
  SetPenAndBrush(*cv, acolor, PenMode, 3, bsSolid);
  const TPoint O = scrOrgXY;
  // L is the axis length, b the arrowhead length and e its half width. For example, L 40 gives b
  // 20 and e 10. The Y axis is drawn upward, towards smaller y.
  const int32_t L = AxisL, b = L / 2, e = b / 2;
  const TPoint TX{O.X + L, O.Y}, TY{O.X, O.Y - L};
  Line(*cv, O, TX);
  Line(*cv, O, TY);
  // Axes use width 3 and heads width 1. svPenWidth puts the caller's width back.
  cv->Pen().Width = 1;
  // The X head's tip is at TX, and its base is b back, spanning O.Y-e to O.Y+e.
  Triangle(*cv, TX, {TX.X - b, O.Y - e}, {TX.X - b, O.Y + e});
  Triangle(*cv, TY, {O.X - e, TY.Y + b}, {O.X + e, TY.Y + b});
  if (!text.empty()) Caption(*cv, O.X, O.Y + AxisCaptionDrop, acolor, text);
}

void TRastCanvasPainter::PaintScreenAxis(TCanvas* cv, TPoint scrOrgXY, const String& text, TColor acolor,
                                         TPenMode PenMode, int32_t AxisL, double rotDeg, float, bool) {
  if (!cv) return;
  TSavedSettings Saved(*cv, svPenColor | svBrushColor | svBrushStyle | svPenWidth | svFontColor);
  SetPenAndBrush(*cv, acolor, PenMode, 2, bsSolid);
  const TPoint O = scrOrgXY;
  // The quarters use integer division before becoming doubles. For example, AxisL 50 gives b 12
  // and e 6.
  const double L = AxisL, b = AxisL / 4, e = (AxisL / 4) / 2;
  // Only an angle of exactly 0 skips the turning.
  const bool Turn = rotDeg != 0;
  const auto TurnAbout = [&](double cx, double cy, double x, double y) {
    return Turn ? M2dManager->RotateXY_Degree(cx, cy, x, y, rotDeg) : TFPoint{x, y};
  };
  // Axis ends are turned about the origin and rounded to pixels.
  const TPoint TX = Rounded(TurnAbout(O.X, O.Y, O.X + L, O.Y));
  const TPoint TY = Rounded(TurnAbout(O.X, O.Y, O.X, O.Y - L));
  Line(*cv, O, TX);
  Line(*cv, O, TY);
  cv->Pen().Width = 1;
  const auto Head = [&](TPoint T, double x1, double y1, double x2, double y2) {
    // Head bases are laid out unturned behind the turned tip, then turned about that tip, so each
    // head lines up with its turned axis.
    Triangle(*cv, T, Rounded(TurnAbout(T.X, T.Y, x1, y1)), Rounded(TurnAbout(T.X, T.Y, x2, y2)));
  };
  Head(TX, TX.X - b, TX.Y - e, TX.X - b, TX.Y + e);
  Head(TY, TY.X - e, TY.Y + b, TY.X + e, TY.Y + b);
  // The X and Y letters are drawn at the axis tips.
  Caption(*cv, TX.X, TX.Y, acolor, u"X");
  Caption(*cv, TY.X, TY.Y, acolor, u"Y");
  if (!text.empty()) Caption(*cv, O.X, O.Y + AxisCaptionDrop, acolor, text);
}

// Create returns the single instance through TOneInstance. Stop must follow Start, and FreeAndNil
// also resets the pointer.
void StartRastCanvasPaint() { RastCanvasPainter = TRastCanvasPainter::Create(); }

void StopRastCanvasPaint() { FreeAndNil(RastCanvasPainter); }
