// The raster transformer: changes the geometry of bitmaps. Nearest-neighbour stretching and
// resizing, cropping, flipping, rotation (in place, about a point, or into an enlarged canvas),
// canvas resizing with alignment, power-of-two sizes, mask extraction and grid-based warping
// with three generators of warp grids.
//
// Conventions:
//  - Every operation works on the pixels in their own format: a bitmap keeps its pixel format,
//    its colour table and the fourth (alpha) byte of 32-bit pixels; nothing is passed through a
//    24-bit copy that would lose them. Packed formats (1 and 4 bits) are worked on as 8-bit
//    indices and packed again with their own colour table.
//  - A result is built apart and replaces the target only when it is complete: a failure leaves
//    the target as it was (apart from a pixel format the operation says it takes first).
//  - Angles are degrees, counter-clockwise in the image as seen (rows grow downwards). Rotation
//    maps pixel centres: a target pixel's centre is turned back onto the source and takes the
//    pixel it falls in. A given centre (cx, cy) is the centre of that pixel; the default centre
//    is the middle of the image, so turning by 0 degrees changes nothing and four quarter turns
//    of a square image give it back.
//  - Warp grids are indexed [row][column]; each point is a displacement in pixels.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "RastLib/RastTypeDefine.h"
#include "Runtime/EnumSet.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysString.h"

#include <cstdint>

enum TFlip : uint8_t { flpX, flpY };
// Bit 0: mirror left to right; bit 1: mirror top to bottom.
using TFlips = TEnumSet<TFlip, 2>;

class TAbstractRastTransformer : public TOneInstance<TAbstractRastTransformer> {
protected:
  friend class TOneInstance<TAbstractRastTransformer>;
  TAbstractRastTransformer() = default;
};

class TRastTransformer : public TAbstractRastTransformer {
public:
  static TRastTransformer* Create() { return CreateInstance<TRastTransformer>(); }

  // The colour outside the turned image in BmpRotateExpand (0 = black).
  TColor FCanvasFillColor = 0;
  TColor& CanvasFillColor() { return FCanvasFillColor; }

  // ---- stretch and resize (nearest neighbour) ---------------------------------------------------
  // Target pixel (x, y) takes source pixel (Round(x * srcW / dstW), Round(y * srcH / dstH)), each
  // coordinate held inside the source.

  // dst takes src's pixel format (and an 8-bit source's colour table) and receives src stretched
  // into its own size. 8 and 24 bits; both bitmaps must have pixels; otherwise False.
  bool BmpStretch(TBitmap* src, TBitmap* dst);
  // src stretched into dest's size; dest keeps its pixel format (the colours converted to it when
  // the formats differ). Both must have pixels. False also when the stretch fails (dest as it was).
  bool BmpResizeEX(TBitmap* src, TBitmap* dest);
  bool BmpResize(TBitmap* src, TBitmap* dest);
  // nBmp becomes w x h in obmp's format and receives the stretch. False for an empty source, an
  // absent target, a size below 1 or a failed stretch (nBmp as it was). obmp and nBmp may be one.
  bool BmpResize(TBitmap* obmp, TBitmap* nBmp, int32_t w, int32_t h);
  // Size Round(Scale * width) x Round(Scale * height); False for Scale <= 0.
  bool BmpResize(TBitmap* obmp, TBitmap* nBmp, double Scale);
  // In place.
  bool BmpResize(TBitmap* aBmp, int32_t w, int32_t h);
  bool BmpResize(TBitmap* aBmp, double Scale);

  // Each side becomes the nearer of the two powers of two around it (ties go up, 1 stays 1) and
  // the bitmap is resized to that size. Nothing happens to an empty bitmap (False); False also
  // when the resize fails, the bitmap unchanged.
  bool RegularBitmap_PowerOf2(TBitmap* abmp);

  // ---- crop, flip, canvas -------------------------------------------------------------------------

  // Keeps the part of the rectangle (left, top, Width, Height) that lies inside the image; a
  // negative origin or size is cut like any other overhang. False (bitmap unchanged) for an empty
  // bitmap or when nothing of the rectangle is left.
  bool BmpCrop(TBitmap* abmp, int32_t left, int32_t top, int32_t Width, int32_t Height);
  // flpY: row r becomes row height-1-r; flpX: each row is mirrored. False for an empty set, an
  // empty bitmap or a width of 5,000,000 or more.
  bool BmpFlip(TBitmap* abmp, TFlips FlipXY);
  // nBmp becomes newWidth x newHeight in oBmp's format, filled with aBackColor, and receives the
  // whole source, unscaled, at the alignment's place (parts beyond the canvas are cut). False for
  // an empty source, an absent target or a size below 1.
  bool ResizeCanvas(TBitmap* oBmp, TBitmap* nBmp, int32_t newWidth, int32_t newHeight, TBmpAlign align,
                    TColor aBackColor);
  bool ResizeCanvas(TBitmap* oBmp, TBitmap* nBmp, int32_t newWidth, int32_t newHeight, TBmpAlign align);
  bool ResizeCanvas(TBitmap* oBmp, TBitmap* nBmp, int32_t newWidth, int32_t newHeight, TM2dAlign align,
                    TColor aBackColor);
  // dst keeps its size, takes src's format, is filled with aClrBackground and receives src at the
  // alignment's place. Both must have pixels.
  bool BmpCanvasResize(TBitmap* src, TBitmap* dst, TBmpAlign align, TColor aClrBackground);
  bool BmpCanvasResize(TBitmap* src, TBitmap* dst, TM2dAlign align, TColor aClrBackground);

