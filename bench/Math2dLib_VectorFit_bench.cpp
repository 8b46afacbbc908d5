// The vector fitter on large inputs.
//   - the Bezier fit (FitBezierCurves, closed, tolerance 2 squared pixels) of a 100,000-point
//     outline traced on the pixel grid; the fitted curve is checked against a sample of the
//     points afterwards (each within the tolerance, plus the sampling gap of the check);
//   - Douglas-Peucker simplification of a 1,000,000-point polyline beside Boost.Geometry's
//     bg::simplify on the very same points (TFPoint registered as Boost's point): our array form
//     (FitPoints_L2P over a TDynFPoints, the same layout as Boost's linestring) and our chain form
//     (FitPolyLines_L2P, a linked TVecPoint chain in and out). Both sides use the squared
//     distance to the segment and keep the first of equal maxima; the kept points must agree
//     point for point. The ratio is ours / Boost's.
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dVectorFit.h"
#include "Startup.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/register/point.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

BOOST_GEOMETRY_REGISTER_POINT_2D(TFPoint, double, boost::geometry::cs::cartesian, X, Y)

namespace {

namespace bg = boost::geometry;
using TBgLine = bg::model::linestring<TFPoint>;

double Seconds(std::chrono::steady_clock::duration D) { return std::chrono::duration<double>(D).count(); }

// An outline traced on the pixel grid: a five-lobed closed curve of radius R, rounded to whole
// pixels, each pixel once in order.
TDynFPoints TraceLobes(double R) {
  TDynFPoints P;
  const std::size_t Steps = std::size_t(R * 40);
  for (std::size_t i = 0; i < Steps; ++i) {
    const double a = 2 * std::numbers::pi * double(i) / double(Steps);
    const double r = R * (1 + 0.25 * std::sin(5 * a));
    const TFPoint Q{std::round(r * std::cos(a)), std::round(r * std::sin(a))};
    if (P.empty() || Q.X != P.back().X || Q.Y != P.back().Y) P.push_back(Q);
  }
  while (P.size() > 1 && P.back().X == P.front().X && P.back().Y == P.front().Y) P.pop_back();
  return P;
}

// Such an outline of about n points: the radius is corrected once by the count it gave.
TDynFPoints TracedOutline(std::size_t n) {
  const double R = double(n) / (2 * std::numbers::pi);
  return TraceLobes(R * double(n) / double(TraceLobes(R).size()));
}

// A wandering polyline of n points: a random walk with momentum and small noise.
TDynFPoints Wander(std::size_t n, unsigned Seed) {
  std::mt19937_64 Rng(Seed);
  std::normal_distribution<double> Turn(0, 0.05), Noise(0, 0.3);
  TDynFPoints P;
  P.reserve(n);
  double x = 0, y = 0, a = 0;
  for (std::size_t i = 0; i < n; ++i) {
    a += Turn(Rng);
    x += std::cos(a);
    y += std::sin(a);
    P.push_back({x + Noise(Rng), y + Noise(Rng)});
  }
  return P;
}

struct TChain {
  PVecPoint Head = nullptr, Tail = nullptr;
  ~TChain() { M2dManager->Release_VecPointList(Head, Tail); }
};

TFPoint Cubic(const TBzPoint& S, double t) {
  const double s = 1 - t, a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
  return {a * S.XY1.X + b * S.CP1.X + c * S.CP2.X + d * S.XY2.X, a * S.XY1.Y + b * S.CP1.Y + c * S.CP2.Y + d * S.XY2.Y};
}

void BM_BezierFit_TracedOutline_100k(benchmark::State& State) {
  StartLibrary();
  const double Tol = 2;
  const TDynFPoints Pts = TracedOutline(100000);
  TChain In;
  for (const TFPoint& P : Pts) M2dManager->Add_VecPointList(In.Head, In.Tail, P.X, P.Y);
  std::vector<TBzPoint> Segs;
  double T = 0;
  for (auto _ : State) {
    PBzPoint H = nullptr, Tl = nullptr;
    const auto T0 = std::chrono::steady_clock::now();
    const bool Ok = M2dVectorFitter->FitBezierCurves(In.Head, In.Tail, Tol, H, Tl, true, false);
    const auto T1 = std::chrono::steady_clock::now();
    T += Seconds(T1 - T0);
    if (!Ok) State.SkipWithError("no curve");
    Segs.clear();
    detail::ForChain(H, Tl, [&](PBzPoint N) { Segs.push_back(*N); });
    M2dManager->Release_TBzPointList(H, Tl);
  }
  // Every 50th point within the tolerance of the curve (each segment sampled 64 times; the
  // check allows half the largest gap between samples).
  std::vector<TFPoint> Curve;
  double Gap = 0;
  for (const TBzPoint& S : Segs)
    for (int k = 0; k <= 64; ++k) {
      Curve.push_back(Cubic(S, k / 64.0));
      if (k > 0) Gap = std::max(Gap, std::hypot(Curve.back().X - Curve[Curve.size() - 2].X,
                                                Curve.back().Y - Curve[Curve.size() - 2].Y));
    }
  double Worst = 0;
  for (std::size_t i = 0; i < Pts.size(); i += 50) {
    double Best = 1e300;
    for (const TFPoint& Q : Curve) Best = std::min(Best, std::hypot(Pts[i].X - Q.X, Pts[i].Y - Q.Y));
    Worst = std::max(Worst, Best);
  }
  if (Worst > std::sqrt(Tol) + Gap / 2) State.SkipWithError("a point lies off the fitted curve");
  if (Segs.empty() || Segs.back().XY2.X != Pts.front().X || Segs.back().XY2.Y != Pts.front().Y)
    State.SkipWithError("the fitted outline does not close");
  State.counters["points"] = double(Pts.size());
  State.counters["segments"] = double(Segs.size());
  State.counters["worst_dist"] = Worst;
  State.counters["ours_ms"] = 1000 * T / double(State.iterations());
  StopLibrary();
}
BENCHMARK(BM_BezierFit_TracedOutline_100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void Report(benchmark::State& State, double Ours, double Peer, std::size_t Kept) {
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * Ours / N;
  State.counters["boost_ms"] = 1000 * Peer / N;
  State.counters["ratio_boost"] = Peer > 0 ? Ours / Peer : 0;
  State.counters["kept"] = double(Kept);
}

bool SamePoints(const TDynFPoints& A, const TBgLine& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (A[i].X != B[i].X || A[i].Y != B[i].Y) return false;
  return true;
}

void BM_DouglasPeucker_1M_Array_VsBoost(benchmark::State& State) {
  StartLibrary();
  const double Tol = 2;
  const TDynFPoints Pts = Wander(1000000, 1);
  const TBgLine Line(Pts.begin(), Pts.end());
  TDynFPoints Ours;
  TBgLine Peer;
  double TOurs = 0, TPeer = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    M2dVectorFitter->FitPoints_L2P(Pts, Ours, Tol);
    benchmark::DoNotOptimize(Ours.data());
    const auto T1 = std::chrono::steady_clock::now();
    Peer.clear();
    bg::simplify(Line, Peer, Tol);
    benchmark::DoNotOptimize(Peer.data());
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
  }
  if (!SamePoints(Ours, Peer)) State.SkipWithError("the simplified polylines differ");
  Report(State, TOurs, TPeer, Ours.size());
  StopLibrary();
}
BENCHMARK(BM_DouglasPeucker_1M_Array_VsBoost)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DouglasPeucker_1M_Chain_VsBoost(benchmark::State& State) {
  StartLibrary();
  const double Tol = 2;
  const TDynFPoints Pts = Wander(1000000, 1);
  const TBgLine Line(Pts.begin(), Pts.end());
  TChain In, Out;
  for (const TFPoint& P : Pts) M2dManager->Add_VecPointList(In.Head, In.Tail, P.X, P.Y);
  TBgLine Peer;
  double TOurs = 0, TPeer = 0;
  int32_t InNum = 0, OutNum = 0;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    M2dVectorFitter->FitPolyLines_L2P(In.Head, In.Tail, Tol, Out.Head, Out.Tail, InNum, OutNum);
    const auto T1 = std::chrono::steady_clock::now();
    Peer.clear();
    bg::simplify(Line, Peer, Tol);
    benchmark::DoNotOptimize(Peer.data());
    const auto T2 = std::chrono::steady_clock::now();
    TOurs += Seconds(T1 - T0);
    TPeer += Seconds(T2 - T1);
  }
  TDynFPoints Ours;
  detail::ForChain(Out.Head, Out.Tail, [&](PVecPoint N) { Ours.push_back(N->XY); });
  if (InNum != int32_t(Pts.size()) || OutNum != int32_t(Ours.size()) || !SamePoints(Ours, Peer))
    State.SkipWithError("the simplified polylines differ");
  Report(State, TOurs, TPeer, Ours.size());
  StopLibrary();
}
BENCHMARK(BM_DouglasPeucker_1M_Chain_VsBoost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
