/*
 * Convolution filters for 8-, 24- and 32-bit bitmaps and for raw row arrays. The bitmap members
 * dispatch on pixel format: 8-bit images go through 24-bit copies (Through24), and 24- and 32-bit
 * images go through OnCopy, which fills the target with the source and builds both row arrays. The
 * Filter0 and Filter1 row members then reach RunFilter1, which checks its input, clamps the
 * rectangle and runs FilterFast3x3, or the plain loop when that declines. Two pieces of shared
 * state matter: RastFilterBoxes, filled in Init and emptied by the destructor, and
 * FPActImageProcessMinMax, set only while FilterBox_TBitmap runs.
 */
#include "RastLib/RastFilt.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"

#include <algorithm>
#include <cstdlib>

TRastFilter* RastFilter = nullptr;


std::array<TRasFilterBox, FilterMethodCount> RastFilterBoxes;

// ---- the plain convolution ---------------------------------------------------------------------

uint8_t detail::FilterRoundDiv(int64_t Sum, int32_t Divisor) {
  // Integer division truncates toward zero and the remainder takes Sum's sign; twice the remainder
  // is compared with the divisor to round. For example, Sum 7 and Divisor 2 give q 3 with a tie,
  // so q becomes the even 4; Sum -7 gives -3, then -4, which is clamped to 0.
  int64_t q = Sum / Divisor;
  const int64_t r = Sum % Divisor;
  const int64_t r2 = 2 * std::llabs(r), d = std::llabs(Divisor);
  if (r2 > d || (r2 == d && (q & 1) != 0)) q += ((Sum < 0) != (Divisor < 0)) ? -1 : 1;
  return static_cast<uint8_t>(std::clamp<int64_t>(q, 0, 255));
}

void detail::FilterReference(const uint8_t* const* Src, uint8_t* const* Dst, int32_t Width, int32_t Height,
                             int32_t Channels, const TRasFilterBox& Kernel, int32_t Divisor, const TRect& Rect) {
  const int32_t kh = static_cast<int32_t>(Kernel.size());
  const int32_t kw = static_cast<int32_t>(Kernel[0].size());
  for (int32_t y = Rect.Top; y <= Rect.Bottom; ++y) {
    uint8_t* Out = Dst[y];
    for (int32_t x = Rect.Left; x <= Rect.Right; ++x) {
      int64_t Sums[3] = {0, 0, 0};
      for (int32_t k = 0; k < kh; ++k) {
        // Clamping the row index repeats the edge rows. With kh 3, k = 0 reads row y - 1, so on
        // row 0 it reads row 0 again.
        const uint8_t* Row = Src[std::clamp(y + k - kh / 2, 0, Height - 1)];
        const auto& Weights = Kernel[static_cast<size_t>(k)];
        // Each row runs over its own length but is centred by kw, the length of the first row.
        for (int32_t l = 0; l < static_cast<int32_t>(Weights.size()); ++l) {
          const int64_t w = Weights[static_cast<size_t>(l)];
          const uint8_t* p = Row + ptrdiff_t(std::clamp(x + l - kw / 2, 0, Width - 1)) * Channels;
          // Only the first three bytes are summed, so a fourth byte in the target is never
          // written.
          Sums[0] += w * p[0], Sums[1] += w * p[1], Sums[2] += w * p[2];
        }
      }
      uint8_t* q = Out + ptrdiff_t(x) * Channels;
      for (int c = 0; c < 3; ++c) q[c] = FilterRoundDiv(Sums[c], Divisor);
    }
  }
}

