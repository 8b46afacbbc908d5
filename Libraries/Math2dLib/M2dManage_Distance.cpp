// The geometry manager's offsets, resampling and distances: moving points along and across
// segments, resampling a polyline at a fixed step, and segment-to-segment and segment-to-polygon
// distances.
#include "Math2dLib/M2dManage.h"

#include "Math2dLib/M2dQuery.h"
#include "UtilityLib/UtyDataManage.h"

#include <cmath>
#include <limits>

namespace {

using Ext = long double;

// The not-found distance of the searches below.
constexpr double NoDistance = 2147483647.0;
// Steps this short never move the walk of GetStepMovePointList forward.
constexpr double MinStepDist = 1e-8;
// The tolerance of the meeting test that decides a distance of 0.
constexpr double TouchTol = 1e-8;

bool Eq(double A, double B) { return M2dQueryer->IsEqual_Float(A, B); }

Ext Length(Ext dx, Ext dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Offsets

TFPoint TM2dManager::VectorMoveAlong(double sX, double sY, double eX, double eY, double oX, double oY,
                                     double moveL) const {
  if (Eq(moveL, 0)) return {oX, oY};
  if (sX == eX && sY == eY) return {oX, oY};  // no direction
  if (sY == eY) return {sX >= eX ? oX - moveL : oX + moveL, oY};
  if (sX == eX) return {oX, sY >= eY ? oY - moveL : oY + moveL};
  const Ext dx = Ext(eX) - sX, dy = Ext(eY) - sY;
  const Ext k = moveL / Length(dx, dy);
  return {double(oX + k * dx), double(oY + k * dy)};
}

TFPoint TM2dManager::VectorMoveAlong(const TFPoint& sXY, const TFPoint& eXY, const TFPoint& oXY, double moveL) const {
  return VectorMoveAlong(sXY.X, sXY.Y, eXY.X, eXY.Y, oXY.X, oXY.Y, moveL);
}

TPoint TM2dManager::VectorMoveAlong(const TPoint& sXY, const TPoint& eXY, const TPoint& oXY, double moveL) const {
  return ToTPoint(VectorMoveAlong(double(sXY.X), double(sXY.Y), double(eXY.X), double(eXY.Y), double(oXY.X),
                                  double(oXY.Y), moveL));
}

TFPoint TM2dManager::VectorMoveAlong01(const TFPoint& aXY, const TFPoint& uXY, double moveL) const {
  const TFPoint U = VectorNormalize(uXY);
  return {double(aXY.X + Ext(moveL) * U.X), double(aXY.Y + Ext(moveL) * U.Y)};
}

void TM2dManager::LineShift(TFPoint& sXY, TFPoint& eXY, double offsetL) const {
  const Ext dx = Ext(eXY.X) - sXY.X, dy = Ext(eXY.Y) - sXY.Y;
  const Ext Len = Length(dx, dy);
  // A segment of no length has no normal: moving it along VectorNormalize's stand-in direction
  // would shift it diagonally for no reason.
  if (Eq(double(Len), 0)) return;
  const TFPoint Normal = offsetL >= 0 ? TFPoint{double(dy / Len), double(-dx / Len)}
                                      : TFPoint{double(-dy / Len), double(dx / Len)};
  const double Move = std::fabs(offsetL);
  sXY = VectorMoveAlong01(sXY, Normal, Move);
  eXY = VectorMoveAlong01(eXY, Normal, Move);
}

void TM2dManager::LineSidePoint(const TFPoint& sXY, const TFPoint& eXY, double offsetL, TFPoint& midXY,
                                TFPoint& sideXY) const {
  const Ext mx = (Ext(sXY.X) + eXY.X) / 2, my = (Ext(sXY.Y) + eXY.Y) / 2;
  midXY = {double(mx), double(my)};
  const Ext dx = Ext(eXY.X) - sXY.X, dy = Ext(eXY.Y) - sXY.Y;
  const Ext Len = Length(dx, dy);
  if (Len == 0) {
    sideXY = midXY;
    return;
  }
  // The middle moved along the left normal (-dy, dx): the side point at the offset's angle from S.
  sideXY = {double(mx - offsetL * dy / Len), double(my + offsetL * dx / Len)};
}

void TM2dManager::LineSidePoint(const TPoint& sXY, const TPoint& eXY, double offsetL, TPoint& midXY,
                                TPoint& sideXY) const {
  TFPoint Mid, Side;
  LineSidePoint(FPoint(sXY), FPoint(eXY), offsetL, Mid, Side);
  midXY = ToTPoint(Mid);
  sideXY = ToTPoint(Side);
}

TFPoint TM2dManager::LineSidePoint0(const TFPoint& sXY, const TFPoint& eXY, double offsetL,
                                    const TFPoint& aXY) const {
  const Ext dx = Ext(eXY.X) - sXY.X, dy = Ext(eXY.Y) - sXY.Y;
  const Ext Len = Length(dx, dy);
  if (Len == 0) return aXY;
  const Ext b = Length(Ext(aXY.X) - sXY.X, Ext(aXY.Y) - sXY.Y);
  const Ext ux = dx / Len, uy = dy / Len;
  // b along the line, then offsetL along the right normal (uy, -ux).
  return {double(sXY.X + b * ux + offsetL * uy), double(sXY.Y + b * uy - offsetL * ux)};
}

TPoint TM2dManager::LineSidePoint0(const TPoint& sXY, const TPoint& eXY, double offsetL, const TPoint& aXY) const {
  return ToTPoint(LineSidePoint0(FPoint(sXY), FPoint(eXY), offsetL, FPoint(aXY)));
}

bool TM2dManager::GetStepMovePointList(const TDynFPoints& aPolyLines, double aStepDist, PVecPoint& aHead,
                                       PVecPoint& aTail) const {
  Release_VecPointList(aHead, aTail);
  // A step of (nearly) nothing never moves the walk forward and would grow the list without end.
  if (!(aStepDist > MinStepDist) || aPolyLines.size() < 2) return false;
  const std::size_t n = aPolyLines.size();
  Add_VecPointList(aHead, aTail, aPolyLines[0].X, aPolyLines[0].Y);
  TFPoint Cur = aPolyLines[0];
  std::size_t Next = 1;  // the first vertex not yet passed
  while (Next < n) {
    // Pass vertices while the path from Cur stays within one step.
    Ext Sum = 0;
    TFPoint From = Cur;
    bool Placed = false;
    for (; Next < n; ++Next) {
      const TFPoint& V = aPolyLines[Next];
      const Ext Seg = Length(Ext(V.X) - From.X, Ext(V.Y) - From.Y);
      if (Sum + Seg > aStepDist) {
        // The new point lies on the segment into V, the rest of the step beyond From.
        const TFPoint At = VectorMoveAlong(From, V, From, double(aStepDist - Sum));
        if (Sum == 0 && At.X == From.X && At.Y == From.Y) {
          // At these coordinates the step is below the Doubles' resolution: the walk cannot
          // move, so the walk restarts from V instead of looping on the spot.
          Sum = 0;
          From = V;
          continue;
        }
        Cur = At;
        Add_VecPointList(aHead, aTail, Cur.X, Cur.Y);
        Placed = true;
        break;
      }
      Sum += Seg;
      From = V;
    }
    if (!Placed) break;  // no vertex left within reach
  }
  const TFPoint& Last = aPolyLines[n - 1];
  Add_VecPointList(aHead, aTail, Last.X, Last.Y);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Distances

double TM2dManager::DistanceL2L(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                double y4, double& xa, double& ya, double& xb, double& yb) const {
  double xc, yc;
  if (M2dQueryer->Intersected_Line(x1, y1, x2, y2, x3, y3, x4, y4, xc, yc, nullptr, TouchTol)) {
    xa = xb = xc;
    ya = yb = yc;
    return 0;
  }
  // The four end-to-segment distances, first on ties.
  struct TTry {
    TFPoint P;              // the end measured from
    TFPoint S, E;           // the other segment
    bool PointOnFirst;      // the end belongs to segment 1
  };
  const TTry Tries[4] = {{{x1, y1}, {x3, y3}, {x4, y4}, true},
                         {{x2, y2}, {x3, y3}, {x4, y4}, true},
                         {{x3, y3}, {x1, y1}, {x2, y2}, false},
                         {{x4, y4}, {x1, y1}, {x2, y2}, false}};
  double Best = std::numeric_limits<double>::infinity();
  bool Any = false;
  for (const TTry& T : Tries) {
    TFPoint Touch;
    const double D = DistanceL2P(T.S.X, T.S.Y, T.E.X, T.E.Y, T.P.X, T.P.Y, &Touch);
    if (Any && !(D < Best)) continue;
    Any = true;
    Best = D;
    const TFPoint& OnA = T.PointOnFirst ? T.P : Touch;
    const TFPoint& OnB = T.PointOnFirst ? Touch : T.P;
    xa = OnA.X;
    ya = OnA.Y;
    xb = OnB.X;
    yb = OnB.Y;
  }
  return Best;
}

double TM2dManager::DistanceL2L(const TFPoint& aSXY, const TFPoint& aEXY, const TFPoint& bSXY, const TFPoint& bEXY,
                                TFPoint* pAXY, TFPoint* pBXY) const {
  TFPoint A, B;
  const double D = DistanceL2L(aSXY.X, aSXY.Y, aEXY.X, aEXY.Y, bSXY.X, bSXY.Y, bEXY.X, bEXY.Y, A.X, A.Y, B.X, B.Y);
  if (pAXY) *pAXY = A;
  if (pBXY) *pBXY = B;
  return D;
}

namespace {

// Walks the outline of a polygon: every edge i -> i + 1, then the closing edge unless the first and
// last vertices are equal; a single vertex is one edge of no length. Measure(S, E, Dist, AtShape,
// AtPolygon) measures one edge; the first smallest wins.
template <class Fn>
bool NearestOnOutline(const TDynFPoints& Pts, double& aDist, TFPoint* pAtShape, TFPoint* pAtPolygon, Fn Measure) {
  aDist = NoDistance;
  const std::size_t n = Pts.size();
  if (n == 0) return false;
  double Best = std::numeric_limits<double>::infinity();
  bool Any = false;
  auto Edge = [&](const TFPoint& S, const TFPoint& E) {
    TFPoint OnShape, OnPolygon;
    const double D = Measure(S, E, OnShape, OnPolygon);
    if (Any && !(D < Best)) return;
    Any = true;
    Best = D;
    if (pAtShape) *pAtShape = OnShape;
    if (pAtPolygon) *pAtPolygon = OnPolygon;
  };
  if (n == 1) Edge(Pts[0], Pts[0]);
  for (std::size_t i = 0; i + 1 < n; ++i) Edge(Pts[i], Pts[i + 1]);
  if (n > 1 && !M2dQueryer->IsEqual_TFPoint(Pts[0], Pts[n - 1])) Edge(Pts[n - 1], Pts[0]);
  aDist = Best;
  return true;
}

}  // namespace

bool TM2dManager::DistanceL2Polygon(const TFPoint& lnSXY, const TFPoint& lnEXY, const TDynFPoints& aDynPts,
                                    double& aDist, TFPoint* plnAtXY, TFPoint* pPlgAtXY) const {
  return NearestOnOutline(aDynPts, aDist, plnAtXY, pPlgAtXY,
                          [&](const TFPoint& S, const TFPoint& E, TFPoint& OnLine, TFPoint& OnPolygon) {
                            return DistanceL2L(lnSXY, lnEXY, S, E, &OnLine, &OnPolygon);
                          });
}

bool TM2dManager::DistanceP2Polygon(const TFPoint& aXY, const TDynFPoints& aDynPts, double& aDist,
                                    TFPoint* pPlgAtXY) const {
  return NearestOnOutline(aDynPts, aDist, nullptr, pPlgAtXY,
                          [&](const TFPoint& S, const TFPoint& E, TFPoint& OnPoint, TFPoint& OnPolygon) {
                            OnPoint = aXY;
                            return DistanceL2P(S.X, S.Y, E.X, E.Y, aXY.X, aXY.Y, &OnPolygon);
                          });
}
