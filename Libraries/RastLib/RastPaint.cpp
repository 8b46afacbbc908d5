/*
 * Paints an image pixel buffer onto a canvas pixel buffer through a view that can scale, turn and
 * mirror, optionally with an extra image transform, and fills canvas buffers or bitmaps with one
 * colour. Entry points check formats and buffer sizes, then PrepareMap builds a TPaintMap: the
 * clipped canvas box, the view's trigonometry and, when no transform remains, shared tables giving
 * the image column and row for each box column and row. PaintMapped picks a per-pixel writer from
 * the pair of pixel sizes and drives it through ForEachPixel, or through PaintTurned with
 * MapRowPoints for turned views. The module-level ColumnTable and RowTable are refilled by each
 * PrepareMap, so a map's table pointers hold only until the next one. 8-bit sources are coloured
 * through FActColorTable or a given table, and PaintScan0_Scale is a separate whole-number-scale
 * path with its own offset table.
 */
#include "RastLib/RastPaint.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastPaint_Map.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysExcept.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The shared painter, made by StartRastPaint and released by StopRastPaint.
TRastPainter* RastPainter = nullptr;
// A grey ramp filled once, by the first Init, and guarded by the flag below; every painter starts
// from it.
TColorTable RastDefaultColorTable{};
bool RastDefaultColorTableSet = false;

void TAbstractRastPainter::RastPainterProc(int32_t) { AbstractError(); }
bool TAbstractRastPainter::RastPainterFunc(int32_t) { AbstractError(); }

// The three line-pointer arrays start as 768 null pointers. Active and stored colour tables both
// start as the grey ramp, so restoring before any store yields the ramp.
void TRastPainter::Init() {
  TAbstractRastPainter::Init();
  SetUnitFileName(u"RastPaint");
  FPImgLines24.assign(768, nullptr);
  FPAlphaLines24.assign(768, nullptr);
  FPImgLines8.assign(768, nullptr);
  FEnableQuickPaint = false;
  FMerge_View_Transform = true;
  if (!RastDefaultColorTableSet) {
    // Entry i is blue, green and red all equal to i, with 0 in the reserved byte.
    for (int i = 0; i < 256; ++i) RastDefaultColorTable[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    RastDefaultColorTableSet = true;
  }
  FActColorTable = RastDefaultColorTable;
  FStoredActColorTable = FActColorTable;
}

// Swapping with an empty array frees the capacity, which clear would keep. The -1 values mark the
// cached sizes as unknown, so the next PaintScan0_Scale refills its offset table.
void TRastPainter::BeforeRelease() {
  TPConstBGR32sArray().swap(FPImgLines32);
  ReturnMemory();
  TDWordArray().swap(FIncRowBytesTable);
  TDWordArray().swap(FIncXBytesTable);
  FLastRowBytes = -1;
  FLastXBytes = -1;
  FLastBytesPerPixel = -1;
}

// ---- colour tables -----------------------------------------------------------------------------

void TRastPainter::Assign_ActColorTable(const TColorTable& aClrTbl) { FActColorTable = aClrTbl; }

// All 256 palette entries are converted regardless of palNumEntries. Red, green and blue are
// reordered into blue-green-red, and each entry's flags become its reserved byte.
void TRastPainter::Assign_ActColorTable(const TMaxLogPalette& aPalette) {
  for (size_t i = 0; i < 256; ++i) {
    const TPaletteEntry& E = aPalette.palPalEntry[i];
    FActColorTable[i] = {E.peBlue, E.peGreen, E.peRed, E.peFlags};
  }
}

// One level only: a second Store overwrites the first.
void TRastPainter::Store_ActColorTable() { FStoredActColorTable = FActColorTable; }
void TRastPainter::ReStore_ActColorTable() { FActColorTable = FStoredActColorTable; }

// Frees the 8-bit and 24-bit line-pointer arrays; the 32-bit one is freed only by BeforeRelease.
void TRastPainter::ReturnMemory() {
  TPConstRGB8sArray().swap(FPImgLines8);
  TPConstBGR24sArray().swap(FPImgLines24);
  TPConstBGR24sArray().swap(FPAlphaLines24);
}

// ---- fills -------------------------------------------------------------------------------------

namespace {

// The rectangle's corners ordered and clamped to a W x H bitmap; false when nothing is left.
bool ClampRect(const TRect& R, int32_t W, int32_t H, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  // Corners may come in either order; the result is inclusive. Example: Left 10, Right -3, Top 5,
  // Bottom 50 on an 8 x 20 bitmap gives x 0..7 and y 5..19.
  x0 = std::max(std::min(R.Left, R.Right), 0);
  x1 = std::min(std::max(R.Left, R.Right), W - 1);
  y0 = std::max(std::min(R.Top, R.Bottom), 0);
  y1 = std::min(std::max(R.Top, R.Bottom), H - 1);
  return x0 <= x1 && y0 <= y1;
}

// Row strides too short for the width would write into the next row or past the buffer.
bool RowsFit(int32_t RowBytes, int32_t Width, int32_t BytesPerPixel) {
  // Example: 10 pixels of 3 bytes need a stride of at least 30.
  return RowBytes > 0 && int64_t(Width) * BytesPerPixel <= RowBytes;
}

}  // namespace

void TRastPainter::FillScan0(uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                             TColor aColor, int32_t cnvBytesPerPixel, const TRect* pFillRect) {
  FillScan0_A(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, aColor, cnvBytesPerPixel, pFillRect);
}

void TRastPainter::FillScan0_A(uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                               TColor aColor, int32_t cnvBytesPerPixel, const TRect* pFillRect) {
  // Only 1 to 4 bytes per pixel are handled; anything else, or an empty or missing buffer, does
  // nothing.
  if (!CnvScan0 || CnvWidth <= 0 || CnvHeight <= 0 || cnvBytesPerPixel <= 0 || cnvBytesPerPixel > 4) return;
  if (!RowsFit(cnvRowBytes, CnvWidth, cnvBytesPerPixel)) return;
  // A 1-byte pixel takes the colour's low byte as a palette index. Wider pixels take the BGR value
  // from TColorToIntTBGR24 masked to 24 bits, so a 4-byte pixel always gets 0 in its fourth byte.
  const uint32_t Value = cnvBytesPerPixel == 1 ? uint32_t(aColor) & 0xFF
                                               : uint32_t(RastManager->TColorToIntTBGR24(aColor)) & 0xFFFFFF;
  uint8_t Px[4];
  // Px holds the value's bytes lowest first, the order they are copied into each pixel.
  for (int i = 0; i < 4; ++i) Px[i] = uint8_t(Value >> (8 * i));
  const auto FillRow = [&](uint8_t* Row, int32_t x0, int32_t x1) {
    uint8_t* P = Row + ptrdiff_t(x0) * cnvBytesPerPixel;
    for (int32_t x = x0; x <= x1; ++x, P += cnvBytesPerPixel) std::memcpy(P, Px, size_t(cnvBytesPerPixel));
  };
  if (!pFillRect) {
    // A zero value clears the whole buffer, padding included, with one memset.
    if (Value == 0) {
      std::memset(CnvScan0, 0, size_t(cnvRowBytes) * size_t(CnvHeight));
      return;
    }
    // One row, padding zeroed, is built once and copied to every row.
    std::vector<uint8_t> Row(size_t(cnvRowBytes), 0);
    FillRow(Row.data(), 0, CnvWidth - 1);
    for (int32_t y = 0; y < CnvHeight; ++y)
      std::memcpy(CnvScan0 + ptrdiff_t(y) * cnvRowBytes, Row.data(), size_t(cnvRowBytes));
    return;
  }
  int32_t x0, y0, x1, y1;
  // The rectangle is inclusive on all sides and is clipped to the bitmap first.
  if (!ClampRect(*pFillRect, CnvWidth, CnvHeight, x0, y0, x1, y1)) return;
  for (int32_t y = y0; y <= y1; ++y) FillRow(CnvScan0 + ptrdiff_t(y) * cnvRowBytes, x0, x1);
}

// The buffer layout comes from the parameter record, while the width and height come from the
// bitmap.
void TRastPainter::FillScan0_TScan0Param(TBitmap* cnvBmp, const TScan0Param& cnvScan0Param, TColor aColor,
                                         const TRect* pFillRect) {
  if (!cnvBmp || cnvBmp->Empty()) return;
  FillScan0(cnvScan0Param.spScan0, cnvScan0Param.spRowBytes, cnvBmp->Width(), cnvBmp->Height(), aColor,
            cnvScan0Param.spBytesPerPixel, pFillRect);
}

// A row must hold at least ceil(width / 8) bytes. Any non-zero colour sets bits and zero clears
// them. Without a rectangle, every byte, padding included, becomes 255 or 0.
void TRastPainter::FillScan0_1Bit(uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                                  TColor aColor, const TRect* pFillRect) {
  if (!CnvScan0 || CnvWidth <= 0 || CnvHeight <= 0 || cnvRowBytes < (int64_t(CnvWidth) + 7) / 8) return;
  const bool Set = aColor != 0;
  if (!pFillRect) {
    std::memset(CnvScan0, Set ? 255 : 0, size_t(cnvRowBytes) * size_t(CnvHeight));
    return;
  }
  int32_t x0, y0, x1, y1;
  if (!ClampRect(*pFillRect, CnvWidth, CnvHeight, x0, y0, x1, y1)) return;
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t* Row = CnvScan0 + ptrdiff_t(y) * cnvRowBytes;
    for (int32_t x = x0; x <= x1; ++x) {
      // Bits run from the most significant down. Example: x = 9 is byte 1, mask 0x40.
      const uint8_t Bit = uint8_t(0x80u >> (x & 7));
      if (Set)
        Row[x >> 3] |= Bit;
      else
        Row[x >> 3] &= uint8_t(~Bit);
    }
  }
}

