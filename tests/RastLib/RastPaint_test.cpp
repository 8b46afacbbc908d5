/*
 * Tests the global RastPainter on raw pixel buffers and TBitmaps. View painting (zoomed, turned,
 * mirrored, with a margin) is compared byte for byte with a pixel-by-pixel reference built from
 * RefImagePoint and RefPixel, for every image and canvas format pairing. Further tests cover the
 * painter's starting state and colour table, alpha blending against RastMulDiv255Table, fills,
 * clipped block copies with transparent colours, whole-number scaling, and the colour-picker
 * pictures. TBuf stands in for a bitmap: rows with padding in top-down or bottom-up order.
 */
#include "RastLib/RastPaint.h"

#include "RastLib/RastGVariable.h"
#include "RastLib/RastManage.h"
#include "RastLib/RastViewControl.h"
#include "Runtime/SysExcept.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A pixel buffer described as the painter sees it.
struct TBuf {
  // RowBytes always includes the padding; the painter receives it as the stride.
  int32_t W = 0, H = 0, Bpp = 0, RowBytes = 0;  // Bpp 0: one bit per pixel
  bool Up = false;
  std::vector<uint8_t> Data;

  TBuf(int32_t aW, int32_t aH, int32_t aBpp, bool aUp, int32_t Pad = 3) : W(aW), H(aH), Bpp(aBpp), Up(aUp) {
    // A 1-bit row rounds up to whole bytes: a width of 20 takes 3 bytes, 6 with the default
    // padding.
    RowBytes = (aBpp == 0 ? (aW + 7) / 8 : aW * aBpp) + Pad;
    Data.assign(size_t(RowBytes) * size_t(aH), 0);
  }
  uint8_t* Scan0() { return Data.data(); }
  // Pixel (x, y), y counted from the top.
  uint8_t* At(int32_t x, int32_t y) {
    // When Up is set, the buffer stores the rows bottom-up, so picture row 0 is the last stored
    // row. Only meaningful when Bpp is at least 1.
    return Data.data() + size_t(Up ? H - 1 - y : y) * size_t(RowBytes) + size_t(x) * size_t(Bpp);
  }
  bool Bit(int32_t x, int32_t y) {
    // The leftmost pixel is the byte's top bit: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
    return (Data[size_t(Up ? H - 1 - y : y) * size_t(RowBytes) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
  }
  // Padding bytes are randomised too, so a painter that writes into them fails the whole-buffer
  // comparisons.
  void Randomise(uint32_t Seed) {
    std::mt19937 G(Seed);
    for (auto& B : Data) B = uint8_t(G());
  }
};

TRastView FitView(int32_t ImgW, int32_t ImgH, int32_t CnvW, int32_t CnvH) {
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView1(V, 0, 0, ImgW - 1, ImgH - 1, 0, 0, CnvW - 1, CnvH - 1);
  return V;
}

// The image pixel a canvas pixel shows: the mirror, then the turn about the canvas centre by the
// negative view degree, rounded to a canvas pixel, then the scale of each axis. False outside.
bool RefImagePoint(const TRastView& V, int32_t x, int32_t y, int32_t ImgW, int32_t ImgH, int32_t& c, int32_t& r) {
  // Undoes the view in the same order as the painter: the mirror about the canvas centre, the
  // turn, rounding to a canvas pixel, and only then the per-axis canvas-to-image scale.
  const TRastViewControler& C = *RastViewControler;
  double X = x, Y = y;
  if (V.ViewMirrorX) X = 2.0 * V.ZCnvCX - X;
  const double Rad = -double(V.ViewDegree) * std::numbers::pi / 180.0;
  const double dx = X - V.ZCnvCX, dy = Y - V.ZCnvCY;
  const double RX = V.ZCnvCX + dx * std::cos(Rad) - dy * std::sin(Rad);
  const double RY = V.ZCnvCY + dx * std::sin(Rad) + dy * std::cos(Rad);
  // lrint rounds to nearest, and under the default rounding mode a half goes to the even
  // neighbour.
  c = C.CanvasToRealX(V, int32_t(std::lrint(RX)));
  r = C.CanvasToRealY(V, int32_t(std::lrint(RY)));
  return c >= 0 && c < ImgW && r >= 0 && r < ImgH;
}

// Taking min and max accepts the rectangle's corners in either order.
bool InViewRect(const TRastView& V, int32_t x, int32_t y) {
  return x >= std::min(V.ZCnvMinX, V.ZCnvMaxX) && x <= std::max(V.ZCnvMinX, V.ZCnvMaxX) &&
         y >= std::min(V.ZCnvMinY, V.ZCnvMaxY) && y <= std::max(V.ZCnvMinY, V.ZCnvMaxY);
}

// What a canvas pixel becomes from an image pixel (8-bit through the table, 1-bit white or
// black, 24-bit onto 32-bit with alpha 255, otherwise the leading bytes).
void RefPixel(TBuf& Img, int32_t c, int32_t r, int32_t CnvBpp, const TColorTable& Table, uint8_t* Out) {
  // A 1-bit pixel becomes black or white with opaque alpha; all 4 bytes are filled and the caller
  // copies only CnvBpp of them.
  if (Img.Bpp == 0) {
    const uint8_t v = Img.Bit(c, r) ? 255 : 0;
    Out[0] = Out[1] = Out[2] = v;
    Out[3] = 255;
    return;
  }
  const uint8_t* P = Img.At(c, r);
  if (Img.Bpp == 1) {
    // 8-bit onto 8-bit copies the index itself, not a colour from the table.
    if (CnvBpp == 1) {
      Out[0] = P[0];
      return;
    }
    // The table entry is copied from blue onwards, so a 3-byte canvas gets blue, green and red,
    // and a 4-byte canvas also gets the entry's fourth byte.
    std::memcpy(Out, &Table[P[0]].rgbBlue, 4);
    return;
  }
  // Between multi-byte formats, only the leading bytes that both share are copied; 32-bit onto
  // 24-bit drops alpha.
  std::memcpy(Out, P, size_t(std::min(Img.Bpp, CnvBpp)));
  if (Img.Bpp == 3 && CnvBpp == 4) Out[3] = 255;
}

struct TViewCase {
  float Degree;
  bool Mirror;
  float Zoom;  // canvas pixels per image pixel
};

// Covers no turn at unit zoom, enlarged and reduced zooms, the quarter turns, an odd angle with
// and without the mirror, the mirror alone, and a negative angle at a large zoom.
const TViewCase ViewCases[] = {
    {0, false, 1}, {0, false, 2.5f}, {0, false, 0.4f}, {90, false, 1.7f}, {180, false, 1},   {270, false, 3},
    {33.7f, false, 1.3f}, {33.7f, true, 0.8f}, {0, true, 2}, {270, true, 1}, {-61, false, 5},
};

struct TFormatCase {
  int32_t ImgBpp, CnvBpp;
  bool ImgUp, CnvUp;
};

// Bpp 0 is a 1-bit image. 1-bit images are only paired with 3- and 4-byte canvases, which are the
// only canvases RefPixel fills fully for them.
const TFormatCase FormatCases[] = {
    {3, 3, true, false}, {3, 4, false, true}, {4, 4, true, true}, {4, 3, false, false},
    {1, 3, true, false}, {1, 4, false, false}, {1, 1, true, true}, {0, 3, true, false}, {0, 4, false, true},
};

class RastPaintViews : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(RastPaintViews, EveryViewMatchesThePixelByPixelReference) {
  const TFormatCase F = GetParam();
  const int32_t ImgW = 37, ImgH = 23, CnvW = 61, CnvH = 47;
  TBuf Img(ImgW, ImgH, F.ImgBpp, F.ImgUp);
  Img.Randomise(11);
  TColorTable Table;
  // A table with distinct channels and alpha 200, so the fourth byte copied onto 32-bit canvases
  // is checked as well.
  for (int i = 0; i < 256; ++i) Table[size_t(i)] = {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i ^ 0x5A), 200};
  int CaseNo = 0;
  for (const TViewCase& VC : ViewCases) {
    TRastView V = FitView(ImgW, ImgH, CnvW, CnvH);
    RastViewControler->RefreshView4(V, VC.Zoom);
    V.ViewDegree = VC.Degree;
    V.ViewMirrorX = VC.Mirror;
    // Leave a margin of the canvas outside the view's rectangle.
    V.ZCnvMinX = 3, V.ZCnvMaxX = CnvW - 4, V.ZCnvMinY = 2, V.ZCnvMaxY = CnvH - 3;
    TBuf Cnv(CnvW, CnvH, F.CnvBpp, F.CnvUp);
    // Each view case starts from a different canvas.
    Cnv.Randomise(77 + uint32_t(CaseNo));
    TBuf Expected = Cnv;
    for (int32_t y = 0; y < CnvH; ++y)
      for (int32_t x = 0; x < CnvW; ++x) {
        int32_t c, r;
        if (!InViewRect(V, x, y) || !RefImagePoint(V, x, y, ImgW, ImgH, c, r)) continue;
        uint8_t Px[4];
        RefPixel(Img, c, r, F.CnvBpp, Table, Px);
        std::memcpy(Expected.At(x, y), Px, size_t(F.CnvBpp));
      }
    // 1-bit images have their own entry point, which takes the canvas pixel size before the image
    // arguments and no colour table.
    if (F.ImgBpp == 0)
      RastPainter->PaintScan0_1Bit(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, CnvW, CnvH, F.CnvBpp, Img.Scan0(),
                                   Img.RowBytes, ImgW, ImgH, F.CnvUp, F.ImgUp);
    else
      RastPainter->PaintScan0(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, CnvW, CnvH, Img.Scan0(), Img.RowBytes, ImgW,
                              ImgH, F.CnvBpp, F.ImgBpp, F.CnvUp, F.ImgUp, &Table);
    EXPECT_TRUE(Cnv.Data == Expected.Data) << "degree " << VC.Degree << " mirror " << VC.Mirror << " zoom " << VC.Zoom;
    ++CaseNo;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RastPaintViews, ::testing::ValuesIn(FormatCases));

// The painter starts with quick painting off, view/transform merging on, three 256-entry row
// arrays (768 entries each) and a grey colour table.
TEST(RastPaint, StartsWithGreyTableAndRowArrays) {
  ASSERT_NE(RastPainter, nullptr);
  EXPECT_FALSE(RastPainter->EnableQuickPaint());
  EXPECT_TRUE(RastPainter->Merge_View_Transform());
  EXPECT_EQ(RastPainter->FPImgLines24.size(), 768u);
  EXPECT_EQ(RastPainter->FPAlphaLines24.size(), 768u);
  EXPECT_EQ(RastPainter->FPImgLines8.size(), 768u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(RastPainter->FActColorTable[size_t(i)].rgbRed, i);
    EXPECT_EQ(RastPainter->FActColorTable[size_t(i)].rgbBlue, i);
  }
}

// Assign_ActColorTable reorders each palette entry (red, green, blue, flags) into blue-green-red
// order: entry 10 = {10, 1, 245, 3} becomes {245, 1, 10, 3}. Restoring brings back the grey entry
// stored before, which assumes the table was still grey at that point.
TEST(RastPaint, ColourTablesStoreRestoreAndPalettes) {
  TRastPainter& P = *RastPainter;
  P.Store_ActColorTable();
  TMaxLogPalette Pal{};
  for (int i = 0; i < 256; ++i) Pal.palPalEntry[i] = {uint8_t(i), uint8_t(1), uint8_t(255 - i), uint8_t(3)};
  P.Assign_ActColorTable(Pal);
  EXPECT_EQ(P.FActColorTable[10], (TBGR32{245, 1, 10, 3}));
  P.ReStore_ActColorTable();
  EXPECT_EQ(P.FActColorTable[10], (TBGR32{10, 10, 10, 0}));
}

// 8-bit onto 8-bit copies the index, not a byte of the table entry.
TEST(RastPaint, EightBitOntoEightBitCopiesTheIndex) {
  TBuf Img(16, 16, 1, true), Cnv(16, 16, 1, true);
  Img.Randomise(3);
  TColorTable Odd;
  // A reversed table: if it were used, any pixel value other than 127 or 128 would differ from the
  // image.
  for (int i = 0; i < 256; ++i) Odd[size_t(i)] = {uint8_t(255 - i), 0, 0, 0};
  RastPainter->PaintScan0(nullptr, FitView(16, 16, 16, 16), Cnv.Scan0(), Cnv.RowBytes, 16, 16, Img.Scan0(),
                          Img.RowBytes, 16, 16, 1, 1, true, true, &Odd);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(*Cnv.At(x, y), *Img.At(x, y));
}

TEST(RastPaint, BitmapsIdentityUprightAndEightBitGrey) {
  // A 24-bit bitmap copied pixel for pixel onto a larger canvas; the rest keeps its colour.
  TBitmap Img(5, 4, pf24bit), Cnv(8, 6, pf24bit);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      uint8_t* P = Img.ScanLine(y) + x * 3;
      P[0] = uint8_t(x), P[1] = uint8_t(y), P[2] = 9;
    }
  // With blue stored first, TColor 0x00112233 lands in memory as 0x11, 0x22, 0x33.
  RastPainter->FillTBitmap(&Cnv, 0x00112233, nullptr, nullptr);
  TRastView V;
  RastViewControler->InitialView(V);
  RastViewControler->RefreshView1(V, 0, 0, 7, 5, 0, 0, 7, 5);
  RastPainter->PaintTBitmap(nullptr, V, &Cnv, &Img);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const uint8_t* P = Cnv.ScanLine(y) + x * 3;
      if (x < 5 && y < 4)
        EXPECT_TRUE(P[0] == x && P[1] == y && P[2] == 9) << x << "," << y;
      else
        EXPECT_TRUE(P[0] == 0x11 && P[1] == 0x22 && P[2] == 0x33) << x << "," << y;
    }
  // An 8-bit image onto a 32-bit canvas shows the grey ramp.
  TBuf I8(4, 1, 1, false), C32(4, 1, 4, true);
  for (int i = 0; i < 4; ++i) *I8.At(i, 0) = uint8_t(60 * i);
  // With no table passed, the painter's grey table is used, so the green byte equals the index (0,
  // 60, 120, 180).
  RastPainter->PaintScan0(nullptr, FitView(4, 1, 4, 1), C32.Scan0(), C32.RowBytes, 4, 1, I8.Scan0(), I8.RowBytes, 4,
                          1, 4, 1, true, false, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(C32.At(i, 0)[1], 60 * i);
}

// An image transform the view cannot take exactly goes through every pixel.
TEST(RastPaint, TransformNotMergedIsFollowedPixelByPixel) {
  const int32_t ImgW = 30, ImgH = 20, CnvW = 50, CnvH = 40;
  TBuf Img(ImgW, ImgH, 3, true), Cnv(CnvW, CnvH, 3, false);
  Img.Randomise(5);
  TImageTransform T;
  RastViewControler->SetTransform1(T, 1.5f, 0.75f, 20, false, 4, -3, 10, 7);
  TRastView V = FitView(ImgW, ImgH, CnvW, CnvH);
  V.ViewDegree = 15;
  TRastView Merged;
  // The merge is refused, so the painter cannot fold the transform into the view and must map each
  // canvas pixel through CanvasToImageXY, as the reference does here.
  ASSERT_FALSE(RastViewControler->Merge_TRastView_TImageTransForm0(T, V, Merged));
  TBuf Expected = Cnv;
  for (int32_t y = 0; y < CnvH; ++y)
    for (int32_t x = 0; x < CnvW; ++x) {
      const TPoint P = RastViewControler->CanvasToImageXY(V, &T, x, y);
      if (InViewRect(V, x, y) && P.X >= 0 && P.X < ImgW && P.Y >= 0 && P.Y < ImgH)
        std::memcpy(Expected.At(x, y), Img.At(P.X, P.Y), 3);
    }
  RastPainter->PaintScan0(&T, V, Cnv.Scan0(), Cnv.RowBytes, CnvW, CnvH, Img.Scan0(), Img.RowBytes, ImgW, ImgH, 3, 3,
                          false, true, nullptr);
  size_t Differ = 0;
  // Counting differing bytes reports how far off a failure is, not just that there was one.
  for (size_t i = 0; i < Cnv.Data.size(); ++i) Differ += Cnv.Data[i] != Expected.Data[i];
  EXPECT_EQ(Differ, 0u);
}

// Each call has one bad input: a null canvas, a zero canvas width, an image pixel size of 0 passed
// to PaintScan0, and a 5-byte stride for a 12-byte row. None may touch the canvas.
TEST(RastPaint, NothingPaintedForBadInput) {
  TBuf Img(4, 4, 3, false), Cnv(4, 4, 3, false);
  Img.Randomise(1);
  const std::vector<uint8_t> Before = Cnv.Data;
  const TRastView V = FitView(4, 4, 4, 4);
  RastPainter->PaintScan0(nullptr, V, nullptr, Cnv.RowBytes, 4, 4, Img.Scan0(), Img.RowBytes, 4, 4, 3, 3, false,
                          false, nullptr);
  RastPainter->PaintScan0(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, 0, 4, Img.Scan0(), Img.RowBytes, 4, 4, 3, 3, false,
                          false, nullptr);
  RastPainter->PaintScan0(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, 4, 4, Img.Scan0(), Img.RowBytes, 4, 4, 3, 0, false,
                          false, nullptr);
  // A row stride too short for the width.
  RastPainter->PaintScan0(nullptr, V, Cnv.Scan0(), 5, 4, 4, Img.Scan0(), Img.RowBytes, 4, 4, 3, 3, false, false,
                          nullptr);
  EXPECT_EQ(Cnv.Data, Before);
}

// ---- blending ----------------------------------------------------------------------------------

TEST(RastPaint, BlendWhiteOntoBlack) {
  // White at global alpha a over black gives 255 * a / 255 = a in every channel, including the
  // limits 0 and 255.
  struct Case {
    uint8_t Alpha;
    uint8_t Expect;
  } Cases[] = {{100, 100}, {0, 0}, {255, 255}, {128, 128}};
  for (const Case& K : Cases) {
    TBuf Img(3, 2, 3, false), Cnv(3, 2, 4, true);
    std::fill(Img.Data.begin(), Img.Data.end(), 255);
    // The arguments after the image are the alpha map with its stride and size (none here), the
    // global alpha, the transparent colour, then the canvas, image and alpha-map pixel sizes and
    // the canvas and image row orders.
    RastPainter->PaintScan0_AlphaBlend_24Bit(nullptr, FitView(3, 2, 3, 2), Cnv.Scan0(), Cnv.RowBytes, 3, 2,
                                             Img.Scan0(), Img.RowBytes, 3, 2, nullptr, 0, 0, 0, &K.Alpha, nullptr, 4,
                                             3, 0, true, false, nullptr);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(Cnv.At(x, y)[0], K.Expect) << int(K.Alpha);
        EXPECT_EQ(Cnv.At(x, y)[2], K.Expect) << int(K.Alpha);
      }
  }
}

