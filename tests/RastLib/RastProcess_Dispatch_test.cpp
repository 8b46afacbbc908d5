/*
 * Checks that ImageProcess0, given a TImageProcess record of main mode, sub-mode and variables,
 * leaves exactly the pixels the matching direct operation call leaves, both on the whole image and
 * inside a rectangle. Each side gets its own freshly built fixture, so SamePixels can compare the
 * two byte for byte. The random modes are compared by resetting the global RandSeed before each
 * side. Further tests cover requests the dispatcher refuses without touching the image,
 * pixel-format conversions, the names and variable counts reported per mode, and operations run on
 * the shared scratch bitmaps RastTempBitmap and RastTempBitmap2 as their own image.
 */
#include "RastLib/RastProcess.h"

#include "RastLib/RastFilt.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastSFX.h"
#include "Runtime/SysRandom.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a 13 by 9 image whose bytes come from a fixed linear congruential sequence seeded with 5.
// Every call therefore returns identical pixels, which is what lets two independent fixtures stand
// in as "before" images for both sides of a comparison.
std::unique_ptr<TBitmap> Fixture(TPixelFormat Format = pf24bit) {
  auto Bmp = std::make_unique<TBitmap>(13, 9, Format);
  // Bytes per pixel: 3 for 24 bits, otherwise 4. Only 13 * P bytes of each row are written, so any
  // bytes after them keep whatever the bitmap was created with.
  const int32_t P = Format == pf24bit ? 3 : 4;
  uint32_t Seed = 5;
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 13 * P; ++x) {
      Seed = Seed * 1103515245u + 12345u;
      // Takes bits 16 to 23 of the state, because the low bits of a power-of-two linear
      // congruential sequence repeat with a short period.
      Bmp->ScanLine(y)[x] = static_cast<uint8_t>(Seed >> 16);
    }
  return Bmp;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  // Only the bytes holding pixels are compared, so row padding never affects the result. For
  // example, 13 pixels at 24 bits give 13 * 24 / 8 = 39 bytes. At 1 bit the integer division gives
  // 13 / 8 = 1, so a partial last byte is skipped.
  const size_t n = static_cast<size_t>(a.Width()) * static_cast<size_t>(a.BitsPerPixel()) / 8;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), n) != 0) return false;
  return true;
}

// Copies Vars into igVars from slot 0 in order, and slots past Vars.size() keep their defaults.
// The caller must keep Vars no longer than igVars, since the loop does no bounds check.
TImageProcess Process(TImageProcessMode m, uint8_t Sub, std::vector<TImageProcessVar> Vars = {}) {
  TImageProcess p;
  p.igMainMode = m;
  p.igSubMode = Sub;
  for (size_t i = 0; i < Vars.size(); ++i) p.igVars[i] = Vars[i];
  return p;
}

// One process and the direct call it must amount to.
struct TDispatchCase {
  const char* Name;
  TImageProcess Prc;
  // Performs the same work with direct calls on the bitmap, receiving the rectangle or nullptr for
  // the whole image, and returns whether it ran.
  std::function<bool(TBitmap*, const TRect*)> Direct;
};

