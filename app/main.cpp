// The entry sequence of the utility: start every library module in order, run the application,
// and stop the modules in reverse order on the way out.
#include "Runtime/SysExcept.h"
#include "Startup.h"

#include <cstdio>

int main() {
  try {
    StartLibrary();
  } catch (const Exception& E) {
    std::fprintf(stderr, "Quendrick: start-up failed: %s\n", E.what());
    return 1;
  }
  // The main window and its message loop join here.
  std::fprintf(stderr, "Quendrick: the library started; the main window is not built yet.\n");
  try {
    StopLibrary();
  } catch (const Exception& E) {
    std::fprintf(stderr, "Quendrick: shut-down failed: %s\n", E.what());
    return 1;
  }
  return 0;
}
