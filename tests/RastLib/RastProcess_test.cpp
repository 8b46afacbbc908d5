/*
 * Checks the image operations of the shared RastProcessor against small per-pixel references. Most
 * tests build a 7 x 5 fixture in 8, 24 or 32 bits from one palette. CheckCase runs an operation
 * through its dispatching member, over the whole image or a rectangle, and compares every pixel
 * with a reference function. That function is made from the list of colours the operation starts
 * from. An 8-bit image is judged by its colour table, with its indices unchanged, and after every
 * call the processor's active rectangle and region-list pointers must be null again. Further tests
 * cover refusals, rectangle clamping, inspection regions, level tables and palette reduction, and
 * compare the row loops of every processing level with per-pixel functors on wide images.
 */
#include "RastLib/RastProcess.h"

#include "RastLib/RastProcess_Kernel.h"
#include "Toolkit/ColorReduce.h"

#include "Math2dLib/M2dTypeDefine.h"
#include "Math2dLib/M2dVectorFit.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastQuery.h"
#include "Runtime/Classes.h"
#include "Runtime/SysMath.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- fixtures ----------------------------------------------------------------------------------

// Colours that reach the ends of every channel, grays, near-grays and mixed colours.
const TBGR24 Palette[] = {
    {0, 0, 0},       {255, 255, 255}, {0, 0, 255},     {0, 255, 0},     {255, 0, 0},    {127, 127, 127},
    {32, 64, 128},   {90, 200, 10},   {128, 1, 254},   {199, 200, 200}, {1, 2, 3},      {250, 128, 5},
    {77, 77, 78},    {12, 240, 180},  {200, 30, 60},   {128, 128, 128}, {254, 254, 254}, {60, 90, 200},
};
// 35 pixels against 18 palette colours, so the palette wraps: pixel (4, 2) has index 4 + 2 * 7 =
// 18, and 18 mod 18 = 0 gives black.
constexpr int32_t FixW = 7, FixH = 5;

// Walks the palette in row-major order. For example (6, 0) takes entry 6, which is blue 32, green
// 64, red 128 (TBGR24 holds B, G, R in that order).
TBGR24 FixtureColor(int32_t x, int32_t y) {
  return Palette[static_cast<size_t>(x + y * FixW) % std::size(Palette)];
}

// The 256 entries of the 8-bit fixture's colour table: the palette above, then a spread.
TBGR24 TableColor(int32_t i) {
  // Entries below 18 repeat the palette, so an index there stands for the same colour as in the
  // 24-bit fixture.
  if (i < static_cast<int32_t>(std::size(Palette))) return Palette[static_cast<size_t>(i)];
  // The byte casts wrap. For i = 100: blue 3700 mod 256 = 116, green 1105 mod 256 = 81, red 255 -
  // 100 = 155.
  return {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11 + 5), static_cast<uint8_t>(255 - i)};
}

// With x at most 6 and y at most 4, the largest index is 42 + 52 = 94, so only the first 95 table
// entries are used by pixels; (0, 0) is index 0, palette black.
uint8_t FixtureIndex(int32_t x, int32_t y) { return static_cast<uint8_t>((x * 7 + y * 13) % 256); }
// Gives each pixel a different fourth byte from 50 to 96, because x stays below 10. A change to
// it, or a shift of bytes between pixels, therefore shows.
uint8_t FixtureAlpha(int32_t x, int32_t y) { return static_cast<uint8_t>(50 + x + 10 * y); }

// The whole 256-entry table is set before the indices are written. Only the branch for the
// requested format writes pixel bytes.
std::unique_ptr<TBitmap> MakeFixture(TPixelFormat Format) {
  auto Bmp = std::make_unique<TBitmap>(FixW, FixH, Format);
  if (Format == pf8bit) {
    std::vector<TRGBQuad> Table(256);
    for (int32_t i = 0; i < 256; ++i) {
      const TBGR24 c = TableColor(i);
      Table[static_cast<size_t>(i)] = {c.B, c.G, c.R, 0};
    }
    SetDIBColorTable(*Bmp, 0, 256, Table.data());
  }
  for (int32_t y = 0; y < FixH; ++y)
    for (int32_t x = 0; x < FixW; ++x) {
      uint8_t* p = Bmp->ScanLine(y);
      const TBGR24 c = FixtureColor(x, y);
      if (Format == pf8bit) p[x] = FixtureIndex(x, y);
      if (Format == pf24bit) p[3 * x] = c.B, p[3 * x + 1] = c.G, p[3 * x + 2] = c.R;
      if (Format == pf32bit) p[4 * x] = c.B, p[4 * x + 1] = c.G, p[4 * x + 2] = c.R, p[4 * x + 3] = FixtureAlpha(x, y);
    }
  return Bmp;
}

// Reads the colour a pixel stands for whatever the format: an 8-bit pixel goes through its
// colour-table entry, and a 24- or 32-bit pixel gives its first three bytes as B, G, R. Results of
// different formats can therefore be compared directly.
TBGR24 PixelAt(const TBitmap& Bmp, int32_t x, int32_t y) {
  const uint8_t* p = Bmp.ScanLine(y);
  if (Bmp.PixelFormat() == pf8bit) {
    const TRGBQuad q = Bmp.ColorTable()[p[x]];
    return {q.rgbBlue, q.rgbGreen, q.rgbRed};
  }
  const int32_t Bpp = Bmp.PixelFormat() == pf24bit ? 3 : 4;
  return {p[Bpp * x], p[Bpp * x + 1], p[Bpp * x + 2]};
}

// Prints in R, G, B order, although TBGR24 stores blue first.
std::string Str(const TBGR24& c) {
  return "(R " + std::to_string(c.R) + ", G " + std::to_string(c.G) + ", B " + std::to_string(c.B) + ")";
}

// ---- the per-pixel references --------------------------------------------------------------------

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
// Integer division truncates: (255 + 0 + 1) / 3 = 85.
uint8_t Mean3(const TBGR24& c) { return static_cast<uint8_t>((c.R + c.G + c.B) / 3); }
uint8_t Max3(const TBGR24& c) { return std::max({c.R, c.G, c.B}); }
TBGR24 Gray(uint8_t g) { return {g, g, g}; }

// A reference: the colours an operation starts from (the image's, or a colour table's) give the
// function that maps one colour to its expected result.
using TPixelRef = std::function<TBGR24(const TBGR24&)>;
using TMakeRef = std::function<TPixelRef(const std::vector<TBGR24>& AllColors)>;
// For operations whose result depends only on the pixel's own colour, the colour list is ignored.
TMakeRef PerPixel(TPixelRef f) {
  return [f](const std::vector<TBGR24>&) { return f; };
}

// An operation under test through its dispatching member.
using TRunOp = std::function<LongBool(TRastProcessor&, TBitmap*, const TRect*, TList*)>;

struct TPointCase {
  const char* Name;
  TRunOp Run;
  TMakeRef Ref;
  // When false, CheckCases skips the 8-bit format for that case.
  bool Palette8 = true;  // an 8-bit image is processed through its colour table
};

