#include "Math2dLib/M2dVectorFit.h"

#include "Math2dLib/M2dEdit.h"
#include "Math2dLib/M2dManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

TM2dVectorFitter& VF() { return *M2dVectorFitter; }

constexpr double Pi = std::numbers::pi;

double Dist(const TFPoint& A, const TFPoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// A chain owned by the test.
struct TChain {
  PVecPoint Head = nullptr, Tail = nullptr;
  TChain() = default;
  explicit TChain(const TDynFPoints& Pts) {
    for (const TFPoint& P : Pts) M2dManager->Add_VecPointList(Head, Tail, P.X, P.Y);
  }
  TChain(const TChain&) = delete;
  TChain& operator=(const TChain&) = delete;
  ~TChain() { M2dManager->Release_VecPointList(Head, Tail); }
  TDynFPoints Points() const {
    TDynFPoints R;
    detail::ForChain(Head, Tail, [&](PVecPoint N) { R.push_back(N->XY); });
    return R;
  }
};

struct TBzChain {
  PBzPoint Head = nullptr, Tail = nullptr;
  TBzChain() = default;
  TBzChain(const TBzChain&) = delete;
  TBzChain& operator=(const TBzChain&) = delete;
  ~TBzChain() { M2dManager->Release_TBzPointList(Head, Tail); }
  std::vector<TBzPoint> Segments() const {
    std::vector<TBzPoint> R;
    detail::ForChain(Head, Tail, [&](PBzPoint N) { R.push_back(*N); });
    return R;
  }
};

bool AllFinite(const std::vector<TBzPoint>& Segs) {
  for (const TBzPoint& S : Segs)
    for (const TFPoint& P : {S.XY1, S.CP1, S.CP2, S.XY2})
      if (!std::isfinite(P.X) || !std::isfinite(P.Y)) return false;
  return true;
}

TFPoint Cubic(const TBzPoint& S, double t) {
  const double s = 1 - t, a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
  return {a * S.XY1.X + b * S.CP1.X + c * S.CP2.X + d * S.XY2.X, a * S.XY1.Y + b * S.CP1.Y + c * S.CP2.Y + d * S.XY2.Y};
}

// The largest distance from a point to the fitted curve, each segment sampled densely; less half
// the largest gap between samples, so that it never overstates the distance.
double WorstDistance(const TDynFPoints& Pts, const std::vector<TBzPoint>& Segs) {
  TDynFPoints Curve;
  double Gap = 0;
  for (const TBzPoint& S : Segs)
    for (int k = 0; k <= 400; ++k) {
      Curve.push_back(Cubic(S, k / 400.0));
      if (k > 0) Gap = std::max(Gap, Dist(Curve[Curve.size() - 2], Curve.back()));
    }
  double Worst = 0;
  for (const TFPoint& P : Pts) {
    double Best = 1e300;
    for (const TFPoint& Q : Curve) Best = std::min(Best, Dist(P, Q));
    Worst = std::max(Worst, Best);
  }
  return Worst - Gap / 2;
}

TDynFPoints CirclePoints(std::size_t n, double R, const TFPoint& C = {0, 0}) {
  TDynFPoints P;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * Pi * double(i) / double(n);
    P.push_back({C.X + R * std::cos(a), C.Y + R * std::sin(a)});
  }
  return P;
}

void ExpectPoints(const TDynFPoints& Got, const TDynFPoints& Want, const std::string& What, double Tol = 1e-9) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (std::size_t i = 0; i < Got.size(); ++i) {
    EXPECT_NEAR(Got[i].X, Want[i].X, Tol) << What << " point " << i;
    EXPECT_NEAR(Got[i].Y, Want[i].Y, Tol) << What << " point " << i;
  }
}

// The sum of squared perpendicular distances from the points to the line through M along angle a.
double PerpendicularSquares(const TDynFPoints& Pts, const TFPoint& M, double a) {
  double S = 0;
  for (const TFPoint& P : Pts) {
    const double d = -(P.X - M.X) * std::sin(a) + (P.Y - M.Y) * std::cos(a);
    S += d * d;
  }
  return S;
}

}  // namespace

TEST(M2dVectorFitter, StartsWithItsModuleName) {
  ASSERT_NE(M2dVectorFitter, nullptr);
  EXPECT_EQ(VF().UnitFileName(), u"M2dVectorFit");
}

// ---------------------------------------------------------------------------------------------
// Line fit

