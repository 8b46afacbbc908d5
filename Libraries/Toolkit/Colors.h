// The toolkit's colour value: 32 bits laid out as 0x00BBGGRR, red in the low byte. Kept apart from
// the graphics module so that the dialogs, and the views that include the system's headers beside
// them, can name colours without the bitmap and canvas.
#pragma once

#include <cstdint>

using TColor = int32_t;  // 0x00BBGGRR, red in the low byte

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// What a pixel read outside a bitmap gives: no colour at all.
constexpr TColor clNone = -1;

constexpr TColor RGBToColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  return TColor(uint32_t(Red) | uint32_t(Green) << 8 | uint32_t(Blue) << 16);
}
constexpr uint8_t ColorRed(TColor Color) { return uint8_t(uint32_t(Color)); }
constexpr uint8_t ColorGreen(TColor Color) { return uint8_t(uint32_t(Color) >> 8); }
constexpr uint8_t ColorBlue(TColor Color) { return uint8_t(uint32_t(Color) >> 16); }
