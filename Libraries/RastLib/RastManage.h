// The raster manager: the service layer under the other raster modules. It builds the row-pointer
// arrays through which pixel loops reach a bitmap, converts between the colour packings and the
// colour models (HSV, HSL, CMYK, web colours), computes histograms and thresholds, samples
// colours, manages palettes, colour tables and the palette text file, and allocates, aligns and
// mirrors raw row buffers. It keeps no image state: every operation works on what it is given.
//
// Conventions:
//  - TColor and integer colours are 0x00BBGGRR; -1 in an integer colour means "no pixel".
//  - Row-pointer arrays index the image top-down (element 0 = the top row). A bitmap's rows lie
//    bottom-up in memory, so its arrays are built "upward" from its lowest address.
//  - An absent bitmap, one without pixels (width or height below 1) and an unsupported pixel
//    format give a plain failure: False, outputs in their cleared state.
//  - Row arrays with fewer rows than the height asked for are refused, as are images wider than
//    MaxRowPixels; sums that can pass 32 bits are kept in 64.
//  - Buffer sizes are computed in 64 bits and capped at MaxRasterBufferBytes.
#pragma once

#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"

#include <cstdint>
#include <functional>
#include <string_view>

// ---- progress ----------------------------------------------------------------------------------

// Progress of a long operation: the last title and message (bytes of the system code page) and
// the percentage 0..100.
using TRastProgressProc = std::function<void(const AnsiString& aTitle, const AnsiString& aMsg, uint8_t aPercent)>;
// Empty unless the application sets it; the texts it was last given are remembered below.
extern TRastProgressProc RastProgressProc;
extern AnsiString RastProgressTitle;
extern AnsiString RastProgressMsg;
extern uint8_t RastProgressPercent;
// Reports cur of tot: 0 % when tot < 1, 100 % when cur = tot, otherwise the rounded share held
// within 1..100. A non-empty title or message replaces the remembered one. Nothing happens while
// RastProgressProc is empty.
void ReportRastProgress(const String& aTitle, const String& aMsg, int64_t cur, int64_t tot);

// ---- limits -------------------------------------------------------------------------------------

// Largest raw buffer the manager allocates (the toolkit's largest bitmap).
inline constexpr int64_t MaxRasterBufferBytes = MaxBitmapBytes;

// The palette file's first line.
inline constexpr std::string_view PaletteFileHeader = "Quendrick-Palette";

// 256 grays: entry i is (i, i, i, flags 0); filled by the module's start step.
extern TMaxLogPalette RastGrayPalette;

// Sub-mode ordinals chosen from a catalogue of image processes.
using TImageProcessSubModes = TEnumSet<uint8_t, 32>;

// ---- the manager -----------------------------------------------------------------------------

class TAbstractRastManager : public TOneInstance<TAbstractRastManager> {
public:
  // Declared for derived managers and implemented by none: calling one raises EAbstractError.
  virtual void RastManagerProc(int32_t x);
  virtual LongBool RastManagerFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractRastManager>;
  TAbstractRastManager() = default;
};

class TRastManager : public TAbstractRastManager {
public:
  // A logical palette with room for 256 entries: version, entry count, entries.
  using LogPal = TMaxLogPalette;

  static TRastManager* Create() { return CreateInstance<TRastManager>(); }

  int32_t mRastManager = 0;  // kept for callers; read by nothing here
  // The active processing rectangle (inclusive bounds), set only while GetHistogramTable runs.
  const TRect* FPActImageProcessMinMax = nullptr;

  // ---- row-pointer arrays ---------------------------------------------------------------------

  // Grows aScanLines to ImgHeight entries when shorter (never shrinks it) and points entry k at
  // row k from the top: rows are ImgRowBytes apart from ImgScan0, which is the bottom row when
  // ImgDIBUpWard. False for an absent ImgScan0 with rows to point at.
  LongBool CreateBGR24Scanlines(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard,
                                TPConstBGR24sArray& aScanLines) const;
  LongBool CreateBGR32Scanlines(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard,
                                TPConstBGR32sArray& aScanLines) const;
  LongBool CreateRGB8Scanlines(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard,
                               TPConstRGB8sArray& aScanLines) const;
  // Empties the array, then builds it over a bitmap of 24, 32 or 8 bits respectively.
  LongBool CreateBGR24Scanlines_TBitmap(TBitmap* aBmp, TPConstBGR24sArray& aScanLines) const;
  LongBool CreateBGR32Scanlines_TBitmap(TBitmap* aBmp, TPConstBGR32sArray& aScanLines) const;
  LongBool CreateRGB8Scanlines_TBitmap(TBitmap* aBmp, TPConstRGB8sArray& aScanLines) const;
  // Empty the array; the pixels are not touched.
  void FreeBGR24Scanlines(TPConstBGR24sArray& aScanLines) const;
  void FreeBGR32Scanlines(TPConstBGR32sArray& aScanLines) const;
  void FreeRGB8Scanlines(TPConstRGB8sArray& aScanLines) const;

