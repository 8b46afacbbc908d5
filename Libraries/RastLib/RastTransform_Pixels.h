// Pixel helpers shared by the transformer's source files: whole-byte views of packed images,
// bitmaps made like another one, fills and clipped copies. Private to the transformer.
#pragma once

#include "RastLib/RastTypeDefine.h"

#include "Runtime/SysExcept.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace rasttransform {

// Bytes of one pixel of a format whose pixels are whole bytes (8, 15, 16, 24, 32 bits; the device
// format is 24 bits); 0 for the packed formats (1 and 4 bits) and pfCustom.
int32_t BytesPerPixelOf(TPixelFormat Format);
inline bool IsPacked(TPixelFormat Format) { return Format == pf1bit || Format == pf4bit; }

// A Width x Height bitmap (zero bytes) of Like's format with Like's colour table.
TBitmap NewLike(const TBitmap& Like, int32_t Width, int32_t Height);
// An 8-bit copy of a packed image: the same indices and colour table.
TBitmap Unpacked(const TBitmap& Packed);
// The 8-bit image U packed into Format (1 or 4 bits) with colour table Table.
TBitmap Packed(const TBitmap& U, TPixelFormat Format, const std::vector<TRGBQuad>& Table);

// Op(const TBitmap&) -> TBitmap on the image as whole-byte pixels: the source itself, or for a
// packed image its 8-bit form, whose result is packed again into the source's format and table.
template <class Fn>
TBitmap InBytes(const TBitmap& Src, Fn&& Op) {
  if (!IsPacked(Src.PixelFormat())) return Op(Src);
  const TBitmap R = Op(Unpacked(Src));
  return Packed(R, Src.PixelFormat(), Src.ColorTable());
}

// Fills the whole bitmap with a colour (indexed formats: the entry the canvas picks for it).
void FillBitmap(TBitmap& Bmp, TColor Color);
// Copies all of Src into Dst with Src's top-left pixel at (Left, Top); what falls outside Dst is
// cut. Both of one format.
void BlitBytes(const TBitmap& Src, TBitmap& Dst, int64_t Left, int64_t Top);

// Row pointers, top row first.
std::vector<const uint8_t*> RowsOf(const TBitmap& Bmp);
std::vector<uint8_t*> RowsOf(TBitmap& Bmp);

// One pixel of N bytes.
template <int N>
inline void CopyPixel(uint8_t* d, const uint8_t* s) {
  std::memcpy(d, s, N);
}

// One pixel of N bytes, for a caller that writes the next target pixel afterwards and whose
// source has a byte after s: a 3-byte pixel goes as one 4-byte load and store (its fourth byte
// lands on the next target pixel, which is written over later).
template <int N>
inline void CopyPixelOver(uint8_t* d, const uint8_t* s) {
  std::memcpy(d, s, N == 3 ? 4 : N);
}

// d[x] = s[Col[x]] (byte offsets) for x in 0..Count-1. Only the first Over pixels may be copied
// by CopyPixelOver: the caller keeps Over below Count and below the first x whose source pixel
// has no byte after it.
template <int N>
inline void GatherRow(uint8_t* d, const uint8_t* s, const int32_t* Col, int32_t Count, int32_t Over) {
  int32_t x = 0;
  if constexpr (N == 3)
    for (; x < Over; ++x) CopyPixelOver<N>(d + size_t(x) * N, s + Col[x]);
  for (; x < Count; ++x) CopyPixel<N>(d + size_t(x) * N, s + Col[x]);
}

// d[x] = s[Width - 1 - x] for a row of Width pixels; d and s do not overlap.
template <int N>
inline void ReverseRow(uint8_t* d, const uint8_t* s, int32_t Width) {
  if (Width <= 0) return;
  const uint8_t* Last = s + size_t(Width - 1) * N;
  if constexpr (N == 3) {
    // The first pixel read is the row's last, with no byte after it; the last one written must
    // not spill past the row.
    CopyPixel<N>(d, Last);
    int32_t x = 1;
    for (; x < Width - 1; ++x) CopyPixelOver<N>(d + size_t(x) * N, Last - size_t(x) * N);
    if (x < Width) CopyPixel<N>(d + size_t(x) * N, s);
  } else {
    for (int32_t x = 0; x < Width; ++x) CopyPixel<N>(d + size_t(x) * N, Last - size_t(x) * N);
  }
}

// Runs F.template operator()<N>() with the pixel size of the format as a constant: 1, 2, 3 or 4
// bytes. False for other sizes.
template <class F>
bool WithPixelSize(int32_t Bytes, F&& Fn) {
  switch (Bytes) {
    case 1: Fn.template operator()<1>(); return true;
    case 2: Fn.template operator()<2>(); return true;
    case 3: Fn.template operator()<3>(); return true;
    case 4: Fn.template operator()<4>(); return true;
    default: return false;
  }
}

// Runs Build() and moves its bitmap into Target; False, Target untouched, when Build raises.
template <class Fn>
bool Replace(TBitmap* Target, Fn&& Build) {
  try {
    TBitmap R = Build();
    *Target = std::move(R);
    return true;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace rasttransform
