/*
 * Answers questions about bitmaps: byte sizes and the mapping between pixel formats and bytes per
 * pixel, whether an image or setting is empty, colour equality exact or within tolerances, the
 * mean colour off the one-pixel border or inside a polygon, the most frequent per-channel
 * difference between two bitmaps, a 5 x 5 skeleton test on 8-bit images, and raster file
 * extensions. The TBitmap entry points check format and shape, build per-row pointer arrays and
 * colour tables with RowPointers and ColorTableOf, and hand them to the Scanline variants. Those
 * check the rows with RowsUsable and do the work through AverageOffBorder, SumPixels and
 * MostDifferOffBorder. StartRastQuery creates the global RastQueryer and StopRastQuery frees it;
 * the polygon averages also need RastShapePainter to be set.
 */
#include "RastLib/RastQuery.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastShapePaint.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"

#include <algorithm>
#include <cstdlib>

// Each entry carries its leading dot, so the extension passed to IsRasterFile_ByExt must carry one
// too.
const std::array<String, 12> RastFileExtensions{u".bmp", u".jpg", u".gif", u".png", u".tif",  u".pcx",
                                                 u".tiff", u".wmf", u".mvi", u".rle", u".rleb", u".rlex"};

TRastQueryer* RastQueryer = nullptr;

// Both members only raise AbstractError, so reaching them through the base class is an error.
void TAbstractRastQueryer::RastQueryerProc(int32_t) { AbstractError(); }
bool TAbstractRastQueryer::RastQueryerFunc(int32_t) { AbstractError(); }

void TRastQueryer::Init() {
  TAbstractRastQueryer::Init();
  SetUnitFileName(u"RastQuery");
}

