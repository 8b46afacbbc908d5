// Two-image operations of the raster processor: the logical merge and the difference. Both
// images must be present and of one size; the row members take one width and height for both.
#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "Runtime/Classes.h"

#include <algorithm>
#include <cstdlib>

using namespace detail;

namespace {

// The image cut by pValidRect (inclusive bounds, either order); false when nothing is left.
bool CutRange(int32_t W, int32_t H, const TRect* pValidRect, TPixelRange& r) {
  // A width or height below 1 fails at once, before r is written.
  if (W < 1 || H < 1) return false;
  r = {0, 0, W - 1, H - 1};
  if (!pValidRect) return true;
  // Each side pair is ordered with min and max before clamping, so Left 50 and Right 10 on a
  // 40-pixel row give columns 10 to 39.
  r.Left = std::max(r.Left, std::min(pValidRect->Left, pValidRect->Right));
  r.Right = std::min(r.Right, std::max(pValidRect->Left, pValidRect->Right));
  r.Top = std::max(r.Top, std::min(pValidRect->Top, pValidRect->Bottom));
  r.Bottom = std::min(r.Bottom, std::max(pValidRect->Top, pValidRect->Bottom));
  // A rectangle wholly outside the image leaves Left above Right or Top above Bottom, so the
  // caller gets false.
  return r.Left <= r.Right && r.Top <= r.Bottom;
}

// Bitwise merge of one byte; lmNot keeps the bits of s that are clear in d, and a mode outside the
// four returns d unchanged.
inline uint8_t LogicPlain(TLogicMode m, uint8_t s, uint8_t d) {
  switch (m) {
    case lmOr: return s | d;
    case lmAnd: return s & d;
    case lmXor: return s ^ d;
    case lmNot: return s & static_cast<uint8_t>(~d);
  }
  return d;
}

// One channel merged within tolerance t.
inline uint8_t LogicTol(TLogicMode m, uint8_t s, uint8_t d, int32_t t) {
  // x is 255 when the channels differ by more than t and 0 otherwise. lmAnd and lmNot use a strict
  // less-than, so with t = 0 both always give 0, while lmOr ignores t. Example s 200, d 100, t 30:
  // the gap of 100 exceeds 30, so x is 255 and lmXor gives 255. lmAnd gives 0, and lmNot compares
  // 200 with 255, a gap of 55, and also gives 0.
  const int32_t x = std::abs(s - d) > t ? 255 : 0;  // the lmXor value
  switch (m) {
    case lmOr: return s | d;
    case lmAnd: return std::abs(s - d) < t ? d : 0;
    case lmXor: return static_cast<uint8_t>(x);
    case lmNot: return std::abs(s - x) < t ? d : 0;
  }
  return d;
}

// Merges Src into Dst in place over the cut rectangle for 1-, 3- or 4-byte pixels; both row arrays
// must fit the one W and H.
template <class TPixel>
bool LogicMergeRows(TRastProcessor& P, const std::vector<TPixel*>& Src, std::vector<TPixel*>& Dst, int32_t W,
                    int32_t H, TLogicMode m, const TRect* pValidRect, const TBGR24* pRGBTol) {
  // Modes above lmNot are refused before any pixel is touched.
  if (m > lmNot || !RowsUsable(Src, W, H) || !RowsUsable(Dst, W, H)) return false;
  TPixelRange r;
  // An empty cut makes the whole call fail, with Dst unchanged.
  if (!CutRange(W, H, pValidRect, r)) return false;
  // A given tolerance is stored on the processor and outlives the call. t is read only on the
  // tolerance branches, which run only when pRGBTol is given, so there it always equals *pRGBTol.
  if (pRGBTol) P.FRGBTolerance = *pRGBTol;
  const TBGR24 t = P.FRGBTolerance;
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    const TPixel* s = Src[static_cast<size_t>(y)];
    TPixel* d = Dst[static_cast<size_t>(y)];
    for (int32_t x = r.Left; x <= r.Right; ++x) {
      TPixel a = s[x];
      TPixel& b = d[x];
      // An 8-bit pixel is merged as one byte, using the red tolerance.
      if constexpr (sizeof(TPixel) == 1) {
        if (!pRGBTol) b = LogicPlain(m, a, b);
        else {
          // FActByteTolerance records the tolerance of the channel being merged; LogicTol itself
          // takes it as its argument.
          P.FActByteTolerance = t.R;
          const uint8_t v = LogicTol(m, a, b, t.R);
          // For lmXor and lmNot the tolerance result acts as a mask: non-zero keeps the
          // destination byte, and zero clears it. lmOr and lmAnd store the result itself.
          b = (m == lmXor || m == lmNot) ? (v != 0 ? b : 0) : v;
        }
      } else if (!pRGBTol) {
        // Without a tolerance each channel is merged bitwise on its own.
        SetBGR(b, LogicPlain(m, Blue(a), Blue(b)), LogicPlain(m, Green(a), Green(b)), LogicPlain(m, Red(a), Red(b)));
      } else {
        P.FActByteTolerance = t.B;
        const uint8_t vB = LogicTol(m, Blue(a), Blue(b), t.B);
        P.FActByteTolerance = t.G;
        const uint8_t vG = LogicTol(m, Green(a), Green(b), t.G);
        P.FActByteTolerance = t.R;
        const uint8_t vR = LogicTol(m, Red(a), Red(b), t.R);
        // On colour pixels lmXor and lmNot clear the pixel to black if any one channel gives 0,
        // and otherwise leave the destination as it was.
        if (m == lmXor || m == lmNot) {
          if (vB == 0 || vG == 0 || vR == 0) SetBGR(b, 0, 0, 0);
        } else {
          SetBGR(b, vB, vG, vR);
        }
      }
    }
  }
  return true;
}

