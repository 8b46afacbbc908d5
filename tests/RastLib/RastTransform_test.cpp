#include "RastLib/RastTransform.h"

#include "Runtime/SysMath.h"
#include "Runtime/SysRandom.h"
#include "Toolkit/Dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// ---- fixtures: raw pixel values of any format ------------------------------------------------------

int Bits(const TBitmap& B) { return B.BitsPerPixel(); }

uint32_t Px(const TBitmap& B, int32_t x, int32_t y) {
  const uint8_t* r = B.ScanLine(y);
  const int b = Bits(B);
  if (b < 8) {
    const int PerByte = 8 / b, Shift = 8 - b * (x % PerByte + 1);
    return (r[x / PerByte] >> Shift) & ((1u << b) - 1);
  }
  uint32_t v = 0;
  std::memcpy(&v, r + size_t(x) * size_t((b + 7) / 8), size_t((b + 7) / 8));
  return v;
}

void SetPx(TBitmap& B, int32_t x, int32_t y, uint32_t v) {
  uint8_t* r = B.ScanLine(y);
  const int b = Bits(B);
  if (b < 8) {
    const int PerByte = 8 / b, Shift = 8 - b * (x % PerByte + 1);
    const uint8_t Mask = uint8_t(((1u << b) - 1) << Shift);
    r[x / PerByte] = uint8_t((r[x / PerByte] & ~Mask) | ((v << Shift) & Mask));
    return;
  }
  std::memcpy(r + size_t(x) * size_t((b + 7) / 8), &v, size_t((b + 7) / 8));
}

// A W x H image whose pixels differ from their neighbours in every byte, the fourth byte of
// 32-bit pixels (alpha) included; indexed images get a colour table of their own.
TBitmap Pattern(int32_t W, int32_t H, TPixelFormat F, uint32_t Seed = 1) {
  TBitmap B(W, H, F);
  const int b = PixelFormatBits(F);
  if (IsIndexedFormat(F)) {
    std::vector<TRGBQuad> T(size_t(ColorTableEntries(F)));
    for (size_t i = 0; i < T.size(); ++i) T[i] = TRGBQuad{uint8_t(i * 37 + 5), uint8_t(i * 11), uint8_t(255 - i), 0};
    SetDIBColorTable(B, 0, uint32_t(T.size()), T.data());
  }
  const uint32_t Mask = b >= 32 ? 0xFFFFFFFFu : (1u << b) - 1;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t v = (uint32_t(x) * 0x01030507u + uint32_t(y) * 0x0B0D1113u + Seed * 0x17u) ^ (uint32_t(x) << 11);
      SetPx(B, x, y, b < 8 ? (uint32_t(x + 3 * y) + Seed) & Mask : v & Mask);
    }
  return B;
}

bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.PixelFormat() != B.PixelFormat()) return false;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x)
      if (Px(A, x, y) != Px(B, x, y)) return false;
  return A.ColorTable() == B.ColorTable();
}

// Every pixel of Out is In's pixel Map(x, y), or Back when Map gives no pixel.
using TMap = std::function<bool(int32_t x, int32_t y, int32_t& sx, int32_t& sy)>;
::testing::AssertionResult Mapped(const TBitmap& In, const TBitmap& Out, const TMap& Map, uint32_t Back = 0) {
  for (int32_t y = 0; y < Out.Height(); ++y)
    for (int32_t x = 0; x < Out.Width(); ++x) {
      int32_t sx, sy;
      const uint32_t Want = Map(x, y, sx, sy) ? Px(In, sx, sy) : Back;
      if (Px(Out, x, y) != Want)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Px(Out, x, y) << ", want "
                                             << Want;
    }
  return ::testing::AssertionSuccess();
}

const TPixelFormat AllFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
const TPixelFormat TurnFormats[] = {pf8bit, pf24bit, pf32bit};

// ---- resize ------------------------------------------------------------------------------------------

TEST(RastTransformResize, EveryFormatKeepsFormatTableAndPicksNearestByRoundedRatio) {
  struct TCase { int32_t SW, SH, DW, DH; };
  // 4 and 8 pixels wide: 24-bit rows without padding, so the last row in memory ends the pixels.
  const TCase Cases[] = {{5, 3, 7, 4}, {8, 8, 3, 5}, {1, 1, 4, 4}, {6, 2, 4, 6}, {3, 7, 3, 7}, {4, 2, 9, 3}, {97, 3, 146, 5}};
  for (TPixelFormat F : AllFormats)
    for (const TCase& c : Cases) {
      SCOPED_TRACE(::testing::Message() << "format " << int(F) << ", " << c.SW << "x" << c.SH << " -> " << c.DW << "x" << c.DH);
      const TBitmap Src = Pattern(c.SW, c.SH, F);
      TBitmap In(Src), Out;
      ASSERT_TRUE(RastTransformer->BmpResize(&In, &Out, c.DW, c.DH));
      ASSERT_EQ(Out.PixelFormat(), F);
      ASSERT_EQ(Out.Width(), c.DW);
      ASSERT_EQ(Out.Height(), c.DH);
      EXPECT_EQ(Out.ColorTable(), Src.ColorTable());
      EXPECT_TRUE(SamePixels(In, Src));
      EXPECT_TRUE(Mapped(Src, Out, [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        sx = int32_t(std::min<int64_t>(Round(static_cast<long double>(x) * c.SW / c.DW), c.SW - 1));
        sy = int32_t(std::min<int64_t>(Round(static_cast<long double>(y) * c.SH / c.DH), c.SH - 1));
        return true;
      }));
    }
}

