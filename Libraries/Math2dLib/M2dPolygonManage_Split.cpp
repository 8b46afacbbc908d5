// Convex splitting: concave vertices, the ranked choice of a chord, and the cutting of a polygon
// into convex pieces worked through an explicit list.
#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Runtime/SysMath.h"
#include "UtilityLib/UtyDataManage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Gap used between the two pieces of each cut when the caller passes no gap pointer.
constexpr double DefaultSplitGap = 0.0001;
// Each piece of a cut must have more than this share of the area of the polygon being cut; for an
// area of 200, each piece must exceed 10.
constexpr double TailAreaRatio = 0.05;        // Split_Polygons_TVectPoint, PolygonToConvexPolygons
// A reflex vertex counts as concave only if its turn is under this many degrees.
constexpr double ConvexMaxConcaveDegree = 180;  // PolygonToConvexPolygons
constexpr double TailMaxConcaveDegree = 170;    // Delete_PolygonTail
// Delete_PolygonTail scores a piece as 0.3 × fill + 0.7 × aspect. A square scores 0.3 + 0.7 = 1. A
// 4 × 1 rectangle scores 0.3 + 0.7 × 0.25 = 0.475.
constexpr double CompactAreaWeight = 0.3, CompactAspectWeight = 0.7;

// One vertex as the concave-vertex scan sees it.
struct TVertexTurn {
  // Position in the scanned array. ReportTurns uses it to find the matching caller pointer.
  int32_t Index;
  double Degree;  // the turn d in [0, 360)
  bool Concave;   // concave and within the caller's limits
};

// The scan of Get_ConcaveConvexPoints0 over n points: every vertex, in order. The neighbours of a
// vertex are the nearest vertices before and after it that differ from it; a vertex without two
// such neighbours, or whose neighbours coincide, does not turn and is not concave.
std::vector<TVertexTurn> ScanTurns(const TFPoint* P, int32_t n, TRotateOrient Orient, double aMaxDegree,
                                   double aMinSide) {
  std::vector<TVertexTurn> Turns;
  Turns.reserve(std::size_t(n));
  for (int32_t v = 0; v < n; ++v) {
    // Both stay -1 until a differing neighbour is found. The steps stop at n - 1, so the vertex is
    // never compared with itself.
    int32_t p = -1, s = -1;
    for (int32_t Step = 1; Step < n && p < 0; ++Step) {
      // The double modulo keeps the index non-negative: for v = 0, Step = 1 and n = 5, it gives
      // (-1 % 5 + 5) % 5 = 4.
      const int32_t j = ((v - Step) % n + n) % n;
      if (!M2dQueryer->IsEqual_TFPoint(P[j], P[v])) p = j;
    }
    for (int32_t Step = 1; Step < n && s < 0; ++Step) {
      const int32_t j = (v + Step) % n;
      if (!M2dQueryer->IsEqual_TFPoint(P[j], P[v])) s = j;
    }
    TVertexTurn T{v, 0, false};
    // If the two neighbours are the same vertex or coincide, U and W would be parallel, so no turn
    // is measured.
    if (p >= 0 && s >= 0 && p != s && !M2dQueryer->IsEqual_TFPoint(P[p], P[s])) {
      const TFPoint U = M2dManager->VectorSub(P[p], P[v]), W = M2dManager->VectorSub(P[s], P[v]);
      // With a CCW order the sign is negative at a convex corner. For the square
      // (0,0),(1,0),(1,1),(0,1), vertex (1,0) has U = (-1,0) and W = (0,1), so Cross = -1. A
      // positive Cross therefore marks a reflex vertex.
      const double Cross = M2dManager->VectorCrossProduct(U, W);
      T.Degree = M2dManager->RegularDegree_Float(M2dManager->VectorsAngle_Degree(U, W));
      const bool Reflex = Orient == oCCW ? Cross > 0 : Cross < 0;
      // A limit of zero or less turns the side-length test off.
      const bool LongEnough =
          aMinSide <= 0 || (std::hypot(U.X, U.Y) >= aMinSide && std::hypot(W.X, W.Y) >= aMinSide);
      T.Concave = Reflex && T.Degree < aMaxDegree && LongEnough;
    }
    Turns.push_back(T);
  }
  return Turns;
}

