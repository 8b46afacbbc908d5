// Code pages and the simplified/traditional Chinese script mapping, by Windows code-page number.
//
// Text is UTF-16; byte strings hold bytes of a code page. Every conversion reports failure as a
// false result (a code page the machine cannot convert, a mapping the system does not provide),
// never as an exception.
#pragma once

#include "Runtime/SysTypes.h"

#include <string_view>

// Windows code-page numbers used across the library.
constexpr uint32_t CodePageAnsi = 0;  // the system ANSI code page, as Windows' CP_ACP
constexpr uint32_t CodePageUtf8 = 65001;
constexpr uint32_t CodePageGbk = 936;   // simplified Chinese, a superset of GB2312
constexpr uint32_t CodePageBig5 = 950;  // traditional Chinese

// The code page that byte strings use unless told otherwise: GetACP() on Windows; on Linux the
// one the locale's character set names (a UTF-8 locale gives 65001). Every module asks here.
uint32_t SystemAnsiCodePage();

// Bytes of CodePage to UTF-16. Bytes that are not valid in the code page become U+FFFD.
// False when the machine cannot convert that code page.
bool CodePageToText(std::string_view Bytes, uint32_t CodePage, String& Text);

// UTF-16 to bytes of CodePage. Characters the code page lacks become its default character
// ("?"; U+FFFD for an unpaired surrogate in UTF-8). False when the code page is not available.
bool TextToCodePage(std::u16string_view Text, uint32_t CodePage, AnsiString& Bytes);

enum class TChineseScript : uint8_t { Simplified, Traditional };

// Maps every character of Text to its form in the Target script, character by character (no
// phrase conversion); characters without another form stay as they are. False when the system
// has no such mapping.
bool MapChineseScript(std::u16string_view Text, TChineseScript Target, String& Mapped);

// Whether MapChineseScript works on this machine (some Windows look-alikes accept the request
// but leave the text unchanged; that counts as not available).
bool ChineseScriptMappingAvailable();
