#pragma once
// The system's child controls for the backend's TControl classes: static
// pictures and texts, owner-drawn list boxes and drop-down lists, check
// boxes, push buttons and horizontal scroll bars, with their notifications
// turned into calls on a ControlSink. Plain types only, so that it can be
// included beside the platform headers; the Win32 calls live in
// nativecontrols.cpp. Main thread only. Places and sizes are the
// program's units (devicepixels.h); pictures are in the screen's pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/native.h"
#include "platform/win32/system/gdi.h"

class TControl;

namespace win32 {

// The system window of a control (controls.cpp).
NativeWindow NativeWindowOf(const TControl* control);

enum class ControlKind { Image, Label, ListBox, ComboBox, CheckBox, Button, ScrollBar };

struct Box {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// One item to draw, in the coordinates of the window that holds it.
struct ItemPaint {
  void* Dc;  // the system's HDC
  int Index;
  Box Item;
  bool Selected, Focused, Field;  // Field: the closed drop-down list's own field
};

// Scroll requests, as the system's SB_* codes.
enum class ScrollRequest { LineLeft, LineRight, PageLeft, PageRight, ThumbTrack, ThumbPosition, Left, Right, End };

// What the system tells a control; its TControl implements it. Every call
// comes from a window procedure on the main thread.
class ControlSink {
 public:
  virtual ~ControlSink() = default;
  // A button or check box was pressed (the check box has toggled already).
  virtual void Pressed() {}
  // The user changed the selection of a list, or chose an item of the
  // drop-down list.
  virtual void Chosen() {}
  virtual void Scrolled(ScrollRequest request, int thumb) {}
  virtual void DrawItem(const ItemPaint& paint) {}
  virtual int ItemHeight() const { return 16; }
  // Text colour, and the background colour behind the control; false for
  // the system's own.
  virtual bool Colours(std::uint32_t& text, std::uint32_t& background) const { return false; }
  // A picture drawn behind the control, when a transparent one lies over
  // an image: its pixels and its place in the parent.
  virtual bool Backdrop(void*& bitmap, int& left, int& top) const { return false; }
  // The cursor over the control: one of the system's IDC_* numbers, or 0.
  virtual int CursorId() const { return 0; }
  // The system destroyed the control with its parent.
  virtual void Destroyed() {}
};

// A child control of parent, visible, at (0, 0) with the kind's own size.
NativeWindow CreateControl(ControlKind kind, NativeWindow parent, ControlSink* sink);
// Destroys the control without telling its sink.
void DestroyControl(NativeWindow control);
ControlSink* SinkOf(NativeWindow control);
void SetControlParent(NativeWindow control, NativeWindow parent);
NativeWindow ParentOf(NativeWindow control);
// The children of parent that are our controls, top of the z-order first.
std::vector<NativeWindow> ControlsOf(NativeWindow parent);

Box BoundsOf(NativeWindow control);
void MoveControl(NativeWindow control, const Box& box);
void SetText(NativeWindow control, const std::string& text);  // UTF-8
std::string TextOf(NativeWindow control);
// The font is made once for each look and kept for the program's life.
void SetControlFont(NativeWindow control, const GdiFont& font);
// The size of one line of text in the font, as the controls draw it.
void MeasureText(const GdiFont& font, const std::string& text, int& width, int& height);
bool IsEnabled(NativeWindow control);
void Enable(NativeWindow control, bool enabled);
bool IsShown(NativeWindow control);
void Show(NativeWindow control, bool shown);
void Repaint(NativeWindow control);
// Sets the cursor of the control under the mouse at once.
void RefreshCursor(NativeWindow control);
void ShowAtBottom(NativeWindow control);  // below its siblings
// A label's "&" marks its key (shown underlined; the system's dialog
// handling then gives the focus to the control after it), or shows as is.
void SetMnemonic(NativeWindow label, bool marked);
// A single flat line instead of the sunken edge.
void SetFlatBorder(NativeWindow control, bool flat);
// Tab order: each control after the one before it, the first on top.
void ChainZOrder(const std::vector<NativeWindow>& controls);

// Lists (list box and drop-down list).
void SetItems(NativeWindow list, const std::vector<std::string>& items);
int Selection(NativeWindow list);
void Select(NativeWindow list, int index);
int TopItem(NativeWindow list);
void SetTopItem(NativeWindow list, int index);
Box ItemBox(NativeWindow list, int index);
void SetItemHeight(NativeWindow list, int height);
int DroppedWidth(NativeWindow combo);
void SetDroppedWidth(NativeWindow combo, int width);
bool DroppedDown(NativeWindow combo);
// The height of the closed drop-down list.
int FieldHeight(NativeWindow combo);

// Check boxes and buttons.
bool IsChecked(NativeWindow box);
void SetChecked(NativeWindow box, bool checked);
void SetDefaultStyle(NativeWindow button, bool isDefault);
int ControlId(NativeWindow control);

// Scroll bars.
struct ScrollState {
  int Min = 0, Max = 100, Position = 0, Track = 0;
};
ScrollState ScrollStateOf(NativeWindow bar);
void SetScrollRange(NativeWindow bar, int min, int max);
void SetScrollPosition(NativeWindow bar, int position);

// Pictures: a device-independent bitmap of the pixels (a copy), for
// painting and as the pattern behind transparent labels.
void* MakeBitmap(const Pixels& pixels);
void FreeBitmap(void* bitmap);
// Copies the box (x, y, width, height) of the pixels, pixel for pixel, to
// the point (left, top) of the DC in units.
void CopyToDc(void* dc, int left, int top, const Pixels& pixels, int x, int y, int width, int height);
void DrawFocusFrame(void* dc, const Box& box);
// The system's colours for selected items: text and background.
std::uint32_t SelectionTextColour();
std::uint32_t SelectionColour();

// The handling of our controls' notifications in their parent's window
// procedure; installed with AddMessageFilter.
bool ControlMessage(NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                    std::intptr_t& result);

// Keyboard use as in a dialog, for a key sent to one of our controls: Enter
// on a push button presses it, then the system's dialog handling of Tab,
// arrows, Enter and mnemonics. (The form's key preview comes before it, in
// the backend's loops.)
bool DialogKeys(NativeMessage message);
// The button id that Enter presses in root, or 0.
using DefaultButtonHook = int (*)(NativeWindow root);
void SetDefaultButtonHook(DefaultButtonHook hook);

// MessageBoxW owned by owner (null for none); the ID* of the button pressed.
int OwnedMessageBox(NativeWindow owner, const std::string& text, const std::string& caption, std::uint32_t flags);

}  // namespace win32
