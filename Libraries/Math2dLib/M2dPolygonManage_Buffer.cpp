// The polygon manager's offsetting: every edge or line-and-arc piece of an outline shifted
// sideways, the shifted pieces joined at their crossings, by round corners or by mitred corners,
// and the joined outline cut into simple loops where it crosses itself.
#include "Math2dLib/M2dPolygonManage.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage_Arcs.h"
#include "Math2dLib/M2dQuery.h"
#include "Math2dLib/M2dShapeDecode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Also the slack added to the mitre limit, and the tolerance of every meeting test in
// OutlinesToArcLines_TFLineArcList.
constexpr double JoinTol = 0.0001;      // line-and-arc joins and mitre extensions
// Used by GetPolygonShiftOutlines_TFLinearcList to merge near points, to skip arcs whose ends
// coincide and to decide whether a closing piece is needed.
constexpr double SamePointTol = 0.00001;  // one point when an outline is rebuilt
// RoundGap and Bridge both apply this threshold before they make an arc about the vertex.
constexpr double BridgeGap = 0.001;     // shorter corner gaps get two points, not an arc
// Held by a detail::TCurveSegmentLengthGuard for as long as a line-and-arc result is flattened
// into points.
constexpr double FlattenMil = 0.5;      // arcs of point outputs, in mil

// A per-axis box test, not a Euclidean one: two points up to aTol times the square root of two
// apart can still count as near.
bool Near(const TFPoint& A, const TFPoint& B, double aTol) {
  return std::fabs(A.X - B.X) <= aTol && std::fabs(A.Y - B.Y) <= aTol;
}

double Dist(const TFPoint& A, const TFPoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// The z part of the cross product. It is positive when V turns counter-clockwise from U, and
// JoinLines and OutlinesToArcLines_TFLineArcList use that sign to pick a corner arc's turn.
double Cross(const TFPoint& U, const TFPoint& V) { return U.X * V.Y - U.Y * V.X; }

TFPoint Sub(const TFPoint& A, const TFPoint& B) { return {A.X - B.X, A.Y - B.Y}; }

// The sideways move of an edge: a positive LineShift goes to the right of the edge, which is
// outside a counter-clockwise polygon.
double LineSign(TRotateOrient aOrient, bool aGrow) { return (aOrient == oCCW) == aGrow ? 1.0 : -1.0; }

// Consecutive repeats dropped, and a last point equal to the first.
TDynFPoints Regular(const TDynFPoints& aPts) {
  // The extra slot leaves room for the closing point that BufferPoints appends after
  // DropStraightVertices.
  TDynFPoints Out;
  Out.reserve(aPts.size() + 1);
  for (const TFPoint& P : aPts) {
    // Points with a NaN or infinite coordinate are skipped, so they never reach the shifted edges.
    if (!std::isfinite(P.X) || !std::isfinite(P.Y)) continue;
    // Repeats are judged per axis within 1e-12 against the last kept point, so a run of equal
    // points keeps only its first.
    if (Out.empty() || !Near(Out.back(), P, 1e-12)) Out.push_back(P);
  }
  while (Out.size() > 1 && Near(Out.back(), Out.front(), 1e-12)) Out.pop_back();
  return Out;
}

// Vertices where the outline runs straight on dropped: their two shifted edges would only meet
// end to end. A vertex where it turns back (a spike) stays.
void DropStraightVertices(TDynFPoints& aPts) {
  // A closed outline of three or fewer points is left as it is; a triangle has nothing to drop.
  if (aPts.size() < 4) return;
  bool Dropped = true;
  // A pass is repeated after any drop, because the first vertex of a pass is tested against the
  // input's last point, which the same pass may still remove.
  while (Dropped && aPts.size() >= 4) {
    Dropped = false;
    TDynFPoints Out;
    Out.reserve(aPts.size());
    const std::size_t n = aPts.size();
    for (std::size_t i = 0; i < n; ++i) {
      // A is the last point kept, not the previous input point, so a run of collinear vertices
      // collapses within one pass.
      const TFPoint& A = Out.empty() ? aPts[n - 1] : Out.back();
      const TFPoint& B = aPts[i];
      const TFPoint& C = aPts[(i + 1) % n];
      const TFPoint U = Sub(B, A), V = Sub(C, B);
      const double Lu = std::hypot(U.X, U.Y), Lv = std::hypot(V.X, V.Y);
      // A vertex goes only while at least three points would remain. Its in and out directions
      // must be parallel within a relative 1e-12 and point the same way. For
      // (0,0),(1,0),(2,0),(2,1),(0,1), at (1,0) U=(1,0) and V=(1,0) give cross 0 and dot 1, so it
      // is dropped. A spike has dot below 0 and stays, and so does a repeated point, whose
      // zero-length U gives dot 0.
      if (Out.size() + (n - i) > 3 && std::fabs(Cross(U, V)) <= 1e-12 * Lu * Lv && U.X * V.X + U.Y * V.Y > 0) {
        Dropped = true;
        continue;
      }
      Out.push_back(B);
    }
    aPts = std::move(Out);
  }
}

// The whole line is zeroed first, so every field other than the two ends (the width among them)
// starts at zero.
TFLine MakeLine(const TFPoint& S, const TFPoint& E) {
  TFLine L;
  std::memset(static_cast<void*>(&L), 0, sizeof(L));
  L.sXY = S;
  L.eXY = E;
  return L;
}

// The lines of the closed polygon C (last point equal to the first), each shifted by aSigned.
void ShiftedEdges(const TDynFPoints& C, double aSigned, TDynFLines& aLines) {
  // One line is made for each consecutive pair. A closed list of n + 1 points gives n lines, and
  // line i belongs to the corner pair C[i], C[i + 1].
  aLines.clear();
  if (C.size() < 2) return;
  aLines.reserve(C.size());
  for (std::size_t i = 0; i + 1 < C.size(); ++i) {
    TFPoint S = C[i], E = C[i + 1];
    // LineShift moves both ends in place by the signed distance; LineSign sets that sign from the
    // orientation and whether the outline grows.
    M2dManager->LineShift(S, E, aSigned);
    aLines.push_back(MakeLine(S, E));
  }
}

// Is the mitre point X of a corner at vertex V with offset d within the limit? An outer corner of
// a very sharp angle would otherwise reach far beyond the offset (a 2-degree corner: 57 d).
bool WithinMitreLimit(const TFPoint& X, const TFPoint& V, double d, double aLimit) {
  // Example: with a limit of 2 and an offset of 1, a mitre point 2.5 from the vertex fails, and
  // JoinLines bevels that corner instead.
  return Dist(X, V) <= aLimit * d + JoinTol;
}

// ---- the point join ---------------------------------------------------------------------------

// Joins the shifted lines L (one per edge of the closed point list C) into a line-and-arc
// outline. For a closed outline the last line's end is added only where the closing join leaves
// a gap, so that a closing inner corner makes no spike.
void JoinLines(const TDynFPoints& C, const TDynFLines& L, bool aBufferOut, bool aRound, bool aClosed,
               TRotateOrient aOrient, double aMitreLimit, TList* aOut) {
  // There are n corners: corner i joins L[i] to L[i + 1] at vertex C[i + 1], and the closing
  // corner joins L[n - 1] to L[0] at C[0].
  const std::size_t n = L.size();
  // Returns the points to add for one corner, and sets aMet when the two lines were joined there,
  // by a crossing, a mitre or a bevel.
  auto Corner = [&](const TFLine& A, const TFLine& B, const TFPoint& V, bool aClosing, bool& aMet) {
    aMet = false;
    double xc, yc;
    // Lines running straight on meet end to end (a segment test would call it an overlap).
    {
      const TFPoint U = Sub(A.eXY, A.sXY), W = Sub(B.eXY, B.sXY);
      // The lines must be parallel within a relative 1e-12, point the same way, and have A's end
      // on B's start within 1e-9.
      if (std::fabs(Cross(U, W)) <= 1e-12 * std::hypot(U.X, U.Y) * std::hypot(W.X, W.Y) && U.X * W.X + U.Y * W.Y > 0 &&
          Near(A.eXY, B.sXY, 1e-9)) {
        aMet = true;
        return std::vector<TFPoint>{A.eXY};
      }
    }
    TLineIntersectionMode Mode = lNoIntersection;
    // This is a test of the two segments as drawn, with a tolerance of 1e-8, and it is tried
    // before any extension.
    const bool SegMeet =
        M2dQueryer->Intersected_Line(A.x1, A.y1, A.x2, A.y2, B.x1, B.y1, B.x2, B.y2, xc, yc, &Mode, 1e-8);
    // Round joins use only a true crossing of the segments. Any other corner returns no point with
    // aMet false, and RoundGap then fills it with an arc or two points.
    if (aRound) {
      if (SegMeet) {
        aMet = true;
        return std::vector<TFPoint>{{xc, yc}};
      }
      return std::vector<TFPoint>{};
    }
    if (SegMeet) {
      aMet = true;
      return std::vector<TFPoint>{{xc, yc}};
    }
    // Mitre joins extend both lines to their meeting point. Lines that never meet (parallel ones)
    // give no point, and the gap is left open.
    if (!M2dQueryer->Intersected_ExtendLine(A.x1, A.y1, A.x2, A.y2, B.x1, B.y1, B.x2, B.y2, xc, yc, nullptr, JoinTol))
      return std::vector<TFPoint>{};
    aMet = true;
    // d is the shifted end's distance from the source vertex, which is the offset itself.
    const double d = Dist(A.eXY, V);
    if (WithinMitreLimit({xc, yc}, V, d, aMitreLimit)) return std::vector<TFPoint>{{xc, yc}};
    (void)aClosing;
    // The mitre is too long here, so both shifted ends are added as a bevel. aMet stays true, so
    // no round arc is added as well.
    return std::vector<TFPoint>{A.eXY, B.sXY};  // bevelled
  };
  auto RoundGap = [&](const TFLine& A, const TFLine& B, const TFPoint& V, bool aClosing) {
    // A gap shorter than BridgeGap gets the two ends as points, with no arc.
    if (Dist(A.eXY, B.sXY) < BridgeGap) {
      M2dManager->Add_TFLineArcList_Point(aOut, A.eXY, 3);
      M2dManager->Add_TFLineArcList_Point(aOut, B.sXY, 3);
      return;
    }
    TRotateOrient O;
    // The closing corner takes its turn from the direction of the buffer: it follows the outline's
    // orientation when growing and the opposite one when shrinking. The other corners take it from
    // the turn of the two lines: a positive cross product gives a counter-clockwise arc.
    if (aClosing) {
      O = aBufferOut ? aOrient : (aOrient == oCCW ? oCW : oCCW);
    } else {
      O = Cross(Sub(A.eXY, A.sXY), Sub(B.eXY, B.sXY)) > 0 ? oCCW : oCW;
    }
    // The arc has its centre on the source vertex, so its radius is the offset distance.
    M2dManager->Add_TFLineArcList_Arc(aOut, A.eXY, B.sXY, V, O);
  };
  // Only corner points are added here, never a line's own ends, so each line runs from one
  // corner's point to the next one.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    bool Met;
    const std::vector<TFPoint> Pts = Corner(L[i], L[i + 1], C[i + 1], false, Met);
    for (const TFPoint& P : Pts) M2dManager->Add_TFLineArcList_Point(aOut, P, 3);
    if (!Met && aRound) RoundGap(L[i], L[i + 1], C[i + 1], false);
  }
  // An open outline ends at the last line's end, and no closing corner is made.
  if (!aClosed) {
    M2dManager->Add_TFLineArcList_Point(aOut, L[n - 1].eXY, 3);
    return;
  }
  bool Met;
  // The closing corner is done last, so the closed outline ends where it began.
  const std::vector<TFPoint> Pts = Corner(L[n - 1], L[0], C[0], true, Met);
  // When the closing lines did not meet, the last line's end is added first, and a round gap then
  // runs on from there to L[0]'s start.
  if (!Met) M2dManager->Add_TFLineArcList_Point(aOut, L[n - 1].eXY, 3);
  for (const TFPoint& P : Pts) M2dManager->Add_TFLineArcList_Point(aOut, P, 3);
  if (!Met && aRound) RoundGap(L[n - 1], L[0], C[0], true);
}

