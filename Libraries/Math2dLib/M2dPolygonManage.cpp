#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dUnitSwitch.h"
#include "Runtime/SysExcept.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

TM2dPolygonManager* M2dPolygonManager = nullptr;

namespace {

bool SamePoint(const TFPoint& A, const TFPoint& B) {
  return std::fabs(A.X - B.X) <= M2dEpsilon && std::fabs(A.Y - B.Y) <= M2dEpsilon;
}

// Twice the signed area of n points read through Get(i). Each vertex is taken relative to the
// first, which keeps the products small for polygons far from the origin; the closing edge is
// implied (a repeated closing vertex adds nothing).
template <class GetFn>
double ShoelaceTwice(std::size_t n, GetFn Get) {
  const TFPoint O = Get(0);
  double S0 = 0, S1 = 0;  // two running sums let the loop overlap its additions
  TFPoint Prev{0, 0};
  std::size_t i = 1;
  for (; i + 1 < n; i += 2) {
    const TFPoint A = Get(i), B = Get(i + 1);
    const double ax = A.X - O.X, ay = A.Y - O.Y, bx = B.X - O.X, by = B.Y - O.Y;
    S0 += Prev.X * ay - Prev.Y * ax;
    S1 += ax * by - ay * bx;
    Prev = {bx, by};
  }
  for (; i < n; ++i) {
    const TFPoint A = Get(i);
    const double ax = A.X - O.X, ay = A.Y - O.Y;
    S0 += Prev.X * ay - Prev.Y * ax;
    Prev = {ax, ay};
  }
  return S0 + S1;  // the edges into and out of the first vertex contribute 0 in these coordinates
}

TRotateOrient OrientOf(double S2) { return S2 < 0 ? oCW : oCCW; }

double ShoelaceOfArray(const TFPoint* P, std::size_t n) {
  return ShoelaceTwice(n, [P](std::size_t i) { return P[i]; });
}

TDynFPoints PointsOfIntList(const TList* aList) {
  TDynFPoints Pts;
  if (!aList) return Pts;
  Pts.reserve(std::size_t(aList->Count()));
  for (int32_t i = 0; i < aList->Count(); ++i)
    if (auto P = static_cast<const TPoint*>(aList->Items(i))) Pts.push_back({double(P->X), double(P->Y)});
  return Pts;
}

// The crossing-number test over n points read through Get(i), edges from i - 1 (the last for
// i = 0) to i, half-open in y.
template <class GetFn>
bool CrossingParity(double x, double y, std::size_t n, GetFn Get) {
  if (n == 0) return false;
  bool Inside = false;
  TFPoint J = Get(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const TFPoint I = Get(i);
    if ((I.Y > y) != (J.Y > y)) {
      const double Xc = I.X + (J.X - I.X) * (y - I.Y) / (J.Y - I.Y);
      if (x < Xc) Inside = !Inside;
    }
    J = I;
  }
  return Inside;
}

// The hot form on contiguous points: the same test, the division replaced by a comparison of
// cross-multiplied values with the sign of the edge's height, so no edge costs a division.
bool CrossingParityArray(double x, double y, const TFPoint* P, std::size_t n) {
  if (n == 0) return false;
  bool Inside = false;
  double jx = P[n - 1].X, jy = P[n - 1].Y;
  for (std::size_t i = 0; i < n; ++i) {
    const double ix = P[i].X, iy = P[i].Y;
    if ((iy > y) != (jy > y)) {
      // x < ix + (jx - ix)(y - iy)/(jy - iy)  <=>  (x - ix)(jy - iy) < (jx - ix)(y - iy), the
      // inequality turned when jy - iy is negative.
      const double L = (x - ix) * (jy - iy), R = (jx - ix) * (y - iy);
      if ((jy > iy) ? (L < R) : (L > R)) Inside = !Inside;
    }
    jx = ix;
    jy = iy;
  }
  return Inside;
}

struct TBox {
  double MinX, MinY, MaxX, MaxY;
  bool Meets(const TBox& B) const { return MinX <= B.MaxX && B.MinX <= MaxX && MinY <= B.MaxY && B.MinY <= MaxY; }
};

TBox EdgeBox(const TFPoint& A, const TFPoint& B) {
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

// The polygon with its closing vertex appended when it is open (the operations that need it closed
// work on such a copy and leave the caller's points alone).
TDynFPoints ClosedCopy(const TFPoint* P, std::size_t n) {
  TDynFPoints C(P, P + n);
  if (n > 0 && !SamePoint(C.front(), C.back())) C.push_back(C.front());
  return C;
}

bool SelfIntersected(const TDynFPoints& C, int32_t* pId1, int32_t* pId2, int32_t* pId3, int32_t* pId4,
                     TFPoint* pIntersectPt, TDynDynFPoints* pSplitPolygons) {
  const int32_t nEdges = int32_t(C.size()) - 1;
  if (nEdges < 3) return false;
  std::vector<TBox> Boxes(static_cast<std::size_t>(nEdges));
  for (int32_t e = 0; e < nEdges; ++e) Boxes[std::size_t(e)] = EdgeBox(C[std::size_t(e)], C[std::size_t(e) + 1]);
  // The answer is the first pair in the order "edge i upwards, edge j from the last downwards".
  // Rather than trying every pair in that order, a sweep over the edges' x extents finds the pairs
  // whose extents meet, and of those that cross the first in that order is kept.
  std::vector<int32_t> Order(static_cast<std::size_t>(nEdges));
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(),
            [&Boxes](int32_t a, int32_t b) { return Boxes[std::size_t(a)].MinX < Boxes[std::size_t(b)].MinX; });
  int32_t BestI = nEdges, BestJ = -1;
  TFPoint BestX{};
  std::vector<int32_t> Active;
  for (const int32_t e : Order) {
    const TBox& Be = Boxes[std::size_t(e)];
    std::erase_if(Active, [&](int32_t a) { return Boxes[std::size_t(a)].MaxX < Be.MinX; });
    for (const int32_t a : Active) {
      const int32_t i = std::min(a, e), j = std::max(a, e);
      if (j < i + 2 || (i == 0 && j == nEdges - 1)) continue;  // neighbours share a vertex
      if (i > BestI || (i == BestI && j <= BestJ)) continue;    // cannot come first
      if (!Boxes[std::size_t(a)].Meets(Be)) continue;
      const TFPoint& A = C[std::size_t(i)];
      const TFPoint& B = C[std::size_t(i) + 1];
      const TFPoint& D = C[std::size_t(j)];
      const TFPoint& E = C[std::size_t(j) + 1];
      double xc, yc;
      TLineIntersectionMode Mode = lNoIntersection;
      if (!M2dQueryer->Intersected_Line(A.X, A.Y, B.X, B.Y, D.X, D.Y, E.X, E.Y, xc, yc, &Mode, 1e-8) ||
          Mode != lIntersection || !std::isfinite(xc) || !std::isfinite(yc))
        continue;
      BestI = i;
      BestJ = j;
      BestX = {xc, yc};
    }
    Active.push_back(e);
  }
  if (BestJ < 0) return false;
  const int32_t i = BestI, j = BestJ;
  if (pId1) *pId1 = i;
  if (pId2) *pId2 = i + 1;
  if (pId3) *pId3 = j;
  if (pId4) *pId4 = j + 1;
  if (pIntersectPt) *pIntersectPt = BestX;
  if (pSplitPolygons) {
    pSplitPolygons->clear();
    TDynFPoints L1{BestX}, L2{BestX};
    for (int32_t k = i + 1; k <= j; ++k) L1.push_back(C[std::size_t(k)]);
    for (int32_t k = j + 1; k <= nEdges; ++k) L2.push_back(C[std::size_t(k)]);
    for (int32_t k = 1; k <= i; ++k) L2.push_back(C[std::size_t(k)]);
    pSplitPolygons->push_back(std::move(L1));
    pSplitPolygons->push_back(std::move(L2));
  }
  return true;
}

bool LineCross(double xs, double ys, double xe, double ye, const TFPoint* P, std::size_t n,
               TLineIntersectionModes aValidModes) {
  if (n < 2) return false;
  const bool Closed = SamePoint(P[0], P[n - 1]);
  const std::size_t nEdges = Closed ? n - 1 : n;
  const TBox Seg = EdgeBox({xs, ys}, {xe, ye});
  for (std::size_t e = 0; e < nEdges; ++e) {
    const TFPoint& A = P[e];
    const TFPoint& B = P[(e + 1) % n];
    const TBox Eb{std::min(A.X, B.X) - 1e-8, std::min(A.Y, B.Y) - 1e-8, std::max(A.X, B.X) + 1e-8,
                  std::max(A.Y, B.Y) + 1e-8};
    if (!Seg.Meets(Eb)) continue;
    double xc, yc;
    TLineIntersectionMode Mode = lNoIntersection;
    if (M2dQueryer->Intersected_Line(xs, ys, xe, ye, A.X, A.Y, B.X, B.Y, xc, yc, &Mode, 1e-8) &&
        aValidModes.Contains(Mode))
      return true;
  }
  return false;
}

// Drops the points that lie well inside the octagon of the extreme points in the eight directions
// of the axes and diagonals: none of them can be a vertex of the hull, and in a large cloud they are
// nearly all of the points. Points on or near the octagon's outline stay. Nothing happens when the
// octagon has no area.
void DropHullInterior(TDynFPoints& P) {
  if (P.empty()) return;
  // The extreme points in counter-clockwise order of their directions: down, down-right, right,
  // up-right, up, up-left, left, down-left.
  std::size_t Ext[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double Mag = 0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const TFPoint& A = P[i];
    auto At = [&P, &Ext](int k) -> const TFPoint& { return P[Ext[k]]; };
    if (A.Y < At(0).Y) Ext[0] = i;
    if (A.X - A.Y > At(1).X - At(1).Y) Ext[1] = i;
    if (A.X > At(2).X) Ext[2] = i;
    if (A.X + A.Y > At(3).X + At(3).Y) Ext[3] = i;
    if (A.Y > At(4).Y) Ext[4] = i;
    if (A.Y - A.X > At(5).Y - At(5).X) Ext[5] = i;
    if (A.X < At(6).X) Ext[6] = i;
    if (A.X + A.Y < At(7).X + At(7).Y) Ext[7] = i;
    Mag = std::max({Mag, std::fabs(A.X), std::fabs(A.Y)});
  }
  const double MinX = P[Ext[6]].X, MaxX = P[Ext[2]].X, MinY = P[Ext[0]].Y, MaxY = P[Ext[4]].Y;
  TFPoint Oct[8];
  std::size_t n = 0;
  for (const std::size_t e : Ext)
    if (n == 0 || !(P[e].X == Oct[n - 1].X && P[e].Y == Oct[n - 1].Y)) Oct[n++] = P[e];
  while (n > 1 && Oct[n - 1].X == Oct[0].X && Oct[n - 1].Y == Oct[0].Y) --n;
  if (n < 3) return;
  // A margin well above the rounding of the cross products, which grows with the coordinates.
  const double L = (MaxX - MinX) + (MaxY - MinY), Tol = 1e-12 * L * (L + Mag);
  double Area2 = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const TFPoint& S = Oct[k];
    const TFPoint& E = Oct[(k + 1) % n];
    Area2 += (S.X - Oct[0].X) * (E.Y - Oct[0].Y) - (S.Y - Oct[0].Y) * (E.X - Oct[0].X);
  }
  if (!(Area2 > Tol)) return;
  std::size_t Kept = 0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const TFPoint A = P[i];
    bool Inside = true;
    for (std::size_t k = 0; k < n && Inside; ++k) {
      const TFPoint& S = Oct[k];
      const TFPoint& E = Oct[k + 1 == n ? 0 : k + 1];
      Inside = (E.X - S.X) * (A.Y - S.Y) - (E.Y - S.Y) * (A.X - S.X) > Tol;
    }
    if (!Inside) P[Kept++] = A;
  }
  P.resize(Kept);
}

