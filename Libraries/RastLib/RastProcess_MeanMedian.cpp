// The window statistics of the raster processor: mean, median, minimum and maximum of each
// channel over a (2 radius + 1)^2 window, from one image into another.
//
// Every path gives what sliding per-channel window histograms give: the mean rounded (the window
// count is odd, so there are no halves), the median the value where the running count first
// reaches half the window (count div 2), and never 0. The small windows run over byte vectors:
// column sorts shared by neighbouring windows for the 3 x 3 and 5 x 5 medians (the 3 x 3 and the
// mean in RastProcess_Rows.h; a pruned merge network for the 5 x 5, unrolled at compile time),
// column sums that follow the window down for the mean, and separable minimum and maximum.
// Larger windows slide two-level histograms.
#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Kernel.h"
#include "RastLib/RastProcess_Rows.h"
#include "RastLib/RastProcess_Simd.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

using namespace detail;

namespace {

// Largest radius whose window sum of one channel fits 16 bits: 15 x 15 x 255 = 57,375.
constexpr int32_t MaxSum16Radius = 7;

// The output rows and columns: radius+1 .. size-radius-1, cut by the active rectangle.
struct TOutRange {
  int32_t X0, X1, Y0, Y1;
  bool Empty() const { return X0 > X1 || Y0 > Y1; }
};

TOutRange OutRange(int32_t W, int32_t H, int32_t Rad, const TRect* pActive) {
  TOutRange o{Rad + 1, W - Rad - 1, Rad + 1, H - Rad - 1};
  if (pActive) {
    const TPixelRange a = ActiveRange(pActive, W, H);
    o.X0 = std::max(o.X0, a.Left), o.X1 = std::min(o.X1, a.Right);
    o.Y0 = std::max(o.Y0, a.Top), o.Y1 = std::min(o.Y1, a.Bottom);
  }
  return o;
}

// ---- separable minimum, maximum and mean ------------------------------------------------------

template <bool IsMax>
void ExtremeRows(const uint8_t* const* Src, int32_t Count, uint8_t* V, int32_t n) {
  std::memcpy(V, Src[0], static_cast<size_t>(n));
  for (int32_t k = 1; k < Count; ++k) {
    const uint8_t* s = Src[k];
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const TU8x16 a = LoadU8(V + i), b = LoadU8(s + i);
      StoreU8(V + i, IsMax ? VMax(a, b) : VMin(a, b));
    }
    for (; i < n; ++i) V[i] = IsMax ? std::max(V[i], s[i]) : std::min(V[i], s[i]);
  }
}

template <bool IsMax>
void ExtremeAcross(const uint8_t* V, int32_t P, int32_t Span, uint8_t* Out, int32_t n) {
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    TU8x16 m = LoadU8(V + i);
    for (int32_t k = 1; k < Span; ++k) m = IsMax ? VMax(m, LoadU8(V + i + k * P)) : VMin(m, LoadU8(V + i + k * P));
    StoreU8(Out + i, m);
  }
  for (; i < n; ++i) {
    uint8_t m = V[i];
    for (int32_t k = 1; k < Span; ++k) m = IsMax ? std::max(m, V[i + k * P]) : std::min(m, V[i + k * P]);
    Out[i] = m;
  }
}

// ---- sliding histograms -----------------------------------------------------------------------

// A window histogram of one channel with a 16-bin coarse level, so the median is two short walks.
struct THist2 {
  std::array<uint32_t, 256> Fine{};
  std::array<uint32_t, 16> Coarse{};
  uint64_t Sum = 0;
  void Add(uint8_t v) { ++Fine[v], ++Coarse[v >> 4], Sum += v; }
  void Sub(uint8_t v) { --Fine[v], --Coarse[v >> 4], Sum -= v; }
  // The smallest value whose running count reaches k (k >= 1).
  uint8_t Rank(uint32_t k) const {
    uint32_t c = 0;
    int32_t b = 0;
    while (c + Coarse[static_cast<size_t>(b)] < k) c += Coarse[static_cast<size_t>(b++)];
    int32_t v = b << 4;
    while (c + Fine[static_cast<size_t>(v)] < k) c += Fine[static_cast<size_t>(v++)];
    return static_cast<uint8_t>(v);
  }
  uint8_t Min() const { return Rank(1); }
};

