// The raster painter beside OpenCV (bench/ only), on the very same pixels: a 4096 x 4096 24-bit
// image (rows top-down, blue-green-red) painted into a 1920 x 1080 24-bit canvas, single-threaded
// on both sides (cv::setNumThreads(1); the painter has one thread). Each iteration times every
// side; "ratio" is ours / warpAffine and "ratio_remap" ours / remap.
//   - through a view (zoomed 1.7 x, or turned by 33.7 degrees at 0.37 x): PaintScan0 against
//     cv::warpAffine(INTER_NEAREST, WARP_INVERSE_MAP, BORDER_TRANSPARENT) with the view's own
//     canvas-to-image matrix, and cv::remap(INTER_NEAREST, BORDER_TRANSPARENT) over integer maps
//     holding the image pixel the painter picks for every canvas pixel (-1 outside). remap must
//     agree with the painter on every pixel. warpAffine rounds in 10-bit fixed point and once, the
//     painter (turned views) rounds the turned canvas point and then the scale, so the two may
//     pick nearby image pixels: every differing canvas pixel must hold the colour of an image
//     pixel within one pixel (zoomed) or ceil(0.71 / scale) + 1 pixels (turned) of the painter's
//     pick ("differing_px" counts them; "reach" is that distance).
//   - alpha blending at 100 / 255 through an unzoomed view of a 1920 x 1080 image:
//     PaintScan0_AlphaBlend_24Bit against cv::addWeighted(src, a, dst, 1 - a, 0, dst); the product
//     table rounds each term, OpenCV the sum, so channels may differ by one and no more.
#include "BenchReport.h"

#include "RastLib/RastPaint.h"
#include "RastLib/RastViewControl.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t ImgSide = 4096, CnvW = 1920, CnvH = 1080;

using BenchReport::Seconds;

std::vector<uint8_t> RandomBytes(size_t N, uint32_t Seed) {
  std::vector<uint8_t> V(N);
  std::mt19937 G(Seed);
  for (size_t i = 0; i < N; i += 4) {
    const uint32_t r = G();
    for (size_t k = 0; k < 4 && i + k < N; ++k) V[i + k] = uint8_t(r >> (8 * k));
  }
  return V;
}

TRastView MakeView(float Degree, float Zoom) {
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView1(V, 0, 0, ImgSide - 1, ImgSide - 1, 0, 0, CnvW - 1, CnvH - 1);
  RastViewControler->RefreshView4(V, Zoom);
  V.ViewDegree = Degree;
  return V;
}

// The image pixel the painter shows at canvas (x, y), or false.
bool PainterPick(const TRastView& V, double Cos, double Sin, int32_t x, int32_t y, int32_t& c, int32_t& r) {
  const double dx = x - V.ZCnvCX, dy = y - V.ZCnvCY;
  const int32_t rx = int32_t(std::lrint(V.ZCnvCX + dx * Cos - dy * Sin));
  const int32_t ry = int32_t(std::lrint(V.ZCnvCY + dx * Sin + dy * Cos));
  c = RastViewControler->CanvasToRealX(V, rx);
  r = RastViewControler->CanvasToRealY(V, ry);
  return c >= 0 && c < ImgSide && r >= 0 && r < ImgSide;
}

