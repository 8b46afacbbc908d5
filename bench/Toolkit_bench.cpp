// The colour reduction beside libimagequant: the same 512 x 512 pictures reduced to N colours
// without dithering by both, timed, and the quality of each result measured as the mean squared
// error per channel against the original. The counters of the ReduceColors runs carry both errors
// and their ratio (ours / peer: below 1 means we are closer to the original).
#include "Runtime/SysRandom.h"
#include "Toolkit/ColorReduce.h"

#include <benchmark/benchmark.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int32_t Side = 512;

// Three kinds of picture: smooth shading with a little noise (a photograph), every hue at every
// brightness (a colour sweep), and flat areas with soft edges (a drawing).
TColor PhotoPixel(int32_t x, int32_t y) {
  const double u = x / double(Side), v = y / double(Side);
  auto Channel = [](double t) { return uint8_t(std::lround(std::clamp(t, 0.0, 1.0) * 255)); };
  const double Noise = (Random(17) - 8) / 255.0;
  return RGBToColor(Channel(0.5 + 0.45 * std::sin(6 * u + 2 * v) + Noise),
                    Channel(0.4 + 0.4 * std::cos(5 * v - 3 * u * v) + Noise),
                    Channel(0.3 + 0.3 * std::sin(9 * u * v) + 0.2 * v + Noise));
}
TColor SweepPixel(int32_t x, int32_t y) {
  return RGBToColor(uint8_t(x / 2), uint8_t(y / 2), uint8_t((x ^ y) / 2));
}
TColor DrawingPixel(int32_t x, int32_t y) {
  static const TColor Inks[] = {clWhite, clNavy, RGBToColor(230, 90, 30), RGBToColor(40, 160, 70),
                                RGBToColor(250, 220, 80), clBlack, RGBToColor(120, 120, 200)};
  // Rings with anti-aliased edges over a checkerboard of two backgrounds.
  const double cx = x - Side / 2.0, cy = y - Side / 2.0;
  const double d = std::sqrt(cx * cx + cy * cy) / 30;
  const int32_t Ring = int32_t(d), Shift = ((x / 64 + y / 96) % 2) * 2;
  const TColor a = Inks[(Ring % 5 + Shift) % 7], b = Inks[((Ring + 1) % 5 + Shift) % 7];
  const double f = d - Ring, t = f > 0.8 ? (f - 0.8) / 0.2 : 0.0;
  auto Mix = [&](uint8_t (*Channel)(TColor)) { return uint8_t(std::lround(Channel(a) * (1 - t) + Channel(b) * t)); };
  return RGBToColor(Mix(ColorRed), Mix(ColorGreen), Mix(ColorBlue));
}

const TBitmap& Picture(int32_t Kind) {
  static std::map<int32_t, TBitmap> Cache;
  auto [It, New] = Cache.try_emplace(Kind, Side, Side, pf24bit);
  if (New) {
    RandSeed = 1;
    TColor (*Pixel)(int32_t, int32_t) = Kind == 0 ? PhotoPixel : Kind == 1 ? SweepPixel : DrawingPixel;
    for (int32_t y = 0; y < Side; ++y)
      for (int32_t x = 0; x < Side; ++x) It->second.Canvas().SetPixels(x, y, Pixel(x, y));
  }
  return It->second;
}

// Mean squared error per channel of an indexed result (row-major indices, top row first, and a
// palette as red, green, blue) against the picture.
template <class GetColor>
double MeanSquaredError(const TBitmap& Original, GetColor Reduced) {
  double Sum = 0;
  std::vector<TRGBQuad> Row(Side);
  for (int32_t y = 0; y < Side; ++y) {
    ReadRowColors(Original, y, 0, Side, Row.data());
    for (int32_t x = 0; x < Side; ++x) {
      const auto [r, g, b] = Reduced(x, y);
      const double dr = r - Row[size_t(x)].rgbRed, dg = g - Row[size_t(x)].rgbGreen, db = b - Row[size_t(x)].rgbBlue;
      Sum += dr * dr + dg * dg + db * db;
    }
  }
  return Sum / (3.0 * Side * Side);
}

struct TPeerResult {
  std::vector<uint8_t> Indices;
  std::vector<liq_color> Palette;
};

