#include "platform/thread.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

#include "platform/mainthread.h"
#include "platform/ticks.h"

namespace {

constexpr long long NsPerMs = 1000000;

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000 + now.tv_nsec;
}

}  // namespace

TThread::TThread() {
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (wakeFd_ < 0 || timerFd_ < 0) {
    const int error = errno;
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (timerFd_ >= 0) ::close(timerFd_);
    throw std::system_error(error, std::generic_category(), "thread wake-up");
  }
}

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
  ::close(wakeFd_);
  ::close(timerFd_);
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

void TThread::Wake() {
  std::uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
}

bool TThread::TakeWake() {
  std::uint64_t count = 0;
  return ::read(wakeFd_, &count, sizeof count) == sizeof count;
}

void TThread::WaitFor() {
  if (!thread_.joinable()) return;
  if (IsMainThread()) WaitServingMainThreadCalls([this] { return finished_.load(); });
  thread_.join();
}

void TThread::Synchronize(const std::function<void()>& call) { RunOnMainThread(call); }

void TThread::SleepFor(std::uint32_t ms) {
  if (TakeWake() || terminated_.load()) return;
  pollfd wake{wakeFd_, POLLIN, 0};
  const long long until = MonotonicNs() + (long long)ms * NsPerMs;
  for (;;) {
    const long long left = until - MonotonicNs();
    if (left <= 0) return;
    // Rounded up: poll's milliseconds must not end the sleep early.
    const int result = ::poll(&wake, 1, int((left + NsPerMs - 1) / NsPerMs));
    if (result > 0) {
      TakeWake();
      return;
    }
    if (result < 0 && errno != EINTR) return;
  }
}

void TThread::ArmTimer(long long nanoseconds) {
  itimerspec when{};
  when.it_value.tv_sec = time_t(nanoseconds / 1000000000);
  when.it_value.tv_nsec = long(nanoseconds % 1000000000);
  // Zero would disarm the timer: a deadline already past still fires.
  if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
  ::timerfd_settime(timerFd_, 0, &when, nullptr);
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
  pollfd waits[2] = {{timerFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    waits[0].revents = waits[1].revents = 0;
    if (::poll(waits, 2, -1) < 0) continue;  // EINTR
    if (waits[1].revents & POLLIN) {
      TakeWake();
      // Asked to look again, or to stop: only the call's end counts now.
      std::unique_lock<std::mutex> hold(callLock_);
      if (!callEnded_) {
        wantsEndNotice_ = true;
        callChanged_.wait(hold, [this] { return callEnded_; });
      }
      break;
    }
    if (waits[0].revents & POLLIN) {
      std::uint64_t expirations;
      (void)!::read(timerFd_, &expirations, sizeof expirations);
      std::lock_guard<std::mutex> hold(callLock_);
      // The tick count decides, not the timer (tests substitute the count).
      const std::uint32_t elapsed = GetTickCount() - callEndedTick_;
      if (elapsed > sleepMs_) break;
      ArmTimer(((long long)sleepMs_ - elapsed + 1) * NsPerMs);
    }
  }
  itimerspec off{};
  ::timerfd_settime(timerFd_, 0, &off, nullptr);
  std::uint64_t stale;
  (void)!::read(timerFd_, &stale, sizeof stale);
  std::lock_guard<std::mutex> hold(callLock_);
  nextSleep_ = nullptr;
  return callEndedTick_;
}
