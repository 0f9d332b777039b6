#pragma once
// The system cursor of one of the program's cursor ids (crHandPoint, ...).
#include "platform/win32/system/nativewindow.h"

namespace win32 {
CursorKind CursorKindOf(int cursor);
}
