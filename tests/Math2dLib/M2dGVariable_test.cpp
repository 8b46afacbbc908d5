/*
 * Tests the shared geometry helpers of the library: rotating integer points and rectangles about a
 * centre with rounding and overflow checks, the tolerance comparison IsEqual and its consistency
 * check, the whole-degree trig tables, and the start and stop of the shared scratch array,
 * registered window messages and program path. All tests share the library state started by the
 * test main. The shutdown test stops and restarts that state, so it must leave the library started
 * for the tests that follow.
 */
#include "Math2dLib/M2dGVariable.h"

#include "Platform/ProgramInfo.h"
#include "Platform/WindowMessages.h"
#include "Runtime/SysExcept.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

// The library is started around these tests (QkTestMain).

TEST(QuickRotateXY, TurnsAboutTheCentreCounterClockwise) {
  // Each row turns (x, y) about (cx, cy) by deg degrees, and Want is the result rounded to whole
  // units: (10, 0) by 45 gives (7.07, 7.07), which becomes (7, 7).
  struct Case {
    int32_t cx, cy, x, y, deg;
    TPoint Want;
  };
  const Case Cases[] = {
      {0, 0, 10, 0, 45, {7, 7}},
      {0, 0, 10, 0, 90, {0, 10}},
      {0, 0, 10, 0, 180, {-10, 0}},
      {0, 0, 10, 0, 270, {0, -10}},
      {0, 0, 10, 0, -90, {0, -10}},  // same as 270
      {0, 0, 10, 0, 360, {10, 0}},
      {0, 0, 10, 0, 450, {0, 10}},
      {0, 0, 10, 0, -720, {10, 0}},
      {5, 1, 8, 1, 90, {5, 4}},     // about an off-origin centre
      {5, 1, 8, 5, 180, {2, -3}},
      {5, 1, 8, 5, 30, {6, 6}},     // (3,4) by 30 degrees: (0.598, 4.964) rounds to (1, 5)
      {-3, -3, -3, -3, 77, {-3, -3}},  // the centre stays put
  };
  for (const Case& C : Cases) {
    TPoint P = QuickRotateXY(C.cx, C.cy, C.x, C.y, C.deg);
    // The message shows the input and the actual result, so a failing row can be found without a
    // debugger.
    EXPECT_EQ(P, C.Want) << "(" << C.x << "," << C.y << ") about (" << C.cx << "," << C.cy << ") by " << C.deg
                         << " gave (" << P.X << "," << P.Y << ")";
  }
}

TEST(QuickRotateXY, ResultsBeyond32BitsRaiseInsteadOfWrapping) {
  // INT_MIN turned 180 degrees about the origin gives 2^31, one past INT_MAX, so the call must
  // raise rather than wrap back to INT_MIN.
  EXPECT_THROW(QuickRotateXY(0, 0, INT_MIN, 0, 180), EIntOverflow);
  // The offset from the centre -1 is 2^31, and half a turn puts the result at -1 - 2^31, which is
  // below INT_MIN.
  EXPECT_THROW(QuickRotateXY(-1, 0, INT_MAX, 0, 180), EIntOverflow);
  // Offsets wider than 32 bits are still fine when the result fits.
  EXPECT_EQ(QuickRotateXY(INT_MIN, 0, INT_MAX, 0, 360), (TPoint{INT_MAX, 0}));
  // The offset is INT_MAX - 1000, which turns to -(INT_MAX - 1000); adding the centre -1000 gives
  // -INT_MAX, which fits.
  EXPECT_EQ(QuickRotateXY(-1000, 0, INT_MAX - 2000, 0, 180), (TPoint{-INT_MAX, 0}));
}

