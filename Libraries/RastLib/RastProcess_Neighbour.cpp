// Neighbourhood operations of the raster processor: noise, jitter, mosaic, the 3 x 3 boxes,
// erosion and dilation, the split and Gaussian blurs and the row smoothing.
#include "RastLib/RastProcess.h"

#include "Math2dLib/M2dVectorFit.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "RastLib/RastProcess_Rows.h"
#include "RastLib/RastProcess_Simd.h"
#include "RastLib/RastSFX.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace detail;

namespace {

// Whether jittered pixels are fetched interpolated: the special-effects instance decides.
bool SFXInterpolates() { return RastSFXer && RastSFXer->FUseInterpolation; }

// Bytes of one pixel of each row type.
template <class TPixel>
constexpr int32_t PixelBytes = static_cast<int32_t>(sizeof(TPixel));

// Channel reads of a pixel that is not changed.
inline uint8_t CB(const TBGR24& p) { return p.B; }
inline uint8_t CG(const TBGR24& p) { return p.G; }
inline uint8_t CR(const TBGR24& p) { return p.R; }
// The 32-bit reads skip rgbReserved, so the code below never takes the fourth byte into an
// average.
inline uint8_t CB(const TBGR32& p) { return p.rgbBlue; }
inline uint8_t CG(const TBGR32& p) { return p.rgbGreen; }
inline uint8_t CR(const TBGR32& p) { return p.rgbRed; }

// These overloads give MorphRows one byte pointer per row for every pixel type. An 8-bit row is
// already bytes, and the colour rows are reinterpreted.
inline uint8_t* RowBytes(uint8_t* p) { return p; }
inline uint8_t* RowBytes(TBGR24* p) { return reinterpret_cast<uint8_t*>(p); }
inline uint8_t* RowBytes(TBGR32* p) { return reinterpret_cast<uint8_t*>(p); }

// ---- noise ---------------------------------------------------------------------------------------

template <class TPixel>
void NoisePixel(TPixel& p, int32_t amount) {
  // Only the HSV value is changed. The pixel goes to HSV, V moves by a random amount m, and the
  // result goes through Regular_HSV and back to RGB. H and S are only changed by whatever
  // Regular_HSV does.
  uint16_t H = 0;
  uint8_t S = 0, V = 0;
  RastManager->ColorRGB2HSV(Red(p), Green(p), Blue(p), H, S, V);
  // l only picks the direction: l / 10 below 0.5 means l below 5, which subtracts m, and any other
  // l adds it.
  const int32_t l = Random(10);
  // m scales amount to 0..100 and then takes a random tenth-step of that. With amount 255 and a
  // draw of 7, m = 0.7 * 100 = 70. With amount 51 and a draw of 7, m = 0.7 * 20 = 14.
  const float m = static_cast<float>(Random(10)) / 10.0f * (static_cast<float>(amount) / 255.0f * 100.0f);
  // fabs reflects a subtraction that would go below zero: V 30 and m 50 give 20 instead of -20.
  const float v = static_cast<float>(l) / 10.0f < 0.5f ? std::fabs(static_cast<float>(V) - m)
                                                        : std::fabs(static_cast<float>(V) + m);
  // Only the low byte of the rounded value is kept, so V 240 plus m 70 = 310 is stored as 54.
  V = static_cast<uint8_t>(Round(v) & 0xFF);
  RastManager->Regular_HSV(H, S, V);
  uint8_t R = 0, G = 0, B = 0;
  RastManager->ColorHSV2RGB(H, S, V, R, G, B);
  // SetBGR takes the channels blue first.
  SetBGR(p, B, G, R);
}

// ---- jitter ----------------------------------------------------------------------------------------

template <class TPixel>
bool PixelizeRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, int32_t shiftPxls,
                  bool Interpolate = false) {
  if (!RowsUsable(Rows, W, H)) return false;
  const TPixelRange r = ActiveRange(pActive, W, H);
  // The shift limit is a fraction of half the image size, taken in long double. With shiftPxls 51
  // and W 400, dx = 51 / 255 * 200 = 40. With shiftPxls 255, dx is half the width.
  const int32_t dx = static_cast<int32_t>(Round(shiftPxls / 255.0L * W / 2));
  const int32_t dy = static_cast<int32_t>(Round(shiftPxls / 255.0L * H / 2));
  // The pixels change in place in scan order. A pixel fetched down-right is still unvisited and
  // original, while one fetched up-left may already hold a jittered value.
  for (int32_t y = r.Top; y <= r.Bottom; ++y)
    for (int32_t x = r.Left; x <= r.Right; ++x) {
      int32_t sx, sy;
      // One coin decides both axes, so a pixel moves down-right or up-left and never along one
      // axis alone.
      if (Random(2) == 1) {
        sx = x + Random(dx);
        sy = y + Random(dy);
      } else {
        sx = x - Random(dx);
        sy = y - Random(dy);
      }
      // The clamp is to the whole image, not the active range, so a pixel near the range's edge
      // can take its colour from outside it.
      sx = std::clamp(sx, 0, W - 1);
      sy = std::clamp(sy, 0, H - 1);
      TPixel& Dst = Rows[static_cast<size_t>(y)][x];
      // The choice is made at compile time from the pixel size. One-byte rows take neither branch
      // and always copy the nearest pixel, whatever Interpolate says.
      if constexpr (sizeof(TPixel) == 3) {
        if (Interpolate) {
          Dst = RastManager->GetRGB_Interpolation(Rows, W, H, sx, sy);
          continue;
        }
      } else if constexpr (sizeof(TPixel) == 4) {
        if (Interpolate) {
          // The interpolated fetch carries colour only: the pixel keeps its source's fourth byte.
          const TBGR32 c = RastManager->GetRGB_Interpolation32(Rows, W, H, sx, sy);
          // The fourth byte is taken from the pixel at the integer source position (sx, sy).
          const uint8_t Fourth = Rows[static_cast<size_t>(sy)][sx].rgbReserved;
          Dst = TBGR32{c.rgbBlue, c.rgbGreen, c.rgbRed, Fourth};
          continue;
        }
      }
      Dst = Rows[static_cast<size_t>(sy)][sx];
    }
  return true;
}

