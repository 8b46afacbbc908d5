// UtyDataManage: lists of caller-defined records. Stores copies of records in pointer lists and
// in doubly linked lists, sorts them by an integer or floating-point field, searches and copies
// them.
//
// A record's field is named by its byte offset from the start of the record (callers pass
// offsetof of their field); the operation fixes the field's type: "IntMember" fields are signed
// 32-bit integers, "FloatMember" fields Doubles. A negative offset, or one that reaches into the
// link header of a linked-list node, makes the operation do nothing (or return false).
//
// Linked lists are given by their head and tail; every node begins with BaseObject. Records
// stored by the copying operations are blocks from ::operator new of exactly dataSize bytes and
// belong to the list until it is released.
//
// Every single-key sort is the same partition sort (not stable: equal keys may change places),
// so an order once produced is reproduced by every sort of the library. A range that keeps
// partitioning badly (keys that rise and then fall) is finished by a merge sort, so every order
// sorts in n log n. Sorts move pointers, never record data.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/Classes.h"
#include "Runtime/OneInstance.h"
#include "Runtime/SysTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---------------------------------------------------------------------------------------------
// Records

// The header of every linked-list node; the caller's fields follow it.
struct BaseObject;
using pBaseObject = BaseObject*;
struct BaseObject {
  pBaseObject prior;  // null at the head
  pBaseObject next;   // null at the tail
};

// Item of the lists of Add_TIntSortList: a value, the object it stands for, a second integer and
// a floating value, all zero when created.
struct TIntSort {
  int32_t isInt;
  void* isObj;
  int32_t isInt1;
  double isFloat1;
};
using PIntSort = TIntSort*;

// Item of the lists of Add_TFloatSortList: a value and the object it stands for.
struct TFloatSort {
  double fsFloat;
  uint8_t fsDummy[8];
  void* fsObj;
};
using PFloatSort = TFloatSort*;

// Items of the lists of Add_TXYSortList are the geometry library's TXYSort: the point, the
// object in xyDummyPointer and the row number of IncSort_TXYSortList_IncY_IncX in xyGroupID.

enum TValueSortMode : int32_t {
  smIncreasing,
  smDecreasing,
  smMiddleToSide,
  smSideToMiddle,
  smMiddleToSide_RightFirst,
  smMiddleToSide_LeftFirst,
  smSideToMiddle_RightFirst,
  smSideToMiddle_LeftFirst
};

enum TXYSortMode : int32_t {
  xysmInOutward,
  xysmOutInward,
  xysmZigZag_UpDn_LeftRight,
  xysmZigZag_UpDn_RightLeft,
  xysmZigZag_DnUp_LeftRight,
  xysmZigZag_DnUp_RightLeft,
  xysmZigZag_LeftRight_UpDn,
  xysmZigZag_LeftRight_DnUp,
  xysmZigZag_RightLeft_UpDn,
  xysmZigZag_RightLeft_DnUp
};

namespace detail {
// Lets a head or tail of a typed node list (PVecPoint, PBzPoint, ...) be passed where the linked-
// list operations take a pBaseObject&: the temporary holds the link and writes it back at the end
// of the call.   M.AddData_LinkList(detail::TLinkRef(Head), detail::TLinkRef(Tail), &P, sizeof P);
template <class Node>
class TLinkRef {
public:
  static_assert(std::is_standard_layout_v<Node> && offsetof(Node, prior) == offsetof(BaseObject, prior) &&
                    offsetof(Node, next) == offsetof(BaseObject, next),
                "a linked-list node begins with its prior and next links");
  explicit TLinkRef(Node*& Ref) : FRef(Ref), FLink(reinterpret_cast<pBaseObject>(Ref)) {}
  TLinkRef(const TLinkRef&) = delete;
  TLinkRef& operator=(const TLinkRef&) = delete;
  ~TLinkRef() { FRef = reinterpret_cast<Node*>(FLink); }
  operator pBaseObject&() { return FLink; }

private:
  Node*& FRef;
  pBaseObject FLink;
};

// The straight distance of (dx, dy) without overflow: the larger of |dx| and |dy| times
// sqrt(1 + (smaller / larger)^2); 0 for two equal points; infinite when either is infinite
// (even beside a NaN, as std::hypot), else NaN when either is NaN.
double PlaneDistance(double dx, double dy);
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// The manager

class TUtyDataManager : public TOneInstance<TUtyDataManager> {
public:
  static TUtyDataManager* Create() { return CreateInstance<TUtyDataManager>(); }

