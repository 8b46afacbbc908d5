/*
 * Turns circles and arcs into runs of points and writes them to a caller's array from a start
 * index or into a TList of heap points. CircleCore picks an angular step through AngularStep,
 * builds one quarter turn, mirrors it into four, reverses it for clockwise, and turns it to begin
 * at a given point. ArcCore steps from the start around the centre until the sweep is reached and
 * then appends the exact end; equal ends fall back to the full circle. The array wrappers check
 * the start index against the capacity, build into a temporary vector, and copy with PutPoints.
 * The shared instance exists between StartM2dShapeDecode and StopM2dShapeDecode.
 */
#include "Math2dLib/M2dShapeDecode.h"

#include "Math2dLib/M2dEdit.h"
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// Null until StartM2dShapeDecode; the queryer calls through it to decode arcs.
TM2dShapeDecoder* M2dShapeDecoder = nullptr;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;

bool Finite(const TFPoint& P) { return std::isfinite(P.X) && std::isfinite(P.Y); }

// A per-axis box test, not a Euclidean distance.
bool SamePoint(const TFPoint& A, const TFPoint& B, double Tol = 1e-8) {
  return std::fabs(A.X - B.X) <= Tol && std::fabs(A.Y - B.Y) <= Tol;
}

// Copies Pts into the caller's array from startID; aPointNum = the count.
void PutPoints(const TDynFPoints& Pts, TFPoint* aOut, int32_t startID, int32_t& aPointNum) {
  // No bound is checked here; callers must leave room for Pts.size() points from startID. An empty
  // run still sets aPointNum to 0.
  if (!Pts.empty()) std::memcpy(aOut + startID, Pts.data(), Pts.size() * sizeof(TFPoint));
  aPointNum = int32_t(Pts.size());
}

// Replaces the list's points (freed) by heap copies of Pts.
void PutPoints(const TDynFPoints& Pts, TList* aPtLst) {
  // The list owns the new points; its readers free them with Clear_TFPointList(…, true).
  M2dManager->Clear_TFPointList(aPtLst, true);
  aPtLst->SetCapacity(int32_t(Pts.size()));
  for (const TFPoint& P : Pts) aPtLst->Add(new TFPoint(P));
}

}  // namespace

void TM2dShapeDecoder::Init() {
  TAbstractM2dShapeDecoder::Init();
  SetUnitFileName(u"M2dShapeDecode");
  FMinCircleSegmentCount = 8;
  FDataUnit = uInch;
}

double TM2dShapeDecoder::MinCircleSegmentHeightMil() const { return M2dMinCurveSegmentLengthMil; }

// NaN is ignored. The clamps end in the range [0.5, 5]: 0.1 becomes 0.5 and 7 becomes 5.
void TM2dShapeDecoder::SetMinCircleSegmentHeightMil(double aValue) {
  if (std::isnan(aValue)) return;
  if (aValue < 1e-6) aValue = 1e-6;
  if (aValue >= 5) aValue = 5;
  if (aValue < 0.5) aValue = 0.5;
  // The curve evaluator owns the setting; it is handed the clamped value.
  if (M2dEditor)
    M2dEditor->SetMinCurveSegmentLengthMil(aValue);
  else
    M2dMinCurveSegmentLengthMil = aValue;
}

