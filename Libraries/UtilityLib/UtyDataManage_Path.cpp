// The data manager's path ordering: nearest-neighbour chains, uncrossing, zigzags, spirals,
// chains of touching line pieces and grouped paths over the quadtree.
#include "UtilityLib/UtyDataManage.h"

#include "Math2dLib/M2dGVariable.h"
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuadTreeManage.h"
#include "Toolkit/Cursor.h"
#include "UtilityLib/UtyDataManage_Fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using detail::LinkHeaderSize;
using detail::ReadField;
using detail::WriteField;

// Starting bound for the nearest-neighbour search: a later entry whose gap reaches this value in
// either axis is never chosen as the next step.
constexpr double FarAway = 2147483647.0;
// Shared tolerance of SegmentsMeet, used both for treating two points as one and for growing a
// segment's box in the collinear tests.
constexpr double CrossTol = 1e-8;

// Only negative offsets are rejected; nothing here checks an offset against the size of the
// caller's record. An empty list of offsets passes.
bool ValidOffsets(std::initializer_list<int32_t> Offsets) {
  return std::all_of(Offsets.begin(), Offsets.end(), [](int32_t O) { return O >= 0; });
}

// The range is inclusive; when lo is greater than hi the loop does not run and the range counts as
// free of nulls.
bool NoNull(const TList* list, int32_t lo, int32_t hi) {
  for (int32_t i = lo; i <= hi; ++i)
    if (!list->Items(i)) return false;
  return true;
}

// A usable range [startID, endID] of at least MinCount entries of a list with no null entry there.
bool UsableRange(const TList* list, int32_t startID, int32_t endID, int32_t MinCount) {
  // Asks for at least two entries in the whole list even when MinCount is 1, so a one-entry list
  // is never usable.
  if (!list || list->Count() < 2) return false;
  const int32_t Count = list->Count();
  if (startID < 0 || startID >= Count || endID < 0 || endID >= Count) return false;
  // Keeps at least MinCount entries inside the range; for example startID 3 with MinCount 4 needs
  // endID of at least 6.
  if (endID < startID + MinCount - 1) return false;
  return NoNull(list, startID, endID);
}

TFPoint XYOf(const void* Rec, int32_t OffX, int32_t OffY) {
  return {ReadField<double>(Rec, OffX), ReadField<double>(Rec, OffY)};
}

// Sums PlaneDistance between each entry and the next over lo..hi in long double to limit rounding
// on long paths; lo equal to hi gives 0. Callers have already checked that the entries are
// non-null.
double PathLength(const TList* list, int32_t lo, int32_t hi, int32_t OffX, int32_t OffY) {
  long double Sum = 0;
  for (int32_t i = lo; i < hi; ++i) {
    const TFPoint A = XYOf(list->Items(i), OffX, OffY), B = XYOf(list->Items(i + 1), OffX, OffY);
    Sum += detail::PlaneDistance(B.X - A.X, B.Y - A.Y);
  }
  return double(Sum);
}

// Reverses lo..hi inclusive directly in the list's backing array; entries outside the range keep
// their places.
void Reverse(TList* list, int32_t lo, int32_t hi) {
  void** P = list->List();
  std::reverse(P + lo, P + hi + 1);
}

// Do the segments A1-A2 and B1-B2 cross, touch or overlap? Coordinates equal within CrossTol
// count as equal; a segment of one point meets nothing.
bool SegmentsMeet(const TFPoint& A1, const TFPoint& A2, const TFPoint& B1, const TFPoint& B2) {
  auto Same = [](const TFPoint& P, const TFPoint& Q) {
    return std::fabs(P.X - Q.X) <= CrossTol && std::fabs(P.Y - Q.Y) <= CrossTol;
  };
  // A segment whose two ends coincide has no direction, so the Side tests below would all give 0;
  // it is ruled out first.
  if (Same(A1, A2) || Same(B1, B2)) return false;
  // A shared end point counts as meeting, so the uncrossing treats two pieces of the path that
  // touch at a repeated point as crossed.
  if (Same(A1, B1) || Same(A1, B2) || Same(A2, B1) || Same(A2, B2)) return true;
  // Sign of the cross product (P-O)×(Q-O), taken in long double so nearly collinear cases keep
  // their sign: 1 when Q is left of the directed line O→P in a y-up plane, -1 when right, 0 when
  // on it.
  auto Side = [](const TFPoint& O, const TFPoint& P, const TFPoint& Q) {
    const long double C = (static_cast<long double>(P.X) - O.X) * (static_cast<long double>(Q.Y) - O.Y) -
                          (static_cast<long double>(P.Y) - O.Y) * (static_cast<long double>(Q.X) - O.X);
    return C > 0 ? 1 : C < 0 ? -1 : 0;
  };
  // Box test used only when Side gave 0: the point lies on the line through S and E, so being
  // inside their box grown by CrossTol puts it on the segment itself.
  auto Within = [](const TFPoint& P, const TFPoint& S, const TFPoint& E) {
    return std::min(S.X, E.X) - CrossTol <= P.X && P.X <= std::max(S.X, E.X) + CrossTol &&
           std::min(S.Y, E.Y) - CrossTol <= P.Y && P.Y <= std::max(S.Y, E.Y) + CrossTol;
  };
  const int d1 = Side(B1, B2, A1), d2 = Side(B1, B2, A2), d3 = Side(A1, A2, B1), d4 = Side(A1, A2, B2);
  // A proper crossing: each segment has its two ends strictly on opposite sides of the other's
  // line.
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  // The remaining meetings are collinear touches or overlaps, where an end lies on the other
  // segment's line and within its extent.
  return (d1 == 0 && Within(A1, B1, B2)) || (d2 == 0 && Within(A2, B1, B2)) || (d3 == 0 && Within(B1, A1, A2)) ||
         (d4 == 0 && Within(B2, A1, A2));
}

// ---- the nearest-neighbour walk ---------------------------------------------------------------------
// The points of the range are copied once into a contiguous array with their entries and the
// walk swaps in there; the entries are written back in the new order at the end.

struct TWalkPoint {
  // Coordinates copied out of the record once, so the walk's inner loop reads a compact array
  // instead of going through the field offsets.
  double X, Y;
  // The list entry these coordinates came from, written back into the list in walk order when the
  // walk is done.
  void* Entry;
};

