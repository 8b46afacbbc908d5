#include "RastLib/RastShapePaint.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t Pen = 0x11, Brush = 0x22;

// A pixel canvas in a plain buffer, with a guard band after it that nothing may touch.
struct TTestCanvas {
  int32_t W, H, Bpp, RowBytes;
  bool UpWard;
  std::vector<uint8_t> Mem;
  static constexpr size_t Guard = 64;

  TTestCanvas(int32_t Width, int32_t Height, int32_t BytesPerPixel = 1, bool Up = false)
      : W(Width), H(Height), Bpp(BytesPerPixel), RowBytes((Width * BytesPerPixel + 3) / 4 * 4), UpWard(Up),
        Mem(size_t(RowBytes) * size_t(Height) + Guard, 0) {}

  uint8_t* Scan0() { return Mem.data(); }
  uint8_t* At(int32_t x, int32_t y) {
    const int32_t Row = UpWard ? H - 1 - y : y;
    return Mem.data() + size_t(Row) * size_t(RowBytes) + size_t(x) * size_t(Bpp);
  }
  uint8_t Px(int32_t x, int32_t y) { return *At(x, y); }
  bool GuardIntact() const {
    for (size_t i = Mem.size() - Guard; i < Mem.size(); ++i)
      if (Mem[i] != 0) return false;
    return true;
  }
  // Row y as text: '.' for 0, 'P' pen, 'B' brush, '?' other.
  std::string RowText(int32_t y, int32_t x0, int32_t x1) {
    std::string s;
    for (int32_t x = x0; x <= x1; ++x) {
      const uint8_t v = Px(x, y);
      s += v == 0 ? '.' : v == Pen ? 'P' : v == Brush ? 'B' : '?';
    }
    return s;
  }
  int Count(uint8_t Value) {
    int n = 0;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) n += Px(x, y) == Value;
    return n;
  }
};

#define CANVAS(c) (c).Scan0(), (c).RowBytes, (c).W, (c).H, (c).Bpp, LongBool((c).UpWard)

class RastShapePaintTest : public ::testing::Test {
protected:
  TRastShapePainter& P = *RastShapePainter;
};

}  // namespace

TEST_F(RastShapePaintTest, TheInstanceIsTheModulesOneAndFixesPolygonGaps) {
  ASSERT_NE(RastShapePainter, nullptr);
  EXPECT_TRUE(P.FFixPolygonGap);
  EXPECT_EQ(ToUtf8(P.UnitFileName()), "RastShapePaint");
  EXPECT_THROW(P.RastShapPainterProc(0), EAbstractError);
}

TEST_F(RastShapePaintTest, ThinLinesLeaveTheEndPixelOut) {
  TTestCanvas c(8, 4);
  P.Line(0, 0, 3, 0, 1, Pen, CANVAS(c), leRound);
  EXPECT_EQ(c.RowText(0, 0, 4), "PPP..");
  P.Line(5, 2, 5, 2, 1, Pen, CANVAS(c), leRound);  // length 0: nothing
  EXPECT_EQ(c.Px(5, 2), 0);
  // A diagonal walks one step on each axis per pixel.
  TTestCanvas d(6, 6);
  P.Line(0, 0, 4, 4, 1, Pen, CANVAS(d), leRound);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.Px(i, i), Pen) << i;
  EXPECT_EQ(d.Count(Pen), 4);
}

TEST_F(RastShapePaintTest, LinesAreClippedToTheCanvas) {
  TTestCanvas c(10, 10, 3);
  P.Line(-100, 5, 100, 5, 1, 0xABCDEF, CANVAS(c), leRound);
  // Clipped to columns 0..9 first; the clipped end pixel is an end pixel and left out.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(c.At(x, 5)[0], 0xEF) << x;
  EXPECT_EQ(c.At(9, 5)[0], 0);
  EXPECT_EQ(c.At(3, 5)[2], 0xAB);
  P.Line(-5, -5, -1, 20, 1, Pen, CANVAS(c), leRound);  // wholly left of the canvas
  P.Line(3, 12, 7, 40, 1, Pen, CANVAS(c), leRound);    // wholly below
  EXPECT_EQ(c.Count(Pen), 0);
  EXPECT_TRUE(c.GuardIntact());
}

