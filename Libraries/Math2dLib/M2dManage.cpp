/*
 * Implements TM2dManager, the 2-D helper reached through the global M2dManager. It covers
 * conversion between integer and floating points and rectangles, and the ownership of TList
 * pointer lists and of UtyDataManager linked lists of points, Bézier segments and NURBS control
 * points. It also groups step-and-repeat placements into pieces, and handles rotation, angle
 * normalisation and point-to-segment distance. Most arithmetic runs in long double and is rounded
 * to double once at the end. Tolerant comparisons go through M2dQueryer, so that object must exist
 * before any method that compares coordinates is called. Methods with an allocate flag either
 * store new heap copies or borrow the caller's pointers; only lists of copies should later be
 * cleared with disposal.
 */
#include "Math2dLib/M2dManage.h"

#include "Math2dLib/M2dGVariable.h"
#include "Math2dLib/M2dQuery.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"
#include "Toolkit/Dialogs.h"
#include "UtilityLib/UtyDataManage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

// The single shared instance: StartM2dManage creates it and StopM2dManage frees it and sets it
// back to null, so it is null before start and after stop.
TM2dManager* M2dManager = nullptr;

namespace {

using Ext = long double;

// The angle constants in extended precision; results are rounded to Double once.
constexpr Ext DegToRad = 0.017453292519943295769L;
constexpr Ext RadToDeg = 57.295779513082320873L;
constexpr Ext TwoPi = 6.283185307179586477L;
constexpr Ext Pi = 3.141592653589793238L;
// The direction a vector of no length is given by VectorNormalize (callers compare against it).
constexpr double NormalizedZeroLength = 0.707106781186547;

// Tolerant equality taken from M2dQueryer, used wherever an exact == would fail on rounding
// residue; it needs M2dQueryer to be alive.
bool Eq(double A, double B) { return M2dQueryer->IsEqual_Float(A, B); }

using detail::MakeRect;

// Frees every item of a list of heap T records and empties the list.
template <class T>
void FreeItems(TList* L) {
  // A null list is a no-op. The items are cast to T before delete, so the list must hold only heap
  // T objects; null items are harmless because deleting null does nothing.
  if (!L) return;
  void** Items = L->List();
  for (int32_t i = 0, n = L->Count(); i < n; ++i) delete static_cast<T*>(Items[i]);
  // Clear runs after the loop, so the list never holds freed pointers while callers can still see
  // it.
  L->Clear();
}

// Appends heap copies of the first n items of Fr (or the items themselves) to To.
template <class T>
void AppendItems(TList* Fr, TList* To, bool Allocate) {
  if (!Fr || !To || Fr->Count() == 0) return;
  if (Fr == To && !Allocate) return;  // the same pointers twice would be freed twice
  // n is read once, so when Fr == To with Allocate set, only the original n items are copied and
  // the loop cannot chase its own appends: a list of 2 becomes 4, not endless.
  const int32_t n = Fr->Count();
  // Capacity is reserved once for the whole batch, so the list does not regrow on each Add.
  To->SetCapacity(To->Count() + n);
  for (int32_t i = 0; i < n; ++i) {
    auto P = static_cast<T*>(Fr->Items(i));
    // Null items are appended as null, even when copying, so positions stay aligned with the
    // source.
    To->Add(Allocate && P ? new T(*P) : P);
  }
}

// Keeps the items for which Drop is false, in order; the dropped ones are freed when asked.
template <class T, class Pred>
void RemoveItemsIf(TList* L, Pred Drop, bool Dispose) {
  if (!L) return;
  void** Items = L->List();
  // W is the write index of an in-place compaction: kept items slide down over dropped ones,
  // keeping their order, and the list is cut to W at the end. Example: [a, b*, c] with b dropped
  // gives W = 2 and [a, c].
  int32_t W = 0;
  for (int32_t i = 0, n = L->Count(); i < n; ++i) {
    auto P = static_cast<T*>(Items[i]);
    // Null items are always kept, because Drop is never asked about them.
    if (P && Drop(*P)) {
      if (Dispose) delete P;
    } else {
      Items[W++] = P;
    }
  }
  // SetCount trims the tail only after all survivors are written; the dropped pointers beyond W
  // are already freed or left to the caller.
  L->SetCount(W);
}

// Every node from Head to Tail (inclusive) or to the list's end.
template <class Node, class Fn>
void ForNodes(Node* Head, Node* Tail, Fn F) {
  // The walk ends after Tail or at the first null next, whichever comes first; a null Tail, or a
  // Tail that is not in the chain, means the whole list to its end.
  for (Node* N = Head; N; N = N->next) {
    F(N);
    if (N == Tail) break;
  }
}

// Builds the node in a local record and hands its address and byte size to UtyDataManager, which
// appends it at Tail and updates Head and Tail through the references.
template <class Node>
void AddNode(Node*& Head, Node*& Tail, const Node& Rec) {
  UtyDataManager->AddData_LinkList(detail::TLinkRef(Head), detail::TLinkRef(Tail), &Rec, int32_t(sizeof(Node)));
}

// An empty list, with both ends null, skips the UtyDataManager call entirely.
template <class Node>
void ReleaseNodes(Node*& Head, Node*& Tail) {
  if (!Head && !Tail) return;
  UtyDataManager->ReleaseData_LinkList(detail::TLinkRef(Head), detail::TLinkRef(Tail), int32_t(sizeof(Node)));
}

// A point node with both link fields null, ready to be handed to AddNode or used as a lone record.
TVecPoint VecNode(double X, double Y) { return TVecPoint{nullptr, nullptr, {X, Y}}; }

// Turns (aX, aY) about (cX, cY); the one kernel of every rotation here.
inline TFPoint Turn(double cX, double cY, double aX, double aY, double aCos, double aSin) {
  // Offsets from the centre are taken in long double, so large coordinates lose less before the
  // rotation. Example: (1, 0) about (0, 0) with cos 0 and sin 1 gives (0, 1), a quarter turn
  // counter-clockwise.
  const Ext dx = Ext(aX) - cX, dy = Ext(aY) - cY;
  return {double(cX + dx * aCos - dy * aSin), double(cY + dx * aSin + dy * aCos)};
}

// Rotations take the cosine and sine as Doubles, as RotateXY does.
void CosSin(Ext Radian, double& C, double& S) {
  // Both values are rounded to double before use, so every rotation path feeds Turn the same
  // inputs that an explicit RotateXY call with precomputed cos and sin would.
  C = double(std::cos(Radian));
  S = double(std::sin(Radian));
}

// The extent of four points, larger Y in Top.
TFRect ExtentOf(const TFPoint (&P)[4]) {
  // The first corner seeds all four bounds; the loop then widens them over all four corners, the
  // first included.
  double L = P[0].X, R = P[0].X, B = P[0].Y, T = P[0].Y;
  for (const TFPoint& Q : P) {
    L = std::min(L, Q.X);
    R = std::max(R, Q.X);
    B = std::min(B, Q.Y);
    T = std::max(T, Q.Y);
  }
  // MakeRect takes Left, Top, Right, Bottom, and here Top is the largest Y, the Y-up convention
  // used throughout this file.
  return MakeRect(L, T, R, B);
}

}  // namespace

// Converts to int32 without undefined overflow. NaN becomes 0 and values past either limit clamp
// to it; for example 3e9 gives 2147483647. Values in range go through Round.
int32_t detail::RoundSaturated(long double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0L) return std::numeric_limits<int32_t>::max();
  if (Value <= -2147483648.0L) return std::numeric_limits<int32_t>::min();
  return int32_t(Round(Value));
}

// The abstract base has no Test; calling it reports an abstract error.
void TAbstractM2dManager::Test(int32_t) { AbstractError(); }

void TM2dManager::Init() {
  // The base Init runs first so that anything it sets up exists before the unit name is recorded.
  TAbstractM2dManager::Init();
  SetUnitFileName(u"M2dManage");
}

// ---------------------------------------------------------------------------------------------
// Values and conversions

TFPoint TM2dManager::FPoint(double x, double y) const { return {x, y}; }
// The integer overloads widen exactly, since every int32 fits in a double.
TFPoint TM2dManager::FPoint(int32_t x, int32_t y) const { return {double(x), double(y)}; }
TFPoint TM2dManager::FPoint(const TPoint& aPt) const { return {double(aPt.X), double(aPt.Y)}; }
TFPoint TM2dManager::FPoint_Double(double x, double y) const { return {x, y}; }
TFPoint TM2dManager::TPoint_To_TFPoint(const TPoint& aPt) const { return FPoint(aPt); }

// Each coordinate is rounded on its own with saturation, so out-of-range or NaN floats never give
// an undefined cast.
TPoint TM2dManager::ToTPoint(double x, double y) const {
  return {detail::RoundSaturated(x), detail::RoundSaturated(y)};
}
TPoint TM2dManager::ToTPoint(const TFPoint& aXY) const { return ToTPoint(aXY.X, aXY.Y); }
TPoint TM2dManager::TFPoint_To_TPoint(const TFPoint& aXY) const { return ToTPoint(aXY.X, aXY.Y); }

