#include "RastLib/RastTransform.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastPaint.h"
#include "RastLib/RastTransform_Pixels.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

TRastTransformer* RastTransformer = nullptr;

void TRastTransformer::Init() {
  TAbstractRastTransformer::Init();
  SetUnitFileName(u"RastTransform");
  FCanvasFillColor = 0;
}

void StartRastTransform() { RastTransformer = TRastTransformer::Create(); }

void StopRastTransform() { FreeAndNil(RastTransformer); }

// ---- pixel helpers --------------------------------------------------------------------------------

namespace rasttransform {

int32_t BytesPerPixelOf(TPixelFormat Format) {
  if (IsPacked(Format) || Format == pfCustom) return 0;
  return (PixelFormatBits(Format) + 7) / 8;
}

TBitmap NewLike(const TBitmap& Like, int32_t Width, int32_t Height) {
  TBitmap B(Width, Height, Like.PixelFormat());
  const auto& Table = Like.ColorTable();
  if (!Table.empty()) SetDIBColorTable(B, 0, uint32_t(Table.size()), Table.data());
  return B;
}

TBitmap Unpacked(const TBitmap& P) {
  TBitmap U(P);
  U.SetPixelFormat(pf8bit);  // an indexed image keeps its indices and colour table
  return U;
}

TBitmap Packed(const TBitmap& U, TPixelFormat Format, const std::vector<TRGBQuad>& Table) {
  TBitmap P(U.Width(), U.Height(), Format);
  if (!Table.empty()) SetDIBColorTable(P, 0, uint32_t(Table.size()), Table.data());
  const int32_t Bits = PixelFormatBits(Format);
  const uint8_t Mask = uint8_t((1u << Bits) - 1);
  const int32_t PerByte = 8 / Bits;
  for (int32_t y = 0; y < U.Height(); ++y) {
    const uint8_t* s = U.ScanLine(y);
    uint8_t* d = P.ScanLine(y);
    for (int32_t x = 0; x < U.Width(); ++x) {
      const int32_t Shift = 8 - Bits * (x % PerByte + 1);  // leftmost pixel in the high bits
      d[x / PerByte] = uint8_t(d[x / PerByte] | ((s[x] & Mask) << Shift));
    }
  }
  return P;
}

void FillBitmap(TBitmap& Bmp, TColor Color) {
  switch (Bmp.PixelFormat()) {
    case pf1bit:
    case pf8bit:
    case pf24bit:
    case pfDevice:
    case pf32bit: RastPainter->FillTBitmap(&Bmp, Color, nullptr, nullptr); break;
    default: {
      TCanvas& C = Bmp.Canvas();
      C.Brush().Style = bsSolid;
      C.Brush().Color = Color;
      C.FillRect(TRect{0, 0, Bmp.Width(), Bmp.Height()});
    }
  }
}

void BlitBytes(const TBitmap& Src, TBitmap& Dst, int64_t Left, int64_t Top) {
  const int64_t N = BytesPerPixelOf(Src.PixelFormat());
  const int64_t sx0 = std::max<int64_t>(0, -Left), dx0 = std::max<int64_t>(0, Left);
  const int64_t Count = std::min<int64_t>(Src.Width() - sx0, Dst.Width() - dx0);
  if (Count <= 0 || N == 0) return;
  const int64_t sy0 = std::max<int64_t>(0, -Top);
  const int64_t sy1 = std::min<int64_t>(Src.Height(), Dst.Height() - Top);
  for (int64_t sy = sy0; sy < sy1; ++sy)
    std::memcpy(Dst.ScanLine(int32_t(sy + Top)) + dx0 * N, Src.ScanLine(int32_t(sy)) + sx0 * N, size_t(Count * N));
}

std::vector<const uint8_t*> RowsOf(const TBitmap& Bmp) {
  std::vector<const uint8_t*> Rows(static_cast<size_t>(Bmp.Height()));
  for (int32_t y = 0; y < Bmp.Height(); ++y) Rows[size_t(y)] = Bmp.ScanLine(y);
  return Rows;
}

std::vector<uint8_t*> RowsOf(TBitmap& Bmp) {
  std::vector<uint8_t*> Rows(static_cast<size_t>(Bmp.Height()));
  for (int32_t y = 0; y < Bmp.Height(); ++y) Rows[size_t(y)] = Bmp.ScanLine(y);
  return Rows;
}

}  // namespace rasttransform

