// Region operations of the raster processor: hole filling, colour segmentation and contours.
//
// Every flood is a scanline fill over an explicit, growable stack of spans, with 64-bit pixel
// indexes: a region is filled whole however large it is, and a call allocates only what the
// image needs. Fills mark what they reached in a mask of their own instead of repainting with a
// marker colour, so no colour of the image stands for "visited".
#include "RastLib/RastProcess.h"

#include "Math2dLib/M2dPolygonManage.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "RastLib/RastQuery.h"
#include "Runtime/Classes.h"
#include "Runtime/SysMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace detail;

namespace {

// A segment list entry and its colour sums.
struct TSegment {
  // Color starts as the rounded mean of the pixels a fill took, and a representative's becomes the
  // merged mean. Entry 0 stays black with zero sums and stands for label 0, an unlabelled pixel.
  TBGR24 Color;
  // Per-channel sums of the pixels a fill took, and their count. Color's mean is computed from
  // them.
  uint64_t SumB = 0, SumG = 0, SumR = 0, Count = 0;
};

// Boundary points past which a contour walk stops, and the fewest that make a contour.
constexpr size_t ContourMaxPoints = 1000;
// The check after a walk is strict: a walk with exactly 100 boundary points is dropped, so 101 is
// the fewest kept. The walk tests the 1000 limit only before taking the next pixel, and one pixel
// adds up to 8 points, so a contour can hold a few more than 1000.
constexpr size_t ContourMinPoints = 100;
// Segmentation tolerances below this are raised to it.
constexpr int32_t SegmentMinTolerance = 10;

// These overloads let the templates below treat 24- and 32-bit pixels alike. A 32-bit pixel is
// read and written through its blue, green and red fields only.
inline TBGR24 ColorOf(const TBGR24& p) { return p; }
inline TBGR24 ColorOf(const TBGR32& p) { return {p.rgbBlue, p.rgbGreen, p.rgbRed}; }
inline void SetColor(TBGR24& p, const TBGR24& c) { p = c; }
// Only the three colour fields are written, so any other field of a 32-bit pixel keeps its value.
inline void SetColor(TBGR32& p, const TBGR24& c) { p.rgbBlue = c.B, p.rgbGreen = c.G, p.rgbRed = c.R; }

// The low byte of c becomes R, the next G and the third B, and anything above 24 bits is ignored.
// For example 0x0000FF gives R 255, G 0, B 0, and 0x00FF00 gives G 255.
inline TBGR24 TColorToBGR24(TColor c) {
  return {static_cast<uint8_t>((c >> 16) & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
          static_cast<uint8_t>(c & 0xFF)};
}

// Scanline fill of the 4-connected area around (sx, sy) inside r: Match(x, y) tells a pixel that
// belongs and is not yet taken, Take(x, y) takes it (after which Match is false for it).
template <class MatchFn, class TakeFn>
void ScanlineFill(const TPixelRange& r, int32_t sx, int32_t sy, MatchFn&& Match, TakeFn&& Take) {
  struct TSeed {
    int32_t x, y;
  };
  // The stack is an ordinary vector on the heap, so its depth is bounded only by memory, not by
  // the call stack.
  std::vector<TSeed> Stack;
  Stack.push_back({sx, sy});
  while (!Stack.empty()) {
    const TSeed s = Stack.back();
    Stack.pop_back();
    // A seed can be taken by another span between its push and its pop, so it is tested again here
    // and dropped if it no longer matches.
    if (!Match(s.x, s.y)) continue;
    int32_t xl = s.x, xr = s.x;
    while (xl > r.Left && Match(xl - 1, s.y)) --xl;
    while (xr < r.Right && Match(xr + 1, s.y)) ++xr;
    // Take must make Match false for these pixels, or the rows above and below would seed this
    // span again and the loop would not end.
    for (int32_t x = xl; x <= xr; ++x) Take(x, s.y);
    // One seed per run of matching pixels in the rows below and above.
    for (const int32_t ny : {s.y + 1, s.y - 1}) {
      // Rows outside r get no seeds, so the fill never leaves the range.
      if (ny < r.Top || ny > r.Bottom) continue;
      bool InRun = false;
      for (int32_t x = xl; x <= xr; ++x) {
        const bool m = Match(x, ny);
        // Only the first pixel of each run is pushed. For example, if the row below matches at x
        // 2..4 and at 7, the seeds are (2, ny) and (7, ny), and each grows back to its whole run
        // when popped.
        if (m && !InRun) Stack.push_back({x, ny});
        InRun = m;
      }
    }
  }
}

// A mask over a range, one byte per pixel, indexed with 64 bits.
struct TRangeMask {
  TPixelRange R;
  // W is 64-bit so that (y - Top) * W is computed in 64 bits even on images whose pixel count
  // exceeds 32 bits.
  int64_t W = 0;
  // The vector's bytes start at zero, meaning not marked. A range with Bottom above Top gets no
  // bytes at all because the height is clamped to 0.
  std::vector<uint8_t> Bits;
  explicit TRangeMask(const TPixelRange& r)
      : R(r), W(r.Right - r.Left + 1),
        Bits(static_cast<size_t>(W * static_cast<int64_t>(std::max(r.Bottom - r.Top + 1, 0)))) {}
  // There is no bounds check: callers keep (x, y) inside R.
  uint8_t& operator()(int32_t x, int32_t y) {
    return Bits[static_cast<size_t>(static_cast<int64_t>(y - R.Top) * W + (x - R.Left))];
  }
};

// ---- hole filling -----------------------------------------------------------------------------

template <class TPixel, class TValue, class EqualFn, class SetFn>
bool FillHoleRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, TValue Hole,
                  TValue Fill, EqualFn&& IsValue, SetFn&& SetValue) {
  if (!RowsUsable(Rows, W, H)) return false;
  const TPixelRange r = ActiveRange(pActive, W, H);
  // An empty active range is reported as success, and no pixel is changed.
  if (r.Bottom < r.Top) return true;
  auto Px = [&](int32_t x, int32_t y) -> TPixel& { return Rows[static_cast<size_t>(y)][x]; };
  // The image border is painted with the hole colour, so the area outside every hole reaches it.
  for (int32_t y = r.Top; y <= r.Bottom; ++y) SetValue(Px(0, y), Hole), SetValue(Px(W - 1, y), Hole);
  for (int32_t x = r.Left; x <= r.Right; ++x) SetValue(Px(x, 0), Hole), SetValue(Px(x, H - 1), Hole);
  // The fill starts in the first row, top down, whose range column on the left, or else on the
  // right, holds the hole value. If no such row exists the call returns false.
  int32_t sx = -1, sy = -1;
  for (int32_t y = r.Top; y <= r.Bottom && sy < 0; ++y) {
    if (IsValue(Px(r.Left, y), Hole)) sx = r.Left, sy = y;
    else if (IsValue(Px(r.Right, y), Hole)) sx = r.Right, sy = y;
  }
  if (sy < 0) return false;
  // The mask records the hole-valued area connected to the seed. Those pixels keep the hole value.
  TRangeMask Reached(r);
  ScanlineFill(
      r, sx, sy, [&](int32_t x, int32_t y) { return !Reached(x, y) && IsValue(Px(x, y), Hole); },
      [&](int32_t x, int32_t y) { Reached(x, y) = 1; });
  // A hole-valued pixel in the range that the fill did not reach is walled off by other values and
  // is set to Fill. For example, a hole pixel ringed by non-hole pixels is filled, while hole
  // pixels connected to the seed are not.
  for (int32_t y = r.Top; y <= r.Bottom; ++y)
    for (int32_t x = r.Left; x <= r.Right; ++x)
      if (!Reached(x, y) && IsValue(Px(x, y), Hole)) SetValue(Px(x, y), Fill);
  return true;
}

// Both TColors are converted to BGR24 first, so a 32-bit pixel matches on blue, green and red
// alone.
template <class TPixel>
bool FillHoleColour(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, TColor clrHole,
                    TColor clrFill) {
  return FillHoleRows(
      Rows, W, H, pActive, TColorToBGR24(clrHole), TColorToBGR24(clrFill),
      [](const TPixel& p, const TBGR24& c) { return ColorOf(p) == c; },
      [](TPixel& p, const TBGR24& c) { SetColor(p, c); });
}

// ---- colour segmentation ----------------------------------------------------------------------

// Whether two colours match under the segmentation's rule.
struct TSegmentMatch {
  TColorSegmentMode Mode;
  int32_t TolR, TolG, TolB, TolSqr;
  bool operator()(const TBGR24& a, const TBGR24& b) const {
    // csRgbTol compares each channel against its own tolerance. Every other mode uses the single
    // squared-distance limit TolSqr.
    if (Mode == csRgbTol) return RastQueryer->IsEqual_TBGR24_Tolerance(a, b, TolR, TolG, TolB);
    return RastQueryer->IsEqual_TBGR24_TolSquareRGB(a, b, TolSqr);
  }
};

// The merge of segment colours: entry i, while still its own representative, takes every later
// entry j of a close colour (the last such i wins) and becomes the mean of its own and their
// colours. The colours compared are the segments' own means throughout, since an entry's colour
// changes only when it is itself processed; a grid of colour cells finds the later entries near
// one colour without looking at all of them.
int32_t MergeSegments(std::vector<TSegment>& List, std::vector<uint32_t>& Rep, TColorSegmentMode Mode,
                      int32_t TolR, int32_t TolG, int32_t TolB) {
  const size_t n = List.size();
  // Rep starts as the identity, so with fewer than two entries every label still maps to itself
  // and the count returned is 0.
  Rep.resize(n);
  for (size_t i = 0; i < n; ++i) Rep[i] = static_cast<uint32_t>(i);
  if (n < 2) return 0;
  const int32_t tm = std::min({TolR, TolG, TolB});
  // The merge's squared limit is three times the smallest tolerance squared. For example,
  // tolerances 10, 20 and 30 give tm 10 and a limit of 300.
  const int64_t SqrLimit = 3 * static_cast<int64_t>(tm) * tm;
  auto Close = [&](const TBGR24& a, const TBGR24& b) {
    if (Mode == csRgbTol) return RastQueryer->IsEqual_TBGR24_Tolerance(a, b, TolR, TolG, TolB);
    const int64_t dR = a.R - b.R, dG = a.G - b.G, dB = a.B - b.B;
    return dR * dR + dG * dG + dB * dB <= SqrLimit;
  };
  // How far a close colour can lie in each channel.
  int32_t ReachR, ReachG, ReachB;
  if (Mode == csRgbTol) ReachR = TolR, ReachG = TolG, ReachB = TolB;
  else ReachR = ReachG = ReachB = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(SqrLimit))));
  // Four bits per cell give 16 cells per channel and 4096 cells, each covering 16 channel values.
  constexpr int32_t CellBits = 4, Cells = 256 >> CellBits;
  std::vector<std::vector<uint32_t>> Grid(static_cast<size_t>(Cells * Cells * Cells));
  // Clamping keeps a colour minus or plus its reach inside the grid. For example, 5 - 18 maps to
  // cell 0, and 200 maps to cell 12.
  auto CellOf = [](int32_t v) { return std::clamp(v, 0, 255) >> CellBits; };
  // Entries are appended in increasing index order, which keeps each cell's list sorted as
  // upper_bound below requires.
  for (size_t i = 0; i < n; ++i) {
    const TBGR24& c = List[i].Color;
    Grid[static_cast<size_t>((CellOf(c.R) * Cells + CellOf(c.G)) * Cells + CellOf(c.B))].push_back(
        static_cast<uint32_t>(i));
  }
  std::vector<TBGR24> Own(n);
  for (size_t i = 0; i < n; ++i) Own[i] = List[i].Color;
  int32_t ColorNum = 0;
  // The last entry is never taken as a representative here: it is counted in no iteration, though
  // it stays its own representative if no earlier entry absorbs it.
  for (size_t i = 0; i + 1 < n; ++i) {
    // An absorbed entry is skipped, and its Rep names the entry that absorbed it, so one lookup
    // resolves any label.
    if (Rep[i] != i) continue;
    ++ColorNum;
    const TBGR24 c = Own[i];
    // The sums start from the representative's own colour with a count of 1.
    uint64_t sB = c.B, sG = c.G, sR = c.R, k = 1;
    for (int32_t cr = CellOf(c.R - ReachR); cr <= CellOf(c.R + ReachR); ++cr)
      for (int32_t cg = CellOf(c.G - ReachG); cg <= CellOf(c.G + ReachG); ++cg)
        for (int32_t cb = CellOf(c.B - ReachB); cb <= CellOf(c.B + ReachB); ++cb) {
          const auto& Cell = Grid[static_cast<size_t>((cr * Cells + cg) * Cells + cb)];
          // Cells list their entries in increasing order: skip to the later ones.
          for (auto it = std::upper_bound(Cell.begin(), Cell.end(), static_cast<uint32_t>(i)); it != Cell.end();
               ++it) {
            const TBGR24& d = Own[*it];
            if (!Close(c, d)) continue;
            Rep[*it] = static_cast<uint32_t>(i);
            sB += d.B, sG += d.G, sR += d.R, ++k;
          }
        }
    // The mean is truncated. For example, own red 10 and an absorbed red 13 give 23 / 2 = 11.
    List[i].Color = {static_cast<uint8_t>(sB / k), static_cast<uint8_t>(sG / k), static_cast<uint8_t>(sR / k)};
  }
  return ColorNum;
}

