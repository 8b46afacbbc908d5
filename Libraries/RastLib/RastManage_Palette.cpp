// The raster manager's palettes and colour tables, and the palette text file.
#include "RastLib/RastManage.h"

#include "Platform/FileOps.h"
#include "Platform/FileSystem.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// True only for a non-null bitmap that has at least one pixel in each direction. The palette
// reader and writer below do nothing for any other bitmap.
bool HasPixels(const TBitmap* aBmp) { return aBmp && aBmp->Width() >= 1 && aBmp->Height() >= 1; }

}  // namespace

// ---- palettes and colour tables ---------------------------------------------------------------

TPaletteHandle TRastManager::Create_Palette(const LogPal& aPal) const { return CreatePaletteHandle(aPal); }

// Reads up to 256 colour-table entries from the bitmap into a logical palette. Red, green and blue
// are moved into the palette's own field order and the flags are set to 0. The result always
// claims 256 entries, whatever the bitmap's table holds. Returns false only for a null or
// pixel-less bitmap.
LongBool TRastManager::GetPalette_TBitmap(TBitmap* aBmp, TMaxLogPalette& aPalette) const {
  if (!HasPixels(aBmp)) return false;
  // Zero-filled so that slots the read does not reach come out black instead of undefined.
  TRGBQuad Table[256] = {};
  GetDIBColorTable(*aBmp, 0, 256, Table);
  // The same version value that AssignPalette_TBitmap writes and that the file reader uses when a
  // file gives none.
  aPalette.palVersion = 0x300;
  aPalette.palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    aPalette.palPalEntry[i] = TPaletteEntry{Table[i].rgbRed, Table[i].rgbGreen, Table[i].rgbBlue, 0};
  return true;
}

// Clears the table and the count first, so a null bitmap returns false with both zeroed. The count
// is whatever GetDIBColorTable reports. Unlike GetPalette_TBitmap, a bitmap with no pixels is
// still read.
LongBool TRastManager::GetTColorTable(TBitmap* aBmp, TColorTable& aColorTable, int32_t& aColorCount) const {
  aColorTable.fill(TBGR32{0, 0, 0, 0});
  aColorCount = 0;
  if (!aBmp) return false;
  aColorCount = int32_t(GetDIBColorTable(*aBmp, 0, 256, aColorTable.data()));
  // Every one of the 256 entries gets 255, not only the first aColorCount. Unread slots therefore
  // come out as black with 255 in the reserved byte.
  for (TBGR32& Entry : aColorTable) Entry.rgbReserved = 255;
  return true;
}

// The canvas overload has no null check, leaves the reserved bytes as they were read (0 for unread
// slots), and always returns true.
LongBool TRastManager::GetTColorTable(const TCanvas& aCanvasHandle, TColorTable& aColorTable,
                                      int32_t& aColorCount) const {
  aColorTable.fill(TBGR32{0, 0, 0, 0});
  aColorCount = int32_t(GetDIBColorTable(aCanvasHandle.Bitmap(), 0, 256, aColorTable.data()));
  return true;
}

// Builds a fresh 256-entry palette from all of aPalette's entries, ignoring its palNumEntries,
// with every flag cleared. The bitmap then gets a new palette handle and is marked modified. The
// old palette is detached first, before the new handle is made.
void TRastManager::AssignPalette_TBitmap(TBitmap* aBmp, const TMaxLogPalette& aPalette) const {
  if (!HasPixels(aBmp)) return;
  aBmp->SetPalette(nullptr);
  TMaxLogPalette Pal{};
  Pal.palVersion = 0x300;
  Pal.palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    Pal.palPalEntry[i] = aPalette.palPalEntry[i];
    Pal.palPalEntry[i].peFlags = 0;
  }
  aBmp->SetPalette(CreatePaletteHandle(Pal));
  aBmp->SetPaletteModified(true);
}

// Same path as AssignPalette_TBitmap, using the shared grey palette, so empty bitmaps are skipped
// here too.
void TRastManager::AssignGrayLevePalette(TBitmap* aBmp) const { AssignPalette_TBitmap(aBmp, RastGrayPalette); }

// frBmp is only tested for null; toBmp receives the system palette, not frBmp's.
void TRastManager::AssignPalette(TBitmap* frBmp, TBitmap* toBmp) const {
  if (!frBmp) return;
  AssignSystemPalette(toBmp);
}

