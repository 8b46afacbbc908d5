#include "Toolkit/Cursor.h"

#include <utility>

namespace {
// The GUI thread's state; the library's long operations run there only.
TCursor CurrentCursor = crDefault;
TScreenCursorHook CursorHook;
}  // namespace

TCursor ScreenCursor() { return CurrentCursor; }

void SetScreenCursor(TCursor aCursor) {
  CurrentCursor = aCursor;
  if (CursorHook) CursorHook(aCursor);
}

TScreenCursorHook SetScreenCursorHook(TScreenCursorHook Hook) { return std::exchange(CursorHook, std::move(Hook)); }
