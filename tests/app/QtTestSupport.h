// A Qt application on the offscreen platform for the tests of the Qt views.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

// A test suite whose tests need a QApplication: one is made (offscreen, no display needed) for
// the suite unless one exists, and removed after it.
class QtOffscreenSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char Name[] = "AppTests";
    static char* argv[] = {Name, nullptr};
    if (!QApplication::instance()) App = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete App;
    App = nullptr;
  }

private:
  static inline QApplication* App = nullptr;
};