// Greedy chain: W[0] stays as the start; for each slot a, the later entries are scanned and each
// one closer than the best so far is swapped into a+1. The best that gets displaced lands in slot
// j, which the scan has already passed, and stays available for later slots. Ties keep the first
// entry found, since only a strictly smaller distance wins. Cost grows with the square of the
// count.
void NearestNeighbourWalk(std::vector<TWalkPoint>& W) {
  const std::size_t n = W.size();
  for (std::size_t a = 0; a + 1 < n; ++a) {
    double Best = FarAway;
    const double ax = W[a].X, ay = W[a].Y;
    for (std::size_t j = a + 1; j < n; ++j) {
      const double dx = std::fabs(W[j].X - ax), dy = std::fabs(W[j].Y - ay);
      // Skips the PlaneDistance call whenever either axis gap already reaches the current best.
      if (!(dx < Best && dy < Best)) continue;
      const double D = detail::PlaneDistance(dx, dy);
      if (D < Best) {
        Best = D;
        std::swap(W[j], W[a + 1]);
      }
    }
  }
}

// For each slot a, every later entry whose PlaneDistance from W[a] is greater than Limit is
// swapped into slot a+1 in turn; W[a] is not moved by these swaps, so every test in the inner loop
// compares against the same point.
void LimitWalk(std::vector<TWalkPoint>& W, double Limit) {
  const std::size_t n = W.size();
  for (std::size_t a = 0; a + 1 < n; ++a)
    for (std::size_t j = a + 1; j < n; ++j)
      if (detail::PlaneDistance(W[j].X - W[a].X, W[j].Y - W[a].Y) > Limit) std::swap(W[j], W[a + 1]);
}

// Releases a quadtree however the operation that built it ends.
struct TTreeGuard {
  TQuadTreeNode Root{};
  // Runs when the guard leaves scope, so the tree is released on every return path of the function
  // that holds it.
  ~TTreeGuard() { M2dQuadTreeManager->ReleaseQuadTreeRoot(Root); }
};

// A linked list's nodes in a pointer list, and back.
void GatherNodes(pBaseObject head, TList& Nodes) {
  // The nodes are counted first, so the pointer list is sized once before they are added.
  int32_t Count = 0;
  for (pBaseObject N = head; N; N = N->next) ++Count;
  Nodes.SetCapacity(Count);
  for (pBaseObject N = head; N; N = N->next) Nodes.Add(N);
}

// Rewrites prior and next from the pointer list's order, so any reordering of Nodes becomes the
// list's new order; an empty Nodes clears head and tail.
void Relink(TList& Nodes, pBaseObject& head, pBaseObject& tail) {
  const int32_t Count = Nodes.Count();
  for (int32_t i = 0; i < Count; ++i) {
    auto N = static_cast<pBaseObject>(Nodes.Items(i));
    N->prior = i > 0 ? static_cast<pBaseObject>(Nodes.Items(i - 1)) : nullptr;
    N->next = i + 1 < Count ? static_cast<pBaseObject>(Nodes.Items(i + 1)) : nullptr;
  }
  head = Count ? static_cast<pBaseObject>(Nodes.Items(0)) : nullptr;
  tail = Count ? static_cast<pBaseObject>(Nodes.Items(Count - 1)) : nullptr;
}

// Field offsets must lie past the link header so that reading and writing fields can never touch a
// node's prior and next links.
bool NodeOffsets(std::initializer_list<int32_t> Offsets) {
  return std::all_of(Offsets.begin(), Offsets.end(), [](int32_t O) { return O >= LinkHeaderSize; });
}

// Runs Op on the nodes of a linked list gathered into a pointer list, then relinks them.
template <class Op>
void OnLinkList(pBaseObject& head, pBaseObject& tail, Op&& Fn) {
  // An empty linked list leaves head and tail as they are, and Op is not called.
  if (!head) return;
  TList Nodes;
  GatherNodes(head, Nodes);
  // Op may only reorder the entries of Nodes; Relink then rebuilds every link from their new
  // order.
  Fn(Nodes);
  Relink(Nodes, head, tail);
}

}  // namespace

// ---- sort-item lists ----------------------------------------------------------------------------------

void TUtyDataManager::Delete_TXYSortList(TList* list, const TFRect& delMinMax) const {
  // Compacts in place: entries that are kept slide down to index Kept in their old order, and
  // entries inside the rectangle (edges included) are deleted. Null entries fail the Inside test
  // and are kept. For example, with X values 1, 5 and 9, Left 4, Right 6 and every Y inside, only
  // the entry at 5 is deleted, leaving [1, 9].
  if (!list) return;
  int32_t Kept = 0;
  void** P = list->List();
  for (int32_t i = 0; i < list->Count(); ++i) {
    auto Item = static_cast<PXYSort>(P[i]);
    const bool Inside = Item && delMinMax.Left <= Item->XY.X && Item->XY.X <= delMinMax.Right &&
                        delMinMax.Bottom <= Item->XY.Y && Item->XY.Y <= delMinMax.Top;
    if (Inside)
      delete Item;
    else
      P[Kept++] = Item;
  }
  // Drops the stale tail slots left behind by the compaction.
  list->SetCount(Kept);
}

// ---- path ordering ------------------------------------------------------------------------------------

void TUtyDataManager::LinkPathByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                                         int32_t MemberOffsetY, double* pTotalLength,
                                         const double* pLimitLinkDistance, const TFPoint* pNearStartXY) const {
  TScreenCursorScope Hourglass;
  // Zeroed first, so each early return reports a length of 0.
  if (pTotalLength) *pTotalLength = 0;
  if (!UsableRange(xyList, startID, endID, 2) || !ValidOffsets({MemberOffsetX, MemberOffsetY})) return;
  std::vector<TWalkPoint> W(std::size_t(endID - startID) + 1);
  for (int32_t i = startID; i <= endID; ++i) {
    void* E = xyList->Items(i);
    W[std::size_t(i - startID)] = {ReadField<double>(E, MemberOffsetX), ReadField<double>(E, MemberOffsetY), E};
  }
  // The entry nearest the given point is swapped to the front so the walk starts there. For
  // example, with points (0,0), (5,5) and (9,9) and a start near (8,8), the entry at (9,9) becomes
  // W[0].
  if (pNearStartXY) {
    std::size_t Nearest = 0;
    double Best = HUGE_VAL;
    for (std::size_t i = 0; i < W.size(); ++i) {
      const double D = detail::PlaneDistance(W[i].X - pNearStartXY->X, W[i].Y - pNearStartXY->Y);
      if (D < Best) {
        Best = D;
        Nearest = i;
      }
    }
    std::swap(W[0], W[Nearest]);
  }
  // A given limit replaces the nearest-neighbour walk with LimitWalk.
  if (pLimitLinkDistance)
    LimitWalk(W, *pLimitLinkDistance);
  else
    NearestNeighbourWalk(W);
  // Only startID..endID are rewritten, so entries outside the range keep their places.
  for (int32_t i = startID; i <= endID; ++i) xyList->SetItems(i, W[std::size_t(i - startID)].Entry);
  // Measured on the list after the write-back, so the length is that of the new order.
  if (pTotalLength) *pTotalLength = PathLength(xyList, startID, endID, MemberOffsetX, MemberOffsetY);
}

