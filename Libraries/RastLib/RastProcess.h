// The raster processor: the library's pixel operations. Each operation is a family of members by
// image container and pixel format, all built the same way:
//
//  - Op_TBitmap(aBmp, parameters, pPrcMinMax, aInspectRoisList): False for an absent or empty
//    bitmap. For the call, FPActImageProcessMinMax = pPrcMinMax and FPActProcessMinMaxSortList =
//    aInspectRoisList (both absent again afterwards, also on failure); dispatches on 8, 24 and
//    32 bits; other formats give False.
//  - Op_TBitmap24 / Op_TBitmap32(aBmp, parameters): False unless the bitmap has that format and
//    pixels. With no inspection regions the row member runs once over the active rectangle;
//    otherwise once per region (each TFRect rounded to whole pixels), True when one run succeeded.
//  - Op_TBitmap8: palette families rewrite the bitmap's colour table through Op_TColorTable (the
//    indices stay); index families run a row member on the indices.
//  - Op_Scanline24 / Op_Scanline32(aScanLines, ImageWidth, ImageHeight, parameters): False for an
//    absent array, fewer rows than the height or a width above MaxRowPixels. The active rectangle
//    (inclusive bounds, y down) is clamped into the image; nothing is done, and the result is True,
//    when it holds no row. Pixels are processed in place; a 32-bit pixel keeps its fourth byte.
//  - Op_TColorTable(aColorTable, parameters): the operation on all 256 entries; True.
//
// Gray is the channel mean of RastGrayTable, or V = max(R, G, B) with gsHSV. HSV is the raster
// manager's integer model. Black and white are (0, 0, 0) and (255, 255, 255); in colour tables all
// four bytes 0 and all four bytes 255.
//
// The processor and its work areas are shared: operations must not run on two threads at once.
#pragma once

#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"

#include <array>
#include <cstdint>
#include <functional>

class TList;

// Entry i is (blue 255, green i, red i, fourth byte 255): a blue-to-white ramp that paints the
// size of a colour difference. Filled by the module's start step.
extern std::array<TBGR32, 256> RastDifferenceColors;
// A scratch bitmap of the processor, from the start step to the stop step.
extern TBitmap* RastProcessTempBitmap;

class TAbstractRastProcessor : public TOneInstance<TAbstractRastProcessor> {
protected:
  friend class TOneInstance<TAbstractRastProcessor>;
  TAbstractRastProcessor() = default;
};

class TRastProcessor : public TAbstractRastProcessor {
public:
  static TRastProcessor* Create() { return CreateInstance<TRastProcessor>(); }

  // 8-bit images may be processed through a 24-bit copy (the families that need colours).
  bool FEnable8To24BitProcess = true;
  // Nine-element neighbourhood buffers of the 3 x 3 box operations.
  TDynBGR24s F9Bgr24s;
  TDynBGR32s F9Bgr32s;
  TDynIntegers F9Ints;
  // Tolerances of the logical merge with tolerance.
  TBGR24 FRGBTolerance{0, 0, 0};
  uint8_t FActByteTolerance = 0;
  // The active processing rectangle (inclusive bounds) or null for the whole image, and the
  // inspection regions (a list of TFRect*) or null. Set for the duration of an Op_TBitmap call;
  // callers of the row members may set the rectangle themselves.
  const TRect* FPActImageProcessMinMax = nullptr;
  TList* FPActProcessMinMaxSortList = nullptr;
  // The difference of 32-bit images paints differing pixels in one colour, or by the ramp.
  bool FAssignDifferPixelsInSingleColor = true;

  // ---- add, brightness, contrast, saturation ------------------------------------------------

