// Start-up of the library (the geometry globals size a 2,000,000-point scratch array) and the
// resident memory it leaves behind, beside a plainly value-initialised array of the same size;
// and the small geometry helpers that run in inner loops. The point loops over 1,000,000 points
// run beside the same loop written with std:: algorithms over the same array, timed in the same
// iteration, with the ratio (ours / std) as a counter; both results are checked.
#include "BenchReport.h"

#include "Math2dLib/M2dGVariable.h"
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dUnitSwitch.h"
#include "Startup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// Resident memory of this process in MiB (the benchmarks run natively on Linux only).
double ResidentMiB() {
  long Pages = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident memory around the first start of the library in this process, and after every
// point of the scratch array has been written once (which is what the lazily backed array saves
// until some operation needs it).
struct TFirstStart {
  double Before = 0, AfterStart = 0, AfterTouch = 0;
};

const TFirstStart& FirstStart() {
  static const TFirstStart M = [] {
    TFirstStart R;
    R.Before = ResidentMiB();
    StartLibrary();
    R.AfterStart = ResidentMiB();
    for (TFPoint& P : M2dTempFPoints) P = {1, 1};
    R.AfterTouch = ResidentMiB();
    StopLibrary();
    return R;
  }();
  return M;
}

void BM_StartLibrary(benchmark::State& State) {
  const TFirstStart& M = FirstStart();
  for (auto _ : State) {
    StartLibrary();
    benchmark::DoNotOptimize(M2dTempFPoints.data());
    State.PauseTiming();
    StopLibrary();
    State.ResumeTiming();
  }
  State.counters["RSS_before_MiB"] = M.Before;
  State.counters["RSS_after_start_MiB"] = M.AfterStart;
  State.counters["RSS_after_writing_all_MiB"] = M.AfterTouch;
}
BENCHMARK(BM_StartLibrary)->Unit(benchmark::kMicrosecond);

// The yardstick: the same 2,000,000 points in a vector that writes its zeros. (Its resident cost
// is the "after writing all" figure above; the allocator keeps the pages between iterations.)
void BM_PlainVectorOf2MPoints(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<TFPoint> V(M2dTempFPointCount);
    benchmark::DoNotOptimize(V.data());
  }
}
BENCHMARK(BM_PlainVectorOf2MPoints)->Unit(benchmark::kMicrosecond);

void BM_QuickRotateXY(benchmark::State& State) {
  StartLibrary();
  int32_t Deg = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(QuickRotateXY(100, -50, 1234, 5678, Deg));
    Deg = (Deg + 7) % 360;
  }
  StopLibrary();
}
BENCHMARK(BM_QuickRotateXY);

void BM_UnitSwitchInchToUM(benchmark::State& State) {
  StartLibrary();
  double V = 1.0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(M2dUnitSwitcher->UnitSwitchFromA2B(V, uInch, uUM));
    V += 0.001;
  }
  StopLibrary();
}
BENCHMARK(BM_UnitSwitchInchToUM);

constexpr std::size_t PointCount = 1000000;

const TDynFPoints& MillionPoints() {
  static const TDynFPoints Pts = [] {
    TDynFPoints P(PointCount);
    std::mt19937_64 Rng(11);
    std::uniform_real_distribution<double> U(-1e4, 1e4);
    for (TFPoint& Q : P) Q = {U(Rng), U(Rng)};
    return P;
  }();
  return Pts;
}

using BenchReport::Seconds;

void Report(benchmark::State& State, double Ours, double Std) { BenchReport::Report(State, Ours, Std, "std"); }

// Rotating 1,000,000 points about a centre in place: RotateXY_Degree's array form beside
// std::transform with the same arithmetic (extended-precision offsets, Double cosine and sine).
void BM_RotateXY_Degree_1M_VsStdTransform(benchmark::State& State) {
  StartLibrary();
  const TDynFPoints& In = MillionPoints();
  constexpr double cX = 12.5, cY = -7.25, Deg = 33.3;
  TDynFPoints Ours, Std;
  double TOurs = 0, TStd = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Ours = In;
    Std = In;
    State.ResumeTiming();
    const auto T0 = std::chrono::steady_clock::now();
    M2dManager->RotateXY_Degree(cX, cY, Ours, Deg);
    const auto T1 = std::chrono::steady_clock::now();
    const long double r = Deg * 0.017453292519943295769L;
    const double c = double(std::cos(r)), s = double(std::sin(r));
    std::transform(Std.begin(), Std.end(), Std.begin(), [=](const TFPoint& P) {
      const long double dx = (long double)P.X - cX, dy = (long double)P.Y - cY;
      return TFPoint{double(cX + dx * c - dy * s), double(cY + dx * s + dy * c)};
    });
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TStd += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Std.data());
  }
  if (!std::equal(Ours.begin(), Ours.end(), Std.begin(),
                  [](const TFPoint& A, const TFPoint& B) { return A.X == B.X && A.Y == B.Y; }))
    State.SkipWithError("the two rotations disagree");
  Report(State, TOurs, TStd);
  StopLibrary();
}
BENCHMARK(BM_RotateXY_Degree_1M_VsStdTransform)->Unit(benchmark::kMillisecond);

// The extent of 1,000,000 points: GetMinMax_TDynFPoints beside one std::accumulate pass keeping
// the same four bounds with std::min and std::max.
void BM_GetMinMax_TDynFPoints_1M_VsStdAccumulate(benchmark::State& State) {
  StartLibrary();
  const TDynFPoints& In = MillionPoints();
  struct TBox {
    double MinX, MinY, MaxX, MaxY;
  };
  constexpr double Inf = std::numeric_limits<double>::infinity();
  TBox Ours{}, Std{};
  double TOurs = 0, TStd = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    M2dQueryer->GetMinMax_TDynFPoints(In, Ours.MinX, Ours.MinY, Ours.MaxX, Ours.MaxY);
    const auto T1 = std::chrono::steady_clock::now();
    Std = std::accumulate(In.begin(), In.end(), TBox{Inf, Inf, -Inf, -Inf}, [](TBox B, const TFPoint& P) {
      return TBox{std::min(B.MinX, P.X), std::min(B.MinY, P.Y), std::max(B.MaxX, P.X), std::max(B.MaxY, P.Y)};
    });
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TStd += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours);
    benchmark::DoNotOptimize(Std);
  }
  if (Ours.MinX != Std.MinX || Ours.MinY != Std.MinY || Ours.MaxX != Std.MaxX || Ours.MaxY != Std.MaxY)
    State.SkipWithError("the two extents disagree");
  Report(State, TOurs, TStd);
  StopLibrary();
}
BENCHMARK(BM_GetMinMax_TDynFPoints_1M_VsStdAccumulate)->Unit(benchmark::kMillisecond);

}  // namespace