TEST_F(RastShapePaintTest, APolylineSegmentOfLengthZeroSetsItsPixel) {
  TTestCanvas c(8, 8);
  const std::vector<TPoint> Pts{{2, 2}, {2, 2}};
  P.PolyLine(Pts, 0, 2, 1, Pen, CANVAS(c), 0);
  EXPECT_EQ(c.Px(2, 2), Pen);
  EXPECT_EQ(c.Count(Pen), 1);
}

TEST_F(RastShapePaintTest, OutlinesCloseWithoutAnEntryAfterTheLastPoint) {
  // The array holds exactly the polygon's points: the closing edge is drawn all the same.
  TTestCanvas c(8, 8);
  const std::vector<TPoint> Square{{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  P.Polygon_Outline(Square, 0, 4, Pen, CANVAS(c));
  EXPECT_EQ(c.RowText(1, 0, 6), ".PPPPP.");
  EXPECT_EQ(c.RowText(3, 0, 6), ".P...P.");
  EXPECT_EQ(c.RowText(5, 0, 6), ".PPPPP.");
  EXPECT_EQ(c.Count(Pen), 16);
  EXPECT_TRUE(c.GuardIntact());
}

TEST_F(RastShapePaintTest, PointRangesBeyondTheArrayDrawNothing) {
  TTestCanvas c(8, 8);
  const std::vector<TPoint> Tri{{1, 1}, {6, 1}, {1, 6}};
  P.Polygon_Outline(Tri, 1, 3, Pen, CANVAS(c));
  P.Polygon(Tri, 0, 4, 1, Pen, Brush, true, CANVAS(c));
  P.PolyLine(Tri, 2, 2, 1, Pen, CANVAS(c), 0);
  P.Polygon(Tri, -1, 3, 1, Pen, Brush, true, CANVAS(c));
  EXPECT_EQ(c.Count(0), 64);
}

TEST_F(RastShapePaintTest, TriangleFillTakesTheBottomVertexRowButNotTheTopOne) {
  // Apex (5, 1) at the top, base row 5: only the flat base edge reaches row 5 twice.
  TTestCanvas c(11, 8);
  const std::vector<TPoint> Tri{{5, 1}, {9, 5}, {1, 5}};
  P.Polygon(Tri, 0, 3, 1, Pen, Brush, true, CANVAS(c));
  EXPECT_EQ(c.RowText(1, 0, 10), "...........");  // the apex row gets no crossing
  EXPECT_EQ(c.RowText(2, 0, 10), "....BBB....");
  EXPECT_EQ(c.RowText(4, 0, 10), "..BBBBBBB..");
  EXPECT_EQ(c.RowText(5, 0, 10), ".BBBBBBBBB.");
  EXPECT_EQ(c.Count(Pen), 0);  // the outline is not drawn over the fill
}

TEST_F(RastShapePaintTest, FlatEdgesFillTheirWholeRowAtTopAndBottom) {
  TTestCanvas c(12, 8);
  const std::vector<TPoint> Rect{{2, 1}, {9, 1}, {9, 5}, {2, 5}};
  P.Polygon(Rect, 0, 4, 1, Pen, Brush, true, CANVAS(c));
  for (int y = 1; y <= 5; ++y) EXPECT_EQ(c.RowText(y, 0, 11), "..BBBBBBBB..") << "row " << y;
  EXPECT_EQ(c.Count(Brush), 8 * 5);
  // Without the gap fixing the flat top row stays empty.
  TTestCanvas d(12, 8);
  P.FFixPolygonGap = false;
  P.Polygon(Rect, 0, 4, 1, Pen, Brush, true, CANVAS(d));
  P.FFixPolygonGap = true;
  EXPECT_EQ(d.RowText(1, 0, 11), "............");
  EXPECT_EQ(d.RowText(2, 0, 11), "..BBBBBBBB..");
}

TEST_F(RastShapePaintTest, ConcaveAndSelfOverlappingPolygonsFillByPairs) {
  // A U shape: the notch from row 3 down stays empty.
  TTestCanvas c(12, 10);
  const std::vector<TPoint> U{{1, 1}, {10, 1}, {10, 8}, {7, 8}, {7, 3}, {4, 3}, {4, 8}, {1, 8}};
  P.Polygon(U, 0, int32_t(U.size()), 1, Pen, Brush, true, CANVAS(c));
  EXPECT_EQ(c.RowText(2, 0, 11), ".BBBBBBBBBB.");
  EXPECT_EQ(c.RowText(5, 0, 11), ".BBBB..BBBB.");
  EXPECT_EQ(c.RowText(8, 0, 11), ".BBBB..BBBB.");
}

TEST_F(RastShapePaintTest, AOneColumnPolygonIsDrawnAsALineInThePenColour) {
  TTestCanvas c(8, 8);
  const std::vector<TPoint> Thin{{3, 1}, {3, 6}, {3, 4}};
  P.Polygon(Thin, 0, 3, 1, Pen, Brush, true, CANVAS(c));
  for (int y = 1; y < 6; ++y) EXPECT_EQ(c.Px(3, y), Pen) << y;
  EXPECT_EQ(c.Count(Brush), 0);
  // Not solid: the outline.
  TTestCanvas d(8, 8);
  const std::vector<TPoint> Tri{{1, 1}, {6, 1}, {1, 6}};
  P.Polygon(Tri, 0, 3, 1, Pen, Brush, false, CANVAS(d));
  EXPECT_EQ(d.Count(Brush), 0);
  EXPECT_EQ(d.RowText(1, 0, 7), ".PPPPPP.");  // (6, 1) starts the slanted edge
}

TEST_F(RastShapePaintTest, PolygonsReachingOffTheCanvasStayInside) {
  TTestCanvas c(16, 16, 3, true);
  const std::vector<TPoint> Big{{-40, -30}, {70, -20}, {60, 90}, {-50, 50}, {8, 8}};
  P.Polygon(Big, 0, int32_t(Big.size()), 1, Pen, 0x010203, true, CANVAS(c));
  EXPECT_TRUE(c.GuardIntact());
  EXPECT_EQ(c.At(0, 0)[0], 0x03);
  const std::vector<TPoint> Off{{-40, -30}, {-20, -20}, {-30, -5}};
  TTestCanvas d(16, 16);
  P.Polygon(Off, 0, 3, 1, Pen, Brush, true, CANVAS(d));
  EXPECT_EQ(d.Count(0), 256);
}

TEST_F(RastShapePaintTest, RectangleBorderIsCentredOnTheCorners) {
  TTestCanvas c(32, 32);
  P.Rectangle(10, 10, 20, 20, 3, Pen, Brush, CANVAS(c));
  EXPECT_EQ(c.RowText(9, 8, 22), ".PPPPPPPPPPPPP.");
  EXPECT_EQ(c.RowText(11, 8, 22), ".PPPPPPPPPPPPP.");
  EXPECT_EQ(c.RowText(12, 8, 22), ".PPPBBBBBBBPPP.");
  EXPECT_EQ(c.RowText(18, 8, 22), ".PPPBBBBBBBPPP.");
  EXPECT_EQ(c.RowText(21, 8, 22), ".PPPPPPPPPPPPP.");
  EXPECT_EQ(c.RowText(22, 8, 22), "...............");
  EXPECT_EQ(c.Count(Brush), 7 * 7);
  // Corners in either order, clipped at the canvas.
  TTestCanvas d(8, 8);
  P.Rectangle(20, 20, -5, 3, 1, Pen, Brush, CANVAS(d));
  EXPECT_EQ(d.RowText(3, 0, 7), "PPPPPPPP");
  EXPECT_EQ(d.RowText(4, 0, 7), "BBBBBBBB");
  EXPECT_TRUE(d.GuardIntact());
}

TEST_F(RastShapePaintTest, EllipseRingAndInterior) {
  TTestCanvas c(40, 40);
  P.Ellipse(10, 10, 30, 30, 1, Pen, Brush, true, CANVAS(c));
  EXPECT_EQ(c.RowText(10, 16, 24), "..PPPPP..");  // the first row, widened towards the next
  EXPECT_EQ(c.RowText(20, 9, 31), ".PBBBBBBBBBBBBBBBBBBBP.");
  EXPECT_EQ(c.Px(20, 20), Brush);
  EXPECT_EQ(c.RowText(31, 0, 39), std::string(40, '.'));
  // Not solid: the inside is left as it was.
  TTestCanvas d(40, 40);
  P.Ellipse(10, 10, 30, 30, 1, Pen, Brush, false, CANVAS(d));
  EXPECT_EQ(d.Count(Brush), 0);
  EXPECT_EQ(d.Px(20, 20), 0);
  EXPECT_EQ(d.Px(10, 20), Pen);
}

TEST_F(RastShapePaintTest, EllipsesWithoutWidthOrLargerThanTheCanvas) {
  TTestCanvas c(8, 8);
  P.Ellipse(3, 2, 3, 7, 1, Pen, Brush, true, CANVAS(c));
  EXPECT_EQ(c.Px(3, 2), Pen);
  EXPECT_EQ(c.Count(Pen), 1);
  TTestCanvas d(16, 16, 4, true);
  P.Ellipse(-100, -80, 120, 90, 5, Pen, Brush, true, CANVAS(d));
  EXPECT_EQ(d.At(8, 8)[0], Brush);
  EXPECT_TRUE(d.GuardIntact());
}

TEST_F(RastShapePaintTest, OnABottomUpCanvasRowZeroIsTheLastRowInMemory) {
  TTestCanvas c(4, 3, 1, true);
  P.SetPixel(1, 0, Pen, CANVAS(c));
  EXPECT_EQ(c.Mem[2 * size_t(c.RowBytes) + 1], Pen);
  P.SetPixel(4, 0, Pen, CANVAS(c));  // off the canvas
  P.SetPixel(0, -1, Pen, CANVAS(c));
  EXPECT_EQ(c.Count(Pen), 1);
}

TEST_F(RastShapePaintTest, ColoursAreWrittenLowByteFirstInThePixelSize) {
  TTestCanvas c(4, 1, 3);
  P.SetPixel(1, 0, 0x00302010, CANVAS(c));
  EXPECT_EQ(c.At(1, 0)[0], 0x10);
  EXPECT_EQ(c.At(1, 0)[1], 0x20);
  EXPECT_EQ(c.At(1, 0)[2], 0x30);
  EXPECT_EQ(c.At(2, 0)[0], 0);
}

TEST_F(RastShapePaintTest, ThickLinesFillTheirStroke) {
  TTestCanvas c(32, 20);
  P.Line(10, 10, 20, 10, 4, Pen, CANVAS(c), leSqrFlat);
  EXPECT_EQ(c.RowText(8, 8, 22), "..PPPPPPPPPPP..");
  EXPECT_EQ(c.RowText(12, 8, 22), "..PPPPPPPPPPP..");
  EXPECT_EQ(c.RowText(13, 8, 22), "...............");
  TTestCanvas d(32, 20);
  P.Line(10, 10, 20, 10, 4, Pen, CANVAS(d), leSqrExtend);
  EXPECT_EQ(d.RowText(10, 6, 24), "..PPPPPPPPPPPPPPP..");
  TTestCanvas e(32, 20);
  P.Line(10, 10, 20, 10, 6, Pen, CANVAS(e), leRound);
  EXPECT_EQ(e.Px(7, 10), Pen);   // the round end reaches 3 pixels past the start
  EXPECT_EQ(e.Px(7, 7), 0);      // but not into the box's corner
  EXPECT_EQ(e.Px(15, 7), Pen);
  TTestCanvas f(32, 20);
  P.Line(10, 10, 20, 10, 6, Pen, CANVAS(f), leShape);
  EXPECT_EQ(f.Count(Pen), 0);
}

TEST_F(RastShapePaintTest, ColourSumsOfThePolygonsPixels) {
  TTestCanvas c(10, 10, 3);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      uint8_t* p = c.At(x, y);
      p[0] = 10, p[1] = 20, p[2] = 30;
    }
  const std::vector<TPoint> Rect{{2, 2}, {5, 2}, {5, 4}, {2, 4}};
  uint64_t R, G, B, N;
  EXPECT_TRUE(bool(P.Get_PolygonAverageColor(R, G, B, N, Rect, 0, 4, CANVAS(c))));
  EXPECT_EQ(N, 12u);
  EXPECT_EQ(R, 30u * 12);
  EXPECT_EQ(G, 20u * 12);
  EXPECT_EQ(B, 10u * 12);
  // One byte per pixel, or too few points: nothing counted.
  TTestCanvas d(10, 10, 1);
  EXPECT_FALSE(bool(P.Get_PolygonAverageColor(R, G, B, N, Rect, 0, 4, CANVAS(d))));
  EXPECT_FALSE(bool(P.Get_PolygonAverageColor(R, G, B, N, Rect, 0, 2, CANVAS(c))));
  EXPECT_EQ(N, 0u);
}

TEST_F(RastShapePaintTest, ColourSumsDoNotOverflowAboveTwoToThe24Pixels) {
  // 5,000 x 4,000 pixels of value 255 in every row: every image row reads the same memory row
  // (a row distance of 0), so the image costs one row of memory.
  const int32_t W = 5000, H = 4000;
  std::vector<uint8_t> Row(size_t(W) * 3, 255);
  const std::vector<TPoint> All{{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}};
  uint64_t R, G, B, N;
  ASSERT_TRUE(bool(P.Get_PolygonAverageColor(R, G, B, N, All, 0, 4, Row.data(), 0, W, H, 3, LongBool(false))));
  EXPECT_EQ(N, uint64_t(W) * H);
  EXPECT_EQ(R, 255 * uint64_t(W) * H);
  EXPECT_EQ(B, 255 * uint64_t(W) * H);
}

TEST_F(RastShapePaintTest, PolygonBufferMovesEdgesAndJoinsThem) {
  const std::vector<TPoint> Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // counter-clockwise, y up
  std::vector<TPoint> Out(16);
  int32_t n = -1;
  P.PolygonBuffer(Square, 4, -1, Out, n);  // inwards: neighbouring edges cross
  ASSERT_EQ(n, 4);
  EXPECT_EQ(Out[0], (TPoint{9, 1}));
  EXPECT_EQ(Out[1], (TPoint{9, 9}));
  EXPECT_EQ(Out[2], (TPoint{1, 9}));
  EXPECT_EQ(Out[3], (TPoint{1, 1}));
  P.PolygonBuffer(Square, 4, 1, Out, n);  // outwards: the corners are cut
  ASSERT_EQ(n, 8);
  EXPECT_EQ(Out[0], (TPoint{10, -1}));
  EXPECT_EQ(Out[1], (TPoint{11, 0}));
  // Repeated points make no edge.
  const std::vector<TPoint> Repeats{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  P.PolygonBuffer(Repeats, 5, -1, Out, n);
  EXPECT_EQ(n, 4);
}

TEST_F(RastShapePaintTest, PolygonBufferWritesNothingIntoTooSmallAnOutput) {
  const std::vector<TPoint> Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<TPoint> Out(7, TPoint{-7, -7});
  int32_t n = -1;
  P.PolygonBuffer(Square, 4, 1, Out, n);  // needs 8
  EXPECT_EQ(n, 0);
  for (const TPoint& Q : Out) EXPECT_EQ(Q, (TPoint{-7, -7}));
  P.PolygonBuffer(Square, 2, 1, Out, n);
  EXPECT_EQ(n, 0);
}

TEST_F(RastShapePaintTest, FillDoesNotDependOnTheOrderOfThePoints) {
  // A concave star of 200 points, given forwards, backwards and from another first point.
  std::vector<TPoint> Star;
  for (int i = 0; i < 200; ++i) {
    const double a = 2 * 3.14159265358979 * i / 200, r = (i % 2 ? 40 : 120) + (i * 37 % 11);
    Star.push_back({int32_t(128 + r * std::cos(a)), int32_t(128 + r * std::sin(a))});
  }
  std::vector<TPoint> Reversed(Star.rbegin(), Star.rend());
  std::vector<TPoint> Rotated(Star.begin() + 77, Star.end());
  Rotated.insert(Rotated.end(), Star.begin(), Star.begin() + 77);
  TTestCanvas a(256, 256), b(256, 256), c(256, 256);
  P.Polygon(Star, 0, 200, 1, Pen, Brush, true, CANVAS(a));
  P.Polygon(Reversed, 0, 200, 1, Pen, Brush, true, CANVAS(b));
  P.Polygon(Rotated, 0, 200, 1, Pen, Brush, true, CANVAS(c));
  EXPECT_GT(a.Count(Brush), 10000);
  EXPECT_EQ(a.Mem, b.Mem);
  EXPECT_EQ(a.Mem, c.Mem);
  // The sums count exactly the pixels the fill paints.
  TTestCanvas d(256, 256, 3);
  uint64_t R, G, B, N;
  ASSERT_TRUE(bool(P.Get_PolygonAverageColor(R, G, B, N, Star, 0, 200, CANVAS(d))));
  EXPECT_EQ(N, uint64_t(a.Count(Brush)));
}
