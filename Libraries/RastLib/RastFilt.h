// The raster filters: convolution with a kernel (a filter box) and a divisor over 24-bit and
// 32-bit images, and over 8-bit images through 24-bit copies; 23 predefined 3 x 3 kernels are
// chosen by TFilterMethod.
//
// Each target channel is the weighted sum of the source pixels under the kernel, divided by the
// divisor, rounded to nearest with halves to even and held within 0..255. Kernel row k, weight l
// reads the source pixel (x + l - kw div 2, y + k - kh div 2), kw being the length of the first
// row and kh the number of rows; coordinates outside the image repeat the edge pixels. Sums are
// exact for any kernel (64 bits). A 32-bit target keeps its fourth byte.
//
// Results: False for absent row arrays or bitmaps, empty images, widths above MaxRowPixels,
// kernels without rows, a divisor of 0 and unsupported pixel formats; the target is then left as
// it was, but for the pixel format the bitmap members give it first.
#pragma once

#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"

#include <array>
#include <cstdint>

// The predefined kernels and divisors, by TFilterMethod ordinal.
// clang-format off
inline constexpr std::array<T3DRasFilterBox, FilterMethodCount> RastFilterKernels{{
    {{{1, 1, 1}, {1, -2, 1}, {-1, -1, -1}}},    // fmEdgeDetect
    {{{-1, -5, 2}, {0, 1, -3}, {3, -1, 4}}},    // fmEdgeDetectEX
    {{{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}}},  // fmLaplace
    {{{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}}},  // fmHipass
    {{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}},    // fmSharpen
    {{{2, 2, 2}, {2, 0, 2}, {2, 2, 2}}},        // fmSoften
    {{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}},    // fmEdgeEnhance
    {{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}},        // fmGauss
    {{{-3, 3, -2}, {-5, 4, 2}, {-5, 4, 3}}},    // fmDryPaint
    {{{-2, -4, 3}, {-3, 2, 1}, {0, 1, 4}}},     // fmDryPaintLight
    {{{0, -3, 2}, {3, -1, -1}, {4, -4, 0}}},    // fmMonoType
    {{{4, -4, -2}, {-4, 1, 3}, {2, -4, 3}}},    // fmColorPencil
    {{{1, 0, 1}, {0, 0, 0}, {1, 0, -2}}},       // fmColorEmboss
    {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},        // fmBlur
    {{{1, 1, 1}, {3, -2, 1}, {-1, -1, -1}}},    // fmBurn
    {{{3, -5, 3}, {0, 5, 1}, {-5, 2, -4}}},     // fmColorNoise
    {{{3, 0, -3}, {3, 1, -3}, {3, 0, -3}}},     // fmBump
    {{{-1, 0, 1}, {-1, 0, 1}, {-1, 0, 1}}},     // fmPrewittV
    {{{1, 1, 1}, {0, 0, 0}, {-1, -1, -1}}},     // fmPrewittH
    {{{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}},     // fmSobelV
    {{{1, 2, 1}, {0, 0, 0}, {-1, -2, -1}}},     // fmSobelH
    {{{0, 1, 2}, {1, 0, 1}, {2, 1, 0}}},        // fmDilation
    {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},        // fmMean
}};
inline constexpr std::array<uint8_t, FilterMethodCount> RastFilterDivisors{
    1, 1, 1, 1, 1, 16, 1, 8, 1, 1, 2, 2, 1, 9, 1, 4, 1, 1, 1, 1, 1, 1, 9};
// clang-format on
// The same kernels as dynamic kernels: built when RastFilter is created, emptied when it is freed.
extern std::array<TRasFilterBox, FilterMethodCount> RastFilterBoxes;

class TAbstractRastFilter : public TOneInstance<TAbstractRastFilter> {
protected:
  friend class TOneInstance<TAbstractRastFilter>;
  TAbstractRastFilter() = default;
};

class TRastFilter : public TAbstractRastFilter {
public:
  static TRastFilter* Create() { return CreateInstance<TRastFilter>(); }

  // The active processing rectangle (inclusive bounds), set only while FilterBox_TBitmap runs.
  const TRect* FPActImageProcessMinMax = nullptr;

  // ---- kernels ---------------------------------------------------------------------------------

  // aFilterBox becomes 3 rows of 3 with the weights of frFilterbox.
  void AssignFilterBox(TRasFilterBox& aFilterBox, const T3DRasFilterBox& frFilterbox) const;
  // toFilterBox becomes the source kernel (the weights are copied; kernels are values here).
  void AssignFilterBox0(TRasFilterBox& toFilterBox, const TRasFilterBox& frFilterBox) const;
  // Empties the kernel.
  void Release_TRasFilterBox(TRasFilterBox& aRasFb) const;

  // ---- convolution over row arrays -------------------------------------------------------------

  // The convolution of the active rectangle (clamped into the image), or of the whole image,
  // from the source rows into the target rows; the target's other pixels are not touched.
  // True also when the rectangle holds no row. Source and target must be different images.
  LongBool Filter1_Scanline24(const TPConstBGR24sArray& oScanLines, const TPConstBGR24sArray& nScanLines,
                              int32_t ImageWidth, int32_t ImageHeight, const TRasFilterBox& FilterBox,
                              int32_t Divisor) const;
  LongBool Filter1_Scanline32(const TPConstBGR32sArray& oScanLines, const TPConstBGR32sArray& nScanLines,
                              int32_t ImageWidth, int32_t ImageHeight, const TRasFilterBox& FilterBox,
                              int32_t Divisor) const;
  // Filter1 with the predefined kernel and divisor of aFilterType.
  LongBool Filter0_Scanline24(const TPConstBGR24sArray& oScanLines, const TPConstBGR24sArray& nScanLines,
                              int32_t ImageWidth, int32_t ImageHeight, TFilterMethod aFilterType) const;
  LongBool Filter0_Scanline32(const TPConstBGR32sArray& oScanLines, const TPConstBGR32sArray& nScanLines,
                              int32_t ImageWidth, int32_t ImageHeight, TFilterMethod aFilterType) const;

  // ---- bitmaps -----------------------------------------------------------------------------------

  // The target takes the source's pixel format, then the member of the source's format (8, 24 or
  // 32 bits) runs with pPrcMinMax as the active rectangle for the duration of the call.
  LongBool FilterBox_TBitmap(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor, TBitmap* nBmp,
                             const TRect* pPrcMinMax);
  // The target becomes a copy of the source, then the convolution runs from the source into it.
  LongBool FilterBox_TBitmap24(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor,
                               TBitmap* nBmp) const;
  LongBool FilterBox_TBitmap32(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor,
                               TBitmap* nBmp) const;
  // Both 8-bit: filtered through 24-bit copies in the raster scratch bitmaps; the result is
  // reduced back to 8 bits by the toolkit's conversion.
  LongBool FilterBox_TBitmap8(TBitmap* oBmp, const TRasFilterBox& aFilterBox, int32_t aDivisor,
                              TBitmap* nBmp) const;
  // FilterBox_TBitmap with the predefined kernel of aFilterMethod and no rectangle.
  LongBool FilterBox_TBitmap1(TBitmap* oBmp, TFilterMethod aFilterMethod, TBitmap* nBmp);
  // As the FilterBox_ members, with the predefined kernel of aFilterType.
  LongBool Filter_TBitmap(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const;
  LongBool Filter_TBitmap24(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const;
  LongBool Filter_TBitmap32(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const;
  LongBool Filter_TBitmap8(TBitmap* oBmp, TFilterMethod aFilterType, TBitmap* nBmp) const;

protected:
  friend class TOneInstance<TAbstractRastFilter>;
  TRastFilter() = default;
  ~TRastFilter() override;
  void Init() override;
};

// The process's one filter manager, from the module's start step to its stop step.
extern TRastFilter* RastFilter;

void StartRastFilt();
void StopRastFilt();

namespace detail {
// The convolution by the plain per-pixel loop (64-bit sums), which the fast paths must match
// exactly. Rect holds clamped inclusive bounds; Channels is 3 or 4 (the fourth byte is kept).
void FilterReference(const uint8_t* const* Src, uint8_t* const* Dst, int32_t Width, int32_t Height,
                     int32_t Channels, const TRasFilterBox& Kernel, int32_t Divisor, const TRect& Rect);
// Round(Sum / Divisor), halves to even, held within 0..255 (Divisor not 0).
uint8_t FilterRoundDiv(int64_t Sum, int32_t Divisor);
// The same convolution through 16-bit lanes for 3 x 3 kernels whose sums cannot leave 16 bits
// and divisors 1..127; False (nothing written) for any other kernel.
bool FilterFast3x3(const uint8_t* const* Src, uint8_t* const* Dst, int32_t Width, int32_t Height, int32_t Channels,
                   const TRasFilterBox& Kernel, int32_t Divisor, const TRect& Rect);
// Which convolution runs, so that each can be checked on any machine: 0 the plain loop only,
// 1 the 16-bit lanes of SSE2, 2 AVX2 lanes, 3 (the default) AVX-512 lanes; a level the
// processor lacks falls to the next one it has, and so does a level whose vectors are wider than
// the rectangle's rows.
extern int32_t FilterFastLevel;
// The highest of those levels this processor offers.
int32_t FilterTopLevel();
}  // namespace detail
