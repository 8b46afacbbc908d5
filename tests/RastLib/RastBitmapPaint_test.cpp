/*
 * Tests RastBitmapPainter by drawing on small bitmaps and comparing character pictures from
 * Picture and Show with the same shapes drawn straight on a canvas. Pen and brush colours passed
 * as pointers apply only for the call, and the canvas's own colours are back afterwards, even when
 * drawing throws. Null colours leave the canvas's own colours in use, and a null canvas draws
 * nothing. Create gives back the same shared instance.
 */
#include "RastLib/RastBitmapPaint.h"

#include "RastPaintPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace painttest;

constexpr TColor CallerPen = clGreen, CallerBrush = clYellow;
// The caller's green pen and yellow brush differ from the black pen and red brush that the cases
// pass. A colour left in use therefore shows up as 'g' or 'y' in a picture.
const TLegend Legend = {{clBlack, '#'}, {clRed, 'o'}, {CallerPen, 'g'}, {CallerBrush, 'y'}};

// A white bitmap whose canvas has the caller's own pen and brush colours.
TBitmap CallerBitmap(int32_t W, int32_t H) {
  TBitmap B = Blank(W, H);
  B.Canvas().Pen().Color = CallerPen;
  B.Canvas().Brush().Color = CallerBrush;
  return B;
}

// Four points that lie inside the 12 by 10 bitmaps of the shape cases.
const TPoint Quad[] = {{1, 1}, {9, 2}, {10, 8}, {2, 7}};

// Each operation, called with a black pen and a red brush, against the canvas call it stands for
// drawn with those colours.
struct TShapeCase {
  const char* Name;
  // Paint receives the canvas and pointers to the pen and brush colours, in the same way as the
  // painter's methods. Reference draws the expected shape with those colours already set on the
  // canvas.
  std::function<void(TCanvas*, const TColor*, const TColor*)> Paint;
  std::function<void(TCanvas&)> Reference;
};

const TShapeCase ShapeCases[] = {
    {"Circle is the ellipse in the square of side 2r",
     [](TCanvas* C, const TColor* P, const TColor* B) { RastBitmapPainter->Circle(C, {5, 5}, 3, bsSolid, P, B); },
     [](TCanvas& C) { C.Ellipse(2, 2, 8, 8); }},
    {"Ellipse spans both radii about the centre",
     [](TCanvas* C, const TColor* P, const TColor* B) {
       // Centre (6, 4) with radii 4 and 2 gives the box (6 - 4, 4 - 2, 6 + 4, 4 + 2) = (2, 2, 10,
       // 6).
       RastBitmapPainter->Ellipse(C, {6, 4}, 4, 2, bsSolid, P, B);
     },
     [](TCanvas& C) { C.Ellipse(2, 2, 10, 6); }},
    {"Ellipse1 of corners given right to left and bottom to top",
     [](TCanvas* C, const TColor* P, const TColor* B) {
       RastBitmapPainter->Ellipse1(C, 10, 8, 1, 1, bsSolid, P, B);
     },
     // centre (5, 4), radii 9 div 2 = 4 and 7 div 2 = 3
     [](TCanvas& C) { C.Ellipse(1, 1, 9, 7); }},
    {"Ellipse1 with negative corners halves towards zero",
     [](TCanvas* C, const TColor* P, const TColor* B) {
       RastBitmapPainter->Ellipse1(C, -5, -3, 4, 6, bsSolid, P, B);
     },
     // centre (-1 div 2, 3 div 2) = (0, 1), radii 4 and 4
     [](TCanvas& C) { C.Ellipse(-4, -3, 4, 5); }},
    {"Polygon of every point",
     [](TCanvas* C, const TColor* P, const TColor* B) { RastBitmapPainter->Polygon(C, Quad, bsSolid, P, B); },
     [](TCanvas& C) { C.Polygon(Quad, 4); }},
    {"Polygon0 of the first three points",
     [](TCanvas* C, const TColor* P, const TColor* B) { RastBitmapPainter->Polygon0(C, Quad, 3, bsSolid, P, B); },
     [](TCanvas& C) { C.Polygon(Quad, 3); }},
    {"Polygon0 asked for more points than it has",
     [](TCanvas* C, const TColor* P, const TColor* B) { RastBitmapPainter->Polygon0(C, Quad, 99, bsSolid, P, B); },
     [](TCanvas& C) { C.Polygon(Quad, 4); }},
    {"PolyLine through every point",
     [](TCanvas* C, const TColor* P, const TColor* B) {
       RastBitmapPainter->PolyLine(C, Quad, bsSolid, nullptr, P, B);
     },
     [](TCanvas& C) { C.Polyline(Quad, 4); }},
    {"Arc clockwise passes the start point first",
     [](TCanvas* C, const TColor* P, const TColor* B) {
       // The radius is 4, the distance from the centre (6, 5) to (10, 5), so the box is (2, 1, 10,
       // 9). Clockwise, the reference Arc takes the start point (10, 5) before the end point (6,
       // 1).
       RastBitmapPainter->Arc(C, {6, 5}, {10, 5}, {6, 1}, oCW, nullptr, P, B);
     },
     [](TCanvas& C) { C.Arc(2, 1, 10, 9, 10, 5, 6, 1); }},
    {"Arc counter-clockwise passes the end point first",
     [](TCanvas* C, const TColor* P, const TColor* B) {
       // Counter-clockwise, the reference takes the same two points in swapped order.
       RastBitmapPainter->Arc(C, {6, 5}, {10, 5}, {6, 1}, oCCW, nullptr, P, B);
     },
     [](TCanvas& C) { C.Arc(2, 1, 10, 9, 6, 1, 10, 5); }},
    {"Arc radius is the rounded distance to the start (sqrt 8 = 2.83 gives 3)",
     [](TCanvas* C, const TColor* P, const TColor* B) {
       // The rounded radius 3 about (6, 5) gives the box (3, 2, 9, 8), with (8, 7) and (4, 7)
       // passed in the given order.
       RastBitmapPainter->Arc(C, {6, 5}, {8, 7}, {4, 7}, oCW, nullptr, P, B);
     },
     [](TCanvas& C) { C.Arc(3, 2, 9, 8, 8, 7, 4, 7); }},
};