// Runs one case on one format over the rectangle (null: the whole image) and compares every pixel
// with the reference: inside the rectangle the reference of the original colour, outside the
// original; the fourth byte of 32-bit pixels never changes. An 8-bit image keeps its indices and
// every colour-table entry follows the reference.
void CheckCase(const TPointCase& Case, TPixelFormat Format, const TRect* Rect) {
  SCOPED_TRACE(std::string(Case.Name) + " on " + std::to_string(PixelFormatBits(Format)) + " bits" +
               (Rect ? " in a rectangle" : ""));
  auto Bmp = MakeFixture(Format);
  const TBitmap Original(*Bmp);
  // The colour list is the 256 table colours for an 8-bit image, or the 35 fixture pixels, repeats
  // included, otherwise. References that need statistics (contrast pivots, level ranges,
  // histograms) compute them from it, so repeated colours weigh in.
  std::vector<TBGR24> All;
  if (Format == pf8bit) {
    for (int32_t i = 0; i < 256; ++i) All.push_back(TableColor(i));
  } else {
    for (int32_t y = 0; y < FixH; ++y)
      for (int32_t x = 0; x < FixW; ++x) All.push_back(FixtureColor(x, y));
  }
  // The reference is made before the run, from the colours as they were.
  const TPixelRef Ref = Case.Ref(All);
  ASSERT_TRUE(Case.Run(*RastProcessor, Bmp.get(), Rect, nullptr));
  // Each dispatching member must clear the active rectangle and region list it set. A leftover
  // pointer would limit the next call to a stale area.
  EXPECT_EQ(RastProcessor->FPActImageProcessMinMax, nullptr);
  EXPECT_EQ(RastProcessor->FPActProcessMinMaxSortList, nullptr);
  ASSERT_EQ(Bmp->PixelFormat(), Format);
  // For 8-bit images every table entry is checked, used or not, and no index may change.
  // CheckCases never passes a rectangle here, because the table change reaches all pixels.
  if (Format == pf8bit) {
    for (int32_t i = 0; i < 256; ++i) {
      const TRGBQuad q = Bmp->ColorTable()[static_cast<size_t>(i)];
      const TBGR24 Want = Ref(TableColor(i));
      ASSERT_EQ((TBGR24{q.rgbBlue, q.rgbGreen, q.rgbRed}), Want)
          << "entry " << i << " from " << Str(TableColor(i)) << ", want " << Str(Want);
    }
    for (int32_t y = 0; y < FixH; ++y) {
      for (int32_t x = 0; x < FixW; ++x) ASSERT_EQ(Bmp->ScanLine(y)[x], FixtureIndex(x, y));
    }
    return;
  }
  for (int32_t y = 0; y < FixH; ++y)
    for (int32_t x = 0; x < FixW; ++x) {
      // Both rectangle edges are inclusive: Inner {1, 1, 5, 3} covers columns 1..5 and rows 1..3,
      // 15 pixels.
      const bool Inside = !Rect || (x >= Rect->Left && x <= Rect->Right && y >= Rect->Top && y <= Rect->Bottom);
      const TBGR24 From = FixtureColor(x, y);
      const TBGR24 Want = Inside ? Ref(From) : From;
      ASSERT_EQ(PixelAt(*Bmp, x, y), Want) << "pixel (" << x << ", " << y << ") from " << Str(From) << ", want "
                                           << Str(Want);
      if (Format == pf32bit) {
        ASSERT_EQ(Bmp->ScanLine(y)[4 * x + 3], FixtureAlpha(x, y));
      }
    }
}

// Each case runs on 24, 32 and, unless excluded, 8 bits over the whole image. The 24- and 32-bit
// runs repeat over Inner.
void CheckCases(const std::vector<TPointCase>& Cases) {
  const TRect Inner{1, 1, 5, 3};
  for (const TPointCase& Case : Cases)
    for (TPixelFormat Format : {pf24bit, pf32bit, pf8bit}) {
      if (Format == pf8bit && !Case.Palette8) continue;
      CheckCase(Case, Format, nullptr);
      if (Format != pf8bit) CheckCase(Case, Format, &Inner);
    }
}

class RastProcessTest : public ::testing::Test {
protected:
  // The fixture refers to the process-wide instance; it does not own it.
  TRastProcessor& P = *RastProcessor;
};

}  // namespace

// ---- the instance and the skeleton ------------------------------------------------------------------

TEST_F(RastProcessTest, TheInstanceAndItsTables) {
  ASSERT_NE(RastProcessor, nullptr);
  EXPECT_EQ(ToUtf8(P.UnitFileName()), "RastProcess");
  // Both switches must be on by default.
  EXPECT_TRUE(P.FEnable8To24BitProcess);
  EXPECT_TRUE(P.FAssignDifferPixelsInSingleColor);
  // Each of the three nine-element tables must have its size from the start.
  EXPECT_EQ(P.F9Bgr24s.size(), 9u);
  EXPECT_EQ(P.F9Bgr32s.size(), 9u);
  EXPECT_EQ(P.F9Ints.size(), 9u);
  ASSERT_NE(RastProcessTempBitmap, nullptr);
  // The three checked entries follow one form, {255, i, i, 255} in TBGR32 order.
  EXPECT_EQ(RastDifferenceColors[0], (TBGR32{255, 0, 0, 255}));
  EXPECT_EQ(RastDifferenceColors[200], (TBGR32{255, 200, 200, 255}));
  EXPECT_EQ(RastDifferenceColors[255], (TBGR32{255, 255, 255, 255}));
}

TEST_F(RastProcessTest, BadBitmapsAndRowsAreRefusedAndLeftAlone) {
  // A zero width makes the bitmap empty. 16 bits is not a handled format.
  TBitmap Empty(0, 4, pf24bit);
  TBitmap Bits16(3, 3, pf16bit);
  TBitmap Bits24(3, 3, pf24bit);
  EXPECT_FALSE(P.GrayScale_TBitmap(nullptr, gsRGB));
  EXPECT_FALSE(P.GrayScale_TBitmap(&Empty, gsRGB));
  EXPECT_FALSE(P.GrayScale_TBitmap(&Bits16, gsRGB));
  // A member of one format refuses the others.
  EXPECT_FALSE(P.GrayScale_TBitmap32(&Bits24, gsRGB));
  EXPECT_FALSE(P.GrayScale_TBitmap8(&Bits24, gsRGB));
  // An empty row array is refused before any row is read.
  TPConstBGR24sArray NoRows;
  EXPECT_FALSE(P.GrayScale_Scanline24(NoRows, 3, 3, gsRGB));
  // Fewer rows than the height, and rows wider than any image may be.
  TPConstBGR24sArray Rows;
  // Rows for a 3 x 3 image: asking for height 4 needs more rows than exist, and a width above
  // MaxRowPixels is refused outright.
  ASSERT_TRUE(RastManager->CreateBGR24Scanlines_TBitmap(&Bits24, Rows));
  EXPECT_FALSE(P.GrayScale_Scanline24(Rows, 3, 4, gsRGB));
  EXPECT_FALSE(P.GrayScale_Scanline24(Rows, MaxRowPixels + 1, 3, gsRGB));
}

// Inversion maps a byte x to 255 - x, which never equals x, so the number of changed pixels is
// exactly the number processed. In the last case left 10 and right 20 are both clamped to column
// 6, giving one column of 5 rows.
TEST_F(RastProcessTest, ARectangleOffTheImageOrUpsideDownDoesNothing) {
  struct Case {
    TRect Rect;
    int32_t ChangedPixels;
  } Cases[] = {
      {{-5, -5, 100, 100}, FixW * FixH},  // clamped to the whole image
      {{2, 3, 2, 3}, 1},                  // one pixel
      {{0, 3, 6, 1}, 0},                  // bottom above top
      {{10, 0, 20, 4}, FixH},             // clamped onto the last column
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    auto Bmp = MakeFixture(pf24bit);
    const TBitmap Before(*Bmp);
    // The call succeeds even when the rectangle leaves nothing to process.
    ASSERT_TRUE(P.Invert_TBitmap(Bmp.get(), &Cases[i].Rect)) << "case " << i;
    int32_t Changed = 0;
    for (int32_t y = 0; y < FixH; ++y)
      for (int32_t x = 0; x < FixW; ++x) Changed += !(PixelAt(*Bmp, x, y) == PixelAt(Before, x, y));
    EXPECT_EQ(Changed, Cases[i].ChangedPixels) << "case " << i;
  }
}

