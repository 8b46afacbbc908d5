// Formatting and string conversion: the runtime's text paths that every module leans on; and
// TList::Sort beside std::sort of the same pointer array with the same compare function.
#include "BenchReport.h"

#include "Runtime/Classes.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Two Format calls per iteration, the hex part then the join; 0x8A1B2C3D as int32_t is negative,
// so the result is "8A1B2C3D_-1978913731".
void BM_FormatSerial(benchmark::State& State) {
  int32_t Serial = int32_t(0x8A1B2C3D);
  for (auto _ : State) {
    String Hex = Format(u"%8.8X", {Serial});
    benchmark::DoNotOptimize(Format(u"%s_%d", {Hex, Serial}));
  }
}
BENCHMARK(BM_FormatSerial);

// The C library's snprintf doing the same work, as a yardstick.
void BM_SnprintfSerial(benchmark::State& State) {
  int32_t Serial = int32_t(0x8A1B2C3D);
  char Buf[64];
  for (auto _ : State) {
    // The cast gives %X the unsigned argument it expects while %d prints the same bits as signed.
    std::snprintf(Buf, sizeof Buf, "%8.8X_%d", unsigned(Serial), Serial);
    benchmark::DoNotOptimize(Buf);
  }
}
BENCHMARK(BM_SnprintfSerial);

void BM_FormatFloat(benchmark::State& State) {
  double V = 1234.5678;
  for (auto _ : State) benchmark::DoNotOptimize(Format(u"%.3f", {V}));
}
BENCHMARK(BM_FormatFloat);

void BM_Utf8RoundTrip(benchmark::State& State) {
  // A thousand 'é' characters, each two bytes in UTF-8, so one iteration counts 2000 bytes.
  String Text(1000, u'\u00E9');
  for (auto _ : State) benchmark::DoNotOptimize(FromUtf8(ToUtf8(Text)));
  State.SetBytesProcessed(int64_t(State.iterations()) * 2000);
}
BENCHMARK(BM_Utf8RoundTrip);

// ---- TList::Sort ----

constexpr int ItemCount = 1000000;
// ioCount stays last: it sizes the arrays below and bounds the benchmark's DenseRange.
enum TInputOrder { ioRandom, ioSorted, ioReversed, ioOrganPipe, ioAllEqual, ioCircleByY, ioCount };
const char* const OrderNames[ioCount] = {"random", "sorted", "reversed", "organ-pipe", "all-equal", "circle-by-Y"};

// Builds each order's keys once, on first use, into a static cache; every order is seeded with 42.
// Organ-pipe rises 0..499999 and then falls back to 0; the default case is one full sine period of
// amplitude 1000.
const std::vector<double>& Keys(TInputOrder Order) {
  static std::vector<double> All[ioCount];
  std::vector<double>& K = All[Order];
  if (!K.empty()) return K;
  K.resize(ItemCount);
  std::mt19937_64 Rng(42);
  std::uniform_real_distribution<double> U(-1e6, 1e6);
  for (int i = 0; i < ItemCount; ++i) {
    switch (Order) {
      case ioRandom: K[size_t(i)] = U(Rng); break;
      case ioSorted: K[size_t(i)] = i; break;
      case ioReversed: K[size_t(i)] = ItemCount - i; break;
      case ioOrganPipe: K[size_t(i)] = i < ItemCount / 2 ? i : ItemCount - 1 - i; break;
      case ioAllEqual: K[size_t(i)] = 7; break;
      default: K[size_t(i)] = 1000 * std::sin(2 * std::numbers::pi * i / ItemCount);
    }
  }
  return K;
}

int32_t CompareDoubles(void* A, void* B) {
  const double a = *static_cast<double*>(A), b = *static_cast<double*>(B);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Checks for non-decreasing keys; empty or one-item arrays pass.
bool SortedItems(void* const* P, size_t n) {
  for (size_t i = 1; i < n; ++i)
    if (CompareDoubles(P[i - 1], P[i]) > 0) return false;
  return true;
}

using BenchReport::Seconds;

void BM_TListSort_VsStdSort(benchmark::State& State) {
  const auto Order = TInputOrder(State.range(0));
  State.SetLabel(OrderNames[Order]);
  // A copy, so the pointers aim at this function's vector, which is never resized afterwards.
  std::vector<double> Data = Keys(Order);
  std::vector<void*> Pointers;
  for (double& d : Data) Pointers.push_back(&d);
  TList L;
  std::vector<void*> Std;
  double OursT = 0, StdT = 0;
  for (auto _ : State) {
    // Both sorts work in place, so each iteration refills them from the unsorted pointers outside
    // the timing.
    State.PauseTiming();
    L.Clear();
    L.SetCapacity(ItemCount);
    for (void* P : Pointers) L.Add(P);
    Std = Pointers;
    State.ResumeTiming();
    const auto T0 = std::chrono::steady_clock::now();
    L.Sort(CompareDoubles);
    const auto T1 = std::chrono::steady_clock::now();
    // Hidden behind DoNotOptimize, the pointer keeps std::sort from inlining the compare, so both
    // sides pay an indirect call per comparison.
    TListSortCompare Compare = CompareDoubles;  // the same call through a pointer
    benchmark::DoNotOptimize(Compare);
    std::sort(Std.begin(), Std.end(), [Compare](void* A, void* B) { return Compare(A, B) < 0; });
    const auto T2 = std::chrono::steady_clock::now();
    OursT += Seconds(T1 - T0);
    StdT += Seconds(T2 - T1);
    State.PauseTiming();
    // The sortedness check is paused so it never counts toward either side's time.
    const bool Ok = SortedItems(L.List(), size_t(L.Count())) && SortedItems(Std.data(), Std.size());
    State.ResumeTiming();
    if (!Ok) {
      State.SkipWithError("an output is not sorted");
      break;
    }
  }
  // At least one, so a run stopped before its first iteration does not divide by zero.
  const double N = double(std::max<int64_t>(State.iterations(), 1));
  State.counters["ours_ms"] = 1000 * OursT / N;
  State.counters["std_sort_ms"] = 1000 * StdT / N;
  State.counters["ratio"] = StdT > 0 ? OursT / StdT : 0;
}
// One run per input order, from 0 (random) to 5 (circle-by-Y).
BENCHMARK(BM_TListSort_VsStdSort)->DenseRange(0, ioCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