TEST(RastTransformResize, RefusalsLeaveTheTargetAsItWas) {
  TBitmap Src = Pattern(4, 4, pf24bit), Empty, Target = Pattern(2, 2, pf8bit);
  const TBitmap Before(Target);
  EXPECT_FALSE(RastTransformer->BmpResize(&Empty, &Target, 3, 3));
  EXPECT_FALSE(RastTransformer->BmpResize(&Src, nullptr, 3, 3));
  EXPECT_FALSE(RastTransformer->BmpResize(nullptr, &Target, 3, 3));
  for (int32_t Bad : {0, -1, INT32_MIN}) {
    EXPECT_FALSE(RastTransformer->BmpResize(&Src, &Target, Bad, 3));
    EXPECT_FALSE(RastTransformer->BmpResize(&Src, &Target, 3, Bad));
  }
  for (double Scale : {0.0, -2.0}) EXPECT_FALSE(RastTransformer->BmpResize(&Src, &Target, Scale));
  // Too large for the toolkit: the failure is a False, not a half-built target.
  EXPECT_FALSE(RastTransformer->BmpResize(&Src, &Target, MaxBitmapWidth, MaxBitmapWidth));
  EXPECT_TRUE(SamePixels(Target, Before));
}

TEST(RastTransformResize, ScaleRoundsEachSideAndInPlaceWorks) {
  TBitmap B = Pattern(5, 3, pf32bit);
  const TBitmap Src(B);
  ASSERT_TRUE(RastTransformer->BmpResize(&B, 0.5));  // Round(2.5) = 2, Round(1.5) = 2
  EXPECT_EQ(B.Width(), 2);
  EXPECT_EQ(B.Height(), 2);
  EXPECT_EQ(Px(B, 1, 1), Px(Src, 2, 2));  // Round(1 * 5 / 2) = 2, Round(1 * 3 / 2) = 2
  ASSERT_TRUE(RastTransformer->BmpResize(&B, 6, 1));
  EXPECT_EQ(B.Width(), 6);
  EXPECT_EQ(B.PixelFormat(), pf32bit);
}

TEST(RastTransformResize, ResizeExKeepsBothFormatsAndTheSourcesAlpha) {
  TBitmap Src = Pattern(6, 4, pf32bit);
  const TBitmap Before(Src);
  TBitmap Dest(3, 2, pf24bit);
  ASSERT_TRUE(RastTransformer->BmpResizeEX(&Src, &Dest));
  EXPECT_TRUE(SamePixels(Src, Before));  // format and fourth bytes as they were
  ASSERT_EQ(Dest.PixelFormat(), pf24bit);
  EXPECT_EQ(Px(Dest, 1, 1) & 0xFFFFFF, Px(Src, 2, 2) & 0xFFFFFF);
  // The same format throughout: 32-bit pixels move whole, alpha included.
  TBitmap Dest32(3, 2, pf32bit);
  ASSERT_TRUE(RastTransformer->BmpResize(&Src, &Dest32));
  EXPECT_EQ(Px(Dest32, 1, 1), Px(Src, 2, 2));
  TBitmap Empty;
  EXPECT_FALSE(RastTransformer->BmpResizeEX(&Src, &Empty));
  EXPECT_FALSE(RastTransformer->BmpResizeEX(&Empty, &Dest));
}

TEST(RastTransformResize, StretchTakesTheSourcesFormatAndTableForEightAndTwentyFourBits) {
  for (TPixelFormat F : {pf8bit, pf24bit}) {
    const TBitmap Src = Pattern(4, 4, F);
    TBitmap Dst(2, 8, pf32bit);
    ASSERT_TRUE(RastTransformer->BmpStretch(const_cast<TBitmap*>(&Src), &Dst));
    ASSERT_EQ(Dst.PixelFormat(), F);
    EXPECT_EQ(Dst.ColorTable(), Src.ColorTable());
    EXPECT_EQ(Dst.Canvas().Pixels(1, 7), Src.Canvas().Pixels(2, 3));
  }
  TBitmap S32 = Pattern(4, 4, pf32bit), D(2, 2, pf24bit), Empty;
  EXPECT_FALSE(RastTransformer->BmpStretch(&S32, &D));
  EXPECT_EQ(D.PixelFormat(), pf32bit);  // the format is taken before the refusal
  EXPECT_FALSE(RastTransformer->BmpStretch(&S32, &Empty));
}

TEST(RastTransformResize, PowerOfTwoTakesTheNearerPowerTiesUp) {
  const int32_t Cases[][2] = {{3, 4}, {5, 4}, {6, 8}, {96, 128}, {1, 1}, {2, 2}, {12, 16}, {11, 8}, {64, 64}};
  for (const auto& c : Cases) {
    TBitmap B = Pattern(c[0], 1, pf24bit);
    EXPECT_TRUE(RastTransformer->RegularBitmap_PowerOf2(&B));
    EXPECT_EQ(B.Width(), c[1]) << c[0];
    EXPECT_EQ(B.Height(), 1) << c[0];
    TBitmap V = Pattern(2, c[0], pf8bit);
    EXPECT_TRUE(RastTransformer->RegularBitmap_PowerOf2(&V));
    EXPECT_EQ(V.Height(), c[1]) << c[0];
  }
  TBitmap Empty;
  EXPECT_FALSE(RastTransformer->RegularBitmap_PowerOf2(&Empty));
  EXPECT_TRUE(Empty.Empty());
}

