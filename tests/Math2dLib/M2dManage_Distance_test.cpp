#include "Math2dLib/M2dManage.h"

#include "Math2dLib/M2dQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TM2dManager& M() { return *M2dManager; }

void ExpectPoint(const TFPoint& Got, const TFPoint& Want, const std::string& What, double Tol = 1e-12) {
  EXPECT_NEAR(Got.X, Want.X, Tol) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
}

// The points of a linked list, released afterwards.
std::vector<TFPoint> TakeAll(PVecPoint& Head, PVecPoint& Tail) {
  std::vector<TFPoint> R;
  for (PVecPoint N = Head; N; N = N->next) R.push_back(N->XY);
  M().Release_VecPointList(Head, Tail);
  return R;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Offsets

TEST(M2dManagerOffsets, VectorMoveAlongFollowsTheSegmentsDirection) {
  struct Case {
    TFPoint S, E, O;
    double L;
    TFPoint Want;
  };
  const Case Cases[] = {
      {{0, 0}, {3, 4}, {1, 1}, 10, {7, 9}},       // oblique: moveL / |E - S| * (E - S)
      {{0, 0}, {3, 4}, {1, 1}, -5, {-2, -3}},     // backwards
      {{0, 5}, {10, 5}, {1, 1}, 2, {3, 1}},       // horizontal, rightwards: X only
      {{10, 5}, {0, 5}, {1, 1}, 2, {-1, 1}},      // horizontal, leftwards
      {{2, 0}, {2, -9}, {1, 1}, 2, {1, -1}},      // vertical, downwards: Y only
      {{2, 0}, {2, 9}, {1, 1}, 2, {1, 3}},        // vertical, upwards
      {{4, 4}, {4, 4}, {1, 1}, 2, {1, 1}},        // no direction: unmoved
      {{0, 0}, {3, 4}, {1, 1}, 1e-9, {1, 1}},     // no distance (within tolerance): unmoved
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    ExpectPoint(M().VectorMoveAlong(C.S, C.E, C.O, C.L), C.Want, "case " + std::to_string(i));
  }
  EXPECT_EQ(M().VectorMoveAlong(TPoint{0, 0}, TPoint{3, 4}, TPoint{0, 0}, 2.5), (TPoint{2, 2}));  // 1.5, 2: rounded
  ExpectPoint(M().VectorMoveAlong01({1, 1}, {0, -7}, 3), {1, -2}, "01");
}

TEST(M2dManagerOffsets, LineShiftMovesBothEndsAcrossTheSegment) {
  TFPoint S{0, 0}, E{10, 0};
  M().LineShift(S, E, 2);  // positive: to the right of S -> E
  ExpectPoint(S, {0, -2}, "right start");
  ExpectPoint(E, {10, -2}, "right end");
  S = {0, 0};
  E = {0, 10};
  M().LineShift(S, E, -3);  // negative: to the left
  ExpectPoint(S, {-3, 0}, "left start");
  ExpectPoint(E, {-3, 10}, "left end");
  // A segment of no length has no side: it stays put (not shifted along a stand-in diagonal).
  S = E = {4, 4};
  M().LineShift(S, E, 5);
  EXPECT_TRUE(S.X == 4 && S.Y == 4 && E.X == 4 && E.Y == 4);
}

TEST(M2dManagerOffsets, SidePointsLieBesideTheSegment) {
  TFPoint Mid, Side;
  M().LineSidePoint({0, 0}, {10, 0}, 3, Mid, Side);  // left of S -> E
  ExpectPoint(Mid, {5, 0}, "mid");
  ExpectPoint(Side, {5, 3}, "side");
  M().LineSidePoint({10, 10}, {0, 0}, std::sqrt(2.0), Mid, Side);
  ExpectPoint(Side, {6, 4}, "oblique side");
  M().LineSidePoint({2, 2}, {2, 2}, 3, Mid, Side);
  ExpectPoint(Side, {2, 2}, "no length: the middle");
  TPoint IMid, ISide;
  M().LineSidePoint(TPoint{0, 0}, TPoint{5, 0}, 1.5, IMid, ISide);  // 2.5, 1.5: halves to even
  EXPECT_EQ(IMid, (TPoint{2, 0}));
  EXPECT_EQ(ISide, (TPoint{2, 2}));

  ExpectPoint(M().LineSidePoint0(TFPoint{0, 0}, TFPoint{10, 0}, 2, TFPoint{3, 4}), {5, -2}, "|A - S| along, then right");
  ExpectPoint(M().LineSidePoint0(TFPoint{0, 0}, TFPoint{0, 10}, -1, TFPoint{0, 2}), {-1, 2}, "negative: left");
  ExpectPoint(M().LineSidePoint0(TFPoint{1, 1}, TFPoint{1, 1}, 2, TFPoint{3, 4}), {3, 4}, "no length: A");
  EXPECT_EQ(M().LineSidePoint0(TPoint{0, 0}, TPoint{10, 0}, 2.5, TPoint{3, 4}), (TPoint{5, -2}));
}

TEST(M2dManagerOffsets, StepResamplingSpacesPointsEvenlyAlongThePath) {
  struct Case {
    TDynFPoints Line;
    double Step;
    std::vector<TFPoint> Want;
  };
  const Case Cases[] = {
      {{{0, 0}, {10, 0}}, 3, {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {10, 0}}},
      {{{0, 0}, {9, 0}}, 3, {{0, 0}, {3, 0}, {6, 0}, {9, 0}}},                  // ends on a step: once
      {{{0, 0}, {2, 0}, {2, 10}}, 3, {{0, 0}, {2, 1}, {2, 4}, {2, 7}, {2, 10}}},  // round a corner
      {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}, 1.5, {{0, 0}, {1, 0.5}, {2, 1}, {2, 2}}},
      {{{0, 0}, {0, 0}, {0, 0}}, 1, {{0, 0}, {0, 0}}},                            // all equal
      {{{0, 0}, {10, 0}}, 100, {{0, 0}, {10, 0}}},                                 // longer than the line
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    PVecPoint H = nullptr, T = nullptr;
    EXPECT_TRUE(M().GetStepMovePointList(C.Line, C.Step, H, T)) << "case " << i;
    const std::vector<TFPoint> Got = TakeAll(H, T);
    ASSERT_EQ(Got.size(), C.Want.size()) << "case " << i;
    for (size_t k = 0; k < Got.size(); ++k) ExpectPoint(Got[k], C.Want[k], "case " + std::to_string(i));
  }

  // A long zigzag: every consecutive pair of points is one step apart along the path.
  TDynFPoints Zig;
  std::mt19937 Rng(5);
  std::uniform_real_distribution<double> U(0.1, 7);
  double x = 0, Length = 0;
  for (int k = 0; k < 200; ++k) {
    Zig.push_back({x, k % 2 ? 3.0 : 0.0});
    x += U(Rng);
  }
  for (size_t k = 1; k < Zig.size(); ++k) Length += std::hypot(Zig[k].X - Zig[k - 1].X, Zig[k].Y - Zig[k - 1].Y);
  PVecPoint H = nullptr, T = nullptr;
  ASSERT_TRUE(M().GetStepMovePointList(Zig, 0.7, H, T));
  const std::vector<TFPoint> Got = TakeAll(H, T);
  EXPECT_EQ(Got.size(), size_t(std::floor(Length / 0.7)) + 2 - (std::fmod(Length, 0.7) == 0));
  // Every point but the last lies 0.7 * k along the path: check the straight-line spacing within
  // each zig (which is exact where no corner lies between two points).
  size_t Exact = 0;
  for (size_t k = 1; k + 1 < Got.size(); ++k)
    if (std::fabs(std::hypot(Got[k].X - Got[k - 1].X, Got[k].Y - Got[k - 1].Y) - 0.7) < 1e-9) ++Exact;
  EXPECT_GT(Exact, Got.size() / 2);
}

