// The colour point operations of the raster processor: add, brightness, contrast, saturation,
// channels, invert, posterize, levels, colour deletion and extraction, skin colour, replacement
// and the average colour. Each family is its pixel operation plus the members that adapt it.
#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "RastLib/RastQuery.h"
#include "Runtime/SysMath.h"

#include <cstdlib>

using namespace detail;

namespace {

// Amounts of brightness, contrast and saturation are held within this range.
constexpr int32_t MaxIncDec = 255;

// Clamps a brightness, contrast or saturation amount into -MaxIncDec..MaxIncDec, so 300 becomes
// 255 and -1000 becomes -255; values already inside pass unchanged.
int32_t LimitIncDec(int32_t v) { return std::clamp(v, -MaxIncDec, MaxIncDec); }

// Builds one 256-entry lookup per channel that shifts every value by that channel's delta, for
// example i = 100 with dR = 20 gives R[100] = ClampByte(120). The sum is taken in int32_t, so even
// the full int16_t delta range cannot overflow before ClampByte sees it.
TChannelTables AddTables(int32_t dR, int32_t dG, int32_t dB) {
  TChannelTables t;
  // The table covers every byte value, so one lookup per channel replaces the per-pixel addition.
  for (int32_t i = 0; i < 256; ++i) {
    t.R[i] = ClampByte(i + dR);
    t.G[i] = ClampByte(i + dG);
    t.B[i] = ClampByte(i + dB);
  }
  return t;
}

// Contrast around a pivot: away from it for a positive value, toward it (never across) for zero
// or a negative one.
void ContrastTable(uint8_t Pivot, int32_t Value, uint8_t* Table) {
  // With d = |Value| and Pivot 128: for Value 20, c = 150 maps to 170 and c = 100 to 80; c ==
  // Pivot falls in the "not above" branch and moves down to 108. For Value -20, c = 140 maps to
  // max(128, 120) = 128 and c = 100 to min(128, 120) = 120. Value 0 gives d = 0 and an identity
  // table.
  const int32_t d = std::abs(Value);
  for (int32_t c = 0; c < 256; ++c) {
    int32_t n;
    if (Value > 0) n = c > Pivot ? c + d : c - d;
    else n = c > Pivot ? std::max<int32_t>(Pivot, c - d) : std::min<int32_t>(Pivot, c + d);
    // n can leave the byte range (up to 255 + 255 or down to 0 - 255 after LimitIncDec), so
    // ClampByte is applied to every entry.
    Table[c] = ClampByte(n);
  }
}

// The pivots are the rounded mean of each channel's histogram.
TChannelTables ContrastTables(const THistogramTable& HR, const THistogramTable& HG, const THistogramTable& HB,
                              int16_t incDecValue) {
  // Each pivot starts at 0 and is filled from its own channel's histogram, so the three channels
  // can pivot about different values.
  uint8_t TR = 0, TG = 0, TB = 0;
  RastManager->Threashold_Average(HR, TR);
  RastManager->Threashold_Average(HG, TG);
  RastManager->Threashold_Average(HB, TB);
  // The amount is limited here rather than in the callers, so every contrast path gets the same
  // ±MaxIncDec bound before the tables are built.
  const int32_t v = LimitIncDec(incDecValue);
  TChannelTables t;
  ContrastTable(TR, v, t.R);
  ContrastTable(TG, v, t.G);
  ContrastTable(TB, v, t.B);
  return t;
}

// Saturation: c + (c - l) * v / 255 rounded, for every channel value c and pixel lightness l.
// The quotient is never exactly half way (255 is odd and the numerator whole), so rounding to
// nearest needs no tie rule and the integer form equals the extended-float one.
class TSaturationOp {
public:
  // Precomputes all 256 × 256 (channel value, lightness) results once per operation, so each pixel
  // costs three table reads instead of three divisions. v is expected already limited to ±255, so
  // |n| stays at most 255·255 + 255·255 = 130050, well inside int32_t. With v = 0, n = 255c and q
  // = (510c + 255) / 510 = c, so the table is the identity.
  explicit TSaturationOp(int32_t v) : FTable(256 * 256) {
    for (int32_t c = 0; c < 256; ++c)
      for (int32_t l = 0; l < 256; ++l) {
        // n is the numerator of c + (c - l)·v/255 over the common denominator 255. For example c =
        // 200, l = 100, v = 100 gives n = 51000 + 10000 = 61000.
        const int32_t n = 255 * c + (c - l) * v;
        // Rounds n / 255 to nearest using only integer division: (2n + 255) / 510 is floor(n/255 +
        // 1/2) for n ≥ 0. Negative n is mirrored, because C++ division truncates toward zero.
        // Trace: n = 61000 gives 122255 / 510 = 239, and 61000 / 255 ≈ 239.2. For n = -45900 (c =
        // 10, l = 200, v = 255), (255 + 91800) / 510 = 180, so q = -180.
        const int32_t q = n >= 0 ? (2 * n + 255) / 510 : -((255 - 2 * n) / 510);
        // q can fall below 0 or above 255, as in the -180 example, so ClampByte bounds each stored
        // entry.
        FTable[static_cast<size_t>(c * 256 + l)] = ClampByte(q);
      }
  }
  // Lightness is the halved sum of the largest and smallest channel, always 0..255. It is computed
  // from the original r, g and b before any channel is written, so all three channels use the same
  // l. For example (r, g, b) = (200, 100, 50) gives l = (200 + 50) >> 1 = 125.
  template <class TPixel>
  void operator()(TPixel& p) const {
    const uint8_t r = Red(p), g = Green(p), b = Blue(p);
    const int32_t l = (Max3(r, g, b) + Min3(r, g, b)) >> 1;
    // Offsetting the base by l turns Row[c * 256] into FTable[c * 256 + l], so each channel needs
    // one index.
    const uint8_t* Row = FTable.data() + l;
    // SetBGR takes blue, green, red in that order, so the looked-up values are passed b, g, r.
    SetBGR(p, Row[b * 256], Row[g * 256], Row[r * 256]);
  }

private:
  // Laid out with the channel value as the major index and lightness as the minor one, 65536 bytes
  // in all.
  std::vector<uint8_t> FTable;  // [c * 256 + l]
};

// A channel in the set keeps its value and any other channel maps every value to 0, so {chRed}
// turns (r, g, b) into (r, 0, 0). An empty set blackens everything.
TChannelTables ChannelTables(TRGBChannels aRGBChannels) {
  TChannelTables t;
  for (int32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    // Contains is evaluated per entry, but the outcome is the same for all 256 entries of a
    // channel.
    t.R[i] = aRGBChannels.Contains(chRed) ? v : 0;
    t.G[i] = aRGBChannels.Contains(chGreen) ? v : 0;
    t.B[i] = aRGBChannels.Contains(chBlue) ? v : 0;
  }
  return t;
}

TChannelTables InvertTables() {
  TChannelTables t;
  // All three channels share the same table, 255 - i, so 0 becomes 255 and 200 becomes 55.
  for (int32_t i = 0; i < 256; ++i) t.R[i] = t.G[i] = t.B[i] = static_cast<uint8_t>(255 - i);
  return t;
}

// The bits (L mod 8)..7 of a byte.
uint8_t PosterizeMask(uint8_t L) { return static_cast<uint8_t>(0xFF << (L % 8)); }

// A channel outside the set gets an identity table. A channel inside it has its low (Level mod 8)
// bits cleared, or, with enhance, set. For Level 3 the mask is 0xF8, so 157 (0x9D) becomes 152
// (0x98), or 159 (0x9F) with enhance. Levels 0 and 8 give mask 0xFF and leave the channel
// unchanged.
void PosterizeTable(bool InSet, uint8_t Level, bool enhance, uint8_t* Table) {
  const uint8_t Mask = PosterizeMask(Level);
  for (int32_t c = 0; c < 256; ++c) {
    uint8_t v = static_cast<uint8_t>(c);
    // Mask is promoted to int before ~, which sets bits above the byte; the cast back to uint8_t
    // keeps only the low eight bits that enhance means to fill.
    if (InSet) v = enhance ? static_cast<uint8_t>((v & Mask) | ~Mask) : static_cast<uint8_t>(v & Mask);
    Table[c] = v;
  }
}

// Each channel gets its own level and set membership, while enhance is shared by all three.
TChannelTables PosterizeTables(TRGBChannels colorSet, uint8_t LR, uint8_t LG, uint8_t LB, bool enhance) {
  TChannelTables t;
  PosterizeTable(colorSet.Contains(chRed), LR, enhance, t.R);
  PosterizeTable(colorSet.Contains(chGreen), LG, enhance, t.G);
  PosterizeTable(colorSet.Contains(chBlue), LB, enhance, t.B);
  return t;
}

// Levels between the smallest and the largest value of a channel; a channel of one value stays.
void LevelTable(const THistogramTable& H, int32_t aColorLevel, uint8_t* Table) {
  // Mn is the first non-empty histogram bin and Mx the last. An all-empty histogram leaves Mn =
  // 255 and Mx = 0, so d is negative.
  int32_t Mn = 0, Mx = 255;
  while (Mn < 255 && H[static_cast<size_t>(Mn)] == 0) ++Mn;
  while (Mx > 0 && H[static_cast<size_t>(Mx)] == 0) --Mx;
  // d is the occupied span. If it is 0 or negative (one value or an empty histogram), the identity
  // table already written is kept.
  const int32_t d = Mx - Mn;
  for (int32_t i = 0; i < 256; ++i) Table[i] = static_cast<uint8_t>(i);
  if (d <= 0) return;
  // f is the number of levels, at least 2. s is the band width, d / f but never 0, so i / s below
  // cannot divide by zero.
  const int32_t f = std::max(aColorLevel, 2);
  const int32_t s = std::max(d / f, 1);
  for (int32_t i = 0; i < 256; ++i) {
    // g numbers the band of i from 1 and counts from 0 rather than from Mn. Trace Mn = 10, Mx =
    // 210, aColorLevel 4: d = 200, f = 4, s = 50. i = 0..49 is band 1 and maps to 10; 50..99 is
    // band 2 and maps to Round(1.5 · 50) = 75; 100..149 maps to 125; 150..199 is band 4 and maps
    // to 210. Bands above f use the same rounding formula as the middle ones.
    const int32_t g = (i / s + 1) % 256;
    if (g == 1) Table[i] = static_cast<uint8_t>(Mn);
    else if (g == f) Table[i] = static_cast<uint8_t>(Mx);
    else Table[i] = static_cast<uint8_t>(Round((g - 0.5L) * s) % 256);
  }
}

// Each channel is levelled against its own histogram's span, so the channels can end up with
// different output values.
TChannelTables LevelTables(const THistogramTable& HR, const THistogramTable& HG, const THistogramTable& HB,
                           int32_t aColorLevel) {
  TChannelTables t;
  LevelTable(HR, aColorLevel, t.R);
  LevelTable(HG, aColorLevel, t.G);
  LevelTable(HB, aColorLevel, t.B);
  return t;
}

// The open range (clamp(a - tol), clamp(a + tol)) of each channel.
struct TColorBox {
  // Bounds are kept as int32_t so the strict comparisons in Inside do not depend on byte
  // arithmetic.
  int32_t LoR, HiR, LoG, HiG, LoB, HiB;
  // Each bound is the centre moved by its tolerance and passed through ClampByte. With tolerance
  // 0, Lo equals Hi, so no value lies strictly between them and the box matches nothing.
  TColorBox(uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG, int32_t tolB)
      : LoR(ClampByte(aR - tolR)), HiR(ClampByte(aR + tolR)), LoG(ClampByte(aG - tolG)), HiG(ClampByte(aG + tolG)),
        LoB(ClampByte(aB - tolB)), HiB(ClampByte(aB + tolB)) {}
  // Every comparison is strict and all three channels must pass. With aR = 100 and tolR = 10, red
  // matches only 91..109; the values 90 and 110 are outside.
  bool Inside(uint8_t R, uint8_t G, uint8_t B) const {
    return LoR < R && R < HiR && LoG < G && G < HiG && LoB < B && B < HiB;
  }
};

// A pixel inside the box (Delete) or outside it (Extract) becomes black; a colour-table entry
// becomes the table's black.
struct TBoxOp {
  // The box is held by value, so an operation does not depend on the TColorBox it was built from.
  TColorBox Box;
  // True makes the operation delete (black inside the box); false makes it extract (black outside
  // the box). One comparison, Inside == BlackInside, serves both.
  bool BlackInside;
  // The 24-bit and 32-bit overloads differ only in the field names of their pixel types; the test
  // and result are the same.
  void operator()(TBGR24& p) const {
    if (Box.Inside(p.R, p.G, p.B) == BlackInside) SetBGR(p, 0, 0, 0);
  }
  void operator()(TBGR32& p) const {
    if (Box.Inside(p.rgbRed, p.rgbGreen, p.rgbBlue) == BlackInside) SetBGR(p, 0, 0, 0);
  }
  // Colour-table entries are replaced with the whole TableBlack value instead of going through
  // SetBGR, so any field beyond blue, green and red comes from TableBlack.
  void Entry(TBGR32& q) const {
    if (Box.Inside(q.rgbRed, q.rgbGreen, q.rgbBlue) == BlackInside) q = TableBlack;
  }
};

// Keeps a colour whose hue and value, as returned by RastManager's RGB-to-HSV conversion, fall
// inside inclusive bounds, and blackens every other colour. If Hmin > Hmax or Vmin > vMax, nothing
// passes and the whole area turns black.
struct TSkinOp {
  // Hue bounds are bytes while H is 16-bit, so a hue above 255 can never pass.
  uint8_t Hmin, Hmax;
  // Value bounds are 16-bit while V is a byte, so a vMax of 255 or more sets no upper limit.
  uint16_t Vmin, vMax;
  bool IsSkin(uint8_t R, uint8_t G, uint8_t B) const {
    uint16_t H = 0;
    uint8_t S = 0, V = 0;
    // H, S and V are zeroed first, so each call starts from defined outputs; only H and V decide
    // the result.
    RastManager->ColorRGB2HSV(R, G, B, H, S, V);
    return H >= Hmin && H <= Hmax && V >= Vmin && V <= vMax;
  }
  template <class TPixel>
  void operator()(TPixel& p) const {
    // Only colours failing the test are written; colours that pass are left unchanged.
    if (!IsSkin(Red(p), Green(p), Blue(p))) SetBGR(p, 0, 0, 0);
  }
  // Palette form of the same test; a failing entry gets the whole TableBlack value.
  void Entry(TBGR32& q) const {
    if (!IsSkin(q.rgbRed, q.rgbGreen, q.rgbBlue)) q = TableBlack;
  }
};

// Swaps one exact colour for another and, if an else colour is given, paints every other colour
// with it. If pElse is null, non-matching colours are left unchanged.
struct TReplaceOp {
  TColor From, To;
  // A borrowed pointer, read on every non-matching pixel, so the caller's colour must stay alive
  // for the whole run.
  const TColor* pElse;
  // A pixel matches only if all three channels equal From's. Because operator() is a template, the
  // same operation serves 24-bit, 32-bit and colour-table entries.
  template <class TPixel>
  void operator()(TPixel& p) const {
    if (Red(p) == ColorRed(From) && Green(p) == ColorGreen(From) && Blue(p) == ColorBlue(From))
      SetBGR(p, ColorBlue(To), ColorGreen(To), ColorRed(To));
    else if (pElse)
      SetBGR(p, ColorBlue(*pElse), ColorGreen(*pElse), ColorRed(*pElse));
  }
};

}  // namespace

