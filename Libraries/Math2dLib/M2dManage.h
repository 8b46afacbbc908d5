// The geometry library's workshop: builds and converts points and rectangles; creates, copies,
// clears and releases every container of the shared geometry types; normalises rectangles and
// angles; table-driven trigonometry, rotations and plane vector arithmetic; regrouping of
// step-and-repeat placements.
//
// The manager keeps no geometry state: every operation works on what the caller passes and owns.
// Conventions:
//  - a pointer list passed in is the caller's; a null list makes an operation do nothing. Items
//    that an operation adds are heap records of the kind the suffix names (new T); items that it
//    removes it frees (delete). _TIntList items are integers in the pointer slots (intptr_t);
//  - linked lists are given by their head and tail; their nodes come from and go back to the data
//    manager's linked-list services;
//  - "equal" means equal within M2dEpsilon (M2dQueryer.IsEqual_Float) unless "exactly" is said;
//  - "rounded" is to the nearest integer, halves to even. Every rounding into 32 bits saturates:
//    a value beyond the range gives INT32_MIN or INT32_MAX, a NaN gives 0;
//  - _TConstFPoints operations take a caller-owned contiguous TFPoint array; the caller
//    guarantees its room. Negative counts or start indexes give nothing.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/OneInstance.h"

#include <cstdint>

class TMemIniFile;
class TStringList;

class TAbstractM2dManager : public TOneInstance<TAbstractM2dManager> {
public:
  // Declared for derived managers and implemented by none: calling it raises EAbstractError.
  virtual void Test(int32_t iVal);

protected:
  friend class TOneInstance<TAbstractM2dManager>;
  TAbstractM2dManager() = default;
};

class TM2dManager : public TAbstractM2dManager {
public:
  static TM2dManager* Create() { return CreateInstance<TM2dManager>(); }

  // ---- values and conversions -------------------------------------------------------------

  TFPoint FPoint(double x, double y) const;
  TFPoint FPoint(int32_t x, int32_t y) const;
  TFPoint FPoint(const TPoint& aPt) const;
  TFPoint FPoint_Double(double x, double y) const;
  TFPoint TPoint_To_TFPoint(const TPoint& aPt) const;
  // Coordinates rounded (saturating).
  TPoint ToTPoint(double x, double y) const;
  TPoint ToTPoint(const TFPoint& aXY) const;
  TPoint TFPoint_To_TPoint(const TFPoint& aXY) const;
  // The same four values as Doubles.
  TFRect FRect(const TRect& aRect) const;
  TFRect TRect_To_TFRect(const TRect& aRect) const;
  // The four values as given; with aDoCheck, Left/Right = smaller/larger X and Top/Bottom =
  // larger/smaller Y.
  TFRect FRect(double aLeft, double aTop, double aRight, double aBottom, bool aDoCheck) const;
  // The rectangle spanned by two points, larger Y in Top.
  TFRect FRect1(const TFPoint& aXY, const TFPoint& bXY) const;
  // Each value rounded (saturating).
  TRect ToTRect(const TFRect& aRect) const;
  TRect ToTRect(double aLeft, double aTop, double aRight, double aBottom) const;
  TRect TFRect_To_TRect(const TFRect& aRect) const;
  TRectF TFRect_To_TRectF(const TFRect& aRect) const;
  TRectF TRect_To_TRectF(const TRect& aRect) const;
  // toXY - frXY.
  TFPoint GetDXY(const TFPoint& frXY, const TFPoint& toXY) const;
  TFPoint Add_TFPoint(const TFPoint& aXY, const TFPoint& bXY) const;
  // Multiply by pi/180 or 180/pi in extended precision, rounded to a Double.
  double DegreeToRadian(double aDegree) const;
  double RadianToDegree(double aRadian) const;
  // A placement with datum, rotation, mirror and shift set; every other field is zero.
  TStepRepeat StepRepeat(const TFPoint& datumnXY, double ccwDeg, LongBool mirrorX, const TFPoint& shiftXY) const;
  // With vertices: vpMinMax = their extent (larger Y in Top), vpCXY = its centre.
  void Complete_TVecPolygon(TVecPolygon& vecPlg) const;

  // ---- container conversions --------------------------------------------------------------