void TUtyDataManager::UncrossPathByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                                            int32_t MemberOffsetY, bool& blHasCrossedLine,
                                            double* pTotalLength) const {
  TScreenCursorScope Hourglass;
  blHasCrossedLine = false;
  if (pTotalLength) *pTotalLength = 0;
  // Two segments that share no entry need at least four entries, both in the list and in the
  // range.
  if (!xyList || xyList->Count() <= 3 || !UsableRange(xyList, startID, endID, 4) ||
      !ValidOffsets({MemberOffsetX, MemberOffsetY}))
    return;
  // Reads from the list each time it is called, so tests made after a reversal see the new order.
  auto At = [&](int32_t i) { return XYOf(xyList->Items(i), MemberOffsetX, MemberOffsetY); };
  // Segment a→a+1 is tested against every later segment d→d+1 that shares no entry with it; d
  // stops at endID-1 so d+1 stays in range.
  for (int32_t a = startID; a <= endID - 3; ++a) {
    const TFPoint A1 = At(a), A2 = At(a + 1);
    for (int32_t d = a + 2; d <= endID - 1; ++d) {
      if (SegmentsMeet(A1, A2, At(d), At(d + 1))) {
        blHasCrossedLine = true;
        // A 2-opt move: reversing a+1..d changes the path a, a+1, …, d, d+1 into a, d, …, a+1,
        // d+1, so the edges a→a+1 and d→d+1 are replaced by a→d and a+1→d+1. A single pass can
        // leave or create crossings; callers repeat it.
        Reverse(xyList, a + 1, d);
      }
    }
  }
  if (pTotalLength) *pTotalLength = PathLength(xyList, startID, endID, MemberOffsetX, MemberOffsetY);
}

void TUtyDataManager::SortPathByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                                         int32_t MemberOffsetY, double* pTotalLength, const double* pMinLinkDistance,
                                         const TFPoint* pNearStartXY, int32_t aUnCrossCount) const {
  TScreenCursorScope Hourglass;
  // The minimum link distance is passed as LinkPathByDoubleXY's limit, which switches it to
  // LimitWalk.
  LinkPathByDoubleXY(xyList, startID, endID, MemberOffsetX, MemberOffsetY, pTotalLength, pMinLinkDistance,
                     pNearStartXY);
  // Up to aUnCrossCount passes, stopping at the first pass that finds no crossing; a count of 0 or
  // less skips uncrossing.
  for (int32_t Pass = 0; Pass < aUnCrossCount; ++Pass) {
    bool Crossed = false;
    UncrossPathByDoubleXY(xyList, startID, endID, MemberOffsetX, MemberOffsetY, Crossed, nullptr);
    if (!Crossed) break;
  }
  // Recomputed because the length from LinkPathByDoubleXY describes the order before uncrossing.
  // The same checks are repeated so that an unusable range keeps the 0 written earlier.
  if (pTotalLength && UsableRange(xyList, startID, endID, 2) && ValidOffsets({MemberOffsetX, MemberOffsetY}))
    *pTotalLength = PathLength(xyList, startID, endID, MemberOffsetX, MemberOffsetY);
}

void TUtyDataManager::LinkPathByDoubleXY_QuadTree(TList* xyList, int32_t MemberOffsetX, int32_t MemberOffsetY,
                                                  int32_t MemberOffsetMark, double* pTotalLength,
                                                  const double*) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  if (!xyList || xyList->Count() < 2 || !ValidOffsets({MemberOffsetX, MemberOffsetY, MemberOffsetMark})) return;
  const int32_t Count = xyList->Count();
  // Every entry of the list is used, so the whole list must be free of nulls, not only a range.
  if (!NoNull(xyList, 0, Count - 1)) return;
  TFRect Box{};
  // If the bounding box cannot be found the function returns with the list unchanged.
  if (!GetMinMax_XYList(xyList, 0, Count - 1, MemberOffsetX, MemberOffsetY, Box.Left, Box.Bottom, Box.Right, Box.Top))
    return;

  constexpr int32_t LeafObjects = 5000;
  constexpr double LeafMinWidth = 0.01;
  TTreeGuard Tree;
  M2dQuadTreeManager->InitialQuadTreeRoot(Tree.Root, Box, LeafObjects, LeafMinWidth);
  for (int32_t i = 0; i < Count; ++i) {
    void* E = xyList->Items(i);
    // Every mark is cleared, so Take below accepts each entry exactly once.
    WriteField<int32_t>(E, MemberOffsetMark, 0);
    M2dQuadTreeManager->AddObject_ByObjCXY(Tree.Root, XYOf(E, MemberOffsetX, MemberOffsetY), E, 0, 0);
  }

  // The new order is built aside and replaces the list's entries only at the end, so an error on
  // the way leaves the caller's list whole. Entries that no leaf received follow the leaves' ones
  // in their old order.
  const std::vector<void*> Original(xyList->List(), xyList->List() + Count);
  std::vector<void*> Path;
  Path.reserve(std::size_t(Count));

  // The leaves are put in a path by the top-left corner of each leaf's box: a nearest-neighbour
  // pass with one uncross pass, followed by one more uncross pass.
  TList Leaves;
  M2dQuadTreeManager->GetBottomNodesList(Tree.Root, &Leaves);
  if (Leaves.Count() >= 2) {
    // Byte offsets into TQuadTreeNode, so the offset-based path routines read a leaf's corner
    // straight from the node just as they read a record's fields.
    constexpr int32_t CornerX = int32_t(offsetof(TQuadTreeNode, nodeMinMax) + offsetof(TFRect, Left));
    constexpr int32_t CornerY = int32_t(offsetof(TQuadTreeNode, nodeMinMax) + offsetof(TFRect, Top));
    SortPathByDoubleXY(&Leaves, 0, Leaves.Count() - 1, CornerX, CornerY, nullptr, nullptr, nullptr, 1);
    bool Crossed;
    UncrossPathByDoubleXY(&Leaves, 0, Leaves.Count() - 1, CornerX, CornerY, Crossed, nullptr);
  }
  // Appends an entry and sets its mark, skipping entries already taken, so an entry reached twice
  // (from two leaves, or again in the final sweep) appears only once in Path.
  auto Take = [&](void* E) {
    if (ReadField<int32_t>(E, MemberOffsetMark) != 0) return;
    Path.push_back(E);
    WriteField<int32_t>(E, MemberOffsetMark, 1);
  };
  TList Work;
  // Each leaf's objects are chained by nearest neighbour and appended in that order. A leaf with
  // fewer than two objects fails LinkPathByDoubleXY's range check and is appended as it stands.
  for (int32_t l = 0; l < Leaves.Count(); ++l) {
    const TList* Objects = static_cast<TQuadTreeNode*>(Leaves.Items(l))->nodeObjects;
    Work.Clear();
    Work.SetCapacity(Objects->Count());
    for (int32_t i = 0; i < Objects->Count(); ++i) Work.Add(static_cast<PQtObject>(Objects->Items(i))->qtObj);
    LinkPathByDoubleXY(&Work, 0, Work.Count() - 1, MemberOffsetX, MemberOffsetY);
    for (int32_t i = 0; i < Work.Count(); ++i) Take(Work.Items(i));
  }
  // Every entry of Original ends up taken exactly once, so Path holds exactly Count entries and
  // the copy below fills the list completely. The marks are left at 1.
  for (void* E : Original) Take(E);
  std::copy(Path.begin(), Path.end(), xyList->List());
}

