// The shape decoder's pads, strokes and donuts as a table: vertex count, orientation, closure,
// extent and area against the shape's analytic area within the tessellation's tolerance; then the
// table again from a start index and into tight arrays; then the settings and inputs that once
// made the decoder misbehave.
#include "M2dShapeDecode_test.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>

using namespace ShapeTest;

namespace {

TM2dShapeDecoder& SD() { return *M2dShapeDecoder; }

constexpr double Pi = std::numbers::pi;
constexpr double H = 0.0005;  // the chord height of every tessellation
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Exact = 0;   // area tolerance of a shape with straight sides only

// A row: how to decode the shape (array, startID, capacity, count); whether it takes a start
// index; the expected count (-1: not pinned), orientation (+1 counter-clockwise), closure (last
// vertex equal to the first), extent and area; the area's tolerance (Exact, or about a quarter of
// h per unit of curved length: the chord rule keeps each chord within h / 8 of its arc).
struct TShapeCase {
  std::string Name;
  std::function<void(TFPoint*, int32_t, int32_t, int32_t&)> Make;
  bool TakesStartID;
  int32_t Count;
  int Orient;
  bool Closed;
  TBox Box;
  double Area, AreaTol;
};

const TCorners UR{cnUpperRight}, Lower{cnLowerLeft, cnLowerRight}, Right{cnUpperRight, cnLowerRight};

// Rounded-rectangle area: w x h with the corners in Count rounded by r.
double RndRectArea(double w, double h, double r, int Count) { return w * h - Count * (1 - Pi / 4) * r * r; }

std::vector<TShapeCase> ShapeCases() {
  const double s3 = std::sqrt(3.0), s36 = std::sin(Pi / 5), c36 = std::cos(Pi / 5);
  const double s72 = std::sin(2 * Pi / 5);
  return {
      // ---- straight strokes
      {"square stroke, horizontal", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_NoExtend(0, 0, 10, 0, 2, P, n, S, C); },
       true, 4, +1, false, {0, -1, 10, 1}, 20, Exact},
      {"square stroke, vertical, extended", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_Extend(1, 5, 1, -3, 2, P, n, S, C); },
       true, 4, +1, false, {0, -4, 2, 6}, 20, Exact},
      {"square stroke, oblique", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_NoExtend(0, 0, 3, 4, 2, P, n, S, C); },
       true, 4, +1, false, {-0.8, -0.6, 3.8, 4.6}, 10, Exact},
      // The normal keeps a positive y, so a stroke drawn leftwards comes out clockwise.
      {"square stroke, oblique, leftwards", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_NoExtend(3, 4, 0, 0, 2, P, n, S, C); },
       true, 4, -1, false, {-0.8, -0.6, 3.8, 4.6}, 10, Exact},
      {"square stroke, oblique, extended", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_Extend(0, 0, 3, 4, 2, P, n, S, C); },
       true, 4, +1, false, {-1.4, -1.4, 4.4, 5.4}, 14, Exact},
      {"square stroke of no length, extended", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_Extend(0, 0, 0, 0, 2, P, n, S, C); },
       true, 4, +1, false, {-1, -1, 1, 1}, 4, Exact},
      {"aperture dragged up right", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, 10, 5, 2, 2, P, n, S, C); },
       true, 6, +1, false, {-1, -1, 11, 6}, 34, Exact},
      {"aperture dragged up left", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, -10, 5, 2, 2, P, n, S, C); },
       true, 6, +1, false, {-11, -1, 1, 6}, 34, Exact},
      {"aperture dragged down left", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, -10, -5, 2, 2, P, n, S, C); },
       true, 6, +1, false, {-11, -6, 1, 1}, 34, Exact},
      {"aperture dragged down right", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, 10, -5, 2, 2, P, n, S, C); },
       true, 6, +1, false, {-1, -6, 11, 1}, 34, Exact},
      {"aperture of no height: the round stroke", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, 10, 0, 2, 0, P, n, S, C); },
       true, 288, +1, true, {-1, -1, 11, 1}, 20 + Pi, 2 * Pi * H / 4},
      {"round stroke, oblique", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndLineToPolygon(0, 0, 3, 4, 2, P, n, nullptr, S, C); },
       true, 288, +1, true, {-1, -1, 4, 5}, 10 + Pi, 2 * Pi * H / 4},
      {"round stroke of no length: the circle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndLineToPolygon(2, -1, 2, -1, 2, P, n, nullptr, S, C); },
       true, 284, +1, true, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4},
      // ---- pies: the centre, the arc points, the end
      {"pie, first quadrant", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().PieToPolygon(2, -1, 1, 0, 90, P, S, n, C); },
       true, 73, +1, false, {2, -1, 3, 0}, Pi / 4, Pi / 2 * H / 4},
      {"pie to a lower end angle: three quarters", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().PieToPolygon(2, -1, 1, 0, -90, P, S, n, C); },
       true, 213, +1, false, {1, -2, 3, 0}, 3 * Pi / 4, 3 * Pi / 2 * H / 4},
      {"pie wrapping through 0", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().PieToPolygon(2, -1, 1, 270, 45, P, S, n, C); },
       true, 108, +1, false, {2, -2, 3, -1 + std::sqrt(0.5)}, 3 * Pi / 8, Pi * H / 4},
      {"pie of a whole turn", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().PieToPolygon(2, -1, 1, 30, 390, P, S, n, C); },
       true, 283, +1, false, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4},
      // ---- rectangles
      {"square-cornered rectangle, turned", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrRectToPolygon(2, -1, 3, 2, 90, P, n, S, C); },
       true, 4, +1, false, {0, -4, 4, 2}, 24, Exact},
      {"rounded rectangle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectToPolygon(2, -1, 3, 2, 0.5, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       true, 204, +1, false, {-1, -3, 5, 1}, RndRectArea(6, 4, 0.5, 4), Pi * H / 4},
      {"rounded rectangle, upper right only", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectToPolygon(2, -1, 3, 2, 0.5, 0, P, n, nullptr, UR, S, C); },
       true, 54, +1, false, {-1, -3, 5, 1}, RndRectArea(6, 4, 0.5, 1), Pi * H / 4},
      {"rounded rectangle, corner above both half sizes", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectToPolygon(2, -1, 3, 2, 5, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       true, 404, +1, true, {-1, -3, 5, 1}, RndRectArea(6, 4, 2, 4), 4 * Pi * H / 4},
      {"chamfered rectangle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().ChamfRectToPolygon(2, -1, 3, 2, 0.5, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       true, 8, +1, false, {-1, -3, 5, 1}, 23.5, Exact},
      {"chamfered rectangle, lower corners", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().ChamfRectToPolygon(2, -1, 3, 2, 0.5, 0, P, n, nullptr, Lower, S, C); },
       true, 6, +1, false, {-1, -3, 5, 1}, 23.75, Exact},
      {"horizontal hexagon", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().HoriHexagonToPolygon(2, -1, 3, 2, 1, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       true, 7, +1, true, {-1, -3, 5, 1}, 20, Exact},
      {"horizontal hexagon, right corners", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().HoriHexagonToPolygon(2, -1, 3, 2, 1, 0, P, n, nullptr, Right, S, C); },
       true, 6, +1, true, {-1, -3, 5, 1}, 22, Exact},
      {"vertical hexagon", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().VertHexagonToPolygon(2, -1, 3, 2, 1, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       true, 6, +1, false, {-1, -3, 5, 1}, 18, Exact},
      {"triangle", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().TriangleToPolygon(2, -1, 4, 2, P, n, C); },
       false, 3, +1, false, {0, -2, 4, 0}, 4, Exact},
      {"diamond, turned", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().DiamondToPolygon(2, -1, 3, 2, 90, P, n, S, C); },
       true, 4, +1, false, {0, -4, 4, 2}, 12, Exact},
      // ---- ovals and ellipses
      {"oval along x", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().OvalToPolygon(2, -1, 3, 1, 0, P, n, S, C); },
       true, 288, +1, true, {-1, -2, 5, 0}, 8 + Pi, (2 * Pi + 8) * H / 4},
      {"oval along y", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().OvalToPolygon(2, -1, 1, 3, 0, P, n, S, C); },
       true, 288, +1, true, {1, -4, 3, 2}, 8 + Pi, (2 * Pi + 8) * H / 4},
      {"round oval: the circle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().OvalToPolygon(2, -1, 1, 1, 0, P, n, S, C); },
       true, 284, +1, true, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4},
      {"ellipse", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().EllipseToPolygon(2, -1, 3, 1, 0, P, n, S, C); },
       true, -1, +1, false, {-1, -2, 5, 0}, 3 * Pi, 4 * H},
      {"ellipse standing", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().EllipseToPolygon(2, -1, 1, 3, 0, P, n, S, C); },
       true, -1, +1, false, {1, -4, 3, 2}, 3 * Pi, 4 * H},
      {"ellipse of equal radii: the circle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().EllipseToPolygon(2, -1, 1, 1, 45, P, n, S, C); },
       true, 284, +1, true, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4},
      // ---- regular polygons and stars
      {"hexagon", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideShapeToPolygon(2, -1, 1, 6, 0, false, P, n, S, C); },
       true, 6, +1, false, {1, -1 - s3 / 2, 3, -1 + s3 / 2}, 3 * s3 / 2, Exact},
      {"pentagon, mirrored: clockwise", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideShapeToPolygon(2, -1, 1, 5, 0, true, P, n, S, C); },
       true, 5, -1, false, {1, -1 - s72, 2 + c36, -1 + s72}, 2.5 * s72, Exact},
      {"one-sided shape: its one vertex", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideShapeToPolygon(2, -1, 1, 1, 0, false, P, n, S, C); },
       true, 1, +1, true, {3, -1, 3, -1}, 0, Exact},
      {"five-pointed star", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideStarToPolygon(2, -1, 1, 2, 5, 0, false, P, n, S, C); },
       true, 10, +1, false, {2 - 2 * c36, -1 - 2 * s72, 4, -1 + 2 * s72}, 10 * s36, Exact},
      {"five-pointed star, turned", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideStarToPolygon(2, -1, 1, 2, 5, 90, false, P, n, S, C); },
       true, 10, +1, false, {2 - 2 * s72, -1 - 2 * c36, 2 + 2 * s72, 1}, 10 * s36, Exact},
      // ---- donuts: one outline, the hole bridged in, closed at the outer outline's first vertex
      {"square donut", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrDonutToPolygon(2, -1, 1, 2, 0, P, n, S, C); },
       true, 12, +1, true, {0, -3, 4, 1}, 12, Exact},
      {"rectangle donut, turned", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectDonutToPolygon(2, -1, 3, 2, 0.5, 90, P, n, S, C); },
       true, 12, +1, true, {0, -4, 4, 2}, 24 - 15, Exact},
      {"rectangle donut without room for a hole", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectDonutToPolygon(2, -1, 3, 2, 2, 0, P, n, S, C); },
       true, 4, +1, false, {-1, -3, 5, 1}, 24, Exact},
      {"rounded rectangle donut", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectDonutToPolygon(2, -1, 3, 2, 1, 0.25, 0, P, n, TM2dShapeDecoder::AllCorners, S, C); },
       true, -1, +1, true, {-1, -3, 5, 1}, RndRectArea(6, 4, 1, 4) - RndRectArea(5.5, 3.5, 0.75, 4), 2 * Pi * H / 4},
      {"rounded rectangle donut, square inside", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectDonutToPolygon(2, -1, 3, 2, 0.25, 0.5, 0, P, n, TM2dShapeDecoder::AllCorners, S, C); },
       true, -1, +1, true, {-1, -3, 5, 1}, RndRectArea(6, 4, 0.25, 4) - 15, Pi * H / 4},
      {"rounded square donut", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().RndSqrDonutToPolygon(2, -1, 2, 1.5, 0.5, 0, P, n, TM2dShapeDecoder::AllCorners, C); },
       false, -1, +1, true, {0, -3, 4, 1}, RndRectArea(4, 4, 0.5, 4) - 9, Pi * H / 4},
      {"square with a round hole", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().SqrRndDonutToPolygon(2, -1, 2, 1, 0, P, n, C); },
       false, -1, +1, true, {0, -3, 4, 1}, 16 - Pi, 2 * Pi * H / 4},
      {"circle donut", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().CircleDonutToPolygon(2, -1, 1, 2, P, n, C); },
       false, -1, +1, true, {0, -3, 4, 1}, 3 * Pi, 6 * Pi * H / 4},
      {"oval donut", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().OvalDonutToPolygon(2, -1, 3, 1.5, 0.5, P, n, C); },
       false, -1, +1, true, {-1, -2.5, 5, 0.5}, 3 + 1.25 * Pi, (5 * Pi + 14) * H / 4},
      {"ellipse donut", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().EllipseDonutToPolygon(2, -1, 3, 2, 0.5, P, n, C); },
       false, -1, +1, true, {-1, -3, 5, 1}, 2.25 * Pi, 6 * H},
      // ---- strokes along arcs: centre (2, -1), radius 5, width 1
      {"round-ended arc stroke", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndArcToPolygon({2, -1}, {7, -1}, {2, 4}, oCCW, 1, P, S, n, nullptr, nullptr, nullptr, C); },
       true, -1, +1, true, {1.5, -1.5, 7.5, 4.5}, 2.5 * Pi + Pi / 4, 7 * Pi * H / 4},
      {"round-ended arc stroke, clockwise", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndArcToPolygon({2, -1}, {2, 4}, {7, -1}, oCW, 1, P, S, n, nullptr, nullptr, nullptr, C); },
       true, -1, -1, true, {1.5, -1.5, 7.5, 4.5}, 2.5 * Pi + Pi / 4, 7 * Pi * H / 4},
      {"square-ended arc stroke", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrArcToPolygon({2, -1}, {7, -1}, {2, 4}, oCCW, 1, P, S, n, nullptr, nullptr, nullptr, C); },
       true, -1, +1, false, {2, -1, 7.5, 4.5}, 2.5 * Pi, 6 * Pi * H / 4},
      {"square-ended ring: start equals end", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrArcToPolygon({2, -1}, {7, -1}, {7, -1}, oCCW, 1, P, S, n, nullptr, nullptr, nullptr, C); },
       true, -1, +1, false, {-3.5, -6.5, 7.5, 4.5}, 10 * Pi, 20 * Pi * H / 4},
      {"round-ended arc stroke wider than its radius", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndArcToPolygon({0, 0}, {0.5, 0}, {0, 0.5}, oCCW, 2, P, S, n, nullptr, nullptr, nullptr, C); },
       true, -1, +1, true, {-1, -1, 1.5, 1.5}, -1, 2 * Pi * H},
  };
}

