// The main thread's wake-up as a message posted to a message-only window.
#include <atomic>

#include "platform/backend/mainwake.h"
#include "platform/win32/postedmessages.h"
#include "platform/win32/system/winapi.h"

namespace {

std::atomic<win32::Handle> wakeWindow{nullptr};

}  // namespace

// A worker's call reaches an event loop of the main thread, a nested one
// (a menu, a dialog) included, as a message to a message-only window.
void InitMainThreadWake() {
  InitPostedMessages();
  if (!wakeWindow) wakeWindow = win32::CreateReceiver([](std::uintptr_t, std::intptr_t) { RunMainThreadCalls(); });
}

void WakeMainThread() { win32::PostToReceiver(wakeWindow.load(), 0, 0); }
