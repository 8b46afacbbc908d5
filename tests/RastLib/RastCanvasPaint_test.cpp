/*
 * Tests RastCanvasPainter's fills, frames, lines, polygons, marks and text by comparing them with
 * reference drawings made from plain canvas calls in the settings each mark uses. A few marks are
 * also checked as exact character pictures. Further tests check which pen, brush and font settings
 * each mark puts back, where target text goes for each alignment, a mark placed through a
 * TRastView, and turned text and axes. The last test draws every mark on one bitmap as a picture.
 */
#include "RastLib/RastCanvasPaint.h"

#include "RastLib/RastViewControl.h"
#include "RastPaintPictures.h"
#include "Runtime/SysMath.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace painttest;

// Colours outside the legend are not given their own characters, so the reference drawings keep to
// black, red, blue and green.
const TLegend Legend = {{clBlack, '#'}, {clRed, 'o'}, {clBlue, 'b'}, {clGreen, 'g'}};

// Pen, brush and font set the way a mark does, for the reference drawings.
void Settings(TCanvas& C, TColor Color, int32_t PenWidth, TBrushStyle Style, TPenMode Mode = pmCopy) {
  // The pen and brush take the same colour. Callers that need a different brush colour set it
  // afterwards, as DrawEllipse's reference does.
  C.Pen().Color = Color;
  C.Pen().Width = PenWidth;
  C.Pen().Mode = Mode;
  C.Brush().Color = Color;
  C.Brush().Style = Style;
}

void Tri(TCanvas& C, TPoint A, TPoint B, TPoint D) {
  const TPoint P[] = {A, B, D};
  // A filled triangle drawn with whatever pen and brush are set on the canvas.
  C.Polygon(P, 3);
}

void Seg(TCanvas& C, TPoint A, TPoint B) {
  C.MoveTo(A.X, A.Y);
  // As in the bitmap painter's tests, the end point B is left out of the line.
  C.LineTo(B.X, B.Y);
}

struct TMarkCase {
  const char* Name;
  std::function<void(TCanvas*)> Paint;
  std::function<void(TCanvas&)> Reference;
};

// The last point repeats the first, which closes the outline and gives DrawPolygon the four points
// it needs.
const TPoint Ring[] = {{4, 4}, {30, 6}, {26, 30}, {4, 4}};

