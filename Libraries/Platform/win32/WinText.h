// Conversions between String and the system's wide strings (both UTF-16).
#pragma once

#include "Runtime/SysTypes.h"

#include <string>

inline const wchar_t* WidePtr(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }
inline String FromWide(const wchar_t* S) { return S ? String(reinterpret_cast<const char16_t*>(S)) : String(); }
inline String FromWide(const wchar_t* S, size_t Len) { return String(reinterpret_cast<const char16_t*>(S), Len); }
