/*
 * Exercises the shared raster queryer through a gtest fixture: byte counts and sizes of bitmaps,
 * emptiness of bitmaps, raw images and records, colour comparisons with tolerances, average and
 * most frequent difference colours, a blob test on 8-bit images, raster extensions and the
 * automatic threshold. Small helpers paint 24- and 32-bit bitmaps or build 8-bit ones from text
 * rows, so each test sets exact pixel values and checks results worked out by hand.
 */
#include "RastLib/RastQuery.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RastQueryTest : public ::testing::Test {
protected:
  // Every test calls through this reference to the module's global instance, so no test creates or
  // owns a queryer.
  TRastQueryer& Q = *RastQueryer;
};

// Sets pixel (x, y) of a 24- or 32-bit bitmap.
void Put(TBitmap& Bmp, int32_t x, int32_t y, uint8_t R, uint8_t G, uint8_t B) {
  // Any format other than pf24bit takes the 4-byte step, so only 24- and 32-bit bitmaps are meant
  // for this helper.
  const int32_t Bpp = Bmp.PixelFormat() == pf24bit ? 3 : 4;
  uint8_t* p = Bmp.ScanLine(y) + x * Bpp;
  // Bytes go in blue, green, red order; the fourth byte of a 32-bit pixel keeps whatever it held.
  p[0] = B, p[1] = G, p[2] = R;
}

// Paints border pixels too, so the average tests overwrite only the inner pixels afterwards.
void Fill(TBitmap& Bmp, uint8_t R, uint8_t G, uint8_t B) {
  for (int32_t y = 0; y < Bmp.Height(); ++y)
    for (int32_t x = 0; x < Bmp.Width(); ++x) Put(Bmp, x, y, R, G, B);
}

}  // namespace

TEST_F(RastQueryTest, TheInstanceIsTheModulesOne) {
  ASSERT_NE(RastQueryer, nullptr);
  EXPECT_EQ(ToUtf8(Q.UnitFileName()), "RastQuery");
  EXPECT_THROW(Q.RastQueryerFunc(0), EAbstractError);
}

TEST_F(RastQueryTest, BytesPerScanline) {
  // Expected bytes round the row's bits up to a multiple of Alignment: 5 x 24 = 120 bits becomes
  // 128, which is 16 bytes, while with Alignment 8 it stays 120 bits, 15 bytes; a negative width
  // or an Alignment of 0 gives 0.
  struct Case {
    int32_t Pixels, Bits, Alignment, Bytes;
  } Cases[] = {{5, 24, 32, 16}, {10, 1, 32, 4}, {4, 8, 32, 4}, {5, 24, 8, 15}, {0, 24, 32, 0},
               {5000000, 32, 32, 20000000}, {-1, 8, 32, 0}, {5, 8, 0, 0}};
  for (size_t i = 0; i < std::size(Cases); ++i)
    EXPECT_EQ(Q.BytesPerScanline(Cases[i].Pixels, Cases[i].Bits, Cases[i].Alignment), Cases[i].Bytes) << "case " << i;
}

TEST_F(RastQueryTest, BitmapSizesAreCountedIn64Bits) {
  // Width x height x bits / 8 as a double, so 100 one-bit pixels give the fraction 12.5.
  EXPECT_EQ(Q.BitmapSize_Byte(10, 10, pf1bit), 12.5);
  EXPECT_EQ(Q.BitmapSize_Byte(10, 10, pf4bit), 50);
  EXPECT_EQ(Q.BitmapSize_Byte(10, 10, pf16bit), 200);
  EXPECT_EQ(Q.BitmapSize_Byte(10, 10, pf24bit), 300);
  EXPECT_EQ(Q.BitmapSize_Byte(10, 10, pfCustom), 0);
  // 100,000 x 100,000 pixels do not fit 32 bits.
  EXPECT_EQ(Q.BitmapSize_Byte(100000, 100000, pf32bit), 4e10);
  // 1024 x 1024 one-byte pixels are 1,048,576 bytes, which is exactly 1.0 here.
  EXPECT_EQ(Q.BitmapSize_MB00(1024, 1024, pf8bit), 1.0);
  TBitmap Bmp(1024, 512, pf32bit);
  // 1024 x 512 x 4 bytes = 2,097,152 bytes, read as 2.0.
  EXPECT_EQ(Q.BitmapSize_MB(&Bmp), 2.0);
  EXPECT_EQ(Q.BitmapSize_MB(nullptr), 0);
}

