// The shape decoder's flashed pads and straight strokes: line ends, pies, rectangles with square,
// rounded and chamfered corners, hexagons, triangles, diamonds, ovals, ellipses, regular polygons
// and stars.
#include "Math2dLib/M2dShapeDecode.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dQuery.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double HalfPi = std::numbers::pi / 2;
constexpr double TwoPi = 2 * std::numbers::pi;

bool SamePoint(const TFPoint& A, const TFPoint& B) { return M2dQueryer->IsEqual_TFPoint(A, B); }

// Appends P unless it equals the last point of Out.
void AddDistinct(TDynFPoints& Out, const TFPoint& P) {
  if (Out.empty() || !SamePoint(P, Out.back())) Out.push_back(P);
}

// Out[From..] turned counter-clockwise about (aCX, aCY) by aRotDeg degrees.
void Turn(TDynFPoints& Out, std::size_t From, double aCX, double aCY, double aRotDeg) {
  if (Out.size() <= From) return;
  M2dPolygonManager->RotatePolygon(Out.data(), int32_t(From), int32_t(Out.size()) - 1, aCX, aCY, aRotDeg);
}

// The first-quadrant run Q completed about (aCX, aCY) into a counter-clockwise outline of 4 runs:
// Q, Q backwards mirrored in x, Q mirrored in both, Q backwards mirrored in y.
void MirrorQuadrants(const TDynFPoints& Q, double aCX, double aCY, TDynFPoints& Out) {
  const std::size_t n = Q.size();
  Out.reserve(Out.size() + 4 * n);
  for (std::size_t i = 0; i < n; ++i) Out.push_back(Q[i]);
  for (std::size_t i = n; i-- > 0;) Out.push_back({2 * aCX - Q[i].X, Q[i].Y});
  for (std::size_t i = 0; i < n; ++i) Out.push_back({2 * aCX - Q[i].X, 2 * aCY - Q[i].Y});
  for (std::size_t i = n; i-- > 0;) Out.push_back({Q[i].X, 2 * aCY - Q[i].Y});
}

// A rectangle's sides, T the larger y.
struct TSides {
  double L, R, B, T;
};
TSides SidesOf(double aCX, double aCY, double aRadX, double aRadY) {
  return {aCX - aRadX, aCX + aRadX, aCY - aRadY, aCY + aRadY};
}

