// The raster manager's conversions between bitmaps, row buffers and raw images, the transforms of
// whole row buffers, and thumbnails.
#include "RastLib/RastManage.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastPaint.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"
#include "UtilityLib/MsgVocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Indices of the progress words in the message vocabulary.
constexpr size_t VerbFlip = 51, VerbFinish = 70;
constexpr size_t NounImage = 2;

String Word(const std::vector<String>& Table, size_t Index) { return Index < Table.size() ? Table[Index] : String(); }

double MiB(int64_t Bytes) { return double(Bytes) / 1048576.0; }

bool HasPixels(const TBitmap* aBmp) { return aBmp && aBmp->Width() >= 1 && aBmp->Height() >= 1; }

// tarBmp becomes srcBmp's size in Format with srcBmp drawn on it. The target's old pixels are
// dropped first, so nothing of them is converted only to be overwritten.
void DrawConverted(const TBitmap* srcBmp, TBitmap* tarBmp, TPixelFormat Format) {
  if (!HasPixels(srcBmp) || !tarBmp) return;
  if (srcBmp == tarBmp) {
    tarBmp->SetPixelFormat(Format);
    return;
  }
  tarBmp->ReleaseImage();
  tarBmp->SetPixelFormat(Format);
  tarBmp->SetSize(srcBmp->Width(), srcBmp->Height());
  tarBmp->Canvas().Draw(0, 0, *srcBmp);
}

// Runs Convert(scratch, aBmp) with a copy of aBmp in a scratch bitmap: the shared one unless it
// is aBmp itself, else one of the call's own. The scratch image is released however the call ends.
template <class TConvert>
void ConvertThroughScratch(TBitmap* aBmp, TConvert Convert) {
  TBitmap Local;
  TBitmap* Scratch = RastTempBitmap && RastTempBitmap != aBmp ? RastTempBitmap : &Local;
  struct TRelease {
    TBitmap* B;
    ~TRelease() { B->ReleaseImage(); }
  } Release{Scratch};
  Scratch->Assign(*aBmp);
  Convert(Scratch, aBmp);
}

}  // namespace

// ---- bitmap conversions -------------------------------------------------------------------------

void TRastManager::CopyTBitmap(const TBitmap* frBmp, TBitmap* toBmp) const {
  if (!frBmp || !toBmp || frBmp == toBmp) return;
  toBmp->Assign(*frBmp);
}

void TRastManager::ConvertTBitmap_To24bit(const TBitmap* srcBmp, TBitmap* tarBmp) const {
  DrawConverted(srcBmp, tarBmp, pf24bit);
}

void TRastManager::ConvertTBitmap_To32bit(const TBitmap* srcBmp, TBitmap* tarBmp) const {
  DrawConverted(srcBmp, tarBmp, pf32bit);
}

void TRastManager::ConvertTBitmap_To24bit01(TBitmap* aBmp) const {
  if (!HasPixels(aBmp) || aBmp->PixelFormat() == pf24bit) return;
  ConvertThroughScratch(aBmp, [this](TBitmap* Src, TBitmap* Tar) { ConvertTBitmap_To24bit(Src, Tar); });
}

void TRastManager::ConvertTBitmap_To32bit01(TBitmap* aBmp) const {
  if (!HasPixels(aBmp) || aBmp->PixelFormat() == pf32bit) return;
  ConvertThroughScratch(aBmp, [this](TBitmap* Src, TBitmap* Tar) { ConvertTBitmap_To32bit(Src, Tar); });
}

bool TRastManager::IsPo2Bmp(const TBitmap* abmp) const {
  if (!HasPixels(abmp)) return false;
  const auto Po2 = [](int32_t v) { return v >= 2 && (v & (v - 1)) == 0; };
  return Po2(abmp->Width()) && Po2(abmp->Height());
}

// ---- row buffers onto bitmaps -----------------------------------------------------------------

