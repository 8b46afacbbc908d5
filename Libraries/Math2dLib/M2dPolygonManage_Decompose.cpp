// The polygon manager's outline decomposition: a self-crossing point or line-and-arc outline cut
// at its crossings into simple loops, sorted by the nesting depth of the cut that made them.
#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage_Arcs.h"
#include "Math2dLib/M2dQuery.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// Cuts made on one outline at most; each cut shortens the loop it is made on, so an outline of n
// edges needs fewer than n cuts, and the cap only guards against points that are not numbers.
constexpr std::size_t MaxCutsPerEdge = 4;
constexpr double SameEndTol = 1e-9;

struct TBox {
  double MinX, MinY, MaxX, MaxY;
  bool Meets(const TBox& B, double aTol) const {
    return MinX <= B.MaxX + aTol && B.MinX <= MaxX + aTol && MinY <= B.MaxY + aTol && B.MinY <= MaxY + aTol;
  }
};

TBox SegBox(const TFPoint& A, const TFPoint& B) {
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

bool Near(const TFPoint& A, const TFPoint& B, double aTol) {
  return std::fabs(A.X - B.X) <= aTol && std::fabs(A.Y - B.Y) <= aTol;
}

// The first pair (i, j), i < j, in the order "i upwards, j from the last downwards" for which
// Skip(i, j) is false and Meet(i, j, X) is true. Short outlines try the pairs in that order; long
// ones sweep over the boxes' x extents and keep the first meeting pair among those that overlap.
template <class TSkip, class TMeet>
bool FirstMeetingPair(const std::vector<TBox>& Boxes, double aTol, TSkip Skip, TMeet Meet, int32_t& aI,
                      int32_t& aJ, TFPoint& aX) {
  const int32_t n = int32_t(Boxes.size());
  if (n < 48) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = n - 1; j > i; --j) {
        if (Skip(i, j) || !Boxes[std::size_t(i)].Meets(Boxes[std::size_t(j)], aTol)) continue;
        if (Meet(i, j, aX)) {
          aI = i;
          aJ = j;
          return true;
        }
      }
    return false;
  }
  std::vector<int32_t> Order(static_cast<std::size_t>(n));
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(),
            [&Boxes](int32_t a, int32_t b) { return Boxes[std::size_t(a)].MinX < Boxes[std::size_t(b)].MinX; });
  int32_t BestI = n, BestJ = -1;
  TFPoint BestX{};
  std::vector<int32_t> Active;
  for (const int32_t e : Order) {
    const TBox& Be = Boxes[std::size_t(e)];
    std::erase_if(Active, [&](int32_t a) { return Boxes[std::size_t(a)].MaxX + aTol < Be.MinX; });
    for (const int32_t a : Active) {
      const int32_t i = std::min(a, e), j = std::max(a, e);
      if (i > BestI || (i == BestI && j <= BestJ)) continue;  // cannot come first
      if (!Boxes[std::size_t(a)].Meets(Be, aTol) || Skip(i, j)) continue;
      TFPoint X;
      if (!Meet(i, j, X)) continue;
      BestI = i;
      BestJ = j;
      BestX = X;
    }
    Active.push_back(e);
  }
  if (BestJ < 0) return false;
  aI = BestI;
  aJ = BestJ;
  aX = BestX;
  return true;
}

// ---- point outlines ---------------------------------------------------------------------------

