// The raster processor's window operations beside OpenCV (bench/ only), single-threaded on both
// sides (cv::setNumThreads(1)), on the very same 4096 x 4096 24-bit pixels: OpenCV reads a Mat
// header over the bitmap's memory. Each iteration times both sides; "ratio" is ours / OpenCV.
// The interior our operations write is checked after the loop:
//   - median 3 x 3 and 5 x 5 (MeanMedian_Scanline24, mmMedian) against cv::medianBlur: ours takes
//     the value where the window's running count reaches half the window (never 0), OpenCV the
//     middle one; each is checked against its own definition on 20,000 sampled windows.
//   - mean 3 x 3 and 5 x 5 (mmMean) against cv::blur: ours is the rounded mean, checked exactly
//     on samples; OpenCV's box filter within one of it.
//   - erosion and dilation 3 x 3 (Erosion_Scanline24 / Dilation_Scanline24, one pass, in place
//     on a fresh copy each iteration, the copy not timed) against cv::erode / cv::dilate with a
//     3 x 3 rectangle: on an image of 0 and 255 bytes the bitwise AND / OR is the minimum /
//     maximum, so the two interiors must be equal byte for byte.
//   - Gaussian blur (GaussianBlur_Scanline24, amount 1: one split blur of the four diagonal
//     neighbours, in place) against cv::GaussianBlur 3 x 3: different kernels of the same size
//     and reach; ours is checked byte for byte against a plain scan, OpenCV's within one of its
//     1-2-1 kernel on samples.
#include "BenchReport.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastProcess.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t Side = 4096;
constexpr int32_t Samples = 20000;

void Report(benchmark::State& State, double Ours, double Peer) { BenchReport::Report(State, Ours, Peer, "opencv"); }

TBitmap TestImage(bool Binary) {
  TBitmap Bmp(Side, Side, pf24bit);
  std::mt19937 Rng(17);
  for (int32_t y = 0; y < Side; ++y) {
    uint8_t* p = Bmp.ScanLine(y);
    for (int32_t i = 0; i < 3 * Side; ++i) {
      const uint32_t v = Rng();
      p[i] = Binary ? ((v & 15) ? 255 : 0) : uint8_t(v);
    }
  }
  return Bmp;
}

// The Mat over the bitmap's rows in memory order: row r of the Mat is bitmap row Side-1-r when
// the bitmap is stored bottom-up, which a window operation does not mind.
cv::Mat MatOf(TBitmap& Bmp) { return cv::Mat(Side, Side, CV_8UC3, Bmp.Bits(), size_t(Bmp.Stride())); }

// Mat row of bitmap row y.
int MatRow(TBitmap& Bmp, int32_t y) {
  return int((Bmp.ScanLine(y) - Bmp.Bits()) / Bmp.Stride());
}

// The window's bytes of channel c about (x, y), sorted, into v.
void Window(const TBitmap& Bmp, int32_t x, int32_t y, int32_t c, int32_t Rad, std::vector<uint8_t>& v) {
  v.clear();
  for (int32_t j = y - Rad; j <= y + Rad; ++j)
    for (int32_t i = x - Rad; i <= x + Rad; ++i) v.push_back(Bmp.ScanLine(j)[3 * i + c]);
  std::sort(v.begin(), v.end());
}

// The loop of an in-place operation: each iteration Work gets Original's pixels again (not
// timed), then Ours and Peer are timed one after the other. Ours reports whether it succeeded.
template <class OursFn, class PeerFn>
bool TimeInPlace(benchmark::State& State, const TBitmap& Original, TBitmap& Work, OursFn Ours, PeerFn Peer,
                 double& TOurs, double& TPeer) {
  bool Ok = true;
  const size_t Bytes = size_t(Original.Stride()) * Side;
  for (auto _ : State) {
    std::memcpy(Work.Bits(), Original.Bits(), Bytes);
    const auto T0 = std::chrono::steady_clock::now();
    Ok &= Ours();
    const auto T1 = std::chrono::steady_clock::now();
    Peer();
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += BenchReport::Seconds(T1 - T0), TPeer += BenchReport::Seconds(T2 - T1);
  }
  return Ok;
}