// Only the concave list is cleared here; convex entries are appended to whatever the caller's list
// holds. Found is set by any concave vertex, even when no concave list is given.
bool ReportTurns(const TFPoint* const* Refs, int32_t n, TList* aConcavePtLst, TList* aConvexPtLst,
                 TRotateOrient& aPolygonOrient, double aMaxDegree, double aMinSide, const TDynFPoints& Pts) {
  if (aConcavePtLst) UtyDataManager->Clear_TIntSortList(aConcavePtLst);
  double Area = 0;
  // The orientation of Pts is written back to the caller and decides the sign test in ScanTurns.
  aPolygonOrient = M2dPolygonManager->GetPolygonOrientation_TDynFPoints(Pts, Area);
  bool Found = false;
  for (const TVertexTurn& T : ScanTurns(Pts.data(), n, aPolygonOrient, aMaxDegree, aMinSide)) {
    // The list stores untyped pointers, so the caller's point is stored without const. Refs and
    // Pts are parallel, so T.Index finds the same vertex in both.
    void* Obj = const_cast<TFPoint*>(Refs[T.Index]);
    if (T.Concave) {
      Found = true;
      if (!aConcavePtLst) continue;
      UtyDataManager->Add_TIntSortList(aConcavePtLst, T.Index, Obj);
      // Concave entries keep the exact turn; convex entries keep it rounded in isInt1.
      static_cast<PIntSort>(aConcavePtLst->Last())->isFloat1 = T.Degree;
    } else if (aConvexPtLst) {
      UtyDataManager->Add_TIntSortList(aConvexPtLst, T.Index, Obj);
      static_cast<PIntSort>(aConvexPtLst->Last())->isInt1 = int32_t(Round(T.Degree));
    }
  }
  if (aConcavePtLst) UtyDataManager->IncSort_TIntSortList_isInt(aConcavePtLst);
  return Found;
}

// ---------------------------------------------------------------------------------------------
// The splitter

double AreaOf(const TDynFPoints& P) { return M2dPolygonManager->GetPolygonArea_TDynFPoints(P); }

bool AreNeighbours(int32_t a, int32_t b, int32_t n) {
  const int32_t d = std::abs(a - b);
  // d == n - 1 covers the pair that wraps around: for n = 6, vertices 0 and 5.
  return d == 1 || d == n - 1;
}

// The two pieces of the cut between the vertices i < k: P1 = k..last, 0..i; P2 = i..k.
void CutPieces(const TDynFPoints& P, int32_t i, int32_t k, TDynFPoints& P1, TDynFPoints& P2) {
  // For n = 6, i = 1 and k = 4, P1 = 4,5,0,1 and P2 = 1,2,3,4. Both pieces keep the two chord
  // vertices.
  P1.assign(P.begin() + k, P.end());
  P1.insert(P1.end(), P.begin(), P.begin() + i + 1);
  P2.assign(P.begin() + i, P.begin() + k + 1);
}

// Every polygon the splitter keeps is appended to Out. Mgr supplies the sort type, the weights and
// the gap switch.
struct TSplitter {
  const TM2dPolygonManager& Mgr;
  bool CheckSelfIntersect;
  double MaxConcaveDegree, AreaRatio, Gap;
  std::vector<TDynFPoints>& Out;

  // Work item: a polygon still to be split.
  void Run(TDynFPoints First) {
    // An explicit stack of pieces still to split. A piece that is not cut has already been emitted
    // by SplitOnce, so nothing is pushed for it.
    std::vector<TDynFPoints> Work;
    Work.push_back(std::move(First));
    while (!Work.empty()) {
      TDynFPoints P = std::move(Work.back());
      Work.pop_back();
      TDynFPoints A, B;
      if (SplitOnce(P, A, B)) {
        // Depth first, the first piece before the second, as a recursion would give them.
        Work.push_back(std::move(B));
        Work.push_back(std::move(A));
      }
    }
  }

