// The drawing operations of TCanvas: shapes become spans of pixels per row (pen, pen gap or
// brush), which are then combined with the bitmap's pixel values by the pen mode. Collecting the
// spans of a whole call first lets every pixel be painted once, the pen over the brush.
#include "Toolkit/Graphics.h"
#include "Toolkit/TextRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace {

__extension__ typedef __int128 TInt128;

enum TCode : uint8_t { cdNone, cdBrush, cdGap, cdPen };  // the higher code wins a pixel

struct TSpan {
  int32_t Y, X0, X1;
  TCode Code;
};

// The spans of one drawing call, clipped to the bitmap.
class TSpans {
public:
  explicit TSpans(const TBitmap& B) : FWidth(B.Width()), FHeight(B.Height()) {}
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void Add(int64_t Y, int64_t X0, int64_t X1, TCode Code) {
    if (Code == cdNone || Y < 0 || Y >= FHeight) return;
    if (X0 > X1) std::swap(X0, X1);
    X0 = std::max<int64_t>(X0, 0);
    X1 = std::min<int64_t>(X1, FWidth - 1);
    if (X0 <= X1) FItems.push_back({int32_t(Y), int32_t(X0), int32_t(X1), Code});
  }
  std::vector<TSpan>& Items() { return FItems; }

private:
  int32_t FWidth, FHeight;
  std::vector<TSpan> FItems;
};

int64_t FloorDiv(TInt128 a, int64_t b) {  // b > 0
  TInt128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return int64_t(q);
}
int64_t CeilDiv(TInt128 a, int64_t b) { return -FloorDiv(-a, b); }

// --- Pixel values ----------------------------------------------------------------------------