  // Appends the points to aPtLst: new heap copies, or (without allocateMemory) pointers into
  // aPts, which must then outlive the list's use and must not be freed through it.
  void Convert_TDynFPoints_To_TFPointList(TDynFPoints& aPts, TList* aPtLst, bool allocateMemory) const;
  // aPts becomes the list's points (null items skipped).
  void Convert_TFPointList_To_TDynFPoints(const TList* aPtLst, TDynFPoints& aPts) const;
  // The same as a new array (empty for no list).
  TDynFPoints Convert_TFPointList_To_TDynFPoints(const TList* aPtLst) const;
  // Clears toPtLst (freeing its items) and appends the points rounded; nothing for an empty source.
  void Convert_TFPointList_To_TPointList(const TList* frPtLst, TList* toPtLst) const;
  // Appends the list's points as nodes.
  void Convert_TFPointList_To_TVecPoints(const TList* aPtLst, PVecPoint& aHead, PVecPoint& aTail) const;
  void Convert_TPointList_To_TVecPoints(const TList* aPtLst, PVecPoint& aHead, PVecPoint& aTail) const;
  // An array of the aPointNum points from index 0 / from startID.
  TDynFPoints Convert_TConstFPoints_To_TDynFPoints(const TFPoint* aCnstPts, int32_t aPointNum) const;
  TDynFPoints Convert_TConstFPoints_To_TDynFPoints01(const TFPoint* cnstPolygon, int32_t startID,
                                                     int32_t aPointNum) const;
  // Clears aPtLst (freeing its items) and appends aPointNum points from startID: copies, or
  // pointers into cnstPolygon without allocateMemory.
  void Convert_TConstFPoints_To_TFPoints(TFPoint* cnstPolygon, int32_t startID, int32_t aPointNum, TList* aPtLst,
                                         bool allocateMemory) const;
  // Releases the linked list, then fills it with aPointNum points from startID.
  void Convert_TConstFPoints_To_TVecPoints(const TFPoint* cnstPolygon, int32_t startID, int32_t aPointNum,
                                           PVecPoint& aHead, PVecPoint& aTail) const;
  // Writes the array into cnstPolygon from cnstStartID on; aPointNum = the count.
  void Convert_TDynFPoints_To_TConstFPoints(const TDynFPoints& dynPolygon, TFPoint* cnstPolygon, int32_t& aPointNum,
                                            int32_t cnstStartID) const;
  // Appends the array's points as nodes; aPointNum = the count.
  void TDynFPointsToTVecPointList(const TDynFPoints& dynPolygon, PVecPoint& aHead, PVecPoint& aTail,
                                  int32_t& aPointNum) const;
  // aPts becomes the nodes' points from aHead to the list's end / to aTail.
  void Convert_TVecPoints_To_TDynFPoints(PVecPoint aHead, TDynFPoints& aPts) const;
  void Convert_TVecPoints_To_TDynFPoints(PVecPoint aHead, PVecPoint aTail, TDynFPoints& aPts) const;
  // Writes the nodes' points from index 0 on; aPtNum = the count.
  void Convert_TVecPoints_To_TConstFPoints(PVecPoint aHead, PVecPoint aTail, TFPoint* aPolygon,
                                           int32_t& aPtNum) const;
  // Appends the nodes' points as new heap points.
  void Convert_TVecPoints_To_TFPointList(PVecPoint aHead, TList* aPtLst) const;

  // Clears aPtLst (freeing its points), then appends new heap points item by item: a laPts
  // item's points, an arc item flattened by the shape decoder (ArcToPolyLine_TFPointList;
  // pArcSegLength receives its segment length). Points shared by neighbouring items are kept.
  void Convert_TFLineArcList_To_TFPointList(const TList* aLnArcLst, TList* aPtLst,
                                            double* pArcSegLength = nullptr) const;
  // Clears aPtLsts (inner lists and their points freed), then one new point list per source list.
  void Convert_TFLineArcListList_To_TFPointListList(const TList* aLnArcLsts, TList* aPtLsts) const;

  // ---- adding to pointer lists ------------------------------------------------------------

  void Add_TPointList(TList* aPtLst, int32_t aX, int32_t aY) const;
  void Add_TRectList(TList* aRectLst, const TRect& aRect) const;
  void Add_TFPointList(TList* aPtLst, double aX, double aY) const;
  void Add_TFPointList(TList* aPtLst, const TFPoint& aXY) const;
  // A new zeroed TXYSort holding aXY; skipped with the flag when aXY equals the last item's point.
  void Add_TXYSortList(TList* aXYSortLst, const TFPoint& aXY, bool blExitIfSameToLastXY) const;
  // Adds aXY to the last laPts item while it has one of its min(aMaxPtNum, 3) slots free (at
  // least 1) and aXY differs from its last point; a full item whose last point equals aXY takes
  // nothing; otherwise a new laPts item holding aXY alone is appended.
  void Add_TFLineArcList_Point(TList* aLnArcLst, const TFPoint& aXY, int32_t aMaxPtNum) const;
  // Appends a new laArc item.
  void Add_TFLineArcList_Arc(TList* aLnArcLst, const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY,
                             TRotateOrient aOrnt) const;

  // ---- linked lists -----------------------------------------------------------------------