TEST(RastProcessDispatch, EachProcessRunsItsOperation) {
  TRastProcessor& P = *RastProcessor;
  const TRasFilterBox Kernel{{0, 1, 0}, {1, 4, 1}, {0, 1, 0}};
  const TDispatchCase Cases[] = {
      {"gray dichotomy", Process(ipGray, gmDichotomy, {100}),
       [&](TBitmap* b, const TRect* r) { return !!P.Dichotomy_TBitmap(b, 100, false, r); }},
      {"gray scale", Process(ipGray, gmGrayScale), [&](TBitmap* b, const TRect* r) { return !!P.GrayScale_TBitmap(b, gsRGB, r); }},
      {"gray levels", Process(ipGray, gmGrayLevel, {4}),
       [&](TBitmap* b, const TRect* r) { return !!P.GrayLevelize_TBitmap(b, 4, gsRGB, r); }},
      {"gray interval", Process(ipGray, gmGrayInterval, {50, 180}),
       [&](TBitmap* b, const TRect* r) { return !!P.GrayInterval_TBitmap(b, 50, 180, r); }},
      {"add", Process(ipSetRGB, srAdd, {10, -20, 30}),
       [&](TBitmap* b, const TRect* r) { return !!P.AddRGB_TBitmap(b, 10, -20, 30, r); }},
      {"delete", Process(ipSetRGB, srDelete, {100, 100, 100, 80, 80, 80}),
       [&](TBitmap* b, const TRect* r) { return !!P.DeleteRGB_TBitmap(b, 100, 100, 100, 80, 80, 80, r); }},
      {"extract", Process(ipSetRGB, srExtract, {100, 100, 100, 80, 80, 80}),
       [&](TBitmap* b, const TRect* r) { return !!P.ExtractRGB_TBitmap(b, 100, 100, 100, 80, 80, 80, r); }},
      {"smooth", Process(ipSetRGB, srSmooth, {20}), [&](TBitmap* b, const TRect* r) { return !!P.RGBSmooth_TBitmap(b, 20, r); }},
      {"colour levels", Process(ipColorLevel, 0, {3}),
       [&](TBitmap* b, const TRect* r) { return !!P.ColorLevelize_TBitmap(b, 3, r); }},
      {"brightness, contrast, saturation", Process(ipBriCtrSat, 0, {10, 20, 30}),
       [&](TBitmap* b, const TRect* r) {
         // The combined mode is expected to match brightness, then contrast, then saturation in
         // that order; && stops at the first step that fails.
         return P.Brightness_TBitmap(b, 10, r) && P.Contrast_TBitmap(b, 20, r) && P.Saturation_TBitmap(b, 30, r);
       }},
      {"posterize", Process(ipReduceColor, rcPosterize, {6, 5, 4, true}),
       [&](TBitmap* b, const TRect* r) { return !!P.Posterize_TBitmap(b, TRGBChannels{}, 6, 5, 4, true, r); }},
      {"median", Process(ipMeanMedian, mmMedian, {1}),
       [&](TBitmap* b, const TRect* r) {
         // MeanMedian_TBitmap takes a separate source and destination, so the direct form reads an
         // untouched copy and writes the result into b.
         TBitmap Copy(*b);
         return !!P.MeanMedian_TBitmap(&Copy, b, mmMedian, 1, r);
       }},
      {"mosaic", Process(ipPixel, pmMosaic, {3}), [&](TBitmap* b, const TRect* r) { return !!P.Mosaic_TBitmap(b, 3, r); }},
      {"erosion", Process(ipEroDilation, edErosion, {2}), [&](TBitmap* b, const TRect* r) { return !!P.Erosion_TBitmap(b, 2, r); }},
      {"dilation", Process(ipEroDilation, edDilation, {1}),
       [&](TBitmap* b, const TRect* r) { return !!P.Dilation_TBitmap(b, 1, r); }},
      {"invert", Process(ipInvert, 0), [&](TBitmap* b, const TRect* r) { return !!P.Invert_TBitmap(b, r); }},
      {"gaussian", Process(ipBlur, bmGaussian, {2}), [&](TBitmap* b, const TRect* r) { return !!P.GaussianBlur_TBitmap(b, 2, r); }},
      {"split", Process(ipBlur, bmSplit, {3}), [&](TBitmap* b, const TRect* r) { return !!P.SplitBlur_TBitmap(b, 3, r); }},
      {"skin", Process(ipDetectSkin, 0, {3, 33, 15, 250}),
       [&](TBitmap* b, const TRect* r) { return !!P.ExtractSkinColor_TBitmap(b, 3, 33, 15, 250, r); }},
      {"fill hole", Process(ipFillHole, 0), [&](TBitmap* b, const TRect* r) { return !!P.FillHole_TBitmap(b, 0, 0xFFFFFF, r); }},
      {"ripple", Process(ipSFX, smRipple, {10, 5}),
       [&](TBitmap* b, const TRect* r) { return !!RastSFXer->Ripple_TBitmap(b, 10, 5, r); }},
      {"twist", Process(ipSFX, smTwist, {40}), [&](TBitmap* b, const TRect* r) { return !!RastSFXer->Twist_TBitmap(b, 40, r); }},
      {"shear", Process(ipSFX, smShear, {100, 150}),
       [&](TBitmap* b, const TRect* r) {
         return !!RastSFXer->Shear_TBitmap(b, 100, 150, TShearSet{stHorizontal, stVertical}, r);
       }},
      {"skeleton", Process(ipSFX, smSkeleton),
       [&](TBitmap* b, const TRect* r) {
         // The skeleton mode is expected to threshold at 125 first and then skeletonise with an
         // all-bits-set colour passed by pointer.
         const TColor Canvas = static_cast<TColor>(0xFFFFFFFF);
         return P.Dichotomy_TBitmap(b, 125, false, r) && RastSFXer->Skeleton_TBitmap(b, &Canvas, r);
       }},
      {"segments", Process(ipRgbSegment, csRgbTol, {30, 30, 30}),
       [&](TBitmap* b, const TRect* r) {
         // ColorSegment_TBitmap reports a segment count through n; only the pixels and the success
         // flag are compared.
         int32_t n = 0;
         return !!P.ColorSegment_TBitmap(b, 30, 30, 30, n, csRgbTol, r);
       }},
  };
  // A rectangle inside the 13 by 9 fixture, so each operation is also checked on a sub-area.
  const TRect Rect{2, 1, 10, 7};
  for (const TDispatchCase& c : Cases)
    for (const TRect* r : {static_cast<const TRect*>(nullptr), &Rect}) {
      SCOPED_TRACE(std::string(c.Name) + (r ? " in a rectangle" : ""));
      auto Bmp = Fixture();
      auto Expected = Fixture();
      // Both ways give one result (a fill without a seed in the rectangle fails both ways).
      const bool Ran = c.Direct(Expected.get(), r);
      // No second image is passed, and the dispatcher must report the same success or failure as
      // the direct call.
      EXPECT_EQ(!!RastProcessor->ImageProcess0(Bmp.get(), c.Prc, nullptr, r), Ran);
      // Whole-image runs must succeed. Only a rectangle run may fail, as fill hole does when the
      // rectangle lacks its seed.
      EXPECT_TRUE(Ran || r);
      // Compared even after a failure, so both ways must leave the image in the same state.
      EXPECT_TRUE(SamePixels(*Bmp, *Expected));
    }
  // The random processes draw the same numbers from the same seed.
  for (const TPixelMode m : {pmPixelize, pmNoise}) {
    SCOPED_TRACE(m);
    auto Bmp = Fixture(), Expected = Fixture();
    // Resetting the global seed to 99 before each side makes both draw the same random sequence.
    RandSeed = 99;
    EXPECT_TRUE(m == pmNoise ? !!P.Noise_TBitmap(Expected.get(), 40) : !!P.Pixelize_TBitmap(Expected.get(), 40));
    RandSeed = 99;
    EXPECT_TRUE(P.ImageProcess0(Bmp.get(), Process(ipPixel, m, {40})));
    EXPECT_TRUE(SamePixels(*Bmp, *Expected));
  }
  // Filter box, difference and the palette reduction.
  auto Bmp = Fixture();
  // Only success is checked here; the kernel weights 0+1+0+1+4+1+0+1+0 add up to 8, the divisor
  // passed.
  EXPECT_TRUE(P.ImageProcess0(Bmp.get(), Process(ipFilterBox, fmGauss, {Kernel, 8})));
  auto Other = Fixture();
  // Flips byte 6 of row 3, the blue byte of pixel 2 in 24 bits, so exactly one pixel differs
  // between the two images.
  Other->ScanLine(3)[6] ^= 0xFF;
  auto Same = Fixture();
  // With zero tolerances, pixel 2 of row 3 is the only differing pixel and the only one that keeps
  // its own colour.
  EXPECT_TRUE(P.ImageProcess0(Same.get(), Process(ipDifference, 0, {0, 0, 0}), Other.get()));
  EXPECT_EQ(Same->ScanLine(3)[6], Fixture()->ScanLine(3)[6]);  // the differing pixel keeps its colour
  EXPECT_EQ(Same->ScanLine(0)[0], 0);                          // every other pixel turns black
  auto Reduce = Fixture();
  // Reducing to a 16-colour palette is expected to leave the image in 8-bit format.
  EXPECT_TRUE(P.ImageProcess0(Reduce.get(), Process(ipReduceColor, rcPalette, {16})));
  EXPECT_EQ(Reduce->PixelFormat(), pf8bit);
}

