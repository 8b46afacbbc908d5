/*
 * Checks the ordered table of library startup rows and the counting done by StartLibrary and
 * StopLibrary. Each row holds a module name, start and stop steps and a Counter; nested starts
 * raise the counters and matching stops bring them back to zero. Application rows passed in run
 * after the library rows on start and before them on stop. When an application row throws, the
 * rows already started, library included, are stopped again.
 */
#include "Runtime/SysExcept.h"
#include "Runtime/SysString.h"
#include "Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Startup, TheRowsRunInTheModulesOrder) {
  // A module may use every module above it from its start step; MscUtility comes last.
  std::vector<std::string> Names;
  // Module is a UTF-16 String; it is converted so the list compares with plain std::string names.
  for (const auto& Row : LibraryStartupRows()) Names.push_back(ToUtf8(Row.Module));
  const std::vector<std::string> Expected{
      "M2dGVariable",
      "WinFileManage",
      "RastTypeDefine",
      "MsgVocabulary",
      "M2dQuadTreeManage",
      "UtyDataManage",
      "RastGVariable",
      "StringManage",
      "RastFilt",
      "M2dStepRepeat",
      "M2dUnitSwitch",
      "RastViewControl",
      "RastPaint",
      "M2dVectorFit",
      "M2dPolygonManage",
      "M2dEdit",
      "M2dShapeDecode",
      "RastShapePaint",
      "RastBitmapPaint",
      "RastTransform",
      "RastSFX",
      "RastCanvasPaint",
      "RastProcess",
      "RastManage",
      "RastQuery",
      "CrsFileBrowse",
      "CrsFileManage",
      "M2dManage",
      "M2dQuery",
      "MscUtility",
  };
  EXPECT_EQ(Names, Expected);
}

TEST(Startup, TheLibraryStartsAndStopsCleanlyAndTwice) {
  StartLibrary();
  StartLibrary();
  // StartLibrary counts nested calls, so two calls leave each row's Counter at 2.
  for (const auto& Row : LibraryStartupRows()) EXPECT_EQ(Row.Counter, 2) << ToUtf8(Row.Module);
  StopLibrary();
  StopLibrary();
  // Each stop undoes one start, so after two stops every counter is back to 0.
  for (const auto& Row : LibraryStartupRows()) EXPECT_EQ(Row.Counter, 0) << ToUtf8(Row.Module);
}

namespace {

// Whether every library row was running when an application row's step ran.
bool LibraryRunningAtAppStart = false;
bool LibraryRunningAtAppStop = false;
int AppStarts = 0, AppStops = 0;

// True only when no library row has a Counter of 0.
bool LibraryRunning() {
  for (const auto& Row : LibraryStartupRows())
    if (Row.Counter == 0) return false;
  return true;
}
// Records whether the whole library was up at the moment this application row started.
void AppStart() { ++AppStarts; LibraryRunningAtAppStart = LibraryRunning(); }
void AppStop() { ++AppStops; LibraryRunningAtAppStop = LibraryRunning(); }
// A start step that throws, used to test how StartLibrary unwinds after a failure.
void AppStartFails() { throw EInvalidOperation(u"app row"); }

}  // namespace

TEST(Startup, ApplicationRowsStartAfterTheLibraryAndStopBeforeIt) {
  // The same rows go to StartLibrary and StopLibrary, so the stop matches the start.
  TModuleStartupRow AppRows[] = {{u"App", AppStart, AppStop}};
  // The counters are file-level globals, so each test that reads them resets them first.
  AppStarts = AppStops = 0;
  StartLibrary(AppRows);
  EXPECT_EQ(AppStarts, 1);
  EXPECT_TRUE(LibraryRunningAtAppStart);
  StopLibrary(AppRows);
  EXPECT_EQ(AppStops, 1);
  // The application's stop step still saw the library running, so application rows are stopped
  // first.
  EXPECT_TRUE(LibraryRunningAtAppStop);
  for (const auto& Row : LibraryStartupRows()) EXPECT_EQ(Row.Counter, 0) << ToUtf8(Row.Module);
  EXPECT_EQ(AppRows[0].Counter, 0);
}

TEST(Startup, AFailingApplicationRowLeavesTheLibraryStopped) {
  // 'Bad' throws after 'App' has started, and its stop step is nullptr.
  TModuleStartupRow AppRows[] = {{u"App", AppStart, AppStop}, {u"Bad", AppStartFails, nullptr}};
  AppStarts = AppStops = 0;
  EXPECT_THROW(StartLibrary(AppRows), EInvalidOperation);
  EXPECT_EQ(AppStarts, 1);
  EXPECT_EQ(AppStops, 1);  // the row that had started was stopped again
  // The failure also unwinds the library rows, leaving every counter at 0.
  for (const auto& Row : LibraryStartupRows()) EXPECT_EQ(Row.Counter, 0) << ToUtf8(Row.Module);
}