  // Append a node at the tail.
  void Add_VecPointList(PVecPoint& aHead, PVecPoint& aTail, double aX, double aY) const;
  void Add_TBzPointList(PBzPoint& aHead, PBzPoint& aTail, const TFPoint& aXy1, const TFPoint& aCp1,
                        const TFPoint& aCp2, const TFPoint& aXY2) const;
  void Add_TNurbControlPointList(PNurbControlPoint& aHead, PNurbControlPoint& aTail, double aX, double aY,
                                 double aWeight) const;
  // Appends copies of every node from frHead to its list's end. When frHead lies in the target
  // itself, the copying stops at the target's original tail.
  void Append_VecPointList(PVecPoint& toHead, PVecPoint& toTail, PVecPoint frHead) const;
  // A new node right after pInsert (nothing for a null pInsert).
  void Insert_VecPointList(PVecPoint& aHead, PVecPoint& aTail, PVecPoint pInsert, double aX, double aY) const;
  // Unlinks and frees pDelete (nothing unless its links agree with its neighbours).
  void Delete_VecPointList(PVecPoint& aHead, PVecPoint& aTail, PVecPoint pDelete) const;
  // Free every node; head and tail become null.
  void Release_VecPointList(PVecPoint& aHead, PVecPoint& aTail) const;
  void Release_TBzPointList(PBzPoint& aHead, PBzPoint& aTail) const;
  void Release_TNurbControlPointList(PNurbControlPoint& aHead, PNurbControlPoint& aTail) const;
  // The target becomes a copy of frHead..frTail (or to the list's end). A whole list copied onto
  // itself changes nothing; a source inside the target is copied before the target is released.
  void Copy_TVecPoints(PVecPoint frHead, PVecPoint frTail, PVecPoint& toHead, PVecPoint& toTail) const;
  // Reverses the order of the nodes (relinked; every node keeps its point).
  void Reverse_PVecPointList(PVecPoint& aHead, PVecPoint& aTail) const;
  // The same, and each segment runs backwards: XY1 <-> XY2, CP1 <-> CP2.
  void Reverse_PBzPointList(PBzPoint& aHead, PBzPoint& aTail) const;
  // Exchanges the two nodes' coordinates; the links stay.
  void SwapTVecPoint(PVecPoint vPt1, PVecPoint vPt2) const;
  // Appends the nodes aHead..aTail (or to the list's end) to vecPtLst: heap copies (owned by the
  // list) or, without blAllocateMemory, the nodes themselves.
  void Get_VecPointList(PVecPoint aHead, PVecPoint aTail, TList* vecPtLst, bool blAllocateMemory) const;

  // ---- delete by rule ---------------------------------------------------------------------

  // Removes every point inside delMinMax (larger Y in Top, bounds inclusive); frees it if asked.
  void Delete_TFPointList(TList* aPointLst, const TFRect& delMinMax, bool aDoDispose) const;
  // Removes and frees the item pDelete, if it is in the list.
  void Delete_TRectList(TList* aRectLst, TRect* pDelete) const;
  // Removes and frees item delID (ignored when out of range).
  void Delete_TRectList(TList* aRectLst, int32_t delID) const;
  // Removes and frees every item that overlaps or touches delRect (smaller Y in Top).
  void Delete_TRectList(TList* aRectLst, const TRect& delRect) const;
  // Removes and frees the first item containing atXY, searching from the start or from the end.
  void Delete_TRectList(TList* aRectLst, const TPoint& atXY, bool deleteFromBegin) const;

  // ---- release and clear ------------------------------------------------------------------

  // Zeroes the record / each record, then empties the array.
  void Release_TStepRepeat(TStepRepeat& aStpRpt) const;
  void Release_TDynStepRepeats(TDynStepRepeats& aStpRpts) const;
  // Frees every item of grdObjList (blocks from ::operator new), the list itself, and nulls it.
  void Release_TGrid(TGrid& aGrid) const;
  void Release_TDynGrids(TDynGrids& aGrids) const;
  void Release_TDynDynGrids(TDynDynGrids& aGrdGrds) const;
  // Empty the arrays (and their inner arrays).
  void Clear_TDynPoints(TDynPoints& aPts) const;
  void Clear_TDynDynPoints(TDynDynPoints& aPtss) const;
  void Clear_TDynFPoints(TDynFPoints& aPts) const;
  void Clear_TDynDynFPoints(TDynDynFPoints& aPtss) const;
  void Clear_TDynFLines(TDynFLines& aLines) const;
  void Clear_TDynStepRepeats(TDynStepRepeats& aStpRpts) const;
  // Empties the piece's point and placement arrays.
  void Clear_TEditStepRepeat(TEditStepRepeat& aEditStpRpt) const;
  void Clear_TDynEditStepRepeats(TDynEditStepRepeats& aEdStpRpts) const;
  // Empty the list, freeing the items only when asked.
  void Clear_TFPointList(TList* aPtLst, bool aDisposePt) const;
  void Clear_TFLinesList(TList* aLinesLst, bool aDisposeLine) const;
  // Each inner point list cleared (points freed when asked) and freed; the outer list emptied.
  void Clear_TFPointListList(TList* aPtLstLst, bool aDisposePt) const;
  // Free every item of the named kind and empty the list.
  void Clear_TPointList(TList* aPtLst) const;
  void Clear_TRectList(TList* aRectLst) const;
  void Clear_PFRectList(TList* aRectLst) const;
  void Clear_PFPointList(TList* aPtLst) const;
  void Clear_TFLineArcList(TList* aLnArcLst) const;
  void Clear_TFLineArcListList(TList* aLnArcLsts) const;
  void Clear_TArcList(TList* aArcLst) const;
  void Clear_TMinMaxSortList(TList* aMinMaxLst) const;
  void Clear_TXYSortList(TList* aXYSortLst) const;
  void Clear_TXyTrekList(TList* aTrekLst) const;
  // Each polygon's vertex list released, then the record freed.
  void Clear_TVecPolygonsList(TList* aPolygonLst) const;
  // Each group's object list emptied (the objects are not freed) and freed, then the record.
  void Clear_TObjGroupList(TList* aGrpLst) const;
  // Empties the list (integers are not allocated).
  void Clear_TIntList(TList* aIntLst) const;
  // Each inner integer list emptied and freed; the outer list emptied.
  void Clear_TIntIntList(TList* aIntIntLst) const;