// Splits one closed point loop (first point repeated at the end) into simple loops.
void DecomposePoints(TDynFPoints aLoop, TDynDynFPoints& aEven, TDynDynFPoints& aOdd, int32_t& aCuts) {
  struct TWork {
    TDynFPoints Loop;
    int32_t Depth;
  };
  std::vector<TWork> Stack;
  Stack.push_back({std::move(aLoop), 0});
  std::size_t Budget = 0;
  for (const TWork& W : Stack) Budget += W.Loop.size() * MaxCutsPerEdge + 16;
  while (!Stack.empty()) {
    TWork W = std::move(Stack.back());
    Stack.pop_back();
    // Consecutive duplicates dropped, the loop closed.
    TDynFPoints C;
    C.reserve(W.Loop.size() + 1);
    for (const TFPoint& P : W.Loop)
      if (C.empty() || C.back().X != P.X || C.back().Y != P.Y) C.push_back(P);
    while (C.size() > 1 && C.back().X == C.front().X && C.back().Y == C.front().Y) C.pop_back();
    if (C.size() < 3) continue;  // no area: nothing to keep
    C.push_back(C.front());
    const int32_t nEdges = int32_t(C.size()) - 1;
    int32_t I = -1, J = -1;
    TFPoint X{};
    bool Hit = false;
    if (C.size() > 4 && Budget > 0) {
      std::vector<TBox> Boxes(static_cast<std::size_t>(nEdges));
      for (int32_t e = 0; e < nEdges; ++e) Boxes[std::size_t(e)] = SegBox(C[std::size_t(e)], C[std::size_t(e) + 1]);
      auto Skip = [nEdges](int32_t i, int32_t j) { return j < i + 2 || (i == 0 && j == nEdges - 1); };
      auto Meet = [&C](int32_t i, int32_t j, TFPoint& aX) {
        const TFPoint& A = C[std::size_t(i)];
        const TFPoint& B = C[std::size_t(i) + 1];
        const TFPoint& D = C[std::size_t(j)];
        const TFPoint& E = C[std::size_t(j) + 1];
        TLineIntersectionMode Mode = lNoIntersection;
        if (!M2dQueryer->Intersected_Line(A.X, A.Y, B.X, B.Y, D.X, D.Y, E.X, E.Y, aX.X, aX.Y, &Mode, 1e-8))
          return false;
        return (Mode == lIntersection || Mode == lTouch) && std::isfinite(aX.X) && std::isfinite(aX.Y);
      };
      Hit = FirstMeetingPair(Boxes, 1e-8, Skip, Meet, I, J, X);
    }
    if (!Hit) {
      (W.Depth % 2 == 0 ? aEven : aOdd).push_back(std::move(C));
      continue;
    }
    --Budget;
    ++aCuts;
    // The vertices I + 1 .. J leave for a new loop that starts at X; X takes their place.
    TDynFPoints NewLoop;
    NewLoop.reserve(std::size_t(J - I) + 1);
    NewLoop.push_back(X);
    NewLoop.insert(NewLoop.end(), C.begin() + I + 1, C.begin() + J + 1);
    TDynFPoints Old;
    Old.reserve(C.size() - std::size_t(J - I) + 1);
    Old.insert(Old.end(), C.begin(), C.begin() + I + 1);
    Old.push_back(X);
    Old.insert(Old.end(), C.begin() + J + 1, C.end() - 1);
    if (Old.size() > 2) {
      Stack.push_back({std::move(NewLoop), W.Depth + 1});
      Stack.push_back({std::move(Old), W.Depth});
    } else {
      Stack.push_back({std::move(NewLoop), W.Depth});
    }
  }
}

TList* NewPointList(const TDynFPoints& aPts) {
  auto L = new TList;
  L->SetCapacity(int32_t(aPts.size()));
  for (const TFPoint& P : aPts) L->Add(new TFPoint(P));
  return L;
}

// ---- line-and-arc outlines ----------------------------------------------------------------------

using m2d_arcs::TPiece;

bool Degenerate(const TPiece& P) { return Near(P.S, P.E, SameEndTol); }

TBox PieceBox(const TPiece& P) {
  if (!P.Arc) return SegBox(P.S, P.E);
  TBox B;
  m2d_arcs::ArcExtent(P.S, P.E, P.C, P.O, B.MinX, B.MinY, B.MaxX, B.MaxY);
  return B;
}

