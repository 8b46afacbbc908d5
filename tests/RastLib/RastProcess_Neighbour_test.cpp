/*
 * Checks the neighbourhood operations of the global RastProcessor against plain per-pixel
 * references written here: windowed mean, median, min and max, erosion and dilation, split and
 * Gaussian blurs, mosaic, 3 x 3 boxes, noise, jitter and smoothing. Each test fills a bitmap from
 * one of the TFill patterns, copies it, runs the reference on the copy and the library call on the
 * original. FirstDifference then compares the two byte by byte. Tests that change shared settings
 * (the active rectangle, the row level, the interpolation switch, the 8-to-24-bit switch,
 * RandSeed) set them before the call.
 */
#include "RastLib/RastProcess.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastSFX.h"
#include "Runtime/SysRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- fixtures ----------------------------------------------------------------------------------

// The contents the window and neighbourhood operations are checked on: random bytes, a ramp
// (sorted), its mirror (reversed), an organ pipe, all equal, and zeros (the median's floor of 1).
enum TFill { fRandom, fSorted, fReversed, fOrganPipe, fEqual, fZero };
// Indexed by the TFill value, so the names must stay in the enum's order.
const char* FillName(TFill f) {
  static const char* Names[] = {"random", "sorted", "reversed", "organ pipe", "all equal", "zero"};
  return Names[f];
}

// One byte of channel c at (x, y); i is the pixel's index in row-major order. Only fRandom reads
// or advances Seed, so random images depend on the seed and on the fill order of MakeImage.
uint8_t FillByte(TFill f, int32_t x, int32_t y, int32_t c, int32_t W, uint32_t& Seed) {
  const int32_t i = y * W + x;
  switch (f) {
    // Each call advances Seed in place and returns bits 16..23 of the new value.
    case fRandom: Seed = Seed * 1103515245u + 12345u; return static_cast<uint8_t>(Seed >> 16);
    // A ramp in the linear index, wrapping past 255; e.g. x 2, y 0, c 1 gives (14 + 3) / 5 = 3.
    case fSorted: return static_cast<uint8_t>((i * 7 + c * 3) / 5);
    case fReversed: return static_cast<uint8_t>(255 - (i * 7 + c * 3) / 5);
    // The distance from 128 doubled, so 0..256; at x = y = c = 0 this is 128 * 2 = 256, which the
    // cast wraps to 0.
    case fOrganPipe: return static_cast<uint8_t>(std::abs((x * 37 + y * 11 + c * 5) % 256 - 128) * 2);
    case fEqual: return 93;
    case fZero: return 0;
  }
  return 0;
}

// Builds a W x H bitmap and fills every byte of each pixel (all four in 32 bits) row by row, left
// to right, channel by channel. Seed is a copy advanced by FillByte, so equal arguments give equal
// images.
std::unique_ptr<TBitmap> MakeImage(TPixelFormat Format, int32_t W, int32_t H, TFill f, uint32_t Seed = 7) {
  auto Bmp = std::make_unique<TBitmap>(W, H, Format);
  // Bytes per pixel, the same mapping as BytesOf below.
  const int32_t P = Format == pf8bit ? 1 : (Format == pf24bit ? 3 : 4);
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* Row = Bmp->ScanLine(y);
    for (int32_t x = 0; x < W; ++x)
      for (int32_t c = 0; c < P; ++c) Row[P * x + c] = FillByte(f, x, y, c, W, Seed);
  }
  return Bmp;
}

int32_t BytesOf(TPixelFormat f) { return f == pf8bit ? 1 : (f == pf24bit ? 3 : 4); }

// The first byte where two images differ, as text, or empty when equal.
std::string FirstDifference(const TBitmap& a, const TBitmap& b) {
  // A differing shape is reported before any byte is read, so rows of unequal length are never
  // compared.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return "shape";
  // Only the pixel bytes of each row are compared; anything past W * bytes per pixel is ignored.
  const int32_t n = a.Width() * BytesOf(a.PixelFormat());
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t i = 0; i < n; ++i)
      if (a.ScanLine(y)[i] != b.ScanLine(y)[i])
        return "byte " + std::to_string(i) + " of row " + std::to_string(y) + ": " + std::to_string(a.ScanLine(y)[i]) +
               " vs " + std::to_string(b.ScanLine(y)[i]);
  return "";
}