namespace {

// The checks shared by both pixel formats, the clamped rectangle, then the fast path where it
// applies and the plain loop elsewhere.
template <class PRow>
LongBool RunFilter1(const TRect* pRect, const std::vector<PRow>& oScanLines, const std::vector<PRow>& nScanLines,
                    int32_t ImageWidth, int32_t ImageHeight, const TRasFilterBox& FilterBox, int32_t Divisor,
                    int32_t Channels) {
  // These inputs fail before any pixel is read; the divisor check also protects FilterRoundDiv
  // from dividing by zero.
  if (oScanLines.empty() || nScanLines.empty() || ImageWidth > MaxRowPixels || FilterBox.empty() || Divisor == 0)
    return false;
  // A zero-sized image counts as success with nothing written.
  if (ImageWidth < 1 || ImageHeight < 1) return true;  // no pixel to filter
  // Each row index from 0 to ImageHeight - 1 must exist in both arrays.
  if (oScanLines.size() < size_t(ImageHeight) || nScanLines.size() < size_t(ImageHeight)) return false;
  TRect R{0, 0, ImageWidth - 1, ImageHeight - 1};
  if (pRect) {
    // Each bound is clamped on its own. On a 100 x 50 image, (-5, 10, 2000, 3) becomes Left 0,
    // Right 99, Top 10, Bottom 3, and the check below then returns True without writing.
    R.Left = std::clamp(pRect->Left, 0, ImageWidth - 1);
    R.Right = std::clamp(pRect->Right, 0, ImageWidth - 1);
    R.Top = std::clamp(pRect->Top, 0, ImageHeight - 1);
    R.Bottom = std::clamp(pRect->Bottom, 0, ImageHeight - 1);
  }
  if (R.Bottom < R.Top || R.Right < R.Left) return true;
  // The row arrays hold one pointer per row. They are viewed as byte rows so that one loop serves
  // both pixel sizes, with Channels as the pixel stride.
  const auto* Src = reinterpret_cast<const uint8_t* const*>(oScanLines.data());
  auto* Dst = reinterpret_cast<uint8_t* const*>(nScanLines.data());
  // The fast path writes nothing when it declines (for example a kernel that is not 3 x 3, or a
  // divisor above 127), so the plain loop then covers the whole rectangle.
  if (!detail::FilterFast3x3(Src, Dst, ImageWidth, ImageHeight, Channels, FilterBox, Divisor, R))
    detail::FilterReference(Src, Dst, ImageWidth, ImageHeight, Channels, FilterBox, Divisor, R);
  return true;
}

}  // namespace

// ---- the manager -------------------------------------------------------------------------------

void TRastFilter::Init() {
  TAbstractRastFilter::Init();
  SetUnitFileName(u"RastFilt");
  // Until this runs, each box is empty, and Filter0 and Filter_TBitmap fail on the empty-kernel
  // check.
  for (size_t i = 0; i < RastFilterBoxes.size(); ++i) AssignFilterBox(RastFilterBoxes[i], RastFilterKernels[i]);
}

TRastFilter::~TRastFilter() {
  for (auto& Box : RastFilterBoxes) Release_TRasFilterBox(Box);
}

void TRastFilter::AssignFilterBox(TRasFilterBox& aFilterBox, const T3DRasFilterBox& frFilterbox) const {
  // This replaces any earlier shape with exactly 3 rows of 3 weights.
  aFilterBox.assign(3, std::vector<int16_t>(3));
  for (size_t k = 0; k < 3; ++k) std::copy(frFilterbox[k].begin(), frFilterbox[k].end(), aFilterBox[k].begin());
}

void TRastFilter::AssignFilterBox0(TRasFilterBox& toFilterBox, const TRasFilterBox& frFilterBox) const {
  // Assigning a box to itself is skipped.
  if (&toFilterBox != &frFilterBox) toFilterBox = frFilterBox;
}

// Swapping with a temporary releases the storage as well as the elements.
void TRastFilter::Release_TRasFilterBox(TRasFilterBox& aRasFb) const { TRasFilterBox().swap(aRasFb); }

LongBool TRastFilter::Filter1_Scanline24(const TPConstBGR24sArray& oScanLines, const TPConstBGR24sArray& nScanLines,
                                         int32_t ImageWidth, int32_t ImageHeight, const TRasFilterBox& FilterBox,
                                         int32_t Divisor) const {
  // The 3 is the byte stride of a pixel; the 32-bit member passes 4.
  return RunFilter1(FPActImageProcessMinMax, oScanLines, nScanLines, ImageWidth, ImageHeight, FilterBox, Divisor, 3);
}

LongBool TRastFilter::Filter1_Scanline32(const TPConstBGR32sArray& oScanLines, const TPConstBGR32sArray& nScanLines,
                                         int32_t ImageWidth, int32_t ImageHeight, const TRasFilterBox& FilterBox,
                                         int32_t Divisor) const {
  return RunFilter1(FPActImageProcessMinMax, oScanLines, nScanLines, ImageWidth, ImageHeight, FilterBox, Divisor, 4);
}

