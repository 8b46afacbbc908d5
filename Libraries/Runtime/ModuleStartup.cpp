/*
 * Walks the table forward to start and backward to stop; each row's counter lets only the first
 * start and the last stop run its step, and a failed start undoes the rows before it.
 */
#include "Runtime/ModuleStartup.h"

#include <exception>

namespace {

void StopRow(TModuleStartupRow& Row) {
  if (Row.Counter == 0) return;
  if (--Row.Counter == 0 && Row.Stop) Row.Stop();
}

}  // namespace

void StartModules(std::span<TModuleStartupRow> Rows) {
  for (size_t i = 0; i < Rows.size(); ++i) {
    TModuleStartupRow& Row = Rows[i];
    // Post-increment: a row already counted gains one more reference and skips its step.
    if (Row.Counter++ > 0) continue;
    try {
      if (Row.Start) Row.Start();
    } catch (...) {
      Row.Counter = 0;
      try {
        StopModules(Rows.first(i));
      } catch (...) {
        // The start-up error is the one worth reporting.
      }
      throw;
    }
  }
}

void StopModules(std::span<TModuleStartupRow> Rows) {
  std::exception_ptr First;
  for (size_t i = Rows.size(); i-- > 0;) {
    try {
      StopRow(Rows[i]);
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  }
  if (First) std::rethrow_exception(First);
}
