// The raster manager's histograms, their statistics and thresholds, and colour sampling.
#include "RastLib/RastManage.h"

#include "Runtime/SysMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Null-safe: true only for a bitmap that exists and has at least one column and one row.
bool HasPixels(const TBitmap* aBmp) { return aBmp && aBmp->Width() >= 1 && aBmp->Height() >= 1; }

// The caller must pass at least Height row pointers and a width no greater than MaxRowPixels; an
// empty row list fails even for a zero-height image.
template <class PRow>
bool RowsUsable(const std::vector<PRow>& Rows, int32_t Width, int32_t Height) {
  return !Rows.empty() && Width <= MaxRowPixels && Height >= 0 && Rows.size() >= size_t(Height);
}

// An inclusive rectangle of pixels; empty when Left > Right or Top > Bottom.
struct TSpan {
  // All four bounds are inclusive pixel indices, so a single pixel has Left == Right and Top ==
  // Bottom.
  int32_t Left, Right, Top, Bottom;
  bool Empty() const { return Left > Right || Top > Bottom; }
};

// Lo must not exceed Hi; ClampSpan keeps this by returning early for images smaller than one
// pixel.
int32_t Clamp(int32_t v, int32_t Lo, int32_t Hi) { return v < Lo ? Lo : (v > Hi ? Hi : v); }

// The rectangle clamped into a W x H image (nothing for an image without pixels).
TSpan ClampSpan(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t W, int32_t H) {
  // Left 0 and Right -1 make Empty() true, so CountSpan leaves every table unchanged.
  if (W < 1 || H < 1) return {0, -1, 0, -1};
  return {Clamp(x0, 0, W - 1), Clamp(x1, 0, W - 1), Clamp(y0, 0, H - 1), Clamp(y1, 0, H - 1)};
}

// (R + G + B) div 3 for sums up to 765, without a division.
inline uint32_t Third(uint32_t Sum) { return (Sum * 43691u) >> 17; }

// Counts the pixels of the rectangle. Each row is counted into two interleaved sets of tables
// so that neighbouring equal pixels do not wait on one counter; the sets are added at the end.
// Sign is +1 or -1 (a sliding window removes what it leaves).
template <int Bpp, bool WithGray, class PRow>
void CountSpan(const std::vector<PRow>& Rows, const TSpan& S, uint32_t* TR, uint32_t* TG, uint32_t* TB,
               uint32_t* TGray, int32_t Sign) {
  // An empty span leaves the tables untouched; HistogramOfRows zeroes them beforehand, so its
  // result is then all zero.
  if (S.Empty()) return;
  // Four tables of 256 counters each, twice.
  std::vector<uint32_t> Work(2 * 4 * 256, 0);
  // In each set, red counts live at 0..255, green at 256..511, blue at 512..767 and gray at
  // 768..1023; A takes the first pixel of each pair and B the second.
  uint32_t* A = Work.data();
  uint32_t* B = A + 4 * 256;
  for (int32_t y = S.Top; y <= S.Bottom; ++y) {
    // The offset is computed in 64 bits before it is added to the row start; with Bpp 4 the fourth
    // byte of each pixel is stepped over and never counted.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(Rows[size_t(y)]) + int64_t(S.Left) * Bpp;
    int32_t n = S.Right - S.Left + 1;
    for (; n >= 2; n -= 2, p += 2 * Bpp) {
      // Pixels are stored blue, green, red, so p[2] is red and p[0] is blue.
      ++A[p[2]], ++A[256 + p[1]], ++A[512 + p[0]];
      ++B[p[Bpp + 2]], ++B[256 + p[Bpp + 1]], ++B[512 + p[Bpp]];
      if constexpr (WithGray) {
        // Third(765) = 765 * 43691 >> 17 = 255 and Third(3) = 131073 >> 17 = 1, so gray stays
        // within 0..255, and the product stays below 2^32.
        ++A[768 + Third(uint32_t(p[0]) + p[1] + p[2])];
        ++B[768 + Third(uint32_t(p[Bpp]) + p[Bpp + 1] + p[Bpp + 2])];
      }
    }
    // An odd-width span leaves one pixel after the pairs; it goes into set A alone.
    if (n == 1) {
      ++A[p[2]], ++A[256 + p[1]], ++A[512 + p[0]];
      if constexpr (WithGray) ++A[768 + Third(uint32_t(p[0]) + p[1] + p[2])];
    }
  }
  // TGray is null when WithGray is false, but the loop then runs over only the first three tables,
  // so the null slot is never read.
  uint32_t* Out[4] = {TR, TG, TB, TGray};
  for (int t = 0; t < (WithGray ? 4 : 3); ++t)
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = A[t * 256 + i] + B[t * 256 + i];
      // The subtraction is unsigned, so a removal gives a true count only when the same pixels
      // were added earlier; otherwise the counter wraps around.
      Out[t][i] = Sign > 0 ? Out[t][i] + c : Out[t][i] - c;
    }
}

