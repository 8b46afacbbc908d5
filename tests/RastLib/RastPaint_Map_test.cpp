/*
 * Checks the turned-view mapping two ways, over many angles, zooms, mirrors and even or odd canvas
 * sizes. First, for every row of the span that PrepareMap reports, the vector row mapping
 * (MapRowPoints) must give exactly the points of the plain rounding (MapRowPointsPlain). Second,
 * PaintScan0 on a turned view must produce the same canvas, byte for byte, as a copy built by hand
 * from MapRow's columns and rows, for each pixel-size and row-order pairing. Both tests build
 * their view with TurnedView and their TPaintMap with PrepareMap.
 */
#include "RastLib/RastPaint_Map.h"

#include "RastLib/RastPaint.h"
#include "RastLib/RastViewControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using rastpaint::TPaintMap;

// Fits the whole image onto the whole canvas (RefreshView1 takes inclusive bounds, hence the -1),
// then applies the zoom, and only then sets the turn and the mirror on the result.
TRastView TurnedView(int32_t ImgW, int32_t ImgH, int32_t CnvW, int32_t CnvH, float Degree, bool Mirror, float Zoom) {
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView1(V, 0, 0, ImgW - 1, ImgH - 1, 0, 0, CnvW - 1, CnvH - 1);
  RastViewControler->RefreshView4(V, Zoom);
  V.ViewDegree = Degree;
  V.ViewMirrorX = Mirror;
  return V;
}

// Angles where sines and cosines are (nearly) 0, 1 or 1/sqrt(2), and turned points fall on or
// next to half pixels, beside plain odd ones.
const float HostileDegrees[] = {0.001f, 45, 90, 135, 180, 225, 270, 315, -90, 359.999f, 33.7f, -61, 0.5f, 89.99f};

// Canvas sizes even and odd (centres on half pixels or on whole ones).
struct TSizeCase {
  int32_t CnvW, CnvH, ImgW, ImgH;
};
// The canvases are even by even, odd by odd and mixed; the images are larger than, narrower than
// and far wider and flatter than their canvas.
const TSizeCase SizeCases[] = {{256, 130, 411, 300}, {257, 131, 97, 300}, {120, 255, 1000, 77}};

TEST(RastPaintMap, VectorRowPointsEqualThePlainRoundingEverywhere) {
  std::vector<float> Degrees(std::begin(HostileDegrees), std::end(HostileDegrees));
  // Adds about fifty evenly spaced angles from 1.3 degrees upwards, which land on no special
  // value.
  for (float d = 1.3f; d < 360; d += 7.3f) Degrees.push_back(d);
  const float Zooms[] = {0.37f, 1, 1.7f, 4};
  std::vector<int32_t> VX, VY, PX, PY;
  for (const TSizeCase& S : SizeCases)
    for (float Degree : Degrees)
      for (float Zoom : Zooms)
        for (bool Mirror : {false, true}) {
          TPaintMap M;
          const TRastView V = TurnedView(S.ImgW, S.ImgH, S.CnvW, S.CnvH, Degree, Mirror, Zoom);
          ASSERT_TRUE(rastpaint::PrepareMap(nullptr, V, true, S.CnvW, S.CnvH, S.ImgW, S.ImgH, M));
          // Even the nearly flat 0.001 and 359.999 degree cases must take the turned path.
          ASSERT_TRUE(M.Rotated);
          // X0..X1 is inclusive, so a span of one column still needs one slot.
          const size_t N = size_t(M.X1 - M.X0 + 1);
          // The two outputs start from different values, so a point that either function leaves
          // unwritten shows up as a mismatch instead of agreeing by chance.
          VX.assign(N, 0), VY.assign(N, 0), PX.assign(N, 1), PY.assign(N, 1);
          for (int32_t y = M.Y0; y <= M.Y1; ++y) {
            rastpaint::MapRowPoints(M, y, VX.data(), VY.data());
            rastpaint::MapRowPointsPlain(M, y, PX.data(), PY.data());
            ASSERT_TRUE(VX == PX && VY == PY) << "degree " << Degree << " zoom " << Zoom << " mirror " << Mirror
                                              << " canvas " << S.CnvW << "x" << S.CnvH << " row " << y;
          }
        }
}

// The pixel-copying painter of turned views against the general per-pixel mapping that the
// blends use: the same picks, byte for byte, for every pixel pairing and row order.
struct TPairCase {
  int32_t ImgBpp, CnvBpp;
  bool ImgUp, CnvUp;
};
const TPairCase PairCases[] = {{3, 3, false, false}, {3, 3, true, false}, {3, 4, false, true}, {4, 4, true, true},
                               {4, 3, false, true},  {1, 1, true, false}, {1, 3, false, false}, {1, 4, true, true}};

