/*
 * Tests the module-wide effects instance on small gray images in 8, 24 and 32 bits. Helpers build
 * each test picture the same way in every format: 8-bit indices over the gray table, or equal
 * blue, green and red bytes. Comparisons then read only the first byte of each pixel, so one
 * helper can compare the same picture across formats. Tests that use the random melt set RandSeed
 * before each run so that the runs draw the same numbers. The progress test installs a callback on
 * the shared instance and removes it before any assertion can end the test.
 */
#include "RastLib/RastSFX.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "Runtime/SysRandom.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Every test goes through this one global instance, so settings changed on it, such as the
// progress callback, carry over into later tests unless they are reset.
TRastSFXer& S() { return *RastSFXer; }

// A gray image: 24 or 32 bits with B = G = R = the value, or 8 bits whose index is the value
// over the gray colour table, so the three formats hold the same picture.
TBitmap Gray(int32_t W, int32_t H, TPixelFormat Fmt, const std::function<uint8_t(int32_t, int32_t)>& Value) {
  TBitmap Bmp(W, H, Fmt);
  // Without the gray table an 8-bit index would not stand for the same gray as the 24- and 32-bit
  // bytes.
  if (Fmt == pf8bit) RastManager->AssignPalette_TColorTable(&Bmp, RastGrayColorTable);
  // C is the number of bytes per pixel. In 32 bits the fourth byte is filled with 200, so a
  // comparison that read it would show any alpha an effect changed.
  const int32_t C = Fmt == pf8bit ? 1 : Fmt == pf24bit ? 3 : 4;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int32_t c = 0; c < C; ++c) Bmp.ScanLine(y)[x * C + c] = c == 3 ? 200 : Value(x, y);
  return Bmp;
}

uint8_t At(const TBitmap& Bmp, int32_t x, int32_t y) {
  // Only the first byte of a pixel is read: blue in 24 and 32 bits, or the index in 8 bits.
  // Because the gray pixels have equal channels, that byte is the gray value, and alpha is never
  // compared.
  const int32_t C = Bmp.PixelFormat() == pf8bit ? 1 : Bmp.PixelFormat() == pf24bit ? 3 : 4;
  return Bmp.ScanLine(y)[x * C];
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  // The pixel formats are deliberately not compared, so an 8-bit result can be checked against a
  // 24-bit one.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (At(a, x, y) != At(b, x, y)) return false;
  return true;
}

// The value wraps modulo 256 through the cast; for example (10, 8) gives 130 + 232 + 3 = 365,
// stored as 109.
uint8_t Pattern(int32_t x, int32_t y) { return uint8_t(x * 13 + y * 29 + (x * y) % 7); }

const TPixelFormat Formats[] = {pf8bit, pf24bit, pf32bit};

}  // namespace

TEST(RastSFX, TheInstanceIsTheModulesOne) {
  ASSERT_NE(RastSFXer, nullptr);
  EXPECT_EQ(ToUtf8(S().UnitFileName()), "RastSFX");
  // Interpolation starts switched off, so the distortions below pick whole source pixels and the
  // formats can agree exactly.
  EXPECT_FALSE(S().FUseInterpolation);
}

// Parameters that move nothing leave every format as it was.
TEST(RastSFX, NeutralParametersKeepTheImage) {
  struct Case {
    const char* Name;
    std::function<LongBool(TBitmap*)> Run;
  } Cases[] = {
      {"shear 127", [](TBitmap* b) { return S().Shear_TBitmap(b, 127, 127, TShearSet{stHorizontal, stVertical}, nullptr); }},
      {"shear none", [](TBitmap* b) { return S().Shear_TBitmap(b, 0, 254, TShearSet{}, nullptr); }},
      {"ripple amplitude 0", [](TBitmap* b) { return S().Ripple_TBitmap(b, 9, 0, nullptr); }},
      {"melt amplitude 0", [](TBitmap* b) { return S().Melt_TBitmap(b, 9, 0, mmSine, nullptr); }},
  };
  for (TPixelFormat Fmt : Formats)
    for (const Case& c : Cases) {
      // A fresh image for each case, so one case's result cannot feed the next.
      TBitmap Img = Gray(17, 12, Fmt, Pattern);
      const TBitmap Before = Img;
      ASSERT_TRUE(c.Run(&Img)) << c.Name;
      EXPECT_TRUE(SamePixels(Img, Before)) << c.Name << " " << int(Fmt);
    }
}