// Histogram path for any radius: the window slides along each row, alternately left to right and
// right to left, a column leaving and one entering per step.
void HistogramPass(const std::vector<const uint8_t*>& In, const std::vector<uint8_t*>& Out, int32_t P,
                   int32_t Rad, const TOutRange& o, TMeanMedianMode aMode) {
  const uint32_t N = static_cast<uint32_t>((2 * Rad + 1) * (2 * Rad + 1));
  std::array<THist2, 3> Hist;
  auto Column = [&](int32_t x, int32_t y, bool Add) {
    for (int32_t j = y - Rad; j <= y + Rad; ++j) {
      const uint8_t* p = In[static_cast<size_t>(j)] + static_cast<ptrdiff_t>(x) * P;
      for (size_t c = 0; c < 3; ++c) Add ? Hist[c].Add(p[c]) : Hist[c].Sub(p[c]);
    }
  };
  auto FirstWindow = [&](int32_t y) {
    for (int32_t x = o.X0 - Rad; x <= o.X0 + Rad; ++x) Column(x, y, true);
  };
  auto Emit = [&](int32_t x, int32_t y) {
    uint8_t* q = Out[static_cast<size_t>(y)] + static_cast<ptrdiff_t>(x) * P;
    for (size_t c = 0; c < 3; ++c) {
      const THist2& h = Hist[c];
      switch (aMode) {
        case mmMean: q[c] = static_cast<uint8_t>((2 * h.Sum + N) / (2 * N)); break;
        case mmMedian: q[c] = std::max<uint8_t>(h.Rank(N / 2), 1); break;
        case mmMin: q[c] = h.Min(); break;
        case mmMax: q[c] = h.Rank(N); break;
      }
    }
  };
  // The first window of the first row is built whole; every later one by a column or a row step.
  for (auto& h : Hist) h = THist2{};
  FirstWindow(o.Y0);
  int32_t x = o.X0;
  for (int32_t y = o.Y0; y <= o.Y1; ++y) {
    const bool Forward = ((y - o.Y0) & 1) == 0;
    if (y > o.Y0) {
      // One row down at the same column.
      for (int32_t i = x - Rad; i <= x + Rad; ++i) {
        const uint8_t* a = In[static_cast<size_t>(y - Rad - 1)] + static_cast<ptrdiff_t>(i) * P;
        const uint8_t* b = In[static_cast<size_t>(y + Rad)] + static_cast<ptrdiff_t>(i) * P;
        for (size_t c = 0; c < 3; ++c) Hist[c].Sub(a[c]), Hist[c].Add(b[c]);
      }
    }
    Emit(x, y);
    if (Forward)
      for (; x < o.X1;) {
        Column(x - Rad, y, false);
        ++x;
        Column(x + Rad, y, true);
        Emit(x, y);
      }
    else
      for (; x > o.X0;) {
        Column(x + Rad, y, false);
        --x;
        Column(x - Rad, y, true);
        Emit(x, y);
      }
  }
}

