#include "Math2dLib/M2dEdit.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dVectorFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

TM2dEditor& ED() { return *M2dEditor; }

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double Dist(const TFPoint& A, const TFPoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

void ExpectPoint(const TFPoint& Got, const TFPoint& Want, const std::string& What, double Tol = 1e-12) {
  EXPECT_NEAR(Got.X, Want.X, Tol) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
}

// A caller's array with a guard zone after the room it declares.
struct TGuarded {
  static constexpr TFPoint Guard{-7777, 7777};
  std::vector<TFPoint> P;
  int32_t Room;
  explicit TGuarded(int32_t aRoom) : P(std::size_t(aRoom) + 64, Guard), Room(aRoom) {}
  bool GuardIntact() const {
    for (std::size_t i = std::size_t(Room); i < P.size(); ++i)
      if (P[i].X != Guard.X || P[i].Y != Guard.Y) return false;
    return true;
  }
  TDynFPoints Taken(int32_t Start, int32_t Num) const {
    return TDynFPoints(P.begin() + Start, P.begin() + Start + Num);
  }
};

bool NoRepeats(const TDynFPoints& Pts) {
  for (std::size_t i = 1; i < Pts.size(); ++i)
    if (Pts[i].X == Pts[i - 1].X && Pts[i].Y == Pts[i - 1].Y) return false;
  return true;
}

struct TBzChain {
  PBzPoint Head = nullptr, Tail = nullptr;
  TBzChain() = default;
  TBzChain(const TBzChain&) = delete;
  TBzChain& operator=(const TBzChain&) = delete;
  ~TBzChain() { M2dManager->Release_TBzPointList(Head, Tail); }
  void Add(TFPoint A, TFPoint B, TFPoint C, TFPoint D) { M2dManager->Add_TBzPointList(Head, Tail, A, B, C, D); }
};

struct TVecChain {
  PVecPoint Head = nullptr, Tail = nullptr;
  explicit TVecChain(const TDynFPoints& Pts) {
    for (const TFPoint& P : Pts) M2dManager->Add_VecPointList(Head, Tail, P.X, P.Y);
  }
  TVecChain(const TVecChain&) = delete;
  TVecChain& operator=(const TVecChain&) = delete;
  ~TVecChain() { M2dManager->Release_VecPointList(Head, Tail); }
};

struct TNurbChain {
  PNurbControlPoint Head = nullptr, Tail = nullptr;
  explicit TNurbChain(const TDynFPoints& Pts, double W = 1) {
    for (const TFPoint& P : Pts) M2dManager->Add_TNurbControlPointList(Head, Tail, P.X, P.Y, W);
  }
  TNurbChain(const TNurbChain&) = delete;
  TNurbChain& operator=(const TNurbChain&) = delete;
  ~TNurbChain() { M2dManager->Release_TNurbControlPointList(Head, Tail); }
};

// Restores the library-wide minimum segment length after a test changes it.
struct TSettingGuard {
  double Saved = M2dMinCurveSegmentLengthMil;
  ~TSettingGuard() { M2dMinCurveSegmentLengthMil = Saved; }
};

}  // namespace

TEST(M2dEditor, StartsWithTheSettingsOfItsStartupRow) {
  ASSERT_NE(M2dEditor, nullptr);
  EXPECT_EQ(ED().UnitFileName(), u"M2dEdit");
  EXPECT_EQ(ED().DataUnit(), uInch);
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 3;
  TM2dEditor* Again = TM2dEditor::Create();  // construction resets the setting
  EXPECT_EQ(Again, M2dEditor);
  EXPECT_EQ(ED().MinCurveSegmentLengthMil(), 1.0);
  Again->Free();
}

TEST(M2dEditor, MinCurveSegmentLengthIsKeptWithinItsRange) {
  TSettingGuard G;
  struct Case {
    double In, Want;
  } Cases[] = {{0.1, 0.5}, {7, 5}, {5, 5}, {4.99, 4.99}, {0.5, 0.5}, {2, 2}, {-1, 0.5}, {NaN, 0.5}};
  for (const Case& C : Cases) {
    ED().SetMinCurveSegmentLengthMil(C.In);
    EXPECT_EQ(ED().MinCurveSegmentLengthMil(), C.Want) << C.In;
    EXPECT_EQ(M2dMinCurveSegmentLengthMil, C.Want) << C.In;
  }
}

// ---------------------------------------------------------------------------------------------
// Point evaluators

