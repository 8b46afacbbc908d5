// Graphics: the toolkit's bitmap, the pixel-level operations of its canvas, palettes and colour
// tables, and the multiply-divide of the graphics code.
//
// A bitmap is a device-independent image held in memory: its rows lie one stride apart (the
// row's byte length rounded up to 4 bytes), bottom row first, and ScanLine(y) hands out row y
// counted from the top. Pixels of 1 and 4 bits are packed most significant bits first (the
// leftmost pixel in the high bits); 15-bit pixels are x5-5-5 words and 16-bit ones 5-6-5 words
// (red high, blue low); 24-bit pixels are blue, green, red; 32-bit pixels blue, green, red and a
// fourth byte (alpha). Every size or format change gives the bitmap new memory: row pointers taken
// before it are no longer valid.
//
// Colours without a fourth byte (a TColor, a 24-bit or an indexed pixel) written into a 32-bit
// pixel give it the fourth byte 255 (opaque). A colour written into an indexed pixel takes the
// colour-table entry nearest to it: the smallest sum of the squared differences of red, green and
// blue, the lowest index among equals.
//
// Sizes are computed in 64 bits. A width above MaxBitmapWidth pixels, a negative size or an
// image larger than MaxBitmapBytes is refused with EInvalidGraphic; memory the system cannot give
// raises EOutOfMemory. A refused change leaves the bitmap as it was.
//
// Library code only: MulDiv below has the name of the Windows call, so a file that includes the
// system's headers does not include this one.
#pragma once

#include "Platform/ZeroedMemory.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysTypes.h"
#include "Runtime/Types.h"
#include "Toolkit/Colors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

QK_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
QK_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// The toolkit's pixel formats in its own order: pfDevice is the screen's format, kept as 24 bits
// here; pfCustom cannot be chosen.
enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

inline constexpr int32_t MaxBitmapWidth = 5000000;
inline constexpr int64_t MaxBitmapBytes = int64_t(1) << 34;  // 16 GiB of pixels

// A colour-table entry and a 32-bit pixel: blue, green, red, reserved (alpha).
struct TRGBQuad {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
  friend constexpr bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};
static_assert(sizeof(TRGBQuad) == 4);

// A logical palette entry: red, green, blue, flags.
struct TPaletteEntry {
  uint8_t peRed, peGreen, peBlue, peFlags;
  friend constexpr bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};
static_assert(sizeof(TPaletteEntry) == 4);

// A logical palette of up to 256 entries: version ($300), entry count, entries.
struct TMaxLogPalette {
  uint16_t palVersion;
  uint16_t palNumEntries;
  TPaletteEntry palPalEntry[256];
};
static_assert(sizeof(TMaxLogPalette) == 1028);

// Bits per pixel of a format (pfDevice: 24; pfCustom: 0).
int32_t PixelFormatBits(TPixelFormat Format);
// True for the formats whose pixels are colour-table indices (1, 4 and 8 bits).
bool IsIndexedFormat(TPixelFormat Format);
// Entries of the colour table of a format: 2, 16, 256, or 0 for the direct-colour formats.
int32_t ColorTableEntries(TPixelFormat Format);
// Bytes of one row of Width pixels of Bits bits, rounded up to a multiple of 4.
int64_t BitmapStride(int64_t Width, int32_t Bits);

// ---------------------------------------------------------------------------------------------
// Palettes

// A palette object: a fixed list of 0 to 256 entries. Bitmaps and callers share it.
class TPalette {
public:
  explicit TPalette(std::vector<TPaletteEntry> Entries);
  const std::vector<TPaletteEntry>& Entries() const { return FEntries; }

private:
  std::vector<TPaletteEntry> FEntries;
};
using TPaletteHandle = std::shared_ptr<const TPalette>;

// A palette object from a logical palette: its first palNumEntries entries. A version other than
// $300 or more than 256 entries is refused (null).
TPaletteHandle CreatePaletteHandle(const TMaxLogPalette& LogPalette);
// Copies entries Start.. of the palette (at most Count) into Entries; returns how many.
uint32_t GetPaletteEntries(const TPaletteHandle& Palette, uint32_t Start, uint32_t Count,
                           TPaletteEntry* Entries);

// The system palette: the 20 static colours of the classic display palette at 0..9 and 246..255,
// and between them the 6 x 6 x 6 colour cube (levels 0, 51, ..., 255; red slowest, blue fastest)
// followed by 20 grays, 255·k/21 rounded for k = 1..20. The default colour table of an 8-bit
// bitmap.
const std::array<TPaletteEntry, 256>& SystemPalette();
// Copies entries Start.. of the system palette (at most Count) into Entries; returns how many.
uint32_t GetSystemPaletteEntries(uint32_t Start, uint32_t Count, TPaletteEntry* Entries);
// The default colour table of a format: black and white for 1 bit, the 16 classic colours for
// 4 bits, the system palette for 8 bits (fourth bytes 0); empty for the other formats.
std::vector<TRGBQuad> DefaultColorTable(TPixelFormat Format);