void WindowBench(benchmark::State& State, TMeanMedianMode Mode, int32_t Rad) {
  StartLibrary();
  cv::setNumThreads(1);
  TBitmap In = TestImage(false), Out(In);
  TPConstBGR24sArray a, n;
  RastManager->CreateBGR24Scanlines_TBitmap(&In, a);
  RastManager->CreateBGR24Scanlines_TBitmap(&Out, n);
  const cv::Mat Src = MatOf(In);
  cv::Mat Peer;
  const int K = 2 * Rad + 1;
  double TOurs = 0, TPeer = 0;
  bool Ok = true;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    Ok &= !!RastProcessor->MeanMedian_Scanline24(a, n, Side, Side, Mode, Rad);
    const auto T1 = std::chrono::steady_clock::now();
    if (Mode == mmMedian) cv::medianBlur(Src, Peer, K);
    else cv::blur(Src, Peer, cv::Size(K, K));
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += BenchReport::Seconds(T1 - T0), TPeer += BenchReport::Seconds(T2 - T1);
    benchmark::DoNotOptimize(Peer.data);
  }
  std::mt19937 Rng(3);
  std::vector<uint8_t> v;
  const int32_t N = K * K;
  for (int32_t s = 0; s < Samples && Ok; ++s) {
    const int32_t x = Rad + 1 + int32_t(Rng() % uint32_t(Side - 2 * Rad - 2));
    const int32_t y = Rad + 1 + int32_t(Rng() % uint32_t(Side - 2 * Rad - 2));
    const int32_t c = int32_t(Rng() % 3);
    Window(In, x, y, c, Rad, v);
    const uint8_t Theirs = Peer.ptr<uint8_t>(MatRow(In, y))[3 * x + c];
    const uint8_t Mine = Out.ScanLine(y)[3 * x + c];
    if (Mode == mmMedian) {
      Ok &= Mine == std::max<uint8_t>(v[size_t(N / 2 - 1)], 1) && Theirs == v[size_t(N / 2)];
    } else {
      uint32_t Sum = 0;
      for (uint8_t b : v) Sum += b;
      Ok &= Mine == (2 * Sum + uint32_t(N)) / (2 * uint32_t(N)) && std::abs(int(Theirs) - int(Mine)) <= 1;
    }
  }
  if (!Ok) State.SkipWithError("results differ from the window definitions");
  Report(State, TOurs, TPeer);
}

void BM_Median3x3_4096_VsMedianBlur(benchmark::State& State) { WindowBench(State, mmMedian, 1); }
void BM_Median5x5_4096_VsMedianBlur(benchmark::State& State) { WindowBench(State, mmMedian, 2); }
void BM_Mean3x3_4096_VsBlur(benchmark::State& State) { WindowBench(State, mmMean, 1); }
void BM_Mean5x5_4096_VsBlur(benchmark::State& State) { WindowBench(State, mmMean, 2); }