// All four tables are zeroed before any check, so a failed call still returns empty tables;
// without an active rectangle the whole image is counted.
template <int Bpp, class PRow>
LongBool HistogramOfRows(const std::vector<PRow>& Rows, int32_t W, int32_t H, const TRect* Active,
                         THistogramTable& TR, THistogramTable& TG, THistogramTable& TB, THistogramTable& TGray) {
  TR.fill(0), TG.fill(0), TB.fill(0), TGray.fill(0);
  if (!RowsUsable(Rows, W, H)) return false;
  const TSpan S = Active ? ClampSpan(Active->Left, Active->Right, Active->Top, Active->Bottom, W, H)
                         : ClampSpan(0, W - 1, 0, H - 1, W, H);
  CountSpan<Bpp, true>(Rows, S, TR.data(), TG.data(), TB.data(), TGray.data(), +1);
  return true;
}

// The rectangle from either pair of bounds, whatever their order.
TSpan OrderedSpan(int32_t frX, int32_t toX, int32_t frY, int32_t toY, int32_t W, int32_t H) {
  // frX = 10 and toX = 3 give the columns 3..10, the same as frX = 3 and toX = 10.
  return ClampSpan(std::min(frX, toX), std::max(frX, toX), std::min(frY, toY), std::max(frY, toY), W, H);
}

// Unlike HistogramOfRows, nothing is zeroed here: the span is added to or removed from whatever
// the tables already hold, and no gray table is touched.
template <int Bpp, class PRow>
LongBool UpdateRows(const std::vector<PRow>& Rows, int32_t W, int32_t H, THistogramTable& TR, THistogramTable& TG,
                    THistogramTable& TB, int32_t frX, int32_t toX, int32_t frY, int32_t toY, bool blAdd) {
  if (!RowsUsable(Rows, W, H)) return false;
  CountSpan<Bpp, false>(Rows, OrderedSpan(frX, toX, frY, toY, W, H), TR.data(), TG.data(), TB.data(), nullptr,
                        blAdd ? +1 : -1);
  return true;
}

}  // namespace

// The second argument is ignored; every counter is set to zero.
void TRastManager::Initial_THistogramTable(THistogramTable& HistogramTable, uint32_t) const {
  HistogramTable.fill(0);
}

// The rectangle comes from FPActImageProcessMinMax, which GetHistogramTable sets only for the
// length of its own call; otherwise the whole image is counted, unless the member is set some
// other way.
LongBool TRastManager::GetHistogramTable_Scanline24(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                    int32_t ImageHeight, THistogramTable& TableR,
                                                    THistogramTable& TableG, THistogramTable& TableB,
                                                    THistogramTable& TableRGB) const {
  return HistogramOfRows<3>(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, TableR, TableG, TableB,
                            TableRGB);
}

LongBool TRastManager::GetHistogramTable_Scanline32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                    int32_t ImageHeight, THistogramTable& TableR,
                                                    THistogramTable& TableG, THistogramTable& TableB,
                                                    THistogramTable& TableRGB) const {
  return HistogramOfRows<4>(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, TableR, TableG, TableB,
                            TableRGB);
}

