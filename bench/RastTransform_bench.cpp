// The raster transformer beside OpenCV (bench/ only), on the same 4096 x 4096 24-bit image
// (blue-green-red; the bitmap's rows and an OpenCV matrix holding the same rows top-down),
// single-threaded on both sides (cv::setNumThreads(1)). Each iteration times both sides, each
// writing into an output image made and written before the loop; "ratio" is ours / OpenCV.
//   - nearest resize to 2731 x 2731 and to 6144 x 6144: BmpResizeEX into a bitmap of that size
//     against cv::resize(INTER_NEAREST).
//     The two round differently (ours Round(x * src / dst), OpenCV floor(x * src / dst)), so each
//     is checked against its own rule on every pixel.
//   - a quarter turn: BmpRotate(90) into a bitmap of the same size against
//     cv::rotate(ROTATE_90_COUNTERCLOCKWISE);
//     the two must agree on every pixel.
//   - both flips at once: BmpFlip({flpX, flpY}) in place against cv::flip(-1) into the output;
//     equal on every pixel.
//   - a turn by 33.7 degrees about the middle, black outside: BmpRotate against
//     cv::warpAffine(INTER_NEAREST, WARP_INVERSE_MAP, BORDER_CONSTANT) with the same matrix.
//     Ours is checked on every pixel against a long-double reference of its pixel-centre rule;
//     warpAffine rounds in 10-bit fixed point, so the pixels it picks otherwise must hold a
//     source pixel within one pixel of ours ("differing_px" counts them).
#include "BenchReport.h"

#include "RastLib/RastTransform.h"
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

// The test image as a bitmap and as a matrix of the same rows.
struct TImages {
  TBitmap Bmp;
  cv::Mat Mat;
  // Parentheses: braces would pick cv::Mat's list constructor, a 3 x 1 matrix.
  TImages() : Bmp(Side, Side, pf24bit), Mat(Side, Side, CV_8UC3) {
    std::mt19937 G(11);
    for (int32_t y = 0; y < Side; ++y) {
      uint8_t* r = Bmp.ScanLine(y);
      for (int32_t i = 0; i < Side * 3; i += 4) {
        const uint32_t v = G();
        for (int k = 0; k < 4 && i + k < Side * 3; ++k) r[i + k] = uint8_t(v >> (8 * k));
      }
      std::memcpy(Mat.ptr(y), r, size_t(Side) * 3);
    }
  }
};

// A bitmap of that size whose pixels are all written once, like the OpenCV outputs made with a
// value: a new bitmap's pages are only mapped at their first write, which would otherwise fall
// in our first timed iteration.
TBitmap Written(int32_t W, int32_t H) {
  TBitmap B(W, H, pf24bit);
  for (int32_t y = 0; y < H; ++y) std::memset(B.ScanLine(y), 0, size_t(W) * 3);
  return B;
}

bool SamePixel(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; }

// Bitmap row y beside matrix row y, every pixel.
bool SameImage(const TBitmap& B, const cv::Mat& M) {
  if (B.Width() != M.cols || B.Height() != M.rows) return false;
  for (int32_t y = 0; y < B.Height(); ++y)
    if (std::memcmp(B.ScanLine(y), M.ptr(y), size_t(B.Width()) * 3) != 0) return false;
  return true;
}

int64_t RoundHalfEven(int64_t Num, int64_t Den) {
  int64_t n = Num / Den;
  const int64_t r2 = 2 * (Num % Den);
  if (r2 > Den || (r2 == Den && (n & 1))) ++n;
  return n;
}