namespace {

// Most polygon points the polygon average reads.
constexpr size_t MaxContourPoints = 2000000;

// Pointer y of the result is ScanLine(y), so index y means image row y whatever order the bitmap
// keeps its rows in memory; the vector holds Height() entries.
template <class PRow>
std::vector<PRow> RowPointers(TBitmap& aBmp) {
  std::vector<PRow> Rows(static_cast<size_t>(aBmp.Height()));
  for (int32_t y = 0; y < aBmp.Height(); ++y) Rows[static_cast<size_t>(y)] = reinterpret_cast<PRow>(aBmp.ScanLine(y));
  return Rows;
}

// Copies at most the fixed table's size; entries past the bitmap's own table stay zero, so an
// index beyond a short palette reads black.
TColorTable ColorTableOf(const TBitmap& aBmp) {
  TColorTable Table{};
  const auto& Src = aBmp.ColorTable();
  std::copy_n(Src.begin(), std::min<size_t>(Src.size(), Table.size()), Table.begin());
  return Table;
}

// Enough row pointers must exist for every image row, and at least one in any case. MaxRowPixels
// bounds the width, which keeps SumPixels' 32-bit per-row sums from overflowing.
bool RowsUsable(size_t RowCount, int32_t ImageWidth, int32_t ImageHeight) {
  return RowCount > 0 && ImageWidth <= MaxRowPixels && ImageHeight >= 0 &&
         RowCount >= static_cast<size_t>(ImageHeight);
}

// Fails on null, on an empty bitmap and on any other pixel format; callers use it before reading
// pixels in a fixed layout.
bool IsBitmapOf(const TBitmap* aBmp, TPixelFormat Format) {
  return aBmp && !aBmp->Empty() && aBmp->PixelFormat() == Format;
}

// The mean over the pixels off the border. SumRow(y, Sums) adds the B, G, R of pixels 1..Width-2
// of row y to Sums[0..2].
template <class RowFn>
void AverageOffBorder(int32_t Width, int32_t Height, uint8_t& aR, uint8_t& aG, uint8_t& aB, RowFn&& SumRow) {
  // Images narrower or shorter than 3 have no inner pixel; the outputs are then left as the
  // callers set them, which is 0.
  if (Width < 3 || Height < 3) return;
  uint64_t Sums[3] = {0, 0, 0};
  for (int32_t y = 1; y < Height - 1; ++y) SumRow(y, Sums);
  // Example: a 4 x 4 image has (4 - 2) * (4 - 2) = 4 inner pixels. The long double division is
  // followed by rounding, so a channel sum of 10 over 4 pixels gives 2.5, rounded by Round.
  const long double n = static_cast<long double>(int64_t(Width - 2) * (Height - 2));
  aB = static_cast<uint8_t>(Round(Sums[0] / n));
  aG = static_cast<uint8_t>(Round(Sums[1] / n));
  aR = static_cast<uint8_t>(Round(Sums[2] / n));
}

// B, G, R of Count direct-colour pixels of Bpp bytes. A row holds at most 5,000,000 pixels, so
// 32-bit partial sums cannot overflow (5,000,000 * 255 < 2^32).
template <int Bpp>
void SumPixels(const uint8_t* p, int32_t Count, uint64_t* Sums) {
  // Byte 0 is blue, 1 green and 2 red; with Bpp 4 the fourth byte of each pixel is skipped.
  uint32_t b = 0, g = 0, r = 0;
  for (int32_t x = 0; x < Count; ++x, p += Bpp) b += p[0], g += p[1], r += p[2];
  Sums[0] += b, Sums[1] += g, Sums[2] += r;
}

// The most frequent b - a per channel over the pixels off the border.
template <class PairFn>
void MostDifferOffBorder(int32_t Width, int32_t Height, int8_t& dR, int8_t& dG, int8_t& dB, PairFn&& Pair) {
  // Differences b - a run from -255 to 255; adding 255 gives bins 0..510 of each 512-entry
  // histogram. The R, G and B histograms lie one after another in one allocation.
  if (Width < 3 || Height < 3) return;  // no pixel: the outputs stay 0
  std::vector<uint64_t> Hist(3 * 512, 0);
  uint64_t* HR = Hist.data();
  uint64_t* HG = HR + 512;
  uint64_t* HB = HG + 512;
  for (int32_t y = 1; y < Height - 1; ++y)
    for (int32_t x = 1; x < Width - 1; ++x) {
      TBGR24 a, b;
      Pair(y, x, a, b);
      ++HR[b.R - a.R + 255], ++HG[b.G - a.G + 255], ++HB[b.B - a.B + 255];
    }
  auto Most = [](const uint64_t* H) {
    // max_element returns the first largest bin, so a tie goes to the smallest difference.
    const auto Bin = static_cast<int32_t>(std::max_element(H, H + 511) - H);
    // Bin + 1 taken as a byte and read as signed gives Bin - 255 for differences from -128 to 127:
    // bin 254 gives -1, bin 255 gives 0 and bin 256 gives 1. Larger differences wrap, so bin 510
    // (a difference of 255) also gives -1.
    return static_cast<int8_t>(static_cast<uint8_t>(Bin + 1));
  };
  dR = Most(HR), dG = Most(HG), dB = Most(HB);
}

// Keeps blue, green and red and drops the fourth byte, so every 32-bit comparison and average
// below ignores it.
TBGR24 QuadColor(const TBGR32& q) { return {q.rgbBlue, q.rgbGreen, q.rgbRed}; }

// The test is strict, so a tolerance of 0 never matches and a tolerance of 1 asks for equal
// values.
bool WithinTolerance(int32_t a, int32_t b, int32_t Tol) { return std::abs(a - b) < Tol; }

int64_t SquareDistance(int32_t dR, int32_t dG, int32_t dB) {
  // Computed in 64 bits; the largest value, with 255 in each channel, is 3 * 65025 = 195075.
  return int64_t(dR) * dR + int64_t(dG) * dG + int64_t(dB) * dB;
}

}  // namespace

// ---- sizes and formats ------------------------------------------------------------------------