// Dispatches by bits per pixel: 1-bit, 8-bit (using the palette index from Get8bitColorIndex),
// 24-bit and 32-bit. Other depths are left unchanged.
void TRastPainter::FillTBitmap(TBitmap* aBmp, TColor aColor, const TRect* pFillRect, const TColor*) {
  TScan0Param P;
  if (!aBmp || aBmp->Empty() || !RastManager->GetTBitmapScan0Param(aBmp, P)) return;
  // Bitmap rows lie bottom-up in memory: the rectangle is in image rows, so it is turned over.
  TRect R{};
  const TRect* pR = nullptr;
  if (pFillRect) {
    R = *pFillRect;
    if (P.spDIBUpWard) {
      // Example: height 100 turns rectangle row 0 into memory row 99.
      R.Top = aBmp->Height() - 1 - pFillRect->Top;
      R.Bottom = aBmp->Height() - 1 - pFillRect->Bottom;
    }
    pR = &R;
  }
  if (P.spBitsPerPixel == 1)
    FillScan0_1Bit(P.spScan0, P.spRowBytes, aBmp->Width(), aBmp->Height(), aColor, pR);
  else if (P.spBitsPerPixel == 8)
    FillScan0(P.spScan0, P.spRowBytes, aBmp->Width(), aBmp->Height(), RastManager->Get8bitColorIndex(aBmp, aColor),
              1, pR);
  else if (P.spBitsPerPixel == 24 || P.spBitsPerPixel == 32)
    FillScan0(P.spScan0, P.spRowBytes, aBmp->Width(), aBmp->Height(), aColor, P.spBytesPerPixel, pR);
}

// ---- the mapping -------------------------------------------------------------------------------

