// Handing files and addresses to the desktop shell.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstdint>
#include <string_view>

// Asks the shell to carry out Operation (empty: the default one) on File with the given
// parameters, working directory and show mode. The result follows the shell's instance-result
// convention: above 32 means success, 2 means the file was not found, 31 that nothing is
// associated with it.
intptr_t ShellExecuteService(intptr_t ParentWindow, const String& Operation, const String& File,
                             const String& Parameters, const String& Directory, int32_t ShowCmd);

// The system's word processor, started with a file as its parameter: "wordpad.exe" on Windows.
// Linux has none (empty): a text file goes to the desktop's program for it.
extern const char16_t* const ShellWordProcessor;

constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_NOASSOC = 31;

// Percent-encodes the UTF-8 bytes of Text for a URI: unreserved characters (letters, digits,
// "-._~") and the ASCII characters in AlsoKeep stay, every other byte becomes %XX.
String PercentEncode(std::u16string_view Text, std::u16string_view AlsoKeep = u"");
