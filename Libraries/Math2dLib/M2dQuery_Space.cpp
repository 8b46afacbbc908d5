// The queryer's clearances: the free space between the outer edges of two drawn shapes (circles,
// thick lines, rectangles, polygons and polylines) and the two facing points.
#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// The clearance of a shape with nothing to measure.
constexpr double NoSpace = 2147483647.0;

// Calls Edge(S, E) for every edge of the outline: i -> i + 1, then (Closed) the closing edge
// unless the first and last vertices are equal. A single vertex is one edge of no length.
template <class Fn>
void ForEachEdge(const TFPoint* P, std::size_t n, bool Closed, Fn Edge) {
  if (n == 0) return;
  if (n == 1) {
    Edge(P[0], P[0]);
    return;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) Edge(P[i], P[i + 1]);
  if (Closed && !M2dQueryer->IsEqual_TFPoint(P[0], P[n - 1])) Edge(P[n - 1], P[0]);
}

// The smallest of the candidates offered, first on ties, with its facing points.
struct TBestSpace {
  double Value = std::numeric_limits<double>::infinity();
  TFPoint A{}, B{};
  bool Any = false;

  void Offer(double V, const TFPoint& a, const TFPoint& b) {
    if (Any && !(V < Value)) return;
    Any = true;
    Value = V;
    A = a;
    B = b;
  }
  double Put(TFPoint* pXYa, TFPoint* pXYb) const {
    if (!Any) return NoSpace;
    if (pXYa) *pXYa = A;
    if (pXYb) *pXYb = B;
    return Value;
  }
};

// An edge cannot beat the best clearance when both its ends lie beyond Reach from the centre on
// the same side, in X or in Y.
bool EdgeOutOfReach(const TFPoint& S, const TFPoint& E, const TFPoint& C, double Reach) {
  return (S.X - C.X > Reach && E.X - C.X > Reach) || (C.X - S.X > Reach && C.X - E.X > Reach) ||
         (S.Y - C.Y > Reach && E.Y - C.Y > Reach) || (C.Y - S.Y > Reach && C.Y - E.Y > Reach);
}

// A circle against the edges of an outline of width W (a polygon's has none).
double CircleToOutline(const TFPoint& C, double Rad, const TDynFPoints& Pts, double W, bool Closed, TFPoint* pXYa,
                       TFPoint* pXYb) {
  TBestSpace Best;
  ForEachEdge(Pts.data(), Pts.size(), Closed, [&](const TFPoint& S, const TFPoint& E) {
    if (Best.Any && EdgeOutOfReach(S, E, C, Best.Value + Rad + W / 2)) return;
    TFPoint a, b;
    const double V = M2dQueryer->Space_CircleToThickLine(C, Rad, S, E, W, &a, &b);
    Best.Offer(V, a, b);
  });
  return Best.Put(pXYa, pXYb);
}

// A thick line against the edges of an outline of width W.
double LineToOutline(const TFPoint& lS, const TFPoint& lE, double lW, const TDynFPoints& Pts, double W, bool Closed,
                     TFPoint* pXYa, TFPoint* pXYb) {
  TBestSpace Best;
  ForEachEdge(Pts.data(), Pts.size(), Closed, [&](const TFPoint& S, const TFPoint& E) {
    TFPoint a, b;
    const double V = M2dQueryer->Space_ThickLineToThickLine(lS, lE, lW, S, E, W, &a, &b);
    Best.Offer(V, a, b);
  });
  return Best.Put(pXYa, pXYb);
}

double OutlineToOutline(const TFPoint* A, std::size_t nA, const TFPoint* B, std::size_t nB, TFPoint* pXYa,
                        TFPoint* pXYb) {
  if (nA == 0 || nB == 0) return NoSpace;
  TBestSpace Best;
  ForEachEdge(A, nA, true, [&](const TFPoint& aS, const TFPoint& aE) {
    ForEachEdge(B, nB, true, [&](const TFPoint& bS, const TFPoint& bE) {
      TFPoint a, b;
      const double V = M2dManager->DistanceL2L(aS, aE, bS, bE, &a, &b);
      Best.Offer(V, a, b);
    });
  });
  return Best.Put(pXYa, pXYb);
}

}  // namespace

double TM2dQueryer::Space_CircleToCircle(const TFPoint& aCXY, double aRad, const TFPoint& bCXY, double bRad,
                                         TFPoint* pXYa, TFPoint* pXYb) const {
  if (pXYa) *pXYa = M2dManager->VectorMoveAlong(aCXY, bCXY, aCXY, aRad);
  if (pXYb) *pXYb = M2dManager->VectorMoveAlong(bCXY, aCXY, bCXY, bRad);
  return double((long double)Distance(aCXY, bCXY) - aRad - bRad);
}

double TM2dQueryer::Space_CircleToThickLine(const TFPoint& aCXY, double aRad, const TFPoint& lnSXY,
                                            const TFPoint& lnEXY, double lnW, TFPoint* pXYa, TFPoint* pXYb) const {
  TFPoint Near;
  const double D = M2dManager->DistanceL2P(lnSXY.X, lnSXY.Y, lnEXY.X, lnEXY.Y, aCXY.X, aCXY.Y, &Near);
  if (pXYa) *pXYa = M2dManager->VectorMoveAlong(aCXY, Near, aCXY, aRad);
  if (pXYb) *pXYb = M2dManager->VectorMoveAlong(Near, aCXY, Near, lnW / 2);
  return double((long double)D - aRad - (long double)lnW / 2);
}

