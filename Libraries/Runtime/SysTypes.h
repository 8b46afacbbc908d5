// Basic value types shared by every library module.
#pragma once

#include <cstdint>
#include <string>

// Text is UTF-16; byte strings hold bytes of a code page (the system ANSI one unless stated).
using String = std::u16string;
using AnsiString = std::string;

// A 32-bit Boolean whose true value has all bits set, as stored and returned by many operations.
// Any non-zero value reads as true.
class LongBool {
public:
  static constexpr int32_t TrueValue = -1;

  constexpr LongBool() = default;
  constexpr LongBool(bool Value) : FValue(Value ? TrueValue : 0) {}
  static constexpr LongBool FromRaw(int32_t Raw) { LongBool b; b.FValue = Raw; return b; }

  constexpr explicit operator bool() const { return FValue != 0; }
  constexpr bool operator!() const { return FValue == 0; }
  constexpr int32_t Raw() const { return FValue; }

  // Two LongBools are equal when both are true or both are false, whatever bits they carry.
  friend constexpr bool operator==(LongBool a, LongBool b) { return bool(a) == bool(b); }
  friend constexpr bool operator==(LongBool a, bool b) { return bool(a) == b; }

private:
  int32_t FValue = 0;
};
static_assert(sizeof(LongBool) == 4, "LongBool is stored in 32 bits");
