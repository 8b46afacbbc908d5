#include "Math2dLib/M2dManage.h"
#include "Math2dLib/M2dShapeDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The library is started around these tests (QkTestMain).

namespace {

TM2dShapeDecoder& SD() { return *M2dShapeDecoder; }

// Sets the decoder's data unit for one test and puts the old one back.
struct TUnitGuard {
  TValueUnit Saved = M2dShapeDecoder->DataUnit();
  explicit TUnitGuard(TValueUnit U) { M2dShapeDecoder->SetDataUnit(U); }
  ~TUnitGuard() { M2dShapeDecoder->SetDataUnit(Saved); }
};

struct TSettingGuard {
  double Saved = M2dMinCurveSegmentLengthMil;
  ~TSettingGuard() { M2dMinCurveSegmentLengthMil = Saved; }
};

}  // namespace

TEST(M2dShapeDecoderCurves, BezierPolyLineIsFlattenedInTheDataUnit) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  PBzPoint Head = nullptr, Tail = nullptr;
  // A quarter circle of radius 100 mil, as one cubic.
  const double k = 0.5522847498 * 100;
  M2dManager->Add_TBzPointList(Head, Tail, {100, 0}, {100, k}, {k, 100}, {0, 100});
  std::vector<TFPoint> Lines(1000);
  int32_t Num = -1;
  {
    TUnitGuard U(uMil);
    SD().BezierPolyLineToPolyLines(Head, Tail, 45, Lines.data(), Num, int32_t(Lines.size()));
  }
  ASSERT_GT(Num, 100);  // steps of 1 mil along some 160 mil of control polygon
  EXPECT_NEAR(Lines[0].X, 100, 1e-12);
  EXPECT_NEAR(Lines[std::size_t(Num - 1)].Y, 100, 1e-12);  // not rotated
  for (int32_t i = 0; i < Num; ++i) EXPECT_NEAR(std::hypot(Lines[std::size_t(i)].X, Lines[std::size_t(i)].Y), 100, 0.03);
  // In inch the same numbers are 100 inch long: steps of 0.001 inch would need 160,000 points,
  // more than this array holds, so nothing is written.
  {
    TUnitGuard U(uInch);
    SD().BezierPolyLineToPolyLines(Head, Tail, 0, Lines.data(), Num, int32_t(Lines.size()));
  }
  EXPECT_EQ(Num, 0);
  M2dManager->Release_TBzPointList(Head, Tail);
  SD().BezierPolyLineToPolyLines(nullptr, nullptr, 0, Lines.data(), Num);
  EXPECT_EQ(Num, 0);
}

TEST(M2dShapeDecoderCurves, BSplinePolyLineRunsFromFirstToLastControlPoint) {
  TSettingGuard G;
  M2dMinCurveSegmentLengthMil = 1;
  PVecPoint Head = nullptr, Tail = nullptr;
  for (TFPoint P : {TFPoint{0, 0}, TFPoint{0.05, 0}, TFPoint{0.05, 0.05}, TFPoint{0.1, 0.05}})
    M2dManager->Add_VecPointList(Head, Tail, P.X, P.Y);
  std::vector<TFPoint> Lines(1000);
  int32_t Num = -1;
  {
    TUnitGuard U(uInch);
    SD().BSPlineToPolyLines(Head, Tail, 0, Lines.data(), Num, int32_t(Lines.size()));
  }
  ASSERT_GT(Num, 10);
  EXPECT_EQ(Lines[0].X, 0);
  EXPECT_EQ(Lines[0].Y, 0);
  EXPECT_NEAR(Lines[std::size_t(Num - 1)].X, 0.1, 1e-12);
  EXPECT_NEAR(Lines[std::size_t(Num - 1)].Y, 0.05, 1e-12);
  M2dManager->Release_VecPointList(Head, Tail);
  SD().BSPlineToPolyLines(nullptr, nullptr, 0, Lines.data(), Num);
  EXPECT_EQ(Num, 0);
}