TEST_F(RastQueryTest, PixelFormatsAndTheirBytes) {
  const TPixelFormat Formats[] = {pfDevice, pf8bit, pf16bit, pf24bit, pf32bit};
  for (int32_t n = 0; n <= 4; ++n) EXPECT_EQ(Q.GetPixelFormat(n), Formats[n]) << n;
  // Indexed by the enum value from pfDevice to pfCustom; formats under a byte count as 1, and
  // pfDevice and pfCustom give 0.
  const uint8_t Bytes[] = {0, 1, 1, 1, 2, 2, 3, 4, 0};
  for (int f = pfDevice; f <= pfCustom; ++f) EXPECT_EQ(Q.GetPixelFormatBytes(TPixelFormat(f)), Bytes[f]) << f;
}

TEST_F(RastQueryTest, BitmapEmptiness) {
  EXPECT_TRUE(bool(Q.IsEmpty_TBitmap(nullptr)));
  TBitmap None;
  EXPECT_TRUE(Q.IsEmpty(&None));
  // Height 10 alone keeps it non-empty, unlike the default-constructed bitmap.
  TBitmap Tall(0, 10, pf24bit);  // a width of 0 alone does not make it empty
  EXPECT_FALSE(bool(Q.IsEmpty_TBitmap(&Tall)));
  TBitmap One(1, 1, pf8bit);
  EXPECT_FALSE(Q.IsEmpty(&One));
}

TEST_F(RastQueryTest, RawImageEmptinessChecksSizesAndData) {
  std::vector<uint8_t> Data(16 * 2);
  // The 32-byte buffer fits two 24-bit rows of 5 pixels, each 15 bytes padded to 16, or two 32-bit
  // rows of 4 pixels; 5 such pixels need 2 x 20 = 40 bytes.
  struct Case {
    TImageType Type;
    int32_t W, H;
    bool HasData;
    uint32_t Bytes;
    bool Empty;
  } Cases[] = {
      {itRGB24, 5, 2, true, 32, false},  // stride 16
      {itRGB24, 5, 2, true, 31, true},   // a byte short
      {itRGB24, 5, 2, false, 32, true},
      {itRGB24, 0, 2, true, 32, true},
      {itRGB24, -5, 2, true, 32, true},
      {itRGB24, 5, -2, true, 32, true},
      {itRGBA32, 4, 2, true, 32, false},
      {itRGBA32, 5, 2, true, 32, true},  // needs 40
      {itRGB24, 2000000000, 2000000000, true, 32, true},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& c = Cases[i];
    // Cases without data pass a null pointer with a byte count that would otherwise be enough, so
    // only the missing data decides.
    TImageRaw Raw{c.Type, c.W, c.H, c.HasData ? Data.data() : nullptr, c.Bytes};
    EXPECT_EQ(Q.IsEmpty(Raw), c.Empty) << "case " << i;
  }
}

TEST_F(RastQueryTest, RecordEmptiness) {
  TImageEffect Effect;
  EXPECT_TRUE(Q.IsEmpty_TImageEffect(Effect));
  // One processing entry is enough to make the effect non-empty.
  Effect.ieImagePrcs.emplace_back();
  EXPECT_FALSE(Q.IsEmpty_TImageEffect(Effect));

  TImageTransform T;
  T.ImgScaleX = 2, T.ImgRotMrCX = 5;  // scales and centre are not looked at
  EXPECT_TRUE(Q.IsEmpty_TImageTransform(T));
  T.ImgMirrorX = true;
  EXPECT_FALSE(Q.IsEmpty_TImageTransform(T));
  T.ImgMirrorX = false, T.ImgShiftY = -1;
  EXPECT_FALSE(Q.IsEmpty_TImageTransform(T));

  TPatternData Ptn;
  EXPECT_TRUE(Q.IsEmpty_TPatternData(Ptn));
  Ptn.pdImgMinMax.Right = 1;
  EXPECT_FALSE(Q.IsEmpty_TPatternData(Ptn));
  TPatternData Outlined;
  TVecPoint Head{};
  // A non-null outline head alone makes the pattern non-empty while its bounds stay zero.
  Outlined.pdR2vPxlsHead = &Head;
  EXPECT_FALSE(Q.IsEmpty_TPatternData(Outlined));
}