  // Orients P, then either outputs it (false) or cuts it into A and B (true), each smaller than P.
  bool SplitOnce(TDynFPoints& P, TDynFPoints& A, TDynFPoints& B) {
    // Each cut piece is reoriented, because the turn scan below assumes CCW.
    Mgr.OrientatePolygon(P, oCCW);
    const double Area = AreaOf(P);
    const double MinArea = AreaRatio * Area;
    // MinArea is taken from this piece's own area. With a ratio between 0 and 1 the test fails
    // only for an area that is zero, negative or NaN, and such a piece is emitted or dropped.
    if (AreaRatio != 0 && !(Area > MinArea)) return Emit(P);
    // The closing repeat is removed, so n counts distinct vertices and chord indices refer to the
    // open ring.
    if (P.size() > 1 && M2dQueryer->IsEqual_TFPoint(P.front(), P.back())) P.pop_back();
    const int32_t n = int32_t(P.size());
    // Emit drops a piece with fewer than three points, so degenerate pieces vanish.
    if (n < 3) return Emit(P);
    // In this mode only self-intersections are cut. A polygon without a crossing is emitted whole,
    // concave or not.
    if (CheckSelfIntersect) return CutSelfIntersection(P, A, B) || Emit(P);

    // The polygon is already CCW, and no minimum side length applies here.
    const std::vector<TVertexTurn> Turns = ScanTurns(P.data(), n, oCCW, MaxConcaveDegree, 0);
    std::vector<int32_t> Concave;
    std::vector<double> ConcaveDeg;
    for (const TVertexTurn& T : Turns)
      if (T.Concave) {
        Concave.push_back(T.Index);
        ConcaveDeg.push_back(T.Degree);
      }
    // No concave vertex means the piece is convex and is kept as is.
    if (Concave.empty()) return Emit(P);

    int32_t i = -1, k = -1;
    // The ranked choice comes first, then the non-adjacent concave fallback, then any concave
    // vertex to any vertex.
    if (!RankedCut(P, Concave, ConcaveDeg, MinArea, i, k) && !FallbackCut(P, Concave, MinArea, i, k) &&
        !AnyCut(P, Concave, MinArea, i, k))
      return Emit(P);  // no chord cuts it: kept whole rather than lost
    // CutPieces needs the smaller index first.
    Cut(P, std::min(i, k), std::max(i, k), A, B);
    return true;
  }

  bool Emit(const TDynFPoints& P) {
    if (P.size() >= 3) Out.push_back(P);
    // Returning false tells Run that no pieces follow from this polygon.
    return false;
  }

  // Step 2: the first self-intersection cuts the polygon into two loops through the crossing.
  bool CutSelfIntersection(const TDynFPoints& P, TDynFPoints& A, TDynFPoints& B) {
    int32_t Id1 = 0, Id2 = 0, Id3 = 0, Id4 = 0;
    TFPoint X{};
    // Id1-Id2 and Id3-Id4 are the two crossing edges, and X is their crossing point.
    if (!Mgr.IsPolygonSelfIntersected(P, &Id1, &Id2, &Id3, &Id4, &X)) return false;
    const int32_t n = int32_t(P.size());
    // Only a first edge of consecutive vertices, with a second edge after it and within the ring,
    // is handled; otherwise the polygon is emitted.
    if (Id1 < 0 || Id3 <= Id1 || Id3 >= n || Id2 != Id1 + 1) return false;
    A.clear();
    // For n = 6, Id1 = 1, Id2 = 2, Id3 = 4 and Id4 = 5, A = P5, P0, P1, X and B = P4, P3, P2, X.
    if (Id4 > 0) A.assign(P.begin() + Id4, P.end());  // Id4 = 0: the second edge is the closing one
    A.insert(A.end(), P.begin(), P.begin() + Id1 + 1);
    A.push_back(X);
    B.clear();
    for (int32_t j = Id3; j >= Id2; --j) B.push_back(P[std::size_t(j)]);
    B.push_back(X);
    // Both loops must be smaller than P, so the work list shrinks, and each needs at least three
    // points.
    return A.size() < P.size() && B.size() < P.size() && A.size() >= 3 && B.size() >= 3;
  }

  // The tests of a chord A-B.
  bool Acceptable(const TDynFPoints& P, int32_t a, int32_t b, double MinArea) const {
    const int32_t n = int32_t(P.size());
    // A chord to itself or to a neighbour would only retrace an edge.
    if (a == b || AreNeighbours(a, b, n)) return false;
    const TFPoint& Pa = P[std::size_t(a)];
    const TFPoint& Pb = P[std::size_t(b)];
    if (Mgr.IsLineCrossPolygon(Pa.X, Pa.Y, Pb.X, Pb.Y, P, TLineIntersectionModes{lIntersection, lOverlap}))
      return false;
    // A chord that touches no edge can still lie wholly outside; a midpoint outside the polygon
    // rejects it.
    if (!Mgr.IsPtInPolygon({(Pa.X + Pb.X) / 2, (Pa.Y + Pb.Y) / 2}, P)) return false;
    if (AreaRatio != 0) {
      TDynFPoints P1, P2;
      CutPieces(P, std::min(a, b), std::max(a, b), P1, P2);
      // Both pieces must exceed MinArea, the ratio times the area of the piece being split.
      if (!(AreaOf(P1) > MinArea) || !(AreaOf(P2) > MinArea)) return false;
    }
    return true;
  }

