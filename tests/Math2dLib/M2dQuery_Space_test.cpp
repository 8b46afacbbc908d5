/*
 * Checks the clearance queries between circles, thick lines, rectangles, polygons and polylines,
 * along with the nearest points written to the optional A and B outputs. A positive result is a
 * gap, a negative one an overlap depth, and zero means crossing edges. NoSpace comes back when one
 * side has too few points or is missing. The last test shows that the polygon query's shortcuts
 * give exactly the same value as a plain minimum over every edge.
 */
#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

// The library is started around these tests (QkTestMain).

namespace {

// The value the queries return when there is nothing to measure, such as an empty point set or a
// two-point polygon.
constexpr double NoSpace = 2147483647.0;

TM2dQueryer& Q() { return *M2dQueryer; }

void ExpectPoint(const TFPoint& Got, const TFPoint& Want, const std::string& What, double Tol = 1e-12) {
  EXPECT_NEAR(Got.X, Want.X, Tol) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tol) << What;
}

}  // namespace

TEST(M2dQueryerSpace, CirclesAndThickLines) {
  TFPoint A, B;
  // The centres are 10 apart, less radii of 3 and 2, which gives 5. The nearest points are (3,0)
  // and (8,0).
  EXPECT_DOUBLE_EQ(Q().Space_CircleToCircle({0, 0}, 3, {10, 0}, 2, &A, &B), 5);
  ExpectPoint(A, {3, 0}, "circle a");
  ExpectPoint(B, {8, 0}, "circle b");
  // The centres are 10 apart and the radii sum to 12, so the result is the overlap, -2.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToCircle({0, 0}, 6, {10, 0}, 6), -2);  // overlapping

  // The circle centre is 5 above the line, less radius 1 and half the width 2, which gives 3. The
  // width therefore counts half on each side.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToThickLine({0, 5}, 1, {-10, 0}, {10, 0}, 2, &A, &B), 3);
  ExpectPoint(A, {0, 4}, "circle to line a");
  ExpectPoint(B, {0, 1}, "circle to line b");
  // Past the line's end at (10,0) the centre is 5 away, less the radius, which gives 4.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToThickLine({13, 4}, 1, {-10, 0}, {10, 0}, 0, &A, &B), 4);  // beyond its end
  ExpectPoint(B, {10, 0}, "the end");

  // The lines are 5 apart, less half of each width: 5 - 1 - 1 = 3.
  EXPECT_DOUBLE_EQ(Q().Space_ThickLineToThickLine({0, 0}, {10, 0}, 2, {0, 5}, {10, 5}, 2, &A, &B), 3);
  ExpectPoint(A, {0, 1}, "line a");
  ExpectPoint(B, {0, 4}, "line b");
  // Crossing lines give minus the sum of their half widths, -(1 + 2).
  EXPECT_DOUBLE_EQ(Q().Space_ThickLineToThickLine({0, 0}, {10, 10}, 2, {0, 10}, {10, 0}, 4, &A, &B), -3);  // crossing
}

TEST(M2dQueryerSpace, Rectangles) {
  TFPoint A, B;
  // The rectangle's sizes 2 and 1 act as half sizes, as B = (2,0) and (0,1) show. So 10 - 1 - 2 =
  // 7.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToRect({10, 0}, 1, {0, 0}, 2, 1, &A, &B), 7);
  ExpectPoint(A, {9, 0}, "circle a");
  ExpectPoint(B, {2, 0}, "circle b");
  EXPECT_DOUBLE_EQ(Q().Space_CircleToRect({0, 4}, 1, {0, 0}, 2, 1, &A, &B), 2);
  ExpectPoint(B, {0, 1}, "above");
  // A rectangle 10 x 2 turned a quarter: 2 wide, 10 tall.
  EXPECT_NEAR(Q().Space_ThickLineToRect({4, -10}, {4, 10}, 2, {0, 0}, 5, 1, 90, &A, &B), 2, 1e-12);
  EXPECT_NEAR(A.X, 3, 1e-12);
  EXPECT_NEAR(B.X, 1, 1e-12);
  EXPECT_NEAR(Q().Space_ThickLineToRect({7, -10}, {7, 10}, 2, {0, 0}, 5, 1, 0, &A, &B), 1, 1e-12);  // unturned
}

