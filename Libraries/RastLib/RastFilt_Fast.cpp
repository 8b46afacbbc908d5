// The choice of the fast convolution and its SSE2 adapter; the lane code is in RastFilt_Lanes.h.
#include "RastLib/RastFilt_Lanes.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdlib>

int32_t detail::FilterFastLevel = 3;

namespace {

// 255 times this is the largest sum a 16-bit lane holds.
constexpr int32_t MaxAbsWeightSum = 128;
constexpr int32_t MaxFastDivisor = 127;

struct TSse2 {
  using V = __m128i;
  static V LoadBytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  // The low and high eight bytes as 16-bit lanes.
  static V WidenLo(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static V WidenHi(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  // The lanes of WidenLo and WidenHi packed with saturation back to the bytes they came from.
  static V Pack(V Lo, V Hi) { return _mm_packus_epi16(Lo, Hi); }
  static V Set(int16_t v) { return _mm_set1_epi16(v); }
  static V Add(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
  static V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V MulHiU(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static V Min(V a, V b) { return _mm_min_epi16(a, b); }
  static V Max(V a, V b) { return _mm_max_epi16(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V CmpEq(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  static V Sra(V a, int32_t n) { return _mm_sra_epi16(a, _mm_cvtsi32_si128(n)); }
  static V Srl(V a, int32_t n) { return _mm_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static void PrefetchOut(const uint8_t* p) { __builtin_prefetch(p, 1); }
  // 16 bytes stored; KeepFourth keeps every fourth byte of Out.
  template <bool KeepFourth>
  static void Store(uint8_t* Out, V Res) {
    if constexpr (KeepFourth) {
      const __m128i Alpha = _mm_set1_epi32(int32_t(0xFF000000u));
      const __m128i Old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Out));
      Res = _mm_or_si128(_mm_andnot_si128(Alpha, Res), _mm_and_si128(Alpha, Old));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), Res);
  }
};

// floor(n / m) = (n * M) >> (16 + Shift) for every n in 0..nMax, M below 2^16: proven by trying
// every n. The constant of each divisor is found once.
struct TMagic {
  uint16_t M = 0;
  int32_t Shift = 0;
  bool Ok = false;
};

TMagic FindMagic(uint32_t m, uint32_t nMax) {
  for (int32_t Shift = 0; Shift < 16; ++Shift) {
    const uint64_t M = ((uint64_t(1) << (16 + Shift)) + m - 1) / m;
    if (M > 0xFFFF) break;
    bool Exact = true;
    for (uint32_t n = 0; n <= nMax && Exact; ++n) Exact = ((n * M) >> (16 + Shift)) == n / m;
    if (Exact) return {uint16_t(M), Shift, true};
  }
  return {};
}

// The constant of each divisor that is not a power of two: for an odd one, floor(n / d) with n up
// to 256d + (d - 1) / 2; for an even one, floor(n / 2d) with n up to 513d. Found once for all.
const TMagic& MagicOf(int32_t Divisor) {
  static const std::array<TMagic, MaxFastDivisor + 1> Table = [] {
    std::array<TMagic, MaxFastDivisor + 1> T{};
    for (uint32_t d = 3; d <= MaxFastDivisor; ++d) {
      if ((d & (d - 1)) == 0) continue;
      T[d] = (d & 1) != 0 ? FindMagic(d, 256 * d + d / 2) : FindMagic(2 * d, 513 * d);
    }
    return T;
  }();
  return Table[size_t(Divisor)];
}

}  // namespace

void detail::FilterLanesSse2(const TLaneJob& J) { RunLanes<TSse2>(J); }

int32_t detail::FilterTopLevel() {
  static const int32_t Top = (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) ? 3
                             : __builtin_cpu_supports("avx2")                                          ? 2
                                                                                                       : 1;
  return Top;
}

bool detail::FilterFast3x3(const uint8_t* const* Src, uint8_t* const* Dst, int32_t Width, int32_t Height,
                           int32_t Channels, const TRasFilterBox& Kernel, int32_t Divisor, const TRect& Rect) {
  if (FilterFastLevel < 1 || (Channels != 3 && Channels != 4) || Kernel.size() != 3 || Divisor < 1 ||
      Divisor > MaxFastDivisor)
    return false;
  TLaneJob J{};
  J.Src = Src, J.Dst = Dst, J.Width = Width, J.Height = Height;
  J.Left = Rect.Left, J.Top = Rect.Top, J.Right = Rect.Right, J.Bottom = Rect.Bottom;
  J.Channels = Channels, J.Divisor = Divisor;
  int32_t AbsSum = 0;
  for (size_t k = 0; k < 3; ++k) {
    if (Kernel[k].size() != 3) return false;
    for (size_t l = 0; l < 3; ++l) {
      J.Weights[k * 3 + l] = Kernel[k][l];
      AbsSum += std::abs(int32_t(Kernel[k][l]));
    }
  }
  if (AbsSum > MaxAbsWeightSum) return false;
  J.DivKind = LaneDivKindOf(Divisor);
  if (J.DivKind == ldShift) {
    while ((1 << J.Shift) < Divisor) ++J.Shift;
  } else if (J.DivKind == ldOdd || J.DivKind == ldMagic) {
    const TMagic& M = MagicOf(Divisor);
    if (!M.Ok) return false;
    J.Magic = M.M, J.Shift = M.Shift;
  }
  // The predefined kernels with their own divisors run with both as constants.
  J.Fixed = -1;
  for (size_t f = 0; f < FilterMethodCount && J.Fixed < 0; ++f) {
    bool Same = RastFilterDivisors[f] == Divisor;
    for (size_t j = 0; j < 9; ++j) Same = Same && RastFilterKernels[f][j / 3][j % 3] == J.Weights[j];
    if (Same) J.Fixed = int32_t(f);
  }
  // A rectangle narrower than one vector of a level (in the columns whose taps all lie in the row)
  // takes the widest level whose vectors fit, rather than scalar code.
  const int64_t Inner = int64_t(std::min(Rect.Right, Width - 2) - std::max(Rect.Left, 1) + 1) * Channels;
  int32_t Level = std::min(FilterFastLevel, FilterTopLevel());
  while (Level > 1 && Inner < (int64_t(8) << Level)) --Level;
  if (Level >= 3)
    FilterLanesAvx512(J);
  else if (Level == 2)
    FilterLanesAvx2(J);
  else
    FilterLanesSse2(J);
  return true;
}
