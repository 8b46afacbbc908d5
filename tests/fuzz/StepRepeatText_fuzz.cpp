// The text form of a step-and-repeat placement: any text with any dividers is read without harm
// and without an escaping error, and a placement written and read back is the same within the
// written precision.
#include "FuzzSupport.h"
#include "Math2dLib/M2dStepRepeat.h"
#include "Runtime/SysFormat.h"
#include "Startup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartLibrary();
  return 0;
}

namespace {

double Take(const uint8_t*& Data, size_t& Size) {
  double V = 0;
  if (Size >= sizeof V) {
    std::memcpy(&V, Data, sizeof V);
    Data += sizeof V;
    Size -= sizeof V;
  }
  return V;
}

bool Near(double Read, double Written, double Tol) {
  return std::fabs(Read - Written) <= Tol + std::fabs(Written) * 1e-15;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  // Byte 0: the process's decimal separator ("." or ","); byte 1: the divider's length.
  FormatSettings.DecimalSeparator = (Data[0] & 1) ? u',' : u'.';
  const size_t DivLen = Data[1] % 4;
  Data += 2;
  Size -= 2;
  const String Div = FuzzText(Data, std::min(Size, DivLen * 2));
  const size_t Used = std::min(Size, DivLen * 2);
  Data += Used;
  Size -= Used;

  // Any text with any dividers: a result, never an error.
  TStepRepeat R;
  try {
    M2dStepRepeater->StringToTStepRepeat(FuzzText(Data, Size), R, Div);
  } catch (...) {
    std::abort();
  }

  // A placement from the bytes, written and read back with a divider that is no number character.
  if (Size >= 1) {
    const uint8_t Dec = Data[0] % 16;
    ++Data;
    --Size;
    TStepRepeat P = M2dDefaultStepRepeat;
    P.srDatumnXY = {Take(Data, Size), Take(Data, Size)};
    P.srCcwRotDeg = Take(Data, Size);
    P.srMirrorX = LongBool::FromRaw(int32_t(Size % 3) - 1);
    P.srShiftXY = {Take(Data, Size), Take(Data, Size)};
    const double Values[] = {P.srDatumnXY.X, P.srDatumnXY.Y, P.srCcwRotDeg, P.srShiftXY.X, P.srShiftXY.Y};
    bool Writable = true;
    for (double V : Values) Writable = Writable && std::isfinite(V) && std::fabs(V) < 1e15;
    if (Writable) {
      String Text;
      M2dStepRepeater->TStepRepeatToString(P, Text, u";", Dec);
      TStepRepeat Back;
      if (!M2dStepRepeater->StringToTStepRepeat(Text, Back, u";")) std::abort();
      const double Tol = 0.5 * std::pow(10.0, -Dec);
      if (!Near(Back.srDatumnXY.X, P.srDatumnXY.X, Tol) || !Near(Back.srDatumnXY.Y, P.srDatumnXY.Y, Tol) ||
          !Near(Back.srShiftXY.X, P.srShiftXY.X, Tol) || !Near(Back.srShiftXY.Y, P.srShiftXY.Y, Tol) ||
          !Near(Back.srCcwRotDeg, P.srCcwRotDeg, 0.05) || bool(Back.srMirrorX) != bool(P.srMirrorX))
        std::abort();
    }
  }
  FormatSettings.DecimalSeparator = u'.';
  return 0;
}
