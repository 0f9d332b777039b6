/*
 * Wraps the system's own control classes as child windows, each subclassed and carrying its sink,
 * kind and former window procedure as window properties, so the window handle alone is enough to
 * find the rest. Notifications arrive at the parent: ControlMessage finds the sink from the handle
 * in the message, calls it, and returns false for whatever it leaves to the default handling. The
 * exception is the item height, which is asked for during creation and found by control id.
 * Positions and sizes are converted between units and screen pixels on the way in and out. Fonts
 * and brushes are cached here and shared, so callers must not delete them.
 */
#include "platform/win32/system/nativecontrols.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include <windows.h>

#include "platform/win32/system/devicepixels.h"
#include "platform/win32/system/widetext.h"

namespace win32 {

namespace {

const char* const SinkProp = "TocsalControlSink";
const char* const ProcProp = "TocsalControlProc";
const char* const KindProp = "TocsalControlKind";
// The item of a drop-down list's last reported choice, + 2.
const char* const ChoiceProp = "TocsalControlChoice";

HWND W(NativeWindow window) { return static_cast<HWND>(window); }

// The sinks by control id: WM_MEASUREITEM arrives while the list is being
// made, before its window handle is known.
std::map<int, ControlSink*>& SinksById() {
  static std::map<int, ControlSink*> sinks;
  return sinks;
}
// Counting starts far above IDOK and IDCANCEL (1 and 2), which ControlMessage treats as commands
// from no control. Ids are not reused after a control goes.
int nextId = 1000;

// The kind is stored plus 1, because a missing property reads as 0: Image (0) is kept as 1, and a
// window without the property gives -1, which matches no kind.
ControlKind KindOf(HWND control) { return ControlKind(int(reinterpret_cast<INT_PTR>(::GetPropA(control, KindProp))) - 1); }

// Our controls tell their sink when the system destroys them with their
// parent; DestroyControl takes the sink off first.
LRESULT CALLBACK ControlProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(::GetPropA(wnd, ProcProp));
  // WM_NCDESTROY is the last message a window gets, so the properties must stay until then; the
  // forwarding here depends on ProcProp for each message.
  if (msg != WM_NCDESTROY) return ::CallWindowProcW(old, wnd, msg, wParam, lParam);
  // Read before the properties go. It is null after DestroyControl, and then only the clean-up
  // below runs; the id entry is erased on both paths.
  auto* sink = static_cast<ControlSink*>(::GetPropA(wnd, SinkProp));
  SinksById().erase(::GetDlgCtrlID(wnd));
  ::RemovePropA(wnd, SinkProp);
  ::RemovePropA(wnd, ProcProp);
  ::RemovePropA(wnd, KindProp);
  ::RemovePropA(wnd, ChoiceProp);
  ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  LRESULT result = ::CallWindowProcW(old, wnd, msg, wParam, lParam);
  // Told last, from the local copy, when the class's own procedure is done and nothing here uses
  // the window or its properties any more.
  if (sink) sink->Destroyed();
  return result;
}

// What makes two fonts the same. Colour and Dpi of GdiFont are left out because FontFor uses
// neither: text colour is set on the DC, and the size follows the screen's resolution.
struct FontKey {
  std::string Name;
  int Points;
  bool Bold, Underline;
  bool operator<(const FontKey& o) const {
    return std::tie(Name, Points, Bold, Underline) < std::tie(o.Name, o.Points, o.Bold, o.Underline);
  }
};

HFONT FontFor(const GdiFont& font) {
  static std::map<FontKey, HFONT> fonts;
  // Zero or negative sizes become 8 points in the key itself, so they share the entry of a real 8
  // point font.
  const FontKey key{font.Name, font.Points > 0 ? font.Points : 8, font.Bold, font.Underline};
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  HDC screen = ::GetDC(nullptr);
  // A negative height asks for the height of the characters without the internal leading. 8 points
  // at 96 pixels per inch is 8 * 96 / 72 = 10.67, rounded by MulDiv to 11, so -11 is passed.
  const int height = -::MulDiv(key.Points, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  HFONT made = ::CreateFontW(height, 0, 0, 0, key.Bold ? FW_BOLD : FW_NORMAL, FALSE, key.Underline, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                             Wide(key.Name).c_str());
  fonts[key] = made;
  return made;
}

// The brush handed back for a WM_CTLCOLOR message is used after the handler returns and is not
// freed by the system. One per colour is therefore kept, instead of a new one for each repaint.
HBRUSH SolidBrush(COLORREF colour) {
  static std::map<COLORREF, HBRUSH> brushes;
  auto it = brushes.find(colour);
  if (it != brushes.end()) return it->second;
  return brushes[colour] = ::CreateSolidBrush(colour);
}

std::map<HBITMAP, HBRUSH>& PatternBrushes() {
  static std::map<HBITMAP, HBRUSH> brushes;
  return brushes;
}

// Made at the first paint that needs it and then reused for as long as the bitmap lives;
// FreeBitmap removes the entry.
HBRUSH PatternBrush(HBITMAP bitmap) {
  auto it = PatternBrushes().find(bitmap);
  if (it != PatternBrushes().end()) return it->second;
  return PatternBrushes()[bitmap] = ::CreatePatternBrush(bitmap);
}

BITMAPINFO InfoOf(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// SB_ENDSCROLL has no case of its own: it and any code not listed come out as End.
ScrollRequest RequestOf(int code) {
  switch (code) {
    case SB_LINELEFT: return ScrollRequest::LineLeft;
    case SB_LINERIGHT: return ScrollRequest::LineRight;
    case SB_PAGELEFT: return ScrollRequest::PageLeft;
    case SB_PAGERIGHT: return ScrollRequest::PageRight;
    case SB_THUMBTRACK: return ScrollRequest::ThumbTrack;
    case SB_THUMBPOSITION: return ScrollRequest::ThumbPosition;
    case SB_LEFT: return ScrollRequest::Left;
    case SB_RIGHT: return ScrollRequest::Right;
    default: return ScrollRequest::End;
  }
}

// Answers a control's request for colours. False means that the DC has not been touched and the
// system's colours apply; true means that result holds the brush for the background.
bool Colour(HWND control, HDC dc, LRESULT& result) {
  ControlSink* sink = SinkOf(control);
  if (!sink) return false;
  std::uint32_t text = 0, background = 0;
  if (!sink->Colours(text, background)) return false;
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, background);
  ::SetBkMode(dc, TRANSPARENT);
  void* backdrop = nullptr;
  int left = 0, top = 0;
  // A pattern starts at the brush origin, counted from the control's corner. With the picture at
  // 10 and the control at 30 in the parent, the origin is 10 - 30 = -20, so the control's left
  // edge shows the picture from its column 20 on.
  if (sink->Backdrop(backdrop, left, top)) {
    // The picture beneath, lined up with the control.
    const Box box = BoundsOf(control);
    ::SetBrushOrgEx(dc, ToDevice(left - box.Left), ToDevice(top - box.Top), nullptr);
    result = reinterpret_cast<LRESULT>(PatternBrush(static_cast<HBITMAP>(backdrop)));
    return true;
  }
  result = reinterpret_cast<LRESULT>(SolidBrush(background));
  return true;
}

// False both for no sink and for cursor 0, so that callers can leave the cursor to the default
// handling.
bool SetCursorOf(ControlSink* sink) {
  const int id = sink ? sink->CursorId() : 0;
  if (!id) return false;
  ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
  return true;
}

// The cursor of our control under the mouse in parent, for those that let
// the mouse through to it (labels, pictures).
bool CursorOfChildAt(HWND parent) {
  POINT p;
  if (!::GetCursorPos(&p) || !::ScreenToClient(parent, &p)) return false;
  // Mouse positions are pixels while BoundsOf gives units, so the point is converted before
  // comparing.
  p = POINT{PixelToUnit(p.x), PixelToUnit(p.y)};
  for (NativeWindow child : ControlsOf(parent)) {
    if (!IsShown(child)) continue;
    const Box b = BoundsOf(child);
    // Right and bottom are exclusive: Left 10 with Width 20 covers 10 to 29. ControlsOf runs from
    // the top down, so the topmost hit with a cursor wins; a hit without one does not end the
    // search.
    if (p.x >= b.Left && p.y >= b.Top && p.x < b.Left + b.Width && p.y < b.Top + b.Height && SetCursorOf(SinkOf(child)))
      return true;
  }
  return false;
}

DefaultButtonHook defaultButton = nullptr;

}  // namespace

// Sizes set in the switch are units, except the scroll bar's height. The sink must be able to
// answer ItemHeight before this returns, since an owner-drawn list asks for it while it is being
// made.
NativeWindow CreateControl(ControlKind kind, NativeWindow parent, ControlSink* sink) {
  const wchar_t* cls = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  int width = 0, height = 0;
  switch (kind) {
    case ControlKind::Image:
      // Owner drawing brings the picture's painting to the sink as WM_DRAWITEM; clipping siblings
      // keeps it from painting over controls that lie on top of it.
      style |= SS_OWNERDRAW | WS_CLIPSIBLINGS;
      break;
    case ControlKind::Label:
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      break;
    case ControlKind::ListBox:
      cls = L"LISTBOX";
      // LBS_HASSTRINGS makes the list keep the texts although it does not draw them, and
      // LBS_NOINTEGRALHEIGHT stops it from shrinking to a whole number of items.
      style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
      exStyle |= WS_EX_CLIENTEDGE;
      width = 120;
      height = 96;
      break;
    case ControlKind::ComboBox:
      cls = L"COMBOBOX";
      style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
      width = 120;
      // For a drop-down list this height includes the opened list; the closed field gets its
      // height from the item height.
      height = 200;
      break;
    case ControlKind::CheckBox:
      cls = L"BUTTON";
      style |= BS_AUTOCHECKBOX | WS_TABSTOP;
      break;
    case ControlKind::Button:
      cls = L"BUTTON";
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      width = 75;
      height = 23;
      break;
    case ControlKind::ScrollBar:
      cls = L"SCROLLBAR";
      style |= SBS_HORZ | WS_TABSTOP;
      width = 120;
      height = ::GetSystemMetrics(SM_CYHSCROLL);
      break;
  }
  const int id = nextId++;
  SinksById()[id] = sink;
  // The scroll bar's height is the system's, in its pixels already.
  if (kind != ControlKind::ScrollBar) height = ToDevice(height);
  HWND wnd = ::CreateWindowExW(exStyle, cls, L"", style, 0, 0, ToDevice(width), height, W(parent),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  // After a failure the id is taken back and the sink hears nothing. After success the properties
  // go on before the procedure is swapped, because ControlProc needs the former procedure from its
  // first message on.
  if (!wnd) {
    SinksById().erase(id);
    return nullptr;
  }
  ::SetPropA(wnd, SinkProp, sink);
  ::SetPropA(wnd, KindProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(int(kind) + 1)));
  ::SetPropA(wnd, ProcProp, reinterpret_cast<HANDLE>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC)));
  ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc));
  return wnd;
}

