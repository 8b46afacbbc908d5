#include "Platform/ProgramInfo.h"

#include <windows.h>

String ProgramFilePath() {
  // GetModuleFileNameW truncates silently when the buffer is short; grow until it fits.
  std::wstring Buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, Buf.data(), DWORD(Buf.size()));
    if (n == 0) return {};
    if (n < Buf.size()) return String(reinterpret_cast<const char16_t*>(Buf.data()), n);
    if (Buf.size() >= 32768) return {};
    Buf.resize(Buf.size() * 2);
  }
}