TEST(M2dEditor, PointEvaluators) {
  const TFPoint A{0, 0}, B{0, 1}, C{1, 1}, D{1, 0};
  struct Case {
    const char* Name;
    TFPoint Got, Want;
  } Cases[] = {
      {"cubic at 0.5", ED().GetBezierCurvePoint_Cubic(A, B, C, D, 0.5), {0.5, 0.75}},
      {"cubic at 0", ED().GetBezierCurvePoint_Cubic(A, B, C, D, 0), A},
      {"cubic at 1", ED().GetBezierCurvePoint_Cubic(A, B, C, D, 1), D},
      {"cubic at 1.5", ED().GetBezierCurvePoint_Cubic(A, B, C, D, 1.5), A},
      {"cubic at -0.5", ED().GetBezierCurvePoint_Cubic(A, B, C, D, -0.5), A},
      {"cubic at NaN", ED().GetBezierCurvePoint_Cubic(A, B, C, D, NaN), A},
      {"quadratic at 0.5", ED().GetBezierCurvePoint_Quadratic(A, B, C, D, 0.5), {0.25, 0.75}},
      {"quadratic at 1.5", ED().GetBezierCurvePoint_Quadratic(A, B, C, D, 1.5), A},
      {"linear at 0.25", ED().GetBezierCurvePoint_Linear(A, C, B, D, 0.25), {0.25, 0.25}},
      {"dispatch cubic", ED().GetBezierCurvePoint(A, B, C, D, 0.5, btCubic), {0.5, 0.75}},
      {"dispatch quadratic", ED().GetBezierCurvePoint(A, B, C, D, 0.5, btQuadratic), {0.25, 0.75}},
      {"dispatch linear", ED().GetBezierCurvePoint(A, B, C, D, 0.5, btLinear), {0, 0.5}},
      {"b-spline at 0.5", ED().GetBSplinePoint(A, B, C, 0.5), {0.25, 0.75}},
      {"b-spline extrapolates at 1.5", ED().GetBSplinePoint(A, B, C, 1.5), {2.25, 0.75}},
      {"b-spline, ends the same", ED().GetBSplinePoint(C, B, C, 0.5), C},
      // A cubic loop whose ends meet is still a curve.
      {"cubic loop", ED().GetBezierCurvePoint_Cubic(A, {-4, 4}, {4, 4}, A, 0.5), {0, 3}},
  };
  for (const Case& K : Cases) ExpectPoint(K.Got, K.Want, K.Name);
}

// ---------------------------------------------------------------------------------------------
// One segment

TEST(M2dEditor, SampleCountsFollowTheStepRule) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  // Straight cubics along x in mil: n = Round(length / step), halves to even, at least 2.
  struct Case {
    double Length;
    const double* pMin;
    int32_t Samples;
  };
  const double Small = 0.5, Large = 2;
  const Case Cases[] = {{10, nullptr, 11}, {2.5, nullptr, 3}, {3.5, nullptr, 5}, {0.3, nullptr, 3},
                        {10, &Small, 11},  {10, &Large, 6},  {1000, nullptr, 1001}};
  for (const Case& K : Cases) {
    TGuarded Out(2000);
    int32_t Num = -1;
    const double L = K.Length;
    EXPECT_TRUE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {L / 3, 0}, {2 * L / 3, 0}, {L, 0}, uMil, Out.P.data(),
                                                    5, Num, K.pMin, btCubic, false, Out.Room))
        << L;
    EXPECT_EQ(Num, K.Samples) << L;
    ExpectPoint(Out.P[5], {0, 0}, "first");
    ExpectPoint(Out.P[std::size_t(4 + Num)], {L, 0}, "last");
    EXPECT_TRUE(Out.GuardIntact());
  }
  // The same in inch: the step is 1 mil = 0.001 inch.
  TGuarded Out(100);
  int32_t Num = 0;
  ED().Convert_BzCurveToTConstFPoints({0, 0}, {0.01, 0}, {0.02, 0}, {0.03, 0}, uInch, Out.P.data(), 0, Num, nullptr,
                                      btCubic, false, Out.Room);
  EXPECT_EQ(Num, 31);
}

