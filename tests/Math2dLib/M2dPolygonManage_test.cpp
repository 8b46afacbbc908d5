/*
 * Tests the polygon manager's geometry. The areas covered are its startup settings, closing and
 * de-duplicating outlines, orientation and area, point containment, concave vertices, line and
 * edge crossings, re-sequencing and ordering, rotation, mirroring and the convex hull. Most
 * operations come in several containers: TDynFPoints vectors, index ranges of a raw TFPoint array,
 * TLists of heap TFPoint or integer TPoint, line-arc lists and linked PVecPoint chains. The tests
 * feed one case to each form and expect one answer. The TPtList, TIntPtList and TVecList holders
 * build those containers from a vector and free them on scope exit. Random tests use fixed seeds
 * so that failures repeat, and the convex hull is checked against a separate monotone-chain hull.
 */
#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dUnitSwitch.h"
#include "Runtime/SysExcept.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

// Every test goes through the process-wide manager, so a setting changed here persists into later
// tests unless it is put back.
TM2dPolygonManager& PM() { return *M2dPolygonManager; }

// Counter-clockwise, open (the first vertex is not repeated at the end), area 100.
const TDynFPoints Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// These helpers take their argument by value, so the shared constants such as Square are never
// changed.
TDynFPoints Reversed(TDynFPoints P) {
  std::reverse(P.begin(), P.end());
  return P;
}

// Appends a copy of the first vertex, the closed form that the tests expect to give the same
// results as the open one.
TDynFPoints Closed(TDynFPoints P) {
  P.push_back(P.front());
  return P;
}

TDynFPoints Shifted(TDynFPoints P, double dx, double dy) {
  for (TFPoint& X : P) X = {X.X + dx, X.Y + dy};
  return P;
}

// A pointer list of heap points (or heap integer points) that frees them at the end.
struct TPtList {
  TList L;
  // Each point becomes its own heap copy, and the destructor's Clear_TFPointList call with true
  // frees the points along with the list.
  explicit TPtList(const TDynFPoints& P) {
    for (const TFPoint& X : P) L.Add(new TFPoint(X));
  }
  ~TPtList() { M2dManager->Clear_TFPointList(&L, true); }
};
struct TIntPtList {
  TList L;
  explicit TIntPtList(const TDynFPoints& P) {
    // The coordinates are truncated to int32_t. Every case fed to this holder has whole-number
    // coordinates, so nothing is lost.
    for (const TFPoint& X : P) L.Add(new TPoint{int32_t(X.X), int32_t(X.Y)});
  }
  ~TIntPtList() { M2dManager->Clear_TPointList(&L); }
};
struct TVecList {
  PVecPoint Head = nullptr, Tail = nullptr;
  // Empty, for tests that append points themselves through Add_VecPointList.
  TVecList() = default;
  explicit TVecList(const TDynFPoints& P) {
    for (const TFPoint& X : P) M2dManager->Add_VecPointList(Head, Tail, X.X, X.Y);
  }
  ~TVecList() { M2dManager->Release_VecPointList(Head, Tail); }
};

// Used only in failure messages; std::to_string prints six decimals.
std::string Str(const TFPoint& P) { return "(" + std::to_string(P.X) + ", " + std::to_string(P.Y) + ")"; }

