/*
 * Holds the process-wide raster manager and gray palette and the library's progress reporting, and
 * implements the manager's pixel, colour and buffer services. Row-pointer arrays are vectors whose
 * entry k points at image row k from the top, flipped from bottom-up memory when the image says
 * so. The fetch methods read through such arrays with coordinates clamped into the image, and
 * refuse arrays shorter than the image height. ReportRastProgress keeps the last title, message
 * and percent in globals and passes them to the installed callback, which the allocation and flip
 * routines call. StartRastManage must run before RastManager is used, and StopRastManage frees it.
 */
#include "RastLib/RastManage.h"

#include "Platform/CodePage.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysMath.h"
#include "UtilityLib/MsgVocabulary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

// Made by StartRastManage and freed by StopRastManage, which leaves it null again.
TRastManager* RastManager = nullptr;
// A 256-entry gray palette that StartRastManage fills, with entry i having all three colours equal
// to i.
TMaxLogPalette RastGrayPalette{};

// When this callback is empty, ReportRastProgress returns at once, and the stored title, message
// and percent keep their last values.
TRastProgressProc RastProgressProc;
// The last non-empty title and message, held as system code page bytes, so a report with empty
// text shows these again.
AnsiString RastProgressTitle;
AnsiString RastProgressMsg;
uint8_t RastProgressPercent = 0;

// Calling either base entry point ends in AbstractError; a manager class must override them.
void TAbstractRastManager::RastManagerProc(int32_t) { AbstractError(); }
LongBool TAbstractRastManager::RastManagerFunc(int32_t) { AbstractError(); }

// The base Init runs first, then the unit file name is set.
void TRastManager::Init() {
  TAbstractRastManager::Init();
  SetUnitFileName(u"RastManage");
}

// ---- progress ---------------------------------------------------------------------------------

namespace {

// Indices of the progress words in the message vocabulary.
constexpr size_t VerbAllocate = 44, VerbFlip = 51, VerbFinish = 70;
constexpr size_t NounImage = 2;

// An index past the end of the vocabulary gives an empty word, so a short vocabulary only blanks
// part of a message.
String Word(const std::vector<String>& Table, size_t Index) { return Index < Table.size() ? Table[Index] : String(); }

// Text that the system ANSI code page cannot hold is sent as UTF-8 bytes instead.
AnsiString ToSystemBytes(const String& Text) {
  AnsiString Bytes;
  if (!TextToCodePage(Text, SystemAnsiCodePage(), Bytes)) Bytes = ToUtf8(Text);
  return Bytes;
}

// Bytes in binary megabytes, e.g. 3145728 gives 3.0.
double MiB(int64_t Bytes) { return double(Bytes) / 1048576.0; }

}  // namespace

// A total below 1 reports 0 and cur == tot reports 100. Any other value is the rounded percentage
// clamped to 1..100, so work that has begun never shows 0 and overshoot shows 100. For example, 1
// of 1000 is 0.1, which rounds to 0 and is raised to 1, and 999 of 1000 rounds to 100.
void ReportRastProgress(const String& aTitle, const String& aMsg, int64_t cur, int64_t tot) {
  if (!RastProgressProc) return;
  uint8_t Percent;
  if (tot < 1) Percent = 0;
  else if (cur == tot) Percent = 100;
  else Percent = uint8_t(std::clamp<int64_t>(Round(static_cast<long double>(cur) / tot * 100), 1, 100));
  // An empty title or message keeps the previous one rather than clearing it.
  if (!aTitle.empty()) RastProgressTitle = ToSystemBytes(aTitle);
  if (!aMsg.empty()) RastProgressMsg = ToSystemBytes(aMsg);
  RastProgressPercent = Percent;
  RastProgressProc(RastProgressTitle, RastProgressMsg, Percent);
}

// ---- shared checks ----------------------------------------------------------------------------

