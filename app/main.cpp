// The entry sequence of the utility: start every module in order, run the application,
// and stop the modules in reverse order on the way out.
#include "AppStartup.h"
#include "Runtime/SysExcept.h"
#include "Startup.h"
#include "Views.h"

#include <cstdio>

int main(int argc, char** argv) {
  try {
    StartLibrary(AppStartupRows());
  } catch (const Exception& E) {
    std::fprintf(stderr, "Quendrick: start-up failed: %s\n", E.what());
    return 1;
  }
  InitViewToolkit(argc, argv);
  // The main window and its message loop join here.
  std::fprintf(stderr, "Quendrick: the library started; the main window is not built yet.\n");
  int rc = 0;
  try {
    StopLibrary(AppStartupRows());
  } catch (const Exception& E) {
    std::fprintf(stderr, "Quendrick: shut-down failed: %s\n", E.what());
    rc = 1;
  }
  DoneViewToolkit();
  return rc;
}