// ---- line-and-arc pieces ------------------------------------------------------------------------

using m2d_arcs::TPiece;

// A laPts item of 1 to 3 points becomes one segment from its first point to its last. A middle
// point is not part of the piece; SignedArea adds it separately. Items with other point counts are
// rejected.
bool PieceOf(const TFLineArc* LA, TPiece& P) {
  if (!LA) return false;
  if (LA->laType == laArc) {
    P = {true, LA->laArcSXY, LA->laArcEXY, LA->laArcCXY, LA->laArcOrient};
    return true;
  }
  if (LA->laPtNum < 1 || LA->laPtNum > 3) return false;
  P = {false, LA->laPoints[0], LA->laPoints[LA->laPtNum - 1], {}, oCCW};
  return true;
}

// Items that PieceOf rejects are skipped, so the index of a piece can differ from the index of its
// item.
std::vector<TPiece> PiecesOf(const TList* aList) {
  std::vector<TPiece> Out;
  for (int32_t i = 0; i < aList->Count(); ++i) {
    TPiece P;
    if (PieceOf(static_cast<const TFLineArc*>(aList->Items(i)), P)) Out.push_back(P);
  }
  return Out;
}

// Signed sweep of an arc in radians (positive counter-clockwise), a full turn for start = end.
double Sweep(const TPiece& P) {
  // Only the angles of the ends are used, so the radius does not matter.
  const double a0 = std::atan2(P.S.Y - P.C.Y, P.S.X - P.C.X);
  const double a1 = std::atan2(P.E.Y - P.C.Y, P.E.X - P.C.X);
  double s = a1 - a0;
  constexpr double TwoPi = 2 * std::numbers::pi;
  // Counter-clockwise sweeps fall in (0, 2 pi] and clockwise ones in [-2 pi, 0). Example: start at
  // angle 0 and end at pi/2 gives pi/2 counter-clockwise, but pi/2 - 2 pi = -3 pi/2 clockwise.
  if (P.O == oCCW) {
    while (s <= 0) s += TwoPi;
  } else {
    while (s >= 0) s -= TwoPi;
  }
  return s;
}

// The signed area of a closed line-and-arc loop: the polygon of the pieces' ends and, for every
// arc, the circular segment between its chord and the arc.
double SignedArea(const TList* aLoop) {
  // The sum is positive for a counter-clockwise loop.
  double A = 0;
  for (int32_t i = 0; i < aLoop->Count(); ++i) {
    TPiece P;
    if (!PieceOf(static_cast<const TFLineArc*>(aLoop->Items(i)), P)) continue;
    if (P.Arc) {
      const double R = Dist(P.S, P.C), s = Sweep(P);
      // The circular segment 0.5 R^2 (s - sin s) takes its sign from s. For a disc of two
      // counter-clockwise half circles of radius 1 about the origin, each arc adds pi/2 and the
      // chord terms are zero, so the area is pi.
      A += 0.5 * R * R * (s - std::sin(s));
    }
    A += 0.5 * Cross(P.S, P.E);
    // The step to the next piece's start closes the gaps that laPts runs leave.
    TPiece Q;
    // The last piece is followed by the first item. This closes the loop, and it also bridges any
    // gap between consecutive items.
    if (PieceOf(static_cast<const TFLineArc*>(aLoop->Items((i + 1) % aLoop->Count())), Q))
      A += 0.5 * Cross(P.E, Q.S);
  }
  // A laPts item of three points: its middle point takes part too.
  for (int32_t i = 0; i < aLoop->Count(); ++i) {
    // For three points, the chord from the first to the last counted above is swapped for the path
    // through the middle point.
    auto LA = static_cast<const TFLineArc*>(aLoop->Items(i));
    if (LA && LA->laType == laPts && LA->laPtNum == 3)
      A += 0.5 * (Cross(LA->laPoints[0], LA->laPoints[1]) + Cross(LA->laPoints[1], LA->laPoints[2]) -
                  Cross(LA->laPoints[0], LA->laPoints[2]));
  }
  return A;
}