void TUtyDataManager::ZigZagByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                                       int32_t MemberOffsetY, TCorner aStartCorner, bool aHorizontalFirst,
                                       double aSplitTol, double* pTotalLength) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  if (!UsableRange(xyList, startID, endID, 2) || !ValidOffsets({MemberOffsetX, MemberOffsetY})) return;
  // Works on a copy of the range, so the sort routines can run on a whole list and the result is
  // written back only to startID..endID.
  TList Work;
  Work.SetCapacity(endID - startID + 1);
  for (int32_t i = startID; i <= endID; ++i) Work.Add(xyList->Items(i));

  const bool Upper = aStartCorner == cnUpperLeft || aStartCorner == cnUpperRight;
  const bool Right = aStartCorner == cnUpperRight || aStartCorner == cnLowerRight;
  // For rows, lines are grouped by Y and each line is ordered by X; for columns, lines are grouped
  // by X and each line is ordered by Y.
  const int32_t Primary = aHorizontalFirst ? MemberOffsetY : MemberOffsetX;
  const int32_t Secondary = aHorizontalFirst ? MemberOffsetX : MemberOffsetY;
  // Starting from an upper corner, rows are taken from the largest Y down; starting from a right
  // corner, columns are taken from the largest X down.
  const bool PrimaryDecreasing = aHorizontalFirst ? Upper : Right;
  // Lines whose index has this parity run with the secondary value increasing, and the others run
  // decreasing. For rows from the upper-left corner Parity is 0, so row 0 runs left to right and
  // row 1 right to left; from the upper-right corner Parity is 1, so row 0 runs right to left.
  const int32_t Parity = aHorizontalFirst ? (Right ? 1 : 0) : (Upper ? 1 : 0);
  if (PrimaryDecreasing)
    DecSortDataByFloatMember(&Work, Primary);
  else
    IncSortDataByFloatMember(&Work, Primary);

  auto Value = [&](int32_t i) { return ReadField<double>(Work.Items(i), Primary); };
  int32_t LineStart = 0, Line = 0;
  // r is the primary value of the current line's first entry, not of the previous entry, so a
  // line's width is measured from its start.
  double r = Value(0);
  // Sorts the line's own slice LineStart..Last by the secondary value in its direction. A
  // one-entry line is not sorted but still advances Line, so the alternation of directions is
  // kept.
  auto CloseLine = [&](int32_t Last) {
    if (Last > LineStart) {
      if (Line % 2 == Parity)
        IncSortDataByFloatMember(&Work, Secondary, &LineStart, &Last);
      else
        DecSortDataByFloatMember(&Work, Secondary, &LineStart, &Last);
    }
    ++Line;
  };
  for (int32_t i = 1; i < Work.Count(); ++i) {
    const double v = Value(i);
    const double d = v - r;
    // An entry stays on the current line when it differs from the line's first value by no more
    // than M2dEpsilon or by less than aSplitTol. With aSplitTol 0.5 and sorted values 0, 0.3, 0.6,
    // 1.0: 0.3 joins 0, 0.6 starts a new line, and 1.0 is 0.4 from 0.6, so it joins that line.
    const bool Same = !(d < -M2dEpsilon || d > M2dEpsilon) || std::fabs(d) < aSplitTol;
    if (Same) continue;
    CloseLine(i - 1);
    LineStart = i;
    r = v;
  }
  // The last line never meets a value that starts a new one, so it is closed here.
  CloseLine(Work.Count() - 1);

  for (int32_t i = startID; i <= endID; ++i) xyList->SetItems(i, Work.Items(i - startID));
  if (pTotalLength) *pTotalLength = PathLength(xyList, startID, endID, MemberOffsetX, MemberOffsetY);
}