TEST(RastPaintMap, TurnedPaintingPicksWhatTheRowMappingPicks) {
  TColorTable Table;
  // Each channel comes from a different formula, so taking the wrong byte of an entry changes the
  // result.
  for (int i = 0; i < 256; ++i) Table[size_t(i)] = {uint8_t(i * 5), uint8_t(~i), uint8_t(i ^ 0x33), 9};
  std::mt19937 G(123);
  for (const TPairCase& P : PairCases)
    for (const TSizeCase& S : SizeCases)
      for (float Degree : {33.7f, 90.0f, 180.0f, 270.0f, -61.0f, 45.0f})
        for (bool Mirror : {false, true}) {
          // Mirrored cases are reduced and unmirrored ones enlarged, so each pairing meets both
          // zoom directions.
          const float Zoom = Mirror ? 0.37f : 1.7f;
          TRastView V = TurnedView(S.ImgW, S.ImgH, S.CnvW, S.CnvH, Degree, Mirror, Zoom);
          V.ZCnvMinX = 5, V.ZCnvMaxX = S.CnvW - 7, V.ZCnvMinY = 3, V.ZCnvMaxY = S.CnvH - 2;  // a margin left alone
          // Padding of 5 and 2 bytes keeps the strides off width times bytes per pixel, so any
          // stride mistake is caught.
          const int32_t ImgRowBytes = S.ImgW * P.ImgBpp + 5, CnvRowBytes = S.CnvW * P.CnvBpp + 2;
          std::vector<uint8_t> Img(size_t(ImgRowBytes) * size_t(S.ImgH)), Cnv(size_t(CnvRowBytes) * size_t(S.CnvH));
          for (auto& B : Img) B = uint8_t(G());
          for (auto& B : Cnv) B = uint8_t(G());
          // Pixels that no mapping reaches keep their random bytes in both buffers.
          std::vector<uint8_t> Expected = Cnv;
          TPaintMap M;
          ASSERT_TRUE(rastpaint::PrepareMap(nullptr, V, true, S.CnvW, S.CnvH, S.ImgW, S.ImgH, M));
          std::vector<int32_t> Cols(size_t(M.X1 - M.X0 + 1)), Rows(Cols.size());
          for (int32_t y = M.Y0; y <= M.Y1; ++y) {
            // A false result means the row shows no image pixel and is left untouched.
            if (!rastpaint::MapRow(M, y, Cols.data(), Rows.data())) continue;
            uint8_t* D = rastpaint::RowAt(Expected.data(), CnvRowBytes, S.CnvH, P.CnvUp, y);
            for (int32_t i = 0; i < int32_t(Cols.size()); ++i) {
              // A negative column marks a canvas pixel that falls outside the image.
              if (Cols[size_t(i)] < 0) continue;
              const uint8_t* Src = rastpaint::RowAt(Img.data(), ImgRowBytes, S.ImgH, P.ImgUp, Rows[size_t(i)]) +
                                   ptrdiff_t(Cols[size_t(i)]) * P.ImgBpp;
              uint8_t* Px = D + ptrdiff_t(M.X0 + i) * P.CnvBpp;
              // An 8-bit source on a wider canvas takes CnvBpp bytes of its table entry starting
              // at blue; on a 32-bit canvas that includes the entry's fourth byte (9 here).
              if (P.ImgBpp == 1 && P.CnvBpp > 1)
                std::memcpy(Px, &Table[*Src].rgbBlue, size_t(P.CnvBpp));
              else
                std::memcpy(Px, Src, size_t(std::min(P.ImgBpp, P.CnvBpp)));
              // 24-bit onto 32-bit writes an opaque alpha byte; the other pairings copy the
              // leading bytes the two sizes share.
              if (P.ImgBpp == 3 && P.CnvBpp == 4) Px[3] = 255;
            }
          }
          RastPainter->PaintScan0(nullptr, V, Cnv.data(), CnvRowBytes, S.CnvW, S.CnvH, Img.data(), ImgRowBytes, S.ImgW,
                                  S.ImgH, P.CnvBpp, P.ImgBpp, P.CnvUp, P.ImgUp, &Table);
          ASSERT_TRUE(Cnv == Expected) << P.ImgBpp << "->" << P.CnvBpp << " degree " << Degree << " mirror " << Mirror
                                       << " canvas " << S.CnvW << "x" << S.CnvH;
        }
}

}  // namespace