using namespace rasttransform;

namespace {

bool HasPixels(const TBitmap* B) { return B && !B->Empty(); }

// Round(x * SrcN / DstN) with halves to even, exactly, held inside 0..SrcN-1.
int32_t NearestSource(int64_t x, int64_t SrcN, int64_t DstN) {
  const int64_t q = x * SrcN;
  int64_t n = q / DstN;
  const int64_t r2 = 2 * (q % DstN);
  if (r2 > DstN || (r2 == DstN && (n & 1))) ++n;
  return int32_t(std::min(n, SrcN - 1));
}

template <int N>
void StretchBytes(const TBitmap& S, TBitmap& D) {
  const int32_t SW = S.Width(), SH = S.Height(), DW = D.Width(), DH = D.Height();
  // Byte offsets of each target column's source pixel, found once for all rows; they rise with x.
  std::vector<int32_t> Col(static_cast<size_t>(DW));
  for (int32_t x = 0; x < DW; ++x) Col[size_t(x)] = NearestSource(x, SW, DW) * N;
  // Pixels copied whole-word: all but the last target pixel, up to the first that reads the
  // source row's last pixel (no byte after it in the image's last row in memory).
  const int32_t Over = int32_t(std::lower_bound(Col.begin(), Col.end() - 1, (SW - 1) * N) - Col.begin());
  const size_t RowBytes = size_t(DW) * N;
  int32_t PrevSy = -1;
  const uint8_t* Prev = nullptr;
  for (int32_t y = 0; y < DH; ++y) {
    const int32_t sy = NearestSource(y, SH, DH);
    uint8_t* d = D.ScanLine(y);
    if (sy == PrevSy) {  // an enlarged row repeats the one above
      std::memcpy(d, Prev, RowBytes);
    } else {
      GatherRow<N>(d, S.ScanLine(sy), Col.data(), DW, Over);
    }
    PrevSy = sy;
    Prev = d;
  }
}

// Src stretched to Width x Height, in Src's format and colour table.
TBitmap Stretched(const TBitmap& Src, int32_t Width, int32_t Height) {
  return InBytes(Src, [&](const TBitmap& S) {
    TBitmap D = NewLike(S, Width, Height);
    WithPixelSize(BytesPerPixelOf(S.PixelFormat()), [&]<int N>() { StretchBytes<N>(S, D); });
    return D;
  });
}

// The top-left corner of a W x H image aligned on a W2 x H2 canvas. The image keeps its whole
// size, so an odd side is never squeezed by a pixel.
TPoint AlignedOrigin(int64_t W, int64_t H, int64_t W2, int64_t H2, TBmpAlign Align) {
  const int64_t MidX = W2 / 2 - W / 2, MidY = H2 / 2 - H / 2, EndX = W2 - W, EndY = H2 - H;
  int64_t L = 0, T = 0;
  switch (Align) {
    case baCentral: L = MidX, T = MidY; break;
    case baLeft: L = 0, T = MidY; break;
    case baTop: L = MidX, T = 0; break;
    case baRight: L = EndX, T = MidY; break;
    case baBottom: L = MidX, T = EndY; break;
    case baLeftTop: break;
    case baRightTop: L = EndX; break;
    case baLeftBottom: T = EndY; break;
    case baRightBottom: L = EndX, T = EndY; break;
  }
  return TPoint{int32_t(L), int32_t(T)};
}

// A W2 x H2 bitmap of Src's format filled with Back and holding Src at the alignment's place.
TBitmap OnCanvas(const TBitmap& Src, int32_t W2, int32_t H2, TBmpAlign Align, TColor Back) {
  TBitmap Out = NewLike(Src, W2, H2);
  FillBitmap(Out, Back);
  const TPoint O = AlignedOrigin(Src.Width(), Src.Height(), W2, H2, Align);
  if (!IsPacked(Src.PixelFormat())) {
    BlitBytes(Src, Out, O.X, O.Y);
    return Out;
  }
  TBitmap U = Unpacked(Out);
  BlitBytes(Unpacked(Src), U, O.X, O.Y);
  return Packed(U, Src.PixelFormat(), Src.ColorTable());
}

bool ValidAlign(int32_t A) { return A >= baCentral && A <= baRightBottom; }

}  // namespace