// Integer mean of the three channels, truncated: 10, 20 and 31 give 20.
inline int32_t Gray3(const TBGR32& c) { return (c.rgbRed + c.rgbGreen + c.rgbBlue) / 3; }

// The first entry of the table nearest in gray to c.
uint8_t NearestGrayIndex(const TColorTable& Table, const TBGR24& c) {
  // All 256 entries are scanned, whatever the table's colour count; the strict less-than keeps the
  // lowest index on a tie.
  const int32_t g = (c.R + c.G + c.B) / 3;
  int32_t Best = 0, BestD = 1 << 30;
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t d = std::abs(Gray3(Table[static_cast<size_t>(i)]) - g);
    if (d < BestD) BestD = d, Best = i;
  }
  return static_cast<uint8_t>(Best);
}

// Compares Src with Dst over the cut rectangle, counting differing pixels and writing difference
// or background colours into Dst.
template <class TPixel>
bool DifferenceRows(const TRastProcessor& P, const std::vector<TPixel*>& Src, std::vector<TPixel*>& Dst, int32_t W,
                    int32_t H, int64_t& aDifferPxls, int32_t tR, int32_t tG, int32_t tB, const TBGR24* pDiff,
                    const TBGR24* pBack, const TRect* pValidRect) {
  // The count is zeroed first, so it reads 0 after a failed call.
  aDifferPxls = 0;
  if (!RowsUsable(Src, W, H) || !RowsUsable(Dst, W, H)) return false;
  TPixelRange r;
  if (!CutRange(W, H, pValidRect, r)) return false;
  // Without pBack, matching pixels become black.
  const TBGR24 Back = pBack ? *pBack : TBGR24{0, 0, 0};
  // The colour ramp is used only for 4-byte pixels, and only when FAssignDifferPixelsInSingleColor
  // is false.
  const bool Ramp = sizeof(TPixel) == 4 && !P.FAssignDifferPixelsInSingleColor;
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    const TPixel* s = Src[static_cast<size_t>(y)];
    TPixel* d = Dst[static_cast<size_t>(y)];
    for (int32_t x = r.Left; x <= r.Right; ++x) {
      TPixel a = s[x];
      TPixel& b = d[x];
      const int32_t dR = std::abs(Red(a) - Red(b)), dG = std::abs(Green(a) - Green(b)),
                    dB = std::abs(Blue(a) - Blue(b));
      // A pixel differs when any channel's gap exceeds its tolerance; a gap equal to the tolerance
      // still matches.
      if (dR > tR || dG > tG || dB > tB) {
        ++aDifferPxls;
        if constexpr (sizeof(TPixel) == 4) {
          if (Ramp) {
            // The ramp index is the sum of the three gaps clamped to 255, so gaps 100, 100 and 100
            // give 300 and entry 255 of RastDifferenceColors. The continue skips the single-colour
            // step.
            b = RastDifferenceColors[static_cast<size_t>(std::min(dR + dG + dB, 255))];
            continue;
          }
        }
        // With no difference colour, a differing pixel keeps its destination value and only the
        // count records it.
        if (pDiff) SetBGR(b, pDiff->B, pDiff->G, pDiff->R);
      } else {
        // Matching pixels are overwritten with the background even when pBack is null.
        SetBGR(b, Back.B, Back.G, Back.R);
      }
    }
  }
  return true;
}