// The integer rectangle's sides are taken over as they stand, without reordering.
TFRect TM2dManager::FRect(const TRect& aRect) const {
  return MakeRect(aRect.Left, aRect.Top, aRect.Right, aRect.Bottom);
}
TFRect TM2dManager::TRect_To_TFRect(const TRect& aRect) const { return FRect(aRect); }

// Without aDoCheck the sides are kept as given. With it they are reordered into Y-up form:
// FRect(5, 1, 2, 4, true) gives Left 2, Top 4, Right 5, Bottom 1.
TFRect TM2dManager::FRect(double aLeft, double aTop, double aRight, double aBottom, bool aDoCheck) const {
  if (!aDoCheck) return MakeRect(aLeft, aTop, aRight, aBottom);
  return MakeRect(std::min(aLeft, aRight), std::max(aTop, aBottom), std::max(aLeft, aRight),
                  std::min(aTop, aBottom));
}

// A rectangle from any two opposite corners, in the same Y-up order: (3, 0) and (1, 5) give Left
// 1, Top 5, Right 3, Bottom 0.
TFRect TM2dManager::FRect1(const TFPoint& aXY, const TFPoint& bXY) const {
  return MakeRect(std::min(aXY.X, bXY.X), std::max(aXY.Y, bXY.Y), std::max(aXY.X, bXY.X), std::min(aXY.Y, bXY.Y));
}

// Each side is rounded separately with saturation; the order of the sides is not changed.
TRect TM2dManager::ToTRect(double aLeft, double aTop, double aRight, double aBottom) const {
  return {detail::RoundSaturated(aLeft), detail::RoundSaturated(aTop), detail::RoundSaturated(aRight),
          detail::RoundSaturated(aBottom)};
}
TRect TM2dManager::ToTRect(const TFRect& aRect) const {
  return ToTRect(aRect.Left, aRect.Top, aRect.Right, aRect.Bottom);
}
TRect TM2dManager::TFRect_To_TRect(const TFRect& aRect) const { return ToTRect(aRect); }

// Narrowing to float keeps about seven significant digits, so large or finely spaced coordinates
// may merge.
TRectF TM2dManager::TFRect_To_TRectF(const TFRect& aRect) const {
  return {float(aRect.Left), float(aRect.Top), float(aRect.Right), float(aRect.Bottom)};
}
TRectF TM2dManager::TRect_To_TRectF(const TRect& aRect) const {
  return {float(aRect.Left), float(aRect.Top), float(aRect.Right), float(aRect.Bottom)};
}

// The difference runs from frXY to toXY: (1, 1) to (4, 3) gives (3, 2).
TFPoint TM2dManager::GetDXY(const TFPoint& frXY, const TFPoint& toXY) const {
  return {toXY.X - frXY.X, toXY.Y - frXY.Y};
}
TFPoint TM2dManager::Add_TFPoint(const TFPoint& aXY, const TFPoint& bXY) const {
  return {aXY.X + bXY.X, aXY.Y + bXY.Y};
}

// The product is formed in long double and rounded to double once.
double TM2dManager::DegreeToRadian(double aDegree) const { return double(aDegree * DegToRad); }
double TM2dManager::RadianToDegree(double aRadian) const { return double(aRadian * RadToDeg); }

// Value-initialises the record first, so any field not set below starts at zero.
TStepRepeat TM2dManager::StepRepeat(const TFPoint& datumnXY, double ccwDeg, LongBool mirrorX,
                                    const TFPoint& shiftXY) const {
  TStepRepeat R{};
  R.srDatumnXY = datumnXY;
  R.srCcwRotDeg = ccwDeg;
  R.srMirrorX = mirrorX;
  R.srShiftXY = shiftXY;
  return R;
}

void TM2dManager::Complete_TVecPolygon(TVecPolygon& vecPlg) const {
  double MinX, MinY, MaxX, MaxY;
  // When the queryer reports failure, the polygon's box and centre are left as they were.
  if (!M2dQueryer->GetTVecPointsMinMax(vecPlg.vpPolyHead, MinX, MinY, MaxX, MaxY)) return;
  // The box is stored Y-up, with MaxY as Top and MinY as Bottom.
  vecPlg.vpMinMax = MakeRect(MinX, MaxY, MaxX, MinY);
  // The centre is the middle of the bounding box, not the polygon's centroid.
  vecPlg.vpCXY = {(MinX + MaxX) / 2, (MinY + MaxY) / 2};
}

// ---------------------------------------------------------------------------------------------
// Container conversions

void TM2dManager::Convert_TDynFPoints_To_TFPointList(TDynFPoints& aPts, TList* aPtLst, bool allocateMemory) const {
  // Appends without clearing. When allocateMemory is false, the list holds pointers into aPts' own
  // storage, which stay valid only while the vector is not resized or destroyed.
  if (!aPtLst) return;
  aPtLst->SetCapacity(aPtLst->Count() + int32_t(aPts.size()));
  for (TFPoint& P : aPts) aPtLst->Add(allocateMemory ? new TFPoint(P) : &P);
}

void TM2dManager::Convert_TFPointList_To_TDynFPoints(const TList* aPtLst, TDynFPoints& aPts) const {
  if (!aPtLst) return;
  // The target is replaced, not appended to; null list items are skipped, so the vector may come
  // out shorter than the list's Count.
  aPts.clear();
  aPts.reserve(std::size_t(aPtLst->Count()));
  for (int32_t i = 0; i < aPtLst->Count(); ++i)
    if (auto P = static_cast<const TFPoint*>(aPtLst->Items(i))) aPts.push_back(*P);
}

// A by-value form of the overload above.
TDynFPoints TM2dManager::Convert_TFPointList_To_TDynFPoints(const TList* aPtLst) const {
  TDynFPoints Pts;
  Convert_TFPointList_To_TDynFPoints(aPtLst, Pts);
  return Pts;
}

void TM2dManager::Convert_TFPointList_To_TPointList(const TList* frPtLst, TList* toPtLst) const {
  // The same list on both sides, or an empty source, returns before anything is freed, so in those
  // cases the target keeps its old items.
  if (!frPtLst || !toPtLst || frPtLst == toPtLst || frPtLst->Count() == 0) return;
  // The target's old items are freed as TPoint before the rounded copies go in.
  Clear_TPointList(toPtLst);
  for (int32_t i = 0; i < frPtLst->Count(); ++i)
    if (auto P = static_cast<const TFPoint*>(frPtLst->Items(i))) toPtLst->Add(new TPoint(ToTPoint(*P)));
}

// Appends to the linked list without releasing it first; null items are skipped.
void TM2dManager::Convert_TFPointList_To_TVecPoints(const TList* aPtLst, PVecPoint& aHead, PVecPoint& aTail) const {
  if (!aPtLst) return;
  for (int32_t i = 0; i < aPtLst->Count(); ++i)
    if (auto P = static_cast<const TFPoint*>(aPtLst->Items(i))) Add_VecPointList(aHead, aTail, P->X, P->Y);
}

// Integer points are widened to double as they are appended.
void TM2dManager::Convert_TPointList_To_TVecPoints(const TList* aPtLst, PVecPoint& aHead, PVecPoint& aTail) const {
  if (!aPtLst) return;
  for (int32_t i = 0; i < aPtLst->Count(); ++i)
    if (auto P = static_cast<const TPoint*>(aPtLst->Items(i))) Add_VecPointList(aHead, aTail, P->X, P->Y);
}

// Shorthand for the windowed form starting at index 0.
TDynFPoints TM2dManager::Convert_TConstFPoints_To_TDynFPoints(const TFPoint* aCnstPts, int32_t aPointNum) const {
  return Convert_TConstFPoints_To_TDynFPoints01(aCnstPts, 0, aPointNum);
}

TDynFPoints TM2dManager::Convert_TConstFPoints_To_TDynFPoints01(const TFPoint* cnstPolygon, int32_t startID,
                                                                int32_t aPointNum) const {
  TDynFPoints R;
  // A null source, a negative start or a non-positive count gives an empty vector.
  if (!cnstPolygon || startID < 0 || aPointNum <= 0) return R;
  R.resize(std::size_t(aPointNum));
  // A raw byte copy of aPointNum points from startID on; the caller must make sure the source
  // holds at least startID + aPointNum points.
  std::memcpy(R.data(), cnstPolygon + startID, sizeof(TFPoint) * std::size_t(aPointNum));
  return R;
}

void TM2dManager::Convert_TConstFPoints_To_TFPoints(TFPoint* cnstPolygon, int32_t startID, int32_t aPointNum,
                                                    TList* aPtLst, bool allocateMemory) const {
  if (!aPtLst) return;
  // The list's old items are freed as TFPoint before the new ones go in, even when the new ones
  // will be borrowed.
  Clear_TFPointList(aPtLst, true);
  if (!cnstPolygon || startID < 0 || aPointNum <= 0) return;
  aPtLst->SetCapacity(aPointNum);
  // With allocateMemory false, the list points into cnstPolygon, so that array must outlive the
  // list and must not be freed through it.
  for (int32_t i = startID; i < startID + aPointNum; ++i)
    aPtLst->Add(allocateMemory ? new TFPoint(cnstPolygon[i]) : &cnstPolygon[i]);
}

