// Questions about geometry that change nothing: tolerant equality and emptiness, orientation and
// point predicates, inside tests, rectangle overlap, extents, centres, lengths, counts and small
// statistics over a list of numbers.
//
// Conventions: "equal" without a tolerance argument is IsEqual_Float (tolerance M2dEpsilon).
// Where a TFRect is read or written, the operation says which Y form: "larger Y in Top" or
// "smaller Y in Top". Minimum and maximum searches keep the first of equal candidates.
// Null lists and pointers give the not-found result (false, 0, the zero rectangle) and never
// raise.
#pragma once

#include "Math2dLib/M2dGVariable.h"
#include "Runtime/OneInstance.h"

#include <cstdint>

class TAbstractM2dQueryer : public TOneInstance<TAbstractM2dQueryer> {
public:
  // Declared for derived queryers and implemented by none: calling one raises EAbstractError.
  virtual void M2dQueryerProc(int32_t x);
  virtual LongBool M2dQueryerFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractM2dQueryer>;
  TAbstractM2dQueryer() = default;
};

class TM2dQueryer : public TAbstractM2dQueryer {
public:
  static TM2dQueryer* Create() { return CreateInstance<TM2dQueryer>(); }

  int32_t mM2dQueryer = 0;          // kept for callers; read by nothing here
  double FIntersectedTol_Inch = 0;  // the intersection tolerance in inch ...
  double FIntersectedTol = 0;       // ... and in the working unit; no query reads them yet
  // Stores frValue and its conversion from inch into M2dValueUnit.
  void SetIntersectedTol_Inch(double frValue);

  // ---- tolerant comparisons and emptiness -------------------------------------------------

  // Val1 equal to Val2, or Val2 - Val1 (as a Double) within [-M2dEpsilon, M2dEpsilon]; a NaN is
  // never equal to anything.
  bool IsEqual_Float(double Val1, double Val2) const;
  // The same with tolerance |epsilon|.
  bool IsEqual_Float01(double Val1, double Val2, double epsilon) const;
  // A - B > M2dEpsilon / > |epsilon|.
  bool IsBigger_AthanB_Float(double A, double B) const;
  bool IsBigger_AthanB_Float01(double A, double B, double epsilon) const;
  // Both coordinates equal.
  bool IsEqual_TFPoint(const TFPoint& xy1, const TFPoint& xy2) const;
  bool IsEqual_TFPoint1(double x1, double y1, double x2, double y2) const;
  // |dx| <= epsion and |dy| <= epsion (epsion as given: a negative one never matches).
  bool IsEqual_TFPoint0(const TFPoint& xy1, const TFPoint& xy2, double epsion) const;
  bool IsEqual_TFPoint2(double x1, double y1, double x2, double y2, double epsion) const;
  // Integer points: exactly equal / both differences within epsion.
  bool IsEqual_TPoint(const TPoint& xy1, const TPoint& xy2) const;
  bool IsEqual_TPoint0(const TPoint& xy1, const TPoint& xy2, int32_t epsion) const;
  // All four values equal.
  bool IsEqual_TFRect(const TFRect& aRect, const TFRect& bRect) const;
  // Start points equal and end points equal (widths ignored).
  bool IsEqual_TFLine(const TFLine& line1, const TFLine& line2) const;
  // Rotation equal, mirror flags equal as Booleans, shifts equal (datums ignored).
  bool IsEqual_TStepRepeat(const TStepRepeat& stpRpt1, const TStepRepeat& stpRpt2) const;
  // Width or height equal to 0 within aEpsilon, or Right < Left, or Top < Bottom (larger Y in Top).
  bool IsEmpty_TFRect(const TFRect& aRect, double aEpsilon = M2dEpsilon) const;
  bool IsEmpty_TDynFPoints(const TDynFPoints& aPts) const;
  bool IsEmpty_TDynEditStepRepeats(const TDynEditStepRepeats& aEdStpRpts) const;
  // No rotation, not mirrored, no shift.
  bool IsEmpty_TStepRepeat(const TStepRepeat& aStpRpt) const;
  // No objects, and no children or only empty ones (recursively).
  bool IsEmpty_TQuadTreeNode(const TQuadTreeNode& aNode) const;
  // Does the tail line's end meet the head line's start? False when either is null or both are
  // the same item; otherwise tailPoint and headPoint receive the two points.
  bool IsTailHeadConnected_TFLine(const TFLine* laTail, const TFLine* laHead, TFPoint& tailPoint,
                                  TFPoint& headPoint) const;
  // The same for line-and-arc items: a laPts item ends at its last used point and starts at its
  // first; an arc at laArcEXY / laArcSXY. A laPts item with laPtNum outside 1..3 gives false.
  bool IsTailHeadConnected_TFLineArc(const TFLineArc* laTail, const TFLineArc* laHead, TFPoint& tailPoint,
                                     TFPoint& headPoint) const;

