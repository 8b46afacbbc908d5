// The gray operations of the raster processor beside the plain gray scale: gray levels, the gray
// interval, the two-level threshold (dichotomy) and the gray weighted by the average colour.
#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "RastLib/RastQuery.h"
#include "Runtime/SysMath.h"

using namespace detail;

namespace {

// Gray levels are held within this range; 0 levels is no request at all.
constexpr int32_t MinGrayLevels = 2, MaxGrayLevels = 255;

// The level of each gray value: a levels between 0 and 255.
bool GrayLevelTable(int32_t aGrayLevel, uint8_t* Table) {
  // A count of 0 returns false and leaves Table untouched. Any other count is clamped into 2..255,
  // so -7 behaves as 2.
  if (aGrayLevel == 0) return false;
  const int32_t a = std::clamp(aGrayLevel, MinGrayLevels, MaxGrayLevels);
  // Bands are s = 255 / a wide: values below s become 0, the band whose number g equals a becomes
  // 255, and every other value drops to a multiple of s. Example with a = 5 and s = 51: 0..50 give
  // 0, 51..101 give 51, 153..203 give 153, 204..254 give 255, and 255 itself (g = 6) gives 51 * 5
  // = 255.
  const int32_t s0 = 255 / a, s = 255 / a;
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t g = std::min(i / s + 1, 255);
    if (g == 1) Table[i] = 0;
    else if (g == a) Table[i] = 255;
    else Table[i] = static_cast<uint8_t>(std::min(s0 * (i / s0), 255));
  }
  return true;
}

// Looks up the pixel's gray in Table and writes it to all three channels. The gray is the mean, or
// the largest channel for gsHSV. Table must first be filled by GrayLevelTable; the callers zero it
// and then fill it.
struct TGrayLevelOp {
  uint8_t Table[256];
  TGrayScaleMethod Method;
  template <class TPixel>
  void operator()(TPixel& p) const {
    const uint8_t v = Table[GrayOf(Red(p), Green(p), Blue(p), Method)];
    SetBGR(p, v, v, v);
  }
};

// Clamps the pixel's mean gray into Lo..Hi and writes it to all three channels. std::clamp needs
// Lo <= Hi, which every caller keeps by passing the min and max of its two bounds. Example with Lo
// 50 and Hi 200: a mean of 30 gives 50, and 120 stays 120.
struct TGrayIntervalOp {
  uint8_t Lo, Hi;
  template <class TPixel>
  void operator()(TPixel& p) const {
    const uint8_t v = std::clamp(MeanGray(Red(p), Green(p), Blue(p)), Lo, Hi);
    SetBGR(p, v, v, v);
  }
};

// Index rows: each index through a 256-entry map.
bool MapIndices(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, const TRect* pActive,
                const uint8_t* Map) {
  // Map is indexed by a byte, so every index 0..255 has an entry. Only the active rectangle is
  // rewritten.
  return RunRows(aScanLines, ImageWidth, ImageHeight, pActive, [Map](uint8_t& i) { i = Map[i]; });
}

}  // namespace

// ---- GrayLevelize ---------------------------------------------------------------------------------

