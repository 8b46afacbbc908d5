/*
 * Covers the queryer's small predicates and measures. These include its single instance, tolerant
 * float and point comparisons, emptiness tests, tail-to-head links and orientation. They also
 * include rectangle containment and overlap, extents over many container forms, lengths, counts,
 * statistics, and arc and circle centres. The cases state which Y order each function reads: some
 * take the larger Y in Top and others the smaller, with integer TRect results using the smaller.
 * Edge behaviour is pinned down throughout: NaN and infinity, 32-bit saturation, empty or null
 * input giving false with zeroed outputs, and rounding near a zero square root.
 */
#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TM2dQueryer& Q() { return *M2dQueryer; }

TFRect R4(double L, double T, double R, double B) {
  TFRect X;
  X.Left = L;
  X.Top = T;
  X.Right = R;
  X.Bottom = B;
  return X;
}

void ExpectRect(const TFRect& Got, const TFRect& Want, const std::string& What) {
  EXPECT_DOUBLE_EQ(Got.Left, Want.Left) << What;
  EXPECT_DOUBLE_EQ(Got.Top, Want.Top) << What;
  EXPECT_DOUBLE_EQ(Got.Right, Want.Right) << What;
  EXPECT_DOUBLE_EQ(Got.Bottom, Want.Bottom) << What;
}

// Num is stored as laPtNum apart from the points actually given, so the Zero and Four cases can
// claim a count that differs from them.
TFLineArc PtsItem(std::initializer_list<TFPoint> P, int Num) {
  TFLineArc A{};
  A.laType = laPts;
  int i = 0;
  for (const TFPoint& X : P) A.laPoints[i++] = X;
  A.laPtNum = uint8_t(Num);
  return A;
}

// Only the end points are set, which is all the tail-to-head check reads from an arc in these
// cases.
TFLineArc ArcItem(TFPoint S, TFPoint E) {
  TFLineArc A{};
  A.laType = laArc;
  A.laArcSXY = S;
  A.laArcEXY = E;
  return A;
}

}  // namespace

TEST(M2dQueryer, OneInstanceRunsFromStartUp) {
  ASSERT_NE(M2dQueryer, nullptr);
  // Create hands back the running instance. Calling Free on it leaves M2dQueryer usable, as the
  // lines after it show.
  TM2dQueryer* Again = TM2dQueryer::Create();
  EXPECT_EQ(Again, M2dQueryer);
  Again->Free();
  EXPECT_EQ(ToUtf8(M2dQueryer->UnitFileName()), "M2dQuery");
  EXPECT_THROW(M2dQueryer->M2dQueryerProc(0), EAbstractError);
  EXPECT_THROW(M2dQueryer->M2dQueryerFunc(0), EAbstractError);
  // Setting the inch tolerance sets both fields to the same value.
  Q().SetIntersectedTol_Inch(0.5);
  EXPECT_EQ(Q().FIntersectedTol_Inch, 0.5);
  EXPECT_EQ(Q().FIntersectedTol, 0.5);  // the working unit is the inch
}

TEST(M2dQueryer, TolerantComparisons) {
  // Equality holds up to a difference of exactly 1e-8 and fails at 1.1e-8. Bigger needs A above B
  // by more than that tolerance.
  struct Case {
    double A, B;
    bool Equal, Bigger;  // IsEqual_Float, IsBigger_AthanB_Float
  };
  const Case Cases[] = {
      {1.0, 1.0, true, false},
      {0, 1e-8, true, false},
      {1e-8, 0, true, false},
      {0, 1.1e-8, false, false},
      {1.1e-8, 0, false, true},
      {NaN, 1, false, false},  // a NaN is never equal to anything ...
      {NaN, NaN, false, false},  // ... not even to a NaN
      {Inf, -Inf, false, true},
      {Inf, Inf, true, false},
      {Inf, 1, false, true},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    EXPECT_EQ(Q().IsEqual_Float(C.A, C.B), C.Equal) << "case " << i;
    EXPECT_EQ(Q().IsBigger_AthanB_Float(C.A, C.B), C.Bigger) << "case " << i;
  }
  EXPECT_TRUE(Q().IsEqual_Float01(1, 1.4, -0.5));  // the tolerance's magnitude
  EXPECT_FALSE(Q().IsEqual_Float01(1, 1.6, 0.5));
  EXPECT_TRUE(Q().IsBigger_AthanB_Float01(2, 1, -0.5));
  EXPECT_TRUE(Q().IsEqual_TFPoint({1, 2}, {1 + 5e-9, 2 - 5e-9}));
  EXPECT_FALSE(Q().IsEqual_TFPoint1(1, 2, 1, 2.1));
  // The tolerance is inclusive: each coordinate differs by exactly 0.5.
  EXPECT_TRUE(Q().IsEqual_TFPoint0({1, 2}, {1.5, 1.5}, 0.5));
  EXPECT_FALSE(Q().IsEqual_TFPoint2(1, 2, 1, 2, -0.1));  // used as given
  // INT_MIN and INT_MAX differ by 4294967295, which is more than INT_MAX. The points must compare
  // unequal, so the difference may not wrap in 32 bits.
  EXPECT_TRUE(Q().IsEqual_TPoint0({INT_MIN, 0}, {INT_MAX, 0}, INT_MAX) == false);
  // Both coordinates differ by exactly 2, and the tolerance of 2 accepts that.
  EXPECT_TRUE(Q().IsEqual_TPoint0({-3, 3}, {-1, 1}, 2));
  TFLine A{}, B{};
  A.sXY = B.sXY = {1, 1};
  A.eXY = B.eXY = {2, 2};
  A.lnW = 5;
  EXPECT_TRUE(Q().IsEqual_TFLine(A, B));  // widths ignored
  // S1 uses a raw LongBool of 1 where S2 uses true, and their first arguments differ.
  TStepRepeat S1 = M2dManager->StepRepeat({1, 1}, 90, LongBool::FromRaw(1), {2, 3});
  TStepRepeat S2 = M2dManager->StepRepeat({9, 9}, 90, true, {2, 3});
  EXPECT_TRUE(Q().IsEqual_TStepRepeat(S1, S2));  // mirror flags as Booleans, datums ignored
  EXPECT_FALSE(Q().IsEmpty_TStepRepeat(S1));
  // A near-zero angle, no mirror and {0,0} count as empty.
  EXPECT_TRUE(Q().IsEmpty_TStepRepeat(M2dManager->StepRepeat({5, 5}, 1e-9, false, {0, 0})));
}

