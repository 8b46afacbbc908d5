#include "Toolkit/TextRaster.h"

#include "Platform/Fonts.h"
#include "Runtime/SysFormat.h"
#include "Toolkit/Graphics.h"

// The outlines are kept in pixel coordinates (fractions) rather than font units, so that turned
// glyphs keep their exact shapes.
struct TOutlineVertex {
  float x, y, cx, cy, cx1, cy1;
  unsigned char type, padding;
};
#define stbtt_vertex TOutlineVertex
#define stbtt_vertex_type float
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct TLoadedFont {
  std::vector<unsigned char> Data;
  stbtt_fontinfo Info{};
};

// Font files once read stay loaded for the life of the process; the lock guards the table only,
// a loaded font is read-only.
std::mutex FontsLock;
std::map<String, std::unique_ptr<TLoadedFont>> LoadedFonts;

const TLoadedFont& LoadFont(const String& FaceName) {
  const String File = FindFontFile(FaceName);
  if (File.empty()) throw EInvalidGraphicOperation(Format(u"No font file for the face \"%s\"", {FaceName}));
  std::lock_guard Lock(FontsLock);
  auto& Slot = LoadedFonts[File];
  if (!Slot) {
    auto F = std::make_unique<TLoadedFont>();
    std::ifstream In(std::filesystem::path(File), std::ios::binary);
    F->Data.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    const int Offset = In.bad() || F->Data.empty() ? -1 : stbtt_GetFontOffsetForIndex(F->Data.data(), 0);
    if (Offset < 0 || !stbtt_InitFont(&F->Info, F->Data.data(), Offset)) {
      LoadedFonts.erase(File);
      throw EInvalidGraphicOperation(Format(u"Cannot read the font file \"%s\"", {File}));
    }
    Slot = std::move(F);
  }
  return *Slot;
}

// Code points of UTF-16 text; an unpaired surrogate stands for itself (drawn as the missing
// glyph).
std::vector<int> CodePoints(const String& Text) {
  std::vector<int> C;
  C.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t u = Text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000) {
      C.push_back(0x10000 + ((u - 0xD800) << 10) + (Text[i + 1] - 0xDC00));
      ++i;
    } else {
      C.push_back(u);
    }
  }
  return C;
}

struct TScaledFont {
  const TLoadedFont& Font;
  float Scale;
  int32_t Ascent, Descent;  // pixels, both positive downwards from the top and the baseline
};

TScaledFont Scaled(const TTextFont& F) {
  const TLoadedFont& L = LoadFont(F.Name);
  const float Scale = stbtt_ScaleForMappingEmToPixels(&L.Info, float(std::max(F.PixelSize, 1)));
  int Ascent = 0, Descent = 0, Gap = 0;
  stbtt_GetFontVMetrics(&L.Info, &Ascent, &Descent, &Gap);
  return {L, Scale, int32_t(std::lround(double(Ascent) * Scale)), int32_t(std::lround(double(-Descent) * Scale))};
}

int32_t Advance(const TScaledFont& S, int Glyph) {
  int Width = 0, Bearing = 0;
  stbtt_GetGlyphHMetrics(&S.Font.Info, Glyph, &Width, &Bearing);
  return int32_t(std::lround(double(Width) * S.Scale));
}

// The cosine and sine of an escapement; exact for the quarter turns.
void Direction(int32_t Escapement, double& Cos, double& Sin) {
  const int32_t e = ((Escapement % 3600) + 3600) % 3600;
  switch (e) {
    case 0: Cos = 1, Sin = 0; return;
    case 900: Cos = 0, Sin = 1; return;
    case 1800: Cos = -1, Sin = 0; return;
    case 2700: Cos = 0, Sin = -1; return;
    default: {
      const double a = e * (3.14159265358979323846 / 1800.0);
      Cos = std::cos(a);
      Sin = std::sin(a);
    }
  }
}

}  // namespace