TEST(QuickRotateRect, BoundsHoldTheInputAndTheRotatedRectangle) {
  // A 10 x 2 rectangle turned a quarter about its centre.
  const TRect R{0, 0, 10, 2};
  std::array<TPoint, 4> Corners{};
  TRect Bounds{};
  QuickRotateRect({5, 1}, 90, R, Corners, Bounds);
  // Corner (0, 0) is offset (-5, -1) from the centre, a quarter turn makes that (1, -5), and the
  // corner lands at (6, -4).
  const std::array<TPoint, 4> Want{{{6, -4}, {6, 6}, {4, 6}, {4, -4}}};
  EXPECT_EQ(Corners, Want);
  // The bounds are the union of the input rectangle and the turned corners, whose x runs 4 to 6
  // and y runs -4 to 6.
  EXPECT_EQ(Bounds, (TRect{0, -4, 10, 6}));
}

TEST(QuickRotateRect, NoTurnReportsTheRectangleItself) {
  std::array<TPoint, 4> Corners{};
  TRect Bounds{};
  QuickRotateRect({100, 100}, 360, TRect{1, 2, 3, 4}, Corners, Bounds);
  EXPECT_EQ(Bounds, (TRect{1, 2, 3, 4}));
  // Corner 0 is (Left, Top) and corner 2 is (Right, Bottom).
  EXPECT_EQ(Corners[0], (TPoint{1, 2}));
  EXPECT_EQ(Corners[2], (TPoint{3, 4}));
}

TEST(QuickRotateRect, AFailedCornerLeavesTheOutputsAlone) {
  std::array<TPoint, 4> Corners{{{9, 9}, {9, 9}, {9, 9}, {9, 9}}};
  TRect Bounds{9, 9, 9, 9};
  EXPECT_THROW(QuickRotateRect({0, 0}, 180, TRect{0, 0, INT_MIN, 1}, Corners, Bounds), EIntOverflow);
  // The sentinel 9s survive the raised overflow, so the outputs are written only after every
  // corner has been turned.
  EXPECT_EQ(Bounds, (TRect{9, 9, 9, 9}));
  EXPECT_EQ(Corners[0], (TPoint{9, 9}));
}

TEST(IsEqual, ToleranceIsOneHundredMillionthBothWays) {
  struct Case {
    double A, B;
    bool Want;
  };
  const double Nan = std::nan("");
  // A difference of 1e-8 still counts as equal and 2e-8 does not; NaN is never equal, not even to
  // itself.
  const Case Cases[] = {
      {1.0, 1.0 + 1e-8, true},  {1.0 + 1e-8, 1.0, true}, {1.0, 1.0 + 2e-8, false},
      {1.0 + 2e-8, 1.0, false}, {0.0, -0.0, true},       {1e300, -1e300, false},
      {Nan, Nan, false},        {Nan, 1.0, false},
  };
  for (const Case& C : Cases) EXPECT_EQ(IsEqual(C.A, C.B), C.Want) << C.A << " vs " << C.B;
}

TEST(IsEqual, TheToleranceFormUsesTheMagnitudeOfItsTolerance) {
  EXPECT_TRUE(IsEqual(1.0, 1.4, 0.5));
  // A negative tolerance acts as its magnitude, while a NaN tolerance fails even for equal values.
  EXPECT_TRUE(IsEqual(1.0, 1.4, -0.5));
  EXPECT_FALSE(IsEqual(1.0, 1.6, -0.5));
  EXPECT_TRUE(IsEqual(2.0, 2.0, 0.0));
  EXPECT_FALSE(IsEqual(2.0, 2.0, std::nan("")));
}

TEST(IsEqual, DisagreeingVerdictsRaiseTheAssertion) {
  EXPECT_NO_THROW(detail::CheckEqualityVerdicts(true, true));
  EXPECT_NO_THROW(detail::CheckEqualityVerdicts(false, false));
  try {
    detail::CheckEqualityVerdicts(true, false);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(), u"Error - Illogical error in equality check. (IsEqual)");
  }
}