TEST_F(RastQueryTest, ColourEqualityWithStrictTolerances) {
  // Fields are blue, green, red, so b differs from a by 2 in blue, 0 in green and 1 in red.
  const TBGR24 a{10, 20, 30}, b{12, 20, 29};
  EXPECT_TRUE(Q.IsEqual_TBGR24(a, a));
  EXPECT_FALSE(Q.IsEqual_TBGR24(a, b));
  EXPECT_FALSE(Q.IsEqual_TBGR24_Tolerance(a, a, 0, 0, 0));  // 0 never matches
  // Tolerances are red, green, blue and each difference must be strictly below its tolerance, so 1
  // matches only equal channels.
  EXPECT_TRUE(Q.IsEqual_TBGR24_Tolerance(a, a, 1, 1, 1));
  EXPECT_FALSE(Q.IsEqual_TBGR24_Tolerance(a, b, 2, 1, 2));  // |dB| = 2 is not below 2
  EXPECT_TRUE(Q.IsEqual_TBGR24_Tolerance(a, b, 2, 1, 3));
  EXPECT_TRUE(Q.IsEqual_TBGR24_ToleranceA(a, 29, 20, 12, 2, 1, 3));
  // Sum of squared channel differences, also strictly below the limit.
  EXPECT_TRUE(Q.IsEqual_TBGR24_TolSquareRGB(a, b, 6));   // 1 + 0 + 4 = 5
  EXPECT_FALSE(Q.IsEqual_TBGR24_TolSquareRGB(a, b, 5));
  // The fourth byte of a 32-bit pixel is ignored.
  const TBGR32 qa{10, 20, 30, 0}, qb{10, 20, 30, 255}, qc{12, 20, 29, 7};
  EXPECT_TRUE(Q.IsEqual_TBGR32(qa, qb));
  EXPECT_TRUE(Q.IsEqual_TBGR24_32(a, qb));
  EXPECT_TRUE(Q.IsEqual_TBGR32_Tolerance(qa, qc, 2, 1, 3));
  EXPECT_FALSE(Q.IsEqual_TBGR32_TolSquareRGB(qa, qc, 5));
  // As a TColor: red in the low byte.
  EXPECT_TRUE(Q.IsSameColor01(a, 0x0A141E));
  EXPECT_FALSE(Q.IsSameColor01(a, 0x1E140A));
  EXPECT_TRUE(Q.IsSameColor02(qb, 0x0A141E));
}

// Only the 2 x 2 inside of a 4 x 4 image counts; the white border would raise every mean if it
// did.
TEST_F(RastQueryTest, AveragesLeaveTheBorderOut) {
  for (TPixelFormat Fmt : {pf24bit, pf32bit}) {
    TBitmap Bmp(4, 4, Fmt);
    Fill(Bmp, 255, 255, 255);  // the border
    Put(Bmp, 1, 1, 10, 20, 30), Put(Bmp, 2, 1, 11, 20, 30), Put(Bmp, 1, 2, 10, 20, 30), Put(Bmp, 2, 2, 11, 21, 31);
    // Outputs start at 9 so the checks show they were written.
    uint8_t R = 9, G = 9, B = 9;
    ASSERT_TRUE(bool(Q.GetAverageRGB_TBitmap(&Bmp, R, G, B, nullptr))) << Fmt;
    EXPECT_EQ(R, 10) << Fmt;  // 10.5 rounds to even
    EXPECT_EQ(G, 20) << Fmt;  // 20.25
    EXPECT_EQ(B, 30) << Fmt;
  }
}

TEST_F(RastQueryTest, AveragesOfMoreThanTwoToThe24PixelsDoNotOverflow) {
  // 4,100 x 4,100 white pixels, every row pointer on the same row: the sums pass 2^32.
  const int32_t Side = 4100;
  std::vector<TBGR24> Row(Side, TBGR24{255, 254, 253});
  // Holds Side copies of one row pointer, so a single 4,100-pixel row stands for every row without
  // a full image.
  const TPConstBGR24sArray Rows(Side, Row.data());
  uint8_t R = 0, G = 0, B = 0;
  ASSERT_TRUE(bool(Q.GetAverageRGB_Scanline24(Rows, Side, Side, R, G, B, nullptr)));
  EXPECT_EQ(B, 255);
  EXPECT_EQ(G, 254);
  EXPECT_EQ(R, 253);
}

