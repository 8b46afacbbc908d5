// Offsetting with round corners beside Boost.Geometry's buffer and Clipper's ClipperOffset, on the
// very same outlines in one run:
//   - a 10,000-vertex wavy outline (radius 10 inch, waves of 5 %) grown and shrunk by 0.05 inch;
//   - 1,000 small pads (rectangles, octagons and L-shapes of 20..80 mil) grown and shrunk by
//     5 mil, each pad on its own.
// Ours: PolygonBuffer01 with round corners and every piece kept. All three flatten the corner arcs
// at the same angular step (the shape decoder's, from its chord height at the offset's radius), so
// the vertex counts are like for like. Clipper works on whole numbers: coordinates in micro-inches
// (converted before the clock starts). Each iteration times the three in turn; after the loop the
// total areas must agree within the flattening (0.2 %) and the vertex counts are shown.
#include "BenchReport.h"

#include "Math2dLib/M2dGVariable.h"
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
#include <string>
#include <vector>

BOOST_GEOMETRY_REGISTER_POINT_2D(TFPoint, double, boost::geometry::cs::cartesian, X, Y)

namespace {

namespace bg = boost::geometry;
using TBgPolygon = bg::model::polygon<TFPoint, false, false>;  // counter-clockwise, open
using TBgMulti = bg::model::multi_polygon<TBgPolygon>;
constexpr double Pi = std::numbers::pi;
constexpr double ClipScale = 1e6;

using BenchReport::Seconds;

double Area(const TDynFPoints& P) {
  double S = 0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const TFPoint& A = P[i];
    const TFPoint& B = P[(i + 1) % P.size()];
    S += A.X * B.Y - A.Y * B.X;
  }
  return S / 2;
}

TDynFPoints Wavy(std::size_t n) {
  TDynFPoints P;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * Pi * double(i) / double(n), r = 10 * (1 + 0.05 * std::sin(12 * a));
    P.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return P;
}

std::vector<TDynFPoints> Pads(std::size_t n) {
  std::mt19937_64 Rng(7);
  std::uniform_real_distribution<double> Size(0.02, 0.08);
  std::vector<TDynFPoints> Out;
  for (std::size_t i = 0; i < n; ++i) {
    const double cx = 0.2 * double(i % 40), cy = 0.2 * double(i / 40), w = Size(Rng), h = Size(Rng);
    switch (i % 3) {
      case 0:
        Out.push_back({{cx, cy}, {cx + w, cy}, {cx + w, cy + h}, {cx, cy + h}});
        break;
      case 1: {
        TDynFPoints P;
        for (int k = 0; k < 8; ++k)
          P.push_back({cx + w / 2 * std::cos(Pi / 8 + k * Pi / 4), cy + w / 2 * std::sin(Pi / 8 + k * Pi / 4)});
        Out.push_back(P);
        break;
      }
      default:
        Out.push_back({{cx, cy}, {cx + w, cy}, {cx + w, cy + h / 3}, {cx + w / 3, cy + h / 3}, {cx + w / 3, cy + h},
                       {cx, cy + h}});
    }
  }
  return Out;
}

// The angular step of our corner arcs at radius d (the shape decoder's rule).
double CornerStep(double d) {
  const double h = M2dCircleSegmentHeight;
  return std::atan(h / std::sqrt(h * (d - h)));
}

struct TSides {
  double Ours = 0, Boost = 0, Clip = 0;
  std::size_t VOurs = 0, VBoost = 0, VClip = 0;
};