  // maskBmp (created when absent; the caller owns it) becomes bmp's size and pixel format: white
  // where bmp's pixel is the background colour, black elsewhere. Indexed images compare colour
  // indices (the index the canvas picks for BackgroundColor); the others compare colours.
  // Nothing happens for an empty bitmap.
  void GetMaskBitmap(TBitmap* bmp, TColor BackgroundColor, TBitmap*& maskBmp);

  // ---- rotation -----------------------------------------------------------------------------------
  // 8, 24 and 32-bit images.

  // dst takes src's format (and colour table). When the angle is not within 1e-8 of 0 and both
  // have the same size: dst is filled with aClrBackground and receives src turned about pCXY (the
  // middle of the image when null). True when turned; otherwise False.
  bool BmpRotate(TBitmap* src, TBitmap* dst, double ccwRotateDegree, TColor aClrBackground, const TPoint* pCXY);
  // An angle of 0 or 360 copies the source into nBmp and gives False. Otherwise nBmp takes the
  // source's size and format and receives it turned about the centre of pixel CXY, black outside.
  bool BmpRotate(TBitmap* oBmp, TBitmap* nBmp, const TPoint& CXY, double rotDeg);
  // As above about the middle of the image; with AutoExpand the source is first centred on a
  // white canvas large enough for the turned image (same parity of each side, so the middle stays
  // on the same spot), which is then turned into nBmp. False when that canvas would be wider than
  // 4,999,999 pixels.
  bool BmpRotate(TBitmap* obmp, TBitmap* nBmp, double RotDeg, bool AutoExpand);
  // In place about the centre of pixel CXY, black outside.
  bool BmpRotate(TBitmap* aBmp, const TPoint& CXY, double rotDeg);
  // In place about the middle, background 0.
  bool BmpRotate(TBitmap* aBmp, double rotDeg);
  // nBmp becomes the bounding box of the turned source, filled with FCanvasFillColor outside the
  // image. 0 or 360 copies the source and gives False; False also for an empty source, an absent
  // target, the same bitmap on both sides or a source or box wider than 4,999,999 pixels.
  bool BmpRotateExpand(TBitmap* obmp, TBitmap* nBmp, double RotDeg);
  bool BmpRotateExpand(TBitmap* aBmp, double RotDeg);

  // ---- warping ------------------------------------------------------------------------------------
  // 8, 24 and 32-bit images. The target takes the source's size, format and colour table and is
  // filled with *pBackColor, or is a copy of the source when pBackColor is null.

  // Target pixel (x, y) takes source pixel (x + offset.X, y + offset.Y) of its own offset when
  // that lies inside. Every one of the first height rows of offsets must hold width entries.
  bool ImageWarp_TBitmap(TBitmap* oBmp, TBitmap* nBmp, const TDynDynPoints& aImageOffsets, const TColor* pBackColor);
  // Grid cell (i, j) covers the target pixels aGridXPixels * j .. + aGridXPixels - 1 by
  // aGridYPixels * i .. + aGridYPixels - 1; the displacement (dx, dy) is the bilinear blend of the
  // cell's four nodes, rounded, and the pixel takes source pixel (x - dx, y - dy) when inside.
  // The grid needs 2 rows of 2 nodes at least, all rows equally long, and positive cell sizes.
  bool ImageWarp01_TBitmap(TBitmap* oBmp, TBitmap* nBmp, const TDynDynPoints& aGridTable, int32_t aGridXPixels,
                           int32_t aGridYPixels, const TColor* pBackColor);
  // aGridNY + 1 rows of aGridNX + 1 random displacements up to aStrength of a cell; border nodes
  // move inwards only. Counts must be positive.
  bool CreateWarpGridTable_Random(TDynDynPoints& aGridTable, int32_t aGridNX, int32_t aGridNY, int32_t aImgWidth,
                                  int32_t aImgHeight, double aStrength);
  // Grids that pull the image into an ellipse or a diamond as wide and high as the image: the
  // nodes of each row spread evenly over the shape's chord, symmetric about the middle. Counts
  // must be at least 2.
  bool CreateWarpGridTable_Ellipse(TDynDynPoints& aGridTable, int32_t aGridNX, int32_t aGridNY, int32_t aImgWidth,
                                   int32_t aImgHeight);
  bool CreateWarpGridTable_Diamond(TDynDynPoints& aGridTable, int32_t aGridNX, int32_t aGridNY, int32_t aImgWidth,
                                   int32_t aImgHeight);

protected:
  friend class TOneInstance<TAbstractRastTransformer>;
  TRastTransformer() = default;
  void Init() override;
};

// The process's one transformer, from the module's start step to its stop step.
extern TRastTransformer* RastTransformer;

void StartRastTransform();
void StopRastTransform();
