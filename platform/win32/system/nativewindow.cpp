#include "platform/win32/system/nativewindow.h"

#include <algorithm>
#include <cmath>

#include <windows.h>

#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/widetext.h"

namespace win32 {

namespace {

constexpr const wchar_t* FormClass = L"TocsalForm";
// The control that had the keyboard focus when the form was last active.
constexpr const wchar_t* FocusProp = L"TocsalFocus";

KeyPreview keyPreview = nullptr;

Shift ShiftNow() {
  Shift shift = 0;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (::GetKeyState(VK_MENU) < 0) shift |= 2;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= 4;
  return shift;
}

Shift ShiftOf(WPARAM keys) {
  Shift shift = 0;
  if (keys & MK_SHIFT) shift |= 1;
  if (::GetKeyState(VK_MENU) < 0) shift |= 2;
  if (keys & MK_CONTROL) shift |= 4;
  return shift;
}

// The program's key codes: the letters, digits and the few keys it names;
// the others have none.
int KeyOf(WPARAM vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return int(vk);
  switch (vk) {
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_SPACE:
    case VK_F1: return int(vk);
    default: return 0;
  }
}

int XOf(LPARAM lParam) { return PixelToUnit(short(LOWORD(lParam))); }
int YOf(LPARAM lParam) { return PixelToUnit(short(HIWORD(lParam))); }

WindowClient* ClientOf(HWND wnd) { return reinterpret_cast<WindowClient*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA)); }

// Where the client area's origin lies in the window's own coordinates.
POINT ClientOrigin(HWND wnd) {
  RECT outer;
  ::GetWindowRect(wnd, &outer);
  POINT origin{0, 0};
  ::ClientToScreen(wnd, &origin);
  return POINT{origin.x - outer.left, origin.y - outer.top};
}

void Moved(HWND wnd, WindowClient* client) {
  if (::IsIconic(wnd)) return;
  RECT outer, inner;
  ::GetWindowRect(wnd, &outer);
  ::GetClientRect(wnd, &inner);
  client->OnMoved(ToUnits(outer.left), ToUnits(outer.top), ToUnits(inner.right), ToUnits(inner.bottom));
}

bool Takes(HWND control) {
  return control && ::IsWindowVisible(control) && ::IsWindowEnabled(control) &&
         (::GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP);
}

// As a dialog does: a form with controls hands the focus it is given on to
// the control that had it when the form was last active since it was
// shown, else to the first control in the tab order, so that Tab, Enter
// and the mnemonics work from the first key. False when the form has no
// control to take it.
bool PassFocusOn(HWND wnd) {
  HWND target = static_cast<HWND>(::GetPropW(wnd, FocusProp));
  if (!target || !::IsChild(wnd, target) || !Takes(target)) {
    target = nullptr;
    for (HWND c = ::GetWindow(wnd, GW_CHILD); c && !target; c = ::GetWindow(c, GW_HWNDNEXT))
      if (Takes(c)) target = c;
  }
  if (!target) return false;
  ::SetFocus(target);
  return true;
}

void KeepFocus(HWND wnd) {
  HWND focus = ::GetFocus();
  if (focus && ::IsChild(wnd, focus)) ::SetPropW(wnd, FocusProp, focus);
}

bool Mouse(WindowClient* client, MouseAction action, MouseButton button, WPARAM wParam, LPARAM lParam) {
  client->OnMouse(action, button, ShiftOf(wParam), XOf(lParam), YOf(lParam));
  return true;
}

