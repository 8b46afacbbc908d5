// The row loops of the raster processor's busiest window operations (the 3 x 3 and 5 x 5 medians,
// the window mean and the split blur) and of its 24-bit gray scale and threshold, built twice:
// with SSE2 (RastProcess_Rows.cpp) and with AVX2 (RastProcess_RowsAvx2.cpp, run only where the
// processor has it). Both give the same bytes as the plain per-byte loops; RowKernels() picks one
// by ProcessRowLevel (RastProcess.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace detail {

// Output bytes the 3 x 3 median sorts columns for at a time, and the work area that takes
// (three levels of sorted columns with a pixel's two neighbours either side, and slack).
inline constexpr int32_t Median3Chunk = 2048;
inline constexpr size_t Median3WorkBytes = 3 * (Median3Chunk + 64);

// The same for the 5 x 5 median (five levels).
inline constexpr int32_t Median5Chunk = 1024;
inline constexpr size_t Median5WorkBytes = 5 * (Median5Chunk + 64);

// Output bytes a window-mean row brings its column sums up to date for at a time.
inline constexpr int32_t MeanChunk = 2048;

// The rounded window mean (2 Sum + N) div 2N, which equals (Sum + Bias) div N with Bias =
// (N - 1) / 2 (N odd), as ((Sum + Bias) * Magic) >> (16 + Shift) in 16-bit lanes; Vector is false
// when no 16-bit Magic is exact for every sum of the window, and the sums then go byte by byte.
struct TMeanDivisor {
  uint32_t N = 1;
  uint16_t Bias = 0, Magic = 0;
  int32_t Shift = 0;
  bool Vector = false;
};
TMeanDivisor MeanDivisorOf(uint32_t N);

// What a pixel's three colour bytes become in Spread24: their mean (sum div 3), their largest,
// or 255 where their sum exceeds a limit and 0 elsewhere.
enum TSpreadKind : int32_t { skMean, skMax, skAbove };

struct TRowKernels {
  // Each loop takes Next, the row the following call reads first (or nothing), and asks for it
  // a line at a time while it works: the processor's own prefetch stops at every page boundary.
  //
  // Out[i], i < n: the 3 x 3 window's rank-3 value (the median as the window histogram gives
  // it), at least 1, of each byte over the columns at bytes i, i + P and i + 2P of rows R0, R1
  // and R2 (which hold n + 2P bytes). Work holds Median3WorkBytes.
  void (*Median3)(const uint8_t* R0, const uint8_t* R1, const uint8_t* R2, int32_t P, uint8_t* Out, int32_t n,
                  uint8_t* Work, const uint8_t* Next);
  // The same for the 5 x 5 window (rank 11 of 25) over rows R[0..4], which hold n + 4P bytes;
  // Work holds Median5WorkBytes.
  void (*Median5)(const uint8_t* const* R, int32_t P, uint8_t* Out, int32_t n, uint8_t* Work, const uint8_t* Next);
  // One output row of the Span x Span window mean. S holds the InLen column sums of the window
  // rows of the previous output row; they become those of Src[0..Span-1] by adding Src[Span-1]
  // and taking away Leaving (Leaving absent: S is summed afresh). Out[i], i < InLen - (Span-1) P,
  // is then the rounded mean of the sums at i, i + P, ..., i + (Span-1) P.
  void (*Mean)(const uint8_t* const* Src, int32_t Span, const uint8_t* Leaving, uint16_t* S, int32_t InLen, int32_t P,
               const TMeanDivisor& D, uint8_t* Out, const uint8_t* Next);
  // d[i] = (a[i - Off] + a[i + Off] + b[i - Off] + b[i + Off]) >> 2 for i < n (d apart from a, b).
  void (*Split)(const uint8_t* a, const uint8_t* b, ptrdiff_t Off, uint8_t* d, int32_t n, const uint8_t* Next);
  // Sets the three bytes of each of the first Count 24-bit pixels at p to the Kind value of them
  // (skAbove: above Limit); returns how many pixels from the first on it did, the caller doing
  // the rest. Absent on a level without byte shuffles (SSE2).
  int32_t (*Spread24)(uint8_t* p, int32_t Count, TSpreadKind Kind, int16_t Limit);
};

// Results of at least this many bytes go to memory past the caches (StreamCopy): they would
// not stay there anyway, and the processor need not read the old bytes before writing them.
inline constexpr int64_t StreamOutBytes = int64_t(8) << 20;

// Dst[0..n-1] = Src[0..n-1], the whole aligned blocks written past the caches. StreamFence
// orders those writes before anything after it; call it once the last StreamCopy is done.
void StreamCopy(uint8_t* Dst, const uint8_t* Src, size_t n);
void StreamFence();

extern const TRowKernels RowKernelsSse2;
extern const TRowKernels RowKernelsAvx2;

// The loops of ProcessRowLevel, or of the highest level below it that the processor has.
const TRowKernels& RowKernels();

}  // namespace detail