int32_t TRastQueryer::BytesPerScanline(int32_t PixelsPerScanline, int32_t BitsPerPixel, int32_t Alignment) const {
  // Alignment is a number of bits and is rounded up to with a mask, so it must be a power of two.
  // Example: 10 pixels at 24 bits with Alignment 32 gives 240 bits, padded to 256, which is 32
  // bytes.
  if (PixelsPerScanline < 0 || BitsPerPixel < 0 || Alignment <= 0) return 0;
  const int64_t Bits = int64_t(PixelsPerScanline) * BitsPerPixel;
  const int64_t Padded = (Bits + Alignment - 1) & ~int64_t(Alignment - 1);
  // Rows too long for int32 are clamped to INT32_MAX rather than wrapped.
  return static_cast<int32_t>(std::min<int64_t>(Padded / 8, INT32_MAX));
}

double TRastQueryer::BitmapSize_Byte(int32_t aBmpWidth, int32_t aBmpHeight, TPixelFormat aBmpPxlFormat) const {
  // The size has no row padding and no colour table; for example 100 x 10 at pf1bit gives 1000 / 8
  // = 125 bytes. Formats not listed give 0.
  const auto n = static_cast<double>(int64_t(aBmpWidth) * aBmpHeight);
  switch (aBmpPxlFormat) {
    case pf1bit: return n / 8;
    case pf4bit: return n / 2;
    case pf8bit: return n;
    case pf15bit:
    case pf16bit: return 2 * n;
    case pf24bit: return 3 * n;
    case pf32bit: return 4 * n;
    default: return 0;
  }
}

double TRastQueryer::BitmapSize_MB00(int32_t aBmpWidth, int32_t aBmpHeight, TPixelFormat aBmpPxlFormat) const {
  // Divides by 2^20 bytes.
  return BitmapSize_Byte(aBmpWidth, aBmpHeight, aBmpPxlFormat) / 1048576.0;
}

double TRastQueryer::BitmapSize_MB(const TBitmap* aBmp) const {
  return aBmp ? BitmapSize_MB00(aBmp->Width(), aBmp->Height(), aBmp->PixelFormat()) : 0;
}

TPixelFormat TRastQueryer::GetPixelFormat(int32_t bytePerPxl) const {
  // 0 maps to pfDevice, and any count other than 0 to 4 maps to pfCustom.
  switch (bytePerPxl) {
    case 0: return pfDevice;
    case 1: return pf8bit;
    case 2: return pf16bit;
    case 3: return pf24bit;
    case 4: return pf32bit;
    default: return pfCustom;
  }
}

uint8_t TRastQueryer::GetPixelFormatBytes(TPixelFormat aPxlFmt) const {
  // Every format below a byte per pixel reports 1; pfDevice, pfCustom and the rest report 0.
  switch (aPxlFmt) {
    case pf1bit:
    case pf4bit:
    case pf8bit: return 1;
    case pf15bit:
    case pf16bit: return 2;
    case pf24bit: return 3;
    case pf32bit: return 4;
    default: return 0;
  }
}

// ---- emptiness --------------------------------------------------------------------------------

LongBool TRastQueryer::IsEmpty_TBitmap(const TBitmap* aBmp) const {
  // A bitmap counts as empty only when both width and height are at most 0; a 0 x 5 bitmap is not
  // empty here.
  return !aBmp || (aBmp->Width() <= 0 && aBmp->Height() <= 0);
}

bool TRastQueryer::IsEmpty(const TBitmap* aBmp) const { return bool(IsEmpty_TBitmap(aBmp)); }

bool TRastQueryer::IsEmpty(const TImageRaw& aDib) const {
  // A missing buffer or a zero or negative size makes it empty before the stride is asked for.
  if (!aDib.pData || aDib.ImgW < 1 || aDib.ImgH < 1) return true;
  // DataByte < stride * height, asked without forming the product.
  return static_cast<int64_t>(aDib.DataByte) / ImageRawStride(aDib.ImgTp, aDib.ImgW) < aDib.ImgH;
}

bool TRastQueryer::IsEmpty_TImageEffect(const TImageEffect& aImgEff) const { return aImgEff.ieImagePrcs.empty(); }

bool TRastQueryer::IsEmpty_TImageTransform(const TImageTransform& aTransf) const {
  // Only rotation, X mirroring and the two shifts are examined.
  return aTransf.ImgZRotateDegree == 0 && !aTransf.ImgMirrorX && aTransf.ImgShiftX == 0 && aTransf.ImgShiftY == 0;
}