// ---- AddRGB ---------------------------------------------------------------------------------------

LongBool TRastProcessor::AddRGB_TBitmap(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB, const TRect* pPrcMinMax,
                                        TList* aInspectRoisList) {
  // Hands the bitmap, the rectangle and the ROI list to Dispatch_TBitmap together with one adapter
  // per pixel depth (8, 24, 32 bits). Every family below is routed through Dispatch_TBitmap in the
  // same way.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return AddRGB_TBitmap8(b, dR, dG, dB); },
      [&](TBitmap* b) { return AddRGB_TBitmap24(b, dR, dG, dB); },
      [&](TBitmap* b) { return AddRGB_TBitmap32(b, dR, dG, dB); });
}
// An 8-bit bitmap is changed through its colour table, not its pixels, so each palette entry is
// shifted once.
LongBool TRastProcessor::AddRGB_TBitmap8(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return AddRGB_TColorTable(t, dR, dG, dB); });
}
LongBool TRastProcessor::AddRGB_TBitmap24(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return AddRGB_Scanline24(r, w, h, dR, dG, dB);
  });
}
LongBool TRastProcessor::AddRGB_TBitmap32(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return AddRGB_Scanline32(r, w, h, dR, dG, dB);
  });
}
// The deltas are not limited here; the full int16_t range goes straight into AddTables.
LongBool TRastProcessor::AddRGB_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                           int16_t dR, int16_t dG, int16_t dB) {
  // The tables are built for each call and applied by RunRows within FPActImageProcessMinMax.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, AddTables(dR, dG, dB));
}
LongBool TRastProcessor::AddRGB_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                           int16_t dR, int16_t dG, int16_t dB) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, AddTables(dR, dG, dB));
}
LongBool TRastProcessor::AddRGB_TColorTable(TColorTable& aColorTable, int16_t dR, int16_t dG, int16_t dB) {
  // Every colour-table entry gets the same lookups used for pixels, so the result is the same as
  // for the 24-bit and 32-bit paths.
  ForEachEntry(aColorTable, AddTables(dR, dG, dB));
  return true;
}

