/*
 * Checks the palette text format and the manager's palette and colour-table calls. ReadPaletteText
 * parses text held in memory, while LoadPaletteFile and SavePaletteFile work on files. The tests
 * compare file reads with whole-text reads and check which fields each read changed, using a
 * palette filled with marker values. The PaletteFile fixture gives each test its own directory
 * under the system temp directory and removes it afterwards; PathOf turns names into the UTF-16
 * strings the manager takes.
 */
#include "RastLib/RastManage.h"

#include "Runtime/SysExcept.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

TRastManager& M() { return *RastManager; }

// A palette whose every entry differs, with a count that is not 256.
TMaxLogPalette SamplePalette() {
  // Only 16 entries are declared while all 256 are filled, so a round trip must keep the declared
  // count and also the entries past it. Aggregate order is red, green, blue, flags; i * 7 wraps
  // modulo 256.
  TMaxLogPalette P{};
  P.palVersion = 0x300;
  P.palNumEntries = 16;
  for (int i = 0; i < 256; ++i)
    P.palPalEntry[i] = TPaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
  return P;
}

// A palette filled with a marker, to see what a read changed.
TMaxLogPalette Marked() {
  // Marker values that no valid read produces, so any field a read wrote is visible.
  TMaxLogPalette P{};
  P.palVersion = 0xABCD;
  P.palNumEntries = 0x1234;
  for (auto& E : P.palPalEntry) E = TPaletteEntry{9, 9, 9, 9};
  return P;
}

class PaletteFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The steady-clock tick count makes the directory name differ between runs.
    Dir = fs::temp_directory_path() /
          ("qk-palette-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    // The error_code overload keeps TearDown from throwing when removal fails.
    std::error_code Ec;
    fs::remove_all(Dir, Ec);
  }
  String PathOf(const char* Name) const { return (Dir / Name).u16string(); }
  void Write(const char* Name, const std::string& Bytes) const {
    // The temporary stream is flushed and closed at the end of the statement, before the manager
    // opens the file.
    std::ofstream(Dir / Name, std::ios::binary) << Bytes;
  }
  std::string Read(const char* Name) const {
    std::ifstream In(Dir / Name, std::ios::binary);
    // Reads raw bytes, so CR and NUL come back unchanged.
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  // Counts only the direct entries of Dir, files and folders alike.
  size_t FilesInDir() const { return size_t(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }

  fs::path Dir;
};

}  // namespace

TEST_F(PaletteFile, RoundTripKeepsEveryEntryTheVersionAndTheCount) {
  const TMaxLogPalette P = SamplePalette();
  ASSERT_TRUE(M().SavePaletteFile(PathOf("a.pal"), P));
  const std::string Text = Read("a.pal");
  // Text lines give blue, green, red: entry 1 is red 1, green 254, blue 7 and is written as "7 254
  // 1".
  const std::string Start = "Quendrick-Palette\r\n768\r\n16\r\n0 255 0\r\n7 254 1\r\n";  // blue, green, red
  EXPECT_EQ(Text.substr(0, Start.size()), Start);
  // Header, version and count lines plus all 256 entries make 259 line ends, so entries past the
  // declared 16 are written too.
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 259);
  TMaxLogPalette Back = Marked();
  ASSERT_TRUE(M().LoadPaletteFile(PathOf("a.pal"), Back));
  EXPECT_EQ(Back.palVersion, 0x300);
  EXPECT_EQ(Back.palNumEntries, 16);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Back.palPalEntry[i], P.palPalEntry[i]) << i;
}

