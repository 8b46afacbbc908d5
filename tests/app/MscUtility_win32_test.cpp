// The Windows mail layer against a stand-in MAPI32.DLL beside the test program.
#include "UtilityLib/MscUtility.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring LastMessage() {
  using TLast = const wchar_t*(WINAPI*)();
  HMODULE Mapi = GetModuleHandleW(L"MAPI32.DLL");
  auto Last = Mapi ? reinterpret_cast<TLast>(reinterpret_cast<void*>(GetProcAddress(Mapi, "QkFakeMapiLastMessage")))
                   : nullptr;
  return Last ? Last() : L"<the stand-in mail system was not loaded>";
}

// The stand-in MAPI32.DLL beside the test program, loaded by its full path before the mail layer
// asks for MAPI32.DLL by name, so that the test does not depend on how it was started (ctest
// also tells Wine to prefer it to its own). Skips when the system's own was taken all the same.
class MscUtilityWin32Mail : public ::testing::Test {
protected:
  void SetUp() override {
    static const HMODULE StandIn = [] {
      wchar_t Path[MAX_PATH] = {};
      GetModuleFileNameW(nullptr, Path, MAX_PATH);
      std::wstring Dll(Path);
      Dll = Dll.substr(0, Dll.find_last_of(L"\\/") + 1) + L"MAPI32.DLL";
      return LoadLibraryW(Dll.c_str());
    }();
    HMODULE Mapi = GetModuleHandleW(L"MAPI32.DLL");
    if (!StandIn || Mapi != StandIn || !GetProcAddress(Mapi, "QkFakeMapiLastMessage"))
      GTEST_SKIP() << "the stand-in MAPI32.DLL is not the one loaded (under Wine: WINEDLLOVERRIDES=mapi32=n)";
  }
};

}  // namespace

TEST_F(MscUtilityWin32Mail, TheMailSystemGetsTheMessageRecord) {
  struct {
    const char16_t *RecipName, *RecipAddress, *SenderName, *SenderAddress, *Subject, *Body, *Attachment;
    bool ShowDialog;
    const wchar_t* Expected;
  } Cases[] = {
      {u"Support", u"s@example.com", u"", u"ann@example.com", u"Quendrick", u"User Name : J\u00fcrgen \u0141,\rHDD Sn : X",
       u"C:\\report.txt", true,
       L"flags=8;subject=Quendrick;note=User Name : J\u00fcrgen \u0141,\rHDD Sn : X;"
       L"orig=0,ann@example.com,SMTP:ann@example.com;recip=1,Support,s@example.com;"
       L"file=0,4294967295,C:\\report.txt,<null>"},
      {u"", u"s@example.com", u"", u"", u"", u"", u"", false,
       L"flags=0;subject=;note=<null>;orig=<none>;recip=1,s@example.com,s@example.com"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(C.Expected)));
    EXPECT_EQ(SendEmail_MAPI(C.RecipName, C.RecipAddress, C.SenderName, C.SenderAddress, C.Subject,
                             C.Body, C.Attachment, C.ShowDialog),
              0);
    EXPECT_EQ(LastMessage(), C.Expected);
  }
}

TEST_F(MscUtilityWin32Mail, TheMailSystemsStatusComesBackUnchanged) {
  EXPECT_EQ(SendEmail_MAPI(u"", u"s@example.com", u"", u"", u"refuse", u"x", u"", false), 3);
}
