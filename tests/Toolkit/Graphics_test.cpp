/*
 * Checks the bitmap and canvas layer by writing pixels through a bitmap's canvas and reading them
 * back, either as colours through the canvas or as raw bytes through the bitmap's rows. Most tests
 * build their input with the Painted helper. Together they pin down the stored layout: rows
 * rounded to four bytes and stored bottom-up, packed pixels high bits first, and blue-first
 * colour-table entries. They also fix how colours convert between formats and palettes, how
 * resizing and format changes keep content, how drawing and copying clip, stretch and handle
 * overlap, and how the integer helper MulDiv rounds.
 */
#include "Toolkit/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// A bitmap whose pixel (x, y) has the colour Pattern(x, y).
template <class F>
TBitmap Painted(int32_t W, int32_t H, TPixelFormat Fmt, F Pattern) {
  // A fresh bitmap in the requested format. Each pixel goes through the canvas, so every colour is
  // converted to Fmt one pixel at a time, as a caller's drawing would be.
  TBitmap B(W, H, Fmt);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) B.Canvas().SetPixels(x, y, Pattern(x, y));
  return B;
}

// Each channel grows with a different coordinate, so small images get a different colour at every
// pixel. For example, (2, 1) gives red 81, green 32 and blue 5. The red byte stays below 256 up to
// x = 6.
TColor Distinct(int32_t x, int32_t y) { return RGBToColor(uint8_t(40 * x + 1), uint8_t(30 * y + 2), uint8_t(x * y + 3)); }

}  // namespace

// Each row takes whole bytes, rounded up to a multiple of four. For example, 24 bits at width 5
// need 15 bytes and round to 16, and 1 bit at width 33 needs 5 bytes and rounds to 8.
TEST(GraphicsTest, StrideIsTheRowRoundedUpToFourBytes) {
  struct Case {
    TPixelFormat Fmt;
    int32_t Width, Stride;
  } Cases[] = {
      {pf1bit, 1, 4},   {pf1bit, 32, 4},  {pf1bit, 33, 8},  {pf4bit, 8, 4},   {pf4bit, 9, 8},
      {pf8bit, 1, 4},   {pf8bit, 5, 8},   {pf15bit, 3, 8},  {pf16bit, 2, 4},  {pf24bit, 1, 4},
      {pf24bit, 4, 12}, {pf24bit, 5, 16}, {pfDevice, 5, 16}, {pf32bit, 3, 12}, {pf32bit, 7, 28},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& c = Cases[i];
    TBitmap B(c.Width, 3, c.Fmt);
    EXPECT_EQ(B.Stride(), c.Stride) << "case " << i;
    // Bottom-up rows, one stride apart: the top row lies highest, the bottom row at Bits().
    EXPECT_EQ(B.ScanLine(0) - B.ScanLine(1), c.Stride) << "case " << i;
    // With three rows, row 2 is the bottom one, so it starts at the buffer itself.
    EXPECT_EQ(B.ScanLine(2), B.Bits()) << "case " << i;
  }
}

TEST(GraphicsTest, ScanLineOutsideTheImageIsRefused) {
  TBitmap B(4, 2, pf24bit);
  // Row 2 is one past the last row of a two-row bitmap.
  EXPECT_THROW(B.ScanLine(2), EInvalidGraphicOperation);
  EXPECT_THROW(B.ScanLine(-1), EInvalidGraphicOperation);
  TBitmap Empty;
  // A default bitmap has no rows, so even row 0 is refused.
  EXPECT_THROW(Empty.ScanLine(0), EInvalidGraphicOperation);
}

TEST(GraphicsTest, PackedPixelsPutTheLeftmostPixelInTheHighBits) {
  TBitmap One(10, 1, pf1bit);
  One.Canvas().SetPixels(0, 0, clWhite);
  One.Canvas().SetPixels(9, 0, clWhite);
  // Ten 1-bit pixels fill two bytes. Pixel 0 is bit 7 of byte 0, and pixel 9 is bit 6 of byte 1,
  // giving 0x40.
  EXPECT_EQ(One.ScanLine(0)[0], 0x80);
  EXPECT_EQ(One.ScanLine(0)[1], 0x40);
  EXPECT_EQ(One.Canvas().Pixels(9, 0), clWhite);
  // Pixel 8 is bit 7 of byte 1 and was never set, so it reads as index 0, black.
  EXPECT_EQ(One.Canvas().Pixels(8, 0), clBlack);

  TBitmap Four(3, 1, pf4bit);
  Four.Canvas().SetPixels(0, 0, clRed);  // entry 9 of the 16 colours
  Four.Canvas().SetPixels(1, 0, clBlue); // entry 12
  // Pixel 0 takes the high nibble (9) and pixel 1 the low nibble (C). Pixel 2 sits in the next
  // byte.
  EXPECT_EQ(Four.ScanLine(0)[0], 0x9C);
}