LongBool TRastFilter::Filter0_Scanline24(const TPConstBGR24sArray& oScanLines, const TPConstBGR24sArray& nScanLines,
                                         int32_t ImageWidth, int32_t ImageHeight, TFilterMethod aFilterType) const {
  // This bounds check guards the indexing of both tables below.
  if (aFilterType >= FilterMethodCount) return false;
  return Filter1_Scanline24(oScanLines, nScanLines, ImageWidth, ImageHeight, RastFilterBoxes[aFilterType],
                            RastFilterDivisors[aFilterType]);
}

LongBool TRastFilter::Filter0_Scanline32(const TPConstBGR32sArray& oScanLines, const TPConstBGR32sArray& nScanLines,
                                         int32_t ImageWidth, int32_t ImageHeight, TFilterMethod aFilterType) const {
  if (aFilterType >= FilterMethodCount) return false;
  return Filter1_Scanline32(oScanLines, nScanLines, ImageWidth, ImageHeight, RastFilterBoxes[aFilterType],
                            RastFilterDivisors[aFilterType]);
}

// ---- bitmaps -------------------------------------------------------------------------------------

namespace {

bool IsBitmapOf(const TBitmap* aBmp, TPixelFormat Format) {
  // A bitmap qualifies only if it exists, is not empty and already has the required format.
  return aBmp && !aBmp->Empty() && aBmp->PixelFormat() == Format;
}

// The target made a full copy of the source, both row arrays built, Run(source rows, target
// rows) called; the arrays go when the call ends, also by an exception.
template <class TArray, class RunFn>
LongBool OnCopy(TBitmap* oBmp, TBitmap* nBmp, TPixelFormat Format, RunFn&& Run) {
  if (!IsBitmapOf(oBmp, Format) || !nBmp) return false;
  // The source is read from a copy of its own when it is also the target.
  TBitmap Own;
  TBitmap* Src = oBmp;
  // When filtering in place, reads come from a private copy, so no pixel sees a neighbour that has
  // already been filtered.
  if (oBmp == nBmp) {
    RastManager->CopyTBitmap(oBmp, &Own);
    Src = &Own;
  } else {
    // The target starts as a full copy, so pixels outside the rectangle keep the source values. If
    // a later step fails, the target already holds this copy.
    RastManager->CopyTBitmap(oBmp, nBmp);
  }
  TArray oRows, nRows;
  bool Built;
  // The row builder is chosen at compile time from the array type.
  if constexpr (std::is_same_v<TArray, TPConstBGR24sArray>)
    Built = RastManager->CreateBGR24Scanlines_TBitmap(Src, oRows) && RastManager->CreateBGR24Scanlines_TBitmap(nBmp, nRows);
  else
    Built = RastManager->CreateBGR32Scanlines_TBitmap(Src, oRows) && RastManager->CreateBGR32Scanlines_TBitmap(nBmp, nRows);
  if (!Built) return false;
  return Run(oRows, nRows);
}

// Both 8-bit: the source and a copy of the target go to 24 bits in bitmaps of the call's own
// (the shared scratch bitmaps may be the caller's arguments), Run24 filters the first into the
// second, which comes back to 8 bits into nBmp.
template <class RunFn>
LongBool Through24(TBitmap* oBmp, TBitmap* nBmp, RunFn&& Run24) {
  if (!IsBitmapOf(oBmp, pf8bit) || !nBmp || nBmp->PixelFormat() != pf8bit) return false;
  // Working copies keep the caller's bitmaps out of the conversion. OnCopy then overwrites Dst
  // with Src in any case.
  TBitmap Src(*oBmp), Dst(*nBmp);
  Src.SetPixelFormat(pf24bit);
  Dst.SetPixelFormat(pf24bit);
  if (!Run24(&Src, &Dst)) return false;
  Dst.SetPixelFormat(pf8bit);
  // nBmp changes only when the filter succeeded.
  nBmp->Assign(Dst);
  return true;
}

}  // namespace

LongBool TRastFilter::FilterBox_TBitmap24(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor,
                                          TBitmap* nBmp) const {
  // These duplicate RunFilter1's checks so that no copy is made for input it would reject.
  if (aDivisor == 0 || aFilterBox.empty()) return false;
  return OnCopy<TPConstBGR24sArray>(oBmp, nBmp, pf24bit, [&](const auto& o, const auto& n) {
    // The size is taken from oBmp, which in the 8-bit path is Through24's 24-bit copy.
    return Filter1_Scanline24(o, n, oBmp->Width(), oBmp->Height(), aFilterBox, aDivisor);
  });
}

