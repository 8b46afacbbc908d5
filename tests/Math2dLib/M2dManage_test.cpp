/*
 * Google Test cases pin down the shared 2D math manager: saturating half-even rounding, rectangle
 * building and ordering, angle reduction, table-based and exact rotation, vector angles,
 * point-to-segment distances, and the ownership rules of its linked lists, pointer lists, grids
 * and step-and-repeat pieces. Every test reaches the one instance through M(), which needs the
 * library started around the run. TVecList and TPointList own what they build and release it
 * through the manager in their destructors. Walk re-checks every back link whenever a linked list
 * is read.
 */
#include "Math2dLib/M2dManage.h"

#include "Math2dLib/M2dGVariable.h"
#include "Math2dLib/M2dQuery.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "Toolkit/Dialogs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

constexpr double Pi = std::numbers::pi;
// Infinities and NaN probe two paths below: rounding clamps them, while angle reduction hands them
// back unchanged.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Dereferences the global instance, so it is valid only while the library is started around the
// run.
TM2dManager& M() { return *M2dManager; }

// Fills Left, Top, Right, Bottom as given with no reordering, so expected values can be written in
// either Y convention.
TFRect R4(double L, double T, double R, double B) {
  TFRect X;
  X.Left = L;
  X.Top = T;
  X.Right = R;
  X.Bottom = B;
  return X;
}

// EXPECT_DOUBLE_EQ allows a few ULPs on each edge; What tags every failure with the case.
void ExpectRect(const TFRect& Got, const TFRect& Want, const char* What) {
  EXPECT_DOUBLE_EQ(Got.Left, Want.Left) << What;
  EXPECT_DOUBLE_EQ(Got.Top, Want.Top) << What;
  EXPECT_DOUBLE_EQ(Got.Right, Want.Right) << What;
  EXPECT_DOUBLE_EQ(Got.Bottom, Want.Bottom) << What;
}

// The points of a linked list, head to tail, checking the back links on the way.
std::vector<TFPoint> Walk(PVecPoint Head, PVecPoint Tail) {
  std::vector<TFPoint> R;
  PVecPoint Prior = nullptr;
  for (PVecPoint N = Head; N; N = N->next) {
    // Each node's prior must be the node visited just before it, nullptr for the head.
    EXPECT_EQ(N->prior, Prior);
    R.push_back(N->XY);
    Prior = N;
  }
  // Prior ends on the last node reached, which must be the recorded tail; an empty list needs a
  // null Tail.
  EXPECT_EQ(Prior, Tail);
  return R;
}

std::vector<double> Xs(const std::vector<TFPoint>& P) {
  std::vector<double> R;
  for (const TFPoint& Q : P) R.push_back(Q.X);
  return R;
}

// A linked list that frees itself, so a failing check leaks nothing.
struct TVecList {
  PVecPoint Head = nullptr, Tail = nullptr;
  TVecList() = default;
  explicit TVecList(std::initializer_list<double> X) {
    // Each V becomes the point (V, -V) appended at the tail; the negated Y shows whether both
    // coordinates travel together.
    for (double V : X) M().Add_VecPointList(Head, Tail, V, -V);
  }
  TVecList(const TVecList&) = delete;
  TVecList& operator=(const TVecList&) = delete;
  // Also runs after a test has released the list itself, so it must cope with the null ends that
  // release leaves behind.
  ~TVecList() { M().Release_VecPointList(Head, Tail); }
  std::vector<double> X() const { return Xs(Walk(Head, Tail)); }
  // Follows next i times with no bounds check; callers keep i below the node count.
  PVecPoint At(int i) const {
    PVecPoint N = Head;
    while (i-- > 0) N = N->next;
    return N;
  }
};