  // R, G, B each plus its amount, held within 0..255.
  LongBool AddRGB_TBitmap(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB, const TRect* pPrcMinMax = nullptr,
                          TList* aInspectRoisList = nullptr);
  LongBool AddRGB_TBitmap8(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB);
  LongBool AddRGB_TBitmap24(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB);
  LongBool AddRGB_TBitmap32(TBitmap* aBmp, int16_t dR, int16_t dG, int16_t dB);
  LongBool AddRGB_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int16_t dR,
                             int16_t dG, int16_t dB);
  LongBool AddRGB_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int16_t dR,
                             int16_t dG, int16_t dB);
  LongBool AddRGB_TColorTable(TColorTable& aColorTable, int16_t dR, int16_t dG, int16_t dB);

  // AddRGB with the value (held within -255..255) on all three channels.
  LongBool Brightness_TBitmap(TBitmap* aBmp, int16_t incDecValue, const TRect* pPrcMinMax = nullptr,
                              TList* aInspectRoisList = nullptr);
  LongBool Brightness_TBitmap8(TBitmap* aBmp, int16_t incDecValue);
  LongBool Brightness_TBitmap24(TBitmap* aBmp, int16_t incDecValue);
  LongBool Brightness_TBitmap32(TBitmap* aBmp, int16_t incDecValue);
  LongBool Brightness_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 int16_t incDecValue);
  LongBool Brightness_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 int16_t incDecValue);
  LongBool Brightness_TColorTable(TColorTable& aColorTable, int16_t incDecValue);

  // Each channel moves by d = |value| (value held within -255..255) from its pivot, the mean of
  // that channel over the whole image (or table) before the change: away from it for a positive
  // value, toward it without crossing for zero or a negative one.
  LongBool Contrast_TBitmap(TBitmap* aBmp, int16_t incDecValue, const TRect* pPrcMinMax = nullptr,
                            TList* aInspectRoisList = nullptr);
  LongBool Contrast_TBitmap8(TBitmap* aBmp, int16_t incDecValue);
  LongBool Contrast_TBitmap24(TBitmap* aBmp, int16_t incDecValue);
  LongBool Contrast_TBitmap32(TBitmap* aBmp, int16_t incDecValue);
  LongBool Contrast_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               int16_t incDecValue);
  LongBool Contrast_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               int16_t incDecValue);
  LongBool Contrast_TColorTable(TColorTable& aColorTable, int16_t incDecValue);

  // Each channel c becomes clamp(Round(c + (c - l) * value / 255)), l = (max + min) shr 1 of the
  // pixel's channels, value held within -255..255.
  LongBool Saturation_TBitmap(TBitmap* aBmp, int16_t incDecValue, const TRect* pPrcMinMax = nullptr,
                              TList* aInspectRoisList = nullptr);
  LongBool Saturation_TBitmap8(TBitmap* aBmp, int16_t incDecValue);
  LongBool Saturation_TBitmap24(TBitmap* aBmp, int16_t incDecValue);
  LongBool Saturation_TBitmap32(TBitmap* aBmp, int16_t incDecValue);
  LongBool Saturation_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 int16_t incDecValue);
  LongBool Saturation_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 int16_t incDecValue);
  LongBool Saturation_TColorTable(TColorTable& aColorTable, int16_t incDecValue);

  // ---- channels, invert, posterize, levels ------------------------------------------------------

  // Each channel not in the set becomes 0.
  LongBool RGBChannel_TBitmap(TBitmap* aBmp, TRGBChannels aRGBChannels, const TRect* pPrcMinMax = nullptr,
                              TList* aInspectRoisList = nullptr);
  LongBool RGBChannel_TBitmap8(TBitmap* aBmp, TRGBChannels aRGBChannels);
  LongBool RGBChannel_TBitmap24(TBitmap* aBmp, TRGBChannels aRGBChannels);
  LongBool RGBChannel_TBitmap32(TBitmap* aBmp, TRGBChannels aRGBChannels);
  LongBool RGBChannel_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 TRGBChannels aRGBChannels);
  LongBool RGBChannel_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 TRGBChannels aRGBChannels);
  LongBool RGBChannel_TColorTable(TColorTable& aColorTable, TRGBChannels aRGBChannels);

  // Each channel c becomes 255 - c (8 bits: the colour table).
  LongBool Invert_TBitmap(TBitmap* aBmp, const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool Invert_TBitmap8(TBitmap* aBmp);
  LongBool Invert_TBitmap24(TBitmap* aBmp);
  LongBool Invert_TBitmap32(TBitmap* aBmp);
  LongBool Invert_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight);
  LongBool Invert_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight);

  // Each channel of colorSet keeps its bits (level mod 8)..7 only; with enhance the cleared low
  // bits are set instead.
  LongBool Posterize_TBitmap(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR, uint8_t maskLevelG,
                             uint8_t maskLevelB, bool enhance, const TRect* pPrcMinMax = nullptr,
                             TList* aInspectRoisList = nullptr);
  LongBool Posterize_TBitmap8(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR, uint8_t maskLevelG,
                              uint8_t maskLevelB, bool enhance);
  LongBool Posterize_TBitmap24(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR, uint8_t maskLevelG,
                               uint8_t maskLevelB, bool enhance);
  LongBool Posterize_TBitmap32(TBitmap* aBmp, TRGBChannels colorSet, uint8_t maskLevelR, uint8_t maskLevelG,
                               uint8_t maskLevelB, bool enhance);
  LongBool Posterize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                TRGBChannels colorSet, uint8_t maskLevelR, uint8_t maskLevelG, uint8_t maskLevelB,
                                bool enhance);
  LongBool Posterize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                TRGBChannels colorSet, uint8_t maskLevelR, uint8_t maskLevelG, uint8_t maskLevelB,
                                bool enhance);
  LongBool Posterize_TColorTable(TColorTable& aColorTable, TRGBChannels colorSet, uint8_t maskLevelR,
                                 uint8_t maskLevelG, uint8_t maskLevelB, bool enhance);

  // Each channel is cut into max(aColorLevel, 2) levels between its smallest and largest value
  // over the whole image (a channel of one value stays as it is).
  LongBool ColorLevelize_TBitmap(TBitmap* aBmp, int32_t aColorLevel, const TRect* pPrcMinMax = nullptr,
                                 TList* aInspectRoisList = nullptr);
  LongBool ColorLevelize_TBitmap8(TBitmap* aBmp, int32_t aColorLevel);
  LongBool ColorLevelize_TBitmap24(TBitmap* aBmp, int32_t aColorLevel);
  LongBool ColorLevelize_TBitmap32(TBitmap* aBmp, int32_t aColorLevel);
  LongBool ColorLevelize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                    int32_t aColorLevel);
  LongBool ColorLevelize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                    int32_t aColorLevel);
  LongBool ColorLevelize_TColorTable(TColorTable& aColorTable, int32_t aColorLevel);

  // ---- gray conversions and thresholds ----------------------------------------------------------

  // All three channels become the pixel's gray.
  LongBool GrayScale_TBitmap(TBitmap* aBmp, TGrayScaleMethod aMethod, const TRect* pPrcMinMax = nullptr,
                             TList* aInspectRoisList = nullptr);
  LongBool GrayScale_TBitmap8(TBitmap* aBmp, TGrayScaleMethod aMethod);
  LongBool GrayScale_TBitmap24(TBitmap* aBmp, TGrayScaleMethod aMethod);
  LongBool GrayScale_TBitmap32(TBitmap* aBmp, TGrayScaleMethod aMethod);
  LongBool GrayScale_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                TGrayScaleMethod aMethod);
  LongBool GrayScale_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                TGrayScaleMethod aMethod);
  LongBool GrayScale_TColorTable(TColorTable& aColorTable, TGrayScaleMethod aMethod);
  // nBmp becomes a 24-bit copy of oBmp whose pixels in the active rectangle are gray (a new bitmap,
  // owned by the caller, when nBmp is null). oBmp is never changed, its format included. False for
  // an absent or empty source or a width of MaxRowPixels or more.
  LongBool GrayScale(TBitmap* oBmp, TBitmap*& nBmp, TGrayScaleMethod aMethod);
  LongBool GrayScale_TBitmap(TBitmap* oBmp, TBitmap*& nBmp, TGrayScaleMethod aMethod);

  // All three channels become the gray's level: aGrayLevel (held within 2..255; 0 is refused)
  // levels, the lowest 0 and the highest 255.
  LongBool GrayLevelize_TBitmap(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod,
                                const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool GrayLevelize_TBitmap8(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod);
  LongBool GrayLevelize_TBitmap24(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod);
  LongBool GrayLevelize_TBitmap32(TBitmap* aBmp, int32_t aGrayLevel, TGrayScaleMethod aMethod);
  LongBool GrayLevelize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   int32_t aGrayLevel, TGrayScaleMethod aMethod);
  LongBool GrayLevelize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   int32_t aGrayLevel, TGrayScaleMethod aMethod);
  LongBool GrayLevelize_TColorTable(TColorTable& aColorTable, int32_t aGrayLevel, TGrayScaleMethod aMethod);
  // Each index becomes the level of its entry's gray (channel mean) in aColorTable.
  LongBool GrayLevelize_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                  const TColorTable& aColorTable, int32_t aLevel);

  // All three channels become the pixel's gray held within the interval (bounds in either order).
  LongBool GrayInterval_TBitmap(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue,
                                const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool GrayInterval_TBitmap8(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue);
  LongBool GrayInterval_TBitmap24(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue);
  LongBool GrayInterval_TBitmap32(TBitmap* aBmp, uint8_t aMinGrayValue, uint8_t aMaxGrayValue);
  LongBool GrayInterval_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   uint8_t aMinGrayValue, uint8_t aMaxGrayValue);
  LongBool GrayInterval_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   uint8_t aMinGrayValue, uint8_t aMaxGrayValue);
  LongBool GrayInterval_TColorTable(TColorTable& aColorTable, uint8_t aMinGrayValue, uint8_t aMaxGrayValue);

  // A pixel whose gray is below the value becomes black, any other white. 8 bits: with
  // aRevisePalette the colour table is thresholded; otherwise entry 0 becomes black, entry 255
  // white, and each index 0 or 255 by the gray of the colour it stood for.
  LongBool Dichotomy_TBitmap(TBitmap* aBmp, uint8_t aDichotomyValue, bool aRevisePaletteFor8Bit,
                             const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool Dichotomy_TBitmap8(TBitmap* aBmp, uint8_t aDichotomyValue, bool aRevisePalette);
  LongBool Dichotomy_TBitmap24(TBitmap* aBmp, uint8_t aDichotomyValue);
  LongBool Dichotomy_TBitmap32(TBitmap* aBmp, uint8_t aDichotomyValue);
  LongBool Dichotomy_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                uint8_t aDichotomyValue);
  LongBool Dichotomy_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                uint8_t aDichotomyValue);
  LongBool Dichotomy_TColorTable(TColorTable& aColorTable, uint8_t aDichotomyValue);
  // Each index becomes 0 or 255 by the gray of its entry in aColorTable.
  LongBool Dichotomy_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               const TColorTable& aColorTable, uint8_t aDichotomyValue);

  // Gray weighted by the image's average colour: only 32-bit images are processed. With average
  // channels aR, aG, aB the weights are wC = Round(aC / (aR + aG + aB) * 256), and all three
  // channels become (R * 256 div wR + G * 256 div wG + B * 256 div wB) mod 256. False when a
  // weight is 0 (aRatio is not used).
  LongBool GrayScaleWeight_TBitmap(TBitmap* aBmp, double aRatio, const TRect* pPrcMinMax = nullptr,
                                   TList* aInspectRoisList = nullptr);
  LongBool GrayScaleWeight_TBitmap8(TBitmap* aBmp, double aRatio);
  LongBool GrayScaleWeight_TBitmap24(TBitmap* aBmp, double aRatio);
  LongBool GrayScaleWeight_TBitmap32(TBitmap* aBmp, double aRatio);
  LongBool GrayScaleWeight_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                      double aRatio);
  LongBool GrayScaleWeight_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                      double aRatio);

  // ---- colour extraction, deletion and replacement -----------------------------------------------

  // A pixel strictly inside all three open ranges (clamp(a - tol), clamp(a + tol)) becomes black.
  LongBool DeleteRGB_TBitmap(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                             int32_t tolB, const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool DeleteRGB_TBitmap8(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                              int32_t tolB);
  LongBool DeleteRGB_TBitmap24(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                               int32_t tolB);
  LongBool DeleteRGB_TBitmap32(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                               int32_t tolB);
  LongBool DeleteRGB_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, uint8_t aR,
                                uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG, int32_t tolB);
  LongBool DeleteRGB_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, uint8_t aR,
                                uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG, int32_t tolB);
  LongBool DeleteRGB_TColorTable(TColorTable& aColorTable, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                 int32_t tolG, int32_t tolB);

  // A pixel not strictly inside all three open ranges becomes black.
  LongBool ExtractRGB_TBitmap(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                              int32_t tolB, const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool ExtractRGB_TBitmap8(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                               int32_t tolB);
  LongBool ExtractRGB_TBitmap24(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                                int32_t tolB);
  LongBool ExtractRGB_TBitmap32(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG,
                                int32_t tolB);
  LongBool ExtractRGB_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG, int32_t tolB);
  LongBool ExtractRGB_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                 uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR, int32_t tolG, int32_t tolB);
  LongBool ExtractRGB_TColorTable(TColorTable& aColorTable, uint8_t aR, uint8_t aG, uint8_t aB, int32_t tolR,
                                  int32_t tolG, int32_t tolB);

  // A pixel whose HSV hue (degrees) lies outside Hmin..Hmax or whose value lies outside
  // Vmin..vMax becomes black.
  LongBool ExtractSkinColor_TBitmap(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin, uint16_t vMax,
                                    const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool ExtractSkinColor_TBitmap8(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin, uint16_t vMax);
  LongBool ExtractSkinColor_TBitmap24(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin, uint16_t vMax);
  LongBool ExtractSkinColor_TBitmap32(TBitmap* aBmp, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin, uint16_t vMax);
  LongBool ExtractSkinColor_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                       uint8_t Hmin, uint8_t Hmax, uint16_t Vmin, uint16_t vMax);
  LongBool ExtractSkinColor_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                       uint8_t Hmin, uint8_t Hmax, uint16_t Vmin, uint16_t vMax);
  LongBool ExtractSkinColor_TColorTable(TColorTable& aColorTable, uint8_t Hmin, uint8_t Hmax, uint16_t Vmin,
                                        uint16_t vMax);

  // A pixel of frClr's red, green and blue becomes toClr; with pNewElseClr every other pixel
  // becomes that colour (8 bits: the colour table).
  LongBool ReplaceColor_TBitmap(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr,
                                const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);
  LongBool ReplaceColor_TBitmap8(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr);
  LongBool ReplaceColor_TBitmap24(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr);
  LongBool ReplaceColor_TBitmap32(TBitmap* aBmp, TColor frClr, TColor toClr, const TColor* pNewElseClr);
  LongBool ReplaceColor_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   TColor frClr, TColor toClr, const TColor* pNewElseClr);
  LongBool ReplaceColor_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   TColor frClr, TColor toClr, const TColor* pNewElseClr);

  // Measures the bitmap's average colour (the raster queryer's, over the pixels off the border) and
  // moves every pixel by (aR, aG, aB) minus it. True when both steps succeeded.
  LongBool SetAverageRGB_TBitmap(TBitmap* aBmp, uint8_t aR, uint8_t aG, uint8_t aB,
                                 const TRect* pPrcMinMax = nullptr, TList* aInspectRoisList = nullptr);

  // ---- colour reduction ----------------------------------------------------------------------------

  // Per channel, a least-squares polyline (tolerance 50) fitted to the whole image's histogram
  // (value, count) gives the levels; every value goes to the nearer of the two fitted values
  // around it. pNewColors, when given, is emptied. False when the fit fails or a fitted value
  // lies outside 0..255 (the image unchanged). toColorNum does not steer the fit.
  LongBool ReduceColorNum_TBitmap8(TBitmap* aBmp, int32_t toColorNum, TDynIntColors* pNewColors);
  LongBool ReduceColorNum_TBitmap24(TBitmap* aBmp, int32_t toColorNum, TDynIntColors* pNewColors);
  LongBool ReduceColorNum_TBitmap32(TBitmap* aBmp, int32_t toColorNum, TDynIntColors* pNewColors);
  LongBool ReduceColorNum_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                     int32_t toColorNum, TDynIntColors* pNewColors);
  LongBool ReduceColorNum_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                     int32_t toColorNum, TDynIntColors* pNewColors);
  LongBool ReduceColorNum_TColorTable(TColorTable& aColorTable, int32_t toColorNum, TDynIntColors* pNewColors);
  // Not a dispatcher: the image codecs' reduction of the whole image to at most max(toColorNum, 2)
  // colours; aBmp becomes that 8-bit bitmap, with the reduced colour table. pNewColors is not used.
  LongBool ReduceColorNum_TBitmap(TBitmap* aBmp, int32_t toColorNum, TDynIntColors* pNewColors);

  // The neighbourhood, region and two-image operations and the process dispatcher follow in
  // further files of this module.