// ---- mosaic -----------------------------------------------------------------------------------------

template <class TPixel>
bool MosaicRows(const std::vector<TPixel*>& oRows, std::vector<TPixel*>& nRows, int32_t W, int32_t H,
                int32_t tilePxls) {
  // A tile of 0 would take a remainder by zero and a tile of 1 would copy unchanged, so both are
  // refused. The whole image is tiled, because no active range is consulted here.
  if (tilePxls < 2 || !RowsUsable(oRows, W, H) || !RowsUsable(nRows, W, H)) return false;
  for (int32_t y = 0; y < H; ++y) {
    // y - y % tilePxls is the top row of the tile holding y. With tile 8, y = 13 reads row 8, and
    // x = 21 reads column 16. Every pixel of a tile therefore takes its top-left pixel's colour.
    const TPixel* Src = oRows[static_cast<size_t>(y - y % tilePxls)];
    TPixel* Dst = nRows[static_cast<size_t>(y)];
    for (int32_t x = 0; x < W; ++x) Dst[x] = Src[x - x % tilePxls];
  }
  return true;
}

// ---- 3 x 3 box --------------------------------------------------------------------------------------

template <class TPixel, class TBuffer, class TFunc>
bool Box3x3Rows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, TBuffer& Nine,
                const TFunc& Func) {
  // An empty std::function fails the test, so a missing callback returns false before any row is
  // touched.
  if (!Func || !RowsUsable(Rows, W, H)) return false;
  const TPixelRange r = ActiveRange(pActive, W, H);
  // The buffer is owned by the caller and reused for every window. It only needs room for nine
  // values.
  Nine.resize(9);
  // Only the inside of the active range is filtered, and its one-pixel border is kept. A range
  // narrower than three pixels runs no window and still returns true.
  for (int32_t y = r.Top + 1; y <= r.Bottom - 1; ++y)
    for (int32_t x = r.Left + 1; x <= r.Right - 1; ++x) {
      size_t k = 0;
      for (int32_t j = y - 1; j <= y + 1; ++j)
        for (int32_t i = x - 1; i <= x + 1; ++i) Nine[k++] = Rows[static_cast<size_t>(j)][i];
      // The result is written straight back. The windows of later pixels read the new values above
      // and to the left, not the original ones.
      Rows[static_cast<size_t>(y)][x] = Func(Nine);
    }
  return true;
}

// ---- erosion and dilation ---------------------------------------------------------------------------

struct TAndOp {
  // These combine bits, not a minimum or maximum: 6 AND 3 is 2, not 3. On bytes that are only 0 or
  // 255 they agree with min and max.
  static uint8_t Byte(uint8_t a, uint8_t b) { return a & b; }
  static TU8x16 Vec(TU8x16 a, TU8x16 b) { return a & b; }
};
struct TOrOp {
  static uint8_t Byte(uint8_t a, uint8_t b) { return a | b; }
  static TU8x16 Vec(TU8x16 a, TU8x16 b) { return a | b; }
};

// v[i] = a[i] op b[i] op c[i] over n bytes.
template <class Op>
void Combine3(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* v, int32_t n) {
  int32_t i = 0;
  // Sixteen bytes go per vector step and the rest go one at a time. With n = 37 there are two
  // vector steps over bytes 0..31, then five single bytes.
  for (; i + 16 <= n; i += 16) StoreU8(v + i, Op::Vec(Op::Vec(LoadU8(a + i), LoadU8(b + i)), LoadU8(c + i)));
  for (; i < n; ++i) v[i] = Op::Byte(Op::Byte(a[i], b[i]), c[i]);
}

