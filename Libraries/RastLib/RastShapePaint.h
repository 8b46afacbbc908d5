// The software rasteriser: pixels, thin and thick lines, polylines, polygon outlines and filled
// polygons, rectangles and ellipses written straight into pixel memory of any pixel size and
// either row order, and the colour sums of the pixels inside a polygon.
//
// The pixel canvas is the last six arguments of every drawing operation: the row that lies first
// in memory, the distance between rows in bytes, the width and height in pixels, the bytes per
// pixel and whether rows are stored bottom-up. Image row 0 is the top row. A colour is written as
// its lowest bytes, least significant first (so B, G, R pixels take 0x00RRGGBB). Coordinates are
// integer pixels; point lists are read from startID for pointNum points and are never written.
// Whatever lies off the canvas is not drawn; a canvas without memory or without pixels draws
// nothing. Nothing here raises; the work arrays are shared, so one call runs at a time.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"
#include "Runtime/Types.h"

#include <cstdint>
#include <span>
#include <vector>

class TAbstractRastShapePainter : public TOneInstance<TAbstractRastShapePainter> {
public:
  // Declared for derived painters and implemented by none: calling one raises EAbstractError.
  virtual void RastShapPainterProc(int32_t x);
  virtual bool RastShapPainterFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractRastShapePainter>;
  TAbstractRastShapePainter() = default;
};

class TRastShapePainter : public TAbstractRastShapePainter {
public:
  static TRastShapePainter* Create() { return CreateInstance<TRastShapePainter>(); }

  int32_t mRastShapPainter = 0;  // kept for callers; read by nothing here
  // The polygon fill also fills the row of a flat (or one-row) edge between its two ends.
  bool FFixPolygonGap = true;

  // Sets one pixel; nothing off the canvas.
  void SetPixel(int32_t aX, int32_t aY, int32_t aColor, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
                int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard);
  // A pen width up to 1: the pixels from the start towards the end, the end pixel left out (a
  // segment of length 0 writes nothing). Wider: the stroke outline with round, square extended
  // or square flat ends, filled in the pen colour (leShape draws nothing).
  void Line(int32_t lineSX, int32_t lineSY, int32_t lineEX, int32_t lineEY, int32_t aPenWidth, int32_t aPenColor,
            uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, int32_t cBytesPerPixel,
            LongBool cnvDIBUpWard, TLineEndType aLineEndType);
  // The pointNum - 1 segments of the points (at least 2). Thin segments as thin lines, except
  // that a segment of length 0 writes its start pixel; wider ones as thick lines with round ends
  // when aLineHeight is 0 and square extended ends otherwise.
  void PolyLine(std::span<const TPoint> aPolyLine, int32_t startID, int32_t pointNum, int32_t aPenWidth,
                int32_t aPenColor, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                int32_t cBytesPerPixel, LongBool cnvDIBUpWard, int32_t aLineHeight);
  // Every edge of the polygon as a thin line, the closing one from the last point to the first
  // included.
  void Polygon_Outline(std::span<const TPoint> aPolygon, int32_t startID, int32_t pointNum, int32_t aPenColor,
                       uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                       int32_t cBytesPerPixel, LongBool cnvDIBUpWard);
  // Solid: the scan-line fill in the brush colour (the outline is not drawn over it): each row
  // between pairs of edge crossings, plus the row of every flat edge; a polygon
  // whose box on the canvas is one column or one row becomes a thin line in the pen colour.
  // Not solid: the outline in the pen colour. At least 3 points.
  void Polygon(std::span<const TPoint> aPolygon, int32_t startID, int32_t pointNum, int32_t aPenWidth,
               int32_t aPenColor, int32_t aBrushColor, bool isSolid, uint8_t* CnvScan0, int32_t cnvRowBytes,
               int32_t CnvWidth, int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard);
  // A pen border of aPenWidth centred on the corners' box, the inside in the brush colour.
  void Rectangle(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom, int32_t aPenWidth, int32_t aPenColor,
                 int32_t aBrushColor, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                 int32_t cBytesPerPixel, LongBool cnvDIBUpWard);
  // The ellipse in the corners' box with a pen ring of aPenWidth, the inside in the brush colour
  // when isSolid (untouched otherwise). A box without width or height sets the pixel (aLeft, aTop).
  void Ellipse(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom, int32_t aPenWidth, int32_t aPenColor,
               int32_t aBrushColor, bool isSolid, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
               int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard);
  // Sums the first three bytes of every pixel the solid fill of the polygon would paint (first
  // byte into totalB, second into totalG, third into totalR) and counts them, in 64 bits. Needs
  // at least 3 points and 3 bytes per pixel. True when a pixel was counted.
  LongBool Get_PolygonAverageColor(uint64_t& totalR, uint64_t& totalG, uint64_t& totalB, uint64_t& totalPixelNum,
                                   std::span<const TPoint> aPolygon, int32_t startID, int32_t pointNum,
                                   uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                                   int32_t cBytesPerPixel, LongBool cnvDIBUpWard);
  // Moves every edge of the polygon (at least 3 points) sideways by aOffset, to the right of its
  // direction for a positive offset, and joins neighbouring moved edges at their crossing, or by
  // both ends where they do not cross. The points go to nPolygon from index 0 and their count to
  // npointNum; when nPolygon cannot hold them all, nothing is written and npointNum is 0.
  void PolygonBuffer(std::span<const TPoint> aPolygon, int32_t pointNum, int32_t aOffset, std::span<TPoint> nPolygon,
                     int32_t& npointNum);

protected:
  friend class TOneInstance<TAbstractRastShapePainter>;
  TRastShapePainter() = default;
  void Init() override;

private:
  // An edge from its lower end (smaller Y) to its upper end: X step and height (|dy|).
  struct TEdge {
    int32_t LowX, LowY, HighY;
    int64_t DX, Height;
    bool Active;
  };
  // Work arrays, grown to the largest polygon or ellipse seen and kept.
  std::vector<TEdge> FEdges;
  struct TSpan {
    int32_t X0, X1;
  };
  std::vector<int32_t> FCrossings;
  std::vector<TSpan> FSpans;
  std::vector<int32_t> FOrder, FActive;  // edges by first row; edges spanning the current row
  std::vector<TPoint> FOutline;
  std::vector<int32_t> FSpanLeft, FSpanRight;

  template <class SpanFn>
  int ScanPolygon(std::span<const TPoint> aPolygon, int32_t startID, int32_t pointNum, int32_t CnvWidth,
                  int32_t CnvHeight, TRect& Box, SpanFn&& OnSpan);
  void ThickLine(int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t aPenWidth, int32_t aPenColor,
                 uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, int32_t cBytesPerPixel,
                 LongBool cnvDIBUpWard, TLineEndType aLineEndType);
};

// The process's one shape painter, from the module's start step to its stop step.
extern TRastShapePainter* RastShapePainter;

void StartRastShapePaint();
void StopRastShapePaint();
