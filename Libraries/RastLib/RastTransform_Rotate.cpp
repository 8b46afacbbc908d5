// Rotation: in place, about a point, and into an enlarged canvas.
//
// Every target pixel's centre is turned back onto the source and takes the source pixel it falls
// in. Coordinates are doubled so that pixel centres (2x + 1) and the middle of an image (its
// width and height) are whole numbers; quarter turns use exact cosines and sines, so they move
// pixel centres onto pixel centres and lose nothing. The turned coordinates advance along a row
// in 32.32 fixed point, and each row's span of targets that land inside the source is found
// before its pixels are copied, so the inner loop has no bounds test.
#include "RastLib/RastTransform.h"

#include "Math2dLib/M2dGVariable.h"
#include "RastLib/RastTransform_Pixels.h"
#include "Runtime/SysExcept.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>

using namespace rasttransform;

namespace {

// Angles within this many degrees of 0 (or of a quarter turn) count as that angle.
constexpr double AngleTolerance = 1e-8;
// Widest source or enlarged canvas.
constexpr int64_t MaxTurnWidth = 4999999;
// Target rows and columns worked on together, so that the source rows a quarter turn reads stay
// in the cache.
constexpr int32_t TileSide = 64;

struct TTurn {
  // Centres in doubled coordinates: the source's and the target's.
  long double Sx2 = 0, Sy2 = 0, Tx2 = 0, Ty2 = 0;
  long double Cos = 1, Sin = 0;
};

// Cosine and sine of an angle in degrees; exact for quarter turns.
void CosSin(double Degree, long double& c, long double& s) {
  long double r = std::fmod(static_cast<long double>(Degree), 360.0L);
  if (r < 0) r += 360;
  const long double k = std::nearbyint(r / 90);
  if (std::fabs(r - 90 * k) <= AngleTolerance) {
    static constexpr int Q[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const int i = int(k) % 4;
    c = Q[i][0], s = Q[i][1];
    return;
  }
  const long double Rad = r * std::numbers::pi_v<long double> / 180;
  c = std::cos(Rad), s = std::sin(Rad);
}

bool IsNoTurn(double Degree) { return IsEqual(Degree, 0) || IsEqual(Degree, 360); }

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }  // b > 0

// Narrows [lo, hi] to the x with 0 <= A + x * B <= Lim.
void Narrow(int64_t A, int64_t B, int64_t Lim, int64_t& lo, int64_t& hi) {
  if (B == 0) {
    if (A < 0 || A > Lim) lo = 1, hi = 0;
  } else if (B > 0) {
    lo = std::max(lo, CeilDiv(-A, B));
    hi = std::min(hi, FloorDiv(Lim - A, B));
  } else {
    lo = std::max(lo, CeilDiv(A - Lim, -B));
    hi = std::min(hi, FloorDiv(A, -B));
  }
}

int64_t Fixed(long double v) { return std::llround(std::ldexp(v, 32)); }

constexpr int64_t WholePixel = int64_t(1) << 32;

struct TRowSpan {
  int64_t X0, Y0, Lo, Hi;
};

// Target pixels a..b of a row from the source points X0 + x * StepX, Y0 + x * StepY (32.32).
// Over: copied by CopyPixelOver, so pixel b + 1 must be written afterwards and no source pixel
// read may be the last of its row.
template <int N, bool Over>
inline void Walk(uint8_t* Row, const uint8_t* const* Src, const TRowSpan& R, int64_t StepX, int64_t StepY,
                 int64_t a, int64_t b) {
  uint8_t* d = Row + a * N;
  int64_t px = R.X0 + a * StepX, py = R.Y0 + a * StepY;
  for (int64_t x = a; x <= b; ++x, d += N, px += StepX, py += StepY) {
    const uint8_t* s = Src[size_t(py >> 32)] + (px >> 32) * N;
    if constexpr (Over) CopyPixelOver<N>(d, s);
    else CopyPixel<N>(d, s);
  }
}

// Target pixels Lo..Hi of a row. A 3-byte pixel goes as a 4-byte word except the last one and
// those that read the source's last column.
template <int N>
void WalkSpan(uint8_t* Row, const uint8_t* const* Src, int32_t SW, const TRowSpan& R, int64_t StepX,
              int64_t StepY, int64_t Lo, int64_t Hi) {
  if constexpr (N != 3) {
    Walk<N, false>(Row, Src, R, StepX, StepY, Lo, Hi);
  } else {
    int64_t ULo = Lo, UHi = Hi;  // the pixels that read column SW - 1
    Narrow(R.X0 - int64_t(SW - 1) * WholePixel, StepX, WholePixel - 1, ULo, UHi);
    if (ULo > UHi) ULo = UHi = Hi;  // only the last pixel goes by bytes
    Walk<N, true>(Row, Src, R, StepX, StepY, Lo, ULo - 1);
    Walk<N, false>(Row, Src, R, StepX, StepY, ULo, UHi);
    Walk<N, true>(Row, Src, R, StepX, StepY, UHi + 1, Hi - 1);
    if (UHi < Hi) Walk<N, false>(Row, Src, R, StepX, StepY, Hi, Hi);
  }
}

// Back (when given) into target pixels a..b of a row.
template <int N>
void FillRun(uint8_t* Row, const uint8_t* Back, int64_t a, int64_t b) {
  for (int64_t x = a; x <= b; ++x) CopyPixel<N>(Row + x * N, Back);
}

// A band of target rows First.. of a quarter turn. Each target row reads one source column and
// each target column one source row, so the band's source pixels are a block: it is copied
// TileSide source rows at a time into Buf, whose rows lie apart by TileSide pixels rather than
// by the image's stride (a multiple of the cache's set span at common widths), and the target
// rows are written from there. False, nothing written, when the band's spans are not of that
// shape (the caller then walks them).
template <int N>
bool QuarterBand(const std::vector<const uint8_t*>& Src, TBitmap& D, int32_t First, const TRowSpan* Span,
                 int32_t Rows, int64_t CxStep, int64_t RyStep, const uint8_t* Back, std::vector<uint8_t>& Buf) {
  // The rows whose span is not empty: one run k0..k1 with one span, and columns one apart.
  int32_t k0 = -1, k1 = -1;
  for (int32_t k = 0; k < Rows; ++k) {
    const TRowSpan& R = Span[k];
    if (R.Y0 != Span[0].Y0) return false;
    if (R.Lo > R.Hi) continue;
    if (k0 < 0) k0 = k;
    else if (k != k1 + 1 || R.Lo != Span[k0].Lo || R.Hi != Span[k0].Hi ||
             (R.X0 >> 32) != (Span[k0].X0 >> 32) + CxStep * (k - k0))
      return false;
    k1 = k;
  }
  const int32_t DW = D.Width();
  if (Back)
    for (int32_t k = 0; k < Rows; ++k) {
      uint8_t* Row = D.ScanLine(First + k);
      if (k < k0 || k > k1 || k0 < 0) FillRun<N>(Row, Back, 0, DW - 1);
      else FillRun<N>(Row, Back, 0, Span[k].Lo - 1), FillRun<N>(Row, Back, Span[k].Hi + 1, DW - 1);
    }
  if (k0 < 0) return true;
  const int64_t Lo = Span[k0].Lo, Hi = Span[k0].Hi, Cx0 = Span[k0].X0 >> 32, Ry0 = Span[0].Y0 >> 32;
  const int32_t Cols = k1 - k0 + 1;  // source columns of the block
  const int64_t CMin = std::min(Cx0, Cx0 + CxStep * (Cols - 1));
  const size_t Pitch = size_t(TileSide) * N;
  for (int64_t xb = Lo; xb <= Hi; xb += TileSide) {
    const int64_t n = std::min<int64_t>(TileSide, Hi - xb + 1);
    // Target column xb + i reads source row Ry0 + RyStep * (xb + i): (Y0 + x * StepY) >> 32 with
    // StepY a whole pixel.
    for (int64_t i = 0; i < n; ++i)
      std::memcpy(Buf.data() + size_t(i) * Pitch, Src[size_t(Ry0 + RyStep * (xb + i))] + CMin * N, size_t(Cols) * N);
    for (int32_t k = k0; k <= k1; ++k) {
      uint8_t* d = D.ScanLine(First + k) + xb * N;
      const uint8_t* b = Buf.data() + size_t(Cx0 + CxStep * (k - k0) - CMin) * N;
      // The buffer has bytes after every pixel; the row's last pixel of the tile goes by bytes.
      for (int64_t i = 0; i + 1 < n; ++i) CopyPixelOver<N>(d + i * N, b + size_t(i) * Pitch);
      CopyPixel<N>(d + (n - 1) * N, b + size_t(n - 1) * Pitch);
    }
  }
  return true;
}

// The pixels of D whose centres turn back into S take S's pixel; the others keep their value, or
// become the pixel Back when it is given (which spares a fill of the whole target first). Both
// of one whole-byte format.
template <int N>
void TurnPixels(const TBitmap& S, TBitmap& D, const TTurn& T, const uint8_t* Back) {
  const int32_t SW = S.Width(), SH = S.Height(), DW = D.Width(), DH = D.Height();
  const std::vector<const uint8_t*> Src = RowsOf(S);
  const int64_t StepX = Fixed(T.Cos), StepY = Fixed(T.Sin);
  const int64_t LimX = (int64_t(SW) << 32) - 1, LimY = (int64_t(SH) << 32) - 1;
  std::vector<TRowSpan> Span(static_cast<size_t>(TileSide));
  // A quarter turn: each target row is one source column, read down or up.
  const bool Quarter = T.Cos == 0 && (T.Sin == 1 || T.Sin == -1);
  std::vector<uint8_t> Buf;
  if (Quarter) Buf.resize(size_t(TileSide) * TileSide * N + 4);
  for (int32_t Band = 0; Band < DH; Band += TileSide) {
    const int32_t Rows = std::min(TileSide, DH - Band);
    for (int32_t k = 0; k < Rows; ++k) {
      // Source point of pixel (x, y) = source centre + R * (target pixel centre - target centre),
      // halved: X0 + x * Cos, Y0 + x * Sin.
      const long double e = 2.0L * (Band + k) + 1 - T.Ty2, d0 = 1 - T.Tx2;
      const long double X0 = (T.Sx2 + d0 * T.Cos - e * T.Sin) / 2;
      const long double Y0 = (T.Sy2 + d0 * T.Sin + e * T.Cos) / 2;
      TRowSpan& R = Span[size_t(k)];
      R.X0 = Fixed(X0), R.Y0 = Fixed(Y0), R.Lo = 0, R.Hi = DW - 1;
      Narrow(R.X0, StepX, LimX, R.Lo, R.Hi);
      Narrow(R.Y0, StepY, LimY, R.Lo, R.Hi);
    }
    if (Quarter && QuarterBand<N>(Src, D, Band, Span.data(), Rows, T.Sin > 0 ? -1 : 1, StepY > 0 ? 1 : -1, Back, Buf))
      continue;
    for (int32_t Col = 0; Col < DW; Col += TileSide) {
      const int64_t ColEnd = std::min<int64_t>(int64_t(Col) + TileSide, DW) - 1;
      for (int32_t k = 0; k < Rows; ++k) {
        const TRowSpan& R = Span[size_t(k)];
        const int64_t Lo = std::max<int64_t>(R.Lo, Col), Hi = std::min(R.Hi, ColEnd);
        uint8_t* Row = D.ScanLine(Band + k);
        if (Back) {
          // Before and after the span inside this tile (all of it when the span misses it).
          const int64_t End1 = Lo > Hi ? ColEnd : Lo - 1, Start2 = Lo > Hi ? ColEnd + 1 : Hi + 1;
          FillRun<N>(Row, Back, Col, End1);
          FillRun<N>(Row, Back, Start2, ColEnd);
        }
        if (Lo <= Hi) WalkSpan<N>(Row, Src.data(), SW, R, StepX, StepY, Lo, Hi);
      }
    }
  }
}

void Turn(const TBitmap& S, TBitmap& D, const TTurn& T, const uint8_t* Back = nullptr) {
  WithPixelSize(BytesPerPixelOf(S.PixelFormat()), [&]<int N>() { TurnPixels<N>(S, D, T, Back); });
}

// The bytes of one pixel of Like's format and table filled with Color.
std::array<uint8_t, 4> FillPixel(const TBitmap& Like, TColor Color) {
  TBitmap One = NewLike(Like, 1, 1);
  FillBitmap(One, Color);
  std::array<uint8_t, 4> P{};
  std::memcpy(P.data(), One.ScanLine(0), size_t(BytesPerPixelOf(Like.PixelFormat())));
  return P;
}

// About the centre of pixel C, or the middle of the image when C is null; source and target of
// one size.
TTurn TurnAbout(const TBitmap& S, const TPoint* C, double Degree) {
  TTurn T;
  if (C) T.Sx2 = 2.0L * C->X + 1, T.Sy2 = 2.0L * C->Y + 1;
  else T.Sx2 = S.Width(), T.Sy2 = S.Height();
  T.Tx2 = T.Sx2, T.Ty2 = T.Sy2;
  CosSin(Degree, T.Cos, T.Sin);
  return T;
}

// A copy of S turned into a bitmap of its own size filled with Back.
TBitmap Turned(const TBitmap& S, const TPoint* C, double Degree, TColor Back) {
  TBitmap Out = NewLike(S, S.Width(), S.Height());
  const std::array<uint8_t, 4> B = FillPixel(S, Back);
  Turn(S, Out, TurnAbout(S, C, Degree), B.data());
  return Out;
}

// The turned image's box: W |cos| + H |sin| by W |sin| + H |cos|, rounded up (a hair of rounding
// noise does not add a pixel).
void TurnedBox(int64_t W, int64_t H, double Degree, int64_t& BW, int64_t& BH) {
  long double c, s;
  CosSin(Degree, c, s);
  c = std::fabs(c), s = std::fabs(s);
  BW = int64_t(std::ceil(W * c + H * s - 1e-6L));
  BH = int64_t(std::ceil(W * s + H * c - 1e-6L));
  BW = std::max<int64_t>(BW, 1), BH = std::max<int64_t>(BH, 1);
}

bool HasPixelsAndTarget(const TBitmap* S, const TBitmap* D) { return S && !S->Empty() && D; }

bool TurnsWholeBytes(const TBitmap* B) {
  const TPixelFormat F = B->PixelFormat();
  return F == pf8bit || F == pf24bit || F == pfDevice || F == pf32bit;
}

}  // namespace