// Both bitmaps present, non-empty, of one size and one pixel format.
bool SamePair(TBitmap* a, TBitmap* b) {
  return a && b && !a->Empty() && !b->Empty() && a->Width() == b->Width() && a->Height() == b->Height() &&
         a->PixelFormat() == b->PixelFormat();
}

// One image of the raw-buffer difference: its top row, stride (negative for bottom-up) and table.
struct TRawImage {
  // First pixel of the image's top row; each row further down lies RowBytes further on, which may
  // be negative.
  const uint8_t* Top = nullptr;
  int32_t Width = 0, Height = 0, RowBytes = 0, BytesPerPixel = 0;
  const TColorTable* Table = nullptr;  // 8 bits; gray when absent
};

bool RawUsable(const TRawImage& I) {
  // Widths above MaxRowPixels are refused, as are pixel sizes other than 1, 3 and 4 bytes.
  if (!I.Top || I.Width < 1 || I.Height < 1 || I.Width > MaxRowPixels) return false;
  if (I.BytesPerPixel != 1 && I.BytesPerPixel != 3 && I.BytesPerPixel != 4) return false;
  // The absolute stride must hold a whole row, so a negative stride for a bottom-up buffer passes;
  // the product is taken in 64 bits.
  return std::abs(static_cast<int64_t>(I.RowBytes)) >= static_cast<int64_t>(I.Width) * I.BytesPerPixel;
}

const TColorTable& GrayTable() {
  // Built once, on first use, as a function-local static; entry i holds i in all three colour
  // fields and 0 in the fourth.
  static const TColorTable Table = [] {
    TColorTable t{};
    for (int32_t i = 0; i < 256; ++i) {
      const auto v = static_cast<uint8_t>(i);
      t[static_cast<size_t>(i)] = TBGR32{v, v, v, 0};
    }
    return t;
  }();
  return Table;
}

// Row k of a raw image at Top + k * RowBytes.
template <class PRow>
std::vector<PRow> RawRows(const TRawImage& I) {
  // One pointer per row; each row offset is computed in 64 bits, so height times stride does not
  // overflow 32 bits.
  std::vector<PRow> Rows(static_cast<size_t>(I.Height));
  for (int32_t k = 0; k < I.Height; ++k)
    Rows[static_cast<size_t>(k)] = reinterpret_cast<PRow>(const_cast<uint8_t*>(I.Top) + int64_t(k) * I.RowBytes);
  return Rows;
}

}  // namespace