TEST_F(RastQueryTest, AverageOfATwoByTwoImageIsZeroAndTrue) {
  // A 2 x 2 image has no pixel off its border; the call still reports true and sets all three
  // outputs to 0.
  TBitmap Bmp(2, 2, pf24bit);
  Fill(Bmp, 200, 200, 200);
  uint8_t R = 9, G = 9, B = 9;
  EXPECT_TRUE(bool(Q.GetAverageRGB_TBitmap24(&Bmp, R, G, B, nullptr)));
  EXPECT_EQ(R + G + B, 0);
}

TEST_F(RastQueryTest, AverageOfAnIndexedImageGoesThroughItsColourTable) {
  TBitmap Bmp(3, 3, pf8bit);
  std::vector<TBGR32> Table(256, TBGR32{0, 0, 0, 0});
  Table[7] = TBGR32{1, 2, 3, 0};
  SetDIBColorTable(Bmp, 0, 256, Table.data());
  // Only pixel (1, 1) is off the border, so the average is table entry 7 read as blue 1, green 2,
  // red 3.
  Bmp.ScanLine(1)[1] = 7;
  uint8_t R, G, B;
  ASSERT_TRUE(bool(Q.GetAverageRGB_TBitmap(&Bmp, R, G, B, nullptr)));
  EXPECT_EQ(R, 3);
  EXPECT_EQ(G, 2);
  EXPECT_EQ(B, 1);
}

TEST_F(RastQueryTest, AveragesRefuseOtherFormatsAndShortRowArrays) {
  uint8_t R, G, B;
  TBitmap Packed(4, 4, pf16bit);
  EXPECT_FALSE(bool(Q.GetAverageRGB_TBitmap(&Packed, R, G, B, nullptr)));
  TBitmap Rgb(4, 4, pf24bit);
  EXPECT_FALSE(bool(Q.GetAverageRGB_TBitmap32(&Rgb, R, G, B, nullptr)));
  EXPECT_FALSE(bool(Q.GetAverageRGB_TBitmap(nullptr, R, G, B, nullptr)));
  // Only 2 row pointers for a height of 4 are refused.
  TPConstBGR24sArray Rows(2, reinterpret_cast<PConstBGR24s>(Rgb.ScanLine(0)));
  EXPECT_FALSE(bool(Q.GetAverageRGB_Scanline24(Rows, 4, 4, R, G, B, nullptr)));
  EXPECT_FALSE(bool(Q.GetAverageRGB_Scanline24({}, 4, 4, R, G, B, nullptr)));
  // The row count matches the height of 2, yet a width of 5,000,001 is refused.
  EXPECT_FALSE(bool(Q.GetAverageRGB_Scanline24(Rows, 5000001, 2, R, G, B, nullptr)));
}

TEST_F(RastQueryTest, PolygonAverageTruncatesTheMeanInsideThePolygon) {
  TBitmap Bmp(10, 10, pf24bit);
  Fill(Bmp, 255, 0, 0);
  // A 4 x 3 block of 12 pixels inside a red background; pixel (2, 2) alone has blue 13.
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 5; ++x) Put(Bmp, x, y, 30, 20, (x == 2 && y == 2) ? 13 : 10);
  const std::vector<TPoint> Rect{{2, 2}, {5, 2}, {5, 4}, {2, 4}};
  uint8_t R, G, B;
  ASSERT_TRUE(bool(Q.GetAverageRGB_TBitmap_Polygon(&Bmp, Rect, R, G, B)));
  EXPECT_EQ(R, 30);
  EXPECT_EQ(G, 20);
  EXPECT_EQ(B, 10);  // (11 * 10 + 13) / 12 = 10.25
  // The rows are the image's: row 2 counted from the top.
  Put(Bmp, 3, 7, 99, 99, 99);
  ASSERT_TRUE(bool(Q.GetAverageRGB_TBitmap_Polygon(&Bmp, Rect, R, G, B)));
  EXPECT_EQ(R, 30);
  // Two points make no area and are refused, as is an 8-bit image below.
  EXPECT_FALSE(bool(Q.GetAverageRGB_TBitmap_Polygon(&Bmp, std::vector<TPoint>{{1, 1}, {5, 5}}, R, G, B)));
  TBitmap Indexed(10, 10, pf8bit);
  EXPECT_FALSE(bool(Q.GetAverageRGB_TBitmap_Polygon(&Indexed, Rect, R, G, B)));
}

