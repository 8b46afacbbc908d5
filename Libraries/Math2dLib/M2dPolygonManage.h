// Whole polygons: closing and copying, regularising, orientation and area, point-in-polygon and
// concave-vertex tests, line crossings, self-intersection and polygon-against-polygon tests,
// re-sequencing and re-ordering, rotation and mirroring, and the convex hull.
//
// Containers, named by the suffix: TDynFPoints (no suffix or _TDynFPoints); a caller's contiguous
// TFPoint array with a start and an end index (_TConstFPoints, _TFPointArray; end indexes above
// M2dTempFPointCount - 1 are refused where said); pointer lists of heap TFPoint (_TFPointList,
// _PFPointList, _TList) or heap TPoint (_TPointList); linked TVecPoint lists (_TVecPoints,
// _PVecPoint); line-and-arc lists (_TFLineArcList).
//
// A polygon may be open (last vertex different from the first) or closed (last equal to the first
// within M2dEpsilon); the closing edge is implied either way. Operations leave the caller's
// polygon as it was unless they say they change it. Too few points, empty or null containers give
// the neutral result (false, oCCW, an empty output, an unchanged input) and never raise.
#pragma once

#include "Math2dLib/M2dGVariable.h"
#include "Runtime/OneInstance.h"

#include <cstddef>
#include <cstdint>

enum TConcaveSortType : int32_t {
  cstCnvPtSequence, cstCnvPtDegree, cstDistToCnvPt, cstCnvPtSideLength, cstCnvPtIncLength, cstSplitAngle,
  cstVariedWeight
};
enum TPolygonMergeType : int32_t { mgHorizon, mgNear };

class TAbstractM2dPolygonManager : public TOneInstance<TAbstractM2dPolygonManager> {
public:
  // Declared for derived managers and implemented by none: calling one raises EAbstractError.
  virtual void M2dPolygonManagerProc(int32_t x);
  virtual bool M2dPolygonManagerFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractM2dPolygonManager>;
  TAbstractM2dPolygonManager() = default;
};

class TM2dPolygonManager : public TAbstractM2dPolygonManager {
public:
  static TM2dPolygonManager* Create() { return CreateInstance<TM2dPolygonManager>(); }

  int32_t mM2dPolygonManager = 0;  // kept for callers; read by nothing here
  TRunningProgressProc FOnRunningProgress;
  TOnOutputLogInfoProc FOnOutputLogInfo;
  TConcaveSortType FConcaveSortType = cstDistToCnvPt;
  double FSplitAngleWeight = 0.3, FIncLWeight = 0, FDistWeight = 0.7;
  double FPolygonMergeGap_Inch = 0, FPolygonMergeGap = 0;
  bool FEnableSpligGap = false;
  double FIntersectedTol_Inch = 0, FIntersectedTol = 0;
  TPolygonMergeType FPolygonMergeType = mgHorizon;

  // Store the inch value and its conversion into M2dValueUnit.
  void SetPolygonMergeGap_Inch(double aValue);
  void SetIntersectedTol_Inch(double aValue);

  // ---- closing, copying, regularising -------------------------------------------------------