LongBool TRastManager::GetHistogramTable_Scanline24_Partial(const TPConstBGR24sArray& aScanLines,
                                                            int32_t ImageWidth, int32_t ImageHeight,
                                                            THistogramTable& TableR, THistogramTable& TableG,
                                                            THistogramTable& TableB, int32_t frX, int32_t toX,
                                                            int32_t frY, int32_t toY) const {
  // An empty row list returns false with the tables untouched; any other failure returns with them
  // zeroed.
  if (aScanLines.empty()) return false;
  TableR.fill(0), TableG.fill(0), TableB.fill(0);
  return UpdateRows<3>(aScanLines, ImageWidth, ImageHeight, TableR, TableG, TableB, frX, toX, frY, toY, true);
}

// A sliding window can be kept by calling with blAdd false for the columns or rows it leaves and
// true for those it enters, removing only what was added.
LongBool TRastManager::UpdateHistogramTable_Scanline24(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                       int32_t ImageHeight, THistogramTable& TableR,
                                                       THistogramTable& TableG, THistogramTable& TableB, int32_t frX,
                                                       int32_t toX, int32_t frY, int32_t toY, bool blAdd) const {
  return UpdateRows<3>(aScanLines, ImageWidth, ImageHeight, TableR, TableG, TableB, frX, toX, frY, toY, blAdd);
}

LongBool TRastManager::UpdateHistogramTable_Scanline32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                       int32_t ImageHeight, THistogramTable& TableR,
                                                       THistogramTable& TableG, THistogramTable& TableB, int32_t frX,
                                                       int32_t toX, int32_t frY, int32_t toY, bool blAdd) const {
  return UpdateRows<4>(aScanLines, ImageWidth, ImageHeight, TableR, TableG, TableB, frX, toX, frY, toY, blAdd);
}

// Each colour-table entry is counted once, however many pixels use it; the gray index is the same
// integer third of R + G + B as in CountSpan.
LongBool TRastManager::GetHistogramTable_TColorTable(const TColorTable& aColorTable, THistogramTable& TableR,
                                                     THistogramTable& TableG, THistogramTable& TableB,
                                                     THistogramTable& TableRGB) const {
  TableR.fill(0), TableG.fill(0), TableB.fill(0), TableRGB.fill(0);
  for (const TBGR32& c : aColorTable) {
    ++TableR[c.rgbRed], ++TableG[c.rgbGreen], ++TableB[c.rgbBlue];
    ++TableRGB[Third(uint32_t(c.rgbRed) + c.rgbGreen + c.rgbBlue)];
  }
  return true;
}

LongBool TRastManager::GetHistogramTable_TBitmap8(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                                                  THistogramTable& TableB, THistogramTable& TableRGB) const {
  TableR.fill(0), TableG.fill(0), TableB.fill(0), TableRGB.fill(0);
  // The 8-bit path ignores any active rectangle, because it counts the palette and not the pixels.
  if (!HasPixels(aBmp) || aBmp->PixelFormat() != pf8bit) return false;
  TColorTable Table{};
  // Entries that the call does not fill keep the zeros from Table{}, so they are counted as black.
  GetDIBColorTable(*aBmp, 0, 256, Table.data());
  return GetHistogramTable_TColorTable(Table, TableR, TableG, TableB, TableRGB);
}

LongBool TRastManager::GetHistogramTable_TBitmap24(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                                                   THistogramTable& TableB, THistogramTable& TableRGB) const {
  TPConstBGR24sArray Rows;
  // If no scanlines can be made, all four tables are cleared and false is returned.
  if (!CreateBGR24Scanlines_TBitmap(aBmp, Rows)) {
    TableR.fill(0), TableG.fill(0), TableB.fill(0), TableRGB.fill(0);
    return false;
  }
  return GetHistogramTable_Scanline24(Rows, aBmp->Width(), aBmp->Height(), TableR, TableG, TableB, TableRGB);
}