// Reading a pixel back returns the colour as the format stored it, not the colour that was
// written.
TEST(GraphicsTest, PixelsConvertToEveryFormat) {
  const TColor C = RGBToColor(255, 128, 7);
  struct Case {
    TPixelFormat Fmt;
    TColor Expected;
  } Cases[] = {
      {pfDevice, C},
      {pf24bit, C},
      {pf32bit, C},
      {pf15bit, RGBToColor(255, 132, 8)},  // 5 bits a channel, widened by repeating the high bits
      {pf16bit, RGBToColor(255, 130, 8)},  // green keeps 6 bits
      {pf8bit, RGBToColor(255, 153, 0)},   // nearest entry of the system palette's colour cube
      {pf4bit, clOlive},                   // as near as yellow: the lower index wins
      {pf1bit, clWhite},
  };
  for (const Case& c : Cases) {
    TBitmap B(3, 2, c.Fmt);
    B.Canvas().SetPixels(2, 1, C);
    EXPECT_EQ(B.Canvas().Pixels(2, 1), c.Expected) << "format " << int(c.Fmt);
    // An untouched pixel of a new bitmap reads as black in every format.
    EXPECT_EQ(B.Canvas().Pixels(1, 1), clBlack) << "format " << int(c.Fmt);
  }
}

TEST(GraphicsTest, PixelsOutsideTheBitmapAreNone) {
  TBitmap B(2, 2, pf24bit);
  // A snapshot of both rows, to prove that the writes outside the bitmap changed no byte.
  const std::vector<uint8_t> Before(B.Bits(), B.Bits() + 2 * B.Stride());
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{2, 0}, std::pair{0, 2}}) {
    EXPECT_EQ(B.Canvas().Pixels(x, y), clNone);
    B.Canvas().SetPixels(x, y, clWhite);
  }
  EXPECT_EQ(std::vector<uint8_t>(B.Bits(), B.Bits() + 2 * B.Stride()), Before);
}

// Uses a table that is white except for entries 3 and 5. Grey 20 is 10 away from both, and the tie
// goes to entry 3. Grey 21 is nearer 30, so it takes entry 5. White matches entry 0 first.
TEST(GraphicsTest, EightBitPixelsTakeTheNearestEntryAndTheLowerIndexOnATie) {
  TBitmap B(1, 1, pf8bit);
  std::vector<TRGBQuad> Table(256, TRGBQuad{255, 255, 255, 0});
  Table[3] = {10, 10, 10, 0};
  Table[5] = {30, 30, 30, 0};
  // The call reports how many entries it wrote.
  ASSERT_EQ(SetDIBColorTable(B, 0, 256, Table.data()), 256u);
  struct Case {
    uint8_t Gray;
    uint8_t Index;
  } Cases[] = {{0, 3}, {19, 3}, {20, 3}, {21, 5}, {40, 5}, {255, 0}};
  for (const Case& c : Cases) {
    B.Canvas().SetPixels(0, 0, RGBToColor(c.Gray, c.Gray, c.Gray));
    EXPECT_EQ(B.ScanLine(0)[0], c.Index) << "gray " << int(c.Gray);
  }
  // The distance is over the three channels together, not the gray.
  Table[7] = {0, 0, 200, 0};
  SetDIBColorTable(B, 0, 256, Table.data());
  B.Canvas().SetPixels(0, 0, RGBToColor(190, 0, 0));
  EXPECT_EQ(B.ScanLine(0)[0], 7);
}

