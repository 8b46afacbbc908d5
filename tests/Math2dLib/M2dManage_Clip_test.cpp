#include "Math2dLib/M2dManage.h"

#include "Math2dLib/M2dQuery.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

TM2dManager& M() { return *M2dManager; }

TFRect R4(double L, double T, double R, double B) {
  TFRect X;
  X.Left = L;
  X.Top = T;
  X.Right = R;
  X.Bottom = B;
  return X;
}

// A _TRectList that frees its items.
struct TRectList {
  TList L;
  explicit TRectList(std::initializer_list<TRect> R) {
    for (const TRect& X : R) M().Add_TRectList(&L, X);
  }
  ~TRectList() { M().Clear_TRectList(&L); }
  std::vector<TRect> Items() const {
    std::vector<TRect> V;
    for (int32_t i = 0; i < L.Count(); ++i) V.push_back(*static_cast<const TRect*>(L.Items(i)));
    return V;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clipping by clamping

TEST(M2dManagerClip, ClampingClipsAgainstTheBox0To10) {
  struct Case {
    double sX, sY, eX, eY;
    bool Visible;
    double csX, csY, ceX, ceY;  // the clipped segment when visible
  };
  const Case Cases[] = {
      {-5, 5, 15, 5, true, 0, 5, 10, 5},       // horizontal, through
      {5, -5, 5, 15, true, 5, 0, 5, 10},       // vertical, through
      {-5, -5, 15, 15, true, 0, 0, 10, 10},    // diagonal, corner to corner
      {2, 3, 8, 6, true, 2, 3, 8, 6},          // wholly inside: unchanged
      {-10, 0, 10, 20, false, 0, 0, 0, 0},     // through the corner only: collapses to a point
      {-5, 8, 5, 20, false, 0, 0, 0, 0},       // misses above the left part
      {-5, 20, 15, 20, false, 0, 0, 0, 0},     // horizontal wholly above: rejected
      {12, -5, 12, 15, false, 0, 0, 0, 0},     // vertical wholly to the right
      {-3, -1, -1, -3, false, 0, 0, 0, 0},     // beyond the lower-left corner
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    double sX = C.sX, sY = C.sY, eX = C.eX, eY = C.eY;
    const bool Want = C.Visible;
    EXPECT_EQ(M().ClipRect_Float(0, 0, 10, 10, sX, sY, eX, eY), Want) << "case " << i;
    if (Want) {
      EXPECT_NEAR(sX, C.csX, 1e-12) << "case " << i;
      EXPECT_NEAR(sY, C.csY, 1e-12) << "case " << i;
      EXPECT_NEAR(eX, C.ceX, 1e-12) << "case " << i;
      EXPECT_NEAR(eY, C.ceY, 1e-12) << "case " << i;
    }
    int32_t isX = int32_t(C.sX), isY = int32_t(C.sY), ieX = int32_t(C.eX), ieY = int32_t(C.eY);
    EXPECT_EQ(M().ClipRect_Integer(0, 0, 10, 10, isX, isY, ieX, ieY), Want) << "integer case " << i;
    if (Want) {
      EXPECT_TRUE(isX == C.csX && isY == C.csY && ieX == C.ceX && ieY == C.ceY) << "integer case " << i;
    }
  }
  // A segment that misses beyond one side is left as it was.
  double sX = -5, sY = 20, eX = 15, eY = 20;
  EXPECT_FALSE(M().ClipRect_Float(0, 0, 10, 10, sX, sY, eX, eY));
  EXPECT_TRUE(sX == -5 && sY == 20 && eX == 15 && eY == 20);
}

TEST(M2dManagerClip, ClampingSinglePointsAndRounding) {
  int32_t sX = 3, sY = 3, eX = 3, eY = 3;
  EXPECT_TRUE(M().ClipRect_Integer(0, 0, 10, 10, sX, sY, eX, eY));  // a point inside
  sX = eX = 11;
  EXPECT_FALSE(M().ClipRect_Integer(0, 0, 10, 10, sX, sY, eX, eY));
  double fsX = 3, fsY = 3, feX = 3, feY = 3;
  EXPECT_FALSE(M().ClipRect_Float(0, 0, 10, 10, fsX, fsY, feX, feY));  // the float form wants a segment
  // Moved coordinates are rounded, halves to even: the end (3, 10) moves to (1.5, 5) -> (2, 5).
  sX = 0;
  sY = 0;
  eX = 3;
  eY = 10;
  EXPECT_TRUE(M().ClipRect_Integer(0, 0, 10, 5, sX, sY, eX, eY));
  EXPECT_TRUE(sX == 0 && sY == 0 && eX == 2 && eY == 5);
  fsX = 0, fsY = 0, feX = 3, feY = 10;
  EXPECT_TRUE(M().ClipRect_Float(0, 0, 10, 5, fsX, fsY, feX, feY));
  EXPECT_DOUBLE_EQ(feX, 1.5);
  // An inverted rectangle holds nothing.
  fsX = -5, fsY = 5, feX = 15, feY = 5;
  EXPECT_FALSE(M().ClipRect_Float(10, 0, 0, 10, fsX, fsY, feX, feY));
  EXPECT_TRUE(fsX == -5 && feX == 15);
  // Extreme integers: no overflow on the way.
  sX = INT_MIN;
  sY = 5;
  eX = INT_MAX;
  eY = 5;
  EXPECT_TRUE(M().ClipRect_Integer(0, 0, 10, 10, sX, sY, eX, eY));
  EXPECT_TRUE(sX == 0 && eX == 10);
}

// ---------------------------------------------------------------------------------------------
// Cohen-Sutherland

TEST(M2dManagerClip, CohenSutherland) {
  struct Case {
    TFPoint S, E;
    bool Visible;
    TFPoint CS, CE;
  };
  const Case Cases[] = {
      {{-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
      {{-5, 20}, {15, 20}, false, {-5, 20}, {15, 20}},  // rejected: the input back
      {{5, 15}, {5, -5}, true, {5, 10}, {5, 0}},        // top first, then bottom
      {{-5, -5}, {15, 15}, true, {0, 0}, {10, 10}},
      {{2, 2}, {8, 3}, true, {2, 2}, {8, 3}},
      {{-10, 0}, {10, 20}, true, {0, 10}, {0, 10}},     // the corner only
      {{-5, 12}, {12, -5}, true, {0, 7}, {7, 0}},
      {{11, 12}, {20, 5}, false, {11, 12}, {20, 5}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    double x0, y0, x1, y1;
    EXPECT_EQ(M().Clip_Line(C.S.X, C.S.Y, C.E.X, C.E.Y, 0, 0, 10, 10, x0, y0, x1, y1), C.Visible) << "case " << i;
    EXPECT_NEAR(x0, C.CS.X, 1e-12) << "case " << i;
    EXPECT_NEAR(y0, C.CS.Y, 1e-12) << "case " << i;
    EXPECT_NEAR(x1, C.CE.X, 1e-12) << "case " << i;
    EXPECT_NEAR(y1, C.CE.Y, 1e-12) << "case " << i;
  }
  // The rectangle overload reads Left, Bottom, Right, Top by name (larger Y in Top).
  TFPoint A, B;
  EXPECT_TRUE(M().Clip_Line({-5, 5}, {15, 5}, R4(0, 10, 10, 0), A, B));
  EXPECT_TRUE(A.X == 0 && B.X == 10);
  EXPECT_FALSE(M().Clip_Line({-5, 5}, {15, 5}, R4(0, 0, 10, 10), A, B));  // Bottom above Top: empty
}

// ---------------------------------------------------------------------------------------------
// Arcs

TEST(M2dManagerArcs, CentreFromChordAndRadius) {
  const double r3 = std::sqrt(3.0);
  struct Case {
    double Radius;
    TRotateOrient O;
    TFPoint Want;
  };
  const Case Cases[] = {
      {1, oCCW, {0, 0}},   {1, oCW, {0, 0}},   {2, oCCW, {0, -r3}}, {2, oCW, {0, r3}},
      {-2, oCCW, {0, r3}}, {-2, oCW, {0, -r3}}, {0.5, oCCW, {0, 0}}, {0, oCW, {0, 0}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    double cx = 99, cy = 99;
    String Err = u"stale";
    EXPECT_TRUE(M().ArcCenterPoint(1, 0, -1, 0, C.Radius, C.O, cx, cy, &Err)) << "case " << i;
    EXPECT_TRUE(Err.empty()) << "case " << i;
    EXPECT_NEAR(cx, C.Want.X, 1e-12) << "case " << i;
    EXPECT_NEAR(cy, C.Want.Y, 1e-12) << "case " << i;
  }
  // The same end twice fixes no centre: the failure is reported, the centre left alone.
  double cx = 99, cy = 98;
  String Err;
  EXPECT_FALSE(M().ArcCenterPoint(3, 4, 3, 4, 5, oCCW, cx, cy, &Err));
  EXPECT_FALSE(Err.empty());
  EXPECT_TRUE(cx == 99 && cy == 98);
  EXPECT_FALSE(M().ArcCenterPoint(3, 4, 3, 4, 5, oCCW, cx, cy));  // without a message pointer too

  const TFPoint Mid = M().ArcMiddlePoint({1, 0}, {-1, 0}, {0, 0}, oCW);
  EXPECT_NEAR(Mid.X, 0, 1e-12);
  EXPECT_NEAR(Mid.Y, -1, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Merging rectangles

TEST(M2dManagerMerge, OverlappingRectanglesBecomeTheirUnion) {
  const TShapeInterctModes Both{itmIntersected, itmInside};
  {
    TRectList L{{0, 0, 10, 10}, {5, 5, 20, 20}, {100, 100, 110, 110}};
    M().Merge_TRectList(&L.L, 0, Both);
    EXPECT_EQ(L.Items(), (std::vector<TRect>{{0, 0, 20, 20}, {100, 100, 110, 110}}));
  }
  {  // a gap of 2 closes with a tolerance of 1 on each side; groups come first, then the rest in order
    TRectList L{{50, 50, 60, 60}, {0, 0, 10, 10}, {12, 0, 20, 10}, {-9, -9, -8, -8}};
    M().Merge_TRectList(&L.L, 1, Both);
    EXPECT_EQ(L.Items(), (std::vector<TRect>{{0, 0, 20, 10}, {50, 50, 60, 60}, {-9, -9, -8, -8}}));
  }
  {  // itmInside alone merges a rectangle into the one holding it, not one that merely overlaps
    TRectList L{{0, 0, 10, 10}, {2, 2, 4, 4}, {8, 8, 30, 30}};
    M().Merge_TRectList(&L.L, 0, {itmInside});
    EXPECT_EQ(L.Items(), (std::vector<TRect>{{0, 0, 10, 10}, {8, 8, 30, 30}}));
  }
  {  // rectangles of no width (drawn lines) that meet are merged, not dropped
    TRectList L{{5, 0, 5, 10}, {5, 5, 5, 20}};
    M().Merge_TRectList(&L.L, 0, Both);
    EXPECT_EQ(L.Items(), (std::vector<TRect>{{5, 0, 5, 20}}));
  }
  {  // one rectangle: nothing to merge
    TRectList L{{3, 3, 1, 1}};
    M().Merge_TRectList(&L.L, 0, Both);
    EXPECT_EQ(L.Items(), (std::vector<TRect>{{3, 3, 1, 1}}));
  }
  {  // all equal
    TRectList L{{1, 1, 2, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}};
    M().Merge_TRectList(&L.L, 0, Both);
    EXPECT_EQ(L.Items(), (std::vector<TRect>{{1, 1, 2, 2}}));
  }
  M().Merge_TRectList(nullptr, 0, Both);
}