void TUtyDataManager::InOutSpiralByDoubleXY(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                                            int32_t MemberOffsetY, int32_t MemberOffsetDummy1,
                                            int32_t MemberOffsetDummy2, bool blInOutward, bool rotateCCW,
                                            const TFPoint* pAssignedCXY, double aSplitTol,
                                            double* pTotalLength) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  // Both dummy fields are overwritten below, so their offsets are validated along with the
  // coordinates.
  if (!UsableRange(xyList, startID, endID, 2) ||
      !ValidOffsets({MemberOffsetX, MemberOffsetY, MemberOffsetDummy1, MemberOffsetDummy2}))
    return;
  TFPoint C{};
  if (pAssignedCXY) {
    C = *pAssignedCXY;
  } else {
    // Without a given centre, the centre is the mean of the range's points, summed in long double.
    long double SX = 0, SY = 0;
    for (int32_t i = startID; i <= endID; ++i) {
      const TFPoint P = XYOf(xyList->Items(i), MemberOffsetX, MemberOffsetY);
      SX += P.X;
      SY += P.Y;
    }
    const int32_t n = endID - startID + 1;
    C = {double(SX / n), double(SY / n)};
  }
  for (int32_t i = startID; i <= endID; ++i) {
    void* E = xyList->Items(i);
    const TFPoint P = XYOf(E, MemberOffsetX, MemberOffsetY);
    const double dx = P.X - C.X, dy = P.Y - C.Y;
    // The squared distance keeps the same order as the distance without taking a square root.
    WriteField<double>(E, MemberOffsetDummy1, dx * dx + dy * dy);
    WriteField<double>(E, MemberOffsetDummy2, M2dManager->VectorAngle_Degree(dx, dy));
  }
  // Sorts the range by the two fields just written; the direction flags and aSplitTol are passed
  // through, and startID and endID go by address.
  IncDecSortDataBy2FloatMembers(xyList, MemberOffsetDummy1, MemberOffsetDummy2, blInOutward, rotateCCW, aSplitTol,
                                &startID, &endID);
  if (pTotalLength) *pTotalLength = PathLength(xyList, 0, xyList->Count() - 1, MemberOffsetX, MemberOffsetY);
}

void TUtyDataManager::XYSort_TXYSortMode(TList* xyList, int32_t startID, int32_t endID, int32_t MemberOffsetX,
                                         int32_t MemberOffsetY, int32_t MemberOffsetDummy1,
                                         int32_t MemberOffsetDummy2, TXYSortMode xySortMode,
                                         const TFPoint* pAssignedCenterXY, double aSplitTol,
                                         double* pTotalLength) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  // Offsets are validated by the routine each mode hands off to.
  if (!UsableRange(xyList, startID, endID, 2)) return;
  struct TZig {
    TCorner Corner;
    bool Rows;
  };
  switch (xySortMode) {
    case xysmInOutward:
    case xysmOutInward:
      // Both spiral modes share one call; only the inward-to-outward mode sets the direction flag,
      // and the rotation flag is always true.
      InOutSpiralByDoubleXY(xyList, startID, endID, MemberOffsetX, MemberOffsetY, MemberOffsetDummy1,
                            MemberOffsetDummy2, xySortMode == xysmInOutward, true, pAssignedCenterXY, aSplitTol,
                            pTotalLength);
      return;
    default: break;
  }
  // Zig[k] serves mode xysmZigZag_UpDn_LeftRight + k: the first four entries form rows and the
  // last four form columns, each with its start corner.
  static constexpr TZig Zig[] = {
      {cnUpperLeft, true},  {cnUpperRight, true}, {cnLowerLeft, true},  {cnLowerRight, true},
      {cnUpperLeft, false}, {cnLowerLeft, false}, {cnUpperRight, false}, {cnLowerRight, false},
  };
  const int32_t k = int32_t(xySortMode) - int32_t(xysmZigZag_UpDn_LeftRight);
  // A mode outside the spiral and zigzag blocks returns with the list unchanged and a length of 0.
  if (k < 0 || k >= int32_t(std::size(Zig))) return;
  ZigZagByDoubleXY(xyList, startID, endID, MemberOffsetX, MemberOffsetY, Zig[k].Corner, Zig[k].Rows, aSplitTol,
                   pTotalLength);
}

// ---- chains of touching line pieces ---------------------------------------------------------------------

namespace {

struct TPieceFields {
  // Field offsets of a piece's start point, end point and its int swap flag.
  int32_t SX, SY, EX, EY, Swap;

  TFPoint Start(void* R) const { return XYOf(R, SX, SY); }
  TFPoint End(void* R) const { return XYOf(R, EX, EY); }
  void SetStart(void* R, const TFPoint& P) const {
    WriteField(R, SX, P.X);
    WriteField(R, SY, P.Y);
  }
  void SetEnd(void* R, const TFPoint& P) const {
    WriteField(R, EX, P.X);
    WriteField(R, EY, P.Y);
  }
  // Turns a piece around by exchanging its start and end, and toggles the swap flag so the record
  // shows it was reversed; a nonzero flag becomes 0.
  void Flip(void* R) const {
    const TFPoint S = Start(R), E = End(R);
    SetStart(R, E);
    SetEnd(R, S);
    WriteField<int32_t>(R, Swap, ReadField<int32_t>(R, Swap) == 0 ? 1 : 0);
  }
};

TFPoint Mid(const TFPoint& A, const TFPoint& B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }

}  // namespace

