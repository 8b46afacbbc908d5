// The raster painter's alpha blending and block copies.
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastPaint.h"
#include "RastLib/RastPaint_Map.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace rastpaint;

namespace {

// The largest image column index the blend workers accept, so images up to MaxRowPixels wide pass
// and wider ones make the worker raise.
constexpr int32_t HighRow = MaxRowPixels - 1;  // 4999999

// A blend canvas must be non-nil, have a positive size and 3 or 4 bytes per pixel, and one row of
// pixels must fit in the stride; the product is taken in 64 bits so a huge width cannot wrap round
// and slip past the check.
bool CanvasOk(const uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth, int32_t CnvHeight, int32_t cnvBpp) {
  return CnvScan0 && CnvWidth > 0 && CnvHeight > 0 && (cnvBpp == 3 || cnvBpp == 4) &&
         int64_t(CnvWidth) * cnvBpp <= cnvRowBytes;
}

// Images take 1 to 4 bytes per pixel under the same stride rule: for example, width 100 at 3 bytes
// needs a stride of at least 300.
bool ImageOk(const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth, int32_t ImgHeight, int32_t imgBpp) {
  return ImgScan0 && ImgWidth > 0 && ImgHeight > 0 && imgBpp > 0 && imgBpp <= 4 &&
         int64_t(ImgWidth) * imgBpp <= ImgRowBytes;
}

// Blue, green, red of image pixel c of a row (8-bit pixels through the table).
inline const uint8_t* SourceBGR(const uint8_t* S, int32_t c, int32_t imgBpp, const TColorTable& Table) {
  // For 1-byte pixels this points at the table entry's blue field and relies on blue, green and
  // red following it. For wider pixels it points at the pixel itself, so a 4-byte pixel's fourth
  // byte is P[3].
  return imgBpp == 1 ? &Table[S[c]].rgbBlue : S + ptrdiff_t(c) * imgBpp;
}

// Only the three colour bytes are compared; the fourth byte of a 32-bit source never affects the
// match.
inline bool IsColor(const uint8_t* P, const uint8_t* Key) { return P[0] == Key[0] && P[1] == Key[1] && P[2] == Key[2]; }

// D = T[S][a] + T[D][255 - a] for blue, green and red.
inline void Blend3(uint8_t* D, const uint8_t* S, uint32_t a, const uint8_t* T) {
  // Table rows are 256 bytes, row a holding the products for alpha a. The two weights add to 255
  // and each rounded term is at most its weight, so the sum never exceeds 255 and the byte cast
  // loses nothing.
  const uint8_t* Ta = T + a * 256;
  const uint8_t* Tb = T + (255 - a) * 256;
  D[0] = uint8_t(Ta[S[0]] + Tb[D[0]]);
  D[1] = uint8_t(Ta[S[1]] + Tb[D[1]]);
  D[2] = uint8_t(Ta[S[2]] + Tb[D[2]]);
}

// N bytes of a contiguous run blended at one alpha: the product table's sums. Each term is
// Round(v / 255) for v = byte * alpha up to 255 * 255, which is (t * 257) >> 16 with t = v + 128
// (v / 255 never ends in exactly one half), so it equals the table's entry; t stays below 65536,
// so the whole sum is done in 16-bit lanes (the high half of t * 257 is one multiply).
#if defined(__SSE2__)
inline __m128i BlendLanes(__m128i s, __m128i d, __m128i A, __m128i B, __m128i Half, __m128i M257) {
  // Lanes hold zero-extended bytes, so s * A is at most 65025 and adding 128 stays below 65536;
  // the low 16-bit multiply is therefore exact, and the high-half multiply by 257 yields (t * 257)
  // >> 16. Each result is at most 255 and so is their sum, so the later pack does not saturate.
  const __m128i x = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(s, A), Half), M257);
  const __m128i y = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(d, B), Half), M257);
  return _mm_add_epi16(x, y);
}
#endif

// N counts bytes, not pixels, and D is blended in place; a must lie in 0..255 so that 255 - a
// stays a valid weight.
void BlendRun(uint8_t* D, const uint8_t* S, size_t N, uint32_t a) {
  const uint16_t A = uint16_t(a), B = uint16_t(255 - a);
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i VA = _mm_set1_epi16(int16_t(A)), VB = _mm_set1_epi16(int16_t(B));
  const __m128i Half = _mm_set1_epi16(128), M257 = _mm_set1_epi16(257), Zero = _mm_setzero_si128();
  // Each step loads 16 unaligned bytes twice from each side and widens each half to eight 16-bit
  // lanes, so any byte offset works. The last fewer than 32 bytes go to the scalar loop.
  for (; i + 32 <= N; i += 32) {
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i + 16));
    const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + i));
    const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(D + i + 16));
    const __m128i r0 = BlendLanes(_mm_unpacklo_epi8(s0, Zero), _mm_unpacklo_epi8(d0, Zero), VA, VB, Half, M257);
    const __m128i r1 = BlendLanes(_mm_unpackhi_epi8(s0, Zero), _mm_unpackhi_epi8(d0, Zero), VA, VB, Half, M257);
    const __m128i r2 = BlendLanes(_mm_unpacklo_epi8(s1, Zero), _mm_unpacklo_epi8(d1, Zero), VA, VB, Half, M257);
    const __m128i r3 = BlendLanes(_mm_unpackhi_epi8(s1, Zero), _mm_unpackhi_epi8(d1, Zero), VA, VB, Half, M257);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), _mm_packus_epi16(r0, r1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i + 16), _mm_packus_epi16(r2, r3));
  }