  // ---- copy -------------------------------------------------------------------------------
  // Copying an array or a piece onto itself changes nothing.

  // The target becomes a copy of the source.
  void Copy_TDynFPoints(const TDynFPoints& fr, TDynFPoints& to) const;
  void Copy_TDynFLines(const TDynFLines& fr, TDynFLines& to) const;
  void Copy_TDynStepRepeats(const TDynStepRepeats& fr, TDynStepRepeats& to) const;
  // Every polygon copied, in reverse polygon order when asked (points keep their order); on
  // itself with the flag the polygon order is reversed.
  void Copy_TDynDynFPoints(const TDynDynFPoints& fr, TDynDynFPoints& to, bool aReversePolygonSequence) const;
  // Deep copies, placements included.
  void Copy_TEditStepRepeat(const TEditStepRepeat& fr, TEditStepRepeat& to) const;
  void Copy_TDynEditStepRepeats(const TDynEditStepRepeats& fr, TDynEditStepRepeats& to) const;
  // Append heap copies or the same items; nothing for an empty source. A list appended to itself
  // gets copies of its original items once; without allocation that would only duplicate owned
  // pointers, so it does nothing.
  void Copy_TFPointList(TList* frPtLst, TList* toPtLst, bool allocateMemory) const;
  void Copy_TPointList(TList* frPtLst, TList* toPtLst, bool allocateMemory) const;
  void Copy_TFLineArcList(TList* frLnArcLst, TList* toLnArcLst, bool allocateMemory) const;
  // Appends heap copies.
  void Copy_TXyTrekList(TList* frTrekLst, TList* toTrekLst) const;

  // ---- grids and pieces -------------------------------------------------------------------

  // With both counts positive: releases the grid, then grdYnum rows of grdXnum cells, each of
  // width grdW with a new empty object list. Otherwise nothing.
  void Create_TDynDynGrids(TDynDynGrids& aGrdGrds, double grdW, int32_t grdXnum, int32_t grdYnum) const;
  // Appends one zeroed piece; newId (and the result) = its index.
  int32_t AddPiece_TDynEditStepRepeats(TDynEditStepRepeats& aEdStpRpts, int32_t& newId) const;

  // ---- step-and-repeat conversions --------------------------------------------------------

  // aStpRpts becomes a copy of the piece's placements; nothing when it has none.
  void Convert_TEditStepRepeat_To_TDynStepRepeats(const TEditStepRepeat& aEditStpRpt, TDynStepRepeats& aStpRpts) const;
  // All placements of all pieces, in piece order (empty when there are none).
  void Convert_TDynEditStepRepeat_To_TDynStepRepeat(const TDynEditStepRepeats& aEdStpRpts,
                                                    TDynStepRepeats& aStpRpts) const;
  // Clears the piece; with placements: esPieceMinMax = aPceMinMax, datum (0, 0), placements copied.
  void Convert_TDynStepRepeats_To_TEditStepRepeat(const TDynStepRepeats& aStpRpts, const TFRect& aPceMinMax,
                                                  TEditStepRepeat& aEditStpRpt) const;
  // Clears the pieces, sorts the placements by rotation, then (equal rotation) mirror flag, then
  // (equal mirror) shift Y, then (equal Y) shift X, and starts a piece at every change of
  // rotation or mirror; a piece's datum is its first placement's.
  void Convert_TDynStepRepeats_To_TDynEditStepRepeats(const TDynStepRepeats& aStpRpts, const TFRect& aPceMinMax,
                                                      TDynEditStepRepeats& aEdStpRpts) const;

  // ---- rectangles, angles and rotation ----------------------------------------------------

  // Left <= Right; with the flag Bottom <= Top, otherwise Top <= Bottom.
  void Regular_TFRect(TFRect& aRect, bool blMinLeftBottom) const;
  // Left <= Right and Top <= Bottom.
  void Regular_TRect_MinTopLeft(TRect& aRect) const;
  void RegularMinMax_MinTopLeft(int32_t& aMinX, int32_t& aMinY, int32_t& aMaxX, int32_t& aMaxY) const;
  void RegularMinMax(double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) const;
  // Intersection / union, inputs in either Y form, result with the larger Y in Top; an empty
  // intersection is not detected.
  TFRect FRect_And(const TFRect& aRect, const TFRect& bRect) const;
  TFRect FRect_Or(const TFRect& aRect, const TFRect& bRect) const;
  // Left and Right mirrored about x = cX (not re-ordered).
  TFRect MirrorX_TFRect(double cX, const TFRect& aRect) const;
  // The extent (larger Y in Top) of the four corners turned about (cx, cy).
  TFRect RotateRect_Radian(double cx, double cy, const TFRect& aRect, double aRadian) const;
  TFRect RotateRect_Degree(double cx, double cy, const TFRect& aRect, double aDegree) const;
  // The same on an integer rectangle (also written with the larger Y in Top), each value rounded
  // (saturating).
  TRect RotateTRect_Degree(double cx, double cy, const TRect& aRect, double aDegree) const;
  // The angle brought into [0, 360) / [0, 2*pi). Infinities and NaN come back unchanged.
  int32_t RegularDegree_Int(int32_t aDegree) const;
  double RegularDegree_Float(double aDegree) const;
  double RegularRadian(double aRadian) const;
  // Table values of whole degrees; aDegree is taken modulo 360.
  double QuickSin(uint16_t aDegree) const;
  double QuickCos(uint16_t aDegree) const;
  double QuickTan(uint16_t aDegree) const;
  // (aX, aY) turned about (cX, cY) counter-clockwise, given the angle's cosine and sine.
  TFPoint RotateXY(double cX, double cY, double aX, double aY, double aCos, double aSin) const;
  TFPoint RotateXY_Radian(double cX, double cY, double aX, double aY, double aRadian) const;
  TFPoint RotateXY_Radian(const TFPoint& cXY, const TFPoint& aXY, double aRadian) const;
  TFPoint RotateXY_Degree(double cX, double cY, double aX, double aY, double aDegree) const;
  TFPoint RotateXY_Degree(const TFPoint& cXY, const TFPoint& aXY, double aDegree) const;
  // Every point of aPts turned in place: the same result per point as the single-point form.
  void RotateXY_Degree(double cX, double cY, TDynFPoints& aPts, double aDegree) const;
  // Whole degrees: 90, 180 and 270 are exact quarter turns, other angles use the tables.
  TFPoint RotateXY_DegreeQuick(double cX, double cY, double aX, double aY, int32_t aDegree) const;