void Resize(benchmark::State& State, int32_t To) {
  StartLibrary();
  cv::setNumThreads(1);
  TImages Img;
  TBitmap Ours = Written(To, To);
  cv::Mat Peer(To, To, CV_8UC3, cv::Scalar(0, 0, 0));
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    const bool Ok = RastTransformer->BmpResizeEX(&Img.Bmp, &Ours);
    const auto T1 = std::chrono::steady_clock::now();
    cv::resize(Img.Mat, Peer, cv::Size(To, To), 0, 0, cv::INTER_NEAREST);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0), TPeer += Seconds(T2 - T1);
    if (!Ok) State.SkipWithError("BmpResizeEX failed");
    benchmark::DoNotOptimize(Ours.Bits());
    benchmark::DoNotOptimize(Peer.data);
  }
  size_t BadOurs = 0, BadPeer = 0;
  std::vector<int32_t> OurCol(static_cast<size_t>(To)), PeerCol(static_cast<size_t>(To));
  for (int32_t x = 0; x < To; ++x) {
    OurCol[size_t(x)] = int32_t(std::min<int64_t>(RoundHalfEven(int64_t(x) * Side, To), Side - 1));
    PeerCol[size_t(x)] = int32_t(std::min<int64_t>(int64_t(x) * Side / To, Side - 1));
  }
  for (int32_t y = 0; y < To; ++y) {
    const uint8_t* o = Ours.ScanLine(y);
    const uint8_t* p = Peer.ptr(y);
    const uint8_t* so = Img.Mat.ptr(OurCol[size_t(y)]);
    const uint8_t* sp = Img.Mat.ptr(PeerCol[size_t(y)]);
    for (int32_t x = 0; x < To; ++x) {
      BadOurs += !SamePixel(o + 3 * x, so + 3 * OurCol[size_t(x)]);
      BadPeer += !SamePixel(p + 3 * x, sp + 3 * PeerCol[size_t(x)]);
    }
  }
  BenchReport::Report(State, TOurs, TPeer, "opencv");
  if (BadOurs) State.SkipWithError("BmpResize picked other pixels than its rule");
  if (BadPeer) State.SkipWithError("cv::resize picked other pixels than floor(x * src / dst)");
  StopLibrary();
}

void BM_ResizeNearest_4096_To_2731_VsResize(benchmark::State& State) { Resize(State, 2731); }
void BM_ResizeNearest_4096_To_6144_VsResize(benchmark::State& State) { Resize(State, 6144); }
BENCHMARK(BM_ResizeNearest_4096_To_2731_VsResize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeNearest_4096_To_6144_VsResize)->Unit(benchmark::kMillisecond);

void BM_RotateQuarter_4096_VsRotate(benchmark::State& State) {
  StartLibrary();
  cv::setNumThreads(1);
  TImages Img;
  TBitmap Ours = Written(Side, Side);
  cv::Mat Peer(Side, Side, CV_8UC3, cv::Scalar(0, 0, 0));
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    const bool Ok = RastTransformer->BmpRotate(&Img.Bmp, &Ours, 90.0, clBlack, nullptr);
    const auto T1 = std::chrono::steady_clock::now();
    cv::rotate(Img.Mat, Peer, cv::ROTATE_90_COUNTERCLOCKWISE);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0), TPeer += Seconds(T2 - T1);
    if (!Ok) State.SkipWithError("BmpRotate failed");
    benchmark::DoNotOptimize(Ours.Bits());
    benchmark::DoNotOptimize(Peer.data);
  }
  BenchReport::Report(State, TOurs, TPeer, "opencv");
  if (!SameImage(Ours, Peer)) State.SkipWithError("the quarter turns differ");
  StopLibrary();
}
BENCHMARK(BM_RotateQuarter_4096_VsRotate)->Unit(benchmark::kMillisecond);

void BM_FlipBoth_4096_VsFlip(benchmark::State& State) {
  StartLibrary();
  cv::setNumThreads(1);
  TImages Img;
  cv::Mat Peer(Side, Side, CV_8UC3, cv::Scalar(0, 0, 0));
  double TOurs = 0, TPeer = 0;
  int64_t Flips = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    const bool Ok = RastTransformer->BmpFlip(&Img.Bmp, TFlips{flpX, flpY});
    const auto T1 = std::chrono::steady_clock::now();
    cv::flip(Img.Mat, Peer, -1);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0), TPeer += Seconds(T2 - T1);
    if (!Ok) State.SkipWithError("BmpFlip failed");
    ++Flips;
    benchmark::DoNotOptimize(Img.Bmp.Bits());
    benchmark::DoNotOptimize(Peer.data);
  }
  BenchReport::Report(State, TOurs, TPeer, "opencv");
  // The bitmap was flipped in place once per iteration: an odd count leaves it flipped.
  if (Flips % 2 == 0) RastTransformer->BmpFlip(&Img.Bmp, TFlips{flpX, flpY});
  if (!SameImage(Img.Bmp, Peer)) State.SkipWithError("the flips differ");
  StopLibrary();
}
BENCHMARK(BM_FlipBoth_4096_VsFlip)->Unit(benchmark::kMillisecond);