// ---- crop ----------------------------------------------------------------------------------------------

TEST(RastTransformCrop, KeepsThePartInsideWhateverTheRectangle) {
  struct TCase { int32_t L, T, W, H; bool Ok; int32_t L2, T2, W2, H2; };
  const TCase Cases[] = {
      {1, 1, 3, 2, true, 1, 1, 3, 2},     // inside
      {4, 3, 10, 10, true, 4, 3, 2, 2},   // beyond the right and bottom
      {-2, -1, 4, 3, true, 0, 0, 2, 2},   // a negative origin is cut like any overhang
      {0, 0, 6, 5, true, 0, 0, 6, 5},     // the whole
      {6, 0, 2, 2, false, 0, 0, 0, 0},    // right of the image
      {-3, 0, 3, 5, false, 0, 0, 0, 0},   // ends where the image starts
      {1, 1, -2, 2, false, 0, 0, 0, 0},   // negative width
      {1, 1, 0, 2, false, 0, 0, 0, 0},
  };
  for (TPixelFormat F : AllFormats)
    for (size_t i = 0; i < std::size(Cases); ++i) {
      const TCase& c = Cases[i];
      SCOPED_TRACE(::testing::Message() << "format " << int(F) << ", case " << i);
      const TBitmap Src = Pattern(6, 5, F);
      TBitmap B(Src);
      ASSERT_EQ(RastTransformer->BmpCrop(&B, c.L, c.T, c.W, c.H), c.Ok);
      if (!c.Ok) {
        EXPECT_TRUE(SamePixels(B, Src));
        continue;
      }
      ASSERT_EQ(B.Width(), c.W2);
      ASSERT_EQ(B.Height(), c.H2);
      ASSERT_EQ(B.PixelFormat(), F);
      EXPECT_EQ(B.ColorTable(), Src.ColorTable());
      EXPECT_TRUE(Mapped(Src, B, [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        sx = x + c.L2, sy = y + c.T2;
        return true;
      }));
    }
}

// ---- flips ---------------------------------------------------------------------------------------------

TEST(RastTransformFlip, MirrorsEveryFormatAndTwiceGivesTheImageBack) {
  // Odd heights have a middle row that both flips only mirror; width 4 at 24 bits ends the pixels
  // without padding.
  for (TPixelFormat F : AllFormats)
    for (const TFlips Set : {TFlips{flpX}, TFlips{flpY}, TFlips{flpX, flpY}})
      for (const auto& WH : {std::pair{7, 4}, std::pair{4, 5}, std::pair{2, 1}, std::pair{1, 3}}) {
        const int32_t W = WH.first, H = WH.second;
        SCOPED_TRACE(::testing::Message() << "format " << int(F) << ", flips " << int(Set.Raw()) << ", " << W << "x" << H);
        const TBitmap Src = Pattern(W, H, F);
        TBitmap B(Src);
        ASSERT_TRUE(RastTransformer->BmpFlip(&B, Set));
        ASSERT_EQ(B.PixelFormat(), F);
        EXPECT_TRUE(Mapped(Src, B, [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
          sx = Set.Contains(flpX) ? W - 1 - x : x;
          sy = Set.Contains(flpY) ? H - 1 - y : y;
          return true;
        }));
        ASSERT_TRUE(RastTransformer->BmpFlip(&B, Set));
        EXPECT_TRUE(SamePixels(B, Src));
      }
}

TEST(RastTransformFlip, BothAxesEqualAHalfTurn) {
  for (TPixelFormat F : TurnFormats) {
    const TBitmap Src = Pattern(6, 6, F);
    TBitmap Flipped(Src), Turned;
    ASSERT_TRUE(RastTransformer->BmpFlip(&Flipped, TFlips{flpX, flpY}));
    ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Turned, 180.0, false));
    EXPECT_TRUE(SamePixels(Flipped, Turned)) << int(F);
  }
}

TEST(RastTransformFlip, Refusals) {
  TBitmap B = Pattern(3, 3, pf24bit), Empty;
  const TBitmap Before(B);
  EXPECT_FALSE(RastTransformer->BmpFlip(&B, TFlips{}));
  EXPECT_FALSE(RastTransformer->BmpFlip(&Empty, TFlips{flpX}));
  EXPECT_FALSE(RastTransformer->BmpFlip(nullptr, TFlips{flpX}));
  EXPECT_TRUE(SamePixels(B, Before));
}

// ---- canvas ---------------------------------------------------------------------------------------------

