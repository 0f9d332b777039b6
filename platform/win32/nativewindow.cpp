/*
 * Creates the system's windows behind plain handles and runs the message loops. A message taken
 * from the queue passes the loop filters first; DispatchMessageA then brings it to FormProc, which
 * tries the message filters, the window's WindowClient and the system's default handling, in that
 * order. The client pointer lives in the window's user data from creation until
 * DestroyNativeWindow clears it, so the client has to stay alive that long.
 */
#include "platform/win32/nativewindow.h"

#include <windows.h>

namespace win32 {

namespace {

constexpr const char* FormClass = "TocsalForm";

LRESULT CALLBACK FormProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::intptr_t result = 0;
  // The filters see even the messages that come before the client is stored. A filter that handles
  // a message without setting result answers 0.
  if (RunMessageFilters(wnd, message, wParam, lParam, result)) return result;
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    ::SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null before WM_NCCREATE has stored the client (WM_GETMINMAXINFO can come earlier) and again
  // once DestroyNativeWindow has cleared it; such messages get the default handling.
  auto* client = reinterpret_cast<WindowClient*>(::GetWindowLongPtrA(wnd, GWLP_USERDATA));
  if (client && client->OnWindowMessage(message, wParam, lParam, result)) return result;
  return ::DefWindowProcA(wnd, message, wParam, lParam);
}

const char* RegisteredClass() {
  // The initialiser runs on the first call only, so the class is registered once, before the first
  // CreateWindowExA that names it.
  static const char* const name = [] {
    WNDCLASSA cls = {};
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = FormProc;
    cls.hInstance = ::GetModuleHandleA(nullptr);
    cls.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    cls.hIcon = ::LoadIconA(cls.hInstance, MAKEINTRESOURCEA(1));
    if (!cls.hIcon) cls.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    cls.lpszClassName = FormClass;
    ::RegisterClassA(&cls);
    return FormClass;
  }();
  return name;
}

bool Translate(MSG& msg) {
  // A filter that takes the message keeps it from being translated and dispatched; the loop goes
  // on either way.
  if (RunLoopFilters(&msg)) return true;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
  return true;
}

}  // namespace

NativeWindow CreateNativeWindow(const WindowOptions& options, WindowClient* client) {
  DWORD style = WS_CLIPCHILDREN;
  DWORD exStyle = 0;
  switch (options.Kind) {
    case WindowKind::Popup:
      style |= WS_POPUP;
      break;
    case WindowKind::Framed:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      exStyle |= WS_EX_DLGMODALFRAME;
      break;
    // This case assigns the style instead of adding to it, so WS_CLIPCHILDREN is dropped here.
    case WindowKind::Application:
      // No size of its own: it is only there for its taskbar button and
      // its window menu.
      style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
  }
  if (options.TopMost) exStyle |= WS_EX_TOPMOST;
  // The client travels as the creation parameter: FormProc picks it up in WM_NCCREATE, so it can
  // receive messages before this call returns.
  HWND wnd = ::CreateWindowExA(exStyle, RegisteredClass(), options.Caption.c_str(), style, options.Left, options.Top,
                               options.Width, options.Height, static_cast<HWND>(options.Owner), nullptr,
                               ::GetModuleHandleA(nullptr), client);
  return wnd;
}

void DestroyNativeWindow(NativeWindow window) {
  if (!window) return;
  HWND wnd = static_cast<HWND>(window);
  // The client goes with the window: nothing may reach it any more.
  ::SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
  ::DestroyWindow(wnd);
}

void ShowNativeWindow(NativeWindow window, Showing how) {
  if (!window) return;
  int command = SW_HIDE;
  switch (how) {
    case Showing::Hide: command = SW_HIDE; break;
    case Showing::Show: command = SW_SHOW; break;
    case Showing::ShowNoActivate: command = SW_SHOWNA; break;
    case Showing::Minimize: command = SW_SHOWMINNOACTIVE; break;
    case Showing::Restore: command = SW_RESTORE; break;
  }
  ::ShowWindow(static_cast<HWND>(window), command);
}

void MoveNativeWindow(NativeWindow window, int left, int top, int width, int height) {
  if (window)
    ::SetWindowPos(static_cast<HWND>(window), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetNativeCaption(NativeWindow window, const std::string& caption) {
  if (window) ::SetWindowTextA(static_cast<HWND>(window), caption.c_str());
}

bool WaitAndDispatch() {
  MSG msg;
  const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
  // 0 means WM_QUIT and -1 a failure. Both end the loop, but only a real quit is posted again,
  // with its exit code.
  if (got == 0 || got == -1) {
    if (got == 0) ::PostQuitMessage(int(msg.wParam));
    return false;
  }
  return Translate(msg);
}

bool DispatchPending() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Checked before Translate, so the quit reaches neither filters nor windows.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(int(msg.wParam));
      return false;
    }
    Translate(msg);
  }
  return true;
}

void PostQuit() { ::PostQuitMessage(0); }

}  // namespace win32
