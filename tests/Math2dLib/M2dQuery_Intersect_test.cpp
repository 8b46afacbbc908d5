#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

constexpr double NoPoint = 2147483647.0;

TM2dQueryer& Q() { return *M2dQueryer; }

TFRect R4(double L, double T, double R, double B) {
  TFRect X;
  X.Left = L;
  X.Top = T;
  X.Right = R;
  X.Bottom = B;
  return X;
}

void ExpectPoint(double X, double Y, const TFPoint& Want, const std::string& What, double Tol = 1e-12) {
  EXPECT_NEAR(X, Want.X, Tol) << What;
  EXPECT_NEAR(Y, Want.Y, Tol) << What;
}

// The plain orientation test of two segments in general position: the reference for random data.
bool CrossReference(const TFPoint& a, const TFPoint& b, const TFPoint& c, const TFPoint& d) {
  auto Orient = [](const TFPoint& p, const TFPoint& q, const TFPoint& r) {
    const long double v = ((long double)q.X - p.X) * ((long double)r.Y - p.Y) -
                          ((long double)q.Y - p.Y) * ((long double)r.X - p.X);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  return Orient(a, b, c) * Orient(a, b, d) < 0 && Orient(c, d, a) * Orient(c, d, b) < 0;
}

// A polygon editable shape that frees its points.
struct TPolygonShape {
  TEditShape S;
  explicit TPolygonShape(std::initializer_list<TFPoint> P) {
    S.esShapeTp = esPolygon;
    S.fPointLst = new TList;
    for (const TFPoint& X : P) M2dManager->Add_TFPointList(S.fPointLst, X);
  }
  ~TPolygonShape() {
    M2dManager->Clear_TFPointList(S.fPointLst, true);
    delete S.fPointLst;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Segments

TEST(M2dQueryerIntersect, SegmentsAreClassified) {
  struct Case {
    TFPoint P1, P2, P3, P4;
    TLineIntersectionMode Mode;
    TFPoint At;
  };
  const Case Cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, lIntersection, {5, 5}},
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, lTouch, {5, 0}},        // B vertical, A horizontal
      {{0, 0}, {10, 0}, {5, 0}, {15, 0}, lOverlap, {10, 0}},    // P2 is the first end on the other
      {{0, 0}, {10, 0}, {0, 0}, {0, 5}, lTouch, {0, 0}},        // a shared end
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, lNoIntersection, {NoPoint, NoPoint}},  // parallel
      {{0, 0}, {10, 10}, {5, 5}, {10, 0}, lTouch, {5, 5}},      // an end on the other, oblique
      {{5, -5}, {5, 5}, {0, 0}, {10, 0}, lIntersection, {5, 0}},  // A vertical, B horizontal
      {{5, -5}, {5, 5}, {0, -10}, {10, 10}, lIntersection, {5, 0}},  // A vertical, B oblique
      {{5, -5}, {5, 5}, {0, -10}, {10, 20}, lTouch, {5, 5}},    // B reaches A's end
      {{5, -5}, {5, 5}, {6, -10}, {10, 10}, lNoIntersection, {NoPoint, NoPoint}},
      {{0, 0}, {0, 10}, {0, 5}, {0, 20}, lOverlap, {0, 10}},    // collinear verticals
      {{0, 0}, {0, 10}, {1, 5}, {1, 20}, lNoIntersection, {NoPoint, NoPoint}},
      {{0, 0}, {4, 2}, {2, 1}, {8, 4}, lOverlap, {4, 2}},       // collinear oblique
      {{0, 0}, {4, 2}, {6, 3}, {8, 4}, lNoIntersection, {NoPoint, NoPoint}},  // collinear, apart
      {{3, 3}, {3, 3}, {0, 0}, {10, 10}, lNoIntersection, {NoPoint, NoPoint}},  // a single point
      // An end on the other segment's line but beyond the segment touches nothing.
      {{0, 0}, {10, 10}, {20, 20}, {30, 0}, lNoIntersection, {NoPoint, NoPoint}},
      {{20, 20}, {30, 0}, {0, 0}, {10, 10}, lNoIntersection, {NoPoint, NoPoint}},
      {{0, 0}, {10, 0}, {-5, 0}, {-5, 5}, lNoIntersection, {NoPoint, NoPoint}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    double xc = 0, yc = 0;
    TLineIntersectionMode Mode = lOverlap;
    EXPECT_EQ(Q().Intersected_Line(C.P1.X, C.P1.Y, C.P2.X, C.P2.Y, C.P3.X, C.P3.Y, C.P4.X, C.P4.Y, xc, yc, &Mode),
              C.Mode != lNoIntersection)
        << "case " << i;
    EXPECT_EQ(Mode, C.Mode) << "case " << i;
    ExpectPoint(xc, yc, C.At, "case " + std::to_string(i));
  }
}

