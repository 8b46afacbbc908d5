/*
 * Reads and writes Windows bitmap files, converting between bytes and TBitmap. ReadBmp first
 * checks the file header, the info-header size, the pixel format and compression, the colour
 * table, and that the pixel rows fit in the buffer. Only then does it build a new image and move
 * it into the caller's bitmap, so a read that throws leaves that bitmap as it was. WriteBmp always
 * writes a 40-byte info header and adds 5-6-5 masks for pf16bit. The file functions wrap these,
 * reading the whole file first or building the whole buffer before the file is opened.
 */
#include "Toolkit/BmpFile.h"

#include "Runtime/SysFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

struct TMasks {
  uint32_t Red, Green, Blue;
  bool operator==(const TMasks&) const = default;
};
constexpr TMasks Masks555{0x7C00, 0x03E0, 0x001F};
constexpr TMasks Masks565{0xF800, 0x07E0, 0x001F};
constexpr TMasks Masks888{0x00FF0000, 0x0000FF00, 0x000000FF};

// Every validation failure raises EInvalidGraphic with this prefix.
[[noreturn]] void Fail(const char16_t* Reason) { throw EInvalidGraphic(String(u"Invalid bitmap file: ") + Reason); }

// Little-endian reads that work at any alignment; the callers check bounds before reading.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void Put16(std::vector<uint8_t>& Out, uint32_t v) {
  Out.push_back(uint8_t(v));
  Out.push_back(uint8_t(v >> 8));
}
// Little-endian: the low half goes first, and each half puts its low byte first.
void Put32(std::vector<uint8_t>& Out, uint32_t v) {
  Put16(Out, v & 0xFFFF);
  Put16(Out, v >> 16);
}

// std::filesystem converts the UTF-16 name into the platform's path encoding.
std::filesystem::path PathOf(const String& FileName) { return std::filesystem::path(FileName); }

}  // namespace