// ---- stretch and resize ---------------------------------------------------------------------------

bool TRastTransformer::BmpStretch(TBitmap* src, TBitmap* dst) {
  if (!src || !dst) return false;
  const TPixelFormat Fmt = src->PixelFormat();
  if (dst->PixelFormat() != Fmt) dst->SetPixelFormat(Fmt);
  if (src->Empty() || dst->Empty()) return false;
  if (Fmt != pf8bit && Fmt != pf24bit && Fmt != pfDevice) return false;
  // An 8-bit target takes the source's colour table with its indices, or its colours would be wrong.
  return Replace(dst, [&] { return Stretched(*src, dst->Width(), dst->Height()); });
}

bool TRastTransformer::BmpResizeEX(TBitmap* src, TBitmap* dest) {
  if (!HasPixels(src) || !HasPixels(dest)) return false;
  const TPixelFormat Fmt = dest->PixelFormat();
  if (src != dest && src->PixelFormat() == Fmt && BytesPerPixelOf(Fmt) != 0) {
    // Same whole-byte format: straight into dest's own pixels, nothing to allocate or to fail.
    const auto& Table = src->ColorTable();
    if (!Table.empty()) SetDIBColorTable(*dest, 0, uint32_t(Table.size()), Table.data());
    WithPixelSize(BytesPerPixelOf(Fmt), [&]<int N>() { StretchBytes<N>(*src, *dest); });
    return true;
  }
  return Replace(dest, [&] {
    if (src->PixelFormat() == Fmt) return Stretched(*src, dest->Width(), dest->Height());
    // Converted on a copy: the caller's source keeps its format and alpha.
    TBitmap S(*src);
    S.SetPixelFormat(Fmt);
    return Stretched(S, dest->Width(), dest->Height());
  });
}

bool TRastTransformer::BmpResize(TBitmap* src, TBitmap* dest) { return BmpResizeEX(src, dest); }

bool TRastTransformer::BmpResize(TBitmap* obmp, TBitmap* nBmp, int32_t w, int32_t h) {
  if (!HasPixels(obmp) || !nBmp || w < 1 || h < 1) return false;
  return Replace(nBmp, [&] { return Stretched(*obmp, w, h); });
}

bool TRastTransformer::BmpResize(TBitmap* obmp, TBitmap* nBmp, double Scale) {
  if (!HasPixels(obmp) || !nBmp || !(Scale > 0)) return false;
  const long double W = Round(static_cast<long double>(Scale) * obmp->Width());
  const long double H = Round(static_cast<long double>(Scale) * obmp->Height());
  if (W > MaxBitmapWidth || H > INT32_MAX) return false;
  return BmpResize(obmp, nBmp, int32_t(W), int32_t(H));
}

bool TRastTransformer::BmpResize(TBitmap* aBmp, int32_t w, int32_t h) { return BmpResize(aBmp, aBmp, w, h); }

bool TRastTransformer::BmpResize(TBitmap* aBmp, double Scale) { return BmpResize(aBmp, aBmp, Scale); }

namespace {
// The nearer of the two powers of two around n (ties up; 1 stays 1).
int64_t NearPowerOf2(int64_t n) {
  int64_t p = 2;
  while (p < n) p *= 2;
  const int64_t q = p / 2;
  return n - q < p - n ? q : p;
}
}  // namespace