  TRunningProgressProc FOnRunningProgress;   // not called by these operations
  TOnOutputLogInfoProc FOnOutputLogInfo;     // not called by these operations

  // ---- pointer lists of record copies -----------------------------------------------------------
  // dataSize <= 0 raises EAssertionFailed "<module> dataSize must > 0" (AddData, InsertData).

  // Appends a copy of the dataSize bytes at dummyPointer (nothing for a null record or list).
  void AddData(TList* list, const void* dummyPointer, int32_t dataSize) const;
  // Inserts a copy at InsertID (0 <= InsertID < count, or any InsertID into an empty list).
  void InsertData(TList* list, const void* dummyPointer, int32_t InsertID, int32_t dataSize) const;
  // Frees and removes entry delID if it exists.
  void DeleteData(TList* list, int32_t delID, int32_t dataSize) const;
  // Frees every entry, then empties the list.
  void ReleaseData(TList* list, int32_t dataSize) const;
  // Empties the list without freeing anything.
  void ClearData(TList* list) const;
  void ReverseData(TList* list) const;
  // Reverses entries stID..endID; nothing when the range is not inside the list.
  void ReverseData01(TList* list, int32_t stID, int32_t endID) const;
  // Exchanges entries iA and iB; nothing when either is outside the list.
  void SwapData(TList* list, int32_t iA, int32_t iB) const;
  int32_t GetDataCount(const TList* list) const;
  bool IsEmpty(const TList* list) const;

  // ---- linked lists of record copies ------------------------------------------------------------
  // A node is dataSize bytes beginning with BaseObject; a dataSize smaller than the header makes
  // these do nothing, and dataSize <= 0 raises EAssertionFailed in InsertData_LinkList,
  // DeleteData_LinkList, ReleaseData_LinkList and CopyData_LinkList.

  // Appends a copy of the record at the tail.
  void AddData_LinkList(pBaseObject& head, pBaseObject& tail, const void* dummyPointer, int32_t dataSize) const;
  // Inserts a copy before InsertPointer (which must be a node of the list); an empty list gets
  // the copy as its only node.
  void InsertData_LinkList(pBaseObject& head, pBaseObject& tail, const void* dummyPointer, pBaseObject InsertPointer,
                           int32_t dataSize) const;
  // Unlinks and frees delPointer. With blCheckDelPointerExist the node is looked up from the head
  // first; without, its links must agree with its neighbours. True when a node was removed.
  LongBool DeleteData_LinkList(pBaseObject& head, pBaseObject& tail, pBaseObject delPointer, int32_t dataSize,
                               bool blCheckDelPointerExist) const;
  // Frees every node from the head; head and tail become null.
  void ReleaseData_LinkList(pBaseObject& head, pBaseObject& tail, int32_t dataSize) const;
  void ReverseData_LinkList(pBaseObject& head, pBaseObject& tail) const;
  // Exchanges the data of two nodes; each node keeps its own links, so the data moves.
  void SwapData_LinkList(pBaseObject pA, pBaseObject pB, int32_t dataSize) const;
  int32_t GetDataCount_LinkList(pBaseObject head) const;
  bool IsEmpty_LinkList(pBaseObject head) const;
  // Links the entries of aLst, in list order, into a linked list (no copies; nothing when an
  // entry is null).
  void Convert_TListToLinkList(TList* aLst, pBaseObject& aHead, pBaseObject& aTail) const;
  // Releases tarList, then fills it with copies of the nodes.
  void CopyData_LinkList(pBaseObject srcHead, pBaseObject srcTail, TList* tarList, int32_t dataSize) const;
  // Releases the target linked list, then fills it with copies of the entries.
  void CopyData(TList* srcList, pBaseObject& tarHead, pBaseObject& tarTail, int32_t dataSize) const;
  // Append copies of each source element once, in order (a list may be appended to itself).
  void AppendData_LinkList(pBaseObject srcHead, pBaseObject srcTail, TList* tarList, int32_t dataSize) const;
  void AppendData_LinkList00(pBaseObject srcHead, pBaseObject srcTail, pBaseObject& tarHead, pBaseObject& tarTail,
                             int32_t dataSize) const;
  void AppendData(TList* srcList, pBaseObject& tarHead, pBaseObject& tarTail, int32_t dataSize) const;

