/*
 * Implements device-independent bitmaps: pixel formats and row strides, logical and system
 * palettes, row reading and writing as 32-bit colour quads, pixel-format conversion, and the
 * canvas operations that set pixels and copy or stretch between bitmaps. Rows are stored
 * bottom-up, so ScanLine(Y) addresses buffer row Height-1-Y. Format conversions and mixed-format
 * copies decode rows with ReadRowColors and encode them with WriteRowColors, and an indexed target
 * receives the nearest entry of its colour table. CopyRect chooses its path per call: byte copies
 * for equal layouts, index copies or a remapping table between indexed bitmaps, and colour rows
 * otherwise.
 */
#include "Toolkit/Graphics.h"

#include "Runtime/SysFormat.h"
#include "Toolkit/ColorReduce.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// The palVersion a logical palette must carry for CreatePaletteHandle to accept it.
constexpr uint16_t LogPaletteVersion = 0x300;

// The 20 static colours of the classic display palette (red, green, blue): ten at the start of
// the table, ten at its end.
constexpr TPaletteEntry StaticColorsLow[10] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0}};
constexpr TPaletteEntry StaticColorsHigh[10] = {
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// The 16 colours of a 4-bit image (red, green, blue).
constexpr TPaletteEntry Colors16[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0}, {0, 0, 128, 0},   {128, 0, 128, 0},
    {0, 128, 128, 0},   {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};

// Fills all 256 entries in order: 10 low static colours, a 6×6×6 cube with steps of 51 (216
// entries), 20 greys, then the 10 high static colours, 10 + 216 + 20 + 10 = 256.
std::array<TPaletteEntry, 256> MakeSystemPalette() {
  std::array<TPaletteEntry, 256> P{};
  int32_t i = 0;
  for (const TPaletteEntry& E : StaticColorsLow) P[i++] = E;
  for (int32_t r = 0; r < 6; ++r)
    for (int32_t g = 0; g < 6; ++g)
      for (int32_t b = 0; b < 6; ++b) P[i++] = {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b), 0};
  for (int32_t k = 1; k <= 20; ++k) {
    // For k = 1 this is 531 / 42 = 12, and for k = 20 it is 10221 / 42 = 243, so the greys stop
    // short of black and white.
    const auto v = uint8_t((255 * k * 2 + 21) / 42);  // 255·k/21 rounded
    P[i++] = {v, v, v, 0};
  }
  for (const TPaletteEntry& E : StaticColorsHigh) P[i++] = E;
  return P;
}

// Palette entries run red, green, blue, while quads store blue first; the reserved byte becomes 0.
constexpr TRGBQuad ToQuad(const TPaletteEntry& E) { return {E.peBlue, E.peGreen, E.peRed, 0}; }

// --- Pixel codecs ----------------------------------------------------------------------------

inline uint32_t GetIndex(const uint8_t* Row, int32_t Bits, int32_t X) {
  // 1-bit pixels are packed most significant bit first and 4-bit pixels high nibble first. For
  // example, X = 3 is bit 4 of byte 0 in a 1-bit row and the low nibble of byte 1 in a 4-bit row.
  switch (Bits) {
    case 1: return (Row[X >> 3] >> (7 - (X & 7))) & 1u;
    case 4: return (Row[X >> 1] >> ((X & 1) ? 0 : 4)) & 15u;
    default: return Row[X];
  }
}

inline void SetIndex(uint8_t* Row, int32_t Bits, int32_t X, uint32_t Index) {
  switch (Bits) {
    case 1: {
      const auto Mask = uint8_t(0x80u >> (X & 7));
      // Clears only this pixel's bit or nibble before or-ing in the index, so neighbouring pixels
      // in the byte keep their values; the index is masked to the pixel's width.
      Row[X >> 3] = uint8_t((Row[X >> 3] & ~Mask) | ((Index & 1u) ? Mask : 0));
      break;
    }
    case 4: {
      const int32_t Shift = (X & 1) ? 0 : 4;
      Row[X >> 1] = uint8_t((Row[X >> 1] & ~(0xF << Shift)) | ((Index & 15u) << Shift));
      break;
    }
    default: Row[X] = uint8_t(Index);
  }
}