// ---- references -------------------------------------------------------------------------------------

// The window statistic of one channel from its sorted values, as window histograms give it.
uint8_t Statistic(std::vector<uint8_t> v, TMeanMedianMode m) {
  // The vector is taken by value, so sorting does not touch the caller's copy.
  std::sort(v.begin(), v.end());
  const size_t N = v.size();
  switch (m) {
    case mmMean: {
      uint32_t s = 0;
      for (uint8_t b : v) s += b;
      // The mean rounded half up: (2s + N) / (2N). For values 1 and 2, s = 3 and (6 + 2) / 4 = 2.
      return static_cast<uint8_t>((2 * s + N) / (2 * N));
    }
    // Takes the element just below the middle, not the middle one: for a 3 x 3 window N = 9 and
    // the index is 3, for 5 x 5 it is 11. A zero result is raised to 1.
    case mmMedian: return std::max<uint8_t>(v[N / 2 - 1], 1);
    case mmMin: return v.front();
    case mmMax: return v.back();
  }
  return 0;
}

// Writes only into Out, reading In, so windows never see results. Only channels 0..2 are written,
// so a 32-bit pixel's fourth byte keeps Out's value.
void MeanMedianReference(const TBitmap& In, TBitmap& Out, TMeanMedianMode m, int32_t Rad, const TRect* Rect) {
  const int32_t W = In.Width(), H = In.Height(), P = BytesOf(In.PixelFormat());
  // A radius too big for the image is cut to half the smaller side. With 12 x 9 and Rad 5: 10 >=
  // 9, so Rad becomes 4 and y would run from 5 to 4, leaving no pixel.
  if (2 * Rad >= W || 2 * Rad >= H) Rad = std::min(W, H) / 2;
  // Centres run from Rad + 1 to size - Rad - 1, so row and column 0 are never read and the outer
  // Rad + 1 rows and columns keep Out's bytes. For 37 x 23 with radius 8 that is rows 9..14 and
  // columns 9..28.
  for (int32_t y = Rad + 1; y <= H - Rad - 1; ++y)
    for (int32_t x = Rad + 1; x <= W - Rad - 1; ++x) {
      // Rectangle bounds are inclusive on all four sides.
      if (Rect && (x < Rect->Left || x > Rect->Right || y < Rect->Top || y > Rect->Bottom)) continue;
      for (int32_t c = 0; c < 3; ++c) {
        std::vector<uint8_t> v;
        for (int32_t j = y - Rad; j <= y + Rad; ++j)
          for (int32_t i = x - Rad; i <= x + Rad; ++i) v.push_back(In.ScanLine(j)[P * i + c]);
        Out.ScanLine(y)[P * x + c] = Statistic(v, m);
      }
    }
}

// Erosion and dilation exactly as described: a first sweep writing each window's result up-left of
// its centre, a second moving the rectangle's content down-right; the fourth byte stays.
void MorphReference(TBitmap& Bmp, bool IsAnd, int32_t Count, const TRect* Rect) {
  // With no rectangle the whole image is the rectangle.
  const int32_t P = BytesOf(Bmp.PixelFormat());
  const int32_t L = Rect ? Rect->Left : 0, T = Rect ? Rect->Top : 0;
  const int32_t R = Rect ? Rect->Right : Bmp.Width() - 1, B = Rect ? Rect->Bottom : Bmp.Height() - 1;
  // Channel count: 1 for 8 bits and 3 for both 24 and 32 bits, leaving the fourth byte.
  const int32_t C = P == 4 ? 3 : P;
  // A count of 0 still does one pass.
  for (int32_t n = 0; n < std::max(Count, 1); ++n) {
    // Only the rectangle's interior is a centre, so a rectangle two columns wide gives no centres
    // and only the shift below.
    for (int32_t y = T + 1; y <= B - 1; ++y)
      for (int32_t x = L + 1; x <= R - 1; ++x)
        for (int32_t c = 0; c < C; ++c) {
          // Starts at the identity of the operation: 255 for AND, 0 for OR.
          uint8_t v = IsAnd ? 255 : 0;
          for (int32_t j = y - 1; j <= y + 1; ++j)
            for (int32_t i = x - 1; i <= x + 1; ++i) {
              const uint8_t b = Bmp.ScanLine(j)[P * i + c];
              v = IsAnd ? (v & b) : (v | b);
            }
          // A window at (x, y) reads rows y-1..y+1 and columns x-1..x+1; later windows in this
          // row-major sweep never read (x - 1, y - 1), so no result feeds another window.
          Bmp.ScanLine(y - 1)[P * (x - 1) + c] = v;
        }
    // Runs from the bottom-right backward so each source at (x - 1, y - 1) is read before it is
    // overwritten; the rectangle's top row and left column keep their first-sweep contents.
    for (int32_t y = B; y >= T + 1; --y)
      for (int32_t x = R; x >= L + 1; --x)
        for (int32_t c = 0; c < C; ++c) Bmp.ScanLine(y)[P * x + c] = Bmp.ScanLine(y - 1)[P * (x - 1) + c];
  }
}

