/*
 * Format scans the format string, copying literal text and passing each "%" item to a parser that
 * reads index, justification, width, precision and type, then converts the next argument after
 * checking its kind. Floats pass through a decimal form: to_chars prints 18 significant digits,
 * which are split into a digit string and an exponent, rounded half away from zero, and laid out
 * as fixed, general or exponent text.
 */
#include "Runtime/SysFormat.h"

#include "Runtime/SysExcept.h"

#include <charconv>
#include <cmath>
#include <optional>

TFormatSettings FormatSettings;

TVarRec& TVarRec::operator=(const TVarRec& Other) {
  FKind = Other.FKind;
  FUInt = Other.FUInt;
  if (FKind == TKind::Extended) FFloat = Other.FFloat;
  if (FKind == TKind::Pointer) FPointer = Other.FPointer;
  FChar = Other.FChar;
  // A Char argument's FText points at its own FChar, so a copy must aim at its own member;
  // pointing at the source's would dangle once that source goes.
  FText = FKind == TKind::Char ? std::u16string_view(&FChar, 1) : Other.FText;
  return *this;
}

namespace {

constexpr int32_t MaxSignificantDigits = 18;  // what an extended value carries
constexpr int32_t MaxFieldSize = 65535;       // widths and precisions beyond are format errors
constexpr int32_t DefaultFloatDecimals = 2;
constexpr int32_t DefaultFloatDigits = 15;

// A float as decimal digits: value = 0.D1D2D3... x 10^Exponent. Digits hold no trailing zeros;
// zero has no digits.
struct TDecimal {
  bool Negative = false;
  bool Nan = false;
  bool Infinite = false;
  int32_t Exponent = 0;
  std::string Digits;
};

TDecimal ToDecimal(long double Value) {
  TDecimal D;
  // The sign is taken before the special cases so negative infinity keeps it; zero then drops it,
  // so -0 formats as 0.
  D.Negative = std::signbit(Value);
  if (std::isnan(Value)) { D.Nan = true; return D; }
  if (std::isinf(Value)) { D.Infinite = true; return D; }
  if (Value == 0) { D.Negative = false; return D; }
  char Buf[64];
  // Seventeen decimals in scientific form give 18 significant digits: 1234.5 prints as
  // "1.23450000000000000e+03", so Digits becomes "12345" and Exponent 3 + 1 = 4.
  auto R = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(Value), std::chars_format::scientific,
                         MaxSignificantDigits - 1);
  std::string_view Text(Buf, size_t(R.ptr - Buf));  // "d.ddddde+XX"
  size_t E = Text.find('e');
  D.Digits += Text[0];
  if (E > 2) D.Digits.append(Text.substr(2, E - 2));
  int32_t Exp10 = 0;
  // from_chars rejects a leading '+', so it is skipped; a '-' is kept for negative exponents.
  std::from_chars(Text.data() + E + (Text[E + 1] == '+' ? 2 : 1), Text.data() + Text.size(), Exp10);
  D.Exponent = Exp10 + 1;
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  return D;
}

// Keeps Keep significant digits, rounding half away from zero. Keep <= 0 rounds to zero or to
// one unit of the first dropped place.
void RoundDigits(TDecimal& D, int32_t Keep) {
  if (Keep >= int32_t(D.Digits.size())) return;
  if (Keep < 0) { D.Digits.clear(); return; }
  // Only the first dropped digit decides, and the sign lives apart, so Digits "25" kept to one
  // give "3" whether the value is positive or negative.
  bool Up = D.Digits[size_t(Keep)] >= '5';
  D.Digits.resize(size_t(Keep));
  if (Up) {
    int32_t i = Keep - 1;
    while (i >= 0 && D.Digits[size_t(i)] == '9') D.Digits[size_t(i--)] = '0';
    if (i >= 0) {
      ++D.Digits[size_t(i)];
    } else {
      D.Digits.insert(D.Digits.begin(), '1');
      ++D.Exponent;
    }
  }
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  if (D.Digits.empty()) D.Exponent = 0;
}

char16_t DigitAt(const TDecimal& D, int32_t i) {
  return (i >= 0 && i < int32_t(D.Digits.size())) ? char16_t(D.Digits[size_t(i)]) : u'0';
}

String SpecialText(const TDecimal& D) {
  if (D.Nan) return u"NAN";
  return D.Negative ? u"-INF" : u"INF";
}