TEST(M2dQueryerIntersect, SegmentsInGeneralPositionAgreeWithOrientationTests) {
  std::mt19937_64 Rng(3);
  std::uniform_real_distribution<double> U(-100, 100);
  int Crossings = 0;
  for (int i = 0; i < 20000; ++i) {
    const TFPoint a{U(Rng), U(Rng)}, b{U(Rng), U(Rng)}, c{U(Rng), U(Rng)}, d{U(Rng), U(Rng)};
    double xc, yc;
    const bool Ours = Q().Intersected_Line(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y, xc, yc);
    ASSERT_EQ(Ours, CrossReference(a, b, c, d)) << "pair " << i;
    if (!Ours) continue;
    ++Crossings;
    // The point lies on both segments.
    EXPECT_LT(M2dManager->DistanceL2P(a.X, a.Y, b.X, b.Y, xc, yc), 1e-9) << "pair " << i;
    EXPECT_LT(M2dManager->DistanceL2P(c.X, c.Y, d.X, d.Y, xc, yc), 1e-9) << "pair " << i;
  }
  EXPECT_GT(Crossings, 1000);
}

TEST(M2dQueryerIntersect, InfiniteLines) {
  double xc = 0, yc = 0;
  EXPECT_TRUE(Q().Intersected_ExtendLine(0, 0, 1, 1, 0, 10, 1, 9, xc, yc));
  ExpectPoint(xc, yc, {5, 5}, "beyond both segments");
  EXPECT_TRUE(Q().Intersected_ExtendLine(0, 0, 4, 0, 7, -1, 7, 3, xc, yc));
  ExpectPoint(xc, yc, {7, 0}, "perpendicular");
  xc = yc = 42;
  EXPECT_FALSE(Q().Intersected_ExtendLine(0, 0, 1, 1, 0, 1, 1, 2, xc, yc));  // parallel
  EXPECT_FALSE(Q().Intersected_ExtendLine(2, 2, 2, 2, 0, 1, 1, 2, xc, yc));  // a single point
  EXPECT_TRUE(xc == 42 && yc == 42);
}

// ---------------------------------------------------------------------------------------------
// Circles