// Every alpha on random pixels through an unturned view equals the product table's sums.
TEST(RastPaint, BlendAtEveryAlphaMatchesTheProductTable) {
  const uint8_t* T = RastMulDiv255Table.get();
  TBuf Img(19, 3, 3, false), Base(19, 3, 3, true);
  Img.Randomise(31);
  Base.Randomise(32);
  for (int a = 0; a < 256; ++a) {
    TBuf Cnv = Base, Expected = Base;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 19; ++x)
        for (int k = 0; k < 3; ++k) {
          uint8_t& D = Expected.At(x, y)[k];
          // The product table holds a * v / 255 at [a * 256 + v]; a blend is the image term at
          // alpha plus the canvas term at 255 - alpha, added without further rounding.
          D = uint8_t(T[a * 256 + Img.At(x, y)[k]] + T[(255 - a) * 256 + D]);
        }
    const uint8_t Alpha = uint8_t(a);
    RastPainter->PaintScan0_AlphaBlend_24Bit(nullptr, FitView(19, 3, 19, 3), Cnv.Scan0(), Cnv.RowBytes, 19, 3,
                                             Img.Scan0(), Img.RowBytes, 19, 3, nullptr, 0, 0, 0, &Alpha, nullptr, 3,
                                             3, 0, true, false, nullptr);
    ASSERT_TRUE(Cnv.Data == Expected.Data) << a;
  }
}

