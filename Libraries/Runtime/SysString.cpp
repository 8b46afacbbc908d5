/*
 * Converts and compares the runtime's UTF-16 text. UTF-8 crosses the boundary through EncodeUtf8
 * and FromUtf8, which turn malformed input into U+FFFD unless the strict path is asked for. Case
 * mapping comes in an ASCII-only form and a wider form built from per-range arithmetic, and
 * CompareMapped orders texts under either one. Integer texts go through ParseInteger with a limit
 * chosen by the target width, and float texts are rewritten into ASCII for std::from_chars. The
 * only outside state read is FormatSettings.DecimalSeparator, which TryStrToFloat consults on
 * every call.
 */
#include "Runtime/SysString.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"

#include <charconv>
#include <limits>

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

char16_t AsciiUpper(char16_t C) { return (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C; }
char16_t AsciiLower(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + 32) : C; }

// Maps by code-unit ranges rather than tables, and any unit outside the listed ranges comes back
// unchanged. Latin-1 upper letters sit 32 below their lower forms, with 0xD7 skipped.
char16_t WideLower(char16_t C) {
  if (C < 0x80) return AsciiLower(C);
  if ((C >= 0xC0 && C <= 0xDE && C != 0xD7)) return char16_t(C + 32);  // Latin-1
  // In most of this block the even unit is upper and the next odd unit is its lower form (0x100
  // becomes 0x101). In the two ranges on the next line the pairing is shifted by one, so an odd
  // unit maps up (0x139 becomes 0x13A). The listed singletons have no partner, and 0x178 lowers to
  // 0xFF, outside the block.
  if (C >= 0x100 && C <= 0x17F) {  // Latin Extended-A pairs: even upper, odd lower (with gaps)
    if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E)) return (C & 1) ? char16_t(C + 1) : C;
    if (C == 0x130 || C == 0x131 || C == 0x138 || C == 0x149 || C == 0x17F) return C;
    if (C == 0x178) return 0xFF;
    return (C & 1) ? C : char16_t(C + 1);
  }
  // Greek and the main Cyrillic block lower by 32, while 0x400..0x40F lowers by 80, into
  // 0x450..0x45F.
  if (C >= 0x391 && C <= 0x3AB && C != 0x3A2) return char16_t(C + 32);  // Greek
  if (C >= 0x410 && C <= 0x42F) return char16_t(C + 32);                // Cyrillic
  if (C >= 0x400 && C <= 0x40F) return char16_t(C + 80);
  return C;
}

// Inverts WideLower over the same ranges. 0xFF goes up to 0x178. In Latin Extended-A the odd lower
// unit drops to its even upper (0x101 becomes 0x100), except in the two shifted ranges, where the
// even unit drops (0x13A becomes 0x139).
char16_t WideUpper(char16_t C) {
  if (C < 0x80) return AsciiUpper(C);
  if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return char16_t(C - 32);
  if (C == 0xFF) return 0x178;
  if (C >= 0x100 && C <= 0x17F) {
    if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E)) return (C & 1) ? C : char16_t(C - 1);
    if (C == 0x130 || C == 0x131 || C == 0x138 || C == 0x149 || C == 0x17F) return C;
    return (C & 1) ? char16_t(C - 1) : C;
  }
  if (C >= 0x3B1 && C <= 0x3CB && C != 0x3C2) return char16_t(C - 32);
  if (C >= 0x430 && C <= 0x44F) return char16_t(C - 32);
  if (C >= 0x450 && C <= 0x45F) return char16_t(C - 80);
  return C;
}

