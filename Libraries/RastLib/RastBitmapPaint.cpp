/*
 * Draws each painter operation directly with TCanvas calls. TCallColors sets any pen or brush
 * colour given for one call and puts it back when the call ends. StartRastBitmapPaint creates the
 * single painter into RastBitmapPainter, and StopRastBitmapPaint frees it and sets the pointer
 * back to null. So every drawing call must fall between those two steps.
 */
#include "RastLib/RastBitmapPaint.h"

#include "Runtime/SysMath.h"

#include <algorithm>
#include <cmath>

TRastBitmapPainter* RastBitmapPainter = nullptr;

void TRastBitmapPainter::Init() {
  // The base Init runs first, then the unit name is registered.
  TAbstractRastBitmapPainter::Init();
  SetUnitFileName(u"RastBitmapPaint");
}

namespace {

// The colours of one call: set on construction when given, put back on destruction, so that an
// exception from the drawing leaves the canvas as the caller had it.
class TCallColors {
public:
  // Both current colours are captured, but only the ones replaced here are written back. The
  // destructor also runs while an exception unwinds.
  TCallColors(TCanvas& C, const TColor* pPenClr, const TColor* pBrushClr)
      : FCanvas(C), FPen(pPenClr != nullptr), FBrush(pBrushClr != nullptr), FPenClr(C.Pen().Color),
        FBrushClr(C.Brush().Color) {
    if (FPen) C.Pen().Color = *pPenClr;
    if (FBrush) C.Brush().Color = *pBrushClr;
  }
  ~TCallColors() {
    if (FPen) FCanvas.Pen().Color = FPenClr;
    if (FBrush) FCanvas.Brush().Color = FBrushClr;
  }
  TCallColors(const TCallColors&) = delete;
  TCallColors& operator=(const TCallColors&) = delete;

private:
  TCanvas& FCanvas;
  bool FPen, FBrush;
  TColor FPenClr, FBrushClr;
};

// The canvas takes an int32 count, so the span's size is capped at INT32_MAX.
int32_t PointCount(std::span<const TPoint> aPts) {
  return int32_t(std::min<size_t>(aPts.size(), size_t(INT32_MAX)));
}

}  // namespace

void TRastBitmapPainter::Arc(TCanvas* aCanvas, TPoint arcCXY, TPoint arcStart, TPoint arcEnd,
                             TRotateOrient arcOrient, PInteger, const TColor* pPenClr, const TColor*, bool) {
  if (!aCanvas) return;
  TCallColors Colors(*aCanvas, pPenClr, nullptr);
  const double dx = double(arcStart.X) - arcCXY.X, dy = double(arcStart.Y) - arcCXY.Y;
  // The radius is the distance from the centre to arcStart; arcEnd only gives a direction. For
  // example, centre (0,0) and start (3,4) give r = 5 and the box (-5,-5,5,5).
  const int32_t r = int32_t(Round(std::sqrt(dx * dx + dy * dy)));
  // The canvas arc always runs one way from its first point to its second. Swapping the points
  // gives the other direction.
  const TPoint First = arcOrient == oCW ? arcStart : arcEnd;
  const TPoint Second = arcOrient == oCW ? arcEnd : arcStart;
  aCanvas->Arc(arcCXY.X - r, arcCXY.Y - r, arcCXY.X + r, arcCXY.Y + r, First.X, First.Y, Second.X, Second.Y);
}

void TRastBitmapPainter::Circle(TCanvas* aCanvas, TPoint cirCXY, int32_t cirRad, TBrushStyle aBrshKind,
                                const TColor* pPenClr, const TColor* pBrushClr, bool doLockUnLock) {
  // A circle is an ellipse with equal radii, so it shares the same colour handling.
  Ellipse(aCanvas, cirCXY, cirRad, cirRad, aBrshKind, pPenClr, pBrushClr, doLockUnLock);
}

void TRastBitmapPainter::Ellipse(TCanvas* aCanvas, TPoint cirCXY, int32_t cirRadX, int32_t cirRadY, TBrushStyle,
                                 const TColor* pPenClr, const TColor* pBrushClr, bool) {
  if (!aCanvas) return;
  TCallColors Colors(*aCanvas, pPenClr, pBrushClr);
  aCanvas->Ellipse(cirCXY.X - cirRadX, cirCXY.Y - cirRadY, cirCXY.X + cirRadX, cirCXY.Y + cirRadY);
}