  // ---- memory -----------------------------------------------------------------------------------

  // Exchange Size bytes between two variables (nothing for Size <= 0 or a null pointer).
  void SwapVariable(void* Source, void* Dest, int32_t Size) const;
  void SwapVariable_ASM(void* Source, void* Dest, int32_t Size) const;

  // ---- sorting ----------------------------------------------------------------------------------
  // Ranges: pStartID / pEndID null mean the first / last entry. The start is clamped into the
  // list. The float-member, array and sort-item float sorts clamp the end as well; the
  // integer-member and pointer sorts take it as given, so an end beyond the list raises
  // EListError (before anything moves). A list of fewer than two entries, a null list, an empty
  // range or a null entry in the range changes nothing.

  void IncSortDataByIntMember(TList* list, int32_t MemberOffset, const int32_t* pStartID = nullptr,
                              const int32_t* pEndID = nullptr) const;
  void DecSortDataByIntMember(TList* list, int32_t MemberOffset, const int32_t* pStartID = nullptr,
                              const int32_t* pEndID = nullptr) const;
  void IncSortDataByFloatMember(TList* list, int32_t MemberOffset, const int32_t* pStartID = nullptr,
                                const int32_t* pEndID = nullptr) const;
  void DecSortDataByFloatMember(TList* list, int32_t MemberOffset, const int32_t* pStartID = nullptr,
                                const int32_t* pEndID = nullptr) const;

