#include "Toolkit/ColorReduce.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr int32_t CellBits = 6;                  // significant bits per channel
constexpr int32_t CellShift = 8 - CellBits;      // 2: four values of a channel per cell
constexpr int32_t Cells = 1 << CellBits;         // 64 cells per axis
constexpr int32_t Side = Cells + 1;              // cumulative tables have a zero plane in front
constexpr int32_t RefineRounds = 5;           // rounds of moving the colours to their pixels' mean
constexpr int32_t SearchShift = 3;            // nearest-colour search in cubes of 8 values a side

// Moments of the pixels of a cell or box: count, channel sums and the sum of squared channels.
struct TMoments {
  int64_t W = 0, R = 0, G = 0, B = 0, M2 = 0;

  TMoments& operator+=(const TMoments& o) {
    W += o.W, R += o.R, G += o.G, B += o.B, M2 += o.M2;
    return *this;
  }
  TMoments& operator-=(const TMoments& o) {
    W -= o.W, R -= o.R, G -= o.G, B -= o.B, M2 -= o.M2;
    return *this;
  }
  friend TMoments operator-(TMoments a, const TMoments& b) { return a -= b; }
  // The sum of |mean|² · count: what the squared error falls by when the pixels share their mean.
  double Gain() const {
    return (double(R) * double(R) + double(G) * double(G) + double(B) * double(B)) / double(W);
  }
  double SquaredError() const { return W > 0 ? double(M2) - Gain() : 0.0; }
};

// The mean colour of the pixels counted, each channel rounded, halves up.
TRGBQuad MeanColor(const TMoments& m) {
  auto Mean = [&](int64_t Sum) { return uint8_t((2 * Sum + m.W) / (2 * m.W)); };
  return {Mean(m.B), Mean(m.G), Mean(m.R), 0};
}

inline size_t At(int32_t r, int32_t g, int32_t b) { return (size_t(r) * Side + size_t(g)) * Side + size_t(b); }

// A box of cells: lower bounds exclusive, upper bounds inclusive, in cumulative-table coordinates
// (1..64 are cells).
struct TBox {
  std::array<int32_t, 3> Lo, Hi;  // red, green, blue
  bool SingleCell() const { return Hi[0] - Lo[0] == 1 && Hi[1] - Lo[1] == 1 && Hi[2] - Lo[2] == 1; }
};

class TQuantizer {
public:
  explicit TQuantizer(const TBitmap& Source) : FMoments(size_t(Side) * Side * Side) {
    std::vector<TRGBQuad> Row(size_t(Source.Width()));
    for (int32_t y = 0; y < Source.Height(); ++y) {
      ReadRowColors(Source, y, 0, Source.Width(), Row.data());
      for (const TRGBQuad& q : Row) {
        TMoments& m = FMoments[At((q.rgbRed >> CellShift) + 1, (q.rgbGreen >> CellShift) + 1,
                                  (q.rgbBlue >> CellShift) + 1)];
        ++m.W;
        m.R += q.rgbRed, m.G += q.rgbGreen, m.B += q.rgbBlue;
        m.M2 += int64_t(q.rgbRed) * q.rgbRed + int64_t(q.rgbGreen) * q.rgbGreen + int64_t(q.rgbBlue) * q.rgbBlue;
      }
    }
    for (int32_t r = 1; r < Side; ++r)
      for (int32_t g = 1; g < Side; ++g)
        for (int32_t b = 1; b < Side; ++b)
          if (const TMoments& m = FMoments[At(r, g, b)]; m.W > 0) FOccupied.push_back(m);
    // Cumulative moments: entry (r, g, b) holds the moments of every cell up to it on all axes.
    for (int32_t r = 1; r < Side; ++r)
      for (int32_t g = 1; g < Side; ++g)
        for (int32_t b = 1; b < Side; ++b) FMoments[At(r, g, b)] += FMoments[At(r, g, b - 1)];
    for (int32_t r = 1; r < Side; ++r)
      for (int32_t g = 1; g < Side; ++g)
        for (int32_t b = 1; b < Side; ++b) FMoments[At(r, g, b)] += FMoments[At(r, g - 1, b)];
    for (int32_t r = 1; r < Side; ++r)
      for (int32_t g = 1; g < Side; ++g)
        for (int32_t b = 1; b < Side; ++b) FMoments[At(r, g, b)] += FMoments[At(r - 1, g, b)];
  }

