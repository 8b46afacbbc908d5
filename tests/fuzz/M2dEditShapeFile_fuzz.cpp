// The settings-file storage of shape lists: any file is read without harm and with no more
// shapes or point lines than it holds keys, and the list read from it, saved and read again,
// gives the same shapes within the written precision.
#include "Math2dLib/M2dManage.h"
#include "Platform/IniFile.h"
#include "Runtime/SysFormat.h"
#include "Startup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartLibrary();
  return 0;
}

namespace {

struct TShapes {
  TList L;
  ~TShapes() { M2dManager->Clear_TEditShapeList(&L); }
  const TEditShape& operator[](int32_t i) const { return *static_cast<const TEditShape*>(L.Items(i)); }
};

bool Near(double Read, double Written) { return std::fabs(Read - Written) <= 0.005 + std::fabs(Written) * 1e-15; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  FormatSettings.DecimalSeparator = (Data[0] & 1) ? u',' : u'.';
  TMemIniFile Ini(u"");
  Ini.SetBytes(std::string_view(reinterpret_cast<const char*>(Data + 1), Size - 1));
  TShapes First;
  M2dManager->Load_TEditShapeList(&Ini, &First.L, u"");
  if (First.L.Count() > Ini.KeyCount(u"TEditShapeList")) std::abort();
  if (First.L.Count() == 0) return 0;

  TMemIniFile Saved(u"");
  if (!M2dManager->Save_TEditShapeList(&Saved, &First.L, u"", true)) std::abort();
  Saved.SetBytes(Saved.GetBytes());  // through the file's bytes
  TShapes Second;
  M2dManager->Load_TEditShapeList(&Saved, &Second.L, u"");
  if (Second.L.Count() != First.L.Count()) std::abort();
  for (int32_t i = 0; i < First.L.Count(); ++i) {
    const TEditShape &A = First[i], &B = Second[i];
    if ((A.esName.empty() ? B.esName != u"N" : A.esName != B.esName) || A.esShapeTp != B.esShapeTp || A.esExtraID != B.esExtraID ||
        A.esDummyInt != B.esDummyInt || !Near(B.esDummyFloat, A.esDummyFloat))
      std::abort();
    if (A.esShapeTp != esPolygon) {
      if (std::memcmp(A.dummyIntegers, B.dummyIntegers, sizeof A.dummyIntegers) != 0) std::abort();
      continue;
    }
    const int32_t n = A.fPointLst ? A.fPointLst->Count() : 0;
    if (n != (B.fPointLst ? B.fPointLst->Count() : 0)) std::abort();
    for (int32_t k = 0; k < n; ++k) {
      const auto P = static_cast<const TFPoint*>(A.fPointLst->Items(k));
      const auto Q = static_cast<const TFPoint*>(B.fPointLst->Items(k));
      if (!Near(Q->X, P->X) || !Near(Q->Y, P->Y)) std::abort();
    }
  }
  return 0;
}
