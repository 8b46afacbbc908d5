// Conversion of lengths between the units of TValueUnit and between resolutions (dots per inch)
// and pixel sizes. 1 inch = 1000 mil, 1 mil = 25.4 micrometres, 1 mm = 1000 micrometres,
// 1 cm = 10 mm; nanometres have no conversion.
//
// Each operation computes in 80-bit precision and rounds its own result to a Double; where one
// operation is built on another, the inner result is a Double, as it is when it is passed on.
// A resolution or a pixel size of 0 raises EZeroDivide.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/OneInstance.h"

class TAbstractM2dUnitSwitcher : public TOneInstance<TAbstractM2dUnitSwitcher> {
protected:
  friend class TOneInstance<TAbstractM2dUnitSwitcher>;
  TAbstractM2dUnitSwitcher() = default;
};

class TM2dUnitSwitcher : public TAbstractM2dUnitSwitcher {
public:
  static TM2dUnitSwitcher* Create() { return CreateInstance<TM2dUnitSwitcher>(); }

  double MilToUM(double aMil) const;
  double MilToMM(double aMil) const;
  double InchToUM(double aInch) const;
  double InchToMM(double aInch) const;
  double InchToCM(double aInch) const;
  double UmToMil(double aUM) const;
  double UmToInch(double aUM) const;
  double MMToMil(double aMM) const;
  double MMtoInch(double aMM) const;
  double CMToMil(double aCM) const;
  double CMToInch(double aCM) const;

  double DPIToMilPerPxl(int32_t aDPI) const;
  double DPIToUMPerPxl(int32_t aDPI) const;
  // Rounded to the nearest integer, halves to even; a result beyond 32 bits raises ERangeError.
  int32_t MilPerPxlToDPI(double aMilPerPxl) const;
  int32_t UMPerPxlToDPI(double aUmPerPxl) const;
  double UmPerPxlToMilPerPxl(double aUmPerPxl) const;
  double MilPerPxlToUmPerPxl(double aMilPerPxl) const;

  // Writes frValue converted from frUnit into toUnit to toValue; with uNM on either side toValue
  // keeps what the caller put there.
  void UnitSwitchFromA2B(double frValue, TValueUnit frUnit, TValueUnit toUnit, double& toValue) const;
  // The converted value; with uNM on either side, frValue itself.
  double UnitSwitchFromA2B(double frValue, TValueUnit frUnit, TValueUnit toUnit) const;

protected:
  friend class TOneInstance<TAbstractM2dUnitSwitcher>;
  TM2dUnitSwitcher() = default;
  void Init() override;
};

// The process's one unit switcher, from the module's start step to its stop step.
extern TM2dUnitSwitcher* M2dUnitSwitcher;

void StartM2dUnitSwitch();
void StopM2dUnitSwitch();