// The rectangle covers the whole image, yet pixels outside both regions must stay as they were, so
// a region list replaces the rectangle. The overlap of A and B, columns 2..3 of row 1, is inverted
// twice.
TEST_F(RastProcessTest, InspectionRegionsAreProcessedEachOnce) {
  // Two overlapping regions: the overlap is inverted twice and so comes back.
  TFRect A{}, B{};
  A.Left = 0.4, A.Top = 0, A.Right = 2.6, A.Bottom = 1;  // rounds to columns 0..3, rows 0..1
  B.Left = 2, B.Top = 1, B.Right = 4, B.Bottom = 2;
  TList Regions;
  Regions.Add(&A);
  Regions.Add(&B);
  const TRect Ignored{0, 0, 6, 4};
  auto Bmp = MakeFixture(pf32bit);
  ASSERT_TRUE(P.Invert_TBitmap(Bmp.get(), &Ignored, &Regions));
  EXPECT_EQ(P.FPActImageProcessMinMax, nullptr);
  EXPECT_EQ(P.FPActProcessMinMaxSortList, nullptr);
  for (int32_t y = 0; y < FixH; ++y)
    for (int32_t x = 0; x < FixW; ++x) {
      // Pixels inside exactly one region are inverted; those in neither or both keep their colour.
      const int InA = x <= 3 && y <= 1, InB = x >= 2 && x <= 4 && y >= 1 && y <= 2;
      const TBGR24 c = FixtureColor(x, y);
      const TBGR24 Want = (InA + InB) % 2 ? TBGR24{uint8_t(255 - c.B), uint8_t(255 - c.G), uint8_t(255 - c.R)} : c;
      EXPECT_EQ(PixelAt(*Bmp, x, y), Want) << "pixel (" << x << ", " << y << ")";
    }
}

// ---- gray conversions -------------------------------------------------------------------------------

TEST_F(RastProcessTest, GrayScaleAgainstItsReference) {
  // gsRGB gives the truncated mean of the three channels, and gsHSV their maximum (the HSV value).
  CheckCases({
      {"GrayScale gsRGB", [](TRastProcessor& p, TBitmap* b, const TRect* r,
                             TList* l) { return p.GrayScale_TBitmap(b, gsRGB, r, l); },
       PerPixel([](const TBGR24& c) { return Gray(Mean3(c)); })},
      {"GrayScale gsHSV", [](TRastProcessor& p, TBitmap* b, const TRect* r,
                             TList* l) { return p.GrayScale_TBitmap(b, gsHSV, r, l); },
       PerPixel([](const TBGR24& c) { return Gray(Max3(c)); })},
  });
}

