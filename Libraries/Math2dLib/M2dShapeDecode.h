// The shape decoder: turns circles and arcs into runs of TFPoint vertices (the tessellation core
// that every outline of the library is built on).
//
// Conventions:
//  - coordinates are y-up; counter-clockwise is positive;
//  - outlines are open rings (the closing edge is implied); where a rule repeats a vertex, the
//    repetition is part of the output;
//  - array outputs are caller-owned; startID says where writing begins. aCapacity is the number of
//    points the caller's array holds from index 0 (by default the size of the library's large
//    point buffers): the angular step is widened so that no outline needs more room than that,
//    and nothing is ever written at or beyond it;
//  - two points are equal within 1e-8 on each coordinate;
//  - a non-finite centre, radius or end point produces nothing (aPointNum = 0).
#pragma once

#include "Math2dLib/M2dGVariable.h"
#include "Runtime/OneInstance.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class TAbstractM2dShapeDecoder : public TOneInstance<TAbstractM2dShapeDecoder> {
protected:
  friend class TOneInstance<TAbstractM2dShapeDecoder>;
  TAbstractM2dShapeDecoder() = default;
};

class TM2dShapeDecoder : public TAbstractM2dShapeDecoder {
public:
  static TM2dShapeDecoder* Create() { return CreateInstance<TM2dShapeDecoder>(); }

  static constexpr TCorners AllCorners{cnUpperRight, cnUpperLeft, cnLowerLeft, cnLowerRight};

  // The half segment length of the last tessellation whose radius exceeded M2dCircleSegmentHeight.
  double FArcHalfSegMinMil = 0;
  int32_t FMinCircleSegmentCount = 8;
  TValueUnit FDataUnit = uInch;

  TValueUnit DataUnit() const { return FDataUnit; }
  void SetDataUnit(TValueUnit aUnit) { FDataUnit = aUnit; }
  int32_t MinCircleSegmentCount() const { return FMinCircleSegmentCount; }
  // A count of 0 or less is stored as 3 (a circle needs at least three sides).
  void SetMinCircleSegmentCount(int32_t aCount) { FMinCircleSegmentCount = aCount > 0 ? aCount : 3; }
  // The library-wide M2dMinCurveSegmentLengthMil; writing raises values below 1e-6 to 1e-6, then
  // keeps the value within 0.5..5.
  double MinCircleSegmentHeightMil() const;
  void SetMinCircleSegmentHeightMil(double aValue);

  // ---- curve chains (M2dShapeDecode_Curves.cpp) ----------------------------------------------
  // The Bezier chain (cubic, open) / the quadratic B-spline of the control chain (open) from head
  // to tail, flattened by M2dEditor into Lines from index 0, with steps of at least 0.001 inch in
  // DataUnit. aRotDeg is not applied. Nothing for a null head; nothing when the points would not
  // fit in aCapacity entries.
  void BezierPolyLineToPolyLines(PBzPoint aBzPtHead, PBzPoint aBzPtTail, double aRotDeg, TFPoint* Lines,
                                 int32_t& aPointNum, int32_t aCapacity = M2dTempFPointCount);
  void BSPlineToPolyLines(PVecPoint aBsPtHead, PVecPoint aBsPtTail, double aRotDeg, TFPoint* Lines,
                          int32_t& aPointNum, int32_t aCapacity = M2dTempFPointCount);

  // The angle between consecutive vertices for radius aRad: with h = M2dCircleSegmentHeight and
  // N = MinCircleSegmentCount (3 when the field holds 0 or less), arctan(h / sqrt(h*(r - h))) for
  // r > h, else 2*pi/N; pDTheta, when given and pointing to a positive number, replaces that by
  // min(*pDTheta, 2*pi/N) (0, negative or NaN is ignored). Never fewer than N segments per circle,
  // and never below aMinStep. 0 for a non-finite or non-positive result.
  double AngularStep(double aRad, const double* pDTheta = nullptr, double aMinStep = 0);

