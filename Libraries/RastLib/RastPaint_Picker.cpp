// The raster painter's colour-picker images: the hue-saturation wheel and the HSV and RGB
// gradients.
#include "RastLib/RastManage.h"
#include "RastLib/RastPaint.h"
#include "RastLib/RastPaint_Map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace rastpaint;

namespace {

// The bitmap filled with the background (its colour bits only: the high byte never reaches a
// pixel) and described for pixel writes; false unless it is 24- or 32-bit.
bool PickerStart(TRastPainter& P, TBitmap* aBmp, TColor BackgroundColor, TScan0Param& S) {
  if (!aBmp || aBmp->Empty()) return false;
  P.FillTBitmap(aBmp, TColor(uint32_t(BackgroundColor) & 0x00FFFFFFu), nullptr, nullptr);
  if (!RastManager->GetTBitmapScan0Param(aBmp, S)) return false;
  return S.spBytesPerPixel == 3 || S.spBytesPerPixel == 4;
}

// Writes one pixel as blue, green and red bytes; 32-bit pixels also get 255 in their fourth byte.
inline void PutBGR(uint8_t* D, int32_t Bpp, uint8_t R, uint8_t G, uint8_t B) {
  D[0] = B, D[1] = G, D[2] = R;
  if (Bpp == 4) D[3] = 255;
}

}  // namespace

bool TRastPainter::Paint_HueSaturationCircle(TBitmap* aBmp, uint8_t ValueLevel, TColor BackgroundColor,
                                             int32_t borderSize) {
  TScan0Param S;
  if (!PickerStart(*this, aBmp, BackgroundColor, S)) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height(), d = std::min(W, H);
  // The radius leaves borderSize pixels of margin; e.g. a 100 x 80 bitmap with border 5 gives d =
  // 80, R = 35 and centre c = 40.
  const int32_t R = d / 2 - borderSize;
  if (d <= 0 || R <= 0) return false;
  const int32_t c = R + borderSize;
  // The wheel lies in the d x d square at the bitmap's first memory rows; rows beyond it (a
  // bitmap higher than wide) are never addressed.
  const int64_t R2 = int64_t(R) * R;
  for (int32_t y = borderSize; y <= std::min(H, d) - 1 - borderSize; ++y) {
    // Canvas row y is painted into memory row d - 1 - y of the square, and dy is measured from
    // that memory row.
    const int32_t Mem = d - 1 - y;
    uint8_t* Row = S.spScan0 + ptrdiff_t(Mem) * S.spRowBytes;
    const int64_t dy = int64_t(Mem) - c;
    for (int32_t x = borderSize; x <= W - 1 - borderSize; ++x) {
      const int64_t dx = int64_t(x) - c;
      const int64_t D2 = dx * dx + dy * dy;
      // Points outside the radius keep the background; squared distances are compared so that no
      // square root is taken for them.
      if (D2 > R2) continue;
      // Saturation rises linearly from 0 at the centre to 255 at the rim: a point at half the
      // radius gives 127.5, rounded to 128.
      const uint8_t Sat = uint8_t(std::lround(255.0 * std::sqrt(double(D2)) / R));
      // atan2 in (-pi, pi] maps to 0..360 degrees, then shifts by 90: dx > 0, dy = 0 gives 180 +
      // 90 = 270.
      int32_t Hue = int32_t(std::lround((std::atan2(double(dy), double(dx)) / std::numbers::pi + 1) * 180)) + 90;
      // Only values past 360 wrap: dx < 0, dy = 0 gives 360 + 90 = 450, which becomes 90.
      if (Hue > 360) Hue -= 360;
      uint8_t r, g, b;
      RastManager->ColorHSV2RGB(uint16_t(Hue), Sat, ValueLevel, r, g, b);
      PutBGR(Row + ptrdiff_t(x) * S.spBytesPerPixel, S.spBytesPerPixel, r, g, b);
    }
  }
  return false;
}

bool TRastPainter::Paint_RGBGradient(TBitmap* aBmp, double ratioR, double ratioG, double ratioB,
                                     TColor BackgroundColor) {
  TScan0Param S;
  if (!PickerStart(*this, aBmp, BackgroundColor, S)) return false;
  const int32_t W = aBmp->Width(), H = aBmp->Height();
  // Keeps only the low byte of the rounded product, so channels wrap: x = 300 with ratio 1 gives
  // 300 & 0xFF = 44.
  const auto Low8 = [](double v) { return uint8_t(int64_t(std::llround(v)) & 0xFF); };
  for (int32_t y = 0; y < H; ++y) {
    // RowAt follows spDIBUpWard, so in a bottom-up buffer row y lands on memory row H - 1 - y.
    uint8_t* Row = RowAt(S.spScan0, S.spRowBytes, H, S.spDIBUpWard, y);
    for (int32_t x = 0; x < W; ++x)
      PutBGR(Row + ptrdiff_t(x) * S.spBytesPerPixel, S.spBytesPerPixel, Low8(x * ratioR), Low8(x * ratioG),
             Low8(x * ratioB));
  }
  return false;
}

bool TRastPainter::Paint_HSVGradient(TBitmap* aBmp, THSVMode aHSV, uint16_t aHue, uint8_t aSaturation, uint8_t aValue,
                                     TColor BackgroundColor) {
  TScan0Param S;
  if (!PickerStart(*this, aBmp, BackgroundColor, S)) return false;
  // At most 256 columns are painted, one per 8-bit step; columns beyond keep the background.
  const int32_t W = std::min(aBmp->Width(), 256), H = aBmp->Height();
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* Row = RowAt(S.spScan0, S.spRowBytes, H, S.spDIBUpWard, y);
    for (int32_t x = 0; x < W; ++x) {
      uint16_t h = aHue;
      uint8_t s = aSaturation, v = aValue;
      // Hue mode spreads columns 0..255 over 0..360 degrees: x = 128 gives 180.7, rounded to 181.
      if (aHSV == cHue) h = uint16_t(std::lround(360.0 * x / 255.0));
      else if (aHSV == cSaturation) s = uint8_t(x);
      else v = uint8_t(x);
      uint8_t r, g, b;
      RastManager->ColorHSV2RGB(h, s, v, r, g, b);
      PutBGR(Row + ptrdiff_t(x) * S.spBytesPerPixel, S.spBytesPerPixel, r, g, b);
    }
  }
  return false;
}
