/*
 * Maps points through placements that turn counter-clockwise about a datum, then optionally
 * reflect X about the datum's vertical line, then shift, all in long double arithmetic. A list of
 * placements is folded into one by mapping a fixed reference triangle through each in turn and
 * recovering rotation, mirror and shift from the image. The reverse mapping undoes shift, mirror
 * and rotation in that order. Edit step repeats can be split so that each turned or mirrored
 * placement gets its own pre-mapped piece, and placements convert to and from delimited text.
 * StartM2dStepRepeat creates M2dStepRepeater and StopM2dStepRepeat frees it.
 */
#include "Math2dLib/M2dStepRepeat.h"

#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dQuery.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "UtilityLib/StringManage.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Null until StartM2dStepRepeat runs, and null again after StopM2dStepRepeat.
TM2dStepRepeater* M2dStepRepeater = nullptr;

// Sets one placement in each direction and leaves every other field zero: the datum at the origin,
// with no rotation, mirror or shift.
const TStepRepeat M2dDefaultStepRepeat = [] {
  TStepRepeat R{};
  R.srNX = 1;
  R.srNY = 1;
  return R;
}();

namespace {

using Ext = long double;

// The points through which placements are composed.
constexpr TFPoint RefTriangle[3] = {{0, 0}, {1000, 0}, {0, 1000}};

// IsEqual_Float: b - a within 1e-8 (a NaN difference counts as equal).
inline bool Eq(double a, double b) {
  const double d = b - a;
  return !(d < -M2dEpsilon || d > M2dEpsilon);
}

inline bool NoRotation(double aDeg) { return Eq(aDeg, 0); }

void CosSinOfDegree(double aDeg, double& C, double& S) {
  const double Rad = M2dManager->DegreeToRadian(aDeg);
  C = std::cos(Rad);
  S = std::sin(Rad);
}

// Longer lists are composed only up to M2dMaxStepRepeats placements; the rest are ignored.
int32_t ClampCount(int32_t aNum) { return std::min(aNum, M2dMaxStepRepeats); }

// The placement as the TStepRepeat the composing operations hand back.
TStepRepeat Placement(const TFPoint& Datum, double Deg, LongBool Mirror, const TFPoint& Shift) {
  // srNX and srNY stay zero, and any non-zero mirror flag is stored as plain true.
  TStepRepeat R{};
  R.srDatumnXY = Datum;
  R.srCcwRotDeg = Deg;
  R.srMirrorX = Mirror ? LongBool(true) : LongBool(false);
  R.srShiftXY = Shift;
  return R;
}

}  // namespace

// The abstract base only raises AbstractError for both of these.
void TAbstractM2dStepRepeater::M2dStepRepeaterProc(int32_t) { AbstractError(); }
LongBool TAbstractM2dStepRepeater::M2dStepRepeaterFunc(int32_t) { AbstractError(); }

void TM2dStepRepeater::Init() {
  TAbstractM2dStepRepeater::Init();
  SetUnitFileName(u"M2dStepRepeat");
}

// ---- single points ------------------------------------------------------------------------------

TFPoint TM2dStepRepeater::GetStepRepeatXY_Quick(const TFPoint& aXY, const TFPoint& datumnXY, double CosA,
                                                double SinA, LongBool mirrorX, const TFPoint& shiftXY) const {
  // Example: point (3, 1), datum (1, 1) at 90° gives the offset (2, 0), which turns to (0, 2) and
  // lands at (1, 3) plus the shift. With mirrorX, no rotation and shift (5, 0), the same point
  // lands at 6 − 2 = 4, giving (4, 1).
  const Ext dx = Ext(aXY.X) - datumnXY.X, dy = Ext(aXY.Y) - datumnXY.Y;
  Ext rx = dx, ry = dy;
  // Rotation is skipped when CosA is within 1e-8 of 1, so very small angles also count as none.
  if (!Eq(CosA, 1)) {
    rx = CosA * dx - SinA * dy;
    ry = SinA * dx + CosA * dy;
  }
  const Ext BaseX = Ext(datumnXY.X) + shiftXY.X, BaseY = Ext(datumnXY.Y) + shiftXY.Y;
  return {double(mirrorX ? BaseX - rx : BaseX + rx), double(BaseY + ry)};
}

