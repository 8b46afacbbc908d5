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
};

// The process's one raster processor, from the module's start step to its stop step.
extern TRastProcessor* RastProcessor;

// Builds the processor's lookup tables and scratch bitmap, then creates RastProcessor.
void StartRastProcess();
void StopRastProcess();
