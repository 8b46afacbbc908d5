// Record access of the data manager, shared by its source files: the only places that turn an
// offset into an address. memcpy keeps the access legal whatever the caller's record type is,
// and compiles to a plain load or store.
#pragma once

#include "UtilityLib/UtyDataManage.h"

#include <cstdint>
#include <cstring>

namespace detail {

template <class T>
T ReadField(const void* Rec, int32_t Offset) {
  T V;
  std::memcpy(&V, static_cast<const uint8_t*>(Rec) + Offset, sizeof(T));
  return V;
}

template <class T>
void WriteField(void* Rec, int32_t Offset, T V) {
  std::memcpy(static_cast<uint8_t*>(Rec) + Offset, &V, sizeof(T));
}

// Bytes of the links that begin every node of a linked list.
constexpr int32_t LinkHeaderSize = int32_t(sizeof(BaseObject));

}  // namespace detail