// ---------------------------------------------------------------------------------------------
// Bitmap and canvas

class TBitmap;

// Pens, brushes and fonts of a canvas.
//
// Pen styles apply to pens 1 pixel wide: dashes of 18 pixels on and 6 off, dots of 3 on and 3 off,
// dash-dot 9-6-3-6, dash-dot-dot 9-3-3-3-3-3, counted pixel by pixel from the start of each
// drawing call; with a solid brush the gaps are drawn in the brush colour, with a hollow brush
// they are left alone. Wider pens are always solid. psClear draws no outline; psInsideFrame keeps
// the pen of a rectangle or ellipse inside the given rectangle and is solid elsewhere.
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// How pen and brush pixels combine with the pixels beneath them (P the pen's or brush's pixel
// value, D the bitmap's): the raster operations of two operands, on pixel values (colour-table
// indices in indexed bitmaps; the colour bits of 15- to 32-bit pixels). A 32-bit pixel keeps its
// fourth byte, except under pmBlack, pmWhite, pmCopy and pmNotCopy, which make it 255.
enum TPenMode : uint8_t {
  pmBlack,        // 0
  pmWhite,        // all bits set
  pmNop,          // D
  pmNot,          // not D
  pmCopy,         // P
  pmNotCopy,      // not P
  pmMergePenNot,  // P or not D
  pmMaskPenNot,   // P and not D
  pmMergeNotPen,  // not P or D
  pmMaskNotPen,   // not P and D
  pmMerge,        // P or D
  pmNotMerge,     // not (P or D)
  pmMask,         // P and D
  pmNotMask,      // not (P and D)
  pmXor,          // P xor D
  pmNotXor        // not (P xor D)
};
enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  int32_t Width = 1;  // pixels; below 1 counts as 1
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// The screen resolution the font sizes are measured against.
inline constexpr int32_t ScreenPixelsPerInch = 96;

struct TFont {
  String Name = u"Tahoma";
  int32_t Size = 8;  // points; the em square is Size · 96 / 72 pixels, rounded
  TColor Color = clBlack;
  // Direction of the baseline in tenths of a degree, counter-clockwise; the glyphs turn with it.
  int32_t Escapement = 0;
  // Kept for callers that set it beside the escapement; the glyphs follow the escapement.
  int32_t Orientation = 0;
};

// The drawing surface of a bitmap: pixel access, copies, and drawing with its pen, brush and font.
//
// Coordinates are pixels, y downwards; pixel (x, y) is the square from (x, y) to (x + 1, y + 1)
// and a drawing covers a pixel by a rule on its centre, with no smoothing, so results are exact.
// Colours go through the pixel writers: an indexed bitmap takes the nearest colour-table entry.
//   Lines: a 1-pixel line from (x0, y0) to (x1, y1) steps n = max(|x1 - x0|, |y1 - y0|) times along
//   its longer axis and sets n pixels, the end point not among them; at step i the other
//   coordinate is the start's plus i · (its difference) / n, rounded, halves upwards. A wider pen
//   of width w covers the pixels whose centres lie within w/2 of the segment (ends rounded); for
//   an even width the pen sits half a pixel up and left, so a horizontal line at y with width w
//   covers rows y - w div 2 to y + (w - 1) div 2.
//   Rectangles: (Left, Top, Right, Bottom) with the right column and bottom row outside; the
//   pen's band lies centred on the outermost pixels like a line, the brush fills inside it. With
//   psClear the brush fills Left..Right - 2 and Top..Bottom - 2 (the classic rule).
//   Ellipses: the ellipse through the centres of the outermost pixels of the rectangle; a pixel
//   is inside when its centre is; the 1-pixel outline is the inside pixels with a neighbour (left,
//   right, above, below) outside; wider pens grow the ellipse outwards by (w - 1) div 2 and
//   inwards by w div 2.
//   Polygons: the brush fills alternate regions; a row's crossing at x fills from the first pixel
//   whose centre lies at or right of it, up to the next crossing excluded, and a pixel row meets an
//   edge when its centre lies at or below the edge's upper end and above its lower end. The pen
//   outlines the closed figure over the fill.
// Shapes set every pixel once per call (the pen over the brush), so a shape drawn twice with
// pmXor leaves the bitmap as it was. FillRect and FrameRect paint in the brush colour, copying.
class TCanvas {
public:
  explicit TCanvas(TBitmap& Bitmap) : FBitmap(&Bitmap) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap& Bitmap() const { return *FBitmap; }