TEST_F(RastQueryTest, MostFrequentDifferenceOfTwoImages) {
  for (TPixelFormat Fmt : {pf24bit, pf32bit}) {
    TBitmap A(6, 5, Fmt), B(6, 5, Fmt);
    Fill(A, 100, 100, 100);
    Fill(B, 100, 100, 100);
    int8_t dR = 9, dG = 9, dB = 9;
    // An image against itself gives zero differences in all three channels.
    ASSERT_TRUE(bool(Q.GetMostDifferRGB_TBitmap(&A, &A, dR, dG, dB)));
    EXPECT_EQ(dR, 0);
    EXPECT_EQ(dG, 0);
    EXPECT_EQ(dB, 0);
    // Of the 12 pixels off the border, 8 differ by (+5, -3, +127) and 4 by (-128, 0, 0); the
    // border pixels differ by anything and do not count.
    int Inner = 0;
    // Eight pixels in B move by (+5, -3, +127); for the other four, A's red goes to 228 so second
    // minus first is 100 - 228 = -128, the int8 floor; eight beats four.
    for (int y = 1; y <= 3; ++y)
      for (int x = 1; x <= 4; ++x, ++Inner)
        if (Inner < 8)
          Put(B, x, y, 105, 97, 227);
        else
          Put(A, x, y, 228, 100, 100);
    Put(B, 0, 0, 1, 1, 1), Put(B, 5, 4, 1, 1, 1);
    ASSERT_TRUE(bool(Q.GetMostDifferRGB_TBitmap(&A, &B, dR, dG, dB)));
    EXPECT_EQ(dR, 5) << Fmt;
    EXPECT_EQ(dG, -3) << Fmt;
    EXPECT_EQ(dB, 127) << Fmt;
  }
}

TEST_F(RastQueryTest, MostFrequentDifferenceNeedsTwoLikeImages) {
  TBitmap A(6, 5, pf24bit), Wider(7, 5, pf24bit), Other(6, 5, pf32bit), Empty;
  int8_t dR = 9, dG = 9, dB = 9;
  EXPECT_FALSE(bool(Q.GetMostDifferRGB_TBitmap(&A, &Wider, dR, dG, dB)));
  EXPECT_FALSE(bool(Q.GetMostDifferRGB_TBitmap(&Wider, &A, dR, dG, dB)));
  EXPECT_FALSE(bool(Q.GetMostDifferRGB_TBitmap(&A, &Other, dR, dG, dB)));
  EXPECT_FALSE(bool(Q.GetMostDifferRGB_TBitmap(&A, nullptr, dR, dG, dB)));
  EXPECT_FALSE(bool(Q.GetMostDifferRGB_TBitmap(&Empty, &A, dR, dG, dB)));
  // The outputs held 9 before, so a refused call still writes them.
  EXPECT_EQ(dR, 0);
  // Row arrays: the second one must be there and as long as the first.
  const auto Rows = TPConstBGR24sArray(5, reinterpret_cast<PConstBGR24s>(A.ScanLine(0)));
  // Accepted only when the second row array is present and as long as the first.
  EXPECT_FALSE(bool(Q.GetMostDifferRGB_Scanline24(Rows, {}, 6, 5, dR, dG, dB)));
  EXPECT_FALSE(bool(Q.GetMostDifferRGB_Scanline24(Rows, TPConstBGR24sArray(3, Rows[0]), 6, 5, dR, dG, dB)));
  EXPECT_TRUE(bool(Q.GetMostDifferRGB_Scanline24(Rows, Rows, 6, 5, dR, dG, dB)));
}

TEST_F(RastQueryTest, MostFrequentDifferenceOfIndexedImagesComparesTheirColours) {
  TBitmap A(4, 4, pf8bit), B(4, 4, pf8bit);
  // All pixels are index 0, so A reads (50, 50, 50) and B reads red 50, green 60, blue 40, giving
  // B minus A = (0, +10, -10).
  std::vector<TBGR32> Ta(256, TBGR32{50, 50, 50, 0}), Tb(256, TBGR32{40, 60, 50, 0});
  SetDIBColorTable(A, 0, 256, Ta.data());
  SetDIBColorTable(B, 0, 256, Tb.data());
  int8_t dR, dG, dB;
  ASSERT_TRUE(bool(Q.GetMostDifferRGB_TBitmap(&A, &B, dR, dG, dB)));
  EXPECT_EQ(dR, 0);
  EXPECT_EQ(dG, 10);
  EXPECT_EQ(dB, -10);
}

