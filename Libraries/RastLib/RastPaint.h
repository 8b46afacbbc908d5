// The raster painter: paints images into canvases through a view (and an optional image
// transform) by nearest neighbour, for 1-, 8-, 24- and 32-bit pixels, with or without alpha
// blending; fills bitmaps and rectangles, copies blocks and paints at whole-number scales.
//
// Pixel memory ("scan0") is described by the address of the first row in memory, the row stride
// in bytes, the bytes per pixel and a bottom-up flag; image row r of a bottom-up bitmap of height
// H is memory row H - 1 - r. 24-bit pixels are blue, green, red; 32-bit pixels blue, green, red,
// alpha; 8-bit pixels index a colour table; 1-bit pixels are packed eight to a byte, the most
// significant bit leftmost, 1 = white.
//
// Bad input (a nil pointer, an empty bitmap, a non-positive size or bytes-per-pixel, an
// unsupported pair of formats, an empty visible rectangle) paints nothing. Only the blend workers
// raise, for images wider than a row may be. The painter shares its tables and row arrays, so
// one paint runs at a time.
#pragma once

#include "RastLib/RastTypeDefine.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"
#include "Runtime/Types.h"

#include <cstdint>
#include <vector>

using TDWordArray = std::vector<uint32_t>;

// Entries of the shared column table: the widest visible box a paint maps.
inline constexpr int32_t PaintColumnTableSize = 5000001;

// The process-wide palette 8-bit images are expanded through before they are painted; filled
// with the grey ramp by the painter's start-up unless it was set before.
extern TColorTable RastDefaultColorTable;
extern bool RastDefaultColorTableSet;

class TAbstractRastPainter : public TOneInstance<TAbstractRastPainter> {
public:
  // Declared for derived painters and implemented by none: calling one raises EAbstractError.
  virtual void RastPainterProc(int32_t x);
  virtual bool RastPainterFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractRastPainter>;
  TAbstractRastPainter() = default;
};

class TRastPainter : public TAbstractRastPainter {
public:
  static TRastPainter* Create() { return CreateInstance<TRastPainter>(); }

  TPConstBGR32sArray FPImgLines32;
  TPConstBGR24sArray FPImgLines24;
  TPConstBGR24sArray FPAlphaLines24;
  TPConstRGB8sArray FPImgLines8;
  int32_t FLastRowBytes = -1;
  int32_t FLastXBytes = -1;
  int32_t FLastBytesPerPixel = -1;
  TDWordArray FIncRowBytesTable;
  TDWordArray FIncXBytesTable;
  bool FEnableQuickPaint = false;
  bool FMerge_View_Transform = true;
  bool FEnableCalibrateImage = false;
  TColorTable FActColorTable{};
  TColorTable FStoredActColorTable{};
  bool FIgnoreRgb32AlphaChannel = false;

  // Properties: read and write.
  bool& EnableQuickPaint() { return FEnableQuickPaint; }
  bool& Merge_View_Transform() { return FMerge_View_Transform; }
  bool& EnableCalibrateImage() { return FEnableCalibrateImage; }
  bool& IgnoreRgb32AlphaChannel() { return FIgnoreRgb32AlphaChannel; }

  // ---- colour tables ---------------------------------------------------------------------------

  void Assign_ActColorTable(const TColorTable& aClrTbl);
  // Palette entries (red, green, blue, flags) become table entries (blue, green, red, flags).
  void Assign_ActColorTable(const TMaxLogPalette& aPalette);
  void Store_ActColorTable();
  void ReStore_ActColorTable();
  // Releases the 8-bit, 24-bit and alpha row-pointer arrays.
  void ReturnMemory();

  // ---- fills -----------------------------------------------------------------------------------

  // A 1-byte pixel gets aColor as an index, wider pixels its blue, green, red bytes (and a zero
  // fourth byte). Without a rectangle the whole bitmap, row padding included; with one, its
  // corners ordered and clamped to the bitmap.
  void FillScan0(uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, TColor aColor,
                 int32_t cnvBytesPerPixel, const TRect* pFillRect);
  static void FillScan0_A(uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, TColor aColor,
                          int32_t cnvBytesPerPixel, const TRect* pFillRect);
  void FillScan0_TScan0Param(TBitmap* cnvBmp, const TScan0Param& cnvScan0Param, TColor aColor,
                             const TRect* pFillRect);
  // Every bit 1 for a colour other than 0; with a rectangle only the bits of its columns change.
  void FillScan0_1Bit(uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, TColor aColor,
                      const TRect* pFillRect);
  // 8-bit bitmaps take the palette index nearest to aColor. pframeClr is not used.
  void FillTBitmap(TBitmap* aBmp, TColor aColor, const TRect* pFillRect, const TColor* pframeClr);

