// The raster manager's conversions between bitmaps, row buffers and raw images, the transforms of
// whole row buffers, and thumbnails.
#include "RastLib/RastManage.h"

#include "Math2dLib/M2dManage.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastPaint.h"
#include "RastLib/RastProcess.h"
#include "RastLib/RastTransform.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"
#include "Toolkit/Dialogs.h"
#include "UtilityLib/MsgVocabulary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Indices of the progress words in the message vocabulary.
constexpr size_t VerbRotate = 20, VerbFlip = 51, VerbFinish = 70;
constexpr size_t NounImage = 2, NounScale = 57;

// Index past the table gives an empty word, so a shorter vocabulary blanks a progress word instead
// of reading out of range.
String Word(const std::vector<String>& Table, size_t Index) { return Index < Table.size() ? Table[Index] : String(); }

// Binary megabytes for the progress text; for example 3145728 bytes give 3.0, printed with "%.3f"
// as 3.000.
double MiB(int64_t Bytes) { return double(Bytes) / 1048576.0; }

// A null bitmap, or one with width or height below 1, counts as having no pixels, and every caller
// treats that as nothing to do or a failure.
bool HasPixels(const TBitmap* aBmp) { return aBmp && aBmp->Width() >= 1 && aBmp->Height() >= 1; }

// tarBmp becomes srcBmp's size in Format with srcBmp drawn on it. The target's old pixels are
// dropped first, so nothing of them is converted only to be overwritten.
void DrawConverted(const TBitmap* srcBmp, TBitmap* tarBmp, TPixelFormat Format) {
  // An empty source or a null target leaves the target exactly as it was.
  if (!HasPixels(srcBmp) || !tarBmp) return;
  // When source and target are one bitmap, only its format is changed in place: releasing its
  // image first, as below, would destroy the very pixels that are to be drawn.
  if (srcBmp == tarBmp) {
    tarBmp->SetPixelFormat(Format);
    return;
  }
  // Release comes before the format and size change, so the old pixels are never converted or
  // resized only to be painted over.
  tarBmp->ReleaseImage();
  tarBmp->SetPixelFormat(Format);
  tarBmp->SetSize(srcBmp->Width(), srcBmp->Height());
  // Drawing at 0,0 onto a target of the same size covers every pixel, converting them into the
  // target's format.
  tarBmp->Canvas().Draw(0, 0, *srcBmp);
}

// Runs Convert(scratch, aBmp) with a copy of aBmp in a scratch bitmap: the shared one unless it
// is aBmp itself, else one of the call's own. The scratch image is released however the call ends.
template <class TConvert>
void ConvertThroughScratch(TBitmap* aBmp, TConvert Convert) {
  TBitmap Local;
  // A local bitmap is used when there is no shared scratch or when the shared scratch is aBmp
  // itself, so Src and Tar are always two different bitmaps.
  TBitmap* Scratch = RastTempBitmap && RastTempBitmap != aBmp ? RastTempBitmap : &Local;
  // The destructor runs on a normal return and on an exception alike, so the scratch's image
  // memory is freed either way; whatever the shared scratch held before is lost.
  struct TRelease {
    TBitmap* B;
    ~TRelease() { B->ReleaseImage(); }
  } Release{Scratch};
  // The copy is needed because the conversion releases the target's image before drawing, so the
  // pixels must already live in the scratch.
  Scratch->Assign(*aBmp);
  Convert(Scratch, aBmp);
}

}  // namespace

// ---- bitmap conversions -------------------------------------------------------------------------

void TRastManager::CopyTBitmap(const TBitmap* frBmp, TBitmap* toBmp) const {
  // Null pointers and copying a bitmap onto itself do nothing.
  if (!frBmp || !toBmp || frBmp == toBmp) return;
  toBmp->Assign(*frBmp);
}

void TRastManager::ConvertTBitmap_To24bit(const TBitmap* srcBmp, TBitmap* tarBmp) const {
  // The target is rebuilt even when it already has the source's size and 24-bit format.
  DrawConverted(srcBmp, tarBmp, pf24bit);
}

void TRastManager::ConvertTBitmap_To32bit(const TBitmap* srcBmp, TBitmap* tarBmp) const {
  DrawConverted(srcBmp, tarBmp, pf32bit);
}

void TRastManager::ConvertTBitmap_To24bit01(TBitmap* aBmp) const {
  // Nothing is done when the bitmap is empty or already 24-bit; otherwise it is converted in place
  // through a scratch copy.
  if (!HasPixels(aBmp) || aBmp->PixelFormat() == pf24bit) return;
  ConvertThroughScratch(aBmp, [this](TBitmap* Src, TBitmap* Tar) { ConvertTBitmap_To24bit(Src, Tar); });
}

