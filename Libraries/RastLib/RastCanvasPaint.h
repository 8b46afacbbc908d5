// The canvas painter: overlay graphics on a canvas (filled and framed rectangles, ellipses,
// polygons, lines, plain and turned text) and screen marks (alignment marks placed through a
// view, circle and dot marks, corner triangles, four-triangle target marks with a label, axis
// crosses with arrowheads). Sizes are canvas pixels, y downwards.
//
// Each operation sets the pen, brush and font it needs and leaves them so, except where it says
// what it restores. Text is drawn on a transparent background. doBeginEndScene and the opacity
// arguments are accepted for callers and change nothing. A nil canvas draws nothing.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"
#include "Runtime/Types.h"
#include "Toolkit/Graphics.h"

#include <cstdint>
#include <span>

class TAbstractRastCanvasPainter : public TOneInstance<TAbstractRastCanvasPainter> {
protected:
  friend class TOneInstance<TAbstractRastCanvasPainter>;
  TAbstractRastCanvasPainter() = default;
};

class TRastCanvasPainter : public TAbstractRastCanvasPainter {
public:
  static TRastCanvasPainter* Create() { return CreateInstance<TRastCanvasPainter>(); }

  // Kept for callers; this painter never calls them.
  TRunningProgressProc FOnRunningProgress;
  TOnOutputLogInfoProc FOnOutputLogInfo;

  // ---- plain drawing ---------------------------------------------------------------------------

  // The rectangle (0, 0, cnvW, cnvH) in aColor, pen and solid brush.
  void FillCanvas(TCanvas* aCanvas, int32_t cnvW, int32_t cnvH, TColor aColor, bool doBeginEndScene = false);
  // The outline of (0, 0, w, h), hollow.
  void DrawFrame(TCanvas* cnv, int32_t w, int32_t h, TColor color, int32_t PenWidth, bool doBeginEndScene = false);
  void DrawClearRectangle(TCanvas* cnv, const TRect& aRect, TColor color, TPenStyle aPenStyle, int32_t PenWidth,
                          float aOpacity, bool doBeginEndScene = false);
  void DrawSolidRectangle(TCanvas* cnv, const TRect& aRect, TColor color, TPenStyle aPenStyle, int32_t PenWidth,
                          TPenMode aPenMode, float aOpacity, bool doBeginEndScene = false);
  // A 1-pixel outline in penClr filled with brushClr (aIsSolid is not consulted).
  void DrawEllipse(TCanvas* cnv, const TRect& aRect, TColor penClr, TColor brushClr, bool aIsSolid, float aOpacity,
                   bool doBeginEndScene = false);
  // The polygon in the canvas's current pen and brush, only for 4 or more points (a closed ring
  // repeats its first point, so fewer encloses nothing); the colours and width are not applied.
  void DrawPolygon(TCanvas* cnv, std::span<const TPoint> aPolygon, TColor penClr, TColor brushClr, bool aIsSolid,
                   int32_t PenWidth, float aOpacity, bool doBeginEndScene = false);
  // A line; the pen's width, mode and colour are put back.
  void DrawScreenLine(TCanvas* cnv, TPoint cnvXY1, TPoint cnvXY2, TColor aColor, TPenMode aPenMode,
                      int32_t aPenWidth, bool doBeginEndScene = false);
  // Text in color with its top-left corner at aXY; an empty text changes nothing.
  void DrawText(TCanvas* cnv, TPoint aXY, TColor color, const String& aText, bool doBeginEndScene = false);
  // Text in a 16-point font turned by aDegree (counter-clockwise); the canvas's font comes back
  // afterwards, also when drawing raises.
  void DrawText(TCanvas* cnv, TPoint aXY, TColor color, const String& aText, float aDegree,
                bool doBeginEndScene = false);

  // ---- marks -----------------------------------------------------------------------------------

  // A rectangle rW x rH (real units) about the real point (rx, ry), or a circle of diameter rW
  // when rH is 0, with a target mark on its centre and sText beside it.
  void PaintAlignMark(const TRastView& view, TCanvas* cv, int32_t rx, int32_t ry, int32_t rW, int32_t rH,
                      TColor acolor, TPenMode PenMode, const String& sText, bool doBeginEndScene = false);
  // A circle of radius aRad about (x, y) with its horizontal and vertical diameters.
  void PaintCircleMark(TCanvas* cv, int32_t x, int32_t y, int32_t aRad, TColor color, TPenMode PenMode,
                       bool doBeginEndScene = false);
  // A filled dot of radius 3.
  void PaintScreenMark(TCanvas* cv, int32_t x, int32_t y, TColor color, TPenMode PenMode, float aOpacity,
                       bool doBeginEndScene = false);
  // A filled right triangle with its right angle at (scrX, scrY), legs of scrSize, pointing
  // into the given corner.
  void PaintScreenCornerMark(TCanvas* cv, int32_t scrX, int32_t scrY, int32_t scrSize, TColor acolor,
                             TPenMode PenMode, TCorner aCorner, bool doBeginEndScene = false);
  // PaintScreenTriMark1 with all four corners and triangles of markDia.
  void PaintScreenTriMark(TCanvas* cv, int32_t scrX, int32_t scrY, int32_t offsetScrX, int32_t offsetScrY,
                          TColor acolor, TPenMode PenMode, int32_t markDia, float aOpacity, const String& sText,
                          TM2dAlign textAlign, bool doBeginEndScene = false);
  // One filled triangle per corner in aCorners, pointing away from (scrX, scrY), set off by half
  // the offsets; sText beside the centre as textAlign places it.
  void PaintScreenTriMark1(TCanvas* cv, int32_t scrX, int32_t scrY, int32_t offsetScrX, int32_t offsetScrY,
                           int32_t markPxlSize, TColor acolor, TPenMode PenMode, TCorners aCorners, float aOpacity,
                           const String& sText, TM2dAlign textAlign, bool doBeginEndScene = false);
  // X and Y axes of length AxisL from scrOrgXY (Y upwards) with arrowheads; text below the origin.
  void PaintScreenCrossMark(TCanvas* cv, TPoint scrOrgXY, const String& text, TColor acolor, TPenMode PenMode,
                            int32_t AxisL, bool doBeginEndScene = false);
  // The axis cross turned by rotDeg about the origin, with the letters X and Y at the tips.
  void PaintScreenAxis(TCanvas* cv, TPoint scrOrgXY, const String& text, TColor acolor, TPenMode PenMode,
                       int32_t AxisL, double rotDeg, float aOpacity, bool doBeginEndScene = false);

protected:
  friend class TOneInstance<TAbstractRastCanvasPainter>;
  TRastCanvasPainter() = default;
  void Init() override;
};

// The process's one canvas painter, from the module's start step to its stop step.
extern TRastCanvasPainter* RastCanvasPainter;

void StartRastCanvasPaint();
void StopRastCanvasPaint();