// One pass over bytes: P bytes per pixel, the rectangle r. The results of the windows centred in
// the rectangle's inside land where a first sweep writing up-left and a second sweep moving the
// content down-right would put them (see the header); one copy of the previous row is enough.
template <class Op>
void MorphPass(const std::vector<uint8_t*>& Rows, int32_t P, const TPixelRange& r, std::vector<uint8_t>& Work) {
  const int32_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  const int32_t W = R - L + 1, H = B - T + 1;
  // W and H here are the range's size, not the image's. A range one pixel wide or high is left as
  // it is.
  if (W < 2 || H < 2) return;
  const int32_t RowLen = W * P;
  auto At = [&](int32_t x, int32_t y) { return Rows[static_cast<size_t>(y)] + static_cast<ptrdiff_t>(x) * P; };
  // The pixels the bottom row and the right column receive, saved before the rows change.
  Work.resize(static_cast<size_t>(RowLen) * 3 + static_cast<size_t>(H) * static_cast<size_t>(P));
  uint8_t* SaveRow = Work.data();                 // row B-1, pixels L..R
  uint8_t* Prev = SaveRow + RowLen;               // the previous row before it changed
  uint8_t* Vert = Prev + RowLen;                  // the three rows combined
  uint8_t* SaveCol = Vert + RowLen;               // pixel (R-1, y-1) for y = T+1..B
  // Row B-1 is saved before the inside loop overwrites it, because the bottom row later receives
  // its original pixels.
  std::memcpy(SaveRow, At(L, B - 1), static_cast<size_t>(RowLen));
  // The right column's sources (R-1, y-1) are also taken from the untouched image.
  for (int32_t y = T + 1; y <= B; ++y)
    std::memcpy(SaveCol + static_cast<ptrdiff_t>(y - T - 1) * P, At(R - 1, y - 1), static_cast<size_t>(P));
  // Windows need a pixel on every side, so the inside runs only for ranges of at least 3 x 3.
  // Smaller ranges get only the bottom-row and right-column shifts below.
  if (W >= 3 && H >= 3) {
    std::memcpy(Prev, At(L, T), static_cast<size_t>(RowLen));
    const int32_t InLen = (W - 2) * P;
    // For example, a range of 4 x 4 at (0,0) works like this. For y = 1, pixels (1,1) and (2,1)
    // get their windows, and row 0 pixels 0..1 get those same results. For y = 2, (1,2) and (2,2)
    // get theirs, and (0,1) gets that of (1,2). Afterwards row 3 pixels 1..3 get old row 2 pixels
    // 0..2, and column 3 rows 1..3 get old (2,0), (2,1) and (2,2).
    for (int32_t y = T + 1; y <= B - 1; ++y) {
      // Prev holds row y-1 as it was before the sweep, and rows y and y+1 are still unchanged. The
      // vertical combine covers all W columns, so every inside pixel has its left and right
      // neighbours combined as well.
      Combine3<Op>(Prev, At(L, y), At(L, y + 1), Vert, RowLen);
      // Row y must be saved before Out overwrites it, because the next row's vertical combine
      // needs its original bytes.
      std::memcpy(Prev, At(L, y), static_cast<size_t>(RowLen));
      // Horizontally, written straight into the row (its old content is in Prev now).
      uint8_t* Out = At(L + 1, y);
      // The offsets of P and 2P keep each byte with the same channel of the pixels to its left and
      // right. Out at L+1 combines Vert at L, L+1 and L+2.
      Combine3<Op>(Vert, Vert + P, Vert + 2 * P, Out, InLen);
      // The first sweep's values that stay: the window at (L+1, y) in (L, y-1), and on the first
      // row the windows at (x+1, T+1) in (x, T).
      std::memcpy(At(L, y - 1), Out, static_cast<size_t>(P));
      if (y == T + 1) std::memcpy(At(L, T), Out, static_cast<size_t>(InLen));
    }
  }
  // RowLen - P bytes are pixels L..R-1 of the old row B-1. They land one pixel to the right, in
  // pixels L+1..R of row B.
  std::memcpy(At(L + 1, B), SaveRow, static_cast<size_t>(RowLen - P));
  // The right column gets its saved pixels last, so they override anything the sweep wrote to
  // column R.
  for (int32_t y = T + 1; y <= B; ++y)
    std::memcpy(At(R, y), SaveCol + static_cast<ptrdiff_t>(y - T - 1) * P, static_cast<size_t>(P));
}

template <class Op, class TPixel>
bool MorphRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, int32_t aCount) {
  if (!RowsUsable(Rows, W, H)) return false;
  const TPixelRange r = ActiveRange(pActive, W, H);
  // An empty range changes nothing and still counts as success.
  if (r.Bottom < r.Top) return true;
  std::vector<uint8_t*> Bytes(Rows.size());
  for (size_t i = 0; i < Rows.size(); ++i) Bytes[i] = RowBytes(Rows[i]);
  std::vector<uint8_t> Work, Alpha;
  constexpr int32_t P = PixelBytes<TPixel>;
  // A count of zero or less still runs one pass.
  const int32_t Passes = std::max(aCount, 1);
  for (int32_t n = 0; n < Passes; ++n) {
    // MorphPass combines and shifts all four bytes of a 32-bit pixel. The fourth bytes are
    // gathered before each pass and put back in the same positions after it. For 8-bit rows P is
    // 1, so each byte is combined whole.
    if constexpr (P == 4) {
      // The fourth byte of every pixel stays where it is.
      Alpha.clear();
      for (int32_t y = r.Top; y <= r.Bottom; ++y)
        for (int32_t x = r.Left; x <= r.Right; ++x) Alpha.push_back(Rows[static_cast<size_t>(y)][x].rgbReserved);
    }
    MorphPass<Op>(Bytes, P, r, Work);
    if constexpr (P == 4) {
      size_t k = 0;
      for (int32_t y = r.Top; y <= r.Bottom; ++y)
        for (int32_t x = r.Left; x <= r.Right; ++x) Rows[static_cast<size_t>(y)][x].rgbReserved = Alpha[k++];
    }
  }
  return true;
}

// ---- split blur -----------------------------------------------------------------------------------