namespace {

// A null bitmap or one with no rows or columns counts as empty for every check here.
bool HasPixels(const TBitmap* aBmp) { return aBmp && aBmp->Width() >= 1 && aBmp->Height() >= 1; }

// Entry k of the array points at row k from the top.
template <class PRow>
LongBool BuildRows(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard,
                   std::vector<PRow>& aScanLines) {
  // A height of zero or less succeeds and changes nothing. The vector is only ever grown, so
  // RowsReady still accepts a longer array left from an earlier, taller image.
  if (ImgHeight <= 0) return true;
  if (!ImgScan0) return false;
  if (aScanLines.size() < size_t(ImgHeight)) aScanLines.resize(size_t(ImgHeight));
  const bool Up = bool(ImgDIBUpWard);
  for (int32_t k = 0; k < ImgHeight; ++k) {
    uint8_t* Row = ImgScan0 + int64_t(k) * ImgRowBytes;
    // Bottom-up memory is read in reverse: with height 3, memory row 0 becomes entry 2 and memory
    // row 2 becomes entry 0.
    aScanLines[size_t(Up ? ImgHeight - 1 - k : k)] = reinterpret_cast<PRow>(Row);
  }
  return true;
}

// The array is cleared first, so any failure leaves it empty. The bitmap must have exactly Format,
// its bits are taken as bottom-up rows, and the stride comes from BitmapStride.
template <class PRow>
LongBool BuildBitmapRows(TBitmap* aBmp, TPixelFormat Format, std::vector<PRow>& aScanLines) {
  aScanLines.clear();
  if (!HasPixels(aBmp) || aBmp->PixelFormat() != Format) return false;
  return BuildRows(aBmp->Bits(), int32_t(BitmapStride(aBmp->Width(), aBmp->BitsPerPixel())), aBmp->Height(),
                   LongBool(true), aScanLines);
}

// The out pointer is null on every failure. For bottom-up images the row is mirrored, e.g. height
// 10 and scanY 0 give memory row 9.
template <class PRow>
LongBool OneRow(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight, LongBool ImgDIBUpWard, int32_t scanY,
                PRow& pScanLine) {
  pScanLine = nullptr;
  if (!ImgScan0 || scanY < 0 || scanY >= ImgHeight) return false;
  const int64_t k = ImgDIBUpWard ? int64_t(ImgHeight) - scanY - 1 : scanY;
  pScanLine = reinterpret_cast<PRow>(ImgScan0 + k * ImgRowBytes);
  return true;
}

// The precondition of every fetch method: a non-empty image and an entry for each row.
template <class PRow>
bool RowsReady(const std::vector<PRow>& Rows, int32_t Width, int32_t Height) {
  return Width >= 1 && Height >= 1 && Rows.size() >= size_t(Height);
}

// Clamps v into 0..Hi; callers pass Hi = size - 1, which RowsReady makes at least 0.
int32_t ClampTo(int32_t v, int32_t Hi) { return v < 0 ? 0 : (v > Hi ? Hi : v); }

}  // namespace

// ---- row-pointer arrays -----------------------------------------------------------------------

LongBool TRastManager::CreateBGR24Scanlines(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight,
                                            LongBool ImgDIBUpWard, TPConstBGR24sArray& aScanLines) const {
  // The three raw-buffer builders differ only in the row pointer type stored in the array.
  return BuildRows(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, aScanLines);
}

LongBool TRastManager::CreateBGR32Scanlines(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight,
                                            LongBool ImgDIBUpWard, TPConstBGR32sArray& aScanLines) const {
  return BuildRows(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, aScanLines);
}

LongBool TRastManager::CreateRGB8Scanlines(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight,
                                           LongBool ImgDIBUpWard, TPConstRGB8sArray& aScanLines) const {
  return BuildRows(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, aScanLines);
}

LongBool TRastManager::CreateBGR24Scanlines_TBitmap(TBitmap* aBmp, TPConstBGR24sArray& aScanLines) const {
  return BuildBitmapRows(aBmp, pf24bit, aScanLines);
}

LongBool TRastManager::CreateBGR32Scanlines_TBitmap(TBitmap* aBmp, TPConstBGR32sArray& aScanLines) const {
  return BuildBitmapRows(aBmp, pf32bit, aScanLines);
}

LongBool TRastManager::CreateRGB8Scanlines_TBitmap(TBitmap* aBmp, TPConstRGB8sArray& aScanLines) const {
  return BuildBitmapRows(aBmp, pf8bit, aScanLines);
}

// Only the pointer array is emptied; the pixels stay with their image.
void TRastManager::FreeBGR24Scanlines(TPConstBGR24sArray& aScanLines) const { aScanLines.clear(); }
void TRastManager::FreeBGR32Scanlines(TPConstBGR32sArray& aScanLines) const { aScanLines.clear(); }
void TRastManager::FreeRGB8Scanlines(TPConstRGB8sArray& aScanLines) const { aScanLines.clear(); }

LongBool TRastManager::GetOneScanLine_RGB8(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight,
                                           LongBool ImgDIBUpWard, int32_t scanY, PConstRGB8s& pScanLine) const {
  return OneRow(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, scanY, pScanLine);
}

LongBool TRastManager::GetOneScanLine_TBGR24(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight,
                                             LongBool ImgDIBUpWard, int32_t scanY, PConstBGR24s& pScanLine) const {
  return OneRow(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, scanY, pScanLine);
}

