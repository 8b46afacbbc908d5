/*
 * The rasteriser behind the header's drawing calls. Each drawing method wraps its six canvas
 * arguments in a TPixelCanvas, returns when Valid fails, and writes through Put or Span. Thin
 * strokes go through ThinSegment, which clips and then walks the segment with an error term. A
 * thick line becomes an integer outline in FOutline that Polygon fills. Polygon and
 * Get_PolygonAverageColor share ScanPolygon, which hands each row's merged spans to a callback
 * that either paints them or sums them. The work vectors are members reused by every call, so one
 * painter must not run two calls at once.
 */
#include "RastLib/RastShapePaint.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// Set by StartRastShapePaint and released by StopRastShapePaint.
TRastShapePainter* RastShapePainter = nullptr;

void TAbstractRastShapePainter::RastShapPainterProc(int32_t) { AbstractError(); }
bool TAbstractRastShapePainter::RastShapPainterFunc(int32_t) { AbstractError(); }

// The base Init runs first; FFixPolygonGap is then set on, the same as its declared default.
void TRastShapePainter::Init() {
  TAbstractRastShapePainter::Init();
  SetUnitFileName(u"RastShapePaint");
  FFixPolygonGap = true;
}

namespace {

// Largest chord height, in pixels, of the arcs of round line ends.
constexpr double RoundEndChordHeight = 0.25;
// Fewest segments of a full circle of a round line end.
constexpr int MinCircleSegments = 8;
// Tolerance of the crossing test of neighbouring moved edges.
constexpr double IntersectionTolerance = 1e-8;

// The six canvas arguments, checked once, with the row and pixel arithmetic in 64 bits.
class TPixelCanvas {
public:
  // Only stores the arguments; nothing is checked until Valid. Any non-zero LongBool becomes true
  // in FUpWard.
  TPixelCanvas(uint8_t* Scan0, int32_t RowBytes, int32_t Width, int32_t Height, int32_t BytesPerPixel,
               LongBool UpWard)
      : FScan0(Scan0), FRowBytes(RowBytes), FWidth(Width), FHeight(Height), FBpp(BytesPerPixel), FUpWard(UpWard) {}