template <class TPixel>
bool SplitBlurRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, int32_t o) {
  // An offset below 1 is refused. Reading the pixel itself four times would only truncate each
  // channel.
  if (o < 1 || !RowsUsable(Rows, W, H)) return false;
  const TPixelRange r = ActiveRange(pActive, W, H);
  constexpr int32_t P = PixelBytes<TPixel>;
  std::vector<TPixel> Keep;
  const auto Split = RowKernels().Split;
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    // Rows nearer the top than o read themselves as the upper sample. Rows are blurred in place
    // from the top, so an upper row inside the range has already been blurred.
    const int32_t ya = y >= o ? y - o : y;
    // Past the bottom, the lower sample is mirrored to (H-1) - y: with H = 10, o = 3 and y = 8,
    // row 1 is read.
    const int32_t yb = y + o < H ? y + o : (H - 1) - y;
    TPixel* Row = Rows[static_cast<size_t>(y)];
    const TPixel* A = Rows[static_cast<size_t>(ya)];
    const TPixel* Bw = Rows[static_cast<size_t>(yb)];
    auto One = [&](int32_t x) {
      const int32_t xl = x >= o ? x - o : x;
      // The right column is mirrored the same way: with W = 10, o = 3 and x = 8, column 1 is read.
      const int32_t xr = x + o < W ? x + o : (W - 1) - x;
      TPixel& p = Row[x];
      const TPixel &al = A[xl], &ar = A[xr], &bl = Bw[xl], &br = Bw[xr];
      // Each channel is the average of the four diagonal samples, truncated by the shift: 10 + 11
      // + 11 + 11 = 43 gives 10.
      Blue(p) = static_cast<uint8_t>((CB(al) + CB(bl) + CB(ar) + CB(br)) >> 2);
      Green(p) = static_cast<uint8_t>((CG(al) + CG(bl) + CG(ar) + CG(br)) >> 2);
      Red(p) = static_cast<uint8_t>((CR(al) + CR(bl) + CR(ar) + CR(br)) >> 2);
    };
    // ya equals y for rows above o, and yb equals y only where (H-1) - y = y. Then the samples may
    // be pixels of this row already rewritten, so the order of x matters.
    if (ya == y || yb == y) {
      // The row reads itself: strictly in scan order.
      for (int32_t x = r.Left; x <= r.Right; ++x) One(x);
      continue;
    }
    // The row reads only other rows, so its pixels are independent: the inside of the row, where
    // both columns lie in the image, goes a vector at a time.
    const int32_t x0 = std::max(r.Left, o), x1 = std::min(r.Right, W - 1 - o);
    // The edge pixels read only rows A and Bw, so doing them before the inside changes nothing
    // they read.
    for (int32_t x = r.Left; x <= std::min(r.Right, x0 - 1); ++x) One(x);
    for (int32_t x = std::max(r.Left, x1 + 1); x <= r.Right; ++x) One(x);
    // When o reaches about half the width, no column has both sides inside and the vector step is
    // skipped.
    if (x0 > x1) continue;
    // The kernel writes all four bytes of each pixel, so the inside pixels are copied to restore
    // their fourth bytes afterwards.
    if constexpr (P == 4) Keep.assign(Row + x0, Row + x1 + 1);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(A);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(Bw);
    uint8_t* d = reinterpret_cast<uint8_t*>(Row);
    // The offset is in bytes, o pixels of P bytes. The kernel gets it to reach the columns on
    // either side of each byte it writes.
    const ptrdiff_t Off = static_cast<ptrdiff_t>(o) * P;
    const ptrdiff_t i = static_cast<ptrdiff_t>(x0) * P;
    const ptrdiff_t End = static_cast<ptrdiff_t>(x1 + 1) * P;
    // The row below the next row's pixels, fetched while this one is worked on.
    const uint8_t* Next = y < r.Bottom && y + 1 + o < H
                              ? reinterpret_cast<const uint8_t*>(Rows[static_cast<size_t>(y + 1 + o)]) + i
                              : nullptr;
    // The length passed is in bytes: (x1 - x0 + 1) * P.
    Split(a + i, b + i, Off, d + i, static_cast<int32_t>(End - i), Next);
    if constexpr (P == 4)
      for (int32_t x = x0; x <= x1; ++x) Row[x].rgbReserved = Keep[static_cast<size_t>(x - x0)].rgbReserved;
  }
  return true;
}

template <class TPixel>
bool GaussianRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, int32_t amount) {
  // Amount 3 runs split blurs with offsets 1, 2 and 3, each on the previous pass's result.
  if (amount < 1) return false;
  // A failing pass stops the chain, and the passes already run stay applied.
  for (int32_t o = 1; o <= amount; ++o)
    if (!SplitBlurRows(Rows, W, H, pActive, o)) return false;
  return true;
}

// ---- row smoothing ----------------------------------------------------------------------------

template <class TPixel>
bool RGBSmoothRows(std::vector<TPixel*>& Rows, int32_t W, int32_t H, const TRect* pActive, int32_t tR, int32_t tG,
                   int32_t tB) {
  // Only the all-zero case is refused. Negative tolerances go on to the fit.
  if (tR == 0 && tG == 0 && tB == 0) return false;
  if (!RowsUsable(Rows, W, H)) return false;
  const TPixelRange r = ActiveRange(pActive, W, H);
  // The three tolerances become one, the largest: 5, 20 and 10 fit with 20 for every channel.
  const double Tol = std::max({tR, tG, tB});
  TDynFPoints Profile, Fitted;
  // Each inside row is box-averaged, then fitted and interpolated, before the next row starts. The
  // next row's windows therefore read this row's final values.
  for (int32_t y = r.Top + 1; y <= r.Bottom - 1; ++y) {
    TPixel* Row = Rows[static_cast<size_t>(y)];
    for (int32_t x = r.Left + 1; x <= r.Right - 1; ++x) {
      // A sum of nine channel values is at most 2295, so int32_t holds it. The division by 9
      // truncates.
      int32_t sB = 0, sG = 0, sR = 0;
      for (int32_t j = y - 1; j <= y + 1; ++j)
        for (int32_t i = x - 1; i <= x + 1; ++i) {
          const TPixel& q = Rows[static_cast<size_t>(j)][i];
          sB += CB(q), sG += CG(q), sR += CR(q);
        }
      // The mean is written in place, so the next pixel's window already holds this new value on
      // its left.
      SetBGR(Row[x], static_cast<uint8_t>(sB / 9), static_cast<uint8_t>(sG / 9), static_cast<uint8_t>(sR / 9));
    }
    Profile.clear();
    // The profile has one point per column from Left+1 to Right: the largest channel difference to
    // the pixel on the left. The last column was not averaged, so it enters with its original
    // colour.
    for (int32_t x = r.Left + 1; x <= r.Right; ++x) {
      const TPixel &a = Row[x], &b = Row[x - 1];
      const int32_t d = std::max({std::abs(CR(a) - CR(b)), std::abs(CG(a) - CG(b)), std::abs(CB(a) - CB(b))});
      Profile.push_back(TFPoint{static_cast<double>(x), static_cast<double>(d)});
    }
    Fitted.clear();
    // A failed fit leaves the row with its box-averaged colours.
    if (!M2dVectorFitter->FitPolyLines_LeastSquare(Profile, Tol, Fitted)) continue;
    for (size_t k = 1; k < Fitted.size(); ++k) {
      // The fitted X values are column positions. Rounded and clamped to the range, each pair of
      // consecutive vertices bounds one segment.
      const int32_t xa = std::clamp(static_cast<int32_t>(Round(Fitted[k - 1].X)), r.Left, r.Right);
      const int32_t xb = std::clamp(static_cast<int32_t>(Round(Fitted[k].X)), r.Left, r.Right);
      // Segments that round to zero length or run backwards are skipped.
      if (xb <= xa) continue;
      const TPixel ca = Row[xa], cb = Row[xb];
      for (int32_t x = xa; x <= xb; ++x) {
        // f runs from 0 at xa to 1 at xb. With xa 10, xb 14 and x 11, f is 0.25, so a blue of 100
        // toward 200 becomes 125. b - a is computed in int, so falling ramps work too.
        const long double f = static_cast<long double>(x - xa) / (xb - xa);
        auto Lerp = [&](uint8_t a, uint8_t b) { return ClampByte(static_cast<int32_t>(Round(a + (b - a) * f))); };
        SetBGR(Row[x], Lerp(CB(ca), CB(cb)), Lerp(CG(ca), CG(cb)), Lerp(CR(ca), CR(cb)));
      }
    }
  }
  return true;
}