void ReadBmp(TBitmap& Bitmap, const uint8_t* Data, size_t Size) {
  // 26 bytes is the file header plus the smallest, 12-byte, info header.
  if (!Data || Size < FileHeaderSize + CoreHeaderSize || Data[0] != 'B' || Data[1] != 'M')
    Fail(u"not a bitmap file");
  const uint32_t OffBits = U32(Data + 10);
  const uint8_t* H = Data + FileHeaderSize;
  const uint32_t HeaderSize = U32(H);
  if (HeaderSize != CoreHeaderSize && HeaderSize != InfoHeaderSize && HeaderSize != 52 && HeaderSize != 56 &&
      HeaderSize != 108 && HeaderSize != 124)
    Fail(u"unsupported header");
  if (FileHeaderSize + HeaderSize > Size) Fail(u"truncated header");

  int64_t Width, Height;
  uint32_t Planes, BitCount, Compression = BI_RGB, ColorsUsed = 0;
  size_t TableEntrySize = 4;
  size_t TablePos = FileHeaderSize + HeaderSize;
  TMasks Masks{};
  // The 12-byte core header holds unsigned 16-bit width and height, has no compression or colour
  // count, and uses 3-byte colour entries. The longer headers hold signed 32-bit sizes, where a
  // negative height marks rows stored top-down.
  if (HeaderSize == CoreHeaderSize) {
    Width = U16(H + 4);
    Height = U16(H + 6);
    Planes = U16(H + 8);
    BitCount = U16(H + 10);
    TableEntrySize = 3;
  } else {
    Width = int32_t(U32(H + 4));
    Height = int32_t(U32(H + 8));
    Planes = U16(H + 12);
    BitCount = U16(H + 14);
    Compression = U32(H + 16);
    ColorsUsed = U32(H + 32);
    if (Compression == BI_BITFIELDS) {
      const uint8_t* M = H + 40;
      // Only the 40-byte header keeps its masks outside itself, right after it, which moves the
      // colour table and the earliest allowed pixel offset on by 12 bytes. In 52-byte and longer
      // headers the masks at offset 40 are part of the header.
      if (HeaderSize == InfoHeaderSize) {  // the masks follow the header
        if (TablePos + 12 > Size) Fail(u"truncated bit fields");
        TablePos += 12;
      }
      Masks = {U32(M), U32(M + 4), U32(M + 8)};
    }
  }
  if (Planes != 1) Fail(u"more than one plane");
  if (Width <= 0 || Height == 0) Fail(u"empty image");
  if (Width > MaxBitmapWidth) Fail(u"image too wide");
  const bool TopDown = Height < 0;
  Height = std::abs(Height);

  TPixelFormat Fmt;
  switch (BitCount) {
    case 1: Fmt = pf1bit; break;
    case 4: Fmt = pf4bit; break;
    case 8: Fmt = pf8bit; break;
    // 16-bit data without bit fields is read as 5-5-5. The default case throws, so every path that
    // continues has set Fmt.
    case 16: Fmt = pf15bit; break;
    case 24: Fmt = pf24bit; break;
    case 32: Fmt = pf32bit; break;
    default: Fail(u"unsupported bits per pixel");
  }
  // Bit fields are accepted in only three layouts: 16-bit 5-6-5 (pf16bit), 16-bit 5-5-5 and 32-bit
  // 8-8-8. Any other mask set or bit depth fails.
  if (Compression == BI_BITFIELDS) {
    if (BitCount == 16 && Masks == Masks565)
      Fmt = pf16bit;
    else if (!(BitCount == 16 && Masks == Masks555) && !(BitCount == 32 && Masks == Masks888))
      Fail(u"unsupported bit fields");
  } else if (Compression != BI_RGB) {
    Fail(u"compressed images are not supported");
  }

  std::vector<TRGBQuad> Table;
  if (BitCount <= 8) {
    const uint32_t MaxEntries = 1u << BitCount;
    // ColorsUsed 0 means the full 2^BitCount entries. A larger count must still fit in the file,
    // but only the first MaxEntries are read, and entries past a smaller count stay zero.
    const uint64_t Entries = ColorsUsed == 0 ? MaxEntries : ColorsUsed;
    if (TablePos + Entries * TableEntrySize > Size) Fail(u"truncated colour table");
    Table.assign(MaxEntries, TRGBQuad{0, 0, 0, 0});
    for (uint32_t i = 0; i < std::min<uint64_t>(Entries, MaxEntries); ++i) {
      const uint8_t* e = Data + TablePos + i * TableEntrySize;
      // Takes the first three bytes of each entry and clears the fourth, so 3-byte and 4-byte
      // entries load the same way.
      Table[i] = {e[0], e[1], e[2], 0};
    }
  }

  const int64_t Stride = BitmapStride(Width, int32_t(BitCount));
  // Checking OffBits <= Size first keeps Size - OffBits from wrapping, and the row product is
  // formed in 64 bits.
  if (OffBits < TablePos || OffBits > Size || uint64_t(Stride) * uint64_t(Height) > Size - OffBits)
    Fail(u"truncated pixel data");

  TBitmap Image(int32_t(Width), int32_t(Height), Fmt);
  if (!Table.empty()) SetDIBColorTable(Image, 0, uint32_t(Table.size()), Table.data());
  const uint8_t* Pixels = Data + OffBits;
  for (int64_t k = 0; k < Height; ++k) {
    // Bottom-up files store the last image row first: with Height 3, file row 0 goes to y = 2 and
    // file row 2 to y = 0.
    const int32_t y = int32_t(TopDown ? k : Height - 1 - k);
    // Copies one file stride per row, so each row's padding bytes are copied along with its
    // pixels.
    std::memcpy(Image.ScanLine(y), Pixels + k * Stride, size_t(Stride));
  }
  Bitmap = std::move(Image);
}