bool TRastQueryer::IsEmpty_TPatternData(const TPatternData& aPtn) const {
  // Empty means an all-zero bounding rectangle and no pixel list head.
  return aPtn.pdImgMinMax == TRect{0, 0, 0, 0} && !aPtn.pdR2vPxlsHead;
}

// ---- colour equality --------------------------------------------------------------------------

bool TRastQueryer::IsEqual_TBGR24(const TBGR24& a, const TBGR24& b) const { return a == b; }

bool TRastQueryer::IsEqual_TBGR32(const TBGR32& a, const TBGR32& b) const {
  // The fourth byte is not compared.
  return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

bool TRastQueryer::IsEqual_TBGR24_32(const TBGR24& a, const TBGR32& b) const { return a == QuadColor(b); }

bool TRastQueryer::IsEqual_TBGR24_Tolerance(const TBGR24& a, const TBGR24& b, int32_t tolR, int32_t tolG,
                                            int32_t tolB) const {
  // b's channels are passed by name (R, G, B), so the tolerances pair with the right channels
  // whatever order the struct stores them in.
  return IsEqual_TBGR24_ToleranceA(a, b.R, b.G, b.B, tolR, tolG, tolB);
}

bool TRastQueryer::IsEqual_TBGR32_Tolerance(const TBGR32& a, const TBGR32& b, int32_t tolR, int32_t tolG,
                                            int32_t tolB) const {
  return IsEqual_TBGR24_Tolerance(QuadColor(a), QuadColor(b), tolR, tolG, tolB);
}

bool TRastQueryer::IsEqual_TBGR24_ToleranceA(const TBGR24& a, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                                             int32_t tolR, int32_t tolG, int32_t tolB) const {
  // Each channel must be strictly within its own tolerance; one channel out of range fails the
  // whole test.
  return WithinTolerance(a.R, bRed, tolR) && WithinTolerance(a.G, bGreen, tolG) && WithinTolerance(a.B, bBlue, tolB);
}

bool TRastQueryer::IsEqual_TBGR24_TolSquareRGB(const TBGR24& a, const TBGR24& b, int32_t tolSqrRGB) const {
  // Compares the squared Euclidean RGB distance strictly against tolSqrRGB; for example a
  // difference of (3, 4, 0) gives 25, which passes only for tolSqrRGB above 25.
  return SquareDistance(a.R - b.R, a.G - b.G, a.B - b.B) < tolSqrRGB;
}

bool TRastQueryer::IsEqual_TBGR32_TolSquareRGB(const TBGR32& a, const TBGR32& b, int32_t tolSqrRGB) const {
  return IsEqual_TBGR24_TolSquareRGB(QuadColor(a), QuadColor(b), tolSqrRGB);
}

bool TRastQueryer::IsSameColor01(const TBGR24& aBgr24, TColor aClr) const {
  // Builds a TColor from the pixel's red, green and blue and compares it with aClr by value.
  return RGBToColor(aBgr24.R, aBgr24.G, aBgr24.B) == aClr;
}

bool TRastQueryer::IsSameColor02(const TBGR32& aBgrQ, TColor aClr) const {
  return RGBToColor(aBgrQ.rgbRed, aBgrQ.rgbGreen, aBgrQ.rgbBlue) == aClr;
}

// ---- averages ---------------------------------------------------------------------------------

LongBool TRastQueryer::GetAverageRGB_Scanline24(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                int32_t ImageHeight, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                                const TBGR24*) const {
  // The outputs are zeroed first, so every failure and every image under 3 x 3 reports black.
  aR = aG = aB = 0;
  if (!RowsUsable(aScanLines.size(), ImageWidth, ImageHeight)) return false;
  AverageOffBorder(ImageWidth, ImageHeight, aR, aG, aB, [&](int32_t y, uint64_t* Sums) {
    // The + 1 skips the left border pixel, and Width - 2 pixels stop before the right one; the
    // rows come through AverageOffBorder, which skips the top and bottom rows.
    SumPixels<3>(reinterpret_cast<const uint8_t*>(aScanLines[static_cast<size_t>(y)] + 1), ImageWidth - 2, Sums);
  });
  return true;
}

LongBool TRastQueryer::GetAverageRGB_Scanline32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                int32_t ImageHeight, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                                const TBGR24*) const {
  aR = aG = aB = 0;
  if (!RowsUsable(aScanLines.size(), ImageWidth, ImageHeight)) return false;
  AverageOffBorder(ImageWidth, ImageHeight, aR, aG, aB, [&](int32_t y, uint64_t* Sums) {
    SumPixels<4>(reinterpret_cast<const uint8_t*>(aScanLines[static_cast<size_t>(y)] + 1), ImageWidth - 2, Sums);
  });
  return true;
}

