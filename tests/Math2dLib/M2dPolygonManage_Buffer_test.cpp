#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

constexpr double Pi = std::numbers::pi;
// Round corners are flattened at the shape decoder's chord height: the area lost is below
// perimeter-of-arcs * height, well under this.
constexpr double AreaTol = 0.01;

TM2dPolygonManager& PM() { return *M2dPolygonManager; }

TDynFPoints Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TDynFPoints Reversed(TDynFPoints P) {
  std::reverse(P.begin(), P.end());
  return P;
}

double SignedArea(const TDynFPoints& P) {
  double S = 0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const TFPoint& A = P[i];
    const TFPoint& B = P[(i + 1) % P.size()];
    S += A.X * B.Y - A.Y * B.X;
  }
  return S / 2;
}

// Owns a list of heap items of one kind.
struct TPtList {
  TList L;
  explicit TPtList(const TDynFPoints& P = {}) {
    for (const TFPoint& Q : P) L.Add(new TFPoint(Q));
  }
  ~TPtList() { M2dManager->Clear_TFPointList(&L, true); }
  TDynFPoints Points() const {
    TDynFPoints P;
    for (int32_t i = 0; i < L.Count(); ++i) P.push_back(*static_cast<TFPoint*>(L.Items(i)));
    return P;
  }
};
struct TLaList {
  TList L;
  ~TLaList() { M2dManager->Clear_TFLineArcList(&L); }
  const TFLineArc& operator[](int32_t i) const { return *static_cast<TFLineArc*>(L.Items(i)); }
  void AddPts(std::initializer_list<TFPoint> Pts) {
    for (const TFPoint& P : Pts) M2dManager->Add_TFLineArcList_Point(&L, P, 3);
  }
};
struct TLaLists {
  TList L;
  ~TLaLists() { M2dManager->Clear_TFLineArcListList(&L); }
  TList* operator[](int32_t i) const { return static_cast<TList*>(L.Items(i)); }
};
struct TLinesList {
  TList L;
  ~TLinesList() { M2dManager->Clear_TFLinesList(&L, true); }
};

// A line-and-arc outline as points, arcs flattened.
TDynFPoints Flat(const TList* La) {
  TPtList P;
  M2dManager->Convert_TFLineArcList_To_TFPointList(La, &P.L);
  TDynFPoints Out;
  for (const TFPoint& Q : P.Points())
    if (Out.empty() || std::fabs(Out.back().X - Q.X) > 1e-12 || std::fabs(Out.back().Y - Q.Y) > 1e-12)
      Out.push_back(Q);
  return Out;
}

// A label with a number (appended, not by operator+, which one compiler misreads as overlapping).
std::string Label(const char* aText, double aNumber) {
  std::string S = aText;
  S += std::to_string(aNumber);
  return S;
}

void ExpectPoint(const TFPoint& Got, const TFPoint& Want, const std::string& What, double Tol = 1e-9) {
  EXPECT_NEAR(Got.X, Want.X, Tol) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
}

void ExpectArc(const TFLineArc& A, TFPoint S, TFPoint E, TFPoint C, TRotateOrient O, const std::string& What) {
  ASSERT_EQ(A.laType, laArc) << What;
  ExpectPoint(A.laArcSXY, S, What + " start");
  ExpectPoint(A.laArcEXY, E, What + " end");
  ExpectPoint(A.laArcCXY, C, What + " centre");
  EXPECT_EQ(A.laArcOrient, O) << What;
}

// No arc in the loops has its start on its end (it would read as a full circle).
void ExpectNoZeroArcs(const TList* Loops) {
  for (int32_t i = 0; i < Loops->Count(); ++i) {
    auto Loop = static_cast<const TList*>(Loops->Items(i));
    for (int32_t k = 0; k < Loop->Count(); ++k) {
      auto A = static_cast<const TFLineArc*>(Loop->Items(k));
      if (A->laType != laArc) continue;
      EXPECT_FALSE(std::fabs(A->laArcSXY.X - A->laArcEXY.X) < 1e-9 && std::fabs(A->laArcSXY.Y - A->laArcEXY.Y) < 1e-9)
          << "loop " << i << " item " << k;
    }
  }
}

double DistToSegment(const TFPoint& P, const TFPoint& A, const TFPoint& B) {
  const double dx = B.X - A.X, dy = B.Y - A.Y, L2 = dx * dx + dy * dy;
  double t = L2 > 0 ? ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / L2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(P.X - A.X - t * dx, P.Y - A.Y - t * dy);
}

