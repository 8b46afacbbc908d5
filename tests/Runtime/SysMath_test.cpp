/*
 * Tests Round, which sends halves to the even integer, Trunc, which goes toward zero, and Frac,
 * which keeps the sign of its argument. It also checks that NaN, infinity and ±1e19, which is
 * beyond the int64 range, raise EInvalidOp.
 */
#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Rounding, HalvesGoToEvenAndTruncGoesTowardZero) {
  struct Case {
    long double V;
    int64_t Round, Trunc;
  } Cases[] = {{0.5L, 0, 0},   {1.5L, 2, 1},    {2.5L, 2, 2},   {-0.5L, 0, 0},  {-1.5L, -2, -1},
               {-2.5L, -2, -2}, {2.4999L, 2, 2}, {2.5001L, 3, 2}, {-2.7L, -3, -2}, {1e15L + 0.5L, 1000000000000000LL, 1000000000000000LL}};
  for (const auto& C : Cases) {
    EXPECT_EQ(Round(C.V), C.Round) << double(C.V);
    EXPECT_EQ(Trunc(C.V), C.Trunc) << double(C.V);
  }
  EXPECT_DOUBLE_EQ(double(Frac(-2.75L)), -0.75);
}

TEST(Rounding, ValuesWithoutAnIntegerRaise) {
  for (long double V : {static_cast<long double>(std::nan("")), std::numeric_limits<long double>::infinity(), 1e19L, -1e19L}) {
    EXPECT_THROW(Round(V), EInvalidOp);
    EXPECT_THROW(Trunc(V), EInvalidOp);
  }
}
