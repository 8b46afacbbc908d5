// Warping by a table of per-pixel offsets or by a grid of node displacements, and the three
// generators of warp grids (random, ellipse, diamond).
#include "RastLib/RastTransform.h"

#include "RastLib/RastTransform_Pixels.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysRandom.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

using namespace rasttransform;

namespace {

// Only 8-, 24- (device included) and 32-bit images are warped, so the pixel sizes that reach
// WithPixelSize are 1, 3 or 4 bytes; 15- and 16-bit, packed and custom images make the public
// calls return false.
bool WarpsWholeBytes(const TBitmap* B) {
  const TPixelFormat F = B->PixelFormat();
  return F == pf8bit || F == pf24bit || F == pfDevice || F == pf32bit;
}

// The target before warping: the source's size, format and colour table, filled with *pBack, or
// a copy of the source.
TBitmap Prepared(const TBitmap& S, const TColor* pBack) {
  // With no background colour, a target pixel whose source point falls outside the image keeps the
  // source's own pixel at that place.
  if (!pBack) return TBitmap(S);
  TBitmap D = NewLike(S, S.Width(), S.Height());
  FillBitmap(D, *pBack);
  return D;
}

// Runs Fill(S, D) on the prepared target and moves it into nBmp; False, nBmp untouched, when
// something raises.
template <class Fn>
bool Warp(TBitmap* oBmp, TBitmap* nBmp, const TColor* pBackColor, Fn&& Fill) {
  try {
    TBitmap D = Prepared(*oBmp, pBackColor);
    // The format's bytes per pixel become the constant N of Fill, so one copy of the pixel loop is
    // built for each pixel size.
    WithPixelSize(BytesPerPixelOf(oBmp->PixelFormat()), [&]<int N>() { Fill.template operator()<N>(*oBmp, D); });
    *nBmp = std::move(D);
    return true;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Coordinates come in as 64 bits, so a large offset added to a position cannot wrap before this
// test.
bool Inside(int64_t x, int64_t y, int32_t W, int32_t H) { return x >= 0 && y >= 0 && x < W && y < H; }

}  // namespace

// Target pixel (x, y) takes the source pixel at (x + X, y + Y) of aImageOffsets[y][x]. For
// example, offset (2, -1) at (10, 5) reads source (12, 4). Rows and columns past the image's size
// are ignored.
bool TRastTransformer::ImageWarp_TBitmap(TBitmap* oBmp, TBitmap* nBmp, const TDynDynPoints& aImageOffsets,
                                         const TColor* pBackColor) {
  if (!oBmp || oBmp->Empty() || !nBmp || !WarpsWholeBytes(oBmp)) return false;
  const int32_t W = oBmp->Width(), H = oBmp->Height();
  // Every row is checked, not only the first: a short row would be read past its end.
  if (aImageOffsets.size() < size_t(H)) return false;
  for (int32_t y = 0; y < H; ++y)
    if (aImageOffsets[size_t(y)].size() < size_t(W)) return false;
  return Warp(oBmp, nBmp, pBackColor, [&]<int N>(const TBitmap& S, TBitmap& D) {
    const std::vector<const uint8_t*> Src = RowsOf(S);
    for (int32_t y = 0; y < H; ++y) {
      const TPoint* Off = aImageOffsets[size_t(y)].data();
      uint8_t* d = D.ScanLine(y);
      for (int32_t x = 0; x < W; ++x) {
        // The sums are taken in 64 bits so that they cannot wrap.
        const int64_t sx = int64_t(x) + Off[x].X, sy = int64_t(y) + Off[x].Y;
        if (Inside(sx, sy, W, H)) CopyPixel<N>(d + size_t(x) * N, Src[size_t(sy)] + sx * N);
      }
    }
  });
}

// Grid node [i][j] sits at pixel (j * aGridXPixels, i * aGridYPixels). Inside a cell, a pixel's
// displacement is blended between the cell's four nodes and rounded, and the pixel reads the
// source at its own place minus that displacement. Pixels beyond the grid's last cell keep the
// prepared value.
bool TRastTransformer::ImageWarp01_TBitmap(TBitmap* oBmp, TBitmap* nBmp, const TDynDynPoints& aGridTable,
                                           int32_t aGridXPixels, int32_t aGridYPixels, const TColor* pBackColor) {
  if (!oBmp || oBmp->Empty() || !nBmp || !WarpsWholeBytes(oBmp)) return false;
  // A cell needs two node rows, two node columns and a positive size.
  if (aGridTable.size() < 2 || aGridXPixels < 1 || aGridYPixels < 1) return false;
  const size_t Cols = aGridTable[0].size();
  if (Cols < 2) return false;
  // Every node row must have as many nodes as the first; ragged tables are refused.
  for (const TDynPoints& Row : aGridTable)
    if (Row.size() != Cols) return false;
  const int32_t W = oBmp->Width(), H = oBmp->Height();
  return Warp(oBmp, nBmp, pBackColor, [&]<int N>(const TBitmap& S, TBitmap& D) {
    const std::vector<const uint8_t*> Src = RowsOf(S);
    for (size_t i = 0; i + 1 < aGridTable.size(); ++i) {
      const int64_t CellY = int64_t(i) * aGridYPixels;
      // Cells that start below the image are skipped, so a grid larger than the image is accepted.
      if (CellY >= H) break;
      const TDynPoints& R0 = aGridTable[i];
      const TDynPoints& R1 = aGridTable[i + 1];
      for (size_t j = 0; j + 1 < Cols; ++j) {
        const int64_t CellX = int64_t(j) * aGridXPixels;
        if (CellX >= W) break;
        const TPoint A = R0[j], B = R0[j + 1], C = R1[j], E = R1[j + 1];
        for (int32_t e = 0; e < aGridYPixels && CellY + e < H; ++e) {
          // t and m run from 0 up to (n - 1) / n, so the far row and column of nodes are reached
          // only as the first pixels of the next cell.
          const long double t = static_cast<long double>(e) / aGridYPixels;
          const int64_t y = CellY + e;
          uint8_t* d = D.ScanLine(int32_t(y));
          for (int32_t b = 0; b < aGridXPixels && CellX + b < W; ++b) {
            const long double m = static_cast<long double>(b) / aGridXPixels;
            const long double TopX = A.X + m * (B.X - A.X), TopY = A.Y + m * (B.Y - A.Y);
            const long double BotX = C.X + m * (E.X - C.X), BotY = C.Y + m * (E.Y - C.Y);
            // Worked example: cells of 10 pixels with A = C = (0, 0) and B = E = (4, 0) give, at b
            // = 5, m = 0.5 and dx = 2, so the pixel reads source x - 2.
            const int64_t dx = Round(TopX + t * (BotX - TopX)), dy = Round(TopY + t * (BotY - TopY));
            const int64_t x = CellX + b, sx = x - dx, sy = y - dy;
            if (Inside(sx, sy, W, H)) CopyPixel<N>(d + size_t(x) * N, Src[size_t(sy)] + sx * N);
          }
        }
      }
    }
  });
}

bool TRastTransformer::CreateWarpGridTable_Random(TDynDynPoints& aGridTable, int32_t aGridNX, int32_t aGridNY,
                                                  int32_t aImgWidth, int32_t aImgHeight, double aStrength) {
  // The negated test refuses a negative strength and also NaN.
  if (aGridNX < 1 || aGridNY < 1 || !(aStrength >= 0)) return false;
  // The spread is the strength times a cell's size: width 400, four cells and strength 0.5 give rx
  // = 50.
  const long double rxl = Round(static_cast<long double>(aImgWidth) / aGridNX * aStrength);
  const long double ryl = Round(static_cast<long double>(aStrength) * aImgHeight / aGridNY);
  // Spreads outside the 32-bit range are refused before they are narrowed.
  if (std::fabs(rxl) > INT32_MAX || std::fabs(ryl) > INT32_MAX) return false;
  const int32_t rx = int32_t(rxl), ry = int32_t(ryl);
  TDynDynPoints G(size_t(aGridNY) + 1, TDynPoints(size_t(aGridNX) + 1, TPoint{0, 0}));
  for (int32_t i = 0; i <= aGridNY; ++i)
    for (int32_t j = 0; j <= aGridNX; ++j) {
      TPoint& P = G[size_t(i)][size_t(j)];
      // Border nodes move inwards only, so the image's edge stays inside it.
      if (i == 0) P.Y = Random(ry / 2);
      else if (i == aGridNY) P.Y = -Random(ry / 2);
      else P.Y = Random(ry) - ry / 2;
      if (j == 0) P.X = Random(rx / 2);
      else if (j == aGridNX) P.X = -Random(rx / 2);
      else P.X = Random(rx) - rx / 2;
    }
  // aGridTable is replaced only here; a false return leaves it as it was.
  aGridTable = std::move(G);
  return true;
}

namespace {

// Half-chord of row k of a shape of half-width a over hy rows above the middle.
using TChord = long double (*)(long double a, int32_t k, int32_t hy);

// Only X displacements are set, and every Y stays 0. Rows k and NY - k get the chord of row k:
// left-half column w moves to a + (w - hx) * c / hx, so its displacement is that place minus its
// own place w * cw.
bool ShapeGrid(TDynDynPoints& aGridTable, int32_t NX, int32_t NY, int32_t ImgWidth, TChord Chord) {
  // Two or more cells each way keep hx and hy at least 1, so the divisions by them are defined.
  if (NX < 2 || NY < 2) return false;
  const long double a = static_cast<long double>(ImgWidth) / 2, cw = static_cast<long double>(ImgWidth) / NX;
  const int32_t hx = NX / 2, hy = NY / 2;
  TDynDynPoints G(size_t(NY) + 1, TDynPoints(size_t(NX) + 1, TPoint{0, 0}));
  for (int32_t k = 0; k <= hy; ++k) {
    const long double c = Chord(a, k, hy);
    for (int32_t w = 0; w <= hx; ++w) {
      // Column w moves to its place on the chord; its mirror column moves as far the other way,
      // so the shape stays centred on the image.
      const int32_t v = int32_t(Round((w - hx) * c / hx + a - w * cw));
      // With an even NY, the middle row is its own mirror and is written twice with the same
      // values.
      for (const int32_t r : {k, NY - k}) {
        G[size_t(r)][size_t(w)].X = v;
        if (NX - w != w) G[size_t(r)][size_t(NX - w)].X = -v;
      }
    }
  }
  aGridTable = std::move(G);
  return true;
}

// q is row k's distance from the middle, scaled to a. The chord is 0 at the top row and a at the
// middle, and the max keeps rounding from taking a square root below zero.
long double EllipseChord(long double a, int32_t k, int32_t hy) {
  const long double q = a * (hy - k) / hy;
  return std::sqrt(std::max<long double>(0, a * a - q * q));
}

// The half-chord grows in a straight line from 0 at the top row to a at the middle row.
long double DiamondChord(long double a, int32_t k, int32_t hy) { return a * k / hy; }

}  // namespace

// The image height is not used; the shape depends on the width and the node counts only.
bool TRastTransformer::CreateWarpGridTable_Ellipse(TDynDynPoints& aGridTable, int32_t aGridNX, int32_t aGridNY,
                                                   int32_t aImgWidth, int32_t) {
  return ShapeGrid(aGridTable, aGridNX, aGridNY, aImgWidth, EllipseChord);
}

bool TRastTransformer::CreateWarpGridTable_Diamond(TDynDynPoints& aGridTable, int32_t aGridNX, int32_t aGridNY,
                                                   int32_t aImgWidth, int32_t) {
  return ShapeGrid(aGridTable, aGridNX, aGridNY, aImgWidth, DiamondChord);
}