// Each distortion gives the same picture in every format.
TEST(RastSFX, EveryFormatMapsTheSamePixels) {
  struct Case {
    const char* Name;
    std::function<LongBool(TBitmap*)> Run;
  } Cases[] = {
      {"fish-eye", [](TBitmap* b) { return S().FishEye_TBitmap(b, 200, nullptr); }},
      {"ripple", [](TBitmap* b) { return S().Ripple_TBitmap(b, 3, 4, nullptr); }},
      {"shear", [](TBitmap* b) { return S().Shear_TBitmap(b, 200, 40, TShearSet{stHorizontal, stVertical}, nullptr); }},
      {"twist", [](TBitmap* b) { return S().Twist_TBitmap(b, 100, nullptr); }},
      {"melt sine", [](TBitmap* b) { return S().Melt_TBitmap(b, 2, 5, mmSine, nullptr); }},
      {"melt random", [](TBitmap* b) {
         // RandSeed is set inside the lambda, so the 24-bit reference and each other format draw
         // the same random walk.
         RandSeed = 77;
         return S().Melt_TBitmap(b, 3, 0, mmRandom, nullptr);
       }},
  };
  for (const Case& c : Cases) {
    TBitmap Want = Gray(21, 14, pf24bit, Pattern);
    ASSERT_TRUE(c.Run(&Want)) << c.Name;
    // Guards against a case that changes nothing; that case would pass the format comparison
    // without testing anything.
    EXPECT_FALSE(SamePixels(Want, Gray(21, 14, pf24bit, Pattern))) << c.Name << " moved nothing";
    for (TPixelFormat Fmt : {pf8bit, pf32bit}) {
      TBitmap Img = Gray(21, 14, Fmt, Pattern);
      ASSERT_TRUE(c.Run(&Img)) << c.Name;
      EXPECT_TRUE(SamePixels(Img, Want)) << c.Name << " " << int(Fmt);
    }
  }
}

TEST(RastSFX, ShearAtFullStrengthShiftsTheTopRowByHalfTheHeight) {
  const int32_t W = 30, H = 10;
  for (TPixelFormat Fmt : Formats) {
    TBitmap Img = Gray(W, H, Fmt, [](int32_t x, int32_t) { return uint8_t(x * 5); });
    // In this setup row H / 2 stays put and row 0 moves by H / 2 = 5. Sources past the right edge
    // are clamped to the last column: at x = 27 the source column is min(32, 29) = 29, so the
    // value is 145.
    ASSERT_TRUE(S().Shear_TBitmap(&Img, 254, 127, TShearSet{stHorizontal}, nullptr));
    for (int32_t x = 0; x < W; ++x) {
      EXPECT_EQ(At(Img, x, H / 2), x * 5) << "centre row, x " << x;
      EXPECT_EQ(At(Img, x, 0), std::min(x + H / 2, W - 1) * 5) << "top row, x " << x;
    }
  }
}

TEST(RastSFX, FishEyeKeepsTheCentreAndTheRimOnTheHorizontalAxis) {
  const int32_t W = 20, H = 16;
  for (TPixelFormat Fmt : Formats) {
    TBitmap Img = Gray(W, H, Fmt, Pattern);
    ASSERT_TRUE(S().FishEye_TBitmap(&Img, 255, nullptr));
    EXPECT_EQ(At(Img, W / 2, H / 2), Pattern(W / 2, H / 2));
    EXPECT_EQ(At(Img, 0, H / 2), Pattern(0, H / 2));
    // In between the radius shrinks: pixels come from nearer the centre.
    EXPECT_EQ(At(Img, W / 2 - 5, H / 2), Pattern(W / 2 - 2, H / 2));
  }
}

TEST(RastSFX, TwistWrapsAndAgreesWithItsRowForm) {
  TBitmap Src = Gray(15, 11, pf24bit, Pattern), Img = Src, Dst(15, 11, pf24bit);
  ASSERT_TRUE(S().Twist_TBitmap24(&Img, 255));
  TPConstBGR24sArray o, n;
  RastManager->CreateBGR24Scanlines_TBitmap(&Src, o);
  RastManager->CreateBGR24Scanlines_TBitmap(&Dst, n);
  // The row form reads Src's untouched rows and writes into Dst, while the bitmap form changed Img
  // in place; both must give the same pixels.
  ASSERT_TRUE(S().Twist_Scanline24(o, n, 15, 11, 255));
  EXPECT_TRUE(SamePixels(Img, Dst));
  EXPECT_FALSE(S().Twist_Scanline24(o, n, 15, 11, 0));
  EXPECT_FALSE(S().Twist_Scanline24(o, n, 15, 12, 9));  // fewer rows than the height
  // A single pixel is its own centre.
  TBitmap One = Gray(1, 1, pf32bit, Pattern);
  EXPECT_TRUE(S().Twist_TBitmap(&One, 9, nullptr));
  EXPECT_EQ(At(One, 0, 0), Pattern(0, 0));
}