  // The earlier of the two concave vertices nearest to each other.
  static int32_t NearestPairStart(const TDynFPoints& P, const std::vector<int32_t>& C) {
    // With one concave vertex no pair exists, BestD stays -1, and that vertex is returned. C is in
    // index order, so C[s] is the earlier vertex of each pair.
    int32_t Best = C.front();
    double BestD = -1;
    for (std::size_t s = 0; s < C.size(); ++s)
      for (std::size_t t = s + 1; t < C.size(); ++t) {
        const double D = M2dQueryer->Distance(P[std::size_t(C[s])], P[std::size_t(C[t])]);
        if (BestD < 0 || D < BestD) {
          BestD = D;
          Best = C[s];
        }
      }
    return Best;
  }

  bool RankedCut(const TDynFPoints& P, const std::vector<int32_t>& C, const std::vector<double>& Deg,
                 double MinArea, int32_t& i, int32_t& k) const {
    // C is non-empty here, so Rank has a front. The front is the fixed end of the chord, and the
    // rest are tried as the other end in rank order.
    const std::vector<int32_t> Rank = Ranking(P, C, Deg);
    const int32_t a = Rank.front();
    for (std::size_t r = 1; r < Rank.size(); ++r)
      if (Acceptable(P, a, Rank[r], MinArea)) {
        i = a;
        k = Rank[r];
        return true;
      }
    return false;
  }