// The answers of the client; false leaves the message to the system.
bool Answer(HWND wnd, WindowClient* client, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return Mouse(client, MouseAction::Down, MouseButton::Left, wParam, lParam);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return Mouse(client, MouseAction::Down, MouseButton::Right, wParam, lParam);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return Mouse(client, MouseAction::Down, MouseButton::Middle, wParam, lParam);
    case WM_LBUTTONUP: return Mouse(client, MouseAction::Up, MouseButton::Left, wParam, lParam);
    case WM_MBUTTONUP: return Mouse(client, MouseAction::Up, MouseButton::Middle, wParam, lParam);
    case WM_RBUTTONUP:
      // The system's handling makes the context menu of it.
      Mouse(client, MouseAction::Up, MouseButton::Right, wParam, lParam);
      return false;
    case WM_MOUSEMOVE: return Mouse(client, MouseAction::Move, MouseButton::Left, wParam, lParam);
    case WM_CAPTURECHANGED:
      if (HWND(lParam) != wnd) client->OnCaptureLost();
      return false;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(wnd, &paint);
      if (dc) {
        int left = paint.rcPaint.left, top = paint.rcPaint.top, right = paint.rcPaint.right,
            bottom = paint.rcPaint.bottom;
        AreaToUnits(left, top, right, bottom);
        client->OnPaint(dc, left, top, right, bottom);
      }
      ::EndPaint(wnd, &paint);
      result = 0;
      return true;
    }
    case WM_ERASEBKGND:
      // The paint covers the whole area: an erase first would flicker.
      result = 1;
      return true;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && client->OnSetCursor()) {
        result = TRUE;
        return true;
      }
      return false;
    case WM_CLOSE:
      client->OnCloseRequest();
      result = 0;
      return true;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) client->OnActivated();
      else KeepFocus(wnd);
      return false;
    case WM_SETFOCUS:
      if (!PassFocusOn(wnd)) return false;
      result = 0;
      return true;
    case WM_SHOWWINDOW:
      // Hidden by the program (not with its owner): shown again, it opens
      // anew, on its first control.
      if (!wParam && lParam == 0) ::RemovePropW(wnd, FocusProp);
      return false;
    case WM_CONTEXTMENU:
      if (!client->OnContextMenu()) return false;
      result = 0;
      return true;
    case WM_KEYDOWN:
      client->OnKeyDown(KeyOf(wParam), ShiftNow());
      result = 0;
      return true;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) Moved(wnd, client);
      return false;
    }
    case WM_SYSCOMMAND:
      if (!client->OnSysCommand(unsigned(wParam & 0xFFF0), lParam)) return false;
      result = 0;
      return true;
    default: return false;
  }
}

LRESULT CALLBACK FormProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::intptr_t filtered = 0;
  if (RunMessageFilters(wnd, message, wParam, lParam, filtered)) return filtered;
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (WindowClient* client = ClientOf(wnd)) {
    std::intptr_t own = 0;
    if (client->OnWindowMessage(message, wParam, lParam, own)) return own;
    LRESULT result = 0;
    if (Answer(wnd, client, message, wParam, lParam, result)) return result;
  }
  if (message == WM_NCDESTROY) ::RemovePropW(wnd, FocusProp);
  return ::DefWindowProcW(wnd, message, wParam, lParam);
}

const wchar_t* RegisteredClass() {
  static const wchar_t* const name = [] {
    WNDCLASSW cls = {};
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = FormProc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cls.hIcon = ::LoadIconW(cls.hInstance, MAKEINTRESOURCEW(1));
    if (!cls.hIcon) cls.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    cls.lpszClassName = FormClass;
    ::RegisterClassW(&cls);
    return FormClass;
  }();
  return name;
}