// Each refused request must return false and leave every pixel as it was.
TEST(RastProcessDispatch, RefusalsAndModesThatDoNothing) {
  TRastProcessor& P = *RastProcessor;
  const TRasFilterBox Kernel{{0, 1, 0}, {1, 4, 1}, {0, 1, 0}};
  struct TRefusal {
    const char* Name;
    TImageProcess Prc;
  };
  const TRefusal Cases[] = {
      {"no process", Process(ipNone, 0)},
      {"alpha value", Process(ipAlphaValue, 0)},
      {"a divisor of 0", Process(ipFilterBox, fmGauss, {Kernel, 0})},
      {"no kernel", Process(ipFilterBox, fmGauss, {5, 1})},
      {"a negative split offset", Process(ipBlur, bmSplit, {-2})},
      {"an unknown pixel format", Process(ipPixelFormat, 4)},
      {"pixel format 0", Process(ipPixelFormat, 0)},
      {"difference without a second image", Process(ipDifference, 0, {1, 1, 1})},
      {"an unknown segmentation", Process(ipRgbSegment, 9, {1, 1, 1})},
  };
  for (const TRefusal& c : Cases) {
    SCOPED_TRACE(c.Name);
    auto Bmp = Fixture();
    const TBitmap Before(*Bmp);
    EXPECT_FALSE(P.ImageProcess0(Bmp.get(), c.Prc));
    EXPECT_TRUE(SamePixels(*Bmp, Before));
  }
  // The sub-mode is the target format's enum value narrowed to uint8_t; each conversion must
  // succeed and leave the bitmap in that format.
  for (const uint8_t f : {uint8_t(pf1bit), uint8_t(pf8bit), uint8_t(pf24bit), uint8_t(pf32bit)}) {
    auto Bmp = Fixture();
    EXPECT_TRUE(P.ImageProcess0(Bmp.get(), Process(ipPixelFormat, f))) << int(f);
    EXPECT_EQ(Bmp->PixelFormat(), f);
  }
  // Invert is refused on an image with no pixels and on a 16-bit image, though it runs on the
  // 24-bit fixture.
  TBitmap Empty;
  EXPECT_FALSE(P.ImageProcess0(&Empty, Process(ipInvert, 0)));
  TBitmap Bits16(4, 4, pf16bit);
  EXPECT_FALSE(P.ImageProcess0(&Bits16, Process(ipInvert, 0)));
}