  // ---- vectors and angles -----------------------------------------------------------------

  TFPoint VectorAdd(const TFPoint& u, const TFPoint& v) const;
  // u - v.
  TFPoint VectorSub(const TFPoint& u, const TFPoint& v) const;
  TFPoint VectorScale(const TFPoint& u, double aScale) const;
  // ux*vx + uy*vy and ux*vy - uy*vx.
  double VectorDotProduct(const TFPoint& u, const TFPoint& v) const;
  double VectorDotProduct(double ux, double uy, double vx, double vy) const;
  double VectorCrossProduct(const TFPoint& u, const TFPoint& v) const;
  double VectorCrossProduct(double ux, double uy, double vx, double vy) const;
  // u / |u|; a vector of length 0 (within tolerance) gives (0.707106781186547, 0.707106781186547).
  TFPoint VectorNormalize(double uX, double uY) const;
  TFPoint VectorNormalize(const TFPoint& u) const;
  // The direction of (vX, vY) / of sXY -> eXY in [0, 2*pi) / [0, 360); (0, 0) gives 3*pi/2 (an X
  // of 0 decides by the sign of Y first).
  double VectorAngle_Radian(double vX, double vY) const;
  double VectorAngle_Radian(const TFPoint& sXY, const TFPoint& eXY) const;
  double VectorAngle_Degree(double vX, double vY) const;
  double VectorAngle_Degree(const TFPoint& sXY, const TFPoint& eXY) const;
  // The turn from u to v in (-pi, pi], counter-clockwise positive (opposite vectors: -pi);
  // 0 for equal vectors and for a vector of length 0. The segment forms use e - s.
  double VectorsAngle_Radian(const TFPoint& u, const TFPoint& v) const;
  double VectorsAngle_Radian(const TFPoint& s1, const TFPoint& e1, const TFPoint& s2, const TFPoint& e2) const;
  double VectorsAngle_Degree(const TFPoint& u, const TFPoint& v) const;
  double VectorsAngle_Degree(const TFPoint& s1, const TFPoint& e1, const TFPoint& s2, const TFPoint& e2) const;
  // Measured in the given orientation: oCCW in [0, 2*pi), oCW in [-2*pi, 0) (equal directions
  // give -2*pi).
  double VectorsAngle_Radian_ByOrient(const TFPoint& u, const TFPoint& v, TRotateOrient aOrient) const;
  double VectorsAngle_Degree_ByOrient(const TFPoint& u, const TFPoint& v, TRotateOrient aOrient) const;

  // ---- point-to-segment distances -----------------------------------------------------------

  // Squared distance from ptXY to the segment (a zero-length segment measures to its start).
  double DistanceSquare_L2P(const TFPoint& lSXY, const TFPoint& lEXY, const TFPoint& ptXY) const;
  // The same, with touchXY = the nearest point of the segment; pPerpendXY = the foot of the
  // perpendicular on the infinite line for an oblique segment and a point off the line, else
  // the nearest point.
  double DistanceSquare_L2P0(const TFPoint& lSXY, const TFPoint& lEXY, const TFPoint& ptXY, TFPoint& touchXY,
                             TFPoint* pPerpendXY = nullptr) const;
  // The distance from (aX, aY) to the segment, with the touch point and perpendicular foot.
  double DistanceL2P(double sX, double sY, double eX, double eY, double aX, double aY, TFPoint* pTouchXY = nullptr,
                     TFPoint* pPerpendXY = nullptr) const;

  // The distance from (aX, aY) to the arc flattened by the shape decoder (in the shared scratch
  // array, at most its size minus one points): the smallest over its chords, the nearest point in
  // pAtXY. An arc that gives no points: aDist = 2147483647.0 and false.
  bool DistanceP2Arc(double aX, double aY, const TArc& arc, double& aDist, TFPoint* pAtXY = nullptr) const;

  // ---- offsets and resampling ---------------------------------------------------------------