LongBool TRastManager::GetOneScanLine_TBGR32(uint8_t* ImgScan0, int32_t ImgRowBytes, int32_t ImgHeight,
                                             LongBool ImgDIBUpWard, int32_t scanY, PConstBGR32s& pScanLine) const {
  return OneRow(ImgScan0, ImgRowBytes, ImgHeight, ImgDIBUpWard, scanY, pScanLine);
}

// Unlike the raw-buffer getters, this reads the row through the bitmap's own ScanLine and accepts
// 8, 24 and 32-bit formats only.
LongBool TRastManager::GetOneScanLine_TBitmap(TBitmap* aBmp, int32_t scanY, uint8_t*& pScanLine) const {
  pScanLine = nullptr;
  if (!HasPixels(aBmp)) return false;
  const TPixelFormat F = aBmp->PixelFormat();
  if (F != pf8bit && F != pf24bit && F != pf32bit) return false;
  if (scanY < 0 || scanY >= aBmp->Height()) return false;
  pScanLine = aBmp->ScanLine(scanY);
  return true;
}

// Outputs are reset first, so a failure leaves null and zeros. A 1-bit bitmap is accepted here,
// and every accepted bitmap is reported as bottom-up, matching BuildBitmapRows.
LongBool TRastManager::GetTBitmapScan0Data(TBitmap* aBmp, uint8_t*& ImgScan0, int32_t& ImgRowBytes,
                                           int32_t& aBitsPerPixel, LongBool& ImgDIBUpWard) const {
  ImgScan0 = nullptr, ImgRowBytes = 0, aBitsPerPixel = 0, ImgDIBUpWard = false;
  if (!HasPixels(aBmp)) return false;
  switch (aBmp->PixelFormat()) {
    case pf1bit: aBitsPerPixel = 1; break;
    case pf8bit: aBitsPerPixel = 8; break;
    case pf24bit: aBitsPerPixel = 24; break;
    case pf32bit: aBitsPerPixel = 32; break;
    default: return false;
  }
  ImgScan0 = aBmp->Bits();
  ImgRowBytes = int32_t(BitmapStride(aBmp->Width(), aBitsPerPixel));
  ImgDIBUpWard = true;
  return true;
}

// spBmp and the pixel format are filled in even when the call fails. Bytes per pixel is bits
// divided by 8, so a 1-bit bitmap gets 0.
LongBool TRastManager::GetTBitmapScan0Param(TBitmap* aBmp, TScan0Param& aScan0Param) const {
  aScan0Param = TScan0Param{};
  aScan0Param.spBmp = aBmp;
  if (aBmp) aScan0Param.spPxlFormat = aBmp->PixelFormat();
  const LongBool Ok = GetTBitmapScan0Data(aBmp, aScan0Param.spScan0, aScan0Param.spRowBytes,
                                          aScan0Param.spBitsPerPixel, aScan0Param.spDIBUpWard);
  aScan0Param.spBytesPerPixel = aScan0Param.spBitsPerPixel / 8;
  return Ok;
}

// ---- pixel fetch ------------------------------------------------------------------------------

TBGR24 TRastManager::GetRGB_Normal(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                   int32_t x, int32_t y) const {
  // Coordinates outside the image read the nearest edge pixel, e.g. x = -5 reads column 0 and x =
  // Width + 3 reads column Width - 1. An array that is not ready yields a zero pixel.
  if (!RowsReady(aScanLines, ImageWidth, ImageHeight)) return {};
  return aScanLines[size_t(ClampTo(y, ImageHeight - 1))][ClampTo(x, ImageWidth - 1)];
}

TBGR32 TRastManager::GetRGB_Normal32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                     int32_t x, int32_t y) const {
  if (!RowsReady(aScanLines, ImageWidth, ImageHeight)) return {};
  return aScanLines[size_t(ClampTo(y, ImageHeight - 1))][ClampTo(x, ImageWidth - 1)];
}

uint8_t TRastManager::GetColorIndex(const TPConstRGB8sArray& aScanLines, int32_t ImageWidth, int32_t ImageHeight,
                                    int32_t x, int32_t y) const {
  if (!RowsReady(aScanLines, ImageWidth, ImageHeight)) return 0;
  return aScanLines[size_t(ClampTo(y, ImageHeight - 1))][ClampTo(x, ImageWidth - 1)];
}

