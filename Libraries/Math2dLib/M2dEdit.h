// The curve evaluator: points on linear, quadratic and cubic Bezier segments and on one quadratic
// B-spline piece, and converters that flatten a segment, a Bezier chain, a B-spline chain or a
// weighted NURBS chain into consecutive TFPoint entries of a caller's array.
//
// Sampling: the step length is M2dMinCurveSegmentLengthMil in the data unit, or *pMinSegLength
// when that is larger; a piece of control-polygon length D gets n = Round(D / step) steps, at
// least 2, so a loop whose ends meet is sampled along its whole length. A NURBS chain is sampled
// span by span, each span by the control-polygon length of the points that shape it.
//
// Output: the converters write from startID on and report in aPointNum the number of entries
// they leave there. aCapacity is the number of entries the caller's array holds from index 0
// (by default the size of the library's large point buffers): nothing is ever written at or
// beyond it, and a result that would not fit gives false with aPointNum = 0. Chains are read from
// head to tail; a walk stops at the tail, at a null link, or where the links come back to a node
// already passed. Non-finite input gives nothing.
#pragma once

#include "Math2dLib/M2dGVariable.h"
#include "Runtime/OneInstance.h"

#include <cstdint>

class TAbstractM2dEditor : public TOneInstance<TAbstractM2dEditor> {
protected:
  friend class TOneInstance<TAbstractM2dEditor>;
  TAbstractM2dEditor() = default;
};

class TM2dEditor : public TAbstractM2dEditor {
public:
  static TM2dEditor* Create() { return CreateInstance<TM2dEditor>(); }

  TRunningProgressProc FOnRunningProgress;  // stored; the operations here do not call it
  TValueUnit FDataUnit = uInch;             // stored; the converters take their unit as an argument

  TValueUnit DataUnit() const { return FDataUnit; }
  void SetDataUnit(TValueUnit aUnit) { FDataUnit = aUnit; }
  const TRunningProgressProc& OnRunningProgress() const { return FOnRunningProgress; }
  void SetOnRunningProgress(const TRunningProgressProc& aProc) { FOnRunningProgress = aProc; }
  // The library-wide M2dMinCurveSegmentLengthMil. Writing stores 5 for values at or above 5, 0.5
  // for values below 0.5 or not a number, else the value.
  double MinCurveSegmentLengthMil() const;
  void SetMinCurveSegmentLengthMil(double aValue);

  // ---- point evaluators ---------------------------------------------------------------------
  // XY1 at t = 0, for t outside [0, 1] or not a number, and when every point of the curve is the
  // same; the end point at t = 1; otherwise the Bernstein form. The dummy points are not read.

  TFPoint GetBezierCurvePoint_Linear(const TFPoint& XY1, const TFPoint& XY2, const TFPoint& xyDummy1,
                                     const TFPoint& xyDummy2, double t) const;
  TFPoint GetBezierCurvePoint_Quadratic(const TFPoint& XY1, const TFPoint& CP, const TFPoint& XY2,
                                        const TFPoint& xyDummy1, double t) const;
  TFPoint GetBezierCurvePoint_Cubic(const TFPoint& XY1, const TFPoint& CP1, const TFPoint& CP2, const TFPoint& XY2,
                                    double t) const;
  // btCubic: Pt1..Pt4; btQuadratic: start Pt1, control Pt2, end Pt3; btLinear: Pt1 to Pt2.
  TFPoint GetBezierCurvePoint(const TFPoint& Pt1, const TFPoint& Pt2, const TFPoint& Pt3, const TFPoint& Pt4,
                              double t, TBezierCurveType aBezierCurveType) const;
  // The quadratic piece from BXY1 with control BXY2 to BXY3, for any t (BXY1 at t = 0 and when
  // BXY1 and BXY3 are the same bit for bit).
  TFPoint GetBSplinePoint(const TFPoint& BXY1, const TFPoint& BXY2, const TFPoint& BXY3, double t) const;