// Long rows go through the vector blend and its tail: every byte value, on either side, at
// every alpha, must give the product table's sum.
TEST(RastPaint, BlendOfLongRowsMatchesTheProductTableForEveryByte) {
  const uint8_t* T = RastMulDiv255Table.get();
  // 173 pixels of 3 bytes make 519 bytes, so each byte value appears at least twice in a row, and
  // the row length leaves a tail after any vector width that is a power of two.
  const int32_t W = 173, H = 2;  // 519 bytes a row: every value at least twice, and a tail
  TBuf Img(W, H, 3, true), Base(W, H, 3, false);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int k = 0; k < 3; ++k) {
        const int32_t n = (y * W + x) * 3 + k;
        Img.At(x, y)[k] = uint8_t(n);
        // Multiplying by 37 (odd) and adding 11 gives a canvas byte unrelated to the image byte at
        // the same place.
        Base.At(x, y)[k] = uint8_t(n * 37 + 11);
      }
  // Unzoomed (one run a row), enlarged (runs of one pixel) and reduced (columns skipped).
  for (float Zoom : {1.0f, 2.5f, 0.4f}) {
    TRastView V = FitView(W, H, W, H);
    RastViewControler->RefreshView4(V, Zoom);
    // Alphas 0 and 255 are left out here; BlendAtEveryAlphaMatchesTheProductTable covers them on
    // short rows.
    for (int a = 1; a < 255; ++a) {
      TBuf Cnv = Base, Expected = Base;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
          int32_t c, r;
          if (!InViewRect(V, x, y) || !RefImagePoint(V, x, y, W, H, c, r)) continue;
          for (int k = 0; k < 3; ++k) {
            uint8_t& D = Expected.At(x, y)[k];
            D = uint8_t(T[a * 256 + Img.At(c, r)[k]] + T[(255 - a) * 256 + D]);
          }
        }
      const uint8_t Alpha = uint8_t(a);
      RastPainter->PaintScan0_AlphaBlend_24Bit(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, W, H, Img.Scan0(), Img.RowBytes,
                                               W, H, nullptr, 0, 0, 0, &Alpha, nullptr, 3, 3, 0, false, true, nullptr);
      ASSERT_TRUE(Cnv.Data == Expected.Data) << "alpha " << a << " zoom " << Zoom;
    }
  }
}