LongBool TRastManager::GetHistogramTable_TBitmap32(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                                                   THistogramTable& TableB, THistogramTable& TableRGB) const {
  TPConstBGR32sArray Rows;
  if (!CreateBGR32Scanlines_TBitmap(aBmp, Rows)) {
    TableR.fill(0), TableG.fill(0), TableB.fill(0), TableRGB.fill(0);
    return false;
  }
  return GetHistogramTable_Scanline32(Rows, aBmp->Width(), aBmp->Height(), TableR, TableG, TableB, TableRGB);
}

LongBool TRastManager::GetHistogramTable(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                                         THistogramTable& TableB, THistogramTable& TableRGB,
                                         const TRect* pPrcMinMax) {
  // A null or empty bitmap returns false and leaves the caller's tables as they were.
  if (!HasPixels(aBmp)) return false;
  // The rectangle holds for this call only, also when it fails.
  struct TActive {
    const TRect*& Slot;
    // The destructor runs on every return path and sets the member back to null, not to any
    // earlier value.
    ~TActive() { Slot = nullptr; }
  } Active{FPActImageProcessMinMax};
  // The rectangle must be set before the dispatch, because the scanline helpers read it from the
  // member and not from a parameter.
  FPActImageProcessMinMax = pPrcMinMax;
  switch (aBmp->PixelFormat()) {
    case pf8bit: return GetHistogramTable_TBitmap8(aBmp, TableR, TableG, TableB, TableRGB);
    case pf24bit: return GetHistogramTable_TBitmap24(aBmp, TableR, TableG, TableB, TableRGB);
    case pf32bit: return GetHistogramTable_TBitmap32(aBmp, TableR, TableG, TableB, TableRGB);
    // Pixel formats other than 8, 24 and 32 bits fail and leave the tables unchanged.
    default: return false;
  }
}

// ---- statistics -------------------------------------------------------------------------------

namespace {

// Sums over indices Lo..Hi: counts and index-weighted counts, in 64 bits (an image of 4096 x
// 4096 pixels already passes 2^32 in the weighted sum).
struct TSums {
  // Both fields start at zero, so a range with Lo > Hi yields zero count and zero weighted sum.
  uint64_t Count = 0, Weighted = 0;
};

// Lo and Hi are inclusive; Threashold_Bayes relies on an empty range, such as Lo..T-1 when T ==
// Lo, giving a zero count.
TSums SumRange(const THistogramTable& H, int32_t Lo, int32_t Hi) {
  TSums S;
  for (int32_t i = Lo; i <= Hi; ++i) S.Count += H[size_t(i)], S.Weighted += uint64_t(i) * H[size_t(i)];
  return S;
}

}  // namespace

LongBool TRastManager::Min_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMin) const {
  // An empty histogram also yields 0 with a true result, the same as one whose lowest filled bin
  // is 0.
  aMin = 0;
  for (int32_t i = 0; i < 256; ++i)
    if (HistogramTable[size_t(i)] != 0) {
      aMin = uint8_t(i);
      break;
    }
  return true;
}

LongBool TRastManager::Max_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMax) const {
  // Scanning from 255 down, the first non-zero bin is the maximum; an empty table yields 0.
  aMax = 0;
  for (int32_t i = 255; i >= 0; --i)
    if (HistogramTable[size_t(i)] != 0) {
      aMax = uint8_t(i);
      break;
    }
  return true;
}

LongBool TRastManager::Mean_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMean) const {
  const TSums S = SumRange(HistogramTable, 0, 255);
  if (S.Count == 0) return false;  // no mean of nothing
  // The mean is rounded, not truncated: two counts at 10 and one at 20 give 40 / 3 = 13.33 and so
  // 13.
  aMean = uint8_t(Round(static_cast<long double>(S.Weighted) / S.Count));
  return true;
}