bool ConcaveAt(const TFPoint* P, int32_t n, int32_t atID) {
  if (n < 3 || atID < 0 || atID >= n) return false;
  const TRotateOrient Orient = OrientOf(ShoelaceOfArray(P, std::size_t(n)));
  const TFPoint& S = P[(atID + n - 1) % n];
  const TFPoint& E = P[(atID + 1) % n];
  return M2dPolygonManager->IsConcavePoint0(S, P[atID], E, Orient);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and settings

void TAbstractM2dPolygonManager::M2dPolygonManagerProc(int32_t) { AbstractError(); }
bool TAbstractM2dPolygonManager::M2dPolygonManagerFunc(int32_t) { AbstractError(); }

void TM2dPolygonManager::Init() {
  TAbstractM2dPolygonManager::Init();
  SetUnitFileName(u"M2dPolygonManage");
  mM2dPolygonManager = 0;
  FConcaveSortType = cstDistToCnvPt;
  FSplitAngleWeight = 0.3;
  FIncLWeight = 0;
  FDistWeight = 0.7;
  FPolygonMergeGap_Inch = FPolygonMergeGap = 0;
  FEnableSpligGap = false;
  FIntersectedTol_Inch = FIntersectedTol = 0;
  FPolygonMergeType = mgHorizon;
}

void TM2dPolygonManager::SetPolygonMergeGap_Inch(double aValue) {
  FPolygonMergeGap_Inch = aValue;
  FPolygonMergeGap = M2dUnitSwitcher->UnitSwitchFromA2B(aValue, uInch, M2dValueUnit);
}

void TM2dPolygonManager::SetIntersectedTol_Inch(double aValue) {
  FIntersectedTol_Inch = aValue;
  FIntersectedTol = M2dUnitSwitcher->UnitSwitchFromA2B(aValue, uInch, M2dValueUnit);
}

// ---------------------------------------------------------------------------------------------
// Closing, copying, regularising

void TM2dPolygonManager::AddFirstToEnd(TDynFPoints& aPolygon) const {
  if (!aPolygon.empty() && !SamePoint(aPolygon.front(), aPolygon.back())) aPolygon.push_back(aPolygon.front());
}

void TM2dPolygonManager::RemoveFirstFromEnd(TDynFPoints& aPolygon) const {
  if (aPolygon.size() > 1 && SamePoint(aPolygon.front(), aPolygon.back())) aPolygon.pop_back();
}

void TM2dPolygonManager::AddFirstToEnd_TFPointList(TList* aPointList, bool allocatePt) const {
  if (!aPointList || aPointList->Count() == 0) return;
  auto First = static_cast<TFPoint*>(aPointList->First());
  auto Last = static_cast<TFPoint*>(aPointList->Last());
  if (!First || !Last || SamePoint(*First, *Last)) return;
  aPointList->Add(allocatePt ? new TFPoint(*First) : First);
}

void TM2dPolygonManager::RemoveFirstFromEnd_TFPointList(TList* aPointList, bool disposePt) const {
  if (!aPointList || aPointList->Count() < 2) return;
  auto First = static_cast<TFPoint*>(aPointList->First());
  auto Last = static_cast<TFPoint*>(aPointList->Last());
  if (!First || !Last || !SamePoint(*First, *Last)) return;
  aPointList->Delete(aPointList->Count() - 1);
  if (disposePt && Last != First) delete Last;  // a closing item that is the first item itself stays
}

void TM2dPolygonManager::Clear(TDynFPoints& aPolygon) const { aPolygon.clear(); }
void TM2dPolygonManager::Clear(TDynDynFPoints& aPolygons) const { aPolygons.clear(); }

void TM2dPolygonManager::CopyTDynFPoints(const TDynFPoints& fr, TDynFPoints& to) const {
  M2dManager->Copy_TDynFPoints(fr, to);
}

void TM2dPolygonManager::CopyTDynDynFPoints(const TDynDynFPoints& fr, TDynDynFPoints& to,
                                            bool aReversePolygonSequence) const {
  M2dManager->Copy_TDynDynFPoints(fr, to, aReversePolygonSequence);
}

void TM2dPolygonManager::SwapVariable(void* u, void* v, std::size_t Size) const {
  if (u == v || Size == 0) return;
  auto A = static_cast<unsigned char*>(u);
  auto B = static_cast<unsigned char*>(v);
  for (std::size_t i = 0; i < Size; ++i) std::swap(A[i], B[i]);
}

bool TM2dPolygonManager::IsEmpty(const TList* aList) const { return !aList || aList->Count() == 0; }

void TM2dPolygonManager::ReversePolygon(TDynFPoints& aPolygon) const {
  std::reverse(aPolygon.begin(), aPolygon.end());
}

void TM2dPolygonManager::ReversePolygon_PFPointList0(TList* aPolygon) const {
  if (!aPolygon) return;
  for (int32_t i = 0, j = aPolygon->Count() - 1; i < j; ++i, --j) aPolygon->Exchange(i, j);
}

void TM2dPolygonManager::OrientatePolygon(TDynFPoints& aPolygon, TRotateOrient aOrient) const {
  double Area = 0;
  if (aPolygon.size() >= 3 && GetPolygonOrientation_TDynFPoints(aPolygon, Area) != aOrient) ReversePolygon(aPolygon);
}

void TM2dPolygonManager::OrientatePolygon_PFPointList0(TList* aPolygon, TRotateOrient aOrient) const {
  double Area = 0;
  if (aPolygon && aPolygon->Count() >= 3 && GetPolygonOrientation_PFPointList(aPolygon, Area) != aOrient)
    ReversePolygon_PFPointList0(aPolygon);
}

void TM2dPolygonManager::RegularPolygon(TDynFPoints& aPolygon, bool aDoSort) const {
  if (aPolygon.size() < 2) return;
  if (aDoSort)
    std::sort(aPolygon.begin(), aPolygon.end(),
              [](const TFPoint& A, const TFPoint& B) { return A.X < B.X || (A.X == B.X && A.Y < B.Y); });
  std::size_t Kept = 1;
  for (std::size_t i = 1; i < aPolygon.size(); ++i)
    if (!SamePoint(aPolygon[i], aPolygon[Kept - 1])) aPolygon[Kept++] = aPolygon[i];
  aPolygon.resize(Kept);
}

void TM2dPolygonManager::RegularPolygon_TConstFPoints(TFPoint* aPolygon, int32_t stID, int32_t& endID) const {
  if (!aPolygon || stID < 0 || endID - stID < 1 || endID >= M2dTempFPointCount) return;
  int32_t Kept = stID;
  for (int32_t i = stID + 1; i <= endID; ++i)
    if (!SamePoint(aPolygon[i], aPolygon[Kept])) aPolygon[++Kept] = aPolygon[i];
  endID = Kept;
}

void TM2dPolygonManager::RegularPolygon_TPointList(TList* aPointList, bool blDisposeMemory) const {
  if (!aPointList || aPointList->Count() < 4) return;
  auto At = [aPointList](int32_t i) { return static_cast<TPoint*>(aPointList->Items(i)); };
  for (int32_t i = aPointList->Count() - 2; i >= 1; --i) {
    TPoint* P = At(i);
    TPoint* Q = At(i - 1);
    if (P && Q && P->X == Q->X && P->Y == Q->Y) {
      aPointList->Delete(i);
      if (blDisposeMemory) delete P;
    }
  }
  const int32_t L = aPointList->Count() - 1;
  TPoint* F = At(0);
  TPoint* E = At(L);
  if (L > 0 && F && E && F != E && F->X == E->X && F->Y == E->Y) {
    aPointList->Delete(L);
    if (blDisposeMemory) delete E;
  }
}

// ---------------------------------------------------------------------------------------------
// Orientation and area

TRotateOrient TM2dPolygonManager::GetPolygonOrientation_TDynFPoints(const TDynFPoints& aPolygon, double& aArea) const {
  return GetPolygonOrientation_TConstFPoints(aPolygon.data(), 0, int32_t(aPolygon.size()), aArea);
}

TRotateOrient TM2dPolygonManager::GetPolygonOrientation_TConstFPoints(const TFPoint* aPolygon, int32_t aStart,
                                                                     int32_t aCount, double& aArea) const {
  if (!aPolygon || aStart < 0 || aCount < 3) return oCCW;
  const double S2 = ShoelaceOfArray(aPolygon + aStart, std::size_t(aCount));
  aArea = std::fabs(S2) / 2;
  return OrientOf(S2);
}

TRotateOrient TM2dPolygonManager::GetPolygonOrientation_PFPointList(const TList* aPolygon, double& aArea) const {
  return GetPolygonOrientation_TDynFPoints(M2dManager->Convert_TFPointList_To_TDynFPoints(aPolygon), aArea);
}

TRotateOrient TM2dPolygonManager::GetPolygonOrientation_PPointList(const TList* aPolygon, double& aArea) const {
  return GetPolygonOrientation_TDynFPoints(PointsOfIntList(aPolygon), aArea);
}

TRotateOrient TM2dPolygonManager::GetPolygonOrientation_TVecPoints(PVecPoint aHead, double& aArea) const {
  // Measured straight from the nodes, so a list longer than any fixed buffer is measured whole.
  if (!aHead || !aHead->next || !aHead->next->next) return oCCW;
  const TFPoint O = aHead->XY;
  double S2 = 0;
  for (PVecPoint N = aHead->next; N && N->next; N = N->next) {
    const double ax = N->XY.X - O.X, ay = N->XY.Y - O.Y;
    const double bx = N->next->XY.X - O.X, by = N->next->XY.Y - O.Y;
    S2 += ax * by - ay * bx;
  }
  aArea = std::fabs(S2) / 2;
  return OrientOf(S2);
}

TRotateOrient TM2dPolygonManager::GetPolygonOrientation_TFLineArcList(const TList* aLnArcLst, double& aArea) const {
  if (!aLnArcLst || aLnArcLst->Count() < 2) return oCCW;
  TDynFPoints Pts;
  for (int32_t i = 0; i < aLnArcLst->Count(); ++i) {
    auto LA = static_cast<const TFLineArc*>(aLnArcLst->Items(i));
    if (!LA) continue;
    if (LA->laType == laPts) {
      for (int32_t k = 0; k < std::min<int32_t>(LA->laPtNum, 3); ++k) Pts.push_back(LA->laPoints[k]);
    } else {
      Pts.push_back(LA->laArcSXY);
    }
  }
  return GetPolygonOrientation_TDynFPoints(Pts, aArea);
}

double TM2dPolygonManager::GetPolygonArea_TDynFPoints(const TDynFPoints& aPolygon) const {
  double A = 0;
  GetPolygonOrientation_TDynFPoints(aPolygon, A);
  return A;
}

double TM2dPolygonManager::GetPolygonArea_TConstFPoints(const TFPoint* aPolygon, int32_t aStart,
                                                       int32_t aCount) const {
  double A = 0;
  GetPolygonOrientation_TConstFPoints(aPolygon, aStart, aCount, A);
  return A;
}

double TM2dPolygonManager::GetPolygonArea_TFPointList(const TList* aPolygon) const {
  double A = 0;
  GetPolygonOrientation_PFPointList(aPolygon, A);
  return A;
}

double TM2dPolygonManager::GetPolygonArea_TPointList(const TList* aPolygon) const {
  double A = 0;
  GetPolygonOrientation_PPointList(aPolygon, A);
  return A;
}

double TM2dPolygonManager::GetPolygonArea_TVecPoints(PVecPoint aHead) const {
  double A = 0;
  GetPolygonOrientation_TVecPoints(aHead, A);
  return A;
}

double TM2dPolygonManager::GetPolygonSignedArea_TFPointList(const TList* aPolygon) const {
  const TDynFPoints Pts = M2dManager->Convert_TFPointList_To_TDynFPoints(aPolygon);
  if (Pts.size() < 3) return 0;
  return ShoelaceOfArray(Pts.data(), Pts.size()) / 2;
}

// ---------------------------------------------------------------------------------------------
// Point tests

bool TM2dPolygonManager::IsPtInPolygon(const TFPoint& aPt, const TDynFPoints& aPolygon) const {
  return CrossingParityArray(aPt.X, aPt.Y, aPolygon.data(), aPolygon.size());
}

bool TM2dPolygonManager::IsPtInPolygon_TConstFPonts(const TFPoint& aPt, const TFPoint* aPolygon, int32_t startID,
                                                    int32_t endID) const {
  if (!aPolygon || startID < 0 || endID < startID || endID >= M2dTempFPointCount) return false;
  return CrossingParityArray(aPt.X, aPt.Y, aPolygon + startID, std::size_t(endID - startID + 1));
}

bool TM2dPolygonManager::IsPtInPolygon_TList(const TFPoint& aPt, const TList* aPolygon) const {
  if (!aPolygon || aPolygon->Count() < 2) return false;
  const int32_t n = aPolygon->Count();
  bool Inside = false;
  auto J = static_cast<const TFPoint*>(aPolygon->Items(n - 1));
  for (int32_t i = 0; i < n && J; ++i) {
    auto I = static_cast<const TFPoint*>(aPolygon->Items(i));
    if (!I) break;  // a broken list ends the test with the parity so far
    if ((I->Y > aPt.Y) != (J->Y > aPt.Y)) {
      const double Xc = I->X + (J->X - I->X) * (aPt.Y - I->Y) / (J->Y - I->Y);
      if (!std::isfinite(Xc)) break;
      if (aPt.X < Xc) Inside = !Inside;
    }
    J = I;
  }
  return Inside;
}

bool TM2dPolygonManager::IsPtInPolygon_TPointList(const TPoint& aPt, const TList* aPolygon) const {
  if (!aPolygon || aPolygon->Count() < 2) return false;
  const TDynFPoints Pts = PointsOfIntList(aPolygon);
  return CrossingParity(double(aPt.X), double(aPt.Y), Pts.size(), [&Pts](std::size_t i) { return Pts[i]; });
}

bool TM2dPolygonManager::IsPtInPolygon_PVecPoint(const TFPoint& aPt, PVecPoint aPointHead,
                                                 PVecPoint aPointTail) const {
  if (!aPointHead || !aPointHead->next) return false;
  PVecPoint Last = aPointHead;
  while (Last != aPointTail && Last->next) Last = Last->next;
  bool Inside = false;
  TFPoint J = Last->XY;
  for (PVecPoint N = aPointHead;; N = N->next) {
    const TFPoint I = N->XY;
    if ((I.Y > aPt.Y) != (J.Y > aPt.Y)) {
      const double Xc = I.X + (J.X - I.X) * (aPt.Y - I.Y) / (J.Y - I.Y);
      if (aPt.X < Xc) Inside = !Inside;
    }
    J = I;
    if (N == Last) break;
  }
  return Inside;
}

bool TM2dPolygonManager::IsPtInPolygonA(const TFPoint& aPt, const TDynFPoints& aPolygon, double aTol) const {
  if (aPolygon.empty()) return false;
  if (IsPtInPolygon(aPt, aPolygon)) return true;
  const double Tol = aTol > 0 ? aTol : 0;
  const std::size_t n = aPolygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TFPoint& S = aPolygon[i];
    const TFPoint& E = aPolygon[(i + 1) % n];
    if (M2dManager->DistanceL2P(S.X, S.Y, E.X, E.Y, aPt.X, aPt.Y) <= Tol) return true;
  }
  return false;
}