TEST(M2dEditor, SegmentsWhoseEndsMeet) {
  // All four points the same: one point and false.
  TGuarded Out(100);
  int32_t Num = -1;
  EXPECT_FALSE(ED().Convert_BzCurveToTConstFPoints({3, 3}, {3, 3}, {3, 3}, {3, 3}, uMil, Out.P.data(), 0, Num,
                                                   nullptr, btCubic, false, Out.Room));
  EXPECT_EQ(Num, 1);
  ExpectPoint(Out.P[0], {3, 3}, "degenerate");
  // A loop whose ends meet is sampled along its control polygon (10 + 12 + 10 = 32 mil).
  EXPECT_TRUE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {-6, 8}, {6, 8}, {0, 0}, uMil, Out.P.data(), 0, Num,
                                                  nullptr, btCubic, false, Out.Room));
  EXPECT_EQ(Num, 33);
  ExpectPoint(Out.P[0], {0, 0}, "loop start");
  ExpectPoint(Out.P[16], {0, 6}, "loop middle");
  ExpectPoint(Out.P[32], {0, 0}, "loop end");
  // Quadratic and linear segments are measured to the end they really have.
  EXPECT_TRUE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {5, 0}, {10, 0}, {0, 0}, uMil, Out.P.data(), 0, Num,
                                                  nullptr, btQuadratic, false, Out.Room));
  EXPECT_EQ(Num, 11);
  ExpectPoint(Out.P[10], {10, 0}, "quadratic end");
  EXPECT_TRUE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {10, 0}, {99, 99}, {0.3, 0}, uMil, Out.P.data(), 0, Num,
                                                  nullptr, btLinear, false, Out.Room));
  EXPECT_EQ(Num, 11);
  ExpectPoint(Out.P[10], {10, 0}, "linear end");
}

TEST(M2dEditor, OutputNeverPassesTheRoomGiven) {
  TGuarded Out(20);
  int32_t Num = -1;
  // 101 samples do not fit in 20: nothing, false.
  EXPECT_FALSE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {30, 0}, {60, 0}, {100, 0}, uMil, Out.P.data(), 0, Num,
                                                   nullptr, btCubic, false, Out.Room));
  EXPECT_EQ(Num, 0);
  EXPECT_TRUE(Out.GuardIntact());
  // 11 samples fit from index 9, not from index 10.
  EXPECT_TRUE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {3, 0}, {6, 0}, {10, 0}, uMil, Out.P.data(), 9, Num,
                                                  nullptr, btCubic, false, Out.Room));
  EXPECT_EQ(Num, 11);
  EXPECT_FALSE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {3, 0}, {6, 0}, {10, 0}, uMil, Out.P.data(), 10, Num,
                                                   nullptr, btCubic, false, Out.Room));
  EXPECT_EQ(Num, 0);
  EXPECT_FALSE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {3, 0}, {6, 0}, {10, 0}, uMil, Out.P.data(), -1, Num,
                                                   nullptr, btCubic, false, Out.Room));
  // A length beyond any count, and a point that is not a number.
  EXPECT_FALSE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {1e300, 0}, {-1e300, 0}, {1, 0}, uMil, Out.P.data(), 0,
                                                   Num, nullptr, btCubic, false, Out.Room));
  EXPECT_FALSE(ED().Convert_BzCurveToTConstFPoints({0, 0}, {NaN, 0}, {1, 0}, {2, 0}, uMil, Out.P.data(), 0, Num,
                                                   nullptr, btCubic, false, Out.Room));
  EXPECT_EQ(Num, 0);
  EXPECT_TRUE(Out.GuardIntact());
}

TEST(M2dEditor, BSplinePiece) {
  TGuarded Out(100);
  int32_t Num = -1;
  EXPECT_TRUE(ED().Convert_BSplineToTConstFPoints({0, 0}, {5, 0}, {10, 0}, uMil, Out.P.data(), 0, Num, nullptr, false,
                                                  Out.Room));
  EXPECT_EQ(Num, 11);
  ExpectPoint(Out.P[10], {10, 0}, "end");
  // A piece whose ends meet runs out and back along one line: its one point, false.
  EXPECT_FALSE(ED().Convert_BSplineToTConstFPoints({1, 1}, {5, 0}, {1, 1}, uMil, Out.P.data(), 0, Num, nullptr, false,
                                                   Out.Room));
  EXPECT_EQ(Num, 1);
}

// ---------------------------------------------------------------------------------------------
// Chains