bool TRastTransformer::RegularBitmap_PowerOf2(TBitmap* abmp) {
  if (!HasPixels(abmp)) return false;
  const int64_t W = NearPowerOf2(abmp->Width()), H = NearPowerOf2(abmp->Height());
  if (W == abmp->Width() && H == abmp->Height()) return true;
  if (W > MaxBitmapWidth || H > INT32_MAX) return false;
  return BmpResize(abmp, int32_t(W), int32_t(H));
}

// ---- crop, flip, canvas ------------------------------------------------------------------------------

bool TRastTransformer::BmpCrop(TBitmap* abmp, int32_t left, int32_t top, int32_t Width, int32_t Height) {
  if (!HasPixels(abmp)) return false;
  const int64_t L = std::max<int64_t>(left, 0), T = std::max<int64_t>(top, 0);
  const int64_t R = std::min<int64_t>(int64_t(left) + Width, abmp->Width());
  const int64_t B = std::min<int64_t>(int64_t(top) + Height, abmp->Height());
  if (R <= L || B <= T) return false;
  return Replace(abmp, [&] {
    return InBytes(*abmp, [&](const TBitmap& S) {
      TBitmap D = NewLike(S, int32_t(R - L), int32_t(B - T));
      BlitBytes(S, D, -L, -T);
      return D;
    });
  });
}

namespace {

// Flips an image of whole-byte pixels in place. Both flips at once swap each pair of rows
// mirrored, in one pass over the image.
template <int N>
void FlipPixels(TBitmap& B, bool X, bool Y) {
  const int32_t W = B.Width(), H = B.Height();
  const size_t RowBytes = size_t(W) * N;
  std::vector<uint8_t> Tmp(RowBytes);
  if (Y) {
    for (int32_t a = 0, b = H - 1; a < b; ++a, --b) {
      uint8_t* pa = B.ScanLine(a);
      uint8_t* pb = B.ScanLine(b);
      if (X) {
        ReverseRow<N>(Tmp.data(), pa, W);
        ReverseRow<N>(pa, pb, W);
      } else {
        std::memcpy(Tmp.data(), pa, RowBytes);
        std::memcpy(pa, pb, RowBytes);
      }
      std::memcpy(pb, Tmp.data(), RowBytes);
    }
  }
  if (!X) return;
  // Mirrored alone: every row, or with the vertical flip only the middle row of an odd height.
  const int32_t From = Y ? H / 2 : 0, To = Y ? (H % 2 ? H / 2 + 1 : H / 2) : H;
  for (int32_t y = From; y < To; ++y) {
    uint8_t* p = B.ScanLine(y);
    ReverseRow<N>(Tmp.data(), p, W);
    std::memcpy(p, Tmp.data(), RowBytes);
  }
}

void FlipBytes(TBitmap& B, bool X, bool Y) {
  WithPixelSize(BytesPerPixelOf(B.PixelFormat()), [&]<int N>() { FlipPixels<N>(B, X, Y); });
}

}  // namespace

bool TRastTransformer::BmpFlip(TBitmap* abmp, TFlips FlipXY) {
  if (FlipXY.Empty() || !HasPixels(abmp) || abmp->Width() >= MaxRowPixels) return false;
  const bool X = FlipXY.Contains(flpX), Y = FlipXY.Contains(flpY);
  if (!IsPacked(abmp->PixelFormat())) {
    FlipBytes(*abmp, X, Y);
    return true;
  }
  return Replace(abmp, [&] {
    TBitmap U = Unpacked(*abmp);
    FlipBytes(U, X, Y);
    return Packed(U, abmp->PixelFormat(), abmp->ColorTable());
  });
}

bool TRastTransformer::ResizeCanvas(TBitmap* oBmp, TBitmap* nBmp, int32_t newWidth, int32_t newHeight,
                                    TBmpAlign align, TColor aBackColor) {
  if (!HasPixels(oBmp) || !nBmp || newWidth < 1 || newHeight < 1 || !ValidAlign(align)) return false;
  return Replace(nBmp, [&] { return OnCanvas(*oBmp, newWidth, newHeight, align, aBackColor); });
}