  // oXY moved by moveL in the direction sXY -> eXY (a horizontal or vertical segment moves one
  // coordinate only); oXY itself when moveL is 0 (within tolerance) or sXY equals eXY exactly.
  // The integer form rounds.
  TFPoint VectorMoveAlong(double sX, double sY, double eX, double eY, double oX, double oY, double moveL) const;
  TFPoint VectorMoveAlong(const TFPoint& sXY, const TFPoint& eXY, const TFPoint& oXY, double moveL) const;
  TPoint VectorMoveAlong(const TPoint& sXY, const TPoint& eXY, const TPoint& oXY, double moveL) const;
  // aXY + moveL * VectorNormalize(uXY).
  TFPoint VectorMoveAlong01(const TFPoint& aXY, const TFPoint& uXY, double moveL) const;
  // Both ends moved by |offsetL| across the segment: to the right of sXY -> eXY for offsetL >= 0,
  // to the left otherwise. A segment of no length (within tolerance) stays where it is.
  void LineShift(TFPoint& sXY, TFPoint& eXY, double offsetL) const;
  // midXY = the segment's middle; sideXY = the middle moved by offsetL to the left of sXY -> eXY
  // (the middle itself for a segment of no length). The integer form rounds.
  void LineSidePoint(const TFPoint& sXY, const TFPoint& eXY, double offsetL, TFPoint& midXY, TFPoint& sideXY) const;
  void LineSidePoint(const TPoint& sXY, const TPoint& eXY, double offsetL, TPoint& midXY, TPoint& sideXY) const;
  // The point at distance |aXY - sXY| from sXY along sXY -> eXY, moved by offsetL to the right;
  // aXY for a segment of no length. The integer form rounds.
  TFPoint LineSidePoint0(const TFPoint& sXY, const TFPoint& eXY, double offsetL, const TFPoint& aXY) const;
  TPoint LineSidePoint0(const TPoint& sXY, const TPoint& eXY, double offsetL, const TPoint& aXY) const;
  // Empties the linked list, then resamples the polyline every aStepDist along its length: the
  // first vertex, a point after each further aStepDist, and the last vertex. A polyline of fewer
  // than two points gives nothing; a step of 1e-8 or less (or not a number) is refused. True when
  // points were written.
  bool GetStepMovePointList(const TDynFPoints& aPolyLines, double aStepDist, PVecPoint& aHead,
                            PVecPoint& aTail) const;

  // ---- distances between segments and polygons ----------------------------------------------

  // The distance between segment 1 (x1, y1)-(x2, y2) and segment 2 (x3, y3)-(x4, y4): 0 when they
  // meet (both closest points are then the meeting point); otherwise the smallest of start 1,
  // end 1 to segment 2, then start 2, end 2 to segment 1 (first on ties). (xa, ya) lies on
  // segment 1, (xb, yb) on segment 2.
  double DistanceL2L(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double& xa,
                     double& ya, double& xb, double& yb) const;
  double DistanceL2L(const TFPoint& aSXY, const TFPoint& aEXY, const TFPoint& bSXY, const TFPoint& bEXY,
                     TFPoint* pAXY = nullptr, TFPoint* pBXY = nullptr) const;
  // The distance from a segment / a point to a polygon's outline: every edge in order, then the
  // closing edge unless the first and last vertices are equal; a single vertex is measured as a
  // point. The optional outputs receive the closest points (on the line, on the polygon). An
  // empty polygon gives aDist = 2147483647.0, nothing else, and false.
  bool DistanceL2Polygon(const TFPoint& lnSXY, const TFPoint& lnEXY, const TDynFPoints& aDynPts, double& aDist,
                         TFPoint* plnAtXY = nullptr, TFPoint* pPlgAtXY = nullptr) const;
  bool DistanceP2Polygon(const TFPoint& aXY, const TDynFPoints& aDynPts, double& aDist,
                         TFPoint* pPlgAtXY = nullptr) const;

  // ---- clipping, arcs and rectangle merging -------------------------------------------------

