// Rounding as the runtime does it: Round to nearest with halves to even, Trunc toward zero.
// A value that is not a number or does not fit in 64 bits raises EInvalidOp.
#pragma once

#include <cstdint>

int64_t Round(long double Value);
int64_t Trunc(long double Value);
long double Frac(long double Value);