namespace {

// The bilinear blend of four channel values at fractional offsets (fx, fy), in 32-bit floats.
uint8_t Blend(uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11, float fx, float fy) {
  const float v = (1 - fx) * (1 - fy) * c00 + fx * (1 - fy) * c10 + (1 - fx) * fy * c01 + fx * fy * c11;
  return uint8_t(std::clamp<int64_t>(Round(v), 0, 255));
}

// The four pixels of the 2 x 2 block at (x, y), each corner clamped into the image.
template <class TPixel, class PRow>
void Block(const std::vector<PRow>& Rows, int32_t W, int32_t H, int32_t x, int32_t y, TPixel (&P)[4]) {
  const int32_t x0 = ClampTo(x, W - 1), y0 = ClampTo(y, H - 1);
  // Adding 1 to INT32_MAX would overflow, so that coordinate is kept as it is. At the last column
  // or row, the neighbour clamps onto the same pixel.
  const int32_t x1 = ClampTo(x >= INT32_MAX ? x : x + 1, W - 1), y1 = ClampTo(y >= INT32_MAX ? y : y + 1, H - 1);
  P[0] = Rows[size_t(y0)][x0], P[1] = Rows[size_t(y0)][x1], P[2] = Rows[size_t(y1)][x0], P[3] = Rows[size_t(y1)][x1];
}

}  // namespace

TBGR24 TRastManager::GetRGB_Interpolation(const TPConstBGR24sArray& aScanLines, int32_t ImageWidth,
                                          int32_t ImageHeight, int32_t x, int32_t y) const {
  if (!RowsReady(aScanLines, ImageWidth, ImageHeight)) return {};
  TBGR24 P[4];
  Block(aScanLines, ImageWidth, ImageHeight, x, y, P);
  // With both offsets 0, only the corner at (x, y) has a nonzero weight, so each channel is that
  // pixel's value.
  const float fx = 0, fy = 0;  // whole-pixel positions
  return {Blend(P[0].B, P[1].B, P[2].B, P[3].B, fx, fy), Blend(P[0].G, P[1].G, P[2].G, P[3].G, fx, fy),
          Blend(P[0].R, P[1].R, P[2].R, P[3].R, fx, fy)};
}

TBGR32 TRastManager::GetRGB_Interpolation32(const TPConstBGR32sArray& aScanLines, int32_t ImageWidth,
                                            int32_t ImageHeight, int32_t x, int32_t y) const {
  if (!RowsReady(aScanLines, ImageWidth, ImageHeight)) return {};
  TBGR32 P[4];
  Block(aScanLines, ImageWidth, ImageHeight, x, y, P);
  // Same zero offsets as the 24-bit version; the reserved byte of the result is 0.
  const float fx = 0, fy = 0;
  return {Blend(P[0].rgbBlue, P[1].rgbBlue, P[2].rgbBlue, P[3].rgbBlue, fx, fy),
          Blend(P[0].rgbGreen, P[1].rgbGreen, P[2].rgbGreen, P[3].rgbGreen, fx, fy),
          Blend(P[0].rgbRed, P[1].rgbRed, P[2].rgbRed, P[3].rgbRed, fx, fy), 0};
}

// ---- colour models ----------------------------------------------------------------------------

void TRastManager::Regular_HSV(uint16_t& h, uint8_t, uint8_t) const {
  // Hue is held to 0..359; saturation and value are not touched.
  if (h >= 360) h = 359;
}

// A zero saturation gives gray. Otherwise the hue picks a 60-degree sector, and p, q and t scale V
// by S/255, with 15300 = 60 * 255. Every division truncates. For example, H 90, S 255, V 200 gives
// sector 1 and f 30, so q = 200 - 30*200*255/15300 = 100 and p = 0, giving R 100, G 200, B 0. A
// hue from 361 to 419 falls in sector 6 and gives black.
void TRastManager::ColorHSV2RGB(uint16_t H, uint8_t S, uint8_t V, uint8_t& R, uint8_t& G, uint8_t& B) const {
  if (S == 0) {
    R = G = B = V;
    return;
  }
  const int32_t h = H == 360 ? 0 : H;
  const int32_t Sector = h / 60, f = h % 60, v = V, s = S;
  const auto p = uint8_t(v - v * s / 255);
  const auto q = uint8_t(v - (f * v * s) / 15300);
  const auto t = uint8_t(v - (v * s * (60 - f)) / 15300);
  const auto vv = uint8_t(v);
  switch (Sector) {
    case 0: R = vv, G = t, B = p; break;
    case 1: R = q, G = vv, B = p; break;
    case 2: R = p, G = vv, B = t; break;
    case 3: R = p, G = q, B = vv; break;
    case 4: R = t, G = p, B = vv; break;
    case 5: R = vv, G = p, B = q; break;
    default: R = G = B = 0; break;
  }
}

