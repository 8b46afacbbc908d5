/*
 * Tests that split a polygon into convex pieces through the shared polygon manager. They cover the
 * concave-vertex search (Get_ConcaveConvexPoints0/1), the index-range form
 * PolygonToConvexPolygons, the whole-outline forms Split_TDynFPoints1 and Split_PFPointList0, and
 * Delete_PolygonTail. Most tests check the result the same way: every piece must be convex and
 * counter-clockwise, and the pieces' areas must sum to the input's area, using Area, TotalArea and
 * IsConvexCCW. Tests change the manager's FConcaveSortType and FEnableSpligGap, which every later
 * test in the process shares, so the SplitTest fixture puts them back. Output lists are freed by
 * holders or by explicit Clear calls.
 */
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dQuery.h"
#include "UtilityLib/UtyDataManage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Every test reaches the process-wide manager through this reference, so the global pointer must
// be set before any test runs, and settings changed through it persist into later tests.
TM2dPolygonManager& PM() { return *M2dPolygonManager; }

// Counter-clockwise with area 20·20 − 10·10 = 300 and one concave vertex: index 3, (10, 10).
const TDynFPoints LShape = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
// A U opening upwards: its two concave vertices (20, 10) and (10, 10) are neighbours.
const TDynFPoints UShape = {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

// Summing this over the pieces and comparing it with the whole outline's value shows that a split
// neither dropped nor doubled any region.
double Area(const TDynFPoints& P) { return PM().GetPolygonArea_TDynFPoints(P); }

double TotalArea(const TDynDynFPoints& Pieces) {
  double Sum = 0;
  for (const TDynFPoints& P : Pieces) Sum += Area(P);
  return Sum;
}

// A piece passes only if it has at least three vertices, is counter-clockwise and has no vertex
// that the manager itself reports as concave. The area written to A is not used.
bool IsConvexCCW(const TDynFPoints& P) {
  double A = 0;
  if (P.size() < 3 || PM().GetPolygonOrientation_TDynFPoints(P, A) != oCCW) return false;
  for (int32_t i = 0; i < int32_t(P.size()); ++i)
    if (PM().IsConcavePoint_TDynFPoints(P, i)) return false;
  return true;
}

// Restores the splitter's settings after a test changes them.
class SplitTest : public ::testing::Test {
protected:
  // Puts back the values that the other file's startup test expects. Without this, a test that
  // changed them would alter the ranking and the cut positions of every later split in the
  // process.
  void TearDown() override {
    PM().FConcaveSortType = cstDistToCnvPt;
    PM().FEnableSpligGap = false;
  }
};

// Owns the PIntSort records that Get_ConcaveConvexPoints1 puts in L and clears them through the
// utility manager on scope exit, so an assertion that ends a test early still releases them.
struct TListHolder {
  TList L;
  ~TListHolder() { UtyDataManager->Clear_TIntSortList(&L); }
  // Indexes without a count check; the tests assert Count before reading any item.
  PIntSort operator[](int32_t i) const { return static_cast<PIntSort>(L.Items(i)); }
};

}  // namespace

// With the default ranking the L is cut along chords from its concave vertex (10, 10) to (0, 20)
// and to (0, 0). The pieces have areas 100, 150 and 50, which sum to 300. The expectation fixes
// both the order of the pieces and each piece's starting vertex.
TEST_F(SplitTest, TheLShapeIsCutAtItsConcaveVertexInTheRankedOrder) {
  TDynDynFPoints Pieces;
  // The range is given by its first and last vertex index, both inclusive.
  ASSERT_TRUE(PM().PolygonToConvexPolygons(LShape.data(), 0, int32_t(LShape.size()) - 1, Pieces));
  const TDynDynFPoints Expected = {{{10, 10}, {0, 20}, {0, 0}},
                                   {{0, 0}, {20, 0}, {20, 10}, {10, 10}},
                                   {{10, 10}, {10, 20}, {0, 20}}};
  ASSERT_EQ(Pieces.size(), Expected.size());
  for (std::size_t p = 0; p < Pieces.size(); ++p) {
    ASSERT_EQ(Pieces[p].size(), Expected[p].size()) << "piece " << p;
    for (std::size_t i = 0; i < Pieces[p].size(); ++i) {
      EXPECT_EQ(Pieces[p][i].X, Expected[p][i].X) << "piece " << p << " vertex " << i;
      EXPECT_EQ(Pieces[p][i].Y, Expected[p][i].Y) << "piece " << p << " vertex " << i;
    }
  }
}

