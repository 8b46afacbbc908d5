// The row loops of RastProcess_Rows.h written once over a vector width. Included only by
// RastProcess_Rows.cpp (SSE2) and RastProcess_RowsAvx2.cpp (AVX2): every function that runs is a
// template over the traits type V that each of them declares in its own unnamed namespace (the
// comparator networks are only built during compilation), so nothing built here has a symbol the
// two files share, and the linker can never hand AVX2 code to a processor without it. V gives: U8 / U16 (a vector of bytes / of 16-bit lanes), Bytes (bytes of
// a U8; a U16 holds Bytes / 2 lanes), Load, Store, Set, Min, Max, Avg (rounded up), And, Xor,
// AndNot (~a & b), Sub, Widen (Bytes / 2 bytes to lanes), Load16, Store16, Set16, Add16, Sub16,
// MulHi16, Srl16 and Narrow (two U16 of values <= 255 back to bytes, in order).
#pragma once

#include "RastLib/RastProcess_Rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace detail::rows {

template <class V>
inline uint8_t Lesser(uint8_t a, uint8_t b) {
  return a < b ? a : b;
}
template <class V>
inline uint8_t Greater(uint8_t a, uint8_t b) {
  return a > b ? a : b;
}

// Runs Step(k) over [From, n) a vector at a time and returns where the byte loop takes over. A
// last part shorter than a vector is one more step ending at n, over some bytes already done: the
// loops this serves write apart from what they read, so those bytes come out the same again.
template <class V, class StepFn>
int32_t ForVectors(int32_t From, int32_t n, StepFn&& Step) {
  if (n - From < V::Bytes) return From;
  int32_t k = From;
  for (; k + V::Bytes <= n; k += V::Bytes) Step(k);
  if (k < n) Step(n - V::Bytes);
  return n;
}

// ---- 3 x 3 median -------------------------------------------------------------------------------
// Each column of three is sorted once (Lo <= Mi <= Hi) and shared by the three windows over it.
// With the three columns of a window sorted and then each level sorted across them, the element
// of rank 3 (the fourth smallest) is the median of the level-0 middle and top, the level-1 bottom
// and middle and the level-2 bottom; with the orders already known that is the middle of three.

template <class V>
inline typename V::U8 Mid3(typename V::U8 a, typename V::U8 b, typename V::U8 c) {
  return V::Max(V::Min(a, b), V::Min(V::Max(a, b), c));
}
template <class V>
inline uint8_t Mid3Byte(uint8_t a, uint8_t b, uint8_t c) {
  return Greater<V>(Lesser<V>(a, b), Lesser<V>(Greater<V>(a, b), c));
}

template <class V>
void SortColumns3(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* Lo, uint8_t* Mi, uint8_t* Hi,
                  int32_t n, const uint8_t* Ahead) {
  const int32_t Done = ForVectors<V>(0, n, [&](int32_t k) {
    __builtin_prefetch(Ahead + k);
    const typename V::U8 x = V::Load(a + k), y = V::Load(b + k), z = V::Load(c + k);
    const typename V::U8 mn = V::Min(x, y), mx = V::Max(x, y);
    V::Store(Lo + k, V::Min(mn, z));
    V::Store(Hi + k, V::Max(mx, z));
    V::Store(Mi + k, V::Max(mn, V::Min(mx, z)));
  });
  for (int32_t i = Done; i < n; ++i) {
    const uint8_t x = a[i], y = b[i], z = c[i];
    Lo[i] = Lesser<V>(Lesser<V>(x, y), z);
    Hi[i] = Greater<V>(Greater<V>(x, y), z);
    Mi[i] = Mid3Byte<V>(x, y, z);
  }
}

