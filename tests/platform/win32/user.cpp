// The user on the system's windows (nativeuser.cpp), reached through the
// controls' and forms' own windows.
#include "tests/platform/user.h"

#include <utility>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativecontrols.h"
#include "tests/platform/win32/nativeuser.h"

namespace user {

namespace {
driver::Window W(const TControl* control) { return win32::NativeWindowOf(control); }

// The driver takes a plain function pointer, so the callable waits here until RunLoopCall picks it
// up.
std::function<void()> loopCall;

void RunLoopCall(void*) {
  // Moved out before it runs, so that a call which schedules another does not have its successor
  // wiped.
  auto call = std::move(loopCall);
  loopCall = nullptr;
  if (call) call();
}
}  // namespace

bool CanShowWindows() { return driver::CanShowWindows(); }

bool UpMovesTowardsTheMinimum() { return true; }

void Show(TForm* form) {
  form->Show();
  driver::ShowTopLevel(win32::NativeWindowOf(form));
}

void Pump() { driver::Pump(); }

bool PumpUntil(const std::function<bool()>& done) {
  // A pump sleeps three times for 5 ms, so 130 rounds come to about 1950 ms.
  for (int i = 0; i < 130; ++i) {
    if (done()) return true;
    driver::Pump();
  }
  // Catches a condition that the last pump made true.
  return done();
}

void RunFromLoop(std::function<void()> call) {
  loopCall = std::move(call);
  driver::RunFromLoop(RunLoopCall, nullptr);
}

void Focus(TControl* control) { driver::Focus(W(control)); }

bool HasFocus(const TControl* control) { return driver::Focused() == W(control); }

// Reads the window's tab stop style, the mark the dialog handling goes by when Tab is pressed.
bool TakesTabFocus(const TControl* control) { return driver::HasStyle(W(control), driver::TabStop); }

void ClickAt(TControl* control, int x, int y) { driver::ClickAt(W(control), x, y); }

void Click(TControl* control) { ClickAt(control, control->Width() / 2, control->Height() / 2); }

void Key(int vk, bool shift) { driver::Key(vk, shift); }

void DragThumb(TScrollBar* bar, int dx) { driver::DragThumb(W(bar), dx); }

void PaintNow(TControl* control) { driver::PaintNow(W(control)); }

TColor PixelAt(TControl* control, int x, int y) { return driver::PixelAt(W(control), x, y); }

// The list is not consulted; the colour comes from the system side.
TColor SelectionColour(const TControl*) { return win32::SelectionColour(); }

void OpenDropDown(TComboBox* box) { driver::OpenDropDown(W(box)); }

bool DropDownOpen(TComboBox* box) { return driver::DroppedList(W(box)) != nullptr; }

void ClickDroppedAt(TComboBox* box, int x, int y) {
  // With the list closed the click is dropped silently, so a test opens it first.
  if (driver::Window list = driver::DroppedList(W(box))) driver::ClickAt(list, x, y);
}

void PaintDropped(TComboBox* box) {
  // Like the click, this does nothing while the list is closed.
  if (driver::Window list = driver::DroppedList(W(box))) driver::PaintNow(list);
}

}  // namespace user