TEST_F(SplitTest, ConcaveVerticesAreReportedBelowTheAngleLimitOnly) {
  TListHolder Concave, Convex;
  // Orient is an output: it is preset to oCW and must come back as oCCW for the counter-clockwise
  // L.
  TRotateOrient Orient = oCW;
  // The two trailing arguments are the angle limit (180) and the minimum side length (0).
  ASSERT_TRUE(PM().Get_ConcaveConvexPoints1(LShape, &Concave.L, &Convex.L, Orient, 180, 0));
  EXPECT_EQ(Orient, oCCW);
  ASSERT_EQ(Concave.L.Count(), 1);
  EXPECT_EQ(Concave[0]->isInt, 3);
  // isObj points into LShape itself rather than at a copy, so the record depends on the input
  // vector staying alive and unchanged.
  EXPECT_EQ(Concave[0]->isObj, &LShape[3]);
  // The concave vertex records 90 in isFloat1, and the convex vertex 0 records 270 in isInt1. A
  // limit of 180 admits the 90.
  EXPECT_DOUBLE_EQ(Concave[0]->isFloat1, 90);
  ASSERT_EQ(Convex.L.Count(), 5);
  EXPECT_EQ(Convex[0]->isInt, 0);
  EXPECT_EQ(Convex[0]->isInt1, 270);  // 360 minus the right angle inside

  // A limit of 90 drops the vertex whose value is exactly 90, so only values strictly below the
  // limit are reported. The call empties the list it filled before and returns false when nothing
  // qualifies. A null convex list is accepted.
  EXPECT_FALSE(PM().Get_ConcaveConvexPoints1(LShape, &Concave.L, nullptr, Orient, 90, 0));
  EXPECT_EQ(Concave.L.Count(), 0);
  // A side shorter than the minimum excludes it too.
  EXPECT_FALSE(PM().Get_ConcaveConvexPoints1(LShape, &Concave.L, nullptr, Orient, 180, 10.5));
  // Both sides at (10, 10) are exactly 10 long, so a minimum equal to the side length still admits
  // the vertex.
  EXPECT_TRUE(PM().Get_ConcaveConvexPoints1(LShape, &Concave.L, nullptr, Orient, 180, 10));
}

TEST_F(SplitTest, ReflexVerticesAfterADegenerateSpikeAreStillReported) {
  // Vertex 1 goes out to (5, -5) and straight back: its neighbours coincide. The reflex vertices
  // after it (the spike's foot 2 and the notches 4 and 7) must all be found.
  const TDynFPoints P = {{0, 0}, {5, -5}, {0, 0}, {10, 0}, {8, 5}, {10, 10}, {10, 20}, {5, 18}, {0, 20}};
  TListHolder Concave;
  TRotateOrient Orient;
  ASSERT_TRUE(PM().Get_ConcaveConvexPoints1(P, &Concave.L, nullptr, Orient, 180, 0));
  // Exactly three are expected, in vertex order. Vertex 1, whose neighbours coincide, is not among
  // them.
  ASSERT_EQ(Concave.L.Count(), 3);
  EXPECT_EQ(Concave[0]->isInt, 2);
  EXPECT_EQ(Concave[1]->isInt, 4);
  EXPECT_EQ(Concave[2]->isInt, 7);
}