void TM2dManager::Convert_TConstFPoints_To_TVecPoints(const TFPoint* cnstPolygon, int32_t startID, int32_t aPointNum,
                                                      PVecPoint& aHead, PVecPoint& aTail) const {
  // The target list is released first, so the result holds only the window's points.
  Release_VecPointList(aHead, aTail);
  if (!cnstPolygon || startID < 0 || aPointNum <= 0) return;
  for (int32_t i = startID; i < startID + aPointNum; ++i)
    Add_VecPointList(aHead, aTail, cnstPolygon[i].X, cnstPolygon[i].Y);
}

void TM2dManager::Convert_TDynFPoints_To_TConstFPoints(const TDynFPoints& dynPolygon, TFPoint* cnstPolygon,
                                                       int32_t& aPointNum, int32_t cnstStartID) const {
  // aPointNum is zeroed first, so a rejected call reports no points written.
  aPointNum = 0;
  if (!cnstPolygon || cnstStartID < 0) return;
  // The destination must have room for the vector's size from cnstStartID on; nothing here checks
  // its length.
  aPointNum = int32_t(dynPolygon.size());
  // memmove: the caller may hand a window of the same storage.
  if (aPointNum > 0)
    std::memmove(cnstPolygon + cnstStartID, dynPolygon.data(), sizeof(TFPoint) * std::size_t(aPointNum));
}

void TM2dManager::TDynFPointsToTVecPointList(const TDynFPoints& dynPolygon, PVecPoint& aHead, PVecPoint& aTail,
                                             int32_t& aPointNum) const {
  // Appends to the list without releasing it; aPointNum reports the vector's size, not the list's
  // new length.
  for (const TFPoint& P : dynPolygon) Add_VecPointList(aHead, aTail, P.X, P.Y);
  aPointNum = int32_t(dynPolygon.size());
}

void TM2dManager::Convert_TVecPoints_To_TDynFPoints(PVecPoint aHead, TDynFPoints& aPts) const {
  Convert_TVecPoints_To_TDynFPoints(aHead, nullptr, aPts);
}

// Two passes over the same nodes: the first counts, so the vector is sized once; the second fills
// it in place. A null aHead gives an empty vector.
void TM2dManager::Convert_TVecPoints_To_TDynFPoints(PVecPoint aHead, PVecPoint aTail, TDynFPoints& aPts) const {
  std::size_t n = 0;
  ForNodes(aHead, aTail, [&](PVecPoint) { ++n; });
  aPts.resize(n);
  TFPoint* Out = aPts.data();
  ForNodes(aHead, aTail, [&](PVecPoint N) { *Out++ = N->XY; });
}

void TM2dManager::Convert_TVecPoints_To_TConstFPoints(PVecPoint aHead, PVecPoint aTail, TFPoint* aPolygon,
                                                      int32_t& aPtNum) const {
  // aPtNum ends as the number of nodes written; the array must hold every node up to aTail or the
  // list's end.
  aPtNum = 0;
  if (!aPolygon) return;
  ForNodes(aHead, aTail, [&](PVecPoint N) { aPolygon[aPtNum++] = N->XY; });
}

void TM2dManager::Convert_TVecPoints_To_TFPointList(PVecPoint aHead, TList* aPtLst) const {
  if (!aPtLst) return;
  // Every node to the list's end becomes a new heap TFPoint, which the caller frees through a
  // disposing clear.
  ForNodes(aHead, PVecPoint(nullptr), [&](PVecPoint N) { aPtLst->Add(new TFPoint(N->XY)); });
}

// ---------------------------------------------------------------------------------------------
// Adding to pointer lists

void TM2dManager::Add_TPointList(TList* aPtLst, int32_t aX, int32_t aY) const {
  // The heap TPoint belongs to the list and is freed by Clear_TPointList.
  if (aPtLst) aPtLst->Add(new TPoint{aX, aY});
}

void TM2dManager::Add_TRectList(TList* aRectLst, const TRect& aRect) const {
  if (aRectLst) aRectLst->Add(new TRect(aRect));
}

void TM2dManager::Add_TFPointList(TList* aPtLst, double aX, double aY) const {
  if (aPtLst) aPtLst->Add(new TFPoint{aX, aY});
}

void TM2dManager::Add_TFPointList(TList* aPtLst, const TFPoint& aXY) const { Add_TFPointList(aPtLst, aXY.X, aXY.Y); }

void TM2dManager::Add_TXYSortList(TList* aXYSortLst, const TFPoint& aXY, bool blExitIfSameToLastXY) const {
  if (!aXYSortLst) return;
  // Only the last item is checked, so duplicates that are not adjacent are still added.
  if (blExitIfSameToLastXY && aXYSortLst->Count() > 0) {
    auto Last = static_cast<const TXYSort*>(aXYSortLst->Last());
    if (Last && M2dQueryer->IsEqual_TFPoint(Last->XY, aXY)) return;
  }
  // The item is value-initialised, so its fields other than XY start at zero.
  auto Item = new TXYSort();  // value-initialised: caller data and padding zero
  Item->XY = aXY;
  aXYSortLst->Add(Item);
}

void TM2dManager::Add_TFLineArcList_Point(TList* aLnArcLst, const TFPoint& aXY, int32_t aMaxPtNum) const {
  if (!aLnArcLst) return;
  // Each laPts item holds from 1 to at most Slots points; any aMaxPtNum above 3 acts as 3 and any
  // below 1 as 1.
  const int32_t Slots = std::clamp(aMaxPtNum, 1, 3);
  auto Last = aLnArcLst->Count() > 0 ? static_cast<PFLineArc>(aLnArcLst->Last()) : nullptr;
  // Only a trailing laPts item that is not yet full can take the point; an arc, or an item with an
  // out-of-range count, always leads to a new item.
  if (Last && Last->laType == laPts && Last->laPtNum >= 1 && Last->laPtNum <= 3) {
    const bool Same = M2dQueryer->IsEqual_TFPoint(Last->laPoints[Last->laPtNum - 1], aXY);
    // Example with aMaxPtNum 2: A makes [A], B makes [A, B], C makes a new item [C], and a second
    // C is dropped as a repeat of the last point.
    if (Last->laPtNum < Slots) {
      if (!Same) Last->laPoints[Last->laPtNum++] = aXY;
      return;
    }
    // A full item whose last point equals aXY takes nothing and no new item is made.
    if (Same) return;
  }
  auto Item = new TFLineArc;
  // Zeroing the whole record first means the fields this branch does not set, such as the arc
  // fields, start at zero.
  std::memset(static_cast<void*>(Item), 0, sizeof(TFLineArc));
  Item->laType = laPts;
  Item->laPtNum = 1;
  Item->laPoints[0] = aXY;
  aLnArcLst->Add(Item);
}

void TM2dManager::Add_TFLineArcList_Arc(TList* aLnArcLst, const TFPoint& arcSXY, const TFPoint& arcEXY,
                                        const TFPoint& arcCXY, TRotateOrient aOrnt) const {
  if (!aLnArcLst) return;
  auto Item = new TFLineArc;
  // The item is zeroed before the arc fields are set, so its point count and points are all zero.
  std::memset(static_cast<void*>(Item), 0, sizeof(TFLineArc));
  Item->laType = laArc;
  Item->laArcSXY = arcSXY;
  Item->laArcEXY = arcEXY;
  Item->laArcCXY = arcCXY;
  Item->laArcOrient = aOrnt;
  aLnArcLst->Add(Item);
}

// ---------------------------------------------------------------------------------------------
// Linked lists

void TM2dManager::Add_VecPointList(PVecPoint& aHead, PVecPoint& aTail, double aX, double aY) const {
  // Each call appends one node at the tail; Head is set as well when the list was empty.
  AddNode(aHead, aTail, VecNode(aX, aY));
}

void TM2dManager::Add_TBzPointList(PBzPoint& aHead, PBzPoint& aTail, const TFPoint& aXy1, const TFPoint& aCp1,
                                   const TFPoint& aCp2, const TFPoint& aXY2) const {
  // One Bézier segment per node: a start point, two control points and an end point.
  AddNode(aHead, aTail, TBzPoint{nullptr, nullptr, aXy1, aCp1, aCp2, aXY2});
}

void TM2dManager::Add_TNurbControlPointList(PNurbControlPoint& aHead, PNurbControlPoint& aTail, double aX, double aY,
                                            double aWeight) const {
  AddNode(aHead, aTail, TNurbControlPoint{nullptr, nullptr, {aX, aY}, aWeight});
}

