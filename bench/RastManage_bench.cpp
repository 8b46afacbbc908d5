// The raster manager's colour conversions, histogram and threshold beside OpenCV (bench/ only),
// on the very same pixels: a 4096 x 4096 24-bit bitmap, read by OpenCV through a Mat header over
// the bitmap's own memory. Each iteration times both sides; ours / peer is the "ratio" counter,
// and the two results are compared after the loop where the two define the same thing.
//   - BGR to HSV: ColorRGB2HSV per pixel, written as OpenCV's 8-bit HSV layout (hue halved to
//     0..179, saturation, value) against cv::cvtColor(COLOR_BGR2HSV). Value must be equal;
//     saturation and hue may differ by one step (each side rounds at another point: whole
//     degrees then halved, against half-degrees in fixed point).
//   - BGR to gray: ColorDensity (0.299 R + 0.587 G + 0.114 B, rounded) against
//     cv::cvtColor(COLOR_BGR2GRAY), the same weights in 14-bit fixed point: at most one apart.
//   - histogram: the red, green and blue tables of GetHistogramTable_Scanline24_Partial over the
//     whole image against three cv::calcHist calls (one per channel, 256 bins): equal counts.
//     The four-table GetHistogramTable (also the gray table) is timed against the same peer.
//   - threshold: Threashold_Bayes1 (histogram of the gray mean, isodata threshold) against
//     cv::cvtColor to gray plus cv::threshold with THRESH_OTSU on a two-mode gray image
//     (R = G = B, so both grays are the pixel itself). Isodata and Otsu pick different values
//     in general; with an empty gap between the modes both must fall in the gap, and the two
//     binary images (ours: gray > threshold) must agree pixel for pixel. OpenCV also writes the
//     gray and binary images, which ours does not; its threshold step alone is a counter too.
#include "RastLib/RastManage.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int32_t Side = 4096;

double Seconds(std::chrono::steady_clock::duration D) { return std::chrono::duration<double>(D).count(); }

void Report(benchmark::State& State, double Ours, double Peer) {
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * Ours / N;
  State.counters["opencv_ms"] = 1000 * Peer / N;
  State.counters["ratio"] = Peer > 0 ? Ours / Peer : 0;
}

// Random pixels, with every tenth row gray and every tenth column saturated, so the conversions
// meet their special cases (no saturation, one channel at zero) as well.
TBitmap TestImage() {
  TBitmap Bmp(Side, Side, pf24bit);
  std::mt19937 Rng(11);
  for (int32_t y = 0; y < Side; ++y) {
    uint8_t* p = Bmp.ScanLine(y);
    for (int32_t x = 0; x < Side; ++x, p += 3) {
      const uint32_t v = Rng();
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
      if (y % 10 == 0) p[1] = p[2] = p[0];
      if (x % 10 == 0) p[x % 3] = 0;
    }
  }
  return Bmp;
}

cv::Mat MatOf(TBitmap& Bmp, int Type) { return cv::Mat(Bmp.Height(), Bmp.Width(), Type, Bmp.Bits(), size_t(Bmp.Stride())); }

void BM_BGRToHSV_4096_VsCvtColor(benchmark::State& State) {
  StartLibrary();
  TBitmap Bmp = TestImage();
  TPConstBGR24sArray Rows;
  RastManager->CreateBGR24Scanlines_TBitmap(&Bmp, Rows);
  // Row y of the output is row y from the top, as in the Mat.
  cv::Mat Ours(Side, Side, CV_8UC3), Peer;
  const cv::Mat Src = MatOf(Bmp, CV_8UC3);  // bottom row first: the Mat is upside down, like Ours below
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    for (int32_t y = 0; y < Side; ++y) {
      const TBGR24* In = Rows[size_t(y)];
      uint8_t* Out = Ours.ptr<uint8_t>(Side - 1 - y);  // the Mat's row of the same pixels
      for (int32_t x = 0; x < Side; ++x, Out += 3) {
        uint16_t H;
        uint8_t S, V;
        RastManager->ColorRGB2HSV(In[x].R, In[x].G, In[x].B, H, S, V);
        Out[0] = uint8_t(H >> 1), Out[1] = S, Out[2] = V;
      }
    }
    const auto T1 = std::chrono::steady_clock::now();
    cv::cvtColor(Src, Peer, cv::COLOR_BGR2HSV);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours.data);
    benchmark::DoNotOptimize(Peer.data);
  }
  size_t Differ = 0, Bad = 0;
  for (int32_t y = 0; y < Side; ++y) {
    const uint8_t* a = Ours.ptr<uint8_t>(y);
    const uint8_t* b = Peer.ptr<uint8_t>(y);
    for (int32_t i = 0; i < 3 * Side; i += 3) {
      const int dH = std::abs(a[i] - b[i]), dS = std::abs(a[i + 1] - b[i + 1]);
      Differ += dH != 0 || dS != 0;
      Bad += (dH > 1 && dH < 179) || dS > 1 || a[i + 2] != b[i + 2];
    }
  }
  State.counters["differing_px"] = double(Differ);
  if (Bad != 0) State.SkipWithError("HSV differs by more than one step");
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_BGRToHSV_4096_VsCvtColor)->Unit(benchmark::kMillisecond);