TEST_F(PaletteFile, SavingReplacesTheFileWholeAndLeavesNothingBeside) {
  Write("b.pal", std::string(100000, 'x'));
  // The file held 100000 bytes before; an exact match shows no old tail survives.
  ASSERT_TRUE(M().SavePaletteFile(PathOf("b.pal"), RastGrayPalette));
  EXPECT_EQ(Read("b.pal"), PaletteFileText(RastGrayPalette));
  // Only b.pal remains, so saving left no other file beside it.
  EXPECT_EQ(FilesInDir(), 1u);
  // A folder in the way: the error reaches the caller, the folder and the directory stay as
  // they were, and no temporary file is left.
  fs::create_directory(Dir / "c.pal");
  // Saving over a folder throws EInOutError rather than returning false.
  EXPECT_THROW(M().SavePaletteFile(PathOf("c.pal"), RastGrayPalette), EInOutError);
  EXPECT_TRUE(fs::is_directory(Dir / "c.pal"));
  // The two entries are b.pal and the c.pal folder.
  EXPECT_EQ(FilesInDir(), 2u);
  // A missing folder.
  EXPECT_THROW(M().SavePaletteFile(PathOf("no such folder/d.pal"), RastGrayPalette), EInOutError);
}

TEST_F(PaletteFile, ReadingInPiecesReadsWhatTheWholeTextGives) {
  // Long lines put line ends, CR LF pairs and numbers across the reader's 64 KiB pieces.
  std::string Text = "Quendrick-Palette\r\n768\r\n200\r\n";
  for (int i = 0; i < 200; ++i) {
    Text += std::to_string(i) + " " + std::to_string(255 - i) + " 7\r\n";
    // Filler lines of 1000 + 37 * i bytes, either all 'x' or all blanks, hold no three numbers and
    // are skipped.
    Text += std::string(size_t(1000 + i * 37), i % 2 ? ' ' : 'x') + "\r\n";
  }
  Write("big.pal", Text);
  TMaxLogPalette Whole = Marked(), Pieces = Marked();
  ASSERT_TRUE(ReadPaletteText(Text, Whole));
  ASSERT_TRUE(M().LoadPaletteFile(PathOf("big.pal"), Pieces));
  EXPECT_EQ(Pieces.palNumEntries, 200);
  // Whole-struct comparison also covers entries 200..255, which must keep their markers in both
  // reads.
  EXPECT_EQ(std::memcmp(&Whole, &Pieces, sizeof Whole), 0);
  EXPECT_EQ(Pieces.palPalEntry[199], (TPaletteEntry{7, 56, 199, 0}));
}

TEST_F(PaletteFile, MissingFilesAndFoldersAreNoPalette) {
  TMaxLogPalette P = Marked();
  EXPECT_FALSE(M().LoadPaletteFile(PathOf("none.pal"), P));
  // A directory path reads as no palette, like a missing file, and the version keeps its marker.
  EXPECT_FALSE(M().LoadPaletteFile(Dir.u16string(), P));
  EXPECT_EQ(P.palVersion, 0xABCD);
}