bool TM2dPolygonManager::IsConcavePoint0(const TFPoint& sPt, const TFPoint& cPt, const TFPoint& ePt,
                                         TRotateOrient aPolygonOrient) const {
  const double Cross = M2dManager->VectorCrossProduct(M2dManager->VectorSub(sPt, cPt), M2dManager->VectorSub(ePt, cPt));
  return aPolygonOrient == oCCW ? Cross > 0 : Cross < 0;
}

bool TM2dPolygonManager::IsConcavePoint_TDynFPoints(const TDynFPoints& aPolygon, int32_t atID) const {
  return ConcaveAt(aPolygon.data(), int32_t(aPolygon.size()), atID);
}

bool TM2dPolygonManager::IsConcavePoint_TConstFPoints(const TFPoint* aPolygon, int32_t startID, int32_t endID,
                                                      int32_t atID) const {
  if (!aPolygon || startID < 0 || endID < startID || endID >= M2dTempFPointCount || atID < startID || atID > endID)
    return false;
  return ConcaveAt(aPolygon + startID, endID - startID + 1, atID - startID);
}

// ---------------------------------------------------------------------------------------------
// Line and polygon tests

bool TM2dPolygonManager::IsLineCrossPolygon(double xs, double ys, double xe, double ye, const TDynFPoints& aPolygon,
                                            TLineIntersectionModes aValidModes) const {
  return LineCross(xs, ys, xe, ye, aPolygon.data(), aPolygon.size(), aValidModes);
}

