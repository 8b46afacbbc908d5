// The main window's behaviour, through a scripted view and scripted services.
#include "EntrySequence.h"
#include "Main.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "Startup.h"
#include "Toolkit/Dialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class TTestView : public IForm1View {
public:
  TTestView() {
    // Every control starts with its design caption from Form1Controls. ControlText uses at(), so
    // asking for a control missing from that table throws.
    for (const TControlDesign& S : Form1Controls) Text[S.Control] = S.Caption;
  }
  String ControlText(TForm1Control C) const override { return Text.at(C); }
  void SetControlText(TForm1Control C, const String& T) override { Text[C] = T; }
  void SetControlVisible(TForm1Control C, bool V) override { Visible[C] = V; }
  void ClearMemo() override { Memo.clear(); }
  void AppendMemoLine(const String& Line) override { Memo.push_back(Line); }
  int32_t OuterHeight() const override { return Height; }
  void SetOuterHeight(int32_t H) override { Height = H; }

  std::map<TForm1Control, String> Text;
  // Holds only the controls TForm1 has set. Reading an unset one through operator[] inserts false,
  // which is why Run in the recording toolkit checks count first.
  std::map<TForm1Control, bool> Visible;
  // Starts with one line, so a test can tell whether ClearMemo ran.
  std::vector<String> Memo{u"Memo1"};
  // Starts at 160. Tests compare with 160 to show the window did not grow.
  int32_t Height = 160;
};

// One record per SendEmail call. Its fields are in the service's parameter order, which the
// aggregate initialisation in SendEmail relies on.
struct TSentMail {
  String RecipName, RecipAddress, SenderName, SenderAddress, Subject, Body, Attachment;
  bool ShowDialog = false;
};

// Services whose answers the test sets; the calls are recorded.
struct TScript {
  String User = u"alice";
  String Serial = u"0A1B2C3D_169552957";
  std::vector<String> VolumeLines;
  // When set, the volume query calls it before filling the list, so anything it throws comes out
  // of GetWin32_VolumeInfo.
  std::function<void()> QueryFails;  // raises when set
  // ComRefused makes ComInitialize answer false. The two counters count the COM set-up and
  // tear-down calls.
  bool ComRefused = false;
  int ComInits = 0, ComUninits = 0;
  std::vector<TSentMail> Mails;

  // The lambdas capture this, so changing a field after the form is built changes later answers.
  // The script must outlive the form; Form1Test declares it before Form for that reason.
  TForm1Services Services() {
    TForm1Services S;
    S.GetHDDSerialNumber01 = [this](char16_t Drive, bool) {
      // The serial is expected only for drive C; the second argument is ignored.
      EXPECT_EQ(Drive, u'C');
      return Serial;
    };
    S.CurrentUserName = [this] { return User; };
    S.GetWin32_VolumeInfo = [this](TStringList* strs) {
      if (QueryFails) QueryFails();
      strs->Clear();
      for (const String& L : VolumeLines) strs->Add(L);
      // The result is true only when at least one line was added, so an empty VolumeLines reports
      // failure.
      return LongBool(strs->Count() > 0);
    };
    S.SendEmail = [this](const String& RN, const String& RA, const String& SN, const String& SA, const String& Sub,
                         const String& Body, const String& Att, bool Show) {
      Mails.push_back({RN, RA, SN, SA, Sub, Body, Att, Show});
      return int32_t(0);
    };
    S.ComInitialize = [this] {
      ++ComInits;
      return !ComRefused;
    };
    S.ComUninitialize = [this] { ++ComUninits; };
    return S;
  }
};

// View and Script are declared before Form, which takes both, so they are built first and
// destroyed last. DialogScope routes message boxes to Dialogs, where they are recorded in
// ShownMessages.
class Form1Test : public ::testing::Test {
protected:
  TTestView View;
  TScript Script;
  THeadlessDialogs Dialogs;
  TDialogToolkitScope DialogScope{Dialogs};
  TForm1 Form{View, Script.Services()};
};

}  // namespace

// FormCreate hides the device-info button and leaves the fields empty. FormShow fills both fields,
// and RevealDeviceInfo shows the button again.
TEST_F(Form1Test, CreateHidesDeviceInfoAndShowFillsBothFields) {
  Form.FormCreate(&Form);
  EXPECT_FALSE(View.Visible[btnDeviceInfo]);
  EXPECT_EQ(View.Text[edUserName], u"");
  Form.FormShow(&Form);
  EXPECT_EQ(View.Text[edUserName], u"alice");
  EXPECT_EQ(View.Text[edHddSn], u"0A1B2C3D_169552957");
  Form.RevealDeviceInfo();
  EXPECT_TRUE(View.Visible[btnDeviceInfo]);
}