TEST_F(RastProcessTest, GrayScaleIntoASecondBitmapLeavesTheSourceAsItWas) {
  for (TPixelFormat Format : {pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(PixelFormatBits(Format));
    auto Src = MakeFixture(Format);
    const TBitmap Before(*Src);
    // A null target asks the member to create the output bitmap. The test takes ownership of it on
    // the next line.
    TBitmap* Out = nullptr;
    ASSERT_TRUE(P.GrayScale_TBitmap(Src.get(), Out, gsRGB));
    std::unique_ptr<TBitmap> Owned(Out);
    // The source keeps its format and its pixels.
    ASSERT_EQ(Src->PixelFormat(), Format);
    for (int32_t y = 0; y < FixH; ++y) {
      for (int32_t x = 0; x < FixW; ++x) ASSERT_EQ(PixelAt(*Src, x, y), PixelAt(Before, x, y));
    }
    // The output is 24 bits for every source format, an 8-bit source included.
    ASSERT_EQ(Out->PixelFormat(), pf24bit);
    ASSERT_EQ(Out->Width(), FixW);
    for (int32_t y = 0; y < FixH; ++y) {
      // The expected gray comes from the colour each source pixel stood for, read through the
      // table for 8 bits.
      for (int32_t x = 0; x < FixW; ++x) ASSERT_EQ(PixelAt(*Out, x, y), Gray(Mean3(PixelAt(Before, x, y))));
    }
  }
  // An existing target is replaced; an empty source is refused.
  auto Src = MakeFixture(pf24bit);
  // A 2 x 2 8-bit target is kept as the same object but reshaped: it must end at 24 bits and at
  // least 7 columns wide for column 6 to be read.
  TBitmap Target(2, 2, pf8bit);
  TBitmap* pTarget = &Target;
  ASSERT_TRUE(P.GrayScale(Src.get(), pTarget, gsHSV));
  EXPECT_EQ(pTarget, &Target);
  EXPECT_EQ(Target.PixelFormat(), pf24bit);
  EXPECT_EQ(PixelAt(Target, 6, 0), Gray(Max3(FixtureColor(6, 0))));
  TBitmap Empty;
  // The empty source is refused even though the target is valid.
  EXPECT_FALSE(P.GrayScale_TBitmap(&Empty, pTarget, gsRGB));
}

namespace {

// Per-channel references.
TBGR24 EachChannel(const TBGR24& c, const std::function<uint8_t(uint8_t, int)>& f) {
  // The channel numbers match the order of Pivots and of the per-channel tables below.
  return {f(c.B, 2), f(c.G, 1), f(c.R, 0)};  // channel 0 red, 1 green, 2 blue
}

// The rounded mean of each channel over the colours, as the contrast pivot.
std::array<uint8_t, 3> Pivots(const std::vector<TBGR24>& All) {
  // One histogram per channel over the colour list. Repeated colours count each time.
  THistogramTable H[3]{};
  for (const TBGR24& c : All) ++H[0][c.R], ++H[1][c.G], ++H[2][c.B];
  std::array<uint8_t, 3> T{};
  for (int k = 0; k < 3; ++k) RastManager->Threashold_Average(H[k], T[static_cast<size_t>(k)]);
  return T;
}

// A positive amount pushes each channel away from its pivot t by d and clamps: with t = 128 and
// 60, 128 goes to 68 and 129 to 189. A negative amount pulls toward t but stops there: with -70,
// 250 goes to 180 and 150 to 128. Amounts beyond 255 act as 255.
TMakeRef ContrastRef(int Value) {
  return [Value](const std::vector<TBGR24>& All) -> TPixelRef {
    const auto T = Pivots(All);
    const int v = std::clamp(Value, -255, 255), d = std::abs(v);
    return [=](const TBGR24& c) {
      return EachChannel(c, [&](uint8_t x, int k) {
        const int t = T[static_cast<size_t>(k)];
        if (v > 0) return Clamp(x > t ? x + d : x - d);
        return static_cast<uint8_t>(x > t ? std::max(t, x - d) : std::min(t, x + d));
      });
    };
  };
}

// Moves each channel away from the lightness l = (max + min) >> 1 by the factor Value / 255. For
// blue 128, green 1, red 254 and 100: l = 127, red 254 + 127 * 0.392 clamps to 255, green 1 - 126
// * 0.392 clamps to 0, and blue rounds to 128. Values beyond 255 act as 255.
TPixelRef SaturationRef(int Value) {
  const long double f = std::clamp(Value, -255, 255) / 255.0L;
  return [f](const TBGR24& c) {
    const int l = (Max3(c) + std::min({c.R, c.G, c.B})) >> 1;
    return EachChannel(c, [&](uint8_t x, int) { return Clamp(static_cast<int>(Round(x + (x - l) * f))); });
  };
}

TPixelRef PosterizeRef(bool R, bool G, bool B, int LR, int LG, int LB, bool Enhance) {
  // The mask keeps bits L mod 8 up to 7, summing 2 to the power k: L = 6 gives 64 + 128 = 192, L =
  // 3 gives 248, L = 9 acts as 1 and gives 254, L = 0 gives 255, L = 15 gives 128.
  const auto Mask = [](int L) {
    int m = 0;
    for (int k = L % 8; k <= 7; ++k) m += static_cast<int>(std::lround(std::exp(k * std::log(2.0))));
    return m;
  };
  return [=](const TBGR24& c) {
    const bool In[3] = {R, G, B};
    const int M[3] = {Mask(LR), Mask(LG), Mask(LB)};
    return EachChannel(c, [&](uint8_t x, int k) {
      // Channels not selected keep their value, whatever their level.
      if (!In[k]) return x;
      // Without enhancement the low bits are cleared; with it they are set. For 0x7F and mask 0xC0
      // that gives 0x40 or 0x7F, as the single-pixel test checks.
      return static_cast<uint8_t>(Enhance ? (x & M[k]) | (~M[k] & 0xFF) : x & M[k]);
    });
  };
}

// Per channel, the range from the smallest to the largest value in the colour list is cut into
// bands of width s = max(d / f, 1), with f at least 2, so level 1 acts as 2. The first band goes
// to the minimum, band f to the maximum and the others to their rounded middle. Level 7 over
// 0..255 gives s = 36, and 100 falls in band 3 and becomes 2.5 * 36 = 90.
TMakeRef ColorLevelRef(int Level) {
  return [Level](const std::vector<TBGR24>& All) -> TPixelRef {
    int Mn[3] = {255, 255, 255}, Mx[3] = {0, 0, 0};
    for (const TBGR24& c : All) {
      const int v[3] = {c.R, c.G, c.B};
      for (int k = 0; k < 3; ++k) Mn[k] = std::min(Mn[k], v[k]), Mx[k] = std::max(Mx[k], v[k]);
    }
    return [=](const TBGR24& c) {
      return EachChannel(c, [&](uint8_t i, int k) -> uint8_t {
        const int d = Mx[k] - Mn[k];
        // A channel with a single value in the list keeps it.
        if (d == 0) return i;
        const int f = std::max(Level, 2), s = std::max(d / f, 1), g = (i / s + 1) % 256;
        if (g == 1) return static_cast<uint8_t>(Mn[k]);
        if (g == f) return static_cast<uint8_t>(Mx[k]);
        return static_cast<uint8_t>(Round((g - 0.5L) * s) % 256);
      });
    };
  };
}

// Uses bands of width s = 255 / a on the gray, with a clamped to 2..255. The first band gives 0,
// band a gives 255, the others their lower edge. With level 4, s = 63: gray 100 gives 63, 200
// gives 255 and 252 gives 252.
TPixelRef GrayLevelRef(int Level, bool Hsv) {
  return [=](const TBGR24& c) {
    const int a = std::clamp(Level, 2, 255), s = 255 / a, i = Hsv ? Max3(c) : Mean3(c);
    const int g = std::min(i / s + 1, 255);
    return Gray(g == 1 ? 0 : g == a ? 255 : static_cast<uint8_t>(std::min(s * (i / s), 255)));
  };
}

// The ranges are open and their ends are clamped first, so a channel of 255 is never inside a
// range that reaches 255, and tolerance 0 leaves every range empty.
bool InOpenBox(const TBGR24& c, int R, int G, int B, int Tol) {
  const auto In = [Tol](int v, int a) { return Clamp(a - Tol) < v && v < Clamp(a + Tol); };
  return In(c.R, R) && In(c.G, G) && In(c.B, B);
}

// Converting to the fixed signature lets the cases below use lambdas with auto parameters inside
// one braced list.
TRunOp Op(std::function<LongBool(TRastProcessor&, TBitmap*, const TRect*, TList*)> f) { return f; }

}  // namespace

// AddRGB takes red, green and blue amounts, so blue gets +300 and clamps to 255. Brightness -300
// acts like -255, and Contrast -300 and Saturation 400 are checked against the clamped references.
TEST_F(RastProcessTest, AddBrightnessContrastAndSaturationAgainstTheirReferences) {
  CheckCases({
      {"AddRGB", Op([](auto& p, auto b, auto r, auto l) { return p.AddRGB_TBitmap(b, 30, -40, 300, r, l); }),
       PerPixel([](const TBGR24& c) { return TBGR24{Clamp(c.B + 300), Clamp(c.G - 40), Clamp(c.R + 30)}; })},
      {"Brightness 40", Op([](auto& p, auto b, auto r, auto l) { return p.Brightness_TBitmap(b, 40, r, l); }),
       PerPixel([](const TBGR24& c) { return EachChannel(c, [](uint8_t x, int) { return Clamp(x + 40); }); })},
      {"Brightness -300", Op([](auto& p, auto b, auto r, auto l) { return p.Brightness_TBitmap(b, -300, r, l); }),
       PerPixel([](const TBGR24& c) { return EachChannel(c, [](uint8_t x, int) { return Clamp(x - 255); }); })},
      {"Contrast 60", Op([](auto& p, auto b, auto r, auto l) { return p.Contrast_TBitmap(b, 60, r, l); }),
       ContrastRef(60)},
      {"Contrast -70", Op([](auto& p, auto b, auto r, auto l) { return p.Contrast_TBitmap(b, -70, r, l); }),
       ContrastRef(-70)},
      {"Contrast 0", Op([](auto& p, auto b, auto r, auto l) { return p.Contrast_TBitmap(b, 0, r, l); }),
       PerPixel([](const TBGR24& c) { return c; })},
      {"Contrast -300", Op([](auto& p, auto b, auto r, auto l) { return p.Contrast_TBitmap(b, -300, r, l); }),
       ContrastRef(-300)},
      {"Saturation 100", Op([](auto& p, auto b, auto r, auto l) { return p.Saturation_TBitmap(b, 100, r, l); }),
       PerPixel(SaturationRef(100))},
      {"Saturation -180", Op([](auto& p, auto b, auto r, auto l) { return p.Saturation_TBitmap(b, -180, r, l); }),
       PerPixel(SaturationRef(-180))},
      {"Saturation 400", Op([](auto& p, auto b, auto r, auto l) { return p.Saturation_TBitmap(b, 400, r, l); }),
       PerPixel(SaturationRef(255))},
  });
}

// RGBChannel zeroes the channels not named. Posterize with red and blue leaves green alone, so its
// level 3 is unused; ColorLevelize 1 must act as level 2.
TEST_F(RastProcessTest, ChannelsInvertPosterizeAndLevelsAgainstTheirReferences) {
  CheckCases({
      {"RGBChannel red", Op([](auto& p, auto b, auto r, auto l) { return p.RGBChannel_TBitmap(b, {chRed}, r, l); }),
       PerPixel([](const TBGR24& c) { return TBGR24{0, 0, c.R}; })},
      {"RGBChannel green blue",
       Op([](auto& p, auto b, auto r, auto l) { return p.RGBChannel_TBitmap(b, {chGreen, chBlue}, r, l); }),
       PerPixel([](const TBGR24& c) { return TBGR24{c.B, c.G, 0}; })},
      {"Invert", Op([](auto& p, auto b, auto r, auto l) { return p.Invert_TBitmap(b, r, l); }),
       PerPixel([](const TBGR24& c) { return EachChannel(c, [](uint8_t x, int) { return uint8_t(255 - x); }); })},
      {"Posterize", Op([](auto& p, auto b, auto r, auto l) {
         return p.Posterize_TBitmap(b, {chRed, chBlue}, 6, 3, 9, false, r, l);
       }),
       PerPixel(PosterizeRef(true, false, true, 6, 3, 9, false))},
      {"Posterize enhanced", Op([](auto& p, auto b, auto r, auto l) {
         return p.Posterize_TBitmap(b, {chRed, chGreen, chBlue}, 6, 0, 15, true, r, l);
       }),
       PerPixel(PosterizeRef(true, true, true, 6, 0, 15, true))},
      {"ColorLevelize 4", Op([](auto& p, auto b, auto r, auto l) { return p.ColorLevelize_TBitmap(b, 4, r, l); }),
       ColorLevelRef(4)},
      {"ColorLevelize 1", Op([](auto& p, auto b, auto r, auto l) { return p.ColorLevelize_TBitmap(b, 1, r, l); }),
       ColorLevelRef(1)},
      {"ColorLevelize 7", Op([](auto& p, auto b, auto r, auto l) { return p.ColorLevelize_TBitmap(b, 7, r, l); }),
       ColorLevelRef(7)},
  });
}

// GrayLevelize levels 1 and 1000 act as 2 and 255. GrayInterval clamps the mean gray into the
// range whichever bound comes first. Dichotomy makes a mean below the threshold black, so 0 gives
// all white, and with 255 only (255, 255, 255) has a mean reaching it.
TEST_F(RastProcessTest, GrayLevelsIntervalsAndThresholdsAgainstTheirReferences) {
  CheckCases({
      {"GrayLevelize 4", Op([](auto& p, auto b, auto r, auto l) { return p.GrayLevelize_TBitmap(b, 4, gsRGB, r, l); }),
       PerPixel(GrayLevelRef(4, false))},
      {"GrayLevelize 1 as 2",
       Op([](auto& p, auto b, auto r, auto l) { return p.GrayLevelize_TBitmap(b, 1, gsRGB, r, l); }),
       PerPixel(GrayLevelRef(2, false))},
      {"GrayLevelize 16 HSV",
       Op([](auto& p, auto b, auto r, auto l) { return p.GrayLevelize_TBitmap(b, 16, gsHSV, r, l); }),
       PerPixel(GrayLevelRef(16, true))},
      {"GrayLevelize 1000 as 255",
       Op([](auto& p, auto b, auto r, auto l) { return p.GrayLevelize_TBitmap(b, 1000, gsRGB, r, l); }),
       PerPixel(GrayLevelRef(255, false))},
      {"GrayInterval", Op([](auto& p, auto b, auto r, auto l) { return p.GrayInterval_TBitmap(b, 50, 180, r, l); }),
       PerPixel([](const TBGR24& c) { return Gray(std::clamp<uint8_t>(Mean3(c), 50, 180)); })},
      {"GrayInterval reversed",
       Op([](auto& p, auto b, auto r, auto l) { return p.GrayInterval_TBitmap(b, 180, 50, r, l); }),
       PerPixel([](const TBGR24& c) { return Gray(std::clamp<uint8_t>(Mean3(c), 50, 180)); })},
      {"Dichotomy 128",
       Op([](auto& p, auto b, auto r, auto l) { return p.Dichotomy_TBitmap(b, 128, true, r, l); }),
       PerPixel([](const TBGR24& c) { return Gray(Mean3(c) < 128 ? 0 : 255); })},
      {"Dichotomy 0 is all white",
       Op([](auto& p, auto b, auto r, auto l) { return p.Dichotomy_TBitmap(b, 0, true, r, l); }),
       PerPixel([](const TBGR24&) { return Gray(255); })},
      {"Dichotomy 255 keeps only white",
       Op([](auto& p, auto b, auto r, auto l) { return p.Dichotomy_TBitmap(b, 255, true, r, l); }),
       PerPixel([](const TBGR24& c) { return Gray(c == Gray(255) ? 255 : 0); })},
  });
}

TEST_F(RastProcessTest, ColourDeletionExtractionSkinAndReplacementAgainstTheirReferences) {
  // RGBToColor(9, 8, 7) is red 9, green 8, blue 7, which the reference writes as TBGR24{7, 8, 9}.
  const TColor Else = RGBToColor(9, 8, 7);
  // DeleteRGB blacks out colours inside the open box and ExtractRGB blacks out those outside it.
  // With tolerance 130 around 128 the ends clamp to 0 and 255, so channels at 0 or 255 still fall
  // outside. The skin test keeps colours with HSV hue 10..50 and value 80..230, both ends
  // included.
  CheckCases({
      {"DeleteRGB", Op([](auto& p, auto b, auto r, auto l) { return p.DeleteRGB_TBitmap(b, 128, 64, 32, 10, 10, 10, r, l); }),
       PerPixel([](const TBGR24& c) { return InOpenBox(c, 128, 64, 32, 10) ? Gray(0) : c; })},
      {"DeleteRGB wide", Op([](auto& p, auto b, auto r, auto l) { return p.DeleteRGB_TBitmap(b, 128, 128, 128, 130, 130, 130, r, l); }),
       PerPixel([](const TBGR24& c) { return InOpenBox(c, 128, 128, 128, 130) ? Gray(0) : c; })},
      // The ranges are open: with no tolerance nothing lies inside.
      {"DeleteRGB tolerance 0", Op([](auto& p, auto b, auto r, auto l) { return p.DeleteRGB_TBitmap(b, 128, 64, 32, 0, 0, 0, r, l); }),
       PerPixel([](const TBGR24& c) { return c; })},
      {"ExtractRGB", Op([](auto& p, auto b, auto r, auto l) { return p.ExtractRGB_TBitmap(b, 128, 128, 128, 60, 60, 60, r, l); }),
       PerPixel([](const TBGR24& c) { return InOpenBox(c, 128, 128, 128, 60) ? c : Gray(0); })},
      {"ExtractSkinColor", Op([](auto& p, auto b, auto r, auto l) { return p.ExtractSkinColor_TBitmap(b, 10, 50, 80, 230, r, l); }),
       PerPixel([](const TBGR24& c) {
         uint16_t H = 0;
         uint8_t S = 0, V = 0;
         RastManager->ColorRGB2HSV(c.R, c.G, c.B, H, S, V);
         return H >= 10 && H <= 50 && V >= 80 && V <= 230 ? c : Gray(0);
       })},
      {"ReplaceColor", Op([](auto& p, auto b, auto r, auto l) {
         // Only an exact match of pure red is replaced. With no else colour every other pixel
         // keeps its colour.
         return p.ReplaceColor_TBitmap(b, RGBToColor(255, 0, 0), RGBToColor(1, 2, 3), nullptr, r, l);
       }),
       PerPixel([](const TBGR24& c) { return c == TBGR24{0, 0, 255} ? TBGR24{3, 2, 1} : c; })},
      {"ReplaceColor with else", Op([Else](auto& p, auto b, auto r, auto l) {
         // With an else colour, every pixel that is not exactly gray 127 takes it.
         return p.ReplaceColor_TBitmap(b, RGBToColor(127, 127, 127), RGBToColor(1, 2, 3), &Else, r, l);
       }),
       PerPixel([](const TBGR24& c) { return c == Gray(127) ? TBGR24{3, 2, 1} : TBGR24{7, 8, 9}; })},
  });
}

TEST_F(RastProcessTest, ColourTableBlackAndWhiteFillAllFourBytes) {
  TColorTable Table{};
  for (size_t i = 0; i < 256; ++i) Table[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 7};
  // On a table, the threshold writes all four bytes: entries below 100 become 0 throughout,
  // entries from 100 on become 255 throughout.
  ASSERT_TRUE(P.Dichotomy_TColorTable(Table, 100));
  EXPECT_EQ(Table[99], (TBGR32{0, 0, 0, 0}));
  EXPECT_EQ(Table[100], (TBGR32{255, 255, 255, 255}));
  // Nothing lies strictly inside a range that ends at 255: the white entries become black too.
  ASSERT_TRUE(P.ExtractRGB_TColorTable(Table, 250, 250, 250, 20, 20, 20));
  EXPECT_EQ(Table[100], (TBGR32{0, 0, 0, 0}));
  // The channel operations leave the fourth byte.
  for (size_t i = 0; i < 256; ++i) Table[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 7};
  // Brightness works per channel and keeps the fourth byte 7: entry 20 becomes 30.
  ASSERT_TRUE(P.Brightness_TColorTable(Table, 10));
  EXPECT_EQ(Table[20], (TBGR32{30, 30, 30, 7}));
}

// A uniform histogram gives the pivot of a ramp. For any negative amount, each value must stay
// between itself and the pivot.
TEST_F(RastProcessTest, ContrastNeverCrossesThePivotWhenItShrinks) {
  // A ramp: every channel's pivot is the mean, 127 or 128; any negative amount moves values onto it
  // and no further.
  TBitmap Bmp(256, 1, pf24bit);
  for (int x = 0; x < 256; ++x) Bmp.ScanLine(0)[3 * x] = Bmp.ScanLine(0)[3 * x + 1] = Bmp.ScanLine(0)[3 * x + 2] = uint8_t(x);
  ASSERT_TRUE(P.Contrast_TBitmap(&Bmp, -200));
  uint8_t T = 0;
  THistogramTable H{};
  H.fill(1);
  ASSERT_TRUE(RastManager->Threashold_Average(H, T));
  for (int x = 0; x < 256; ++x) {
    const int v = Bmp.ScanLine(0)[3 * x];
    if (x > T) EXPECT_TRUE(v >= T && v <= x) << x;
    else EXPECT_TRUE(v <= T && v >= x) << x;
  }
}

TEST_F(RastProcessTest, PosterizeLevelSixOnRed0x7F) {
  TBitmap Bmp(1, 1, pf24bit);
  for (bool Enhance : {false, true}) {
    Bmp.ScanLine(0)[2] = 0x7F;
    ASSERT_TRUE(P.Posterize_TBitmap(&Bmp, {chRed}, 6, 0, 0, Enhance));
    EXPECT_EQ(Bmp.ScanLine(0)[2], Enhance ? 0x7F : 0x40);
  }
}

// Level 0 is refused before anything is written, for each format, for a colour table and for
// indexed rows.
TEST_F(RastProcessTest, GrayLevelsOfZeroAreRefused) {
  for (TPixelFormat Format : {pf8bit, pf24bit, pf32bit}) {
    auto Bmp = MakeFixture(Format);
    const TBitmap Before(*Bmp);
    EXPECT_FALSE(P.GrayLevelize_TBitmap(Bmp.get(), 0, gsRGB)) << PixelFormatBits(Format);
    for (int32_t y = 0; y < FixH; ++y)
      for (int32_t x = 0; x < FixW; ++x) ASSERT_EQ(PixelAt(*Bmp, x, y), PixelAt(Before, x, y));
  }
  TColorTable Table{};
  EXPECT_FALSE(P.GrayLevelize_TColorTable(Table, 0, gsRGB));
  auto Bmp = MakeFixture(pf8bit);
  TPConstRGB8sArray Rows;
  ASSERT_TRUE(RastManager->CreateRGB8Scanlines_TBitmap(Bmp.get(), Rows));
  EXPECT_FALSE(P.GrayLevelize_Scanline8(Rows, FixW, FixH, Table, 0));
}

// Each index is rewritten to the gray level of the table entry it stood for; the reference's red
// byte is that gray. Index 0, palette black, gives 0.
TEST_F(RastProcessTest, GrayLevelsOfIndicesFollowTheirEntries) {
  auto Bmp = MakeFixture(pf8bit);
  TColorTable Table{};
  for (size_t i = 0; i < 256; ++i) {
    const TBGR24 c = TableColor(int32_t(i));
    Table[i] = {c.B, c.G, c.R, 0};
  }
  TPConstRGB8sArray Rows;
  ASSERT_TRUE(RastManager->CreateRGB8Scanlines_TBitmap(Bmp.get(), Rows));
  ASSERT_TRUE(P.GrayLevelize_Scanline8(Rows, FixW, FixH, Table, 4));
  for (int32_t y = 0; y < FixH; ++y)
    for (int32_t x = 0; x < FixW; ++x)
      EXPECT_EQ(Bmp->ScanLine(y)[x], GrayLevelRef(4, false)(TableColor(FixtureIndex(x, y))).R) << x << ", " << y;
}

// Index 0 (white) and 10 (gray 200) end as index 255, while 255 (black), 20 (mean 20) and 5 (gray
// 100) end as index 0. Entries 0 and 255 become black and white so the new indices read as
// intended, and entry 10 keeps its colour.
TEST_F(RastProcessTest, DichotomyOfIndicesClassifiesByTheColoursTheyStoodFor) {
  // Entry 0 is white and entry 255 black: rewriting them first would turn the light pixels black.
  TBitmap Bmp(4, 2, pf8bit);
  std::vector<TRGBQuad> Table(256, TRGBQuad{100, 100, 100, 0});
  Table[0] = {255, 255, 255, 0};
  Table[255] = {0, 0, 0, 0};
  Table[10] = {200, 200, 200, 0};
  Table[20] = {10, 20, 30, 0};
  SetDIBColorTable(Bmp, 0, 256, Table.data());
  const uint8_t Indices[2][4] = {{0, 255, 10, 20}, {5, 0, 255, 10}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) Bmp.ScanLine(y)[x] = Indices[y][x];
  ASSERT_TRUE(P.Dichotomy_TBitmap(&Bmp, 128, false));
  const uint8_t Want[2][4] = {{255, 0, 255, 0}, {0, 255, 0, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Bmp.ScanLine(y)[x], Want[y][x]) << x << ", " << y;
  EXPECT_EQ(Bmp.ColorTable()[0], (TRGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(Bmp.ColorTable()[255], (TRGBQuad{255, 255, 255, 0}));
  EXPECT_EQ(Bmp.ColorTable()[10], (TRGBQuad{200, 200, 200, 0}));
  // The same with two inspection regions: the second still reads the original colours.
  SetDIBColorTable(Bmp, 0, 256, Table.data());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) Bmp.ScanLine(y)[x] = Indices[y][x];
  TFRect Left{}, Right{};
  Left.Left = 0, Left.Top = 0, Left.Right = 1, Left.Bottom = 1;
  Right.Left = 2, Right.Top = 0, Right.Right = 3, Right.Bottom = 1;
  TList Regions;
  Regions.Add(&Left);
  Regions.Add(&Right);
  // The two regions, columns 0..1 and 2..3 of both rows, cover the image between them. The result
  // must match the single run even though the first region's pass already rewrote entries 0 and
  // 255.
  ASSERT_TRUE(P.Dichotomy_TBitmap(&Bmp, 128, false, nullptr, &Regions));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Bmp.ScanLine(y)[x], Want[y][x]) << x << ", " << y;
}

// Weights each channel by its share of the average colour times 256, rounded. The gray is the sum
// of channel * 256 / weight, kept to its low byte. The fourth byte must survive.
TEST_F(RastProcessTest, GrayWeightedByTheAverageColour) {
  auto Bmp = MakeFixture(pf32bit);
  uint8_t aR = 0, aG = 0, aB = 0;
  ASSERT_TRUE(RastQueryer->GetAverageRGB_TBitmap(Bmp.get(), aR, aG, aB, nullptr));
  const long double Sum = aR + aG + aB;
  const int wR = int(Round(aR / Sum * 256)), wG = int(Round(aG / Sum * 256)), wB = int(Round(aB / Sum * 256));
  ASSERT_TRUE(wR > 0 && wG > 0 && wB > 0);
  ASSERT_TRUE(P.GrayScaleWeight_TBitmap(Bmp.get(), 0.5));
  for (int32_t y = 0; y < FixH; ++y)
    for (int32_t x = 0; x < FixW; ++x) {
      const TBGR24 c = FixtureColor(x, y);
      const uint8_t g = uint8_t((c.R * 256 / wR + c.G * 256 / wG + c.B * 256 / wB) % 256);
      EXPECT_EQ(PixelAt(*Bmp, x, y), Gray(g)) << x << ", " << y;
      EXPECT_EQ(Bmp->ScanLine(y)[4 * x + 3], FixtureAlpha(x, y));
    }
}

// Only 32-bit images are accepted. A refused image, whether for a zero weight or an all-black
// average, must be left byte for byte as it was.
TEST_F(RastProcessTest, GrayWeightRefusesAZeroWeightAndOtherFormats) {
  // No blue anywhere: its weight is 0, which would divide by zero.
  TBitmap Bmp(4, 4, pf32bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Bmp.ScanLine(y)[4 * x + 1] = 90, Bmp.ScanLine(y)[4 * x + 2] = 200;
  const TBitmap Before(Bmp);
  EXPECT_FALSE(P.GrayScaleWeight_TBitmap(&Bmp, 0.5));
  for (int y = 0; y < 4; ++y) EXPECT_EQ(std::vector<uint8_t>(Bmp.ScanLine(y), Bmp.ScanLine(y) + 16),
                                        std::vector<uint8_t>(Before.ScanLine(y), Before.ScanLine(y) + 16));
  // An all-black image has no average to weigh by.
  TBitmap Black(4, 4, pf32bit);
  EXPECT_FALSE(P.GrayScaleWeight_TBitmap(&Black, 0.5));
  for (TPixelFormat Format : {pf8bit, pf24bit}) {
    auto Other = MakeFixture(Format);
    EXPECT_FALSE(P.GrayScaleWeight_TBitmap(Other.get(), 0.5)) << PixelFormatBits(Format);
  }
}

// On a uniform image the shift onto the requested average reaches every pixel exactly: red 100,
// green 50, blue 80, written TBGR24{80, 50, 100}.
TEST_F(RastProcessTest, SetAverageMovesTheImageOntoTheColour) {
  for (TPixelFormat Format : {pf24bit, pf32bit}) {
    TBitmap Bmp(5, 5, Format);
    const int Bpp = Format == pf24bit ? 3 : 4;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        uint8_t* p = Bmp.ScanLine(y) + Bpp * x;
        p[0] = 80, p[1] = 70, p[2] = 60;
      }
    ASSERT_TRUE(P.SetAverageRGB_TBitmap(&Bmp, 100, 50, 80)) << Bpp;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(PixelAt(Bmp, x, y), (TBGR24{80, 50, 100})) << Bpp;
  }
  TBitmap Empty;
  EXPECT_FALSE(P.SetAverageRGB_TBitmap(&Empty, 1, 2, 3));
}

TEST_F(RastProcessTest, LevelTablesFromFittedVertices) {
  struct Case {
    TDynFPoints Vertices;
    bool Ok;
    std::vector<std::pair<int, int>> Checks;  // value -> level
  } Cases[] = {
      {{{0, 5}, {100, 9}, {255, 1}}, true, {{0, 0}, {49, 0}, {50, 100}, {100, 100}, {176, 100}, {177, 255}, {255, 255}}},
      // A walk that stops early is closed at 255.
      {{{0, 5}, {60, 1}}, true, {{29, 0}, {30, 60}, {60, 60}, {156, 60}, {157, 255}}},
      {{{10.6, 1}, {20.4, 1}}, true, {{4, 0}, {5, 11}, {15, 20}, {20, 20}}},
      {{}, false, {}},
      {{{0, 1}, {256, 1}}, false, {}},
      {{{-1, 1}, {200, 1}}, false, {}},
      {{{0, 1}, {std::nan(""), 1}}, false, {}},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    uint8_t Table[256];
    std::fill(std::begin(Table), std::end(Table), uint8_t(77));
    ASSERT_EQ(detail::ReduceLevelTable(Cases[i].Vertices, Table), Cases[i].Ok) << "case " << i;
    if (!Cases[i].Ok) {
      EXPECT_EQ(Table[3], 77) << "case " << i;
    }
    for (auto [v, Level] : Cases[i].Checks) EXPECT_EQ(Table[v], Level) << "case " << i << " value " << v;
  }
}

namespace {

// The levels of each channel: the histogram of the colours as points (value, count), fitted with
// tolerance 50; between fitted values p and e, values below (p + e) div 2 go to p, the others to e.
TMakeRef ReduceRef() {
  // Each table starts as the identity, so values no vertex reaches keep themselves.
  return [](const std::vector<TBGR24>& All) -> TPixelRef {
    std::array<std::array<uint8_t, 256>, 3> T{};
    for (int k = 0; k < 3; ++k) {
      THistogramTable H{};
      for (const TBGR24& c : All) ++H[k == 0 ? c.R : k == 1 ? c.G : c.B];
      TDynFPoints Points, Fit;
      for (int i = 0; i < 256; ++i) Points.push_back({double(i), double(H[size_t(i)])});
      M2dVectorFitter->FitPolyLines_LeastSquare(Points, 50, Fit);
      auto& t = T[size_t(k)];
      for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i);
      int p = 0;
      Fit.push_back({255, 0});  // closes the walk
      for (const TFPoint& v : Fit) {
        const int e = int(Round(v.X));
        // With fitted values p = 0 and e = 100, values 0..49 go to 0 and 50..100 to 100; the next
        // step starts from 100.
        for (int i = p; i <= e; ++i) t[size_t(i)] = uint8_t(i < (p + e) / 2 ? p : e);
        p = e;
      }
    }
    return [T](const TBGR24& c) { return TBGR24{T[2][c.B], T[1][c.G], T[0][c.R]}; };
  };
}

}  // namespace

// The rectangle is set by hand and cleared after, so CheckCase finds the pointer null again.
// NewColors starts with three values, and the case fails unless each member empties it.
TEST_F(RastProcessTest, ReducedLevelsAgainstTheirReference) {
  CheckCases({{"ReduceColorNum", Op([](auto& p, auto b, auto r, auto l) {
                 // No dispatcher of its own: the format's member with the rectangle set by hand.
                 p.FPActImageProcessMinMax = r;
                 (void)l;
                 TDynIntColors NewColors{1, 2, 3};
                 const LongBool Ok = b->PixelFormat() == pf8bit    ? p.ReduceColorNum_TBitmap8(b, 4, &NewColors)
                                     : b->PixelFormat() == pf24bit ? p.ReduceColorNum_TBitmap24(b, 4, &NewColors)
                                                                   : p.ReduceColorNum_TBitmap32(b, 4, &NewColors);
                 p.FPActImageProcessMinMax = nullptr;
                 return LongBool(Ok && NewColors.empty());
               }),
               ReduceRef()}});
}

// The dispatching member turns a 24-bit image into an 8-bit one. Its table must equal that of
// ReduceColors on the original, and each index must be below the colour count and name the nearest
// table colour.
TEST_F(RastProcessTest, PaletteReductionKeepsTheReducedColourTable) {
  auto Bmp = MakeFixture(pf24bit);
  const TBitmap Before(*Bmp);
  ASSERT_TRUE(P.ReduceColorNum_TBitmap(Bmp.get(), 4, nullptr));
  ASSERT_EQ(Bmp->PixelFormat(), pf8bit);
  ASSERT_EQ(Bmp->Width(), FixW);
  // The colour table is the reduction's own: the colours it made, then black; every pixel takes
  // the nearest of them.
  int32_t Count = 0;
  auto Expected = ReduceColors(Before, 4, &Count);
  ASSERT_TRUE(Expected);
  ASSERT_LE(Count, 4);
  EXPECT_EQ(Bmp->ColorTable(), Expected->ColorTable());
  for (int32_t y = 0; y < FixH; ++y) {
    for (int32_t x = 0; x < FixW; ++x) {
      const TBGR24 c = FixtureColor(x, y);
      const uint8_t Index = Bmp->ScanLine(y)[x];
      ASSERT_LT(Index, Count);
      EXPECT_EQ(Index, NearestColorIndex(Bmp->ColorTable().data(), Count, c.R, c.G, c.B)) << x << ", " << y;
    }
  }
  TBitmap Empty;
  EXPECT_FALSE(P.ReduceColorNum_TBitmap(&Empty, 4, nullptr));
}

// With green 0, R + B covers 0..510; with green 255, it covers 255..765. Together every channel
// sum 0..765 is checked.
TEST(RastProcessKernel, TheComputedGrayIsTheGrayTables) {
  // Only the sum matters; these reach every sum 0..765.
  for (int R = 0; R < 256; ++R)
    for (int G : {0, 255})
      for (int B = 0; B < 256; ++B)
        ASSERT_EQ(detail::MeanGray(uint8_t(R), uint8_t(G), uint8_t(B)), RastGray(uint8_t(R), uint8_t(G), uint8_t(B)))
            << R << ", " << G << ", " << B;
}

// Passing the source itself as target converts it in place: an 8-bit image ends at 24 bits, gray
// by channel maximum.
TEST_F(RastProcessTest, GrayScaleIntoItselfTurnsTheBitmapGray) {
  auto Bmp = MakeFixture(pf8bit);
  const TBitmap Before(*Bmp);
  TBitmap* Same = Bmp.get();
  ASSERT_TRUE(P.GrayScale(Bmp.get(), Same, gsHSV));
  EXPECT_EQ(Same, Bmp.get());
  ASSERT_EQ(Bmp->PixelFormat(), pf24bit);
  for (int32_t y = 0; y < FixH; ++y)
    for (int32_t x = 0; x < FixW; ++x) EXPECT_EQ(PixelAt(*Bmp, x, y), Gray(Max3(PixelAt(Before, x, y))));
}

// Columns 2..35 of every row change. Byte 0 (blue) gets +300 and saturates, byte 1 (green) +70,
// byte 2 (red) -20, and any fourth byte stays.
TEST_F(RastProcessTest, AddOverRowsLongerThanTheByteBlocks) {
  // Rows of 37 pixels and a rectangle that starts off the row's first byte: the block loop, its
  // tail and the fourth byte of 32-bit pixels all come into play.
  for (TPixelFormat Format : {pf24bit, pf32bit}) {
    const int Bpp = Format == pf24bit ? 3 : 4;
    TBitmap Bmp(37, 3, Format);
    for (int y = 0; y < 3; ++y)
      for (int i = 0; i < 37 * Bpp; ++i) Bmp.ScanLine(y)[i] = uint8_t(i * 29 + y * 7);
    const TBitmap Before(Bmp);
    const TRect Rect{2, 0, 35, 2};
    ASSERT_TRUE(P.AddRGB_TBitmap(&Bmp, -20, 70, 300, &Rect));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 37; ++x)
        for (int k = 0; k < Bpp; ++k) {
          const int Was = Before.ScanLine(y)[x * Bpp + k];
          const int Add = x < 2 || x > 35 || k == 3 ? 0 : k == 0 ? 300 : k == 1 ? 70 : -20;
          ASSERT_EQ(Bmp.ScanLine(y)[x * Bpp + k], Clamp(Was + Add)) << Bpp << " bytes, " << x << ", " << y << ", " << k;
        }
  }
}