void CheckShape(const TShapeCase& C, const TDecoded& D) {
  ASSERT_TRUE(D.GuardIntact) << C.Name << ": written outside its outline";
  if (C.Count >= 0) {
    EXPECT_EQ(D.Count, C.Count) << C.Name;
  }
  ASSERT_GT(D.Count, 0) << C.Name;
  const double Area = SignedArea(D.P);
  if (C.Count != 1) {
    EXPECT_EQ(Area > 0 ? +1 : -1, C.Orient) << C.Name << ": area " << Area;
  }
  EXPECT_EQ(Dist(D.P.front(), D.P.back()) <= 1e-8, C.Closed) << C.Name;
  const TBox E = Extent(D.P);
  const double BoxTol = C.AreaTol == Exact ? 1e-9 : 2 * H;
  EXPECT_NEAR(E.L, C.Box.L, BoxTol) << C.Name << " left";
  EXPECT_NEAR(E.B, C.Box.B, BoxTol) << C.Name << " bottom";
  EXPECT_NEAR(E.R, C.Box.R, BoxTol) << C.Name << " right";
  EXPECT_NEAR(E.T, C.Box.T, BoxTol) << C.Name << " top";
  if (C.Area >= 0) {
    EXPECT_NEAR(std::fabs(Area), C.Area, C.AreaTol == Exact ? 1e-9 : C.AreaTol) << C.Name;
  }
}

}  // namespace

