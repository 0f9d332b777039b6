#pragma once
// The system windows of the backend's forms and of the application window,
// and the message loops, behind plain types: form.cpp and application.cpp
// speak to them from beside the platform headers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/native.h"
#include "platform/win32/system/gdi.h"

namespace win32 {

using NativeDc = void*;  // the system's HDC

enum class MouseAction { Down, Up, Move };
enum class MouseButton { Left, Right, Middle };
// Shift 1, Alt 2, Control 4, as the program's shift states.
using Shift = unsigned;

// Coordinates here are the program's units (devicepixels.h): the
// conversion to the screen's pixels is made inside.

// What a native window tells its owner. Every answer has a default that
// leaves the message to the system.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  // Every message, after the message filters and before the answers below;
  // true when handled, with result what the window procedure returns.
  virtual bool OnWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                               std::intptr_t& result) {
    return false;
  }
  // x and y in client coordinates; button is the one pressed or released.
  virtual void OnMouse(MouseAction action, MouseButton button, Shift shift, int x, int y) {}
  // The mouse capture went to another window (a menu, a dialog, a switch
  // to another program): no release will come for the buttons down.
  virtual void OnCaptureLost() {}
  // Inside WM_PAINT, with the area being repainted (right, bottom exclusive).
  virtual void OnPaint(NativeDc dc, int left, int top, int right, int bottom) {}
  // The mouse is over the client area: true when a cursor was set.
  virtual bool OnSetCursor() { return false; }
  // WM_CLOSE: the system's own handling would destroy the window.
  virtual void OnCloseRequest() {}
  virtual void OnActivated() {}
  // A right click's context menu (WM_CONTEXTMENU); true when shown.
  virtual bool OnContextMenu() { return false; }
  // WM_KEYDOWN with the program's key code (0 for keys it has no code for).
  virtual void OnKeyDown(int key, Shift shift) {}
  // The window was moved or sized by the system (a drag by its caption):
  // its outer left and top and its client size.
  virtual void OnMoved(int left, int top, int clientWidth, int clientHeight) {}
  // WM_SYSCOMMAND (its low four bits cleared); true when handled.
  virtual bool OnSysCommand(unsigned command, std::intptr_t lParam) { return false; }
  // The desktop's composition was turned on or off (Vista and 7).
  virtual void OnCompositionChanged() {}
};

enum class WindowKind {
  Popup,        // borderless (WS_POPUP)
  Framed,       // a dialog frame: caption, window menu and close box, fixed size
  Sizeable,     // a plain framed window
  Application,  // the hidden application window that owns the taskbar button
};

struct WindowOptions {
  WindowKind Kind = WindowKind::Popup;
  bool TopMost = false;
  NativeWindow Owner = nullptr;
  // The outer left and top and the client size.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Caption;
  // Composed by the system from pixels with alpha: the region is then the
  // picture's shape, transparent outside and soft at its edge, one pixel
  // wide. Only where SystemComposes.
  bool Layered = false;
};

// Whether the system composes the windows on the screen: always on
// Windows 8 and later, on Vista and 7 while the desktop's composition is
// on, never before.
bool SystemComposes();
// For tests: SystemComposes answers composes from now on.
void AssumeComposition(bool composes);
bool NativeWindowLayered(NativeWindow window);
// For tests: the pixels last given to the system for a layered window,
// premultiplied, 0xAARRGGBB, rows top down; false for another window.
bool LayeredPixels(NativeWindow window, std::vector<std::uint32_t>& pixels, int& width, int& height);

// A new hidden window; null when the system makes none (no display).
NativeWindow CreateNativeWindow(const WindowOptions& options, WindowClient* client);
void DestroyNativeWindow(NativeWindow window);
// Gives the child windows (controls) of one window to another.
void MoveChildWindows(NativeWindow from, NativeWindow to);
// The top-level window that window belongs to.
NativeWindow RootWindowOf(NativeWindow window);

enum class Showing { Hide, Show, ShowNoActivate, Minimize, Restore };
void ShowNativeWindow(NativeWindow window, Showing how);
bool NativeWindowVisible(NativeWindow window);
bool NativeWindowIconic(NativeWindow window);
// Outer left and top, client size: the frame is added around the client.
void MoveNativeWindow(NativeWindow window, int left, int top, int clientWidth, int clientHeight);
void SetNativeCaption(NativeWindow window, const std::string& caption);
// Raised to the top and made the active window.
void ActivateNativeWindow(NativeWindow window);
void EnableNativeWindow(NativeWindow window, bool enable);
bool NativeWindowEnabled(NativeWindow window);

// The window region: the ellipse inscribed in the box (right and bottom
// exclusive), or the box; none removes it. The window owns it. A layered
// window's shape is its picture's alpha; its region, a pixel wider all
// round, only keeps the clicks outside from it.
enum class RegionShape { None, Ellipse, Box };
void SetNativeRegion(NativeWindow window, RegionShape shape, int left, int top, int right, int bottom, bool redraw);
// Whether the client point lies in the window's region; false when the
// window has no region (inside is then left alone).
bool NativeRegionContains(NativeWindow window, int x, int y, bool& inside);

// Painting. A null rectangle is the whole client area.
void InvalidateNative(NativeWindow window, const int* leftTopRightBottom);
void UpdateNative(NativeWindow window);
// Pictures go to the DC with DrawPixels (gdi.h).
void FillNative(NativeDc dc, int left, int top, int right, int bottom, std::uint32_t colour);

// The mouse: captured by a window while a button is down on it.
void CaptureMouse(NativeWindow window);
void ReleaseMouse();
enum class CursorKind { Arrow, Hand, Move, AppStarting, No };
void ShowCursorKind(CursorKind kind);
// Has the window under the mouse set its cursor again.
void RefreshCursor();

// --- Message loops. Each offers a key press to the key preview, then runs
// the loop filters, before translating and dispatching a message.
// The key preview: a WM_KEYDOWN for target with the program's key code;
// true when it is swallowed.
using KeyPreview = bool (*)(NativeWindow target, int key, Shift shift);
void SetKeyPreview(KeyPreview preview);
// Waits for the next message and dispatches it; false on WM_QUIT, which is
// posted again so that an outer loop ends too.
bool WaitAndDispatch();
// Dispatches the pending messages; false when a WM_QUIT was among them
// (posted again).
bool DispatchPending();
// Wakes a loop waiting in WaitAndDispatch with WM_QUIT.
void PostQuit();

}  // namespace win32