// All three outputs lie in 0..1, with H as a fraction of the circle. A gray input gives H = S = 0.
// Saturation divides by Mx + Mn or by 2 - Mx - Mn, depending on which half L is in.
void TRastManager::ColorRGBtoHSL(uint8_t R, uint8_t G, uint8_t B, double& H, double& S, double& L) const {
  const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
  const double Mx = std::max({r, g, b}), Mn = std::min({r, g, b});
  L = (Mx + Mn) / 2;
  if (Mx == Mn) {
    H = S = 0;
    return;
  }
  const double Delta = Mx - Mn;
  S = L < 0.5 ? Delta / (Mx + Mn) : Delta / (2 - Mx - Mn);
  double h;
  // When two channels tie for the maximum, red is checked first, then green.
  if (Mx == r) h = (g - b) / Delta;
  else if (Mx == g) h = (b - r) / Delta + 2;
  else h = (r - g) / Delta + 4;
  h /= 6;
  // A negative hue wraps onto the circle. For example, R 255, G 0, B 128 gives (0 - 0.502) / 6 =
  // -0.084, which becomes 0.916.
  if (h < 0) h += 1;
  H = h;
}

namespace {

// t is wrapped once into 0..1. The channel rises from p to q over the first sixth, stays at q up
// to one half, falls back to p by two thirds, and stays at p after that.
double HueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// Values of 0 or less, and NaN, give 0, values of 1 or more give 255, and the rest are rounded.
uint8_t UnitToByte(double v) {
  const long double x = static_cast<long double>(v) * 255;
  if (!(x > 0)) return 0;  // also NaN
  if (x >= 255) return 255;
  return uint8_t(Round(x));
}

}  // namespace

// Red and blue read the hue shifted by +1/3 and -1/3. For example, H 0, S 1, L 0.5 gives q = 1 and
// p = 0, so red is 255 and green and blue are 0.
void TRastManager::ColorHSLtoRGB(double H, double S, double L, uint8_t& R, uint8_t& G, uint8_t& B) const {
  if (S == 0) {
    R = G = B = UnitToByte(L);
    return;
  }
  const double q = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  const double p = 2 * L - q;
  R = UnitToByte(HueToChannel(p, q, H + 1.0 / 3));
  G = UnitToByte(HueToChannel(p, q, H));
  B = UnitToByte(HueToChannel(p, q, H - 1.0 / 3));
}

// Hue is scaled by HSLRange - 1 while S and L are scaled by HSLRange, so with 240 the hue runs
// 0..239 and S and L run 0..240.
void TRastManager::ColorRGBtoHSLRange(uint8_t R, uint8_t G, uint8_t B, int32_t& H, int32_t& S, int32_t& L,
                                      int32_t HSLRange) const {
  double h, s, l;
  ColorRGBtoHSL(R, G, B, h, s, l);
  H = int32_t(Round(static_cast<long double>(HSLRange - 1) * h));
  S = int32_t(Round(static_cast<long double>(HSLRange) * s));
  L = int32_t(Round(static_cast<long double>(HSLRange) * l));
}

// The inverse of ColorRGBtoHSLRange, with the same scales. It returns false without touching R, G
// and B.
bool TRastManager::ColorHSLRangeToRGB(int32_t H, int32_t S, int32_t L, uint8_t& R, uint8_t& G, uint8_t& B,
                                      int32_t HSLRange) const {
  if (HSLRange < 2) return false;  // no hue scale: HSLRange - 1 would divide by zero or flip signs
  ColorHSLtoRGB(double(H) / (HSLRange - 1), double(S) / HSLRange, double(L) / HSLRange, R, G, B);
  return true;
}

// K takes the smallest complement, and C, M and Y keep what is left above it, so at least one of
// them is 0. For example, (100, 100, 100) gives K 155 and C = M = Y = 0.
void TRastManager::ColorRGB2CMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y,
                                 uint8_t& k) const {
  const uint8_t cc = 255 - r, mm = 255 - g, yy = 255 - b;
  k = std::min({cc, mm, yy});
  c = cc - k, m = mm - k, y = yy - k;
}

void TRastManager::ColorCMYK2RGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g,
                                 uint8_t& b) const {
  // v + k is computed in int, so it cannot wrap; a sum of 255 or more gives 0, e.g. c 100 with k
  // 200.
  auto Channel = [k](uint8_t v) { return uint8_t(v + k >= 255 ? 0 : 255 - v - k); };
  r = Channel(c), g = Channel(m), b = Channel(y);
}

// Moves the part common to C, M and Y into K, capped so K does not pass 255. For example, C = M =
// Y = 100 with K 200 gives a = 55, then C 45 and K 255.
void TRastManager::ColorCMYKCorrect(uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) const {
  int32_t a = std::min({c, m, y});
  if (a + k >= 256) a = 255 - k;
  c = uint8_t(c - a), m = uint8_t(m - a), y = uint8_t(y - a), k = uint8_t(k + a);
}

// The 216 ids use six levels per channel in steps of 51, with id = b*36 + g*6 + r. An id above 215
// is read as 215, which is white.
void TRastManager::ColoreWebColorIdToRGB(uint8_t aID, uint8_t& r, uint8_t& g, uint8_t& b) const {
  const int32_t Id = aID > 215 ? 215 : aID;
  b = uint8_t((Id / 36) * 51);
  g = uint8_t(((Id % 36) / 6) * 51);
  r = uint8_t((Id % 6) * 51);
}

