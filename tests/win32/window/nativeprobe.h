#pragma once
// What the system says of a form's window, for the tests that cannot see
// it in a screenshot. Plain types: the tests include the platform headers.
#include <functional>

namespace probe {

struct Box {
  int Left, Top, Right, Bottom;
};

bool Exists(void* window);
bool Visible(void* window);
bool Enabled(void* window);
bool TopMost(void* window);
bool Iconic(void* window);
void* Owner(void* window);
// The window's outer rectangle on the screen, and its client size.
Box Outer(void* window);
Box Client(void* window);
// The window's region in client coordinates: false when it has none.
bool RegionBox(void* window, Box& box);
bool RegionContains(void* window, int x, int y);
// The top-level window that takes a click at the screen's point.
void* WindowAt(int x, int y);
// WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX.
struct Frame {
  bool Caption, SystemMenu, Sizeable, MinimizeBox, MaximizeBox;
};
Frame FrameOf(void* window);
// The cursor a window sets over its client area (WM_SETCURSOR), as a cursor
// id of the system's IDC_* (32512 the arrow, 32649 the hand, ...); 0 for
// another.
int CursorOver(void* window);
// Posts a key press (WM_KEYDOWN of a virtual key) to the window.
void PostKeyDown(void* window, int virtualKey);
// Sends the window a left button press at the client point; the window
// that has the mouse captured; gives the capture to window.
void PressLeft(void* window, int x, int y);
void* CaptureWindow();
void TakeCapture(void* window);
// Runs what once, from the message loop, after ms milliseconds.
void After(unsigned ms, std::function<void()> what);

}  // namespace probe