TEST(RastTransformCanvas, AlignmentsPlaceTheWholeOddSizedSource) {
  // A 5 x 3 source on a 9 x 8 canvas: the source keeps all 5 columns and 3 rows.
  struct TCase { TBmpAlign A; int32_t L, T; };
  const TCase Cases[] = {{baCentral, 2, 3}, {baLeft, 0, 3}, {baTop, 2, 0}, {baRight, 4, 3}, {baBottom, 2, 5},
                         {baLeftTop, 0, 0}, {baRightTop, 4, 0}, {baLeftBottom, 0, 5}, {baRightBottom, 4, 5}};
  for (TPixelFormat F : AllFormats)
    for (const TCase& c : Cases) {
      SCOPED_TRACE(::testing::Message() << "format " << int(F) << ", align " << int(c.A));
      const TBitmap Src = Pattern(5, 3, F);
      TBitmap Out;
      ASSERT_TRUE(RastTransformer->ResizeCanvas(const_cast<TBitmap*>(&Src), &Out, 9, 8, c.A, clBlack));
      ASSERT_EQ(Out.PixelFormat(), F);
      ASSERT_EQ(Out.Width(), 9);
      TBitmap Black(1, 1, F);
      if (IsIndexedFormat(F)) SetDIBColorTable(Black, 0, uint32_t(Src.ColorTable().size()), Src.ColorTable().data());
      Black.Canvas().SetPixels(0, 0, clBlack);
      // The painter's fill gives 32-bit pixels a zero fourth byte.
      const uint32_t Back = F == pf32bit ? 0 : Px(Black, 0, 0);
      EXPECT_TRUE(Mapped(Src, Out, [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        sx = x - c.L, sy = y - c.T;
        return sx >= 0 && sx < 5 && sy >= 0 && sy < 3;
      }, Back));
    }
}

TEST(RastTransformCanvas, SmallerCanvasCutsAndCanvasResizeKeepsTheTargetSize) {
  const TBitmap Src = Pattern(7, 5, pf32bit);
  TBitmap Out;
  ASSERT_TRUE(RastTransformer->ResizeCanvas(const_cast<TBitmap*>(&Src), &Out, 3, 3, baCentral));
  EXPECT_TRUE(Mapped(Src, Out, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    sx = x + 2, sy = y + 1;  // 3/2 - 7/2 = -2, 3/2 - 5/2 = -1
    return true;
  }));
  TBitmap Dst(9, 7, pf8bit);
  ASSERT_TRUE(RastTransformer->BmpCanvasResize(const_cast<TBitmap*>(&Src), &Dst, maRightBottom, clWhite));
  EXPECT_EQ(Dst.Width(), 9);
  EXPECT_EQ(Dst.Height(), 7);
  EXPECT_EQ(Dst.PixelFormat(), pf32bit);
  EXPECT_EQ(Px(Dst, 8, 6), Px(Src, 6, 4));
  EXPECT_EQ(Px(Dst, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  TBitmap Empty;
  EXPECT_FALSE(RastTransformer->ResizeCanvas(&Empty, &Out, 3, 3, baCentral));
  EXPECT_FALSE(RastTransformer->ResizeCanvas(const_cast<TBitmap*>(&Src), &Out, 0, 3, baCentral));
  EXPECT_FALSE(RastTransformer->BmpCanvasResize(const_cast<TBitmap*>(&Src), &Empty, baCentral, 0));
}

// ---- rotation -----------------------------------------------------------------------------------------

TEST(RastTransformRotate, QuarterTurnIsCounterClockwiseWithoutGapsAndFourGiveTheImageBack) {
  for (TPixelFormat F : TurnFormats)
    for (int32_t Side : {1, 2, 5, 6, 33}) {
      SCOPED_TRACE(::testing::Message() << "format " << int(F) << ", side " << Side);
      const TBitmap Src = Pattern(Side, Side, F);
      TBitmap B(Src);
      ASSERT_TRUE(RastTransformer->BmpRotate(&B, 90.0));
      // Counter-clockwise as seen: the top-right corner goes to the top-left.
      EXPECT_TRUE(Mapped(Src, B, [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        sx = Side - 1 - y, sy = x;
        return true;
      }));
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(RastTransformer->BmpRotate(&B, 90.0));
      EXPECT_TRUE(SamePixels(B, Src));
    }
}

TEST(RastTransformRotate, NoTurnAndFullTurns) {
  const TBitmap Src = Pattern(6, 5, pf32bit);
  TBitmap Dst = Pattern(6, 5, pf32bit, 9);
  const TBitmap DstBefore(Dst);
  // Within 1e-8 of 0: nothing is done.
  EXPECT_FALSE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Dst, 1e-9, clRed, nullptr));
  EXPECT_TRUE(SamePixels(Dst, DstBefore));
  // A full turn maps every pixel centre onto itself: the identity, not a one-pixel shift.
  for (double Deg : {360.0, -360.0, 720.0}) {
    ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Dst, Deg, clRed, nullptr));
    EXPECT_TRUE(SamePixels(Dst, Src)) << Deg;
  }
  // Through the other forms, 0 and 360 copy and give False.
  for (double Deg : {0.0, 360.0}) {
    TBitmap Out;
    EXPECT_FALSE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Out, TPoint{1, 1}, Deg));
    EXPECT_TRUE(SamePixels(Out, Src));
    TBitmap Out2;
    EXPECT_FALSE(RastTransformer->BmpRotateExpand(const_cast<TBitmap*>(&Src), &Out2, Deg));
    EXPECT_TRUE(SamePixels(Out2, Src));
  }
}