  // ---- painting through a view -----------------------------------------------------------------
  // Writes only inside the view's canvas rectangle, the canvas and the image's canvas box; canvas
  // pixels whose image point lies outside the image keep their values. With a transform and
  // Merge_View_Transform the transform is folded into the view when that is exact; otherwise
  // every pixel goes through the transform.

  // 8-bit images are expanded through p8bitColorTable (nil: the active table) onto canvases of
  // 2 or more bytes per pixel, and copied as indices onto 1-byte canvases.
  void PaintScan0(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                  int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0,
                  int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel,
                  int32_t imgBytesPerPixel, LongBool cnvDIBUpWard, LongBool ImgDIBUpWard,
                  const TColorTable* p8bitColorTable);
  void PaintScan0_A(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* cnvBmp, TBitmap* imgBmp,
                    uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                    TPixelFormat cnvPxlFormat, const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth,
                    int32_t ImgHeight, TPixelFormat imgPxlFormat, int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel,
                    LongBool cnvDIBUpWard, LongBool ImgDIBUpWard);
  void PaintScan0_TScan0Param(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* cnvBmp,
                              TBitmap* imgBmp, const TScan0Param& cnvScan0Param, const TScan0Param& imgScan0Param);
  void PaintTBitmap(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* CnvBmp, TBitmap* ImgBmp);
  void PaintScan0_1Bit(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                       int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, int32_t CnvBytesPerPixel,
                       const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                       LongBool cnvDIBUpWard, LongBool ImgDIBUpWard);
  // An 8-bit image through ImgColorTable onto a canvas of 3 or 4 bytes per pixel.
  void PaintScan0_TColorTable(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                              int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0,
                              int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel,
                              LongBool cnvDIBUpWard, LongBool ImgDIBUpWard, const TColorTable& ImgColorTable);
  void PaintScan0_B(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* cnvBmp,
                    const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                    int32_t imgBytesPerPixel, LongBool ImgDIBUpWard);
  // Whole-number scale: n > 0 enlarges each image pixel to n x n, n < 0 takes every |n|-th pixel,
  // 0 chooses. getView receives a view fitted to the painted image and canvas rectangles.
  void PaintScan0_Scale(int32_t scaleImgDivCnv, TRastView& getView, uint8_t* CnvScan0, int32_t cnvRowBytes,
                        int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0, int32_t ImgRowBytes,
                        int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel,
                        LongBool cnvDIBUpWard, LongBool ImgDIBUpWard, const TColorTable* p8bitColorTable);
  void PaintRGB8_TBitmap(const TRastView& aView, TBitmap* CnvBmp, TBitmap* ImgBmp);
  // A 24-bit to 24-bit paint through the view.
  void PaintBGR24_TBitmap(const TRastView& aView, TBitmap* CnvBmp, TBitmap* ImgBmp);

  // ---- alpha blending --------------------------------------------------------------------------
  // Each colour byte becomes T[source][a] + T[canvas][255 - a] (T the product table). a is the
  // global alpha (255 when nil) times the blue byte of the alpha memory at the same image point
  // when given; pixels of the transparent colour are not painted. Raise for images wider than a
  // row may be, and for alpha memory of another size than the image.

