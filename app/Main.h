// The main window: the logged-on user's name and the identifier of drive C, refreshed by "Get",
// mailed to support by "Email To...", and the hidden "Device Info" volume list.
//
// The window's behaviour lives here once; a view (Qt on Linux, Win32 on Windows, a scripted
// one in the tests) shows the controls of Form1Controls and reports the clicks.
#pragma once

#include "Runtime/Classes.h"
#include "Runtime/SysTypes.h"
#include "Toolkit/Dialogs.h"

#include <array>
#include <exception>
#include <functional>

// The controls of the window, in creation order.
enum TForm1Control : uint8_t { Label1, Label2, edUserName, edHddSn, btnGetInfo, btnEmailTo, btnDeviceInfo, Memo1 };
constexpr int32_t Form1ControlCount = 8;

enum TControlKind : uint8_t { ckLabel, ckEdit, ckButton, ckMemo };

struct TControlDesign {
  TForm1Control Control;
  const char16_t* Name;
  TControlKind Kind;
  int32_t Left, Top, Width, Height;
  TAnchors Anchors;
  const char16_t* Caption;  // or the initial text
  bool ReadOnly;
};

inline constexpr std::array<TControlDesign, Form1ControlCount> Form1Controls = {{
    {Label1, u"Label1", ckLabel, 24, 16, 52, 13, akLeft | akTop, u"User Name", false},
    {Label2, u"Label2", ckLabel, 24, 48, 36, 13, akLeft | akTop, u"HDD Sn", false},
    {edUserName, u"edUserName", ckEdit, 104, 13, 396, 21, akLeft | akTop | akRight, u"", true},
    {edHddSn, u"edHddSn", ckEdit, 104, 40, 396, 21, akLeft | akTop | akRight, u"", true},
    {btnGetInfo, u"btnGetInfo", ckButton, 24, 88, 89, 25, akLeft | akTop, u"Get", false},
    {btnEmailTo, u"btnEmailTo", ckButton, 411, 93, 89, 25, akTop | akRight, u"Email To...", false},
    {btnDeviceInfo, u"btnDeviceInfo", ckButton, 316, 93, 89, 25, akTop | akRight, u"Device Info", false},
    {Memo1, u"Memo1", ckMemo, 24, 136, 476, 0, akLeft | akTop | akRight | akBottom, u"Memo1", false},
}};

// The form itself.
inline constexpr const char16_t* Form1Caption = u"Form1";
constexpr int32_t Form1ClientWidth = 518;
constexpr int32_t Form1ClientHeight = 126;
constexpr int32_t Form1DeviceInfoHeight = 360;  // outer height once "Device Info" listed volumes
inline constexpr const char16_t* Form1FontName = u"Tahoma";
constexpr int32_t Form1FontHeight = -11;  // 8 points at 96 dots per inch

// A control's rectangle in a client area of the given size, following its anchors.
struct TControlRect {
  int32_t Left, Top, Width, Height;
};
TControlRect AnchoredRect(const TControlDesign& Design, int32_t ClientWidth, int32_t ClientHeight);

// What the window needs from a toolkit.
class IForm1View {
public:
  virtual ~IForm1View() = default;
  virtual String ControlText(TForm1Control Control) const = 0;
  virtual void SetControlText(TForm1Control Control, const String& Text) = 0;
  virtual void SetControlVisible(TForm1Control Control, bool Visible) = 0;
  virtual void ClearMemo() = 0;
  virtual void AppendMemoLine(const String& Line) = 0;
  virtual int32_t OuterHeight() const = 0;
  virtual void SetOuterHeight(int32_t Height) = 0;
};

// The services the window calls; the defaults reach WinFileManager and the mail helper.
struct TForm1Services {
  std::function<String(char16_t DriveLetter, bool AttachVolumeSn)> GetHDDSerialNumber01;
  std::function<String()> CurrentUserName;
  std::function<LongBool(TStringList* strs)> GetWin32_VolumeInfo;
  std::function<int32_t(const String& RecipName, const String& RecipAddress, const String& SenderName,
                        const String& SenderAddress, const String& Subject, const String& Body,
                        const String& Attachment, bool ShowDialog)>
      SendEmail;
  std::function<bool()> ComInitialize;
  std::function<void()> ComUninitialize;
};
TForm1Services DefaultForm1Services();

// The support contact "Email To..." writes to: a setting of the deployment (see the README).
String SupportContactName();
String SupportContactAddress();

// The mail's subject and body.
inline constexpr const char16_t* MailSubject = u"Quendrick";
String ComposeMailBody(const String& UserName, const String& HddSn);

class TForm1 {
public:
  TForm1(IForm1View& View, TForm1Services Services = DefaultForm1Services());

  void FormCreate(void* Sender);
  void FormShow(void* Sender);
  void btnGetInfoClick(void* Sender);
  void btnEmailToClick(void* Sender);
  void btnDeviceInfoClick(void* Sender);

  // Shows the hidden "Device Info" button, for testing and support.
  void RevealDeviceInfo();

  IForm1View& View() { return FView; }

private:
  IForm1View& FView;
  TForm1Services FServices;
};

extern TForm1* Form1;

// Runs one window handler as the toolkit's event loop does: an error object that escapes it, the
// library's own or the standard library's (out of memory, a bad argument), is shown in the
// toolkit's error box and the loop goes on; anything else is passed on. The views call every
// handler through this, so no error can end the program from inside the toolkit.
void DispatchFormEvent(const std::function<void()>& Handler);

// The class name and message of an error object of the standard library, as the runtime's own
// would give them ("EOutOfMemory" and "Out of memory" for an allocation failure).
String StdErrorClassName(const std::exception& E);
String StdErrorMessage(const std::exception& E);