double TM2dQueryer::Space_ThickLineToThickLine(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW,
                                               const TFPoint& blnSXY, const TFPoint& blnEXY, double blnW,
                                               TFPoint* pXYa, TFPoint* pXYb) const {
  TFPoint A, B;
  const double D = M2dManager->DistanceL2L(alnSXY, alnEXY, blnSXY, blnEXY, &A, &B);
  if (pXYa) *pXYa = M2dManager->VectorMoveAlong(A, B, A, alnW / 2);
  if (pXYb) *pXYb = M2dManager->VectorMoveAlong(B, A, B, blnW / 2);
  return double((long double)D - ((long double)alnW + blnW) / 2);
}

namespace {
// The rectangle's corners in edge order: lower left, lower right, upper right, upper left.
void RectCorners(const TFPoint& C, double RadX, double RadY, TDynFPoints& P) {
  P = {{C.X - RadX, C.Y - RadY}, {C.X + RadX, C.Y - RadY}, {C.X + RadX, C.Y + RadY}, {C.X - RadX, C.Y + RadY}};
}
}  // namespace

double TM2dQueryer::Space_CircleToRect(const TFPoint& aCXY, double aRad, const TFPoint& rectCXY, double rectRadX,
                                       double rectRadY, TFPoint* pXYa, TFPoint* pXYb) const {
  TDynFPoints P;
  RectCorners(rectCXY, rectRadX, rectRadY, P);
  TBestSpace Best;
  ForEachEdge(P.data(), P.size(), true, [&](const TFPoint& S, const TFPoint& E) {
    TFPoint a, b;
    Best.Offer(Space_CircleToThickLine(aCXY, aRad, S, E, 0, &a, &b), a, b);
  });
  return Best.Put(pXYa, pXYb);
}

double TM2dQueryer::Space_ThickLineToRect(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW,
                                          const TFPoint& rectCXY, double rectRadX, double rectRadY, double rectDeg,
                                          TFPoint* pXYa, TFPoint* pXYb) const {
  TDynFPoints P;
  RectCorners(rectCXY, rectRadX, rectRadY, P);
  if (rectDeg != 0) M2dManager->RotateXY_Degree(rectCXY.X, rectCXY.Y, P, rectDeg);
  return LineToOutline(alnSXY, alnEXY, alnW, P, 0, true, pXYa, pXYb);
}

double TM2dQueryer::Space_CircleToPolygon(const TFPoint& aCXY, double aRad, const TDynFPoints& aPolygon,
                                          const TFRect*, TFPoint* pXYa, TFPoint* pXYb) const {
  if (aPolygon.size() < 3) return NoSpace;
  return CircleToOutline(aCXY, aRad, aPolygon, 0, true, pXYa, pXYb);
}

double TM2dQueryer::Space_CircleToPolyLine(const TFPoint& aCXY, double aRad, const TDynFPoints& aPolyLine,
                                           double polyLineW, const TFRect*, TFPoint* pXYa, TFPoint* pXYb) const {
  // An open polyline: its last vertex does not join its first.
  return CircleToOutline(aCXY, aRad, aPolyLine, polyLineW, false, pXYa, pXYb);
}

double TM2dQueryer::Space_PolygonToPolygon_TFPointList(const TList* aPolygon, const TList* bPolygon, const TFRect*,
                                                       const TFRect*, TFPoint* pXYa, TFPoint* pXYb) const {
  // The lists are read, never closed in place: the closing edge is implied.
  const TDynFPoints A = M2dManager->Convert_TFPointList_To_TDynFPoints(aPolygon);
  const TDynFPoints B = M2dManager->Convert_TFPointList_To_TDynFPoints(bPolygon);
  return OutlineToOutline(A.data(), A.size(), B.data(), B.size(), pXYa, pXYb);
}

double TM2dQueryer::Space_PolygonToPolygon(const TDynFPoints& aPolygon, const TDynFPoints& bPolygon, const TFRect*,
                                           const TFRect*, TFPoint* pXYa, TFPoint* pXYb) const {
  return OutlineToOutline(aPolygon.data(), aPolygon.size(), bPolygon.data(), bPolygon.size(), pXYa, pXYb);
}

double TM2dQueryer::Space_ThickLineToPolygon(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW,
                                             const TDynFPoints& aPolygon, const TFRect*, TFPoint* pXYa,
                                             TFPoint* pXYb) const {
  if (aPolygon.size() < 3) return NoSpace;
  return LineToOutline(alnSXY, alnEXY, alnW, aPolygon, 0, true, pXYa, pXYb);
}

double TM2dQueryer::Space_ThickLineToPolyLine(const TFPoint& alnSXY, const TFPoint& alnEXY, double alnW,
                                              const TDynFPoints& aPolyLine, double polyLineW, const TFRect*,
                                              TFPoint* pXYa, TFPoint* pXYb) const {
  return LineToOutline(alnSXY, alnEXY, alnW, aPolyLine, polyLineW, false, pXYa, pXYb);
}
