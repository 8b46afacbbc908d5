// The raster filters beside OpenCV (bench/ only): every predefined 3 x 3 kernel over a
// 4096 x 4096 image of 24 and 32 bits, ours (Filter0_Scanline24/32) against cv::filter2D with the
// same kernel divided by the same divisor, the centre anchor and replicated borders, both single
// threaded (cv::setNumThreads(1)), on the very same pixels: OpenCV reads the bitmap's memory
// through a Mat header. The bitmap's rows lie bottom-up in memory, so the Mat sees the image
// upside down and gets the kernel flipped top to bottom.
//
// Counters: ours_ms, opencv_ms and their "ratio" (below 1: ours is faster); copy_ms, a plain copy
// of the same image (memcpy of its pixel memory, the memory-bandwidth limit) and "vs_copy" =
// ours / copy; ours_Gpx_s, pixels per second of ours.
//
// Checks: ours must equal the plain 64-bit convolution (detail::FilterReference) exactly on
// bands of rows at the top, middle and bottom; OpenCV sums in floats with weights such as 1/9,
// so its colour channels may differ from ours by one where the quotient is a half or near one,
// never by more. OpenCV also filters the fourth byte of 32-bit pixels, which ours keeps.
#include "BenchReport.h"

#include "RastLib/RastFilt.h"
#include "RastLib/RastManage.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int32_t Side = 4096;

using BenchReport::Seconds;

const char* const MethodNames[FilterMethodCount] = {
    "EdgeDetect", "EdgeDetectEX", "Laplace",   "Hipass",  "Sharpen", "Soften",    "EdgeEnhance", "Gauss",
    "DryPaint",   "DryPaintLight", "MonoType", "ColorPencil", "ColorEmboss", "Blur", "Burn",      "ColorNoise",
    "Bump",       "PrewittV",     "PrewittH",  "SobelV",  "SobelH",  "Dilation",  "Mean"};

// Random pixels with smooth bands, so sums fall on both ends and in between.
TBitmap TestImage(TPixelFormat Fmt) {
  TBitmap Bmp(Side, Side, Fmt);
  const int32_t C = Fmt == pf24bit ? 3 : 4;
  std::mt19937 Rng(7);
  for (int32_t y = 0; y < Side; ++y) {
    uint8_t* p = Bmp.ScanLine(y);
    for (int32_t i = 0; i < Side * C; ++i) p[i] = (y / 64) % 2 ? uint8_t(Rng()) : uint8_t(i / C + y);
  }
  return Bmp;
}

void BM_Filter3x3(benchmark::State& State, TFilterMethod Method, TPixelFormat Fmt) {
  StartLibrary();
  cv::setNumThreads(1);
  const int32_t C = Fmt == pf24bit ? 3 : 4;
  const int CvType = Fmt == pf24bit ? CV_8UC3 : CV_8UC4;
  TBitmap Src = TestImage(Fmt), Ours(Side, Side, Fmt), Copy(Side, Side, Fmt);
  cv::Mat Peer;
  const cv::Mat SrcMat(Side, Side, CvType, Src.Bits(), size_t(Src.Stride()));
  cv::Mat Kernel(3, 3, CV_32F);
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l)
      Kernel.at<float>(2 - k, l) = float(RastFilterKernels[Method][size_t(k)][size_t(l)]) / RastFilterDivisors[Method];

  TPConstBGR24sArray o24, n24;
  TPConstBGR32sArray o32, n32;
  RastManager->CreateBGR24Scanlines_TBitmap(&Src, o24);
  RastManager->CreateBGR24Scanlines_TBitmap(&Ours, n24);
  RastManager->CreateBGR32Scanlines_TBitmap(&Src, o32);
  RastManager->CreateBGR32Scanlines_TBitmap(&Ours, n32);
  const size_t Bytes = size_t(Src.Stride()) * Side;

  // One untimed round, so every page of the three outputs exists before the clock runs.
  std::memcpy(Copy.Bits(), Src.Bits(), Bytes);
  std::memcpy(Ours.Bits(), Src.Bits(), Bytes);
  cv::filter2D(SrcMat, Peer, -1, Kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);

  double TOurs = 0, TPeer = 0, TCopy = 0;
  bool Ok = true;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    Ok = Ok && (C == 3 ? RastFilter->Filter0_Scanline24(o24, n24, Side, Side, Method)
                       : RastFilter->Filter0_Scanline32(o32, n32, Side, Side, Method));
    const auto T1 = std::chrono::steady_clock::now();
    cv::filter2D(SrcMat, Peer, -1, Kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    const auto T2 = std::chrono::steady_clock::now();
    std::memcpy(Copy.Bits(), Src.Bits(), Bytes);
    const auto T3 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    TCopy += Seconds(T3 - T2);
    benchmark::DoNotOptimize(Ours.Bits());
    benchmark::DoNotOptimize(Peer.data);
    benchmark::DoNotOptimize(Copy.Bits());
  }
  if (!Ok) State.SkipWithError("the filter failed");

  // Ours against the plain convolution on three bands of rows.
  TBitmap Want(Side, Side, Fmt);
  std::memcpy(Want.Bits(), Ours.Bits(), Bytes);
  const auto* SrcRows = C == 3 ? reinterpret_cast<const uint8_t* const*>(o24.data())
                               : reinterpret_cast<const uint8_t* const*>(o32.data());
  std::vector<uint8_t*> WantRows(Side);
  for (int32_t y = 0; y < Side; ++y) WantRows[size_t(y)] = Want.ScanLine(y);
  for (int32_t Top : {0, Side / 2 - 32, Side - 64})
    detail::FilterReference(SrcRows, WantRows.data(), Side, Side, C, RastFilterBoxes[Method],
                            RastFilterDivisors[Method], TRect{0, Top, Side - 1, Top + 63});
  if (std::memcmp(Want.Bits(), Ours.Bits(), Bytes) != 0) State.SkipWithError("ours differs from the plain convolution");

  // Ours against OpenCV: colour channels at most one apart.
  size_t Differ = 0, Bad = 0;
  for (int32_t y = 0; y < Side; ++y) {
    const uint8_t* a = Ours.ScanLine(y);
    const uint8_t* b = Peer.ptr<uint8_t>(Side - 1 - y);
    for (int32_t i = 0; i < Side * C; ++i) {
      if (C == 4 && i % 4 == 3) continue;
      const int d = std::abs(int(a[i]) - int(b[i]));
      Differ += d != 0, Bad += d > 1;
    }
  }
  State.counters["differing_channels"] = double(Differ);
  if (Bad != 0) State.SkipWithError("ours and OpenCV differ by more than one");

  BenchReport::Report(State, TOurs, TPeer, "opencv");
  const double N = double(State.iterations());
  State.counters["copy_ms"] = 1000 * TCopy / N;
  State.counters["vs_copy"] = TCopy > 0 ? TOurs / TCopy : 0;
  State.counters["ours_Gpx_s"] = TOurs > 0 ? N * Side * double(Side) / TOurs / 1e9 : 0;
  StopLibrary();
}

const bool Registered = [] {
  for (TPixelFormat Fmt : {pf24bit, pf32bit})
    for (int m = 0; m < FilterMethodCount; ++m)
      benchmark::RegisterBenchmark(
          ("BM_Filter3x3_4096_VsFilter2D/" + std::string(Fmt == pf24bit ? "24bit/" : "32bit/") + MethodNames[m])
              .c_str(),
          BM_Filter3x3, TFilterMethod(m), Fmt)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