  // ---- point predicates and orientation ---------------------------------------------------

  // oCW when ux*vy - uy*vx <= 0 (collinear counts as clockwise), else oCCW.
  TRotateOrient Orientation1(double ux, double uy, double vx, double vy) const;
  // Orientation1(S - C, E - C).
  TRotateOrient Orientation2(const TFPoint& cXY, const TFPoint& sXY, const TFPoint& eXY) const;
  TRotateOrient Orientation2(double cX, double cY, double sX, double sY, double eX, double eY) const;
  // ux*vy equal to uy*vx.
  bool IsParallel(double ux, double uy, double vx, double vy) const;
  // ux*vx equal to -uy*vy (dot product 0 within M2dEpsilon).
  bool IsPerpendicular(double ux, double uy, double vx, double vy) const;
  // (y2 - y1)(x3 - x1) equal to (x2 - x1)(y3 - y1) within aEpsilon.
  bool IsCollinear(double x1, double y1, double x2, double y2, double x3, double y3,
                   double aEpsilon = M2dEpsilon) const;
  // |A - S| + |A - E| equal to |S - E| within aEpsilon.
  bool PointOnSegment(double aX, double aY, double sX, double sY, double eX, double eY,
                      double aEpsilon = M2dEpsilon) const;
  // The distance from A to the segment S-E equal to 0 within aEpsilon.
  bool PointOnLine(double aX, double aY, double sX, double sY, double eX, double eY,
                   double aEpsilon = M2dEpsilon) const;
  // Squared distance <= Radius^2; pDist receives the squared distance.
  bool PointInCircle(double Px, double Py, double Cx, double Cy, double Radius, double* pDist = nullptr) const;
  // Radius^2 equal to the squared distance within aEpsilon; pDist as above.
  bool PointOnCircle(double Px, double Py, double Cx, double Cy, double Radius, double* pDist = nullptr,
                     double aEpsilon = M2dEpsilon) const;

  // ---- inside tests (bounds inclusive) ----------------------------------------------------

  // Left <= x <= Right and Bottom <= y <= Top (with the flag) or Top <= y <= Bottom (without).
  bool InSideTFRect0(double aX, double aY, const TFRect& aRect, bool blTopBigThanBottom) const;
  // InSideTFRect0 with the larger Y in Top.
  bool InSideTFRect(const TFPoint& aXY, const TFRect& aRect) const;
  // innRect within outRect, both in the form the flag names.
  bool InSideTFRect01(const TFRect& innRect, const TFRect& outRect, bool blTopBigThanBottom) const;
  // Integer rectangles, smaller Y in Top.
  bool InSideTRect(const TPoint& aXY, const TRect& aRect) const;
  bool InSideTRect(const TFPoint& aXY, const TRect& aRect) const;
  bool InSideTRect01(const TRect& innRect, const TRect& outRect) const;
  bool InSide_Circle(const TFPoint& aXY, const TFPoint& aCXY, double aRad) const;
  // Distance from the point to the segment <= aRad.
  bool Inside_ThickLine(const TFPoint& aXY, const TFPoint& aSXY, const TFPoint& aEXY, double aRad) const;
  // By the shape's type: a point or a line within aTol of the point; a circle holding it; a
  // rectangle whose stored extent (read in either Y form) holds it; a polygon holding it (its
  // points, the polygon manager's test); other types answer false.
  bool InSide_TEditShape(const TFPoint& aXY, const TEditShape& aEdShp, double aTol) const;
  // The polygon manager's point-in-polygon test (half-open: left and bottom edges inside); the
  // list forms need more than two points.
  bool InSide_Polygon(const TFPoint& aXY, const TDynFPoints& aPolygon) const;
  bool InSide_Polygon_PVecPoint(const TFPoint& aXY, PVecPoint aHead, PVecPoint aTail) const;
  bool InSide_Polygon_TFPointList(const TFPoint& aXY, const TList* aPtLst) const;
  bool InSide_Polygon_TPointList(const TPoint& aXY, const TList* aPtLst) const;

