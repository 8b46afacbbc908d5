// The pixel loops of the raster processor, shared by its source files and by nothing else. Every
// point operation is a small function on one pixel's blue, green and red; these loops run it over
// the rows of the active rectangle, or over the entries of a colour table, without looking at what
// it does. Pixels of 24 and 32 bits and colour-table entries all start with blue, green, red, so
// one operation serves them all; a 32-bit pixel's fourth byte is left to the operation.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastProcess_Rows.h"
#include "RastLib/RastTypeDefine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace detail {

inline uint8_t& Blue(TBGR24& p) { return p.B; }
inline uint8_t& Green(TBGR24& p) { return p.G; }
inline uint8_t& Red(TBGR24& p) { return p.R; }
inline uint8_t& Blue(TBGR32& p) { return p.rgbBlue; }
inline uint8_t& Green(TBGR32& p) { return p.rgbGreen; }
inline uint8_t& Red(TBGR32& p) { return p.rgbRed; }

inline uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The largest and the smallest of three channels.
inline uint8_t Max3(uint8_t a, uint8_t b, uint8_t c) { return std::max(a, std::max(b, c)); }
inline uint8_t Min3(uint8_t a, uint8_t b, uint8_t c) { return std::min(a, std::min(b, c)); }

// (R + G + B) div 3, the entry of RastGrayTable, computed: a multiply by 2^17 / 3 rounded up is
// exact for every sum up to 765, and it spares the pixel loops the table's cache misses.
inline uint8_t MeanGray(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<uint8_t>(((uint32_t(R) + G + B) * 43691u) >> 17);
}

// The gray of a colour: the channel mean, or V of HSV (the largest channel).
inline uint8_t GrayOf(uint8_t R, uint8_t G, uint8_t B, TGrayScaleMethod aMethod) {
  return aMethod == gsHSV ? Max3(R, G, B) : MeanGray(R, G, B);
}

// Row arrays over the two bitmaps of a two-image operation, in the pixel size the arrays name;
// false when either cannot be built.
inline bool RowsOf(TBitmap* Bmp, TPConstRGB8sArray& Rows) {
  return !!RastManager->CreateRGB8Scanlines_TBitmap(Bmp, Rows);
}
inline bool RowsOf(TBitmap* Bmp, TPConstBGR24sArray& Rows) {
  return !!RastManager->CreateBGR24Scanlines_TBitmap(Bmp, Rows);
}
inline bool RowsOf(TBitmap* Bmp, TPConstBGR32sArray& Rows) {
  return !!RastManager->CreateBGR32Scanlines_TBitmap(Bmp, Rows);
}
template <class TRows>
bool RowsOfBoth(TBitmap* A, TBitmap* B, TRows& RowsA, TRows& RowsB) {
  return RowsOf(A, RowsA) && RowsOf(B, RowsB);
}

// The pixels a row member processes: the active rectangle clamped into the image, inclusive.
struct TPixelRange {
  int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;
};

// Whether a row member may run on these rows: present, at least ImageHeight of them, and rows no
// wider than the widest row.
template <class PRow>
bool RowsUsable(const std::vector<PRow>& aScanLines, int32_t ImageWidth, int32_t ImageHeight) {
  return !aScanLines.empty() && ImageWidth <= MaxRowPixels && ImageHeight >= 0 &&
         aScanLines.size() >= static_cast<size_t>(ImageHeight);
}

// The active rectangle clamped into a Width x Height image (the whole image when absent). An
// empty image or a rectangle whose bottom lies above its top gives a range without rows.
inline TPixelRange ActiveRange(const TRect* pActive, int32_t Width, int32_t Height) {
  TPixelRange r;
  if (Width < 1 || Height < 1) return r;
  if (!pActive) return {0, 0, Width - 1, Height - 1};
  r.Left = std::clamp(pActive->Left, 0, Width - 1);
  r.Right = std::clamp(pActive->Right, 0, Width - 1);
  r.Top = std::clamp(pActive->Top, 0, Height - 1);
  r.Bottom = std::clamp(pActive->Bottom, 0, Height - 1);
  return r;
}