template <class T>
T FifthOfNine(std::array<T, 9> v) {
  // The array is taken by value, so partial sorting does not disturb the caller's window. Index 4
  // of nine is the median: {9,1,8,2,7,3,6,4,5} gives 5.
  std::nth_element(v.begin(), v.begin() + 4, v.end());
  return v[4];
}

}  // namespace

// ---- the 8-bit path through 24 bits ---------------------------------------------------------------

LongBool TRastProcessor::Run_TBitmap8Via24(TBitmap* aBmp, const TOnBitmap& On24) {
  if (!aBmp || aBmp->Empty() || aBmp->PixelFormat() != pf8bit) return false;
  // When the flag is off, the 8-bit bitmap is refused and left as it is.
  if (!FEnable8To24BitProcess) return false;
  // A bitmap of this call's own: the shared scratch bitmap may be the caller's argument.
  TBitmap Work(*aBmp);
  // The work is done on 24-bit colour, so filters that blend pixels mix colours rather than 8-bit
  // values.
  Work.SetPixelFormat(pf24bit);
  // If the 24-bit operation fails, aBmp is never assigned and keeps its pixels.
  if (!On24(&Work)) return false;
  Work.SetPixelFormat(pf8bit);
  // The result is copied back only after it has returned to 8 bits, so aBmp keeps its pixel
  // format.
  aBmp->Assign(Work);
  return true;
}

// ---- noise ------------------------------------------------------------------------------------------

LongBool TRastProcessor::Noise_TBitmap(TBitmap* aBmp, int32_t amount, const TRect* pPrcMinMax,
                                       TList* aInspectRoisList) {
  // One lambda is given per pixel format, and Dispatch_TBitmap decides which runs. The lambdas
  // capture amount by reference, which holds only for the length of this call.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Noise_TBitmap8(b, amount); },
      [&](TBitmap* b) { return Noise_TBitmap24(b, amount); }, [&](TBitmap* b) { return Noise_TBitmap32(b, amount); });
}
LongBool TRastProcessor::Noise_TBitmap8(TBitmap* aBmp, int32_t amount) {
  // For 8-bit bitmaps the noise moves stored values about rather than changing colours, and the
  // colour table is not used.
  return Run_TBitmap8Indices(aBmp, [&](TPConstRGB8sArray& r, int32_t w, int32_t h, TColorTable&) {
    return Noise_Scanline8(r, w, h, amount);
  });
}
LongBool TRastProcessor::Noise_TBitmap24(TBitmap* aBmp, int32_t amount) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Noise_Scanline24(r, w, h, amount);
  });
}
LongBool TRastProcessor::Noise_TBitmap32(TBitmap* aBmp, int32_t amount) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Noise_Scanline32(r, w, h, amount);
  });
}
LongBool TRastProcessor::Noise_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                          int32_t amount) {
  // Only zero is refused here, and RunRows applies NoisePixel within FPActImageProcessMinMax.
  if (amount == 0) return false;
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 [amount](TBGR24& p) { NoisePixel(p, amount); });
}
LongBool TRastProcessor::Noise_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                          int32_t amount) {
  if (amount == 0) return false;
  return RunRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax,
                 [amount](TBGR32& p) { NoisePixel(p, amount); });
}
LongBool TRastProcessor::Noise_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                         int32_t amount) {
  // The chance is one in 256 - amount: an amount of 256 or more would divide by zero.
  if (amount < 1 || amount > 255 || !RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  const TPixelRange r = ActiveRange(FPActImageProcessMinMax, ImageWidth, ImageHeight);
  for (int32_t y = r.Top; y <= r.Bottom; ++y)
    for (int32_t x = r.Left; x <= r.Right; ++x) {
      // A pixel is replaced only when the random draw leaves no remainder after division by 256 -
      // amount.
      if (Random(amount) % (256 - amount) != 0) continue;
      // The source is never above or left of the pixel, and it is clamped to the last column and
      // row. In scan order it is still unvisited, so every copy reads an original value.
      const int32_t sx = std::min(x + Random(amount), ImageWidth - 1);
      const int32_t sy = std::min(y + Random(amount), ImageHeight - 1);
      aScanLines[static_cast<size_t>(y)][x] = aScanLines[static_cast<size_t>(sy)][sx];
    }
  return true;
}

// ---- jitter -----------------------------------------------------------------------------------------

LongBool TRastProcessor::Pixelize_TBitmap(TBitmap* aBmp, int32_t shiftPxls, const TRect* pPrcMinMax,
                                          TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Pixelize_TBitmap8(b, shiftPxls); },
      [&](TBitmap* b) { return Pixelize_TBitmap24(b, shiftPxls); },
      [&](TBitmap* b) { return Pixelize_TBitmap32(b, shiftPxls); });
}
LongBool TRastProcessor::Pixelize_TBitmap8(TBitmap* aBmp, int32_t shiftPxls) {
  // For 8-bit bitmaps the jitter copies stored values, and the colour table is left untouched.
  return Run_TBitmap8Indices(aBmp, [&](TPConstRGB8sArray& r, int32_t w, int32_t h, TColorTable&) {
    return Pixelize_Scanline8(r, w, h, shiftPxls);
  });
}
LongBool TRastProcessor::Pixelize_TBitmap24(TBitmap* aBmp, int32_t shiftPxls) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Pixelize_Scanline24(r, w, h, shiftPxls);
  });
}
LongBool TRastProcessor::Pixelize_TBitmap32(TBitmap* aBmp, int32_t shiftPxls) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Pixelize_Scanline32(r, w, h, shiftPxls);
  });
}
LongBool TRastProcessor::Pixelize_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                             int32_t ImageHeight, int32_t shiftPxls) {
  // The interpolation choice is read at every call from the special-effects instance.
  return PixelizeRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, shiftPxls, SFXInterpolates());
}
LongBool TRastProcessor::Pixelize_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                             int32_t ImageHeight, int32_t shiftPxls) {
  return PixelizeRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, shiftPxls, SFXInterpolates());
}
LongBool TRastProcessor::Pixelize_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                            int32_t shiftPxls) {
  // One-byte rows never interpolate, because PixelizeRows ignores the flag for them anyway.
  return PixelizeRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, shiftPxls);
}

