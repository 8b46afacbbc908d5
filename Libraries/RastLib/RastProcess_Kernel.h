// The pixel loops of the raster processor, shared by its source files and by nothing else. Every
// point operation is a small function on one pixel's blue, green and red; these loops run it over
// the rows of the active rectangle, or over the entries of a colour table, without looking at what
// it does. Pixels of 24 and 32 bits and colour-table entries all start with blue, green, red, so
// one operation serves them all; a 32-bit pixel's fourth byte is left to the operation.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "RastLib/RastGVariable.h"
#include "RastLib/RastTypeDefine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace detail {

inline uint8_t& Blue(TBGR24& p) { return p.B; }
inline uint8_t& Green(TBGR24& p) { return p.G; }
inline uint8_t& Red(TBGR24& p) { return p.R; }
inline uint8_t& Blue(TBGR32& p) { return p.rgbBlue; }
inline uint8_t& Green(TBGR32& p) { return p.rgbGreen; }
inline uint8_t& Red(TBGR32& p) { return p.rgbRed; }

inline uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The largest and the smallest of three channels.
inline uint8_t Max3(uint8_t a, uint8_t b, uint8_t c) { return std::max(a, std::max(b, c)); }
inline uint8_t Min3(uint8_t a, uint8_t b, uint8_t c) { return std::min(a, std::min(b, c)); }

// The gray of a colour: the channel mean, or V of HSV (the largest channel).
inline uint8_t GrayOf(uint8_t R, uint8_t G, uint8_t B, TGrayScaleMethod aMethod) {
  return aMethod == gsHSV ? Max3(R, G, B) : RastGray(R, G, B);
}

// The pixels a row member processes: the active rectangle clamped into the image, inclusive.
struct TPixelRange {
  int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;
};

// Whether a row member may run on these rows: present, at least ImageHeight of them, and rows no
// wider than the widest row.
template <class PRow>
bool RowsUsable(const std::vector<PRow>& aScanLines, int32_t ImageWidth, int32_t ImageHeight) {
  return !aScanLines.empty() && ImageWidth <= MaxRowPixels && ImageHeight >= 0 &&
         aScanLines.size() >= static_cast<size_t>(ImageHeight);
}

// The active rectangle clamped into a Width x Height image (the whole image when absent). An
// empty image or a rectangle whose bottom lies above its top gives a range without rows.
inline TPixelRange ActiveRange(const TRect* pActive, int32_t Width, int32_t Height) {
  TPixelRange r;
  if (Width < 1 || Height < 1) return r;
  if (!pActive) return {0, 0, Width - 1, Height - 1};
  r.Left = std::clamp(pActive->Left, 0, Width - 1);
  r.Right = std::clamp(pActive->Right, 0, Width - 1);
  r.Top = std::clamp(pActive->Top, 0, Height - 1);
  r.Bottom = std::clamp(pActive->Bottom, 0, Height - 1);
  return r;
}

// Runs Op(pixel) over every pixel of the range, rows top to bottom, pixels left to right.
template <class TPixel, class OpFn>
void ForEachPixel(const std::vector<TPixel*>& aScanLines, const TPixelRange& r, OpFn&& Op) {
  for (int32_t y = r.Top; y <= r.Bottom; ++y) {
    TPixel* Row = aScanLines[static_cast<size_t>(y)];
    for (int32_t x = r.Left; x <= r.Right; ++x) Op(Row[x]);
  }
}

// The checks of a row member, then Op over the active rectangle.
template <class TPixel, class OpFn>
bool RunRows(const std::vector<TPixel*>& aScanLines, int32_t ImageWidth, int32_t ImageHeight, const TRect* pActive,
             OpFn&& Op) {
  if (!RowsUsable(aScanLines, ImageWidth, ImageHeight)) return false;
  ForEachPixel(aScanLines, ActiveRange(pActive, ImageWidth, ImageHeight), Op);
  return true;
}

// Three channel tables; an operation that maps each channel on its own is one of these.
struct TChannelTables {
  uint8_t R[256], G[256], B[256];
  // All three tables the identity.
  void SetIdentity() {
    for (int i = 0; i < 256; ++i) R[i] = G[i] = B[i] = static_cast<uint8_t>(i);
  }
  template <class TPixel>
  void operator()(TPixel& p) const {
    Blue(p) = B[Blue(p)];
    Green(p) = G[Green(p)];
    Red(p) = R[Red(p)];
  }
};

// Runs Op over the 256 entries of a colour table.
template <class OpFn>
void ForEachEntry(TColorTable& aColorTable, OpFn&& Op) {
  for (TBGR32& q : aColorTable) Op(q);
}

// Colour-table black and white: all four bytes 0, all four bytes 255.
inline constexpr TBGR32 TableBlack{0, 0, 0, 0};
inline constexpr TBGR32 TableWhite{255, 255, 255, 255};

// Sets a pixel's three colour channels, leaving a 32-bit pixel's fourth byte.
template <class TPixel>
void SetBGR(TPixel& p, uint8_t B, uint8_t G, uint8_t R) {
  Blue(p) = B, Green(p) = G, Red(p) = R;
}

// The level table of a channel from the X of the polyline fitted to its histogram: walking the
// vertices with p the previous one's value (from 0) and e = Round(X), values p..e go to p below
// (p + e) div 2 and to e from there; a walk ending below 255 is closed the same way with e = 255.
// False, Table untouched, for no vertex or a vertex off 0..255.
bool ReduceLevelTable(const TDynFPoints& Vertices, uint8_t* Table);

}  // namespace detail
