// The bitmap painter: arcs, circles, ellipses, rectangles, polygons, polylines, lines and text
// drawn with a bitmap's canvas, in the canvas's own pen and brush or in colours given for the one
// call.
//
// Every operation takes the canvas first and, after its own arguments, optional pen and brush
// colours (nil: the canvas's current ones) and doLockUnLock. A colour given is set for the call
// and the canvas's previous colour is put back afterwards, also when drawing raises (the
// exception then reaches the caller). The brush kind, the line width pointer and doLockUnLock are
// accepted for callers and change nothing. A nil canvas draws nothing.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"
#include "Runtime/Types.h"
#include "Toolkit/Graphics.h"

#include <cstdint>
#include <span>

// The runtime's pointer to an integer, for the optional line width callers pass.
using PInteger = int32_t*;

class TAbstractRastBitmapPainter : public TOneInstance<TAbstractRastBitmapPainter> {
protected:
  friend class TOneInstance<TAbstractRastBitmapPainter>;
  TAbstractRastBitmapPainter() = default;
};

class TRastBitmapPainter : public TAbstractRastBitmapPainter {
public:
  static TRastBitmapPainter* Create() { return CreateInstance<TRastBitmapPainter>(); }

  // Kept for callers; this painter never calls them.
  TRunningProgressProc FOnRunningProgress;
  TOnOutputLogInfoProc FOnOutputLogInfo;

  // The arc of the circle about arcCXY through arcStart (radius rounded, halves to even) from the
  // ray through arcStart to the ray through arcEnd: clockwise for oCW, counter-clockwise
  // otherwise, as the canvas turns. Pen colour only.
  void Arc(TCanvas* aCanvas, TPoint arcCXY, TPoint arcStart, TPoint arcEnd, TRotateOrient arcOrient,
           PInteger plnWidth, const TColor* pPenClr = nullptr, const TColor* pBrushClr = nullptr,
           bool doLockUnLock = false);
  // The circle in (cx - r, cy - r, cx + r, cy + r).
  void Circle(TCanvas* aCanvas, TPoint cirCXY, int32_t cirRad, TBrushStyle aBrshKind, const TColor* pPenClr = nullptr,
              const TColor* pBrushClr = nullptr, bool doLockUnLock = false);
  // The ellipse in (cx - rx, cy - ry, cx + rx, cy + ry).
  void Ellipse(TCanvas* aCanvas, TPoint cirCXY, int32_t cirRadX, int32_t cirRadY, TBrushStyle aBrshKind,
               const TColor* pPenClr = nullptr, const TColor* pBrushClr = nullptr, bool doLockUnLock = false);
  // Ellipse about the box's centre with half its width and height (both rounded towards zero).
  void Ellipse1(TCanvas* aCanvas, int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom,
                TBrushStyle aBrshKind, const TColor* pPenClr = nullptr, const TColor* pBrushClr = nullptr,
                bool doLockUnLock = false);
  void Rectangle(TCanvas* aCanvas, int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom,
                 TBrushStyle aBrshKind, const TColor* pPenClr = nullptr, const TColor* pBrushClr = nullptr,
                 bool doLockUnLock = false);
  // The polygon of all the points.
  void Polygon(TCanvas* aCanvas, std::span<const TPoint> aPts, TBrushStyle aBrshKind, const TColor* pPenClr = nullptr,
               const TColor* pBrushClr = nullptr, bool doLockUnLock = false);
  // The polygon of the first aPtNum points (no more than aPts holds).
  void Polygon0(TCanvas* aCanvas, std::span<const TPoint> aPts, int32_t aPtNum, TBrushStyle aBrshKind,
                const TColor* pPenClr = nullptr, const TColor* pBrushClr = nullptr, bool doLockUnLock = false);
  void PolyLine(TCanvas* aCanvas, std::span<const TPoint> aPts, TBrushStyle aBrshKind, PInteger pLnWidth,
                const TColor* pPenClr = nullptr, const TColor* pBrushClr = nullptr, bool doLockUnLock = false);
  // Moves the pen to the start and draws to the end. Pen colour only.
  void Line(TCanvas* aCanvas, TPoint lineSXY, TPoint lineEXY, PInteger pLnWidth, const TColor* pPenClr = nullptr,
            const TColor* pBrushClr = nullptr, bool doLockUnLock = false);
  // The text with its top-left corner at aXY, in the canvas's font.
  void DrawText(TCanvas* aCanvas, TPoint aXY, const String& aText, TBrushStyle aBrshKind,
                const TColor* pPenClr = nullptr, const TColor* pBrushClr = nullptr, bool doLockUnLock = false);

protected:
  friend class TOneInstance<TAbstractRastBitmapPainter>;
  TRastBitmapPainter() = default;
  void Init() override;
};

// The process's one bitmap painter, from the module's start step to its stop step.
extern TRastBitmapPainter* RastBitmapPainter;

void StartRastBitmapPaint();
void StopRastBitmapPaint();