// ---- Brightness -----------------------------------------------------------------------------------

LongBool TRastProcessor::Brightness_TBitmap(TBitmap* aBmp, int16_t incDecValue, const TRect* pPrcMinMax,
                                            TList* aInspectRoisList) {
  // Routed like AddRGB; the amount is limited only in the scanline and colour-table forms.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Brightness_TBitmap8(b, incDecValue); },
      [&](TBitmap* b) { return Brightness_TBitmap24(b, incDecValue); },
      [&](TBitmap* b) { return Brightness_TBitmap32(b, incDecValue); });
}
// 8-bit brightness shifts the palette through Brightness_TColorTable.
LongBool TRastProcessor::Brightness_TBitmap8(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return Brightness_TColorTable(t, incDecValue); });
}
LongBool TRastProcessor::Brightness_TBitmap24(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Brightness_Scanline24(r, w, h, incDecValue);
  });
}
LongBool TRastProcessor::Brightness_TBitmap32(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Brightness_Scanline32(r, w, h, incDecValue);
  });
}
LongBool TRastProcessor::Brightness_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, int16_t incDecValue) {
  // Limiting first keeps the value in ±255, so the narrowing cast back to int16_t is exact.
  const auto v = static_cast<int16_t>(LimitIncDec(incDecValue));
  // Brightness is AddRGB with one delta for all three channels, so 300 becomes +255 on each
  // channel.
  return AddRGB_Scanline24(aScanLines, ImageWidth, ImageHeight, v, v, v);
}
LongBool TRastProcessor::Brightness_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, int16_t incDecValue) {
  const auto v = static_cast<int16_t>(LimitIncDec(incDecValue));
  return AddRGB_Scanline32(aScanLines, ImageWidth, ImageHeight, v, v, v);
}
// Colour-table counterpart of the scanline forms, limited the same way.
LongBool TRastProcessor::Brightness_TColorTable(TColorTable& aColorTable, int16_t incDecValue) {
  const auto v = static_cast<int16_t>(LimitIncDec(incDecValue));
  return AddRGB_TColorTable(aColorTable, v, v, v);
}