void TRastManager::ConvertTBitmap_To32bit01(TBitmap* aBmp) const {
  // Same as the 24-bit case: skipped when empty or already 32-bit, else converted in place through
  // a scratch copy.
  if (!HasPixels(aBmp) || aBmp->PixelFormat() == pf32bit) return;
  ConvertThroughScratch(aBmp, [this](TBitmap* Src, TBitmap* Tar) { ConvertTBitmap_To32bit(Src, Tar); });
}

bool TRastManager::IsPo2Bmp(const TBitmap* abmp) const {
  if (!HasPixels(abmp)) return false;
  // v & (v - 1) clears the lowest set bit, so it is zero only for a single set bit; v >= 2 also
  // rejects 1, so a 256x1 bitmap is not a power of two but 256x2 is.
  const auto Po2 = [](int32_t v) { return v >= 2 && (v & (v - 1)) == 0; };
  return Po2(abmp->Width()) && Po2(abmp->Height());
}

// ---- row buffers onto bitmaps -----------------------------------------------------------------

namespace {

// The row buffer is one the painter can read: pixels of 0 (one bit), 1, 3 or 4 bytes, rows that
// hold their pixels, and a size a bitmap can have.
bool ImageOk(const uint8_t* pImgScan0, int32_t ImgRowBytes, int32_t ImageWidth, int32_t ImageHeight,
             int32_t ImgBytesPerPixel) {
  // Also rejects widths a bitmap cannot take, so the painter never sees an oversized target.
  if (!pImgScan0 || ImageWidth < 1 || ImageHeight < 1 || ImageWidth > MaxBitmapWidth) return false;
  if (ImgBytesPerPixel != 0 && ImgBytesPerPixel != 1 && ImgBytesPerPixel != 3 && ImgBytesPerPixel != 4) return false;
  // A bytes-per-pixel of 0 means one bit per pixel. Width 10 at 1 bit needs (10 + 7) / 8 = 2 row
  // bytes; at 3 bytes it needs 30.
  const int64_t Bits = ImgBytesPerPixel == 0 ? 1 : int64_t(ImgBytesPerPixel) * 8;
  return ImgRowBytes >= 1 && (int64_t(ImageWidth) * Bits + 7) / 8 <= ImgRowBytes;
}

// Fills the bitmap with colour 0 and paints the image through the view. The bitmap has pixels.
void PaintImageOn(TBitmap* aBmp, const TRastView& V, const uint8_t* pImgScan0, int32_t ImgRowBytes,
                  int32_t ImageWidth, int32_t ImageHeight, int32_t ImgBytesPerPixel, LongBool ImgDIBUpWard) {
  // Bits of 0 marks any format other than 8, 24 or 32 bits, which the painter is not asked to
  // write directly.
  const int32_t Bits = aBmp->PixelFormat() == pf8bit    ? 8
                       : aBmp->PixelFormat() == pf24bit ? 24
                       : aBmp->PixelFormat() == pf32bit ? 32
                                                        : 0;
  // An 8-bit bitmap takes indices as they are; colours it takes through a 24-bit image and the
  // toolkit's colour reduction, as do the formats the painter does not write.
  if (Bits == 0 || (Bits == 8 && ImgBytesPerPixel != 1)) {
    // The recursion ends after one level, because Direct is 24-bit and so takes the direct path.
    TBitmap Direct(aBmp->Width(), aBmp->Height(), pf24bit);
    PaintImageOn(&Direct, V, pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel, ImgDIBUpWard);
    // Reducing the painted 24-bit image to the requested format is left to the toolkit's format
    // change; the result then replaces aBmp's image.
    Direct.SetPixelFormat(aBmp->PixelFormat());
    *aBmp = std::move(Direct);
    return;
  }
  TRastPainter& P = *RastPainter;
  // Filling with 0 first leaves any part of the bitmap that the view does not cover at colour 0.
  P.FillTBitmap(aBmp, 0, nullptr, nullptr);
  TScan0Param C;
  // If the bitmap's row parameters cannot be had, it stays filled with 0 and the call returns
  // quietly.
  if (!RastManager->GetTBitmapScan0Param(aBmp, C)) return;
  // One-bit images have their own painter entry, which also takes the target's bytes per pixel.
  if (ImgBytesPerPixel == 0)
    P.PaintScan0_1Bit(nullptr, V, C.spScan0, C.spRowBytes, aBmp->Width(), aBmp->Height(), C.spBytesPerPixel,
                      pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, C.spDIBUpWard, ImgDIBUpWard);
  else
    P.PaintScan0(nullptr, V, C.spScan0, C.spRowBytes, aBmp->Width(), aBmp->Height(), pImgScan0, ImgRowBytes,
                 ImageWidth, ImageHeight, C.spBytesPerPixel, ImgBytesPerPixel, C.spDIBUpWard, ImgDIBUpWard, nullptr);
}

}  // namespace