  // A circle from the angle 0 counter-clockwise (the first-quadrant run mirrored into the other
  // three), reversed for oCW, then turned so that it begins on the ray through *pStartXY. Nothing
  // unless aRad > 0.
  void CircleToPolygon(double aCX, double aCY, double aRad, TFPoint* aPolygon, int32_t& aPointNum,
                       int32_t startID = 0, const TFPoint* pStartXY = nullptr, TRotateOrient aOrient = oCCW,
                       int32_t aCapacity = M2dTempFPointCount);
  // The same into a list: nothing for a null list; otherwise the list is cleared (its points freed)
  // and filled with new heap points.
  void CircleToPolygon_TFPointList(double aCX, double aCY, double aRad, TList* aPtLst,
                                   const TFPoint* pStartXY = nullptr, TRotateOrient aOrient = oCCW);

  // The arc about arcCenter from arcStart to arcEnd in arcOrient: a full circle beginning at the
  // start when start and end are equal; the two end points when the chord is shorter than
  // M2dCircleSegmentHeight and the sweep below 180 degrees; otherwise the start turned by
  // 0, step, 2 step, ... short of the sweep, and the end. A vertex equal to the one just before
  // its position (also the caller's vertex before startID) is skipped. pArcSegLength receives
  // sqrt(h*(R - h)) (0 when R <= h).
  void ArcToPolyLine01(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                       TRotateOrient arcOrient, TFPoint* Lines, int32_t& aPointNum, double* pArcSegLength = nullptr,
                       int32_t aCapacity = M2dTempFPointCount);
  void ArcToPolyLine02(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                       TRotateOrient arcOrient, TFPoint* Lines, int32_t startID, int32_t& aPointNum,
                       double* pArcSegLength = nullptr, int32_t aCapacity = M2dTempFPointCount);
  // The same into a list (cleared first, points freed; nothing for a null list). Start and end
  // count as equal within 1e-7 here.
  void ArcToPolyLine_TFPointList(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                                 TRotateOrient arcOrient, TList* aPtLst, double* pArcSegLength = nullptr);

  // ---- pads and strokes ---------------------------------------------------------------------
  // Every operation below first sets aPointNum to 0, then writes its outline from startID (from 0
  // where it takes none) and sets aPointNum to the count. Non-finite arguments and the invalid
  // sizes named per operation produce nothing. A tessellated outline widens its angular step so
  // that it fits aCapacity; an outline that cannot fit is not written at all. aRotDeg turns the
  // finished outline counter-clockwise about the shape's centre.

