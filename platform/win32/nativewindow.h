#pragma once
// The system windows of the backend's forms and of the application window,
// and the message loops, behind plain types: form.cpp and application.cpp
// speak to them from beside the platform headers.
#include <cstdint>
#include <string>

#include "platform/win32/native.h"

namespace win32 {

// What a native window tells its owner. Each answer returns true when it
// has handled the message.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  // The window's own procedure, after the message filters and before the
  // system's default handling; result is what the procedure returns.
  virtual bool OnWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                               std::intptr_t& result) = 0;
};

enum class WindowKind {
  Popup,        // borderless (WS_POPUP)
  Framed,       // a dialog frame: caption, window menu and close box, fixed size
  Application,  // the hidden application window that owns the taskbar button
};

struct WindowOptions {
  WindowKind Kind = WindowKind::Popup;
  bool TopMost = false;
  NativeWindow Owner = nullptr;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Caption;
};

// A new hidden window; null when the system makes none (no display).
NativeWindow CreateNativeWindow(const WindowOptions& options, WindowClient* client);
void DestroyNativeWindow(NativeWindow window);
enum class Showing { Hide, Show, ShowNoActivate, Minimize, Restore };
void ShowNativeWindow(NativeWindow window, Showing how);
// The window's outer rectangle on the screen.
void MoveNativeWindow(NativeWindow window, int left, int top, int width, int height);
void SetNativeCaption(NativeWindow window, const std::string& caption);

// --- Message loops. Each runs the loop filters before translating and
// dispatching a message.
// Waits for the next message and dispatches it; false on WM_QUIT, which is
// posted again so that an outer loop ends too.
bool WaitAndDispatch();
// Dispatches the pending messages; false when a WM_QUIT was among them
// (posted again).
bool DispatchPending();
// Wakes a loop waiting in WaitAndDispatch with WM_QUIT.
void PostQuit();

}  // namespace win32
