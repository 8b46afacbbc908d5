// The shape decoder's pads with holes: the donuts, each one outline with its hole bridged in by
// the polygon manager, and the moire target of rings and crosshair bars.
#include "Math2dLib/M2dShapeDecode.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dPolygonManage.h"
#include "Math2dLib/M2dQuery.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Points a merged outline takes beyond its two parts: each part's closing repeat and the bridge's
// four points.
constexpr int32_t MergeExtra = 8;

// Returns true for an empty list; any NaN or infinity makes it false.
bool AllFinite(std::initializer_list<double> Values) {
  return std::all_of(Values.begin(), Values.end(), [](double V) { return std::isfinite(V); });
}

// Goes through the queryer's float tolerance, so values within that tolerance of 0 also count as
// zero.
bool IsZero(double V) { return M2dQueryer->IsEqual_Float(V, 0); }

// The room for each of the two parts of a merged outline of at most aRoom points.
int32_t PartRoom(int32_t aRoom) { return std::max(0, (aRoom - MergeExtra) / 2); }

}  // namespace

// Appends to Out rather than replacing it, so several outlines can be collected in one list. It
// returns false, appending nothing, when Outer is empty or the polygon manager cannot merge.
bool TM2dShapeDecoder::MergeHole(TDynFPoints& Outer, TDynFPoints& Inner, TDynFPoints& Out) {
  if (Outer.empty()) return false;
  // With no hole, the outer outline alone is appended and the call still counts as a success.
  if (Inner.size() < 3) {  // the hole has closed up: the solid pad
    Out.insert(Out.end(), Outer.begin(), Outer.end());
    return true;
  }
  TDynFPoints Merged;
  // The merge goes into a local list, so a failed merge leaves Out as it was.
  if (!M2dPolygonManager->MergeOutInnPolygon(Outer, Inner, Merged)) return false;
  Out.insert(Out.end(), Merged.begin(), Merged.end());
  return true;
}

// ---------------------------------------------------------------------------------------------
// Rectangles and squares

void TM2dShapeDecoder::RectDonutCore(double aCX, double aCY, double OutHalfW, double OutHalfH, double CornerRad,
                                     double aLineW, TCorners aCorners, int32_t aRoom, TDynFPoints& Out) {
  if (!AllFinite({aCX, aCY, OutHalfW, OutHalfH, CornerRad, aLineW})) return;
  // A line width equal to the smaller half size is allowed; it closes the hole and is handled
  // below.
  if (!(OutHalfW > 0 && OutHalfH > 0 && aLineW > 0 && aLineW <= std::min(OutHalfW, OutHalfH))) return;
  // For example, half sizes 5 by 3 with line width 1 give a hole with half sizes 4 by 2.
  const double InnW = OutHalfW - aLineW, InnH = OutHalfH - aLineW;
  auto Build = [&](int32_t Part, TDynFPoints& Pts) {
    TDynFPoints Outer, Inner;
    if (IsZero(CornerRad)) {
      SqrRectCore(aCX, aCY, OutHalfW, OutHalfH, Outer);
      SqrRectCore(aCX, aCY, InnW, InnH, Inner);
    } else {
      RndRectCore(aCX, aCY, OutHalfW, OutHalfH, CornerRad, nullptr, aCorners, Part, Outer);
      // The hole's corner radius shrinks by the line width to keep the wall even around the bend.
      // Corner radius 2 and width 0.5 give 1.5. At or below the width, the hole keeps sharp
      // corners.
      if (CornerRad - aLineW > 0) RndRectCore(aCX, aCY, InnW, InnH, CornerRad - aLineW, nullptr, aCorners, Part, Inner);
      else SqrRectCore(aCX, aCY, InnW, InnH, Inner);
    }
    // A hole that has shrunk to zero width within tolerance is dropped, so MergeHole emits the
    // solid pad.
    if (IsZero(InnW) || IsZero(InnH)) Inner.clear();
    MergeHole(Outer, Inner, Pts);
  };
  // Each part gets (room - 8) / 2 points. For example, a room of 100 gives 46; a room below 10
  // gives 0.
  BuildFitting(aRoom, PartRoom(aRoom), Build, Out);
}

