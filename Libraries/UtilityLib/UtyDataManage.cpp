/*
 * Keeps records as raw byte copies, either in TList pointer lists or in doubly linked lists whose
 * nodes start with BaseObject's prior and next links, and sorts, searches and checks them by a
 * field read at a caller-given byte offset. Every sort by a field reads the keys once into a work
 * array of key and pointer pairs, sorts that array with a partition sort that falls back to a
 * merge sort, and writes the pointers back. Linked lists are sorted or reversed by gathering their
 * nodes into a TList and relinking them in the new order. Records added with AddData, InsertData
 * or the append and copy methods are owned by their container until DeleteData, ReleaseData or the
 * linked-list delete and release methods free them. The single manager instance lives in
 * UtyDataManager between UtyDataManageStart and UtyDataManageStop.
 */
#include "UtilityLib/UtyDataManage.h"
#include "UtilityLib/UtyDataManage_Fields.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// The one shared manager: UtyDataManageStart creates it and UtyDataManageStop frees it and sets it
// back to null.
TUtyDataManager* UtyDataManager = nullptr;

namespace {

using detail::LinkHeaderSize;
using detail::ReadField;
using detail::WriteField;

// The links are read and written through ReadField and WriteField at their offsets in BaseObject,
// so any record that begins with BaseObject's layout can be chained, whatever its own type.
pBaseObject NextOf(pBaseObject Node) { return ReadField<pBaseObject>(Node, offsetof(BaseObject, next)); }
pBaseObject PriorOf(pBaseObject Node) { return ReadField<pBaseObject>(Node, offsetof(BaseObject, prior)); }
void SetNext(pBaseObject Node, pBaseObject V) { WriteField(Node, offsetof(BaseObject, next), V); }
void SetPrior(pBaseObject Node, pBaseObject V) { WriteField(Node, offsetof(BaseObject, prior), V); }

// A field offset a pointer-list operation may read (the record's size is the caller's business).
bool ValidOffset(int32_t Offset) { return Offset >= 0; }
// A field offset of a linked-list node: after the links, which the relinking rewrites.
bool ValidNodeOffset(int32_t Offset) { return Offset >= LinkHeaderSize; }

// ---- blocks -----------------------------------------------------------------------------------

void* CopyBlock(const void* Rec, int32_t dataSize) {
  // A raw allocation of exactly dataSize bytes holding a bitwise copy of the record; it must be
  // released with FreeBlock, and callers check dataSize before getting here.
  void* Block = ::operator new(std::size_t(dataSize));
  std::memcpy(Block, Rec, std::size_t(dataSize));
  return Block;
}

void FreeBlock(void* Block) { ::operator delete(Block); }

// The copied links would still point into the source list, so both are cleared before the node is
// chained anywhere.
pBaseObject CopyNode(const void* Rec, int32_t dataSize) {
  auto Node = static_cast<pBaseObject>(CopyBlock(Rec, dataSize));
  SetPrior(Node, nullptr);
  SetNext(Node, nullptr);
  return Node;
}

// An empty list has a null tail, and then the node becomes the head too; otherwise the old tail's
// next is pointed at it.
void LinkAtTail(pBaseObject& head, pBaseObject& tail, pBaseObject Node) {
  SetNext(Node, nullptr);
  SetPrior(Node, tail);
  if (tail)
    SetNext(tail, Node);
  else
    head = Node;
  tail = Node;
}

// The next link is read before the block is freed, because it cannot be read afterwards; both ends
// are left null so the list reads as empty.
void FreeNodes(pBaseObject& head, pBaseObject& tail) {
  for (pBaseObject N = head; N;) {
    pBaseObject Next = NextOf(N);
    FreeBlock(N);
    N = Next;
  }
  head = tail = nullptr;
}

// Only for lists whose entries came from CopyBlock, as AddData, InsertData and AppendData_LinkList
// produce them.
void FreeEntries(TList* list) {
  for (int32_t i = 0; i < list->Count(); ++i) FreeBlock(list->Items(i));
  list->Clear();
}

// The nodes from head to tail, in a list sized for them first.
void GatherNodes(pBaseObject head, TList& Nodes) {
  // A first pass counts the nodes so the list is sized once, and the second pass fills it without
  // regrowing.
  int32_t Count = 0;
  for (pBaseObject N = head; N; N = NextOf(N)) ++Count;
  Nodes.SetCapacity(Count);
  for (pBaseObject N = head; N; N = NextOf(N)) Nodes.Add(N);
}

// Links the entries of Nodes in list order; head and tail follow.
void Relink(TList& Nodes, pBaseObject& head, pBaseObject& tail) {
  // Each entry gets its neighbours in list order as prior and next; for [A, B, C], A gets null and
  // B, B gets A and C, C gets B and null. An empty list leaves head and tail null.
  const int32_t Count = Nodes.Count();
  void** P = Nodes.List();
  for (int32_t i = 0; i < Count; ++i) {
    auto N = static_cast<pBaseObject>(P[i]);
    SetPrior(N, i > 0 ? static_cast<pBaseObject>(P[i - 1]) : nullptr);
    SetNext(N, i + 1 < Count ? static_cast<pBaseObject>(P[i + 1]) : nullptr);
  }
  head = Count ? static_cast<pBaseObject>(P[0]) : nullptr;
  tail = Count ? static_cast<pBaseObject>(P[Count - 1]) : nullptr;
}

// ---- the partition sort -----------------------------------------------------------------------
// Pivot = the key at the middle index, read once; Hoare's two scans; recursion on [lo, j] and
// [i, hi]. The two parts never overlap, so sorting the smaller one first and the larger one in
// the loop gives the same order with a stack depth of log n.
//
// Keys that rise and then fall (organ pipes; the Y of the points along a closed outline) keep
// putting the middle key near an end of its range, and the partitioning turns quadratic. So a
// range of more than SmallRange entries that is still unsorted after 2 log2(n) levels is
// finished by a merge sort: n log n on every input. Only inside such a range can the order of
// equal keys differ from what the partitioning alone would give; below SmallRange entries the
// partitioning always runs to the end, its cost being bounded there anyway.
//
// "Before" is the scan condition. It is written as the negation of the opposite test, so a NaN
// on either side moves the index on. With an ordered pivot the scans need no bounds: the pivot
// stops the first ones, and every exchange leaves an entry that stops the next ones. A NaN pivot
// stops nothing, so then the scans stop at the ends of [lo, hi].

constexpr int32_t SmallRange = 16;

// For ordered keys this is Key < Pivot when increasing and Key > Pivot when decreasing; with a NaN
// on either side it is true in both directions.
template <bool Inc, class K>
inline bool Before(K Key, K Pivot) {
  if constexpr (Inc)
    return !(Key >= Pivot);
  else
    return !(Key <= Pivot);
}

// Only floating-point keys can be NaN; an integer pivot always takes the unguarded scans.
template <class K>
inline bool Unordered(K V) {
  if constexpr (std::is_floating_point_v<K>)
    return std::isnan(V);
  else
    return false;
}

// Example, increasing, [3, 1, 2] with pivot 1: i stops at 0 on 3, j steps from 2 to 1 and stops on
// 1, the swap gives [1, 3, 2] with i = 1 and j = 0, the loop ends, and the parts left are [0, 0]
// and [1, 2].
template <bool Inc, bool Guarded, class T, class KeyOf, class K>
inline void Partition(T* A, int32_t lo, int32_t hi, KeyOf Key, K Pivot, int32_t& i, int32_t& j) {
  i = lo;
  j = hi;
  do {
    while ((!Guarded || i < hi) && Before<Inc>(Key(A[i]), Pivot)) ++i;
    while ((!Guarded || j > lo) && Before<Inc>(Pivot, Key(A[j]))) --j;
    if (i <= j) {
      std::swap(A[i], A[j]);
      ++i;
      --j;
    }
  } while (i <= j);
}

// An entry moves left only past keys it is strictly before, so equal keys keep their order;
// MergeSortInto relies on this for its stability.
template <bool Inc, class T, class KeyOf>
void InsertionSort(T* A, std::size_t n, KeyOf Key) {
  for (std::size_t i = 1; i < n; ++i) {
    const T V = A[i];
    std::size_t j = i;
    for (; j > 0 && Before<Inc>(Key(V), Key(A[j - 1])); --j) A[j] = A[j - 1];
    A[j] = V;
  }
}

// Sorts the n entries that Src and Dst both hold into Dst (stable); Src is work space.
template <bool Inc, class T, class KeyOf>
void MergeSortInto(T* Src, T* Dst, std::size_t n, KeyOf Key) {
  if (n <= std::size_t(SmallRange)) {
    InsertionSort<Inc>(Dst, n, Key);
    return;
  }
  const std::size_t m = n / 2;
  MergeSortInto<Inc>(Dst, Src, m, Key);
  MergeSortInto<Inc>(Dst + m, Src + m, n - m, Key);
  // The last entry of the left half is not after the first of the right half, so the merge would
  // only copy the entries over one by one.
  if (!Before<Inc>(Key(Src[m]), Key(Src[m - 1]))) {  // the halves are already in order
    std::copy(Src, Src + n, Dst);
    return;
  }
  std::size_t a = 0, b = m, k = 0;
  while (a < m && b < n) Dst[k++] = Before<Inc>(Key(Src[b]), Key(Src[a])) ? Src[b++] : Src[a++];
  // At most one half has entries left here; each of the two copies puts its leftovers after the
  // merged part.
  std::copy(Src + a, Src + m, Dst + k);
  std::copy(Src + b, Src + n, Dst + k + (m - a));
}

template <bool Inc, class T, class KeyOf>
void MergeSort(T* A, int32_t lo, int32_t hi, KeyOf Key) {
  const std::size_t n = std::size_t(hi - lo + 1);
  // The work array starts as a copy of the range, which gives MergeSortInto its precondition that
  // both arrays hold the same entries.
  std::vector<T> Work(A + lo, A + hi + 1);
  MergeSortInto<Inc>(Work.data(), A + lo, n, Key);
}

template <bool Inc, class T, class KeyOf>
void PartitionSortLevels(T* A, int32_t lo, int32_t hi, KeyOf Key, int32_t Depth) {
  // Each iteration sorts the smaller part by recursion and loops on the larger one; Depth falls by
  // one per level, on both paths.
  while (lo < hi) {
    if (Depth <= 0 && hi - lo >= SmallRange) {
      MergeSort<Inc>(A, lo, hi, Key);
      return;
    }
    --Depth;
    const auto Pivot = Key(A[lo + (hi - lo) / 2]);
    int32_t i, j;
    if (Unordered(Pivot))
      Partition<Inc, true>(A, lo, hi, Key, Pivot, i, j);
    else
      Partition<Inc, false>(A, lo, hi, Key, Pivot, i, j);
    // j - lo and hi - i are the sizes of the two parts less one; comparing them picks the smaller
    // part for the recursion.
    if (j - lo < hi - i) {
      if (lo < j) PartitionSortLevels<Inc>(A, lo, j, Key, Depth);
      lo = i;
    } else {
      if (i < hi) PartitionSortLevels<Inc>(A, i, hi, Key, Depth);
      hi = j;
    }
  }
}

template <bool Inc, class T, class KeyOf>
void PartitionSort(T* A, int32_t lo, int32_t hi, KeyOf Key) {
  if (lo >= hi) return;
  // Two levels per bit: 100 entries give hi - lo + 1 = 100, bit_width 7, and 2 * (7 - 1) = 12
  // levels before a large range goes to the merge sort.
  const int32_t Levels = 2 * (int32_t(std::bit_width(uint32_t(hi - lo) + 1u)) - 1);
  PartitionSortLevels<Inc>(A, lo, hi, Key, Levels);
}

// A key stored next to its record pointer, so the sort compares contiguous keys and moves each
// pointer together with its key.
template <class K>
struct TKeyed {
  K Key;
  void* Ptr;
};

// The range [lo, hi] of a list of Count entries from the optional pointers. The start is clamped
// into the list; the end too when ClampEnd.
struct TRange {
  int32_t lo, hi;
};

// Callers pass at least one entry. Example with 4 entries: a start of -5 becomes 0 and a start of
// 10 becomes 3; an unclamped end of -1 leaves hi below lo, which the sorts treat as nothing to do.
TRange ResolveRange(int32_t Count, const int32_t* pStartID, const int32_t* pEndID, bool ClampEnd) {
  int32_t lo = pStartID ? std::clamp(*pStartID, 0, Count - 1) : 0;
  int32_t hi = pEndID ? *pEndID : Count - 1;
  if (ClampEnd) hi = std::clamp(hi, 0, Count - 1);
  return {lo, hi};
}

// Sorts list entries [lo, hi] by the K field at Offset: the keys are read once into a contiguous
// work array, sorted with their pointers and the pointers written back. Nothing moves when an
// entry is null.
template <bool Inc, class K>
void SortByMember(TList* list, int32_t Offset, int32_t lo, int32_t hi) {
  if (hi <= lo) return;
  void** P = list->List();
  std::vector<TKeyed<K>> Work(std::size_t(hi - lo + 1));
  for (int32_t i = lo; i <= hi; ++i) {
    // A null entry ends the call before anything is written back, so the list is left exactly as
    // it was.
    if (!P[i]) return;
    Work[std::size_t(i - lo)] = {ReadField<K>(P[i], Offset), P[i]};
  }
  PartitionSort<Inc>(Work.data(), 0, hi - lo, [](const TKeyed<K>& E) { return E.Key; });
  for (int32_t i = lo; i <= hi; ++i) P[i] = Work[std::size_t(i - lo)].Ptr;
}

template <bool Inc, class K>
void SortListByMember(TList* list, int32_t Offset, const int32_t* pStartID, const int32_t* pEndID) {
  // Fewer than two entries or a negative offset leave the list as it is.
  if (!list || list->Count() < 2 || !ValidOffset(Offset)) return;
  // Integer keys take the end as given: one beyond the list is the list's index error.
  constexpr bool ClampEnd = std::is_floating_point_v<K>;
  const TRange R = ResolveRange(list->Count(), pStartID, pEndID, ClampEnd);
  if (!ClampEnd && R.hi >= list->Count()) list->Items(R.hi);  // raises EListError
  SortByMember<Inc, K>(list, Offset, R.lo, R.hi);
}

template <bool Inc, class K>
void SortLinkListByMember(pBaseObject& head, pBaseObject& tail, int32_t Offset) {
  // A field offset that falls inside the links is refused, since relinking rewrites those bytes.
  if (!head || !ValidNodeOffset(Offset)) return;
  TList Nodes;
  GatherNodes(head, Nodes);
  if (Nodes.Count() < 2) return;
  SortByMember<Inc, K>(&Nodes, Offset, 0, Nodes.Count() - 1);
  Relink(Nodes, head, tail);
}

// The entries themselves as integers of type K.
template <bool Inc, class K>
void SortListEntries(TList* list, const int32_t* pStartID, const int32_t* pEndID) {
  if (!list || list->Count() < 2) return;
  const TRange R = ResolveRange(list->Count(), pStartID, pEndID, false);
  if (R.hi >= list->Count()) list->Items(R.hi);  // raises EListError
  if (R.hi <= R.lo) return;
  // The range is sorted in place in the list's own pointer array, with no work copy.
  PartitionSort<Inc>(list->List(), R.lo, R.hi, [](void* E) { return K(reinterpret_cast<intptr_t>(E)); });
}

template <bool Inc, class T>
void SortArray(std::vector<T>& A, const int32_t* pStartID, const int32_t* pEndID) {
  // Arrays above INT32_MAX entries are left unsorted, as their indices would not fit the int32_t
  // range.
  if (A.size() < 2 || A.size() > std::size_t(INT32_MAX)) return;
  // Both ends are clamped into the array here, so an end beyond it sorts up to the last element.
  const TRange R = ResolveRange(int32_t(A.size()), pStartID, pEndID, true);
  if (R.hi <= R.lo) return;
  PartitionSort<Inc>(A.data(), R.lo, R.hi, [](T V) { return V; });
}

double FloatAt(const TList* list, int32_t i, int32_t Offset) { return ReadField<double>(list->Items(i), Offset); }

bool AnyNull(const TList* list, int32_t lo, int32_t hi) {
  for (int32_t i = lo; i <= hi; ++i)
    if (!list->Items(i)) return true;
  return false;
}

// Each entry is deleted as a TList, as IncDecSortDataBy2FloatMembers creates them; the records
// those sub-lists point to are not freed.
void FreeSubLists(TList* LstLst) {
  for (int32_t i = 0; i < LstLst->Count(); ++i) delete static_cast<TList*>(LstLst->Items(i));
  LstLst->Clear();
}

// Every mode from smMiddleToSide through smSideToMiddle_LeftFirst, in declaration order, counts as
// a middle mode.
bool IsMiddleMode(TValueSortMode M) { return M >= smMiddleToSide && M <= smSideToMiddle_LeftFirst; }

// The range [s, e] of the two-key sorts: defaults 0 and count - 1, inside the list, s <= e.
TRange Resolve2KeyRange(int32_t Count, const int32_t* pStartID, const int32_t* pEndID) {
  int32_t s = pStartID ? *pStartID : 0;
  int32_t e = pEndID ? *pEndID : Count - 1;
  if (e < s) std::swap(s, e);
  return {std::clamp(s, 0, Count - 1), std::clamp(e, 0, Count - 1)};
}

void SortFloatRange(TList* list, int32_t Offset, bool Inc, int32_t lo, int32_t hi) {
  if (Inc)
    SortByMember<true, double>(list, Offset, lo, hi);
  else
    SortByMember<false, double>(list, Offset, lo, hi);
}

// Sorts [s, e] by the first key and then each chain group by the second key; Groups receives the
// groups as [first, last] index pairs.
void SortAndGroup(TList* list, int32_t Offset1, int32_t Offset2, bool Inc1, bool Inc2, double aTol1, TRange R,
                  std::vector<TRange>& Groups) {
  SortFloatRange(list, Offset1, Inc1, R.lo, R.hi);
  int32_t First = R.lo;
  auto Close = [&](int32_t Last) {
    SortFloatRange(list, Offset2, Inc2, First, Last);
    Groups.push_back({First, Last});
  };
  for (int32_t i = R.lo + 1; i <= R.hi; ++i) {
    // Written as a negated test so that a NaN difference also closes the group.
    if (!(std::fabs(FloatAt(list, i, Offset1) - FloatAt(list, i - 1, Offset1)) <= aTol1)) {
      Close(i - 1);
      First = i;
    }
  }
  Close(R.hi);
}

}  // namespace

