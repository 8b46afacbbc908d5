/*
 * Runs the window path between StartLibrary and StopLibrary, and publishes the form as Form1 only
 * while the loop runs. On an exception, Form1 is cleared and the library stopped before the
 * exception is rethrown.
 */
#include "EntrySequence.h"

#include "Startup.h"

#include <cstdlib>
#include <cstring>
#include <memory>

bool DeviceInfoRequested() {
  const char* V = std::getenv("QUENDRICK_DEVICE_INFO");
  // Only the exact value 1 counts; an unset variable gives null and so false.
  return V && std::strcmp(V, "1") == 0;
}

int RunEntrySequence(IAppToolkit& Toolkit) {
  StartLibrary();
  int ExitCode = 0;
  try {
    Toolkit.Initialize();
    Toolkit.SetMainFormOnTaskBar(true);
    IForm1View& View = Toolkit.CreateMainView();
    auto Form = std::make_unique<TForm1>(View);
    Form1 = Form.get();
    Toolkit.BindMainForm(*Form);
    Form->FormCreate(Form.get());
    if (DeviceInfoRequested()) Form->RevealDeviceInfo();
    ExitCode = Toolkit.Run();
    StopLibrary();
    Form1 = nullptr;
    Form.reset();
    Toolkit.Destroy();
  } catch (...) {
    Form1 = nullptr;
    StopLibrary();
    throw;
  }
  return ExitCode;
}
