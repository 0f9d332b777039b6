#pragma once
// A user at the keyboard and the mouse, for the controls' cases: one driver
// per backend (linux/user.cpp over the toolkit's widgets, win32/user.cpp
// over the system's windows). Points are in a control's client area, where
// a list's ItemRect is; keys are the virtual-key codes the program's key
// events carry.
#include <functional>

#include "platform/types.h"

class TComboBox;
class TControl;
class TForm;
class TScrollBar;

namespace user {

constexpr int VkTab = 0x09, VkReturn = 0x0D, VkEscape = 0x1B, VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23,
              VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28;

// Whether this backend's forms can be shown and driven here (Wine needs a
// display).
bool CanShowWindows();
// Whether Up and Page Up move a horizontal scroll bar towards its minimum,
// as the system's own bars do (the toolkit's move it towards the maximum).
bool UpMovesTowardsTheMinimum();

// Shows the form and makes it the active window.
void Show(TForm* form);
// Runs what is pending through the backend's own loop.
void Pump();
// Pumps until done() holds or about two seconds have passed.
bool PumpUntil(const std::function<bool()>& done);
// Runs call from the next message loop that waits, such as a modal form's.
void RunFromLoop(std::function<void()> call);

void Focus(TControl* control);
bool HasFocus(const TControl* control);
// Whether Tab may land on the control.
bool TakesTabFocus(const TControl* control);
// A left click at the point, or at the control's centre.
void ClickAt(TControl* control, int x, int y);
void Click(TControl* control);
// A key pressed and released where the focus is, Shift held or not.
void Key(int vk, bool shift = false);
// A drag of the bar's thumb from its place by dx pixels.
void DragThumb(TScrollBar* bar, int dx);

// Paints the control now, as the screen shows it.
void PaintNow(TControl* control);
// The colour shown at the control's client point, the form behind it where
// the control lets it through.
TColor PixelAt(TControl* control, int x, int y);
// The background of a selected item.
TColor SelectionColour(const TControl* list);

// The drop-down list's opened list.
void OpenDropDown(TComboBox* box);
bool DropDownOpen(TComboBox* box);
// A click at the point of the opened list (its client area).
void ClickDroppedAt(TComboBox* box, int x, int y);
void PaintDropped(TComboBox* box);

}  // namespace user