// Each channel is truncated to its level, so 50 maps to level 0. Only multiples of 51 go through
// the round trip unchanged.
void TRastManager::ColorRGBtoWebColorId(uint8_t R, uint8_t G, uint8_t B, uint8_t& aId) const {
  aId = uint8_t((B / 51) * 36 + (G / 51) * 6 + R / 51);
}

void TRastManager::ColorRGb_WebSafeRGB(uint8_t& r, uint8_t& g, uint8_t& b) const {
  // v / 48 gives a level from 0 to 5, and 3 * 0x11 = 51 scales it back, so 100 becomes 102 and
  // 240..255 become 255.
  auto Safe = [](uint8_t v) { return uint8_t((v / 48) * 3 * 0x11); };
  r = Safe(r), g = Safe(g), b = Safe(b);
}

namespace {
// The sum is formed in 64 bits, so neither a large delta nor a negated INT32_MIN can overflow
// before the clamp to 0..255.
uint8_t AddClamped(uint8_t c, int64_t d) { return uint8_t(std::clamp<int64_t>(int64_t(c) + d, 0, 255)); }
}  // namespace

void TRastManager::ColorBrighten(uint8_t aR, uint8_t aG, uint8_t aB, int32_t incValue, uint8_t& nR, uint8_t& nG,
                                 uint8_t& nB) const {
  nR = AddClamped(aR, incValue), nG = AddClamped(aG, incValue), nB = AddClamped(aB, incValue);
}

void TRastManager::ColorDarken(uint8_t aR, uint8_t aG, uint8_t aB, int32_t decValue, uint8_t& nR, uint8_t& nG,
                               uint8_t& nB) const {
  nR = AddClamped(aR, -int64_t(decValue)), nG = AddClamped(aG, -int64_t(decValue)),
  nB = AddClamped(aB, -int64_t(decValue));
}

// The TColor is split into channels, brightened, then packed again with RGBToColor.
void TRastManager::ColorBirghten_TColor(TColor aColor, int32_t incValue, TColor& nColor) const {
  uint8_t r, g, b;
  ColorBrighten(ColorRed(aColor), ColorGreen(aColor), ColorBlue(aColor), incValue, r, g, b);
  nColor = RGBToColor(r, g, b);
}

void TRastManager::ColorDarken_TColor(TColor aColor, int32_t decValue, TColor& nColor) const {
  uint8_t r, g, b;
  ColorDarken(ColorRed(aColor), ColorGreen(aColor), ColorBlue(aColor), decValue, r, g, b);
  nColor = RGBToColor(r, g, b);
}

// Complements the low 24 bits and clears the top byte, e.g. 0x00FF8000 becomes 0x00007FFF.
void TRastManager::ColorInvert(TColor aColor, TColor& nColor) const { nColor = (~aColor) & 0xFFFFFF; }

// Reverses the bit order, e.g. 0x01 becomes 0x80 and 0x06 becomes 0x60.
void TRastManager::Swap_BitValue(uint8_t& byteValue) const {
  uint8_t v = byteValue, r = 0;
  for (int i = 0; i < 8; ++i, v >>= 1) r = uint8_t((r << 1) | (v & 1));
  byteValue = r;
}

// ---- raw images and row buffers ---------------------------------------------------------------

namespace {

// A buffer of Bytes bytes, or null when the system has no memory for it.
uint8_t* NewBytes(int64_t Bytes) {
  // The nothrow new gives null instead of throwing, and each caller tests for that.
  return new (std::nothrow) uint8_t[size_t(Bytes)];
}

}  // namespace

// Any earlier buffer of dib is freed first, and dib is reset before its size is checked. A size
// below 1 in either direction fails.
bool TRastManager::CreateDIB(TImageRaw& dib, int32_t w, int32_t h, TImageType tp) const {
  FreeDIB(dib);
  dib = TImageRaw{};
  if (w < 1 || h < 1) return false;
  dib.ImgTp = itRGB24;
  dib.ImgW = w, dib.ImgH = h;
  if (tp != itRGB24) return true;  // a 32-bit raw image gets its buffer from the bitmap it is made of
  // DataByte holds 32 bits; the stride is asked against the limit before the product is formed.
  const int64_t Limit = std::min<int64_t>(MaxRasterBufferBytes, UINT32_MAX);
  const int64_t Stride = ImageRawStride(itRGB24, w);
  // Comparing Stride with Limit / h keeps Stride * h from overflowing; a row too wide becomes
  // Limit + 1, which the next line refuses.
  const int64_t Bytes = Stride <= Limit / h ? Stride * h : Limit + 1;
  uint8_t* Data = Bytes <= Limit ? NewBytes(Bytes) : nullptr;
  if (!Data) {
    dib = TImageRaw{};
    return false;
  }
  // A new image starts zeroed.
  std::memset(Data, 0, size_t(Bytes));
  dib.pData = Data;
  dib.DataByte = uint32_t(Bytes);
  return true;
}