LongBool TRastManager::Median_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMedian) const {
  uint64_t Running[256];
  uint64_t Sum = 0;
  // Running[i] holds the counts of bins 0..i in 64 bits, so Running[255] is the total.
  for (int i = 0; i < 256; ++i) Running[i] = Sum += HistogramTable[size_t(i)];
  // Half is rounded down: with one count each at 10, 20 and 30, Sum is 3 and Half is 1, and the
  // first m with Running[m] >= 1 is 10.
  const uint64_t Half = Sum / 2;
  // The smallest m in 1..255 with Running[m] >= Half (the bisection over (0, 255) finds it).
  int32_t a = 0, b = 255;
  // The bisection keeps Running[b] >= Half and narrows a..b until the bins are adjacent, unless an
  // m is found whose predecessor is still below Half.
  while (b != a + 1) {
    const int32_t m = (a + b) / 2;
    if (Running[m] < Half) a = m;
    else if (Running[m - 1] >= Half) b = m;
    else {
      aMedian = uint8_t(m);
      return true;
    }
  }
  aMedian = uint8_t(b);
  return true;
}

// ---- thresholds -------------------------------------------------------------------------------

LongBool TRastManager::Threashold_Average(const THistogramTable& HistogramTable, uint8_t& Threashold) const {
  // The total is taken first so that an empty table is refused before any division.
  uint64_t N = 0;
  for (uint32_t c : HistogramTable) N += c;
  if (N == 0) return false;  // a mean of no count is no number
  float Mean = 0;
  // Each bin adds its share of the total times its index; in float the sum can drift slightly for
  // large totals.
  for (int i = 0; i < 256; ++i) Mean += float(HistogramTable[size_t(i)]) / float(N) * float(i);
  // Clamping keeps the rounded float within 0..255 before the narrowing cast.
  Threashold = uint8_t(std::clamp<int64_t>(Round(Mean), 0, 255));
  return true;
}

LongBool TRastManager::Threashold_Bayes(const THistogramTable& HistogramTable, uint8_t& Threashold) const {
  // 255 is what the caller sees when the function returns false.
  Threashold = 255;
  // Lo and Hi become the first and last non-empty bins; an empty table leaves Lo 255 and Hi 0, and
  // the first step then finds Below empty and fails.
  int32_t Lo = 255, Hi = 0;
  for (int32_t i = 0; i < 256; ++i)
    if (HistogramTable[size_t(i)]) {
      Lo = i;
      break;
    }
  for (int32_t i = 255; i >= 0; --i)
    if (HistogramTable[size_t(i)]) {
      Hi = i;
      break;
    }
  // Counts of 10 at index 50 and 10 at 200 give T = 125, means 50 and 200, nT = 125, so the loop
  // stops at once with 125.
  int32_t T = (Lo + Hi) >> 1;
  // Each step moves T to a new whole value inside Lo..Hi; 256 steps bound a cycle.
  for (int Step = 0; Step < 256; ++Step) {
    const TSums Below = SumRange(HistogramTable, Lo, T - 1), Above = SumRange(HistogramTable, T, Hi);
    // A histogram with a single filled bin has Lo == Hi == T, so Below is empty and no threshold
    // is given.
    if (Below.Count == 0 || Above.Count == 0) return false;
    const long double m1 = static_cast<long double>(Below.Weighted) / Below.Count;
    const long double m2 = static_cast<long double>(Above.Weighted) / Above.Count;
    const long double nT = (m1 + m2) / 2;
    // The loop stops when the midpoint of the two class means is within 0.1 of T or rounds back to
    // T.
    if (std::fabs(T - nT) < 0.1L || Round(nT) == T) break;
    T = int32_t(Round(nT));
  }
  Threashold = uint8_t(T);
  return true;
}

// The threshold is taken from the gray table of the bitmap or of its active rectangle; for 8-bit
// bitmaps that table counts the palette entries.
LongBool TRastManager::Threashold_Bayes1(TBitmap* aBmp, uint8_t& Threashold, const TRect* pPrcMinMax) {
  if (!HasPixels(aBmp)) return false;
  THistogramTable R, G, B, Gray;
  if (!GetHistogramTable(aBmp, R, G, B, Gray, pPrcMinMax)) return false;
  return Threashold_Bayes(Gray, Threashold);
}

// ---- colour sampling --------------------------------------------------------------------------

