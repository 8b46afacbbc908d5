/*
 * Tests a set of enum values in which bit N stands for value N, stored in one byte for 4 values
 * and in eight bytes for 40. + is union, - is difference and * is intersection; values outside the
 * enumeration never become members, either through Include or through FromRaw.
 */
#include "Runtime/EnumSet.h"

#include <gtest/gtest.h>

namespace {

enum TColour : int32_t { clRed, clGreen, clBlue, clAlpha };
using TColours = TEnumSet<TColour, 4>;

enum TWide : int32_t { wFirst = 0, wLast = 39 };
using TWides = TEnumSet<TWide, 40>;

}  // namespace

TEST(EnumSet, BitNStandsForValueN) {
  TColours S{clRed, clBlue};
  EXPECT_EQ(S.Raw(), 0b0101);
  EXPECT_TRUE(S.Contains(clBlue));
  EXPECT_FALSE(S.Contains(clGreen));
  // Include and Exclude return the set, so the calls chain: 0101 becomes 1101 and then 1100.
  S.Include(clAlpha).Exclude(clRed);
  EXPECT_EQ(S.Raw(), 0b1100);
  EXPECT_EQ(sizeof(TColours), 1u);
  EXPECT_EQ(sizeof(TWides), 8u);
  EXPECT_TRUE(TWides{wLast}.Contains(wLast));
  EXPECT_EQ(TWides{wLast}.Raw(), uint64_t(1) << 39);
}

TEST(EnumSet, UnionDifferenceAndIntersection) {
  TColours A{clRed, clGreen}, B{clGreen, clBlue};
  EXPECT_EQ(A + B, (TColours{clRed, clGreen, clBlue}));
  EXPECT_EQ(A - B, TColours{clRed});
  EXPECT_EQ(A * B, TColours{clGreen});
  EXPECT_TRUE((A * TColours{clAlpha}).Empty());
}

TEST(EnumSet, ValuesOutsideTheEnumerationAreNeverMembers) {
  TColours S;
  // 4 is one past clAlpha and -1 is below clRed, so neither sets a bit.
  S.Include(TColour(4)).Include(TColour(-1));
  EXPECT_TRUE(S.Empty());
  EXPECT_FALSE(TColours::FromRaw(0xFF).Contains(TColour(5)));
  EXPECT_EQ(TColours::FromRaw(0xFF).Raw(), 0x0F);  // bits beyond the enumeration are dropped
}