LongBool TRastManager::ConvertScan0_ToTBitmap(const uint8_t* pImgScan0, int32_t ImgRowBytes, int32_t ImageWidth,
                                              int32_t ImageHeight, int32_t ImgBytesPerPixel, TBitmap* aBmp,
                                              LongBool ImgDIBUpWard) const {
  // A width of 0 keeps the image's own size, and no view is handed back.
  return ConvertScan0_ToTBitmap(pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel, 0, aBmp,
                                ImgDIBUpWard, nullptr);
}

LongBool TRastManager::ConvertScan0_ToTBitmap(const uint8_t* pImgScan0, int32_t ImgRowBytes, int32_t ImageWidth,
                                              int32_t ImageHeight, int32_t ImgBytesPerPixel, int32_t atBmpWidth,
                                              TBitmap* aBmp, LongBool ImgDIBUpWard,
                                              TRastView* pDnSzRastView) const {
  // A null bitmap or a row buffer ImageOk rejects fails before aBmp is touched.
  if (!aBmp || !ImageOk(pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel)) return false;
  int32_t W = ImageWidth, H = ImageHeight;
  // A target width below 1, or equal to the image width, keeps the image's size unchanged.
  if (atBmpWidth >= 1 && atBmpWidth != ImageWidth) {
    if (atBmpWidth > MaxBitmapWidth) return false;
    // The height keeps the proportion: 400x300 at width 100 gives 300 / 400 * 100 = 75. Long
    // double keeps a huge ratio from overflowing before the range check.
    const long double Scaled = static_cast<long double>(ImageHeight) / ImageWidth * atBmpWidth;
    if (Scaled > INT32_MAX) return false;
    W = atBmpWidth;
    // Rounding to 0 is raised to 1, so 1000x1 at width 10 (0.01) gives a height of 1.
    H = int32_t(std::max<int64_t>(1, Round(Scaled)));
  }
  aBmp->SetSize(W, H);
  const TRastViewControler& C = *RastViewControler;
  TRastView V;
  C.InitialView(V);
  // The view maps the whole image rectangle onto the whole bitmap, so painting through it scales
  // the image to W x H.
  C.RefreshView1(V, 0, 0, ImageWidth - 1, ImageHeight - 1, 0, 0, W - 1, H - 1);
  PaintImageOn(aBmp, V, pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel, ImgDIBUpWard);
  // The view is only handed back when the width actually changed, so a caller keeps its own view
  // otherwise.
  if (pDnSzRastView && W != ImageWidth) *pDnSzRastView = V;
  // The result is whatever width the bitmap ended up with after SetSize and painting.
  return aBmp->Width() > 0;
}

// ---- row-buffer transforms ----------------------------------------------------------------------

LongBool TRastManager::Scanlines_FlipY(uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                                       int32_t imageHeight, int32_t) const {
  if (!pImageStart0 || imageWidth < 1 || imageHeight < 1 || stride_BytesPerRow < 1) return false;
  // Bytes only feeds the size shown in the progress text; it allocates nothing.
  const int64_t Bytes = int64_t(stride_BytesPerRow) * imageHeight;
  const String Flip = Word(MsgVerbs, VerbFlip), Image = Word(MsgNouns, NounImage);
  // Progress is reported only at the start (0) and at the end (imageHeight), not per row.
  ReportRastProgress(String(), Format(u"%sY %s (%.3fMB)...", {Flip, Image, MiB(Bytes)}), 0, imageHeight);
  // Row j swaps with row height-1-j over only half the rows, so an odd middle row stays put:
  // height 5 swaps 0 with 4 and 1 with 3, and row 2 is untouched. Whole strides, padding included,
  // are swapped.
  for (int32_t j = 0; j < imageHeight / 2; ++j) {
    // Offsets are computed in 64 bits so j times the stride cannot overflow for large images.
    uint8_t* a = pImageStart0 + int64_t(j) * stride_BytesPerRow;
    uint8_t* b = pImageStart0 + int64_t(imageHeight - 1 - j) * stride_BytesPerRow;
    std::swap_ranges(a, a + stride_BytesPerRow, b);
  }
  ReportRastProgress(String(), Format(u"%s %sY %s (%.3fMB)...", {Word(MsgVerbs, VerbFinish), Flip, Image, MiB(Bytes)}),
                     imageHeight, imageHeight);
  return true;
}