#endif
  // The scalar tail uses the same formula. Example: S = 200 and D = 50 at a = 100 give (20128 *
  // 257) >> 16 = 78 and (7878 * 257) >> 16 = 30, so D becomes 108, matching Round(20000 / 255) +
  // Round(7750 / 255).
  for (; i < N; ++i) {
    const uint32_t x = (uint32_t(S[i]) * A + 128) * 257, y = (uint32_t(D[i]) * B + 128) * 257;
    D[i] = uint8_t((x >> 16) + (y >> 16));
  }
}

}  // namespace

// Checks are made in order: canvas, image pixel size, image width, image, then alpha memory. A bad
// canvas or pixel size returns silently before any raise, while a too-wide image raises even when
// its pointer is nil. After the map is built, a uniform 24-to-24 paint takes the run path and
// everything else goes pixel by pixel.
void TRastPainter::PaintScan0_AlphaBlend_24Bit(const TImageTransform* pImgTransform, const TRastView& aView,
                                               uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
                                               int32_t CnvHeight, const uint8_t* ImgScan0, int32_t ImgRowBytes,
                                               int32_t ImgWidth, int32_t ImgHeight, const uint8_t* AlphaScan0,
                                               int32_t AlphaRowBytes, int32_t AlphaWidth, int32_t AlphaHeight,
                                               const uint8_t* pImgAlpha, const TColor* pTransparentColor,
                                               int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel,
                                               int32_t alphaBytesPerPixel, LongBool cnvDIBUpward,
                                               LongBool imgDIBUpward, const TColorTable* pImgColorTable) {
  if (!CanvasOk(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cnvBytesPerPixel)) return;
  // 2-byte images and sizes above 4 paint nothing.
  if (imgBytesPerPixel != 1 && imgBytesPerPixel != 3 && imgBytesPerPixel != 4) return;
  if (ImgWidth - 1 > HighRow)
    throw Exception(Format(u"%d (ImageWidth-1) must <= %d (High(TConstBGR24s))", {ImgWidth - 1, HighRow}));
  if (!ImageOk(ImgScan0, ImgRowBytes, ImgWidth, ImgHeight, imgBytesPerPixel)) return;
  // The alpha memory's sizes are checked only when its pointer is given.
  const bool HasAlpha = AlphaScan0 != nullptr;
  if (HasAlpha) {
    if (AlphaWidth - 1 > HighRow)
      throw Exception(Format(u"%d (AlphaWidth-1) must <= %d )High(TConstBGR24s))", {AlphaWidth - 1, HighRow}));
    // The alpha memory is read at the very same image row and column as the source, so its size
    // must match exactly.
    if (AlphaWidth != ImgWidth || AlphaHeight != ImgHeight)
      throw Exception(u"Alpha Bitmap and Image Bimtap must be same size");
    if (!ImageOk(AlphaScan0, AlphaRowBytes, AlphaWidth, AlphaHeight, alphaBytesPerPixel)) return;
  }
  TPaintMap M;
  // PrepareMap fills M; false means no canvas pixel is visible. The code below reads canvas
  // columns X0..X1 and rows Y0..Y1, finds them in ColTab and RowTab from BoxMinX and BoxMinY, and
  // treats negative entries as falling outside the image.
  if (!PrepareMap(pImgTransform, aView, FMerge_View_Transform, CnvWidth, CnvHeight, ImgWidth, ImgHeight, M)) return;
  // The table is read only for 1-byte images.
  const TColorTable& Table = pImgColorTable ? *pImgColorTable : FActColorTable;
  const uint32_t Global = pImgAlpha ? *pImgAlpha : 255;
  const uint8_t* T = RastMulDiv255Table.get();
  // Key stays zero without a transparent colour; every use of it is guarded by Transparent.
  uint8_t Key[3] = {};
  if (pTransparentColor) {
    const uint32_t K = uint32_t(RastManager->TColorToIntTBGR24(*pTransparentColor));
    // The value is split low byte first, so Key matches the pixel's blue, green, red order.
    Key[0] = uint8_t(K), Key[1] = uint8_t(K >> 8), Key[2] = uint8_t(K >> 16);
  }
  const bool Transparent = pTransparentColor != nullptr;
  const bool Up = bool(imgDIBUpward);
  // At a global alpha of 0 or 255 the per-pixel path either skips or copies, so the run path is
  // used only strictly between them and only when nothing varies per pixel.
  if (!HasAlpha && !Transparent && imgBytesPerPixel == 3 && cnvBytesPerPixel == 3 && !M.Rotated && !M.Transform &&
      Global > 0 && Global < 255) {
    // One alpha for all: runs of consecutive image columns are blended as byte runs. An unturned
    // view shows the same image columns on every canvas row, so the runs are found once.
    const int32_t N = M.X1 - M.X0 + 1;
    // Cols[0] is the column table entry for canvas column X0.
    const int32_t* Cols = M.ColTab + (M.X0 - M.BoxMinX);
    struct TRun {
      int32_t i, c, n;  // first canvas column (from X0), its image column, pixels
    };
    std::vector<TRun> Runs;
    // Runs are the longest stretches where neighbouring canvas columns map to neighbouring image
    // columns. Cols = 4, 5, 6, 6, 7, -1, 9 gives runs (0, 4, 3), (3, 6, 2) and (6, 9, 1). A 1:1
    // view yields one long run, while an enlarging view yields many short ones.
    for (int32_t i = 0; i < N;) {
      if (Cols[i] < 0) {
        ++i;
        continue;
      }
      int32_t j = i + 1;
      while (j < N && Cols[j] == Cols[j - 1] + 1) ++j;
      Runs.push_back({i, Cols[i], j - i});
      i = j;
    }
    for (int32_t y = M.Y0; y <= M.Y1; ++y) {
      const int32_t r = M.RowTab[y - M.BoxMinY];
      // Canvas rows whose image row lies outside the image keep their pixels.
      if (r < 0) continue;
      const uint8_t* Src = RowAt(ImgScan0, ImgRowBytes, ImgHeight, Up, r);
      // Dst is offset by X0 pixels because each run's i counts from X0.
      uint8_t* Dst = RowAt(CnvScan0, cnvRowBytes, CnvHeight, cnvDIBUpward, y) + ptrdiff_t(M.X0) * 3;
      for (const TRun& R : Runs)
        BlendRun(Dst + ptrdiff_t(R.i) * 3, Src + ptrdiff_t(R.c) * 3, size_t(R.n) * 3, Global);
    }
    return;
  }
  // The lambda receives the canvas pixel, the image row, and the image row and column that the map
  // assigns to it.
  ForEachPixel(M, CnvScan0, cnvRowBytes, CnvHeight, cnvDIBUpward, cnvBytesPerPixel, ImgScan0, ImgRowBytes, Up,
               [&](uint8_t* D, const uint8_t* S, int32_t r, int32_t c) {
                 const uint8_t* P = SourceBGR(S, c, imgBytesPerPixel, Table);
                 // The transparent test uses the colour after any table lookup, so an 8-bit pixel
                 // matches by its expanded colour.
                 if (Transparent && IsColor(P, Key)) return;
                 uint32_t a = Global;
                 if (HasAlpha) {
                   // The alpha memory's rows are located with the image's bottom-up flag.
                   const uint8_t* ARow = RowAt(AlphaScan0, AlphaRowBytes, AlphaHeight, Up, r);
                   // The global alpha is multiplied by the alpha memory's first byte over 255. At
                   // a global 255 a byte of 128 stays 128; at a global 100 it becomes Round(12800
                   // / 255) = 50.
                   a = T[a * 256 + ARow[ptrdiff_t(c) * alphaBytesPerPixel]];
                 }
                 if (a == 0) return;
                 // Fully opaque pixels are copied, and a 4-byte canvas gets alpha 255. Blend3
                 // leaves that fourth byte unchanged.
                 if (a == 255) {
                   std::memcpy(D, P, 3);
                   if (cnvBytesPerPixel == 4) D[3] = 255;
                   return;
                 }
                 Blend3(D, P, a, T);
               });
}

