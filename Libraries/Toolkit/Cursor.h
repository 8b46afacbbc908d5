// The screen cursor of the GUI toolkit: the shape the whole application shows, set while a long
// operation runs. The library sets it here; the application installs a hook that hands each new
// shape to its toolkit. Without a hook the setting is only recorded, so headless runs and tests
// can see what a long operation did with it.
#pragma once

#include <cstdint>
#include <functional>

// Cursor shapes in the toolkit's numbering.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;

// Receives every new screen cursor.
using TScreenCursorHook = std::function<void(TCursor aCursor)>;

// The screen cursor now (crDefault until something sets it).
TCursor ScreenCursor();
// Sets the screen cursor and hands it to the hook, if one is installed. A hook that throws leaves
// the recorded cursor set and the error with the caller.
void SetScreenCursor(TCursor aCursor);
// Installs Hook (an empty one: none) and returns the one it replaces.
TScreenCursorHook SetScreenCursorHook(TScreenCursorHook Hook);

// Shows aCursor (the hourglass by default) for the life of a scope and puts the previous cursor
// back when the scope ends, also when it ends by an exception.
class TScreenCursorScope {
public:
  explicit TScreenCursorScope(TCursor aCursor = crHourGlass) : FPrevious(ScreenCursor()) {
    try {
      SetScreenCursor(aCursor);
    } catch (...) {
      Restore();
      throw;
    }
  }
  TScreenCursorScope(const TScreenCursorScope&) = delete;
  TScreenCursorScope& operator=(const TScreenCursorScope&) = delete;
  ~TScreenCursorScope() { Restore(); }

private:
  void Restore() noexcept {
    try {
      SetScreenCursor(FPrevious);
    } catch (...) {
      // The hook's trouble must not replace the error that may be unwinding this scope; the
      // cursor itself is recorded as restored.
    }
  }

  TCursor FPrevious;
};