TEST(RastBitmapPaint, EachShapeIsItsCanvasCallInTheGivenColours) {
  for (const TShapeCase& Case : ShapeCases) {
    SCOPED_TRACE(Case.Name);
    const TColor Pen = clBlack, Brush = clRed;
    // Got starts with the caller's colours, while Want has the passed colours set directly. Only
    // the drawn pixels are compared, and the colours that come back are checked separately.
    TBitmap Got = CallerBitmap(12, 10);
    Case.Paint(&Got.Canvas(), &Pen, &Brush);
    // The caller's colours come back.
    EXPECT_EQ(Got.Canvas().Pen().Color, CallerPen);
    EXPECT_EQ(Got.Canvas().Brush().Color, CallerBrush);

    TBitmap Want = Blank(12, 10);
    Want.Canvas().Pen().Color = Pen;
    Want.Canvas().Brush().Color = Brush;
    Case.Reference(Want.Canvas());
    EXPECT_EQ(Show(Picture(Got, Legend)), Show(Picture(Want, Legend)));
    // A second check against a blank bitmap, so that two empty drawings cannot pass as equal.
    EXPECT_NE(Show(Picture(Got, Legend)), Show(Picture(Blank(12, 10), Legend)));  // something was drawn
  }
}

// Rectangles and lines at exact pixels: the far corner of a rectangle and the end of a line lie
// outside, as on every canvas.
TEST(RastBitmapPaint, RectangleAndLineExactly) {
  const TColor Pen = clBlack, Brush = clRed;
  TBitmap B = CallerBitmap(10, 7);
  RastBitmapPainter->Rectangle(&B.Canvas(), 1, 1, 6, 5, bsSolid, &Pen, &Brush);
  RastBitmapPainter->Line(&B.Canvas(), {1, 6}, {8, 2}, nullptr, &Pen, &Brush);
  // Rectangle (1, 1, 6, 5) covers columns 1 to 5 of rows 1 to 4, with a black outline and a red
  // inside. The line from (1, 6) runs towards (8, 2), and (8, 2) itself stays white.
  const TPicture Want = {
      "..........",  //
      ".#####....",  //
      ".#ooo#....",  //
      ".#ooo###..",  //
      ".#####....",  //
      "..##......",  //
      ".#........",  //
  };
  EXPECT_EQ(Show(Picture(B, Legend)), Show(Want));
  SavePicture(B, "bitmap-painter-rectangle-line");
}