namespace {

// Paints the image into a new zeroed buffer of NewW x NewH through a view that maps the image
// onto it, turned by Degree and at Scale. False when the buffer cannot be had.
bool PaintIntoNewBuffer(const TRastManager& Mgr, const uint8_t* Src, int32_t Stride, int32_t W, int32_t H,
                        int32_t Bits, int32_t NewW, int32_t NewH, float Degree, float Scale, TDynBytes& Out,
                        int32_t& OutStride, LongBool OutUp, LongBool SrcUp) {
  int32_t NewStride = 0;
  // The allocation also gives the stride of the new rows; a failed allocation leaves OutStride
  // unchanged.
  if (!Mgr.Allocate_Scanlines(Out, NewW, NewH, Bits, NewStride, true)) return false;
  // Zeroing leaves the corners the turned or scaled image does not reach at 0.
  std::fill(Out.begin(), Out.end(), uint8_t(0));
  const TRastViewControler& C = *RastViewControler;
  TRastView V;
  C.InitialView(V);
  C.RefreshView1(V, 0, 0, W - 1, H - 1, 0, 0, NewW - 1, NewH - 1);
  // The angle is set on the view after the rectangle mapping and before RefreshView4 is called
  // with Scale.
  V.ViewDegree = Degree;
  C.RefreshView4(V, Scale);
  // Source and target use the same bytes per pixel, Bits / 8, so the new buffer has the image's
  // depth.
  RastPainter->PaintScan0(nullptr, V, Out.data(), NewStride, NewW, NewH, Src, Stride, W, H, Bits / 8, Bits / 8, OutUp,
                          SrcUp, nullptr);
  OutStride = NewStride;
  return true;
}

// Turns by Quarter times 90 degrees exactly, in the direction the view turns (a quarter turn
// takes the left column, bottom up, to the top row), so no pixel is lost to a centre that falls
// between pixels. Out holds the turned size.
void QuarterTurn(const uint8_t* Src, int32_t Stride, int32_t W, int32_t H, int32_t Bpp, bool SrcUp, int32_t Quarter,
                 uint8_t* Out, int32_t OutStride, int32_t OutW, int32_t OutH, bool OutUp) {
  // Each output pixel fetches its source pixel, so every output pixel is written exactly once and
  // none is lost.
  for (int32_t y = 0; y < OutH; ++y) {
    // A bottom-up output stores logical row y at memory row OutH-1-y.
    uint8_t* D = Out + int64_t(OutUp ? OutH - 1 - y : y) * OutStride;
    for (int32_t x = 0; x < OutW; ++x, D += Bpp) {
      int32_t sx = x, sy = y;
      // Trace for W=4, H=3 and Quarter 1: the output is 3x4, and output (0,0) reads source (0,2),
      // the bottom-left pixel, while output (2,0) reads source (0,0). The left column, bottom up,
      // thus becomes the top row.
      if (Quarter == 1) sx = y, sy = H - 1 - x;
      else if (Quarter == 2) sx = W - 1 - x, sy = H - 1 - y;
      else if (Quarter == 3) sx = W - 1 - y, sy = x;
      // The source row is flipped the same way when the source is bottom up.
      std::memcpy(D, Src + int64_t(SrcUp ? H - 1 - sy : sy) * Stride + int64_t(sx) * Bpp, size_t(Bpp));
    }
  }
}

bool TransformableImage(const uint8_t* Src, int32_t Stride, int32_t W, int32_t H, int32_t Bits) {
  // Only 8, 24 and 32 bits pass, and each row's pixels must fit within the stride.
  return Src && W >= 1 && H >= 1 && W <= MaxRowPixels && (Bits == 8 || Bits == 24 || Bits == 32) &&
         int64_t(W) * (Bits / 8) <= Stride;
}

}  // namespace

