// The data manager's sort of a pointer list of 1,000,000 records by a Double member, beside
// std::sort doing the same work: both read the keys into one contiguous (key, pointer) array,
// sort it and write the pointers back, in the same iteration. Every input order the library
// meets: random keys, already sorted, reversed, organ-pipe (rising then falling), all equal,
// and the points of a circle outline sorted by Y. Both outputs are checked sorted.
// Counters: ours_ms, std_sort_ms, ratio = ours / std::sort; std_sort_via_pointers_ms is
// std::sort of the pointers comparing through them into the records (no key array).
//
// And storing records: a million AddData calls beside the same copies made by hand.
#include "BenchReport.h"

#include "UtilityLib/UtyDataManage.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct TBenchRec {
  int32_t Id;
  double X, Y;  // sorted by Y
};

constexpr int32_t RecordCount = 1000000;

enum TInputOrder { ioRandom, ioSorted, ioReversed, ioOrganPipe, ioAllEqual, ioCircleByY, ioCount };
const char* const OrderNames[ioCount] = {"random", "sorted", "reversed", "organ-pipe", "all-equal", "circle-by-Y"};

// The records of one input order, and pointers to them in record order.
struct TInput {
  std::vector<TBenchRec> Records;
  std::vector<void*> Pointers;
};

const TInput& Input(TInputOrder Order) {
  static TInput Inputs[ioCount];
  TInput& R = Inputs[Order];
  if (!R.Records.empty()) return R;
  R.Records.resize(RecordCount);
  std::mt19937_64 Rng(42);
  std::uniform_real_distribution<double> Key(-1e6, 1e6);
  for (int32_t i = 0; i < RecordCount; ++i) {
    TBenchRec& Rec = R.Records[std::size_t(i)];
    Rec.Id = i;
    Rec.X = 0;
    switch (Order) {
      case ioRandom: Rec.Y = Key(Rng); break;
      case ioSorted: Rec.Y = i; break;
      case ioReversed: Rec.Y = RecordCount - i; break;
      case ioOrganPipe: Rec.Y = i < RecordCount / 2 ? i : RecordCount - 1 - i; break;
      case ioAllEqual: Rec.Y = 7; break;
      default: {  // a circle of radius 1000 walked around from angle 0
        const double a = 2 * std::numbers::pi * i / RecordCount;
        Rec.X = 1000 * std::cos(a);
        Rec.Y = 1000 * std::sin(a);
      }
    }
  }
  for (TBenchRec& Rec : R.Records) R.Pointers.push_back(&Rec);
  return R;
}

double KeyOf(const void* P) { return static_cast<const TBenchRec*>(P)->Y; }

void Fill(TList& L, const std::vector<void*>& From) {
  L.Clear();
  L.SetCapacity(int32_t(From.size()));
  for (void* P : From) L.Add(P);
}

bool SortedByKey(void* const* P, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i)
    if (KeyOf(P[i]) < KeyOf(P[i - 1])) return false;
  return true;
}

// What the data manager does around its sort, with std::sort in its place.
void StdSortByKey(TList& L) {
  struct TKeyed {
    double Key;
    void* Ptr;
  };
  void** P = L.List();
  const std::size_t n = std::size_t(L.Count());
  std::vector<TKeyed> Work(n);
  for (std::size_t i = 0; i < n; ++i) Work[i] = {KeyOf(P[i]), P[i]};
  std::sort(Work.begin(), Work.end(), [](const TKeyed& A, const TKeyed& B) { return A.Key < B.Key; });
  for (std::size_t i = 0; i < n; ++i) P[i] = Work[i].Ptr;
}

// Work arrays of 16 MB are freed and asked for again on every sort. Kept in the heap instead of
// going back to the system, they stay mapped, so neither side pays page faults (very slow on
// some virtual machines) that the other one happens to avoid.
void KeepFreedMemory() {
  static const bool Done = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    return true;
  }();
  (void)Done;
}

using BenchReport::Seconds;

