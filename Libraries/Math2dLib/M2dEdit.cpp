#include "Math2dLib/M2dEdit.h"

#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dUnitSwitch.h"
#include "Math2dLib/M2dVectorFit.h"
#include "Runtime/SysMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

TM2dEditor* M2dEditor = nullptr;

namespace {

// Points within this of each other on both coordinates are one point.
constexpr double PointTol = 1e-8;
// The tolerance of the light simplification that ends the chain converters, in the data unit.
constexpr double SimplifyTol = 0.001;
// Within this of the last parameter, a NURBS sample is taken at the last parameter itself.
constexpr double EndParamTol = 5e-6;

bool Same(const TFPoint& A, const TFPoint& B) {
  return std::fabs(A.X - B.X) <= PointTol && std::fabs(A.Y - B.Y) <= PointTol;
}
bool Finite(const TFPoint& P) { return std::isfinite(P.X) && std::isfinite(P.Y); }
double Dist(const TFPoint& A, const TFPoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }
TFPoint Mid(const TFPoint& A, const TFPoint& B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }
bool Bitwise(const TFPoint& A, const TFPoint& B) { return std::memcmp(&A, &B, sizeof(TFPoint)) == 0; }

// The length of the control polygon V[0..Count-1]: an upper bound of the curve's length.
double ControlLength(const TFPoint* V, int Count) {
  double L = 0;
  for (int i = 1; i < Count; ++i) L += Dist(V[i - 1], V[i]);
  return L;
}

// The step length of the sampling in aDataUnit: the library's minimum curve segment length, or
// *pMinSegLength when that is larger.
double StepLength(TValueUnit aDataUnit, const double* pMinSegLength) {
  double Step = M2dUnitSwitcher->UnitSwitchFromA2B(M2dMinCurveSegmentLengthMil, uMil, aDataUnit);
  if (pMinSegLength && *pMinSegLength > Step) Step = *pMinSegLength;
  return Step;
}

// The samples being collected: at most Room of them.
struct TSamples {
  TDynFPoints Pts;
  std::size_t Room;
  bool Failed = false;
  // Room for Count more samples; marks the collection failed otherwise.
  bool Reserve(double Count) {
    if (Failed || !(Count >= 0) || Count > double(Room - Pts.size())) {
      Failed = true;
      return false;
    }
    Pts.reserve(Pts.size() + std::size_t(Count));
    return true;
  }
};

// n = Round(D / step), at least 2; -1 for a length or step that gives no count.
double StepCount(double D, double Step) {
  if (!std::isfinite(D) || !(Step > 0)) return -1;
  const double q = D / Step;
  if (!std::isfinite(q) || q > 1e15) return -1;
  return std::max<double>(2, double(Round(q)));
}

// One piece of 2 to 4 control points, sampled at t = k / n for k = 0..n, a sample equal to the
// one before left out; Eval gives the point at t. A piece whose ends are Degenerate writes its
// start once and gives false.
template <class EvalFn>
bool SamplePiece(const TFPoint* V, int Count, bool Degenerate, double Step, TSamples& S, EvalFn Eval) {
  for (int i = 0; i < Count; ++i)
    if (!Finite(V[i])) {
      S.Failed = true;
      return false;
    }
  if (Degenerate) {
    if (S.Reserve(1)) S.Pts.push_back(V[0]);
    return false;
  }
  const double n = StepCount(ControlLength(V, Count), Step);
  if (n < 0) {
    S.Failed = true;
    return false;
  }
  if (!S.Reserve(n + 1)) return false;
  const std::size_t Start = S.Pts.size();
  const int64_t N = int64_t(n);
  for (int64_t k = 0; k <= N; ++k) {
    const TFPoint P = Eval(double(k) / double(N));
    if (S.Pts.size() > Start && Same(P, S.Pts.back())) continue;
    S.Pts.push_back(P);
  }
  return true;
}

// The light simplification of the converters: fewer than two samples stay as they are.
void Simplify(TDynFPoints& Pts) {
  if (Pts.size() < 2) return;
  TDynFPoints Out;
  if (M2dVectorFitter->FitPolyLines_LeastSquare(Pts, SimplifyTol, Out)) Pts = std::move(Out);
}

// Writes the samples into the caller's array from startID; false (and aPointNum = 0) when they
// do not fit or the collection failed.
bool Put(const TSamples& S, TFPoint* aPoints, int32_t startID, int32_t aCapacity, int32_t& aPointNum) {
  aPointNum = 0;
  if (S.Failed || S.Pts.size() > std::size_t(aCapacity - startID)) return false;
  if (!S.Pts.empty()) std::memcpy(aPoints + startID, S.Pts.data(), S.Pts.size() * sizeof(TFPoint));
  aPointNum = int32_t(S.Pts.size());
  return true;
}

bool ValidOutput(const TFPoint* aPoints, int32_t startID, int32_t aCapacity) {
  return aPoints && startID >= 0 && startID < aCapacity;
}

template <class Node, class Fn>
void ForNodes(Node* Head, Node* Tail, Fn F) {
  detail::ForChain(Head, Tail, F);
}

}  // namespace

