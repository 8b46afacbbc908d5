// The main of the application's tests: the library and the application's own modules start
// before the first test and stop after the last, as in the entry sequence.
#include "AppStartup.h"
#include "Startup.h"

#include <gtest/gtest.h>

namespace {

class AppEnvironment : public ::testing::Environment {
public:
  void SetUp() override { StartLibrary(AppStartupRows()); }
  void TearDown() override { StopLibrary(AppStartupRows()); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new AppEnvironment);
  return RUN_ALL_TESTS();
}