TEST(RastPaint, BlendThroughRotatedViewWithAlphaMapAndTransparentColour) {
  const int32_t ImgW = 20, ImgH = 14, CnvW = 31, CnvH = 27;
  TBuf Img(ImgW, ImgH, 3, true), Alpha(ImgW, ImgH, 3, true), Cnv(CnvW, CnvH, 3, false);
  Img.Randomise(21);
  Alpha.Randomise(22);
  Cnv.Randomise(23);
  // One transparent pixel.
  std::memcpy(Img.At(4, 5), "\x30\x20\x10", 3);
  const TColor Transparent = 0x00102030;  // red 0x30, green 0x20, blue 0x10
  const uint8_t Global = 200;
  TRastView V = FitView(ImgW, ImgH, CnvW, CnvH);
  V.ViewDegree = 90;
  TBuf Expected = Cnv;
  const uint8_t* T = RastMulDiv255Table.get();
  for (int32_t y = 0; y < CnvH; ++y)
    for (int32_t x = 0; x < CnvW; ++x) {
      int32_t c, r;
      if (!RefImagePoint(V, x, y, ImgW, ImgH, c, r)) continue;
      const uint8_t* S = Img.At(c, r);
      if (S[0] == 0x10 && S[1] == 0x20 && S[2] == 0x30) continue;
      // The effective alpha is the global alpha times the alpha map's first byte over 255,
      // rounded. For example, 200 * 128 / 255 = 100.4 gives 100.
      const int a = int(std::lround(Global * Alpha.At(c, r)[0] / 255.0));
      uint8_t* D = Expected.At(x, y);
      for (int k = 0; k < 3; ++k)
        D[k] = uint8_t(std::lround(S[k] * a / 255.0) + T[(255 - a) * 256 + D[k]]);
    }
  RastPainter->PaintScan0_AlphaBlend_24Bit(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, CnvW, CnvH, Img.Scan0(),
                                           Img.RowBytes, ImgW, ImgH, Alpha.Scan0(), Alpha.RowBytes, ImgW, ImgH,
                                           &Global, &Transparent, 3, 3, 3, false, true, nullptr);
  EXPECT_TRUE(Cnv.Data == Expected.Data);
}