  TPen& Pen() { return FPen; }
  const TPen& Pen() const { return FPen; }
  TBrush& Brush() { return FBrush; }
  const TBrush& Brush() const { return FBrush; }
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  TPoint PenPos() const { return FPenPos; }

  // The colour of a pixel (an indexed pixel: its colour-table entry); clNone outside the bitmap.
  TColor Pixels(int32_t X, int32_t Y) const;
  // Sets a pixel to Color (indexed bitmaps: the nearest entry); nothing outside the bitmap.
  void SetPixels(int32_t X, int32_t Y, TColor Color);

  // Copies Graphic with its top-left corner at (X, Y), converting its pixels to this bitmap's
  // format; the parts outside this bitmap are cut off.
  void Draw(int32_t X, int32_t Y, const TBitmap& Graphic);
  // Copies the rectangle Source of Canvas into the rectangle Dest of this canvas, stretching or
  // shrinking by nearest neighbour when the sizes differ; a rectangle given right to left or
  // bottom to top mirrors the copy. Only pixels inside both bitmaps are copied. The two canvases
  // may be the same one. Rectangles more than 2^31 - 1 pixels across copy nothing.
  void CopyRect(const TRect& Dest, const TCanvas& Canvas, const TRect& Source);
  // Draws the whole of Graphic stretched into Dest.
  void StretchDraw(const TRect& Dest, const TBitmap& Graphic);

  // Sets pixels X0..X1 (both included, either order) of row Y to Color, clipped to the bitmap.
  void FillSpan(int32_t Y, int32_t X0, int32_t X1, TColor Color);

  // Moves the pen without drawing.
  void MoveTo(int32_t X, int32_t Y);
  // A line from the pen position to (X, Y), which becomes the pen position.
  void LineTo(int32_t X, int32_t Y);
  // Connected lines through the points; the last point is not drawn by a 1-pixel pen.
  void Polyline(const TPoint* Points, int32_t Count);
  // The closed figure of the points, filled with the brush and outlined with the pen.
  void Polygon(const TPoint* Points, int32_t Count);
  void Rectangle(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void Ellipse(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // The part of the ellipse in (X1, Y1, X2, Y2) that runs counter-clockwise from the ray through
  // (X3, Y3) to the ray through (X4, Y4), both from the centre; the whole ellipse when the two
  // rays are the same. Pen only.
  void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4);
  // Fills the rectangle (right and bottom outside) with the brush colour; nothing with a hollow
  // brush.
  void FillRect(const TRect& R);
  // A 1-pixel frame just inside the rectangle in the brush colour; nothing with a hollow brush.
  void FrameRect(const TRect& R);

  // Text in the font's colour with the top-left corner of its cell at (X, Y), turned by the
  // font's escapement about that corner; the background stays. The pen moves to the end of the
  // text's advance. EInvalidGraphicOperation when no font file for the face can be found.
  void TextOut(int32_t X, int32_t Y, const String& Text);
  // The text's advance and the font's cell height, in pixels.
  int32_t TextWidth(const String& Text) const;
  int32_t TextHeight(const String& Text) const;

private:
  TBitmap* FBitmap;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos{0, 0};
};

class TBitmap {
public:
  TBitmap();
  // A bitmap of Width x Height pixels of Format, all bytes zero.
  TBitmap(int32_t Width, int32_t Height, TPixelFormat Format = pf24bit);
  TBitmap(const TBitmap& Other);
  TBitmap& operator=(const TBitmap& Other);
  // Moving takes the image over and leaves Other empty; each bitmap keeps its own canvas.
  TBitmap(TBitmap&& Other) noexcept;
  TBitmap& operator=(TBitmap&& Other) noexcept;
  ~TBitmap();

  // A deep copy of Source: size, format, pixels, colour table and palette.
  void Assign(const TBitmap& Source);

  int32_t Width() const { return FImage.Width; }
  int32_t Height() const { return FImage.Height; }
  // Changes the size. The overlapping top-left part of the image is kept, new pixels are zero
  // bytes. Width and height are kept apart: a bitmap 5 wide and 0 high is empty and still 5 wide.
  void SetWidth(int32_t Value) { SetSize(Value, FImage.Height); }
  void SetHeight(int32_t Value) { SetSize(FImage.Width, Value); }
  void SetSize(int32_t NewWidth, int32_t NewHeight);
  // No pixels: width or height 0.
  bool Empty() const { return FImage.Width == 0 || FImage.Height == 0; }
  // Frees the image: the bitmap becomes 0 x 0 and keeps its pixel format.
  void ReleaseImage();