// Runs Op(pixel) over every pixel of the range, rows top to bottom, pixels left to right.
template <class TPixel, class OpFn>
void ForEachPixel(const std::vector<TPixel*>& aScanLines, const TPixelRange& r, OpFn&& Op) {
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    TPixel* Row = aScanLines[static_cast<size_t>(y)];
    for (int32_t x = r.Left; x <= r.Right; ++x) Op(Row[x]);
  }
}

// The checks of a row member, then Op over the active rectangle.
template <class TPixel, class OpFn>
bool RunRows(const std::vector<TPixel*>& aScanLines, int32_t ImageWidth, int32_t ImageHeight, const TRect* pActive,
             OpFn&& Op) {
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  ForEachPixel(aScanLines, ActiveRange(pActive, ImageWidth, ImageHeight), Op);
  return true;
}

// Runs RowOp(first pixel, pixel count) over each row of the range: for the few operations that
// are plain arithmetic on the row's bytes, which the compiler can turn into vector code.
template <class TPixel, class RowFn>
bool RunRowSpans(const std::vector<TPixel*>& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                 const TRect* pActive, RowFn&& RowOp) {
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  const TPixelRange r = ActiveRange(pActive, ImageWidth, ImageHeight);
  if (r.Right < r.Left) return true;
  for (int32_t y = r.Top; y <= r.Bottom; ++y) RowOp(aScanLines[static_cast<size_t>(y)] + r.Left, r.Right - r.Left + 1);
  return true;
}

// Colour-table black and white: all four bytes 0, all four bytes 255.
inline constexpr TBGR32 TableBlack{0, 0, 0, 0};
inline constexpr TBGR32 TableWhite{255, 255, 255, 255};

// Sets a pixel's three colour channels, leaving a 32-bit pixel's fourth byte.
template <class TPixel>
void SetBGR(TPixel& p, uint8_t B, uint8_t G, uint8_t R) {
  Blue(p) = B, Green(p) = G, Red(p) = R;
}