template <class TPixel>
bool ColorSegmentRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, int32_t tolR,
                      int32_t tolG, int32_t tolB, int32_t& aColorNum, TColorSegmentMode aMode) {
  // aColorNum is zeroed first, so every early return reports no colours.
  aColorNum = 0;
  // Modes after csSqrRgbTol are refused.
  if (aMode > csSqrRgbTol || !RowsUsable(Rows, W, H)) return false;
  // An image with no pixels counts as done.
  if (W < 1 || H < 1) return true;
  // Tolerances below the minimum are raised. For example, tolR 3 becomes 10, and three raised
  // tolerances give TolSqr 10² + 10² + 10² = 300.
  tolR = std::max(tolR, SegmentMinTolerance);
  tolG = std::max(tolG, SegmentMinTolerance);
  tolB = std::max(tolB, SegmentMinTolerance);
  const TSegmentMatch Match{aMode, tolR, tolG, tolB, tolR * tolR + tolG * tolG + tolB * tolB};
  const TPixelRange Whole{0, 0, W - 1, H - 1};
  // 32-bit labels: any number of segments an image can hold.
  std::vector<uint32_t> Label(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
  auto LabelAt = [&](int32_t x, int32_t y) -> uint32_t& {
    return Label[static_cast<size_t>(static_cast<int64_t>(y) * W + x)];
  };
  auto Px = [&](int32_t x, int32_t y) -> TPixel& { return Rows[static_cast<size_t>(y)][x]; };
  // Entry 0 fills slot 0, so each later segment's index in List equals its label.
  std::vector<TSegment> List(1);
  List[0].Color = {0, 0, 0};
  // The raster scan starts a new segment at each pixel no fill has labelled yet. Labels run from 1
  // and equal List.size() at the time they are given out.
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      if (LabelAt(x, y) != 0) continue;
      const uint32_t Seg = static_cast<uint32_t>(List.size());
      // Every pixel is compared with the seed's colour, not with its neighbour's, so a gradual
      // gradient cannot pull far-off colours into one segment.
      const TBGR24 Seed = ColorOf(Px(x, y));
      TSegment s;
      ScanlineFill(
          Whole, x, y, [&](int32_t px, int32_t py) { return LabelAt(px, py) == 0 && Match(ColorOf(Px(px, py)), Seed); },
          [&](int32_t px, int32_t py) {
            LabelAt(px, py) = Seg;
            TPixel& p = Px(px, py);
            const TBGR24 c = ColorOf(p);
            // The sums use the pixel's colour before it is repainted.
            s.SumB += c.B, s.SumG += c.G, s.SumR += c.R, ++s.Count;
            // Every pixel of the image is repainted with its seed colour. Pixels outside the
            // active range keep that colour, because the final pass writes only inside the range.
            SetColor(p, Seed);
          });
      // The count is at least 1, so there is no division by zero. For example, reds 10, 11 and 11
      // give 32 / 3 ≈ 10.67, which rounds to 11.
      const long double k = static_cast<long double>(std::max<uint64_t>(s.Count, 1));
      s.Color = {static_cast<uint8_t>(Round(s.SumB / k)), static_cast<uint8_t>(Round(s.SumG / k)),
                 static_cast<uint8_t>(Round(s.SumR / k))};
      List.push_back(s);
    }
  std::vector<uint32_t> Rep;
  aColorNum = MergeSegments(List, Rep, aMode, tolR, tolG, tolB);
  const TPixelRange r = ActiveRange(pActive, W, H);
  for (int32_t y = r.Top; y <= r.Bottom; ++y)
    for (int32_t x = r.Left; x <= r.Right; ++x) SetColor(Px(x, y), List[Rep[LabelAt(x, y)]].Color);
  return true;
}