TEST(M2dQueryer, EmptinessOfRectanglesAndTrees) {
  struct Case {
    TFRect R;
    bool Empty;
  };
  // Cases in order: a unit square with the larger Y in Top is not empty; zero width, Right below
  // Left, Top below Bottom and a height of only 1e-9 all count as empty.
  for (const Case& C : {Case{R4(0, 1, 1, 0), false}, Case{R4(0, 1, 0, 0), true}, Case{R4(1, 1, 0, 0), true},
                        Case{R4(0, 0, 1, 1), true}, Case{R4(0, 1e-9, 1, 0), true}})
    EXPECT_EQ(Q().IsEmpty_TFRect(C.R), C.Empty) << C.R.Left << "," << C.R.Top << "," << C.R.Right;

  // A tree counts as empty until some descendant holds an object list. Two levels of empty
  // children are still empty, and any object makes it not empty, even the root itself.
  TQuadTreeNode Root{};
  EXPECT_TRUE(Q().IsEmpty_TQuadTreeNode(Root));
  TQuadTreeNodes Kids{};
  Root.nodeChilds = &Kids;
  TQuadTreeNodes GrandKids{};
  Kids[3].nodeChilds = &GrandKids;
  EXPECT_TRUE(Q().IsEmpty_TQuadTreeNode(Root));
  TList Objects;
  Objects.Add(&Root);
  GrandKids[1].nodeObjects = &Objects;
  EXPECT_FALSE(Q().IsEmpty_TQuadTreeNode(Root));
  EXPECT_TRUE(Q().IsEmpty_TDynFPoints({}));
  EXPECT_FALSE(Q().IsEmpty_TDynFPoints({{0, 0}}));
}

TEST(M2dQueryer, TailHeadConnectionNeedsTwoDistinctItemsWithUsedPoints) {
  const TFLineArc P2 = PtsItem({{0, 0}, {5, 5}}, 2);
  const TFLineArc P3 = PtsItem({{5, 5}, {6, 6}, {7, 7}}, 3);
  const TFLineArc A = ArcItem({7, 7}, {0, 0});
  const TFLineArc Zero = PtsItem({{5, 5}}, 0);
  const TFLineArc Four = PtsItem({{5, 5}, {5, 5}, {5, 5}}, 4);
  struct Case {
    const TFLineArc *Tail, *Head;
    bool Want;
  };
  // The tail's last point must equal the head's first. Null items, the same item twice, and a
  // laPtNum of 0 or 4 all give false.
  const Case Cases[] = {
      {&P2, &P3, true},     {&P3, &A, true},   {&A, &P2, true},    {&P3, &P2, false},
      {nullptr, &P3, false}, {&P2, nullptr, false}, {&P2, &P2, false},
      {&Zero, &P3, false},  {&P2, &Zero, false}, {&Four, &P3, false},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    TFPoint T{-1, -1}, H{-1, -1};
    EXPECT_EQ(Q().IsTailHeadConnected_TFLineArc(Cases[i].Tail, Cases[i].Head, T, H), Cases[i].Want) << "case " << i;
  }
  TFPoint T{-1, -1}, H{-1, -1};
  // Both outputs receive the meeting point, (7,7).
  Q().IsTailHeadConnected_TFLineArc(&P3, &A, T, H);
  EXPECT_EQ(T.X, 7);
  EXPECT_EQ(H.X, 7);

  TFLine L1{}, L2{};
  L1.eXY = {3, 4};
  L2.sXY = {3, 4};
  // The zero-initialised lines meet where L1's end equals L2's start, at (3,4).
  EXPECT_TRUE(Q().IsTailHeadConnected_TFLine(&L1, &L2, T, H));
  EXPECT_FALSE(Q().IsTailHeadConnected_TFLine(nullptr, &L2, T, H));
  EXPECT_FALSE(Q().IsTailHeadConnected_TFLine(&L1, nullptr, T, H));
  EXPECT_FALSE(Q().IsTailHeadConnected_TFLine(&L1, &L1, T, H));
}

