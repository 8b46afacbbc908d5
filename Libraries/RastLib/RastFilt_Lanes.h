// The lane code of the fast 3 x 3 convolution, written once over an instruction-set adapter
// (Isa) and compiled by each file that supplies one: RastFilt_Fast.cpp with SSE2, which every
// x86-64 processor has, RastFilt_FastAvx2.cpp with AVX2 and RastFilt_FastAvx512.cpp with
// AVX-512 (F and BW), each taken when the processor has it.
// Everything here is file-local to the including file, and this header pulls in no inline
// library code, so nothing compiled for the wider sets can stand in for code the rest of the program runs.
//
// Each source row the rectangle needs is widened once to 16 bits, with its edge pixels repeated
// one pixel beyond the rectangle on either side, and kept in one of three buffers while the three
// target rows that read it are made. A target row is then made 2 x Lanes channels at a time: nine
// loads at the three column offsets of the three widened rows, each multiplied by its weight and
// summed. Kernels whose absolute weights sum to at most 128 keep every partial sum within 16 bits
// (255 * 128 = 32640). The predefined kernels are compiled with their weights as constants (a
// zero weight costs nothing, a weight of one is an addition); any other kernel within the bound
// multiplies by weights held in registers. The rounded division (halves to even) is exact:
//  - divisor 1: the saturating pack is the clamp to 0..255;
//  - a power of two: a rounding shift, and one step back for a half that went up to an odd;
//  - any other divisor d up to 127: the sum is first held within 0..256d (anything beyond gives
//    0 or 255 anyway), then q = (2s + d) div 2d by a multiply-high with a constant proven exact
//    for every numerator that can occur, and one step back when the division was exact (a half)
//    and q odd.
// The ragged end of a row (fewer than 2 x Lanes bytes) takes the same sums in scalar code.
#pragma once

#include "RastLib/RastFilt.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace detail {

enum TLaneDivKind : int32_t { ldOne, ldShift, ldMagic, LaneDivKindCount };

struct TLaneJob {
  const uint8_t* const* Src;
  uint8_t* const* Dst;
  int32_t Width, Height;
  int32_t Left, Top, Right, Bottom;  // the clamped rectangle
  int32_t Channels;                  // 3 or 4
  int32_t Weights[9];                // row by row
  int32_t Divisor;
  TLaneDivKind DivKind;
  int32_t Shift;   // ldShift: log2 of the divisor; ldMagic: the multiply-high's extra shift
  uint16_t Magic;  // ldMagic
  int32_t Fixed;   // the ordinal of the predefined kernel with these weights, or -1
  bool Stream;     // a target much larger than the caches
  // Three buffers of LaneRowEntries(job) 16-bit entries each.
  int16_t* Rows[3];
};

// Entries of one widened row: the rectangle's columns and one more on each side, plus room for
// the widest vector store past the end.
inline size_t LaneRowEntries(const TLaneJob& J) { return size_t(J.Right - J.Left + 3) * size_t(J.Channels) + 64; }

// Run the job with the adapter of that file; the AVX2 and AVX-512 ones are called only where the
// processor has those instructions.
void FilterLanesSse2(const TLaneJob& J);
void FilterLanesAvx2(const TLaneJob& J);
void FilterLanesAvx512(const TLaneJob& J);

}  // namespace detail