// Copies frHead's points onto the target's tail. Example: appending a list A, B to itself stops
// after copying B, giving A, B, A, B.
void TM2dManager::Append_VecPointList(PVecPoint& toHead, PVecPoint& toTail, PVecPoint frHead) const {
  // The target's tail as it was: when the source runs through the target, the nodes appended
  // here would otherwise be met again and the walk would never end.
  const PVecPoint OriginalTail = toTail;
  for (PVecPoint N = frHead; N; N = N->next) {
    const bool AtOriginalTail = N == OriginalTail;
    Add_VecPointList(toHead, toTail, N->XY.X, N->XY.Y);
    if (AtOriginalTail) break;
  }
}

void TM2dManager::Insert_VecPointList(PVecPoint& aHead, PVecPoint& aTail, PVecPoint pInsert, double aX,
                                      double aY) const {
  // A null position does nothing.
  if (!pInsert) return;
  // pInsert is the last node, so there is no successor to place the new node against; the point is
  // appended at the tail instead.
  if (!pInsert->next) {
    Add_VecPointList(aHead, aTail, aX, aY);
    return;
  }
  const TVecPoint Rec = VecNode(aX, aY);
  // The new node is placed relative to pInsert's successor, and Head and Tail are updated through
  // the references.
  UtyDataManager->InsertData_LinkList(detail::TLinkRef(aHead), detail::TLinkRef(aTail), &Rec,
                                      reinterpret_cast<pBaseObject>(pInsert->next), int32_t(sizeof(TVecPoint)));
}

// A null node does nothing; otherwise UtyDataManager unlinks it and Head and Tail are updated
// through the references.
void TM2dManager::Delete_VecPointList(PVecPoint& aHead, PVecPoint& aTail, PVecPoint pDelete) const {
  if (!pDelete) return;
  UtyDataManager->DeleteData_LinkList(detail::TLinkRef(aHead), detail::TLinkRef(aTail),
                                      reinterpret_cast<pBaseObject>(pDelete), int32_t(sizeof(TVecPoint)), false);
}

// The three Release methods differ only in node type, which fixes the byte size passed to
// UtyDataManager.
void TM2dManager::Release_VecPointList(PVecPoint& aHead, PVecPoint& aTail) const { ReleaseNodes(aHead, aTail); }
void TM2dManager::Release_TBzPointList(PBzPoint& aHead, PBzPoint& aTail) const { ReleaseNodes(aHead, aTail); }
void TM2dManager::Release_TNurbControlPointList(PNurbControlPoint& aHead, PNurbControlPoint& aTail) const {
  ReleaseNodes(aHead, aTail);
}

void TM2dManager::Copy_TVecPoints(PVecPoint frHead, PVecPoint frTail, PVecPoint& toHead, PVecPoint& toTail) const {
  // Copying a list onto itself would release the source while it is still being read, so it
  // returns early.
  if (frHead == toHead && (frTail == toTail || !frTail)) return;  // the list onto itself
  // Copied first, released after: the source may be a part of the target.
  PVecPoint Head = nullptr, Tail = nullptr;
  // The copy is built in fresh locals; the old target is released only after it is complete, and
  // then the new ends are handed over.
  ForNodes(frHead, frTail, [&](PVecPoint N) { Add_VecPointList(Head, Tail, N->XY.X, N->XY.Y); });
  Release_VecPointList(toHead, toTail);
  toHead = Head;
  toTail = Tail;
}

// The node order is reversed by UtyDataManager and the Head and Tail references are swapped to
// match.
void TM2dManager::Reverse_PVecPointList(PVecPoint& aHead, PVecPoint& aTail) const {
  UtyDataManager->ReverseData_LinkList(detail::TLinkRef(aHead), detail::TLinkRef(aTail));
}

// After the node order is reversed, each segment's start and end, and its two control points, are
// swapped too, so every curve runs in the new direction.
void TM2dManager::Reverse_PBzPointList(PBzPoint& aHead, PBzPoint& aTail) const {
  UtyDataManager->ReverseData_LinkList(detail::TLinkRef(aHead), detail::TLinkRef(aTail));
  ForNodes(aHead, PBzPoint(nullptr), [](PBzPoint N) {
    std::swap(N->XY1, N->XY2);
    std::swap(N->CP1, N->CP2);
  });
}

// Only the coordinates are swapped; the links stay put, so both nodes keep their positions in any
// list.
void TM2dManager::SwapTVecPoint(PVecPoint vPt1, PVecPoint vPt2) const {
  if (vPt1 && vPt2) std::swap(vPt1->XY, vPt2->XY);
}

// With blAllocateMemory false, the list borrows the live nodes, which still belong to the linked
// list and must not be freed through the TList.
void TM2dManager::Get_VecPointList(PVecPoint aHead, PVecPoint aTail, TList* vecPtLst, bool blAllocateMemory) const {
  if (!vecPtLst) return;
  ForNodes(aHead, aTail, [&](PVecPoint N) {
    // The copies have null links, so they are plain records and are not joined to any list.
    if (blAllocateMemory)
      vecPtLst->Add(new TVecPoint(VecNode(N->XY.X, N->XY.Y)));  // an item of the list, not a linked node
    else
      vecPtLst->Add(N);
  });
}

// ---------------------------------------------------------------------------------------------
// Delete by rule

void TM2dManager::Delete_TFPointList(TList* aPointLst, const TFRect& delMinMax, bool aDoDispose) const {
  // Every point inside delMinMax, as judged by the queryer, is removed; null items are kept, and
  // the removed points are freed only when aDoDispose is set.
  RemoveItemsIf<TFPoint>(
      aPointLst, [&](const TFPoint& P) { return M2dQueryer->InSideTFRect(P, delMinMax); }, aDoDispose);
}

void TM2dManager::Delete_TRectList(TList* aRectLst, TRect* pDelete) const {
  if (!aRectLst || !pDelete) return;
  // Only a pointer that is actually in the list is freed, so a foreign rectangle is left
  // untouched.
  const int32_t i = aRectLst->IndexOf(pDelete);
  if (i < 0) return;
  aRectLst->Delete(i);
  delete pDelete;
}

// An index out of range is ignored; the rectangle is freed before its slot is removed.
void TM2dManager::Delete_TRectList(TList* aRectLst, int32_t delID) const {
  if (!aRectLst || delID < 0 || delID >= aRectLst->Count()) return;
  delete static_cast<TRect*>(aRectLst->Items(delID));
  aRectLst->Delete(delID);
}

void TM2dManager::Delete_TRectList(TList* aRectLst, const TRect& delRect) const {
  // Removes and always frees every rectangle that the queryer finds intersecting or inside
  // delRect, keeping the order of the rest.
  RemoveItemsIf<TRect>(
      aRectLst, [&](const TRect& R) { return M2dQueryer->IntersectedOrInSide_TRect(R, delRect, nullptr); }, true);
}