  void PaintScan0_AlphaBlend_24Bit(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                                   int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0,
                                   int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                                   const uint8_t* AlphaScan0, int32_t AlphaRowBytes, int32_t AlphaWidth,
                                   int32_t AlphaHeight, const uint8_t* pImgAlpha, const TColor* pTransparentColor,
                                   int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel, int32_t alphaBytesPerPixel,
                                   LongBool cnvDIBUpward, LongBool imgDIBUpward, const TColorTable* pImgColorTable);
  // The source's own fourth byte, limited by *pSetAlphaValue when given. Unrotated, unmirrored
  // views without a transform only.
  void PaintScan0_AlphaBlend_32Bit(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                                   int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0,
                                   int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel,
                                   int32_t imgBytesPerPixel, LongBool cnvDIBUpward, LongBool imgDIBUpward,
                                   const TColorTable* pImgColorTable, const uint8_t* pSetAlphaValue);
  // An absent alpha value counts as 100.
  void PaintScan0_AlphaBlend(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                             int32_t CnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0,
                             int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel,
                             int32_t imgBytesPerPixel, LongBool cnvDIBUpWard, LongBool ImgDIBUpWard,
                             const uint8_t* pAlphaValue, const TColorTable* p8bitColorTable);
  void PaintScan0_AlphaBlend(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* cnvBmp,
                             const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                             int32_t imgBytesPerPixel, LongBool ImgDIBUpWard, const uint8_t* pAlphaValue,
                             const TColorTable* p8bitColorTable);
  void PaintTBitmap_AlphaBlend(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* CnvBmp,
                               TBitmap* ImgBmp, TBitmap* AlphaBmp, const uint8_t* pSetAndIgnore32BitAlphaValue,
                               const TColor* pTransparentColor);

  // ---- block copies ----------------------------------------------------------------------------
  // The block is clipped to both bitmaps; what falls outside either is not copied.

  void BitBltScan0(uint8_t* CnvScan0, int32_t cnvX, int32_t cnvY, int32_t aWidth, int32_t aHeight,
                   const uint8_t* ImgScan0, int32_t srcX, int32_t srcY, TRasPaintMode aPaintMode,
                   int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel, int32_t cnvRowBytes, int32_t CnvWidth,
                   int32_t CnvHeight, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                   LongBool cnvDIBUpWard, LongBool ImgDIBUpWard, const TColor* PTransparentColor,
                   const uint8_t* PTransp8BitIndex, const uint8_t* pAlphaValue);
  void BitBltScan0_1Bit(uint8_t* CnvScan0, int32_t cnvX, int32_t cnvY, int32_t aWidth, int32_t aHeight,
                        const uint8_t* ImgScan0, int32_t srcX, int32_t srcY, int32_t cnvRowBytes, int32_t CnvWidth,
                        int32_t CnvHeight, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                        LongBool cnvDIBUpWard, LongBool ImgDIBUpWard);
  void BitBltTBitmap(TBitmap* CnvBmp, int32_t cnvX, int32_t cnvY, int32_t aWidth, int32_t aHeight, TBitmap* ImgBmp,
                     int32_t srcX, int32_t srcY, TRasPaintMode aPaintMode, const TColor* PTransparentColor);
  void BitBltTBitmap_AlphaBlend(TBitmap* CnvBmp, int32_t cnvX, int32_t cnvY, int32_t aWidth, int32_t aHeight,
                                TBitmap* ImgBmp, int32_t srcX, int32_t srcY, uint8_t aAlphaValue,
                                const TColor* PTransparentColor);

  // ---- colour pickers --------------------------------------------------------------------------
  // Each first fills the bitmap with the background's colour bits, paints only 24- and 32-bit
  // bitmaps and returns false.

  // The wheel of radius min(width, height) div 2 - borderSize: hue by angle, saturation by
  // distance from the centre, value ValueLevel. Only the square of the smaller side is painted.
  bool Paint_HueSaturationCircle(TBitmap* aBmp, uint8_t ValueLevel, TColor BackgroundColor, int32_t borderSize);
  // Column x gets red, green, blue = the low 8 bits of Round(x * ratio).
  bool Paint_RGBGradient(TBitmap* aBmp, double ratioR, double ratioG, double ratioB, TColor BackgroundColor);
  // Columns 0..255 sweep hue (0..360), saturation or value; the rest keep the background.
  bool Paint_HSVGradient(TBitmap* aBmp, THSVMode aHSV, uint16_t aHue, uint8_t aSaturation, uint8_t aValue,
                         TColor BackgroundColor);

  // ---- canvas drawing, rulers and down-sized copies --------------------------------------------
  // The alpha and begin/end-scene arguments are accepted for callers and change nothing. A nil
  // canvas or bitmap draws nothing.