// Widens 5 or 6 bits to 8 by repeating the top bits in the low ones, so the maximum (31 or 63)
// becomes 255 and 0 stays 0.
inline uint8_t Expand5(uint32_t v) { return uint8_t(v << 3 | v >> 2); }
inline uint8_t Expand6(uint32_t v) { return uint8_t(v << 2 | v >> 4); }
// Scales 0..255 down to 0..Max with rounding: c = 128 and Max = 31 give (3968 + 127) / 255 = 16.
inline uint32_t Narrow(uint8_t c, uint32_t Max) { return (c * Max + 127) / 255; }

// 15- and 16-bit pixels are little-endian words.
inline uint16_t ReadWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void WriteWord(uint8_t* p, uint32_t w) {
  p[0] = uint8_t(w);
  p[1] = uint8_t(w >> 8);
}

// QuadOf marks the colour opaque with 255 in the reserved byte; ColorOf ignores that byte.
inline TRGBQuad QuadOf(TColor C) { return {ColorBlue(C), ColorGreen(C), ColorRed(C), 255}; }
inline TColor ColorOf(const TRGBQuad& Q) { return RGBToColor(Q.rgbRed, Q.rgbGreen, Q.rgbBlue); }

// The nearest entry of a colour table, remembering the last colour asked for (rows of one colour
// are common).
class TNearestCache {
public:
  TNearestCache(const TRGBQuad* Table, int32_t Count) : FTable(Table), FCount(Count) {}
  // The key packs the three channels into 24 bits, so it can never equal the starting key and the
  // first call always searches.
  uint32_t operator()(const TRGBQuad& C) {
    const uint32_t Key = uint32_t(C.rgbBlue) | uint32_t(C.rgbGreen) << 8 | uint32_t(C.rgbRed) << 16;
    if (Key != FLastKey) {
      FLastKey = Key;
      FLastIndex = uint32_t(NearestColorIndex(FTable, FCount, C.rgbRed, C.rgbGreen, C.rgbBlue));
    }
    return FLastIndex;
  }

private:
  const TRGBQuad* FTable;
  int32_t FCount;
  uint32_t FLastKey = 0xFFFFFFFFu;  // no colour has this key
  uint32_t FLastIndex = 0;
};

// The sum is formed in 64 bits so that X0 + Count cannot overflow before the comparison.
void CheckRowRange(const TBitmap& B, int32_t Y, int32_t X0, int32_t Count) {
  if (Y < 0 || Y >= B.Height() || X0 < 0 || Count < 0 || int64_t(X0) + Count > B.Width())
    throw EInvalidGraphicOperation(u"Pixel range outside the bitmap");
}

// A mapping of destination positions onto source positions for a copy with stretching: position
// i of the destination (0..DestLen-1) takes source position SrcStart + j, j = (2i+1)·SrcLen div
// (2·DestLen), mirrored when Flip.
int32_t MapPosition(int64_t i, int64_t DestLen, int64_t SrcStart, int64_t SrcLen, bool Flip) {
  // Samples at the centre of each destination cell. Shrinking 4 source positions to 2 gives j =
  // 4/4 = 1 and 12/4 = 3; enlarging 2 to 4 gives j = 0, 0, 1, 1.
  int64_t j = (2 * i + 1) * SrcLen / (2 * DestLen);
  // Mirroring keeps j within 0..SrcLen-1.
  if (Flip) j = SrcLen - 1 - j;
  return int32_t(SrcStart + j);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Formats

int32_t PixelFormatBits(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    // Both 15- and 16-bit pixels take two bytes, and pfDevice has the 24-bit layout; an unknown
    // format gives 0.
    case pf15bit:
    case pf16bit: return 16;
    case pfDevice:
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
  }
}

bool IsIndexedFormat(TPixelFormat Format) { return Format == pf1bit || Format == pf4bit || Format == pf8bit; }

int32_t ColorTableEntries(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 2;
    case pf4bit: return 16;
    case pf8bit: return 256;
    default: return 0;
  }
}

// Rows are padded to whole 32-bit words: a width of 10 at 24 bits gives (240 + 31) / 32 · 4 = 32
// bytes.
int64_t BitmapStride(int64_t Width, int32_t Bits) { return (Width * Bits + 31) / 32 * 4; }

// ---------------------------------------------------------------------------------------------
// Palettes

TPalette::TPalette(std::vector<TPaletteEntry> Entries) : FEntries(std::move(Entries)) {
  // Entries past 256 are dropped.
  if (FEntries.size() > 256) FEntries.resize(256);
}

