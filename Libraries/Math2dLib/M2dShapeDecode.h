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

class TAbstractM2dShapeDecoder : public TOneInstance<TAbstractM2dShapeDecoder> {
protected:
  friend class TOneInstance<TAbstractM2dShapeDecoder>;
  TAbstractM2dShapeDecoder() = default;
};

class TM2dShapeDecoder : public TAbstractM2dShapeDecoder {
public:
  static TM2dShapeDecoder* Create() { return CreateInstance<TM2dShapeDecoder>(); }

  // The half segment length of the last tessellation whose radius exceeded M2dCircleSegmentHeight.
  double FArcHalfSegMinMil = 0;
  int32_t FMinCircleSegmentCount = 8;
  TValueUnit FDataUnit = uInch;

  TValueUnit DataUnit() const { return FDataUnit; }
  void SetDataUnit(TValueUnit aUnit) { FDataUnit = aUnit; }
  int32_t MinCircleSegmentCount() const { return FMinCircleSegmentCount; }
  void SetMinCircleSegmentCount(int32_t aCount) { FMinCircleSegmentCount = aCount; }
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
  // N = MinCircleSegmentCount (at least 1), arctan(h / sqrt(h*(r - h))) for r > h, else 2*pi/N;
  // pDTheta, when given, replaces that by min(*pDTheta, 2*pi/N). Never fewer than N segments per
  // circle, and never below aMinStep. 0 for a non-finite or non-positive result.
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
};

// The process's one shape decoder, from the module's start step to its stop step.
extern TM2dShapeDecoder* M2dShapeDecoder;

void StartM2dShapeDecode();
void StopM2dShapeDecode();