void TM2dShapeDecoder::RectDonutToPolygon(double aCX, double aCY, double OutHalfW, double OutHalfH, double aLineW,
                                          double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum, int32_t startID,
                                          int32_t aCapacity) {
  // Reset first, so every early return reports zero points.
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  // The rotation is checked here because RectDonutCore checks only its own arguments.
  if (Room == 0 || !std::isfinite(aRotDeg)) return;
  TDynFPoints Pts;
  RectDonutCore(aCX, aCY, OutHalfW, OutHalfH, 0, aLineW, AllCorners, Room, Pts);
  // Turning after the merge turns the outline, the hole and the bridge together about the centre.
  M2dPolygonManager->RotatePolygon_TDynFPoints(Pts, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::SqrDonutToPolygon(double aCX, double aCY, double InnR, double OutR, double aRotDeg,
                                         TFPoint* aPolygon, int32_t& aPointNum, int32_t startID, int32_t aCapacity) {
  // The wall width is OutR - InnR. OutR 5 and InnR 3 give width 2 and a hole of half size 3. InnR
  // >= OutR gives a width <= 0, which the core rejects.
  RectDonutToPolygon(aCX, aCY, OutR, OutR, OutR - InnR, aRotDeg, aPolygon, aPointNum, startID, aCapacity);
}

void TM2dShapeDecoder::RndRectDonutToPolygon(double aCX, double aCY, double OutHalfW, double OutHalfH,
                                             double CornerRad, double aLineW, double aRotDeg, TFPoint* aPolygon,
                                             int32_t& aPointNum, TCorners aCorners, int32_t startID,
                                             int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, startID, aCapacity);
  if (Room == 0 || !std::isfinite(aRotDeg)) return;
  TDynFPoints Pts;
  RectDonutCore(aCX, aCY, OutHalfW, OutHalfH, CornerRad, aLineW, aCorners, Room, Pts);
  M2dPolygonManager->RotatePolygon_TDynFPoints(Pts, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, startID, Room, aPointNum);
}

void TM2dShapeDecoder::RndSqrDonutToPolygon(double aCX, double aCY, double OutHalfW, double InnHalfW, double CornerRad,
                                            double aRotDeg, TFPoint* aPolygon, int32_t& aPointNum, TCorners aCorners,
                                            int32_t aCapacity) {
  // The wall width is the difference of the two half widths. This entry always writes from index
  // 0.
  RndRectDonutToPolygon(aCX, aCY, OutHalfW, OutHalfW, CornerRad, OutHalfW - InnHalfW, aRotDeg, aPolygon, aPointNum,
                        aCorners, 0, aCapacity);
}

void TM2dShapeDecoder::SqrRndDonutToPolygon(double aCX, double aCY, double OutHalfW, double InnRad, double aRotDeg,
                                            TFPoint* aPolygon, int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, 0, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, OutHalfW, InnRad, aRotDeg})) return;
  // The hole must lie within the square, or the merge would take the circle for the outside.
  if (!(OutHalfW > 0 && InnRad > 0 && InnRad < OutHalfW)) return;
  TDynFPoints Pts;
  BuildFitting(Room, PartRoom(Room), [&](int32_t Part, TDynFPoints& Out) {
    TDynFPoints Outer, Inner;
    SqrRectCore(aCX, aCY, OutHalfW, OutHalfW, Outer);
    // The square from SqrRectCore runs counter-clockwise too, lower left, lower right, upper
    // right, upper left, so both parts share one winding.
    CircleCore(aCX, aCY, InnRad, nullptr, oCCW, Part, Inner);
    MergeHole(Outer, Inner, Out);
  }, Pts);
  // Only the square and the bridge visibly turn; the circle is unchanged by rotation about its
  // centre.
  M2dPolygonManager->RotatePolygon_TDynFPoints(Pts, aCX, aCY, aRotDeg);
  Emit(Pts, aPolygon, 0, Room, aPointNum);
}

