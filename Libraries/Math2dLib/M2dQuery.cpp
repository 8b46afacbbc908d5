/*
 * Gathers the geometric queries of the 2-D library into the TM2dQueryer singleton: tolerant float
 * and point comparisons, orientation and on-line tests, point-in-rectangle and rectangle overlap
 * in both Y conventions, extents of point sets held in several containers, distances, lengths,
 * node counts, simple statistics, and centres of rectangles, arcs and point sets. Most floating
 * arithmetic is widened to long double (Ext) and rounded back to double only for the result, while
 * integer work is widened to 64 bits and clamped back into range. Distances to lines, vector
 * angles and rotations come from M2dManager, unit conversion from M2dUnitSwitcher and sorting from
 * UtyDataManager, so those singletons must exist while these methods run.
 */
#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dUnitSwitch.h"
#include "Runtime/SysExcept.h"
#include "UtilityLib/UtyDataManage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// Set by StartM2dQuery and freed by StopM2dQuery.
TM2dQueryer* M2dQueryer = nullptr;

namespace {

using Ext = long double;

constexpr double PlusInf = std::numeric_limits<double>::infinity();

using detail::MakeRect;

TFRect ZeroRect() { return MakeRect(0, 0, 0, 0); }

// The running bounds of a point set. They start at the infinities, not at any finite value, so
// that points beyond every finite start still count; a NaN coordinate never wins.
struct TBounds {
  // Every finite coordinate is below +infinity, so the first point added sets both the minimum and
  // the maximum.
  double MinX = PlusInf, MinY = PlusInf, MaxX = -PlusInf, MaxY = -PlusInf;
  bool Any = false;