// ---- Contrast ---------------------------------------------------------------------------------------

LongBool TRastProcessor::Contrast_TBitmap(TBitmap* aBmp, int16_t incDecValue, const TRect* pPrcMinMax,
                                          TList* aInspectRoisList) {
  // Routed like AddRGB, with the 8-bit form going through the palette.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Contrast_TBitmap8(b, incDecValue); },
      [&](TBitmap* b) { return Contrast_TBitmap24(b, incDecValue); },
      [&](TBitmap* b) { return Contrast_TBitmap32(b, incDecValue); });
}
// The pivots for an 8-bit bitmap come from its colour table, not from its pixels.
LongBool TRastProcessor::Contrast_TBitmap8(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return Contrast_TColorTable(t, incDecValue); });
}
LongBool TRastProcessor::Contrast_TBitmap24(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Contrast_Scanline24(r, w, h, incDecValue);
  });
}
LongBool TRastProcessor::Contrast_TBitmap32(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Contrast_Scanline32(r, w, h, incDecValue);
  });
}
LongBool TRastProcessor::Contrast_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                             int32_t ImageHeight, int16_t incDecValue) {
  // Checked before the histogram is built; unusable rows return false without any work.
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  THistogramTable HR, HG, HB, HRGB;
  // The histogram covers ImageWidth × ImageHeight with no rectangle, so the pivots come from the
  // whole image while the change is applied within FPActImageProcessMinMax.
  RastManager->GetHistogramTable_Scanline24(aScanLines, ImageWidth, ImageHeight, HR, HG, HB, HRGB);
  // The tables are built after the histogram and before any pixel is written, so the change does
  // not affect its own pivots.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 ContrastTables(HR, HG, HB, incDecValue));
}
LongBool TRastProcessor::Contrast_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                             int32_t ImageHeight, int16_t incDecValue) {
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  THistogramTable HR, HG, HB, HRGB;
  RastManager->GetHistogramTable_Scanline32(aScanLines, ImageWidth, ImageHeight, HR, HG, HB, HRGB);
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 ContrastTables(HR, HG, HB, incDecValue));
}
// Same two steps as the scanline form: histogram first, then tables applied to each entry.
LongBool TRastProcessor::Contrast_TColorTable(TColorTable& aColorTable, int16_t incDecValue) {
  THistogramTable HR, HG, HB, HRGB;
  // The pivots come from the histogram of the table's entries.
  RastManager->GetHistogramTable_TColorTable(aColorTable, HR, HG, HB, HRGB);
  ForEachEntry(aColorTable, ContrastTables(HR, HG, HB, incDecValue));
  return true;
}

