// The lane code of the fast 3 x 3 convolution, written once over an instruction-set adapter
// (Isa) and compiled by each file that supplies one: RastFilt_Fast.cpp with SSE2, which every
// x86-64 processor has, RastFilt_FastAvx2.cpp with AVX2 and RastFilt_FastAvx512.cpp with
// AVX-512 (F and BW), each taken when the processor has it.
// Everything here is file-local to the including file, and this header pulls in no inline
// library code (no std::min and the like), so nothing compiled for the wider sets can stand in
// for code the rest of the program runs.
//
// The source bytes are read where they lie, in one pass per pair of target rows and no buffer in
// between: a row of pixels is a flat row of bytes, so the taps at x - 1 and x + 1 are the loads at
// byte offsets -C and +C (C = 3 or 4 bytes a pixel). Each load is widened in registers to two
// vectors of 16-bit lanes (the low and high eight bytes of each 128-bit block) and added, times
// its weights, to the sums of the target row it is under and, for the two middle source rows, to
// those of the next target row as well; the saturating pack of the two halves puts every byte
// back in its place. The first and last columns, where the taps repeat the edge pixels, and rows
// too narrow for one vector are made by scalar code with the same sums and the same division.
//
// Kernels whose absolute weights sum to at most 128 keep every partial sum within 16 bits
// (255 * 128 = 32640). The predefined kernels with their own divisors are compiled with weights
// and division kind as constants (a zero weight costs nothing, a weight of one is an addition);
// any other kernel within the bound multiplies by weights held in registers. The rounded
// division (halves to even) is exact:
//  - divisor 1: the saturating pack is the clamp to 0..255;
//  - a power of two 2^k: (s + 2^(k-1) - 1 + bit k of s) >> k, an arithmetic shift, rounds halves
//    to the even neighbour and everything else to the nearest;
//  - an odd divisor d: s / d is never a half, so the result is floor((s + (d - 1) / 2) / d), with s
//    first held within 0..256d (anything beyond gives 0 or 255 anyway) and the division a
//    multiply-high with a constant proven exact for every numerator that can occur;
//  - any other divisor up to 127: s held within 0..256d, q = (2s + d) div 2d by a multiply-high
//    (proven the same way), and one step back when the division was exact (a half) and q odd.
#pragma once

#include "RastLib/RastFilt.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace detail {

enum TLaneDivKind : int32_t { ldOne, ldShift, ldOdd, ldMagic, LaneDivKindCount };

struct TLaneJob {
  const uint8_t* const* Src;
  uint8_t* const* Dst;
  int32_t Width, Height;
  int32_t Left, Top, Right, Bottom;  // the clamped rectangle
  int32_t Channels;                  // 3 or 4
  int32_t Weights[9];                // row by row
  int32_t Divisor;
  TLaneDivKind DivKind;
  int32_t Shift;   // ldShift: log2 of the divisor; ldOdd, ldMagic: the multiply-high's extra shift
  uint16_t Magic;  // ldOdd, ldMagic
  int32_t Fixed;   // the ordinal of the predefined kernel with these weights and divisor, or -1
};

// Run the job with the adapter of that file; the AVX2 and AVX-512 ones are called only where the
// processor has those instructions.
void FilterLanesSse2(const TLaneJob& J);
void FilterLanesAvx2(const TLaneJob& J);
void FilterLanesAvx512(const TLaneJob& J);

}  // namespace detail

