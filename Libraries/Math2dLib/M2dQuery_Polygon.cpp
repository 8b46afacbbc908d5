// The queryer's questions that rest on the polygon manager and the shape decoder: inside tests
// of polygons, thick lines against polygons and rectangles, segments against arcs, arc extents
// and area centroids.
#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dShapeDecode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Used by GetMinMax_Arc to space the four axis directions a quarter turn apart and to wrap turn
// angles into [0, 2π).
constexpr double TwoPi = 2 * std::numbers::pi;

// Axis-aligned box. Meets is an inclusive overlap test, so boxes that only touch at an edge or a
// corner still meet. Widened grows every side by t.
struct TBox {
  double MinX, MinY, MaxX, MaxY;
  bool Meets(const TBox& B) const { return MinX <= B.MaxX && B.MinX <= MaxX && MinY <= B.MaxY && B.MinY <= MaxY; }
  TBox Widened(double t) const { return {MinX - t, MinY - t, MaxX + t, MaxY + t}; }
};

// Box of a segment whose ends may come in any order.
TBox BoxOf(const TFPoint& A, const TFPoint& B) {
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

// The centroid of the polygon Pts (closing edge implied), from its signed area; false for fewer
// than three points or no area.
bool MassCenter(std::vector<TFPoint> Pts, double& aCX, double& aCY) {
  // Zeroed first, so every false return leaves the centroid at (0, 0).
  aCX = aCY = 0;
  // A repeated closing vertex is dropped. A triangle given as four points with the first repeated
  // is then counted as three, and A, B, A falls to two and fails.
  if (Pts.size() >= 2 && M2dQueryer->IsEqual_TFPoint(Pts.front(), Pts.back())) Pts.pop_back();
  if (Pts.size() < 3) return false;
  // Relative to the first vertex, so that polygons far from the origin keep their precision.
  const TFPoint O = Pts[0];
  // A2 is twice the signed (shoelace) area, and Sx, Sy are the first-moment sums. Unit square
  // (0,0),(1,0),(1,1),(0,1): the edge terms c are 0, 1, 1, 0, so A2 = 2, Sx = 2·1 + 1·1 = 3, Sy =
  // 1·1 + 2·1 = 3, and Cx = Cy = 3 / 6 = 0.5.
  long double A2 = 0, Sx = 0, Sy = 0;
  for (std::size_t i = 0; i < Pts.size(); ++i) {
    const TFPoint& P = Pts[i];
    const TFPoint& Q = Pts[(i + 1) % Pts.size()];
    const long double px = P.X - O.X, py = P.Y - O.Y, qx = Q.X - O.X, qy = Q.Y - O.Y;
    const long double c = px * qy - qx * py;
    A2 += c;
    Sx += (px + qx) * c;
    Sy += (py + qy) * c;
  }
  // Only an exactly zero area is rejected here, for example all points on one line. Near-zero
  // areas are caught by the finiteness test below.
  if (A2 == 0) return false;
  // Sx / (3·A2) equals Sx / (6·area). The sign of the winding cancels, so clockwise and
  // counter-clockwise input give the same point.
  const long double Cx = O.X + Sx / (3 * A2), Cy = O.Y + Sy / (3 * A2);
  if (!std::isfinite(double(Cx)) || !std::isfinite(double(Cy))) return false;
  aCX = double(Cx);
  aCY = double(Cy);
  return true;
}

}  // namespace

bool TM2dQueryer::InSide_Polygon(const TFPoint& aXY, const TDynFPoints& aPolygon) const {
  return M2dPolygonManager->IsPtInPolygon(aXY, aPolygon);
}

// Fewer than three points between aHead and aTail gives false without asking the polygon manager.
bool TM2dQueryer::InSide_Polygon_PVecPoint(const TFPoint& aXY, PVecPoint aHead, PVecPoint aTail) const {
  int32_t n = 0;
  GetTVecPointsNum(aHead, aTail, n);
  return n > 2 && M2dPolygonManager->IsPtInPolygon_PVecPoint(aXY, aHead, aTail);
}

// A null list or one with fewer than three points is outside.
bool TM2dQueryer::InSide_Polygon_TFPointList(const TFPoint& aXY, const TList* aPtLst) const {
  return aPtLst && aPtLst->Count() > 2 && M2dPolygonManager->IsPtInPolygon_TList(aXY, aPtLst);
}

bool TM2dQueryer::InSide_Polygon_TPointList(const TPoint& aXY, const TList* aPtLst) const {
  return aPtLst && aPtLst->Count() > 2 && M2dPolygonManager->IsPtInPolygon_TPointList(aXY, aPtLst);
}