TEST(M2dQueryer, OrientationAndPointPredicates) {
  // (1,0) then (0,1) turns left, giving counter-clockwise. A zero turn, as with two vectors along
  // the X axis, reports clockwise.
  EXPECT_EQ(Q().Orientation1(1, 0, 0, 1), oCCW);
  EXPECT_EQ(Q().Orientation1(1, 0, 2, 0), oCW);  // collinear counts as clockwise
  EXPECT_EQ(Q().Orientation1(0, 1, 1, 0), oCW);
  EXPECT_EQ(Q().Orientation2({1, 1}, {2, 1}, {1, 2}), oCCW);
  EXPECT_EQ(Q().Orientation2(1, 1, 1, 2, 2, 1), oCW);

  struct VecCase {
    double ux, uy, vx, vy;
    bool Perpendicular, Parallel;
  };
  // Perpendicular needs a zero dot product and parallel a zero cross product. (2,4) and (-1,-2)
  // point opposite ways and still count as parallel.
  for (const VecCase C : {VecCase{1, 0, 0, 1, true, false}, {1, 1, 1, -1, true, false}, {1, 0, 1, 0, false, true},
                          {2, 4, -1, -2, false, true}, {1, 2, 3, 4, false, false}})
    EXPECT_TRUE(Q().IsPerpendicular(C.ux, C.uy, C.vx, C.vy) == C.Perpendicular &&
                Q().IsParallel(C.ux, C.uy, C.vx, C.vy) == C.Parallel)
        << C.ux << "," << C.uy << " / " << C.vx << "," << C.vy;

  EXPECT_TRUE(Q().IsCollinear(0, 0, 1, 1, 5, 5));
  EXPECT_FALSE(Q().IsCollinear(0, 0, 1, 1, 5, 5.1));
  // With tolerance 0.5, a point 0.1 off the line counts as collinear.
  EXPECT_TRUE(Q().IsCollinear(0, 0, 1, 1, 5, 5.1, 0.5));

  struct SegCase {
    double x, y;
    bool OnSegment;
  };
  // Both ends are included. Both functions reject (11,11) beyond the end, so PointOnLine also
  // stops at the segment here.
  for (const SegCase C : {SegCase{5, 5, true}, {0, 0, true}, {10, 10, true}, {11, 11, false}, {5, 5.001, false}}) {
    EXPECT_EQ(Q().PointOnSegment(C.x, C.y, 0, 0, 10, 10), C.OnSegment) << C.x << "," << C.y;
    EXPECT_EQ(Q().PointOnLine(C.x, C.y, 0, 0, 10, 10), C.OnSegment) << C.x << "," << C.y;
  }
  double d = -1;
  // d receives the squared distance, 9 + 16 = 25, and a point on the circle counts as inside.
  EXPECT_TRUE(Q().PointInCircle(3, 4, 0, 0, 5, &d));
  EXPECT_EQ(d, 25);
  EXPECT_FALSE(Q().PointInCircle(3, 4.1, 0, 0, 5));
  EXPECT_TRUE(Q().PointOnCircle(3, 4, 0, 0, 5, &d));
  EXPECT_FALSE(Q().PointOnCircle(3, 3, 0, 0, 5));
  EXPECT_TRUE(Q().InSide_Circle({0, -5}, {0, 0}, 5));
  // A point exactly 1 from the centre line is inside for width 1. Past the line's end, at (11,1),
  // it is not.
  EXPECT_TRUE(Q().Inside_ThickLine({5, 1}, {0, 0}, {10, 0}, 1));
  EXPECT_FALSE(Q().Inside_ThickLine({11, 1}, {0, 0}, {10, 0}, 1));
}

