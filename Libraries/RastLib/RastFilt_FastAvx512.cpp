// The AVX-512 adapter of the fast convolution (this file alone is compiled for AVX-512 F and BW;
// it runs only where the processor has both). The lane code is in RastFilt_Lanes.h.
#include "RastLib/RastFilt_Lanes.h"

#include <immintrin.h>

namespace {

struct TAvx512 {
  using V = __m512i;
  static constexpr size_t Bytes = 64;  // bytes out per step; each V holds half of them
  static V Load(const int16_t* p) { return _mm512_loadu_si512(p); }
  static V Set(int16_t v) { return _mm512_set1_epi16(v); }
  static V Add(V a, V b) { return _mm512_add_epi16(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_epi16(a, b); }
  static V Mul(V a, V b) { return _mm512_mullo_epi16(a, b); }
  static V MulHiU(V a, V b) { return _mm512_mulhi_epu16(a, b); }
  static V Min(V a, V b) { return _mm512_min_epi16(a, b); }
  static V Max(V a, V b) { return _mm512_max_epi16(a, b); }
  static V And(V a, V b) { return _mm512_and_si512(a, b); }
  static V CmpEq(V a, V b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
  static V Sra(V a, int32_t n) { return _mm512_sra_epi16(a, _mm_cvtsi32_si128(n)); }
  static V Srl(V a, int32_t n) { return _mm512_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  // 64 bytes widened to 64 lanes.
  static void Widen(const uint8_t* In, int16_t* Out) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + 32));
    _mm512_storeu_si512(Out, _mm512_cvtepu8_epi16(a));
    _mm512_storeu_si512(Out + 32, _mm512_cvtepu8_epi16(b));
  }
  // Lo and Hi packed into 64 bytes at an address aligned to 64, past the caches.
  static void StoreStream(uint8_t* Out, V Lo, V Hi) {
    const __m512i Order = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
    _mm512_stream_si512(reinterpret_cast<__m512i*>(Out), _mm512_permutexvar_epi64(Order, _mm512_packus_epi16(Lo, Hi)));
  }
  static void Fence() { _mm_sfence(); }
  // Lo and Hi packed with saturation into 64 bytes in order (the pack works per 128-bit quarter,
  // the permute puts the quarters back in place); KeepFourth keeps every fourth byte of Out.
  template <bool KeepFourth>
  static void Store(uint8_t* Out, V Lo, V Hi) {
    const __m512i Order = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
    const __m512i Res = _mm512_permutexvar_epi64(Order, _mm512_packus_epi16(Lo, Hi));
    if constexpr (KeepFourth)
      _mm512_mask_storeu_epi8(Out, __mmask64(0x7777777777777777ull), Res);
    else
      _mm512_storeu_si512(Out, Res);
  }
};

}  // namespace

void detail::FilterLanesAvx512(const TLaneJob& J) { RunLanes<TAvx512>(J); }