private:
  friend class TOneInstance<TAbstractRastProcessor>;
  TRastProcessor();
  void Init() override;

  // The family skeleton. A member runs once per call of the bitmap member it adapts.
  using TOnBitmap = std::function<LongBool(TBitmap*)>;
  using TOnRows24 = std::function<LongBool(TPConstBGR24sArray&, int32_t, int32_t)>;
  using TOnRows32 = std::function<LongBool(TPConstBGR32sArray&, int32_t, int32_t)>;
  using TOnColorTable = std::function<LongBool(TColorTable&)>;
  using TOnRows8 = std::function<LongBool(TPConstRGB8sArray&, int32_t, int32_t, TColorTable&)>;
  // Op_TBitmap: checks, sets the active rectangle and regions for the call, picks the member.
  LongBool Dispatch_TBitmap(TBitmap* aBmp, const TRect* pPrcMinMax, TList* aInspectRoisList, const TOnBitmap& On8,
                            const TOnBitmap& On24, const TOnBitmap& On32);
  // Op_TBitmap24 / Op_TBitmap32: the row member over the active rectangle or each region.
  LongBool Run_TBitmap24(TBitmap* aBmp, const TOnRows24& OnRows);
  LongBool Run_TBitmap32(TBitmap* aBmp, const TOnRows32& OnRows);
  // Runs OnRegion once with the active rectangle, or once per inspection region made active.
  LongBool ForEachRegion(const std::function<LongBool()>& OnRegion);
  // Op_TBitmap8 of a palette family: reads the 256 entries, runs OnTable, writes them back.
  LongBool Run_TBitmap8Palette(TBitmap* aBmp, const TOnColorTable& OnTable);
  // Op_TBitmap8 of an index family: the row member on the indices, with the colour table read;
  // the table is written back when OnRows returns True.
  LongBool Run_TBitmap8Indices(TBitmap* aBmp, const TOnRows8& OnRows);

  // ==== neighbourhood, region and two-image operations, and the process dispatcher ==============