TEST(M2dQueryer, InsideTestsAndRectangleOverlap) {
  // The corner (0,0) counts as inside. InSideTFRect reads the larger Y in Top, so the flipped
  // rectangle holds nothing.
  EXPECT_TRUE(Q().InSideTFRect({0, 0}, R4(0, 10, 10, 0)));
  EXPECT_FALSE(Q().InSideTFRect({5, 5}, R4(0, 0, 10, 10)));  // read with the larger Y in Top
  EXPECT_TRUE(Q().InSideTFRect0(5, 5, R4(0, 0, 10, 10), false));
  EXPECT_TRUE(Q().InSideTFRect01(R4(1, 9, 9, 1), R4(0, 10, 10, 0), true));
  EXPECT_FALSE(Q().InSideTFRect01(R4(1, 11, 9, 1), R4(0, 10, 10, 0), true));
  // TRect containment includes the far corner (10,10), and a float point at 9.5 is tested against
  // the same integer bounds.
  EXPECT_TRUE(Q().InSideTRect(TPoint{10, 10}, TRect{0, 0, 10, 10}));
  EXPECT_TRUE(Q().InSideTRect(TFPoint{9.5, 0}, TRect{0, 0, 10, 10}));
  EXPECT_TRUE(Q().InSideTRect01(TRect{1, 1, 2, 2}, TRect{0, 0, 10, 10}));

  TRect And{};
  // Rectangles that only touch at a corner still count, and the overlap is written to And when it
  // is given.
  EXPECT_TRUE(Q().IntersectedOrInSide_TRect({0, 0, 10, 10}, {5, 5, 20, 20}, &And));
  EXPECT_EQ(And, (TRect{5, 5, 10, 10}));
  EXPECT_TRUE(Q().IntersectedOrInSide_TRect({0, 0, 10, 10}, {10, 10, 20, 20}, nullptr));  // touching
  EXPECT_FALSE(Q().IntersectedOrInSide_TRect({0, 0, 10, 10}, {11, 0, 20, 20}, &And));
  // Both rectangles are widened by 1, to {-1,-1,11,11} and {10,-1,21,21}, and their overlap is
  // {10,-1,11,11}.
  EXPECT_TRUE(Q().IntersectedOrInSide_TRectA({0, 0, 10, 10}, {11, 0, 20, 20}, &And, 1));
  EXPECT_EQ(And, (TRect{10, -1, 11, 11}));
  // Widening at the edges of the 32-bit range saturates.
  EXPECT_TRUE(Q().IntersectedOrInSide_TRectA({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1, 1}, &And, 10));
  EXPECT_EQ(And, (TRect{-10, -10, 11, 11}));
  EXPECT_TRUE(Q().IntersectedOrInSide_TRectA({INT_MAX, 0, INT_MAX, 0}, {INT_MAX, 0, INT_MAX, 0}, &And, 5));
  EXPECT_EQ(And.Right, INT_MAX);

  TFRect FAnd{};
  EXPECT_TRUE(Q().IntersectedOrInSide_TFRect(R4(0, 10, 10, 0), R4(5, 20, 20, 5), &FAnd, 0, false));
  ExpectRect(FAnd, R4(5, 10, 10, 5), "larger Y in Top");
  EXPECT_TRUE(Q().IntersectedOrInSide_TFRect(R4(0, 0, 10, 10), R4(5, 5, 20, 20), &FAnd, 0, true));
  ExpectRect(FAnd, R4(5, 5, 10, 10), "smaller Y in Top");
  EXPECT_FALSE(Q().IntersectedOrInSide_TFRect(R4(0, 10, 10, 0), R4(11, 10, 20, 0), nullptr, 0.4, false));
  // The gap between x = 10 and x = 11 closes at 0.5 per side, meeting at 10.5, while 0.4 leaves it
  // open. The result's Top and Bottom come out as 10.5 and -0.5.
  EXPECT_TRUE(Q().IntersectedOrInSide_TFRect(R4(0, 10, 10, 0), R4(11, 10, 20, 0), &FAnd, 0.5, false));
  ExpectRect(FAnd, R4(10.5, 10.5, 10.5, -0.5), "widened");
  EXPECT_TRUE(Q().Get_AndTFRect(R4(0, 10, 10, 0), R4(5, 20, 20, 5), FAnd, false));
  ExpectRect(FAnd, R4(5, 10, 10, 5), "and");
  EXPECT_FALSE(Q().Get_AndTFRect(R4(0, 10, 10, 0), R4(50, 20, 60, 15), FAnd, false));
  TFRect Or{};
  EXPECT_TRUE(Q().Get_OrTFRect(R4(0, 10, 10, 0), R4(5, 20, 20, 5), Or));
  ExpectRect(Or, R4(0, 20, 20, 0), "or");
  // Two zero rectangles have no union and give false.
  EXPECT_FALSE(Q().Get_OrTFRect(R4(0, 0, 0, 0), R4(0, 0, 0, 0), Or));
}

// ---------------------------------------------------------------------------------------------
// Extents