  // ---- rectangle overlap ------------------------------------------------------------------

  // The two rectangles, each widened by aTol on every side, overlap or touch (both in the form
  // bTopSmallThenBottom names); pAndRect receives the widened intersection when they do.
  bool IntersectedOrInSide_TFRect(const TFRect& aRect, const TFRect& bRect, TFRect* pAndRect = nullptr,
                                  double aTol = 0, bool bTopSmallThenBottom = false) const;
  // Integer rectangles, smaller Y in Top: overlap or touch; pAndRect receives the intersection.
  bool IntersectedOrInSide_TRect(const TRect& aRect, const TRect& bRect, TRect* pAndRect = nullptr) const;
  // The same after widening both by aTol (saturating at the 32-bit range).
  bool IntersectedOrInSide_TRectA(const TRect& aRect, const TRect& bRect, TRect* pAndRect, int32_t aTol) const;
  // IntersectedOrInSide_TFRect, then by mode: with itmIntersected and itmInside, any overlap; with
  // itmInside alone, the smaller rectangle (both widened) lies within the larger; with
  // itmIntersected alone, it does not; with neither, false. The larger is bRect when it is at
  // least as wide and as tall as aRect.
  bool IntersectedOrInSide_TFRectA(const TFRect& aRect, const TFRect& bRect, TFRect* pAndRect, double aTol,
                                   bool bTopSmallThenBottom, TShapeInterctModes atIntersectModes) const;
  // The circle's bounding square (larger Y in Top) overlaps aRect (larger Y in Top), and the centres
  // lie less than the radius plus half the rectangle's diagonal apart. The integer form reads the
  // rectangle with the smaller Y in Top and halves its centre toward zero.
  bool IntersectedOrInside_TFRect_Circle(const TFRect& aRect, const TFPoint& aCirXY, double aCirRad) const;
  bool IntersectedOrInside_TRect_Circle(const TRect& aRect, const TPoint& aCirXY, int32_t aCirRad) const;
  // At least three vertices, the polygon's extent (pPolygonMinMax, or computed) overlaps the
  // rectangle and one vertex at least lies in it. TFRect: larger Y in Top; TRect: smaller.
  bool IntersectedOrInside_TFRect_Polygon(const TFRect& aRect, const TDynFPoints& aPolygon,
                                          const TFRect* pPolygonMinMax = nullptr) const;
  bool IntersectedOrInside_TRect_Polygon(const TRect& aRect, const TDynPoints& aPolygon,
                                         const TRect* pPolygonMinMax = nullptr) const;
  // aRect (larger Y in Top) widened by expandTol against the shape: a circle by the circle test, a
  // polygon by the polygon test with the shape's extent, any other shape by its extent (read in
  // either Y form).
  bool IntersectedOrInside_TEditShape(const TFRect& aRect, const TEditShape& bEditShp, double expandTol) const;
  // andRect receives the intersection when the two overlap (tolerance 0); true when they do.
  bool Get_AndTFRect(const TFRect& aRect, const TFRect& bRect, TFRect& andRect, bool bTopSmallThenBottom) const;
  // The union (smaller Left and Bottom, larger Right and Top); true when Left < Right and
  // Bottom < Top.
  bool Get_OrTFRect(const TFRect& aRect, const TFRect& bRect, TFRect& orRect) const;

