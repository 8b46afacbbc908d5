// The AVX2 adapter of the fast convolution (this file alone is compiled for AVX2; it runs only
// where the processor has it). The lane code is in RastFilt_Lanes.h.
#include "RastLib/RastFilt_Lanes.h"

#include <immintrin.h>

namespace {

struct TAvx2 {
  using V = __m256i;
  static constexpr size_t Bytes = 32;  // bytes out per step; each V holds half of them
  static V Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static V Set(int16_t v) { return _mm256_set1_epi16(v); }
  static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V Mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V MulHiU(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  static V Min(V a, V b) { return _mm256_min_epi16(a, b); }
  static V Max(V a, V b) { return _mm256_max_epi16(a, b); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V CmpEq(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  static V Sra(V a, int32_t n) { return _mm256_sra_epi16(a, _mm_cvtsi32_si128(n)); }
  static V Srl(V a, int32_t n) { return _mm256_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  // 32 bytes widened to 32 lanes.
  static void Widen(const uint8_t* In, int16_t* Out) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), _mm256_cvtepu8_epi16(a));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + 16), _mm256_cvtepu8_epi16(b));
  }
  // Lo and Hi packed into 32 bytes at an address aligned to 32, past the caches.
  static void StoreStream(uint8_t* Out, V Lo, V Hi) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(Out), _mm256_permute4x64_epi64(_mm256_packus_epi16(Lo, Hi), 0xD8));
  }
  static void Fence() { _mm_sfence(); }
  // Lo and Hi packed with saturation into 32 bytes in order (the pack works per 128-bit half,
  // the permute puts the halves back in place); KeepFourth keeps every fourth byte of Out.
  template <bool KeepFourth>
  static void Store(uint8_t* Out, V Lo, V Hi) {
    __m256i Res = _mm256_permute4x64_epi64(_mm256_packus_epi16(Lo, Hi), 0xD8);
    if constexpr (KeepFourth) {
      const __m256i Alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
      const __m256i Old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Out));
      Res = _mm256_or_si256(_mm256_andnot_si256(Alpha, Res), _mm256_and_si256(Alpha, Old));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), Res);
  }
};

}  // namespace

void detail::FilterLanesAvx2(const TLaneJob& J) { RunLanes<TAvx2>(J); }
