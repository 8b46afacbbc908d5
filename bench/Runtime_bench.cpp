// Formatting and string conversion: the runtime's text paths that every module leans on.
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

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
  String Text(1000, u'\u00E9');
  for (auto _ : State) benchmark::DoNotOptimize(FromUtf8(ToUtf8(Text)));
  State.SetBytesProcessed(int64_t(State.iterations()) * 2000);
}
BENCHMARK(BM_Utf8RoundTrip);

}  // namespace