  std::vector<int32_t> Ranking(const TDynFPoints& P, const std::vector<int32_t>& C,
                               const std::vector<double>& Deg) const {
    const int32_t n = int32_t(P.size());
    std::vector<int32_t> Rank;
    switch (Mgr.FConcaveSortType) {
      case cstCnvPtSequence:
        // The concave vertex with the highest index becomes the fixed end.
        Rank.assign(C.rbegin(), C.rend());
        return Rank;
      case cstCnvPtDegree: {
        std::vector<std::size_t> Order(C.size());
        for (std::size_t t = 0; t < Order.size(); ++t) Order[t] = t;
        // Ascending turn, so the sharpest concave vertex is fixed; the stable sort keeps index
        // order on ties.
        std::stable_sort(Order.begin(), Order.end(), [&](std::size_t x, std::size_t y) { return Deg[x] < Deg[y]; });
        for (std::size_t t : Order) Rank.push_back(C[t]);
        return Rank;
      }
      case cstCnvPtSideLength: {
        const int32_t a = NearestPairStart(P, C);
        Rank.push_back(a);
        const std::size_t m = C.size();
        std::vector<std::pair<double, int32_t>> Others;
        for (std::size_t t = 0; t < m; ++t) {
          if (C[t] == a) continue;
          const TFPoint& V = P[std::size_t(C[t])];
          // The neighbours are taken in the concave list, cyclically: for C = {2,5,7} and t = 0
          // they are vertices 7 and 5.
          const double Before = M2dQueryer->Distance(V, P[std::size_t(C[(t + m - 1) % m])]);
          const double After = M2dQueryer->Distance(V, P[std::size_t(C[(t + 1) % m])]);
          Others.push_back({std::max(Before, After), C[t]});
        }
        std::stable_sort(Others.begin(), Others.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& O : Others) Rank.push_back(O.second);
        return Rank;
      }
      default: break;
    }
    // The single-criterion types switch one term on with weight 1; any other type mixes the
    // manager's three weights. The other end may then be any vertex, not only a concave one.
    double wA = 0, wL = 0, wD = 0;
    switch (Mgr.FConcaveSortType) {
      case cstDistToCnvPt: wD = 1; break;
      case cstCnvPtIncLength: wL = 1; break;
      case cstSplitAngle: wA = 1; break;
      default:
        wA = Mgr.FSplitAngleWeight;
        wL = Mgr.FIncLWeight;
        wD = Mgr.FDistWeight;
        break;
    }
    const int32_t a = NearestPairStart(P, C);
    const TFPoint& Pa = P[std::size_t(a)];
    std::vector<double> Score(std::size_t(n), 0);
    // Each term is scaled by its largest value. Inverse makes small values score high: weight 1,
    // value 3 and maximum 12 give (1 - 0.25) × 100 = 75.
    auto AddTerm = [&](double Weight, const std::vector<double>& Term, double Max, bool Inverse) {
      if (Weight == 0) return;
      for (int32_t j = 0; j < n; ++j) {
        if (j == a) continue;
        const double Ratio = Max > 0 ? Term[std::size_t(j)] / Max : 0;  // all equal to 0: no preference
        Score[std::size_t(j)] += Weight * (Inverse ? 1 - Ratio : Ratio) * 100;
      }
    };
    if (wA != 0) {
      const TFPoint Edge = M2dManager->VectorSub(P[std::size_t((a + 1) % n)], Pa);
      std::vector<double> Off(std::size_t(n), 90);
      double Max = 0;
      for (int32_t j = 0; j < n; ++j) {
        if (j == a) continue;
        const double Theta = M2dManager->VectorsAngle_Degree_ByOrient(Edge, M2dManager->VectorSub(P[std::size_t(j)], Pa), oCCW);
        // The chord's deviation from a right angle to the edge a → a+1, capped at 90: Theta = 120
        // gives 30. Chords nearer a right angle score higher.
        Off[std::size_t(j)] = std::min(std::fabs(90 - Theta), 90.0);
        Max = std::max(Max, Off[std::size_t(j)]);
      }
      AddTerm(wA, Off, Max, true);
    }
    if (wL != 0) {
      std::vector<double> Cum(static_cast<std::size_t>(n), 0);
      double Run = 0;
      for (int32_t j = 0; j < n; ++j) {
        Run += M2dQueryer->Distance(P[std::size_t(j)], P[std::size_t((j + 1) % n)]);
        // Cum[j] is the boundary length up to the end of edge j → j+1.
        Cum[std::size_t(j)] = Run;
      }
      const double Perimeter = Run;
      std::vector<double> L(std::size_t(n), 0);
      double Max = 0;
      for (int32_t j = 0; j < n; ++j) {
        const double c = std::fabs(Cum[std::size_t(j)] - Cum[std::size_t(a)]);
        // The shorter way round the boundary: for a perimeter of 20 and a difference of 14, L = 6.
        // This term is not inverted, so far-apart vertices score higher.
        L[std::size_t(j)] = std::min(c, Perimeter - c);
        if (j != a) Max = std::max(Max, L[std::size_t(j)]);
      }
      AddTerm(wL, L, Max, false);
    }
    if (wD != 0) {
      std::vector<double> D(std::size_t(n), 0);
      double Max = 0;
      for (int32_t j = 0; j < n; ++j) {
        if (j == a) continue;
        D[std::size_t(j)] = M2dQueryer->Distance(P[std::size_t(j)], Pa);
        Max = std::max(Max, D[std::size_t(j)]);
      }
      // Inverted, so nearer vertices score higher.
      AddTerm(wD, D, Max, true);
    }
    std::vector<int32_t> Others;
    for (int32_t j = 0; j < n; ++j) {
      if (j == a) continue;
      const int32_t Steps = ((j - a) % n + n) % n;
      // A tie-breaker below 1, against terms of up to 100 per weight. It favours the vertices just
      // after a: for n = 5, one step gives 0.75 and four steps give 0.
      Score[std::size_t(j)] += 1 - double(Steps) / double(n - 1);
      Others.push_back(j);
    }
    // Highest score first; stable, so equal scores keep index order.
    std::stable_sort(Others.begin(), Others.end(),
                     [&](int32_t x, int32_t y) { return Score[std::size_t(x)] > Score[std::size_t(y)]; });
    Rank.push_back(a);
    Rank.insert(Rank.end(), Others.begin(), Others.end());
    return Rank;
  }