// The size must match exactly. Each coordinate must lie within Tol, and a Tol of 0 demands exact
// equality. An ASSERT failure here returns only from this helper, and the calling test goes on.
void ExpectPoints(const TDynFPoints& Got, const TDynFPoints& Want, const std::string& What, double Tol = 1e-9) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (std::size_t i = 0; i < Got.size(); ++i) {
    EXPECT_NEAR(Got[i].X, Want[i].X, Tol) << What << " #" << i;
    EXPECT_NEAR(Got[i].Y, Want[i].Y, Tol) << What << " #" << i;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The module and its settings

TEST(M2dPolygonManager, StartsWithTheSettingsOfItsStartupRow) {
  ASSERT_NE(M2dPolygonManager, nullptr);
  // The settings checked below are also the values that SplitTest's TearDown restores in the other
  // test file.
  EXPECT_EQ(PM().UnitFileName(), u"M2dPolygonManage");
  EXPECT_EQ(PM().FConcaveSortType, cstDistToCnvPt);
  EXPECT_DOUBLE_EQ(PM().FSplitAngleWeight, 0.3);
  EXPECT_DOUBLE_EQ(PM().FDistWeight, 0.7);
  EXPECT_DOUBLE_EQ(PM().FIncLWeight, 0);
  EXPECT_DOUBLE_EQ(PM().FPolygonMergeGap, 0);
  EXPECT_EQ(PM().FPolygonMergeType, mgHorizon);
  // Calling the module's procedure with 1 throws EAbstractError.
  EXPECT_THROW(PM().M2dPolygonManagerProc(1), EAbstractError);

  // The inch value is stored as given, and the working value is converted from inches to
  // M2dValueUnit by the unit switcher.
  PM().SetIntersectedTol_Inch(0.5);
  PM().SetPolygonMergeGap_Inch(0.25);
  EXPECT_DOUBLE_EQ(PM().FIntersectedTol_Inch, 0.5);
  EXPECT_DOUBLE_EQ(PM().FIntersectedTol, M2dUnitSwitcher->UnitSwitchFromA2B(0.5, uInch, M2dValueUnit));
  EXPECT_DOUBLE_EQ(PM().FPolygonMergeGap, M2dUnitSwitcher->UnitSwitchFromA2B(0.25, uInch, M2dValueUnit));
  // Reset to 0 so later tests run with no intersection tolerance and no merge gap.
  PM().SetIntersectedTol_Inch(0);
  PM().SetPolygonMergeGap_Inch(0);
}

// ---------------------------------------------------------------------------------------------
// Closing and regularising

TEST(M2dPolygonManager, ClosingAndOpeningKeepOneClosingVertex) {
  TDynFPoints P = Square;
  // Closing twice adds only one vertex, because an outline that is already closed is left as it
  // is.
  PM().AddFirstToEnd(P);
  PM().AddFirstToEnd(P);
  ExpectPoints(P, Closed(Square), "closed once");
  PM().RemoveFirstFromEnd(P);
  // Likewise, opening twice removes only the one closing vertex and not a real vertex.
  PM().RemoveFirstFromEnd(P);
  ExpectPoints(P, Square, "opened once");
  TDynFPoints Empty;
  // An empty outline stays empty: there is no first vertex to copy.
  PM().AddFirstToEnd(Empty);
  EXPECT_TRUE(Empty.empty());

  TPtList L(Square);
  // With true, the closing vertex is a new heap copy, so freeing the list does not delete the
  // first point twice.
  PM().AddFirstToEnd_TFPointList(&L.L, true);
  ASSERT_EQ(L.L.Count(), 5);
  EXPECT_NE(L.L.Items(4), L.L.Items(0));  // a copy, freed with the list
  PM().RemoveFirstFromEnd_TFPointList(&L.L, true);
  EXPECT_EQ(L.L.Count(), 4);
}

TEST(M2dPolygonManager, RegularPolygonDropsRepeatsAndSortsOnRequest) {
  struct Case {
    TDynFPoints In;
    bool Sort;
    TDynFPoints Want;
  } Cases[] = {
      {{{0, 0}, {0, 0}, {1, 0}, {1, 1e-9}, {2, 2}}, false, {{0, 0}, {1, 0}, {2, 2}}},
      {{{2, 2}, {0, 0}, {2, 2}, {0, 1}, {0, 0}}, true, {{0, 0}, {0, 1}, {2, 2}}},
      {{{5, 5}, {5, 5}, {5, 5}}, true, {{5, 5}}},  // all equal
      {{{3, 3}}, true, {{3, 3}}},
  };
  for (const Case& C : Cases) {
    TDynFPoints P = C.In;
    PM().RegularPolygon(P, C.Sort);
    ExpectPoints(P, C.Want, "regular");
  }
  TFPoint Arr[6] = {{9, 9}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}};
  int32_t EndID = 5;
  // The range 1..5 holds 0,0 0,0 1,1 1,1 2,2. After de-duplication three points remain at 1..3,
  // and EndID is moved to the new last index.
  PM().RegularPolygon_TConstFPoints(Arr, 1, EndID);
  EXPECT_EQ(EndID, 3);
  EXPECT_DOUBLE_EQ(Arr[3].X, 2);
  EXPECT_DOUBLE_EQ(Arr[0].X, 9);  // before the range: untouched

  // The integer list, sorted, keeps three distinct points out of five.
  TIntPtList IL({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 0}});
  PM().RegularPolygon_TPointList(&IL.L, true);
  EXPECT_EQ(IL.L.Count(), 3);
}

// ---------------------------------------------------------------------------------------------
// Orientation and area

TEST(M2dPolygonManager, OrientationAndAreaAgreeInEveryContainer) {
  struct Case {
    std::string Name;
    TDynFPoints P;
    TRotateOrient Orient;
    double Area;
  } Cases[] = {
      {"square", Square, oCCW, 100},
      {"square closed", Closed(Square), oCCW, 100},
      {"reversed", Reversed(Square), oCW, 100},
      {"reversed closed", Closed(Reversed(Square)), oCW, 100},
      {"far from the origin", Shifted(Square, 1e9, -3e9), oCCW, 100},
      {"L shape", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, oCCW, 6},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, oCCW, 0},
  };
  for (const Case& C : Cases) {
    double A = -1;
    EXPECT_EQ(PM().GetPolygonOrientation_TDynFPoints(C.P, A), C.Orient) << C.Name;
    EXPECT_DOUBLE_EQ(A, C.Area) << C.Name;

    // Two dummy points in front make the range form start at index 2, so reading from the array's
    // start instead of the given start would change the answer.
    TDynFPoints Padded{{77, 77}, {88, 88}};
    Padded.insert(Padded.end(), C.P.begin(), C.P.end());
    A = -1;
    EXPECT_EQ(PM().GetPolygonOrientation_TConstFPoints(Padded.data(), 2, int32_t(C.P.size()), A), C.Orient) << C.Name;
    EXPECT_DOUBLE_EQ(A, C.Area) << C.Name;

    TPtList L(C.P);
    A = -1;
    EXPECT_EQ(PM().GetPolygonOrientation_PFPointList(&L.L, A), C.Orient) << C.Name;
    EXPECT_DOUBLE_EQ(A, C.Area) << C.Name;
    EXPECT_DOUBLE_EQ(PM().GetPolygonArea_TFPointList(&L.L), C.Area) << C.Name;

    TVecList V(C.P);
    A = -1;
    EXPECT_EQ(PM().GetPolygonOrientation_TVecPoints(V.Head, A), C.Orient) << C.Name;
    EXPECT_DOUBLE_EQ(A, C.Area) << C.Name;
  }
  // The integer list form must agree too: clockwise, area 100.
  TIntPtList IL(Reversed(Square));
  double A = 0;
  EXPECT_EQ(PM().GetPolygonOrientation_PPointList(&IL.L, A), oCW);
  EXPECT_DOUBLE_EQ(PM().GetPolygonArea_TPointList(&IL.L), 100);

  // Fewer than three points: counter-clockwise, the area untouched.
  A = 42;
  // An empty vector, two points and a null chain all give oCCW without writing A, which keeps 42.
  EXPECT_EQ(PM().GetPolygonOrientation_TDynFPoints({}, A), oCCW);
  EXPECT_EQ(PM().GetPolygonOrientation_TDynFPoints({{0, 0}, {1, 1}}, A), oCCW);
  EXPECT_EQ(PM().GetPolygonOrientation_TVecPoints(nullptr, A), oCCW);
  EXPECT_DOUBLE_EQ(A, 42);
}