double DistToOutline(const TFPoint& P, const TDynFPoints& Poly) {
  double D = 1e300;
  for (std::size_t i = 0; i < Poly.size(); ++i) D = std::min(D, DistToSegment(P, Poly[i], Poly[(i + 1) % Poly.size()]));
  return D;
}

// ---- joins ---------------------------------------------------------------------------------------

TEST(PolygonBufferJoin, GrownSquareHasQuarterCircleCorners) {
  TPtList Sq(Box(0, 0, 10, 10));
  TLinesList Lines;
  TRotateOrient O = oCW;
  ASSERT_TRUE(PM().GetPolygonShiftOutlines_TFPointList(&Sq.L, true, 1, &Lines.L, O));
  EXPECT_EQ(O, oCCW);
  ASSERT_EQ(Lines.L.Count(), 4);
  TLaList Out;
  ASSERT_TRUE(PM().OutlinesToArcLines_TFPointList(&Sq.L, true, true, true, &Out.L, &Lines.L));
  ASSERT_EQ(Out.L.Count(), 5);
  ExpectArc(Out[0], {10, -1}, {11, 0}, {10, 0}, oCCW, "corner 1");
  ExpectArc(Out[1], {11, 10}, {10, 11}, {10, 10}, oCCW, "corner 2");
  ExpectArc(Out[2], {0, 11}, {-1, 10}, {0, 10}, oCCW, "corner 3");
  ASSERT_EQ(Out[3].laType, laPts);
  ASSERT_EQ(Out[3].laPtNum, 1);
  ExpectPoint(Out[3].laPoints[0], {-1, 0}, "closing line end");
  ExpectArc(Out[4], {-1, 0}, {0, -1}, {0, 0}, oCCW, "corner 0");
}

// The closing corner of a shrunk polygon replaces the last line's end: four corners, no spike
// back to the original edge at (1, 0).
TEST(PolygonBufferJoin, ShrunkSquareHasFourCornersOnly) {
  for (const bool Cw : {false, true}) {
    TPtList Sq(Cw ? Reversed(Box(0, 0, 10, 10)) : Box(0, 0, 10, 10));
    TLinesList Lines;
    TRotateOrient O;
    ASSERT_TRUE(PM().GetPolygonShiftOutlines_TFPointList(&Sq.L, true, -1, &Lines.L, O));
    TLaList Out;
    ASSERT_TRUE(PM().OutlinesToArcLines_TFPointList(&Sq.L, false, false, true, &Out.L, &Lines.L));
    const TDynFPoints P = Flat(&Out.L);
    const TDynFPoints Want =
        Cw ? TDynFPoints{{9, 9}, {9, 1}, {1, 1}, {1, 9}} : TDynFPoints{{9, 1}, {9, 9}, {1, 9}, {1, 1}};
    ASSERT_EQ(P.size(), 4u) << (Cw ? "cw" : "ccw");
    for (std::size_t i = 0; i < 4; ++i) ExpectPoint(P[i], Want[i], Label("corner ", double(i)));
  }
}

TEST(PolygonBufferJoin, ShiftedEdgesOfAnArrayRepeatTheFirstLine) {
  TDynFLines Lines;
  TRotateOrient O;
  ASSERT_TRUE(PM().GetPolygonShiftOutlines_TDynFPoints(Reversed(Box(0, 0, 4, 4)), 1, Lines, O));
  EXPECT_EQ(O, oCW);
  ASSERT_EQ(Lines.size(), 5u);
  // Growing moves every edge away from the inside whatever the orientation.
  for (const TFLine& L : Lines)
    EXPECT_NEAR(DistToOutline({(L.x1 + L.x2) / 2, (L.y1 + L.y2) / 2}, Box(0, 0, 4, 4)), 1, 1e-12);
  EXPECT_FALSE(PM().GetPolygonShiftOutlines_TDynFPoints({{0, 0}, {1, 1}}, 1, Lines, O));

  TDynFPoints Poly = Box(0, 0, 4, 4);
  Poly.push_back(Poly.front());
  ASSERT_TRUE(PM().GetPolygonShiftOutlines_TDynFPoints(Poly, 1, Lines, O));
  TDynFPoints Grown;
  ASSERT_TRUE(PM().OutlinesToPolyXXX(Poly, true, Lines, Grown, true));
  EXPECT_NEAR(SignedArea(Grown), 16 + 16 + Pi, AreaTol);
}