// Every segment of the outline as its own piece: the runs of a laPts item, the step from one
// item's end to the next item's start and the step from the last point back to the first all
// take part. Arcs of no sweep are left out.
std::vector<TPiece> PiecesOf(const TList* aLnArcLst) {
  std::vector<TPiece> Out;
  bool Have = false;
  TFPoint Cur{}, First{};
  auto AddSeg = [&](const TFPoint& P) {
    if (Have && !Near(Cur, P, SameEndTol)) Out.push_back({false, Cur, P, {}, oCCW});
    if (!Have) First = P;
    Cur = P;
    Have = true;
  };
  for (int32_t k = 0; k < aLnArcLst->Count(); ++k) {
    auto LA = static_cast<const TFLineArc*>(aLnArcLst->Items(k));
    if (!LA) continue;
    if (LA->laType == laPts) {
      for (int32_t m = 0; m < std::clamp<int32_t>(LA->laPtNum, 0, 3); ++m) AddSeg(LA->laPoints[m]);
    } else {
      AddSeg(LA->laArcSXY);
      if (!Near(LA->laArcSXY, LA->laArcEXY, SameEndTol))
        Out.push_back({true, LA->laArcSXY, LA->laArcEXY, LA->laArcCXY, LA->laArcOrient});
      Cur = LA->laArcEXY;
      Have = true;
    }
  }
  if (Have && !Near(Cur, First, SameEndTol)) Out.push_back({false, Cur, First, {}, oCCW});
  return Out;
}

bool PiecesMeet(const TPiece& P, const TPiece& Q, TFPoint& X) {
  if (!P.Arc && !Q.Arc) {
    TLineIntersectionMode Mode = lNoIntersection;
    return M2dQueryer->Intersected_Line(P.S.X, P.S.Y, P.E.X, P.E.Y, Q.S.X, Q.S.Y, Q.E.X, Q.E.Y, X.X, X.Y, &Mode,
                                        1e-8) &&
           std::isfinite(X.X) && std::isfinite(X.Y);
  }
  if (P.Arc && Q.Arc) return m2d_arcs::ArcsMeet(P.S, P.E, P.C, P.O, Q.S, Q.E, Q.C, Q.O, X, false, 1e-8);
  const TPiece& L = P.Arc ? Q : P;
  const TPiece& A = P.Arc ? P : Q;
  return m2d_arcs::SegmentArcMeet(L.S, L.E, A.S, A.E, A.C, A.O, X, false, 1e-8);
}

TList* NewLineArcList(const std::vector<TPiece>& aPieces) {
  auto L = new TList;
  L->SetCapacity(int32_t(aPieces.size()));
  for (const TPiece& P : aPieces) L->Add(m2d_arcs::NewLineArcItem(P));
  return L;
}

void DecomposePieces(std::vector<TPiece> aPieces, TList* aEven, TList* aOdd) {
  struct TWork {
    std::vector<TPiece> Pieces;
    int32_t Depth;
  };
  std::vector<TWork> Stack;
  std::size_t Budget = aPieces.size() * MaxCutsPerEdge + 16;
  Stack.push_back({std::move(aPieces), 0});
  while (!Stack.empty()) {
    TWork W = std::move(Stack.back());
    Stack.pop_back();
    std::vector<TPiece>& Ps = W.Pieces;
    std::erase_if(Ps, Degenerate);
    if (Ps.empty()) continue;
    int32_t I = -1, J = -1;
    TFPoint X{};
    bool Hit = false;
    if (Ps.size() > 2 && Budget > 0) {
      std::vector<TBox> Boxes(Ps.size());
      for (std::size_t k = 0; k < Ps.size(); ++k) Boxes[k] = PieceBox(Ps[k]);
      auto Skip = [&Ps](int32_t i, int32_t j) {
        const TPiece& P = Ps[std::size_t(i)];
        const TPiece& Q = Ps[std::size_t(j)];
        return Near(P.S, Q.S, SameEndTol) || Near(P.S, Q.E, SameEndTol) || Near(P.E, Q.S, SameEndTol) ||
               Near(P.E, Q.E, SameEndTol);
      };
      auto Meet = [&Ps](int32_t i, int32_t j, TFPoint& aX) {
        return PiecesMeet(Ps[std::size_t(i)], Ps[std::size_t(j)], aX);
      };
      Hit = FirstMeetingPair(Boxes, 0.0001, Skip, Meet, I, J, X);
    }
    TList* Target = W.Depth % 2 == 0 ? aEven : aOdd;
    if (!Hit) {
      if (Target) Target->Add(NewLineArcList(Ps));
      continue;
    }
    --Budget;
    // Piece 1: 0 .. I ending at X, J starting at X .. last; piece 2: I from X, I+1 .. J-1, J to X.
    TPiece HeadI = Ps[std::size_t(I)], TailI = HeadI, HeadJ = Ps[std::size_t(J)], TailJ = HeadJ;
    HeadI.E = X;
    TailI.S = X;
    HeadJ.E = X;
    TailJ.S = X;
    std::vector<TPiece> One, Two;
    One.reserve(Ps.size() - std::size_t(J - I) + 1);
    One.insert(One.end(), Ps.begin(), Ps.begin() + I);
    One.push_back(HeadI);
    One.push_back(TailJ);
    One.insert(One.end(), Ps.begin() + J + 1, Ps.end());
    Two.reserve(std::size_t(J - I) + 1);
    Two.push_back(TailI);
    Two.insert(Two.end(), Ps.begin() + I + 1, Ps.begin() + J);
    Two.push_back(HeadJ);
    Stack.push_back({std::move(Two), W.Depth + 1});
    Stack.push_back({std::move(One), W.Depth});
  }
}

}  // namespace

