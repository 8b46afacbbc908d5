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

// Every lambda reaches the decoder through this reference, so all cases share one instance, and
// the segment-count test near the end must put its setting back for the tests that follow.
TM2dShapeDecoder& SD() { return *M2dShapeDecoder; }

constexpr double Pi = std::numbers::pi;
// The curved tolerances below are built from this value. For a unit circle, 2 * Pi * H / 4 gives
// about 0.000785 of area.
constexpr double H = 0.0005;  // the chord height of every tessellation
// A quiet NaN, used by the cases that expect non-finite arguments to produce no outline.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// CheckShape compares AreaTol against this zero to choose the 1e-9 tolerances for both the area
// and the box, instead of the curved ones.
constexpr double Exact = 0;   // area tolerance of a shape with straight sides only

// A row: whether the shape takes a start index; the expected count (-1: not pinned), orientation
// (+1 counter-clockwise), closure (last vertex equal to the first), extent and area; the area's
// tolerance (Exact, or about a quarter of h per unit of curved length: the chord rule keeps each
// chord within h / 8 of its arc); how to decode it.
struct TShapeCase {
  // Streamed into every failure message, so a broken row can be named without its index.
  std::string Name;
  // When false, WrittenFromTheStartIndexAlone skips the row; those calls pass no start index.
  bool TakesStartID;
  // A negative value leaves the count unchecked. CheckShape still requires at least one vertex.
  int32_t Count;
  // Compared with the sign of the signed area. CheckShape skips the check when Count is 1, because
  // a single vertex has no area.
  int Orient;
  // True when the first and last vertices lie within 1e-8 of each other. False rows must not
  // repeat their first vertex.
  bool Closed;
  // Compared side by side with the vertices' extent, within 1e-9 for straight shapes and 2 * H for
  // curved ones.
  TBox Box;
  // A negative Area, as in the arc stroke wider than its radius, skips the area check. The
  // comparison uses the area's magnitude, so clockwise rows use the same positive value.
  double Area, AreaTol;
  // Called by Decode with the output bundle. The lambdas capture nothing, so one row can be
  // decoded again and again.
  TMake Make;
};

// Corner selections for the rounded, chamfered and hexagon shapes. For example, Lower chamfers two
// corners by 0.5, each cutting 0.125, so the rectangle's 24 drops to 23.75.
const TCorners All = TM2dShapeDecoder::AllCorners, UR{cnUpperRight}, Lower{cnLowerLeft, cnLowerRight},
               Right{cnUpperRight, cnLowerRight};

// Rounded-rectangle area: w x h with the corners in Count rounded by r.
double RndRectArea(double w, double h, double r, int Count) { return w * h - Count * (1 - Pi / 4) * r * r; }