bool TM2dPolygonManager::IsLineCrossPolygon_TConstFPoints(double xs, double ys, double xe, double ye,
                                                          const TFPoint* aPolygon, int32_t startID, int32_t endID,
                                                          TLineIntersectionModes aValidModes) const {
  if (!aPolygon || startID < 0 || endID < startID || endID >= M2dTempFPointCount) return false;
  return LineCross(xs, ys, xe, ye, aPolygon + startID, std::size_t(endID - startID + 1), aValidModes);
}

bool TM2dPolygonManager::IsLineCrossPolygon_TList(double xs, double ys, double xe, double ye, const TList* aPolygon,
                                                  TLineIntersectionModes aValidModes) const {
  const TDynFPoints Pts = M2dManager->Convert_TFPointList_To_TDynFPoints(aPolygon);
  return LineCross(xs, ys, xe, ye, Pts.data(), Pts.size(), aValidModes);
}

bool TM2dPolygonManager::IsPolygonAInSideB_TDynFPoints(const TDynFPoints& plgA, const TDynFPoints& plgB) const {
  if (plgA.empty() || plgB.empty()) return false;
  return std::all_of(plgA.begin(), plgA.end(), [&](const TFPoint& P) { return IsPtInPolygon(P, plgB); });
}

bool TM2dPolygonManager::IsPolygonAIntersectB(const TDynFPoints& A, const TDynFPoints& B, const TFRect* pAndMinMax,
                                              TLineIntersectionModes excludeModes) const {
  if (A.empty() || B.empty()) return false;
  const TDynFPoints CA = ClosedCopy(A.data(), A.size()), CB = ClosedCopy(B.data(), B.size());
  TFRect Work;
  if (pAndMinMax) {
    Work = *pAndMinMax;
  } else {
    TFRect ExtA, ExtB;
    M2dQueryer->GetMinMax_TDynFPoints1(CA, ExtA);
    M2dQueryer->GetMinMax_TDynFPoints1(CB, ExtB);
    if (!M2dQueryer->IntersectedOrInSide_TFRect(ExtA, ExtB, &Work, 0, false)) return false;
  }
  const TBox W{std::min(Work.Left, Work.Right), std::min(Work.Top, Work.Bottom), std::max(Work.Left, Work.Right),
               std::max(Work.Top, Work.Bottom)};
  // The edges of B that reach the working rectangle, once.
  std::vector<std::size_t> EdgesB;
  std::vector<TBox> BoxesB;
  for (std::size_t k = 0; k + 1 < CB.size(); ++k) {
    const TBox Bx = EdgeBox(CB[k], CB[k + 1]);
    if (!Bx.Meets(W)) continue;
    EdgesB.push_back(k);
    BoxesB.push_back(Bx);
  }
  const double Tol = FIntersectedTol;
  for (std::size_t e = 0; e + 1 < CA.size(); ++e) {
    const TBox Ax = EdgeBox(CA[e], CA[e + 1]);
    if (!Ax.Meets(W)) continue;
    const TBox AxT{Ax.MinX - Tol, Ax.MinY - Tol, Ax.MaxX + Tol, Ax.MaxY + Tol};
    for (std::size_t m = 0; m < EdgesB.size(); ++m) {
      if (!AxT.Meets(BoxesB[m])) continue;
      const TFPoint& P = CB[EdgesB[m]];
      const TFPoint& Q = CB[EdgesB[m] + 1];
      double xc, yc;
      TLineIntersectionMode Mode = lNoIntersection;
      if (M2dQueryer->Intersected_Line(CA[e].X, CA[e].Y, CA[e + 1].X, CA[e + 1].Y, P.X, P.Y, Q.X, Q.Y, xc, yc, &Mode,
                                       Tol) &&
          !excludeModes.Contains(Mode))
        return true;
    }
  }
  return false;
}

