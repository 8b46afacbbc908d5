// TextRaster: text drawn from TrueType outlines without smoothing. A pixel is ink when the
// glyph outlines cover at least half of it, so text comes out in one colour, and the same in
// every build (one rasteriser, compiled with the library).
//
// Metrics are whole pixels: the em square is the font's pixel size; the cell height is the
// font's ascent plus its descent, each rounded; each glyph advances by its advance width
// rounded, and no pairs are kerned. A text's top-left corner is the top of its cell at the start
// of its first glyph; turned text (escapement, tenths of a degree, counter-clockwise) turns about
// that corner.
#pragma once

#include "Runtime/SysTypes.h"
#include "Runtime/Types.h"

#include <cstdint>
#include <vector>

struct TTextFont {
  String Name;               // face name; found through the platform's fonts (Platform/Fonts.h)
  int32_t PixelSize = 11;    // height of the em square in pixels (at least 1)
  int32_t Escapement = 0;    // direction of the baseline in tenths of a degree, counter-clockwise
};

// The ink of a text: Width x Height flags (row by row, top row first), 1 where the text covers
// the pixel; the flag at (0, 0) lies at (Left, Top) from the text's top-left corner.
struct TTextMask {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Ink;
};

// Each of these raises EInvalidGraphicOperation (Graphics.h) when no usable font file is found
// for the face.

// The advance of Text along its baseline, in pixels.
int32_t TextRasterWidth(const TTextFont& Font, const String& Text);
// The height of the font's cell, in pixels.
int32_t TextRasterHeight(const TTextFont& Font);
// The font's ascent: from the top of the cell to the baseline, in pixels.
int32_t TextRasterAscent(const TTextFont& Font);
// The ink of Text drawn with its top-left corner at (0, 0), only as far as it lies inside Clip
// (right and bottom outside) when one is given: a drawing cut by a bitmap's edges costs no more
// than the part that shows.
TTextMask RasteriseText(const TTextFont& Font, const String& Text, const TRect* Clip = nullptr);
