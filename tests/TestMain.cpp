// The main of every test program that needs the library running: the modules start before the
// first test and stop after the last, as in the application's entry sequence.
#include "Startup.h"

#include <gtest/gtest.h>

namespace {

class LibraryEnvironment : public ::testing::Environment {
public:
  void SetUp() override { StartLibrary(); }
  void TearDown() override { StopLibrary(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
  return RUN_ALL_TESTS();
}