// The trailing tolerance parameter is unnamed and not read. The thickness enters only through the
// box culls; the exact tests use the centre line from sXY to eXY.
bool TM2dQueryer::Connected_ThickLine2Polygon(const TFPoint& sXY, const TFPoint& eXY, double aThickness,
                                              const TDynFPoints& aPolygon, const TFRect* pPolygonMinMax,
                                              double) const {
  const std::size_t n = aPolygon.size();
  if (n < 3) return false;
  const double t = aThickness / 2;
  TBox PlgBox;
  if (pPolygonMinMax) {
    const TFRect& M = *pPolygonMinMax;
    // Left/Right and Top/Bottom are sorted, so a rectangle given in either axis direction yields
    // the same box.
    PlgBox = {std::min(M.Left, M.Right), std::min(M.Top, M.Bottom), std::max(M.Left, M.Right),
              std::max(M.Top, M.Bottom)};
  } else {
    GetMinMax_TDynFPoints(aPolygon, PlgBox.MinX, PlgBox.MinY, PlgBox.MaxX, PlgBox.MaxY);
  }
  const TBox Seg = BoxOf(sXY, eXY).Widened(t);
  // Both boxes grow by half the thickness, so boxes up to the full thickness apart still pass to
  // the exact tests.
  if (!Seg.Meets(PlgBox.Widened(t))) return false;
  // An end inside the polygon counts as connected even when the line crosses no edge, for example
  // a line lying wholly inside.
  if (M2dPolygonManager->IsPtInPolygon(sXY, aPolygon) || M2dPolygonManager->IsPtInPolygon(eXY, aPolygon)) return true;
  for (std::size_t i = 0; i < n; ++i) {
    const TFPoint& A = aPolygon[i];
    const TFPoint& B = aPolygon[(i + 1) % n];
    // Edges whose widened box misses the line's box are skipped before the costlier crossing test.
    if (!BoxOf(A, B).Widened(t).Meets(Seg)) continue;
    double xc, yc;
    if (Intersected_Line(sXY.X, sXY.Y, eXY.X, eXY.Y, A.X, A.Y, B.X, B.Y, xc, yc, nullptr, 1e-8)) return true;
  }
  return false;
}

bool TM2dQueryer::Intersected_LineRect(const TFPoint& lnSXY, const TFPoint& lnEXY, const TFPoint& rectCXY,
                                       double rectRadX, double rectRadY, double aLnThickness) const {
  const TDynFPoints Rect{{rectCXY.X - rectRadX, rectCXY.Y - rectRadY},
                         {rectCXY.X + rectRadX, rectCXY.Y - rectRadY},
                         {rectCXY.X + rectRadX, rectCXY.Y + rectRadY},
                         {rectCXY.X - rectRadX, rectCXY.Y + rectRadY}};
  // No box is given, so the polygon test measures the four corners itself.
  return Connected_ThickLine2Polygon(lnSXY, lnEXY, aLnThickness, Rect, nullptr, 1e-8);
}

bool TM2dQueryer::Intersected_LineArc(const TFPoint& lnSXY, const TFPoint& lnEXY, const TFPoint& arcSXY,
                                      const TFPoint& arcEXY, const TFPoint& arcCXY, TRotateOrient arcOrnt,
                                      int32_t& aIntersectCount, TFPoint& aXY1, TFPoint& aXY2, bool blArcBackward,
                                      bool blExitOnGetOneIntersectPoint, double aEpsilon) const {
  // With no crossing, both outputs keep the line's own ends and the count stays 0.
  aXY1 = lnSXY;
  aXY2 = lnEXY;
  aIntersectCount = 0;
  TList Lst;
  {
    // The guard lives only for the decode call; the braces end its scope before the points are
    // read.
    const detail::TCurveSegmentLengthGuard Guard(1.0);
    M2dShapeDecoder->ArcToPolyLine_TFPointList(arcCXY, arcSXY, arcEXY, arcOrnt, &Lst);
  }
  std::vector<TFPoint> Pts;
  Pts.reserve(std::size_t(Lst.Count()));
  for (int32_t i = 0; i < Lst.Count(); ++i) Pts.push_back(*static_cast<TFPoint*>(Lst.Items(i)));
  // The list's points were heap copies made by the decoder. Clearing with true frees them once
  // they have been copied into Pts.
  M2dManager->Clear_TFPointList(&Lst, true);
  // Reversing the chords makes crossings come out in order from the arc's end rather than its
  // start.
  if (blArcBackward) std::reverse(Pts.begin(), Pts.end());
  // A crossing on the vertex two chords share is found on both; it counts once.
  const double SameTol = std::max(std::fabs(aEpsilon), M2dEpsilon);
  for (std::size_t k = 0; k + 1 < Pts.size(); ++k) {
    double xc, yc;
    if (!Intersected_Line(lnSXY.X, lnSXY.Y, lnEXY.X, lnEXY.Y, Pts[k].X, Pts[k].Y, Pts[k + 1].X, Pts[k + 1].Y, xc, yc,
                          nullptr, aEpsilon))
      continue;
    const TFPoint X{xc, yc};
    // A duplicate is checked only against the first stored crossing, the one a shared chord vertex
    // would repeat.
    if (aIntersectCount > 0 && IsEqual_TFPoint0(X, aXY1, SameTol)) continue;
    if (++aIntersectCount == 1)
      aXY1 = X;
    else
      aXY2 = X;
    // The search stops at the first distinct crossing when asked, otherwise at the second.
    if (blExitOnGetOneIntersectPoint || aIntersectCount == 2) break;
  }
  return aIntersectCount > 0;
}