TEST(RastTransformRotate, IntoAnotherBitmapItTakesTheSourcesTableAndTheBackground) {
  for (TPixelFormat F : TurnFormats) {
    SCOPED_TRACE(int(F));
    const TBitmap Src = Pattern(6, 6, F);
    TBitmap Dst = Pattern(6, 6, F == pf8bit ? pf24bit : pf8bit, 5);
    ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Dst, 270.0, clBlack, nullptr));
    ASSERT_EQ(Dst.PixelFormat(), F);
    EXPECT_EQ(Dst.ColorTable(), Src.ColorTable());
    EXPECT_TRUE(Mapped(Src, Dst, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
      sx = y, sy = 5 - x;  // clockwise as seen
      return true;
    }));
    // About a corner pixel, half the target is background.
    const TPoint Corner{0, 0};
    ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Dst, 180.0, clWhite, &Corner));
    EXPECT_EQ(Px(Dst, 0, 0), Px(Src, 0, 0));
    // 8 bits: the source's table has no white, the nearest entry stands in.
    if (F != pf8bit) {
      EXPECT_EQ(Dst.Canvas().Pixels(3, 3) & 0xFFFFFF, clWhite);
    }
  }
}

TEST(RastTransformRotate, AboutAPixelKeepsItInPlace) {
  const TBitmap Src = Pattern(7, 6, pf24bit);
  TBitmap Out;
  ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Out, TPoint{2, 1}, 180.0));
  EXPECT_TRUE(Mapped(Src, Out, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    sx = 4 - x, sy = 2 - y;
    return sx >= 0 && sy >= 0 && sx < 7 && sy < 6;
  }));  // black outside
  // Any angle leaves the centre pixel where it was.
  for (double Deg : {17.0, 45.0, 123.4, -60.0}) {
    TBitmap B(Src);
    ASSERT_TRUE(RastTransformer->BmpRotate(&B, TPoint{3, 2}, Deg));
    EXPECT_EQ(Px(B, 3, 2), Px(Src, 3, 2)) << Deg;
  }
}

TEST(RastTransformRotate, FirstFormRefusesOtherFormatsSizesAndMissingBitmaps) {
  TBitmap Src = Pattern(4, 4, pf24bit), Small(3, 4, pf24bit), One = Pattern(4, 4, pf1bit), Dst(4, 4, pf1bit);
  EXPECT_FALSE(RastTransformer->BmpRotate(&Src, &Small, 30.0, 0, nullptr));
  EXPECT_FALSE(RastTransformer->BmpRotate(&One, &Dst, 30.0, 0, nullptr));
  EXPECT_FALSE(RastTransformer->BmpRotate(&Src, nullptr, 30.0, 0, nullptr));
  // The target took the source's format first, and nothing else.
  EXPECT_EQ(Small.PixelFormat(), pf24bit);
  EXPECT_EQ(Small.Width(), 3);
}

TEST(RastTransformRotate, ExpandHoldsTheWholeTurnedImage) {
  // A quarter turn of any size is exact and fills the box.
  for (TPixelFormat F : {pf1bit, pf8bit, pf16bit, pf24bit, pf32bit})
    for (const auto& WH : {std::pair{5, 3}, std::pair{4, 3}, std::pair{6, 6}}) {
      SCOPED_TRACE(::testing::Message() << "format " << int(F) << ", " << WH.first << "x" << WH.second);
      const int32_t W = WH.first, H = WH.second;
      const TBitmap Src = Pattern(W, H, F);
      TBitmap Out;
      ASSERT_TRUE(RastTransformer->BmpRotateExpand(const_cast<TBitmap*>(&Src), &Out, 90.0));
      ASSERT_EQ(Out.Width(), H);
      ASSERT_EQ(Out.Height(), W);
      ASSERT_EQ(Out.PixelFormat(), F);
      EXPECT_TRUE(Mapped(Src, Out, [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
        sx = W - 1 - y, sy = x;
        return true;
      }));
    }
  // 45 degrees: the box of the turned rectangle, the middle pixel kept, the corners filled.
  const TBitmap Src = Pattern(21, 11, pf24bit);
  TBitmap Out;
  RastTransformer->FCanvasFillColor = clBlue;
  ASSERT_TRUE(RastTransformer->BmpRotateExpand(const_cast<TBitmap*>(&Src), &Out, 45.0));
  RastTransformer->FCanvasFillColor = 0;
  EXPECT_EQ(Out.Width(), 23);  // ceil(32 / sqrt 2)
  EXPECT_EQ(Out.Height(), 23);
  EXPECT_EQ(Px(Out, 11, 11), Px(Src, 10, 5));  // middle onto middle
  EXPECT_EQ(Out.Canvas().Pixels(0, 0), clBlue);
  TBitmap Empty;
  EXPECT_FALSE(RastTransformer->BmpRotateExpand(&Empty, &Out, 30.0));
  EXPECT_FALSE(RastTransformer->BmpRotateExpand(const_cast<TBitmap*>(&Src), nullptr, 30.0));
  TBitmap Same(Src);
  EXPECT_FALSE(RastTransformer->BmpRotateExpand(&Same, &Same, 30.0));
  ASSERT_TRUE(RastTransformer->BmpRotateExpand(&Same, 180.0));
  EXPECT_TRUE(Mapped(Src, Same, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    sx = 20 - x, sy = 10 - y;
    return true;
  }));
}

