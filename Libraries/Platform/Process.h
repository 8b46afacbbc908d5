// Starting programs: run one and wait for its end, or run one and read what it writes.
#pragma once

#include "Runtime/SysTypes.h"

#include <functional>
#include <string_view>
#include <vector>

// Splits a command line into its arguments by the rules of the Windows C runtime: blanks and tabs
// separate, double quotes group, 2n backslashes before a quote give n backslashes and the quote
// opens or closes a group, 2n+1 give n backslashes and a literal quote; other backslashes are
// literal. The first argument (the program) ends at its closing quote or the first blank and
// knows no backslash rules, as CreateProcess reads it.
std::vector<String> SplitCommandLine(std::u16string_view CommandLine);

// Quotes one argument so that SplitCommandLine gives it back unchanged; plain words stay as they are.
String QuoteCommandLineArg(std::u16string_view Arg);

// Starts a program and waits without a time limit for its end. ApplicationPath names the file to
// run; when it is empty, the first argument of CommandLine names it and the system searches for
// it. ShowWindow is the window's show mode where the system has one. Returns true and the exit
// code when the program ran, false and the system error code when it could not be started.
// On Linux the error is given in the Windows numbering (SystemErrorCodeOfErrno).
bool ProcessRunAndWait(const String& ApplicationPath, const String& CommandLine,
                       uint16_t ShowWindow, uint32_t& ExitCodeOrError);

// Runs CommandLine with its standard output and error captured and its standard input on the null
// device, and hands what it writes to OnText in chunks of at most ChunkSize bytes as text. A
// character split between two chunks is kept whole for the next one. Returns when the program has
// ended and what it wrote by then has been handed on; a program that cannot be started produces
// no call. Never blocks on a read.
void ProcessRunAndCapture(const String& CommandLine, size_t ChunkSize,
                          const std::function<void(const String&)>& OnText);

// Linux error numbers in the Windows numbering that callers compare with: not found 2, path not
// found 3, access denied 5 (EACCES, EPERM, EISDIR), not enough memory 8, file busy 32, not an
// executable 193, name too long 206. Any other error number n becomes ErrnoErrorCodeBase | n: the
// bit Windows leaves to applications, so it never reads as a Windows code.
constexpr uint32_t ErrnoErrorCodeBase = 0x20000000;
uint32_t SystemErrorCodeOfErrno(int Errno);  // Linux build only

namespace detail {
// The length of the longest prefix of Bytes that does not end inside a UTF-8 sequence (a cut-off
// sequence at the end is left for the next chunk; malformed bytes count as complete).
size_t Utf8CompleteLength(std::string_view Bytes);
}  // namespace detail
