// The AVX2 adapter of the fast convolution (this file alone is compiled for AVX2; it runs only
// where the processor has it). The lane code is in RastFilt_Lanes.h.
#include "RastLib/RastFilt_Lanes.h"

#include <immintrin.h>

namespace {

struct TAvx2 {
  using V = __m256i;
  static V LoadBytes(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  // The low and high eight bytes of each 128-bit half as 16-bit lanes.
  static V WidenLo(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  static V WidenHi(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  // The lanes of WidenLo and WidenHi packed with saturation back to the bytes they came from (the
  // pack works per 128-bit half, as the widening does).
  static V Pack(V Lo, V Hi) { return _mm256_packus_epi16(Lo, Hi); }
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
  static void PrefetchOut(const uint8_t* p) { __builtin_prefetch(p, 1); }
  // 32 bytes stored; KeepFourth keeps every fourth byte of Out.
  template <bool KeepFourth>
  static void Store(uint8_t* Out, V Res) {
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
