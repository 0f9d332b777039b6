#pragma once
// Colours and fonts between the program's types and the toolkit's; for the
// platform layer's own files.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <algorithm>

#include "platform/canvas.h"
#include "platform/types.h"

inline QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

inline QFont ToQFont(const TFont& font) {
  QFont f(QString::fromStdString(font.Name));
  f.setPointSize(font.Size > 0 ? font.Size : 8);
  f.setBold(font.Bold);
  f.setUnderline(font.Underline);
  return f;
}

// The font's colour is not the toolkit font's; the caller gives it.
inline TFont FromQFont(const QFont& f, TColor colour) {
  TFont font;
  font.Name = f.family().toStdString();
  font.Size = f.pointSize() > 0 ? f.pointSize() : std::max(1, f.pixelSize() * 72 / 96);
  font.Bold = f.bold();
  font.Underline = f.underline();
  font.Color = colour;
  return font;
}

// The colour of every text the widget and its children draw, greyed text
// of disabled controls aside.
inline void SetTextColour(QWidget* widget, TColor colour) {
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(group, role, ToQColor(colour));
  widget->setPalette(palette);
}