TEST(RastPaint, Blend32UsesOwnAlphaAndRefusesTurnedViews) {
  TBuf Img(2, 1, 4, false), Cnv(2, 1, 3, false);
  // Same white colour, with alpha 0 in the first pixel and alpha 255 in the second, so only the
  // image's own fourth byte decides the result.
  std::memcpy(Img.At(0, 0), "\xFF\xFF\xFF\x00", 4);
  std::memcpy(Img.At(1, 0), "\xFF\xFF\xFF\xFF", 4);
  TRastView V = FitView(2, 1, 2, 1);
  RastPainter->PaintScan0_AlphaBlend_32Bit(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, 2, 1, Img.Scan0(), Img.RowBytes, 2,
                                           1, 3, 4, false, false, nullptr, nullptr);
  EXPECT_EQ(Cnv.At(0, 0)[0], 0);
  EXPECT_EQ(Cnv.At(1, 0)[0], 255);
  TBuf Cnv2(2, 1, 3, false);
  V.ViewDegree = 90;
  RastPainter->PaintScan0_AlphaBlend_32Bit(nullptr, V, Cnv2.Scan0(), Cnv2.RowBytes, 2, 1, Img.Scan0(), Img.RowBytes,
                                           2, 1, 3, 4, false, false, nullptr, nullptr);
  // With a turned view, the 32-bit blend paints nothing: the pixel that would be white stays 0.
  EXPECT_EQ(Cnv2.At(1, 0)[0], 0);
}