  // ---- intersections ----------------------------------------------------------------------

  // Segment A (x1, y1)-(x2, y2) against segment B (x3, y3)-(x4, y4), coordinates compared within
  // aEpsilon. The meeting point goes to (xc, yc) (2147483647.0 for none) and its kind to *pMode:
  // lTouch where an end of one lies on the other, lIntersection where they cross, lOverlap where
  // collinear segments share a stretch (the point is the first end found on the other segment).
  // A segment that is a single point meets nothing.
  bool Intersected_Line(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                        double& xc, double& yc, PLineIntersectionMode pMode = nullptr,
                        double aEpsilon = M2dEpsilon) const;
  // The crossing of the two infinite lines through the segments; false for parallel lines or a
  // segment that is a single point (within aEpsilon). pResult is not written.
  bool Intersected_ExtendLine(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                              double& xc, double& yc, PLinesResult pResult = nullptr,
                              double aEpsilon = M2dEpsilon) const;
  // (rad1 - rad2)^2 <= d^2 <= (rad1 + rad2)^2, d the centre distance.
  bool Intersected_Circle(double cx1, double cy1, double rad1, double cx2, double cy2, double rad2) const;
  // The same, false for concentric circles (within aEpsilon); the two meeting points (equal where
  // the circles touch).
  bool Intersected_Circle01(double cx1, double cy1, double rad1, double cx2, double cy2, double rad2, double& aX1,
                            double& aY1, double& aX2, double& aY2, double aEpsilon = M2dEpsilon) const;
  // The points where the segment meets the circle, in order from its start: aIntersectCount (0, 1
  // or 2) of them in (aX1, aY1), (aX2, aY2). A segment tangent within aEpsilon gives its touch point.
  bool Intersected_LineCircle(double Cx, double Cy, double rad, double sX, double sY, double eX, double eY,
                              int32_t& aIntersectCount, double& aX1, double& aY1, double& aX2, double& aY2,
                              double aEpsilon = M2dEpsilon) const;
  // True when the segment's infinite line meets the circle (false for a segment of no length).
  // With both outputs given, the entry point goes to *pXY1 and the exit point to *pXY2, each only
  // when it lies on the segment.
  bool Intersected_LineCircle01(const TFPoint& cXY, double aRad, const TFPoint& sXY, const TFPoint& eXY,
                                TFPoint* pXY1 = nullptr, TFPoint* pXY2 = nullptr) const;
  // The segment against the arc flattened by the shape decoder, chord by chord from the arc's start
  // (its end with blArcBackward): each meeting (Intersected_Line with aEpsilon, any mode) counts,
  // the first in aXY1 and the second in aXY2, but a meeting at the same point as the one before
  // (a crossing on the vertex two chords share) counts once. The walk stops after the first
  // meeting with blExitOnGetOneIntersectPoint, after the second in any case. aXY1 and aXY2 start
  // as the segment's ends, the count as 0; true when the count is above 0.
  bool Intersected_LineArc(const TFPoint& lnSXY, const TFPoint& lnEXY, const TFPoint& arcSXY, const TFPoint& arcEXY,
                           const TFPoint& arcCXY, TRotateOrient arcOrnt, int32_t& aIntersectCount, TFPoint& aXY1,
                           TFPoint& aXY2, bool blArcBackward = false, bool blExitOnGetOneIntersectPoint = false,
                           double aEpsilon = M2dEpsilon) const;
  // The segment with thickness aLnThickness against the rectangle centred on rectCXY with half
  // sizes rectRadX, rectRadY (Connected_ThickLine2Polygon).
  bool Intersected_LineRect(const TFPoint& lnSXY, const TFPoint& lnEXY, const TFPoint& rectCXY, double rectRadX,
                            double rectRadY, double aLnThickness) const;
  // Two arcs: not yet computed; reports no meeting point for any input (count 0, false).
  bool Intersected_TwoArcs(const TFPoint& aSXY, const TFPoint& aEXY, const TFPoint& aCXY, TRotateOrient aOrnt,
                           const TFPoint& bSXY, const TFPoint& bEXY, const TFPoint& bCXY, TRotateOrient bOrnt,
                           int32_t& aIntersectCount, TFPoint& aXY1, TFPoint& aXY2) const;