// With the sink property gone first, messages sent during the destruction find no sink, and
// ControlProc has nobody to tell. It still runs and erases the id entry.
void DestroyControl(NativeWindow control) {
  if (!control) return;
  ::RemovePropA(W(control), SinkProp);
  ::DestroyWindow(W(control));
}

// Also the test for whether a window is one of ours: others lack the property and give null.
// ControlsOf, ControlMessage and DialogKeys rely on this.
ControlSink* SinkOf(NativeWindow control) {
  return control ? static_cast<ControlSink*>(::GetPropA(W(control), SinkProp)) : nullptr;
}

void SetControlParent(NativeWindow control, NativeWindow parent) { ::SetParent(W(control), W(parent)); }

NativeWindow ParentOf(NativeWindow control) { return ::GetParent(W(control)); }

// Direct children only; controls inside another child window are not included.
std::vector<NativeWindow> ControlsOf(NativeWindow parent) {
  std::vector<NativeWindow> controls;
  for (HWND c = ::GetWindow(W(parent), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (SinkOf(c)) controls.push_back(c);
  return controls;
}

// The window rectangle is in screen coordinates, so the corner is moved into the parent's client
// area, while the size needs no such step. For a drop-down list this is the closed field, so its
// height is not the one given to MoveControl, which includes the opened list.
Box BoundsOf(NativeWindow control) {
  RECT r = {};
  ::GetWindowRect(W(control), &r);
  POINT p = {r.left, r.top};
  if (HWND parent = ::GetParent(W(control))) ::ScreenToClient(parent, &p);
  return Box{ToUnits(p.x), ToUnits(p.y), ToUnits(r.right - r.left), ToUnits(r.bottom - r.top)};
}

void MoveControl(NativeWindow control, const Box& box) {
  ::MoveWindow(W(control), ToDevice(box.Left), ToDevice(box.Top), ToDevice(std::max(0, box.Width)),
               ToDevice(std::max(0, box.Height)), TRUE);
}

void SetText(NativeWindow control, const std::string& text) { ::SetWindowTextW(W(control), Wide(text).c_str()); }

std::string TextOf(NativeWindow control) {
  const int n = ::GetWindowTextLengthW(W(control));
  // One character more than the length, for the terminating zero that the system writes; the
  // resize below takes it off again.
  std::wstring text(std::size_t(n + 1), L'\0');
  ::GetWindowTextW(W(control), text.data(), n + 1);
  text.resize(std::size_t(n));
  return Utf8(text);
}

void SetControlFont(NativeWindow control, const GdiFont& font) {
  ::SendMessageW(W(control), WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(font)), TRUE);
}

void MeasureText(const GdiFont& font, const std::string& text, int& width, int& height) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, FontFor(font));
  const std::wstring wide = Wide(text);
  SIZE size = {0, 0};
  ::GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
  // The height comes from the font and not from the text, so an empty text still measures one line
  // high, with width 0.
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // Up, so that the text fits in the units it is given.
  const double r = DeviceRatio();
  // At a ratio of 1.5, a text of 100 pixels needs 66.67 units and gets 67; 66 units would be only
  // 99 pixels and cut it short.
  width = r == 1.0 ? size.cx : int(std::ceil(size.cx / r));
  height = r == 1.0 ? metrics.tmHeight : int(std::ceil(metrics.tmHeight / r));
}

