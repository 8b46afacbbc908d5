#include "RastLib/RastGVariable.h"

#include <cstring>

std::unique_ptr<uint8_t[]> RastGrayTable;
std::unique_ptr<uint8_t[]> RastMulDiv255Table;
std::array<TColor, 256> RastGrayColors{};
TColorTable RastGrayColorTable{};
TBitmap* RastTempBitmap = nullptr;
TBitmap* RastTempBitmap2 = nullptr;
TDynBytes RastTempBytes;
TDynBytes RastTempBytes2;

namespace {

// Every 256-byte run of the gray table (fixed R and G, B = 0..255) is (R + G + B) div 3, that is
// the run of Thirds[k] = k div 3 that starts at k = R + G. So the 16 MiB are 65,536 block copies
// out of one 766-byte ramp, which the compiler turns into wide moves.
void BuildGrayTable() {
  std::unique_ptr<uint8_t[]> Table(new uint8_t[RastGrayTableSize]);
  uint8_t Thirds[3 * 255 + 1];
  for (int k = 0; k <= 3 * 255; ++k) Thirds[k] = static_cast<uint8_t>(k / 3);
  uint8_t* Out = Table.get();
  for (int R = 0; R < 256; ++R)
    for (int G = 0; G < 256; ++G, Out += 256) std::memcpy(Out, Thirds + R + G, 256);
  RastGrayTable = std::move(Table);
}

// i * n / 255 is never exactly half way (255 is odd), so rounding to nearest needs no tie rule:
// Round(i * n / 255) = (2 * i * n + 255) div 510.
void BuildMulDiv255Table() {
  std::unique_ptr<uint8_t[]> Table(new uint8_t[RastMulDiv255TableSize]);
  for (int n = 0; n < 256; ++n)
    for (int i = 0; i < 256; ++i) Table[n * 256 + i] = static_cast<uint8_t>((2 * i * n + 255) / 510);
  RastMulDiv255Table = std::move(Table);
}

}  // namespace

void StartRastGVariable() {
  BuildGrayTable();
  BuildMulDiv255Table();
  for (int n = 0; n < 256; ++n) {
    RastGrayColors[n] = n * 0x010101;
    const auto Level = static_cast<uint8_t>(n);
    RastGrayColorTable[n] = TBGR32{Level, Level, Level, 0};
  }
  RastTempBitmap = new TBitmap();
  RastTempBitmap2 = new TBitmap();
  RastTempBytes.clear();
  RastTempBytes2.clear();
}

void StopRastGVariable() {
  delete RastTempBitmap2;
  RastTempBitmap2 = nullptr;
  delete RastTempBitmap;
  RastTempBitmap = nullptr;
  TDynBytes().swap(RastTempBytes);
  TDynBytes().swap(RastTempBytes2);
  RastMulDiv255Table.reset();
  RastGrayTable.reset();
}
