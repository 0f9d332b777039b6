// The screen's cursor as Qt's override cursor.
#include "platform/screencursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/linux/cursorshape.h"

namespace {
int current = crDefault;
}

void SetScreenCursor(int cursor) {
  if (!qApp) return;
  // One override at most, so that crDefault always clears it.
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  current = crDefault;
  if (cursor == crDefault) return;
  QGuiApplication::setOverrideCursor(QCursor(CursorShape(cursor)));
  current = cursor;
}

int ScreenCursor() { return current; }