LongBool TRastProcessor::GrayLevelize_TBitmap(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod,
                                              const TRect* pPrcMinMax, TList* aInspectRoisList) {
  // Hands Dispatch_TBitmap one member for each pixel size (8, 24 and 32 bits), along with the
  // region and the inspection list. Each member captures the level count and method by reference.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return GrayLevelize_TBitmap8(b, aGrayLevel, aMethod); },
      [&](TBitmap* b) { return GrayLevelize_TBitmap24(b, aGrayLevel, aMethod); },
      [&](TBitmap* b) { return GrayLevelize_TBitmap32(b, aGrayLevel, aMethod); });
}
LongBool TRastProcessor::GrayLevelize_TBitmap8(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod) {
  // For 8-bit bitmaps the colour-table entries are levelled, not the pixel indices.
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return GrayLevelize_TColorTable(t, aGrayLevel, aMethod); });
}
LongBool TRastProcessor::GrayLevelize_TBitmap24(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return GrayLevelize_Scanline24(r, w, h, aGrayLevel, aMethod);
  });
}
LongBool TRastProcessor::GrayLevelize_TBitmap32(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return GrayLevelize_Scanline32(r, w, h, aGrayLevel, aMethod);
  });
}
// The region comes from the member FPActImageProcessMinMax, not from an argument, so that member
// must hold the wanted rectangle before this runs. A level count of 0 fails before any pixel is
// touched.
LongBool TRastProcessor::GrayLevelize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, int32_t aGrayLevel, TGrayScaleMethod aMethod) {
  TGrayLevelOp Op{{}, aMethod};
  if (!GrayLevelTable(aGrayLevel, Op.Table)) return false;
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, Op);
}
LongBool TRastProcessor::GrayLevelize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, int32_t aGrayLevel, TGrayScaleMethod aMethod) {
  TGrayLevelOp Op{{}, aMethod};
  if (!GrayLevelTable(aGrayLevel, Op.Table)) return false;
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, Op);
}
LongBool TRastProcessor::GrayLevelize_TColorTable(TColorTable& aColorTable, int32_t aGrayLevel,
                                                  TGrayScaleMethod aMethod) {
  TGrayLevelOp Op{{}, aMethod};
  if (!GrayLevelTable(aGrayLevel, Op.Table)) return false;
  // Each entry is levelled as a pixel would be. Entries are TBGR32, so SetBGR leaves their fourth
  // byte.
  ForEachEntry(aColorTable, Op);
  return true;
}
// This is the index path for 8-bit rows. Each index is replaced by the level of its entry's
// channel mean, and that level becomes the new index. The gray here is always the mean; there is
// no method choice. aLevel follows GrayLevelTable's rule for 0 and its clamping.
LongBool TRastProcessor::GrayLevelize_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth,
                                                int32_t ImageHeight, const TColorTable& aColorTable, int32_t aLevel) {
  uint8_t Levels[256], Map[256];
  if (!GrayLevelTable(aLevel, Levels)) return false;
  for (size_t i = 0; i < 256; ++i) {
    const TBGR32& q = aColorTable[i];
    Map[i] = Levels[MeanGray(q.rgbRed, q.rgbGreen, q.rgbBlue)];
  }
  return MapIndices(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, Map);
}

// ---- GrayInterval ---------------------------------------------------------------------------------

LongBool TRastProcessor::GrayInterval_TBitmap(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue,
                                              const TRect* pPrcMinMax, TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList,
      [&](TBitmap* b) { return GrayInterval_TBitmap8(b, aMinGrayValue, aMaxGrayValue); },
      [&](TBitmap* b) { return GrayInterval_TBitmap24(b, aMinGrayValue, aMaxGrayValue); },
      [&](TBitmap* b) { return GrayInterval_TBitmap32(b, aMinGrayValue, aMaxGrayValue); });
}
LongBool TRastProcessor::GrayInterval_TBitmap8(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue) {
  return Run_TBitmap8Palette(aBmp,
                             [&](TColorTable& t) { return GrayInterval_TColorTable(t, aMinGrayValue, aMaxGrayValue); });
}
LongBool TRastProcessor::GrayInterval_TBitmap24(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return GrayInterval_Scanline24(r, w, h, aMinGrayValue, aMaxGrayValue);
  });
}
LongBool TRastProcessor::GrayInterval_TBitmap32(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return GrayInterval_Scanline32(r, w, h, aMinGrayValue, aMaxGrayValue);
  });
}
LongBool TRastProcessor::GrayInterval_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, uint8_t aMinGrayValue, uint8_t aMaxGrayValue) {
  // The bounds are ordered first, so (200, 50) acts as (50, 200).
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TGrayIntervalOp{std::min(aMinGrayValue, aMaxGrayValue), std::max(aMinGrayValue, aMaxGrayValue)});
}
LongBool TRastProcessor::GrayInterval_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, uint8_t aMinGrayValue, uint8_t aMaxGrayValue) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TGrayIntervalOp{std::min(aMinGrayValue, aMaxGrayValue), std::max(aMinGrayValue, aMaxGrayValue)});
}
LongBool TRastProcessor::GrayInterval_TColorTable(TColorTable& aColorTable, uint8_t aMinGrayValue,
                                                  uint8_t aMaxGrayValue) {
  // Entries are clamped as pixels are, and their fourth byte is left as it was.
  ForEachEntry(aColorTable,
               TGrayIntervalOp{std::min(aMinGrayValue, aMaxGrayValue), std::max(aMinGrayValue, aMaxGrayValue)});
  return true;
}