namespace {

// Rows long enough for the vector paths of the gray scale, the threshold and the add (blocks of
// 16 pixels of 24 bits, 4 of 32 bits, 48 bytes) and their tails. Row 0 runs the channel sum
// through every value 0..765 and back; row 1 is scattered bytes; row 2 is an organ pipe of grays;
// row 3 is all 255; row 4 is all 0 but for the fourth byte. Fourth bytes vary.
constexpr int32_t WideW = 803, WideH = 5;

TBitmap WideImage(TPixelFormat Format) {
  const int Bpp = Format == pf24bit ? 3 : 4;
  TBitmap Bmp(WideW, WideH, Format);
  for (int32_t y = 0; y < WideH; ++y)
    for (int32_t x = 0; x < WideW; ++x) {
      uint8_t* p = Bmp.ScanLine(y) + x * Bpp;
      // The channel sum rises 0..765, then falls to 728 at the last column.
      const int Sum = x <= 765 ? x : 765 - (x - 765);
      // Splits the sum into three bytes of at most 255: a sum of 600 gives 255, 255 and 90. The
      // order across channels rotates every three pixels.
      const auto Part = [Sum](int k) { return uint8_t(std::clamp(Sum - 255 * k, 0, 255)); };
      const uint8_t Pipe = uint8_t(x < WideW / 2 ? x : WideW - 1 - x);
      // Bytes of x times a fixed constant give row 1 values without a regular pattern.
      const uint32_t h = uint32_t(x) * 2654435761u;
      const TBGR24 c = y == 0   ? TBGR24{Part((x / 3) % 3), Part((x / 3 + 1) % 3), Part((x / 3 + 2) % 3)}
                       : y == 1 ? TBGR24{uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8)}
                       : y == 2 ? Gray(Pipe)
                       : y == 3 ? Gray(255)
                                : Gray(0);
      p[0] = c.B, p[1] = c.G, p[2] = c.R;
      // The fourth byte varies with x and y, so a row path that touches it shows in the
      // comparison.
      if (Bpp == 4) p[3] = uint8_t(x * 7 + y);
    }
  return Bmp;
}

