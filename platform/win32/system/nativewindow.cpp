#include "platform/win32/system/nativewindow.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <windows.h>

#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/widetext.h"

namespace win32 {

namespace {

constexpr const wchar_t* FormClass = L"TocsalForm";
// The control that had the keyboard focus when the form was last active.
constexpr const wchar_t* FocusProp = L"TocsalFocus";

KeyPreview keyPreview = nullptr;

// WM_DWMCOMPOSITIONCHANGED, which the headers of XP's level leave out.
constexpr UINT CompositionChanged = 0x031E;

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

// --- Layered windows: the client paints into a 32-bit picture of the
// window's pixels, which goes to the system with the shape as its alpha.

struct Layered {
  RegionShape Shape = RegionShape::None;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;  // the shape's box, in pixels
  bool Pending = false;
  bool Painted = false;
  int Width = 0, Height = 0;
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  std::uint32_t* Bits = nullptr;
  std::vector<std::uint8_t> Alpha;
  bool AlphaKnown = false;
};

std::map<HWND, Layered>& LayeredWindows() {
  static std::map<HWND, Layered> windows;
  return windows;
}

Layered* LayeredOf(HWND wnd) {
  auto it = LayeredWindows().find(wnd);
  return it == LayeredWindows().end() ? nullptr : &it->second;
}

UINT LayeredPaintMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TocsalLayeredPaint");
  return message;
}

void DropPicture(Layered& l) {
  if (l.Dc) {
    ::SelectObject(l.Dc, l.Old);
    ::DeleteDC(l.Dc);
  }
  if (l.Bitmap) ::DeleteObject(l.Bitmap);
  l.Dc = nullptr;
  l.Bitmap = nullptr;
  l.Bits = nullptr;
  l.Width = l.Height = 0;
}

bool MakePicture(Layered& l, int width, int height) {
  if (l.Dc && l.Width == width && l.Height == height) return true;
  DropPicture(l);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  l.Dc = ::CreateCompatibleDC(nullptr);
  l.Bitmap = l.Dc ? ::CreateDIBSection(l.Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!l.Bitmap || !bits) {
    DropPicture(l);
    return false;
  }
  l.Old = ::SelectObject(l.Dc, l.Bitmap);
  l.Bits = static_cast<std::uint32_t*>(bits);
  l.Width = width;
  l.Height = height;
  l.AlphaKnown = false;
  return true;
}

// How much of each pixel lies inside the shape: for the ellipse its
// distance from the edge, so that the edge is one pixel soft.
void MakeAlpha(Layered& l) {
  l.Alpha.assign(std::size_t(l.Width) * std::size_t(l.Height), 255);
  l.AlphaKnown = true;
  if (l.Shape == RegionShape::None) return;
  const double cx = (l.Left + l.Right) / 2, cy = (l.Top + l.Bottom) / 2;
  const double rx = (l.Right - l.Left) / 2, ry = (l.Bottom - l.Top) / 2;
  for (int y = 0; y < l.Height; ++y)
    for (int x = 0; x < l.Width; ++x) {
      double inside;
      if (l.Shape == RegionShape::Box) {
        const double w = std::min(x + 1.0, l.Right) - std::max(double(x), l.Left);
        const double h = std::min(y + 1.0, l.Bottom) - std::max(double(y), l.Top);
        inside = std::max(0.0, w) * std::max(0.0, h);
      } else if (rx <= 0 || ry <= 0) {
        inside = 0;
      } else {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double g = dx * dx / (rx * rx) + dy * dy / (ry * ry) - 1;
        const double gx = 2 * dx / (rx * rx), gy = 2 * dy / (ry * ry);
        const double slope = std::sqrt(gx * gx + gy * gy);
        // g over its slope: the distance outside the edge, near it.
        inside = slope > 0 ? 0.5 - g / slope : 1.0;
      }
      l.Alpha[std::size_t(y) * std::size_t(l.Width) + std::size_t(x)] =
          std::uint8_t(std::lround(std::clamp(inside, 0.0, 1.0) * 255));
    }
}

void PaintLayered(HWND wnd, WindowClient* client, Layered& l) {
  l.Pending = false;
  RECT client_rect;
  ::GetClientRect(wnd, &client_rect);
  const int width = client_rect.right, height = client_rect.bottom;
  if (width <= 0 || height <= 0 || !MakePicture(l, width, height)) return;
  if (!l.AlphaKnown) MakeAlpha(l);
  int left = 0, top = 0, right = width, bottom = height;
  AreaToUnits(left, top, right, bottom);
  client->OnPaint(l.Dc, left, top, right, bottom);
  ::GdiFlush();
  const std::size_t n = std::size_t(width) * std::size_t(height);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = l.Alpha[i], p = l.Bits[i];
    const auto part = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    l.Bits[i] = (a << 24) | (part((p >> 16) & 0xFF) << 16) | (part((p >> 8) & 0xFF) << 8) | part(p & 0xFF);
  }
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  POINT origin = {0, 0};
  SIZE size = {width, height};
  HDC screen = ::GetDC(nullptr);
  ::UpdateLayeredWindow(wnd, screen, nullptr, &size, l.Dc, &origin, 0, &blend, ULW_ALPHA);
  ::ReleaseDC(nullptr, screen);
  l.Painted = true;
}