// Blurs in place in row-major order, so rows and pixels above and left already hold blurred values
// when later pixels read them.
void SplitBlurReference(TBitmap& Bmp, int32_t o) {
  const int32_t W = Bmp.Width(), H = Bmp.Height(), P = BytesOf(Bmp.PixelFormat());
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // Above the offset the row itself is used; below, past the bottom, the row mirrors: with H
      // 19, o 9 and y 10, y + o is 19, so yb = 18 - 10 = 8.
      const int32_t ya = y >= o ? y - o : y, yb = y + o < H ? y + o : (H - 1) - y;
      const int32_t xl = x >= o ? x - o : x, xr = x + o < W ? x + o : (W - 1) - x;
      // Only channels 0..2; a 32-bit fourth byte is left.
      for (int32_t c = 0; c < 3; ++c) {
        const int32_t s = Bmp.ScanLine(ya)[P * xl + c] + Bmp.ScanLine(yb)[P * xl + c] + Bmp.ScanLine(ya)[P * xr + c] +
                          Bmp.ScanLine(yb)[P * xr + c];
        // The four corners averaged with truncation: 1 + 2 + 3 + 5 = 11 gives 11 >> 2 = 2.
        Bmp.ScanLine(y)[P * x + c] = static_cast<uint8_t>(s >> 2);
      }
    }
}

// ---- window statistics ---------------------------------------------------------------------------

struct TWindowCase {
  TMeanMedianMode Mode;
  int32_t Radius;
};

TEST(RastProcessNeighbour, WindowStatisticsMatchTheSortedWindows) {
  // Radius 8 on the 23-row image is the largest that is not clamped (16 < 23), leaving a 6 x 20
  // block of centres.
  const TWindowCase Cases[] = {{mmMedian, 1}, {mmMedian, 2}, {mmMedian, 3}, {mmMean, 1}, {mmMean, 2},
                               {mmMean, 8},   {mmMin, 1},    {mmMin, 2},    {mmMax, 1},  {mmMax, 2}};
  const TFill Fills[] = {fRandom, fSorted, fReversed, fOrganPipe, fEqual, fZero};
  const TRect Rect{5, 4, 30, 17};
  for (const TPixelFormat Format : {pf24bit, pf32bit})
    for (const TWindowCase& c : Cases)
      for (const TFill f : Fills)
        for (const TRect* r : {static_cast<const TRect*>(nullptr), &Rect}) {
          // The mode is printed as its enum number.
          SCOPED_TRACE(std::string("mode ") + std::to_string(c.Mode) + " radius " + std::to_string(c.Radius) + ", " +
                       FillName(f) + ", " + std::to_string(BytesOf(Format) * 8) + " bits" + (r ? ", rectangle" : ""));
          // 37 x 23 leaves row tails that are not a multiple of the vector width.
          auto In = MakeImage(Format, 37, 23, f);
          // Out starts from a different, non-random pattern so untouched bytes are told apart from
          // written ones.
          auto Out = MakeImage(Format, 37, 23, fOrganPipe, 99);
          TBitmap Expected(*Out);
          MeanMedianReference(*In, Expected, c.Mode, c.Radius, r);
          TPConstBGR24sArray a24, n24;
          TPConstBGR32sArray a32, n32;
          // The rectangle is set on the processor before the scanline call and cleared right
          // after, so later tests run without one.
          RastProcessor->FPActImageProcessMinMax = r;
          bool Ok;
          if (Format == pf24bit) {
            RastManager->CreateBGR24Scanlines_TBitmap(In.get(), a24);
            RastManager->CreateBGR24Scanlines_TBitmap(Out.get(), n24);
            // `!!` turns the library's result into a bool before it is checked.
            Ok = !!RastProcessor->MeanMedian_Scanline24(a24, n24, 37, 23, c.Mode, c.Radius);
          } else {
            RastManager->CreateBGR32Scanlines_TBitmap(In.get(), a32);
            RastManager->CreateBGR32Scanlines_TBitmap(Out.get(), n32);
            Ok = !!RastProcessor->MeanMedian_Scanline32(a32, n32, 37, 23, c.Mode, c.Radius);
          }
          RastProcessor->FPActImageProcessMinMax = nullptr;
          EXPECT_TRUE(Ok);
          EXPECT_EQ(FirstDifference(*Out, Expected), "");
        }
}