  // Row scanY from the top of a buffer laid out as above; null and False outside 0..ImgHeight-1.
  LongBool GetOneScanLine_RGB8(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard,
                               int32_t scanY, PConstRGB8s& pScanLine) const;
  LongBool GetOneScanLine_TBGR24(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard,
                                 int32_t scanY, PConstBGR24s& pScanLine) const;
  LongBool GetOneScanLine_TBGR32(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard,
                                 int32_t scanY, PConstBGR32s& pScanLine) const;
  // Row scanY of an 8, 24 or 32-bit bitmap.
  LongBool GetOneScanLine_TBitmap(TBitmap* aBmp, int32_t scanY, uint8_t*& pScanLine) const;
  // The bottom row's address, the stride, the bits per pixel (1, 8, 24 or 32; other formats
  // fail) and upward = True. Outputs cleared first.
  LongBool GetTBitmapScan0Data(TBitmap* aBmp, uint8_t*& ImgScan0, int32_t& ImgRowBytes, int32_t& aBitsPerPixel,
                               LongBool& ImgDIBUpWard) const;
  LongBool GetTBitmapScan0Param(TBitmap* aBmp, TScan0Param& aScan0Param) const;

  // ---- pixel fetch ----------------------------------------------------------------------------

  // The pixel at (x, y) clamped into the image; a zero pixel when the array lacks the rows.
  TBGR24 GetRGB_Normal(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int32_t x,
                       int32_t y) const;
  TBGR32 GetRGB_Normal32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int32_t x,
                         int32_t y) const;
  uint8_t GetColorIndex(const TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight, int32_t x,
                        int32_t y) const;
  // The bilinear blend of the 2 x 2 block at (x, y) with fractional offsets of zero: the clamped
  // pixel (x, y) itself (the 32-bit result's fourth byte is 0).
  TBGR24 GetRGB_Interpolation(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                              int32_t x, int32_t y) const;
  TBGR32 GetRGB_Interpolation32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                int32_t x, int32_t y) const;

  // ---- colour packings ------------------------------------------------------------------------

  void RGBToTBGR24(uint8_t r, uint8_t g, uint8_t b, TBGR24& aBGR24) const { aBGR24 = TBGR24{b, g, r}; }
  // Fourth byte 255.
  void RGBToTBGR32(uint8_t r, uint8_t g, uint8_t b, TBGR32& aBGR32) const { aBGR32 = TBGR32{b, g, r, 255}; }
  void RGBToTColor(uint8_t r, uint8_t g, uint8_t b, TColor& aColor) const { aColor = RGBToColor(r, g, b); }
  void TColorToRGB(TColor aColor, uint8_t& aR, uint8_t& aG, uint8_t& aB) const {
    aR = ColorRed(aColor), aG = ColorGreen(aColor), aB = ColorBlue(aColor);
  }
  TBGR24 TColorToTBGR24(TColor aColor) const { return {ColorBlue(aColor), ColorGreen(aColor), ColorRed(aColor)}; }
  TBGR24 IntegerToTBGR24(int32_t aColor) const { return TColorToTBGR24(aColor); }
  // The fourth byte carries no value; it is 255.
  TBGR32 TColorToTBGR32(TColor aColor) const {
    return {ColorBlue(aColor), ColorGreen(aColor), ColorRed(aColor), 255};
  }
  TBGR32 IntegerToTBGR32(int32_t aColor) const { return TColorToTBGR32(aColor); }
  void TColorToTRGBQuad(TColor aColor, TBGR32& rgbquad) const { rgbquad = TColorToTBGR32(aColor); }
  // The 24-bit pixel's blue, green, red bytes read as one little-endian number.
  int32_t TColorToIntTBGR24(TColor aColor) const {
    return ((aColor & 0xFF) << 16) + (aColor & 0xFF00) + ((aColor >> 16) & 0xFF);
  }
  int32_t TBGR24ToInteger(const TBGR24& aBGR24) const { return RGBToColor(aBGR24.R, aBGR24.G, aBGR24.B); }
  TColor TBGR24ToTColor(const TBGR24& aBGR24) const { return TBGR24ToInteger(aBGR24); }
  // The fourth byte is dropped.
  int32_t TBGR32ToInteger(const TBGR32& aBGR32) const {
    return RGBToColor(aBGR32.rgbRed, aBGR32.rgbGreen, aBGR32.rgbBlue);
  }
  TColor TBGR32ToTColor(const TBGR32& aBGR32) const { return TBGR32ToInteger(aBGR32); }
  void TRGBQuadToTColor(const TBGR32& rgbquad, TColor& aColor) const { aColor = TBGR32ToInteger(rgbquad); }
  void TRGBQuadToTBGr24(const TBGR32& rgbquad, TBGR24& bgr24) const {
    bgr24 = TBGR24{rgbquad.rgbBlue, rgbquad.rgbGreen, rgbquad.rgbRed};
  }
  TBGR24 Average_TBGR24(const TBGR24& aClr, const TBGR24& bClr) const {
    return {uint8_t((aClr.B + bClr.B) >> 1), uint8_t((aClr.G + bClr.G) >> 1), uint8_t((aClr.R + bClr.R) >> 1)};
  }

  // ---- colour models --------------------------------------------------------------------------
  // Integer HSV: hue in whole degrees 0..359, saturation and value 0..255. HSL in Doubles 0..1.

  // V = the largest channel, then ColorRGB2HS.
  void ColorRGB2HSV(uint8_t R, uint8_t G, uint8_t B, uint16_t& H, uint8_t& S, uint8_t& V) const;
  // Hue and saturation for a given value V (the largest channel).
  void ColorRGB2HS(uint8_t R, uint8_t G, uint8_t B, uint16_t& H, uint8_t& S, uint8_t V) const;
  // A hue of 360 or more becomes 359.
  void Regular_HSV(uint16_t& h, uint8_t s, uint8_t v) const;
  // Hue 360 counts as 0; a hue above 360 gives black.
  void ColorHSV2RGB(uint16_t H, uint8_t S, uint8_t V, uint8_t& R, uint8_t& G, uint8_t& B) const;
  void ColorRGBtoHSL(uint8_t R, uint8_t G, uint8_t B, double& H, double& S, double& L) const;
  // Channels outside 0..255 (from values outside 0..1) are held at the nearer end.
  void ColorHSLtoRGB(double H, double S, double L, uint8_t& R, uint8_t& G, uint8_t& B) const;
  // HSL scaled to whole numbers: hue by HSLRange - 1, saturation and lightness by HSLRange
  // (240: hue 0..239, saturation and lightness 0..240).
  void ColorRGBtoHSLRange(uint8_t R, uint8_t G, uint8_t B, int32_t& H, int32_t& S, int32_t& L,
                          int32_t HSLRange) const;
  // The inverse; False (outputs untouched) for a range below 2, which has no hue scale.
  bool ColorHSLRangeToRGB(int32_t H, int32_t S, int32_t L, uint8_t& R, uint8_t& G, uint8_t& B,
                          int32_t HSLRange) const;
  void ColorRGB2CMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) const;
  void ColorCMYK2RGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b) const;
  // Moves the gray part common to c, m and y into black without passing 255.
  void ColorCMYKCorrect(uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) const;
  // The 216 web-safe colours: id = b6 * 36 + g6 * 6 + r6, each digit 0..5 (level digit * 51).
  void ColoreWebColorIdToRGB(uint8_t aID, uint8_t& r, uint8_t& g, uint8_t& b) const;
  void ColorRGBtoWebColorId(uint8_t R, uint8_t G, uint8_t B, uint8_t& aId) const;
  // Each channel to its web-safe level: (v div 48) * 3 * 0x11.
  void ColorRGb_WebSafeRGB(uint8_t& r, uint8_t& g, uint8_t& b) const;
  // Each channel plus (minus) the amount, held within 0..255.
  void ColorBrighten(uint8_t aR, uint8_t aG, uint8_t aB, int32_t incValue, uint8_t& nR, uint8_t& nG,
                     uint8_t& nB) const;
  void ColorDarken(uint8_t aR, uint8_t aG, uint8_t aB, int32_t decValue, uint8_t& nR, uint8_t& nG,
                   uint8_t& nB) const;
  void ColorBirghten_TColor(TColor aColor, int32_t incValue, TColor& nColor) const;
  void ColorDarken_TColor(TColor aColor, int32_t decValue, TColor& nColor) const;
  // Each of the three colour bytes becomes 255 minus itself; high byte 0.
  void ColorInvert(TColor aColor, TColor& nColor) const;
  // Round(0.299 r + 0.587 g + 0.114 b), the decimal weights taken exactly, halves to even.
  uint8_t ColorDensity(uint8_t r, uint8_t g, uint8_t b) const;
  // Reverses the bit order of a byte.
  void Swap_BitValue(uint8_t& byteValue) const;

  // ---- histograms ------------------------------------------------------------------------------
  // Red, green, blue and "RGB" (gray = (R + G + B) div 3) tables.

  // All 256 counters to 0 (aInitVal is not used).
  void Initial_THistogramTable(THistogramTable& HistogramTable, uint32_t aInitVal) const;
  // Zeroes the four tables and counts the active processing rectangle, or the whole image.
  LongBool GetHistogramTable_Scanline24(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                        int32_t ImageHeight, THistogramTable& TableR, THistogramTable& TableG,
                                        THistogramTable& TableB, THistogramTable& TableRGB) const;
  LongBool GetHistogramTable_Scanline32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                        int32_t ImageHeight, THistogramTable& TableR, THistogramTable& TableG,
                                        THistogramTable& TableB, THistogramTable& TableRGB) const;
  // Zeroes and counts R, G, B over the inclusive rectangle (bounds clamped into the image,
  // reversed bounds swapped). An absent array leaves the tables untouched.
  LongBool GetHistogramTable_Scanline24_Partial(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                int32_t ImageHeight, THistogramTable& TableR,
                                                THistogramTable& TableG, THistogramTable& TableB, int32_t frX,
                                                int32_t toX, int32_t frY, int32_t toY) const;
  // Adds (blAdd) or removes one count per pixel of the rectangle, as a sliding window does.
  LongBool UpdateHistogramTable_Scanline24(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                           int32_t ImageHeight, THistogramTable& TableR, THistogramTable& TableG,
                                           THistogramTable& TableB, int32_t frX, int32_t toX, int32_t frY,
                                           int32_t toY, bool blAdd) const;
  LongBool UpdateHistogramTable_Scanline32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                           int32_t ImageHeight, THistogramTable& TableR, THistogramTable& TableG,
                                           THistogramTable& TableB, int32_t frX, int32_t toX, int32_t frY,
                                           int32_t toY, bool blAdd) const;
  // The 256 entries of a colour table.
  LongBool GetHistogramTable_TColorTable(const TColorTable& aColorTable, THistogramTable& TableR,
                                         THistogramTable& TableG, THistogramTable& TableB,
                                         THistogramTable& TableRGB) const;
  // An 8-bit bitmap's colour-table entries (not its pixels).
  LongBool GetHistogramTable_TBitmap8(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                                      THistogramTable& TableB, THistogramTable& TableRGB) const;
  LongBool GetHistogramTable_TBitmap24(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                                       THistogramTable& TableB, THistogramTable& TableRGB) const;
  LongBool GetHistogramTable_TBitmap32(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                                       THistogramTable& TableB, THistogramTable& TableRGB) const;
  // Dispatches on 8, 24 and 32 bits with pPrcMinMax as the active rectangle for the call.
  LongBool GetHistogramTable(TBitmap* aBmp, THistogramTable& TableR, THistogramTable& TableG,
                             THistogramTable& TableB, THistogramTable& TableRGB, const TRect* pPrcMinMax);

  // Statistics of one table. Min and Max give 0 for an empty table, Median 1; Mean gives False.
  LongBool Min_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMin) const;
  LongBool Max_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMax) const;
  LongBool Mean_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMean) const;
  // The smallest index m in 1..255 whose running count reaches half the total.
  LongBool Median_THistogramTable(const THistogramTable& HistogramTable, uint8_t& aMedian) const;

  // ---- thresholds --------------------------------------------------------------------------------

  // The rounded mean index (32-bit float terms). False, Threashold untouched, for an empty table.
  LongBool Threashold_Average(const THistogramTable& HistogramTable, uint8_t& Threashold) const;
  // The iterative intermeans (isodata) threshold. Threashold is 255 and the result False when one
  // side of the split holds no count.
  LongBool Threashold_Bayes(const THistogramTable& HistogramTable, uint8_t& Threashold) const;
  // Threashold_Bayes of the gray table of the bitmap (inside pPrcMinMax when given).
  LongBool Threashold_Bayes1(TBitmap* aBmp, uint8_t& Threashold, const TRect* pPrcMinMax);

  // ---- colour sampling -------------------------------------------------------------------------

  // YGrid rows of XGrid integer colours around ImgCXY, starting at (max(0, cx - XGrid div 2),
  // max(0, cy - YGrid div 2)); cells off the image stay -1. 8, 24 and 32 bits.
  LongBool GetGridColors(TBitmap* aBmp, TPoint ImgCXY, int32_t XGrid, int32_t YGrid,
                         TGridIntColors& aGridColors) const;
  // Truncated means, minima and maxima of the cells that hold a colour; False when none does.
  LongBool GetGridAverageColor(const TGridIntColors& aGridColors, uint8_t& aR, uint8_t& aG, uint8_t& aB,
                               uint8_t& minR, uint8_t& minG, uint8_t& minB, uint8_t& maxR, uint8_t& maxG,
                               uint8_t& maxB) const;
  // One integer colour per pixel of row ImgY of an 8 or 24-bit bitmap; a 32-bit one gives True
  // with every entry -1.
  LongBool GetRowColors(TBitmap* aBmp, int32_t ImgY, TDynIntColors& aRowColors) const;
  // Pixels whose colour equals aColor as a whole 32-bit value (8 bits through the colour table);
  // a 32-bit bitmap gives True and 0.
  LongBool GetColorPixels(TBitmap* aBmp, TColor aColor, int32_t& aColorPxls) const;
  // The colour index the canvas picks for aColor in an 8-bit bitmap (found by setting and
  // restoring pixel (0, 0)); 0 for other bitmaps.
  uint8_t Get8bitColorIndex(TBitmap* aBmp, TColor aColor) const;

  // ---- palettes and colour tables --------------------------------------------------------------

  // The palette object of a logical palette (null when it is not a valid one).
  TPaletteHandle Create_Palette(const LogPal& aPal) const;
  // Version $300, 256 entries from the bitmap's colour table (black where it has none).
  LongBool GetPalette_TBitmap(TBitmap* aBmp, TMaxLogPalette& aPalette) const;
  // The colour table (aColorCount entries read, the rest black), every fourth byte then 255.
  LongBool GetTColorTable(TBitmap* aBmp, TColorTable& aColorTable, int32_t& aColorCount) const;
  // Through the canvas: the fourth bytes as read.
  LongBool GetTColorTable(const TCanvas& aCanvasHandle, TColorTable& aColorTable, int32_t& aColorCount) const;
  // Gives the bitmap a palette made of all 256 entries of aPalette (flags 0).
  void AssignPalette_TBitmap(TBitmap* aBmp, const TMaxLogPalette& aPalette) const;
  void AssignGrayLevePalette(TBitmap* aBmp) const;
  // The system palette becomes toBmp's palette (frBmp only names the device it is read through).
  void AssignPalette(TBitmap* frBmp, TBitmap* toBmp) const;
  void AssignSystemPalette(TBitmap* aBmp) const;
  // Colour-table entry aIndex (0..255) becomes aColor with fourth byte 255.
  void AssignPaletteColor(TBitmap* aBmp, int32_t aIndex, TColor aColor) const;
  // All 256 entries of an 8-bit bitmap's colour table (fourth bytes 0).
  void AssignPalette_TColorTable(TBitmap* aBmp, const TColorTable& aColorTable) const;

  // ---- the palette file ------------------------------------------------------------------------
  // Text lines: "Quendrick-Palette", the version, the entry count, then 256 lines "blue green red".

  // Writes all 256 entries through a temporary file renamed over fn, so fn is never left half
  // written. File errors raise EInOutError (fn as it was).
  LongBool SavePaletteFile(const String& fn, const TMaxLogPalette& aPalette) const;
  // False for a missing file, a file that is not a palette file or one with no entry; see
  // ReadPaletteText. A file that cannot be read raises EInOutError.
  LongBool LoadPaletteFile(const String& fn, TMaxLogPalette& aPalette) const;

  // ---- raw images and row buffers --------------------------------------------------------------

  // Frees what dib holds and makes it a w x h image: itRGB24 gets its buffer (stride 3w rounded
  // up to 4, zeroed); itRGBA32 is recorded as itRGB24 with its size and no buffer. False, dib
  // empty, for sizes below 1, a buffer beyond MaxRasterBufferBytes or 4 GiB, or no memory.
  bool CreateDIB(TImageRaw& dib, int32_t w, int32_t h, TImageType tp) const;
  // Frees the buffer and clears the pointer.
  void FreeDIB(TImageRaw& dib) const;
  // A buffer of strideBytes * aHeight bytes (uninitialised). False, pDIB null, for sizes below 1,
  // one beyond MaxRasterBufferBytes or no memory.
  bool NewDIB(uint8_t*& pDIB, int32_t strideBytes, int32_t aHeight) const;
  void FreeDIB(uint8_t*& pDIB, int32_t strideBytes, int32_t aHeight) const;

  // Stride: ceil(width / 8) at 1 bit per pixel, else width * (bits div 8), rounded up to 4 bytes
  // when blAlign4; the buffer then holds stride * height bytes (not cleared). False, stride 0,
  // for sizes below 1, a width above MaxRowPixels, a stride of no byte, a buffer beyond
  // MaxRasterBufferBytes or no memory.
  LongBool Allocate_Scanlines(TDynBytes& aScanlines, int32_t imageWidth, int32_t imageHeight, int32_t bitPerPixel,
                              int32_t& stride_BytesPerRow, bool blAlign4) const;
  // Copies an image of 8, 24 or 32 bits per pixel into a buffer whose rows are 4-byte aligned
  // (padding zeroed); alignedImagePixelWidth = aligned stride div bytes per pixel.
  LongBool Scanlines_Align4Bytes(const uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                                 int32_t imageHeight, int32_t BitPerPixel, TDynBytes& alignedScanlines,
                                 int32_t& alignedImagePixelWidth, int32_t& alignedStride_BytesPerRow) const;
  // Mirrors every row left to right: whole pixels are exchanged within the row's imageWidth
  // pixels; the channel order inside a pixel and the row's padding stay. 1, 2 and 4 bits per
  // pixel and whole bytes per pixel; False when the pixels do not fit the stride.
  LongBool Scanlines_FlipX(uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                           int32_t imageHeight, int32_t BitPerPixel) const;

  // ---- image processes and image effects ------------------------------------------------------
  // Lists are TLists of heap records (TImageProcess*, TImageEffect*, TRastSprite*) owned by the
  // list's owner through these operations; a bad index in a list or array does nothing.

  // Every field cleared, each of the six parameters the integer 0.
  void Initial_TImageProcess(TImageProcess& aImgPrc) const;
  // Cleared, named effname, a new empty thumbnail bitmap and no processes.
  void Initial_TImageEffect(TImageEffect& aImgEffect, const String& effname) const;
  // Cleared, named sName, with a new empty bitmap.
  void Initial_TRastSprite(TRastSprite& aRasSprite, const String& sName) const;
  void Clear_TImageProcess(TImageProcess& aImgPrc) const;
  void Clear_TDynImageProcesses(TDynImageProcesses& aImgPrcs) const;
  // Frees the thumbnail and clears the name and the processes.
  void Clear_TImageEffect(TImageEffect& aImgEffect) const;
  void Clear_TRastSprite(TRastSprite& aRasSprite) const;
  // Clear and dispose every record, then empty the list.
  void Clear_TImageProcessList(TList* aImgPrcLst) const;
  void Clear_TImageEffectList(TList* aImgEffectLst) const;
  void Clear_TRastSpriteList(TList* aRasSpriteLst) const;
  // Releases the bitmap's image (it becomes empty).
  void Clear_TBitmap(TBitmap* aBmp) const;
  void Assign_TImageProcess(const TImageProcess& frImgPrc, TImageProcess& toImgPrc) const;
  // toImgEff gets a new thumbnail (a copy of the source's when that has pixels; its old one is
  // freed) and copies of the processes.
  void Assign_TImageEffect(const TImageEffect& frImgEff, TImageEffect& toImgEff) const;
  void Add_TImageProcess(TDynImageProcesses& aImgPrcs, const TImageProcess& aImgPrc) const;
  // Appends a heap copy.
  void Add_TImageProcess1(TList* aImgPrcsLst, const TImageProcess& aImgPrc) const;
  // Removes entry aDelID, the later ones moving down.
  void Delete_TImageProcess(TDynImageProcesses& aImgPrcs, int32_t aDelID) const;
  void Delete_TImageProcess1(TList* aImgPrcLst, int32_t aDelID) const;
  void Del_TImageEffect(TList* aImgEffectLst, int32_t aDelId) const;
  // A new effect named effectName ("effect<count + 1>" when empty) with a new 24-bit thumbnail
  // bitmap and copies of the processes.
  void Add_TImageEffect0(TList* aImgEffectLst, const TDynImageProcesses& aImgPrcs, const String& effectName) const;
  void Add_TImageEffect1(TList* aImgEffectLst, const TImageEffect& aImgEffect) const;
  // The list takes the record itself (a heap record) and owns it from then on.
  void Add_TImageEffect2(TList* aImgEffectLst, PImageEffect pImgEffect) const;
  // The name of the sub-mode's enumeration value for the main mode, or of the main mode itself
  // ("ipInvert") when it has no sub-modes; an ordinal past the enumeration gives its number.
  void Get_TImageProcess_SubModeName(TImageProcessMode mainMode, uint8_t subMode, String& subName) const;
  // Offers the sub-modes of mainMode (those with an enumeration, but for ipFilterBox and
  // ipPixelFormat) in the single-choice list dialog under "Set <display name> Mode"; on a choice
  // subMode and subName are the chosen entry's index and name. Both start as 0 and empty; other
  // modes offer nothing.
  void Get_TImageProcess_SubMode(TImageProcessMode mainMode, uint8_t& subMode, String& subName) const;
  // Appends the catalogue of ready-made processes: the main modes in addMainModes (all when
  // empty), the filtered sub-modes in addSubModes (all when empty), addStates added to each.
  void Assign_TDynImageProcess_Default(TDynImageProcesses& aImgPrcs, TImageProcessModes addMainModes,
                                       TImageProcessSubModes addSubModes, bool blClearOld,
                                       TShapeStates addStates) const;
  // The same catalogue appended to a list as heap copies.
  void Assign_TImageProcessList_Default(TList* aImgPrcLst, TImageProcessModes addMainModes,
                                        TImageProcessSubModes addSubModes, bool blClearOld,
                                        TShapeStates addStates) const;
  void Add_TImageProcess2(TList* aImgPrcLst, TImageProcessModes addMainModes, TImageProcessSubModes addSubModes,
                          TShapeStates addStates) const;
  // The catalogue's entries of each main mode, in the order of addMainModes.
  void Add_TImageProcess_InOrder(TList* aImgPrcLst, const TDynImageProcessModes& addMainModes,
                                 TImageProcessSubModes addSubModes, TShapeStates addStates) const;

  // ---- bitmap conversions, row buffers to bitmaps, row-buffer transforms, thumbnails ----------
  // Conversions read their source and write only their target: the source is never changed, and
  // the shared scratch bitmaps are used only when they are not the caller's own bitmap.

  // toBmp becomes a full copy of frBmp (size, format, pixels, colour table).
  void CopyTBitmap(const TBitmap* frBmp, TBitmap* toBmp) const;
  // tarBmp becomes srcBmp's size in 24 (32) bits with srcBmp's colours drawn on it (a 32-bit
  // pixel from a source without a fourth byte gets 255). An empty source changes nothing.
  void ConvertTBitmap_To24bit(const TBitmap* srcBmp, TBitmap* tarBmp) const;
  void ConvertTBitmap_To32bit(const TBitmap* srcBmp, TBitmap* tarBmp) const;
  // In place; nothing when the bitmap already has that format.
  void ConvertTBitmap_To24bit01(TBitmap* aBmp) const;
  void ConvertTBitmap_To32bit01(TBitmap* aBmp) const;
  // Sizes aBmp to the image (keeping its format), fills it with colour 0 and paints the row
  // buffer onto it. ImgBytesPerPixel: 0 (1 bit per pixel), 1 (indices, shown through the
  // painter's active colour table on a 24 or 32-bit bitmap), 3 or 4. Bitmaps of other formats
  // than 8, 24 and 32 bits, and 8-bit ones given colour pixels, are painted in 24 bits and then
  // converted to their format. False for a missing buffer, a size below 1, a stride too short
  // for a row or another pixel size.
  LongBool ConvertScan0_ToTBitmap(const uint8_t* pImgScan0, int32_t ImgRowBytes, int32_t ImageWidth,
                                  int32_t ImageHeight, int32_t ImgBytesPerPixel, TBitmap* aBmp,
                                  LongBool ImgDIBUpWard) const;
  // The same at atBmpWidth pixels wide (height in proportion, at least 1); atBmpWidth below 1 or
  // equal to the image's width paints at full size. The view used goes to *pDnSzRastView.
  LongBool ConvertScan0_ToTBitmap(const uint8_t* pImgScan0, int32_t ImgRowBytes, int32_t ImageWidth,
                                  int32_t ImageHeight, int32_t ImgBytesPerPixel, int32_t atBmpWidth, TBitmap* aBmp,
                                  LongBool ImgDIBUpWard, TRastView* pDnSzRastView) const;
  // Width and height both powers of two of at least 2.
  bool IsPo2Bmp(const TBitmap* abmp) const;

  // Exchanges row j with row imageHeight-1-j over the whole stride.
  LongBool Scanlines_FlipY(uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                           int32_t imageHeight, int32_t BitPerPixel) const;
  // A new buffer (4-byte aligned rows, zeroed) that holds the image turned by rotateDegree about
  // its centre: its size is the extent of the turned image. For 8, 24 and 32 bits per pixel;
  // False, outputs cleared, for a missing buffer, sizes below 1, a stride too short for a row, or
  // no memory.
  LongBool Scanlines_Rotate(const uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                            int32_t imageHeight, int32_t BitPerPixel, double rotateDegree, TDynBytes& rotScanlines,
                            int32_t& rotStride_BytesPerRow, int32_t& rotimageWidth, int32_t& rotimageHeight,
                            LongBool rotImgDibUpWard, LongBool imgDibUpward) const;
  // The same scaled by scale (a positive finite number): Round(size * scale) + 1 pixels each way.
  LongBool Scanlines_Scale(const uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                           int32_t imageHeight, int32_t BitPerPixel, double scale, TDynBytes& scaleScanlines,
                           int32_t& scaleStride_BytesPerRow, int32_t& scaleimageWidth, int32_t& scaleimageHeight,
                           LongBool scaleImgDibUpWard, LongBool imgDibUpward) const;

  // ---- raw images ------------------------------------------------------------------------------

  // dib (freed first) becomes the bitmap as a raw image: 24 bits give itRGB24, 32 bits itRGBA32,
  // other formats are read as 24 bits. With AutoSizeInPo2 a bitmap whose sides are not powers of
  // two is first made so. abmp itself is never changed. False for an empty bitmap, a failed
  // resize or a raw image of 4 GiB or more.
  LongBool TBitmapToDIB(const TBitmap* abmp, TImageRaw& dib, bool AutoSizeInPo2) const;
  // An itRGBA32 raw image whose pixels are red, green, blue of aBmp (of any format; made a power
  // of two in size first as above) and alpha = the gray (channel mean) of aAlphaBmp's pixel, that
  // bitmap stretched to aBmp's size when they differ. Neither bitmap is changed.
  LongBool TBitmapToDIB(const TBitmap* aBmp, const TBitmap* aAlphaBmp, TImageRaw& dib, bool AutoSizeInPo2) const;
  // A packed buffer (new[]; FreeDIB releases it) of an 8-bit bitmap's gray levels (the red of each
  // pixel's colour-table entry, bottom row first) or of a 24-bit bitmap's rows as they lie in
  // memory. Other formats and empty bitmaps give null and False.
  LongBool TBitmapToDIB(const TBitmap* aBmp, uint8_t*& pDIB) const;
  // An itRGB24 raw image into abmp: 24 and 32-bit bitmaps keep their format (32-bit pixels get
  // the fourth byte 255), others become 24 bits. A raw image of another type shows "Image Fomate
  // must be RGB24" and gives False; so does (silently) one whose DataByte is too small for it.
  LongBool DIBToTBitmap(const TImageRaw& dib, TBitmap* abmp) const;
  // aBmp becomes aWidth x aHeight of aPxlBits (8, 16, 24 or 32) bits, row k from the top taken
  // from offset k * aWidth * (aPxlBits div 8) of the packed buffer.
  void DIBToTBitmap(const uint8_t* pDib, int32_t aWidth, int32_t aHeight, int32_t aPxlBits, TBitmap* aBmp) const;

  // ---- thumbnails ------------------------------------------------------------------------------

  // thumbBmp becomes thumbWidth x (*pAtThumbHeight, or the height in proportion, at least 1),
  // black, with the source's top-left block copied in and then the whole source painted over it
  // through a view that fits it in. The view goes to *pGetThumbSrcView. False for an empty
  // source, no thumbnail bitmap or a size below 1. Thumbnails of formats the painter does not
  // write become 24 bits.
  LongBool Get_ThumbImage(const TBitmap* srcBmp, int32_t thumbWidth, TBitmap* thumbBmp, TRastView* pGetThumbSrcView,
                          const int32_t* pAtThumbHeight) const;