TEST(M2dShapeDecoderPads, CountOrientationClosureExtentAndArea) {
  for (const TShapeCase& C : ShapeCases()) CheckShape(C, Decode(C.Make));
}

TEST(M2dShapeDecoderPads, WrittenFromTheStartIndexAlone) {
  for (const TShapeCase& C : ShapeCases()) {
    if (!C.TakesStartID) continue;
    const TDecoded At0 = Decode(C.Make), At7 = Decode(C.Make, 7);
    ASSERT_TRUE(At7.GuardIntact) << C.Name;
    ASSERT_EQ(At7.Count, At0.Count) << C.Name;
    for (std::size_t i = 0; i < At0.P.size(); ++i) {
      EXPECT_EQ(At7.P[i].X, At0.P[i].X) << C.Name << " " << i;
      EXPECT_EQ(At7.P[i].Y, At0.P[i].Y) << C.Name << " " << i;
    }
  }
}

TEST(M2dShapeDecoderPads, TightArraysAreNeverOverrun) {
  // With exactly the room it needs, an outline comes out the same; with less, a tessellation
  // coarsens to fit and a fixed outline is not written; nothing lands beyond the room.
  for (const TShapeCase& C : ShapeCases()) {
    const TDecoded Full = Decode(C.Make);
    ASSERT_GT(Full.Count, 0) << C.Name;
    const TDecoded Same = Decode(C.Make, 0, Full.Count);
    EXPECT_TRUE(Same.GuardIntact) << C.Name;
    EXPECT_EQ(Same.Count, Full.Count) << C.Name;
    for (int32_t Room : {Full.Count - 1, Full.Count / 3, 5, 1}) {
      if (Room <= 0 || Room >= Full.Count) continue;
      const TDecoded Less = Decode(C.Make, 0, Room);
      EXPECT_TRUE(Less.GuardIntact) << C.Name << " room " << Room;
      EXPECT_LE(Less.Count, Room) << C.Name << " room " << Room;
      EXPECT_GE(Less.Count, 0) << C.Name << " room " << Room;
    }
  }
}

