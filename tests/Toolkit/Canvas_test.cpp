/*
 * Tests TCanvas drawing on bitmaps of every pixel format by comparing pixels with small text
 * pictures. Each shape case draws on a white bitmap with a black pen and red brush, and the
 * expected picture turns red into black for 1-bit bitmaps. Further tests check that XOR drawing
 * done twice restores the bytes, that pen modes match bitwise formulas, that dash patterns
 * continue along a polyline, that very distant coordinates are clipped, and that a saved composite
 * picture has a fixed pixel digest in the 24-bit format.
 */
#include "Toolkit/Graphics.h"
#include "Toolkit/BmpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using TPicture = std::vector<std::string>;

// The seven formats serve both as the parameter list of the shape suite and as the loop of the
// saved pictures.
const TPixelFormat AllFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};

// A white bitmap with a black pen and a red brush.
TBitmap Blank(int32_t W, int32_t H, TPixelFormat F) {
  TBitmap B(W, H, F);
  TCanvas& C = B.Canvas();
  C.Brush().Color = clWhite;
  // Everything starts white, so drawn pixels show as '#' or 'o' against '.'.
  C.FillRect(Rect(0, 0, W, H));
  // Brush and pen are set after the fill, so each case starts with red interiors and black
  // outlines.
  C.Brush().Color = clRed;
  C.Pen().Color = clBlack;
  return B;
}

// The bitmap as text: '#' black, 'o' red, '.' white, '?' anything else.
TPicture Picture(const TBitmap& B) {
  TPicture P;
  for (int32_t y = 0; y < B.Height(); ++y) {
    std::string Row;
    for (int32_t x = 0; x < B.Width(); ++x) {
      // Reading through the canvas compares colours, so indexed and packed formats are judged the
      // same way as 24-bit ones.
      const TColor c = B.Canvas().Pixels(x, y);
      Row += c == clBlack ? '#' : c == clRed ? 'o' : c == clWhite ? '.' : '?';
    }
    P.push_back(Row);
  }
  return P;
}

// A 1-bit bitmap has no red: its nearest entry is black.
TPicture InFormat(TPicture P, TPixelFormat F) {
  if (F == pf1bit)
    for (std::string& Row : P)
      for (char& c : Row)
        if (c == 'o') c = '#';
  return P;
}

std::string Show(const TPicture& P) {
  // The leading newline makes a failure print both pictures as aligned grids.
  std::string S = "\n";
  for (const std::string& Row : P) S += Row + "\n";
  return S;
}

// One shape case holds the bitmap size, a drawing function applied to a Blank bitmap, and the
// expected rows from top to bottom.
struct TShapeCase {
  const char* Name;
  int32_t Width, Height;
  void (*Draw)(TCanvas&);
  TPicture Expected;
};