  // Square cells of aGridPxlW pixels from the top-left corner, outlined in black and filled in
  // turn with dark red, blue and green so that neighbours differ. False when nothing was drawn.
  bool Paint_RGBGrid(TBitmap* aBmp, int32_t aGridPxlW, bool blDoBeginEndScene);
  // Draws frBmp with its top-left corner at the canvas origin.
  void CanvasDraw(TCanvas* toCanvas, const TBitmap* frBmp);
  // The text with its top-left corner at atXY (rounded). With pAtClr the brush takes that colour
  // for the call, and a solid brush fills the text's cell behind it.
  void Paint_Text(TCanvas* aCanvas, TPointF atXY, const String& sText, const TColor* pAtClr, bool blBeginEndScene);
  // The rectangle in exclusive-or (drawing it twice restores the canvas) with a pen of
  // Round(aThickness) pixels, and sText at its top-left corner.
  void Paint_CanvasRect(TCanvas* aCanvas, const TRect& cnvMinMax, TColor aClr, const String& sText,
                        float aThickness, uint8_t aAlpha, bool blBeginEndScene);
  // Rulers along the bottom (X) and the left (Y) edge, aRulerPixelW pixels thick, ticked in
  // aDisplayUnit for a canvas showing aRes_Mm_Pxl millimetres per image pixel at the given
  // scale; the values start at the given millimetres at the canvas's left and bottom edges.
  void PaintXYRulers(double aRasView_ScaleCanvasDivReal, double aRes_Mm_Pxl, double aRulerStartX_mm,
                     double aRulerStartY_mm, TCanvas* aCanvas, int32_t aCanvasW, int32_t aCanvasH,
                     int32_t aRulerPixelW, int32_t aRulerPixelH, TColor aRulerColor, uint8_t aRulerAlpha,
                     TValueUnit aDisplayUnit, TAxisTypes rulersVisible, float aFontSize,
                     bool aDoCanvasBeginEndScene);
  // The same at scale 1.
  void PaintXYRulers_Vect(double aRes_Mm_Pxl, double aRulerStartX_mm, double aRulerStartY_mm, TCanvas* aCanvas,
                          int32_t aCanvasW, int32_t aCanvasH, int32_t aRulerPixelW, int32_t aRulerPixelH,
                          TColor aRulerColor, uint8_t aRulerAlpha, TValueUnit aDisplayUnit,
                          TAxisTypes rulersVisible, float aFontSize, bool aDoCanvasBeginEndScene);
  // A 50-pixel-thick ruler from the image point rulerStartImgXY rightwards (axsX) or upwards
  // (axsY), a whole number of major steps long: rulerLength_mm (0: a third of the canvas) comes
  // back rounded to them, getFloatingRulerCnvMinMax receives the ruler's canvas rectangle.
  void PaintFloatingRuler(const TRastView& aView, TPoint& rulerStartImgXY, double aRes_Mm_Pxl,
                          double& rulerLength_mm, TRect& getFloatingRulerCnvMinMax, TCanvas* aCanvas,
                          int32_t aCanvasW, int32_t aCanvasH, TValueUnit aDisplayUnit, TAxisType rulerDirection,
                          TColor aRulerClr, uint8_t aRulerAlpha, float aFontSize, bool doBeginEndScene);
  // aFloatingRulerLengthMm when positive, else a third of the canvas width (X) or height (Y) in
  // millimetres; 1 for another direction.
  double Get_FloatingRulerLength(const TRastView& aView, TAxisType rulerDir, int32_t aCanvasW, int32_t aCanvasH,
                                 double mmPerPxlCnv, double aFloatingRulerLengthMm);
  // The whole image fitted into dnSzBmp (first resized to dnSzBmpW x dnSzBmpH when both are
  // positive); the view used comes back in aDnSzImgView. False for an empty image or target.
  bool Get_DownSizedImage(TRastView& aDnSzImgView, TBitmap* dnSzBmp, TBitmap* imgBmp, int32_t dnSzBmpW,
                          int32_t dnSzBmpH);
  // The same dnSzBmpW wide and as high as keeps the image's aspect (at least 1 pixel).
  bool Get_DownSizedImageA(TRastView& aDnSzImgView, TBitmap* dnSzBmp, TBitmap* imgBmp, int32_t dnSzBmpW);

protected:
  friend class TOneInstance<TAbstractRastPainter>;
  TRastPainter() = default;
  void Init() override;
  void BeforeRelease() override;
};

// The process's one painter, from the module's start step to its stop step.
extern TRastPainter* RastPainter;

void StartRastPaint();
void StopRastPaint();