TEST(M2dQueryerIntersect, TwoCircles) {
  EXPECT_TRUE(Q().Intersected_Circle(0, 0, 5, 8, 0, 5));
  EXPECT_TRUE(Q().Intersected_Circle(0, 0, 5, 10, 0, 5));   // touching outside
  EXPECT_TRUE(Q().Intersected_Circle(0, 0, 5, 2, 0, 3));    // touching inside
  EXPECT_FALSE(Q().Intersected_Circle(0, 0, 5, 11, 0, 5));  // apart
  EXPECT_FALSE(Q().Intersected_Circle(0, 0, 5, 1, 0, 1));   // one within the other

  double x1, y1, x2, y2;
  EXPECT_TRUE(Q().Intersected_Circle01(0, 0, 5, 8, 0, 5, x1, y1, x2, y2));
  ExpectPoint(x1, y1, {4, -3}, "first");
  ExpectPoint(x2, y2, {4, 3}, "second");
  EXPECT_FALSE(Q().Intersected_Circle01(1, 1, 5, 1, 1, 5, x1, y1, x2, y2));  // concentric
  EXPECT_FALSE(Q().Intersected_Circle01(0, 0, 5, 11, 0, 5, x1, y1, x2, y2));

  // Touching circles where rounding leaves the radicand a hair below 0: the touch point, never a
  // NaN.
  struct Touch {
    double cx1, cy1, r1, cx2, cy2, r2;
  };
  const Touch Touches[] = {
      {787.92334190902534, -223.84926433654232, 3.6493756780234325, 793.25729444902515, -211.29707201280669,
       9.9891206405234918},
      {71.409213814158647, 442.49211077282393, 6.5759571771270542, 66.259983311400759, 426.86345132303239,
       9.8791201842252985},
      {-60.811779978106415, 77.068540648568842, 6.5101984837661933, -60.390038095888436, 77.653791491272955,
       7.2315754754304953},
      {5.613594758194381, -56.004694483895378, 6.8034231740272277, 11.069818286823654, -57.904118021925186,
       1.0260375220917997},
  };
  for (size_t i = 0; i < std::size(Touches); ++i) {
    const Touch& T = Touches[i];
    ASSERT_TRUE(Q().Intersected_Circle01(T.cx1, T.cy1, T.r1, T.cx2, T.cy2, T.r2, x1, y1, x2, y2)) << "case " << i;
    ASSERT_FALSE(std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) << "case " << i;
    EXPECT_TRUE(x1 == x2 && y1 == y2) << "case " << i;  // one touch point
    EXPECT_NEAR(std::hypot(x1 - T.cx1, y1 - T.cy1), T.r1, 1e-9) << "case " << i;
    EXPECT_NEAR(std::hypot(x1 - T.cx2, y1 - T.cy2), T.r2, 1e-9) << "case " << i;
  }
}

