// The shape decoder's curved strokes and ring pads: strokes along arcs with round or square ends
// and the thermals built from them.
#include "Math2dLib/M2dShapeDecode.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dQuery.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
// Two arc ends closer than this count as one point (a full circle), as in ArcToPolyLine02.
constexpr double FullCircleTol = 1e-8;
// The fewest points a thermal spoke is given room for.
constexpr int32_t MinSpokeRoom = 16;

// A null pointer counts as finite, so absent optional vectors pass the check.
bool Finite(const TFPoint* P) { return !P || (std::isfinite(P->X) && std::isfinite(P->Y)); }

double Dist(const TFPoint& A, const TFPoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

}  // namespace

// Appends to Out the outline of a stroke lineW wide along the arc around C from S to E in aOrient,
// with round or square ends. It appends nothing for non-finite input, for a width that is not
// positive, or when S lies on the centre. Given vectors replace the radial directions along which
// the ends are cut.
void TM2dShapeDecoder::ArcStrokeCore(bool aRound, const TFPoint& C, const TFPoint& S, const TFPoint& E,
                                     TRotateOrient aOrient, double lineW, const TFPoint* pStartVec,
                                     const TFPoint* pEndVec, double* pArcSegLength, const TFPoint* pBefore,
                                     int32_t aRoom, TDynFPoints& Out) {
  if (!Finite(&C) || !Finite(&S) || !Finite(&E) || !Finite(pStartVec) || !Finite(pEndVec)) return;
  if (!std::isfinite(lineW) || !(lineW > 0) || M2dQueryer->IsEqual_TFPoint(S, C)) return;
  const bool Closed = M2dQueryer->IsEqual_TFPoint(S, E);
  // A full circle has no ends to cap, so the round case is built as a square one, without the end
  // vector or the length output.
  if (aRound && Closed) {
    ArcStrokeCore(false, C, S, E, aOrient, lineW, pStartVec, nullptr, nullptr, pBefore, aRoom, Out);
    return;
  }
  // A chord shorter than M2dCircleSegmentHeight is stroked as a straight line; a full circle is
  // kept out of this case because its chord is zero.
  if (!Closed && M2dCircleSegmentHeight > Dist(S, E)) {  // too short to bend: the straight stroke
    if (aRound) RndLineCore(S.X, S.Y, E.X, E.Y, lineW, nullptr, aRoom, Out);
    else SqrLineCore(S.X, S.Y, E.X, E.Y, lineW, false, Out);
    return;
  }
  // The outer and inner corners lie half a width either side of S and E along U and V, which
  // default to the radial directions.
  const double w = lineW / 2;
  const TFPoint U = pStartVec ? *pStartVec : M2dManager->VectorSub(S, C);
  const TFPoint V = pEndVec ? *pEndVec : M2dManager->VectorSub(E, C);
  const TFPoint OutS = M2dManager->VectorMoveAlong01(S, U, w), OutE = M2dManager->VectorMoveAlong01(E, V, w);
  TFPoint InnS = M2dManager->VectorMoveAlong01(S, U, -w), InnE = M2dManager->VectorMoveAlong01(E, V, -w);

  bool Collapsed = false;
  // Example: S at radius 1 with lineW 4, so w is 2: the cap circles of radius 2 around S and E
  // meet, and the meeting point nearer C becomes the whole inner side. If the circles do not meet,
  // the inner arc is built as usual.
  if (aRound && Dist(S, C) < w) {
    // The stroke is wider than the arc's radius: the inner side shrinks to the point where the
    // two end caps meet, on the centre's side.
    double x1, y1, x2, y2;
    if (M2dQueryer->Intersected_Circle01(S.X, S.Y, w, E.X, E.Y, w, x1, y1, x2, y2, 1e-8)) {
      const TFPoint P1{x1, y1}, P2{x2, y2};
      InnS = InnE = Dist(P1, C) < Dist(P2, C) ? P1 : P2;
      Collapsed = true;
    }
  }
  // The pieces join without a repeated vertex, the first one also to the vertex before the stroke.
  const TFPoint Before = Out.empty() ? (pBefore ? *pBefore : TFPoint{}) : Out.back();
  // pPrev is null only when nothing precedes the stroke.
  const TFPoint* pPrev = Out.empty() && !pBefore ? nullptr : &Before;
  // Walks the outline once: the outer arc from S to E, the cap around E, the inner side back to S,
  // then the cap around S. Square ends step straight across instead of capping. The inner arc is
  // built forward in its own list and appended reversed.
  auto Build = [&](int32_t PieceRoom, TDynFPoints& Pts) {
    TDynFPoints Inner;
    if (Collapsed) Inner.push_back(InnS);
    else ArcCore(C, InnS, InnE, aOrient, nullptr, FullCircleTol, nullptr, PieceRoom, Inner);
    ArcCore(C, OutS, OutE, aOrient, pArcSegLength, FullCircleTol, pPrev, PieceRoom, Pts);
    if (aRound) ArcCore(E, OutE, InnE, aOrient, nullptr, FullCircleTol, pPrev, PieceRoom, Pts);
    Pts.insert(Pts.end(), Inner.rbegin(), Inner.rend());
    if (aRound) ArcCore(S, InnS, OutS, aOrient, nullptr, FullCircleTol, pPrev, PieceRoom, Pts);
  };
  // The second argument is each piece's room: four arcs share it with round ends, two with square
  // ends.
  BuildFitting(aRoom, aRound ? aRoom / 4 : aRoom / 2, Build, Out);
}