void TUtyDataManager::LinkAndGroupContinueLines_ByDoubleSEXYs(TList* xyList, int32_t MemberOffsetSX,
                                                              int32_t MemberOffsetSY, int32_t MemberOffsetEX,
                                                              int32_t MemberOffsetEY, int32_t MemberGroupId,
                                                              int32_t MemberSwapId, int32_t& aGroupNum,
                                                              double aEpsion, int32_t startID, int32_t endID) const {
  TScreenCursorScope Hourglass;
  aGroupNum = 0;
  // The range is only checked here; the chaining below covers every entry of the list.
  if (!UsableRange(xyList, startID, endID, 1) ||
      !ValidOffsets({MemberOffsetSX, MemberOffsetSY, MemberOffsetEX, MemberOffsetEY, MemberGroupId, MemberSwapId}))
    return;
  const int32_t Count = xyList->Count();
  if (!NoNull(xyList, 0, Count - 1)) return;
  const TPieceFields F{MemberOffsetSX, MemberOffsetSY, MemberOffsetEX, MemberOffsetEY, MemberSwapId};
  // Ends touch when both axis gaps are within aEpsion, a box test: with aEpsion 0.1, (0,0) and
  // (0.1,0.05) touch.
  auto Touch = [&](const TFPoint& A, const TFPoint& B) {
    return std::fabs(A.X - B.X) <= aEpsion && std::fabs(A.Y - B.Y) <= aEpsion;
  };
  // Group and swap fields start at 0, so each swap flag ends up recording whether the piece was
  // flipped an odd number of times.
  for (int32_t i = 0; i < Count; ++i) {
    WriteField<int32_t>(xyList->Items(i), MemberGroupId, 0);
    WriteField<int32_t>(xyList->Items(i), MemberSwapId, 0);
  }
  std::vector<void*> Remaining(xyList->List(), xyList->List() + Count);
  std::vector<void*> Output;
  Output.reserve(std::size_t(Count));
  std::vector<void*> Chain;
  // Entries before Next are all taken, so both the search for a new chain start and the growth
  // scan can begin there.
  std::size_t Next = 0;  // Remaining[0 .. Next) are taken (null)
  // Reversing the order and flipping every piece keeps the chain running head to tail, and its old
  // front becomes the back, where the next piece is attached.
  auto ReverseChain = [&] {
    std::reverse(Chain.begin(), Chain.end());
    for (void* R : Chain) F.Flip(R);
  };
  // Each round starts a new group from the first untaken piece and grows it until no untaken piece
  // touches either free end.
  while (true) {
    while (Next < Remaining.size() && !Remaining[Next]) ++Next;
    if (Next == Remaining.size()) break;
    ++aGroupNum;
    Chain.assign(1, Remaining[Next]);
    Remaining[Next] = nullptr;
    bool Grew = true;
    while (Grew) {
      Grew = false;
      // The scan stops at the first piece that attaches, and the outer loop then restarts it,
      // because the chain's ends have moved.
      for (std::size_t i = Next; i < Remaining.size() && !Grew; ++i) {
        void* R = Remaining[i];
        if (!R) continue;
        void* L = Chain.back();
        void* Fi = Chain.front();
        const TFPoint LE = F.End(L), FS = F.Start(Fi), RS = F.Start(R), RE = F.End(R);
        // R's start touches the chain's end, so R is appended as it is. Both ends move to their
        // midpoint: an end at (1,0) and a start at (1.02,0) both become (1.01,0).
        if (Touch(LE, RS)) {
          const TFPoint M = Mid(LE, RS);
          F.SetEnd(L, M);
          F.SetStart(R, M);
        } else if (Touch(LE, RE)) {
          const TFPoint M = Mid(LE, RE);
          F.SetEnd(L, M);
          F.SetEnd(R, M);
          F.Flip(R);
        } else if (Touch(FS, RS)) {
          const TFPoint M = Mid(FS, RS);
          F.SetStart(Fi, M);
          F.SetStart(R, M);
          ReverseChain();
        } else if (Touch(FS, RE)) {
          const TFPoint M = Mid(FS, RE);
          F.SetStart(Fi, M);
          F.SetEnd(R, M);
          ReverseChain();
          F.Flip(R);
        } else {
          continue;
        }
        Chain.push_back(R);
        Remaining[i] = nullptr;
        Grew = true;
      }
    }
    // The group number is stamped, and the chain's pieces are added to Output in chain order, so
    // each group is contiguous and groups are numbered from 1.
    for (void* R : Chain) {
      WriteField<int32_t>(R, MemberGroupId, aGroupNum);
      Output.push_back(R);
    }
    // Snap: touching ends of neighbours meet at their midpoint, the loop's closing pair too.
    auto Snap = [&](void* A, void* B) {
      const TFPoint E = F.End(A), S = F.Start(B);
      if (!Touch(E, S)) return;
      const TFPoint M = Mid(E, S);
      F.SetEnd(A, M);
      F.SetStart(B, M);
    };
    for (std::size_t i = 0; i + 1 < Chain.size(); ++i) Snap(Chain[i], Chain[i + 1]);
    // A chain whose last end touches its first start is closed there, its two ends snapped to
    // their midpoint.
    if (Chain.size() > 1) Snap(Chain.back(), Chain.front());
  }
  // Each entry was taken exactly once, so Output holds Count entries and fills the whole list.
  for (int32_t i = 0; i < Count; ++i) xyList->SetItems(i, Output[std::size_t(i)]);
}

// ---- grouped paths ------------------------------------------------------------------------------------------

