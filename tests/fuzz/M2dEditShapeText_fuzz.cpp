// The one-line text form of an editable shape: any text is read without harm, a shape read from
// it writes a text that reads back as the same shape, and a shape built from any finite values
// comes back from its text with the same name, type and cells.
#include "FuzzSupport.h"
#include "Math2dLib/M2dManage.h"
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
  return std::isfinite(V) ? V : 0;
}

// An empty name is written as "N".
bool SameShape(const TEditShape& A, const TEditShape& B) {
  return (A.esName.empty() ? B.esName == u"N" : A.esName == B.esName) && A.esShapeTp == B.esShapeTp && A.esExtraID == B.esExtraID &&
         A.esDummyInt == B.esDummyInt &&
         (A.esShapeTp == esPolygon || std::memcmp(A.dummyIntegers, B.dummyIntegers, sizeof A.dummyIntegers) == 0);
}

void RoundTrip(const TEditShape& S) {
  String Text;
  if (!M2dManager->Convert_TEditShapeToString(S, Text, nullptr, true)) std::abort();
  TEditShape Back;
  if (!M2dManager->Convert_StringToTEditShape(Text, Back) || !SameShape(S, Back)) std::abort();
  M2dManager->Clear_TEditShape(Back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  // Byte 0: the process's decimal separator; byte 1: which half of the input is what.
  FormatSettings.DecimalSeparator = (Data[0] & 1) ? u',' : u'.';
  const bool Build = Data[1] & 1;
  Data += 2;
  Size -= 2;

  if (!Build) {
    TEditShape S;
    if (M2dManager->Convert_StringToTEditShape(FuzzText(Data, Size), S) && S.esShapeTp != esPolygon) RoundTrip(S);
    M2dManager->Clear_TEditShape(S);
    return 0;
  }

  // A shape of any type built from any finite values (radii made non-negative), with a name
  // taken from the rest of the input.
  const double a = Take(Data, Size), b = Take(Data, Size), c = Take(Data, Size), d = Take(Data, Size);
  const double r = std::fabs(Take(Data, Size));
  const uint8_t Kind = Size ? Data[0] : 0;
  const String Name = FuzzText(Data, Size);
  TEditShape S;
  switch (Kind % 5) {
    case 0: M2dManager->Assign_TEditShape(S, TFPoint{a, b}, r, Name); break;
    case 1: M2dManager->Assign_TEditShape(S, TFPoint{a, b}, TFPoint{c, d}, r, Name); break;
    case 2: M2dManager->Assign_TEditShape_Arc(S, {a, b}, {c, d}, {a, d}, (Kind & 8) ? oCW : oCCW, r, Name); break;
    case 3: M2dManager->Assign_TEditShape_esPoint(S, {a, b}, r, Name); break;
    default: M2dManager->Assign_TEditShape(S, detail::MakeRect(a, b, c, d), esRectangle, Name); break;
  }
  S.esExtraID = Kind;
  // Values whose arithmetic overflowed give a shape the reader refuses; every other comes back.
  bool Finite = true;
  for (double V : {S.esMinMax.Left, S.esMinMax.Top, S.esMinMax.Right, S.esMinMax.Bottom})
    Finite = Finite && std::isfinite(V);
  for (int32_t i = 0; i + 1 < EditShapeCellCount; i += 2) {
    double V;
    std::memcpy(&V, &S.dummyIntegers[i], sizeof V);
    Finite = Finite && std::isfinite(V);
  }
  if (Finite) RoundTrip(S);
  M2dManager->Clear_TEditShape(S);
  return 0;
}