const TShapeCase ShapeCases[] = {
    {"horizontal line, end point left out", 7, 3,
     [](TCanvas& C) {
       C.MoveTo(1, 1);
       // The line runs from x = 1 up to but not including 5, so four pixels.
       C.LineTo(5, 1);
     },
     {".......", ".####..", "......."}},
    {"shallow line rounds halves downwards", 6, 4,
     [](TCanvas& C) {
       C.MoveTo(0, 0);
       // With slope 1/2, the exact y at x = 1 and x = 3 is 0.5 and 1.5, and the pixel below is
       // taken (rows 1 and 2); the end point (4, 2) is left out.
       C.LineTo(4, 2);
     },
     {"#.....", ".##...", "...#..", "......"}},
    {"steep line drawn backwards", 4, 6,
     [](TCanvas& C) {
       C.MoveTo(2, 5);
       // The start point (2, 5) is drawn and the end point (0, 0) is left out, whichever way the
       // line runs.
       C.LineTo(0, 0);
     },
     {"....", "#...", ".#..", ".#..", "..#.", "..#."}},
    {"line of length 0 draws nothing", 3, 3,
     [](TCanvas& C) {
       C.MoveTo(1, 1);
       // Equal ends draw nothing, not even the start pixel.
       C.LineTo(1, 1);
     },
     {"...", "...", "..."}},
    {"rectangle: right and bottom outside, brush inside", 8, 6,
     [](TCanvas& C) { C.Rectangle(1, 1, 6, 5); },
     {"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}},
    {"rectangle given corner to corner backwards", 8, 6,
     [](TCanvas& C) { C.Rectangle(6, 5, 1, 1); },
     {"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}},
    {"rectangle with a 3-pixel pen", 9, 9,
     [](TCanvas& C) {
       C.Pen().Width = 3;
       // A 3-pixel pen centred on the outline at 2 and 6 covers columns and rows 1 to 7, leaving
       // only the centre pixel (4, 4) red.
       C.Rectangle(2, 2, 7, 7);
     },
     {".........", ".#######.", ".#######.", ".#######.", ".###o###.", ".#######.", ".#######.", ".#######.",
      "........."}},
    {"rectangle with a 2-pixel pen sits up and left", 8, 8,
     [](TCanvas& C) {
       C.Pen().Width = 2;
       // An even width puts its extra pixel up and to the left: the outline at 2 and 6 becomes
       // columns 1-2 and 5-6, leaving a 2 x 2 red centre.
       C.Rectangle(2, 2, 7, 7);
     },
     {"........", ".######.", ".######.", ".##oo##.", ".##oo##.", ".######.", ".######.", "........"}},
    {"rectangle with a 3-pixel pen inside the frame", 9, 9,
     [](TCanvas& C) {
       C.Pen().Width = 3;
       C.Pen().Style = psInsideFrame;
       // psInsideFrame pulls the 3-pixel pen inside the bounds 1..7, so it gives the same picture
       // as the centred case on 2..6.
       C.Rectangle(1, 1, 8, 8);
     },
     {".........", ".#######.", ".#######.", ".#######.", ".###o###.", ".#######.", ".#######.", ".#######.",
      "........."}},
    {"rectangle without pen: one pixel smaller", 7, 5,
     [](TCanvas& C) {
       C.Pen().Style = psClear;
       // With no pen, the brush stops before the right and bottom bounds: columns 1-4 and rows
       // 1-3.
       C.Rectangle(1, 1, 6, 5);
     },
     {".......", ".oooo..", ".oooo..", ".oooo..", "......."}},
    {"rectangle with a hollow brush", 7, 5,
     [](TCanvas& C) {
       C.Brush().Style = bsClear;
       // bsClear leaves the inside white, so only the outline is drawn, on columns 1-5 and rows
       // 1-4.
       C.Rectangle(1, 1, 6, 5);
     },
     {".......", ".#####.", ".#...#.", ".#...#.", ".#####."}},
    {"ellipse", 7, 5, [](TCanvas& C) { C.Ellipse(0, 0, 7, 5); },
     {".#####.", "#ooooo#", "#ooooo#", "#ooooo#", ".#####."}},
    {"circle", 9, 9, [](TCanvas& C) { C.Ellipse(0, 0, 9, 9); },
     {"..#####..", ".#ooooo#.", "#ooooooo#", "#ooooooo#", "#ooooooo#", "#ooooooo#", "#ooooooo#", ".#ooooo#.",
      "..#####.."}},
    {"one pixel wide ellipse is a line", 3, 4, [](TCanvas& C) { C.Ellipse(1, 0, 2, 4); },
     {".#.", ".#.", ".#.", ".#."}},
    {"triangle: fill up to the right edge, pen over it", 9, 6,
     [](TCanvas& C) {
       const TPoint P[] = {{1, 0}, {7, 0}, {1, 5}};
       // The polygon closes itself, so the edge from (1, 5) back to (1, 0) is drawn, and the
       // outline goes over the fill.
       C.Polygon(P, 3);
     },
     {".#######.", ".#oooo#..", ".#ooo#...", ".#o##....", ".##......", ".#......."}},
    {"polygon fill without pen", 6, 5,
     [](TCanvas& C) {
       C.Pen().Style = psClear;
       const TPoint P[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
       // Without a pen the fill covers x 1-4 and y 1-3; the edges at x = 5 and y = 4 stay outside.
       C.Polygon(P, 4);
     },
     {"......", ".oooo.", ".oooo.", ".oooo.", "......"}},
    {"polyline leaves its last point out", 6, 4,
     [](TCanvas& C) {
       const TPoint P[] = {{0, 0}, {3, 0}, {3, 3}};
       // Each segment leaves out its end, but the next segment starts there, so only the last
       // point (3, 3) stays undrawn.
       C.Polyline(P, 3);
     },
     {"####..", "...#..", "...#..", "......"}},
    {"3-pixel line with round ends", 11, 5,
     [](TCanvas& C) {
       C.Pen().Width = 3;
       C.MoveTo(2, 2);
       // Round caps of radius 1.5 carry the wide line one pixel past both ends, so the ends at 2
       // and 8 fill columns 1-9.
       C.LineTo(8, 2);
     },
     {"...........", ".#########.", ".#########.", ".#########.", "..........."}},
    {"2-pixel line covers the row above", 8, 4,
     [](TCanvas& C) {
       C.Pen().Width = 2;
       C.MoveTo(2, 2);
       // The 2-pixel pen covers rows 1-2 and columns 1-5 for ends at 2 and 5.
       C.LineTo(5, 2);
     },
     {"........", ".#####..", ".#####..", "........"}},
    {"arc: the upper half, counter-clockwise from right to left", 9, 9,
     [](TCanvas& C) { C.Arc(0, 0, 9, 9, 8, 4, 0, 4); },
     {"..#####..", ".#.....#.", "#.......#", "#.......#", "#.......#", ".........", ".........", ".........",
      "........."}},
    {"arc: the lower half when the rays change places", 9, 9,
     [](TCanvas& C) { C.Arc(0, 0, 9, 9, 0, 4, 8, 4); },
     {".........", ".........", ".........", ".........", "#.......#", "#.......#", "#.......#", ".#.....#.",
      "..#####.."}},
    {"fill and frame in the brush colour", 7, 5,
     [](TCanvas& C) {
       C.FillRect(Rect(0, 0, 3, 2));
       C.Brush().Color = clBlack;
       // FrameRect draws a one-pixel border in the brush colour, now black, on columns 3-6 and
       // rows 1-4.
       C.FrameRect(Rect(3, 1, 7, 5));
     },
     {"ooo....", "ooo####", "...#..#", "...#..#", "...####"}},
    {"shapes are cut at the edges", 5, 4,
     [](TCanvas& C) {
       // Only a corner is visible: brush at x, y < 2 and the outline along x = 2 and y = 2.
       C.Rectangle(-2, -2, 3, 3);
       // The ends lie 10^9 pixels outside, yet only x 0-4 of row 3 is visible and drawn.
       C.MoveTo(-1000000000, 3);
       C.LineTo(1000000000, 3);
     },
     {"oo#..", "oo#..", "###..", "#####"}},
};

// Runs each test below once for every format in AllFormats.
class CanvasShapes : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(CanvasShapes, DrawExactlyTheseCentrePixels) {
  for (const TShapeCase& Case : ShapeCases) {
    // A fresh bitmap for each case keeps one Draw function's pen and brush changes out of the
    // next.
    TBitmap B = Blank(Case.Width, Case.Height, GetParam());
    Case.Draw(B.Canvas());
    // Show wraps both pictures, so a mismatch prints them as grids.
    EXPECT_EQ(Show(Picture(B)), Show(InFormat(Case.Expected, GetParam()))) << Case.Name;
  }
}

// Every bitmap byte set to something, colour tables included, so that each mode meets varied
// pixel values.
TBitmap Noise(int32_t W, int32_t H, TPixelFormat F) {
  TBitmap B(W, H, F);
  uint32_t Seed = 12345;
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* Row = B.ScanLine(y);
    for (int32_t i = 0; i < B.Stride(); ++i) {
      // A linear congruential step with a fixed seed gives the same bytes on every run; the upper
      // bits (Seed >> 16) are used.
      Seed = Seed * 1103515245u + 12345u;
      Row[i] = uint8_t(Seed >> 16);
    }
    // Keeps the unused top bit of each little-endian 5-5-5 word at 0.
    if (F == pf15bit)
      for (int32_t i = 1; i < B.Stride(); i += 2) Row[i] &= 0x7F;
  }
  return B;
}

// Compares whole Stride rows, padding included.
std::vector<uint8_t> Bytes(const TBitmap& B) {
  std::vector<uint8_t> V;
  for (int32_t y = 0; y < B.Height(); ++y) V.insert(V.end(), B.ScanLine(y), B.ScanLine(y) + B.Stride());
  return V;
}

TEST_P(CanvasShapes, XorShapesDrawnTwiceLeaveTheBitmapAsItWas) {
  const TPixelFormat F = GetParam();
  // Width 37 leaves 1-bit and 4-bit rows ending partway through a byte, so partial bytes are
  // exercised.
  const TBitmap Original = Noise(37, 23, F);
  // Plain functions, so the loop can draw each shape twice with the same settings.
  const std::vector<void (*)(TCanvas&)> Shapes = {
      [](TCanvas& C) { C.Rectangle(3, 2, 30, 20); },
      [](TCanvas& C) { C.Ellipse(-5, 1, 31, 40); },
      [](TCanvas& C) {
        const TPoint P[] = {{2, 2}, {35, 5}, {3, 21}, {30, 20}, {18, -4}};  // crosses itself
        C.Polygon(P, 5);
      },
      [](TCanvas& C) {
        // The two diagonals cross and the last point returns to the centre, so segments share
        // pixels.
        const TPoint P[] = {{0, 0}, {36, 22}, {36, 0}, {0, 22}, {18, 11}};
        C.Polyline(P, 5);
      },
      [](TCanvas& C) { C.Arc(2, 2, 34, 21, 0, 0, 36, 22); },
  };
  // The widths cover a thin pen, an even wide pen and an odd wide pen; the dashed styles must
  // repeat their pattern exactly on the second pass.
  for (int32_t Width : {1, 2, 5})
    for (TPenStyle Style : {psSolid, psDash, psDashDotDot})
      for (size_t s = 0; s < Shapes.size(); ++s) {
        TBitmap B = Original;
        TCanvas& C = B.Canvas();
        C.Pen() = {clWhite, Width, Style, pmXor};  // not value 0 in any format
        // The brush colour is arbitrary; restoring the bytes needs the fill to cancel too on the
        // second pass.
        C.Brush().Color = RGBToColor(0xC3, 0x1E, 0x99);
        Shapes[s](C);
        // The first pass must change something, or the restore check would pass trivially.
        EXPECT_TRUE(Bytes(B) != Bytes(Original)) << "shape " << s << ", width " << Width;
        Shapes[s](C);
        // XOR with the same value twice cancels, so the bytes come back only if both passes touch
        // exactly the same pixels with the same values.
        EXPECT_TRUE(Bytes(B) == Bytes(Original)) << "shape " << s << ", width " << Width << ", style " << int(Style);
      }
}

// Names each instance from the bit count and the enum's integer value, which keeps the names
// readable and distinct.
INSTANTIATE_TEST_SUITE_P(Formats, CanvasShapes, ::testing::ValuesIn(AllFormats),
                         [](const ::testing::TestParamInfo<TPixelFormat>& I) { return "bits" + std::to_string(PixelFormatBits(I.param)) + "_" + std::to_string(int(I.param)); });

TEST(CanvasPenModes, CombinePenAndPixelValues) {
  constexpr uint32_t P = 0x00CC33F0, D = 0x00AA5A0F;  // as 0x00BBGGRR colours
  const struct {
    TPenMode Mode;
    uint32_t Result;
  } Cases[] = {
      {pmBlack, 0},           {pmWhite, 0xFFFFFF},     {pmNop, D},
      {pmNot, ~D},            {pmCopy, P},             {pmNotCopy, ~P},
      {pmMergePenNot, P | ~D}, {pmMaskPenNot, P & ~D}, {pmMergeNotPen, ~P | D},
      {pmMaskNotPen, ~P & D}, {pmMerge, P | D},        {pmNotMerge, ~(P | D)},
      {pmMask, P & D},        {pmNotMask, ~(P & D)},   {pmXor, P ^ D},
      {pmNotXor, ~(P ^ D)},
  };
  for (const auto& Case : Cases) {
    // Both formats keep 8 bits a channel, so the bitwise result is stored exactly.
    for (TPixelFormat F : {pf24bit, pf32bit}) {
      TBitmap B(3, 1, F);
      B.Canvas().SetPixels(1, 0, TColor(D));
      // The line from 0 to 2 covers pixel 1, set to D beforehand, so pixel 1 shows the mode's mix
      // of P and D.
      B.Canvas().Pen() = {TColor(P), 1, psSolid, Case.Mode};
      B.Canvas().MoveTo(0, 0);
      B.Canvas().LineTo(2, 0);
      // Only the low 24 bits count, because the formulas with a complement also set the top byte.
      EXPECT_EQ(B.Canvas().Pixels(1, 0), TColor(Case.Result & 0xFFFFFF)) << int(Case.Mode);
    }
  }
}

TEST(CanvasPenModes, FourthByteOfA32BitPixel) {
  TBitmap B(2, 1, pf32bit);
  // Byte 3 of each 4-byte pixel is its fourth byte, set to 0x40 in both pixels.
  B.ScanLine(0)[3] = 0x40;
  B.ScanLine(0)[7] = 0x40;
  TCanvas& C = B.Canvas();
  C.Pen().Mode = pmXor;
  C.Pen().Color = clRed;
  C.MoveTo(0, 0);
  C.LineTo(1, 0);
  EXPECT_EQ(B.ScanLine(0)[3], 0x40);  // kept by a mode that reads the pixel
  C.Pen().Mode = pmCopy;
  C.MoveTo(1, 0);
  // Only pixel 1 is drawn, because the line stops before x = 2.
  C.LineTo(2, 0);
  EXPECT_EQ(B.ScanLine(0)[7], 0xFF);  // made opaque by a copy
}

TEST(CanvasPenModes, IndexedBitmapsCombineIndices) {
  TBitmap B(2, 1, pf4bit);  // index 0 black; red is index 9, white 15
  TCanvas& C = B.Canvas();
  C.Pen() = {clRed, 1, psSolid, pmXor};
  C.MoveTo(0, 0);
  C.LineTo(1, 0);
  // 4-bit pixels pack two to a byte, the first in the high nibble; XOR of index 0 with red's 9
  // gives 9.
  EXPECT_EQ(B.ScanLine(0)[0] >> 4, 9);
  // pmNot ignores the pen and complements the 4-bit index: ~9 & 15 = 6.
  C.Pen().Mode = pmNot;
  C.MoveTo(0, 0);
  C.LineTo(1, 0);
  EXPECT_EQ(B.ScanLine(0)[0] >> 4, 6);  // 15 - 9
}

TEST(CanvasPenStyles, DashesDotsAndGaps) {
  const struct {
    TPenStyle Style;
    TBrushStyle Brush;
    const char* Row;
  } Cases[] = {
      {psDash, bsSolid, "##################oooooo######"},
      {psDash, bsClear, "##################......######"},
      {psDot, bsClear, "###...###...###...###...###..."},
      {psDashDot, bsSolid, "#########oooooo###oooooo######"},
      {psDashDotDot, bsClear, "#########...###...###...######"},
      {psClear, bsSolid, ".............................."},
  };
  // Each 30-pixel row shows the pattern lengths: dash 18 on and 6 off; dot 3 and 3; dash-dot 9, 6,
  // 3, 6; dash-dot-dot 9, then 3s; each pattern then restarts. Gaps take the brush colour when the
  // brush is solid, but psClear draws nothing at all.
  for (const auto& Case : Cases) {
    TBitmap B = Blank(30, 1, pf24bit);
    B.Canvas().Pen().Style = Case.Style;
    B.Canvas().Brush().Style = Case.Brush;
    B.Canvas().MoveTo(0, 0);
    B.Canvas().LineTo(30, 0);
    EXPECT_EQ(Picture(B)[0], Case.Row) << int(Case.Style);
  }
}

TEST(CanvasPenStyles, WidePensAreSolidAndPatternsRunOnAlongAPolyline) {
  TBitmap B = Blank(30, 3, pf24bit);
  TCanvas& C = B.Canvas();
  C.Pen().Style = psDash;
  C.Pen().Width = 3;
  C.MoveTo(1, 1);
  C.LineTo(28, 1);
  // At width 3 the dash style is ignored, and the round caps extend the line from 1..28 to 0..29,
  // the full row.
  EXPECT_EQ(Picture(B)[1], std::string(30, '#'));

  TBitmap D = Blank(30, 2, pf24bit);
  D.Canvas().Pen().Style = psDot;
  D.Canvas().Brush().Style = bsClear;
  // The segments are 4, 1 and 26 pixels long, and the 3-on, 3-off dot count carries across each
  // join.
  const TPoint P[] = {{0, 0}, {4, 0}, {4, 1}, {30, 1}};
  D.Canvas().Polyline(P, 4);
  // The vertical step is dot position 4, a gap; the last segment starts at position 5.
  EXPECT_EQ(Show(Picture(D)), Show({"###...........................", ".....###...###...###...###...#"}));
}

TEST(CanvasPen, LineToMovesThePenAndFarLinesFinishQuickly) {
  TBitmap B = Blank(4, 4, pf24bit);
  TCanvas& C = B.Canvas();
  C.MoveTo(0, 0);
  C.LineTo(3, 3);
  // LineTo leaves PenPos at the end point, though that pixel is not drawn.
  EXPECT_EQ(C.PenPos(), Point(3, 3));
  // Ends two thousand million pixels apart: only the visible steps are walked.
  C.Pen().Width = 3;
  C.MoveTo(-2000000000, -2000000000);
  C.LineTo(2000000000, 2000000000);
  // Centres within 1.5 of the diagonal: up to two pixels beside it.
  EXPECT_EQ(Show(Picture(B)), Show({"###.", "####", "####", ".###"}));
}

// A picture of every drawing call, saved beside the tests for a person to look at.
TEST(CanvasPictures, SavedToTheBuildFolder) {
  // The pictures go to a folder under the working directory, and it is not removed afterwards.
  const std::filesystem::path Dir = std::filesystem::current_path() / "canvas-pictures";
  std::filesystem::create_directories(Dir);
  for (TPixelFormat F : AllFormats) {
    TBitmap B(240, 160, F);
    TCanvas& C = B.Canvas();
    C.Brush().Color = clWhite;
    C.FillRect(Rect(0, 0, 240, 160));
    C.Brush().Color = clYellow;
    C.Pen().Color = clBlue;
    C.Rectangle(10, 10, 70, 50);
    C.Pen().Width = 4;
    C.Brush().Color = clLime;
    C.Ellipse(80, 10, 150, 60);
    C.Pen().Width = 1;
    C.Pen().Style = psDashDot;
    C.Brush().Color = clAqua;
    const TPoint Star[] = {{190, 5}, {205, 55}, {160, 22}, {220, 22}, {175, 55}};
    C.Polygon(Star, 5);
    C.Pen().Style = psSolid;
    C.Pen().Color = clRed;
    C.Arc(10, 60, 70, 120, 70, 60, 10, 120);
    C.Pen().Width = 3;
    const TPoint Zig[] = {{80, 110}, {100, 70}, {120, 110}, {140, 70}};
    C.Polyline(Zig, 4);
    C.Pen().Width = 1;
    C.Brush().Color = clRed;
    C.FrameRect(Rect(150, 70, 230, 100));
    C.Pen() = {clWhite, 1, psSolid, pmXor};  // inverts what lies beneath
    C.Brush().Color = clWhite;
    C.Rectangle(40, 30, 120, 90);
    C.Font().Color = clNavy;
    C.TextOut(10, 130, u"Tahoma 8: quick brown fox");
    C.Font().Size = 16;
    C.Font().Escapement = 900;
    C.Font().Color = clMaroon;
    C.TextOut(215, 155, u"Turned");
    // One file per format is named canvas-<bits>-<enum value>.bmp, and the existence check below
    // looks for one of these names.
    B.SaveToFile((Dir / ("canvas-" + std::to_string(PixelFormatBits(F)) + "-" + std::to_string(int(F)) + ".bmp")).u16string());
    if (F == pf24bit) {
      // The same picture in both builds, text included: a digest of its pixels (FNV-1a).
      uint64_t Digest = 14695981039346656037u;
      // Each byte of every row, padding included, is XORed in, then the hash is multiplied by the
      // 64-bit FNV prime.
      for (uint8_t Byte : Bytes(B)) Digest = (Digest ^ Byte) * 1099511628211u;
      // Changing any drawing call, text rendering included, changes this value.
      EXPECT_EQ(Digest, 10735076191504812493u);
    }
  }
  // The picture file named for 24 bits and enum value 6 must have been written.
  EXPECT_TRUE(std::filesystem::exists(Dir / "canvas-24-6.bmp"));
}

}  // namespace
