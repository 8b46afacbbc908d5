// Byte-vector helpers of the raster processor's neighbourhood loops. GCC vector extensions, so
// the native and the Windows build compile the same SSE2 code; every loop has a scalar tail.
#pragma once

#include <cstdint>
#include <cstring>

namespace detail {

typedef uint8_t TU8x16 __attribute__((vector_size(16)));
typedef uint16_t TU16x8 __attribute__((vector_size(16)));

inline TU8x16 LoadU8(const uint8_t* p) {
  TU8x16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreU8(uint8_t* p, TU8x16 v) { std::memcpy(p, &v, sizeof v); }
inline TU16x8 LoadU16(const uint16_t* p) {
  TU16x8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreU16(uint16_t* p, TU16x8 v) { std::memcpy(p, &v, sizeof v); }

// Lane-wise minimum and maximum (compiled to pminub / pmaxub).
inline TU8x16 VMin(TU8x16 a, TU8x16 b) { return a < b ? a : b; }
inline TU8x16 VMax(TU8x16 a, TU8x16 b) { return a > b ? a : b; }

// Widening of the low and high eight bytes to 16-bit lanes, and narrowing back (values <= 255).
inline TU16x8 WidenLo(TU8x16 v) {
  return TU16x8{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}
inline TU16x8 WidenHi(TU8x16 v) {
  return TU16x8{v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]};
}
inline TU8x16 Narrow(TU16x8 lo, TU16x8 hi) {
  return __builtin_shufflevector(reinterpret_cast<TU8x16>(lo), reinterpret_cast<TU8x16>(hi), 0, 2, 4, 6, 8, 10, 12,
                                 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

}  // namespace detail
