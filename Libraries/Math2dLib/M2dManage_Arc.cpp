// The geometry manager's arc services that flatten arcs through the shape decoder: line-and-arc
// lists into point lists, clipping an arc to a rectangle and the distance from a point to an arc.
#include "Math2dLib/M2dManage.h"

#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dShapeDecode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Distance left in aDist whenever DistanceP2Arc returns false.
constexpr double NoDistance = 2147483647.0;

// Both axes must agree within M2dEpsilon. Clip_Arc uses this to tell which end of a clipped
// segment is the new boundary point.
bool SamePoint(const TFPoint& A, const TFPoint& B) {
  return std::fabs(A.X - B.X) <= M2dEpsilon && std::fabs(A.Y - B.Y) <= M2dEpsilon;
}

// The arc's vertices, flattened by the shape decoder.
std::vector<TFPoint> FlattenArc(const TFPoint& S, const TFPoint& E, const TFPoint& C, TRotateOrient aOrient,
                                double* pArcSegLength = nullptr) {
  // The decoder's list holds heap points. They are copied into Out by value and the list is then
  // cleared with ownership, so the caller gets plain values.
  TList Pts;
  M2dShapeDecoder->ArcToPolyLine_TFPointList(C, S, E, aOrient, &Pts, pArcSegLength);
  std::vector<TFPoint> Out;
  Out.reserve(std::size_t(Pts.Count()));
  for (int32_t i = 0; i < Pts.Count(); ++i) Out.push_back(*static_cast<TFPoint*>(Pts.Items(i)));
  M2dManager->Clear_TFPointList(&Pts, true);
  return Out;
}

}  // namespace

void TM2dManager::Convert_TFLineArcList_To_TFPointList(const TList* aLnArcLst, TList* aPtLst,
                                                       double* pArcSegLength) const {
  if (!aPtLst) return;
  // The output is cleared before the input is checked, so a null input leaves an empty list.
  Clear_TFPointList(aPtLst, true);
  if (!aLnArcLst) return;
  for (int32_t i = 0; i < aLnArcLst->Count(); ++i) {
    auto LA = static_cast<const TFLineArc*>(aLnArcLst->Items(i));
    if (!LA) continue;
    if (LA->laType == laPts) {
      // A line entry adds at most three points, even if laPtNum is larger.
      for (int32_t k = 0; k < std::min<int32_t>(LA->laPtNum, 3); ++k) aPtLst->Add(new TFPoint(LA->laPoints[k]));
    } else {
      // Each arc gets the same pArcSegLength.
      for (const TFPoint& P : FlattenArc(LA->laArcSXY, LA->laArcEXY, LA->laArcCXY, LA->laArcOrient, pArcSegLength))
        aPtLst->Add(new TFPoint(P));
    }
  }
}

void TM2dManager::Convert_TFLineArcListList_To_TFPointListList(const TList* aLnArcLsts, TList* aPtLsts) const {
  if (!aPtLsts) return;
  Clear_TFPointListList(aPtLsts, true);
  if (!aLnArcLsts) return;
  for (int32_t i = 0; i < aLnArcLsts->Count(); ++i) {
    // An inner list is added even for a null source entry, so the output has one list per input
    // entry.
    auto Inner = new TList;
    Convert_TFLineArcList_To_TFPointList(static_cast<const TList*>(aLnArcLsts->Items(i)), Inner);
    aPtLsts->Add(Inner);
  }
}

bool TM2dManager::Clip_Arc(const TFPoint& arcSXY, const TFPoint& arcEXY, const TFPoint& arcCXY,
                           TRotateOrient arcOrnt, const TFRect& clipRect, TList* arcLst) const {
  if (!arcLst) return false;
  Clear_TArcList(arcLst);
  std::vector<TFPoint> Pts;
  {
    // The block ends the guard's lifetime right after flattening.
    const detail::TCurveSegmentLengthGuard Guard(1.0);
    Pts = FlattenArc(arcSXY, arcEXY, arcCXY, arcOrnt);
  }
  auto AddArc = [&](const TFPoint& S, const TFPoint& E) { arcLst->Add(new TArc{arcCXY, S, E, arcOrnt}); };
  // Open marks a run of inside vertices in progress. OpenedAtStart records whether that run began
  // at vertex 0, for the whole-circle case below.
  bool Open = false, OpenedAtStart = false;
  TFPoint First{}, Last{};
  for (std::size_t i = 0; i < Pts.size(); ++i) {
    const TFPoint& P = Pts[i];
    if (M2dQueryer->InSideTFRect(P, clipRect)) {
      if (!Open) {
        Open = true;
        OpenedAtStart = i == 0;
        First = P;
        TFPoint cs, ce;
        // The run's start is pulled back to where the chord enters the rectangle. For example,
        // with previous vertex (-1,0), P (1,0) and a left edge at 0, First becomes (0,0).
        if (i > 0 && Clip_Line(Pts[i - 1], P, clipRect, cs, ce)) First = SamePoint(cs, P) ? ce : cs;
      }
      Last = P;
    } else if (Open) {
      Open = false;
      TFPoint End = Last, cs, ce;
      // The run ends where the chord leaves the rectangle, not at the last inside vertex.
      if (Clip_Line(Last, P, clipRect, cs, ce)) End = SamePoint(cs, Last) ? ce : cs;
      AddArc(First, End);
    }
  }
  // A run still open ends at the arc's last vertex. If it shrank to a single point it is dropped,
  // unless it is a closed arc lying wholly inside.
  if (Open) {
    if (!SamePoint(First, Last))
      AddArc(First, Last);
    else if (OpenedAtStart && SamePoint(arcSXY, arcEXY) && Pts.size() > 1)
      AddArc(arcSXY, arcEXY);  // a whole circle inside: itself, from its start back to its start
  }
  return arcLst->Count() > 0;
}

bool TM2dManager::DistanceP2Arc(double aX, double aY, const TArc& arc, double& aDist, TFPoint* pAtXY) const {
  aDist = NoDistance;
  // One slot of the shared buffer is held back. Fewer than two usable slots cannot hold a chord.
  const int32_t Room = int32_t(std::min<std::size_t>(M2dTempFPoints.size(), M2dTempFPointCount)) - 1;
  if (Room < 2) return false;
  int32_t n = 0;
  M2dShapeDecoder->ArcToPolyLine01(arc.arcCXY, arc.arcSXY, arc.arcEXY, arc.arcOrient, M2dTempFPoints.data(), n,
                                   nullptr, Room);
  // No vertices leaves aDist at NoDistance.
  if (n <= 0) return false;
  const TFPoint* P = M2dTempFPoints.data();
  const TFPoint A{aX, aY};
  double Best = -1;
  TFPoint BestAt = P[0];
  // A single vertex is measured as a zero-length segment, with BestAt staying at that vertex.
  if (n == 1) Best = DistanceSquare_L2P(P[0], P[0], A);
  for (int32_t i = 0; i + 1 < n; ++i) {
    TFPoint Touch;
    // Squared distances are compared across every chord. Touch is the nearest point on that chord.
    const double D = DistanceSquare_L2P0(P[i], P[i + 1], A, Touch);
    if (Best < 0 || D < Best) {
      Best = D;
      BestAt = Touch;
    }
  }
  // The square root is taken only once, at the end.
  aDist = Best > 0 ? std::sqrt(Best) : 0;
  if (pAtXY) *pAtXY = BestAt;
  return true;
}