TEST(RastSFX, TheRandomMeltIsRepeatableAndStaysInTheImage) {
  // One column wide and wide images alike: the walk's extra entry stays inside its array.
  for (int32_t W : {1, 2, 40})
    for (uint8_t Freq : {1, 255}) {
      TBitmap a = Gray(W, 9, pf24bit, Pattern), b = a;
      RandSeed = 5;
      // The frequencies 1 and 255 test both ends of the frequency range.
      ASSERT_TRUE(S().Melt_TBitmap24(&a, Freq, 0, mmRandom));
      RandSeed = 5;
      ASSERT_TRUE(S().Melt_TBitmap24(&b, Freq, 0, mmRandom));
      EXPECT_TRUE(SamePixels(a, b));
    }
}

TEST(RastSFX, RefusedInputLeavesTheBitmapAlone) {
  struct Case {
    const char* Name;
    std::function<LongBool(TBitmap*)> Run;
  } Cases[] = {
      {"fish-eye 0", [](TBitmap* b) { return S().FishEye_TBitmap(b, 0, nullptr); }},
      {"twist 0", [](TBitmap* b) { return S().Twist_TBitmap(b, 0, nullptr); }},
      {"random melt of frequency 0", [](TBitmap* b) { return S().Melt_TBitmap(b, 0, 9, mmRandom, nullptr); }},
      {"outline of 24 bits", [](TBitmap* b) { return S().Outline_TBitmap(b, nullptr); }},
  };
  // Only 24 and 32 bits are run here, because the outline is meant to refuse those formats while
  // it accepts 8 bits.
  for (TPixelFormat Fmt : {pf24bit, pf32bit})
    for (const Case& c : Cases) {
      TBitmap Img = Gray(8, 6, Fmt, Pattern);
      const TBitmap Before = Img;
      EXPECT_FALSE(c.Run(&Img)) << c.Name;
      EXPECT_TRUE(SamePixels(Img, Before)) << c.Name;
    }
  TBitmap Empty(0, 0, pf24bit);
  const TRect R{0, 0, 3, 3};
  EXPECT_FALSE(S().Ripple_TBitmap(&Empty, 1, 1, &R));
  EXPECT_FALSE(S().Ripple_TBitmap(nullptr, 1, 1, &R));
  // A refused call must leave the instance's processing pointer unset.
  EXPECT_EQ(S().FPActImageProcessMinMax, nullptr);
  TBitmap Img = Gray(8, 6, pf24bit, Pattern);
  EXPECT_FALSE(S().Ripple_TBitmap8(&Img, 1, 1));  // another format than the member's
  Img.SetPixelFormat(pf1bit);
  // 1-bit images are not among the formats the shear accepts.
  EXPECT_FALSE(S().Shear_TBitmap(&Img, 1, 1, TShearSet{stVertical}, nullptr));
  // An outline needs pixel (1, 1) and a row above and below.
  TBitmap Small = Gray(2, 5, pf8bit, Pattern);
  const TBitmap SmallBefore = Small;
  EXPECT_FALSE(S().Outline_TBitmap8(&Small));
  EXPECT_TRUE(SamePixels(Small, SmallBefore));
}

TEST(RastSFX, OutlineKeepsTheSidesAndTheBottomOfAnArea) {
  // Index 5 on background 0 in rows and columns 2..6 of a 9 x 9 image.
  auto Square = [](int32_t x, int32_t y) { return uint8_t(x >= 2 && x <= 6 && y >= 2 && y <= 6 ? 5 : 0); };
  TBitmap Img = Gray(9, 9, pf8bit, Square);
  ASSERT_TRUE(S().Outline_TBitmap(&Img, nullptr));
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      // The left and right columns and the bottom row of the square survive; its top row and its
      // inside go back to the background.
      const bool Kept = Square(x, y) == 5 && (x == 2 || x == 6 || y == 6);
      EXPECT_EQ(At(Img, x, y), Kept ? 5 : 0) << x << ", " << y;
    }
  // The outline also rewrites colour table entry 0, so its red and blue read 1.
  EXPECT_EQ(Img.ColorTable()[0].rgbRed, 1);
  EXPECT_EQ(Img.ColorTable()[0].rgbBlue, 1);
}