  bool FallbackCut(const TDynFPoints& P, const std::vector<int32_t>& C, double MinArea, int32_t& i,
                   int32_t& k) const {
    const int32_t n = int32_t(P.size());
    const std::size_t m = C.size();
    int32_t a = -1;
    // The fixed end is a concave vertex whose next concave vertex, cyclically in the list, is not
    // its polygon neighbour. If every such pair is adjacent there is none, and the fallback fails.
    if (m == 1 || !AreNeighbours(C.back(), C.front(), n)) {
      a = C.front();
    } else {
      for (std::size_t t = 0; t < m && a < 0; ++t)
        if (!AreNeighbours(C[t], C[(t + 1) % m], n)) a = C[t];
    }
    if (a < 0) return false;
    // The other end is tried from the highest index down, skipping concave vertices.
    for (int32_t b = n - 1; b >= 0; --b) {
      if (std::find(C.begin(), C.end(), b) != C.end()) continue;
      if (Acceptable(P, a, b, MinArea)) {
        i = a;
        k = b;
        return true;
      }
    }
    return false;
  }

  // The last resort before a concave polygon is output whole: any concave vertex to any vertex.
  // It finds the cut of a polygon whose only concave vertices are neighbours (a U), which the
  // ranking of concave vertices alone and the fallback cannot.
  bool AnyCut(const TDynFPoints& P, const std::vector<int32_t>& C, double MinArea, int32_t& i, int32_t& k) const {
    const int32_t n = int32_t(P.size());
    for (int32_t a : C)
      for (int32_t b = 0; b < n; ++b)
        if (Acceptable(P, a, b, MinArea)) {
          i = a;
          k = b;
          return true;
        }
    return false;
  }

  void Cut(const TDynFPoints& P, int32_t i, int32_t k, TDynFPoints& P1, TDynFPoints& P2) const {
    CutPieces(P, i, k, P1, P2);
    // The gap applies only when the manager enables it and the gap is non-zero.
    if (!Mgr.FEnableSpligGap || Gap == 0) return;
    const TFPoint Vi = P[std::size_t(i)], Vk = P[std::size_t(k)];
    // P1 lies left of the chord i -> k, P2 right of it: each moves half the gap away.
    const double Half = Gap / 2;
    // P1 runs k..i, so its front is Vk and its back is Vi. P2 runs i..k, so the order is the
    // opposite.
    P1.front() = M2dManager->LineSidePoint0(Vi, Vk, -Half, Vk);
    P1.back() = M2dManager->LineSidePoint0(Vi, Vk, -Half, Vi);
    P2.front() = M2dManager->LineSidePoint0(Vi, Vk, Half, Vi);
    P2.back() = M2dManager->LineSidePoint0(Vi, Vk, Half, Vk);
  }
};

// The splitter's entry: false (with only the whole polygon, or nothing, output) when the polygon
// is too small for the ratio.
bool SplitPolygon(const TM2dPolygonManager& Mgr, TDynFPoints& Polygon, std::vector<TDynFPoints>& Out,
                  bool CheckSelfIntersect, double MaxConcaveDegree, double AreaRatio, const double* pSplitGap) {
  Mgr.OrientatePolygon(Polygon, oCCW);
  const std::size_t Before = Out.size();
  if (AreaRatio != 0) {
    const double Area = AreaOf(Polygon);
    // As in SplitOnce, with a ratio below 1 this fails only for an area that is not positive.
    if (!(Area > AreaRatio * Area)) {
      TDynFPoints Whole = Polygon;
      Out.push_back(std::move(Whole));
      return false;
    }
  }
  // The pointer's gap is read once; a null pointer selects DefaultSplitGap.
  TSplitter S{Mgr, CheckSelfIntersect, MaxConcaveDegree, AreaRatio, pSplitGap ? *pSplitGap : DefaultSplitGap, Out};
  // Run takes its own copy, so Polygon keeps the orientation applied above.
  S.Run(Polygon);
  // A polygon kept whole also counts as output, so true means at least one piece with three or
  // more points.
  return Out.size() > Before;
}

// The linked points, consecutive duplicates skipped.
TDynFPoints PointsOf(PVecPoint Head, PVecPoint Tail) {
  TDynFPoints Pts;
  // The walk stops after Tail, or at a null link if Tail is never reached.
  for (PVecPoint V = Head; V; V = V == Tail ? nullptr : V->next)
    if (Pts.empty() || !M2dQueryer->IsEqual_TFPoint(Pts.back(), V->XY)) Pts.push_back(V->XY);
  return Pts;
}