// Images of other types are left untouched.
void TRastManager::FreeDIB(TImageRaw& dib) const {
  if (dib.ImgTp != itRGB24 && dib.ImgTp != itRGBA32) return;
  delete[] dib.pData;
  dib.pData = nullptr;
}

// The product is formed in 64 bits and checked against the buffer limit; pDIB stays null on any
// failure.
bool TRastManager::NewDIB(uint8_t*& pDIB, int32_t strideBytes, int32_t aHeight) const {
  pDIB = nullptr;
  if (strideBytes < 1 || aHeight < 1) return false;
  const int64_t Bytes = int64_t(strideBytes) * aHeight;
  if (Bytes > MaxRasterBufferBytes) return false;
  pDIB = NewBytes(Bytes);
  return pDIB != nullptr;
}

void TRastManager::FreeDIB(uint8_t*& pDIB, int32_t, int32_t) const {
  delete[] pDIB;
  pDIB = nullptr;
}

namespace {

// Bytes of a row of Width pixels, or 0 when the format gives no whole byte.
int64_t RowBytes(int64_t Width, int32_t BitsPerPixel, bool Align4) {
  int64_t Stride;
  if (BitsPerPixel == 1) Stride = (Width + 7) / 8;
  else if (BitsPerPixel >= 8) Stride = Width * (BitsPerPixel / 8);
  else return 0;
  if (Align4) Stride = (Stride + 3) / 4 * 4;
  return Stride;
}

}  // namespace

LongBool TRastManager::Allocate_Scanlines(TDynBytes& aScanlines, int32_t imageWidth, int32_t imageHeight,
                                          int32_t bitPerPixel, int32_t& stride_BytesPerRow, bool blAlign4) const {
  stride_BytesPerRow = 0;
  if (imageWidth < 1 || imageHeight < 1 || imageWidth > MaxRowPixels) return false;
  const int64_t Stride = RowBytes(imageWidth, bitPerPixel, blAlign4);
  // The stride must fit the 32-bit out parameter; it is set only after every check has passed.
  if (Stride < 1 || Stride > INT32_MAX) return false;
  const int64_t Bytes = Stride * imageHeight;
  if (Bytes > MaxRasterBufferBytes) return false;
  stride_BytesPerRow = int32_t(Stride);
  // Reported as 0 of 1, so the callback shows 0 percent while the buffer is resized.
  ReportRastProgress(String(), Format(u"%s Scanlines (%.3fMB)...", {Word(MsgVerbs, VerbAllocate), MiB(Bytes)}), 0,
                     1);
  // A failed resize is caught and reported as false with a zero stride.
  try {
    aScanlines.resize(size_t(Bytes));
  } catch (const std::bad_alloc&) {
    stride_BytesPerRow = 0;
    return false;
  } catch (const std::length_error&) {
    stride_BytesPerRow = 0;
    return false;
  }
  return true;
}

// Copies rows into a new buffer with 4-byte aligned rows. The new pixel width is the aligned
// stride divided by bytes per pixel, so an 8-bit image 3 pixels wide reports 4.
LongBool TRastManager::Scanlines_Align4Bytes(const uint8_t* pImageStart0, int32_t stride_BytesPerRow,
                                             int32_t imageWidth, int32_t imageHeight, int32_t BitPerPixel,
                                             TDynBytes& alignedScanlines, int32_t& alignedImagePixelWidth,
                                             int32_t& alignedStride_BytesPerRow) const {
  alignedImagePixelWidth = 0, alignedStride_BytesPerRow = 0;
  if (!pImageStart0 || stride_BytesPerRow < 1) return false;
  if (BitPerPixel != 8 && BitPerPixel != 24 && BitPerPixel != 32) return false;
  int32_t Stride = 0;
  if (!Allocate_Scanlines(alignedScanlines, imageWidth, imageHeight, BitPerPixel, Stride, true)) return false;
  uint8_t* Out = alignedScanlines.data();
  // Equal strides allow one block copy of the whole image.
  if (Stride == stride_BytesPerRow) {
    std::memcpy(Out, pImageStart0, size_t(int64_t(Stride) * imageHeight));
  } else {
    std::memset(Out, 0, alignedScanlines.size());
    // Each row copies the smaller of the two strides; with a wider source the extra bytes are
    // dropped, and with a narrower one the padding stays zero.
    const size_t Copy = size_t(std::min(Stride, stride_BytesPerRow));
    for (int32_t y = 0; y < imageHeight; ++y)
      std::memcpy(Out + int64_t(y) * Stride, pImageStart0 + int64_t(y) * stride_BytesPerRow, Copy);
  }
  alignedStride_BytesPerRow = Stride;
  alignedImagePixelWidth = Stride / (BitPerPixel / 8);
  return true;
}