bool TM2dQueryer::GetMinMax_Arc(const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY,
                                TRotateOrient arcOrnt, double lnW, double& aMinX, double& aMinY, double& aMaxX,
                                double& aMaxY) const {
  // The radius is taken from the start point; the end is not measured.
  const double R = Distance(arcSXY, arcCXY);
  // Equal ends mean a full circle, so the box is the circle's whole square.
  if (IsEqual_TFPoint(arcSXY, arcEXY)) {
    aMinX = arcCXY.X - R;
    aMaxX = arcCXY.X + R;
    aMinY = arcCXY.Y - R;
    aMaxY = arcCXY.Y + R;
  } else {
    aMinX = std::min(arcSXY.X, arcEXY.X);
    aMaxX = std::max(arcSXY.X, arcEXY.X);
    aMinY = std::min(arcSXY.Y, arcEXY.Y);
    aMaxY = std::max(arcSXY.Y, arcEXY.Y);
    // Each axis direction the sweep passes adds its extreme point of the circle.
    const TFPoint U = M2dManager->VectorSub(arcSXY, arcCXY), V = M2dManager->VectorSub(arcEXY, arcCXY);
    const double Sweep = std::fabs(M2dManager->VectorsAngle_Radian_ByOrient(U, V, arcOrnt));
    // A0 is the start's direction. For each axis direction Theta (0, π/2, π, 3π/2), Turn is how
    // far the arc must travel from the start to reach it, wrapped into [0, 2π). Example: a CCW arc
    // starting at 80° and sweeping 30° gives Turn = 10° for q = 1, so MaxY reaches the top of the
    // circle. For q = 0, Turn = −80° wraps to 280° and is skipped.
    const double A0 = M2dManager->VectorAngle_Radian(U.X, U.Y);
    for (int q = 0; q < 4; ++q) {
      const double Theta = q * (TwoPi / 4);
      double Turn = arcOrnt == oCCW ? Theta - A0 : A0 - Theta;
      Turn = std::fmod(Turn, TwoPi);
      if (Turn < 0) Turn += TwoPi;
      if (Turn > Sweep) continue;
      switch (q) {
        case 0: aMaxX = arcCXY.X + R; break;
        case 1: aMaxY = arcCXY.Y + R; break;
        case 2: aMinX = arcCXY.X - R; break;
        default: aMinY = arcCXY.Y - R; break;
      }
    }
  }
  // A stroke of width lnW widens every side by half of it.
  if (lnW != 0) {
    const double w = lnW / 2;
    aMinX -= w;
    aMinY -= w;
    aMaxX += w;
    aMaxY += w;
  }
  // The box is filled even when the radius is 0, but then the result is false.
  return R > 0;
}

// A null list, or null items within it, contribute no points, so fewer than three points gives
// false.
bool TM2dQueryer::Get_MassCenter_TFPointList(const TList* fptLst, double& aCX, double& aCY) const {
  std::vector<TFPoint> Pts;
  if (fptLst)
    for (int32_t i = 0; i < fptLst->Count(); ++i)
      if (auto P = static_cast<const TFPoint*>(fptLst->Items(i))) Pts.push_back(*P);
  return MassCenter(std::move(Pts), aCX, aCY);
}

bool TM2dQueryer::Get_MassCenter_TVecPoints(PVecPoint aHead, double& aCX, double& aCY) const {
  std::vector<TFPoint> Pts;
  // The walk follows next until null; there is no tail bound.
  for (PVecPoint N = aHead; N; N = N->next) Pts.push_back(N->XY);
  return MassCenter(std::move(Pts), aCX, aCY);
}