// ---- Saturation -----------------------------------------------------------------------------------

LongBool TRastProcessor::Saturation_TBitmap(TBitmap* aBmp, int16_t incDecValue, const TRect* pPrcMinMax,
                                            TList* aInspectRoisList) {
  // Routed like AddRGB.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Saturation_TBitmap8(b, incDecValue); },
      [&](TBitmap* b) { return Saturation_TBitmap24(b, incDecValue); },
      [&](TBitmap* b) { return Saturation_TBitmap32(b, incDecValue); });
}
LongBool TRastProcessor::Saturation_TBitmap8(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return Saturation_TColorTable(t, incDecValue); });
}
LongBool TRastProcessor::Saturation_TBitmap24(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Saturation_Scanline24(r, w, h, incDecValue);
  });
}
LongBool TRastProcessor::Saturation_TBitmap32(TBitmap* aBmp, int16_t incDecValue) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Saturation_Scanline32(r, w, h, incDecValue);
  });
}
LongBool TRastProcessor::Saturation_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, int16_t incDecValue) {
  // Returns false before the 65536-entry table is built.
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  // The amount is limited before TSaturationOp is built, which keeps its numerator in range.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TSaturationOp(LimitIncDec(incDecValue)));
}
LongBool TRastProcessor::Saturation_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, int16_t incDecValue) {
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TSaturationOp(LimitIncDec(incDecValue)));
}
LongBool TRastProcessor::Saturation_TColorTable(TColorTable& aColorTable, int16_t incDecValue) {
  // The template operator() lets the same operation run over the palette entries.
  ForEachEntry(aColorTable, TSaturationOp(LimitIncDec(incDecValue)));
  return true;
}

// ---- RGBChannel -----------------------------------------------------------------------------------

LongBool TRastProcessor::RGBChannel_TBitmap(TBitmap* aBmp, TRGBChannels aRGBChannels, const TRect* pPrcMinMax,
                                            TList* aInspectRoisList) {
  // Routed like AddRGB.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return RGBChannel_TBitmap8(b, aRGBChannels); },
      [&](TBitmap* b) { return RGBChannel_TBitmap24(b, aRGBChannels); },
      [&](TBitmap* b) { return RGBChannel_TBitmap32(b, aRGBChannels); });
}
// Zeroing palette channels hides those channels for every pixel that uses the palette.
LongBool TRastProcessor::RGBChannel_TBitmap8(TBitmap* aBmp, TRGBChannels aRGBChannels) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return RGBChannel_TColorTable(t, aRGBChannels); });
}
LongBool TRastProcessor::RGBChannel_TBitmap24(TBitmap* aBmp, TRGBChannels aRGBChannels) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return RGBChannel_Scanline24(r, w, h, aRGBChannels);
  });
}
LongBool TRastProcessor::RGBChannel_TBitmap32(TBitmap* aBmp, TRGBChannels aRGBChannels) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return RGBChannel_Scanline32(r, w, h, aRGBChannels);
  });
}
LongBool TRastProcessor::RGBChannel_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, TRGBChannels aRGBChannels) {
  // Pure lookup; needs no histogram or precheck.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, ChannelTables(aRGBChannels));
}
LongBool TRastProcessor::RGBChannel_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, TRGBChannels aRGBChannels) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, ChannelTables(aRGBChannels));
}
// Same tables applied to each colour-table entry.
LongBool TRastProcessor::RGBChannel_TColorTable(TColorTable& aColorTable, TRGBChannels aRGBChannels) {
  ForEachEntry(aColorTable, ChannelTables(aRGBChannels));
  return true;
}

// ---- Invert ---------------------------------------------------------------------------------------

LongBool TRastProcessor::Invert_TBitmap(TBitmap* aBmp, const TRect* pPrcMinMax, TList* aInspectRoisList) {
  // Routed like AddRGB, with no parameters to forward.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Invert_TBitmap8(b); },
      [&](TBitmap* b) { return Invert_TBitmap24(b); }, [&](TBitmap* b) { return Invert_TBitmap32(b); });
}
// The 8-bit form inverts the palette inline instead of calling a separate colour-table member.
LongBool TRastProcessor::Invert_TBitmap8(TBitmap* aBmp) {
  // The lambda captures nothing; the cast to LongBool gives it the same return type as the other
  // adapters.
  return Run_TBitmap8Palette(aBmp, [](TColorTable& t) {
    ForEachEntry(t, InvertTables());
    return LongBool(true);
  });
}
LongBool TRastProcessor::Invert_TBitmap24(TBitmap* aBmp) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) { return Invert_Scanline24(r, w, h); });
}
LongBool TRastProcessor::Invert_TBitmap32(TBitmap* aBmp) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) { return Invert_Scanline32(r, w, h); });
}
// Inversion uses fixed tables, so the result is the same on every call.
LongBool TRastProcessor::Invert_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, InvertTables());
}
LongBool TRastProcessor::Invert_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, InvertTables());
}

