#include "Math2dLib/M2dVectorFit.h"

#include "Math2dLib/M2dGVariable.h"
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dShapeDecode.h"
#include "Runtime/SysMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

TM2dVectorFitter* M2dVectorFitter = nullptr;

namespace {

using Ext = long double;

// Points within this of each other on both coordinates are one point.
constexpr double PointTol = 1e-8;
// A least-squares determinant this close to 0 leaves both tangent lengths 0.
constexpr double DetTol = 1e-8;
// Newton passes per Bezier segment before it is split.
constexpr int MaxNewtonPasses = 4;

bool Same(const TFPoint& A, const TFPoint& B) {
  return std::fabs(A.X - B.X) <= PointTol && std::fabs(A.Y - B.Y) <= PointTol;
}
bool Finite(const TFPoint& P) { return std::isfinite(P.X) && std::isfinite(P.Y); }
double D2(const TFPoint& A, const TFPoint& B) {
  const double dx = A.X - B.X, dy = A.Y - B.Y;
  return dx * dx + dy * dy;
}
TFPoint Add(const TFPoint& A, const TFPoint& B) { return {A.X + B.X, A.Y + B.Y}; }
TFPoint Sub(const TFPoint& A, const TFPoint& B) { return {A.X - B.X, A.Y - B.Y}; }
TFPoint Scale(const TFPoint& A, double s) { return {A.X * s, A.Y * s}; }
double Dot(const TFPoint& A, const TFPoint& B) { return A.X * B.X + A.Y * B.Y; }
// A unit vector, or (0, 0) for a vector of no length.
TFPoint Unit(const TFPoint& V) {
  const double L = std::hypot(V.X, V.Y);
  return L > 0 ? TFPoint{V.X / L, V.Y / L} : TFPoint{0, 0};
}

// The squared distance from P to the segment A-B; a segment shorter than 1e-4 (squared length
// within 1e-8 of 0) measures to A, as M2dManager.DistanceSquare_L2P does.
inline double SegD2(const TFPoint& A, const TFPoint& B, const TFPoint& P) {
  const double dx = B.X - A.X, dy = B.Y - A.Y, px = P.X - A.X, py = P.Y - A.Y;
  const double Len2 = dx * dx + dy * dy;
  const double Along = px * dx + py * dy;
  if (Len2 <= PointTol || Along <= 0) return px * px + py * py;
  if (Along >= Len2) {
    const double qx = P.X - B.X, qy = P.Y - B.Y;
    return qx * qx + qy * qy;
  }
  // The foot of the perpendicular, then the distance to it.
  const double t = Along / Len2;
  const double ex = P.X - (A.X + t * dx), ey = P.Y - (A.Y + t * dy);
  return ex * ex + ey * ey;
}

// The points of the chain from head to tail.
TDynFPoints ChainPoints(PVecPoint Head, PVecPoint Tail) {
  TDynFPoints Pts;
  Pts.reserve(detail::ChainLength(Head, Tail));
  detail::ForChain(Head, Tail, [&](PVecPoint N) { Pts.push_back(N->XY); });
  return Pts;
}

// Releases the chain and builds a new one of the points.
void PutChain(const TDynFPoints& Pts, PVecPoint& Head, PVecPoint& Tail) {
  M2dManager->Release_VecPointList(Head, Tail);
  for (const TFPoint& P : Pts) M2dManager->Add_VecPointList(Head, Tail, P.X, P.Y);
}

// Appends P unless it equals the point appended last.
void AppendNew(TDynFPoints& Out, const TFPoint& P) {
  if (Out.empty() || !Same(Out.back(), P)) Out.push_back(P);
}

// The input with every run of equal consecutive points reduced to its first.
TDynFPoints WithoutRepeats(const TDynFPoints& In) {
  TDynFPoints Out;
  Out.reserve(In.size());
  for (const TFPoint& P : In) AppendNew(Out, P);
  return Out;
}

// ---------------------------------------------------------------------------------------------
// Douglas-Peucker over an array: Keep[i] marks the points kept. Ranges wait on a heap stack, not
// on the call stack.

void DouglasPeucker(const TFPoint* P, std::size_t n, double Tol2, std::vector<uint8_t>& Keep) {
  Keep.assign(n, 0);
  if (n == 0) return;
  Keep[0] = Keep[n - 1] = 1;
  std::vector<std::pair<std::size_t, std::size_t>> Ranges;
  if (n > 2) Ranges.emplace_back(0, n - 1);
  while (!Ranges.empty()) {
    const auto [First, Last] = Ranges.back();
    Ranges.pop_back();
    const TFPoint A = P[First], B = P[Last];
    double MaxD2 = 0;
    std::size_t At = 0;
    for (std::size_t i = First + 1; i < Last; ++i) {
      const double d2 = SegD2(A, B, P[i]);
      if (d2 > MaxD2) {  // strictly larger: the first of equal maxima wins, and 0 never does
        MaxD2 = d2;
        At = i;
      }
    }
    if (At == 0 || !(MaxD2 > Tol2)) continue;
    Keep[At] = 1;
    if (Last - At > 1) Ranges.emplace_back(At, Last);
    if (At - First > 1) Ranges.emplace_back(First, At);
  }
}

// ---------------------------------------------------------------------------------------------
// The least-squares walk (and its increasing-length variant)

bool LeastSquareWalk(const TDynFPoints& In, double aTol, bool aIncreaseLength, TDynFPoints& Out) {
  const std::size_t n = In.size();
  if (n < 2) return false;
  if (!(aTol > 0)) {  // 0, below 0 or not a number: a plain copy
    Out = In;
    return true;
  }
  const double Tol2 = aTol * aTol;
  TDynFPoints R;
  R.push_back(In[0]);
  std::size_t Key = 0;
  double Sum = 0;
  // The point farthest from the first (Far1) and the one farthest out beyond it (Far2).
  constexpr std::size_t None = std::size_t(-1);
  std::size_t Far1 = None, Far2 = None;
  double MaxD1 = 0, Best2 = -1;
  for (std::size_t i = 1; i < n; ++i) {
    const TFPoint& P = In[i];
    if (!aIncreaseLength) {
      const double d1 = D2(P, In[0]);
      if (d1 > MaxD1) {
        MaxD1 = d1;
        Far1 = i;
      }
      if (Far1 != None && !Same(P, In[0]) && !Same(P, In[Far1])) {
        const double s = MaxD1 + D2(P, In[Far1]);
        if (s > Best2) {
          Best2 = s;
          Far2 = i;
        }
      }
    }
    const double dKey = D2(P, In[Key]);
    bool Break;
    if (aIncreaseLength) {
      Sum += dKey;
      Break = Sum > Tol2;
    } else {
      Break = dKey > Tol2;
    }
    if (!Break) continue;
    if (i - Key >= 2) {
      std::size_t Q = Key + 1;
      double BestQ = -1;
      for (std::size_t j = Key + 1; j < i; ++j) {
        const double s = D2(In[j], In[Key]) + D2(In[j], P);
        if (s > BestQ) {
          BestQ = s;
          Q = j;
        }
      }
      AppendNew(R, In[Q]);
    }
    AppendNew(R, P);
    Key = i;
    Sum = 0;
  }
  AppendNew(R, In[n - 1]);
  // A closed loop that kept too little to show its shape: its first point and the two farthest
  // out. An open chain keeps the walk's points in their order.
  if (!aIncreaseLength && R.size() < 4 && Same(In[0], In[n - 1]) && Far1 != None && Far2 != None)
    R = {In[0], In[Far1], In[Far2]};
  Out = std::move(R);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Schneider's Bezier fit

struct TBz {
  TFPoint P[4];
};

TFPoint BzAt(const TFPoint* V, int Degree, double t) {
  // de Casteljau on a copy of the control points.
  TFPoint Q[4];
  for (int i = 0; i <= Degree; ++i) Q[i] = V[i];
  for (int k = 1; k <= Degree; ++k)
    for (int i = 0; i <= Degree - k; ++i) Q[i] = {(1 - t) * Q[i].X + t * Q[i + 1].X, (1 - t) * Q[i].Y + t * Q[i + 1].Y};
  return Q[0];
}

class TBezierFit {
public:
  TBezierFit(const TDynFPoints& aPts, double aTol) : D(aPts), Tol(aTol) {}

  // Fits the whole run [0, n - 1] with the given end tangents; segments in order in Out.
  void Run(const TFPoint& tHat1, const TFPoint& tHat2, std::vector<TBz>& Out) {
    struct TFrame {
      std::size_t First, Last;
      TFPoint T1, T2;
    };
    std::vector<TFrame> Todo{{0, D.size() - 1, tHat1, tHat2}};
    while (!Todo.empty()) {
      const TFrame F = Todo.back();
      Todo.pop_back();
      std::size_t Split = 0;
      TBz Bz;
      if (FitOne(F.First, F.Last, F.T1, F.T2, Bz, Split)) {
        Out.push_back(Bz);
        continue;
      }
      const TFPoint C = CenterTangent(Split);
      // The later half waits below the earlier one, so segments come out in order.
      Todo.push_back({Split, F.Last, Scale(C, -1), F.T2});
      Todo.push_back({F.First, Split, F.T1, C});
    }
  }

  // The centre tangent at point i, pointing back along the run: the normalised mean of
  // (previous - point) and (point - next), or the first of them when the mean is (0, 0).
  static TFPoint CenterTangent(const TFPoint& Prev, const TFPoint& P, const TFPoint& Next) {
    const TFPoint V1 = Sub(Prev, P), V2 = Sub(P, Next);
    const TFPoint M{(V1.X + V2.X) / 2, (V1.Y + V2.Y) / 2};
    if (M.X == 0 && M.Y == 0) return Unit(V1);
    return Unit(M);
  }

private:
  const TDynFPoints& D;
  double Tol;
  std::vector<double> U, U2;  // per-point parameters of the run in hand

  TFPoint CenterTangent(std::size_t i) const { return CenterTangent(D[i - 1], D[i], D[i + 1]); }

  // One segment over [First, Last]: true with Bz when it fits; false with the split point.
  bool FitOne(std::size_t First, std::size_t Last, const TFPoint& T1, const TFPoint& T2, TBz& Bz,
              std::size_t& Split) {
    const std::size_t nPts = Last - First + 1;
    if (nPts == 2) {
      const double Dist = std::sqrt(D2(D[First], D[Last])) / 3;
      Bz.P[0] = D[First];
      Bz.P[3] = D[Last];
      Bz.P[1] = Add(Bz.P[0], Scale(T1, Dist));
      Bz.P[2] = Add(Bz.P[3], Scale(T2, Dist));
      return true;
    }
    ChordLengthParameters(First, Last);
    Generate(First, Last, T1, T2, Bz);
    double MaxErr = MaxError(First, Last, Bz, Split);
    if (MaxErr < Tol) return true;
    if (MaxErr < Tol * Tol) {
      for (int k = 0; k < MaxNewtonPasses; ++k) {
        Reparameterize(First, Bz);
        Generate(First, Last, T1, T2, Bz);
        MaxErr = MaxError(First, Last, Bz, Split);
        if (MaxErr < Tol) return true;
      }
    }
    return false;
  }

  void ChordLengthParameters(std::size_t First, std::size_t Last) {
    const std::size_t nPts = Last - First + 1;
    U.resize(nPts);
    U[0] = 0;
    for (std::size_t i = 1; i < nPts; ++i) U[i] = U[i - 1] + std::sqrt(D2(D[First + i], D[First + i - 1]));
    const double Total = U[nPts - 1];
    for (std::size_t i = 1; i < nPts; ++i) U[i] = Total > 0 ? U[i] / Total : 0;
  }

  void Generate(std::size_t First, std::size_t Last, const TFPoint& T1, const TFPoint& T2, TBz& Bz) const {
    const TFPoint P0 = D[First], P3 = D[Last];
    Ext C00 = 0, C01 = 0, C11 = 0, X0 = 0, X1 = 0;
    for (std::size_t i = 0; i < U.size(); ++i) {
      const double t = U[i], s = 1 - t;
      const double B0 = s * s * s, B1 = 3 * t * s * s, B2 = 3 * t * t * s, B3 = t * t * t;
      const TFPoint A1 = Scale(T1, B1), A2 = Scale(T2, B2);
      const TFPoint R = Sub(D[First + i], Add(Scale(P0, B0 + B1), Scale(P3, B2 + B3)));
      C00 += Dot(A1, A1);
      C01 += Dot(A1, A2);
      C11 += Dot(A2, A2);
      X0 += Dot(A1, R);
      X1 += Dot(A2, R);
    }
    const Ext Det = C00 * C11 - C01 * C01;
    double AlphaL = 0, AlphaR = 0;
    if (std::fabs(double(Det)) > DetTol) {
      AlphaL = double((C11 * X0 - C01 * X1) / Det);
      AlphaR = double((C00 * X1 - C01 * X0) / Det);
    }
    const double SegLength = std::sqrt(D2(P0, P3));
    const double Eps = 1e-6 * SegLength;
    if (!(AlphaL >= Eps) || !(AlphaR >= Eps)) AlphaL = AlphaR = SegLength / 3;
    Bz.P[0] = P0;
    Bz.P[3] = P3;
    Bz.P[1] = Add(P0, Scale(T1, AlphaL));
    Bz.P[2] = Add(P3, Scale(T2, AlphaR));
  }

  // The largest squared distance of an interior point from the curve at its parameter; Split =
  // that point (the later one on a tie).
  double MaxError(std::size_t First, std::size_t Last, const TBz& Bz, std::size_t& Split) const {
    double MaxD = 0;
    Split = (First + Last + 1) / 2;
    for (std::size_t i = First + 1; i < Last; ++i) {
      const double d = D2(BzAt(Bz.P, 3, U[i - First]), D[i]);
      if (d >= MaxD) {
        MaxD = d;
        Split = i;
      }
    }
    return MaxD;
  }

  // One Newton-Raphson step per point on its parameter.
  void Reparameterize(std::size_t First, const TBz& Bz) {
    TFPoint Q1[3], Q2[2];
    for (int i = 0; i < 3; ++i) Q1[i] = Scale(Sub(Bz.P[i + 1], Bz.P[i]), 3);
    for (int i = 0; i < 2; ++i) Q2[i] = Scale(Sub(Q1[i + 1], Q1[i]), 2);
    U2.resize(U.size());
    for (std::size_t i = 0; i < U.size(); ++i) {
      const double u = U[i];
      const TFPoint Q = BzAt(Bz.P, 3, u), Qd = BzAt(Q1, 2, u), Qdd = BzAt(Q2, 1, u);
      const TFPoint Diff = Sub(Q, D[First + i]);
      const double Num = Dot(Diff, Qd), Den = Dot(Qd, Qd) + Dot(Diff, Qdd);
      const double v = Den == 0 ? u : u - Num / Den;
      U2[i] = std::isfinite(v) ? v : u;
    }
    std::swap(U, U2);
  }
};

}  // namespace

void TM2dVectorFitter::Init() {
  TAbstractM2dVectorFitter::Init();
  SetUnitFileName(u"M2dVectorFit");
}

// ---------------------------------------------------------------------------------------------
// Lines and arcs

void TM2dVectorFitter::FitLine(PVecPoint aPixelHead, PVecPoint aPixelTail, double& A, double& B, double& C,
                               TFPoint& lineSXY, TFPoint& lineEXY, int32_t& aPixelNum, PFloat PAverageError) const {
  C = 0;
  aPixelNum = 0;
  const std::size_t n = detail::ChainLength(aPixelHead, aPixelTail);
  if (n == 0) return;
  // Means and extent.
  Ext SumX = 0, SumY = 0;
  double MinX = aPixelHead->XY.X, MaxX = MinX, MinY = aPixelHead->XY.Y, MaxY = MinY;
  detail::ForChain(aPixelHead, aPixelTail, [&](PVecPoint N) {
    SumX += N->XY.X;
    SumY += N->XY.Y;
    MinX = std::min(MinX, N->XY.X);
    MaxX = std::max(MaxX, N->XY.X);
    MinY = std::min(MinY, N->XY.Y);
    MaxY = std::max(MaxY, N->XY.Y);
  });
  const double mx = double(SumX / Ext(n)), my = double(SumY / Ext(n));
  // Every point takes part in both sums: one that lies on an axis through the mean pulls the
  // line towards that axis as much as any other.
  Ext Sxy = 0, S = 0;
  detail::ForChain(aPixelHead, aPixelTail, [&](PVecPoint N) {
    const Ext dx = Ext(N->XY.X) - mx, dy = Ext(N->XY.Y) - my;
    Sxy += dx * dy;
    S += dx * dx - dy * dy;
  });
  double m = 0;
  if (std::fabs(double(Sxy)) <= M2dEpsilon) {
    if (MaxY - MinY + 1 > MaxX - MinX + 1) {
      A = 1;
      B = 0;
      C = -mx;
      lineSXY = {mx, MinY};
      lineEXY = {mx, MaxY};
    } else {
      A = 0;
      B = 1;
      C = -my;
      lineSXY = {MinX, my};
      lineEXY = {MaxX, my};
    }
  } else {
    // The slope that minimises the squared perpendicular distances: the root of
    // Sxy*m^2 + S*m - Sxy = 0 whose sign is that of Sxy.
    const Ext K = S / Sxy;
    const Ext H = std::hypot(K / 2, Ext(1));
    const Ext N = K > 0 ? 1 / (H + K / 2) : H - K / 2;  // sqrt(K^2/4 + 1) - K/2 without cancellation
    m = double(Sxy >= 0 ? N : -1 / N);
    A = -m;
    B = 1;
    C = -(mx * A + my * B);
    const double L = std::hypot(1.0, m);
    const double vx = 1 / L, vy = m / L;
    double TMin = 0, TMax = 0;
    bool FirstT = true;
    detail::ForChain(aPixelHead, aPixelTail, [&](PVecPoint Nd) {
      const double t = (Nd->XY.X - mx) * vx + (Nd->XY.Y - my) * vy;
      if (FirstT || t < TMin) TMin = t;
      if (FirstT || t > TMax) TMax = t;
      FirstT = false;
    });
    lineSXY = {mx + TMin * vx, my + TMin * vy};
    lineEXY = {mx + TMax * vx, my + TMax * vy};
  }
  aPixelNum = int32_t(std::min<std::size_t>(n, INT32_MAX));
  if (!PAverageError) return;
  const double dx = lineEXY.X - lineSXY.X, dy = lineEXY.Y - lineSXY.Y;
  if (dx == 0 && dy == 0) {
    // A line of no length: every point is that point.
    *PAverageError = 0;
    return;
  }
  const double a = M2dManager->VectorAngle_Degree(lineSXY, lineEXY);
  const bool Flat = a > 335 || a < 45 || (a > 135 && a < 215);
  Ext Sum = 0;
  detail::ForChain(aPixelHead, aPixelTail, [&](PVecPoint Nd) {
    const TFPoint& P = Nd->XY;
    Sum += Flat ? std::fabs(P.Y - (lineSXY.Y + (P.X - lineSXY.X) * (dy / dx)))
                : std::fabs(P.X - (lineSXY.X + (P.Y - lineSXY.Y) * (dx / dy)));
  });
  *PAverageError = double(Sum / Ext(n));
}

bool TM2dVectorFitter::FitArc(PVecPoint pFr, PVecPoint pTo, double aErrorTol, TFPoint& arcSXY, TFPoint& arcEXY,
                              TFPoint& arcCXY, TRotateOrient& arcOrnt, PFloat pAverageSqrErr) const {
  const TDynFPoints P = ChainPoints(pFr, pTo);
  const std::size_t n = P.size();
  if (n < 3) return false;
  for (const TFPoint& Q : P)
    if (!Finite(Q)) return false;
  // The algebraic (Kasa) circle fit on centred coordinates.
  Ext mx = 0, my = 0;
  for (const TFPoint& Q : P) {
    mx += Q.X;
    my += Q.Y;
  }
  mx /= Ext(n);
  my /= Ext(n);
  Ext Suu = 0, Svv = 0, Suv = 0, Suuu = 0, Svvv = 0, Suvv = 0, Svuu = 0;
  for (const TFPoint& Q : P) {
    const Ext u = Q.X - mx, v = Q.Y - my;
    Suu += u * u;
    Svv += v * v;
    Suv += u * v;
    Suuu += u * u * u;
    Svvv += v * v * v;
    Suvv += u * v * v;
    Svuu += v * u * u;
  }
  const Ext Det = Suu * Svv - Suv * Suv;
  if (!(Det > 1e-12L * (Suu + Svv) * (Suu + Svv))) return false;  // the points lie on one line
  const Ext Ru = (Suuu + Suvv) / 2, Rv = (Svvv + Svuu) / 2;
  const Ext uc = (Ru * Svv - Rv * Suv) / Det, vc = (Rv * Suu - Ru * Suv) / Det;
  const Ext R = std::sqrt(uc * uc + vc * vc + (Suu + Svv) / Ext(n));
  const TFPoint Cen{double(uc + mx), double(vc + my)};
  Ext Err = 0, Turn = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Ext e = std::hypot(Ext(P[i].X) - Cen.X, Ext(P[i].Y) - Cen.Y) - R;
    Err += e * e;
    if (i + 1 < n) {
      const TFPoint a = Sub(P[i], Cen), b = Sub(P[i + 1], Cen);
      Turn += Ext(a.X) * b.Y - Ext(a.Y) * b.X;
    }
  }
  const double Mean = double(Err / Ext(n));
  if (pAverageSqrErr) *pAverageSqrErr = Mean;
  if (!(Mean <= aErrorTol)) return false;
  arcSXY = P.front();
  arcEXY = P.back();
  arcCXY = Cen;
  arcOrnt = Turn >= 0 ? oCCW : oCW;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Bezier curves

namespace {

// The Bezier fit of the points (already read from their chain) into Segs.
void FitBezierPoints(TDynFPoints D, double aErrorTol, bool aIsClosedShape, bool aKeepShape, std::vector<TBz>& Segs) {
  // Equal neighbours would give a zero tangent and a zero chord length: they count once.
  D = WithoutRepeats(D);
  for (const TFPoint& P : D)
    if (!Finite(P)) return;
  if (D.size() < 2) return;
  if (aKeepShape) {
    double Area = 0;
    const double s = M2dPolygonManager->GetPolygonOrientation_TDynFPoints(D, Area) == oCCW ? -1 : 1;
    TDynFPoints K;
    K.reserve(D.size() * 2);
    for (std::size_t i = 0; i < D.size(); ++i) {
      K.push_back(D[i]);
      if (i + 1 == D.size()) break;
      const double Dist = std::sqrt(D2(D[i], D[i + 1]));
      if (Dist > 2 * aErrorTol) {
        TFPoint Mid, Side;
        M2dManager->LineSidePoint(D[i], D[i + 1], s * std::min(2 * aErrorTol, Dist / 2), Mid, Side);
        K.push_back(Side);
      }
    }
    D = WithoutRepeats(K);
  }
  TFPoint T1, T2;
  if (aIsClosedShape) {
    const std::size_t n = D.size();
    TFPoint Pred;
    if (Same(D[n - 1], D[0])) {
      Pred = D[n - 2];
    } else {
      Pred = D[n - 1];
      D.push_back(D[0]);
    }
    // The centre tangent at the first point points back along the loop (towards its
    // predecessor). A run leaves its first point along its start tangent and comes into its last
    // point against its end tangent, as for an open chain, so the loop starts along the negated
    // centre tangent and returns along the centre tangent itself: it closes smoothly.
    const TFPoint Cen = TBezierFit::CenterTangent(Pred, D[0], D[1]);
    T1 = Scale(Cen, -1);
    T2 = Cen;
  } else {
    T1 = Unit(Sub(D[1], D[0]));
    T2 = Unit(Sub(D[D.size() - 2], D[D.size() - 1]));
  }
  TBezierFit(D, aErrorTol).Run(T1, T2, Segs);
}

}  // namespace

bool TM2dVectorFitter::FitBezierCurves(PVecPoint aPixelHead, PVecPoint aPixelTail, double aErrorTol,
                                       PBzPoint& aBzCurveHead, PBzPoint& aBzCurveTail, bool aIsClosedShape,
                                       bool aKeepShape) const {
  aBzCurveHead = nullptr;
  aBzCurveTail = nullptr;
  if (!aPixelHead || aErrorTol == 0 || std::isnan(aErrorTol)) return false;
  std::vector<TBz> Segs;
  FitBezierPoints(ChainPoints(aPixelHead, aPixelTail), aErrorTol, aIsClosedShape, aKeepShape, Segs);
  for (const TBz& S : Segs) M2dManager->Add_TBzPointList(aBzCurveHead, aBzCurveTail, S.P[0], S.P[1], S.P[2], S.P[3]);
  return aBzCurveHead != nullptr;
}

bool TM2dVectorFitter::FitBezierCuvesA(PVecPoint aPixelHead, PVecPoint aPixelTail, double aErrorTol,
                                       PVecPoint& nPixelHead, PVecPoint& nPixelTail, bool aIsClosedShape,
                                       bool aKeepShape) const {
  // The input is read before the output is released: the two may be the same chain.
  PBzPoint BzHead = nullptr, BzTail = nullptr;
  FitBezierCurves(aPixelHead, aPixelTail, aErrorTol, BzHead, BzTail, aIsClosedShape, aKeepShape);
  M2dManager->Release_VecPointList(nPixelHead, nPixelTail);
  if (BzHead) {
    int32_t Num = 0;
    try {
      M2dShapeDecoder->BezierPolyLineToPolyLines(BzHead, BzTail, 0, M2dTempFPoints.data(), Num,
                                                 int32_t(M2dTempFPoints.size()));
      for (int32_t i = 0; i < Num; ++i) {
        const TFPoint& P = M2dTempFPoints[std::size_t(i)];
        M2dManager->Add_VecPointList(nPixelHead, nPixelTail, P.X, P.Y);
      }
    } catch (...) {
      M2dManager->Release_TBzPointList(BzHead, BzTail);
      throw;
    }
    M2dManager->Release_TBzPointList(BzHead, BzTail);
  }
  return nPixelHead != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Polylines

void TM2dVectorFitter::FitPolyLines_Degree(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTol,
                                           double aDegreeTol, PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail,
                                           int32_t& aPixelNum, int32_t& pointNum) const {
  const TDynFPoints In = ChainPoints(aPixelHead, aPixelTail);
  aPixelNum = int32_t(In.size());
  const double PxlTol = aPxlTol >= 1 ? aPxlTol : 1;
  const double DegTol = aDegreeTol >= 0.5 ? aDegreeTol : 0.5;
  TDynFPoints Kept, Out;
  for (const TFPoint& P : In)
    if (Kept.empty() || D2(P, Kept.back()) > PxlTol * PxlTol) Kept.push_back(P);
  if (!Kept.empty()) Out.push_back(Kept[0]);
  double LastDir = 0;
  for (std::size_t j = 1; j < Kept.size(); ++j) {
    const double Dir = M2dManager->VectorAngle_Degree(Kept[j - 1], Kept[j]);
    // The turn between the two directions, the short way round (359 and 1 degree differ by 2).
    double Turn = std::fabs(Dir - LastDir);
    if (Turn > 180) Turn = 360 - Turn;
    if (j == 1 || Turn > DegTol) {
      Out.push_back(Kept[j]);
      LastDir = Dir;
    } else if (j + 1 == Kept.size()) {
      AppendNew(Out, Kept[j]);
    }
  }
  PutChain(Out, nPolyLineHead, nPolyLineTail);
  pointNum = int32_t(Out.size());
}

bool TM2dVectorFitter::FitPolyLines_LeastSquare(const TDynFPoints& oPts, double aPxlTol, TDynFPoints& nPts) const {
  return LeastSquareWalk(oPts, aPxlTol, false, nPts);
}

void TM2dVectorFitter::FitPolyLines_LeastSquare(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTol,
                                                PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail,
                                                int32_t& aPixelNum, int32_t& pointNum) const {
  const TDynFPoints In = ChainPoints(aPixelHead, aPixelTail);
  aPixelNum = pointNum = int32_t(In.size());
  TDynFPoints Out;
  if (!LeastSquareWalk(In, aPxlTol, false, Out)) return;
  PutChain(Out, nPolyLineHead, nPolyLineTail);
  pointNum = int32_t(Out.size());
}

void TM2dVectorFitter::FitPolyLines_LeastSquare_SteppingTolerance(PVecPoint aPixelHead, PVecPoint aPixelTail,
                                                                  double aPxlTol, PVecPoint& nPolyLineHead,
                                                                  PVecPoint& nPolyLineTail, int32_t& aPixelNum,
                                                                  int32_t& pointNum, int32_t nStep) const {
  if (nStep < 1) nStep = 1;
  TDynFPoints Pts = ChainPoints(aPixelHead, aPixelTail);
  aPixelNum = pointNum = int32_t(Pts.size());
  bool Wrote = false;
  for (int32_t k = 1; k <= nStep; ++k) {
    TDynFPoints Out;
    if (!LeastSquareWalk(Pts, aPxlTol * k / nStep, false, Out)) break;
    Pts = std::move(Out);
    Wrote = true;
  }
  if (!Wrote) return;
  PutChain(Pts, nPolyLineHead, nPolyLineTail);
  pointNum = int32_t(Pts.size());
}

void TM2dVectorFitter::FitPolyLines_IncreaseLength(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTol,
                                                   PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail,
                                                   int32_t& aPixelNum, int32_t& pointNum) const {
  const TDynFPoints In = ChainPoints(aPixelHead, aPixelTail);
  aPixelNum = pointNum = int32_t(In.size());
  TDynFPoints Out;
  if (!LeastSquareWalk(In, aPxlTol, true, Out)) return;
  PutChain(Out, nPolyLineHead, nPolyLineTail);
  pointNum = int32_t(Out.size());
}

void TM2dVectorFitter::FitPolyLines_Opheim(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTolMin,
                                           double aPxlTolMax, PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail,
                                           int32_t& aPixelNum, int32_t& pointNum) const {
  const TDynFPoints P = ChainPoints(aPixelHead, aPixelTail);
  const std::size_t n = P.size();
  aPixelNum = int32_t(n);
  const double Min2 = aPxlTolMin * aPxlTolMin, Max2 = aPxlTolMax * aPxlTolMax;
  TDynFPoints Out;
  if (n <= 2 || Min2 == 0 || Max2 == 0 || std::isnan(Min2) || std::isnan(Max2)) {
    Out = P;
  } else {
    Out.push_back(P[0]);
    std::size_t Key = 0;
    for (;;) {
      std::size_t i = Key + 1;
      while (i < n && D2(P[i], P[Key]) < Min2) ++i;
      if (i >= n) break;
      // The direction line runs from the key through the predecessor of the first point not
      // near it; when that predecessor is the key itself, through the point.
      const TFPoint K = P[Key];
      TFPoint Dir = Sub(P[i - 1], K);
      if (i - 1 == Key || Same(P[i - 1], K)) Dir = Sub(P[i], K);
      const double DirLen2 = Dot(Dir, Dir);
      std::size_t j = i;
      for (; j < n; ++j) {
        if (D2(P[j], K) >= Max2) break;
        const TFPoint V = Sub(P[j], K);
        const double Cross = Dir.X * V.Y - Dir.Y * V.X;
        if (DirLen2 > 0 && Cross * Cross / DirLen2 >= Min2) break;
      }
      if (j >= n) break;
      AppendNew(Out, P[j]);
      // The search restarts from the breaking point's predecessor, but never from the key again.
      Key = j - 1 > Key ? j - 1 : j;
    }
    AppendNew(Out, P[n - 1]);
  }
  PutChain(Out, nPolyLineHead, nPolyLineTail);
  pointNum = int32_t(Out.size());
}

void TM2dVectorFitter::FitPolyLines_L2P(PVecPoint aPixelHead, PVecPoint aPixelTail, double aPxlTolMin,
                                        PVecPoint& nPolyLineHead, PVecPoint& nPolyLineTail, int32_t& aPixelNum,
                                        int32_t& pointNum) const {
  const TDynFPoints In = ChainPoints(aPixelHead, aPixelTail);
  aPixelNum = int32_t(In.size());
  TDynFPoints Out;
  if (In.size() <= 2) {
    Out = In;
  } else {
    FitPoints_L2P(In, Out, aPxlTolMin);
    // The last point is not repeated at the end.
    if (Out.size() >= 2 && Same(Out[Out.size() - 2], Out.back())) Out.pop_back();
  }
  PutChain(Out, nPolyLineHead, nPolyLineTail);
  pointNum = int32_t(Out.size());
}

void TM2dVectorFitter::FitPolyLines_L2P(PVecPoint& aPixelHead, PVecPoint& aPixelTail, double aPxlTol) const {
  int32_t In = 0, Out = 0;
  PVecPoint H = nullptr, T = nullptr;
  FitPolyLines_L2P(aPixelHead, aPixelTail, aPxlTol, H, T, In, Out);
  M2dManager->Release_VecPointList(aPixelHead, aPixelTail);
  aPixelHead = H;
  aPixelTail = T;
}

// ---------------------------------------------------------------------------------------------
// Point lists and polygons

bool TM2dVectorFitter::FitPoints_L2P(const TDynFPoints& oPts, TDynFPoints& nPts, double aDistL2pTol) const {
  const std::size_t n = oPts.size();
  if (n <= 2) {
    nPts = oPts;
    return true;
  }
  std::vector<uint8_t> Keep;
  DouglasPeucker(oPts.data(), n, aDistL2pTol * aDistL2pTol, Keep);
  TDynFPoints Out;
  for (std::size_t i = 0; i < n; ++i)
    if (Keep[i]) Out.push_back(oPts[i]);
  nPts = std::move(Out);
  return !nPts.empty();
}

bool TM2dVectorFitter::FitPoints_L2P(TList* oPtLst, TList* nPtLst, double aDistL2pTol,
                                     bool blAllocateNewPoint) const {
  if (!oPtLst || !nPtLst) return false;
  std::vector<TFPoint*> Src;
  Src.reserve(std::size_t(oPtLst->Count()));
  for (int32_t i = 0; i < oPtLst->Count(); ++i)
    if (auto P = static_cast<TFPoint*>(oPtLst->Items(i))) Src.push_back(P);
  TDynFPoints Pts(Src.size());
  for (std::size_t i = 0; i < Src.size(); ++i) Pts[i] = *Src[i];
  // The same list in and out: its records are freed below, so the result is made of copies.
  if (oPtLst == nPtLst) blAllocateNewPoint = true;
  M2dManager->Clear_TFPointList(nPtLst, true);
  std::vector<uint8_t> Keep;
  if (Pts.size() > 2)
    DouglasPeucker(Pts.data(), Pts.size(), aDistL2pTol * aDistL2pTol, Keep);
  else
    Keep.assign(Pts.size(), 1);
  for (std::size_t i = 0; i < Pts.size(); ++i) {
    if (!Keep[i]) continue;
    nPtLst->Add(blAllocateNewPoint ? new TFPoint(Pts[i]) : Src[i]);
  }
  return Pts.size() <= 2 || nPtLst->Count() > 0;
}

void TM2dVectorFitter::FitPolygon_LeastSquare(TDynFPoints& aPolygon, double aPointTol, int32_t& oPtNum,
                                              int32_t& nPtNum) const {
  oPtNum = nPtNum = int32_t(aPolygon.size());
  TDynFPoints Out;
  if (!LeastSquareWalk(aPolygon, aPointTol, false, Out)) return;
  nPtNum = int32_t(Out.size());
  if (Out.size() < aPolygon.size()) aPolygon = std::move(Out);
}

bool TM2dVectorFitter::FitPolygon_LeastSquareA(const TDynFPoints& oPolygon, TDynFPoints& nPolygon,
                                               double aPointTol, int32_t& oPtNum, int32_t& nPtNum) const {
  oPtNum = int32_t(oPolygon.size());
  TDynFPoints Out;
  if (!LeastSquareWalk(oPolygon, aPointTol, false, Out)) Out = oPolygon;
  nPolygon = std::move(Out);
  nPtNum = int32_t(nPolygon.size());
  return nPtNum < oPtNum;
}

bool TM2dVectorFitter::Simplify_TFPointList(TList* oFPtLst, TList* nFPtLst, double aDistL2pTol) const {
  return FitPoints_L2P(oFPtLst, nFPtLst, aDistL2pTol, true);
}

bool TM2dVectorFitter::Simplify_TFPointList1(TList* ptLst, double aDistL2pTol) const {
  if (!ptLst || ptLst->Count() == 0) return false;
  TList Copy;
  for (int32_t i = 0; i < ptLst->Count(); ++i)
    if (auto P = static_cast<const TFPoint*>(ptLst->Items(i))) Copy.Add(new TFPoint(*P));
  M2dManager->Clear_TFPointList(ptLst, true);
  bool Result = false;
  try {
    Result = FitPoints_L2P(&Copy, ptLst, aDistL2pTol, true);
  } catch (...) {
    M2dManager->Clear_TFPointList(&Copy, true);
    throw;
  }
  M2dManager->Clear_TFPointList(&Copy, true);
  return Result;
}

bool TM2dVectorFitter::Simplify_TPointList(TList* ptLst, int32_t aDistL2pTol) const {
  if (!ptLst) return false;
  TDynFPoints Pts;
  for (int32_t i = 0; i < ptLst->Count(); ++i)
    if (auto P = static_cast<const TPoint*>(ptLst->Items(i))) Pts.push_back({double(P->X), double(P->Y)});
  TDynFPoints Out;
  FitPoints_L2P(Pts, Out, double(aDistL2pTol));
  for (int32_t i = 0; i < ptLst->Count(); ++i) delete static_cast<TPoint*>(ptLst->Items(i));
  ptLst->Clear();
  for (const TFPoint& P : Out) ptLst->Add(new TPoint{int32_t(Round(P.X)), int32_t(Round(P.Y))});
  return false;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void StartM2dVectorFit() { M2dVectorFitter = TM2dVectorFitter::Create(); }

void StopM2dVectorFit() { FreeAndNil(M2dVectorFitter); }
