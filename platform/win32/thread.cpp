#include "platform/thread.h"

#include <chrono>
#include <system_error>

#include "platform/mainthread.h"
#include "platform/ticks.h"
#include "platform/win32/winapi.h"

// The descriptors of the Linux thread are an auto-reset event (wakeFd_) and
// a waitable timer (timerFd_) here, their handles kept in the int fields.
static_assert(sizeof(win32::Handle) <= sizeof(int), "a 32-bit build");

namespace {

constexpr long long NsPerMs = 1000000;

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

win32::Handle HandleOf(int field) { return reinterpret_cast<win32::Handle>(std::intptr_t(field)); }
int FieldOf(win32::Handle handle) { return int(reinterpret_cast<std::intptr_t>(handle)); }

}  // namespace

TThread::TThread() {
  win32::Handle wake = win32::CreateAutoEvent();
  win32::Handle timer = win32::CreateAutoTimer();
  if (!wake || !timer) {
    win32::CloseSystemHandle(wake);
    win32::CloseSystemHandle(timer);
    throw std::system_error(std::make_error_code(std::errc::too_many_files_open), "thread wake-up");
  }
  wakeFd_ = FieldOf(wake);
  timerFd_ = FieldOf(timer);
}

TThread::~TThread() {
  Terminate();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      // The thread still runs on its way out and uses both handles.
      thread_.detach();
      return;
    }
    WaitFor();
  }
  win32::CloseSystemHandle(HandleOf(wakeFd_));
  win32::CloseSystemHandle(HandleOf(timerFd_));
}

void TThread::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] {
    try {
      Execute();
    } catch (...) {
    }
    finished_ = true;
    NotifyMainThreadWaiters();
  });
}

void TThread::Terminate() {
  terminated_ = true;
  Wake();
}

void TThread::Wake() { win32::SignalEvent(HandleOf(wakeFd_)); }

bool TThread::TakeWake() {
  const win32::Handle wake = HandleOf(wakeFd_);
  return win32::WaitForFirst(&wake, 1, 0) == 0;
}

void TThread::WaitFor() {
  if (!thread_.joinable()) return;
  if (IsMainThread()) WaitServingMainThreadCalls([this] { return finished_.load(); });
  thread_.join();
}

void TThread::Synchronize(const std::function<void()>& call) { RunOnMainThread(call); }

void TThread::SleepFor(std::uint32_t ms) {
  if (TakeWake() || terminated_.load()) return;
  const win32::Handle wake = HandleOf(wakeFd_);
  const long long until = MonotonicNs() + (long long)ms * NsPerMs;
  for (;;) {
    const long long left = until - MonotonicNs();
    if (left <= 0) return;
    // Rounded up: the wait's milliseconds must not end the sleep early.
    if (win32::WaitForFirst(&wake, 1, std::uint32_t((left + NsPerMs - 1) / NsPerMs)) == 0) return;
  }
}

void TThread::ArmTimer(long long nanoseconds) { win32::SetTimerIn(HandleOf(timerFd_), nanoseconds); }

void TThread::CallEnded(void* context) {
  auto* thread = static_cast<TThread*>(context);
  bool notify;
  {
    std::lock_guard<std::mutex> hold(thread->callLock_);
    // The tick count first: should a millisecond pass between the two
    // readings, the deadline comes a millisecond late, never early.
    thread->callEndedTick_ = GetTickCount();
    const long long now = MonotonicNs();
    thread->sleepMs_ = (*thread->nextSleep_)();
    thread->callEnded_ = true;
    notify = thread->wantsEndNotice_;
    // Relative, from the start of this millisecond: tools that shift the
    // clocks of a process (as tests do) leave relative times alone.
    if (!notify) thread->ArmTimer(((long long)thread->sleepMs_ + 1) * NsPerMs - now % NsPerMs);
  }
  if (notify) thread->callChanged_.notify_all();
}

std::uint32_t TThread::SynchronizeThenSleep(const std::function<void()>& call,
                                            const std::function<std::uint32_t()>& ms) {
  if (IsMainThread()) {
    RunOnMainThread(call);
    const std::uint32_t ended = GetTickCount();
    SleepFor(ms() + 1);
    return ended;
  }
  {
    std::lock_guard<std::mutex> hold(callLock_);
    callEnded_ = false;
    wantsEndNotice_ = false;
    nextSleep_ = &ms;
  }
  PostToMainThread(call, &TThread::CallEnded, this);
  const win32::Handle waits[2] = {HandleOf(timerFd_), HandleOf(wakeFd_)};
  for (;;) {
    const int which = win32::WaitForFirst(waits, 2, 0xFFFFFFFF);
    if (which == 1) {
      // Asked to look again, or to stop: only the call's end counts now.
      std::unique_lock<std::mutex> hold(callLock_);
      if (!callEnded_) {
        wantsEndNotice_ = true;
        callChanged_.wait(hold, [this] { return callEnded_; });
      }
      break;
    }
    if (which == 0) {
      std::lock_guard<std::mutex> hold(callLock_);
      // The tick count decides, not the timer (tests substitute the count).
      const std::uint32_t elapsed = GetTickCount() - callEndedTick_;
      if (elapsed > sleepMs_) break;
      ArmTimer(((long long)sleepMs_ - elapsed + 1) * NsPerMs);
    }
  }
  win32::CancelTimer(HandleOf(timerFd_));
  // A timer that fired meanwhile stays set: taken here, unlike a wake.
  const win32::Handle timer = HandleOf(timerFd_);
  win32::WaitForFirst(&timer, 1, 0);
  std::lock_guard<std::mutex> hold(callLock_);
  nextSleep_ = nullptr;
  return callEndedTick_;
}