TEST(RastBitmapPaint, WithoutColoursTheCanvasOwnAreUsedAndKept) {
  TBitmap B = CallerBitmap(8, 6);
  // With no colours given, the green pen draws row 1 from column 0 to 4, leaving out the end point
  // (5, 1). The rectangle (1, 2, 5, 6) gets a green outline and a yellow inside from the canvas's
  // brush.
  RastBitmapPainter->Line(&B.Canvas(), {0, 1}, {5, 1}, nullptr);
  RastBitmapPainter->Rectangle(&B.Canvas(), 1, 2, 5, 6, bsSolid);
  const TPicture Want = {
      "........",  //
      "ggggg...",  //
      ".gggg...",  //
      ".gyyg...",  //
      ".gyyg...",  //
      ".gggg...",  //
  };
  EXPECT_EQ(Show(Picture(B, Legend)), Show(Want));
  EXPECT_EQ(B.Canvas().Pen().Color, CallerPen);
  EXPECT_EQ(B.Canvas().Brush().Color, CallerBrush);
}

TEST(RastBitmapPaint, OnlyThePenColourReachesLinesAndArcs) {
  // A brush colour given to a line or an arc is not set, not even for the call.
  TBitmap B = CallerBitmap(8, 6);
  const TColor Brush = clRed;
  RastBitmapPainter->Line(&B.Canvas(), {0, 0}, {4, 0}, nullptr, nullptr, &Brush);
  // The arc's start and end are both (6, 3), and only a brush colour is passed, so any red pixel
  // would show that the brush colour was used.
  RastBitmapPainter->Arc(&B.Canvas(), {4, 3}, {6, 3}, {6, 3}, oCW, nullptr, nullptr, &Brush);
  for (const std::string& Row : Picture(B, Legend)) EXPECT_EQ(Row.find('o'), std::string::npos) << Row;
  // A green pixel at the start of the line shows that the line took the canvas's own pen.
  EXPECT_EQ(B.Canvas().Pixels(0, 0), CallerPen);
}

TEST(RastBitmapPaint, TextAtItsTopLeftCornerAndNilCanvas) {
  const TColor Pen = clBlack;
  TBitmap Got = CallerBitmap(30, 20);
  Got.Canvas().Font().Color = clBlack;
  // The reference draws the same text with TextOut at the same point, so DrawText places the text
  // by its top-left corner.
  RastBitmapPainter->DrawText(&Got.Canvas(), {3, 2}, u"Hi", bsSolid, &Pen);
  TBitmap Want = Blank(30, 20);
  Want.Canvas().Font().Color = clBlack;
  Want.Canvas().TextOut(3, 2, u"Hi");
  EXPECT_TRUE(SamePixels(Got, Want));
  EXPECT_EQ(Got.Canvas().Pen().Color, CallerPen);

  // Nothing to draw on: every operation returns quietly.
  RastBitmapPainter->Rectangle(nullptr, 0, 0, 5, 5, bsSolid);
  RastBitmapPainter->DrawText(nullptr, {0, 0}, u"x", bsSolid);
  RastBitmapPainter->Polygon(nullptr, Quad, bsSolid);
}

TEST(RastBitmapPaint, ColoursComeBackWhenDrawingFails) {
  TBitmap B = CallerBitmap(20, 10);
  const TColor Pen = clBlack, Brush = clRed;
  {
    // While NoFont lives, DrawText throws EInvalidGraphicOperation. The braces end its life before
    // the colours are checked.
    TNoFontFile NoFont;
    EXPECT_THROW(RastBitmapPainter->DrawText(&B.Canvas(), {1, 1}, u"x", bsSolid, &Pen, &Brush),
                 EInvalidGraphicOperation);
  }
  EXPECT_EQ(B.Canvas().Pen().Color, CallerPen);
  EXPECT_EQ(B.Canvas().Brush().Color, CallerBrush);
}

TEST(RastBitmapPaint, OneInstanceNamedAfterItsModule) {
  ASSERT_NE(RastBitmapPainter, nullptr);
  EXPECT_EQ(RastBitmapPainter->UnitFileName(), u"RastBitmapPaint");
  // Create hands back the existing instance, not a new one.
  TRastBitmapPainter* Again = TRastBitmapPainter::Create();
  EXPECT_EQ(Again, RastBitmapPainter);
  Again->Free();
}

}  // namespace