TPaletteHandle CreatePaletteHandle(const TMaxLogPalette& LogPalette) {
  // A wrong version or more than 256 entries gives a null handle.
  if (LogPalette.palVersion != LogPaletteVersion || LogPalette.palNumEntries > 256) return nullptr;
  return std::make_shared<const TPalette>(std::vector<TPaletteEntry>(
      LogPalette.palPalEntry, LogPalette.palPalEntry + LogPalette.palNumEntries));
}

uint32_t GetPaletteEntries(const TPaletteHandle& Palette, uint32_t Start, uint32_t Count,
                           TPaletteEntry* Entries) {
  if (!Palette || !Entries) return 0;
  const auto& E = Palette->Entries();
  // If Start is past the end, nothing is copied; otherwise the copy is limited to the entries from
  // Start to the end, and the number copied is returned.
  if (Start >= E.size()) return 0;
  const uint32_t N = std::min<uint32_t>(Count, uint32_t(E.size()) - Start);
  std::copy_n(E.begin() + Start, N, Entries);
  return N;
}

const std::array<TPaletteEntry, 256>& SystemPalette() {
  // Built once, on first use.
  static const std::array<TPaletteEntry, 256> Palette = MakeSystemPalette();
  return Palette;
}

uint32_t GetSystemPaletteEntries(uint32_t Start, uint32_t Count, TPaletteEntry* Entries) {
  if (!Entries || Start >= 256) return 0;
  const uint32_t N = std::min<uint32_t>(Count, 256 - Start);
  std::copy_n(SystemPalette().begin() + Start, N, Entries);
  return N;
}

// 1 bit gets black and white, 4 bits the 16 colours and 8 bits the system palette; direct-colour
// formats get no table.
std::vector<TRGBQuad> DefaultColorTable(TPixelFormat Format) {
  std::vector<TRGBQuad> T;
  switch (Format) {
    case pf1bit: T = {{0, 0, 0, 0}, {255, 255, 255, 0}}; break;
    case pf4bit:
      for (const TPaletteEntry& E : Colors16) T.push_back(ToQuad(E));
      break;
    case pf8bit:
      for (const TPaletteEntry& E : SystemPalette()) T.push_back(ToQuad(E));
      break;
    default: break;
  }
  return T;
}

// Linear search for the smallest squared distance. The strict comparison keeps the lowest index
// among equal distances, and an exact match ends the search. With Count 0 the result is 0.
int32_t NearestColorIndex(const TRGBQuad* Table, int32_t Count, uint8_t Red, uint8_t Green, uint8_t Blue) {
  int32_t Best = 0;
  int32_t BestDistance = std::numeric_limits<int32_t>::max();
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t dr = int32_t(Table[i].rgbRed) - Red;
    const int32_t dg = int32_t(Table[i].rgbGreen) - Green;
    const int32_t db = int32_t(Table[i].rgbBlue) - Blue;
    const int32_t d = dr * dr + dg * dg + db * db;
    if (d < BestDistance) {
      BestDistance = d;
      Best = i;
      if (d == 0) break;
    }
  }
  return Best;
}

// ---------------------------------------------------------------------------------------------
// Row access

void ReadRowColors(const TBitmap& Bitmap, int32_t Y, int32_t X0, int32_t Count, TRGBQuad* Colors) {
  // Every branch yields quads with 255 in the reserved byte except pf32bit, whose fourth bytes are
  // copied as stored.
  CheckRowRange(Bitmap, Y, X0, Count);
  const uint8_t* Row = Bitmap.ScanLine(Y);
  const int32_t Bits = Bitmap.BitsPerPixel();
  switch (Bitmap.PixelFormat()) {
    case pf1bit:
    case pf4bit:
    case pf8bit: {
      const TRGBQuad* Table = Bitmap.ColorTable().data();
      for (int32_t i = 0; i < Count; ++i) {
        TRGBQuad Q = Table[GetIndex(Row, Bits, X0 + i)];
        Q.rgbReserved = 255;
        Colors[i] = Q;
      }
      break;
    }
    case pf15bit:
      for (int32_t i = 0; i < Count; ++i) {
        const uint32_t w = ReadWord(Row + 2 * (X0 + i));
        // 15-bit words hold blue in bits 0–4, green in 5–9 and red in 10–14; a quad's first field
        // is blue.
        Colors[i] = {Expand5(w & 31), Expand5(w >> 5 & 31), Expand5(w >> 10 & 31), 255};
      }
      break;
    case pf16bit:
      for (int32_t i = 0; i < Count; ++i) {
        const uint32_t w = ReadWord(Row + 2 * (X0 + i));
        // 16-bit words give green six bits (5–10), with red in bits 11–15.
        Colors[i] = {Expand5(w & 31), Expand6(w >> 5 & 63), Expand5(w >> 11 & 31), 255};
      }
      break;
    case pf32bit: std::memcpy(Colors, Row + 4 * X0, size_t(Count) * 4); break;
    default:  // 24 bits
      for (int32_t i = 0; i < Count; ++i) {
        const uint8_t* p = Row + 3 * (X0 + i);
        // 24-bit pixels are stored blue, green, red.
        Colors[i] = {p[0], p[1], p[2], 255};
      }
      break;
  }
}