  // ---- connection tests (do two drawn shapes touch) ---------------------------------------

  // The segments lie less than (aThickness + bThickness) / 2 apart.
  bool Connected_ThickTwoLines(const TFPoint& aSXY, const TFPoint& aEXY, double aThickness, const TFPoint& bSXY,
                               const TFPoint& bEXY, double bThickness) const;
  // The centre lies less than aThickness / 2 + aRad from the segment.
  bool Connected_ThickLine2Circle(const TFPoint& sXY, const TFPoint& eXY, double aThickness, const TFPoint& cXY,
                                  double aRad) const;
  // A thick segment against a thick arc: the segment must reach the ring between
  // max(0, R - ha - hl) and R + ha + hl, and its direction must fall within the arc's sweep as
  // seen from its nearer end (or, when both ends lie beyond the ring, from the centre). A segment
  // end on an arc end, or a nearest point on the centre, counts as connected.
  bool Connected_ThickLine2Arc(const TFPoint& sXY, const TFPoint& eXY, double aThickness, const TFPoint& arcSXY,
                               const TFPoint& arcEXY, const TFPoint& arcCXY, TRotateOrient arcOrient,
                               double arcThickness, double aEpsilon = M2dEpsilon) const;
  // A thick segment against a polygon (at least three vertices, the closing edge implied): false
  // when the two extents, each widened by aThickness/2, miss; true when an end of the segment lies
  // inside the polygon or the segment meets an edge whose widened extent meets the segment's.
  // The thickness only widens the quick rejection. pPolygonMinMax: larger Y in Top; aEpsilon is
  // not used.
  bool Connected_ThickLine2Polygon(const TFPoint& sXY, const TFPoint& eXY, double aThickness,
                                   const TDynFPoints& aPolygon, const TFRect* pPolygonMinMax = nullptr,
                                   double aEpsilon = M2dEpsilon) const;
  // Two thick arcs: not yet computed; reports no connection for any input.
  bool Connected_ThickTwoArcs(const TFPoint& aSXY, const TFPoint& aEXY, const TFPoint& aCXY, TRotateOrient aOrnt,
                              double aThickness, const TFPoint& bSXY, const TFPoint& bEXY, const TFPoint& bCXY,
                              TRotateOrient bOrnt, double bThickness) const;

  // ---- clearances -------------------------------------------------------------------------
  // The free space between the outer edges of two shapes (negative where they overlap), and the
  // two facing points: *pXYa on the first shape's edge, *pXYb on the second's. A shape with
  // nothing to measure gives 2147483647.0. Polygons and polylines are left unchanged; a polygon
  // lying around a circle is not treated specially (the distance to its nearest edge).