// A loop's points with its arcs flattened (at the shape decoder's chord height).
void FlattenInto(const TList* aLnArcLst, TDynFPoints& aPts) {
  // Add skips a point within 1e-12 of the last one, so an arc's start is not repeated after the
  // point that came before it.
  aPts.clear();
  auto Add = [&aPts](const TFPoint& P) {
    if (aPts.empty() || !Near(aPts.back(), P, 1e-12)) aPts.push_back(P);
  };
  for (int32_t i = 0; i < aLnArcLst->Count(); ++i) {
    auto LA = static_cast<const TFLineArc*>(aLnArcLst->Items(i));
    if (!LA) continue;
    if (LA->laType == laPts) {
      // At most three points are read from a laPts item, and a negative count reads none.
      for (int32_t k = 0; k < std::clamp<int32_t>(LA->laPtNum, 0, 3); ++k) Add(LA->laPoints[k]);
      continue;
    }
    // FlattenArc sets its step from the chord height M2dCircleSegmentHeight. It gives just the two
    // ends for a short arc under half a turn, and a full circle for an arc whose ends coincide.
    m2d_arcs::FlattenArc(LA->laArcSXY, LA->laArcEXY, LA->laArcCXY, LA->laArcOrient, M2dCircleSegmentHeight, Add);
  }
  // The closing point repeats the first.
  if (aPts.size() > 1 && Near(aPts.back(), aPts.front(), 1e-12)) aPts.pop_back();
}

void FlattenToList(const TList* aLnArcLst, TList* aPtLst) {
  // The guard spans both the flattening and the copy into the list.
  const detail::TCurveSegmentLengthGuard Guard(FlattenMil);
  TDynFPoints Pts;
  FlattenInto(aLnArcLst, Pts);
  // The target list is cleared before it is refilled, with one new heap TFPoint per flattened
  // point.
  M2dManager->Clear_TFPointList(aPtLst, true);
  aPtLst->SetCapacity(int32_t(Pts.size()));
  for (const TFPoint& P : Pts) aPtLst->Add(new TFPoint(P));
}

// The distance from P to a piece: a segment, or an arc (its circle where P lies within its
// sweep, else its nearer end).
double DistToPiece(const TFPoint& P, const TPiece& Q) {
  // For an arc, a helper arc ToP runs from Q's start to the ray through P. Its end is set one unit
  // from the centre, which Sweep ignores. P lies within Q's sweep when ToP's sweep is no larger
  // than Q's. Example: for a counter-clockwise quarter arc from angle 0 to pi/2, a P at angle pi/4
  // gives pi/4, which is within the arc, so the result is the radial distance.
  if (Q.Arc) {
    const double R = Dist(Q.S, Q.C);
    const double a = std::atan2(P.Y - Q.C.Y, P.X - Q.C.X);
    const TPiece ToP{true, Q.S, {Q.C.X + std::cos(a), Q.C.Y + std::sin(a)}, Q.C, Q.O};
    if (std::fabs(Sweep(ToP)) <= std::fabs(Sweep(Q))) return std::fabs(Dist(P, Q.C) - R);
    return std::min(Dist(P, Q.S), Dist(P, Q.E));
  }
  const double dx = Q.E.X - Q.S.X, dy = Q.E.Y - Q.S.Y, L2 = dx * dx + dy * dy;
  // The projection onto the segment is clamped to 0..1. A segment of zero length gives the
  // distance to its start.
  const double t = L2 > 0 ? std::clamp(((P.X - Q.S.X) * dx + (P.Y - Q.S.Y) * dy) / L2, 0.0, 1.0) : 0.0;
  return std::hypot(P.X - Q.S.X - t * dx, P.Y - Q.S.Y - t * dy);
}

// A point well inside the loop's longest piece: its middle.
bool ProbeOf(const TList* aLoop, TFPoint& aProbe) {
  // The best length starts at -1 so that the first piece is always taken. The result is false for
  // a loop whose pieces all have zero length, or that has no pieces.
  double Best = -1;
  for (int32_t i = 0; i < aLoop->Count(); ++i) {
    TPiece P;
    if (!PieceOf(static_cast<const TFLineArc*>(aLoop->Items(i)), P)) continue;
    double L;
    TFPoint M;
    if (P.Arc) {
      const double R = Dist(P.S, P.C), s = Sweep(P);
      // The middle of an arc lies at its start angle plus half its signed sweep.
      const double a = std::atan2(P.S.Y - P.C.Y, P.S.X - P.C.X) + s / 2;
      L = R * std::fabs(s);
      M = {P.C.X + R * std::cos(a), P.C.Y + R * std::sin(a)};
    } else {
      L = Dist(P.S, P.E);
      M = {(P.S.X + P.E.X) / 2, (P.S.Y + P.E.Y) / 2};
    }
    if (L > Best) {
      Best = L;
      aProbe = M;
    }
  }
  return Best > 0;
}

// The source outline of an offset, for telling its pieces from folds: a piece of the offset keeps
// the full distance from every part of the source.
struct TSource {
  // These are the unshifted pieces the offset was made from. BufferPoints uses the closed edges,
  // and the line-and-arc buffer uses the rebuilt source list.
  std::vector<TPiece> Pieces;
  double d;
  bool Clear(const TList* aLoop) const {
    TFPoint M{};
    if (!ProbeOf(aLoop, M)) return false;
    // The limit is 0.1 % short of d, so a probe that is really d away still passes despite
    // rounding.
    const double Need = d * (1 - 1e-3);
    for (const TPiece& Q : Pieces) {
      // Boxes first: most of a long outline is far away.
      if (!Q.Arc && (std::min(Q.S.X, Q.E.X) - M.X > Need || M.X - std::max(Q.S.X, Q.E.X) > Need ||
                     std::min(Q.S.Y, Q.E.Y) - M.Y > Need || M.Y - std::max(Q.S.Y, Q.E.Y) > Need))
        continue;
      // A probe nearer than the limit to any source piece marks the loop as a fold.
      if (DistToPiece(M, Q) < Need) return false;
    }
    return true;
  }
};

struct TLoopInfo {
  // Owned by this record until ClassifyLoops hands it to a list or frees it.
  TList* Loop;
  // Absolute area, used only to sort.
  double Area;
  // Filled lazily: only loops tested for nesting or kept are flattened.
  TDynFPoints Flat;
  // Set only for kept loops, as a quick reject before the point-in-polygon test.
  TFRect Box;
};