void WriteRowColors(TBitmap& Bitmap, int32_t Y, int32_t X0, int32_t Count, const TRGBQuad* Colors) {
  CheckRowRange(Bitmap, Y, X0, Count);
  uint8_t* Row = Bitmap.ScanLine(Y);
  const int32_t Bits = Bitmap.BitsPerPixel();
  switch (Bitmap.PixelFormat()) {
    case pf1bit:
    case pf4bit:
    case pf8bit: {
      // Each pixel is written as the index of the nearest table entry, and the cache searches only
      // once for a run of one colour.
      TNearestCache Nearest(Bitmap.ColorTable().data(), int32_t(Bitmap.ColorTable().size()));
      for (int32_t i = 0; i < Count; ++i) SetIndex(Row, Bits, X0 + i, Nearest(Colors[i]));
      break;
    }
    case pf15bit:
      for (int32_t i = 0; i < Count; ++i) {
        const TRGBQuad& C = Colors[i];
        WriteWord(Row + 2 * (X0 + i), Narrow(C.rgbRed, 31) << 10 | Narrow(C.rgbGreen, 31) << 5 | Narrow(C.rgbBlue, 31));
      }
      break;
    case pf16bit:
      for (int32_t i = 0; i < Count; ++i) {
        const TRGBQuad& C = Colors[i];
        WriteWord(Row + 2 * (X0 + i), Narrow(C.rgbRed, 31) << 11 | Narrow(C.rgbGreen, 63) << 5 | Narrow(C.rgbBlue, 31));
      }
      break;
    case pf32bit: std::memcpy(Row + 4 * X0, Colors, size_t(Count) * 4); break;
    default:
      for (int32_t i = 0; i < Count; ++i) {
        uint8_t* p = Row + 3 * (X0 + i);
        p[0] = Colors[i].rgbBlue;
        p[1] = Colors[i].rgbGreen;
        p[2] = Colors[i].rgbRed;
      }
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// TBitmap

TBitmap::TImage TBitmap::NewImage(int32_t Width, int32_t Height, TPixelFormat Fmt) {
  if (Fmt >= pfCustom) throw EInvalidGraphic(u"Unsupported pixel format");
  if (Width < 0 || Height < 0)
    throw EInvalidGraphic(Format(u"Invalid bitmap size %d x %d", {Width, Height}));
  if (Width > MaxBitmapWidth)
    throw EInvalidGraphic(Format(u"Bitmap width %d exceeds %d pixels", {Width, MaxBitmapWidth}));
  TImage I;
  I.Width = Width;
  I.Height = Height;
  I.Format = Fmt;
  const int64_t Stride = BitmapStride(Width, PixelFormatBits(Fmt));
  // The size is computed in 64 bits and checked against MaxBitmapBytes before allocating; a failed
  // allocation is reported as EOutOfMemory.
  const int64_t Bytes = Stride * Height;
  if (Bytes > MaxBitmapBytes)
    throw EInvalidGraphic(Format(u"Bitmap of %d x %d pixels is too large", {Width, Height}));
  I.Stride = int32_t(Stride);
  try {
    I.Pixels.Reset(size_t(Bytes));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(Format(u"Out of memory for a bitmap of %d x %d pixels", {Width, Height}));
  }
  // A new image starts with its format's default colour table.
  I.Table = DefaultColorTable(Fmt);
  return I;
}

TBitmap::TImage TBitmap::TImage::Clone() const {
  TImage I;
  I.Width = Width;
  I.Height = Height;
  I.Format = Format;
  I.Stride = Stride;
  try {
    I.Pixels.Reset(Pixels.size());
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(::Format(u"Out of memory for a bitmap of %d x %d pixels", {Width, Height}));
  }
  // An empty image has nothing to copy.
  if (!Pixels.empty()) std::memcpy(I.Pixels.data(), Pixels.data(), Pixels.size());
  I.Table = Table;
  I.Palette = Palette;
  return I;
}

// Each bitmap has its own canvas bound to itself, so the copy and move constructors build a new
// canvas instead of taking the other's.
TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(*this)) {}

TBitmap::TBitmap(int32_t Width, int32_t Height, TPixelFormat Format)
    : FImage(NewImage(Width, Height, Format)), FCanvas(std::make_unique<TCanvas>(*this)) {}

TBitmap::TBitmap(const TBitmap& Other) : FImage(Other.FImage.Clone()), FCanvas(std::make_unique<TCanvas>(*this)) {}

TBitmap& TBitmap::operator=(const TBitmap& Other) {
  Assign(Other);
  return *this;
}

TBitmap::TBitmap(TBitmap&& Other) noexcept
    : FImage(std::exchange(Other.FImage, TImage{})), FCanvas(std::make_unique<TCanvas>(*this)) {}

TBitmap& TBitmap::operator=(TBitmap&& Other) noexcept {
  // Moving keeps this bitmap's canvas and leaves the source holding an empty image.
  if (&Other != this) FImage = std::exchange(Other.FImage, TImage{});
  return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  FImage = Source.FImage.Clone();
}

void TBitmap::SetSize(int32_t NewWidth, int32_t NewHeight) {
  // An unchanged size does nothing. Otherwise a new image keeps the table and palette and receives
  // the part that both sizes cover.
  if (NewWidth == FImage.Width && NewHeight == FImage.Height) return;
  TImage I = NewImage(NewWidth, NewHeight, FImage.Format);
  I.Table = FImage.Table;
  I.Palette = FImage.Palette;
  const int32_t W = std::min(I.Width, FImage.Width), H = std::min(I.Height, FImage.Height);
  const int32_t Bits = PixelFormatBits(FImage.Format);
  for (int32_t y = 0; y < H; ++y) {
    // Rows are matched from the top (buffer row Height-1-y), so the picture keeps its top edge
    // when the height changes.
    const uint8_t* Src = FImage.Pixels.data() + int64_t(FImage.Height - 1 - y) * FImage.Stride;
    uint8_t* Dst = I.Pixels.data() + int64_t(I.Height - 1 - y) * I.Stride;
    // Formats of whole bytes copy W pixels as bytes; 1- and 4-bit rows are copied pixel by pixel
    // because a row's last byte may hold pixels outside the copied width.
    if (Bits >= 8)
      std::memcpy(Dst, Src, size_t(W) * size_t(Bits / 8));
    else
      for (int32_t x = 0; x < W; ++x) SetIndex(Dst, Bits, x, GetIndex(Src, Bits, x));
  }
  FImage = std::move(I);
}

// Drops the pixels and keeps only the format and its default table.
void TBitmap::ReleaseImage() {
  TImage I;
  I.Format = FImage.Format;
  I.Table = DefaultColorTable(FImage.Format);
  FImage = std::move(I);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FImage.Format) return;
  if (Value >= pfCustom) throw EInvalidGraphic(u"Unsupported pixel format");
  const TPixelFormat Old = FImage.Format;
  // Formats with equal bit counts share a layout, so only the tag changes. 15 and 16 bits both use
  // 16 but pack differently, so they go through the conversion below.
  if (PixelFormatBits(Value) == PixelFormatBits(Old) && Value != pf15bit && Value != pf16bit) {
    FImage.Format = Value;  // pfDevice and 24 bits share one layout
    return;
  }
  // An empty bitmap only needs a new image in the new format.
  if (Empty()) {
    FImage = NewImage(FImage.Width, FImage.Height, Value);
    return;
  }
  // Direct colour to 8 bits goes through ReduceColors with 256 colours, and this bitmap takes over
  // the reduced image.
  if (Value == pf8bit && !IsIndexedFormat(Old)) {
    std::unique_ptr<TBitmap> Reduced = ReduceColors(*this, 256);
    FImage = std::move(Reduced->FImage);
    return;
  }
  TImage I = NewImage(FImage.Width, FImage.Height, Value);
  const int32_t OldBits = PixelFormatBits(Old);
  // From 1 or 4 bits the old table fills the first entries and the rest become black, so each
  // index can be copied unchanged.
  if (Value == pf8bit) {  // from 1 or 4 bits: the indices and colours stay
    std::fill(I.Table.begin(), I.Table.end(), TRGBQuad{0, 0, 0, 0});
    std::copy(FImage.Table.begin(), FImage.Table.end(), I.Table.begin());
    for (int32_t y = 0; y < I.Height; ++y) {
      const uint8_t* Src = FImage.Pixels.data() + int64_t(y) * FImage.Stride;
      uint8_t* Dst = I.Pixels.data() + int64_t(y) * I.Stride;
      for (int32_t x = 0; x < I.Width; ++x) Dst[x] = uint8_t(GetIndex(Src, OldBits, x));
    }
  } else {
    // Row by row through colours; the new image is filled through a bitmap of its own.
    TBitmap Target;
    Target.FImage = std::move(I);
    std::vector<TRGBQuad> Row(size_t(FImage.Width));
    for (int32_t y = 0; y < FImage.Height; ++y) {
      ReadRowColors(*this, y, 0, FImage.Width, Row.data());
      WriteRowColors(Target, y, 0, FImage.Width, Row.data());
    }
    I = std::move(Target.FImage);
  }
  FImage = std::move(I);
}

