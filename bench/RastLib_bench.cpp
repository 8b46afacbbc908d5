// The raster library's hot loops beside OpenCV (bench/ only) on the very same pixels, and the
// gray table's start-up fill beside the plain triple loop. Each iteration times both sides; the
// ratio (ours / peer) is a counter, and the two results are compared after the loop.
//   - polygon fill: a 1,000-vertex star-shaped polygon on a 4096 x 4096 8-bit image,
//     RastShapePainter.Polygon against cv::fillPoly (8-connected, no shift) on the same buffer
//     layout; the fills may differ only along the outline (each has its own edge rule), so the
//     check bounds the differing pixels by the outline's length;
//   - average colour: GetAverageRGB_TBitmap24 of a 4096 x 4096 24-bit image against cv::mean of
//     the same pixels off the border (a Mat header over the bitmap's own memory); the rounded
//     means must be equal;
//   - gray table: the 16 MiB built by block copies against R, G, B loops, byte for byte equal.
#include "BenchReport.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastQuery.h"
#include "RastLib/RastShapePaint.h"
#include "Runtime/SysMath.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int32_t Side = 4096;

using BenchReport::Seconds;

void Report(benchmark::State& State, double Ours, double Peer) { BenchReport::Report(State, Ours, Peer, "opencv"); }

// A star-shaped polygon about the image's centre: 1,000 vertices at increasing angles and random
// radii, so the outline is concave almost everywhere and every row crosses many edges.
std::vector<TPoint> StarPolygon() {
  std::mt19937_64 Rng(5);
  std::uniform_real_distribution<double> Radius(300, 2000);
  std::vector<TPoint> P(1000);
  for (size_t i = 0; i < P.size(); ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(P.size());
    const double r = Radius(Rng);
    P[i] = {int32_t(std::lround(Side / 2 + r * std::cos(a))), int32_t(std::lround(Side / 2 + r * std::sin(a)))};
  }
  return P;
}

void BM_PolygonFill_1000Vertices_4096_VsOpenCV(benchmark::State& State) {
  StartLibrary();
  const std::vector<TPoint> Pts = StarPolygon();
  std::vector<cv::Point> CvPts;
  for (const TPoint& P : Pts) CvPts.emplace_back(P.X, P.Y);
  std::vector<uint8_t> Ours(size_t(Side) * Side), Peer(size_t(Side) * Side);
  cv::Mat PeerMat(Side, Side, CV_8UC1, Peer.data(), Side);
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    std::memset(Ours.data(), 0, Ours.size());
    std::memset(Peer.data(), 0, Peer.size());
    const auto T0 = std::chrono::steady_clock::now();
    RastShapePainter->Polygon(Pts, 0, int32_t(Pts.size()), 1, 255, 255, true, Ours.data(), Side, Side, Side, 1,
                              LongBool(false));
    const auto T1 = std::chrono::steady_clock::now();
    const cv::Point* Poly = CvPts.data();
    const int Count = int(CvPts.size());
    cv::fillPoly(PeerMat, &Poly, &Count, 1, cv::Scalar(255), cv::LINE_8);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Peer.data());
  }
  size_t Filled = 0, Differ = 0;
  double Outline = 0;
  for (size_t i = 0; i < Ours.size(); ++i) {
    Filled += Peer[i] != 0;
    Differ += Ours[i] != Peer[i];
  }
  for (size_t i = 0; i < Pts.size(); ++i) {
    const TPoint& A = Pts[i];
    const TPoint& B = Pts[(i + 1) % Pts.size()];
    Outline += std::hypot(double(B.X - A.X), double(B.Y - A.Y));
  }
  State.counters["filled_px"] = double(Filled);
  State.counters["differing_px"] = double(Differ);
  if (Filled == 0 || double(Differ) > 2 * Outline) State.SkipWithError("the fills disagree beyond the outline");
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_PolygonFill_1000Vertices_4096_VsOpenCV)->Unit(benchmark::kMillisecond);

void BM_AverageRGB_4096x4096_24bit_VsOpenCV(benchmark::State& State) {
  StartLibrary();
  TBitmap Bmp(Side, Side, pf24bit);
  std::mt19937 Rng(9);
  for (int32_t y = 0; y < Side; ++y) {
    uint8_t* Row = Bmp.ScanLine(y);
    for (int32_t x = 0; x < 3 * Side; ++x) Row[x] = uint8_t(Rng() % (x % 3 == 0 ? 256 : 200));
  }
  // The pixels off the border, wherever the rows lie in memory.
  const cv::Mat Whole(Side, Side, CV_8UC3, Bmp.Bits(), size_t(Bmp.Stride()));
  const cv::Mat Inner = Whole(cv::Rect(1, 1, Side - 2, Side - 2));
  uint8_t R = 0, G = 0, B = 0;
  cv::Scalar Mean;
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    RastQueryer->GetAverageRGB_TBitmap24(&Bmp, R, G, B, nullptr);
    const auto T1 = std::chrono::steady_clock::now();
    Mean = cv::mean(Inner);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(R);
    benchmark::DoNotOptimize(Mean);
  }
  if (B != Round(Mean[0]) || G != Round(Mean[1]) || R != Round(Mean[2]))
    State.SkipWithError("the averages disagree");
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_AverageRGB_4096x4096_24bit_VsOpenCV)->Unit(benchmark::kMillisecond);

void BM_GrayTable_BlockCopies_VsTripleLoop(benchmark::State& State) {
  StartLibrary();
  std::vector<uint8_t> Plain(static_cast<size_t>(RastGrayTableSize));
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    StopRastGVariable();
    StartRastGVariable();
    const auto T1 = std::chrono::steady_clock::now();
    for (int r = 0; r < 256; ++r)
      for (int g = 0; g < 256; ++g)
        for (int b = 0; b < 256; ++b) Plain[size_t(r) << 16 | size_t(g) << 8 | size_t(b)] = uint8_t((r + g + b) / 3);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Plain.data());
  }
  if (std::memcmp(Plain.data(), RastGrayTable.get(), Plain.size()) != 0) State.SkipWithError("the tables differ");
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * TOurs / N;
  State.counters["loop_ms"] = 1000 * TPeer / N;
  State.counters["ratio"] = TPeer > 0 ? TOurs / TPeer : 0;
  StopLibrary();
}
BENCHMARK(BM_GrayTable_BlockCopies_VsTripleLoop)->Unit(benchmark::kMillisecond);

}  // namespace