// Alpha comes from each pixel's fourth byte for 4-byte images and is 255 otherwise, capped by the
// given value. Rotated or transformed maps return after PrepareMap without raising.
void TRastPainter::PaintScan0_AlphaBlend_32Bit(const TImageTransform* pImgTransform, const TRastView& aView,
                                               uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvWidth,
                                               int32_t CnvHeight, const uint8_t* ImgScan0, int32_t ImgRowBytes,
                                               int32_t ImgWidth, int32_t ImgHeight, int32_t cnvBytesPerPixel,
                                               int32_t imgBytesPerPixel, LongBool cnvDIBUpward,
                                               LongBool imgDIBUpward, const TColorTable* pImgColorTable,
                                               const uint8_t* pSetAlphaValue) {
  if (!CanvasOk(CnvScan0, cnvRowBytes, CnvWidth, CnvHeight, cnvBytesPerPixel)) return;
  if (imgBytesPerPixel != 1 && imgBytesPerPixel != 3 && imgBytesPerPixel != 4) return;
  if (ImgWidth - 1 > HighRow)
    throw Exception(Format(u"%d (ImageWidth-1) must <= %d (High(TConstBGR32s))", {ImgWidth - 1, HighRow}));
  if (!ImageOk(ImgScan0, ImgRowBytes, ImgWidth, ImgHeight, imgBytesPerPixel)) return;
  TPaintMap M;
  if (!PrepareMap(pImgTransform, aView, FMerge_View_Transform, CnvWidth, CnvHeight, ImgWidth, ImgHeight, M)) return;
  if (M.Rotated || M.Transform) return;  // the 32-bit blend paints unturned views only
  const TColorTable& Table = pImgColorTable ? *pImgColorTable : FActColorTable;
  const uint8_t* T = RastMulDiv255Table.get();
  const uint32_t Limit = pSetAlphaValue ? *pSetAlphaValue : 255;
  ForEachPixel(M, CnvScan0, cnvRowBytes, CnvHeight, cnvDIBUpward, cnvBytesPerPixel, ImgScan0, ImgRowBytes,
               imgDIBUpward, [&](uint8_t* D, const uint8_t* S, int32_t, int32_t c) {
                 const uint8_t* P = SourceBGR(S, c, imgBytesPerPixel, Table);
                 const uint32_t Own = imgBytesPerPixel == 4 ? P[3] : 255;
                 // For example, an own alpha of 200 under a limit of 100 blends at 100; a limit of
                 // 0 paints nothing.
                 const uint32_t a = std::min(Own, Limit);
                 if (a == 0) return;
                 if (a == 255) {
                   std::memcpy(D, P, 3);
                   if (cnvBytesPerPixel == 4) D[3] = 255;
                   return;
                 }
                 Blend3(D, P, a, T);
               });
}