// Adds to each byte of Count pixels of Bpp bytes the amount of its place in the pixel (blue,
// green, red, and 0 for a fourth byte), held within 0..255; each amount lies within -255..255.
// The amounts repeat every 48 bytes (a multiple of 3 and of 4), so the block loop has a fixed
// pattern and no division; with SSE2 each block is three saturating adds and three saturating
// subtracts (an amount is either one or the other), else plain arithmetic the compiler may
// vectorise. The bytes after the last whole block take the plain path.
template <int Bpp>
void AddToRowBytes(uint8_t* p, int32_t Count, int32_t dB, int32_t dG, int32_t dR) {
  constexpr size_t Block = 48;
  const int32_t d[4] = {dB, dG, dR, 0};
  const size_t Bytes = static_cast<size_t>(Count) * Bpp;
  size_t i = 0;
#if defined(__SSE2__)
  alignas(16) uint8_t Up[Block], Down[Block];
  for (size_t j = 0; j < Block; ++j) {
    const int32_t a = d[j % Bpp];
    Up[j] = static_cast<uint8_t>(a > 0 ? a : 0);
    Down[j] = static_cast<uint8_t>(a < 0 ? -a : 0);
  }
  const __m128i U0 = _mm_load_si128(reinterpret_cast<const __m128i*>(Up));
  const __m128i U1 = _mm_load_si128(reinterpret_cast<const __m128i*>(Up + 16));
  const __m128i U2 = _mm_load_si128(reinterpret_cast<const __m128i*>(Up + 32));
  const __m128i D0 = _mm_load_si128(reinterpret_cast<const __m128i*>(Down));
  const __m128i D1 = _mm_load_si128(reinterpret_cast<const __m128i*>(Down + 16));
  const __m128i D2 = _mm_load_si128(reinterpret_cast<const __m128i*>(Down + 32));
  for (; i + Block <= Bytes; i += Block) {
    __m128i* q = reinterpret_cast<__m128i*>(p + i);
    const __m128i x0 = _mm_loadu_si128(q), x1 = _mm_loadu_si128(q + 1), x2 = _mm_loadu_si128(q + 2);
    _mm_storeu_si128(q, _mm_subs_epu8(_mm_adds_epu8(x0, U0), D0));
    _mm_storeu_si128(q + 1, _mm_subs_epu8(_mm_adds_epu8(x1, U1), D1));
    _mm_storeu_si128(q + 2, _mm_subs_epu8(_mm_adds_epu8(x2, U2), D2));
  }
#else
  int16_t D[Block];
  for (size_t j = 0; j < Block; ++j) D[j] = static_cast<int16_t>(d[j % Bpp]);
  for (; i + Block <= Bytes; i += Block)
    for (size_t j = 0; j < Block; ++j) {
      const int32_t v = p[i + j] + D[j];
      p[i + j] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
#endif
  for (size_t j = 0; i < Bytes; ++i, ++j) p[i] = ClampByte(p[i] + d[j % Bpp]);
}

// The per-pixel gray scale: the three colour channels set to the gray of the colour.
struct TGrayScaleOp {
  TGrayScaleMethod Method;
  template <class TPixel>
  void operator()(TPixel& p) const {
    const uint8_t g = GrayOf(Red(p), Green(p), Blue(p), Method);
    SetBGR(p, g, g, g);
  }
};

// The per-pixel two-level threshold: white where the channel mean reaches Value, else black.
struct TDichotomyOp {
  uint8_t Value;
  // (R + G + B) div 3 >= Value exactly when R + G + B >= 3 * Value.
  bool IsWhite(uint8_t R, uint8_t G, uint8_t B) const { return uint32_t(R) + G + B >= 3u * Value; }
  template <class TPixel>
  void operator()(TPixel& p) const {
    const uint8_t v = IsWhite(Red(p), Green(p), Blue(p)) ? 255 : 0;
    SetBGR(p, v, v, v);
  }
  void Entry(TBGR32& q) const { q = IsWhite(q.rgbRed, q.rgbGreen, q.rgbBlue) ? TableWhite : TableBlack; }
};

#if defined(__SSE2__)
// The vector path of the gray scale and the threshold: a row byte widened to a 16-bit lane.
namespace simd {

// How three channels make one value (their sum, or their largest) and what that value becomes
// (a byte value in each lane).
struct TSum {
  __m128i operator()(__m128i a, __m128i b) const { return _mm_add_epi16(a, b); }
};
struct TMax {
  __m128i operator()(__m128i a, __m128i b) const { return _mm_max_epi16(a, b); }
};
struct TKeep {
  __m128i operator()(__m128i v) const { return v; }
};
// Sum div 3 as (Sum * 43691) >> 17: the high half of the 16-bit product, halved.
struct TThird {
  __m128i operator()(__m128i v) const {
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<int16_t>(43691 - 65536))), 1);
  }
};
// 255 where Sum >= 3 * Value, else 0; sums and 3 * Value - 1 fit a signed 16-bit lane.
struct TAtLeast {
  __m128i Limit;
  explicit TAtLeast(uint8_t Value) : Limit(_mm_set1_epi16(static_cast<int16_t>(3 * Value - 1))) {}
  __m128i operator()(__m128i v) const { return _mm_and_si128(_mm_cmpgt_epi16(v, Limit), _mm_set1_epi16(255)); }
};

