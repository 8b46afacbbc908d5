#include "RastLib/RastPaint.h"

#include "RastLib/RastManage.h"
#include "RastLib/RastViewControl.h"
#include "RastPaintPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace painttest;

// The grid's three cell colours as the brush receives them: dark blue, red and green.
constexpr TColor GridBlue = 0x3D0000, GridRed = 0x00003D, GridGreen = 0x003D00;
const TLegend GridLegend = {{clBlack, '#'}, {GridBlue, 'b'}, {GridRed, 'r'}, {GridGreen, 'g'}};

TEST(RastPaintCanvas, RGBGridCellsExactly) {
  // Cells of 3 pixels from (0, 0) while their left and top edges lie before the last column and
  // row: x = 9 would be the next start, so the last column stays white.
  TBitmap B = Blank(10, 8);
  EXPECT_TRUE(RastPainter->Paint_RGBGrid(&B, 3, false));
  const TPicture Want = {
      "#########.",  //
      "#b##r##g#.",  //
      "#########.",  //
      "#########.",  //
      "#r##g##b#.",  //
      "#########.",  //
      "#########.",  //
      "#g##b##r#.",  //
  };
  EXPECT_EQ(Show(Picture(B, GridLegend)), Show(Want));

  TBitmap Big = Blank(200, 120);
  RastPainter->Paint_RGBGrid(&Big, 20, false);
  // Rows of cells repeat every three, columns too; the high byte never reaches a pixel.
  const struct {
    int32_t Col, Row;
    TColor Want;
  } Cells[] = {{0, 0, GridBlue}, {1, 0, GridRed},  {2, 0, GridGreen}, {3, 0, GridBlue}, {0, 1, GridRed},
               {1, 1, GridGreen}, {2, 1, GridBlue}, {0, 2, GridGreen}, {2, 2, GridRed}, {4, 5, GridBlue}};
  for (const auto& C : Cells)
    EXPECT_EQ(Big.Canvas().Pixels(C.Col * 20 + 10, C.Row * 20 + 10), C.Want) << C.Col << "," << C.Row;
  SavePicture(Big, "painter-rgb-grid");
}

TEST(RastPaintCanvas, RGBGridRefusesWhatItCannotDraw) {
  TBitmap B = Blank(6, 6), Empty;
  // A cell width below 1 would never leave the first cell.
  EXPECT_FALSE(RastPainter->Paint_RGBGrid(&B, 0, false));
  EXPECT_FALSE(RastPainter->Paint_RGBGrid(&B, -4, false));
  EXPECT_FALSE(RastPainter->Paint_RGBGrid(&Empty, 3, false));
  EXPECT_FALSE(RastPainter->Paint_RGBGrid(nullptr, 3, false));
  EXPECT_TRUE(SamePixels(B, Blank(6, 6)));
}

TEST(RastPaintCanvas, TextAtRoundedPositionOverTheGivenColour) {
  // (3.5, 4.5) rounds halves to even: (4, 4).
  TBitmap Got = Blank(50, 30), Want = Blank(50, 30);
  Got.Canvas().Brush() = {clYellow, bsSolid};
  const TColor Behind = clAqua;
  RastPainter->Paint_Text(&Got.Canvas(), TPointF{3.5f, 4.5f}, u"Tx", &Behind, false);
  EXPECT_EQ(Got.Canvas().Brush().Color, clYellow);  // the caller's brush is back
  TCanvas& W = Want.Canvas();
  W.Brush().Color = clAqua;
  W.FillRect(Rect(4, 4, 4 + W.TextWidth(u"Tx"), 4 + W.TextHeight(u"Tx")));
  W.TextOut(4, 4, u"Tx");
  EXPECT_TRUE(SamePixels(Got, Want));

  // The caller's brush comes back also when the text cannot be drawn.
  {
    TNoFontFile NoFont;
    EXPECT_THROW(RastPainter->Paint_Text(&Got.Canvas(), TPointF{1, 1}, u"x", &Behind, false),
                 EInvalidGraphicOperation);
  }
  EXPECT_EQ(Got.Canvas().Brush().Color, clYellow);

  // A hollow brush leaves what lies behind the text.
  TBitmap Clear = Blank(50, 30), ClearWant = Blank(50, 30);
  Clear.Canvas().Brush().Style = bsClear;
  RastPainter->Paint_Text(&Clear.Canvas(), TPointF{2, 2}, u"Tx", &Behind, false);
  ClearWant.Canvas().TextOut(2, 2, u"Tx");
  EXPECT_TRUE(SamePixels(Clear, ClearWant));
}

