// BmpFile: reading and writing device-independent bitmap files (.bmp).
//
// Read: the 12-byte core header and the 40, 52, 56, 108 and 124-byte information headers; 1, 4,
// 8, 16, 24 and 32 bits per pixel, uncompressed or (16 and 32 bits) with the standard bit fields
// (5-5-5, 5-6-5, 8-8-8); rows stored bottom-up (positive height) or top-down (negative height).
// 1, 4 and 8-bit files give bitmaps of that format with the file's colour table (entries the file
// does not hold are black), 16-bit files 15 or 16-bit bitmaps, 24 and 32-bit files 24 and 32-bit
// bitmaps (the fourth byte kept). Anything else, a truncated file, a width above MaxBitmapWidth or
// sizes that do not add up raise EInvalidGraphic with the reason, and the bitmap is unchanged.
//
// Written: a 40-byte information header; 1, 4 and 8 bits with the colour table, 15 bits as
// 16-bit 5-5-5, 16 bits with 5-6-5 bit fields, 24 and 32 bits (pfDevice as 24); rows bottom-up
// unless TopDown.
#pragma once

#include "Runtime/SysTypes.h"
#include "Toolkit/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

void ReadBmp(TBitmap& Bitmap, const uint8_t* Data, size_t Size);
// The file's bytes; EInvalidGraphic for an empty bitmap or one too large for the format (4 GiB).
std::vector<uint8_t> WriteBmp(const TBitmap& Bitmap, bool TopDown = false);

// The same on files; a file that cannot be opened, read or written raises EInOutError.
void LoadBmpFile(TBitmap& Bitmap, const String& FileName);
void SaveBmpFile(const TBitmap& Bitmap, const String& FileName, bool TopDown = false);