// The loops of a decomposed offset sorted by what they are: loops turning like the source outline
// and lying in no larger such loop are the offset's pieces (largest first, into aValid); the
// others (loops turned over where the offset folded back, or nested in a fold) go to aOther.
void ClassifyLoops(TList* aA, TList* aB, TRotateOrient aOrient, const TSource& aSource, TList* aValid,
                   TList* aOther) {
  std::vector<TLoopInfo> Good, Bad;
  for (TList* Src : {aA, aB}) {
    for (int32_t i = 0; i < Src->Count(); ++i) {
      auto Loop = static_cast<TList*>(Src->Items(i));
      const double A = SignedArea(Loop);
      // A loop fits when its area has the source's sign, beyond 1e-12, and its probe keeps the
      // offset distance from the source.
      const bool Fits = (aOrient == oCCW ? A > 1e-12 : A < -1e-12) && aSource.Clear(Loop);
      (Fits ? Good : Bad).push_back({Loop, std::fabs(A), {}, {}});
    }
    // The source lists are emptied without freeing their loops. From here on the loops belong to
    // the two vectors.
    Src->Clear();
  }
  // The sort is stable, so loops of equal area keep their order: A's loops before B's, and each in
  // list order.
  std::stable_sort(Good.begin(), Good.end(), [](const TLoopInfo& a, const TLoopInfo& b) { return a.Area > b.Area; });
  std::vector<TLoopInfo*> Kept;
  for (TLoopInfo& G : Good) {
    bool Nested = false;
    if (!Kept.empty()) {
      // The first and largest good loop has nothing to lie in, so it skips flattening here and is
      // flattened once it is kept.
      FlattenInto(G.Loop, G.Flat);
      if (!G.Flat.empty()) {
        // Only the first flattened point is tested against each kept loop.
        const TFPoint P = G.Flat.front();
        for (TLoopInfo* K : Kept) {
          if (P.X < K->Box.Left || P.X > K->Box.Right || P.Y < K->Box.Bottom || P.Y > K->Box.Top) continue;
          if (M2dPolygonManager->IsPtInPolygon(P, K->Flat)) {
            Nested = true;
            break;
          }
        }
      }
    }
    if (Nested) {
      Bad.push_back({G.Loop, G.Area, {}, {}});
      continue;
    }
    if (G.Flat.empty()) FlattenInto(G.Loop, G.Flat);
    // The starting box is widened by every flattened point below.
    G.Box = detail::MakeRect(1e300, -1e300, -1e300, 1e300);
    for (const TFPoint& P : G.Flat) {
      G.Box.Left = std::min(G.Box.Left, P.X);
      G.Box.Right = std::max(G.Box.Right, P.X);
      G.Box.Top = std::max(G.Box.Top, P.Y);
      G.Box.Bottom = std::min(G.Box.Bottom, P.Y);
    }
    // Good is not resized after this loop begins, so these pointers stay valid.
    Kept.push_back(&G);
  }
  for (TLoopInfo* K : Kept) {
    // A loop with no target list is cleared and deleted here, so no loop is left without an owner.
    if (aValid) {
      aValid->Add(K->Loop);
    } else {
      M2dManager->Clear_TFLineArcList(K->Loop);
      delete K->Loop;
    }
  }
  for (TLoopInfo& B : Bad) {
    if (aOther) {
      aOther->Add(B.Loop);
    } else {
      M2dManager->Clear_TFLineArcList(B.Loop);
      delete B.Loop;
    }
  }
}

// Cuts the joined outline at its crossings; the output becomes the largest piece. The pieces go
// to APolyXXXs (the offset's pieces) and BPolyXXXs (the rest) when given.
void SplitJoined(TList* aOut, TRotateOrient aOrient, const TSource& aSource, TList* APolyXXXs, TList* BPolyXXXs) {
  // A and B receive the decomposed loops. When the decomposition fails, aOut keeps the joined
  // outline unchanged.
  TList A, B;
  int32_t Cuts = 0;
  if (!M2dPolygonManager->DeComposePolyXXX_TFLineArcList(aOut, &A, &B, Cuts)) return;
  TList Valid, Other;
  // Without BPolyXXXs no list is passed for rejected loops, so ClassifyLoops frees them.
  ClassifyLoops(&A, &B, aOrient, aSource, &Valid, BPolyXXXs ? &Other : nullptr);
  M2dManager->Clear_TFLineArcList(aOut);
  // The first valid loop is the largest one kept. If no loop was kept, aOut stays empty.
  if (Valid.Count() > 0) M2dManager->Copy_TFLineArcList(static_cast<TList*>(Valid.Items(0)), aOut, true);
  if (APolyXXXs) {
    // The caller's list is cleared, then takes over the valid loops' pointers.
    M2dManager->Clear_TFLineArcListList(APolyXXXs);
    for (int32_t i = 0; i < Valid.Count(); ++i) APolyXXXs->Add(Valid.Items(i));
  } else {
    // With no APolyXXXs list, the valid loops are freed once aOut holds its copy.
    M2dManager->Clear_TFLineArcListList(&Valid);
  }
  if (BPolyXXXs) {
    M2dManager->Clear_TFLineArcListList(BPolyXXXs);
    for (int32_t i = 0; i < Other.Count(); ++i) BPolyXXXs->Add(Other.Items(i));
  }
}

// The buffer of a point outline into a line-and-arc list (cleared first).
bool BufferPoints(const TDynFPoints& aPts, bool aClosed, double shiftL, TList* aOut, bool aSplit, bool aRound,
                  TList* APolyXXXs, TList* BPolyXXXs, double aMitreLimit) {
  // aOut is cleared even when the input is then rejected.
  M2dManager->Clear_TFLineArcList(aOut);
  TDynFPoints C = Regular(aPts);
  if (aClosed) DropStraightVertices(C);
  // The input needs two distinct points and a finite, nonzero shift.
  if (C.size() < 2 || shiftL == 0 || !std::isfinite(shiftL)) return false;
  // The list is closed again, so even an open input gets a closing edge for the orientation and
  // for ShiftedEdges.
  C.push_back(C.front());
  double Area = 0;
  const TRotateOrient Orient = M2dPolygonManager->GetPolygonOrientation_TDynFPoints(C, Area);
  TDynFLines Lines;
  // A positive shiftL grows the outline: LineSign turns that into a shift to the outside for
  // either orientation.
  ShiftedEdges(C, LineSign(Orient, shiftL > 0) * std::fabs(shiftL), Lines);
  JoinLines(C, Lines, shiftL > 0, aRound, aClosed, Orient, aMitreLimit, aOut);
  if (aSplit && (APolyXXXs || BPolyXXXs)) {
    // The source pieces are the unshifted closed edges, checked at the offset distance.
    TSource Src{{}, std::fabs(shiftL)};
    Src.Pieces.reserve(C.size());
    for (std::size_t i = 0; i + 1 < C.size(); ++i) Src.Pieces.push_back({false, C[i], C[i + 1], {}, oCCW});
    SplitJoined(aOut, Orient, Src, APolyXXXs, BPolyXXXs);
  }
  return aOut->Count() > 0;
}

}  // namespace

// ---- shifted edges ------------------------------------------------------------------------------

bool TM2dPolygonManager::GetPolygonShiftOutlines_TDynFPoints(const TDynFPoints& polygon, double aShiftSpace,
                                                             TDynFLines& aOutlines, TRotateOrient& aOrient) const {
  aOutlines.clear();
  // At least three points are needed before AddFirstToEnd closes the list.
  if (polygon.size() < 3) return false;
  TDynFPoints C = polygon;
  AddFirstToEnd(C);
  double Area = 0;
  aOrient = GetPolygonOrientation_TDynFPoints(C, Area);
  ShiftedEdges(C, LineSign(aOrient, aShiftSpace > 0) * std::fabs(aShiftSpace), aOutlines);
  // The first line is repeated at the end, so that each line can be paired with the next, the
  // closing pair included. A triangle gives four lines.
  if (!aOutlines.empty()) aOutlines.push_back(aOutlines.front());
  return aOutlines.size() > 2;
}

