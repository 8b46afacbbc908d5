// Currency: a fixed-point amount with four decimals, held as a signed 64-bit count of
// ten-thousandths (1.5 is 15000). Stored data keep that integer.
#pragma once

#include "Runtime/SysMath.h"

#include <cstdint>

struct Currency {
  static constexpr int64_t Scale = 10000;

  int64_t Raw = 0;  // the amount x 10000

  static constexpr Currency FromRaw(int64_t Value) { return Currency{Value}; }
  // The nearest amount with four decimals, halves to even (EInvalidOp beyond 64 bits).
  static Currency FromDouble(double Value) { return Currency{Round((long double)Value * Scale)}; }
  double ToDouble() const { return double(Raw) / Scale; }

  friend constexpr bool operator==(Currency, Currency) = default;
};
static_assert(sizeof(Currency) == 8, "a currency value is stored in 64 bits");