namespace {

// Exchanges pixels i and Width-1-i of a row of whole-byte pixels.
void MirrorBytePixels(uint8_t* Row, int32_t Width, int32_t Bpp) {
  // Pixels are exchanged from both ends toward the middle, and the middle pixel of an odd width
  // stays where it is.
  uint8_t* a = Row;
  uint8_t* b = Row + int64_t(Width - 1) * Bpp;
  for (; a < b; a += Bpp, b -= Bpp) std::swap_ranges(a, a + Bpp, b);
}

// The same for pixels of 1, 2 or 4 bits, packed most significant bits first.
void MirrorBitPixels(uint8_t* Row, int32_t Width, int32_t Bits) {
  // Pixel i lies in byte i / PerByte, most significant bits first. With 4 bits, pixel 0 is the
  // high nibble (shift 4) and pixel 1 the low (shift 0); with 1 bit, pixel 0 is bit 7.
  const int32_t PerByte = 8 / Bits;
  const uint8_t Mask = uint8_t((1u << Bits) - 1);
  auto Get = [&](int32_t i) {
    const int32_t Shift = 8 - Bits * (i % PerByte + 1);
    return uint8_t((Row[i / PerByte] >> Shift) & Mask);
  };
  auto Set = [&](int32_t i, uint8_t v) {
    const int32_t Shift = 8 - Bits * (i % PerByte + 1);
    uint8_t& Byte = Row[i / PerByte];
    Byte = uint8_t((Byte & ~(Mask << Shift)) | (v << Shift));
  };
  for (int32_t i = 0, j = Width - 1; i < j; ++i, --j) {
    // Both values are read before either is written, so the exchange needs no temporary byte.
    const uint8_t a = Get(i), b = Get(j);
    Set(i, b), Set(j, a);
  }
}

}  // namespace

// Mirrors each row in place, rows independently. Packed 1, 2 and 4-bit pixels and whole-byte
// pixels are accepted; other depths fail before anything changes.
LongBool TRastManager::Scanlines_FlipX(uint8_t* pImageStart0, int32_t stride_BytesPerRow, int32_t imageWidth,
                                       int32_t imageHeight, int32_t BitPerPixel) const {
  if (!pImageStart0 || imageHeight < 1 || stride_BytesPerRow < 1 || imageWidth < 1 || BitPerPixel < 1) return false;
  const bool Packed = BitPerPixel == 1 || BitPerPixel == 2 || BitPerPixel == 4;
  if (!Packed && BitPerPixel % 8 != 0) return false;
  // The pixels must fit in the stride, e.g. 10 pixels at 24 bits need a stride of at least 30.
  if (int64_t(imageWidth) * BitPerPixel > int64_t(stride_BytesPerRow) * 8) return false;
  const int64_t Bytes = int64_t(stride_BytesPerRow) * imageHeight;
  const String Flip = Word(MsgVerbs, VerbFlip), Image = Word(MsgNouns, NounImage);
  ReportRastProgress(String(), Format(u"%sX %s (%.3fMB)...", {Flip, Image, MiB(Bytes)}), 0, imageHeight);
  for (int32_t y = 0; y < imageHeight; ++y) {
    uint8_t* Row = pImageStart0 + int64_t(y) * stride_BytesPerRow;
    if (Packed) MirrorBitPixels(Row, imageWidth, BitPerPixel);
    else MirrorBytePixels(Row, imageWidth, BitPerPixel / 8);
  }
  // Reported as height of height, so the callback shows 100 percent.
  ReportRastProgress(String(), Format(u"%s %sX %s (%.3fMB)...", {Word(MsgVerbs, VerbFinish), Flip, Image, MiB(Bytes)}),
                     imageHeight, imageHeight);
  return true;
}

// ---- start and stop ---------------------------------------------------------------------------

void StartRastManage() {
  // Creates the manager and fills the gray palette with 256 entries; version 0x300 and the entry
  // count go in the palette header.
  RastManager = TRastManager::Create();
  RastGrayPalette.palVersion = 0x300;
  RastGrayPalette.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    const auto v = uint8_t(i);
    RastGrayPalette.palPalEntry[i] = TPaletteEntry{v, v, v, 0};
  }
}

// Frees the manager and leaves RastManager null.
void StopRastManage() { FreeAndNil(RastManager); }