TEST(M2dQueryerSpace, PolygonsAndPolylines) {
  const TDynFPoints Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  TFPoint A, B;
  // The nearest edge is the closing one, from (0,10) to (0,0). The centre is 5 from it, less
  // radius 2.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToPolygon({-5, 5}, 2, Square, nullptr, &A, &B), 3);  // the closing edge
  ExpectPoint(A, {-3, 5}, "polygon a");
  ExpectPoint(B, {0, 5}, "polygon b");
  // A circle inside is 4 from the bottom edge, less radius 1, and the result stays positive rather
  // than turning negative.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToPolygon({5, 4}, 1, Square), 3);  // inside: the nearest edge, positive
  EXPECT_EQ(Q().Space_CircleToPolygon({5, 4}, 1, {{0, 0}, {1, 1}}), NoSpace);

  // An open polyline has no closing edge: the circle near where one would be is 5 from the rest.
  const TDynFPoints Ell = {{0, 0}, {10, 0}, {10, 10}};
  // The open Ell is nearest on its bottom edge: 6 - 1 = 5, against 7 - 1 = 6 to the right edge.
  // Width 2 takes off another 1.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToPolyLine({3, 6}, 1, Ell, 0, nullptr, &A, &B), 5);
  ExpectPoint(B, {3, 0}, "polyline b");
  EXPECT_DOUBLE_EQ(Q().Space_CircleToPolyLine({3, 6}, 1, Ell, 2, nullptr, &A, &B), 4);
  ExpectPoint(A, {3, 5}, "thick polyline a");
  ExpectPoint(B, {3, 1}, "thick polyline b");
  // A single vertex still counts: (0,0) is 5 from the centre, less the radius.
  EXPECT_DOUBLE_EQ(Q().Space_CircleToPolyLine({3, 4}, 1, {{0, 0}}, 0), 4);  // one vertex
  EXPECT_EQ(Q().Space_CircleToPolyLine({3, 4}, 1, {}, 0), NoSpace);

  const TDynFPoints Far = {{15, 2}, {20, 2}, {20, 8}, {15, 8}};
  // Square's right edge at x = 10 is 5 from Far's left edge at x = 15.
  EXPECT_DOUBLE_EQ(Q().Space_PolygonToPolygon(Square, Far, nullptr, nullptr, &A, &B), 5);
  ExpectPoint(A, {10, 2}, "polygons a");
  ExpectPoint(B, {15, 2}, "polygons b");
  EXPECT_EQ(Q().Space_PolygonToPolygon(Square, {{5, -5}, {5, 15}, {6, 15}}), 0);  // crossing edges
  EXPECT_EQ(Q().Space_PolygonToPolygon(Square, {}), NoSpace);

  TList La, Lb;
  for (const TFPoint& P : Square) M2dManager->Add_TFPointList(&La, P);
  for (const TFPoint& P : Far) M2dManager->Add_TFPointList(&Lb, P);
  // The TList form gives the same 5 and leaves both lists with their four points.
  EXPECT_DOUBLE_EQ(Q().Space_PolygonToPolygon_TFPointList(&La, &Lb, nullptr, nullptr, &A, &B), 5);
  EXPECT_EQ(La.Count(), 4);  // read, not closed in place
  EXPECT_EQ(Lb.Count(), 4);
  EXPECT_EQ(Q().Space_PolygonToPolygon_TFPointList(&La, nullptr), NoSpace);
  M2dManager->Clear_TFPointList(&La, true);
  M2dManager->Clear_TFPointList(&Lb, true);

  // The line at x = -5 with half width 1 is 4 from the square's left edge.
  EXPECT_DOUBLE_EQ(Q().Space_ThickLineToPolygon({-5, -5}, {-5, 15}, 2, Square, nullptr, &A, &B), 4);
  ExpectPoint(B, {0, -0}, "line to polygon b");
  EXPECT_EQ(Q().Space_ThickLineToPolygon({-5, -5}, {-5, 15}, 2, {{0, 0}, {1, 1}}), NoSpace);
  // The segment at y = 6 is 6 above Ell's bottom edge, less half of each width 2.
  EXPECT_DOUBLE_EQ(Q().Space_ThickLineToPolyLine({3, 6}, {4, 6}, 2, Ell, 2), 4);
}

TEST(M2dQueryerSpace, SkippingFarEdgesNeverChangesTheAnswer) {
  // A star-shaped polygon of many vertices in every order against circles all round it: the
  // clearance with its quick rejections equals the plain minimum over every edge.
  std::mt19937_64 Rng(9);
  std::uniform_real_distribution<double> R(5, 50), C(-80, 80), Rad(0, 4);
  TDynFPoints Star;
  for (int k = 0; k < 400; ++k) {
    // The angles are evenly spaced and increasing, so the star stays a simple polygon around the
    // origin.
    const double t = k * 2 * 3.14159265358979 / 400, r = R(Rng);
    Star.push_back({r * std::cos(t), r * std::sin(t)});
  }
  for (int i = 0; i < 300; ++i) {
    const TFPoint Centre{C(Rng), C(Rng)};
    const double Radius = Rad(Rng);
    double Plain = 1e300;
    for (size_t k = 0; k < Star.size(); ++k) {
      const TFPoint& S = Star[k];
      const TFPoint& E = Star[(k + 1) % Star.size()];
      Plain = std::min(Plain, Q().Space_CircleToThickLine(Centre, Radius, S, E, 0));
    }
    // Exact equality is required: the shortcuts may skip edges but must return the very same
    // minimum.
    EXPECT_EQ(Q().Space_CircleToPolygon(Centre, Radius, Star), Plain) << "circle " << i;
  }
}