const TMarkCase MarkCases[] = {
    {"FillCanvas", [](TCanvas* C) { RastCanvasPainter->FillCanvas(C, 20, 12, clRed); },
     [](TCanvas& C) {
       // The fill is a solid rectangle over the whole given size, with the pen in the fill colour,
       // so no outline colour shows.
       Settings(C, clRed, 1, bsSolid);
       C.Rectangle(0, 0, 20, 12);
     }},
    {"DrawFrame", [](TCanvas* C) { RastCanvasPainter->DrawFrame(C, 30, 20, clBlue, 3); },
     [](TCanvas& C) {
       // The frame is a clear rectangle whose pen is the given width of 3.
       Settings(C, clBlue, 3, bsClear);
       C.Rectangle(0, 0, 30, 20);
     }},
    {"DrawClearRectangle",
     [](TCanvas* C) { RastCanvasPainter->DrawClearRectangle(C, Rect(3, 4, 35, 30), clBlue, psDot, 1, 1); },
     [](TCanvas& C) {
       Settings(C, clBlue, 1, bsClear);
       C.Pen().Style = psDot;
       C.Rectangle(3, 4, 35, 30);
     }},
    {"DrawSolidRectangle",
     [](TCanvas* C) { RastCanvasPainter->DrawSolidRectangle(C, Rect(3, 4, 35, 30), clGreen, psSolid, 2, pmCopy, 1); },
     [](TCanvas& C) {
       Settings(C, clGreen, 2, bsSolid);
       C.Rectangle(3, 4, 35, 30);
     }},
    {"DrawEllipse", [](TCanvas* C) { RastCanvasPainter->DrawEllipse(C, Rect(2, 5, 37, 30), clBlack, clRed, false, 1); },
     [](TCanvas& C) {
       Settings(C, clBlack, 1, bsSolid);
       C.Brush().Color = clRed;
       C.Ellipse(2, 5, 37, 30);
     }},
    {"DrawPolygon in the canvas's own colours",
     [](TCanvas* C) {
       // The colours passed to DrawPolygon, red and blue, do not appear. The reference keeps the
       // black pen and green brush set on the canvas here.
       C->Pen().Color = clBlack, C->Brush().Color = clGreen;
       RastCanvasPainter->DrawPolygon(C, Ring, clRed, clBlue, true, 5, 1);
     },
     [](TCanvas& C) {
       Settings(C, clBlack, 1, bsSolid);
       C.Brush().Color = clGreen;
       C.Polygon(Ring, 4);
     }},
    {"DrawScreenLine",
     [](TCanvas* C) { RastCanvasPainter->DrawScreenLine(C, {2, 3}, {36, 20}, clBlue, pmCopy, 3); },
     [](TCanvas& C) {
       Settings(C, clBlue, 3, bsSolid);
       Seg(C, {2, 3}, {36, 20});
     }},
    {"PaintCircleMark", [](TCanvas* C) { RastCanvasPainter->PaintCircleMark(C, 20, 20, 9, clRed, pmCopy); },
     [](TCanvas& C) {
       // Radius 9 about (20, 20) gives the clear circle (11, 11, 29, 29) and two lines through the
       // centre across its full width and height.
       Settings(C, clRed, 1, bsClear);
       C.Ellipse(11, 11, 29, 29);
       Seg(C, {11, 20}, {29, 20});
       Seg(C, {20, 11}, {20, 29});
     }},
    {"PaintScreenMark", [](TCanvas* C) { RastCanvasPainter->PaintScreenMark(C, 20, 20, clBlue, pmCopy, 1); },
     [](TCanvas& C) {
       Settings(C, clBlue, 1, bsSolid);
       // The dot is a solid ellipse reaching 3 pixels on each side of (20, 20).
       C.Ellipse(17, 17, 23, 23);
     }},
    {"PaintScreenCornerMark upper right",
     [](TCanvas* C) { RastCanvasPainter->PaintScreenCornerMark(C, 20, 20, 8, clRed, pmCopy, cnUpperRight); },
     [](TCanvas& C) {
       Settings(C, clRed, 1, bsSolid);
       // The point (20, 20) is the named corner of the triangle. For the upper right corner, the
       // other two points lie 8 to the left and 8 below.
       Tri(C, {20, 20}, {12, 20}, {20, 28});
     }},
    {"PaintScreenCornerMark upper left",
     [](TCanvas* C) { RastCanvasPainter->PaintScreenCornerMark(C, 20, 20, 8, clRed, pmCopy, cnUpperLeft); },
     [](TCanvas& C) {
       Settings(C, clRed, 1, bsSolid);
       // For the upper left corner, the other two points lie to the right and below.
       Tri(C, {20, 20}, {28, 20}, {20, 28});
     }},
    {"PaintScreenCornerMark lower left",
     [](TCanvas* C) { RastCanvasPainter->PaintScreenCornerMark(C, 20, 20, 8, clRed, pmCopy, cnLowerLeft); },
     [](TCanvas& C) {
       Settings(C, clRed, 1, bsSolid);
       // For the lower left corner, the other two points lie to the right and above.
       Tri(C, {20, 20}, {28, 20}, {20, 12});
     }},
    {"PaintScreenTriMark1 upper right only, offsets halved",
     [](TCanvas* C) {
       RastCanvasPainter->PaintScreenTriMark1(C, 20, 20, 6, 10, 10, clBlue, pmCopy, TCorners{cnUpperRight}, 1, u"",
                                              maCentral);
     },
     [](TCanvas& C) {
       Settings(C, clBlue, 1, bsSolid);
       // The halved offsets 6/2 = 3 and 10/2 = 5 put the first point at (23, 15). The size 10 adds
       // (10, -5) and (5, -10) for the other two points.
       Tri(C, {23, 15}, {33, 10}, {28, 5});
     }},
    {"PaintScreenTriMark all four corners in their order",
     [](TCanvas* C) { RastCanvasPainter->PaintScreenTriMark(C, 20, 20, 4, 4, clBlue, pmXor, 8, 1, u"", maRight); },
     [](TCanvas& C) {
       Settings(C, clBlue, 1, bsSolid, pmXor);
       // The offsets 4/2 = 2 and the size 8 give the upper right triangle. The other three
       // triangles mirror it about the centre, in the order upper right, upper left, lower right,
       // lower left, all drawn in xor mode.
       Tri(C, {22, 18}, {30, 14}, {26, 10});
       Tri(C, {18, 18}, {10, 14}, {14, 10});
       Tri(C, {22, 22}, {30, 26}, {26, 30});
       Tri(C, {18, 22}, {10, 26}, {14, 30});
     }},
    {"PaintScreenCrossMark",
     [](TCanvas* C) { RastCanvasPainter->PaintScreenCrossMark(C, {6, 33}, u"", clRed, pmCopy, 28); },
     [](TCanvas& C) {
       // Length 28 puts the X axis end at (34, 33) and the Y axis end at (6, 5), so the Y axis
       // runs up the screen. The axes use a 3-pixel pen, and the heads are drawn with a 1-pixel
       // pen.
       Settings(C, clRed, 3, bsSolid);
       Seg(C, {6, 33}, {34, 33});
       Seg(C, {6, 33}, {6, 5});
       C.Pen().Width = 1;
       Tri(C, {34, 33}, {20, 26}, {20, 40});  // b = 14, e = 7
       Tri(C, {6, 5}, {-1, 19}, {13, 19});
     }},
};