public:
  // ---- noise, jitter, mosaic -----------------------------------------------------------------

  // Moves each pixel's HSV value by a random amount scaled by amount/255 (amount 0 gives False).
  // 8 bits: now and then an index takes that of a random pixel to the right and below.
  LongBool Noise_TBitmap(TBitmap* aBmp, int32_t amount, const TRect* pPrcMinMax = nullptr,
                         TList* aInspectRoisList = nullptr);
  LongBool Noise_TBitmap8(TBitmap* aBmp, int32_t amount);
  LongBool Noise_TBitmap24(TBitmap* aBmp, int32_t amount);
  LongBool Noise_TBitmap32(TBitmap* aBmp, int32_t amount);
  LongBool Noise_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int32_t amount);
  LongBool Noise_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int32_t amount);
  LongBool Noise_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int32_t amount);

  // A jitter: each pixel, in scan order and in place, takes the colour of a random pixel up to
  // shiftPxls/255 of half the image away (clamped to the image).
  LongBool Pixelize_TBitmap(TBitmap* aBmp, int32_t shiftPxls, const TRect* pPrcMinMax = nullptr,
                            TList* aInspectRoisList = nullptr);
  LongBool Pixelize_TBitmap8(TBitmap* aBmp, int32_t shiftPxls);
  LongBool Pixelize_TBitmap24(TBitmap* aBmp, int32_t shiftPxls);
  LongBool Pixelize_TBitmap32(TBitmap* aBmp, int32_t shiftPxls);
  LongBool Pixelize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               int32_t shiftPxls);
  LongBool Pixelize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               int32_t shiftPxls);
  LongBool Pixelize_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                              int32_t shiftPxls);

  // Every target pixel takes the source colour at the top-left corner of its tilePxls x tilePxls
  // tile (tiles cut short at the right and bottom). Whole image; a tile below 2 gives False.
  LongBool Mosaic_Scanline24(const TPConstBGR24sArray& oScanLines, TPConstBGR24sArray& nScanLines,
                             int32_t ImageWidth, int32_t ImageHeight, int32_t tilePxls);
  LongBool Mosaic_Scanline32(const TPConstBGR32sArray& oScanLines, TPConstBGR32sArray& nScanLines,
                             int32_t ImageWidth, int32_t ImageHeight, int32_t tilePxls);
  LongBool Mosaic_Scanlines8(const TPConstRGB8sArray& oScanLines, TPConstRGB8sArray& nScanLines,
                             int32_t ImageWidth, int32_t ImageHeight, int32_t tilePxls);
  // From oBmp into nBmp: both non-empty, of one size and one pixel format of 8, 24 or 32 bits.
  LongBool Mosaic_TBitmap0(TBitmap* oBmp, TBitmap* nBmp, int32_t tilePxls, const TRect* pPrcMinMax = nullptr);
  // In place, through a scratch copy.
  LongBool Mosaic_TBitmap(TBitmap* aBmp, int32_t tilePxls, const TRect* pPrcMinMax = nullptr,
                          TList* aInspectRoisList = nullptr);
  LongBool Mosaic_TBitmap8(TBitmap* aBmp, int32_t tilePxls);
  LongBool Mosaic_TBitmap24(TBitmap* aBmp, int32_t tilePxls);
  LongBool Mosaic_TBitmap32(TBitmap* aBmp, int32_t tilePxls);

  // ---- 3 x 3 boxes, mean and median, erosion and dilation ------------------------------------

  // In scan order and in place, every pixel at least one pixel inside the rectangle becomes
  // aFunc of its nine neighbours (rows y-1, y, y+1, each left to right). 8 bits: the indices.
  // The bitmap member takes the callback of each format; a missing one gives False.
  LongBool Box3x3_TBitmap(TBitmap* aBmp, const T3x3BGR24Func& aFunc24, const T3x3BGR32Func& aFunc32,
                          const T3x3IntFunc& aFunc8, const TRect* pPrcMinMax = nullptr,
                          TList* aInspectRoisList = nullptr);
  LongBool Box3x3_TBitmap8(TBitmap* aBmp, const T3x3IntFunc& aFunc);
  LongBool Box3x3_TBitmap24(TBitmap* aBmp, const T3x3BGR24Func& aFunc);
  LongBool Box3x3_TBitmap32(TBitmap* aBmp, const T3x3BGR32Func& aFunc);
  LongBool Box3x3_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                             const T3x3BGR24Func& aFunc);
  LongBool Box3x3_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                             const T3x3BGR32Func& aFunc);
  LongBool Box3x3_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                            const T3x3IntFunc& aFunc);

  // From aScanLines into nScanLines: each channel of every pixel with radius+1 <= x <= width-radius-1
  // and radius+1 <= y <= height-radius-1 (and inside the active rectangle) becomes the window's
  // rounded mean, median (the value where the running count reaches half the window, at least 1),
  // minimum or maximum over the (2 radius + 1)^2 window. A radius reaching half the smaller side
  // becomes min(width, height) div 2; a radius below 1 or an unknown mode gives False. Both arrays
  // describe images of the same size; the 32-bit member keeps the target's fourth bytes.
  LongBool MeanMedian_Scanline24(const TPConstBGR24sArray& aScanLines, TPConstBGR24sArray& nScanLines,
                                 int32_t ImageWidth, int32_t ImageHeight, TMeanMedianMode aMode, int32_t aRadius);
  LongBool MeanMedian_Scanline32(const TPConstBGR32sArray& aScanLines, TPConstBGR32sArray& nScanLines,
                                 int32_t ImageWidth, int32_t ImageHeight, TMeanMedianMode aMode, int32_t aRadius);
  // From aBmp into nBmp, both non-empty, of one size and format. 8 bits are not processed (False).
  LongBool MeanMedian_TBitmap(TBitmap* aBmp, TBitmap* nBmp, TMeanMedianMode aMode, int32_t aRadius,
                              const TRect* pPrcMinMax = nullptr);
  LongBool MeanMedian_TBitmap8(TBitmap* aBmp, TBitmap* nBmp, TMeanMedianMode aMode, int32_t aRadius);
  LongBool MeanMedian_TBitmap24(TBitmap* aBmp, TBitmap* nBmp, TMeanMedianMode aMode, int32_t aRadius);
  LongBool MeanMedian_TBitmap32(TBitmap* aBmp, TBitmap* nBmp, TMeanMedianMode aMode, int32_t aRadius);
  // A 3 x 3 median through Box3x3 whatever the radius: the fifth of the nine sorted values, per
  // channel for 24 bits, of the indices for 8 bits. 32 bits: each pixel becomes the zero pixel.
  LongBool MeanMedian_FilterBox_TBitmap(TBitmap* aBmp, int32_t aRadius, const TRect* pPrcMinMax = nullptr,
                                        TList* aInspectRoisList = nullptr);

  // aCount passes (at least 1) of the bitwise OR (dilation) or AND (erosion) of each pixel's 3 x 3
  // neighbourhood, channel by channel. A pass shifts its results one pixel down and right into
  // place, so the rectangle's top row and left column hold the results of the windows one pixel
  // down and right, and its bottom row and right column the pixels one row up and one column left.
  LongBool Dilation_TBitmap(TBitmap* aBmp, int32_t aCount, const TRect* pPrcMinMax = nullptr,
                            TList* aInspectRoisList = nullptr);
  LongBool Dilation_TBitmap8(TBitmap* aBmp, int32_t aCount);
  LongBool Dilation_TBitmap24(TBitmap* aBmp, int32_t aCount);
  LongBool Dilation_TBitmap32(TBitmap* aBmp, int32_t aCount);
  LongBool Dilation_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               int32_t aCount);
  LongBool Dilation_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               int32_t aCount);
  LongBool Dilation_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                              int32_t aCount);
  LongBool Erosion_TBitmap(TBitmap* aBmp, int32_t aCount, const TRect* pPrcMinMax = nullptr,
                           TList* aInspectRoisList = nullptr);
  LongBool Erosion_TBitmap8(TBitmap* aBmp, int32_t aCount);
  LongBool Erosion_TBitmap24(TBitmap* aBmp, int32_t aCount);
  LongBool Erosion_TBitmap32(TBitmap* aBmp, int32_t aCount);
  LongBool Erosion_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                              int32_t aCount);
  LongBool Erosion_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                              int32_t aCount);
  LongBool Erosion_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                             int32_t aCount);

  // ---- blur and smoothing --------------------------------------------------------------------

  // In place, in scan order: each channel becomes (sum of the four pixels offset away diagonally)
  // shr 2; a corner off the image is taken from the mirrored row or column instead. An offset
  // below 1 gives False. 8 bits through a 24-bit copy.
  LongBool SplitBlur_TBitmap(TBitmap* aBmp, int32_t offset, const TRect* pPrcMinMax = nullptr,
                             TList* aInspectRoisList = nullptr);
  LongBool SplitBlur_TBitmap8(TBitmap* aBmp, int32_t offset);
  LongBool SplitBlur_TBitmap24(TBitmap* aBmp, int32_t offset);
  LongBool SplitBlur_TBitmap32(TBitmap* aBmp, int32_t offset);
  LongBool SplitBlur_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                int32_t offset);
  LongBool SplitBlur_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                int32_t offset);
  // SplitBlur with offsets 1, 2, ..., amount in turn (amount below 1 gives False).
  LongBool GaussianBlur(TBitmap* aBmp, int32_t amount, const TRect* pPrcMinMax = nullptr);
  LongBool GaussianBlur_TBitmap(TBitmap* aBmp, int32_t amount, const TRect* pPrcMinMax = nullptr,
                                TList* aInspectRoisList = nullptr);
  LongBool GaussianBlur_TBitmap8(TBitmap* aBmp, int32_t amount);
  LongBool GaussianBlur_TBitmap24(TBitmap* aBmp, int32_t amount);
  LongBool GaussianBlur_TBitmap32(TBitmap* aBmp, int32_t amount);
  LongBool GaussianBlur_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   int32_t amount);
  LongBool GaussianBlur_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   int32_t amount);

  // Row by row: a 3 x 3 mean in place, then the row's colour profile is fitted by a least-squares
  // polyline (tolerance the largest of the three) and the pixels between fitted vertices are
  // interpolated linearly. All tolerances 0 gives False. 8 bits through a 24-bit copy.
  LongBool RGBSmooth_TBitmap(TBitmap* aBmp, int32_t aTolRGB, const TRect* pPrcMinMax = nullptr,
                             TList* aInspectRoisList = nullptr);
  LongBool RGBSmooth_TBitmap8(TBitmap* aBmp, int32_t aTolR, int32_t aTolG, int32_t aTolB);
  LongBool RGBSmooth_TBitmap24(TBitmap* aBmp, int32_t aTolR, int32_t aTolG, int32_t aTolB);
  LongBool RGBSmooth_TBitmap32(TBitmap* aBmp, int32_t aTolR, int32_t aTolG, int32_t aTolB);
  LongBool RGBSmooth_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                int32_t aTolR, int32_t aTolG, int32_t aTolB);
  LongBool RGBSmooth_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                int32_t aTolR, int32_t aTolG, int32_t aTolB);

  // ---- regions ------------------------------------------------------------------------------

  // Areas of clrHole not 4-connected to the image border become clrFill. The image's first and
  // last columns (over the rectangle's rows) and rows (over its columns) are painted clrHole first
  // and stay so. False when no row of the rectangle starts or ends with clrHole. 8 bits: the
  // indices the canvas picks for the two colours.
  LongBool FillHole_TBitmap(TBitmap* aBmp, TColor clrHole, TColor clrFill, const TRect* pPrcMinMax = nullptr,
                            TList* aInspectRoisList = nullptr);
  LongBool FillHole_TBitmap8(TBitmap* aBmp, TColor clrHole, TColor clrFill);
  LongBool FillHole_TBitmap24(TBitmap* aBmp, TColor clrHole, TColor clrFill);
  LongBool FillHole_TBitmap32(TBitmap* aBmp, TColor clrHole, TColor clrFill);
  LongBool FillHole_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               TColor clrHole, TColor clrFill);
  LongBool FillHole_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               TColor clrHole, TColor clrFill);
  LongBool FillHole_Scanlines8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                               uint8_t idxHole, uint8_t idxFill);

  // Region growing: every 4-connected area of colours within the tolerances (each at least 10)
  // of its seed becomes one segment of its mean colour; segments of close colours are merged and
  // aColorNum (from 0) counts the colours that remain. Pixels of the active rectangle take their
  // segment's colour. 24 and 32 bits only.
  LongBool ColorSegment_TBitmap(TBitmap* aBmp, int32_t tolR, int32_t tolG, int32_t tolB, int32_t& aColorNum,
                                TColorSegmentMode aClrSegMode, const TRect* pPrcMinMax = nullptr,
                                TList* aInspectRoisList = nullptr);
  LongBool ColorSegment_TBitmap24(TBitmap* aBmp, int32_t tolR, int32_t tolG, int32_t tolB, int32_t& aColorNum,
                                  TColorSegmentMode aClrSegMode);
  LongBool ColorSegment_TBitmap32(TBitmap* aBmp, int32_t tolR, int32_t tolG, int32_t tolB, int32_t& aColorNum,
                                  TColorSegmentMode aClrSegMode);
  LongBool ColorSegment_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   int32_t tolR, int32_t tolG, int32_t tolB, int32_t& aColorNum,
                                   TColorSegmentMode aClrSegMode);
  LongBool ColorSegment_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   int32_t tolR, int32_t tolG, int32_t tolB, int32_t& aColorNum,
                                   TColorSegmentMode aClrSegMode);

  // The convex hulls of the blobs (8-connected areas not of aInvalidClr) whose walk records more
  // than 100 boundary points; visited pixels are painted aInvalidClr. pValidRect cuts the search
  // (an empty cut gives False). 8 bits are not processed (False).
  LongBool GetContours_TBitmap(TBitmap* aBmp, TList* aContours, TColor aInvalidClr,
                               const TRect* pValidRect = nullptr);
  LongBool GetContours_TBitmap8(TBitmap* aBmp, TList* aContours, TColor aInvalidClr, const TRect* pValidRect);
  LongBool GetContours_TBitmap24(TBitmap* aBmp, TList* aContours, TColor aInvalidClr, const TRect* pValidRect);
  LongBool GetContours_TBitmap32(TBitmap* aBmp, TList* aContours, TColor aInvalidClr, const TRect* pValidRect);
  LongBool GetContours_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                  TList* aContours, TColor aInvalidClr, const TRect* pValidRect);
  LongBool GetContours_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                  TList* aContours, TColor aInvalidClr, const TRect* pValidRect);
  // Frees the contours (TDynFPoints*) GetContours put in a list and empties it.
  static void ClearContours(TList* aContours);

  // ---- two images -----------------------------------------------------------------------------

  // Destination pixels inside the image (cut by pValidRect; an empty cut gives False) combined
  // with the source's channel by channel; with pRGBTol the merge compares within tolerances.
  // Both images present and of one size.
  LongBool LogicMerge_Scanline24(const TPConstBGR24sArray& srcScanLines, TPConstBGR24sArray& dstScanLines,
                                 int32_t ImageWidth, int32_t ImageHeight, TLogicMode aMethod,
                                 const TRect* pValidRect, const TBGR24* pRGBTol);
  LongBool LogicMerge_Scanline32(const TPConstBGR32sArray& srcScanLines, TPConstBGR32sArray& dstScanLines,
                                 int32_t ImageWidth, int32_t ImageHeight, TLogicMode aMethod,
                                 const TRect* pValidRect, const TBGR24* pRGBTol);
  LongBool LogicMerge_Scanline8(const TPConstRGB8sArray& srcScanLines, TPConstRGB8sArray& dstScanLines,
                                int32_t ImageWidth, int32_t ImageHeight, TLogicMode aMethod,
                                const TRect* pValidRect, const TBGR24* pRGBTol);
  // Into dstBmp; both non-empty, of one size and format (8, 24 or 32 bits).
  LongBool LogicMerge_TBitmap(TBitmap* srcBmp, TBitmap* dstBmp, TLogicMode aMethod,
                              const TRect* pValidRect = nullptr, TList* aInspectRoisList = nullptr,
                              const TBGR24* pRGBTol = nullptr);
  // Into nBmp, which becomes a copy of dstBmp first; dstBmp is not changed.
  LongBool LogicMerge_TBitmap01(TBitmap* srcBmp, TBitmap* dstBmp, TBitmap* nBmp, TLogicMode aMethod,
                                const TRect* pValidRect = nullptr, TList* aInspectRoisList = nullptr,
                                const TBGR24* pRGBTol = nullptr);

  // Counts the destination pixels with a channel more than its tolerance from the source's; those
  // take *pDifferenceRGB (or keep their colour, or, for 32 bits without the single-colour flag,
  // the ramp colour of their summed difference), the others *pBackRGB or black.
  LongBool Difference_Scanline24(const TPConstBGR24sArray& srcScanLines, TPConstBGR24sArray& dstScanLines,
                                 int32_t ImageWidth, int32_t ImageHeight, int64_t& aDifferPxls, int32_t tolR,
                                 int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB, const TBGR24* pBackRGB,
                                 const TRect* pValidRect);
  LongBool Difference_Scanline32(const TPConstBGR32sArray& srcScanLines, TPConstBGR32sArray& dstScanLines,
                                 int32_t ImageWidth, int32_t ImageHeight, int64_t& aDifferPxls, int32_t tolR,
                                 int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB, const TBGR24* pBackRGB,
                                 const TRect* pValidRect);
  // 8 bits: indices compared through the two colour tables; differing pixels take the
  // destination index nearest in gray to the difference colour (255 without one), the others the
  // one nearest the back colour (0 without one); 250 and 0 when the two come out equal.
  LongBool Difference_Scanline8(const TPConstRGB8sArray& srcScanLines, const TColorTable& srcTable,
                                TPConstRGB8sArray& dstScanLines, const TColorTable& dstTable, int32_t ImageWidth,
                                int32_t ImageHeight, int64_t& aDifferPxls, int32_t tolR, int32_t tolG,
                                int32_t tolB, const TBGR24* pDifferenceRGB, const TBGR24* pBackRGB,
                                const TRect* pValidRect);
  // Into dstBmp; both non-empty, of one size and format. The single-colour flag holds for the call.
  LongBool Difference_TBitmap(TBitmap* srcBmp, TBitmap* dstBmp, int64_t& aDifferPxls, int32_t tolR, int32_t tolG,
                              int32_t tolB, const TBGR24* pDifferenceRGB = nullptr,
                              const TBGR24* pBackRGB = nullptr, const TRect* pValidRect = nullptr,
                              TList* aInspectRoisList = nullptr, bool blAssignDiffPixelsInSingleColor = true);
  // Into nBmp, which becomes a copy of dstBmp first.
  LongBool Difference_TBitmap01(TBitmap* srcBmp, TBitmap* dstBmp, TBitmap* nBmp, int64_t& aDifferPxls,
                                int32_t tolR, int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB = nullptr,
                                const TBGR24* pBackRGB = nullptr, const TRect* pValidRect = nullptr,
                                TList* aInspectRoisList = nullptr, bool blAssignDiffPixelsInSingleColor = true);
  // Raw row buffers: row k of an image starts at Scan0 + k * RowBytes (a negative stride walks a
  // bottom-up buffer from its top row); bytes per pixel 1, 3 or 4, equal for both images, and
  // the sizes equal; |RowBytes| at least one row. An 8-bit buffer has no colour table and is read
  // as gray (index i stands for gray i). The bitmap of Difference_TBitmap_Scan0 is the source;
  // the buffer is the destination and is written.
  LongBool Difference_TBitmap_Scan0(TBitmap* srcBmp, uint8_t* dstScan0, int32_t dstWidth, int32_t dstHeight,
                                    int32_t dstRowBytes, int32_t dstBytesPerPixel, int64_t& aDifferPxls,
                                    int32_t tolR, int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB = nullptr,
                                    const TBGR24* pBackRGB = nullptr, const TRect* pValidRect = nullptr,
                                    bool blAssignDiffPixelsInSingleColor = true);
  LongBool Difference_Scan0_Scan0(const uint8_t* srcScan0, int32_t srcWidth, int32_t srcHeight, int32_t srcRowBytes,
                                  int32_t srcBytesPerPixel, uint8_t* dstScan0, int32_t dstWidth, int32_t dstHeight,
                                  int32_t dstRowBytes, int32_t dstBytesPerPixel, int64_t& aDifferPxls, int32_t tolR,
                                  int32_t tolG, int32_t tolB, const TBGR24* pDifferenceRGB = nullptr,
                                  const TBGR24* pBackRGB = nullptr, const TRect* pValidRect = nullptr,
                                  bool blAssignDiffPixelsInSingleColor = true);
  // diffRgbSum = |r1 - r2| + |g1 - g2| + |b1 - b2|; True when not 0.
  static bool DifferRgbSum(int32_t r1, int32_t r2, int32_t g1, int32_t g2, int32_t b1, int32_t b2,
                           int32_t& diffRgbSum);

  // ---- the process dispatcher and names --------------------------------------------------------

  // Runs one process on a bitmap of 1, 8, 24 or 32 bits, pValidMinMax the processing rectangle;
  // aBmp2 is the other image of ipDifference. True when an operation ran (ipRgbSegment: the
  // segmentation's result); ipNone and ipAlphaValue do nothing (False).
  LongBool ImageProcess0(TBitmap* aBmp, const TImageProcess& aImgPrc, TBitmap* aBmp2 = nullptr,
                         const TRect* pValidMinMax = nullptr);
  // The main mode's display name, then "-" and the sub-mode's name for the modes that have one.
  void GetImageEffectName(const TImageProcess& aImgPRc, String& aName) const;
  // How many parameters the process shows.
  int32_t VariableCount_TIImageProcess(const TImageProcess& aImgPrc) const;

private:
  // Op_TBitmap8 of a family processed via 24 bits: a 24-bit copy in RastTempBitmap, On24 on it,
  // then back to 8 bits and into aBmp. False when FEnable8To24BitProcess is off.
  LongBool Run_TBitmap8Via24(TBitmap* aBmp, const TOnBitmap& On24);
};

// The process's one raster processor, from the module's start step to its stop step.
extern TRastProcessor* RastProcessor;

// Builds the processor's lookup tables and scratch bitmap, then creates RastProcessor.
void StartRastProcess();
void StopRastProcess();

namespace detail {
// Which row loops the 3 x 3 and 5 x 5 medians, the window mean and the split blur run, so that
// each can be checked on any machine: 1 those of SSE2, 2 (the default) those of AVX2; a level the processor
// lacks falls to the one below. Every level gives the same bytes.
extern int32_t ProcessRowLevel;
// The highest of those levels this processor offers.
int32_t ProcessRowTopLevel();
}  // namespace detail