TEST(RastProcessNeighbour, WindowStatisticsRefuseAndClampTheRadius) {
  auto In = MakeImage(pf24bit, 12, 9, fRandom);
  auto Out = MakeImage(pf24bit, 12, 9, fZero);
  const TBitmap Before(*Out);
  // A radius of 0 is refused.
  EXPECT_FALSE(RastProcessor->MeanMedian_TBitmap(In.get(), Out.get(), mmMedian, 0));
  // A mode value outside the enum's cases is refused.
  EXPECT_FALSE(RastProcessor->MeanMedian_TBitmap(In.get(), Out.get(), static_cast<TMeanMedianMode>(7), 1));
  // A radius of half the smaller side leaves no pixel in range: True, target unchanged.
  EXPECT_TRUE(RastProcessor->MeanMedian_TBitmap(In.get(), Out.get(), mmMean, 5));
  // Out must still equal its copy taken before the three calls.
  EXPECT_EQ(FirstDifference(*Out, Before), "");
  // Two images of different sizes or formats, or one image twice, are refused.
  auto Small = MakeImage(pf24bit, 11, 9, fZero);
  auto Other = MakeImage(pf32bit, 12, 9, fZero);
  EXPECT_FALSE(RastProcessor->MeanMedian_TBitmap(In.get(), Small.get(), mmMean, 1));
  EXPECT_FALSE(RastProcessor->MeanMedian_TBitmap(In.get(), Other.get(), mmMean, 1));
  EXPECT_FALSE(RastProcessor->MeanMedian_TBitmap(In.get(), In.get(), mmMean, 1));
  auto In8 = MakeImage(pf8bit, 12, 9, fRandom), Out8 = MakeImage(pf8bit, 12, 9, fZero);
  // 8-bit images are refused by this call, while erosion, dilation and mosaic below take them.
  EXPECT_FALSE(RastProcessor->MeanMedian_TBitmap(In8.get(), Out8.get(), mmMean, 1));
}

// ---- erosion and dilation -------------------------------------------------------------------------