// ---- buffers: areas against the exact offset -------------------------------------------------------

struct TAreaCase {
  const char* Name;
  TDynFPoints Poly;
  double s;  // side of the square it describes
};

std::vector<TAreaCase> SquareCases() {
  return {
      {"ccw", Box(0, 0, 10, 10), 10},
      {"cw", Reversed(Box(0, 0, 10, 10)), 10},
      {"collinear runs", {{0, 0}, {2, 0}, {5, 0}, {10, 0}, {10, 3}, {10, 10}, {4, 10}, {0, 10}, {0, 6}}, 10},
      {"duplicates", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}, {0, 0}}, 10},
      {"closed, cw, collinear", Reversed({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 10},
  };
}

TEST(PolygonBuffer, SquareGrownAndShrunkHasTheExactOffsetArea) {
  for (const TAreaCase& C : SquareCases())
    for (const double d : {0.25, 1.0, 3.0}) {
      std::string What = C.Name;
      What += Label(" d=", d);
      const double Orient = SignedArea(C.Poly) > 0 ? 1 : -1;
      TDynFPoints Out;
      ASSERT_TRUE(PM().PolyXXXBuffer_TDynFPoints_TDynFPoints(C.Poly, true, d, Out, true, true)) << What;
      EXPECT_NEAR(Orient * SignedArea(Out), C.s * C.s + 4 * C.s * d + Pi * d * d, AreaTol) << What;
      for (const TFPoint& P : Out) EXPECT_NEAR(DistToOutline(P, C.Poly), d, 1e-3) << What;
      ASSERT_TRUE(PM().PolyXXXBuffer_TDynFPoints_TDynFPoints(C.Poly, true, -d, Out, true, true)) << What;
      EXPECT_NEAR(Orient * SignedArea(Out), (C.s - 2 * d) * (C.s - 2 * d), 1e-9) << What;
      EXPECT_EQ(Out.size(), 4u) << What;
      // Mitred corners keep the square square.
      TDynDynFPoints Pieces;
      ASSERT_TRUE(PM().PolygonBuffer01(C.Poly, d, Pieces, true)) << What;
      ASSERT_EQ(Pieces.size(), 1u) << What;
      EXPECT_NEAR(Orient * SignedArea(Pieces[0]), (C.s + 2 * d) * (C.s + 2 * d), 1e-9) << What;
    }
}

