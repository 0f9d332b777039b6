#include "tests/win32/window/nativeprobe.h"

#include <windows.h>

namespace probe {

namespace {
HWND W(void* window) { return static_cast<HWND>(window); }

std::function<void()>& Pending() {
  static std::function<void()> what;
  return what;
}

void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  std::function<void()> what = std::move(Pending());
  if (what) what();
}

// The client area's origin in the window's own coordinates.
POINT Origin(HWND wnd) {
  RECT outer;
  ::GetWindowRect(wnd, &outer);
  POINT p{0, 0};
  ::ClientToScreen(wnd, &p);
  return POINT{p.x - outer.left, p.y - outer.top};
}
}  // namespace

void* WindowAt(int x, int y) {
  HWND wnd = ::WindowFromPoint(POINT{x, y});
  return wnd ? ::GetAncestor(wnd, GA_ROOT) : nullptr;
}

bool Exists(void* window) { return window && ::IsWindow(W(window)); }
bool Visible(void* window) { return ::IsWindowVisible(W(window)); }
bool Enabled(void* window) { return ::IsWindowEnabled(W(window)); }
bool TopMost(void* window) { return (::GetWindowLongA(W(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
bool Iconic(void* window) { return ::IsIconic(W(window)); }
void* Owner(void* window) { return ::GetWindow(W(window), GW_OWNER); }

Box Outer(void* window) {
  RECT r;
  ::GetWindowRect(W(window), &r);
  return Box{r.left, r.top, r.right, r.bottom};
}

Box Client(void* window) {
  RECT r;
  ::GetClientRect(W(window), &r);
  return Box{r.left, r.top, r.right, r.bottom};
}

bool RegionBox(void* window, Box& box) {
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  const bool has = ::GetWindowRgn(W(window), region) != ERROR;
  if (has) {
    RECT r;
    ::GetRgnBox(region, &r);
    const POINT o = Origin(W(window));
    box = Box{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
  }
  ::DeleteObject(region);
  return has;
}

bool RegionContains(void* window, int x, int y) {
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  bool inside = false;
  if (::GetWindowRgn(W(window), region) != ERROR) {
    const POINT o = Origin(W(window));
    inside = ::PtInRegion(region, x + o.x, y + o.y) != FALSE;
  }
  ::DeleteObject(region);
  return inside;
}

Frame FrameOf(void* window) {
  const LONG style = ::GetWindowLongA(W(window), GWL_STYLE);
  return Frame{(style & WS_CAPTION) == WS_CAPTION, (style & WS_SYSMENU) != 0, (style & WS_THICKFRAME) != 0,
               (style & WS_MINIMIZEBOX) != 0, (style & WS_MAXIMIZEBOX) != 0};
}

int CursorOver(void* window) {
  ::SendMessageA(W(window), WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  HCURSOR now = ::GetCursor();
  for (int id : {32512, 32649, 32646, 32650, 32648})
    if (now == ::LoadCursorA(nullptr, MAKEINTRESOURCEA(id))) return id;
  return 0;
}

void PostKeyDown(void* window, int virtualKey) { ::PostMessageA(W(window), WM_KEYDOWN, WPARAM(virtualKey), 1); }

void PressLeft(void* window, int x, int y) {
  ::SendMessageA(W(window), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}
void* CaptureWindow() { return ::GetCapture(); }
void TakeCapture(void* window) { ::SetCapture(W(window)); }

void After(unsigned ms, std::function<void()> what) {
  Pending() = std::move(what);
  ::SetTimer(nullptr, 0, ms, Fire);
}

}  // namespace probe