// ---- contours -----------------------------------------------------------------------------------

template <class TPixel>
bool ContourRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, TList* aContours, TColor aInvalidClr,
                 const TRect* pValidRect) {
  // aContours must be given. Its previous entries are deleted before the search.
  if (!aContours || !RowsUsable(Rows, W, H) || W < 1 || H < 1) return false;
  TRastProcessor::ClearContours(aContours);
  TPixelRange r{0, 0, W - 1, H - 1};
  if (pValidRect) {
    // Corners may be given in either order and are clipped to the image. For example, Left 50 and
    // Right 10 give columns 10..50. An empty intersection fails.
    r.Left = std::max(r.Left, std::min(pValidRect->Left, pValidRect->Right));
    r.Right = std::min(r.Right, std::max(pValidRect->Left, pValidRect->Right));
    r.Top = std::max(r.Top, std::min(pValidRect->Top, pValidRect->Bottom));
    r.Bottom = std::min(r.Bottom, std::max(pValidRect->Top, pValidRect->Bottom));
    if (r.Left > r.Right || r.Top > r.Bottom) return false;
  }
  const TBGR24 Invalid = TColorToBGR24(aInvalidClr);
  auto Px = [&](int32_t x, int32_t y) -> TPixel& { return Rows[static_cast<size_t>(y)][x]; };
  // Pixels this search painted: they are not boundary, though they now have the invalid colour.
  TRangeMask Walked(r);
  static constexpr std::array<std::array<int32_t, 2>, 8> Around{
      {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
  struct TXY {
    int32_t x, y;
  };
  std::vector<TXY> Stack;
  TDynFPoints Points;
  // Each pixel that is not yet invalid starts a walk over its 8-connected area. The image is left
  // with every walked pixel painted in the invalid colour.
  for (int32_t y0 = r.Top; y0 <= r.Bottom; ++y0)
    for (int32_t x0 = r.Left; x0 <= r.Right; ++x0) {
      if (ColorOf(Px(x0, y0)) == Invalid) continue;
      Points.clear();
      Stack.clear();
      Stack.push_back({x0, y0});
      // The start is painted at once, so the scan and later walks pass over it.
      SetColor(Px(x0, y0), Invalid);
      Walked(x0, y0) = 1;
      // When the point limit stops a walk, the area's unwalked pixels keep their colour and start
      // further walks later in the scan.
      while (!Stack.empty() && Points.size() <= ContourMaxPoints) {
        const TXY p = Stack.back();
        Stack.pop_back();
        for (const auto& d : Around) {
          const int32_t nx = p.x + d[0], ny = p.y + d[1];
          // Neighbours outside the range are skipped, so the range edge adds no points.
          if (nx < r.Left || nx > r.Right || ny < r.Top || ny > r.Bottom || Walked(nx, ny)) continue;
          if (ColorOf(Px(nx, ny)) == Invalid) {
            // A point is an invalid neighbour just outside the area. The same pixel can be added
            // once for each walked pixel that touches it.
            Points.push_back(TFPoint{static_cast<double>(nx), static_cast<double>(ny)});
          } else {
            SetColor(Px(nx, ny), Invalid);
            Walked(nx, ny) = 1;
            Stack.push_back({nx, ny});
          }
        }
      }
      if (Points.size() <= ContourMinPoints) continue;
      // The copy is allocated separately because the list takes ownership of each kept contour.
      // Points is reused by the next walk.
      auto* Contour = new TDynFPoints(Points);
      // The hull is computed on the copy. If it fails, the copy is freed and this area gives no
      // contour.
      if (!M2dPolygonManager->ConvexHull(*Contour)) {
        delete Contour;
        continue;
      }
      // ClearContours later deletes this pointer, so the list must hold only TDynFPoints pointers.
      aContours->Add(Contour);
    }
  return true;
}

}  // namespace

// ---- hole filling ---------------------------------------------------------------------------------

LongBool TRastProcessor::FillHole_TBitmap(TBitmap* aBmp, TColor clrHole, TColor clrFill, const TRect* pPrcMinMax,
                                          TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return FillHole_TBitmap8(b, clrHole, clrFill); },
      [&](TBitmap* b) { return FillHole_TBitmap24(b, clrHole, clrFill); },
      [&](TBitmap* b) { return FillHole_TBitmap32(b, clrHole, clrFill); });
}
LongBool TRastProcessor::FillHole_TBitmap8(TBitmap* aBmp, TColor clrHole, TColor clrFill) {
  // The 8-bit path works on palette indices: both colours are turned into indices, and pixels are
  // compared by index.
  if (!aBmp || aBmp->Empty() || aBmp->PixelFormat() != pf8bit) return false;
  const uint8_t Hole = RastManager->Get8bitColorIndex(aBmp, clrHole);
  const uint8_t Fill = RastManager->Get8bitColorIndex(aBmp, clrFill);
  return Run_TBitmap8Indices(aBmp, [&](TPConstRGB8sArray& r, int32_t w, int32_t h, TColorTable&) {
    return FillHole_Scanlines8(r, w, h, Hole, Fill);
  });
}
LongBool TRastProcessor::FillHole_TBitmap24(TBitmap* aBmp, TColor clrHole, TColor clrFill) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return FillHole_Scanline24(r, w, h, clrHole, clrFill);
  });
}
LongBool TRastProcessor::FillHole_TBitmap32(TBitmap* aBmp, TColor clrHole, TColor clrFill) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return FillHole_Scanline32(r, w, h, clrHole, clrFill);
  });
}
LongBool TRastProcessor::FillHole_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                             TColor clrHole, TColor clrFill) {
  // The active range comes from FPActImageProcessMinMax.
  return FillHoleColour(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, clrHole, clrFill);
}
LongBool TRastProcessor::FillHole_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                             TColor clrHole, TColor clrFill) {
  return FillHoleColour(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, clrHole, clrFill);
}
LongBool TRastProcessor::FillHole_Scanlines8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                             uint8_t idxHole, uint8_t idxFill) {
  return FillHoleRows(
      aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, idxHole, idxFill,
      [](uint8_t p, uint8_t v) { return p == v; }, [](uint8_t& p, uint8_t v) { p = v; });
}