std::vector<uint8_t> WriteBmp(const TBitmap& Bitmap, bool TopDown) {
  if (Bitmap.Empty()) throw EInvalidGraphic(u"Cannot write an empty bitmap");
  // A bitmap in device format is recorded as 24 bits per pixel.
  TPixelFormat Fmt = Bitmap.PixelFormat() == pfDevice ? pf24bit : Bitmap.PixelFormat();
  const int32_t Bits = PixelFormatBits(Fmt);
  const bool Fields = Fmt == pf16bit;
  const auto Table = Bitmap.ColorTable();
  // The pixel offset is 14 + 40 bytes of headers, plus 12 for pf16bit masks and 4 per colour
  // entry; with a 256-entry table that is 1078.
  const uint64_t OffBits = FileHeaderSize + InfoHeaderSize + (Fields ? 12 : 0) + Table.size() * 4;
  const uint64_t ImageBytes = uint64_t(Bitmap.Stride()) * uint64_t(Bitmap.Height());
  // Sizes are stored in 32-bit fields, so the whole file must not exceed 0xFFFFFFFF bytes.
  if (OffBits + ImageBytes > 0xFFFFFFFFu) throw EInvalidGraphic(u"Bitmap too large for a bitmap file");

  std::vector<uint8_t> Out;
  Out.reserve(size_t(OffBits + ImageBytes));
  Out.push_back('B');
  Out.push_back('M');
  Put32(Out, uint32_t(OffBits + ImageBytes));
  Put32(Out, 0);
  Put32(Out, uint32_t(OffBits));
  Put32(Out, InfoHeaderSize);
  Put32(Out, uint32_t(Bitmap.Width()));
  // A negative height tells readers that the rows run from the top, which matches the row order
  // written below.
  Put32(Out, uint32_t(TopDown ? -Bitmap.Height() : Bitmap.Height()));
  Put16(Out, 1);
  Put16(Out, uint32_t(Bits));
  // Every format except pf16bit is written as BI_RGB, and ReadBmp takes 16-bit BI_RGB data as
  // 5-5-5.
  Put32(Out, Fields ? BI_BITFIELDS : BI_RGB);
  Put32(Out, uint32_t(ImageBytes));
  Put32(Out, 0);  // no resolution recorded
  Put32(Out, 0);
  // The colours-used field is the table's exact size, so ReadBmp reads back just these entries;
  // the important-colours field is 0.
  Put32(Out, uint32_t(Table.size()));
  Put32(Out, 0);
  if (Fields) {
    Put32(Out, Masks565.Red);
    Put32(Out, Masks565.Green);
    Put32(Out, Masks565.Blue);
  }
  for (const TRGBQuad& q : Table) {
    Out.push_back(q.rgbBlue);
    Out.push_back(q.rgbGreen);
    Out.push_back(q.rgbRed);
    Out.push_back(0);
  }
  for (int32_t k = 0; k < Bitmap.Height(); ++k) {
    const uint8_t* Row = Bitmap.ScanLine(TopDown ? k : Bitmap.Height() - 1 - k);
    Out.insert(Out.end(), Row, Row + Bitmap.Stride());
  }
  return Out;
}

void LoadBmpFile(TBitmap& Bitmap, const String& FileName) {
  std::ifstream In(PathOf(FileName), std::ios::binary);
  if (!In) throw EInOutError(Format(u"Cannot open file \"%s\"", {FileName}));
  // Reads the whole file into memory before parsing. A failure during the read sets badbit, while
  // reaching the end sets only eof and fail.
  const std::vector<uint8_t> Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) throw EInOutError(Format(u"Cannot read file \"%s\"", {FileName}));
  ReadBmp(Bitmap, Data.data(), Data.size());
}

void SaveBmpFile(const TBitmap& Bitmap, const String& FileName, bool TopDown) {
  // The bytes are built before the file is opened, so an empty or oversized bitmap throws without
  // creating or truncating the file.
  const std::vector<uint8_t> Data = WriteBmp(Bitmap, TopDown);
  std::ofstream Out(PathOf(FileName), std::ios::binary | std::ios::trunc);
  if (!Out) throw EInOutError(Format(u"Cannot create file \"%s\"", {FileName}));
  Out.write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
  // Closing flushes the buffer, so the check after it also catches errors in the final write.
  Out.close();
  if (!Out) throw EInOutError(Format(u"Cannot write file \"%s\"", {FileName}));
}

void TBitmap::LoadFromFile(const String& FileName) { LoadBmpFile(*this, FileName); }

// SaveToFile uses SaveBmpFile's default row order.
void TBitmap::SaveToFile(const String& FileName) const { SaveBmpFile(*this, FileName); }