TEST(RastCanvasPaint, EachMarkIsItsShapesInItsSettings) {
  for (const TMarkCase& Case : MarkCases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts from two fresh 40 by 40 blank bitmaps, so one case's drawing cannot reach
    // the next.
    TBitmap Got = Blank(40, 40), Want = Blank(40, 40);
    Case.Paint(&Got.Canvas());
    Case.Reference(Want.Canvas());
    EXPECT_EQ(Show(Picture(Got, Legend)), Show(Picture(Want, Legend)));
    // Also requires that the mark drew something, so an empty mark cannot match an empty
    // reference.
    EXPECT_FALSE(SamePixels(Got, Blank(40, 40)));
  }
}

TEST(RastCanvasPaint, MarksExactly) {
  const struct {
    const char* Name;
    int32_t W, H;
    std::function<void(TCanvas*)> Paint;
    TPicture Want;
  } Cases[] = {
      // Lower right at (6, 6), size 5: the triangle (6, 6), (1, 6), (6, 1), outline and inside.
      {"corner mark",
       9,
       8,
       [](TCanvas* C) { RastCanvasPainter->PaintScreenCornerMark(C, 6, 6, 5, clBlack, pmCopy, cnLowerRight); },
       {
           ".........",  //
           "......#..",  //
           ".....##..",  //
           "....###..",  //
           "...####..",  //
           "..#####..",  //
           ".######..",  //
           ".........",  //
       }},
      // The circle in (1, 1, 9, 9) and the lines (1, 5)-(9, 5) and (5, 1)-(5, 9), end points left out.
      {"circle mark",
       11,
       11,
       [](TCanvas* C) { RastCanvasPainter->PaintCircleMark(C, 5, 5, 4, clBlack, pmCopy); },
       {
           "...........",  //
           "...####....",  //
           "..#..#.#...",  //
           ".#...#..#..",  //
           ".#...#..#..",  //
           ".########..",  //
           ".#...#..#..",  //
           "..#..#.#...",  //
           "...####....",  //
           "...........",  //
           "...........",  //
       }},
  };
  // Each case gets a bitmap of its own size, and its picture must match the expected rows exactly.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBitmap B = Blank(Case.W, Case.H);
    Case.Paint(&B.Canvas());
    EXPECT_EQ(Show(Picture(B, Legend)), Show(Case.Want));
  }
}

