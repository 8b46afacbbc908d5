// The process-wide constants, tables and scratch storage of the plane geometry library, and the
// few free functions that live beside the types.
//
// The start step fills everything that is not a plain constant: the two registered window
// messages, the 2,000,000-point scratch array, the whole-degree trigonometric tables and the
// program's path. Nothing here takes locks: the scratch array has one user at a time.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Platform/ZeroedMemory.h"

#include <array>

// Names of the length units, indexed by TValueUnit, and of the two angle units.
extern const std::array<String, 6> ValueUnitNames;
extern const std::array<String, 2> AngleUnitNames;

// The default tolerance of float equality and of the greater-than test.
inline constexpr double M2dEpsilon = 1e-8;
// The library's working unit: tolerance setters given in inch convert into it.
extern TValueUnit M2dValueUnit;
// The largest chord height (working units) allowed when circles and arcs become segments.
extern double M2dCircleSegmentHeight;
// The minimum curve segment length in mil; its accessors keep it within 0.5..5.
extern double M2dMinCurveSegmentLengthMil;

namespace detail {
// Sets the library's minimum curve segment length for the life of the guard and puts the old value
// back however the scope is left.
class TCurveSegmentLengthGuard {
public:
  explicit TCurveSegmentLengthGuard(double aValue) : FSaved(M2dMinCurveSegmentLengthMil) {
    M2dMinCurveSegmentLengthMil = aValue;
  }
  ~TCurveSegmentLengthGuard() { M2dMinCurveSegmentLengthMil = FSaved; }
  TCurveSegmentLengthGuard(const TCurveSegmentLengthGuard&) = delete;
  TCurveSegmentLengthGuard& operator=(const TCurveSegmentLengthGuard&) = delete;

private:
  double FSaved;
};
}  // namespace detail

// The default datum of step-and-repeat conversions.
inline constexpr TFPoint M2dZeroFPoint{0, 0};

// cos, sin and tan of the whole degrees 0..359 (the tangents at 90 and 270 are large but finite).
extern std::array<double, 360> M2dCosTable;
extern std::array<double, 360> M2dSinTable;
extern std::array<double, 360> M2dTanTable;

// The shared scratch array: M2dTempFPointCount points from start-up to shut-down (empty
// before and after). An operation that uses it assumes it is the only user at that moment.
// Its points start as zero without being written, so its pages cost memory only once used.
inline constexpr int32_t M2dTempFPointCount = 2000000;
extern TZeroedArray<TFPoint> M2dTempFPoints;

// The identifiers of the two window messages registered at start-up (0 if the system refused).
extern uint32_t WM_Quendrick_OpenFile00;
extern uint32_t WM_DovoVized_SaveFile00;

// The full path of the running program's file, recorded at start-up (empty if unknown).
extern String M2dProgramFilePath;

// True when A - B lies within +-1e-8. The verdict is reached twice, as a two-sided range test and
// as |A - B| <= 1e-8; should the two ever disagree, EAssertionFailed is raised.
bool IsEqual(double A, double B);
// The same with the tolerance |aEpsilon|.
bool IsEqual(double A, double B, double aEpsilon);

// Rotates the integer point (aX, aY) about (aCX, aCY) by aDegree whole degrees, counter-clockwise
// with Y up. Quarter turns are exact; other angles use the tables and round halves to even.
// A result beyond 32 bits raises EIntOverflow.
TPoint QuickRotateXY(int32_t aCX, int32_t aCY, int32_t aX, int32_t aY, int32_t aDegree);
// Rotates the corners (Left, Top), (Right, Top), (Right, Bottom), (Left, Bottom) of aRect about
// aCenter into aCorners; aBounds becomes the smallest rectangle holding aRect and the corners
// (Top = the smaller Y).
void QuickRotateRect(const TPoint& aCenter, int32_t aDegree, const TRect& aRect,
                     std::array<TPoint, 4>& aCorners, TRect& aBounds);

// The module's start and stop steps (the library's start-up table calls them).
void StartM2dGVariable();
void StopM2dGVariable();

namespace detail {
// The self-check of IsEqual: raises EAssertionFailed when the two verdicts differ.
void CheckEqualityVerdicts(bool ByRange, bool ByMagnitude);
}  // namespace detail
