// Questions about images and colours that change nothing (Threashold_Auto aside): row and image
// sizes, pixel-format conversions, emptiness of bitmaps and of the raster records, colour
// equality with and without tolerance, average colours of an image or inside a polygon, the most
// frequent colour difference of two images, the skeleton test of an 8-bit image and the raster
// file extensions.
//
// Row-pointer arrays index the image top-down; an empty array counts as absent, and one with
// fewer rows than the height asked for is refused. Sums and counts are kept in 64 bits.
// Tolerances are strict: a channel matches when |a - b| < tolerance.
#pragma once

#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"

#include <array>
#include <cstdint>
#include <span>

// The raster file extensions, with their dots.
extern const std::array<String, 12> RastFileExtensions;

class TAbstractRastQueryer : public TOneInstance<TAbstractRastQueryer> {
public:
  // Declared for derived queryers and implemented by none: calling one raises EAbstractError.
  virtual void RastQueryerProc(int32_t x);
  virtual bool RastQueryerFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractRastQueryer>;
  TAbstractRastQueryer() = default;
};

class TRastQueryer : public TAbstractRastQueryer {
public:
  static TRastQueryer* Create() { return CreateInstance<TRastQueryer>(); }

  int32_t mRastQueryer = 0;  // kept for callers; read by nothing here

  // ---- sizes and formats ----------------------------------------------------------------

  // Bytes of a row of pixels padded to Alignment bits (a power of two; 32 pads to 4 bytes).
  // 0 for a negative count or a non-positive alignment.
  int32_t BytesPerScanline(int32_t PixelsPerScanline, int32_t BitsPerPixel, int32_t Alignment) const;
  // Bytes of the pixels of an image of that size and format (0 for other formats).
  double BitmapSize_Byte(int32_t aBmpWidth, int32_t aBmpHeight, TPixelFormat aBmpPxlFormat) const;
  double BitmapSize_MB00(int32_t aBmpWidth, int32_t aBmpHeight, TPixelFormat aBmpPxlFormat) const;
  // 0 for an absent bitmap.
  double BitmapSize_MB(const TBitmap* aBmp) const;
  // 0 device, 1 eight, 2 sixteen, 3 twenty-four, 4 thirty-two bits; any other count pfCustom.
  TPixelFormat GetPixelFormat(int32_t bytePerPxl) const;
  uint8_t GetPixelFormatBytes(TPixelFormat aPxlFmt) const;

  // ---- emptiness -------------------------------------------------------------------------

  // Absent, or width and height both 0 or less.
  LongBool IsEmpty_TBitmap(const TBitmap* aBmp) const;
  bool IsEmpty(const TBitmap* aBmp) const;
  // No data, a size below 1, or fewer data bytes than its rows need.
  bool IsEmpty(const TImageRaw& aDib) const;
  bool IsEmpty_TImageEffect(const TImageEffect& aImgEff) const;
  // No turn, no mirror, no shift (scales and centre are not looked at).
  bool IsEmpty_TImageTransform(const TImageTransform& aTransf) const;
  // The all-zero rectangle and no outline.
  bool IsEmpty_TPatternData(const TPatternData& aPtn) const;

  // ---- colour equality -------------------------------------------------------------------

  bool IsEqual_TBGR24(const TBGR24& aBGR24, const TBGR24& bBGR24) const;
  bool IsEqual_TBGR32(const TBGR32& aBGR32, const TBGR32& bBGR32) const;
  bool IsEqual_TBGR24_32(const TBGR24& aBGR24, const TBGR32& bBGR32) const;
  bool IsEqual_TBGR24_Tolerance(const TBGR24& aBGR24, const TBGR24& bBGR24, int32_t tolR, int32_t tolG,
                                int32_t tolB) const;
  bool IsEqual_TBGR32_Tolerance(const TBGR32& aBGR32, const TBGR32& bBGR32, int32_t tolR, int32_t tolG,
                                int32_t tolB) const;
  bool IsEqual_TBGR24_ToleranceA(const TBGR24& aBGR24, uint8_t bRed, uint8_t bGreen, uint8_t bBlue, int32_t tolR,
                                 int32_t tolG, int32_t tolB) const;
  // dR² + dG² + dB² < tolSqrRGB.
  bool IsEqual_TBGR24_TolSquareRGB(const TBGR24& aBGR24, const TBGR24& bBGR24, int32_t tolSqrRGB) const;
  bool IsEqual_TBGR32_TolSquareRGB(const TBGR32& aBGR32, const TBGR32& bBGR32, int32_t tolSqrRGB) const;
  // The pixel as a TColor equals aClr as a whole 32-bit value.
  bool IsSameColor01(const TBGR24& aBgr24, TColor aClr) const;
  bool IsSameColor02(const TBGR32& aBgrQ, TColor aClr) const;

  // ---- averages --------------------------------------------------------------------------