// ---------------------------------------------------------------------------------------------
// Circles, ovals and ellipses

void TM2dShapeDecoder::CircleDonutToPolygon(double aCX, double aCY, double InnR, double OutR, TFPoint* aPolygon,
                                            int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, 0, aCapacity);
  // A zero inner radius is rejected here rather than drawn as a solid disc.
  if (Room == 0 || !AllFinite({aCX, aCY, InnR, OutR}) || !(OutR > InnR && InnR > 0)) return;
  TDynFPoints Pts;
  BuildFitting(Room, PartRoom(Room), [&](int32_t Part, TDynFPoints& Out) {
    TDynFPoints Outer, Inner;
    CircleCore(aCX, aCY, OutR, nullptr, oCCW, Part, Outer);
    CircleCore(aCX, aCY, InnR, nullptr, oCCW, Part, Inner);
    MergeHole(Outer, Inner, Out);
  }, Pts);
  Emit(Pts, aPolygon, 0, Room, aPointNum);
}

void TM2dShapeDecoder::OvalDonutToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aLineW,
                                          TFPoint* aPolygon, int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, 0, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, aRadX, aRadY, aLineW})) return;
  // A width equal to the smaller radius is allowed. Radii 4 by 2 with width 2 give an inner radius
  // of 0, OvalCore adds nothing, and the pad comes out solid.
  if (!(aRadX > 0 && aRadY > 0 && aLineW > 0 && std::min(aRadX, aRadY) >= aLineW)) return;
  TDynFPoints Pts;
  BuildFitting(Room, PartRoom(Room), [&](int32_t Part, TDynFPoints& Out) {
    TDynFPoints Outer, Inner;
    // These donuts are built unrotated; the entry takes no angle.
    OvalCore(aCX, aCY, aRadX, aRadY, 0, Part, Outer);
    OvalCore(aCX, aCY, aRadX - aLineW, aRadY - aLineW, 0, Part, Inner);
    MergeHole(Outer, Inner, Out);
  }, Pts);
  Emit(Pts, aPolygon, 0, Room, aPointNum);
}

void TM2dShapeDecoder::EllipseDonutToPolygon(double aCX, double aCY, double aRadX, double aRadY, double aLineW,
                                             TFPoint* aPolygon, int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  const int32_t Room = this->Room(aPolygon, 0, aCapacity);
  if (Room == 0 || !AllFinite({aCX, aCY, aRadX, aRadY, aLineW})) return;
  // When exactly one inner radius reaches 0, EllipseCore adds nothing for the hole and the pad
  // comes out solid.
  if (!(aRadX > 0 && aRadY > 0 && aLineW > 0 && std::min(aRadX, aRadY) >= aLineW)) return;
  TDynFPoints Pts;
  BuildFitting(Room, PartRoom(Room), [&](int32_t Part, TDynFPoints& Out) {
    TDynFPoints Outer, Inner;
    EllipseCore(aCX, aCY, aRadX, aRadY, 0, Part, Outer);
    EllipseCore(aCX, aCY, aRadX - aLineW, aRadY - aLineW, 0, Part, Inner);
    MergeHole(Outer, Inner, Out);
  }, Pts);
  Emit(Pts, aPolygon, 0, Room, aPointNum);
}

// ---------------------------------------------------------------------------------------------
// Moire targets