bool TRastTransformer::BmpRotate(TBitmap* src, TBitmap* dst, double ccwRotateDegree, TColor aClrBackground,
                                 const TPoint* pCXY) {
  if (!src || !dst) return false;
  if (dst != src && dst->PixelFormat() != src->PixelFormat()) dst->SetPixelFormat(src->PixelFormat());
  if (!TurnsWholeBytes(src) || IsEqual(ccwRotateDegree, 0)) return false;
  if (src->Empty() || dst->Width() != src->Width() || dst->Height() != src->Height()) return false;
  if (dst != src) {
    // Straight into dst's own pixels: nothing to allocate, and nothing past this point can fail.
    const auto& Table = src->ColorTable();
    if (!Table.empty()) SetDIBColorTable(*dst, 0, uint32_t(Table.size()), Table.data());
    const std::array<uint8_t, 4> B = FillPixel(*src, aClrBackground);
    Turn(*src, *dst, TurnAbout(*src, pCXY, ccwRotateDegree), B.data());
    return true;
  }
  return Replace(dst, [&] { return Turned(*src, pCXY, ccwRotateDegree, aClrBackground); });
}

bool TRastTransformer::BmpRotate(TBitmap* oBmp, TBitmap* nBmp, const TPoint& CXY, double rotDeg) {
  if (!HasPixelsAndTarget(oBmp, nBmp) || !TurnsWholeBytes(oBmp)) return false;
  if (IsNoTurn(rotDeg)) {
    if (nBmp != oBmp) nBmp->Assign(*oBmp);
    return false;
  }
  return Replace(nBmp, [&] { return Turned(*oBmp, &CXY, rotDeg, clBlack); });
}