TEST(RastTransformRotate, AutoExpandLosesNoPartOfAWideSource) {
  const TBitmap Src = Pattern(5, 3, pf32bit);
  TBitmap Out;
  ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Out, 90.0, true));
  ASSERT_EQ(Out.Width(), 3);
  ASSERT_EQ(Out.Height(), 5);
  EXPECT_TRUE(Mapped(Src, Out, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    sx = 4 - y, sy = x;
    return true;
  }));
  // 45 degrees of a square: the white canvas, then black beyond its turned corners.
  const TBitmap Sq = Pattern(10, 10, pf24bit);
  ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Sq), &Out, 45.0, true));
  EXPECT_EQ(Out.Width(), 16);  // ceil(14.14) = 15, made even like 10
  EXPECT_EQ(Out.Canvas().Pixels(0, 0), clBlack);
  EXPECT_EQ(Out.Canvas().Pixels(8, 0), clWhite);  // on the canvas, off the image
  EXPECT_EQ(Px(Out, 9, 8), Px(Sq, 5, 6));
  // Without expansion: the source's size, turned about its middle.
  ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Sq), &Out, 270.0, false));
  EXPECT_TRUE(Mapped(Sq, Out, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    sx = y, sy = 9 - x;
    return true;
  }));
}

// Checks Out against the pixel-centre rule: target centre (x + 1/2, y + 1/2) turned back about
// the centres (half-pixel units doubled) onto Src; outside Src, Back. Pixels whose turned centre
// lies within a millionth of a pixel edge may go either way and are skipped; quarter turns have
// none.
::testing::AssertionResult TurnedByRule(const TBitmap& Src, const TBitmap& Out, double Deg, long double Sx2,
                                        long double Sy2, long double Tx2, long double Ty2, uint32_t Back) {
  const long double r = Deg * std::numbers::pi_v<long double> / 180;
  long double c = std::cos(r), s = std::sin(r);
  if (std::fabs(c) < 1e-12L) c = 0;
  if (std::fabs(s) < 1e-12L) s = 0;
  for (int32_t y = 0; y < Out.Height(); ++y)
    for (int32_t x = 0; x < Out.Width(); ++x) {
      const long double d = 2.0L * x + 1 - Tx2, e = 2.0L * y + 1 - Ty2;
      const long double px = (Sx2 + d * c - e * s) / 2, py = (Sy2 + d * s + e * c) / 2;
      if (std::fabs(px - std::nearbyint(px)) < 1e-6L || std::fabs(py - std::nearbyint(py)) < 1e-6L) continue;
      const long double fx = std::floor(px), fy = std::floor(py);
      const bool In = fx >= 0 && fy >= 0 && fx < Src.Width() && fy < Src.Height();
      const uint32_t Want = In ? Px(Src, int32_t(fx), int32_t(fy)) : Back;
      if (Px(Out, x, y) != Want)
        return ::testing::AssertionFailure() << Deg << " degrees: pixel (" << x << ", " << y << ") is "
                                             << Px(Out, x, y) << ", want " << Want;
    }
  return ::testing::AssertionSuccess();
}

// Black as a turn's background holds it in a pattern of format F (8 bits: the table's entry the
// canvas picks): the far corner of a half turn about the first pixel.
uint32_t BlackOf(TPixelFormat F) {
  const TBitmap S = Pattern(3, 3, F);
  TBitmap O(3, 3, F);
  const TPoint First{0, 0};
  if (!RastTransformer->BmpRotate(const_cast<TBitmap*>(&S), &O, 180.0, clBlack, &First)) return ~0u;
  return Px(O, 2, 2);
}

TEST(RastTransformRotate, QuarterTurnsWiderThanATileAboutAnyPixel) {
  // Sides past the 64-pixel tiles, uneven, and centres that leave part of the target outside the
  // source; 24-bit widths of 132 end their rows without padding.
  struct TCase { int32_t W, H; double Deg; bool Centred; int32_t Cx, Cy; };
  const TCase Cases[] = {{150, 70, 90, true, 0, 0},    {70, 150, 270, true, 0, 0},  {132, 132, 90, true, 0, 0},
                         {132, 129, -90, false, 131, 0}, {129, 131, 450, false, 3, 100}, {3, 200, 90, true, 0, 0},
                         {200, 3, 270, false, 199, 2}};
  for (TPixelFormat F : TurnFormats)
    for (const TCase& c : Cases) {
      SCOPED_TRACE(::testing::Message() << "format " << int(F) << ", " << c.W << "x" << c.H << ", " << c.Deg);
      const TBitmap Src = Pattern(c.W, c.H, F);
      TBitmap Out(c.W, c.H, F);
      const TPoint C{c.Cx, c.Cy};
      ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Out, c.Deg, clBlack, c.Centred ? nullptr : &C));
      const long double Sx2 = c.Centred ? c.W : 2.0L * c.Cx + 1, Sy2 = c.Centred ? c.H : 2.0L * c.Cy + 1;
      EXPECT_TRUE(TurnedByRule(Src, Out, c.Deg, Sx2, Sy2, Sx2, Sy2, BlackOf(F)));
    }
  // Expanded: the whole image, turned either way.
  for (const double Deg : {90.0, 270.0}) {
    const TBitmap Src = Pattern(150, 67, pf24bit);
    TBitmap Out;
    ASSERT_TRUE(RastTransformer->BmpRotateExpand(const_cast<TBitmap*>(&Src), &Out, Deg));
    ASSERT_EQ(Out.Width(), 67);
    ASSERT_EQ(Out.Height(), 150);
    EXPECT_TRUE(TurnedByRule(Src, Out, Deg, 150, 67, 67, 150, 0));
  }
}