// The zero-initialised header fields do not matter: AssignPalette_TBitmap rewrites version and
// count and clears the flags.
void TRastManager::AssignSystemPalette(TBitmap* aBmp) const {
  TMaxLogPalette Pal{};
  GetSystemPaletteEntries(0, 256, Pal.palPalEntry);
  AssignPalette_TBitmap(aBmp, Pal);
}

// Sets one colour-table slot; indices outside 0..255 and null bitmaps are ignored. TRGBQuad holds
// blue, green, red, reserved in that order, and reserved is set to 255, matching what
// GetTColorTable hands back.
void TRastManager::AssignPaletteColor(TBitmap* aBmp, int32_t aIndex, TColor aColor) const {
  if (!aBmp || aIndex < 0 || aIndex > 255) return;
  const TRGBQuad Entry{ColorBlue(aColor), ColorGreen(aColor), ColorRed(aColor), 255};
  SetDIBColorTable(*aBmp, uint32_t(aIndex), 1, &Entry);
}

// Only 8-bit bitmaps with pixels are written. The table is copied so the caller's reserved bytes
// stay untouched while the written copy has them zeroed: the reverse of the 255 that
// GetTColorTable sets.
void TRastManager::AssignPalette_TColorTable(TBitmap* aBmp, const TColorTable& aColorTable) const {
  if (!HasPixels(aBmp) || aBmp->PixelFormat() != pf8bit) return;
  TColorTable Table = aColorTable;
  for (TBGR32& Entry : Table) Entry.rgbReserved = 0;
  SetDIBColorTable(*aBmp, 0, 256, Table.data());
}

// ---- the palette file -------------------------------------------------------------------------

AnsiString PaletteFileText(const TMaxLogPalette& aPalette) {
  // Builds the text the reader below accepts: a header line, the version, the entry count, then
  // one "blue green red" line per entry in decimal, every line ending CR LF. All 256 entries are
  // written whatever palNumEntries says. The reserve covers 256 lines of at most 13 characters
  // ("255 255 255" plus CR LF) and room for the three heading lines.
  AnsiString Text;
  Text.reserve(256 * 14 + 40);
  Text.append(PaletteFileHeader).append("\r\n");
  Text.append(std::to_string(aPalette.palVersion)).append("\r\n");
  Text.append(std::to_string(aPalette.palNumEntries)).append("\r\n");
  // Blue comes first on each line; the reader turns the first integer back into peBlue.
  for (const TPaletteEntry& E : aPalette.palPalEntry)
    Text.append(std::to_string(E.peBlue))
        .append(" ")
        .append(std::to_string(E.peGreen))
        .append(" ")
        .append(std::to_string(E.peRed))
        .append("\r\n");
  return Text;
}

namespace {

// Reads palette-file text fed in pieces of any size, with memory bounded whatever the input:
// a line is never kept, only the first integers it holds.
class TPaletteTextReader {
public:
  // Bytes after the reader is Done are dropped, so feeding more text after 256 entries or a bad
  // header changes nothing.
  void Feed(const uint8_t* Data, size_t Size) {
    for (size_t i = 0; i < Size && !Done(); ++i) FeedByte(Data[i]);
  }
  // A stream shorter than three bytes has its encoding decided here. A last line without a line
  // break is ended here too. Stopped is then set so later Feed calls are ignored.
  void Finish() {
    if (Mode == TMode::Undecided) DecideMode();
    if (!Stopped) EndLine();
    Stopped = true;
  }
  // Nothing more can change the result: a wrong header, or 256 entries.
  bool Done() const { return Stopped || Entries == 256; }

  // Applies what was read; False (aPalette untouched) when no entry was.
  bool Apply(TMaxLogPalette& aPalette) const {
    // palNumEntries is the file's count capped at the entries actually read, or that number when
    // the file gives no count. Example: count 256 but only 200 valid lines gives 200; count 16
    // with 256 valid lines gives 16, yet all 256 read entries are copied. Slots past Entries keep
    // what aPalette held.
    if (Entries == 0) return false;
    aPalette.palVersion = HaveVersion ? uint16_t(Version) : uint16_t(0x300);
    aPalette.palNumEntries = uint16_t(HaveCount ? std::min<int64_t>(Count, Entries) : Entries);
    for (int32_t i = 0; i < Entries; ++i) aPalette.palPalEntry[i] = Read[i];
    return true;
  }

private:
  enum class TMode : uint8_t { Undecided, Bytes, Utf16LE, Utf16BE };
  // Digit runs stop growing here, so a long run of digits cannot overflow. Such a value fails
  // every range check that follows (0xFFFF for the heading lines, 255 for colours).
  static constexpr int64_t Saturated = int64_t(1) << 40;  // beyond any value that counts
  // A header longer than this is not stored in full; it sets HeaderTooLong, which rejects the
  // file.
  static constexpr size_t MaxHeaderChars = 64;