  // ---- converters ---------------------------------------------------------------------------

  // One segment: btQuadratic runs from XY1 with control CP1 to CP2, btLinear from XY1 to CP1,
  // anything else is the cubic XY1, CP1, CP2, XY2. Samples at t = k / n, a sample equal to the
  // one before left out. A segment whose points are all the same writes that point once and
  // gives false. blSimplifyPoints thins the result (FitPolyLines_LeastSquare, tolerance 0.001).
  LongBool Convert_BzCurveToTConstFPoints(const TFPoint& XY1, const TFPoint& CP1, const TFPoint& CP2,
                                          const TFPoint& XY2, TValueUnit aDataUnit, TFPoint* aPoints, int32_t startID,
                                          int32_t& aPointNum, const double* pMinSegLength,
                                          TBezierCurveType aBezierCurveType, bool blSimplifyPoints,
                                          int32_t aCapacity = M2dTempFPointCount) const;
  // One quadratic B-spline piece from BXY1 with control BXY2 to BXY3, as above.
  LongBool Convert_BSplineToTConstFPoints(const TFPoint& BXY1, const TFPoint& BXY2, const TFPoint& BXY3,
                                          TValueUnit aDataUnit, TFPoint* aPoints, int32_t startID,
                                          int32_t& aPointNum, const double* pMinSegLength, bool blSimplifyPoints,
                                          int32_t aCapacity = M2dTempFPointCount) const;
  // Every segment of the chain in order (a node ends where the next one starts, the tail at its
  // XY2), each writing its own first sample; a closed polygon whose end differs from its start
  // gets the start once more. Then simplified. True when entries were written.
  LongBool Convert_BzCurvesToTConstFPoints(PBzPoint aBzCurvesHead, PBzPoint aBzCurvesTail, TValueUnit aDataUnit,
                                           TFPoint* aPoints, int32_t startID, int32_t& aPointNum,
                                           bool aClosedPolygon, const double* pMinSegLength,
                                           TBezierCurveType aBezierCurveType,
                                           int32_t aCapacity = M2dTempFPointCount) const;
  // The quadratic B-spline of the control chain (at least 3 points) through the midpoints of its
  // legs: open, from the first control point to the last; closed, around from the middle of the
  // first leg. Then simplified. True when more than 2 entries were written.
  LongBool Convert_BSplinesToTConstFPoints(PVecPoint aBSPlinesHead, PVecPoint aBSplinesTail, TValueUnit aDataUnit,
                                           TFPoint* aPoints, int32_t startID, int32_t& aPointNum,
                                           bool aClosedPolygon, const double* pMinSegLength,
                                           int32_t aCapacity = M2dTempFPointCount) const;
  // The rational B-spline of order aDegreeK (1 .. the number of control entries) over an open
  // uniform knot vector. Closed: the head repeated at the end, or (smooth) the middle of the head
  // and tail added at both ends. Open: from the head's point to the tail's. Then simplified. True
  // when more than one entry was written; false for fewer than 3 control points or an order out
  // of range.
  LongBool Convert_NurbCurvesToTConstFPoints(PNurbControlPoint aNurbCtrlPtsHead, PNurbControlPoint aNurbCtrlPtsTail,
                                             TValueUnit aDataUnit, TFPoint* aPoints, int32_t startID,
                                             int32_t& aPointNum, bool aClosedPolygon, bool aSmoothNurbPolygon,
                                             const double* pMinSegLength, int32_t aDegreeK,
                                             int32_t aCapacity = M2dTempFPointCount) const;

protected:
  friend class TOneInstance<TAbstractM2dEditor>;
  TM2dEditor() = default;
  void Init() override;
};

// The process's one curve evaluator, from the module's start step to its stop step.
extern TM2dEditor* M2dEditor;

void StartM2dEdit();
void StopM2dEdit();
