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

// An item of a grid cell's object list filed by GroupPolygons_Grid: the polygon's extent (larger
// Y in Top) and the polygon itself, which stays in the caller's array.
struct TGridPolygon {
  TFRect gpMinMax;
  const TDynFPoints* gpPolygon;
};
using PGridPolygon = TGridPolygon*;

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

  // Not built yet: aTriangles is emptied and the result is false.
  bool PolygonToTriangles(const TDynFPoints& aPolygon, TDynDynFPoints& aTriangles) const;
  // Hatches the polygon: it is inset by half the wider line width (PolygonBuffer01, every piece
  // kept), then lines of that width (heap TFLine) at aLineDeg degrees, one width apart, fill the
  // inset pieces; *pLineSpace receives the spacing. False, with an empty list, when nothing is
  // left after the inset or a width is not a positive number.
  bool PolygonFill_Lines(const TDynFPoints& aPolygon, TList* aLinesLst, double minLnW, double maxLnW,
                         double* pLineSpace, double aLineDeg) const;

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

  // Tolerant: inside by the test above, or within aTol of an edge (the closing edge included).
  // A negative tolerance or one that is not a number counts as 0.
  bool IsPtInPolygonA(const TFPoint& aPt, const TDynFPoints& aPolygon, double aTol = M2dEpsilon) const;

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
  //     outline runs outer 0..k, B, V, the hole backwards (clockwise), then back FPolygonMergeGap
  //     lower and on round the outer polygon. The way back leaves the hole and meets the outer
  //     polygon where their outlines first come down to that height (V and B moved straight down
  //     where the edges beside them are vertical); vertices above it, inside the slit, are left
  //     out. An outline that never comes down so far keeps V and B moved straight down;
  //   mgNear: between the nearest pair of hole vertex V and outer edge point T; the way back runs
  //     FPolygonMergeGap / 2 to the right of T -> V.
  // tarPolygon may be one of the two polygons; it then keeps its re-sequenced points on failure.
  bool MergeOutInnPolygon(TDynFPoints& OutPolygon, TDynFPoints& InnPolygon, TDynFPoints& tarPolygon) const;

  // newPolygons is emptied, then becomes the polygons with every hole merged into the polygon
  // around it: a single polygon is copied; otherwise aPolygons is re-ordered in place by
  // decreasing top, and each polygon not yet used takes in, by MergeOutInnPolygon, every later
  // polygon not yet used that it can. Polygons used by no merge come last, unchanged. Progress
  // ("Polygon Merge", every 50 polygons) and an empty caption with 0 at the end go to
  // FOnRunningProgress. aHostID is clamped to the last index and has no further effect.
  void MergePolygons(TDynDynFPoints& aPolygons, TDynDynFPoints& newPolygons, int32_t aHostID = 0) const;

  // Files every polygon in the cells of a square grid of cell width grdW that its extent meets
  // (touching counts), as a heap TGridPolygon. The old grid is released first. The outputs
  // aMinX..aMaxY receive the extent of all polygons; the grid counts its cells from that extent's
  // lower left corner, round(width / grdW) + 1 columns and round(height / grdW) + 1 rows (1 x 1
  // for a single polygon). False, with no grid and the outputs untouched, for no polygons, a cell
  // width that is not a positive number, or a grid of more than 2^24 cells.
  bool GroupPolygons_Grid(const TDynDynFPoints& allPolygons, double grdW, double& aMinX, double& aMinY,
                          double& aMaxX, double& aMaxY, TDynDynGrids& aGrdGrds) const;

  // Graham scan: the array becomes its convex hull, counter-clockwise, ending with the pivot (the
  // lowest point, the rightmost among equals), not closed; collinear points are dropped. Exactly
  // three distinct points come back as they are; fewer give false. Points all on one line give
  // their two ends, the far one first. A coordinate that is not a finite number, or points too
  // far apart for their differences to be finite, give false.
  bool ConvexHull(TDynFPoints& aPtsToPlg) const;

  // ---- convex splitting -----------------------------------------------------------------------
  // Concave vertices are reported as heap TIntSort items (the data manager's sort items): isInt =
  // the vertex index, isObj = the vertex, isFloat1 = d (concave) or isInt1 = d rounded (others),
  // d being the counter-clockwise turn in [0, 360) from the edge to the previous vertex to the
  // edge to the next one (360 minus the interior angle in a counter-clockwise polygon).

  // aConcavePtLst is cleared and receives every concave vertex with d below aMaxDegree and, with
  // aMinConcavePtSideLength > 0, both sides at least that long, by increasing index; every other
  // vertex is appended to aConvexPtLst when given. A vertex whose neighbours coincide (a spike)
  // counts as convex and the scan goes on. aPolygonOrient = the polygon's orientation. True when
  // a concave vertex was found; false for fewer than three points or no output list.
  bool Get_ConcaveConvexPoints0(const TList* aPtPtrLst, TList* aConcavePtLst, TList* aConvexPtLst,
                                TRotateOrient& aPolygonOrient, double aMaxDegree,
                                double aMinConcavePtSideLength) const;
  // The same on an array; the items' isObj point into aPolygon.
  bool Get_ConcaveConvexPoints1(const TDynFPoints& aPolygon, TList* aConcavePtLst, TList* aConvexPtLst,
                                TRotateOrient& aPolygonOrient, double aMaxDegree,
                                double aMinConcavePtSideLength) const;
  // Cuts the polygon along chords between vertices until every piece is convex, the first chord
  // chosen by FConcaveSortType. oPolygon is oriented counter-clockwise in place; nPolygons (owned
  // point lists) receives every piece as a new open point list, counter-clockwise. With
  // aMinPolygonAreaRatio r != 0 no cut leaves a piece of at most r times its polygon's area, and
  // a polygon of at most that area is output whole with the result false. With
  // blCheckSelfIntersect only self-intersections are cut. A concave polygon that no chord can cut
  // is output whole. The pieces are cut apart by *pSplitGap (0.0001 when null) while
  // FEnableSpligGap is set. Pieces are worked through a list of their own, so no polygon size
  // deepens the call stack; aDepth is counted from for the caller's bookkeeping only. True when
  // nPolygons gained a piece.
  bool Split_PFPointList0(TList* oPolygon, TList* nPolygons, int32_t aDepth, bool blCheckSelfIntersect,
                          double aMaxConcaveDegree, double aMinPolygonAreaRatio, bool aClear_nPolygons,
                          const double* pSplitGap = nullptr) const;
  bool Split_TDynFPoints1(TDynFPoints& oPolygon, TDynDynFPoints& nPolygons, bool blCheckSelfIntersect,
                          double aMaxConcaveDegree, double aMinPolygonAreaRatio, bool aClear_nPolygons,
                          const double* pSplitGap = nullptr) const;
  // The linked polygon (consecutive duplicates skipped) split into polygonsLst, which is cleared
  // first: no self-intersection check, area ratio 0.05.
  bool Split_Polygons_TVectPoint(PVecPoint oPtHead, PVecPoint oPtTail, TList* polygonsLst,
                                 double maxSplitDegree) const;
  // aPolygon[startPtID..endPtID] (a reversed range is swapped; a negative start, an end index
  // beyond the scratch size or fewer than three points give false), consecutive duplicates
  // dropped, split with area ratio 0.05 and 180 degrees into nPolygons (emptied first).
  bool PolygonToConvexPolygons(const TFPoint* aPolygon, int32_t startPtID, int32_t endPtID,
                               TDynDynFPoints& nPolygons) const;
  // nPtHead..nPtTail is released, then receives the most compact convex piece of the polygon
  // (split at 170 degrees): the highest 0.3 * area / (w * h) + 0.7 * min(w, h) / max(w, h) over
  // the pieces' extents, a term with a zero denominator counting 0. A polygon that stays one piece
  // gives nothing. True when the output is not empty.
  bool Delete_PolygonTail(PVecPoint oPtHead, PVecPoint oPtTail, PVecPoint& nPtHead, PVecPoint& nPtTail) const;

  // ---- offsetting and outline decomposition ---------------------------------------------------
  // An outline grows (shift > 0) or shrinks (shift < 0) by |shift|: every edge, or every line and
  // arc piece, moves sideways away from (towards) the inside; neighbours are joined where they
  // cross, by a round corner about the vertex between them, or at the crossing of their
  // extensions (a mitre). Mitres farther than FMitreLimit times the shift from their vertex are
  // bevelled (the two shifted ends, no spike). A shift of 0, too few points or absent lists give
  // false and an empty output.

  double FMitreLimit = 2.0;  // corners of 60 degrees and wider keep their mitre; sharper ones are bevelled

  // One line (width 0) per edge of the closed polygon, shifted outwards for aShiftSpace > 0 and
  // inwards otherwise; the array form adds the first line once more at the end. aOrient receives
  // the polygon's orientation. True for more than two lines (array form) / any line (list form,
  // heap TFLine; the point list is taken as closed whatever aIsClosedPolygon says).
  bool GetPolygonShiftOutlines_TDynFPoints(const TDynFPoints& polygon, double aShiftSpace, TDynFLines& aOutlines,
                                           TRotateOrient& aOrient) const;
  bool GetPolygonShiftOutlines_TFPointList(TList* ptLst, bool aIsClosedPolygon, double aShiftSpace, TList* aOutLines,
                                           TRotateOrient& aOrient) const;
  // The line-and-arc outline rebuilt as single pieces (two-point laPts items and arcs; arcs that
  // would collapse and arcs of no sweep dropped), written back into oArcLnLst, and shifted into
  // aOutLines (plus a closing piece for a closed outline whose ends do not meet). Lines move
  // sideways, arcs radially about their centres.
  bool GetPolygonShiftOutlines_TFLinearcList(TList* oArcLnLst, bool aIsClosedPolygon, double aShiftSpace,
                                             TList* aOutLines, TRotateOrient& aOrient) const;
  // Shifted lines (one per vertex of oPolygon, as the array form above makes them) joined into
  // points: crossings of neighbours, or corner arcs flattened by the shape decoder.
  bool OutlinesToPolyXXX(const TDynFPoints& oPolygon, bool aBufferOut, const TDynFLines& aOutlines,
                         TDynFPoints& nPolygon, bool aIsClosedPolygon) const;
  // Shifted lines (heap TFLine) joined into a line-and-arc outline, round corners with
  // blBufferExtendInArc, mitres otherwise. The closing corner of a closed outline replaces the
  // last line's end where the two lines meet.
  bool OutlinesToArcLines_TFPointList(TList* oPtLst, bool aBufferOut, bool blBufferExtendInArc, bool aIsClosedPolygon,
                                      TList* aLnArcLst, TList* aOutLines) const;
  // Shifted line-and-arc pieces joined likewise; oLnArcLst holds the unshifted pieces (their ends
  // are the corner centres). A closed outline's first point is repeated at the end.
  bool OutlinesToArcLines_TFLineArcList(TList* oLnArcLst, bool aBufferOut, TList* aOutLines, TList* aLnArcLst,
                                        bool aIsClosedPolygon, bool blBufferExtendInArc) const;

  // Buffers. With aSplitCrossedPolygons the joined outline is cut at its self-crossings: the loops
  // turning like the source and lying in no larger such loop are the pieces of the offset (all of
  // them, largest first, into APolyXXXs when given: owned line-and-arc lists); the others (folds
  // turned over, nested folds) go to BPolyXXXs. The output is the largest piece. Point outputs
  // flatten arcs.
  bool PolyXXXBuffer_TFPointList_TFLineArcList(TList* oPtLst, bool aIsClosedPolygon, double shiftL,
                                               TList* ALineArcLst, bool aSplitCrossedPolygons,
                                               bool blBufferExtendInArc, TList* APolyXXXs = nullptr,
                                               TList* BPolyXXXs = nullptr) const;
  // Rewrites oLnArcLst into single pieces. A straight outline (no arcs, every point on one line
  // within a relative 1e-9) gives nothing.
  bool PolyXXXBuffer_TFLineArcList_TFLineArcList(TList* oLnArcLst, bool aIsClosedPolygon, double shiftL,
                                                 TList* ALineArcLst, bool aSplitCrossedPolygons,
                                                 bool blBufferExtendInArc, TList* APolyXXXs = nullptr,
                                                 TList* BPolyXXXs = nullptr) const;
  bool PolyXXXBuffer_TFPointList_TFPointList(TList* oPtLst, bool aIsClosedPolygon, double shiftL, TList* nPtLst,
                                             bool aSplitCrossedPolygons, bool PolyXXXinLineArcs,
                                             TList* APolyXXXs = nullptr, TList* BPolyXXXs = nullptr) const;
  bool PolyXXXBuffer_TConstFPoints_TFLineArcList(const TFPoint* oCnstFPts, int32_t aPointNum, bool aIsClosedPolygon,
                                                 double shiftL, TList* ALineArcLst, bool aSplitCrossedPolygons,
                                                 bool PolyXXXinLineArcs, TList* APolyXXXs = nullptr,
                                                 TList* BPolyXXXs = nullptr) const;
  bool PolyXXXBuffer_TConstFPoints_TFPointList(const TFPoint* oCnstFPts, int32_t aPointNum, bool aIsClosedPolygon,
                                               double shiftL, TList* aPtLst, bool aSplitCrossedPolygons,
                                               bool PolyXXXinLineArcs, TList* APolyXXXs = nullptr,
                                               TList* BPolyXXXs = nullptr) const;
  // Linked outputs are released first; a shift of 0 copies the points.
  bool PolyXXXBuffer_TConstFPoints_TVecPoints(const TFPoint* oCnstFPts, int32_t aPointNum, bool aIsClosedPolygon,
                                              double shiftL, PVecPoint& nPointHead, PVecPoint& nPointTail,
                                              bool aSplitCrossedPolygons, bool PolyXXXinLineArcs,
                                              TList* APolyXXXs = nullptr, TList* BPolyXXXs = nullptr) const;
  bool PolyXXXBuffer_TVecPoints_TVecPoints(PVecPoint oPtHead, PVecPoint oPtTail, bool aIsClosedPolygon, double shiftL,
                                           PVecPoint& nPtHead, PVecPoint& nPtTail, bool aSplitCrossedPolygons,
                                           bool PolyXXXinLineArcs, TList* APolyXXXs = nullptr,
                                           TList* BPolyXXXs = nullptr) const;
  bool PolyXXXBuffer_TDynFPoints_TDynFPoints(const TDynFPoints& oPts, bool aIsClosedPolygon, double shiftL,
                                             TDynFPoints& newPolygon, bool aSplitCrossedPolygons,
                                             bool PolyXXXinLineArcs, TList* APolyXXXs = nullptr,
                                             TList* BPolyXXXs = nullptr) const;
  // The closed polygon buffered (mitred corners, or round ones with blBufferExtendInArc) into one
  // array per piece; nPts is emptied first and stays empty when nothing is left.
  // aValidPolygonOrientates is not consulted.
  bool PolygonBuffer01(const TDynFPoints& oPts, double shiftL, TDynDynFPoints& nPts, bool aSplitCrossedPolygons,
                       TRotateOrients aValidPolygonOrientates = {}, bool blBufferExtendInArc = false) const;

  // A self-crossing outline cut into simple closed loops: at the first crossing or touch (edge i
  // upwards, edge j from the last downwards) the part between the two edges becomes its own loop
  // one level deeper. Loops at an even depth go to APolyXXXs, at an odd depth to BPolyXXXs
  // (cleared first; loops without area are left out); IntersectPoints counts the cuts. False
  // for fewer than three points, an outline without crossings or no result list.
  bool DeCompose_Self_Intersected_Polygon_TDynFPoints(const TDynFPoints& aPolygon, TDynDynFPoints* APolyXXXs,
                                                      TDynDynFPoints* BPolyXXXs, int32_t& IntersectPoints) const;
  // The same on a list of heap points into lists of owned point lists.
  bool DeCompose_Self_Intersected_Polygon_TFPointList(const TList* aPolygon, TList* APolyXXXs, TList* BPolyXXXs,
                                                      int32_t& IntersectPoints) const;
  // A line-and-arc outline into owned line-and-arc lists. Every segment takes part (each run of a
  // laPts item and the step between items), every loop comes back as two-point laPts items and
  // arcs; cuts never leave an arc of no sweep. An outline without crossings is one loop.
  bool DeComposePolyXXX_TFLineArcList(const TList* oLnArcLst, TList* APolyXXXs, TList* BPolyXXXs,
                                      int32_t& IntersectPoints) const;

protected:
  friend class TOneInstance<TAbstractM2dPolygonManager>;
  TM2dPolygonManager() = default;
  void Init() override;
};

// The process's one polygon manager, from the module's start step to its stop step.
extern TM2dPolygonManager* M2dPolygonManager;

void StartM2dPolygonManage();
void StopM2dPolygonManage();