  double Space_CircleToCircle(const TFPoint& aCXY, double aRad, const TFPoint& bCXY, double bRad,
                              TFPoint* pXYa = nullptr, TFPoint* pXYb = nullptr) const;
  double Space_CircleToThickLine(const TFPoint& aCXY, double aRad, const TFPoint& lnSXY, const TFPoint& lnEXY,
                                 double lnW, TFPoint* pXYa = nullptr, TFPoint* pXYb = nullptr) const;
  double Space_ThickLineToThickLine(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW, const TFPoint& blnSXY,
                                    const TFPoint& blnEXY, double blnW, TFPoint* pXYa = nullptr,
                                    TFPoint* pXYb = nullptr) const;
  // The rectangle is centred on rectCXY with half sizes rectRadX, rectRadY; the line form turns it
  // by rectDeg degrees counter-clockwise about its centre.
  double Space_CircleToRect(const TFPoint& aCXY, double aRad, const TFPoint& rectCXY, double rectRadX,
                            double rectRadY, TFPoint* pXYa = nullptr, TFPoint* pXYb = nullptr) const;
  double Space_ThickLineToRect(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW, const TFPoint& rectCXY,
                               double rectRadX, double rectRadY, double rectDeg, TFPoint* pXYa = nullptr,
                               TFPoint* pXYb = nullptr) const;
  // A closed polygon (at least three vertices; the closing edge is implied) / an open polyline of
  // width polyLineW (at least one vertex; no closing edge). pPolygonMinMax is not needed.
  double Space_CircleToPolygon(const TFPoint& aCXY, double aRad, const TDynFPoints& aPolygon,
                               const TFRect* pPolygonMinMax = nullptr, TFPoint* pXYa = nullptr,
                               TFPoint* pXYb = nullptr) const;
  double Space_CircleToPolyLine(const TFPoint& aCXY, double aRad, const TDynFPoints& aPolyLine, double polyLineW,
                                const TFRect* pPolygonMinMax = nullptr, TFPoint* pXYa = nullptr,
                                TFPoint* pXYb = nullptr) const;
  // The smallest distance between any edge of A and any edge of B (closing edges implied; 0 where
  // edges cross). Either polygon absent or empty: 2147483647.0.
  double Space_PolygonToPolygon_TFPointList(const TList* aPolygon, const TList* bPolygon,
                                            const TFRect* pPolygonAMinMax = nullptr,
                                            const TFRect* pPolygonBMinMax = nullptr, TFPoint* pXYa = nullptr,
                                            TFPoint* pXYb = nullptr) const;
  double Space_PolygonToPolygon(const TDynFPoints& aPolygon, const TDynFPoints& bPolygon,
                                const TFRect* pPolygonAMinMax = nullptr, const TFRect* pPolygonBMinMax = nullptr,
                                TFPoint* pXYa = nullptr, TFPoint* pXYb = nullptr) const;
  // A thick line against a closed polygon's outline (at least three vertices) / a thick polyline.
  double Space_ThickLineToPolygon(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW,
                                  const TDynFPoints& aPolygon, const TFRect* pPolygonMinMax = nullptr,
                                  TFPoint* pXYa = nullptr, TFPoint* pXYb = nullptr) const;
  double Space_ThickLineToPolyLine(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW,
                                   const TDynFPoints& aPolyLine, double polyLineW,
                                   const TFRect* pPolygonMinMax = nullptr, TFPoint* pXYa = nullptr,
                                   TFPoint* pXYb = nullptr) const;

  // ---- closest, nearest and farthest points -----------------------------------------------

  // The foot of the perpendicular from P on the infinite line (x1, y1)-(x2, y2); a line of no
  // length gives its one point.
  void ClosestPointOnLineFromPoint(double x1, double y1, double x2, double y2, double Px, double Py, double& Nx,
                                   double& Ny) const;
  // The same clamped to the segment (P1 at or before its start, P2 at or after its end).
  void ClosestPointOnSegmentFromPoint(double x1, double y1, double x2, double y2, double Px, double Py, double& Nx,
                                      double& Ny) const;
  // The node of a linked list nearest to / farthest from the segment (first on ties); an empty
  // list gives (0, 0) and false.
  bool GetNearestPointToLine(PVecPoint aPointHead, const TFPoint& aLineSXY, const TFPoint& aLineEXY, double& aX,
                             double& aY) const;
  bool GetFarestPointToLine(PVecPoint aPointHead, const TFPoint& aLineSXY, const TFPoint& aLineEXY, double& aX,
                            double& aY) const;
  // The corner nearer to the point on each axis; ties pick Right and Top.
  TFPoint GetNearRectCornerXY(const TFRect& aRect, const TFPoint& aXY) const;

