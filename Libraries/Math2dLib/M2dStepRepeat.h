// Step and repeat: where the copies of a piece go. A placement (TStepRepeat) turns the piece's
// outline counter-clockwise about its datum by srCcwRotDeg degrees, mirrors it across the
// vertical line through the datum when srMirrorX is set, and moves it by srShiftXY. The repeat
// counts and pitches of the record are not read here.
//
// The stepper maps points forwards and backwards through a placement, maps point sets in place,
// bounds a placed rectangle, composes placements (two, or a list of up to 50), recovers a
// placement from three points and their images, binds a mapping function for fast loops, breaks
// mirrored or rotated placements out into pieces of their own, and writes and reads the one-line
// text form of a placement.
//
// "Equal" to 0 or 1 means within 1e-8 (M2dQueryer.IsEqual_Float); a cosine within 1e-8 of 1
// counts as no rotation. Counts of placements above the 50 entries of TConstStepRepeats are
// taken as 50.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/OneInstance.h"

#include <cstdint>
#include <functional>

// The placement every text read and GetStepRepeatInfo2 start from: all zero, srNX = srNY = 1.
extern const TStepRepeat M2dDefaultStepRepeat;

// The placements that a TConstStepRepeats can hold.
inline constexpr int32_t M2dMaxStepRepeats = 50;

// One of GetStepRepeatXY, GetOnlyShiftXY and GetNonStepRepeatXY, bound to the stepper.
using TGetStepRepeatXYFunc = std::function<TFPoint(const TFPoint& aXY, const TFPoint& datumnXY, double CosA,
                                                   double SinA, LongBool mirrorX, const TFPoint& shiftXY)>;

class TAbstractM2dStepRepeater : public TOneInstance<TAbstractM2dStepRepeater> {
public:
  // Declared for derived steppers and implemented by none: calling one raises EAbstractError.
  virtual void M2dStepRepeaterProc(int32_t x);
  virtual LongBool M2dStepRepeaterFunc(int32_t x);

protected:
  friend class TOneInstance<TAbstractM2dStepRepeater>;
  TAbstractM2dStepRepeater() = default;
};

class TM2dStepRepeater : public TAbstractM2dStepRepeater {
public:
  static TM2dStepRepeater* Create() { return CreateInstance<TM2dStepRepeater>(); }

  // ---- single points --------------------------------------------------------------------------

  // The placed point, from a given cosine and sine of the rotation.
  TFPoint GetStepRepeatXY_Quick(const TFPoint& aXY, const TFPoint& datumnXY, double CosA, double SinA,
                                LongBool mirrorX, const TFPoint& shiftXY) const;
  TFPoint GetStepRepeatXY(const TFPoint& aXY, const TFPoint& datumnXY, double CosA, double SinA, LongBool mirrorX,
                          const TFPoint& shiftXY) const;
  // GetShiftXY of the point (the cosine and sine are not read).
  TFPoint GetOnlyShiftXY(const TFPoint& aXY, const TFPoint& datumnXY, double CosA, double SinA, LongBool mirrorX,
                         const TFPoint& shiftXY) const;
  // aXY itself.
  TFPoint GetNonStepRepeatXY(const TFPoint& aXY, const TFPoint& datumnXY, double CosA, double SinA,
                             LongBool mirrorX, const TFPoint& shiftXY) const;
  // The placed point without rotation.
  TFPoint GetShiftXY(const TFPoint& aXY, const TFPoint& datumnXY, LongBool mirrorX, const TFPoint& shiftXY) const;
  TFPoint GetStepRepeatXY0(const TFPoint& aXY, const TFPoint& datumnXY, double ccwRotDeg, LongBool mirrorX,
                           const TFPoint& shiftXY) const;
  TFPoint GetStepRepeatXY1(const TFPoint& aXY, const TStepRepeat& aStpRpt) const;
  // Through the first aStpRptNum placements in order (none: the point itself).
  TFPoint GetStepRepeatXY2(const TFPoint& aXY, const TConstStepRepeats& aStpRpts, int32_t aStpRptNum) const;

  // The point that the placement maps onto aStpRptXY.
  TFPoint GetReverseStepRepeatXY0(const TFPoint& aStpRptXY, const TFPoint& datumnXY, double ccwRotDeg,
                                  LongBool mirrorX, const TFPoint& shiftXY) const;
  TFPoint GetReverseStepRepeatXY1(const TFPoint& aStpRptXY, const TStepRepeat& aStpRpt) const;
  TFPoint GetReverseStepRepeatXY2(const TFPoint& aStpRptXY, const TConstStepRepeats& aStpRpts,
                                  int32_t aStpRptNum) const;

  // ---- point sets in place (nothing for no points or an empty placement) ----------------------

  void StepRepeat_TDynFPoints(TDynFPoints& aPolygon, const TStepRepeat& aStpRpt) const;
  void StepRepeat_TDynDynFPoints(TDynDynFPoints& aPolygons, const TStepRepeat& aStpRpt) const;
  // Entries 0 .. aPtNum - 1 / stId .. endID of the caller's array, which must hold them.
  void StepRepeat_TConstFPoints(TFPoint* aPolygon, int32_t aPtNum, const TStepRepeat& aStpRpt) const;
  void StepRepeat_TConstFPoints(TFPoint* aPolygon, int32_t stId, int32_t endID, const TStepRepeat& aStpRpt) const;