// Sets the three colour bytes of pixels of a row (Bpp 3 or 4) to Map of Combine of its three
// colour bytes, 48 or 16 bytes at a time, leaving a fourth byte; returns how many pixels from
// the first on it did.
template <int Bpp, class CombineFn, class MapFn>
int32_t SpreadRow(uint8_t* p, int32_t Count, CombineFn Combine, MapFn Map) {
  const __m128i Zero = _mm_setzero_si128();
  if constexpr (Bpp == 3) {
    // Each byte takes the value of its own pixel, formed from that pixel's three bytes wherever
    // the byte falls in it: vectors one and two bytes either side bring them into its lane, masks
    // pick them by the byte's place in its pixel. A block of sixteen pixels is loaded whole before
    // it is stored, and reads nothing outside itself: at its two ends the shifted vectors are the
    // end vector shifted, its lanes that would come from outside never picked. (Loads across the
    // previous block's stores would also stall the store forwarding.)
    __m128i Place0[3], Place1[3], Place01[3];
    for (int k = 0; k < 3; ++k) {
      alignas(16) uint8_t m0[16], m1[16];
      for (int i = 0; i < 16; ++i) {
        m0[i] = (16 * k + i) % 3 == 0 ? 255 : 0;
        m1[i] = (16 * k + i) % 3 == 1 ? 255 : 0;
      }
      Place0[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(m0));
      Place1[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(m1));
      Place01[k] = _mm_or_si128(Place0[k], Place1[k]);
    }
    // By place 0, 1, 2 the other two bytes of a lane's pixel are in (L1, L2), (Lm1, L1), (Lm2, Lm1).
    const auto Vector = [&](int k, __m128i Lm2, __m128i Lm1, __m128i L0, __m128i L1, __m128i L2) {
      const __m128i b = _mm_or_si128(_mm_and_si128(Place0[k], L1), _mm_andnot_si128(Place0[k], Lm1));
      const __m128i c = _mm_or_si128(_mm_or_si128(_mm_and_si128(Place0[k], L2), _mm_and_si128(Place1[k], L1)),
                                     _mm_andnot_si128(Place01[k], Lm2));
      const __m128i Lo = Map(Combine(Combine(_mm_unpacklo_epi8(L0, Zero), _mm_unpacklo_epi8(b, Zero)),
                                     _mm_unpacklo_epi8(c, Zero)));
      const __m128i Hi = Map(Combine(Combine(_mm_unpackhi_epi8(L0, Zero), _mm_unpackhi_epi8(b, Zero)),
                                     _mm_unpackhi_epi8(c, Zero)));
      return _mm_packus_epi16(Lo, Hi);
    };
    const int32_t Blocks = Count / 16;
    uint8_t* q = p;
    for (int32_t n = 0; n < Blocks; ++n, q += 48) {
      const auto Load = [q](int o) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + o)); };
      const __m128i x0 = Load(0), x1 = Load(16), x2 = Load(32);
      const __m128i r0 = Vector(0, _mm_slli_si128(x0, 2), _mm_slli_si128(x0, 1), x0, Load(1), Load(2));
      const __m128i r1 = Vector(1, Load(14), Load(15), x1, Load(17), Load(18));
      const __m128i r2 = Vector(2, Load(30), Load(31), x2, _mm_srli_si128(x2, 1), _mm_srli_si128(x2, 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), r0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), r1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 32), r2);
    }
    return 16 * Blocks;
  } else {
    static_assert(Bpp == 4);
    // Four pixels, two to a vector of eight bytes: the value forms in lanes 0 and 4, spreads to
    // 1, 2 and 5, 6; lanes 3 and 7 keep the fourth bytes.
    const __m128i Start = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i Fourth = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const int32_t Pixels = Count / 4 * 4;
    const auto Half = [&](__m128i w) {
      const __m128i v = _mm_and_si128(Map(Combine(Combine(w, _mm_srli_si128(w, 2)), _mm_srli_si128(w, 4))), Start);
      return _mm_or_si128(_mm_or_si128(v, _mm_and_si128(w, Fourth)),
                          _mm_or_si128(_mm_slli_si128(v, 2), _mm_slli_si128(v, 4)));
    };
    for (int32_t n = 0; n < Pixels; n += 4, p += 16) {
      __m128i* q = reinterpret_cast<__m128i*>(p);
      const __m128i x = _mm_loadu_si128(q);
      _mm_storeu_si128(q, _mm_packus_epi16(Half(_mm_unpacklo_epi8(x, Zero)), Half(_mm_unpackhi_epi8(x, Zero))));
    }
    return Pixels;
  }
}

}  // namespace simd
#endif