// The per-pixel path over a rectangle of a wide image, as the reference of the row paths.
template <class TPixel, class OpFn>
void PerPixelOver(TBitmap& Bmp, const TRect& Rect, OpFn Op) {
  // Rectangle edges are inclusive, as in the processor.
  for (int32_t y = Rect.Top; y <= Rect.Bottom; ++y) {
    auto* Row = reinterpret_cast<TPixel*>(Bmp.ScanLine(y));
    for (int32_t x = Rect.Left; x <= Rect.Right; ++x) Op(Row[x]);
  }
}

struct TRowCase {
  std::string Name;
  std::function<LongBool(TBitmap*, const TRect*)> Run;
  std::function<void(TBGR24&)> Ref24;
  std::function<void(TBGR32&)> Ref32;
};

template <class OpT>
TRowCase RowCase(std::string Name, std::function<LongBool(TBitmap*, const TRect*)> Run, OpT Op) {
  // One functor is copied into both slots, so the same per-pixel code serves as the 24- and 32-bit
  // reference.
  return {Name, std::move(Run), [Op](TBGR24& p) { Op(p); }, [Op](TBGR32& p) { Op(p); }};
}

// Saturating add of the same amount to the three colour channels, the fourth byte kept.
struct TAddRef {
  int32_t d;
  template <class TPixel>
  void operator()(TPixel& p) const {
    using namespace detail;
    // ClampByte saturates, so -255 turns any channel to 0 and +40 stops at 255.
    SetBGR(p, ClampByte(Blue(p) + d), ClampByte(Green(p) + d), ClampByte(Red(p) + d));
  }
};

}  // namespace