// Labels are expected to take the form "Main-Sub" for some modes and the main label alone for
// others. Count is the number of variables VariableCount_TIImageProcess reports for each mode and
// sub-mode.
TEST(RastProcessDispatch, NamesAndParameterCounts) {
  struct TNameCase {
    TImageProcessMode Mode;
    uint8_t Sub;
    const char16_t* Name;
    int32_t Count;
  };
  const TNameCase Cases[] = {
      {ipFilterBox, fmGauss, u"Filter Box", 2},
      {ipGray, gmGrayInterval, u"Gray Level-gmGrayInterval", 2},
      {ipGray, gmDichotomy, u"Gray Level-gmDichotomy", 1},
      {ipSetRGB, srDelete, u"Set RGB-srDelete", 6},
      {ipSetRGB, srAverage, u"Set RGB-srAverage", 3},
      {ipSetRGB, srSmooth, u"Set RGB-srSmooth", 1},
      {ipReduceColor, rcPosterize, u"Reduce Color-rcPosterize", 4},
      {ipPixel, pmMosaic, u"Pixels-pmMosaic", 0},
      {ipInvert, 0, u"Invert", 0},
      {ipSFX, smRipple, u"SFX-smRipple", 2},
      {ipSFX, smOutline, u"SFX-smOutline", 0},
      {ipSFX, smTwist, u"SFX-smTwist", 1},
      {ipDifference, 0, u"Difference", 3},
      {ipDetectSkin, 0, u"Detect Skin", 4},
      {ipFillHole, 0, u"Fill Hole", 0},
      {ipRgbSegment, csSqrRgbTol, u"RGB Segmentation", 2},
      {ipMeanMedian, mmMax, u"Mx-mmMax", 1},
  };
  for (const TNameCase& c : Cases) {
    const TImageProcess p = Process(c.Mode, c.Sub);
    String Name;
    RastProcessor->GetImageEffectName(p, Name);
    EXPECT_EQ(Name, String(c.Name)) << int(c.Mode);
    EXPECT_EQ(RastProcessor->VariableCount_TIImageProcess(p), c.Count) << int(c.Mode);
  }
}

}  // namespace