void TM2dEditor::Init() {
  TAbstractM2dEditor::Init();
  SetUnitFileName(u"M2dEdit");
  FDataUnit = uInch;
  M2dMinCurveSegmentLengthMil = 1.0;
}

double TM2dEditor::MinCurveSegmentLengthMil() const { return M2dMinCurveSegmentLengthMil; }

void TM2dEditor::SetMinCurveSegmentLengthMil(double aValue) {
  if (aValue >= 5)
    M2dMinCurveSegmentLengthMil = 5;
  else if (!(aValue >= 0.5))  // also for a value that is not a number
    M2dMinCurveSegmentLengthMil = 0.5;
  else
    M2dMinCurveSegmentLengthMil = aValue;
}

// ---------------------------------------------------------------------------------------------
// Point evaluators

namespace {
// XY1 for t = 0, outside [0, 1] or not a number: the common guard of the Bezier evaluators.
bool OutsideOpenRange(double t) { return !(t > 0 && t <= 1); }
}  // namespace

TFPoint TM2dEditor::GetBezierCurvePoint_Linear(const TFPoint& XY1, const TFPoint& XY2, const TFPoint& /*xyDummy1*/,
                                               const TFPoint& /*xyDummy2*/, double t) const {
  if (M2dQueryer->IsEqual_TFPoint(XY1, XY2) || OutsideOpenRange(t)) return XY1;
  if (t == 1) return XY2;
  const double s = 1 - t;
  return {s * XY1.X + t * XY2.X, s * XY1.Y + t * XY2.Y};
}

TFPoint TM2dEditor::GetBezierCurvePoint_Quadratic(const TFPoint& XY1, const TFPoint& CP, const TFPoint& XY2,
                                                  const TFPoint& /*xyDummy1*/, double t) const {
  // A quadratic whose ends meet runs out towards its control point and back along the same line:
  // it stands for its one point.
  if (M2dQueryer->IsEqual_TFPoint(XY1, XY2) || OutsideOpenRange(t)) return XY1;
  if (t == 1) return XY2;
  const double s = 1 - t, a = s * s, b = 2 * t * s, c = t * t;
  return {a * XY1.X + b * CP.X + c * XY2.X, a * XY1.Y + b * CP.Y + c * XY2.Y};
}

TFPoint TM2dEditor::GetBezierCurvePoint_Cubic(const TFPoint& XY1, const TFPoint& CP1, const TFPoint& CP2,
                                              const TFPoint& XY2, double t) const {
  // A cubic whose ends meet is still a loop through its control points: only a curve whose points
  // are all the same is a single point.
  const bool AllSame = M2dQueryer->IsEqual_TFPoint(XY1, XY2) && M2dQueryer->IsEqual_TFPoint(XY1, CP1) &&
                       M2dQueryer->IsEqual_TFPoint(XY1, CP2);
  if (AllSame || OutsideOpenRange(t)) return XY1;
  if (t == 1) return XY2;
  const double s = 1 - t, a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
  return {a * XY1.X + b * CP1.X + c * CP2.X + d * XY2.X, a * XY1.Y + b * CP1.Y + c * CP2.Y + d * XY2.Y};
}

TFPoint TM2dEditor::GetBezierCurvePoint(const TFPoint& Pt1, const TFPoint& Pt2, const TFPoint& Pt3,
                                        const TFPoint& Pt4, double t, TBezierCurveType aBezierCurveType) const {
  switch (aBezierCurveType) {
    case btQuadratic:
      return GetBezierCurvePoint_Quadratic(Pt1, Pt2, Pt3, Pt4, t);
    case btLinear:
      return GetBezierCurvePoint_Linear(Pt1, Pt2, Pt3, Pt4, t);
    default:
      return GetBezierCurvePoint_Cubic(Pt1, Pt2, Pt3, Pt4, t);
  }
}

TFPoint TM2dEditor::GetBSplinePoint(const TFPoint& BXY1, const TFPoint& BXY2, const TFPoint& BXY3, double t) const {
  if (Bitwise(BXY1, BXY3) || t == 0) return BXY1;
  return {BXY1.X + t * (2 * BXY2.X - 2 * BXY1.X) + t * t * (BXY1.X - 2 * BXY2.X + BXY3.X),
          BXY1.Y + t * (2 * BXY2.Y - 2 * BXY1.Y) + t * t * (BXY1.Y - 2 * BXY2.Y + BXY3.Y)};
}

