#include "clock/fasttimer.h"

#include "platform/guard.h"
#include "platform/ticks.h"

namespace {
// How long an idle timer (disabled, interval 0 or no handler) sleeps before
// it looks again; the setters wake it sooner. The polling build of the
// benchmarks has no use for it.
[[maybe_unused]] constexpr std::uint32_t IdleSleepMs = 1000;
}  // namespace

TFastTimer::TFastTimer() { Start(); }

TFastTimer::~TFastTimer() {
  Terminate();
  WaitFor();
}

void TFastTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  hasOnTimer_ = bool(onTimer_);
  Wake();
}

void TFastTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Wake();
}

void TFastTimer::SetInterval(int ms) {
  const int limited = ms < 0 ? 0 : ms > 1000 ? 1000 : ms;
  const int before = interval_.exchange(limited);
  // A longer interval is read when the current sleep ends; a shorter one
  // (or the first after none) must end that sleep now. Inside a tick the
  // sleep after it is measured when the tick ends, with the new value.
  if (!inTick_ && (limited < before || before == 0)) Wake();
}

void TFastTimer::DoTimer() {
  inTick_ = true;
  Guard([&] {
    if (onTimer_) onTimer_(this);
  });
  inTick_ = false;
}

void TFastTimer::Release(TFastTimer*& timer) {
  if (!timer) return;
  TFastTimer* doomed = timer;
  timer = nullptr;
  delete doomed;
}

void TFastTimer::Execute() {
  std::uint32_t start = GetTickCount();
  while (!Terminated()) {
    for (;;) {
      if (Terminated()) return;
      const bool ready = enabled_.load() && interval_.load() != 0 && hasOnTimer_.load();
      // Unsigned subtraction: the wrap-around of the tick count is harmless.
      const std::uint32_t elapsed = GetTickCount() - start;
      const std::uint32_t interval = std::uint32_t(interval_.load());
      if (ready && elapsed > interval) break;
#ifdef TOCSAL_POLLING_TIMER
      // The classic form, kept only for the benchmark that compares both.
      SleepFor(1);
#else
      SleepFor(ready ? interval - elapsed + 1 : IdleSleepMs);
#endif
    }
#ifdef TOCSAL_POLLING_TIMER
    Synchronize([this] { DoTimer(); });
    start = GetTickCount();
#else
    // The next interval runs from the end of this tick; the wait for the
    // tick and the sleep after it are one wait of this thread.
    start = SynchronizeThenSleep([this] { DoTimer(); }, [this] { return std::uint32_t(interval_.load()); });
#endif
  }
}