template <class TPixel>
bool MeanMedianRows(const std::vector<TPixel*>& aRows, std::vector<TPixel*>& nRows, int32_t W, int32_t H,
                    TMeanMedianMode aMode, int32_t aRadius, const TRect* pActive) {
  if (aMode > mmMax) return false;
  if (!RowsUsable(aRows, W, H) || !RowsUsable(nRows, W, H)) return false;
  int32_t Rad = aRadius;
  if (2 * static_cast<int64_t>(Rad) >= W || 2 * static_cast<int64_t>(Rad) >= H) Rad = std::min(W, H) / 2;
  if (Rad <= 0) return false;
  const TOutRange o = OutRange(W, H, Rad, pActive);
  if (o.Empty()) return true;
  constexpr int32_t P = static_cast<int32_t>(sizeof(TPixel));
  std::vector<const uint8_t*> In(static_cast<size_t>(H));
  std::vector<uint8_t*> Out(static_cast<size_t>(H));
  for (size_t i = 0; i < In.size(); ++i) {
    In[i] = reinterpret_cast<const uint8_t*>(aRows[i]);
    Out[i] = reinterpret_cast<uint8_t*>(nRows[i]);
  }
  const bool Fast = (aMode == mmMedian && Rad <= 2) || aMode == mmMin || aMode == mmMax ||
                    (aMode == mmMean && Rad <= MaxSum16Radius);
  if (!Fast) {
    if constexpr (P == 3) {
      HistogramPass(In, Out, P, Rad, o, aMode);
    } else {
      // The target's fourth bytes stay: the pass writes a scratch image of three-byte pixels.
      const int32_t OutW = o.X1 - o.X0 + 1;
      std::vector<uint8_t> Tmp(static_cast<size_t>(W) * 3 * static_cast<size_t>(H));
      std::vector<const uint8_t*> In3(static_cast<size_t>(H));
      std::vector<uint8_t*> Out3(static_cast<size_t>(H));
      for (int32_t y = 0; y < H; ++y) {
        uint8_t* t = Tmp.data() + static_cast<size_t>(y) * static_cast<size_t>(W) * 3;
        for (int32_t x = 0; x < W; ++x) std::memcpy(t + 3 * x, In[static_cast<size_t>(y)] + 4 * x, 3);
        In3[static_cast<size_t>(y)] = t;
        Out3[static_cast<size_t>(y)] = t;
      }
      std::vector<uint8_t> Res(static_cast<size_t>(W) * 3 * static_cast<size_t>(H));
      for (int32_t y = 0; y < H; ++y) Out3[static_cast<size_t>(y)] = Res.data() + static_cast<size_t>(y) * W * 3;
      HistogramPass(In3, Out3, 3, Rad, o, aMode);
      for (int32_t y = o.Y0; y <= o.Y1; ++y)
        for (int32_t x = o.X0; x < o.X0 + OutW; ++x)
          std::memcpy(Out[static_cast<size_t>(y)] + 4 * x, Out3[static_cast<size_t>(y)] + 3 * x, 3);
    }
    return true;
  }
  // Byte-vector paths. A row of results covers pixels X0..X1; its windows read X0-Rad..X1+Rad.
  const int32_t Span = 2 * Rad + 1;
  const int32_t InLen = (o.X1 - o.X0 + 1 + 2 * Rad) * P, OutLen = (o.X1 - o.X0 + 1) * P;
  std::vector<uint8_t> A(std::max({static_cast<size_t>(InLen) + 16, Median3WorkBytes, Median5WorkBytes})),
      Res(static_cast<size_t>(OutLen) + 16);
  std::vector<uint16_t> S(aMode == mmMean ? static_cast<size_t>(InLen) + 16 : 0);
  std::vector<const uint8_t*> Src(static_cast<size_t>(Span));
  const TRowKernels& Rows = RowKernels();
  const bool Stream = P == 3 && int64_t(OutLen) * (o.Y1 - o.Y0 + 1) >= StreamOutBytes;
  const TMeanDivisor Divisor = aMode == mmMean ? MeanDivisorOf(static_cast<uint32_t>(Span * Span)) : TMeanDivisor{};
  for (int32_t y = o.Y0; y <= o.Y1; ++y) {
    for (int32_t k = 0; k < Span; ++k)
      Src[static_cast<size_t>(k)] = In[static_cast<size_t>(y - Rad + k)] + static_cast<ptrdiff_t>(o.X0 - Rad) * P;
    // The row the next output row reads first, fetched while this one is worked on.
    const uint8_t* Next =
        y < o.Y1 ? In[static_cast<size_t>(y + Rad + 1)] + static_cast<ptrdiff_t>(o.X0 - Rad) * P : nullptr;
    switch (aMode) {
      case mmMedian:
        if (Rad == 1) {
          Rows.Median3(Src[0], Src[1], Src[2], P, Res.data(), OutLen, A.data(), Next);
        } else {
          Rows.Median5(Src.data(), P, Res.data(), OutLen, A.data(), Next);
        }
        break;
      case mmMin:
        ExtremeRows<false>(Src.data(), Span, A.data(), InLen);
        ExtremeAcross<false>(A.data(), P, Span, Res.data(), OutLen);
        break;
      case mmMax:
        ExtremeRows<true>(Src.data(), Span, A.data(), InLen);
        ExtremeAcross<true>(A.data(), P, Span, Res.data(), OutLen);
        break;
      case mmMean:
        // The column sums follow the window down: the row above it leaves, the one below enters.
        Rows.Mean(Src.data(), Span,
                  y == o.Y0 ? nullptr : In[static_cast<size_t>(y - Rad - 1)] + static_cast<ptrdiff_t>(o.X0 - Rad) * P,
                  S.data(), InLen, P, Divisor, Res.data(), Next);
        break;
    }
    uint8_t* Dst = Out[static_cast<size_t>(y)] + static_cast<ptrdiff_t>(o.X0) * P;
    if constexpr (P == 4) {
      for (int32_t i = 0; i < OutLen; i += 4) std::memcpy(Dst + i, Res.data() + i, 3);
    } else if (Stream) {
      StreamCopy(Dst, Res.data(), static_cast<size_t>(OutLen));
    } else {
      std::memcpy(Dst, Res.data(), static_cast<size_t>(OutLen));
    }
  }
  if (Stream) StreamFence();
  return true;
}

}  // namespace