// An opened drop-down list takes its own keys first: Escape or Enter there
// closes the list, not the form.
bool InOpenedDropDown(HWND wnd) {
  wchar_t name[16] = {};
  for (; wnd; wnd = ::GetParent(wnd)) {
    if (::GetClassNameW(wnd, name, 16) && ::lstrcmpiW(name, L"ComboBox") == 0)
      return ::SendMessageW(wnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (!(::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

void Translate(MSG& msg) {
  if (msg.message == WM_KEYDOWN && keyPreview && !InOpenedDropDown(msg.hwnd) &&
      keyPreview(msg.hwnd, KeyOf(msg.wParam), ShiftNow()))
    return;
  if (RunLoopFilters(&msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

void Styles(WindowKind kind, bool topMost, DWORD& style, DWORD& exStyle) {
  exStyle = topMost ? WS_EX_TOPMOST : 0;
  switch (kind) {
    case WindowKind::Popup: style = WS_POPUP | WS_CLIPCHILDREN; break;
    case WindowKind::Framed:
      style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
      exStyle |= WS_EX_DLGMODALFRAME;
      break;
    case WindowKind::Sizeable: style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN; break;
    case WindowKind::Application:
      // No size of its own: it is only there for its taskbar button and
      // its window menu.
      style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
  }
}

RECT OuterRect(HWND wnd, int left, int top, int clientWidth, int clientHeight) {
  left = ToDevice(left);
  top = ToDevice(top);
  RECT r{0, 0, ToDevice(std::max(0, clientWidth)), ToDevice(std::max(0, clientHeight))};
  ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongW(wnd, GWL_STYLE)), FALSE, DWORD(::GetWindowLongW(wnd, GWL_EXSTYLE)));
  return RECT{left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
}

}  // namespace

NativeWindow CreateNativeWindow(const WindowOptions& options, WindowClient* client) {
  DWORD style = 0, exStyle = 0;
  Styles(options.Kind, options.TopMost, style, exStyle);
  RECT r{0, 0, ToDevice(std::max(0, options.Width)), ToDevice(std::max(0, options.Height))};
  // The application window has no size at all, frame included: nothing of
  // it shows but its taskbar button.
  if (options.Kind != WindowKind::Application) ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return ::CreateWindowExW(exStyle, RegisteredClass(), Wide(options.Caption).c_str(), style, ToDevice(options.Left),
                           ToDevice(options.Top),
                           r.right - r.left, r.bottom - r.top, static_cast<HWND>(options.Owner), nullptr,
                           ::GetModuleHandleW(nullptr), client);
}

void DestroyNativeWindow(NativeWindow window) {
  if (!window) return;
  HWND wnd = static_cast<HWND>(window);
  // The client goes with the window: nothing may reach it any more.
  ::SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
  ::DestroyWindow(wnd);
}

void MoveChildWindows(NativeWindow from, NativeWindow to) {
  if (!from || !to) return;
  HWND child = ::GetWindow(static_cast<HWND>(from), GW_CHILD);
  while (child) {
    HWND next = ::GetWindow(child, GW_HWNDNEXT);
    ::SetParent(child, static_cast<HWND>(to));
    child = next;
  }
}

NativeWindow RootWindowOf(NativeWindow window) {
  return window ? ::GetAncestor(static_cast<HWND>(window), GA_ROOT) : nullptr;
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

bool NativeWindowVisible(NativeWindow window) { return window && ::IsWindowVisible(static_cast<HWND>(window)); }

bool NativeWindowIconic(NativeWindow window) { return window && ::IsIconic(static_cast<HWND>(window)); }

void MoveNativeWindow(NativeWindow window, int left, int top, int clientWidth, int clientHeight) {
  if (!window) return;
  HWND wnd = static_cast<HWND>(window);
  const RECT r = OuterRect(wnd, left, top, clientWidth, clientHeight);
  ::SetWindowPos(wnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetNativeCaption(NativeWindow window, const std::string& caption) {
  if (window) ::SetWindowTextW(static_cast<HWND>(window), Wide(caption).c_str());
}

void ActivateNativeWindow(NativeWindow window) {
  if (!window) return;
  HWND wnd = static_cast<HWND>(window);
  ::BringWindowToTop(wnd);
  ::SetForegroundWindow(wnd);
}

void EnableNativeWindow(NativeWindow window, bool enable) {
  if (window) ::EnableWindow(static_cast<HWND>(window), enable);
}

bool NativeWindowEnabled(NativeWindow window) { return window && ::IsWindowEnabled(static_cast<HWND>(window)); }

void SetNativeRegion(NativeWindow window, RegionShape shape, int left, int top, int right, int bottom, bool redraw) {
  if (!window) return;
  HWND wnd = static_cast<HWND>(window);
  HRGN region = nullptr;
  if (shape != RegionShape::None) {
    // The region is the window's, and a framed window's client area does
    // not begin at its corner.
    left = ToDevice(left);
    top = ToDevice(top);
    right = ToDevice(right);
    bottom = ToDevice(bottom);
    const POINT origin = ClientOrigin(wnd);
    left += origin.x;
    right += origin.x;
    top += origin.y;
    bottom += origin.y;
    // Corner ellipses as large as the box make the ellipse inscribed in it.
    region = shape == RegionShape::Ellipse
                 ? ::CreateRoundRectRgn(left, top, right, bottom, right - left, bottom - top)
                 : ::CreateRectRgn(left, top, right, bottom);
  }
  // The system owns the region from here on and frees the one before.
  if (!::SetWindowRgn(wnd, region, redraw) && region) ::DeleteObject(region);
}

bool NativeRegionContains(NativeWindow window, int x, int y, bool& inside) {
  if (!window) return false;
  HWND wnd = static_cast<HWND>(window);
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  if (!region) return false;
  const bool has = ::GetWindowRgn(wnd, region) != ERROR;
  if (has) {
    const POINT origin = ClientOrigin(wnd);
    // The pixel at the unit's middle.
    const double r = DeviceRatio();
    const int px = r == 1.0 ? x : int(std::floor((x + 0.5) * r)), py = r == 1.0 ? y : int(std::floor((y + 0.5) * r));
    inside = ::PtInRegion(region, px + origin.x, py + origin.y) != FALSE;
  }
  ::DeleteObject(region);
  return has;
}

void InvalidateNative(NativeWindow window, const int* r) {
  if (!window) return;
  if (!r) {
    ::InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
    return;
  }
  int left = r[0], top = r[1], right = r[2], bottom = r[3];
  AreaToDevice(left, top, right, bottom);
  const RECT rect{left, top, right, bottom};
  ::InvalidateRect(static_cast<HWND>(window), &rect, FALSE);
}

void UpdateNative(NativeWindow window) {
  if (window) ::UpdateWindow(static_cast<HWND>(window));
}

void FillNative(NativeDc target, int left, int top, int right, int bottom, std::uint32_t colour) {
  HDC dc = static_cast<HDC>(target);
  if (!dc || right <= left || bottom <= top) return;
  HBRUSH brush = ::CreateSolidBrush(colour);
  AreaToDevice(left, top, right, bottom);
  const RECT r{left, top, right, bottom};
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void CaptureMouse(NativeWindow window) {
  if (window) ::SetCapture(static_cast<HWND>(window));
}

void ReleaseMouse() { ::ReleaseCapture(); }

void ShowCursorKind(CursorKind kind) {
  LPCSTR id = IDC_ARROW;
  switch (kind) {
    case CursorKind::Arrow: id = IDC_ARROW; break;
    case CursorKind::Hand: id = IDC_HAND; break;
    case CursorKind::Move: id = IDC_SIZEALL; break;
    case CursorKind::AppStarting: id = IDC_APPSTARTING; break;
    case CursorKind::No: id = IDC_NO; break;
  }
  // The system's cursors are numbers, the same for both forms of the call.
  ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id)));
}

void RefreshCursor() {
  // A move to where the mouse is makes the system ask the window under it
  // (WM_SETCURSOR).
  POINT p;
  if (::GetCursorPos(&p)) ::SetCursorPos(p.x, p.y);
}

void SetKeyPreview(KeyPreview preview) { keyPreview = preview; }

bool WaitAndDispatch() {
  MSG msg;
  const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0) {
    ::PostQuitMessage(int(msg.wParam));
    return false;
  }
  if (got == -1) return false;
  Translate(msg);
  return true;
}

bool DispatchPending() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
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