// The inset of a chamfer or a hexagon's cut: 0 <= d <= both half sizes, the half sizes positive.
bool InsetFits(double aRadX, double aRadY, double d) {
  return aRadX > 0 && aRadY > 0 && d >= 0 && d <= aRadY && d <= aRadX;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Straight strokes

void TM2dShapeDecoder::SqrLineCore(double sX, double sY, double eX, double eY, double lineW, bool aExtend,
                                   TDynFPoints& Out) {
  const double w = lineW / 2;
  const bool Vert = M2dQueryer->IsEqual_Float(sX, eX), Hori = M2dQueryer->IsEqual_Float(sY, eY);
  if (Vert || Hori) {
    double x0, x1, y0, y1;
    if (Vert && Hori) {  // a point: the square of side lineW about it
      x0 = sX - w, x1 = sX + w, y0 = sY - w, y1 = eY + w;
    } else if (Vert) {
      x0 = sX - w, x1 = sX + w, y0 = std::min(sY, eY), y1 = std::max(sY, eY);
      if (aExtend) y0 -= w, y1 += w;
    } else {
      x0 = std::min(sX, eX), x1 = std::max(sX, eX), y0 = sY - w, y1 = eY + w;
      if (aExtend) x0 -= w, x1 += w;
    }
    Out.insert(Out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return;
  }
  TFPoint S{sX, sY}, E{eX, eY};
  if (aExtend) {
    const double Len = std::hypot(eX - sX, eY - sY);
    const TFPoint U{(eX - sX) / Len, (eY - sY) / Len};
    S = {sX - w * U.X, sY - w * U.Y};
    E = {eX + w * U.X, eY + w * U.Y};
  }
  // The principal arctangent keeps the normal's y positive whichever way the stroke runs.
  const double Theta = std::atan((eY - sY) / (eX - sX));
  const TFPoint n{-w * std::sin(Theta), w * std::cos(Theta)};
  Out.insert(Out.end(),
             {{S.X + n.X, S.Y + n.Y}, {S.X - n.X, S.Y - n.Y}, {E.X - n.X, E.Y - n.Y}, {E.X + n.X, E.Y + n.Y}});
}

void TM2dShapeDecoder::SqrLineToPolygon_Extend(double sX, double sY, double eX, double eY, double lineW,
                                               TFPoint* aPolygon, int32_t& aPointNum, int32_t startID,
                                               int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({sX, sY, eX, eY, lineW})) return;
  TDynFPoints Pts;
  SqrLineCore(sX, sY, eX, eY, lineW, true, Pts);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::SqrLineToPolygon_NoExtend(double sX, double sY, double eX, double eY, double lineW,
                                                 TFPoint* aPolygon, int32_t& aPointNum, int32_t startID,
                                                 int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({sX, sY, eX, eY, lineW})) return;
  TDynFPoints Pts;
  SqrLineCore(sX, sY, eX, eY, lineW, false, Pts);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::RectLineToPolygon(double sX, double sY, double eX, double eY, double rectW, double rectH,
                                         TFPoint* aPolygon, int32_t& aPointNum, int32_t startID, int32_t aCapacity) {
  aPointNum = 0;  // also for a width of 0: the caller never reads a count left from before
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({sX, sY, eX, eY, rectW, rectH})) return;
  if (IsZero(rectW) || rectW < 0 || rectH < 0) return;
  TDynFPoints Pts;
  if (IsZero(rectH)) {
    RndLineCore(sX, sY, eX, eY, rectW, nullptr, Room, Pts);
  } else {
    const double w = rectW / 2, h = rectH / 2;
    // The aperture's corners at S and at E: 0 lower left, 1 lower right, 2 upper right, 3 upper left.
    const TFPoint Sc[4] = {{sX - w, sY - h}, {sX + w, sY - h}, {sX + w, sY + h}, {sX - w, sY + h}};
    const TFPoint Ec[4] = {{eX - w, eY - h}, {eX + w, eY - h}, {eX + w, eY + h}, {eX - w, eY + h}};
    // The hull leaves S at the corner behind the motion's quadrant and returns to it.
    const double Deg = M2dManager->VectorAngle_Degree(TFPoint{sX, sY}, TFPoint{eX, eY});
    const int q = Deg < 90 ? 1 : Deg < 180 ? 2 : Deg < 270 ? 3 : 0;
    Pts = {Sc[q], Ec[q], Ec[(q + 1) % 4], Ec[(q + 2) % 4], Sc[(q + 2) % 4], Sc[(q + 3) % 4]};
  }
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::RndLineCore(double sX, double sY, double eX, double eY, double lineW, const double* pDTheta,
                                   int32_t aRoom, TDynFPoints& Out) {
  const TFPoint S{sX, sY}, E{eX, eY};
  if (SamePoint(S, E)) {
    CircleCore(sX, sY, lineW / 2, nullptr, oCCW, aRoom, Out);
    return;
  }
  const double Len = std::hypot(eX - sX, eY - sY);
  const double mX = (sX + eX) / 2, mY = (sY + eY) / 2;
  const std::size_t Base = Out.size();
  RndRectCore(mX, mY, (Len + lineW) / 2, lineW / 2, lineW / 2, pDTheta, AllCorners, aRoom, Out);
  Turn(Out, Base, mX, mY, M2dManager->VectorAngle_Degree(S, E));
}

void TM2dShapeDecoder::RndLineToPolygon(double sX, double sY, double eX, double eY, double lineW, TFPoint* aPolygon,
                                        int32_t& aPointNum, const double* pDTheta, int32_t startID,
                                        int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({sX, sY, eX, eY, lineW})) return;
  TDynFPoints Pts;
  RndLineCore(sX, sY, eX, eY, lineW, pDTheta, Room, Pts);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::PieToPolygon(double aCX, double aCY, double aRad, double startAngleDeg, double endAngleDeg,
                                    TFPoint* aPolygon, int32_t startID, int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room < 3 || !AllFinite({aCX, aCY, aRad, startAngleDeg, endAngleDeg}) || !(aRad > 0)) return;
  // The sweep runs counter-clockwise from the start angle to the end angle: a negative or
  // wrapping difference is taken modulo 360, whole turns stay a full circle.
  const double Diff = endAngleDeg - startAngleDeg;
  if (!std::isfinite(Diff)) return;
  double SweepDeg = std::fmod(Diff, 360.0);
  if (SweepDeg < 0) SweepDeg += 360;
  if (SweepDeg == 0 && Diff != 0) SweepDeg = 360;
  const double Start = M2dManager->DegreeToRadian(startAngleDeg), Sweep = M2dManager->DegreeToRadian(SweepDeg);
  // The centre, at most Room - 2 arc points and the end.
  const double dTheta = AngularStep(aRad, nullptr, Sweep / (Room - 2));
  if (dTheta <= 0) return;
  const TFPoint C{aCX, aCY}, P0{aCX + aRad, aCY};
  TDynFPoints Pts{C};
  const int64_t KMax = int64_t(std::ceil(Sweep / dTheta)) + 1;
  for (int64_t k = 0; k <= KMax && int32_t(Pts.size()) < Room - 1; ++k) {
    const double a = double(k) * dTheta;
    if (!(a < Sweep)) break;
    AddDistinct(Pts, TurnPoint(C, P0, Start + a));
  }
  Pts.push_back(TurnPoint(C, P0, Start + Sweep));
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

// ---------------------------------------------------------------------------------------------
// Rectangles, hexagons, triangles, diamonds

void TM2dShapeDecoder::SqrRectCore(double aCX, double aCY, double aRadX, double aRadY, TDynFPoints& Out) {
  if (!(aRadX > 0 && aRadY > 0)) return;
  const TSides s = SidesOf(aCX, aCY, aRadX, aRadY);
  Out.insert(Out.end(), {{s.L, s.B}, {s.R, s.B}, {s.R, s.T}, {s.L, s.T}});
}

void TM2dShapeDecoder::SqrRectToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg,
                                        TFPoint* aPolygon, int32_t& aPointNum, int32_t startID, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, aRadX, aRadY, aRotDeg})) return;
  TDynFPoints Pts;
  SqrRectCore(aCX, aCY, aRadX, aRadY, Pts);
  Turn(Pts, 0, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::RndRectCore(double aCX, double aCY, double aRadX, double aRadY, double aCornerRad,
                                   const double* pDTheta, TCorners aCorners, int32_t aRoom, TDynFPoints& Out) {
  if (IsZero(aCornerRad)) {
    SqrRectCore(aCX, aCY, aRadX, aRadY, Out);
    return;
  }
  if (!(aRadX > 0 && aRadY > 0 && aCornerRad >= 0)) return;
  const double r = std::min({aCornerRad, aRadX, aRadY});
  // A run of at most KMax points for each rounded corner and one point for each other corner: the
  // step is widened to keep within that (ceil(90 degrees / step) points, and the top).
  int32_t Rounded = 0;
  for (TCorner c : {cnUpperRight, cnUpperLeft, cnLowerLeft, cnLowerRight}) Rounded += aCorners.Contains(c) ? 1 : 0;
  const int32_t KMax = Rounded > 0 ? (aRoom - (4 - Rounded)) / Rounded : 2;
  if (KMax < 2) return;
  const double dTheta = Rounded > 0 ? AngularStep(r, pDTheta, HalfPi / (KMax - 1)) : HalfPi;
  if (dTheta <= 0) return;
  // The upper-right corner from the right side up to the top side.
  const TSides s = SidesOf(aCX, aCY, aRadX, aRadY);
  const double xc = s.R - r, yc = s.T - r;
  TDynFPoints K{{s.R, yc}};
  const int64_t Steps = int64_t(std::ceil(HalfPi / dTheta)) + 1;
  for (int64_t k = 1; k <= Steps && int32_t(K.size()) < KMax - 1; ++k) {
    const double a = double(k) * dTheta;
    const TFPoint P{xc + r * std::cos(a), yc + r * std::sin(a)};
    if (!(P.X > xc) || P.Y < K.back().Y) break;
    AddDistinct(K, P);
  }
  AddDistinct(K, {xc, s.T});
  const std::size_t n = K.size();
  // The other corners' runs are K mirrored: backwards in x, in both axes, backwards in y.
  if (aCorners.Contains(cnUpperRight)) {
    Out.insert(Out.end(), K.begin(), K.end());
  } else {
    Out.push_back({s.R, s.T});
  }
  if (aCorners.Contains(cnUpperLeft)) {
    for (std::size_t i = n; i-- > 0;) Out.push_back({2 * aCX - K[i].X, K[i].Y});
  } else {
    Out.push_back({s.L, s.T});
  }
  if (aCorners.Contains(cnLowerLeft)) {
    for (std::size_t i = 0; i < n; ++i) Out.push_back({2 * aCX - K[i].X, 2 * aCY - K[i].Y});
  } else {
    Out.push_back({s.L, s.B});
  }
  if (aCorners.Contains(cnLowerRight)) {
    for (std::size_t i = n; i-- > 0;) Out.push_back({K[i].X, 2 * aCY - K[i].Y});
  } else {
    Out.push_back({s.R, s.B});
  }
}

void TM2dShapeDecoder::RndRectToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRad,
                                        double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum, const double* pDTheta,
                                        TCorners aCorners, int32_t startID, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, aRadX, aRadY, aCornerRad, aRotDeg})) return;
  TDynFPoints Pts;
  RndRectCore(aCX, aCY, aRadX, aRadY, aCornerRad, pDTheta, aCorners, Room, Pts);
  Turn(Pts, 0, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::CutCornerRect(double aCX, double aCY, double aRadX, double aRadY, double d, double aRotDeg,
                                     TCorners aCorners, const TFPoint (&aCut)[4][2], bool aDropRepeats,
                                     TFPoint* aPolygon, int32_t& aPointNum, int32_t startID, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, aRadX, aRadY, d, aRotDeg})) return;
  TDynFPoints Pts;
  if (IsZero(d)) {
    SqrRectCore(aCX, aCY, aRadX, aRadY, Pts);
  } else if (InsetFits(aRadX, aRadY, d)) {
    const TSides s = SidesOf(aCX, aCY, aRadX, aRadY);
    const TFPoint Corner[4] = {{s.R, s.T}, {s.L, s.T}, {s.L, s.B}, {s.R, s.B}};
    const TCorner Order[4] = {cnUpperRight, cnUpperLeft, cnLowerLeft, cnLowerRight};
    for (int i = 0; i < 4; ++i) {
      if (!aCorners.Contains(Order[i])) {
        Pts.push_back(Corner[i]);
        continue;
      }
      for (const TFPoint& P : aCut[i]) {
        if (i > 0 && aDropRepeats) AddDistinct(Pts, P);
        else Pts.push_back(P);
      }
    }
  }
  Turn(Pts, 0, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::ChamfRectToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRad,
                                          double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum,
                                          const double* /*pDTheta*/, TCorners aCorners, int32_t startID,
                                          int32_t aCapacity) {
  const double d = aCornerRad;
  const TSides s = SidesOf(aCX, aCY, aRadX, aRadY);
  const TFPoint Cut[4][2] = {{{s.R, s.T - d}, {s.R - d, s.T}},
                             {{s.L + d, s.T}, {s.L, s.T - d}},
                             {{s.L, s.B + d}, {s.L + d, s.B}},
                             {{s.R - d, s.B}, {s.R, s.B + d}}};
  CutCornerRect(aCX, aCY, aRadX, aRadY, d, aRotDeg, aCorners, Cut, false, aPolygon, aPointNum, startID, aCapacity);
}