bool TM2dPolygonManager::GetPolygonShiftOutlines_TFPointList(TList* ptLst, bool, double aShiftSpace,
                                                             TList* aOutLines, TRotateOrient& aOrient) const {
  if (!aOutLines) return false;
  // The output lines are cleared first and then filled with heap copies.
  M2dManager->Clear_TFLinesList(aOutLines, true);
  TDynFPoints C = M2dManager->Convert_TFPointList_To_TDynFPoints(ptLst);
  // Two points are enough here, unlike the TDynFPoints overload.
  if (C.size() < 2) return false;
  AddFirstToEnd(C);
  double Area = 0;
  aOrient = GetPolygonOrientation_TDynFPoints(C, Area);
  TDynFLines Lines;
  ShiftedEdges(C, LineSign(aOrient, aShiftSpace > 0) * std::fabs(aShiftSpace), Lines);
  for (const TFLine& L : Lines) aOutLines->Add(new TFLine(L));
  return aOutLines->Count() > 0;
}

bool TM2dPolygonManager::GetPolygonShiftOutlines_TFLinearcList(TList* oArcLnLst, bool aIsClosedPolygon,
                                                               double aShiftSpace, TList* aOutLines,
                                                               TRotateOrient& aOrient) const {
  if (!aOutLines) return false;
  M2dManager->Clear_TFLineArcList(aOutLines);
  // The input needs at least two items and a finite, nonzero shift.
  if (!oArcLnLst || oArcLnLst->Count() < 2 || aShiftSpace == 0 || !std::isfinite(aShiftSpace)) return false;
  const double d = std::fabs(aShiftSpace);
  const bool Grow = aShiftSpace > 0;
  // The orientation counts the arcs' bulges: a disc of two half circles has no polygon area.
  aOrient = SignedArea(oArcLnLst) < 0 ? oCW : oCCW;
  // Rebuilt as single pieces.
  std::vector<TPiece> Ps;
  // Cur is the point the outline has reached; Have is false until the first point arrives.
  bool Have = false;
  TFPoint Cur{};
  // A point farther than SamePointTol from Cur adds a segment from Cur to it. A nearer point is
  // merged away, and the earlier Cur is kept.
  auto StepTo = [&](const TFPoint& P) {
    if (Have && !Near(Cur, P, SamePointTol)) Ps.push_back({false, Cur, P, {}, oCCW});
    if (!Have || !Near(Cur, P, SamePointTol)) Cur = P;
    Have = true;
  };
  for (int32_t i = 0; i < oArcLnLst->Count(); ++i) {
    auto LA = static_cast<const TFLineArc*>(oArcLnLst->Items(i));
    if (!LA) continue;
    if (LA->laType == laPts) {
      for (int32_t k = 0; k < std::clamp<int32_t>(LA->laPtNum, 0, 3); ++k) StepTo(LA->laPoints[k]);
      continue;
    }
    StepTo(LA->laArcSXY);
    // An arc whose ends coincide is reduced to its start point.
    if (Near(LA->laArcSXY, LA->laArcEXY, SamePointTol)) continue;
    const bool WithOrient = LA->laArcOrient == aOrient;
    const double R = Dist(LA->laArcSXY, LA->laArcCXY);
    // An arc of radius at most d that the offset would move toward its centre is dropped. Cur
    // stays at its start, so the next piece's start adds its chord instead. Example: growing a
    // counter-clockwise outline with a clockwise notch arc of radius 0.5 by d = 1 replaces the arc
    // with a straight segment.
    if (R <= d && ((Grow && !WithOrient) || (!Grow && WithOrient))) continue;  // would collapse
    Ps.push_back({true, LA->laArcSXY, LA->laArcEXY, LA->laArcCXY, LA->laArcOrient});
    // The next piece continues from the arc's end.
    Cur = LA->laArcEXY;
  }
  // The source list is replaced by the rebuilt pieces, so it matches the shifted list one to one.
  // OutlinesToArcLines_TFLineArcList and the split's source both rely on that.
  M2dManager->Clear_TFLineArcList(oArcLnLst);
  for (const TPiece& P : Ps) oArcLnLst->Add(m2d_arcs::NewLineArcItem(P));
  std::vector<TPiece> Sh = Ps;
  // The closing segment goes into the shifted list only; OutlinesToArcLines_TFLineArcList adds the
  // same piece to its copy of the source.
  if (aIsClosedPolygon && Sh.size() >= 2 && !Near(Sh.back().E, Sh.front().S, SamePointTol))
    Sh.push_back({false, Sh.back().E, Sh.front().S, {}, oCCW});
  // Segments shift sideways by this signed distance.
  const double Ls = LineSign(aOrient, Grow) * d;
  for (TPiece& P : Sh) {
    if (!P.Arc) {
      M2dManager->LineShift(P.S, P.E, Ls);
    } else {
      // m is +d where the arc's turn matches the outline and the outline grows, or where neither
      // holds. Otherwise it is -d. Both ends move by m with VectorMoveAlong, taken from the arc's
      // centre, and the centre stays where it is.
      const double m = (P.O == aOrient) == Grow ? d : -d;
      P.S = M2dManager->VectorMoveAlong(P.C, P.S, P.S, m);
      P.E = M2dManager->VectorMoveAlong(P.C, P.E, P.E, m);
    }
    aOutLines->Add(m2d_arcs::NewLineArcItem(P));
  }
  return aOutLines->Count() > 0;
}

// ---- joins ---------------------------------------------------------------------------------------

bool TM2dPolygonManager::OutlinesToPolyXXX(const TDynFPoints& oPolygon, bool aBufferOut, const TDynFLines& aOutlines,
                                           TDynFPoints& nPolygon, bool) const {
  nPolygon.clear();
  const std::size_t n = aOutlines.size();
  // One outline per polygon point is required, with at least three of each. The last parameter is
  // ignored.
  if (n < 3 || oPolygon.size() != n) return false;
  double Area = 0;
  const TRotateOrient Orient = GetPolygonOrientation_TDynFPoints(oPolygon, Area);
  // Gap arcs turn with the polygon when growing and against it when shrinking.
  const TRotateOrient Turn = aBufferOut ? Orient : (Orient == oCCW ? oCW : oCCW);
  // A buffer of 16384 points is reused for each arc's output, and its size is passed as the
  // capacity.
  std::vector<TFPoint> Buf(1 << 14);
  // Pairs i and i + 1 are joined for every i below n - 1, at source vertex oPolygon[i + 1]. No
  // separate closing corner is made.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const TFLine& A = aOutlines[i];
    const TFLine& B = aOutlines[i + 1];
    double xc, yc;
    if (M2dQueryer->Intersected_Line(A.x1, A.y1, A.x2, A.y2, B.x1, B.y1, B.x2, B.y2, xc, yc, nullptr, 1e-8)) {
      nPolygon.push_back({xc, yc});
      continue;
    }
    int32_t Num = 0;
    // When the outlines do not cross, the gap is filled with an arc about the source vertex, from
    // A's end to B's start.
    M2dShapeDecoder->ArcToPolyLine01(oPolygon[i + 1], A.eXY, B.sXY, Turn, Buf.data(), Num, nullptr,
                                     int32_t(Buf.size()));
    nPolygon.insert(nPolygon.end(), Buf.begin(), Buf.begin() + Num);
  }
  return nPolygon.size() > 2;
}

