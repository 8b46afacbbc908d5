/*
 * Converts between TDateTime values and calendar fields. A TDateTime counts days from 30 December
 * 1899, with the time of day as the fraction. Every decode goes through ToTimeStamp, which rounds
 * to whole milliseconds and checks the range from 1 January 0001 to 31 December 9999. It then
 * rebases the day to a Gregorian count starting at 1 January of year 1, which DecodeDate,
 * DecodeTime and DayOfWeek read. The encoders check each field before computing, and Now builds
 * its value from the system clock in local time.
 */
#include "Runtime/DateTime.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Days from 1 January of year 1 to 30 December 1899.
constexpr int64_t DateDelta = 693594;
// 1 - 693594 = -693593, the TDateTime day number of that date.
constexpr int64_t MinDays = 1 - DateDelta;             // 1 January 0001
constexpr int64_t MaxDays = 2958465;                    // 31 December 9999

// Days in the whole Gregorian years before Year: 365 for Year 2 and 1461 for Year 5.
int64_t DaysBeforeYear(int32_t Year) {
  int64_t y = Year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

struct TTimeStamp {
  int64_t Days;   // since 1 January of year 1, that day being 1
  int32_t MSecs;  // of the day
};

TTimeStamp ToTimeStamp(TDateTime Value) {
  long double MSecs = static_cast<long double>(Value) * MSecsPerDay;
  // NaN, infinities and out-of-range values are rejected before Round, so the conversion to
  // int64_t stays in range.
  if (!std::isfinite(Value) || std::fabs(MSecs) > static_cast<long double>(MaxDays + 1) * MSecsPerDay)
    throw EConvertError(u"Invalid date-time value");
  int64_t Total = Round(MSecs);
  int64_t Days = Total / MSecsPerDay;  // toward zero: the date part of a negative value
  // -1.25 gives Total = -108000000, so Days = -1 and Ms = -21600000; the time is taken as its
  // absolute value, 6:00 on 29 December 1899.
  int32_t Ms = int32_t(Total % MSecsPerDay);
  if (Days < MinDays || Days > MaxDays) throw EConvertError(u"Invalid date-time value");
  return {Days + DateDelta, Ms < 0 ? -Ms : Ms};
}

}  // namespace

bool IsLeapYear(int32_t Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int32_t DaysInMonth(int32_t Year, int32_t Month) {
  static constexpr int32_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return Days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  int64_t Days = DaysBeforeYear(Year);
  for (int32_t m = 1; m < Month; ++m) Days += DaysInMonth(Year, m);
  Days += Day;
  // For 1 January 1900, DaysBeforeYear gives 693595, plus 1 day makes 693596, and minus DateDelta
  // gives 2.
  Date = static_cast<double>(Days - DateDelta);
  return true;
}

bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Time) {
  if (Hour < 0 || Hour >= 24 || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 || MSec >= 1000)
    return false;
  // For 12:00, 43200000 / 86400000 = 0.5; the largest count, 86399999, fits in int32_t.
  Time = double(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day) {
  TDateTime D;
  if (!TryEncodeDate(Year, Month, Day, D)) throw EConvertError(u"Invalid argument to date encode");
  return D;
}

TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec) {
  TDateTime T;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, T)) throw EConvertError(u"Invalid argument to time encode");
  return T;
}

TDateTime EncodeDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Min, int32_t Sec,
                         int32_t MSec) {
  TDateTime D = EncodeDate(Year, Month, Day);
  TDateTime T = EncodeTime(Hour, Min, Sec, MSec);
  // Before the epoch the time of day counts away from zero, as the date part does.
  return D >= 0 ? D + T : D - T;
}

void DecodeDate(TDateTime Value, int32_t& Year, int32_t& Month, int32_t& Day) {
  int64_t Days = ToTimeStamp(Value).Days;  // 1 = 1 January of year 1
  int32_t y = int32_t((Days - 1) * 400 / 146097) + 1;  // an estimate, at most one year too high or low
  while (DaysBeforeYear(y) >= Days) --y;
  while (DaysBeforeYear(y + 1) < Days) ++y;
  // The result counts from 1, so 1 January is day 1.
  int64_t DayOfYear = Days - DaysBeforeYear(y);
  int32_t m = 1;
  while (DayOfYear > DaysInMonth(y, m)) DayOfYear -= DaysInMonth(y, m++);
  Year = y;
  Month = m;
  Day = int32_t(DayOfYear);
}

void DecodeTime(TDateTime Value, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec) {
  int32_t Ms = ToTimeStamp(Value).MSecs;
  Hour = Ms / 3600000;
  Min = Ms / 60000 % 60;
  Sec = Ms / 1000 % 60;
  MSec = Ms % 1000;
}

void DecodeDateTime(TDateTime Value, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Min,
                    int32_t& Sec, int32_t& MSec) {
  DecodeDate(Value, Year, Month, Day);
  DecodeTime(Value, Hour, Min, Sec, MSec);
}

int32_t DayOfWeek(TDateTime Value) {
  int64_t Days = ToTimeStamp(Value).Days;  // day 1 (1 January of year 1) was a Monday
  // Day 1 gives 2 for a Monday, so this numbering makes Sunday 1 and Saturday 7.
  return int32_t(Days % 7) + 1;
}

TDateTime Now() {
  using namespace std::chrono;
  auto Tp = system_clock::now();
  std::time_t T = system_clock::to_time_t(Tp);
  int32_t Ms = int32_t(duration_cast<milliseconds>(Tp.time_since_epoch()).count() % 1000);
  std::tm Local = *std::localtime(&T);  // the GUI thread is the only caller of the clock
  // tm_sec can be 60 during a leap second, which EncodeTime would reject, so it is clamped to 59.
  return EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday) +
         EncodeTime(Local.tm_hour, Local.tm_min, Local.tm_sec > 59 ? 59 : Local.tm_sec, Ms < 0 ? 0 : Ms);
}

// Now is later than 1899, so floor keeps exactly the date part.
TDateTime Date() { return std::floor(Now()); }