bool TM2dPolygonManager::IsPolygonsIntersected_TDynDynFPoints(const TDynDynFPoints& allPolygons) const {
  for (std::size_t i = 0; i < allPolygons.size(); ++i)
    for (std::size_t j = i + 1; j < allPolygons.size(); ++j)
      if (IsPolygonAIntersectB(allPolygons[i], allPolygons[j])) return true;
  return false;
}

bool TM2dPolygonManager::IsPolygonSelfIntersected(const TDynFPoints& aPolygon, int32_t* pId1, int32_t* pId2,
                                                  int32_t* pId3, int32_t* pId4, TFPoint* pIntersectPt,
                                                  TDynDynFPoints* pSplitPolygons) const {
  if (aPolygon.size() < 4) return false;
  return SelfIntersected(ClosedCopy(aPolygon.data(), aPolygon.size()), pId1, pId2, pId3, pId4, pIntersectPt,
                         pSplitPolygons);
}

bool TM2dPolygonManager::IsPolygonSelfIntersected_TConstFPoints(const TFPoint* aPolygon, int32_t startID,
                                                                int32_t endID, int32_t* pId1, int32_t* pId2,
                                                                int32_t* pId3, int32_t* pId4, TFPoint* pIntersectPt,
                                                                TDynDynFPoints* pSplitPolygons) const {
  if (!aPolygon || startID < 0 || endID - startID + 1 < 4 || endID >= M2dTempFPointCount) return false;
  return SelfIntersected(ClosedCopy(aPolygon + startID, std::size_t(endID - startID + 1)), pId1, pId2, pId3, pId4,
                         pIntersectPt, pSplitPolygons);
}