TFPoint TM2dStepRepeater::GetStepRepeatXY(const TFPoint& aXY, const TFPoint& datumnXY, double CosA, double SinA,
                                          LongBool mirrorX, const TFPoint& shiftXY) const {
  return GetStepRepeatXY_Quick(aXY, datumnXY, CosA, SinA, mirrorX, shiftXY);
}

// GetOnlyShiftXY and GetNonStepRepeatXY take GetStepRepeatXY's parameters, so any of the three can
// be bound in UpdateStepRepeatValue; each ignores the parameters it does not need.
TFPoint TM2dStepRepeater::GetOnlyShiftXY(const TFPoint& aXY, const TFPoint& datumnXY, double, double,
                                         LongBool mirrorX, const TFPoint& shiftXY) const {
  return GetShiftXY(aXY, datumnXY, mirrorX, shiftXY);
}

TFPoint TM2dStepRepeater::GetNonStepRepeatXY(const TFPoint& aXY, const TFPoint&, double, double, LongBool,
                                             const TFPoint&) const {
  return aXY;
}

TFPoint TM2dStepRepeater::GetShiftXY(const TFPoint& aXY, const TFPoint& datumnXY, LongBool mirrorX,
                                     const TFPoint& shiftXY) const {
  // Gives the same result as GetStepRepeatXY_Quick at zero rotation: mirroring reflects X to
  // 2·datum.X − x before the shift.
  const Ext X = mirrorX ? 2 * Ext(datumnXY.X) - aXY.X : Ext(aXY.X);
  return {double(shiftXY.X + X), double(Ext(shiftXY.Y) + aXY.Y)};
}

TFPoint TM2dStepRepeater::GetStepRepeatXY0(const TFPoint& aXY, const TFPoint& datumnXY, double ccwRotDeg,
                                           LongBool mirrorX, const TFPoint& shiftXY) const {
  double C, S;
  CosSinOfDegree(ccwRotDeg, C, S);
  return GetStepRepeatXY_Quick(aXY, datumnXY, C, S, mirrorX, shiftXY);
}

TFPoint TM2dStepRepeater::GetStepRepeatXY1(const TFPoint& aXY, const TStepRepeat& aStpRpt) const {
  return GetStepRepeatXY0(aXY, aStpRpt.srDatumnXY, aStpRpt.srCcwRotDeg, aStpRpt.srMirrorX, aStpRpt.srShiftXY);
}

TFPoint TM2dStepRepeater::GetStepRepeatXY2(const TFPoint& aXY, const TConstStepRepeats& aStpRpts,
                                           int32_t aStpRptNum) const {
  // Folds the list into one placement first, so the point is mapped only once.
  TStepRepeat Simple;
  GetSimpleStepRepeat(aStpRpts, aStpRptNum, Simple);
  return GetStepRepeatXY1(aXY, Simple);
}

TFPoint TM2dStepRepeater::GetReverseStepRepeatXY0(const TFPoint& aStpRptXY, const TFPoint& datumnXY,
                                                  double ccwRotDeg, LongBool mirrorX, const TFPoint& shiftXY) const {
  // Undoes the forward mapping in reverse order: the shift first, then the mirror, then a rotation
  // by the negated angle about the datum.
  TFPoint P{aStpRptXY.X - shiftXY.X, aStpRptXY.Y - shiftXY.Y};
  if (mirrorX) P.X = double(2 * Ext(datumnXY.X) - P.X);
  if (!NoRotation(ccwRotDeg)) {
    double C, S;
    CosSinOfDegree(-ccwRotDeg, C, S);
    P = M2dManager->RotateXY(datumnXY.X, datumnXY.Y, P.X, P.Y, C, S);
  }
  return P;
}

TFPoint TM2dStepRepeater::GetReverseStepRepeatXY1(const TFPoint& aStpRptXY, const TStepRepeat& aStpRpt) const {
  return GetReverseStepRepeatXY0(aStpRptXY, aStpRpt.srDatumnXY, aStpRpt.srCcwRotDeg, aStpRpt.srMirrorX,
                                 aStpRpt.srShiftXY);
}