// A pointer list of heap TFPoint that frees its items.
struct TPointList {
  TList L;
  explicit TPointList(std::initializer_list<TFPoint> P = {}) {
    // Each point is copied onto the heap, and the list owns these copies.
    for (const TFPoint& Q : P) M().Add_TFPointList(&L, Q);
  }
  // Frees every item (true), so a test that stores pointers it does not own must empty L before
  // this runs.
  ~TPointList() { M().Clear_TFPointList(&L, true); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(M2dManager, OneInstanceRunsFromStartUp) {
  ASSERT_NE(M2dManager, nullptr);
  const uint8_t Before = TM2dManager::RefCount();
  // Create returns the existing instance instead of making a second one and only raises the
  // reference count.
  TM2dManager* Again = TM2dManager::Create();
  EXPECT_EQ(Again, M2dManager);
  EXPECT_EQ(TM2dManager::RefCount(), Before + 1);
  // Free lowers the count back; the start-up reference keeps the instance usable for the lines
  // below.
  Again->Free();
  EXPECT_EQ(TM2dManager::RefCount(), Before);
  EXPECT_EQ(ToUtf8(M2dManager->UnitFileName()), "M2dManage");
  EXPECT_TRUE(HasModuleName(u"M2dManage"));
  // Calling Test must raise EAbstractError rather than return a value.
  EXPECT_THROW(M2dManager->Test(0), EAbstractError);
}

TEST(M2dManager, RoundingIntoIntegersIsHalfEvenAndSaturates) {
  struct Case {
    double X, Y;
    TPoint Want;
  };
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2. 0.49999999999999994 is the
  // largest double below one half, so it must give 0 where adding 0.5 and truncating gives 1.
  // Out-of-range values clamp: 2147483647.5 rounds to 2147483648, which becomes INT_MAX. NaN
  // becomes 0.
  const Case Cases[] = {
      {2.5, 3.5, {2, 4}},
      {-2.5, -3.5, {-2, -4}},
      {0.49999999999999994, -0.5, {0, 0}},
      {2147483646.6, -2147483648.4, {INT_MAX, INT_MIN}},
      {1e10, -1e10, {INT_MAX, INT_MIN}},
      {Inf, -Inf, {INT_MAX, INT_MIN}},
      {NaN, 7.0, {0, 7}},
      {2147483647.5, -2147483648.5, {INT_MAX, INT_MIN}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    EXPECT_EQ(M().ToTPoint(C.X, C.Y), C.Want) << "case " << i;
    // The point overload must agree with the two-double form case by case.
    EXPECT_EQ(M().TFPoint_To_TPoint({C.X, C.Y}), C.Want) << "case " << i;
  }
  // Each edge is rounded alone, with no reordering: 1e12 clamps to INT_MAX, -0.5 rounds to 0
  // (even), 10.5 to 10, -1e300 to INT_MIN.
  EXPECT_EQ(M().ToTRect(R4(1e12, -0.5, 10.5, -1e300)), (TRect{INT_MAX, 0, 10, INT_MIN}));
  // A rectangle turned far outside the 32-bit range saturates instead of wrapping.
  const TRect Big = M().RotateTRect_Degree(0, 0, TRect{2000000000, 0, 2100000000, 10}, 180);
  // A half turn about the origin maps x to -x, so the edges become -2000000000 and -2100000000,
  // reordered so Left is the smaller.
  EXPECT_EQ(Big.Left, -2100000000);
  EXPECT_EQ(Big.Right, -2000000000);
  // About cx = -2000000000, x maps to 2*cx - x, giving -6000000000 and -6100000000; both lie below
  // INT_MIN and saturate.
  const TRect Far = M().RotateTRect_Degree(-2000000000, 0, TRect{2000000000, 0, 2100000000, 10}, 180);
  EXPECT_EQ(Far.Left, INT_MIN);
  EXPECT_EQ(Far.Right, INT_MIN);
}

TEST(M2dManager, RectangleBuildersAndArithmetic) {
  // false keeps the four values as given; true puts the smaller X in Left and the larger Y in Top.
  ExpectRect(M().FRect(5, 1, 2, 8, false), R4(5, 1, 2, 8), "unchecked");
  ExpectRect(M().FRect(5, 1, 2, 8, true), R4(2, 8, 5, 1), "checked: larger Y in Top");
  // The two corners span X -2..3 and Y -1..4, with 4 in Top.
  ExpectRect(M().FRect1({3, -1}, {-2, 4}), R4(-2, 4, 3, -1), "two points");
  ExpectRect(M().FRect(TRect{1, 2, 3, 4}), R4(1, 2, 3, 4), "from integers");
  // Inputs in either Y form.
  ExpectRect(M().FRect_And(R4(0, 10, 10, 0), R4(5, 5, 20, 20)), R4(5, 10, 10, 5), "and");
  // The union spans X 0..20 and Y 0..20 in the same form.
  ExpectRect(M().FRect_Or(R4(0, 10, 10, 0), R4(5, 5, 20, 20)), R4(0, 20, 20, 0), "or");
  // Mirroring about X = 1 maps x to 2 - x: 2 goes to 0 and 5 to -3, leaving Left above Right.
  ExpectRect(M().MirrorX_TFRect(1, R4(2, 7, 5, 3)), R4(0, 7, -3, 3), "mirror: not re-ordered");
  TFRect R = R4(5, 1, 2, 8);
  // true puts the smaller Y in Bottom.
  M().Regular_TFRect(R, true);
  ExpectRect(R, R4(2, 8, 5, 1), "regular, min left bottom");
  // false puts the smaller Y in Top instead, still with the smaller X in Left.
  M().Regular_TFRect(R, false);
  ExpectRect(R, R4(2, 1, 5, 8), "regular, min left top");
  TRect IR{9, 8, 1, 2};
  // Integer rectangles are sorted to the smaller X in Left and the smaller Y in Top.
  M().Regular_TRect_MinTopLeft(IR);
  EXPECT_EQ(IR, (TRect{1, 2, 9, 8}));
  // A 10 x 2 rectangle turned a quarter about its centre: larger Y in Top.
  ExpectRect(M().RotateRect_Degree(5, 1, R4(0, 2, 10, 0), 90), R4(4, 6, 6, -4), "rotated");
  // Narrowing to float keeps these values exactly, so exact equality is used.
  EXPECT_EQ(M().TFRect_To_TRectF(R4(1.5, 2, 3, 4)), (TRectF{1.5f, 2, 3, 4}));
}

TEST(M2dManager, AnglesAreBroughtIntoOneTurnWithoutLooping) {
  struct IntCase {
    int32_t In, Want;
  };
  // Results fall in 0..359: -30 gives 330. INT_MIN is -5965232*360 - 128, so it reduces to 360 -
  // 128 = 232; INT_MAX leaves a remainder of 127.
  for (const IntCase C : {IntCase{-30, 330}, {720, 0}, {359, 359}, {360, 0}, {-360, 0}, {INT_MIN, 232},
                          {INT_MAX, 127}})
    EXPECT_EQ(M().RegularDegree_Int(C.In), C.Want) << C.In;

  struct FloatCase {
    double In, Want;
  };
  // -1e15 is 80 modulo 360 and -1e15 - 0.5 is exact in a double, so the result is 79.5. For
  // -1e-20, adding 360 would round to exactly 360, outside the range; 0 is expected.
  const FloatCase Degrees[] = {
      {-30, 330}, {720, 0}, {359.5, 359.5}, {-1e-20, 0}, {1e17, std::fmod(1e17, 360.0)},  // 1e17 - 360 == 1e17
      {1e300, std::fmod(1e300, 360.0)}, {-1e300, 0}, {-1e15 - 0.5, 79.5},  // -1e300 is a whole number of turns
  };
  for (const FloatCase C : Degrees) {
    const double Got = M().RegularDegree_Float(C.In);
    EXPECT_DOUBLE_EQ(Got, C.Want) << C.In;
    // Every result must lie in [0, 360) with a clear sign bit, which rules out -0.0.
    EXPECT_TRUE(Got >= 0 && Got < 360 && !std::signbit(Got)) << C.In;
  }
  // Infinities come back as they are and NaN stays NaN instead of being forced into range.
  EXPECT_EQ(M().RegularDegree_Float(Inf), Inf);
  EXPECT_EQ(M().RegularDegree_Float(-Inf), -Inf);
  EXPECT_TRUE(std::isnan(M().RegularDegree_Float(NaN)));

  // Radians reduce into [0, 2*pi): -pi/2 becomes 3*pi/2 and 5*pi becomes pi.
  EXPECT_DOUBLE_EQ(M().RegularRadian(-Pi / 2), 3 * Pi / 2);
  EXPECT_DOUBLE_EQ(M().RegularRadian(5 * Pi), Pi);
  const double Huge = M().RegularRadian(1e300);
  // For 1e300 only the range is checked.
  EXPECT_TRUE(Huge >= 0 && Huge < 2 * Pi);
  EXPECT_EQ(M().RegularRadian(-Inf), -Inf);
  EXPECT_TRUE(std::isnan(M().RegularRadian(NaN)));
}

TEST(M2dManager, QuickTrigonometryReducesEveryDegreeIntoTheTables) {
  // Steps of 7 reach every residue modulo 360 within the uint16 range, since 7 and 360 share no
  // factor; each value must read the table entry at d % 360.
  for (uint32_t d = 0; d <= 65535; d += 7) {
    const uint16_t D = uint16_t(d);
    ASSERT_EQ(M().QuickSin(D), M2dSinTable[d % 360]) << d;
    ASSERT_EQ(M().QuickCos(D), M2dCosTable[d % 360]) << d;
    ASSERT_EQ(M().QuickTan(D), M2dTanTable[d % 360]) << d;
  }
  // 65535 is not a multiple of 7, so the top value is checked on its own; it reduces to 15.
  EXPECT_EQ(M().QuickSin(65535), M2dSinTable[65535 % 360]);
  // 360 reduces to 0, whose cosine entry is exactly 1.
  EXPECT_EQ(M().QuickCos(360), 1.0);
}

TEST(M2dManager, RotationsTurnCounterClockwise) {
  struct Case {
    double cx, cy, x, y, deg;
    TFPoint Want;
  };
  // Positive angles turn counter-clockwise about (cx, cy): (10,0) by 90 about the origin lands on
  // (0,10) and by -90 on (0,-10). A point on the centre stays put.
  const Case Cases[] = {
      {0, 0, 10, 0, 90, {0, 10}},     {0, 0, 10, 0, -90, {0, -10}},   {1, 1, 2, 1, 180, {0, 1}},
      {0, 0, 1, 0, 45, {std::sqrt(0.5), std::sqrt(0.5)}},             {3, 4, 3, 4, 77, {3, 4}},
      {0, 0, 10, 0, 360, {10, 0}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    const TFPoint P = M().RotateXY_Degree(C.cx, C.cy, C.x, C.y, C.deg);
    EXPECT_NEAR(P.X, C.Want.X, 1e-12) << "case " << i;
    EXPECT_NEAR(P.Y, C.Want.Y, 1e-12) << "case " << i;
    // The radian form must give the same points once degrees are converted.
    const TFPoint Q = M().RotateXY_Radian(C.cx, C.cy, C.x, C.y, C.deg * Pi / 180);
    EXPECT_NEAR(Q.X, C.Want.X, 1e-12) << "case " << i;
    EXPECT_NEAR(Q.Y, C.Want.Y, 1e-12) << "case " << i;
  }
  // The array form gives each point exactly what the single-point form gives.
  TDynFPoints Pts;
  for (int i = 0; i < 100; ++i) Pts.push_back({i * 1.25 - 40, 17.0 - i * 0.5});
  const TDynFPoints Orig = Pts;
  M().RotateXY_Degree(3.5, -2, Pts, 33.3);
  for (size_t i = 0; i < Pts.size(); ++i) {
    const TFPoint One = M().RotateXY_Degree(3.5, -2, Orig[i].X, Orig[i].Y, 33.3);
    // Exact equality: the array form must compute each point the same way, not just nearly.
    ASSERT_EQ(Pts[i].X, One.X) << i;
    ASSERT_EQ(Pts[i].Y, One.Y) << i;
  }
  // Quarter turns are exact whatever the number of turns; other angles use the tables.
  struct QCase {
    int32_t Deg;
    TFPoint Want;
  };
  // 90 maps (0.3, 0.1) to (-0.1, 0.3) with no rounding at all; -270 and 720 first reduce to 90 and
  // 0.
  for (const QCase C : {QCase{90, {-0.1, 0.3}}, {-270, {-0.1, 0.3}}, {180, {-0.3, -0.1}}, {270, {0.1, -0.3}},
                        {-90, {0.1, -0.3}}, {720, {0.3, 0.1}}}) {
    const TFPoint P = M().RotateXY_DegreeQuick(0, 0, 0.3, 0.1, C.Deg);
    EXPECT_EQ(P.X, C.Want.X) << C.Deg;
    EXPECT_EQ(P.Y, C.Want.Y) << C.Deg;
  }
  // 30 is not a quarter turn, so the result is the radius times the table's cosine and sine for
  // 30.
  const TFPoint T = M().RotateXY_DegreeQuick(0, 0, 10, 0, 30);
  EXPECT_DOUBLE_EQ(T.X, 10 * M2dCosTable[30]);
  EXPECT_DOUBLE_EQ(T.Y, 10 * M2dSinTable[30]);
}

TEST(M2dManager, VectorsAndTheirAngles) {
  const TFPoint N0 = M().VectorNormalize(0, 0);
  // A zero vector cannot be scaled to length 1; it yields this fixed diagonal value, compared
  // exactly.
  EXPECT_EQ(N0.X, 0.707106781186547);
  EXPECT_EQ(N0.Y, 0.707106781186547);
  const TFPoint N1 = M().VectorNormalize(3, -4);
  // (3,-4) has length 5, which gives (0.6, -0.8).
  EXPECT_DOUBLE_EQ(N1.X, 0.6);
  EXPECT_DOUBLE_EQ(N1.Y, -0.8);
  // 1*3 + 2*4 = 11 and 1*4 - 2*3 = -2.
  EXPECT_EQ(M().VectorDotProduct({1, 2}, {3, 4}), 11);
  EXPECT_EQ(M().VectorCrossProduct({1, 2}, {3, 4}), -2);

  struct DirCase {
    double X, Y, Want;
  };
  // Directions run in [0, 2*pi) from the positive X axis, so (0,-1) is 3*pi/2 rather than -pi/2;
  // the zero vector also reports 3*pi/2.
  for (const DirCase C : {DirCase{0, -1, 3 * Pi / 2}, {1, 0, 0}, {-1, 0, Pi}, {0, 1, Pi / 2}, {1, 1, Pi / 4},
                          {-1, -1, 5 * Pi / 4}, {0, 0, 3 * Pi / 2}}) {
    EXPECT_DOUBLE_EQ(M().VectorAngle_Radian(C.X, C.Y), C.Want) << C.X << "," << C.Y;
    EXPECT_NEAR(M().VectorAngle_Degree(C.X, C.Y), C.Want * 180 / Pi, 1e-12) << C.X << "," << C.Y;
  }
  // The two-point form measures the direction from the first point to the second: (1,1) to (1,0)
  // is (0,-1).
  EXPECT_DOUBLE_EQ(M().VectorAngle_Radian(TFPoint{1, 1}, TFPoint{1, 0}), 3 * Pi / 2);

  struct TurnCase {
    TFPoint U, V;
    double Signed, Ccw, Cw;
  };
  // The signed turn from U to V lies within [-pi, pi]. The counter-clockwise form lies in [0,
  // 2*pi) and the clockwise form in [-2*pi, 0), so a zero turn measured clockwise is -2*pi.
  const TurnCase Turns[] = {
      {{1, 0}, {0, 1}, Pi / 2, Pi / 2, -3 * Pi / 2},
      {{0, 1}, {1, 0}, -Pi / 2, 3 * Pi / 2, -Pi / 2},
      {{1, 0}, {-1, 0}, -Pi, Pi, -Pi},         // opposite vectors give -pi
      {{2, 2}, {1, 1}, 0, 0, -2 * Pi},         // equal directions: -2*pi clockwise
      {{1, 1}, {1, 1}, 0, 0, -2 * Pi},         // equal vectors
      {{0, 0}, {1, 1}, 0, 0, -2 * Pi},         // no direction to measure from
  };
  for (size_t i = 0; i < std::size(Turns); ++i) {
    const TurnCase& C = Turns[i];
    EXPECT_NEAR(M().VectorsAngle_Radian(C.U, C.V), C.Signed, 1e-15) << "case " << i;
    EXPECT_NEAR(M().VectorsAngle_Radian_ByOrient(C.U, C.V, oCCW), C.Ccw, 1e-15) << "case " << i;
    EXPECT_NEAR(M().VectorsAngle_Radian_ByOrient(C.U, C.V, oCW), C.Cw, 1e-15) << "case " << i;
  }
  // The first pair gives (2,0) and the second (0,4): a quarter turn.
  EXPECT_NEAR(M().VectorsAngle_Degree({0, 0}, {2, 0}, {5, 5}, {5, 9}), 90, 1e-12);
  // From (0,1) to (1,0) is -pi/2 signed, which counter-clockwise becomes 270 degrees.
  EXPECT_NEAR(M().VectorsAngle_Degree_ByOrient({0, 1}, {1, 0}, oCCW), 270, 1e-12);
}

TEST(M2dManager, AFailingArcCosineIsReportedAndTheTurnGoesOn) {
  THeadlessDialogs Dialogs;
  // The scope points the dialog toolkit at Dialogs, so shown messages are recorded in
  // ShownMessages.
  TDialogToolkitScope Scope(Dialogs);
  const double Turn = M().VectorsAngle_Radian({Inf, 0}, {1, 0});  // inf / inf: no cosine
  // The turn comes back as NaN, and exactly one message reports the failed arc cosine with its
  // inputs.
  EXPECT_TRUE(std::isnan(Turn));
  ASSERT_EQ(Dialogs.ShownMessages.size(), 1u);
  EXPECT_EQ(ToUtf8(Dialogs.ShownMessages[0].Msg), "NAN = ArcCos( INF / (INF*1.00000) )");
  // A well-formed pair afterwards adds no message.
  M().VectorsAngle_Radian({1, 0}, {0, 1});
  EXPECT_EQ(Dialogs.ShownMessages.size(), 1u);
}

TEST(M2dManager, PointToSegmentDistances) {
  struct Case {
    TFPoint S, E, P, Touch, Foot;
    double D2;
  };
  // Touch is the nearest point on the segment and Foot the perpendicular foot on the whole line.
  // For (12,10) against (0,0)-(10,10) the foot is (11,11), beyond the end, so Touch clamps to
  // (10,10) and the square is 4 + 0 = 4. A zero-length segment measures to its one point: 9 + 16 =
  // 25.
  const Case Cases[] = {
      {{0, 0}, {10, 0}, {5, 3}, {5, 0}, {5, 0}, 9},      // horizontal
      {{0, 0}, {10, 0}, {-4, 3}, {0, 0}, {0, 0}, 25},    // horizontal, beyond the start
      {{2, 0}, {2, 10}, {5, 12}, {2, 10}, {2, 10}, 13},  // vertical, beyond the end
      {{0, 0}, {10, 10}, {0, 10}, {5, 5}, {5, 5}, 50},   // oblique
      {{0, 0}, {10, 10}, {12, 10}, {10, 10}, {11, 11}, 4},  // oblique, foot beyond the end
      {{0, 0}, {10, 10}, {20, 20}, {10, 10}, {10, 10}, 200},  // on the line, beyond the end
      {{0, 0}, {10, 10}, {3, 3}, {3, 3}, {3, 3}, 0},     // on the segment
      {{1, 1}, {1, 1}, {4, 5}, {1, 1}, {1, 1}, 25},      // a single point
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    TFPoint Touch{}, Foot{};
    EXPECT_DOUBLE_EQ(M().DistanceSquare_L2P0(C.S, C.E, C.P, Touch, &Foot), C.D2) << "case " << i;
    EXPECT_DOUBLE_EQ(Touch.X, C.Touch.X) << "case " << i;
    EXPECT_DOUBLE_EQ(Touch.Y, C.Touch.Y) << "case " << i;
    EXPECT_DOUBLE_EQ(Foot.X, C.Foot.X) << "case " << i;
    EXPECT_DOUBLE_EQ(Foot.Y, C.Foot.Y) << "case " << i;
    // The forms without outputs must give the same square, and DistanceL2P its root.
    EXPECT_DOUBLE_EQ(M().DistanceSquare_L2P(C.S, C.E, C.P), C.D2) << "case " << i;
    EXPECT_DOUBLE_EQ(M().DistanceL2P(C.S.X, C.S.Y, C.E.X, C.E.Y, C.P.X, C.P.Y), std::sqrt(C.D2)) << "case " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Linked lists (run under the sanitizers: every node is released exactly once)

TEST(M2dManagerLinkedLists, AddInsertDeleteAndRelease) {
  TVecList L{1, 2, 3};
  // Insertion goes after the given node, so 1.5 lands after 1.
  M().Insert_VecPointList(L.Head, L.Tail, L.At(0), 1.5, 0);
  M().Insert_VecPointList(L.Head, L.Tail, L.Tail, 4, 0);  // after the tail: the new tail
  // A null position inserts nothing: 9 never appears.
  M().Insert_VecPointList(L.Head, L.Tail, nullptr, 9, 9);
  EXPECT_EQ(L.X(), (std::vector<double>{1, 1.5, 2, 3, 4}));
  M().Delete_VecPointList(L.Head, L.Tail, L.Head);
  M().Delete_VecPointList(L.Head, L.Tail, L.Tail);
  // After the head and tail deletions the list is 1.5, 2, 3, so At(1) is the node holding 2.
  M().Delete_VecPointList(L.Head, L.Tail, L.At(1));
  EXPECT_EQ(L.X(), (std::vector<double>{1.5, 3}));
  M().SwapTVecPoint(L.Head, L.Tail);
  EXPECT_EQ(L.X(), (std::vector<double>{3, 1.5}));
  EXPECT_EQ(L.Head->XY.Y, -3);  // both coordinates move
  // Release frees every node and nulls both ends, leaving the destructor an empty list.
  M().Release_VecPointList(L.Head, L.Tail);
  EXPECT_EQ(L.Head, nullptr);
  EXPECT_EQ(L.Tail, nullptr);
}

TEST(M2dManagerLinkedLists, AppendingAListToItselfStopsAtItsOriginalTail) {
  struct Case {
    int From;  // index of frHead inside the target
    std::vector<double> Want;
  };
  // Copying runs from frHead up to the tail as it was before the call; following next into the new
  // copies would never end. From index 1, nodes 2 and 3 are copied once.
  for (const Case& C : {Case{0, {1, 2, 3, 1, 2, 3}}, Case{1, {1, 2, 3, 2, 3}}, Case{2, {1, 2, 3, 3}}}) {
    TVecList L{1, 2, 3};
    M().Append_VecPointList(L.Head, L.Tail, L.At(C.From));
    EXPECT_EQ(L.X(), C.Want) << "from " << C.From;
  }
  TVecList To{1}, Fr{7, 8};
  M().Append_VecPointList(To.Head, To.Tail, Fr.Head);
  EXPECT_EQ(To.X(), (std::vector<double>{1, 7, 8}));
  // The source is copied, not moved: Fr keeps its two nodes.
  EXPECT_EQ(Fr.X(), (std::vector<double>{7, 8}));
  TVecList Empty;
  // An empty target takes copies from the given node to its own list's end, here only 8.
  M().Append_VecPointList(Empty.Head, Empty.Tail, Fr.At(1));
  EXPECT_EQ(Empty.X(), (std::vector<double>{8}));
}

TEST(M2dManagerLinkedLists, CopiesSurviveSourcesInsideTheirTargets) {
  TVecList L{1, 2, 3};
  const PVecPoint OldHead = L.Head;
  M().Copy_TVecPoints(L.Head, L.Tail, L.Head, L.Tail);  // a self-copy changes nothing
  EXPECT_EQ(L.Head, OldHead);
  EXPECT_EQ(L.X(), (std::vector<double>{1, 2, 3}));
  // A source range inside the target replaces the target with just that range, so it must be read
  // before the old nodes go.
  M().Copy_TVecPoints(L.Head, L.At(1), L.Head, L.Tail);  // the target's first part
  EXPECT_EQ(L.X(), (std::vector<double>{1, 2}));
  M().Copy_TVecPoints(L.At(1), L.At(1), L.Head, L.Tail);  // a part of the target
  EXPECT_EQ(L.X(), (std::vector<double>{2}));
  TVecList Fr{4, 5, 6}, To{9};
  // A null source tail copies to the source's end; the target's old 9 is replaced.
  M().Copy_TVecPoints(Fr.Head, nullptr, To.Head, To.Tail);
  EXPECT_EQ(To.X(), (std::vector<double>{4, 5, 6}));
  // A null source empties the target.
  M().Copy_TVecPoints(nullptr, nullptr, To.Head, To.Tail);
  EXPECT_EQ(To.Head, nullptr);
}

TEST(M2dManagerLinkedLists, ReversingAndListingNodes) {
  TVecList L{1, 2, 3, 4};
  M().Reverse_PVecPointList(L.Head, L.Tail);
  EXPECT_EQ(L.X(), (std::vector<double>{4, 3, 2, 1}));

  PBzPoint BH = nullptr, BT = nullptr;
  // Two cubic segments, each given as start, control, control, end.
  M().Add_TBzPointList(BH, BT, {0, 0}, {1, 1}, {2, 1}, {3, 0});
  M().Add_TBzPointList(BH, BT, {3, 0}, {4, -1}, {5, -1}, {6, 0});
  // Reversal swaps the segment order and each segment's own four points: the head runs 6, 5, 4, 3
  // and the tail ends at 0.
  M().Reverse_PBzPointList(BH, BT);
  ASSERT_NE(BH, nullptr);
  EXPECT_EQ(BH->XY1.X, 6);
  EXPECT_EQ(BH->CP1.X, 5);
  EXPECT_EQ(BH->CP2.X, 4);
  EXPECT_EQ(BH->XY2.X, 3);
  EXPECT_EQ(BT->XY1.X, 3);
  EXPECT_EQ(BT->XY2.X, 0);
  int32_t n = 0;
  // A null tail counts to the list's end: two segments.
  M2dQueryer->GetTBzPointsNum(BH, nullptr, n);
  EXPECT_EQ(n, 2);
  M().Release_TBzPointList(BH, BT);
  EXPECT_EQ(BH, nullptr);

  PNurbControlPoint NH = nullptr, NT = nullptr;
  M().Add_TNurbControlPointList(NH, NT, 1, 2, 0.5);
  EXPECT_EQ(NH->nbCtrlWeight, 0.5);
  M().Release_TNurbControlPointList(NH, NT);
  EXPECT_EQ(NT, nullptr);

  TList Copies, Nodes;
  // true gives new copies of head through At(2) inclusive; false gives the nodes themselves, here
  // through the tail for a null end.
  M().Get_VecPointList(L.Head, L.At(2), &Copies, true);
  M().Get_VecPointList(L.Head, nullptr, &Nodes, false);
  ASSERT_EQ(Copies.Count(), 3);
  ASSERT_EQ(Nodes.Count(), 4);
  EXPECT_NE(Copies[0], L.Head);
  EXPECT_EQ(static_cast<PVecPoint>(Copies[2])->XY.X, 2);
  EXPECT_EQ(Nodes[3], L.Tail);
  // Only the copies belong to the test; Nodes points into L, which frees them.
  for (int32_t i = 0; i < Copies.Count(); ++i) delete static_cast<PVecPoint>(Copies[i]);
}

TEST(M2dManagerLinkedLists, ConversionsBetweenContainers) {
  const TDynFPoints Pts{{1, 2}, {3, 4}, {5, 6}};
  TVecList L;
  int32_t n = -1;
  M().TDynFPointsToTVecPointList(Pts, L.Head, L.Tail, n);
  EXPECT_EQ(n, 3);
  TDynFPoints Back;
  M().Convert_TVecPoints_To_TDynFPoints(L.Head, Back);
  ASSERT_EQ(Back.size(), 3u);
  EXPECT_EQ(Back[2].Y, 6);
  // The tail argument is inclusive: head through At(1) gives two points.
  M().Convert_TVecPoints_To_TDynFPoints(L.Head, L.At(1), Back);
  EXPECT_EQ(Back.size(), 2u);

  TFPoint Raw[5] = {};
  // A null tail converts the whole list and sets n to the count written.
  M().Convert_TVecPoints_To_TConstFPoints(L.Head, nullptr, Raw, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Raw[1].X, 3);
  // Writing starts at index 2, so Raw becomes (1,2), (3,4), (1,2), (3,4), (5,6); the third point
  // lands in Raw[4].
  M().Convert_TDynFPoints_To_TConstFPoints(Pts, Raw, n, 2);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Raw[4].X, 5);
  // Three points from index 2: (1,2), (3,4), (5,6).
  const TDynFPoints Window = M().Convert_TConstFPoints_To_TDynFPoints01(Raw, 2, 3);
  ASSERT_EQ(Window.size(), 3u);
  EXPECT_EQ(Window[0].X, 1);
  // Negative counts yield an empty array.
  EXPECT_TRUE(M().Convert_TConstFPoints_To_TDynFPoints(Raw, -1).empty());
  EXPECT_TRUE(M().Convert_TConstFPoints_To_TDynFPoints01(Raw, -1, 2).empty());

  // Two points from index 3 are (3,4) and (5,6).
  M().Convert_TConstFPoints_To_TVecPoints(Raw, 3, 2, L.Head, L.Tail);  // replaces the list
  EXPECT_EQ(L.X(), (std::vector<double>{3, 5}));

  TPointList Copies, Borrowed;
  TDynFPoints Own = Pts;
  // true stores heap copies; false stores the addresses of Own's elements, so Own must stay put
  // while Borrowed is used.
  M().Convert_TDynFPoints_To_TFPointList(Own, &Copies.L, true);
  M().Convert_TDynFPoints_To_TFPointList(Own, &Borrowed.L, false);
  EXPECT_NE(Copies.L[0], static_cast<void*>(&Own[0]));
  EXPECT_EQ(Borrowed.L[0], static_cast<void*>(&Own[0]));
  Borrowed.L.Clear();  // the array's own points: not the list's to free
  TDynFPoints FromList;
  M().Convert_TFPointList_To_TDynFPoints(&Copies.L, FromList);
  EXPECT_EQ(FromList.size(), 3u);
  // This conversion appends: 3, 5 are followed by 1, 3, 5.
  M().Convert_TFPointList_To_TVecPoints(&Copies.L, L.Head, L.Tail);
  EXPECT_EQ(L.X(), (std::vector<double>{3, 5, 1, 3, 5}));

  TList Ints;
  M().Add_TPointList(&Ints, 99, 99);  // replaced by the conversion
  TPointList Halves({{0.5, 1.5}, {2.5, -2.5}});
  // Rounding is half to even: (0.5,1.5) gives (0,2) and (2.5,-2.5) gives (2,-2).
  M().Convert_TFPointList_To_TPointList(&Halves.L, &Ints);
  ASSERT_EQ(Ints.Count(), 2);
  EXPECT_EQ(*static_cast<TPoint*>(Ints[0]), (TPoint{0, 2}));
  EXPECT_EQ(*static_cast<TPoint*>(Ints[1]), (TPoint{2, -2}));
  // The integer points are appended, so the last X is 2.
  M().Convert_TPointList_To_TVecPoints(&Ints, L.Head, L.Tail);
  EXPECT_EQ(L.X().back(), 2);
  M().Clear_TPointList(&Ints);

  TFPoint Cnst[3] = {{7, 7}, {8, 8}, {9, 9}};
  TPointList Into({{1, 1}});
  // Two points from index 1; the list ends up holding only these, the earlier (1,1) gone.
  M().Convert_TConstFPoints_To_TFPoints(Cnst, 1, 2, &Into.L, true);
  ASSERT_EQ(Into.L.Count(), 2);
  EXPECT_EQ(static_cast<PFPoint>(Into.L[0])->X, 8);

  TVecPolygon Plg{};
  M().Convert_TConstFPoints_To_TVecPoints(Cnst, 0, 3, Plg.vpPolyHead, Plg.vpPolyTail);
  // Completion fills the extent, larger Y in Top, and the centre, whose X is 8.
  M().Complete_TVecPolygon(Plg);
  ExpectRect(Plg.vpMinMax, R4(7, 9, 9, 7), "polygon extent");
  EXPECT_EQ(Plg.vpCXY.X, 8);
  // The polygon is a plain local, so its nodes are released by hand.
  M().Release_VecPointList(Plg.vpPolyHead, Plg.vpPolyTail);
}

// ---------------------------------------------------------------------------------------------
// Pointer lists

TEST(M2dManagerLists, LineArcPointsFillThreeSlotsAndSkipRepeats) {
  struct Case {
    int32_t MaxPts;
    std::vector<TFPoint> Feed;
    std::vector<int> Want;  // laPtNum of each item
  };
  // Items hold at most min(MaxPts, 3) points and at least one: five points with MaxPts 3 make
  // items of 3 and 2, and MaxPts 0 gives one point per item. A point equal to the last one stored
  // is skipped.
  const Case Cases[] = {
      {3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {3, 2}},
      {3, {{0, 0}, {0, 0}, {1, 0}}, {2}},            // the same point twice is stored once
      {3, {{0, 0}, {1, 0}, {2, 0}, {2, 0}}, {3}},    // a full item takes no repeat of its last point
      {2, {{0, 0}, {1, 0}, {2, 0}}, {2, 1}},
      {9, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {3, 1}},  // never more than three
      {0, {{0, 0}, {1, 0}}, {1, 1}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    TList L;
    for (const TFPoint& P : Cases[i].Feed) M().Add_TFLineArcList_Point(&L, P, Cases[i].MaxPts);
    std::vector<int> Got;
    for (int32_t k = 0; k < L.Count(); ++k) Got.push_back(static_cast<PFLineArc>(L[k])->laPtNum);
    EXPECT_EQ(Got, Cases[i].Want) << "case " << i;
    M().Clear_TFLineArcList(&L);
  }
  // After an arc, a point starts a new item.
  TList L;
  M().Add_TFLineArcList_Point(&L, {0, 0}, 3);
  // The arc item keeps its orientation; the next point cannot join it and opens a new points item.
  M().Add_TFLineArcList_Arc(&L, {0, 0}, {2, 0}, {1, 0}, oCW);
  M().Add_TFLineArcList_Point(&L, {2, 0}, 3);
  ASSERT_EQ(L.Count(), 3);
  EXPECT_EQ(static_cast<PFLineArc>(L[1])->laArcOrient, oCW);
  EXPECT_EQ(static_cast<PFLineArc>(L[2])->laType, laPts);
  TList Copy;
  M().Copy_TFLineArcList(&L, &Copy, true);
  M().Copy_TFLineArcList(&L, &L, false);  // would only duplicate owned items: nothing
  EXPECT_EQ(L.Count(), 3);
  TList Outer;
  Outer.Add(new TList);
  // Copies into a list nested in Outer, so clearing Outer must free both the inner list and its
  // items.
  M().Copy_TFLineArcList(&L, static_cast<TList*>(Outer[0]), true);
  M().Clear_TFLineArcListList(&Outer);
  M().Clear_TFLineArcList(&Copy);
  M().Clear_TFLineArcList(&L);
}

TEST(M2dManagerLists, SelfCopiesChangeNothingOrAppendOnce) {
  TPointList P({{1, 1}, {2, 2}});
  // Without item copies a self-copy would only duplicate owned pointers, so the list stays at two.
  M().Copy_TFPointList(&P.L, &P.L, false);
  EXPECT_EQ(P.L.Count(), 2);
  // With copies the two items are copied once and appended, giving four distinct pointers; the
  // items just added are not copied again.
  M().Copy_TFPointList(&P.L, &P.L, true);
  ASSERT_EQ(P.L.Count(), 4);
  EXPECT_NE(P.L[2], P.L[0]);
  EXPECT_EQ(static_cast<PFPoint>(P.L[3])->X, 2);

  TDynFPoints A{{1, 2}, {3, 4}};
  M().Copy_TDynFPoints(A, A);
  EXPECT_EQ(A.size(), 2u);
  TDynFPoints B;
  M().Copy_TDynFPoints(A, B);
  EXPECT_EQ(B.size(), 2u);

  TDynDynFPoints S{{{1, 1}}, {{2, 2}, {3, 3}}};
  M().Copy_TDynDynFPoints(S, S, false);
  EXPECT_EQ(S.size(), 2u);
  // With true the self-copy keeps two polygons, but the first grows from one point to two.
  M().Copy_TDynDynFPoints(S, S, true);
  ASSERT_EQ(S.size(), 2u);
  EXPECT_EQ(S[0].size(), 2u);
  TDynDynFPoints T;
  M().Copy_TDynDynFPoints(S, T, true);
  EXPECT_EQ(T[0][0].X, 1);
  EXPECT_EQ(T[1][1].X, 3);  // the points within a polygon keep their order

  // Datum (1,1), 90 degrees, mirrored, shift (5,5).
  TDynStepRepeats R{M().StepRepeat({1, 1}, 90, true, {5, 5})};
  M().Copy_TDynStepRepeats(R, R);
  EXPECT_EQ(R.size(), 1u);
  TEditStepRepeat Piece;
  Piece.esStepRepeats = R;
  Piece.esPiecePoints = A;
  M().Copy_TEditStepRepeat(Piece, Piece);
  EXPECT_EQ(Piece.esStepRepeats.size(), 1u);
  // The piece's own placements as the source of its conversion.
  M().Convert_TDynStepRepeats_To_TEditStepRepeat(Piece.esStepRepeats, R4(0, 1, 1, 0), Piece);
  // The placements are read before Piece is reset: one remains, the piece points are emptied and
  // the extent comes from the rectangle.
  ASSERT_EQ(Piece.esStepRepeats.size(), 1u);
  EXPECT_TRUE(Piece.esPiecePoints.empty());
  EXPECT_EQ(Piece.esStepRepeats[0].srCcwRotDeg, 90);
  EXPECT_EQ(Piece.esPieceMinMax.Top, 1);
}

TEST(M2dManagerLists, AddingAndDeletingByRule) {
  TList XY;
  M().Add_TXYSortList(&XY, {1, 1}, true);
  // With true a point equal to the last one, within a tolerance that covers 1e-9, is skipped; with
  // false the repeat is added.
  M().Add_TXYSortList(&XY, {1, 1 + 1e-9}, true);  // equal to the last: skipped
  M().Add_TXYSortList(&XY, {1, 1}, false);
  ASSERT_EQ(XY.Count(), 2);
  EXPECT_EQ(static_cast<PXYSort>(XY[0])->xyGroupID, 0);
  M().Clear_TXYSortList(&XY);
  EXPECT_EQ(XY.Count(), 0);

  TPointList P({{0, 0}, {5, 5}, {10, 10}, {11, 5}, {5, -1}});
  M().Delete_TFPointList(&P.L, R4(0, 10, 10, 0), true);  // larger Y in Top, bounds inclusive
  // (0,0), (5,5) and (10,10) lie inside or on the bounds and go; (11,5) and (5,-1) stay.
  ASSERT_EQ(P.L.Count(), 2);
  EXPECT_EQ(static_cast<PFPoint>(P.L[0])->X, 11);
  EXPECT_EQ(static_cast<PFPoint>(P.L[1])->Y, -1);

  TList R;
  auto Fill = [&] {
    M().Clear_TRectList(&R);
    for (const TRect& X : {TRect{0, 0, 10, 10}, TRect{5, 5, 20, 20}, TRect{100, 100, 110, 110}, TRect{8, 8, 9, 9}})
      M().Add_TRectList(&R, X);
  };
  auto Lefts = [&] {
    std::vector<int32_t> V;
    for (int32_t i = 0; i < R.Count(); ++i) V.push_back(static_cast<TRect*>(R[i])->Left);
    return V;
  };
  Fill();
  // Contact counts: {0,0,10,10} meets the rectangle only at (10,10) and is removed, while
  // {8,8,9,9} stays.
  M().Delete_TRectList(&R, TRect{10, 10, 12, 12});  // touches the first two
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{100, 8}));
  Fill();
  // Three rectangles contain (8,8). true removes the first, Left 0; false then removes the last,
  // Left 8, while Left 5 stays.
  M().Delete_TRectList(&R, TPoint{8, 8}, true);
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{5, 100, 8}));
  M().Delete_TRectList(&R, TPoint{8, 8}, false);
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{5, 100}));
  // Indexes 7 and -1 are out of range and change nothing; index 1 removes Left 100.
  M().Delete_TRectList(&R, 7);
  M().Delete_TRectList(&R, -1);
  M().Delete_TRectList(&R, 1);
  EXPECT_EQ(Lefts(), (std::vector<int32_t>{5}));
  TRect Stranger{};
  M().Delete_TRectList(&R, &Stranger);  // not in the list: nothing
  M().Delete_TRectList(&R, static_cast<TRect*>(R[0]));
  EXPECT_EQ(R.Count(), 0);
  // A null list is accepted.
  M().Delete_TRectList(nullptr, 0);
}

TEST(M2dManagerLists, ClearingFreesEveryOwnedItem) {
  // Nothing leaks and nothing is freed twice: the sanitizers watch this test.
  TList PtLstLst, Polys, Groups, IntInt, Ints, Arcs, MinMax, Treks, FRects, Lines;
  for (int k = 0; k < 3; ++k) {
    auto Inner = new TList;
    M().Add_TFPointList(Inner, k, k);
    PtLstLst.Add(Inner);
    auto Plg = new TVecPolygon{};
    M().Add_VecPointList(Plg->vpPolyHead, Plg->vpPolyTail, k, 0);
    M().Add_VecPointList(Plg->vpPolyHead, Plg->vpPolyTail, k, 1);
    Polys.Add(Plg);
    // The object list holds &Groups, which no group owns: clearing frees each group and its list
    // but not the objects.
    Groups.Add(new TObjGroup{k, {}, new TList});
    static_cast<PObjGroup>(Groups[k])->grpObjList->Add(&Groups);  // objects are the caller's
    auto InnerInts = new TList;
    // Integers stored directly as pointers; clearing must not free them.
    InnerInts->Add(reinterpret_cast<void*>(intptr_t(k)));
    IntInt.Add(InnerInts);
    Ints.Add(reinterpret_cast<void*>(intptr_t(k)));
    Arcs.Add(new TArc{});
    MinMax.Add(new TMinMaxSort{});
    Treks.Add(new TXyTrek{});
    FRects.Add(new TFRect{});
    Lines.Add(new TFLine{});
  }
  int32_t Objects = 0;
  // Counts the objects across all groups: one per group.
  M2dQueryer->GetTObjGroupListObjNum(&Groups, Objects);
  EXPECT_EQ(Objects, 3);
  TList TrekCopy;
  // The copy holds its own items, so both lists are cleared below without a double free.
  M().Copy_TXyTrekList(&Treks, &TrekCopy);
  EXPECT_EQ(TrekCopy.Count(), 3);

  M().Clear_TFPointListList(&PtLstLst, true);
  M().Clear_TVecPolygonsList(&Polys);
  M().Clear_TObjGroupList(&Groups);
  M().Clear_TIntIntList(&IntInt);
  M().Clear_TIntList(&Ints);
  M().Clear_TArcList(&Arcs);
  M().Clear_TMinMaxSortList(&MinMax);
  M().Clear_TXyTrekList(&Treks);
  M().Clear_TXyTrekList(&TrekCopy);
  M().Clear_PFRectList(&FRects);
  M().Clear_TFLinesList(&Lines, true);
  for (TList* L : {&PtLstLst, &Polys, &Groups, &IntInt, &Ints, &Arcs, &MinMax, &Treks, &FRects, &Lines})
    EXPECT_EQ(L->Count(), 0);

  TFPoint Own{1, 1};
  TList Borrowed;
  Borrowed.Add(&Own);
  // false empties the list without freeing, as Own lives on the stack.
  M().Clear_TFPointList(&Borrowed, false);
  EXPECT_EQ(Borrowed.Count(), 0);
}

TEST(M2dManagerLists, GridsAreCreatedAndReleasedWhole) {
  TDynDynGrids G;
  // A zero count builds no cells.
  M().Create_TDynDynGrids(G, 2.5, 0, 3);
  EXPECT_TRUE(G.empty());
  // Indexed G[row][column]: two rows of three cells, each carrying the width and its own object
  // list.
  M().Create_TDynDynGrids(G, 2.5, 3, 2);
  ASSERT_EQ(G.size(), 2u);
  ASSERT_EQ(G[0].size(), 3u);
  EXPECT_EQ(G[1][2].grdWidth, 2.5);
  // A raw block placed in a cell's list is released with the grid.
  G[1][2].grdObjList->Add(::operator new(24));
  M().Create_TDynDynGrids(G, 1, 1, 1);  // the old cells and their blocks are released first
  ASSERT_EQ(G.size(), 1u);
  G[0][0].grdObjList->Add(::operator new(8));
  M().Release_TDynDynGrids(G);
  EXPECT_TRUE(G.empty());

  TDynStepRepeats R{M().StepRepeat({1, 1}, 5, true, {2, 2})};
  EXPECT_EQ(R[0].srNX, 0);
  M().Release_TDynStepRepeats(R);
  EXPECT_TRUE(R.empty());
}

// ---------------------------------------------------------------------------------------------
// Step and repeat

TEST(M2dManagerStepRepeat, PlacementsAreGroupedIntoPiecesByRotationAndMirror) {
  // The datum doubles as a label showing which placement heads each piece.
  auto SR = [](double Deg, bool Mirror, double X, double Y, double Datum) {
    return M().StepRepeat({Datum, Datum}, Deg, Mirror, {X, Y});
  };
  const TDynStepRepeats In{
      SR(90, false, 1, 1, 1), SR(0, true, 5, 2, 2), SR(0, false, 3, 9, 3), SR(1e-9, false, 2, 1, 4),
      SR(0, false, 1, 1, 5),  SR(90, false, 0, 0, 6), SR(0, true, 4, 2, 7),
  };
  TDynEditStepRepeats Pieces;
  int32_t Id = -1;
  // Adding to an empty set returns index 0 and sets Id to it.
  EXPECT_EQ(M().AddPiece_TDynEditStepRepeats(Pieces, Id), 0);  // replaced by the conversion
  EXPECT_EQ(Id, 0);
  M().Convert_TDynStepRepeats_To_TDynEditStepRepeats(In, R4(0, 2, 3, 0), Pieces);
  // Rotation 0 (1e-9 counts as 0): mirrored first (true sorts as -1), then by Y, then X.
  ASSERT_EQ(Pieces.size(), 3u);
  auto Shifts = [](const TEditStepRepeat& P) {
    std::vector<std::pair<double, double>> V;
    for (const TStepRepeat& R : P.esStepRepeats) V.push_back({R.srShiftXY.X, R.srShiftXY.Y});
    return V;
  };
  using V = std::vector<std::pair<double, double>>;
  EXPECT_EQ(Shifts(Pieces[0]), (V{{4, 2}, {5, 2}}));
  EXPECT_EQ(Shifts(Pieces[1]), (V{{1, 1}, {2, 1}, {3, 9}}));
  EXPECT_EQ(Shifts(Pieces[2]), (V{{0, 0}, {1, 1}}));
  // Each piece takes the datum of its first placement after sorting: (4,2) came with datum 7 and
  // (0,0) with 6.
  EXPECT_EQ(Pieces[0].esPieceDatumn.X, 7);
  EXPECT_EQ(Pieces[2].esPieceDatumn.X, 6);
  // Every piece's extent is the given rectangle, Right 3.
  EXPECT_EQ(Pieces[1].esPieceMinMax.Right, 3);

  TDynStepRepeats All;
  M().Convert_TDynEditStepRepeat_To_TDynStepRepeat(Pieces, All);
  // Flattening the pieces gives back all seven placements.
  EXPECT_EQ(All.size(), In.size());
  TDynStepRepeats One{SR(1, false, 0, 0, 0)};
  M().Convert_TEditStepRepeat_To_TDynStepRepeats(TEditStepRepeat{}, One);  // none: unchanged
  EXPECT_EQ(One.size(), 1u);
  // A non-empty piece replaces the target's contents with its three placements.
  M().Convert_TEditStepRepeat_To_TDynStepRepeats(Pieces[1], One);
  EXPECT_EQ(One.size(), 3u);
  // The placements of the target itself as the source.
  M().Convert_TDynStepRepeats_To_TDynEditStepRepeats(Pieces[1].esStepRepeats, R4(0, 1, 1, 0), Pieces);
  // The source is read before the target is cleared, so its three placements survive as one piece.
  ASSERT_EQ(Pieces.size(), 1u);
  EXPECT_EQ(Pieces[0].esStepRepeats.size(), 3u);
  // An empty source leaves no pieces.
  M().Convert_TDynStepRepeats_To_TDynEditStepRepeats({}, R4(0, 1, 1, 0), Pieces);
  EXPECT_TRUE(Pieces.empty());
}
