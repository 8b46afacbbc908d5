// Scripted services for the tests of the main window's views: alice, 0A1B2C3D_169552957, two
// volume lines, and the mail bodies sent.
#pragma once

#include "Main.h"

#include <vector>

inline TForm1Services ScriptedForm1Services(std::vector<String>& SentBodies, std::vector<String> VolumeLines) {
  TForm1Services S;
  S.GetHDDSerialNumber01 = [](char16_t, bool) { return String(u"0A1B2C3D_169552957"); };
  S.CurrentUserName = [] { return String(u"alice"); };
  S.GetWin32_VolumeInfo = [Lines = std::move(VolumeLines)](TStringList* L) {
    L->Clear();
    for (const String& Line : Lines) L->Add(Line);
    return LongBool(L->Count() > 0);
  };
  S.SendEmail = [&SentBodies](const String&, const String&, const String&, const String&, const String&,
                              const String& Body, const String&, bool) {
    SentBodies.push_back(Body);
    return int32_t(0);
  };
  S.ComInitialize = [] { return true; };
  S.ComUninitialize = [] {};
  return S;
}
