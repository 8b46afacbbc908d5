// The raster painter's canvas drawing: the RGB grid, text and exclusive-or rectangles on a
// canvas, and down-sized copies of images.
#include "RastLib/RastPaint.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysMath.h"

#include <algorithm>

namespace {

// The nine cell colours of the RGB grid, by (row mod 3) * 3 + (column mod 3): dark blue, red and
// green in turn. Their high byte marks them opaque for callers that keep an alpha there; only the
// colour bits reach the brush.
constexpr uint32_t RGBGridColors[9] = {0xFF3D0000, 0xFF00003D, 0xFF003D00, 0xFF00003D, 0xFF003D00,
                                       0xFF3D0000, 0xFF003D00, 0xFF3D0000, 0xFF00003D};
constexpr uint32_t ColorBits = 0x00FFFFFF;

}  // namespace

bool TRastPainter::Paint_RGBGrid(TBitmap* aBmp, int32_t aGridPxlW, bool) {
  // A cell narrower than a pixel would never move on.
  if (!aBmp || aBmp->Empty() || aGridPxlW < 1) return false;
  TCanvas& C = aBmp->Canvas();
  C.Pen().Width = 1;
  C.Pen().Style = psSolid;
  C.Pen().Color = clBlack;
  C.Brush().Style = bsSolid;
  const int64_t W = aBmp->Width(), H = aBmp->Height(), G = aGridPxlW;
  for (int64_t y = 0, Row = 0; y < H - 1; y += G, ++Row)
    for (int64_t x = 0, Col = 0; x < W - 1; x += G, ++Col) {
      C.Brush().Color = TColor(RGBGridColors[(Row % 3) * 3 + Col % 3] & ColorBits);
      // Cells start inside the bitmap, so their far edges stay within 32 bits.
      C.Rectangle(int32_t(x), int32_t(y), int32_t(std::min<int64_t>(x + G, INT32_MAX)),
                  int32_t(std::min<int64_t>(y + G, INT32_MAX)));
    }
  return true;
}

void TRastPainter::CanvasDraw(TCanvas* toCanvas, const TBitmap* frBmp) {
  if (!toCanvas || !frBmp) return;
  toCanvas->Draw(0, 0, *frBmp);
}

void TRastPainter::Paint_Text(TCanvas* aCanvas, TPointF atXY, const String& sText, const TColor* pAtClr, bool) {
  if (!aCanvas) return;
  const TColor Saved = aCanvas->Brush().Color;
  if (pAtClr) aCanvas->Brush().Color = *pAtClr;
  try {
    const int32_t X = int32_t(Round(atXY.X)), Y = int32_t(Round(atXY.Y));
    // Text is opaque over a solid brush: its cell is filled with the brush colour first.
    if (!sText.empty() && aCanvas->Brush().Style == bsSolid) {
      const int64_t Right = int64_t(X) + aCanvas->TextWidth(sText), Bottom = int64_t(Y) + aCanvas->TextHeight(sText);
      aCanvas->FillRect(Rect(X, Y, int32_t(std::min<int64_t>(Right, INT32_MAX)),
                             int32_t(std::min<int64_t>(Bottom, INT32_MAX))));
    }
    aCanvas->TextOut(X, Y, sText);
  } catch (...) {
    aCanvas->Brush().Color = Saved;
    throw;
  }
  aCanvas->Brush().Color = Saved;
}

void TRastPainter::Paint_CanvasRect(TCanvas* aCanvas, const TRect& cnvMinMax, TColor aClr, const String& sText,
                                    float aThickness, uint8_t, bool blBeginEndScene) {
  if (!aCanvas) return;
  const TColor Inverse = TColor(uint32_t(aClr) ^ ColorBits);
  aCanvas->Pen().Width = int32_t(Round(aThickness));
  aCanvas->Pen().Mode = pmXor;
  aCanvas->Pen().Color = Inverse;
  aCanvas->Brush().Style = bsSolid;
  aCanvas->Brush().Color = Inverse;
  aCanvas->Rectangle(cnvMinMax);
  if (!sText.empty())
    Paint_Text(aCanvas, TPointF{float(cnvMinMax.Left), float(cnvMinMax.Top)}, sText, &aClr, blBeginEndScene);
}

bool TRastPainter::Get_DownSizedImage(TRastView& aDnSzImgView, TBitmap* dnSzBmp, TBitmap* imgBmp, int32_t dnSzBmpW,
                                      int32_t dnSzBmpH) {
  if (!dnSzBmp || !imgBmp) return false;
  if (dnSzBmpW > 0 && dnSzBmpH > 0 && (dnSzBmp->Width() != dnSzBmpW || dnSzBmp->Height() != dnSzBmpH))
    dnSzBmp->SetSize(dnSzBmpW, dnSzBmpH);
  if (dnSzBmp->Empty() || imgBmp->Empty()) return false;
  // The target as it is: sizes not given leave it its own.
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView1(V, 0, 0, imgBmp->Width() - 1, imgBmp->Height() - 1, 0, 0, dnSzBmp->Width() - 1,
                                  dnSzBmp->Height() - 1);
  PaintTBitmap(nullptr, V, dnSzBmp, imgBmp);
  aDnSzImgView = V;
  return !dnSzBmp->Empty();
}

bool TRastPainter::Get_DownSizedImageA(TRastView& aDnSzImgView, TBitmap* dnSzBmp, TBitmap* imgBmp,
                                       int32_t dnSzBmpW) {
  if (!imgBmp || imgBmp->Empty() || dnSzBmpW < 1) return false;
  // A very wide image still gets one row.
  const int64_t H = std::max<int64_t>(1, Round(double(imgBmp->Height()) / imgBmp->Width() * dnSzBmpW));
  return Get_DownSizedImage(aDnSzImgView, dnSzBmp, imgBmp, dnSzBmpW, int32_t(std::min<int64_t>(H, INT32_MAX)));
}