TEST(RastPaint, BlendRefusesTooWideImagesAndMismatchedAlpha) {
  uint8_t Byte[4] = {};
  TBuf Cnv(2, 2, 3, false);
  const TRastView V = FitView(2, 2, 2, 2);
  try {
    // An image width of 5000001 goes past the largest index of TConstBGR24s, and the painter
    // reports this in the exact message checked below.
    RastPainter->PaintScan0_AlphaBlend_24Bit(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, 2, 2, Byte, 3 * 5000001, 5000001,
                                             1, nullptr, 0, 0, 0, nullptr, nullptr, 3, 3, 0, false, false, nullptr);
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"5000000 (ImageWidth-1) must <= 4999999 (High(TConstBGR24s))");
  }
  // The alpha map is one row taller than the image, so the sizes disagree and the call throws.
  TBuf Img(2, 2, 3, false), Alpha(2, 3, 3, false);
  EXPECT_THROW(RastPainter->PaintScan0_AlphaBlend_24Bit(nullptr, V, Cnv.Scan0(), Cnv.RowBytes, 2, 2, Img.Scan0(),
                                                        Img.RowBytes, 2, 2, Alpha.Scan0(), Alpha.RowBytes, 2, 3,
                                                        nullptr, nullptr, 3, 3, 3, false, false, nullptr),
               Exception);
}

// ---- fills -------------------------------------------------------------------------------------

TEST(RastPaint, FillsWholeAndRectangles) {
  TBuf B(7, 6, 3, false);
  std::fill(B.Data.begin(), B.Data.end(), 0xEE);
  // With no rectangle, every byte is written, including the row padding.
  RastPainter->FillScan0(B.Scan0(), B.RowBytes, 7, 6, 0, 3, nullptr);
  EXPECT_EQ(std::count(B.Data.begin(), B.Data.end(), 0), ptrdiff_t(B.Data.size()));  // padding too
  // The corners are reversed on both axes, and still cover columns 2 to 5 and rows 3 to 4.
  const TRect R{5, 4, 2, 3};  // corners in any order
  RastPainter->FillScan0(B.Scan0(), B.RowBytes, 7, 6, 0x00332211, 3, &R);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      const bool In = x >= 2 && x <= 5 && y >= 3 && y <= 4;
      const uint8_t* P = B.At(x, y);
      EXPECT_EQ(P[0], In ? 0x33 : 0) << x << "," << y;  // blue first
      EXPECT_EQ(P[2], In ? 0x11 : 0) << x << "," << y;
    }
  // A rectangle reaching out of the bitmap is clamped.
  const TRect Out{-5, -5, 100, 0};
  RastPainter->FillScan0(B.Scan0(), B.RowBytes, 7, 6, 0x000000FF, 3, &Out);
  EXPECT_EQ(B.At(6, 0)[2], 0xFF);
  EXPECT_EQ(B.At(6, 1)[2], 0);
}

TEST(RastPaint, OneBitFillKeepsBitsOutsideTheRectangle) {
  for (TColor Clr : {TColor(0), TColor(0x123456)}) {
    TBuf B(20, 2, 0, false);
    // The rows start with the opposite bit of the fill colour, so both written and kept bits can
    // be told apart. Any non-zero colour sets bits, and 0 clears them.
    std::fill(B.Data.begin(), B.Data.end(), Clr ? 0x00 : 0xFF);
    const TRect R{3, 0, 10, 0};
    RastPainter->FillScan0_1Bit(B.Scan0(), B.RowBytes, 20, 2, Clr, &R);
    for (int32_t x = 0; x < 20; ++x) {
      const bool In = x >= 3 && x <= 10;
      EXPECT_EQ(B.Bit(x, 0), In ? Clr != 0 : Clr == 0) << x;
      EXPECT_EQ(B.Bit(x, 1), Clr == 0) << x;
    }
  }
}

TEST(RastPaint, FillTBitmapRectangleInImageRows) {
  TBitmap Bmp(4, 4, pf32bit);
  const TRect R{1, 0, 2, 0};
  // Only the green byte of pixel (1, 0) on row 0 is checked; row 3 stays zero.
  RastPainter->FillTBitmap(&Bmp, 0x0000FF00, &R, nullptr);
  EXPECT_EQ(Bmp.ScanLine(0)[1 * 4 + 1], 0xFF);
  EXPECT_EQ(Bmp.ScanLine(3)[1 * 4 + 1], 0);
}

// ---- block copies ------------------------------------------------------------------------------

TEST(RastPaint, BitBltClipsBothSides) {
  TBuf Img(6, 5, 3, true), Cnv(8, 7, 3, false);
  Img.Randomise(9);
  struct Case {
    int32_t cx, cy, w, h, sx, sy;
  } Cases[] = {{-2, -1, 5, 4, 0, 0}, {6, 5, 10, 10, 1, 1}, {0, 0, 100, 100, -3, -2}, {2, 1, 3, 3, 4, 3}};
  for (const Case& K : Cases) {
    std::fill(Cnv.Data.begin(), Cnv.Data.end(), 0xAB);
    TBuf Expected = Cnv;
    // The reference clips every pixel on its own against both bitmaps, so any clipping order in
    // the painter must give the same set.
    for (int32_t j = 0; j < K.h; ++j)
      for (int32_t i = 0; i < K.w; ++i) {
        const int32_t sx = K.sx + i, sy = K.sy + j, cx = K.cx + i, cy = K.cy + j;
        if (sx >= 0 && sx < 6 && sy >= 0 && sy < 5 && cx >= 0 && cx < 8 && cy >= 0 && cy < 7)
          std::memcpy(Expected.At(cx, cy), Img.At(sx, sy), 3);
      }
    // The arguments are the destination and its origin, the block size, the source and its origin,
    // the mode, the canvas and image pixel sizes, then the stride and size of each, the row
    // orders, and the transparent colour.
    RastPainter->BitBltScan0(Cnv.Scan0(), K.cx, K.cy, K.w, K.h, Img.Scan0(), K.sx, K.sy, rmSrc, 3, 3, Cnv.RowBytes,
                             8, 7, Img.RowBytes, 6, 5, false, true, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Cnv.Data == Expected.Data) << K.cx << "," << K.cy << " from " << K.sx << "," << K.sy;
  }
}