LongBool TRastQueryer::GetAverageRGB_Scanline8(const TPConstRGB8sArray& aScanLines, const TColorTable& aColorTable,
                                               int32_t ImageWidth, int32_t ImageHeight, uint8_t& aR, uint8_t& aG,
                                               uint8_t& aB, const TBGR24*) const {
  aR = aG = aB = 0;
  if (!RowsUsable(aScanLines.size(), ImageWidth, ImageHeight)) return false;
  AverageOffBorder(ImageWidth, ImageHeight, aR, aG, aB, [&](int32_t y, uint64_t* Sums) {
    // Each palette index is looked up in aColorTable; as in SumPixels, the per-row sums are 32-bit
    // and added to the 64-bit totals once a row is done.
    const uint8_t* Row = aScanLines[static_cast<size_t>(y)];
    uint32_t b = 0, g = 0, r = 0;
    for (int32_t x = 1; x < ImageWidth - 1; ++x) {
      const TBGR32& c = aColorTable[Row[x]];
      b += c.rgbBlue, g += c.rgbGreen, r += c.rgbRed;
    }
    Sums[0] += b, Sums[1] += g, Sums[2] += r;
  });
  return true;
}

LongBool TRastQueryer::GetAverageRGB_TBitmap8(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                              const TBGR24* pIgnoreBGR24) const {
  aR = aG = aB = 0;
  if (!IsBitmapOf(aBmp, pf8bit)) return false;
  // The bitmap's palette is copied into a fixed table, so indexes past its own entries read zero.
  return GetAverageRGB_Scanline8(RowPointers<PConstRGB8s>(*aBmp), ColorTableOf(*aBmp), aBmp->Width(),
                                 aBmp->Height(), aR, aG, aB, pIgnoreBGR24);
}

LongBool TRastQueryer::GetAverageRGB_TBitmap24(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                               const TBGR24* pIgnoreBGR24) const {
  aR = aG = aB = 0;
  if (!IsBitmapOf(aBmp, pf24bit)) return false;
  return GetAverageRGB_Scanline24(RowPointers<PConstBGR24s>(*aBmp), aBmp->Width(), aBmp->Height(), aR, aG, aB,
                                  pIgnoreBGR24);
}

LongBool TRastQueryer::GetAverageRGB_TBitmap32(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                               const TBGR24* pIgnoreBGR24) const {
  aR = aG = aB = 0;
  if (!IsBitmapOf(aBmp, pf32bit)) return false;
  return GetAverageRGB_Scanline32(RowPointers<PConstBGR32s>(*aBmp), aBmp->Width(), aBmp->Height(), aR, aG, aB,
                                  pIgnoreBGR24);
}

LongBool TRastQueryer::GetAverageRGB_TBitmap(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                             const TBGR24* pIgnoreBGR24) const {
  aR = aG = aB = 0;
  if (!aBmp) return false;
  // Dispatches by format; every format other than 8, 24 and 32 bits fails with the outputs at 0.
  switch (aBmp->PixelFormat()) {
    case pf8bit: return GetAverageRGB_TBitmap8(aBmp, aR, aG, aB, pIgnoreBGR24);
    case pf24bit: return GetAverageRGB_TBitmap24(aBmp, aR, aG, aB, pIgnoreBGR24);
    case pf32bit: return GetAverageRGB_TBitmap32(aBmp, aR, aG, aB, pIgnoreBGR24);
    default: return false;
  }
}

