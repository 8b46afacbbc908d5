// The raster processor's point operations beside OpenCV (bench/ only), on a 4096 x 4096 24-bit
// image, single-threaded on both sides (cv::setNumThreads(1); the processor has one thread). Each
// iteration first restores both sides' images from the same source (not timed), then
// times our operation in place on our bitmap and OpenCV's on a Mat of the same pixels; ours / peer
// is the "ratio" counter. The results are checked after the loop.
//   - Brightness +40 (AddRGB on all three channels) against cv::convertScaleAbs with alpha 1 and
//     beta 40: the same saturating add, results equal.
//   - Posterize of all three channels (mask levels 5, 3 and 6) against cv::LUT with the same
//     three channel tables: results equal.
//   - Dichotomy at 128 on a gray image (R = G = B, so the gray is the pixel itself) against
//     cv::threshold(127, THRESH_BINARY) of the three channels: results equal.
//   - GrayScale (channel mean, all three channels) against cv::cvtColor to gray and back to three
//     channels: each checked against its own definition (ours the mean, OpenCV's the weighted
//     0.299 / 0.587 / 0.114 gray within one step), as the two grays differ.
#include "BenchReport.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastProcess.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr int32_t Side = 4096;

using Clock = std::chrono::steady_clock;
using BenchReport::Seconds;

void Report(benchmark::State& State, double Ours, double Peer) { BenchReport::Report(State, Ours, Peer, "opencv"); }

// Random colours, or random grays.
TBitmap TestImage(bool Gray) {
  TBitmap Bmp(Side, Side, pf24bit);
  std::mt19937 Rng(27);
  for (int32_t y = 0; y < Side; ++y) {
    uint8_t* p = Bmp.ScanLine(y);
    for (int32_t x = 0; x < Side; ++x, p += 3) {
      const uint32_t v = Rng();
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
      if (Gray) p[1] = p[2] = p[0];
    }
  }
  return Bmp;
}

cv::Mat MatOf(TBitmap& Bmp) { return cv::Mat(Bmp.Height(), Bmp.Width(), CV_8UC3, Bmp.Bits(), size_t(Bmp.Stride())); }

size_t ImageBytes(const TBitmap& Bmp) { return size_t(Bmp.Stride()) * size_t(Bmp.Height()); }

bool SameBytes(const TBitmap& Ours, const cv::Mat& Peer) {
  for (int32_t r = 0; r < Side; ++r)
    if (std::memcmp(Ours.Bits() + size_t(r) * size_t(Ours.Stride()), Peer.ptr<uint8_t>(r), size_t(Side) * 3) != 0)
      return false;
  return true;
}

// Runs the two sides on fresh copies of Source each iteration and reports their times.
template <class OursFn, class PeerFn>
void TimeBoth(benchmark::State& State, const TBitmap& Source, TBitmap& Ours, cv::Mat& Peer, OursFn&& RunOurs,
              PeerFn&& RunPeer) {
  cv::setNumThreads(1);
  const cv::Mat Src = MatOf(const_cast<TBitmap&>(Source));
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    std::memcpy(Ours.Bits(), Source.Bits(), ImageBytes(Source));
    Src.copyTo(Peer);
    const auto T0 = Clock::now();
    RunOurs();
    const auto T1 = Clock::now();
    RunPeer();
    const auto T2 = Clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::ClobberMemory();
  }
  Report(State, TOurs, TPeer);
}

void BM_Brightness_4096_VsConvertScaleAbs(benchmark::State& State) {
  StartLibrary();
  const TBitmap Source = TestImage(false);
  TBitmap Ours(Source);
  cv::Mat Peer;
  bool Ok = true;
  TimeBoth(
      State, Source, Ours, Peer, [&] { Ok &= bool(RastProcessor->Brightness_TBitmap(&Ours, 40)); },
      [&] { cv::convertScaleAbs(Peer, Peer, 1, 40); });
  if (!Ok || !SameBytes(Ours, Peer)) State.SkipWithError("brightness: the two results differ");
  StopLibrary();
}
BENCHMARK(BM_Brightness_4096_VsConvertScaleAbs)->Unit(benchmark::kMillisecond);