namespace detail {
// Scaling by the larger difference keeps the squared term at most 1, so large inputs do not
// overflow; for dx = 3 and dy = 4, A = 4, Q = 0.75, and 4 * sqrt(1.5625) = 5. A NaN input gives
// NaN.
double PlaneDistance(double dx, double dy) {
  long double A = std::fabs(static_cast<long double>(dx));
  long double B = std::fabs(static_cast<long double>(dy));
  if (A < B) std::swap(A, B);
  // An infinite difference is an infinite distance, whatever the other one is (inf / inf below
  // would be NaN).
  if (std::isinf(A) || std::isinf(B)) return HUGE_VAL;
  // Two equal points: the ratio below would be 0 / 0.
  if (A == 0) return std::isnan(B) ? double(B) : 0.0;
  const long double Q = B / A;
  return double(A * std::sqrt(1.0L + Q * Q));
}
}  // namespace detail

void TUtyDataManager::Init() {
  // The base initialisation runs first; the unit name set next is what DataSizeError puts in its
  // message.
  TOneInstance<TUtyDataManager>::Init();
  SetUnitFileName(u"UtyDataManage");
}

void TUtyDataManager::DataSizeError() const {
  // The message is built here, on failure only: the check itself runs on every stored record.
  Assert(false, Format(u"%s dataSize must > 0", {FUnitFileName}), "Libraries/UtilityLib/UtyDataManage");
}