TEST(M2dPolygonManager, LineAndArcOutlineIsMeasuredByItsPointsAndArcStarts) {
  TList L;
  M2dManager->Add_TFLineArcList_Point(&L, {0, 0}, 3);
  M2dManager->Add_TFLineArcList_Point(&L, {10, 0}, 3);
  // The arc's end points are added after the two straight points. Only its first point enters the
  // measure.
  M2dManager->Add_TFLineArcList_Arc(&L, {10, 10}, {0, 10}, {5, 10}, oCCW);
  double A = 0;
  EXPECT_EQ(PM().GetPolygonOrientation_TFLineArcList(&L, A), oCCW);
  // 0,0 10,0 10,10 form a right triangle with legs of 10, so 10·10/2 = 50.
  EXPECT_DOUBLE_EQ(A, 50);  // the triangle (0,0) (10,0) (10,10): the arc is not flattened
  M2dManager->Clear_TFLineArcList(&L);
}

TEST(M2dPolygonManager, LinkedPolygonLongerThanTheScratchArrayIsMeasuredWhole) {
  // More vertices than the shared scratch array holds: a square whose bottom edge is cut into that many pieces.
  const int32_t n = M2dTempFPointCount + 10;
  TVecList V;
  for (int32_t i = 0; i <= n; ++i) M2dManager->Add_VecPointList(V.Head, V.Tail, 10.0 * i / n, 0);
  M2dManager->Add_VecPointList(V.Head, V.Tail, 10, 10);
  M2dManager->Add_VecPointList(V.Head, V.Tail, 0, 10);
  const TFPoint Sentinel{-123, 456};
  // A sentinel in the scratch array's last slot shows whether the chain was copied there; if it
  // were, the slot would be overwritten.
  M2dTempFPoints[M2dTempFPointCount - 1] = Sentinel;
  double A = 0;
  EXPECT_EQ(PM().GetPolygonOrientation_TVecPoints(V.Head, A), oCCW);
  EXPECT_NEAR(A, 100, 1e-9);
  EXPECT_NEAR(PM().GetPolygonArea_TVecPoints(V.Head), 100, 1e-9);
  EXPECT_EQ(M2dTempFPoints[M2dTempFPointCount - 1].X, Sentinel.X);  // the scratch array is not used
  // Restored to zero because the scratch array is shared with every other test.
  M2dTempFPoints[M2dTempFPointCount - 1] = {0, 0};  // other tests expect the scratch array zeroed
}

TEST(M2dPolygonManager, OrientatePolygonReversesOnlyTheOtherOrientation) {
  TDynFPoints P = Square;
  // Already counter-clockwise: the order is kept.
  PM().OrientatePolygon(P, oCCW);
  ExpectPoints(P, Square, "kept");
  PM().OrientatePolygon(P, oCW);
  ExpectPoints(P, Reversed(Square), "reversed");
  TPtList L(Square);
  PM().OrientatePolygon_PFPointList0(&L.L, oCW);
  // Square reversed starts at (0, 10), so the first Y becomes 10.
  EXPECT_EQ(static_cast<TFPoint*>(L.L.Items(0))->Y, 10);
}

// ---------------------------------------------------------------------------------------------
// Point in polygon

TEST(M2dPolygonManager, PointInPolygonFollowsTheHalfOpenRuleInEveryContainer) {
  struct Case {
    TFPoint Pt;
    bool Inside;
  } Cases[] = {
      {{5, 5}, true},   {{0, 5}, true},    // left edge
      {{10, 5}, false},                    // right edge
      {{5, 0}, true},                      // bottom edge
      {{5, 10}, false},                    // top edge
      {{-1, 5}, false}, {{11, 5}, false}, {{5, -1}, false}, {{5, 11}, false},
      {{0, 0}, true},   {{10, 10}, false},
  };
  // Open, closed and clockwise versions must all give the same answers.
  for (const TDynFPoints& P : {Square, Closed(Square), Reversed(Square)}) {
    TPtList L(P);
    TIntPtList IL(P);
    TVecList V(P);
    TDynFPoints Padded{{1e6, 1e6}};
    Padded.insert(Padded.end(), P.begin(), P.end());
    for (const Case& C : Cases) {
      const std::string What = Str(C.Pt) + " of " + std::to_string(P.size()) + " vertices";
      EXPECT_EQ(PM().IsPtInPolygon(C.Pt, P), C.Inside) << What;
      // One dummy point in front, so the range runs from index 1 to index P.size(), both
      // inclusive.
      EXPECT_EQ(PM().IsPtInPolygon_TConstFPonts(C.Pt, Padded.data(), 1, int32_t(P.size())), C.Inside) << What;
      EXPECT_EQ(PM().IsPtInPolygon_TList(C.Pt, &L.L), C.Inside) << What;
      // Every case has whole-number coordinates, so the integer form sees the same point.
      EXPECT_EQ(PM().IsPtInPolygon_TPointList(TPoint{int32_t(C.Pt.X), int32_t(C.Pt.Y)}, &IL.L), C.Inside) << What;
      EXPECT_EQ(PM().IsPtInPolygon_PVecPoint(C.Pt, V.Head, V.Tail), C.Inside) << What;
      EXPECT_EQ(M2dQueryer->InSide_Polygon(C.Pt, P), C.Inside) << What;
      EXPECT_EQ(M2dQueryer->InSide_Polygon_TFPointList(C.Pt, &L.L), C.Inside) << What;
      EXPECT_EQ(M2dQueryer->InSide_Polygon_PVecPoint(C.Pt, V.Head, V.Tail), C.Inside) << What;
    }
  }
  // An empty outline and a null list contain nothing.
  EXPECT_FALSE(PM().IsPtInPolygon({0, 0}, {}));
  EXPECT_FALSE(PM().IsPtInPolygon_TList({0, 0}, nullptr));
  // An end index of M2dTempFPointCount is refused, so the call returns false even for the centre.
  EXPECT_FALSE(PM().IsPtInPolygon_TConstFPonts({5, 5}, Square.data(), 0, M2dTempFPointCount));  // end refused
  TPtList Two({{0, 0}, {10, 10}});
  // Two points do not make an area, so nothing is inside.
  EXPECT_FALSE(M2dQueryer->InSide_Polygon_TFPointList({1, 0}, &Two.L));
}