TEST_F(SplitTest, TooFewPointsOrNoOutputGiveFalse) {
  TListHolder Concave;
  TRotateOrient Orient;
  // Two points cannot form a polygon.
  EXPECT_FALSE(PM().Get_ConcaveConvexPoints1({{0, 0}, {1, 1}}, &Concave.L, nullptr, Orient, 180, 0));
  // Without a concave list there is nowhere to report, so the call fails.
  EXPECT_FALSE(PM().Get_ConcaveConvexPoints1(LShape, nullptr, nullptr, Orient, 180, 0));
  // The list form refuses a null polygon.
  EXPECT_FALSE(PM().Get_ConcaveConvexPoints0(nullptr, &Concave.L, nullptr, Orient, 180, 0));
  // Pieces starts non-empty so the test can see that a failed split empties its output instead of
  // leaving the old pieces.
  TDynDynFPoints Pieces = {{{1, 1}}};
  // The range 0..1 holds only two vertices.
  EXPECT_FALSE(PM().PolygonToConvexPolygons(LShape.data(), 0, 1, Pieces));
  EXPECT_TRUE(Pieces.empty());
  // An end index of M2dTempFPointCount is refused.
  EXPECT_FALSE(PM().PolygonToConvexPolygons(LShape.data(), 0, M2dTempFPointCount, Pieces));
  EXPECT_TRUE(PM().PolygonToConvexPolygons(LShape.data(), 5, 0, Pieces));  // a reversed range is swapped
  TDynFPoints Two = {{0, 0}, {1, 0}};
  // Two vertices are too few to split, so the call returns false.
  EXPECT_FALSE(PM().Split_TDynFPoints1(Two, Pieces, false, 180, 0, true));
}

// The square is given clockwise and closed, with its first vertex repeated. The single piece comes
// back with four vertices and counter-clockwise, and the input list itself is turned
// counter-clockwise.
TEST_F(SplitTest, AConvexPolygonComesBackAsOneCounterClockwiseOpenCopy) {
  TList Poly, Out;
  for (const TFPoint& X : TDynFPoints{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}) M2dManager->Add_TFPointList(&Poly, X);
  ASSERT_TRUE(PM().Split_PFPointList0(&Poly, &Out, 0, false, 180, 0, true));
  ASSERT_EQ(Out.Count(), 1);
  TDynFPoints Piece;
  M2dManager->Convert_TFPointList_To_TDynFPoints(static_cast<TList*>(Out.Items(0)), Piece);
  EXPECT_EQ(Piece.size(), 4u);
  EXPECT_TRUE(IsConvexCCW(Piece));
  double A = 0;
  EXPECT_EQ(PM().GetPolygonOrientation_PFPointList(&Poly, A), oCCW);  // oriented in place
  // Out owns lists of points and Poly owns its points. Both are freed by hand because no holder
  // wraps these TLists.
  M2dManager->Clear_TFPointListList(&Out, true);
  M2dManager->Clear_TFPointList(&Poly, true);
}