// ---- pointer lists of record copies -------------------------------------------------------------

void TUtyDataManager::AddData(TList* list, const void* dummyPointer, int32_t dataSize) const {
  // The size is checked before the null tests, so a bad size is reported even when the list or
  // record is null.
  CheckDataSize(dataSize);
  if (!list || !dummyPointer) return;
  list->Add(CopyBlock(dummyPointer, dataSize));
}

// An empty list takes the record whatever InsertID is; otherwise InsertID must name an existing
// entry, and the copy goes in before it. An InsertID equal to the count does nothing; AddData
// appends.
void TUtyDataManager::InsertData(TList* list, const void* dummyPointer, int32_t InsertID, int32_t dataSize) const {
  CheckDataSize(dataSize);
  if (!list || !dummyPointer) return;
  if (list->Count() == 0)
    list->Add(CopyBlock(dummyPointer, dataSize));
  else if (InsertID >= 0 && InsertID < list->Count())
    list->Insert(InsertID, CopyBlock(dummyPointer, dataSize));
}

// The record is freed before its slot is removed; the entry must come from CopyBlock.
void TUtyDataManager::DeleteData(TList* list, int32_t delID, int32_t) const {
  if (!list || delID < 0 || delID >= list->Count()) return;
  FreeBlock(list->Items(delID));
  list->Delete(delID);
}

