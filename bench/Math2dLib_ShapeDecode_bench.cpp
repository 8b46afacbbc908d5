// The shape decoder's ring pads: donuts (two outlines and the polygon manager's hole bridge) and
// thermals (arc strokes with round or square ends), in pads per second, at three sizes (the radius
// in data units; the vertex count grows with its square root). No peer library decodes these
// apertures, so the counters are our own rates; each benchmark checks the last pad's area
// against the analytic area after the loop.
#include "Math2dLib/M2dShapeDecode.h"
#include "Startup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

double Area(const TFPoint* P, std::size_t From, std::size_t To) {
  double S = 0;
  for (std::size_t i = From; i < To; ++i) {
    const TFPoint& B = P[i + 1 < To ? i + 1 : From];
    S += P[i].X * B.Y - P[i].Y * B.X;
  }
  return S / 2;
}

// The scale's radius: 0.05, 1 or 20 (State.range(0) = 0, 1, 2).
double RadiusOf(const benchmark::State& State) {
  const double R[] = {0.05, 1, 20};
  return R[State.range(0)];
}

void Finish(benchmark::State& State, std::size_t Vertices, bool AreaOk) {
  if (!AreaOk) State.SkipWithError("the pad's area is off");
  State.SetItemsProcessed(int64_t(State.iterations()));  // pads per second
  State.counters["vertices"] = double(Vertices);
}

void BM_CircleDonut(benchmark::State& State) {
  StartLibrary();
  const double R = RadiusOf(State);
  std::vector<TFPoint> Buf(1 << 20);
  int32_t n = 0;
  for (auto _ : State) {
    M2dShapeDecoder->CircleDonutToPolygon(1, 2, R / 2, R, Buf.data(), n, int32_t(Buf.size()));
    benchmark::DoNotOptimize(Buf.data());
  }
  // Within the tessellation's tolerance: a quarter of the chord height along both circles.
  const double Want = Pi * 0.75 * R * R, Tol = 2 * Pi * 1.5 * R * 0.0005 / 4;
  Finish(State, std::size_t(n), n > 0 && std::fabs(Area(Buf.data(), 0, std::size_t(n)) - Want) < Tol);
  StopLibrary();
}
BENCHMARK(BM_CircleDonut)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_RndRectDonut(benchmark::State& State) {
  StartLibrary();
  const double R = RadiusOf(State), W = 1.5 * R, H = R, Corner = 0.4 * R, Line = 0.2 * R;
  std::vector<TFPoint> Buf(1 << 20);
  int32_t n = 0;
  for (auto _ : State) {
    M2dShapeDecoder->RndRectDonutToPolygon(1, 2, W, H, Corner, Line, 30, Buf.data(), n,
                                           TM2dShapeDecoder::AllCorners, 0, int32_t(Buf.size()));
    benchmark::DoNotOptimize(Buf.data());
  }
  auto RndRect = [](double w, double h, double r) { return 4 * w * h - (4 - Pi) * r * r; };
  const double Want = RndRect(W, H, Corner) - RndRect(W - Line, H - Line, Corner - Line);
  const double Tol = 2 * Pi * (2 * Corner - Line) * 0.0005 / 4;
  Finish(State, std::size_t(n), n > 0 && std::fabs(Area(Buf.data(), 0, std::size_t(n)) - Want) < Tol);
  StopLibrary();
}
BENCHMARK(BM_RndRectDonut)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Four spokes of the ring between R / 2 and R.
template <bool Round>
void BM_Thermal(benchmark::State& State) {
  StartLibrary();
  const double R = RadiusOf(State);
  std::vector<TFPoint> Buf(1 << 20);
  TDynIntegers IDs;
  int32_t n = 0;
  for (auto _ : State) {
    if (Round)
      M2dShapeDecoder->CircleThermalRndToPolygon(1, 2, R, 2 * R, 0.1 * R, 4, 45, Buf.data(), n, IDs, 0,
                                                 int32_t(Buf.size()));
    else
      M2dShapeDecoder->CircleThermalSqrToPolygon(1, 2, R, 2 * R, 0.1 * R, 4, 45, Buf.data(), n, IDs, 0,
                                                 int32_t(Buf.size()));
    benchmark::DoNotOptimize(Buf.data());
  }
  // The pieces together: the ring less the four gaps (the round ends take about a fifth of it).
  double Sum = 0;
  for (std::size_t i = 0; i < IDs.size(); ++i)
    Sum += Area(Buf.data(), std::size_t(IDs[i]), i + 1 < IDs.size() ? std::size_t(IDs[i + 1]) : std::size_t(n));
  const double Ring = Pi * 0.75 * R * R;
  Finish(State, std::size_t(n), IDs.size() == 4 && Sum < Ring && Sum > 0.6 * Ring);
  StopLibrary();
}
BENCHMARK(BM_Thermal<true>)->Name("BM_ThermalRnd")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Thermal<false>)->Name("BM_ThermalSqr")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