TEST(RastCanvasPaint, MarksPutBackWhatTheySaved) {
  struct TRestoreCase {
    const char* Name;
    std::function<void(TCanvas*)> Paint;
    bool PenWidthBack, FontColorBack;
  };
  const TRestoreCase Cases[] = {
      {"circle", [](TCanvas* C) { RastCanvasPainter->PaintCircleMark(C, 9, 9, 4, clRed, pmXor); }, false, false},
      {"dot", [](TCanvas* C) { RastCanvasPainter->PaintScreenMark(C, 9, 9, clRed, pmXor, 1); }, false, false},
      {"corner", [](TCanvas* C) { RastCanvasPainter->PaintScreenCornerMark(C, 9, 9, 4, clRed, pmXor, cnLowerLeft); },
       false, false},
      {"target",
       [](TCanvas* C) { RastCanvasPainter->PaintScreenTriMark(C, 9, 9, 2, 2, clRed, pmXor, 4, 1, u"T", maTop); },
       false, false},
      {"cross", [](TCanvas* C) { RastCanvasPainter->PaintScreenCrossMark(C, {3, 15}, u"c", clRed, pmXor, 10); },
       true, true},
      {"axis", [](TCanvas* C) { RastCanvasPainter->PaintScreenAxis(C, {3, 15}, u"a", clRed, pmXor, 10, 30, 1); },
       true, true},
  };
  for (const TRestoreCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBitmap B = Blank(20, 20);
    TCanvas& C = B.Canvas();
    // The pen is green, 5 wide, solid and in copy mode. The brush is blue and clear. Each mark
    // draws red in xor mode over these settings.
    C.Pen() = {clGreen, 5, psSolid, pmCopy};
    C.Brush() = {clBlue, bsClear};
    C.Font().Color = clGreen;
    Case.Paint(&C);
    EXPECT_EQ(C.Pen().Color, clGreen);
    EXPECT_EQ(C.Brush().Color, clBlue);
    EXPECT_EQ(C.Brush().Style, bsClear);
    // Only the cross and the axis put the pen width back to 5. The other marks leave it at 1.
    EXPECT_EQ(C.Pen().Width, Case.PenWidthBack ? 5 : 1);
    // For "target", both sides of the || are false, so the font colour must have changed from
    // green. Every other case must leave it green.
    EXPECT_EQ(C.Font().Color == clGreen, Case.FontColorBack || std::string(Case.Name) != "target");
    EXPECT_EQ(C.Pen().Mode, pmXor);  // not among what a mark saves
  }
  // A line puts back its pen's width, mode and colour.
  TBitmap B = Blank(20, 20);
  B.Canvas().Pen() = {clGreen, 4, psSolid, pmNot};
  // Unlike the marks, a line also restores the pen mode. Here pmNot comes back after drawing in
  // pmCopy.
  RastCanvasPainter->DrawScreenLine(&B.Canvas(), {0, 0}, {9, 9}, clRed, pmCopy, 1);
  EXPECT_EQ(B.Canvas().Pen().Color, clGreen);
  EXPECT_EQ(B.Canvas().Pen().Width, 4);
  EXPECT_EQ(B.Canvas().Pen().Mode, pmNot);
}

TEST(RastCanvasPaint, PolygonNeedsFourPointsAndEmptyTextDrawsNothing) {
  TBitmap B = Blank(40, 40);
  // Three points, fewer than DrawPolygon needs, draw nothing, and neither does empty text.
  RastCanvasPainter->DrawPolygon(&B.Canvas(), std::span<const TPoint>(Ring, 3), clRed, clRed, true, 1, 1);
  RastCanvasPainter->DrawText(&B.Canvas(), {5, 5}, clRed, u"");
  EXPECT_TRUE(SamePixels(B, Blank(40, 40)));
  EXPECT_EQ(B.Canvas().Font().Color, clBlack);  // not even the font colour changes
  // A null canvas returns without drawing.
  RastCanvasPainter->DrawPolygon(nullptr, Ring, clRed, clRed, true, 1, 1);
}

TEST(RastCanvasPaint, TextPlainAndTurned) {
  TBitmap Got = Blank(60, 60), Want = Blank(60, 60);
  // Plain text takes the given colour and is drawn as TextOut draws it at the same point.
  RastCanvasPainter->DrawText(&Got.Canvas(), {2, 2}, clRed, u"Ab");
  Want.Canvas().Font().Color = clRed;
  Want.Canvas().TextOut(2, 2, u"Ab");
  EXPECT_TRUE(SamePixels(Got, Want));

  // Turned: a 16-point font at the angle, then the caller's font again.
  const TFont Before = Got.Canvas().Font();
  Got.Canvas().Font().Color = clGreen;
  // Angle 90 must draw like a 16-point font with Escapement 900, which is the angle times ten.
  // Afterwards the caller's colour, size and zero escapement are back.
  RastCanvasPainter->DrawText(&Got.Canvas(), {10, 55}, clBlue, u"Up", 90.0f);
  EXPECT_EQ(Got.Canvas().Font().Color, clGreen);
  EXPECT_EQ(Got.Canvas().Font().Size, Before.Size);
  EXPECT_EQ(Got.Canvas().Font().Escapement, 0);
  Want.Canvas().Font().Size = 16;
  Want.Canvas().Font().Escapement = 900;
  Want.Canvas().Font().Color = clBlue;
  Want.Canvas().TextOut(10, 55, u"Up");
  EXPECT_TRUE(SamePixels(Got, Want));
}

