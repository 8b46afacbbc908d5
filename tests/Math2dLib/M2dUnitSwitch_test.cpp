#include "Math2dLib/M2dUnitSwitch.h"

#include "Runtime/SysExcept.h"

#include <gtest/gtest.h>

#include <cmath>

// The library is started around these tests (QkTestMain).

namespace {

const char* UnitName(TValueUnit U) {
  static const char* Names[] = {"inch", "mil", "cm", "mm", "um", "nm"};
  return Names[U];
}

class UnitSwitch : public ::testing::Test {
protected:
  const TM2dUnitSwitcher& S = *M2dUnitSwitcher;
};

}  // namespace

TEST(UnitSwitcher, TheProcessHasOneReferenceCountedInstance) {
  ASSERT_NE(M2dUnitSwitcher, nullptr);
  EXPECT_EQ(TM2dUnitSwitcher::RefCount(), 1);
  EXPECT_EQ(M2dUnitSwitcher->UnitFileName(), u"M2dUnitSwitch");
  EXPECT_TRUE(HasModuleName(u"M2dUnitSwitch"));
  TM2dUnitSwitcher* Again = TM2dUnitSwitcher::Create();
  EXPECT_EQ(Again, M2dUnitSwitcher);
  EXPECT_EQ(TM2dUnitSwitcher::RefCount(), 2);
  Again->Free();
  EXPECT_EQ(TM2dUnitSwitcher::RefCount(), 1);
}

TEST_F(UnitSwitch, OneInchInEveryUnitConvertsToEveryOther) {
  // One inch written in each unit; every row and column of the conversion table.
  const double OneInch[] = {1, 1000, 2.54, 25.4, 25400};
  for (TValueUnit From : {uInch, uMil, uCM, uMM, uUM})
    for (TValueUnit To : {uInch, uMil, uCM, uMM, uUM}) {
      double Out = -1;
      S.UnitSwitchFromA2B(OneInch[From], From, To, Out);
      EXPECT_DOUBLE_EQ(Out, OneInch[To]) << UnitName(From) << " -> " << UnitName(To);
      EXPECT_EQ(S.UnitSwitchFromA2B(OneInch[From], From, To), Out) << UnitName(From) << " -> " << UnitName(To);
    }
}

TEST_F(UnitSwitch, ExactValuesWhereTheRelationsAreExact) {
  EXPECT_EQ(S.UnitSwitchFromA2B(1, uInch, uMil), 1000);
  EXPECT_EQ(S.UnitSwitchFromA2B(1, uInch, uMM), 25.4);
  EXPECT_EQ(S.UnitSwitchFromA2B(1, uInch, uUM), 25400);
  EXPECT_EQ(S.UnitSwitchFromA2B(1, uInch, uCM), 2.54);
  // The relation itself is the Double 25.4, so 25.4 micrometres are exactly one mil.
  EXPECT_EQ(S.UmToMil(25.4), 1.0);
  EXPECT_EQ(S.UnitSwitchFromA2B(25.4, uUM, uMil), 1.0);
  EXPECT_EQ(S.MMToMil(0.0254), 1.0);
  for (TValueUnit U : {uInch, uMil, uCM, uMM, uUM})
    EXPECT_EQ(S.UnitSwitchFromA2B(0.1 + 1e-9, U, U), 0.1 + 1e-9) << UnitName(U);
}

TEST_F(UnitSwitch, ProductsAreRoundedOnceFromExtendedPrecision) {
  // 424.189 mil * 25.4: the Double product and the extended one rounded to a Double differ by one
  // unit in the last place; the extended one is the result.
  EXPECT_EQ(S.MilToUM(424.189), 0x1.50b3346dc5d64p+13);
  EXPECT_NE(S.MilToUM(424.189), 424.189 * 25.4);
}

TEST_F(UnitSwitch, NanometresLeaveTheOutputAlone) {
  for (TValueUnit U : {uInch, uMil, uCM, uMM, uUM, uNM}) {
    double Out = 42;
    S.UnitSwitchFromA2B(7, U, uNM, Out);
    EXPECT_EQ(Out, 42) << UnitName(U) << " -> nm";
    S.UnitSwitchFromA2B(7, uNM, U, Out);
    EXPECT_EQ(Out, 42) << "nm -> " << UnitName(U);
    EXPECT_EQ(S.UnitSwitchFromA2B(7, U, uNM), 7) << UnitName(U);
    EXPECT_EQ(S.UnitSwitchFromA2B(7, uNM, U), 7) << UnitName(U);
  }
}

TEST_F(UnitSwitch, ResolutionsAndPixelSizes) {
  EXPECT_EQ(S.DPIToMilPerPxl(1000), 1.0);
  EXPECT_EQ(S.DPIToMilPerPxl(-500), -2.0);
  EXPECT_EQ(S.DPIToUMPerPxl(1000), 25.4);
  EXPECT_EQ(S.UMPerPxlToDPI(25.4), 1000);
  EXPECT_EQ(S.UmPerPxlToMilPerPxl(25.4), 1.0);
  EXPECT_EQ(S.MilPerPxlToUmPerPxl(2), 50.8);
  struct Case {
    double MilPerPxl;
    int32_t Want;
  };
  const Case Cases[] = {
      {3, 333},
      {400, 2},   // 2.5: halves go to the even neighbour
      {80, 12},   // 12.5
      {-400, -2},
      {1000.0 / 6.5, 7},  // the quotient is a hair above 6.5 and is rounded as such
      {1000.0 / 3.5, 3},  // ... a hair below 3.5
      {INFINITY, 0},
  };
  for (const Case& C : Cases) EXPECT_EQ(S.MilPerPxlToDPI(C.MilPerPxl), C.Want) << C.MilPerPxl;
}

TEST_F(UnitSwitch, ZeroResolutionsAndPixelSizesRaiseDivisionErrors) {
  EXPECT_THROW(S.DPIToMilPerPxl(0), EZeroDivide);
  EXPECT_THROW(S.DPIToUMPerPxl(0), EZeroDivide);
  EXPECT_THROW(S.MilPerPxlToDPI(0), EZeroDivide);
  EXPECT_THROW(S.MilPerPxlToDPI(-0.0), EZeroDivide);
  EXPECT_THROW(S.UMPerPxlToDPI(0), EZeroDivide);
}

TEST_F(UnitSwitch, ResolutionsThatDoNotFitRaise) {
  EXPECT_THROW(S.MilPerPxlToDPI(1e-9), ERangeError);
  EXPECT_THROW(S.MilPerPxlToDPI(std::nan("")), EInvalidOp);
}