namespace {

// Only these three formats can be read by RowIntColors; the others are refused by its callers.
bool IsSampledFormat(TPixelFormat F) { return F == pf8bit || F == pf24bit || F == pf32bit; }

// Integer colours (0x00BBGGRR) of Count pixels of row y from x0.
void RowIntColors(const TBitmap& Bmp, int32_t y, int32_t x0, int32_t Count, int32_t* Out) {
  // Count pixels from x0 must lie inside the row; the callers clamp them before the call.
  const uint8_t* Row = Bmp.ScanLine(y);
  switch (Bmp.PixelFormat()) {
    case pf8bit: {
      const std::vector<TRGBQuad>& Table = Bmp.ColorTable();
      for (int32_t i = 0; i < Count; ++i) {
        const uint8_t Index = Row[x0 + i];
        // An index past the end of the colour table reads as black.
        const TRGBQuad c = Index < Table.size() ? Table[Index] : TRGBQuad{0, 0, 0, 0};
        Out[i] = RGBToColor(c.rgbRed, c.rgbGreen, c.rgbBlue);
      }
      break;
    }
    case pf24bit:
      for (int32_t i = 0; i < Count; ++i) {
        const uint8_t* p = Row + int64_t(x0 + i) * 3;
        // The bytes run blue, green, red, so the red argument is p[2].
        Out[i] = RGBToColor(p[2], p[1], p[0]);
      }
      break;
    case pf32bit:
      for (int32_t i = 0; i < Count; ++i) {
        const uint8_t* p = Row + int64_t(x0 + i) * 4;
        Out[i] = RGBToColor(p[2], p[1], p[0]);
      }
      break;
    default: break;
  }
}

}  // namespace

LongBool TRastManager::GetGridColors(TBitmap* aBmp, TPoint ImgCXY, int32_t XGrid, int32_t YGrid,
                                     TGridIntColors& aGridColors) const {
  // The centre must lie inside the image, and the bitmap must have one of the three sampled
  // formats.
  if (!HasPixels(aBmp) || !IsSampledFormat(aBmp->PixelFormat())) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  if (ImgCXY.X < 0 || ImgCXY.Y < 0 || ImgCXY.X >= W || ImgCXY.Y >= H) return false;
  const int32_t Cols = std::max(XGrid, 0), RowsN = std::max(YGrid, 0);
  // Every cell starts at -1; cells that fall outside the image keep it, and negative grid sizes
  // give an empty grid.
  aGridColors.assign(size_t(RowsN), TDynIntColors(size_t(Cols), -1));
  // At the left edge the window shifts rather than pads: W = 100, centre X = 3 and Cols = 9 give
  // x0 = max(0, 3 - 4) = 0, so column 0 lands in cell 0.
  const int64_t x0 = std::max<int64_t>(0, int64_t(ImgCXY.X) - Cols / 2);
  const int64_t y0 = std::max<int64_t>(0, int64_t(ImgCXY.Y) - RowsN / 2);
  // At the right edge the row is cut short: centre X = 98 and Cols = 9 give x0 = 94 and Count = 6,
  // so the last three cells stay -1.
  const int32_t Count = int32_t(std::clamp<int64_t>(W - x0, 0, Cols));
  for (int32_t r = 0; r < RowsN && y0 + r < H; ++r)
    if (Count > 0) RowIntColors(*aBmp, int32_t(y0 + r), int32_t(x0), Count, aGridColors[size_t(r)].data());
  return true;
}

