// The utility's entry point: the entry sequence with this build's toolkit. Without a display
// (a Linux session over ssh, a service) it prints what the window would show instead.
#include "EntrySequence.h"
#include "Main.h"
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "Startup.h"
#include "Views.h"
#include "WinLib/WinFileManage.h"

#include <cstdio>
#include <string>

namespace {

int RunWithoutDisplay(const std::string& Reason) {
  StartLibrary();
  String Body = ComposeMailBody(WinFileManager->CurrentUserName(), WinFileManager->GetHDDSerialNumber01(u'C', true));
  StopLibrary();
  for (char16_t& c : Body)
    if (c == u'\r') c = u'\n';
  std::printf("%s\n", ToUtf8(Body).c_str());
  std::fprintf(stderr, "Quendrick: %s; the user name and identifier are printed instead.\n", Reason.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string Reason;
    if (!DisplayAvailable(Reason)) return RunWithoutDisplay(Reason);
    std::unique_ptr<IAppToolkit> Toolkit = CreateAppToolkit(argc, argv);
    return RunEntrySequence(*Toolkit);
  } catch (const Exception& E) {
    std::fprintf(stderr, "Quendrick: %s: %s\n", ToUtf8(E.ClassName()).c_str(), E.what());
    return 1;
  }
}