TEST(M2dPolygonManager, PointInPolygonAgreesWithTheDividingFormOnRandomStars) {
  // The array form compares cross-multiplied values; the list form divides. On a star with many
  // spikes (concave, edges of every slope) the two must agree everywhere.
  std::mt19937_64 Rng(7);
  std::uniform_real_distribution<double> U(-1.2, 1.2);
  for (int Star = 0; Star < 5; ++Star) {
    TDynFPoints P;
    // 50, 87, 124, 161 and 198 vertices. Odd-index vertices are pulled in to 40% of the radius,
    // and sin(3i) varies every radius by up to 20%.
    const int n = 50 + 37 * Star;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * i / n, r = (i % 2 ? 0.4 : 1.0) * (0.8 + 0.2 * std::sin(3.0 * i));
      P.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Every odd-numbered star is clockwise, so both orientations are covered.
    if (Star % 2) P = Reversed(P);
    TPtList L(P);
    for (int k = 0; k < 2000; ++k) {
      const TFPoint Q{U(Rng), U(Rng)};
      // ASSERT stops at the first disagreement, so one bad point does not flood the log.
      ASSERT_EQ(PM().IsPtInPolygon(Q, P), PM().IsPtInPolygon_TList(Q, &L.L)) << Str(Q);
    }
    // Points on the vertices' heights hit the half-open rule.
    for (const TFPoint& V : P)
      ASSERT_EQ(PM().IsPtInPolygon({V.X - 0.01, V.Y}, P), PM().IsPtInPolygon_TList({V.X - 0.01, V.Y}, &L.L));
  }
}

// ---------------------------------------------------------------------------------------------
// Concave vertices and line crossings

TEST(M2dPolygonManager, ConcaveVerticesInEitherOrientation) {
  const TDynFPoints L{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};  // the concave vertex is 3
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(PM().IsConcavePoint_TDynFPoints(L, i), i == 3) << i;
    // Reversing a six-vertex list moves index 3 to 6 − 1 − 3 = 2.
    EXPECT_EQ(PM().IsConcavePoint_TDynFPoints(Reversed(L), i), i == 2) << i;
  }
  TDynFPoints Padded{{9, 9}};
  Padded.insert(Padded.end(), L.begin(), L.end());
  // The range is 1..6 of the padded array, and the index 4 asked about is counted in the array, so
  // it is the L's vertex 3.
  EXPECT_TRUE(PM().IsConcavePoint_TConstFPoints(Padded.data(), 1, 6, 4));
  EXPECT_FALSE(PM().IsConcavePoint_TConstFPoints(Padded.data(), 1, 6, 0));  // before the range
  // Indices outside 0..5, and outlines of fewer than three points, are never concave.
  EXPECT_FALSE(PM().IsConcavePoint_TDynFPoints(L, 6));
  EXPECT_FALSE(PM().IsConcavePoint_TDynFPoints(L, -1));
  EXPECT_FALSE(PM().IsConcavePoint_TDynFPoints({{0, 0}, {1, 1}}, 0));
}