// ---- Posterize ------------------------------------------------------------------------------------

LongBool TRastProcessor::Posterize_TBitmap(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR,
                                           uint8_t maskLevelG, uint8_t maskLevelB, bool enhance,
                                           const TRect* pPrcMinMax, TList* aInspectRoisList) {
  // All five posterize parameters are forwarded unchanged to each depth's adapter.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList,
      [&](TBitmap* b) { return Posterize_TBitmap8(b, colorSet, maskLevelR, maskLevelG, maskLevelB, enhance); },
      [&](TBitmap* b) { return Posterize_TBitmap24(b, colorSet, maskLevelR, maskLevelG, maskLevelB, enhance); },
      [&](TBitmap* b) { return Posterize_TBitmap32(b, colorSet, maskLevelR, maskLevelG, maskLevelB, enhance); });
}
// Posterizes the palette, so pixels sharing an entry change together.
LongBool TRastProcessor::Posterize_TBitmap8(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR,
                                            uint8_t maskLevelG, uint8_t maskLevelB, bool enhance) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) {
    return Posterize_TColorTable(t, colorSet, maskLevelR, maskLevelG, maskLevelB, enhance);
  });
}
LongBool TRastProcessor::Posterize_TBitmap24(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR,
                                             uint8_t maskLevelG, uint8_t maskLevelB, bool enhance) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Posterize_Scanline24(r, w, h, colorSet, maskLevelR, maskLevelG, maskLevelB, enhance);
  });
}
LongBool TRastProcessor::Posterize_TBitmap32(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR,
                                             uint8_t maskLevelG, uint8_t maskLevelB, bool enhance) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Posterize_Scanline32(r, w, h, colorSet, maskLevelR, maskLevelG, maskLevelB, enhance);
  });
}
LongBool TRastProcessor::Posterize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, TRGBChannels colorSet, uint8_t maskLevelR,
                                              uint8_t maskLevelG, uint8_t maskLevelB, bool enhance) {
  // Channel masks and the enhance flag are resolved into lookups once per call.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 PosterizeTables(colorSet, maskLevelR, maskLevelG, maskLevelB, enhance));
}
LongBool TRastProcessor::Posterize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, TRGBChannels colorSet, uint8_t maskLevelR,
                                              uint8_t maskLevelG, uint8_t maskLevelB, bool enhance) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 PosterizeTables(colorSet, maskLevelR, maskLevelG, maskLevelB, enhance));
}
// Same tables applied to the colour-table entries.
LongBool TRastProcessor::Posterize_TColorTable(TColorTable& aColorTable, TRGBChannels colorSet, uint8_t maskLevelR,
                                               uint8_t maskLevelG, uint8_t maskLevelB, bool enhance) {
  ForEachEntry(aColorTable, PosterizeTables(colorSet, maskLevelR, maskLevelG, maskLevelB, enhance));
  return true;
}

// ---- ColorLevelize --------------------------------------------------------------------------------

LongBool TRastProcessor::ColorLevelize_TBitmap(TBitmap* aBmp, int32_t aColorLevel, const TRect* pPrcMinMax,
                                               TList* aInspectRoisList) {
  // Routed like AddRGB; levels below 2 are raised to 2 inside LevelTable.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return ColorLevelize_TBitmap8(b, aColorLevel); },
      [&](TBitmap* b) { return ColorLevelize_TBitmap24(b, aColorLevel); },
      [&](TBitmap* b) { return ColorLevelize_TBitmap32(b, aColorLevel); });
}
LongBool TRastProcessor::ColorLevelize_TBitmap8(TBitmap* aBmp, int32_t aColorLevel) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) { return ColorLevelize_TColorTable(t, aColorLevel); });
}
LongBool TRastProcessor::ColorLevelize_TBitmap24(TBitmap* aBmp, int32_t aColorLevel) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return ColorLevelize_Scanline24(r, w, h, aColorLevel);
  });
}
LongBool TRastProcessor::ColorLevelize_TBitmap32(TBitmap* aBmp, int32_t aColorLevel) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return ColorLevelize_Scanline32(r, w, h, aColorLevel);
  });
}
// Follows the same order as Contrast: check rows, take the histogram, then build the tables and
// apply them.
LongBool TRastProcessor::ColorLevelize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                  int32_t ImageHeight, int32_t aColorLevel) {
  // Returns false before the histogram is gathered.
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  THistogramTable HR, HG, HB, HRGB;  // of the whole image, whatever the rectangle
  RastManager->GetHistogramTable_Scanline24(aScanLines, ImageWidth, ImageHeight, HR, HG, HB, HRGB);
  // Bands depend on the whole-image span, so the same pixel value maps the same way anywhere in
  // the rectangle.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, LevelTables(HR, HG, HB, aColorLevel));
}
// 32-bit counterpart of the 24-bit form.
LongBool TRastProcessor::ColorLevelize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                  int32_t ImageHeight, int32_t aColorLevel) {
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  THistogramTable HR, HG, HB, HRGB;
  RastManager->GetHistogramTable_Scanline32(aScanLines, ImageWidth, ImageHeight, HR, HG, HB, HRGB);
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, LevelTables(HR, HG, HB, aColorLevel));
}
// The span comes from the colour table's histogram.
LongBool TRastProcessor::ColorLevelize_TColorTable(TColorTable& aColorTable, int32_t aColorLevel) {
  THistogramTable HR, HG, HB, HRGB;
  RastManager->GetHistogramTable_TColorTable(aColorTable, HR, HG, HB, HRGB);
  ForEachEntry(aColorTable, LevelTables(HR, HG, HB, aColorLevel));
  return true;
}

