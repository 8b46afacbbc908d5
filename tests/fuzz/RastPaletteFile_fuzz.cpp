// The palette file reader: any bytes are read or refused without harm, a refusal leaves the
// palette untouched, and a palette that was read, written out and read again is the same palette.
// An odd first byte puts the header line in front, so that short runs reach the entries too.
#include "RastLib/RastManage.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool SamePalette(const TMaxLogPalette& a, const TMaxLogPalette& b) {
  return a.palVersion == b.palVersion && a.palNumEntries == b.palNumEntries &&
         std::memcmp(a.palPalEntry, b.palPalEntry, sizeof a.palPalEntry) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string Text;
  if (Size > 0 && (Data[0] & 1)) Text = "Quendrick-Palette\r\n";
  Text.append(reinterpret_cast<const char*>(Data), Size);
  TMaxLogPalette Palette{}, Untouched{};
  if (!ReadPaletteText(Text, Palette)) {
    if (!SamePalette(Palette, Untouched)) std::abort();
    return 0;
  }
  if (Palette.palNumEntries < 1 || Palette.palNumEntries > 256) std::abort();
  const AnsiString Written = PaletteFileText(Palette);
  TMaxLogPalette Again{};
  if (!ReadPaletteText(Written, Again) || !SamePalette(Again, Palette)) std::abort();
  return 0;
}
