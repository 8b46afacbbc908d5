// The polygon manager's convex hull beside Boost.Geometry's convex_hull on the very same 1,000,000
// points, in one run. Both read a contiguous array of TFPoint (registered with Boost as its point
// type) and both produce an array of TFPoint: ConvexHull works in place, so its time includes
// copying the input into the array it replaces, as Boost copies the points it sorts. Each
// iteration times both; the ratio (ours / Boost) is a counter and the two hulls are compared
// vertex by vertex after the loop.
//   Arg 0: points uniform in a square (a hull of a few dozen points);
//   Arg 1: points on a circle in random order, at 10,000 places, so each comes about a hundred
//          times (every place on the hull).
#include "BenchReport.h"

#include "Math2dLib/M2dPolygonManage.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/register/point.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

BOOST_GEOMETRY_REGISTER_POINT_2D(TFPoint, double, boost::geometry::cs::cartesian, X, Y)

namespace {

namespace bg = boost::geometry;
using TBgPoints = bg::model::multi_point<TFPoint>;
using TBgRing = bg::model::ring<TFPoint, false, false>;  // counter-clockwise, open: our own layout

constexpr std::size_t PointCount = 1000000;

using BenchReport::Seconds;

TDynFPoints Cloud(int Kind) {
  std::mt19937_64 Rng(29);
  std::uniform_real_distribution<double> U(-1e4, 1e4);
  std::uniform_int_distribution<int> Place(0, 9999);
  TDynFPoints P(PointCount);
  for (TFPoint& X : P) {
    if (Kind == 0) {
      X = {U(Rng), U(Rng)};
    } else {
      const double a = 2 * std::numbers::pi * Place(Rng) / 10000;
      X = {1e4 * std::cos(a), 1e4 * std::sin(a)};
    }
  }
  return P;
}

// Boost's ring turned to start where ours does: it ends with the lowest (then rightmost) point.
TDynFPoints EndingAtPivot(const TBgRing& R) {
  TDynFPoints H(R.begin(), R.end());
  if (H.size() > 1 && H.front().X == H.back().X && H.front().Y == H.back().Y) H.pop_back();
  const auto Pivot = std::min_element(H.begin(), H.end(), [](const TFPoint& a, const TFPoint& b) {
    return a.Y < b.Y || (a.Y == b.Y && a.X > b.X);
  });
  std::rotate(H.begin(), Pivot + 1, H.end());
  return H;
}

void BM_ConvexHull_1M_VsBoost(benchmark::State& State) {
  StartLibrary();
  const TDynFPoints Input = Cloud(int(State.range(0)));
  const TBgPoints BgInput(Input.begin(), Input.end());
  TDynFPoints Ours;
  TBgRing Peer;
  double TOurs = 0, TPeer = 0;
  bool Ok = true;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    Ours = Input;
    Ok = M2dPolygonManager->ConvexHull(Ours) && Ok;
    benchmark::DoNotOptimize(Ours.data());
    const auto T1 = std::chrono::steady_clock::now();
    Peer.clear();
    bg::convex_hull(BgInput, Peer);
    benchmark::DoNotOptimize(Peer.data());
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
  }
  const TDynFPoints Want = EndingAtPivot(Peer);
  bool Same = Ok && Ours.size() == Want.size();
  for (std::size_t i = 0; Same && i < Ours.size(); ++i)
    Same = Ours[i].X == Want[i].X && Ours[i].Y == Want[i].Y;
  if (!Same) State.SkipWithError("the hulls disagree");
  const double N = double(State.iterations());
  State.counters["hull_points"] = double(Ours.size());
  State.counters["ours_ms"] = 1000 * TOurs / N;
  State.counters["boost_ms"] = 1000 * TPeer / N;
  State.counters["ratio_boost"] = TPeer > 0 ? TOurs / TPeer : 0;
  StopLibrary();
}
BENCHMARK(BM_ConvexHull_1M_VsBoost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
