// The screen's cursor through the system's SetCursor.
#include "platform/screencursor.h"

#include "platform/win32/cursors.h"
#include "platform/winconst.h"

namespace {
int screenCursor = crDefault;
}

win32::CursorKind win32::CursorKindOf(int cursor) {
  switch (cursor) {
    case crHandPoint: return CursorKind::Hand;
    case crDrag: return CursorKind::Move;
    case crAppStart: return CursorKind::AppStarting;
    case crNoDrop: return CursorKind::No;
    default: return CursorKind::Arrow;
  }
}

// The forms' windows show it over their own cursors (form.cpp), at once,
// without waiting for the mouse to move.
void SetScreenCursor(int cursor) {
  screenCursor = cursor;
  win32::RefreshCursor();
}

int ScreenCursor() { return screenCursor; }