// aPointNum is the count written into aPolygon from StartID; it is zero when there is no room or
// the stroke is rejected.
void TM2dShapeDecoder::ArcStroke(bool aRound, const TFPoint& arcCenter, const TFPoint& arcStart,
                                 const TFPoint& arcEnd, TRotateOrient arcOrient, double lineW, TFPoint* aPolygon,
                                 int32_t StartID, int32_t& aPointNum, const TFPoint* pArcStartExpandVector,
                                 const TFPoint* pArcEndExpandVector, double* pArcSegLength, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, StartID, aCapacity);
  if (Room == 0) return;
  TDynFPoints Pts;
  // The point before StartID, if there is one, keeps the first vertex from repeating it.
  ArcStrokeCore(aRound, arcCenter, arcStart, arcEnd, arcOrient, lineW, pArcStartExpandVector, pArcEndExpandVector,
                pArcSegLength, StartID > 0 ? &aPolygon[StartID - 1] : nullptr, Room, Pts);
  Emit(Pts, aPolygon, StartID, Room, aPointNum);
}

void TM2dShapeDecoder::RndArcToPolygon(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                                       TRotateOrient arcOrient, double lineW, TFPoint* aPolygon, int32_t StartID,
                                       int32_t& aPointNum, const TFPoint* pArcStartExpandVector,
                                       const TFPoint* pArcEndExpandVector, double* pArcSegLength,
                                       int32_t aCapacity) {
  ArcStroke(true, arcCenter, arcStart, arcEnd, arcOrient, lineW, aPolygon, StartID, aPointNum, pArcStartExpandVector,
            pArcEndExpandVector, pArcSegLength, aCapacity);
}

void TM2dShapeDecoder::SqrArcToPolygon(const TFPoint& arcCenter, const TFPoint& arcStart, const TFPoint& arcEnd,
                                       TRotateOrient arcOrient, double lineW, TFPoint* aPolygon, int32_t StartID,
                                       int32_t& aPointNum, const TFPoint* pArcStartExpandVector,
                                       const TFPoint* pArcEndExpandVector, double* pArcSegLength,
                                       int32_t aCapacity) {
  ArcStroke(false, arcCenter, arcStart, arcEnd, arcOrient, lineW, aPolygon, StartID, aPointNum,
            pArcStartExpandVector, pArcEndExpandVector, pArcSegLength, aCapacity);
}

// ---------------------------------------------------------------------------------------------
// Thermals

