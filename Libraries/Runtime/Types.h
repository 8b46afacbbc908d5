// The runtime's integer point and rectangle and its single-precision point and rectangle: the
// screen and bitmap coordinates that the geometry and raster libraries convert to and from.
#pragma once

#include <cstdint>

struct TPoint {
  int32_t X, Y;

  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int32_t Left, Top, Right, Bottom;

  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

struct TPointF {
  float X, Y;

  friend constexpr bool operator==(const TPointF&, const TPointF&) = default;
};

struct TRectF {
  float Left, Top, Right, Bottom;

  friend constexpr bool operator==(const TRectF&, const TRectF&) = default;
};

constexpr TPoint Point(int32_t X, int32_t Y) { return {X, Y}; }
constexpr TRect Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  return {Left, Top, Right, Bottom};
}