void AppendExponent(String& Out, int32_t Exp, int32_t MinDigits, bool PlusSign) {
  Out += u'E';
  if (Exp < 0) Out += u'-';
  else if (PlusSign) Out += u'+';
  String Num;
  // Digits are prepended from the magnitude, then zero-padded to MinDigits, so an exponent of -5
  // with 3 digits gives "E-005".
  for (uint32_t m = uint32_t(Exp < 0 ? -Exp : Exp); m; m /= 10) Num.insert(Num.begin(), char16_t(u'0' + m % 10));
  if (int32_t(Num.size()) < MinDigits) Num.insert(0, size_t(MinDigits) - Num.size(), u'0');
  Out += Num;
}

String FormatExponent(TDecimal D, int32_t Precision, int32_t MinExpDigits) {
  // The mantissa always shows Precision digits, places not held reading as '0': 1.5 with Precision
  // 4 and 3 exponent digits gives "1.500E+000".
  RoundDigits(D, Precision);
  String Out;
  if (D.Negative && !D.Digits.empty()) Out += u'-';
  Out += DigitAt(D, 0);
  if (Precision > 1) {
    Out += FormatSettings.DecimalSeparator;
    for (int32_t i = 1; i < Precision; ++i) Out += DigitAt(D, i);
  }
  AppendExponent(Out, D.Digits.empty() ? 0 : D.Exponent - 1, MinExpDigits, true);
  return Out;
}

String FormatGeneral(TDecimal D, int32_t Precision, int32_t MinExpDigits) {
  RoundDigits(D, Precision);
  if (D.Digits.empty()) return u"0";
  String Out;
  if (D.Negative) Out += u'-';
  const int32_t N = int32_t(D.Digits.size());
  // Scientific when the integer part needs more than Precision digits or the value is below about
  // 1E-5: 1.5E-7 has Exponent -6, so it prints "1.5E-7".
  if (D.Exponent > Precision || D.Exponent < -4) {
    Out += DigitAt(D, 0);
    if (N > 1) {
      Out += FormatSettings.DecimalSeparator;
      for (int32_t i = 1; i < N; ++i) Out += DigitAt(D, i);
    }
    AppendExponent(Out, D.Exponent - 1, MinExpDigits, false);
  } else if (D.Exponent <= 0) {
    Out += u'0';
    Out += FormatSettings.DecimalSeparator;
    // Below 1, -Exponent zeros follow "0.": 0.0012 has Digits "12" and Exponent -2, giving
    // "0.0012".
    Out.append(size_t(-D.Exponent), u'0');
    for (int32_t i = 0; i < N; ++i) Out += DigitAt(D, i);
  } else {
    // Places beyond the digits held print as '0': Digits "12" with Exponent 4 gives "1200".
    for (int32_t i = 0; i < D.Exponent; ++i) Out += DigitAt(D, i);
    if (N > D.Exponent) {
      Out += FormatSettings.DecimalSeparator;
      for (int32_t i = D.Exponent; i < N; ++i) Out += DigitAt(D, i);
    }
  }
  return Out;
}

String FormatFixed(TDecimal D, int32_t Decimals, bool Thousands) {
  // Rounds at the last decimal, Exponent + Decimals digits in: Digits "2345", Exponent 1 and 2
  // decimals keep three digits and give "2.35".
  RoundDigits(D, D.Exponent + Decimals);
  String Out;
  if (D.Negative && !D.Digits.empty()) Out += u'-';
  if (D.Exponent <= 0) {
    Out += u'0';
  } else {
    for (int32_t i = 0; i < D.Exponent; ++i) {
      // Separators mark groups of three counted from the units: with Exponent 7 they go before
      // places 1 and 4, giving "1,234,567".
      if (Thousands && i > 0 && (D.Exponent - i) % 3 == 0) Out += FormatSettings.ThousandSeparator;
      Out += DigitAt(D, i);
    }
  }
  if (Decimals > 0) {
    Out += FormatSettings.DecimalSeparator;
    for (int32_t i = 0; i < Decimals; ++i) Out += DigitAt(D, D.Exponent + i);
  }
  return Out;
}

String UnsignedText(uint64_t Value, unsigned Base) {
  static constexpr char16_t Hex[] = u"0123456789ABCDEF";
  char16_t Buf[64];
  char16_t* End = Buf + 64;
  // Fills from the end of the buffer; 64 places hold any 64-bit value in base 2 or above, and the
  // loop runs at least once, so zero gives "0".
  char16_t* p = End;
  do {
    *--p = Hex[Value % Base];
    Value /= Base;
  } while (Value);
  return String(p, End);
}