void TRastBitmapPainter::Ellipse1(TCanvas* aCanvas, int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom,
                                  TBrushStyle aBrshKind, const TColor* pPenClr, const TColor* pBrushClr,
                                  bool doLockUnLock) {
  // In 64 bits: the sums and differences of far-apart corners do not fit in 32.
  const TPoint C{int32_t((int64_t(aLeft) + aRight) / 2), int32_t((int64_t(aTop) + aBottom) / 2)};
  // The box is 64-bit before halving. For example, left 10 and right 21 give centre 15 and rx 5,
  // so the ellipse spans 10 to 20.
  const int32_t rx = int32_t(std::llabs(int64_t(aRight) - aLeft) / 2);
  const int32_t ry = int32_t(std::llabs(int64_t(aBottom) - aTop) / 2);
  Ellipse(aCanvas, C, rx, ry, aBrshKind, pPenClr, pBrushClr, doLockUnLock);
}

void TRastBitmapPainter::Rectangle(TCanvas* aCanvas, int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom,
                                   TBrushStyle, const TColor* pPenClr, const TColor* pBrushClr, bool) {
  if (!aCanvas) return;
  TCallColors Colors(*aCanvas, pPenClr, pBrushClr);
  aCanvas->Rectangle(aLeft, aTop, aRight, aBottom);
}

void TRastBitmapPainter::Polygon(TCanvas* aCanvas, std::span<const TPoint> aPts, TBrushStyle aBrshKind,
                                 const TColor* pPenClr, const TColor* pBrushClr, bool doLockUnLock) {
  Polygon0(aCanvas, aPts, PointCount(aPts), aBrshKind, pPenClr, pBrushClr, doLockUnLock);
}

void TRastBitmapPainter::Polygon0(TCanvas* aCanvas, std::span<const TPoint> aPts, int32_t aPtNum, TBrushStyle,
                                  const TColor* pPenClr, const TColor* pBrushClr, bool) {
  if (!aCanvas) return;
  // The count is clamped to the points that exist. For example, aPtNum 10 with 4 points draws 4,
  // and a negative count draws none.
  const int32_t n = std::clamp(aPtNum, 0, PointCount(aPts));
  TCallColors Colors(*aCanvas, pPenClr, pBrushClr);
  aCanvas->Polygon(aPts.data(), n);
}

void TRastBitmapPainter::PolyLine(TCanvas* aCanvas, std::span<const TPoint> aPts, TBrushStyle, PInteger,
                                  const TColor* pPenClr, const TColor* pBrushClr, bool) {
  if (!aCanvas) return;
  TCallColors Colors(*aCanvas, pPenClr, pBrushClr);
  aCanvas->Polyline(aPts.data(), PointCount(aPts));
}

void TRastBitmapPainter::Line(TCanvas* aCanvas, TPoint lineSXY, TPoint lineEXY, PInteger, const TColor* pPenClr,
                              const TColor*, bool) {
  if (!aCanvas) return;
  TCallColors Colors(*aCanvas, pPenClr, nullptr);
  // The canvas pen position is left at the end point afterwards. Only colours are put back.
  aCanvas->MoveTo(lineSXY.X, lineSXY.Y);
  aCanvas->LineTo(lineEXY.X, lineEXY.Y);
}

void TRastBitmapPainter::DrawText(TCanvas* aCanvas, TPoint aXY, const String& aText, TBrushStyle, const TColor* pPenClr,
                                  const TColor* pBrushClr, bool) {
  if (!aCanvas) return;
  TCallColors Colors(*aCanvas, pPenClr, pBrushClr);
  // Text is drawn at aXY in the canvas's current font.
  aCanvas->TextOut(aXY.X, aXY.Y, aText);
}

// Create returns the single instance through TOneInstance. Stop must follow Start, and FreeAndNil
// also resets the pointer.
void StartRastBitmapPaint() { RastBitmapPainter = TRastBitmapPainter::Create(); }

void StopRastBitmapPaint() { FreeAndNil(RastBitmapPainter); }