bool TM2dPolygonManager::OutlinesToArcLines_TFPointList(TList* oPtLst, bool aBufferOut, bool blBufferExtendInArc,
                                                        bool aIsClosedPolygon, TList* aLnArcLst,
                                                        TList* aOutLines) const {
  if (!aLnArcLst) return false;
  M2dManager->Clear_TFLineArcList(aLnArcLst);
  if (!oPtLst || !aOutLines || aOutLines->Count() < 2) return false;
  TDynFPoints C = M2dManager->Convert_TFPointList_To_TDynFPoints(oPtLst);
  // The points are closed so that JoinLines can read C[0] and C[i + 1] at every corner.
  AddFirstToEnd(C);
  TDynFLines Lines;
  for (int32_t i = 0; i < aOutLines->Count(); ++i)
    if (auto L = static_cast<const TFLine*>(aOutLines->Items(i))) Lines.push_back(*L);
  // Fewer points than lines would leave some corner without its vertex.
  if (Lines.size() < 2 || C.size() < Lines.size()) return false;
  double Area = 0;
  const TRotateOrient Orient = GetPolygonOrientation_TDynFPoints(C, Area);
  // blBufferExtendInArc selects round joins; otherwise the corners are mitred within FMitreLimit.
  JoinLines(C, Lines, aBufferOut, blBufferExtendInArc, aIsClosedPolygon, Orient, FMitreLimit, aLnArcLst);
  return aLnArcLst->Count() > 0;
}

bool TM2dPolygonManager::OutlinesToArcLines_TFLineArcList(TList* oLnArcLst, bool, TList* aOutLines,
                                                          TList* aLnArcLst, bool aIsClosedPolygon,
                                                          bool blBufferExtendInArc) const {
  if (!aLnArcLst) return false;
  M2dManager->Clear_TFLineArcList(aLnArcLst);
  if (!oLnArcLst || !aOutLines || oLnArcLst->Count() < 2 || aOutLines->Count() < 2) return false;
  // U holds the source pieces and S the shifted ones. Piece k of S is the offset of piece k of U,
  // and U[k].E is the vertex of corner k.
  std::vector<TPiece> U = PiecesOf(oLnArcLst), S = PiecesOf(aOutLines);
  // A closed outline whose ends do not meet has its closing piece in the shifted list only.
  if (aIsClosedPolygon && S.size() == U.size() + 1 && !U.empty())
    U.push_back({false, U.back().E, U.front().S, {}, oCCW});
  // The two lists must match piece for piece.
  if (U.size() != S.size() || S.size() < 2) return false;
  const std::size_t n = S.size();
  const double Limit = FMitreLimit;
  // Where P and Q meet; Q's start moves there and P ends there.
  auto Meet = [&](const TPiece& P, const TPiece& Q, const TFPoint& V, TFPoint& X) {
    int32_t Count = 0;
    TFPoint X2{};
    if (!P.Arc && !Q.Arc) {
      if (M2dQueryer->Intersected_Line(P.S.X, P.S.Y, P.E.X, P.E.Y, Q.S.X, Q.S.Y, Q.E.X, Q.E.Y, X.X, X.Y, nullptr,
                                       JoinTol))
        return true;
      // Round joins accept only a true crossing of two segments. Mitre joins also try the extended
      // lines, with the same length limit as JoinLines.
      if (blBufferExtendInArc) return false;
      if (!M2dQueryer->Intersected_ExtendLine(P.S.X, P.S.Y, P.E.X, P.E.Y, Q.S.X, Q.S.Y, Q.E.X, Q.E.Y, X.X, X.Y,
                                              nullptr, JoinTol))
        return false;
      return WithinMitreLimit(X, V, Dist(P.E, V), Limit);
    }
    // With aFromEnd, the meeting point nearest the end of arc P is taken, which is the one closest
    // to the corner.
    if (P.Arc && Q.Arc) return m2d_arcs::ArcsMeet(P.S, P.E, P.C, P.O, Q.S, Q.E, Q.C, Q.O, X, true, JoinTol);
    if (P.Arc) return M2dQueryer->Intersected_LineArc(Q.S, Q.E, P.S, P.E, P.C, P.O, Count, X, X2, true, true, JoinTol);
    return M2dQueryer->Intersected_LineArc(P.S, P.E, Q.S, Q.E, Q.C, Q.O, Count, X, X2, false, true, JoinTol);
  };
  // An arc adds an arc about its own centre from From to To. A segment, or an arc whose From and
  // To coincide, adds only the To point.
  auto AddUpTo = [&](const TPiece& P, const TFPoint& From, const TFPoint& To) {
    if (P.Arc && !Near(From, To, 1e-9)) {
      M2dManager->Add_TFLineArcList_Arc(aLnArcLst, From, To, P.C, P.O);
      return;
    }
    M2dManager->Add_TFLineArcList_Point(aLnArcLst, To, 2);
  };
  auto Bridge = [&](const TPiece& P, const TPiece& Q, const TFPoint& V) {
    // Like RoundGap: a gap under BridgeGap gets two points, and a larger one gets an arc about the
    // vertex, turning the way the two pieces turn.
    if (Dist(P.E, Q.S) < BridgeGap) {
      M2dManager->Add_TFLineArcList_Point(aLnArcLst, P.E, 2);
      M2dManager->Add_TFLineArcList_Point(aLnArcLst, Q.S, 2);
      return;
    }
    const TRotateOrient O = Cross(Sub(P.E, P.S), Sub(Q.E, Q.S)) > 0 ? oCCW : oCW;
    M2dManager->Add_TFLineArcList_Arc(aLnArcLst, P.E, Q.S, V, O);
  };
  // The closing corner first: where the last and the first piece meet, the outline starts there
  // and the last piece ends there, so that it is added once.
  TFPoint Close{};
  // The closing corner's vertex is the last source piece's end, which is where the first one
  // starts.
  const bool CloseMet = aIsClosedPolygon && Meet(S[n - 1], S[0], U[n - 1].E, Close);
  // When the closing pieces meet, the outline starts at their meeting point, so the first piece is
  // cut there.
  TFPoint Start = CloseMet ? Close : S[0].S;
  M2dManager->Add_TFLineArcList_Point(aLnArcLst, Start, 2);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    TFPoint X;
    // When two pieces meet, piece k ends at X and piece k + 1 starts there.
    if (Meet(S[k], S[k + 1], U[k].E, X)) {
      AddUpTo(S[k], Start, X);
      Start = X;
      continue;
    }
    // Otherwise piece k runs to its own end, a bridge fills the gap, and the next piece starts at
    // its own start.
    AddUpTo(S[k], Start, S[k].E);
    Bridge(S[k], S[k + 1], U[k].E);
    Start = S[k + 1].S;
  }
  // The last piece ends at the closing meet point when there is one, so that corner appears only
  // once.
  AddUpTo(S[n - 1], Start, CloseMet ? Close : S[n - 1].E);
  if (aIsClosedPolygon) {
    if (!CloseMet) Bridge(S[n - 1], S[0], U[n - 1].E);
    // Item 0 is the point item added for Start, so its first point closes the outline.
    auto First = static_cast<const TFLineArc*>(aLnArcLst->Items(0));
    M2dManager->Add_TFLineArcList_Point(aLnArcLst, First->laPoints[0], 2);
  }
  return aLnArcLst->Count() > 0;
}

// ---- buffers ---------------------------------------------------------------------------------------

bool TM2dPolygonManager::PolyXXXBuffer_TFPointList_TFLineArcList(TList* oPtLst, bool aIsClosedPolygon, double shiftL,
                                                                 TList* ALineArcLst, bool aSplitCrossedPolygons,
                                                                 bool blBufferExtendInArc, TList* APolyXXXs,
                                                                 TList* BPolyXXXs) const {
  if (!ALineArcLst) return false;
  // The work is done by BufferPoints, which is also what this returns.
  return BufferPoints(M2dManager->Convert_TFPointList_To_TDynFPoints(oPtLst), aIsClosedPolygon, shiftL, ALineArcLst,
                      aSplitCrossedPolygons, blBufferExtendInArc, APolyXXXs, BPolyXXXs, FMitreLimit);
}