// ---------------------------------------------------------------------------------------------
// Converters

namespace {

// One Bezier segment into S: the points the curve type really uses, its degenerate test on them.
bool SampleBezier(const TM2dEditor& E, const TFPoint& XY1, const TFPoint& CP1, const TFPoint& CP2, const TFPoint& XY2,
                  TBezierCurveType aType, double Step, TSamples& S) {
  const TFPoint V[4] = {XY1, CP1, CP2, XY2};
  int Count;
  bool Degenerate;
  switch (aType) {
    case btQuadratic:  // from XY1 with control CP1 to CP2
      Count = 3;
      Degenerate = M2dQueryer->IsEqual_TFPoint(XY1, CP2);
      break;
    case btLinear:  // from XY1 to CP1
      Count = 2;
      Degenerate = M2dQueryer->IsEqual_TFPoint(XY1, CP1);
      break;
    default:
      Count = 4;
      Degenerate = M2dQueryer->IsEqual_TFPoint(XY1, XY2) && M2dQueryer->IsEqual_TFPoint(XY1, CP1) &&
                   M2dQueryer->IsEqual_TFPoint(XY1, CP2);
      aType = btCubic;
      break;
  }
  return SamplePiece(V, Count, Degenerate, Step, S,
                     [&](double t) { return E.GetBezierCurvePoint(XY1, CP1, CP2, XY2, t, aType); });
}

// One quadratic B-spline piece into S. A piece whose ends meet runs out and back along one line:
// it stands for its start.
bool SampleBSpline(const TM2dEditor& E, const TFPoint& B1, const TFPoint& B2, const TFPoint& B3, double Step,
                   TSamples& S) {
  const TFPoint V[3] = {B1, B2, B3};
  return SamplePiece(V, 3, M2dQueryer->IsEqual_TFPoint(B1, B3), Step, S,
                     [&](double t) { return E.GetBSplinePoint(B1, B2, B3, t); });
}

}  // namespace

LongBool TM2dEditor::Convert_BzCurveToTConstFPoints(const TFPoint& XY1, const TFPoint& CP1, const TFPoint& CP2,
                                                    const TFPoint& XY2, TValueUnit aDataUnit, TFPoint* aPoints,
                                                    int32_t startID, int32_t& aPointNum, const double* pMinSegLength,
                                                    TBezierCurveType aBezierCurveType, bool blSimplifyPoints,
                                                    int32_t aCapacity) const {
  aPointNum = 0;
  if (!ValidOutput(aPoints, startID, aCapacity)) return false;
  TSamples S{{}, std::size_t(aCapacity - startID)};
  const bool Sampled =
      SampleBezier(*this, XY1, CP1, CP2, XY2, aBezierCurveType, StepLength(aDataUnit, pMinSegLength), S);
  if (blSimplifyPoints && !S.Failed) Simplify(S.Pts);
  if (!Put(S, aPoints, startID, aCapacity, aPointNum)) return false;
  return Sampled && aPointNum > 0;
}

LongBool TM2dEditor::Convert_BSplineToTConstFPoints(const TFPoint& BXY1, const TFPoint& BXY2, const TFPoint& BXY3,
                                                    TValueUnit aDataUnit, TFPoint* aPoints, int32_t startID,
                                                    int32_t& aPointNum, const double* pMinSegLength,
                                                    bool blSimplifyPoints, int32_t aCapacity) const {
  aPointNum = 0;
  if (!ValidOutput(aPoints, startID, aCapacity)) return false;
  TSamples S{{}, std::size_t(aCapacity - startID)};
  const bool Sampled = SampleBSpline(*this, BXY1, BXY2, BXY3, StepLength(aDataUnit, pMinSegLength), S);
  if (blSimplifyPoints && !S.Failed) Simplify(S.Pts);
  if (!Put(S, aPoints, startID, aCapacity, aPointNum)) return false;
  return Sampled && aPointNum > 0;
}