bool TM2dPolygonManager::IsPolygonSelfIntersected_TFPointList(const TList* aPolygon, int32_t* pId1, int32_t* pId2,
                                                              int32_t* pId3, int32_t* pId4, TFPoint* pIntersectPt,
                                                              TDynDynFPoints* pSplitPolygons) const {
  const TDynFPoints Pts = M2dManager->Convert_TFPointList_To_TDynFPoints(aPolygon);
  return IsPolygonSelfIntersected(Pts, pId1, pId2, pId3, pId4, pIntersectPt, pSplitPolygons);
}

// ---------------------------------------------------------------------------------------------
// Ordering and transforming

void TM2dPolygonManager::ReSequencePolygonFromTopLeft(TDynFPoints& aPolygon, TFRect& minMax) const {
  AddFirstToEnd(aPolygon);
  M2dQueryer->GetMinMax_TDynFPoints1(aPolygon, minMax);
  if (aPolygon.size() < 2) return;
  const std::size_t n = aPolygon.size() - 1;  // without the closing repeat
  std::size_t Best = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const TFPoint& P = aPolygon[i];
    const TFPoint& B = aPolygon[Best];
    if (M2dQueryer->IsEqual_Float(P.Y, B.Y) ? P.X < B.X : P.Y > B.Y) Best = i;
  }
  if (Best == 0) return;
  aPolygon.pop_back();
  std::rotate(aPolygon.begin(), aPolygon.begin() + std::ptrdiff_t(Best), aPolygon.end());
  aPolygon.push_back(aPolygon.front());
}

