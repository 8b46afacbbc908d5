// The geometry queries that run in inner loops, beside Boost.Geometry on the very same records:
// TFPoint, a segment of two TFPoints and TFRect are registered with Boost as its point, segment
// and box types, so both sides read the same 1,000,000 pairs from the same arrays. Each iteration
// times both; the ratio (ours / Boost) is a counter, and the two results are compared pair by
// pair after the loop.
//   - point-to-segment distance: M2dManager.DistanceL2P against bg::distance;
//   - segment intersection: M2dQueryer.Intersected_Line against bg::intersects;
//   - rectangle overlap (bounds inclusive): M2dQueryer.IntersectedOrInSide_TFRect (smaller Y in
//     Top, so that LeftTop and RightBottom are the box's min and max corners) against
//     bg::intersects.
#include "BenchReport.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/register/box.hpp>
#include <boost/geometry/geometries/register/point.hpp>
#include <boost/geometry/geometries/register/segment.hpp>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace {

struct TBenchSegment {
  TFPoint S, E;
};

}  // namespace

BOOST_GEOMETRY_REGISTER_POINT_2D(TFPoint, double, boost::geometry::cs::cartesian, X, Y)
BOOST_GEOMETRY_REGISTER_SEGMENT(TBenchSegment, TFPoint, S, E)
BOOST_GEOMETRY_REGISTER_BOX(TFRect, TFPoint, LeftTop, RightBottom)

namespace {

namespace bg = boost::geometry;

constexpr std::size_t PairCount = 1000000;

using BenchReport::Seconds;

void Report(benchmark::State& State, double Ours, double Peer) { BenchReport::Report(State, Ours, Peer, "boost"); }

std::mt19937_64& Rng() {
  static std::mt19937_64 R(23);
  return R;
}

// Segments of up to 140 units anywhere in a 300 x 300 field: a few pairs in a hundred cross.
TBenchSegment RandomSegment() {
  std::uniform_real_distribution<double> At(0, 300), Step(-100, 100);
  const TFPoint S{At(Rng()), At(Rng())};
  return {S, {S.X + Step(Rng()), S.Y + Step(Rng())}};
}

const std::vector<TBenchSegment>& Segments(int Which) {
  static const std::vector<TBenchSegment> Sets[2] = {[] {
                                                       std::vector<TBenchSegment> V(PairCount);
                                                       for (auto& S : V) S = RandomSegment();
                                                       return V;
                                                     }(),
                                                     [] {
                                                       std::vector<TBenchSegment> V(PairCount);
                                                       for (auto& S : V) S = RandomSegment();
                                                       return V;
                                                     }()};
  return Sets[Which];
}

const std::vector<TFPoint>& Points() {
  static const std::vector<TFPoint> P = [] {
    std::vector<TFPoint> V(PairCount);
    std::uniform_real_distribution<double> At(0, 300);
    for (TFPoint& Q : V) Q = {At(Rng()), At(Rng())};
    return V;
  }();
  return P;
}

// Boxes with the smaller Y in Top, up to 100 units on a side, in a 300 x 300 field: about one pair
// in ten overlaps.
const std::vector<TFRect>& Boxes(int Which) {
  auto Make = [] {
    std::vector<TFRect> V(PairCount);
    std::uniform_real_distribution<double> At(0, 300), Size(0, 100);
    for (TFRect& R : V) {
      R.Left = At(Rng());
      R.Top = At(Rng());
      R.Right = R.Left + Size(Rng());
      R.Bottom = R.Top + Size(Rng());
    }
    return V;
  };
  static const std::vector<TFRect> Sets[2] = {Make(), Make()};
  return Sets[Which];
}

void BM_PointToSegmentDistance_1M_VsBoost(benchmark::State& State) {
  StartLibrary();
  const auto& Seg = Segments(0);
  const auto& Pts = Points();
  std::vector<double> Ours(PairCount), Peer(PairCount);
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < PairCount; ++i)
      Ours[i] = M2dManager->DistanceL2P(Seg[i].S.X, Seg[i].S.Y, Seg[i].E.X, Seg[i].E.Y, Pts[i].X, Pts[i].Y);
    const auto T1 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < PairCount; ++i) Peer[i] = bg::distance(Pts[i], Seg[i]);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Peer.data());
  }
  for (std::size_t i = 0; i < PairCount; ++i)
    if (std::fabs(Ours[i] - Peer[i]) > 1e-9 * (1 + Peer[i])) {
      State.SkipWithError("the distances disagree");
      break;
    }
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_PointToSegmentDistance_1M_VsBoost)->Unit(benchmark::kMillisecond);

void BM_SegmentIntersection_1M_VsBoost(benchmark::State& State) {
  StartLibrary();
  const auto& A = Segments(0);
  const auto& B = Segments(1);
  std::vector<char> Ours(PairCount), Peer(PairCount);
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < PairCount; ++i) {
      double xc, yc;
      Ours[i] = M2dQueryer->Intersected_Line(A[i].S.X, A[i].S.Y, A[i].E.X, A[i].E.Y, B[i].S.X, B[i].S.Y, B[i].E.X,
                                             B[i].E.Y, xc, yc);
    }
    const auto T1 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < PairCount; ++i) Peer[i] = bg::intersects(A[i], B[i]);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Peer.data());
  }
  std::size_t Hits = 0;
  for (std::size_t i = 0; i < PairCount; ++i) {
    Hits += Peer[i] != 0;
    if (Ours[i] != Peer[i]) {
      State.SkipWithError("the intersection tests disagree");
      break;
    }
  }
  State.counters["crossing_pairs"] = double(Hits);
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_SegmentIntersection_1M_VsBoost)->Unit(benchmark::kMillisecond);

void BM_RectangleOverlap_1M_VsBoost(benchmark::State& State) {
  StartLibrary();
  const auto& A = Boxes(0);
  const auto& B = Boxes(1);
  std::vector<char> Ours(PairCount), Peer(PairCount);
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < PairCount; ++i)
      Ours[i] = M2dQueryer->IntersectedOrInSide_TFRect(A[i], B[i], nullptr, 0, true);
    const auto T1 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < PairCount; ++i) Peer[i] = bg::intersects(A[i], B[i]);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Peer.data());
  }
  std::size_t Hits = 0;
  for (std::size_t i = 0; i < PairCount; ++i) {
    Hits += Peer[i] != 0;
    if (Ours[i] != Peer[i]) {
      State.SkipWithError("the overlap tests disagree");
      break;
    }
  }
  State.counters["overlapping_pairs"] = double(Hits);
  Report(State, TOurs, TPeer);
  StopLibrary();
}
BENCHMARK(BM_RectangleOverlap_1M_VsBoost)->Unit(benchmark::kMillisecond);

}  // namespace
