// The shape decoder's multi-piece pads (thermals, moire targets), the ends of its arc strokes, and
// a picture of a sheet of pads for a person to look at.
#include "M2dShapeDecode_test.h"

#include "Toolkit/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>

using namespace ShapeTest;

namespace {

TM2dShapeDecoder& SD() { return *M2dShapeDecoder; }

constexpr double Pi = std::numbers::pi;
constexpr double H = 0.0005;

// A multi-piece result: the points and the pieces' first indexes.
struct TPieces {
  TPoints P;
  TDynIntegers IDs;
  int32_t Count = -1;
  // Piece i as [From, To).
  std::size_t From(std::size_t i) const { return std::size_t(IDs[i]); }
  std::size_t To(std::size_t i) const { return i + 1 < IDs.size() ? std::size_t(IDs[i + 1]) : P.size(); }
};

enum TThermal { thRound, thSquare };

TPieces Thermal(TThermal Kind, double Inn, double Out, double Gap, int32_t Spokes, double Rot, int32_t StartID = 0) {
  TPieces R;
  std::vector<TFPoint> Buf(40000, TFPoint{-7777, 7777});
  R.IDs = {42, 43};  // stale content the decoder must replace
  const int32_t Cap = int32_t(Buf.size());
  if (Kind == thRound)
    SD().CircleThermalRndToPolygon(2, -1, Inn, Out, Gap, Spokes, Rot, Buf.data(), R.Count, R.IDs, StartID, Cap);
  else
    SD().CircleThermalSqrToPolygon(2, -1, Inn, Out, Gap, Spokes, Rot, Buf.data(), R.Count, R.IDs, StartID, Cap);
  if (R.Count > 0) R.P.assign(Buf.begin() + StartID, Buf.begin() + StartID + R.Count);
  return R;
}

double Radius(const TFPoint& P) { return std::hypot(P.X - 2, P.Y + 1); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Thermals about (2, -1): inner diameter 2, outer 4, so the mid radius is 1.5 and the ring 1 wide

TEST(M2dShapeDecoderRings, RoundThermalSpokesAreRoundEndedArcsOfTheRing) {
  struct Case {
    int32_t Spokes;
    double Gap, Sweep;  // the sweep each spoke must have
  } Cases[] = {
      {4, 0.3, (2 * Pi - 4 * (std::asin(1 / 1.5) + 0.3 / 1.5)) / 4},
      // Eight such gaps would take more than the circle: the spokes are rebuilt with |sweep|.
      {8, 0.3, std::fabs((2 * Pi - 8 * (std::asin(1 / 1.5) + 0.3 / 1.5)) / 8)},
      // A gap above mid radius minus ring width counts as that (0.5).
      {3, 5, (2 * Pi - 3 * (std::asin(1 / 1.5) + 0.5 / 1.5)) / 3},
  };
  for (const Case& C : Cases) {
    const TPieces T = Thermal(thRound, 2, 4, C.Gap, C.Spokes, 0);
    ASSERT_EQ(T.IDs.size(), std::size_t(C.Spokes)) << C.Spokes;
    EXPECT_EQ(T.IDs[0], 0);
    for (std::size_t i = 0; i < T.IDs.size(); ++i) {
      ASSERT_LT(T.From(i) + 8, T.To(i)) << C.Spokes << " spoke " << i;
      // A stroke of width 1 along 1.5 * sweep of arc, with two half-disc ends of radius 0.5.
      const double Area = SignedArea(T.P, T.From(i), T.To(i));
      EXPECT_NEAR(Area, C.Sweep * 1.5 + Pi / 4, 4 * Pi * H) << C.Spokes << " spoke " << i;
      for (std::size_t k = T.From(i); k < T.To(i); ++k) {
        EXPECT_GE(Radius(T.P[k]), 1 - 1e-9) << C.Spokes << " spoke " << i;
        EXPECT_LE(Radius(T.P[k]), 2 + 1e-9) << C.Spokes << " spoke " << i;
      }
    }
  }
}

TEST(M2dShapeDecoderRings, SquareThermalGapsHaveParallelSidesGapApart) {
  const double Gap = 0.5;
  for (int32_t Spokes : {1, 3, 4, 6}) {
    const TPieces T = Thermal(thSquare, 2, 4, Gap, Spokes, 0);
    ASSERT_EQ(T.IDs.size(), std::size_t(Spokes)) << Spokes;
    const double Alpha = 2 * std::asin(Gap / 2 / 1.5), Beta = (2 * Pi - Spokes * Alpha) / Spokes;
    for (std::size_t i = 0; i < T.IDs.size(); ++i) {
      EXPECT_GT(SignedArea(T.P, T.From(i), T.To(i)), 0) << Spokes << " spoke " << i;
      // The gap before this spoke is centred on the ray at i * (alpha + beta), the one after it
      // on the next: every vertex keeps Gap / 2 from both rays' lines, and the spoke's end
      // vertices lie exactly there.
      for (double Ray : {double(i) * (Alpha + Beta), double(i + 1) * (Alpha + Beta)}) {
        const TFPoint Dir{std::cos(Ray), std::sin(Ray)};
        double Nearest = INFINITY;
        for (std::size_t k = T.From(i); k < T.To(i); ++k) {
          const TFPoint V{T.P[k].X - 2, T.P[k].Y + 1};
          if (V.X * Dir.X + V.Y * Dir.Y <= 0) continue;  // the line's other half
          Nearest = std::min(Nearest, std::fabs(V.X * Dir.Y - V.Y * Dir.X));
        }
        EXPECT_NEAR(Nearest, Gap / 2, 1e-9) << Spokes << " spoke " << i << " ray " << Ray;
      }
      for (std::size_t k = T.From(i); k < T.To(i); ++k) {
        EXPECT_GE(Radius(T.P[k]), 1 - 1e-9) << Spokes << " spoke " << i;
        EXPECT_LE(Radius(T.P[k]), 2 + 1e-9) << Spokes << " spoke " << i;
      }
    }
  }
}

TEST(M2dShapeDecoderRings, ThermalTurnsAndStartsWhereAsked) {
  const TPieces Plain = Thermal(thSquare, 2, 4, 0.5, 4, 0);
  const TPieces Turned = Thermal(thSquare, 2, 4, 0.5, 4, 90);
  const TPieces At = Thermal(thSquare, 2, 4, 0.5, 4, 0, 11);
  ASSERT_EQ(Turned.P.size(), Plain.P.size());
  ASSERT_EQ(At.P.size(), Plain.P.size());
  EXPECT_EQ(At.IDs, Plain.IDs);  // relative to the start index
  EXPECT_EQ(Turned.IDs, Plain.IDs);
  for (std::size_t k = 0; k < Plain.P.size(); ++k) {
    // A quarter turn about (2, -1): (x, y) -> (2 - (y + 1), -1 + (x - 2)).
    const TFPoint& P = Plain.P[k];
    EXPECT_NEAR(Dist(Turned.P[k], {2 - (P.Y + 1), -1 + (P.X - 2)}), 0, 1e-12) << k;
    EXPECT_EQ(Dist(At.P[k], P), 0) << k;
  }
}

TEST(M2dShapeDecoderRings, InvalidThermalsGiveNothingAndEmptyStartIndexes) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string Name;
    TThermal Kind;
    double Inn, Out, Gap;
    int32_t Spokes;
  } Cases[] = {
      {"inner above outer", thRound, 4, 2, 0.3, 4},
      {"equal diameters", thSquare, 3, 3, 0.3, 4},
      {"no gap", thRound, 2, 4, 0, 4},
      {"negative gap", thSquare, 2, 4, -0.3, 4},
      {"no spokes", thRound, 2, 4, 0.3, 0},
      {"negative spokes", thSquare, 2, 4, 0.3, -2},
      {"NaN diameter", thRound, NaN, 4, 0.3, 4},
      // A square gap wider than the mid circle has no chord to cut along.
      {"square gap wider than the mid circle", thSquare, 2, 4, 3.01, 1},
      // Sixteen gaps of 1.2 take more than the whole circle.
      {"square gaps leaving no ring", thSquare, 2, 4, 1.2, 16},
      {"more spokes than the array holds", thRound, 2, 4, 0.0001, 1 << 20},
  };
  for (const Case& C : Cases) {
    const TPieces T = Thermal(C.Kind, C.Inn, C.Out, C.Gap, C.Spokes, 0);
    EXPECT_EQ(T.Count, 0) << C.Name;
    EXPECT_TRUE(T.IDs.empty()) << C.Name;
  }
  // A gap as wide as the mid circle still leaves one half ring.
  const TPieces Half = Thermal(thSquare, 2, 4, 3, 1, 0);
  ASSERT_EQ(Half.IDs.size(), 1u);
  EXPECT_TRUE(std::isfinite(SignedArea(Half.P)));
  EXPECT_GT(SignedArea(Half.P), 0);
}