LongBool TRastManager::GetGridAverageColor(const TGridIntColors& aGridColors, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                           uint8_t& minR, uint8_t& minG, uint8_t& minB, uint8_t& maxR,
                                           uint8_t& maxG, uint8_t& maxB) const {
  // When no cell is sampled these starting values are what the caller gets, together with a false
  // result.
  aR = aG = aB = 0, maxR = maxG = maxB = 0, minR = minG = minB = 255;
  uint64_t SumR = 0, SumG = 0, SumB = 0, n = 0;
  for (const TDynIntColors& Row : aGridColors)
    for (int32_t c : Row) {
      // Negative cells are the -1 markers of GetGridColors and take no part in any sum, minimum or
      // maximum.
      if (c < 0) continue;
      const uint8_t r = ColorRed(c), g = ColorGreen(c), b = ColorBlue(c);
      SumR += r, SumG += g, SumB += b, ++n;
      minR = std::min(minR, r), minG = std::min(minG, g), minB = std::min(minB, b);
      maxR = std::max(maxR, r), maxG = std::max(maxG, g), maxB = std::max(maxB, b);
    }
  if (n == 0) return false;
  // The averages are truncated: red values 10 and 13 give 23 / 2 = 11.
  aR = uint8_t(SumR / n), aG = uint8_t(SumG / n), aB = uint8_t(SumB / n);
  return true;
}

LongBool TRastManager::GetRowColors(TBitmap* aBmp, int32_t ImgY, TDynIntColors& aRowColors) const {
  if (!HasPixels(aBmp) || ImgY < 0 || ImgY >= aBmp->Height()) return false;
  const TPixelFormat F = aBmp->PixelFormat();
  if (!IsSampledFormat(F)) return false;
  // The row has one cell per pixel, each -1 until it is sampled.
  aRowColors.assign(size_t(aBmp->Width()), -1);
  if (F == pf32bit) return true;  // 32-bit rows are not sampled here
  RowIntColors(*aBmp, ImgY, 0, aBmp->Width(), aRowColors.data());
  return true;
}

LongBool TRastManager::GetColorPixels(TBitmap* aBmp, TColor aColor, int32_t& aColorPxls) const {
  aColorPxls = 0;
  if (!HasPixels(aBmp) || !IsSampledFormat(aBmp->PixelFormat())) return false;
  // For 32-bit bitmaps no pixels are counted; the result is 0 with true.
  if (aBmp->PixelFormat() == pf32bit) return true;
  const int32_t W = aBmp->Width();
  uint64_t Count = 0;
  if (aBmp->PixelFormat() == pf8bit) {
    // The indices whose colour-table entry is the colour.
    bool Match[256] = {};
    const std::vector<TRGBQuad>& Table = aBmp->ColorTable();
    for (size_t i = 0; i < Table.size() && i < 256; ++i)
      Match[i] = RGBToColor(Table[i].rgbRed, Table[i].rgbGreen, Table[i].rgbBlue) == aColor;
    for (int32_t y = 0; y < aBmp->Height(); ++y) {
      const uint8_t* Row = aBmp->ScanLine(y);
      for (int32_t x = 0; x < W; ++x) Count += Match[Row[x]];
    }
  } else {
    if (aColor & ~0xFFFFFF) return true;  // a value with a high byte is no pixel's colour
    const uint8_t r = ColorRed(aColor), g = ColorGreen(aColor), b = ColorBlue(aColor);
    for (int32_t y = 0; y < aBmp->Height(); ++y) {
      const uint8_t* p = aBmp->ScanLine(y);
      // Each pixel matches only when all three bytes are equal, in the stored order blue, green,
      // red.
      for (int32_t x = 0; x < W; ++x, p += 3) Count += p[0] == b && p[1] == g && p[2] == r;
    }
  }
  // The 64-bit count is capped at INT32_MAX before the narrowing cast.
  aColorPxls = int32_t(std::min<uint64_t>(Count, INT32_MAX));
  return true;
}

uint8_t TRastManager::Get8bitColorIndex(TBitmap* aBmp, TColor aColor) const {
  // Failure also returns 0, which cannot be told apart from palette index 0.
  if (!HasPixels(aBmp) || aBmp->PixelFormat() != pf8bit) return 0;
  uint8_t* Top = aBmp->ScanLine(0);
  const uint8_t Saved = Top[0];
  // The canvas writes the colour into pixel (0, 0), and the index it stores there is read back as
  // the result.
  aBmp->Canvas().SetPixels(0, 0, aColor);
  const uint8_t Index = Top[0];
  // The saved byte is written back, so the bitmap's first pixel is changed only for the length of
  // this call.
  Top[0] = Saved;
  return Index;
}