LongBool TRastManager::Scanlines_Rotate(const uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                                        int32_t imageHeight, int32_t BitPerPixel, double rotateDegree,
                                        TDynBytes& rotScanlines, int32_t& rotStride_BytesPerRow,
                                        int32_t& rotimageWidth, int32_t& rotimageHeight, LongBool rotImgDibUpWard,
                                        LongBool imgDibUpward) const {
  // Outputs are cleared first, so every failure returns an empty buffer and zero sizes.
  rotScanlines.clear();
  rotStride_BytesPerRow = 0, rotimageWidth = 0, rotimageHeight = 0;
  if (!TransformableImage(pImageStart0, stride_BytesPerRow, imageWidth, imageHeight, BitPerPixel) ||
      !std::isfinite(rotateDegree))
    return false;
  TFRect Rect;
  // The rectangle uses y growing upward, with Top = imageHeight - 1.
  Rect.Left = 0, Rect.Bottom = 0, Rect.Right = imageWidth - 1, Rect.Top = imageHeight - 1;
  // The centre uses integer halves, so a width of 5 turns about x = 2.
  const TFRect Turned = M2dManager->RotateRect_Degree(imageWidth / 2, imageHeight / 2, Rect, rotateDegree);
  // The turned bounding box gives the new size: 100x50 at 90 degrees spans 49 across and 99 up, so
  // it becomes 50x100.
  const long double NewW = std::fabs(Turned.Right - Turned.Left) + 1.0L;
  const long double NewH = std::fabs(Turned.Top - Turned.Bottom) + 1.0L;
  // Sizes beyond the row-pixel limit or 32 bits fail before any memory is asked for.
  if (NewW > MaxRowPixels || NewH > INT32_MAX) return false;
  int32_t W = int32_t(Round(NewW)), H = int32_t(Round(NewH));
  const int64_t Bytes = int64_t(stride_BytesPerRow) * imageHeight;
  const String Rotate = Word(MsgVerbs, VerbRotate), Image = Word(MsgNouns, NounImage);
  ReportRastProgress(String(), Format(u"%s %s (%.3fMB)...", {Rotate, Image, MiB(Bytes)}), 0, 1);
  int32_t Stride = 0;
  const double Quarters = rotateDegree / 90.0;
  // An exact multiple of 90 takes the exact path. The 1e15 bound keeps the int64 conversion exact
  // and in range.
  if (Quarters == std::trunc(Quarters) && std::fabs(Quarters) < 1e15) {
    // The double modulo folds negative turns: -90 gives -1 % 4 = -1, then +4 and % 4 give 3; 450
    // gives 5, which folds to 1.
    const int32_t Quarter = int32_t((int64_t(Quarters) % 4 + 4) % 4);
    // Exact quarter turns swap or keep the original sides instead of using the rounded bounding
    // box.
    W = Quarter % 2 ? imageHeight : imageWidth, H = Quarter % 2 ? imageWidth : imageHeight;
    if (!Allocate_Scanlines(rotScanlines, W, H, BitPerPixel, Stride, true)) {
      rotScanlines.clear();
      return false;
    }
    // QuarterTurn writes every pixel, but the padding bytes at the row ends stay zero.
    std::fill(rotScanlines.begin(), rotScanlines.end(), uint8_t(0));
    QuarterTurn(pImageStart0, stride_BytesPerRow, imageWidth, imageHeight, BitPerPixel / 8, bool(imgDibUpward),
                Quarter, rotScanlines.data(), Stride, W, H, bool(rotImgDibUpWard));
  } else if (!PaintIntoNewBuffer(*this, pImageStart0, stride_BytesPerRow, imageWidth, imageHeight, BitPerPixel, W, H,
                                 float(rotateDegree), 1.0f, rotScanlines, Stride, rotImgDibUpWard, imgDibUpward)) {
    rotScanlines.clear();
    return false;
  }
  // Outputs are set only on success, after the progress start and before the finish message.
  rotStride_BytesPerRow = Stride, rotimageWidth = W, rotimageHeight = H;
  ReportRastProgress(String(), Format(u"%s %s %s (%.3fMB)...", {Word(MsgVerbs, VerbFinish), Rotate, Image, MiB(Bytes)}),
                     1, 1);
  return true;
}

LongBool TRastManager::Scanlines_Scale(const uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                                       int32_t imageHeight, int32_t BitPerPixel, double scale,
                                       TDynBytes& scaleScanlines, int32_t& scaleStride_BytesPerRow,
                                       int32_t& scaleimageWidth, int32_t& scaleimageHeight,
                                       LongBool scaleImgDibUpWard, LongBool imgDibUpward) const {
  // Outputs are cleared first, so every failure returns an empty buffer and zero sizes.
  scaleScanlines.clear();
  scaleStride_BytesPerRow = 0, scaleimageWidth = 0, scaleimageHeight = 0;
  // A scale of 0 or less, or one that is no number, has no image to give.
  if (!TransformableImage(pImageStart0, stride_BytesPerRow, imageWidth, imageHeight, BitPerPixel) ||
      !std::isfinite(scale) || scale <= 0 || !std::isfinite(float(scale)) || float(scale) <= 0)
    return false;
  const long double NewW = static_cast<long double>(imageWidth) * scale;
  const long double NewH = static_cast<long double>(imageHeight) * scale;
  // ">=" leaves room for the 1 added to each side below.
  if (NewW >= MaxRowPixels || NewH >= INT32_MAX) return false;
  // Each side is the rounded scaled size plus one: 100x40 at 0.5 gives 51x21.
  const int32_t W = int32_t(Round(NewW)) + 1, H = int32_t(Round(NewH)) + 1;
  const int64_t Bytes = int64_t(stride_BytesPerRow) * imageHeight;
  const String Image = Word(MsgNouns, NounImage), Scale = Word(MsgNouns, NounScale);
  ReportRastProgress(String(), Format(u"%s %s (%.3fMB)...", {Image, Scale, MiB(Bytes)}), 0, 1);
  int32_t Stride = 0;
  // An angle of 0 makes this a pure scale of the image.
  if (!PaintIntoNewBuffer(*this, pImageStart0, stride_BytesPerRow, imageWidth, imageHeight, BitPerPixel, W, H, 0.0f,
                          float(scale), scaleScanlines, Stride, scaleImgDibUpWard, imgDibUpward)) {
    scaleScanlines.clear();
    return false;
  }
  scaleStride_BytesPerRow = Stride, scaleimageWidth = W, scaleimageHeight = H;
  ReportRastProgress(String(), Format(u"%s %s %s (%.3fMB)...", {Word(MsgVerbs, VerbFinish), Image, Scale, MiB(Bytes)}),
                     1, 1);
  return true;
}

