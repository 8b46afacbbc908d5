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

bool ProgramIsConsole() {
  // The subsystem field of the running executable's optional header, as the loader read it.
  const auto* Base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  if (!Base) return false;
  const auto* Dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base);
  if (Dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* Nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
  if (Nt->Signature != IMAGE_NT_SIGNATURE) return false;
  return Nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}