  // A stroke of width lineW with square ends: always 4 vertices. Axis-aligned strokes and points
  // give the rectangle counter-clockwise from its lower left; oblique ones S + n, S - n, E - n,
  // E + n with n the half-width normal whose y is positive. _Extend first moves both ends outwards
  // by lineW / 2.
  void SqrLineToPolygon_Extend(double sX, double sY, double eX, double eY, double lineW, TFPoint* aPolygon,
                               int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  void SqrLineToPolygon_NoExtend(double sX, double sY, double eX, double eY, double lineW, TFPoint* aPolygon,
                                 int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // A rectW x rectH aperture dragged from S to E: the 6 vertices of the hull of its two
  // placements, counter-clockwise. rectH 0 gives the round stroke of width rectW; rectW 0 or a
  // negative size gives nothing.
  void RectLineToPolygon(double sX, double sY, double eX, double eY, double rectW, double rectH, TFPoint* aPolygon,
                         int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // A stroke with round ends: the circle of radius lineW / 2 for S equal to E, else the rounded
  // rectangle along S -> E with fully rounded ends.
  void RndLineToPolygon(double sX, double sY, double eX, double eY, double lineW, TFPoint* aPolygon,
                        int32_t& aPointNum, const double* pDTheta = nullptr, int32_t startID = 0,
                        int32_t aCapacity = M2dTempFPointCount);
  // The centre, then the arc of radius aRad counter-clockwise from startAngleDeg to endAngleDeg
  // (the sweep taken modulo 360; equal angles give a sweep of 0, a whole multiple of 360 a full
  // turn); open between the arc's end and the centre.
  void PieToPolygon(double aCX, double aCY, double aRad, double startAngleDeg, double endAngleDeg, TFPoint* aPolygon,
                    int32_t startID, int32_t& aPointNum, int32_t aCapacity = M2dTempFPointCount);

  // Rectangles of half sizes aRadX, aRadY (both > 0) about (aCX, aCY), counter-clockwise.
  // Square corners: 4 vertices from the lower left.
  void SqrRectToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, TFPoint* aPolygon,
                        int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // Corners in aCorners rounded with radius aCornerRad (>= 0, limited to the smaller half size)
  // from the right end of the upper-right corner on; pDTheta as in AngularStep. A radius of 0 is
  // the square-cornered rectangle.
  void RndRectToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRad, double aRotDeg,
                        TFPoint* aPolygon, int32_t& aPointNum, const double* pDTheta = nullptr,
                        TCorners aCorners = AllCorners, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // Corners in aCorners cut by the chamfer aCornerRad (0 <= d <= both half sizes); pDTheta is not
  // used. From the upper right, two vertices per cut corner.
  void ChamfRectToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRad, double aRotDeg,
                          TFPoint* aPolygon, int32_t& aPointNum, const double* pDTheta = nullptr,
                          TCorners aCorners = AllCorners, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // Hexagons cut from the rectangle: the flagged corners are cut to the middle of the left and
  // right sides with the inset aCornerRadX along x (horizontal), or to the middle of the top and
  // bottom with the inset aCornerRadY along y (vertical). Limits as for the chamfer; pDTheta is
  // not used. All corners flagged: 7 vertices, the last equal to the first (horizontal), or 6.
  void HoriHexagonToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRadX, double aRotDeg,
                            TFPoint* aPolygon, int32_t& aPointNum, const double* pDTheta = nullptr,
                            TCorners aCorners = AllCorners, int32_t startID = 0,
                            int32_t aCapacity = M2dTempFPointCount);
  void VertHexagonToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRadY, double aRotDeg,
                            TFPoint* aPolygon, int32_t& aPointNum, const double* pDTheta = nullptr,
                            TCorners aCorners = AllCorners, int32_t startID = 0,
                            int32_t aCapacity = M2dTempFPointCount);
  // The apex (aCX, aCY + triH / 2), then the lower left and the lower right corner, from index 0.
  void TriangleToPolygon(double aCX, double aCY, double triW, double triH, TFPoint* aPolygon, int32_t& aPointNum,
                         int32_t aCapacity = M2dTempFPointCount);
  // Bottom, right, top, left.
  void DiamondToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, TFPoint* aPolygon,
                        int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);

  // A stadium: the longer half size along the shape's axis with semicircular ends of the smaller
  // one; built lying along x and turned by a further 90 degrees when aRadY > aRadX.
  void OvalToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, TFPoint* aPolygon,
                     int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // An ellipse sampled in y (denser towards the ends of the long axis); equal radii give the
  // circle, a radius of 0 nothing.
  void EllipseToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, TFPoint* aPolygon,
                        int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // A regular polygon of aSideNum (>= 1) vertices on the circle of radius aRad, the first at
  // angle 0; mirrored about x = aCX when asked, then turned.
  void NSideShapeToPolygon(double aCX, double aCY, double aRad, int32_t aSideNum, double aRotDeg, bool aMirrorX,
                           TFPoint* aPolygon, int32_t& aPointNum, int32_t startID = 0,
                           int32_t aCapacity = M2dTempFPointCount);
  // A star of aSideNum (>= 1) tips: 2 * aSideNum vertices alternating between OutRad (first, at
  // angle 0) and InnRad.
  void NSideStarToPolygon(double aCX, double aCY, double InnRad, double OutRad, int32_t aSideNum, double aRotDeg,
                          bool aMirrorX, TFPoint* aPolygon, int32_t& aPointNum, int32_t startID = 0,
                          int32_t aCapacity = M2dTempFPointCount);