// Each Get click reads the services again, so values changed after the window was shown appear.
TEST_F(Form1Test, GetRefreshesTheFields) {
  Form.FormShow(&Form);
  Script.User = u"bob";
  Script.Serial = u"C0FFEE00_-1056969216";
  Form.btnGetInfoClick(&Form);
  EXPECT_EQ(View.Text[edUserName], u"bob");
  EXPECT_EQ(View.Text[edHddSn], u"C0FFEE00_-1056969216");
}

// The body is 46 characters: "User Name : alice," is 18, the single carriage return is 1, and "HDD
// Sn : " plus the 18-character serial is 27. No line feed follows the carriage return.
TEST_F(Form1Test, EmailSendsTheExactMessageToSupport) {
  Form.btnEmailToClick(&Form);
  ASSERT_EQ(Script.Mails.size(), 1u);
  const TSentMail& M = Script.Mails[0];
  EXPECT_EQ(M.Subject, u"Quendrick");
  EXPECT_EQ(M.Body, u"User Name : alice,\rHDD Sn : 0A1B2C3D_169552957");
  EXPECT_EQ(M.Body.size(), 46u);
  EXPECT_EQ(M.RecipName, SupportContactName());
  EXPECT_EQ(M.RecipAddress, SupportContactAddress());
  EXPECT_FALSE(M.RecipAddress.empty());
  EXPECT_TRUE(M.SenderName.empty() && M.SenderAddress.empty() && M.Attachment.empty());
  EXPECT_TRUE(M.ShowDialog);
  EXPECT_TRUE(Dialogs.ShownMessages.empty());  // the mail status is not shown
}

TEST_F(Form1Test, EmailReadsTheValuesAgainFirst) {
  Form.FormShow(&Form);
  Script.Serial = u"00000001_1";  // the volume changed since the window was shown
  Form.btnEmailToClick(&Form);
  EXPECT_EQ(View.Text[edHddSn], u"00000001_1");
  ASSERT_EQ(Script.Mails.size(), 1u);
  EXPECT_EQ(Script.Mails[0].Body, u"User Name : alice,\rHDD Sn : 00000001_1");
}

// The memo receives exactly the two volume lines and the window takes Form1DeviceInfoHeight. COM
// is set up and torn down once each.
TEST_F(Form1Test, DeviceInfoListsVolumesAndGrowsTheWindow) {
  Script.VolumeLines = {u"Description     Local Fixed Disk", u"DeviceID        /dev/sda1"};
  Form.btnDeviceInfoClick(&Form);
  EXPECT_EQ(View.Memo, Script.VolumeLines);
  EXPECT_EQ(View.Height, Form1DeviceInfoHeight);
  EXPECT_EQ(Script.ComInits, 1);
  EXPECT_EQ(Script.ComUninits, 1);
}

// With no lines the seeded memo line is removed and the height stays 160. COM is still torn down,
// and no message is shown.
TEST_F(Form1Test, DeviceInfoWithoutVolumesClearsTheMemoAndKeepsTheHeight) {
  Form.btnDeviceInfoClick(&Form);
  EXPECT_TRUE(View.Memo.empty());
  EXPECT_EQ(View.Height, 160);
  EXPECT_EQ(Script.ComUninits, 1);
  EXPECT_TRUE(Dialogs.ShownMessages.empty());
}

// Shown texts take three forms. EOleSysError and EConvertError show class and message joined by a
// colon. EOleException shows class, message and code in hex joined by blanks; the message's own
// trailing blank leaves two blanks before 80041003.
TEST_F(Form1Test, DeviceInfoFailuresAreShownInTheInformationBox) {
  struct Case {
    std::function<void()> Raise;
    const char16_t* Shown;
  } Cases[] = {
      {[] { throw EOleSysError(u"Invalid class string", int32_t(0x800401F3)); }, u"EOleSysError:Invalid class string"},
      {[] { throw EOleException(u"Access denied ", int32_t(0x80041003)); }, u"EOleException Access denied  80041003"},
      {[] { throw EConvertError(u"'x' is not a valid integer value"); }, u"EConvertError:'x' is not a valid integer value"},
  };
  // Each case resets the messages and reseeds the memo so its clearing is checked again. Before is
  // needed because ComUninits adds up across cases.
  for (const auto& C : Cases) {
    Dialogs.ShownMessages.clear();
    View.Memo = {u"old line"};
    Script.QueryFails = C.Raise;
    int Before = Script.ComUninits;
    Form.btnDeviceInfoClick(&Form);
    ASSERT_EQ(Dialogs.ShownMessages.size(), 1u);
    // Both sides are compared as UTF-8, so a mismatch prints as readable text.
    EXPECT_EQ(ToUtf8(Dialogs.ShownMessages[0].Msg), ToUtf8(C.Shown));
    EXPECT_EQ(Dialogs.ShownMessages[0].Type, mtInformation);
    EXPECT_EQ(Dialogs.ShownMessages[0].Buttons, mbOK);
    EXPECT_TRUE(View.Memo.empty());
    EXPECT_EQ(View.Height, 160);
    EXPECT_EQ(Script.ComUninits, Before + 1);  // COM is left as it was found
  }
}