// The raw-buffer difference runs the row members over row arrays built on the two buffers.
static LongBool DifferenceRaw(TRastProcessor& P, const TRawImage& Src, const TRawImage& Dst, int64_t& aDifferPxls,
                              int32_t tolR, int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB,
                              const TBGR24* pBackRGB, const TRect* pValidRect, bool blAssignDiffPixelsInSingleColor) {
  // The count is zeroed before the checks, so a refused pair reports 0.
  aDifferPxls = 0;
  // Both buffers must share pixel size, width and height; their row strides may differ.
  if (!RawUsable(Src) || !RawUsable(Dst) || Src.BytesPerPixel != Dst.BytesPerPixel || Src.Width != Dst.Width ||
      Src.Height != Dst.Height)
    return false;
  // The destructor puts the saved single-colour flag back on every return path, so the override
  // lasts only for this call.
  struct TRestoreFlag {
    TRastProcessor& P;
    bool Saved;
    ~TRestoreFlag() { P.FAssignDifferPixelsInSingleColor = Saved; }
  } Restore{P, P.FAssignDifferPixelsInSingleColor};
  P.FAssignDifferPixelsInSingleColor = blAssignDiffPixelsInSingleColor;
  const int32_t W = Dst.Width, H = Dst.Height;
  // RawUsable already limits pixel sizes to 1, 3 and 4, so the default branch handles 4-byte
  // pixels.
  switch (Dst.BytesPerPixel) {
    case 1: {
      const TPConstRGB8sArray s = RawRows<PConstRGB8s>(Src);
      TPConstRGB8sArray d = RawRows<PConstRGB8s>(Dst);
      // An 8-bit image with no colour table is read through the gray table, where index i means
      // gray level i.
      return P.Difference_Scanline8(s, Src.Table ? *Src.Table : GrayTable(), d, Dst.Table ? *Dst.Table : GrayTable(),
                                    W, H, aDifferPxls, tolR, tolG, tolB, pDifferenceRGB, pBackRGB, pValidRect);
    }
    case 3: {
      const TPConstBGR24sArray s = RawRows<PConstBGR24s>(Src);
      TPConstBGR24sArray d = RawRows<PConstBGR24s>(Dst);
      return P.Difference_Scanline24(s, d, W, H, aDifferPxls, tolR, tolG, tolB, pDifferenceRGB, pBackRGB,
                                     pValidRect);
    }
    default: {
      const TPConstBGR32sArray s = RawRows<PConstBGR32s>(Src);
      TPConstBGR32sArray d = RawRows<PConstBGR32s>(Dst);
      return P.Difference_Scanline32(s, d, W, H, aDifferPxls, tolR, tolG, tolB, pDifferenceRGB, pBackRGB,
                                     pValidRect);
    }
  }
}

// ---- logical merge --------------------------------------------------------------------------------

LongBool TRastProcessor::LogicMerge_Scanline24(const TPConstBGR24sArray& srcScanLines, TPConstBGR24sArray& dstScanLines,
                                               int32_t ImageWidth, int32_t ImageHeight, TLogicMode aMethod,
                                               const TRect* pValidRect, const TBGR24* pRGBTol) {
  // The template does the checks and the merge; this member only forwards.
  return LogicMergeRows(*this, srcScanLines, dstScanLines, ImageWidth, ImageHeight, aMethod, pValidRect, pRGBTol);
}
LongBool TRastProcessor::LogicMerge_Scanline32(const TPConstBGR32sArray& srcScanLines, TPConstBGR32sArray& dstScanLines,
                                               int32_t ImageWidth, int32_t ImageHeight, TLogicMode aMethod,
                                               const TRect* pValidRect, const TBGR24* pRGBTol) {
  return LogicMergeRows(*this, srcScanLines, dstScanLines, ImageWidth, ImageHeight, aMethod, pValidRect, pRGBTol);
}
LongBool TRastProcessor::LogicMerge_Scanline8(const TPConstRGB8sArray& srcScanLines, TPConstRGB8sArray& dstScanLines,
                                              int32_t ImageWidth, int32_t ImageHeight, TLogicMode aMethod,
                                              const TRect* pValidRect, const TBGR24* pRGBTol) {
  return LogicMergeRows(*this, srcScanLines, dstScanLines, ImageWidth, ImageHeight, aMethod, pValidRect, pRGBTol);
}

LongBool TRastProcessor::LogicMerge_TBitmap(TBitmap* srcBmp, TBitmap* dstBmp, TLogicMode aMethod,
                                            const TRect* pValidRect, TList* aInspectRoisList, const TBGR24* pRGBTol) {
  // Both bitmaps must exist, be non-empty and match in size and pixel format.
  if (!SamePair(srcBmp, dstBmp)) return false;
  const int32_t W = dstBmp->Width(), H = dstBmp->Height();
  // Dispatch_TBitmap gets the valid rectangle and the region list. The three lambdas build 8-, 24-
  // and 32-bit row arrays of both bitmaps, and each scanline call reads its rectangle from
  // FPActImageProcessMinMax rather than from pValidRect.
  return Dispatch_TBitmap(
      dstBmp, pValidRect, aInspectRoisList,
      [&](TBitmap*) {
        TPConstRGB8sArray s, d;
        if (!RowsOfBoth(srcBmp, dstBmp, s, d)) return LongBool(false);
        return ForEachRegion(
            [&] { return LogicMerge_Scanline8(s, d, W, H, aMethod, FPActImageProcessMinMax, pRGBTol); });
      },
      [&](TBitmap*) {
        TPConstBGR24sArray s, d;
        if (!RowsOfBoth(srcBmp, dstBmp, s, d)) return LongBool(false);
        return ForEachRegion(
            [&] { return LogicMerge_Scanline24(s, d, W, H, aMethod, FPActImageProcessMinMax, pRGBTol); });
      },
      [&](TBitmap*) {
        TPConstBGR32sArray s, d;
        if (!RowsOfBoth(srcBmp, dstBmp, s, d)) return LongBool(false);
        return ForEachRegion(
            [&] { return LogicMerge_Scanline32(s, d, W, H, aMethod, FPActImageProcessMinMax, pRGBTol); });
      });
}