bool TM2dPolygonManager::DeCompose_Self_Intersected_Polygon_TDynFPoints(const TDynFPoints& aPolygon,
                                                                         TDynDynFPoints* APolyXXXs,
                                                                         TDynDynFPoints* BPolyXXXs,
                                                                         int32_t& IntersectPoints) const {
  IntersectPoints = 0;
  if (APolyXXXs) APolyXXXs->clear();
  if (BPolyXXXs) BPolyXXXs->clear();
  if (aPolygon.size() < 3 || (!APolyXXXs && !BPolyXXXs)) return false;
  if (!IsPolygonSelfIntersected(aPolygon)) return false;
  TDynDynFPoints Even, Odd;
  DecomposePoints(aPolygon, Even, Odd, IntersectPoints);
  const bool Any = (APolyXXXs && !Even.empty()) || (BPolyXXXs && !Odd.empty());
  if (APolyXXXs) *APolyXXXs = std::move(Even);
  if (BPolyXXXs) *BPolyXXXs = std::move(Odd);
  return Any;
}

bool TM2dPolygonManager::DeCompose_Self_Intersected_Polygon_TFPointList(const TList* aPolygon, TList* APolyXXXs,
                                                                         TList* BPolyXXXs,
                                                                         int32_t& IntersectPoints) const {
  IntersectPoints = 0;
  if (APolyXXXs) M2dManager->Clear_TFPointListList(APolyXXXs, true);
  if (BPolyXXXs) M2dManager->Clear_TFPointListList(BPolyXXXs, true);
  TDynFPoints Pts;
  M2dManager->Convert_TFPointList_To_TDynFPoints(aPolygon, Pts);
  TDynDynFPoints Even, Odd;
  if (!DeCompose_Self_Intersected_Polygon_TDynFPoints(Pts, APolyXXXs ? &Even : nullptr,
                                                      BPolyXXXs ? &Odd : nullptr, IntersectPoints))
    return false;
  if (APolyXXXs)
    for (const TDynFPoints& L : Even) APolyXXXs->Add(NewPointList(L));
  if (BPolyXXXs)
    for (const TDynFPoints& L : Odd) BPolyXXXs->Add(NewPointList(L));
  return true;
}

bool TM2dPolygonManager::DeComposePolyXXX_TFLineArcList(const TList* oLnArcLst, TList* APolyXXXs, TList* BPolyXXXs,
                                                         int32_t& IntersectPoints) const {
  IntersectPoints = 0;
  if (APolyXXXs) M2dManager->Clear_TFLineArcListList(APolyXXXs);
  if (BPolyXXXs) M2dManager->Clear_TFLineArcListList(BPolyXXXs);
  if (!oLnArcLst || oLnArcLst->Count() == 0 || (!APolyXXXs && !BPolyXXXs)) return false;
  DecomposePieces(PiecesOf(oLnArcLst), APolyXXXs, BPolyXXXs);
  return (APolyXXXs && APolyXXXs->Count() > 0) || (BPolyXXXs && BPolyXXXs->Count() > 0);
}