void PaintThroughView(benchmark::State& State, float Degree, float Zoom) {
  StartLibrary();
  cv::setNumThreads(1);
  std::vector<uint8_t> Img = RandomBytes(size_t(ImgSide) * ImgSide * 3, 5);
  std::vector<uint8_t> Ours(size_t(CnvW) * CnvH * 3, 0), Affine = Ours, Remapped = Ours;
  const cv::Mat Src(ImgSide, ImgSide, CV_8UC3, Img.data());
  cv::Mat AffineDst(CnvH, CnvW, CV_8UC3, Affine.data()), RemapDst(CnvH, CnvW, CV_8UC3, Remapped.data());
  const TRastView V = MakeView(Degree, Zoom);
  const double Rad = -double(Degree) * std::numbers::pi / 180.0, Cos = std::cos(Rad), Sin = std::sin(Rad);
  const double S = V.ScaleCanvasDivReal;
  // Canvas to image: ((x - cx) cos - (y - cy) sin) / S + ZCX, ((x - cx) sin + (y - cy) cos) / S + ZCY.
  const cv::Matx23d M(Cos / S, -Sin / S, V.ZCX - (V.ZCnvCX * Cos - V.ZCnvCY * Sin) / S,  //
                      Sin / S, Cos / S, V.ZCY - (V.ZCnvCX * Sin + V.ZCnvCY * Cos) / S);
  cv::Mat Map(CnvH, CnvW, CV_16SC2);
  for (int32_t y = 0; y < CnvH; ++y)
    for (int32_t x = 0; x < CnvW; ++x) {
      int32_t c, r;
      const bool In = PainterPick(V, Cos, Sin, x, y, c, r);
      Map.at<cv::Vec2s>(y, x) = In ? cv::Vec2s(int16_t(c), int16_t(r)) : cv::Vec2s(-1, -1);
    }
  double TOurs = 0, TAffine = 0, TRemap = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    RastPainter->PaintScan0(nullptr, V, Ours.data(), CnvW * 3, CnvW, CnvH, Img.data(), ImgSide * 3, ImgSide, ImgSide,
                            3, 3, false, false, nullptr);
    const auto T1 = std::chrono::steady_clock::now();
    cv::warpAffine(Src, AffineDst, M, AffineDst.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                   cv::BORDER_TRANSPARENT);
    const auto T2 = std::chrono::steady_clock::now();
    cv::remap(Src, RemapDst, Map, cv::noArray(), cv::INTER_NEAREST, cv::BORDER_TRANSPARENT);
    const auto T3 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0), TAffine += Seconds(T2 - T1), TRemap += Seconds(T3 - T2);
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Affine.data());
    benchmark::DoNotOptimize(Remapped.data());
  }
  // remap over the painter's own picks: equal everywhere.
  if (Ours != Remapped) State.SkipWithError("the painter and remap over its maps differ");
  // warpAffine: equal, or an image neighbour of the painter's pick (or untouched where either
  // side finds the canvas pixel just outside the image).
  // The painter rounds the turned canvas point before dividing by the scale: its pick may lie
  // half a canvas diagonal over the scale (plus the final rounding) from the exact point.
  const int32_t Reach = Degree == 0 ? 1 : int32_t(std::ceil(0.5 * std::sqrt(2.0) / S)) + 1;
  size_t Differ = 0, Bad = 0;
  for (int32_t y = 0; y < CnvH; ++y)
    for (int32_t x = 0; x < CnvW; ++x) {
      const uint8_t* a = &Ours[(size_t(y) * CnvW + size_t(x)) * 3];
      const uint8_t* b = &Affine[(size_t(y) * CnvW + size_t(x)) * 3];
      if (std::memcmp(a, b, 3) == 0) continue;
      ++Differ;
      int32_t c, r;
      bool Near = false;
      if (PainterPick(V, Cos, Sin, x, y, c, r)) {
        for (int32_t j = -Reach; j <= Reach && !Near; ++j)
          for (int32_t i = -Reach; i <= Reach && !Near; ++i) {
            const int32_t cc = c + i, rr = r + j;
            Near = cc >= 0 && cc < ImgSide && rr >= 0 && rr < ImgSide &&
                   std::memcmp(b, &Img[(size_t(rr) * ImgSide + size_t(cc)) * 3], 3) == 0;
          }
        Near = Near || (b[0] == 0 && b[1] == 0 && b[2] == 0);  // warpAffine left it
      } else {
        Near = true;  // the painter left it; warpAffine drew an edge pixel
      }
      Bad += !Near;
    }
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * TOurs / N;
  State.counters["warpaffine_ms"] = 1000 * TAffine / N;
  State.counters["remap_ms"] = 1000 * TRemap / N;
  State.counters["ratio"] = TOurs / TAffine;
  State.counters["ratio_remap"] = TOurs / TRemap;
  State.counters["differing_px"] = double(Differ);
  State.counters["reach"] = Reach;
  State.counters["bad_px"] = double(Bad);
  if (Bad != 0) State.SkipWithError("warpAffine picked pixels that are not neighbours of the painter's");
  StopLibrary();
}

void BM_PaintZoomed_4096_Into_1920x1080_VsWarpAffine(benchmark::State& State) { PaintThroughView(State, 0, 1.7f); }
void BM_PaintRotated_4096_Into_1920x1080_VsWarpAffine(benchmark::State& State) {
  PaintThroughView(State, 33.7f, 0.37f);
}
BENCHMARK(BM_PaintZoomed_4096_Into_1920x1080_VsWarpAffine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRotated_4096_Into_1920x1080_VsWarpAffine)->Unit(benchmark::kMillisecond);

void BM_AlphaBlend_1920x1080_VsAddWeighted(benchmark::State& State) {
  StartLibrary();
  cv::setNumThreads(1);
  const std::vector<uint8_t> Img = RandomBytes(size_t(CnvW) * CnvH * 3, 6), Base = RandomBytes(Img.size(), 7);
  std::vector<uint8_t> Ours = Base, Peer = Base;
  const cv::Mat Src(CnvH, CnvW, CV_8UC3, const_cast<uint8_t*>(Img.data()));
  cv::Mat Dst(CnvH, CnvW, CV_8UC3, Peer.data());
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView1(V, 0, 0, CnvW - 1, CnvH - 1, 0, 0, CnvW - 1, CnvH - 1);
  const uint8_t Alpha = 100;
  const double A = Alpha / 255.0;
  double TOurs = 0, TPeer = 0;
  bool First = true;
  size_t Differ = 0, Bad = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    RastPainter->PaintScan0_AlphaBlend_24Bit(nullptr, V, Ours.data(), CnvW * 3, CnvW, CnvH, Img.data(), CnvW * 3, CnvW,
                                             CnvH, nullptr, 0, 0, 0, &Alpha, nullptr, 3, 3, 0, false, false, nullptr);
    const auto T1 = std::chrono::steady_clock::now();
    cv::addWeighted(Src, A, Dst, 1.0 - A, 0.0, Dst);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0), TPeer += Seconds(T2 - T1);
    if (First) {  // one blend of the same canvas: compared before the canvases drift apart
      for (size_t i = 0; i < Ours.size(); ++i) {
        const int d = std::abs(int(Ours[i]) - int(Peer[i]));
        Differ += d != 0;
        Bad += d > 1;
      }
      First = false;
    }
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Peer.data());
  }
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * TOurs / N;
  State.counters["opencv_ms"] = 1000 * TPeer / N;
  State.counters["ratio"] = TOurs / TPeer;
  State.counters["differing_bytes"] = double(Differ);
  if (Bad != 0) State.SkipWithError("blends differ by more than one");
  StopLibrary();
}
BENCHMARK(BM_AlphaBlend_1920x1080_VsAddWeighted)->Unit(benchmark::kMillisecond);

}  // namespace