void TM2dPolygonManager::ReOrderPolygons_DecTopY(TDynDynFPoints& aPolygons, TDynBooleans* PIsHoles) const {
  if (aPolygons.size() < 2) return;
  std::vector<TFRect> Ext(aPolygons.size());
  for (std::size_t i = 0; i < aPolygons.size(); ++i) M2dQueryer->GetMinMax_TDynFPoints1(aPolygons[i], Ext[i]);
  std::vector<std::size_t> Order(aPolygons.size());
  std::iota(Order.begin(), Order.end(), std::size_t(0));
  // A merge sort: the tolerant comparison is not a strict order, which a merge sort survives.
  std::stable_sort(Order.begin(), Order.end(), [&Ext](std::size_t a, std::size_t b) {
    if (std::fabs(Ext[a].Top - Ext[b].Top) <= M2dEpsilon) return Ext[a].Left < Ext[b].Left;
    return Ext[a].Top > Ext[b].Top;
  });
  TDynDynFPoints Sorted;
  Sorted.reserve(aPolygons.size());
  for (std::size_t i : Order) Sorted.push_back(std::move(aPolygons[i]));
  aPolygons = std::move(Sorted);
  if (PIsHoles && PIsHoles->size() == Order.size()) {
    TDynBooleans H;
    H.reserve(Order.size());
    for (std::size_t i : Order) H.push_back((*PIsHoles)[i]);
    *PIsHoles = std::move(H);
  }
}

void TM2dPolygonManager::RotatePolygon(TFPoint* aPolygon, int32_t startPtID, int32_t endPtID, double aCX, double aCY,
                                       double aRotDeg) const {
  if (!aPolygon || aRotDeg == 0 || startPtID < 0 || endPtID < startPtID) return;
  const double Rad = M2dManager->DegreeToRadian(aRotDeg);
  const double C = std::cos(Rad), S = std::sin(Rad);
  for (int32_t i = startPtID; i <= endPtID; ++i)
    aPolygon[i] = M2dManager->RotateXY(aCX, aCY, aPolygon[i].X, aPolygon[i].Y, C, S);
}

void TM2dPolygonManager::RotatePolygon_TFPointArray(TFPoint* aPolygon, int32_t startPtID, int32_t endPtID, double aCX,
                                                    double aCY, double aRotDeg) const {
  RotatePolygon(aPolygon, startPtID, endPtID, aCX, aCY, aRotDeg);
}

void TM2dPolygonManager::RotatePolygon_TDynFPoints(TDynFPoints& aPolygon, double aCX, double aCY,
                                                   double aRotDeg) const {
  RotatePolygon(aPolygon.data(), 0, int32_t(aPolygon.size()) - 1, aCX, aCY, aRotDeg);
}

void TM2dPolygonManager::MirrorXPolygon(TFPoint* aPolygon, int32_t startPtID, int32_t endPtID, double aCX) const {
  if (!aPolygon || startPtID < 0 || endPtID < startPtID || endPtID >= M2dTempFPointCount) return;
  for (int32_t i = startPtID; i <= endPtID; ++i) aPolygon[i].X = 2 * aCX - aPolygon[i].X;
}