  // The row distance is not checked, so a negative FRowBytes steps backwards through memory from
  // FScan0.
  bool Valid() const { return FScan0 && FWidth > 0 && FHeight > 0 && FBpp > 0; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t BytesPerPixel() const { return FBpp; }

  // Bottom-up storage maps image row y to memory row Height - 1 - y (Height 10, y 0 gives memory
  // row 9). The product is taken in 64 bits so large images do not overflow 32 bits.
  uint8_t* Row(int32_t y) const {
    const int64_t MemRow = FUpWard ? int64_t(FHeight) - 1 - y : y;
    return FScan0 + MemRow * FRowBytes;
  }
  // No bounds check here; every caller clips or tests the coordinates first.
  uint8_t* Pixel(int32_t x, int32_t y) const { return Row(y) + int64_t(x) * FBpp; }

  void Put(int32_t x, int32_t y, int32_t Color) const { PutAt(Pixel(x, y), Color); }
  // Writes the lowest min(FBpp, 4) bytes, least significant first. With 3 bytes per pixel,
  // 0x00RRGGBB stores BB, GG, RR. Bytes past the fourth of a wider pixel are left as they were.
  void PutAt(uint8_t* p, int32_t Color) const {
    const auto c = static_cast<uint32_t>(Color);
    const uint8_t Bytes[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
    std::memcpy(p, Bytes, static_cast<size_t>(std::min(FBpp, 4)));
  }
  // Pixels x0..x1 of row y, both included, clipped to the canvas.
  void Span(int32_t y, int64_t x0, int64_t x1, int32_t Color) const {
    if (y < 0 || y >= FHeight) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, FWidth - 1);
    if (x0 > x1) return;
    uint8_t* p = Pixel(static_cast<int32_t>(x0), y);
    if (FBpp == 1) {
      std::memset(p, static_cast<uint8_t>(Color), static_cast<size_t>(x1 - x0 + 1));
      return;
    }
    for (int64_t x = x0; x <= x1; ++x, p += FBpp) PutAt(p, Color);
  }

private:
  uint8_t* FScan0;
  int32_t FRowBytes, FWidth, FHeight, FBpp;
  bool FUpWard;
};

// Rounds with the runtime's Round and narrows the result to 32 bits.
int32_t RoundToInt(long double v) { return static_cast<int32_t>(Round(v)); }

// Where the edge from (x0, y0) to (x0 + dx, y0 + dy), dy > 0, crosses row y: x0 + (y - y0) * dx / dy
// rounded to the nearest integer, halves to even. Worked out exactly in integers, so that an edge
// gives the same crossing whichever of its ends comes first in the polygon (in floating point a
// crossing that lies exactly half way can round either way); 80-bit floating point only where the
// product would not fit 64 bits.
int32_t EdgeCrossing(int64_t x0, int64_t y0, int64_t dx, int64_t dy, int64_t y) {
  int64_t Num;
  // When (y - y0) * dx overflows, the crossing comes from the floating-point formula, and a
  // half-way case then follows Round rather than the even rule below.
  if (__builtin_mul_overflow(y - y0, dx, &Num)) return RoundToInt(x0 + static_cast<long double>(y - y0) * dx / dy);
  int64_t q = Num / dy, r = Num % dy;
  // Example: x0 0, dx -3, dy 2, y - y0 1 gives Num -3, truncated q -1 and r -1, which becomes q -2
  // and r 1.
  if (r < 0) --q, r += dy;  // floor division
  int64_t x = x0 + q;
  if (2 * r > dy || (2 * r == dy && (x & 1) != 0)) ++x;
  // Clamped, because x0 + q can leave the 32-bit range on the overflow-free path.
  return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

// Clips the segment to the canvas and walks it: major-axis steps with an error term, the end
// pixel left out. With WriteZeroLength a segment of length 0 writes its one pixel.
void ThinSegment(const TPixelCanvas& Cnv, int32_t sX, int32_t sY, int32_t eX, int32_t eY, int32_t Color,
                 bool WriteZeroLength) {
  // A false result means the segment misses the canvas. The walk then uses the coordinates as they
  // stand after the call.
  if (!M2dManager->ClipRect_Integer(0, 0, Cnv.Width() - 1, Cnv.Height() - 1, sX, sY, eX, eY)) return;
  const int64_t x0 = sX, y0 = sY, x1 = eX, y1 = eY;
  const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const bool XMajor = dx >= dy;
  const int64_t Major = XMajor ? dx : dy, Minor = XMajor ? dy : dx;
  if (Major == 0) {
    if (WriteZeroLength) Cnv.Put(static_cast<int32_t>(x0), static_cast<int32_t>(y0), Color);
    return;
  }
  // e starts at half the major length, so each minor step falls mid-way along its run. Example
  // (0,0) to (4,1): Major 4, Minor 1, pixels (0,0), (1,0), (2,1), (3,1); the end (4,1) is not
  // written.
  int64_t e = Major / 2, x = x0, y = y0;
  for (int64_t i = 0; i < Major; ++i) {
    Cnv.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), Color);
    e += Minor;
    if (e >= Major) {
      if (XMajor) y += sy; else x += sx;
      e -= Major;
    }
    if (XMajor) x += sx; else y += sy;
  }
}

// The sum is taken in 64 bits so startID + pointNum cannot overflow. A pointNum of 0 passes.
bool RangeValid(std::span<const TPoint> Pts, int32_t startID, int32_t pointNum) {
  return startID >= 0 && pointNum >= 0 && int64_t(startID) + pointNum <= static_cast<int64_t>(Pts.size());
}

}  // namespace

void TRastShapePainter::SetPixel(int32_t aX, int32_t aY, int32_t aColor, uint8_t* CnvScan0, int32_t cnvRowBytes,
                                 int32_t CnvWidth, int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard) {
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  // Put has no bounds check of its own, so this test is what keeps the write on the canvas.
  if (!Cnv.Valid() || aX < 0 || aX >= CnvWidth || aY < 0 || aY >= CnvHeight) return;
  Cnv.Put(aX, aY, aColor);
}

