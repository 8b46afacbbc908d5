#include "Main.h"

#include "UtilityLib/MscUtility.h"
#include "Platform/Com.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"
#include "WinLib/WinFileManage.h"

#include "SupportContact.h"  // QK_SUPPORT_NAME, QK_SUPPORT_ADDRESS: settings of the build

#include <memory>
#include <new>

TForm1* Form1 = nullptr;

TControlRect AnchoredRect(const TControlDesign& Design, int32_t ClientWidth, int32_t ClientHeight) {
  // Distances to the right and bottom edges as designed, kept by the anchored sides.
  const int32_t RightGap = Form1ClientWidth - (Design.Left + Design.Width);
  const int32_t BottomGap = Form1ClientHeight - (Design.Top + Design.Height);
  TControlRect R{Design.Left, Design.Top, Design.Width, Design.Height};
  if (Design.Anchors & akRight) {
    if (Design.Anchors & akLeft) R.Width = ClientWidth - RightGap - Design.Left;
    else R.Left = ClientWidth - RightGap - Design.Width;
  }
  if (Design.Anchors & akBottom) {
    if (Design.Anchors & akTop) R.Height = ClientHeight - BottomGap - Design.Top;
    else R.Top = ClientHeight - BottomGap - Design.Height;
  }
  if (R.Width < 0) R.Width = 0;
  if (R.Height < 0) R.Height = 0;
  return R;
}

String SupportContactName() { return FromUtf8(QK_SUPPORT_NAME); }
String SupportContactAddress() { return FromUtf8(QK_SUPPORT_ADDRESS); }

String ComposeMailBody(const String& UserName, const String& HddSn) {
  // One carriage return between the lines, nothing after the second.
  return Format(u"User Name : %s,%s", {UserName, u"\r"}) + Format(u"HDD Sn : %s", {HddSn});
}

namespace {

// The toolkit's information box, centred on the screen, with one OK button.
void ShowInformation(const String& Text) { MessageDlg(Text, mtInformation, mbOK, 0); }

}  // namespace

TForm1Services DefaultForm1Services() {
  TForm1Services S;
  S.GetHDDSerialNumber01 = [](char16_t Drive, bool Attach) { return WinFileManager->GetHDDSerialNumber01(Drive, Attach); };
  S.CurrentUserName = [] { return WinFileManager->CurrentUserName(); };
  S.GetWin32_VolumeInfo = [](TStringList* strs) { return WinFileManager->GetWin32_VolumeInfo(strs); };
  S.SendEmail = SendEmail_MAPI;
  S.ComInitialize = ComInitialize;
  S.ComUninitialize = ComUninitialize;
  return S;
}

TForm1::TForm1(IForm1View& View, TForm1Services Services) : FView(View), FServices(std::move(Services)) {}

void TForm1::FormCreate(void*) { FView.SetControlVisible(btnDeviceInfo, false); }

void TForm1::FormShow(void* Sender) { btnGetInfoClick(Sender); }

void TForm1::btnGetInfoClick(void*) {
  FView.SetControlText(edHddSn, FServices.GetHDDSerialNumber01(u'C', true));
  FView.SetControlText(edUserName, FServices.CurrentUserName());
}

void TForm1::btnEmailToClick(void* Sender) {
  btnGetInfoClick(Sender);
  const String Body = ComposeMailBody(FView.ControlText(edUserName), FView.ControlText(edHddSn));
  // The status is not looked at: without a mail client nothing happens and nothing is shown.
  FServices.SendEmail(SupportContactName(), SupportContactAddress(), u"", u"", MailSubject, Body, u"", true);
}

void TForm1::btnDeviceInfoClick(void*) {
  try {
    // COM is set up for the query and torn down again; a refused set-up is not torn down, or
    // the toolkit's own COM state on this thread would go with it.
    const bool ComReady = FServices.ComInitialize();
    auto Strs = std::make_unique<TStringList>();
    try {
      FView.ClearMemo();
      if (FServices.GetWin32_VolumeInfo(Strs.get())) {
        FView.SetOuterHeight(Form1DeviceInfoHeight);
        for (int32_t i = 0; i < Strs->Count(); ++i) FView.AppendMemoLine((*Strs)[i]);
      }
    } catch (...) {
      if (ComReady) FServices.ComUninitialize();
      Strs->Clear();
      throw;
    }
    if (ComReady) FServices.ComUninitialize();
    Strs->Clear();
  } catch (const EOleException& E) {
    ShowInformation(Format(u"EOleException %s %x", {E.Message(), E.ErrorCode()}));
  } catch (const Exception& E) {
    ShowInformation(E.ClassName() + u":" + E.Message());
  } catch (const std::exception& E) {
    ShowInformation(StdErrorClassName(E) + u":" + StdErrorMessage(E));
  }
}

String StdErrorClassName(const std::exception& E) {
  if (dynamic_cast<const std::bad_alloc*>(&E)) return u"EOutOfMemory";
  return u"Exception";
}

String StdErrorMessage(const std::exception& E) {
  if (dynamic_cast<const std::bad_alloc*>(&E)) return u"Out of memory";
  return FromUtf8(E.what());
}

void DispatchFormEvent(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const Exception& E) {
    MessageDlg(E.Message(), mtError, mbOK, 0);
  } catch (const std::exception& E) {
    MessageDlg(StdErrorMessage(E), mtError, mbOK, 0);
  }
}

void TForm1::RevealDeviceInfo() { FView.SetControlVisible(btnDeviceInfo, true); }