void AppendPieces(TList* nPolygons, const std::vector<TDynFPoints>& Pieces) {
  for (const TDynFPoints& Piece : Pieces) {
    // Each piece becomes a newly allocated point list added to nPolygons. Delete_PolygonTail frees
    // such lists with Clear_TFPointListList.
    auto L = new TList;
    for (const TFPoint& X : Piece) M2dManager->Add_TFPointList(L, X);
    nPolygons->Add(L);
  }
}

}  // namespace

bool TM2dPolygonManager::Get_ConcaveConvexPoints0(const TList* aPtPtrLst, TList* aConcavePtLst, TList* aConvexPtLst,
                                                  TRotateOrient& aPolygonOrient, double aMaxDegree,
                                                  double aMinConcavePtSideLength) const {
  // Needs at least three items and at least one list to fill.
  if (!aPtPtrLst || aPtPtrLst->Count() < 3 || (!aConcavePtLst && !aConvexPtLst)) return false;
  std::vector<const TFPoint*> Refs;
  TDynFPoints Pts;
  // Null items are skipped, so the reported indices count only the non-null points and can differ
  // from positions in aPtPtrLst.
  for (int32_t i = 0; i < aPtPtrLst->Count(); ++i)
    if (auto P = static_cast<const TFPoint*>(aPtPtrLst->Items(i))) {
      Refs.push_back(P);
      Pts.push_back(*P);
    }
  if (Pts.size() < 3) return false;
  return ReportTurns(Refs.data(), int32_t(Pts.size()), aConcavePtLst, aConvexPtLst, aPolygonOrient, aMaxDegree,
                     aMinConcavePtSideLength, Pts);
}

bool TM2dPolygonManager::Get_ConcaveConvexPoints1(const TDynFPoints& aPolygon, TList* aConcavePtLst,
                                                  TList* aConvexPtLst, TRotateOrient& aPolygonOrient,
                                                  double aMaxDegree, double aMinConcavePtSideLength) const {
  TList Refs;
  // The list holds addresses inside aPolygon, so the objects in the output lists point into its
  // storage while it is unchanged.
  for (const TFPoint& P : aPolygon) Refs.Add(const_cast<TFPoint*>(&P));
  return Get_ConcaveConvexPoints0(&Refs, aConcavePtLst, aConvexPtLst, aPolygonOrient, aMaxDegree,
                                  aMinConcavePtSideLength);
}

bool TM2dPolygonManager::Split_PFPointList0(TList* oPolygon, TList* nPolygons, int32_t aDepth,
                                            bool blCheckSelfIntersect, double aMaxConcaveDegree,
                                            double aMinPolygonAreaRatio, bool aClear_nPolygons,
                                            const double* pSplitGap) const {
  (void)aDepth;  // the work list keeps no depth: every piece is smaller than its polygon
  if (!oPolygon || !nPolygons || oPolygon->Count() < 3) return false;
  // The caller's list is reoriented in place before it is copied.
  OrientatePolygon_PFPointList0(oPolygon, oCCW);
  if (aClear_nPolygons) M2dManager->Clear_TFPointListList(nPolygons, true);
  TDynFPoints Pts = M2dManager->Convert_TFPointList_To_TDynFPoints(oPolygon);
  if (Pts.size() < 3) return false;
  std::vector<TDynFPoints> Pieces;
  const bool Ok =
      SplitPolygon(*this, Pts, Pieces, blCheckSelfIntersect, aMaxConcaveDegree, aMinPolygonAreaRatio, pSplitGap);
  // Pieces are appended even when Ok is false, since a polygon too small for the ratio is still
  // output whole.
  AppendPieces(nPolygons, Pieces);
  return Ok;
}

bool TM2dPolygonManager::Split_TDynFPoints1(TDynFPoints& oPolygon, TDynDynFPoints& nPolygons,
                                            bool blCheckSelfIntersect, double aMaxConcaveDegree,
                                            double aMinPolygonAreaRatio, bool aClear_nPolygons,
                                            const double* pSplitGap) const {
  if (oPolygon.size() < 3) return false;
  if (aClear_nPolygons) nPolygons.clear();
  // The caller's polygon is reoriented in place; Work is the copy handed to the splitter.
  OrientatePolygon(oPolygon, oCCW);
  TDynFPoints Work = oPolygon;
  std::vector<TDynFPoints> Pieces;
  const bool Ok =
      SplitPolygon(*this, Work, Pieces, blCheckSelfIntersect, aMaxConcaveDegree, aMinPolygonAreaRatio, pSplitGap);
  for (TDynFPoints& Piece : Pieces) nPolygons.push_back(std::move(Piece));
  return Ok;
}

