#include "RastLib/RastFilt.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// How the test images are filled: the hostile ones drive sums to their ends.
enum TFill { fRandom, fUniform, fChecker, fRamp, fAllWhite };
const char* FillName(TFill f) {
  static const char* Names[] = {"random", "uniform", "checker", "ramp", "white"};
  return Names[f];
}

TBitmap MakeImage(int32_t W, int32_t H, TPixelFormat Fmt, TFill Fill, uint32_t Seed = 1) {
  TBitmap Bmp(W, H, Fmt);
  std::mt19937 Rng(Seed);
  const int32_t C = Fmt == pf24bit ? 3 : 4;
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* p = Bmp.ScanLine(y);
    for (int32_t x = 0; x < W; ++x)
      for (int32_t c = 0; c < C; ++c) {
        uint8_t v = 0;
        switch (Fill) {
          case fRandom: v = uint8_t(Rng()); break;
          case fUniform: v = uint8_t(90 + 40 * c); break;
          case fChecker: v = ((x + y) & 1) ? 255 : 0; break;
          case fRamp: v = uint8_t(x * 7 + y * 3 + c * 50); break;
          case fAllWhite: v = 255; break;
        }
        p[x * C + c] = v;
      }
  }
  return Bmp;
}

// The convolution written out plainly: clamped coordinates, exact sums, Round (halves to even)
// of the quotient, held within 0..255; the fourth byte of a 32-bit target is kept.
void ReferenceFilter(const TBitmap& Src, TBitmap& Dst, const TRasFilterBox& K, int32_t Div, const TRect* pRect) {
  const int32_t W = Src.Width(), H = Src.Height(), C = Src.PixelFormat() == pf24bit ? 3 : 4;
  const int32_t kh = int32_t(K.size()), kw = int32_t(K[0].size());
  TRect R{0, 0, W - 1, H - 1};
  if (pRect)
    R = {std::clamp(pRect->Left, 0, W - 1), std::clamp(pRect->Top, 0, H - 1), std::clamp(pRect->Right, 0, W - 1),
         std::clamp(pRect->Bottom, 0, H - 1)};
  for (int32_t y = R.Top; y <= R.Bottom; ++y)
    for (int32_t x = R.Left; x <= R.Right; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        long long s = 0;
        for (int32_t k = 0; k < kh; ++k)
          for (int32_t l = 0; l < int32_t(K[size_t(k)].size()); ++l) {
            const int32_t sx = std::clamp(x + l - kw / 2, 0, W - 1), sy = std::clamp(y + k - kh / 2, 0, H - 1);
            s += (long long)K[size_t(k)][size_t(l)] * Src.ScanLine(sy)[sx * C + c];
          }
        const int64_t q = Round((long double)s / Div);
        Dst.ScanLine(y)[x * C + c] = uint8_t(std::clamp<int64_t>(q, 0, 255));
      }
}

// The first differing byte, or an empty text.
std::string FirstDifference(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return "shape";
  const int32_t Bytes = a.Width() * (a.PixelFormat() == pf24bit ? 3 : a.PixelFormat() == pf32bit ? 4 : 1);
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t i = 0; i < Bytes; ++i)
      if (a.ScanLine(y)[i] != b.ScanLine(y)[i])
        return "row " + std::to_string(y) + " byte " + std::to_string(i) + ": " + std::to_string(a.ScanLine(y)[i]) +
               " vs " + std::to_string(b.ScanLine(y)[i]);
  return "";
}

TRasFilterBox Box(std::initializer_list<std::vector<int16_t>> Rows) { return TRasFilterBox(Rows); }

TRastFilter& F() { return *RastFilter; }

// Each convolution the machine can run: the plain loop, SSE2 lanes and, where the processor has
// them, AVX2 and AVX-512 lanes; the default is restored afterwards.
std::vector<int32_t> Levels() {
  std::vector<int32_t> L;
  for (int32_t Level = 0; Level <= detail::FilterTopLevel(); ++Level) L.push_back(Level);
  return L;
}
struct TLevel {
  explicit TLevel(int32_t Level) : Old(detail::FilterFastLevel) { detail::FilterFastLevel = Level; }
  ~TLevel() { detail::FilterFastLevel = Old; }
  int32_t Old;
};

}  // namespace

