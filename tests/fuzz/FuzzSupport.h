// Shared by the fuzz targets: the input as UTF-16 text, two bytes a character.
#pragma once

#include "Runtime/SysTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline String FuzzText(const uint8_t* Data, size_t Size) {
  String S(Size / 2, u'\0');
  if (!S.empty()) std::memcpy(S.data(), Data, S.size() * 2);
  return S;
}
