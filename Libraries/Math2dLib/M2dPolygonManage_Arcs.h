// Arc helpers shared by the polygon manager's offsetting and decomposition: sweeps and the
// meeting points of two arcs.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace m2d_arcs {

// One piece of a line-and-arc outline: the segment S..E, or the arc S..E about C turning O.
struct TPiece {
  bool Arc;
  TFPoint S, E, C;
  TRotateOrient O;
};

// The piece as a new heap line-and-arc item: an arc, or a two-point laPts item.
inline TFLineArc* NewLineArcItem(const TPiece& P) {
  auto Item = new TFLineArc;
  std::memset(static_cast<void*>(Item), 0, sizeof(TFLineArc));
  if (P.Arc) {
    Item->laType = laArc;
    Item->laArcSXY = P.S;
    Item->laArcEXY = P.E;
    Item->laArcCXY = P.C;
    Item->laArcOrient = P.O;
  } else {
    Item->laType = laPts;
    Item->laPtNum = 2;
    Item->laPoints[0] = P.S;
    Item->laPoints[1] = P.E;
  }
  return Item;
}

// The turn from the ray C -> S to the ray C -> P, taken in aOrient, in 0 .. 2 pi (radians).
inline double TurnTo(const TFPoint& C, const TFPoint& S, const TFPoint& P, TRotateOrient aOrient) {
  constexpr double TwoPi = 2 * std::numbers::pi;
  double t = std::atan2(P.Y - C.Y, P.X - C.X) - std::atan2(S.Y - C.Y, S.X - C.X);
  if (aOrient == oCW) t = -t;
  while (t < 0) t += TwoPi;
  while (t >= TwoPi) t -= TwoPi;
  return t;
}

// The sweep of an arc (a full turn for start = end), unsigned.
inline double SweepOf(const TFPoint& C, const TFPoint& S, const TFPoint& E, TRotateOrient aOrient) {
  const double t = TurnTo(C, S, E, aOrient);
  return t > 0 ? t : 2 * std::numbers::pi;
}

// Does the ray C -> P fall within the arc's sweep (a small angular tolerance at either end)?
inline bool WithinSweep(const TFPoint& C, const TFPoint& S, const TFPoint& E, TRotateOrient aOrient,
                        const TFPoint& P, double aTol = 1e-9) {
  const double t = TurnTo(C, S, P, aOrient);
  return t <= SweepOf(C, S, E, aOrient) + aTol || t >= 2 * std::numbers::pi - aTol;
}

// Where two arcs meet (their radii from their start points): the meeting point that comes first
// on arc A from its start (from its end with aFromEnd). False for concentric or apart circles.
inline bool ArcsMeet(const TFPoint& aS, const TFPoint& aE, const TFPoint& aC, TRotateOrient aO, const TFPoint& bS,
                     const TFPoint& bE, const TFPoint& bC, TRotateOrient bO, TFPoint& X, bool aFromEnd = false,
                     double aTol = 1e-9) {
  const double r1 = std::hypot(aS.X - aC.X, aS.Y - aC.Y), r2 = std::hypot(bS.X - bC.X, bS.Y - bC.Y);
  const double dx = bC.X - aC.X, dy = bC.Y - aC.Y, d = std::hypot(dx, dy);
  if (!(d > 1e-12) || d > r1 + r2 + aTol || d < std::fabs(r1 - r2) - aTol) return false;
  const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
  const TFPoint M{aC.X + a * dx / d, aC.Y + a * dy / d};
  const TFPoint Cand[2] = {{M.X - h * dy / d, M.Y + h * dx / d}, {M.X + h * dy / d, M.Y - h * dx / d}};
  bool Found = false;
  double Best = 0;
  const double Sweep = SweepOf(aC, aS, aE, aO);
  for (const TFPoint& P : Cand) {
    const double ta = 1e-9 + aTol / std::max(r1, 1e-12), tb = 1e-9 + aTol / std::max(r2, 1e-12);
    if (!WithinSweep(aC, aS, aE, aO, P, ta) || !WithinSweep(bC, bS, bE, bO, P, tb)) continue;
    double t = TurnTo(aC, aS, P, aO);
    if (t > Sweep + ta) t = 0;  // just before the start
    const double Key = aFromEnd ? Sweep - t : t;
    if (!Found || Key < Best) {
      Found = true;
      Best = Key;
      X = P;
    }
  }
  return Found;
}

}  // namespace m2d_arcs