LongBool TM2dEditor::Convert_BzCurvesToTConstFPoints(PBzPoint aBzCurvesHead, PBzPoint aBzCurvesTail,
                                                     TValueUnit aDataUnit, TFPoint* aPoints, int32_t startID,
                                                     int32_t& aPointNum, bool aClosedPolygon,
                                                     const double* pMinSegLength, TBezierCurveType aBezierCurveType,
                                                     int32_t aCapacity) const {
  aPointNum = 0;
  if (!aBzCurvesHead || !ValidOutput(aPoints, startID, aCapacity)) return false;
  std::vector<PBzPoint> Nodes;
  ForNodes(aBzCurvesHead, aBzCurvesTail, [&](PBzPoint N) { Nodes.push_back(N); });
  const double Step = StepLength(aDataUnit, pMinSegLength);
  TSamples S{{}, std::size_t(aCapacity - startID)};
  for (std::size_t i = 0; i < Nodes.size() && !S.Failed; ++i) {
    const TBzPoint& B = *Nodes[i];
    // A segment ends where the next one starts; the last one at its own end point.
    const TFPoint& End = i + 1 < Nodes.size() ? Nodes[i + 1]->XY1 : B.XY2;
    SampleBezier(*this, B.XY1, B.CP1, B.CP2, End, aBezierCurveType, Step, S);
  }
  if (aClosedPolygon && !S.Failed && !M2dQueryer->IsEqual_TFPoint(Nodes.back()->XY2, Nodes.front()->XY1) &&
      S.Reserve(1))
    S.Pts.push_back(Nodes.front()->XY1);
  if (!S.Failed) Simplify(S.Pts);
  if (!Put(S, aPoints, startID, aCapacity, aPointNum)) return false;
  return aPointNum > 0;
}

LongBool TM2dEditor::Convert_BSplinesToTConstFPoints(PVecPoint aBSPlinesHead, PVecPoint aBSplinesTail,
                                                     TValueUnit aDataUnit, TFPoint* aPoints, int32_t startID,
                                                     int32_t& aPointNum, bool aClosedPolygon,
                                                     const double* pMinSegLength, int32_t aCapacity) const {
  aPointNum = 0;
  if (!aBSPlinesHead || !ValidOutput(aPoints, startID, aCapacity)) return false;
  TDynFPoints P;
  ForNodes(aBSPlinesHead, aBSplinesTail, [&](PVecPoint N) { P.push_back(N->XY); });
  const std::size_t m = P.size();
  if (m < 3) return false;
  const double Step = StepLength(aDataUnit, pMinSegLength);
  TSamples S{{}, std::size_t(aCapacity - startID)};
  auto M = [&](std::size_t i, std::size_t j) { return Mid(P[i], P[j]); };
  TFPoint Start;
  if (aClosedPolygon) {
    Start = M(0, 1);
    if (S.Reserve(1)) S.Pts.push_back(Start);
    for (std::size_t i = 0; i + 1 < m && !S.Failed; ++i) {
      const TFPoint End = M(i, i + 1);
      SampleBSpline(*this, Start, P[i], End, Step, S);
      Start = End;
    }
    if (!S.Failed) SampleBSpline(*this, Start, P[m - 1], M(m - 1, 0), Step, S);
    if (!S.Failed) SampleBSpline(*this, M(m - 1, 0), P[0], M(0, 1), Step, S);
  } else {
    Start = P[0];
    if (S.Reserve(1)) S.Pts.push_back(Start);
    for (std::size_t i = 0; i + 1 < m && !S.Failed; ++i) {
      const TFPoint End = i + 2 == m ? P[m - 1] : M(i, i + 1);
      SampleBSpline(*this, Start, P[i], End, Step, S);
      Start = End;
    }
  }
  if (!S.Failed) Simplify(S.Pts);
  if (!Put(S, aPoints, startID, aCapacity, aPointNum)) return false;
  return aPointNum > 2;
}