bool TM2dPolygonManager::PolyXXXBuffer_TFLineArcList_TFLineArcList(TList* oLnArcLst, bool aIsClosedPolygon,
                                                                   double shiftL, TList* ALineArcLst,
                                                                   bool aSplitCrossedPolygons,
                                                                   bool blBufferExtendInArc, TList* APolyXXXs,
                                                                   TList* BPolyXXXs) const {
  if (!ALineArcLst) return false;
  M2dManager->Clear_TFLineArcList(ALineArcLst);
  // The output is cleared before the input is checked.
  if (!oLnArcLst || oLnArcLst->Count() < 2) return false;
  // A straight outline (no arcs, every point on one line) has no inside to grow or shrink.
  {
    TDynFPoints Pts;
    bool AnyArc = false;
    // The scan stops at the first arc; any arc means the outline is not straight.
    for (int32_t i = 0; i < oLnArcLst->Count() && !AnyArc; ++i) {
      auto LA = static_cast<const TFLineArc*>(oLnArcLst->Items(i));
      if (!LA) continue;
      if (LA->laType == laArc) {
        AnyArc = true;
      } else {
        for (int32_t k = 0; k < std::clamp<int32_t>(LA->laPtNum, 0, 3); ++k) Pts.push_back(LA->laPoints[k]);
      }
    }
    if (!AnyArc && !Pts.empty()) {
      // Far is the point farthest from the first one, and it sets the direction of the test line.
      std::size_t Far = 0;
      double FarD = 0;
      for (std::size_t k = 0; k < Pts.size(); ++k)
        if (const double D = Dist(Pts[0], Pts[k]); D > FarD) {
          FarD = D;
          Far = k;
        }
      bool Straight = true;
      const TFPoint Dir = Sub(Pts[Far], Pts[0]);
      // The tolerance is relative to the outline's length, but never smaller than M2dEpsilon.
      const double Tol = std::max(M2dEpsilon, 1e-9 * FarD);
      for (const TFPoint& P : Pts)
        if (FarD > 0 && std::fabs(Cross(Dir, Sub(P, Pts[0]))) / FarD > Tol) {
          Straight = false;
          break;
        }
      if (Straight) return false;
    }
  }
  TList Shifted;
  TRotateOrient Orient = oCCW;
  // This also rewrites oLnArcLst into single pieces that match Shifted.
  if (!GetPolygonShiftOutlines_TFLinearcList(oLnArcLst, aIsClosedPolygon, shiftL, &Shifted, Orient)) return false;
  // The join's own result is not checked; success is judged by the output's count below.
  OutlinesToArcLines_TFLineArcList(oLnArcLst, shiftL > 0, &Shifted, ALineArcLst, aIsClosedPolygon,
                                   blBufferExtendInArc);
  M2dManager->Clear_TFLineArcList(&Shifted);
  if (aSplitCrossedPolygons && (APolyXXXs || BPolyXXXs))
    SplitJoined(ALineArcLst, Orient, TSource{PiecesOf(oLnArcLst), std::fabs(shiftL)}, APolyXXXs, BPolyXXXs);
  return ALineArcLst->Count() > 0;
}

bool TM2dPolygonManager::PolyXXXBuffer_TFPointList_TFPointList(TList* oPtLst, bool aIsClosedPolygon, double shiftL,
                                                               TList* nPtLst, bool aSplitCrossedPolygons,
                                                               bool PolyXXXinLineArcs, TList* APolyXXXs,
                                                               TList* BPolyXXXs) const {
  if (!nPtLst) return false;
  M2dManager->Clear_TFPointList(nPtLst, true);
  TList Out;
  // BufferPoints' result is not checked; an empty result flattens to an empty point list.
  BufferPoints(M2dManager->Convert_TFPointList_To_TDynFPoints(oPtLst), aIsClosedPolygon, shiftL, &Out,
               aSplitCrossedPolygons, PolyXXXinLineArcs, APolyXXXs, BPolyXXXs, FMitreLimit);
  FlattenToList(&Out, nPtLst);
  M2dManager->Clear_TFLineArcList(&Out);
  return nPtLst->Count() > 0;
}

bool TM2dPolygonManager::PolyXXXBuffer_TConstFPoints_TFLineArcList(const TFPoint* oCnstFPts, int32_t aPointNum,
                                                                   bool aIsClosedPolygon, double shiftL,
                                                                   TList* ALineArcLst, bool aSplitCrossedPolygons,
                                                                   bool PolyXXXinLineArcs, TList* APolyXXXs,
                                                                   TList* BPolyXXXs) const {
  if (!ALineArcLst) return false;
  M2dManager->Clear_TFLineArcList(ALineArcLst);
  if (!oCnstFPts || aPointNum < 2) return false;
  const TDynFPoints Pts(oCnstFPts, oCnstFPts + aPointNum);
  return BufferPoints(Pts, aIsClosedPolygon, shiftL, ALineArcLst, aSplitCrossedPolygons, PolyXXXinLineArcs,
                      APolyXXXs, BPolyXXXs, FMitreLimit);
}

bool TM2dPolygonManager::PolyXXXBuffer_TConstFPoints_TFPointList(const TFPoint* oCnstFPts, int32_t aPointNum,
                                                                 bool aIsClosedPolygon, double shiftL, TList* aPtLst,
                                                                 bool aSplitCrossedPolygons, bool PolyXXXinLineArcs,
                                                                 TList* APolyXXXs, TList* BPolyXXXs) const {
  // Invalid input returns before aPtLst is touched. Otherwise FlattenToList clears and refills it.
  if (!aPtLst || !oCnstFPts || aPointNum < 2) return false;
  const TDynFPoints Pts(oCnstFPts, oCnstFPts + aPointNum);
  TList Out;
  BufferPoints(Pts, aIsClosedPolygon, shiftL, &Out, aSplitCrossedPolygons, PolyXXXinLineArcs, APolyXXXs, BPolyXXXs,
               FMitreLimit);
  FlattenToList(&Out, aPtLst);
  M2dManager->Clear_TFLineArcList(&Out);
  return aPtLst->Count() > 0;
}

bool TM2dPolygonManager::PolyXXXBuffer_TConstFPoints_TVecPoints(const TFPoint* oCnstFPts, int32_t aPointNum,
                                                                bool aIsClosedPolygon, double shiftL,
                                                                PVecPoint& nPointHead, PVecPoint& nPointTail,
                                                                bool aSplitCrossedPolygons, bool PolyXXXinLineArcs,
                                                                TList* APolyXXXs, TList* BPolyXXXs) const {
  // Any list the caller passed in is released first, even when the input is then rejected.
  M2dManager->Release_VecPointList(nPointHead, nPointTail);
  if (!oCnstFPts || aPointNum < 1) return false;
  // A zero shift copies the points as they are, and so does a single point.
  if (shiftL == 0) {
    for (int32_t i = 0; i < aPointNum; ++i)
      M2dManager->Add_VecPointList(nPointHead, nPointTail, oCnstFPts[i].X, oCnstFPts[i].Y);
    return nPointHead != nullptr;
  }
  if (aPointNum < 2) return false;
  TDynFPoints Pts(oCnstFPts, oCnstFPts + aPointNum), NewPts;
  if (!PolyXXXBuffer_TDynFPoints_TDynFPoints(Pts, aIsClosedPolygon, shiftL, NewPts, aSplitCrossedPolygons,
                                             PolyXXXinLineArcs, APolyXXXs, BPolyXXXs))
    return false;
  for (const TFPoint& P : NewPts) M2dManager->Add_VecPointList(nPointHead, nPointTail, P.X, P.Y);
  return nPointHead != nullptr;
}