// ---- DeleteRGB and ExtractRGB ------------------------------------------------------------------------

LongBool TRastProcessor::DeleteRGB_TBitmap(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                           int32_t tolG, int32_t tolB, const TRect* pPrcMinMax,
                                           TList* aInspectRoisList) {
  // Routed like AddRGB; delete and extract differ only in the BlackInside flag they pass to
  // TBoxOp.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList,
      [&](TBitmap* b) { return DeleteRGB_TBitmap8(b, aR, aG, aB, tolR, tolG, tolB); },
      [&](TBitmap* b) { return DeleteRGB_TBitmap24(b, aR, aG, aB, tolR, tolG, tolB); },
      [&](TBitmap* b) { return DeleteRGB_TBitmap32(b, aR, aG, aB, tolR, tolG, tolB); });
}
// Deleting through the palette blackens every pixel that uses a matching entry.
LongBool TRastProcessor::DeleteRGB_TBitmap8(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                            int32_t tolG, int32_t tolB) {
  return Run_TBitmap8Palette(aBmp,
                             [&](TColorTable& t) { return DeleteRGB_TColorTable(t, aR, aG, aB, tolR, tolG, tolB); });
}
LongBool TRastProcessor::DeleteRGB_TBitmap24(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                             int32_t tolG, int32_t tolB) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return DeleteRGB_Scanline24(r, w, h, aR, aG, aB, tolR, tolG, tolB);
  });
}
LongBool TRastProcessor::DeleteRGB_TBitmap32(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                             int32_t tolG, int32_t tolB) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return DeleteRGB_Scanline32(r, w, h, aR, aG, aB, tolR, tolG, tolB);
  });
}
LongBool TRastProcessor::DeleteRGB_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                              int32_t tolG, int32_t tolB) {
  // true: colours inside the box become black.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TBoxOp{TColorBox(aR, aG, aB, tolR, tolG, tolB), true});
}
LongBool TRastProcessor::DeleteRGB_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                              int32_t tolG, int32_t tolB) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TBoxOp{TColorBox(aR, aG, aB, tolR, tolG, tolB), true});
}
// Goes through Entry rather than operator(), so matching entries become TableBlack.
LongBool TRastProcessor::DeleteRGB_TColorTable(TColorTable& aColorTable, uint8_t aR, uint8_t aG, uint8_t aB,
                                               int32_t tolR, int32_t tolG, int32_t tolB) {
  const TBoxOp Op{TColorBox(aR, aG, aB, tolR, tolG, tolB), true};
  // The lambda forwards each entry to Op.Entry, which is how the palette path reaches TableBlack.
  ForEachEntry(aColorTable, [&](TBGR32& q) { Op.Entry(q); });
  return true;
}

LongBool TRastProcessor::ExtractRGB_TBitmap(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                            int32_t tolG, int32_t tolB, const TRect* pPrcMinMax,
                                            TList* aInspectRoisList) {
  // Routed like DeleteRGB, with the test inverted.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList,
      [&](TBitmap* b) { return ExtractRGB_TBitmap8(b, aR, aG, aB, tolR, tolG, tolB); },
      [&](TBitmap* b) { return ExtractRGB_TBitmap24(b, aR, aG, aB, tolR, tolG, tolB); },
      [&](TBitmap* b) { return ExtractRGB_TBitmap32(b, aR, aG, aB, tolR, tolG, tolB); });
}
LongBool TRastProcessor::ExtractRGB_TBitmap8(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                             int32_t tolG, int32_t tolB) {
  return Run_TBitmap8Palette(
      aBmp, [&](TColorTable& t) { return ExtractRGB_TColorTable(t, aR, aG, aB, tolR, tolG, tolB); });
}
LongBool TRastProcessor::ExtractRGB_TBitmap24(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                              int32_t tolG, int32_t tolB) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return ExtractRGB_Scanline24(r, w, h, aR, aG, aB, tolR, tolG, tolB);
  });
}
LongBool TRastProcessor::ExtractRGB_TBitmap32(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                              int32_t tolG, int32_t tolB) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return ExtractRGB_Scanline32(r, w, h, aR, aG, aB, tolR, tolG, tolB);
  });
}
LongBool TRastProcessor::ExtractRGB_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                               int32_t tolG, int32_t tolB) {
  // false: colours outside the box become black, so only the box's colours remain.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TBoxOp{TColorBox(aR, aG, aB, tolR, tolG, tolB), false});
}
LongBool TRastProcessor::ExtractRGB_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                               int32_t ImageHeight, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                               int32_t tolG, int32_t tolB) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 TBoxOp{TColorBox(aR, aG, aB, tolR, tolG, tolB), false});
}
// Entry keeps in-box colours and blackens the others.
LongBool TRastProcessor::ExtractRGB_TColorTable(TColorTable& aColorTable, uint8_t aR, uint8_t aG, uint8_t aB,
                                                int32_t tolR, int32_t tolG, int32_t tolB) {
  const TBoxOp Op{TColorBox(aR, aG, aB, tolR, tolG, tolB), false};
  ForEachEntry(aColorTable, [&](TBGR32& q) { Op.Entry(q); });
  return true;
}

// ---- ExtractSkinColor -----------------------------------------------------------------------------