namespace {

using detail::TLaneJob;

// ---- division policies ----

template <class Isa>
struct TDivOne {
  using V = typename Isa::V;
  explicit TDivOne(const TLaneJob&) {}
  V operator()(V s) const { return s; }
};

template <class Isa>
struct TDivShift {
  using V = typename Isa::V;
  V Half, Mask, One;
  int32_t Shift;
  explicit TDivShift(const TLaneJob& J)
      : Half(Isa::Set(int16_t(J.Divisor / 2))), Mask(Isa::Set(int16_t(J.Divisor - 1))), One(Isa::Set(1)),
        Shift(J.Shift) {}
  V operator()(V s) const {
    const V q = Isa::Sra(Isa::Add(s, Half), Shift);
    const V Tie = Isa::CmpEq(Isa::And(s, Mask), Half);
    return Isa::Sub(q, Isa::And(Tie, Isa::And(q, One)));
  }
};

template <class Isa>
struct TDivMagic {
  using V = typename Isa::V;
  V Zero, One, Top, D, D2, M;
  int32_t Shift;
  explicit TDivMagic(const TLaneJob& J)
      : Zero(Isa::Set(0)), One(Isa::Set(1)), Top(Isa::Set(int16_t(256 * J.Divisor))), D(Isa::Set(int16_t(J.Divisor))),
        D2(Isa::Set(int16_t(2 * J.Divisor))), M(Isa::Set(int16_t(J.Magic))), Shift(J.Shift) {}
  V operator()(V s) const {
    s = Isa::Min(Isa::Max(s, Zero), Top);
    const V n = Isa::Add(Isa::Add(s, s), D);  // below 2^16, read unsigned
    const V q = Isa::Srl(Isa::MulHiU(n, M), Shift);
    const V Tie = Isa::CmpEq(Isa::Sub(n, Isa::Mul(q, D2)), Zero);
    return Isa::Sub(q, Isa::And(Tie, Isa::And(q, One)));
  }
};

// ---- weight policies ----

template <class Isa, int W>
inline typename Isa::V Tap(typename Isa::V Acc, const int16_t* p) {
  if constexpr (W == 0) {
    return Acc;
  } else {
    const auto v = Isa::Load(p);
    if constexpr (W == 1) return Isa::Add(Acc, v);
    else if constexpr (W == -1) return Isa::Sub(Acc, v);
    else if constexpr (W == 2) return Isa::Add(Acc, Isa::Add(v, v));
    else if constexpr (W == -2) return Isa::Sub(Acc, Isa::Add(v, v));
    else return Isa::Add(Acc, Isa::Mul(v, Isa::Set(int16_t(W))));
  }
}

template <class Isa, int C, int W0, int W1, int W2, int W3, int W4, int W5, int W6, int W7, int W8>
struct TFixedTaps {
  using V = typename Isa::V;
  explicit TFixedTaps(const TLaneJob&) {}
  V operator()(const int16_t* r0, const int16_t* r1, const int16_t* r2) const {
    V a = Isa::Set(0);
    a = Tap<Isa, W0>(a, r0), a = Tap<Isa, W1>(a, r0 + C), a = Tap<Isa, W2>(a, r0 + 2 * C);
    a = Tap<Isa, W3>(a, r1), a = Tap<Isa, W4>(a, r1 + C), a = Tap<Isa, W5>(a, r1 + 2 * C);
    a = Tap<Isa, W6>(a, r2), a = Tap<Isa, W7>(a, r2 + C), a = Tap<Isa, W8>(a, r2 + 2 * C);
    return a;
  }
};

template <class Isa, int C>
struct TRuntimeTaps {
  using V = typename Isa::V;
  V W[9];
  explicit TRuntimeTaps(const TLaneJob& J) {
    for (int j = 0; j < 9; ++j) W[j] = Isa::Set(int16_t(J.Weights[j]));
  }
  V operator()(const int16_t* r0, const int16_t* r1, const int16_t* r2) const {
    V a = Isa::Mul(Isa::Load(r0), W[0]);
    a = Isa::Add(a, Isa::Mul(Isa::Load(r0 + C), W[1]));
    a = Isa::Add(a, Isa::Mul(Isa::Load(r0 + 2 * C), W[2]));
    a = Isa::Add(a, Isa::Mul(Isa::Load(r1), W[3]));
    a = Isa::Add(a, Isa::Mul(Isa::Load(r1 + C), W[4]));
    a = Isa::Add(a, Isa::Mul(Isa::Load(r1 + 2 * C), W[5]));
    a = Isa::Add(a, Isa::Mul(Isa::Load(r2), W[6]));
    a = Isa::Add(a, Isa::Mul(Isa::Load(r2 + C), W[7]));
    return Isa::Add(a, Isa::Mul(Isa::Load(r2 + 2 * C), W[8]));
  }
};

// ---- the row loop ----

// Source row Row widened into Out: columns Left - 1 .. Right + 1, the edges repeated.
template <class Isa, int C>
void Widen(const TLaneJob& J, const uint8_t* Row, int16_t* Out) {
  const size_t Count = size_t(J.Right - J.Left + 3) * C;
  const uint8_t* First = Row + size_t(J.Left > 0 ? J.Left - 1 : 0) * C;
  const uint8_t* Last = Row + size_t(J.Right + 1 < J.Width ? J.Right + 1 : J.Right) * C;
  for (int c = 0; c < C; ++c) Out[c] = First[c], Out[Count - C + size_t(c)] = Last[c];
  const uint8_t* In = Row + size_t(J.Left) * C;
  int16_t* Mid = Out + C;
  const size_t n = Count - 2 * C;
  size_t i = 0;
  for (; i + Isa::Bytes <= n; i += Isa::Bytes) Isa::Widen(In + i, Mid + i);
  for (; i < n; ++i) Mid[i] = In[i];
}

template <class Isa, int C, class Taps, class Div>
void Run(const TLaneJob& J) {
  const Taps Sum(J);
  const Div Divide(J);
  int32_t Tags[3] = {-1, -1, -1};
  auto RowOf = [&](int32_t y) -> const int16_t* {
    const int32_t Slot = y % 3;
    if (Tags[Slot] != y) {
      Widen<Isa, C>(J, J.Src[y], J.Rows[Slot]);
      Tags[Slot] = y;
    }
    return J.Rows[Slot];
  };
  constexpr size_t Step = Isa::Bytes;  // bytes out per step: two vectors of Lanes
  constexpr size_t Half = Step / 2;
  const size_t n = size_t(J.Right - J.Left + 1) * C;
  // A large 24-bit target is written past the caches (stream stores): it is not read back here,
  // and the stores then need not fetch every line first. A 32-bit target keeps its fourth bytes,
  // so its lines are read anyway.
  const bool Stream = C == 3 && J.Stream;
  for (int32_t y = J.Top; y <= J.Bottom; ++y) {
    const int16_t* r0 = RowOf(y > 0 ? y - 1 : 0);
    const int16_t* r1 = RowOf(y);
    const int16_t* r2 = RowOf(y + 1 < J.Height ? y + 1 : y);
    uint8_t* Out = J.Dst[y] + size_t(J.Left) * C;
    if (n < Step) {  // a row narrower than one step: the same sums in scalar code
      for (size_t i = 0; i < n; ++i) {
        if (C == 4 && i % 4 == 3) continue;
        int32_t s = 0;
        for (size_t l = 0; l < 3; ++l)
          s += J.Weights[l] * r0[i + l * C] + J.Weights[3 + l] * r1[i + l * C] + J.Weights[6 + l] * r2[i + l * C];
        Out[i] = detail::FilterRoundDiv(s, J.Divisor);
      }
      continue;
    }
    // The source row two below is fetched while this one is made: the rows lie far apart in
    // memory (and bottom-up), which the processor does not foresee by itself.
    const uint8_t* Ahead = J.Src[y + 2 < J.Height ? y + 2 : J.Height - 1] + size_t(J.Left) * C;
    auto StepAt = [&](size_t i) {
      const auto Lo = Divide(Sum(r0 + i, r1 + i, r2 + i));
      const auto Hi = Divide(Sum(r0 + i + Half, r1 + i + Half, r2 + i + Half));
      Isa::template Store<C == 4>(Out + i, Lo, Hi);
    };
    // The first step goes where the row starts; the steps that follow may overlap it (they
    // write the same bytes again), and the last one ends where the row ends.
    StepAt(0);
    size_t i = Step;
    if (Stream) {
      i = Step - reinterpret_cast<uintptr_t>(Out) % Step;  // the first address stream stores accept
      for (; i + Step <= n; i += Step) {
        __builtin_prefetch(Ahead + i);
        const auto Lo = Divide(Sum(r0 + i, r1 + i, r2 + i));
        const auto Hi = Divide(Sum(r0 + i + Half, r1 + i + Half, r2 + i + Half));
        Isa::StoreStream(Out + i, Lo, Hi);
      }
    } else {
      for (; i + Step <= n; i += Step) {
        __builtin_prefetch(Ahead + i);
        StepAt(i);
      }
    }
    if (i < n) StepAt(n - Step);
  }
  if (Stream) Isa::Fence();
}

template <class Isa>
using TRunFn = void (*)(const TLaneJob&);

template <class Isa, int C, class Taps>
void RunDiv(const TLaneJob& J) {
  switch (J.DivKind) {
    case detail::ldOne: return Run<Isa, C, Taps, TDivOne<Isa>>(J);
    case detail::ldShift: return Run<Isa, C, Taps, TDivShift<Isa>>(J);
    default: return Run<Isa, C, Taps, TDivMagic<Isa>>(J);
  }
}

template <class Isa, int C, size_t I>
void RunFixed(const TLaneJob& J) {
  constexpr auto& K = RastFilterKernels[I];
  RunDiv<Isa, C, TFixedTaps<Isa, C, K[0][0], K[0][1], K[0][2], K[1][0], K[1][1], K[1][2], K[2][0], K[2][1], K[2][2]>>(J);
}

template <class Isa, int C, size_t... I>
void RunAny(const TLaneJob& J, std::index_sequence<I...>) {
  using Fn = void (*)(const TLaneJob&);
  static constexpr Fn Fixed[] = {&RunFixed<Isa, C, I>...};
  if (J.Fixed >= 0) Fixed[J.Fixed](J);
  else RunDiv<Isa, C, TRuntimeTaps<Isa, C>>(J);
}

// The job through the adapter Isa.
template <class Isa>
void RunLanes(const TLaneJob& J) {
  if (J.Channels == 3) RunAny<Isa, 3>(J, std::make_index_sequence<FilterMethodCount>());
  else RunAny<Isa, 4>(J, std::make_index_sequence<FilterMethodCount>());
}

}  // namespace