LongBool TRastProcessor::LogicMerge_TBitmap01(TBitmap* srcBmp, TBitmap* dstBmp, TBitmap* nBmp, TLogicMode aMethod,
                                              const TRect* pValidRect, TList* aInspectRoisList,
                                              const TBGR24* pRGBTol) {
  // The result bitmap must be a third bitmap, distinct from both inputs.
  if (!SamePair(srcBmp, dstBmp) || !nBmp || nBmp == dstBmp || nBmp == srcBmp) return false;
  // nBmp is assigned from dstBmp and then takes the destination's place, so the merge writes nBmp
  // and leaves dstBmp alone.
  nBmp->Assign(*dstBmp);
  return LogicMerge_TBitmap(srcBmp, nBmp, aMethod, pValidRect, aInspectRoisList, pRGBTol);
}

// ---- difference -------------------------------------------------------------------------------------

LongBool TRastProcessor::Difference_Scanline24(const TPConstBGR24sArray& srcScanLines, TPConstBGR24sArray& dstScanLines,
                                               int32_t ImageWidth, int32_t ImageHeight, int64_t& aDifferPxls,
                                               int32_t tolR, int32_t tolG, int32_t tolB,
                                               const TBGR24* pDifferenceRGB, const TBGR24* pBackRGB,
                                               const TRect* pValidRect) {
  // The template does the difference; with 3-byte pixels the ramp never applies.
  return DifferenceRows(*this, srcScanLines, dstScanLines, ImageWidth, ImageHeight, aDifferPxls, tolR, tolG, tolB,
                        pDifferenceRGB, pBackRGB, pValidRect);
}
LongBool TRastProcessor::Difference_Scanline32(const TPConstBGR32sArray& srcScanLines, TPConstBGR32sArray& dstScanLines,
                                               int32_t ImageWidth, int32_t ImageHeight, int64_t& aDifferPxls,
                                               int32_t tolR, int32_t tolG, int32_t tolB,
                                               const TBGR24* pDifferenceRGB, const TBGR24* pBackRGB,
                                               const TRect* pValidRect) {
  return DifferenceRows(*this, srcScanLines, dstScanLines, ImageWidth, ImageHeight, aDifferPxls, tolR, tolG, tolB,
                        pDifferenceRGB, pBackRGB, pValidRect);
}
LongBool TRastProcessor::Difference_Scanline8(const TPConstRGB8sArray& srcScanLines, const TColorTable& srcTable,
                                              TPConstRGB8sArray& dstScanLines, const TColorTable& dstTable,
                                              int32_t ImageWidth, int32_t ImageHeight, int64_t& aDifferPxls,
                                              int32_t tolR, int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB,
                                              const TBGR24* pBackRGB, const TRect* pValidRect) {
  // The count is zeroed first, so a failed call leaves 0.
  aDifferPxls = 0;
  if (!RowsUsable(srcScanLines, ImageWidth, ImageHeight) || !RowsUsable(dstScanLines, ImageWidth, ImageHeight))
    return false;
  TPixelRange r;
  if (!CutRange(ImageWidth, ImageHeight, pValidRect, r)) return false;
  // Differing pixels must stay visible: when both colours fall on one index, 250 and 0 are used.
  uint8_t DiffIdx = pDifferenceRGB ? NearestGrayIndex(dstTable, *pDifferenceRGB) : 255;
  // Without a given colour the indices are 255 and 0 as they stand, not looked up in the table.
  uint8_t BackIdx = pBackRGB ? NearestGrayIndex(dstTable, *pBackRGB) : 0;
  if (DiffIdx == BackIdx) DiffIdx = 250, BackIdx = 0;
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    const uint8_t* s = srcScanLines[static_cast<size_t>(y)];
    uint8_t* d = dstScanLines[static_cast<size_t>(y)];
    for (int32_t x = r.Left; x <= r.Right; ++x) {
      // Each pixel is looked up in its own image's table, so the two images may use different
      // palettes.
      const TBGR32 &a = srcTable[s[x]], &b = dstTable[d[x]];
      const bool Differs = std::abs(a.rgbRed - b.rgbRed) > tolR || std::abs(a.rgbGreen - b.rgbGreen) > tolG ||
                           std::abs(a.rgbBlue - b.rgbBlue) > tolB;
      if (Differs) ++aDifferPxls;
      // Every pixel in the cut rectangle gets one of the two indices, so that part of the
      // destination becomes a two-index mask.
      d[x] = Differs ? DiffIdx : BackIdx;
    }
  }
  return true;
}