// libimagequant on the picture as straight RGBA rows, top row first: its own input layout.
std::vector<uint8_t> PeerInput(const TBitmap& B) {
  std::vector<uint8_t> Rgba(size_t(Side) * Side * 4);
  std::vector<TRGBQuad> Row(Side);
  for (int32_t y = 0; y < Side; ++y) {
    ReadRowColors(B, y, 0, Side, Row.data());
    for (int32_t x = 0; x < Side; ++x) {
      uint8_t* p = &Rgba[(size_t(y) * Side + size_t(x)) * 4];
      p[0] = Row[size_t(x)].rgbRed, p[1] = Row[size_t(x)].rgbGreen, p[2] = Row[size_t(x)].rgbBlue, p[3] = 255;
    }
  }
  return Rgba;
}

bool PeerReduce(const std::vector<uint8_t>& Rgba, int32_t Colors, TPeerResult& Out) {
  liq_attr* Attr = liq_attr_create();
  liq_set_max_colors(Attr, Colors);
  liq_image* Image = liq_image_create_rgba(Attr, Rgba.data(), Side, Side, 0);
  liq_result* Result = nullptr;
  bool Ok = liq_image_quantize(Image, Attr, &Result) == LIQ_OK;
  if (Ok) {
    liq_set_dithering_level(Result, 0);  // like ours: every pixel its nearest colour
    Out.Indices.resize(size_t(Side) * Side);
    Ok = liq_write_remapped_image(Result, Image, Out.Indices.data(), Out.Indices.size()) == LIQ_OK;
    const liq_palette* P = liq_get_palette(Result);
    Out.Palette.assign(P->entries, P->entries + P->count);
    liq_result_destroy(Result);
  }
  liq_image_destroy(Image);
  liq_attr_destroy(Attr);
  return Ok;
}

double PeerError(int32_t Kind, int32_t Colors) {
  static std::map<std::pair<int32_t, int32_t>, double> Cache;
  auto It = Cache.find({Kind, Colors});
  if (It != Cache.end()) return It->second;
  TPeerResult R;
  if (!PeerReduce(PeerInput(Picture(Kind)), Colors, R)) return NAN;
  const double E = MeanSquaredError(Picture(Kind), [&](int32_t x, int32_t y) {
    const liq_color& c = R.Palette[R.Indices[size_t(y) * Side + size_t(x)]];
    return std::tuple<int32_t, int32_t, int32_t>{c.r, c.g, c.b};
  });
  return Cache[{Kind, Colors}] = E;
}

void BM_ReduceColors(benchmark::State& State) {
  const auto Kind = int32_t(State.range(0)), Colors = int32_t(State.range(1));
  const TBitmap& Src = Picture(Kind);
  std::unique_ptr<TBitmap> R;
  int32_t Count = 0;
  for (auto _ : State) {
    R = ReduceColors(Src, Colors, &Count);
    benchmark::DoNotOptimize(R.get());
  }
  // Check the result before reporting its quality.
  if (!R || Count < 1 || Count > Colors) return State.SkipWithError("no reduction");
  for (int32_t y = 0; y < Side; ++y)
    for (int32_t x = 0; x < Side; ++x)
      if (R->ScanLine(y)[x] >= Count) return State.SkipWithError("index beyond the colours made");
  const auto& T = R->ColorTable();
  const double Ours = MeanSquaredError(Src, [&](int32_t x, int32_t y) {
    const TRGBQuad& q = T[R->ScanLine(y)[x]];
    return std::tuple<int32_t, int32_t, int32_t>{q.rgbRed, q.rgbGreen, q.rgbBlue};
  });
  const double Peer = PeerError(Kind, Colors);
  State.counters["colors"] = Count;
  State.counters["mse"] = Ours;
  State.counters["peer_mse"] = Peer;
  State.counters["mse_ratio"] = Ours / Peer;
}

void BM_LibImageQuant(benchmark::State& State) {
  const auto Kind = int32_t(State.range(0)), Colors = int32_t(State.range(1));
  const std::vector<uint8_t> Rgba = PeerInput(Picture(Kind));
  TPeerResult R;
  for (auto _ : State) {
    if (!PeerReduce(Rgba, Colors, R)) return State.SkipWithError("libimagequant failed");
    benchmark::DoNotOptimize(R.Indices.data());
  }
  for (uint8_t i : R.Indices)
    if (i >= R.Palette.size()) return State.SkipWithError("index beyond the palette");
  State.counters["colors"] = double(R.Palette.size());
  State.counters["mse"] = PeerError(Kind, Colors);
}

void Pictures(benchmark::internal::Benchmark* B) {
  for (int32_t Kind : {0, 1, 2})
    for (int32_t Colors : {16, 64, 256}) B->Args({Kind, Colors});
  B->ArgNames({"picture", "colors"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ReduceColors)->Apply(Pictures);
BENCHMARK(BM_LibImageQuant)->Apply(Pictures);