bool TM2dPolygonManager::PolyXXXBuffer_TVecPoints_TVecPoints(PVecPoint oPtHead, PVecPoint oPtTail,
                                                             bool aIsClosedPolygon, double shiftL, PVecPoint& nPtHead,
                                                             PVecPoint& nPtTail, bool aSplitCrossedPolygons,
                                                             bool PolyXXXinLineArcs, TList* APolyXXXs,
                                                             TList* BPolyXXXs) const {
  M2dManager->Release_VecPointList(nPtHead, nPtTail);
  TDynFPoints Pts;
  // The walk stops at the tail, or at a null next when the tail is never reached.
  for (PVecPoint V = oPtHead; V; V = V->next) {
    Pts.push_back(V->XY);
    if (V == oPtTail) break;
  }
  if (Pts.empty()) return false;
  if (shiftL == 0) {
    for (const TFPoint& P : Pts) M2dManager->Add_VecPointList(nPtHead, nPtTail, P.X, P.Y);
    return true;
  }
  // The points go through the TConstFPoints overload. Its own zero-shift copy is not reached,
  // because a zero shift already returned above.
  return PolyXXXBuffer_TConstFPoints_TVecPoints(Pts.data(), int32_t(Pts.size()), aIsClosedPolygon, shiftL, nPtHead,
                                                nPtTail, aSplitCrossedPolygons, PolyXXXinLineArcs, APolyXXXs,
                                                BPolyXXXs);
}

bool TM2dPolygonManager::PolyXXXBuffer_TDynFPoints_TDynFPoints(const TDynFPoints& oPts, bool aIsClosedPolygon,
                                                               double shiftL, TDynFPoints& newPolygon,
                                                               bool aSplitCrossedPolygons, bool PolyXXXinLineArcs,
                                                               TList* APolyXXXs, TList* BPolyXXXs) const {
  newPolygon.clear();
  if (oPts.size() < 2) return false;
  TList Out;
  BufferPoints(oPts, aIsClosedPolygon, shiftL, &Out, aSplitCrossedPolygons, PolyXXXinLineArcs, APolyXXXs, BPolyXXXs,
               FMitreLimit);
  {
    // The guard lasts only for the flattening.
    const detail::TCurveSegmentLengthGuard Guard(FlattenMil);
    FlattenInto(&Out, newPolygon);
  }
  M2dManager->Clear_TFLineArcList(&Out);
  return !newPolygon.empty();
}

bool TM2dPolygonManager::PolygonBuffer01(const TDynFPoints& oPts, double shiftL, TDynDynFPoints& nPts,
                                         bool aSplitCrossedPolygons, TRotateOrients, bool blBufferExtendInArc) const {
  nPts.clear();
  if (oPts.size() < 2) return false;
  TList Out, A;
  // The outline is always treated as closed. Kept loops go to A, and rejected ones are freed
  // because no list is passed for them. The orientation parameter is ignored.
  BufferPoints(oPts, true, shiftL, &Out, aSplitCrossedPolygons, blBufferExtendInArc, &A, nullptr, FMitreLimit);
  const detail::TCurveSegmentLengthGuard Guard(FlattenMil);
  // With splitting, there is one polygon per kept loop, largest first. Without it, the joined
  // outline is returned as it is.
  if (aSplitCrossedPolygons) {
    for (int32_t i = 0; i < A.Count(); ++i) {
      TDynFPoints P;
      FlattenInto(static_cast<const TList*>(A.Items(i)), P);
      // Flattened loops of fewer than three points are dropped.
      if (P.size() > 2) nPts.push_back(std::move(P));
    }
  } else if (Out.Count() > 0) {
    TDynFPoints P;
    FlattenInto(&Out, P);
    if (P.size() > 2) nPts.push_back(std::move(P));
  }
  M2dManager->Clear_TFLineArcListList(&A);
  M2dManager->Clear_TFLineArcList(&Out);
  return !nPts.empty();
}

// ---- fill lines ----------------------------------------------------------------------------------

bool TM2dPolygonManager::PolygonFill_Lines(const TDynFPoints& aPolygon, TList* aLinesLst, double minLnW,
                                           double maxLnW, double* pLineSpace, double aLineDeg) const {
  if (!aLinesLst) return false;
  M2dManager->Clear_TFLinesList(aLinesLst, true);
  // The larger of the two widths sets both the line width and the row spacing.
  const double W = std::max(minLnW, maxLnW);
  if (!(W > 0) || !std::isfinite(W) || !std::isfinite(aLineDeg) || aPolygon.size() < 3) return false;
  TDynDynFPoints Pieces;
  // The inset by half a width keeps each line's full width inside the polygon. Its kept pieces are
  // the regions to hatch.
  if (!PolygonBuffer01(aPolygon, -W / 2, Pieces, true)) return false;
  // Hatch along the X axis of a frame turned by aLineDeg: every piece turned back by -aLineDeg,
  // scan rows one width apart, the crossings of each row paired by the even-odd rule.
  const double a = aLineDeg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  double MinY = 1e300, MaxY = -1e300;
  for (TDynFPoints& P : Pieces)
    for (TFPoint& Q : P) {
      // Each point is rotated by -aLineDeg, so the hatch direction becomes the X axis.
      Q = {Q.X * c + Q.Y * s, -Q.X * s + Q.Y * c};
      MinY = std::min(MinY, Q.Y);
      MaxY = std::max(MaxY, Q.Y);
    }
  if (pLineSpace) *pLineSpace = W;
  const double Span = MaxY - MinY;
  // Example: a span of 10 with a width of 3 gives floor(3.33) + 1 = 4 rows.
  const auto Rows = int64_t(std::floor(Span / W)) + 1;
  // Returns false without drawing anything.
  if (Rows > 1000000) return false;  // more rows than any plot could use
  // Centred rows: the leftover of the span is shared at both ends.
  const double Y0 = MinY + (Span - double(Rows - 1) * W) / 2;
  std::vector<double> Xs;
  for (int64_t r = 0; r < Rows; ++r) {
    // A row on the very edge of the inset would meet it in a single point.
    const double Edge = 1e-9 * std::max(1.0, Span);
    // The clamp keeps every row strictly inside the span.
    const double Y = std::clamp(Y0 + double(r) * W, MinY + Edge, MaxY - Edge);
    Xs.clear();
    for (const TDynFPoints& P : Pieces)
      for (std::size_t i = 0; i < P.size(); ++i) {
        const TFPoint& A = P[i];
        const TFPoint& B = P[(i + 1) % P.size()];
        // An edge counts only when its ends lie on opposite sides of the row, with the half-open
        // test. Horizontal edges never count, so the division below never divides by zero.
        if ((A.Y <= Y) == (B.Y <= Y)) continue;  // half-open: a vertex on the row counts once
        Xs.push_back(A.X + (Y - A.Y) * (B.X - A.X) / (B.Y - A.Y));
      }
    // Sorted crossings pair into inside runs by the even-odd rule; an odd last crossing is left
    // unused.
    std::sort(Xs.begin(), Xs.end());
    for (std::size_t k = 0; k + 1 < Xs.size(); k += 2) {
      // Each run's ends are rotated back by +aLineDeg into the polygon's frame.
      auto L =
          new TFLine(MakeLine({Xs[k] * c - Y * s, Xs[k] * s + Y * c}, {Xs[k + 1] * c - Y * s, Xs[k + 1] * s + Y * c}));
      // Every hatch line carries the hatch width.
      L->lnW = W;
      aLinesLst->Add(L);
    }
  }
  return aLinesLst->Count() > 0;
}
