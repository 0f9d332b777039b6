#include "platform/messages.h"

#include <atomic>
#include <set>
#include <vector>

#include "platform/win32/postedmessages.h"
#include "platform/win32/winapi.h"

class TWindowHandle {
 public:
  TWndMethod proc;
};

namespace {

std::set<HWND>& LiveWindows() {
  static std::set<HWND> windows;
  return windows;
}

std::vector<std::function<void(HWND)>>& DestroyHooks() {
  static std::vector<std::function<void(HWND)>> hooks;
  return hooks;
}

TMessageHook& Hook() {
  static TMessageHook hook;
  return hook;
}

void Dispatch(TMessage message) {
  bool handled = false;
  if (Hook()) {
    TMessageHook hook = Hook();
    hook(message, handled);
  }
  if (!handled && IsWindow(message.Wnd) && message.Wnd->proc) {
    TWndMethod proc = message.Wnd->proc;
    proc(message);
  }
}

// Posted messages travel through the system's queue of the main thread, so
// every message loop there delivers them, a nested one too.
void Deliver(std::uintptr_t message, std::intptr_t) {
  auto* posted = reinterpret_cast<TMessage*>(message);
  try {
    Dispatch(*posted);
  } catch (...) {
  }
  delete posted;
}

std::atomic<win32::Handle> receiver{nullptr};

win32::Handle TheReceiver() { return receiver; }

}  // namespace

// The receiver belongs to the thread that makes it, and only that thread's
// loops deliver its messages: it is the main thread's, made before any
// worker posts. Until then a post fails, as it does on Linux before the
// application object exists.
void InitPostedMessages() {
  if (!receiver) receiver = win32::CreateReceiver(Deliver);
}

HWND AllocateHWnd(TWndMethod proc) {
  auto* wnd = new TWindowHandle{std::move(proc)};
  LiveWindows().insert(wnd);
  return wnd;
}

void DeallocateHWnd(HWND wnd) {
  if (!IsWindow(wnd)) return;
  for (const auto& hook : DestroyHooks()) {
    try {
      hook(wnd);
    } catch (...) {
    }
  }
  LiveWindows().erase(wnd);
  delete wnd;
}

void AddWindowDestroyHook(std::function<void(HWND)> hook) { DestroyHooks().push_back(std::move(hook)); }

bool IsWindow(HWND wnd) { return wnd && LiveWindows().count(wnd) != 0; }

TWndMethod GetWindowProc(HWND wnd) { return IsWindow(wnd) ? wnd->proc : TWndMethod(); }

void SetWindowProc(HWND wnd, TWndMethod proc) {
  if (IsWindow(wnd)) wnd->proc = std::move(proc);
}

bool PostMessage(HWND wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!IsWindow(wnd)) return false;
  auto* posted = new TMessage{wnd, msg, wParam, lParam, 0};
  if (win32::PostToReceiver(TheReceiver(), reinterpret_cast<std::uintptr_t>(posted), 0)) return true;
  delete posted;
  return false;
}

std::intptr_t SendMessage(HWND wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!IsWindow(wnd) || !wnd->proc) return 0;
  TMessage message{wnd, msg, wParam, lParam, 0};
  TWndMethod proc = wnd->proc;
  proc(message);
  return message.Result;
}

void SetPostedMessageHook(TMessageHook hook) { Hook() = std::move(hook); }