// ---- mosaic -----------------------------------------------------------------------------------------

LongBool TRastProcessor::Mosaic_Scanline24(const TPConstBGR24sArray& oScanLines, TPConstBGR24sArray& nScanLines,
                                           int32_t ImageWidth, int32_t ImageHeight, int32_t tilePxls) {
  // Mosaic tiles the whole image and takes no active range.
  return MosaicRows(oScanLines, nScanLines, ImageWidth, ImageHeight, tilePxls);
}
LongBool TRastProcessor::Mosaic_Scanline32(const TPConstBGR32sArray& oScanLines, TPConstBGR32sArray& nScanLines,
                                           int32_t ImageWidth, int32_t ImageHeight, int32_t tilePxls) {
  return MosaicRows(oScanLines, nScanLines, ImageWidth, ImageHeight, tilePxls);
}
LongBool TRastProcessor::Mosaic_Scanlines8(const TPConstRGB8sArray& oScanLines, TPConstRGB8sArray& nScanLines,
                                           int32_t ImageWidth, int32_t ImageHeight, int32_t tilePxls) {
  return MosaicRows(oScanLines, nScanLines, ImageWidth, ImageHeight, tilePxls);
}

LongBool TRastProcessor::Mosaic_TBitmap0(TBitmap* oBmp, TBitmap* nBmp, int32_t tilePxls, const TRect*) {
  // The source and target must be two bitmaps, because the tiles are read from oBmp while nBmp is
  // written.
  if (!oBmp || !nBmp || oBmp->Empty() || nBmp->Empty() || oBmp == nBmp) return false;
  // MosaicRows indexes both images by the same rows and columns, so format and size must match
  // exactly.
  if (oBmp->PixelFormat() != nBmp->PixelFormat() || oBmp->Width() != nBmp->Width() ||
      oBmp->Height() != nBmp->Height())
    return false;
  // The trailing range parameter is unnamed and never used.
  const int32_t W = oBmp->Width(), H = oBmp->Height();
  switch (oBmp->PixelFormat()) {
    case pf8bit: {
      TPConstRGB8sArray o, n;
      // The && only calls the mosaic when both bitmaps' row pointers could be gathered.
      return RowsOfBoth(oBmp, nBmp, o, n) && Mosaic_Scanlines8(o, n, W, H, tilePxls);
    }
    case pf24bit: {
      TPConstBGR24sArray o, n;
      return RowsOfBoth(oBmp, nBmp, o, n) && Mosaic_Scanline24(o, n, W, H, tilePxls);
    }
    case pf32bit: {
      TPConstBGR32sArray o, n;
      return RowsOfBoth(oBmp, nBmp, o, n) && Mosaic_Scanline32(o, n, W, H, tilePxls);
    }
    default: return false;
  }
}

LongBool TRastProcessor::Mosaic_TBitmap(TBitmap* aBmp, int32_t tilePxls, const TRect* pPrcMinMax,
                                        TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Mosaic_TBitmap8(b, tilePxls); },
      [&](TBitmap* b) { return Mosaic_TBitmap24(b, tilePxls); },
      [&](TBitmap* b) { return Mosaic_TBitmap32(b, tilePxls); });
}
// In place through a copy: the tiles read the untouched pixels.
static LongBool MosaicInPlace(TRastProcessor& P, TBitmap* aBmp, TPixelFormat Format, int32_t tilePxls) {
  // The tile check repeats MosaicRows' own, so no copy is made for a tile below 2.
  if (!aBmp || aBmp->Empty() || aBmp->PixelFormat() != Format || tilePxls < 2) return false;
  TBitmap Untouched(*aBmp);  // the call's own: the shared scratch bitmap may be aBmp itself
  // The copy is the source and aBmp the target, which meets Mosaic_TBitmap0's rule that the two
  // differ.
  return P.Mosaic_TBitmap0(&Untouched, aBmp, tilePxls);
}
LongBool TRastProcessor::Mosaic_TBitmap8(TBitmap* aBmp, int32_t tilePxls) {
  return MosaicInPlace(*this, aBmp, pf8bit, tilePxls);
}
LongBool TRastProcessor::Mosaic_TBitmap24(TBitmap* aBmp, int32_t tilePxls) {
  return MosaicInPlace(*this, aBmp, pf24bit, tilePxls);
}
LongBool TRastProcessor::Mosaic_TBitmap32(TBitmap* aBmp, int32_t tilePxls) {
  return MosaicInPlace(*this, aBmp, pf32bit, tilePxls);
}

// ---- 3 x 3 box --------------------------------------------------------------------------------------

