// The SSE2 build of the window-operation row loops (every x86-64 processor has it), the choice
// between it and the AVX2 build, and the divisors of the window mean.
#include "RastLib/RastProcess_Rows.h"

#include "RastLib/RastProcess.h"
#include "RastLib/RastProcess_RowKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace detail {

// Builds the SSE2 table of row loops from the kernels header over the TSse2 traits, and picks per
// call between it and the AVX2 table: AVX2 only when ProcessRowLevel is at least 2 and the
// processor, tested once, has it. It also gives a copy that writes with non-temporal stores, the
// fence those stores need, and the multiply-and-shift divisors the window mean's vector path uses.
int32_t ProcessRowLevel = 2;

int32_t ProcessRowTopLevel() {
  static const int32_t Top = __builtin_cpu_supports("avx2") ? 2 : 1;
  return Top;
}

const TRowKernels& RowKernels() {
  return ProcessRowLevel >= 2 && ProcessRowTopLevel() >= 2 ? RowKernelsAvx2 : RowKernelsSse2;
}

void StreamCopy(uint8_t* Dst, const uint8_t* Src, size_t n) {
  // _mm_stream_si128 needs a 16-byte-aligned destination, so bytes are first copied until Dst is
  // aligned: Dst % 16 == 5 gives Head 11; when n is smaller, Head is n and the rest copies
  // nothing.
  const size_t Head = std::min(n, (16 - reinterpret_cast<uintptr_t>(Dst) % 16) % 16);
  std::memcpy(Dst, Src, Head);
  size_t i = Head;
  for (; i + 16 <= n; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(Dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + i)));
  std::memcpy(Dst + i, Src + i, n - i);
}

// Streaming stores are weakly ordered; this orders them before any later store.
void StreamFence() { _mm_sfence(); }

namespace {

TMeanDivisor FindMeanDivisor(uint32_t N) {
  TMeanDivisor D;
  D.N = N;
  // With N odd, floor((s + (N - 1) / 2) / N) equals the scalar path's (2s + N) / (2N); N = 9 gives
  // Bias 4 and Top 2299.
  D.Bias = static_cast<uint16_t>((N - 1) / 2);
  // The largest sum of a window of N bytes, plus the bias, must stay within 16 bits.
  const uint32_t Top = 255 * N + D.Bias;
  if (N < 1 || (N & 1) == 0 || Top > 0xFFFF) return D;
  for (int32_t Shift = 0; Shift <= 16; ++Shift) {
    const uint64_t Scale = uint64_t(1) << (16 + Shift);
    // Magic is 2^(16 + Shift) / N rounded up, and it must fit a 16-bit lane for MulHi16.
    const uint64_t Magic = (Scale + N - 1) / N;
    if (Magic > 0xFFFF) break;
    bool Exact = true;
    // Every reachable sum is checked; if no shift passes, Magic, Shift and Vector are never set
    // here.
    for (uint32_t x = 0; x <= Top && Exact; ++x) Exact = ((x * Magic) >> (16 + Shift)) == x / N;
    if (Exact) {
      D.Magic = static_cast<uint16_t>(Magic), D.Shift = Shift, D.Vector = true;
      return D;
    }
  }
  return D;
}

}  // namespace

TMeanDivisor MeanDivisorOf(uint32_t N) {
  // Those of the square windows up to 15 x 15 are looked for once.
  static const std::array<TMeanDivisor, 8> Known = [] {
    std::array<TMeanDivisor, 8> t{};
    // r = 1..7 gives the windows 3 x 3 through 15 x 15 (N = 9 ... 225); entry 0 stays
    // default-constructed.
    for (uint32_t r = 1; r < t.size(); ++r) t[r] = FindMeanDivisor((2 * r + 1) * (2 * r + 1));
    return t;
  }();
  for (const TMeanDivisor& d : Known)
    if (d.N == N) return d;
  return FindMeanDivisor(N);
}

}  // namespace detail

namespace {

struct TSse2 {
  using U8 = __m128i;
  using U16 = __m128i;
  static constexpr int32_t Bytes = 16;
  static U8 Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, U8 v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static U8 Set(uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static U8 Min(U8 a, U8 b) { return _mm_min_epu8(a, b); }
  static U8 Max(U8 a, U8 b) { return _mm_max_epu8(a, b); }
  static U8 Avg(U8 a, U8 b) { return _mm_avg_epu8(a, b); }
  static U8 And(U8 a, U8 b) { return _mm_and_si128(a, b); }
  static U8 Xor(U8 a, U8 b) { return _mm_xor_si128(a, b); }
  static U8 AndNot(U8 a, U8 b) { return _mm_andnot_si128(a, b); }
  static U8 Sub(U8 a, U8 b) { return _mm_sub_epi8(a, b); }
  // Eight bytes interleaved with zeros become eight 16-bit lanes, Bytes / 2 of them.
  static U16 Widen(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  }
  static U16 Load16(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store16(uint16_t* p, U16 v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static U16 Set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static U16 Add16(U16 a, U16 b) { return _mm_add_epi16(a, b); }
  static U16 Sub16(U16 a, U16 b) { return _mm_sub_epi16(a, b); }
  static U16 MulHi16(U16 a, U16 b) { return _mm_mulhi_epu16(a, b); }
  // MulHi16 has already shifted by 16, so this completes the shift by 16 + Shift.
  static U16 Srl16(U16 a, int32_t n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static U8 Narrow(U16 lo, U16 hi) { return _mm_packus_epi16(lo, hi); }
};

}  // namespace

const detail::TRowKernels detail::RowKernelsSse2 = detail::rows::KernelsOf<TSse2>();