void TUtyDataManager::GroupingAndPathOptimize_TList(TList* xyList, int32_t MemberOffsetX, int32_t MemberOffsetY,
                                                    int32_t MemberGroupId, int32_t& aGroupNum, double aGroupDist,
                                                    int32_t aGroupMinObjCount, TList* aGrpMinMaxLst,
                                                    int32_t startID, int32_t endID) const {
  TScreenCursorScope Hourglass;
  // A null or empty list returns here, before aGroupNum is reset.
  if (!xyList || xyList->Count() == 0) return;
  aGroupNum = 0;
  // The whole list is the range [0, count - 1], and the write-back starts at 0 too.
  if (startID == endID) {
    // Any range with equal ends becomes the whole list, so a one-entry range cannot be requested.
    startID = 0;
    endID = xyList->Count() - 1;
  }
  if (!UsableRange(xyList, startID, endID, 1) || !ValidOffsets({MemberOffsetX, MemberOffsetY, MemberGroupId})) return;
  const int32_t n = endID - startID + 1;
  std::vector<void*> Recs(xyList->List() + startID, xyList->List() + endID + 1);
  // -1 marks a record as not yet in a group; GroupOf treats any value below 1 as no group.
  for (void* R : Recs) WriteField<int32_t>(R, MemberGroupId, -1);

  // Group records; the index in Groups is the group number - 1 while grouping.
  std::vector<TQuadTreeNode*> Groups;
  // The groups are plain TQuadTreeNode objects owned here. The guard below frees them and their
  // member lists on every return path.
  auto FreeGroups = [&] {
    for (TQuadTreeNode* G : Groups) {
      delete G->nodeObjects;
      delete G;
    }
    Groups.clear();
  };
  struct TGroupsGuard {
    decltype(FreeGroups)& Free;
    ~TGroupsGuard() { Free(); }
  } GroupsGuard{FreeGroups};
  auto NewGroup = [&]() {
    auto G = new TQuadTreeNode{};
    G->nodeObjects = new TList;
    Groups.push_back(G);
    // The group number is the index in Groups plus 1, so GroupOf can find a group from a record's
    // field.
    G->nodeIntDummy = int32_t(Groups.size());
    // Points to the group itself, and after a merge to the group that absorbed it.
    G->nodeDummyPointer = G;
    return G;
  };
  auto GroupOf = [&](void* R) -> TQuadTreeNode* {
    const int32_t g = ReadField<int32_t>(R, MemberGroupId);
    return g >= 1 ? Groups[std::size_t(g - 1)] : nullptr;
  };
  // Stamps the record with the group's number, so members moved during a merge then resolve to the
  // group that took them.
  auto Join = [&](TQuadTreeNode* G, void* R) {
    G->nodeObjects->Add(R);
    WriteField<int32_t>(R, MemberGroupId, G->nodeIntDummy);
  };

  TFRect Box{};
  // One record, or a failed bounding box, skips pairing, and every record ends in the extra group.
  if (n >= 2 && GetMinMax_XYList(xyList, startID, endID, MemberOffsetX, MemberOffsetY, Box.Left, Box.Bottom,
                                 Box.Right, Box.Top)) {
    TTreeGuard Tree;
    M2dQuadTreeManager->InitialQuadTreeRoot(Tree.Root, Box, 5000, 0.001);
    for (void* R : Recs) M2dQuadTreeManager->AddObject_ByObjCXY(Tree.Root, XYOf(R, MemberOffsetX, MemberOffsetY), R, 0, 0);
    TList Leaves;
    M2dQuadTreeManager->GetBottomNodesList(Tree.Root, &Leaves);
    std::vector<TWalkPoint> Leaf;
    // Pairs are compared only within a single leaf, so two records in different leaves are never
    // joined directly.
    for (int32_t l = 0; l < Leaves.Count(); ++l) {
      const TList* Objs = static_cast<TQuadTreeNode*>(Leaves.Items(l))->nodeObjects;
      Leaf.clear();
      for (int32_t i = 0; i < Objs->Count(); ++i) {
        void* R = static_cast<PQtObject>(Objs->Items(i))->qtObj;
        const TFPoint P = XYOf(R, MemberOffsetX, MemberOffsetY);
        Leaf.push_back({P.X, P.Y, R});
      }
      for (std::size_t i = 0; i < Leaf.size(); ++i) {
        for (std::size_t j = i + 1; j < Leaf.size(); ++j) {
          // Closeness is a box test with strict bounds: with aGroupDist 1, (0,0) and (0.9,0.5)
          // pair, but (0,0) and (1,0) do not.
          if (!(std::fabs(Leaf[i].X - Leaf[j].X) < aGroupDist && std::fabs(Leaf[i].Y - Leaf[j].Y) < aGroupDist))
            continue;
          TQuadTreeNode* Gi = GroupOf(Leaf[i].Entry);
          TQuadTreeNode* Gj = GroupOf(Leaf[j].Entry);
          if (!Gi && !Gj) {
            TQuadTreeNode* G = NewGroup();
            Join(G, Leaf[i].Entry);
            Join(G, Leaf[j].Entry);
          } else if (!Gj) {
            Join(Gi, Leaf[j].Entry);
          } else if (!Gi) {
            Join(Gj, Leaf[i].Entry);
          } else if (Gi != Gj) {
            for (int32_t m = 0; m < Gj->nodeObjects->Count(); ++m) Join(Gi, Gj->nodeObjects->Items(m));
            Gj->nodeObjects->Clear();
            Gj->nodeDummyPointer = Gi;
          }
        }
      }
    }
  }

  // The loose points, and the members of groups that are too small, form one extra group.
  TQuadTreeNode* Extra = nullptr;
  // The extra group is created only when first needed, so it exists only if some record is loose
  // or some group is too small.
  auto ExtraGroup = [&] { return Extra ? Extra : (Extra = NewGroup()); };
  for (void* R : Recs)
    if (!GroupOf(R)) Join(ExtraGroup(), R);
  // Fixed before the loop, so an extra group created inside it is not visited; the G == Extra test
  // skips one created earlier.
  const std::size_t Formed = Groups.size();
  for (std::size_t g = 0; g < Formed; ++g) {
    TQuadTreeNode* G = Groups[g];
    // Only nonempty groups with fewer than aGroupMinObjCount members move. With 3, a group of 2 is
    // moved into the extra group and a group of 3 stays; a minimum of 1 or less moves none.
    if (G == Extra || G->nodeObjects->Count() == 0 || G->nodeObjects->Count() >= aGroupMinObjCount) continue;
    TQuadTreeNode* X = ExtraGroup();
    for (int32_t m = 0; m < G->nodeObjects->Count(); ++m) Join(X, G->nodeObjects->Items(m));
    G->nodeObjects->Clear();
  }

  // The groups with members, their boxes (taken once every member is in place) and anchors.
  TList Order;
  for (TQuadTreeNode* G : Groups) {
    if (G->nodeObjects->Count() == 0) continue;
    double MinX, MinY, MaxX, MaxY;
    const TList& M = *G->nodeObjects;
    TFRect B{};
    // A single member, or a failed bounding box, gives a box around the first member's point.
    if (M.Count() >= 2 && GetMinMax_XYList(&M, 0, M.Count() - 1, MemberOffsetX, MemberOffsetY, MinX, MinY, MaxX, MaxY)) {
      B.Left = MinX;
      B.Bottom = MinY;
      B.Right = MaxX;
      B.Top = MaxY;
    } else {
      const TFPoint P = XYOf(M.Items(0), MemberOffsetX, MemberOffsetY);
      B.Left = B.Right = P.X;
      B.Bottom = B.Top = P.Y;
    }
    // The box grows by half of aGroupDist on each side: members with X from 2 to 5 and aGroupDist
    // 1 give Left 1.5 and Right 5.5.
    const double h = aGroupDist / 2;
    B.Left -= h;
    B.Bottom -= h;
    B.Right += h;
    B.Top += h;
    G->nodeMinMax = B;
    // The lower-left corner of the box is each group's anchor for ordering the groups.
    G->nodeFloatDummy = B.Left;
    G->nodeFloatDummy1 = B.Bottom;
    Order.Add(G);
  }
  // Groups are chained by anchor, then given up to two uncross passes. The chaining uses
  // nodeIntDummy as its mark and overwrites the group numbers, so GroupOf must not be called after
  // this point.
  if (Order.Count() >= 2) {
    constexpr int32_t AnchorX = int32_t(offsetof(TQuadTreeNode, nodeFloatDummy));
    constexpr int32_t AnchorY = int32_t(offsetof(TQuadTreeNode, nodeFloatDummy1));
    constexpr int32_t Mark = int32_t(offsetof(TQuadTreeNode, nodeIntDummy));
    LinkPathByDoubleXY_QuadTree(&Order, AnchorX, AnchorY, Mark);
    for (int32_t Pass = 0; Pass < 2; ++Pass) {
      bool Crossed = false;
      UncrossPathByDoubleXY(&Order, 0, Order.Count() - 1, AnchorX, AnchorY, Crossed);
      if (!Crossed) break;
    }
  }

  // Entries already in the list are deleted as TFRect, so it must hold only such entries; the
  // boxes are then added in group path order.
  if (aGrpMinMaxLst) {
    for (int32_t i = 0; i < aGrpMinMaxLst->Count(); ++i) delete static_cast<PFRect>(aGrpMinMaxLst->Items(i));
    aGrpMinMaxLst->Clear();
    for (int32_t g = 0; g < Order.Count(); ++g) {
      const TFRect& B = static_cast<TQuadTreeNode*>(Order.Items(g))->nodeMinMax;
      if (B.Left == 0 && B.Top == 0 && B.Right == 0 && B.Bottom == 0) continue;
      aGrpMinMaxLst->Add(new TFRect(B));
    }
  }

  // Counts every group that has members, the extra group included.
  aGroupNum = Order.Count();
  // The groups together hold every record of the range exactly once, so writing from startID fills
  // exactly startID..endID.
  int32_t At = startID;
  for (int32_t g = 0; g < Order.Count(); ++g) {
    TList& M = *static_cast<TQuadTreeNode*>(Order.Items(g))->nodeObjects;
    // The group field serves as the chaining's mark, then takes the group's position.
    LinkPathByDoubleXY_QuadTree(&M, MemberOffsetX, MemberOffsetY, MemberGroupId);
    // Uncrossing needs at least four entries; a smaller group keeps its chained order.
    if (M.Count() >= 4) {
      bool Crossed;
      UncrossPathByDoubleXY(&M, 0, M.Count() - 1, MemberOffsetX, MemberOffsetY, Crossed);
    }
    for (int32_t i = 0; i < M.Count(); ++i) {
      // Records are renumbered 1, 2, … in path order, replacing the numbers assigned during
      // grouping.
      WriteField<int32_t>(M.Items(i), MemberGroupId, g + 1);
      xyList->SetItems(At++, M.Items(i));
    }
  }
}