namespace {

LongBool PolygonAverage(TBitmap* aBmp, TPixelFormat Format, std::span<const TPoint> aPtLst, uint8_t& aR,
                        uint8_t& aG, uint8_t& aB) {
  // A polygon needs at least three points, and the painter must exist.
  if (!IsBitmapOf(aBmp, Format) || aPtLst.size() < 3 || !RastShapePainter) return false;
  // Points past MaxContourPoints are not read.
  const auto Count = static_cast<int32_t>(std::min(aPtLst.size(), MaxContourPoints));
  // Bitmaps keep the bottom row first in memory.
  uint8_t* Scan0 = aBmp->ScanLine(aBmp->Height() - 1);
  uint64_t R, G, B, n;
  // The bottom row's address, the stride and the bytes per pixel are passed so the painter can
  // walk the rows itself. The painter returns the channel sums and the pixel count.
  if (!RastShapePainter->Get_PolygonAverageColor(R, G, B, n, aPtLst, 0, Count, Scan0, aBmp->Stride(), aBmp->Width(),
                                                 aBmp->Height(), Format == pf24bit ? 3 : 4, true))
    return false;
  // Integer division truncates: sums of 7 over 2 pixels give 3.
  aR = static_cast<uint8_t>(R / n), aG = static_cast<uint8_t>(G / n), aB = static_cast<uint8_t>(B / n);
  return true;
}

}  // namespace

LongBool TRastQueryer::GetAverageRGB_TBitmap24_Polygon(TBitmap* aBmp, std::span<const TPoint> aPtLst, uint8_t& aR,
                                                       uint8_t& aG, uint8_t& aB) const {
  return PolygonAverage(aBmp, pf24bit, aPtLst, aR, aG, aB);
}

LongBool TRastQueryer::GetAverageRGB_TBitmap32_Polygon(TBitmap* aBmp, std::span<const TPoint> aPtLst, uint8_t& aR,
                                                       uint8_t& aG, uint8_t& aB) const {
  return PolygonAverage(aBmp, pf32bit, aPtLst, aR, aG, aB);
}

LongBool TRastQueryer::GetAverageRGB_TBitmap8_Polygon(TBitmap*, std::span<const TPoint>, uint8_t&, uint8_t&,
                                                      uint8_t&) const {
  // 8-bit bitmaps always fail here, with the outputs left unchanged.
  return false;
}

LongBool TRastQueryer::GetAverageRGB_TBitmap_Polygon(TBitmap* aBmp, std::span<const TPoint> aPtLst, uint8_t& aR,
                                                     uint8_t& aG, uint8_t& aB) const {
  if (!aBmp) return false;
  switch (aBmp->PixelFormat()) {
    case pf8bit: return GetAverageRGB_TBitmap8_Polygon(aBmp, aPtLst, aR, aG, aB);
    case pf24bit: return GetAverageRGB_TBitmap24_Polygon(aBmp, aPtLst, aR, aG, aB);
    case pf32bit: return GetAverageRGB_TBitmap32_Polygon(aBmp, aPtLst, aR, aG, aB);
    default: return false;
  }
}

// ---- differences ------------------------------------------------------------------------------

LongBool TRastQueryer::GetMostDifferRGB_Scanline24(const TPConstBGR24sArray& aScanLines,
                                                   const TPConstBGR24sArray& bScanLines, int32_t ImageWidth,
                                                   int32_t ImageHeight, int8_t& dR, int8_t& dG, int8_t& dB) const {
  // Both row arrays must cover the image, and they are indexed with the same width and height.
  dR = dG = dB = 0;
  if (!RowsUsable(aScanLines.size(), ImageWidth, ImageHeight) ||
      !RowsUsable(bScanLines.size(), ImageWidth, ImageHeight))
    return false;
  MostDifferOffBorder(ImageWidth, ImageHeight, dR, dG, dB, [&](int32_t y, int32_t x, TBGR24& a, TBGR24& b) {
    a = aScanLines[static_cast<size_t>(y)][x], b = bScanLines[static_cast<size_t>(y)][x];
  });
  return true;
}

