/*
 * Tests a table of module rows, each holding a name, a start function, a stop function and a
 * counter. StartModules runs the starts in row order and StopModules runs the stops in reverse,
 * and the counter makes nested calls do nothing until the outermost stop. Trace records each call
 * as '+' or '-' followed by the row's letter.
 */
#include "Runtime/ModuleStartup.h"
#include "Runtime/SysExcept.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared by every row function; each test clears it first.
std::string Trace;

template <char Name>
void Start() { Trace += '+'; Trace += Name; }
template <char Name>
void Stop() { Trace += '-'; Trace += Name; }
void StartFails() { throw EInvalidOperation(u"no"); }
void StopFails() { Trace += "-!"; throw EInvalidOperation(u"stop"); }

}  // namespace

TEST(ModuleStartup, StartsInOrderStopsInReverseAndRunsEachStepOnce) {
  // Row C has no start function, yet its stop still runs when the modules stop.
  TModuleStartupRow Rows[] = {{u"A", Start<'A'>, Stop<'A'>}, {u"B", Start<'B'>, Stop<'B'>}, {u"C", nullptr, Stop<'C'>}};
  Trace.clear();
  StartModules(Rows);
  StartModules(Rows);  // nested: nothing runs again
  EXPECT_EQ(Trace, "+A+B");
  StopModules(Rows);
  EXPECT_EQ(Trace, "+A+B");
  StopModules(Rows);
  EXPECT_EQ(Trace, "+A+B-C-B-A");
  StopModules(Rows);  // stopping what is stopped does nothing
  EXPECT_EQ(Trace, "+A+B-C-B-A");
  for (const auto& R : Rows) EXPECT_EQ(R.Counter, 0);
}

TEST(ModuleStartup, AFailedStartStopsWhatHadStarted) {
  TModuleStartupRow Rows[] = {{u"A", Start<'A'>, Stop<'A'>}, {u"B", Start<'B'>, Stop<'B'>}, {u"X", StartFails, Stop<'X'>},
                              {u"D", Start<'D'>, Stop<'D'>}};
  Trace.clear();
  EXPECT_THROW(StartModules(Rows), EInvalidOperation);
  // X throws, so X's stop and all of D never run; B and A are stopped in reverse and the exception
  // still comes out.
  EXPECT_EQ(Trace, "+A+B-B-A");
  for (const auto& R : Rows) EXPECT_EQ(R.Counter, 0);
}

TEST(ModuleStartup, AFailedStopStillStopsTheRest) {
  TModuleStartupRow Rows[] = {{u"A", Start<'A'>, Stop<'A'>}, {u"B", Start<'B'>, StopFails}, {u"C", Start<'C'>, Stop<'C'>}};
  Trace.clear();
  StartModules(Rows);
  EXPECT_THROW(StopModules(Rows), EInvalidOperation);
  // B's stop writes "-!" and throws, A is still stopped, and the exception is raised after that.
  EXPECT_EQ(Trace, "+A+B+C-C-!-A");
}
