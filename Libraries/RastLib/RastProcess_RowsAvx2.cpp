// The AVX2 build of the window-operation row loops (this file alone is compiled for AVX2; its
// loops run only where the processor has it). The loops are in RastProcess_RowKernels.h.
#include "RastLib/RastProcess_RowKernels.h"

#include <immintrin.h>

namespace {

struct TAvx2 {
  using U8 = __m256i;
  using U16 = __m256i;
  static constexpr int32_t Bytes = 32;
  static U8 Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, U8 v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static U8 Set(uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static U8 Min(U8 a, U8 b) { return _mm256_min_epu8(a, b); }
  static U8 Max(U8 a, U8 b) { return _mm256_max_epu8(a, b); }
  static U8 Avg(U8 a, U8 b) { return _mm256_avg_epu8(a, b); }
  static U8 And(U8 a, U8 b) { return _mm256_and_si256(a, b); }
  static U8 Xor(U8 a, U8 b) { return _mm256_xor_si256(a, b); }
  static U8 AndNot(U8 a, U8 b) { return _mm256_andnot_si256(a, b); }
  static U8 Sub(U8 a, U8 b) { return _mm256_sub_epi8(a, b); }
  static U16 Widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static U16 Load16(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store16(uint16_t* p, U16 v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static U16 Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static U16 Add16(U16 a, U16 b) { return _mm256_add_epi16(a, b); }
  static U16 Sub16(U16 a, U16 b) { return _mm256_sub_epi16(a, b); }
  static U16 MulHi16(U16 a, U16 b) { return _mm256_mulhi_epu16(a, b); }
  static U16 Srl16(U16 a, int32_t n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  // The pack works within each 128-bit half; the permute puts the halves back in order.
  static U8 Narrow(U16 lo, U16 hi) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8); }
};

}  // namespace

const detail::TRowKernels detail::RowKernelsAvx2 = detail::rows::KernelsOf<TAvx2>();