void TUtyDataManager::ReleaseData(TList* list, int32_t) const {
  if (list) FreeEntries(list);
}

void TUtyDataManager::ClearData(TList* list) const {
  // Only the pointers are dropped; the records stay allocated and stay the caller's to free.
  if (list) list->Clear();
}

void TUtyDataManager::ReverseData(TList* list) const {
  if (list && list->Count() > 1) ReverseData01(list, 0, list->Count() - 1);
}

// Both indices are inclusive; a range of one entry or an inverted one is left alone.
void TUtyDataManager::ReverseData01(TList* list, int32_t stID, int32_t endID) const {
  if (!list || stID < 0 || endID >= list->Count() || endID <= stID) return;
  std::reverse(list->List() + stID, list->List() + endID + 1);
}

void TUtyDataManager::SwapData(TList* list, int32_t iA, int32_t iB) const {
  if (!list || iA < 0 || iB < 0 || iA >= list->Count() || iB >= list->Count()) return;
  list->Exchange(iA, iB);
}

int32_t TUtyDataManager::GetDataCount(const TList* list) const { return list ? list->Count() : 0; }

bool TUtyDataManager::IsEmpty(const TList* list) const { return GetDataCount(list) == 0; }

// ---- linked lists of record copies --------------------------------------------------------------

void TUtyDataManager::AddData_LinkList(pBaseObject& head, pBaseObject& tail, const void* dummyPointer,
                                       int32_t dataSize) const {
  // The record must be at least as large as the link header, since CopyNode writes the links into
  // the copy.
  if (!dummyPointer || dataSize < LinkHeaderSize) return;
  LinkAtTail(head, tail, CopyNode(dummyPointer, dataSize));
}

void TUtyDataManager::InsertData_LinkList(pBaseObject& head, pBaseObject& tail, const void* dummyPointer,
                                          pBaseObject InsertPointer, int32_t dataSize) const {
  CheckDataSize(dataSize);
  if (!dummyPointer || dataSize < LinkHeaderSize) return;
  if (!head) {
    LinkAtTail(head, tail, CopyNode(dummyPointer, dataSize));
    return;
  }
  // The insertion point is searched from head before anything is allocated, so a pointer that is
  // not in the list leaves it unchanged without a stray copy.
  pBaseObject At = head;
  while (At && At != InsertPointer) At = NextOf(At);
  if (!At) return;
  // The copy goes in before At, so tail never changes here; when At was the head, the copy becomes
  // the new head.
  pBaseObject Node = CopyNode(dummyPointer, dataSize);
  pBaseObject Before = PriorOf(At);
  SetPrior(Node, Before);
  SetNext(Node, At);
  SetPrior(At, Node);
  if (Before)
    SetNext(Before, Node);
  else
    head = Node;
}

LongBool TUtyDataManager::DeleteData_LinkList(pBaseObject& head, pBaseObject& tail, pBaseObject delPointer,
                                              int32_t dataSize, bool blCheckDelPointerExist) const {
  CheckDataSize(dataSize);
  if (!delPointer || !head) return false;
  // The optional walk costs one pass over the list; without it, delPointer is only checked against
  // its neighbours' links below.
  if (blCheckDelPointerExist) {
    pBaseObject N = head;
    while (N && N != delPointer) N = NextOf(N);
    if (!N) return false;
  }
  pBaseObject Before = PriorOf(delPointer);
  pBaseObject After = NextOf(delPointer);
  // A node whose links disagree with its neighbours is not a node of this list.
  if ((Before ? NextOf(Before) != delPointer : head != delPointer) ||
      (After ? PriorOf(After) != delPointer : tail != delPointer))
    return false;
  if (Before)
    SetNext(Before, After);
  else
    head = After;
  if (After)
    SetPrior(After, Before);
  else
    tail = Before;
  // Freed only after unlinking, and with FreeBlock, so delPointer must come from CopyNode or
  // CopyBlock; it dangles once true is returned.
  FreeBlock(delPointer);
  return true;
}

void TUtyDataManager::ReleaseData_LinkList(pBaseObject& head, pBaseObject& tail, int32_t dataSize) const {
  CheckDataSize(dataSize);
  FreeNodes(head, tail);
}

void TUtyDataManager::ReverseData_LinkList(pBaseObject& head, pBaseObject& tail) const {
  if (!head || !tail) return;
  TList Nodes;
  int32_t Count = 0;
  // Counted and gathered from tail along the prior links, so the list holds the nodes in reverse
  // and Relink chains them in that order.
  for (pBaseObject N = tail; N; N = PriorOf(N)) ++Count;
  Nodes.SetCapacity(Count);
  for (pBaseObject N = tail; N; N = PriorOf(N)) Nodes.Add(N);
  Relink(Nodes, head, tail);
}

// dataSize must be the size of both records. The nodes keep their places in their lists while
// their contents trade places, so a pointer held to pA now sees pB's former data.
void TUtyDataManager::SwapData_LinkList(pBaseObject pA, pBaseObject pB, int32_t dataSize) const {
  if (!pA || !pB || pA == pB || dataSize <= LinkHeaderSize) return;
  // Only the bytes after the links move, which is the same as swapping all and restoring them.
  SwapVariable(reinterpret_cast<uint8_t*>(pA) + LinkHeaderSize, reinterpret_cast<uint8_t*>(pB) + LinkHeaderSize,
               dataSize - LinkHeaderSize);
}

int32_t TUtyDataManager::GetDataCount_LinkList(pBaseObject head) const {
  int32_t Count = 0;
  for (pBaseObject N = head; N; N = NextOf(N)) ++Count;
  return Count;
}

bool TUtyDataManager::IsEmpty_LinkList(pBaseObject head) const { return head == nullptr; }

// The list's entries become the nodes in list order and the list keeps them, so both then refer to
// the same blocks, and these must be freed through one of the two only. An empty list yields null
// head and tail.
void TUtyDataManager::Convert_TListToLinkList(TList* aLst, pBaseObject& aHead, pBaseObject& aTail) const {
  if (!aLst || AnyNull(aLst, 0, aLst->Count() - 1)) return;
  Relink(*aLst, aHead, aTail);
}