void BM_RotateArbitrary_4096_VsWarpAffine(benchmark::State& State) {
  StartLibrary();
  cv::setNumThreads(1);
  TImages Img;
  const double Degree = 33.7;
  const long double Rad = Degree * std::numbers::pi_v<long double> / 180;
  const long double c = std::cos(Rad), s = std::sin(Rad);
  // Target pixel centre (x + 0.5) about the middle (Side / 2) back onto the source, in OpenCV's
  // coordinates, where a pixel's centre is its index.
  const double h = Side / 2.0;
  const cv::Matx23d M(double(c), double(-s), double(h - 0.5 + (0.5 - h) * c - (0.5 - h) * s),  //
                      double(s), double(c), double(h - 0.5 + (0.5 - h) * s + (0.5 - h) * c));
  TBitmap Ours = Written(Side, Side);
  cv::Mat Peer(Side, Side, CV_8UC3, cv::Scalar(0, 0, 0));
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    const bool Ok = RastTransformer->BmpRotate(&Img.Bmp, &Ours, Degree, clBlack, nullptr);
    const auto T1 = std::chrono::steady_clock::now();
    cv::warpAffine(Img.Mat, Peer, M, cv::Size(Side, Side), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0), TPeer += Seconds(T2 - T1);
    if (!Ok) State.SkipWithError("BmpRotate failed");
    benchmark::DoNotOptimize(Ours.Bits());
    benchmark::DoNotOptimize(Peer.data);
  }
  // Ours against the rule itself; a pixel within a millionth of a pixel edge may go either way.
  size_t BadOurs = 0, Differ = 0, BadPeer = 0;
  const uint8_t Black[3] = {0, 0, 0};
  for (int32_t y = 0; y < Side; ++y) {
    const uint8_t* o = Ours.ScanLine(y);
    const uint8_t* p = Peer.ptr(y);
    for (int32_t x = 0; x < Side; ++x) {
      const long double d = 2.0L * x + 1 - Side, e = 2.0L * y + 1 - Side;
      const long double px = (Side + d * c - e * s) / 2, py = (Side + d * s + e * c) / 2;
      const long double fx = std::floor(px), fy = std::floor(py);
      const bool Edge = std::fabs(px - std::nearbyint(px)) < 1e-6L || std::fabs(py - std::nearbyint(py)) < 1e-6L;
      const bool In = fx >= 0 && fy >= 0 && fx < Side && fy < Side;
      const uint8_t* Want = In ? Img.Mat.ptr(int(fy)) + 3 * int(fx) : Black;
      if (!Edge && !SamePixel(o + 3 * x, Want)) ++BadOurs;
      if (SamePixel(o + 3 * x, p + 3 * x)) continue;
      ++Differ;
      bool Near = SamePixel(p + 3 * x, Black);
      for (int j = -1; j <= 1 && !Near; ++j)
        for (int i = -1; i <= 1 && !Near; ++i) {
          const int cx = int(fx) + i, cy = int(fy) + j;
          Near = cx >= 0 && cy >= 0 && cx < Side && cy < Side && SamePixel(p + 3 * x, Img.Mat.ptr(cy) + 3 * cx);
        }
      BadPeer += !Near;
    }
  }
  BenchReport::Report(State, TOurs, TPeer, "opencv");
  State.counters["differing_px"] = double(Differ);
  if (BadOurs) State.SkipWithError("BmpRotate picked other pixels than its pixel-centre rule");
  if (BadPeer) State.SkipWithError("warpAffine picked pixels that are not neighbours of ours");
  StopLibrary();
}
BENCHMARK(BM_RotateArbitrary_4096_VsWarpAffine)->Unit(benchmark::kMillisecond);

}  // namespace
