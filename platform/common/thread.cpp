// The worker thread of thread.h for both backends, over each one's wake-up
// and timer (threadwaits.h).
#include "platform/backend/threadwaits.h"
#include "platform/mainthread.h"
#include "platform/thread.h"
#include "platform/ticks.h"

namespace {

constexpr long long NsPerMs = 1000000;

}  // namespace

TThread::TThread() { OpenThreadWaits(wake_, timer_); }

TThread::~TThread() {
  Terminate();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      // The thread still runs on its way out and uses both descriptors.
      thread_.detach();
      return;
    }
    WaitFor();
  }
  CloseThreadWaits(wake_, timer_);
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

void TThread::Wake() { SignalWake(wake_); }

void TThread::WaitFor() {
  if (!thread_.joinable()) return;
  if (IsMainThread()) WaitServingMainThreadCalls([this] { return finished_.load(); });
  thread_.join();
}

void TThread::Synchronize(const std::function<void()>& call) { RunOnMainThread(call); }

void TThread::SleepFor(std::uint32_t ms) {
  if (TakeWake(wake_) || terminated_.load()) return;
  const long long until = MonotonicNs() + (long long)ms * NsPerMs;
  for (;;) {
    const long long left = until - MonotonicNs();
    if (left <= 0) return;
    // Rounded up: the wait's milliseconds must not end the sleep early.
    if (WaitForWake(wake_, std::uint32_t((left + NsPerMs - 1) / NsPerMs)) != 0) return;
  }
}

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
    if (!notify) ArmTimer(thread->timer_, ((long long)thread->sleepMs_ + 1) * NsPerMs - now % NsPerMs);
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
  for (;;) {
    const TWoken woken = WaitForTimerOrWake(timer_, wake_);
    if (woken == TWoken::Wake) {
      // Asked to look again, or to stop: only the call's end counts now.
      std::unique_lock<std::mutex> hold(callLock_);
      if (!callEnded_) {
        wantsEndNotice_ = true;
        callChanged_.wait(hold, [this] { return callEnded_; });
      }
      break;
    }
    if (woken == TWoken::Timer) {
      std::lock_guard<std::mutex> hold(callLock_);
      // The tick count decides, not the timer (tests substitute the count).
      const std::uint32_t elapsed = GetTickCount() - callEndedTick_;
      if (elapsed > sleepMs_) break;
      ArmTimer(timer_, ((long long)sleepMs_ - elapsed + 1) * NsPerMs);
    }
  }
  DisarmTimer(timer_);
  std::lock_guard<std::mutex> hold(callLock_);
  nextSleep_ = nullptr;
  return callEndedTick_;
}