TEST(RastTransformRotate, AnyAngleTakesThePixelUnderEachTurnedCentre) {
  // Every 3.7 degrees round the circle and angles just off the quarters, about the middle and
  // about the last pixel of the first row, which is the last pixel in memory.
  std::vector<double> Angles = {0.5, 44.99, 89.9, 90.1, 179.99, 269.5};
  for (double a = -180; a < 180; a += 3.7) Angles.push_back(a);
  for (TPixelFormat F : TurnFormats)
    for (const bool Centred : {true, false}) {
      const TBitmap Src = Pattern(132, 67, F);
      const TPoint C{131, 0};
      const long double Sx2 = Centred ? 132 : 263, Sy2 = Centred ? 67 : 1;
      for (const double Deg : Angles) {
        SCOPED_TRACE(::testing::Message() << "format " << int(F) << (Centred ? ", middle" : ", corner"));
        TBitmap Out(132, 67, F);
        ASSERT_TRUE(RastTransformer->BmpRotate(const_cast<TBitmap*>(&Src), &Out, Deg, clBlack, Centred ? nullptr : &C));
        EXPECT_TRUE(TurnedByRule(Src, Out, Deg, Sx2, Sy2, Sx2, Sy2, BlackOf(F)));
      }
    }
}

// ---- mask ----------------------------------------------------------------------------------------------

TEST(RastTransformMask, WhiteWhereTheBackgroundIsInTheSourcesFormat) {
  for (TPixelFormat F : {pf1bit, pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(int(F));
    TBitmap B(4, 3, F);
    B.Canvas().Brush().Color = clRed;
    B.Canvas().FillRect(TRect{0, 0, 4, 3});
    B.Canvas().SetPixels(1, 1, clLime);
    B.Canvas().SetPixels(3, 2, clWhite);
    TBitmap* Mask = nullptr;
    RastTransformer->GetMaskBitmap(&B, B.Canvas().Pixels(0, 0), Mask);
    ASSERT_NE(Mask, nullptr);
    EXPECT_EQ(Mask->PixelFormat(), F);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        const bool Back = B.Canvas().Pixels(x, y) == B.Canvas().Pixels(0, 0);
        EXPECT_EQ(Mask->Canvas().Pixels(x, y) & 0xFFFFFF, Back ? clWhite : clBlack) << x << "," << y;
      }
    delete Mask;
  }
  // Colours near the background stay black in a direct-colour image.
  TBitmap C(2, 1, pf24bit);
  C.Canvas().SetPixels(0, 0, 0x102030);
  C.Canvas().SetPixels(1, 0, 0x102031);
  TBitmap M;
  TBitmap* pM = &M;
  RastTransformer->GetMaskBitmap(&C, 0x102030, pM);
  EXPECT_EQ(M.Canvas().Pixels(0, 0), clWhite);
  EXPECT_EQ(M.Canvas().Pixels(1, 0), clBlack);
}

// ---- warping -------------------------------------------------------------------------------------------

TEST(RastTransformWarp, OffsetsMoveEachPixelAndEveryRowIsChecked) {
  for (TPixelFormat F : TurnFormats) {
    SCOPED_TRACE(int(F));
    const TBitmap Src = Pattern(5, 4, F);
    TDynDynPoints Zero(4, TDynPoints(5, TPoint{0, 0}));
    TBitmap Out;
    ASSERT_TRUE(RastTransformer->ImageWarp_TBitmap(const_cast<TBitmap*>(&Src), &Out, Zero, nullptr));
    EXPECT_TRUE(SamePixels(Out, Src));
    // Each pixel reads one to its right and one below; off the image the fill stays.
    TDynDynPoints Shift(4, TDynPoints(5, TPoint{1, 1}));
    const TColor Back = clBlack;
    ASSERT_TRUE(RastTransformer->ImageWarp_TBitmap(const_cast<TBitmap*>(&Src), &Out, Shift, &Back));
    const uint32_t BackPx = Px(Out, 4, 3);  // reads (5, 4): off the image
    if (F != pf8bit) {
      EXPECT_EQ(BackPx, 0u);
    }
    EXPECT_TRUE(Mapped(Src, Out, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
      sx = x + 1, sy = y + 1;
      return sx < 5 && sy < 4;
    }, BackPx));
    // Without a back colour the target starts as the source.
    ASSERT_TRUE(RastTransformer->ImageWarp_TBitmap(const_cast<TBitmap*>(&Src), &Out, Shift, nullptr));
    EXPECT_EQ(Px(Out, 4, 3), Px(Src, 4, 3));
  }
  const TBitmap Src = Pattern(5, 4, pf24bit);
  TBitmap Out;
  TDynDynPoints Short(4, TDynPoints(5, TPoint{0, 0}));
  Short[2].resize(4);  // a short row below a full first row
  EXPECT_FALSE(RastTransformer->ImageWarp_TBitmap(const_cast<TBitmap*>(&Src), &Out, Short, nullptr));
  Short.resize(3);
  EXPECT_FALSE(RastTransformer->ImageWarp_TBitmap(const_cast<TBitmap*>(&Src), &Out, Short, nullptr));
  TBitmap One = Pattern(5, 4, pf1bit);
  EXPECT_FALSE(RastTransformer->ImageWarp_TBitmap(&One, &Out, TDynDynPoints(4, TDynPoints(5)), nullptr));
}