TFPoint TM2dStepRepeater::GetReverseStepRepeatXY2(const TFPoint& aStpRptXY, const TConstStepRepeats& aStpRpts,
                                                  int32_t aStpRptNum) const {
  // A count of zero or less leaves the point where it is.
  if (aStpRptNum <= 0) return aStpRptXY;
  TStepRepeat Simple;
  GetSimpleStepRepeat(aStpRpts, aStpRptNum, Simple);
  return GetReverseStepRepeatXY1(aStpRptXY, Simple);
}

// ---- point sets in place ------------------------------------------------------------------------

namespace {

// Maps P[0..n-1] in place: trigonometry once, none at all for an unrotated placement.
void MapPoints(const TM2dStepRepeater& M, TFPoint* P, std::size_t n, const TStepRepeat& Sr) {
  // A placement that M2dQueryer reports as empty leaves the points untouched.
  if (n == 0 || M2dQueryer->IsEmpty_TStepRepeat(Sr)) return;
  if (NoRotation(Sr.srCcwRotDeg)) {
    for (std::size_t i = 0; i < n; ++i) P[i] = M.GetShiftXY(P[i], Sr.srDatumnXY, Sr.srMirrorX, Sr.srShiftXY);
    return;
  }
  double C, S;
  CosSinOfDegree(Sr.srCcwRotDeg, C, S);
  for (std::size_t i = 0; i < n; ++i)
    P[i] = M.GetStepRepeatXY_Quick(P[i], Sr.srDatumnXY, C, S, Sr.srMirrorX, Sr.srShiftXY);
}

}  // namespace

void TM2dStepRepeater::StepRepeat_TDynFPoints(TDynFPoints& aPolygon, const TStepRepeat& aStpRpt) const {
  MapPoints(*this, aPolygon.data(), aPolygon.size(), aStpRpt);
}

void TM2dStepRepeater::StepRepeat_TDynDynFPoints(TDynDynFPoints& aPolygons, const TStepRepeat& aStpRpt) const {
  for (TDynFPoints& Polygon : aPolygons) MapPoints(*this, Polygon.data(), Polygon.size(), aStpRpt);
}

void TM2dStepRepeater::StepRepeat_TConstFPoints(TFPoint* aPolygon, int32_t aPtNum, const TStepRepeat& aStpRpt) const {
  // An aPtNum of zero or less puts endID below stId, so nothing is mapped.
  StepRepeat_TConstFPoints(aPolygon, 0, aPtNum - 1, aStpRpt);
}

void TM2dStepRepeater::StepRepeat_TConstFPoints(TFPoint* aPolygon, int32_t stId, int32_t endID,
                                                const TStepRepeat& aStpRpt) const {
  // endID is inclusive.
  if (!aPolygon || stId < 0 || endID < stId) return;
  MapPoints(*this, aPolygon + stId, std::size_t(endID - stId) + 1, aStpRpt);
}

// Returns the box around the four mapped corners, with Top the largest Y and Bottom the smallest.
// It also hands back the cosine and sine it used, so callers can reuse them.
TFRect TM2dStepRepeater::GetStepRepeatMinMax(const TFRect& aMinMax, const TStepRepeat& aStpRpt, double& aRotCosA,
                                             double& aRotSinA) const {
  const TFPoint Corners[4] = {{aMinMax.Left, aMinMax.Top},
                              {aMinMax.Right, aMinMax.Top},
                              {aMinMax.Right, aMinMax.Bottom},
                              {aMinMax.Left, aMinMax.Bottom}};
  const bool Plain = NoRotation(aStpRpt.srCcwRotDeg);
  if (Plain) {
    aRotCosA = 1;
    aRotSinA = 0;
  } else {
    CosSinOfDegree(aStpRpt.srCcwRotDeg, aRotCosA, aRotSinA);
  }
  TFRect R{};
  for (int32_t i = 0; i < 4; ++i) {
    const TFPoint P = Plain ? GetShiftXY(Corners[i], aStpRpt.srDatumnXY, aStpRpt.srMirrorX, aStpRpt.srShiftXY)
                            : GetStepRepeatXY_Quick(Corners[i], aStpRpt.srDatumnXY, aRotCosA, aRotSinA,
                                                    aStpRpt.srMirrorX, aStpRpt.srShiftXY);
    // The box starts from the first corner rather than from a sentinel value.
    if (i == 0) {
      R.Left = R.Right = P.X;
      R.Top = R.Bottom = P.Y;
    } else {
      R.Left = std::min(R.Left, P.X);
      R.Right = std::max(R.Right, P.X);
      R.Bottom = std::min(R.Bottom, P.Y);
      R.Top = std::max(R.Top, P.Y);
    }
  }
  return R;
}