// ---- colour segmentation ----------------------------------------------------------------------------

LongBool TRastProcessor::ColorSegment_TBitmap(TBitmap* aBmp, int32_t tolR, int32_t tolG, int32_t tolB,
                                              int32_t& aColorNum, TColorSegmentMode aClrSegMode,
                                              const TRect* pPrcMinMax, TList* aInspectRoisList) {
  // aColorNum is zeroed before dispatch. The 8-bit branch always returns false, because
  // segmentation has no palette path.
  aColorNum = 0;
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [](TBitmap*) { return LongBool(false); },
      [&](TBitmap* b) { return ColorSegment_TBitmap24(b, tolR, tolG, tolB, aColorNum, aClrSegMode); },
      [&](TBitmap* b) { return ColorSegment_TBitmap32(b, tolR, tolG, tolB, aColorNum, aClrSegMode); });
}
LongBool TRastProcessor::ColorSegment_TBitmap24(TBitmap* aBmp, int32_t tolR, int32_t tolG, int32_t tolB,
                                                int32_t& aColorNum, TColorSegmentMode aClrSegMode) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return ColorSegment_Scanline24(r, w, h, tolR, tolG, tolB, aColorNum, aClrSegMode);
  });
}
LongBool TRastProcessor::ColorSegment_TBitmap32(TBitmap* aBmp, int32_t tolR, int32_t tolG, int32_t tolB,
                                                int32_t& aColorNum, TColorSegmentMode aClrSegMode) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return ColorSegment_Scanline32(r, w, h, tolR, tolG, tolB, aColorNum, aClrSegMode);
  });
}
LongBool TRastProcessor::ColorSegment_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, int32_t tolR, int32_t tolG, int32_t tolB,
                                                 int32_t& aColorNum, TColorSegmentMode aClrSegMode) {
  return ColorSegmentRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, tolR, tolG, tolB, aColorNum,
                          aClrSegMode);
}
LongBool TRastProcessor::ColorSegment_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, int32_t tolR, int32_t tolG, int32_t tolB,
                                                 int32_t& aColorNum, TColorSegmentMode aClrSegMode) {
  return ColorSegmentRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, tolR, tolG, tolB, aColorNum,
                          aClrSegMode);
}