TEST(GraphicsTest, SizesAreCheckedAndARefusalChangesNothing) {
  TBitmap B(3, 3, pf24bit);
  B.Canvas().SetPixels(1, 1, clRed);
  // A width past the limit is refused.
  EXPECT_THROW(B.SetSize(MaxBitmapWidth + 1, 1), EInvalidGraphic);
  EXPECT_THROW(B.SetSize(-1, 4), EInvalidGraphic);
  // A height this large would overflow the size of the buffer, so it is refused instead.
  EXPECT_THROW(B.SetSize(MaxBitmapWidth, std::numeric_limits<int32_t>::max()), EInvalidGraphic);
  // 4 * MaxBitmapWidth * 1,000,000 bytes is too large, so the constructor throws.
  EXPECT_THROW(TBitmap(MaxBitmapWidth, 1000000, pf32bit), EInvalidGraphic);
  // None of the refused calls left the bitmap partly changed.
  EXPECT_EQ(B.Width(), 3);
  EXPECT_EQ(B.Height(), 3);
  EXPECT_EQ(B.Canvas().Pixels(1, 1), clRed);

  TBitmap Wide(MaxBitmapWidth, 1, pf32bit);
  // The maximum width itself is allowed. 32-bit rows are already multiples of four, so the stride
  // has no padding.
  EXPECT_EQ(Wide.Stride(), 4 * MaxBitmapWidth);
  Wide.Canvas().SetPixels(MaxBitmapWidth - 1, 0, clBlue);
  EXPECT_EQ(Wide.Canvas().Pixels(MaxBitmapWidth - 1, 0), clBlue);
}

TEST(GraphicsTest, ResizingKeepsTheTopLeftPart) {
  for (TPixelFormat Fmt : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
    // A checkerboard, so that any shift of rows or columns during the resize shows up.
    TBitmap B = Painted(3, 4, Fmt, [](int32_t x, int32_t y) { return (x + y) % 2 ? clWhite : clBlack; });
    // Stretching to 5 wide while cutting to 2 high keeps the top rows, although rows are stored
    // bottom-up.
    B.SetSize(5, 2);
    ASSERT_EQ(B.Width(), 5);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(B.Canvas().Pixels(x, y), (x + y) % 2 ? clWhite : clBlack) << int(Fmt) << " " << x << "," << y;
      // Column 4 is new and starts black.
      EXPECT_EQ(B.Canvas().Pixels(4, y), clBlack) << int(Fmt);
    }
    // A zero height empties the bitmap but keeps its pixel format.
    B.SetHeight(0);
    EXPECT_TRUE(B.Empty());
    EXPECT_EQ(B.PixelFormat(), Fmt);
  }
  // Width and height set one after the other.
  TBitmap E;
  E.SetWidth(5);
  // Setting a width alone leaves the height at zero, so the bitmap stays empty.
  EXPECT_TRUE(E.Empty());
  E.SetPixelFormat(pf8bit);
  E.SetHeight(3);
  EXPECT_EQ(E.Width(), 5);
  EXPECT_EQ(E.Height(), 3);
  // Five 8-bit pixels round up to an 8-byte row.
  EXPECT_EQ(E.Stride(), 8);
}

TEST(GraphicsTest, FormatChangesConvertThePixels) {
  TBitmap B(3, 2, pf32bit);
  // Fills every byte, including the fourth byte of each pixel.
  std::memset(B.Bits(), 0x40, size_t(B.Stride()) * 2);  // alpha 0x40 everywhere
  B.SetPixelFormat(pf24bit);
  // Dropping the fourth byte leaves 9 bytes a row, rounded up to 12.
  EXPECT_EQ(B.Stride(), 12);
  EXPECT_EQ(B.Canvas().Pixels(2, 1), RGBToColor(0x40, 0x40, 0x40));
  B.SetPixelFormat(pf32bit);
  // Pixel 2 of row 1 starts at byte 8, and its fourth byte comes back as 255, not as the old 0x40.
  EXPECT_EQ(B.ScanLine(1)[4 * 2 + 3], 255);  // the new fourth byte
  EXPECT_EQ(B.Canvas().Pixels(2, 1), RGBToColor(0x40, 0x40, 0x40));

  // Device format and 24 bits share the layout: the bytes stay.
  TBitmap D = Painted(5, 3, pf24bit, Distinct);
  const std::vector<uint8_t> Bytes(D.Bits(), D.Bits() + 3 * D.Stride());
  D.SetPixelFormat(pfDevice);
  D.SetPixelFormat(pf24bit);
  EXPECT_EQ(std::vector<uint8_t>(D.Bits(), D.Bits() + 3 * D.Stride()), Bytes);

  // pfCustom cannot be chosen. The refusal leaves the format as it was.
  EXPECT_THROW(D.SetPixelFormat(pfCustom), EInvalidGraphic);
  EXPECT_EQ(D.PixelFormat(), pf24bit);
}

