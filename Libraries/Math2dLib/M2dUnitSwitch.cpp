/*
 * Converts lengths and resolutions between units by multiplying or dividing in extended precision
 * (long double) by fixed relations and rounding each result once to a Double through D. Compound
 * conversions chain through simpler ones: inch and centimetre go through mil or millimetres, and
 * mil and millimetres go through micrometres, so every intermediate value is already a rounded
 * Double. The two UnitSwitchFromA2B overloads choose a path by source unit, then by target unit.
 * StartM2dUnitSwitch must run before any call through M2dUnitSwitcher, and StopM2dUnitSwitch frees
 * it.
 */
#include "Math2dLib/M2dUnitSwitch.h"

#include "Runtime/SysExcept.h"
#include "Runtime/SysMath.h"

#include <limits>

// Null before StartM2dUnitSwitch and again after StopM2dUnitSwitch, which frees it through
// FreeAndNil.
TM2dUnitSwitcher* M2dUnitSwitcher = nullptr;

namespace {

// The relations are Doubles, so that 25.4 micrometres give exactly 1 mil: the micrometre value a
// caller writes as 25.4 is the very Double that a mil is worth.
constexpr double UmPerMil = 25.4;
constexpr double MilPerInch = 1000;
constexpr double UmPerMM = 1000;
constexpr double MMPerCM = 10;
constexpr double UmPerCM = 10000;

using Ext = long double;

// An operation's own result: rounded once from extended precision.
double D(Ext Value) { return static_cast<double>(Value); }

// Dividing by a resolution or a pixel size of 0 is the caller's error, reported as such.
Ext Divide(Ext Dividend, Ext Divisor) {
  // A DPI of 0 reaches this check as an integer converted to long double, so it raises here rather
  // than yielding an infinite pixel size.
  if (Divisor == 0) throw EZeroDivide(u"Floating point division by zero");
  return Dividend / Divisor;
}

}  // namespace

void TM2dUnitSwitcher::Init() {
  TAbstractM2dUnitSwitcher::Init();
  SetUnitFileName(u"M2dUnitSwitch");
}

double TM2dUnitSwitcher::MilToUM(double aMil) const { return D(Ext(aMil) * UmPerMil); }
double TM2dUnitSwitcher::MilToMM(double aMil) const { return D(Ext(MilToUM(aMil)) / UmPerMM); }
// Goes through mil, so 1 inch becomes 1000 mil as a Double and then 25400 micrometres.
double TM2dUnitSwitcher::InchToUM(double aInch) const { return MilToUM(D(Ext(aInch) * MilPerInch)); }
double TM2dUnitSwitcher::InchToMM(double aInch) const { return MilToMM(D(Ext(aInch) * MilPerInch)); }
double TM2dUnitSwitcher::InchToCM(double aInch) const { return D(Ext(InchToMM(aInch)) / MMPerCM); }
double TM2dUnitSwitcher::UmToMil(double aUM) const { return D(Ext(aUM) / UmPerMil); }
double TM2dUnitSwitcher::UmToInch(double aUM) const { return D(Ext(UmToMil(aUM)) / MilPerInch); }
double TM2dUnitSwitcher::MMToMil(double aMM) const { return UmToMil(D(Ext(aMM) * UmPerMM)); }
double TM2dUnitSwitcher::MMtoInch(double aMM) const { return UmToInch(D(Ext(aMM) * UmPerMM)); }
double TM2dUnitSwitcher::CMToMil(double aCM) const { return MMToMil(D(Ext(aCM) * MMPerCM)); }
double TM2dUnitSwitcher::CMToInch(double aCM) const { return MMtoInch(D(Ext(aCM) * MMPerCM)); }

// For example, 500 DPI gives 1000 / 500 = 2 mil per pixel.
double TM2dUnitSwitcher::DPIToMilPerPxl(int32_t aDPI) const { return D(Divide(MilPerInch, aDPI)); }

double TM2dUnitSwitcher::DPIToUMPerPxl(int32_t aDPI) const { return MilToUM(D(Divide(MilPerInch, aDPI))); }