// When ComInitialize answers false, no tear-down follows, yet the volume query still runs and
// fills the memo.
TEST_F(Form1Test, ARefusedComSetUpIsNotTornDown) {
  Script.ComRefused = true;
  Script.VolumeLines = {u"Name            /"};
  Form.btnDeviceInfoClick(&Form);
  EXPECT_EQ(Script.ComInits, 1);
  EXPECT_EQ(Script.ComUninits, 0);
  EXPECT_EQ(View.Memo.size(), 1u);
}

// A thrown int is not an error object, so it leaves btnDeviceInfoClick unshown. COM is still torn
// down exactly once.
TEST_F(Form1Test, WhatIsNotAnErrorObjectIsPassedOn) {
  Script.QueryFails = [] { throw 42; };
  EXPECT_THROW(Form.btnDeviceInfoClick(&Form), int);
  EXPECT_EQ(Script.ComUninits, 1);
  EXPECT_TRUE(Dialogs.ShownMessages.empty());
}

// Sizes and left-anchored positions change one-for-one with the client area. Going from 518 to 618
// wide adds 100 to Memo1's width (476 to 576). Going from 126 to 360 high adds 234 to its height,
// which is 0 at 126.
TEST(Form1Layout, AnchorsFollowTheClientArea) {
  struct Case {
    TForm1Control Control;
    int32_t W, H;
    TControlRect Expected;
  } Cases[] = {
      {Memo1, 518, 126, {24, 136, 476, 0}},           // below the client area at first
      {Memo1, 518, 360, {24, 136, 476, 234}},         // grows with the window
      {Memo1, 618, 360, {24, 136, 576, 234}},
      {edUserName, 618, 126, {104, 13, 496, 21}},     // left and right: wider
      {btnEmailTo, 618, 126, {511, 93, 89, 25}},      // right only: moves
      {btnGetInfo, 618, 360, {24, 88, 89, 25}},       // left and top: stays
  };
  for (const auto& C : Cases) {
    TControlRect R = AnchoredRect(Form1Controls[C.Control], C.W, C.H);
    // Comparing std::array copies checks all four fields in one expectation, and the message names
    // the control and the client size.
    EXPECT_EQ((std::array{R.Left, R.Top, R.Width, R.Height}),
              (std::array{C.Expected.Left, C.Expected.Top, C.Expected.Width, C.Expected.Height}))
        << ToUtf8(Form1Controls[C.Control].Name) << " in " << C.W << "x" << C.H;
  }
}

namespace {

// A toolkit that records the entry sequence's steps.
class TRecordingToolkit : public IAppToolkit {
public:
  // Records each toolkit call in order. It hands out its own View as the main view and remembers
  // the form passed to BindMainForm.
  std::vector<std::string> Steps;
  TTestView View;
  TForm1* Bound = nullptr;
  // The first library start-up row's Counter, read during Run and during Destroy.
  int32_t StartedDuringRun = 0, StartedAtDestroy = 0;

  void Initialize() override { Steps.push_back("initialize"); }
  void SetMainFormOnTaskBar(bool Value) override { Steps.push_back(Value ? "taskbar" : "no taskbar"); }
  IForm1View& CreateMainView() override {
    Steps.push_back("create view");
    return View;
  }
  void BindMainForm(TForm1& Form) override {
    Bound = &Form;
    Steps.push_back("bind");
  }
  int Run() override {
    // "run (created)" is recorded only if the device-info button was already hidden, which shows
    // FormCreate ran before Run. Checking count first avoids inserting an entry.
    Steps.push_back(View.Visible.count(btnDeviceInfo) && !View.Visible[btnDeviceInfo] ? "run (created)" : "run");
    // During Run the global Form1 must be the form that was bound.
    EXPECT_EQ(Form1, Bound);
    StartedDuringRun = LibraryStartupRows()[0].Counter;
    // RunEntrySequence must pass this 7 back as its own result.
    return 7;
  }
  void Destroy() override {
    Steps.push_back("destroy");
    StartedAtDestroy = LibraryStartupRows()[0].Counter;
  }
};

}  // namespace

// The counter is one above its starting value during Run and back to it at Destroy, so the modules
// were stopped before the window was destroyed. Form1 is null once the sequence ends.
TEST(EntrySequence, StepsInOrderModulesStopBeforeTheWindowGoes) {
  TRecordingToolkit T;
  const int32_t Before = LibraryStartupRows()[0].Counter;
  EXPECT_EQ(RunEntrySequence(T), 7);
  EXPECT_EQ(T.Steps, (std::vector<std::string>{"initialize", "taskbar", "create view", "bind", "run (created)", "destroy"}));
  EXPECT_EQ(T.StartedDuringRun, Before + 1);
  EXPECT_EQ(T.StartedAtDestroy, Before);
  EXPECT_EQ(Form1, nullptr);
}