// Orders by the mapped UTF-16 units as unsigned values, not by code point. When one text is a
// prefix of the other, the shorter sorts first, so "AB" < "ABC", and only texts of equal length
// can give 0.
template <class Map>
int32_t CompareMapped(std::u16string_view A, std::u16string_view B, Map M) {
  size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t a = M(A[i]), b = M(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// Counts the space and every control character as blank; these are what Trim, TrimLeft and
// TrimRight strip.
bool IsBlank(char16_t C) { return C <= u' '; }

// Parses an integer text: leading blanks, a sign, then decimal digits or "$"/"0x" hex digits.
// Returns false when the text is not such a number or does not fit in [-Max-1, Max].
bool ParseInteger(std::u16string_view S, int64_t Max, int64_t& Value) {
  // Only the space character is skipped here, not other blanks, and nothing may follow the digits,
  // so " 12" parses but "12 " fails.
  size_t i = 0;
  while (i < S.size() && S[i] == u' ') ++i;
  bool Negative = false;
  if (i < S.size() && (S[i] == u'-' || S[i] == u'+')) Negative = S[i++] == u'-';
  unsigned Base = 10;
  if (i < S.size() && S[i] == u'$') {
    Base = 16;
    ++i;
  } else if (i + 1 < S.size() && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
    Base = 16;
    i += 2;
  }
  // Rejects a text with no digits, such as "", "-" or "$". "0x" alone also ends here, while "0"
  // alone stays decimal because the prefix test needs two units.
  if (i == S.size()) return false;
  // Magnitude limit: Max + 1 for negatives; hex texts may also spell the two's-complement bits.
  const uint64_t Limit = Negative ? uint64_t(Max) + 1
                         : Base == 10 ? uint64_t(Max)
                         : Max == std::numeric_limits<int64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                      : uint64_t(Max) * 2 + 1;
  uint64_t Acc = 0;
  for (; i < S.size(); ++i) {
    char16_t C = S[i];
    unsigned D;
    if (C >= u'0' && C <= u'9') D = C - u'0';
    else if (Base == 16 && C >= u'a' && C <= u'f') D = C - u'a' + 10;
    else if (Base == 16 && C >= u'A' && C <= u'F') D = C - u'A' + 10;
    else return false;
    if (D >= Base) return false;
    // Keeps Acc * Base + D within Limit without overflowing. For the int32 text "2147483648", at
    // the last digit Acc is 214748364 and (2147483647 - 8) / 10 is 214748363, so the text is
    // rejected.
    if (Acc > (Limit - D) / Base) return false;
    Acc = Acc * Base + D;
  }
  // For int32, "$FFFFFFFF" passes the 2^32 - 1 hex limit and becomes -1 when truncated to 32 bits.
  // "-$80000000" uses the negative limit 2^31 and gives -2147483648.
  if (Negative) {
    // Negating Acc - 1 and then subtracting one reaches -2^63 without ever forming +2^63 as a
    // signed value.
    Value = Acc == 0 ? 0 : -int64_t(Acc - 1) - 1;
  } else if (Acc > uint64_t(Max)) {
    // A hex text such as $FFFFFFFF stands for the bits of a negative number.
    Value = Max == std::numeric_limits<int32_t>::max() ? int64_t(int32_t(uint32_t(Acc))) : int64_t(Acc);
  } else {
    Value = int64_t(Acc);
  }
  return true;
}

// The message quotes the caller's text exactly as given, leading blanks included.
[[noreturn]] void RaiseInvalidInteger(std::u16string_view S) {
  throw EConvertError(Format(u"'%s' is not a valid integer value", {String(S)}));
}

}  // namespace

namespace {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, or fails the conversion when Strict.
bool EncodeUtf8(std::u16string_view Text, std::string& Out, bool Strict) {
  // Out is cleared first, so a failed strict pass leaves partial output in it. For this reason
  // TryToUtf8Strict encodes into a local string and moves it out only on success.
  Out.clear();
  // Reserves the minimum of one byte per unit; longer encodings make the string grow.
  Out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char16_t C = Text[i];
    char32_t Cp = C;
    // A high surrogate followed by a low one combines into one code point: D83D DE00 gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsHighSurrogate(C) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      Cp = 0x10000 + ((char32_t(C) - 0xD800) << 10) + (char32_t(Text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(C) || IsLowSurrogate(C)) {
      if (Strict) return false;
      Cp = ReplacementChar;
    }
    AppendUtf8(Out, Cp);
  }
  return true;
}

}  // namespace

std::string ToUtf8(std::u16string_view Text) {
  std::string Out;
  EncodeUtf8(Text, Out, false);
  return Out;
}

bool TryToUtf8Strict(std::u16string_view Text, std::string& Out) {
  std::string Encoded;
  if (!EncodeUtf8(Text, Encoded, true)) return false;
  Out = std::move(Encoded);
  return true;
}