LongBool TRastProcessor::ExtractSkinColor_TBitmap(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin,
                                                  uint16_t vMax, const TRect* pPrcMinMax, TList* aInspectRoisList) {
  // Routed like AddRGB; the hue and value bounds are forwarded unchanged.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList,
      [&](TBitmap* b) { return ExtractSkinColor_TBitmap8(b, Hmin, Hmax, Vmin, vMax); },
      [&](TBitmap* b) { return ExtractSkinColor_TBitmap24(b, Hmin, Hmax, Vmin, vMax); },
      [&](TBitmap* b) { return ExtractSkinColor_TBitmap32(b, Hmin, Hmax, Vmin, vMax); });
}
// Tests palette entries, so each distinct colour is converted to HSV only once.
LongBool TRastProcessor::ExtractSkinColor_TBitmap8(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin,
                                                   uint16_t vMax) {
  return Run_TBitmap8Palette(aBmp,
                             [&](TColorTable& t) { return ExtractSkinColor_TColorTable(t, Hmin, Hmax, Vmin, vMax); });
}
LongBool TRastProcessor::ExtractSkinColor_TBitmap24(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin,
                                                    uint16_t vMax) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return ExtractSkinColor_Scanline24(r, w, h, Hmin, Hmax, Vmin, vMax);
  });
}
LongBool TRastProcessor::ExtractSkinColor_TBitmap32(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin,
                                                    uint16_t vMax) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return ExtractSkinColor_Scanline32(r, w, h, Hmin, Hmax, Vmin, vMax);
  });
}
LongBool TRastProcessor::ExtractSkinColor_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                     int32_t ImageHeight, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin,
                                                     uint16_t vMax) {
  // The bounds are aggregate-initialised in field order: Hmin, Hmax, Vmin, vMax.
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, TSkinOp{Hmin, Hmax, Vmin, vMax});
}
LongBool TRastProcessor::ExtractSkinColor_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                     int32_t ImageHeight, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin,
                                                     uint16_t vMax) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, TSkinOp{Hmin, Hmax, Vmin, vMax});
}
// Colour-table form; failing entries get TableBlack.
LongBool TRastProcessor::ExtractSkinColor_TColorTable(TColorTable& aColorTable, uint8_t Hmin, uint8_t Hmax,
                                                      uint16_t Vmin, uint16_t vMax) {
  const TSkinOp Op{Hmin, Hmax, Vmin, vMax};
  ForEachEntry(aColorTable, [&](TBGR32& q) { Op.Entry(q); });
  return true;
}

// ---- ReplaceColor ---------------------------------------------------------------------------------

LongBool TRastProcessor::ReplaceColor_TBitmap(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr,
                                              const TRect* pPrcMinMax, TList* aInspectRoisList) {
  // Routed like AddRGB; pNewElseClr may be null.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return ReplaceColor_TBitmap8(b, frClr, toClr, pNewElseClr); },
      [&](TBitmap* b) { return ReplaceColor_TBitmap24(b, frClr, toClr, pNewElseClr); },
      [&](TBitmap* b) { return ReplaceColor_TBitmap32(b, frClr, toClr, pNewElseClr); });
}
// The 8-bit form replaces palette entries inline. With an else colour, every non-matching entry is
// repainted, including entries no pixel uses.
LongBool TRastProcessor::ReplaceColor_TBitmap8(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr) {
  return Run_TBitmap8Palette(aBmp, [&](TColorTable& t) {
    // TReplaceOp's template operator() accepts the colour-table entry type directly.
    ForEachEntry(t, TReplaceOp{frClr, toClr, pNewElseClr});
    return LongBool(true);
  });
}
LongBool TRastProcessor::ReplaceColor_TBitmap24(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return ReplaceColor_Scanline24(r, w, h, frClr, toClr, pNewElseClr);
  });
}
LongBool TRastProcessor::ReplaceColor_TBitmap32(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return ReplaceColor_Scanline32(r, w, h, frClr, toClr, pNewElseClr);
  });
}
// The else pointer is stored in the operation and read during RunRows, which finishes before this
// method returns.
LongBool TRastProcessor::ReplaceColor_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, TColor frClr, TColor toClr,
                                                 const TColor* pNewElseClr) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, TReplaceOp{frClr, toClr, pNewElseClr});
}
// 32-bit counterpart of the 24-bit form.
LongBool TRastProcessor::ReplaceColor_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, TColor frClr, TColor toClr,
                                                 const TColor* pNewElseClr) {
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, TReplaceOp{frClr, toClr, pNewElseClr});
}

// ---- SetAverageRGB --------------------------------------------------------------------------------

LongBool TRastProcessor::SetAverageRGB_TBitmap(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB,
                                               const TRect* pPrcMinMax, TList* aInspectRoisList) {
  (void)pPrcMinMax, (void)aInspectRoisList;  // the queryer's average is of the whole image
  // R, G and B start at 0 and receive the queryer's per-channel average.
  uint8_t R = 0, G = 0, B = 0;
  // If the average cannot be obtained, the method returns false before the image is touched.
  if (!RastQueryer->GetAverageRGB_TBitmap(aBmp, R, G, B, nullptr)) return false;
  // The difference is taken in int, within -255..255, so it fits int16_t. For example an average
  // red of 100 with target aR = 120 adds 20 to every red value.
  return AddRGB_TBitmap(aBmp, static_cast<int16_t>(aR - R), static_cast<int16_t>(aG - G),
                        static_cast<int16_t>(aB - B));
}