TEST(PolygonBuffer, LineArcOutlineGrowsByTheExactArea) {
  // A square as a line-and-arc list, and a disc of two half circles.
  TLaList Sq;
  Sq.AddPts({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  TLaList Out;
  ASSERT_TRUE(PM().PolyXXXBuffer_TFLineArcList_TFLineArcList(&Sq.L, true, 1, &Out.L, false, true));
  EXPECT_NEAR(SignedArea(Flat(&Out.L)), 100 + 40 + Pi, AreaTol);

  for (const TRotateOrient O : {oCCW, oCW}) {
    TLaList Disc, Grown;
    M2dManager->Add_TFLineArcList_Arc(&Disc.L, {5, 0}, {-5, 0}, {0, 0}, O);
    M2dManager->Add_TFLineArcList_Arc(&Disc.L, {-5, 0}, {5, 0}, {0, 0}, O);
    ASSERT_TRUE(PM().PolyXXXBuffer_TFLineArcList_TFLineArcList(&Disc.L, true, 1, &Grown.L, false, true));
    EXPECT_NEAR(std::fabs(SignedArea(Flat(&Grown.L))), Pi * 36, 0.05) << O;
    TLaList Shrunk;
    ASSERT_TRUE(PM().PolyXXXBuffer_TFLineArcList_TFLineArcList(&Disc.L, true, -1, &Shrunk.L, false, true));
    EXPECT_NEAR(std::fabs(SignedArea(Flat(&Shrunk.L))), Pi * 16, 0.05) << O;
  }
}

// A straight outline has no inside: generic slopes count as straight within rounding.
TEST(PolygonBuffer, StraightLineArcOutlineGivesNothing) {
  const std::vector<std::vector<TFPoint>> Cases = {
      {{0, 0}, {10, 0}, {20, 0}},
      {{0.1, 0.3}, {0.2, 0.6}, {0.3, 0.9}, {0.7, 2.1}, {1.1, 3.3}, {1.3, 3.9}, {0.4, 1.2}},
  };
  for (const auto& Pts : Cases) {
    TLaList In, Out;
    M2dManager->Add_TFLineArcList_Point(&In.L, Pts[0], 2);
    for (std::size_t i = 1; i < Pts.size(); ++i) {
      auto Item = new TFLineArc;
      std::memset(static_cast<void*>(Item), 0, sizeof(TFLineArc));
      Item->laType = laPts;
      Item->laPtNum = 1;
      Item->laPoints[0] = Pts[i];
      In.L.Add(Item);
    }
    EXPECT_FALSE(PM().PolyXXXBuffer_TFLineArcList_TFLineArcList(&In.L, false, 1, &Out.L, true, true));
    EXPECT_EQ(Out.L.Count(), 0);
  }
}

// A neck narrower than twice the shrink parts the dumbbell: both bells are kept, the folded neck
// (turned over) is not. Round inner corners leave each bell a lens where the neck was: the room
// beyond x = 9 outside both unit circles about the neck's corners.
TEST(PolygonBuffer, ShrinkThatSplitsKeepsEveryPiece) {
  const TDynFPoints Bell = {{0, 0},   {10, 0},  {10, 4.5}, {20, 4.5}, {20, 0},   {30, 0},
                            {30, 10}, {20, 10}, {20, 5.5}, {10, 5.5}, {10, 10},  {0, 10}};
  for (const bool Cw : {false, true})
    for (const bool Round : {false, true}) {
      const std::string What = std::string(Cw ? "cw" : "ccw") + (Round ? " round" : " mitre");
      TDynDynFPoints Pieces{{{1, 1}}};
      ASSERT_TRUE(PM().PolygonBuffer01(Cw ? Reversed(Bell) : Bell, -1, Pieces, true, {}, Round)) << What;
      ASSERT_EQ(Pieces.size(), 2u) << What;
      const double u = std::sqrt(0.75);
      const double Want = 64 + (Round ? (1 - u) - (Pi / 2 - (u * 0.5 + std::asin(u))) : 0);
      for (const TDynFPoints& P : Pieces) {
        EXPECT_NEAR(std::fabs(SignedArea(P)), Want, Round ? AreaTol : 1e-9) << What;
        EXPECT_EQ(SignedArea(P) > 0, !Cw) << What;
      }
      // The list form hands every piece to the caller, the largest as its output.
      TPtList In(Cw ? Reversed(Bell) : Bell);
      TLaList Out;
      TLaLists A, B;
      ASSERT_TRUE(PM().PolyXXXBuffer_TFPointList_TFLineArcList(&In.L, true, -1, &Out.L, true, Round, &A.L, &B.L))
          << What;
      EXPECT_EQ(A.L.Count(), 2) << What;
      EXPECT_GE(B.L.Count(), 1) << What;
      EXPECT_NEAR(std::fabs(SignedArea(Flat(&Out.L))), Want, Round ? AreaTol : 1e-9) << What;
    }
}

// An arm thinner than twice the shrink vanishes; the fold it leaves crosses the outline's closing
// step (from its last point back to its first), which the decomposition must see.
TEST(PolygonBuffer, ThinArmVanishes) {
  const TDynFPoints L = {{0, 0}, {3, 0}, {3, 0.8}, {1.5, 0.8}, {1.5, 4}, {0, 4}};
  for (const bool Cw : {false, true}) {
    TDynDynFPoints Pieces;
    ASSERT_TRUE(PM().PolygonBuffer01(Cw ? Reversed(L) : L, -0.5, Pieces, true));
    ASSERT_EQ(Pieces.size(), 1u);
    EXPECT_NEAR(std::fabs(SignedArea(Pieces[0])), 0.5 * 3, 1e-9);
  }
}

// With round corners every vertex of every piece lies exactly the offset away from the source:
// crossings of two shifted edges and points of corner arcs alike. Hostile outlines: a 2-degree
// spike, a 2-degree notch, collinear runs with repeated vertices, a comb whose teeth vanish.
TEST(PolygonBuffer, EveryVertexKeepsTheOffset) {
  const double t = 30 * std::tan(Pi / 180);
  const std::vector<std::pair<const char*, TDynFPoints>> Shapes = {
      {"spike", {{0, 0}, {10, 0}, {10, 5 - t}, {40, 5}, {10, 5 + t}, {10, 10}, {0, 10}}},
      {"notch", {{0, 0}, {40, 0}, {40, 10}, {30, 10}, {0, 5 + t / 3}, {30, 5}, {0, 5 - t / 3}}},
      {"runs", {{0, 0}, {0, 0}, {4, 0}, {8, 0}, {8, 0}, {12, 0}, {12, 6}, {6, 6}, {6, 3}, {0, 3}, {0, 0}}},
      {"comb", {{0, 0}, {20, 0}, {20, 10}, {18.5, 10}, {18.5, 3}, {17.5, 3}, {17.5, 10}, {2.5, 10}, {2.5, 3},
                {1.5, 3}, {1.5, 10}, {0, 10}}},
  };
  for (const auto& [Name, Shape] : Shapes)
    for (const bool Cw : {false, true})
      for (const double d : {0.7, -0.7}) {
        std::string What = Name;
        What += Label(Cw ? " cw d=" : " ccw d=", d);
        TDynDynFPoints Pieces;
        ASSERT_TRUE(PM().PolygonBuffer01(Cw ? Reversed(Shape) : Shape, d, Pieces, true, {}, true)) << What;
        for (const TDynFPoints& P : Pieces) {
          EXPECT_EQ(SignedArea(P) > 0, !Cw) << What;
          for (const TFPoint& Q : P) EXPECT_NEAR(DistToOutline(Q, Shape), std::fabs(d), 1e-6) << What;
        }
      }
}

TEST(PolygonBuffer, NothingLeftEmptiesTheOutput) {
  TDynDynFPoints Pieces{{{1, 1}, {2, 2}, {3, 1}}};
  EXPECT_FALSE(PM().PolygonBuffer01(Box(0, 0, 2, 2), -2, Pieces, true));
  EXPECT_TRUE(Pieces.empty());
  TDynFPoints Out{{1, 1}};
  EXPECT_FALSE(PM().PolyXXXBuffer_TDynFPoints_TDynFPoints(Box(0, 0, 2, 2), true, 0, Out, true, true));
  EXPECT_TRUE(Out.empty());
  EXPECT_FALSE(PM().PolyXXXBuffer_TDynFPoints_TDynFPoints({{0, 0}}, true, 1, Out, true, true));
}

// A 2-degree spike grown with mitres stays within the mitre limit of the outline.
TEST(PolygonBuffer, SharpSpikeIsBevelledNotMitred) {
  const double t = 30 * std::tan(Pi / 180);  // half-width of a 2-degree spike 30 long
  const TDynFPoints Spike = {{0, 0}, {10, 0}, {10, 5 - t}, {40, 5}, {10, 5 + t}, {10, 10}, {0, 10}};
  for (const bool Cw : {false, true}) {
    TDynDynFPoints Pieces;
    ASSERT_TRUE(PM().PolygonBuffer01(Cw ? Reversed(Spike) : Spike, 1, Pieces, true));
    ASSERT_EQ(Pieces.size(), 1u);
    double Far = 0;
    for (const TFPoint& P : Pieces[0]) Far = std::max(Far, DistToOutline(P, Spike));
    EXPECT_LE(Far, PM().FMitreLimit * 1 + 1e-9);
    EXPECT_GE(Far, 1 - 1e-9);
    // Ordinary (right-angle) corners keep their mitre.
    EXPECT_TRUE(std::any_of(Pieces[0].begin(), Pieces[0].end(),
                            [](const TFPoint& P) { return std::fabs(P.X + 1) < 1e-9 && std::fabs(P.Y + 1) < 1e-9; }));
  }
}

TEST(PolygonBuffer, OtherFormsAgree) {
  const TDynFPoints Sq = Box(0, 0, 10, 10);
  const double Want = 100 + 40 + Pi;
  TPtList In(Sq), Out;
  ASSERT_TRUE(PM().PolyXXXBuffer_TFPointList_TFPointList(&In.L, true, 1, &Out.L, true, true));
  EXPECT_NEAR(SignedArea(Out.Points()), Want, AreaTol);
  TPtList Out2;
  ASSERT_TRUE(PM().PolyXXXBuffer_TConstFPoints_TFPointList(Sq.data(), 4, true, 1, &Out2.L, true, true));
  EXPECT_NEAR(SignedArea(Out2.Points()), Want, AreaTol);
  TLaList La;
  ASSERT_TRUE(PM().PolyXXXBuffer_TConstFPoints_TFLineArcList(Sq.data(), 4, true, 1, &La.L, true, true));
  EXPECT_NEAR(SignedArea(Flat(&La.L)), Want, AreaTol);

  PVecPoint H = nullptr, T = nullptr, H2 = nullptr, T2 = nullptr;
  ASSERT_TRUE(PM().PolyXXXBuffer_TConstFPoints_TVecPoints(Sq.data(), 4, true, 1, H, T, true, true));
  TDynFPoints V;
  M2dManager->Convert_TVecPoints_To_TDynFPoints(H, V);
  EXPECT_NEAR(SignedArea(V), Want, AreaTol);
  ASSERT_TRUE(PM().PolyXXXBuffer_TVecPoints_TVecPoints(H, T, true, 0, H2, T2, true, true));  // a copy
  M2dManager->Convert_TVecPoints_To_TDynFPoints(H2, V);
  EXPECT_NEAR(SignedArea(V), Want, AreaTol);
  ASSERT_TRUE(PM().PolyXXXBuffer_TVecPoints_TVecPoints(H2, T2, true, -1, H, T, true, true));
  M2dManager->Convert_TVecPoints_To_TDynFPoints(H, V);
  EXPECT_NEAR(SignedArea(V), 100, 0.05);  // shrunk back to the square
  M2dManager->Release_VecPointList(H, T);
  M2dManager->Release_VecPointList(H2, T2);
}

// ---- decomposition ---------------------------------------------------------------------------

TEST(PolygonDecompose, BowTieGivesTwoLoopsAtTheCrossing) {
  const TDynFPoints Tie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  TPtList In(Tie);
  TList A, B;
  int32_t Cuts = -1;
  ASSERT_TRUE(PM().DeCompose_Self_Intersected_Polygon_TFPointList(&In.L, &A, &B, Cuts));
  EXPECT_EQ(Cuts, 1);
  ASSERT_EQ(A.Count(), 1);
  ASSERT_EQ(B.Count(), 1);
  auto Pts = [](const TList* L) {
    TDynFPoints P;
    for (int32_t i = 0; i < L->Count(); ++i) P.push_back(*static_cast<TFPoint*>(L->Items(i)));
    return P;
  };
  const TDynFPoints LA = Pts(static_cast<TList*>(A.Items(0))), LB = Pts(static_cast<TList*>(B.Items(0)));
  const TDynFPoints WantA = {{0, 0}, {5, 5}, {0, 10}, {0, 0}}, WantB = {{5, 5}, {10, 10}, {10, 0}, {5, 5}};
  ASSERT_EQ(LA.size(), 4u);
  ASSERT_EQ(LB.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    ExpectPoint(LA[i], WantA[i], Label("A", double(i)));
    ExpectPoint(LB[i], WantB[i], Label("B", double(i)));
  }
  EXPECT_GT(SignedArea(LA), 0);
  EXPECT_LT(SignedArea(LB), 0);
  M2dManager->Clear_TFPointListList(&A, true);
  M2dManager->Clear_TFPointListList(&B, true);

  TDynDynFPoints DA, DB;
  EXPECT_FALSE(PM().DeCompose_Self_Intersected_Polygon_TDynFPoints(Box(0, 0, 1, 1), &DA, &DB, Cuts));
  EXPECT_EQ(Cuts, 0);
  EXPECT_FALSE(PM().DeCompose_Self_Intersected_Polygon_TDynFPoints(Tie, nullptr, nullptr, Cuts));
}

// Two zigzags crossing n - 1 times: loops at every crossing, the area of each lobe kept.
TEST(PolygonDecompose, ManyCrossingsAllResolve) {
  TDynFPoints Wave;
  const int n = 200;
  for (int i = 0; i < n; ++i) Wave.push_back({double(i), i % 2 ? 1.0 : -1.0});
  for (int i = n - 1; i >= 0; --i) Wave.push_back({double(i), i % 2 ? -1.0 : 1.0});
  TDynDynFPoints A, B;
  int32_t Cuts = 0;
  ASSERT_TRUE(PM().DeCompose_Self_Intersected_Polygon_TDynFPoints(Wave, &A, &B, Cuts));
  EXPECT_EQ(Cuts, n - 1);
  double Total = 0;
  for (const auto* L : {&A, &B})
    for (const TDynFPoints& P : *L) Total += std::fabs(SignedArea(P));
  EXPECT_NEAR(Total, (n - 1) * 1.0, 1e-9);  // every diamond between two crossings: area 1
}

// Every segment of a laPts item takes part, and so does the step from one item to the next.
TEST(PolygonDecompose, LineArcFormSeesEverySegment) {
  TLaList Tie;
  Tie.AddPts({{0, 0}, {10, 10}, {10, 0}, {0, 10}});  // items of 3 and 1 points
  ASSERT_EQ(Tie.L.Count(), 2);
  TLaLists A, B;
  int32_t Cuts = 0;
  ASSERT_TRUE(PM().DeComposePolyXXX_TFLineArcList(&Tie.L, &A.L, &B.L, Cuts));
  ASSERT_EQ(A.L.Count(), 1);
  ASSERT_EQ(B.L.Count(), 1);
  EXPECT_NEAR(SignedArea(Flat(A[0])), 25, 1e-9);
  EXPECT_NEAR(SignedArea(Flat(B[0])), -25, 1e-9);
}

// A line through an arc's end point cuts there: the arc's far side is empty and dropped rather
// than kept as an arc from its end to its end (a full circle).
TEST(PolygonDecompose, CutAtAnArcEndMakesNoFullCircle) {
  TLaList Loop;
  Loop.AddPts({{0, 0}, {10, 0}});
  M2dManager->Add_TFLineArcList_Arc(&Loop.L, {10, 0}, {0, 10}, {0, 0}, oCCW);
  Loop.AddPts({{0, 10}, {0, 14}, {-4, 12}});
  Loop.AddPts({{4, 8}, {0, 0}});
  TLaLists A, B;
  int32_t Cuts = 0;
  ASSERT_TRUE(PM().DeComposePolyXXX_TFLineArcList(&Loop.L, &A.L, &B.L, Cuts));
  ExpectNoZeroArcs(&A.L);
  ExpectNoZeroArcs(&B.L);
  std::vector<double> Areas;
  for (const TLaLists* L : {&A, &B})
    for (int32_t i = 0; i < L->L.Count(); ++i) Areas.push_back(std::fabs(SignedArea(Flat((*L)[i]))));
  std::sort(Areas.begin(), Areas.end());
  ASSERT_EQ(Areas.size(), 2u);
  EXPECT_NEAR(Areas[0], 8, 1e-6);              // the triangle (0, 10), (0, 14), (-4, 12)
  EXPECT_NEAR(Areas[1], 25 * Pi - 20, 0.01);  // the quarter disc less the triangle (0,0),(4,8),(0,10)
}

// ---- fill lines ------------------------------------------------------------------------------

TEST(PolygonFill, LinesFillTheInsetSquare) {
  TLinesList Lines;
  double Space = 0;
  ASSERT_TRUE(PM().PolygonFill_Lines(Box(0, 0, 10, 10), &Lines.L, 0.5, 1, &Space, 0));
  EXPECT_EQ(Space, 1);
  ASSERT_EQ(Lines.L.Count(), 10);
  for (int32_t i = 0; i < Lines.L.Count(); ++i) {
    auto L = static_cast<const TFLine*>(Lines.L.Items(i));
    EXPECT_NEAR(std::fabs(L->x2 - L->x1), 9, 1e-9);
    EXPECT_NEAR(L->y1, 0.5 + i, 1e-6);
    EXPECT_EQ(L->lnW, 1);
  }
  ASSERT_TRUE(PM().PolygonFill_Lines(Box(0, 0, 10, 10), &Lines.L, 1, 1, nullptr, 90));
  ASSERT_EQ(Lines.L.Count(), 10);
  auto L0 = static_cast<const TFLine*>(Lines.L.Items(0));
  EXPECT_NEAR(L0->x1, L0->x2, 1e-9);
  // Too thin for the line, or no width: nothing.
  EXPECT_FALSE(PM().PolygonFill_Lines(Box(0, 0, 10, 0.8), &Lines.L, 1, 1, nullptr, 0));
  EXPECT_EQ(Lines.L.Count(), 0);
  EXPECT_FALSE(PM().PolygonFill_Lines(Box(0, 0, 10, 10), &Lines.L, 0, 0, nullptr, 0));
}

}  // namespace