bool TM2dPolygonManager::ConvexHull(TDynFPoints& aPtsToPlg) const {
  // A coordinate that is not a number has no place in the angle order.
  for (const TFPoint& P : aPtsToPlg)
    if (!std::isfinite(P.X) || !std::isfinite(P.Y)) return false;
  // In a large cloud most points lie inside: they are dropped before any sorting. (A small set keeps
  // every point, so that three points come back as they were.)
  const bool Large = aPtsToPlg.size() >= 1024;
  if (Large) DropHullInterior(aPtsToPlg);
  RegularPolygon(aPtsToPlg, true);
  if (aPtsToPlg.size() == 3 && !Large) return true;
  if (aPtsToPlg.size() < 3) return false;
  std::size_t PivotAt = 0;
  for (std::size_t i = 1; i < aPtsToPlg.size(); ++i) {
    const TFPoint& P = aPtsToPlg[i];
    const TFPoint& B = aPtsToPlg[PivotAt];
    if (P.Y < B.Y || (P.Y == B.Y && P.X > B.X)) PivotAt = i;
  }
  const TFPoint Pivot = aPtsToPlg[PivotAt];
  // Every other point keyed by its angle about the pivot, over (0, pi] where all the points lie.
  // The key dx / (|dx| + dy) grows with the angle as the cosine form dx / |pivot - p| does, but
  // changes linearly near 0 and pi, where the cosine is flat and would give points a few 1e-8
  // radians apart the same key; it needs no root either. Points on one ray from the pivot are
  // taken nearest first; points at the pivot itself are repeats of it.
  struct TKeyed {
    double Key, Dist2;
    TFPoint P;
  };
  std::vector<TKeyed> Keyed;
  Keyed.reserve(aPtsToPlg.size());
  for (std::size_t i = 0; i < aPtsToPlg.size(); ++i) {
    const TFPoint& P = aPtsToPlg[i];
    if (i == PivotAt || SamePoint(P, Pivot)) continue;
    const double dx = Pivot.X - P.X, dy = P.Y - Pivot.Y;  // dy >= 0, and dx > 0 where dy = 0
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;  // beyond the Doubles' range
    Keyed.push_back({dx / (std::fabs(dx) + dy), dx * dx + dy * dy, P});
  }
  if (Keyed.empty()) return false;  // every point at the pivot, within the tolerance
  std::sort(Keyed.begin(), Keyed.end(), [](const TKeyed& a, const TKeyed& b) {
    return a.Key < b.Key || (a.Key == b.Key && a.Dist2 < b.Dist2);
  });
  // The scan keeps a point only where the way turns left; a point that turns right or runs
  // straight on is dropped and its predecessor tried again. The pivot opens the chain, so the
  // first point by angle is tried too (a nearer point on the first ray is dropped), and closes it.
  auto TurnsLeft = [](const TFPoint& A, const TFPoint& P, const TFPoint& B) {
    return (A.X - P.X) * (B.Y - P.Y) - (A.Y - P.Y) * (B.X - P.X) < 0;
  };
  TDynFPoints H;
  H.reserve(Keyed.size() + 2);
  H.push_back(Pivot);
  for (const TKeyed& K : Keyed) {
    while (H.size() >= 2 && !TurnsLeft(H[H.size() - 2], H.back(), K.P)) H.pop_back();
    H.push_back(K.P);
  }
  // Closing on the pivot keeps one point at least: all points on one line leave their far end.
  while (H.size() >= 3 && !TurnsLeft(H[H.size() - 2], H.back(), Pivot)) H.pop_back();
  H.push_back(Pivot);
  aPtsToPlg.assign(H.begin() + 1, H.end());
  return true;
}

// ---------------------------------------------------------------------------------------------
// Grouping on a grid, triangles and fill lines

bool TM2dPolygonManager::GroupPolygons_Grid(const TDynDynFPoints& allPolygons, double grdW, double& aMinX,
                                            double& aMinY, double& aMaxX, double& aMaxY,
                                            TDynDynGrids& aGrdGrds) const {
  M2dManager->Release_TDynDynGrids(aGrdGrds);
  if (!(grdW > 0) || !std::isfinite(grdW)) return false;
  std::vector<TFRect> Ext(allPolygons.size());
  bool Any = false;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  for (std::size_t i = 0; i < allPolygons.size(); ++i) {
    if (!M2dQueryer->GetMinMax_TDynFPoints1(allPolygons[i], Ext[i])) continue;  // no points: not filed
    const TFRect& E = Ext[i];
    MinX = Any ? std::min(MinX, E.Left) : E.Left;
    MaxX = Any ? std::max(MaxX, E.Right) : E.Right;
    MinY = Any ? std::min(MinY, E.Bottom) : E.Bottom;
    MaxY = Any ? std::max(MaxY, E.Top) : E.Top;
    Any = true;
  }
  if (!Any) return false;
  int64_t Cols = 1, Rows = 1;
  if (allPolygons.size() > 1) {
    const double C = std::round(std::fabs(MaxX - MinX) / grdW) + 1, R = std::round(std::fabs(MaxY - MinY) / grdW) + 1;
    // A cell width far below the polygons' extent would ask for more cells than memory holds.
    constexpr double MaxCells = double(1 << 24);
    if (!(C <= MaxCells) || !(R <= MaxCells) || C * R > MaxCells) return false;
    Cols = int64_t(C);
    Rows = int64_t(R);
  }
  aMinX = MinX;
  aMinY = MinY;
  aMaxX = MaxX;
  aMaxY = MaxY;
  M2dManager->Create_TDynDynGrids(aGrdGrds, grdW, int32_t(Cols), int32_t(Rows));
  // The cells a polygon's extent may meet, one more on each side for extents that end on a cell's
  // border; the rectangle test decides.
  auto Span = [grdW](double Lo, double Hi, double Origin, int64_t Count, int64_t& First, int64_t& Last) {
    First = std::clamp(int64_t(std::floor((Lo - Origin) / grdW)) - 1, int64_t(0), Count - 1);
    Last = std::clamp(int64_t(std::floor((Hi - Origin) / grdW)) + 1, int64_t(0), Count - 1);
  };
  for (std::size_t p = 0; p < allPolygons.size(); ++p) {
    if (allPolygons[p].empty()) continue;
    const TFRect& E = Ext[p];
    int64_t C0, C1, R0, R1;
    Span(E.Left, E.Right, MinX, Cols, C0, C1);
    Span(E.Bottom, E.Top, MinY, Rows, R0, R1);
    for (int64_t i = R0; i <= R1; ++i) {
      for (int64_t j = C0; j <= C1; ++j) {
        const double x0 = MinX + double(j) * grdW, y0 = MinY + double(i) * grdW;
        const TFRect Cell = detail::MakeRect(x0, y0 + grdW, x0 + grdW, y0);
        if (!M2dQueryer->IntersectedOrInSide_TFRect(Cell, E, nullptr, 0, false)) continue;
        // Grid items are plain blocks: the grid frees them with ::operator delete.
        auto Item = static_cast<PGridPolygon>(::operator new(sizeof(TGridPolygon)));
        *Item = TGridPolygon{E, &allPolygons[p]};
        aGrdGrds[std::size_t(i)][std::size_t(j)].grdObjList->Add(Item);
      }
    }
  }
  return true;
}

bool TM2dPolygonManager::PolygonToTriangles(const TDynFPoints&, TDynDynFPoints& aTriangles) const {
  aTriangles.clear();
  return false;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void StartM2dPolygonManage() { M2dPolygonManager = TM2dPolygonManager::Create(); }

void StopM2dPolygonManage() { FreeAndNil(M2dPolygonManager); }