void RunBuffer(benchmark::State& State, const std::vector<TDynFPoints>& Polys, double d) {
  const double Step = CornerStep(std::fabs(d));
  const auto PerCircle = static_cast<std::size_t>(std::lround(2 * Pi / Step));
  std::vector<TBgPolygon> BgIn(Polys.size());
  std::vector<ClipperLib::Path> ClIn(Polys.size());
  for (std::size_t i = 0; i < Polys.size(); ++i) {
    BgIn[i].outer().assign(Polys[i].begin(), Polys[i].end());
    for (const TFPoint& P : Polys[i])
      ClIn[i].push_back(
          {ClipperLib::cInt(std::llround(P.X * ClipScale)), ClipperLib::cInt(std::llround(P.Y * ClipScale))});
  }
  const bg::strategy::buffer::distance_symmetric<double> Dist(d);
  const bg::strategy::buffer::join_round Join(PerCircle);
  const bg::strategy::buffer::end_round End(PerCircle);
  const bg::strategy::buffer::point_circle Circle(PerCircle);
  const bg::strategy::buffer::side_straight Side;
  ClipperLib::ClipperOffset Co;
  Co.ArcTolerance = std::fabs(d) * ClipScale * (1 - std::cos(Step / 2));
  double TOurs = 0, TBoost = 0, TClip = 0;
  TSides Last;
  for (auto _ : State) {
    TSides S;
    const auto T0 = std::chrono::steady_clock::now();
    for (const TDynFPoints& P : Polys) {
      TDynDynFPoints Out;
      M2dPolygonManager->PolygonBuffer01(P, d, Out, true, {}, true);
      for (const TDynFPoints& Q : Out) {
        S.Ours += Area(Q);
        S.VOurs += Q.size();
      }
    }
    const auto T1 = std::chrono::steady_clock::now();
    for (const TBgPolygon& P : BgIn) {
      TBgMulti Out;
      bg::buffer(P, Out, Dist, Side, Join, End, Circle);
      S.Boost += bg::area(Out);
      S.VBoost += bg::num_points(Out);
    }
    const auto T2 = std::chrono::steady_clock::now();
    for (const ClipperLib::Path& P : ClIn) {
      ClipperLib::Paths Out;
      Co.Clear();
      Co.AddPath(P, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      Co.Execute(Out, d * ClipScale);
      for (const ClipperLib::Path& Q : Out) {
        S.Clip += ClipperLib::Area(Q) / (ClipScale * ClipScale);
        S.VClip += Q.size();
      }
    }
    const auto T3 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(S);
    TOurs += Seconds(T1 - T0);
    TBoost += Seconds(T2 - T1);
    TClip += Seconds(T3 - T2);
    Last = S;
  }
  const double Tol = 2e-3 * std::fabs(Last.Clip);
  if (std::fabs(Last.Ours - Last.Boost) > Tol || std::fabs(Last.Ours - Last.Clip) > Tol) {
    // Name the first outline whose areas disagree.
    std::string Msg = "the offset areas disagree";
    for (std::size_t i = 0; i < Polys.size(); ++i) {
      TDynDynFPoints Out;
      M2dPolygonManager->PolygonBuffer01(Polys[i], d, Out, true, {}, true);
      double A = 0;
      for (const TDynFPoints& Q : Out) A += Area(Q);
      ClipperLib::Paths COut;
      Co.Clear();
      Co.AddPath(ClIn[i], ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      Co.Execute(COut, d * ClipScale);
      double C = 0;
      for (const ClipperLib::Path& Q : COut) C += ClipperLib::Area(Q) / (ClipScale * ClipScale);
      if (std::fabs(A - C) > 2e-3 * std::fabs(C) + 1e-6) {
        Msg += ": outline " + std::to_string(i) + " (" + std::to_string(Polys[i].size()) + " vertices, " +
               std::to_string(Out.size()) + " pieces) ours " + std::to_string(A) + ", clipper " + std::to_string(C);
        break;
      }
    }
    State.SkipWithError(Msg.c_str());
  }
  const double N = double(State.iterations());
  State.counters["ours_ms"] = 1000 * TOurs / N;
  State.counters["boost_ms"] = 1000 * TBoost / N;
  State.counters["clipper_ms"] = 1000 * TClip / N;
  State.counters["ratio_boost"] = TOurs / TBoost;
  State.counters["ratio_clipper"] = TOurs / TClip;
  State.counters["v_ours"] = double(Last.VOurs);
  State.counters["v_boost"] = double(Last.VBoost);
  State.counters["v_clipper"] = double(Last.VClip);
  State.counters["area_ours"] = Last.Ours;
  State.counters["area_clipper"] = Last.Clip;
}

void BM_Buffer_Wavy10k_VsBoostAndClipper(benchmark::State& State) {
  StartLibrary();
  RunBuffer(State, {Wavy(10000)}, State.range(0) > 0 ? 0.05 : -0.05);
  StopLibrary();
}
BENCHMARK(BM_Buffer_Wavy10k_VsBoostAndClipper)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_Buffer_Pads1000_VsBoostAndClipper(benchmark::State& State) {
  StartLibrary();
  RunBuffer(State, Pads(1000), State.range(0) > 0 ? 0.005 : -0.005);
  StopLibrary();
}
BENCHMARK(BM_Buffer_Pads1000_VsBoostAndClipper)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace
