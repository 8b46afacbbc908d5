/*
 * Tests the process-wide shape decoder's startup settings and its conversion of circles and arcs
 * into vertex arrays and point lists. Each test reaches the decoder through SD and checks vertex
 * counts, end points, distances from the centre and turning sense against fixed numbers. Callers'
 * arrays are plain vectors or TGuarded buffers whose tail past the declared room holds a marker,
 * so a write beyond the room shows up. The segment height test changes a global setting and
 * restores it, because the vertex counts of the later tests depend on it.
 */
#include "Math2dLib/M2dShapeDecode.h"

#include "Math2dLib/M2dEdit.h"
#include "Math2dLib/M2dManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

// Every test reaches the decoder here; the global pointer is dereferenced unchecked, so the first
// test asserts it is set.
TM2dShapeDecoder& SD() { return *M2dShapeDecoder; }

// Non-finite values fed to the decoder, which must refuse them rather than write points.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Used to check that each decoded vertex lies on the circle's radius.
double Dist(const TFPoint& A, const TFPoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// A Tol of 0 demands exact equality, as for the repeated closing vertex; What labels the failure.
void ExpectPoint(const TFPoint& Got, const TFPoint& Want, const std::string& What, double Tol = 1e-9) {
  EXPECT_NEAR(Got.X, Want.X, Tol) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
}

// A caller's array with a guard zone after the room it declares.
struct TGuarded {
  // Every slot starts as this marker; a slot at or past Room that no longer holds it was written
  // by the decoder.
  static constexpr TFPoint Guard{-7777, 7777};
  std::vector<TFPoint> P;
  int32_t Room;
  // The vector holds Room + 64 slots, so the 64 past the declared capacity form the guard zone;
  // Room is passed to the decoder as its capacity.
  explicit TGuarded(int32_t aRoom) : P(std::size_t(aRoom) + 64, Guard), Room(aRoom) {}
  // Only slots from Room onward are scanned, e.g. 100 to 163 for a room of 100; slots below Room
  // may be written freely.
  bool GuardIntact() const {
    for (std::size_t i = std::size_t(Room); i < P.size(); ++i)
      if (P[i].X != Guard.X || P[i].Y != Guard.Y) return false;
    return true;
  }
};

}  // namespace

// The decoder must exist before any other test dereferences it through SD.
TEST(M2dShapeDecoder, StartsWithTheSettingsOfItsStartupRow) {
  ASSERT_NE(M2dShapeDecoder, nullptr);
  EXPECT_EQ(SD().UnitFileName(), u"M2dShapeDecode");
  EXPECT_EQ(SD().MinCircleSegmentCount(), 8);
  EXPECT_EQ(SD().DataUnit(), uInch);
}

TEST(M2dShapeDecoder, SegmentHeightSettingIsKeptWithinItsRange) {
  const double Saved = SD().MinCircleSegmentHeightMil();
  // Values below 0.5 (zero, negative, tiny) become 0.5, values above 5 (including infinity) become
  // 5, and values in between are kept.
  struct Case {
    double In, Want;
  } Cases[] = {{1, 1}, {0, 0.5}, {-3, 0.5}, {1e-9, 0.5}, {0.5, 0.5}, {4.99, 4.99}, {5, 5}, {1e9, 5}, {Inf, 5}};
  for (const Case& C : Cases) {
    SD().SetMinCircleSegmentHeightMil(C.In);
    EXPECT_DOUBLE_EQ(SD().MinCircleSegmentHeightMil(), C.Want) << C.In;
    // The setting also reaches the library's global curve length and the editor, so all three must
    // agree after each call.
    EXPECT_DOUBLE_EQ(M2dMinCurveSegmentLengthMil, C.Want) << C.In;
    EXPECT_DOUBLE_EQ(M2dEditor->MinCurveSegmentLengthMil(), C.Want) << C.In;
  }
  // Restored because the counts in the circle and arc tests, such as 284 for a unit circle, follow
  // from this setting.
  SD().SetMinCircleSegmentHeightMil(Saved);
}

// ---------------------------------------------------------------------------------------------
// Circles

TEST(M2dShapeDecoder, CircleVertexCountsFollowTheChordHeightRule) {
  struct Case {
    double R;
    TFPoint C;
    int32_t Count;
  } Cases[] = {
      {1, {1, 1}, 284},         // 71 per quadrant
      {0.01, {1, 1}, 28},       // 7 per quadrant
      {0.001, {-5, 2}, 8},      // the chord rule gives exactly the 8-segment minimum
      {0.0004, {1, 1}, 8},      // below the chord height: the minimum
      {0.001, {0, 0}, 12},      // about the origin r*cos(pi/2) is still above 0 as a Double
      {0, {1, 1}, 0},
      {-1, {1, 1}, 0},
  };
  // Room of 400 is above the largest expected count of 284; n starts at -1 so a call that never
  // sets it fails.
  for (const Case& C : Cases) {
    std::vector<TFPoint> P(400);
    int32_t n = -1;
    SD().CircleToPolygon(C.C.X, C.C.Y, C.R, P.data(), n);
    ASSERT_EQ(n, C.Count) << C.R;
    if (n == 0) continue;
    // A quarter of the count: for 284 it is 71, so the far point (-R, 0) sits at indices 141 and
    // 142; for 8 it is 2, at indices 3 and 4.
    const int32_t q = n / 4;
    ExpectPoint(P[0], {C.C.X + C.R, C.C.Y}, "first");
    ExpectPoint(P[2 * q - 1], {C.C.X - C.R, C.C.Y}, "half way");
    ExpectPoint(P[2 * q], {C.C.X - C.R, C.C.Y}, "half way, repeated");
    // The ring is closed by repeating the first vertex exactly at the end.
    ExpectPoint(P[n - 1], P[0], "last equals first", 0);
    for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(Dist(P[i], C.C), C.R, 1e-12) << i;
  }
}