// A given positive step is capped at 2π/N. Otherwise, for a radius above the height h, the step is
// atan(h / √(h(R − h))). For example, h = 1 and R = 101 give √100 = 10 and atan(0.1) ≈ 0.0997 rad,
// about 63 steps a turn. A step below aMinStep is raised to it. FArcHalfSegMinMil is updated as a
// side effect.
double TM2dShapeDecoder::AngularStep(double aRad, const double* pDTheta, double aMinStep) {
  const double h = M2dCircleSegmentHeight;
  // A non-positive minimum segment count falls back to 3.
  const int32_t N = FMinCircleSegmentCount > 0 ? FMinCircleSegmentCount : 3;
  const double MinCount = TwoPi / N;
  double dTheta;
  if (pDTheta && *pDTheta > 0) {  // a step of 0, below 0 or NaN would never advance: the chord rule instead
    dTheta = std::min(*pDTheta, MinCount);
  } else if (aRad > h) {
    FArcHalfSegMinMil = std::sqrt(h * (aRad - h));
    dTheta = std::atan(h / FArcHalfSegMinMil);
  } else {
    dTheta = MinCount;
  }
  if (!(std::round(TwoPi / dTheta) >= N)) dTheta = MinCount;  // also for a step of 0 or NaN
  if (dTheta < aMinStep) dTheta = aMinStep;
  if (!std::isfinite(dTheta) || dTheta <= 0) return 0;
  return dTheta;
}

void TM2dShapeDecoder::CircleCore(double aCX, double aCY, double aRad, const TFPoint* pStartXY,
                                  TRotateOrient aOrient, int32_t aRoom, TDynFPoints& Out) {
  // Invalid input leaves Out untouched.
  if (!(aRad > 0) || !std::isfinite(aRad) || !std::isfinite(aCX) || !std::isfinite(aCY)) return;
  if (pStartXY && !Finite(*pStartXY)) return;
  // The first-quadrant run holds at most QMax points, so that the four of them fit the room; the
  // step is widened to keep the whole quadrant within that.
  const int32_t QMax = aRoom / 4;
  // QMax = aRoom / 4. A room of 64 gives 16 points a quadrant and a minimum step of (π/2)/16; a
  // room under 8 produces nothing.
  if (QMax < 2) return;
  const double dTheta = AngularStep(aRad, nullptr, (Pi / 2) / QMax);
  if (dTheta <= 0) return;
  TDynFPoints Q;
  Q.push_back({aCX + aRad, aCY});
  const int64_t KMax = int64_t(std::ceil((Pi / 2) / dTheta)) + 1;  // an integer counter ends every loop
  for (int64_t k = 1; k <= KMax && int32_t(Q.size()) < QMax; ++k) {
    const double a = double(k) * dTheta;
    const TFPoint P{aCX + aRad * std::cos(a), aCY + aRad * std::sin(a)};
    // The run stops once a point no longer lies right of the centre, meaning the quarter turn is
    // done.
    if (!(P.X > aCX)) break;
    if (SamePoint(P, Q.back())) continue;
    Q.push_back(P);
  }
  // Quadrant mirroring: Q, Q reversed mirrored in x, Q mirrored in both, Q reversed mirrored in y.
  const std::size_t n = Q.size(), Base = Out.size();
  Out.reserve(Base + 4 * n);
  for (std::size_t i = 0; i < n; ++i) Out.push_back(Q[i]);
  for (std::size_t i = n; i-- > 0;) Out.push_back({2 * aCX - Q[i].X, Q[i].Y});
  for (std::size_t i = 0; i < n; ++i) Out.push_back({2 * aCX - Q[i].X, 2 * aCY - Q[i].Y});
  for (std::size_t i = n; i-- > 0;) Out.push_back({Q[i].X, 2 * aCY - Q[i].Y});
  // Only the appended part is reversed. Both orders begin at (cx + R, cy), so turning by the
  // start's angle below makes the run begin at pStartXY.
  if (aOrient == oCW) std::reverse(Out.begin() + std::ptrdiff_t(Base), Out.end());
  if (pStartXY) {
    const double Angle = M2dManager->VectorAngle_Radian(TFPoint{aCX, aCY}, *pStartXY);
    if (Angle != 0) {
      const double C = std::cos(Angle), S = std::sin(Angle);
      for (std::size_t i = Base; i < Out.size(); ++i) Out[i] = M2dManager->RotateXY(aCX, aCY, Out[i].X, Out[i].Y, C, S);
    }
  }
}