LongBool TRastFilter::FilterBox_TBitmap32(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor,
                                          TBitmap* nBmp) const {
  if (aDivisor == 0 || aFilterBox.empty()) return false;
  return OnCopy<TPConstBGR32sArray>(oBmp, nBmp, pf32bit, [&](const auto& o, const auto& n) {
    return Filter1_Scanline32(o, n, oBmp->Width(), oBmp->Height(), aFilterBox, aDivisor);
  });
}

LongBool TRastFilter::FilterBox_TBitmap8(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor,
                                         TBitmap* nBmp) const {
  if (aDivisor == 0 || aFilterBox.empty()) return false;
  return Through24(oBmp, nBmp, [&](TBitmap* o, TBitmap* n) { return FilterBox_TBitmap24(o, aFilterBox, aDivisor, n); });
}

LongBool TRastFilter::FilterBox_TBitmap(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor,
                                        TBitmap* nBmp, const TRect* pPrcMinMax) {
  if (!oBmp || !nBmp || oBmp->Empty()) return false;
  // The format is set before any later check, so a False result can still leave nBmp converted.
  if (nBmp->PixelFormat() != oBmp->PixelFormat()) nBmp->SetPixelFormat(oBmp->PixelFormat());
  // The guard clears the field on every return, and on an exception too. It sets the field to
  // null, not back to an earlier value.
  struct ActiveRect {
    const TRect*& Field;
    ~ActiveRect() { Field = nullptr; }
  } Active{FPActImageProcessMinMax};
  FPActImageProcessMinMax = pPrcMinMax;
  switch (oBmp->PixelFormat()) {
    case pf8bit: return FilterBox_TBitmap8(oBmp, aFilterBox, aDivisor, nBmp);
    case pf24bit: return FilterBox_TBitmap24(oBmp, aFilterBox, aDivisor, nBmp);
    case pf32bit: return FilterBox_TBitmap32(oBmp, aFilterBox, aDivisor, nBmp);
    default: return false;
  }
}

LongBool TRastFilter::FilterBox_TBitmap1(TBitmap* oBmp, TFilterMethod aFilterMethod, TBitmap* nBmp) {
  // Passing a null rectangle filters the whole image.
  if (!oBmp || oBmp->Empty() || aFilterMethod >= FilterMethodCount) return false;
  return FilterBox_TBitmap(oBmp, RastFilterBoxes[aFilterMethod], RastFilterDivisors[aFilterMethod], nBmp, nullptr);
}

LongBool TRastFilter::Filter_TBitmap24(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const {
  if (aFilterType >= FilterMethodCount) return false;
  return OnCopy<TPConstBGR24sArray>(oBmp, nBmp, pf24bit, [&](const auto& o, const auto& n) {
    return Filter0_Scanline24(o, n, oBmp->Width(), oBmp->Height(), aFilterType);
  });
}

LongBool TRastFilter::Filter_TBitmap32(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const {
  if (aFilterType >= FilterMethodCount) return false;
  return OnCopy<TPConstBGR32sArray>(oBmp, nBmp, pf32bit, [&](const auto& o, const auto& n) {
    return Filter0_Scanline32(o, n, oBmp->Width(), oBmp->Height(), aFilterType);
  });
}

LongBool TRastFilter::Filter_TBitmap8(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const {
  if (aFilterType >= FilterMethodCount) return false;
  return Through24(oBmp, nBmp, [&](TBitmap* o, TBitmap* n) { return Filter_TBitmap24(o, aFilterType, n); });
}

// This path sets no rectangle, so Filter1 reads whatever FPActImageProcessMinMax holds, which is
// null outside FilterBox_TBitmap.
LongBool TRastFilter::Filter_TBitmap(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const {
  if (!oBmp || !nBmp || oBmp->Empty()) return false;
  if (nBmp->PixelFormat() != oBmp->PixelFormat()) nBmp->SetPixelFormat(oBmp->PixelFormat());
  switch (oBmp->PixelFormat()) {
    case pf8bit: return Filter_TBitmap8(oBmp, aFilterType, nBmp);
    case pf24bit: return Filter_TBitmap24(oBmp, aFilterType, nBmp);
    case pf32bit: return Filter_TBitmap32(oBmp, aFilterType, nBmp);
    default: return false;
  }
}

// ---- start and stop --------------------------------------------------------------------------------

void StartRastFilt() {
  RastFilter = TRastFilter::Create();
}

// This frees the manager, whose destructor empties RastFilterBoxes, and leaves RastFilter null.
void StopRastFilt() { FreeAndNil(RastFilter); }