template <class V>
void Median3Row(const uint8_t* R0, const uint8_t* R1, const uint8_t* R2, int32_t P, uint8_t* Out, int32_t n,
                uint8_t* Work, const uint8_t* Next) {
  using U8 = typename V::U8;
  const U8 One = V::Set(1);
  uint8_t* Lo = Work;
  uint8_t* Mi = Lo + Median3Chunk + 64;
  uint8_t* Hi = Mi + Median3Chunk + 64;
  // A chunk of output bytes at a time, so that its sorted columns stay in the first-level cache.
  for (int32_t c0 = 0; c0 < n; c0 += Median3Chunk) {
    const int32_t Len = n - c0 < Median3Chunk ? n - c0 : Median3Chunk;
    SortColumns3<V>(R0 + c0, R1 + c0, R2 + c0, Lo, Mi, Hi, Len + 2 * P, (Next ? Next : R2) + c0);
    uint8_t* Dst = Out + c0;
    const int32_t Done = ForVectors<V>(0, Len, [&](int32_t k) {
      const U8 la = V::Load(Lo + k), lb = V::Load(Lo + k + P), lc = V::Load(Lo + k + 2 * P);
      const U8 ma = V::Load(Mi + k), mb = V::Load(Mi + k + P), mc = V::Load(Mi + k + 2 * P);
      const U8 ha = V::Load(Hi + k), hb = V::Load(Hi + k + P), hc = V::Load(Hi + k + 2 * P);
      const U8 M01 = Mid3<V>(la, lb, lc), M02 = V::Max(V::Max(la, lb), lc);
      const U8 M10 = V::Min(V::Min(ma, mb), mc), M11 = Mid3<V>(ma, mb, mc);
      const U8 M20 = V::Min(V::Min(ha, hb), hc);
      V::Store(Dst + k, V::Max(Mid3<V>(M20, V::Max(M01, M10), V::Min(M02, M11)), One));
    });
    for (int32_t i = Done; i < Len; ++i) {
      const uint8_t la = Lo[i], lb = Lo[i + P], lc = Lo[i + 2 * P];
      const uint8_t ma = Mi[i], mb = Mi[i + P], mc = Mi[i + 2 * P];
      const uint8_t ha = Hi[i], hb = Hi[i + P], hc = Hi[i + 2 * P];
      const uint8_t M01 = Mid3Byte<V>(la, lb, lc), M02 = Greater<V>(Greater<V>(la, lb), lc);
      const uint8_t M10 = Lesser<V>(Lesser<V>(ma, mb), mc), M11 = Mid3Byte<V>(ma, mb, mc);
      const uint8_t M20 = Lesser<V>(Lesser<V>(ha, hb), hc);
      Dst[i] = Greater<V>(Mid3Byte<V>(M20, Greater<V>(M01, M10), Lesser<V>(M02, M11)), 1);
    }
  }
}

// ---- comparator networks over byte vectors ----------------------------------------------------
// Built at compile time from Batcher's odd-even merge sort: inputs past the real ones are 255 and
// fold away (a comparator against one only renames wires), and comparators that cannot reach the
// wanted outputs are dropped, or kept as a lone minimum or maximum when only one side is needed.
// The networks are unrolled into straight-line code over the values.

struct TNetOp {
  uint8_t a, b, Kind;  // Kind 0: min into a and max into b; 1: min into a only; 2: max into b only
};

// Fixed capacities, so that the networks can be built during compilation.
constexpr size_t MaxWires = 64, MaxOps = 1024, MaxOut = 8;

struct TNetwork {
  std::array<TNetOp, MaxOps> Ops{};
  size_t OpCount = 0;
  std::array<int32_t, MaxOut> OutSlot{};  // the slot holding each wanted output
};