// ---------------------------------------------------------------------------------------------
// Arc strokes

TEST(M2dShapeDecoderRings, ArcStrokeEndsFollowTheExpandVectors) {
  // A quarter arc of radius 5 about the origin, width 1, its start cut along (1, 1) and its end
  // along (-1, 1): the outline begins at the start's outer offset and the segment length of the
  // outer arc (radius |S + w u|) is reported.
  const TFPoint C{0, 0}, S{5, 0}, E{0, 5}, U{1, 1}, V{-1, 1};
  std::vector<TFPoint> P(4000);
  const int32_t Cap = int32_t(P.size());
  int32_t n = 0;
  double SegLen = -1;
  SD().SqrArcToPolygon(C, S, E, oCCW, 1, P.data(), 0, n, &U, &V, &SegLen, Cap);
  ASSERT_GT(n, 10);
  const double k = 0.5 / std::sqrt(2.0);
  const TFPoint OutS{5 + k, k}, InnS{5 - k, -k}, OutE{-k, 5 + k};
  EXPECT_NEAR(Dist(P[0], OutS), 0, 1e-12);
  EXPECT_NEAR(Dist(P[std::size_t(n - 1)], InnS), 0, 1e-12);
  EXPECT_TRUE(std::any_of(P.begin(), P.begin() + n, [&](const TFPoint& Q) { return Dist(Q, OutE) < 1e-12; }));
  const double R = Dist(OutS, C);
  EXPECT_DOUBLE_EQ(SegLen, std::sqrt(H * (R - H)));

  // Arcs shorter than the chord height are straight strokes.
  SD().SqrArcToPolygon(C, S, {5, 1e-4}, oCCW, 1, P.data(), 0, n, nullptr, nullptr, nullptr, Cap);
  EXPECT_EQ(n, 4);
  SD().RndArcToPolygon(C, S, {5, 1e-4}, oCCW, 1, P.data(), 0, n, nullptr, nullptr, nullptr, Cap);
  EXPECT_NEAR(std::fabs(SignedArea(TPoints(P.begin(), P.begin() + n))), 1e-4 + Pi / 4, 2 * Pi * 0.5 * H);
}