TEST(M2dEditor, BezierChains) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  // Two straight segments in mil: 11 samples each, the shared joint once after the light
  // simplification.
  TBzChain Ch;
  Ch.Add({0, 0}, {3, 0}, {7, 0}, {10, 0});
  Ch.Add({10, 0}, {10, 3}, {10, 7}, {10, 10});
  TGuarded Out(100);
  int32_t Num = -1;
  ASSERT_TRUE(ED().Convert_BzCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 2, Num, false, nullptr,
                                                   btCubic, Out.Room));
  EXPECT_EQ(Num, 21);
  const TDynFPoints R = Out.Taken(2, Num);
  EXPECT_TRUE(NoRepeats(R));
  ExpectPoint(R.front(), {0, 0}, "start");
  ExpectPoint(R.back(), {10, 10}, "end");
  // Closed: the start once more at the end; a chain that already ends at its start gets nothing.
  ASSERT_TRUE(ED().Convert_BzCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, true, nullptr,
                                                   btCubic, Out.Room));
  EXPECT_EQ(Num, 22);
  ExpectPoint(Out.P[21], {0, 0}, "closing point");
  Ch.Add({10, 10}, {7, 7}, {3, 3}, {0, 0});
  int32_t Closed = 0, Open = 0;
  ASSERT_TRUE(ED().Convert_BzCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Closed, true, nullptr,
                                                   btCubic, Out.Room));
  ASSERT_TRUE(ED().Convert_BzCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Open, false, nullptr,
                                                   btCubic, Out.Room));
  EXPECT_EQ(Closed, Open);
  EXPECT_FALSE(ED().Convert_BzCurvesToTConstFPoints(nullptr, nullptr, uMil, Out.P.data(), 0, Num, false, nullptr,
                                                    btCubic, Out.Room));
  EXPECT_EQ(Num, 0);
}

TEST(M2dEditor, ChainWalksStopAtTheTail) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  TBzChain Ch;
  Ch.Add({0, 0}, {3, 0}, {7, 0}, {10, 0});
  Ch.Add({10, 0}, {10, 3}, {10, 7}, {10, 10});
  Ch.Tail->next = Ch.Head;  // corrupted into a cycle
  TGuarded Out(100);
  int32_t Num = -1;
  EXPECT_TRUE(ED().Convert_BzCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, false, nullptr,
                                                   btCubic, Out.Room));
  EXPECT_EQ(Num, 21);
  Ch.Tail->next = nullptr;
  // A tail given before the chain's end: the walk ends there.
  EXPECT_TRUE(ED().Convert_BzCurvesToTConstFPoints(Ch.Head, Ch.Head, uMil, Out.P.data(), 0, Num, false, nullptr,
                                                   btCubic, Out.Room));
  EXPECT_EQ(Num, 11);
}

TEST(M2dEditor, BSplineChains) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  TGuarded Out(1000);
  int32_t Num = -1;
  // Two control points: false, nothing written.
  TVecChain Two({{0, 0}, {10, 0}});
  EXPECT_FALSE(ED().Convert_BSplinesToTConstFPoints(Two.Head, Two.Tail, uMil, Out.P.data(), 0, Num, false, nullptr,
                                                    Out.Room));
  EXPECT_EQ(Num, 0);
  EXPECT_EQ(Out.P[0].X, TGuarded::Guard.X);
  // Open: from the first control point to the last, through the middles of the inner legs.
  const TDynFPoints Ctrl{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  TVecChain Ch(Ctrl);
  ASSERT_TRUE(ED().Convert_BSplinesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, false, nullptr,
                                                   Out.Room));
  TDynFPoints R = Out.Taken(0, Num);
  ExpectPoint(R.front(), {0, 0}, "open start");
  ExpectPoint(R.back(), {0, 20}, "open end");
  EXPECT_NE(std::find_if(R.begin(), R.end(), [](const TFPoint& P) { return Dist(P, {20, 10}) < 1e-9; }), R.end());
  EXPECT_TRUE(NoRepeats(R));
  // Closed: around from the middle of the first leg back to it.
  ASSERT_TRUE(ED().Convert_BSplinesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, true, nullptr,
                                                   Out.Room));
  R = Out.Taken(0, Num);
  ExpectPoint(R.front(), {10, 0}, "closed start");
  ExpectPoint(R.back(), {10, 0}, "closed end");
  for (const TFPoint& P : R) EXPECT_TRUE(P.X >= 0 && P.X <= 20 && P.Y >= 0 && P.Y <= 20);
}

// ---------------------------------------------------------------------------------------------
// NURBS