void BM_BGRToGray_4096_VsCvtColor(benchmark::State& State) {
  StartLibrary();
  TBitmap Bmp = TestImage();
  TPConstBGR24sArray Rows;
  RastManager->CreateBGR24Scanlines_TBitmap(&Bmp, Rows);
  cv::Mat Ours(Side, Side, CV_8UC1), Peer;
  const cv::Mat Src = MatOf(Bmp, CV_8UC3);
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    for (int32_t y = 0; y < Side; ++y) {
      const TBGR24* In = Rows[size_t(y)];
      uint8_t* Out = Ours.ptr<uint8_t>(Side - 1 - y);
      for (int32_t x = 0; x < Side; ++x) Out[x] = RastManager->ColorDensity(In[x].R, In[x].G, In[x].B);
    }
    const auto T1 = std::chrono::steady_clock::now();
    cv::cvtColor(Src, Peer, cv::COLOR_BGR2GRAY);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours.data);
    benchmark::DoNotOptimize(Peer.data);
  }
  size_t Differ = 0, Bad = 0;
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x) {
      const int d = std::abs(Ours.at<uint8_t>(y, x) - Peer.at<uint8_t>(y, x));
      Differ += d != 0, Bad += d > 1;
    }
  State.counters["differing_px"] = double(Differ);
  if (Bad != 0) State.SkipWithError("gray differs by more than one");
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_BGRToGray_4096_VsCvtColor)->Unit(benchmark::kMillisecond);

// OpenCV's three channel histograms of the image, as tables of counts (blue, green, red).
void PeerHistograms(const cv::Mat& Src, cv::Mat (&Hist)[3]) {
  const int Size = 256;
  const float Range[] = {0, 256};
  const float* Ranges[] = {Range};
  for (int c = 0; c < 3; ++c) cv::calcHist(&Src, 1, &c, cv::Mat(), Hist[c], 1, &Size, Ranges);
}

bool SameCounts(const THistogramTable& T, const cv::Mat& H) {
  for (int i = 0; i < 256; ++i)
    if (double(T[size_t(i)]) != double(H.at<float>(i))) return false;
  return true;
}

template <bool FourTables>
void HistogramVsCalcHist(benchmark::State& State) {
  StartLibrary();
  TBitmap Bmp = TestImage();
  TPConstBGR24sArray Rows;
  RastManager->CreateBGR24Scanlines_TBitmap(&Bmp, Rows);
  const cv::Mat Src = MatOf(Bmp, CV_8UC3);
  THistogramTable R{}, G{}, B{}, Gray{};
  cv::Mat Hist[3];
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    if constexpr (FourTables) RastManager->GetHistogramTable(&Bmp, R, G, B, Gray, nullptr);
    else RastManager->GetHistogramTable_Scanline24_Partial(Rows, Side, Side, R, G, B, 0, Side - 1, 0, Side - 1);
    const auto T1 = std::chrono::steady_clock::now();
    PeerHistograms(Src, Hist);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(R.data());
    benchmark::DoNotOptimize(Hist[0].data);
  }
  if (!SameCounts(B, Hist[0]) || !SameCounts(G, Hist[1]) || !SameCounts(R, Hist[2]))
    State.SkipWithError("the histograms differ");
  Report(State, TOurs, TPeer);
  StopLibrary();
}

void BM_HistogramRGB_4096_VsCalcHist(benchmark::State& State) { HistogramVsCalcHist<false>(State); }
BENCHMARK(BM_HistogramRGB_4096_VsCalcHist)->Unit(benchmark::kMillisecond);

// Ours also counts the gray table here, which the peer does not.
void BM_HistogramFourTables_4096_VsCalcHist(benchmark::State& State) { HistogramVsCalcHist<true>(State); }
BENCHMARK(BM_HistogramFourTables_4096_VsCalcHist)->Unit(benchmark::kMillisecond);

void BM_Threshold_4096_VsOtsu(benchmark::State& State) {
  StartLibrary();
  // Two modes, 20..90 and 160..240, in equal parts; gray pixels.
  TBitmap Bmp(Side, Side, pf24bit);
  std::mt19937 Rng(3);
  for (int32_t y = 0; y < Side; ++y) {
    uint8_t* p = Bmp.ScanLine(y);
    for (int32_t x = 0; x < Side; ++x, p += 3) {
      const uint32_t v = Rng();
      p[0] = p[1] = p[2] = uint8_t((v & 1) ? 20 + (v >> 1) % 71 : 160 + (v >> 1) % 81);
    }
  }
  const cv::Mat Src = MatOf(Bmp, CV_8UC3);
  cv::Mat GrayMat, Binary;
  uint8_t Ours = 0;
  double Otsu = 0, TOurs = 0, TPeer = 0, TPeerThresholdOnly = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    RastManager->Threashold_Bayes1(&Bmp, Ours, nullptr);
    const auto T1 = std::chrono::steady_clock::now();
    cv::cvtColor(Src, GrayMat, cv::COLOR_BGR2GRAY);
    const auto T2 = std::chrono::steady_clock::now();
    Otsu = cv::threshold(GrayMat, Binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const auto T3 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T3 - T1);
    TPeerThresholdOnly += Seconds(T3 - T2);
    benchmark::DoNotOptimize(Ours);
    benchmark::DoNotOptimize(Binary.data);
  }
  size_t Differ = 0;
  for (int32_t y = 0; y < Side; ++y) {
    const uint8_t* p = Src.ptr<uint8_t>(y);
    const uint8_t* b = Binary.ptr<uint8_t>(y);
    for (int32_t x = 0; x < Side; ++x) Differ += (p[3 * x] > Ours) != (b[x] == 255);
  }
  State.counters["ours_threshold"] = Ours;
  State.counters["otsu_threshold"] = Otsu;
  State.counters["opencv_threshold_only_ms"] = 1000 * TPeerThresholdOnly / double(State.iterations());
  if (Ours < 90 || Ours >= 160 || Otsu < 90 || Otsu >= 160 || Differ != 0)
    State.SkipWithError("the thresholds split the image differently");
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_Threshold_4096_VsOtsu)->Unit(benchmark::kMillisecond);

}  // namespace