namespace m2d_arcs {

// Where a segment meets an arc: of the segment's meeting points with the circle that lie within
// the sweep, the one nearest the arc's start (its end with aFromEnd).
inline bool SegmentArcMeet(const TFPoint& lS, const TFPoint& lE, const TFPoint& aS, const TFPoint& aE,
                           const TFPoint& aC, TRotateOrient aO, TFPoint& X, bool aFromEnd = false,
                           double aTol = 1e-9) {
  const double R = std::hypot(aS.X - aC.X, aS.Y - aC.Y);
  const double dx = lE.X - lS.X, dy = lE.Y - lS.Y, fx = lS.X - aC.X, fy = lS.Y - aC.Y;
  const double a = dx * dx + dy * dy;
  if (!(a > 0) || !(R > 0)) return false;
  const double b = 2 * (fx * dx + fy * dy), c = fx * fx + fy * fy - R * R;
  double Disc = b * b - 4 * a * c;
  const double L = std::sqrt(a);
  // A tangent within the tolerance touches.
  if (Disc < 0) {
    if (Disc < -4 * a * (2 * R * aTol + aTol * aTol)) return false;
    Disc = 0;
  }
  const double q = std::sqrt(Disc);
  const double tTol = aTol / L;
  const double Sweep = SweepOf(aC, aS, aE, aO);
  const double aTolA = 1e-9 + aTol / R;
  bool Found = false;
  double Best = 0;
  for (const double t : {(-b - q) / (2 * a), (-b + q) / (2 * a)}) {
    if (t < -tTol || t > 1 + tTol) continue;
    const TFPoint P{lS.X + t * dx, lS.Y + t * dy};
    if (!WithinSweep(aC, aS, aE, aO, P, aTolA)) continue;
    double Turn = TurnTo(aC, aS, P, aO);
    if (Turn > Sweep + aTolA) Turn = 0;
    const double Key = aFromEnd ? Sweep - Turn : Turn;
    if (!Found || Key < Best) {
      Found = true;
      Best = Key;
      X = P;
    }
  }
  return Found;
}

// The extent of an arc: its ends and the axis points its sweep passes.
inline void ArcExtent(const TFPoint& aS, const TFPoint& aE, const TFPoint& aC, TRotateOrient aO, double& MinX,
                      double& MinY, double& MaxX, double& MaxY) {
  const double R = std::hypot(aS.X - aC.X, aS.Y - aC.Y);
  MinX = std::fmin(aS.X, aE.X);
  MaxX = std::fmax(aS.X, aE.X);
  MinY = std::fmin(aS.Y, aE.Y);
  MaxY = std::fmax(aS.Y, aE.Y);
  const TFPoint Axis[4] = {{aC.X + R, aC.Y}, {aC.X, aC.Y + R}, {aC.X - R, aC.Y}, {aC.X, aC.Y - R}};
  const double Sweep = SweepOf(aC, aS, aE, aO);
  for (const TFPoint& P : Axis) {
    if (TurnTo(aC, aS, P, aO) > Sweep) continue;
    MinX = std::fmin(MinX, P.X);
    MaxX = std::fmax(MaxX, P.X);
    MinY = std::fmin(MinY, P.Y);
    MaxY = std::fmax(MaxY, P.Y);
  }
}

// The arc flattened by the shape decoder's rule: the start turned by 0, step, 2 step, ... short of
// the sweep, then the end; the step from the chord height h (at least 8 steps a circle); an arc
// shorter than h and under half a turn gives its two ends. The turns are made by a rotation
// repeated, not by a sine and cosine per point.
template <class TAdd>
inline void FlattenArc(const TFPoint& aS, const TFPoint& aE, const TFPoint& aC, TRotateOrient aO, double h, TAdd Add) {
  constexpr double TwoPi = 2 * std::numbers::pi;
  const double R = std::hypot(aS.X - aC.X, aS.Y - aC.Y);
  if (!std::isfinite(R) || R <= 1e-8) return;
  const bool Full = std::fabs(aS.X - aE.X) <= 1e-8 && std::fabs(aS.Y - aE.Y) <= 1e-8;
  const double Sweep = Full ? TwoPi : SweepOf(aC, aS, aE, aO);
  if (!Full && h > std::hypot(aS.X - aE.X, aS.Y - aE.Y) && Sweep < std::numbers::pi) {
    Add(aS);
    Add(aE);
    return;
  }
  double Step = R > h ? std::atan(h / std::sqrt(h * (R - h))) : TwoPi / 8;
  if (!(std::round(TwoPi / Step) >= 8)) Step = TwoPi / 8;
  const double c = std::cos(Step), s = aO == oCCW ? std::sin(Step) : -std::sin(Step);
  double vx = aS.X - aC.X, vy = aS.Y - aC.Y;
  for (double a = 0; a < Sweep; a += Step) {
    Add(TFPoint{aC.X + vx, aC.Y + vy});
    const double nx = vx * c - vy * s;
    vy = vx * s + vy * c;
    vx = nx;
  }
  Add(Full ? aS : aE);
}

}  // namespace m2d_arcs
