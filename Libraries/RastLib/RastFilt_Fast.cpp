// The fast convolution of 3 x 3 kernels in 16-bit lanes (SSE2, which both builds have).
//
// Each source row the rectangle needs is widened once to 16 bits, with its edge pixels repeated
// one pixel beyond the rectangle on either side, and kept while the three target rows that read
// it are made. A target row is then eight channels at a time: nine loads at the three column
// offsets of the three widened rows, each multiplied by its weight and summed. Kernels whose
// absolute weights sum to at most 128 keep every partial sum within 16 bits (255 * 128 = 32640).
// The predefined kernels are compiled with their weights as constants (a zero weight costs
// nothing, a weight of one is an addition); any other kernel within the bound multiplies by
// weights held in registers. The rounded division by the divisor (halves to even) is exact:
//  - divisor 1: the saturating pack is the clamp to 0..255;
//  - a power of two: a rounding shift, and one step back for a half that went up to an odd;
//  - any other divisor d up to 127: the sum is first held within 0..256d (anything beyond gives
//    0 or 255 anyway), then q = (2s + d) div 2d by a multiply-high with a constant proven exact
//    for every numerator that can occur, and one step back when the division was exact (a half)
//    and q odd.
// The ragged end of a row (fewer than 16 bytes) takes the same sums in scalar code.
#include "RastLib/RastFilt.h"

#include <emmintrin.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// 255 times this is the largest sum a 16-bit lane holds.
constexpr int32_t MaxAbsWeightSum = 128;
constexpr int32_t MaxFastDivisor = 127;

enum TDivKind { dkOne, dkShift, dkMagic, DivKindCount };

