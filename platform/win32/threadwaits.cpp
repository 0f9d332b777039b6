// A worker thread's wake and timer as an event and a waitable timer.
#include <chrono>
#include <cstdint>
#include <system_error>

#include "platform/backend/threadwaits.h"
#include "platform/win32/system/winapi.h"

// The wake is an auto-reset event, the timer a waitable timer, their
// handles kept in the int fields.
static_assert(sizeof(win32::Handle) <= sizeof(int), "a 32-bit build");

namespace {

win32::Handle HandleOf(int field) { return reinterpret_cast<win32::Handle>(std::intptr_t(field)); }
int FieldOf(win32::Handle handle) { return int(reinterpret_cast<std::intptr_t>(handle)); }

}  // namespace

void OpenThreadWaits(int& wake, int& timer) {
  win32::Handle event = win32::CreateAutoEvent();
  win32::Handle waitable = win32::CreateAutoTimer();
  if (!event || !waitable) {
    win32::CloseSystemHandle(event);
    win32::CloseSystemHandle(waitable);
    throw std::system_error(std::make_error_code(std::errc::too_many_files_open), "thread wake-up");
  }
  wake = FieldOf(event);
  timer = FieldOf(waitable);
}

void CloseThreadWaits(int wake, int timer) {
  win32::CloseSystemHandle(HandleOf(wake));
  win32::CloseSystemHandle(HandleOf(timer));
}

void SignalWake(int wake) { win32::SignalEvent(HandleOf(wake)); }

bool TakeWake(int wake) {
  const win32::Handle event = HandleOf(wake);
  return win32::WaitForFirst(&event, 1, 0) == 0;
}

// The event resets itself as the wait takes it.
int WaitForWake(int wake, std::uint32_t ms) {
  const win32::Handle event = HandleOf(wake);
  return win32::WaitForFirst(&event, 1, ms) == 0 ? 1 : 0;
}

TWoken WaitForTimerOrWake(int timer, int wake) {
  const win32::Handle waits[2] = {HandleOf(timer), HandleOf(wake)};
  const int which = win32::WaitForFirst(waits, 2, 0xFFFFFFFF);
  return which == 1 ? TWoken::Wake : which == 0 ? TWoken::Timer : TWoken::Nothing;
}

void ArmTimer(int timer, long long nanoseconds) { win32::SetTimerIn(HandleOf(timer), nanoseconds); }

void DisarmTimer(int timer) {
  win32::CancelTimer(HandleOf(timer));
  // A timer that fired meanwhile stays set: taken here, unlike a wake.
  const win32::Handle waitable = HandleOf(timer);
  win32::WaitForFirst(&waitable, 1, 0);
}

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
