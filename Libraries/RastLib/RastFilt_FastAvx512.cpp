// The AVX-512 adapter of the fast convolution (this file alone is compiled for AVX-512 F and BW;
// it runs only where the processor has both). The lane code is in RastFilt_Lanes.h.
#include "RastLib/RastFilt_Lanes.h"

#include <immintrin.h>

namespace {

struct TAvx512 {
  using V = __m512i;
  static V LoadBytes(const uint8_t* p) { return _mm512_loadu_si512(p); }
  // The low and high eight bytes of each 128-bit quarter as 16-bit lanes.
  static V WidenLo(V v) { return _mm512_unpacklo_epi8(v, _mm512_setzero_si512()); }
  static V WidenHi(V v) { return _mm512_unpackhi_epi8(v, _mm512_setzero_si512()); }
  // The lanes of WidenLo and WidenHi packed with saturation back to the bytes they came from (the
  // pack works per 128-bit quarter, as the widening does).
  static V Pack(V Lo, V Hi) { return _mm512_packus_epi16(Lo, Hi); }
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
  static void PrefetchOut(const uint8_t* p) { __builtin_prefetch(p, 1); }
  // 64 bytes stored; KeepFourth keeps every fourth byte of Out.
  template <bool KeepFourth>
  static void Store(uint8_t* Out, V Res) {
    if constexpr (KeepFourth)
      _mm512_mask_storeu_epi8(Out, __mmask64(0x7777777777777777ull), Res);
    else
      _mm512_storeu_si512(Out, Res);
  }
};

}  // namespace

void detail::FilterLanesAvx512(const TLaneJob& J) { RunLanes<TAvx512>(J); }