// ---- composing and recovering placements ------------------------------------------------------------

void TM2dStepRepeater::GetStepRepeatInfo0(const TFPoint& DatumnXY, const TFPoint& org1, const TFPoint& org2,
                                          const TFPoint& org3, const TFPoint& new1, const TFPoint& new2,
                                          const TFPoint& new3, double& ccwRotDeg, LongBool& MirrorX,
                                          TFPoint& shiftXY) const {
  // Recovers a placement without scale that takes org1, org2 and org3 to new1, new2 and new3. The
  // mirror comes from a change in the sign of the triangle's orientation. Only the org1→org2 and
  // new1→new2 directions give the angle, and org1's image gives the shift.
  auto Cross = [](const TFPoint& o, const TFPoint& a, const TFPoint& b) {
    return (Ext(a.X) - o.X) * (Ext(b.Y) - o.Y) - (Ext(a.Y) - o.Y) * (Ext(b.X) - o.X);
  };
  const bool Mirrored = Cross(org1, org2, org3) * Cross(new1, new2, new3) < 0;
  MirrorX = Mirrored;
  const double a1 = M2dManager->VectorAngle_Degree(org1, org2);
  double a2 = M2dManager->VectorAngle_Degree(new1, new2);
  // Mirroring X turns a direction at angle φ into 180° − φ, so the image angle is reflected back
  // before comparing: 30° becomes 150°, and 200° becomes 540 − 200 = 340°.
  if (Mirrored) a2 = a2 < 180 ? 180 - a2 : 540 - a2;
  double Theta;
  // Theta is a2 − a1 made non-negative: a1 90° and a2 30° give 360 − 60 = 300°.
  if (Eq(a1, 0))
    Theta = a2;
  else if (a2 <= a1)
    Theta = 360 - (a1 - a2);
  else
    Theta = a2 - a1;
  Theta = M2dManager->RegularDegree_Float(Theta);
  ccwRotDeg = Theta;
  // The shift is whatever remains after org1 has been rotated and mirrored about the datum,
  // measured up to new1.
  TFPoint P = M2dManager->RotateXY_Degree(DatumnXY, org1, Theta);
  if (Mirrored) P.X = double(2 * Ext(DatumnXY.X) - P.X);
  shiftXY = {new1.X - P.X, new1.Y - P.Y};
}

TStepRepeat TM2dStepRepeater::GetStepRepeatInfo1(const TFPoint& DatumnXY, const TFPoint& org1, const TFPoint& org2,
                                                 const TFPoint& org3, const TFPoint& new1, const TFPoint& new2,
                                                 const TFPoint& new3) const {
  double Deg;
  LongBool Mirror;
  TFPoint Shift;
  GetStepRepeatInfo0(DatumnXY, org1, org2, org3, new1, new2, new3, Deg, Mirror, Shift);
  return Placement(DatumnXY, Deg, Mirror, Shift);
}

TStepRepeat TM2dStepRepeater::GetStepRepeatInfo2(const TFPoint& DatumnXY, double ccwRotDeg, LongBool MirrorX,
                                                 const TFPoint& shiftXY) const {
  TStepRepeat R = M2dDefaultStepRepeat;
  R.srDatumnXY = DatumnXY;
  R.srCcwRotDeg = ccwRotDeg;
  R.srMirrorX = MirrorX;
  R.srShiftXY = shiftXY;
  return R;
}

