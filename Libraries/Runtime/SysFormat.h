// Format and float-to-text conversion with the runtime's rules:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d u x (upper-case hex) s f e g n p; index, width and precision may be "*" and are
// then taken from the argument list. A width pads with blanks (left-justified after "-");
// a precision pads integers with zeros ("%8.8X"), cuts strings, and gives the decimals of f and n
// (default 2, also for "%.f") or the significant digits of e and g (default 15).
// Floats round half away from zero on their 18-digit decimal form; the decimal separator is
// FormatSettings.DecimalSeparator. A bad format, a missing argument or an argument of the wrong
// kind raises EConvertError; nothing is read past the arguments given.
#pragma once

#include "Runtime/SysTypes.h"

#include <concepts>
#include <initializer_list>
#include <span>
#include <string_view>

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
};

// The process-wide setting, read by Format, FloatToStr and StrToFloat.
extern TFormatSettings FormatSettings;

// One argument of Format. Strings are held by reference: a TVarRec lives only for the call.
class TVarRec {
public:
  enum class TKind : uint8_t { Integer, Cardinal, Int64, UInt64, Extended, String, Char, Pointer };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> &&
             !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
  TVarRec(T Value) {
    if constexpr (sizeof(T) <= 4 && std::is_signed_v<T>) { FKind = TKind::Integer; FInt = Value; }
    else if constexpr (sizeof(T) <= 4) { FKind = TKind::Cardinal; FUInt = Value; }
    else if constexpr (std::is_signed_v<T>) { FKind = TKind::Int64; FInt = Value; }
    else { FKind = TKind::UInt64; FUInt = Value; }
  }
  TVarRec(bool) = delete;  // a Boolean has no text form here; say what it should print
  TVarRec(char16_t Value) : FKind(TKind::Char), FText(&FChar, 1), FChar(Value) {}
  TVarRec(long double Value) : FKind(TKind::Extended), FFloat(Value) {}
  TVarRec(double Value) : TVarRec(static_cast<long double>(Value)) {}
  TVarRec(float Value) : TVarRec(static_cast<long double>(Value)) {}
  TVarRec(const String& Value) : FKind(TKind::String), FText(Value) {}
  TVarRec(std::u16string_view Value) : FKind(TKind::String), FText(Value) {}
  TVarRec(const char16_t* Value) : FKind(TKind::String), FText(Value ? Value : u"") {}
  TVarRec(const void* Value) : FKind(TKind::Pointer), FPointer(Value) {}
  TVarRec(std::nullptr_t) : TVarRec(static_cast<const void*>(nullptr)) {}

  TVarRec(const TVarRec& Other) { *this = Other; }
  TVarRec& operator=(const TVarRec& Other);

  TKind Kind() const { return FKind; }
  bool IsIntegral() const { return FKind <= TKind::UInt64; }
  int64_t AsInt64() const { return FInt; }
  uint64_t AsUInt64() const { return FUInt; }
  long double AsExtended() const { return FFloat; }
  std::u16string_view AsText() const { return FText; }
  const void* AsPointer() const { return FPointer; }

private:
  TKind FKind = TKind::Integer;
  union {
    int64_t FInt = 0;
    uint64_t FUInt;
    long double FFloat;
    const void* FPointer;
  };
  std::u16string_view FText;
  char16_t FChar = 0;
};

String Format(std::u16string_view Fmt, std::initializer_list<TVarRec> Args);
String Format(std::u16string_view Fmt, std::span<const TVarRec> Args);

enum TFloatFormat : uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber };

// Precision: significant digits (at most 18). Digits: decimals for ffFixed/ffNumber, the least
// number of exponent digits for ffGeneral/ffExponent.
String FloatToStrF(long double Value, TFloatFormat Fmt, int32_t Precision, int32_t Digits);

// Shortest general form with 15 significant digits ("0.1", "1E20", "1.5E-7").
String FloatToStr(long double Value);