// The four colours come back exactly, including one that is far from any system palette entry, so
// going to 8 bits must not round them to the default table.
TEST(GraphicsTest, FewColoursSurviveTheWayToEightBitsAndBack) {
  const TColor Colors[] = {clRed, clNavy, RGBToColor(200, 100, 40), clWhite};
  TBitmap B = Painted(7, 5, pf24bit, [&](int32_t x, int32_t y) { return Colors[(x + 2 * y) % 4]; });
  B.SetPixelFormat(pf8bit);
  ASSERT_EQ(B.PixelFormat(), pf8bit);
  B.SetPixelFormat(pf24bit);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(B.Canvas().Pixels(x, y), Colors[(x + 2 * y) % 4]);
}

TEST(GraphicsTest, IndexedFormatsWidenWithoutLoss) {
  TBitmap B(9, 2, pf1bit);
  // Entries are blue first: entry 0 is red 200 and entry 1 is green 200.
  const TRGBQuad Two[2] = {{0, 0, 200, 0}, {0, 200, 0, 0}};
  SetDIBColorTable(B, 0, 2, Two);
  // Green 190 is nearer entry 1, so pixel 8 of row 1 stores index 1.
  B.Canvas().SetPixels(8, 1, RGBToColor(0, 190, 0));
  B.SetPixelFormat(pf8bit);
  EXPECT_EQ(B.ScanLine(1)[8], 1);
  EXPECT_EQ(B.ScanLine(1)[7], 0);
  EXPECT_EQ(B.ColorTable()[1], Two[1]);
  // Widening keeps every index and the two old entries. The new entries from 2 onwards are zero.
  EXPECT_EQ(B.ColorTable()[2], (TRGBQuad{0, 0, 0, 0}));
  // And narrow by the nearest entry of the new format's table.
  B.SetPixelFormat(pf1bit);
  // Narrowing replaces the table with black and white.
  EXPECT_EQ(B.ColorTable()[1], (TRGBQuad{255, 255, 255, 0}));
  EXPECT_EQ(B.Canvas().Pixels(8, 1), clBlack);  // (0, 200, 0) is nearer black than white
}