// Wires 0..Wires-1; input slot s sits on wire InWire[s], every other wire holds 255. Merging
// starts at run length FirstRun (runs already sorted up to it). Wanted: the listed wires.
template <size_t NIn, size_t NOut>
constexpr TNetwork BuildNetwork(int32_t Wires, const std::array<int32_t, NIn>& InWire, int32_t FirstRun,
                                const std::array<int32_t, NOut>& Wanted) {
  static_assert(NIn <= 256 && NOut <= MaxOut);
  std::array<int32_t, MaxWires> Slot{};
  for (int32_t& w : Slot) w = -1;
  for (size_t s = 0; s < NIn; ++s) Slot[static_cast<size_t>(InWire[s])] = static_cast<int32_t>(s);
  std::array<TNetOp, MaxOps> All{};
  size_t AllCount = 0;
  for (int32_t p = FirstRun; p < Wires; p <<= 1)
    for (int32_t k = p; k >= 1; k >>= 1)
      for (int32_t j = k % p; j + k < Wires; j += 2 * k)
        for (int32_t i = 0; i < std::min(k, Wires - j - k); ++i) {
          const int32_t lo = i + j, hi = i + j + k;
          if ((i + j) / (2 * p) != (i + j + k) / (2 * p)) continue;
          int32_t& sa = Slot[static_cast<size_t>(lo)];
          int32_t& sb = Slot[static_cast<size_t>(hi)];
          if (sb < 0) continue;  // the upper wire is 255: nothing moves
          if (sa < 0) {          // the lower wire is 255: the value moves down
            std::swap(sa, sb);
            continue;
          }
          All[AllCount++] = {static_cast<uint8_t>(sa), static_cast<uint8_t>(sb), 0};
        }
  TNetwork Net;
  std::array<bool, MaxWires> Live{};
  for (size_t o = 0; o < NOut; ++o) {
    Net.OutSlot[o] = Slot[static_cast<size_t>(Wanted[o])];
    Live[static_cast<size_t>(Net.OutSlot[o])] = true;
  }
  for (size_t n = AllCount; n-- > 0;) {
    const TNetOp& op = All[n];
    const bool la = Live[op.a], lb = Live[op.b];
    if (!la && !lb) continue;
    Net.Ops[Net.OpCount++] = {op.a, op.b, static_cast<uint8_t>(la && lb ? 0 : (la ? 1 : 2))};
    Live[op.a] = Live[op.b] = true;
  }
  std::reverse(Net.Ops.begin(), Net.Ops.begin() + static_cast<std::ptrdiff_t>(Net.OpCount));
  return Net;
}

// Sorts five values (a column of the 5 x 5 window).
constexpr TNetwork Sort5Network() {
  return BuildNetwork(8, std::array<int32_t, 5>{0, 1, 2, 3, 4}, 1, std::array<int32_t, 5>{0, 1, 2, 3, 4});
}

// Rank 11 of the 25 values of five sorted columns (column c, level i on wire 8c + i).
constexpr TNetwork Rank11Network() {
  std::array<int32_t, 25> In{};
  for (int32_t c = 0; c < 5; ++c)
    for (int32_t i = 0; i < 5; ++i) In[static_cast<size_t>(5 * c + i)] = 8 * c + i;
  return BuildNetwork(64, In, 8, std::array<int32_t, 1>{11});
}

// A network frozen into constants of its own size: its comparators and its output slots.
template <size_t NOps, size_t NOut>
struct TFixedNetwork {
  std::array<TNetOp, NOps> Ops{};
  std::array<int32_t, NOut> OutSlot{};
};

template <size_t NOps, size_t NOut>
constexpr TFixedNetwork<NOps, NOut> Freeze(const TNetwork& Net) {
  TFixedNetwork<NOps, NOut> F;
  for (size_t i = 0; i < NOps; ++i) F.Ops[i] = Net.Ops[i];
  for (size_t i = 0; i < NOut; ++i) F.OutSlot[i] = Net.OutSlot[i];
  return F;
}

constexpr TNetwork Sort5Built = Sort5Network();
constexpr TNetwork Rank11Built = Rank11Network();
constexpr auto Sort5 = Freeze<Sort5Built.OpCount, 5>(Sort5Built);
constexpr auto Rank11 = Freeze<Rank11Built.OpCount, 1>(Rank11Built);

template <TNetOp O, class V, class MinFn, class MaxFn>
inline void Compare(V* v, MinFn& Min, MaxFn& Max) {
  const V a = v[O.a], b = v[O.b];
  if constexpr (O.Kind != 2) v[O.a] = Min(a, b);
  if constexpr (O.Kind != 1) v[O.b] = Max(a, b);
}

template <const auto& Net, class V, class MinFn, class MaxFn, size_t... I>
inline void RunUnrolled(V* v, MinFn& Min, MaxFn& Max, std::index_sequence<I...>) {
  (Compare<Net.Ops[I]>(v, Min, Max), ...);
}