// ---- Dichotomy ------------------------------------------------------------------------------------

LongBool TRastProcessor::Dichotomy_TBitmap(TBitmap* aBmp, uint8_t aDichotomyValue, bool aRevisePaletteFor8Bit,
                                           const TRect* pPrcMinMax, TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList,
      [&](TBitmap* b) { return Dichotomy_TBitmap8(b, aDichotomyValue, aRevisePaletteFor8Bit); },
      [&](TBitmap* b) { return Dichotomy_TBitmap24(b, aDichotomyValue); },
      [&](TBitmap* b) { return Dichotomy_TBitmap32(b, aDichotomyValue); });
}
// With aRevisePalette, the colour table itself becomes black and white and the indices are left
// alone. Without it, the indices are remapped to 0 and 255, and only those two entries are
// rewritten.
LongBool TRastProcessor::Dichotomy_TBitmap8(TBitmap* aBmp, uint8_t aDichotomyValue, bool aRevisePalette) {
  if (aRevisePalette)
    return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return Dichotomy_TColorTable(t, aDichotomyValue); });
  // Each index is classified by the colour it stood for before entries 0 and 255 are made black
  // and white; classifying through the rewritten table would turn a light pixel of index 0 black.
  // With several inspection regions the table is rewritten after the first; keep the original.
  TColorTable Original{};
  bool HaveOriginal = false;
  return Run_TBitmap8Indices(aBmp, [&](TPConstRGB8sArray& r, int32_t w, int32_t h, TColorTable& t) {
    // The comma expression copies the table and sets the flag together, only on the first region.
    if (!HaveOriginal) Original = t, HaveOriginal = true;
    // A failed mapping returns before the table is changed, so the palette is left as it was.
    if (!Dichotomy_Scanline8(r, w, h, Original, aDichotomyValue)) return LongBool(false);
    // These are written after the mapping, so the indices 0 and 255 set by Dichotomy_Scanline8
    // show black and white.
    t[0] = TableBlack;
    t[255] = TableWhite;
    return LongBool(true);
  });
}
LongBool TRastProcessor::Dichotomy_TBitmap24(TBitmap* aBmp, uint8_t aDichotomyValue) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Dichotomy_Scanline24(r, w, h, aDichotomyValue);
  });
}
LongBool TRastProcessor::Dichotomy_TBitmap32(TBitmap* aBmp, uint8_t aDichotomyValue) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Dichotomy_Scanline32(r, w, h, aDichotomyValue);
  });
}
LongBool TRastProcessor::Dichotomy_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, uint8_t aDichotomyValue) {
  // A pixel turns white where R + G + B >= 3 * value. Example with value 100: a sum of 300 gives
  // white, and 299 (mean 99) gives black. DichotomyRow gives the same pixels as TDichotomyOp, in
  // vector code where it can.
  return RunRowSpans(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                     [aDichotomyValue](TBGR24* p, int32_t n) { DichotomyRow(p, n, aDichotomyValue); });
}
LongBool TRastProcessor::Dichotomy_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, uint8_t aDichotomyValue) {
  return RunRowSpans(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                     [aDichotomyValue](TBGR32* p, int32_t n) { DichotomyRow(p, n, aDichotomyValue); });
}
// Unlike the pixel operation, Entry overwrites all four bytes of an entry with TableWhite or
// TableBlack.
LongBool TRastProcessor::Dichotomy_TColorTable(TColorTable& aColorTable, uint8_t aDichotomyValue) {
  const TDichotomyOp Op{aDichotomyValue};
  ForEachEntry(aColorTable, [&](TBGR32& q) { Op.Entry(q); });
  return true;
}
LongBool TRastProcessor::Dichotomy_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                             const TColorTable& aColorTable, uint8_t aDichotomyValue) {
  // A threshold of 0 makes every index 255, since every sum is >= 0.
  const TDichotomyOp Op{aDichotomyValue};
  uint8_t Map[256];
  for (size_t i = 0; i < 256; ++i) {
    const TBGR32& q = aColorTable[i];
    Map[i] = Op.IsWhite(q.rgbRed, q.rgbGreen, q.rgbBlue) ? 255 : 0;
  }
  return MapIndices(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, Map);
}