struct TJob {
  const uint8_t* const* Src;
  uint8_t* const* Dst;
  int32_t Width, Height;
  TRect Rect;
  std::array<int32_t, 9> Weights;  // row by row
  int32_t Divisor;
  int32_t Shift;    // dkShift: log2 of the divisor; dkMagic: the multiply-high's extra shift
  uint16_t Magic;   // dkMagic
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

const TMagic& MagicOf(int32_t Divisor) {
  static std::array<TMagic, MaxFastDivisor + 1> Table{};
  static std::array<bool, MaxFastDivisor + 1> Known{};
  if (!Known[size_t(Divisor)]) {
    Table[size_t(Divisor)] = FindMagic(uint32_t(2 * Divisor), uint32_t(513 * Divisor));
    Known[size_t(Divisor)] = true;
  }
  return Table[size_t(Divisor)];
}

// ---- division policies ----

struct TDivOne {
  explicit TDivOne(const TJob&) {}
  __m128i operator()(__m128i s) const { return s; }
};

struct TDivShift {
  __m128i Count, Half, Mask, One = _mm_set1_epi16(1);
  explicit TDivShift(const TJob& J)
      : Count(_mm_cvtsi32_si128(J.Shift)),
        Half(_mm_set1_epi16(int16_t(J.Divisor / 2))),
        Mask(_mm_set1_epi16(int16_t(J.Divisor - 1))) {}
  __m128i operator()(__m128i s) const {
    __m128i q = _mm_sra_epi16(_mm_add_epi16(s, Half), Count);
    const __m128i Tie = _mm_cmpeq_epi16(_mm_and_si128(s, Mask), Half);
    return _mm_sub_epi16(q, _mm_and_si128(Tie, _mm_and_si128(q, One)));
  }
};

struct TDivMagic {
  __m128i Zero = _mm_setzero_si128(), One = _mm_set1_epi16(1);
  __m128i Top, D, D2, M, Count;
  explicit TDivMagic(const TJob& J)
      : Top(_mm_set1_epi16(int16_t(256 * J.Divisor))),
        D(_mm_set1_epi16(int16_t(J.Divisor))),
        D2(_mm_set1_epi16(int16_t(2 * J.Divisor))),
        M(_mm_set1_epi16(int16_t(J.Magic))),
        Count(_mm_cvtsi32_si128(J.Shift)) {}
  __m128i operator()(__m128i s) const {
    s = _mm_min_epi16(_mm_max_epi16(s, Zero), Top);
    const __m128i n = _mm_add_epi16(_mm_add_epi16(s, s), D);  // below 2^16, read unsigned
    __m128i q = _mm_srl_epi16(_mm_mulhi_epu16(n, M), Count);
    const __m128i Tie = _mm_cmpeq_epi16(_mm_sub_epi16(n, _mm_mullo_epi16(q, D2)), Zero);
    return _mm_sub_epi16(q, _mm_and_si128(Tie, _mm_and_si128(q, One)));
  }
};

// ---- weight policies ----

inline __m128i Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

template <int W>
inline __m128i Tap(__m128i Acc, const int16_t* p) {
  if constexpr (W == 0) {
    return Acc;
  } else {
    const __m128i v = Load(p);
    if constexpr (W == 1) return _mm_add_epi16(Acc, v);
    else if constexpr (W == -1) return _mm_sub_epi16(Acc, v);
    else if constexpr (W == 2) return _mm_add_epi16(Acc, _mm_add_epi16(v, v));
    else if constexpr (W == -2) return _mm_sub_epi16(Acc, _mm_add_epi16(v, v));
    else if constexpr (W == 4) return _mm_add_epi16(Acc, _mm_slli_epi16(v, 2));
    else return _mm_add_epi16(Acc, _mm_mullo_epi16(v, _mm_set1_epi16(int16_t(W))));
  }
}

template <int C, int W0, int W1, int W2, int W3, int W4, int W5, int W6, int W7, int W8>
struct TFixedTaps {
  explicit TFixedTaps(const TJob&) {}
  __m128i operator()(const int16_t* r0, const int16_t* r1, const int16_t* r2) const {
    __m128i a = _mm_setzero_si128();
    a = Tap<W0>(a, r0), a = Tap<W1>(a, r0 + C), a = Tap<W2>(a, r0 + 2 * C);
    a = Tap<W3>(a, r1), a = Tap<W4>(a, r1 + C), a = Tap<W5>(a, r1 + 2 * C);
    a = Tap<W6>(a, r2), a = Tap<W7>(a, r2 + C), a = Tap<W8>(a, r2 + 2 * C);
    return a;
  }
};

template <int C>
struct TRuntimeTaps {
  __m128i W[9];
  explicit TRuntimeTaps(const TJob& J) {
    for (size_t j = 0; j < 9; ++j) W[j] = _mm_set1_epi16(int16_t(J.Weights[j]));
  }
  __m128i operator()(const int16_t* r0, const int16_t* r1, const int16_t* r2) const {
    __m128i a = _mm_mullo_epi16(Load(r0), W[0]);
    a = _mm_add_epi16(a, _mm_mullo_epi16(Load(r0 + C), W[1]));
    a = _mm_add_epi16(a, _mm_mullo_epi16(Load(r0 + 2 * C), W[2]));
    a = _mm_add_epi16(a, _mm_mullo_epi16(Load(r1), W[3]));
    a = _mm_add_epi16(a, _mm_mullo_epi16(Load(r1 + C), W[4]));
    a = _mm_add_epi16(a, _mm_mullo_epi16(Load(r1 + 2 * C), W[5]));
    a = _mm_add_epi16(a, _mm_mullo_epi16(Load(r2), W[6]));
    a = _mm_add_epi16(a, _mm_mullo_epi16(Load(r2 + C), W[7]));
    return _mm_add_epi16(a, _mm_mullo_epi16(Load(r2 + 2 * C), W[8]));
  }
};

// ---- widened rows ----

// The source rows of the rectangle's columns Left - 1 .. Right + 1 (edges repeated) as 16-bit
// channels; three slots, row r in slot r mod 3, so each row is widened once.
template <int C>
class TWideRows {
public:
  TWideRows(const TJob& J) : FJob(J), FCount(size_t(J.Rect.Right - J.Rect.Left + 3) * C) {
    for (auto& Buf : FBufs) Buf.resize(FCount);
  }

  const int16_t* Row(int32_t y) {
    const size_t Slot = size_t(y % 3);
    if (FTags[Slot] != y) {
      Widen(FJob.Src[y], FBufs[Slot].data());
      FTags[Slot] = y;
    }
    return FBufs[Slot].data();
  }

private:
  void Widen(const uint8_t* p, int16_t* Out) const {
    const TRect& R = FJob.Rect;
    const uint8_t* First = p + size_t(R.Left > 0 ? R.Left - 1 : 0) * C;
    const uint8_t* Last = p + size_t(R.Right + 1 < FJob.Width ? R.Right + 1 : R.Right) * C;
    for (int c = 0; c < C; ++c) Out[c] = First[c], Out[FCount - C + size_t(c)] = Last[c];
    const uint8_t* In = p + size_t(R.Left) * C;
    int16_t* Mid = Out + C;
    const size_t n = FCount - 2 * C;
    size_t i = 0;
    const __m128i Zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Mid + i), _mm_unpacklo_epi8(v, Zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Mid + i + 8), _mm_unpackhi_epi8(v, Zero));
    }
    for (; i < n; ++i) Mid[i] = In[i];
  }

  const TJob& FJob;
  size_t FCount;
  std::array<std::vector<int16_t>, 3> FBufs;
  std::array<int32_t, 3> FTags{-1, -1, -1};
};