TStepRepeat TM2dStepRepeater::MergeTwoStepRepeats(const TStepRepeat& frStpRpt, const TStepRepeat& toStpRpt) const {
  TFPoint Img[3];
  // The reference triangle goes through frStpRpt and then through toStpRpt, and the single
  // placement that does the same is recovered about frStpRpt's datum.
  for (int32_t i = 0; i < 3; ++i) Img[i] = GetStepRepeatXY1(GetStepRepeatXY1(RefTriangle[i], frStpRpt), toStpRpt);
  TStepRepeat R = Placement(frStpRpt.srDatumnXY, 0, false, {0, 0});
  R.srNX = R.srNY = 1;
  GetStepRepeatInfo0(R.srDatumnXY, RefTriangle[0], RefTriangle[1], RefTriangle[2], Img[0], Img[1], Img[2],
                     R.srCcwRotDeg, R.srMirrorX, R.srShiftXY);
  return R;
}

void TM2dStepRepeater::GetSimpleStepRepeat(const TConstStepRepeats& aStpRpts, int32_t aStpRptNum,
                                           TStepRepeat& aSimpleStepRepeat) const {
  aSimpleStepRepeat = TStepRepeat{};
  const int32_t Num = ClampCount(aStpRptNum);
  // With a count of zero or less the placement stays all zero, which maps each point to itself.
  if (Num <= 0) return;
  // The result is expressed about the first placement's datum, and the placements apply in list
  // order.
  aSimpleStepRepeat.srDatumnXY = aStpRpts[0].srDatumnXY;
  TFPoint Img[3] = {RefTriangle[0], RefTriangle[1], RefTriangle[2]};
  for (int32_t k = 0; k < Num; ++k)
    for (TFPoint& P : Img) P = GetStepRepeatXY1(P, aStpRpts[std::size_t(k)]);
  GetStepRepeatInfo0(aSimpleStepRepeat.srDatumnXY, RefTriangle[0], RefTriangle[1], RefTriangle[2], Img[0], Img[1],
                     Img[2], aSimpleStepRepeat.srCcwRotDeg, aSimpleStepRepeat.srMirrorX, aSimpleStepRepeat.srShiftXY);
}

// The result is false in every case; only aCosA and aSinA carry information, set to exactly 1 and
// 0 for an unrotated placement.
LongBool TM2dStepRepeater::GetQuickStepRepeatCosSin(const TStepRepeat& aStpRpt, double& aCosA, double& aSinA) const {
  if (NoRotation(aStpRpt.srCcwRotDeg)) {
    aCosA = 1;
    aSinA = 0;
  } else {
    CosSinOfDegree(aStpRpt.srCcwRotDeg, aCosA, aSinA);
  }
  return false;
}

void TM2dStepRepeater::UpdateStepRepeatValue(const TStepRepeat* pStpRpt, TGetStepRepeatXYFunc& aFuncGetXY,
                                             double& aCosA, double& aSinA, TFPoint& aDatumnXY, TFPoint& aShiftXY,
                                             double& aCcwRotDeg, LongBool& aMirrorX) const {
  using namespace std::placeholders;
  // Starts from the identity mapping and zero values, which a null pStpRpt keeps. The bound
  // functions hold this, so they must not outlive the repeater.
  aFuncGetXY = std::bind(&TM2dStepRepeater::GetNonStepRepeatXY, this, _1, _2, _3, _4, _5, _6);
  aDatumnXY = aShiftXY = {0, 0};
  aMirrorX = false;
  aCosA = 1;
  aSinA = 0;
  if (!pStpRpt) return;
  if (NoRotation(pStpRpt->srCcwRotDeg)) {
    aFuncGetXY = std::bind(&TM2dStepRepeater::GetOnlyShiftXY, this, _1, _2, _3, _4, _5, _6);
  } else {
    // aCcwRotDeg is written only here; for a null or unrotated placement it keeps the caller's
    // value.
    aCcwRotDeg = pStpRpt->srCcwRotDeg;
    CosSinOfDegree(aCcwRotDeg, aCosA, aSinA);
    aFuncGetXY = std::bind(&TM2dStepRepeater::GetStepRepeatXY, this, _1, _2, _3, _4, _5, _6);
  }
  aDatumnXY = pStpRpt->srDatumnXY;
  aMirrorX = pStpRpt->srMirrorX;
  aShiftXY = pStpRpt->srShiftXY;
}

// ---- mirrored or rotated placements -------------------------------------------------------------------