TEST(RastProcessNeighbour, ErosionAndDilationFollowTheTwoSweeps) {
  const TRect Rect{3, 2, 26, 15};
  // Too narrow for any interior centre: the result is the content moved one pixel down-right.
  const TRect Thin{4, 4, 5, 12};  // two columns: only the shift
  for (const TPixelFormat Format : {pf8bit, pf24bit, pf32bit})
    for (const bool IsAnd : {true, false})
      for (const int32_t Count : {0, 1, 3})
        for (const TRect* r : {static_cast<const TRect*>(nullptr), &Rect, &Thin})
          for (const TFill f : {fRandom, fOrganPipe, fEqual}) {
            SCOPED_TRACE(std::string(IsAnd ? "erosion" : "dilation") + " x" + std::to_string(Count) + ", " +
                         FillName(f) + ", " + std::to_string(BytesOf(Format) * 8) + " bits" + (r ? ", rectangle" : ""));
            auto Bmp = MakeImage(Format, 35, 19, f);
            TBitmap Expected(*Bmp);
            // The reference runs on a copy, and both start from the same bytes, since MakeImage
            // uses the default seed.
            MorphReference(Expected, IsAnd, Count, r);
            const bool Ok = IsAnd ? !!RastProcessor->Erosion_TBitmap(Bmp.get(), Count, r)
                                  : !!RastProcessor->Dilation_TBitmap(Bmp.get(), Count, r);
            EXPECT_TRUE(Ok);
            EXPECT_EQ(FirstDifference(*Bmp, Expected), "");
          }
}

// ---- blur ------------------------------------------------------------------------------------------

TEST(RastProcessNeighbour, SplitBlurMatchesTheInPlaceScan) {
  for (const TPixelFormat Format : {pf24bit, pf32bit})
    for (const int32_t Offset : {1, 2, 3, 9})
      for (const TFill f : {fRandom, fSorted, fOrganPipe}) {
        SCOPED_TRACE("offset " + std::to_string(Offset) + ", " + FillName(f) + ", " +
                     std::to_string(BytesOf(Format) * 8) + " bits");
        // 41 x 19: odd height, so one row below the middle mirrors onto itself.
        auto Bmp = MakeImage(Format, 41, 19, f);
        TBitmap Expected(*Bmp);
        // Offsets up to 9 on 19 rows make the mirrored case reach the middle rows.
        SplitBlurReference(Expected, Offset);
        EXPECT_TRUE(RastProcessor->SplitBlur_TBitmap(Bmp.get(), Offset));
        EXPECT_EQ(FirstDifference(*Bmp, Expected), "");
      }
}

TEST(RastProcessNeighbour, GaussianBlurIsTheSplitBlursInTurn) {
  auto Bmp = MakeImage(pf24bit, 30, 20, fRandom);
  TBitmap Expected(*Bmp);
  // GaussianBlur with amount 3 must equal split blurs at offsets 1, 2 and 3 applied in that order
  // to the same image.
  for (int32_t o = 1; o <= 3; ++o) SplitBlurReference(Expected, o);
  EXPECT_TRUE(RastProcessor->GaussianBlur(Bmp.get(), 3));
  EXPECT_EQ(FirstDifference(*Bmp, Expected), "");
}

// ---- the row loops of every level ------------------------------------------------------------------

// The row loops of one level for the scope, then the default again.
struct TRowLevel {
  // Saves the current level and sets the new one; the destructor puts the saved value back, so a
  // failing test step still restores it.
  explicit TRowLevel(int32_t Level) : Old(detail::ProcessRowLevel) { detail::ProcessRowLevel = Level; }
  ~TRowLevel() { detail::ProcessRowLevel = Old; }
  // Copying is deleted so the level is restored exactly once.
  TRowLevel(const TRowLevel&) = delete;
  TRowLevel& operator=(const TRowLevel&) = delete;
  int32_t Old;
};