TEST(RastCanvasPaint, TurnedTextPutsTheFontBackWhenDrawingFails) {
  TBitmap B = Blank(20, 20);
  B.Canvas().Font().Color = clGreen;
  const TFont Before = B.Canvas().Font();
  {
    TNoFontFile NoFont;
    // The font is put back even though the turned DrawText throws.
    EXPECT_THROW(RastCanvasPainter->DrawText(&B.Canvas(), {1, 1}, clRed, u"x", 45.0f), EInvalidGraphicOperation);
  }
  EXPECT_EQ(B.Canvas().Font().Color, clGreen);
  EXPECT_EQ(B.Canvas().Font().Size, Before.Size);
  EXPECT_EQ(B.Canvas().Font().Escapement, Before.Escapement);
}

TEST(RastCanvasPaint, TargetTextPlacedByAlignment) {
  const String Text = u"Mk";
  TBitmap Probe = Blank(10, 10);
  // The text is measured in the default font of a blank bitmap, the same font the target text is
  // drawn in.
  const int32_t tw = Probe.Canvas().TextWidth(Text), th = Probe.Canvas().TextHeight(Text);
  // Halves round to even.
  const int32_t tw2 = int32_t(Round(tw / 2.0)), th2 = int32_t(Round(th / 2.0));
  // With round half to even, a width of 13 gives 6.5, which rounds to 6, and a width of 15 gives
  // 7.5, which rounds to 8.
  const struct {
    TM2dAlign Align;
    int32_t X, Y;  // from the centre (40, 40), h = 10
  } Cases[] = {
      {maRight, 40 + 10, 40},
      {maCentral, 40 - tw2, 40 - th2},
      {maLeftTop, 40 - tw - 10, 40 - 10 - th},
      {maRightBottom, 40 + 10, 40 + 10},
      {maBottom, 40 - tw2, 40 + 10},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(int(Case.Align));
    // No corners: only the text is drawn.
    TBitmap Got = Blank(80, 80), Want = Blank(80, 80);
    // No corners, with offsets 0 and size 20, so only the text is drawn. In the cases it sits 10
    // pixels from the centre for each alignment.
    RastCanvasPainter->PaintScreenTriMark1(&Got.Canvas(), 40, 40, 0, 0, 20, clRed, pmCopy, TCorners{}, 1, Text,
                                           Case.Align);
    Want.Canvas().Font().Color = clRed;
    Want.Canvas().TextOut(Case.X, Case.Y, Text);
    EXPECT_TRUE(SamePixels(Got, Want));
  }
}

TEST(RastCanvasPaint, AlignMarkCircleThroughTheView) {
  // Two canvas pixels per real unit: the real point (10, 12) with rW 9 (half 4, 8 pixels).
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView5(V, 2.0f, 100, 100, nullptr);
  const TPoint P = RastViewControler->RealToCanvasXY(V, 10, 12);
  const int32_t sw = RastViewControler->RealToCanvasSize(V, 4);
  ASSERT_EQ(sw, 8);
  TBitmap Got = Blank(100, 100), Want = Blank(100, 100);
  // Want is built from the circle of radius sw with a 2-pixel pen, a four-corner target with
  // offsets 10 and size 20, and the label at 2·sw to the right of and sw below P. With sw = 8, the
  // label starts 16 to the right and 8 below.
  RastCanvasPainter->PaintAlignMark(V, &Got.Canvas(), 10, 12, 9, 0, clBlue, pmCopy, u"A1");
  Settings(Want.Canvas(), clBlue, 2, bsClear);
  Want.Canvas().Ellipse(P.X - sw, P.Y - sw, P.X + sw, P.Y + sw);
  RastCanvasPainter->PaintScreenTriMark(&Want.Canvas(), P.X, P.Y, 10, 10, clBlue, pmCopy, 20, 1, u"", maRight);
  Want.Canvas().Font().Color = clBlue;
  Want.Canvas().TextOut(P.X + 2 * sw, P.Y + sw, u"A1");
  EXPECT_TRUE(SamePixels(Got, Want));
  EXPECT_EQ(Got.Canvas().Brush().Style, bsSolid);  // restored
}

