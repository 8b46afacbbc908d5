// Whole-polygon operations of the polygon manager beside Boost.Geometry (and Clipper's point test)
// on the very same polygons, in one run. Each iteration times both sides; the ratio (ours / peer)
// is a counter and the results are compared after the loop.
//   - area and orientation of a 100,000-vertex star polygon: GetPolygonOrientation_TDynFPoints
//     against bg::area;
//   - point in polygon for 1,000,000 points against a 1,000-vertex star: IsPtInPolygon against
//     bg::within and ClipperLib::PointInPolygon. Coordinates are whole numbers, so that Clipper's
//     integer points are the very same points; points on the outline (Clipper's -1) are left out
//     of the comparison;
//   - self-intersection of a 10,000-vertex star, simple and with one crossing:
//     IsPolygonSelfIntersected against !bg::is_valid.
#include "BenchReport.h"

#include "Math2dLib/M2dPolygonManage.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/register/point.hpp>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

BOOST_GEOMETRY_REGISTER_POINT_2D(TFPoint, double, boost::geometry::cs::cartesian, X, Y)

namespace {

namespace bg = boost::geometry;
using TBgRing = bg::model::ring<TFPoint, false, false>;  // counter-clockwise, open: our own layout
using TBgPolygon = bg::model::polygon<TFPoint, false, false>;

using BenchReport::Seconds;

void Report(benchmark::State& State, double Ours, double Peer, const char* PeerName) {
  BenchReport::Report(State, Ours, Peer, PeerName, std::string("ratio_") + PeerName);
}

// A star-shaped (so simple) counter-clockwise polygon of n vertices with whole-number coordinates
// around the origin: radii between 0.5 and 1 times Scale.
TDynFPoints Star(std::size_t n, double Scale, unsigned Seed) {
  std::mt19937_64 Rng(Seed);
  std::uniform_real_distribution<double> R(0.5, 1.0);
  TDynFPoints P;
  P.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(n), r = Scale * R(Rng);
    TFPoint Q{std::round(r * std::cos(a)), std::round(r * std::sin(a))};
    if (!P.empty() && Q.X == P.back().X && Q.Y == P.back().Y) continue;
    P.push_back(Q);
  }
  return P;
}

void BM_PolygonAreaAndOrientation_100k_VsBoost(benchmark::State& State) {
  StartLibrary();
  const TDynFPoints P = Star(100000, 1e6, 1);
  const TBgRing Ring(P.begin(), P.end());
  double Ours = 0, Peer = 0, TOurs = 0, TPeer = 0;
  TRotateOrient Orient = oCW;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    Orient = M2dPolygonManager->GetPolygonOrientation_TDynFPoints(P, Ours);
    benchmark::DoNotOptimize(Ours);
    const auto T1 = std::chrono::steady_clock::now();
    Peer = bg::area(Ring);
    benchmark::DoNotOptimize(Peer);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
  }
  if (Orient != oCCW || std::fabs(Ours - Peer) > 1e-9 * Peer) State.SkipWithError("the areas disagree");
  State.counters["Mvertices_per_s"] = double(P.size()) * double(State.iterations()) / TOurs / 1e6;
  Report(State, TOurs, TPeer, "boost");
  StopLibrary();
}
BENCHMARK(BM_PolygonAreaAndOrientation_100k_VsBoost)->Unit(benchmark::kMicrosecond);

void BM_PointInPolygon_1M_In1000_VsBoostAndClipper(benchmark::State& State) {
  StartLibrary();
  const TDynFPoints P = Star(1000, 1e6, 2);
  TBgPolygon BgP;
  BgP.outer().assign(P.begin(), P.end());
  ClipperLib::Path CP;
  for (const TFPoint& Q : P) CP.push_back({ClipperLib::cInt(Q.X), ClipperLib::cInt(Q.Y)});
  constexpr std::size_t N = 1000000;
  std::vector<TFPoint> Pts(N);
  std::mt19937_64 Rng(5);
  std::uniform_int_distribution<int> At(-1100000, 1100000);
  for (TFPoint& Q : Pts) Q = {double(At(Rng)), double(At(Rng))};
  std::vector<char> Ours(N), Boost(N);
  std::vector<signed char> Clip(N);
  double TOurs = 0, TBoost = 0, TClip = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < N; ++i) Ours[i] = M2dPolygonManager->IsPtInPolygon(Pts[i], P);
    const auto T1 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < N; ++i) Boost[i] = bg::within(Pts[i], BgP);
    const auto T2 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < N; ++i)
      Clip[i] = static_cast<signed char>(
          ClipperLib::PointInPolygon({ClipperLib::cInt(Pts[i].X), ClipperLib::cInt(Pts[i].Y)}, CP));
    const auto T3 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Ours.data());
    benchmark::DoNotOptimize(Boost.data());
    benchmark::DoNotOptimize(Clip.data());
    TOurs += Seconds(T1 - T0);
    TBoost += Seconds(T2 - T1);
    TClip += Seconds(T3 - T2);
  }
  std::size_t Inside = 0, OnOutline = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (Clip[i] < 0) {  // on the outline: each side has its own rule
      ++OnOutline;
      continue;
    }
    Inside += Clip[i] != 0;
    if (bool(Ours[i]) != bool(Clip[i]) || bool(Ours[i]) != bool(Boost[i])) {
      State.SkipWithError("the point tests disagree");
      break;
    }
  }
  State.counters["inside"] = double(Inside);
  State.counters["on_outline"] = double(OnOutline);
  State.counters["Mpoints_per_s"] = double(N) * double(State.iterations()) / TOurs / 1e6;
  Report(State, TOurs, TBoost, "boost");
  Report(State, TOurs, TClip, "clipper");
  StopLibrary();
}
BENCHMARK(BM_PointInPolygon_1M_In1000_VsBoostAndClipper)->Unit(benchmark::kMillisecond);

void BM_SelfIntersection_10k_VsBoost(benchmark::State& State) {
  StartLibrary();
  const bool WithCrossing = State.range(0) != 0;
  TDynFPoints P = Star(10000, 1e6, 3);
  if (WithCrossing) std::swap(P[100], P[5000]);  // two spikes across the star: the outline crosses itself
  TBgPolygon BgP;
  BgP.outer().assign(P.begin(), P.end());
  bool Ours = false, Peer = false;
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    Ours = M2dPolygonManager->IsPolygonSelfIntersected(P);
    benchmark::DoNotOptimize(Ours);
    const auto T1 = std::chrono::steady_clock::now();
    Peer = !bg::is_valid(BgP);
    benchmark::DoNotOptimize(Peer);
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
  }
  if (Ours != Peer || Ours != WithCrossing) State.SkipWithError("the self-intersection tests disagree");
  Report(State, TOurs, TPeer, "boost");
  StopLibrary();
}
BENCHMARK(BM_SelfIntersection_10k_VsBoost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