uint32_t GetRaw(const uint8_t* Row, TPixelFormat F, int32_t X) {
  switch (F) {
    case pf1bit: return (Row[X >> 3] >> (7 - (X & 7))) & 1u;
    case pf4bit: return (Row[X >> 1] >> ((X & 1) ? 0 : 4)) & 15u;
    case pf8bit: return Row[X];
    case pf15bit:
    case pf16bit: return uint32_t(Row[2 * X]) | uint32_t(Row[2 * X + 1]) << 8;
    case pf32bit: {
      const uint8_t* p = Row + 4 * X;
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    default: {
      const uint8_t* p = Row + 3 * X;
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  }
}

void SetRaw(uint8_t* Row, TPixelFormat F, int32_t X, uint32_t V) {
  switch (F) {
    case pf1bit: {
      const auto Mask = uint8_t(0x80u >> (X & 7));
      Row[X >> 3] = uint8_t((Row[X >> 3] & ~Mask) | ((V & 1u) ? Mask : 0));
      break;
    }
    case pf4bit: {
      const int32_t Shift = (X & 1) ? 0 : 4;
      Row[X >> 1] = uint8_t((Row[X >> 1] & ~(0xF << Shift)) | ((V & 15u) << Shift));
      break;
    }
    case pf8bit: Row[X] = uint8_t(V); break;
    case pf15bit:
    case pf16bit:
      Row[2 * X] = uint8_t(V);
      Row[2 * X + 1] = uint8_t(V >> 8);
      break;
    case pf32bit:
      for (int32_t i = 0; i < 4; ++i) Row[4 * X + i] = uint8_t(V >> (8 * i));
      break;
    default:
      for (int32_t i = 0; i < 3; ++i) Row[3 * X + i] = uint8_t(V >> (8 * i));
      break;
  }
}

// The bits of a pixel value that hold its colour.
uint32_t ColorBits(TPixelFormat F) {
  switch (F) {
    case pf1bit: return 1;
    case pf4bit: return 15;
    case pf8bit: return 255;
    case pf15bit: return 0x7FFF;
    case pf16bit: return 0xFFFF;
    default: return 0xFFFFFF;
  }
}

uint32_t Narrow(uint8_t c, uint32_t Max) { return (c * Max + 127) / 255; }

// The pixel value a colour is written as (the same as the pixel writers give it).
uint32_t RawOfColor(const TBitmap& B, TColor C) {
  const uint8_t r = ColorRed(C), g = ColorGreen(C), b = ColorBlue(C);
  switch (B.PixelFormat()) {
    case pf1bit:
    case pf4bit:
    case pf8bit: return uint32_t(NearestColorIndex(B.ColorTable().data(), int32_t(B.ColorTable().size()), r, g, b));
    case pf15bit: return Narrow(r, 31) << 10 | Narrow(g, 31) << 5 | Narrow(b, 31);
    case pf16bit: return Narrow(r, 31) << 11 | Narrow(g, 63) << 5 | Narrow(b, 31);
    default: return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
  }
}

uint32_t Combine(TPenMode Mode, uint32_t P, uint32_t D) {
  switch (Mode) {
    case pmBlack: return 0;
    case pmWhite: return ~0u;
    case pmNop: return D;
    case pmNot: return ~D;
    case pmCopy: return P;
    case pmNotCopy: return ~P;
    case pmMergePenNot: return P | ~D;
    case pmMaskPenNot: return P & ~D;
    case pmMergeNotPen: return ~P | D;
    case pmMaskNotPen: return ~P & D;
    case pmMerge: return P | D;
    case pmNotMerge: return ~(P | D);
    case pmMask: return P & D;
    case pmNotMask: return ~(P & D);
    case pmXor: return P ^ D;
    case pmNotXor: return ~(P ^ D);
  }
  return D;
}

// Paints the spans: pen pixels in PenColor, gaps and brush pixels in BrushColor, combined by Mode.
void Paint(TBitmap& B, TSpans& S, TColor PenColor, TColor BrushColor, TPenMode Mode) {
  std::vector<TSpan>& Items = S.Items();
  if (Items.empty() || Mode == pmNop || B.Empty()) return;
  std::sort(Items.begin(), Items.end(), [](const TSpan& a, const TSpan& b) { return a.Y < b.Y; });
  const TPixelFormat F = B.PixelFormat();
  const uint32_t Bits = ColorBits(F);
  const uint32_t Pen = RawOfColor(B, PenColor) & Bits, Brush = RawOfColor(B, BrushColor) & Bits;
  const bool Opaque = Mode == pmBlack || Mode == pmWhite || Mode == pmCopy || Mode == pmNotCopy;
  std::vector<uint8_t> Codes;
  for (size_t i = 0; i < Items.size();) {
    const int32_t Y = Items[i].Y;
    size_t j = i;
    int32_t X0 = Items[i].X0, X1 = Items[i].X1;
    for (; j < Items.size() && Items[j].Y == Y; ++j) X0 = std::min(X0, Items[j].X0), X1 = std::max(X1, Items[j].X1);
    Codes.assign(size_t(X1 - X0 + 1), cdNone);
    for (size_t k = i; k < j; ++k)
      for (int32_t x = Items[k].X0; x <= Items[k].X1; ++x) Codes[size_t(x - X0)] = std::max<uint8_t>(Codes[size_t(x - X0)], Items[k].Code);
    uint8_t* Row = B.ScanLine(Y);
    for (int32_t x = X0; x <= X1; ++x) {
      const uint8_t c = Codes[size_t(x - X0)];
      if (c == cdNone) continue;
      const uint32_t D = GetRaw(Row, F, x);
      uint32_t V = Combine(Mode, c == cdPen ? Pen : Brush, D & Bits) & Bits;
      if (F == pf32bit) V |= Opaque ? 0xFF000000u : (D & 0xFF000000u);
      SetRaw(Row, F, x, V);
    }
    i = j;
  }
}

// --- Pens --------------------------------------------------------------------------------------

// The on and off runs of a styled 1-pixel pen; empty for a solid one.
std::vector<int32_t> PatternOf(TPenStyle Style) {
  switch (Style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// What one drawing call draws its outline with.
struct TStroke {
  bool Visible;           // not psClear
  int32_t Width;          // at least 1
  std::vector<int32_t> Pattern;
  int32_t Period = 0;
  bool Gaps;              // gaps drawn in the brush colour
  int64_t Position = 0;   // pixels of the pattern used so far

  TStroke(const TPen& Pen, const TBrush& Brush)
      : Visible(Pen.Style != psClear), Width(std::max(Pen.Width, 1)),
        Pattern(Width == 1 ? PatternOf(Pen.Style) : std::vector<int32_t>{}), Gaps(Brush.Style == bsSolid) {
    for (int32_t n : Pattern) Period += n;
  }
  TCode CodeAt(int64_t Step) const {
    if (Pattern.empty()) return cdPen;
    int64_t p = Step % Period;
    for (size_t k = 0; k < Pattern.size(); ++k) {
      if (p < Pattern[k]) return (k % 2 == 0) ? cdPen : (Gaps ? cdGap : cdNone);
      p -= Pattern[k];
    }
    return cdNone;
  }
};

// A 1-pixel line without its end point.
void ThinSegment(TSpans& S, TStroke& K, TPoint A, TPoint B) {
  const int64_t dx = int64_t(B.X) - A.X, dy = int64_t(B.Y) - A.Y;
  const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) return;
  const bool XMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t Start = XMajor ? A.X : A.Y, Step = (XMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t Other = XMajor ? A.Y : A.X, dOther = XMajor ? dy : dx;
  const int64_t Limit = (XMajor ? S.Width() : S.Height()) - 1;
  // The steps whose major coordinate lies inside the bitmap.
  int64_t i0 = Step > 0 ? -Start : Start - Limit, i1 = Step > 0 ? Limit - Start : Start;
  i0 = std::max<int64_t>(i0, 0);
  i1 = std::min<int64_t>(i1, n - 1);
  for (int64_t i = i0; i <= i1; ++i) {
    const int64_t Major = Start + i * Step;
    const int64_t Minor = Other + FloorDiv(TInt128(2) * i * dOther + n, 2 * n);
    const TCode Code = K.CodeAt(K.Position + i);
    if (XMajor)
      S.Add(Minor, Major, Major, Code);
    else
      S.Add(Major, Minor, Minor, Code);
  }
  K.Position += n;
}

// Segments far outside any bitmap are first cut to a box that keeps the arithmetic below exact.
constexpr double FarLimit = double(1 << 24);

bool CutToFarBox(TPoint& A, TPoint& B) {
  if (std::abs(int64_t(A.X)) <= FarLimit && std::abs(int64_t(A.Y)) <= FarLimit && std::abs(int64_t(B.X)) <= FarLimit &&
      std::abs(int64_t(B.Y)) <= FarLimit)
    return true;
  double t0 = 0, t1 = 1;
  const double x = A.X, y = A.Y, dx = double(B.X) - A.X, dy = double(B.Y) - A.Y;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x + FarLimit, FarLimit - x, y + FarLimit, FarLimit - y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
    } else {
      const double r = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
    }
  }
  if (t0 > t1) return false;
  const TPoint NA{int32_t(std::lround(x + t0 * dx)), int32_t(std::lround(y + t0 * dy))};
  const TPoint NB{int32_t(std::lround(x + t1 * dx)), int32_t(std::lround(y + t1 * dy))};
  A = NA;
  B = NB;
  return true;
}

// A line of a wide pen: the pixels whose centres lie within Width/2 of the segment, computed in
// doubled coordinates (an even width's pixel centres sit at odd doubled positions, which moves
// the pen half a pixel up and left).
void WideSegment(TSpans& S, int32_t Width, TPoint A, TPoint B) {
  if (!CutToFarBox(A, B)) return;
  const int64_t s = Width % 2 == 0 ? 1 : 0, R = Width;
  const int64_t ax = 2 * int64_t(A.X), ay = 2 * int64_t(A.Y), bx = 2 * int64_t(B.X), by = 2 * int64_t(B.Y);
  const int64_t dx = bx - ax, dy = by - ay;
  const TInt128 Len2 = TInt128(dx) * dx + TInt128(dy) * dy;
  const auto Covered = [&](int64_t px, int64_t py) {
    const int64_t X = 2 * px + s, Y = 2 * py + s;
    const int64_t qx = X - ax, qy = Y - ay;
    const TInt128 t = TInt128(qx) * dx + TInt128(qy) * dy;
    if (Len2 == 0 || t <= 0) return TInt128(qx) * qx + TInt128(qy) * qy <= TInt128(R) * R;
    if (t >= Len2) {
      const int64_t rx = X - bx, ry = Y - by;
      return TInt128(rx) * rx + TInt128(ry) * ry <= TInt128(R) * R;
    }
    const TInt128 Cross = TInt128(qx) * dy - TInt128(qy) * dx;
    return Cross * Cross <= TInt128(R) * R * Len2;
  };
  const int64_t yLo = std::min(ay, by) - R, yHi = std::max(ay, by) + R;
  const int64_t Row0 = std::max<int64_t>(CeilDiv(yLo - s, 2), 0), Row1 = std::min<int64_t>(FloorDiv(yHi - s, 2), S.Height() - 1);
  for (int64_t py = Row0; py <= Row1; ++py) {
    // The centre line's columns within reach of this row bound the row's pixels.
    const int64_t Yc = 2 * py + s;
    double xa, xb;
    if (dy == 0) {
      xa = double(std::min(ax, bx));
      xb = double(std::max(ax, bx));
    } else {
      const double y0 = double(std::max(Yc - R, std::min(ay, by))), y1 = double(std::min(Yc + R, std::max(ay, by)));
      xa = double(ax) + (y0 - double(ay)) * double(dx) / double(dy);
      xb = double(ax) + (y1 - double(ay)) * double(dx) / double(dy);
      if (xa > xb) std::swap(xa, xb);
    }
    int64_t c0 = int64_t(std::floor((xa - double(R) - 2 - double(s)) / 2)) - 1;
    int64_t c1 = int64_t(std::ceil((xb + double(R) + 2 - double(s)) / 2)) + 1;
    c0 = std::max<int64_t>(c0, 0);
    c1 = std::min<int64_t>(c1, S.Width() - 1);
    while (c0 <= c1 && !Covered(c0, py)) ++c0;
    while (c1 >= c0 && !Covered(c1, py)) --c1;
    if (c0 <= c1) S.Add(py, c0, c1, cdPen);
  }
}

// The outline through the points; Closed adds the edge from the last point to the first.
void Outline(TSpans& S, TStroke& K, const TPoint* P, int32_t Count, bool Closed) {
  if (!K.Visible || !P || Count < 2) return;
  const int32_t Edges = Closed ? Count : Count - 1;
  for (int32_t i = 0; i < Edges; ++i) {
    const TPoint A = P[i], B = P[(i + 1) % Count];
    if (K.Width > 1)
      WideSegment(S, K.Width, A, B);
    else
      ThinSegment(S, K, A, B);
  }
}

// --- Ellipses ----------------------------------------------------------------------------------

// An ellipse in doubled coordinates: centre (CX, CY) and radii (RA, RB), all in half pixels;
// the centre of pixel (x, y) lies at (2x + 1, 2y + 1).
struct TEllipseShape {
  int64_t CX, CY, RA, RB;
};

// The pixels of row y whose centres lie inside the ellipse.
bool EllipseRow(const TEllipseShape& E, int64_t y, int64_t& x0, int64_t& x1) {
  if (E.RA < 0 || E.RB < 0) return false;
  const int64_t Yd = 2 * y + 1 - E.CY;
  if (std::llabs(Yd) > E.RB) return false;
  int64_t m;
  if (E.RB == 0) {
    m = E.RA;
  } else {
    const double rb = double(E.RB), yd = double(Yd);
    m = int64_t(std::floor(double(E.RA) * std::sqrt(std::max(0.0, rb * rb - yd * yd)) / rb));
    // Exact for every ellipse that fits a bitmap: the largest m with m²·RB² <= RA²·(RB² - Yd²).
    if (E.RA < (int64_t(1) << 30) && E.RB < (int64_t(1) << 30)) {
      const TInt128 Limit = TInt128(E.RA) * E.RA * (TInt128(E.RB) * E.RB - TInt128(Yd) * Yd);
      const TInt128 RB2 = TInt128(E.RB) * E.RB;
      while (m > 0 && TInt128(m) * m * RB2 > Limit) --m;
      while (TInt128(m + 1) * (m + 1) * RB2 <= Limit) ++m;
    }
  }
  x0 = CeilDiv(E.CX - m - 1, 2);
  x1 = FloorDiv(E.CX + m - 1, 2);
  return x0 <= x1;
}

// The pixels of row y inside the ellipse whose four neighbours are inside too.
bool EllipseInterior(const TEllipseShape& E, int64_t y, int64_t& x0, int64_t& x1) {
  int64_t a0, a1, b0, b1, c0, c1;
  if (!EllipseRow(E, y - 1, a0, a1) || !EllipseRow(E, y, b0, b1) || !EllipseRow(E, y + 1, c0, c1)) return false;
  x0 = std::max({a0, b0 + 1, c0});
  x1 = std::min({a1, b1 - 1, c1});
  return x0 <= x1;
}

void Order(int32_t& a, int32_t& b) {
  if (a > b) std::swap(a, b);
}

// A pen of width w reaches (w - 1) div 2 pixels beyond the path and w div 2 within it.
int32_t Outer(int32_t w) { return (w - 1) / 2; }
int32_t Inner(int32_t w) { return w / 2; }

// The band of an ellipse's pen in row y: Pen is set when there is one, and the interior in
// between when there is one.
struct TEllipseBand {
  TEllipseShape Out, In;
  bool Row(int64_t y, int64_t& o0, int64_t& o1, int64_t& i0, int64_t& i1, bool& HasInside) const {
    if (!EllipseRow(Out, y, o0, o1)) return false;
    HasInside = EllipseInterior(In, y, i0, i1);
    return true;
  }
};

TEllipseBand BandOf(int32_t L, int32_t T, int32_t R, int32_t B, int32_t Width) {
  const TEllipseShape E{int64_t(L) + R, int64_t(T) + B, int64_t(R) - L, int64_t(B) - T};
  const int64_t hi = Outer(Width), lo = Inner(Width);
  return {{E.CX, E.CY, E.RA + 2 * hi, E.RB + 2 * hi}, {E.CX, E.CY, E.RA - 2 * lo, E.RB - 2 * lo}};
}

// Moves a figure's path inwards so that its pen stays inside the rectangle (psInsideFrame).
void InsideFrame(const TPen& Pen, int32_t& L, int32_t& T, int32_t& R, int32_t& B) {
  const int32_t w = std::max(Pen.Width, 1);
  if (Pen.Style != psInsideFrame || w == 1) return;
  const int32_t lo = Inner(w), hi = Outer(w);
  if (int64_t(R) - L > int64_t(lo) + hi && int64_t(B) - T > int64_t(lo) + hi) {
    L += lo, T += lo;
    R -= hi, B -= hi;
  }
}

// True when V lies on the counter-clockwise sweep (y upwards) from S to E.
bool InSweep(int64_t sx, int64_t sy, int64_t ex, int64_t ey, int64_t vx, int64_t vy) {
  const auto Cross = [](int64_t ax, int64_t ay, int64_t bx, int64_t by) { return TInt128(ax) * by - TInt128(ay) * bx; };
  const TInt128 cse = Cross(sx, sy, ex, ey);
  if (cse > 0) return Cross(sx, sy, vx, vy) >= 0 && Cross(vx, vy, ex, ey) >= 0;
  if (cse < 0) return !(Cross(ex, ey, vx, vy) > 0 && Cross(vx, vy, sx, sy) > 0);
  if (TInt128(sx) * ex + TInt128(sy) * ey > 0 || (sx == 0 && sy == 0) || (ex == 0 && ey == 0)) return true;
  return Cross(sx, sy, vx, vy) >= 0;  // half a turn
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TCanvas::MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  const TPoint P[2] = {FPenPos, {X, Y}};
  FPenPos = P[1];
  Polyline(P, 2);
}

void TCanvas::Polyline(const TPoint* Points, int32_t Count) {
  TSpans S(*FBitmap);
  TStroke K(FPen, FBrush);
  Outline(S, K, Points, Count, false);
  Paint(*FBitmap, S, FPen.Color, FBrush.Color, FPen.Mode);
}

void TCanvas::Polygon(const TPoint* Points, int32_t Count) {
  if (!Points || Count < 2) return;
  TSpans S(*FBitmap);
  if (FBrush.Style == bsSolid && Count >= 3) {
    int64_t yMin = Points[0].Y, yMax = yMin;
    for (int32_t i = 1; i < Count; ++i) yMin = std::min<int64_t>(yMin, Points[i].Y), yMax = std::max<int64_t>(yMax, Points[i].Y);
    yMin = std::max<int64_t>(yMin, 0);
    yMax = std::min<int64_t>(yMax, S.Height() - 1);
    std::vector<int64_t> Cross;
    for (int64_t y = yMin; y <= yMax; ++y) {
      Cross.clear();
      for (int32_t i = 0; i < Count; ++i) {
        const TPoint& A = Points[i];
        const TPoint& B = Points[(i + 1) % Count];
        if (A.Y == B.Y || y < std::min(A.Y, B.Y) || y >= std::max(A.Y, B.Y)) continue;
        // The first pixel centre at or right of the crossing: ceil(Ax + (y - Ay)(Bx - Ax)/(By - Ay)).
        const int64_t Num = int64_t(B.X) - A.X, Den = int64_t(B.Y) - A.Y;
        const TInt128 t = TInt128(y - A.Y) * Num;
        const int64_t Offset = Den > 0 ? CeilDiv(t, Den) : CeilDiv(-t, -Den);
        Cross.push_back(A.X + Offset);
      }
      std::sort(Cross.begin(), Cross.end());
      for (size_t k = 0; k + 1 < Cross.size(); k += 2)
        if (Cross[k] < Cross[k + 1]) S.Add(y, Cross[k], Cross[k + 1] - 1, cdBrush);
    }
  }
  TStroke K(FPen, FBrush);
  Outline(S, K, Points, Count, true);
  Paint(*FBitmap, S, FPen.Color, FBrush.Color, FPen.Mode);
}

void TCanvas::Rectangle(int32_t L, int32_t T, int32_t R, int32_t B) {
  Order(L, R);
  Order(T, B);
  if (L == R || T == B) return;
  TSpans S(*FBitmap);
  const bool Fill = FBrush.Style == bsSolid;
  TStroke K(FPen, FBrush);
  if (!K.Visible) {
    if (Fill)
      for (int64_t y = std::max(T, 0); y <= std::min<int64_t>(int64_t(B) - 2, S.Height() - 1); ++y) S.Add(y, L, int64_t(R) - 2, cdBrush);
  } else if (!K.Pattern.empty()) {
    if (Fill)
      for (int64_t y = std::max<int64_t>(int64_t(T) + 1, 0); y <= std::min<int64_t>(int64_t(B) - 2, S.Height() - 1); ++y)
        S.Add(y, int64_t(L) + 1, int64_t(R) - 2, cdBrush);
    if (R - L == 1 || B - T == 1) {  // a single column or row: one line, its last pixel too
      const TPoint P[2] = {{L, T}, {R - 1, B - 1}};
      Outline(S, K, P, 2, false);
      S.Add(int64_t(B) - 1, int64_t(R) - 1, int64_t(R) - 1, K.CodeAt(K.Position));
    } else {
      const TPoint P[4] = {{L, T}, {R - 1, T}, {R - 1, B - 1}, {L, B - 1}};
      Outline(S, K, P, 4, true);
    }
  } else {
    InsideFrame(FPen, L, T, R, B);
    const int64_t lo = Inner(K.Width), hi = Outer(K.Width);
    const int64_t oL = L - lo, oT = T - lo, oR = int64_t(R) - 1 + hi, oB = int64_t(B) - 1 + hi;
    const int64_t iL = L + hi + 1, iT = T + hi + 1, iR = int64_t(R) - 2 - lo, iB = int64_t(B) - 2 - lo;
    for (int64_t y = std::max<int64_t>(oT, 0); y <= std::min<int64_t>(oB, S.Height() - 1); ++y) {
      if (y >= iT && y <= iB && iL <= iR) {
        S.Add(y, oL, iL - 1, cdPen);
        if (Fill) S.Add(y, iL, iR, cdBrush);
        S.Add(y, iR + 1, oR, cdPen);
      } else {
        S.Add(y, oL, oR, cdPen);
      }
    }
  }
  Paint(*FBitmap, S, FPen.Color, FBrush.Color, FPen.Mode);
}

void TCanvas::Ellipse(int32_t L, int32_t T, int32_t R, int32_t B) {
  Order(L, R);
  Order(T, B);
  if (L == R || T == B) return;
  TSpans S(*FBitmap);
  const bool Fill = FBrush.Style == bsSolid;
  const TStroke K(FPen, FBrush);
  if (!K.Visible) {
    if (Fill && R - L > 1 && B - T > 1) {
      const TEllipseShape E = BandOf(L, T, R - 1, B - 1, 1).Out;
      for (int64_t y = std::max(T, 0); y <= std::min<int64_t>(B, S.Height() - 1); ++y) {
        int64_t x0, x1;
        if (EllipseRow(E, y, x0, x1)) S.Add(y, x0, x1, cdBrush);
      }
    }
  } else {
    InsideFrame(FPen, L, T, R, B);
    const TEllipseBand Band = BandOf(L, T, R, B, K.Width);
    const int64_t hi = Outer(K.Width);
    for (int64_t y = std::max<int64_t>(T - hi, 0); y <= std::min<int64_t>(int64_t(B) - 1 + hi, S.Height() - 1); ++y) {
      int64_t o0, o1, i0 = 0, i1 = -1;
      bool HasInside = false;
      if (!Band.Row(y, o0, o1, i0, i1, HasInside)) continue;
      if (HasInside) {
        S.Add(y, o0, i0 - 1, cdPen);
        if (Fill) S.Add(y, i0, i1, cdBrush);
        S.Add(y, i1 + 1, o1, cdPen);
      } else {
        S.Add(y, o0, o1, cdPen);
      }
    }
  }
  Paint(*FBitmap, S, FPen.Color, FBrush.Color, FPen.Mode);
}

void TCanvas::Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) {
  Order(X1, X2);
  Order(Y1, Y2);
  if (X1 == X2 || Y1 == Y2 || FPen.Style == psClear) return;
  TSpans S(*FBitmap);
  InsideFrame(FPen, X1, Y1, X2, Y2);
  const int32_t Width = std::max(FPen.Width, 1);
  const TEllipseBand Band = BandOf(X1, Y1, X2, Y2, Width);
  const int64_t CX = Band.Out.CX, CY = Band.Out.CY;
  // Directions with y upwards, in doubled coordinates like the ellipse's centre; a point stands
  // where the centre of its pixel is, as the ends of lines do.
  const int64_t sx = 2 * int64_t(X3) + 1 - CX, sy = CY - 2 * int64_t(Y3) - 1;
  const int64_t ex = 2 * int64_t(X4) + 1 - CX, ey = CY - 2 * int64_t(Y4) - 1;
  const int64_t hi = Outer(Width);
  const auto AddRun = [&](int64_t y, int64_t a, int64_t b) {
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, S.Width() - 1);
    int64_t RunStart = -1;
    for (int64_t x = a; x <= b + 1; ++x) {
      const bool In = x <= b && InSweep(sx, sy, ex, ey, 2 * x + 1 - CX, CY - 2 * y - 1);
      if (In && RunStart < 0) RunStart = x;
      if (!In && RunStart >= 0) {
        S.Add(y, RunStart, x - 1, cdPen);
        RunStart = -1;
      }
    }
  };
  for (int64_t y = std::max<int64_t>(Y1 - hi, 0); y <= std::min<int64_t>(int64_t(Y2) - 1 + hi, S.Height() - 1); ++y) {
    int64_t o0, o1, i0 = 0, i1 = -1;
    bool HasInside = false;
    if (!Band.Row(y, o0, o1, i0, i1, HasInside)) continue;
    if (HasInside) {
      AddRun(y, o0, i0 - 1);
      AddRun(y, i1 + 1, o1);
    } else {
      AddRun(y, o0, o1);
    }
  }
  Paint(*FBitmap, S, FPen.Color, FBrush.Color, FPen.Mode);
}