bool TRastTransformer::ResizeCanvas(TBitmap* oBmp, TBitmap* nBmp, int32_t newWidth, int32_t newHeight,
                                    TBmpAlign align) {
  return ResizeCanvas(oBmp, nBmp, newWidth, newHeight, align, clWhite);
}

bool TRastTransformer::ResizeCanvas(TBitmap* oBmp, TBitmap* nBmp, int32_t newWidth, int32_t newHeight,
                                    TM2dAlign align, TColor aBackColor) {
  if (!ValidAlign(align)) return false;
  return ResizeCanvas(oBmp, nBmp, newWidth, newHeight, static_cast<TBmpAlign>(align), aBackColor);
}

bool TRastTransformer::BmpCanvasResize(TBitmap* src, TBitmap* dst, TBmpAlign align, TColor aClrBackground) {
  if (!HasPixels(src) || !HasPixels(dst) || !ValidAlign(align)) return false;
  return Replace(dst, [&] { return OnCanvas(*src, dst->Width(), dst->Height(), align, aClrBackground); });
}

bool TRastTransformer::BmpCanvasResize(TBitmap* src, TBitmap* dst, TM2dAlign align, TColor aClrBackground) {
  if (!ValidAlign(align)) return false;
  return BmpCanvasResize(src, dst, static_cast<TBmpAlign>(align), aClrBackground);
}

// ---- mask ---------------------------------------------------------------------------------------------

void TRastTransformer::GetMaskBitmap(TBitmap* bmp, TColor BackgroundColor, TBitmap*& maskBmp) {
  if (!HasPixels(bmp)) return;
  const int32_t W = bmp->Width(), H = bmp->Height();
  const TPixelFormat Fmt = bmp->PixelFormat();
  TBitmap Mask;
  if (IsIndexedFormat(Fmt)) {
    // Indices compared with the one the canvas picks for the background colour; the mask's
    // table holds black at 0 and white at 1.
    TBitmap U = Unpacked(*bmp);
    const uint8_t Back = RastManager->Get8bitColorIndex(&U, BackgroundColor);
    TBitmap M8(W, H, pf8bit);
    for (int32_t y = 0; y < H; ++y) {
      const uint8_t* s = U.ScanLine(y);
      uint8_t* d = M8.ScanLine(y);
      for (int32_t x = 0; x < W; ++x) d[x] = s[x] == Back ? 1 : 0;
    }
    std::vector<TRGBQuad> Table(size_t(ColorTableEntries(Fmt)), TRGBQuad{0, 0, 0, 0});
    Table[1] = TRGBQuad{255, 255, 255, 0};
    if (Fmt == pf8bit) {
      SetDIBColorTable(M8, 0, uint32_t(Table.size()), Table.data());
      Mask = std::move(M8);
    } else {
      Mask = Packed(M8, Fmt, Table);
    }
  } else {
    // Colours compared directly: no reduction to 256 colours can merge a colour with the
    // background or make white and black one entry.
    const TRGBQuad Back{ColorBlue(BackgroundColor), ColorGreen(BackgroundColor), ColorRed(BackgroundColor), 0};
    TBitmap M(W, H, pf24bit);
    std::vector<TRGBQuad> Row(static_cast<size_t>(W));
    for (int32_t y = 0; y < H; ++y) {
      ReadRowColors(*bmp, y, 0, W, Row.data());
      uint8_t* d = M.ScanLine(y);
      for (int32_t x = 0; x < W; ++x) {
        const TRGBQuad& c = Row[size_t(x)];
        const uint8_t v = c.rgbBlue == Back.rgbBlue && c.rgbGreen == Back.rgbGreen && c.rgbRed == Back.rgbRed ? 255 : 0;
        d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = v;
      }
    }
    if (Fmt != pf24bit) M.SetPixelFormat(Fmt);
    Mask = std::move(M);
  }
  if (!maskBmp) maskBmp = new TBitmap();
  *maskBmp = std::move(Mask);
}