void TUtyDataManager::CopyData_LinkList(pBaseObject srcHead, pBaseObject srcTail, TList* tarList,
                                        int32_t dataSize) const {
  // The target's old records are freed before the source nodes are copied into it.
  CheckDataSize(dataSize);
  if (!tarList) return;
  FreeEntries(tarList);
  AppendData_LinkList(srcHead, srcTail, tarList, dataSize);
}

void TUtyDataManager::CopyData(TList* srcList, pBaseObject& tarHead, pBaseObject& tarTail, int32_t dataSize) const {
  if (!srcList || dataSize < LinkHeaderSize) return;
  // The target's old nodes are freed first, so the target ends up holding copies of the source
  // entries only.
  FreeNodes(tarHead, tarTail);
  AppendData(srcList, tarHead, tarTail, dataSize);
}

void TUtyDataManager::AppendData_LinkList(pBaseObject srcHead, pBaseObject, TList* tarList, int32_t dataSize) const {
  // Each node is copied whole, links included, into a plain block in tarList, in the order from
  // srcHead.
  if (!tarList || dataSize <= 0) return;
  for (pBaseObject N = srcHead; N; N = NextOf(N)) tarList->Add(CopyBlock(N, dataSize));
}

void TUtyDataManager::AppendData_LinkList00(pBaseObject srcHead, pBaseObject, pBaseObject& tarHead,
                                            pBaseObject& tarTail, int32_t dataSize) const {
  if (dataSize < LinkHeaderSize) return;
  // Counted first, so that a list appended to itself is copied once.
  int32_t Count = GetDataCount_LinkList(srcHead);
  pBaseObject N = srcHead;
  for (int32_t i = 0; i < Count; ++i, N = NextOf(N)) LinkAtTail(tarHead, tarTail, CopyNode(N, dataSize));
}

void TUtyDataManager::AppendData(TList* srcList, pBaseObject& tarHead, pBaseObject& tarTail, int32_t dataSize) const {
  if (!srcList || dataSize < LinkHeaderSize) return;
  // Null entries are skipped; each other entry becomes a new node at the tail.
  for (int32_t i = 0; i < srcList->Count(); ++i)
    if (void* Rec = srcList->Items(i)) LinkAtTail(tarHead, tarTail, CopyNode(Rec, dataSize));
}

// ---- memory ---------------------------------------------------------------------------------------

void TUtyDataManager::SwapVariable(void* Source, void* Dest, int32_t Size) const {
  // Swaps byte by byte; a null pointer, a size of zero or less, or the same address leaves the
  // memory as it is.
  if (!Source || !Dest || Size <= 0 || Source == Dest) return;
  std::swap_ranges(static_cast<uint8_t*>(Source), static_cast<uint8_t*>(Source) + Size, static_cast<uint8_t*>(Dest));
}

void TUtyDataManager::SwapVariable_ASM(void* Source, void* Dest, int32_t Size) const { SwapVariable(Source, Dest, Size); }

// ---- sorting --------------------------------------------------------------------------------------

void TUtyDataManager::IncSortDataByIntMember(TList* list, int32_t MemberOffset, const int32_t* pStartID,
                                             const int32_t* pEndID) const {
  // The list sort wrappers pick the direction and the key type; integer keys refuse an end beyond
  // the list, while float keys have both ends clamped into it.
  SortListByMember<true, int32_t>(list, MemberOffset, pStartID, pEndID);
}
void TUtyDataManager::DecSortDataByIntMember(TList* list, int32_t MemberOffset, const int32_t* pStartID,
                                             const int32_t* pEndID) const {
  SortListByMember<false, int32_t>(list, MemberOffset, pStartID, pEndID);
}
void TUtyDataManager::IncSortDataByFloatMember(TList* list, int32_t MemberOffset, const int32_t* pStartID,
                                               const int32_t* pEndID) const {
  SortListByMember<true, double>(list, MemberOffset, pStartID, pEndID);
}
void TUtyDataManager::DecSortDataByFloatMember(TList* list, int32_t MemberOffset, const int32_t* pStartID,
                                               const int32_t* pEndID) const {
  SortListByMember<false, double>(list, MemberOffset, pStartID, pEndID);
}

// The linked-list wrappers sort the whole list; the range pointers of the list sorts have no
// counterpart here.
void TUtyDataManager::IncSortDataByIntMember_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffset) const {
  SortLinkListByMember<true, int32_t>(head, tail, MemberOffset);
}
void TUtyDataManager::DecSortDataByIntMember_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffset) const {
  SortLinkListByMember<false, int32_t>(head, tail, MemberOffset);
}
void TUtyDataManager::IncSortDataByFloatMember_LinkList(pBaseObject& head, pBaseObject& tail,
                                                        int32_t MemberOffset) const {
  SortLinkListByMember<true, double>(head, tail, MemberOffset);
}
void TUtyDataManager::DecSortDataByFloatMember_LinkList(pBaseObject& head, pBaseObject& tail,
                                                        int32_t MemberOffset) const {
  SortLinkListByMember<false, double>(head, tail, MemberOffset);
}

// Here the entries themselves are the keys: their pointer values as intptr_t, or, for the TIntList
// sorts, as int32_t.
void TUtyDataManager::IncSortTListPointer(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  SortListEntries<true, intptr_t>(list, pStartID, pEndID);
}
void TUtyDataManager::DecSortTListPointer(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  SortListEntries<false, intptr_t>(list, pStartID, pEndID);
}
void TUtyDataManager::IncSort_TIntList(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  SortListEntries<true, int32_t>(list, pStartID, pEndID);
}
void TUtyDataManager::DecSort_TIntList(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  SortListEntries<false, int32_t>(list, pStartID, pEndID);
}

void TUtyDataManager::IncSortData_IntegerArray(TDynIntegers& aArray, const int32_t* pStartID,
                                               const int32_t* pEndID) const {
  SortArray<true>(aArray, pStartID, pEndID);
}
void TUtyDataManager::DecSortData_IntegerArray(TDynIntegers& aArray, const int32_t* pStartID,
                                               const int32_t* pEndID) const {
  SortArray<false>(aArray, pStartID, pEndID);
}
void TUtyDataManager::IncSortData_TFloatArray(TDynFloats& aArray, const int32_t* pStartID,
                                              const int32_t* pEndID) const {
  SortArray<true>(aArray, pStartID, pEndID);
}
void TUtyDataManager::DecSortData_TFloatArray(TDynFloats& aArray, const int32_t* pStartID,
                                              const int32_t* pEndID) const {
  SortArray<false>(aArray, pStartID, pEndID);
}