  TPixelFormat PixelFormat() const { return FImage.Format; }
  // Changes the format and converts the pixels: 32 to 24 bits drops the fourth byte, 24 to 32 bits
  // sets it to 255; a direct-colour image becomes 8 bits through the colour reduction of
  // ReduceColors (256 colours); an indexed image becomes 8 bits with its indices and colour table
  // kept (the other entries black); any image becomes 1 or 4 bits by the nearest entry of that
  // format's default table. pfCustom is refused (EInvalidGraphic).
  void SetPixelFormat(TPixelFormat Value);
  int32_t BitsPerPixel() const { return PixelFormatBits(FImage.Format); }
  // Bytes from one row to the next.
  int32_t Stride() const { return FImage.Stride; }

  // Row Y counted from the top (0 = top row). EInvalidGraphicOperation outside 0..Height-1.
  uint8_t* ScanLine(int32_t Y);
  const uint8_t* ScanLine(int32_t Y) const;
  // The lowest address of the image: the bottom row (null when empty).
  uint8_t* Bits() { return FImage.Pixels.data(); }
  const uint8_t* Bits() const { return FImage.Pixels.data(); }

  // The colour table (indexed formats; empty otherwise).
  const std::vector<TRGBQuad>& ColorTable() const { return FImage.Table; }
  // The palette: for indexed formats one made from the colour table; otherwise the palette last
  // given to SetPalette (null when none).
  TPaletteHandle Palette() const;
  // Gives the bitmap a palette (null: none). An indexed bitmap copies its entries into its colour
  // table (as many as both hold; fourth bytes 0; the other entries stay).
  void SetPalette(TPaletteHandle Value);
  // Set by SetPalette; the owner clears it once it has taken note.
  bool PaletteModified() const { return FPaletteModified; }
  void SetPaletteModified(bool Value) { FPaletteModified = Value; }

  TCanvas& Canvas() { return *FCanvas; }
  const TCanvas& Canvas() const { return *FCanvas; }

  // Reads a BMP file (see BmpFile.h); a failure leaves the bitmap as it was.
  void LoadFromFile(const String& FileName);
  // Writes the bitmap as a BMP file.
  void SaveToFile(const String& FileName) const;

private:
  friend uint32_t SetDIBColorTable(TBitmap&, uint32_t, uint32_t, const TRGBQuad*);

  struct TImage {
    int32_t Width = 0, Height = 0;
    TPixelFormat Format = pfDevice;
    int32_t Stride = 0;
    TZeroedArray<uint8_t> Pixels;  // untouched pages cost nothing
    std::vector<TRGBQuad> Table;
    TPaletteHandle Palette;  // direct-colour formats only

    TImage Clone() const;  // a deep copy; EOutOfMemory when the pixels cannot be had
  };
  static TImage NewImage(int32_t Width, int32_t Height, TPixelFormat Fmt);

  TImage FImage;
  bool FPaletteModified = false;
  std::unique_ptr<TCanvas> FCanvas;
};

// The colour table of an indexed bitmap: copies entries Start.. (at most Count) and returns how
// many; 0 for a direct-colour bitmap.
uint32_t GetDIBColorTable(const TBitmap& Bitmap, uint32_t Start, uint32_t Count, TRGBQuad* Colors);
// Sets entries Start.. of an indexed bitmap's colour table (at most Count, within the table) and
// returns how many; 0 for a direct-colour bitmap.
uint32_t SetDIBColorTable(TBitmap& Bitmap, uint32_t Start, uint32_t Count, const TRGBQuad* Colors);

// Pixels X0..X0+Count-1 of row Y (from the top) as colours: blue, green, red and the fourth byte
// of a 32-bit pixel (255 for every other format; indexed pixels through the colour table). The
// range must lie inside the bitmap.
void ReadRowColors(const TBitmap& Bitmap, int32_t Y, int32_t X0, int32_t Count, TRGBQuad* Colors);
// Writes colours into pixels X0..X0+Count-1 of row Y, converted to the bitmap's format (32 bits
// keep the fourth byte given). The range must lie inside the bitmap.
void WriteRowColors(TBitmap& Bitmap, int32_t Y, int32_t X0, int32_t Count, const TRGBQuad* Colors);
// The entry of Table nearest to the colour: smallest squared distance in red, green and blue,
// the lowest index among equals (0 for an empty table).
int32_t NearestColorIndex(const TRGBQuad* Table, int32_t Count, uint8_t Red, uint8_t Green, uint8_t Blue);

// Number · Numerator / Denominator with a 64-bit product, rounded to the nearest integer, halves
// away from zero; -1 when Denominator is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator);