  // ---- extents ----------------------------------------------------------------------------
  // No points: all outputs 0 and false.

  // The arc's extent: centre +- radius for a full circle (start equal to end), otherwise the end
  // points and every axis extreme the sweep passes, computed exactly; widened by lnW/2 on every
  // side unless lnW is 0. True when the radius is above 0.
  bool GetMinMax_Arc(const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY, TRotateOrient arcOrnt,
                     double lnW, double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) const;

  bool GetMinMax_TDynFPoints(const TDynFPoints& aPts, double& aMinX, double& aMinY, double& aMaxX,
                             double& aMaxY) const;
  // aCount points from aPts.
  bool GetMinMax_TArrayFPoints(const TFPoint* aPts, int32_t aCount, double& aMinX, double& aMinY, double& aMaxX,
                               double& aMaxY) const;
  bool GetTDynPointsMinMax(const TDynPoints& aPts, int32_t& aMinX, int32_t& aMinY, int32_t& aMaxX,
                           int32_t& aMaxY) const;
  // The lines' end points.
  bool GetMinMax_TDynFLines(const TDynFLines& aLines, double& aMinX, double& aMinY, double& aMaxX,
                            double& aMaxY) const;
  // The nodes from aHead to the list's end.
  bool GetMinMax_TVecPoints(PVecPoint aHead, double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) const;
  bool GetTVecPointsMinMax(PVecPoint aHead, double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) const;
  // Larger Y in Top; no points: the zero rectangle and false.
  bool GetMinMax_TDynFPoints1(const TDynFPoints& aPts, TFRect& aMinMax) const;
  bool GetMinMax_TFPointList(const TList* aPtLst, TFRect& aMinMax) const;
  // Integer points, smaller Y in Top.
  bool GetMinMax_TPointList(const TList* aPtLst, TRect& aMinMax) const;
  // The union of the shapes' stored extents, each read in either Y form, written with the smaller
  // Y in Top; an empty list: the zero rectangle and false.
  bool GetMinMax_TEditShapeList(const TList* editShpLst, TFRect& aMinMax) const;
  // The two ends' extent widened by lnW/2 on every side.
  void GetMinMax_Line(const TFPoint& lnSXY, const TFPoint& lnEXY, double lnW, double& aMinX, double& aMinY,
                      double& aMaxX, double& aMaxY) const;

  // ---- lengths, counts, distances and statistics ------------------------------------------

  double Distance(const TFPoint& aXY, const TFPoint& bXY) const;
  double Distance(double x1, double y1, double x2, double y2) const;
  double Distance_TPoint(const TPoint& aXY, const TPoint& bXY) const;
  double DistanceSquare(const TFPoint& aXY, const TFPoint& bXY) const;
  // Exact for any two 32-bit points.
  int64_t DistanceSquare(const TPoint& aXY, const TPoint& bXY) const;
  double DistanceSquare0(double x1, double y1, double x2, double y2) const;
  // toXY - frXY.
  TFPoint Get_Vector(const TFPoint& frXY, const TFPoint& toXY) const;
  // The length of the polyline from index aStID to aEndID; 0 and false when aStID >= aEndID or
  // aStID < 0.
  bool GetLength_TConstFPoints(const TFPoint* aPolylines, int32_t aStID, int32_t aEndID, double& aLength) const;
  // The length from aPointStart to aPointEnd (or to the list's end); 0 when they are the same.
  bool GetLength_TVectPoints(PVecPoint aPointStart, PVecPoint aPointEnd, double& aLength) const;
  // Nodes from start to end inclusive (to the list's end if end is never met).
  void GetTVecPointsNum(PVecPoint aStart, PVecPoint aEnd, int32_t& aCount) const;
  void GetTBzPointsNum(PBzPoint aStart, PBzPoint aEnd, int32_t& aCount) const;
  void GetTNurbPointsNum(PNurbControlPoint aStart, PNurbControlPoint aEnd, int32_t& aCount) const;
  // The objects of all groups of a _TObjGroupList.
  void GetTObjGroupListObjNum(const TList* aGrpsLst, int32_t& objNum) const;
  // The first shape whose extent (read in either Y form) widened by expandTol on every side holds
  // the point; atId = its index (-1 and false if none), pEdtShp = the shape.
  bool Get_PEditShape(const TList* aEditShpLst, const TFPoint& atImgXY, double expandTol, int32_t& atId,
                      PEditShape* pEdtShp = nullptr) const;
  // The first integer rectangle (smaller Y in Top) holding the point; atId = -1 and false if none.
  bool Get_PRect(const TList* aRectLst, const TPoint& atImgXY, int32_t& atId, TRect* pMinMax = nullptr) const;
  // Mean, median and bounds of the values; all 0 and false when there are none. With doSort the
  // array itself is sorted increasingly first; without it the median is the middle of the current
  // order and the bounds are the first and last values (the caller vouches for the order).
  bool Value_Mean(TDynFloats& aFloatValues, double& aMean, bool doSort) const;
  bool Value_Median(TDynFloats& aFloatValues, double& aMedian, bool doSort) const;
  bool Value_MinMax(TDynFloats& aFloatValues, double& aMin, double& aMax, bool doSort) const;