TEST(PaletteText, HostileTextsAreReadOrRefusedWithoutHarm) {
  const std::string H = "Quendrick-Palette\r\n768\r\n256\r\n";
  struct Case {
    std::string Text;
    int Entries;  // entries read; 0 = refused
    int First[3];  // blue, green, red of the first entry
    // Count is the expected palNumEntries: the header's count when it is non-zero and no more than
    // the entries read, else the number read; header 256 with one entry gives 1, header 2 with
    // three entries gives 2. Version is the header's number, or 0x300 when that line holds none.
    int Version, Count;
  } Cases[] = {
      {H + "1 2 3\r\n", 1, {1, 2, 3}, 768, 1},
      {H + "10 20\r\n1 2 3 4\r\n", 1, {1, 2, 3}, 768, 1},  // too few numbers skipped, extra ones ignored
      {H + "1 2 300\r\n-1 2 3\r\n4 5 6\r\n", 1, {4, 5, 6}, 768, 1},  // values outside 0..255
      {H + "1.5 2 3\r\n7,8,9\r\n", 1, {7, 8, 9}, 768, 1},  // 1.5 is no integer
      {H + "blue 11 green 12 red 13 alpha 14\r\n", 1, {11, 12, 13}, 768, 1},
      {H + "99999999999999999999999 1 2\r\n1 2 3", 1, {1, 2, 3}, 768, 1},  // no newline at the end
      {H + std::string(1000000, ' ') + "5 6 7\n", 1, {5, 6, 7}, 768, 1},  // a huge line
      {H + "1 2\0003\n"s, 1, {1, 2, 3}, 768, 1},  // a NUL byte parts numbers like a blank
      {"Quendrick-Palette\n1\n2\n1 2 3\n4 5 6\n7 8 9\n", 3, {1, 2, 3}, 1, 2},  // LF only; count 2
      {"Quendrick-Palette\r9\r9999\r1 2 3\r", 1, {1, 2, 3}, 9, 1},  // CR only; count limited to entries
      {"Quendrick-Palette\nx\ny\n1 2 3\n", 1, {1, 2, 3}, 0x300, 1},  // no version, no count
      {"Quendrick-Palette\n0\n0\n1 2 3\n4 5 6\n", 2, {1, 2, 3}, 0, 2},  // a count of 0 says nothing
      {"\xEF\xBB\xBFQuendrick-Palette\r\n768\r\n256\r\n3 2 1\r\n", 1, {3, 2, 1}, 768, 1},  // UTF-8 mark
      {"  Quendrick-Palette \t\n768\n256\n3 2 1\n", 1, {3, 2, 1}, 768, 1},
      {"", 0, {}, 0, 0},
      {"Quendrick-Palette", 0, {}, 0, 0},
      {"Quendrick-Palette\r\n768\r\n", 0, {}, 0, 0},
      {H, 0, {}, 0, 0},
      {H + "1 2\r\n\r\n\0\0\0\r\n"s, 0, {}, 0, 0},
      {"Quendrick-Palett\r\n768\r\n256\r\n1 2 3\r\n", 0, {}, 0, 0},  // wrong header
      {"Other\r\n768\r\n256\r\n1 2 3\r\n", 0, {}, 0, 0},
      {std::string(100000, 'Q') + "\r\n768\r\n256\r\n1 2 3\r\n", 0, {}, 0, 0},
      {std::string("\xFF\xFE", 2), 0, {}, 0, 0},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    TMaxLogPalette P = Marked();
    const bool Ok = ReadPaletteText(Cases[i].Text, P);
    ASSERT_EQ(Ok, Cases[i].Entries > 0) << "case " << i;
    if (!Ok) {
      // A refused read must not write any field.
      EXPECT_EQ(P.palVersion, 0xABCD) << "case " << i;  // untouched
      EXPECT_EQ(P.palPalEntry[0], (TPaletteEntry{9, 9, 9, 9})) << "case " << i;
      continue;
    }
    const TPaletteEntry& E = P.palPalEntry[0];
    EXPECT_EQ((std::vector<int>{E.peBlue, E.peGreen, E.peRed, E.peFlags}),
              (std::vector<int>{Cases[i].First[0], Cases[i].First[1], Cases[i].First[2], 0}))
        << "case " << i;
    EXPECT_EQ(P.palVersion, Cases[i].Version) << "case " << i;
    EXPECT_EQ(P.palNumEntries, Cases[i].Count) << "case " << i;
    // The entry just after the last one read keeps its marker, so only parsed entries are written.
    EXPECT_EQ(P.palPalEntry[Cases[i].Entries], (TPaletteEntry{9, 9, 9, 9})) << "case " << i;  // beyond: untouched
  }
}

TEST(PaletteText, Utf16TextWithItsMarkIsRead) {
  const std::string Ascii = "Quendrick-Palette\r\n768\r\n2\r\n10 20 30\r\n40 50 60\r\n";
  for (bool Little : {true, false}) {
    std::string Text = Little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    // Each ASCII byte becomes two bytes after the byte-order mark, low byte first for
    // little-endian and high byte first otherwise.
    for (char c : Ascii) Little ? (Text += c, Text += '\0') : (Text += '\0', Text += c);
    TMaxLogPalette P = Marked();
    ASSERT_TRUE(ReadPaletteText(Text, P)) << Little;
    EXPECT_EQ(P.palNumEntries, 2);
    // Line "40 50 60" gives blue 40, green 50, red 60.
    EXPECT_EQ(P.palPalEntry[1], (TPaletteEntry{60, 50, 40, 0})) << Little;
  }
}

