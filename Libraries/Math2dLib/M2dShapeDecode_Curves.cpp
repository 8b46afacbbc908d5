// The shape decoder's curve chains: Bezier and B-spline polylines, flattened by the curve
// evaluator.
#include "Math2dLib/M2dEdit.h"
#include "Math2dLib/M2dShapeDecode.h"
#include "Math2dLib/M2dUnitSwitch.h"

namespace {

// The shortest step of a flattened curve: 0.001 inch.
constexpr double CurveMinSegmentInch = 0.001;

}  // namespace

void TM2dShapeDecoder::BezierPolyLineToPolyLines(PBzPoint aBzPtHead, PBzPoint aBzPtTail, double /*aRotDeg*/,
                                                 TFPoint* Lines, int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  if (!aBzPtHead) return;
  const double MinSeg = M2dUnitSwitcher->UnitSwitchFromA2B(CurveMinSegmentInch, uInch, FDataUnit);
  M2dEditor->Convert_BzCurvesToTConstFPoints(aBzPtHead, aBzPtTail, FDataUnit, Lines, 0, aPointNum, false, &MinSeg,
                                             btCubic, aCapacity);
}

void TM2dShapeDecoder::BSPlineToPolyLines(PVecPoint aBsPtHead, PVecPoint aBsPtTail, double /*aRotDeg*/,
                                          TFPoint* Lines, int32_t& aPointNum, int32_t aCapacity) {
  aPointNum = 0;
  if (!aBsPtHead) return;
  const double MinSeg = M2dUnitSwitcher->UnitSwitchFromA2B(CurveMinSegmentInch, uInch, FDataUnit);
  M2dEditor->Convert_BSplinesToTConstFPoints(aBsPtHead, aBsPtTail, FDataUnit, Lines, 0, aPointNum, false, &MinSeg,
                                             aCapacity);
}