uint8_t* TBitmap::ScanLine(int32_t Y) {
  // Shares the const overload's range check.
  return const_cast<uint8_t*>(std::as_const(*this).ScanLine(Y));
}

const uint8_t* TBitmap::ScanLine(int32_t Y) const {
  if (Y < 0 || Y >= FImage.Height) throw EInvalidGraphicOperation(u"Scan line index out of range");
  // Bottom-up storage: Y = 0 is the last row of the buffer.
  return FImage.Pixels.data() + int64_t(FImage.Height - 1 - Y) * FImage.Stride;
}

TPaletteHandle TBitmap::Palette() const {
  // Direct-colour bitmaps return the stored handle; indexed ones build a new palette from their
  // colour table on each call.
  if (!IsIndexedFormat(FImage.Format)) return FImage.Palette;
  std::vector<TPaletteEntry> E;
  E.reserve(FImage.Table.size());
  for (const TRGBQuad& Q : FImage.Table) E.push_back({Q.rgbRed, Q.rgbGreen, Q.rgbBlue, 0});
  return std::make_shared<const TPalette>(std::move(E));
}

void TBitmap::SetPalette(TPaletteHandle Value) {
  // For indexed formats the palette overwrites the table from index 0, up to the shorter of the
  // two lengths, and a null palette leaves the table as it is. Direct-colour bitmaps store the
  // handle.
  if (IsIndexedFormat(FImage.Format)) {
    if (Value) {
      const auto& E = Value->Entries();
      const size_t N = std::min(E.size(), FImage.Table.size());
      for (size_t i = 0; i < N; ++i) FImage.Table[i] = ToQuad(E[i]);
    }
  } else {
    FImage.Palette = std::move(Value);
  }
  // Set on every call, including one with a null palette.
  FPaletteModified = true;
}