TEST(M2dShapeDecoderPads, ExactVertices) {
  struct Case {
    std::string Name;
    std::function<void(TFPoint*, int32_t, int32_t, int32_t&)> Make;
    TPoints Want;
  } Cases[] = {
      {"extended square stroke of no length", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_Extend(0, 0, 0, 0, 2, P, n, S, C); },
       {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
      {"aperture dragged from (0, 0) to (10, 5)", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, 10, 5, 2, 2, P, n, S, C); },
       {{1, -1}, {11, 4}, {11, 6}, {9, 6}, {-1, 1}, {-1, -1}}},
      {"chamfered rectangle from the upper right", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().ChamfRectToPolygon(0, 0, 3, 2, 1, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       {{3, 1}, {2, 2}, {-2, 2}, {-3, 1}, {-3, -1}, {-2, -2}, {2, -2}, {3, -1}}},
      {"horizontal hexagon", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().HoriHexagonToPolygon(0, 0, 3, 2, 1, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       {{3, 0}, {2, 2}, {-2, 2}, {-3, 0}, {-2, -2}, {2, -2}, {3, 0}}},
      {"vertical hexagon", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().VertHexagonToPolygon(0, 0, 3, 2, 1, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
       {{3, 1}, {0, 2}, {-3, 1}, {-3, -1}, {0, -2}, {3, -1}}},
      {"triangle", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().TriangleToPolygon(0, 0, 4, 2, P, n, C); },
       {{0, 1}, {-2, -1}, {2, -1}}},
      {"diamond", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().DiamondToPolygon(0, 0, 3, 2, 0, P, n, S, C); },
       {{0, -2}, {3, 0}, {0, 2}, {-3, 0}}},
      {"square", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrRectToPolygon(0, 0, 3, 2, 0, P, n, S, C); },
       {{-3, -2}, {3, -2}, {3, 2}, {-3, 2}}},
      {"star: outer tip first, at angle 0", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideStarToPolygon(0, 0, 1, 2, 2, 0, false, P, n, S, C); },
       {{2, 0}, {0, 1}, {-2, 0}, {0, -1}}},
      {"mirrored triangle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideShapeToPolygon(1, 0, 1, 3, 0, true, P, n, S, C); },
       {{0, 0}, {1.5, std::sqrt(0.75)}, {1.5, -std::sqrt(0.75)}}},
      {"square donut: the bridge from the hole's top-left corner leftwards", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrDonutToPolygon(5, 5, 1, 5, 0, P, n, S, C); },
       {{0, 10}, {0, 6}, {4, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {0, 6}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  for (const Case& C : Cases) {
    const TDecoded D = Decode(C.Make);
    ASSERT_EQ(D.P.size(), C.Want.size()) << C.Name;
    for (std::size_t i = 0; i < D.P.size(); ++i) {
      EXPECT_NEAR(D.P[i].X, C.Want[i].X, 1e-12) << C.Name << " " << i;
      EXPECT_NEAR(D.P[i].Y, C.Want[i].Y, 1e-12) << C.Name << " " << i;
    }
  }
}

TEST(M2dShapeDecoderPads, ZeroInsetsGiveThePlainRectangleFromTheStartIndex) {
  const TDecoded Plain = Decode([](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrRectToPolygon(2, -1, 3, 2, 30, P, n, S, C); }, 9);
  ASSERT_EQ(Plain.Count, 4);
  std::function<void(TFPoint*, int32_t, int32_t, int32_t&)> ZeroInset[] = {
      [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectToPolygon(2, -1, 3, 2, 0, 30, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
      [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().ChamfRectToPolygon(2, -1, 3, 2, 0, 30, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
      [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().HoriHexagonToPolygon(2, -1, 3, 2, 0, 30, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
      [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().VertHexagonToPolygon(2, -1, 3, 2, 0, 30, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); },
  };
  for (std::size_t k = 0; k < std::size(ZeroInset); ++k) {
    const TDecoded D = Decode(ZeroInset[k], 9);
    EXPECT_TRUE(D.GuardIntact) << k;
    ASSERT_EQ(D.Count, 4) << k;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Dist(D.P[std::size_t(i)], Plain.P[std::size_t(i)]), 0, 1e-12) << k;
  }
}

TEST(M2dShapeDecoderPads, InvalidSizesAndNonFiniteArgumentsGiveNothing) {
  using TMake = std::function<void(TFPoint*, int32_t, int32_t, int32_t&)>;
  const std::pair<std::string, TMake> Cases[] = {
      {"rectangle of no width", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrRectToPolygon(0, 0, 0, 2, 0, P, n, S, C); }},
      {"negative corner", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectToPolygon(0, 0, 3, 2, -1, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); }},
      {"chamfer above the half height", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().ChamfRectToPolygon(0, 0, 3, 2, 2.5, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); }},
      {"hexagon inset above the half width", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().HoriHexagonToPolygon(0, 0, 1, 2, 1.5, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); }},
      {"flat triangle", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().TriangleToPolygon(0, 0, 4, 0, P, n, C); }},
      {"diamond of negative size", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().DiamondToPolygon(0, 0, -3, 2, 0, P, n, S, C); }},
      {"oval of no height", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().OvalToPolygon(0, 0, 3, 0, 0, P, n, S, C); }},
      {"ellipse of no height", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().EllipseToPolygon(0, 0, 3, 0, 0, P, n, S, C); }},
      {"pie of no radius", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().PieToPolygon(0, 0, 0, 0, 90, P, S, n, C); }},
      {"aperture of negative height", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, 1, 1, 2, -1, P, n, S, C); }},
      {"round stroke of no width", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndLineToPolygon(0, 0, 1, 1, 0, P, n, nullptr, S, C); }},
      {"polygon of no radius", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideShapeToPolygon(0, 0, 0, 6, 0, false, P, n, S, C); }},
      {"donut frame wider than the rectangle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectDonutToPolygon(0, 0, 3, 2, 2.5, 0, P, n, S, C); }},
      {"circle donut turned inside out", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().CircleDonutToPolygon(0, 0, 2, 1, P, n, C); }},
      {"round hole as wide as the square", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().SqrRndDonutToPolygon(0, 0, 2, 2, 0, P, n, C); }},
      {"oval donut frame above the smaller radius", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().OvalDonutToPolygon(0, 0, 3, 1, 1.5, P, n, C); }},
      {"arc stroke of no width", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndArcToPolygon({0, 0}, {1, 0}, {0, 1}, oCCW, 0, P, S, n, nullptr, nullptr, nullptr, C); }},
      {"NaN centre", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectToPolygon(NaN, 0, 3, 2, 1, 0, P, n, nullptr, TM2dShapeDecoder::AllCorners, S, C); }},
      {"NaN angle", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrRectToPolygon(0, 0, 3, 2, NaN, P, n, S, C); }},
      {"infinite stroke end", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().SqrLineToPolygon_NoExtend(0, 0, INFINITY, 0, 1, P, n, S, C); }},
      {"NaN expand vector", [](TFPoint* P, int32_t S, int32_t C, int32_t& n) { const TFPoint V{NaN, 0}; SD().SqrArcToPolygon({0, 0}, {1, 0}, {0, 1}, oCCW, 0.2, P, S, n, &V, nullptr, nullptr, C); }},
      {"a start index beyond the array", [](TFPoint* P, int32_t, int32_t C, int32_t& n) { SD().SqrRectToPolygon(0, 0, 3, 2, 0, P, n, C, C); }},
  };
  for (const auto& [Name, Make] : Cases) {
    const TDecoded D = Decode(Make);
    EXPECT_EQ(D.Count, 0) << Name;
    EXPECT_TRUE(D.GuardIntact) << Name;
  }
}