  // ---- centres and middles ----------------------------------------------------------------

  TFPoint Center_TFRect(const TFRect& aRect) const;
  TFPoint MiddlePoint(double x1, double y1, double x2, double y2) const;
  // Rounded (halves to even).
  TPoint MiddlePoint(const TPoint& aXY, const TPoint& bXY) const;
  TFPoint MiddlePoint_TFPoint(const TFPoint& aXY, const TFPoint& bXY) const;
  // The arc's middle: S turned about C by half the sweep from S to E in the arc's orientation.
  TFPoint MiddlePoint_Arc(double sX, double sY, double eX, double eY, double cX, double cY,
                          TRotateOrient aOrient) const;
  TFPoint MiddlePoint_Arc(const TFPoint& sXY, const TFPoint& eXY, const TFPoint& cXY, TRotateOrient aOrient) const;
  TPoint MiddlePoint_Arc(const TPoint& sXY, const TPoint& eXY, const TPoint& cXY, TRotateOrient aOrient) const;
  // OvalCenter_ByArcRad with both radii rad, no turn and both flags 1.
  bool CircleCenter_ByArcRad(TFPoint& cXY, const TFPoint& sXY, const TFPoint& eXY, double rad) const;
  // The centre of the elliptical arc from sXY to eXY with radii |radX|, |radY| (scaled up when
  // too small), x axis turned by phi radians, large-arc flag fA and sweep flag fS. A zero radius
  // or coinciding ends leave cXY unwritten and give false.
  bool OvalCenter_ByArcRad(TFPoint& cXY, const TFPoint& sXY, const TFPoint& eXY, double radX, double radY,
                           double phi, int32_t fA, int32_t fS) const;
  // The area centroid of the polygon (closing edge implied), from the signed area, so either
  // orientation gives the same centre. Fewer than three points, a zero area or a non-finite
  // result: (0, 0) and false.
  bool Get_MassCenter_TFPointList(const TList* fptLst, double& aCX, double& aCY) const;
  bool Get_MassCenter_TVecPoints(PVecPoint aHead, double& aCX, double& aCY) const;
  // The average of the points; (0, 0) and false when there are none.
  bool GetTVecPointsGravityCenter(PVecPoint aPointHead, double& aCX, double& aCY) const;
  bool Get_GravityCenter_TDynFPoints(const TDynFPoints& aPolygon, double& aCX, double& aCY) const;

protected:
  friend class TOneInstance<TAbstractM2dQueryer>;
  TM2dQueryer() = default;
  void Init() override;
};

// The process's one queryer, from the module's start step to its stop step.
extern TM2dQueryer* M2dQueryer;

void StartM2dQuery();
void StopM2dQuery();