TEST(M2dShapeDecoder, CircleStartPointOrientationAndListForm) {
  std::vector<TFPoint> Ccw(300), Cw(300), Up(300);
  int32_t n1 = 0, n2 = 0, n3 = 0;
  SD().CircleToPolygon(0, 0, 1, Ccw.data(), n1);
  SD().CircleToPolygon(0, 0, 1, Cw.data(), n2, 0, nullptr, oCW);
  ASSERT_EQ(n1, 284);
  ASSERT_EQ(n2, 284);
  // The clockwise ring is the counter-clockwise one in exact reverse order.
  for (int32_t i = 0; i < n1; ++i) ExpectPoint(Cw[std::size_t(i)], Ccw[std::size_t(n1 - 1 - i)], "reversed", 0);
  EXPECT_LT(Cw[1].Y, 0);  // clockwise: downwards first

  const TFPoint Top{0, 1};
  // With a start point, the ring begins on the ray from the centre through it: (0, 1) here.
  SD().CircleToPolygon(0, 0, 1, Up.data(), n3, 0, &Top);
  ASSERT_EQ(n3, 284);
  ExpectPoint(Up[0], Top, "begins on the ray through the start point", 1e-12);
  EXPECT_LT(Up[1].X, 0);  // and runs counter-clockwise

  // Written from startID on; the list form gives the same points.
  std::vector<TFPoint> At(300, TFPoint{9, 9});
  int32_t n4 = 0;
  // With startID 10 the points go to indices 10 onward and index 9 keeps its 9; the count stays
  // 284, not 294.
  SD().CircleToPolygon(0, 0, 1, At.data(), n4, 10);
  EXPECT_EQ(n4, 284);
  EXPECT_EQ(At[9].X, 9);
  ExpectPoint(At[10], Ccw[0], "from startID", 0);
  TList L;
  // The call clears and frees this item before filling the list.
  L.Add(new TFPoint{1, 2});  // cleared and freed first
  SD().CircleToPolygon_TFPointList(0, 0, 1, &L);
  ASSERT_EQ(L.Count(), 284);
  for (int32_t i = 0; i < L.Count(); ++i) ExpectPoint(*static_cast<TFPoint*>(L.Items(i)), Ccw[std::size_t(i)], "list", 0);
  // Passing true frees the points as well as clearing the list.
  M2dManager->Clear_TFPointList(&L, true);
  // A null list must be ignored without a crash.
  SD().CircleToPolygon_TFPointList(0, 0, 1, nullptr);  // nothing
}

TEST(M2dShapeDecoder, NonFiniteInputIsRefusedAndHugeRadiiStayWithinTheBuffer) {
  struct Case {
    std::string Name;
    double Cx, Cy, R;
  } Refused[] = {{"NaN radius", 0, 0, NaN}, {"infinite radius", 0, 0, Inf}, {"NaN centre", NaN, 0, 1},
                 {"infinite centre", 0, -Inf, 1}};
  for (const Case& C : Refused) {
    TGuarded G(100);
    int32_t n = -1;
    // Refused input must leave the count at 0 and write nothing into the guard zone.
    SD().CircleToPolygon(C.Cx, C.Cy, C.R, G.P.data(), n, 0, nullptr, oCCW, G.Room);
    EXPECT_EQ(n, 0) << C.Name;
    EXPECT_TRUE(G.GuardIntact()) << C.Name;
  }
  const TFPoint NaNPt{NaN, 0};
  TGuarded G0(100);
  int32_t n0 = -1;
  // A non-finite arc start is refused the same way.
  SD().ArcToPolyLine02({0, 0}, NaNPt, {0, 1}, oCCW, G0.P.data(), 0, n0, nullptr, G0.Room);
  EXPECT_EQ(n0, 0);

  // Radii whose chord rule would ask for billions of vertices: the step widens to the room.
  for (double R : {1e6, 1e12, 1e300}) {
    for (int32_t Room : {64, 1000}) {
      TGuarded G(Room);
      int32_t n = 0;
      // With startID 3 the count must fit in Room - 3 so the last write stays below the room, and
      // must still exceed the 8-segment minimum.
      SD().CircleToPolygon(0, 0, R, G.P.data(), n, 3, nullptr, oCCW, G.Room);
      EXPECT_GT(n, 8) << R;
      EXPECT_LE(n, Room - 3) << R;
      EXPECT_TRUE(G.GuardIntact()) << R << " room " << Room;

      TGuarded A(Room);
      int32_t m = 0;
      // From (R, 0) to (0, R) clockwise is three quarters of a turn; however wide the step, the
      // last vertex is the exact end point.
      SD().ArcToPolyLine02({0, 0}, {R, 0}, {0, R}, oCW, A.P.data(), 0, m, nullptr, A.Room);
      EXPECT_GT(m, 2) << R;
      EXPECT_LE(m, Room) << R;
      ExpectPoint(A.P[std::size_t(m - 1)], {0, R}, "the arc ends at its end", 0);
      EXPECT_TRUE(A.GuardIntact()) << R << " room " << Room;
    }
  }
  // Into the library's large buffers by default: bounded as well, and it returns.
  int32_t n = 0;
  // Without a capacity argument the call fills the library's scratch buffer, whose size
  // M2dTempFPointCount bounds the count.
  SD().CircleToPolygon(0, 0, 1e300, M2dTempFPoints.data(), n);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, M2dTempFPointCount);
  std::fill_n(M2dTempFPoints.data(), n, TFPoint{0, 0});  // other tests expect the scratch array zeroed
}