void TM2dShapeDecoder::MoireToPolygon(const TFPoint& aMorCXY, double aMorOutDiaW, double aMorRingThickness,
                                      double aMorRingGap, uint8_t aMorRingNum, double aMorCrossHairThickness,
                                      double aMorCrossHairLength, TLineEndType aMorCrossHairEndType, double aRotDeg,
                                      TFPoint* aPolygon, int32_t& aPointNum, TDynIntegers& PolygonStartIDs,
                                      int32_t aCapacity) {
  aPointNum = 0;
  // Cleared up front, so a rejected call leaves no starts from before.
  PolygonStartIDs.clear();
  const int32_t Room = this->Room(aPolygon, 0, aCapacity);
  const double cx = aMorCXY.X, cy = aMorCXY.Y, Thick = aMorRingThickness, Gap = aMorRingGap;
  if (Room == 0 || !AllFinite({cx, cy, aMorOutDiaW, Thick, Gap, aMorCrossHairThickness, aMorCrossHairLength, aRotDeg}))
    return;
  if (!(aMorOutDiaW > 0 && aMorCrossHairThickness > 0 && aMorCrossHairLength > 0)) return;
  // Widened to int32_t so that Rings - 1 below is signed arithmetic; it is only evaluated when
  // Rings > 0.
  const int32_t Rings = aMorRingNum;
  // Every ring keeps a radius above 0: the innermost one starts (Rings - 1) pitches inside.
  if (Rings > 0 && !(Thick > 0 && Gap >= 0 && aMorOutDiaW / 2 - (Rings - 1) * (Thick + Gap) > 0)) return;
  TDynIntegers IDs;
  // Stays true only while every ring merge succeeds; checked after building.
  bool Merged = true;
  auto Build = [&](int32_t Part, TDynFPoints& Pts) {
    // Cleared on entry so that the starts match the points this call appends.
    IDs.clear();
    double r = aMorOutDiaW / 2;
    for (int32_t i = 0; i < Rings; ++i, r -= Thick + Gap) {
      // Taken before the ring is appended, so it indexes that ring's first point.
      IDs.push_back(int32_t(Pts.size()));
      TDynFPoints Outer, Inner;
      CircleCore(cx, cy, r, nullptr, oCCW, Part, Outer);
      // For example, r = 1 with thickness 1 leaves no hole, and MergeHole appends the full circle.
      if (r - Thick > 0 && !IsZero(r - Thick))  // else the innermost ring is a disc
        CircleCore(cx, cy, r - Thick, nullptr, oCCW, Part, Inner);
      Merged = Merged && MergeHole(Outer, Inner, Pts);
    }
    const double Half = aMorCrossHairLength / 2;
    // The horizontal and vertical bars through the centre, each aMorCrossHairLength long, before
    // rotation.
    const TFPoint Bars[2][2] = {{{cx - Half, cy}, {cx + Half, cy}}, {{cx, cy - Half}, {cx, cy + Half}}};
    for (const auto& Bar : Bars) {
      // Only the bar ends are rotated: the line cores build each stroke from its ends, and the
      // rings need no turning about their common centre.
      const TFPoint S = M2dManager->RotateXY_Degree(aMorCXY, Bar[0], aRotDeg);
      const TFPoint E = M2dManager->RotateXY_Degree(aMorCXY, Bar[1], aRotDeg);
      IDs.push_back(int32_t(Pts.size()));
      // leSqrExtend carries the square ends half the thickness past each end point; leSqrFlat
      // stops at the end points; any other end type gets round ends.
      switch (aMorCrossHairEndType) {
        case leSqrExtend: SqrLineCore(S.X, S.Y, E.X, E.Y, aMorCrossHairThickness, true, Pts); break;
        case leSqrFlat: SqrLineCore(S.X, S.Y, E.X, E.Y, aMorCrossHairThickness, false, Pts); break;
        default: RndLineCore(S.X, S.Y, E.X, E.Y, aMorCrossHairThickness, nullptr, Part, Pts); break;
      }
    }
  };
  TDynFPoints Pts;
  // The room is shared among the rings and the two bars. For example, a room of 400 with 3 rings
  // gives 400 / 5 = 80, and PartRoom makes that 36.
  BuildFitting(Room, PartRoom(Room / (Rings + 2)), Build, Pts);
  // One failed ring merge discards the whole target.
  if (!Merged) return;
  Emit(Pts, aPolygon, 0, Room, aPointNum);
  // The starts are moved out only when points were written; otherwise PolygonStartIDs stays empty.
  if (aPointNum > 0) PolygonStartIDs = std::move(IDs);
}