void MorphBench(benchmark::State& State, bool Erode) {
  StartLibrary();
  cv::setNumThreads(1);
  const TBitmap Original = TestImage(true);
  TBitmap Work(Original), Src(Original);
  TPConstBGR24sArray Rows;
  RastManager->CreateBGR24Scanlines_TBitmap(&Work, Rows);
  const cv::Mat SrcMat = MatOf(Src);
  const cv::Mat Kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  cv::Mat Peer;
  double TOurs = 0, TPeer = 0;
  bool Ok = TimeInPlace(
      State, Original, Work,
      [&] {
        return Erode ? !!RastProcessor->Erosion_Scanline24(Rows, Side, Side, 1)
                     : !!RastProcessor->Dilation_Scanline24(Rows, Side, Side, 1);
      },
      [&] { Erode ? cv::erode(SrcMat, Peer, Kernel) : cv::dilate(SrcMat, Peer, Kernel); }, TOurs, TPeer);
  // On 0 / 255 bytes AND and OR are the minimum and maximum: the interiors agree.
  for (int32_t y = 1; y < Side - 1 && Ok; ++y)
    Ok &= std::memcmp(Work.ScanLine(y) + 3, Peer.ptr<uint8_t>(MatRow(Work, y)) + 3, size_t(3 * (Side - 2))) == 0;
  if (!Ok) State.SkipWithError("erosion or dilation differs from OpenCV's");
  Report(State, TOurs, TPeer);
}

void BM_Erode3x3_4096_VsErode(benchmark::State& State) { MorphBench(State, true); }
void BM_Dilate3x3_4096_VsDilate(benchmark::State& State) { MorphBench(State, false); }

void BM_GaussianBlur_4096_VsGaussianBlur(benchmark::State& State) {
  StartLibrary();
  cv::setNumThreads(1);
  const TBitmap Original = TestImage(false);
  TBitmap Work(Original), Src(Original);
  TPConstBGR24sArray Rows;
  RastManager->CreateBGR24Scanlines_TBitmap(&Work, Rows);
  const cv::Mat SrcMat = MatOf(Src);
  cv::Mat Peer;
  double TOurs = 0, TPeer = 0;
  bool Ok = TimeInPlace(
      State, Original, Work, [&] { return !!RastProcessor->GaussianBlur_Scanline24(Rows, Side, Side, 1); },
      [&] { cv::GaussianBlur(SrcMat, Peer, cv::Size(3, 3), 0); }, TOurs, TPeer);
  // Ours against the plain in-place scan of the four diagonal neighbours.
  TBitmap Ref(Original);
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x) {
      const int32_t ya = y >= 1 ? y - 1 : y, yb = y + 1 < Side ? y + 1 : Side - 1 - y;
      const int32_t xl = x >= 1 ? x - 1 : x, xr = x + 1 < Side ? x + 1 : Side - 1 - x;
      for (int32_t c = 0; c < 3; ++c)
        Ref.ScanLine(y)[3 * x + c] =
            uint8_t((Ref.ScanLine(ya)[3 * xl + c] + Ref.ScanLine(yb)[3 * xl + c] + Ref.ScanLine(ya)[3 * xr + c] +
                     Ref.ScanLine(yb)[3 * xr + c]) >> 2);
    }
  Ok &= std::memcmp(Ref.Bits(), Work.Bits(), size_t(Original.Stride()) * Side) == 0;
  // OpenCV's against its 1-2-1 kernel on samples.
  std::mt19937 Rng(5);
  for (int32_t s = 0; s < Samples && Ok; ++s) {
    const int r = 1 + int(Rng() % uint32_t(Side - 2)), x = 1 + int(Rng() % uint32_t(Side - 2)), c = int(Rng() % 3);
    static const int W[3] = {1, 2, 1};
    int Sum = 0;
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) Sum += W[j + 1] * W[i + 1] * SrcMat.ptr<uint8_t>(r + j)[3 * (x + i) + c];
    Ok &= std::abs(int(Peer.ptr<uint8_t>(r)[3 * x + c]) * 16 - Sum) <= 16;
  }
  if (!Ok) State.SkipWithError("a blur differs from its definition");
  Report(State, TOurs, TPeer);
}

}  // namespace

BENCHMARK(BM_Median3x3_4096_VsMedianBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median5x5_4096_VsMedianBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mean3x3_4096_VsBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mean5x5_4096_VsBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Erode3x3_4096_VsErode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dilate3x3_4096_VsDilate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlur_4096_VsGaussianBlur)->Unit(benchmark::kMillisecond);