  // Cuts the colour space into at most MaxColors boxes; returns their mean colours.
  std::vector<TRGBQuad> Palette(int32_t MaxColors) {
    std::vector<TBox> Boxes{TBox{{0, 0, 0}, {Cells, Cells, Cells}}};
    std::vector<double> Error{Splittable(Boxes[0])};
    while (int32_t(Boxes.size()) < MaxColors) {
      size_t k = 0;
      for (size_t i = 1; i < Boxes.size(); ++i)
        if (Error[i] > Error[k]) k = i;
      if (!(Error[k] > 0)) break;
      TBox Upper;
      if (!Cut(Boxes[k], Upper)) {
        Error[k] = 0;
        continue;
      }
      Boxes.push_back(Upper);
      Error[k] = Splittable(Boxes[k]);
      Error.push_back(Splittable(Upper));
    }
    std::vector<TRGBQuad> Colors;
    for (const TBox& Box : Boxes) Colors.push_back(MeanColor(Volume(Box)));
    return Colors;
  }

  // The moments of every cell that holds pixels, in the order of the cells.
  const std::vector<TMoments>& Occupied() const { return FOccupied; }

private:
  TMoments Volume(const TBox& c) const {
    const auto& [r0, g0, b0] = c.Lo;
    const auto& [r1, g1, b1] = c.Hi;
    TMoments m = FMoments[At(r1, g1, b1)];
    m -= FMoments[At(r1, g1, b0)];
    m -= FMoments[At(r1, g0, b1)];
    m += FMoments[At(r1, g0, b0)];
    m -= FMoments[At(r0, g1, b1)];
    m += FMoments[At(r0, g1, b0)];
    m += FMoments[At(r0, g0, b1)];
    m -= FMoments[At(r0, g0, b0)];
    return m;
  }

  // The squared error of a box that may still be cut; 0 for one that cannot.
  double Splittable(const TBox& Box) const { return Box.SingleCell() ? 0.0 : Volume(Box).SquaredError(); }

  // Splits Box where the two halves' gain is largest, both halves holding pixels: Box keeps the
  // lower half and Upper receives the other. False when no such cut exists.
  bool Cut(TBox& Box, TBox& Upper) const {
    const TMoments Whole = Volume(Box);
    double Best = -1;
    int32_t BestAxis = -1, BestAt = 0;
    for (int32_t Axis = 0; Axis < 3; ++Axis) {
      for (int32_t p = Box.Lo[Axis] + 1; p < Box.Hi[Axis]; ++p) {
        TBox Lower = Box;
        Lower.Hi[Axis] = p;
        const TMoments L = Volume(Lower);
        const TMoments U = Whole - L;
        if (L.W == 0 || U.W == 0) continue;
        const double Score = L.Gain() + U.Gain();
        if (Score > Best) {
          Best = Score;
          BestAxis = Axis;
          BestAt = p;
        }
      }
    }
    if (BestAxis < 0) return false;
    Upper = Box;
    Upper.Lo[BestAxis] = BestAt;
    Box.Hi[BestAxis] = BestAt;
    return true;
  }

  std::vector<TMoments> FMoments;
  std::vector<TMoments> FOccupied;
};

// The nearest palette colour of a pixel. The colour space is cut into cubes of 2^Shift values a
// side; for each cube only the palette entries that can be the nearest to some colour in it are
// searched: those whose smallest distance to the cube is within the smallest largest distance of
// any entry. The lists are made when a cube is first met.
class TColorMapper {
public:
  TColorMapper(const std::vector<TRGBQuad>& Palette, int32_t Shift)
      : FPalette(Palette), FShift(Shift), FSide(256 >> Shift), FCubeStart(size_t(FSide) * FSide * FSide, -1),
        FMinD(Palette.size()) {}

