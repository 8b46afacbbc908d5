// The AVX2 build of the window-operation row loops (this file alone is compiled for AVX2; its
// loops run only where the processor has it). The window loops are in RastProcess_RowKernels.h;
// the 24-bit gray scale and threshold, which need the byte shuffle, are here.
#include "RastLib/RastProcess_RowKernels.h"

#include <immintrin.h>

#include <array>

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

// ---- 24-bit gray scale and threshold ---------------------------------------------------------------
// Sixteen pixels are 48 bytes, three vectors of 16; each 128-bit half of the registers below holds
// such a block (the two halves 48 bytes apart), as the byte shuffle works within each half. The
// shuffles gather each channel of the sixteen pixels into one vector, the value forms a pixel to
// a byte, and three more shuffles spread each value over its pixel's three bytes.

// Gather masks: vector k of a block gives channel c of pixel j where byte 3j + c lies in it.
constexpr std::array<std::array<std::array<uint8_t, 16>, 3>, 3> GatherMasks() {
  std::array<std::array<std::array<uint8_t, 16>, 3>, 3> m{};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 16; ++j) {
        const int b = 3 * j + c - 16 * k;
        m[size_t(k)][size_t(c)][size_t(j)] = b >= 0 && b < 16 ? uint8_t(b) : uint8_t(0x80);
      }
  return m;
}
// Spread masks: byte i of vector k of a block belongs to pixel (16k + i) div 3.
constexpr std::array<std::array<uint8_t, 16>, 3> SpreadMasks() {
  std::array<std::array<uint8_t, 16>, 3> m{};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 16; ++i) m[size_t(k)][size_t(i)] = uint8_t((16 * k + i) / 3);
  return m;
}
constexpr auto Gather = GatherMasks();
constexpr auto Spread = SpreadMasks();

__m256i BothHalves(const std::array<uint8_t, 16>& m) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data())));
}
__m256i LoadPair(const uint8_t* p) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), 1);
}
void StorePair(uint8_t* p, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), _mm256_extracti128_si256(v, 1));
}

template <detail::TSpreadKind Kind>
int32_t SpreadBlocks(uint8_t* p, int32_t Count, int16_t Limit) {
  __m256i G[3][3], S[3];
  for (size_t k = 0; k < 3; ++k) {
    for (size_t c = 0; c < 3; ++c) G[k][c] = BothHalves(Gather[k][c]);
    S[k] = BothHalves(Spread[k]);
  }
  const __m256i Zero = _mm256_setzero_si256(), Third = _mm256_set1_epi16(static_cast<short>(43691 - 65536));
  const __m256i Lim = _mm256_set1_epi16(Limit), Byte = _mm256_set1_epi16(255);
  // The sum of a half's three channels, eight pixels to a vector of 16-bit lanes, made a byte value.
  const auto Value = [&](__m256i b, __m256i g, __m256i r) {
    const __m256i Sum = _mm256_add_epi16(_mm256_add_epi16(b, g), r);
    if constexpr (Kind == detail::skMean) return _mm256_srli_epi16(_mm256_mulhi_epu16(Sum, Third), 1);
    else return _mm256_and_si256(_mm256_cmpgt_epi16(Sum, Lim), Byte);
  };
  const int32_t Pairs = Count / 32;
  for (int32_t n = 0; n < Pairs; ++n, p += 96) {
    const __m256i x0 = LoadPair(p), x1 = LoadPair(p + 16), x2 = LoadPair(p + 32);
    __m256i Ch[3];
    for (size_t c = 0; c < 3; ++c)
      Ch[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(x0, G[0][c]), _mm256_shuffle_epi8(x1, G[1][c])),
                              _mm256_shuffle_epi8(x2, G[2][c]));
    __m256i v;
    if constexpr (Kind == detail::skMax) {
      v = _mm256_max_epu8(_mm256_max_epu8(Ch[0], Ch[1]), Ch[2]);
    } else {
      // Unpacking and packing work within each half, so the pixels keep their order.
      const __m256i Lo = Value(_mm256_unpacklo_epi8(Ch[0], Zero), _mm256_unpacklo_epi8(Ch[1], Zero),
                               _mm256_unpacklo_epi8(Ch[2], Zero));
      const __m256i Hi = Value(_mm256_unpackhi_epi8(Ch[0], Zero), _mm256_unpackhi_epi8(Ch[1], Zero),
                               _mm256_unpackhi_epi8(Ch[2], Zero));
      v = _mm256_packus_epi16(Lo, Hi);
    }
    StorePair(p, _mm256_shuffle_epi8(v, S[0]));
    StorePair(p + 16, _mm256_shuffle_epi8(v, S[1]));
    StorePair(p + 32, _mm256_shuffle_epi8(v, S[2]));
  }
  return 32 * Pairs;
}

int32_t Spread24(uint8_t* p, int32_t Count, detail::TSpreadKind Kind, int16_t Limit) {
  switch (Kind) {
    case detail::skMean: return SpreadBlocks<detail::skMean>(p, Count, Limit);
    case detail::skMax: return SpreadBlocks<detail::skMax>(p, Count, Limit);
    case detail::skAbove: return SpreadBlocks<detail::skAbove>(p, Count, Limit);
  }
  return 0;
}

constexpr detail::TRowKernels WithSpread(detail::TRowKernels k) {
  k.Spread24 = &Spread24;
  return k;
}

}  // namespace

const detail::TRowKernels detail::RowKernelsAvx2 = WithSpread(detail::rows::KernelsOf<TAvx2>());