void TRastShapePainter::Line(int32_t lineSX, int32_t lineSY, int32_t lineEX, int32_t lineEY, int32_t aPenWidth,
                             int32_t aPenColor, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
                             int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard,
                             TLineEndType aLineEndType) {
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  if (!Cnv.Valid()) return;
  // Pen widths of 2 and up go to the stroke outline. Widths 1, 0 and negative widths all draw the
  // thin line.
  if (aPenWidth >= 2) {
    ThickLine(lineSX, lineSY, lineEX, lineEY, aPenWidth, aPenColor, CnvScan0, cnvRowBytes, CnvWidth, CnvHeight,
              cBytesPerPixel, cnvDIBUpWard, aLineEndType);
    return;
  }
  // A cheap rejection before clipping: both ends off the same side. A segment that passes near a
  // corner still goes to the clip.
  if ((lineSX < 0 && lineEX < 0) || (lineSX >= CnvWidth && lineEX >= CnvWidth) || (lineSY < 0 && lineEY < 0) ||
      (lineSY >= CnvHeight && lineEY >= CnvHeight))
    return;
  ThinSegment(Cnv, lineSX, lineSY, lineEX, lineEY, aPenColor, false);
}

void TRastShapePainter::ThickLine(int32_t sx, int32_t sy, int32_t ex, int32_t ey, int32_t aPenWidth,
                                  int32_t aPenColor, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
                                  int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard,
                                  TLineEndType aLineEndType) {
  // r is half the pen width, for example 2.5 for a pen of 5.
  if (aLineEndType == leShape) return;
  const long double r = aPenWidth / 2.0L;
  const long double dx = static_cast<long double>(ex) - sx, dy = static_cast<long double>(ey) - sy;
  const bool Point = dx == 0 && dy == 0;
  std::vector<TFPoint> Outline;
  auto Add = [&](long double x, long double y) {
    Outline.push_back({static_cast<double>(x), static_cast<double>(y)});
  };
  if (aLineEndType == leRound) {
    // Half circles about both ends, joined by the two sides.
    const long double Step = 2 * std::acos(std::max(0.0L, 1 - RoundEndChordHeight / r));
    int Segments = std::max(MinCircleSegments, static_cast<int>(std::ceil(2 * std::numbers::pi_v<long double> / Step)));
    // Made even so that each end takes exactly half of the circle.
    Segments += Segments % 2;
    const int Half = Segments / 2;
    // With a zero-length line both half circles share one centre and make a full circle.
    const long double Dir = Point ? 0 : std::atan2(dy, dx);
    // From the right side at the end, round the end, to the left side, back round the start.
    for (int End = 0; End < 2; ++End) {
      const long double cx = End == 0 ? ex : sx, cy = End == 0 ? ey : sy;
      const long double a0 = Dir - std::numbers::pi_v<long double> / 2 + End * std::numbers::pi_v<long double>;
      // Each end adds Half + 1 points, from Dir - pi/2 to Dir + pi/2 at the end and the opposite
      // half at the start. With Half 4 the outline has 10 points.
      for (int k = 0; k <= Half; ++k) {
        const long double a = a0 + k * std::numbers::pi_v<long double> / Half;
        Add(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    }
  } else {
    if (Point) {
      // A point with extended square ends becomes a square one pen wide centred on it.
      if (aLineEndType == leSqrFlat) return;
      Add(sx - r, sy - r), Add(sx + r, sy - r), Add(sx + r, sy + r), Add(sx - r, sy + r);
    } else {
      const long double len = std::sqrt(dx * dx + dy * dy);
      // The right-hand normal (y-up frame), half a pen wide.
      const long double nx = dy / len * r, ny = -dx / len * r;
      // Only leSqrExtend pushes both ends outward by half a pen along the line. Example (0,0) to
      // (10,0), pen 4: corners (-2,-2), (12,-2), (12,2), (-2,2).
      const long double ux = aLineEndType == leSqrExtend ? dx / len * r : 0;
      const long double uy = aLineEndType == leSqrExtend ? dy / len * r : 0;
      Add(sx - ux + nx, sy - uy + ny), Add(ex + ux + nx, ey + uy + ny);
      Add(ex + ux - nx, ey + uy - ny), Add(sx - ux - nx, sy - uy - ny);
    }
  }
  FOutline.clear();
  // Rounds to pixels and drops a point equal to the one before it. The last and the first points
  // are not compared.
  for (const TFPoint& P : Outline) {
    const TPoint Q{RoundToInt(P.X), RoundToInt(P.Y)};
    if (FOutline.empty() || !(FOutline.back() == Q)) FOutline.push_back(Q);
  }
  // Filled solid with the pen colour as both pen and brush. Polygon checks the canvas again and
  // draws nothing when fewer than 3 points remain.
  Polygon(FOutline, 0, static_cast<int32_t>(FOutline.size()), 1, aPenColor, aPenColor, true, CnvScan0, cnvRowBytes,
          CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
}

void TRastShapePainter::PolyLine(std::span<const TPoint> aPolyLine, int32_t startID, int32_t pointNum,
                                 int32_t aPenWidth, int32_t aPenColor, uint8_t* CnvScan0, int32_t cnvRowBytes,
                                 int32_t CnvWidth, int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard,
                                 int32_t aLineHeight) {
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  if (!Cnv.Valid() || pointNum < 2 || !RangeValid(aPolyLine, startID, pointNum)) return;
  const TPoint* P = aPolyLine.data() + startID;
  // Each segment is drawn on its own. A thin segment leaves out its end pixel, which the next
  // segment writes as its start, so only the last point of the line stays unwritten.
  for (int32_t i = 0; i + 1 < pointNum; ++i) {
    if (aPenWidth < 2)
      ThinSegment(Cnv, P[i].X, P[i].Y, P[i + 1].X, P[i + 1].Y, aPenColor, true);
    else
      ThickLine(P[i].X, P[i].Y, P[i + 1].X, P[i + 1].Y, aPenWidth, aPenColor, CnvScan0, cnvRowBytes, CnvWidth,
                CnvHeight, cBytesPerPixel, cnvDIBUpWard, aLineHeight == 0 ? leRound : leSqrExtend);
  }
}

void TRastShapePainter::Polygon_Outline(std::span<const TPoint> aPolygon, int32_t startID, int32_t pointNum,
                                        int32_t aPenColor, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
                                        int32_t CnvHeight, int32_t cBytesPerPixel, LongBool cnvDIBUpWard) {
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  // One point gives one zero-length segment, which writes nothing. Two points give A to B and B to
  // A, which between them write every pixel of the segment.
  if (!Cnv.Valid() || pointNum < 1 || !RangeValid(aPolygon, startID, pointNum)) return;
  const TPoint* P = aPolygon.data() + startID;
  for (int32_t i = 0; i < pointNum; ++i) {
    const TPoint& B = i + 1 < pointNum ? P[i + 1] : P[0];  // the last edge closes the outline
    ThinSegment(Cnv, P[i].X, P[i].Y, B.X, B.Y, aPenColor, false);
  }
}

// The rows of the solid fill: edge tables from the points, crossings per row, pairs of crossings
// as spans. Returns 0 when nothing is filled, 1 when the box on the canvas is one column or one
// row (Box then holds it), 2 after the spans were handed to OnSpan(y, x0, x1).
template <class SpanFn>
int TRastShapePainter::ScanPolygon(std::span<const TPoint> aPolygon, int32_t startID, int32_t pointNum,
                                   int32_t CnvWidth, int32_t CnvHeight, TRect& Box, SpanFn&& OnSpan) {
  // Fewer than 3 points, or a range outside the span, fills nothing.
  if (pointNum <= 2 || !RangeValid(aPolygon, startID, pointNum)) return 0;
  const TPoint* P = aPolygon.data() + startID;
  int32_t MinX = P[0].X, MaxX = P[0].X, MinY = P[0].Y, MaxY = P[0].Y;
  for (int32_t i = 1; i < pointNum; ++i) {
    MinX = std::min(MinX, P[i].X), MaxX = std::max(MaxX, P[i].X);
    MinY = std::min(MinY, P[i].Y), MaxY = std::max(MaxY, P[i].Y);
  }
  MinX = std::max(MinX, 0), MinY = std::max(MinY, 0);
  MaxX = std::min(MaxX, CnvWidth - 1), MaxY = std::min(MaxY, CnvHeight - 1);
  if (MinX > MaxX || MinY > MaxY) return 0;  // wholly off the canvas
  Box = {MinX, MinY, MaxX, MaxY};
  // Polygon then draws the box from corner to corner as a thin line, so the pixel at Right, Bottom
  // stays unwritten.
  if (MinX == MaxX || MinY == MaxY) return 1;

  // The vectors only grow, and sized by pointNum they cannot overflow on any row.
  if (FEdges.size() < static_cast<size_t>(pointNum)) FEdges.resize(static_cast<size_t>(pointNum));
  // Each edge gives at most one crossing or one flat span in a row.
  if (FCrossings.size() < static_cast<size_t>(pointNum)) FCrossings.resize(static_cast<size_t>(pointNum));
  if (FSpans.size() < static_cast<size_t>(pointNum)) FSpans.resize(static_cast<size_t>(pointNum));
  for (int32_t i = 0; i < pointNum; ++i) {
    // Edge i runs from the previous point, wrapping to the last one for i 0, to point i. When the
    // Y values are equal, A is taken as the lower end.
    const TPoint& A = P[i == 0 ? pointNum - 1 : i - 1];
    const TPoint& B = P[i];
    TEdge& E = FEdges[static_cast<size_t>(i)];
    const int64_t dy = int64_t(A.Y) - B.Y;
    const TPoint& Low = A.Y <= B.Y ? A : B;
    const TPoint& High = A.Y <= B.Y ? B : A;
    E.LowX = Low.X;
    E.LowY = Low.Y;
    E.HighY = High.Y;
    E.DX = int64_t(High.X) - Low.X;
    E.Height = std::llabs(dy);
    // An edge wholly above or below the box's rows never joins the scan.
    E.Active = !(E.HighY < MinY || E.LowY > MaxY);
  }
  // The edges in the order their rows begin; each row looks only at the edges spanning it.
  FOrder.clear();
  for (int32_t i = 0; i < pointNum; ++i)
    if (FEdges[static_cast<size_t>(i)].Active) FOrder.push_back(i);
  // Ordered by first row, so one pointer, Next, admits edges as y rises. An edge that starts above
  // MinY joins on the first row.
  std::sort(FOrder.begin(), FOrder.end(), [this](int32_t a, int32_t b) {
    return FEdges[static_cast<size_t>(a)].LowY < FEdges[static_cast<size_t>(b)].LowY;
  });
  FActive.clear();
  size_t Next = 0;
  for (int32_t y = MinY; y <= MaxY; ++y) {
    while (Next < FOrder.size() && FEdges[static_cast<size_t>(FOrder[Next])].LowY <= y) FActive.push_back(FOrder[Next++]);
    size_t n = 0, Flat = 0;
    for (size_t k = 0; k < FActive.size();) {
      const int32_t i = FActive[k];
      const TEdge& E = FEdges[static_cast<size_t>(i)];
      // Removed by swapping in the last entry; the order in FActive does not matter because the
      // crossings are sorted.
      if (E.HighY < y) {  // done with: drop it
        FActive[k] = FActive.back();
        FActive.pop_back();
        continue;
      }
      ++k;
      const TPoint& B = P[i];
      // An edge crosses rows LowY < y <= HighY. A vertex passed monotonically counts once. A local
      // minimum counts no times, and a local maximum counts twice, which pairs into a one-pixel
      // span. A flat edge, whose LowY equals its HighY, never crosses.
      if (E.LowY < y) {
        FCrossings[n++] = EdgeCrossing(E.LowX, E.LowY, E.DX, E.Height, y);
      } else if (FFixPolygonGap && E.Height < 2) {  // y is the edge's lower Y
        const int32_t PrevX = P[i == 0 ? pointNum - 1 : i - 1].X;
        FSpans[Flat++] = {std::min(PrevX, B.X), std::max(PrevX, B.X)};
      }
    }
    // Pairs of crossings are spans; so are the rows of flat edges, painted besides the pairs
    // (as extra crossings they would pair up wrongly on a row the other edges cross too).
    std::sort(FCrossings.begin(), FCrossings.begin() + static_cast<std::ptrdiff_t>(n));
    // Sorted crossings pair as even-odd spans. With an odd count, the last crossing has no partner
    // and is not used.
    for (size_t k = 0; k + 1 < n; k += 2) FSpans[Flat++] = {FCrossings[k], FCrossings[k + 1]};
    if (Flat == 0) continue;
    std::sort(FSpans.begin(), FSpans.begin() + static_cast<std::ptrdiff_t>(Flat),
              [](const TSpan& a, const TSpan& b) { return a.X0 < b.X0; });
    // Merged, and clipped to the box: a span wholly off it paints nothing.
    TSpan Cur{0, -1};
    bool Open = false;
    for (size_t k = 0; k < Flat; ++k) {
      const TSpan S = FSpans[k];
      if (S.X1 < MinX || S.X0 > MaxX) continue;
      // Overlapping or touching spans merge. [2,5], [6,8] and [10,12] paint as [2,8] and [10,12].
      if (Open && S.X0 <= Cur.X1 + 1) {
        Cur.X1 = std::max(Cur.X1, S.X1);
        continue;
      }
      if (Open) OnSpan(y, std::max(Cur.X0, MinX), std::min(Cur.X1, MaxX));
      Cur = S, Open = true;
    }
    if (Open) OnSpan(y, std::max(Cur.X0, MinX), std::min(Cur.X1, MaxX));
  }
  // 2 is returned even when no row produced a span.
  return 2;
}

void TRastShapePainter::Polygon(std::span<const TPoint> aPolygon, int32_t startID, int32_t pointNum,
                                int32_t /*aPenWidth*/, int32_t aPenColor, int32_t aBrushColor, bool isSolid,
                                uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                                int32_t cBytesPerPixel, LongBool cnvDIBUpWard) {
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  if (!Cnv.Valid() || pointNum <= 2) return;
  if (!isSolid) {
    Polygon_Outline(aPolygon, startID, pointNum, aPenColor, CnvScan0, cnvRowBytes, CnvWidth, CnvHeight,
                    cBytesPerPixel, cnvDIBUpWard);
    return;
  }
  TRect Box{};
  const int Result = ScanPolygon(aPolygon, startID, pointNum, CnvWidth, CnvHeight, Box,
                                 [&](int32_t y, int32_t x0, int32_t x1) { Cnv.Span(y, x0, x1, aBrushColor); });
  // Only result 1 fills Box, and only then is the pen colour used for a solid polygon.
  if (Result == 1) ThinSegment(Cnv, Box.Left, Box.Top, Box.Right, Box.Bottom, aPenColor, false);
}

LongBool TRastShapePainter::Get_PolygonAverageColor(uint64_t& totalR, uint64_t& totalG, uint64_t& totalB,
                                                    uint64_t& totalPixelNum, std::span<const TPoint> aPolygon,
                                                    int32_t startID, int32_t pointNum, uint8_t* CnvScan0,
                                                    int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                                                    int32_t cBytesPerPixel, LongBool cnvDIBUpWard) {
  totalR = totalG = totalB = totalPixelNum = 0;
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  // The first three bytes are read as B, G, R at offsets 0, 1, 2.
  if (!Cnv.Valid() || pointNum < 3 || cBytesPerPixel < 3) return false;
  uint64_t R = 0, G = 0, B = 0, Count = 0;
  TRect Box{};
  // A result of 1, a box one column or one row wide, calls the callback for nothing, so the count
  // stays 0 and the result is False.
  ScanPolygon(aPolygon, startID, pointNum, CnvWidth, CnvHeight, Box, [&](int32_t y, int32_t x0, int32_t x1) {
    const uint8_t* p = Cnv.Pixel(x0, y);
    for (int32_t x = x0; x <= x1; ++x, p += cBytesPerPixel) B += p[0], G += p[1], R += p[2];
    Count += static_cast<uint64_t>(x1 - x0 + 1);
  });
  totalR = R, totalG = G, totalB = B, totalPixelNum = Count;
  return Count > 0;
}

void TRastShapePainter::Rectangle(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom, int32_t aPenWidth,
                                  int32_t aPenColor, int32_t aBrushColor, uint8_t* CnvScan0, int32_t cnvRowBytes,
                                  int32_t CnvWidth, int32_t CnvHeight, int32_t cBytesPerPixel,
                                  LongBool cnvDIBUpWard) {
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  if (!Cnv.Valid()) return;
  // The pen band starts h before the corners and the inside starts Pen further in. Example L 10, R
  // 20, pen 3: h 1, pen on columns 9 to 11 and 19 to 21, brush on 12 to 18.
  const int64_t Pen = std::max(aPenWidth, 1), h = Pen / 2;
  const int64_t L = std::min(aLeft, aRight), R = std::max(aLeft, aRight);
  const int64_t T = std::min(aTop, aBottom), B = std::max(aTop, aBottom);
  const int64_t OL = L - h, OT = T - h, OR = R + h, OB = B + h;
  const int64_t IL = std::max<int64_t>(OL + Pen, 0), IT = std::max<int64_t>(OT + Pen, 0);
  const int64_t IR = std::min<int64_t>(OR - Pen, CnvWidth - 1), IB = std::min<int64_t>(OB - Pen, CnvHeight - 1);
  const int64_t y0 = std::max<int64_t>(OT, 0), y1 = std::min<int64_t>(OB, CnvHeight - 1);
  for (int64_t y = y0; y <= y1; ++y) {
    const auto Row = static_cast<int32_t>(y);
    // Rows above or below the inside, and every row when the inside is empty because IL > IR, are
    // wholly pen. Unlike Ellipse, the inside is always painted in the brush colour.
    if (y < IT || y > IB || IL > IR) {
      Cnv.Span(Row, OL, OR, aPenColor);
    } else {
      Cnv.Span(Row, OL, IL - 1, aPenColor);
      Cnv.Span(Row, IL, IR, aBrushColor);
      Cnv.Span(Row, IR + 1, OR, aPenColor);
    }
  }
}

void TRastShapePainter::Ellipse(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom, int32_t aPenWidth,
                                int32_t aPenColor, int32_t aBrushColor, bool isSolid, uint8_t* CnvScan0,
                                int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, int32_t cBytesPerPixel,
                                LongBool cnvDIBUpWard) {
  const TPixelCanvas Cnv(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
  if (!Cnv.Valid()) return;
  // The pixel is set in the pen colour even when the box has height or width on its other axis.
  if (aLeft == aRight || aTop == aBottom) {
    SetPixel(aLeft, aTop, aPenColor, CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cBytesPerPixel, cnvDIBUpWard);
    return;
  }
  const int64_t L = std::min(aLeft, aRight), R = std::max(aLeft, aRight);
  const int64_t T = std::min(aTop, aBottom), B = std::max(aTop, aBottom);
  const int64_t Pen = std::max(aPenWidth, 1), h = Pen / 2;
  const int64_t cx = (L + R) / 2, cy = (T + B) / 2;
  // The radii are half the box plus h. Example L 0, R 9, pen 1: cx 4, rx 5.
  const int64_t rx = (R - L + 1) / 2 + h, ry = (B - T + 1) / 2 + h;
  // Kept at least 1 so that Ry2 can divide in HalfWidth and the radii of a thin ring stay usable.
  auto Squared = [](int64_t v) { return std::max<long double>(static_cast<long double>(v) * v, 1); };
  const long double rx2 = Squared(rx), ry2 = Squared(ry);
  const long double irx2 = Squared(rx - Pen), iry2 = Squared(ry - Pen);
  // Solves x^2/Rx2 + d^2/Ry2 = 1 for the row. Rows past the radius give 0. Example rx 5, ry 5, d
  // 3: sqrt((16/25) * 25) = 4.
  auto HalfWidth = [&](int64_t y, long double Rx2, long double Ry2) {
    const long double d = static_cast<long double>(y - cy);
    const long double q = std::min<long double>(d * d / Ry2, 1);
    return Round(std::sqrt((1 - q) * Rx2));
  };
  const int64_t y0 = std::max<int64_t>(0, T - h), y1 = std::min<int64_t>(CnvHeight - 1, B + h);
  if (y0 > y1) return;
  const auto Rows = static_cast<size_t>(y1 - y0 + 1);
  // Both arrays are always grown together, so checking the left one covers both.
  if (FSpanLeft.size() < Rows) FSpanLeft.resize(Rows), FSpanRight.resize(Rows);
  const int64_t MaxX = CnvWidth - 1;
  for (size_t i = 0; i < Rows; ++i) {
    const int64_t hw = HalfWidth(y0 + static_cast<int64_t>(i), rx2, ry2);
    // Clamped to one pixel beyond either side of the canvas, so the 32-bit cast holds while spans
    // off the canvas still keep their order.
    FSpanLeft[i] = static_cast<int32_t>(std::clamp<int64_t>(cx - hw, -1, MaxX + 1));
    FSpanRight[i] = static_cast<int32_t>(std::clamp<int64_t>(cx + hw, -1, MaxX + 1));
  }
  // Steep sides: widen each span half way towards its neighbour's (the first row's neighbour is
  // the next row, every other row's the previous one), reading the neighbours before widening.
  int32_t PrevL = FSpanLeft[0], PrevR = FSpanRight[0];
  for (size_t i = 0; i < Rows; ++i) {
    const size_t n = i == 0 ? std::min<size_t>(1, Rows - 1) : i - 1;
    const int32_t NL = i == 0 ? FSpanLeft[n] : PrevL, NR = i == 0 ? FSpanRight[n] : PrevR;
    PrevL = FSpanLeft[i], PrevR = FSpanRight[i];
    const int64_t OwnL = FSpanLeft[i], OwnR = FSpanRight[i];
    // Example: own left 10 and neighbour 4 give (10 + 4) / 2 = 7, so the row starts at 7. Every
    // value is then clipped to 0 and MaxX. PrevL holds the unwidened value, so each row is widened
    // from original neighbours only.
    FSpanLeft[i] = static_cast<int32_t>(std::max<int64_t>(std::min(OwnL, (OwnL + NL) / 2), 0));
    FSpanRight[i] = static_cast<int32_t>(std::min(std::max(OwnR, (OwnR + NR) / 2), MaxX));
  }
  const int64_t InnerTop = T - h + Pen, InnerBottom = B + h - Pen;
  for (size_t i = 0; i < Rows; ++i) {
    const int64_t y = y0 + static_cast<int64_t>(i);
    const auto Row = static_cast<int32_t>(y);
    const int64_t OL = FSpanLeft[i], OR = FSpanRight[i];
    if (OL > OR) continue;
    // The first row of the range, and rows outside the inner ring's band, are painted wholly in
    // the pen colour.
    if (i == 0 || y < InnerTop || y > InnerBottom) {
      Cnv.Span(Row, OL, OR, aPenColor);
      continue;
    }
    // The inner half-width comes from radii shrunk by the pen. When it is 0 or leaves no room, the
    // whole row is pen. When isSolid is false, the inside is left untouched.
    const int64_t ihw = HalfWidth(y, irx2, iry2);
    const int64_t IL = std::max(cx - ihw, OL), IR = std::min(cx + ihw, OR);
    if (ihw > 0 && IL <= IR) {
      Cnv.Span(Row, OL, IL - 1, aPenColor);
      if (isSolid) Cnv.Span(Row, IL, IR, aBrushColor);
      Cnv.Span(Row, IR + 1, OR, aPenColor);
    } else {
      Cnv.Span(Row, OL, OR, aPenColor);
    }
  }
}

void TRastShapePainter::PolygonBuffer(std::span<const TPoint> aPolygon, int32_t pointNum, int32_t aOffset,
                                      std::span<TPoint> nPolygon, int32_t& npointNum) {
  npointNum = 0;
  if (pointNum < 3 || !RangeValid(aPolygon, 0, pointNum)) return;
  struct TMoved {
    TPoint S, E;
  };
  std::vector<TMoved> Edges;
  Edges.reserve(static_cast<size_t>(pointNum));
  for (int32_t i = 0; i < pointNum; ++i) {
    const TPoint& A = aPolygon[static_cast<size_t>(i)];
    const TPoint& B = aPolygon[static_cast<size_t>(i + 1 < pointNum ? i + 1 : 0)];
    // A zero-length edge has no direction to move along, so repeated neighbours, including a last
    // point equal to the first, are skipped.
    if (A == B) continue;
    TFPoint S{double(A.X), double(A.Y)}, E{double(B.X), double(B.Y)};
    M2dManager->LineShift(S, E, aOffset);
    // The moved ends are rounded to pixels before the joins are computed.
    Edges.push_back({{RoundToInt(S.X), RoundToInt(S.Y)}, {RoundToInt(E.X), RoundToInt(E.Y)}});
  }
  std::vector<TPoint> Out;
  Out.reserve(2 * Edges.size());
  // Each moved edge meets the next, and the last meets the first. The output has from Edges.size()
  // to twice as many points, and none when every edge was skipped.
  for (size_t i = 0; i < Edges.size(); ++i) {
    const TMoved& A = Edges[i];
    const TMoved& B = Edges[i + 1 < Edges.size() ? i + 1 : 0];
    double xc, yc;
    if (M2dQueryer->Intersected_Line(A.S.X, A.S.Y, A.E.X, A.E.Y, B.S.X, B.S.Y, B.E.X, B.E.Y, xc, yc, nullptr,
                                     IntersectionTolerance)) {
      Out.push_back({RoundToInt(xc), RoundToInt(yc)});
    } else {
      Out.push_back(A.E);
      Out.push_back(B.S);
    }
  }
  // All or nothing: a buffer that is too small leaves nPolygon untouched and npointNum at 0.
  if (Out.size() > nPolygon.size()) return;
  std::copy(Out.begin(), Out.end(), nPolygon.begin());
  npointNum = static_cast<int32_t>(Out.size());
}

void StartRastShapePaint() { RastShapePainter = TRastShapePainter::Create(); }

// Frees the instance and leaves the pointer empty.
void StopRastShapePaint() { FreeAndNil(RastShapePainter); }