namespace {

using detail::TLaneJob;

// The division kind of a divisor of 1..127.
constexpr detail::TLaneDivKind LaneDivKindOf(int32_t Divisor) {
  return Divisor == 1                     ? detail::ldOne
         : (Divisor & (Divisor - 1)) == 0 ? detail::ldShift
         : (Divisor & 1) != 0             ? detail::ldOdd
                                          : detail::ldMagic;
}

// The sums and the division of one step are built into the row loop, so that every sum stays in
// a register (GCC leaves the bigger ones as calls that pass the sums through memory).
#define QK_LANE_INLINE __attribute__((always_inline)) inline

constexpr int32_t LaneMin(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr int32_t LaneMax(int32_t a, int32_t b) { return a < b ? b : a; }
constexpr int32_t LaneClamp(int32_t v, int32_t Lo, int32_t Hi) { return v < Lo ? Lo : v > Hi ? Hi : v; }

// ---- division policies (Neg: the sums may be negative) ----

template <class Isa, bool Neg>
struct TDivOne {
  using V = typename Isa::V;
  explicit TDivOne(const TLaneJob&) {}
  QK_LANE_INLINE V operator()(V s) const { return s; }
};

template <class Isa, bool Neg>
struct TDivShift {
  using V = typename Isa::V;
  V Bias, One;
  int32_t Shift;
  explicit TDivShift(const TLaneJob& J)
      : Bias(Isa::Set(int16_t(J.Divisor / 2 - 1))), One(Isa::Set(1)), Shift(J.Shift) {}
  QK_LANE_INLINE V operator()(V s) const {
    return Isa::Sra(Isa::Add(Isa::Add(s, Bias), Isa::And(Isa::Sra(s, Shift), One)), Shift);
  }
};

template <class Isa, bool Neg>
struct TDivOdd {
  using V = typename Isa::V;
  V Zero, Top, Bias, M;
  int32_t Shift;
  explicit TDivOdd(const TLaneJob& J)
      : Zero(Isa::Set(0)), Top(Isa::Set(int16_t(256 * J.Divisor))), Bias(Isa::Set(int16_t(J.Divisor / 2))),
        M(Isa::Set(int16_t(J.Magic))), Shift(J.Shift) {}
  QK_LANE_INLINE V operator()(V s) const {
    if constexpr (Neg) s = Isa::Max(s, Zero);
    s = Isa::Min(s, Top);
    return Isa::Srl(Isa::MulHiU(Isa::Add(s, Bias), M), Shift);  // below 2^15 before the multiply
  }
};

template <class Isa, bool Neg>
struct TDivMagic {
  using V = typename Isa::V;
  V Zero, One, Top, D, D2, M;
  int32_t Shift;
  explicit TDivMagic(const TLaneJob& J)
      : Zero(Isa::Set(0)), One(Isa::Set(1)), Top(Isa::Set(int16_t(256 * J.Divisor))), D(Isa::Set(int16_t(J.Divisor))),
        D2(Isa::Set(int16_t(2 * J.Divisor))), M(Isa::Set(int16_t(J.Magic))), Shift(J.Shift) {}
  QK_LANE_INLINE V operator()(V s) const {
    s = Isa::Min(Isa::Max(s, Zero), Top);
    const V n = Isa::Add(Isa::Add(s, s), D);  // below 2^16, read unsigned
    const V q = Isa::Srl(Isa::MulHiU(n, M), Shift);
    const V Tie = Isa::CmpEq(Isa::Sub(n, Isa::Mul(q, D2)), Zero);
    return Isa::Sub(q, Isa::And(Tie, Isa::And(q, One)));
  }
};

// ---- weight policies ----

// Sums (Lo, Hi) += W * (L, H), with W a constant.
template <class Isa, int W>
QK_LANE_INLINE void Tap(typename Isa::V& Lo, typename Isa::V& Hi, typename Isa::V L, typename Isa::V H) {
  if constexpr (W == 1) {
    Lo = Isa::Add(Lo, L), Hi = Isa::Add(Hi, H);
  } else if constexpr (W == -1) {
    Lo = Isa::Sub(Lo, L), Hi = Isa::Sub(Hi, H);
  } else if constexpr (W == 2) {
    Lo = Isa::Add(Lo, Isa::Add(L, L)), Hi = Isa::Add(Hi, Isa::Add(H, H));
  } else if constexpr (W == -2) {
    Lo = Isa::Sub(Lo, Isa::Add(L, L)), Hi = Isa::Sub(Hi, Isa::Add(H, H));
  } else if constexpr (W == 4 || W == -4) {  // two doublings cost less than a multiplication
    const auto L4 = Isa::Add(Isa::Add(L, L), Isa::Add(L, L)), H4 = Isa::Add(Isa::Add(H, H), Isa::Add(H, H));
    if constexpr (W > 0) Lo = Isa::Add(Lo, L4), Hi = Isa::Add(Hi, H4);
    else Lo = Isa::Sub(Lo, L4), Hi = Isa::Sub(Hi, H4);
  } else if constexpr (W == 3 || W == -3) {
    const auto L3 = Isa::Add(Isa::Add(L, L), L), H3 = Isa::Add(Isa::Add(H, H), H);
    if constexpr (W > 0) Lo = Isa::Add(Lo, L3), Hi = Isa::Add(Hi, H3);
    else Lo = Isa::Sub(Lo, L3), Hi = Isa::Sub(Hi, H3);
  } else if constexpr (W != 0) {
    const auto w = Isa::Set(int16_t(W));
    Lo = Isa::Add(Lo, Isa::Mul(L, w)), Hi = Isa::Add(Hi, Isa::Mul(H, w));
  }
}

// Weight of kernel row R (0..2), column L of predefined kernel I; 0 outside the kernel.
constexpr int FixedWeight(size_t I, int R, int L) {
  return R < 0 || R > 2 ? 0 : RastFilterKernels[I][size_t(R)][size_t(L)];
}

constexpr bool FixedHasNegative(size_t I) {
  for (int R = 0; R < 3; ++R)
    for (int L = 0; L < 3; ++L)
      if (FixedWeight(I, R, L) < 0) return true;
  return false;
}

// The sums of two target rows at byte i: Y from source rows 0..2, Z from rows 1..3.
template <class Isa, int C, size_t I>
struct TFixedTaps {
  using V = typename Isa::V;
  explicit TFixedTaps(const TLaneJob&) {}

  // Source row R, column offset L - 1: loaded and widened once for both sums.
  template <int R, int L>
  QK_LANE_INLINE static void One(const uint8_t* const* Rows, size_t i, V& Y0, V& Y1, V& Z0, V& Z1) {
    constexpr int Wy = FixedWeight(I, R, L), Wz = FixedWeight(I, R - 1, L);
    if constexpr (Wy != 0 || Wz != 0) {
      const V v = Isa::LoadBytes(Rows[R] + i + ptrdiff_t((L - 1) * C));
      const V a = Isa::WidenLo(v), b = Isa::WidenHi(v);
      Tap<Isa, Wy>(Y0, Y1, a, b);
      Tap<Isa, Wz>(Z0, Z1, a, b);
    }
  }
  QK_LANE_INLINE void operator()(const uint8_t* const* Rows, size_t i, V& Y0, V& Y1, V& Z0, V& Z1) const {
    Y0 = Y1 = Z0 = Z1 = Isa::Set(0);
    One<0, 0>(Rows, i, Y0, Y1, Z0, Z1), One<0, 1>(Rows, i, Y0, Y1, Z0, Z1), One<0, 2>(Rows, i, Y0, Y1, Z0, Z1);
    One<1, 0>(Rows, i, Y0, Y1, Z0, Z1), One<1, 1>(Rows, i, Y0, Y1, Z0, Z1), One<1, 2>(Rows, i, Y0, Y1, Z0, Z1);
    One<2, 0>(Rows, i, Y0, Y1, Z0, Z1), One<2, 1>(Rows, i, Y0, Y1, Z0, Z1), One<2, 2>(Rows, i, Y0, Y1, Z0, Z1);
    One<3, 0>(Rows, i, Y0, Y1, Z0, Z1), One<3, 1>(Rows, i, Y0, Y1, Z0, Z1), One<3, 2>(Rows, i, Y0, Y1, Z0, Z1);
  }
};

template <class Isa, int C>
struct TRuntimeTaps {
  using V = typename Isa::V;
  V W[9];
  explicit TRuntimeTaps(const TLaneJob& J) {
    for (int j = 0; j < 9; ++j) W[j] = Isa::Set(int16_t(J.Weights[j]));
  }
  QK_LANE_INLINE void operator()(const uint8_t* const* Rows, size_t i, V& Y0, V& Y1, V& Z0, V& Z1) const {
    Y0 = Y1 = Z0 = Z1 = Isa::Set(0);
    for (int R = 0; R < 4; ++R)
      for (int L = 0; L < 3; ++L) {
        const V v = Isa::LoadBytes(Rows[R] + i + ptrdiff_t((L - 1) * C));
        const V a = Isa::WidenLo(v), b = Isa::WidenHi(v);
        if (R < 3) Y0 = Isa::Add(Y0, Isa::Mul(a, W[R * 3 + L])), Y1 = Isa::Add(Y1, Isa::Mul(b, W[R * 3 + L]));
        if (R > 0)
          Z0 = Isa::Add(Z0, Isa::Mul(a, W[(R - 1) * 3 + L])), Z1 = Isa::Add(Z1, Isa::Mul(b, W[(R - 1) * 3 + L]));
      }
  }
};

// ---- the row loop ----

// Target pixels x0..x1 of the row made from source rows Rows[0..2], in scalar code.
template <int C>
void ScalarPixels(const TLaneJob& J, const uint8_t* const* Rows, uint8_t* Out, int32_t x0, int32_t x1) {
  for (int32_t x = x0; x <= x1; ++x) {
    const int32_t Xs[3] = {LaneMax(x - 1, 0) * C, x * C, LaneMin(x + 1, J.Width - 1) * C};
    for (int32_t c = 0; c < 3; ++c) {
      int32_t s = 0;
      for (int32_t k = 0; k < 3; ++k)
        for (int32_t l = 0; l < 3; ++l) s += J.Weights[k * 3 + l] * Rows[k][Xs[l] + c];
      Out[x * C + c] = detail::FilterRoundDiv(s, J.Divisor);
    }
  }
}

template <class Isa, int C, class Taps, class Div>
void Run(const TLaneJob& J) {
  using V = typename Isa::V;
  const Taps Sum(J);
  const Div Divide(J);
  constexpr size_t Step = sizeof(V);  // bytes in per load and out per store
  // The columns whose taps all lie in the row, as bytes [a, b); the vector steps cover them.
  const int32_t First = LaneMax(J.Left, 1), Last = LaneMin(J.Right, J.Width - 2);
  const size_t a = size_t(First) * C, b = size_t(Last + 1) * C;
  const bool Lanes = Last >= First && b - a >= Step;
  auto SrcRow = [&](int32_t y) { return J.Src[LaneClamp(y, 0, J.Height - 1)]; };
  for (int32_t y = J.Top; y <= J.Bottom; y += 2) {
    const bool Two = y < J.Bottom;
    const uint8_t* const Rows[4] = {SrcRow(y - 1), SrcRow(y), SrcRow(y + 1), SrcRow(y + 2)};
    uint8_t* const OutY = J.Dst[y];
    uint8_t* const OutZ = J.Dst[Two ? y + 1 : y];
    if (!Lanes) {
      ScalarPixels<C>(J, Rows, OutY, J.Left, J.Right);
      if (Two) ScalarPixels<C>(J, Rows + 1, OutZ, J.Left, J.Right);
      continue;
    }
    if (J.Left < First) {
      ScalarPixels<C>(J, Rows, OutY, J.Left, First - 1);
      if (Two) ScalarPixels<C>(J, Rows + 1, OutZ, J.Left, First - 1);
    }
    if (J.Right > Last) {
      ScalarPixels<C>(J, Rows, OutY, Last + 1, J.Right);
      if (Two) ScalarPixels<C>(J, Rows + 1, OutZ, Last + 1, J.Right);
    }
    // The two source rows that the pair after next adds, and the two target rows of the next
    // pair, are fetched while this pair is made: the rows lie far apart in memory (and
    // bottom-up), which the processor does not foresee by itself.
    const uint8_t* const Ahead0 = SrcRow(y + 5);
    const uint8_t* const Ahead1 = SrcRow(y + 6);
    uint8_t* const NextY = J.Dst[LaneMin(y + 2, J.Bottom)];
    uint8_t* const NextZ = J.Dst[LaneMin(y + 3, J.Bottom)];
    auto StepAt = [&](size_t i) __attribute__((always_inline)) {
      V Y0, Y1, Z0, Z1;
      Sum(Rows, i, Y0, Y1, Z0, Z1);
      Isa::template Store<C == 4>(OutY + i, Isa::Pack(Divide(Y0), Divide(Y1)));
      if (Two) Isa::template Store<C == 4>(OutZ + i, Isa::Pack(Divide(Z0), Divide(Z1)));
    };
    // The steps go from the row's first column on; the last one ends where the columns end and
    // may overlap the one before (it writes the same bytes again).
    size_t i = a;
    for (; i + Step <= b; i += Step) {
      if (Step >= 64 || (i - a) % 64 == 0) {  // once a cache line
        __builtin_prefetch(Ahead0 + i);
        __builtin_prefetch(Ahead1 + i);
        Isa::PrefetchOut(NextY + i);
        Isa::PrefetchOut(NextZ + i);
      }
      StepAt(i);
    }
    if (i < b) StepAt(b - Step);
  }
}

template <class Isa, int C, class Taps, bool Neg>
void RunDiv(const TLaneJob& J) {
  switch (J.DivKind) {
    case detail::ldOne: return Run<Isa, C, Taps, TDivOne<Isa, Neg>>(J);
    case detail::ldShift: return Run<Isa, C, Taps, TDivShift<Isa, Neg>>(J);
    case detail::ldOdd: return Run<Isa, C, Taps, TDivOdd<Isa, Neg>>(J);
    default: return Run<Isa, C, Taps, TDivMagic<Isa, Neg>>(J);
  }
}

// A predefined kernel with its own divisor: the division kind is a constant too.
template <class Isa, int C, size_t I>
void RunFixed(const TLaneJob& J) {
  using Taps = TFixedTaps<Isa, C, I>;
  constexpr bool Neg = FixedHasNegative(I);
  constexpr detail::TLaneDivKind Kind = LaneDivKindOf(RastFilterDivisors[I]);
  if constexpr (Kind == detail::ldOne) Run<Isa, C, Taps, TDivOne<Isa, Neg>>(J);
  else if constexpr (Kind == detail::ldShift) Run<Isa, C, Taps, TDivShift<Isa, Neg>>(J);
  else if constexpr (Kind == detail::ldOdd) Run<Isa, C, Taps, TDivOdd<Isa, Neg>>(J);
  else Run<Isa, C, Taps, TDivMagic<Isa, Neg>>(J);
}

template <class Isa, int C, size_t... I>
void RunAny(const TLaneJob& J, std::index_sequence<I...>) {
  using Fn = void (*)(const TLaneJob&);
  static constexpr Fn Fixed[] = {&RunFixed<Isa, C, I>...};
  if (J.Fixed >= 0) Fixed[J.Fixed](J);
  else RunDiv<Isa, C, TRuntimeTaps<Isa, C>, true>(J);
}

// The job through the adapter Isa.
template <class Isa>
void RunLanes(const TLaneJob& J) {
  if (J.Channels == 3) RunAny<Isa, 3>(J, std::make_index_sequence<FilterMethodCount>());
  else RunAny<Isa, 4>(J, std::make_index_sequence<FilterMethodCount>());
}

#undef QK_LANE_INLINE

}  // namespace