  void Add(double X, double Y) {
    MinX = X < MinX ? X : MinX;
    MaxX = X > MaxX ? X : MaxX;
    MinY = Y < MinY ? Y : MinY;
    MaxY = Y > MaxY ? Y : MaxY;
    Any = true;
  }
  // Writes the four values (all 0 when there were no points) and tells whether there were any.
  bool Put(double& aMinX, double& aMinY, double& aMaxX, double& aMaxY) const {
    if (!Any) {
      aMinX = aMinY = aMaxX = aMaxY = 0;
      return false;
    }
    aMinX = MinX;
    aMinY = MinY;
    aMaxX = MaxX;
    aMaxY = MaxY;
    return true;
  }
};

// The hot loop of the point-set extents: one pass over contiguous points. The bounds are kept as
// (MinX, MinY) and (MaxX, MaxY) pairs, the layout of a point, so that each pair becomes one packed
// minimum or maximum.
TBounds BoundsOf(const TFPoint* P, std::size_t n) {
  TBounds B;
  // No points leaves Any false, so Put writes zeros and reports false.
  if (n == 0) return B;
  struct TPair {
    double X, Y;
  };
  // Seeded from the infinities, so the first point replaces all four values.
  TPair Lo{B.MinX, B.MinY}, Hi{B.MaxX, B.MaxY};
  for (std::size_t i = 0; i < n; ++i) {
    // std::min / std::max keep the first argument unless the point is strictly beyond it, so a
    // NaN coordinate never replaces a bound.
    Lo = {std::min(Lo.X, P[i].X), std::min(Lo.Y, P[i].Y)};
    Hi = {std::max(Hi.X, P[i].X), std::max(Hi.Y, P[i].Y)};
  }
  B.MinX = Lo.X;
  B.MinY = Lo.Y;
  B.MaxX = Hi.X;
  B.MaxY = Hi.Y;
  B.Any = true;
  return B;
}

// Clamps a 64-bit value into the 32-bit range: 3000000000 becomes 2147483647.
int32_t Saturate(int64_t V) {
  return int32_t(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The squares are taken in long double, whose wider exponent range keeps large double differences
// from overflowing before the root.
Ext Hypot(Ext dx, Ext dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace

void TAbstractM2dQueryer::M2dQueryerProc(int32_t) { AbstractError(); }
LongBool TAbstractM2dQueryer::M2dQueryerFunc(int32_t) { AbstractError(); }

void TM2dQueryer::Init() {
  TAbstractM2dQueryer::Init();
  SetUnitFileName(u"M2dQuery");
}

// Both the inch value and its conversion into M2dValueUnit are kept, so the conversion is done
// once per set, not per query.
void TM2dQueryer::SetIntersectedTol_Inch(double frValue) {
  FIntersectedTol_Inch = frValue;
  FIntersectedTol = M2dUnitSwitcher->UnitSwitchFromA2B(frValue, uInch, M2dValueUnit);
}

// ---------------------------------------------------------------------------------------------
// Tolerant comparisons and emptiness

bool TM2dQueryer::IsEqual_Float(double Val1, double Val2) const { return IsEqual_Float01(Val1, Val2, M2dEpsilon); }

bool TM2dQueryer::IsEqual_Float01(double Val1, double Val2, double epsilon) const {
  if (Val1 == Val2) return true;  // equal infinities too, whose difference is not a number
  // Example: epsilon -0.01 becomes e = 0.01, and Val1 1, Val2 1.005 give d = 0.005, so the two are
  // equal.
  const double d = Val2 - Val1;
  const double e = std::fabs(epsilon);
  return d >= -e && d <= e;  // a NaN difference fails both comparisons: never equal
}

// Strict: A must exceed B by more than M2dEpsilon, so values equal within the tolerance give
// false.
bool TM2dQueryer::IsBigger_AthanB_Float(double A, double B) const { return A - B > M2dEpsilon; }
bool TM2dQueryer::IsBigger_AthanB_Float01(double A, double B, double epsilon) const {
  return A - B > std::fabs(epsilon);
}

bool TM2dQueryer::IsEqual_TFPoint(const TFPoint& xy1, const TFPoint& xy2) const {
  return IsEqual_Float(xy1.X, xy2.X) && IsEqual_Float(xy1.Y, xy2.Y);
}
bool TM2dQueryer::IsEqual_TFPoint1(double x1, double y1, double x2, double y2) const {
  return IsEqual_Float(x1, x2) && IsEqual_Float(y1, y2);
}
bool TM2dQueryer::IsEqual_TFPoint0(const TFPoint& xy1, const TFPoint& xy2, double epsion) const {
  return IsEqual_TFPoint2(xy1.X, xy1.Y, xy2.X, xy2.Y, epsion);
}
bool TM2dQueryer::IsEqual_TFPoint2(double x1, double y1, double x2, double y2, double epsion) const {
  return std::fabs(x2 - x1) <= epsion && std::fabs(y2 - y1) <= epsion;
}
bool TM2dQueryer::IsEqual_TPoint(const TPoint& xy1, const TPoint& xy2) const { return xy1 == xy2; }
bool TM2dQueryer::IsEqual_TPoint0(const TPoint& xy1, const TPoint& xy2, int32_t epsion) const {
  // The differences are taken in 64 bits, because a 32-bit subtraction such as 2147483647 -
  // (-2147483648) would overflow.
  return std::llabs(int64_t(xy2.X) - xy1.X) <= epsion && std::llabs(int64_t(xy2.Y) - xy1.Y) <= epsion;
}

bool TM2dQueryer::IsEqual_TFRect(const TFRect& aRect, const TFRect& bRect) const {
  return IsEqual_Float(aRect.Left, bRect.Left) && IsEqual_Float(aRect.Top, bRect.Top) &&
         IsEqual_Float(aRect.Right, bRect.Right) && IsEqual_Float(aRect.Bottom, bRect.Bottom);
}

bool TM2dQueryer::IsEqual_TFLine(const TFLine& line1, const TFLine& line2) const {
  return IsEqual_TFPoint(line1.sXY, line2.sXY) && IsEqual_TFPoint(line1.eXY, line2.eXY);
}

bool TM2dQueryer::IsEqual_TStepRepeat(const TStepRepeat& stpRpt1, const TStepRepeat& stpRpt2) const {
  return IsEqual_Float(stpRpt1.srCcwRotDeg, stpRpt2.srCcwRotDeg) && stpRpt1.srMirrorX == stpRpt2.srMirrorX &&
         IsEqual_TFPoint(stpRpt1.srShiftXY, stpRpt2.srShiftXY);
}

bool TM2dQueryer::IsEmpty_TFRect(const TFRect& aRect, double aEpsilon) const {
  // The rectangle is read with the larger Y in Top: it is empty when its width or height is within
  // aEpsilon of zero, or negative. Example: Left 0, Right 0.0000001 with aEpsilon 0.000001 is
  // empty.
  return IsEqual_Float01(aRect.Right - aRect.Left, 0, aEpsilon) || aRect.Right < aRect.Left ||
         IsEqual_Float01(aRect.Top - aRect.Bottom, 0, aEpsilon) || aRect.Top < aRect.Bottom;
}

bool TM2dQueryer::IsEmpty_TDynFPoints(const TDynFPoints& aPts) const { return aPts.empty(); }
bool TM2dQueryer::IsEmpty_TDynEditStepRepeats(const TDynEditStepRepeats& aEdStpRpts) const {
  return aEdStpRpts.empty();
}

bool TM2dQueryer::IsEmpty_TStepRepeat(const TStepRepeat& aStpRpt) const {
  // True only for the identity step: no rotation within M2dEpsilon, no mirror, and no shift within
  // M2dEpsilon.
  return IsEqual_Float(aStpRpt.srCcwRotDeg, 0) && !aStpRpt.srMirrorX && IsEqual_TFPoint(aStpRpt.srShiftXY, M2dZeroFPoint);
}

bool TM2dQueryer::IsEmpty_TQuadTreeNode(const TQuadTreeNode& aNode) const {
  if (aNode.nodeObjects && aNode.nodeObjects->Count() > 0) return false;
  if (!aNode.nodeChilds) return true;
  // Empty means no records anywhere below, even if children exist.
  for (const TQuadTreeNode& Child : *aNode.nodeChilds)
    if (!IsEmpty_TQuadTreeNode(Child)) return false;
  return true;
}

bool TM2dQueryer::IsTailHeadConnected_TFLine(const TFLine* laTail, const TFLine* laHead, TFPoint& tailPoint,
                                             TFPoint& headPoint) const {
  // A line is not treated as connecting to itself.
  if (!laTail || !laHead || laTail == laHead) return false;
  tailPoint = laTail->eXY;
  headPoint = laHead->sXY;
  return IsEqual_TFPoint(tailPoint, headPoint);
}

bool TM2dQueryer::IsTailHeadConnected_TFLineArc(const TFLineArc* laTail, const TFLineArc* laHead, TFPoint& tailPoint,
                                                TFPoint& headPoint) const {
  if (!laTail || !laHead || laTail == laHead) return false;
  // Only a point-type entry with 1 to 3 points has used points; its tail end is the last of them
  // and its head start is the first.
  auto UsedPoints = [](const TFLineArc& A) { return A.laType == laPts && A.laPtNum >= 1 && A.laPtNum <= 3; };
  TFPoint TailEnd, HeadStart;
  if (UsedPoints(*laTail))
    TailEnd = laTail->laPoints[laTail->laPtNum - 1];
  else if (laTail->laType == laArc)
    TailEnd = laTail->laArcEXY;
  else
    return false;  // no used point to end at
  if (UsedPoints(*laHead))
    HeadStart = laHead->laPoints[0];
  else if (laHead->laType == laArc)
    HeadStart = laHead->laArcSXY;
  else
    return false;
  tailPoint = TailEnd;
  headPoint = HeadStart;
  return IsEqual_TFPoint(tailPoint, headPoint);
}

// ---------------------------------------------------------------------------------------------
// Point predicates and orientation

TRotateOrient TM2dQueryer::Orientation1(double ux, double uy, double vx, double vy) const {
  // The sign of the cross product u x v: u=(1,0), v=(0,1) gives 1, so oCCW. A zero product, for
  // collinear vectors, counts as oCW.
  return Ext(ux) * vy - Ext(uy) * vx <= 0 ? oCW : oCCW;
}

TRotateOrient TM2dQueryer::Orientation2(const TFPoint& cXY, const TFPoint& sXY, const TFPoint& eXY) const {
  return Orientation2(cXY.X, cXY.Y, sXY.X, sXY.Y, eXY.X, eXY.Y);
}

TRotateOrient TM2dQueryer::Orientation2(double cX, double cY, double sX, double sY, double eX, double eY) const {
  // The orientation is that of the turn from the vector centre-to-start to the vector
  // centre-to-end.
  return Orientation1(sX - cX, sY - cY, eX - cX, eY - cY);
}

bool TM2dQueryer::IsParallel(double ux, double uy, double vx, double vy) const {
  // The cross product compared with zero through an absolute M2dEpsilon; the tolerance is not
  // scaled by the vector lengths, so long vectors need a smaller angle to count as parallel.
  return IsEqual_Float(double(Ext(ux) * vy), double(Ext(uy) * vx));
}

bool TM2dQueryer::IsPerpendicular(double ux, double uy, double vx, double vy) const {
  // A zero dot product, ux*vx + uy*vy, is tested as the two halves being equal within M2dEpsilon.
  return IsEqual_Float(double(Ext(ux) * vx), double(-Ext(uy) * vy));
}

bool TM2dQueryer::IsCollinear(double x1, double y1, double x2, double y2, double x3, double y3,
                              double aEpsilon) const {
  // The cross product of p2-p1 and p3-p1, split into its two terms; aEpsilon applies to that
  // product, so it is in squared length units.
  return IsEqual_Float01(double((Ext(y2) - y1) * (Ext(x3) - x1)), double((Ext(x2) - x1) * (Ext(y3) - y1)), aEpsilon);
}

bool TM2dQueryer::PointOnSegment(double aX, double aY, double sX, double sY, double eX, double eY,
                                 double aEpsilon) const {
  // A point lies on the segment when its distances to both ends add up to the segment's length.
  // With s=(0,0) and e=(4,0), a=(2,0) gives 2+2=4, true, while a=(5,0) gives 5+1=6 against 4,
  // false.
  const Ext Sum = Hypot(Ext(aX) - sX, Ext(aY) - sY) + Hypot(Ext(aX) - eX, Ext(aY) - eY);
  return IsEqual_Float01(double(Sum), double(Hypot(Ext(sX) - eX, Ext(sY) - eY)), aEpsilon);
}

bool TM2dQueryer::PointOnLine(double aX, double aY, double sX, double sY, double eX, double eY,
                              double aEpsilon) const {
  // The distance itself comes from M2dManager->DistanceL2P and is accepted when it is within
  // aEpsilon of zero.
  return IsEqual_Float01(M2dManager->DistanceL2P(sX, sY, eX, eY, aX, aY), 0, aEpsilon);
}

bool TM2dQueryer::PointInCircle(double Px, double Py, double Cx, double Cy, double Radius, double* pDist) const {
  // pDist receives the squared distance: P=(3,4), C=(0,0), Radius 5 give 25 <= 25, so the result
  // is true and *pDist is 25.
  const double d2 = DistanceSquare0(Px, Py, Cx, Cy);
  if (pDist) *pDist = d2;
  return d2 <= double(Ext(Radius) * Radius);
}

bool TM2dQueryer::PointOnCircle(double Px, double Py, double Cx, double Cy, double Radius, double* pDist,
                                double aEpsilon) const {
  const double d2 = DistanceSquare0(Px, Py, Cx, Cy);
  if (pDist) *pDist = d2;
  // Squares are compared, so aEpsilon is in squared units: with a radius of 10, the tolerance
  // applies to 100.
  return IsEqual_Float01(double(Ext(Radius) * Radius), d2, aEpsilon);
}

// ---------------------------------------------------------------------------------------------
// Inside tests

bool TM2dQueryer::InSideTFRect0(double aX, double aY, const TFRect& aRect, bool blTopBigThanBottom) const {
  if (!(aRect.Left <= aX && aX <= aRect.Right)) return false;
  // blTopBigThanBottom says which field holds the low Y; both bounds are inclusive.
  return blTopBigThanBottom ? aRect.Bottom <= aY && aY <= aRect.Top : aRect.Top <= aY && aY <= aRect.Bottom;
}

bool TM2dQueryer::InSideTFRect(const TFPoint& aXY, const TFRect& aRect) const {
  return InSideTFRect0(aXY.X, aXY.Y, aRect, true);
}

bool TM2dQueryer::InSideTFRect01(const TFRect& innRect, const TFRect& outRect, bool blTopBigThanBottom) const {
  // The two opposite corners are tested in the same Y convention, and this is enough because the
  // outer rectangle is convex.
  return InSideTFRect0(innRect.Left, innRect.Top, outRect, blTopBigThanBottom) &&
         InSideTFRect0(innRect.Right, innRect.Bottom, outRect, blTopBigThanBottom);
}

bool TM2dQueryer::InSideTRect(const TPoint& aXY, const TRect& aRect) const {
  // Integer rectangles keep the smaller Y in Top.
  return aRect.Left <= aXY.X && aXY.X <= aRect.Right && aRect.Top <= aXY.Y && aXY.Y <= aRect.Bottom;
}

bool TM2dQueryer::InSideTRect(const TFPoint& aXY, const TRect& aRect) const {
  return aRect.Left <= aXY.X && aXY.X <= aRect.Right && aRect.Top <= aXY.Y && aXY.Y <= aRect.Bottom;
}

bool TM2dQueryer::InSideTRect01(const TRect& innRect, const TRect& outRect) const {
  return InSideTRect(innRect.TopLeft(), outRect) && InSideTRect(innRect.BottomRight(), outRect);
}

bool TM2dQueryer::InSide_Circle(const TFPoint& aXY, const TFPoint& aCXY, double aRad) const {
  return PointInCircle(aXY.X, aXY.Y, aCXY.X, aCXY.Y, aRad);
}

bool TM2dQueryer::Inside_ThickLine(const TFPoint& aXY, const TFPoint& aSXY, const TFPoint& aEXY, double aRad) const {
  // The point is inside when its distance to the line through the ends, as M2dManager reports it,
  // is at most aRad.
  return M2dManager->DistanceL2P(aSXY.X, aSXY.Y, aEXY.X, aEXY.Y, aXY.X, aXY.Y) <= aRad;
}

// ---------------------------------------------------------------------------------------------
// Rectangle overlap

bool TM2dQueryer::IntersectedOrInSide_TFRect(const TFRect& aRect, const TFRect& bRect, TFRect* pAndRect, double aTol,
                                             bool bTopSmallThenBottom) const {
  // Each rectangle as its X range and its Y range (low, high), widened by aTol.
  auto YLow = [&](const TFRect& R) { return bTopSmallThenBottom ? R.Top - aTol : R.Bottom - aTol; };
  auto YHigh = [&](const TFRect& R) { return bTopSmallThenBottom ? R.Bottom + aTol : R.Top + aTol; };
  // The ranges are intersected after each rectangle is widened by aTol, so a gap of up to 2*aTol
  // still counts. Example: a.Right 10, b.Left 11, aTol 0.5 give R 10.5 and L 10.5, which touch, so
  // the result is true.
  const double L = std::max(aRect.Left - aTol, bRect.Left - aTol);
  const double R = std::min(aRect.Right + aTol, bRect.Right + aTol);
  const double Lo = std::max(YLow(aRect), YLow(bRect));
  const double Hi = std::min(YHigh(aRect), YHigh(bRect));
  // Touching counts; a NaN bound fails the comparisons and gives false.
  if (!(L <= R && Lo <= Hi)) return false;
  // The written rectangle is the widened intersection, in the caller's Y convention; in the
  // example above it is zero wide at X 10.5.
  if (pAndRect) *pAndRect = bTopSmallThenBottom ? MakeRect(L, Lo, R, Hi) : MakeRect(L, Hi, R, Lo);
  return true;
}

bool TM2dQueryer::IntersectedOrInSide_TRect(const TRect& aRect, const TRect& bRect, TRect* pAndRect) const {
  return IntersectedOrInSide_TRectA(aRect, bRect, pAndRect, 0);
}

bool TM2dQueryer::IntersectedOrInSide_TRectA(const TRect& aRect, const TRect& bRect, TRect* pAndRect,
                                             int32_t aTol) const {
  // 64 bits: widening a 32-bit rectangle may leave the 32-bit range.
  const int64_t t = aTol;
  // The 64-bit copies widen before aTol is added, so Right 2147483647 plus 1 does not wrap.
  const int64_t L = std::max(aRect.Left - t, bRect.Left - t), R = std::min(aRect.Right + t, bRect.Right + t);
  const int64_t T = std::max(aRect.Top - t, bRect.Top - t), B = std::min(aRect.Bottom + t, bRect.Bottom + t);
  if (!(L <= R && T <= B)) return false;
  // The widened result is clamped back into the 32-bit fields.
  if (pAndRect) *pAndRect = {Saturate(L), Saturate(T), Saturate(R), Saturate(B)};
  return true;
}

bool TM2dQueryer::Get_AndTFRect(const TFRect& aRect, const TFRect& bRect, TFRect& andRect,
                                bool bTopSmallThenBottom) const {
  // With zero tolerance, rectangles that only share an edge still give true, with a zero-width
  // andRect.
  return IntersectedOrInSide_TFRect(aRect, bRect, &andRect, 0, bTopSmallThenBottom);
}

bool TM2dQueryer::Get_OrTFRect(const TFRect& aRect, const TFRect& bRect, TFRect& orRect) const {
  // The union in the larger-Y-in-Top form; the result is true only when it has positive width and
  // height.
  orRect = MakeRect(std::min(aRect.Left, bRect.Left), std::max(aRect.Top, bRect.Top), std::max(aRect.Right, bRect.Right),
                    std::min(aRect.Bottom, bRect.Bottom));
  return orRect.Left < orRect.Right && orRect.Bottom < orRect.Top;
}

// ---------------------------------------------------------------------------------------------
// Extents

bool TM2dQueryer::GetMinMax_TDynFPoints(const TDynFPoints& aPts, double& aMinX, double& aMinY, double& aMaxX,
                                        double& aMaxY) const {
  // The fast path for contiguous points.
  return BoundsOf(aPts.data(), aPts.size()).Put(aMinX, aMinY, aMaxX, aMaxY);
}

bool TM2dQueryer::GetMinMax_TArrayFPoints(const TFPoint* aPts, int32_t aCount, double& aMinX, double& aMinY,
                                          double& aMaxX, double& aMaxY) const {
  // A null array or a non-positive count is treated as no points.
  const std::size_t n = aPts && aCount > 0 ? std::size_t(aCount) : 0;
  return BoundsOf(aPts, n).Put(aMinX, aMinY, aMaxX, aMaxY);
}

bool TM2dQueryer::GetTDynPointsMinMax(const TDynPoints& aPts, int32_t& aMinX, int32_t& aMinY, int32_t& aMaxX,
                                      int32_t& aMaxY) const {
  if (aPts.empty()) {
    aMinX = aMinY = aMaxX = aMaxY = 0;
    return false;
  }
  // Seeded from the first point, so the loop's first pass changes nothing.
  aMinX = aMaxX = aPts[0].X;
  aMinY = aMaxY = aPts[0].Y;
  for (const TPoint& P : aPts) {
    aMinX = std::min(aMinX, P.X);
    aMaxX = std::max(aMaxX, P.X);
    aMinY = std::min(aMinY, P.Y);
    aMaxY = std::max(aMaxY, P.Y);
  }
  return true;
}

bool TM2dQueryer::GetMinMax_TDynFLines(const TDynFLines& aLines, double& aMinX, double& aMinY, double& aMaxX,
                                       double& aMaxY) const {
  TBounds B;
  for (const TFLine& L : aLines) {
    // Both ends of every line count; an empty line list gives zeros and false.
    B.Add(L.sx, L.sy);
    B.Add(L.ex, L.ey);
  }
  return B.Put(aMinX, aMinY, aMaxX, aMaxY);
}

bool TM2dQueryer::GetMinMax_TVecPoints(PVecPoint aHead, double& aMinX, double& aMinY, double& aMaxX,
                                       double& aMaxY) const {
  TBounds B;
  // Walks the linked list until a null next.
  for (PVecPoint N = aHead; N; N = N->next) B.Add(N->XY.X, N->XY.Y);
  return B.Put(aMinX, aMinY, aMaxX, aMaxY);
}

bool TM2dQueryer::GetTVecPointsMinMax(PVecPoint aHead, double& aMinX, double& aMinY, double& aMaxX,
                                      double& aMaxY) const {
  return GetMinMax_TVecPoints(aHead, aMinX, aMinY, aMaxX, aMaxY);
}

bool TM2dQueryer::GetMinMax_TDynFPoints1(const TDynFPoints& aPts, TFRect& aMinMax) const {
  double MinX, MinY, MaxX, MaxY;
  const bool Any = GetMinMax_TDynFPoints(aPts, MinX, MinY, MaxX, MaxY);
  // Rebuilt with MaxY in Top; with no points, all four values are zero.
  aMinMax = MakeRect(MinX, MaxY, MaxX, MinY);
  return Any;
}

bool TM2dQueryer::GetMinMax_TFPointList(const TList* aPtLst, TFRect& aMinMax) const {
  TBounds B;
  if (aPtLst)
    for (int32_t i = 0; i < aPtLst->Count(); ++i)
      if (auto P = static_cast<const TFPoint*>(aPtLst->Items(i))) B.Add(P->X, P->Y);
  double MinX, MinY, MaxX, MaxY;
  const bool Any = B.Put(MinX, MinY, MaxX, MaxY);
  aMinMax = MakeRect(MinX, MaxY, MaxX, MinY);
  return Any;
}

bool TM2dQueryer::GetMinMax_TPointList(const TList* aPtLst, TRect& aMinMax) const {
  aMinMax = {0, 0, 0, 0};
  bool Any = false;
  if (!aPtLst) return false;
  for (int32_t i = 0; i < aPtLst->Count(); ++i) {
    auto P = static_cast<const TPoint*>(aPtLst->Items(i));
    if (!P) continue;
    if (!Any) {
      // Seeded from the first non-null point; in the integer form Top keeps the smaller Y.
      aMinMax = {P->X, P->Y, P->X, P->Y};
      Any = true;
      continue;
    }
    aMinMax.Left = std::min(aMinMax.Left, P->X);
    aMinMax.Right = std::max(aMinMax.Right, P->X);
    aMinMax.Top = std::min(aMinMax.Top, P->Y);
    aMinMax.Bottom = std::max(aMinMax.Bottom, P->Y);
  }
  return Any;
}

bool TM2dQueryer::GetMinMax_TEditShapeList(const TList* editShpLst, TFRect& aMinMax) const {
  aMinMax = ZeroRect();
  bool Any = false;
  if (!editShpLst) return false;
  for (int32_t i = 0; i < editShpLst->Count(); ++i) {
    auto S = static_cast<const TEditShape*>(editShpLst->Items(i));
    if (!S) continue;
    // Shapes keep their extents in either Y form: each is read as its two ranges.
    const TFRect& M = S->esMinMax;
    // Each shape's extent is normalised, so the result keeps the smaller Y in Top and the larger
    // in Bottom, whichever form the shapes use.
    const TFRect R = MakeRect(std::min(M.Left, M.Right), std::min(M.Top, M.Bottom), std::max(M.Left, M.Right),
                              std::max(M.Top, M.Bottom));
    if (!Any) {
      aMinMax = R;
      Any = true;
      continue;
    }
    aMinMax.Left = std::min(aMinMax.Left, R.Left);
    aMinMax.Top = std::min(aMinMax.Top, R.Top);
    aMinMax.Right = std::max(aMinMax.Right, R.Right);
    aMinMax.Bottom = std::max(aMinMax.Bottom, R.Bottom);
  }
  return Any;
}

void TM2dQueryer::GetMinMax_Line(const TFPoint& lnSXY, const TFPoint& lnEXY, double lnW, double& aMinX, double& aMinY,
                                 double& aMaxX, double& aMaxY) const {
  // Half the width is added on every side: s=(0,0), e=(10,0), lnW 2 give X from -1 to 11 and Y
  // from -1 to 1.
  const double h = lnW / 2;
  aMinX = std::min(lnSXY.X, lnEXY.X) - h;
  aMaxX = std::max(lnSXY.X, lnEXY.X) + h;
  aMinY = std::min(lnSXY.Y, lnEXY.Y) - h;
  aMaxY = std::max(lnSXY.Y, lnEXY.Y) + h;
}

// ---------------------------------------------------------------------------------------------
// Lengths, counts, distances and statistics

double TM2dQueryer::Distance(const TFPoint& aXY, const TFPoint& bXY) const {
  return Distance(aXY.X, aXY.Y, bXY.X, bXY.Y);
}
double TM2dQueryer::Distance(double x1, double y1, double x2, double y2) const {
  // The difference and the root are taken in long double before being rounded to double.
  return double(Hypot(Ext(x2) - x1, Ext(y2) - y1));
}
double TM2dQueryer::Distance_TPoint(const TPoint& aXY, const TPoint& bXY) const {
  return double(Hypot(Ext(bXY.X) - aXY.X, Ext(bXY.Y) - aXY.Y));
}
double TM2dQueryer::DistanceSquare(const TFPoint& aXY, const TFPoint& bXY) const {
  return DistanceSquare0(aXY.X, aXY.Y, bXY.X, bXY.Y);
}
int64_t TM2dQueryer::DistanceSquare(const TPoint& aXY, const TPoint& bXY) const {
  // Each difference fits in 32 bits unsigned and its square in 64; the sum may not, and then it
  // saturates.
  const uint64_t dx = uint64_t(std::llabs(int64_t(bXY.X) - aXY.X));
  const uint64_t dy = uint64_t(std::llabs(int64_t(bXY.Y) - aXY.Y));
  const uint64_t Max = uint64_t(std::numeric_limits<int64_t>::max());
  const uint64_t X2 = dx * dx, Y2 = dy * dy;
  // The first test stops a single square above the int64 maximum, and the second stops the sum: dx
  // = dy = 4294967295 saturates.
  if (X2 > Max || Y2 > Max - X2) return std::numeric_limits<int64_t>::max();
  return int64_t(X2 + Y2);
}
double TM2dQueryer::DistanceSquare0(double x1, double y1, double x2, double y2) const {
  const Ext dx = Ext(x2) - x1, dy = Ext(y2) - y1;
  // Differences and squares are taken in long double and only the sum is rounded.
  return double(dx * dx + dy * dy);
}

TFPoint TM2dQueryer::Get_Vector(const TFPoint& frXY, const TFPoint& toXY) const {
  return {toXY.X - frXY.X, toXY.Y - frXY.Y};
}

bool TM2dQueryer::GetLength_TConstFPoints(const TFPoint* aPolylines, int32_t aStID, int32_t aEndID,
                                          double& aLength) const {
  aLength = 0;
  // Reads points aStID through aEndID inclusive, so aEndID+1 points must exist. Example: (0,0),
  // (3,4), (3,10) with 0 and 2 give 5+6 = 11.
  if (!aPolylines || aStID < 0 || aStID >= aEndID) return false;
  Ext Sum = 0;
  for (int32_t i = aStID; i < aEndID; ++i)
    Sum += Hypot(Ext(aPolylines[i + 1].X) - aPolylines[i].X, Ext(aPolylines[i + 1].Y) - aPolylines[i].Y);
  aLength = double(Sum);
  return true;
}

bool TM2dQueryer::GetLength_TVectPoints(PVecPoint aPointStart, PVecPoint aPointEnd, double& aLength) const {
  aLength = 0;
  if (!aPointStart) return false;
  Ext Sum = 0;
  // Stops at aPointEnd or at the last node. A single node gives length 0 and true; an end that is
  // never met sums the whole rest of the list.
  for (PVecPoint N = aPointStart; N != aPointEnd && N->next; N = N->next)
    Sum += Hypot(Ext(N->next->XY.X) - N->XY.X, Ext(N->next->XY.Y) - N->XY.Y);
  aLength = double(Sum);
  return true;
}

namespace {
template <class Node>
int32_t CountNodes(Node* Start, Node* End) {
  int32_t n = 0;
  // Counts up to and including End; an End not met counts to the list's end, and a null Start
  // gives 0.
  for (Node* N = Start; N; N = N->next) {
    ++n;
    if (N == End) break;
  }
  return n;
}
}  // namespace

void TM2dQueryer::GetTVecPointsNum(PVecPoint aStart, PVecPoint aEnd, int32_t& aCount) const {
  aCount = CountNodes(aStart, aEnd);
}
void TM2dQueryer::GetTBzPointsNum(PBzPoint aStart, PBzPoint aEnd, int32_t& aCount) const {
  aCount = CountNodes(aStart, aEnd);
}
void TM2dQueryer::GetTNurbPointsNum(PNurbControlPoint aStart, PNurbControlPoint aEnd, int32_t& aCount) const {
  aCount = CountNodes(aStart, aEnd);
}

void TM2dQueryer::GetTObjGroupListObjNum(const TList* aGrpsLst, int32_t& objNum) const {
  objNum = 0;
  if (!aGrpsLst) return;
  for (int32_t i = 0; i < aGrpsLst->Count(); ++i) {
    auto G = static_cast<const TObjGroup*>(aGrpsLst->Items(i));
    // Adds the length of each group's object list; null groups and groups without a list add
    // nothing.
    if (G && G->grpObjList) objNum += G->grpObjList->Count();
  }
}

bool TM2dQueryer::Get_PEditShape(const TList* aEditShpLst, const TFPoint& atImgXY, double expandTol, int32_t& atId,
                                 PEditShape* pEdtShp) const {
  // The outputs are reset first, so a miss leaves atId at -1 and the shape null.
  atId = -1;
  if (pEdtShp) *pEdtShp = nullptr;
  if (!aEditShpLst) return false;
  for (int32_t i = 0; i < aEditShpLst->Count(); ++i) {
    auto S = static_cast<PEditShape>(aEditShpLst->Items(i));
    if (!S) continue;
    const TFRect& M = S->esMinMax;
    // Widened on every side whichever Y form the shape keeps (larger Y in Top here).
    const TFRect Hit = MakeRect(std::min(M.Left, M.Right) - expandTol, std::max(M.Top, M.Bottom) + expandTol,
                                std::max(M.Left, M.Right) + expandTol, std::min(M.Top, M.Bottom) - expandTol);
    // The first shape in list order that holds the point wins, even if later ones hold it too.
    if (InSideTFRect(atImgXY, Hit)) {
      atId = i;
      if (pEdtShp) *pEdtShp = S;
      return true;
    }
  }
  return false;
}

bool TM2dQueryer::Get_PRect(const TList* aRectLst, const TPoint& atImgXY, int32_t& atId, TRect* pMinMax) const {
  atId = -1;
  if (!aRectLst) return false;
  for (int32_t i = 0; i < aRectLst->Count(); ++i) {
    auto R = static_cast<const TRect*>(aRectLst->Items(i));
    // The first rectangle in list order that holds the point, bounds inclusive, wins.
    if (R && InSideTRect(atImgXY, *R)) {
      atId = i;
      if (pMinMax) *pMinMax = *R;
      return true;
    }
  }
  return false;
}

namespace {
void SortIfAsked(TDynFloats& V, bool doSort) {
  // The caller's vector is reordered in place; this happens only when asked and when there is
  // anything to order.
  if (doSort && V.size() > 1) UtyDataManager->IncSortData_TFloatArray(V);
}
}  // namespace

bool TM2dQueryer::Value_Mean(TDynFloats& aFloatValues, double& aMean, bool doSort) const {
  aMean = 0;
  if (aFloatValues.empty()) return false;
  SortIfAsked(aFloatValues, doSort);
  Ext Sum = 0;
  for (double V : aFloatValues) Sum += V;
  // Summed in long double and divided by the count; sorting changes only the order of summation.
  aMean = double(Sum / Ext(aFloatValues.size()));
  return true;
}

bool TM2dQueryer::Value_Median(TDynFloats& aFloatValues, double& aMedian, bool doSort) const {
  aMedian = 0;
  if (aFloatValues.empty()) return false;
  SortIfAsked(aFloatValues, doSort);
  const std::size_t n = aFloatValues.size();
  // Taken from the middle position of the data as it stands, so unsorted input gives the middle
  // element, not the median. Example: sorted {1,3,5,7} gives (3+5)/2 = 4 and {1,3,5} gives 3.
  aMedian = n % 2 ? aFloatValues[n / 2] : double((Ext(aFloatValues[n / 2 - 1]) + aFloatValues[n / 2]) / 2);
  return true;
}

bool TM2dQueryer::Value_MinMax(TDynFloats& aFloatValues, double& aMin, double& aMax, bool doSort) const {
  aMin = aMax = 0;
  if (aFloatValues.empty()) return false;
  SortIfAsked(aFloatValues, doSort);
  // The first and last values are the minimum and maximum only when the data is sorted.
  aMin = aFloatValues.front();
  aMax = aFloatValues.back();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Centres and middles

TFPoint TM2dQueryer::Center_TFRect(const TFRect& aRect) const {
  // Summed in long double so that two values near the double limit do not overflow.
  return {double((Ext(aRect.Left) + aRect.Right) / 2), double((Ext(aRect.Top) + aRect.Bottom) / 2)};
}

TFPoint TM2dQueryer::MiddlePoint(double x1, double y1, double x2, double y2) const {
  return {double((Ext(x1) + x2) / 2), double((Ext(y1) + y2) / 2)};
}

TPoint TM2dQueryer::MiddlePoint(const TPoint& aXY, const TPoint& bXY) const {
  // The sum of two 32-bit values fits in long double, and detail::RoundSaturated brings the half
  // back into a 32-bit coordinate.
  return {detail::RoundSaturated((Ext(aXY.X) + bXY.X) / 2), detail::RoundSaturated((Ext(aXY.Y) + bXY.Y) / 2)};
}

TFPoint TM2dQueryer::MiddlePoint_TFPoint(const TFPoint& aXY, const TFPoint& bXY) const {
  return MiddlePoint(aXY.X, aXY.Y, bXY.X, bXY.Y);
}

TFPoint TM2dQueryer::MiddlePoint_Arc(double sX, double sY, double eX, double eY, double cX, double cY,
                                     TRotateOrient aOrient) const {
  // The start point is turned about the centre by half the sweep measured from start to end in
  // aOrient's direction.
  const double Sweep = M2dManager->VectorsAngle_Radian_ByOrient({sX - cX, sY - cY}, {eX - cX, eY - cY}, aOrient);
  return M2dManager->RotateXY_Radian(cX, cY, sX, sY, Sweep / 2);
}

TFPoint TM2dQueryer::MiddlePoint_Arc(const TFPoint& sXY, const TFPoint& eXY, const TFPoint& cXY,
                                     TRotateOrient aOrient) const {
  return MiddlePoint_Arc(sXY.X, sXY.Y, eXY.X, eXY.Y, cXY.X, cXY.Y, aOrient);
}

TPoint TM2dQueryer::MiddlePoint_Arc(const TPoint& sXY, const TPoint& eXY, const TPoint& cXY,
                                    TRotateOrient aOrient) const {
  // Computed in double and converted back through M2dManager->ToTPoint.
  return M2dManager->ToTPoint(MiddlePoint_Arc(sXY.X, sXY.Y, eXY.X, eXY.Y, cXY.X, cXY.Y, aOrient));
}

bool TM2dQueryer::CircleCenter_ByArcRad(TFPoint& cXY, const TFPoint& sXY, const TFPoint& eXY, double rad) const {
  // A circle is an oval with equal radii and no rotation; fA and fS both 1 select the root's
  // negated sign below.
  return OvalCenter_ByArcRad(cXY, sXY, eXY, rad, rad, 0, 1, 1);
}

bool TM2dQueryer::OvalCenter_ByArcRad(TFPoint& cXY, const TFPoint& sXY, const TFPoint& eXY, double radX, double radY,
                                      double phi, int32_t fA, int32_t fS) const {
  // The endpoint-to-centre conversion of elliptical arcs (as SVG path data defines it).
  Ext rx = std::fabs(Ext(radX)), ry = std::fabs(Ext(radY));
  // A zero radius or coincident ends give no single centre, so the result is false and cXY is left
  // unchanged.
  if (rx == 0 || ry == 0 || (sXY.X == eXY.X && sXY.Y == eXY.Y)) return false;
  const Ext c = std::cos(Ext(phi)), s = std::sin(Ext(phi));
  const Ext hx = (Ext(sXY.X) - eXY.X) / 2, hy = (Ext(sXY.Y) - eXY.Y) / 2;
  // The half chord is turned into the oval's own axes, through -phi.
  const Ext x1 = c * hx + s * hy, y1 = -s * hx + c * hy;
  const Ext Lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (Lambda > 1) {  // radii too small to reach: scaled up until they just do
    const Ext k = std::sqrt(Lambda);
    rx *= k;
    ry *= k;
  }
  const Ext Num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const Ext Den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // A Num at or below zero means the radii only just reach, after scaling, so the centre is the
  // chord's midpoint. Example: s=(1,0), e=(-1,0), radius 1 give x1=1, y1=0, Num=0, centre (0,0).
  Ext Root = Num > 0 ? std::sqrt(Num / Den) : 0;
  // The flags pick which of the two candidate centres on either side of the chord is used.
  if (fA == fS) Root = -Root;
  const Ext cx1 = Root * rx * y1 / ry, cy1 = -Root * ry * x1 / rx;
  // Turned back by phi and moved from the chord's midpoint.
  cXY = {double(c * cx1 - s * cy1 + (Ext(sXY.X) + eXY.X) / 2), double(s * cx1 + c * cy1 + (Ext(sXY.Y) + eXY.Y) / 2)};
  return true;
}

bool TM2dQueryer::GetTVecPointsGravityCenter(PVecPoint aPointHead, double& aCX, double& aCY) const {
  Ext SX = 0, SY = 0;
  int64_t n = 0;
  // Counts the nodes while it sums them, so an empty list gives n = 0.
  for (PVecPoint N = aPointHead; N; N = N->next, ++n) {
    SX += N->XY.X;
    SY += N->XY.Y;
  }
  aCX = aCY = 0;
  if (n == 0) return false;
  // The plain mean of the vertices, not the centroid of the enclosed area.
  aCX = double(SX / n);
  aCY = double(SY / n);
  return true;
}

bool TM2dQueryer::Get_GravityCenter_TDynFPoints(const TDynFPoints& aPolygon, double& aCX, double& aCY) const {
  aCX = aCY = 0;
  if (aPolygon.empty()) return false;
  Ext SX = 0, SY = 0;
  for (const TFPoint& P : aPolygon) {
    SX += P.X;
    SY += P.Y;
  }
  aCX = double(SX / Ext(aPolygon.size()));
  // The plain vertex average, as for the list form.
  aCY = double(SY / Ext(aPolygon.size()));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void StartM2dQuery() { M2dQueryer = TM2dQueryer::Create(); }

// Frees the queryer and nulls the global; StartM2dQuery must run again before any further use.
void StopM2dQuery() { FreeAndNil(M2dQueryer); }
