// The polygon manager: merging holes into their outer boundary and merging sets of polygons.
#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

bool SamePoint(const TFPoint& A, const TFPoint& B) {
  return std::fabs(A.X - B.X) <= M2dEpsilon && std::fabs(A.Y - B.Y) <= M2dEpsilon;
}

// The closed outline without consecutive repeats; at least two points (a lone point is repeated),
// the last equal to the first.
TDynFPoints BridgeVertices(const TDynFPoints& aClosed) {
  TDynFPoints W;
  W.reserve(aClosed.size() + 1);
  for (const TFPoint& P : aClosed)
    if (W.empty() || !SamePoint(P, W.back())) W.push_back(P);
  if (W.size() == 1 || !SamePoint(W.front(), W.back())) W.push_back(W.front());
  return W;
}

// The leftward bridge from the hole's top-left vertex Inn[0] to the nearest outer edge.
bool MergeHorizon(const TDynFPoints& Out, const TDynFPoints& Inn, double aGap, TDynFPoints& aTarget) {
  const TFPoint V = Inn[0];
  double Left = Out[0].X;
  for (const TFPoint& P : Out) Left = std::min(Left, P.X);
  std::size_t k = 0;
  TFPoint B{};
  double Best = -1;
  for (std::size_t e = 0; e + 1 < Out.size(); ++e) {
    const TFPoint& S = Out[e];
    const TFPoint& E = Out[e + 1];
    if (std::min(S.X, E.X) > V.X + M2dEpsilon) continue;  // wholly to the right of V
    if (V.Y < std::min(S.Y, E.Y) - M2dEpsilon || V.Y > std::max(S.Y, E.Y) + M2dEpsilon) continue;
    double xc, yc;
    TLineIntersectionMode Mode = lNoIntersection;
    if (!M2dQueryer->Intersected_Line(V.X, V.Y, Left, V.Y, S.X, S.Y, E.X, E.Y, xc, yc, &Mode, 1e-8)) continue;
    const double D = std::hypot(xc - V.X, yc - V.Y);
    if (Best < 0 || D < Best) {
      Best = D;
      k = e;
      B = {xc, yc};
    }
  }
  if (Best < 0) return false;
  aTarget.clear();
  aTarget.reserve(Out.size() + Inn.size() + 4);
  aTarget.insert(aTarget.end(), Out.begin(), Out.begin() + std::ptrdiff_t(k + 1));
  aTarget.push_back(B);
  aTarget.push_back(V);
  for (std::size_t i = Inn.size() - 2; i >= 1; --i) aTarget.push_back(Inn[i]);  // the hole clockwise
  aTarget.push_back({V.X, V.Y - aGap});
  aTarget.push_back({B.X, B.Y - aGap});
  aTarget.insert(aTarget.end(), Out.begin() + std::ptrdiff_t(k + 1), Out.end());
  return true;
}

// The bridge between the nearest pair of hole vertex and outer edge.
bool MergeNear(const TDynFPoints& Out, const TDynFPoints& Inn, double aGap, TDynFPoints& aTarget) {
  std::size_t e = 0, v = 0;
  TFPoint T{};
  double Best = -1;
  for (std::size_t i = 0; i + 1 < Out.size(); ++i) {
    const TFPoint& S = Out[i];
    const TFPoint& E = Out[i + 1];
    for (std::size_t j = 0; j + 1 < Inn.size(); ++j) {
      TFPoint Touch;
      const double D = M2dManager->DistanceL2P(S.X, S.Y, E.X, E.Y, Inn[j].X, Inn[j].Y, &Touch);
      if (Best < 0 || D < Best) {
        Best = D;
        e = i;
        v = j;
        T = Touch;
      }
    }
  }
  if (Best < 0) return false;
  TFPoint V = Inn[v];
  const double h = aGap / 2;
  TFPoint V1 = M2dManager->LineSidePoint0(T, V, h, V);
  const TFPoint T1 = M2dManager->LineSidePoint0(T, V, h, T);
  if (aGap != 0) {
    // A slit so narrow that its two sides still meet: the way in and the way back cross over.
    double xc, yc;
    if (M2dQueryer->Intersected_Line(T.X, T.Y, V.X, V.Y, V1.X, V1.Y, T1.X, T1.Y, xc, yc, nullptr, 1e-8))
      std::swap(V, V1);
  }
  aTarget.clear();
  aTarget.reserve(Out.size() + Inn.size() + 4);
  aTarget.insert(aTarget.end(), Out.begin(), Out.begin() + std::ptrdiff_t(e + 1));
  if (aGap != 0 || !SamePoint(T, Out[e])) aTarget.push_back(T);
  aTarget.push_back(V);
  for (std::size_t i = v; i-- > 0;) aTarget.push_back(Inn[i]);                    // v - 1 .. 0
  for (std::size_t i = Inn.size() - 2; i > v; --i) aTarget.push_back(Inn[i]);    // last .. v + 1
  aTarget.push_back(V1);
  aTarget.push_back(T1);
  const std::size_t From = SamePoint(T, Out[e + 1]) ? e + 2 : e + 1;
  if (From < Out.size()) aTarget.insert(aTarget.end(), Out.begin() + std::ptrdiff_t(From), Out.end());
  return true;
}

}  // namespace

bool TM2dPolygonManager::MergeOutInnPolygon(TDynFPoints& OutPolygon, TDynFPoints& InnPolygon,
                                            TDynFPoints& tarPolygon) const {
  // The target may be one of the polygons: it is then only written on success.
  const bool TargetIsInput = &tarPolygon == &OutPolygon || &tarPolygon == &InnPolygon;
  if (!TargetIsInput) tarPolygon.clear();
  if (OutPolygon.empty() || InnPolygon.empty()) return false;
  TFRect Ext;
  OrientatePolygon(OutPolygon, oCCW);
  ReSequencePolygonFromTopLeft(OutPolygon, Ext);
  OrientatePolygon(InnPolygon, oCCW);
  ReSequencePolygonFromTopLeft(InnPolygon, Ext);
  const TDynFPoints* Outer = &OutPolygon;
  const TDynFPoints* Inner = &InnPolygon;
  if (!IsPtInPolygon(InnPolygon.front(), OutPolygon)) {
    if (!IsPtInPolygon(OutPolygon.front(), InnPolygon)) return false;
    std::swap(Outer, Inner);
  }
  const TDynFPoints Out = BridgeVertices(*Outer), Inn = BridgeVertices(*Inner);
  TDynFPoints Merged;
  const bool Done = FPolygonMergeType == mgNear ? MergeNear(Out, Inn, FPolygonMergeGap, Merged)
                                                : MergeHorizon(Out, Inn, FPolygonMergeGap, Merged);
  if (Done) tarPolygon = std::move(Merged);
  return Done;
}