LongBool TM2dStepRepeater::Has_MrX_Rotate_TStepRepeat(const TStepRepeat& aSr) const {
  // True when the placement turns or mirrors; a shift alone does not count.
  return !NoRotation(aSr.srCcwRotDeg) || bool(aSr.srMirrorX);
}

LongBool TM2dStepRepeater::Has_MrX_Rotate_TDynStepRepeats(const TDynStepRepeats& aSrs) const {
  return std::any_of(aSrs.begin(), aSrs.end(), [&](const TStepRepeat& S) { return bool(Has_MrX_Rotate_TStepRepeat(S)); });
}

LongBool TM2dStepRepeater::Has_MrX_Rotate_TEditStepRepeat(const TEditStepRepeat& aEdSr) const {
  return Has_MrX_Rotate_TDynStepRepeats(aEdSr.esStepRepeats);
}

LongBool TM2dStepRepeater::Has_MrX_Rotate_TDynEditStepRepeats(const TDynEditStepRepeats& aEdSrs) const {
  return std::any_of(aEdSrs.begin(), aEdSrs.end(),
                     [&](const TEditStepRepeat& E) { return bool(Has_MrX_Rotate_TEditStepRepeat(E)); });
}

LongBool TM2dStepRepeater::Convert_Break_MirrorRotate(const TDynEditStepRepeats& oEdStpRpts,
                                                      TDynEditStepRepeats& nEdStpRpts) const {
  M2dManager->Clear_TDynEditStepRepeats(nEdStpRpts);
  // Returns false, with nothing in nEdStpRpts, when no placement turns or mirrors.
  if (M2dQueryer->IsEmpty_TDynEditStepRepeats(oEdStpRpts) || !Has_MrX_Rotate_TDynEditStepRepeats(oEdStpRpts))
    return false;
  // Built aside, so that a source that is the target itself is read whole.
  TDynEditStepRepeats Out;
  for (const TEditStepRepeat& Src : oEdStpRpts) {
    // Each source first becomes a copy that holds only its plain placements, and that copy may end
    // up with none.
    TEditStepRepeat Copy = Src;
    Copy.esStepRepeats.clear();
    Out.push_back(std::move(Copy));
    // Kept as an index because pushing pieces into Out can reallocate it, which would leave a
    // reference dangling.
    const std::size_t CopyAt = Out.size() - 1;
    for (const TStepRepeat& Sr : Src.esStepRepeats) {
      if (!Has_MrX_Rotate_TStepRepeat(Sr)) {
        Out[CopyAt].esStepRepeats.push_back(Sr);
        continue;
      }
      // A piece of its own for every turned or mirrored placement: sharing one between placements
      // would put all but the first in the wrong place.
      TEditStepRepeat Piece = Src;
      // The piece's points are mapped through Sr here and its box is recomputed; the old box and
      // Sr itself are kept beside them.
      StepRepeat_TDynFPoints(Piece.esPiecePoints, Sr);
      M2dQueryer->GetMinMax_TDynFPoints1(Piece.esPiecePoints, Piece.esPieceMinMax);
      Piece.esPieceDatumn = Sr.srDatumnXY;
      Piece.esOldPieceMinMax = Src.esPieceMinMax;
      Piece.esOldPieceStpRpt = Sr;
      // The piece's single placement keeps Sr's datum and other fields but has no rotation, mirror
      // or shift, since its points are already placed.
      TStepRepeat Stay = Sr;
      Stay.srCcwRotDeg = 0;
      Stay.srMirrorX = false;
      Stay.srShiftXY = {0, 0};
      Piece.esStepRepeats.assign(1, Stay);
      Out.push_back(std::move(Piece));
    }
  }
  nEdStpRpts = std::move(Out);
  return !nEdStpRpts.empty();
}

// ---- text form ------------------------------------------------------------------------------------------

namespace {

// Fixed point with Decimals decimals, always with "." as the decimal point.
String FixedText(double V, int32_t Decimals) {
  // Format writes the process's decimal separator, so that separator is swapped for '.'
  // afterwards.
  String S = Format(u"%.*f", {Decimals, V});
  const char16_t Sep = FormatSettings.DecimalSeparator;
  if (Sep != u'.') std::replace(S.begin(), S.end(), Sep, u'.');
  return S;
}

// A number written with "." or with the process's decimal separator.
bool ReadNumber(const String& Field, double& V) {
  // The field is tried as written first. Only if that fails and the separator is not '.' are the
  // dots swapped for the separator and the field tried again.
  if (TryStrToFloat(Field, V)) return true;
  const char16_t Sep = FormatSettings.DecimalSeparator;
  if (Sep == u'.') return false;
  String S = Field;
  std::replace(S.begin(), S.end(), u'.', Sep);
  return TryStrToFloat(S, V);
}

}  // namespace