namespace rastpaint {

namespace {

std::vector<int32_t> ColumnTable;  // image column of each canvas column of the box
std::vector<int32_t> RowTable;     // image row of each canvas row of the box

// Angles within 1e-8 degrees of zero count as no turn.
bool IsZeroDeg(double V) { return std::fabs(V) < 1e-8; }

// NaN and values outside 32 bits come out as the nearest limit: positive overflow gives the
// maximum, and negative overflow or NaN gives the minimum. Example: 2.5 gives 2, 3.5 gives 4.
int32_t RoundI(double V) {
  if (!(V > -2147483648.0 && V < 2147483647.0)) return V > 0 ? std::numeric_limits<int32_t>::max()
                                                             : std::numeric_limits<int32_t>::min();
  return int32_t(std::lrint(V));  // halves to even, as the controller rounds
}

}  // namespace

// Returns false when a size is not positive, when the clipped canvas box is empty, or when a
// turned box would not fit the tables or 32-bit coordinates. M is reset first, so a failed call
// leaves an empty map.
bool PrepareMap(const TImageTransform* pImgTransform, const TRastView& aView, bool Merge, int32_t CnvWidth,
                int32_t CnvHeight, int32_t ImgWidth, int32_t ImgHeight, TPaintMap& M) {
  M = TPaintMap{};
  if (CnvWidth <= 0 || CnvHeight <= 0 || ImgWidth <= 0 || ImgHeight <= 0) return false;
  const TRastViewControler& C = *RastViewControler;
  M.View = aView;
  M.ImgW = ImgWidth;
  M.ImgH = ImgHeight;
  // A transform with no data counts as none.
  if (pImgTransform && !C.HasTransformData(*pImgTransform)) pImgTransform = nullptr;
  // When the controller can fold the transform into the view, the transform is dropped and the
  // faster table path is used.
  if (pImgTransform && Merge) {
    TRastView Merged;
    if (C.Merge_TRastView_TImageTransForm0(*pImgTransform, aView, Merged)) {
      M.View = Merged;
      pImgTransform = nullptr;
    }
  }
  M.Transform = pImgTransform;
  const TRastView& V = M.View;
  // A mirror without an angle also counts as turned, because the column order then differs row by
  // row.
  M.Rotated = !IsZeroDeg(V.ViewDegree) || bool(V.ViewMirrorX);

  // The view's canvas rectangle within the canvas.
  int32_t x0 = std::max(std::min(V.ZCnvMinX, V.ZCnvMaxX), 0);
  int32_t x1 = std::min(std::max(V.ZCnvMinX, V.ZCnvMaxX), CnvWidth - 1);
  int32_t y0 = std::max(std::min(V.ZCnvMinY, V.ZCnvMaxY), 0);
  int32_t y1 = std::min(std::max(V.ZCnvMinY, V.ZCnvMaxY), CnvHeight - 1);
  // And within the image's canvas box. The box joins the pixel centres, so it is widened by one
  // image pixel on the canvas: edge pixels are drawn whole, and the per-pixel test keeps the rest.
  const TRect ImgRect{0, ImgHeight - 1, ImgWidth - 1, 0};
  const TRect B = pImgTransform ? C.ImageToCanvasMinMax(V, pImgTransform, ImgRect) : C.RealToCanvasMinMax(V, ImgRect);
  // Canvas pixels per image pixel, falling back to 1 when the value is not finite or not positive,
  // and multiplied by the larger transform scale. It sets how far the box is widened.
  double S = V.ScaleCanvasDivReal;
  if (!std::isfinite(S) || S <= 0) S = 1;
  if (pImgTransform) {
    const double TS =
        std::max(std::fabs(double(pImgTransform->ImgScaleX)), std::fabs(double(pImgTransform->ImgScaleY)));
    if (std::isfinite(TS) && TS > 0) S *= TS;
  }
  // Example: a scale of 2.5 gives a pad of 4 canvas pixels. The cap keeps the cast to int64 in
  // range, and int64 arithmetic keeps box edges plus or minus the pad from overflowing.
  const int64_t Pad = int64_t(std::min(std::ceil(S), 1e9)) + 1;
  x0 = int32_t(std::max<int64_t>(x0, int64_t(std::min(B.Left, B.Right)) - Pad));
  x1 = int32_t(std::min<int64_t>(x1, int64_t(std::max(B.Left, B.Right)) + Pad));
  y0 = int32_t(std::max<int64_t>(y0, int64_t(std::min(B.Top, B.Bottom)) - Pad));
  y1 = int32_t(std::min<int64_t>(y1, int64_t(std::max(B.Top, B.Bottom)) + Pad));
  M.X0 = x0, M.X1 = x1, M.Y0 = y0, M.Y1 = y1;
  if (M.Empty()) return false;

  M.CX = V.ZCnvCX;
  M.CY = V.ZCnvCY;
  M.TwoCX = 2.0 * V.ZCnvCX;
  // The angle is negated so the tables map canvas points back onto the image.
  const double Rad = -double(V.ViewDegree) * std::numbers::pi / 180.0;
  M.Cos = std::cos(Rad);
  M.Sin = std::sin(Rad);
  // With a transform, no tables are built; MapRow asks the controller for each pixel.
  if (pImgTransform) {
    const double IRad = -double(pImgTransform->ImgZRotateDegree) * std::numbers::pi / 180.0;
    M.ImgTwoCX = 2.0 * pImgTransform->ImgRotMrCX;
    M.ImgCos = std::cos(IRad);
    M.ImgSin = std::sin(IRad);
    return true;
  }

  // Tables of image columns and rows over the canvas box the visible rectangle turns into.
  int32_t bx0 = x0, bx1 = x1, by0 = y0, by1 = y1;
  // The four corners of the visible rectangle, mirrored and turned, bound the box of turned
  // points. The box is then widened by one on each side so rounding at its edges stays inside.
  if (M.Rotated) {
    double L = 1e300, R = -1e300, T = -1e300, Bt = 1e300;
    const int32_t Xs[2] = {x0, x1}, Ys[2] = {y0, y1};
    for (int32_t X : Xs)
      for (int32_t Y : Ys) {
        const double xm = V.ViewMirrorX ? M.TwoCX - X : X;
        const double dx = xm - M.CX, dy = Y - M.CY;
        const double rx = M.CX + dx * M.Cos - dy * M.Sin, ry = M.CY + dx * M.Sin + dy * M.Cos;
        L = std::min(L, rx), R = std::max(R, rx), Bt = std::min(Bt, ry), T = std::max(T, ry);
      }
    // The box must fit the table and stay well inside 32-bit coordinates.
    constexpr double Lim = 2000000000.0;
    // Written as negated tests so that NaN bounds also fail.
    if (!(R - L < PaintColumnTableSize && T - Bt < PaintColumnTableSize)) return false;
    if (!(L > -Lim && R < Lim && Bt > -Lim && T < Lim)) return false;
    bx0 = RoundI(std::floor(L)) - 1, bx1 = RoundI(std::ceil(R)) + 1;
    by0 = RoundI(std::floor(Bt)) - 1, by1 = RoundI(std::ceil(T)) + 1;
  }
  // Unturned, the box is the visible rectangle itself; either way it must fit
  // PaintColumnTableSize.
  if (int64_t(bx1) - bx0 + 1 > PaintColumnTableSize || int64_t(by1) - by0 + 1 > PaintColumnTableSize) return false;
  M.BoxMinX = bx0;
  M.BoxMinY = by0;
  const size_t NX = size_t(bx1 - bx0 + 1), NY = size_t(by1 - by0 + 1);
  // The tables only ever grow, so their storage is reused from paint to paint.
  if (ColumnTable.size() < NX) ColumnTable.resize(NX);
  if (RowTable.size() < NY) RowTable.resize(NY);
  M.BoxW = int32_t(NX);
  M.BoxH = int32_t(NY);
  M.ColTab = ColumnTable.data();
  M.RowTab = RowTable.data();
  for (size_t i = 0; i < NX; ++i) {
    // Columns and rows that fall outside the image are stored as -1.
    const int32_t c = C.CanvasToRealX(V, bx0 + int32_t(i));
    ColumnTable[i] = c >= 0 && c < ImgWidth ? c : -1;
  }
  for (size_t i = 0; i < NY; ++i) {
    const int32_t r = C.CanvasToRealY(V, by0 + int32_t(i));
    RowTable[i] = r >= 0 && r < ImgHeight ? r : -1;
  }
  return true;
}

// Cols and Rows must hold X1 - X0 + 1 entries each. With a transform, each pixel is asked of the
// controller, Cols holds -1 outside the image, and Rows is always written. Unturned, Cols is
// copied from the table and only Rows[0] is written, since every pixel of the row shares one image
// row. A false return means nothing on the row hits the image.
bool MapRow(const TPaintMap& M, int32_t y, int32_t* Cols, int32_t* Rows) {
  const int32_t N = M.X1 - M.X0 + 1;
  if (M.Transform) {
    const TRastViewControler& C = *RastViewControler;
    bool Any = false;
    for (int32_t i = 0; i < N; ++i) {
      const TPoint P = C.CanvasToImageXY_Quick(M.View, M.Transform, M.X0 + i, y, M.TwoCX, M.Cos, M.Sin, M.ImgTwoCX,
                                               M.ImgCos, M.ImgSin);
      const bool In = P.X >= 0 && P.X < M.ImgW && P.Y >= 0 && P.Y < M.ImgH;
      Cols[i] = In ? P.X : -1;
      Rows[i] = P.Y;
      Any |= In;
    }
    return Any;
  }
  if (!M.Rotated) {
    const int32_t r = M.RowTab[size_t(y - M.BoxMinY)];
    if (r < 0) return false;
    std::memcpy(Cols, M.ColTab + (M.X0 - M.BoxMinX), size_t(N) * sizeof(int32_t));
    Rows[0] = r;
    return true;
  }
  // Every index into the tables is relative to the box's minimum and checked against its extent.
  const uint32_t NX = uint32_t(M.BoxW), NY = uint32_t(M.BoxH);
  MapRowPoints(M, y, Cols, Rows);
  bool Any = false;
  for (int32_t i = 0; i < N; ++i) {
    // Cast to unsigned, a negative index becomes huge, so one comparison rejects both ends.
    // Example: -1 becomes 4294967295, which is at least NX.
    const uint32_t ix = uint32_t(Cols[i]), iy = uint32_t(Rows[i]);
    int32_t c = -1, r = -1;
    if (ix < NX && iy < NY) {
      c = M.ColTab[ix];
      r = M.RowTab[iy];
    }
    // An image row outside the image removes the pixel even when its column is inside.
    if (r < 0) c = -1;
    Cols[i] = c;
    Rows[i] = r;
    Any |= c >= 0;
  }
  return Any;
}

namespace {

// The turned row's start: the canvas row turned about the centre, relative to the box.
struct TRowBase {
  double X, Y;
};

// The parts of the turn that depend only on the row, plus the box offset, so each pixel adds only
// its dx times Cos and dx times Sin.
inline TRowBase RowBase(const TPaintMap& M, int32_t y) {
  const double dy = y - M.CY;
  return {M.CX - dy * M.Sin - M.BoxMinX, M.CY + dy * M.Cos - M.BoxMinY};
}

// Rounds half to even into 32 bits; values beyond them become the lowest 32-bit value, as the
// processor's own conversion does.
inline int32_t RoundToIndex(double V) {
  // The unsigned range check that callers apply rejects this minimum value.
  return V > -2147483648.5 && V < 2147483647.5 ? int32_t(std::lrint(V)) : std::numeric_limits<int32_t>::min();
}

}  // namespace

// Mirrors x about the centre when the view is mirrored, then turns it; results are box-relative
// indices.
void MapRowPointsPlain(const TPaintMap& M, int32_t y, int32_t* IX, int32_t* IY) {
  const int32_t N = M.X1 - M.X0 + 1;
  const TRowBase B = RowBase(M, y);
  for (int32_t i = 0; i < N; ++i) {
    const int32_t x = M.X0 + i;
    const double xm = M.View.ViewMirrorX ? M.TwoCX - x : x;
    const double dx = xm - M.CX;
    IX[i] = RoundToIndex(B.X + dx * M.Cos);
    IY[i] = RoundToIndex(B.Y + dx * M.Sin);
  }
}

void MapRowPoints(const TPaintMap& M, int32_t y, int32_t* IX, int32_t* IY) {
#if defined(__SSE2__)
  // Two points at a time, the very same operations in the same order; the conversion rounds
  // half to even under the default rounding mode, as lrint does.
  const int32_t N = M.X1 - M.X0 + 1;
  const TRowBase B = RowBase(M, y);
  const __m128d BX = _mm_set1_pd(B.X), BY = _mm_set1_pd(B.Y), Cs = _mm_set1_pd(M.Cos), Sn = _mm_set1_pd(M.Sin);
  const __m128d CX = _mm_set1_pd(M.CX), TwoCX = _mm_set1_pd(M.TwoCX), Two = _mm_set1_pd(2.0);
  const bool Mirror = bool(M.View.ViewMirrorX);
  // _mm_set_pd takes the high lane first, so the low lane is X0 and the high lane X0 + 1.
  __m128d X = _mm_set_pd(double(M.X0) + 1.0, double(M.X0));
  int32_t i = 0;
  for (; i + 2 <= N; i += 2) {
    const __m128d DX = _mm_sub_pd(Mirror ? _mm_sub_pd(TwoCX, X) : X, CX);
    const __m128i ix = _mm_cvtpd_epi32(_mm_add_pd(BX, _mm_mul_pd(DX, Cs)));
    const __m128i iy = _mm_cvtpd_epi32(_mm_add_pd(BY, _mm_mul_pd(DX, Sn)));
    // Only the two 32-bit results in the low half of each register are stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(IX + i), ix);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(IY + i), iy);
    X = _mm_add_pd(X, Two);
  }
  // An odd count leaves one point, done the scalar way with the same rounding.
  if (i < N) {
    const int32_t x = M.X0 + i;
    const double dx = (Mirror ? M.TwoCX - x : double(x)) - M.CX;
    IX[i] = RoundToIndex(B.X + dx * M.Cos);
    IY[i] = RoundToIndex(B.Y + dx * M.Sin);
  }
#else
  MapRowPointsPlain(M, y, IX, IY);
#endif
}

}  // namespace rastpaint