  // ---- decoding ----
  void FeedByte(uint8_t b) {
    // The first three bytes are held back until the byte-order mark can be judged; DecideMode then
    // replays them.
    if (Mode == TMode::Undecided) {
      Prefix[PrefixLen++] = b;
      if (PrefixLen == 3) DecideMode();
      return;
    }
    if (Mode == TMode::Bytes) return FeedChar(b);
    // In UTF-16 modes the bytes are paired into one 16-bit unit. Each unit is handed on as one
    // character, without joining surrogates; only ASCII digits, signs, points, spaces and line
    // breaks matter to the parser.
    if (!HaveHalf) {
      Half = b, HaveHalf = true;
      return;
    }
    HaveHalf = false;
    FeedChar(Mode == TMode::Utf16LE ? char32_t(Half | (b << 8)) : char32_t((Half << 8) | b));
  }

  // A byte-order mark picks the encoding: UTF-8 (skipped), UTF-16 of either order; no mark means
  // bytes, one character each.
  void DecideMode() {
    // PrefixLen may be below 3 when Finish forces the decision on a short stream; the mark tests
    // check the length they need.
    size_t Skip = 0;
    if (PrefixLen == 3 && Prefix[0] == 0xEF && Prefix[1] == 0xBB && Prefix[2] == 0xBF) Mode = TMode::Bytes, Skip = 3;
    else if (PrefixLen >= 2 && Prefix[0] == 0xFF && Prefix[1] == 0xFE) Mode = TMode::Utf16LE, Skip = 2;
    else if (PrefixLen >= 2 && Prefix[0] == 0xFE && Prefix[1] == 0xFF) Mode = TMode::Utf16BE, Skip = 2;
    else Mode = TMode::Bytes;
    // Replays the held bytes after the mark through FeedByte, which now has a mode. It stops as
    // soon as the reader is Done.
    for (size_t i = Skip; i < PrefixLen && !Done(); ++i) FeedByte(Prefix[i]);
  }

  // ---- lines ----
  void FeedChar(char32_t c) {
    // CR ends the line at once. AfterCR makes a following LF end nothing, so CR LF counts as one
    // break while a lone CR or LF each end a line. Empty lines still count, so an empty second
    // line means no version.
    if (c == U'\r') {
      EndLine();
      AfterCR = true;
      return;
    }
    if (c == U'\n') {
      if (!AfterCR) EndLine();
      AfterCR = false;
      return;
    }
    AfterCR = false;
    // The first line is collected as header text only; no numbers are scanned on it.
    if (LineNo == 1) {
      if (Header.size() < MaxHeaderChars) Header.push_back(c);
      else HeaderTooLong = true;
      return;
    }
    Scan(c);
  }

  // Characters that can belong to a number. A '.' is included so that a decimal like "1.5" forms
  // one run and is rejected whole, rather than being read as 1 and 5.
  static bool IsNumberChar(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'.'; }

  // Runs of number characters; a run that is a sign (or none) and digits is an integer.
  void Scan(char32_t c) {
    // Any other character ends the current run, so spaces, tabs, commas or letters all separate
    // numbers.
    if (!IsNumberChar(c)) return EndRun();
    if (!InRun) InRun = true, RunOk = true, RunDigits = 0, RunNeg = false, RunLen = 0, RunValue = 0;
    // A sign counts only as the run's first character. "-5" is minus five, while "5-" or "+-3"
    // make the whole run invalid.
    if (c == U'+' || c == U'-') {
      if (RunLen == 0) RunNeg = c == U'-';
      else RunOk = false;
    } else if (c == U'.') {
      RunOk = false;
    } else {
      ++RunDigits;
      RunValue = std::min<int64_t>(RunValue * 10 + (c - U'0'), Saturated);
    }
    ++RunLen;
  }

  void EndRun() {
    if (!InRun) return;
    InRun = false;
    // Only the first three valid integers of a line are kept. Example: "10 20 30 40" keeps 10, 20
    // and 30; "10 x 2.5 20" keeps 10 and 20.
    if (RunOk && RunDigits > 0 && IntCount < 3) Ints[IntCount++] = RunNeg ? -RunValue : RunValue;
  }

