#include "Runtime/SysMath.h"

#include "Runtime/SysExcept.h"

#include <cmath>

namespace {

constexpr long double Int64Limit = 9223372036854775808.0L;  // 2^63

void CheckRange(long double Value) {
  if (!(Value >= -Int64Limit && Value < Int64Limit)) throw EInvalidOp(u"Invalid floating point operation");
}

}  // namespace

int64_t Round(long double Value) {
  // nearbyint follows the rounding mode, which nobody in this system changes from the default
  // (to nearest, ties to even); rounding explicitly keeps it so even if a library did.
  long double Fl = std::floor(Value);
  long double Diff = Value - Fl;
  long double R = Diff > 0.5L ? Fl + 1 : Diff < 0.5L ? Fl : (std::fmod(Fl, 2.0L) == 0 ? Fl : Fl + 1);
  CheckRange(R);
  return static_cast<int64_t>(R);
}

int64_t Trunc(long double Value) {
  long double T = std::trunc(Value);
  CheckRange(T);
  return static_cast<int64_t>(T);
}

long double Frac(long double Value) { return Value - std::trunc(Value); }