TEST(M2dPolygonManager, LineCrossPolygonReportsTheWantedModes) {
  // Cross accepts only a proper crossing; Any also accepts touching and overlapping edges.
  const TLineIntersectionModes Cross{lIntersection}, Any{lTouch, lIntersection, lOverlap};
  struct Case {
    TFPoint S, E;
    TLineIntersectionModes Modes;
    bool Want;
  } Cases[] = {
      {{-5, 5}, {5, 5}, Cross, true},     // through the left edge
      {{2, 2}, {8, 8}, Any, false},       // wholly inside
      {{-5, 20}, {5, 20}, Any, false},    // beyond
      {{5, 5}, {5, 10}, Cross, false},    // ends on the top edge: a touch
      {{5, 5}, {5, 10}, Any, true},
      {{-5, 5}, {0, 0}, {lTouch}, true},  // ends on a vertex
      {{2, -1}, {2, 11}, Cross, true},    // the closing edge is crossed too
  };
  for (const TDynFPoints& P : {Square, Closed(Square)}) {
    TPtList L(P);
    for (const Case& C : Cases) {
      const std::string What = Str(C.S) + "-" + Str(C.E);
      EXPECT_EQ(PM().IsLineCrossPolygon(C.S.X, C.S.Y, C.E.X, C.E.Y, P, C.Modes), C.Want) << What;
      // The range form takes the first and last index, both inclusive.
      EXPECT_EQ(PM().IsLineCrossPolygon_TConstFPoints(C.S.X, C.S.Y, C.E.X, C.E.Y, P.data(), 0, int32_t(P.size()) - 1,
                                                      C.Modes),
                C.Want)
          << What;
      EXPECT_EQ(PM().IsLineCrossPolygon_TList(C.S.X, C.S.Y, C.E.X, C.E.Y, &L.L, C.Modes), C.Want) << What;
    }
  }
  // The closing edge of an open polygon: (0,10)-(0,0).
  EXPECT_TRUE(PM().IsLineCrossPolygon(-1, 5, 1, 5, {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, Cross));
}

// ---------------------------------------------------------------------------------------------
// Self-intersection and polygon against polygon

TEST(M2dPolygonManager, BowTieSelfIntersectsAtItsCentre) {
  const TDynFPoints BowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  for (const TDynFPoints& P : {BowTie, Closed(BowTie)}) {
    // i1, i2 are the end vertices of the first crossing edge and i3, i4 those of the second; X
    // receives the crossing point and Split receives the two loops.
    int32_t i1 = -1, i2 = -1, i3 = -1, i4 = -1;
    TFPoint X{};
    TDynDynFPoints Split;
    ASSERT_TRUE(PM().IsPolygonSelfIntersected(P, &i1, &i2, &i3, &i4, &X, &Split));
    // Edge 0 runs from 0,0 to 10,10 and edge 2 from 10,0 to 0,10. They cross at 5,5.
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 1);
    EXPECT_EQ(i3, 2);
    EXPECT_EQ(i4, 3);
    EXPECT_NEAR(X.X, 5, 1e-12);
    EXPECT_NEAR(X.Y, 5, 1e-12);
    ASSERT_EQ(Split.size(), 2u);
    // Each loop starts at the crossing point and follows the outline until it returns to that
    // point.
    ExpectPoints(Split[0], {{5, 5}, {10, 10}, {10, 0}}, "first loop");
    ExpectPoints(Split[1], {{5, 5}, {0, 10}, {0, 0}}, "second loop");
    TPtList L(P);
    EXPECT_TRUE(PM().IsPolygonSelfIntersected_TFPointList(&L.L));
    TDynFPoints Padded{{3, 3}};
    Padded.insert(Padded.end(), P.begin(), P.end());
    i1 = -1;
    // The range starts at array index 1, yet i1 comes back as 0, so the reported indices count
    // from the range's start.
    EXPECT_TRUE(PM().IsPolygonSelfIntersected_TConstFPoints(Padded.data(), 1, int32_t(P.size()), &i1));
    EXPECT_EQ(i1, 0);
  }
  EXPECT_FALSE(PM().IsPolygonSelfIntersected(Square));
  EXPECT_FALSE(PM().IsPolygonSelfIntersected(Closed(Square)));
  // A three-vertex outline has no pair of non-adjacent edges, so it cannot cross itself.
  EXPECT_FALSE(PM().IsPolygonSelfIntersected({{0, 0}, {10, 10}, {10, 0}}));  // fewer than four
  // A spike touching an edge is not a crossing.
  EXPECT_FALSE(PM().IsPolygonSelfIntersected({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}));
}

TEST(M2dPolygonManager, PolygonsIntersectOnlyWhereEdgesMeet) {
  // Overlap shares a 5 by 5 corner with Square, Inner lies wholly inside Square, and Touching
  // shares Square's edge at x = 10.
  const TDynFPoints Far = Shifted(Square, 100, 0), Overlap = Shifted(Square, 5, 5), Inner{{2, 2}, {4, 2}, {4, 4}},
                    Touching = Shifted(Square, 10, 0);
  EXPECT_TRUE(PM().IsPolygonAIntersectB(Square, Overlap));
  EXPECT_FALSE(PM().IsPolygonAIntersectB(Square, Far));
  EXPECT_FALSE(PM().IsPolygonAIntersectB(Square, Inner));  // containment is not a crossing
  EXPECT_TRUE(PM().IsPolygonAIntersectB(Square, Touching));
  // The touching neighbour counts with the default modes but not when only lTouch and lOverlap are
  // asked for.
  EXPECT_FALSE(PM().IsPolygonAIntersectB(Square, Touching, nullptr, {lTouch, lOverlap}));
  EXPECT_FALSE(PM().IsPolygonAIntersectB(Square, {}));
  TFRect Away;
  Away.Left = 50, Away.Right = 60, Away.Top = 60, Away.Bottom = 50;
  EXPECT_FALSE(PM().IsPolygonAIntersectB(Square, Overlap, &Away));  // only edges reaching the rectangle count

  // The list form is true as soon as any pair meets; Far, Inner and Square alone have no meeting
  // pair.
  EXPECT_TRUE(PM().IsPolygonsIntersected_TDynDynFPoints({Far, Inner, Square, Overlap}));
  EXPECT_FALSE(PM().IsPolygonsIntersected_TDynDynFPoints({Far, Inner, Square}));
  // Containment is judged separately: Inner is inside Square, while Overlap reaches outside it.
  EXPECT_TRUE(PM().IsPolygonAInSideB_TDynFPoints(Inner, Square));
  EXPECT_FALSE(PM().IsPolygonAInSideB_TDynFPoints(Overlap, Square));
}

// ---------------------------------------------------------------------------------------------
// Re-sequencing, re-ordering, rotating and mirroring