TEST_F(RastProcessTest, WideRowsGiveExactlyThePerPixelResults) {
  std::vector<TRowCase> Cases = {
      RowCase("GrayScale gsRGB", [](TBitmap* b, const TRect* r) { return RastProcessor->GrayScale_TBitmap(b, gsRGB, r); },
              detail::TGrayScaleOp{gsRGB}),
      RowCase("GrayScale gsHSV", [](TBitmap* b, const TRect* r) { return RastProcessor->GrayScale_TBitmap(b, gsHSV, r); },
              detail::TGrayScaleOp{gsHSV}),
      RowCase("Brightness 40", [](TBitmap* b, const TRect* r) { return RastProcessor->Brightness_TBitmap(b, 40, r); },
              TAddRef{40}),
      RowCase("Brightness -255", [](TBitmap* b, const TRect* r) { return RastProcessor->Brightness_TBitmap(b, -255, r); },
              TAddRef{-255}),
  };
  // Every threshold 0..255 is tried, so each compare in the row paths meets both sides of its
  // boundary.
  for (int v = 0; v < 256; ++v) {
    Cases.push_back(RowCase(
        "Dichotomy " + std::to_string(v),
        [v](TBitmap* b, const TRect* r) { return RastProcessor->Dichotomy_TBitmap(b, uint8_t(v), true, r); },
        detail::TDichotomyOp{uint8_t(v)}));
  }
  // The whole image, and a rectangle that starts and ends off the block edges; with the row
  // loops of every level the processor has (the shuffling loop of the higher level takes blocks
  // of 32 pixels of 24 bits and leaves the rest to the others).
  const TRect Whole{0, 0, WideW - 1, WideH - 1}, Inner{5, 1, WideW - 3, WideH - 1};
  // The destructor puts the global level back even when an ASSERT leaves the test early, so later
  // tests run at the usual level.
  struct TLevel {
    const int32_t Old = detail::ProcessRowLevel;
    ~TLevel() { detail::ProcessRowLevel = Old; }
  } Restore;
  // Every available row level, from 1 to the highest this processor supports, is forced in turn.
  for (int32_t Level = 1; Level <= detail::ProcessRowTopLevel(); ++Level) {
    detail::ProcessRowLevel = Level;
    for (TPixelFormat Format : {pf24bit, pf32bit}) {
      const TBitmap Source = WideImage(Format);
      const int Bpp = Format == pf24bit ? 3 : 4;
      for (const TRowCase& Case : Cases)
        for (const TRect* Rect : {&Whole, &Inner}) {
          SCOPED_TRACE(Case.Name + " on " + std::to_string(8 * Bpp) + " bits" +
                       (Rect == &Inner ? " in a rectangle" : "") + ", level " + std::to_string(Level));
          // Got runs the operation; Want gets the per-pixel functor over the same area.
          TBitmap Got(Source), Want(Source);
          // Whole is passed as null so the whole-image path runs, while the reference uses its
          // explicit rectangle.
          ASSERT_TRUE(Case.Run(&Got, Rect == &Whole ? nullptr : Rect));
          if (Format == pf24bit) PerPixelOver<TBGR24>(Want, *Rect, Case.Ref24);
          else PerPixelOver<TBGR32>(Want, *Rect, Case.Ref32);
          for (int32_t y = 0; y < WideH; ++y) {
            const uint8_t *g = Got.ScanLine(y), *w = Want.ScanLine(y);
            // Whole rows are compared, so pixels outside the rectangle and fourth bytes must also
            // be untouched.
            const auto Diff = std::mismatch(g, g + WideW * Bpp, w);
            ASSERT_EQ(Diff.first, g + WideW * Bpp) << "row " << y << ", pixel " << (Diff.first - g) / Bpp << ", byte "
                                                   << (Diff.first - g) % Bpp << ": " << int(*Diff.first) << ", want "
                                                   << int(*Diff.second);
          }
        }
    }
  }
}