void TM2dShapeDecoder::HoriHexagonToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRadX,
                                            double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum,
                                            const double* /*pDTheta*/, TCorners aCorners, int32_t startID,
                                            int32_t aCapacity) {
  const double d = aCornerRadX;
  const TSides s = SidesOf(aCX, aCY, aRadX, aRadY);
  const TFPoint Cut[4][2] = {{{s.R, aCY}, {s.R - d, s.T}},
                             {{s.L + d, s.T}, {s.L, aCY}},
                             {{s.L, aCY}, {s.L + d, s.B}},
                             {{s.R - d, s.B}, {s.R, aCY}}};
  CutCornerRect(aCX, aCY, aRadX, aRadY, d, aRotDeg, aCorners, Cut, true, aPolygon, aPointNum, startID, aCapacity);
}

void TM2dShapeDecoder::VertHexagonToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aCornerRadY,
                                            double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum,
                                            const double* /*pDTheta*/, TCorners aCorners, int32_t startID,
                                            int32_t aCapacity) {
  const double d = aCornerRadY;
  const TSides s = SidesOf(aCX, aCY, aRadX, aRadY);
  const TFPoint Cut[4][2] = {{{s.R, s.T - d}, {aCX, s.T}},
                             {{aCX, s.T}, {s.L, s.T - d}},
                             {{s.L, s.B + d}, {aCX, s.B}},
                             {{aCX, s.B}, {s.R, s.B + d}}};
  CutCornerRect(aCX, aCY, aRadX, aRadY, d, aRotDeg, aCorners, Cut, true, aPolygon, aPointNum, startID, aCapacity);
}