bool TRastTransformer::BmpRotate(TBitmap* obmp, TBitmap* nBmp, double RotDeg, bool AutoExpand) {
  if (!HasPixelsAndTarget(obmp, nBmp) || !TurnsWholeBytes(obmp)) return false;
  if (IsNoTurn(RotDeg)) {
    if (nBmp != obmp) nBmp->Assign(*obmp);
    return false;
  }
  if (!AutoExpand) return Replace(nBmp, [&] { return Turned(*obmp, nullptr, RotDeg, clBlack); });
  const int64_t W = obmp->Width(), H = obmp->Height();
  int64_t BW, BH;
  TurnedBox(W, H, RotDeg, BW, BH);
  // Each side keeps the parity of the source's, so the image's middle falls on the canvas's middle
  // and a quarter turn moves pixel centres onto pixel centres.
  BW += (BW - W) & 1, BH += (BH - H) & 1;
  if (BW > MaxTurnWidth || BH > INT32_MAX) return false;
  return Replace(nBmp, [&] {
    // The white canvas of the box's size, the source centred on it, turned about its middle:
    // first the canvas, then the source straight from its own pixels, so no part of a source
    // wider or higher than the box is cut before it is turned.
    TBitmap Out = NewLike(*obmp, int32_t(BW), int32_t(BH));
    FillBitmap(Out, clBlack);
    TBitmap Canvas = NewLike(*obmp, int32_t(BW), int32_t(BH));
    FillBitmap(Canvas, clWhite);
    TTurn T = TurnAbout(Canvas, nullptr, RotDeg);
    Turn(Canvas, Out, T);
    T.Sx2 = static_cast<long double>(W), T.Sy2 = static_cast<long double>(H);
    Turn(*obmp, Out, T);
    return Out;
  });
}