void TM2dShapeDecoder::CircleToPolygon(double aCX, double aCY, double aRad, TFPoint* aPolygon, int32_t& aPointNum,
                                       int32_t startID, const TFPoint* pStartXY, TRotateOrient aOrient,
                                       int32_t aCapacity) {
  aPointNum = 0;
  // A null array or a startID outside [0, aCapacity) yields 0 points. The room passed on is
  // aCapacity − startID.
  if (!aPolygon || startID < 0 || startID >= aCapacity) return;
  TDynFPoints Pts;
  CircleCore(aCX, aCY, aRad, pStartXY, aOrient, aCapacity - startID, Pts);
  PutPoints(Pts, aPolygon, startID, aPointNum);
}

void TM2dShapeDecoder::CircleToPolygon_TFPointList(double aCX, double aCY, double aRad, TList* aPtLst,
                                                   const TFPoint* pStartXY, TRotateOrient aOrient) {
  if (!aPtLst) return;
  TDynFPoints Pts;
  CircleCore(aCX, aCY, aRad, pStartXY, aOrient, M2dTempFPointCount, Pts);
  PutPoints(Pts, aPtLst);
}

void TM2dShapeDecoder::ArcCore(const TFPoint& C, const TFPoint& S, const TFPoint& E, TRotateOrient aOrient,
                               double* pArcSegLength, double aFullCircleTol, const TFPoint* pBefore, int32_t aRoom,
                               TDynFPoints& Out) {
  if (!Finite(C) || !Finite(S) || !Finite(E)) return;
  const double R = M2dQueryer->Distance(S, C);
  if (!std::isfinite(R) || M2dQueryer->IsEqual_Float(R, 0)) return;
  // A start equal to the end, within aFullCircleTol, is a full circle beginning at S.
  if (SamePoint(S, E, aFullCircleTol)) {
    CircleCore(C.X, C.Y, R, &S, aOrient, aRoom, Out);
    return;
  }
  // The start and the end need two slots at least.
  if (aRoom < 2) return;
  const std::size_t Base = Out.size();
  const double h = M2dCircleSegmentHeight;
  const TFPoint U = M2dManager->VectorSub(S, C), V = M2dManager->VectorSub(E, C);
  // A chord shorter than the segment height with a sweep under 180° is drawn as the bare chord.
  if (h > M2dQueryer->Distance(S, E) && M2dManager->VectorsAngle_Degree_ByOrient(U, V, aOrient) < 180) {
    Out.push_back(S);
    Out.push_back(E);
    return;
  }
  double Sweep = M2dManager->VectorsAngle_Radian_ByOrient(U, V, aOrient);
  // A zero sweep between distinct ends is taken as a whole turn, and a negative CCW sweep is
  // wrapped to positive.
  if (Sweep == 0) Sweep = TwoPi;
  if (aOrient == oCCW && Sweep < 0) Sweep += TwoPi;
  // At most aRoom - 1 turned points and the end: the step is widened to keep within that.
  const double dTheta = AngularStep(R, nullptr, std::fabs(Sweep) / (aRoom - 1));
  if (pArcSegLength) *pArcSegLength = R > h ? std::sqrt(h * (R - h)) : 0;
  if (dTheta <= 0) return;
  // Clockwise arcs step by negative angles.
  const double Step = aOrient == oCCW ? dTheta : -dTheta;
  const int64_t KMax = int64_t(std::ceil(std::fabs(Sweep) / dTheta)) + 1;
  for (int64_t k = 0; k <= KMax && int32_t(Out.size() - Base) < aRoom - 1; ++k) {
    const double a = double(k) * Step;
    // Stepping stops before the sweep is reached; the exact end is appended after the loop.
    if (!(std::fabs(a) < std::fabs(Sweep))) break;
    const TFPoint P = TurnPoint(C, S, a);
    // The first point is compared with pBefore, the caller's point just before startID, so joined
    // runs do not repeat a shared point.
    const TFPoint* Prev = Out.empty() ? pBefore : &Out.back();
    if (Prev && SamePoint(P, *Prev)) continue;
    Out.push_back(P);
  }
  Out.push_back(E);
}