// The state of one Format call: FNextArg moves past every argument used, including "*" values, and
// an index item resets it.
class TFormatter {
public:
  TFormatter(std::u16string_view Fmt, std::span<const TVarRec> Args) : FFmt(Fmt), FArgs(Args) {}

  String Run() {
    String Out;
    Out.reserve(FFmt.size() + 16);
    size_t i = 0;
    while (i < FFmt.size()) {
      size_t Pct = FFmt.find(u'%', i);
      if (Pct == std::u16string_view::npos) {
        Out.append(FFmt.substr(i));
        break;
      }
      Out.append(FFmt.substr(i, Pct - i));
      if (Pct + 1 < FFmt.size() && FFmt[Pct + 1] == u'%') {
        Out += u'%';
        i = Pct + 2;
        continue;
      }
      // A lone '%' at the end raises EConvertError in FormatItem.
      i = FormatItem(Pct, Out);
    }
    return Out;
  }

private:
  std::u16string_view FFmt;
  std::span<const TVarRec> FArgs;
  size_t FNextArg = 0;
  std::u16string_view FItem;  // the item being formatted, for error messages

  [[noreturn]] void InvalidFormat() const {
    throw EConvertError(u"Format '" + String(FFmt) + u"' invalid or incompatible with argument");
  }

  const TVarRec& NextArg() {
    if (FNextArg >= FArgs.size()) throw EConvertError(u"No argument for format '" + String(FItem) + u"'");
    return FArgs[FNextArg++];
  }

  // A number, "*" (the next argument, which must be an integer) or nothing.
  std::optional<int32_t> ReadNumber(size_t& i) {
    if (i < FFmt.size() && FFmt[i] == u'*') {
      ++i;
      const TVarRec& A = NextArg();
      if (A.Kind() != TVarRec::TKind::Integer) InvalidFormat();
      int64_t v = A.AsInt64();
      // A negative "*" counts as 0 and a large one becomes MaxFieldSize + 1, so FormatItem's limit
      // check rejects it like a literal width.
      return int32_t(v < 0 ? 0 : v > MaxFieldSize ? MaxFieldSize + 1 : v);
    }
    if (i >= FFmt.size() || FFmt[i] < u'0' || FFmt[i] > u'9') return std::nullopt;
    int32_t v = 0;
    for (; i < FFmt.size() && FFmt[i] >= u'0' && FFmt[i] <= u'9'; ++i) {
      v = v * 10 + (FFmt[i] - u'0');
      if (v > MaxFieldSize) InvalidFormat();
    }
    return v;
  }

  size_t FormatItem(size_t Start, String& Out) {
    size_t i = Start + 1;
    bool Left = false;
    std::optional<int32_t> Width = ReadNumber(i);
    // A number followed by ':' is an index, not a width: "%1:s" points the cursor at argument 1,
    // and later items go on from there.
    if (Width && i < FFmt.size() && FFmt[i] == u':') {
      FNextArg = size_t(*Width);
      ++i;
      Width.reset();
    }
    if (!Width) {
      if (i < FFmt.size() && FFmt[i] == u'-') {
        Left = true;
        ++i;
      }
      Width = ReadNumber(i);
    }
    std::optional<int32_t> Prec;
    if (i < FFmt.size() && FFmt[i] == u'.') {
      ++i;
      Prec = ReadNumber(i);
    }
    if (i >= FFmt.size()) InvalidFormat();
    char16_t Type = FFmt[i++];
    // Lower-case types fold to upper case, so "%x" also prints upper-case hex.
    if (Type >= u'a' && Type <= u'z') Type = char16_t(Type - 32);
    FItem = FFmt.substr(Start, i - Start);
    if ((Width && *Width > MaxFieldSize) || (Prec && *Prec > MaxFieldSize)) InvalidFormat();

    String Text = Convert(Type, NextArg(), Prec);
    if (Width && int32_t(Text.size()) < *Width) {
      size_t Pad = size_t(*Width) - Text.size();
      if (Left) Text.append(Pad, u' ');
      else Text.insert(0, Pad, u' ');
    }
    Out += Text;
    return i;
  }