TEST(RastFilt, TheInstanceBuildsThePredefinedKernels) {
  ASSERT_NE(RastFilter, nullptr);
  EXPECT_EQ(ToUtf8(F().UnitFileName()), "RastFilt");
  for (size_t i = 0; i < FilterMethodCount; ++i) {
    ASSERT_EQ(RastFilterBoxes[i].size(), 3u) << i;
    for (size_t k = 0; k < 3; ++k)
      EXPECT_TRUE(std::equal(RastFilterBoxes[i][k].begin(), RastFilterBoxes[i][k].end(), RastFilterKernels[i][k].begin()))
          << i;
  }
  EXPECT_EQ(RastFilterDivisors[fmGauss], 8);
  EXPECT_EQ(RastFilterDivisors[fmMean], 9);
  EXPECT_EQ(RastFilterKernels[fmSharpen], RastFilterKernels[fmEdgeEnhance]);
}

TEST(RastFilt, KernelAssignment) {
  TRasFilterBox K;
  F().AssignFilterBox(K, RastFilterKernels[fmDryPaint]);
  EXPECT_EQ(K, Box({{-3, 3, -2}, {-5, 4, 2}, {-5, 4, 3}}));
  TRasFilterBox K2;
  F().AssignFilterBox0(K2, K);
  EXPECT_EQ(K2, K);
  F().Release_TRasFilterBox(K);
  EXPECT_TRUE(K.empty());
}

// Every predefined kernel, both formats, sizes that reach the vector body and the ragged row
// end (and a single pixel), over random and hostile images: equal to the plain convolution.
TEST(RastFilt, EveryPredefinedKernelMatchesThePlainConvolution) {
  struct Size {
    int32_t W, H;
  } Sizes[] = {{1, 1}, {2, 3}, {5, 2}, {6, 4}, {11, 3}, {23, 4}, {37, 9}, {64, 5}};
  const TFill Fills[] = {fRandom, fChecker, fRamp, fAllWhite};
  for (int32_t Level : Levels())
  for (TPixelFormat Fmt : {pf24bit, pf32bit})
    for (size_t m = 0; m < FilterMethodCount; ++m)
      for (const Size& S : Sizes)
        for (TFill Fill : Fills) {
          const TLevel Using(Level);
          const TBitmap Src = MakeImage(S.W, S.H, Fmt, Fill, uint32_t(m));
          TBitmap Got = MakeImage(S.W, S.H, Fmt, fRandom, 99), Want = Got;
          ReferenceFilter(Src, Want, RastFilterBoxes[m], RastFilterDivisors[m], nullptr);
          TPConstBGR24sArray o24, n24;
          TPConstBGR32sArray o32, n32;
          bool Ok;
          if (Fmt == pf24bit) {
            RastManager->CreateBGR24Scanlines_TBitmap(const_cast<TBitmap*>(&Src), o24);
            RastManager->CreateBGR24Scanlines_TBitmap(&Got, n24);
            Ok = bool(F().Filter0_Scanline24(o24, n24, S.W, S.H, TFilterMethod(m)));
          } else {
            RastManager->CreateBGR32Scanlines_TBitmap(const_cast<TBitmap*>(&Src), o32);
            RastManager->CreateBGR32Scanlines_TBitmap(&Got, n32);
            Ok = bool(F().Filter0_Scanline32(o32, n32, S.W, S.H, TFilterMethod(m)));
          }
          ASSERT_TRUE(Ok);
          ASSERT_EQ(FirstDifference(Got, Want), "")
              << "level " << Level << ", method " << m << ", " << (Fmt == pf24bit ? 24 : 32) << " bits, " << S.W << " x " << S.H << ", "
              << FillName(Fill);
        }
}