// ---- linked-list forms ----------------------------------------------------------------------------------------

void TUtyDataManager::LinkPathByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                                  int32_t MemberOffsetY, bool aRemainTail, double* pTotalLength,
                                                  const double* pMinLinkDistance) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  if (!NodeOffsets({MemberOffsetX, MemberOffsetY})) return;
  OnLinkList(head, tail, [&](TList& Nodes) {
    // With aRemainTail the last node is left out of the reordering so it stays last; with only two
    // nodes the range then has one entry and nothing is reordered.
    const int32_t Last = Nodes.Count() - (aRemainTail ? 2 : 1);
    LinkPathByDoubleXY(&Nodes, 0, Last, MemberOffsetX, MemberOffsetY, nullptr, pMinLinkDistance);
    // Measured over every node, the kept tail included.
    if (pTotalLength && Nodes.Count() >= 2)
      *pTotalLength = PathLength(&Nodes, 0, Nodes.Count() - 1, MemberOffsetX, MemberOffsetY);
  });
}

void TUtyDataManager::UncrossPathByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                                     int32_t MemberOffsetY, bool& blHasCrossedLine,
                                                     double* pTotalLength) const {
  TScreenCursorScope Hourglass;
  blHasCrossedLine = false;
  if (pTotalLength) *pTotalLength = 0;
  if (!NodeOffsets({MemberOffsetX, MemberOffsetY})) return;
  OnLinkList(head, tail, [&](TList& Nodes) {
    // Reports the crossings of a single pass.
    UncrossPathByDoubleXY(&Nodes, 0, Nodes.Count() - 1, MemberOffsetX, MemberOffsetY, blHasCrossedLine, pTotalLength);
  });
}

void TUtyDataManager::SortPathByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                                  int32_t MemberOffsetY, double* pTotalLength,
                                                  const double* pMinLinkDistance) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  if (!NodeOffsets({MemberOffsetX, MemberOffsetY})) return;
  OnLinkList(head, tail, [&](TList& Nodes) {
    // No start point is given, and one uncross pass is made.
    SortPathByDoubleXY(&Nodes, 0, Nodes.Count() - 1, MemberOffsetX, MemberOffsetY, pTotalLength, pMinLinkDistance,
                       nullptr, 1);
  });
}

void TUtyDataManager::ZigZagByDoubleXY_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                                int32_t MemberOffsetY, TCorner aStartCorner, bool aHorizontalFirst,
                                                double aSplitTol, double* pTotalLength) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  if (!NodeOffsets({MemberOffsetX, MemberOffsetY})) return;
  OnLinkList(head, tail, [&](TList& Nodes) {
    ZigZagByDoubleXY(&Nodes, 0, Nodes.Count() - 1, MemberOffsetX, MemberOffsetY, aStartCorner, aHorizontalFirst,
                     aSplitTol, pTotalLength);
  });
}

void TUtyDataManager::LinkPathByDoubleXY_LinkList_QuadTree0(pBaseObject& head, pBaseObject& tail,
                                                            int32_t MemberOffsetX, int32_t MemberOffsetY,
                                                            int32_t IntMarkOffset, double* pTotalLength,
                                                            const double* pMinLinkDistance) const {
  TScreenCursorScope Hourglass;
  if (pTotalLength) *pTotalLength = 0;
  if (!NodeOffsets({MemberOffsetX, MemberOffsetY, IntMarkOffset})) return;
  OnLinkList(head, tail, [&](TList& Nodes) {
    // Each node's mark field is set to 0 and then to 1 during the chaining, and stays at 1.
    LinkPathByDoubleXY_QuadTree(&Nodes, MemberOffsetX, MemberOffsetY, IntMarkOffset, nullptr, pMinLinkDistance);
  });
}

void TUtyDataManager::GroupingAndPathOptimize_LinkList(pBaseObject& head, pBaseObject& tail, int32_t MemberOffsetX,
                                                       int32_t MemberOffsetY, int32_t MemberGroupId,
                                                       int32_t& aGroupNum, double aGroupDist,
                                                       int32_t aGroupMinObjCount, TList* aGrpMinMaxLst) const {
  TScreenCursorScope Hourglass;
  aGroupNum = 0;
  if (!NodeOffsets({MemberOffsetX, MemberOffsetY, MemberGroupId})) return;
  OnLinkList(head, tail, [&](TList& Nodes) {
    // The range 0, 0 has equal ends, which GroupingAndPathOptimize_TList takes as the whole list.
    GroupingAndPathOptimize_TList(&Nodes, MemberOffsetX, MemberOffsetY, MemberGroupId, aGroupNum, aGroupDist,
                                  aGroupMinObjCount, aGrpMinMaxLst, 0, 0);
  });
}
