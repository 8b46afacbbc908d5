// Colour reduction of the raster processor: levels fitted to each channel's histogram, and the
// image codecs' reduction to a palette of N colours.
#include "RastLib/RastProcess.h"

#include "Math2dLib/M2dVectorFit.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "Runtime/SysMath.h"
#include "Toolkit/ColorReduce.h"

using namespace detail;

namespace {

// Tolerance of the polyline fitted to a channel histogram.
constexpr double HistogramFitTolerance = 50;

// The levels of one channel: the histogram as 256 points (value, count), fitted by a polyline.
bool ChannelLevels(const THistogramTable& H, uint8_t* Table) {
  TDynFPoints Points(256);
  for (size_t i = 0; i < 256; ++i) Points[i] = {double(i), double(H[i])};
  TDynFPoints Vertices;
  if (!M2dVectorFitter->FitPolyLines_LeastSquare(Points, HistogramFitTolerance, Vertices)) return false;
  return ReduceLevelTable(Vertices, Table);
}

bool ReduceTables(const THistogramTable& HR, const THistogramTable& HG, const THistogramTable& HB,
                  TChannelTables& t) {
  return ChannelLevels(HR, t.R) && ChannelLevels(HG, t.G) && ChannelLevels(HB, t.B);
}

}  // namespace

bool detail::ReduceLevelTable(const TDynFPoints& Vertices, uint8_t* Table) {
  if (Vertices.empty()) return false;
  // A vertex off the value range would index past the table: refuse the fit.
  for (const TFPoint& v : Vertices)
    if (!(v.X >= 0 && v.X <= 255)) return false;
  for (int32_t i = 0; i < 256; ++i) Table[i] = static_cast<uint8_t>(i);
  // Values p..e between two consecutive levels go to the nearer one (the upper from the middle).
  const auto Span = [Table](int32_t p, int32_t e) {
    for (int32_t i = p; i <= e; ++i) Table[i] = static_cast<uint8_t>(i < (p + e) / 2 ? p : e);
  };
  int32_t p = 0;
  for (const TFPoint& v : Vertices) {
    const auto e = static_cast<int32_t>(Round(v.X));
    Span(p, e);
    p = e;
  }
  if (p < 255) Span(p, 255);
  return true;
}

LongBool TRastProcessor::ReduceColorNum_TBitmap8(TBitmap* aBmp, int32_t toColorNum, TDynIntColors* pNewColors) {
  return Run_TBitmap8Palette(aBmp,
                             [&](TColorTable& t) { return ReduceColorNum_TColorTable(t, toColorNum, pNewColors); });
}
LongBool TRastProcessor::ReduceColorNum_TBitmap24(TBitmap* aBmp, int32_t toColorNum, TDynIntColors* pNewColors) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return ReduceColorNum_Scanline24(r, w, h, toColorNum, pNewColors);
  });
}
LongBool TRastProcessor::ReduceColorNum_TBitmap32(TBitmap* aBmp, int32_t toColorNum, TDynIntColors* pNewColors) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return ReduceColorNum_Scanline32(r, w, h, toColorNum, pNewColors);
  });
}
LongBool TRastProcessor::ReduceColorNum_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                   int32_t ImageHeight, int32_t, TDynIntColors* pNewColors) {
  if (pNewColors) pNewColors->clear();
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  THistogramTable HR, HG, HB, HRGB;
  RastManager->GetHistogramTable_Scanline24(aScanLines, ImageWidth, ImageHeight, HR, HG, HB, HRGB);
  TChannelTables t;
  if (!ReduceTables(HR, HG, HB, t)) return false;
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, t);
}
LongBool TRastProcessor::ReduceColorNum_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                   int32_t ImageHeight, int32_t, TDynIntColors* pNewColors) {
  if (pNewColors) pNewColors->clear();
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  THistogramTable HR, HG, HB, HRGB;
  RastManager->GetHistogramTable_Scanline32(aScanLines, ImageWidth, ImageHeight, HR, HG, HB, HRGB);
  TChannelTables t;
  if (!ReduceTables(HR, HG, HB, t)) return false;
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, t);
}
LongBool TRastProcessor::ReduceColorNum_TColorTable(TColorTable& aColorTable, int32_t, TDynIntColors* pNewColors) {
  if (pNewColors) pNewColors->clear();
  THistogramTable HR, HG, HB, HRGB;
  RastManager->GetHistogramTable_TColorTable(aColorTable, HR, HG, HB, HRGB);
  TChannelTables t;
  if (!ReduceTables(HR, HG, HB, t)) return false;
  ForEachEntry(aColorTable, t);
  return true;
}

LongBool TRastProcessor::ReduceColorNum_TBitmap(TBitmap* aBmp, int32_t toColorNum, TDynIntColors*) {
  if (!aBmp || aBmp->Empty()) return false;
  std::unique_ptr<TBitmap> Reduced = ReduceColors(*aBmp, std::max(toColorNum, 2));
  if (!Reduced) return false;
  // The reduced bitmap's own colour table comes with it: no other palette is laid over it.
  aBmp->Assign(*Reduced);
  return true;
}
