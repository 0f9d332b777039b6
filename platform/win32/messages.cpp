// Posted messages through the message-only window of the main thread.
#include <atomic>

#include "platform/backend/messagedispatch.h"
#include "platform/messages.h"
#include "platform/win32/postedmessages.h"
#include "platform/win32/system/winapi.h"

namespace {

// Posted messages travel through the system's queue of the main thread, so
// every message loop there delivers them, a nested one too.
void Deliver(std::uintptr_t message, std::intptr_t) {
  auto* posted = reinterpret_cast<TMessage*>(message);
  DeliverPostedMessage(*posted);
  delete posted;
}

std::atomic<win32::Handle> receiver{nullptr};

}  // namespace

// The receiver belongs to the thread that makes it, and only that thread's
// loops deliver its messages: it is the main thread's, made before any
// worker posts. Until then a post fails, as it does on Linux before the
// application object exists.
void InitPostedMessages() {
  if (!receiver) receiver = win32::CreateReceiver(Deliver);
}

bool PostMessage(HWND wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!IsWindow(wnd)) return false;
  auto* posted = new TMessage{wnd, msg, wParam, lParam, 0};
  if (win32::PostToReceiver(receiver, reinterpret_cast<std::uintptr_t>(posted), 0)) return true;
  delete posted;
  return false;
}