bool TRastTransformer::BmpRotate(TBitmap* aBmp, const TPoint& CXY, double rotDeg) {
  return BmpRotate(aBmp, aBmp, CXY, rotDeg);
}

bool TRastTransformer::BmpRotate(TBitmap* aBmp, double rotDeg) { return BmpRotate(aBmp, aBmp, rotDeg, 0, nullptr); }

bool TRastTransformer::BmpRotateExpand(TBitmap* obmp, TBitmap* nBmp, double RotDeg) {
  if (!HasPixelsAndTarget(obmp, nBmp)) return false;
  if (IsNoTurn(RotDeg)) {
    if (nBmp != obmp) nBmp->Assign(*obmp);
    return false;
  }
  if (nBmp == obmp || obmp->Width() > MaxTurnWidth) return false;
  int64_t BW, BH;
  TurnedBox(obmp->Width(), obmp->Height(), RotDeg, BW, BH);
  if (BW > MaxTurnWidth || BH > INT32_MAX) return false;
  const TColor Fill = FCanvasFillColor;
  return Replace(nBmp, [&] {
    return InBytes(*obmp, [&](const TBitmap& S) {
      TBitmap Out = NewLike(S, int32_t(BW), int32_t(BH));
      FillBitmap(Out, Fill);
      // The source's middle lands on the box's middle. Every target pixel is mapped back with
      // its span known in advance, so no pixel can fail and none needs reporting.
      TTurn T;
      T.Sx2 = S.Width(), T.Sy2 = S.Height();
      T.Tx2 = static_cast<long double>(BW), T.Ty2 = static_cast<long double>(BH);
      CosSin(RotDeg, T.Cos, T.Sin);
      Turn(S, Out, T);
      return Out;
    });
  });
}

bool TRastTransformer::BmpRotateExpand(TBitmap* aBmp, double RotDeg) {
  if (!HasPixelsAndTarget(aBmp, aBmp)) return false;
  TBitmap Copy(*aBmp);
  TBitmap Out;
  if (!BmpRotateExpand(&Copy, &Out, RotDeg)) return false;
  *aBmp = std::move(Out);
  return true;
}
