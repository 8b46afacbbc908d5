#include "Platform/WindowMessages.h"

#include <windows.h>

uint32_t RegisterNamedWindowMessage(const String& Name) {
  if (Name.empty()) return 0;
  // The system's atom table gives 0xC000..0xFFFF, or 0 on failure.
  return RegisterWindowMessageW(reinterpret_cast<const wchar_t*>(Name.c_str()));
}