// The value means different things to the two workers. For 1- and 3-byte images it is the global
// alpha of every pixel; for other sizes it only caps each pixel's own alpha. A 2-byte image
// reaches the 32-bit worker, which rejects it.
void TRastPainter::PaintScan0_AlphaBlend(const TImageTransform* pImgTransform, const TRastView& aView,
                                         uint8_t* CnvScan0, int32_t CnvRowBytes, int32_t CnvWidth, int32_t CnvHeight,
                                         const uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgWidth,
                                         int32_t ImgHeight, int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel,
                                         LongBool cnvDIBUpWard, LongBool ImgDIBUpWard, const uint8_t* pAlphaValue,
                                         const TColorTable* p8bitColorTable) {
  // Alpha is a local value, and its address lives through the worker call.
  const uint8_t Alpha = pAlphaValue ? *pAlphaValue : 100;
  if (imgBytesPerPixel == 1 || imgBytesPerPixel == 3)
    PaintScan0_AlphaBlend_24Bit(pImgTransform, aView, CnvScan0, CnvRowBytes, CnvWidth, CnvHeight, ImgScan0,
                                ImgRowBytes, ImgWidth, ImgHeight, nullptr, 0, 0, 0, &Alpha, nullptr, cnvBytesPerPixel,
                                imgBytesPerPixel, 0, cnvDIBUpWard, ImgDIBUpWard, p8bitColorTable);
  else
    PaintScan0_AlphaBlend_32Bit(pImgTransform, aView, CnvScan0, CnvRowBytes, CnvWidth, CnvHeight, ImgScan0,
                                ImgRowBytes, ImgWidth, ImgHeight, cnvBytesPerPixel, imgBytesPerPixel, cnvDIBUpWard,
                                ImgDIBUpWard, p8bitColorTable, &Alpha);
}