  // Appends the first point when the polygon is not empty and not closed / drops the last point
  // when it equals the first (a single point is left alone).
  void AddFirstToEnd(TDynFPoints& aPolygon) const;
  void RemoveFirstFromEnd(TDynFPoints& aPolygon) const;
  // The same on a point list: appends the first item itself, or a heap copy with allocatePt /
  // removes the last item, freeing it with disposePt.
  void AddFirstToEnd_TFPointList(TList* aPointList, bool allocatePt) const;
  void RemoveFirstFromEnd_TFPointList(TList* aPointList, bool disposePt) const;
  void Clear(TDynFPoints& aPolygon) const;
  void Clear(TDynDynFPoints& aPolygons) const;
  void CopyTDynFPoints(const TDynFPoints& fr, TDynFPoints& to) const;
  void CopyTDynDynFPoints(const TDynDynFPoints& fr, TDynDynFPoints& to, bool aReversePolygonSequence) const;
  // Exchanges two memory blocks of Size bytes (the same block: nothing).
  void SwapVariable(void* u, void* v, std::size_t Size) const;
  // Absent or no items.
  bool IsEmpty(const TList* aList) const;
  void ReversePolygon(TDynFPoints& aPolygon) const;
  void ReversePolygon_PFPointList0(TList* aPolygon) const;
  // Reverse the vertex order when the polygon's orientation differs from aOrient.
  void OrientatePolygon(TDynFPoints& aPolygon, TRotateOrient aOrient) const;
  void OrientatePolygon_PFPointList0(TList* aPolygon, TRotateOrient aOrient) const;
  // Nothing for fewer than two points. With aDoSort the points are sorted by X, then Y; then each
  // point equal to the last point kept is dropped.
  void RegularPolygon(TDynFPoints& aPolygon, bool aDoSort) const;
  // The same without sorting, in place on aPolygon[stID..endID]; endID follows the drops.
  void RegularPolygon_TConstFPoints(TFPoint* aPolygon, int32_t stID, int32_t& endID) const;
  // Nothing for fewer than four points: drops every point from the second to the second-to-last
  // equal to its predecessor, then the last when it equals the first (freed when asked).
  void RegularPolygon_TPointList(TList* aPointList, bool blDisposeMemory) const;

  // ---- orientation and area ---------------------------------------------------------------
  // Shoelace: S = sum of x[i]*y[i+1] - y[i]*x[i+1], the index wrapping to 0 after the last;
  // aArea = |S| / 2; oCW when S < 0, oCCW otherwise (degenerate polygons count as oCCW). Open or
  // closed gives the same. Fewer than three points: oCCW and aArea untouched (area forms: 0).

  TRotateOrient GetPolygonOrientation_TDynFPoints(const TDynFPoints& aPolygon, double& aArea) const;
  // aCount points from aStart.
  TRotateOrient GetPolygonOrientation_TConstFPoints(const TFPoint* aPolygon, int32_t aStart, int32_t aCount,
                                                    double& aArea) const;
  TRotateOrient GetPolygonOrientation_PFPointList(const TList* aPolygon, double& aArea) const;
  TRotateOrient GetPolygonOrientation_PPointList(const TList* aPolygon, double& aArea) const;
  // The nodes from aHead to the list's end, of any length.
  TRotateOrient GetPolygonOrientation_TVecPoints(PVecPoint aHead, double& aArea) const;
  // The polygon of the laPts items' points and each arc item's start point (arcs are not
  // flattened); at least two items.
  TRotateOrient GetPolygonOrientation_TFLineArcList(const TList* aLnArcLst, double& aArea) const;
  double GetPolygonArea_TDynFPoints(const TDynFPoints& aPolygon) const;
  double GetPolygonArea_TConstFPoints(const TFPoint* aPolygon, int32_t aStart, int32_t aCount) const;
  double GetPolygonArea_TFPointList(const TList* aPolygon) const;
  double GetPolygonArea_TPointList(const TList* aPolygon) const;
  double GetPolygonArea_TVecPoints(PVecPoint aHead) const;
  // The signed area S / 2 (positive counter-clockwise); 0 for fewer than three points.
  double GetPolygonSignedArea_TFPointList(const TList* aPolygon) const;

  // ---- point tests ----------------------------------------------------------------------------
  // The crossing-number test with the half-open rule: a point on a left or bottom edge is inside,
  // on a right or top edge outside. Edges from vertex i-1 (the last for i = 0) to vertex i.