// ---- contours -----------------------------------------------------------------------------------------

void TRastProcessor::ClearContours(TList* aContours) {
  if (!aContours) return;
  // Each item is deleted as a TDynFPoints pointer, so the list must hold nothing else.
  for (int32_t i = 0; i < aContours->Count(); ++i) delete static_cast<TDynFPoints*>(aContours->Items(i));
  aContours->Clear();
}
LongBool TRastProcessor::GetContours_TBitmap(TBitmap* aBmp, TList* aContours, TColor aInvalidClr,
                                             const TRect* pValidRect) {
  if (!aBmp || aBmp->Empty()) return false;
  switch (aBmp->PixelFormat()) {
    case pf8bit: return GetContours_TBitmap8(aBmp, aContours, aInvalidClr, pValidRect);
    case pf24bit: return GetContours_TBitmap24(aBmp, aContours, aInvalidClr, pValidRect);
    case pf32bit: return GetContours_TBitmap32(aBmp, aContours, aInvalidClr, pValidRect);
    default: return false;
  }
}
// Contours of 8-bit bitmaps are not supported, and this always returns false.
LongBool TRastProcessor::GetContours_TBitmap8(TBitmap*, TList*, TColor, const TRect*) { return false; }
LongBool TRastProcessor::GetContours_TBitmap24(TBitmap* aBmp, TList* aContours, TColor aInvalidClr,
                                               const TRect* pValidRect) {
  TPConstBGR24sArray Rows;
  // If the scanline rows cannot be created, the call returns false before any pixel is read.
  if (!aBmp || aBmp->PixelFormat() != pf24bit || !RastManager->CreateBGR24Scanlines_TBitmap(aBmp, Rows)) return false;
  return GetContours_Scanline24(Rows, aBmp->Width(), aBmp->Height(), aContours, aInvalidClr, pValidRect);
}
LongBool TRastProcessor::GetContours_TBitmap32(TBitmap* aBmp, TList* aContours, TColor aInvalidClr,
                                               const TRect* pValidRect) {
  TPConstBGR32sArray Rows;
  if (!aBmp || aBmp->PixelFormat() != pf32bit || !RastManager->CreateBGR32Scanlines_TBitmap(aBmp, Rows)) return false;
  return GetContours_Scanline32(Rows, aBmp->Width(), aBmp->Height(), aContours, aInvalidClr, pValidRect);
}
LongBool TRastProcessor::GetContours_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                int32_t ImageHeight, TList* aContours, TColor aInvalidClr,
                                                const TRect* pValidRect) {
  return ContourRows(aScanLines, ImageWidth, ImageHeight, aContours, aInvalidClr, pValidRect);
}
LongBool TRastProcessor::GetContours_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                int32_t ImageHeight, TList* aContours, TColor aInvalidClr,
                                                const TRect* pValidRect) {
  return ContourRows(aScanLines, ImageWidth, ImageHeight, aContours, aInvalidClr, pValidRect);
}