TEST(RastCanvasPaint, AxisUnturnedAndTurned) {
  // Unturned: the cross's axes with a 2-pixel pen, heads of a quarter of the length, and letters.
  TBitmap Got = Blank(60, 60), Want = Blank(60, 60);
  // Length 32 at angle 0 from (10, 45). The X axis runs right to (42, 45) and the Y axis up to
  // (10, 13), where the letters X and Y are drawn.
  RastCanvasPainter->PaintScreenAxis(&Got.Canvas(), {10, 45}, u"", clBlack, pmCopy, 32, 0, 1);
  TCanvas& W = Want.Canvas();
  Settings(W, clBlack, 2, bsSolid);
  Seg(W, {10, 45}, {42, 45});
  Seg(W, {10, 45}, {10, 13});
  W.Pen().Width = 1;
  Tri(W, {42, 45}, {34, 41}, {34, 49});  // b = 8, e = 4
  Tri(W, {10, 13}, {6, 21}, {14, 21});
  W.TextOut(42, 45, u"X");
  W.TextOut(10, 13, u"Y");
  EXPECT_TRUE(SamePixels(Got, Want));

  // A quarter turn (counter-clockwise in y-up terms, applied to screen points) sends the X axis
  // down the screen and the Y axis to the right.
  TBitmap T = Blank(60, 60);
  RastCanvasPainter->PaintScreenAxis(&T.Canvas(), {20, 20}, u"", clBlack, pmCopy, 20, 90, 1);
  // (20, 30) lies on the turned X axis and (30, 20) on the turned Y axis. (10, 20) and (20, 10),
  // where nothing runs after the turn, stay white.
  EXPECT_EQ(T.Canvas().Pixels(20, 30), clBlack);
  EXPECT_EQ(T.Canvas().Pixels(30, 20), clBlack);
  EXPECT_EQ(T.Canvas().Pixels(10, 20), clWhite);
  EXPECT_EQ(T.Canvas().Pixels(20, 10), clWhite);
}

TEST(RastCanvasPaint, PictureOfEveryMark) {
  TBitmap B = Blank(240, 160);
  TCanvas* C = &B.Canvas();
  TRastView V;
  RastViewControler->InitialView(V);
  RastCanvasPainter->DrawFrame(C, 240, 160, clGray, 2);
  RastCanvasPainter->DrawEllipse(C, Rect(10, 10, 60, 40), clBlack, clYellow, true, 1);
  RastCanvasPainter->PaintAlignMark(V, C, 100, 30, 40, 20, clRed, pmCopy, u"Align");
  RastCanvasPainter->PaintCircleMark(C, 180, 30, 15, clBlue, pmCopy);
  RastCanvasPainter->PaintScreenMark(C, 220, 30, clGreen, pmCopy, 1);
  for (TCorner K : {cnUpperRight, cnUpperLeft, cnLowerLeft, cnLowerRight})
    RastCanvasPainter->PaintScreenCornerMark(C, 20 + 25 * int32_t(K), 80, 12, clPurple, pmCopy, K);
  RastCanvasPainter->PaintScreenTriMark(C, 150, 85, 8, 8, clNavy, pmCopy, 14, 1, u"T", maRightBottom);
  RastCanvasPainter->PaintScreenCrossMark(C, {20, 150}, u"cross", clMaroon, pmCopy, 40);
  RastCanvasPainter->PaintScreenAxis(C, {120, 140}, u"axis", clTeal, pmCopy, 40, 30, 1);
  RastCanvasPainter->DrawText(C, {190, 150}, clBlack, u"turned", 60.0f);
  SavePicture(B, "canvas-painter-marks");
  // Only checks that something was drawn. The saved picture is for looking at.
  EXPECT_FALSE(SamePixels(B, Blank(240, 160)));
}

}  // namespace