  uint8_t operator()(const TRGBQuad& q) {
    const size_t Cube = (size_t(q.rgbRed >> FShift) * FSide + size_t(q.rgbGreen >> FShift)) * FSide +
                        size_t(q.rgbBlue >> FShift);
    if (FCubeStart[Cube] < 0) Candidates(Cube, q);
    const uint16_t* c = FPool.data() + FCubeStart[Cube];
    int32_t Best = c[1];
    int32_t BestDistance = std::numeric_limits<int32_t>::max();
    for (uint16_t i = 0; i < c[0]; ++i) {
      const TRGBQuad& p = FPalette[c[1 + i]];
      const int32_t dr = int32_t(p.rgbRed) - q.rgbRed, dg = int32_t(p.rgbGreen) - q.rgbGreen,
                    db = int32_t(p.rgbBlue) - q.rgbBlue;
      const int32_t d = dr * dr + dg * dg + db * db;
      if (d < BestDistance) BestDistance = d, Best = c[1 + i];
    }
    return uint8_t(Best);
  }

private:
  void Candidates(size_t Cube, const TRGBQuad& q) {
    const int32_t Width = 1 << FShift;
    const int32_t Lo[3] = {q.rgbRed & ~(Width - 1), q.rgbGreen & ~(Width - 1), q.rgbBlue & ~(Width - 1)};
    int32_t Threshold = std::numeric_limits<int32_t>::max();
    for (size_t j = 0; j < FPalette.size(); ++j) {
      const int32_t p[3] = {FPalette[j].rgbRed, FPalette[j].rgbGreen, FPalette[j].rgbBlue};
      int32_t Near = 0, Far = 0;
      for (int32_t a = 0; a < 3; ++a) {
        const int32_t lo = Lo[a], hi = Lo[a] + Width - 1;
        const int32_t n = p[a] < lo ? lo - p[a] : (p[a] > hi ? p[a] - hi : 0);
        const int32_t f = std::max(std::abs(p[a] - lo), std::abs(p[a] - hi));
        Near += n * n;
        Far += f * f;
      }
      FMinD[j] = Near;
      Threshold = std::min(Threshold, Far);
    }
    const size_t Start = FPool.size();
    FCubeStart[Cube] = int32_t(Start);
    FPool.push_back(0);
    for (size_t j = 0; j < FPalette.size(); ++j)
      if (FMinD[j] <= Threshold) FPool.push_back(uint16_t(j));
    FPool[Start] = uint16_t(FPool.size() - Start - 1);
  }

  const std::vector<TRGBQuad>& FPalette;
  int32_t FShift, FSide;
  std::vector<int32_t> FCubeStart;  // offset of each cube's list in FPool: count, then indices
  std::vector<uint16_t> FPool;
  std::vector<int32_t> FMinD;       // scratch of Candidates
};

// Moves every colour to the mean of the cells nearest to it, for a few rounds or until no colour
// moves (the boxes' colours refined the way k-means refines its centres). A cell goes whole to
// the colour nearest its mean.
void Refine(std::vector<TRGBQuad>& Palette, const std::vector<TMoments>& Occupied, int32_t Rounds) {
  for (int32_t Round = 0; Round < Rounds; ++Round) {
    std::vector<TMoments> Sums(Palette.size());
    {
      TColorMapper Nearest(Palette, SearchShift);
      for (const TMoments& m : Occupied) Sums[Nearest(MeanColor(m))] += m;
    }
    bool Moved = false;
    for (size_t i = 0; i < Palette.size(); ++i) {
      if (Sums[i].W == 0) continue;
      const TRGBQuad c = MeanColor(Sums[i]);
      Moved = Moved || !(c == Palette[i]);
      Palette[i] = c;
    }
    if (!Moved) break;
  }
}

}  // namespace

std::unique_ptr<TBitmap> ReduceColors(const TBitmap& Source, int32_t MaxColors, int32_t* ColorCount) {
  if (ColorCount) *ColorCount = 0;
  if (Source.Empty()) return nullptr;
  MaxColors = std::clamp(MaxColors, 2, 256);

  std::vector<TRGBQuad> Palette;
  {
    TQuantizer Quantizer(Source);
    Palette = Quantizer.Palette(MaxColors);
    Refine(Palette, Quantizer.Occupied(), RefineRounds);
  }
  auto Result = std::make_unique<TBitmap>(Source.Width(), Source.Height(), pf8bit);
  std::vector<TRGBQuad> Table(256, TRGBQuad{0, 0, 0, 0});
  std::copy(Palette.begin(), Palette.end(), Table.begin());
  SetDIBColorTable(*Result, 0, 256, Table.data());

  TColorMapper Nearest(Palette, SearchShift);
  std::vector<TRGBQuad> Row(size_t(Source.Width()));
  for (int32_t y = 0; y < Source.Height(); ++y) {
    ReadRowColors(Source, y, 0, Source.Width(), Row.data());
    uint8_t* Dst = Result->ScanLine(y);
    for (size_t x = 0; x < Row.size(); ++x) Dst[x] = Nearest(Row[x]);
  }
  if (ColorCount) *ColorCount = int32_t(Palette.size());
  return Result;
}