  void EndLine() {
    if (Stopped) return;
    EndRun();
    if (LineNo == 1) {
      std::u32string_view H(Header);
      while (!H.empty() && (H.back() == U' ' || H.back() == U'\t')) H.remove_suffix(1);
      while (!H.empty() && (H.front() == U' ' || H.front() == U'\t')) H.remove_prefix(1);
      const std::u32string Expected(PaletteFileHeader.begin(), PaletteFileHeader.end());
      if (HeaderTooLong || H != Expected) Stopped = true;
    } else if (LineNo == 2 || LineNo == 3) {
      // A count of 0 beside entries says nothing: the entries read count then.
      if (IntCount >= 1 && Ints[0] >= (LineNo == 2 ? 0 : 1) && Ints[0] <= 0xFFFF) {
        (LineNo == 2 ? HaveVersion : HaveCount) = true;
        (LineNo == 2 ? Version : Count) = Ints[0];
      }
    } else if (IntCount == 3 && Entries < 256) {
      auto IsByte = [](int64_t v) { return v >= 0 && v <= 255; };
      if (IsByte(Ints[0]) && IsByte(Ints[1]) && IsByte(Ints[2]))
        Read[Entries++] = TPaletteEntry{uint8_t(Ints[2]), uint8_t(Ints[1]), uint8_t(Ints[0]), 0};
    }
    // LineNo advances for every line, kept or not, so the version and count are always taken by
    // position.
    ++LineNo;
    IntCount = 0;
  }

  TMode Mode = TMode::Undecided;
  uint8_t Prefix[3] = {};
  size_t PrefixLen = 0;
  // Holds the first byte of a UTF-16 unit while HaveHalf waits for the second.
  uint32_t Half = 0;
  bool HaveHalf = false;
  bool AfterCR = false;
  bool Stopped = false;

  int64_t LineNo = 1;
  std::u32string Header;
  bool HeaderTooLong = false;

  bool InRun = false, RunOk = false, RunNeg = false;
  int64_t RunDigits = 0, RunLen = 0, RunValue = 0;
  int64_t Ints[3] = {};
  int32_t IntCount = 0;

  bool HaveVersion = false, HaveCount = false;
  int64_t Version = 0, Count = 0;
  // Entries in file order; the first of each line's integers goes to peBlue, the third to peRed.
  TPaletteEntry Read[256] = {};
  int32_t Entries = 0;
};

std::filesystem::path PathOf(const String& FileName) { return std::filesystem::path(FileName); }

// The message is What, a space, then the file name, thrown as EInOutError.
[[noreturn]] void RaiseFileError(const char16_t* What, const String& FileName) {
  throw EInOutError(String(What) + u" " + FileName);
}

}  // namespace

// Runs the same reader as LoadPaletteFile over text held in memory, in a single Feed.
bool ReadPaletteText(std::string_view Text, TMaxLogPalette& aPalette) {
  TPaletteTextReader Reader;
  Reader.Feed(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
  Reader.Finish();
  return Reader.Apply(aPalette);
}

// Failure throws rather than returning false, so a call that returns always returns true.
LongBool TRastManager::SavePaletteFile(const String& fn, const TMaxLogPalette& aPalette) const {
  // Written beside the target and renamed over it: a failed save leaves the old file as it was.
  const AnsiString Text = PaletteFileText(aPalette);
  if (!WriteFileReplacing(fn, std::string_view(Text.data(), Text.size())))
    RaiseFileError(u"Cannot write the palette file", fn);
  return true;
}

// A missing file gives false without an exception. A file that exists but cannot be opened, or a
// stream that goes bad, throws. A bad header or a file with no valid entry also gives false,
// leaving aPalette unchanged.
LongBool TRastManager::LoadPaletteFile(const String& fn, TMaxLogPalette& aPalette) const {
  if (!FileExists(fn)) return false;
  std::ifstream In(PathOf(fn), std::ios::binary);
  if (!In) RaiseFileError(u"Cannot open the palette file", fn);
  TPaletteTextReader Reader;
  char Buffer[65536];
  // Reading stops as soon as the reader is Done, so the rest of a long file is never read. End of
  // file is not an error; only bad() raises.
  while (!Reader.Done() && In) {
    In.read(Buffer, sizeof Buffer);
    // gcount is the number of bytes the last read actually produced, which is less than the buffer
    // on the final chunk.
    Reader.Feed(reinterpret_cast<const uint8_t*>(Buffer), size_t(In.gcount()));
  }
  if (In.bad()) RaiseFileError(u"Cannot read the palette file", fn);
  Reader.Finish();
  return Reader.Apply(aPalette);
}