TEST(M2dQueryerExtents, PointSetsInEveryOrderMatchTheStandardAlgorithms) {
  // An odd count makes the organ fill reach its last index exactly. Values beyond 32 bits would
  // show any truncation to int.
  constexpr int N = 100001;
  std::mt19937 Rng(7);
  std::uniform_real_distribution<double> U(-5e9, 5e9);  // beyond the 32-bit range on purpose
  std::vector<double> Base(N);
  for (double& V : Base) V = U(Rng);
  std::vector<double> Sorted = Base;
  std::sort(Sorted.begin(), Sorted.end());
  std::vector<double> Reversed(Sorted.rbegin(), Sorted.rend());
  std::vector<double> Organ;  // rising then falling
  for (int i = 0; i < N; i += 2) Organ.push_back(Sorted[size_t(i)]);
  // Even indices rise and odd ones fall. For odd N the last odd index is N - 2.
  for (int i = N % 2 ? N - 2 : N - 1; i > 0; i -= 2) Organ.push_back(Sorted[size_t(i)]);
  const std::vector<double> Equal(N, 3e9);
  const std::vector<double> AllBelow(N, -3e9);
  struct Order {
    const char* Name;
    const std::vector<double>* X;
  };
  for (const Order& O : {Order{"random", &Base}, {"sorted", &Sorted}, {"reversed", &Reversed}, {"organ", &Organ},
                         {"equal", &Equal}, {"all below", &AllBelow}}) {
    TDynFPoints Pts;
    const std::vector<double>& X = *O.X;
    // Each Y is the negated mirror of X, so the smallest Y is -max X and the largest is -min X.
    for (size_t i = 0; i < X.size(); ++i) Pts.push_back({X[i], -X[X.size() - 1 - i]});
    const auto [MinX, MaxX] = std::minmax_element(X.begin(), X.end());
    double a, b, c, d;
    ASSERT_TRUE(Q().GetMinMax_TDynFPoints(Pts, a, b, c, d)) << O.Name;
    EXPECT_EQ(a, *MinX) << O.Name;
    EXPECT_EQ(c, *MaxX) << O.Name;
    EXPECT_EQ(b, -*MaxX) << O.Name;
    EXPECT_EQ(d, -*MinX) << O.Name;
    TFRect R{};
    ASSERT_TRUE(Q().GetMinMax_TDynFPoints1(Pts, R));
    // The rect form puts the largest Y, d, in Top.
    ExpectRect(R, R4(a, d, c, b), O.Name);
    ASSERT_TRUE(Q().GetMinMax_TArrayFPoints(Pts.data(), int32_t(Pts.size()), a, b, c, d));
    EXPECT_EQ(a, *MinX) << O.Name;
  }
}

TEST(M2dQueryerExtents, EmptyInputGivesZeroAndFalse) {
  double a = 1, b = 1, c = 1, d = 1;
  EXPECT_FALSE(Q().GetMinMax_TDynFPoints({}, a, b, c, d));
  EXPECT_TRUE(a == 0 && b == 0 && c == 0 && d == 0);
  a = b = c = d = 1;
  // A null array with a count of 5 still gives false and zeros.
  EXPECT_FALSE(Q().GetMinMax_TArrayFPoints(nullptr, 5, a, b, c, d));
  EXPECT_TRUE(a == 0 && d == 0);
  EXPECT_FALSE(Q().GetMinMax_TVecPoints(nullptr, a, b, c, d));
  EXPECT_FALSE(Q().GetMinMax_TDynFLines({}, a, b, c, d));
  TFRect R = R4(1, 1, 1, 1);
  EXPECT_FALSE(Q().GetMinMax_TFPointList(nullptr, R));
  ExpectRect(R, R4(0, 0, 0, 0), "empty list");
  TRect IR{1, 1, 1, 1};
  TList Empty;
  EXPECT_FALSE(Q().GetMinMax_TPointList(&Empty, IR));
  EXPECT_EQ(IR, (TRect{0, 0, 0, 0}));
  int32_t i1 = 1, i2 = 1, i3 = 1, i4 = 1;
  EXPECT_FALSE(Q().GetTDynPointsMinMax({}, i1, i2, i3, i4));
  EXPECT_EQ(i1 + i2 + i3 + i4, 0);
}