namespace {

// The row buffer is one the painter can read: pixels of 0 (one bit), 1, 3 or 4 bytes, rows that
// hold their pixels, and a size a bitmap can have.
bool ImageOk(const uint8_t* pImgScan0, int32_t ImgRowBytes, int32_t ImageWidth, int32_t ImageHeight,
             int32_t ImgBytesPerPixel) {
  if (!pImgScan0 || ImageWidth < 1 || ImageHeight < 1 || ImageWidth > MaxBitmapWidth) return false;
  if (ImgBytesPerPixel != 0 && ImgBytesPerPixel != 1 && ImgBytesPerPixel != 3 && ImgBytesPerPixel != 4) return false;
  const int64_t Bits = ImgBytesPerPixel == 0 ? 1 : int64_t(ImgBytesPerPixel) * 8;
  return ImgRowBytes >= 1 && (int64_t(ImageWidth) * Bits + 7) / 8 <= ImgRowBytes;
}

// Fills the bitmap with colour 0 and paints the image through the view. The bitmap has pixels.
void PaintImageOn(TBitmap* aBmp, const TRastView& V, const uint8_t* pImgScan0, int32_t ImgRowBytes,
                  int32_t ImageWidth, int32_t ImageHeight, int32_t ImgBytesPerPixel, LongBool ImgDIBUpWard) {
  const int32_t Bits = aBmp->PixelFormat() == pf8bit    ? 8
                       : aBmp->PixelFormat() == pf24bit ? 24
                       : aBmp->PixelFormat() == pf32bit ? 32
                                                        : 0;
  // An 8-bit bitmap takes indices as they are; colours it takes through a 24-bit image and the
  // toolkit's colour reduction, as do the formats the painter does not write.
  if (Bits == 0 || (Bits == 8 && ImgBytesPerPixel != 1)) {
    TBitmap Direct(aBmp->Width(), aBmp->Height(), pf24bit);
    PaintImageOn(&Direct, V, pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel, ImgDIBUpWard);
    Direct.SetPixelFormat(aBmp->PixelFormat());
    *aBmp = std::move(Direct);
    return;
  }
  TRastPainter& P = *RastPainter;
  P.FillTBitmap(aBmp, 0, nullptr, nullptr);
  TScan0Param C;
  if (!RastManager->GetTBitmapScan0Param(aBmp, C)) return;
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
  return ConvertScan0_ToTBitmap(pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel, 0, aBmp,
                                ImgDIBUpWard, nullptr);
}

LongBool TRastManager::ConvertScan0_ToTBitmap(const uint8_t* pImgScan0, int32_t ImgRowBytes, int32_t ImageWidth,
                                              int32_t ImageHeight, int32_t ImgBytesPerPixel, int32_t atBmpWidth,
                                              TBitmap* aBmp, LongBool ImgDIBUpWard,
                                              TRastView* pDnSzRastView) const {
  if (!aBmp || !ImageOk(pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel)) return false;
  int32_t W = ImageWidth, H = ImageHeight;
  if (atBmpWidth >= 1 && atBmpWidth != ImageWidth) {
    if (atBmpWidth > MaxBitmapWidth) return false;
    const long double Scaled = static_cast<long double>(ImageHeight) / ImageWidth * atBmpWidth;
    if (Scaled > INT32_MAX) return false;
    W = atBmpWidth;
    H = int32_t(std::max<int64_t>(1, Round(Scaled)));
  }
  aBmp->SetSize(W, H);
  const TRastViewControler& C = *RastViewControler;
  TRastView V;
  C.InitialView(V);
  C.RefreshView1(V, 0, 0, ImageWidth - 1, ImageHeight - 1, 0, 0, W - 1, H - 1);
  PaintImageOn(aBmp, V, pImgScan0, ImgRowBytes, ImageWidth, ImageHeight, ImgBytesPerPixel, ImgDIBUpWard);
  if (pDnSzRastView && W != ImageWidth) *pDnSzRastView = V;
  return aBmp->Width() > 0;
}

// ---- row-buffer transforms ----------------------------------------------------------------------

LongBool TRastManager::Scanlines_FlipY(uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                                       int32_t imageHeight, int32_t) const {
  if (!pImageStart0 || imageWidth < 1 || imageHeight < 1 || stride_BytesPerRow < 1) return false;
  const int64_t Bytes = int64_t(stride_BytesPerRow) * imageHeight;
  const String Flip = Word(MsgVerbs, VerbFlip), Image = Word(MsgNouns, NounImage);
  ReportRastProgress(String(), Format(u"%sY %s (%.3fMB)...", {Flip, Image, MiB(Bytes)}), 0, imageHeight);
  for (int32_t j = 0; j < imageHeight / 2; ++j) {
    uint8_t* a = pImageStart0 + int64_t(j) * stride_BytesPerRow;
    uint8_t* b = pImageStart0 + int64_t(imageHeight - 1 - j) * stride_BytesPerRow;
    std::swap_ranges(a, a + stride_BytesPerRow, b);
  }
  ReportRastProgress(String(), Format(u"%s %sY %s (%.3fMB)...", {Word(MsgVerbs, VerbFinish), Flip, Image, MiB(Bytes)}),
                     imageHeight, imageHeight);
  return true;
}