void TM2dShapeDecoder::TriangleToPolygon(double aCX, double aCY, double triW, double triH, TFPoint* aPolygon,
                                         int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, 0, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, triW, triH}) || !(triW > 0 && triH > 0)) return;
  const double w = triW / 2, h = triH / 2;
  const TDynFPoints Pts{{aCX, aCY + h}, {aCX - w, aCY - h}, {aCX + w, aCY - h}};
  Emit(Pts, aPolygon, 0, Room, aPointNum);
}

void TM2dShapeDecoder::DiamondToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg,
                                        TFPoint* aPolygon, int32_t& aPointNum, int32_t startID, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, aRadX, aRadY, aRotDeg}) || !(aRadX > 0 && aRadY > 0)) return;
  TDynFPoints Pts{{aCX, aCY - aRadY}, {aCX + aRadX, aCY}, {aCX, aCY + aRadY}, {aCX - aRadX, aCY}};
  Turn(Pts, 0, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

// ---------------------------------------------------------------------------------------------
// Ovals and ellipses

void TM2dShapeDecoder::OvalCore(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, int32_t aRoom,
                                TDynFPoints& Out) {
  if (!AllFinite({aCX, aCY, aRadX, aRadY, aRotDeg}) || !(aRadX > 0 && aRadY > 0)) return;
  double RotDeg = aRotDeg;
  if (aRadY > aRadX) RotDeg = std::fmod(RotDeg + 90, 360.0);  // any size of angle, in one step
  const double r = std::min(aRadX, aRadY), L = std::max(aRadX, aRadY);
  // The right cap's quarter run: the points up to 90 degrees and the first one past it. At most
  // QMax points, so that the four runs fit the room: a run that does not fit is taken again with
  // the step widened to 90 degrees / (QMax - 1).
  const int32_t QMax = aRoom / 4;
  if (QMax < 3) return;
  const double xc = aCX + L - r;
  TDynFPoints Q;
  auto Run = [&](double dTheta) {  // false when the run outgrew QMax
    Q.assign(1, {xc + r, aCY});
    const int64_t Steps = int64_t(std::min(std::ceil(HalfPi / dTheta), 1e15)) + 2;  // QMax ends it sooner
    for (int64_t k = 1; k <= Steps; ++k) {
      const double a = double(k) * dTheta;
      const TFPoint P{xc + r * std::cos(a), aCY + r * std::sin(a)};
      // The run takes the first point past the quarter, so that the straight sides meet the
      // caps; but never one beyond the centre line, whose mirror image would cross the outline.
      if (!(P.X > aCX)) break;
      if (!SamePoint(P, Q.back())) {
        if (int32_t(Q.size()) >= QMax) return false;
        Q.push_back(P);
      }
      if (!(P.X >= xc && P.Y >= aCY)) break;
    }
    return true;
  };
  const double dTheta = AngularStep(r);
  if (dTheta <= 0) return;
  if (!Run(dTheta)) Run(AngularStep(r, nullptr, HalfPi / (QMax - 1)));
  const std::size_t Base = Out.size();
  MirrorQuadrants(Q, aCX, aCY, Out);
  Turn(Out, Base, aCX, aCY, RotDeg);
}

void TM2dShapeDecoder::OvalToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg,
                                     TFPoint* aPolygon, int32_t& aPointNum, int32_t startID, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0) return;
  TDynFPoints Pts;
  OvalCore(aCX, aCY, aRadX, aRadY, aRotDeg, Room, Pts);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::EllipseCore(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg, int32_t aRoom,
                                   TDynFPoints& Out) {
  if (!AllFinite({aCX, aCY, aRadX, aRadY, aRotDeg})) return;
  if (M2dQueryer->IsEqual_Float(aRadX, aRadY)) {
    CircleCore(aCX, aCY, aRadX, nullptr, oCCW, aRoom, Out);
    return;
  }
  if (IsZero(aRadX) || IsZero(aRadY) || aRadX < 0 || aRadY < 0) return;
  // Built with the larger radius a along x and turned back by a further -90 degrees otherwise.
  double a = aRadX, b = aRadY, Extra = 0;
  if (b > a) std::swap(a, b), Extra = -90;
  const int32_t QMax = aRoom / 4;
  if (QMax < 3) return;
  // The k-th step grows y by k * dy, so the points crowd towards the long axis's ends: the k-th
  // point lies dy * (1 + k * (k - 1) / 2) above the axis. At most M = QMax - 1 points come before
  // the top, so dy is widened until point M + 1 would lie above b.
  const int64_t M = QMax - 1;
  const double dy = std::max(M2dCircleSegmentHeight / (5 * a / b), b / (1 + double(M) * double(M + 1) / 2));
  TDynFPoints Q;
  double t = dy;  // y - cy, kept apart from cy so that every step moves it
  for (int64_t k = 1; k <= M && t <= b; ++k) {
    const double u = t / b;
    AddDistinct(Q, {aCX + a * std::sqrt(std::max(0.0, 1 - u * u)), aCY + t});
    t += double(k) * dy;  // on every step, whether the point was new or not
  }
  Q.push_back({aCX, aCY + b});
  const std::size_t Base = Out.size();
  MirrorQuadrants(Q, aCX, aCY, Out);
  Turn(Out, Base, aCX, aCY, aRotDeg + Extra);
}