LongBool TRastQueryer::GetMostDifferRGB_Scanline32(const TPConstBGR32sArray& aScanLines,
                                                   const TPConstBGR32sArray& bScanLines, int32_t ImageWidth,
                                                   int32_t ImageHeight, int8_t& dR, int8_t& dG, int8_t& dB) const {
  dR = dG = dB = 0;
  if (!RowsUsable(aScanLines.size(), ImageWidth, ImageHeight) ||
      !RowsUsable(bScanLines.size(), ImageWidth, ImageHeight))
    return false;
  MostDifferOffBorder(ImageWidth, ImageHeight, dR, dG, dB, [&](int32_t y, int32_t x, TBGR24& a, TBGR24& b) {
    a = QuadColor(aScanLines[static_cast<size_t>(y)][x]), b = QuadColor(bScanLines[static_cast<size_t>(y)][x]);
  });
  return true;
}

LongBool TRastQueryer::GetMostDifferRGB_Scanline8(const TPConstRGB8sArray& aScanLines,
                                                  const TPConstRGB8sArray& bScanLines, const TColorTable& aColorTable,
                                                  const TColorTable& bColorTable, int32_t ImageWidth,
                                                  int32_t ImageHeight, int8_t& dR, int8_t& dG, int8_t& dB) const {
  dR = dG = dB = 0;
  if (!RowsUsable(aScanLines.size(), ImageWidth, ImageHeight) ||
      !RowsUsable(bScanLines.size(), ImageWidth, ImageHeight))
    return false;
  MostDifferOffBorder(ImageWidth, ImageHeight, dR, dG, dB, [&](int32_t y, int32_t x, TBGR24& a, TBGR24& b) {
    // Each image's index is resolved through its own colour table before the two colours are
    // compared.
    a = QuadColor(aColorTable[aScanLines[static_cast<size_t>(y)][x]]);
    b = QuadColor(bColorTable[bScanLines[static_cast<size_t>(y)][x]]);
  });
  return true;
}

LongBool TRastQueryer::GetMostDifferRGB_TBitmap(TBitmap* aBmp, TBitmap* bBmp, int8_t& dR, int8_t& dG,
                                                int8_t& dB) const {
  dR = dG = dB = 0;
  // Both bitmaps must share format, width and height, since one pair of dimensions indexes both
  // sets of rows.
  if (!aBmp || !bBmp || aBmp->Empty() || bBmp->Empty() || aBmp->PixelFormat() != bBmp->PixelFormat() ||
      aBmp->Width() != bBmp->Width() || aBmp->Height() != bBmp->Height())
    return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  switch (aBmp->PixelFormat()) {
    case pf8bit:
      return GetMostDifferRGB_Scanline8(RowPointers<PConstRGB8s>(*aBmp), RowPointers<PConstRGB8s>(*bBmp),
                                        ColorTableOf(*aBmp), ColorTableOf(*bBmp), W, H, dR, dG, dB);
    case pf24bit:
      return GetMostDifferRGB_Scanline24(RowPointers<PConstBGR24s>(*aBmp), RowPointers<PConstBGR24s>(*bBmp), W, H,
                                         dR, dG, dB);
    case pf32bit:
      return GetMostDifferRGB_Scanline32(RowPointers<PConstBGR32s>(*aBmp), RowPointers<PConstBGR32s>(*bBmp), W, H,
                                         dR, dG, dB);
    default: return false;
  }
}

// ---- skeleton test ----------------------------------------------------------------------------