TEST(M2dQueryerExtents, ListsLinesAndShapes) {
  TList Pts;
  M2dManager->Add_TFPointList(&Pts, 3, -1);
  M2dManager->Add_TFPointList(&Pts, -2, 4);
  TFRect R{};
  EXPECT_TRUE(Q().GetMinMax_TFPointList(&Pts, R));
  ExpectRect(R, R4(-2, 4, 3, -1), "point list: larger Y in Top");
  M2dManager->Clear_TFPointList(&Pts, true);

  TList Ints;
  M2dManager->Add_TPointList(&Ints, 3, -1);
  M2dManager->Add_TPointList(&Ints, -2, 4);
  TRect IR{};
  EXPECT_TRUE(Q().GetMinMax_TPointList(&Ints, IR));
  EXPECT_EQ(IR, (TRect{-2, -1, 3, 4}));  // smaller Y in Top
  M2dManager->Clear_TPointList(&Ints);

  int32_t a, b, c, d;
  EXPECT_TRUE(Q().GetTDynPointsMinMax({{5, 5}, {-1, 7}, {2, -3}}, a, b, c, d));
  EXPECT_TRUE(a == -1 && b == -3 && c == 5 && d == 7);

  TFLine L1{}, L2{};
  L1.sXY = {0, 0};
  L1.eXY = {5, -2};
  L2.sXY = {-1, 9};
  L2.eXY = {1, 1};
  double x0, y0, x1, y1;
  EXPECT_TRUE(Q().GetMinMax_TDynFLines({L1, L2}, x0, y0, x1, y1));
  EXPECT_TRUE(x0 == -1 && y0 == -2 && x1 == 5 && y1 == 9);
  // The extents grow by half the width of 2: x -1..11 and y -6..1.
  Q().GetMinMax_Line({0, 0}, {10, -5}, 2, x0, y0, x1, y1);
  EXPECT_TRUE(x0 == -1 && y0 == -6 && x1 == 11 && y1 == 1);

  PVecPoint H = nullptr, T = nullptr;
  for (const TFPoint& P : {TFPoint{1, 1}, {4, -2}, {0, 3}}) M2dManager->Add_VecPointList(H, T, P.X, P.Y);
  EXPECT_TRUE(Q().GetTVecPointsMinMax(H, x0, y0, x1, y1));
  EXPECT_TRUE(x0 == 0 && y0 == -2 && x1 == 4 && y1 == 3);
  M2dManager->Release_VecPointList(H, T);

  // Shapes keep their extents in either Y form: a circle with the smaller Y in Top, a polygon
  // with the larger.
  TEditShape Circle, Polygon;
  // The circle's extent is stored with the smaller Y in Top and the polygon's with the larger. The
  // union comes back normalised, as (0,0) to (12,20).
  Circle.esMinMax = R4(0, 0, 2, 2);
  Polygon.esMinMax = R4(10, 20, 12, 15);
  TList Shapes;
  Shapes.Add(&Circle);
  Shapes.Add(&Polygon);
  EXPECT_TRUE(Q().GetMinMax_TEditShapeList(&Shapes, R));
  ExpectRect(R, R4(0, 0, 12, 20), "shape union: smaller Y in Top");

  int32_t Id = 99;
  PEditShape Hit = nullptr;
  // The hit is the first shape whose extent holds the point. A miss sets Id to -1 and Hit to null.
  EXPECT_TRUE(Q().Get_PEditShape(&Shapes, {1, 1}, 0, Id, &Hit));
  EXPECT_EQ(Id, 0);
  EXPECT_EQ(Hit, &Circle);
  EXPECT_TRUE(Q().Get_PEditShape(&Shapes, {11, 16}, 0, Id, &Hit));
  EXPECT_EQ(Id, 1);
  EXPECT_TRUE(Q().Get_PEditShape(&Shapes, {12.5, 20.5}, 0.5, Id, &Hit));  // widened on every side
  EXPECT_EQ(Id, 1);
  EXPECT_FALSE(Q().Get_PEditShape(&Shapes, {5, 5}, 0.5, Id, &Hit));
  EXPECT_EQ(Id, -1);
  EXPECT_EQ(Hit, nullptr);

  TList Rects;
  M2dManager->Add_TRectList(&Rects, {0, 0, 10, 10});
  M2dManager->Add_TRectList(&Rects, {5, 5, 6, 6});
  TRect Found{};
  // (5,5) lies in both rectangles and index 0 is reported, so the first match in list order wins.
  EXPECT_TRUE(Q().Get_PRect(&Rects, {5, 5}, Id, &Found));
  EXPECT_EQ(Id, 0);
  EXPECT_FALSE(Q().Get_PRect(&Rects, {50, 5}, Id));
  EXPECT_EQ(Id, -1);
  M2dManager->Clear_TRectList(&Rects);
}

// ---------------------------------------------------------------------------------------------
// Lengths, counts and statistics

TEST(M2dQueryer, LengthsAndCounts) {
  EXPECT_EQ(Q().Distance({0, 0}, {3, 4}), 5);
  EXPECT_EQ(Q().Distance(1e300, 0, -1e300, 0), 2e300);  // no overflow on the way
  // The difference of 4294967295 is exact in a double, with no 32-bit wrap.
  EXPECT_EQ(Q().Distance_TPoint({INT_MIN, 0}, {INT_MAX, 0}), 4294967295.0);
  EXPECT_EQ(Q().DistanceSquare(TPoint{INT_MIN, INT_MIN}, TPoint{INT_MAX, INT_MAX}),
            std::numeric_limits<int64_t>::max());  // beyond 64 bits: saturated
  EXPECT_EQ(Q().DistanceSquare(TPoint{0, 0}, TPoint{-3, 4}), 25);
  EXPECT_EQ(Q().DistanceSquare0(0, 0, 3, 4), 25);
  EXPECT_EQ(Q().Get_Vector({1, 1}, {4, -1}).Y, -2);

  const TFPoint Poly[] = {{0, 0}, {3, 4}, {3, 0}, {0, 0}};
  double Len = -1;
  // From index 0 to 3 the legs are 5 + 4 + 3 = 12. From 1 to 2 there is one leg of 4. Equal or
  // negative indices give false, with Len set to 0 in the equal case.
  EXPECT_TRUE(Q().GetLength_TConstFPoints(Poly, 0, 3, Len));
  EXPECT_EQ(Len, 12);
  EXPECT_TRUE(Q().GetLength_TConstFPoints(Poly, 1, 2, Len));
  EXPECT_EQ(Len, 4);
  EXPECT_FALSE(Q().GetLength_TConstFPoints(Poly, 2, 2, Len));
  EXPECT_EQ(Len, 0);
  EXPECT_FALSE(Q().GetLength_TConstFPoints(Poly, -1, 2, Len));

  PVecPoint H = nullptr, T = nullptr;
  for (const TFPoint& P : Poly) M2dManager->Add_VecPointList(H, T, P.X, P.Y);
  EXPECT_TRUE(Q().GetLength_TVectPoints(H, nullptr, Len));
  EXPECT_EQ(Len, 12);
  // Up to the third node the legs are 5 + 4 = 9, and from a node to itself the length is 0.
  EXPECT_TRUE(Q().GetLength_TVectPoints(H, H->next->next, Len));
  EXPECT_EQ(Len, 9);
  EXPECT_TRUE(Q().GetLength_TVectPoints(H, H, Len));
  EXPECT_EQ(Len, 0);
  int32_t n = 0;
  // Counts include both end nodes. With nullptr the count runs to the list's end, which gives all
  // 4.
  Q().GetTVecPointsNum(H, nullptr, n);
  EXPECT_EQ(n, 4);
  Q().GetTVecPointsNum(H->next, H->next->next, n);
  EXPECT_EQ(n, 2);
  Q().GetTVecPointsNum(H->next, H, n);  // the end node is never met: to the list's end
  EXPECT_EQ(n, 3);
  double cx, cy;
  // The mean includes the repeated (0,0): x = 6/4 = 1.5 and y = 4/4 = 1.
  EXPECT_TRUE(Q().GetTVecPointsGravityCenter(H, cx, cy));
  EXPECT_EQ(cx, 1.5);
  EXPECT_EQ(cy, 1);
  M2dManager->Release_VecPointList(H, T);
  EXPECT_FALSE(Q().GetTVecPointsGravityCenter(nullptr, cx, cy));
  EXPECT_TRUE(cx == 0 && cy == 0);
  EXPECT_TRUE(Q().Get_GravityCenter_TDynFPoints({{0, 0}, {4, 2}}, cx, cy));
  EXPECT_TRUE(cx == 2 && cy == 1);
}