LongBool TRastProcessor::MeanMedian_Scanline24(const TPConstBGR24sArray& aScanLines, TPConstBGR24sArray& nScanLines,
                                               int32_t ImageWidth, int32_t ImageHeight, TMeanMedianMode aMode,
                                               int32_t aRadius) {
  return MeanMedianRows(aScanLines, nScanLines, ImageWidth, ImageHeight, aMode, aRadius, FPActImageProcessMinMax);
}
LongBool TRastProcessor::MeanMedian_Scanline32(const TPConstBGR32sArray& aScanLines, TPConstBGR32sArray& nScanLines,
                                               int32_t ImageWidth, int32_t ImageHeight, TMeanMedianMode aMode,
                                               int32_t aRadius) {
  return MeanMedianRows(aScanLines, nScanLines, ImageWidth, ImageHeight, aMode, aRadius, FPActImageProcessMinMax);
}

LongBool TRastProcessor::MeanMedian_TBitmap(TBitmap* aBmp, TBitmap* nBmp, TMeanMedianMode aMode, int32_t aRadius,
                                            const TRect* pPrcMinMax) {
  if (!aBmp || !nBmp || aBmp->Empty() || nBmp->Empty()) return false;
  if (aBmp->Width() != nBmp->Width() || aBmp->Height() != nBmp->Height() ||
      aBmp->PixelFormat() != nBmp->PixelFormat())
    return false;
  struct TCallScope {
    TRastProcessor& P;
    ~TCallScope() { P.FPActImageProcessMinMax = nullptr; }
  } Scope{*this};
  FPActImageProcessMinMax = pPrcMinMax;
  switch (aBmp->PixelFormat()) {
    case pf8bit: return MeanMedian_TBitmap8(aBmp, nBmp, aMode, aRadius);
    case pf24bit: return MeanMedian_TBitmap24(aBmp, nBmp, aMode, aRadius);
    case pf32bit: return MeanMedian_TBitmap32(aBmp, nBmp, aMode, aRadius);
    default: return false;
  }
}
LongBool TRastProcessor::MeanMedian_TBitmap8(TBitmap*, TBitmap*, TMeanMedianMode, int32_t) { return false; }
LongBool TRastProcessor::MeanMedian_TBitmap24(TBitmap* aBmp, TBitmap* nBmp, TMeanMedianMode aMode, int32_t aRadius) {
  if (!aBmp || !nBmp || aBmp == nBmp || aBmp->PixelFormat() != pf24bit || nBmp->PixelFormat() != pf24bit) return false;
  TPConstBGR24sArray a, n;
  if (!RowsOfBoth(aBmp, nBmp, a, n)) return false;
  if (aBmp->Width() != nBmp->Width() || aBmp->Height() != nBmp->Height()) return false;
  return MeanMedian_Scanline24(a, n, aBmp->Width(), aBmp->Height(), aMode, aRadius);
}
LongBool TRastProcessor::MeanMedian_TBitmap32(TBitmap* aBmp, TBitmap* nBmp, TMeanMedianMode aMode, int32_t aRadius) {
  if (!aBmp || !nBmp || aBmp == nBmp || aBmp->PixelFormat() != pf32bit || nBmp->PixelFormat() != pf32bit) return false;
  TPConstBGR32sArray a, n;
  if (!RowsOfBoth(aBmp, nBmp, a, n)) return false;
  if (aBmp->Width() != nBmp->Width() || aBmp->Height() != nBmp->Height()) return false;
  return MeanMedian_Scanline32(a, n, aBmp->Width(), aBmp->Height(), aMode, aRadius);
}
