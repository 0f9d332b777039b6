#pragma once
// The user on the system's own windows, under user.cpp: messages sent and
// posted to them as the system sends them, the message loop as the backend
// runs it (its loop filters first), colours read back from the screen.
// Plain types, so that the tests can include the platform headers beside
// it.
#include <cstdint>
#include <string>

namespace driver {

using Window = void*;

constexpr int VkTab = 0x09, VkReturn = 0x0D, VkEscape = 0x1B, VkSpace = 0x20, VkPrior = 0x21, VkNext = 0x22,
              VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28;

// Whether windows can be shown: a display is there.
bool CanShowWindows();
void ShowTopLevel(Window window);
void Focus(Window control);
Window Focused();
// Runs the pending messages through the backend's own loop.
void Pump();
// A left click at the client point of the window.
void ClickAt(Window window, int x, int y);
// A key pressed and released on the window with the focus, with Shift
// held or not.
void Key(int vk, bool shift = false);
// A drag of a horizontal scroll bar's thumb from its place by dx pixels.
void DragThumb(Window bar, int dx);
// Paints the window and its children now.
void PaintNow(Window window);
// The colour (RGB value, red low) on screen at the window's client point.
std::uint32_t PixelAt(Window window, int x, int y);
// The opened list of a drop-down list, or null.
Window DroppedList(Window combo);
void OpenDropDown(Window combo);
bool HasStyle(Window window, std::uint32_t style);
constexpr std::uint32_t TabStop = 0x00010000L;
// The id of the window's default push button as the dialog handling asks
// for it, or 0.
int DefaultId(Window window);

// Runs the call from the next message loop that waits, such as a modal
// window's.
void RunFromLoop(void (*call)(void*), void* data);
// Takes back a call RunFromLoop has not run yet.
void CancelRunFromLoop();

// Waits on a thread of its own for the system's message box with this
// caption, notes its buttons and presses the one with the id.
class BoxAnswer {
 public:
  BoxAnswer(const char* caption, int button);
  ~BoxAnswer();
  BoxAnswer(const BoxAnswer&) = delete;
  BoxAnswer& operator=(const BoxAnswer&) = delete;
  // Waits for the answer's thread; then the fields hold.
  void Wait();
  bool Found = false;
  std::string Text;
  bool HasYes = false, HasNo = false, HasCancel = false, HasOk = false;

 private:
  void* thread_;
};

}  // namespace driver