void AppendCodePoint(String& Out, char32_t Cp) {
  // Values below 0x10000 are stored as one unit unchanged, surrogate values included. Larger
  // values are split: 0x1F600 - 0x10000 = 0xF600, giving high unit 0xD800 + 0x3D and low unit
  // 0xDC00 + 0x200.
  if (Cp < 0x10000) {
    Out += char16_t(Cp);
  } else {
    Cp -= 0x10000;
    Out += char16_t(0xD800 + (Cp >> 10));
    Out += char16_t(0xDC00 + (Cp & 0x3FF));
  }
}

// Decodes byte by byte into UTF-16. One U+FFFD replaces each bad lead byte or malformed sequence,
// and decoding resumes at the first byte that was not taken as a continuation.
String FromUtf8(std::string_view Utf8) {
  String Out;
  Out.reserve(Utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(Utf8.data());
  const size_t n = Utf8.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      Out += char16_t(b);
      ++i;
      continue;
    }
    int Extra;
    char32_t Cp, Min;
    // Lead bytes 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes 0x80..0xBF, fall to the
    // last branch. Min then rejects the overlong three- and four-byte forms that the lead ranges
    // still let through.
    if (b >= 0xC2 && b <= 0xDF) { Extra = 1; Cp = b & 0x1F; Min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { Extra = 2; Cp = b & 0x0F; Min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { Extra = 3; Cp = b & 0x07; Min = 0x10000; }
    else { Out += char16_t(ReplacementChar); ++i; continue; }
    size_t j = i + 1;
    int k = 0;
    for (; k < Extra && j < n && (p[j] & 0xC0) == 0x80; ++k, ++j) Cp = (Cp << 6) | (p[j] & 0x3F);
    // Fails on a truncated sequence, an overlong value, anything above U+10FFFF or an encoded
    // surrogate. For E2 82 41 the loop stops at 41 with k = 1, one U+FFFD is written, and 41 then
    // decodes as 'A'.
    if (k < Extra || Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) {
      // One replacement for the malformed lead and its continuation bytes read so far.
      Out += char16_t(ReplacementChar);
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    AppendCodePoint(Out, Cp);
    i = j;
  }
  return Out;
}

// ASCII only: every other unit passes through unchanged, and AnsiUpperCase covers the wider
// ranges.
String UpperCase(std::u16string_view S) {
  String R(S);
  for (auto& c : R) c = AsciiUpper(c);
  return R;
}

String LowerCase(std::u16string_view S) {
  String R(S);
  for (auto& c : R) c = AsciiLower(c);
  return R;
}

int32_t CompareText(std::u16string_view A, std::u16string_view B) { return CompareMapped(A, B, AsciiUpper); }
// The length test answers unequal lengths without running the loop; CompareText alone would also
// return non-zero for them.
bool SameText(std::u16string_view A, std::u16string_view B) { return A.size() == B.size() && CompareText(A, B) == 0; }
int32_t CompareStr(std::u16string_view A, std::u16string_view B) {
  return CompareMapped(A, B, [](char16_t c) { return c; });
}

char16_t AnsiUpperChar(char16_t C) { return WideUpper(C); }

String AnsiUpperCase(std::u16string_view S) {
  String R(S);
  for (auto& c : R) c = WideUpper(c);
  return R;
}

String AnsiLowerCase(std::u16string_view S) {
  String R(S);
  for (auto& c : R) c = WideLower(c);
  return R;
}

int32_t AnsiCompareText(std::u16string_view A, std::u16string_view B) { return CompareMapped(A, B, WideUpper); }
bool AnsiSameText(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() && AnsiCompareText(A, B) == 0;
}

// TrimLeft runs first and its result is trimmed again, so the text is copied twice.
String Trim(std::u16string_view S) { return TrimRight(TrimLeft(S)); }

String TrimLeft(std::u16string_view S) {
  size_t i = 0;
  while (i < S.size() && IsBlank(S[i])) ++i;
  return String(S.substr(i));
}

String TrimRight(std::u16string_view S) {
  size_t n = S.size();
  while (n > 0 && IsBlank(S[n - 1])) --n;
  return String(S.substr(0, n));
}

String IntToStr(int32_t Value) { return IntToStr(int64_t(Value)); }

String IntToStr(int64_t Value) {
  char16_t Buf[24];
  char16_t* End = Buf + 24;
  char16_t* p = End;
  // Negating in unsigned arithmetic keeps INT64_MIN exact, since its magnitude 2^63 has no signed
  // form. At most 19 digits plus the sign are written, filling the 24-unit buffer from its end.
  uint64_t Mag = Value < 0 ? uint64_t(0) - uint64_t(Value) : uint64_t(Value);
  do {
    *--p = char16_t(u'0' + Mag % 10);
    Mag /= 10;
  } while (Mag);
  if (Value < 0) *--p = u'-';
  return String(p, End);
}

// Negative values print as their 64-bit two's complement, so IntToHex(-1, 2) gives sixteen F.
// Digits only pads and never truncates, is capped at 16, and adds nothing when zero or negative;
// IntToHex(255, 4) gives "00FF".
String IntToHex(int64_t Value, int32_t Digits) {
  static constexpr char16_t Hex[] = u"0123456789ABCDEF";
  String R;
  uint64_t v = uint64_t(Value);
  do {
    R.insert(R.begin(), Hex[v & 15]);
    v >>= 4;
  } while (v);
  if (Digits > 16) Digits = 16;
  if (int32_t(R.size()) < Digits) R.insert(0, size_t(Digits) - R.size(), u'0');
  return R;
}

bool TryStrToInt(std::u16string_view S, int32_t& Value) {
  int64_t v;
  if (!ParseInteger(S, std::numeric_limits<int32_t>::max(), v)) return false;
  // The narrowing loses no bits: with the 32-bit limit, ParseInteger yields only values in int32
  // range, and hex bit patterns have already been folded to negatives.
  Value = int32_t(v);
  return true;
}

bool TryStrToInt64(std::u16string_view S, int64_t& Value) {
  return ParseInteger(S, std::numeric_limits<int64_t>::max(), Value);
}

int32_t StrToInt(std::u16string_view S) {
  int32_t v;
  if (!TryStrToInt(S, v)) RaiseInvalidInteger(S);
  return v;
}

int64_t StrToInt64(std::u16string_view S) {
  int64_t v;
  if (!TryStrToInt64(S, v)) RaiseInvalidInteger(S);
  return v;
}

int32_t StrToIntDef(std::u16string_view S, int32_t Default) {
  int32_t v;
  return TryStrToInt(S, v) ? v : Default;
}

bool TryStrToFloat(std::u16string_view S, double& Value) {
  // Unlike the integer parsers, this one trims surrounding spaces and control characters first.
  String T = Trim(S);
  if (T.empty()) return false;
  // Only digits, one sign, the locale's separator and an exponent are accepted; the text is
  // rewritten with "." so that the C library parses it whatever the C locale says.
  std::string Ascii;
  Ascii.reserve(T.size());
  for (char16_t c : T) {
    // '.' is accepted only when it is the separator itself, and any thousands separator is
    // rejected.
    if (c == FormatSettings.DecimalSeparator) Ascii += '.';
    else if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E') Ascii += char(c);
    else return false;
  }
  // from_chars takes no "+" sign and ignores the C locale, which a GUI toolkit may have changed.
  const char* First = Ascii.data();
  const char* Last = First + Ascii.size();
  // Ascii cannot be empty because T was not, so reading its first byte is in bounds. A second sign
  // after the skipped '+' makes from_chars fail.
  if (*First == '+') ++First;
  double v = 0;
  auto [Ptr, Ec] = std::from_chars(First, Last, v, std::chars_format::general);
  // Ptr != Last rejects trailing text that from_chars left unread, such as "1e" or "1-2"; an
  // out-of-range value fails through Ec.
  if (Ec != std::errc() || Ptr != Last) return false;
  Value = v;
  return true;
}

double StrToFloat(std::u16string_view S) {
  double v;
  if (!TryStrToFloat(S, v)) throw EConvertError(Format(u"'%s' is not a valid floating point value", {String(S)}));
  return v;
}

// Chooses the byte count by value: 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& Out, char32_t Cp) {
  if (Cp < 0x80) {
    Out += char(Cp);
  } else if (Cp < 0x800) {
    Out += char(0xC0 | (Cp >> 6));
    Out += char(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += char(0xE0 | (Cp >> 12));
    Out += char(0x80 | ((Cp >> 6) & 0x3F));
    Out += char(0x80 | (Cp & 0x3F));
  } else {
    Out += char(0xF0 | (Cp >> 18));
    Out += char(0x80 | ((Cp >> 12) & 0x3F));
    Out += char(0x80 | ((Cp >> 6) & 0x3F));
    Out += char(0x80 | (Cp & 0x3F));
  }
}