TEST(RastSFX, SkeletonThinsToOnePixelLinesInEveryFormat) {
  // A filled rectangle, and a lone pixel, dark on white.
  auto Shapes = [](int32_t x, int32_t y) {
    return uint8_t((x >= 3 && x <= 16 && y >= 3 && y <= 9) || (x == 20 && y == 6) ? 0 : 255);
  };
  std::vector<TBitmap> Results;
  const TColor White = clWhite | TColor(0xFF000000);  // the high byte is not part of the colour
  for (TPixelFormat Fmt : Formats) {
    TBitmap Img = Gray(24, 13, Fmt, Shapes);
    ASSERT_TRUE(S().Skeleton_TBitmap(&Img, &White, nullptr)) << int(Fmt);
    int32_t Black = 0;
    for (int32_t y = 0; y < 13; ++y)
      for (int32_t x = 0; x < 24; ++x) {
        // In 8 bits the result is read through the colour table, because the thinning may change
        // indices as well as colours.
        const uint8_t v = Fmt == pf8bit ? Img.ColorTable()[At(Img, x, y)].rgbRed : At(Img, x, y);
        ASSERT_TRUE(v == 0 || v == 255);
        Black += v == 0;
        if (v == 0) {
          EXPECT_TRUE(Shapes(x, y) == 0) << "skeleton outside the shape at " << x << ", " << y;
        }
        // Nowhere a 2 x 2 block of skeleton.
        if (x + 1 < 24 && y + 1 < 13 && v == 0) {
          // For 8 bits this compares indices, which is enough to detect a block of four equal
          // pixels.
          EXPECT_FALSE(At(Img, x + 1, y) == At(Img, x, y) && At(Img, x, y + 1) == At(Img, x, y) &&
                       At(Img, x + 1, y + 1) == At(Img, x, y))
              << x << ", " << y;
        }
      }
    EXPECT_GT(Black, 5);
    // 14 * 7 = 98 pixels of rectangle, so fewer than 49 black pixels means the thinning removed
    // more than half of them.
    EXPECT_LT(Black, 14 * 7 / 2);
    EXPECT_EQ(Fmt == pf8bit ? Img.ColorTable()[At(Img, 20, 6)].rgbRed : At(Img, 20, 6), 0) << "the lone pixel";
    // Only the direct-colour results are kept, because At returns indices, not grays, for 8 bits;
    // Results[0] is 24 bits and Results[1] is 32 bits.
    if (Fmt != pf8bit) Results.push_back(Img);
  }
  EXPECT_TRUE(SamePixels(Results[0], Results[1]));
}

TEST(RastSFX, SkeletonReportsEachPass) {
  std::vector<std::string> Captions;
  std::vector<int> Percents;
  S().FOnRunningProgress = [&](const String& Caption, uint8_t Percent, uint32_t*, uint32_t*) {
    Captions.push_back(ToUtf8(Caption));
    Percents.push_back(Percent);
  };
  TBitmap Img = Gray(8, 8, pf32bit, [](int32_t x, int32_t y) { return uint8_t(x > 1 && y > 1 ? 0 : 255); });
  const bool Ok = bool(S().Skeleton_TBitmap32(&Img, nullptr));
  // The callback captures locals of this test, so it is removed before any ASSERT can return and
  // leave it on the shared instance.
  S().FOnRunningProgress = nullptr;
  ASSERT_TRUE(Ok);
  ASSERT_GE(Captions.size(), 2u);
  EXPECT_EQ(Captions[0], "Bmp8 Thining (1)...");
  EXPECT_EQ(Captions[1], "Bmp8 Thining (2)...");
  // The first report uses 1 percent, not 0.
  EXPECT_EQ(Percents[0], 1);
}

// A foreground that reaches every edge: the thinning reads no cell beyond its margin (the
// transition counts of the neighbours below and to the right look one row and column further).
TEST(RastSFX, SkeletonOfAShapeThatFillsTheImage) {
  for (TPixelFormat Fmt : Formats) {
    // Every pixel is 0, so the shape touches all four edges.
    TBitmap Img = Gray(7, 5, Fmt, [](int32_t, int32_t) { return uint8_t(0); });
    const TColor White = clWhite;
    ASSERT_TRUE(S().Skeleton_TBitmap(&Img, &White, nullptr)) << int(Fmt);
    // An all-black 24-bit image reduces to a palette without white, so black is all it can show.
    if (Fmt == pf24bit) continue;
    int32_t Black = 0;
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 7; ++x)
        Black += (Fmt == pf8bit ? Img.ColorTable()[At(Img, x, y)].rgbRed : At(Img, x, y)) == 0;
    EXPECT_GT(Black, 0) << int(Fmt);
    // At least one pixel must have turned white, otherwise no thinning took place.
    EXPECT_LT(Black, 7 * 5) << int(Fmt);
  }
}
