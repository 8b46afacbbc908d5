/*
 * Checks the library's shared lookup tables and scratch objects: a gray table addressed by all
 * three channels at once, a table of products divided by 255, the gray colour ramps, and the two
 * scratch bitmaps with the scratch byte buffer. The two helpers turn channel values into flat
 * table indices, so each test reads entries the way the library's users would.
 */
#include "RastLib/RastGVariable.h"

#include "Runtime/SysMath.h"

#include <gtest/gtest.h>

namespace {

// The channels act as base-256 digits of one index: (1, 1, 0) reads entry 65536 + 256 = 65792.
uint8_t GrayAt(int R, int G, int B) { return RastGrayTable[R * 65536 + G * 256 + B]; }
// n picks a row of 256 entries and i the column: (128, 255) reads entry 32768 + 255 = 33023.
uint8_t ProductAt(int n, int i) { return RastMulDiv255Table[n * 256 + i]; }

}  // namespace

TEST(RastGVariable, GrayTableTruncatesTheChannelMean) {
  ASSERT_TRUE(RastGrayTable);
  EXPECT_EQ(GrayAt(255, 255, 254), 254);
  EXPECT_EQ(GrayAt(1, 1, 0), 0);
  EXPECT_EQ(GrayAt(0, 0, 0), 0);
  EXPECT_EQ(GrayAt(255, 255, 255), 255);
  EXPECT_EQ(GrayAt(2, 2, 1), 1);  // 5/3 = 1.67 is not rounded up
  EXPECT_EQ(RastGray(30, 20, 10), 20);
}

TEST(RastGVariable, EveryGrayEntryIsTheMeanOfItsIndex) {
  ASSERT_TRUE(RastGrayTable);
  int Wrong = 0;
  // All 16777216 entries are walked; ++Wrong < 5 reports only the first four failures.
  for (int R = 0; R < 256; ++R)
    for (int G = 0; G < 256; ++G)
      for (int B = 0; B < 256; ++B)
        if (GrayAt(R, G, B) != (R + G + B) / 3 && ++Wrong < 5) ADD_FAILURE() << R << "," << G << "," << B;
  EXPECT_EQ(Wrong, 0);
}

TEST(RastGVariable, ProductTableRoundsToNearest) {
  ASSERT_TRUE(RastMulDiv255Table);
  EXPECT_EQ(ProductAt(128, 255), 128);
  EXPECT_EQ(ProductAt(1, 128), 1);  // 0.502 rounds up
  EXPECT_EQ(ProductAt(1, 127), 0);  // 0.498 rounds down
  EXPECT_EQ(ProductAt(3, 85), 1);
  EXPECT_EQ(ProductAt(255, 255), 255);
  EXPECT_EQ(ProductAt(0, 255), 0);
  for (int n = 0; n < 256; ++n)
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(ProductAt(n, i), Round(static_cast<long double>(i) * n / 255)) << "n " << n << " i " << i;
}

TEST(RastGVariable, GrayColoursAndColourTableAreOneRamp) {
  EXPECT_EQ(RastGrayColors[0], 0);
  EXPECT_EQ(RastGrayColors[1], 0x010101);
  EXPECT_EQ(RastGrayColors[255], 0xFFFFFF);
  for (int n = 0; n < 256; ++n) {
    const TBGR32 Q = RastGrayColorTable[n];
    EXPECT_TRUE(Q.rgbBlue == n && Q.rgbGreen == n && Q.rgbRed == n && Q.rgbReserved == 0) << n;
  }
}

TEST(RastGVariable, ScratchObjectsExistWhileTheLibraryRuns) {
  ASSERT_NE(RastTempBitmap, nullptr);
  ASSERT_NE(RastTempBitmap2, nullptr);
  EXPECT_NE(RastTempBitmap, RastTempBitmap2);
  EXPECT_TRUE(RastTempBytes.empty());
}