void TUtyDataManager::IncSort_TFloatSortList(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  // Fixed-layout sort items, sorted by the named field of TFloatSort or TIntSort through the
  // generic member sorts.
  IncSortDataByFloatMember(list, offsetof(TFloatSort, fsFloat), pStartID, pEndID);
}
void TUtyDataManager::DecSort_TFloatSortList(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  DecSortDataByFloatMember(list, offsetof(TFloatSort, fsFloat), pStartID, pEndID);
}
void TUtyDataManager::IncSort_TIntSortList_isInt(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  IncSortDataByIntMember(list, offsetof(TIntSort, isInt), pStartID, pEndID);
}
void TUtyDataManager::DecSort_TIntSortList_isInt(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  DecSortDataByIntMember(list, offsetof(TIntSort, isInt), pStartID, pEndID);
}
void TUtyDataManager::IncSort_TIntSortList_isInt1(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  IncSortDataByIntMember(list, offsetof(TIntSort, isInt1), pStartID, pEndID);
}
void TUtyDataManager::DecSort_TIntSortList_isInt1(TList* list, const int32_t* pStartID, const int32_t* pEndID) const {
  DecSortDataByIntMember(list, offsetof(TIntSort, isInt1), pStartID, pEndID);
}
void TUtyDataManager::IncSort_TIntSortList_isFloat1(TList* list, const int32_t* pStartID,
                                                    const int32_t* pEndID) const {
  IncSortDataByFloatMember(list, offsetof(TIntSort, isFloat1), pStartID, pEndID);
}
void TUtyDataManager::DecSort_TIntSortList_isFloat1(TList* list, const int32_t* pStartID,
                                                    const int32_t* pEndID) const {
  DecSortDataByFloatMember(list, offsetof(TIntSort, isFloat1), pStartID, pEndID);
}

void TUtyDataManager::IncDecSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2,
                                                    bool blIncreasing1, bool blIncreasing2, double aTol1,
                                                    const int32_t* pStartID, const int32_t* pEndID,
                                                    TList* xyLstLst) const {
  // The sub-lists from any earlier call are freed first, even when this call goes on to sort
  // nothing.
  if (xyLstLst) FreeSubLists(xyLstLst);
  if (!list || list->Count() < 2 || !ValidOffset(MemberOffset1) || !ValidOffset(MemberOffset2)) return;
  const TRange R = Resolve2KeyRange(list->Count(), pStartID, pEndID);
  if (AnyNull(list, R.lo, R.hi)) return;
  std::vector<TRange> Groups;
  SortAndGroup(list, MemberOffset1, MemberOffset2, blIncreasing1, blIncreasing2, aTol1, R, Groups);
  if (!xyLstLst) return;
  for (const TRange& G : Groups) {
    // Each sub-list is a new TList owned by xyLstLst; it holds pointers into the same records as
    // list, not copies, and FreeSubLists deletes it at the start of the next call given that
    // xyLstLst.
    auto Sub = new TList;
    Sub->SetCapacity(G.hi - G.lo + 1);
    for (int32_t i = G.lo; i <= G.hi; ++i) Sub->Add(list->Items(i));
    xyLstLst->Add(Sub);
  }
}

void TUtyDataManager::IncSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2,
                                                 double aTol1, const int32_t* pStartID, const int32_t* pEndID) const {
  IncDecSortDataBy2FloatMembers(list, MemberOffset1, MemberOffset2, true, true, aTol1, pStartID, pEndID);
}

void TUtyDataManager::DecSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2,
                                                 double aTol1, const int32_t* pStartID, const int32_t* pEndID) const {
  IncDecSortDataBy2FloatMembers(list, MemberOffset1, MemberOffset2, false, false, aTol1, pStartID, pEndID);
}

void TUtyDataManager::ValueSort_TFloat(TList* list, int32_t MemberOffset, TValueSortMode sortMode,
                                       const int32_t* pStartID, const int32_t* pEndID) const {
  // The middle modes always take the whole list and ignore pStartID and pEndID; a mode that is
  // neither plain direction nor a middle mode leaves the list as it is.
  if (sortMode == smIncreasing)
    IncSortDataByFloatMember(list, MemberOffset, pStartID, pEndID);
  else if (sortMode == smDecreasing)
    DecSortDataByFloatMember(list, MemberOffset, pStartID, pEndID);
  else
    MiddleSortDataByFloatMember(list, MemberOffset, sortMode);
}

void TUtyDataManager::MiddleSortDataByFloatMember(TList* list, int32_t MemberOffset,
                                                  TValueSortMode midSideSortMode) const {
  if (!IsMiddleMode(midSideSortMode) || !list || list->Count() < 2 || !ValidOffset(MemberOffset)) return;
  const int32_t Count = list->Count();
  if (AnyNull(list, 0, Count - 1)) return;
  // The increasing sort comes first, so P[0] and P[Count - 1] hold the smallest and largest keys
  // and the fixed orders below can be read off the sorted entries.
  IncSortDataByFloatMember(list, MemberOffset);
  void** P = list->List();
  // Example with five sorted entries a0..a4 and m = 2: RightFirst gives a2 a3 a4 a1 a0, LeftFirst
  // a1 a0 a2 a3 a4, SideToMiddle_RightFirst a4 a3 a2 a0 a1, and SideToMiddle_LeftFirst a0 a1 a4 a3
  // a2.
  const int32_t m = Count / 2;
  std::vector<void*> Order;
  Order.reserve(std::size_t(Count));
  auto Up = [&](int32_t From, int32_t To) {
    for (int32_t i = From; i <= To; ++i) Order.push_back(P[i]);
  };
  auto Down = [&](int32_t From, int32_t To) {
    for (int32_t i = From; i >= To; --i) Order.push_back(P[i]);
  };
  switch (midSideSortMode) {
    case smMiddleToSide:
    case smSideToMiddle: {
      // Each entry with its distance from the middle of the key range, sorted by the distance.
      const double Mid = (ReadField<double>(P[0], MemberOffset) + ReadField<double>(P[Count - 1], MemberOffset)) / 2;
      std::vector<TKeyed<double>> Work(static_cast<std::size_t>(Count));
      for (int32_t i = 0; i < Count; ++i)
        Work[std::size_t(i)] = {std::fabs(ReadField<double>(P[i], MemberOffset) - Mid), P[i]};
      auto Key = [](const TKeyed<double>& E) { return E.Key; };
      if (midSideSortMode == smMiddleToSide)
        PartitionSort<true>(Work.data(), 0, Count - 1, Key);
      else
        PartitionSort<false>(Work.data(), 0, Count - 1, Key);
      for (const auto& E : Work) Order.push_back(E.Ptr);
      break;
    }
    case smMiddleToSide_RightFirst:
      Up(m, Count - 1);
      Down(m - 1, 0);
      break;
    case smMiddleToSide_LeftFirst:
      Down(m - 1, 0);
      Up(m, Count - 1);
      break;
    case smSideToMiddle_RightFirst:
      Down(Count - 1, m);
      Up(0, m - 1);
      break;
    default:  // smSideToMiddle_LeftFirst
      Up(0, m - 1);
      Down(Count - 1, m);
      break;
  }
  std::copy(Order.begin(), Order.end(), P);
}