uint32_t GetDIBColorTable(const TBitmap& Bitmap, uint32_t Start, uint32_t Count, TRGBQuad* Colors) {
  const auto& T = Bitmap.ColorTable();
  if (!Colors || Start >= T.size()) return 0;
  const uint32_t N = std::min<uint32_t>(Count, uint32_t(T.size()) - Start);
  std::copy_n(T.begin() + Start, N, Colors);
  return N;
}

uint32_t SetDIBColorTable(TBitmap& Bitmap, uint32_t Start, uint32_t Count, const TRGBQuad* Colors) {
  // Writes into the bitmap's own table; for direct-colour formats the table is empty and nothing
  // is written.
  auto& T = Bitmap.FImage.Table;
  if (!Colors || Start >= T.size()) return 0;
  const uint32_t N = std::min<uint32_t>(Count, uint32_t(T.size()) - Start);
  std::copy_n(Colors, N, T.begin() + Start);
  return N;
}

// ---------------------------------------------------------------------------------------------
// TCanvas

TColor TCanvas::Pixels(int32_t X, int32_t Y) const {
  const TBitmap& B = *FBitmap;
  // A point outside the bitmap reads as clNone rather than throwing.
  if (X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height()) return clNone;
  TRGBQuad Q;
  ReadRowColors(B, Y, X, 1, &Q);
  return ColorOf(Q);
}