LongBool TRastProcessor::Difference_TBitmap(TBitmap* srcBmp, TBitmap* dstBmp, int64_t& aDifferPxls, int32_t tolR,
                                            int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB,
                                            const TBGR24* pBackRGB, const TRect* pValidRect, TList* aInspectRoisList,
                                            bool blAssignDiffPixelsInSingleColor) {
  // Zeroed before the checks; each region then adds its own count.
  aDifferPxls = 0;
  if (!SamePair(srcBmp, dstBmp)) return false;
  // The flag is put back when the call returns, on whatever path it takes.
  struct TRestoreFlag {
    TRastProcessor& P;
    bool Saved;
    ~TRestoreFlag() { P.FAssignDifferPixelsInSingleColor = Saved; }
  } Restore{*this, FAssignDifferPixelsInSingleColor};
  FAssignDifferPixelsInSingleColor = blAssignDiffPixelsInSingleColor;
  const int32_t W = dstBmp->Width(), H = dstBmp->Height();
  // Pixels counted over all regions.
  auto Counted = [&](auto&& Run) {
    return ForEachRegion([&] {
      int64_t n = 0;
      const LongBool Ok = Run(n);
      aDifferPxls += n;
      return Ok;
    });
  };
  return Dispatch_TBitmap(
      dstBmp, pValidRect, aInspectRoisList,
      [&](TBitmap*) {
        TPConstRGB8sArray s, d;
        TColorTable ts, td;
        int32_t cs = 0, cd = 0;
        // 8-bit bitmaps also need both colour tables; failing to get either one fails the call.
        if (!RowsOfBoth(srcBmp, dstBmp, s, d) || !RastManager->GetTColorTable(srcBmp, ts, cs) ||
            !RastManager->GetTColorTable(dstBmp, td, cd))
          return LongBool(false);
        return Counted([&](int64_t& n) {
          return Difference_Scanline8(s, ts, d, td, W, H, n, tolR, tolG, tolB, pDifferenceRGB, pBackRGB,
                                      FPActImageProcessMinMax);
        });
      },
      [&](TBitmap*) {
        TPConstBGR24sArray s, d;
        if (!RowsOfBoth(srcBmp, dstBmp, s, d)) return LongBool(false);
        return Counted([&](int64_t& n) {
          return Difference_Scanline24(s, d, W, H, n, tolR, tolG, tolB, pDifferenceRGB, pBackRGB,
                                       FPActImageProcessMinMax);
        });
      },
      [&](TBitmap*) {
        TPConstBGR32sArray s, d;
        if (!RowsOfBoth(srcBmp, dstBmp, s, d)) return LongBool(false);
        return Counted([&](int64_t& n) {
          return Difference_Scanline32(s, d, W, H, n, tolR, tolG, tolB, pDifferenceRGB, pBackRGB,
                                       FPActImageProcessMinMax);
        });
      });
}

LongBool TRastProcessor::Difference_TBitmap01(TBitmap* srcBmp, TBitmap* dstBmp, TBitmap* nBmp, int64_t& aDifferPxls,
                                              int32_t tolR, int32_t tolG, int32_t tolB,
                                              const TBGR24* pDifferenceRGB, const TBGR24* pBackRGB,
                                              const TRect* pValidRect, TList* aInspectRoisList,
                                              bool blAssignDiffPixelsInSingleColor) {
  aDifferPxls = 0;
  // nBmp must be a third bitmap. It is assigned from dstBmp and receives the marks, so dstBmp is
  // not written.
  if (!SamePair(srcBmp, dstBmp) || !nBmp || nBmp == dstBmp || nBmp == srcBmp) return false;
  nBmp->Assign(*dstBmp);
  return Difference_TBitmap(srcBmp, nBmp, aDifferPxls, tolR, tolG, tolB, pDifferenceRGB, pBackRGB, pValidRect,
                            aInspectRoisList, blAssignDiffPixelsInSingleColor);
}