// Runs the network over v, straight-line.
template <const auto& Net, class V, class MinFn, class MaxFn>
inline void RunNetwork(V* v, MinFn Min, MaxFn Max) {
  RunUnrolled<Net>(v, Min, Max, std::make_index_sequence<Net.Ops.size()>{});
}

// Sorts each column of five bytes over [0, n): Lev[i][k] is the i-th smallest of Src[0..4][k].
template <class V>
void SortColumns5(const uint8_t* const* Src, uint8_t* const* Lev, int32_t n, const uint8_t* Ahead) {
  using U8 = typename V::U8;
  constexpr int32_t Slot[5] = {Sort5.OutSlot[0], Sort5.OutSlot[1], Sort5.OutSlot[2], Sort5.OutSlot[3],
                               Sort5.OutSlot[4]};
  const auto Min = [](U8 a, U8 b) { return V::Min(a, b); };
  const auto Max = [](U8 a, U8 b) { return V::Max(a, b); };
  // Lambdas rather than Lesser / Greater themselves: the networks built over them are then this
  // width's own (see the top of the file).
  const auto ByteMin = [](uint8_t a, uint8_t b) { return Lesser<V>(a, b); };
  const auto ByteMax = [](uint8_t a, uint8_t b) { return Greater<V>(a, b); };
  const int32_t Done = ForVectors<V>(0, n, [&](int32_t k) {
    __builtin_prefetch(Ahead + k);
    U8 v[5];
    for (int32_t i = 0; i < 5; ++i) v[i] = V::Load(Src[i] + k);
    RunNetwork<Sort5>(v, Min, Max);
    for (int32_t i = 0; i < 5; ++i) V::Store(Lev[i] + k, v[Slot[i]]);
  });
  for (int32_t k = Done; k < n; ++k) {
    uint8_t v[5];
    for (int32_t i = 0; i < 5; ++i) v[i] = Src[i][k];
    RunNetwork<Sort5>(v, ByteMin, ByteMax);
    for (int32_t i = 0; i < 5; ++i) Lev[i][k] = v[Slot[i]];
  }
}

// The 5 x 5 median a chunk at a time: the columns sorted, then rank 11 of the five sorted columns
// at bytes k + c P, c = 0..4, at least 1.
template <class V>
void Median5Row(const uint8_t* const* R, int32_t P, uint8_t* Out, int32_t n, uint8_t* Work, const uint8_t* Next) {
  using U8 = typename V::U8;
  constexpr size_t Res = static_cast<size_t>(Rank11.OutSlot[0]);
  const auto Min = [](U8 a, U8 b) { return V::Min(a, b); };
  const auto Max = [](U8 a, U8 b) { return V::Max(a, b); };
  // Lambdas rather than Lesser / Greater themselves: the networks built over them are then this
  // width's own (see the top of the file).
  const auto ByteMin = [](uint8_t a, uint8_t b) { return Lesser<V>(a, b); };
  const auto ByteMax = [](uint8_t a, uint8_t b) { return Greater<V>(a, b); };
  const U8 One = V::Set(1);
  uint8_t* Lev[5];
  for (int32_t i = 0; i < 5; ++i) Lev[i] = Work + static_cast<size_t>(i) * (Median5Chunk + 64);
  for (int32_t c0 = 0; c0 < n; c0 += Median5Chunk) {
    const int32_t Len = n - c0 < Median5Chunk ? n - c0 : Median5Chunk;
    const uint8_t* Src[5];
    for (int32_t i = 0; i < 5; ++i) Src[i] = R[i] + c0;
    SortColumns5<V>(Src, Lev, Len + 4 * P, (Next ? Next : R[4]) + c0);
    uint8_t* Dst = Out + c0;
    const int32_t Done = ForVectors<V>(0, Len, [&](int32_t k) {
      U8 v[25];
      for (int32_t c = 0; c < 5; ++c)
        for (int32_t i = 0; i < 5; ++i) v[5 * c + i] = V::Load(Lev[i] + k + c * P);
      RunNetwork<Rank11>(v, Min, Max);
      V::Store(Dst + k, V::Max(v[Res], One));
    });
    for (int32_t k = Done; k < Len; ++k) {
      uint8_t v[25];
      for (int32_t c = 0; c < 5; ++c)
        for (int32_t i = 0; i < 5; ++i) v[5 * c + i] = Lev[i][k + c * P];
      RunNetwork<Rank11>(v, ByteMin, ByteMax);
      Dst[k] = Greater<V>(v[Res], 1);
    }
  }
}

