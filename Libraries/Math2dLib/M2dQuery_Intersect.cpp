// The queryer's intersections and overlaps: segments, infinite lines, circles and segments
// against circles; rectangles against rectangles, circles, polygons and editable shapes; the
// inside test of an editable shape; whether thick lines and arcs touch; and the closest, nearest
// and farthest points.
#include "Math2dLib/M2dQuery.h"

#include "Math2dLib/M2dManage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Ext = long double;

// The meeting point reported when segments do not meet.
constexpr double NoPoint = 2147483647.0;
// The tolerance of the on-segment tests of the segment-and-circle intersections.
constexpr double OnSegmentTol = 1e-8;

using detail::MakeRect;

// A stored extent read in either Y form and written with the larger Y in Top.
TFRect LargerYInTop(const TFRect& M) {
  return MakeRect(std::min(M.Left, M.Right), std::max(M.Top, M.Bottom), std::max(M.Left, M.Right),
                  std::min(M.Top, M.Bottom));
}

Ext Length(Ext dx, Ext dy) { return std::sqrt(dx * dx + dy * dy); }

int Sign(Ext V) { return V > 0 ? 1 : V < 0 ? -1 : 0; }

int32_t Saturate(int64_t V) {
  return int32_t(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Segments and lines

bool TM2dQueryer::Intersected_Line(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                   double y4, double& xc, double& yc, PLineIntersectionMode pMode,
                                   double aEpsilon) const {
  xc = yc = NoPoint;
  if (pMode) *pMode = lNoIntersection;
  auto Hit = [&](double x, double y, TLineIntersectionMode Mode) {
    xc = x;
    yc = y;
    if (pMode) *pMode = Mode;
    return true;
  };
  auto Same = [&](double a, double b) { return IsEqual_Float01(a, b, aEpsilon); };
  // v lies on [a, b]: strictly between, or at an end within the tolerance (AtEnd tells which).
  auto On = [&](double v, double a, double b, bool& AtEnd) {
    AtEnd = Same(v, a) || Same(v, b);
    return AtEnd || (std::min(a, b) < v && v < std::max(a, b));
  };
  bool AtEnd = false;

  // Every point reported below lies within both segments' extents (widened by the tolerance), so
  // segments whose extents are apart are settled at once: most pairs of a large set.
  const double e = std::fabs(aEpsilon);
  if (std::max(x1, x2) + e < std::min(x3, x4) || std::max(x3, x4) + e < std::min(x1, x2) ||
      std::max(y1, y2) + e < std::min(y3, y4) || std::max(y3, y4) + e < std::min(y1, y2))
    return false;
  if ((Same(x1, x2) && Same(y1, y2)) || (Same(x3, x4) && Same(y3, y4))) return false;
  if ((Same(x1, x3) && Same(y1, y3)) || (Same(x1, x4) && Same(y1, y4))) return Hit(x1, y1, lTouch);
  if ((Same(x2, x3) && Same(y2, y3)) || (Same(x2, x4) && Same(y2, y4))) return Hit(x2, y2, lTouch);

  const bool AVertical = Same(x1, x2), BVertical = Same(x3, x4);
  if (AVertical && BVertical) {
    if (!Same(x1, x3)) return false;
    // Collinear on a vertical: the first end found on the other segment.
    const double Tries[4][4] = {{x1, y1, y3, y4}, {x2, y2, y3, y4}, {x3, y3, y1, y2}, {x4, y4, y1, y2}};
    for (const auto& T : Tries)
      if (On(T[1], T[2], T[3], AtEnd)) return Hit(T[0], T[1], AtEnd ? lTouch : lOverlap);
    return false;
  }

  if (AVertical || BVertical) {
    // V is the vertical segment, O the other one.
    const double vx1 = AVertical ? x1 : x3, vy1 = AVertical ? y1 : y3;
    const double vx2 = AVertical ? x2 : x4, vy2 = AVertical ? y2 : y4;
    const double ox1 = AVertical ? x3 : x1, oy1 = AVertical ? y3 : y1;
    const double ox2 = AVertical ? x4 : x2, oy2 = AVertical ? y4 : y2;
    bool XAtEnd = false;
    if (!On(vx1, ox1, ox2, XAtEnd)) return false;
    if (Same(oy1, oy2)) {  // O horizontal
      if (!On(oy1, vy1, vy2, AtEnd)) return false;
      return Hit(vx1, oy1, XAtEnd || AtEnd ? lTouch : lIntersection);
    }
    const Ext Height = oy1 + (Ext(vx1) - ox1) * (Ext(oy2) - oy1) / (Ext(ox2) - ox1);  // O's height at V
    if (Height == vy1) return Hit(vx1, vy1, lTouch);
    if (Height == vy2) return Hit(vx2, vy2, lTouch);
    if (std::min(vy1, vy2) < Height && Height < std::max(vy1, vy2))
      return Hit(vx1, double(Height), XAtEnd ? lTouch : lIntersection);  // at an end of O: a touch
    return false;
  }

  // Neither vertical: slopes and intercepts.
  const Ext m1 = (Ext(y2) - y1) / (Ext(x2) - x1), b1 = y1 - m1 * x1;
  const Ext m2 = (Ext(y4) - y3) / (Ext(x4) - x3), b2 = y3 - m2 * x3;
  if (Same(double(m1), double(m2))) {
    if (!Same(double(b1), double(b2))) return false;  // parallel and apart
    const double Tries[4][4] = {{x1, y1, x3, x4}, {x2, y2, x3, x4}, {x3, y3, x1, x2}, {x4, y4, x1, x2}};
    for (const auto& T : Tries)
      if (On(T[0], T[2], T[3], AtEnd)) return Hit(T[0], T[1], AtEnd ? lTouch : lOverlap);
    return false;
  }
  // Which side of the other segment's line each end lies on (exactly).
  const int s1 = Sign(y1 - (m2 * x1 + b2)), s2 = Sign(y2 - (m2 * x2 + b2));
  const int s3 = Sign(y3 - (m1 * x3 + b1)), s4 = Sign(y4 - (m1 * x4 + b1));
  // An end on the other line touches only where that line is the other segment.
  if (s1 == 0 && On(x1, x3, x4, AtEnd)) return Hit(x1, y1, lTouch);
  if (s2 == 0 && On(x2, x3, x4, AtEnd)) return Hit(x2, y2, lTouch);
  if (s3 == 0 && On(x3, x1, x2, AtEnd)) return Hit(x3, y3, lTouch);
  if (s4 == 0 && On(x4, x1, x2, AtEnd)) return Hit(x4, y4, lTouch);
  if (s1 * s2 < 0 && s3 * s4 < 0) {
    const Ext x = (b1 - b2) / (m2 - m1);
    return Hit(double(x), double(b1 + m1 * x), lIntersection);
  }
  return false;
}

bool TM2dQueryer::Intersected_ExtendLine(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                         double y4, double& xc, double& yc, PLinesResult /*pResult*/,
                                         double aEpsilon) const {
  if (IsEqual_TFPoint2(x1, y1, x2, y2, std::fabs(aEpsilon)) || IsEqual_TFPoint2(x3, y3, x4, y4, std::fabs(aEpsilon)))
    return false;
  const Ext dx = Ext(x2) - x1, dy = Ext(y2) - y1, Len = Length(dx, dy);
  const Ext ux = dx / Len, uy = dy / Len;
  // Heights across the line through P1 along u, and positions along it, of P4 and P3.
  const Ext m = ux * (Ext(y4) - y1) - uy * (Ext(x4) - x1), o = ux * (Ext(y3) - y1) - uy * (Ext(x3) - x1);
  const Ext r = ux * (Ext(x4) - x1) + uy * (Ext(y4) - y1), t = ux * (Ext(x3) - x1) + uy * (Ext(y3) - y1);
  if (m == o) return false;  // parallel
  const Ext Pos = r + m * (t - r) / (m - o);
  xc = double(x1 + Pos * ux);
  yc = double(y1 + Pos * uy);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Circles

bool TM2dQueryer::Intersected_Circle(double cx1, double cy1, double rad1, double cx2, double cy2, double rad2) const {
  const Ext d2 = (Ext(cx2) - cx1) * (Ext(cx2) - cx1) + (Ext(cy2) - cy1) * (Ext(cy2) - cy1);
  const Ext Lo = Ext(rad1) - rad2, Hi = Ext(rad1) + rad2;
  return Lo * Lo <= d2 && d2 <= Hi * Hi;
}

bool TM2dQueryer::Intersected_Circle01(double cx1, double cy1, double rad1, double cx2, double cy2, double rad2,
                                       double& aX1, double& aY1, double& aX2, double& aY2, double aEpsilon) const {
  if (!Intersected_Circle(cx1, cy1, rad1, cx2, cy2, rad2)) return false;
  const Ext dx = Ext(cx2) - cx1, dy = Ext(cy2) - cy1, d = Length(dx, dy);
  if (IsEqual_Float01(double(d), 0, aEpsilon)) return false;  // concentric: no points to give
  const Ext a = (Ext(rad1) * rad1 - Ext(rad2) * rad2 + d * d) / (2 * d);
  // Touching circles: rounding may leave the radicand a hair below 0.
  const Ext h = std::sqrt(std::max(Ext(0), Ext(rad1) * rad1 - a * a));
  const Ext mx = cx1 + a * dx / d, my = cy1 + a * dy / d;
  aX1 = double(mx + h * dy / d);
  aY1 = double(my - h * dx / d);
  aX2 = double(mx - h * dy / d);
  aY2 = double(my + h * dx / d);
  return true;
}

bool TM2dQueryer::Intersected_LineCircle(double Cx, double Cy, double rad, double sX, double sY, double eX, double eY,
                                         int32_t& aIntersectCount, double& aX1, double& aY1, double& aX2, double& aY2,
                                         double aEpsilon) const {
  aIntersectCount = 0;
  const Ext dx = Ext(eX) - sX, dy = Ext(eY) - sY, Len2 = dx * dx + dy * dy;
  if (Len2 == 0) {  // a single point meets the circle only by lying on it
    if (!IsEqual_Float01(Distance(Cx, Cy, sX, sY), rad, aEpsilon)) return false;
    aIntersectCount = 1;
    aX1 = sX;
    aY1 = sY;
    return true;
  }
  // The foot of the perpendicular on the infinite line (not clamped to the segment: the half chord
  // is measured from it), at position FootPos along the segment.
  const Ext Len = std::sqrt(Len2), ux = dx / Len, uy = dy / Len;
  const Ext FootPos = (Ext(Cx) - sX) * ux + (Ext(Cy) - sY) * uy;
  const Ext fx = sX + FootPos * ux, fy = sY + FootPos * uy;
  const Ext Dist = Length(Ext(Cx) - fx, Ext(Cy) - fy);
  if (IsEqual_Float01(double(Dist), rad, aEpsilon)) {  // tangent
    if (!PointOnSegment(double(fx), double(fy), sX, sY, eX, eY, OnSegmentTol)) return false;
    aIntersectCount = 1;
    aX1 = double(fx);
    aY1 = double(fy);
    return true;
  }
  if (!(Dist <= rad)) return false;  // apart (or no radius to speak of)
  const Ext h = std::sqrt(std::max(Ext(0), Ext(rad) * rad - Dist * Dist));
  // The crossing toward the start first, then the one toward the end; each only on the segment.
  for (const Ext Pos : {FootPos - h, FootPos + h}) {
    if (Pos < -OnSegmentTol || Pos > Len + OnSegmentTol) continue;
    double& X = aIntersectCount == 0 ? aX1 : aX2;
    double& Y = aIntersectCount == 0 ? aY1 : aY2;
    X = double(sX + Pos * ux);
    Y = double(sY + Pos * uy);
    ++aIntersectCount;
  }
  return aIntersectCount > 0;
}

bool TM2dQueryer::Intersected_LineCircle01(const TFPoint& cXY, double aRad, const TFPoint& sXY, const TFPoint& eXY,
                                           TFPoint* pXY1, TFPoint* pXY2) const {
  const Ext dx = Ext(eXY.X) - sXY.X, dy = Ext(eXY.Y) - sXY.Y, Len = Length(dx, dy);
  if (Len == 0) return false;  // no direction, no line
  const Ext ux = dx / Len, uy = dy / Len;
  const Ext cx = Ext(cXY.X) - sXY.X, cy = Ext(cXY.Y) - sXY.Y;
  const Ext l = cx * ux + cy * uy;
  const Ext k = Ext(aRad) * aRad - (cx * cx + cy * cy) + l * l;
  if (!(k >= 0)) return false;
  if (pXY1 && pXY2) {
    const Ext Root = std::sqrt(k);
    auto Put = [&](Ext t, TFPoint* P) {
      if (t > -OnSegmentTol && t < Len + OnSegmentTol) *P = {double(sXY.X + ux * t), double(sXY.Y + uy * t)};
    };
    Put(l - Root, pXY1);
    Put(l + Root, pXY2);
  }
  return true;
}

bool TM2dQueryer::Intersected_TwoArcs(const TFPoint&, const TFPoint&, const TFPoint&, TRotateOrient, const TFPoint&,
                                      const TFPoint&, const TFPoint&, TRotateOrient, int32_t& aIntersectCount,
                                      TFPoint&, TFPoint&) const {
  aIntersectCount = 0;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Rectangle overlap and inside tests

bool TM2dQueryer::IntersectedOrInSide_TFRectA(const TFRect& aRect, const TFRect& bRect, TFRect* pAndRect, double aTol,
                                              bool bTopSmallThenBottom, TShapeInterctModes atIntersectModes) const {
  if (!IntersectedOrInSide_TFRect(aRect, bRect, pAndRect, aTol, bTopSmallThenBottom)) return false;
  const bool Intersected = atIntersectModes.Contains(itmIntersected), Inside = atIntersectModes.Contains(itmInside);
  if (Intersected && Inside) return true;
  if (!Intersected && !Inside) return false;
  // Both widened by aTol, in the form the flag names.
  const double Grow = bTopSmallThenBottom ? -aTol : aTol;  // what Top gains
  auto Widen = [&](const TFRect& R) { return MakeRect(R.Left - aTol, R.Top + Grow, R.Right + aTol, R.Bottom - Grow); };
  auto Width = [](const TFRect& R) { return R.Right - R.Left; };
  auto Height = [&](const TFRect& R) { return bTopSmallThenBottom ? R.Bottom - R.Top : R.Top - R.Bottom; };
  const TFRect A = Widen(aRect), B = Widen(bRect);
  const bool BLarger = Width(B) >= Width(A) && Height(B) >= Height(A);
  const bool Within = InSideTFRect01(BLarger ? A : B, BLarger ? B : A, !bTopSmallThenBottom);
  return Inside ? Within : !Within;
}

bool TM2dQueryer::IntersectedOrInside_TFRect_Circle(const TFRect& aRect, const TFPoint& aCirXY,
                                                    double aCirRad) const {
  // The square in the form it is tested in: larger Y in Top.
  const TFRect Square = MakeRect(aCirXY.X - aCirRad, aCirXY.Y + aCirRad, aCirXY.X + aCirRad, aCirXY.Y - aCirRad);
  if (!IntersectedOrInSide_TFRect(aRect, Square, nullptr, 0, false)) return false;
  const TFPoint C = Center_TFRect(aRect);
  const double HalfDiagonal = Distance(aRect.Left, aRect.Top, aRect.Right, aRect.Bottom) / 2;
  return Distance(aCirXY, C) < aCirRad + HalfDiagonal;
}

bool TM2dQueryer::IntersectedOrInside_TRect_Circle(const TRect& aRect, const TPoint& aCirXY, int32_t aCirRad) const {
  const int64_t r = aCirRad;
  const TRect Square = {Saturate(aCirXY.X - r), Saturate(aCirXY.Y - r), Saturate(aCirXY.X + r),
                        Saturate(aCirXY.Y + r)};
  if (!IntersectedOrInSide_TRect(aRect, Square, nullptr)) return false;
  const int64_t cx = (int64_t(aRect.Left) + aRect.Right) / 2, cy = (int64_t(aRect.Top) + aRect.Bottom) / 2;
  const double HalfDiagonal = Distance(aRect.Left, aRect.Top, aRect.Right, aRect.Bottom) / 2;
  return Distance(aCirXY.X, aCirXY.Y, double(cx), double(cy)) < double(aCirRad) + HalfDiagonal;
}

bool TM2dQueryer::IntersectedOrInside_TFRect_Polygon(const TFRect& aRect, const TDynFPoints& aPolygon,
                                                     const TFRect* pPolygonMinMax) const {
  if (aPolygon.size() < 3) return false;
  TFRect MinMax;
  if (pPolygonMinMax)
    MinMax = LargerYInTop(*pPolygonMinMax);
  else
    GetMinMax_TDynFPoints1(aPolygon, MinMax);
  if (!IntersectedOrInSide_TFRect(aRect, MinMax, nullptr, 0, false)) return false;
  return std::any_of(aPolygon.begin(), aPolygon.end(), [&](const TFPoint& P) { return InSideTFRect(P, aRect); });
}

bool TM2dQueryer::IntersectedOrInside_TRect_Polygon(const TRect& aRect, const TDynPoints& aPolygon,
                                                    const TRect* pPolygonMinMax) const {
  if (aPolygon.size() < 3) return false;
  TRect MinMax;
  if (pPolygonMinMax) {
    const TRect& M = *pPolygonMinMax;
    MinMax = {std::min(M.Left, M.Right), std::min(M.Top, M.Bottom), std::max(M.Left, M.Right),
              std::max(M.Top, M.Bottom)};
  } else {
    GetTDynPointsMinMax(aPolygon, MinMax.Left, MinMax.Top, MinMax.Right, MinMax.Bottom);
  }
  if (!IntersectedOrInSide_TRect(aRect, MinMax, nullptr)) return false;
  return std::any_of(aPolygon.begin(), aPolygon.end(), [&](const TPoint& P) { return InSideTRect(P, aRect); });
}

bool TM2dQueryer::IntersectedOrInside_TEditShape(const TFRect& aRect, const TEditShape& bEditShp,
                                                 double expandTol) const {
  const TFRect Area = MakeRect(aRect.Left - expandTol, aRect.Top + expandTol, aRect.Right + expandTol,
                               aRect.Bottom - expandTol);
  switch (bEditShp.esShapeTp) {
    case esCircle: return IntersectedOrInside_TFRect_Circle(Area, bEditShp.cirCXY, bEditShp.cirRad);
    case esPolygon: {
      TDynFPoints Pts;
      if (const TList* L = bEditShp.fPointLst) {
        Pts.reserve(std::size_t(L->Count()));
        for (int32_t i = 0; i < L->Count(); ++i)
          if (auto P = static_cast<const TFPoint*>(L->Items(i))) Pts.push_back(*P);
      }
      const TFRect MinMax = LargerYInTop(bEditShp.esMinMax);
      return IntersectedOrInside_TFRect_Polygon(Area, Pts, &MinMax);
    }
    default: return IntersectedOrInSide_TFRect(Area, LargerYInTop(bEditShp.esMinMax), nullptr, 0, false);
  }
}

bool TM2dQueryer::InSide_TEditShape(const TFPoint& aXY, const TEditShape& aEdShp, double aTol) const {
  switch (aEdShp.esShapeTp) {
    case esPoint: return Distance(aXY, aEdShp.ptXY) <= aTol;
    case esLine:
      return M2dManager->DistanceL2P(aEdShp.lineSXY.X, aEdShp.lineSXY.Y, aEdShp.lineEXY.X, aEdShp.lineEXY.Y, aXY.X,
                                     aXY.Y) <= aTol;
    case esCircle: return PointInCircle(aXY.X, aXY.Y, aEdShp.cirCXY.X, aEdShp.cirCXY.Y, aEdShp.cirRad);
    case esRectangle: return InSideTFRect(aXY, LargerYInTop(aEdShp.esMinMax));
    case esPolygon: return InSide_Polygon_TFPointList(aXY, aEdShp.fPointLst);
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Connection tests

bool TM2dQueryer::Connected_ThickTwoLines(const TFPoint& aSXY, const TFPoint& aEXY, double aThickness,
                                          const TFPoint& bSXY, const TFPoint& bEXY, double bThickness) const {
  return M2dManager->DistanceL2L(aSXY, aEXY, bSXY, bEXY) < (Ext(aThickness) + bThickness) / 2;
}

bool TM2dQueryer::Connected_ThickLine2Circle(const TFPoint& sXY, const TFPoint& eXY, double aThickness,
                                             const TFPoint& cXY, double aRad) const {
  return M2dManager->DistanceL2P(sXY.X, sXY.Y, eXY.X, eXY.Y, cXY.X, cXY.Y) < Ext(aThickness) / 2 + aRad;
}

bool TM2dQueryer::Connected_ThickLine2Arc(const TFPoint& sXY, const TFPoint& eXY, double aThickness,
                                          const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY,
                                          TRotateOrient arcOrient, double arcThickness, double aEpsilon) const {
  const Ext R = Distance(arcSXY, arcCXY), hl = Ext(aThickness) / 2, ha = Ext(arcThickness) / 2;
  const Ext InnerR = std::max(Ext(0), R - ha - hl), OuterR = R + ha + hl;
  const double Inner = double(InnerR * InnerR), Outer = double(OuterR * OuterR);
  const double dS = DistanceSquare(sXY, arcCXY), dE = DistanceSquare(eXY, arcCXY);
  if (dS < Inner && dE < Inner) return false;  // within the ring's hole
  TFPoint From, To;  // the point the arc is seen from, and the point the segment points to
  if (dS <= Outer || dE <= Outer) {
    const bool StartNearer = dS <= dE;
    From = StartNearer ? sXY : eXY;
    To = StartNearer ? eXY : sXY;
  } else {
    TFPoint T;
    M2dManager->DistanceSquare_L2P0(sXY, eXY, arcCXY, T);
    if (DistanceSquare(T, arcCXY) > Outer) return false;
    From = arcCXY;
    To = T;
  }
  const TFPoint u = Get_Vector(From, arcSXY), v = Get_Vector(From, arcEXY), w = Get_Vector(From, To);
  // A direction of no length has no angle: the point coincides with an arc end, or the segment
  // passes through what it is seen from, and so it reaches the arc.
  const TFPoint Zero{0, 0};
  if (IsEqual_TFPoint(u, Zero) || IsEqual_TFPoint(v, Zero) || IsEqual_TFPoint(w, Zero)) return true;
  const TRotateOrient Other = arcOrient == oCCW ? oCW : oCCW;
  const Ext a1 = std::fabs(M2dManager->VectorsAngle_Radian_ByOrient(u, v, arcOrient));
  const Ext a2 = std::fabs(M2dManager->VectorsAngle_Radian_ByOrient(w, u, Other));
  const Ext a3 = std::fabs(M2dManager->VectorsAngle_Radian_ByOrient(w, v, arcOrient));
  return a1 > a2 + a3 || IsEqual_Float01(double(a1), double(a2 + a3), aEpsilon);
}

bool TM2dQueryer::Connected_ThickTwoArcs(const TFPoint&, const TFPoint&, const TFPoint&, TRotateOrient, double,
                                         const TFPoint&, const TFPoint&, const TFPoint&, TRotateOrient,
                                         double) const {
  return false;
}

// ---------------------------------------------------------------------------------------------
// Closest, nearest and farthest points

void TM2dQueryer::ClosestPointOnLineFromPoint(double x1, double y1, double x2, double y2, double Px, double Py,
                                              double& Nx, double& Ny) const {
  const Ext dx = Ext(x2) - x1, dy = Ext(y2) - y1, Len2 = dx * dx + dy * dy;
  if (Len2 == 0) {  // a line of no length is its one point
    Nx = x1;
    Ny = y1;
    return;
  }
  const Ext t = ((Ext(Px) - x1) * dx + (Ext(Py) - y1) * dy) / Len2;
  Nx = double(x1 + t * dx);
  Ny = double(y1 + t * dy);
}

void TM2dQueryer::ClosestPointOnSegmentFromPoint(double x1, double y1, double x2, double y2, double Px, double Py,
                                                 double& Nx, double& Ny) const {
  const Ext dx = Ext(x2) - x1, dy = Ext(y2) - y1, Len2 = dx * dx + dy * dy;
  const Ext t = Len2 == 0 ? 0 : ((Ext(Px) - x1) * dx + (Ext(Py) - y1) * dy) / Len2;
  if (t <= 0) {
    Nx = x1;
    Ny = y1;
  } else if (t >= 1) {
    Nx = x2;
    Ny = y2;
  } else {
    Nx = double(x1 + t * dx);
    Ny = double(y1 + t * dy);
  }
}

namespace {

// The node whose distance to the segment is best by Better (first on ties); (0, 0) and false for
// an empty list.
template <class Better>
bool PickNodeByDistance(PVecPoint Head, const TFPoint& S, const TFPoint& E, double& aX, double& aY, Better IsBetter) {
  aX = aY = 0;
  bool Any = false;
  double Best = 0;
  for (PVecPoint N = Head; N; N = N->next) {
    const double D = M2dManager->DistanceL2P(S.X, S.Y, E.X, E.Y, N->XY.X, N->XY.Y);
    if (Any && !IsBetter(D, Best)) continue;
    Any = true;
    Best = D;
    aX = N->XY.X;
    aY = N->XY.Y;
  }
  return Any;
}

}  // namespace

bool TM2dQueryer::GetNearestPointToLine(PVecPoint aPointHead, const TFPoint& aLineSXY, const TFPoint& aLineEXY,
                                        double& aX, double& aY) const {
  return PickNodeByDistance(aPointHead, aLineSXY, aLineEXY, aX, aY, [](double D, double B) { return D < B; });
}

bool TM2dQueryer::GetFarestPointToLine(PVecPoint aPointHead, const TFPoint& aLineSXY, const TFPoint& aLineEXY,
                                       double& aX, double& aY) const {
  return PickNodeByDistance(aPointHead, aLineSXY, aLineEXY, aX, aY, [](double D, double B) { return D > B; });
}

TFPoint TM2dQueryer::GetNearRectCornerXY(const TFRect& aRect, const TFPoint& aXY) const {
  const double X = std::fabs(aXY.X - aRect.Right) <= std::fabs(aXY.X - aRect.Left) ? aRect.Right : aRect.Left;
  const double Y = std::fabs(aXY.Y - aRect.Top) <= std::fabs(aXY.Y - aRect.Bottom) ? aRect.Top : aRect.Bottom;
  return {X, Y};
}