LongBool TM2dStepRepeater::TStepRepeatToString(const TStepRepeat& aStpRpt, String& sStpRpt, const String& sSplit,
                                               uint8_t aNumDecimal) const {
  const int32_t N = aNumDecimal;
  // Writes six fields, each followed by sSplit, so the text ends with a separator; rotation always
  // gets one decimal and the mirror is written as −1 or 0. Example: N 2 and sSplit "," with datum
  // (1, 2), 90°, no mirror and shift (3, 4) give 1.00,2.00,90.0,0,3.00,4.00,
  sStpRpt = FixedText(aStpRpt.srDatumnXY.X, N) + sSplit + FixedText(aStpRpt.srDatumnXY.Y, N) + sSplit +
            FixedText(aStpRpt.srCcwRotDeg, 1) + sSplit + IntToStr(aStpRpt.srMirrorX ? -1 : 0) + sSplit +
            FixedText(aStpRpt.srShiftXY.X, N) + sSplit + FixedText(aStpRpt.srShiftXY.Y, N) + sSplit;
  return !sStpRpt.empty();
}

LongBool TM2dStepRepeater::StringToTStepRepeat(const String& sStpRpt, TStepRepeat& aStpRpt,
                                               const String& sSplit) const {
  // Fields already read stay set, even when a later field fails and false is returned.
  aStpRpt = M2dDefaultStepRepeat;
  if (sStpRpt.empty()) return false;
  // An empty field between two commas stays a field (of one blank) rather than vanishing and
  // moving the later fields forward.
  String Text;
  Text.reserve(sStpRpt.size() + sStpRpt.size() / 2);
  // Doubled commas are searched for whatever sSplit is: 1,2,,0 becomes 1,2, ,0
  for (std::size_t i = 0; i < sStpRpt.size(); ++i) {
    if (sStpRpt[i] == u',' && i + 1 < sStpRpt.size() && sStpRpt[i + 1] == u',') {
      Text += u", ,";
      ++i;
    } else {
      Text += sStpRpt[i];
    }
  }
  auto Fields = std::make_unique<T256Strings>();
  int32_t n = 0;
  StringManager->GetT256Strings(Text, sSplit, n, *Fields, false);
  // At least the datum X and Y are needed; the later fields are optional and are read in order.
  if (n < 2) return false;
  auto F = [&](int32_t i) -> const String& { return (*Fields)[std::size_t(i)]; };

  double X, Y;
  if (!ReadNumber(F(0), X) || !ReadNumber(F(1), Y)) {
    // The datum is set only as a pair.
    return false;
  }
  aStpRpt.srDatumnXY = {X, Y};
  if (n >= 3) {
    double Deg;
    if (!ReadNumber(F(2), Deg)) return false;
    aStpRpt.srCcwRotDeg = Deg;
  }
  if (n >= 4) {
    int32_t M;
    if (!TryStrToInt(F(3), M)) return false;
    // Only the low byte is tested: −1 gives true, while 256 gives false.
    aStpRpt.srMirrorX = (M & 0xFF) != 0;
  }
  if (n >= 6) {
    if (!ReadNumber(F(4), X) || !ReadNumber(F(5), Y)) return false;
    aStpRpt.srShiftXY = {X, Y};
  } else if (n == 5) {
    // A lone shift X is no shift; the text is read as far as it goes.
    double Ignored;
    if (!ReadNumber(F(4), Ignored)) return false;
  }
  return true;
}

// ---- start-up -------------------------------------------------------------------------------------------

void StartM2dStepRepeat() { M2dStepRepeater = TM2dStepRepeater::Create(); }

// Frees the repeater and sets M2dStepRepeater back to null.
void StopM2dStepRepeat() { FreeAndNil(M2dStepRepeater); }
