// Tests that show windows on a real window system first make sure there is one: without a
// display (Wine without X, no xvfb-run) they are skipped with the reason, never left waiting.
#pragma once

#include "Views.h"

#include <gtest/gtest.h>

#include <string>

#define QK_SKIP_WITHOUT_DISPLAY()                                   \
  do {                                                              \
    std::string DisplayReason_;                                     \
    if (!DisplayAvailable(0, nullptr, DisplayReason_))              \
      GTEST_SKIP() << DisplayReason_;                               \
  } while (0)
