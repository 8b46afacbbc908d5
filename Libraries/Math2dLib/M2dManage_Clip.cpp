// The geometry manager's clipping and arc construction: segments clipped to rectangles by clamping
// and by Cohen-Sutherland, an arc's centre from its chord and radius, and the merging of
// overlapping rectangles of a list.
#include "Math2dLib/M2dManage.h"

#include "Math2dLib/M2dQuery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Ext = long double;

bool Eq(double A, double B) { return M2dQueryer->IsEqual_Float(A, B); }

// What tells the two clamping clips apart: how a moved coordinate is stored and how "no change
// along the axis" and "the same point" are judged.
struct TIntegerClip {
  using T = int32_t;
  static T Store(Ext V) { return detail::RoundSaturated(V); }
  static bool IsZero(Ext D) { return D == 0; }
  static bool Same(T A, T B) { return A == B; }
};

struct TFloatClip {
  using T = double;
  static T Store(Ext V) { return double(V); }
  static bool IsZero(Ext D) { return Eq(double(D), 0); }
  static bool Same(T A, T B) { return Eq(A, B); }
};

// Clamps the P coordinate of the start, then of the end, into [Lo, Hi], moving the Q coordinate
// along the segment (the end is measured from the moved start). A segment that does not change
// along P clamps Q into [QLo, QHi] instead.
template <class Policy, class T = typename Policy::T>
void ClampAxis(T& sP, T& sQ, T& eP, T& eQ, T Lo, T Hi, T QLo, T QHi) {
  auto Move = [&](T& P, T& Q, T OtherP, T OtherQ) {
    if (!(P < Lo || P > Hi)) return;
    const T NewP = std::clamp(P, Lo, Hi);
    const Ext dP = Ext(OtherP) - P, dQ = Ext(OtherQ) - Q;
    if (Policy::IsZero(dP))
      Q = std::clamp(Q, QLo, QHi);
    else
      Q = Policy::Store(Q + (Ext(NewP) - P) * dQ / dP);
    P = NewP;
  };
  Move(sP, sQ, eP, eQ);
  Move(eP, eQ, sP, sQ);
}