TEST(M2dManagerOffsets, StepResamplingRefusesStepsThatCannotAdvance) {
  const TDynFPoints Line = {{0, 0}, {10, 0}};
  PVecPoint H = nullptr, T = nullptr;
  M().Add_VecPointList(H, T, 99, 99);  // whatever the list held is released
  for (const double Step : {1e-8, 1e-9, 0.0, -1.0, NaN}) {
    EXPECT_FALSE(M().GetStepMovePointList(Line, Step, H, T)) << Step;
    EXPECT_EQ(H, nullptr) << Step;
    EXPECT_EQ(T, nullptr) << Step;
  }
  EXPECT_FALSE(M().GetStepMovePointList({{1, 1}}, 1, H, T));
  EXPECT_EQ(H, nullptr);
  // Where the step is below the coordinates' resolution the walk cannot move; it ends instead of
  // adding the same point for ever.
  ASSERT_TRUE(M().GetStepMovePointList({{1e20, 0}, {2e20, 0}}, 1e-6, H, T));
  const std::vector<TFPoint> Got = TakeAll(H, T);
  ASSERT_EQ(Got.size(), 2u);
  EXPECT_EQ(Got[1].X, 2e20);
}

// ---------------------------------------------------------------------------------------------
// Distances

TEST(M2dManagerDistances, SegmentToSegment) {
  struct Case {
    TFPoint S1, E1, S2, E2;
    double D;
    TFPoint A, B;
  };
  const Case Cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 0, {5, 5}, {5, 5}},     // crossing: both at the crossing
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, 0, {5, 0}, {5, 0}},        // touching
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, 5, {0, 0}, {0, 5}},       // parallel: start 1 first
      {{0, 0}, {10, 0}, {13, 4}, {13, 10}, 5, {10, 0}, {13, 4}},   // end 1 first, start 2 ties
      {{0, 0}, {10, 0}, {4, 3}, {6, 9}, 3, {4, 0}, {4, 3}},        // start 2 onto segment 1
      {{0, 0}, {0, 0}, {3, -4}, {3, 4}, 3, {0, 0}, {3, 0}},        // segment 1 a single point
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    double xa, ya, xb, yb;
    EXPECT_NEAR(M().DistanceL2L(C.S1.X, C.S1.Y, C.E1.X, C.E1.Y, C.S2.X, C.S2.Y, C.E2.X, C.E2.Y, xa, ya, xb, yb), C.D,
                1e-12)
        << "case " << i;
    ExpectPoint({xa, ya}, C.A, "case " + std::to_string(i) + " on 1");
    ExpectPoint({xb, yb}, C.B, "case " + std::to_string(i) + " on 2");
  }
}