TEST(M2dShapeDecoderPads, RoundStrokeIsTheRoundedRectangleAlongItsDirection) {
  // A stroke from (1, 1) to (1 + 4 cos 30, 1 + 4 sin 30) of width 2: the stadium turned by 30 degrees.
  const double a = Pi / 6;
  const TFPoint S{1, 1}, E{1 + 4 * std::cos(a), 1 + 4 * std::sin(a)};
  const TDecoded Stroke = Decode([&](TFPoint* P, int32_t St, int32_t C, int32_t& n) { SD().RndLineToPolygon(S.X, S.Y, E.X, E.Y, 2, P, n, nullptr, St, C); });
  ASSERT_EQ(Stroke.Count, 288);
  for (const TFPoint& P : Stroke.P) {
    // Every vertex lies on the stroke's border: at distance 1 from the segment S-E.
    const double t = std::clamp(((P.X - S.X) * (E.X - S.X) + (P.Y - S.Y) * (E.Y - S.Y)) / 16, 0.0, 1.0);
    EXPECT_NEAR(Dist(P, {S.X + t * (E.X - S.X), S.Y + t * (E.Y - S.Y)}), 1, 1e-9);
  }
}

// ---------------------------------------------------------------------------------------------
// Faults mended

TEST(M2dShapeDecoderPads, FlatEllipseEndsAndStaysWithinItsBox) {
  // Points closer than 1e-8 are skipped; the sampling height must grow on every step even then,
  // or a flat ellipse never reaches its top. Far from the origin y + dy can even round to y.
  for (const TFPoint& C : {TFPoint{5, 5}, TFPoint{3, 1e9}}) {
    const TDecoded D = Decode([&](TFPoint* P, int32_t S, int32_t Cap, int32_t& n) { SD().EllipseToPolygon(C.X, C.Y, 1, 2e-8, 0, P, n, S, Cap); });
    ASSERT_GT(D.Count, 4) << C.Y;
    EXPECT_LT(D.Count, 2000) << C.Y;
    const TBox E = Extent(D.P);
    EXPECT_NEAR(E.L, C.X - 1, 1e-6) << C.Y;
    EXPECT_NEAR(E.R, C.X + 1, 1e-6) << C.Y;
    EXPECT_LE(E.T, C.Y + 2e-8 + 1e-7) << C.Y;
    EXPECT_GE(E.B, C.Y - 2e-8 - 1e-7) << C.Y;
  }
}