void BM_SortByFloatMember_VsStdSort(benchmark::State& State) {
  const auto Order = TInputOrder(State.range(0));
  State.SetLabel(OrderNames[Order]);
  TUtyDataManager* M = TUtyDataManager::Create();
  const TInput& In = Input(Order);
  TList Ours, Std;
  std::vector<void*> ViaPointers;
  double OursT = 0, StdT = 0, ViaPointersT = 0;
  KeepFreedMemory();
  // One untimed round: the heap grows to what both sides need.
  Fill(Ours, In.Pointers);
  Fill(Std, In.Pointers);
  ViaPointers = In.Pointers;
  M->IncSortDataByFloatMember(&Ours, offsetof(TBenchRec, Y));
  StdSortByKey(Std);
  for (auto _ : State) {
    State.PauseTiming();
    Fill(Ours, In.Pointers);
    Fill(Std, In.Pointers);
    ViaPointers = In.Pointers;
    State.ResumeTiming();

    const auto T0 = std::chrono::steady_clock::now();
    M->IncSortDataByFloatMember(&Ours, offsetof(TBenchRec, Y));
    const auto T1 = std::chrono::steady_clock::now();
    StdSortByKey(Std);
    const auto T2 = std::chrono::steady_clock::now();
    std::sort(ViaPointers.begin(), ViaPointers.end(), [](void* A, void* B) { return KeyOf(A) < KeyOf(B); });
    const auto T3 = std::chrono::steady_clock::now();
    OursT += Seconds(T1 - T0);
    StdT += Seconds(T2 - T1);
    ViaPointersT += Seconds(T3 - T2);
    benchmark::DoNotOptimize(Ours.List());
    benchmark::DoNotOptimize(Std.List());
    benchmark::DoNotOptimize(ViaPointers.data());

    State.PauseTiming();
    const bool Ok = SortedByKey(Ours.List(), std::size_t(Ours.Count())) && Ours.Count() == RecordCount &&
                    SortedByKey(Std.List(), std::size_t(Std.Count())) &&
                    SortedByKey(ViaPointers.data(), ViaPointers.size());
    State.ResumeTiming();
    if (!Ok) {
      State.SkipWithError("an output is not sorted");
      break;
    }
  }
  const double N = double(std::max<int64_t>(State.iterations(), 1));
  State.counters["ours_ms"] = 1000 * OursT / N;
  State.counters["std_sort_ms"] = 1000 * StdT / N;
  State.counters["ratio"] = StdT > 0 ? OursT / StdT : 0;
  State.counters["std_sort_via_pointers_ms"] = 1000 * ViaPointersT / N;
  M->Free();
}
BENCHMARK(BM_SortByFloatMember_VsStdSort)->DenseRange(0, ioCount - 1)->Unit(benchmark::kMillisecond);

// Storing a million records: AddData beside the same blocks allocated, copied and listed by hand.
void BM_AddData_VsPlainCopy(benchmark::State& State) {
  TUtyDataManager* M = TUtyDataManager::Create();
  const TInput& In = Input(ioRandom);
  TList Ours, Plain;
  double OursT = 0, PlainT = 0;
  KeepFreedMemory();
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    for (const TBenchRec& Rec : In.Records) M->AddData(&Ours, &Rec, int32_t(sizeof Rec));
    const auto T1 = std::chrono::steady_clock::now();
    for (const TBenchRec& Rec : In.Records) {
      void* Block = ::operator new(sizeof Rec);
      std::memcpy(Block, &Rec, sizeof Rec);
      Plain.Add(Block);
    }
    const auto T2 = std::chrono::steady_clock::now();
    OursT += Seconds(T1 - T0);
    PlainT += Seconds(T2 - T1);
    State.PauseTiming();
    const bool Ok = Ours.Count() == RecordCount && Plain.Count() == RecordCount &&
                    std::memcmp(Ours.Last(), Plain.Last(), sizeof(TBenchRec)) == 0;
    M->ReleaseData(&Ours, int32_t(sizeof(TBenchRec)));
    for (int32_t i = 0; i < Plain.Count(); ++i) ::operator delete(Plain.Items(i));
    Plain.Clear();
    State.ResumeTiming();
    if (!Ok) {
      State.SkipWithError("the copies differ");
      break;
    }
  }
  const double N = double(std::max<int64_t>(State.iterations(), 1));
  State.counters["ours_ms"] = 1000 * OursT / N;
  State.counters["plain_ms"] = 1000 * PlainT / N;
  State.counters["ratio"] = PlainT > 0 ? OursT / PlainT : 0;
  M->Free();
}
BENCHMARK(BM_AddData_VsPlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
