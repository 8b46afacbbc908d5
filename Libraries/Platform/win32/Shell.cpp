/*
 * Hands a shell operation on a file to ShellExecuteW and returns its instance result as an
 * integer.
 */
#include "Platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// An empty text means "none": the default operation, no parameters, no directory.
const wchar_t* WOrNull(const String& S) {
  return S.empty() ? nullptr : reinterpret_cast<const wchar_t*>(S.c_str());
}

}  // namespace

const char16_t* const ShellWordProcessor = u"wordpad.exe";

intptr_t ShellExecuteService(intptr_t ParentWindow, const String& Operation, const String& File,
                             const String& Parameters, const String& Directory, int32_t ShowCmd) {
  HINSTANCE Result = ShellExecuteW(reinterpret_cast<HWND>(ParentWindow), WOrNull(Operation),
                                   reinterpret_cast<const wchar_t*>(File.c_str()),
                                   WOrNull(Parameters), WOrNull(Directory), ShowCmd);
  // ShellExecuteW reports success as a value above 32 and errors as small values, so callers test
  // this number rather than use it as a handle.
  return reinterpret_cast<intptr_t>(Result);
}
