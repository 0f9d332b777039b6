#pragma once
// The Qt widget behind a form or a control, for the backend's own files and
// for tests and tools that drive the toolkit directly.
class QWidget;
class TControl;
class TForm;

QWidget* NativeWidgetOf(const TForm* form);
QWidget* NativeWidgetOf(const TControl* control);