TEST(M2dPolygonManager, ReSequenceStartsAtTheTopLeftVertex) {
  TDynFPoints P = Square;
  TFRect M;
  // The outline is rotated so that 0,10, the top-left vertex, comes first, then closed, and the
  // extent is written to M.
  PM().ReSequencePolygonFromTopLeft(P, M);
  ExpectPoints(P, {{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}, "from top left");
  EXPECT_DOUBLE_EQ(M.Top, 10);
  EXPECT_DOUBLE_EQ(M.Bottom, 0);
  TDynFPoints Q{{0, 10}, {0, 0}, {10, 0}};
  PM().ReSequencePolygonFromTopLeft(Q, M);
  ExpectPoints(Q, {{0, 10}, {0, 0}, {10, 0}, {0, 10}}, "already first: only closed");
}

// Order is by top Y falling, with ties broken by left X rising. The hole flags move with their
// polygons.
TEST(M2dPolygonManager, ReOrderSortsByTopThenLeftAndCarriesTheHoleFlags) {
  // The last square is raised by only 1e-9. It counts as tied at top 10 with the others rather
  // than first, so the top comparison has a tolerance.
  TDynDynFPoints Ps{Shifted(Square, 20, 0), Shifted(Square, 0, 30), Shifted(Square, -5, 0), Shifted(Square, 0, 1e-9)};
  TDynBooleans Holes{true, false, false, true};
  PM().ReOrderPolygons_DecTopY(Ps, &Holes);
  // Top 40 comes first, then the three tops of 10 by left edge: −5, 0 and 20.
  const double Tops[] = {40, 10, 10, 10}, Lefts[] = {0, -5, 0, 20};
  const bool WantHoles[] = {false, false, true, true};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(Ps[i][2].Y, Tops[i], 1e-8) << i;
    EXPECT_DOUBLE_EQ(Ps[i][0].X, Lefts[i]) << i;
    EXPECT_EQ(bool(Holes[i]), WantHoles[i]) << i;
  }
}