TEST(RastTransformWarp, GridBlendsNodeDisplacements) {
  const TBitmap Src = Pattern(8, 6, pf24bit);
  TBitmap Out;
  TDynDynPoints Zero(3, TDynPoints(3, TPoint{0, 0}));
  ASSERT_TRUE(RastTransformer->ImageWarp01_TBitmap(const_cast<TBitmap*>(&Src), &Out, Zero, 4, 3, nullptr));
  EXPECT_TRUE(SamePixels(Out, Src));
  // Left nodes 0, right nodes 4: dx = Round(4 * b / 4) = b across a 4-pixel cell.
  TDynDynPoints Ramp(2, TDynPoints{{0, 0}, {4, 0}});
  const TColor Back = clBlack;
  ASSERT_TRUE(RastTransformer->ImageWarp01_TBitmap(const_cast<TBitmap*>(&Src), &Out, Ramp, 4, 6, &Back));
  EXPECT_TRUE(Mapped(Src, Out, [](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    if (x >= 4) return false;  // beyond the grid: the fill
    sx = 0, sy = y;            // x - dx = x - x
    return true;
  }));
  const TDynDynPoints Bad[] = {TDynDynPoints(1, TDynPoints(3)), TDynDynPoints(3, TDynPoints(1)),
                               TDynDynPoints{TDynPoints(3), TDynPoints(2)}};
  for (const TDynDynPoints& G : Bad)
    EXPECT_FALSE(RastTransformer->ImageWarp01_TBitmap(const_cast<TBitmap*>(&Src), &Out, G, 4, 3, nullptr));
  EXPECT_FALSE(RastTransformer->ImageWarp01_TBitmap(const_cast<TBitmap*>(&Src), &Out, Zero, 0, 3, nullptr));
}

TEST(RastTransformWarp, RandomGridOfStrengthZeroIsStillAndBordersMoveInwards) {
  TDynDynPoints G;
  ASSERT_TRUE(RastTransformer->CreateWarpGridTable_Random(G, 4, 3, 100, 60, 0.0));
  ASSERT_EQ(G.size(), 4u);
  for (const auto& Row : G) {
    ASSERT_EQ(Row.size(), 5u);
    for (const TPoint& P : Row) EXPECT_TRUE(P.X == 0 && P.Y == 0);
  }
  RandSeed = 7;
  ASSERT_TRUE(RastTransformer->CreateWarpGridTable_Random(G, 4, 3, 100, 60, 0.5));  // rx = Round(12.5) = 12, ry = 10
  for (size_t i = 0; i < G.size(); ++i)
    for (size_t j = 0; j < G[i].size(); ++j) {
      const TPoint P = G[i][j];
      // Y: [0, 5) in the first row, (-5, 0] in the last, [-5, 5) between; X likewise with 6.
      const int32_t YLo = i == 0 ? 0 : -5, YHi = i == 3 ? 0 : 4;
      const int32_t XLo = j == 0 ? 0 : -6, XHi = j == 4 ? 0 : 5;
      EXPECT_TRUE(P.Y >= YLo && P.Y <= YHi && P.X >= XLo && P.X <= XHi) << i << "," << j;
      EXPECT_TRUE(i != 3 || P.Y > -5);
      EXPECT_TRUE(j != 4 || P.X > -6);
    }
  EXPECT_FALSE(RastTransformer->CreateWarpGridTable_Random(G, 0, 3, 100, 60, 0.5));
  EXPECT_FALSE(RastTransformer->CreateWarpGridTable_Random(G, 3, -1, 100, 60, 0.5));
}

TEST(RastTransformWarp, EllipseAndDiamondGridsPullRowsOntoCentredChords) {
  TDynDynPoints E, D;
  ASSERT_TRUE(RastTransformer->CreateWarpGridTable_Ellipse(E, 4, 4, 100, 80));
  ASSERT_TRUE(RastTransformer->CreateWarpGridTable_Diamond(D, 4, 4, 100, 80));
  // Top and bottom rows: chord 0, every node pulled to the middle (x = 50).
  // Middle row: the full chord, nothing moves. Diamond row 1: half chord 25.
  const int32_t Top[5] = {50, 25, 0, -25, -50};
  for (size_t j = 0; j < 5; ++j) {
    for (const auto* G : {&E, &D}) {
      EXPECT_EQ((*G)[0][j].X, Top[j]);
      EXPECT_EQ((*G)[4][j].X, Top[j]);
      EXPECT_EQ((*G)[2][j].X, 0);
      for (const auto& Row : *G) EXPECT_EQ(Row[j].Y, 0);
    }
  }
  const int32_t DiamondRow1[5] = {25, 12, 0, -12, -25};  // Round(-25 + 50) = 25, Round(-12.5 + 25) = 12
  const int32_t EllipseRow1[5] = {7, 3, 0, -3, -7};      // c = sqrt(2500 - 625) = 43.30
  for (size_t j = 0; j < 5; ++j) {
    EXPECT_EQ(D[1][j].X, DiamondRow1[j]) << j;
    EXPECT_EQ(D[3][j].X, DiamondRow1[j]) << j;
    EXPECT_EQ(E[1][j].X, EllipseRow1[j]) << j;
  }
  for (const auto& Bad : {std::pair{1, 4}, std::pair{4, 1}}) {
    EXPECT_FALSE(RastTransformer->CreateWarpGridTable_Ellipse(E, Bad.first, Bad.second, 100, 80));
    EXPECT_FALSE(RastTransformer->CreateWarpGridTable_Diamond(D, Bad.first, Bad.second, 100, 80));
  }
}

}  // namespace