  // Linked lists are sorted through a pointer list and relinked in the new order.
  void IncSortDataByIntMember_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffset) const;
  void DecSortDataByIntMember_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffset) const;
  void IncSortDataByFloatMember_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffset) const;
  void DecSortDataByFloatMember_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffset) const;

  // The entries themselves: as pointer-sized signed integers, or (TIntList) as the 32-bit
  // integers kept in the slots.
  void IncSortTListPointer(TList* list, const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;
  void DecSortTListPointer(TList* list, const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;
  void IncSort_TIntList(TList* list, const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;
  void DecSort_TIntList(TList* list, const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;

  void IncSortData_IntegerArray(TDynIntegers& aArray, const int32_t* pStartID = nullptr,
                                const int32_t* pEndID = nullptr) const;
  void DecSortData_IntegerArray(TDynIntegers& aArray, const int32_t* pStartID = nullptr,
                                const int32_t* pEndID = nullptr) const;
  void IncSortData_TFloatArray(TDynFloats& aArray, const int32_t* pStartID = nullptr,
                               const int32_t* pEndID = nullptr) const;
  void DecSortData_TFloatArray(TDynFloats& aArray, const int32_t* pStartID = nullptr,
                               const int32_t* pEndID = nullptr) const;

  void IncSort_TFloatSortList(TList* list, const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;
  void DecSort_TFloatSortList(TList* list, const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;
  // By TIntSort's value, second integer or floating value.
  void IncSort_TIntSortList_isInt(TList* list, const int32_t* pStartID = nullptr,
                                  const int32_t* pEndID = nullptr) const;
  void DecSort_TIntSortList_isInt(TList* list, const int32_t* pStartID = nullptr,
                                  const int32_t* pEndID = nullptr) const;
  void IncSort_TIntSortList_isInt1(TList* list, const int32_t* pStartID = nullptr,
                                   const int32_t* pEndID = nullptr) const;
  void DecSort_TIntSortList_isInt1(TList* list, const int32_t* pStartID = nullptr,
                                   const int32_t* pEndID = nullptr) const;
  void IncSort_TIntSortList_isFloat1(TList* list, const int32_t* pStartID = nullptr,
                                     const int32_t* pEndID = nullptr) const;
  void DecSort_TIntSortList_isFloat1(TList* list, const int32_t* pStartID = nullptr,
                                     const int32_t* pEndID = nullptr) const;

  // Sorts [s, e] by the first field, then groups runs whose consecutive first keys differ by at
  // most aTol1 (a chain: each entry against its predecessor) and sorts each group by the second
  // field. With xyLstLst, its sub-lists are freed and it receives one new list per group.
  void IncDecSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2, bool blIncreasing1,
                                     bool blIncreasing2, double aTol1, const int32_t* pStartID = nullptr,
                                     const int32_t* pEndID = nullptr, TList* xyLstLst = nullptr) const;
  void IncSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2, double aTol1,
                                  const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;
  void DecSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2, double aTol1,
                                  const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;

  // Modes 0 and 1 sort the range; modes 2 to 7 reorder the whole list by MiddleSortDataByFloatMember.
  void ValueSort_TFloat(TList* list, int32_t MemberOffset, TValueSortMode sortMode, const int32_t* pStartID = nullptr,
                        const int32_t* pEndID = nullptr) const;
  // The middle and side orders (modes 2 to 7) of the whole list; modes 0 and 1 do nothing.
  void MiddleSortDataByFloatMember(TList* list, int32_t MemberOffset, TValueSortMode midSideSortMode) const;
  // Two fields, each by its own TValueSortMode, grouped by aTol1 on the first.
  void ValueSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2,
                                    TValueSortMode sortMode1, TValueSortMode sortMode2, double aTol1,
                                    const int32_t* pStartID = nullptr, const int32_t* pEndID = nullptr) const;
  // The whole list in rows: by Y, a new row where Y leaves the row's first Y by more than aTol,
  // each row by X (the range arguments are not used). xyGroupID: the item that opens a later row
  // gets the number of rows before it, every item of the last row the number of rows.
  void IncSort_TXYSortList_IncY_IncX(TList* aXYSortLst, double aTol, const int32_t* pStartID = nullptr,
                                     const int32_t* pEndID = nullptr) const;

  // ---- sort-item lists --------------------------------------------------------------------------

  void Add_TIntSortList(TList* list, int32_t aInt, void* pObj) const;
  void Add_TFloatSortList(TList* list, double aFloat, void* pObj) const;
  void Add_TXYSortList(TList* list, const TFPoint& aXY, void* pObj) const;
  void Clear_TIntSortList(TList* list) const;
  void Clear_TFloatSortList(TList* list) const;
  void Clear_TXYSortList(TList* list) const;
  // Frees and removes every item whose point lies inside delMinMax (bounds inclusive, larger Y in
  // Top).
  void Delete_TXYSortList(TList* list, const TFRect& delMinMax) const;
  // Frees and removes every item whose row number equals delXsInt.
  void Delete_TXYSortList1(TList* list, int32_t delXsInt) const;

  // ---- search and checks ------------------------------------------------------------------------

  // Looks findPtr up among the entries (as pointer-sized integers), sorting them first unless
  // aListAlreadySorted. findID: its index, -1 when absent.
  LongBool QuickFindAtIncSortedList(TList* list, void* findPtr, int32_t& findID, bool aListAlreadySorted) const;
  // errId: the first index whose key breaks the order, -1 when sorted (an empty list is sorted).
  bool IsDataSortedIncByIntMember(const TList* list, int32_t MemberOffset, int32_t& errId) const;
  bool IsDataSortedDecByIntMember(const TList* list, int32_t MemberOffset, int32_t& errId) const;
  bool IsDataSortedIncByIntMember_LinkList(pBaseObject head, int32_t MemberOffset, int32_t& errId) const;
  bool IsDataSortedDecByIntMember_LinkList(pBaseObject head, int32_t MemberOffset, int32_t& errId) const;
  // The bounds of the X and Y fields over startId..endId (startId < endId, inside the list).
  // False, with all four 0, for a bad range or when no entry has an ordered X and Y.
  LongBool GetMinMax_XYList(const TList* xyList, int32_t startId, int32_t endId, int32_t MemberOffsetX,
                            int32_t MemberOffsetY, double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) const;

  // ---- path ordering ------------------------------------------------------------------------------
  // Each reorders the caller's entries (or relinks its nodes) into a short travel path through
  // the records' X and Y fields; nothing is copied. The screen cursor shows the hourglass while
  // one runs and is put back when it ends, whatever way it ends. Ranges are [startID, endID]
  // inside the list; a bad range, a null list, a negative offset or a null entry changes
  // nothing. pTotalLength receives the length of the resulting path (0 when nothing was done).
  // Records with NaN coordinates are never chosen as a nearest neighbour; they stay in the list.

  // Nearest-neighbour chaining from startID (or from the entry nearest pNearStartXY, moved
  // there). With pLimitLinkDistance every later entry farther than the limit from the current one
  // is moved next to it instead (no nearest search).
  void LinkPathByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX, int32_t MemberOffsetY,
                          double* pTotalLength = nullptr, const double* pLimitLinkDistance = nullptr,
                          const TFPoint* pNearStartXY = nullptr) const;
  // One pass: where the leg from a to a + 1 crosses or touches a later leg d to d + 1, entries
  // a + 1 .. d are reversed. Needs endID >= startID + 3.
  void UncrossPathByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                             int32_t MemberOffsetY, bool& blHasCrossedLine, double* pTotalLength = nullptr) const;
  // LinkPathByDoubleXY, then up to aUnCrossCount uncrossing passes (until one finds nothing).
  void SortPathByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX, int32_t MemberOffsetY,
                          double* pTotalLength = nullptr, const double* pMinLinkDistance = nullptr,
                          const TFPoint* pNearStartXY = nullptr, int32_t aUnCrossCount = 1) const;
  // For large sets: the points are bucketed in a quadtree (leaves of at most 5000), the leaves
  // ordered by their corners, and each leaf's points chained. The int32 mark field is left at 1
  // on every entry. Entries that no leaf received (NaN coordinates) follow at the end in their
  // old order. The total length is not computed (0); pLimitLinkDistance is not used.
  void LinkPathByDoubleXY_QuadTree(TList* xyList, int32_t MemberOffsetX, int32_t MemberOffsetY,
                                   int32_t MemberOffsetMark, double* pTotalLength = nullptr,
                                   const double* pLimitLinkDistance = nullptr) const;
  // Rows (aHorizontalFirst) or columns in alternating directions starting at aStartCorner; values
  // within aSplitTol of a line's first value belong to that line.
  void ZigZagByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX, int32_t MemberOffsetY,
                        TCorner aStartCorner, bool aHorizontalFirst, double aSplitTol,
                        double* pTotalLength = nullptr) const;
  // Rings about the centre (pAssignedCXY, else the mean point), inward to outward when
  // blInOutward, each ring by angle (counter-clockwise when rotateCCW). The two Double work fields
  // receive the squared distance and the angle in degrees. The length is over the whole list.
  void InOutSpiralByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                             int32_t MemberOffsetY, int32_t MemberOffsetDummy1, int32_t MemberOffsetDummy2,
                             bool blInOutward, bool rotateCCW, const TFPoint* pAssignedCXY, double aSplitTol,
                             double* pTotalLength = nullptr) const;
  // One of the spirals or zigzags, by mode.
  void XYSort_TXYSortMode(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX, int32_t MemberOffsetY,
                          int32_t MemberOffsetDummy1, int32_t MemberOffsetDummy2, TXYSortMode xySortMode,
                          const TFPoint* pAssignedCenterXY, double aSplitTol, double* pTotalLength = nullptr) const;
  // Chains line pieces (start SX, SY; end EX, EY) whose ends touch within aEpsion, flipping pieces
  // as needed (the int32 swap field toggles 0/1 per flip) and snapping touching ends to their
  // midpoint. The whole list is processed; it ends up as the chains one after another, each
  // record's int32 group field holding its chain's number (1..aGroupNum).
  void LinkAndGroupContinueLines_ByDoubleSEXYs(TList* xyList, int32_t MemberOffsetSX, int32_t MemberOffsetSY,
                                               int32_t MemberOffsetEX, int32_t MemberOffsetEY, int32_t MemberGroupId,
                                               int32_t MemberSwapId, int32_t& aGroupNum, double aEpsion,
                                               int32_t startID, int32_t endID) const;
  // Clusters of points closer than aGroupDist on both axes (compared within quadtree leaves), each
  // visited as one block: clusters smaller than aGroupMinObjCount join the group of the loose
  // points; the groups are ordered by their boxes' lower-left corners and each group's points
  // chained. The int32 group field receives the group's 1-based position; aGroupNum the number of
  // groups; aGrpMinMaxLst (heap TFRect items, the previous ones freed) the groups' boxes grown by
  // aGroupDist / 2. startID = endID means the whole list.
  void GroupingAndPathOptimize_TList(TList* xyList, int32_t MemberOffsetX, int32_t MemberOffsetY,
                                     int32_t MemberGroupId, int32_t& aGroupNum, double aGroupDist,
                                     int32_t aGroupMinObjCount, TList* aGrpMinMaxLst, int32_t startID,
                                     int32_t endID) const;

  // The same on linked lists: the nodes are gathered, ordered as above and relinked. With
  // aRemainTail the tail node stays last.
  void LinkPathByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX, int32_t MemberOffsetY,
                                   bool aRemainTail, double* pTotalLength = nullptr,
                                   const double* pMinLinkDistance = nullptr) const;
  void UncrossPathByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                      int32_t MemberOffsetY, bool& blHasCrossedLine,
                                      double* pTotalLength = nullptr) const;
  // Links the whole list and makes one uncrossing pass.
  void SortPathByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX, int32_t MemberOffsetY,
                                   double* pTotalLength = nullptr, const double* pMinLinkDistance = nullptr) const;
  void ZigZagByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX, int32_t MemberOffsetY,
                                 TCorner aStartCorner, bool aHorizontalFirst, double aSplitTol,
                                 double* pTotalLength = nullptr) const;
  void LinkPathByDoubleXY_LinkList_QuadTree0(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                             int32_t MemberOffsetY, int32_t IntMarkOffset,
                                             double* pTotalLength = nullptr,
                                             const double* pMinLinkDistance = nullptr) const;
  void GroupingAndPathOptimize_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                        int32_t MemberOffsetY, int32_t MemberGroupId, int32_t& aGroupNum,
                                        double aGroupDist, int32_t aGroupMinObjCount, TList* aGrpMinMaxLst) const;

  // Takes the extent of the objects (or pValidMinMax); changes neither list.
  void Split_ByDistance(TList* objLst, int32_t MemberOffsetX, int32_t MemberOffsetY, TList* splitObjLst,
                        const TFRect* pValidMinMax = nullptr) const;

protected:
  friend class TOneInstance<TUtyDataManager>;
  TUtyDataManager() = default;
  void Init() override;

private:
  void CheckDataSize(int32_t dataSize) const {
    if (dataSize <= 0) DataSizeError();
  }
  void DataSizeError() const;  // raises EAssertionFailed
};

// The process-wide instance, created by the module's start-up step.
extern TUtyDataManager* UtyDataManager;

void UtyDataManageStart();
void UtyDataManageStop();