TEST(RastProcessNeighbour, RowLoopsOfEveryLevelMatchTheReferences) {
  // Every width from 1 to 40 pixels, so that rows end at each place in a vector, with heights
  // from 1 to 40; and rows wide enough to take several of the loops' chunks.
  struct TSize {
    int32_t W, H;
  };
  std::vector<TSize> Sizes;
  // Heights follow 1 + (w * 17) % 40, so w 1 gets 18 rows and w 40 gets 1.
  for (int32_t w = 1; w <= 40; ++w) Sizes.push_back({w, 1 + (w * 17) % 40});
  Sizes.push_back({1500, 7});
  Sizes.push_back({1031, 12});
  const TWindowCase Windows[] = {{mmMedian, 1}, {mmMedian, 2}, {mmMean, 1}, {mmMean, 2}, {mmMean, 7}};
  // Levels run from 1 to whatever ProcessRowTopLevel reports, so each available set of row loops
  // is run.
  for (int32_t Level = 1; Level <= detail::ProcessRowTopLevel(); ++Level) {
    const TRowLevel Using(Level);
    for (const TPixelFormat Format : {pf24bit, pf32bit})
      for (const TSize& z : Sizes) {
        const std::string Where = "level " + std::to_string(Level) + ", " + std::to_string(BytesOf(Format) * 8) +
                                  " bits, " + std::to_string(z.W) + " x " + std::to_string(z.H);
        // A seed from the size gives each size its own random image.
        auto In = MakeImage(Format, z.W, z.H, fRandom, static_cast<uint32_t>(z.W * 41 + z.H));
        for (const TWindowCase& c : Windows) {
          SCOPED_TRACE(Where + ", mode " + std::to_string(c.Mode) + " radius " + std::to_string(c.Radius));
          auto Out = MakeImage(Format, z.W, z.H, fOrganPipe, 99);
          TBitmap Expected(*Out);
          MeanMedianReference(*In, Expected, c.Mode, c.Radius, nullptr);
          const bool Ok = !!RastProcessor->MeanMedian_TBitmap(In.get(), Out.get(), c.Mode, c.Radius);
          // Too small an image for any window is refused, and nothing changes.
          EXPECT_EQ(Ok, std::min(z.W, z.H) >= 2);
          EXPECT_EQ(FirstDifference(*Out, Expected), "");
        }
        for (const int32_t Amount : {1, 2}) {
          SCOPED_TRACE(Where + ", blur " + std::to_string(Amount));
          // Both copies start from In; In itself is not changed, so it stays the input for the
          // next size.
          TBitmap Bmp(*In), Expected(*In);
          for (int32_t o = 1; o <= Amount; ++o) SplitBlurReference(Expected, o);
          EXPECT_TRUE(RastProcessor->GaussianBlur_TBitmap(&Bmp, Amount));
          EXPECT_EQ(FirstDifference(Bmp, Expected), "");
        }
      }
  }
}

TEST(RastProcessNeighbour, LargeWindowResultsWrittenPastTheCachesAreTheSame) {
  // A 24-bit result of more than 8 MiB goes to memory a row at a time past the caches; the rows
  // start at four different alignments. The 3 x 3 mean summed plainly is the reference; it writes pixels
  // 2 .. size - 2 (the rest keeps its bytes).
  const int32_t W = 3001, H = 1000;
  // 3001 x 1000 x 3 bytes is 9,003,000 bytes, above 8 MiB (8,388,608).
  auto In = MakeImage(pf24bit, W, H, fRandom, 5);
  auto Out = MakeImage(pf24bit, W, H, fEqual);
  TBitmap Expected(*Out);
  // Rows 2 .. H - 2, as the radius-1 reference gives: centres from Rad + 1 to H - Rad - 1.
  for (int32_t y = 2; y <= H - 2; ++y)
    for (int32_t i = 6; i < 3 * (W - 1); ++i) {
      uint32_t s = 0;
      for (int32_t j = y - 1; j <= y + 1; ++j)
        for (int32_t k = i - 3; k <= i + 3; k += 3) s += In->ScanLine(j)[k];
      // The nine values' mean rounded half up, the same rounding as Statistic: (2s + 9) / 18.
      Expected.ScanLine(y)[i] = static_cast<uint8_t>((2 * s + 9) / 18);
    }
  EXPECT_TRUE(RastProcessor->MeanMedian_TBitmap(In.get(), Out.get(), mmMean, 1));
  EXPECT_EQ(FirstDifference(*Out, Expected), "");
}

TEST(RastProcessNeighbour, BlursRefuseOffsetsBelowOne) {
  auto Bmp = MakeImage(pf24bit, 10, 10, fRandom);
  const TBitmap Before(*Bmp);
  for (const int32_t Offset : {0, -1, -7}) {
    SCOPED_TRACE(Offset);
    // Both blurs are checked for each offset; the image must be unchanged after all of them.
    EXPECT_FALSE(RastProcessor->SplitBlur_TBitmap(Bmp.get(), Offset));
    EXPECT_FALSE(RastProcessor->GaussianBlur_TBitmap(Bmp.get(), Offset));
  }
  EXPECT_EQ(FirstDifference(*Bmp, Before), "");
}