TEST(RastPaintCanvas, CanvasRectIsExclusiveOrAndUndoesItself) {
  TBitmap B = Blank(30, 20);
  B.Canvas().Brush().Color = clRed;
  B.Canvas().FillRect(Rect(0, 0, 15, 20));
  const TBitmap Before = B;
  // Pen and brush are clBlue xor $FFFFFF = clYellow, combined by exclusive-or.
  RastPainter->Paint_CanvasRect(&B.Canvas(), Rect(5, 5, 25, 15), clBlue, u"", 1.4f, 255, false);
  EXPECT_EQ(B.Canvas().Pen().Width, 1);
  EXPECT_EQ(B.Canvas().Pixels(10, 10), TColor(clRed ^ clYellow));
  EXPECT_EQ(B.Canvas().Pixels(20, 10), TColor(clWhite ^ clYellow));
  EXPECT_EQ(B.Canvas().Pixels(2, 2), clRed);
  RastPainter->Paint_CanvasRect(&B.Canvas(), Rect(5, 5, 25, 15), clBlue, u"", 1.4f, 255, false);
  EXPECT_TRUE(SamePixels(B, Before));

  // The caption is drawn at the top-left corner over aClr.
  TBitmap T = Blank(60, 40);
  RastPainter->Paint_CanvasRect(&T.Canvas(), Rect(10, 10, 50, 35), clBlue, u"R", 2, 255, false);
  EXPECT_EQ(T.Canvas().Pixels(11, 11), clBlue);
  SavePicture(T, "painter-canvas-rect");
}

TEST(RastPaintCanvas, CanvasDrawCopiesAtTheOrigin) {
  TBitmap From = Blank(4, 3, clRed), To = Blank(8, 8);
  RastPainter->CanvasDraw(&To.Canvas(), &From);
  EXPECT_EQ(To.Canvas().Pixels(3, 2), clRed);
  EXPECT_EQ(To.Canvas().Pixels(4, 2), clWhite);
  EXPECT_EQ(To.Canvas().Pixels(3, 3), clWhite);
  RastPainter->CanvasDraw(&To.Canvas(), nullptr);
}

// A 400 x 300 image of four quadrants in four colours.
TBitmap Quadrants() {
  TBitmap B = Blank(400, 300, clRed);
  TCanvas& C = B.Canvas();
  C.Brush().Color = clLime;
  C.FillRect(Rect(200, 0, 400, 150));
  C.Brush().Color = clBlue;
  C.FillRect(Rect(0, 150, 200, 300));
  C.Brush().Color = clYellow;
  C.FillRect(Rect(200, 150, 400, 300));
  return B;
}