TEST(TrigTables, HoldWholeDegreesWithFiniteTangentsAtTheQuarterTurns) {
  EXPECT_EQ(M2dCosTable[0], 1.0);
  EXPECT_EQ(M2dSinTable[0], 0.0);
  EXPECT_EQ(M2dTanTable[0], 0.0);
  EXPECT_EQ(M2dSinTable[90], 1.0);
  EXPECT_NEAR(M2dCosTable[90], 0.0, 1e-16);
  EXPECT_EQ(M2dSinTable[270], -1.0);
  // These two checks only require the quarter-turn tangents to be huge and finite.
  for (int Deg : {90, 270}) {
    EXPECT_TRUE(std::isfinite(M2dTanTable[Deg])) << Deg;
    EXPECT_GT(std::fabs(M2dTanTable[Deg]), 1e15) << Deg;
  }
  for (int i = 0; i < 360; ++i) {
    const double r = i * std::numbers::pi / 180;
    EXPECT_NEAR(M2dCosTable[i], std::cos(r), 1e-15) << i;
    EXPECT_NEAR(M2dSinTable[i], std::sin(r), 1e-15) << i;
    if (i == 90 || i == 270) continue;
    // The tolerance is relative because the tangent grows without bound near the quarter turns.
    EXPECT_NEAR(M2dTanTable[i], std::tan(r), 1e-12 * std::fabs(std::tan(r)) + 1e-15) << i;
  }
}

TEST(GeometryGlobals, StartUpSizesTheScratchArrayRegistersTheMessagesAndRecordsThePath) {
  ASSERT_EQ(M2dTempFPoints.size(), size_t(M2dTempFPointCount));
  // Sampling the first, an interior and the last index checks the zero fill.
  for (size_t i : {size_t(0), size_t(1234567), M2dTempFPoints.size() - 1}) {
    EXPECT_EQ(M2dTempFPoints[i].X, 0) << i;
    EXPECT_EQ(M2dTempFPoints[i].Y, 0) << i;
  }
  EXPECT_GE(WM_Quendrick_OpenFile00, FirstRegisteredMessage);
  EXPECT_LE(WM_Quendrick_OpenFile00, LastRegisteredMessage);
  EXPECT_GE(WM_DovoVized_SaveFile00, FirstRegisteredMessage);
  EXPECT_NE(WM_Quendrick_OpenFile00, WM_DovoVized_SaveFile00);
  // Another part of the process asking for the same name gets the same message.
  EXPECT_EQ(RegisterNamedWindowMessage(u"WM_Quendrick_OpenFile00"), WM_Quendrick_OpenFile00);
  EXPECT_EQ(RegisterNamedWindowMessage(u"WM_DovoVized_SaveFile00"), WM_DovoVized_SaveFile00);
  EXPECT_FALSE(M2dProgramFilePath.empty());
  EXPECT_EQ(M2dProgramFilePath, ProgramFilePath());
}

TEST(GeometryGlobals, ShutDownReleasesTheScratchArrayAndStartUpBringsItBack) {
  M2dTempFPoints[5] = {1, 2};
  StopM2dGVariable();
  EXPECT_TRUE(M2dTempFPoints.empty());
  // Stopping must release the storage itself, not only empty the array.
  EXPECT_EQ(M2dTempFPoints.data(), nullptr);
  EXPECT_TRUE(M2dProgramFilePath.empty());
  // Restarting brings the state back for the later tests in this run.
  StartM2dGVariable();
  ASSERT_EQ(M2dTempFPoints.size(), size_t(M2dTempFPointCount));
  EXPECT_EQ(M2dTempFPoints[5].X, 0);  // a fresh array, not the old one
}

TEST(GeometryGlobals, ConstantsKeepTheirValues) {
  EXPECT_EQ(ValueUnitNames[uInch], u"Inch");
  EXPECT_EQ(ValueUnitNames[uNM], u"NM");
  EXPECT_EQ(AngleUnitNames[1], u"Radian");
  EXPECT_EQ(M2dEpsilon, 1e-8);
  EXPECT_EQ(M2dValueUnit, uInch);
  EXPECT_EQ(M2dCircleSegmentHeight, 0.0005);
  EXPECT_EQ(M2dMinCurveSegmentLengthMil, 1.0);
}