template <class Policy, class T = typename Policy::T>
bool ClampClip(T aMinX, T aMinY, T aMaxX, T aMaxY, T& sX, T& sY, T& eX, T& eY) {
  if (aMinX > aMaxX || aMinY > aMaxY) return false;  // an inverted rectangle holds nothing
  auto BeyondY = [&] { return (sY < aMinY && eY < aMinY) || (sY > aMaxY && eY > aMaxY); };
  auto BeyondX = [&] { return (sX < aMinX && eX < aMinX) || (sX > aMaxX && eX > aMaxX); };
  // A segment wholly beyond one side misses the rectangle. Without this test a segment parallel
  // to that side would be clamped onto the rectangle's edge and reported as visible.
  if (BeyondY() || BeyondX()) return false;
  ClampAxis<Policy>(sY, sX, eY, eX, aMinY, aMaxY, aMinX, aMaxX);
  if (BeyondX()) return false;
  ClampAxis<Policy>(sX, sY, eX, eY, aMinX, aMaxX, aMinY, aMaxY);
  if (BeyondY()) return false;
  return !(Policy::Same(sX, eX) && Policy::Same(sY, eY));  // collapsed: the segment missed it
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clipping

bool TM2dManager::ClipRect_Integer(int32_t aMinX, int32_t aMinY, int32_t aMaxX, int32_t aMaxY, int32_t& sX,
                                   int32_t& sY, int32_t& eX, int32_t& eY) const {
  if (sX == eX && sY == eY) return aMinX <= sX && sX <= aMaxX && aMinY <= sY && sY <= aMaxY;
  return ClampClip<TIntegerClip>(aMinX, aMinY, aMaxX, aMaxY, sX, sY, eX, eY);
}

bool TM2dManager::ClipRect_Float(double aMinX, double aMinY, double aMaxX, double aMaxY, double& sX, double& sY,
                                 double& eX, double& eY) const {
  return ClampClip<TFloatClip>(aMinX, aMinY, aMaxX, aMaxY, sX, sY, eX, eY);
}

bool TM2dManager::Clip_Line(double x0, double y0, double x1, double y1, double clipRectLeft, double clipRectBottom,
                            double clipRectRight, double clipRectTop, double& cx0, double& cy0, double& cx1,
                            double& cy1) const {
  enum : int { Top = 1, Bottom = 2, Right = 8, Left = 4 };
  auto Code = [&](double x, double y) {
    int c = 0;
    if (y < clipRectBottom)
      c = Bottom;
    else if (y > clipRectTop)
      c = Top;
    if (x < clipRectLeft)
      c |= Left;
    else if (x > clipRectRight)
      c |= Right;
    return c;
  };
  Ext ax = x0, ay = y0, bx = x1, by = y1;
  int ca = Code(x0, y0), cb = Code(x1, y1);
  // Each pass puts one end on one more boundary, so at most four passes per end.
  for (int Pass = 0; (ca | cb) != 0 && Pass < 8; ++Pass) {
    if (ca & cb) {
      cx0 = x0;
      cy0 = y0;
      cx1 = x1;
      cy1 = y1;
      return false;
    }
    const bool MoveA = ca != 0;
    const int c = MoveA ? ca : cb;
    Ext x, y;
    if (c & Bottom) {
      y = clipRectBottom;
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else if (c & Top) {
      y = clipRectTop;
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else if (c & Right) {
      x = clipRectRight;
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    } else {
      x = clipRectLeft;
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    }
    if (MoveA) {
      ax = x;
      ay = y;
      ca = Code(double(x), double(y));
    } else {
      bx = x;
      by = y;
      cb = Code(double(x), double(y));
    }
  }
  if ((ca | cb) != 0) {  // only a NaN could keep the codes from settling
    cx0 = x0;
    cy0 = y0;
    cx1 = x1;
    cy1 = y1;
    return false;
  }
  cx0 = double(ax);
  cy0 = double(ay);
  cx1 = double(bx);
  cy1 = double(by);
  return true;
}

bool TM2dManager::Clip_Line(const TFPoint& sXY, const TFPoint& eXY, const TFRect& clipRect, TFPoint& csXY,
                            TFPoint& ceXY) const {
  return Clip_Line(sXY.X, sXY.Y, eXY.X, eXY.Y, clipRect.Left, clipRect.Bottom, clipRect.Right, clipRect.Top, csXY.X,
                   csXY.Y, ceXY.X, ceXY.Y);
}

// ---------------------------------------------------------------------------------------------
// Arcs

bool TM2dManager::ArcCenterPoint(double arcSX, double arcSY, double arcEX, double arcEY, double aRadius,
                                 TRotateOrient arcOrient, double& arcCX, double& arcCY, String* pErrMsg) const {
  if (pErrMsg) pErrMsg->clear();
  if (arcSX == arcEX && arcSY == arcEY) {
    // Every point at the radius from the one end would do: there is no centre to give.
    if (pErrMsg) *pErrMsg = u"The arc's start and end points coincide: its centre is not defined.";
    return false;
  }
  const Ext a = std::sqrt((Ext(arcEX) - arcSX) * (Ext(arcEX) - arcSX) + (Ext(arcEY) - arcSY) * (Ext(arcEY) - arcSY)) / 2;
  const Ext b = std::max(std::fabs(Ext(aRadius)), a);  // too short a radius: a half circle
  Ext h = std::sqrt(std::max(Ext(0), b * b - a * a));
  if (arcOrient == oCW) h = -h;
  if (aRadius < 0) h = -h;
  TFPoint Mid, Centre;
  LineSidePoint({arcSX, arcSY}, {arcEX, arcEY}, double(h), Mid, Centre);
  arcCX = Centre.X;
  arcCY = Centre.Y;
  return true;
}

TFPoint TM2dManager::ArcMiddlePoint(const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY,
                                    TRotateOrient arcOrient) const {
  return M2dQueryer->MiddlePoint_Arc(arcSXY, arcEXY, arcCXY, arcOrient);
}

// ---------------------------------------------------------------------------------------------
// Merging rectangles

void TM2dManager::Merge_TRectList(TList* rectLst, double mergeTol, TShapeInterctModes mergeModes) const {
  if (!rectLst || rectLst->Count() < 2) return;
  struct TItem {
    TRect R;
    int32_t Group;
  };
  std::vector<TItem> Items;
  Items.reserve(std::size_t(rectLst->Count()));
  for (int32_t i = 0; i < rectLst->Count(); ++i) {
    auto R = static_cast<TRect*>(rectLst->Items(i));
    if (!R) continue;
    Items.push_back({*R, -1});
    delete R;
  }
  rectLst->Clear();

  // One greedy pass: j joins i's group, taking it from any earlier group.
  int32_t Groups = 0;
  const std::size_t n = Items.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (M2dQueryer->IntersectedOrInSide_TFRectA(FRect(Items[i].R), FRect(Items[j].R), nullptr, mergeTol, true,
                                                  mergeModes)) {
        if (Items[i].Group <= 0) Items[i].Group = ++Groups;
        Items[j].Group = Items[i].Group;
      }

  for (int32_t g = 1; g <= Groups; ++g) {
    int64_t L = INT32_MAX, T = INT32_MAX, R = INT32_MIN, B = INT32_MIN;
    for (const TItem& It : Items) {
      if (It.Group != g) continue;
      L = std::min<int64_t>(L, std::min(It.R.Left, It.R.Right));
      R = std::max<int64_t>(R, std::max(It.R.Left, It.R.Right));
      T = std::min<int64_t>(T, std::min(It.R.Top, It.R.Bottom));
      B = std::max<int64_t>(B, std::max(It.R.Top, It.R.Bottom));
    }
    // A group every member of which was taken over by a later group is empty (Left > Right). A
    // union of no width is still its members' area and is kept.
    if (L <= R) Add_TRectList(rectLst, {int32_t(L), int32_t(T), int32_t(R), int32_t(B)});
  }
  for (const TItem& It : Items)
    if (It.Group < 0) Add_TRectList(rectLst, It.R);
}
