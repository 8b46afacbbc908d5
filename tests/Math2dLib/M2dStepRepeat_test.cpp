/*
 * Tests the process-wide step-and-repeat mapper. It covers forward and reverse point maps built
 * from a datum, a counter-clockwise turn, an X mirror and a shift; their use on point sets and
 * rectangles; recovery of a placement from point images; composition of placements and lists of up
 * to fifty; the loop helper that binds a mapping function; the breaking out of turned or mirrored
 * pieces; and the text form. Placements holds eight samples, the first an identity, reused by the
 * round-trip, composition and binding tests. TSeparator swaps the process's decimal separator for
 * one test and restores it on scope exit, so later tests see the default.
 */
#include "Math2dLib/M2dStepRepeat.h"

#include "Math2dLib/M2dManage.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

// The library is started around these tests (QkTestMain).

namespace {

TM2dStepRepeater& S() { return *M2dStepRepeater; }

// Starts from the default record so the counts srNX and srNY stay 1 and only the four mapping
// fields change.
TStepRepeat Sr(TFPoint Datum, double Deg, bool Mirror, TFPoint Shift) {
  TStepRepeat R = M2dDefaultStepRepeat;
  R.srDatumnXY = Datum;
  R.srCcwRotDeg = Deg;
  R.srMirrorX = Mirror;
  R.srShiftXY = Shift;
  return R;
}

void ExpectNear(const TFPoint& Got, const TFPoint& Want, double Tol, const std::string& What) {
  EXPECT_NEAR(Got.X, Want.X, Tol) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
}

// Puts the process's decimal separator back after a test that changes it.
struct TSeparator {
  // The destructor restores the saved separator even when an assertion ends the test early.
  explicit TSeparator(char16_t C) : Saved(FormatSettings.DecimalSeparator) { FormatSettings.DecimalSeparator = C; }
  ~TSeparator() { FormatSettings.DecimalSeparator = Saved; }
  char16_t Saved;
};

// Index 0 is the identity; the others mix mirroring with turns of 0, 90, 270, 359.9, 33.3 and -45
// degrees, so wraparound and negative angles are covered. Index 3 is a pure 90-degree turn used by
// later tests.
const TStepRepeat Placements[] = {
    Sr({0, 0}, 0, false, {0, 0}),       Sr({1, 2}, 0, false, {10, -3}),   Sr({1, 2}, 0, true, {10, -3}),
    Sr({5, -7}, 90, false, {0, 0}),     Sr({5, -7}, 33.3, true, {2, 9}),  Sr({-4, 1}, 270, true, {-1, -1}),
    Sr({100, 50}, 359.9, false, {3, 3}), Sr({0, 0}, -45, true, {0.5, 0.25}),
};

TEST(M2dStepRepeater, TheProcessHasOneInstanceAndAnAbstractBase) {
  ASSERT_NE(M2dStepRepeater, nullptr);
  EXPECT_EQ(S().UnitFileName(), u"M2dStepRepeat");
  // The base class's proc and func entry points throw EAbstractError instead of doing work.
  EXPECT_THROW(S().M2dStepRepeaterProc(1), EAbstractError);
  EXPECT_THROW(S().M2dStepRepeaterFunc(1), EAbstractError);
  EXPECT_EQ(M2dDefaultStepRepeat.srNX, 1);
  EXPECT_EQ(M2dDefaultStepRepeat.srNY, 1);
}

TEST(M2dStepRepeater, AForwardMapTurnsAboutTheDatumMirrorsAcrossItThenShifts) {
  // (2, 1) about (1, 1) by 90: (1, 2); mirrored across x = 1: (1, 2); shifted by (10, 0).
  ExpectNear(S().GetStepRepeatXY0({2, 1}, {1, 1}, 90, false, {10, 0}), {11, 2}, 1e-12, "turn");
  // (3, 1) mirrored across x = 1 gives (-1, 1), and the shift (0, 5) moves it to (-1, 6).
  ExpectNear(S().GetStepRepeatXY0({3, 1}, {1, 1}, 0, true, {0, 5}), {-1, 6}, 1e-12, "mirror");
  // Mirror and shift only, with no trigonometry involved, so the result is exact.
  ExpectNear(S().GetShiftXY({3, 1}, {1, 1}, true, {0, 5}), {-1, 6}, 0, "shift only");
  // 360 degrees maps as no rotation.
  ExpectNear(S().GetStepRepeatXY0({3, 4}, {1, 1}, 360, false, {1, 1}), {4, 5}, 1e-12, "full turn");
  // Ignores datum, cos, sin, mirror and shift and returns the point unchanged.
  ExpectNear(S().GetNonStepRepeatXY({3, 4}, {9, 9}, 0, 1, true, {9, 9}), {3, 4}, 0, "identity");
}

TEST(M2dStepRepeater, ForwardThenBackwardReturnsThePoint) {
  const TFPoint Pts[] = {{0, 0}, {3.5, -2}, {1e4, 7}, {-123.25, 456.5}};
  for (std::size_t k = 0; k < std::size(Placements); ++k)
    for (const TFPoint& P : Pts) {
      const TFPoint Q = S().GetStepRepeatXY1(P, Placements[k]);
      // The reverse map undoes the forward map for every sample placement to within 1e-9.
      ExpectNear(S().GetReverseStepRepeatXY1(Q, Placements[k]), P, 1e-9, "placement " + std::to_string(k));
    }
}

TEST(M2dStepRepeater, PointSetsAreMappedInPlaceAndAnEmptyPlacementLeavesThemAlone) {
  const TDynFPoints Orig = {{1, 1}, {2, 3}, {-4, 5}};
  for (std::size_t k = 0; k < std::size(Placements); ++k) {
    TDynFPoints P = Orig;
    S().StepRepeat_TDynFPoints(P, Placements[k]);
    TDynDynFPoints PP = {Orig, Orig};
    S().StepRepeat_TDynDynFPoints(PP, Placements[k]);
    TFPoint Arr[5] = {{9, 9}, Orig[0], Orig[1], Orig[2], {9, 9}};
    // The start and end indices are inclusive: indices 1 to 3 are mapped and slots 0 and 4 keep
    // (9, 9).
    S().StepRepeat_TConstFPoints(Arr, 1, 3, Placements[k]);
    for (std::size_t i = 0; i < Orig.size(); ++i) {
      const TFPoint Want = S().GetStepRepeatXY1(Orig[i], Placements[k]);
      ExpectNear(P[i], Want, 1e-12, "dyn " + std::to_string(k));
      ExpectNear(PP[1][i], Want, 1e-12, "dyndyn " + std::to_string(k));
      ExpectNear(Arr[i + 1], Want, 1e-12, "const " + std::to_string(k));
    }
    ExpectNear(Arr[0], {9, 9}, 0, "before the range");
    ExpectNear(Arr[4], {9, 9}, 0, "after the range");
  }
  TFPoint One[2] = {{1, 2}, {3, 4}};
  // The count form maps aPtNum points from index 0, so only One[0] changes here.
  S().StepRepeat_TConstFPoints(One, 1, Placements[3]);
  ExpectNear(One[1], {3, 4}, 0, "count form stops at aPtNum");
  // An end index below the start maps nothing, so One[0] is left with its single mapping from the
  // line above.
  S().StepRepeat_TConstFPoints(One, 1, 0, Placements[3]);  // end before start: nothing
  ExpectNear(One[0], S().GetStepRepeatXY1({1, 2}, Placements[3]), 0, "nothing more");
}

TEST(M2dStepRepeater, TheBoundsOfATurnedRectangle) {
  TFRect R;
  R.Left = 0;
  R.Bottom = 0;
  R.Right = 2;
  R.Top = 1;
  double C = 0, Sn = 0;
  // Turning (0,0)-(2,1) by 90 degrees about the origin moves (2, 0) to (0, 2) and (2, 1) to (-1,
  // 2), giving bounds x in [-1, 0] and y in [0, 2]. C and Sn receive the cosine and sine used.
  const TFRect B = S().GetStepRepeatMinMax(R, Sr({0, 0}, 90, false, {0, 0}), C, Sn);
  EXPECT_NEAR(B.Left, -1, 1e-12);
  EXPECT_NEAR(B.Right, 0, 1e-12);
  EXPECT_NEAR(B.Bottom, 0, 1e-12);
  EXPECT_NEAR(B.Top, 2, 1e-12);
  EXPECT_NEAR(C, 0, 1e-15);
  EXPECT_NEAR(Sn, 1, 1e-15);
  // With no turn the cosine and sine come back exactly 1 and 0, even when mirrored.
  S().GetStepRepeatMinMax(R, Sr({0, 0}, 0, true, {1, 1}), C, Sn);
  EXPECT_EQ(C, 1);
  EXPECT_EQ(Sn, 0);
}

TEST(M2dStepRepeater, APlacementIsRecoveredFromThreePointsAndTheirImages) {
  double Deg;
  LongBool Mirror;
  TFPoint Shift;
  // (1000, 0) goes to (-1000, 0) while (0, 1000) stays put, which is a mirror with no turn and no
  // shift; the flag is stored as raw -1.
  S().GetStepRepeatInfo0({0, 0}, {0, 0}, {1000, 0}, {0, 1000}, {0, 0}, {-1000, 0}, {0, 1000}, Deg, Mirror, Shift);
  EXPECT_NEAR(Deg, 0, 1e-9);
  EXPECT_TRUE(bool(Mirror));
  EXPECT_EQ(Mirror.Raw(), -1);
  ExpectNear(Shift, {0, 0}, 1e-9, "shift");
  // Every placement is recovered from its images of the reference triangle.
  for (std::size_t k = 1; k < std::size(Placements); ++k) {
    const TStepRepeat& P = Placements[k];
    const TFPoint O[3] = {{0, 0}, {1000, 0}, {0, 1000}};
    TFPoint N[3];
    for (int i = 0; i < 3; ++i) N[i] = S().GetStepRepeatXY1(O[i], P);
    const TStepRepeat G = S().GetStepRepeatInfo1(P.srDatumnXY, O[0], O[1], O[2], N[0], N[1], N[2]);
    for (int i = 0; i < 3; ++i) ExpectNear(S().GetStepRepeatXY1(O[i], G), N[i], 1e-7, "placement " + std::to_string(k));
    EXPECT_EQ(bool(G.srMirrorX), bool(P.srMirrorX)) << k;
  }
}

TEST(M2dStepRepeater, ComposedPlacementsMapAsTheirSequence) {
  const TStepRepeat A = Placements[4], B = Placements[5];
  // The merged record has counts of 1 and no step, keeps A's datum, and maps a point as A followed
  // by B.
  const TStepRepeat M = S().MergeTwoStepRepeats(A, B);
  EXPECT_EQ(M.srNX, 1);
  EXPECT_EQ(M.srNY, 1);
  EXPECT_EQ(M.srDX, 0);
  ExpectNear(M.srDatumnXY, A.srDatumnXY, 0, "datum");
  const TFPoint P{12, -7};
  ExpectNear(S().GetStepRepeatXY1(P, M), S().GetStepRepeatXY1(S().GetStepRepeatXY1(P, A), B), 1e-7, "merge");

  // Followed by an empty placement: the first one, its rotation brought into [0, 360).
  const TStepRepeat E = S().MergeTwoStepRepeats(Placements[7], Sr({0, 0}, 0, false, {0, 0}));
  // -45 degrees followed by the identity comes back as 315.
  EXPECT_NEAR(E.srCcwRotDeg, 315, 1e-7);
  EXPECT_TRUE(bool(E.srMirrorX));
  ExpectNear(E.srShiftXY, Placements[7].srShiftXY, 1e-9, "shift");

  // TConstStepRepeats is a fixed array; entries past the eight samples stay zero-initialised.
  TConstStepRepeats List{};
  for (std::size_t k = 0; k < std::size(Placements); ++k) List[k] = Placements[k];
  TFPoint Q = P;
  for (std::size_t k = 0; k < 5; ++k) Q = S().GetStepRepeatXY1(Q, List[k]);
  // The list form applies its first five entries in order, and the reverse form undoes them in
  // reverse order.
  ExpectNear(S().GetStepRepeatXY2(P, List, 5), Q, 1e-7, "list of five");
  ExpectNear(S().GetReverseStepRepeatXY2(Q, List, 5), P, 1e-7, "reverse of five");
}

TEST(M2dStepRepeater, ACountOfNoneGivesAZeroRecordAndTheSamePointAndCountsAboveFiftyAreFifty) {
  TConstStepRepeats List{};
  for (TStepRepeat& R : List) R = Sr({1, 1}, 1, false, {1, 0});
  TStepRepeat Simple = Placements[4];
  // A count of 0 gives a zero record, so even srNX is 0, not the default 1.
  S().GetSimpleStepRepeat(List, 0, Simple);
  EXPECT_EQ(Simple.srNX, 0);
  EXPECT_EQ(Simple.srCcwRotDeg, 0);
  EXPECT_FALSE(bool(Simple.srMirrorX));
  ExpectNear(S().GetStepRepeatXY2({3, 4}, List, 0), {3, 4}, 0, "forward");
  // A negative count leaves the point alone, as 0 does.
  ExpectNear(S().GetReverseStepRepeatXY2({3, 4}, List, -5), {3, 4}, 0, "reverse");
  // Reading past the 50 entries would leave the array.
  for (int32_t Count : {51, 1000, INT32_MAX}) {
    // Counts above fifty are clamped to fifty, as the library's comment says, so INT32_MAX reads
    // no further than the array.
    ExpectNear(S().GetStepRepeatXY2({3, 4}, List, Count), S().GetStepRepeatXY2({3, 4}, List, 50), 0,
               std::to_string(Count));
    ExpectNear(S().GetReverseStepRepeatXY2({3, 4}, List, Count), S().GetReverseStepRepeatXY2({3, 4}, List, 50), 0,
               std::to_string(Count));
  }
  // Fifty unmirrored 1-degree turns compose into a 50-degree turn.
  S().GetSimpleStepRepeat(List, 50, Simple);
  EXPECT_NEAR(Simple.srCcwRotDeg, 50, 1e-7);
}

TEST(M2dStepRepeater, ALoopBindsTheMappingThatFitsThePlacement) {
  TGetStepRepeatXYFunc F;
  double C = 5, Sn = 5, Deg = 77;
  TFPoint D{9, 9}, Sh{9, 9};
  LongBool Mr = true;
  // A null placement binds the identity mapping, sets the cosine to 1 and leaves the angle
  // variable at 77.
  S().UpdateStepRepeatValue(nullptr, F, C, Sn, D, Sh, Deg, Mr);
  EXPECT_EQ(C, 1);
  EXPECT_EQ(Deg, 77);
  ExpectNear(F({3, 4}, D, C, Sn, Mr, Sh), {3, 4}, 0, "identity");
  for (std::size_t k = 1; k < std::size(Placements); ++k) {
    // Each placement rebinds F together with the cosine, sine, datum, shift, angle and mirror it
    // needs, and the result must match the general map.
    S().UpdateStepRepeatValue(&Placements[k], F, C, Sn, D, Sh, Deg, Mr);
    ExpectNear(F({3, 4}, D, C, Sn, Mr, Sh), S().GetStepRepeatXY1({3, 4}, Placements[k]), 1e-12, std::to_string(k));
  }
  double Cq, Sq;
  // For the 90-degree sample the call returns false and still supplies cosine 0 and sine 1.
  EXPECT_FALSE(bool(S().GetQuickStepRepeatCosSin(Placements[3], Cq, Sq)));
  EXPECT_NEAR(Cq, 0, 1e-15);
  EXPECT_NEAR(Sq, 1, 1e-15);
}

TEST(M2dStepRepeater, MirroredOrRotatedPlacementsBreakOutIntoPiecesOfTheirOwn) {
  TEditStepRepeat Piece;
  Piece.esPieceName = u"pad";
  Piece.esPiecePoints = {{0, 0}, {2, 0}, {2, 1}};
  Piece.esPieceMinMax.Left = 0;
  Piece.esPieceMinMax.Bottom = 0;
  Piece.esPieceMinMax.Right = 2;
  Piece.esPieceMinMax.Top = 1;
  Piece.esStepRepeats = {Sr({0, 0}, 0, false, {10, 0}), Sr({0, 0}, 0, false, {20, 0})};
  TDynEditStepRepeats Out = {Piece};
  // With shift-only placements there is nothing to break out: the call returns false and empties
  // Out, which was filled beforehand.
  EXPECT_FALSE(bool(S().Convert_Break_MirrorRotate({Piece}, Out)));
  EXPECT_TRUE(Out.empty());
  EXPECT_FALSE(bool(S().Has_MrX_Rotate_TDynEditStepRepeats({Piece})));

  const TStepRepeat T1 = Sr({0, 0}, 90, false, {5, 5}), T2 = Sr({0, 0}, 90, false, {50, 50});
  Piece.esStepRepeats = {Sr({0, 0}, 0, false, {10, 0}), T1, T2};
  EXPECT_TRUE(bool(S().Has_MrX_Rotate_TEditStepRepeat(Piece)));
  // The unturned placement stays in the first piece and each turned placement becomes a piece of
  // its own, giving three.
  ASSERT_TRUE(bool(S().Convert_Break_MirrorRotate({Piece}, Out)));
  ASSERT_EQ(Out.size(), 3u);
  EXPECT_EQ(Out[0].esStepRepeats.size(), 1u);
  // Two placements with the same rotation keep their own places: one piece each.
  for (int k = 1; k <= 2; ++k) {
    const TStepRepeat& Src = k == 1 ? T1 : T2;
    const TEditStepRepeat& P = Out[std::size_t(k)];
    ASSERT_EQ(P.esStepRepeats.size(), 1u);
    // A broken-out piece holds pre-turned points and a placement with no turn or mirror, yet maps
    // them to the same places as before. Its old placement and old extent are kept.
    EXPECT_FALSE(bool(S().Has_MrX_Rotate_TStepRepeat(P.esStepRepeats[0])));
    for (std::size_t i = 0; i < Piece.esPiecePoints.size(); ++i)
      ExpectNear(S().GetStepRepeatXY1(P.esPiecePoints[i], P.esStepRepeats[0]),
                 S().GetStepRepeatXY1(Piece.esPiecePoints[i], Src), 1e-9, "piece " + std::to_string(k));
    EXPECT_EQ(P.esOldPieceStpRpt.srShiftXY.X, Src.srShiftXY.X);
    EXPECT_EQ(P.esOldPieceMinMax.Right, 2);
    // The 0..2 by 0..1 piece turned 90 degrees spans x in [-1, 0], so after the shift its left
    // edge is shift.X - 1, e.g. 4 for T1.
    EXPECT_NEAR(P.esPieceMinMax.Left, Src.srShiftXY.X - 1, 1e-9);
    EXPECT_EQ(P.esPieceName, u"pad");
  }
}

TEST(M2dStepRepeater, TheTextFormWritesSixClosedFields) {
  String Text;
  EXPECT_TRUE(bool(S().TStepRepeatToString(Sr({1.5, 2}, 90, true, {10, 0}), Text, u",", 3)));
  // Six fields, each followed by the divider: coordinates with the requested decimals, the angle
  // with one decimal, and the mirror as -1 or 0.
  EXPECT_EQ(Text, u"1.500,2.000,90.0,-1,10.000,0.000,");
  S().TStepRepeatToString(Sr({0, 0}, 12.345, false, {0, 0}), Text, u";", 0);
  // With 0 decimals the coordinates print as integers, while the angle still keeps one decimal, so
  // 12.345 becomes 12.3.
  EXPECT_EQ(Text, u"0;0;12.3;0;0;0;");
  TStepRepeat Back;
  EXPECT_TRUE(bool(S().StringToTStepRepeat(Text, Back, u";")));
  EXPECT_DOUBLE_EQ(Back.srCcwRotDeg, 12.3);
  EXPECT_EQ(Back.srNX, 1);
  // A mirror flag stored with other bits than -1 is still written as mirrored.
  TStepRepeat Odd = Sr({0, 0}, 0, false, {0, 0});
  // Raw 256 is a set flag of the LongBool, and the written text still shows -1.
  Odd.srMirrorX = LongBool::FromRaw(256);
  S().TStepRepeatToString(Odd, Text, u",", 1);
  EXPECT_EQ(Text, u"0.0,0.0,0.0,-1,0.0,0.0,");
}

TEST(M2dStepRepeater, ACommaLocaleWritesAPointAndReadsBoth) {
  TSeparator Comma(u',');
  String Text;
  S().TStepRepeatToString(Sr({1.5, -2.25}, 45.5, false, {0.125, 3}), Text, u",", 3);
  // A comma as the locale separator is not used when writing: decimals still come out with a
  // point.
  EXPECT_EQ(Text, u"1.500,-2.250,45.5,0,0.125,3.000,");
  TStepRepeat Back;
  ASSERT_TRUE(bool(S().StringToTStepRepeat(Text, Back, u",")));
  ExpectNear(Back.srDatumnXY, {1.5, -2.25}, 0, "datum");
  EXPECT_EQ(Back.srCcwRotDeg, 45.5);
  ExpectNear(Back.srShiftXY, {0.125, 3}, 0, "shift");
  // With ';' as the divider, commas inside the fields are read as decimal separators.
  ASSERT_TRUE(bool(S().StringToTStepRepeat(u"1,5;2;3,5;-1;4;5,25;", Back, u";")));
  ExpectNear(Back.srDatumnXY, {1.5, 2}, 0, "comma datum");
  EXPECT_EQ(Back.srCcwRotDeg, 3.5);
  ExpectNear(Back.srShiftXY, {4, 5.25}, 0, "comma shift");
}

TEST(M2dStepRepeater, ReadingTakesWhatTheFieldsGiveAndReportsABadText) {
  struct {
    const char16_t* Text;
    const char16_t* Split;
    bool Ok;
    TFPoint Datum;
    double Deg;
    bool Mirror;
    TFPoint Shift;
  } const Cases[] = {
      {u"", u",", false, {0, 0}, 0, false, {0, 0}},
      {u"7", u",", false, {0, 0}, 0, false, {0, 0}},
      {u"1,2", u",", true, {1, 2}, 0, false, {0, 0}},
      {u"1,2,30", u",", true, {1, 2}, 30, false, {0, 0}},
      {u"1,2,30,1,", u",", true, {1, 2}, 30, true, {0, 0}},
      {u"1,2,30,-1,5", u",", true, {1, 2}, 30, true, {0, 0}},  // five fields: no shift
      {u"1,2,30,0,5,6,99,x", u",", true, {1, 2}, 30, false, {5, 6}},
      {u"1,2,30,256,5,6,", u",", true, {1, 2}, 30, false, {5, 6}},  // only the low 8 bits count
      {u"1,2,30,257,5,6,", u",", true, {1, 2}, 30, true, {5, 6}},
      // An empty third field between two commas stays a field and fails: the datum is kept.
      {u"1,2,,0,5,6,", u",", false, {1, 2}, 0, false, {0, 0}},
      // With another divider two in a row are one: the fields move forward.
      {u"1;2;;30;-1;5;6;", u";", true, {1, 2}, 30, true, {5, 6}},
      {u"1,x,3", u",", false, {0, 0}, 0, false, {0, 0}},
      {u"1,2,3,yes,5,6", u",", false, {1, 2}, 3, false, {0, 0}},
      {u"1,2,3,1.5,5,6", u",", false, {1, 2}, 3, false, {0, 0}},
      {u"1,2,3,0,5,1e999", u",", false, {1, 2}, 3, false, {0, 0}},
  };
  for (const auto& C : Cases) {
    const std::string Id = ToUtf8(C.Text);
    // A non-default start record shows which fields the reader overwrites or resets.
    TStepRepeat R = Placements[4];
    LongBool Ok;
    ASSERT_NO_THROW(Ok = S().StringToTStepRepeat(C.Text, R, C.Split)) << Id;
    EXPECT_EQ(bool(Ok), C.Ok) << Id;
    ExpectNear(R.srDatumnXY, C.Datum, 0, Id);
    EXPECT_EQ(R.srCcwRotDeg, C.Deg) << Id;
    EXPECT_EQ(bool(R.srMirrorX), C.Mirror) << Id;
    if (C.Mirror) {
      // Any set mirror is stored as raw -1, whatever digits were read.
      EXPECT_EQ(R.srMirrorX.Raw(), -1) << Id;
    }
    ExpectNear(R.srShiftXY, C.Shift, 0, Id);
    // Counts come back as 1 in every case, successful or not.
    EXPECT_EQ(R.srNX, 1) << Id;
    EXPECT_EQ(R.srNY, 1) << Id;
  }
}

TEST(M2dStepRepeater, WrittenPlacementsReadBackWithinTheWrittenPrecision) {
  // Fixed seed, so the 500 random placements are the same on every run.
  std::mt19937 Rng(3);
  std::uniform_real_distribution<double> U(-1e6, 1e6), A(-720, 720);
  for (int i = 0; i < 500; ++i) {
    const uint8_t Dec = uint8_t(i % 9);
    const TStepRepeat P = Sr({U(Rng), U(Rng)}, A(Rng), i % 2 == 0, {U(Rng), U(Rng)});
    String Text;
    S().TStepRepeatToString(P, Text, u"|", Dec);
    TStepRepeat Back;
    ASSERT_TRUE(bool(S().StringToTStepRepeat(Text, Back, u"|"))) << ToUtf8(Text);
    // Half a unit in the last written decimal, e.g. 0.005 for two decimals; the angle, always
    // written with one decimal, gets 0.05.
    const double Tol = 0.5 * std::pow(10.0, -Dec) + 1e-9;
    ExpectNear(Back.srDatumnXY, P.srDatumnXY, Tol, ToUtf8(Text));
    ExpectNear(Back.srShiftXY, P.srShiftXY, Tol, ToUtf8(Text));
    // Angles in ±720 read back near their own value, so writing and reading do not bring them into
    // [0, 360).
    EXPECT_NEAR(Back.srCcwRotDeg, P.srCcwRotDeg, 0.05 + 1e-9) << ToUtf8(Text);
    EXPECT_EQ(bool(Back.srMirrorX), bool(P.srMirrorX));
  }
}

}  // namespace
