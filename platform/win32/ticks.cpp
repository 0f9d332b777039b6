/*
 * Answers tick-count and local-time queries from Win32, unless an installed source replaces the
 * answer; Sleep always waits in real time.
 */
#include "platform/ticks.h"

#include <atomic>
#include <mutex>

#include "platform/win32/winapi.h"

namespace {

std::atomic<std::uint32_t> tickOffset{0};
std::mutex sourceLock;
std::function<std::uint32_t()> tickSource;
std::function<TLocalTime()> timeSource;

}  // namespace

std::uint32_t GetTickCount() {
  {
    // The source runs while sourceLock is held, so it must not call GetTickCount, LocalTimeNow or
    // either source setter.
    std::lock_guard<std::mutex> hold(sourceLock);
    if (tickSource) return tickSource();
  }
  // The sum wraps modulo 2^32: an offset of 0xFFFFFFFF turns 1000 into 999.
  return win32::TickCount() + tickOffset.load();
}

void Sleep(std::uint32_t ms) { win32::SleepMs(ms); }

TLocalTime LocalTimeNow() {
  {
    std::lock_guard<std::mutex> hold(sourceLock);
    if (timeSource) return timeSource();
  }
  win32::LocalTime t = win32::LocalTimeNow();
  return TLocalTime{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond};
}

void SetTickCountOffset(std::uint32_t offset) { tickOffset = offset; }

// An empty function brings the system count back, offset included.
void SetTickCountSource(std::function<std::uint32_t()> source) {
  std::lock_guard<std::mutex> hold(sourceLock);
  tickSource = std::move(source);
}

void SetLocalTimeSource(std::function<TLocalTime()> source) {
  std::lock_guard<std::mutex> hold(sourceLock);
  timeSource = std::move(source);
}