protected:
  friend class TOneInstance<TAbstractRastManager>;
  TRastManager() = default;
  void Init() override;
};

// The palette file's text for a palette (all 256 entries, lines ended by CR LF).
AnsiString PaletteFileText(const TMaxLogPalette& aPalette);
// Reads palette-file text; survives any bytes. A first line other than the header (after an
// optional UTF-8 byte-order mark; UTF-16 text with its mark is read too) gives False. Lines 2
// and 3 give the version (kept at $300 when it is no number of 0..65535) and the entry count.
// Each further line whose first three integers are 0..255 is the next entry (blue, green, red;
// flags 0), up to 256; other lines are skipped. palNumEntries becomes the count the file states,
// limited to the entries read (the entries read when it states no count or 0). False, aPalette
// untouched, when no entry was read.
bool ReadPaletteText(std::string_view Text, TMaxLogPalette& aPalette);

// The process's one raster manager, from the module's start step to its stop step.
extern TRastManager* RastManager;

// Creates RastManager, then fills RastGrayPalette.
void StartRastManage();
void StopRastManage();

// ---- inline colour conversions (hot in pixel loops) -----------------------------------------------

namespace detail {
// Number * Numerator / Denominator rounded to nearest, halves away from zero, for the colour
// models' small operands (|Number * Numerator| below 2^30, 0 < Denominator below 2^29): 32-bit
// division, which costs far less than a 64-bit one in a pixel loop.
inline int32_t RastMulDiv(int32_t Number, int32_t Numerator, int32_t Denominator) {
  const int32_t p = Number * Numerator;
  const int32_t q = (2 * (p < 0 ? -p : p) + Denominator) / (2 * Denominator);
  return p < 0 ? -q : q;
}
}  // namespace detail

