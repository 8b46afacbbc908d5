// Inside the raster painter: how canvas pixels map to image pixels through a view and an image
// transform. Shared by the painting and the blending workers; not for other callers.
#pragma once

#include "RastLib/RastTypeDefine.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace rastpaint {

// One paint's mapping, prepared once: the visible canvas rectangle and what turns a canvas pixel
// into an image pixel.
struct TPaintMap {
  int32_t X0 = 0, X1 = -1, Y0 = 0, Y1 = -1;  // visible canvas rectangle, inclusive
  int32_t ImgW = 0, ImgH = 0;
  TRastView View{};
  const TImageTransform* Transform = nullptr;  // set: every pixel goes through it
  bool Rotated = false;                        // turned or mirrored view
  // Rotated views: rotation about (CX, CY) by -ViewDegree; tables indexed from BoxMinX / BoxMinY.
  double CX = 0, CY = 0, Cos = 1, Sin = 0, TwoCX = 0;
  int32_t BoxMinX = 0, BoxMinY = 0, BoxW = 0, BoxH = 0;
  // Views without a transform: image column (row) of each canvas column (row) of the box, -1
  // outside the image; BoxW (BoxH) entries.
  const int32_t* ColTab = nullptr;
  const int32_t* RowTab = nullptr;
  // Transform path: the doubled centres and reverse cosines and sines.
  double ImgTwoCX = 0, ImgCos = 1, ImgSin = 0;

  bool Empty() const { return X1 < X0 || Y1 < Y0; }
};

// Prepares the mapping; false when nothing is to be painted. With Merge set, a transform the view
// can take exactly is folded into it; a transform without data is dropped.
bool PrepareMap(const TImageTransform* pImgTransform, const TRastView& aView, bool Merge, int32_t CnvWidth,
                int32_t CnvHeight, int32_t ImgWidth, int32_t ImgHeight, TPaintMap& M);

// The image points of canvas row y, columns X0..X1: Cols[i] / Rows[i] for canvas column X0 + i,
// Cols[i] = -1 where the point lies outside the image. Returns false when the whole row misses
// the image. For unrotated views without a transform every Rows entry is the same.
bool MapRow(const TPaintMap& M, int32_t y, int32_t* Cols, int32_t* Rows);

// Turned views without a transform: the box table indices of canvas row y's turned points,
// IX[i] / IY[i] for canvas column X0 + i (they may fall outside the tables). Both functions
// follow one rounding: the vector one gives the same indices as the plain one, point by point.
void MapRowPoints(const TPaintMap& M, int32_t y, int32_t* IX, int32_t* IY);
void MapRowPointsPlain(const TPaintMap& M, int32_t y, int32_t* IX, int32_t* IY);

// Address of memory row r of a buffer whose rows are RowBytes apart.
template <class Byte, class Flag>
inline Byte* RowAt(Byte* Scan0, int32_t RowBytes, int32_t Height, const Flag& UpWard, int32_t r) {
  return Scan0 + ptrdiff_t(bool(UpWard) ? Height - 1 - r : r) * RowBytes;
}

// Runs Put(dst, imgRow, r, c) for every canvas pixel of the visible rectangle whose image point
// (c, r) lies in the image; dst is the canvas pixel, imgRow the image's row r.
template <class Flag1, class Flag2, class PutFn>
void ForEachPixel(const TPaintMap& M, uint8_t* CnvScan0, int32_t cnvRowBytes, int32_t CnvHeight, Flag1 cnvUpFlag,
                  int32_t cnvBpp, const uint8_t* ImgScan0, int32_t ImgRowBytes, Flag2 imgUpFlag, PutFn&& Put) {
  const bool cnvUp = bool(cnvUpFlag), imgUp = bool(imgUpFlag);
  const int32_t N = M.X1 - M.X0 + 1;
  static thread_local std::vector<int32_t> Cols, Rows;
  if (Cols.size() < size_t(N)) {
    Cols.resize(size_t(N));
    Rows.resize(size_t(N));
  }
  for (int32_t y = M.Y0; y <= M.Y1; ++y) {
    if (!MapRow(M, y, Cols.data(), Rows.data())) continue;
    uint8_t* Dst = RowAt(CnvScan0, cnvRowBytes, CnvHeight, cnvUp, y) + ptrdiff_t(M.X0) * cnvBpp;
    if (!M.Rotated && !M.Transform) {
      const int32_t r = Rows[0];
      const uint8_t* Src = RowAt(ImgScan0, ImgRowBytes, M.ImgH, imgUp, r);
      for (int32_t i = 0; i < N; ++i, Dst += cnvBpp)
        if (Cols[i] >= 0) Put(Dst, Src, r, Cols[i]);
    } else {
      for (int32_t i = 0; i < N; ++i, Dst += cnvBpp)
        if (Cols[i] >= 0) Put(Dst, RowAt(ImgScan0, ImgRowBytes, M.ImgH, imgUp, Rows[i]), Rows[i], Cols[i]);
    }
  }
}

}  // namespace rastpaint