  // Strokes along the arc about arcCenter from arcStart to arcEnd in arcOrient, of width lineW:
  // the outer arc, the end cap, the inner arc backwards and the start cap (round ends), or the
  // outer arc and the inner arc backwards (square ends). The ends are cut across the expand
  // vectors when given, else radially. Equal start and end give the whole ring as one outline
  // joined along the start ray; an arc with a chord below M2dCircleSegmentHeight is drawn as the
  // straight stroke. pArcSegLength as in ArcToPolyLine02, for the outer arc.
  void RndArcToPolygon(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                       TRotateOrient arcOrient, double lineW, TFPoint* aPolygon, int32_t StartID, int32_t& aPointNum,
                       const TFPoint* pArcStartExpandVector = nullptr, const TFPoint* pArcEndExpandVector = nullptr,
                       double* pArcSegLength = nullptr, int32_t aCapacity = M2dTempFPointCount);
  void SqrArcToPolygon(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                       TRotateOrient arcOrient, double lineW, TFPoint* aPolygon, int32_t StartID, int32_t& aPointNum,
                       const TFPoint* pArcStartExpandVector = nullptr, const TFPoint* pArcEndExpandVector = nullptr,
                       double* pArcSegLength = nullptr, int32_t aCapacity = M2dTempFPointCount);

  // Thermals: the ring between InnDia and OutDia cut into SpokeNum arc strokes, counter-clockwise
  // from the first gap's far side; PolygonStartIDs receives each piece's first index relative to
  // startID (emptied when nothing is produced). Round: round-ended strokes whose gaps leave
  // GapW between the caps where the ring allows. Square: ends cut parallel to each gap's centre
  // line, GapW apart; a gap wider than the mid circle, or gaps that leave no ring, give nothing.
  void CircleThermalRndToPolygon(double aCX, double aCY, double InnDia, double OutDia, double GapW, int32_t SpokeNum,
                                 double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum, TDynIntegers& PolygonStartIDs,
                                 int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  void CircleThermalSqrToPolygon(double aCX, double aCY, double InnDia, double OutDia, double GapW, int32_t SpokeNum,
                                 double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum, TDynIntegers& PolygonStartIDs,
                                 int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);

  // Donuts: an outer outline and its hole merged into one outline by
  // M2dPolygonManager->MergeOutInnPolygon (its bridge type and gap apply), counter-clockwise with
  // the hole clockwise, beginning at the outer outline's top-left vertex. A line width equal to
  // the half size leaves no hole: the outer outline alone. Unrotated unless aRotDeg is taken.
  // The rectangle with the frame aLineW (0 < aLineW <= both half sizes).
  void RectDonutToPolygon(double aCX, double aCY, double OutHalfW, double OutHalfH, double aLineW, double aRotDeg,
                          TFPoint* aPolygon, int32_t& aPointNum, int32_t startID = 0,
                          int32_t aCapacity = M2dTempFPointCount);
  // The square of half size OutR with the square hole of half size InnR (0 <= InnR < OutR).
  void SqrDonutToPolygon(double aCX, double aCY, double InnR, double OutR, double aRotDeg, TFPoint* aPolygon,
                         int32_t& aPointNum, int32_t startID = 0, int32_t aCapacity = M2dTempFPointCount);
  // The rectangle donut with the corners in aCorners rounded by CornerRad on the outside and by
  // CornerRad - aLineW on the inside (square inside where that is not above 0).
  void RndRectDonutToPolygon(double aCX, double aCY, double OutHalfW, double OutHalfH, double CornerRad,
                             double aLineW, double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum,
                             TCorners aCorners = AllCorners, int32_t startID = 0,
                             int32_t aCapacity = M2dTempFPointCount);
  // The square form of the rounded rectangle donut, from index 0.
  void RndSqrDonutToPolygon(double aCX, double aCY, double OutHalfW, double InnHalfW, double CornerRad,
                            double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum, TCorners aCorners = AllCorners,
                            int32_t aCapacity = M2dTempFPointCount);
  // The square of half size OutHalfW with a round hole of radius InnRad (0 < InnRad < OutHalfW),
  // turned by aRotDeg, from index 0.
  void SqrRndDonutToPolygon(double aCX, double aCY, double OutHalfW, double InnRad, double aRotDeg, TFPoint* aPolygon,
                            int32_t& aPointNum, int32_t aCapacity = M2dTempFPointCount);
  // The ring between the circles of radius InnR and OutR (0 < InnR < OutR), from index 0.
  void CircleDonutToPolygon(double aCX, double aCY, double InnR, double OutR, TFPoint* aPolygon, int32_t& aPointNum,
                            int32_t aCapacity = M2dTempFPointCount);
  // The oval or the ellipse of radii aRadX, aRadY with the same shape aLineW smaller as its hole
  // (0 < aLineW <= both radii), from index 0.
  void OvalDonutToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aLineW, TFPoint* aPolygon,
                          int32_t& aPointNum, int32_t aCapacity = M2dTempFPointCount);
  void EllipseDonutToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aLineW, TFPoint* aPolygon,
                             int32_t& aPointNum, int32_t aCapacity = M2dTempFPointCount);

  // A moire target from index 0: aMorRingNum rings from the outer diameter inwards, each
  // aMorRingThickness wide and aMorRingGap apart (a ring with no room for its hole is a disc),
  // then the horizontal and the vertical crosshair bar, turned by aRotDeg (the rings are not),
  // with square-extended, square-flat or round ends. PolygonStartIDs gets aMorRingNum + 2 first
  // indexes. Rings that do not fit within the diameter, or bars of no length or width, give
  // nothing.
  void MoireToPolygon(const TFPoint& aMorCXY, double aMorOutDiaW, double aMorRingThickness, double aMorRingGap,
                      uint8_t aMorRingNum, double aMorCrossHairThickness, double aMorCrossHairLength,
                      TLineEndType aMorCrossHairEndType, double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum,
                      TDynIntegers& PolygonStartIDs, int32_t aCapacity = M2dTempFPointCount);

  // A round-ended stroke along a point chain is not built yet: aPointNum = 0, nothing written.
  void RndPolyLineToPolygon(PVecPoint aPointHead, PVecPoint aPointTail, double lineW, double aRotDeg,
                            TFPoint* aPolygon, int32_t& aPointNum);