TEST(M2dVectorFitter, FitLineCases) {
  struct Case {
    const char* Name;
    TDynFPoints Pts;
    double A, B, C;
    TFPoint S, E;
    double Err;
  } Cases[] = {
      {"diagonal", {{0, 0}, {1, 1}, {2, 2}}, -1, 1, 0, {0, 0}, {2, 2}, 0},
      {"vertical", {{5, 0}, {5, 1}, {5, 2}}, 1, 0, -5, {5, 0}, {5, 2}, 0},
      {"horizontal", {{-1, 3}, {4, 3}, {2, 3}}, 0, 1, -3, {-1, 3}, {4, 3}, 0},
      // Points on the axes through the mean take part in the sums too: this set lies close to
      // the x axis, not on the diagonal the two off-axis points alone would give.
      {"axis points count", {{-10, 0}, {10, 0}, {1, 1}, {-1, -1}}, NAN, 1, 0, {NAN, NAN}, {NAN, NAN}, NAN},
      {"one point", {{7, -2}}, 0, 1, 2, {7, -2}, {7, -2}, 0},
      {"all equal", {{3, 4}, {3, 4}, {3, 4}, {3, 4}}, 0, 1, -4, {3, 4}, {3, 4}, 0},
  };
  for (const Case& K : Cases) {
    TChain Ch(K.Pts);
    double A = 99, B = 99, C = 99, Err = -1;
    TFPoint S{}, E{};
    int32_t Num = 0;
    VF().FitLine(Ch.Head, Ch.Tail, A, B, C, S, E, Num, &Err);
    EXPECT_EQ(Num, int32_t(K.Pts.size())) << K.Name;
    EXPECT_TRUE(std::isfinite(A) && std::isfinite(B) && std::isfinite(C) && std::isfinite(Err)) << K.Name;
    if (!std::isnan(K.A)) {
      EXPECT_NEAR(A, K.A, 1e-12) << K.Name;
    }
    EXPECT_NEAR(B, K.B, 1e-12) << K.Name;
    EXPECT_NEAR(C, K.C, 1e-12) << K.Name;
    if (!std::isnan(K.S.X)) {
      EXPECT_NEAR(S.X, K.S.X, 1e-12) << K.Name;
      EXPECT_NEAR(S.Y, K.S.Y, 1e-12) << K.Name;
      EXPECT_NEAR(E.X, K.E.X, 1e-12) << K.Name;
      EXPECT_NEAR(E.Y, K.E.Y, 1e-12) << K.Name;
    }
    if (!std::isnan(K.Err)) {
      EXPECT_NEAR(Err, K.Err, 1e-12) << K.Name;
    }
  }
  // The axis points set: the slope is -A; slope 1 would be the fit without them.
  TChain Ch({{-10, 0}, {10, 0}, {1, 1}, {-1, -1}});
  double A, B, C;
  TFPoint S, E;
  int32_t Num;
  VF().FitLine(Ch.Head, Ch.Tail, A, B, C, S, E, Num);
  EXPECT_NEAR(-A, 0.00999900019, 1e-9);
}

TEST(M2dVectorFitter, FitLineMinimisesThePerpendicularDistances) {
  std::mt19937 Rng(7);
  std::normal_distribution<double> Noise(0, 0.3);
  for (double Angle : {0.1, 0.7, 1.3, 2.0, 2.9}) {
    TDynFPoints Pts;
    for (int i = 0; i < 60; ++i) {
      const double t = i - 30;
      Pts.push_back({100 + t * std::cos(Angle) + Noise(Rng), -50 + t * std::sin(Angle) + Noise(Rng)});
    }
    TChain Ch(Pts);
    double A, B, C;
    TFPoint S, E;
    int32_t Num;
    VF().FitLine(Ch.Head, Ch.Tail, A, B, C, S, E, Num);
    const double Fitted = std::atan2(-A, B);
    TFPoint M{0, 0};
    for (const TFPoint& P : Pts) M = {M.X + P.X / 60, M.Y + P.Y / 60};
    const double Ours = PerpendicularSquares(Pts, M, Fitted);
    for (int k = 0; k < 3600; ++k)
      EXPECT_LE(Ours, PerpendicularSquares(Pts, M, k * Pi / 3600) + 1e-9) << "angle " << Angle << " probe " << k;
    // The end points are the extreme projections, on the line.
    EXPECT_NEAR(A * S.X + B * S.Y + C, 0, 1e-9);
    EXPECT_NEAR(A * E.X + B * E.Y + C, 0, 1e-9);
  }
}

TEST(M2dVectorFitter, FitLineOfAnEmptyChainClearsOnlyTheCountAndC) {
  double A = 5, B = 6, C = 7;
  TFPoint S{1, 1}, E{2, 2};
  int32_t Num = 9;
  VF().FitLine(nullptr, nullptr, A, B, C, S, E, Num);
  EXPECT_EQ(Num, 0);
  EXPECT_EQ(C, 0);
  EXPECT_EQ(A, 5);
  EXPECT_EQ(B, 6);
}