// Every ranking rule must leave convex pieces that together cover the polygon exactly: nothing
// dropped, nothing doubled. The U is the case whose concave vertices are neighbours.
TEST_F(SplitTest, EveryRankingCoversThePolygonWithConvexPieces) {
  // Ten vertices, every 36 degrees, alternating radius 10 and 4, counter-clockwise; the five inner
  // vertices are concave.
  const TDynFPoints Star = [] {
    TDynFPoints S;
    for (int i = 0; i < 10; ++i) {
      const double R = i % 2 ? 4 : 10, T = i * std::numbers::pi / 5;
      S.push_back({R * std::cos(T), R * std::sin(T)});
    }
    return S;
  }();
  // Three teeth rise to y = 20 from a 50 by 5 base, with concave vertices at (45, 5), (35, 5),
  // (25, 5), (15, 5) and (5, 5). The area is 250 + 75 + 150 + 150 = 625.
  const TDynFPoints Comb = {{0, 0}, {50, 0}, {50, 20}, {45, 20}, {45, 5}, {35, 5}, {35, 20}, {25, 20},
                            {25, 5}, {15, 5}, {15, 20}, {5, 20}, {5, 5}, {0, 5}};
  const TDynFPoints Shapes[] = {LShape, UShape, Star, Comb};
  // 7 rules × 4 shapes × 2 orientations gives 56 splits, all through the same manager setting.
  for (TConcaveSortType Rule : {cstCnvPtSequence, cstCnvPtDegree, cstDistToCnvPt, cstCnvPtSideLength,
                                cstCnvPtIncLength, cstSplitAngle, cstVariedWeight}) {
    PM().FConcaveSortType = Rule;
    for (std::size_t s = 0; s < std::size(Shapes); ++s) {
      for (bool Reverse : {false, true}) {
        TDynFPoints P = Shapes[s];
        // The reversed copy is clockwise, yet its pieces must still come back counter-clockwise.
        if (Reverse) PM().ReversePolygon(P);
        TDynDynFPoints Pieces;
        ASSERT_TRUE(PM().Split_TDynFPoints1(P, Pieces, false, 180, 0, true)) << Rule << " shape " << s;
        // Compared with the area of the unreversed shape, to within 1e-9.
        EXPECT_NEAR(TotalArea(Pieces), Area(Shapes[s]), 1e-9) << Rule << " shape " << s;
        for (const TDynFPoints& Piece : Pieces) EXPECT_TRUE(IsConvexCCW(Piece)) << Rule << " shape " << s;
      }
    }
  }
}

TEST_F(SplitTest, APolygonTooSmallForTheRatioIsOutputWholeWithFalse) {
  TDynFPoints P = LShape;
  TDynDynFPoints Pieces;
  // With a ratio of 1 the L counts as too small. It is returned as its only piece with all six
  // vertices kept, and the call returns false.
  EXPECT_FALSE(PM().Split_TDynFPoints1(P, Pieces, false, 180, 1, true));
  ASSERT_EQ(Pieces.size(), 1u);
  EXPECT_EQ(Pieces[0].size(), LShape.size());
  // With a ratio no cut may leave a sliver: the notch piece of a large square stays part of one.
  TDynFPoints Notched = {{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 99}, {49, 99}, {49, 100}, {0, 100}};
  ASSERT_TRUE(PM().Split_TDynFPoints1(Notched, Pieces, false, 180, 0.05, true));
  EXPECT_NEAR(TotalArea(Pieces), Area(Notched), 1e-9);
  // Every piece must exceed 0.05 · 100 · 100 · 0.05 = 25.
  for (const TDynFPoints& Piece : Pieces) EXPECT_GT(Area(Piece), 0.05 * 100 * 100 * 0.05);
}

TEST_F(SplitTest, ASelfIntersectingBowTieIsCutAtItsCrossing) {
  // Edges 0 and 2 cross at (5, 5). With the fourth argument true the outline is cut there, giving
  // two triangles of area 25 each, such as (5, 5), (10, 10), (10, 0).
  TDynFPoints Bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  TDynDynFPoints Pieces;
  ASSERT_TRUE(PM().Split_TDynFPoints1(Bow, Pieces, true, 180, 0, true));
  ASSERT_EQ(Pieces.size(), 2u);
  for (const TDynFPoints& Piece : Pieces) {
    EXPECT_EQ(Piece.size(), 3u);
    EXPECT_NEAR(Area(Piece), 25, 1e-9);
  }
}