TEST(RastProcessNeighbour, EightBitBlurGoesThroughTwentyFourBitsOnlyWhenEnabled) {
  auto Bmp = MakeImage(pf8bit, 10, 10, fRandom);
  // The switch is a member of the shared processor and stays true after this test.
  RastProcessor->FEnable8To24BitProcess = false;
  EXPECT_FALSE(RastProcessor->SplitBlur_TBitmap(Bmp.get(), 1));
  RastProcessor->FEnable8To24BitProcess = true;
  EXPECT_TRUE(RastProcessor->SplitBlur_TBitmap(Bmp.get(), 1));
  // The 8-bit image is processed and still 8 bits afterwards.
  EXPECT_EQ(Bmp->PixelFormat(), pf8bit);
}

// ---- mosaic, boxes, noise, jitter, smoothing ------------------------------------------------------------

TEST(RastProcessNeighbour, MosaicTakesEachTilesTopLeftPixel) {
  for (const TPixelFormat Format : {pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(BytesOf(Format) * 8);
    auto Bmp = MakeImage(Format, 8, 7, fRandom);
    const TBitmap Source(*Bmp);
    EXPECT_TRUE(RastProcessor->Mosaic_TBitmap(Bmp.get(), 3));
    const int32_t P = BytesOf(Format);
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(std::memcmp(Bmp->ScanLine(y) + P * x, Source.ScanLine(y - y % 3) + P * (x - x % 3), P), 0)
            << x << "," << y;
    // A tile size of 1 is refused.
    EXPECT_FALSE(RastProcessor->Mosaic_TBitmap(Bmp.get(), 1));
  }
  auto a = MakeImage(pf24bit, 8, 7, fRandom), b = MakeImage(pf24bit, 7, 7, fRandom);
  // Source and target of different widths are refused.
  EXPECT_FALSE(RastProcessor->Mosaic_TBitmap0(a.get(), b.get(), 2));
}

TEST(RastProcessNeighbour, BoxGathersNineInOrderAndWritesInPlace) {
  // The callback returns the top-left neighbour, so in place each pixel takes the already
  // changed pixel up-left of it.
  auto Bmp = MakeImage(pf24bit, 9, 6, fRandom);
  TBitmap Expected(*Bmp);
  // Row-major copying into Expected itself chains the moves: (2, 2) gets (1, 1), which already
  // took (0, 0). Border pixels stay.
  for (int32_t y = 1; y <= 4; ++y)
    for (int32_t x = 1; x <= 7; ++x) std::memcpy(Expected.ScanLine(y) + 3 * x, Expected.ScanLine(y - 1) + 3 * (x - 1), 3);
  std::vector<TBGR24> Seen;
  // Also checks that each callback gets exactly nine pixels.
  const T3x3BGR24Func First = [&](const TDynBGR24s& v) {
    EXPECT_EQ(v.size(), 9u);
    return v[0];
  };
  EXPECT_TRUE(RastProcessor->Box3x3_TBitmap(Bmp.get(), First, nullptr, nullptr));
  EXPECT_EQ(FirstDifference(*Bmp, Expected), "");
  // A format whose callback is missing is refused.
  auto Bmp32 = MakeImage(pf32bit, 9, 6, fRandom);
  // Only a 24-bit callback is passed, so the 32-bit image has none and is refused.
  EXPECT_FALSE(RastProcessor->Box3x3_TBitmap(Bmp32.get(), First, nullptr, nullptr));
}

TEST(RastProcessNeighbour, FilterBoxMedianTakesTheFifthOfNine) {
  auto Bmp = MakeImage(pf24bit, 9, 7, fRandom);
  TBitmap Expected(*Bmp);
  // In place in row-major order, like the box, so each window reads medians already written above
  // and to the left. v[4] is the true middle of nine.
  for (int32_t y = 1; y <= 5; ++y)
    for (int32_t x = 1; x <= 7; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        std::vector<uint8_t> v;
        for (int32_t j = y - 1; j <= y + 1; ++j)
          for (int32_t i = x - 1; i <= x + 1; ++i) v.push_back(Expected.ScanLine(j)[3 * i + c]);
        std::sort(v.begin(), v.end());
        Expected.ScanLine(y)[3 * x + c] = v[4];
      }
  EXPECT_TRUE(RastProcessor->MeanMedian_FilterBox_TBitmap(Bmp.get(), 4));
  EXPECT_EQ(FirstDifference(*Bmp, Expected), "");
}

TEST(RastProcessNeighbour, NoiseRefusesAmountsItCannotUse) {
  auto Bmp24 = MakeImage(pf24bit, 6, 6, fRandom);
  auto Bmp8 = MakeImage(pf8bit, 6, 6, fRandom);
  // An amount of 0 is refused for 24 bits as well.
  EXPECT_FALSE(RastProcessor->Noise_TBitmap(Bmp24.get(), 0));
  // 8 bits draw one in (256 - amount): 256 and more would divide by zero.
  for (const int32_t a : {0, 256, 300, -4}) EXPECT_FALSE(RastProcessor->Noise_TBitmap(Bmp8.get(), a)) << a;
  // A fixed seed keeps the random draws the same on every run.
  RandSeed = 12345;
  EXPECT_TRUE(RastProcessor->Noise_TBitmap(Bmp8.get(), 255));
  EXPECT_TRUE(RastProcessor->Noise_TBitmap(Bmp24.get(), 60));
}

TEST(RastProcessNeighbour, JitterOfZeroAndSmoothingOfAFlatImageChangeNothing) {
  auto Bmp = MakeImage(pf24bit, 12, 8, fRandom);
  const TBitmap Before(*Bmp);
  // A jitter of 0 returns true and moves nothing.
  EXPECT_TRUE(RastProcessor->Pixelize_TBitmap(Bmp.get(), 0));
  EXPECT_EQ(FirstDifference(*Bmp, Before), "");
  auto Flat = MakeImage(pf32bit, 12, 8, fEqual);
  const TBitmap FlatBefore(*Flat);
  // A smoothing amount of 0 is refused, while 5 on an all-equal image returns true and leaves it
  // equal.
  EXPECT_FALSE(RastProcessor->RGBSmooth_TBitmap(Flat.get(), 0));
  EXPECT_TRUE(RastProcessor->RGBSmooth_TBitmap(Flat.get(), 5));
  EXPECT_EQ(FirstDifference(*Flat, FlatBefore), "");
}

// The jitter reads the special-effects instance's interpolation switch; at whole-pixel sources the
// interpolated fetch gives the pixel itself, so both fetches make one image from one seed, and
// 32-bit pixels keep their fourth byte.
TEST(RastProcessNeighbour, JitterFetchesTheSameWithAndWithoutInterpolation) {
  ASSERT_NE(RastSFXer, nullptr);
  // The switch belongs to the shared instance, so it is saved here and put back after the loops.
  const bool Saved = RastSFXer->FUseInterpolation;
  for (const TPixelFormat f : {pf24bit, pf32bit})
    for (const TFill Fill : {fRandom, fOrganPipe}) {
      auto Plain = MakeImage(f, 17, 11, Fill);
      auto Interp = MakeImage(f, 17, 11, Fill);
      const TBitmap Before(*Plain);
      RastSFXer->FUseInterpolation = false;
      // The same seed before each run gives both calls the same random offsets.
      RandSeed = 777;
      EXPECT_TRUE(RastProcessor->Pixelize_TBitmap(Plain.get(), 90));
      RastSFXer->FUseInterpolation = true;
      RandSeed = 777;
      EXPECT_TRUE(RastProcessor->Pixelize_TBitmap(Interp.get(), 90));
      // The plain run must have changed something, so the equality below does not pass merely
      // because neither call moved a pixel.
      EXPECT_NE(FirstDifference(*Plain, Before), "") << FillName(Fill);
      EXPECT_EQ(FirstDifference(*Interp, *Plain), "") << FillName(Fill) << " " << f;
    }
  RastSFXer->FUseInterpolation = Saved;
}

}  // namespace