  bool IsPtInPolygon(const TFPoint& aPt, const TDynFPoints& aPolygon) const;
  // The vertices startID..endID of aPolygon; an end index beyond the scratch size is refused.
  bool IsPtInPolygon_TConstFPonts(const TFPoint& aPt, const TFPoint* aPolygon, int32_t startID, int32_t endID) const;
  // At least two points; a null item ends the test with the parity so far.
  bool IsPtInPolygon_TList(const TFPoint& aPt, const TList* aPolygon) const;
  bool IsPtInPolygon_TPointList(const TPoint& aPt, const TList* aPolygon) const;
  // The nodes aHead..aTail (or to the list's end).
  bool IsPtInPolygon_PVecPoint(const TFPoint& aPt, PVecPoint aPointHead, PVecPoint aPointTail) const;

  // With cross = (S - C) x (E - C): cross > 0 for an oCCW polygon, cross < 0 for oCW.
  bool IsConcavePoint0(const TFPoint& sPt, const TFPoint& cPt, const TFPoint& ePt, TRotateOrient aPolygonOrient) const;
  // The same at vertex atID, neighbours taken cyclically over the stored points, the orientation
  // from the polygon; false for fewer than three points or an index out of range.
  bool IsConcavePoint_TDynFPoints(const TDynFPoints& aPolygon, int32_t atID) const;
  bool IsConcavePoint_TConstFPoints(const TFPoint* aPolygon, int32_t startID, int32_t endID, int32_t atID) const;

  // ---- line and polygon tests ---------------------------------------------------------------

  // Intersected_Line (tolerance 1e-8) of the segment with any edge (the closing edge too unless
  // the polygon is closed) reports a mode in aValidModes.
  bool IsLineCrossPolygon(double xs, double ys, double xe, double ye, const TDynFPoints& aPolygon,
                          TLineIntersectionModes aValidModes) const;
  bool IsLineCrossPolygon_TConstFPoints(double xs, double ys, double xe, double ye, const TFPoint* aPolygon,
                                        int32_t startID, int32_t endID, TLineIntersectionModes aValidModes) const;
  bool IsLineCrossPolygon_TList(double xs, double ys, double xe, double ye, const TList* aPolygon,
                                TLineIntersectionModes aValidModes) const;
  // Every vertex of A inside B (false when either is empty).
  bool IsPolygonAInSideB_TDynFPoints(const TDynFPoints& plgA, const TDynFPoints& plgB) const;
  // Some edge of A meets some edge of B (Intersected_Line, tolerance FIntersectedTol) with a mode
  // not in excludeModes. Only edges whose extents meet the working rectangle (pAndMinMax, larger Y
  // in Top, or the overlap of the two extents) are tried. Containment alone is not a crossing.
  bool IsPolygonAIntersectB(const TDynFPoints& A, const TDynFPoints& B, const TFRect* pAndMinMax = nullptr,
                            TLineIntersectionModes excludeModes = {}) const;
  // Some pair i < j intersects.
  bool IsPolygonsIntersected_TDynDynFPoints(const TDynDynFPoints& allPolygons) const;
  // At least four points. The first pair of edges i < j (not neighbours, nor the first and last
  // edge) that cross properly (lIntersection) gives true: pId1, pId2 = edge i's end indexes,
  // pId3, pId4 = edge j's, pIntersectPt = the crossing, pSplitPolygons = the two loops cut there.
  bool IsPolygonSelfIntersected(const TDynFPoints& aPolygon, int32_t* pId1 = nullptr, int32_t* pId2 = nullptr,
                                int32_t* pId3 = nullptr, int32_t* pId4 = nullptr, TFPoint* pIntersectPt = nullptr,
                                TDynDynFPoints* pSplitPolygons = nullptr) const;
  // Indexes are relative to startID.
  bool IsPolygonSelfIntersected_TConstFPoints(const TFPoint* aPolygon, int32_t startID, int32_t endID,
                                              int32_t* pId1 = nullptr, int32_t* pId2 = nullptr,
                                              int32_t* pId3 = nullptr, int32_t* pId4 = nullptr,
                                              TFPoint* pIntersectPt = nullptr,
                                              TDynDynFPoints* pSplitPolygons = nullptr) const;
  bool IsPolygonSelfIntersected_TFPointList(const TList* aPolygon, int32_t* pId1 = nullptr, int32_t* pId2 = nullptr,
                                            int32_t* pId3 = nullptr, int32_t* pId4 = nullptr,
                                            TFPoint* pIntersectPt = nullptr,
                                            TDynDynFPoints* pSplitPolygons = nullptr) const;