bool TRastProcessor::DifferRgbSum(int32_t r1, int32_t r2, int32_t g1, int32_t g2, int32_t b1, int32_t b2,
                                  int32_t& diffRgbSum) {
  // Sum of the absolute channel gaps: (10, 20, 5) against (13, 18, 5) gives 3 + 2 + 0 = 5 and
  // true. The result is false only for identical colours.
  diffRgbSum = std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
  return diffRgbSum != 0;
}

LongBool TRastProcessor::Difference_TBitmap_Scan0(TBitmap* srcBmp, uint8_t* dstScan0, int32_t dstWidth,
                                                  int32_t dstHeight, int32_t dstRowBytes, int32_t dstBytesPerPixel,
                                                  int64_t& aDifferPxls, int32_t tolR, int32_t tolG, int32_t tolB,
                                                  const TBGR24* pDifferenceRGB, const TBGR24* pBackRGB,
                                                  const TRect* pValidRect, bool blAssignDiffPixelsInSingleColor) {
  aDifferPxls = 0;
  uint8_t* Bottom = nullptr;
  int32_t Stride = 0, Bits = 0;
  LongBool Up = false;
  // The source must be an 8-, 24- or 32-bit bitmap whose pixel buffer the manager can provide.
  if (!srcBmp || srcBmp->Empty() || !RastManager->GetTBitmapScan0Data(srcBmp, Bottom, Stride, Bits, Up) ||
      (Bits != 8 && Bits != 24 && Bits != 32))
    return false;
  TColorTable Table{};
  int32_t Colors = 0;
  // Only 8-bit sources need their colour table, which stays on this stack frame for the whole
  // difference.
  if (Bits == 8 && !RastManager->GetTColorTable(srcBmp, Table, Colors)) return false;
  const int32_t H = srcBmp->Height();
  // At first the buffer is taken as top-down from the returned pointer, stepping Stride bytes per
  // row.
  TRawImage Src{Bottom, srcBmp->Width(), H, Stride, Bits / 8, Bits == 8 ? &Table : nullptr};
  // For a bottom-up buffer the top row is the last one in memory. With H 3 and Stride 12 the rows
  // lie at offsets 24, 12 and 0, and the step becomes -12.
  if (Up) Src.Top = Bottom + int64_t(H - 1) * Stride, Src.RowBytes = -Stride;
  // The destination has no table, so an 8-bit destination is read as gray; its pixel size must
  // equal the source's.
  const TRawImage Dst{dstScan0, dstWidth, dstHeight, dstRowBytes, dstBytesPerPixel, nullptr};
  return DifferenceRaw(*this, Src, Dst, aDifferPxls, tolR, tolG, tolB, pDifferenceRGB, pBackRGB, pValidRect,
                       blAssignDiffPixelsInSingleColor);
}

LongBool TRastProcessor::Difference_Scan0_Scan0(const uint8_t* srcScan0, int32_t srcWidth, int32_t srcHeight,
                                                int32_t srcRowBytes, int32_t srcBytesPerPixel, uint8_t* dstScan0,
                                                int32_t dstWidth, int32_t dstHeight, int32_t dstRowBytes,
                                                int32_t dstBytesPerPixel, int64_t& aDifferPxls, int32_t tolR,
                                                int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB,
                                                const TBGR24* pBackRGB, const TRect* pValidRect,
                                                bool blAssignDiffPixelsInSingleColor) {
  // Neither buffer carries a table, so 8-bit buffers on both sides are read as gray; negative row
  // strides address bottom-up buffers.
  const TRawImage Src{srcScan0, srcWidth, srcHeight, srcRowBytes, srcBytesPerPixel, nullptr};
  const TRawImage Dst{dstScan0, dstWidth, dstHeight, dstRowBytes, dstBytesPerPixel, nullptr};
  return DifferenceRaw(*this, Src, Dst, aDifferPxls, tolR, tolG, tolB, pDifferenceRGB, pBackRGB, pValidRect,
                       blAssignDiffPixelsInSingleColor);
}