TEST(PaletteText, AtMost256EntriesAreRead) {
  std::string Text = "Quendrick-Palette\n768\n300\n";
  for (int i = 0; i < 300; ++i) Text += std::to_string(i % 256) + " 0 0\n";
  TMaxLogPalette P = Marked();
  // Of 300 lines only 256 are read and the count is capped at 256; entry 255 comes from the line
  // "255 0 0".
  ASSERT_TRUE(ReadPaletteText(Text, P));
  EXPECT_EQ(P.palNumEntries, 256);
  EXPECT_EQ(P.palPalEntry[255].peBlue, 255);
}

// ---- palettes and colour tables -------------------------------------------------------------------

TEST(RastManagePalette, PalettesAndColourTablesOfBitmaps) {
  TBitmap Bmp(4, 4, pf8bit);
  M().AssignGrayLevePalette(&Bmp);
  // Assigning the gray palette marks the bitmap's palette as modified.
  EXPECT_TRUE(Bmp.PaletteModified());
  TColorTable Table;
  int32_t Count = 0;
  ASSERT_TRUE(M().GetTColorTable(&Bmp, Table, Count));
  EXPECT_EQ(Count, 256);
  // Read from the bitmap, the table has 256 entries and each fourth byte set to 255.
  EXPECT_EQ(Table[77], (TBGR32{77, 77, 77, 255}));  // fourth bytes set to 255
  ASSERT_TRUE(M().GetTColorTable(Bmp.Canvas(), Table, Count));
  // Read through the canvas, the fourth byte stays as the bitmap stores it, 0.
  EXPECT_EQ(Table[77], (TBGR32{77, 77, 77, 0}));  // through the canvas: as stored

  M().AssignPaletteColor(&Bmp, 5, RGBToColor(1, 2, 3));
  // Indices outside 0..255 are ignored, so entry 255 keeps its gray white.
  M().AssignPaletteColor(&Bmp, 256, clWhite);  // outside the table: nothing
  M().AssignPaletteColor(&Bmp, -1, clWhite);
  // Colour table entries are blue, green, red, reserved; the written entry gets reserved 255,
  // while untouched gray entries keep 0.
  EXPECT_EQ(Bmp.ColorTable()[5], (TRGBQuad{3, 2, 1, 255}));
  EXPECT_EQ(Bmp.ColorTable()[255], (TRGBQuad{255, 255, 255, 0}));

  TMaxLogPalette P{};
  // The palette built from the table reports version 0x300 and 256 entries, with entry 5 as red 1,
  // green 2, blue 3.
  ASSERT_TRUE(M().GetPalette_TBitmap(&Bmp, P));
  EXPECT_EQ(P.palVersion, 0x300);
  EXPECT_EQ(P.palNumEntries, 256);
  EXPECT_EQ(P.palPalEntry[5], (TPaletteEntry{1, 2, 3, 0}));
  TBitmap Empty;
  EXPECT_FALSE(M().GetPalette_TBitmap(&Empty, P));

  // A palette handed to a direct-colour bitmap is kept as its palette.
  TBitmap Bmp24(2, 2, pf24bit);
  M().AssignSystemPalette(&Bmp24);
  ASSERT_NE(Bmp24.Palette(), nullptr);
  ASSERT_EQ(Bmp24.Palette()->Entries().size(), 256u);
  EXPECT_EQ(Bmp24.Palette()->Entries()[255], (TPaletteEntry{255, 255, 255, 0}));
  EXPECT_NE(M().Create_Palette(RastGrayPalette), nullptr);
  TMaxLogPalette Bad = RastGrayPalette;
  Bad.palVersion = 1;
  // A palette with version 1 yields no palette object.
  EXPECT_EQ(M().Create_Palette(Bad), nullptr);
}
