/*
 * Checks the shared raster type definitions: the name tables for process modes and transforms, the
 * padded row stride of raw images, the default state of an image-process record, how its variant
 * parameters read as integers, the paired fields of a view record, and the byte layout of pixel
 * and set types. Each test reads the definitions directly, so the name tables must already be
 * filled when the tests start.
 */
#include "RastLib/RastTypeDefine.h"

#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(RastTypeDefine, NameTablesAreFilledAtStartUp) {
  EXPECT_EQ(ToUtf8(ImageProcessModeNames[ipNone]), "None");
  EXPECT_EQ(ToUtf8(ImageProcessModeNames[ipMeanMedian]), "Mx");
  EXPECT_EQ(ToUtf8(ImageProcessModeNames[ipRgbSegment]), "RGB Segmentation");
  EXPECT_EQ(ToUtf8(ImageProcessModeNames[ipAlphaValue]), "Alpha Value");
  // Every mode name must be non-empty, so a mode added without a name fails here.
  for (const String& Name : ImageProcessModeNames) EXPECT_FALSE(Name.empty());
  // Unlike the mode table, slot 0 of the transform table holds an empty name.
  EXPECT_TRUE(ImageTransformNames[0].empty());
  EXPECT_EQ(ToUtf8(ImageTransformNames[1]), "Shft");
  EXPECT_EQ(ToUtf8(ImageTransformNames[4]), "Scale");
}

TEST(RastTypeDefine, RawImageRowsArePaddedToFourBytesFor24BitsOnly) {
  struct Case {
    TImageType Type;
    int64_t Width, Stride;
  } Cases[] = {{itRGB24, 5, 16}, {itRGB24, 4, 12}, {itRGB24, 1, 4}, {itRGB24, 0, 0},
               {itRGBA32, 5, 20}, {itRGBA32, 1, 4}, {itRGB24, 5000000, 15000000}};
  // Worked numbers: RGB24 width 5 is 15 bytes, rounded up to 16; width 4 is 12, already a multiple
  // of 4; RGBA32 width 5 is 20, with no padding. The 5000000-pixel case gives 15000000, already a
  // multiple of 4, and checks that the 64-bit product comes out exact.
  for (size_t i = 0; i < std::size(Cases); ++i)
    EXPECT_EQ(ImageRawStride(Cases[i].Type, Cases[i].Width), Cases[i].Stride) << "case " << i;
}

TEST(RastTypeDefine, AFreshImageProcessHoldsTheIntegerZeroInEveryParameter) {
  const TImageProcess Fresh;
  EXPECT_TRUE(Fresh.igName.empty());
  EXPECT_EQ(Fresh.igMainMode, ipNone);
  EXPECT_EQ(Fresh.igSubMode, 0);
  for (const TImageProcessVar& Var : Fresh.igVars) {
    // ASSERT rather than EXPECT, so that std::get on the next line is never reached for another
    // alternative.
    ASSERT_TRUE(std::holds_alternative<int32_t>(Var));
    EXPECT_EQ(std::get<int32_t>(Var), 0);
  }
}

TEST(RastTypeDefine, EveryParameterReadsBackAsAnInteger) {
  EXPECT_EQ(ImageProcessVarToInt(TImageProcessVar{int32_t(0x00123456)}), 0x00123456);
  // true reads back as -1 and false as 0.
  EXPECT_EQ(ImageProcessVarToInt(TImageProcessVar{true}), -1);
  EXPECT_EQ(ImageProcessVarToInt(TImageProcessVar{false}), 0);
  const TRasFilterBox Kernel{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  const TImageProcessVar Var{Kernel};
  // A kernel alternative reads as 0, and reading it leaves the kernel itself intact.
  EXPECT_EQ(ImageProcessVarToInt(Var), 0);
  EXPECT_EQ(std::get<TRasFilterBox>(Var)[1][1], 4);
}

TEST(RastTypeDefine, ViewGroupsAreOneStorageUnderTwoNames) {
  TRastView View;
  View.VMinMax = TRect{1, 9, 5, 2};  // left, top (the larger Y), right, bottom
  // Writing VMinMax sets all four named corner fields, so the rectangle and the named fields are
  // one storage.
  EXPECT_EQ(View.VMinX, 1);
  EXPECT_EQ(View.VMaxY, 9);
  EXPECT_EQ(View.VMaxX, 5);
  EXPECT_EQ(View.VMinY, 2);
  // ZCnvCY is the Y half of ZCnvCXY, and ZW is the X half of ZWH.
  View.ZCnvCY = 7;
  EXPECT_EQ(View.ZCnvCXY.Y, 7);
  View.ZW = 640;
  EXPECT_EQ(View.ZWH.X, 640);
}

TEST(RastTypeDefine, PixelRecordsHaveTheirStoredLayout) {
  // These are compile-time checks: blue is stored first and red last, in 3 and 4 bytes.
  static_assert(sizeof(TBGR24) == 3 && offsetof(TBGR24, B) == 0 && offsetof(TBGR24, R) == 2);
  static_assert(sizeof(TBGR32) == 4 && offsetof(TBGR32, rgbBlue) == 0 && offsetof(TBGR32, rgbReserved) == 3);
  // The mode set takes 4 bytes and the channel set only 1, so their members are stored as bits.
  static_assert(sizeof(TImageProcessModes) == 4 && sizeof(TRGBChannels) == 1);
  static_assert(sizeof(TImageProcessMode) == 4 && sizeof(TPatternType) == 4 && sizeof(TImageType) == 4);
  TRGBChannels All{chRed, chGreen, chBlue};
  // The three channel bits together read as 7.
  EXPECT_EQ(All.Raw(), 7);
}