TEST_F(SplitTest, TheSplitGapMovesThePiecesApartAcrossTheChord) {
  // This is set on the shared manager, and TearDown turns it off again.
  PM().FEnableSpligGap = true;
  const double Gap = 1;
  TList Poly, Out;
  for (const TFPoint& X : LShape) M2dManager->Add_TFPointList(&Poly, X);
  ASSERT_TRUE(PM().Split_PFPointList0(&Poly, &Out, 0, false, 180, 0, true, &Gap));
  ASSERT_EQ(Out.Count(), 3);
  // The last piece (10, 10), (10, 20), (0, 20) lies right of the first chord (10, 10) -> (0, 20).
  TDynFPoints Last;
  M2dManager->Convert_TFPointList_To_TDynFPoints(static_cast<TList*>(Out.Items(2)), Last);
  ASSERT_EQ(Last.size(), 3u);
  // The chord's direction is (−1, 1)/√2, so its right-hand normal is (1, 1)/√2. Moving half of the
  // gap of 1 along that normal shifts each coordinate by 0.5/√2 ≈ 0.354.
  const double h = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(Last[0].X, 10 + h, 1e-9);
  EXPECT_NEAR(Last[0].Y, 10 + h, 1e-9);
  EXPECT_NEAR(Last[2].X, 0 + h, 1e-9);
  EXPECT_NEAR(Last[2].Y, 20 + h, 1e-9);
  M2dManager->Clear_TFPointListList(&Out, true);
  M2dManager->Clear_TFPointList(&Poly, true);
}

TEST_F(SplitTest, AManyNotchedPolygonSplitsWithoutDeepRecursion) {
  // A comb of 1,000 teeth: a thousand cuts, each one level deeper than the last.
  TDynFPoints Comb = {{0, 0}, {2000, 0}};
  // Built from right to left, each tooth adds four vertices and a column 1 wide rising from y = 2
  // to y = 10. The area is 2000·2 + 1000·8 = 12000.
  for (int t = 999; t >= 0; --t) {
    Comb.push_back({t * 2.0 + 2, 10});
    Comb.push_back({t * 2.0 + 1, 10});
    Comb.push_back({t * 2.0 + 1, 2});
    Comb.push_back({t * 2.0, 2});
  }
  Comb.push_back({0, 10});
  // TearDown restores the default ranking afterwards.
  PM().FConcaveSortType = cstCnvPtSequence;
  TDynDynFPoints Pieces;
  ASSERT_TRUE(PM().Split_TDynFPoints1(Comb, Pieces, false, 180, 0, true));
  // The tolerance is looser because the area is summed over many pieces of a 4003-vertex outline
  // totalling 12000.
  EXPECT_NEAR(TotalArea(Pieces), Area(Comb), 1e-6);
}

TEST_F(SplitTest, TheMostCompactPieceIsKept) {
  // Delete_PolygonTail reads the linked list Head..Tail and writes the kept piece to NHead..NTail.
  PVecPoint Head = nullptr, Tail = nullptr, NHead = nullptr, NTail = nullptr;
  // A square with a long thin tail: the square is the most compact piece.
  for (const TFPoint& X : TDynFPoints{{0, 0}, {10, 0}, {10, 4}, {40, 4}, {40, 6}, {10, 6}, {10, 10}, {0, 10}})
    M2dManager->Add_VecPointList(Head, Tail, X.X, X.Y);
  ASSERT_TRUE(PM().Delete_PolygonTail(Head, Tail, NHead, NTail));
  TDynFPoints Kept;
  M2dManager->Convert_TVecPoints_To_TDynFPoints(NHead, NTail, Kept);
  TFRect Ext{};
  ASSERT_TRUE(M2dQueryer->GetMinMax_TDynFPoints1(Kept, Ext));
  // The tail spans x from 10 to 40, so an extent ending at 10 shows the square was kept and the
  // tail dropped.
  EXPECT_LE(Ext.Right, 10 + 1e-9);
  // Only the input is released here. NHead and NTail carry the first output into the next call,
  // which releases it.
  M2dManager->Release_VecPointList(Head, Tail);

  // A convex polygon stays one piece: nothing is output, and the old output is released.
  for (const TFPoint& X : TDynFPoints{{0, 0}, {10, 0}, {10, 10}}) M2dManager->Add_VecPointList(Head, Tail, X.X, X.Y);
  // A convex triangle cannot be split, so the call returns false and leaves NHead null.
  EXPECT_FALSE(PM().Delete_PolygonTail(Head, Tail, NHead, NTail));
  EXPECT_EQ(NHead, nullptr);
  M2dManager->Release_VecPointList(Head, Tail);
}