  // The rounded mean of each channel over the pixels off the image's border (rows and columns 1
  // to size - 2); the outputs stay 0 when there are none. False for an absent array, a width
  // above 5,000,000 or fewer rows than ImageHeight. pIgnoreBGR24 leaves no pixel out.
  LongBool GetAverageRGB_Scanline24(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                    uint8_t& aR, uint8_t& aG, uint8_t& aB, const TBGR24* pIgnoreBGR24) const;
  LongBool GetAverageRGB_Scanline32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                    uint8_t& aR, uint8_t& aG, uint8_t& aB, const TBGR24* pIgnoreBGR24) const;
  // Indexed pixels through the colour table.
  LongBool GetAverageRGB_Scanline8(const TPConstRGB8sArray& aScanLines, const TColorTable& aColorTable,
                                   int32_t ImageWidth, int32_t ImageHeight, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                   const TBGR24* pIgnoreBGR24) const;
  // The bitmap members: the format asked for and not empty, else False.
  LongBool GetAverageRGB_TBitmap8(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                  const TBGR24* pIgnoreBGR24) const;
  LongBool GetAverageRGB_TBitmap24(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                   const TBGR24* pIgnoreBGR24) const;
  LongBool GetAverageRGB_TBitmap32(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                   const TBGR24* pIgnoreBGR24) const;
  LongBool GetAverageRGB_TBitmap(TBitmap* aBmp, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                                 const TBGR24* pIgnoreBGR24) const;
  // The truncated mean of each channel over the pixels the solid fill of the polygon paints (its
  // first 2,000,000 points, at least 3). False when no pixel is inside.
  LongBool GetAverageRGB_TBitmap24_Polygon(TBitmap* aBmp, std::span<const TPoint> aPtLst, uint8_t& aR, uint8_t& aG,
                                           uint8_t& aB) const;
  LongBool GetAverageRGB_TBitmap32_Polygon(TBitmap* aBmp, std::span<const TPoint> aPtLst, uint8_t& aR, uint8_t& aG,
                                           uint8_t& aB) const;
  // Always False: 8-bit images have no polygon average.
  LongBool GetAverageRGB_TBitmap8_Polygon(TBitmap* aBmp, std::span<const TPoint> aPtLst, uint8_t& aR, uint8_t& aG,
                                          uint8_t& aB) const;
  LongBool GetAverageRGB_TBitmap_Polygon(TBitmap* aBmp, std::span<const TPoint> aPtLst, uint8_t& aR, uint8_t& aG,
                                         uint8_t& aB) const;

  // ---- differences -----------------------------------------------------------------------

  // The most frequent per-channel difference b - a over the pixels off the border (the smallest
  // among equally frequent ones), as a signed byte. Both arrays must be present and hold
  // ImageHeight rows each.
  LongBool GetMostDifferRGB_Scanline24(const TPConstBGR24sArray& aScanLines, const TPConstBGR24sArray& bScanLines,
                                       int32_t ImageWidth, int32_t ImageHeight, int8_t& dR, int8_t& dG,
                                       int8_t& dB) const;
  LongBool GetMostDifferRGB_Scanline32(const TPConstBGR32sArray& aScanLines, const TPConstBGR32sArray& bScanLines,
                                       int32_t ImageWidth, int32_t ImageHeight, int8_t& dR, int8_t& dG,
                                       int8_t& dB) const;
  LongBool GetMostDifferRGB_Scanline8(const TPConstRGB8sArray& aScanLines, const TPConstRGB8sArray& bScanLines,
                                      const TColorTable& aColorTable, const TColorTable& bColorTable,
                                      int32_t ImageWidth, int32_t ImageHeight, int8_t& dR, int8_t& dG,
                                      int8_t& dB) const;
  // Two non-empty bitmaps of the same size and pixel format (8, 24 or 32 bits).
  LongBool GetMostDifferRGB_TBitmap(TBitmap* aBmp, TBitmap* bBmp, int8_t& dR, int8_t& dG, int8_t& dB) const;

  // ---- skeleton test ---------------------------------------------------------------------

  // False when some 5 x 5 window lies wholly off the background (the top-left pixel's index);
  // True for images at most 4 rows high.
  LongBool IsSkeleton_Scanline8(const TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                const TColorTable& aColorTable) const;
  LongBool IsSkeleton_TBitmap(TBitmap* aBmp) const;

  // ---- file extensions -------------------------------------------------------------------

  // sExt equals one of validExt, letter case aside.
  bool IsRasterFile_ByExt0(const String& sExt, std::span<const String> validExt) const;
  bool IsRasterFile_ByExt(const String& sExt) const;

  // ---- automatic threshold ---------------------------------------------------------------

  // Turns a colour bitmap gray in place (channel mean) unless blIsGrayBitmap; computes no
  // threshold: the result is False and Threashold is not written.
  bool Threashold_Auto(TBitmap* aBmp, uint8_t& Threashold, bool blIsGrayBitmap) const;

protected:
  friend class TOneInstance<TAbstractRastQueryer>;
  TRastQueryer() = default;
  void Init() override;
};

// The process's one queryer, from the module's start step to its stop step.
extern TRastQueryer* RastQueryer;

void StartRastQuery();
void StopRastQuery();