// The shared scratch bitmaps given as the image itself: each operation that works through a copy
// must give the result it gives on an ordinary bitmap, not an emptied or half-written image.
TEST(RastProcessDispatch, TheSharedScratchBitmapsMayBeTheImage) {
  TRastProcessor& P = *RastProcessor;
  const TRasFilterBox Kernel{{0, 1, 0}, {1, 4, 1}, {0, 1, 0}};
  struct Case {
    const char* Name;
    TPixelFormat Format;
    std::function<bool(TBitmap*)> Run;
  } Cases[] = {
      {"filter box through the dispatcher", pf24bit,
       [&](TBitmap* b) { return !!P.ImageProcess0(b, Process(ipFilterBox, fmGauss, {Kernel, 8})); }},
      {"mosaic", pf24bit, [&](TBitmap* b) { return !!P.Mosaic_TBitmap(b, 3); }},
      {"8-bit filter box", pf8bit,
       [&](TBitmap* b) {
         // The 8-bit filter writes into a separate bitmap, and Assign copies it back, so the case
         // behaves as one in-place call like the others.
         TBitmap Out(*b);
         if (!RastFilter->FilterBox_TBitmap8(b, Kernel, 8, &Out)) return false;
         b->Assign(Out);
         return true;
       }},
      {"8-bit smoothing through 24 bits", pf8bit, [&](TBitmap* b) { return !!P.RGBSmooth_TBitmap(b, 20); }},
  };
  for (const Case& c : Cases)
    for (TBitmap* Scratch : {RastTempBitmap, RastTempBitmap2}) {
      auto Expected = Fixture(pf24bit);
      // The 8-bit cases convert the 24-bit fixture first, so both runs start from the same 8-bit
      // pixels.
      if (c.Format == pf8bit) Expected->SetPixelFormat(pf8bit);
      // The scratch bitmap receives the starting image before Expected is changed by its run.
      Scratch->Assign(*Expected);
      // The ordinary bitmap runs first to give the reference result; the second run works on a
      // scratch bitmap the operation may also use internally.
      ASSERT_TRUE(c.Run(Expected.get())) << c.Name;
      ASSERT_TRUE(c.Run(Scratch)) << c.Name;
      EXPECT_TRUE(SamePixels(*Scratch, *Expected)) << c.Name << (Scratch == RastTempBitmap ? " (first)" : " (second)");
      // Releases the image so the shared scratch bitmap does not keep this test's pixels
      // afterwards.
      Scratch->ReleaseImage();
    }
}