template <int C, class Taps, class Div>
void Run(const TJob& J) {
  const Taps Sum(J);
  const Div Divide(J);
  TWideRows<C> Rows(J);
  const size_t n = size_t(J.Rect.Right - J.Rect.Left + 1) * C;
  const __m128i Alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  for (int32_t y = J.Rect.Top; y <= J.Rect.Bottom; ++y) {
    const int16_t* r0 = Rows.Row(y > 0 ? y - 1 : 0);
    const int16_t* r1 = Rows.Row(y);
    const int16_t* r2 = Rows.Row(y + 1 < J.Height ? y + 1 : y);
    uint8_t* Out = J.Dst[y] + size_t(J.Rect.Left) * C;
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m128i Lo = Divide(Sum(r0 + i, r1 + i, r2 + i));
      const __m128i Hi = Divide(Sum(r0 + i + 8, r1 + i + 8, r2 + i + 8));
      __m128i Res = _mm_packus_epi16(Lo, Hi);
      if constexpr (C == 4) {
        const __m128i Old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Out + i));
        Res = _mm_or_si128(_mm_andnot_si128(Alpha, Res), _mm_and_si128(Alpha, Old));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), Res);
    }
    for (; i < n; ++i) {
      if (C == 4 && i % 4 == 3) continue;
      int32_t s = 0;
      for (size_t l = 0; l < 3; ++l)
        s += J.Weights[l] * r0[i + l * C] + J.Weights[3 + l] * r1[i + l * C] + J.Weights[6 + l] * r2[i + l * C];
      Out[i] = detail::FilterRoundDiv(s, J.Divisor);
    }
  }
}

using TRunFn = void (*)(const TJob&);

template <int C, class Taps>
constexpr std::array<TRunFn, DivKindCount> RunsOf() {
  return {&Run<C, Taps, TDivOne>, &Run<C, Taps, TDivShift>, &Run<C, Taps, TDivMagic>};
}

// The predefined kernels with their weights as constants, by TFilterMethod ordinal.
template <int C>
struct TFixedTable {
  template <size_t I>
  static constexpr std::array<TRunFn, DivKindCount> Entry() {
    constexpr auto& K = RastFilterKernels[I];
    return RunsOf<C, TFixedTaps<C, K[0][0], K[0][1], K[0][2], K[1][0], K[1][1], K[1][2], K[2][0], K[2][1], K[2][2]>>();
  }
  template <size_t... I>
  static constexpr std::array<std::array<TRunFn, DivKindCount>, FilterMethodCount> Make(std::index_sequence<I...>) {
    return {Entry<I>()...};
  }
  static constexpr auto Table = Make(std::make_index_sequence<FilterMethodCount>());
};

}  // namespace

bool detail::FilterFast3x3(const uint8_t* const* Src, uint8_t* const* Dst, int32_t Width, int32_t Height,
                           int32_t Channels, const TRasFilterBox& Kernel, int32_t Divisor, const TRect& Rect) {
  if ((Channels != 3 && Channels != 4) || Kernel.size() != 3 || Divisor < 1 || Divisor > MaxFastDivisor) return false;
  TJob J{Src, Dst, Width, Height, Rect, {}, Divisor, 0, 0};
  int32_t AbsSum = 0;
  for (size_t k = 0; k < 3; ++k) {
    if (Kernel[k].size() != 3) return false;
    for (size_t l = 0; l < 3; ++l) {
      J.Weights[k * 3 + l] = Kernel[k][l];
      AbsSum += std::abs(int32_t(Kernel[k][l]));
    }
  }
  if (AbsSum > MaxAbsWeightSum) return false;
  TDivKind Kind = dkMagic;
  if (Divisor == 1) {
    Kind = dkOne;
  } else if ((Divisor & (Divisor - 1)) == 0) {
    Kind = dkShift;
    while ((1 << J.Shift) < Divisor) ++J.Shift;
  } else {
    const TMagic& M = MagicOf(Divisor);
    if (!M.Ok) return false;
    J.Magic = M.M, J.Shift = M.Shift;
  }
  TRunFn Fn = nullptr;
  for (size_t f = 0; f < FilterMethodCount && !Fn; ++f) {
    bool Same = true;
    for (size_t j = 0; j < 9; ++j) Same = Same && RastFilterKernels[f][j / 3][j % 3] == J.Weights[j];
    if (Same) Fn = Channels == 3 ? TFixedTable<3>::Table[f][Kind] : TFixedTable<4>::Table[f][Kind];
  }
  if (!Fn) Fn = Channels == 3 ? RunsOf<3, TRuntimeTaps<3>>()[Kind] : RunsOf<4, TRuntimeTaps<4>>()[Kind];
  Fn(J);
  return true;
}