namespace {

// An 8-bit image from text: '.' the background index 0, '#' index 1.
TBitmap IndexedImage(const std::vector<std::string>& Rows) {
  // Width comes from the first string; every row is indexed with that width, so all strings must
  // be at least as long.
  TBitmap Bmp(int32_t(Rows[0].size()), int32_t(Rows.size()), pf8bit);
  for (int32_t y = 0; y < Bmp.Height(); ++y)
    for (int32_t x = 0; x < Bmp.Width(); ++x) Bmp.ScanLine(y)[x] = Rows[size_t(y)][size_t(x)] == '#' ? 1 : 0;
  return Bmp;
}

}  // namespace

TEST_F(RastQueryTest, SkeletonTestLooksForAFiveByFiveBlob) {
  // A thin diagonal has no 5 x 5 window of '#', so it counts as a skeleton.
  TBitmap Thin = IndexedImage({"........", ".#......", "..#.....", "..####..", ".....#..", "......#.", "........"});
  EXPECT_TRUE(bool(Q.IsSkeleton_TBitmap(&Thin)));
  TBitmap Blob = IndexedImage({"........", ".#####..", ".#####..", ".#####..", ".#####..", ".#####..", "........"});
  EXPECT_FALSE(bool(Q.IsSkeleton_TBitmap(&Blob)));
  // One background pixel inside the window is enough.
  TBitmap Holed = IndexedImage({"........", ".#####..", ".#####..", ".##.##..", ".#####..", ".#####..", "........"});
  EXPECT_TRUE(bool(Q.IsSkeleton_TBitmap(&Holed)));
  TBitmap Low = IndexedImage({"########", "########", "########", "########"});
  EXPECT_TRUE(bool(Q.IsSkeleton_TBitmap(&Low)));  // at most 4 rows
  TBitmap Rgb(8, 8, pf24bit);
  EXPECT_FALSE(bool(Q.IsSkeleton_TBitmap(&Rgb)));
  // An empty row array is refused.
  EXPECT_FALSE(bool(Q.IsSkeleton_Scanline8({}, 8, 8, TColorTable{})));
}

TEST_F(RastQueryTest, RasterFileExtensions) {
  // Matching ignores case but needs the leading dot; ".jpeg" is not in the list.
  EXPECT_TRUE(Q.IsRasterFile_ByExt(u".jpg"));
  EXPECT_TRUE(Q.IsRasterFile_ByExt(u".JPG"));
  EXPECT_TRUE(Q.IsRasterFile_ByExt(u".rlex"));
  EXPECT_FALSE(Q.IsRasterFile_ByExt(u"jpg"));
  EXPECT_FALSE(Q.IsRasterFile_ByExt(u".jpeg"));
  EXPECT_FALSE(Q.IsRasterFile_ByExt(u""));
  const std::vector<String> WithEmpty{u".a", u""};
  // With an empty entry in the list, an empty extension matches.
  EXPECT_TRUE(Q.IsRasterFile_ByExt0(u"", WithEmpty));
  EXPECT_TRUE(Q.IsRasterFile_ByExt0(u".A", WithEmpty));
}

TEST_F(RastQueryTest, AutomaticThresholdTurnsTheImageGrayAndComputesNothing) {
  TBitmap Bmp(3, 3, pf24bit);
  Fill(Bmp, 30, 20, 10);
  uint8_t Threshold = 77;
  // True leaves the pixels as they are: byte 0 still holds blue 10.
  EXPECT_FALSE(Q.Threashold_Auto(&Bmp, Threshold, true));
  EXPECT_EQ(Bmp.ScanLine(0)[0], 10);  // a gray image is left as it is
  // False turns the pixels gray and returns false while the threshold keeps 77.
  EXPECT_FALSE(Q.Threashold_Auto(&Bmp, Threshold, false));
  EXPECT_EQ(Threshold, 77);
  // Each channel of pixel (1, 1) becomes 20, equal to the mean (30 + 20 + 10) / 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bmp.ScanLine(1)[3 + i], 20) << i;
}