void TCanvas::SetPixels(int32_t X, int32_t Y, TColor Color) {
  TBitmap& B = *FBitmap;
  // Writes outside the bitmap are ignored.
  if (X < 0 || Y < 0 || X >= B.Width() || Y >= B.Height()) return;
  const TRGBQuad Q = QuadOf(Color);
  WriteRowColors(B, Y, X, 1, &Q);
}

void TCanvas::FillSpan(int32_t Y, int32_t X0, int32_t X1, TColor Color) {
  TBitmap& B = *FBitmap;
  if (Y < 0 || Y >= B.Height()) return;
  // The endpoints may come in either order and are both inclusive. The span is clipped to the row,
  // and nothing is written when it lies wholly outside.
  if (X0 > X1) std::swap(X0, X1);
  X0 = std::max(X0, 0);
  X1 = std::min(X1, B.Width() - 1);
  if (X0 > X1) return;
  const std::vector<TRGBQuad> Span(size_t(X1 - X0 + 1), QuadOf(Color));
  WriteRowColors(B, Y, X0, X1 - X0 + 1, Span.data());
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap& Graphic) {
  // Draws the whole graphic at its own size with its top-left corner at X, Y.
  CopyRect(Rect(X, Y, X + Graphic.Width(), Y + Graphic.Height()), Graphic.Canvas(),
           Rect(0, 0, Graphic.Width(), Graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& Dest, const TBitmap& Graphic) {
  CopyRect(Dest, Graphic.Canvas(), Rect(0, 0, Graphic.Width(), Graphic.Height()));
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& Canvas, const TRect& Source) {
  TBitmap& D = *FBitmap;
  // If either bitmap is empty, nothing is drawn.
  if (D.Empty() || Canvas.FBitmap->Empty()) return;
  // Copying within one bitmap reads from a copy, so overlapping rectangles come out whole.
  std::unique_ptr<TBitmap> Own;
  if (Canvas.FBitmap == FBitmap) Own = std::make_unique<TBitmap>(D);
  const TBitmap& S = Own ? *Own : *Canvas.FBitmap;

  const int64_t dw = int64_t(Dest.Right) - Dest.Left, dh = int64_t(Dest.Bottom) - Dest.Top;
  const int64_t sw = int64_t(Source.Right) - Source.Left, sh = int64_t(Source.Bottom) - Source.Top;
  // A rectangle with zero width or height on either side copies nothing.
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  // No image is that large, and the position arithmetic below stays within 64 bits.
  constexpr int64_t MaxExtent = std::numeric_limits<int32_t>::max();
  if (std::abs(dw) > MaxExtent || std::abs(dh) > MaxExtent || std::abs(sw) > MaxExtent || std::abs(sh) > MaxExtent)
    return;
  // A rectangle with Right < Left or Bottom < Top mirrors the copy along that axis, and mirroring
  // on both sides cancels out.
  const bool FlipX = (dw < 0) != (sw < 0), FlipY = (dh < 0) != (sh < 0);
  const int64_t DLeft = std::min(Dest.Left, Dest.Right), DTop = std::min(Dest.Top, Dest.Bottom);
  const int64_t SLeft = std::min(Source.Left, Source.Right), STop = std::min(Source.Top, Source.Bottom);
  const int64_t adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);

  // The source column of every destination column inside the destination; -1 where the source
  // column lies outside the source. The mapping is monotonic, so the valid columns are one run.
  std::vector<int32_t> Cols;
  int32_t XFirst = -1;
  // Only destination offsets whose column DLeft + i lies inside the bitmap are mapped.
  const int64_t iFrom = std::max<int64_t>(0, -DLeft), iTo = std::min<int64_t>(adw, D.Width() - DLeft);
  for (int64_t i = iFrom; i < iTo; ++i) {
    const int32_t sx = MapPosition(i, adw, SLeft, asw, FlipX);
    if (sx < 0 || sx >= S.Width()) continue;
    // Because the valid columns form one run, the destination columns are XFirst through XFirst +
    // Cols.size() - 1.
    if (XFirst < 0) XFirst = int32_t(DLeft + i);
    Cols.push_back(sx);
  }
  if (Cols.empty()) return;
  // The smallest source span that holds every mapped column, read once per row on the colour path.
  // Under FlipX the columns descend, so the minimum and maximum are taken rather than the ends.
  const auto [MinCol, MaxCol] = std::minmax_element(Cols.begin(), Cols.end());
  const int32_t SrcX0 = *MinCol, SrcCount = *MaxCol - *MinCol + 1;
  // Without mirroring or scaling, the source columns are consecutive and a row needs only one
  // memcpy.
  const bool Identity = !FlipX && asw == adw;

  const int32_t SBits = S.BitsPerPixel(), DBits = D.BitsPerPixel();
  // A raw copy needs equal bit counts, neither bitmap packed as 15 or 16 bits, and equal colour
  // tables when the source is indexed.
  const bool SameLayout = SBits == DBits && S.PixelFormat() != pf15bit && D.PixelFormat() != pf15bit &&
                          S.PixelFormat() != pf16bit && D.PixelFormat() != pf16bit &&
                          (!IsIndexedFormat(S.PixelFormat()) || S.ColorTable() == D.ColorTable());
  const bool BothIndexed = IsIndexedFormat(S.PixelFormat()) && IsIndexedFormat(D.PixelFormat());
  std::vector<uint8_t> IndexMap;
  // Between indexed bitmaps with different tables, each source index is mapped once to the nearest
  // destination entry, and rows then copy through that map.
  if (BothIndexed && !SameLayout) {
    TNearestCache Nearest(D.ColorTable().data(), int32_t(D.ColorTable().size()));
    for (const TRGBQuad& Q : S.ColorTable()) IndexMap.push_back(uint8_t(Nearest(Q)));
  }
  std::vector<TRGBQuad> SrcRow, DstRow;

  // Destination rows are clipped the same way as the columns, and rows whose source row falls
  // outside the source are skipped.
  const int64_t jFrom = std::max<int64_t>(0, -DTop), jTo = std::min<int64_t>(adh, D.Height() - DTop);
  for (int64_t j = jFrom; j < jTo; ++j) {
    const int32_t sy = MapPosition(j, adh, STop, ash, FlipY);
    if (sy < 0 || sy >= S.Height()) continue;
    const int32_t dy = int32_t(DTop + j);
    const uint8_t* SRow = S.ScanLine(sy);
    uint8_t* DRow = D.ScanLine(dy);
    const auto N = int32_t(Cols.size());
    if (SameLayout && SBits >= 8) {
      const size_t Bpp = size_t(SBits / 8);
      if (Identity)
        std::memcpy(DRow + XFirst * Bpp, SRow + Cols[0] * Bpp, N * Bpp);
      else
        for (int32_t i = 0; i < N; ++i) std::memcpy(DRow + (XFirst + i) * Bpp, SRow + Cols[i] * Bpp, Bpp);
    } else if (SameLayout) {
      for (int32_t i = 0; i < N; ++i) SetIndex(DRow, DBits, XFirst + i, GetIndex(SRow, SBits, Cols[i]));
    } else if (BothIndexed) {
      for (int32_t i = 0; i < N; ++i) SetIndex(DRow, DBits, XFirst + i, IndexMap[GetIndex(SRow, SBits, Cols[i])]);
    } else {
      SrcRow.resize(size_t(SrcCount));
      DstRow.resize(size_t(N));
      // The colour path reads the source span once per row and picks each destination pixel's
      // colour from it by column.
      ReadRowColors(S, sy, SrcX0, SrcCount, SrcRow.data());
      for (int32_t i = 0; i < N; ++i) DstRow[i] = SrcRow[size_t(Cols[i] - SrcX0)];
      WriteRowColors(D, dy, XFirst, N, DstRow.data());
    }
  }
}

// ---------------------------------------------------------------------------------------------

int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator) {
  // A zero denominator gives -1, as does a result outside the int32 range; the 64-bit product of
  // two int32 values cannot overflow.
  if (Denominator == 0) return -1;
  const int64_t Product = int64_t(Number) * Numerator;
  int64_t Quotient = Product / Denominator;
  const int64_t Remainder = Product % Denominator;
  // Rounds halves away from zero: MulDiv(5, 1, 2) gives 2 remainder 1, which rounds to 3, and
  // MulDiv(-5, 1, 2) gives -3.
  if (2 * std::abs(Remainder) >= std::abs(int64_t(Denominator)))
    Quotient += ((Product < 0) != (Denominator < 0)) ? -1 : 1;
  if (Quotient < std::numeric_limits<int32_t>::min() || Quotient > std::numeric_limits<int32_t>::max()) return -1;
  return int32_t(Quotient);
}