TEST(M2dManagerDistances, PointAndSegmentToPolygon) {
  const TDynFPoints Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const TDynFPoints Before = Square;
  struct Case {
    TFPoint P;
    double D;
    TFPoint At;
  };
  const Case Cases[] = {
      {{5, 5}, 5, {5, 0}},     // every edge ties: the first wins
      {{-1, 5}, 1, {0, 5}},    // the closing edge counts
      {{12, 12}, std::sqrt(8.0), {10, 10}},
      {{3, 0}, 0, {3, 0}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    double D = -1;
    TFPoint At{};
    EXPECT_TRUE(M().DistanceP2Polygon(Cases[i].P, Square, D, &At)) << "case " << i;
    EXPECT_NEAR(D, Cases[i].D, 1e-12) << "case " << i;
    ExpectPoint(At, Cases[i].At, "case " + std::to_string(i));
  }
  EXPECT_EQ(Square.size(), Before.size());

  // A closed copy (last = first) measures the same and adds no edge of its own.
  TDynFPoints Closed = Square;
  Closed.push_back(Square[0]);
  double D = -1;
  EXPECT_TRUE(M().DistanceP2Polygon({-1, 5}, Closed, D));
  EXPECT_DOUBLE_EQ(D, 1);
  EXPECT_TRUE(M().DistanceP2Polygon({4, 7}, {{1, 3}}, D));  // one vertex: the distance to it
  EXPECT_DOUBLE_EQ(D, 5);
  EXPECT_FALSE(M().DistanceP2Polygon({4, 7}, {}, D));
  EXPECT_EQ(D, 2147483647.0);

  TFPoint OnLine{}, OnPolygon{};
  EXPECT_TRUE(M().DistanceL2Polygon({-5, 5}, {5, 5}, Square, D, &OnLine, &OnPolygon));
  EXPECT_EQ(D, 0);  // crossing the closing edge
  ExpectPoint(OnLine, {0, 5}, "crossing on the line");
  ExpectPoint(OnPolygon, {0, 5}, "crossing on the polygon");
  EXPECT_TRUE(M().DistanceL2Polygon({12, 20}, {20, 12}, Square, D, &OnLine, &OnPolygon));
  EXPECT_NEAR(D, std::sqrt(2.0) * 6, 1e-12);
  ExpectPoint(OnPolygon, {10, 10}, "corner");
  EXPECT_TRUE(M().DistanceL2Polygon({0, 5}, {10, 5}, {{5, 8}}, D, &OnLine, &OnPolygon));
  EXPECT_DOUBLE_EQ(D, 3);
  ExpectPoint(OnLine, {5, 5}, "one vertex: its touch point on the line");
  ExpectPoint(OnPolygon, {5, 8}, "one vertex");
  EXPECT_FALSE(M().DistanceL2Polygon({0, 5}, {10, 5}, {}, D));
  EXPECT_EQ(D, 2147483647.0);
}