  // Clips the segment (sX, sY)-(eX, eY) in place to the rectangle by clamping one axis, then the
  // other, moving the other coordinate along the segment. True when a piece of more than one
  // point remains. A segment lying wholly beyond one side is rejected unchanged. The integer form
  // rounds every moved coordinate and answers a single point by whether it lies inside; the
  // float form rejects a single point. A rectangle with its minimum beyond its maximum holds
  // nothing.
  bool ClipRect_Integer(int32_t aMinX, int32_t aMinY, int32_t aMaxX, int32_t aMaxY, int32_t& sX, int32_t& sY,
                        int32_t& eX, int32_t& eY) const;
  bool ClipRect_Float(double aMinX, double aMinY, double aMaxX, double aMaxY, double& sX, double& sY, double& eX,
                      double& eY) const;
  // Cohen-Sutherland clipping of (x0, y0)-(x1, y1) to the rectangle with lower-left corner
  // (clipRectLeft, clipRectBottom) and upper-right corner (clipRectRight, clipRectTop). The clipped
  // ends go to (cx0, cy0)-(cx1, cy1) and the result is true; a rejected segment gives the input
  // ends back and false. The TFRect form reads the rectangle with the larger Y in Top.
  bool Clip_Line(double x0, double y0, double x1, double y1, double clipRectLeft, double clipRectBottom,
                 double clipRectRight, double clipRectTop, double& cx0, double& cy0, double& cx1, double& cy1) const;
  bool Clip_Line(const TFPoint& sXY, const TFPoint& eXY, const TFRect& clipRect, TFPoint& csXY, TFPoint& ceXY) const;
  // The pieces of the arc inside clipRect (larger Y in Top, bounds inclusive), appended to arcLst
  // (cleared first) as heap TArc records with the arc's centre and orientation. The arc is
  // flattened by the shape decoder; a piece starts or ends where a chord crosses the rectangle's
  // boundary. A full circle (start equal to end) lying wholly inside gives one arc whose start
  // equals its end. True when arcLst is not empty; nothing and false for a null list.
  bool Clip_Arc(const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY, TRotateOrient arcOrnt,
                const TFRect& clipRect, TList* arcLst) const;
  // The centre of the arc from (arcSX, arcSY) to (arcEX, arcEY) with radius |aRadius|, swept in
  // arcOrient: a positive radius gives the shorter arc, a negative one the longer. A radius shorter
  // than half the chord is widened to it (a half circle). Coinciding ends fix no centre: false,
  // the centre untouched and the reason in pErrMsg; otherwise pErrMsg is emptied.
  bool ArcCenterPoint(double arcSX, double arcSY, double arcEX, double arcEY, double aRadius, TRotateOrient arcOrient,
                      double& arcCX, double& arcCY, String* pErrMsg = nullptr) const;
  // The arc's middle point (M2dQueryer.MiddlePoint_Arc).
  TFPoint ArcMiddlePoint(const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY,
                         TRotateOrient arcOrient) const;
  // Merges the integer rectangles (smaller Y in Top) of a _TRectList that meet by mergeModes
  // (M2dQueryer.IntersectedOrInSide_TFRectA, tolerance mergeTol): each pair i < j that meets puts
  // j into i's group (greedy, one pass, not transitive). The list becomes the groups' unions in
  // group order, then the ungrouped rectangles in input order. Fewer than two items: nothing.
  void Merge_TRectList(TList* rectLst, double mergeTol, TShapeInterctModes mergeModes) const;

  // ---- editable shapes ----------------------------------------------------------------------
  // A shape list is a pointer list of heap TEditShape records that it owns. A shape owns its
  // point list (fPointLst, heap TFPoint) whatever its type: every operation that changes a
  // shape's type or clears it frees the list, and no two shapes ever share one. Names: a shape
  // built alone takes sName or, when it is empty, its type's name ("esCircle"), except a point,
  // which keeps an empty name; a shape added to a list without a name is named "%s_%d" from its
  // type's name and the list's count plus one. Extents of points, lines, arcs, circles and
  // rectangles have the smaller Y in Top, those of polygons the larger. pGetShapeMinMax, when
  // given, receives the final extent.