void TRastPainter::PaintScan0_AlphaBlend(const TImageTransform* pImgTransform, const TRastView& aView,
                                         TBitmap* cnvBmp, const uint8_t* ImgScan0, int32_t ImgRowBytes,
                                         int32_t ImgWidth, int32_t ImgHeight, int32_t imgBytesPerPixel,
                                         LongBool ImgDIBUpWard, const uint8_t* pAlphaValue,
                                         const TColorTable* p8bitColorTable) {
  if (!cnvBmp || cnvBmp->Empty()) return;
  // 1- and 2-byte images are painted without blending, and the alpha value is ignored for them.
  if (imgBytesPerPixel == 1 || imgBytesPerPixel == 2) {
    PaintScan0_B(pImgTransform, aView, cnvBmp, ImgScan0, ImgRowBytes, ImgWidth, ImgHeight, imgBytesPerPixel,
                 ImgDIBUpWard);
    return;
  }
  // A device-format canvas is switched to match the image (32-bit for 4-byte images, 24-bit
  // otherwise) before its pixel memory is read.
  if (cnvBmp->PixelFormat() == pfDevice) cnvBmp->SetPixelFormat(imgBytesPerPixel == 4 ? pf32bit : pf24bit);
  TScan0Param C;
  if (!RastManager->GetTBitmapScan0Param(cnvBmp, C)) return;
  const uint8_t Alpha = pAlphaValue ? *pAlphaValue : 100;
  if (imgBytesPerPixel == 3)
    PaintScan0_AlphaBlend_24Bit(pImgTransform, aView, C.spScan0, C.spRowBytes, cnvBmp->Width(), cnvBmp->Height(),
                                ImgScan0, ImgRowBytes, ImgWidth, ImgHeight, nullptr, 0, 0, 0, &Alpha, nullptr,
                                C.spBytesPerPixel, 3, 0, C.spDIBUpWard, ImgDIBUpWard, p8bitColorTable);
  else
    PaintScan0_AlphaBlend_32Bit(pImgTransform, aView, C.spScan0, C.spRowBytes, cnvBmp->Width(), cnvBmp->Height(),
                                ImgScan0, ImgRowBytes, ImgWidth, ImgHeight, C.spBytesPerPixel, imgBytesPerPixel,
                                C.spDIBUpWard, ImgDIBUpWard, p8bitColorTable, &Alpha);
}