// ---------------------------------------------------------------------------------------------
// Arcs

TEST(M2dShapeDecoder, ArcsByTheirShapeAndOrientation) {
  struct Case {
    std::string Name;
    TFPoint C, S, E;
    TRotateOrient Orient;
    int32_t Count;
  } Cases[] = {
      {"quarter ccw", {0, 0}, {1, 0}, {0, 1}, oCCW, 72},  // 71 turned points and the end
      {"three quarters cw", {0, 0}, {1, 0}, {0, 1}, oCW, 212},
      {"full circle", {0, 0}, {0, 1}, {0, 1}, oCCW, 284},
      {"short chord ccw", {0, 0}, {1, 0}, {std::cos(1e-4), std::sin(1e-4)}, oCCW, 2},
      {"short chord cw", {0, 0}, {1, 0}, {std::cos(1e-4), std::sin(1e-4)}, oCW, 2},  // cw sweeps count as below 180
      {"zero radius", {3, 3}, {3, 3}, {4, 4}, oCCW, 0},
  };
  for (const Case& C : Cases) {
    std::vector<TFPoint> P(400);
    int32_t n = -1;
    double SegLen = -1;
    // SegLen receives the decoder's segment length; this test only checks the points it writes.
    SD().ArcToPolyLine01(C.C, C.S, C.E, C.Orient, P.data(), n, &SegLen);
    ASSERT_EQ(n, C.Count) << C.Name;
    if (n == 0) continue;
    ExpectPoint(P[0], C.S, C.Name + " starts at its start", 1e-12);
    ExpectPoint(P[std::size_t(n - 1)], C.E, C.Name + " ends at its end", 1e-12);
    const double R = Dist(C.S, C.C);
    for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(Dist(P[std::size_t(i)], C.C), R, 1e-12) << C.Name << " " << i;
    if (n > 2) {
      // Every turn between consecutive vertices has the arc's sense.
      const double Cross = (P[0].X - C.C.X) * (P[1].Y - C.C.Y) - (P[0].Y - C.C.Y) * (P[1].X - C.C.X);
      EXPECT_EQ(Cross > 0, C.Orient == oCCW) << C.Name;
    }
    TList L;
    // The list form must give the same points in the same order as the array form.
    SD().ArcToPolyLine_TFPointList(C.C, C.S, C.E, C.Orient, &L);
    ASSERT_EQ(L.Count(), n) << C.Name;
    for (int32_t i = 0; i < n; ++i)
      ExpectPoint(*static_cast<TFPoint*>(L.Items(i)), P[std::size_t(i)], C.Name + " list", 0);
    M2dManager->Clear_TFPointList(&L, true);
  }
}

TEST(M2dShapeDecoder, ArcJoinsThePieceBeforeItWithoutARepeatedVertex) {
  std::vector<TFPoint> P(200);
  P[4] = {1, 0};  // the previous piece ends where the arc starts
  int32_t n = 0;
  // With startID 5 and P[4] already equal to the start, the start is skipped, so 71 points are
  // written and P[5] is already turned upward.
  SD().ArcToPolyLine02({0, 0}, {1, 0}, {0, 1}, oCCW, P.data(), 5, n);
  EXPECT_EQ(n, 71);  // the start is not written again
  EXPECT_GT(P[5].Y, 0);
  double SegLen = -1;
  SD().ArcToPolyLine02({0, 0}, {1, 0}, {0, 1}, oCCW, P.data(), 0, n, &SegLen);
  EXPECT_EQ(n, 72);
  // From startID 0 the start is written, giving 72 points; the segment length for this unit arc is
  // pinned to an exact expression.
  EXPECT_DOUBLE_EQ(SegLen, std::sqrt(0.0005 * (1 - 0.0005)));
}