  // "esNone" .. "esDummyType"; an empty text for a value outside the enumeration.
  String EditShapeTypeName(TEditShapeType shpTp) const;
  // Frees the shape's point list, zeroes the record and sets the type; a polygon gets a new empty
  // point list.
  void Initial_TEditShape(TEditShape& editShp, TEditShapeType shpTp) const;
  // Frees the point list and zeroes the record, the name included.
  void Clear_TEditShape(TEditShape& editShp) const;
  // A shape of type shpTp fitted to the rectangle (L, T, R, B) with cx, cy its centre: a point at
  // the centre; a line from (L, T) to (R, B) with radius length / 8; an arc from (cx, T) to
  // (cx, B) about the centre, counter-clockwise, pen radius |start - centre| / 8; a circle of
  // half the diagonal (its extent then centre +- radius); a rectangle of half-sizes |R - L| / 2
  // and |B - T| / 2; a polygon whose list receives (L, T), (L, B), (R, B), (R, T).
  void Assign_TEditShape(TEditShape& editShp, const TFRect& aMinMax, TEditShapeType shpTp, const String& sName,
                         TFRect* pGetShapeMinMax = nullptr) const;
  // A circle; extent centre +- radius.
  void Assign_TEditShape(TEditShape& editShp, const TFPoint& aCirCXY, double aCirRad, const String& sName,
                         TFRect* pGetShapeMinMax = nullptr) const;
  // A line; extent that of its four-corner outline of width 2 * aLineRad, ends not extended.
  void Assign_TEditShape(TEditShape& editShp, const TFPoint& sXY, const TFPoint& eXY, double aLineRad,
                         const String& sName, TFRect* pGetShapeMinMax = nullptr) const;
  // An arc; extent M2dQueryer.GetMinMax_Arc with line width 2 * arcLnRad.
  void Assign_TEditShape_Arc(TEditShape& editShp, const TFPoint& arcStart, const TFPoint& arcEnd,
                             const TFPoint& arcCenter, TRotateOrient arcOrient, double arcLnRad, const String& sName,
                             TFRect* pGetShapeMinMax = nullptr) const;
  // A polygon: copies of the points appended to its list; extent the points'. Nothing for an
  // absent or empty list.
  void Assign_TEditShape(TEditShape& editShp, const TList* ptLst, const String& sName,
                         TFRect* pGetShapeMinMax = nullptr) const;
  // A point; extent point +- radius; the name as given.
  void Assign_TEditShape_esPoint(TEditShape& editShp, const TFPoint& aPtXY, double aPtRad, const String& sName,
                                 TFRect* pGetShapeMinMax = nullptr) const;
  // toEditShp becomes a copy of frEditShp with a list of its own (a copy onto itself: nothing).
  void Assign_TEditShape(const TEditShape& frEditShp, TEditShape& toEditShp) const;
  // Makes a non-polygon an empty polygon (name and extent kept), then appends (aPtX, aPtY)
  // unless it equals the last point.
  void Add_esPolygon_Point(TEditShape& editShp, double aPtX, double aPtY) const;
  // New heap shapes appended to edShpLst; the new shape, or null for an absent list (or an
  // absent or empty point list).
  PEditShape Add_TEditShapeList(TList* edShpLst, const TFRect& aMinMax, TEditShapeType shpTp, const String& sName,
                                TFRect* pGetShapeMinMax = nullptr) const;
  PEditShape Add_TEditShapeList(TList* edShpLst, const TFPoint& aCirCXY, double aCirRad, const String& sName,
                                TFRect* pGetShapeMinMax = nullptr) const;
  PEditShape Add_TEditShapeList(TList* edShpLst, const TList* ptLst, const String& sName,
                                TFRect* pGetShapeMinMax = nullptr) const;
  PEditShape Add_TEditShapeList(TList* edShpLst, const TEditShape& aEditShp) const;
  // Recomputes esMinMax from the geometry; other types are left alone.
  void Update_TEditShape_esMinMax(TEditShape& editShp) const;
  // Moves the extent and every coordinate by the shift; radii stay.
  void Shift_TEditShape(TEditShape& editShp, double shiftX, double shiftY) const;
  // Sorts by extent area |Right - Left| * |Bottom - Top|, increasing or decreasing. The shapes'
  // esDummyFloat, which belongs to the caller, is not touched.
  void Sort_TEditShapeList_esMinMax(TList* edShpLst, bool blIncSort) const;
  // Remove and release: every shape whose extent (read with the larger Y in Top) meets or lies in
  // delMinMax; the first shape, from the start or from the end, whose extent contains atXY; the
  // given shape (if it is in the list); the shape at delID (ignored out of range).
  void Delete_TEditShapeList(TList* edShpLst, const TFRect& delMinMax) const;
  void Delete_TEditShapeList(TList* edShpLst, const TFPoint& atXY, bool deleteFromBegin) const;
  void Delete_TEditShapeList(TList* edShpLst, PEditShape pDelete) const;
  void Delete_TEditShapeList(TList* edShpLst, int32_t delID) const;
  void Clear_TEditShapeList(TList* edShpLst) const;
  void Clear_TDynEditShapes(TDynEditShapes& edShps) const;

  // The one-line text form "name:type:(L,T,R,B):extraID:dummyInt:dummyFloat:(cells):", cells
  // being the 21 signed cells of a non-polygon or "(n)" for a polygon's point count (0 without
  // blGetPolyPoints). Numbers are written with "." whatever the locale, two decimals. In the
  // name "%", ":", "=" and control characters are written as "%" and two hex digits (an empty
  // name as "N"). A polygon's points go to extraStrs (cleared), one "x,y" line each, when
  // blGetPolyPoints is set. False and an empty text for esNone.
  bool Convert_TEditShapeToString(const TEditShape& editShp, String& sShp, TStringList* extraStrs,
                                  bool blGetPolyPoints) const;
  // Reads the text form (numbers with "." or the process's decimal separator). The type must be
  // one of the enumeration and not esNone, extraID a byte, the cells 32-bit integers whose
  // coordinates are finite and radii finite and not negative (an arc's orientation oCCW or oCW);
  // the extent of a non-polygon is recomputed from its cells. A polygon gets an empty point list.
  // False, with the fields read so far kept, for anything else.
  bool Convert_StringToTEditShape(const String& sShp, TEditShape& editShp) const;

  // Settings-file storage in section sSection (empty: "TEditShapeList"): "RoiCount", "Roi%d" =
  // the text form, and for polygons "Roi%d_ExtraInfoCount" and "Roi%d_ExtraInfo%d" lines of five
  // "x,y:" points. Saving erases the section first; the file form creates the folder and writes
  // the file whole or not at all. Loading reads no more shapes or point lines than the section
  // holds keys, recomputes each extent and appends the shapes; the file form clears the list
  // first. True when saved / when the section was read.
  bool Save_TEditShapeList(TMemIniFile* inif, const TList* edShpLst, const String& sSection,
                           bool blSavePolyPoints) const;
  bool Save_TEditShapeList(const String& fileName, const TList* edShpLst, const String& sSection,
                           bool blSavePolyPoints) const;
  bool Load_TEditShapeList(const TMemIniFile* inif, TList* edShpLst, const String& sSection) const;
  bool Load_TEditShapeList(const String& fileName, TList* edShpLst, const String& sSection) const;

protected:
  friend class TOneInstance<TAbstractM2dManager>;
  TM2dManager() = default;
  void Init() override;
};

// The process's one geometry manager, from the module's start step to its stop step.
extern TM2dManager* M2dManager;

void StartM2dManage();
void StopM2dManage();

namespace detail {
// Rounds to the nearest 32-bit integer, halves to even; beyond the range it saturates, NaN gives 0.
int32_t RoundSaturated(long double Value);
}  // namespace detail
