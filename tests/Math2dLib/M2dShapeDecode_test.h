// Measures of decoded outlines shared by the shape decoder's tests: computed here from the points
// alone, so that they check the decoder rather than repeat it.
#pragma once

#include "Math2dLib/M2dShapeDecode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace ShapeTest {

using TPoints = std::vector<TFPoint>;

// An outline as the decoder wrote it into a caller's array with a guard zone around it; Count is
// aPointNum.
struct TDecoded {
  static constexpr TFPoint Guard{-7777, 7777};
  TPoints P;  // the points written
  int32_t Count = -1;
  bool GuardIntact = true;
};

// Where a decoder call writes: the array, the start index, the capacity and the count.
struct TOut {
  TFPoint* P;
  int32_t S, C;
  int32_t& n;
};
using TMake = std::function<void(TOut&)>;

// Calls Make on a guarded array of Room points from StartID, its count starting at 99.
inline TDecoded Decode(const TMake& Make, int32_t StartID = 0, int32_t Room = 4096) {
  std::vector<TFPoint> Buf(std::size_t(Room) + 64, TDecoded::Guard);
  TDecoded D;
  D.Count = 99;
  TOut Out{Buf.data(), StartID, Room, D.Count};
  Make(Out);
  const std::size_t n = D.Count > 0 ? std::size_t(D.Count) : 0;
  for (std::size_t i = 0; i < Buf.size(); ++i) {
    const bool Written = i >= std::size_t(StartID) && i < std::size_t(StartID) + n;
    if (Written) D.P.push_back(Buf[i]);
    else if (Buf[i].X != TDecoded::Guard.X || Buf[i].Y != TDecoded::Guard.Y) D.GuardIntact = false;
  }
  return D;
}

// Shoelace over the ring (the closing edge implied): positive counter-clockwise.
inline double SignedArea(const TPoints& P, std::size_t From = 0, std::size_t To = SIZE_MAX) {
  To = std::min(To, P.size());
  double S = 0;
  for (std::size_t i = From; i < To; ++i) {
    const TFPoint& A = P[i];
    const TFPoint& B = P[i + 1 < To ? i + 1 : From];
    S += A.X * B.Y - A.Y * B.X;
  }
  return S / 2;
}

struct TBox {
  double L, B, R, T;
};

inline TBox Extent(const TPoints& P, std::size_t From = 0, std::size_t To = SIZE_MAX) {
  To = std::min(To, P.size());
  TBox E{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (std::size_t i = From; i < To; ++i) {
    E.L = std::min(E.L, P[i].X), E.R = std::max(E.R, P[i].X);
    E.B = std::min(E.B, P[i].Y), E.T = std::max(E.T, P[i].Y);
  }
  return E;
}

inline double Dist(const TFPoint& A, const TFPoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

}  // namespace ShapeTest