TEST(M2dShapeDecoderPads, OvalTurnedByAHugeAngleReducesItInOneStep) {
  // Standing ovals add 90 degrees and reduce the angle below 360: by a remainder, not by repeated
  // subtraction, which cannot change 1e300 and never ended.
  const double Rot = 1e300;
  const TDecoded Standing = Decode([&](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().OvalToPolygon(2, -1, 1, 3, Rot, P, n, S, C); });
  const TDecoded Lying = Decode([&](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().OvalToPolygon(2, -1, 3, 1, std::fmod(Rot + 90, 360.0), P, n, S, C); });
  ASSERT_EQ(Standing.Count, 288);
  ASSERT_EQ(Lying.Count, 288);
  for (std::size_t i = 0; i < Lying.P.size(); ++i) EXPECT_NEAR(Dist(Standing.P[i], Lying.P[i]), 0, 1e-12) << i;
  EXPECT_NEAR(std::fabs(SignedArea(Standing.P)), 8 + Pi, (2 * Pi + 8) * H / 4);
}

TEST(M2dShapeDecoderPads, OvalAsWideAsHighNeverFoldsOverItsCentreLine) {
  // The first point past the quarter belongs to the run only while it stays right of the centre:
  // an oval of equal radii is the circle, not a circle with a crossed top and bottom.
  const TDecoded Oval = Decode([](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().OvalToPolygon(0, 0, 1, 1, 0, P, n, S, C); });
  ASSERT_EQ(Oval.Count, 284);
  EXPECT_FALSE(M2dPolygonManager->IsPolygonSelfIntersected(TDynFPoints(Oval.P.begin(), Oval.P.end())));
}

