/*
 * Exercises the queryer's polygon, arc and centroid queries and the manager's arc clipping,
 * point-to-arc distance and line-arc list conversion. Inputs come from the helpers at the top: a
 * 10 by 10 square, a point list that owns heap copies, and an arc flattened through the shape
 * decoder. Results are checked against hand-worked numbers or, for random arcs, against the
 * flattened vertices. Some tests write into the global M2dTempFPoints scratch array and reset it
 * to zeros before they finish, because later tests rely on it being zeroed.
 */
#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dShapeDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

// Shorthand for the global queryer instance that the library sets up before these tests run.
TM2dQueryer& Q() { return *M2dQueryer; }

// The square runs counter-clockwise from the origin and is left open, with no repeated first
// point. Several tests share it.
const TDynFPoints Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Wraps a TList of heap TFPoint copies, so a test can pass the list form of a point set and have
// the points released when the wrapper leaves scope.
struct TPtList {
  TList L;
  explicit TPtList(const TDynFPoints& P) {
    for (const TFPoint& X : P) L.Add(new TFPoint(X));
  }
  // Passing true releases the points as well as emptying the list, which matches the new calls in
  // the constructor.
  ~TPtList() { M2dManager->Clear_TFPointList(&L, true); }
};

// Compares each coordinate within Tol and tags any failure with What, so a failing table case can
// be told apart.
void ExpectPoint(const TFPoint& Got, const TFPoint& Want, const std::string& What, double Tol = 1e-9) {
  EXPECT_NEAR(Got.X, Want.X, Tol) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
}

// Flattens the arc into a TList, copies each vertex out by value and clears the list. Callers get
// a plain vector and own no heap points.
std::vector<TFPoint> Flattened(const TFPoint& C, const TFPoint& S, const TFPoint& E, TRotateOrient O) {
  TList L;
  M2dShapeDecoder->ArcToPolyLine_TFPointList(C, S, E, O, &L);
  std::vector<TFPoint> P;
  for (int32_t i = 0; i < L.Count(); ++i) P.push_back(*static_cast<TFPoint*>(L.Items(i)));
  M2dManager->Clear_TFPointList(&L, true);
  return P;
}