TEST(M2dQueryer, StatisticsOverValues) {
  struct Case {
    std::vector<double> V;
    bool Sort;
    double Mean, Median, Min, Max;
  };
  // An even count takes the median as the mean of the middle two, here 2.5. Unsorted {9,1,5} takes
  // the middle value 1 and uses the first and last values as min and max.
  const Case Cases[] = {
      {{3, 1, 2, 4}, true, 2.5, 2.5, 1, 4},
      {{1, 3}, false, 2, 2, 1, 3},
      {{5}, false, 5, 5, 5, 5},
      {{9, 1, 5}, true, 5, 5, 1, 9},
      {{9, 1, 5}, false, 5, 1, 9, 5},  // unsorted: the middle and the ends as they stand
      {{2, 2, 2, 2}, true, 2, 2, 2, 2},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    double Mean, Median, Min, Max;
    // Separate copies are needed because the sort flag sorts the passed array in place.
    TDynFloats A = C.V, B = C.V, D = C.V;
    EXPECT_TRUE(Q().Value_Mean(A, Mean, C.Sort));
    EXPECT_TRUE(Q().Value_Median(B, Median, C.Sort));
    EXPECT_TRUE(Q().Value_MinMax(D, Min, Max, C.Sort));
    EXPECT_EQ(Mean, C.Mean) << "case " << i;
    EXPECT_EQ(Median, C.Median) << "case " << i;
    EXPECT_EQ(Min, C.Min) << "case " << i;
    EXPECT_EQ(Max, C.Max) << "case " << i;
    if (C.Sort) {
      EXPECT_TRUE(std::is_sorted(D.begin(), D.end())) << "case " << i;  // sorted in place
    }
  }
  TDynFloats None;
  double m = 7, lo = 7, hi = 7;
  EXPECT_FALSE(Q().Value_Mean(None, m, true));
  EXPECT_FALSE(Q().Value_MinMax(None, lo, hi, true));
  EXPECT_TRUE(m == 0 && lo == 0 && hi == 0);
}

// ---------------------------------------------------------------------------------------------
// Centres

