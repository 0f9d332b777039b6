// The hidden windows of messages.h and the delivery of what is posted to
// them, for both backends; each carries posted messages in its own way.
#include <set>
#include <vector>

#include "platform/backend/messagedispatch.h"
#include "platform/messages.h"

class TWindowHandle {
 public:
  TWndMethod proc;
};

namespace {

// The handles in use. IsWindow looks the pointer up here without following it, so it can be asked
// about a handle already freed.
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

}  // namespace

void DeliverPostedMessage(TMessage message) {
  try {
    bool handled = false;
    // The hook sees the message first; setting handled keeps it from the window. The window is
    // looked up only after the hook has run, since the hook may have freed it.
    if (Hook()) {
      TMessageHook hook = Hook();
      hook(message, handled);
    }
    if (!handled && IsWindow(message.Wnd) && message.Wnd->proc) {
      // Called through a copy, so a handler that replaces itself or frees its window does not
      // destroy the function being run.
      TWndMethod proc = message.Wnd->proc;
      proc(message);
    }
  } catch (...) {
  }
}

HWND AllocateHWnd(TWndMethod proc) {
  auto* wnd = new TWindowHandle{std::move(proc)};
  LiveWindows().insert(wnd);
  return wnd;
}

void DeallocateHWnd(HWND wnd) {
  if (!IsWindow(wnd)) return;
  // The hooks run while the handle is still live, so they can still ask about the window. One that
  // throws does not stop the rest.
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

// Calls the handler at once, past the posted message hook, and lets its exceptions reach the
// caller.
std::intptr_t SendMessage(HWND wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!IsWindow(wnd) || !wnd->proc) return 0;
  TMessage message{wnd, msg, wParam, lParam, 0};
  TWndMethod proc = wnd->proc;
  proc(message);
  return message.Result;
}

void SetPostedMessageHook(TMessageHook hook) { Hook() = std::move(hook); }