  // The bounds (larger Y in Top) of the placed corners of aMinMax; the cosine and sine used.
  TFRect GetStepRepeatMinMax(const TFRect& aMinMax, const TStepRepeat& aStpRpt, double& aRotCosA,
                             double& aRotSinA) const;

  // ---- composing and recovering placements --------------------------------------------------

  // The placement about DatumnXY that maps org1 and org2 onto new1 and new2 (org3 and new3 only
  // tell whether it mirrors).
  void GetStepRepeatInfo0(const TFPoint& DatumnXY, const TFPoint& org1, const TFPoint& org2, const TFPoint& org3,
                          const TFPoint& new1, const TFPoint& new2, const TFPoint& new3, double& ccwRotDeg,
                          LongBool& MirrorX, TFPoint& shiftXY) const;
  // The same as a record: datum, rotation, mirror and shift set, every other field zero.
  TStepRepeat GetStepRepeatInfo1(const TFPoint& DatumnXY, const TFPoint& org1, const TFPoint& org2,
                                 const TFPoint& org3, const TFPoint& new1, const TFPoint& new2,
                                 const TFPoint& new3) const;
  // The default placement with these four fields.
  TStepRepeat GetStepRepeatInfo2(const TFPoint& DatumnXY, double ccwRotDeg, LongBool MirrorX,
                                 const TFPoint& shiftXY) const;
  // frStpRpt followed by toStpRpt, about frStpRpt's datum; srNX = srNY = 1, no pitches.
  TStepRepeat MergeTwoStepRepeats(const TStepRepeat& frStpRpt, const TStepRepeat& toStpRpt) const;
  // The first aStpRptNum placements in order as one (none: an all-zero record).
  void GetSimpleStepRepeat(const TConstStepRepeats& aStpRpts, int32_t aStpRptNum,
                           TStepRepeat& aSimpleStepRepeat) const;

  // The cosine and sine of the rotation (1 and 0 for none); the result is always false.
  LongBool GetQuickStepRepeatCosSin(const TStepRepeat& aStpRpt, double& aCosA, double& aSinA) const;
  // Binds the mapping that fits pStpRpt (none: the identity) and the values to call it with.
  // aCcwRotDeg changes only for a rotated placement.
  void UpdateStepRepeatValue(const TStepRepeat* pStpRpt, TGetStepRepeatXYFunc& aFuncGetXY, double& aCosA,
                             double& aSinA, TFPoint& aDatumnXY, TFPoint& aShiftXY, double& aCcwRotDeg,
                             LongBool& aMirrorX) const;

  // ---- mirrored or rotated placements -------------------------------------------------------

  LongBool Has_MrX_Rotate_TStepRepeat(const TStepRepeat& aSr) const;
  LongBool Has_MrX_Rotate_TDynStepRepeats(const TDynStepRepeats& aSrs) const;
  LongBool Has_MrX_Rotate_TEditStepRepeat(const TEditStepRepeat& aEdSr) const;
  LongBool Has_MrX_Rotate_TDynEditStepRepeats(const TDynEditStepRepeats& aEdSrs) const;
  // nEdStpRpts: each piece with its plain placements, followed by one piece of its own for every
  // mirrored or rotated placement (the outline mapped, one empty placement at the same datum).
  // False, with nEdStpRpts empty, when no placement is mirrored or rotated.
  LongBool Convert_Break_MirrorRotate(const TDynEditStepRepeats& oEdStpRpts, TDynEditStepRepeats& nEdStpRpts) const;

  // ---- text form ------------------------------------------------------------------------------

  // Six fields, each followed by sSplit: datum X and Y, rotation (1 decimal), mirror (0 or -1),
  // shift X and Y; the coordinates with aNumDecimal decimals. Numbers are always written with "."
  // whatever the process's decimal separator is, so the text reads back in any locale.
  LongBool TStepRepeatToString(const TStepRepeat& aStpRpt, String& sStpRpt, const String& sSplit,
                               uint8_t aNumDecimal) const;
  // Reads the text form (sSplit is a set of divider characters); numbers may use "." or the
  // process's decimal separator. aStpRpt starts as M2dDefaultStepRepeat and receives the fields
  // read up to the first one that is not a number. True when the text held at least the datum and
  // every field present was read; false for an empty or bad text. Never raises.
  LongBool StringToTStepRepeat(const String& sStpRpt, TStepRepeat& aStpRpt, const String& sSplit) const;

protected:
  friend class TOneInstance<TAbstractM2dStepRepeater>;
  TM2dStepRepeater() = default;
  void Init() override;
};

// The process's one stepper, from the module's start step to its stop step.
extern TM2dStepRepeater* M2dStepRepeater;

void StartM2dStepRepeat();
void StopM2dStepRepeat();