TEST(M2dShapeDecoderRings, ArcStrokeJoinsThePieceBeforeIt) {
  // The vertex before the start index is the stroke's first vertex: it is not written twice.
  std::vector<TFPoint> P(4000);
  const int32_t Cap = int32_t(P.size());
  int32_t n0 = 0, n1 = 0;
  SD().RndArcToPolygon({0, 0}, {5, 0}, {0, 5}, oCCW, 1, P.data(), 0, n0, nullptr, nullptr, nullptr, Cap);
  const TFPoint First = P[0];
  P[2] = First;
  SD().RndArcToPolygon({0, 0}, {5, 0}, {0, 5}, oCCW, 1, P.data(), 3, n1, nullptr, nullptr, nullptr, Cap);
  EXPECT_EQ(n1, n0 - 1);
  EXPECT_NE(Dist(P[3], First), 0);
}

// ---------------------------------------------------------------------------------------------
// Moire targets about (2, -1)

TEST(M2dShapeDecoderRings, MoireRingsThenTheTwoBars) {
  struct Case {
    std::string Name;
    double OutDia, Thick, Gap;
    uint8_t Rings;
    TLineEndType Ends;
    double Rot;
    std::vector<double> Areas;  // each piece's
    double BarLength;           // along x for the first bar, before turning
  } Cases[] = {
      {"three rings, flat bars", 10, 1, 0.5, 3, leSqrFlat, 0, {9 * Pi, 6 * Pi, 3 * Pi, 12 * 0.2, 12 * 0.2}, 12},
      {"innermost ring closed up into a disc", 4, 1.5, 0.25, 2, leSqrExtend, 0,
       {(4 - 0.25) * Pi, 0.0625 * Pi, 12.2 * 0.2, 12.2 * 0.2}, 12.2},
      {"round bars, turned", 10, 1, 0.5, 1, leRound, 30, {9 * Pi, 12 * 0.2 + 0.01 * Pi, 12 * 0.2 + 0.01 * Pi}, 12.2},
      {"bars alone", 10, 1, 0.5, 0, leSqrFlat, 90, {12 * 0.2, 12 * 0.2}, 12},
  };
  for (const Case& C : Cases) {
    std::vector<TFPoint> Buf(20000);
    int32_t n = -1;
    TDynIntegers IDs{7};
    SD().MoireToPolygon({2, -1}, C.OutDia, C.Thick, C.Gap, C.Rings, 0.2, 12, C.Ends, C.Rot, Buf.data(), n, IDs,
                        int32_t(Buf.size()));
    ASSERT_GT(n, 0) << C.Name;
    TPieces T;
    T.P.assign(Buf.begin(), Buf.begin() + n);
    T.IDs = IDs;
    ASSERT_EQ(T.IDs.size(), C.Areas.size()) << C.Name;
    for (std::size_t i = 0; i < T.IDs.size(); ++i) {
      const double Area = std::fabs(SignedArea(T.P, T.From(i), T.To(i)));
      EXPECT_NEAR(Area, C.Areas[i], 20 * Pi * H / 4) << C.Name << " piece " << i;
    }
    // The first bar runs along the turned x axis, the second across it.
    const std::size_t Bar = T.IDs.size() - 2;
    const double a = C.Rot * Pi / 180;
    double Along = 0;
    for (std::size_t k = T.From(Bar); k < T.To(Bar); ++k)
      Along = std::max(Along, std::fabs((T.P[k].X - 2) * std::cos(a) + (T.P[k].Y + 1) * std::sin(a)));
    EXPECT_NEAR(2 * Along, C.BarLength, 2 * H) << C.Name;
  }
  // Rings that do not fit within the diameter: nothing.
  std::vector<TFPoint> Buf(2000);
  int32_t n = -1;
  TDynIntegers IDs{7};
  SD().MoireToPolygon({0, 0}, 4, 1, 1, 3, 0.2, 12, leRound, 0, Buf.data(), n, IDs, int32_t(Buf.size()));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(IDs.empty());
}