// ---- painting through a view -------------------------------------------------------------------

namespace {

using namespace rastpaint;

template <int K>
inline void CopyK(uint8_t* D, const uint8_t* S) {
  // The size is a compile-time constant, so each writer copies a fixed number of bytes.
  std::memcpy(D, S, K);
}

// Turned views without a transform, for writers that only need the source pixel: every canvas
// row's turned points go through per-paint tables of byte offsets (image column times the pixel
// size; memory row times the row stride), so a pixel costs two look-ups and one copy.
// Put(dst, src) writes one canvas pixel.
template <class PutFn>
void PaintTurned(const TPaintMap& M, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvHeight, bool cnvUp,
                 int32_t cnvBpp, const uint8_t* ImgScan0, int32_t ImgRowBytes, bool imgUp, int32_t imgBpp,
                 PutFn&& Put) {
  const int32_t N = M.X1 - M.X0 + 1;
  const uint32_t NX = uint32_t(M.BoxW), NY = uint32_t(M.BoxH);
  // A missing column or row is a large negative offset, so the sum of the two shows either.
  constexpr ptrdiff_t Miss = -(ptrdiff_t(1) << 50);
  // Per-thread buffers that only grow, so concurrent paints on different threads do not share
  // them.
  static thread_local std::vector<ptrdiff_t> ColOff, RowOff;
  static thread_local std::vector<int32_t> IX, IY;
  if (ColOff.size() < NX) ColOff.resize(NX);
  if (RowOff.size() < NY) RowOff.resize(NY);
  if (IX.size() < size_t(N)) {
    IX.resize(size_t(N));
    IY.resize(size_t(N));
  }
  for (uint32_t j = 0; j < NX; ++j) ColOff[j] = M.ColTab[j] >= 0 ? ptrdiff_t(M.ColTab[j]) * imgBpp : Miss;
  for (uint32_t j = 0; j < NY; ++j) {
    const int32_t r = M.RowTab[j];
    // In an upward bitmap, image row r sits at memory row ImgH - 1 - r.
    RowOff[j] = r >= 0 ? ptrdiff_t(imgUp ? M.ImgH - 1 - r : r) * ImgRowBytes : Miss;
  }
  const ptrdiff_t* CO = ColOff.data();
  const ptrdiff_t* RO = RowOff.data();
  for (int32_t y = M.Y0; y <= M.Y1; ++y) {
    MapRowPoints(M, y, IX.data(), IY.data());
    uint8_t* Dst = RowAt(CnvScan0, cnvRowBytes, CnvHeight, cnvUp, y) + ptrdiff_t(M.X0) * cnvBpp;
    const int32_t* PX = IX.data();
    const int32_t* PY = IY.data();
    for (int32_t i = 0; i < N; ++i, Dst += cnvBpp) {
      const uint32_t ix = uint32_t(PX[i]), iy = uint32_t(PY[i]);
      if (ix >= NX || iy >= NY) continue;
      const ptrdiff_t o = CO[ix] + RO[iy];
      // Miss is far larger in size than any real offset, so a sum is negative exactly when the
      // column or the row is missing.
      if (o >= 0) Put(Dst, ImgScan0 + o);
    }
  }
}

// Runs the right pixel writer for the pair of pixel sizes. ImgBpp 0 is a 1-bit image.
void PaintMapped(const TPaintMap& M, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvHeight, bool cnvUp,
                 int32_t cnvBpp, const uint8_t* ImgScan0, int32_t ImgRowBytes, bool imgUp, int32_t imgBpp,
                 const TColorTable& Table) {
  const auto Run = [&](auto&& Put) {
    ForEachPixel(M, CnvScan0, cnvRowBytes, CnvHeight, cnvUp, cnvBpp, ImgScan0, ImgRowBytes, imgUp, Put);
  };
  // The fast path takes only turned, untransformed maps with byte-sized image pixels and the seven
  // size pairs below. Any other pair falls through to ForEachPixel.
  if (M.Rotated && !M.Transform && imgBpp > 0) {
    const auto Turned = [&](auto&& Put) {
      PaintTurned(M, CnvScan0, cnvRowBytes, CnvHeight, cnvUp, cnvBpp, ImgScan0, ImgRowBytes, imgUp, imgBpp, Put);
    };
    const TBGR32* T = Table.data();
    if (imgBpp == 3 && cnvBpp == 3) {
      Turned([](uint8_t* D, const uint8_t* S) { CopyK<3>(D, S); });
      return;
    }
    if (imgBpp == 3 && cnvBpp == 4) {
      Turned([](uint8_t* D, const uint8_t* S) {
        CopyK<3>(D, S);
        // A 24-bit source gives a 32-bit canvas full alpha.
        D[3] = 255;
      });
      return;
    }
    if (imgBpp == 4 && cnvBpp == 4) {
      Turned([](uint8_t* D, const uint8_t* S) { CopyK<4>(D, S); });
      return;
    }
    if (imgBpp == 4 && cnvBpp == 3) {
      // The source's fourth byte is dropped.
      Turned([](uint8_t* D, const uint8_t* S) { CopyK<3>(D, S); });
      return;
    }
    if (imgBpp == 1 && cnvBpp == 1) {
      Turned([](uint8_t* D, const uint8_t* S) { D[0] = S[0]; });
      return;
    }
    if (imgBpp == 1 && cnvBpp == 3) {
      // Copies blue, green and red from the table entry. The 4-byte case below also copies the
      // reserved byte: 0 in the grey ramp, 255 in tables read by GetTColorTable.
      Turned([T](uint8_t* D, const uint8_t* S) { CopyK<3>(D, &T[S[0]].rgbBlue); });
      return;
    }
    if (imgBpp == 1 && cnvBpp == 4) {
      Turned([T](uint8_t* D, const uint8_t* S) { CopyK<4>(D, &T[S[0]].rgbBlue); });
      return;
    }
  }
  if (imgBpp == 0) {
    Run([cnvBpp](uint8_t* D, const uint8_t* S, int32_t, int32_t c) {
      // The most significant bit is column 0; a set bit paints white, a clear bit black. Example:
      // column 10 reads bit 5 of byte 1.
      const uint8_t V = (S[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
      std::memset(D, V, size_t(std::min(cnvBpp, 3)));
      if (cnvBpp >= 4) D[3] = 255;
    });
  } else if (imgBpp == 1) {
    const TBGR32* T = Table.data();
    switch (cnvBpp) {
      case 1: Run([](uint8_t* D, const uint8_t* S, int32_t, int32_t c) { D[0] = S[c]; }); break;
      // A 2-byte canvas takes only the entry's blue and green bytes.
      case 2: Run([T](uint8_t* D, const uint8_t* S, int32_t, int32_t c) { CopyK<2>(D, &T[S[c]].rgbBlue); }); break;
      case 3: Run([T](uint8_t* D, const uint8_t* S, int32_t, int32_t c) { CopyK<3>(D, &T[S[c]].rgbBlue); }); break;
      default: Run([T](uint8_t* D, const uint8_t* S, int32_t, int32_t c) { CopyK<4>(D, &T[S[c]].rgbBlue); }); break;
    }
  } else if (imgBpp == 3 && cnvBpp == 4) {
    Run([](uint8_t* D, const uint8_t* S, int32_t, int32_t c) {
      CopyK<3>(D, S + ptrdiff_t(c) * 3);
      D[3] = 255;
    });
  } else if (imgBpp == 3 && cnvBpp == 3) {
    Run([](uint8_t* D, const uint8_t* S, int32_t, int32_t c) { CopyK<3>(D, S + ptrdiff_t(c) * 3); });
  } else if (imgBpp == 4 && cnvBpp == 4) {
    Run([](uint8_t* D, const uint8_t* S, int32_t, int32_t c) { CopyK<4>(D, S + ptrdiff_t(c) * 4); });
  } else if (imgBpp == 4 && cnvBpp == 3) {
    Run([](uint8_t* D, const uint8_t* S, int32_t, int32_t c) { CopyK<3>(D, S + ptrdiff_t(c) * 4); });
  } else {
    // Copies as many bytes as the smaller pixel holds. Example: a 2-byte image on a 3-byte canvas
    // leaves each canvas pixel's third byte unchanged.
    const size_t K = size_t(std::min(cnvBpp, imgBpp));
    Run([K, imgBpp](uint8_t* D, const uint8_t* S, int32_t, int32_t c) {
      std::memcpy(D, S + ptrdiff_t(c) * imgBpp, K);
    });
  }
}

// imgBits is bits per image pixel. A row must hold ceil(width times bits / 8) bytes. Example: a
// 1-bit image 10 pixels wide needs 2 bytes per row.
bool SizesOk(const void* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, int32_t cnvBpp,
             const void* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t imgBits) {
  return CnvScan0 && ImgScan0 && CnvWidth > 0 && CnvHeight > 0 && ImgWidth > 0 && ImgHeight > 0 && cnvBpp > 0 &&
         cnvBpp <= 4 && imgBits > 0 && RowsFit(cnvRowBytes, CnvWidth, cnvBpp) &&
         ImgRowBytes > 0 && (int64_t(ImgWidth) * imgBits + 7) / 8 <= ImgRowBytes;
}

}  // namespace

// 8-bit sources use the given table or, without one, FActColorTable.
void TRastPainter::PaintScan0(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                              int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0,
                              int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel,
                              int32_t imgBytesPerPixel, LongBool cnvDIBUpWard, LongBool ImgDIBUpWard,
                              const TColorTable* p8bitColorTable) {
  if (imgBytesPerPixel <= 0 || imgBytesPerPixel > 4 ||
      !SizesOk(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cnvBytesPerPixel, ImgScan0, ImgRowBytes, ImgWidth,
               ImgHeight, imgBytesPerPixel * 8))
    return;
  TPaintMap M;
  if (!PrepareMap(pImgTransform, aView, FMerge_View_Transform, CnvWidth, CnvHeight, ImgWidth, ImgHeight, M)) return;
  PaintMapped(M, CnvScan0, cnvRowBytes, CnvHeight, bool(cnvDIBUpWard), cnvBytesPerPixel, ImgScan0, ImgRowBytes,
              bool(ImgDIBUpWard), imgBytesPerPixel, p8bitColorTable ? *p8bitColorTable : FActColorTable);
}

void TRastPainter::PaintScan0_TColorTable(const TImageTransform* pImgTransform, const TRastView& aView,
                                          uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                                          const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth,
                                          int32_t ImgHeight, int32_t cnvBytesPerPixel, LongBool cnvDIBUpWard,
                                          LongBool ImgDIBUpWard, const TColorTable& ImgColorTable) {
  // Only 3- or 4-byte canvases are painted from a colour table.
  if (cnvBytesPerPixel != 3 && cnvBytesPerPixel != 4) return;
  PaintScan0(pImgTransform, aView, CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, ImgScan0, ImgRowBytes, ImgWidth,
             ImgHeight, cnvBytesPerPixel, 1, cnvDIBUpWard, ImgDIBUpWard, &ImgColorTable);
}

void TRastPainter::PaintScan0_1Bit(const TImageTransform* pImgTransform, const TRastView& aView, uint8_t* CnvScan0,
                                   int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, int32_t CnvBytesPerPixel,
                                   const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                                   LongBool cnvDIBUpWard, LongBool ImgDIBUpWard) {
  if (!SizesOk(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, CnvBytesPerPixel, ImgScan0, ImgRowBytes, ImgWidth,
               ImgHeight, 1))
    return;
  TPaintMap M;
  if (!PrepareMap(pImgTransform, aView, FMerge_View_Transform, CnvWidth, CnvHeight, ImgWidth, ImgHeight, M)) return;
  PaintMapped(M, CnvScan0, cnvRowBytes, CnvHeight, bool(cnvDIBUpWard), CnvBytesPerPixel, ImgScan0, ImgRowBytes,
              bool(ImgDIBUpWard), 0, FActColorTable);
}

// 1-bit images take their own path. An 8-bit image resets FActColorTable to the grey ramp, which
// stays in place after the call. 8-bit onto 8-bit copies indices, and 8-bit onto 24-bit is
// coloured by the image bitmap's table. 24-bit paints only onto 24-bit, and 32-bit onto 24- or
// 32-bit. Every other pair paints nothing.
void TRastPainter::PaintScan0_A(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap*,
                                TBitmap* imgBmp, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
                                int32_t CnvHeight, TPixelFormat cnvPxlFormat, const uint8_t* ImgScan0,
                                int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, TPixelFormat imgPxlFormat,
                                int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel, LongBool cnvDIBUpWard,
                                LongBool ImgDIBUpWard) {
  if (imgPxlFormat == pf1bit) {
    PaintScan0_1Bit(pImgTransform, aView, CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cnvBytesPerPixel, ImgScan0,
                    ImgRowBytes, ImgWidth, ImgHeight, cnvDIBUpWard, ImgDIBUpWard);
    return;
  }
  if (cnvBytesPerPixel <= 0 || imgBytesPerPixel <= 0) return;
  const auto Plain = [&] {
    PaintScan0(pImgTransform, aView, CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, ImgScan0, ImgRowBytes, ImgWidth,
               ImgHeight, cnvBytesPerPixel, imgBytesPerPixel, cnvDIBUpWard, ImgDIBUpWard, nullptr);
  };
  switch (imgPxlFormat) {
    case pf8bit:
      FActColorTable = RastDefaultColorTable;
      if (cnvPxlFormat == pf8bit) {
        Plain();
      } else if (cnvPxlFormat == pf24bit) {
        TColorTable Table = FActColorTable;
        int32_t Count = 0;
        // GetTColorTable clears and refills Table with 255 in each reserved byte; entries past the
        // bitmap's count come out black. Without imgBmp, the grey ramp stays.
        if (imgBmp) RastManager->GetTColorTable(imgBmp, Table, Count);
        PaintScan0_TColorTable(pImgTransform, aView, CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, ImgScan0,
                               ImgRowBytes, ImgWidth, ImgHeight, cnvBytesPerPixel, cnvDIBUpWard, ImgDIBUpWard, Table);
      }
      break;
    case pf24bit:
      if (cnvPxlFormat == pf24bit) Plain();
      break;
    case pf32bit:
      if (cnvPxlFormat == pf24bit || cnvPxlFormat == pf32bit) Plain();
      break;
    default:
      break;
  }
}

void TRastPainter::PaintScan0_TScan0Param(const TImageTransform* pImgTransform, const TRastView& aView,
                                          TBitmap* cnvBmp, TBitmap* imgBmp, const TScan0Param& C,
                                          const TScan0Param& I) {
  if (!cnvBmp || !imgBmp || cnvBmp->Empty() || imgBmp->Empty()) return;
  PaintScan0_A(pImgTransform, aView, cnvBmp, imgBmp, C.spScan0, C.spRowBytes, cnvBmp->Width(), cnvBmp->Height(),
               C.spPxlFormat, I.spScan0, I.spRowBytes, imgBmp->Width(), imgBmp->Height(), I.spPxlFormat,
               C.spBytesPerPixel, I.spBytesPerPixel, C.spDIBUpWard, I.spDIBUpWard);
}

void TRastPainter::PaintTBitmap(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* CnvBmp,
                                TBitmap* ImgBmp) {
  if (!CnvBmp || !ImgBmp || CnvBmp->Empty() || ImgBmp->Empty()) return;
  // A device-format canvas takes the image's format; canvases under 8 bits are then refused.
  if (CnvBmp->PixelFormat() == pfDevice) CnvBmp->SetPixelFormat(ImgBmp->PixelFormat());
  if (CnvBmp->BitsPerPixel() < 8) return;
  TScan0Param C, I;
  if (!RastManager->GetTBitmapScan0Param(CnvBmp, C) || !RastManager->GetTBitmapScan0Param(ImgBmp, I)) return;
  PaintScan0_TScan0Param(pImgTransform, aView, CnvBmp, ImgBmp, C, I);
}

void TRastPainter::PaintScan0_B(const TImageTransform* pImgTransform, const TRastView& aView, TBitmap* cnvBmp,
                                const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight,
                                int32_t imgBytesPerPixel, LongBool ImgDIBUpWard) {
  if (!cnvBmp || cnvBmp->Empty() || imgBytesPerPixel <= 0 || imgBytesPerPixel > 4) return;
  // Indexed by bytes per pixel: 1 gives pf8bit, 2 pf16bit, 3 pf24bit, 4 pf32bit.
  static constexpr TPixelFormat Formats[5] = {pfDevice, pf8bit, pf16bit, pf24bit, pf32bit};
  if (cnvBmp->PixelFormat() == pfDevice) cnvBmp->SetPixelFormat(Formats[imgBytesPerPixel]);
  TScan0Param C;
  if (cnvBmp->BitsPerPixel() < 8 || !RastManager->GetTBitmapScan0Param(cnvBmp, C)) return;
  PaintScan0(pImgTransform, aView, C.spScan0, C.spRowBytes, cnvBmp->Width(), cnvBmp->Height(), ImgScan0, ImgRowBytes,
             ImgWidth, ImgHeight, C.spBytesPerPixel, imgBytesPerPixel, C.spDIBUpWard, ImgDIBUpWard, nullptr);
}

void TRastPainter::PaintRGB8_TBitmap(const TRastView& aView, TBitmap* CnvBmp, TBitmap* ImgBmp) {
  if (!CnvBmp || !ImgBmp || CnvBmp->PixelFormat() != pf8bit || ImgBmp->PixelFormat() != pf8bit) return;
  TScan0Param C, I;
  if (!RastManager->GetTBitmapScan0Param(CnvBmp, C) || !RastManager->GetTBitmapScan0Param(ImgBmp, I)) return;
  PaintScan0(nullptr, aView, C.spScan0, C.spRowBytes, CnvBmp->Width(), CnvBmp->Height(), I.spScan0, I.spRowBytes,
             ImgBmp->Width(), ImgBmp->Height(), 1, 1, C.spDIBUpWard, I.spDIBUpWard, nullptr);
}

void TRastPainter::PaintBGR24_TBitmap(const TRastView& aView, TBitmap* CnvBmp, TBitmap* ImgBmp) {
  if (!CnvBmp || !ImgBmp || CnvBmp->PixelFormat() != pf24bit || ImgBmp->PixelFormat() != pf24bit) return;
  PaintTBitmap(nullptr, aView, CnvBmp, ImgBmp);
}

// ---- whole-number scale ------------------------------------------------------------------------

void TRastPainter::PaintScan0_Scale(int32_t scaleImgDivCnv, TRastView& getView, uint8_t* CnvScan0,
                                    int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, const uint8_t* ImgScan0,
                                    int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel,
                                    int32_t imgBytesPerPixel, LongBool cnvDIBUpWard, LongBool ImgDIBUpWard,
                                    const TColorTable* p8bitColorTable) {
  // A positive n draws each image pixel as an n x n canvas block; a negative n takes every |n|-th
  // image pixel. With 0, n is chosen from the longer image side L and the matching canvas side Cs.
  // Example: an image 100 wide on a canvas 400 wide gives 4; an image 1000 wide on a canvas 300
  // wide gives -3; equal sides give -2.
  if (imgBytesPerPixel <= 0 || imgBytesPerPixel > 4 ||
      !SizesOk(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cnvBytesPerPixel, ImgScan0, ImgRowBytes, ImgWidth,
               ImgHeight, imgBytesPerPixel * 8))
    return;
  int32_t n = scaleImgDivCnv;
  if (n == 0) {
    const bool Wide = ImgWidth > ImgHeight;
    const int32_t L = Wide ? ImgWidth : ImgHeight, Cs = Wide ? CnvWidth : CnvHeight;
    n = L < Cs ? Cs / L : -std::max(L / Cs, 2);
    if (n >= -1) n = std::abs(n);
    if (n == 0) n = 1;
  }
  // -1 means the same as 1.
  if (n == -1) n = 1;
  const TRastViewControler& C = *RastViewControler;
  TRastView V;
  C.InitialView(V);
  C.RefreshView1(V, 0, 0, ImgWidth - 1, ImgHeight - 1, 0, 0, CnvWidth - 1, CnvHeight - 1);
  C.RefreshView4(V, n > 0 ? float(n) : 1.0f / float(-n));
  const int32_t Step = n > 0 ? n : -n;
  // The canvas pixel where image pixel (0, 0) starts: its block of n x n pixels begins at the
  // pixel's canvas point (the block's middle, rounded down, sits on it).
  const int32_t Lead = n > 0 ? (n - 1) / 2 : 0;
  // Only the canvas point of image pixel (0, 0) is taken from the controller's view; the rest of
  // the mapping is done in whole numbers here.
  const int32_t OX = C.RealToCanvasX(V, 0) - Lead, OY = C.RealToCanvasY(V, 0) - Lead;
  // Example with n = 4 and O = 10: canvas 17 maps to image 1, and canvas 9 gives -1. With n = -3
  // and O = 0: canvas 5 maps to image 15.
  const auto ImgAt = [&](int32_t cnv, int32_t O) -> int64_t {
    const int64_t d = int64_t(cnv) - O;
    if (n > 0) return d >= 0 ? d / n : -1;
    return d * Step;
  };
  // Visible canvas rectangle: the canvas points whose image point lies in the image.
  int32_t cx0 = 0, cx1 = CnvWidth - 1, cy0 = 0, cy1 = CnvHeight - 1;
  while (cx0 <= cx1 && (ImgAt(cx0, OX) < 0 || ImgAt(cx0, OX) >= ImgWidth)) ++cx0;
  while (cx1 >= cx0 && (ImgAt(cx1, OX) < 0 || ImgAt(cx1, OX) >= ImgWidth)) --cx1;
  while (cy0 <= cy1 && (ImgAt(cy0, OY) < 0 || ImgAt(cy0, OY) >= ImgHeight)) ++cy0;
  while (cy1 >= cy0 && (ImgAt(cy1, OY) < 0 || ImgAt(cy1, OY) >= ImgHeight)) --cy1;
  // Nothing of the image lands on the canvas; getView is then left as it was.
  if (cx0 > cx1 || cy0 > cy1) return;
  const int32_t ix0 = int32_t(ImgAt(cx0, OX)), ix1 = int32_t(ImgAt(cx1, OX));
  const int32_t iy0 = int32_t(ImgAt(cy0, OY)), iy1 = int32_t(ImgAt(cy1, OY));
  // getView hands back the drawn image rectangle and its canvas rectangle.
  C.InitialView(getView);
  C.RefreshView1(getView, ix0, iy0, ix1, iy1, cx0, cy0, cx1, cy1);

  // Column offsets: entry i is i times the image's bytes per pixel. The table is refilled
  // whenever it grows, so new entries never stay zero.
  bool Refill = imgBytesPerPixel != FLastBytesPerPixel || imgBytesPerPixel != FLastXBytes;
  if (FIncXBytesTable.size() < size_t(ImgWidth)) {
    FIncXBytesTable.resize(size_t(ImgWidth));
    Refill = true;
  }
  if (Refill) {
    // Example: 3 bytes per pixel gives 0, 3, 6, and so on.
    for (size_t i = 0; i < FIncXBytesTable.size(); ++i) FIncXBytesTable[i] = uint32_t(i * size_t(imgBytesPerPixel));
    FLastBytesPerPixel = imgBytesPerPixel;
    FLastXBytes = imgBytesPerPixel;
  }
  const TColorTable& Table = p8bitColorTable ? *p8bitColorTable : FActColorTable;
  const uint32_t* XOff = FIncXBytesTable.data();
  for (int32_t y = cy0; y <= cy1; ++y) {
    const int32_t r = int32_t(ImgAt(y, OY));
    const uint8_t* Src = RowAt(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, r);
    uint8_t* D = RowAt(CnvScan0, cnvRowBytes, CnvHeight, cnvDIBUpWard, y) + ptrdiff_t(cx0) * cnvBytesPerPixel;
    for (int32_t x = cx0; x <= cx1; ++x, D += cnvBytesPerPixel) {
      // The trimming above keeps every column index inside the image and the table.
      const uint8_t* S = Src + XOff[ImgAt(x, OX)];
      if (imgBytesPerPixel == 1) {
        if (cnvBytesPerPixel == 1)
          D[0] = S[0];
        else
          std::memcpy(D, &Table[S[0]].rgbBlue, size_t(cnvBytesPerPixel));
      } else {
        std::memcpy(D, S, size_t(std::min(cnvBytesPerPixel, imgBytesPerPixel)));
        // A 24-bit source gives a 32-bit canvas full alpha.
        if (cnvBytesPerPixel == 4 && imgBytesPerPixel == 3) D[3] = 255;
      }
    }
  }
}

// ---- start and stop ----------------------------------------------------------------------------

void StartRastPaint() { RastPainter = TRastPainter::Create(); }

// Pairs with StartRastPaint.
void StopRastPaint() { FreeAndNil(RastPainter); }
