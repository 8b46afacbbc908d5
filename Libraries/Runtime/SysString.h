// Text helpers of the language runtime: UTF-8 <-> UTF-16, case, trimming, integer and
// float conversions. Positions and lengths are in UTF-16 code units.
#pragma once

#include "Runtime/SysTypes.h"

#include <string_view>

// UTF-8 at the edges of the system (file names, the OS, terminals). Malformed input never throws:
// an invalid UTF-8 sequence becomes U+FFFD, and so does an unpaired surrogate on the way out.
std::string ToUtf8(std::u16string_view Text);
String FromUtf8(std::string_view Utf8);
// Strict UTF-8 (RFC 3629): false, and Out untouched, when Text holds an unpaired surrogate.
bool TryToUtf8Strict(std::u16string_view Text, std::string& Out);
// Appends one code point (up to U+10FFFF) as one or two UTF-16 units.
void AppendCodePoint(String& Out, char32_t CodePoint);
// Appends one code point (up to U+10FFFF) as one to four UTF-8 bytes.
void AppendUtf8(std::string& Out, char32_t CodePoint);
inline bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// ASCII-only case mapping, as the runtime's UpperCase/LowerCase/SameText/CompareText do.
String UpperCase(std::u16string_view S);
String LowerCase(std::u16string_view S);
bool SameText(std::u16string_view A, std::u16string_view B);
int32_t CompareText(std::u16string_view A, std::u16string_view B);  // <0, 0, >0
int32_t CompareStr(std::u16string_view A, std::u16string_view B);   // ordinal

// Case mapping beyond ASCII (Latin-1, Latin Extended-A, Greek, Cyrillic): used where texts are
// compared as a user reads them, such as the string list.
char16_t AnsiUpperChar(char16_t C);
String AnsiUpperCase(std::u16string_view S);
String AnsiLowerCase(std::u16string_view S);
int32_t AnsiCompareText(std::u16string_view A, std::u16string_view B);
bool AnsiSameText(std::u16string_view A, std::u16string_view B);

// Trim removes every character up to and including the blank (control characters too).
String Trim(std::u16string_view S);
String TrimLeft(std::u16string_view S);
String TrimRight(std::u16string_view S);

String IntToStr(int32_t Value);
String IntToStr(int64_t Value);
String IntToHex(int64_t Value, int32_t Digits);  // upper case, at least Digits digits

// Signed 32-bit (or 64-bit) decimal, or hexadecimal after "$" or "0x"; leading blanks and a
// sign are allowed. A text that is not such a number raises EConvertError.
int32_t StrToInt(std::u16string_view S);
int64_t StrToInt64(std::u16string_view S);
int32_t StrToIntDef(std::u16string_view S, int32_t Default);
bool TryStrToInt(std::u16string_view S, int32_t& Value);
bool TryStrToInt64(std::u16string_view S, int64_t& Value);

// Float text uses the process's decimal separator (FormatSettings); blanks around are allowed.
double StrToFloat(std::u16string_view S);
bool TryStrToFloat(std::u16string_view S, double& Value);