inline void TRastManager::ColorRGB2HS(uint8_t R, uint8_t G, uint8_t B, uint16_t& H, uint8_t& S, uint8_t V) const {
  const int32_t Mn = R < G ? (R < B ? R : B) : (G < B ? G : B);
  const int32_t Delta = int32_t(V) - Mn;
  int32_t s = V > 0 ? detail::RastMulDiv(Delta, 255, V) : 0;
  s = s < 0 ? 0 : (s > 255 ? 255 : s);
  S = uint8_t(s);
  int32_t h = 0;
  if (s != 0) {  // s > 0 implies Delta > 0
    if (R == V) h = detail::RastMulDiv(int32_t(G) - B, 60, Delta);
    else if (G == V) h = 120 + detail::RastMulDiv(int32_t(B) - R, 60, Delta);
    else if (B == V) h = 240 + detail::RastMulDiv(int32_t(R) - G, 60, Delta);
    if (h < 0) h += 360;
  }
  H = uint16_t(h);
}

inline void TRastManager::ColorRGB2HSV(uint8_t R, uint8_t G, uint8_t B, uint16_t& H, uint8_t& S, uint8_t& V) const {
  const uint8_t Mx = R > G ? (R > B ? R : B) : (G > B ? G : B);
  V = Mx;
  ColorRGB2HS(R, G, B, H, S, Mx);
}

inline uint8_t TRastManager::ColorDensity(uint8_t r, uint8_t g, uint8_t b) const {
  // 1000 times the weighted sum is an exact integer (at most 255,000); round it to thousands,
  // halves to even, without a branch that random pixels would mispredict.
  const uint32_t n = 299u * r + 587u * g + 114u * b;
  const uint32_t q = (n + 500) / 1000;  // halves up
  const uint32_t Tie = uint32_t(n % 1000 == 500);
  return uint8_t(q - (Tie & q & 1));  // a half that went up to an odd number goes back down
}