TEST(M2dVectorFitter, ChainWalksStopAtTheTailEvenInACycle) {
  TChain Ch({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  // The tail linked back to the head, and a middle node linked back to an earlier one.
  Ch.Tail->next = Ch.Head;
  double A, B, C;
  TFPoint S, E;
  int32_t Num = 0;
  VF().FitLine(Ch.Head, Ch.Tail, A, B, C, S, E, Num);
  EXPECT_EQ(Num, 4);
  Ch.Tail->next = nullptr;

  PVecPoint Third = Ch.Head->next->next;
  PVecPoint SavedNext = Third->next;
  Third->next = Ch.Head->next;  // 0 -> 1 -> 2 -> 1 ...: the tail is never reached
  EXPECT_EQ(detail::ChainLength(Ch.Head, Ch.Tail), 3u);
  VF().FitLine(Ch.Head, Ch.Tail, A, B, C, S, E, Num);
  EXPECT_EQ(Num, 3);
  TChain Out;
  int32_t In = 0, OutNum = 0;
  VF().FitPolyLines_LeastSquare(Ch.Head, Ch.Tail, 0, Out.Head, Out.Tail, In, OutNum);
  EXPECT_EQ(In, 3);
  Third->next = SavedNext;
}

TEST(M2dVectorFitter, FitArcFindsTheCircle) {
  TDynFPoints Pts;
  for (int i = 0; i <= 40; ++i) {
    const double a = Pi / 6 + i * (Pi / 2) / 40;
    Pts.push_back({3 + 10 * std::cos(a), -2 + 10 * std::sin(a)});
  }
  TChain Ch(Pts);
  TFPoint S, E, C;
  TRotateOrient O = oCW;
  double Err = -1;
  ASSERT_TRUE(VF().FitArc(Ch.Head, Ch.Tail, 1e-6, S, E, C, O, &Err));
  EXPECT_NEAR(C.X, 3, 1e-9);
  EXPECT_NEAR(C.Y, -2, 1e-9);
  EXPECT_EQ(O, oCCW);
  EXPECT_NEAR(Err, 0, 1e-12);
  ExpectPoints({S, E}, {Pts.front(), Pts.back()}, "arc ends");
  // Reversed, the same circle turns clockwise; points on one line are no arc.
  std::reverse(Pts.begin(), Pts.end());
  TChain Rev(Pts);
  ASSERT_TRUE(VF().FitArc(Rev.Head, Rev.Tail, 1e-6, S, E, C, O));
  EXPECT_EQ(O, oCW);
  TChain Line({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  EXPECT_FALSE(VF().FitArc(Line.Head, Line.Tail, 1, S, E, C, O));
}

// ---------------------------------------------------------------------------------------------
// Bezier fit

TEST(M2dVectorFitter, TwoPointsGiveOneSegmentWithControlsAThirdAlong) {
  TChain Ch({{0, 0}, {9, 12}});
  TBzChain Bz;
  ASSERT_TRUE(VF().FitBezierCurves(Ch.Head, Ch.Tail, 1, Bz.Head, Bz.Tail, false, false));
  const auto Segs = Bz.Segments();
  ASSERT_EQ(Segs.size(), 1u);
  ExpectPoints({Segs[0].XY1, Segs[0].CP1, Segs[0].CP2, Segs[0].XY2}, {{0, 0}, {3, 4}, {6, 8}, {9, 12}}, "segment");
}

TEST(M2dVectorFitter, BezierFitRefusesWhatItCannotFit) {
  TBzChain Bz;
  TChain Same({{2, 2}, {2, 2}, {2, 2}});
  EXPECT_FALSE(VF().FitBezierCurves(Same.Head, Same.Tail, 1, Bz.Head, Bz.Tail, false, false));
  EXPECT_EQ(Bz.Head, nullptr);
  EXPECT_FALSE(VF().FitBezierCurves(Same.Head, Same.Tail, 1, Bz.Head, Bz.Tail, true, true));
  TChain Two({{0, 0}, {1, 0}});
  EXPECT_FALSE(VF().FitBezierCurves(Two.Head, Two.Tail, 0, Bz.Head, Bz.Tail, false, false));
  EXPECT_FALSE(VF().FitBezierCurves(nullptr, nullptr, 1, Bz.Head, Bz.Tail, false, false));
  EXPECT_EQ(Bz.Head, nullptr);
  EXPECT_EQ(Bz.Tail, nullptr);
}

TEST(M2dVectorFitter, RepeatedPointsCountOnce) {
  // Every point doubled, the ends tripled: the same curve as the plain points, and no NaN.
  TDynFPoints Plain, Doubled;
  for (int i = 0; i <= 30; ++i) {
    const TFPoint P{double(i), 10 * std::sin(i / 5.0)};
    Plain.push_back(P);
    Doubled.push_back(P);
    Doubled.push_back(P);
  }
  Doubled.insert(Doubled.begin(), Plain.front());
  Doubled.push_back(Plain.back());
  for (bool Closed : {false, true}) {
    TChain A(Plain), B(Doubled);
    TBzChain Fa, Fb;
    ASSERT_TRUE(VF().FitBezierCurves(A.Head, A.Tail, 0.5, Fa.Head, Fa.Tail, Closed, false));
    ASSERT_TRUE(VF().FitBezierCurves(B.Head, B.Tail, 0.5, Fb.Head, Fb.Tail, Closed, false));
    const auto Sa = Fa.Segments(), Sb = Fb.Segments();
    EXPECT_TRUE(AllFinite(Sb)) << Closed;
    ASSERT_EQ(Sa.size(), Sb.size()) << Closed;
    for (std::size_t i = 0; i < Sa.size(); ++i)
      ExpectPoints({Sb[i].XY1, Sb[i].CP1, Sb[i].CP2, Sb[i].XY2}, {Sa[i].XY1, Sa[i].CP1, Sa[i].CP2, Sa[i].XY2},
                   "segment " + std::to_string(i));
  }
}

TEST(M2dVectorFitter, BezierFitStaysWithinTheTolerance) {
  // A wavy open trace and a noisy closed outline: every point lies within sqrt(tol) of the
  // curve, and consecutive segments join.
  struct Case {
    const char* Name;
    TDynFPoints Pts;
    bool Closed;
    double Tol;
  };
  TDynFPoints Wave, Blob;
  for (int i = 0; i <= 400; ++i) Wave.push_back({i * 0.5, 20 * std::sin(i / 25.0) + 5 * std::cos(i / 7.0)});
  std::mt19937 Rng(3);
  std::uniform_real_distribution<double> Jitter(-0.3, 0.3);
  for (int i = 0; i < 500; ++i) {
    const double a = 2 * Pi * i / 500, r = 100 + 15 * std::sin(5 * a);
    Blob.push_back({std::round(r * std::cos(a)) + Jitter(Rng), std::round(r * std::sin(a)) + Jitter(Rng)});
  }
  const Case Cases[] = {{"wave", Wave, false, 0.25}, {"blob", Blob, true, 2}, {"blob tight", Blob, true, 1}};
  for (const Case& K : Cases) {
    TChain Ch(K.Pts);
    TBzChain Bz;
    ASSERT_TRUE(VF().FitBezierCurves(Ch.Head, Ch.Tail, K.Tol, Bz.Head, Bz.Tail, K.Closed, false)) << K.Name;
    const auto Segs = Bz.Segments();
    ASSERT_TRUE(AllFinite(Segs)) << K.Name;
    EXPECT_LT(Segs.size(), K.Pts.size() / 3) << K.Name;
    for (std::size_t i = 1; i < Segs.size(); ++i) {
      EXPECT_EQ(Segs[i].XY1.X, Segs[i - 1].XY2.X) << K.Name << " joint " << i;
      EXPECT_EQ(Segs[i].XY1.Y, Segs[i - 1].XY2.Y) << K.Name << " joint " << i;
    }
    EXPECT_LE(WorstDistance(K.Pts, Segs), std::sqrt(K.Tol) * 1.01) << K.Name;
    if (K.Closed) {
      EXPECT_EQ(Segs.back().XY2.X, K.Pts.front().X) << K.Name;
      EXPECT_EQ(Segs.back().XY2.Y, K.Pts.front().Y) << K.Name;
    }
  }
}

TEST(M2dVectorFitter, ClosedShapeLeavesAndReturnsAlongOneTangent) {
  // A circle fitted as a closed shape: the first segment leaves its start forwards along the loop
  // and the last comes back into it from behind, both along one line.
  const TDynFPoints Pts = CirclePoints(120, 50);
  TChain Ch(Pts);
  TBzChain Bz;
  ASSERT_TRUE(VF().FitBezierCurves(Ch.Head, Ch.Tail, 0.05, Bz.Head, Bz.Tail, true, false));
  const auto Segs = Bz.Segments();
  ASSERT_GE(Segs.size(), 2u);
  const TFPoint Out{Segs.front().CP1.X - Segs.front().XY1.X, Segs.front().CP1.Y - Segs.front().XY1.Y};
  const TFPoint In{Segs.back().XY2.X - Segs.back().CP2.X, Segs.back().XY2.Y - Segs.back().CP2.Y};
  const TFPoint Forward{Pts[1].X - Pts[0].X, Pts[1].Y - Pts[0].Y};
  EXPECT_GT(Out.X * Forward.X + Out.Y * Forward.Y, 0);  // leaves towards the second point
  EXPECT_GT(In.X * Forward.X + In.Y * Forward.Y, 0);    // arrives moving the same way
  EXPECT_NEAR(Out.X * In.Y - Out.Y * In.X, 0, 1e-9 * std::hypot(Out.X, Out.Y) * std::hypot(In.X, In.Y));
  // Every point of the loop is on the curve: no segment bulges backwards.
  EXPECT_LE(WorstDistance(Pts, Segs), std::sqrt(0.05) * 1.01);
}

TEST(M2dVectorFitter, KeepShapeAddsASidePointOnLongSteps) {
  // A counter-clockwise square of 4 corners: each side (10) is longer than 2 * tol (2), so a point
  // 2 outside its middle is fitted as well.
  TChain Ch({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  TBzChain Kept, Plain;
  ASSERT_TRUE(VF().FitBezierCurves(Ch.Head, Ch.Tail, 1, Kept.Head, Kept.Tail, false, true));
  ASSERT_TRUE(VF().FitBezierCurves(Ch.Head, Ch.Tail, 1, Plain.Head, Plain.Tail, false, false));
  EXPECT_TRUE(AllFinite(Kept.Segments()));
  // The side point of the first side, to its right (outside): the curve passes within the
  // tolerance of it only when the shape is kept.
  EXPECT_LE(WorstDistance({{5, -2}}, Kept.Segments()), 1.0);
  EXPECT_GT(WorstDistance({{5, -2}}, Plain.Segments()), 1.0);
}

TEST(M2dVectorFitter, VeryLongChainsFitWithoutDeepRecursion) {
  // 300,000 points of pixel noise with a tolerance below the noise: the fit splits almost down to
  // single steps, which a recursive fit would follow on the call stack.
  std::mt19937 Rng(11);
  std::uniform_int_distribution<int> Step(-1, 1);
  TDynFPoints Pts;
  TFPoint P{0, 0};
  for (int i = 0; i < 300000; ++i) {
    P = {P.X + 1, P.Y + Step(Rng)};
    Pts.push_back(P);
  }
  TChain Ch(Pts);
  TBzChain Bz;
  ASSERT_TRUE(VF().FitBezierCurves(Ch.Head, Ch.Tail, 0.01, Bz.Head, Bz.Tail, false, false));
  const auto Segs = Bz.Segments();
  EXPECT_GT(Segs.size(), 10000u);
  EXPECT_TRUE(AllFinite(Segs));
  EXPECT_EQ(Segs.back().XY2.X, Pts.back().X);
}

TEST(M2dVectorFitter, AZigzagOfGrowingOffsetsSplitsIntoSingleSteps) {
  // Offsets growing along the run: no run of three points or more fits, so the fit splits all
  // the way down to single steps, every one a segment of its own.
  TDynFPoints Pts;
  for (int i = 0; i < 5000; ++i) Pts.push_back({double(i), (i % 2 ? 1.0 : -1.0) * i});
  TChain Ch(Pts);
  TBzChain Bz;
  ASSERT_TRUE(VF().FitBezierCurves(Ch.Head, Ch.Tail, 0.5, Bz.Head, Bz.Tail, false, false));
  const auto Segs = Bz.Segments();
  EXPECT_EQ(Segs.size(), Pts.size() - 1);
  EXPECT_TRUE(AllFinite(Segs));
}

TEST(M2dVectorFitter, FitBezierCuvesAExpandsIntoANewChain) {
  const TDynFPoints Pts = CirclePoints(64, 0.5);  // inches: the decoder's data unit
  TChain Ch(Pts);
  TChain Out({{99, 99}});  // released and replaced
  ASSERT_TRUE(VF().FitBezierCuvesA(Ch.Head, Ch.Tail, 1e-4, Out.Head, Out.Tail, true, false));
  const TDynFPoints R = Out.Points();
  ASSERT_GT(R.size(), 20u);
  for (const TFPoint& Q : R) EXPECT_NEAR(std::hypot(Q.X, Q.Y), 0.5, 0.02);
  // The chain given as both input and output.
  TChain Same(Pts);
  ASSERT_TRUE(VF().FitBezierCuvesA(Same.Head, Same.Tail, 1e-4, Same.Head, Same.Tail, true, false));
  EXPECT_EQ(Same.Points().size(), R.size());
}

// ---------------------------------------------------------------------------------------------
// Douglas-Peucker

namespace {

// The textbook recursion, for comparison on small inputs.
void ReferenceDP(const TDynFPoints& P, std::size_t a, std::size_t b, double Tol2, std::vector<bool>& Keep) {
  double Md = 0;
  std::size_t At = 0;
  for (std::size_t i = a + 1; i < b; ++i) {
    const double d = M2dManager->DistanceSquare_L2P(P[a], P[b], P[i]);
    if (d > Md) {
      Md = d;
      At = i;
    }
  }
  if (At == 0 || !(Md > Tol2)) return;
  Keep[At] = true;
  ReferenceDP(P, a, At, Tol2, Keep);
  ReferenceDP(P, At, b, Tol2, Keep);
}

TList* NewList(const TDynFPoints& Pts) {
  auto L = new TList;
  for (const TFPoint& P : Pts) L->Add(new TFPoint(P));
  return L;
}
TDynFPoints ListPoints(const TList* L) {
  TDynFPoints R;
  for (int32_t i = 0; i < L->Count(); ++i) R.push_back(*static_cast<TFPoint*>(L->Items(i)));
  return R;
}
void FreeList(TList* L) {
  M2dManager->Clear_TFPointList(L, true);
  delete L;
}

}  // namespace

TEST(M2dVectorFitter, FitPointsL2PCases) {
  std::mt19937 Rng(5);
  std::uniform_real_distribution<double> U(-50, 50);
  TDynFPoints Random, Loop;
  for (int i = 0; i < 300; ++i) Random.push_back({U(Rng), U(Rng)});
  // A closed outline without symmetry (ties between equal distances would be settled by rounding).
  for (int i = 0; i <= 60; ++i) {
    const double a = 2 * Pi * (i % 60) / 60, r = 10 + 3 * std::sin(3 * a) + 0.37 * std::cos(7 * a + 0.2);
    Loop.push_back({r * std::cos(a), r * std::sin(a)});
  }
  struct Case {
    const char* Name;
    TDynFPoints Pts;
    double Tol;
  } Cases[] = {
      {"five collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 0.5},
      {"tolerance 0 keeps every bend", {{0, 0}, {1, 0}, {2, 1e-7}, {3, 0}, {4, 0}}, 0},
      {"random", Random, 10},
      {"random fine", Random, 0.5},
      {"all equal", TDynFPoints(50, TFPoint{3, 3}), 0.1},
      {"closed loop", Loop, 0.5},
  };
  for (const Case& K : Cases) {
    std::vector<bool> Keep(K.Pts.size(), false);
    Keep.front() = Keep.back() = true;
    ReferenceDP(K.Pts, 0, K.Pts.size() - 1, K.Tol * K.Tol, Keep);
    TDynFPoints Want;
    for (std::size_t i = 0; i < K.Pts.size(); ++i)
      if (Keep[i]) Want.push_back(K.Pts[i]);
    TDynFPoints Got;
    EXPECT_TRUE(VF().FitPoints_L2P(K.Pts, Got, K.Tol)) << K.Name;
    ExpectPoints(Got, Want, K.Name, 0);
    TList* In = NewList(K.Pts);
    TList* Out = NewList({{9, 9}});
    EXPECT_TRUE(VF().FitPoints_L2P(In, Out, K.Tol, true)) << K.Name;
    ExpectPoints(ListPoints(Out), Want, K.Name, 0);
    FreeList(In);
    FreeList(Out);
  }
  // The five collinear points: first and last only; the bend of 1e-7 survives tolerance 0.
  TDynFPoints Got;
  VF().FitPoints_L2P(Cases[0].Pts, Got, 0.5);
  EXPECT_EQ(Got.size(), 2u);
  VF().FitPoints_L2P(Cases[1].Pts, Got, 0);
  EXPECT_EQ(Got.size(), 5u);
}

TEST(M2dVectorFitter, FitPointsL2POwnershipAndShortInputs) {
  TList* In = NewList({{0, 0}, {5, 3}, {10, 0}});
  TList Out;
  // Without new records the output holds the input's own.
  ASSERT_TRUE(VF().FitPoints_L2P(In, &Out, 1, false));
  ASSERT_EQ(Out.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Out.Items(i), In->Items(i));
  Out.Clear();
  // One list as input and output: rebuilt from copies, nothing freed twice.
  ASSERT_TRUE(VF().FitPoints_L2P(In, In, 10, false));
  ExpectPoints(ListPoints(In), {{0, 0}, {10, 0}}, "in place");
  FreeList(In);
  // Short inputs are copied; a null list is refused.
  TList* Two = NewList({{1, 2}, {3, 4}});
  TList* Res = new TList;
  EXPECT_TRUE(VF().FitPoints_L2P(Two, Res, 100, true));
  ExpectPoints(ListPoints(Res), {{1, 2}, {3, 4}}, "two points");
  EXPECT_FALSE(VF().FitPoints_L2P(Two, nullptr, 1, true));
  EXPECT_FALSE(VF().FitPoints_L2P(nullptr, Res, 1, true));
  FreeList(Two);
  FreeList(Res);
}

TEST(M2dVectorFitter, FitPointsL2POnLongInputs) {
  // A million points of a convex arc at tolerance 0 keep every point.
  TDynFPoints Arc;
  const std::size_t n = 1000000;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = Pi * double(i) / double(n);
    Arc.push_back({1e6 * std::cos(a), 1e6 * std::sin(a)});
  }
  TDynFPoints Got;
  ASSERT_TRUE(VF().FitPoints_L2P(Arc, Got, 0));
  EXPECT_EQ(Got.size(), n);
  // A sawtooth splits one tooth off at a time: the ranges nest 20,000 deep, which they do on a
  // heap stack, not on the call stack.
  TDynFPoints Saw;
  for (std::size_t i = 0; i < 20000; ++i) Saw.push_back({double(i), i % 2 ? 1.0 : 0.0});
  ASSERT_TRUE(VF().FitPoints_L2P(Saw, Got, 0.1));
  EXPECT_EQ(Got.size(), Saw.size());
  ASSERT_TRUE(VF().FitPoints_L2P(Saw, Got, 2));
  EXPECT_EQ(Got.size(), 2u);
}

TEST(M2dVectorFitter, SimplifyListForms) {
  TList* L = NewList({{0, 0}, {1, 0.01}, {2, 0}, {3, 5}, {4, 0}});
  ASSERT_TRUE(VF().Simplify_TFPointList1(L, 0.5));
  ExpectPoints(ListPoints(L), {{0, 0}, {2, 0}, {3, 5}, {4, 0}}, "in place");
  TList Empty;
  EXPECT_FALSE(VF().Simplify_TFPointList1(&Empty, 1));
  EXPECT_FALSE(VF().Simplify_TFPointList1(nullptr, 1));
  TList* Out = new TList;
  EXPECT_TRUE(VF().Simplify_TFPointList(L, Out, 10));
  ExpectPoints(ListPoints(Out), {{0, 0}, {4, 0}}, "copy");
  EXPECT_NE(Out->Items(0), L->Items(0));
  FreeList(L);
  FreeList(Out);

  TList IntPts;
  for (TPoint P : {TPoint{0, 0}, TPoint{1, 0}, TPoint{2, 0}, TPoint{3, 7}, TPoint{4, 0}}) IntPts.Add(new TPoint(P));
  EXPECT_FALSE(VF().Simplify_TPointList(&IntPts, 1));
  std::vector<TPoint> R;
  for (int32_t i = 0; i < IntPts.Count(); ++i) R.push_back(*static_cast<TPoint*>(IntPts.Items(i)));
  EXPECT_EQ(R, (std::vector<TPoint>{{0, 0}, {2, 0}, {3, 7}, {4, 0}}));
  for (int32_t i = 0; i < IntPts.Count(); ++i) delete static_cast<TPoint*>(IntPts.Items(i));
}

// ---------------------------------------------------------------------------------------------
// Polyline variants

namespace {

using TChainFit = std::function<void(PVecPoint, PVecPoint, PVecPoint&, PVecPoint&, int32_t&, int32_t&)>;

// Runs a chain-to-chain variant; the output chain starts with one stale node it must replace.
TDynFPoints RunFit(const TDynFPoints& In, const TChainFit& Fit, int32_t* pIn = nullptr) {
  TChain Src(In);
  TChain Out({{-99, -99}});
  int32_t InNum = -1, OutNum = -1;
  Fit(Src.Head, Src.Tail, Out.Head, Out.Tail, InNum, OutNum);
  const TDynFPoints R = Out.Points();
  EXPECT_EQ(InNum, int32_t(In.size()));
  EXPECT_EQ(OutNum, int32_t(R.size()));
  if (pIn) *pIn = InNum;
  return R;
}

}  // namespace

TEST(M2dVectorFitter, DegreeFitRaisesItsTolerances) {
  auto Degree = [](double PxlTol, double DegTol) {
    return [=](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
      VF().FitPolyLines_Degree(H, T, PxlTol, DegTol, NH, NT, a, p);
    };
  };
  // Steps of 0.8: a pixel tolerance of 0.2 works as 1, so every other point is kept.
  const TDynFPoints Row{{0, 0}, {0.8, 0}, {1.6, 0}, {2.4, 0}, {3.2, 0}};
  ExpectPoints(RunFit(Row, Degree(0.2, 10)), {{0, 0}, {1.6, 0}, {3.2, 0}}, "pixel tolerance");
  // Steps of 10 turning by 0.3 degrees each: a degree tolerance of 0.1 works as 0.5, so a point
  // is output after every second turn.
  TDynFPoints Bend{{0, 0}};
  for (int i = 0; i < 6; ++i) {
    const double a = i * 0.3 * Pi / 180;
    Bend.push_back({Bend.back().X + 10 * std::cos(a), Bend.back().Y + 10 * std::sin(a)});
  }
  ExpectPoints(RunFit(Bend, Degree(1, 0.1)), {Bend[0], Bend[1], Bend[3], Bend[5], Bend[6]}, "degree tolerance");
  // Directions just either side of 0 degrees are 2 apart, not 358.
  ExpectPoints(RunFit({{0, 0}, {10, 0.17}, {20, 0}, {30, 0.17}}, Degree(1, 5)), {{0, 0}, {10, 0.17}, {30, 0.17}},
               "wrap");
}

TEST(M2dVectorFitter, LeastSquareFitCases) {
  auto LS = [](double Tol) {
    return [=](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
      VF().FitPolyLines_LeastSquare(H, T, Tol, NH, NT, a, p);
    };
  };
  // A straight run: the key moves when a point is more than the tolerance away.
  TDynFPoints Run;
  for (int i = 0; i <= 10; ++i) Run.push_back({double(i), 0});
  // (Of equal candidates between key and point, the first is kept.)
  ExpectPoints(RunFit(Run, LS(3.5)), {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {10, 0}}, "run");
  // An open chain that keeps fewer than 4 points keeps them in their order.
  ExpectPoints(RunFit(Run, LS(100)), {{0, 0}, {10, 0}}, "open, few kept");
  // A small closed loop that keeps fewer than 4 points: the first and the two far points.
  const TDynFPoints Loop{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
  ExpectPoints(RunFit(Loop, LS(100)), {{0, 0}, {4, 3}, {0, 3}}, "closed loop");
  // Tolerance 0 (or below) copies.
  ExpectPoints(RunFit(Loop, LS(0)), Loop, "copy");
  ExpectPoints(RunFit(Loop, LS(-1)), Loop, "negative");
  // Fewer than 2 points: the output is left alone and pointNum is the count.
  TChain One({{1, 1}});
  TChain Out({{5, 5}});
  int32_t a = -1, p = -1;
  VF().FitPolyLines_LeastSquare(One.Head, One.Tail, 1, Out.Head, Out.Tail, a, p);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(p, 1);
  ExpectPoints(Out.Points(), {{5, 5}}, "left alone");
}

TEST(M2dVectorFitter, SteppingAndIncreasingLengthFits) {
  TDynFPoints Run;
  for (int i = 0; i <= 20; ++i) Run.push_back({double(i), i % 3 == 0 ? 0.5 : 0});
  const TDynFPoints Plain = RunFit(Run, [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a,
                                           int32_t& p) { VF().FitPolyLines_LeastSquare(H, T, 4, NH, NT, a, p); });
  for (int32_t Steps : {-3, 0, 1}) {
    const TDynFPoints Stepped =
        RunFit(Run, [=](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
          VF().FitPolyLines_LeastSquare_SteppingTolerance(H, T, 4, NH, NT, a, p, Steps);
        });
    ExpectPoints(Stepped, Plain, "steps " + std::to_string(Steps));
  }
  const TDynFPoints Three =
      RunFit(Run, [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
        VF().FitPolyLines_LeastSquare_SteppingTolerance(H, T, 4, NH, NT, a, p, 3);
      });
  EXPECT_EQ(Three.front().X, 0);
  EXPECT_EQ(Three.back().X, 20);
  // The running sum of squared distances since the key: steps of 1 with tolerance 2 break at the
  // second point after the key (1 + 4 > 2^2), which is kept after the point between.
  TDynFPoints Line;
  for (int i = 0; i <= 6; ++i) Line.push_back({double(i), 0});
  ExpectPoints(RunFit(Line, [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
                 VF().FitPolyLines_IncreaseLength(H, T, 2, NH, NT, a, p);
               }),
               Line, "increase length");
}

TEST(M2dVectorFitter, OpheimAlwaysAdvancesAndEndsWithTheLastPoint) {
  auto Op = [](double Min, double Max) {
    return [=](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
      VF().FitPolyLines_Opheim(H, T, Min, Max, NH, NT, a, p);
    };
  };
  // Every step as long as the minimum tolerance: the direction line through the key's own
  // successor would be the key itself, and a restart from the key would never end.
  TDynFPoints Zig;
  for (int i = 0; i < 200; ++i) Zig.push_back({2.0 * i, (i % 2) * 2.0});
  const TDynFPoints R = RunFit(Zig, Op(1, 10));
  ASSERT_GE(R.size(), 2u);
  for (std::size_t i = 1; i < R.size(); ++i) EXPECT_GT(R[i].X, R[i - 1].X) << i;
  EXPECT_EQ(R.back().X, Zig.back().X);
  EXPECT_EQ(R.back().Y, Zig.back().Y);
  // A straight run: broken by the maximum distance only.
  TDynFPoints Run;
  for (int i = 0; i <= 30; ++i) Run.push_back({double(i), 0});
  ExpectPoints(RunFit(Run, Op(0.5, 10)), {{0, 0}, {10, 0}, {19, 0}, {28, 0}, {30, 0}}, "run");
  // Two points, or a tolerance of 0: copies.
  ExpectPoints(RunFit({{0, 0}, {5, 5}}, Op(1, 2)), {{0, 0}, {5, 5}}, "two points");
  ExpectPoints(RunFit(Zig, Op(0, 2)), Zig, "tolerance 0");
}

TEST(M2dVectorFitter, L2PChainForms) {
  TDynFPoints Pts{{0, 0}, {1, 0.1}, {2, 0}, {3, 3}, {4, 0}, {4, 0}};
  ExpectPoints(RunFit(Pts, [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
                 VF().FitPolyLines_L2P(H, T, 0.5, NH, NT, a, p);
               }),
               {{0, 0}, {2, 0}, {3, 3}, {4, 0}}, "chain");
  TChain Ch(Pts);
  VF().FitPolyLines_L2P(Ch.Head, Ch.Tail, 0.5);
  ExpectPoints(Ch.Points(), {{0, 0}, {2, 0}, {3, 3}, {4, 0}}, "in place");
}

TEST(M2dVectorFitter, PolygonForms) {
  TDynFPoints Poly;
  for (int i = 0; i <= 10; ++i) Poly.push_back({double(i), 0});
  int32_t o = 0, n = 0;
  TDynFPoints Copy = Poly;
  VF().FitPolygon_LeastSquare(Copy, 100, o, n);
  EXPECT_EQ(o, 11);
  EXPECT_EQ(n, 2);
  ExpectPoints(Copy, {{0, 0}, {10, 0}}, "shorter");
  TDynFPoints Out{{7, 7}};
  EXPECT_TRUE(VF().FitPolygon_LeastSquareA(Poly, Out, 100, o, n));
  ExpectPoints(Out, {{0, 0}, {10, 0}}, "into another");
  EXPECT_FALSE(VF().FitPolygon_LeastSquareA(Poly, Out, 0, o, n));
  EXPECT_EQ(Out.size(), Poly.size());
}

TEST(M2dVectorFitter, EveryThinningRuleOnHostileChains) {
  // Each rule on short, degenerate, collinear, closed and long inputs: the input is counted, the
  // output is a subsequence of the input (an open chain keeps its order), begins with the first
  // point and, except for the turn-angle rule, which ends at its last kept point, ends with the
  // last one; nothing is not a number.
  TDynFPoints Long, Collinear, Loop;
  for (int i = 0; i < 20000; ++i) Long.push_back({i * 0.7, 5 * std::sin(i / 40.0) + (i % 7) * 0.3});
  for (int i = 0; i < 30; ++i) Collinear.push_back({2.0 * i, 1.0 * i});
  Loop = CirclePoints(50, 20);
  Loop.push_back(Loop.front());
  struct Input {
    const char* Name;
    TDynFPoints Pts;
  } Inputs[] = {{"two points", {{0, 0}, {3, 4}}},
                {"all equal", TDynFPoints(40, TFPoint{1, 1})},
                {"collinear", Collinear},
                {"closed loop", Loop},
                {"long", Long}};
  struct Rule {
    const char* Name;
    TChainFit Fit;
    bool EndsAtLast;
  } Rules[] = {
      {"degree",
       [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
         VF().FitPolyLines_Degree(H, T, 1.5, 2, NH, NT, a, p);
       },
       false},
      {"least square",
       [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
         VF().FitPolyLines_LeastSquare(H, T, 1.5, NH, NT, a, p);
       },
       true},
      {"stepping",
       [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
         VF().FitPolyLines_LeastSquare_SteppingTolerance(H, T, 1.5, NH, NT, a, p, 3);
       },
       true},
      {"increase length",
       [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
         VF().FitPolyLines_IncreaseLength(H, T, 1.5, NH, NT, a, p);
       },
       true},
      {"opheim",
       [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
         VF().FitPolyLines_Opheim(H, T, 0.5, 6, NH, NT, a, p);
       },
       true},
      {"douglas-peucker",
       [](PVecPoint H, PVecPoint T, PVecPoint& NH, PVecPoint& NT, int32_t& a, int32_t& p) {
         VF().FitPolyLines_L2P(H, T, 0.5, NH, NT, a, p);
       },
       true},
  };
  for (const Rule& R : Rules)
    for (const Input& In : Inputs) {
      const std::string What = std::string(R.Name) + " / " + In.Name;
      const TDynFPoints Out = RunFit(In.Pts, R.Fit);
      ASSERT_FALSE(Out.empty()) << What;
      EXPECT_EQ(Out.front().X, In.Pts.front().X) << What;
      EXPECT_EQ(Out.front().Y, In.Pts.front().Y) << What;
      if (R.EndsAtLast) {
        EXPECT_EQ(Out.back().X, In.Pts.back().X) << What;
        EXPECT_EQ(Out.back().Y, In.Pts.back().Y) << What;
      }
      const bool Closed = std::string(In.Name) == "closed loop";
      std::size_t j = 0;
      for (const TFPoint& P : Out) {
        EXPECT_TRUE(std::isfinite(P.X) && std::isfinite(P.Y)) << What;
        if (Closed) continue;
        while (j < In.Pts.size() && (In.Pts[j].X != P.X || In.Pts[j].Y != P.Y)) ++j;
        EXPECT_LT(j, In.Pts.size()) << What << ": an output point out of order or not in the input";
      }
      EXPECT_LE(Out.size(), In.Pts.size()) << What;
    }
  // An empty chain: counted as 0; the least-squares rules leave their output alone.
  TChain Out;
  int32_t a = -1, p = -1;
  VF().FitPolyLines_Opheim(nullptr, nullptr, 1, 2, Out.Head, Out.Tail, a, p);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(Out.Head, nullptr);
}