TEST(GraphicsTest, ColourTablesAndPalettes) {
  TBitmap B(2, 2, pf8bit);
  // The default table is the system palette.
  TPaletteEntry Sys[256];
  // The 8-bit default table must match these entries one for one.
  ASSERT_EQ(GetSystemPaletteEntries(0, 256, Sys), 256u);
  for (int32_t i = 0; i < 256; ++i) {
    const TRGBQuad Q = B.ColorTable()[size_t(i)];
    EXPECT_EQ(RGBToColor(Q.rgbRed, Q.rgbGreen, Q.rgbBlue), RGBToColor(Sys[i].peRed, Sys[i].peGreen, Sys[i].peBlue));
  }
  struct Entry {
    int32_t Index;
    TPaletteEntry Value;
  } Known[] = {{0, {0, 0, 0, 0}},        {7, {192, 192, 192, 0}},   {8, {192, 220, 192, 0}},
               {9, {166, 202, 240, 0}},  {10, {0, 0, 0, 0}},        {11, {0, 0, 51, 0}},
               {225, {255, 255, 255, 0}}, {226, {12, 12, 12, 0}},  {245, {243, 243, 243, 0}},
               {246, {255, 251, 240, 0}}, {247, {160, 160, 164, 0}}, {255, {255, 255, 255, 0}}};
  for (const Entry& e : Known) EXPECT_EQ(Sys[e.Index], e.Value) << "entry " << e.Index;
  // Only entries 250 to 255 exist, so six are returned.
  EXPECT_EQ(GetSystemPaletteEntries(250, 10, Sys), 6u);
  EXPECT_EQ(GetSystemPaletteEntries(256, 1, Sys), 0u);

  // Colour table reads and writes stay inside the table.
  TRGBQuad Q[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  // Starting at 254, only two entries fit, and the rest are ignored.
  EXPECT_EQ(SetDIBColorTable(B, 254, 4, Q), 2u);
  TRGBQuad Back[4]{};
  EXPECT_EQ(GetDIBColorTable(B, 254, 4, Back), 2u);
  EXPECT_EQ(Back[1], Q[1]);
  TBitmap Mono(2, 2, pf1bit), Direct(2, 2, pf24bit);
  // A 1-bit table has two entries. A 24-bit bitmap has none to read or write.
  EXPECT_EQ(GetDIBColorTable(Mono, 0, 256, Back), 2u);
  EXPECT_EQ(GetDIBColorTable(Direct, 0, 256, Back), 0u);
  EXPECT_EQ(SetDIBColorTable(Direct, 0, 1, Q), 0u);

  // A palette round trip through an 8-bit bitmap.
  TMaxLogPalette Log{};
  Log.palVersion = 0x300;
  Log.palNumEntries = 256;
  // Entry i is red i, green 255 - i and blue i / 2. Entry 200 is (200, 55, 100), which appears
  // blue first as {100, 55, 200} in the table.
  for (int32_t i = 0; i < 256; ++i) Log.palPalEntry[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  const TPaletteHandle P = CreatePaletteHandle(Log);
  ASSERT_TRUE(P);
  // The flag is cleared first, so that it can only be set again by SetPalette.
  B.SetPaletteModified(false);
  B.SetPalette(P);
  EXPECT_TRUE(B.PaletteModified());
  EXPECT_EQ(B.ColorTable()[200], (TRGBQuad{100, 55, 200, 0}));
  TPaletteEntry Read[256];
  EXPECT_EQ(GetPaletteEntries(B.Palette(), 0, 256, Read), 256u);
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(Read[i], Log.palPalEntry[i]);

  // A short palette changes only the entries it has; a direct-colour bitmap keeps the handle.
  Log.palNumEntries = 2;
  Log.palPalEntry[0] = {9, 9, 9, 0};
  B.SetPalette(CreatePaletteHandle(Log));
  EXPECT_EQ(B.ColorTable()[0], (TRGBQuad{9, 9, 9, 0}));
  // Entry 2 keeps the first palette's (2, 253, 1), blue first.
  EXPECT_EQ(B.ColorTable()[2], (TRGBQuad{1, 253, 2, 0}));
  const TPaletteHandle Short = CreatePaletteHandle(Log);
  Direct.SetPalette(Short);
  // A direct-colour bitmap has no table to fill, but it keeps the handle it was given.
  EXPECT_EQ(Direct.Palette(), Short);

  Log.palVersion = 0x200;
  // A palette with any version other than 0x300 is refused and yields no handle.
  EXPECT_FALSE(CreatePaletteHandle(Log));
}

TEST(GraphicsTest, AssignCopiesDeeply) {
  TBitmap A = Painted(4, 3, pf8bit, Distinct);
  TBitmap B;
  B.Assign(A);
  // A separate pixel buffer, not a shared one.
  EXPECT_NE(B.Bits(), A.Bits());
  EXPECT_EQ(B.PixelFormat(), pf8bit);
  EXPECT_EQ(B.ColorTable(), A.ColorTable());
  const TRGBQuad Red{0, 0, 255, 0};
  // A change to the copy's table or bytes must leave the source alone.
  SetDIBColorTable(B, 0, 1, &Red);
  B.ScanLine(0)[0] = 77;
  EXPECT_NE(A.ScanLine(0)[0], 77);
  EXPECT_NE(A.ColorTable()[0], Red);
  // Each bitmap keeps its own canvas.
  EXPECT_EQ(&B.Canvas().Bitmap(), &B);
  TBitmap Moved(std::move(B));
  // After the move, the canvas is bound to the new object, not to the moved-from one.
  EXPECT_EQ(&Moved.Canvas().Bitmap(), &Moved);
  EXPECT_EQ(Moved.ScanLine(0)[0], 77);
  EXPECT_TRUE(B.Empty());  // NOLINT(bugprone-use-after-move): moving leaves it empty
}

TEST(GraphicsTest, DrawConvertsAndClips) {
  const TBitmap Src = Painted(3, 2, pf24bit, Distinct);
  for (TPixelFormat Fmt : {pf24bit, pf32bit, pf16bit, pf8bit}) {
    TBitmap Dst(4, 4, Fmt);
    // The source's left column falls at x = -1, and its second row falls at y = 4, below the
    // bitmap. Both are clipped.
    Dst.Canvas().Draw(-1, 3, Src);  // only the top row of Src, from its second column, lands
    TBitmap Expected(4, 4, Fmt);
    // The expected picture is written in the same format, so the check compares format against
    // format.
    for (int32_t x = 1; x < 3; ++x) Expected.Canvas().SetPixels(x - 1, 3, Distinct(x, 0));
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(Dst.Canvas().Pixels(x, y), Expected.Canvas().Pixels(x, y)) << int(Fmt) << " " << x << "," << y;
  }
  // 24 bits onto 32 give the fourth byte 255; 32 onto 32 copies it.
  TBitmap Dst(3, 2, pf32bit);
  Dst.Canvas().Draw(0, 0, Src);
  // Byte 3 of row 1 is the fourth byte of pixel 0, which 24-bit pixels do not have.
  EXPECT_EQ(Dst.ScanLine(1)[3], 255);
  TBitmap Alpha(1, 1, pf32bit);
  Alpha.ScanLine(0)[3] = 17;
  // A 32-bit source carries its own fourth byte across.
  Dst.Canvas().Draw(2, 1, Alpha);
  EXPECT_EQ(Dst.ScanLine(1)[2 * 4 + 3], 17);
}

TEST(GraphicsTest, DrawBetweenEightBitBitmapsKeepsIndicesOfOneTable) {
  // Entries 1 and 2 share a colour: only a copy by index keeps them apart.
  std::vector<TRGBQuad> Table(256, TRGBQuad{0, 0, 0, 0});
  Table[1] = Table[2] = {50, 60, 70, 0};
  TBitmap Src(2, 1, pf8bit), Dst(2, 1, pf8bit);
  SetDIBColorTable(Src, 0, 256, Table.data());
  SetDIBColorTable(Dst, 0, 256, Table.data());
  Src.ScanLine(0)[0] = 2;
  Src.ScanLine(0)[1] = 1;
  // Both tables are equal, so the indices are copied as they stand, and entries 1 and 2 stay
  // distinct.
  Dst.Canvas().Draw(0, 0, Src);
  EXPECT_EQ(Dst.ScanLine(0)[0], 2);
  EXPECT_EQ(Dst.ScanLine(0)[1], 1);
  // Another table: by colour.
  Table[2] = {0, 0, 0, 0};
  Table[9] = {50, 60, 70, 0};
  SetDIBColorTable(Dst, 0, 256, Table.data());
  Table[1] = {0, 0, 0, 0};
  SetDIBColorTable(Dst, 0, 256, Table.data());
  // The tables now differ, so each source colour is matched in the destination's table, where only
  // entry 9 holds (50, 60, 70).
  Dst.Canvas().Draw(0, 0, Src);
  EXPECT_EQ(Dst.ScanLine(0)[0], 9);
  EXPECT_EQ(Dst.ScanLine(0)[1], 9);
  // Packed pixels at an offset that is not a whole byte.
  TBitmap Bits1(10, 1, pf1bit), Wide1(16, 1, pf1bit);
  for (int32_t x : {0, 4, 9}) Bits1.Canvas().SetPixels(x, 0, clWhite);
  Wide1.Canvas().Draw(3, 0, Bits1);
  // Pixels 0, 4 and 9 land on 3, 7 and 12. Pixel 3 is 0x10 and pixel 7 is 0x01 in byte 0, and
  // pixel 12 is 0x08 in byte 1.
  EXPECT_EQ(Wide1.ScanLine(0)[0], 0x11);  // pixels 3 and 7
  EXPECT_EQ(Wide1.ScanLine(0)[1], 0x08);  // pixel 12
  TBitmap Bits4(3, 1, pf4bit);
  Bits4.Canvas().SetPixels(2, 0, clRed);
  // Source pixels 0 and 1 fall left of the bitmap. Pixel 2 (red, index 9) lands on pixel 0, and
  // pixel 1 keeps index 0.
  Bits4.Canvas().Draw(-2, 0, Bits4);  // onto itself
  EXPECT_EQ(Bits4.ScanLine(0)[0], 0x90);
}

TEST(GraphicsTest, CopyRectStretchesShrinksAndMirrors) {
  const TBitmap Src = Painted(2, 2, pf24bit, Distinct);
  TBitmap Big(4, 4, pf24bit);
  // Doubling turns each source pixel into a 2 by 2 block.
  Big.Canvas().CopyRect(Rect(0, 0, 4, 4), Src.Canvas(), Rect(0, 0, 2, 2));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Big.Canvas().Pixels(x, y), Distinct(x / 2, y / 2)) << x << "," << y;

  const TBitmap Wide = Painted(6, 1, pf24bit, Distinct);
  TBitmap Small(3, 1, pf24bit);
  // Halving takes, for each target pixel, the source pixel 2x + 1, the one right of its centre.
  Small.Canvas().CopyRect(Rect(0, 0, 3, 1), Wide.Canvas(), Rect(0, 0, 6, 1));
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(Small.Canvas().Pixels(x, 0), Distinct(2 * x + 1, 0));

  TBitmap Mirror(2, 2, pf24bit);
  // A target rectangle with its left edge greater than its right mirrors the copy horizontally.
  Mirror.Canvas().CopyRect(Rect(2, 0, 0, 2), Src.Canvas(), Rect(0, 0, 2, 2));
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(Mirror.Canvas().Pixels(x, y), Distinct(1 - x, y));

  // Within one bitmap, overlapping: the copy reads the pixels as they were.
  TBitmap Row = Painted(5, 1, pf24bit, Distinct);
  // Shifting right by one within one row. The test expects each target pixel to hold the source
  // value from before the copy, not a copy of pixel 0 smeared across the row.
  Row.Canvas().CopyRect(Rect(1, 0, 5, 1), Row.Canvas(), Rect(0, 0, 4, 1));
  for (int32_t x = 1; x < 5; ++x) EXPECT_EQ(Row.Canvas().Pixels(x, 0), Distinct(x - 1, 0));

  // Rectangles at the ends of the coordinate range: clipped, or (wider than any image) nothing.
  constexpr int32_t Min = std::numeric_limits<int32_t>::min(), Max = std::numeric_limits<int32_t>::max();
  TBitmap Far(2, 2, pf24bit);
  // Edges at both ends of int32_t span 2^32 - 1 pixels, wider than any image, so nothing is drawn.
  Far.Canvas().CopyRect(Rect(Min, Min, Max, Max), Src.Canvas(), Rect(Min, Min, Max, Max));
  EXPECT_EQ(Far.Canvas().Pixels(1, 1), clBlack);
  // The stretch is so large that the visible target pixels all sample the source's first pixel.
  Far.Canvas().CopyRect(Rect(-1, -1, Max - 1, Max - 1), Src.Canvas(), Rect(0, 0, 2, 2));
  EXPECT_EQ(Far.Canvas().Pixels(0, 0), Distinct(0, 0));
}

TEST(GraphicsTest, FillSpanClipsAndTakesEitherOrder) {
  TBitmap B(5, 2, pf24bit);
  // x from 3 to 7 is clipped to 3..4 of row 1.
  B.Canvas().FillSpan(1, 7, 3, clRed);
  // The ends come in reverse order and include x = 0, so only pixel 0 is painted.
  B.Canvas().FillSpan(0, -4, 0, clBlue);
  B.Canvas().FillSpan(2, 0, 4, clWhite);  // no such row
  const TColor Expected[2][5] = {{clBlue, clBlack, clBlack, clBlack, clBlack},
                                 {clBlack, clBlack, clBlack, clRed, clRed}};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(B.Canvas().Pixels(x, y), Expected[y][x]) << x << "," << y;
}

// The result of a * b / c is rounded half away from zero. For example, 5 / 2 = 2.5 gives 3, and
// -128 * 60 / 255 = -30.1 gives -30.
TEST(GraphicsTest, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, c, Expected;
  } Cases[] = {
      {5, 1, 2, 3},          {-5, 1, 2, -3},       {5, -1, 2, -3},       {-5, -1, -2, -3},
      {5, 1, -2, -3},        {3, 1, 2, 2},         {1, 1, 3, 0},         {2, 1, 3, 1},
      {-1, 1, 2, -1},        {-128, 60, 255, -30}, {255, 128, 255, 128}, {0, 7, 3, 0},
      {7, 1, 0, -1},         {0, 0, 0, -1},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // the product needs 64 bits
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MAX, 2, 1, -1},                         // the result does not fit
      {INT32_MIN, -1, 1, -1},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& c = Cases[i];
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.Expected) << "case " << i;
  }
}