// ---- raw images ---------------------------------------------------------------------------------

namespace {

// Largest raw image: DataByte counts its bytes in 32 bits.
constexpr int64_t MaxRawBytes = std::min<int64_t>(MaxRasterBufferBytes, UINT32_MAX);

// The nothrow form returns null on failure instead of throwing; the array belongs to the caller,
// who frees it with delete[].
uint8_t* NewRawBytes(int64_t Bytes) { return new (std::nothrow) uint8_t[size_t(Bytes)]; }

}  // namespace

LongBool TRastManager::TBitmapToDIB(const TBitmap* abmp, TImageRaw& dib, bool AutoSizeInPo2) const {
  // Whatever dib held is freed first, so dib must hold data FreeDIB accepts, or nothing.
  FreeDIB(dib);
  dib = TImageRaw{};
  if (!HasPixels(abmp)) return false;
  // The bitmap is read through a copy of ours whenever it has to be changed first.
  TBitmap Work;
  const TBitmap* Src = abmp;
  // Power-of-two resizing works on a copy, so the caller's bitmap is never changed.
  if (AutoSizeInPo2 && !IsPo2Bmp(Src)) {
    Work.Assign(*Src);
    if (!RastTransformer->RegularBitmap_PowerOf2(&Work)) return false;
    Src = &Work;
  }
  if (Src->PixelFormat() != pf24bit && Src->PixelFormat() != pf32bit) {
    // When Src is already Work, DrawConverted sees the same bitmap and just changes its format in
    // place.
    ConvertTBitmap_To24bit(Src, &Work);
    Src = &Work;
  }
  const bool Alpha = Src->PixelFormat() == pf32bit;
  const int32_t W = Src->Width(), H = Src->Height();
  const TImageType Type = Alpha ? itRGBA32 : itRGB24;
  const int64_t Stride = ImageRawStride(Type, W);
  // Division avoids overflow in Stride * H; H is at least 1 here.
  if (Stride > MaxRawBytes / H) return false;
  uint8_t* Data = NewRawBytes(Stride * H);
  if (!Data) return false;
  // Raw rows run bottom to top, as the bitmap's rows lie in memory.
  for (int32_t r = 0; r < H; ++r) {
    const uint8_t* In = Src->ScanLine(H - 1 - r);
    uint8_t* Out = Data + r * Stride;
    if (Alpha) {
      std::memcpy(Out, In, size_t(Stride));
      continue;
    }
    // 24-bit pixels have their first and third bytes swapped, and the padding after 3 * W bytes is
    // zeroed.
    for (int32_t x = 0; x < W; ++x, In += 3, Out += 3) Out[0] = In[2], Out[1] = In[1], Out[2] = In[0];
    std::memset(Out, 0, size_t(Stride - 3 * int64_t(W)));
  }
  dib.ImgTp = Type;
  dib.ImgW = W, dib.ImgH = H;
  dib.pData = Data;
  // The cast cannot wrap because Stride * H was kept within MaxRawBytes.
  dib.DataByte = uint32_t(Stride * H);
  return true;
}