TEST(M2dQueryerIntersect, SegmentAndCircle) {
  struct Case {
    TFPoint S, E;
    std::vector<TFPoint> Want;  // in order from the start
  };
  const Case Cases[] = {
      {{-10, 0}, {10, 0}, {{-5, 0}, {5, 0}}},
      {{10, 0}, {-10, 0}, {{5, 0}, {-5, 0}}},  // reversed: still from the start
      {{0, 0}, {10, 0}, {{5, 0}}},
      {{-10, 5}, {10, 5}, {{0, 5}}},           // tangent
      {{3, 0}, {10, 0}, {{5, 0}}},             // the half chord from the foot, not the clamped end
      {{-10, 3}, {-4, 3}, {{-4, 3}}},          // ends exactly on the circle
      {{-10, 3}, {-5, 3}, {}},                 // stops short of it
      {{-2, 0}, {2, 1}, {}},                   // wholly inside
      {{3, 5}, {10, 5}, {}},                   // the tangent line, but beyond the touch point
      {{-10, 6}, {10, 6}, {}},                 // apart
      {{0, 5}, {0, 5}, {{0, 5}}},              // a single point on the circle
      {{0, 4}, {0, 4}, {}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    int32_t n = -1;
    double x1 = NoPoint, y1 = NoPoint, x2 = NoPoint, y2 = NoPoint;
    EXPECT_EQ(Q().Intersected_LineCircle(0, 0, 5, C.S.X, C.S.Y, C.E.X, C.E.Y, n, x1, y1, x2, y2), !C.Want.empty())
        << "case " << i;
    ASSERT_EQ(n, int32_t(C.Want.size())) << "case " << i;
    if (n >= 1) ExpectPoint(x1, y1, C.Want[0], "case " + std::to_string(i) + " first");
    if (n >= 2) ExpectPoint(x2, y2, C.Want[1], "case " + std::to_string(i) + " second");
  }
}

TEST(M2dQueryerIntersect, SegmentLineAndCircleWithOptionalPoints) {
  TFPoint A{NoPoint, NoPoint}, B{NoPoint, NoPoint};
  EXPECT_TRUE(Q().Intersected_LineCircle01({0, 0}, 5, {-10, 0}, {10, 0}, &A, &B));
  ExpectPoint(A.X, A.Y, {-5, 0}, "entry");
  ExpectPoint(B.X, B.Y, {5, 0}, "exit");
  // The line meets the circle but the segment reaches neither point: true, outputs unwritten.
  A = B = {NoPoint, NoPoint};
  EXPECT_TRUE(Q().Intersected_LineCircle01({0, 0}, 5, {0, 0}, {1, 0}, &A, &B));
  EXPECT_TRUE(A.X == NoPoint && B.X == NoPoint);
  EXPECT_TRUE(Q().Intersected_LineCircle01({0, 0}, 5, {0, 0}, {10, 0}, &A, &B));
  EXPECT_TRUE(A.X == NoPoint);
  ExpectPoint(B.X, B.Y, {5, 0}, "exit only");
  EXPECT_FALSE(Q().Intersected_LineCircle01({0, 0}, 5, {-10, 6}, {10, 6}, &A, &B));
  EXPECT_TRUE(Q().Intersected_LineCircle01({0, 0}, 5, {-10, 6}, {10, -6}));  // no outputs wanted
  // A segment of no length has no line: false, and nothing written (no NaN).
  A = B = {1, 2};
  EXPECT_FALSE(Q().Intersected_LineCircle01({0, 0}, 5, {5, 0}, {5, 0}, &A, &B));
  EXPECT_TRUE(A.X == 1 && A.Y == 2 && B.X == 1 && B.Y == 2);
}

TEST(M2dQueryerIntersect, ArcsReportNothingYet) {
  int32_t n = 7;
  TFPoint A{}, B{};
  EXPECT_FALSE(Q().Intersected_TwoArcs({1, 0}, {0, 1}, {0, 0}, oCCW, {0, 0}, {2, 2}, {1, 0}, oCW, n, A, B));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(Q().Connected_ThickTwoArcs({1, 0}, {0, 1}, {0, 0}, oCCW, 1, {1, 0}, {0, 1}, {0, 0}, oCCW, 1));
}

// ---------------------------------------------------------------------------------------------
// Rectangles, circles, polygons and shapes

TEST(M2dQueryerOverlap, RectanglesByMode) {
  const TShapeInterctModes Inside{itmInside}, Crossing{itmIntersected}, Both{itmIntersected, itmInside}, None{};
  struct Case {
    TFRect A, B;
    bool Overlap, Within;  // they meet; one lies within the other
  };
  const Case Cases[] = {
      {R4(0, 10, 10, 0), R4(2, 8, 4, 6), true, true},      // B within A
      {R4(2, 8, 4, 6), R4(0, 10, 10, 0), true, true},      // A within B
      {R4(0, 10, 10, 0), R4(5, 20, 20, 5), true, false},   // merely overlapping
      {R4(0, 10, 10, 0), R4(0, 10, 10, 0), true, true},    // equal
      {R4(0, 10, 10, 0), R4(20, 30, 30, 20), false, false},
      {R4(0, 10, 10, 0), R4(-5, 8, 15, 6), true, false},   // wider but lower: neither holds the other
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    EXPECT_EQ(Q().IntersectedOrInSide_TFRectA(C.A, C.B, nullptr, 0, false, Inside), C.Overlap && C.Within)
        << "case " << i;
    EXPECT_EQ(Q().IntersectedOrInSide_TFRectA(C.A, C.B, nullptr, 0, false, Crossing), C.Overlap && !C.Within)
        << "case " << i;
    EXPECT_EQ(Q().IntersectedOrInSide_TFRectA(C.A, C.B, nullptr, 0, false, Both), C.Overlap) << "case " << i;
    EXPECT_FALSE(Q().IntersectedOrInSide_TFRectA(C.A, C.B, nullptr, 0, false, None)) << "case " << i;
    // The same in the other Y form.
    const TFRect a = R4(C.A.Left, C.A.Bottom, C.A.Right, C.A.Top), b = R4(C.B.Left, C.B.Bottom, C.B.Right, C.B.Top);
    EXPECT_EQ(Q().IntersectedOrInSide_TFRectA(a, b, nullptr, 0, true, Inside), C.Overlap && C.Within) << "case " << i;
  }
  TFRect And{};
  EXPECT_TRUE(Q().IntersectedOrInSide_TFRectA(R4(0, 10, 10, 0), R4(11, 10, 20, 0), &And, 0.5, false, Crossing));
  EXPECT_DOUBLE_EQ(And.Left, 10.5);
}

TEST(M2dQueryerOverlap, RectangleAndCircle) {
  struct Case {
    TFPoint C;
    double R;
    bool Meets;
  };
  const Case Cases[] = {
      {{5, 5}, 1, true},     // inside (its square was built upside down before: never met)
      {{5, 5}, 100, true},   // around
      {{11, 5}, 1, true},    // touching the right edge
      {{12, 5}, 1, false},
      {{12, 12}, 2, false},  // its square meets the corner, the circle does not reach it
      {{11, 11}, 2, true},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    EXPECT_EQ(Q().IntersectedOrInside_TFRect_Circle(R4(0, 10, 10, 0), C.C, C.R), C.Meets) << "case " << i;
    EXPECT_EQ(Q().IntersectedOrInside_TRect_Circle(TRect{0, 0, 10, 10}, TPoint{int32_t(C.C.X), int32_t(C.C.Y)},
                                                   int32_t(C.R)),
              C.Meets)
        << "integer case " << i;
  }
  EXPECT_FALSE(Q().IntersectedOrInside_TRect_Circle(TRect{0, 0, 10, 10}, TPoint{INT32_MAX, INT32_MAX}, INT32_MAX / 4));
}

TEST(M2dQueryerOverlap, RectangleAndPolygon) {
  const TFRect Box = R4(0, 10, 10, 0);
  EXPECT_TRUE(Q().IntersectedOrInside_TFRect_Polygon(Box, {{5, 5}, {20, 5}, {20, 20}}));
  EXPECT_FALSE(Q().IntersectedOrInside_TFRect_Polygon(Box, {{15, 5}, {20, 5}, {20, 20}}));
  EXPECT_FALSE(Q().IntersectedOrInside_TFRect_Polygon(Box, {{5, 5}, {20, 5}}));  // fewer than three
  // A vertex is needed inside: a triangle that only crosses the box does not count.
  EXPECT_FALSE(Q().IntersectedOrInside_TFRect_Polygon(Box, {{-5, 5}, {15, 5}, {5, 30}}));
  const TFRect Far = R4(100, 110, 110, 100);
  EXPECT_FALSE(Q().IntersectedOrInside_TFRect_Polygon(Box, {{5, 5}, {20, 5}, {20, 20}}, &Far));  // the extent given
  EXPECT_TRUE(Q().IntersectedOrInside_TRect_Polygon(TRect{0, 0, 10, 10}, {{5, 5}, {20, 5}, {20, 20}}));
  EXPECT_FALSE(Q().IntersectedOrInside_TRect_Polygon(TRect{0, 0, 10, 10}, {{15, 5}, {20, 5}, {20, 20}}));
}

TEST(M2dQueryerOverlap, EditableShapesWithExtentsInEitherForm) {
  TEditShape Circle;
  Circle.esShapeTp = esCircle;
  Circle.cirCXY = {5, 5};
  Circle.cirRad = 1;
  EXPECT_TRUE(Q().IntersectedOrInside_TEditShape(R4(0, 10, 10, 0), Circle, 0));
  EXPECT_TRUE(Q().IntersectedOrInside_TEditShape(R4(0, 3, 3, 0), Circle, 1.5));  // reached by widening
  EXPECT_FALSE(Q().IntersectedOrInside_TEditShape(R4(0, 3, 3, 0), Circle, 0));

  TEditShape Rect;
  Rect.esShapeTp = esRectangle;
  for (const TFRect& Extent : {R4(20, 30, 30, 20), R4(20, 20, 30, 30)}) {  // larger / smaller Y in Top
    Rect.esMinMax = Extent;
    EXPECT_TRUE(Q().IntersectedOrInside_TEditShape(R4(25, 26, 26, 25), Rect, 0)) << Extent.Top;
    EXPECT_FALSE(Q().IntersectedOrInside_TEditShape(R4(35, 36, 36, 35), Rect, 0)) << Extent.Top;
    EXPECT_TRUE(Q().InSide_TEditShape({25, 22}, Rect, 0)) << Extent.Top;
    EXPECT_FALSE(Q().InSide_TEditShape({25, 32}, Rect, 0)) << Extent.Top;
  }

  TPolygonShape Poly{{5, 5}, {20, 5}, {20, 20}};
  Poly.S.esMinMax = R4(5, 5, 20, 20);  // smaller Y in Top
  EXPECT_TRUE(Q().IntersectedOrInside_TEditShape(R4(0, 10, 10, 0), Poly.S, 0));
  EXPECT_FALSE(Q().IntersectedOrInside_TEditShape(R4(-10, 0, 0, -10), Poly.S, 0));
  EXPECT_TRUE(Q().InSide_TEditShape({15, 8}, Poly.S, 0));   // inside the triangle
  EXPECT_FALSE(Q().InSide_TEditShape({8, 15}, Poly.S, 0));  // inside its extent only

  TEditShape Point, Line;
  Point.esShapeTp = esPoint;
  Point.ptXY = {1, 1};
  Line.esShapeTp = esLine;
  Line.lineSXY = {0, 0};
  Line.lineEXY = {10, 0};
  EXPECT_TRUE(Q().InSide_TEditShape({1, 2}, Point, 1));
  EXPECT_FALSE(Q().InSide_TEditShape({1, 2.5}, Point, 1));
  EXPECT_TRUE(Q().InSide_TEditShape({5, 0.5}, Line, 0.5));
  EXPECT_FALSE(Q().InSide_TEditShape({11, 0}, Line, 0.5));
  EXPECT_TRUE(Q().InSide_TEditShape({5, 6}, Circle, 0));
  EXPECT_FALSE(Q().InSide_TEditShape({6, 6}, Circle, 0));
  TEditShape Nothing;
  EXPECT_FALSE(Q().InSide_TEditShape({0, 0}, Nothing, 100));
}

// ---------------------------------------------------------------------------------------------
// Connection tests

TEST(M2dQueryerConnected, ThickLinesAndCircles) {
  EXPECT_TRUE(Q().Connected_ThickTwoLines({0, 0}, {10, 0}, 2, {0, 2.9}, {10, 2.9}, 4));   // 2.9 < 3
  EXPECT_FALSE(Q().Connected_ThickTwoLines({0, 0}, {10, 0}, 2, {0, 3}, {10, 3}, 4));      // exactly apart
  EXPECT_TRUE(Q().Connected_ThickTwoLines({0, 0}, {10, 10}, 0.1, {0, 10}, {10, 0}, 0));   // crossing
  EXPECT_TRUE(Q().Connected_ThickLine2Circle({0, 0}, {10, 0}, 2, {5, 3.9}, 3));
  EXPECT_FALSE(Q().Connected_ThickLine2Circle({0, 0}, {10, 0}, 2, {5, 4}, 3));
  EXPECT_FALSE(Q().Connected_ThickLine2Circle({0, 0}, {10, 0}, 2, {15, 0}, 3.9));  // beyond the end
}

TEST(M2dQueryerConnected, ThickLineAndArc) {
  // The quarter arc of radius 1 from (1, 0) to (0, 1), counter-clockwise about the origin.
  struct Case {
    TFPoint S, E;
    double W;
    TRotateOrient O;
    bool Connected;
  };
  const Case Cases[] = {
      {{5, 5}, {0.5, 0.5}, 0, oCCW, true},       // into the arc from outside
      {{5, -5}, {0.5, -0.5}, 0, oCCW, false},    // into the ring where the arc is not
      {{5, -5}, {0.5, -0.5}, 0, oCW, true},      // the other three quarters
      {{-5, 0.7}, {5, 0.7}, 0, oCCW, true},      // across the ring, both ends beyond it
      {{-5, -0.7}, {5, -0.7}, 0, oCCW, false},
      {{-5, 5}, {5, 5}, 0, oCCW, false},         // beyond the ring
      {{0.1, 0.1}, {0.2, 0.1}, 0, oCCW, false},  // within the hole
      // A line thicker than the radius leaves no hole: this one covers the arc.
      {{0.1, 0.1}, {0.3, 0.3}, 6, oCCW, true},
      // An end on an arc end: coincident points are connected.
      {{1, 0}, {2, 0}, 0, oCCW, true},
      {{3, 3}, {0, 1}, 0, oCCW, true},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    EXPECT_EQ(Q().Connected_ThickLine2Arc(C.S, C.E, C.W, {1, 0}, {0, 1}, {0, 0}, C.O, 0), C.Connected)
        << "case " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Closest, nearest and farthest points

TEST(M2dQueryerClosest, PointsOnLinesAndSegments) {
  struct Case {
    TFPoint P1, P2, P;
    TFPoint OnLine, OnSegment;
  };
  const Case Cases[] = {
      {{0, 0}, {10, 0}, {5, 5}, {5, 0}, {5, 0}},
      {{0, 0}, {10, 0}, {15, 5}, {15, 0}, {10, 0}},
      {{0, 0}, {10, 10}, {-4, 0}, {-2, -2}, {0, 0}},
      {{3, 4}, {3, 4}, {7, 7}, {3, 4}, {3, 4}},  // no length: its one point, no division by zero
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    double x, y;
    Q().ClosestPointOnLineFromPoint(C.P1.X, C.P1.Y, C.P2.X, C.P2.Y, C.P.X, C.P.Y, x, y);
    ExpectPoint(x, y, C.OnLine, "line case " + std::to_string(i));
    Q().ClosestPointOnSegmentFromPoint(C.P1.X, C.P1.Y, C.P2.X, C.P2.Y, C.P.X, C.P.Y, x, y);
    ExpectPoint(x, y, C.OnSegment, "segment case " + std::to_string(i));
  }

  PVecPoint H = nullptr, T = nullptr;
  for (const TFPoint& P : {TFPoint{5, 7}, {1, -3}, {20, 0}, {4, 3}, {6, -3}}) M2dManager->Add_VecPointList(H, T, P.X, P.Y);
  double x = 9, y = 9;
  EXPECT_TRUE(Q().GetNearestPointToLine(H, {0, 0}, {10, 0}, x, y));
  EXPECT_TRUE(x == 1 && y == -3);  // ties with (4, 3) and (6, -3): the first
  EXPECT_TRUE(Q().GetFarestPointToLine(H, {0, 0}, {10, 0}, x, y));
  EXPECT_TRUE(x == 20 && y == 0);
  M2dManager->Release_VecPointList(H, T);
  EXPECT_FALSE(Q().GetNearestPointToLine(nullptr, {0, 0}, {10, 0}, x, y));
  EXPECT_TRUE(x == 0 && y == 0);
  M2dManager->Add_VecPointList(H, T, 1e300, 1e300);  // beyond any finite starting value
  EXPECT_TRUE(Q().GetNearestPointToLine(H, {0, 0}, {10, 0}, x, y));
  EXPECT_EQ(x, 1e300);
  M2dManager->Release_VecPointList(H, T);

  const TFRect R = R4(0, 10, 10, 0);
  struct CornerCase {
    TFPoint P, Want;
  };
  for (const CornerCase C : {CornerCase{{5, 5}, {10, 10}}, {{1, 9}, {0, 10}}, {{4, 2}, {0, 0}}, {{7, 5}, {10, 10}}}) {
    const TFPoint Got = Q().GetNearRectCornerXY(R, C.P);
    EXPECT_TRUE(Got.X == C.Want.X && Got.Y == C.Want.Y) << C.P.X << "," << C.P.Y;
  }
}
