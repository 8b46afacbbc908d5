// Start-up of the library (the geometry globals size a 2,000,000-point scratch array) and the
// resident memory it leaves behind, beside a plainly value-initialised array of the same size;
// and the small geometry helpers that run in inner loops.
#include "Math2dLib/M2dGVariable.h"
#include "Math2dLib/M2dUnitSwitch.h"
#include "Startup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

}  // namespace