LongBool TRastProcessor::Box3x3_TBitmap(TBitmap* aBmp, const T3x3BGR24Func& aFunc24, const T3x3BGR32Func& aFunc32,
                                        const T3x3IntFunc& aFunc8, const TRect* pPrcMinMax,
                                        TList* aInspectRoisList) {
  // Each format gets its own callback, and only the one for the dispatched format is used.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Box3x3_TBitmap8(b, aFunc8); },
      [&](TBitmap* b) { return Box3x3_TBitmap24(b, aFunc24); },
      [&](TBitmap* b) { return Box3x3_TBitmap32(b, aFunc32); });
}
LongBool TRastProcessor::Box3x3_TBitmap8(TBitmap* aBmp, const T3x3IntFunc& aFunc) {
  return Run_TBitmap8Indices(aBmp, [&](TPConstRGB8sArray& r, int32_t w, int32_t h, TColorTable&) {
    return Box3x3_Scanline8(r, w, h, aFunc);
  });
}
LongBool TRastProcessor::Box3x3_TBitmap24(TBitmap* aBmp, const T3x3BGR24Func& aFunc) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return Box3x3_Scanline24(r, w, h, aFunc);
  });
}
LongBool TRastProcessor::Box3x3_TBitmap32(TBitmap* aBmp, const T3x3BGR32Func& aFunc) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return Box3x3_Scanline32(r, w, h, aFunc);
  });
}
LongBool TRastProcessor::Box3x3_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                           const T3x3BGR24Func& aFunc) {
  // F9Bgr24s is a member buffer, so every 24-bit box call on this processor reuses the same nine
  // slots.
  return Box3x3Rows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, F9Bgr24s, aFunc);
}
LongBool TRastProcessor::Box3x3_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                           const T3x3BGR32Func& aFunc) {
  return Box3x3Rows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, F9Bgr32s, aFunc);
}
LongBool TRastProcessor::Box3x3_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                          const T3x3IntFunc& aFunc) {
  return Box3x3Rows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, F9Ints, aFunc);
}

// The integer parameter is unnamed and never read.
LongBool TRastProcessor::MeanMedian_FilterBox_TBitmap(TBitmap* aBmp, int32_t, const TRect* pPrcMinMax,
                                                      TList* aInspectRoisList) {
  // Each channel takes its own median, so the result can join the blue of one pixel with the red
  // of another.
  const T3x3BGR24Func Median24 = [](const TDynBGR24s& v) {
    std::array<uint8_t, 9> b{}, g{}, r{};
    for (size_t i = 0; i < 9; ++i) b[i] = v[i].B, g[i] = v[i].G, r[i] = v[i].R;
    return TBGR24{FifthOfNine(b), FifthOfNine(g), FifthOfNine(r)};
  };
  const T3x3BGR32Func Zero32 = [](const TDynBGR32s&) { return TBGR32{0, 0, 0, 0}; };
  // The 8-bit median is taken over the stored byte values, which become integers in the window
  // buffer.
  const T3x3IntFunc Median8 = [](const TDynIntegers& v) {
    std::array<int32_t, 9> a{};
    for (size_t i = 0; i < 9; ++i) a[i] = v[i];
    return static_cast<uint8_t>(FifthOfNine(a));
  };
  return Box3x3_TBitmap(aBmp, Median24, Zero32, Median8, pPrcMinMax, aInspectRoisList);
}

// ---- erosion and dilation ---------------------------------------------------------------------------

#define QK_MORPH_FAMILY(Name, Op)                                                                            \
  LongBool TRastProcessor::Name##_TBitmap(TBitmap* aBmp, int32_t aCount, const TRect* pPrcMinMax,              \
                                          TList* aInspectRoisList) {                                           \
    return Dispatch_TBitmap(                                                                                   \
        aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return Name##_TBitmap8(b, aCount); },           \
        [&](TBitmap* b) { return Name##_TBitmap24(b, aCount); },                                              \
        [&](TBitmap* b) { return Name##_TBitmap32(b, aCount); });                                             \
  }                                                                                                            \
  LongBool TRastProcessor::Name##_TBitmap8(TBitmap* aBmp, int32_t aCount) {                                    \
    return Run_TBitmap8Indices(aBmp, [&](TPConstRGB8sArray& r, int32_t w, int32_t h, TColorTable&) {           \
      return Name##_Scanline8(r, w, h, aCount);                                                                \
    });                                                                                                        \
  }                                                                                                            \
  LongBool TRastProcessor::Name##_TBitmap24(TBitmap* aBmp, int32_t aCount) {                                   \
    return Run_TBitmap24(                                                                                      \
        aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) { return Name##_Scanline24(r, w, h, aCount); }); \
  }                                                                                                            \
  LongBool TRastProcessor::Name##_TBitmap32(TBitmap* aBmp, int32_t aCount) {                                   \
    return Run_TBitmap32(                                                                                      \
        aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) { return Name##_Scanline32(r, w, h, aCount); }); \
  }                                                                                                            \
  LongBool TRastProcessor::Name##_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,               \
                                             int32_t ImageHeight, int32_t aCount) {                            \
    return MorphRows<Op>(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, aCount);                \
  }                                                                                                            \
  LongBool TRastProcessor::Name##_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,               \
                                             int32_t ImageHeight, int32_t aCount) {                            \
    return MorphRows<Op>(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, aCount);                \
  }                                                                                                            \
  LongBool TRastProcessor::Name##_Scanline8(TPConstRGB8sArray& aScanLines, int32_t ImageWidth,                 \
                                            int32_t ImageHeight, int32_t aCount) {                             \
    return MorphRows<Op>(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, aCount);                \
  }

// Each expansion defines seven members: the dispatcher, three bitmap wrappers and three scanline
// versions. Dilation combines with bitwise OR and Erosion with AND, both through MorphRows with
// FPActImageProcessMinMax.
QK_MORPH_FAMILY(Dilation, TOrOp)
QK_MORPH_FAMILY(Erosion, TAndOp)
#undef QK_MORPH_FAMILY

// ---- split and Gaussian blur ------------------------------------------------------------------------