  String Convert(char16_t Type, const TVarRec& A, std::optional<int32_t> Prec) {
    using K = TVarRec::TKind;
    switch (Type) {
      case u'D':
      case u'U':
      case u'X': {
        if (!A.IsIntegral()) InvalidFormat();
        bool Wide = A.Kind() == K::Int64 || A.Kind() == K::UInt64;
        bool Signed = A.Kind() == K::Integer || A.Kind() == K::Int64;
        uint64_t Bits = A.AsUInt64();
        if (!Wide) Bits &= 0xFFFFFFFFu;  // a 32-bit value prints as its own 32 bits
        bool Negative = Type == u'D' && Signed && A.AsInt64() < 0;
        // Negation in unsigned arithmetic gives the magnitude even for the most negative 64-bit
        // value; %u of an Integer -1 prints its 32 bits, 4294967295.
        uint64_t Mag = Negative ? uint64_t(0) - uint64_t(A.AsInt64()) : Bits;
        String Digits = UnsignedText(Mag, Type == u'X' ? 16 : 10);
        if (Prec && int32_t(Digits.size()) < *Prec) Digits.insert(0, size_t(*Prec) - Digits.size(), u'0');
        return Negative ? u"-" + Digits : Digits;
      }
      case u'S': {
        if (A.Kind() != K::String && A.Kind() != K::Char) InvalidFormat();
        std::u16string_view T = A.AsText();
        if (Prec && size_t(*Prec) < T.size()) T = T.substr(0, size_t(*Prec));
        return String(T);
      }
      case u'F':
      case u'N':
      case u'E':
      case u'G': {
        long double V;
        if (A.Kind() == K::Extended) V = A.AsExtended();
        else if (A.Kind() == K::Integer || A.Kind() == K::Int64) V = static_cast<long double>(A.AsInt64());
        else if (A.IsIntegral()) V = static_cast<long double>(A.Kind() == K::Cardinal ? (A.AsUInt64() & 0xFFFFFFFFu) : A.AsUInt64());
        else InvalidFormat();
        if (Type == u'F') return FloatToStrF(V, ffFixed, MaxSignificantDigits, Prec.value_or(DefaultFloatDecimals));
        if (Type == u'N') return FloatToStrF(V, ffNumber, MaxSignificantDigits, Prec.value_or(DefaultFloatDecimals));
        // Exponent form always pads the exponent to 3 digits: "%e" of 1.5 gives
        // "1.50000000000000E+000".
        if (Type == u'E') return FloatToStrF(V, ffExponent, Prec.value_or(DefaultFloatDigits), 3);
        return FloatToStrF(V, ffGeneral, Prec.value_or(DefaultFloatDigits), 0);
      }
      case u'P': {
        if (A.Kind() != K::Pointer) InvalidFormat();
        String Digits = UnsignedText(reinterpret_cast<uintptr_t>(A.AsPointer()), 16);
        return String(sizeof(void*) * 2 - Digits.size(), u'0') + Digits;
      }
      default:
        InvalidFormat();
    }
  }
};

}  // namespace

String Format(std::u16string_view Fmt, std::span<const TVarRec> Args) { return TFormatter(Fmt, Args).Run(); }

String Format(std::u16string_view Fmt, std::initializer_list<TVarRec> Args) {
  return Format(Fmt, std::span<const TVarRec>(Args.begin(), Args.size()));
}

String FloatToStrF(long double Value, TFloatFormat Fmt, int32_t Precision, int32_t Digits) {
  TDecimal D = ToDecimal(Value);
  if (D.Nan || D.Infinite) return SpecialText(D);
  Precision = Precision < 1 ? 1 : Precision > MaxSignificantDigits ? MaxSignificantDigits : Precision;
  Digits = Digits < 0 ? 0 : Digits;
  switch (Fmt) {
    case ffExponent: return FormatExponent(D, Precision, Digits > 4 ? 4 : Digits);
    case ffFixed:
    case ffNumber:
      // More integer digits than the precision can show: scientific form instead.
      if (D.Exponent > Precision) return FormatGeneral(D, Precision, 0);
      // Places past Precision print as zeros: with Precision 3, Digits "12345" round to "123", and
      // 4 decimals give "1.2300".
      RoundDigits(D, Precision);
      return FormatFixed(D, Digits, Fmt == ffNumber);
    case ffGeneral:
    default: return FormatGeneral(D, Precision, Digits > 4 ? 4 : Digits);
  }
}

String FloatToStr(long double Value) { return FloatToStrF(Value, ffGeneral, DefaultFloatDigits, 0); }