LongBool TRastQueryer::IsSkeleton_Scanline8(const TPConstRGB8sArray& aScanLines, int32_t ImageWidth,
                                            int32_t ImageHeight, const TColorTable&) const {
  if (!RowsUsable(aScanLines.size(), ImageWidth, ImageHeight)) return false;
  // Images up to 4 rows tall, or with no columns, count as skeletons; so do images narrower than 5
  // columns, as the column loop below then never runs.
  if (ImageHeight <= 4) return true;
  if (ImageWidth < 1) return true;
  // The top-left byte of the first row is taken as the background index.
  const uint8_t Background = aScanLines[0][0];
  // Each inner position is the centre of a 5 x 5 window that lies fully inside the image; one
  // window holding no background byte is a stroke wider than a skeleton and ends the test with
  // false.
  for (int32_t y = 2; y <= ImageHeight - 3; ++y)
    for (int32_t x = 2; x <= ImageWidth - 3; ++x) {
      bool AllForeground = true;
      for (int32_t wy = y - 2; wy <= y + 2 && AllForeground; ++wy) {
        const uint8_t* Row = aScanLines[static_cast<size_t>(wy)];
        for (int32_t wx = x - 2; wx <= x + 2; ++wx)
          if (Row[wx] == Background) {
            AllForeground = false;
            break;
          }
      }
      if (AllForeground) return false;
    }
  return true;
}

LongBool TRastQueryer::IsSkeleton_TBitmap(TBitmap* aBmp) const {
  if (!IsBitmapOf(aBmp, pf8bit)) return false;
  // The colour table is passed along but the skeleton test compares raw palette indexes only.
  return IsSkeleton_Scanline8(RowPointers<PConstRGB8s>(*aBmp), aBmp->Width(), aBmp->Height(), ColorTableOf(*aBmp));
}

// ---- file extensions --------------------------------------------------------------------------

bool TRastQueryer::IsRasterFile_ByExt0(const String& sExt, std::span<const String> validExt) const {
  // The extensions are compared with SameText, one after another until one matches.
  return std::any_of(validExt.begin(), validExt.end(), [&](const String& Ext) { return SameText(sExt, Ext); });
}

bool TRastQueryer::IsRasterFile_ByExt(const String& sExt) const {
  return IsRasterFile_ByExt0(sExt, RastFileExtensions);
}

// ---- automatic threshold ----------------------------------------------------------------------

bool TRastQueryer::Threashold_Auto(TBitmap* aBmp, uint8_t&, bool blIsGrayBitmap) const {
  // Null or empty bitmaps, and callers that say the bitmap is already gray, get false at once with
  // the bitmap untouched.
  if (!aBmp || aBmp->Empty() || blIsGrayBitmap) return false;
  switch (aBmp->PixelFormat()) {
    case pf24bit:
    case pf32bit: {
      const int32_t Bpp = aBmp->PixelFormat() == pf24bit ? 3 : 4;
      for (int32_t y = 0; y < aBmp->Height(); ++y) {
        uint8_t* p = aBmp->ScanLine(y);
        // Direct-colour pixels are overwritten in place with their gray value: RastGray gets red,
        // green and blue (bytes 2, 1, 0) and the result goes to all three bytes, leaving the
        // fourth byte of 32-bit pixels as it was.
        for (int32_t x = 0; x < aBmp->Width(); ++x, p += Bpp) p[0] = p[1] = p[2] = RastGray(p[2], p[1], p[0]);
      }
      break;
    }
    case pf8bit: {
      std::vector<TBGR32> Table = aBmp->ColorTable();
      // For 8-bit bitmaps the pixel indexes stay and the palette entries are grayed instead, then
      // written back with SetDIBColorTable.
      for (TBGR32& q : Table) q.rgbBlue = q.rgbGreen = q.rgbRed = RastGray(q.rgbRed, q.rgbGreen, q.rgbBlue);
      SetDIBColorTable(*aBmp, 0, static_cast<uint32_t>(Table.size()), Table.data());
      break;
    }
    default: break;
  }
  // Every path that gets past the first check reaches this line and returns false; the byte
  // parameter is not written.
  return false;
}

// Must run before anything reads RastQueryer, which starts out null.
void StartRastQuery() { RastQueryer = TRastQueryer::Create(); }

// Frees the queryer and sets RastQueryer back to null.
void StopRastQuery() { FreeAndNil(RastQueryer); }
