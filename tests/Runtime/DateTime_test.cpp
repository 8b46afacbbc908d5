/*
 * Checks dates stored as a floating count of days from 30 December 1899 (day 0), with the fraction
 * holding the time of day. Cases go both ways through EncodeDate and DecodeDate and cover years 1
 * and 9999, rounding near midnight, times before day 0, invalid parts that raise EConvertError,
 * and the local clock.
 */
#include "Runtime/DateTime.h"
#include "Runtime/SysExcept.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

TEST(DateTime, EncodesDaysSinceTheEpoch) {
  // 1900-03-01 is 61 because 30 and 31 December count 2, January 31 and February 28, which shows
  // that 1900 is not a leap year.
  struct Case {
    int32_t Y, M, D;
    double Days;
  } Cases[] = {{1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1900, 3, 1, 61},
               {2000, 2, 29, 36585}, {2026, 12, 12, 46368}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
  for (const auto& C : Cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(C.Y, C.M, C.D), C.Days) << C.Y << "-" << C.M << "-" << C.D;
    int32_t Y, M, D;
    DecodeDate(C.Days, Y, M, D);
    // Packing Y, M and D into one number such as 20000229 makes a mismatch show as a single
    // readable value.
    EXPECT_EQ(Y * 10000 + M * 100 + D, C.Y * 10000 + C.M * 100 + C.D);
  }
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // 18:30 is 18.5 of 24 hours, which is 0.770833...
  EXPECT_DOUBLE_EQ(EncodeTime(18, 30, 0, 0), 0.7708333333333334);
  EXPECT_EQ(DayOfWeek(0), 7);  // 30 December 1899 was a Saturday
  // 46368 is exactly 6624 weeks, so it falls on the same weekday as day 0.
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);
}

TEST(DateTime, DecodesTimeOfDayAlsoBeforeTheEpoch) {
  int32_t Y, M, D, H, N, S, Ms;
  DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), Y, M, D, H, N, S, Ms);
  EXPECT_EQ((std::array{Y, M, D, H, N, S, Ms}), (std::array{2024, 2, 29, 23, 59, 59, 999}));
  // -1.25 is 29 December 1899, 06:00: the fraction is the time of day on either side of zero.
  DecodeDateTime(-1.25, Y, M, D, H, N, S, Ms);
  EXPECT_EQ((std::array{Y, M, D, H, N, S, Ms}), (std::array{1899, 12, 29, 6, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  // 23:59:59.9996 rounds to the next day, not to a 24th hour.
  DecodeDateTime(1.0 - 0.0004 / SecsPerDay, Y, M, D, H, N, S, Ms);
  EXPECT_EQ((std::array{Y, M, D, H, N, S, Ms}), (std::array{1899, 12, 31, 0, 0, 0, 0}));
}

TEST(DateTime, InvalidPartsAndValuesRaise) {
  // These are, in order, years outside 1..9999, 29 February in a non-leap year, month 13, 31 April
  // and day 0.
  const int32_t BadDates[][3] = {{0, 1, 1}, {10000, 1, 1}, {2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& B : BadDates) EXPECT_THROW(EncodeDate(B[0], B[1], B[2]), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  int32_t Y, M, D;
  // 3e6 lies past 2958465, the day of 9999-12-31.
  EXPECT_THROW(DecodeDate(3e6, Y, M, D), EConvertError);
  EXPECT_THROW(DecodeDate(std::nan(""), Y, M, D), EConvertError);
}

TEST(DateTime, NowIsTodayInLocalTime) {
  TDateTime N = Now();
  EXPECT_GT(N, EncodeDate(2020, 1, 1));
  EXPECT_LT(N, EncodeDate(2200, 1, 1));
  // Date has no time part, so it equals its own floor.
  EXPECT_DOUBLE_EQ(Date(), std::floor(Date()));
  EXPECT_LE(Date(), Now());
}