TEST(M2dEditor, OpenNurbsOfOrderThreeIsTheQuadraticBezier) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  const TFPoint P0{0, 0}, P1{30, 40}, P2{60, 0};
  TNurbChain Ch({P0, P1, P2});
  TGuarded Out(1000);
  int32_t Num = -1;
  ASSERT_TRUE(ED().Convert_NurbCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, false, false,
                                                     nullptr, 3, Out.Room));
  ASSERT_GT(Num, 40);
  const TDynFPoints R = Out.Taken(0, Num);
  ExpectPoint(R.front(), P0, "start");
  ExpectPoint(R.back(), P2, "end");
  // Every sample is the quadratic Bezier at the parameter its x gives (x = 60 t).
  for (const TFPoint& Q : R) {
    const double t = Q.X / 60;
    EXPECT_NEAR(Q.Y, 2 * t * (1 - t) * 40, 1e-9);
  }
}

TEST(M2dEditor, NurbsKeepsSamplesAtTheOriginAndOnKnots) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  // Order 2 is the control polygon itself; the middle control point is the origin and falls on
  // the interior knot.
  TNurbChain Ch({{-10, 0}, {0, 0}, {0, 10}});
  TGuarded Out(1000);
  int32_t Num = -1;
  ASSERT_TRUE(ED().Convert_NurbCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, false, false,
                                                     nullptr, 2, Out.Room));
  const TDynFPoints R = Out.Taken(0, Num);
  EXPECT_EQ(Num, 21);
  EXPECT_NE(std::find_if(R.begin(), R.end(), [](const TFPoint& P) { return P.X == 0 && P.Y == 0; }), R.end());
  EXPECT_TRUE(NoRepeats(R));
}

TEST(M2dEditor, NurbsIsSampledSpanBySpan) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  // 50 control points 10 mil apart in a zigzag: every span gets its own samples, so no step of
  // the result is much longer than a few mil.
  TDynFPoints Ctrl;
  for (int i = 0; i < 50; ++i) Ctrl.push_back({i * 8.0, (i % 2) * 6.0});
  TNurbChain Ch(Ctrl);
  std::vector<TFPoint> Big(100000);
  int32_t Num = -1;
  ASSERT_TRUE(ED().Convert_NurbCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Big.data(), 0, Num, false, false, nullptr,
                                                     3, int32_t(Big.size())));
  ASSERT_GT(Num, 48 * 2);
  double Longest = 0;
  for (int32_t i = 1; i < Num; ++i) Longest = std::max(Longest, Dist(Big[std::size_t(i)], Big[std::size_t(i - 1)]));
  EXPECT_LT(Longest, 5);
  ExpectPoint(Big[std::size_t(Num - 1)], Ctrl.back(), "end");
}

TEST(M2dEditor, NurbsChecksItsOrderAndForms) {
  TNurbChain Ch({{0, 0}, {10, 10}, {20, 0}});
  TGuarded Out(1000);
  int32_t Num = -1;
  for (int32_t K : {0, -1, 4, 1000})
    EXPECT_FALSE(ED().Convert_NurbCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, false, false,
                                                        nullptr, K, Out.Room))
        << K;
  EXPECT_EQ(Num, 0);
  // Closed (not smooth): 4 entries, so order 4 is allowed; the first entry is the head.
  ASSERT_TRUE(ED().Convert_NurbCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, true, false,
                                                     nullptr, 4, Out.Room));
  ExpectPoint(Out.P[0], {0, 0}, "closed start");
  ExpectPoint(Out.P[std::size_t(Num - 1)], {0, 0}, "closed end");
  // Closed and smooth: from the middle of the tail and head legs, the first entry equal to the
  // second before the light simplification.
  ASSERT_TRUE(ED().Convert_NurbCurvesToTConstFPoints(Ch.Head, Ch.Tail, uMil, Out.P.data(), 0, Num, true, true,
                                                     nullptr, 3, Out.Room));
  ExpectPoint(Out.P[std::size_t(Num - 1)], {10, 0}, "smooth end");
  // Weights that are all 0 give no sample between the ends, and no point that is not a number.
  TNurbChain Zero({{0, 0}, {10, 10}, {20, 0}}, 0);
  EXPECT_FALSE(ED().Convert_NurbCurvesToTConstFPoints(Zero.Head, Zero.Tail, uMil, Out.P.data(), 0, Num, false, false,
                                                      nullptr, 3, Out.Room));
  for (int32_t i = 0; i < Num; ++i) EXPECT_TRUE(std::isfinite(Out.P[std::size_t(i)].X));
  TNurbChain Two({{0, 0}, {1, 1}});
  EXPECT_FALSE(ED().Convert_NurbCurvesToTConstFPoints(Two.Head, Two.Tail, uMil, Out.P.data(), 0, Num, false, false,
                                                      nullptr, 2, Out.Room));
}