void TM2dShapeDecoder::ThermalCore(bool aRound, double aCX, double aCY, double InnDia, double OutDia, double GapW,
                                   int32_t SpokeNum, double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum,
                                   TDynIntegers& PolygonStartIDs, int32_t startID, int32_t aCapacity) {
  // Both outputs are reset first, so every early return leaves an empty result.
  aPointNum = 0;
  PolygonStartIDs.clear();
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, InnDia, OutDia, GapW, aRotDeg})) return;
  if (!(InnDia >= 0 && OutDia >= 0 && GapW >= 0 && InnDia <= OutDia) || SpokeNum <= 0) return;
  // A ring of zero width or a zero gap yields nothing.
  if (M2dQueryer->IsEqual_Float(InnDia, OutDia) || M2dQueryer->IsEqual_Float(GapW, 0)) return;
  // Each spoke needs room for MinSpokeRoom points, so a room of 64 allows four spokes at most.
  if (SpokeNum > Room / MinSpokeRoom) return;
  // Rm is the mid-ring radius and t is the ring width, used as the stroke width: diameters 8 and
  // 12 give Rm 5 and t 2.
  const double Rm = (InnDia + OutDia) / 4, t = std::fabs(OutDia - InnDia) / 2, n = SpokeNum;
  double Alpha, Beta;  // a gap's angle and a spoke's sweep
  if (aRound) {
    // The round caps take t / 2 of the gap at either side; the rest is the gap itself.
    const double g = std::max(0.0, std::min(GapW, Rm - t));
    // Example: Rm 5, t 2, GapW 1 and four spokes give g 1 and Alpha asin(0.4) + 0.2, about 0.61
    // rad. Beta is then about (6.28 − 2.45) / 4, which is 0.96 rad.
    Alpha = std::asin(std::min(t / Rm, 1.0)) + g / Rm;
    Beta = (TwoPi - n * Alpha) / n;
    // If the gaps overrun the circle, Beta's magnitude becomes the sweep and Alpha is recomputed,
    // so one gap and one spoke still add up to 2π / n.
    if (Beta < 0) {
      Beta = std::fabs(Beta);
      Alpha = (TwoPi - n * Beta) / n;
    }
    if (!(Beta > 0) || Alpha < 0) return;
  } else {
    // A gap's sides are parallel, GapW apart: the chord of the mid circle that wide must exist,
    // and the gaps must leave some of the ring.
    if (GapW / 2 > Rm) return;
    // Rm 5 and GapW 2 give Alpha 2·asin(0.2), about 0.40 rad.
    Alpha = 2 * std::asin(GapW / 2 / Rm);
    Beta = (TwoPi - n * Alpha) / n;
    if (!(Beta > 0)) return;
  }
  const TFPoint C{aCX, aCY}, P0{aCX + Rm, aCY};
  const TFPoint* pBefore = startID > 0 ? &aPolygon[startID - 1] : nullptr;
  TDynIntegers IDs;
  // IDs is rebuilt on each call, holding each spoke's first index in Pts. q starts at half a gap,
  // so the first gap is centred on angle zero.
  auto Build = [&](int32_t SpokeRoom, TDynFPoints& Pts) {
    IDs.clear();
    double q = Alpha / 2;
    for (int32_t i = 0; i < SpokeNum; ++i) {
      const TFPoint S = M2dManager->RotateXY_Radian(C, P0, q), E = M2dManager->RotateXY_Radian(C, P0, q + Beta);
      IDs.push_back(int32_t(Pts.size()));
      if (aRound) {
        ArcStrokeCore(true, C, S, E, oCCW, t, nullptr, nullptr, nullptr, pBefore, SpokeRoom, Pts);
      } else {
        // Each end is cut along its gap's centre line.
        const double a0 = q - Alpha / 2, a1 = q + Beta + Alpha / 2;
        // S lies Alpha/2 past the centre line at a0, which puts it Rm·sin(Alpha/2) = GapW/2 from
        // that line. Cutting parallel to the line therefore keeps the gap's sides GapW apart.
        const TFPoint U{std::cos(a0), std::sin(a0)}, V{std::cos(a1), std::sin(a1)};
        ArcStrokeCore(false, C, S, E, oCCW, t, &U, &V, nullptr, pBefore, SpokeRoom, Pts);
      }
      q += Beta + Alpha;
    }
  };
  TDynFPoints Pts;
  // The spokes share the room equally, and aRotDeg is applied about the centre only after they are
  // built.
  BuildFitting(Room, Room / SpokeNum, Build, Pts);
  M2dPolygonManager->RotatePolygon_TDynFPoints(Pts, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
  // Spoke starts are handed back only when points were written.
  if (aPointNum > 0) PolygonStartIDs = std::move(IDs);
}

void TM2dShapeDecoder::CircleThermalRndToPolygon(double aCX, double aCY, double InnDia, double OutDia, double GapW,
                                                 int32_t SpokeNum, double aRotDeg, TFPoint* aPolygon,
                                                 int32_t& aPointNum, TDynIntegers& PolygonStartIDs, int32_t startID,
                                                 int32_t aCapacity) {
  ThermalCore(true, aCX, aCY, InnDia, OutDia, GapW, SpokeNum, aRotDeg, aPolygon, aPointNum, PolygonStartIDs, startID,
              aCapacity);
}

void TM2dShapeDecoder::CircleThermalSqrToPolygon(double aCX, double aCY, double InnDia, double OutDia, double GapW,
                                                 int32_t SpokeNum, double aRotDeg, TFPoint* aPolygon,
                                                 int32_t& aPointNum, TDynIntegers& PolygonStartIDs, int32_t startID,
                                                 int32_t aCapacity) {
  ThermalCore(false, aCX, aCY, InnDia, OutDia, GapW, SpokeNum, aRotDeg, aPolygon, aPointNum, PolygonStartIDs, startID,
              aCapacity);
}

// ---------------------------------------------------------------------------------------------
// Strokes along chains

void TM2dShapeDecoder::RndPolyLineToPolygon(PVecPoint /*aPointHead*/, PVecPoint /*aPointTail*/, double /*lineW*/,
                                            double /*aRotDeg*/, TFPoint* /*aPolygon*/, int32_t& aPointNum) {
  // Reports zero points without reading its inputs.
  aPointNum = 0;
}
