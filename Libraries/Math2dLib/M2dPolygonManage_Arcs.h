// Arc helpers shared by the polygon manager's offsetting and decomposition: sweeps and the
// meeting points of two arcs.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"

#include <cmath>
#include <numbers>

namespace m2d_arcs {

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