TEST(M2dShapeDecoderPads, PolygonsAndStarsOfNoSidesSetTheCountToZero) {
  for (int32_t Sides : {0, -3, std::numeric_limits<int32_t>::min()}) {
    const TDecoded Shape = Decode([&](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideShapeToPolygon(0, 0, 1, Sides, 0, false, P, n, S, C); });
    EXPECT_EQ(Shape.Count, 0) << Sides;
    EXPECT_TRUE(Shape.GuardIntact) << Sides;
    const TDecoded Star = Decode([&](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideStarToPolygon(0, 0, 1, 2, Sides, 0, false, P, n, S, C); });
    EXPECT_EQ(Star.Count, 0) << Sides;
    EXPECT_TRUE(Star.GuardIntact) << Sides;
  }
  // More sides than the array holds: nothing rather than an overrun.
  const TDecoded Big = Decode([](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().NSideStarToPolygon(0, 0, 1, 2, 1 << 30, 0, false, P, n, S, C); });
  EXPECT_EQ(Big.Count, 0);
  EXPECT_TRUE(Big.GuardIntact);
}

TEST(M2dShapeDecoderPads, ApertureOfNoWidthSetsTheCountToZero) {
  for (double W : {0.0, 1e-9, -0.0}) {
    const TDecoded D = Decode([&](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RectLineToPolygon(0, 0, 10, 5, W, 2, P, n, S, C); });
    EXPECT_EQ(D.Count, 0) << W;
    EXPECT_TRUE(D.GuardIntact) << W;
  }
}