void TCanvas::FillRect(const TRect& R) {
  if (FBrush.Style != bsSolid || R.Right <= R.Left || R.Bottom <= R.Top) return;
  TSpans S(*FBitmap);
  for (int64_t y = std::max(R.Top, 0); y <= std::min<int64_t>(int64_t(R.Bottom) - 1, S.Height() - 1); ++y)
    S.Add(y, R.Left, int64_t(R.Right) - 1, cdBrush);
  Paint(*FBitmap, S, FBrush.Color, FBrush.Color, pmCopy);
}

void TCanvas::FrameRect(const TRect& R) {
  if (FBrush.Style != bsSolid || R.Right <= R.Left || R.Bottom <= R.Top) return;
  TSpans S(*FBitmap);
  const int64_t Last = int64_t(R.Bottom) - 1, Right = int64_t(R.Right) - 1;
  for (int64_t y = std::max(R.Top, 0); y <= std::min<int64_t>(Last, S.Height() - 1); ++y) {
    if (y == R.Top || y == Last) {
      S.Add(y, R.Left, Right, cdBrush);
    } else {
      S.Add(y, R.Left, R.Left, cdBrush);
      S.Add(y, Right, Right, cdBrush);
    }
  }
  Paint(*FBitmap, S, FBrush.Color, FBrush.Color, pmCopy);
}