TEST(M2dPolygonManager, RotateAndMirrorWorkOnTheRangeOnly) {
  TDynFPoints P = Square;
  // Only vertices 1 and 2 turn 90 degrees about the origin: 10,0 → 0,10 and 10,10 → −10,10.
  // Vertices 0 and 3 stay.
  PM().RotatePolygon(P.data(), 1, 2, 0, 0, 90);
  ExpectPoints(P, {{0, 0}, {0, 10}, {-10, 10}, {0, 10}}, "quarter turn of 1..2");
  TDynFPoints Q = Square;
  // Half a turn about the centre 5,5 maps each corner to the opposite one, e.g. 0,0 → 10,10.
  PM().RotatePolygon_TDynFPoints(Q, 5, 5, 180);
  ExpectPoints(Q, {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, "half turn");
  PM().RotatePolygon_TDynFPoints(Q, 5, 5, 0);
  ExpectPoints(Q, {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, "no turn");
  TDynFPoints M = Square;
  // Mirroring about x = 20 maps x to 40 − x, so 0 → 40 and 10 → 30.
  PM().MirrorXPolygon(M.data(), 0, 3, 20);
  ExpectPoints(M, {{40, 0}, {30, 0}, {30, 10}, {40, 10}}, "mirrored");
  PM().MirrorXPolygon(M.data(), 0, M2dTempFPointCount, 20);  // end beyond the limit: refused
  EXPECT_DOUBLE_EQ(M[0].X, 40);
}

// ---------------------------------------------------------------------------------------------
// Convex hull

TEST(M2dPolygonManager, ConvexHullDropsInteriorAndCollinearPointsInAnyInputOrder) {
  TDynFPoints Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {5, 0}};
  // Sorted into the first permutation so that next_permutation visits all 6! = 720 orders before
  // returning false.
  std::sort(Pts.begin(), Pts.end(), [](auto& a, auto& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  int Orders = 0;
  do {  // every order of the six points
    TDynFPoints H = Pts;
    ASSERT_TRUE(PM().ConvexHull(H));
    // The interior point 5,5 and the collinear 5,0 on the bottom edge are dropped. The hull is
    // counter-clockwise and ends with the lowest point, the rightmost of the lowest.
    ExpectPoints(H, {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, "hull");
    ++Orders;
  } while (std::next_permutation(Pts.begin(), Pts.end(),
                                 [](auto& a, auto& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); }));
  EXPECT_EQ(Orders, 720);
}

TEST(M2dPolygonManager, ConvexHullScanNeverStepsBeforeItsFirstPoint) {
  // The second point by angle is removed at once: the scan must stay at index 1.
  TDynFPoints H{{0, 0}, {10, 1}, {2, 1}, {10, 10}, {0, 10}};
  ASSERT_TRUE(PM().ConvexHull(H));
  ExpectPoints(H, {{10, 1}, {10, 10}, {0, 10}, {0, 0}}, "hull");

  // Many points in a disc: the hull is convex, counter-clockwise, and holds every point.
  std::mt19937_64 Rng(3);
  std::uniform_real_distribution<double> U(-1, 1);
  TDynFPoints Cloud;
  while (Cloud.size() < 3000) {
    const TFPoint P{U(Rng), U(Rng)};
    if (P.X * P.X + P.Y * P.Y <= 1) Cloud.push_back(P);
  }
  TDynFPoints Hull = Cloud;
  ASSERT_TRUE(PM().ConvexHull(Hull));
  ASSERT_GE(Hull.size(), 3u);
  double A = 0;
  EXPECT_EQ(PM().GetPolygonOrientation_TDynFPoints(Hull, A), oCCW);
  for (std::size_t i = 0; i < Hull.size(); ++i)
    EXPECT_FALSE(PM().IsConcavePoint_TDynFPoints(Hull, int32_t(i))) << i;
  for (const TFPoint& P : Cloud) {
    // Every point lies on the inner side of every edge (or on it).
    for (std::size_t i = 0; i < Hull.size(); ++i) {
      const TFPoint& S = Hull[i];
      const TFPoint& E = Hull[(i + 1) % Hull.size()];
      // The cross product of the edge and the point, taken from the edge's start, must be
      // non-negative, with 1e-12 allowed for rounding.
      ASSERT_GE((E.X - S.X) * (P.Y - S.Y) - (E.Y - S.Y) * (P.X - S.X), -1e-12) << Str(P);
    }
  }

  TDynFPoints Same{{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  // Equal points give no hull, and the call returns false.
  EXPECT_FALSE(PM().ConvexHull(Same));  // all equal
  TDynFPoints Three{{0, 0}, {1, 0}, {0, 1}};
  EXPECT_TRUE(PM().ConvexHull(Three));
  EXPECT_EQ(Three.size(), 3u);
}

namespace {

// The hull by another method (monotone chains over the points sorted by X, collinear points
// dropped), turned to the order ConvexHull gives: counter-clockwise, ending with the lowest point
// (the rightmost of the lowest).
TDynFPoints ReferenceHull(TDynFPoints P) {
  std::sort(P.begin(), P.end(), [](auto& a, auto& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  P.erase(std::unique(P.begin(), P.end(), [](auto& a, auto& b) { return a.X == b.X && a.Y == b.Y; }), P.end());
  auto Cross = [](const TFPoint& O, const TFPoint& A, const TFPoint& B) {
    return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X);
  };
  // Room for both chains. The lower chain runs left to right and the upper chain back from right
  // to left.
  TDynFPoints H(2 * P.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    while (k >= 2 && Cross(H[k - 2], H[k - 1], P[i]) <= 0) --k;
    H[k++] = P[i];
  }
  // The loop starts at the second-to-last point. t keeps the finished lower chain from being
  // popped.
  for (std::size_t i = P.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(H[k - 2], H[k - 1], P[i]) <= 0) --k;
    H[k++] = P[i];
  }
  // The last point pushed repeats the first, so it is cut off.
  H.resize(k - 1);
  // The pivot is the lowest point, and on a tie the rightmost. Rotating it to the end gives
  // ConvexHull's order.
  const auto Pivot = std::min_element(H.begin(), H.end(), [](auto& a, auto& b) {
    return a.Y < b.Y || (a.Y == b.Y && a.X > b.X);
  });
  std::rotate(H.begin(), Pivot + 1, H.end());
  return H;
}

}  // namespace

TEST(M2dPolygonManager, ConvexHullAgreesWithMonotoneChainsInHostileOrders) {
  std::mt19937_64 Rng(41);
  std::uniform_real_distribution<double> U(-1000, 1000);
  TDynFPoints Cloud(5000);
  for (TFPoint& P : Cloud) P = {U(Rng), U(Rng)};
  // 40 by 30 lattice points: whole rows and columns lie on the hull, but only its 4 corners are
  // vertices.
  TDynFPoints Grid;  // whole rows and columns on the hull
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 30; ++j) Grid.push_back({double(i), double(j)});
  TDynFPoints Ring;  // every point on the hull, some twice, and the centre
  for (int i = 0; i < 1000; ++i)
    Ring.push_back({500 * std::cos(2 * std::numbers::pi * i / 1000), 500 * std::sin(2 * std::numbers::pi * i / 1000)});
  // The first 100 ring points are repeated, and the centre is added inside.
  Ring.insert(Ring.end(), Ring.begin(), Ring.begin() + 100);
  Ring.push_back({0, 0});
  TDynFPoints FarOff;  // a small cloud far from the origin, where differences lose digits
  // Spread of about ±1 around 1e9, −3e8: differences between points keep far fewer digits than the
  // coordinates.
  for (int i = 0; i < 3000; ++i) FarOff.push_back({1e9 + U(Rng) / 1000, -3e8 + U(Rng) / 1000});
  struct TSet {
    const char* Name;
    const TDynFPoints& Pts;
  };
  for (const TSet& S : {TSet{"cloud", Cloud}, TSet{"grid", Grid}, TSet{"ring", Ring}, TSet{"far off", FarOff}}) {
    const TDynFPoints Want = ReferenceHull(S.Pts);
    auto ByX = [](auto& a, auto& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); };
    // ByAngle sorts by atan2 about the origin, not about any hull point.
    auto ByAngle = [](auto& a, auto& b) { return std::atan2(a.Y, a.X) < std::atan2(b.Y, b.X); };
    for (int Order = 0; Order < 5; ++Order) {
      TDynFPoints P = S.Pts;
      if (Order == 1) std::sort(P.begin(), P.end(), ByX);
      // Sorting through reverse iterators leaves the vector in descending X order.
      if (Order == 2) std::sort(P.rbegin(), P.rend(), ByX);
      if (Order == 3) std::sort(P.begin(), P.end(), ByAngle);
      if (Order == 4) {  // organ pipe: up by X, then back down
        std::sort(P.begin(), P.end(), ByX);
        TDynFPoints Pipe;
        for (std::size_t i = 0; i < P.size(); i += 2) Pipe.push_back(P[i]);
        // Starts at the last odd index: for size 6 it visits 5, 3, 1, and for size 5 it visits 3,
        // 1. Below zero the size_t wraps to a huge value, and i < P.size() ends the loop.
        for (std::size_t i = P.size() - 1 - (P.size() % 2 == 0 ? 0 : 1); i < P.size(); i -= 2) Pipe.push_back(P[i]);
        P = Pipe;
      }
      ASSERT_TRUE(PM().ConvexHull(P)) << S.Name << " order " << Order;
      // A tolerance of 0: every order must give exactly the reference vertices in the reference
      // order.
      ExpectPoints(P, Want, std::string(S.Name) + " order " + std::to_string(Order), 0);
    }
  }
  EXPECT_EQ(ReferenceHull(Grid).size(), 4u);
  EXPECT_EQ(ReferenceHull(Ring).size(), 1000u);
}

TEST(M2dPolygonManager, ConvexHullOfDegenerateSets) {
  // All equal, or equal within the tolerance: a single point, no hull.
  TDynFPoints Same(1000, TFPoint{3, 4});
  EXPECT_FALSE(PM().ConvexHull(Same));
  TDynFPoints Near{{3, 4}, {3 + 1e-9, 4}, {3, 4 + 1e-9}, {3 + 1e-9, 4 + 1e-9}};
  // Points within 1e-9 of each other count as one point.
  EXPECT_FALSE(PM().ConvexHull(Near));
  TDynFPoints NearApart{{3, 4}, {3, 4 + 2e-9}, {3 + 5e-9, 4 + 1e-9}, {3 + 5e-9, 4 - 1e-9}, {3 + 2e-9, 4 + 5e-9}};
  EXPECT_FALSE(PM().ConvexHull(NearApart));
  // Points on one line, in any order: the two ends, the far one first, however the points
  // are ordered and wherever the line runs.
  struct TLine {
    TFPoint From, Step;
  };
  for (const TLine& L : {TLine{{0, 0}, {1, 1}}, TLine{{0, 5}, {1, 0}}, TLine{{2, -3}, {0, 1}}, TLine{{7, 1}, {-3, 2}}}) {
    TDynFPoints P;
    // 500 evenly spaced points; only the two ends may remain.
    for (int i = 0; i < 500; ++i) P.push_back({L.From.X + i * L.Step.X, L.From.Y + i * L.Step.Y});
    const TFPoint A = P.front(), B = P.back();
    // As in ReferenceHull, the low end has the smaller Y, or on a tie the larger X, and it must
    // come last. For the line from 0,5 with step 1,0, A = 0,5 is not low, so the result is 0,5
    // then 499,5.
    const bool AIsLow = A.Y < B.Y || (A.Y == B.Y && A.X > B.X);
    for (int Order = 0; Order < 3; ++Order) {
      TDynFPoints Q = P;
      if (Order == 1) std::reverse(Q.begin(), Q.end());
      if (Order == 2) std::shuffle(Q.begin(), Q.end(), std::mt19937_64(5));
      ASSERT_TRUE(PM().ConvexHull(Q));
      ExpectPoints(Q, AIsLow ? TDynFPoints{B, A} : TDynFPoints{A, B}, "line order " + std::to_string(Order), 0);
    }
  }
  // A point without a value, or beyond the Doubles' range from the others, is refused.
  TDynFPoints Bad{{0, 0}, {1, 0}, {std::nan(""), 1}, {0, 1}};
  EXPECT_FALSE(PM().ConvexHull(Bad));
  // 1.7e308 − (−1.7e308) = 3.4e308 exceeds the largest double, so differences overflow to
  // infinity.
  TDynFPoints Far{{-1.7e308, 0}, {1.7e308, 0}, {0, 1}, {0, 2}};
  EXPECT_FALSE(PM().ConvexHull(Far));
  // Points a few 1e-9 radians apart about the pivot still come in angle order.
  TDynFPoints Thin{{0, 0}, {1000, 1e-6}, {1000, 2e-6}, {500, 2e-6}, {0, 1}, {-1, 1}};
  ASSERT_TRUE(PM().ConvexHull(Thin));
  ExpectPoints(Thin, ReferenceHull({{0, 0}, {1000, 1e-6}, {1000, 2e-6}, {500, 2e-6}, {0, 1}, {-1, 1}}), "thin", 0);
}

TEST(M2dPolygonManager, SelfIntersectionReportsTheFirstCrossingPairInEdgeOrder) {
  // Random outlines cross themselves many times; the reported pair is the first in the order
  // "edge i upwards, edge j from the last edge downwards", as a plain search over all pairs finds.
  std::mt19937_64 Rng(17);
  std::uniform_real_distribution<double> U(0, 100);
  for (int Round = 0; Round < 200; ++Round) {
    // 4 to 43 random vertices; every third round is closed by repeating the first.
    TDynFPoints P(std::size_t(4 + Round % 40));
    for (TFPoint& X : P) X = {U(Rng), U(Rng)};
    if (Round % 3 == 0) P.push_back(P.front());  // closed
    TDynFPoints C = P;
    // The reference search works on a closed copy, so its edge i always runs from C[i] to C[i +
    // 1].
    if (!(C.front().X == C.back().X && C.front().Y == C.back().Y)) C.push_back(C.front());
    const int32_t nEdges = int32_t(C.size()) - 1;
    int32_t WantI = -1, WantJ = -1;
    // i rises and j falls from the last edge, skipping neighbours (j ≥ i + 2). The first hit is
    // the pair expected.
    for (int32_t i = 0; i < nEdges && WantI < 0; ++i)
      for (int32_t j = nEdges - 1; j >= i + 2; --j) {
        // The first and last edges share C[0], so they are neighbours as well.
        if (i == 0 && j == nEdges - 1) continue;
        double xc, yc;
        TLineIntersectionMode Mode = lNoIntersection;
        // Only a proper crossing, with tolerance 1e-8, counts; touching ends do not.
        if (M2dQueryer->Intersected_Line(C[i].X, C[i].Y, C[i + 1].X, C[i + 1].Y, C[j].X, C[j].Y, C[j + 1].X,
                                         C[j + 1].Y, xc, yc, &Mode, 1e-8) &&
            Mode == lIntersection) {
          WantI = i;
          WantJ = j;
          break;
        }
      }
    int32_t i1 = -1, i3 = -1;
    // Output pointers may be null; only i1 and i3 are wanted here.
    const bool Got = PM().IsPolygonSelfIntersected(P, &i1, nullptr, &i3);
    ASSERT_EQ(Got, WantI >= 0) << Round;
    if (Got) {
      EXPECT_EQ(i1, WantI) << Round;
      EXPECT_EQ(i3, WantJ) << Round;
    }
  }
}