void TUtyDataManager::ValueSortDataBy2FloatMembers(TList* list, int32_t MemberOffset1, int32_t MemberOffset2,
                                                   TValueSortMode sortMode1, TValueSortMode sortMode2, double aTol1,
                                                   const int32_t* pStartID, const int32_t* pEndID) const {
  const bool Middle1 = IsMiddleMode(sortMode1), Middle2 = IsMiddleMode(sortMode2);
  // With no middle mode, any mode other than smIncreasing sorts its key decreasing.
  if (!Middle1 && !Middle2) {
    IncDecSortDataBy2FloatMembers(list, MemberOffset1, MemberOffset2, sortMode1 == smIncreasing,
                                  sortMode2 == smIncreasing, aTol1, pStartID, pEndID);
    return;
  }
  if (!list || list->Count() < 2 || !ValidOffset(MemberOffset1) || !ValidOffset(MemberOffset2)) return;
  const TRange R = Resolve2KeyRange(list->Count(), pStartID, pEndID);
  if (AnyNull(list, R.lo, R.hi)) return;

  std::vector<TRange> Ranges;
  // With a middle first mode the groups are formed on increasing first keys and reordered as
  // groups afterwards. The second key is sorted increasing unless smDecreasing is asked for, and a
  // middle second mode then reorders each group's sorted members.
  const bool Inc1 = Middle1 ? true : sortMode1 == smIncreasing;
  const bool Inc2 = Middle1 ? sortMode2 != smDecreasing : true;
  SortAndGroup(list, MemberOffset1, MemberOffset2, Inc1, Inc2, aTol1, R, Ranges);

  // Each group as a record whose first field is the key of the group's first entry, so that the
  // groups themselves can be ordered by ValueSort_TFloat.
  struct TGroup {
    double Key;
    TList* Members;
  };
  // Both vectors are sized once and never grow, so the addresses taken of their elements stay
  // valid until the entries are written back.
  std::vector<TList> Members(Ranges.size());
  std::vector<TGroup> Groups(Ranges.size());
  TList GroupOrder;
  GroupOrder.SetCapacity(int32_t(Ranges.size()));
  for (std::size_t g = 0; g < Ranges.size(); ++g) {
    // The group's key is the first key of its first entry, so a middle mode places whole groups by
    // that value.
    Groups[g] = {FloatAt(list, Ranges[g].lo, MemberOffset1), &Members[g]};
    Members[g].SetCapacity(Ranges[g].hi - Ranges[g].lo + 1);
    for (int32_t i = Ranges[g].lo; i <= Ranges[g].hi; ++i) Members[g].Add(list->Items(i));
    if (Middle2) MiddleSortDataByFloatMember(&Members[g], MemberOffset2, sortMode2);
    GroupOrder.Add(&Groups[g]);
  }
  if (Middle1) ValueSort_TFloat(&GroupOrder, offsetof(TGroup, Key), sortMode1);

  // The groups together cover [R.lo, R.hi] exactly, so writing them back from R.lo fills that
  // range and touches nothing outside it.
  int32_t At = R.lo;
  for (int32_t g = 0; g < GroupOrder.Count(); ++g) {
    const TList& Group = *static_cast<TGroup*>(GroupOrder.Items(g))->Members;
    for (int32_t i = 0; i < Group.Count(); ++i) list->SetItems(At++, Group.Items(i));
  }
}

// The whole list is sorted; the range pointers are ignored.
void TUtyDataManager::IncSort_TXYSortList_IncY_IncX(TList* aXYSortLst, double aTol, const int32_t*,
                                                    const int32_t*) const {
  if (!aXYSortLst || aXYSortLst->Count() == 0) return;
  const int32_t Count = aXYSortLst->Count();
  if (AnyNull(aXYSortLst, 0, Count - 1)) return;
  constexpr int32_t OffX = offsetof(TXYSort, XY) + offsetof(TFPoint, X);
  constexpr int32_t OffY = offsetof(TXYSort, XY) + offsetof(TFPoint, Y);
  SortByMember<true, double>(aXYSortLst, OffY, 0, Count - 1);
  auto Item = [&](int32_t i) { return static_cast<PXYSort>(aXYSortLst->Items(i)); };
  int32_t RowStart = 0, RowsDone = 0;
  double RowY = Item(0)->XY.Y;
  for (int32_t i = 1; i < Count; ++i) {
    const double Y = Item(i)->XY.Y;
    // A row's extent is measured from its first Y rather than chained: with aTol = 0.1, the Y
    // values 1.0, 1.08 and 1.16 start a new row at 1.16. A NaN Y never starts a row.
    if (std::fabs(Y - RowY) > aTol) {
      // The finished row, [RowStart, i - 1], is sorted by X before the next row begins.
      SortByMember<true, double>(aXYSortLst, OffX, RowStart, i - 1);
      ++RowsDone;
      Item(i)->xyGroupID = RowsDone;
      RowStart = i;
      RowY = Y;
    }
  }
  SortByMember<true, double>(aXYSortLst, OffX, RowStart, Count - 1);
  for (int32_t i = RowStart; i < Count; ++i) Item(i)->xyGroupID = RowsDone + 1;
}

// ---- sort-item lists --------------------------------------------------------------------------------

void TUtyDataManager::Add_TIntSortList(TList* list, int32_t aInt, void* pObj) const {
  if (!list) return;
  // The item is allocated with new and must go through Clear_TIntSortList, which deletes it as a
  // TIntSort.
  auto Item = new TIntSort();  // value-initialised: padding zeroed too
  Item->isInt = aInt;
  Item->isObj = pObj;
  list->Add(Item);
}

void TUtyDataManager::Add_TFloatSortList(TList* list, double aFloat, void* pObj) const {
  if (!list) return;
  auto Item = new TFloatSort();  // value-initialised: padding zeroed too
  Item->fsFloat = aFloat;
  Item->fsObj = pObj;
  list->Add(Item);
}

void TUtyDataManager::Add_TXYSortList(TList* list, const TFPoint& aXY, void* pObj) const {
  if (!list) return;
  auto Item = new TXYSort();  // value-initialised: padding zeroed too
  Item->XY = aXY;
  Item->xyDummyPointer = pObj;
  list->Add(Item);
}

void TUtyDataManager::Clear_TIntSortList(TList* list) const {
  if (!list) return;
  // Every entry is deleted as a TIntSort, so the list must hold only items from Add_TIntSortList.
  for (int32_t i = 0; i < list->Count(); ++i) delete static_cast<PIntSort>(list->Items(i));
  list->Clear();
}

void TUtyDataManager::Clear_TFloatSortList(TList* list) const {
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) delete static_cast<PFloatSort>(list->Items(i));
  list->Clear();
}

void TUtyDataManager::Clear_TXYSortList(TList* list) const {
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) delete static_cast<PXYSort>(list->Items(i));
  list->Clear();
}

