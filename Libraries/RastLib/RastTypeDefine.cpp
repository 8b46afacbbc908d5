/*
 * Holds the two name tables, filled and emptied by the start and stop steps, and two helpers: the
 * byte length of a raw image row and the integer reading of an image-process parameter.
 */
#include "RastLib/RastTypeDefine.h"

#include <type_traits>

std::array<String, ImageProcessModeCount> ImageProcessModeNames;
std::array<String, 5> ImageTransformNames;

int64_t ImageRawStride(TImageType aType, int64_t aWidth) {
  if (aWidth <= 0) return 0;
  if (aType == itRGBA32) return 4 * aWidth;
  // Three bytes per pixel, padded up to a multiple of 4: width 5 gives 15 bytes, stored as 16.
  return (3 * aWidth + 3) / 4 * 4;
}

int32_t ImageProcessVarToInt(const TImageProcessVar& aVar) {
  return std::visit(
      [](const auto& Value) -> int32_t {
        using T = std::decay_t<decltype(Value)>;
        if constexpr (std::is_same_v<T, int32_t>)
          return Value;
        else if constexpr (std::is_same_v<T, bool>)
          return Value ? -1 : 0;
        else
          return 0;
      },
      aVar);
}

void StartRastTypeDefine() {
  // Names follow TImageProcessMode's ordinals: 19 entries for ImageProcessModeCount.
  ImageProcessModeNames = {u"None",         u"Filter Box", u"Gray Level", u"Set RGB",     u"Color Level",
                           u"BriCtrSat",    u"Reduce Color", u"Mx",       u"Pixels",      u"EroDia",
                           u"Invert",       u"Blur",       u"SFX",        u"Difference",  u"Detect Skin",
                           u"Fill Hole",    u"PixelFormat", u"RGB Segmentation", u"Alpha Value"};
  ImageTransformNames = {u"", u"Shft", u"Rotate", u"MirrorX", u"Scale"};
}

void StopRastTypeDefine() {
  // Each name is emptied, but both arrays keep their size.
  for (auto& Name : ImageProcessModeNames) Name.clear();
  for (auto& Name : ImageTransformNames) Name.clear();
}