// ---- window mean ------------------------------------------------------------------------------------

// S[k] for k in [k0, k1): summed afresh from the Span rows, or moved one row down.
template <class V>
void UpdateSums(const uint8_t* const* Src, int32_t Span, const uint8_t* Leaving, uint16_t* S, int32_t k0, int32_t k1,
                const uint8_t* Ahead) {
  using U16 = typename V::U16;
  constexpr int32_t Half = V::Bytes / 2;
  int32_t k = k0;
  if (Leaving) {
    const uint8_t* Entering = Src[Span - 1];
    for (; k + V::Bytes <= k1; k += V::Bytes) {
      __builtin_prefetch(Ahead + k);
      const U16 lo = V::Sub16(V::Add16(V::Load16(S + k), V::Widen(Entering + k)), V::Widen(Leaving + k));
      const U16 hi =
          V::Sub16(V::Add16(V::Load16(S + k + Half), V::Widen(Entering + k + Half)), V::Widen(Leaving + k + Half));
      V::Store16(S + k, lo), V::Store16(S + k + Half, hi);
    }
    for (; k < k1; ++k) S[k] = static_cast<uint16_t>(S[k] + Entering[k] - Leaving[k]);
    return;
  }
  for (; k + V::Bytes <= k1; k += V::Bytes) {
    __builtin_prefetch(Ahead + k);
    U16 lo = V::Widen(Src[0] + k), hi = V::Widen(Src[0] + k + Half);
    for (int32_t r = 1; r < Span; ++r)
      lo = V::Add16(lo, V::Widen(Src[r] + k)), hi = V::Add16(hi, V::Widen(Src[r] + k + Half));
    V::Store16(S + k, lo), V::Store16(S + k + Half, hi);
  }
  for (; k < k1; ++k) {
    uint32_t s = 0;
    for (int32_t r = 0; r < Span; ++r) s += Src[r][k];
    S[k] = static_cast<uint16_t>(s);
  }
}

// Out[i] for i in [i0, i1): the rounded mean of S[i], S[i + P], ..., S[i + (Span - 1) P].
template <class V>
void MeanAcross(const uint16_t* S, int32_t P, int32_t Span, const TMeanDivisor& D, uint8_t* Out, int32_t i0,
                int32_t i1) {
  using U16 = typename V::U16;
  constexpr int32_t Half = V::Bytes / 2;
  int32_t Done = i0;
  if (D.Vector) {
    const U16 Bias = V::Set16(D.Bias), Magic = V::Set16(D.Magic);
    const auto Divide = [&](U16 s) { return V::Srl16(V::MulHi16(V::Add16(s, Bias), Magic), D.Shift); };
    if (Span == 3) {
      Done = ForVectors<V>(i0, i1, [&](int32_t i) {
        const uint16_t* s = S + i;
        const U16 lo = V::Add16(V::Add16(V::Load16(s), V::Load16(s + P)), V::Load16(s + 2 * P));
        const U16 hi = V::Add16(V::Add16(V::Load16(s + Half), V::Load16(s + Half + P)), V::Load16(s + Half + 2 * P));
        V::Store(Out + i, V::Narrow(Divide(lo), Divide(hi)));
      });
    } else if (Span == 5) {
      Done = ForVectors<V>(i0, i1, [&](int32_t i) {
        const uint16_t* s = S + i;
        const U16 lo = V::Add16(
            V::Add16(V::Add16(V::Load16(s), V::Load16(s + P)), V::Add16(V::Load16(s + 2 * P), V::Load16(s + 3 * P))),
            V::Load16(s + 4 * P));
        const uint16_t* t = s + Half;
        const U16 hi = V::Add16(
            V::Add16(V::Add16(V::Load16(t), V::Load16(t + P)), V::Add16(V::Load16(t + 2 * P), V::Load16(t + 3 * P))),
            V::Load16(t + 4 * P));
        V::Store(Out + i, V::Narrow(Divide(lo), Divide(hi)));
      });
    } else {
      Done = ForVectors<V>(i0, i1, [&](int32_t i) {
        U16 lo = V::Load16(S + i), hi = V::Load16(S + i + Half);
        for (int32_t k = 1; k < Span; ++k)
          lo = V::Add16(lo, V::Load16(S + i + k * P)), hi = V::Add16(hi, V::Load16(S + i + Half + k * P));
        V::Store(Out + i, V::Narrow(Divide(lo), Divide(hi)));
      });
    }
  }
  for (int32_t i = Done; i < i1; ++i) {
    uint32_t s = 0;
    for (int32_t k = 0; k < Span; ++k) s += S[i + k * P];
    Out[i] = static_cast<uint8_t>((2 * s + D.N) / (2 * D.N));
  }
}