TEST(M2dShapeDecoderPads, PieSweepsRunCounterClockwiseFromStartToEnd) {
  // The pie's last vertex is the end angle's point, and its area follows the counter-clockwise
  // sweep from start to end, whichever of the two is the larger number.
  struct Case {
    double From, To, SweepDeg;
  } Cases[] = {{0, 90, 90}, {90, 0, 270}, {-90, 0, 90}, {0, -90, 270}, {350, 10, 20}, {10, 350, 340},
               {-720, -630, 90}, {45, 45 + 3 * 360, 360}, {1e6, 1e6 + 30, 30}};
  for (const Case& C : Cases) {
    const TDecoded D = Decode([&](TFPoint* P, int32_t S, int32_t Cap, int32_t& n) { SD().PieToPolygon(0, 0, 1, C.From, C.To, P, S, n, Cap); });
    ASSERT_GT(D.Count, 2) << C.From << ".." << C.To;
    const double To = C.To * Pi / 180;
    EXPECT_NEAR(Dist(D.P.back(), {std::cos(To), std::sin(To)}), 0, 1e-9) << C.From << ".." << C.To;
    const double Area = SignedArea(D.P);
    EXPECT_GT(Area, 0) << C.From << ".." << C.To;
    EXPECT_NEAR(Area, Pi * C.SweepDeg / 360, 2 * Pi * H / 4) << C.From << ".." << C.To;
  }
}

TEST(M2dShapeDecoderPads, MinimumSegmentCountOfZeroOrLessIsThree) {
  TM2dShapeDecoder& D = SD();
  const int32_t Saved = D.MinCircleSegmentCount();
  for (int32_t Count : {0, -1, -8}) {
    D.SetMinCircleSegmentCount(Count);
    EXPECT_EQ(D.MinCircleSegmentCount(), 3) << Count;
  }
  // Written straight into the field, the tessellations still use 3 (and end).
  D.FMinCircleSegmentCount = -5;
  EXPECT_DOUBLE_EQ(D.AngularStep(0.0001), 2 * Pi / 3);
  const TDecoded Pie = Decode([](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().PieToPolygon(0, 0, 0.0001, 0, 360, P, S, n, C); });
  EXPECT_EQ(Pie.Count, 5);  // the centre, three arc points and the end
  D.SetMinCircleSegmentCount(Saved);
}

TEST(M2dShapeDecoderPads, StepOfZeroNegativeOrNaNIsIgnored) {
  auto Corners = [](const double* pDTheta) {
    return Decode([=](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndRectToPolygon(0, 0, 3, 2, 1, 0, P, n, pDTheta, TM2dShapeDecoder::AllCorners, S, C); });
  };
  const TDecoded Own = Corners(nullptr);
  ASSERT_EQ(Own.Count, 4 * 72);
  for (double Bad : {0.0, -0.1, NaN, -double(INFINITY)}) {
    const TDecoded D = Corners(&Bad);
    ASSERT_EQ(D.Count, Own.Count) << Bad;
    for (std::size_t i = 0; i < D.P.size(); ++i) EXPECT_EQ(Dist(D.P[i], Own.P[i]), 0) << Bad << " " << i;
  }
  // A usable step is honoured (bounded by the minimum segment count), also by the round stroke.
  const double Coarse = Pi / 8;
  EXPECT_EQ(Corners(&Coarse).Count, 4 * 5);  // 0, 22.5, 45, 67.5 degrees and the top
  const double Huge = 100;
  EXPECT_EQ(Corners(&Huge).Count, 4 * 3);  // 2 pi / 8 at most: 0, 45 degrees and the top
  const TDecoded Stroke = Decode([&](TFPoint* P, int32_t S, int32_t C, int32_t& n) { SD().RndLineToPolygon(0, 0, 5, 0, 2, P, n, &Coarse, S, C); });
  EXPECT_EQ(Stroke.Count, 4 * 5);
}