// ---- GrayScaleWeight ------------------------------------------------------------------------------

LongBool TRastProcessor::GrayScaleWeight_TBitmap(TBitmap* aBmp, double aRatio, const TRect* pPrcMinMax,
                                                 TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return GrayScaleWeight_TBitmap8(b, aRatio); },
      [&](TBitmap* b) { return GrayScaleWeight_TBitmap24(b, aRatio); },
      [&](TBitmap* b) { return GrayScaleWeight_TBitmap32(b, aRatio); });
}
// Only 32-bit images have a weighted gray; the others are left as they are and reported so.
LongBool TRastProcessor::GrayScaleWeight_TBitmap8(TBitmap*, double) { return false; }
LongBool TRastProcessor::GrayScaleWeight_TBitmap24(TBitmap*, double) { return false; }
LongBool TRastProcessor::GrayScaleWeight_TBitmap32(TBitmap* aBmp, double aRatio) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return GrayScaleWeight_Scanline32(r, w, h, aRatio);
  });
}
LongBool TRastProcessor::GrayScaleWeight_Scanline24(TPConstBGR24sArray&, int32_t, int32_t, double) { return false; }
LongBool TRastProcessor::GrayScaleWeight_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                    int32_t ImageHeight, double) {
  // The rows are checked before RastQueryer is asked for the averages. A failed query or an
  // all-black average then returns false before any pixel changes.
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  uint8_t aR = 0, aG = 0, aB = 0;
  if (!RastQueryer->GetAverageRGB_Scanline32(aScanLines, ImageWidth, ImageHeight, aR, aG, aB, nullptr)) return false;
  const long double Sum = static_cast<long double>(aR) + aG + aB;
  if (Sum == 0) return false;
  // Each weight is the channel's share of 256, rounded. Example with averages R 100, G 50, B 50:
  // Sum is 200 and the weights are 128, 64 and 64. A pixel (R 30, G 20, B 10) then becomes 60 + 80
  // + 40 = 180 on all three channels.
  const auto Weight = [Sum](uint8_t c) { return static_cast<int32_t>(Round(c / Sum * 256)); };
  const int32_t wR = Weight(aR), wG = Weight(aG), wB = Weight(aB);
  // A channel too dark to weigh would be a division by zero: the image stays as it is.
  if (wR == 0 || wG == 0 || wB == 0) return false;
  // The divisions are done once for each channel value, into tables, so the pixel loop only looks
  // values up and adds them.
  uint8_t TR[256], TG[256], TB[256];
  for (int32_t c = 0; c < 256; ++c) {
    TR[c] = static_cast<uint8_t>(c * 256 / wR);
    TG[c] = static_cast<uint8_t>(c * 256 / wG);
    TB[c] = static_cast<uint8_t>(c * 256 / wB);
  }
  // Only the active rectangle changes, and SetBGR keeps each pixel's fourth byte.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, [&](TBGR32& p) {
    const auto v = static_cast<uint8_t>(TR[p.rgbRed] + TG[p.rgbGreen] + TB[p.rgbBlue]);
    SetBGR(p, v, v, v);
  });
}
