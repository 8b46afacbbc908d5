/*
 * Holds the geometry library's process-wide state and a few helpers: unit names, tolerances,
 * whole-degree trig tables, the shared scratch point array and two registered window message
 * identifiers. StartM2dGVariable fills the messages, the scratch array, the tables and the program
 * path, and StopM2dGVariable releases the array and the path. QuickRotateXY reads the cosine and
 * sine tables for angles other than quarter turns, so it depends on the start step having run.
 */
#include "Math2dLib/M2dGVariable.h"

#include "Platform/ProgramInfo.h"
#include "Platform/WindowMessages.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"

#include <cmath>
#include <limits>
#include <new>

const std::array<String, 6> ValueUnitNames{u"Inch", u"Mil", u"CM", u"MM", u"UM", u"NM"};
const std::array<String, 2> AngleUnitNames{u"Degree", u"Radian"};

TValueUnit M2dValueUnit = uInch;
double M2dCircleSegmentHeight = 0.0005;
double M2dMinCurveSegmentLengthMil = 1.0;

std::array<double, 360> M2dCosTable{};
std::array<double, 360> M2dSinTable{};
std::array<double, 360> M2dTanTable{};

TZeroedArray<TFPoint> M2dTempFPoints;

uint32_t WM_Quendrick_OpenFile00 = 0;
uint32_t WM_DovoVized_SaveFile00 = 0;

String M2dProgramFilePath;

namespace {

// The equality tolerance of IsEqual is this literal, not M2dEpsilon, so that changing the
// library's tolerance never changes IsEqual.
constexpr long double EqualTolerance = 1e-8L;

// pi/180 to 80 bits: the tables take r = i * DegToRad rounded to a Double.
constexpr long double DegToRad = 0.017453292519943295769L;

// Subtracts in long double, then judges the difference two ways. Only the range verdict is
// returned, after CheckEqualityVerdicts confirms the magnitude test agrees. Example: A = 1, B = 1
// + 2e-8 gives Diff of about -2e-8, below -1e-8, so false.
bool EqualWithin(double A, double B, long double Tolerance) {
  const long double Diff = static_cast<long double>(A) - static_cast<long double>(B);
  const bool ByRange = Diff >= -Tolerance && Diff <= Tolerance;
  const bool ByMagnitude = std::fabs(Diff) <= Tolerance;
  detail::CheckEqualityVerdicts(ByRange, ByMagnitude);
  return ByRange;
}

// Raises EIntOverflow instead of truncating, so a rotated coordinate outside 32 bits never wraps.
int32_t CheckedInt32(int64_t Value) {
  if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
    throw EIntOverflow(u"Integer overflow");
  return static_cast<int32_t>(Value);
}

void FillTrigTables() {
  for (int i = 0; i < 360; ++i) {
    // The product is rounded to a Double before widening back, so each entry is the function of
    // that Double angle.
    const long double r = static_cast<double>(i * DegToRad);
    M2dCosTable[i] = static_cast<double>(std::cos(r));
    M2dSinTable[i] = static_cast<double>(std::sin(r));
    M2dTanTable[i] = static_cast<double>(std::tan(r));
  }
}

void WidenToContain(TRect& R, const TPoint& P) {
  if (P.X < R.Left) R.Left = P.X;
  if (P.X > R.Right) R.Right = P.X;
  if (P.Y < R.Top) R.Top = P.Y;
  if (P.Y > R.Bottom) R.Bottom = P.Y;
}

}  // namespace

void detail::CheckEqualityVerdicts(bool ByRange, bool ByMagnitude) {
  if (ByRange != ByMagnitude) throw EAssertionFailed(u"Error - Illogical error in equality check. (IsEqual)");
}

bool IsEqual(double A, double B) { return EqualWithin(A, B, EqualTolerance); }

bool IsEqual(double A, double B, double aEpsilon) {
  return EqualWithin(A, B, std::fabs(static_cast<long double>(aEpsilon)));
}

TPoint QuickRotateXY(int32_t aCX, int32_t aCY, int32_t aX, int32_t aY, int32_t aDegree) {
  // C++ % keeps the dividend's sign: -90 stays -90 and is moved to 270, so the exact quarter-turn
  // case still applies.
  int32_t d = aDegree % 360;
  if (d < 0) d += 360;
  // 64 bits: the offsets of two 32-bit points can exceed 32 bits.
  const int64_t dx = int64_t(aX) - aCX;
  const int64_t dy = int64_t(aY) - aCY;
  int64_t rx, ry;
  switch (d) {
    case 90: rx = -dy; ry = dx; break;
    case 180: rx = -dx; ry = -dy; break;
    case 270: rx = dy; ry = -dx; break;
    default: {
      // d is 0..359 here, a valid table index. For example, 45 degrees takes (dx, dy) = (10, 0) to
      // (Round(10 c), Round(10 s)).
      const long double c = M2dCosTable[d], s = M2dSinTable[d];
      rx = Round(dx * c - dy * s);
      ry = Round(dx * s + dy * c);
    }
  }
  // The centre is added back in 64 bits, so only the final coordinate is checked for overflow.
  return {CheckedInt32(rx + aCX), CheckedInt32(ry + aCY)};
}

void QuickRotateRect(const TPoint& aCenter, int32_t aDegree, const TRect& aRect,
                     std::array<TPoint, 4>& aCorners, TRect& aBounds) {
  const TPoint Corners[4] = {{aRect.Left, aRect.Top}, {aRect.Right, aRect.Top},
                             {aRect.Right, aRect.Bottom}, {aRect.Left, aRect.Bottom}};
  std::array<TPoint, 4> Rotated;
  // Starting from aRect makes the bounds hold the original rectangle as well as the rotated
  // corners.
  TRect Bounds = aRect;
  for (int i = 0; i < 4; ++i) {
    Rotated[i] = QuickRotateXY(aCenter.X, aCenter.Y, Corners[i].X, Corners[i].Y, aDegree);
    WidenToContain(Bounds, Rotated[i]);
  }
  // Written only once every corner has been rotated, so a failure leaves the outputs untouched.
  aCorners = Rotated;
  aBounds = Bounds;
}

void StartM2dGVariable() {
  WM_Quendrick_OpenFile00 = RegisterNamedWindowMessage(u"WM_Quendrick_OpenFile00");
  WM_DovoVized_SaveFile00 = RegisterNamedWindowMessage(u"WM_DovoVized_SaveFile00");
  // A fresh zeroed block: no point is constructed or written, the pages stay untouched until used.
  try {
    // Reset may fail with std::bad_alloc, which is turned into the library's EOutOfMemory.
    M2dTempFPoints.Reset(M2dTempFPointCount);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(u"Out of memory: the geometry scratch array of 2,000,000 points");
  }
  FillTrigTables();
  M2dProgramFilePath = ProgramFilePath();
}

void StopM2dGVariable() {
  M2dTempFPoints.Release();
  // Swapping with an empty String leaves the path empty and hands its old storage to a temporary
  // that is destroyed at once.
  String().swap(M2dProgramFilePath);
}