TEST(RastPaint, BitBltDecidesByBytesPerPixel) {
  // Same stride, other pixel sizes: pixels are converted, not rows copied byte for byte.
  TBuf Img(4, 1, 3, false, 0), Cnv(3, 1, 4, false, 0);
  ASSERT_EQ(Img.RowBytes, Cnv.RowBytes);
  Img.Randomise(4);
  RastPainter->BitBltScan0(Cnv.Scan0(), 0, 0, 3, 1, Img.Scan0(), 0, 0, rmSrc, 4, 3, Cnv.RowBytes, 3, 1,
                           Img.RowBytes, 4, 1, false, false, nullptr, nullptr, nullptr);
  for (int32_t x = 0; x < 3; ++x) {
    EXPECT_EQ(0, std::memcmp(Cnv.At(x, 0), Img.At(x, 0), 3));
    EXPECT_EQ(Cnv.At(x, 0)[3], 255);
  }
  // An 8-bit source expands through the grey ramp into 3 bytes, and never into 2.
  TBuf I8(4, 1, 1, false), C3(4, 1, 3, false), C2(4, 1, 2, false);
  for (int i = 0; i < 4; ++i) *I8.At(i, 0) = uint8_t(10 + i);
  RastPainter->BitBltScan0(C3.Scan0(), 0, 0, 4, 1, I8.Scan0(), 0, 0, rmSrc, 3, 1, C3.RowBytes, 4, 1, I8.RowBytes, 4,
                           1, false, false, nullptr, nullptr, nullptr);
  EXPECT_EQ(C3.At(3, 0)[1], 13);
  RastPainter->BitBltScan0(C2.Scan0(), 0, 0, 4, 1, I8.Scan0(), 0, 0, rmSrc, 2, 1, C2.RowBytes, 4, 1, I8.RowBytes, 4,
                           1, false, false, nullptr, nullptr, nullptr);
  // A 2-byte canvas is not a size an 8-bit source expands into, so the buffer stays all zero.
  EXPECT_EQ(std::count(C2.Data.begin(), C2.Data.end(), 0), ptrdiff_t(C2.Data.size()));
  // A transparent colour is skipped.
  const TColor Key = 0x00010203;  // blue 1, green 2, red 3
  std::memcpy(Img.At(1, 0), "\x01\x02\x03", 3);
  TBuf C(4, 1, 3, false);
  RastPainter->BitBltScan0(C.Scan0(), 0, 0, 4, 1, Img.Scan0(), 0, 0, rmSrc, 3, 3, C.RowBytes, 4, 1, Img.RowBytes, 4,
                           1, false, false, &Key, nullptr, nullptr);
  EXPECT_EQ(C.At(1, 0)[0], 0);
  EXPECT_EQ(0, std::memcmp(C.At(2, 0), Img.At(2, 0), 3));
}

TEST(RastPaint, OneBitBlockCopyKeepsNeighbouringBits) {
  TBuf Img(24, 2, 0, false), Cnv(24, 2, 0, true);
  std::fill(Img.Data.begin(), Img.Data.end(), 0xFF);
  // The 5-row block is clipped to the canvas's second row; source bits from column 5 fill canvas
  // columns 3 to 15.
  RastPainter->BitBltScan0_1Bit(Cnv.Scan0(), 3, 1, 13, 5, Img.Scan0(), 5, 0, Cnv.RowBytes, 24, 2, Img.RowBytes, 24,
                                2, true, false);
  for (int32_t x = 0; x < 24; ++x) {
    EXPECT_FALSE(Cnv.Bit(x, 0)) << x;
    EXPECT_EQ(Cnv.Bit(x, 1), x >= 3 && x < 16) << x;
  }
  // Aligned whole bytes.
  TBuf C2(24, 1, 0, false);
  // Starting at bit 8 with a width of 16 covers bytes 1 and 2 exactly, leaving byte 0 alone.
  RastPainter->BitBltScan0_1Bit(C2.Scan0(), 8, 0, 16, 1, Img.Scan0(), 0, 0, C2.RowBytes, 24, 1, Img.RowBytes, 24, 2,
                                false, false);
  EXPECT_EQ(C2.Data[0], 0);
  EXPECT_EQ(C2.Data[1], 0xFF);
  EXPECT_EQ(C2.Data[2], 0xFF);
}

TEST(RastPaint, BitBltTBitmapTransparentIndexKeepsFirstPixel) {
  TBitmap Img(4, 3, pf8bit), Cnv(4, 3, pf24bit);
  RastManager->AssignGrayLevePalette(&Img);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) Img.ScanLine(y)[x] = uint8_t(40 * x + y);
  const std::vector<uint8_t> Before(Img.ScanLine(2), Img.ScanLine(2) + 4);
  // In TColor 0x00282828 every channel is 40, the grey-palette colour of index 40, which is held
  // by pixel (1, 0) alone.
  const TColor Key = 0x00282828;  // grey 40: index 40, pixel (1, 0)
  RastPainter->BitBltTBitmap(&Cnv, 0, 0, 4, 3, &Img, 0, 0, rmSrc, &Key);
  // The copy must not change the source's pixels; the last row is compared whole, and pixel (0, 0)
  // keeps index 0.
  EXPECT_EQ(std::vector<uint8_t>(Img.ScanLine(2), Img.ScanLine(2) + 4), Before);
  EXPECT_EQ(Img.ScanLine(0)[0], 0);
  EXPECT_EQ(Cnv.ScanLine(0)[1 * 3], 0);     // skipped
  EXPECT_EQ(Cnv.ScanLine(0)[2 * 3], 80);    // written as its table colour
  // Pixel (3, 2) holds 40 * 3 + 2 = 122, so its red byte is 122.
  EXPECT_EQ(Cnv.ScanLine(2)[3 * 3 + 2], 122);
}

