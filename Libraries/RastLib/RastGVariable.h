// The process-wide lookup tables and scratch objects of the raster library, built by the start
// step before any raster manager exists and released by the stop step.
#pragma once

#include "RastLib/RastTypeDefine.h"

#include <cstdint>
#include <memory>

inline constexpr int32_t RastGrayTableSize = 16777216;
inline constexpr int32_t RastMulDiv255TableSize = 65536;

// Gray of a colour: RastGrayTable[R * 65536 + G * 256 + B] = (R + G + B) div 3.
extern std::unique_ptr<uint8_t[]> RastGrayTable;
// Product table: RastMulDiv255Table[n * 256 + i] = Round(i * n / 255).
extern std::unique_ptr<uint8_t[]> RastMulDiv255Table;
// Gray TColor values: entry n is n * 0x010101 (blue = green = red = n).
extern std::array<TColor, 256> RastGrayColors;
// The same ramp as a colour table (reserved bytes 0).
extern TColorTable RastGrayColorTable;

// Scratch bitmaps and byte buffers of the raster managers (one user at a time).
extern TBitmap* RastTempBitmap;
extern TBitmap* RastTempBitmap2;
extern TDynBytes RastTempBytes;
extern TDynBytes RastTempBytes2;

// Gray of R, G, B through the table (the table must be built).
inline uint8_t RastGray(uint8_t R, uint8_t G, uint8_t B) {
  return RastGrayTable[(uint32_t(R) << 16) | (uint32_t(G) << 8) | B];
}

void StartRastGVariable();
void StopRastGVariable();
