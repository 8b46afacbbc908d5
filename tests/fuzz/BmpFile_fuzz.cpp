// Any bytes either read as a bitmap or raise EInvalidGraphic; nothing is read past the input. A
// bitmap that was read writes out and reads back to the same pixels. The input gets the file
// signature in its first two bytes, so that short runs reach the headers and pixels.
#include "Runtime/SysExcept.h"
#include "Toolkit/BmpFile.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::vector<uint8_t> Input(Data, Data + Size);
  if (Input.size() >= 2) Input[0] = 'B', Input[1] = 'M';
  TBitmap B;
  try {
    ReadBmp(B, Input.data(), Input.size());
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  const std::vector<uint8_t> File = WriteBmp(B);
  TBitmap Back;
  ReadBmp(Back, File.data(), File.size());
  if (Back.PixelFormat() != B.PixelFormat() || Back.Width() != B.Width() || Back.Height() != B.Height() ||
      Back.ColorTable() != B.ColorTable())
    std::abort();
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t i = 0; i < B.Stride(); ++i)
      if (Back.ScanLine(y)[i] != B.ScanLine(y)[i]) std::abort();
  return 0;
}