// The arguments are left, top, right, bottom in that order. Callers choose the Y order of Top and
// Bottom to suit the function under test.
TFRect R4(double L, double T, double R, double B) {
  TFRect X;
  X.Left = L;
  X.Top = T;
  X.Right = R;
  X.Bottom = B;
  return X;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Thick lines against polygons and rectangles

TEST(M2dQueryerPolygon, ThickLineMeetsAPolygonByItsCentreLine) {
  struct Case {
    std::string Name;
    TFPoint S, E;
    double W;
    bool Want;
  } Cases[] = {
      {"crosses an edge", {-5, 5}, {5, 5}, 0, true},
      {"wholly inside", {2, 2}, {3, 3}, 0, true},
      {"crosses the closing edge", {-1, 5}, {1, 5}, 0, true},
      {"far away", {20, 20}, {30, 30}, 100, false},
      {"near, thick, but its centre line misses", {-1, -5}, {-1, 15}, 4, false},
      {"touches a corner", {10, 10}, {20, 20}, 0, true},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(Q().Connected_ThickLine2Polygon(C.S, C.E, C.W, Square), C.Want) << C.Name;
    EXPECT_EQ(Q().Intersected_LineRect(C.S, C.E, {5, 5}, 5, 5, C.W), C.Want) << C.Name;
  }
  EXPECT_FALSE(Q().Connected_ThickLine2Polygon({-5, 5}, {5, 5}, 0, {{0, 0}, {10, 0}}));  // fewer than three
  const TFRect Away = R4(100, 110, 110, 100);
  // The line does cross Square, yet a given extent far from the line makes the answer false, so
  // the extent is what decides here.
  EXPECT_FALSE(Q().Connected_ThickLine2Polygon({-5, 5}, {5, 5}, 0, Square, &Away));  // the extent given
}

// ---------------------------------------------------------------------------------------------
// Centroids

TEST(M2dQueryerPolygon, MassCentreIsTheSameInEitherOrientation) {
  // Worked L shape: a 4 by 1 bar (area 4, centre (2,0.5)) plus a 1 by 2 column (area 2, centre
  // (0.5,2)) gives ((8+1)/6, (2+4)/6) = (1.5, 1). The far triangle's centroid sits at 1e8+1,
  // checked to 1e-7 so that precision far from the origin is tested.
  struct Case {
    std::string Name;
    TDynFPoints P;
    bool Ok;
    TFPoint Want;
  } Cases[] = {
      {"square", Square, true, {5, 5}},
      {"square clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, {5, 5}},
      {"closed", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, {5, 5}},
      {"triangle far away", {{1e8, 1e8}, {1e8 + 3, 1e8}, {1e8, 1e8 + 3}}, true, {1e8 + 1, 1e8 + 1}},
      {"L shape", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, true, {(4 * 2 + 2 * 0.5) / 6, (4 * 0.5 + 2 * 2) / 6}},
      {"two points", {{0, 0}, {1, 1}}, false, {0, 0}},
      {"two points closed", {{0, 0}, {1, 1}, {0, 0}}, false, {0, 0}},
      {"no area", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false, {0, 0}},
  };
  for (const Case& C : Cases) {
    TPtList L(C.P);
    // Both outputs start at -1, so the expected (0,0) on failure shows the function writes zeros
    // rather than leaving its outputs alone.
    double X = -1, Y = -1;
    EXPECT_EQ(Q().Get_MassCenter_TFPointList(&L.L, X, Y), C.Ok) << C.Name;
    ExpectPoint({X, Y}, C.Want, C.Name, 1e-7);
    // Builds the same points as a linked list. The linked form must agree with the TList form on
    // both the verdict and the centre.
    PVecPoint H = nullptr, T = nullptr;
    for (const TFPoint& P : C.P) M2dManager->Add_VecPointList(H, T, P.X, P.Y);
    X = Y = -1;
    EXPECT_EQ(Q().Get_MassCenter_TVecPoints(H, X, Y), C.Ok) << C.Name;
    ExpectPoint({X, Y}, C.Want, C.Name + " linked", 1e-7);
    M2dManager->Release_VecPointList(H, T);
  }
  double X, Y;
  EXPECT_FALSE(Q().Get_MassCenter_TFPointList(nullptr, X, Y));
}

// ---------------------------------------------------------------------------------------------
// Arc extents

TEST(M2dQueryerPolygon, ArcExtentIsExactAndLeavesTheScratchArrayAlone) {
  // Widened case: the quarter's extent 0..1 grows by the full W of 2 on each side, giving -1..2.
  // Full circle case: centre (1,2) with radius 2 spans x -1..3 and y 0..4. Three quarters
  // clockwise from (1,0) to (0,1) passes (0,-1) and (-1,0), so it reaches -1 on both axes.
  struct Case {
    std::string Name;
    TFPoint S, E, C;
    TRotateOrient O;
    double W;
    double MinX, MinY, MaxX, MaxY;
  } Cases[] = {
      {"quarter ccw", {1, 0}, {0, 1}, {0, 0}, oCCW, 0, 0, 0, 1, 1},
      {"three quarters cw", {1, 0}, {0, 1}, {0, 0}, oCW, 0, -1, -1, 1, 1},
      {"half ccw", {1, 0}, {-1, 0}, {0, 0}, oCCW, 0, -1, 0, 1, 1},
      {"half cw", {1, 0}, {-1, 0}, {0, 0}, oCW, 0, -1, -1, 1, 0},
      {"full circle", {3, 2}, {3, 2}, {1, 2}, oCW, 0, -1, 0, 3, 4},
      {"widened", {1, 0}, {0, 1}, {0, 0}, oCCW, 2, -1, -1, 2, 2},
      {"huge radius", {1e9, 0}, {0, 1e9}, {0, 0}, oCCW, 0, 0, 0, 1e9, 1e9},
      {"small, no extreme", {std::cos(0.1), std::sin(0.1)}, {std::cos(0.2), std::sin(0.2)}, {0, 0}, oCCW, 0,
       std::cos(0.2), std::sin(0.1), std::cos(0.1), std::sin(0.2)},
  };
  // A distinctive value goes into the scratch array's first slot. It must still be there after
  // every case, which shows GetMinMax_Arc does not write that slot.
  const TFPoint Sentinel{-31, 41};
  M2dTempFPoints[0] = Sentinel;
  for (const Case& C : Cases) {
    double a, b, c, d;
    EXPECT_TRUE(Q().GetMinMax_Arc(C.S, C.E, C.C, C.O, C.W, a, b, c, d)) << C.Name;
    EXPECT_NEAR(a, C.MinX, 1e-12) << C.Name;
    EXPECT_NEAR(b, C.MinY, 1e-12) << C.Name;
    EXPECT_NEAR(c, C.MaxX, 1e-12) << C.Name;
    EXPECT_NEAR(d, C.MaxY, 1e-12) << C.Name;
  }
  EXPECT_EQ(M2dTempFPoints[0].X, Sentinel.X);
  M2dTempFPoints[0] = {0, 0};  // other tests expect the scratch array zeroed
  double a, b, c, d;
  EXPECT_FALSE(Q().GetMinMax_Arc({1, 1}, {1, 1}, {1, 1}, oCCW, 0, a, b, c, d));  // no radius

  // Random arcs: the exact extent holds every flattened vertex and is reached by the arc.
  std::mt19937_64 Rng(11);
  // Radii fall between 0.5 and 10.5 and the end angles are anywhere on the circle. The orientation
  // alternates between cases.
  std::uniform_real_distribution<double> U(-10, 10), Ang(0, 2 * std::numbers::pi);
  for (int k = 0; k < 300; ++k) {
    const TFPoint C{U(Rng), U(Rng)};
    const double R = 0.5 + std::fabs(U(Rng)), a0 = Ang(Rng), a1 = Ang(Rng);
    const TFPoint S{C.X + R * std::cos(a0), C.Y + R * std::sin(a0)}, E{C.X + R * std::cos(a1), C.Y + R * std::sin(a1)};
    const TRotateOrient O = k % 2 ? oCW : oCCW;
    ASSERT_TRUE(Q().GetMinMax_Arc(S, E, C, O, 0, a, b, c, d));
    // The bounds start beyond any coordinate, so the first vertex sets all four.
    double fa = 1e300, fb = 1e300, fc = -1e300, fd = -1e300;
    for (const TFPoint& P : Flattened(C, S, E, O)) {
      fa = std::min(fa, P.X), fb = std::min(fb, P.Y), fc = std::max(fc, P.X), fd = std::max(fd, P.Y);
    }
    const double Slack = 0.001;  // a flattened arc falls short of the true extremes by a chord height
    // Each bound must hold every flattened vertex, to within 1e-9, and may lie beyond the vertices
    // by at most Slack. A bound that is too loose fails just as one that is too tight does.
    EXPECT_LE(a, fa + 1e-9) << k;
    EXPECT_GE(a, fa - Slack) << k;
    EXPECT_LE(b, fb + 1e-9) << k;
    EXPECT_GE(b, fb - Slack) << k;
    EXPECT_GE(c, fc - 1e-9) << k;
    EXPECT_LE(c, fc + Slack) << k;
    EXPECT_GE(d, fd - 1e-9) << k;
    EXPECT_LE(d, fd + Slack) << k;
  }
}

// ---------------------------------------------------------------------------------------------
// Segments against arcs

TEST(M2dQueryerPolygon, SegmentAgainstArcCountsEachCrossingOnce) {
  const TFPoint C{0, 0}, S{1, 0}, E{-1, 0};  // the upper half circle, counter-clockwise
  const std::vector<TFPoint> P = Flattened(C, S, E, oCCW);
  // The count must exceed 80 so that indices 10 and 60 below are distinct interior vertices.
  ASSERT_GT(P.size(), 80u);

  // n starts at -1 so that each call is seen to set the count.
  int32_t n = -1;
  TFPoint X1, X2;
  // Across the half circle: two crossings, in the arc's order or backwards.
  ASSERT_TRUE(Q().Intersected_LineArc({-2, 0.5}, {2, 0.5}, S, E, C, oCCW, n, X1, X2));
  EXPECT_EQ(n, 2);
  ExpectPoint(X1, {std::sqrt(0.75), 0.5}, "first from the start", 1e-3);
  ExpectPoint(X2, {-std::sqrt(0.75), 0.5}, "second", 1e-3);
  // With the first trailing flag set, the crossings come in the reverse order, so X1 becomes the
  // one nearer the arc's end.
  ASSERT_TRUE(Q().Intersected_LineArc({-2, 0.5}, {2, 0.5}, S, E, C, oCCW, n, X1, X2, true));
  ExpectPoint(X1, {-std::sqrt(0.75), 0.5}, "first from the end", 1e-3);
  // With the second flag set, only one crossing is expected and X2 is left exactly at the
  // segment's end point.
  ASSERT_TRUE(Q().Intersected_LineArc({-2, 0.5}, {2, 0.5}, S, E, C, oCCW, n, X1, X2, false, true));
  EXPECT_EQ(n, 1);
  ExpectPoint(X2, {2, 0.5}, "the second stays the segment's end", 0);

  // From the centre out through a vertex that two chords share: one crossing, not two.
  const TFPoint V = P[10];
  ASSERT_TRUE(Q().Intersected_LineArc(C, {2 * V.X, 2 * V.Y}, S, E, C, oCCW, n, X1, X2));
  EXPECT_EQ(n, 1);
  ExpectPoint(X1, V, "at the shared vertex");

  // Through two chord vertices: both crossings are found, the second not lost to the repeat.
  const TFPoint W = P[60];
  // D runs from V to W. The segment is stretched by a tenth of D past both vertices, so both
  // vertices lie strictly inside it.
  const TFPoint D{W.X - V.X, W.Y - V.Y};
  ASSERT_TRUE(Q().Intersected_LineArc({V.X - 0.1 * D.X, V.Y - 0.1 * D.Y}, {W.X + 0.1 * D.X, W.Y + 0.1 * D.Y}, S, E, C,
                                      oCCW, n, X1, X2));
  EXPECT_EQ(n, 2);
  ExpectPoint(X1, V, "first vertex");
  ExpectPoint(X2, W, "second vertex");

  // The segment lies below the upper half circle. No crossing gives false, n of 0, and X1 set to
  // the segment's start.
  EXPECT_FALSE(Q().Intersected_LineArc({-2, -0.5}, {2, -0.5}, S, E, C, oCCW, n, X1, X2));
  EXPECT_EQ(n, 0);
  ExpectPoint(X1, {-2, -0.5}, "no crossing: the segment's start", 0);
}

// ---------------------------------------------------------------------------------------------
// The manager's arc services

TEST(M2dManagerArc, ClipArcKeepsThePiecesInsideTheRectangle) {
  // Clipping must leave the global minimum curve segment length as it found it, which is checked
  // after the last clip.
  const double Saved = M2dMinCurveSegmentLengthMil;
  TList Arcs;
  auto ArcAt = [&Arcs](int32_t i) { return *static_cast<TArc*>(Arcs.Items(i)); };

  // A quarter of radius 10 cut at y = 5.
  ASSERT_TRUE(M2dManager->Clip_Arc({10, 0}, {0, 10}, {0, 0}, oCCW, R4(0, 5, 10, 0), &Arcs));
  ASSERT_EQ(Arcs.Count(), 1);
  ExpectPoint(ArcAt(0).arcSXY, {10, 0}, "start");
  ExpectPoint(ArcAt(0).arcEXY, {std::sqrt(75.0), 5}, "end on the boundary", 1e-3);
  EXPECT_EQ(ArcAt(0).arcOrient, oCCW);
  ExpectPoint(ArcAt(0).arcCXY, {0, 0}, "centre", 0);

  // A whole circle inside: itself, start equal to end.
  ASSERT_TRUE(M2dManager->Clip_Arc({1, 0}, {1, 0}, {0, 0}, oCW, R4(-5, 5, 5, -5), &Arcs));
  // The list still held one arc from the previous call, and the count is 1 again. Each call
  // therefore replaces the list's contents rather than appending.
  ASSERT_EQ(Arcs.Count(), 1);
  ExpectPoint(ArcAt(0).arcSXY, {1, 0}, "circle start", 0);
  ExpectPoint(ArcAt(0).arcEXY, {1, 0}, "circle end", 0);
  EXPECT_EQ(ArcAt(0).arcOrient, oCW);

  // A whole circle cut by the rectangle: the pieces inside, none of them a whole circle.
  ASSERT_TRUE(M2dManager->Clip_Arc({1, 0}, {1, 0}, {0, 0}, oCCW, R4(0.5, 5, 5, -5), &Arcs));
  for (int32_t i = 0; i < Arcs.Count(); ++i) {
    EXPECT_GE(ArcAt(i).arcSXY.X, 0.5 - 1e-9) << i;
    EXPECT_GE(ArcAt(i).arcEXY.X, 0.5 - 1e-9) << i;
    EXPECT_FALSE(Q().IsEqual_TFPoint(ArcAt(i).arcSXY, ArcAt(i).arcEXY)) << i;
  }

  // Wholly outside: nothing.
  EXPECT_FALSE(M2dManager->Clip_Arc({1, 0}, {0, 1}, {0, 0}, oCCW, R4(5, 10, 10, 5), &Arcs));
  EXPECT_EQ(Arcs.Count(), 0);
  // With no output list the call gives false even though the arc lies inside the rectangle.
  EXPECT_FALSE(M2dManager->Clip_Arc({1, 0}, {0, 1}, {0, 0}, oCCW, R4(-5, 5, 5, -5), nullptr));
  EXPECT_EQ(M2dMinCurveSegmentLengthMil, Saved);
  M2dManager->Clear_TArcList(&Arcs);
}

TEST(M2dManagerArc, DistanceFromAPointToAnArc) {
  const TArc Quarter{{0, 0}, {1, 0}, {0, 1}, oCCW};
  double D = -1;
  TFPoint At;
  ASSERT_TRUE(M2dManager->DistanceP2Arc(0, 0, Quarter, D, &At));
  EXPECT_NEAR(D, 1, 1e-3);  // to the nearest chord: within a chord height of the radius
  ASSERT_TRUE(M2dManager->DistanceP2Arc(3, 3, Quarter, D, &At));
  // The centre is sqrt(18) from (3,3), less the radius of 1.
  EXPECT_NEAR(D, std::sqrt(18.0) - 1, 1e-3);
  ExpectPoint(At, {std::sqrt(0.5), std::sqrt(0.5)}, "nearest", 0.02);  // on the nearest chord
  ASSERT_TRUE(M2dManager->DistanceP2Arc(0, -2, Quarter, D, &At));  // beyond the arc: nearest its start
  // From (0,-2) the nearest point is the start (1,0), at sqrt(1+4) = sqrt(5).
  EXPECT_NEAR(D, std::sqrt(5.0), 1e-9);
  ExpectPoint(At, {1, 0}, "the start", 1e-12);
  // A degenerate arc gives false and leaves D at the large value checked next.
  EXPECT_FALSE(M2dManager->DistanceP2Arc(0, 0, TArc{{0, 0}, {0, 0}, {1, 1}, oCCW}, D));
  EXPECT_EQ(D, 2147483647.0);
  std::fill_n(M2dTempFPoints.data(), 1000, TFPoint{0, 0});  // the arcs were flattened there
}

TEST(M2dManagerArc, LineAndArcListsBecomePointLists) {
  TList LA;
  // Two plain points, then a quarter arc that starts at the second point. The result holds 2
  // points plus the arc's 72.
  M2dManager->Add_TFLineArcList_Point(&LA, {-1, -1}, 3);
  M2dManager->Add_TFLineArcList_Point(&LA, {1, 0}, 3);
  M2dManager->Add_TFLineArcList_Arc(&LA, {1, 0}, {0, 1}, {0, 0}, oCCW);
  TList Pts;
  Pts.Add(new TFPoint{9, 9});  // freed by the conversion
  double SegLen = 0;
  // The stale point already in Pts is released and replaced, and SegLen receives a positive value.
  M2dManager->Convert_TFLineArcList_To_TFPointList(&LA, &Pts, &SegLen);
  ASSERT_EQ(Pts.Count(), 2 + 72);  // the shared point (1, 0) is kept twice
  ExpectPoint(*static_cast<TFPoint*>(Pts.Items(1)), {1, 0}, "line end", 0);
  ExpectPoint(*static_cast<TFPoint*>(Pts.Items(2)), {1, 0}, "arc start", 0);
  ExpectPoint(*static_cast<TFPoint*>(Pts.Items(73)), {0, 1}, "arc end", 0);
  EXPECT_GT(SegLen, 0);

  // Lsts points at LA twice, so each converted list has the 74 points seen above. LA itself is
  // cleared once, at the end.
  TList Lsts, PtLsts;
  Lsts.Add(&LA);
  Lsts.Add(&LA);
  M2dManager->Convert_TFLineArcListList_To_TFPointListList(&Lsts, &PtLsts);
  ASSERT_EQ(PtLsts.Count(), 2);
  EXPECT_EQ(static_cast<TList*>(PtLsts.Items(1))->Count(), 74);
  M2dManager->Clear_TFPointListList(&PtLsts, true);
  M2dManager->Clear_TFPointList(&Pts, true);
  M2dManager->Clear_TFLineArcList(&LA);
}
