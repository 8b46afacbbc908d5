// What every side-by-side benchmark reports: the time per iteration of our code and of its peer,
// and their ratio (below 1: ours is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace BenchReport {

inline double Seconds(std::chrono::steady_clock::duration D) { return std::chrono::duration<double>(D).count(); }

// Counters "ours_ms", "<Peer>_ms" and RatioName from the seconds summed over the iterations.
inline void Report(benchmark::State& State, double Ours, double Peer, const std::string& PeerName,
                   const std::string& RatioName = "ratio") {
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * Ours / N;
  State.counters[PeerName + "_ms"] = 1000 * Peer / N;
  State.counters[RatioName] = Peer > 0 ? Ours / Peer : 0;
}

}  // namespace BenchReport
