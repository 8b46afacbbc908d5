// Sorting a pointer list of 1,000,000 records by a Double member: the data manager's partition
// sort beside std::sort of the same pointers by the same key, timed in the same iteration, with
// the ratio (ours / std::sort) as a counter.
#include "UtilityLib/UtyDataManage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

namespace {

struct TBenchRec {
  int32_t Id;
  double Key;
  double Other[2];
};

constexpr int32_t RecordCount = 1000000;

struct TInput {
  std::vector<TBenchRec> Records;
  std::vector<void*> Shuffled;
};

const TInput& Input() {
  static const TInput In = [] {
    TInput R;
    R.Records.resize(RecordCount);
    std::mt19937_64 Rng(42);
    std::uniform_real_distribution<double> Key(-1e6, 1e6);
    for (int32_t i = 0; i < RecordCount; ++i) R.Records[std::size_t(i)] = {i, Key(Rng), {0, 0}};
    for (TBenchRec& Rec : R.Records) R.Shuffled.push_back(&Rec);
    std::shuffle(R.Shuffled.begin(), R.Shuffled.end(), Rng);
    return R;
  }();
  return In;
}

void Fill(TList& L, const std::vector<void*>& From) {
  L.Clear();
  L.SetCapacity(int32_t(From.size()));
  for (void* P : From) L.Add(P);
}

double Seconds(std::chrono::steady_clock::duration D) { return std::chrono::duration<double>(D).count(); }

void BM_SortByFloatMember_VsStdSort(benchmark::State& State) {
  TUtyDataManager* M = TUtyDataManager::Create();
  const TInput& In = Input();
  TList L;
  std::vector<void*> Std;
  double Ours = 0, Theirs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Fill(L, In.Shuffled);
    Std = In.Shuffled;
    State.ResumeTiming();

    auto T0 = std::chrono::steady_clock::now();
    M->IncSortDataByFloatMember(&L, offsetof(TBenchRec, Key));
    auto T1 = std::chrono::steady_clock::now();
    std::sort(Std.begin(), Std.end(), [](void* A, void* B) {
      return static_cast<const TBenchRec*>(A)->Key < static_cast<const TBenchRec*>(B)->Key;
    });
    auto T2 = std::chrono::steady_clock::now();
    Ours += Seconds(T1 - T0);
    Theirs += Seconds(T2 - T1);
    benchmark::DoNotOptimize(L.List());
    benchmark::DoNotOptimize(Std.data());
  }
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * Ours / N;
  State.counters["std_sort_ms"] = 1000 * Theirs / N;
  State.counters["ratio"] = Theirs > 0 ? Ours / Theirs : 0;
  M->Free();
}
BENCHMARK(BM_SortByFloatMember_VsStdSort)->Unit(benchmark::kMillisecond);

}  // namespace