// Kernels of other shapes, weights and divisors: the 16-bit fast path's bounds and each
// division (one, power of two, other), the 64-bit path for kernels that overflow 16 bits,
// negative divisors and kernels of two rows or ragged rows.
TEST(RastFilt, AnyKernelAndDivisorMatchesThePlainConvolution) {
  struct Case {
    TRasFilterBox K;
    int32_t Div;
  } Cases[] = {
      {Box({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), 3},
      {Box({{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}), 16},
      {Box({{3, 7, -2}, {5, 11, 1}, {-1, 9, 6}}), 7},
      {Box({{16, 16, 16}, {16, 0, 16}, {16, 16, 16}}), 127},   // at the bound: 128 * 255
      {Box({{16, 16, 16}, {16, 1, 16}, {16, 16, 16}}), 129},   // just past it
      {Box({{30000, 0, 0}, {0, 30000, 0}, {0, 0, 30000}}), 90000},
      {Box({{-32768, 32767, -32768}, {32767, 1, 32767}, {-32768, 32767, 1}}), 1000},
      {Box({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), -9},
      {Box({{-1, 0, 0}, {0, 0, 0}, {0, 0, 0}}), -1},
      {Box({{1, 2}, {3, 4}}), 10},
      {Box({{1}, {1, 1, 1, 1}, {2, 2}}), 5},
      {Box({{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}}), 25},
      {Box({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), 2},
      {Box({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}), 2},  // halves of odd values: to even
      {Box({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}), 6},
  };
  for (int32_t Level : Levels())
  for (TPixelFormat Fmt : {pf24bit, pf32bit})
    for (size_t i = 0; i < std::size(Cases); ++i)
      for (TFill Fill : {fRandom, fChecker, fAllWhite}) {
        const TLevel Using(Level);
        TBitmap Src = MakeImage(29, 7, Fmt, Fill, uint32_t(i)), Got, Want = Src;
        ReferenceFilter(Src, Want, Cases[i].K, Cases[i].Div, nullptr);
        ASSERT_TRUE(F().FilterBox_TBitmap(&Src, Cases[i].K, Cases[i].Div, &Got, nullptr));
        ASSERT_EQ(FirstDifference(Got, Want), "")
            << "level " << Level << ", case " << i << ", " << (Fmt == pf24bit ? 24 : 32) << " bits, "
            << FillName(Fill);
      }
}

// Every width up to 40 and height up to 5 (the vector steps, the overlapping last step, the
// edge columns, rows too narrow for a vector and the last row of an odd height), each kernel
// with its divisor, at every level: equal to the plain loop. The target's own fourth bytes stay.
TEST(RastFilt, EverySmallShapeMatchesThePlainLoopAtEveryLevel) {
  for (TPixelFormat Fmt : {pf24bit, pf32bit})
    for (int32_t W = 1; W <= 40; ++W)
      for (int32_t H = 1; H <= 5; ++H)
        for (size_t m = 0; m < FilterMethodCount; ++m) {
          const TBitmap Src = MakeImage(W, H, Fmt, m % 3 == 2 ? fAllWhite : fRandom, uint32_t(W * 8 + H));
          const TBitmap Before = MakeImage(W, H, Fmt, fRandom, 99);
          auto FilterAt = [&](int32_t Level) {
            const TLevel Using(Level);
            TBitmap Out = Before;
            TPConstBGR24sArray o24, n24;
            TPConstBGR32sArray o32, n32;
            bool Ok;
            if (Fmt == pf24bit) {
              RastManager->CreateBGR24Scanlines_TBitmap(const_cast<TBitmap*>(&Src), o24);
              RastManager->CreateBGR24Scanlines_TBitmap(&Out, n24);
              Ok = bool(F().Filter0_Scanline24(o24, n24, W, H, TFilterMethod(m)));
            } else {
              RastManager->CreateBGR32Scanlines_TBitmap(const_cast<TBitmap*>(&Src), o32);
              RastManager->CreateBGR32Scanlines_TBitmap(&Out, n32);
              Ok = bool(F().Filter0_Scanline32(o32, n32, W, H, TFilterMethod(m)));
            }
            EXPECT_TRUE(Ok);
            return Out;
          };
          const TBitmap Plain = FilterAt(0);
          for (int32_t Level = 1; Level <= detail::FilterTopLevel(); ++Level)
            ASSERT_EQ(FirstDifference(FilterAt(Level), Plain), "")
                << "level " << Level << ", method " << m << ", " << (Fmt == pf24bit ? 24 : 32) << " bits, " << W
                << " x " << H;
        }
}

// Every divisor the lanes take (1..127), over sums that reach every value the lanes can hold:
// the kernel s = p(x) + 127 p(x + 1) (and its negation) over rows whose even pixels run through
// 0..255 and whose odd pixels hold one value a row, a different one in each channel. Each result
// is the rounded quotient of the known sum (halves to even), at every level; the few even
// divisors without a proven constant take the plain loop.
TEST(RastFilt, EveryDivisorRoundsEverySumExactly) {
  constexpr int32_t W = 512, H = 86;
  TBitmap Src(W, H, pf24bit);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int32_t c = 0; c < 3; ++c) Src.ScanLine(y)[x * 3 + c] = uint8_t(x % 2 == 0 ? x / 2 : std::min(3 * y + c, 255));
  TPConstBGR24sArray o, n;
  RastManager->CreateBGR24Scanlines_TBitmap(&Src, o);
  for (int32_t Sign : {1, -1}) {
    const TRasFilterBox K = Box({{0, 0, 0}, {0, int16_t(Sign), int16_t(127 * Sign)}, {0, 0, 0}});
    for (int32_t Div = 1; Div <= 127; ++Div) {
      // Round(s / Div) held within 0..255: a sum of 0 or less gives 0.
      std::vector<uint8_t> Want(size_t(W) * 3 * H);
      for (int32_t y = 0; y < H; ++y) {
        const uint8_t* p = Src.ScanLine(y);
        for (int32_t i = 0; i < W * 3; ++i) {
          const int32_t Sum = Sign * (p[i] + 127 * p[std::min(i + 3, W * 3 - 3 + i % 3)]);
          int32_t q = Sum / Div;
          const int32_t r2 = 2 * (Sum % Div);
          if (Sum > 0 && (r2 > Div || (r2 == Div && q % 2 == 1))) ++q;
          Want[size_t(y) * W * 3 + size_t(i)] = uint8_t(std::clamp(q, 0, 255));
        }
      }
      for (int32_t Level = 1; Level <= detail::FilterTopLevel(); ++Level) {
        const TLevel Using(Level);
        TBitmap Got(W, H, pf24bit);
        RastManager->CreateBGR24Scanlines_TBitmap(&Got, n);
        ASSERT_TRUE(F().Filter1_Scanline24(o, n, W, H, K, Div));
        for (int32_t y = 0; y < H; ++y)
          ASSERT_EQ(std::memcmp(Got.ScanLine(y), &Want[size_t(y) * W * 3], size_t(W) * 3), 0)
              << "level " << Level << ", divisor " << Div * Sign << ", row " << y;
      }
    }
  }
}

TEST(RastFilt, TheDivisionRoundsHalvesToEven) {
  struct Case {
    int64_t Sum;
    int32_t Div;
    uint8_t Want;
  } Cases[] = {{5, 2, 2}, {7, 2, 4}, {3, 6, 0}, {9, 6, 2}, {-3, 2, 0}, {-10, -4, 2}, {-14, -4, 4},
               {2550, 10, 255}, {5000000000LL, 3, 255}, {-5000000000LL, 3, 0}, {45, 9, 5}, {76, 8, 10}};
  for (size_t i = 0; i < std::size(Cases); ++i)
    EXPECT_EQ(detail::FilterRoundDiv(Cases[i].Sum, Cases[i].Div), Cases[i].Want) << "case " << i;
}

TEST(RastFilt, UniformAndSinglePixelImages) {
  struct Case {
    TFilterMethod M;
    bool Same;  // else black
  } Cases[] = {{fmMean, true}, {fmBlur, true}, {fmLaplace, false}, {fmHipass, true}, {fmSharpen, true}};
  for (TPixelFormat Fmt : {pf24bit, pf32bit})
    for (const Case& c : Cases)
      for (int32_t Side : {1, 19}) {
        TBitmap Src = MakeImage(Side, Side, Fmt, fUniform), Got;
        ASSERT_TRUE(F().Filter_TBitmap(&Src, c.M, &Got));
        TBitmap Want = Src;
        if (!c.Same)
          for (int32_t y = 0; y < Side; ++y)
            for (int32_t x = 0; x < Side; ++x) std::fill_n(Want.ScanLine(y) + x * (Fmt == pf24bit ? 3 : 4), 3, 0);
        EXPECT_EQ(FirstDifference(Got, Want), "") << int(c.M) << " side " << Side;
      }
  // Gauss sums to twice its divisor: a uniform area doubles, held at 255.
  TBitmap Src = MakeImage(4, 4, pf24bit, fUniform), Got;
  ASSERT_TRUE(F().Filter_TBitmap(&Src, fmGauss, &Got));
  EXPECT_EQ(Got.ScanLine(2)[0], 180);
  EXPECT_EQ(Got.ScanLine(2)[1], 255);
}

TEST(RastFilt, TheFourthByteOfA32BitImageIsTheSources) {
  TBitmap Src = MakeImage(9, 4, pf32bit, fRandom), Got;
  ASSERT_TRUE(F().Filter_TBitmap(&Src, fmLaplace, &Got));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(Got.ScanLine(y)[x * 4 + 3], Src.ScanLine(y)[x * 4 + 3]);
}

TEST(RastFilt, OnlyTheRectangleChanges) {
  struct Case {
    TRect R;
  } Cases[] = {{{3, 2, 20, 5}}, {{-5, -5, 2, 1}}, {{30, 6, 90, 90}}, {{0, 0, 0, 0}}};
  for (TPixelFormat Fmt : {pf24bit, pf32bit})
    for (size_t i = 0; i < std::size(Cases); ++i) {
      TBitmap Src = MakeImage(40, 8, Fmt, fRandom, uint32_t(i)), Got, Want = Src;
      ReferenceFilter(Src, Want, RastFilterBoxes[fmSobelV], 1, &Cases[i].R);
      ASSERT_TRUE(F().FilterBox_TBitmap(&Src, RastFilterBoxes[fmSobelV], 1, &Got, &Cases[i].R));
      EXPECT_EQ(FirstDifference(Got, Want), "") << "case " << i;
      EXPECT_EQ(F().FPActImageProcessMinMax, nullptr);
    }
  // Wide rectangles, so that the vector steps start and end inside the rows, at every level,
  // with a predefined kernel and with kernels of weights held in registers.
  const TRect Wide[] = {{1, 1, 98, 6}, {5, 0, 77, 7}, {0, 3, 99, 3}, {30, 2, 99, 5}, {0, 0, 69, 7}};
  const TRasFilterBox Kernels[] = {RastFilterBoxes[fmDryPaint], Box({{3, 7, -2}, {5, 11, 1}, {-1, 9, 6}})};
  for (int32_t Level : Levels())
    for (TPixelFormat Fmt : {pf24bit, pf32bit})
      for (size_t k = 0; k < std::size(Kernels); ++k)
        for (size_t i = 0; i < std::size(Wide); ++i) {
          const TLevel Using(Level);
          TBitmap Src = MakeImage(100, 8, Fmt, fRandom, uint32_t(i)), Got, Want = Src;
          ReferenceFilter(Src, Want, Kernels[k], 7, &Wide[i]);
          ASSERT_TRUE(F().FilterBox_TBitmap(&Src, Kernels[k], 7, &Got, &Wide[i]));
          EXPECT_EQ(FirstDifference(Got, Want), "")
              << "level " << Level << ", kernel " << k << ", rectangle " << i << ", " << (Fmt == pf24bit ? 24 : 32)
              << " bits";
        }
  // A rectangle whose bottom is above its top filters nothing and succeeds.
  TBitmap Src = MakeImage(10, 10, pf24bit, fRandom), Got;
  const TRect Upside{0, 6, 9, 2};
  ASSERT_TRUE(F().FilterBox_TBitmap(&Src, RastFilterBoxes[fmLaplace], 1, &Got, &Upside));
  EXPECT_EQ(FirstDifference(Got, Src), "");
}

TEST(RastFilt, ATwoRowKernelReadsTheRowAboveAndItsOwn) {
  TBitmap Src(3, 3, pf24bit), Got;
  for (int32_t y = 0; y < 3; ++y) std::fill_n(Src.ScanLine(y), 9, uint8_t(10 * (y + 1)));
  ASSERT_TRUE(F().FilterBox_TBitmap(&Src, Box({{1}, {2}}), 1, &Got, nullptr));
  EXPECT_EQ(Got.ScanLine(0)[4], 30);  // row 0 above row 0 (clamped) + 2 * row 0
  EXPECT_EQ(Got.ScanLine(2)[4], 20 + 60);
}

TEST(RastFilt, BadInputIsRefusedAndTheTargetKept) {
  TBitmap Src = MakeImage(8, 8, pf24bit, fRandom), Dst = MakeImage(8, 8, pf24bit, fChecker);
  const TBitmap Before = Dst;
  const TRasFilterBox Mean = RastFilterBoxes[fmMean];
  EXPECT_FALSE(F().FilterBox_TBitmap(&Src, Mean, 0, &Dst, nullptr));  // divisor 0
  EXPECT_FALSE(F().FilterBox_TBitmap(&Src, TRasFilterBox{}, 1, &Dst, nullptr));
  EXPECT_FALSE(F().FilterBox_TBitmap(nullptr, Mean, 9, &Dst, nullptr));
  EXPECT_FALSE(F().FilterBox_TBitmap(&Src, Mean, 9, nullptr, nullptr));
  TBitmap Empty(0, 0, pf24bit);
  EXPECT_FALSE(F().FilterBox_TBitmap(&Empty, Mean, 9, &Dst, nullptr));
  EXPECT_FALSE(F().FilterBox_TBitmap1(&Empty, fmMean, &Dst));
  EXPECT_FALSE(F().Filter_TBitmap(&Src, TFilterMethod(FilterMethodCount), &Dst));
  EXPECT_EQ(FirstDifference(Dst, Before), "");
  EXPECT_EQ(F().FPActImageProcessMinMax, nullptr);

  TBitmap One = MakeImage(8, 8, pf24bit, fRandom);
  One.SetPixelFormat(pf1bit);
  EXPECT_FALSE(F().Filter_TBitmap(&One, fmMean, &Dst));
  EXPECT_EQ(Dst.PixelFormat(), pf1bit);  // the target takes the source's format, no more
  // The members want their own format.
  TBitmap Src32 = MakeImage(8, 8, pf32bit, fRandom), D2;
  EXPECT_FALSE(F().Filter_TBitmap24(&Src32, fmMean, &D2));
  EXPECT_FALSE(F().FilterBox_TBitmap8(&Src, Mean, 9, &D2));

  TPConstBGR24sArray o, n;
  RastManager->CreateBGR24Scanlines_TBitmap(&Src, o);
  TBitmap T = Before;
  RastManager->CreateBGR24Scanlines_TBitmap(&T, n);
  EXPECT_FALSE(F().Filter1_Scanline24(TPConstBGR24sArray{}, n, 8, 8, Mean, 9));
  EXPECT_FALSE(F().Filter1_Scanline24(o, n, 8, 9, Mean, 9));  // fewer rows than the height
  EXPECT_FALSE(F().Filter1_Scanline24(o, n, MaxRowPixels + 1, 8, Mean, 9));
  EXPECT_FALSE(F().Filter1_Scanline24(o, n, 8, 8, Mean, 0));
  EXPECT_EQ(FirstDifference(T, Before), "");
}

TEST(RastFilt, FilteringAnImageIntoItselfReadsTheOriginal) {
  for (TPixelFormat Fmt : {pf24bit, pf32bit}) {
    TBitmap Img = MakeImage(20, 6, Fmt, fRandom), Want;
    ASSERT_TRUE(F().Filter_TBitmap(&Img, fmSharpen, &Want));
    ASSERT_TRUE(F().Filter_TBitmap(&Img, fmSharpen, &Img));
    EXPECT_EQ(FirstDifference(Img, Want), "");
  }
}

TEST(RastFilt, EightBitImagesGoThroughTwentyFourBits) {
  // A gray image: the 8-bit target keeps the grays the 24-bit result holds.
  TBitmap Src = MakeImage(12, 12, pf24bit, fRandom);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      uint8_t* p = Src.ScanLine(y) + 3 * x;
      p[0] = p[1] = p[2] = (x < 6) ? 40 : 200;
    }
  TBitmap Want24;
  ASSERT_TRUE(F().Filter_TBitmap(&Src, fmMean, &Want24));
  Src.SetPixelFormat(pf8bit);
  TBitmap Got(1, 1, pf8bit);
  ASSERT_TRUE(F().Filter_TBitmap(&Src, fmMean, &Got));
  ASSERT_EQ(Got.PixelFormat(), pf8bit);
  Got.SetPixelFormat(pf24bit);
  EXPECT_EQ(FirstDifference(Got, Want24), "");
  EXPECT_TRUE(RastTempBitmap->Empty());
  EXPECT_TRUE(RastTempBitmap2->Empty());
  // The box member too, and a 24-bit target becomes 8-bit first.
  TBitmap Got2(3, 3, pf24bit);
  ASSERT_TRUE(F().FilterBox_TBitmap1(&Src, fmMean, &Got2));
  EXPECT_EQ(Got2.PixelFormat(), pf8bit);
}

// A large image, whose rows lie far apart and are fetched ahead, matches the plain loop.
TEST(RastFilt, ALargeImageMatchesThePlainLoop) {
  TBitmap Src = MakeImage(1701, 1700, pf24bit, fRandom), Plain, Fast;
  {
    const TLevel Using(0);
    ASSERT_TRUE(F().Filter_TBitmap(&Src, fmDryPaint, &Plain));
  }
  ASSERT_TRUE(F().Filter_TBitmap(&Src, fmDryPaint, &Fast));
  EXPECT_EQ(FirstDifference(Fast, Plain), "");
}