namespace {

TTextFont TextFontOf(const TFont& F) {
  const int32_t Em = MulDiv(std::abs(F.Size), ScreenPixelsPerInch, 72);
  return {F.Name, std::max(Em, 1), F.Escapement};
}

}  // namespace

void TCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  const TTextFont F = TextFontOf(FFont);
  // Only the part over the bitmap is rasterised.
  const TRect Visible = Rect(int32_t(std::clamp<int64_t>(-int64_t(X), INT32_MIN, INT32_MAX)),
                             int32_t(std::clamp<int64_t>(-int64_t(Y), INT32_MIN, INT32_MAX)),
                             int32_t(std::clamp<int64_t>(int64_t(FBitmap->Width()) - X, INT32_MIN, INT32_MAX)),
                             int32_t(std::clamp<int64_t>(int64_t(FBitmap->Height()) - Y, INT32_MIN, INT32_MAX)));
  const TTextMask M = RasteriseText(F, Text, &Visible);
  TSpans S(*FBitmap);
  for (int32_t j = 0; j < M.Height; ++j) {
    const uint8_t* Ink = M.Ink.data() + size_t(j) * size_t(M.Width);
    const int64_t y = int64_t(Y) + M.Top + j;
    for (int32_t i = 0; i < M.Width;) {
      if (!Ink[i]) {
        ++i;
        continue;
      }
      int32_t k = i;
      while (k < M.Width && Ink[k]) ++k;
      S.Add(y, int64_t(X) + M.Left + i, int64_t(X) + M.Left + k - 1, cdPen);
      i = k;
    }
  }
  Paint(*FBitmap, S, FFont.Color, FFont.Color, pmCopy);
  FPenPos = {int32_t(int64_t(X) + TextRasterWidth(F, Text)), Y};
}

int32_t TCanvas::TextWidth(const String& Text) const { return TextRasterWidth(TextFontOf(FFont), Text); }

int32_t TCanvas::TextHeight(const String&) const { return TextRasterHeight(TextFontOf(FFont)); }