void TM2dShapeDecoder::ArcToPolyLine01(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                                       TRotateOrient arcOrient, TFPoint* Lines, int32_t& aPointNum,
                                       double* pArcSegLength, int32_t aCapacity) {
  ArcToPolyLine02(arcCenter, arcStart, arcEnd, arcOrient, Lines, 0, aPointNum, pArcSegLength, aCapacity);
}

void TM2dShapeDecoder::ArcToPolyLine02(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                                       TRotateOrient arcOrient, TFPoint* Lines, int32_t startID, int32_t& aPointNum,
                                       double* pArcSegLength, int32_t aCapacity) {
  aPointNum = 0;
  if (!Lines || startID < 0 || startID >= aCapacity) return;
  TDynFPoints Pts;
  // Arrays use a full-circle tolerance of 1e-8 and pass the entry just before startID as the
  // previous point.
  ArcCore(arcCenter, arcStart, arcEnd, arcOrient, pArcSegLength, 1e-8, startID > 0 ? &Lines[startID - 1] : nullptr,
          aCapacity - startID, Pts);
  PutPoints(Pts, Lines, startID, aPointNum);
}

void TM2dShapeDecoder::ArcToPolyLine_TFPointList(const TFPoint& arcCenter, const TFPoint& arcStart,
                                                 const TFPoint& arcEnd, TRotateOrient arcOrient, TList* aPtLst,
                                                 double* pArcSegLength) {
  if (!aPtLst) return;
  TDynFPoints Pts;
  // Lists use a full-circle tolerance of 1e-7 and have no previous point.
  ArcCore(arcCenter, arcStart, arcEnd, arcOrient, pArcSegLength, 1e-7, nullptr, M2dTempFPointCount, Pts);
  PutPoints(Pts, aPtLst);
}

// Positive angles turn counter-clockwise about C in a y-up frame.
TFPoint TM2dShapeDecoder::TurnPoint(const TFPoint& C, const TFPoint& P, double aRadian) {
  const double Cos = std::cos(aRadian), Sin = std::sin(aRadian);
  const double dx = P.X - C.X, dy = P.Y - C.Y;
  return {C.X + dx * Cos - dy * Sin, C.Y + dx * Sin + dy * Cos};
}

int32_t TM2dShapeDecoder::Room(const TFPoint* aPolygon, int32_t startID, int32_t aCapacity) {
  if (!aPolygon || startID < 0 || startID >= aCapacity) return 0;
  return aCapacity - startID;
}

void TM2dShapeDecoder::Emit(const TDynFPoints& Pts, TFPoint* aPolygon, int32_t startID, int32_t aRoom,
                            int32_t& aPointNum) {
  aPointNum = 0;
  // All or nothing: a run larger than the room writes no points.
  if (!aPolygon || startID < 0 || aRoom <= 0 || Pts.size() > std::size_t(aRoom)) return;
  PutPoints(Pts, aPolygon, startID, aPointNum);
}

// The first build gets the whole room. If it yields more points than that, it is rebuilt with
// aShare, and that second result is appended whatever its size. Negative sizes are treated as 0.
void TM2dShapeDecoder::BuildFitting(int32_t aRoom, int32_t aShare,
                                    const std::function<void(int32_t, TDynFPoints&)>& Build, TDynFPoints& Out) {
  TDynFPoints Pts;
  Build(aRoom, Pts);
  if (Pts.size() > std::size_t(std::max(aRoom, 0))) {
    Pts.clear();
    Build(std::max(aShare, 0), Pts);
  }
  Out.insert(Out.end(), Pts.begin(), Pts.end());
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void StartM2dShapeDecode() { M2dShapeDecoder = TM2dShapeDecoder::Create(); }

// Frees the instance and leaves the pointer null, so StartM2dShapeDecode can run again.
void StopM2dShapeDecode() { FreeAndNil(M2dShapeDecoder); }
