/*
 * Plays a user on raw Win32 windows: input goes in as window messages, and results come back from
 * screen pixels and window queries. typingIn carries the focus from one action to the next, so
 * that Focus and Key can take it back after another program grabbed the activation. Actions pump
 * the backend's loop before they return, which lets the caller check their effect directly.
 * RunFromLoop keeps a single pending call in file-wide variables until a timer fires. BoxAnswer
 * works on a second thread because the main one is held inside the message box; its fields may be
 * read only after Wait.
 */
#include "tests/platform/win32/nativeuser.h"

#include <windows.h>

#include "platform/win32/system/nativewindow.h"

namespace driver {

namespace {
HWND W(Window window) { return static_cast<HWND>(window); }

// Where the user's last action left the focus. Other test programs on the
// same display can take the activation from ours at any moment, and with
// it the focus; a user's key goes to the window they were typing in.
HWND typingIn = nullptr;

HWND TypingTarget() {
  HWND focus = ::GetFocus();
  // GetFocus sees only this thread's windows, so null means the focus is elsewhere. The IsWindow
  // check keeps a destroyed window from being used, and the result may still be null.
  if (focus || !typingIn || !::IsWindow(typingIn)) return focus;
  ::SetForegroundWindow(::GetAncestor(typingIn, GA_ROOT));
  ::SetFocus(typingIn);
  return typingIn;
}

void NoteFocus() {
  // A lost focus leaves typingIn as it was, since that is when it is needed.
  if (HWND focus = ::GetFocus()) typingIn = focus;
}
}  // namespace

bool CanShowWindows() {
  // Wine without an X display makes windows that nobody sees or paints.
  char display[256];
  if (::GetEnvironmentVariableA("DISPLAY", display, sizeof display) == 0) return false;
  // Creating a real window is the proof; without WS_VISIBLE it never appears.
  HWND probe = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!probe) return false;
  ::DestroyWindow(probe);
  return ::GetSystemMetrics(SM_CXSCREEN) > 0 && ::GetDesktopWindow() != nullptr;
}

void ShowTopLevel(Window window) {
  ::ShowWindow(W(window), SW_SHOW);
  ::SetForegroundWindow(W(window));
  ::UpdateWindow(W(window));
  Pump();
}

void Focus(Window control) {
  // Set first, so that TypingTarget brings this control's window to the front if the focus was
  // lost.
  typingIn = W(control);
  TypingTarget();
  ::SetFocus(W(control));
  Pump();
  NoteFocus();
}

Window Focused() { return ::GetFocus() ? ::GetFocus() : typingIn; }

void Pump() {
  for (int round = 0; round < 3; ++round) {
    win32::DispatchPending();
    ::Sleep(5);
  }
}