LongBool TRastManager::TBitmapToDIB(const TBitmap* aBmp, const TBitmap* aAlphaBmp, TImageRaw& dib,
                                    bool AutoSizeInPo2) const {
  FreeDIB(dib);
  dib = TImageRaw{};
  if (!HasPixels(aBmp) || !HasPixels(aAlphaBmp)) return false;
  // Both bitmaps are read through copies of ours: the colour one when it has to be made a power
  // of two in size, the alpha one always, as it is turned into 24-bit gray of the colour's size.
  TBitmap Work;
  const TBitmap* Src = aBmp;
  if (AutoSizeInPo2 && !IsPo2Bmp(Src)) {
    Work.Assign(*Src);
    if (!RastTransformer->RegularBitmap_PowerOf2(&Work)) return false;
    Src = &Work;
  }
  const int32_t W = Src->Width(), H = Src->Height();
  TBitmap Alpha;
  // The alpha bitmap is taken as a 24-bit copy, resized to the colour size, made gray, then
  // checked again, since resizing or graying could change its size or format.
  ConvertTBitmap_To24bit(aAlphaBmp, &Alpha);
  if ((Alpha.Width() != W || Alpha.Height() != H) && !RastTransformer->BmpResize(&Alpha, W, H)) return false;
  if (!RastProcessor->GrayScale_TBitmap(&Alpha, gsRGB)) return false;
  if (Alpha.PixelFormat() != pf24bit || Alpha.Width() != W || Alpha.Height() != H) return false;
  // Four bytes per pixel with no padding; the division keeps W * 4 * H from overflowing.
  if (int64_t(W) * 4 > MaxRawBytes / H) return false;
  const int64_t Stride = int64_t(W) * 4;
  uint8_t* Data = NewRawBytes(Stride * H);
  if (!Data) return false;
  // Colour pixels of 3 bytes (24 bits) or 4 (32 bits); any other format is read as 24 bits.
  std::vector<TRGBQuad> Colors(static_cast<size_t>(W));
  for (int32_t r = 0; r < H; ++r) {
    // ReadRowColors reads rows bottom first, giving the same bottom-up raw order as the
    // colour-only form.
    ReadRowColors(*Src, H - 1 - r, 0, W, Colors.data());
    const uint8_t* A = Alpha.ScanLine(H - 1 - r);
    uint8_t* Out = Data + r * Stride;
    for (const TRGBQuad& C : Colors) {
      // The output bytes are red, green, blue, then alpha, which is the third byte of the matching
      // 3-byte gray alpha pixel.
      Out[0] = C.rgbRed, Out[1] = C.rgbGreen, Out[2] = C.rgbBlue, Out[3] = A[2];
      Out += 4, A += 3;
    }
  }
  dib.ImgTp = itRGBA32;
  dib.ImgW = W, dib.ImgH = H;
  dib.pData = Data;
  dib.DataByte = uint32_t(Stride * H);
  return true;
}

LongBool TRastManager::TBitmapToDIB(const TBitmap* aBmp, uint8_t*& pDIB) const {
  pDIB = nullptr;
  // Only 8-bit and 24-bit bitmaps are taken; pDIB stays null on any failure.
  if (!HasPixels(aBmp) || (aBmp->PixelFormat() != pf8bit && aBmp->PixelFormat() != pf24bit)) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  const bool Gray = aBmp->PixelFormat() == pf8bit;
  // Gray rows are packed W bytes with no padding; 24-bit rows keep the bitmap's own stride.
  const int64_t Stride = Gray ? W : aBmp->Stride();
  if (Stride > MaxRasterBufferBytes / H) return false;
  uint8_t* Data = NewRawBytes(Stride * H);
  if (!Data) return false;
  if (Gray) {
    // Indices the colour table does not cover read 0, because Red starts zeroed.
    std::array<uint8_t, 256> Red{};
    const auto& Table = aBmp->ColorTable();
    // Each 8-bit index becomes the red value of its table entry.
    for (size_t i = 0; i < Table.size() && i < Red.size(); ++i) Red[i] = Table[i].rgbRed;
    for (int32_t r = 0; r < H; ++r) {
      const uint8_t* In = aBmp->ScanLine(H - 1 - r);
      uint8_t* Out = Data + r * Stride;
      for (int32_t x = 0; x < W; ++x) Out[x] = Red[In[x]];
    }
  } else {
    // 24-bit data is copied in one block in the order the bitmap keeps its rows in memory, without
    // any reordering.
    std::memcpy(Data, aBmp->Bits(), size_t(Stride * H));
  }
  pDIB = Data;
  return true;
}

LongBool TRastManager::DIBToTBitmap(const TImageRaw& dib, TBitmap* abmp) const {
  if (!dib.pData || dib.ImgW < 1 || dib.ImgH < 1) return false;
  if (dib.ImgTp != itRGB24) {
    // Any type other than RGB24 is refused with a message box, and the bitmap is left as it was.
    ShowMessage(u"Image Fomate must be RGB24");
    return false;
  }
  if (!abmp || dib.ImgW > MaxBitmapWidth) return false;
  const int64_t Stride = ImageRawStride(itRGB24, dib.ImgW);
  // A raw image that claims more pixels than its buffer holds is not read past its end.
  if (Stride > int64_t(dib.DataByte) / dib.ImgH) return false;
  // A 32-bit target stays 32-bit and gets alpha 255; any other format becomes 24-bit.
  if (abmp->PixelFormat() != pf24bit && abmp->PixelFormat() != pf32bit) abmp->SetPixelFormat(pf24bit);
  abmp->SetSize(dib.ImgW, dib.ImgH);
  const int32_t Bpp = abmp->PixelFormat() == pf32bit ? 4 : 3;
  for (int32_t r = 0; r < dib.ImgH; ++r) {
    const uint8_t* In = dib.pData + r * Stride;
    // Raw row r goes to bitmap row ImgH-1-r, so the raw data is read as bottom up.
    uint8_t* Out = abmp->ScanLine(dib.ImgH - 1 - r);
    for (int32_t x = 0; x < dib.ImgW; ++x, In += 3, Out += Bpp) {
      Out[0] = In[2], Out[1] = In[1], Out[2] = In[0];
      if (Bpp == 4) Out[3] = 255;
    }
  }
  return true;
}

