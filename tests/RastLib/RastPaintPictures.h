// Small pictures for the painter tests: bitmaps shown as text, one character per pixel, and
// saved to the build folder for a person to look at.
#pragma once

#include "Toolkit/Graphics.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace painttest {

using TPicture = std::vector<std::string>;
using TLegend = std::initializer_list<std::pair<TColor, char>>;

// A 24-bit bitmap filled with Background, pen and brush left as a new canvas has them.
inline TBitmap Blank(int32_t W, int32_t H, TColor Background = clWhite) {
  TBitmap B(W, H, pf24bit);
  TCanvas& C = B.Canvas();
  const TBrush Saved = C.Brush();
  C.Brush() = {Background, bsSolid};
  C.FillRect(Rect(0, 0, W, H));
  C.Brush() = Saved;
  return B;
}

// The bitmap as text: each colour of the legend its character, white '.', anything else '?'.
inline TPicture Picture(const TBitmap& B, TLegend Legend) {
  TPicture P;
  for (int32_t y = 0; y < B.Height(); ++y) {
    std::string Row;
    for (int32_t x = 0; x < B.Width(); ++x) {
      const TColor c = B.Canvas().Pixels(x, y);
      char Ch = c == clWhite ? '.' : '?';
      for (const auto& [Color, Mark] : Legend)
        if (c == Color) Ch = Mark;
      Row += Ch;
    }
    P.push_back(Row);
  }
  return P;
}

inline std::string Show(const TPicture& P) {
  std::string S = "\n";
  for (const std::string& Row : P) S += Row + "\n";
  return S;
}

// True when both bitmaps have the same size and the same colour at every pixel.
inline bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x)
      if (A.Canvas().Pixels(x, y) != B.Canvas().Pixels(x, y)) return false;
  return true;
}

// Writes the bitmap as Name.bmp into the folder "paint-pictures" of the test's working folder
// (the build folder of the tests).
inline void SavePicture(const TBitmap& B, const std::string& Name) {
  const std::filesystem::path Dir = std::filesystem::current_path() / "paint-pictures";
  std::filesystem::create_directories(Dir);
  B.SaveToFile((Dir / (Name + ".bmp")).u16string());
}

// While it lives, text has no font file to draw with, so every text output raises.
class TNoFontFile {
public:
  TNoFontFile() {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    Set("no-such-font-file.ttf");
  }
  ~TNoFontFile() {
    if (FOld) Set(FOld->c_str());
    else Set("");
  }
  TNoFontFile(const TNoFontFile&) = delete;
  TNoFontFile& operator=(const TNoFontFile&) = delete;

private:
  static constexpr const char* Name = "QUENDRICK_FONT_FILE";
  static void Set(const char* Value) {
#ifdef _WIN32
    _putenv_s(Name, Value);
#else
    if (*Value) setenv(Name, Value, 1);
    else unsetenv(Name);
#endif
  }
  std::optional<std::string> FOld;
};

}  // namespace painttest