int32_t TextRasterWidth(const TTextFont& Font, const String& Text) {
  const TScaledFont S = Scaled(Font);
  int32_t Width = 0;
  for (int c : CodePoints(Text)) Width += Advance(S, stbtt_FindGlyphIndex(&S.Font.Info, c));
  return Width;
}

int32_t TextRasterHeight(const TTextFont& Font) {
  const TScaledFont S = Scaled(Font);
  return S.Ascent + S.Descent;
}

int32_t TextRasterAscent(const TTextFont& Font) { return Scaled(Font).Ascent; }

TTextMask RasteriseText(const TTextFont& Font, const String& Text, const TRect* Clip) {
  const TScaledFont S = Scaled(Font);
  double Cos = 1, Sin = 0;
  Direction(Font.Escapement, Cos, Sin);
  // Every glyph's outline placed along the baseline (u to the right, v downwards from the top of
  // the cell), then turned about the top-left corner: x = u·cos + v·sin, y = −u·sin + v·cos.
  std::vector<stbtt_vertex> All;
  int32_t Pen = 0;
  const auto Place = [&](float& x, float& y) {
    const double u = Pen + double(x) * S.Scale, v = S.Ascent - double(y) * S.Scale;
    x = float(u * Cos + v * Sin);
    y = float(-u * Sin + v * Cos);
  };
  for (int c : CodePoints(Text)) {
    const int Glyph = stbtt_FindGlyphIndex(&S.Font.Info, c);
    stbtt_vertex* V = nullptr;
    const int n = stbtt_GetGlyphShape(&S.Font.Info, Glyph, &V);
    for (int i = 0; i < n; ++i) {
      stbtt_vertex P = V[i];
      Place(P.x, P.y);
      if (P.type == STBTT_vcurve || P.type == STBTT_vcubic) Place(P.cx, P.cy);
      if (P.type == STBTT_vcubic) Place(P.cx1, P.cy1);
      All.push_back(P);
    }
    stbtt_FreeShape(&S.Font.Info, V);
    Pen += Advance(S, Glyph);
  }
  TTextMask M;
  if (All.empty()) return M;
  float x0 = All[0].x, x1 = x0, y0 = All[0].y, y1 = y0;
  const auto Take = [&](float x, float y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const stbtt_vertex& P : All) {  // a curve lies inside the hull of its points
    Take(P.x, P.y);
    if (P.type == STBTT_vcurve || P.type == STBTT_vcubic) Take(P.cx, P.cy);
    if (P.type == STBTT_vcubic) Take(P.cx1, P.cy1);
  }
  int64_t Left = int64_t(std::floor(x0)), Top = int64_t(std::floor(y0));
  int64_t Right = int64_t(std::ceil(x1)) + 1, Bottom = int64_t(std::ceil(y1)) + 1;
  if (Clip) {
    Left = std::max<int64_t>(Left, Clip->Left), Top = std::max<int64_t>(Top, Clip->Top);
    Right = std::min<int64_t>(Right, Clip->Right), Bottom = std::min<int64_t>(Bottom, Clip->Bottom);
  }
  if (Left >= Right || Top >= Bottom) return M;
  M.Left = int32_t(Left);
  M.Top = int32_t(Top);
  M.Width = int32_t(Right - Left);
  M.Height = int32_t(Bottom - Top);
  std::vector<unsigned char> Cover(size_t(M.Width) * size_t(M.Height), 0);
  stbtt__bitmap Target{M.Width, M.Height, M.Width, Cover.data()};
  stbtt_Rasterize(&Target, 0.35f, All.data(), int(All.size()), 1, 1, 0, 0, M.Left, M.Top, 0, nullptr);
  M.Ink.resize(Cover.size());
  for (size_t i = 0; i < Cover.size(); ++i) M.Ink[i] = Cover[i] >= 128 ? 1 : 0;
  return M;
}