bool IsEnabled(NativeWindow control) { return ::IsWindowEnabled(W(control)); }
void Enable(NativeWindow control, bool enabled) { ::EnableWindow(W(control), enabled); }
// Reads the control's own style bit. IsWindowVisible would also say no whenever a parent is
// hidden, although the control itself is set to show.
bool IsShown(NativeWindow control) { return (::GetWindowLongW(W(control), GWL_STYLE) & WS_VISIBLE) != 0; }
void Show(NativeWindow control, bool shown) { ::ShowWindow(W(control), shown ? SW_SHOWNA : SW_HIDE); }
void Repaint(NativeWindow control) { ::InvalidateRect(W(control), nullptr, TRUE); }

// Needed when the cursor number changes while the mouse rests, as WM_SETCURSOR comes only with
// mouse activity. A number of 0 leaves the present cursor until then.
void RefreshCursor(NativeWindow control) {
  POINT p;
  if (::GetCursorPos(&p) && ::WindowFromPoint(p) == W(control)) SetCursorOf(SinkOf(control));
}

void ShowAtBottom(NativeWindow control) {
  ::SetWindowPos(W(control), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetMnemonic(NativeWindow label, bool marked) {
  const LONG style = ::GetWindowLongW(W(label), GWL_STYLE);
  ::SetWindowLongW(W(label), GWL_STYLE, marked ? style & ~LONG(SS_NOPREFIX) : style | SS_NOPREFIX);
  ::InvalidateRect(W(label), nullptr, TRUE);
}

// The two edges live in different style words, so one is cleared as the other is set. The system
// keeps the frame it has worked out until SWP_FRAMECHANGED tells it to do so again; without that
// flag the new styles would not show.
void SetFlatBorder(NativeWindow control, bool flat) {
  HWND wnd = W(control);
  LONG style = ::GetWindowLongW(wnd, GWL_STYLE), exStyle = ::GetWindowLongW(wnd, GWL_EXSTYLE);
  if (flat) {
    style |= WS_BORDER;
    exStyle &= ~WS_EX_CLIENTEDGE;
  } else {
    style &= ~WS_BORDER;
    exStyle |= WS_EX_CLIENTEDGE;
  }
  ::SetWindowLongW(wnd, GWL_STYLE, style);
  ::SetWindowLongW(wnd, GWL_EXSTYLE, exStyle);
  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// SetWindowPos puts a window directly behind the one named. For A, B, C: A goes to the top, B
// behind A, C behind B, and siblings not in the list end up below them all.
void ChainZOrder(const std::vector<NativeWindow>& controls) {
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  for (std::size_t i = 0; i < controls.size(); ++i)
    ::SetWindowPos(W(controls[i]), i == 0 ? HWND_TOP : W(controls[i - 1]), 0, 0, 0, 0, flags);
}

void SetItems(NativeWindow list, const std::vector<std::string>& items) {
  const bool combo = KindOf(W(list)) == ControlKind::ComboBox;
  ::SendMessageW(W(list), combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  // The lists are made without a sorting style, so an item's index in the list is its index in
  // items. The converted text lives until SendMessage returns, by which time the list has its own
  // copy.
  for (const std::string& item : items)
    ::SendMessageW(W(list), combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
}

// Gives -1 for no selection, which is the value of both LB_ERR and CB_ERR, and for a null list.
int Selection(NativeWindow list) {
  if (!list) return -1;
  const bool combo = KindOf(W(list)) == ControlKind::ComboBox;
  return int(::SendMessageW(W(list), combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

// An index of -1 clears the selection. The system sends no notification for a selection set this
// way, so Chosen is not called.
void Select(NativeWindow list, int index) {
  const bool combo = KindOf(W(list)) == ControlKind::ComboBox;
  // Forgets the last reported choice. Otherwise, after a choice of item 3 and a Select of 0 here,
  // an arrow key back to 3 could pass for the choice already reported.
  if (combo) ::RemovePropA(W(list), ChoiceProp);
  ::SendMessageW(W(list), combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0);
}

int TopItem(NativeWindow list) { return int(::SendMessageW(W(list), LB_GETTOPINDEX, 0, 0)); }
void SetTopItem(NativeWindow list, int index) { ::SendMessageW(W(list), LB_SETTOPINDEX, WPARAM(index), 0); }

Box ItemBox(NativeWindow list, int index) {
  RECT r = {};
  // An index outside the list gives an empty box. Otherwise the box is in the list's client
  // coordinates, so it moves as the list scrolls.
  if (::SendMessageW(W(list), LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) return Box{};
  return Box{ToUnits(r.left), ToUnits(r.top), ToUnits(r.right - r.left), ToUnits(r.bottom - r.top)};
}

void SetItemHeight(NativeWindow list, int height) {
  height = ToDevice(height);
  // A drop-down list has two heights: index -1 is the closed field, index 0 stands for all items
  // of the opened list. Setting only one would leave the other as it was.
  if (KindOf(W(list)) == ControlKind::ComboBox) {
    ::SendMessageW(W(list), CB_SETITEMHEIGHT, WPARAM(-1), height);
    ::SendMessageW(W(list), CB_SETITEMHEIGHT, 0, height);
  } else {
    ::SendMessageW(W(list), LB_SETITEMHEIGHT, 0, height);
  }
  Repaint(list);
}

int DroppedWidth(NativeWindow combo) { return ToUnits(int(::SendMessageW(W(combo), CB_GETDROPPEDWIDTH, 0, 0))); }
void SetDroppedWidth(NativeWindow combo, int width) {
  ::SendMessageW(W(combo), CB_SETDROPPEDWIDTH, WPARAM(ToDevice(width)), 0);
}
bool DroppedDown(NativeWindow combo) { return ::SendMessageW(W(combo), CB_GETDROPPEDSTATE, 0, 0) != 0; }

int FieldHeight(NativeWindow combo) {
  RECT r = {};
  ::GetWindowRect(W(combo), &r);
  return ToUnits(r.bottom - r.top);
}

bool IsChecked(NativeWindow box) { return ::SendMessageW(W(box), BM_GETCHECK, 0, 0) == BST_CHECKED; }
// BM_SETCHECK sends no click notification, so the sink's Pressed runs only for the user's own
// clicks.
void SetChecked(NativeWindow box, bool checked) {
  ::SendMessageW(W(box), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Changes the button's look; which button Enter presses is asked for separately, through
// DM_GETDEFID in ControlMessage.
void SetDefaultStyle(NativeWindow button, bool isDefault) {
  ::SendMessageW(W(button), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

int ControlId(NativeWindow control) { return ::GetDlgCtrlID(W(control)); }

ScrollState ScrollStateOf(NativeWindow bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(W(bar), SB_CTL, &info);
  return ScrollState{info.nMin, info.nMax, info.nPos, info.nTrackPos};
}

void SetScrollRange(NativeWindow bar, int min, int max) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  // Only the fields named in the mask are taken over, so the zero position in info does not reset
  // the bar. SetScrollPosition leaves the range alone in the same way.
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  ::SetScrollInfo(W(bar), SB_CTL, &info, TRUE);
}

void SetScrollPosition(NativeWindow bar, int position) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = position;
  ::SetScrollInfo(W(bar), SB_CTL, &info, TRUE);
}

// The caller owns the result and gives it back through FreeBitmap. Pixels without width or height
// give null, which FreeBitmap accepts.
void* MakeBitmap(const Pixels& pixels) {
  if (pixels.Width <= 0 || pixels.Height <= 0) return nullptr;
  BITMAPINFO info = InfoOf(pixels.Width, pixels.Height);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  // Rows of a DIB are padded to 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3 makes 16.
  const int stride = (pixels.Width * 3 + 3) & ~3;
  for (int y = 0; y < pixels.Height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(bits) + std::size_t(y) * stride,
                pixels.Rows + std::size_t(y) * pixels.Stride, std::size_t(std::min(stride, pixels.Stride)));
  ::GdiFlush();
  return bitmap;
}

void FreeBitmap(void* bitmap) {
  if (!bitmap) return;
  auto it = PatternBrushes().find(static_cast<HBITMAP>(bitmap));
  // The cached brush must go with its bitmap. The system may give a later bitmap the same handle
  // value, and PatternBrush would then find the old picture's brush under it.
  if (it != PatternBrushes().end()) {
    ::DeleteObject(it->second);
    PatternBrushes().erase(it);
  }
  ::DeleteObject(static_cast<HBITMAP>(bitmap));
}

// InfoOf has no field for the stride, so pixels.Stride must be the width's bytes padded to 4; any
// other would slant the picture.
void CopyToDc(void* dc, int left, int top, const Pixels& pixels, int x, int y, int width, int height) {
  x = std::max(0, x);
  y = std::max(0, y);
  // Cut to what the pixels hold: of a width of 100, a box of 20 from x = 90 leaves 10 columns.
  width = std::min(width, pixels.Width - x);
  height = std::min(height, pixels.Height - y);
  if (width <= 0 || height <= 0) return;
  // The rows from y down as a DIB of their own: the source rectangle then
  // starts at row 0, whatever way up the system counts.
  BITMAPINFO info = InfoOf(pixels.Width, height);
  ::StretchDIBits(static_cast<HDC>(dc), ToDevice(left), ToDevice(top), width, height, x, 0, width, height,
                  pixels.Rows + std::size_t(y) * pixels.Stride, &info, DIB_RGB_COLORS, SRCCOPY);
}

// DrawFocusRect inverts, so drawing the same frame twice removes it. Its dots depend on the DC's
// two colours, hence black and white are set first. They stay set afterwards, so text drawn later
// needs its own colours.
void DrawFocusFrame(void* dc, const Box& box) {
  int left = box.Left, top = box.Top, right = box.Left + box.Width, bottom = box.Top + box.Height;
  AreaToDevice(left, top, right, bottom);
  RECT r = {left, top, right, bottom};
  ::SetTextColor(static_cast<HDC>(dc), RGB(0, 0, 0));
  ::SetBkColor(static_cast<HDC>(dc), RGB(255, 255, 255));
  ::DrawFocusRect(static_cast<HDC>(dc), &r);
}

std::uint32_t SelectionTextColour() { return ::GetSysColor(COLOR_HIGHLIGHTTEXT); }
std::uint32_t SelectionColour() { return ::GetSysColor(COLOR_HIGHLIGHT); }

bool ControlMessage(NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                    std::intptr_t& result) {
  switch (message) {
    case WM_COMMAND: {
      // Zero when the command comes from no control, and SinkOf then gives null.
      HWND from = reinterpret_cast<HWND>(lParam);
      ControlSink* sink = SinkOf(from);
      if (!sink) {
        // The dialog handling's own OK and Cancel for Enter and Escape with
        // no default button: the form's keys decide what they do.
        if (!from && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && !ControlsOf(window).empty()) {
          result = 0;
          return true;
        }
        return false;
      }
      const int code = HIWORD(wParam);
      switch (KindOf(from)) {
        case ControlKind::CheckBox:
        case ControlKind::Button:
          if (code == BN_CLICKED) sink->Pressed();
          break;
        case ControlKind::ListBox:
          if (code == LBN_SELCHANGE) sink->Chosen();
          break;
        case ControlKind::ComboBox:
          // A choice ends with SELENDOK, also for the item chosen already;
          // the SELCHANGE that may follow it for the same item is the
          // same choice. The arrows in the closed box may bring a
          // SELCHANGE alone.
          if (code == CBN_SELENDOK) {
            ::SetPropA(from, ChoiceProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(Selection(from) + 2)));
            // The choice is recorded before this call, so a Select made inside Chosen clears the
            // record again and is not overwritten.
            sink->Chosen();
          } else if (code == CBN_SELCHANGE) {
            // Choosing item 3 stores 5; a SELCHANGE after it takes the 5 off, gets 3, equal to the
            // selection, and stays silent. When SELCHANGE comes alone the missing property gives 0
            // - 2 = -2, which no selection equals, so it is reported. Moves within the open list
            // wait for SELENDOK.
            const int reported = int(reinterpret_cast<INT_PTR>(::RemovePropA(from, ChoiceProp))) - 2;
            if (reported != Selection(from) && !DroppedDown(from)) sink->Chosen();
          }
          break;
        default: break;
      }
      result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      ControlSink* sink = d ? SinkOf(d->hwndItem) : nullptr;
      if (!sink) return false;
      const RECT& item = d->rcItem;
      // itemID is -1 when there is no item to draw, as in an empty list, so DrawItem must expect a
      // negative Index. The box is in units, while the DC still counts in pixels.
      ItemPaint paint{d->hDC,
                      int(d->itemID),
                      Box{ToUnits(item.left), ToUnits(item.top), ToUnits(item.right - item.left),
                          ToUnits(item.bottom - item.top)},
                      (d->itemState & ODS_SELECTED) != 0,
                      (d->itemState & ODS_FOCUS) != 0,
                      (d->itemState & ODS_COMBOBOXEDIT) != 0};
      sink->DrawItem(paint);
      result = TRUE;
      return true;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!m || (m->CtlType != ODT_LISTBOX && m->CtlType != ODT_COMBOBOX)) return false;
      auto it = SinksById().find(int(m->CtlID));
      if (it == SinksById().end()) return false;
      // At least 1 pixel: a negative height would turn into a huge one in the unsigned field.
      m->itemHeight = UINT(std::max(1, ToDevice(it->second->ItemHeight())));
      result = TRUE;
      return true;
    }
    case WM_HSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lParam);
      ControlSink* sink = SinkOf(bar);
      if (!sink) return false;
      // The thumb is read from the bar because the message carries just 16 bits of it: 70000 would
      // arrive as 4464. The bar does not move by itself; it shows a new place after
      // SetScrollPosition.
      sink->Scrolled(RequestOf(LOWORD(wParam)), ScrollStateOf(bar).Track);
      result = 0;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      LRESULT brush = 0;
      if (!Colour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), brush)) return false;
      result = brush;
      return true;
    }
    case WM_SETCURSOR: {
      // Borders and a list's scroll bar keep the system's cursors.
      if (LOWORD(lParam) != HTCLIENT) return false;
      HWND over = reinterpret_cast<HWND>(wParam);
      // A child's default handling asks the parent first, with the child in wParam. When wParam is
      // the window itself, the mouse may still be over a child that lets it through, so the
      // children are searched by position.
      const bool set = over == W(window) ? CursorOfChildAt(over) : SetCursorOf(SinkOf(over));
      if (!set) return false;
      result = TRUE;
      return true;
    }
    case DM_GETDEFID: {
      // Asked by the system's dialog handling when Enter is pressed. Without an answer it sends
      // IDOK from no control, which the WM_COMMAND case above swallows.
      const int id = defaultButton ? defaultButton(window) : 0;
      if (!id) return false;
      result = MAKELONG(id, DC_HASDEFID);
      return true;
    }
    default: return false;
  }
}

void SetDefaultButtonHook(DefaultButtonHook hook) { defaultButton = hook; }

// True means that the message is used up: IsDialogMessageW has already translated and dispatched
// it, so the caller must not do so again. Keys for windows that are not our controls are left
// alone.
bool DialogKeys(NativeMessage message) {
  MSG* m = static_cast<MSG*>(message);
  if (!m || m->message < WM_KEYFIRST || m->message > WM_KEYLAST) return false;
  ControlSink* sink = SinkOf(m->hwnd);
  if (!sink) return false;
  HWND root = ::GetAncestor(m->hwnd, GA_ROOT);
  if (!root) return false;
  // Handled before the dialog code, which would ask for the default button instead of taking the
  // one with the focus. The sink is called directly, with no WM_COMMAND. Check boxes are not
  // included, so Enter on one goes on to the default button.
  if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN && KindOf(m->hwnd) == ControlKind::Button) {
    sink->Pressed();
    return true;
  }
  return ::IsDialogMessageW(root, m) != 0;
}

int OwnedMessageBox(NativeWindow owner, const std::string& text, const std::string& caption, std::uint32_t flags) {
  // Without an owner the box keeps every window of the program waiting.
  if (!owner) flags |= MB_TASKMODAL;
  return ::MessageBoxW(W(owner), Wide(text).c_str(), Wide(caption).c_str(), flags);
}

}  // namespace win32