void BM_Posterize_4096_VsLUT(benchmark::State& State) {
  StartLibrary();
  const TBitmap Source = TestImage(false);
  TBitmap Ours(Source);
  cv::Mat Peer;
  // The same masks as channel tables: blue level 6, green 3, red 5 (the Mat's channels are B, G, R).
  cv::Mat Lut(1, 256, CV_8UC3);
  for (int i = 0; i < 256; ++i) Lut.at<cv::Vec3b>(i) = cv::Vec3b(uint8_t(i & 0xC0), uint8_t(i & 0xF8), uint8_t(i & 0xE0));
  bool Ok = true;
  TimeBoth(
      State, Source, Ours, Peer,
      [&] { Ok &= bool(RastProcessor->Posterize_TBitmap(&Ours, {chRed, chGreen, chBlue}, 5, 3, 6, false)); },
      [&] { cv::LUT(Peer, Lut, Peer); });
  if (!Ok || !SameBytes(Ours, Peer)) State.SkipWithError("posterize: the two results differ");
  StopLibrary();
}
BENCHMARK(BM_Posterize_4096_VsLUT)->Unit(benchmark::kMillisecond);

void BM_Dichotomy_4096_VsThreshold(benchmark::State& State) {
  StartLibrary();
  const TBitmap Source = TestImage(true);
  TBitmap Ours(Source);
  cv::Mat Peer;
  bool Ok = true;
  TimeBoth(
      State, Source, Ours, Peer, [&] { Ok &= bool(RastProcessor->Dichotomy_TBitmap(&Ours, 128, false)); },
      [&] { cv::threshold(Peer, Peer, 127, 255, cv::THRESH_BINARY); });
  if (!Ok || !SameBytes(Ours, Peer)) State.SkipWithError("dichotomy: the two results differ");
  StopLibrary();
}
BENCHMARK(BM_Dichotomy_4096_VsThreshold)->Unit(benchmark::kMillisecond);

void BM_GrayScale_4096_VsCvtColor(benchmark::State& State) {
  StartLibrary();
  const TBitmap Source = TestImage(false);
  TBitmap Ours(Source);
  cv::Mat Peer, Gray;
  bool Ok = true;
  TimeBoth(
      State, Source, Ours, Peer, [&] { Ok &= bool(RastProcessor->GrayScale_TBitmap(&Ours, gsRGB)); },
      [&] {
        cv::cvtColor(Peer, Gray, cv::COLOR_BGR2GRAY);
        cv::cvtColor(Gray, Peer, cv::COLOR_GRAY2BGR);
      });
  for (int32_t r = 0; r < Side && Ok; ++r) {
    const uint8_t* s = Source.Bits() + size_t(r) * size_t(Source.Stride());
    const uint8_t* o = Ours.Bits() + size_t(r) * size_t(Ours.Stride());
    const uint8_t* p = Peer.ptr<uint8_t>(r);
    for (int32_t x = 0; x < Side * 3; x += 3) {
      const int Mean = (s[x] + s[x + 1] + s[x + 2]) / 3;
      const int Weighted = RastManager->ColorDensity(s[x + 2], s[x + 1], s[x]);
      Ok &= o[x] == Mean && o[x + 1] == Mean && o[x + 2] == Mean;
      Ok &= std::abs(p[x] - Weighted) <= 1 && p[x + 1] == p[x] && p[x + 2] == p[x];
    }
  }
  if (!Ok) State.SkipWithError("gray scale: a result is not the gray it should be");
  StopLibrary();
}
BENCHMARK(BM_GrayScale_4096_VsCvtColor)->Unit(benchmark::kMillisecond);

}  // namespace