template <class V>
void MeanRow(const uint8_t* const* Src, int32_t Span, const uint8_t* Leaving, uint16_t* S, int32_t InLen, int32_t P,
             const TMeanDivisor& D, uint8_t* Out, const uint8_t* Next) {
  // The sums of a chunk brought up to date, then every output whose sums are all up to date: the
  // chunk's sums are still in the first-level cache when they are added across.
  const int32_t Reach = (Span - 1) * P, OutLen = InLen - Reach;
  int32_t Done = 0;
  for (int32_t k0 = 0; k0 < InLen; k0 += MeanChunk) {
    const int32_t k1 = InLen - k0 < MeanChunk ? InLen : k0 + MeanChunk;
    UpdateSums<V>(Src, Span, Leaving, S, k0, k1, Next ? Next : Src[Span - 1]);
    const int32_t Ready = k1 == InLen ? OutLen : k1 - Reach;
    if (Ready > Done) MeanAcross<V>(S, P, Span, D, Out, Done, Ready), Done = Ready;
  }
}

// ---- split blur ---------------------------------------------------------------------------------------
// (w + x + y + z) >> 2 in bytes: with h1, h2 the halves of w + x and y + z rounded down and c
// set when both sums are odd, the result is (h1 + h2 + c) >> 1; a rounded-up average less one
// where it rounded up and c is clear.

template <class V>
void SplitRow(const uint8_t* a, const uint8_t* b, ptrdiff_t Off, uint8_t* d, int32_t n, const uint8_t* Next) {
  using U8 = typename V::U8;
  const U8 One = V::Set(1);
  const uint8_t* Ahead = (Next ? Next : b) - Off;
  const int32_t Done = ForVectors<V>(0, n, [&](int32_t i) {
    __builtin_prefetch(Ahead + i);
    const U8 w = V::Load(a + i - Off), x = V::Load(a + i + Off), y = V::Load(b + i - Off), z = V::Load(b + i + Off);
    const U8 Odd1 = V::And(V::Xor(w, x), One), Odd2 = V::And(V::Xor(y, z), One);
    const U8 h1 = V::Sub(V::Avg(w, x), Odd1), h2 = V::Sub(V::Avg(y, z), Odd2);
    const U8 Up = V::AndNot(V::And(Odd1, Odd2), V::And(V::Xor(h1, h2), One));
    V::Store(d + i, V::Sub(V::Avg(h1, h2), Up));
  });
  for (int32_t i = Done; i < n; ++i)
    d[i] = static_cast<uint8_t>((a[i - Off] + a[i + Off] + b[i - Off] + b[i + Off]) >> 2);
}

template <class V>
constexpr TRowKernels KernelsOf() {
  return TRowKernels{&Median3Row<V>, &Median5Row<V>, &MeanRow<V>, &SplitRow<V>, nullptr};
}

}  // namespace detail::rows