void ClickAt(Window window, int x, int y) {
  // x goes in the low word and y in the high one: (45, 11) becomes 0x000B002D.
  const LPARAM at = MAKELPARAM(x, y);
  ::SendMessageW(W(window), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(W(window), WM_LBUTTONUP, 0, at);
  Pump();
}

void Key(int vk, bool shift) {
  BYTE state[256];
  ::GetKeyboardState(state);
  // The high bit means held down. It has to last until Pump has handled the posted keys, so it is
  // cleared only after that.
  state[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(state);
  HWND target = TypingTarget();
  // The scan code belongs in bits 16 to 23 of the message's parameter. The keys are posted, not
  // sent, so that they pass through the loop and its filters.
  const UINT scan = ::MapVirtualKeyW(UINT(vk), 0);
  ::PostMessageW(target, WM_KEYDOWN, WPARAM(vk), LPARAM(1 | (scan << 16)));
  ::PostMessageW(target, WM_KEYUP, WPARAM(vk), LPARAM(1 | (scan << 16) | (3u << 30)));
  Pump();
  NoteFocus();
  state[VK_SHIFT] = 0;
  ::SetKeyboardState(state);
}

void DragThumb(Window bar, int dx) {
  SCROLLBARINFO info = {};
  info.cbSize = sizeof info;
  ::GetScrollBarInfo(W(bar), OBJID_CLIENT, &info);
  // The bar's rectangle is in screen coordinates and the thumb is relative to it: left 100 with a
  // thumb from 20 to 40 gives x 130.
  POINT thumb = {info.rcScrollBar.left + (info.xyThumbTop + info.xyThumbBottom) / 2,
                 (info.rcScrollBar.top + info.rcScrollBar.bottom) / 2};
  ::ScreenToClient(W(bar), &thumb);
  // The bar follows the mouse in a loop of its own until the button is
  // released: the moves wait in the queue for it.
  ::PostMessageW(W(bar), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(thumb.x + dx / 2, thumb.y));
  ::PostMessageW(W(bar), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(thumb.x + dx, thumb.y));
  ::PostMessageW(W(bar), WM_LBUTTONUP, 0, MAKELPARAM(thumb.x + dx, thumb.y));
  ::SendMessageW(W(bar), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumb.x, thumb.y));
  Pump();
}

void PaintNow(Window window) {
  ::RedrawWindow(W(window), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
}

std::uint32_t PixelAt(Window window, int x, int y) {
  HDC dc = ::GetDC(W(window));
  COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(W(window), dc);
  return c;
}

Window DroppedList(Window combo) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  if (!::GetComboBoxInfo(W(combo), &info)) return nullptr;
  // A closed list still has its window, so visibility decides.
  return ::IsWindowVisible(info.hwndList) ? info.hwndList : nullptr;
}

void OpenDropDown(Window combo) {
  ::SendMessageW(W(combo), CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
}

bool HasStyle(Window window, std::uint32_t style) {
  // With several bits in style, all of them must be set.
  return (std::uint32_t(::GetWindowLongW(W(window), GWL_STYLE)) & style) == style;
}

int DefaultId(Window window) {
  const LRESULT r = ::SendMessageW(W(window), DM_GETDEFID, 0, 0);
  return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : 0;
}

namespace {
void (*loopCall)(void*) = nullptr;
void* loopData = nullptr;
UINT_PTR loopTimer = 0;

void CALLBACK LoopTimer(HWND, UINT, UINT_PTR, DWORD) {
  // Copied before the cancel clears them. The timer would repeat, so it is stopped before a call
  // that may run a loop of its own.
  auto* call = loopCall;
  void* data = loopData;
  CancelRunFromLoop();
  if (call) call(data);
}
}  // namespace

void RunFromLoop(void (*call)(void*), void* data) {
  loopCall = call;
  loopData = data;
  loopTimer = ::SetTimer(nullptr, 0, 50, LoopTimer);
}

void CancelRunFromLoop() {
  if (loopTimer) ::KillTimer(nullptr, loopTimer);
  loopTimer = 0;
  loopCall = nullptr;
}

namespace {
// Allocated by BoxAnswer's constructor and deleted by the thread; the caption is a copy.
struct BoxJob {
  std::string caption;
  int button;
  BoxAnswer* answer;
};

DWORD WINAPI AnswerBox(void* data) {
  auto* job = static_cast<BoxJob*>(data);
  HWND box = nullptr;
  // Looks up to 200 times, 25 ms apart, about five seconds; after that Found stays false.
  for (int i = 0; i < 200 && !box; ++i) {
    box = ::FindWindowA("#32770", job->caption.c_str());
    if (!box) ::Sleep(25);
  }
  BoxAnswer& a = *job->answer;
  if (box) {
    a.Found = true;
    char text[512] = "";
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's static text
    a.Text = text;
    a.HasYes = ::GetDlgItem(box, IDYES) != nullptr;
    a.HasNo = ::GetDlgItem(box, IDNO) != nullptr;
    a.HasCancel = ::GetDlgItem(box, IDCANCEL) != nullptr;
    a.HasOk = ::GetDlgItem(box, IDOK) != nullptr;
    // Posted, so this thread does not wait for the box to close.
    if (HWND button = ::GetDlgItem(box, job->button)) ::PostMessageA(button, BM_CLICK, 0, 0);
    else ::PostMessageA(box, WM_COMMAND, WPARAM(job->button), 0);
  }
  delete job;
  return 0;
}
}  // namespace

BoxAnswer::BoxAnswer(const char* caption, int button) {
  thread_ = ::CreateThread(nullptr, 0, AnswerBox, new BoxJob{caption, button, this}, 0, nullptr);
}

void BoxAnswer::Wait() {
  if (!thread_) return;
  ::WaitForSingleObject(thread_, INFINITE);
  ::CloseHandle(thread_);
  thread_ = nullptr;
}

// The thread writes into this object, so the object must outlive it.
BoxAnswer::~BoxAnswer() { Wait(); }

}  // namespace driver