// The bytes of a row pixel.
template <class TPixel>
constexpr int BytesOf() {
  return sizeof(TPixel) == 3 ? 3 : 4;
}

// The pixels of a 24-bit row that the processor's shuffling loop did, from the first on (none
// where it has no such loop).
template <class TPixel>
int32_t SpreadShuffled(TPixel* p, int32_t Count, detail::TSpreadKind Kind, int16_t Limit) {
  if constexpr (BytesOf<TPixel>() == 3) {
    if (const auto Spread24 = detail::RowKernels().Spread24)
      return Spread24(reinterpret_cast<uint8_t*>(p), Count, Kind, Limit);
  }
  return 0;
}

// The gray scale of a row: the same pixels as TGrayScaleOp gives, vectorised with byte shuffles
// where the processor has them and with SSE2 over the rest.
template <class TPixel>
void GrayScaleRow(TPixel* p, int32_t Count, TGrayScaleMethod aMethod) {
  int32_t Done = SpreadShuffled(p, Count, aMethod == gsHSV ? detail::skMax : detail::skMean, 0);
#if defined(__SSE2__)
  auto* Bytes = reinterpret_cast<uint8_t*>(p + Done);
  Done += aMethod == gsHSV ? simd::SpreadRow<BytesOf<TPixel>()>(Bytes, Count - Done, simd::TMax{}, simd::TKeep{})
                           : simd::SpreadRow<BytesOf<TPixel>()>(Bytes, Count - Done, simd::TSum{}, simd::TThird{});
#endif
  const TGrayScaleOp Op{aMethod};
  for (int32_t x = Done; x < Count; ++x) Op(p[x]);
}

// The two-level threshold of a row: the same pixels as TDichotomyOp gives, vectorised as the gray
// scale is.
template <class TPixel>
void DichotomyRow(TPixel* p, int32_t Count, uint8_t aValue) {
  // White where the sum exceeds 3 * Value - 1 (which fits a signed 16-bit lane).
  int32_t Done = SpreadShuffled(p, Count, detail::skAbove, static_cast<int16_t>(3 * aValue - 1));
#if defined(__SSE2__)
  Done += simd::SpreadRow<BytesOf<TPixel>()>(reinterpret_cast<uint8_t*>(p + Done), Count - Done, simd::TSum{},
                                             simd::TAtLeast(aValue));
#endif
  const TDichotomyOp Op{aValue};
  for (int32_t x = Done; x < Count; ++x) Op(p[x]);
}

// Three channel tables; an operation that maps each channel on its own is one of these.
struct TChannelTables {
  uint8_t R[256], G[256], B[256];
  // All three tables the identity.
  void SetIdentity() {
    for (int i = 0; i < 256; ++i) R[i] = G[i] = B[i] = static_cast<uint8_t>(i);
  }
  template <class TPixel>
  void operator()(TPixel& p) const {
    Blue(p) = B[Blue(p)];
    Green(p) = G[Green(p)];
    Red(p) = R[Red(p)];
  }
};

// Runs Op over the 256 entries of a colour table.
template <class OpFn>
void ForEachEntry(TColorTable& aColorTable, OpFn&& Op) {
  for (TBGR32& q : aColorTable) Op(q);
}

// The level table of a channel from the X of the polyline fitted to its histogram: walking the
// vertices with p the previous one's value (from 0) and e = Round(X), values p..e go to p below
// (p + e) div 2 and to e from there; a walk ending below 255 is closed the same way with e = 255.
// False, Table untouched, for no vertex or a vertex off 0..255.
bool ReduceLevelTable(const TDynFPoints& Vertices, uint8_t* Table);

}  // namespace detail