LongBool TM2dEditor::Convert_NurbCurvesToTConstFPoints(PNurbControlPoint aNurbCtrlPtsHead,
                                                       PNurbControlPoint aNurbCtrlPtsTail, TValueUnit aDataUnit,
                                                       TFPoint* aPoints, int32_t startID, int32_t& aPointNum,
                                                       bool aClosedPolygon, bool aSmoothNurbPolygon,
                                                       const double* pMinSegLength, int32_t aDegreeK,
                                                       int32_t aCapacity) const {
  aPointNum = 0;
  if (!aNurbCtrlPtsHead || !ValidOutput(aPoints, startID, aCapacity)) return false;
  TDynFPoints CtrlXY;
  TDynFloats CtrlW;
  ForNodes(aNurbCtrlPtsHead, aNurbCtrlPtsTail, [&](PNurbControlPoint N) {
    CtrlXY.push_back(N->nbCtrlXY);
    CtrlW.push_back(N->nbCtrlWeight);
  });
  const std::size_t m = CtrlXY.size();
  if (m < 3) return false;
  // The control entries.
  TDynFPoints P;
  TDynFloats H;
  if (aClosedPolygon && aSmoothNurbPolygon) {
    const TFPoint Mh = Mid(CtrlXY.front(), CtrlXY.back());
    P.push_back(Mh);
    H.push_back(1);
    P.insert(P.end(), CtrlXY.begin(), CtrlXY.end());
    H.insert(H.end(), CtrlW.begin(), CtrlW.end());
    P.push_back(Mh);
    H.push_back(1);
  } else {
    P = CtrlXY;
    H = CtrlW;
    if (aClosedPolygon) {
      P.push_back(CtrlXY.front());
      H.push_back(CtrlW.front());
    }
  }
  const int64_t MM = int64_t(P.size()), K = aDegreeK;
  if (K < 1 || K > MM) return false;  // the order must fit the control entries
  for (std::size_t i = 0; i < P.size(); ++i)
    if (!Finite(P[i]) || !std::isfinite(H[i])) return false;
  // The open uniform knot vector: K zeros, 1 .. M - K, then M - K + 1 repeated K times.
  const int64_t Deg = K - 1, Spans = MM - K + 1;
  std::vector<double> X(std::size_t(MM + K));
  for (int64_t i = 0; i < MM + K; ++i) X[std::size_t(i)] = double(std::clamp<int64_t>(i - K + 1, 0, Spans));
  const double Step = StepLength(aDataUnit, pMinSegLength);
  TSamples S{{}, std::size_t(aCapacity - startID)};
  std::vector<double> N(static_cast<std::size_t>(K)), Left(N), Right(N);
  // The point at parameter t of knot span J (X[J] <= t <= X[J + 1]): only the K basis functions
  // N[J - Deg .. J] are non-zero there. A sample whose weighted basis sums to 0 has no point.
  auto Sample = [&](int64_t J, double t) {
    N[0] = 1;
    for (int64_t j = 1; j <= Deg; ++j) {
      Left[std::size_t(j)] = t - X[std::size_t(J + 1 - j)];
      Right[std::size_t(j)] = X[std::size_t(J + j)] - t;
      double Saved = 0;
      for (int64_t r = 0; r < j; ++r) {
        const double Den = Right[std::size_t(r + 1)] + Left[std::size_t(j - r)];
        const double Temp = Den != 0 ? N[std::size_t(r)] / Den : 0;
        N[std::size_t(r)] = Saved + Right[std::size_t(r + 1)] * Temp;
        Saved = Left[std::size_t(j - r)] * Temp;
      }
      N[std::size_t(j)] = Saved;
    }
    double Sw = 0, Sx = 0, Sy = 0;
    for (int64_t r = 0; r <= Deg; ++r) {
      const std::size_t i = std::size_t(J - Deg + r);
      const double w = N[std::size_t(r)] * H[i];
      Sw += w;
      Sx += w * P[i].X;
      Sy += w * P[i].Y;
    }
    if (Sw == 0 || !std::isfinite(Sw)) return;
    if (S.Reserve(1)) S.Pts.push_back({Sx / Sw, Sy / Sw});
  };
  // Span by span, each sampled by the length of the control points that shape it.
  for (int64_t s = 0; s < Spans && !S.Failed; ++s) {
    const int64_t J = s + Deg;
    const double n = StepCount(ControlLength(P.data() + (J - Deg), int(K)), Step);
    if (n < 0 || !S.Reserve(n)) {
      S.Failed = true;
      break;
    }
    for (int64_t k = 0; k < int64_t(n); ++k) {
      double t = double(s) + double(k) / n;
      if (double(Spans) - t < EndParamTol) t = double(Spans);
      Sample(J, t);
    }
  }
  if (!S.Failed) Sample(MM - 1, double(Spans));  // the end of the last span
  if (S.Failed) return false;
  TDynFPoints& Pts = S.Pts;
  if (aClosedPolygon && aSmoothNurbPolygon) {
    if (Pts.size() >= 2) Pts[0] = Pts[1];
  } else if (aClosedPolygon) {
    if (!Pts.empty()) Pts[0] = CtrlXY.front();
  } else {
    if ((Pts.empty() || !M2dQueryer->IsEqual_TFPoint(Pts.back(), CtrlXY.back())) && S.Reserve(1))
      Pts.push_back(CtrlXY.back());
    if (!Pts.empty()) Pts[0] = CtrlXY.front();
  }
  if (!S.Failed) Simplify(Pts);
  if (!Put(S, aPoints, startID, aCapacity, aPointNum)) return false;
  return aPointNum > 1;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void StartM2dEdit() { M2dEditor = TM2dEditor::Create(); }

void StopM2dEdit() { FreeAndNil(M2dEditor); }