protected:
  friend class TOneInstance<TAbstractM2dShapeDecoder>;
  TM2dShapeDecoder() = default;
  void Init() override;

private:
  // The circle into Out (appended), at most aRoom points.
  void CircleCore(double aCX, double aCY, double aRad, const TFPoint* pStartXY, TRotateOrient aOrient, int32_t aRoom,
                  TDynFPoints& Out);
  // The arc into Out (appended), at most aRoom points; pBefore is the vertex before the first
  // position, if any.
  void ArcCore(const TFPoint& C, const TFPoint& S, const TFPoint& E, TRotateOrient aOrient, double* pArcSegLength,
               double aFullCircleTol, const TFPoint* pBefore, int32_t aRoom, TDynFPoints& Out);

  // P turned about C by aRadian counter-clockwise, in double precision: the vertices of a
  // tessellation need no more, and the extended-precision sine and cosine cost several times as much.
  static TFPoint TurnPoint(const TFPoint& C, const TFPoint& P, double aRadian);
  // True when every value is finite.
  static bool AllFinite(std::initializer_list<double> aValues);
  // True when V is 0 within the queryer's tolerance.
  static bool IsZero(double V);
  // The room from startID in a caller's array of aCapacity points (0: write nothing).
  static int32_t Room(const TFPoint* aPolygon, int32_t startID, int32_t aCapacity);
  // Pts into the caller's array from startID when they fit aRoom; aPointNum = the count written.
  static void Emit(const TDynFPoints& Pts, TFPoint* aPolygon, int32_t startID, int32_t aRoom, int32_t& aPointNum);
  // Build(room for each part, points) once with the whole room for every part, so that an outline
  // that fits keeps its natural step; and again with aShare for each part when the result does
  // not fit aRoom. Appends the result to Out.
  static void BuildFitting(int32_t aRoom, int32_t aShare, const std::function<void(int32_t, TDynFPoints&)>& Build,
                           TDynFPoints& Out);
  // The unrotated pad and stroke outlines into Out (appended), at most aRoom points.
  void SqrRectCore(double aCX, double aCY, double aRadX, double aRadY, TDynFPoints& Out);
  void RndRectCore(double aCX, double aCY, double aRadX, double aRadY, double aCornerRad, const double* pDTheta,
                   TCorners aCorners, int32_t aRoom, TDynFPoints& Out);
  void OvalCore(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, int32_t aRoom, TDynFPoints& Out);
  void EllipseCore(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, int32_t aRoom,
                   TDynFPoints& Out);
  void SqrLineCore(double sX, double sY, double eX, double eY, double lineW, bool aExtend, TDynFPoints& Out);
  void RndLineCore(double sX, double sY, double eX, double eY, double lineW, const double* pDTheta, int32_t aRoom,
                   TDynFPoints& Out);
  void ArcStrokeCore(bool aRound, const TFPoint& C, const TFPoint& S, const TFPoint& E, TRotateOrient aOrient,
                     double lineW, const TFPoint* pStartVec, const TFPoint* pEndVec, double* pArcSegLength,
                     const TFPoint* pBefore, int32_t aRoom, TDynFPoints& Out);
  // Outer with the hole Inner (both changed) appended to Out as one outline; Outer alone when
  // Inner is empty. False when the merge fails.
  static bool MergeHole(TDynFPoints& Outer, TDynFPoints& Inner, TDynFPoints& Out);
  // A rectangle with its flagged corners cut: each flagged corner gives its two points of aCut
  // (past the first corner, with aDropRepeats, not a point equal to the one before), the plain
  // rectangle for an inset d of 0, nothing when d does not fit; turned by aRotDeg into the array.
  void CutCornerRect(double aCX, double aCY, double aRadX, double aRadY, double d, double aRotDeg, TCorners aCorners,
                     const TFPoint (&aCut)[4][2], bool aDropRepeats, TFPoint* aPolygon, int32_t& aPointNum,
                     int32_t startID, int32_t aCapacity);
  // The round- or square-ended arc stroke into the caller's array from StartID.
  void ArcStroke(bool aRound, const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                 TRotateOrient arcOrient, double lineW, TFPoint* aPolygon, int32_t StartID, int32_t& aPointNum,
                 const TFPoint* pArcStartExpandVector, const TFPoint* pArcEndExpandVector, double* pArcSegLength,
                 int32_t aCapacity);
  // The oval and ellipse donuts: the outline Core draws and the one aLineW inside it, merged.
  using TCurvedCore = void (TM2dShapeDecoder::*)(double, double, double, double, double, int32_t, TDynFPoints&);
  void CurvedDonut(TCurvedCore Core, double aCX, double aCY, double aRadX, double aRadY, double aLineW,
                   TFPoint* aPolygon, int32_t& aPointNum, int32_t aCapacity);
  // The unrotated rectangle donuts (rounded when CornerRad is not 0) into Out.
  void RectDonutCore(double aCX, double aCY, double OutHalfW, double OutHalfH, double CornerRad, double aLineW,
                     TCorners aCorners, int32_t aRoom, TDynFPoints& Out);
  void ThermalCore(bool aRound, double aCX, double aCY, double InnDia, double OutDia, double GapW, int32_t SpokeNum,
                   double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum, TDynIntegers& PolygonStartIDs,
                   int32_t startID, int32_t aCapacity);
};

// The process's one shape decoder, from the module's start step to its stop step.
extern TM2dShapeDecoder* M2dShapeDecoder;

void StartM2dShapeDecode();
void StopM2dShapeDecode();