bool TM2dPolygonManager::Split_Polygons_TVectPoint(PVecPoint oPtHead, PVecPoint oPtTail, TList* polygonsLst,
                                                   double maxSplitDegree) const {
  if (!polygonsLst) return false;
  // The output list is always cleared and its lists freed, even when the points are too few.
  M2dManager->Clear_TFPointListList(polygonsLst, true);
  TDynFPoints Pts = PointsOf(oPtHead, oPtTail);
  if (Pts.size() < 3) return false;
  std::vector<TDynFPoints> Pieces;
  // No self-intersection check, the tail area ratio and the default gap.
  const bool Ok = SplitPolygon(*this, Pts, Pieces, false, maxSplitDegree, TailAreaRatio, nullptr);
  AppendPieces(polygonsLst, Pieces);
  return Ok;
}

bool TM2dPolygonManager::PolygonToConvexPolygons(const TFPoint* aPolygon, int32_t startPtID, int32_t endPtID,
                                                 TDynDynFPoints& nPolygons) const {
  nPolygons.clear();
  if (!aPolygon) return false;
  if (startPtID > endPtID) std::swap(startPtID, endPtID);
  // The range is inclusive and must lie within M2dTempFPointCount with at least three points.
  if (startPtID < 0 || endPtID >= M2dTempFPointCount || endPtID - startPtID + 1 < 3) return false;
  TDynFPoints Pts;
  for (int32_t i = startPtID; i <= endPtID; ++i)
    if (Pts.empty() || !M2dQueryer->IsEqual_TFPoint(Pts.back(), aPolygon[i])) Pts.push_back(aPolygon[i]);
  if (Pts.size() < 3) return false;
  std::vector<TDynFPoints> Pieces;
  SplitPolygon(*this, Pts, Pieces, false, ConvexMaxConcaveDegree, TailAreaRatio, nullptr);
  for (TDynFPoints& Piece : Pieces) nPolygons.push_back(std::move(Piece));
  // The result depends on whether any piece was produced, not on SplitPolygon's return value.
  return !nPolygons.empty();
}

bool TM2dPolygonManager::Delete_PolygonTail(PVecPoint oPtHead, PVecPoint oPtTail, PVecPoint& nPtHead,
                                            PVecPoint& nPtTail) const {
  // Any previous output chain is released first, so a false return leaves nPtHead null.
  M2dManager->Release_VecPointList(nPtHead, nPtTail);
  // The chain needs at least two nodes.
  if (!oPtHead || oPtHead == oPtTail || !oPtHead->next) return false;
  TList Pieces;
  Split_Polygons_TVectPoint(oPtHead, oPtTail, &Pieces, TailMaxConcaveDegree);
  // A polygon that does not split gives no output, and the function returns false.
  if (Pieces.Count() > 1) {
    int32_t Best = -1;
    double BestScore = 0;
    for (int32_t p = 0; p < Pieces.Count(); ++p) {
      const auto L = static_cast<const TList*>(Pieces.Items(p));
      TFRect Ext{};
      if (!M2dQueryer->GetMinMax_TFPointList(L, Ext)) continue;
      // Fill is the area over the bounding box and aspect is the short side over the long one: a 4
      // × 2 box filled to an area of 6 gives 0.3 × 0.75 + 0.7 × 0.5 = 0.575.
      const double w = std::fabs(Ext.Right - Ext.Left), h = std::fabs(Ext.Top - Ext.Bottom);
      const double Box = w * h, Longer = std::max(w, h);
      const double Fill = Box > 0 ? GetPolygonArea_TFPointList(L) / Box : 0;
      const double Aspect = Longer > 0 ? std::min(w, h) / Longer : 0;
      const double Score = CompactAreaWeight * Fill + CompactAspectWeight * Aspect;
      if (Best < 0 || Score >= BestScore) {  // the later piece wins a tie, as after a sort
        Best = p;
        BestScore = Score;
      }
    }
    if (Best >= 0)
      M2dManager->Convert_TFPointList_To_TVecPoints(static_cast<const TList*>(Pieces.Items(Best)), nPtHead, nPtTail);
  }
  // All piece lists are released here, the chosen one after its conversion.
  M2dManager->Clear_TFPointListList(&Pieces, true);
  return nPtHead != nullptr;
}
