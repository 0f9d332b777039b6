#pragma once
// The toolkit's cursor for one of the program's cursor identifiers; for the
// platform layer's own files.
#include <Qt>

#include "platform/winconst.h"

inline Qt::CursorShape CursorShape(int cursor) {
  switch (cursor) {
    case crHandPoint: return Qt::PointingHandCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crAppStart: return Qt::BusyCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
  }
}