// The canvas must be 24- or 32-bit. An alpha bitmap that is given but has another format or size
// rejects the whole paint rather than being ignored. The image format then chooses how the pixels
// reach a worker.
void TRastPainter::PaintTBitmap_AlphaBlend(const TImageTransform* pImgTransform, const TRastView& aView,
                                           TBitmap* CnvBmp, TBitmap* ImgBmp, TBitmap* AlphaBmp,
                                           const uint8_t* pSetAndIgnore32BitAlphaValue,
                                           const TColor* pTransparentColor) {
  if (!CnvBmp || !ImgBmp || CnvBmp->Empty() || ImgBmp->Empty()) return;
  if (CnvBmp->PixelFormat() != pf24bit && CnvBmp->PixelFormat() != pf32bit) return;
  TScan0Param C, I, A;
  if (AlphaBmp) {
    if ((AlphaBmp->PixelFormat() != pf24bit && AlphaBmp->PixelFormat() != pf32bit) ||
        AlphaBmp->Width() != ImgBmp->Width() || AlphaBmp->Height() != ImgBmp->Height())
      return;
    if (!RastManager->GetTBitmapScan0Param(AlphaBmp, A)) return;
  }
  if (!RastManager->GetTBitmapScan0Param(CnvBmp, C) || !RastManager->GetTBitmapScan0Param(ImgBmp, I)) return;
  // W and H serve as both image and alpha sizes, which the checks above have already made equal.
  const int32_t W = ImgBmp->Width(), H = ImgBmp->Height();
  // When AlphaBmp is nil the alpha pointer passed is nil, and the worker then never reads the
  // other alpha fields of A.
  const auto Blend24 = [&](const uint8_t* Scan0, int32_t RowBytes, int32_t Bpp, const TColorTable* Table) {
    PaintScan0_AlphaBlend_24Bit(pImgTransform, aView, C.spScan0, C.spRowBytes, CnvBmp->Width(), CnvBmp->Height(),
                                Scan0, RowBytes, W, H, AlphaBmp ? A.spScan0 : nullptr, A.spRowBytes, W, H,
                                pSetAndIgnore32BitAlphaValue, pTransparentColor, C.spBytesPerPixel, Bpp,
                                A.spBytesPerPixel, C.spDIBUpWard, I.spDIBUpWard, Table);
  };
  switch (ImgBmp->PixelFormat()) {
    // Bits are expanded into a tightly packed top-down buffer whose stride is W.
    case pf1bit: {
      // Expanded to 8-bit indices 0 and 255 of the grey ramp, then blended.
      std::vector<uint8_t> Bytes(size_t(W) * size_t(H));
      for (int32_t y = 0; y < H; ++y) {
        // The source row is found through the bitmap's own orientation, so y is an image row.
        const uint8_t* S = RowAt(I.spScan0, I.spRowBytes, H, I.spDIBUpWard, y);
        for (int32_t x = 0; x < W; ++x)
          Bytes[size_t(y) * size_t(W) + size_t(x)] = (S[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      }
      const LongBool Up = I.spDIBUpWard;
      I.spDIBUpWard = false;
      Blend24(Bytes.data(), W, 1, &RastGrayColorTable);
      I.spDIBUpWard = Up;
      break;
    }
    case pf8bit: {
      TColorTable Table{};
      int32_t Count = 0;
      // The bitmap's own colour table is used for the lookup; Count is not used.
      RastManager->GetTColorTable(ImgBmp, Table, Count);
      Blend24(I.spScan0, I.spRowBytes, 1, &Table);
      break;
    }
    case pf24bit: Blend24(I.spScan0, I.spRowBytes, 3, nullptr); break;
    case pf32bit:
      // With a value, 4-byte pixels are blended at that global alpha and their own fourth byte is
      // ignored. Without one, each pixel's own alpha is used uncapped, and the alpha bitmap and
      // transparent colour play no part.
      if (pSetAndIgnore32BitAlphaValue)
        Blend24(I.spScan0, I.spRowBytes, 4, nullptr);
      else
        PaintScan0_AlphaBlend_32Bit(pImgTransform, aView, C.spScan0, C.spRowBytes, CnvBmp->Width(),
                                    CnvBmp->Height(), I.spScan0, I.spRowBytes, W, H, C.spBytesPerPixel, 4,
                                    C.spDIBUpWard, I.spDIBUpWard, nullptr, nullptr);
      break;
    // Other pixel formats paint nothing.
    default: break;
  }
}

// ---- block copies ------------------------------------------------------------------------------

namespace {

// Clips the block to both bitmaps; false when nothing is left.
bool ClipBlock(int32_t& cnvX, int32_t& cnvY, int32_t& W, int32_t& H, int32_t& srcX, int32_t& srcY, int32_t CnvW,
               int32_t CnvH, int32_t ImgW, int32_t ImgH) {
  // The arithmetic is done in 64 bits, so sums of large offsets and lengths cannot overflow.
  int64_t cx = cnvX, cy = cnvY, sx = srcX, sy = srcY, w = W, h = H;
  // A negative start is cut to 0 and the other side's start and the length move with it. srcX =
  // -3, cnvX = 10, W = 20 become 0, 13, 17.
  const auto Cut = [](int64_t& a, int64_t& b, int64_t& len) {
    if (a < 0) b -= a, len += a, a = 0;
  };
  Cut(sx, cx, w), Cut(cx, sx, w), Cut(sy, cy, h), Cut(cy, sy, h);
  // The length is then limited by the room left on both sides. Continuing the example with ImgW =
  // 15, w = min(17, 15, CnvW - 13).
  w = std::min({w, int64_t(ImgW) - sx, int64_t(CnvW) - cx});
  h = std::min({h, int64_t(ImgH) - sy, int64_t(CnvH) - cy});
  // Blocks that start past either far edge end up with a non-positive length here.
  if (w <= 0 || h <= 0) return false;
  cnvX = int32_t(cx), cnvY = int32_t(cy), srcX = int32_t(sx), srcY = int32_t(sy), W = int32_t(w), H = int32_t(h);
  return true;
}

}  // namespace

// The paint mode and the alpha value are ignored. Which pixels are written, and how they are
// converted, depends on the two pixel sizes and on which transparency is given.
void TRastPainter::BitBltScan0(uint8_t* CnvScan0, int32_t cnvX, int32_t cnvY, int32_t aWidth, int32_t aHeight,
                               const uint8_t* ImgScan0, int32_t srcX, int32_t srcY, TRasPaintMode,
                               int32_t cnvBytesPerPixel, int32_t imgBytesPerPixel, int32_t cnvRowBytes,
                               int32_t CnvWidth, int32_t CnvHeight, int32_t ImgRowBytes, int32_t ImgWidth,
                               int32_t ImgHeight, LongBool cnvDIBUpWard, LongBool ImgDIBUpWard,
                               const TColor* PTransparentColor, const uint8_t* PTransp8BitIndex, const uint8_t*) {
  if (!CnvScan0 || !ImgScan0 || cnvBytesPerPixel <= 0 || cnvBytesPerPixel > 4 || imgBytesPerPixel <= 0 ||
      imgBytesPerPixel > 4 || CnvWidth <= 0 || CnvHeight <= 0 || ImgWidth <= 0 || ImgHeight <= 0)
    return;
  if (int64_t(CnvWidth) * cnvBytesPerPixel > cnvRowBytes || int64_t(ImgWidth) * imgBytesPerPixel > ImgRowBytes) return;
  if (!ClipBlock(cnvX, cnvY, aWidth, aHeight, srcX, srcY, CnvWidth, CnvHeight, ImgWidth, ImgHeight)) return;
  const int32_t cb = cnvBytesPerPixel, ib = imgBytesPerPixel;
  // The pixel writer, chosen by the two pixel sizes; none for pairs that do not convert.
  const auto ForBlock = [&](auto&& Put) {
    for (int32_t j = 0; j < aHeight; ++j) {
      const uint8_t* S = RowAt(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, srcY + j) + ptrdiff_t(srcX) * ib;
      uint8_t* D = RowAt(CnvScan0, cnvRowBytes, CnvHeight, cnvDIBUpWard, cnvY + j) + ptrdiff_t(cnvX) * cb;
      for (int32_t i = 0; i < aWidth; ++i, S += ib, D += cb) Put(D, S);
    }
  };
  // Equal sizes copy whole pixels. Otherwise the three colour bytes are copied and a 4-byte canvas
  // gets alpha 255; this path is used only for pairs of 3- and 4-byte pixels.
  const auto Direct = [&](uint8_t* D, const uint8_t* S) {
    if (cb == ib) {
      std::memcpy(D, S, size_t(cb));
    } else {
      std::memcpy(D, S, 3);
      if (cb == 4) D[3] = 255;
    }
  };
  const bool DirectPair = cb == ib || ((cb == 3 || cb == 4) && (ib == 3 || ib == 4));
  // A transparent colour counts only for 3- and 4-byte images; for other sizes it is ignored and
  // the branches below decide.
  if (PTransparentColor && (ib == 3 || ib == 4)) {
    // For example, a 3-byte image onto a 1-byte canvas paints nothing.
    if (!DirectPair) return;
    const uint32_t K = uint32_t(RastManager->TColorToIntTBGR24(*PTransparentColor));
    const uint8_t Key[3] = {uint8_t(K), uint8_t(K >> 8), uint8_t(K >> 16)};
    ForBlock([&](uint8_t* D, const uint8_t* S) {
      if (!IsColor(S, Key)) Direct(D, S);
    });
  } else if (ib == 1 && (PTransp8BitIndex || cb >= 3)) {
    if (cb == 2) return;
    // Without a skip index Skip is never compared, because HasSkip guards it.
    const uint8_t Skip = PTransp8BitIndex ? *PTransp8BitIndex : 0;
    const bool HasSkip = PTransp8BitIndex != nullptr;
    // With a skip index the active table expands the indices; without one the grey ramp does.
    // 1-byte canvases receive the index itself.
    const TColorTable& Table = HasSkip ? FActColorTable : RastGrayColorTable;
    ForBlock([&](uint8_t* D, const uint8_t* S) {
      if (HasSkip && S[0] == Skip) return;
      if (cb == 1) {
        D[0] = S[0];
      } else {
        std::memcpy(D, &Table[S[0]].rgbBlue, 3);
        if (cb == 4) D[3] = 255;
      }
    });
  } else if (cb == ib) {
    // Equal sizes with no transparency are copied a row at a time.
    for (int32_t j = 0; j < aHeight; ++j)
      std::memcpy(RowAt(CnvScan0, cnvRowBytes, CnvHeight, cnvDIBUpWard, cnvY + j) + ptrdiff_t(cnvX) * cb,
                  RowAt(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, srcY + j) + ptrdiff_t(srcX) * ib,
                  size_t(aWidth) * size_t(cb));
  } else if (DirectPair) {
    ForBlock(Direct);
  }
}

void TRastPainter::BitBltScan0_1Bit(uint8_t* CnvScan0, int32_t cnvX, int32_t cnvY, int32_t aWidth, int32_t aHeight,
                                    const uint8_t* ImgScan0, int32_t srcX, int32_t srcY, int32_t cnvRowBytes,
                                    int32_t CnvWidth, int32_t CnvHeight, int32_t ImgRowBytes, int32_t ImgWidth,
                                    int32_t ImgHeight, LongBool cnvDIBUpWard, LongBool ImgDIBUpWard) {
  if (!CnvScan0 || !ImgScan0 || CnvWidth <= 0 || CnvHeight <= 0 || ImgWidth <= 0 || ImgHeight <= 0) return;
  // Each 1-bit row must hold at least (width + 7) / 8 bytes.
  if ((int64_t(CnvWidth) + 7) / 8 > cnvRowBytes || (int64_t(ImgWidth) + 7) / 8 > ImgRowBytes) return;
  if (!ClipBlock(cnvX, cnvY, aWidth, aHeight, srcX, srcY, CnvWidth, CnvHeight, ImgWidth, ImgHeight)) return;
  for (int32_t j = 0; j < aHeight; ++j) {
    const uint8_t* S = RowAt(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, srcY + j);
    uint8_t* D = RowAt(CnvScan0, cnvRowBytes, CnvHeight, cnvDIBUpWard, cnvY + j);
    int32_t i = 0;
    // Whole bytes where both sides sit on byte bounds; single bits under masks elsewhere.
    while (i < aWidth) {
      const int32_t sx = srcX + i, dx = cnvX + i;
      // Whole bytes are copied when both positions are byte-aligned and at least 8 bits remain.
      // Example: srcX = 8, cnvX = 16, aWidth = 20 copies 2 bytes, then 4 bits one by one. If the
      // two positions differ modulo 8 they never align together, so the whole row is copied bit by
      // bit.
      if ((sx & 7) == 0 && (dx & 7) == 0 && aWidth - i >= 8) {
        const int32_t Bytes = (aWidth - i) / 8;
        std::memcpy(D + dx / 8, S + sx / 8, size_t(Bytes));
        i += Bytes * 8;
        continue;
      }
      // The mask puts the most significant bit leftmost; every other bit of the destination byte
      // is kept.
      const uint8_t Bit = uint8_t(0x80u >> (dx & 7));
      if ((S[sx >> 3] >> (7 - (sx & 7))) & 1)
        D[dx >> 3] |= Bit;
      else
        D[dx >> 3] &= uint8_t(~Bit);
      ++i;
    }
  }
}

// Two 1-bit bitmaps get a bit copy, while a 1-bit bitmap paired with a wider one paints nothing.
// For 8-bit images a transparent colour becomes the palette index nearest to it, and only the
// index is passed on. The mode given is replaced by rmSrc.
void TRastPainter::BitBltTBitmap(TBitmap* CnvBmp, int32_t cnvX, int32_t cnvY, int32_t aWidth, int32_t aHeight,
                                 TBitmap* ImgBmp, int32_t srcX, int32_t srcY, TRasPaintMode,
                                 const TColor* PTransparentColor) {
  if (!CnvBmp || !ImgBmp || CnvBmp->Empty() || ImgBmp->Empty()) return;
  TScan0Param C, I;
  if (!RastManager->GetTBitmapScan0Param(CnvBmp, C) || !RastManager->GetTBitmapScan0Param(ImgBmp, I)) return;
  if (C.spBitsPerPixel == 1 && I.spBitsPerPixel == 1) {
    BitBltScan0_1Bit(C.spScan0, cnvX, cnvY, aWidth, aHeight, I.spScan0, srcX, srcY, C.spRowBytes, CnvBmp->Width(),
                     CnvBmp->Height(), I.spRowBytes, ImgBmp->Width(), ImgBmp->Height(), C.spDIBUpWard, I.spDIBUpWard);
    return;
  }
  if (C.spBitsPerPixel < 8 || I.spBitsPerPixel < 8) return;
  uint8_t Index = 0;
  const uint8_t* pIndex = nullptr;
  if (I.spBitsPerPixel == 8 && PTransparentColor) {
    Index = RastManager->Get8bitColorIndex(ImgBmp, *PTransparentColor);
    pIndex = &Index;
  }
  BitBltScan0(C.spScan0, cnvX, cnvY, aWidth, aHeight, I.spScan0, srcX, srcY, rmSrc, C.spBytesPerPixel,
              I.spBytesPerPixel, C.spRowBytes, CnvBmp->Width(), CnvBmp->Height(), I.spRowBytes, ImgBmp->Width(),
              ImgBmp->Height(), C.spDIBUpWard, I.spDIBUpWard, pIndex ? nullptr : PTransparentColor, pIndex, nullptr);
}

// Only 24-bit onto 24-bit is blended; any other pair, or a nil bitmap, falls back to a plain block
// copy that ignores the alpha value.
void TRastPainter::BitBltTBitmap_AlphaBlend(TBitmap* CnvBmp, int32_t cnvX, int32_t cnvY, int32_t aWidth,
                                            int32_t aHeight, TBitmap* ImgBmp, int32_t srcX, int32_t srcY,
                                            uint8_t aAlphaValue, const TColor* PTransparentColor) {
  if (!CnvBmp || !ImgBmp || CnvBmp->PixelFormat() != pf24bit || ImgBmp->PixelFormat() != pf24bit) {
    BitBltTBitmap(CnvBmp, cnvX, cnvY, aWidth, aHeight, ImgBmp, srcX, srcY, rmSrc, PTransparentColor);
    return;
  }
  // The size test comes after the format check, so the fallback path does its own clipping.
  if (aWidth <= 0 || aHeight <= 0) return;
  const TRastViewControler& VC = *RastViewControler;
  TRastView V;
  VC.InitialView(V);
  // The image and canvas rectangles passed are the same size, with inclusive corners.
  VC.RefreshView1(V, srcX, srcY, srcX + aWidth - 1, srcY + aHeight - 1, cnvX, cnvY, cnvX + aWidth - 1,
                  cnvY + aHeight - 1);
  // aAlphaValue becomes the global alpha of the 24-bit worker. Without a transparent colour, and
  // with a value strictly between 0 and 255, the run path does the blending.
  PaintTBitmap_AlphaBlend(nullptr, V, CnvBmp, ImgBmp, nullptr, &aAlphaValue, PTransparentColor);
}