// Builds a fresh table on each call. The three table-driven tests below each walk the whole list.
std::vector<TShapeCase> ShapeCases() {
  // s36 and c36 are the sine and cosine of 36 degrees, s72 the sine of 72. With circumradius 1, a
  // regular pentagon spans from 2 + c36 to the right vertex at 3 and has area 2.5 * s72.
  const double s3 = std::sqrt(3.0), s36 = std::sin(Pi / 5), c36 = std::cos(Pi / 5);
  const double s72 = std::sin(2 * Pi / 5);
  // Most shapes sit around the centre (2, -1), so an error that ignores the centre shows up in the
  // box.
  return {
      // ---- straight strokes
      {"square stroke, horizontal", true, 4, +1, false, {0, -1, 10, 1}, 20, Exact,
       [](TOut& o) { SD().SqrLineToPolygon_NoExtend(0, 0, 10, 0, 2, o.P, o.n, o.S, o.C); }},
      {"square stroke, vertical, extended", true, 4, +1, false, {0, -4, 2, 6}, 20, Exact,
       [](TOut& o) { SD().SqrLineToPolygon_Extend(1, 5, 1, -3, 2, o.P, o.n, o.S, o.C); }},
      {"square stroke, oblique", true, 4, +1, false, {-0.8, -0.6, 3.8, 4.6}, 10, Exact,
       [](TOut& o) { SD().SqrLineToPolygon_NoExtend(0, 0, 3, 4, 2, o.P, o.n, o.S, o.C); }},
      // The normal keeps a positive y, so a stroke drawn leftwards comes out clockwise.
      {"square stroke, oblique, leftwards", true, 4, -1, false, {-0.8, -0.6, 3.8, 4.6}, 10, Exact,
       [](TOut& o) { SD().SqrLineToPolygon_NoExtend(3, 4, 0, 0, 2, o.P, o.n, o.S, o.C); }},
      {"square stroke, oblique, extended", true, 4, +1, false, {-1.4, -1.4, 4.4, 5.4}, 14, Exact,
       [](TOut& o) { SD().SqrLineToPolygon_Extend(0, 0, 3, 4, 2, o.P, o.n, o.S, o.C); }},
      {"square stroke of no length, extended", true, 4, +1, false, {-1, -1, 1, 1}, 4, Exact,
       [](TOut& o) { SD().SqrLineToPolygon_Extend(0, 0, 0, 0, 2, o.P, o.n, o.S, o.C); }},
      {"aperture dragged up right", true, 6, +1, false, {-1, -1, 11, 6}, 34, Exact,
       [](TOut& o) { SD().RectLineToPolygon(0, 0, 10, 5, 2, 2, o.P, o.n, o.S, o.C); }},
      {"aperture dragged up left", true, 6, +1, false, {-11, -1, 1, 6}, 34, Exact,
       [](TOut& o) { SD().RectLineToPolygon(0, 0, -10, 5, 2, 2, o.P, o.n, o.S, o.C); }},
      {"aperture dragged down left", true, 6, +1, false, {-11, -6, 1, 1}, 34, Exact,
       [](TOut& o) { SD().RectLineToPolygon(0, 0, -10, -5, 2, 2, o.P, o.n, o.S, o.C); }},
      {"aperture dragged down right", true, 6, +1, false, {-1, -6, 11, 1}, 34, Exact,
       [](TOut& o) { SD().RectLineToPolygon(0, 0, 10, -5, 2, 2, o.P, o.n, o.S, o.C); }},
      {"aperture of no height: the round stroke", true, 288, +1, true, {-1, -1, 11, 1}, 20 + Pi, 2 * Pi * H / 4,
       [](TOut& o) { SD().RectLineToPolygon(0, 0, 10, 0, 2, 0, o.P, o.n, o.S, o.C); }},
      {"round stroke, oblique", true, 288, +1, true, {-1, -1, 4, 5}, 10 + Pi, 2 * Pi * H / 4,
       [](TOut& o) { SD().RndLineToPolygon(0, 0, 3, 4, 2, o.P, o.n, nullptr, o.S, o.C); }},
      {"round stroke of no length: the circle", true, 284, +1, true, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4,
       [](TOut& o) { SD().RndLineToPolygon(2, -1, 2, -1, 2, o.P, o.n, nullptr, o.S, o.C); }},
      // ---- pies: the centre, the arc points, the end
      {"pie, first quadrant", true, 73, +1, false, {2, -1, 3, 0}, Pi / 4, Pi / 2 * H / 4,
       [](TOut& o) { SD().PieToPolygon(2, -1, 1, 0, 90, o.P, o.S, o.n, o.C); }},
      {"pie to a lower end angle: three quarters", true, 213, +1, false, {1, -2, 3, 0}, 3 * Pi / 4, 3 * Pi / 2 * H / 4,
       [](TOut& o) { SD().PieToPolygon(2, -1, 1, 0, -90, o.P, o.S, o.n, o.C); }},
      {"pie wrapping through 0", true, 108, +1, false, {2, -2, 3, -1 + std::sqrt(0.5)}, 3 * Pi / 8, Pi * H / 4,
       [](TOut& o) { SD().PieToPolygon(2, -1, 1, 270, 45, o.P, o.S, o.n, o.C); }},
      {"pie of a whole turn", true, 283, +1, false, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4,
       [](TOut& o) { SD().PieToPolygon(2, -1, 1, 30, 390, o.P, o.S, o.n, o.C); }},
      // ---- rectangles
      {"square-cornered rectangle, turned", true, 4, +1, false, {0, -4, 4, 2}, 24, Exact,
       [](TOut& o) { SD().SqrRectToPolygon(2, -1, 3, 2, 90, o.P, o.n, o.S, o.C); }},
      {"rounded rectangle", true, 204, +1, false, {-1, -3, 5, 1}, RndRectArea(6, 4, 0.5, 4), Pi * H / 4,
       [](TOut& o) { SD().RndRectToPolygon(2, -1, 3, 2, 0.5, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"rounded rectangle, upper right only", true, 54, +1, false, {-1, -3, 5, 1},
       RndRectArea(6, 4, 0.5, 1), Pi * H / 4,
       [](TOut& o) { SD().RndRectToPolygon(2, -1, 3, 2, 0.5, 0, o.P, o.n, nullptr, UR, o.S, o.C); }},
      {"rounded rectangle, corner above both half sizes", true, 404, +1, true, {-1, -3, 5, 1},
       RndRectArea(6, 4, 2, 4), 4 * Pi * H / 4,
       [](TOut& o) { SD().RndRectToPolygon(2, -1, 3, 2, 5, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"chamfered rectangle", true, 8, +1, false, {-1, -3, 5, 1}, 23.5, Exact,
       [](TOut& o) { SD().ChamfRectToPolygon(2, -1, 3, 2, 0.5, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"chamfered rectangle, lower corners", true, 6, +1, false, {-1, -3, 5, 1}, 23.75, Exact,
       [](TOut& o) { SD().ChamfRectToPolygon(2, -1, 3, 2, 0.5, 0, o.P, o.n, nullptr, Lower, o.S, o.C); }},
      {"horizontal hexagon", true, 7, +1, true, {-1, -3, 5, 1}, 20, Exact,
       [](TOut& o) { SD().HoriHexagonToPolygon(2, -1, 3, 2, 1, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"horizontal hexagon, right corners", true, 6, +1, true, {-1, -3, 5, 1}, 22, Exact,
       [](TOut& o) { SD().HoriHexagonToPolygon(2, -1, 3, 2, 1, 0, o.P, o.n, nullptr, Right, o.S, o.C); }},
      {"vertical hexagon", true, 6, +1, false, {-1, -3, 5, 1}, 18, Exact,
       [](TOut& o) { SD().VertHexagonToPolygon(2, -1, 3, 2, 1, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"triangle", false, 3, +1, false, {0, -2, 4, 0}, 4, Exact,
       [](TOut& o) { SD().TriangleToPolygon(2, -1, 4, 2, o.P, o.n, o.C); }},
      {"diamond, turned", true, 4, +1, false, {0, -4, 4, 2}, 12, Exact,
       [](TOut& o) { SD().DiamondToPolygon(2, -1, 3, 2, 90, o.P, o.n, o.S, o.C); }},
      // ---- ovals and ellipses
      {"oval along x", true, 288, +1, true, {-1, -2, 5, 0}, 8 + Pi, (2 * Pi + 8) * H / 4,
       [](TOut& o) { SD().OvalToPolygon(2, -1, 3, 1, 0, o.P, o.n, o.S, o.C); }},
      {"oval along y", true, 288, +1, true, {1, -4, 3, 2}, 8 + Pi, (2 * Pi + 8) * H / 4,
       [](TOut& o) { SD().OvalToPolygon(2, -1, 1, 3, 0, o.P, o.n, o.S, o.C); }},
      {"round oval: the circle", true, 284, +1, true, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4,
       [](TOut& o) { SD().OvalToPolygon(2, -1, 1, 1, 0, o.P, o.n, o.S, o.C); }},
      {"ellipse", true, -1, +1, false, {-1, -2, 5, 0}, 3 * Pi, 4 * H,
       [](TOut& o) { SD().EllipseToPolygon(2, -1, 3, 1, 0, o.P, o.n, o.S, o.C); }},
      {"ellipse standing", true, -1, +1, false, {1, -4, 3, 2}, 3 * Pi, 4 * H,
       [](TOut& o) { SD().EllipseToPolygon(2, -1, 1, 3, 0, o.P, o.n, o.S, o.C); }},
      {"ellipse of equal radii: the circle", true, 284, +1, true, {1, -2, 3, 0}, Pi, 2 * Pi * H / 4,
       [](TOut& o) { SD().EllipseToPolygon(2, -1, 1, 1, 45, o.P, o.n, o.S, o.C); }},
      // ---- regular polygons and stars
      {"hexagon", true, 6, +1, false, {1, -1 - s3 / 2, 3, -1 + s3 / 2}, 3 * s3 / 2, Exact,
       [](TOut& o) { SD().NSideShapeToPolygon(2, -1, 1, 6, 0, false, o.P, o.n, o.S, o.C); }},
      {"pentagon, mirrored: clockwise", true, 5, -1, false, {1, -1 - s72, 2 + c36, -1 + s72}, 2.5 * s72, Exact,
       [](TOut& o) { SD().NSideShapeToPolygon(2, -1, 1, 5, 0, true, o.P, o.n, o.S, o.C); }},
      {"one-sided shape: its one vertex", true, 1, +1, true, {3, -1, 3, -1}, 0, Exact,
       [](TOut& o) { SD().NSideShapeToPolygon(2, -1, 1, 1, 0, false, o.P, o.n, o.S, o.C); }},
      {"five-pointed star", true, 10, +1, false, {2 - 2 * c36, -1 - 2 * s72, 4, -1 + 2 * s72}, 10 * s36, Exact,
       [](TOut& o) { SD().NSideStarToPolygon(2, -1, 1, 2, 5, 0, false, o.P, o.n, o.S, o.C); }},
      {"five-pointed star, turned", true, 10, +1, false, {2 - 2 * s72, -1 - 2 * c36, 2 + 2 * s72, 1}, 10 * s36, Exact,
       [](TOut& o) { SD().NSideStarToPolygon(2, -1, 1, 2, 5, 90, false, o.P, o.n, o.S, o.C); }},
      // ---- donuts: one outline, the hole bridged in, closed at the outer outline's first vertex
      {"square donut", true, 12, +1, true, {0, -3, 4, 1}, 12, Exact,
       [](TOut& o) { SD().SqrDonutToPolygon(2, -1, 1, 2, 0, o.P, o.n, o.S, o.C); }},
      {"rectangle donut, turned", true, 12, +1, true, {0, -4, 4, 2}, 24 - 15, Exact,
       [](TOut& o) { SD().RectDonutToPolygon(2, -1, 3, 2, 0.5, 90, o.P, o.n, o.S, o.C); }},
      {"rectangle donut without room for a hole", true, 4, +1, false, {-1, -3, 5, 1}, 24, Exact,
       [](TOut& o) { SD().RectDonutToPolygon(2, -1, 3, 2, 2, 0, o.P, o.n, o.S, o.C); }},
      {"rounded rectangle donut", true, -1, +1, true, {-1, -3, 5, 1},
       RndRectArea(6, 4, 1, 4) - RndRectArea(5.5, 3.5, 0.75, 4), 2 * Pi * H / 4,
       [](TOut& o) { SD().RndRectDonutToPolygon(2, -1, 3, 2, 1, 0.25, 0, o.P, o.n, All, o.S, o.C); }},
      {"rounded rectangle donut, square inside", true, -1, +1, true, {-1, -3, 5, 1},
       RndRectArea(6, 4, 0.25, 4) - 15, Pi * H / 4,
       [](TOut& o) { SD().RndRectDonutToPolygon(2, -1, 3, 2, 0.25, 0.5, 0, o.P, o.n, All, o.S, o.C); }},
      {"rounded square donut", false, -1, +1, true, {0, -3, 4, 1}, RndRectArea(4, 4, 0.5, 4) - 9, Pi * H / 4,
       [](TOut& o) { SD().RndSqrDonutToPolygon(2, -1, 2, 1.5, 0.5, 0, o.P, o.n, All, o.C); }},
      {"square with a round hole", false, -1, +1, true, {0, -3, 4, 1}, 16 - Pi, 2 * Pi * H / 4,
       [](TOut& o) { SD().SqrRndDonutToPolygon(2, -1, 2, 1, 0, o.P, o.n, o.C); }},
      {"circle donut", false, -1, +1, true, {0, -3, 4, 1}, 3 * Pi, 6 * Pi * H / 4,
       [](TOut& o) { SD().CircleDonutToPolygon(2, -1, 1, 2, o.P, o.n, o.C); }},
      {"oval donut", false, -1, +1, true, {-1, -2.5, 5, 0.5}, 3 + 1.25 * Pi, (5 * Pi + 14) * H / 4,
       [](TOut& o) { SD().OvalDonutToPolygon(2, -1, 3, 1.5, 0.5, o.P, o.n, o.C); }},
      {"ellipse donut", false, -1, +1, true, {-1, -3, 5, 1}, 2.25 * Pi, 6 * H,
       [](TOut& o) { SD().EllipseDonutToPolygon(2, -1, 3, 2, 0.5, o.P, o.n, o.C); }},
      // ---- strokes along arcs: centre (2, -1), radius 5, width 1
      {"round-ended arc stroke", true, -1, +1, true, {1.5, -1.5, 7.5, 4.5}, 2.5 * Pi + Pi / 4, 7 * Pi * H / 4,
       [](TOut& o) {
         // A quarter turn of radius 5 from (7, -1) to (2, 4). The ring between radii 4.5 and 5.5
         // gives Pi / 4 * (30.25 - 20.25) = 2.5 Pi, and the two half-disc caps of radius 0.5 add
         // Pi / 4.
         SD().RndArcToPolygon({2, -1}, {7, -1}, {2, 4}, oCCW, 1, o.P, o.S, o.n, nullptr, nullptr, nullptr, o.C);
       }},
      {"round-ended arc stroke, clockwise", true, -1, -1, true, {1.5, -1.5, 7.5, 4.5},
       2.5 * Pi + Pi / 4, 7 * Pi * H / 4,
       [](TOut& o) {
         // The same region given from the other end with oCW, so the area and box match the row
         // above while the expected orientation is -1.
         SD().RndArcToPolygon({2, -1}, {2, 4}, {7, -1}, oCW, 1, o.P, o.S, o.n, nullptr, nullptr, nullptr, o.C);
       }},
      {"square-ended arc stroke", true, -1, +1, false, {2, -1, 7.5, 4.5}, 2.5 * Pi, 6 * Pi * H / 4,
       [](TOut& o) {
         // Flat ends add nothing beyond the end points, so the area is 2.5 Pi alone. The end at
         // (2, 4) puts the left edge exactly at x = 2.
         SD().SqrArcToPolygon({2, -1}, {7, -1}, {2, 4}, oCCW, 1, o.P, o.S, o.n, nullptr, nullptr, nullptr, o.C);
       }},
      {"square-ended ring: start equals end", true, -1, +1, false, {-3.5, -6.5, 7.5, 4.5}, 10 * Pi, 20 * Pi * H / 4,
       [](TOut& o) {
         // Equal start and end points are expected to give the whole ring: Pi * (5.5^2 - 4.5^2) =
         // 10 Pi, inside a box of 5.5 around the centre.
         SD().SqrArcToPolygon({2, -1}, {7, -1}, {7, -1}, oCCW, 1, o.P, o.S, o.n, nullptr, nullptr, nullptr, o.C);
       }},
      {"round-ended arc stroke wider than its radius", true, -1, +1, true, {-1, -1, 1.5, 1.5}, -1, 2 * Pi * H,
       [](TOut& o) {
         // With width 2 the inner radius would be 0.5 - 1 < 0, so the area is not pinned (-1).
         // Only the count, orientation, closure and box are checked.
         SD().RndArcToPolygon({0, 0}, {0.5, 0}, {0, 0.5}, oCCW, 2, o.P, o.S, o.n, nullptr, nullptr, nullptr, o.C);
       }},
  };
}

// The guard is asserted first, so a row that wrote outside its room stops before its points are
// read. The count must then be positive because the closure and extent checks use the front and
// back points.
void CheckShape(const TShapeCase& C, const TDecoded& D) {
  ASSERT_TRUE(D.GuardIntact) << C.Name << ": written outside its outline";
  if (C.Count >= 0) {
    EXPECT_EQ(D.Count, C.Count) << C.Name;
  }
  ASSERT_GT(D.Count, 0) << C.Name;
  // The sign of the area carries the orientation. Its magnitude is reused for the area check at
  // the end.
  const double Area = SignedArea(D.P);
  if (C.Count != 1) {
    EXPECT_EQ(Area > 0 ? +1 : -1, C.Orient) << C.Name << ": area " << Area;
  }
  EXPECT_EQ(Dist(D.P.front(), D.P.back()) <= 1e-8, C.Closed) << C.Name;
  const TBox E = Extent(D.P);
  // Straight outlines must meet their box to 1e-9. Curved outlines get 2 * H, because their
  // vertices may fall short of the true extreme.
  const double BoxTol = C.AreaTol == Exact ? 1e-9 : 2 * H;
  EXPECT_NEAR(E.L, C.Box.L, BoxTol) << C.Name << " left";
  EXPECT_NEAR(E.B, C.Box.B, BoxTol) << C.Name << " bottom";
  EXPECT_NEAR(E.R, C.Box.R, BoxTol) << C.Name << " right";
  EXPECT_NEAR(E.T, C.Box.T, BoxTol) << C.Name << " top";
  if (C.Area >= 0) {
    // fabs lets clockwise rows, whose signed area is negative, compare against the positive
    // analytic area.
    EXPECT_NEAR(std::fabs(Area), C.Area, C.AreaTol == Exact ? 1e-9 : C.AreaTol) << C.Name;
  }
}

}  // namespace

// Each row decoded once at the default start index and room, then checked by CheckShape.
TEST(M2dShapeDecoderPads, CountOrientationClosureExtentAndArea) {
  for (const TShapeCase& C : ShapeCases()) CheckShape(C, Decode(C.Make));
}

// Decoding at index 7 must give the same count and the same coordinates, element by element, as
// decoding at 0. The comparison is exact, not within a tolerance.
TEST(M2dShapeDecoderPads, WrittenFromTheStartIndexAlone) {
  for (const TShapeCase& C : ShapeCases()) {
    if (!C.TakesStartID) continue;
    // Both decodes run the same lambda, so any difference comes only from the start index.
    const TDecoded At0 = Decode(C.Make), At7 = Decode(C.Make, 7);
    // Asserted before the loop, so a stray write at the offset stops the row before its points are
    // compared.
    ASSERT_TRUE(At7.GuardIntact) << C.Name;
    ASSERT_EQ(At7.Count, At0.Count) << C.Name;
    for (std::size_t i = 0; i < At0.P.size(); ++i) {
      EXPECT_EQ(At7.P[i].X, At0.P[i].X) << C.Name << " " << i;
      EXPECT_EQ(At7.P[i].Y, At0.P[i].Y) << C.Name << " " << i;
    }
  }
}

// Each row is decoded first with no limit, then with exactly its own count as room, then with a
// few smaller rooms.
TEST(M2dShapeDecoderPads, TightArraysAreNeverOverrun) {
  // With exactly the room it needs, an outline comes out the same; with less, a tessellation
  // coarsens to fit and a fixed outline is not written; nothing lands beyond the room.
  for (const TShapeCase& C : ShapeCases()) {
    const TDecoded Full = Decode(C.Make);
    ASSERT_GT(Full.Count, 0) << C.Name;
    // A room equal to the full count must reproduce the full count with the guard intact. This
    // catches code that needs one slot more than it writes.
    const TDecoded Same = Decode(C.Make, 0, Full.Count);
    EXPECT_TRUE(Same.GuardIntact) << C.Name;
    EXPECT_EQ(Same.Count, Full.Count) << C.Name;
    // The candidate rooms are one short, a third, 5 and 1. For a 4-vertex rectangle this tests 3,
    // 1 and 1 again; 5 is dropped by the filter below.
    for (int32_t Room : {Full.Count - 1, Full.Count / 3, 5, 1}) {
      // Rooms of zero, and rooms not smaller than the full count, are skipped, so only real
      // shortfalls are tried.
      if (Room <= 0 || Room >= Full.Count) continue;
      const TDecoded Less = Decode(C.Make, 0, Room);
      EXPECT_TRUE(Less.GuardIntact) << C.Name << " room " << Room;
      // The result may be coarser or empty (0), but never more vertices than the room allows.
      EXPECT_LE(Less.Count, Room) << C.Name << " room " << Room;
      EXPECT_GE(Less.Count, 0) << C.Name << " room " << Room;
    }
  }
}

// Pins the first vertex and the order of every vertex, which the table cannot see through area and
// box alone.
TEST(M2dShapeDecoderPads, ExactVertices) {
  struct Case {
    std::string Name;
    TMake Make;
    // Listed in the order the decoder is expected to write them, starting vertex first.
    TPoints Want;
  } Cases[] = {
      {"extended square stroke of no length",
       [](TOut& o) { SD().SqrLineToPolygon_Extend(0, 0, 0, 0, 2, o.P, o.n, o.S, o.C); },
       {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
      {"aperture dragged from (0, 0) to (10, 5)",
       [](TOut& o) { SD().RectLineToPolygon(0, 0, 10, 5, 2, 2, o.P, o.n, o.S, o.C); },
       {{1, -1}, {11, 4}, {11, 6}, {9, 6}, {-1, 1}, {-1, -1}}},
      {"chamfered rectangle from the upper right",
       [](TOut& o) { SD().ChamfRectToPolygon(0, 0, 3, 2, 1, 0, o.P, o.n, nullptr, All, o.S, o.C); },
       {{3, 1}, {2, 2}, {-2, 2}, {-3, 1}, {-3, -1}, {-2, -2}, {2, -2}, {3, -1}}},
      {"horizontal hexagon",
       [](TOut& o) { SD().HoriHexagonToPolygon(0, 0, 3, 2, 1, 0, o.P, o.n, nullptr, All, o.S, o.C); },
       {{3, 0}, {2, 2}, {-2, 2}, {-3, 0}, {-2, -2}, {2, -2}, {3, 0}}},
      {"vertical hexagon",
       [](TOut& o) { SD().VertHexagonToPolygon(0, 0, 3, 2, 1, 0, o.P, o.n, nullptr, All, o.S, o.C); },
       {{3, 1}, {0, 2}, {-3, 1}, {-3, -1}, {0, -2}, {3, -1}}},
      {"triangle", [](TOut& o) { SD().TriangleToPolygon(0, 0, 4, 2, o.P, o.n, o.C); },
       {{0, 1}, {-2, -1}, {2, -1}}},
      {"diamond", [](TOut& o) { SD().DiamondToPolygon(0, 0, 3, 2, 0, o.P, o.n, o.S, o.C); },
       {{0, -2}, {3, 0}, {0, 2}, {-3, 0}}},
      {"square", [](TOut& o) { SD().SqrRectToPolygon(0, 0, 3, 2, 0, o.P, o.n, o.S, o.C); },
       {{-3, -2}, {3, -2}, {3, 2}, {-3, 2}}},
      {"star: outer tip first, at angle 0",
       [](TOut& o) { SD().NSideStarToPolygon(0, 0, 1, 2, 2, 0, false, o.P, o.n, o.S, o.C); },
       {{2, 0}, {0, 1}, {-2, 0}, {0, -1}}},
      {"mirrored triangle", [](TOut& o) { SD().NSideShapeToPolygon(1, 0, 1, 3, 0, true, o.P, o.n, o.S, o.C); },
       {{0, 0}, {1.5, std::sqrt(0.75)}, {1.5, -std::sqrt(0.75)}}},
      {"square donut: the bridge from the hole's top-left corner leftwards",
       [](TOut& o) { SD().SqrDonutToPolygon(5, 5, 1, 5, 0, o.P, o.n, o.S, o.C); },
       {{0, 10}, {0, 6}, {4, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {0, 6}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  // Each case is decoded at the default start index. The vertex count must match exactly before
  // the coordinates are compared.
  for (const Case& C : Cases) {
    const TDecoded D = Decode(C.Make);
    ASSERT_EQ(D.P.size(), C.Want.size()) << C.Name;
    for (std::size_t i = 0; i < D.P.size(); ++i) {
      // 1e-12 absorbs only the rounding from sines and cosines, such as sqrt(0.75) in the mirrored
      // triangle.
      EXPECT_NEAR(D.P[i].X, C.Want[i].X, 1e-12) << C.Name << " " << i;
      EXPECT_NEAR(D.P[i].Y, C.Want[i].Y, 1e-12) << C.Name << " " << i;
    }
  }
}

// Each inset shape with an inset of 0, at 30 degrees and start index 9, must come out as exactly
// the 4 vertices of the plain rectangle, in the same order.
TEST(M2dShapeDecoderPads, ZeroInsetsGiveThePlainRectangleFromTheStartIndex) {
  // The reference rectangle, decoded at the same start index 9 so the compared points line up.
  const TDecoded Plain = Decode([](TOut& o) { SD().SqrRectToPolygon(2, -1, 3, 2, 30, o.P, o.n, o.S, o.C); }, 9);
  ASSERT_EQ(Plain.Count, 4);
  TMake ZeroInset[] = {
      [](TOut& o) { SD().RndRectToPolygon(2, -1, 3, 2, 0, 30, o.P, o.n, nullptr, All, o.S, o.C); },
      [](TOut& o) { SD().ChamfRectToPolygon(2, -1, 3, 2, 0, 30, o.P, o.n, nullptr, All, o.S, o.C); },
      [](TOut& o) { SD().HoriHexagonToPolygon(2, -1, 3, 2, 0, 30, o.P, o.n, nullptr, All, o.S, o.C); },
      [](TOut& o) { SD().VertHexagonToPolygon(2, -1, 3, 2, 0, 30, o.P, o.n, nullptr, All, o.S, o.C); },
  };
  for (std::size_t k = 0; k < std::size(ZeroInset); ++k) {
    // Decoded at index 9, like the reference, with the guard checked for writes outside the room.
    const TDecoded D = Decode(ZeroInset[k], 9);
    EXPECT_TRUE(D.GuardIntact) << k;
    ASSERT_EQ(D.Count, 4) << k;
    // Vertices are matched by position, so a different starting corner fails even when the outline
    // is the same.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Dist(D.P[std::size_t(i)], Plain.P[std::size_t(i)]), 0, 1e-12) << k;
  }
}

// Every case must leave a count of zero and write nothing outside the room. Degenerate sizes and
// non-finite inputs are treated alike.
TEST(M2dShapeDecoderPads, InvalidSizesAndNonFiniteArgumentsGiveNothing) {
  const std::pair<std::string, TMake> Cases[] = {
      {"rectangle of no width", [](TOut& o) { SD().SqrRectToPolygon(0, 0, 0, 2, 0, o.P, o.n, o.S, o.C); }},
      {"negative corner", [](TOut& o) { SD().RndRectToPolygon(0, 0, 3, 2, -1, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"chamfer above the half height",
       [](TOut& o) { SD().ChamfRectToPolygon(0, 0, 3, 2, 2.5, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"hexagon inset above the half width",
       [](TOut& o) { SD().HoriHexagonToPolygon(0, 0, 1, 2, 1.5, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"flat triangle", [](TOut& o) { SD().TriangleToPolygon(0, 0, 4, 0, o.P, o.n, o.C); }},
      {"diamond of negative size", [](TOut& o) { SD().DiamondToPolygon(0, 0, -3, 2, 0, o.P, o.n, o.S, o.C); }},
      {"oval of no height", [](TOut& o) { SD().OvalToPolygon(0, 0, 3, 0, 0, o.P, o.n, o.S, o.C); }},
      {"ellipse of no height", [](TOut& o) { SD().EllipseToPolygon(0, 0, 3, 0, 0, o.P, o.n, o.S, o.C); }},
      {"pie of no radius", [](TOut& o) { SD().PieToPolygon(0, 0, 0, 0, 90, o.P, o.S, o.n, o.C); }},
      {"aperture of negative height", [](TOut& o) { SD().RectLineToPolygon(0, 0, 1, 1, 2, -1, o.P, o.n, o.S, o.C); }},
      {"round stroke of no width", [](TOut& o) { SD().RndLineToPolygon(0, 0, 1, 1, 0, o.P, o.n, nullptr, o.S, o.C); }},
      {"polygon of no radius", [](TOut& o) { SD().NSideShapeToPolygon(0, 0, 0, 6, 0, false, o.P, o.n, o.S, o.C); }},
      {"donut frame wider than the rectangle",
       [](TOut& o) { SD().RectDonutToPolygon(0, 0, 3, 2, 2.5, 0, o.P, o.n, o.S, o.C); }},
      {"circle donut turned inside out", [](TOut& o) { SD().CircleDonutToPolygon(0, 0, 2, 1, o.P, o.n, o.C); }},
      {"round hole as wide as the square", [](TOut& o) { SD().SqrRndDonutToPolygon(0, 0, 2, 2, 0, o.P, o.n, o.C); }},
      {"oval donut frame above the smaller radius",
       [](TOut& o) { SD().OvalDonutToPolygon(0, 0, 3, 1, 1.5, o.P, o.n, o.C); }},
      {"arc stroke of no width",
       [](TOut& o) {
         // A width of 0 on an otherwise valid quarter arc.
         SD().RndArcToPolygon({0, 0}, {1, 0}, {0, 1}, oCCW, 0, o.P, o.S, o.n, nullptr, nullptr, nullptr, o.C);
       }},
      {"NaN centre", [](TOut& o) { SD().RndRectToPolygon(NaN, 0, 3, 2, 1, 0, o.P, o.n, nullptr, All, o.S, o.C); }},
      {"NaN angle", [](TOut& o) { SD().SqrRectToPolygon(0, 0, 3, 2, NaN, o.P, o.n, o.S, o.C); }},
      {"infinite stroke end",
       [](TOut& o) { SD().SqrLineToPolygon_NoExtend(0, 0, INFINITY, 0, 1, o.P, o.n, o.S, o.C); }},
      {"NaN expand vector",
       [](TOut& o) {
         // The vector is passed by address, so its NaN reaches the decoder through the pointer
         // argument rather than a plain value.
         const TFPoint V{NaN, 0};
         SD().SqrArcToPolygon({0, 0}, {1, 0}, {0, 1}, oCCW, 0.2, o.P, o.S, o.n, &V, nullptr, nullptr, o.C);
       }},
      {"a start index beyond the array", [](TOut& o) { SD().SqrRectToPolygon(0, 0, 3, 2, 0, o.P, o.n, o.C, o.C); }},
  };
  // Each case decoded at the defaults. A zero count and an intact guard are the whole requirement.
  for (const auto& [Name, Make] : Cases) {
    const TDecoded D = Decode(Make);
    EXPECT_EQ(D.Count, 0) << Name;
    EXPECT_TRUE(D.GuardIntact) << Name;
  }
}

// Checks geometry instead of counts: the round stroke must be the stadium around its segment,
// whatever its direction.
TEST(M2dShapeDecoderPads, RoundStrokeIsTheRoundedRectangleAlongItsDirection) {
  // A stroke from (1, 1) to (1 + 4 cos 30, 1 + 4 sin 30) of width 2: the stadium turned by 30 degrees.
  const double a = Pi / 6;
  // E lies 4 units from S at 30 degrees, so the segment's squared length is 16.
  const TFPoint S{1, 1}, E{1 + 4 * std::cos(a), 1 + 4 * std::sin(a)};
  const TDecoded Stroke =
      Decode([&](TOut& o) { SD().RndLineToPolygon(S.X, S.Y, E.X, E.Y, 2, o.P, o.n, nullptr, o.S, o.C); });
  // 288 matches the 4 * 72 of the radius-1 rounded rectangle in StepOfZeroNegativeOrNaNIsIgnored,
  // since a stroke of width 2 has radius 1.
  ASSERT_EQ(Stroke.Count, 288);
  for (const TFPoint& P : Stroke.P) {
    // Every vertex lies on the stroke's border: at distance 1 from the segment S-E.
    const double t = std::clamp(((P.X - S.X) * (E.X - S.X) + (P.Y - S.Y) * (E.Y - S.Y)) / 16, 0.0, 1.0);
    // t is the projection of P onto S-E divided by the squared length 16, clamped to the segment.
    // The distance to that nearest point must equal the half width 1.
    EXPECT_NEAR(Dist(P, {S.X + t * (E.X - S.X), S.Y + t * (E.Y - S.Y)}), 1, 1e-9);
  }
}

// ---------------------------------------------------------------------------------------------
// Faults mended

TEST(M2dShapeDecoderPads, FlatEllipseEndsAndStaysWithinItsBox) {
  // Points closer than 1e-8 are skipped; the sampling height must grow on every step even then,
  // or a flat ellipse never reaches its top. Far from the origin y + dy can even round to y.
  for (const TFPoint& C : {TFPoint{5, 5}, TFPoint{3, 1e9}}) {
    // A half height of 2e-8 sits close to the 1e-8 skip distance. The centre at y = 1e9 makes
    // small y steps round away.
    const TDecoded D = Decode([&](TOut& o) { SD().EllipseToPolygon(C.X, C.Y, 1, 2e-8, 0, o.P, o.n, o.S, o.C); });
    // More than 4 vertices shows the outline got past its corners, and fewer than 2000 shows it
    // ended.
    ASSERT_GT(D.Count, 4) << C.Y;
    EXPECT_LT(D.Count, 2000) << C.Y;
    const TBox E = Extent(D.P);
    // The left and right ends must reach the full radius 1 on either side of the centre.
    EXPECT_NEAR(E.L, C.X - 1, 1e-6) << C.Y;
    EXPECT_NEAR(E.R, C.X + 1, 1e-6) << C.Y;
    // The top and bottom may exceed the 2e-8 half height by at most 1e-7, so the outline stays
    // within its flat box.
    EXPECT_LE(E.T, C.Y + 2e-8 + 1e-7) << C.Y;
    EXPECT_GE(E.B, C.Y - 2e-8 - 1e-7) << C.Y;
  }
}

TEST(M2dShapeDecoderPads, OvalTurnedByAHugeAngleReducesItInOneStep) {
  // Standing ovals add 90 degrees and reduce the angle below 360: by a remainder, not by repeated
  // subtraction, which cannot change 1e300 and never ended.
  const double Rot = 1e300;
  // 1e300 plus 90 is still 1e300 in double, so the angle can only be reduced by a remainder.
  const TDecoded Standing = Decode([&](TOut& o) { SD().OvalToPolygon(2, -1, 1, 3, Rot, o.P, o.n, o.S, o.C); });
  const TDecoded Lying =
      Decode([&](TOut& o) { SD().OvalToPolygon(2, -1, 3, 1, std::fmod(Rot + 90, 360.0), o.P, o.n, o.S, o.C); });
  ASSERT_EQ(Standing.Count, 288);
  ASSERT_EQ(Lying.Count, 288);
  for (std::size_t i = 0; i < Lying.P.size(); ++i) EXPECT_NEAR(Dist(Standing.P[i], Lying.P[i]), 0, 1e-12) << i;
  // Half sizes 1 and 3 give a 4 by 2 rectangle between two half circles of radius 1: 8 + Pi.
  EXPECT_NEAR(std::fabs(SignedArea(Standing.P)), 8 + Pi, (2 * Pi + 8) * H / 4);
}

TEST(M2dShapeDecoderPads, OvalAsWideAsHighNeverFoldsOverItsCentreLine) {
  // The first point past the quarter belongs to the run only while it stays right of the centre:
  // an oval of equal radii is the circle, not a circle with a crossed top and bottom.
  const TDecoded Oval = Decode([](TOut& o) { SD().OvalToPolygon(0, 0, 1, 1, 0, o.P, o.n, o.S, o.C); });
  // 284 is the count of the circle rows in the table, so the equal-radii oval takes the circle's
  // path.
  ASSERT_EQ(Oval.Count, 284);
  // The polygon manager checks a copy of the vertices for crossings, which a fold at the top or
  // bottom would create.
  EXPECT_FALSE(M2dPolygonManager->IsPolygonSelfIntersected(TDynFPoints(Oval.P.begin(), Oval.P.end())));
}

TEST(M2dShapeDecoderPads, PolygonsAndStarsOfNoSidesSetTheCountToZero) {
  // Zero, negative, and the most negative int32, whose negation does not fit in an int32.
  for (int32_t Sides : {0, -3, std::numeric_limits<int32_t>::min()}) {
    const TDecoded Shape =
        Decode([&](TOut& o) { SD().NSideShapeToPolygon(0, 0, 1, Sides, 0, false, o.P, o.n, o.S, o.C); });
    EXPECT_EQ(Shape.Count, 0) << Sides;
    EXPECT_TRUE(Shape.GuardIntact) << Sides;
    const TDecoded Star =
        Decode([&](TOut& o) { SD().NSideStarToPolygon(0, 0, 1, 2, Sides, 0, false, o.P, o.n, o.S, o.C); });
    EXPECT_EQ(Star.Count, 0) << Sides;
    EXPECT_TRUE(Star.GuardIntact) << Sides;
  }
  // More sides than the array holds: nothing rather than an overrun.
  const TDecoded Big =
      Decode([](TOut& o) { SD().NSideStarToPolygon(0, 0, 1, 2, 1 << 30, 0, false, o.P, o.n, o.S, o.C); });
  EXPECT_EQ(Big.Count, 0);
  EXPECT_TRUE(Big.GuardIntact);
}

TEST(M2dShapeDecoderPads, ApertureOfNoWidthSetsTheCountToZero) {
  // 1e-9 is treated like zero here, and -0.0 must not pass a sign test that 0.0 fails.
  for (double W : {0.0, 1e-9, -0.0}) {
    const TDecoded D = Decode([&](TOut& o) { SD().RectLineToPolygon(0, 0, 10, 5, W, 2, o.P, o.n, o.S, o.C); });
    EXPECT_EQ(D.Count, 0) << W;
    EXPECT_TRUE(D.GuardIntact) << W;
  }
}

// The start and end angles are in degrees, and the sweep is measured counter-clockwise from the
// start.
TEST(M2dShapeDecoderPads, PieSweepsRunCounterClockwiseFromStartToEnd) {
  // The pie's last vertex is the end angle's point, and its area follows the counter-clockwise
  // sweep from start to end, whichever of the two is the larger number.
  struct Case {
    // SweepDeg is the expected counter-clockwise sweep. For example, {90, 0} sweeps 270 degrees,
    // giving an area of Pi * 270 / 360 = 0.75 Pi on the unit circle.
    double From, To, SweepDeg;
  } Cases[] = {{0, 90, 90}, {90, 0, 270}, {-90, 0, 90}, {0, -90, 270}, {350, 10, 20}, {10, 350, 340},
               {-720, -630, 90}, {45, 45 + 3 * 360, 360}, {1e6, 1e6 + 30, 30}};
  for (const Case& C : Cases) {
    const TDecoded D = Decode([&](TOut& o) { SD().PieToPolygon(0, 0, 1, C.From, C.To, o.P, o.S, o.n, o.C); });
    ASSERT_GT(D.Count, 2) << C.From << ".." << C.To;
    const double To = C.To * Pi / 180;
    // The end point is computed from the unreduced To, which the cosine and sine handle without
    // wrapping.
    EXPECT_NEAR(Dist(D.P.back(), {std::cos(To), std::sin(To)}), 0, 1e-9) << C.From << ".." << C.To;
    const double Area = SignedArea(D.P);
    // The signed area must be positive: counter-clockwise for every case, whichever angle is the
    // larger number.
    EXPECT_GT(Area, 0) << C.From << ".." << C.To;
    EXPECT_NEAR(Area, Pi * C.SweepDeg / 360, 2 * Pi * H / 4) << C.From << ".." << C.To;
  }
}

// The setter clamps values of zero and below to 3. Later lines write the field directly to test
// the tessellations' own floor.
TEST(M2dShapeDecoderPads, MinimumSegmentCountOfZeroOrLessIsThree) {
  TM2dShapeDecoder& D = SD();
  // Saved so the shared decoder can be restored at the end. No assertion sits before the restore,
  // so it is always reached.
  const int32_t Saved = D.MinCircleSegmentCount();
  for (int32_t Count : {0, -1, -8}) {
    D.SetMinCircleSegmentCount(Count);
    EXPECT_EQ(D.MinCircleSegmentCount(), 3) << Count;
  }
  // Written straight into the field, the tessellations still use 3 (and end).
  D.FMinCircleSegmentCount = -5;
  // A radius of 0.0001 makes the chord rule ask for very few segments, so the floor decides: 2 Pi
  // / 3.
  EXPECT_DOUBLE_EQ(D.AngularStep(0.0001), 2 * Pi / 3);
  const TDecoded Pie = Decode([](TOut& o) { SD().PieToPolygon(0, 0, 0.0001, 0, 360, o.P, o.S, o.n, o.C); });
  // Three segments over the whole turn give the centre, three arc points and the end: 5.
  EXPECT_EQ(Pie.Count, 5);  // the centre, three arc points and the end
  D.SetMinCircleSegmentCount(Saved);
}

TEST(M2dShapeDecoderPads, StepOfZeroNegativeOrNaNIsIgnored) {
  // Decodes a 3 by 2 rectangle with corner radius 1 at the origin, passing the given step pointer
  // (or nullptr).
  auto Corners = [](const double* pDTheta) {
    return Decode([=](TOut& o) { SD().RndRectToPolygon(0, 0, 3, 2, 1, 0, o.P, o.n, pDTheta, All, o.S, o.C); });
  };
  // With nullptr the decoder picks its own step: 72 points per corner.
  const TDecoded Own = Corners(nullptr);
  ASSERT_EQ(Own.Count, 4 * 72);
  // Each bad step must reproduce the nullptr outline exactly, point for point, as if no step were
  // given.
  for (double Bad : {0.0, -0.1, NaN, -double(INFINITY)}) {
    const TDecoded D = Corners(&Bad);
    ASSERT_EQ(D.Count, Own.Count) << Bad;
    for (std::size_t i = 0; i < D.P.size(); ++i) EXPECT_EQ(Dist(D.P[i], Own.P[i]), 0) << Bad << " " << i;
  }
  // A usable step is honoured (bounded by the minimum segment count), also by the round stroke.
  const double Coarse = Pi / 8;
  // A step of Pi / 8 splits a quarter turn into 4, giving 5 points per corner.
  EXPECT_EQ(Corners(&Coarse).Count, 4 * 5);  // 0, 22.5, 45, 67.5 degrees and the top
  const double Huge = 100;
  // A step of 100 is capped at 2 Pi / 8, so each quarter gets 0, 45 and 90 degrees: 3 points.
  EXPECT_EQ(Corners(&Huge).Count, 4 * 3);  // 2 pi / 8 at most: 0, 45 degrees and the top
  // The round stroke of width 2 has two half-circle ends, so the same step gives 4 quarters of 5
  // points: 20.
  const TDecoded Stroke = Decode([&](TOut& o) { SD().RndLineToPolygon(0, 0, 5, 0, 2, o.P, o.n, &Coarse, o.S, o.C); });
  EXPECT_EQ(Stroke.Count, 4 * 5);
}
