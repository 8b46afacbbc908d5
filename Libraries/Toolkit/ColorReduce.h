// The reduction of an image to at most N colours, as the image codecs do it before writing an
// indexed file.
//
// The colours of the image's 24-bit form are counted in cells of 6 significant bits per channel.
// The colour space is then cut into boxes of cells, each cut splitting one box in two where the
// sum of squared errors falls most (variance-minimising box splitting), always cutting the box of
// largest error next, until there are N boxes or no box can be split. Each box's colour is the
// mean of the image's pixels in it (rounded, halves up). The colours are then refined for up to
// five rounds: every occupied cell goes to the colour nearest its mean, and every colour moves to
// the mean of the cells it received. Every pixel finally takes the nearest colour (smallest
// squared distance in red, green and blue from its own colour; the lowest index among equals),
// without dithering. Every tie is broken by the order of the axes (red, green, blue), the lower
// cut position and the lower index, and cells are visited in a fixed order, so the result
// depends only on the image's colours.
#pragma once

#include "Toolkit/Graphics.h"

#include <cstdint>
#include <memory>

// A new 8-bit bitmap of Source's size whose colour table holds at most MaxColors colours
// (MaxColors is taken as 2 when below, 256 when above) at indices 0.., the other entries black;
// ColorCount, when given, receives the number of colours made. Null for an empty Source.
std::unique_ptr<TBitmap> ReduceColors(const TBitmap& Source, int32_t MaxColors, int32_t* ColorCount = nullptr);