LongBool TRastProcessor::SplitBlur_TBitmap(TBitmap* aBmp, int32_t offset, const TRect* pPrcMinMax,
                                           TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return SplitBlur_TBitmap8(b, offset); },
      [&](TBitmap* b) { return SplitBlur_TBitmap24(b, offset); },
      [&](TBitmap* b) { return SplitBlur_TBitmap32(b, offset); });
}
LongBool TRastProcessor::SplitBlur_TBitmap8(TBitmap* aBmp, int32_t offset) {
  // 8-bit bitmaps are blurred as 24-bit colour, so this fails and leaves them untouched when
  // FEnable8To24BitProcess is off.
  return Run_TBitmap8Via24(aBmp, [&](TBitmap* b) { return SplitBlur_TBitmap24(b, offset); });
}
LongBool TRastProcessor::SplitBlur_TBitmap24(TBitmap* aBmp, int32_t offset) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return SplitBlur_Scanline24(r, w, h, offset);
  });
}
LongBool TRastProcessor::SplitBlur_TBitmap32(TBitmap* aBmp, int32_t offset) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return SplitBlur_Scanline32(r, w, h, offset);
  });
}
LongBool TRastProcessor::SplitBlur_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, int32_t offset) {
  // The offset is not checked here. SplitBlurRows refuses values below 1.
  return SplitBlurRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, offset);
}
LongBool TRastProcessor::SplitBlur_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, int32_t offset) {
  return SplitBlurRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, offset);
}

LongBool TRastProcessor::GaussianBlur(TBitmap* aBmp, int32_t amount, const TRect* pPrcMinMax) {
  // This overload passes no inspection list and otherwise goes the same way as
  // GaussianBlur_TBitmap.
  return GaussianBlur_TBitmap(aBmp, amount, pPrcMinMax, nullptr);
}
LongBool TRastProcessor::GaussianBlur_TBitmap(TBitmap* aBmp, int32_t amount, const TRect* pPrcMinMax,
                                              TList* aInspectRoisList) {
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList, [&](TBitmap* b) { return GaussianBlur_TBitmap8(b, amount); },
      [&](TBitmap* b) { return GaussianBlur_TBitmap24(b, amount); },
      [&](TBitmap* b) { return GaussianBlur_TBitmap32(b, amount); });
}
LongBool TRastProcessor::GaussianBlur_TBitmap8(TBitmap* aBmp, int32_t amount) {
  // As for the split blur, the 8-bit path depends on FEnable8To24BitProcess.
  return Run_TBitmap8Via24(aBmp, [&](TBitmap* b) { return GaussianBlur_TBitmap24(b, amount); });
}
LongBool TRastProcessor::GaussianBlur_TBitmap24(TBitmap* aBmp, int32_t amount) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return GaussianBlur_Scanline24(r, w, h, amount);
  });
}
LongBool TRastProcessor::GaussianBlur_TBitmap32(TBitmap* aBmp, int32_t amount) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return GaussianBlur_Scanline32(r, w, h, amount);
  });
}
LongBool TRastProcessor::GaussianBlur_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, int32_t amount) {
  // Each pass rereads FPActImageProcessMinMax, and nothing in the chain changes it between passes.
  return GaussianRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, amount);
}
LongBool TRastProcessor::GaussianBlur_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                                 int32_t ImageHeight, int32_t amount) {
  return GaussianRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, amount);
}

// ---- row smoothing ----------------------------------------------------------------------------------

LongBool TRastProcessor::RGBSmooth_TBitmap(TBitmap* aBmp, int32_t aTolRGB, const TRect* pPrcMinMax,
                                           TList* aInspectRoisList) {
  // One tolerance is given for all three channels, and RGBSmoothRows fits with the largest of the
  // three anyway.
  return Dispatch_TBitmap(
      aBmp, pPrcMinMax, aInspectRoisList,
      [&](TBitmap* b) { return RGBSmooth_TBitmap8(b, aTolRGB, aTolRGB, aTolRGB); },
      [&](TBitmap* b) { return RGBSmooth_TBitmap24(b, aTolRGB, aTolRGB, aTolRGB); },
      [&](TBitmap* b) { return RGBSmooth_TBitmap32(b, aTolRGB, aTolRGB, aTolRGB); });
}
LongBool TRastProcessor::RGBSmooth_TBitmap8(TBitmap* aBmp, int32_t aTolR, int32_t aTolG, int32_t aTolB) {
  // 8-bit bitmaps are smoothed as 24-bit colour and requantised when Work returns to 8 bits.
  return Run_TBitmap8Via24(aBmp, [&](TBitmap* b) { return RGBSmooth_TBitmap24(b, aTolR, aTolG, aTolB); });
}
LongBool TRastProcessor::RGBSmooth_TBitmap24(TBitmap* aBmp, int32_t aTolR, int32_t aTolG, int32_t aTolB) {
  return Run_TBitmap24(aBmp, [&](TPConstBGR24sArray& r, int32_t w, int32_t h) {
    return RGBSmooth_Scanline24(r, w, h, aTolR, aTolG, aTolB);
  });
}
LongBool TRastProcessor::RGBSmooth_TBitmap32(TBitmap* aBmp, int32_t aTolR, int32_t aTolG, int32_t aTolB) {
  return Run_TBitmap32(aBmp, [&](TPConstBGR32sArray& r, int32_t w, int32_t h) {
    return RGBSmooth_Scanline32(r, w, h, aTolR, aTolG, aTolB);
  });
}
LongBool TRastProcessor::RGBSmooth_Scanline24(TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, int32_t aTolR, int32_t aTolG, int32_t aTolB) {
  // A tolerance triple of all zeros is refused before the rows are checked.
  return RGBSmoothRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, aTolR, aTolG, aTolB);
}
LongBool TRastProcessor::RGBSmooth_Scanline32(TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                              int32_t ImageHeight, int32_t aTolR, int32_t aTolG, int32_t aTolB) {
  return RGBSmoothRows(aScanLines, ImageWidth, ImageHeight, FPActImageProcessMinMax, aTolR, aTolG, aTolB);
}
