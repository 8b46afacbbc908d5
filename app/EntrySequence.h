// The utility's entry sequence, shared by both builds: start every module, bring up the GUI
// toolkit and the main window, run the message loop, then stop the modules in reverse order
// before the window and the application object go.
#pragma once

#include "Main.h"

// The toolkit side of the sequence (Qt on Linux, Win32 on Windows, scripted in the tests).
class IAppToolkit {
public:
  virtual ~IAppToolkit() = default;
  virtual void Initialize() = 0;                        // the application object
  virtual void SetMainFormOnTaskBar(bool Value) = 0;    // the main window owns the task-bar entry
  virtual IForm1View& CreateMainView() = 0;             // the window, not yet shown
  virtual void BindMainForm(TForm1& Form) = 0;          // clicks and the show event go to Form
  virtual int Run() = 0;                                // shows the window; returns when it closes
  virtual void Destroy() = 0;                           // the application object and its window
};

// Runs the whole sequence; returns the process exit code.
int RunEntrySequence(IAppToolkit& Toolkit);

// True when the environment asks for the hidden "Device Info" button (QUENDRICK_DEVICE_INFO=1).
bool DeviceInfoRequested();