void TRastManager::DIBToTBitmap(const uint8_t* pDib, int32_t aWidth, int32_t aHeight, int32_t aPxlBits,
                                TBitmap* aBmp) const {
  TPixelFormat Format;
  switch (aPxlBits) {
    case 8: Format = pf8bit; break;
    case 16: Format = pf16bit; break;
    case 24: Format = pf24bit; break;
    case 32: Format = pf32bit; break;
    // Unsupported depths return without touching the bitmap; nothing reports the failure.
    default: return;
  }
  if (!pDib || !aBmp || aWidth < 1 || aHeight < 1 || aWidth > MaxBitmapWidth) return;
  aBmp->SetPixelFormat(Format);
  aBmp->SetSize(aWidth, aHeight);
  // Rows are taken as packed aWidth * bytes-per-pixel, with no padding, copied in the order given,
  // and without any byte swapping; 16 bits means 2 bytes.
  const size_t RowBytes = size_t(aWidth) * size_t(aPxlBits / 8);
  for (int32_t k = 0; k < aHeight; ++k) std::memcpy(aBmp->ScanLine(k), pDib + size_t(k) * RowBytes, RowBytes);
}

// ---- thumbnails ---------------------------------------------------------------------------------

LongBool TRastManager::Get_ThumbImage(const TBitmap* srcBmp, int32_t thumbWidth, TBitmap* thumbBmp,
                                      TRastView* pGetThumbSrcView, const int32_t* pAtThumbHeight) const {
  // Width or height 0 is an empty source: there is no proportion to keep.
  if (!HasPixels(srcBmp) || !thumbBmp || thumbWidth < 1 || thumbWidth > MaxBitmapWidth) return false;
  int32_t ThumbH;
  if (pAtThumbHeight) {
    ThumbH = *pAtThumbHeight;
    if (ThumbH < 1) return false;
  } else {
    // The height keeps the source proportion: 640x480 at width 160 gives 480 / 640 * 160 = 120,
    // and is at least 1 after rounding.
    const long double Scaled = static_cast<long double>(srcBmp->Height()) / srcBmp->Width() * thumbWidth;
    if (Scaled > INT32_MAX) return false;
    ThumbH = int32_t(std::max<int64_t>(1, Round(Scaled)));
  }
  // A thumbnail of its own source is made from a copy of it.
  TBitmap Copy;
  TBitmap* Src = const_cast<TBitmap*>(srcBmp);
  // A copy is taken when the source is the target, because resizing the target would otherwise
  // destroy the source.
  if (srcBmp == thumbBmp) {
    Copy.Assign(*srcBmp);
    Src = &Copy;
  }
  const TPixelFormat F = thumbBmp->PixelFormat();
  // An 8-, 24- or 32-bit thumbnail keeps its format; any other becomes 24-bit.
  if (F != pf8bit && F != pf24bit && F != pf32bit) thumbBmp->SetPixelFormat(pf24bit);
  thumbBmp->SetSize(thumbWidth, ThumbH);
  TRastPainter& P = *RastPainter;
  P.FillTBitmap(thumbBmp, 0, nullptr, nullptr);
  // Before scaling, the source's top-left thumbWidth x ThumbH area is blitted 1:1 with rmSrc over
  // the zero fill.
  P.BitBltTBitmap(thumbBmp, 0, 0, thumbWidth, ThumbH, Src, 0, 0, rmSrc, nullptr);
  const TRastViewControler& C = *RastViewControler;
  TRastView V;
  C.InitialView(V);
  // The view maps the whole source onto the whole thumbnail, and painting through it scales the
  // source down or up to fit.
  C.RefreshView1(V, 0, 0, Src->Width() - 1, Src->Height() - 1, 0, 0, thumbWidth - 1, ThumbH - 1);
  P.PaintTBitmap(nullptr, V, thumbBmp, Src);
  // The caller may keep the view to map thumbnail points back to the source.
  if (pGetThumbSrcView) *pGetThumbSrcView = V;
  return true;
}