// ---------------------------------------------------------------------------------------------
// A picture for a person to look at

TEST(M2dShapeDecoderRings, SheetOfPadsPicture) {
  // Each pad is decoded into its own cell of a 6 x 2 grid (cells 4 units wide, 20 pixels to the
  // unit) and painted; the picture lands in the temporary folder as "QkShapeDecode/pads.bmp".
  constexpr int32_t Scale = 20, CellW = 4, Cols = 6, Rows = 2;
  TBitmap B(Cols * CellW * Scale, Rows * CellW * Scale, pf24bit);
  TCanvas& Cv = B.Canvas();
  Cv.Brush().Color = clWhite;
  Cv.FillRect(Rect(0, 0, B.Width(), B.Height()));
  Cv.Brush().Color = clNavy;
  Cv.Pen().Style = psClear;
  auto ToPixel = [&](const TFPoint& P) {
    return TPoint{int32_t(std::lround(P.X * Scale)), int32_t(std::lround(B.Height() - P.Y * Scale))};
  };
  auto Paint = [&](const TFPoint* P, std::size_t From, std::size_t To) {
    std::vector<TPoint> Px;
    for (std::size_t k = From; k < To; ++k) Px.push_back(ToPixel(P[k]));
    Cv.Polygon(Px.data(), int32_t(Px.size()));
  };
  std::vector<TFPoint> Buf(20000);
  const int32_t Cap = int32_t(Buf.size());
  int32_t n = 0;
  TDynIntegers IDs;
  auto Centre = [&](int Cell) { return TFPoint{CellW * (Cell % Cols + 0.5), CellW * (Rows - Cell / Cols - 0.5)}; };
  auto PaintPieces = [&]() {
    for (std::size_t i = 0; i < IDs.size(); ++i)
      Paint(Buf.data(), std::size_t(IDs[i]), i + 1 < IDs.size() ? std::size_t(IDs[i + 1]) : std::size_t(n));
  };
  int Cell = 0;
  TFPoint c = Centre(Cell++);
  SD().CircleDonutToPolygon(c.X, c.Y, 0.8, 1.6, Buf.data(), n, Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  const TFPoint DonutHole = c, DonutRing{c.X + 1.2, c.Y};
  c = Centre(Cell++);
  SD().CircleThermalRndToPolygon(c.X, c.Y, 1.8, 3.2, 0.3, 4, 45, Buf.data(), n, IDs, 0, Cap);
  PaintPieces();
  c = Centre(Cell++);
  SD().CircleThermalSqrToPolygon(c.X, c.Y, 1.8, 3.2, 0.4, 3, 90, Buf.data(), n, IDs, 0, Cap);
  PaintPieces();
  c = Centre(Cell++);
  SD().MoireToPolygon(c, 3.4, 0.3, 0.3, 3, 0.15, 3.6, leSqrFlat, 0, Buf.data(), n, IDs, Cap);
  PaintPieces();
  c = Centre(Cell++);
  SD().NSideStarToPolygon(c.X, c.Y, 0.7, 1.7, 5, 90, false, Buf.data(), n, 0, Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  c = Centre(Cell++);
  SD().RndRectDonutToPolygon(c.X, c.Y, 1.6, 1.1, 0.6, 0.35, 20, Buf.data(), n, TM2dShapeDecoder::AllCorners, 0, Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  c = Centre(Cell++);
  SD().OvalToPolygon(c.X, c.Y, 0.8, 1.7, -30, Buf.data(), n, 0, Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  c = Centre(Cell++);
  SD().HoriHexagonToPolygon(c.X, c.Y, 1.6, 1.2, 0.6, 0, Buf.data(), n, nullptr, TM2dShapeDecoder::AllCorners, 0, Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  c = Centre(Cell++);
  SD().ChamfRectToPolygon(c.X, c.Y, 1.6, 1.2, 0.5, 15, Buf.data(), n, nullptr, {cnUpperRight, cnLowerLeft}, 0, Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  c = Centre(Cell++);
  SD().SqrRndDonutToPolygon(c.X, c.Y, 1.5, 0.9, 30, Buf.data(), n, Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  c = Centre(Cell++);
  SD().RndArcToPolygon(c, {c.X + 1.3, c.Y}, {c.X, c.Y - 1.3}, oCCW, 0.5, Buf.data(), 0, n, nullptr, nullptr, nullptr,
                       Cap);
  Paint(Buf.data(), 0, std::size_t(n));
  c = Centre(Cell++);
  SD().PieToPolygon(c.X, c.Y, 1.6, 30, -60, Buf.data(), 0, n, Cap);
  Paint(Buf.data(), 0, std::size_t(n));

  // The donut's hole stays open and its ring is filled.
  const TPoint Hole = ToPixel(DonutHole), Ring = ToPixel(DonutRing);
  EXPECT_EQ(Cv.Pixels(Hole.X, Hole.Y), clWhite);
  EXPECT_EQ(Cv.Pixels(Ring.X, Ring.Y), clNavy);

  const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "QkShapeDecode";
  std::filesystem::create_directories(Dir);
  B.SaveToFile((Dir / "pads.bmp").u16string());
  EXPECT_TRUE(std::filesystem::exists(Dir / "pads.bmp"));
}