int32_t TM2dUnitSwitcher::MilPerPxlToDPI(double aMilPerPxl) const {
  // Rounded straight from the extended quotient: no Double lies in between.
  const int64_t DPI = Round(Divide(MilPerInch, aMilPerPxl));
  // A very small pixel size overflows, for example 1e-10 mil per pixel gives 1e13 DPI and raises
  // ERangeError.
  if (DPI < std::numeric_limits<int32_t>::min() || DPI > std::numeric_limits<int32_t>::max())
    throw ERangeError(u"Range check error");
  return static_cast<int32_t>(DPI);
}

// 25.4 micrometres per pixel becomes 1 mil, then 1000 DPI.
int32_t TM2dUnitSwitcher::UMPerPxlToDPI(double aUmPerPxl) const { return MilPerPxlToDPI(UmToMil(aUmPerPxl)); }

double TM2dUnitSwitcher::UmPerPxlToMilPerPxl(double aUmPerPxl) const { return UmToMil(aUmPerPxl); }

double TM2dUnitSwitcher::MilPerPxlToUmPerPxl(double aMilPerPxl) const { return MilToUM(aMilPerPxl); }

void TM2dUnitSwitcher::UnitSwitchFromA2B(double frValue, TValueUnit frUnit, TValueUnit toUnit,
                                         double& toValue) const {
  const Ext x = frValue;
  switch (frUnit) {
    case uInch:
      switch (toUnit) {
        case uInch: toValue = frValue; return;
        case uMil: toValue = D(x * MilPerInch); return;
        // Each step rounds to a Double: 2 inch becomes 2000 mil, then 50800 micrometres, 50.8 mm
        // and 5.08 cm.
        case uCM: toValue = D(Ext(InchToMM(frValue)) / MMPerCM); return;
        case uMM: toValue = InchToMM(frValue); return;
        case uUM: toValue = D(Ext(InchToMM(frValue)) * UmPerMM); return;
        // A target of uNM, or any value outside the enumeration, leaves toValue untouched.
        default: return;
      }
    case uMil:
      switch (toUnit) {
        case uInch: toValue = D(x / MilPerInch); return;
        case uMil: toValue = frValue; return;
        case uCM: toValue = D(Ext(MilToMM(frValue)) / MMPerCM); return;
        case uMM: toValue = MilToMM(frValue); return;
        case uUM: toValue = D(Ext(MilToMM(frValue)) * UmPerMM); return;
        default: return;
      }
    case uCM:
      switch (toUnit) {
        case uInch: toValue = MMtoInch(D(x * MMPerCM)); return;
        case uMil: toValue = MMToMil(D(x * MMPerCM)); return;
        case uCM: toValue = frValue; return;
        case uMM: toValue = D(x * MMPerCM); return;
        // Uses the direct relation of 10000 micrometres per centimetre, so the result is rounded
        // only once instead of once per step through millimetres.
        case uUM: toValue = D(x * UmPerCM); return;
        default: return;
      }
    case uMM:
      switch (toUnit) {
        case uInch: toValue = MMtoInch(frValue); return;
        case uMil: toValue = MMToMil(frValue); return;
        case uCM: toValue = D(x / MMPerCM); return;
        case uMM: toValue = frValue; return;
        case uUM: toValue = D(x * UmPerMM); return;
        default: return;
      }
    case uUM:
      switch (toUnit) {
        case uInch: toValue = MMtoInch(D(x / UmPerMM)); return;
        case uMil: toValue = MMToMil(D(x / UmPerMM)); return;
        case uCM: toValue = D(x / UmPerCM); return;
        case uMM: toValue = D(x / UmPerMM); return;
        case uUM: toValue = frValue; return;
        default: return;
      }
    default:
      return;  // nanometres (or no unit at all): nothing is converted
  }
}

double TM2dUnitSwitcher::UnitSwitchFromA2B(double frValue, TValueUnit frUnit, TValueUnit toUnit) const {
  // Preset to frValue so that the unconverted cases, uNM on either side, return the input
  // unchanged.
  double Result = frValue;
  UnitSwitchFromA2B(frValue, frUnit, toUnit, Result);
  return Result;
}

void StartM2dUnitSwitch() { M2dUnitSwitcher = TM2dUnitSwitcher::Create(); }

void StopM2dUnitSwitch() { FreeAndNil(M2dUnitSwitcher); }