void AskForPaint(HWND wnd, Layered& l) {
  if (l.Pending) return;
  l.Pending = true;
  ::PostMessageW(wnd, LayeredPaintMessage(), 0, 0);
}

int assumedComposition = -1;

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
      if (Layered* l = LayeredOf(wnd)) {
        // Its picture goes to the system whole (PaintLayered).
        ::BeginPaint(wnd, &paint);
        ::EndPaint(wnd, &paint);
        AskForPaint(wnd, *l);
        result = 0;
        return true;
      }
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
      if (Layered* l = LayeredOf(wnd); l && !(pos->flags & SWP_NOSIZE)) AskForPaint(wnd, *l);
      if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) Moved(wnd, client);
      return false;
    }
    case WM_SYSCOMMAND:
      if (!client->OnSysCommand(unsigned(wParam & 0xFFF0), lParam)) return false;
      result = 0;
      return true;
    case CompositionChanged:
      client->OnCompositionChanged();
      return false;
    default:
      if (message == LayeredPaintMessage() && message != 0) {
        if (Layered* l = LayeredOf(wnd); l && l->Pending) PaintLayered(wnd, client, *l);
        result = 0;
        return true;
      }
      return false;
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
  if (message == WM_NCDESTROY) {
    ::RemovePropW(wnd, FocusProp);
    if (Layered* l = LayeredOf(wnd)) {
      DropPicture(*l);
      LayeredWindows().erase(wnd);
    }
  }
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
  if (options.Layered) exStyle |= WS_EX_LAYERED;
  HWND made = ::CreateWindowExW(exStyle, RegisteredClass(), Wide(options.Caption).c_str(), style, ToDevice(options.Left),
                           ToDevice(options.Top),
                           r.right - r.left, r.bottom - r.top, static_cast<HWND>(options.Owner), nullptr,
                           ::GetModuleHandleW(nullptr), client);
  if (made && options.Layered) LayeredWindows()[made];
  return made;
}

bool SystemComposes() {
  if (assumedComposition >= 0) return assumedComposition != 0;
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!::GetVersionExW(&version) || version.dwMajorVersion < 6) return false;
  if (version.dwMajorVersion > 6 || version.dwMinorVersion >= 2) return true;
  // Vista and 7, where the user may turn it off; dwmapi is not on XP.
  using Enabled = HRESULT(WINAPI*)(BOOL*);
  HMODULE dwm = ::LoadLibraryW(L"dwmapi.dll");
  if (!dwm) return false;
  auto enabled = reinterpret_cast<Enabled>(reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmIsCompositionEnabled")));
  BOOL on = FALSE;
  const bool composes = enabled && SUCCEEDED(enabled(&on)) && on;
  ::FreeLibrary(dwm);
  return composes;
}

void AssumeComposition(bool composes) { assumedComposition = composes ? 1 : 0; }

bool NativeWindowLayered(NativeWindow window) {
  return window && LayeredOf(static_cast<HWND>(window)) != nullptr;
}

bool LayeredPixels(NativeWindow window, std::vector<std::uint32_t>& pixels, int& width, int& height) {
  Layered* l = window ? LayeredOf(static_cast<HWND>(window)) : nullptr;
  if (!l || !l->Painted || !l->Bits) return false;
  width = l->Width;
  height = l->Height;
  pixels.assign(l->Bits, l->Bits + std::size_t(width) * std::size_t(height));
  return true;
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
  HWND wnd = static_cast<HWND>(window);
  // A layered window shows nothing before its first picture.
  if (Layered* l = LayeredOf(wnd); l && !l->Painted && how != Showing::Hide)
    if (WindowClient* client = ClientOf(wnd)) PaintLayered(wnd, client, *l);
  ::ShowWindow(wnd, command);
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
  Layered* layered = LayeredOf(wnd);
  if (layered) {
    const double r = DeviceRatio();
    layered->Shape = shape;
    layered->Left = left * r;
    layered->Top = top * r;
    layered->Right = right * r;
    layered->Bottom = bottom * r;
    layered->AlphaKnown = false;
    AskForPaint(wnd, *layered);
  }
  HRGN region = nullptr;
  if (shape != RegionShape::None) {
    left = ToDevice(left);
    top = ToDevice(top);
    right = ToDevice(right);
    bottom = ToDevice(bottom);
    // A layered window's clicks: the system gives those on transparent
    // pixels to the window below, and a region a pixel wider than the soft
    // edge does it where the system does not (Wine).
    if (layered) {
      --left;
      --top;
      ++right;
      ++bottom;
    }
    // The region is the window's, and a framed window's client area does
    // not begin at its corner.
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
  if (Layered* l = LayeredOf(static_cast<HWND>(window))) {
    AskForPaint(static_cast<HWND>(window), *l);
    return;
  }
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
  if (!window) return;
  HWND wnd = static_cast<HWND>(window);
  if (Layered* l = LayeredOf(wnd)) {
    if (WindowClient* client = ClientOf(wnd); client && l->Pending) PaintLayered(wnd, client, *l);
    return;
  }
  ::UpdateWindow(wnd);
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