TEST(RastPaintCanvas, DownSizedImagesKeepTheirPicture) {
  TBitmap Img = Quadrants(), Small;
  TRastView V{};
  ASSERT_TRUE(RastPainter->Get_DownSizedImageA(V, &Small, &Img, 100));
  EXPECT_EQ(Small.Width(), 100);
  EXPECT_EQ(Small.Height(), 75);
  EXPECT_EQ(Small.PixelFormat(), pf24bit);
  const struct {
    int32_t X, Y;
    TColor Want;
  } Points[] = {{10, 10, clRed}, {90, 10, clLime}, {10, 65, clBlue}, {90, 65, clYellow}, {0, 0, clRed},
                {99, 74, clYellow}};
  for (const auto& P : Points) EXPECT_EQ(Small.Canvas().Pixels(P.X, P.Y), P.Want) << P.X << "," << P.Y;
  // The view returned maps the image onto the target.
  EXPECT_EQ(RastViewControler->RealToCanvasXY(V, 399, 299), (TPoint{99, 74}));
  SavePicture(Small, "painter-down-sized");

  // Sizes given: the target takes them; sizes not given: it keeps its own.
  TBitmap Target(10, 10, pf24bit);
  EXPECT_TRUE(RastPainter->Get_DownSizedImage(V, &Target, &Img, 40, 30));
  EXPECT_EQ(Target.Width(), 40);
  EXPECT_EQ(Target.Height(), 30);
  EXPECT_TRUE(RastPainter->Get_DownSizedImage(V, &Target, &Img, 0, 0));
  EXPECT_EQ(Target.Width(), 40);
  EXPECT_EQ(Target.Canvas().Pixels(39, 0), clLime);

  // A very wide image still gets a row.
  TBitmap Wide = Blank(1000, 2, clBlue), Strip;
  ASSERT_TRUE(RastPainter->Get_DownSizedImageA(V, &Strip, &Wide, 50));
  EXPECT_EQ(Strip.Height(), 1);
  EXPECT_EQ(Strip.Canvas().Pixels(25, 0), clBlue);
}

TEST(RastPaintCanvas, DownSizingRefusesEmptyImagesAndWidths) {
  TBitmap Img = Blank(8, 6), Empty, Target;
  TRastView V{};
  EXPECT_FALSE(RastPainter->Get_DownSizedImageA(V, &Target, &Empty, 10));
  EXPECT_FALSE(RastPainter->Get_DownSizedImageA(V, &Target, &Img, 0));
  EXPECT_FALSE(RastPainter->Get_DownSizedImage(V, &Target, &Img, 0, 5));  // an empty target stays empty
  EXPECT_FALSE(RastPainter->Get_DownSizedImage(V, &Target, &Empty, 4, 4));
  EXPECT_FALSE(RastPainter->Get_DownSizedImage(V, nullptr, &Img, 4, 4));
}

// The pickers' colours where hue, saturation and value are known.
TEST(RastPaintCanvas, PickerColoursAtKnownPoints) {
  TBitmap Wheel(101, 101, pf24bit);
  RastPainter->Paint_HueSaturationCircle(&Wheel, 255, clBlack, 0);
  const auto Hsv = [](uint16_t H, uint8_t S, uint8_t V) {
    uint8_t r, g, b;
    RastManager->ColorHSV2RGB(H, S, V, r, g, b);
    return RGBToColor(r, g, b);
  };
  const struct {
    int32_t X, Y;
    TColor Want;
  } WheelPoints[] = {
      {50, 50, clWhite},          // the centre: saturation 0
      {50, 0, clRed},             // top: hue 360
      {50, 100, clAqua},          // bottom: hue 180
      {100, 50, Hsv(270, 255, 255)},  // right rim
      {0, 50, Hsv(90, 255, 255)},     // left rim
      {75, 50, Hsv(270, 128, 255)},   // half way out: saturation Round(127.5) = 128
      {0, 0, clBlack},            // outside the circle: background
  };
  for (const auto& P : WheelPoints) EXPECT_EQ(Wheel.Canvas().Pixels(P.X, P.Y), P.Want) << P.X << "," << P.Y;
  SavePicture(Wheel, "painter-hue-saturation-wheel");

  TBitmap Grad(300, 4, pf32bit);
  RastPainter->Paint_HSVGradient(&Grad, cHue, 0, 255, 255, clGray);
  const struct {
    int32_t X;
    TColor Want;
  } HuePoints[] = {{0, clRed}, {85, clLime}, {170, clBlue}, {255, clRed}, {256, clGray}, {299, clGray}};
  for (const auto& P : HuePoints) EXPECT_EQ(Grad.Canvas().Pixels(P.X, 2), P.Want) << P.X;
  SavePicture(Grad, "painter-hue-gradient");
}

}  // namespace