void TM2dShapeDecoder::EllipseToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aRotDeg,
                                        TFPoint* aPolygon, int32_t& aPointNum, int32_t startID, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0) return;
  TDynFPoints Pts;
  EllipseCore(aCX, aCY, aRadX, aRadY, aRotDeg, Room, Pts);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

// ---------------------------------------------------------------------------------------------
// Regular polygons and stars

void TM2dShapeDecoder::NSideShapeToPolygon(double aCX, double aCY, double aRad, int32_t aSideNum, double aRotDeg,
                                           bool aMirrorX, TFPoint* aPolygon, int32_t& aPointNum, int32_t startID,
                                           int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || aSideNum < 1 || aSideNum > Room || !AllFinite({aCX, aCY, aRad, aRotDeg}) || !(aRad > 0)) return;
  const double Step = std::fabs(TwoPi / aSideNum);
  const TFPoint C{aCX, aCY}, P0{aCX + aRad, aCY};
  TDynFPoints Pts;
  Pts.reserve(std::size_t(aSideNum));
  for (int32_t k = 0; k < aSideNum; ++k) Pts.push_back(TurnPoint(C, P0, double(k) * Step));
  if (aMirrorX) M2dPolygonManager->MirrorXPolygon(Pts.data(), 0, aSideNum - 1, aCX);
  Turn(Pts, 0, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::NSideStarToPolygon(double aCX, double aCY, double InnRad, double OutRad, int32_t aSideNum,
                                          double aRotDeg, bool aMirrorX, TFPoint* aPolygon, int32_t& aPointNum,
                                          int32_t startID, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || aSideNum < 1 || 2 * int64_t(aSideNum) > Room) return;
  if (!AllFinite({aCX, aCY, InnRad, OutRad, aRotDeg}) || !(InnRad > 0 && OutRad > 0)) return;
  const int32_t n = 2 * aSideNum;
  const double dTheta = Pi / aSideNum;
  const TFPoint C{aCX, aCY}, Tip{aCX + OutRad, aCY}, Notch{aCX + InnRad, aCY};
  TDynFPoints Pts;
  Pts.reserve(std::size_t(n));
  for (int32_t k = 0; k < n; ++k) Pts.push_back(TurnPoint(C, k % 2 == 0 ? Tip : Notch, double(k) * dTheta));
  if (aMirrorX) M2dPolygonManager->MirrorXPolygon(Pts.data(), 0, n - 1, aCX);
  Turn(Pts, 0, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}