// ---- whole-number scale ------------------------------------------------------------------------

TEST(RastPaint, ScaleEnlargesReducesAndRefillsItsTable) {
  TRastView Got;
  // Enlarge by 2: each image pixel covers 2 x 2 canvas pixels.
  TBuf Img(5, 3, 3, false), Cnv(10, 6, 3, false);
  Img.Randomise(8);
  // A positive factor enlarges and a negative one reduces; the view the painter used is returned
  // in Got.
  RastPainter->PaintScan0_Scale(2, Got, Cnv.Scan0(), Cnv.RowBytes, 10, 6, Img.Scan0(), Img.RowBytes, 5, 3, 3, 3,
                                false, false, nullptr);
  int Match = 0;
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 10; ++x) Match += std::memcmp(Cnv.At(x, y), Img.At(x / 2, y / 2), 3) == 0;
  // All 10 x 6 canvas pixels must match, since each image pixel covers a 2 x 2 block.
  EXPECT_EQ(Match, 60);
  // A wider image afterwards: columns beyond the first image's width get their own offsets.
  TBuf Wide(64, 2, 3, false), WC(64, 2, 3, false);
  Wide.Randomise(12);
  RastPainter->PaintScan0_Scale(1, Got, WC.Scan0(), WC.RowBytes, 64, 2, Wide.Scan0(), Wide.RowBytes, 64, 2, 3, 3,
                                false, false, nullptr);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(0, std::memcmp(WC.At(x, y), Wide.At(x, y), 3)) << x << "," << y;
  // Reduce by 2: every second pixel.
  TBuf Big(8, 8, 4, true), Small(4, 4, 4, true);
  Big.Randomise(13);
  // A factor of -2 picks image pixel (2x, 2y) for canvas pixel (x, y), with both buffers
  // bottom-up.
  RastPainter->PaintScan0_Scale(-2, Got, Small.Scan0(), Small.RowBytes, 4, 4, Big.Scan0(), Big.RowBytes, 8, 8, 4, 4,
                                true, true, nullptr);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(0, std::memcmp(Small.At(x, y), Big.At(2 * x, 2 * y), 4)) << x << "," << y;
}

// ---- colour pickers ----------------------------------------------------------------------------

TEST(RastPaint, HueSaturationWheel) {
  TBitmap Bmp(101, 101, pf24bit);
  // The background TColor has a high byte of 0xFF; only its low three bytes are used, which gives
  // red.
  EXPECT_FALSE(RastPainter->Paint_HueSaturationCircle(&Bmp, 255, TColor(0xFF0000FF), 0));
  const uint8_t* C = Bmp.ScanLine(50) + 50 * 3;
  EXPECT_TRUE(C[0] == 255 && C[1] == 255 && C[2] == 255);  // saturation 0 at full value: white
  const uint8_t* Corner = Bmp.ScanLine(0);
  EXPECT_TRUE(Corner[0] == 0 && Corner[1] == 0 && Corner[2] == 255);  // background red, high byte dropped
  // Higher than wide: the wheel stays in the square, nothing is written outside the bitmap.
  TBitmap Tall(21, 200, pf32bit);
  // On a white background, the wheel must stay within the top 21 x 21 square, so fewer than 441
  // pixels change, and more than 100 must.
  RastPainter->Paint_HueSaturationCircle(&Tall, 200, 0x00FFFFFF, 1);
  int Painted = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 21; ++x) Painted += Tall.ScanLine(y)[x * 4] != 255 || Tall.ScanLine(y)[x * 4 + 1] != 255;
  EXPECT_GT(Painted, 100);
  EXPECT_LT(Painted, 21 * 21);
}

TEST(RastPaint, GradientsPaintTheirColumns) {
  TBitmap Bmp(400, 2, pf24bit);
  // In the value gradient, column v (0 to 255) holds value v. Columns past 255 keep the
  // background, whose blue byte is 0x10.
  RastPainter->Paint_HSVGradient(&Bmp, cValue, 0, 0, 0, 0x00102030);
  EXPECT_EQ(Bmp.ScanLine(1)[255 * 3], 255);
  EXPECT_EQ(Bmp.ScanLine(1)[100 * 3], 100);
  EXPECT_EQ(Bmp.ScanLine(0)[256 * 3], 0x10);  // background blue
  // The three factors scale red, green and blue by the column: at column 300 red is 300 & 0xFF =
  // 44 and green 150, and at column 100 blue is 200.
  RastPainter->Paint_RGBGradient(&Bmp, 1.0, 0.5, 2.0, 0);
  EXPECT_EQ(Bmp.ScanLine(0)[300 * 3 + 2], 300 & 0xFF);  // red wraps to its low 8 bits
  EXPECT_EQ(Bmp.ScanLine(0)[300 * 3 + 1], 150);
  EXPECT_EQ(Bmp.ScanLine(0)[100 * 3 + 0], 200);
}

}  // namespace