void TM2dManager::Delete_TRectList(TList* aRectLst, const TPoint& atXY, bool deleteFromBegin) const {
  if (!aRectLst) return;
  const int32_t n = aRectLst->Count();
  for (int32_t k = 0; k < n; ++k) {
    // Scans from the front or from the back; only the first rectangle found to contain atXY is
    // removed and freed.
    const int32_t i = deleteFromBegin ? k : n - 1 - k;
    auto R = static_cast<TRect*>(aRectLst->Items(i));
    if (R && M2dQueryer->InSideTRect(atXY, *R)) {
      aRectLst->Delete(i);
      delete R;
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Release and clear

void TM2dManager::Release_TStepRepeat(TStepRepeat& aStpRpt) const { aStpRpt = TStepRepeat{}; }

// Each placement is reset and then the vector is swapped with an empty one, which frees its
// capacity; clear would keep the capacity.
void TM2dManager::Release_TDynStepRepeats(TDynStepRepeats& aStpRpts) const {
  for (TStepRepeat& R : aStpRpts) Release_TStepRepeat(R);
  TDynStepRepeats().swap(aStpRpts);
}

// A grid with no list is left alone; setting the pointer to null below makes a second call a
// no-op.
void TM2dManager::Release_TGrid(TGrid& aGrid) const {
  if (!aGrid.grdObjList) return;
  // Items are freed with raw operator delete, which frees memory without running any destructor.
  for (int32_t i = 0; i < aGrid.grdObjList->Count(); ++i) ::operator delete(aGrid.grdObjList->Items(i));
  delete aGrid.grdObjList;
  aGrid.grdObjList = nullptr;
}

// Every cell is released before the row's storage is freed.
void TM2dManager::Release_TDynGrids(TDynGrids& aGrids) const {
  for (TGrid& G : aGrids) Release_TGrid(G);
  TDynGrids().swap(aGrids);
}

// Walks every row and every cell, then frees the outer storage.
void TM2dManager::Release_TDynDynGrids(TDynDynGrids& aGrdGrds) const {
  for (TDynGrids& Row : aGrdGrds) Release_TDynGrids(Row);
  TDynDynGrids().swap(aGrdGrds);
}

// Each Clear swaps with an empty vector, so the memory is returned rather than kept as capacity.
void TM2dManager::Clear_TDynPoints(TDynPoints& aPts) const { TDynPoints().swap(aPts); }
void TM2dManager::Clear_TDynDynPoints(TDynDynPoints& aPtss) const { TDynDynPoints().swap(aPtss); }
void TM2dManager::Clear_TDynFPoints(TDynFPoints& aPts) const { TDynFPoints().swap(aPts); }
void TM2dManager::Clear_TDynDynFPoints(TDynDynFPoints& aPtss) const { TDynDynFPoints().swap(aPtss); }
void TM2dManager::Clear_TDynFLines(TDynFLines& aLines) const { TDynFLines().swap(aLines); }
void TM2dManager::Clear_TDynStepRepeats(TDynStepRepeats& aStpRpts) const { TDynStepRepeats().swap(aStpRpts); }

// Empties both vectors; the piece's box and datum are left as they were.
void TM2dManager::Clear_TEditStepRepeat(TEditStepRepeat& aEditStpRpt) const {
  Clear_TDynFPoints(aEditStpRpt.esPiecePoints);
  Clear_TDynStepRepeats(aEditStpRpt.esStepRepeats);
}

// Swapping with an empty vector releases all pieces together with their own vectors.
void TM2dManager::Clear_TDynEditStepRepeats(TDynEditStepRepeats& aEdStpRpts) const {
  TDynEditStepRepeats().swap(aEdStpRpts);
}

// An empty or null list returns at once; aDisposePt chooses between freeing the points and merely
// dropping the pointers.
void TM2dManager::Clear_TFPointList(TList* aPtLst, bool aDisposePt) const {
  if (!aPtLst || aPtLst->Count() == 0) return;
  if (aDisposePt)
    FreeItems<TFPoint>(aPtLst);
  else
    aPtLst->Clear();
}

// The same pattern for lines: aDisposeLine chooses between freeing and merely dropping the
// pointers.
void TM2dManager::Clear_TFLinesList(TList* aLinesLst, bool aDisposeLine) const {
  if (!aLinesLst || aLinesLst->Count() == 0) return;
  if (aDisposeLine)
    FreeItems<TFLine>(aLinesLst);
  else
    aLinesLst->Clear();
}

void TM2dManager::Clear_TFPointListList(TList* aPtLstLst, bool aDisposePt) const {
  if (!aPtLstLst) return;
  for (int32_t i = 0; i < aPtLstLst->Count(); ++i) {
    auto Inner = static_cast<TList*>(aPtLstLst->Items(i));
    // The points are freed only when aDisposePt is set, but the inner list objects themselves are
    // always deleted.
    Clear_TFPointList(Inner, aDisposePt);
    delete Inner;
  }
  aPtLstLst->Clear();
}

// These clears all assume every item is a heap object of the named type.
void TM2dManager::Clear_TPointList(TList* aPtLst) const { FreeItems<TPoint>(aPtLst); }
void TM2dManager::Clear_TRectList(TList* aRectLst) const { FreeItems<TRect>(aRectLst); }
void TM2dManager::Clear_PFRectList(TList* aRectLst) const { FreeItems<TFRect>(aRectLst); }
void TM2dManager::Clear_PFPointList(TList* aPtLst) const { FreeItems<TFPoint>(aPtLst); }
void TM2dManager::Clear_TFLineArcList(TList* aLnArcLst) const { FreeItems<TFLineArc>(aLnArcLst); }

// Each inner line-arc list is emptied and freed, then the outer list is cleared.
void TM2dManager::Clear_TFLineArcListList(TList* aLnArcLsts) const {
  if (!aLnArcLsts) return;
  for (int32_t i = 0; i < aLnArcLsts->Count(); ++i) {
    auto Inner = static_cast<TList*>(aLnArcLsts->Items(i));
    Clear_TFLineArcList(Inner);
    delete Inner;
  }
  aLnArcLsts->Clear();
}

void TM2dManager::Clear_TArcList(TList* aArcLst) const { FreeItems<TArc>(aArcLst); }
void TM2dManager::Clear_TMinMaxSortList(TList* aMinMaxLst) const { FreeItems<TMinMaxSort>(aMinMaxLst); }
void TM2dManager::Clear_TXYSortList(TList* aXYSortLst) const { FreeItems<TXYSort>(aXYSortLst); }
void TM2dManager::Clear_TXyTrekList(TList* aTrekLst) const { FreeItems<TXyTrek>(aTrekLst); }

// Each polygon's linked point list is released before the polygon record is freed; null entries
// are skipped.
void TM2dManager::Clear_TVecPolygonsList(TList* aPolygonLst) const {
  if (!aPolygonLst) return;
  for (int32_t i = 0; i < aPolygonLst->Count(); ++i) {
    auto P = static_cast<PVecPolygon>(aPolygonLst->Items(i));
    if (!P) continue;
    Release_VecPointList(P->vpPolyHead, P->vpPolyTail);
    delete P;
  }
  aPolygonLst->Clear();
}

void TM2dManager::Clear_TObjGroupList(TList* aGrpLst) const {
  if (!aGrpLst) return;
  for (int32_t i = 0; i < aGrpLst->Count(); ++i) {
    auto G = static_cast<PObjGroup>(aGrpLst->Items(i));
    if (!G) continue;
    delete G->grpObjList;  // the objects are the caller's
    delete G;
  }
  aGrpLst->Clear();
}

// The items are not freed, only dropped.
void TM2dManager::Clear_TIntList(TList* aIntLst) const {
  if (aIntLst) aIntLst->Clear();
}

void TM2dManager::Clear_TIntIntList(TList* aIntIntLst) const {
  if (!aIntIntLst) return;
  // Each inner list is deleted, but the items it holds are not freed.
  for (int32_t i = 0; i < aIntIntLst->Count(); ++i) delete static_cast<TList*>(aIntIntLst->Items(i));
  aIntIntLst->Clear();
}

// ---------------------------------------------------------------------------------------------
// Copy

void TM2dManager::Copy_TDynFPoints(const TDynFPoints& fr, TDynFPoints& to) const {
  // Self-assignment is skipped; otherwise the target's old content is replaced.
  if (&fr != &to) to.assign(fr.begin(), fr.end());
}
void TM2dManager::Copy_TDynFLines(const TDynFLines& fr, TDynFLines& to) const {
  if (&fr != &to) to = fr;
}
void TM2dManager::Copy_TDynStepRepeats(const TDynStepRepeats& fr, TDynStepRepeats& to) const {
  if (&fr != &to) to = fr;
}

// Copies fr into to; when aReversePolygonSequence is set the order of the polygons is reversed,
// but the points inside each one keep their order.
void TM2dManager::Copy_TDynDynFPoints(const TDynDynFPoints& fr, TDynDynFPoints& to,
                                      bool aReversePolygonSequence) const {
  // When both are the same vector there is nothing to copy, but the requested reversal still
  // happens, in place.
  if (&fr == &to) {
    if (aReversePolygonSequence) std::reverse(to.begin(), to.end());
    return;
  }
  to = fr;
  if (aReversePolygonSequence) std::reverse(to.begin(), to.end());
}

void TM2dManager::Copy_TEditStepRepeat(const TEditStepRepeat& fr, TEditStepRepeat& to) const {
  if (&fr != &to) to = fr;
}
void TM2dManager::Copy_TDynEditStepRepeats(const TDynEditStepRepeats& fr, TDynEditStepRepeats& to) const {
  if (&fr != &to) to = fr;
}

// These Copy methods append to the target rather than replacing it; see AppendItems for the
// self-copy rules.
void TM2dManager::Copy_TFPointList(TList* frPtLst, TList* toPtLst, bool allocateMemory) const {
  AppendItems<TFPoint>(frPtLst, toPtLst, allocateMemory);
}
void TM2dManager::Copy_TPointList(TList* frPtLst, TList* toPtLst, bool allocateMemory) const {
  AppendItems<TPoint>(frPtLst, toPtLst, allocateMemory);
}
void TM2dManager::Copy_TFLineArcList(TList* frLnArcLst, TList* toLnArcLst, bool allocateMemory) const {
  AppendItems<TFLineArc>(frLnArcLst, toLnArcLst, allocateMemory);
}
// Treks are always deep-copied.
void TM2dManager::Copy_TXyTrekList(TList* frTrekLst, TList* toTrekLst) const {
  AppendItems<TXyTrek>(frTrekLst, toTrekLst, true);
}

// ---------------------------------------------------------------------------------------------
// Grids and pieces

void TM2dManager::Create_TDynDynGrids(TDynDynGrids& aGrdGrds, double grdW, int32_t grdXnum, int32_t grdYnum) const {
  // Non-positive sizes leave the grids untouched. The shape is rows by columns, indexed [y][x].
  if (grdXnum <= 0 || grdYnum <= 0) return;
  Release_TDynDynGrids(aGrdGrds);  // the old cells' lists would otherwise be lost
  aGrdGrds.resize(std::size_t(grdYnum));
  for (TDynGrids& Row : aGrdGrds) {
    Row.resize(std::size_t(grdXnum));
    // Each cell gets its own new TList, which Release_TGrid frees later.
    for (TGrid& G : Row) G = TGrid{grdW, new TList};
  }
}

// Appends an empty piece and returns its index; the same index is also stored in newId.
int32_t TM2dManager::AddPiece_TDynEditStepRepeats(TDynEditStepRepeats& aEdStpRpts, int32_t& newId) const {
  aEdStpRpts.emplace_back();
  newId = int32_t(aEdStpRpts.size()) - 1;
  return newId;
}

// ---------------------------------------------------------------------------------------------
// Step-and-repeat conversions

void TM2dManager::Convert_TEditStepRepeat_To_TDynStepRepeats(const TEditStepRepeat& aEditStpRpt,
                                                             TDynStepRepeats& aStpRpts) const {
  // An empty source leaves aStpRpts untouched; otherwise it is replaced by the piece's placements.
  if (aEditStpRpt.esStepRepeats.empty()) return;
  Copy_TDynStepRepeats(aEditStpRpt.esStepRepeats, aStpRpts);
}

void TM2dManager::Convert_TDynEditStepRepeat_To_TDynStepRepeat(const TDynEditStepRepeats& aEdStpRpts,
                                                               TDynStepRepeats& aStpRpts) const {
  // Concatenates the placements of all pieces in piece order; the result is built aside and then
  // moved in.
  TDynStepRepeats All;
  for (const TEditStepRepeat& Piece : aEdStpRpts)
    All.insert(All.end(), Piece.esStepRepeats.begin(), Piece.esStepRepeats.end());
  aStpRpts = std::move(All);
}

void TM2dManager::Convert_TDynStepRepeats_To_TEditStepRepeat(const TDynStepRepeats& aStpRpts, const TFRect& aPceMinMax,
                                                             TEditStepRepeat& aEditStpRpt) const {
  // The copy is taken before the target is cleared, so passing the piece's own esStepRepeats still
  // works.
  TDynStepRepeats Placements = aStpRpts;  // the source may be the piece's own placements
  Clear_TEditStepRepeat(aEditStpRpt);
  if (Placements.empty()) return;
  aEditStpRpt.esPieceMinMax = aPceMinMax;
  // The piece's datum is set to the zero point.
  aEditStpRpt.esPieceDatumn = M2dZeroFPoint;
  aEditStpRpt.esStepRepeats = std::move(Placements);
}

void TM2dManager::Convert_TDynStepRepeats_To_TDynEditStepRepeats(const TDynStepRepeats& aStpRpts,
                                                                 const TFRect& aPceMinMax,
                                                                 TDynEditStepRepeats& aEdStpRpts) const {
  // Sorts the placements by rotation, then mirror, then shift Y, then shift X, and makes one piece
  // for each run of equal rotation and mirror. Example: (90, no mirror), (0, mirror), (0, no
  // mirror) sort to 0/no, 0/mirror, 90/no, giving three pieces.
  TDynStepRepeats Placements = aStpRpts;  // the source may live inside the target
  Clear_TDynEditStepRepeats(aEdStpRpts);
  if (Placements.empty()) return;

  // The sort routines work on a TList of pointers, so L points into the local copy, which stays
  // alive and unresized for the whole method.
  TList L;
  L.SetCapacity(int32_t(Placements.size()));
  for (TStepRepeat& R : Placements) L.Add(&R);
  auto At = [&](int32_t i) { return static_cast<const TStepRepeat*>(L.Items(i)); };

  // UtyDataManager sorts by a member's byte offset within each record, so these offsets name the
  // sort keys.
  constexpr int32_t RotOffset = int32_t(offsetof(TStepRepeat, srCcwRotDeg));
  constexpr int32_t MirrorOffset = int32_t(offsetof(TStepRepeat, srMirrorX));
  constexpr int32_t ShiftYOffset = int32_t(offsetof(TStepRepeat, srShiftXY) + offsetof(TFPoint, Y));
  constexpr int32_t ShiftXOffset = int32_t(offsetof(TStepRepeat, srShiftXY) + offsetof(TFPoint, X));

  // Calls Fn(s, e) for every run of [First, Last] whose members are Same as the run's first.
  auto ForRuns = [&](int32_t First, int32_t Last, auto Same, auto Fn) {
    // A run grows while the next item is Same as the run's first item, not merely its neighbour;
    // the runs cover [First, Last] with no gaps.
    for (int32_t s = First; s <= Last;) {
      int32_t e = s;
      while (e + 1 <= Last && Same(*At(s), *At(e + 1))) ++e;
      Fn(s, e);
      s = e + 1;
    }
  };
  auto SameRot = [](const TStepRepeat& A, const TStepRepeat& B) { return Eq(A.srCcwRotDeg, B.srCcwRotDeg); };
  auto SameMirror = [](const TStepRepeat& A, const TStepRepeat& B) { return bool(A.srMirrorX) == bool(B.srMirrorX); };
  auto SameY = [](const TStepRepeat& A, const TStepRepeat& B) { return Eq(A.srShiftXY.Y, B.srShiftXY.Y); };

  const int32_t Last = L.Count() - 1;
  // The first sort covers the whole list by rotation; each deeper sort is limited to one run of
  // the level above, so the earlier order is kept.
  UtyDataManager->IncSortDataByFloatMember(&L, RotOffset);
  ForRuns(0, Last, SameRot, [&](int32_t s, int32_t e) {
    // Runs of one item need no sort.
    if (e > s) UtyDataManager->IncSortDataByIntMember(&L, MirrorOffset, &s, &e);
    ForRuns(s, e, SameMirror, [&](int32_t s2, int32_t e2) {
      if (e2 > s2) UtyDataManager->IncSortDataByFloatMember(&L, ShiftYOffset, &s2, &e2);
      ForRuns(s2, e2, SameY, [&](int32_t s3, int32_t e3) {
        if (e3 > s3) UtyDataManager->IncSortDataByFloatMember(&L, ShiftXOffset, &s3, &e3);
      });
    });
  });

  // A new piece starts whenever the placement differs in rotation or mirror from the first
  // placement of the current piece; its datum is taken from that first placement.
  for (int32_t i = 0; i <= Last; ++i) {
    const TStepRepeat& R = *At(i);
    if (aEdStpRpts.empty() || !SameRot(aEdStpRpts.back().esStepRepeats.front(), R) ||
        !SameMirror(aEdStpRpts.back().esStepRepeats.front(), R)) {
      TEditStepRepeat& Piece = aEdStpRpts.emplace_back();
      Piece.esPieceMinMax = aPceMinMax;
      Piece.esPieceDatumn = R.srDatumnXY;
    }
    aEdStpRpts.back().esStepRepeats.push_back(R);
  }
}

// ---------------------------------------------------------------------------------------------
// Rectangles, angles and rotation

void TM2dManager::Regular_TFRect(TFRect& aRect, bool blMinLeftBottom) const {
  // Left and Right are always put in increasing order. With blMinLeftBottom set, Bottom ends no
  // greater than Top (Y up); otherwise Top ends no greater than Bottom.
  if (aRect.Left > aRect.Right) std::swap(aRect.Left, aRect.Right);
  if (blMinLeftBottom ? aRect.Bottom > aRect.Top : aRect.Top > aRect.Bottom) std::swap(aRect.Top, aRect.Bottom);
}

void TM2dManager::Regular_TRect_MinTopLeft(TRect& aRect) const {
  RegularMinMax_MinTopLeft(aRect.Left, aRect.Top, aRect.Right, aRect.Bottom);
}

// Both axes are put in increasing order, which for TRect puts the smaller Y in Top.
void TM2dManager::RegularMinMax_MinTopLeft(int32_t& aMinX, int32_t& aMinY, int32_t& aMaxX, int32_t& aMaxY) const {
  if (aMinX > aMaxX) std::swap(aMinX, aMaxX);
  if (aMinY > aMaxY) std::swap(aMinY, aMaxY);
}

void TM2dManager::RegularMinMax(double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) const {
  if (aMinX > aMaxX) std::swap(aMinX, aMaxX);
  if (aMinY > aMaxY) std::swap(aMinY, aMaxY);
}

// Each input is normalised first. When the two do not overlap, the result is inverted: for X spans
// [0, 2] and [3, 5] it has Left 3 and Right 2.
TFRect TM2dManager::FRect_And(const TFRect& aRect, const TFRect& bRect) const {
  return MakeRect(std::max(std::min(aRect.Left, aRect.Right), std::min(bRect.Left, bRect.Right)),
                  std::min(std::max(aRect.Top, aRect.Bottom), std::max(bRect.Top, bRect.Bottom)),
                  std::min(std::max(aRect.Left, aRect.Right), std::max(bRect.Left, bRect.Right)),
                  std::max(std::min(aRect.Top, aRect.Bottom), std::min(bRect.Top, bRect.Bottom)));
}

// The union's bounding box, in Y-up order, whatever the order of either input's sides.
TFRect TM2dManager::FRect_Or(const TFRect& aRect, const TFRect& bRect) const {
  return MakeRect(std::min(std::min(aRect.Left, aRect.Right), std::min(bRect.Left, bRect.Right)),
                  std::max(std::max(aRect.Top, aRect.Bottom), std::max(bRect.Top, bRect.Bottom)),
                  std::max(std::max(aRect.Left, aRect.Right), std::max(bRect.Left, bRect.Right)),
                  std::min(std::min(aRect.Top, aRect.Bottom), std::min(bRect.Top, bRect.Bottom)));
}

// Reflects across the vertical line x = cX, leaving Y as it is. The sides are not reordered: with
// cX 0, Left 1 and Right 3 become Left -1 and Right -3.
TFRect TM2dManager::MirrorX_TFRect(double cX, const TFRect& aRect) const {
  TFRect R = aRect;
  R.Left = double(2 * Ext(cX) - aRect.Left);
  R.Right = double(2 * Ext(cX) - aRect.Right);
  return R;
}

// All four corners are turned, and the result is their axis-aligned extent, so any angle that is
// not a multiple of 90 degrees gives a larger box.
TFRect TM2dManager::RotateRect_Radian(double cx, double cy, const TFRect& aRect, double aRadian) const {
  double C, S;
  CosSin(aRadian, C, S);
  const TFPoint P[4] = {Turn(cx, cy, aRect.Left, aRect.Top, C, S), Turn(cx, cy, aRect.Right, aRect.Top, C, S),
                        Turn(cx, cy, aRect.Right, aRect.Bottom, C, S), Turn(cx, cy, aRect.Left, aRect.Bottom, C, S)};
  return ExtentOf(P);
}

// The degree form converts to radians in long double before taking cos and sin.
TFRect TM2dManager::RotateRect_Degree(double cx, double cy, const TFRect& aRect, double aDegree) const {
  double C, S;
  CosSin(aDegree * DegToRad, C, S);
  const TFPoint P[4] = {Turn(cx, cy, aRect.Left, aRect.Top, C, S), Turn(cx, cy, aRect.Right, aRect.Top, C, S),
                        Turn(cx, cy, aRect.Right, aRect.Bottom, C, S), Turn(cx, cy, aRect.Left, aRect.Bottom, C, S)};
  return ExtentOf(P);
}

// Rotates in floating point and then rounds each side with saturation.
TRect TM2dManager::RotateTRect_Degree(double cx, double cy, const TRect& aRect, double aDegree) const {
  return ToTRect(RotateRect_Degree(cx, cy, FRect(aRect), aDegree));
}

int32_t TM2dManager::RegularDegree_Int(int32_t aDegree) const {
  // The C++ % operator keeps the sign of the dividend, so negatives need the + 360: -90 gives 270.
  int32_t d = aDegree % 360;
  return d < 0 ? d + 360 : d;
}

double TM2dManager::RegularDegree_Float(double aDegree) const {
  // Infinity and NaN are returned as they are, since fmod of them is NaN.
  if (!std::isfinite(aDegree)) return aDegree;
  // fmod is exact, so this is what stepping by 360 gives, without stepping.
  double d = std::fmod(aDegree, 360.0);
  // Example: -1e-20 plus 360 rounds to exactly 360, which the next line maps to 0.
  if (d < 0) d += 360.0;
  // A tiny negative angle plus 360 may round to 360; adding 0 turns fmod's -0 into 0.
  return d >= 360.0 ? 0.0 : d + 0.0;
}

// Maps to [0, 2π) in long double; infinity and NaN are returned unchanged.
double TM2dManager::RegularRadian(double aRadian) const {
  if (!std::isfinite(aRadian)) return aRadian;
  Ext r = std::fmod(Ext(aRadian), TwoPi);
  if (r < 0) r += TwoPi;
  // Adding 0 turns a -0 from fmod into +0.
  return double(r) + 0.0;
}

// Table lookups by whole degree; the index is reduced modulo 360 and is never negative, since the
// argument is unsigned.
double TM2dManager::QuickSin(uint16_t aDegree) const { return M2dSinTable[aDegree % 360]; }
double TM2dManager::QuickCos(uint16_t aDegree) const { return M2dCosTable[aDegree % 360]; }
double TM2dManager::QuickTan(uint16_t aDegree) const { return M2dTanTable[aDegree % 360]; }

// The caller supplies cos and sin, so a rotation applied to many points computes them once.
TFPoint TM2dManager::RotateXY(double cX, double cY, double aX, double aY, double aCos, double aSin) const {
  return Turn(cX, cY, aX, aY, aCos, aSin);
}

TFPoint TM2dManager::RotateXY_Radian(double cX, double cY, double aX, double aY, double aRadian) const {
  double C, S;
  CosSin(aRadian, C, S);
  return Turn(cX, cY, aX, aY, C, S);
}

TFPoint TM2dManager::RotateXY_Radian(const TFPoint& cXY, const TFPoint& aXY, double aRadian) const {
  return RotateXY_Radian(cXY.X, cXY.Y, aXY.X, aXY.Y, aRadian);
}

TFPoint TM2dManager::RotateXY_Degree(double cX, double cY, double aX, double aY, double aDegree) const {
  double C, S;
  CosSin(aDegree * DegToRad, C, S);
  return Turn(cX, cY, aX, aY, C, S);
}

TFPoint TM2dManager::RotateXY_Degree(const TFPoint& cXY, const TFPoint& aXY, double aDegree) const {
  return RotateXY_Degree(cXY.X, cXY.Y, aXY.X, aXY.Y, aDegree);
}

// Rotates every point of the vector in place, with one cos and sin pair for all of them.
void TM2dManager::RotateXY_Degree(double cX, double cY, TDynFPoints& aPts, double aDegree) const {
  double C, S;
  CosSin(aDegree * DegToRad, C, S);
  TFPoint* P = aPts.data();
  for (std::size_t i = 0, n = aPts.size(); i < n; ++i) P[i] = Turn(cX, cY, P[i].X, P[i].Y, C, S);
}

TFPoint TM2dManager::RotateXY_DegreeQuick(double cX, double cY, double aX, double aY, int32_t aDegree) const {
  // The angle is first reduced to [0, 360): -90 is handled as 270.
  const int32_t d = RegularDegree_Int(aDegree);
  const double dx = aX - cX, dy = aY - cY;
  // Quarter turns are exact swaps and sign flips with no table rounding: a 90-degree turn takes
  // (1, 0) about (0, 0) to (0, 1).
  switch (d) {
    case 0: return {aX, aY};
    case 90: return {cX - dy, cY + dx};
    case 180: return {cX - dx, cY - dy};
    case 270: return {cX + dy, cY - dx};
    // Other whole degrees use the lookup tables instead of calling cos and sin.
    default: return Turn(cX, cY, aX, aY, M2dCosTable[d], M2dSinTable[d]);
  }
}

// ---------------------------------------------------------------------------------------------
// Vectors and angles

TFPoint TM2dManager::VectorAdd(const TFPoint& u, const TFPoint& v) const { return {u.X + v.X, u.Y + v.Y}; }
TFPoint TM2dManager::VectorSub(const TFPoint& u, const TFPoint& v) const { return {u.X - v.X, u.Y - v.Y}; }
TFPoint TM2dManager::VectorScale(const TFPoint& u, double aScale) const { return {u.X * aScale, u.Y * aScale}; }

// Products are summed in long double before the single rounding.
double TM2dManager::VectorDotProduct(double ux, double uy, double vx, double vy) const {
  return double(Ext(ux) * vx + Ext(uy) * vy);
}
double TM2dManager::VectorDotProduct(const TFPoint& u, const TFPoint& v) const {
  return VectorDotProduct(u.X, u.Y, v.X, v.Y);
}
// The z of the 2-D cross product: positive when v is counter-clockwise from u.
double TM2dManager::VectorCrossProduct(double ux, double uy, double vx, double vy) const {
  return double(Ext(ux) * vy - Ext(uy) * vx);
}
double TM2dManager::VectorCrossProduct(const TFPoint& u, const TFPoint& v) const {
  return VectorCrossProduct(u.X, u.Y, v.X, v.Y);
}

// The length is taken in long double; a length the queryer counts as zero returns the fixed
// constant rather than dividing by it.
TFPoint TM2dManager::VectorNormalize(double uX, double uY) const {
  const Ext Len = std::sqrt(Ext(uX) * uX + Ext(uY) * uY);
  if (Eq(double(Len), 0)) return {NormalizedZeroLength, NormalizedZeroLength};
  return {double(uX / Len), double(uY / Len)};
}
TFPoint TM2dManager::VectorNormalize(const TFPoint& u) const { return VectorNormalize(u.X, u.Y); }

// Returns an angle in [0, 2π). Axis-aligned vectors get exact values instead of atan2: (-1, 0)
// gives π, and (0, 1) gives π/2.
double TM2dManager::VectorAngle_Radian(double vX, double vY) const {
  Ext a;
  if (vY != 0 && vX != 0)
    a = std::atan2(Ext(vY), Ext(vX));
  else if (vX == 0)
    a = vY > 0 ? Pi / 2 : -Pi / 2;  // (0, 0) lands here: 3*pi/2
  else
    a = vX >= 0 ? 0 : Pi;
  // atan2 gives (-π, π]; negative results are shifted up by 2π into [0, 2π).
  if (a < 0) a += TwoPi;
  return double(a);
}

double TM2dManager::VectorAngle_Radian(const TFPoint& sXY, const TFPoint& eXY) const {
  return VectorAngle_Radian(eXY.X - sXY.X, eXY.Y - sXY.Y);
}

double TM2dManager::VectorAngle_Degree(double vX, double vY) const {
  return RadianToDegree(VectorAngle_Radian(vX, vY));
}

double TM2dManager::VectorAngle_Degree(const TFPoint& sXY, const TFPoint& eXY) const {
  return RadianToDegree(VectorAngle_Radian(sXY, eXY));
}

// Returns the signed angle from u to v in [-π, π]: positive counter-clockwise, negative clockwise.
// Example: u (1, 0) and v (0, 1) give a dot of 0, an angle of π/2 and a cross of 1, so +π/2.
double TM2dManager::VectorsAngle_Radian(const TFPoint& u, const TFPoint& v) const {
  // Vectors equal within tolerance give 0 before any division.
  if (Eq(u.X, v.X) && Eq(u.Y, v.Y)) return 0;
  const Ext LenU = std::sqrt(Ext(u.X) * u.X + Ext(u.Y) * u.Y);
  const Ext LenV = std::sqrt(Ext(v.X) * v.X + Ext(v.Y) * v.Y);
  if (Eq(double(LenU), 0) || Eq(double(LenV), 0)) return 0;  // no direction to measure from
  const Ext Dot = Ext(u.X) * v.X + Ext(u.Y) * v.Y;
  // The cosine of the angle between them, from the dot product over the lengths.
  Ext c = Dot / (LenU * LenV);
  if (c < -1) c = -1;  // rounding may step just outside the cosine's range
  if (c > 1) c = 1;
  const Ext Theta = std::acos(c);
  // After clamping, the cosine is NaN only when an input is NaN or infinite; the message then
  // shows the terms that went in.
  if (std::isnan(Theta))
    ShowMessage(Format(u"%.5f = ArcCos( %.5f / (%.5f*%.5f) )",
                       {double(Theta), double(Dot), double(LenU), double(LenV)}));
  const Ext Cross = Ext(u.X) * v.Y - Ext(u.Y) * v.X;
  // A cross of exactly 0 takes the negative branch, so opposite vectors give -π.
  return double(Cross > 0 ? Theta : -Theta);
}

double TM2dManager::VectorsAngle_Radian(const TFPoint& s1, const TFPoint& e1, const TFPoint& s2,
                                        const TFPoint& e2) const {
  return VectorsAngle_Radian(VectorSub(e1, s1), VectorSub(e2, s2));
}

double TM2dManager::VectorsAngle_Degree(const TFPoint& u, const TFPoint& v) const {
  return RadianToDegree(VectorsAngle_Radian(u, v));
}

double TM2dManager::VectorsAngle_Degree(const TFPoint& s1, const TFPoint& e1, const TFPoint& s2,
                                        const TFPoint& e2) const {
  return RadianToDegree(VectorsAngle_Radian(s1, e1, s2, e2));
}

// For oCCW the angle is moved into [0, 2π); for any other orientation into [-2π, 0), where an
// angle of 0 becomes -2π. Example: π/2 with a clockwise orient gives -3π/2.
double TM2dManager::VectorsAngle_Radian_ByOrient(const TFPoint& u, const TFPoint& v, TRotateOrient aOrient) const {
  Ext a = VectorsAngle_Radian(u, v);
  if (aOrient == oCCW) {
    if (a < 0) a += TwoPi;
  } else if (a >= 0) {
    a -= TwoPi;
  }
  return double(a);
}

double TM2dManager::VectorsAngle_Degree_ByOrient(const TFPoint& u, const TFPoint& v, TRotateOrient aOrient) const {
  return RadianToDegree(VectorsAngle_Radian_ByOrient(u, v, aOrient));
}

// ---------------------------------------------------------------------------------------------
// Point-to-segment distances

double TM2dManager::DistanceSquare_L2P(const TFPoint& lSXY, const TFPoint& lEXY, const TFPoint& ptXY) const {
  // Projects the point onto the segment and clamps the parameter t to [0, 1]; the nearest point is
  // then the start, the end or the foot in between.
  const Ext dx = Ext(lEXY.X) - lSXY.X, dy = Ext(lEXY.Y) - lSXY.Y;
  const Ext Len2 = dx * dx + dy * dy;
  // A zero-length segment gets t = -1, so the start point is used and nothing is divided by zero.
  const Ext t = Eq(double(Len2), 0) ? -1 : ((ptXY.X - Ext(lSXY.X)) * dx + (ptXY.Y - Ext(lSXY.Y)) * dy) / Len2;
  Ext nx, ny;
  if (t < 0) {
    nx = lSXY.X;
    ny = lSXY.Y;
  } else if (t > 1) {
    nx = lEXY.X;
    ny = lEXY.Y;
  } else {
    nx = lSXY.X + t * dx;
    ny = lSXY.Y + t * dy;
  }
  const Ext ex = ptXY.X - nx, ey = ptXY.Y - ny;
  return double(ex * ex + ey * ey);
}

// Puts the nearest point of the segment in touchXY and returns the squared distance to it.
// pPerpendXY, when given, receives the foot on the infinite line, which may lie outside the
// segment.
double TM2dManager::DistanceSquare_L2P0(const TFPoint& lSXY, const TFPoint& lEXY, const TFPoint& ptXY,
                                        TFPoint& touchXY, TFPoint* pPerpendXY) const {
  const double sx = lSXY.X, sy = lSXY.Y, ex = lEXY.X, ey = lEXY.Y;
  TFPoint Foot;
  // Exact comparisons pick the special cases; a degenerate segment touches at its start.
  if (sx == ex && sy == ey) {
    touchXY = lSXY;
    Foot = lSXY;
  } else if (sx == ex) {  // vertical: the nearest Y clamped into the segment
    // For axis-aligned segments the foot is taken as the clamped point, so pPerpendXY equals
    // touchXY there.
    touchXY = {sx, std::clamp(ptXY.Y, std::min(sy, ey), std::max(sy, ey))};
    Foot = touchXY;
  } else if (sy == ey) {  // horizontal
    touchXY = {std::clamp(ptXY.X, std::min(sx, ex), std::max(sx, ex)), sy};
    Foot = touchXY;
  } else {
    const Ext dx = Ext(ex) - sx, dy = Ext(ey) - sy;
    const Ext px = Ext(ptXY.X) - sx, py = Ext(ptXY.Y) - sy;
    // A zero cross product means the point lies on the segment's line; it then touches itself when
    // within the X span, or else the nearer end.
    if (px * dy - py * dx == 0) {  // on the segment's line: the point itself or the nearer end
      if (ptXY.X < std::min(sx, ex) || ptXY.X > std::max(sx, ex))
        touchXY = std::fabs(ptXY.X - sx) <= std::fabs(ptXY.X - ex) ? lSXY : lEXY;
      else
        touchXY = ptXY;
      Foot = touchXY;
    } else {
      // Example: segment (0, 0) to (2, 2) and point (3, 1) give t = (6 + 2) / 8 = 1, so the foot
      // and the touch are both (2, 2) and the squared distance is 2.
      const Ext t = (px * dx + py * dy) / (dx * dx + dy * dy);
      Foot = {double(sx + t * dx), double(sy + t * dy)};
      touchXY = t < 0 ? lSXY : t > 1 ? lEXY : Foot;
    }
  }
  if (pPerpendXY) *pPerpendXY = Foot;
  // The distance is measured to the touch point, not to the unclamped foot.
  const Ext ddx = Ext(ptXY.X) - touchXY.X, ddy = Ext(ptXY.Y) - touchXY.Y;
  return double(ddx * ddx + ddy * ddy);
}

// Wraps the squared form; each output pointer may be null.
double TM2dManager::DistanceL2P(double sX, double sY, double eX, double eY, double aX, double aY, TFPoint* pTouchXY,
                                TFPoint* pPerpendXY) const {
  TFPoint Touch;
  const double d2 = DistanceSquare_L2P0({sX, sY}, {eX, eY}, {aX, aY}, Touch, pPerpendXY);
  if (pTouchXY) *pTouchXY = Touch;
  // Only a positive square is passed to sqrt; zero, and anything not above zero, gives 0.
  return d2 > 0 ? std::sqrt(d2) : 0;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void StartM2dManage() { M2dManager = TM2dManager::Create(); }

// FreeAndNil frees the instance and sets the global back to null.
void StopM2dManage() { FreeAndNil(M2dManager); }