TEST(M2dQueryer, CentresAndMiddles) {
  // The centre of x 0..4 and y 2..10 is (2,6).
  const TFPoint C = Q().Center_TFRect(R4(0, 10, 4, 2));
  EXPECT_TRUE(C.X == 2 && C.Y == 6);
  EXPECT_EQ(Q().MiddlePoint(TPoint{0, 0}, TPoint{5, 3}), (TPoint{2, 2}));  // 2.5 and 1.5: halves to even
  // Equal extreme points give themselves back without overflow.
  EXPECT_EQ(Q().MiddlePoint(TPoint{INT_MAX, INT_MIN}, TPoint{INT_MAX, INT_MIN}), (TPoint{INT_MAX, INT_MIN}));
  EXPECT_EQ(Q().MiddlePoint_TFPoint({1, 1}, {2, 4}).Y, 2.5);

  struct ArcCase {
    TFPoint S, E;
    TRotateOrient O;
    TFPoint Want;
  };
  const double h = std::sqrt(0.5);
  // Each expected point is the arc's angular middle. Clockwise from (1,0) to (0,1) the middle lies
  // at 225 degrees, and a full clockwise turn from (1,0) puts it at (-1,0).
  const ArcCase Arcs[] = {
      {{1, 0}, {0, 1}, oCCW, {h, h}},
      {{1, 0}, {0, 1}, oCW, {-h, -h}},    // the long way round
      {{1, 0}, {-1, 0}, oCCW, {0, 1}},
      {{1, 0}, {-1, 0}, oCW, {0, -1}},
      {{1, 0}, {1, 0}, oCW, {-1, 0}},     // a full turn clockwise
  };
  for (size_t i = 0; i < std::size(Arcs); ++i) {
    const TFPoint M = Q().MiddlePoint_Arc(Arcs[i].S, Arcs[i].E, {0, 0}, Arcs[i].O);
    EXPECT_NEAR(M.X, Arcs[i].Want.X, 1e-12) << "case " << i;
    EXPECT_NEAR(M.Y, Arcs[i].Want.Y, 1e-12) << "case " << i;
  }
  // The integer form rounds 10·sqrt(0.5) ≈ 7.07 to 7.
  EXPECT_EQ(Q().MiddlePoint_Arc(TPoint{10, 0}, TPoint{0, 10}, TPoint{0, 0}, oCCW), (TPoint{7, 7}));

  // Circle centres from the chord and the radius: at the radius from both ends.
  for (const double Rad : {1.0, 2.0, 5.0}) {
    TFPoint Cen{};
    ASSERT_TRUE(Q().CircleCenter_ByArcRad(Cen, {1, 0}, {-1, 0}, Rad));
    EXPECT_NEAR(Q().Distance(Cen, {1, 0}), Rad, 1e-12) << Rad;
    EXPECT_NEAR(Q().Distance(Cen, {-1, 0}), Rad, 1e-12) << Rad;
  }
  TFPoint Cen{};
  // The radius 0.5 is below half the chord, 1. It is raised to 1, which puts the centre at the
  // chord's middle.
  ASSERT_TRUE(Q().CircleCenter_ByArcRad(Cen, {1, 0}, {-1, 0}, 0.5));  // too small: scaled up
  EXPECT_NEAR(Cen.X, 0, 1e-12);
  EXPECT_NEAR(Cen.Y, 0, 1e-12);
  // A radius of half the chord: rounding may leave the root's operand a hair below 0, which must
  // give a centre near the chord's middle at the radius from both ends, never a NaN.
  std::mt19937_64 Rng(17);
  std::uniform_real_distribution<double> U(-1000, 1000);
  for (int i = 0; i < 2000; ++i) {
    const TFPoint S{U(Rng), U(Rng)}, E{U(Rng), U(Rng)};
    TFPoint Mid{};
    const double Half = Q().Distance(S, E) / 2;
    ASSERT_TRUE(Q().CircleCenter_ByArcRad(Mid, S, E, Half)) << "chord " << i;
    ASSERT_FALSE(std::isnan(Mid.X) || std::isnan(Mid.Y)) << "chord " << i;
    EXPECT_NEAR(Q().Distance(Mid, S), Half, 1e-9) << "chord " << i;
    EXPECT_NEAR(Q().Distance(Mid, E), Half, 1e-9) << "chord " << i;
    EXPECT_LT(Q().Distance(Mid, Q().MiddlePoint_TFPoint(S, E)), 1e-4) << "chord " << i;
  }
  TFPoint Untouched{42, 42};
  // A zero radius or coincident ends give false and leave the output point as it was.
  EXPECT_FALSE(Q().OvalCenter_ByArcRad(Untouched, {1, 0}, {-1, 0}, 0, 3, 0, 0, 1));
  EXPECT_FALSE(Q().OvalCenter_ByArcRad(Untouched, {1, 0}, {1, 0}, 2, 3, 0, 0, 1));
  EXPECT_TRUE(Untouched.X == 42 && Untouched.Y == 42);
  // The two flag combinations pick the two centres of an ellipse through both ends.
  TFPoint C1{}, C2{};
  // The checks assume the ellipse is not rotated. With radii 2 and 1, the only centres putting
  // both ends on it are (0,0) and (2,1), and the two flag settings must pick different ones.
  ASSERT_TRUE(Q().OvalCenter_ByArcRad(C1, {2, 0}, {0, 1}, 2, 1, 0, 0, 0));
  ASSERT_TRUE(Q().OvalCenter_ByArcRad(C2, {2, 0}, {0, 1}, 2, 1, 0, 0, 1));
  for (const TFPoint& Cc : {C1, C2}) {
    const double e1 = std::pow((2 - Cc.X) / 2, 2) + std::pow((0 - Cc.Y) / 1, 2);
    const double e2 = std::pow((0 - Cc.X) / 2, 2) + std::pow((1 - Cc.Y) / 1, 2);
    EXPECT_NEAR(e1, 1, 1e-12);
    EXPECT_NEAR(e2, 1, 1e-12);
  }
  EXPECT_FALSE(C1.X == C2.X && C1.Y == C2.Y);
}