  // ---- ordering and transforming --------------------------------------------------------------

  // Closes the polygon (it stays closed) and rotates its vertices so that the one with the
  // largest Y (the smallest X among Ys equal within M2dEpsilon) comes first; minMax = the extent,
  // larger Y in Top.
  void ReSequencePolygonFromTopLeft(TDynFPoints& aPolygon, TFRect& minMax) const;
  // Sorts the polygons by decreasing top, then (tops equal) increasing left; PIsHoles, when given
  // and as long, is permuted alike. Nothing for fewer than two polygons.
  void ReOrderPolygons_DecTopY(TDynDynFPoints& aPolygons, TDynBooleans* PIsHoles = nullptr) const;
  // The points startPtID..endPtID turned counter-clockwise about (aCX, aCY) by aRotDeg degrees;
  // nothing for 0 degrees or an empty range.
  void RotatePolygon(TFPoint* aPolygon, int32_t startPtID, int32_t endPtID, double aCX, double aCY,
                     double aRotDeg) const;
  void RotatePolygon_TFPointArray(TFPoint* aPolygon, int32_t startPtID, int32_t endPtID, double aCX, double aCY,
                                  double aRotDeg) const;
  void RotatePolygon_TDynFPoints(TDynFPoints& aPolygon, double aCX, double aCY, double aRotDeg) const;
  // x becomes 2*aCX - x over startPtID..endPtID; nothing for an empty range or an end index
  // beyond the scratch size.
  void MirrorXPolygon(TFPoint* aPolygon, int32_t startPtID, int32_t endPtID, double aCX) const;
  // ---- merging --------------------------------------------------------------------------------

  // Makes one outline of an outer polygon and a hole. tarPolygon is cleared first; false when
  // either polygon is empty or neither contains the other's first vertex. Both caller polygons are
  // oriented counter-clockwise, re-sequenced from their top-left vertex and closed, in place; the
  // one containing the other's first vertex (the inner polygon's tried first) is the outer one.
  // The bridge (consecutive repeated vertices skipped) follows FPolygonMergeType:
  //   mgHorizon: from the hole's top-left vertex V leftwards to the nearest outer edge, at B; the
  //     outline runs outer 0..k, B, V, the hole backwards (clockwise), V and B both moved down by
  //     FPolygonMergeGap, then the rest of the outer polygon;
  //   mgNear: between the nearest pair of hole vertex V and outer edge point T; the way back runs
  //     FPolygonMergeGap / 2 to the right of T -> V.
  // tarPolygon may be one of the two polygons; it then keeps its re-sequenced points on failure.
  bool MergeOutInnPolygon(TDynFPoints& OutPolygon, TDynFPoints& InnPolygon, TDynFPoints& tarPolygon) const;

  // Graham scan: the array becomes its convex hull, counter-clockwise, ending with the pivot (the
  // lowest point, the rightmost among equals), not closed; collinear points are dropped. Exactly
  // three distinct points come back as they are; fewer give false.
  bool ConvexHull(TDynFPoints& aPtsToPlg) const;

protected:
  friend class TOneInstance<TAbstractM2dPolygonManager>;
  TM2dPolygonManager() = default;
  void Init() override;
};

// The process's one polygon manager, from the module's start step to its stop step.
extern TM2dPolygonManager* M2dPolygonManager;

void StartM2dPolygonManage();
void StopM2dPolygonManage();