void TUtyDataManager::Delete_TXYSortList1(TList* list, int32_t delXsInt) const {
  // Compacts in place: kept entries slide down in their original order, null entries are kept, and
  // the count is cut to what is left. For group IDs 1, 2, 1 and delXsInt 1, one entry remains.
  if (!list) return;
  int32_t Kept = 0;
  void** P = list->List();
  for (int32_t i = 0; i < list->Count(); ++i) {
    auto Item = static_cast<PXYSort>(P[i]);
    if (Item && Item->xyGroupID == delXsInt)
      delete Item;
    else
      P[Kept++] = Item;
  }
  list->SetCount(Kept);
}

// ---- search and checks --------------------------------------------------------------------------------

LongBool TUtyDataManager::QuickFindAtIncSortedList(TList* list, void* findPtr, int32_t& findID,
                                                   bool aListAlreadySorted) const {
  findID = -1;
  if (!list || list->Count() == 0) return false;
  // Sorting here reorders the caller's list in place, and the index returned refers to that new
  // order.
  if (!aListAlreadySorted) IncSortTListPointer(list);
  auto At = [&](int32_t i) { return reinterpret_cast<intptr_t>(list->Items(i)); };
  const intptr_t Target = reinterpret_cast<intptr_t>(findPtr);
  int32_t lo = 0, hi = list->Count() - 1;
  // Besides the middle, both ends of the range are looked at on every step.
  while (lo <= hi) {
    // Each step tests the middle and both ends and then narrows the range by one at the far end as
    // well, since that end has just been tested; with duplicates of the target, whichever copy is
    // hit first is returned.
    const int32_t mid = lo + (hi - lo) / 2;
    if (At(mid) == Target)
      findID = mid;
    else if (At(lo) == Target)
      findID = lo;
    else if (At(hi) == Target)
      findID = hi;
    if (findID >= 0) return true;
    if (Target < At(mid)) {
      ++lo;
      hi = mid - 1;
    } else {
      lo = mid + 1;
      --hi;
    }
  }
  return false;
}

namespace {

template <bool Inc>
bool IsListSortedByInt(const TList* list, int32_t Offset, int32_t& errId) {
  // Equal neighbouring keys count as sorted; errId is the index of the first entry out of order,
  // so keys 1, 3, 2 give errId 2.
  errId = -1;
  if (!list || list->Count() == 0) return true;
  // A bad offset or a null entry returns false with errId still -1, which tells these cases apart
  // from an order error.
  if (!ValidOffset(Offset) || AnyNull(list, 0, list->Count() - 1)) return false;
  int32_t Last = ReadField<int32_t>(list->Items(0), Offset);
  for (int32_t i = 1; i < list->Count(); ++i) {
    const int32_t K = ReadField<int32_t>(list->Items(i), Offset);
    if (Inc ? K < Last : K > Last) {
      errId = i;
      return false;
    }
    Last = K;
  }
  return true;
}

template <bool Inc>
bool IsLinkListSortedByInt(pBaseObject head, int32_t Offset, int32_t& errId) {
  errId = -1;
  if (!head) return true;
  if (!ValidNodeOffset(Offset)) return false;
  int32_t Last = ReadField<int32_t>(head, Offset);
  int32_t i = 1;
  // i counts nodes from head as index 0, so errId is the position of the offending node along the
  // next links.
  for (pBaseObject N = NextOf(head); N; N = NextOf(N), ++i) {
    const int32_t K = ReadField<int32_t>(N, Offset);
    if (Inc ? K < Last : K > Last) {
      errId = i;
      return false;
    }
    Last = K;
  }
  return true;
}

}  // namespace

bool TUtyDataManager::IsDataSortedIncByIntMember(const TList* list, int32_t MemberOffset, int32_t& errId) const {
  return IsListSortedByInt<true>(list, MemberOffset, errId);
}
bool TUtyDataManager::IsDataSortedDecByIntMember(const TList* list, int32_t MemberOffset, int32_t& errId) const {
  return IsListSortedByInt<false>(list, MemberOffset, errId);
}
bool TUtyDataManager::IsDataSortedIncByIntMember_LinkList(pBaseObject head, int32_t MemberOffset,
                                                          int32_t& errId) const {
  return IsLinkListSortedByInt<true>(head, MemberOffset, errId);
}
bool TUtyDataManager::IsDataSortedDecByIntMember_LinkList(pBaseObject head, int32_t MemberOffset,
                                                          int32_t& errId) const {
  return IsLinkListSortedByInt<false>(head, MemberOffset, errId);
}

LongBool TUtyDataManager::GetMinMax_XYList(const TList* xyList, int32_t startId, int32_t endId, int32_t MemberOffsetX,
                                           int32_t MemberOffsetY, double& aMinX, double& aMinY, double& aMaxX,
                                           double& aMaxY) const {
  aMinX = aMinY = aMaxX = aMaxY = 0;
  // The range must hold at least two entries; on any failure the outputs stay zero.
  if (!xyList || startId < 0 || endId >= xyList->Count() || startId >= endId) return false;
  if (!ValidOffset(MemberOffsetX) || !ValidOffset(MemberOffsetY) || AnyNull(xyList, startId, endId)) return false;
  double MinX = 2147483647.0, MinY = 2147483647.0, MaxX = -2147483648.0, MaxY = -2147483648.0;
  for (int32_t i = startId; i <= endId; ++i) {
    const double X = FloatAt(xyList, i, MemberOffsetX), Y = FloatAt(xyList, i, MemberOffsetY);
    if (X < MinX) MinX = X;
    if (X > MaxX) MaxX = X;
    if (Y < MinY) MinY = Y;
    if (Y > MaxY) MaxY = Y;
  }
  // Only NaN coordinates: there is no box, which is a failure, not a box at the origin.
  if (MaxX < MinX || MaxY < MinY) return false;
  aMinX = MinX;
  aMinY = MinY;
  aMaxX = MaxX;
  aMaxY = MaxY;
  return true;
}

void TUtyDataManager::Split_ByDistance(TList* objLst, int32_t MemberOffsetX, int32_t MemberOffsetY, TList*,
                                       const TFRect* pValidMinMax) const {
  // Only the extent is taken; no splitting rule is defined yet, so both lists stay as they are.
  TFRect Box{};
  if (pValidMinMax)
    Box = *pValidMinMax;
  else if (objLst && objLst->Count() > 1)
    GetMinMax_XYList(objLst, 0, objLst->Count() - 1, MemberOffsetX, MemberOffsetY, Box.Left, Box.Bottom, Box.Right,
                     Box.Top);
  (void)Box;
}

// ---- start-up ---------------------------------------------------------------------------------------

void UtyDataManageStart() { UtyDataManager = TUtyDataManager::Create(); }

// FreeAndNil leaves UtyDataManager null, so a later UtyDataManageStart can create a new manager.
void UtyDataManageStop() { FreeAndNil(UtyDataManager); }
